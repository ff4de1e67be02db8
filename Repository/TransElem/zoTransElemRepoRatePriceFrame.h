#pragma once
// TfrmTransElemRepoRatePrice: the REPO rate ("REPORATE") and the second leg's price
// ("PRICE2") of a REPO trade. The rate is required as RequireValue says; both values pass the
// session's check of their parameter. How the price follows from rate and term is the
// dialogs' that hold the frame: here both are typed.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TfrmTransElemRepoRatePrice : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemRepoRatePrice(TTransControl* parent = nullptr,
                                      const QString& name = QStringLiteral("frmRepoRatePrice"));

  TTransNumberEdit* edRate() const { return fRate; }
  TTransNumberEdit* edPrice2() const { return fPrice2; }

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void InitializeControls() override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

 private:
  TTransLabel* fRateLabel;
  TTransNumberEdit* fRate;
  TTransLabel* fPrice2Label;
  TTransNumberEdit* fPrice2;
};
