#pragma once
// TdlgTransTransfer: enters a transfer of a position between trading accounts of the user's
// firm with "COMPLEX_TRANSFER" ("OPR_COMPLEX_TRANSFER" for an administrator). The buy tab
// ("Assign") moves the position from the target account to the source one, the sell tab
// ("Withdraw") the other way; the plain dialog opens on "Withdraw". When the interface's
// transaction has a VALUE field the dialog transfers a money value (with the "transfer the
// available amount" choice), otherwise a quantity. The user's limit checks apply only on the
// board "TRAN"; an administrator sees the administrator's checks instead.
//
// TdlgTransTransferComplex (fqTransferComplexDialog.h) adds the counterparty trading member.

#include "Currency/fqMarkedBuySellDialog.h"

#include <QChar>
#include <QString>

#include <memory>

class TTransCheckBox;
class TTransPanel;
class TfrmTransElemFirm;
class TfrmTransElemMember;
class TfrmTransElemOrderValue;
class TfrmTransElemQtyBaseA;
class TfrmTransElemRmCheck;
class TfrmTransElemRmCheckTransfer;
class TfrmTransElemSec;
class TfrmTransElemTrdAccGroup;

class TdlgTransTransfer : public TdlgMarkedBuySell {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;

  TfrmTransElemSec* frmSec() const { return fSec; }
  TfrmTransElemMember* frmMember() const { return fMember; }
  // Null when the dialog transfers a value.
  TfrmTransElemQtyBaseA* frmQty() const { return fQty; }
  TfrmTransElemTrdAccGroup* frmSource() const { return fSource; }
  TfrmTransElemTrdAccGroup* frmTarget() const { return fTarget; }
  TTransPanel* SourceBox() const { return fSourceBox; }
  TTransPanel* TargetBox() const { return fTargetBox; }
  // Null when the dialog transfers a quantity.
  TfrmTransElemOrderValue* frmValue() const { return fValue; }
  TTransCheckBox* TransferType() const { return fTransferType; }
  // Null when not in use.
  TfrmTransElemRmCheckTransfer* frmRmCheckUser() const { return fRmCheckUser; }
  TfrmTransElemRmCheck* frmRmCheckAdmin() const { return fRmCheckAdmin; }
  // The counterparty member's frame of the complex transfer; null in the plain one.
  TfrmTransElemFirm* TrdAccFirmFrame() const { return fTrdAccFirmFrame; }
  const QString& BuyPrompt() const { return fBuyPrompt; }
  const QString& SellPrompt() const { return fSellPrompt; }

  // The plain dialog without a side opens on "Withdraw"; the available-amount box follows
  // TRANSFERTYPE.
  void DisplayParams(TRvsParams* params) override;
  // Without a member frame CPFIRMID is the target's firm; TRANSFERTYPE "F" or " ".
  void GatherParams(TRvsParams* params) override;
  // The member's firm is the accounts' firm; the counterparty member's the target's.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The user's limit checks only on the board "TRAN".
  void BoardChanged(TRvsRecord* board) override;
  // The boxes' captions of the chosen side.
  void IndicateBuySell() override;

  // The wording of a transfer's partner and position for the confirmation: "B" assigns, "S"
  // withdraws, anything else gives an empty text.
  static QString PartnerPrompt(QChar direction);
  static QString PositionPrompt(QChar direction);

 protected:
  void BuildForm() override;
  void FormCreate() override;
  // The main window's user is an administrator.
  virtual bool IsAdministrator() const;
  // The pack texts of the form.
  void LocalizeTexts();
  // The pack section of the dialog's class.
  QString Section() const;

  // The complex dialog places its counterparty member frame here, before the creation.
  TTransPanel* fTargetBox = nullptr;
  TfrmTransElemTrdAccGroup* fTarget = nullptr;

 private:
  TfrmTransElemSec* fSec = nullptr;
  TfrmTransElemMember* fMember = nullptr;
  TfrmTransElemQtyBaseA* fQty = nullptr;
  TTransPanel* fSourceBox = nullptr;
  TfrmTransElemTrdAccGroup* fSource = nullptr;
  TfrmTransElemOrderValue* fValue = nullptr;
  TTransCheckBox* fTransferType = nullptr;
  TfrmTransElemRmCheckTransfer* fRmCheckUser = nullptr;
  TfrmTransElemRmCheck* fRmCheckAdmin = nullptr;
  TfrmTransElemFirm* fTrdAccFirmFrame = nullptr;
  QString fBuyPrompt;
  QString fSellPrompt;
};

// The class functions of "TdlgTransTransfer": the dialog over the session's facade and value
// sets.
class TTransTransferMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the main window opens by the name "TdlgTransTransfer".
std::shared_ptr<const TTransDialogMeta> TransferDialogClass();
