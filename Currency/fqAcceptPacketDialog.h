#pragma once
// TdlgAcceptPacket: the currency edition's accept packet dialog. Over the base dialog's count
// of the selected deals it chooses the trading account of the counter orders (group " Create
// accept orders using ") and the trader, the firm's user on whose behalf they are entered:
// a user who is no administrator always enters them as himself; an administrator picks one
// of the firm's users, the firm's special user first.
//
// Under the main window's firm filter the filtered firm is the firm of the counter orders:
// its special user is the trader, its default account (on a market without client codes) the
// account. A firm without a special user cannot accept deals: the dialog says so ("Negdeal
// can not be accepted") and does not open.
//
// Each entry gets the default account under ACCOUNT (invisible) on a market without client
// codes, except for an administrator without the firm filter, and the trader under
// USERFIRMID. The saving buttons wait for the default account's data and for a trader.
//
// Registered under "TdlgAcceptPacket" for the packet kinds that name it.

#include "Core/Packets/zoAcceptPacketDialog.h"

#include <QString>

#include <functional>
#include <memory>

class QGroupBox;
class TRvsLookupCombo;
class TRvsTable;
class TRvsView;
class TTransElemJobSink;
class TfmMain;

// The default trading account of a firm (the first TRDACC row of the firm with TYPE "D"):
// another firm's accounts are asked of the session once; until they come the account is not
// ready. A load that ends after the object went is dropped.
class TAcceptDefaultAccount {
 public:
  TAcceptDefaultAccount(TfmMain& form, const QString& firm);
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
  TfmMain& fForm;
  QString fFirm;
  bool fReady = false;
  std::unique_ptr<TTransElemJobSink> fSink;
};

class TdlgAcceptPacket : public TdlgBaseAcceptPacket {
  Q_OBJECT

 public:
  explicit TdlgAcceptPacket(TAcceptPacketDialogArgs args);
  ~TdlgAcceptPacket() override;

  // The message of a firm without a special user.
  QString NoCpFirmMain = QStringLiteral("Negdeal can not be accepted");
  QString NoCpFirmText = QStringLiteral(
      "Perhaps, the corresponding firm has no special user that can accept negdeals.");

  QGroupBox* frmTrdAcc() const { return fTrdAccGroup; }
  TRvsLookupCombo* lcTrdAcc() const { return fTrdAcc; }
  TRvsLookupCombo* lcTrader() const { return fTrader; }
  TAcceptDefaultAccount* DefaultAccount() const { return fAccount.get(); }
  const QString& UserID() const { return fUserID; }
  // The market takes client codes in the counter orders' transaction.
  bool ClientCodes() const { return fClientCodes; }

  bool CheckCanShow() override;
  bool InputAccepted() const override;
  // What each entry gets over the deal's values.
  virtual void GatherParams(TRvsParams& params);

 protected:
  TfmMain* Main() const { return fMain; }

 private:
  void FormCreate();
  void FillTraders(const QString& firm);
  bool FirmFilterEnabled() const;

  TfmMain* fMain = nullptr;
  QGroupBox* fTrdAccGroup = nullptr;
  TRvsLookupCombo* fTrdAcc = nullptr;
  TRvsView* fTrdAccs = nullptr;
  QWidget* fTraderPanel = nullptr;
  TRvsLookupCombo* fTrader = nullptr;
  // The trader list: made here (USERS of the own user), or the junction's.
  TRvsView* fTraders = nullptr;
  bool fOwnTraders = false;
  std::unique_ptr<TAcceptDefaultAccount> fAccount;
  QString fUserID;
  bool fClientCodes = false;
};

// Registers the dialog's class under "TdlgAcceptPacket".
void RegisterAcceptPacketDialog();
