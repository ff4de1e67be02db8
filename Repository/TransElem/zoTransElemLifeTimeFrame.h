#pragma once
// TfrmTransElemLifeTime: how long an order lives, "LIFETIME", a whole number of seconds
// shown as hours, minutes and seconds under the label "Lifetime". The value is always there:
// it is sent whenever it is not 00:00:00.

#include "Repository/TransElem/zoTransElemTimeFrame.h"

class TfrmTransElemLifeTime : public TfrmTransElemTime {
  Q_OBJECT

 public:
  explicit TfrmTransElemLifeTime(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmLifeTime"));

  // Hours x 3600 + minutes x 60 + seconds of the edit.
  Variant GetValue() const override;
  // Seconds split into hours, minutes and seconds on today's date.
  void SetValue(const Variant& value) override;
};
