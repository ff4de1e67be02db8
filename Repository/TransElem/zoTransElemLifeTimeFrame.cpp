#include "Repository/TransElem/zoTransElemLifeTimeFrame.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemLifeTime::TfrmTransElemLifeTime(TTransControl* parent, const QString& name)
    : TfrmTransElemTime(parent, name) {
  ParamName = QStringLiteral("LIFETIME");
  TimeLabelStyle = tlsLabel;
  Check()->SetCaption(QStringLiteral("Lifetime"));
}

Variant TfrmTransElemLifeTime::GetValue() const {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(dtTime()->Time(), hour, minute, second, msec);
  return Variant(int32_t(hour * 3600 + minute * 60 + second));
}

void TfrmTransElemLifeTime::SetValue(const Variant& value) {
  // A day or more cannot be shown as a time of day; it wraps like the clock does.
  const int64_t seconds = ((value.AsInt64() % kSecsPerDay) + kSecsPerDay) % kSecsPerDay;
  const int hours = int(seconds / 3600);
  const int minutes = int(seconds % 3600 / 60);
  dtTime()->SetDate(Date());
  dtTime()->SetTime(EncodeTime(hours, minutes, int(seconds % 60), 0));
}
