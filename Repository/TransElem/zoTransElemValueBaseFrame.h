#pragma once
// TfrmTransElemValueBase: shows the money value of the order the dialog holds: the entered
// lots (with the hidden part and ExtraQuantity) x lot size x the price per unit by the
// security's quote basis, plus accrued interest (TTarvoIface::QuantityToValue, exact). The
// price is the price frame's, else its prompt, else a checked counterparty price. The value
// follows every change of the linked frames and every idle pass of the action updater;
// without a security, quantity or usable price it shows the order-value frame's value or
// nothing.

#include "Core/Connection/zoJxtConsts.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QString>

class ITransCounterPriceSource;
class ITransSettleCodeSource;
class TTransLabel;
class TTransNumberEdit;
class TfrmTransElemHidden;
class TfrmTransElemOrderValue;
class TfrmTransElemPriceBase;
class TfrmTransElemQtyBase;

class TfrmTransElemValueBase : public TfrmBaseTransElem, public IActionUpdates {
  Q_OBJECT

 public:
  explicit TfrmTransElemValueBase(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmValue"));
  ~TfrmTransElemValueBase() override;

  TValueCalculationRule CalculationRule = vcrIncludePrice;
  QString ValidationName = QStringLiteral("VALUE");
  QString PercentValuePrompt = QStringLiteral("Value and AI:");

  TTransLabel* TotalValue() const { return fTotalValue; }
  TTransLabel* Currency() const { return fCurrency; }
  TTransNumberEdit* EdValue() const { return fEdValue; }

  TfrmTransElemPriceBase* PriceFrame() const { return fPriceFrame; }
  void SetPriceFrame(TfrmTransElemPriceBase* frame);
  TfrmTransElemQtyBase* QtyFrame() const { return fQtyFrame; }
  void SetQtyFrame(TfrmTransElemQtyBase* frame);
  TfrmTransElemHidden* HiddenQtyFrame() const { return fHiddenQtyFrame; }
  void SetHiddenQtyFrame(TfrmTransElemHidden* frame);
  // Lots added to the entered quantity.
  int64_t ExtraQuantity() const { return fExtraQuantity; }
  void SetExtraQuantity(int64_t value);

  bool HasValidPrice() const { return fHasValidPrice; }
  bool HasValidQty() const { return fHasValidQty; }
  bool CanFillPrice() const { return fCanFillPrice; }
  bool CanFillQty() const { return fCanFillQty; }
  bool IsEmptyPrice() const { return fIsEmptyPrice; }
  bool IsEmptyQty() const { return fIsEmptyQty; }

  void InitializeColors() override;
  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  bool Validate(TRvsParams* params) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  // IActionUpdates: the idle pass refreshes the state.
  void UpdateActions() override;

  // The value of the entered quantity at the effective price into the edit; whether it
  // could be computed.
  bool QuantityToValue();
  // The price (on the step grid) that makes the typed value into the price frame.
  void ValueToPrice();
  // The lots that the typed value buys at the effective price into the quantity frame (the
  // hidden part and ExtraQuantity left out).
  void ValueToQuantity();
  TFixed CalcOrderValue(int64_t lots, const TFixed& price) const;

  TFixed EffectivePrice() const;
  bool HasPrice(bool zeroAllowed) const;
  int64_t TotalExtraQuantity() const;
  QString SettleCodeText() const;

 protected:
  bool CounterPriceChecked() const;

  TTransLabel* fTotalValue;
  TTransLabel* fCurrency;
  TTransNumberEdit* fEdValue;
  TTransNumberEdit* fQty = nullptr;
  TTransNumberEdit* fHiddenQty = nullptr;
  TTransNumberEdit* fPrice = nullptr;
  TfrmTransElemQtyBase* fQtyFrame = nullptr;
  TfrmTransElemHidden* fHiddenQtyFrame = nullptr;
  TfrmTransElemPriceBase* fPriceFrame = nullptr;
  ITransSettleCodeSource* fSettleCodeFrame = nullptr;
  TfrmTransElemOrderValue* fOrderValueFrame = nullptr;
  ITransCounterPriceSource* fByCpPriceFrame = nullptr;
  int64_t fExtraQuantity = 0;
  bool fHasValidPrice = false;
  bool fHasValidQty = false;
  bool fCanFillPrice = false;
  bool fCanFillQty = false;
  bool fIsEmptyPrice = false;
  bool fIsEmptyQty = false;
  bool fRegistered = false;
  QString fMoneyValuePrompt;
  QString fCurrencyPrompt;
};
