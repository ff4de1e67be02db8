#pragma once
// TdlgTransNegdealSwapComplex: enters both sides of a swap negotiated deal at once
// ("COMPLEX_NEGDEAL_SWAP") from one trading account of the firm to another, swaps only; the
// price is the swap's difference of the legs, which may be negative or zero but not empty. As
// in the complex deal, the plain dialog sells from the source to the target account of the
// user's own firm; the counterparty variant (TdlgTransNegdealSwapComplexCP,
// fqNegdealSwapComplexCpDialog.h) chooses the counterparty's trading member.

#include "Currency/fqNegdealComplexDialog.h"

class TdlgTransNegdealSwapComplex : public TdlgMarkedBuySell, public TRMOrderCalculatorOfQty {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransNegdealSwapComplex() override;

  TfrmTransElemSecC* frmSec() const { return fFrames.Sec; }
  TfrmTransElemPriceC* frmPrice() const { return fFrames.Price; }
  TfrmTransElemQtyC* frmQty() const { return fFrames.Qty; }
  TfrmTransElemMatchRef* frmMatchRef() const { return fFrames.MatchRef; }
  TfrmTransElemTrdAccGroup* frmSource() const { return fFrames.Source; }
  TfrmTransElemTrdAccGroup* frmTarget() const { return fFrames.Target; }
  TTransPanel* SourceBox() const { return fFrames.SourceBox; }
  TTransPanel* TargetBox() const { return fFrames.TargetBox; }
  // Null when the market has no settle codes.
  TfrmTransElemSettleCodeA* frmSettleCode() const { return fFrames.SettleCode; }
  TfrmTransElemCommission* frmCommission() const { return fFrames.Commission; }
  // Null in the plain dialog.
  TfrmTransElemFirm* frmTrdAccFirm() const { return fFrames.TrdAccFirm; }
  const QString& SellPrompt() const { return fFrames.SellPrompt; }
  const QString& BuyPrompt() const { return fFrames.BuyPrompt; }

  // Without a counterparty member's frame CPFIRMID of the target's firm.
  void GatherParams(TRvsParams* params) override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The boxes' captions of the side.
  void IndicateBuySell() override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  IRMOrderCalculator* QtyCalculator() const override;

  TNegdealComplexFrames fFrames;
};

// The class functions of "TdlgTransNegdealSwapComplex".
class TTransNegdealSwapComplexMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the swap complex deal command opens by the name "TdlgTransNegdealSwapComplex".
std::shared_ptr<const TTransDialogMeta> NegdealSwapComplexDialogClass();
