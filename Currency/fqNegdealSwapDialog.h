#pragma once
// TdlgTransNegdealSwap: enters one side of a swap negotiated deal ("NEGDEAL_SWAP",
// "OPR_NEGDEAL_SWAP" for an administrator) that the counterparty firm must accept, on the
// boards that take negotiated deals in swaps. The tabs read "Sell/Buy" (the buy tab: the near
// leg sold, the far leg bought) and "Buy/Sell"; the price is the swap's difference of the
// legs, which may be negative or zero but not empty. The account follows the client codes as
// in the negotiated deal.

#include "Currency/fqNegdealDialog.h"

class TdlgTransNegdealSwap : public TdlgMarkedBuySell, public TRMOrderCalculatorOfQty {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransNegdealSwap() override;

  TfrmTransElemSecC* frmSec() const { return fFrames.Sec; }
  TfrmTransElemFqFirm* frmCpFirm() const { return fFrames.CpFirm; }
  TfrmTransElemPriceC* frmPrice() const { return fFrames.Price; }
  TfrmTransElemQtyC* frmQty() const { return fFrames.Qty; }
  TfrmTransElemMatchRef* frmMatchRef() const { return fFrames.MatchRef; }
  // Null with client codes.
  TfrmTransElemClientRef* frmClientRef() const { return fFrames.ClientRef; }
  TfrmTransElemMember* frmMember() const { return fFrames.Member; }
  // Null without client codes.
  TfrmTransElemTrdAccGroup* frmTrdAcc() const { return fFrames.TrdAcc; }
  // Null when the market has no settle codes.
  TfrmTransElemSettleCodeA* frmSettleCode() const { return fFrames.SettleCode; }
  TfrmTransElemRmCheck* frmRmCheck() const { return fFrames.RmCheck; }
  TfrmTransElemIDSwitcher* frmIDSwitcher() const { return fFrames.IDSwitcher; }
  TfrmTransElemCommission* frmCommission() const { return fFrames.Commission; }
  TfrmTransElemFirm* frmTrdAccFirm() const { return fFrames.TrdAccFirm; }
  // Null when the transaction has no such field.
  TfrmTransElemCpUserAlias* frmCpUserAlias() const { return fFrames.CpUserAlias; }
  TfrmTransElemCcpTradeType* frmCcpTradeType() const { return fFrames.CcpTradeType; }
  // Null with client codes.
  TDefaultAccount* Account() const { return fFrames.Account.get(); }
  bool ClientCodes() const { return fFrames.ClientCodes; }

  // BUYSELL and the frames; ACCOUNT of the default account without client codes; the deal
  // being accepted as ACCEPTEDORDERNO in the accept mode.
  void GatherParams(TRvsParams* params) override;
  // Without client codes only once the default account is ready.
  bool InputAccepted() override;
  // The member's firm becomes the trading firm; the trading firm the accounts' firm.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // ACCOUNT from the default account without client codes.
  void BeforeExecute(QString& transName, TRvsParams* params) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  IRMOrderCalculator* QtyCalculator() const override;
  virtual bool IsAdministrator() const;

 private:
  TNegdealEntryFrames fFrames;
};

// The class functions of "TdlgTransNegdealSwap".
class TTransNegdealSwapMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the deal commands open by the name "TdlgTransNegdealSwap".
std::shared_ptr<const TTransDialogMeta> NegdealSwapDialogClass();
