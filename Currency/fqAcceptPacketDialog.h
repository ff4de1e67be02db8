#pragma once
// TdlgAcceptPacket: the currency edition's accept packet dialog. Over the base dialog's count
// of the selected deals it chooses the trading account, the client and the broker reference
// of the counter orders (the account frame frmTrdAcc in the group " Create accept orders
// using ", without the position code) and the trader, the firm's user on whose behalf they
// are entered:
// a user who is no administrator always enters them as himself; an administrator picks one
// of the firm's users, the firm's special user first.
//
// Under the main window's firm filter the filtered firm is the firm of the counter orders:
// its special user is the trader, its default account (on a market without client codes) or
// (with client codes) the account frame's firm the account. A firm without a special user cannot
// accept deals: the dialog says so ("Negdeal can not be accepted") and does not open.
//
// Each entry gets the frame's ACCOUNT and, with client codes, its CLIENTCODE and BROKERREF
// (else the client and reference joined in BROKERREF); on a market without client codes the
// default account under ACCOUNT (invisible) in its place, except for an administrator
// without the firm filter; and the trader under USERFIRMID. The saving buttons wait for the default
// account's data and for a trader.
//
// Registered under "TdlgAcceptPacket" for the packet kinds that name it; what it asks of the
// main window goes through IAcceptPacketSession.

#include "Core/Packets/zoAcceptPacketDialog.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TTransLookupCombo;
class TTransPanel;
class TfrmTransElemTrdAccGroup;
class TRvsStore;
class TRvsTable;
class TRvsView;
class TTransElemJobSink;
class TUserFirmJunction;
class TfmBaseMain;

// What the accept packet dialogs ask of the main window and its session.
class IAcceptPacketSession {
 public:
  virtual ~IAcceptPacketSession() = default;
  virtual bool IsAdministrator() const = 0;
  // The firm filter's firm while the filter is on.
  virtual std::optional<QString> FilteredFirm() const = 0;
  virtual QString OwnFirm() const = 0;
  virtual QString OwnUser() const = 0;
  // The main store (USERS, TRDACC); null without a session.
  virtual TRvsStore* Store() const = 0;
  // The user-firm junction; null without one.
  virtual TUserFirmJunction* Junction() const = 0;
  // Whether the transaction takes client codes (the market's client-code option).
  virtual bool ClientCodes(const QString& transaction) const = 0;
  // Asks the session for the trading accounts of `firm` (the own firm's when it is that);
  // the sink hears when they came. False when there is no session to ask.
  virtual bool LoadTradingAccounts(const QString& firm, TTransElemJobSink& sink) = 0;
  // The main window's entry colour of a side's colour key, else `defaultColor`.
  virtual uint32_t EntryColor(QChar colorCode, uint32_t defaultColor) const = 0;
};

// The session of the main window (null: the answers of no session).
std::unique_ptr<IAcceptPacketSession> MainWindowAcceptSession(TfmBaseMain* form);

// The default trading account of a firm (the first TRDACC row of the firm with TYPE "D"):
// another firm's accounts are asked of the session once; until they come the account is not
// ready. A load that ends after the object went is dropped.
class TAcceptDefaultAccount {
 public:
  TAcceptDefaultAccount(IAcceptPacketSession& session, const QString& firm);
  ~TAcceptDefaultAccount();
  TAcceptDefaultAccount(const TAcceptDefaultAccount&) = delete;
  TAcceptDefaultAccount& operator=(const TAcceptDefaultAccount&) = delete;

  bool IsReady() const { return fReady; }
  // TRDACCID of the firm's default account; empty without one.
  QString Account() const;
  const QString& FirmID() const { return fFirm; }
  // Called when the account became ready.
  std::function<void()> OnReady;

 private:
  IAcceptPacketSession& fSession;
  QString fFirm;
  bool fReady = false;
  std::unique_ptr<TTransElemJobSink> fSink;
};

class TdlgAcceptPacket : public TdlgBaseAcceptPacket {
  Q_OBJECT

 public:
  TdlgAcceptPacket(const TTransDialogMeta& meta, TAcceptPacketDialogArgs args,
                   std::unique_ptr<IAcceptPacketSession> session, TDialogMode mode = dmPacket);
  ~TdlgAcceptPacket() override;
  // The meta object of "TdlgAcceptPacket".
  static const TTransDialogMeta& ClassMeta();

  // The message of a firm without a special user.
  QString NoCpFirmMain = QStringLiteral("Negdeal can not be accepted");
  QString NoCpFirmText = QStringLiteral(
      "Perhaps, the corresponding firm has no special user that can accept negdeals.");

  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fTrdAcc; }
  TTransLookupCombo* lcTrdAcc() const;
  TTransPanel* TraderPanel() const { return fTraderPanel; }
  TTransLookupCombo* lcTrader() const { return fTrader; }
  TAcceptDefaultAccount* DefaultAccount() const { return fAccount.get(); }
  const QString& UserID() const { return fUserID; }
  // The market takes client codes in the counter orders' transaction.
  bool ClientCodes() const { return fClientCodes; }

  bool CheckCanShow() override;
  bool InputAccepted() override;
  // The frames' fields (account, client, reference), the default account on a market
  // without client codes, and the trader.
  void GatherParams(TRvsParams* params) override;
  // The account frame shows no position code.
  bool DoFrameAction(TfrmBaseTransaction* frame, int action, void* parameter) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  IAcceptPacketSession& Session() const { return *fSession; }

 private:
  void FillTraders(const QString& firm);
  bool FirmFilterEnabled() const;

  std::unique_ptr<IAcceptPacketSession> fSession;
  TfrmTransElemTrdAccGroup* fTrdAcc = nullptr;
  TTransPanel* fTraderPanel = nullptr;
  TTransLookupCombo* fTrader = nullptr;
  // The trader list: made here (USERS of the own user), or the junction's.
  TRvsView* fTraders = nullptr;
  bool fOwnTraders = false;
  std::unique_ptr<TAcceptDefaultAccount> fAccount;
  QString fUserID;
  bool fClientCodes = false;
};

// Registers the dialog's class under "TdlgAcceptPacket".
void RegisterAcceptPacketDialog();
