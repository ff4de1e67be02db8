#pragma once
// TfrmTransElemQtyC: the currency market's quantity frame. Its quick buttons carry the
// market's presets (gold in ounces, precious metals in grams or kilograms, the over-the-
// counter boards' sums), which the turbo order panel reads through the class functions too.
// Under the edit a maximum-quantity line is computed on request by the positions module
// from a what-if order built of the sibling frames; the line shows "not limited" for an
// unlimited maximum, and a click on a computed maximum types it into the edit. Every change
// of the frame or of a sibling the order is built from recalculates the commission frame.

#include "Core/TransDialogs/zoTransSideControls.h"
#include "Currency/fqRMOrderCalculator.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"

#include <memory>

class TfrmTransElemCommission;
class TfrmTransElemCpFirm;
class TfrmTransElemImmCancel;
class TfrmTransElemMember;
class TfrmTransElemMktLimit;
class TfrmTransElemPriceBase;
class TfrmTransElemSettleCode;
class TfrmTransElemSplitFlag;
class TfrmTransElemTrdAcc;
class TfrmTransElemWaPrice;

class TfrmTransElemQtyC : public TfrmTransElemQtyA,
                          public IRMOrderCalculator,
                          public IActionUpdates {
  Q_OBJECT

 public:
  explicit TfrmTransElemQtyC(TTransControl* parent = nullptr,
                             const QString& name = QStringLiteral("frmQty"));
  ~TfrmTransElemQtyC() override;

  TTransButton* CalcMaxQty() const { return fCalcMaxQty; }
  TTransLabel* Max() const { return fMax; }
  // A text that takes clicks once a maximum is computed.
  TTransLink* MaxQty() const { return fMaxQty; }
  bool NeedToCalculate() const { return fNeedToCalculate; }

  // The preset of button `index` (0..5) for `security`: the lots when `inLots`, else the
  // number shown on the button in `units`; `exact` tells whether the lots make exactly the
  // quantity of the preset.
  static int64_t DefaultButtonLots(TRvsRecord* security, int index, bool inLots, QString& units,
                                   bool& exact);
  // The caption (empty and not allowed for no lots or an inexact preset) and the lots.
  static QString FormatButtonCaption(TRvsRecord* security, int index, bool& allowed);
  static int64_t GetButtonLots(TRvsRecord* security, int index);
  // "OunceUnits" for gold, "GrammUnitsLong" for a precious metal (asset type P).
  static QString CurrencyAssetUnits(TRvsRecord* security);

  void InitializeColors() override;
  void InitializeControls() override;
  void FinalizeControls() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void BuySellChanged(QChar direction) override;
  QString AssetUnits(TRvsRecord* security) const override;
  // The idle pass: the button's state, and a pending calculation once the positions are in.
  void UpdateActions() override;

  // IRMOrderCalculator
  bool CanCalculate(int kind) override;
  bool CalculateLimits(const TRMOrder* order, TRMSingleLimit& limits) override;
  bool CalculateMaxQty(const TRMOrder* order, int64_t& maxQty, int64_t& second) override;
  bool CalculateSingleLimit(const TRMOrder* order, TRMSingleLimit& limits) override;

  // The order the dialog would send now (the caller owns it).
  std::unique_ptr<TRMOrder> BuildOrder() const;
  // The chosen trading account; empty without an account frame or a choice.
  QString Account() const;
  void CalcMaxQtyClick();
  void MaxQtyClick();

 protected:
  QString ButtonCaption(TRvsRecord* security, int index, bool& allowed) const override {
    return FormatButtonCaption(security, index, allowed);
  }
  int64_t ButtonLots(TRvsRecord* security, int index) const override {
    return GetButtonLots(security, index);
  }

 private:
  void UpdateCalcState(bool reset);
  void Calculate();
  bool IsSibling(const TfrmBaseTransaction* frame) const;
  QString AccountFirm(const QString& account) const;

  TTransButton* fCalcMaxQty;
  TTransLabel* fMax;
  TTransLink* fMaxQty;
  TfrmTransElemPriceBase* fPriceFrame = nullptr;
  TfrmTransElemMember* fFirmFrame = nullptr;
  TfrmTransElemTrdAcc* fTrdAccFrame = nullptr;
  TfrmTransElemSettleCode* fSettleFrame = nullptr;
  TfrmTransElemCpFirm* fCpFirmFrame = nullptr;
  TfrmTransElemMktLimit* fMktLimitFrame = nullptr;
  TfrmTransElemImmCancel* fImmCancelFrame = nullptr;
  TfrmTransElemSplitFlag* fSplitFlagFrame = nullptr;
  TfrmTransElemWaPrice* fWaPriceFrame = nullptr;
  TfrmTransElemCommission* fCommissionFrame = nullptr;
  QChar fDirection;
  bool fNeedToCalculate = false;
  bool fMaxQtyClickable = false;
  bool fRegistered = false;
  std::shared_ptr<IPositionFutures> fFutures;
  QString fNotLimited;
  QString fSavedHint;
  QString fLoadingPrompt;
};
