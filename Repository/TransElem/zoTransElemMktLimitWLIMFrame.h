#pragma once
// TfrmTransElemMktLimitWLIM: the order type with a price limit type for limit orders:
// "Absolute" keeps "L", "Average" makes it "W". Both buttons are enabled only for a limit order
// on a board whose order methods have bit 24; otherwise the group returns to Absolute.
//
// Reading: WLIMEnabled off switches both price limit buttons off as well.

#include "Repository/TransElem/zoTransElemMktLimitFrame.h"

class TfrmTransElemMktLimitWLIM : public TfrmTransElemMktLimit {
  Q_OBJECT

 public:
  explicit TfrmTransElemMktLimitWLIM(TTransControl* parent = nullptr,
                                     const QString& name = QStringLiteral("frmMktLimit"));

  TTransGroupBox* WLIM() const { return fWLIM; }
  TTransRadioButton* OptionAbsolute() const { return fOptionAbsolute; }
  TTransRadioButton* OptionAverage() const { return fOptionAverage; }
  bool WLIMEnabled() const { return SwitchOn(2); }
  void SetWLIMEnabled(bool value) { SetSwitch(2, value); }

  void ApplyOrderMethods(uint32_t methods) override;
  // "L" becomes "W" when Average is checked.
  QChar OrderType() const override;
  // The type group from " LM", then the price limit group from " LW".
  void DisplayParams(TRvsParams* params) override;
  void UpdateWLIMButtons(uint32_t methods);

 protected:
  void MktLimitClick() override;

 private:
  TTransGroupBox* fWLIM;
  TTransRadioButton* fOptionAbsolute;
  TTransRadioButton* fOptionAverage;
};
