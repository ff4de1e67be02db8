#pragma once
// What the currency market's trade entry dialogs (the order, swap order, negotiated-deal and
// dual entry dialogs) share about the account an entry goes from. When the interface's orders
// carry a client code, the trader picks the account in a trading-account group and the client
// reference frame is not needed; otherwise the account is the default trading account of the
// chosen firm (TDefaultAccount), and OK waits until it is known. The trading-account firm (a
// firm frame writing TRDACCFIRMID) starts on the session's firm and follows the member chosen;
// the account frames follow that firm.
//
// Also the fields an order always sends, null and unlisted when no frame gave them.

#include <QString>

#include <initializer_list>
#include <memory>

class TDefaultAccount;
class TRvsParams;
class TTransControl;
class TdlgBaseKQ;
class TfrmTransElemClientRef;
class TfrmTransElemFirm;
class TfrmTransElemMember;
class TfrmTransElemTrdAccGroup;

// The interface's orders carry a client code.
bool MarketHasClientCodes(const TdlgBaseKQ& dialog);

// Frees the account frame the interface does not use: the client reference with client codes,
// otherwise the trading-account group, hidden first. The freed one is set to null.
void FreeUnusedAccountFrame(bool clientCodes, TfrmTransElemClientRef*& clientRef,
                            TfrmTransElemTrdAccGroup*& trdAcc);

// The trading-account firm frame writes TRDACCFIRMID and starts on the session's firm.
void StartTrdAccFirm(const TdlgBaseKQ& dialog, TfrmTransElemFirm& firm);

// The account frames of one side of an entry: its trading-account firm and whichever of the
// trading-account group (client codes) and the default account (none) it has; the other null.
struct TEntryAccountSide {
  TfrmTransElemFirm* TrdAccFirm = nullptr;
  TfrmTransElemTrdAccGroup* TrdAcc = nullptr;
  TDefaultAccount* Account = nullptr;
};

// A dialog's FrameChanged after the inherited handling, over its member frame (null when it
// has none) and its sides. The member's firm chosen (the session's firm when none is) becomes
// every side's trading-account firm, chosen by its id: the frame then shows the text its list
// gives the firm ("Second Bank MB0002"), where a bare id set as text would match no entry and
// clear the choice. Then each side whose trading-account firm changed (every side when the
// member's did) hands that firm to its default account or trading-account group.
void FollowEntryFirm(const TdlgBaseKQ& dialog, const TfrmTransElemMember* member,
                     const TTransControl* control, std::initializer_list<TEntryAccountSide> sides);

// ACCOUNT of the default account, unlisted in the confirmation; nothing without one.
void PutDefaultAccount(TRvsParams& params, const TDefaultAccount* account);
// True without a default account (client codes) and once it is known.
bool DefaultAccountReady(const TDefaultAccount* account);

// The account frames of an entry dialog with one side (the order and the swap order dialogs),
// mixed into the dialog beside its buy/sell base. The dialog builds the frames into the fields
// where its form wants them and runs the steps below from its own creation; its other
// overrides pass the fields to the routines above.
class TEntryAccountFrames {
 public:
  TfrmTransElemMember* frmMember() const { return fMember; }
  // One of the two, by the interface's client codes.
  TfrmTransElemClientRef* frmClientRef() const { return fClientRef; }
  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fTrdAcc; }
  TfrmTransElemFirm* frmTrdAccFirm() const { return fTrdAccFirm; }
  // Null with client codes.
  TDefaultAccount* Account() const { return fAccount.get(); }
  bool ClientCodesSupported() const { return fClientCodes; }

 protected:
  TEntryAccountFrames();
  ~TEntryAccountFrames();
  TEntryAccountFrames(const TEntryAccountFrames&) = delete;
  TEntryAccountFrames& operator=(const TEntryAccountFrames&) = delete;

  // Before the inherited creation: the interface's client codes, the account frame it does
  // not use freed, the trading-account firm started.
  void CreateAccountFrames(const TdlgBaseKQ& dialog);
  // After the inherited creation: the default account, without client codes.
  void CreateDefaultAccount(TdlgBaseKQ* dialog);

  TfrmTransElemMember* fMember = nullptr;
  TfrmTransElemClientRef* fClientRef = nullptr;
  TfrmTransElemTrdAccGroup* fTrdAcc = nullptr;
  TfrmTransElemFirm* fTrdAccFirm = nullptr;
  std::unique_ptr<TDefaultAccount> fAccount;
  bool fClientCodes = false;
};

// PRICE, QUANTITY and HIDDEN always go: each one absent is added null and unlisted.
void EnsureOrderFields(TRvsParams& params);
// Sets `name` to `value`, unlisted in the confirmation.
void PutUnlisted(TRvsParams& params, const QString& name, const char* value);
