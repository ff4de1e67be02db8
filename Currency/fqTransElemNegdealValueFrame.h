#pragma once
// TfrmTransElemNegdealValue: the check of a negotiated deal's value, a frame without
// controls. Before a deal goes (not when it goes into a packet) its VALUE, or price x lots x
// lot size when the deal carries none, is checked by the local rules of the dialog's board and
// security for "VALUE"; a refused value stops the deal.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TfrmTransElemPriceBase;
class TfrmTransElemQtyBase;

class TfrmTransElemNegdealValue : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemNegdealValue(
      TTransControl* parent = nullptr,
      const QString& name = QStringLiteral("frmNegdealValueValidator"));

  void InitializeControls() override;
  bool Validate(TRvsParams* params) override;
  // The deal's value: VALUE, else price x lots x lot size; false when it has none.
  bool DealValue(const TRvsParams* params, TFixed& value) const;

 private:
  TfrmTransElemPriceBase* fPriceFrame = nullptr;
  TfrmTransElemQtyBase* fQtyFrame = nullptr;
};
