#pragma once
// TfrmTransElemMktLimitVWAP: the order type with a third choice, "W" the volume weighted
// average price, allowed by bit 24 of the board's order methods and the VWAPEnabled switch.

#include "Repository/TransElem/zoTransElemMktLimitFrame.h"

class TfrmTransElemMktLimitVWAP : public TfrmTransElemMktLimit {
  Q_OBJECT

 public:
  explicit TfrmTransElemMktLimitVWAP(TTransControl* parent = nullptr,
                                     const QString& name = QStringLiteral("frmMktLimit"));

  TTransRadioButton* OptionWaPrice() const { return fOptionWaPrice; }
  bool VWAPEnabled() const { return SwitchOn(2); }
  void SetVWAPEnabled(bool value) { SetSwitch(2, value); }

  void ApplyOrderMethods(uint32_t methods) override;

 protected:
  QString Letters() const override { return QStringLiteral(" LMW"); }

 private:
  TTransRadioButton* fOptionWaPrice;
};
