#pragma once
// TfrmTransElemByCpPrice: "Use counterparty price": a checked box takes PRICE out of the
// gathered parameters, so that the order goes at the counterparty's price. The box names that
// price when the securities table has one for the dialog's security. Hidden when accepting.

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Repository/TransElem/zoTransElemLinks.h"

class TTransCheckBox;

class TfrmTransElemByCpPrice : public TfrmBaseTransElem,
                               public ITransCounterPriceSource,
                               public ITransPriceOverride {
  Q_OBJECT

 public:
  explicit TfrmTransElemByCpPrice(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmByCpPrice"));

  TTransCheckBox* ByCpPrice() const { return fByCpPrice; }
  // The price and value frames read the box: checked, the counterparty's price stands for the
  // price.
  bool CounterPriceChecked() const override;
  bool OverridesPrice() const override { return CounterPriceChecked(); }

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
