/*
 * Provides a date edit that holds a real date behind its text, and a frame that sends this date as
 * a parameter. InitializeControls decides between check box and label, and the box's visibility
 * then steers both DisplayParams and GatherParams, so it has to run first.
 */
#include "Repository/TransElem/zoTransElemDateFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TTransDateEdit::TTransDateEdit(TTransControl* parent, const QString& name)
    : TTransEdit(parent, name) {
  Show();
}

void TTransDateEdit::SetDate(TDateTime value) {
  fValue = DateOf(value);
  Show();
}

void TTransDateEdit::SetText(const QString& value) {
  TDateTime date;
  // The fixed format makes parsing independent of the user's locale and equal to what Show writes.
  FormatSettings settings = FormatSettings::Invariant();
  settings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  settings.DateSeparator = u'.';
  if (TryStrToDate(value.trimmed(), date, settings)) {
    SetDate(date);
    return;
  }
  // Writes the kept date back over the rejected text.
  Show();
}

void TTransDateEdit::Show() {
  // Calls the base setter on purpose: the override would parse the text, call SetDate and come
  // back here without end.
  TTransEdit::SetText(FormatDateTime(QStringLiteral("dd.mm.yyyy"), fValue));
}

TfrmTransElemDate::TfrmTransElemDate(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fCheck = Add<TTransCheckBox>(QStringLiteral("Check"));
  fCheck->SetCaption(QStringLiteral("Check"));
  fDateLabel = Add<TTransLabel>(QStringLiteral("DateLabel"));
  fDateLabel->SetVisible(false);
  fDate = Add<TTransDateEdit>(QStringLiteral("dtDate"));
  fDate->SetEnabled(false);
  connect(fCheck, &TTransControl::ValueChanged, this, [this] {
    TdlgBaseTransaction::Guarded([this] { fDate->SetEnabled(fCheck->Checked()); });
  });
}

void TfrmTransElemDate::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fCheck->SetVisible(DateLabelStyle == dlsCheck);
  fDateLabel->SetCaption(fCheck->Caption());
  fDateLabel->SetVisible(DateLabelStyle == dlsLabel);
  fDate->SetDate(::Date());
}

void TfrmTransElemDate::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!Visible())
    return;
  TDateTime defaultDate;
  if (IUlsoManager* manager = Dialog()->Manager())
    defaultDate = manager->SystemDateTime();
  // A zero date stands for an unknown clock, both without a manager and when the manager returns
  // zero.
  if (defaultDate.Value == 0)
    defaultDate = ::Date();
  const TRvsParam* param = params ? params->Find(ParamName) : nullptr;
  const bool hasValue = param && !VarIsEmptyOrNull(param->Value());
  SetValue(hasValue ? param->Value() : Variant(DateOf(defaultDate)));
  // Without a visible box there is nothing to switch the edit on, so it is enabled here.
  if (!fCheck->Visible()) {
    fDate->SetEnabled(true);
    return;
  }
  // The box reflects whether a value was given: a default date is shown but stays unchecked and is
  // not sent.
  fCheck->SetChecked(hasValue);
  fDate->SetEnabled(fCheck->Checked());
}

void TfrmTransElemDate::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (!Visible())
    return;
  if (!fCheck->Visible() || fCheck->Checked())
    params->Put(ParamName, GetValue());
}

Variant TfrmTransElemDate::GetValue() const {
  return Variant(DateOf(fDate->Date()));
}

void TfrmTransElemDate::SetValue(const Variant& value) {
  fDate->SetDate(VarToDateTime(value));
}
