#pragma once
// TfrmTransElemQty: the quantity frame with a read-only box of the security's lot size.

#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"

class TTransEdit;

class TfrmTransElemQty : public TfrmTransElemQtyBase {
  Q_OBJECT

 public:
  explicit TfrmTransElemQty(TTransControl* parent = nullptr,
                            const QString& name = QStringLiteral("frmQty"));
  TTransEdit* EdLotSize() const { return fEdLotSize; }
  bool UpdateLotSize = true;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

 private:
  TTransEdit* fEdLotSize;
};
