#pragma once
// TfrmTransElemWaPrice: the weighted-average price of the dialog's security (its WAPRICE,
// "-" without one) and the choice to enter the order by it. A click on the price copies it
// into the dialog's price edit when that edit is enabled. The check box "By WA price" is
// gathered as PRICEYIELDENTERTYPE "W" (checked) or "P" (unchecked, unless another frame has
// put a letter); a checked box overrides the price. The box is enabled on boards whose first
// order-method word has bit 24, unless the order type is market ("M"); a disabled box is
// unchecked.

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Repository/TransElem/zoTransElemLinks.h"

class TTransCheckBox;
class TTransLabel;
class TfrmTransElemMktLimit;
class TfrmTransElemPriceBase;

class TfrmTransElemWaPrice : public TfrmBaseTransElem, public ITransPriceOverride {
  Q_OBJECT

 public:
  explicit TfrmTransElemWaPrice(TTransControl* parent = nullptr,
                                const QString& name = QStringLiteral("frmWaPrice"));

  TTransButton* lbWaPrice() const { return fWaPriceText; }
  TTransCheckBox* WaPrice() const { return fWaPrice; }
  // The price shown, Null without one.
  const Variant& ShownPrice() const { return fShown; }

  // ITransPriceOverride
  bool OverridesPrice() const override;

  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void BoardChanged(TRvsRecord* board) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void SecurityModified() override;

  void lbWaPriceClick();

 private:
  void ShowWaPrice();
  void UpdateEnabling();

  // A link whose caption is the price.
  TTransButton* fWaPriceText;
  TTransCheckBox* fWaPrice;
  TfrmTransElemMktLimit* fMarketLimitFrame = nullptr;
  TfrmTransElemPriceBase* fPriceFrame = nullptr;
  QString fStrWaPriceHint;
  Variant fShown;
};
