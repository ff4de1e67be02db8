#pragma once
// TdlgTransRiskTransfer: moves the risk of a position between the exchange's two trading
// systems as a deal between one of the user's trading accounts (the " From " box) and a
// counterparty's account (the " To " box: the counterparty firm and its account typed in, the
// first 7 characters of the firm's code filled in when the firm is chosen). It sends
// "RISK_TRANSFER", or "COMPLEX_NEGDEAL" where the interface has no such transaction. OK waits
// for the counterparty's account.

#include "Currency/fqMarkedBuySellDialog.h"

#include <QString>

#include <memory>

class TTransEdit;
class TTransPanel;
class TfrmTransElemFqFirm;
class TfrmTransElemQtyA;
class TfrmTransElemSecC;
class TfrmTransElemTrdAcc;

class TdlgTransRiskTransfer : public TdlgMarkedBuySell {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;

  TfrmTransElemSecC* frmSec() const { return fSec; }
  TfrmTransElemFqFirm* frmCpFirm() const { return fCpFirm; }
  TfrmTransElemQtyA* frmQty() const { return fQty; }
  TfrmTransElemTrdAcc* frmSource() const { return fSource; }
  TTransPanel* SourceBox() const { return fSourceBox; }
  // The group box of the counterparty firm and account.
  TTransPanel* frmTarget() const { return fTarget; }
  // The counterparty's account, upper case, at most 12 characters; its caption is the
  // "Trd. account:" label.
  TTransEdit* edCpTrdAcc() const { return fEdCpTrdAcc; }
  const QString& SellPrompt() const { return fSellPrompt; }
  const QString& BuyPrompt() const { return fBuyPrompt; }

  // CPACCOUNT of the account typed in, without blanks or control characters at its ends.
  void GatherParams(TRvsParams* params) override;
  // The inherited test and a counterparty account.
  bool InputAccepted() override;
  // A counterparty firm chosen fills in the start of its account.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The boxes' captions of the chosen side.
  void IndicateBuySell() override;

 protected:
  void BuildForm() override;
  void FormCreate() override;

 private:
  void Localize();

  TfrmTransElemSecC* fSec = nullptr;
  TfrmTransElemFqFirm* fCpFirm = nullptr;
  TfrmTransElemQtyA* fQty = nullptr;
  TTransPanel* fSourceBox = nullptr;
  TfrmTransElemTrdAcc* fSource = nullptr;
  TTransPanel* fTarget = nullptr;
  TTransEdit* fEdCpTrdAcc = nullptr;
  QString fSellPrompt;
  QString fBuyPrompt;
};

// The class functions of "TdlgTransRiskTransfer": the dialog over the session's facade and
// value sets.
class TTransRiskTransferMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The transaction a risk transfer sends over the session's interface model: "RISK_TRANSFER",
// or "COMPLEX_NEGDEAL" where the model has none.
QString RiskTransferTransaction(IUlsoManager* manager);

// The class the main window's "Risk Transfer..." command opens.
std::shared_ptr<const TTransDialogMeta> RiskTransferDialogClass();
