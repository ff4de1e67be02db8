#pragma once
// TfrmTransElemRefund: the refund rate of an order in percent, "REFUNDRATE", an exact decimal
// with two places. A rate of exactly "0" is no rate: it is neither shown nor sent.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransLabel;
class TTransNumberEdit;

class TfrmTransElemRefund : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemRefund(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmRefund"));

  TTransNumberEdit* edRefund() const { return fEdRefund; }

  // Removes a REFUNDRATE whose text is exactly "0".
  static void BeforeExecute(TRvsParams* params);

  // Enabled unless accepting.
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  // A valid rate goes as an exact decimal.
  void GatherParams(TRvsParams* params) override;

 private:
  TTransLabel* fLabel;
  TTransNumberEdit* fEdRefund;
};
