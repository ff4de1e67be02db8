#pragma once
// TfrmTransElemPrice: the price frame with a read-only box of the security's accrued
// interest beside the edit.

#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"

class TTransEdit;

class TfrmTransElemPrice : public TfrmTransElemPriceBase {
  Q_OBJECT

 public:
  explicit TfrmTransElemPrice(TTransControl* parent = nullptr,
                              const QString& name = QStringLiteral("frmPrice"));
  TTransEdit* EdAccruedInt() const { return fEdAccruedInt; }
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

 private:
  TTransEdit* fEdAccruedInt;
};
