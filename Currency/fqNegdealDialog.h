#pragma once
// TdlgTransNegdeal: enters one side of a negotiated deal ("NEGDEAL", "OPR_NEGDEAL" for an
// administrator) that the counterparty firm must accept, on the boards that take negotiated
// deals ("CNGD" by default, no swaps). Without client codes the account is the trading
// firm's default account and the OK button waits for it; with them the trading-account
// group chooses it. A fixing security without the weighted-average mark takes no price and
// sends PRICE 0.

#include "Currency/fqMarkedBuySellDialog.h"
#include "Currency/fqNegdealActions.h"

#include <memory>

class TDefaultAccount;
class TfrmTransElemClientRef;
class TfrmTransElemFirm;
class TfrmTransElemFqFirm;
class TfrmTransElemMember;
class TfrmTransElemNegdealValue;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemSecC;
class TfrmTransElemTrdAccGroup;

class TdlgTransNegdeal : public TdlgMarkedBuySell {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransNegdeal() override;

  TfrmTransElemSecC* frmSec() const { return fSec; }
  TfrmTransElemFqFirm* frmCpFirm() const { return fCpFirm; }
  TfrmTransElemPriceC* frmPrice() const { return fPrice; }
  TfrmTransElemQtyC* frmQty() const { return fQty; }
  // Null with client codes.
  TfrmTransElemClientRef* frmClientRef() const { return fClientRef; }
  TfrmTransElemMember* frmMember() const { return fMember; }
  // Null without client codes.
  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fTrdAcc; }
  TfrmTransElemNegdealValue* frmNegdealValueValidator() const { return fNegdealValue; }
  TfrmTransElemFirm* frmTrdAccFirm() const { return fTrdAccFirm; }
  // Null with client codes.
  TDefaultAccount* Account() const { return fAccount.get(); }
  bool ClientCodes() const { return fClientCodes; }

  // BUYSELL and the frames; ACCOUNT of the default account without client codes; the deal
  // being accepted as ACCEPTEDORDERNO in the accept mode.
  void GatherParams(TRvsParams* params) override;
  // Without client codes only once the default account is ready.
  bool InputAccepted() override;
  // The member's firm becomes the trading firm; the trading firm the accounts' firm.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The fixing rule on the price frame.
  void SecurityChanged(TRvsRecord* security) override;
  // PRICE 0 for a fixing security without the weighted-average mark and no price;
  // ACCOUNT from the default account without client codes.
  void BeforeExecute(QString& transName, TRvsParams* params) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  virtual bool IsAdministrator() const;

 private:
  bool FixingWithoutWap() const;

  TfrmTransElemSecC* fSec = nullptr;
  TfrmTransElemFqFirm* fCpFirm = nullptr;
  TfrmTransElemPriceC* fPrice = nullptr;
  TfrmTransElemQtyC* fQty = nullptr;
  TfrmTransElemClientRef* fClientRef = nullptr;
  TfrmTransElemMember* fMember = nullptr;
  TfrmTransElemTrdAccGroup* fTrdAcc = nullptr;
  TfrmTransElemNegdealValue* fNegdealValue = nullptr;
  TfrmTransElemFirm* fTrdAccFirm = nullptr;
  std::unique_ptr<TDefaultAccount> fAccount;
  bool fClientCodes = false;
  bool fFixing = false;
  bool fWap = false;
};

// The class functions of "TdlgTransNegdeal": the dialog over the session's facade and value
// sets.
class TTransNegdealMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// A deal dialog's class in the registry, opened by the deal commands in a mode: a new deal
// and the edit chain's deal enter, the accept mode accepts, the counterparty edit withdraws
// and enters again.
class TNegdealTransDialogClass : public TNegdealDialogClass {
 public:
  explicit TNegdealTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta);

  QString ClassName() const override;
  QString TransactionName() const override;
  bool IsModal(int mode = 0) const override;
  uint32_t ClassOptions() const override;
  int ShowMode(TRvsStore* store, const TRvsParams& params, TNegdealDialogMode mode) override;

 private:
  std::shared_ptr<const TTransDialogMeta> fMeta;
};

// The dialog mode of a deal command's mode.
TDialogMode NegdealDialogMode(TNegdealDialogMode mode);

// The class the deal commands open by the name "TdlgTransNegdeal".
std::shared_ptr<const TTransDialogMeta> NegdealDialogClass();
// Registers the deal dialogs under their class names.
void RegisterNegdealDialogs();
