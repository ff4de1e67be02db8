#pragma once
// TfrmTransElemDiscount: the start, lower and upper discount rates of an order, in percent:
// "STARTDISCOUNT", "LOWERDISCOUNT", "UPPERDISCOUNT", exact decimals, each sent when entered.
// Validate keeps lower <= start <= upper among the entered ones; without a start of its own
// the gathered DISCOUNT stands for it. A breach is told ("DiscountLimitsError") and the focus
// goes to the start edit.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransLabel;

class TfrmTransElemDiscount : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemDiscount(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmDiscount"));

  TTransPanel* Discount() const { return fDiscount; }
  TTransNumberEdit* edLower() const { return fLower; }
  TTransNumberEdit* edStart() const { return fStart; }
  TTransNumberEdit* edUpper() const { return fUpper; }

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void InitializeControls() override;
  bool Validate(TRvsParams* params) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

 private:
  void edStartChange(TTransNumberEdit* edit);

  TTransPanel* fDiscount;
  TTransNumberEdit* fLower;
  TTransNumberEdit* fStart;
  TTransNumberEdit* fUpper;
  QString fStartDiscountParamName = QStringLiteral("STARTDISCOUNT");
  QString fLowerDiscountParamName = QStringLiteral("LOWERDISCOUNT");
  QString fUpperDiscountParamName = QStringLiteral("UPPERDISCOUNT");
};
