#pragma once
// TfrmTransElemMktPrice: no input; shows the security's settlement (market) price with the
// security's decimals, "-" without one.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransLabel;

class TfrmTransElemMktPrice : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemMktPrice(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmMktPrice"));
  TTransLabel* LbMktPrice() const { return fMktPrice; }
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

 private:
  TTransLabel* fMktPrice;
};
