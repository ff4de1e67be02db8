#pragma once
// TfrmTransElemPriceC: the currency market's price frame, the price frame with the best
// bid, offer and last price, its texts from the pack section "TransElemPriceC".

#include "Repository/TransElem/zoTransElemPriceAFrame.h"

class TfrmTransElemPriceC : public TfrmTransElemPriceA {
  Q_OBJECT

 public:
  explicit TfrmTransElemPriceC(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmPrice"));
};
