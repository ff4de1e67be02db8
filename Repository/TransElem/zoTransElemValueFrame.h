#pragma once
// TfrmTransElemValue: the value frame with a button that turns a typed value into the
// missing part of the order: "-> qty" computes the quantity at the entered price, "-> price"
// the price for the entered quantity. The button follows what is entered; a typed value
// that is left unused is replaced by the computed one when the edit is left.

#include "Repository/TransElem/zoTransElemValueBaseFrame.h"

class TTransButton;

class TfrmTransElemValue : public TfrmTransElemValueBase {
  Q_OBJECT

 public:
  explicit TfrmTransElemValue(TTransControl* parent = nullptr,
                              const QString& name = QStringLiteral("frmValue"));

  TTransButton* ValueToQtyButton() const { return fValueToQty; }
  // The button computes the price (else the quantity).
  bool CalculateValueToPrice = false;

  void InitializeColors() override;
  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void ValueToQtyClick();
  // The value edit lost the focus to `focused`.
  void EdValueExit(TTransControl* focused);

 private:
  TTransButton* fValueToQty;
  QMetaObject::Connection fFocusConnection;
  bool fValueFocused = false;
};
