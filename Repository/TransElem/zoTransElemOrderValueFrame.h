#pragma once
// TfrmTransElemOrderValue: the element frame in which the user enters an order's money value
// instead of a price or a quantity, written as ORDERVALUE (an exact decimal). While it holds
// a value, the price and quantity frames it is not compatible with are disabled; a price,
// yield or quantity entered there disables it in turn, as does a board without all of
// OrderMethods.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <QString>

class ITransPriceOverride;
class TTransLabel;
class TTransNumberEdit;
class TfrmTransElemHidden;
class TfrmTransElemPriceBase;
class TfrmTransElemQtyBase;

class TfrmTransElemOrderValue : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemOrderValue(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmOrderValue"));

  QString ParamName = QStringLiteral("ORDERVALUE");
  // An entered value may stand beside a quantity, a price.
  bool CompatibleWithQty = false;
  bool CompatibleWithPrice = false;
  // The order-method bits the board must all have.
  uint32_t OrderMethods = 0;
  QString ValidationName = QStringLiteral("VALUE");
  QString PercentValuePrompt = QStringLiteral("Value and AI:");

  TTransLabel* OrderValueLabel() const { return fOrderValueLabel; }
  TTransNumberEdit* EdOrderValue() const { return fEdOrderValue; }
  TTransLabel* Currency() const { return fCurrency; }
  // The edit holds a valid value.
  bool HasValue() const;

  void InitializeColors() override;
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  void UpdateControlsState() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

  bool OrderValueOverridden() const;

 private:
  TTransLabel* fOrderValueLabel;
  TTransNumberEdit* fEdOrderValue;
  TTransLabel* fCurrency;
  TfrmTransElemPriceBase* fPriceFrame = nullptr;
  ITransPriceOverride* fYieldFrame = nullptr;
  TfrmTransElemQtyBase* fQtyFrame = nullptr;
  TfrmTransElemHidden* fHiddenFrame = nullptr;
  QString fMoneyValuePrompt;
  QString fCurrencyPrompt;
};
