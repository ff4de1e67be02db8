#pragma once
// TfrmTransElemCondPrice: the price condition of a withdrawal: a relation (" " none, "=", ">",
// "<") and a price. Both go only with a chosen security, a relation and a valid price: the
// relation under ConditionName ("CONDITION"), the price as PRICE, an exact decimal. The price
// edit takes the security's decimals and price step; a price off the step is cleared.
//
// Reading: the relation shown is the one gathered, ConditionName, and "RELATION" where that is
// absent, so that a repeated or restored withdrawal keeps its condition.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransComboBox;
class TTransLabel;
class TTransNumberEdit;

class TfrmTransElemCondPrice : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCondPrice(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmCondPrice"));

  TTransLabel* PriceLabel() const { return fPriceLabel; }
  TTransComboBox* cbRelation() const { return fCbRelation; }
  TTransNumberEdit* nePrice() const { return fNePrice; }
  QString ConditionName = QStringLiteral("CONDITION");

  // The price edit's length: 16 on a market of big prices, else 9 (unless set otherwise).
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void SetupFocus() override;

 private:
  void cbRelationChange();

  TTransLabel* fPriceLabel;
  TTransComboBox* fCbRelation;
  TTransNumberEdit* fNePrice;
};
