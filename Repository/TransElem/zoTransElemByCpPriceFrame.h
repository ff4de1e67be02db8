#pragma once
// TfrmTransElemByCpPrice: "Use counterparty price": a checked box takes PRICE out of the
// gathered parameters, so that the order goes at the counterparty's price. The box names that
// price when the securities table has one for the dialog's security. Hidden when accepting.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransCheckBox;

class TfrmTransElemByCpPrice : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemByCpPrice(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmByCpPrice"));

  TTransCheckBox* ByCpPrice() const { return fByCpPrice; }

  void UpdateControlsState() override;
  void InitializeControls() override;
  // Checked exactly when the frame is enabled, PRICE is absent and QUANTITY or VALUE given.
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void SecurityModified() override;

 private:
  void ShowCounterPrice();

  TTransCheckBox* fByCpPrice;
  // The designed text of the box.
  QString fOrigCaption;
};
