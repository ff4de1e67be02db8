/*
 * Keeps a time of day in an edit and moves it to and from one dialog parameter. The edit stores a
 * full date-time: InitializeControls supplies today's date, and loading, typing and the check box
 * then replace just the time part, so GetValue returns both together. DisplayParams sets the box
 * under fInitializing, which tells CheckClick to leave the loaded time alone. GatherParams decides
 * from the box, or from the time itself when the box is hidden, whether to send.
 */
#include "Repository/TransElem/zoTransElemTimeFrame.h"

#include "Base/zoUtils.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <cmath>

namespace {

// The time with its milliseconds set to 0 (the date part kept).
TDateTime DropMilliseconds(TDateTime value) {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(value, hour, minute, second, msec);
  return TDateTime(DateOf(value).Value + EncodeTime(hour, minute, second, 0).Value);
}

} // namespace

TTransTimeEdit::TTransTimeEdit(TTransControl* parent, const QString& name)
    : TTransEdit(parent, name) {
  Show();
}

void TTransTimeEdit::SetTime(TDateTime value) {
  // The date comes from the held value and the time from the new one: with 5 March 10:15:00 held,
  // setting 09:30:45.250 gives 5 March 09:30:45.
  fValue = TDateTime(DateOf(fValue).Value + TimeOf(DropMilliseconds(value)).Value);
  Show();
}

void TTransTimeEdit::SetDate(TDateTime value) {
  fValue = TDateTime(DateOf(value).Value + TimeOf(fValue).Value);
  Show();
}

void TTransTimeEdit::SetText(const QString& value) {
  TDateTime time;
  if (TryStrToTime(value.trimmed(), time)) {
    SetTime(time);
    return;
  }
  // Rejected text is overwritten with the held time, so the edit and its value agree.
  Show();
}

void TTransTimeEdit::Show() {
  // The base SetText is named explicitly: the override here parses its text and calls SetTime,
  // which calls Show again, so an unqualified call would recurse without end.
  TTransEdit::SetText(FormatDateTime(QStringLiteral("hh:nn:ss"), fValue));
}

TfrmTransElemTime::TfrmTransElemTime(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fCheck = Add<TTransCheckBox>(QStringLiteral("Check"));
  fCheck->SetCaption(QStringLiteral("Check"));
  fTimeLabel = Add<TTransLabel>(QStringLiteral("TimeLabel"));
  fTimeLabel->SetVisible(false);
  fTime = Add<TTransTimeEdit>(QStringLiteral("dtTime"));
  fTime->SetEnabled(false);
  connect(fCheck, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { CheckClick(); }); });
}

void TfrmTransElemTime::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fCheck->SetVisible(TimeLabelStyle == tlsCheck);
  fTimeLabel->SetCaption(fCheck->Caption());
  fTimeLabel->SetVisible(TimeLabelStyle == tlsLabel);
  fTime->SetDate(Date());
}

void TfrmTransElemTime::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const TRvsParam* param = params ? params->Find(ParamName) : nullptr;
  const bool hasValue = param && !VarIsEmptyOrNull(param->Value());
  if (hasValue)
    SetValue(param->Value());
  else
    fTime->SetTime(TDateTime());
  if (!fCheck->Visible()) {
    fTime->SetEnabled(true);
    return;
  }
  fInitializing = true;
  fCheck->SetChecked(hasValue);
  fInitializing = false;
  fTime->SetEnabled(fCheck->Checked());
}

void TfrmTransElemTime::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const bool send = fCheck->Visible() ? fCheck->Checked() : fTime->Time() != TDateTime();
  if (send)
    params->Put(ParamName, GetValue());
}

Variant TfrmTransElemTime::GetValue() const {
  return Variant(DropMilliseconds(fTime->DateTime()));
}

void TfrmTransElemTime::SetValue(const Variant& value) {
  fTime->SetTime(VarToDateTime(value));
}

void TfrmTransElemTime::CheckClick() {
  if (!fInitializing) {
    // Stays 00:00:00 when the box is unchecked, or when the dialog has no manager to give the
    // exchange's clock.
    TDateTime time;
    if (fCheck->Checked() && SystemTimeByDefault)
      if (IUlsoManager* manager = Dialog()->Manager())
        time = NextMinute(manager->SystemDateTime());
    fTime->SetTime(time);
  }
  fTime->SetEnabled(fCheck->Checked());
}
