#pragma once
// TdlgTransNegdealComplex: enters both sides of a negotiated deal at once ("COMPLEX_NEGDEAL"),
// from one trading account of the firm (the source box) to another (the target box); the deal
// needs no acceptance. The plain dialog sells from the source to the target account of the
// user's own firm and sends the target's firm as CPFIRMID; the counterparty variant
// (TdlgTransNegdealComplexCP, fqNegdealComplexCpDialog.h) chooses the counterparty's trading
// member beside the target box and enters either side. The boxes are captioned by the side.
//
// TNegdealComplexFrames holds what the swap complex deal shares with it.

#include "Currency/fqMarkedBuySellDialog.h"
#include "Currency/fqRMOrderCalculator.h"

#include <QString>

#include <memory>

class TTransPanel;
class TfrmTransElemCommission;
class TfrmTransElemFirm;
class TfrmTransElemMatchRef;
class TfrmTransElemNegdealValue;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemSecC;
class TfrmTransElemSettleCodeA;
class TfrmTransElemTrdAccGroup;

// The frames and rules of the complex deals: security, settle code, price, quantity, the
// source and target account boxes on the side panel; match reference, deal value check (not
// for swaps) and commission below it.
struct TNegdealComplexFrames {
  // The frames; the boxes captioned as designed. `valueCheck` adds the deal value check.
  void Build(TdlgMarkedBuySell& dialog, bool valueCheck, const QString& sourceCaption,
             const QString& targetCaption);
  // The creation steps after the board rules: quotes hidden, face value shown, the settle
  // code by the market, the counterparty member's frame found, the target's parameter
  // names.
  void Create(TdlgMarkedBuySell& dialog);
  // CPFIRMID of the target's firm without a counterparty member's frame.
  void GatherParams(TRvsParams* params) const;
  // The counterparty member chosen is the target's firm.
  void FrameChanged(TTransControl* control);
  // The boxes' captions of the side: selling from the source, buying to the target.
  void IndicateBuySell(const TdlgMarkedBuySell& dialog);
  // The prompts from the pack section of the dialog's class.
  void Localize(const TdlgMarkedBuySell& dialog);

  TfrmTransElemSecC* Sec = nullptr;
  TfrmTransElemPriceC* Price = nullptr;
  TfrmTransElemQtyC* Qty = nullptr;
  TfrmTransElemMatchRef* MatchRef = nullptr;
  TTransPanel* SourceBox = nullptr;
  TfrmTransElemTrdAccGroup* Source = nullptr;
  TTransPanel* TargetBox = nullptr;
  TfrmTransElemTrdAccGroup* Target = nullptr;
  TfrmTransElemSettleCodeA* SettleCode = nullptr;
  TfrmTransElemNegdealValue* NegdealValue = nullptr;
  TfrmTransElemCommission* Commission = nullptr;
  QString SellPrompt;
  QString BuyPrompt;
  // The counterparty's trading member; null in the plain dialogs.
  TfrmTransElemFirm* TrdAccFirm = nullptr;
};

class TdlgTransNegdealComplex : public TdlgMarkedBuySell, public TRMOrderCalculatorOfQty {
  Q_OBJECT

 public:
  using TdlgMarkedBuySell::TdlgMarkedBuySell;
  ~TdlgTransNegdealComplex() override;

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
  TfrmTransElemNegdealValue* frmNegdealValueValidator() const { return fFrames.NegdealValue; }
  TfrmTransElemCommission* frmCommission() const { return fFrames.Commission; }
  // Null in the plain dialog.
  TfrmTransElemFirm* frmTrdAccFirm() const { return fFrames.TrdAccFirm; }
  const QString& SellPrompt() const { return fFrames.SellPrompt; }
  const QString& BuyPrompt() const { return fFrames.BuyPrompt; }

  // Without a counterparty member's frame CPFIRMID of the target's firm.
  void GatherParams(TRvsParams* params) override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The fixing rule on the price frame.
  void SecurityChanged(TRvsRecord* security) override;
  // PRICE 0 for a fixing security without the weighted-average mark and no price.
  void BeforeExecute(QString& transName, TRvsParams* params) override;
  // The boxes' captions of the side.
  void IndicateBuySell() override;

 protected:
  void BuildForm() override;
  void FormCreate() override;
  IRMOrderCalculator* QtyCalculator() const override;

  TNegdealComplexFrames fFrames;

 private:
  bool fFixing = false;
  bool fWap = false;
};

// The class functions of "TdlgTransNegdealComplex".
class TTransNegdealComplexMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the complex deal command opens by the name "TdlgTransNegdealComplex".
std::shared_ptr<const TTransDialogMeta> NegdealComplexDialogClass();
