/*
 * Measures, places and reads back the extra inputs of a dialog. Sizes come from MinHeight and
 * MinWidth, which need the measurer to be set first where they depend on text. ExpandControlsOn
 * then creates the controls, and a running y passed by reference makes each parameter start below
 * the one before. Placing marks a parameter as expanded; the destructors of memo, check box and
 * edit copy the control's value to the caller's variable only while that mark stands, so clearing
 * it through SetExpanded(false) discards the input.
 */
#include "Base/DialogParams.h"

#include "Platform/Rtl/TextMeasurer.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An empty text counts as blank too, because all_of is true for an empty range. Tabs and line
// breaks do not count as blank.
bool IsBlankInput(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() == 32 || c.unicode() == 160; });
}

} // namespace

// ---- TDialogParameter

void TDialogParameter::RecalcWidth() {
  if (fTargetControl == nullptr || fParent == nullptr)
    return;
  TRectF bounds = fTargetControl->Bounds();
  // The control runs to the right edge of the area, without a right margin: with an area 300 wide
  // and a left of 10 the width is 290. An area narrower than the left gives width 0 instead of a
  // negative one.
  bounds.Right = bounds.Left + std::max(0.0, fParent->Width() - bounds.Left);
  fTargetControl->SetBounds(bounds);
}

QString TDialogParameter::ToText() const {
  // An empty text still yields a line end; only a missing one yields nothing.
  return fStr != nullptr ? *fStr + kCrLf : QString();
}

void TDialogParameter::ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                                        double margin) {
  if (fTargetControl != nullptr)
    Place(fTargetControl, parent, y, height, margin);
}

// The control is already placed, visible and counted in y on return; the callers fill in its
// content afterwards.
IDialogControl* TDialogParameter::CreateAndPlace(TDialogControlKind kind,
                                                 IDialogControlParent& parent, double& y,
                                                 double height, double margin) {
  IDialogControl* control = parent.CreateControl(kind);
  Place(control, parent, y, height, margin);
  return control;
}

void TDialogParameter::Place(IDialogControl* control, IDialogControlParent& parent, double& y,
                             double height, double margin) {
  fMargin = margin;
  fParent = &parent;
  fTargetControl = control;
  // From here on the destructor of an editable parameter writes back, until SetExpanded(false).
  fExpanded = true;
  if (control->Kind() == TDialogControlKind::Edit)
    control->SetReadOnly(!fEditable);
  else
    control->SetEnabled(fEditable);
  // The width is 0 only until RecalcWidth below, which reads the left from these bounds and needs
  // fParent and fTargetControl as set above.
  control->SetBounds(TRectF::Bounds(margin, y, 0, height));
  // The gap is added after every control, the last one included: y = 10 and a height of 21 leave y
  // at 39.
  y += height + kDialogParamGap;
  RecalcWidth();
  control->SetVisible(true);
}

TSize TDialogParameter::TextExtent() const {
  if (fStr == nullptr || fMeasurer == nullptr)
    return {};
  QString text = *fStr;
  // The pairs go first, so that CR LF counts as one break: "a\r\nb" is two lines, but would be
  // three if the lone CR were replaced before.
  text.replace(kCrLf, QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  int width = 0;
  int height = 0;
  // An empty text splits into one empty line and so still has the height of a line.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    width = std::max(width, fMeasurer->TextWidth(line));
    height += fMeasurer->LineHeight();
  }
  return {width, height};
}

// ---- TDialogParameterArray

TDialogParameterArray::TDialogParameterArray(std::vector<std::unique_ptr<TDialogParameter>> params)
    : TDialogParameter(false), fCtrls(std::move(params)) {
  // Null entries are dropped once here, so the loops over fCtrls can use each member without a
  // test.
  std::erase(fCtrls, nullptr);
}

double TDialogParameterArray::MinHeight() const {
  double height = 0;
  for (const auto& member : fCtrls)
    height += member->MinHeight();
  // Gaps count only between members: heights 19 and 21 give 48. The empty group is handled apart
  // because size() is unsigned and would wrap below zero.
  return fCtrls.empty() ? 0 : height + kDialogParamGap * double(fCtrls.size() - 1);
}

double TDialogParameterArray::MinWidth() const {
  double width = 0;
  for (const auto& member : fCtrls)
    width = std::max(width, member->MinWidth());
  return width;
}

void TDialogParameterArray::SetMeasurer(const ITextMeasurer* measurer) {
  TDialogParameter::SetMeasurer(measurer);
  for (const auto& member : fCtrls)
    member->SetMeasurer(measurer);
}

void TDialogParameterArray::RecalcWidth() {
  for (const auto& member : fCtrls)
    member->RecalcWidth();
}

QString TDialogParameterArray::ToText() const {
  QString text;
  for (const auto& member : fCtrls)
    text += QLatin1Char(' ') + member->ToText();
  return text;
}

void TDialogParameterArray::ExpandControlsOn(IDialogControlParent& parent, double& y,
                                             double /*height*/, double margin) {
  // The height meant for the group is ignored; each member gets its own minimum, and y moves on
  // through the shared reference.
  for (const auto& member : fCtrls)
    member->ExpandControlsOn(parent, y, member->MinHeight(), margin);
  // The group never calls Place, so it has to mark itself; its own fTargetControl stays null.
  TDialogParameter::SetExpanded(true);
}

IDialogControl* TDialogParameterArray::FocusableControl() const {
  for (const auto& member : fCtrls)
    if (IDialogControl* control = member->FocusableControl())
      return control;
  return nullptr;
}

bool TDialogParameterArray::InputAllowed() const {
  return std::all_of(fCtrls.begin(), fCtrls.end(),
                     [](const auto& member) { return member->InputAllowed(); });
}

void TDialogParameterArray::SetExpanded(bool expanded) {
  // A cancelled dialog must not let the members of a group write back either.
  TDialogParameter::SetExpanded(expanded);
  // Only a cancellation is handed down. Members set their own mark when they are placed.
  if (!expanded)
    for (const auto& member : fCtrls)
      member->SetExpanded(false);
}

// ---- TdpMemo

TdpMemo::TdpMemo(const QString& text, bool wordWrap)
    : TDialogParameter(false), fTempStr(text), fWordWrap(wordWrap) {
  // Points at the member copy, so measuring and copying work as for a bound memo. fTarget stays
  // null.
  fStr = &fTempStr;
}

TdpMemo::TdpMemo(QString* target, bool editable, bool wordWrap)
    : TDialogParameter(editable), fTarget(target), fWordWrap(wordWrap) {
  // The caller's string is read through this pointer and may be written in the destructor, so it
  // must outlive the parameter.
  fStr = target;
}

TdpMemo::~TdpMemo() {
  if (ShouldWriteBack() && fTarget != nullptr)
    *fTarget = fTargetControl->Text();
}

double TdpMemo::MinHeight() const {
  const TSize extent = TextExtent();
  // Room for the horizontal scroll bar of a text wider than the memo.
  const int height = extent.Width >= 250 - 16 ? extent.Height + 16 : extent.Height;
  // The result lies between 76 and 156: a text 20 high gives 76, one 240 wide and 100 high gives
  // 100 + 16 + 6 = 122.
  return 6 + std::min(150, std::max(70, height));
}

double TdpMemo::MinWidth() const {
  return 6 + std::min(250, std::max(80, TextExtent().Width));
}

void TdpMemo::ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                               double margin) {
  IDialogControl* memo = CreateAndPlace(TDialogControlKind::Memo, parent, y, height, margin);
  // Read-only instead of disabled, so that the text still scrolls and selects.
  memo->SetReadOnly(!Editable());
  // Place has disabled a memo that is not editable; this undoes it.
  memo->SetEnabled(true);
  memo->SetWordWrap(fWordWrap);
  memo->SetText(fStr != nullptr ? *fStr : QString());
}

// ---- TdpCheckbox

TdpCheckbox::TdpCheckbox(const QString& caption, bool* state, bool editable)
    : TDialogParameter(editable), fState(state), fCaption(caption) {
  fStr = &fCaption;
}

TdpCheckbox::~TdpCheckbox() {
  if (ShouldWriteBack() && fState != nullptr)
    *fState = fTargetControl->Checked();
}

double TdpCheckbox::MinWidth() const {
  return std::max(50, TextExtent().Width + 24);
}

QString TdpCheckbox::ToText() const {
  const QString mark = fState == nullptr ? QStringLiteral("[?] ")
                       : *fState         ? QStringLiteral("[ ] ")
                                         : QStringLiteral("[X] ");
  return mark + TDialogParameter::ToText();
}

void TdpCheckbox::ExpandControlsOn(IDialogControlParent& parent, double& y, double /*height*/,
                                   double margin) {
  // Caption and state are set before Place shows the box. A missing state shows as unticked.
  IDialogControl* box = parent.CreateControl(TDialogControlKind::CheckBox);
  box->SetText(fCaption);
  box->SetChecked(fState != nullptr && *fState);
  Place(box, parent, y, MinHeight(), margin);
}

// ---- TdpEdit

TdpEdit::TdpEdit(QString* target, bool editable, int maxLength, bool emptyOk)
    : TDialogParameter(editable), fTarget(target), fMaxLength(maxLength), fEmptyOk(emptyOk) {
  fStr = target;
}

TdpEdit::TdpEdit(const QString& text) : TDialogParameter(false), fTempStr(text) {
  fStr = &fTempStr;
}

TdpEdit::~TdpEdit() {
  if (ShouldWriteBack() && fTarget != nullptr)
    *fTarget = fTargetControl->Text();
}

double TdpEdit::MinWidth() const {
  return std::max(70, TextExtent().Width);
}

void TdpEdit::ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                               double margin) {
  IDialogControl* edit = CreateAndPlace(TDialogControlKind::Edit, parent, y, height, margin);
  edit->SetMaxLength(fMaxLength);
  if (fStr != nullptr)
    edit->SetText(*fStr);
  // Selected only after the text is in, so that typing replaces the old value.
  edit->SelectAll();
}

IDialogControl* TdpEdit::FocusableControl() const {
  return Editable() ? fTargetControl : nullptr;
}

bool TdpEdit::InputAllowed() const {
  // An edit the user cannot change must not block the dialog.
  if (!Editable() || fEmptyOk)
    return true;
  return fTargetControl != nullptr && !IsBlankInput(fTargetControl->Text());
}

// ---- TdpListView

TdpListView::TdpListView(const QStringList& strings, std::vector<TDialogTextAlign> align)
    : TDialogParameter(true), fStrings(strings), fAlign(std::move(align)) {
  for (const QString& row : fStrings)
    fTxt += row + kCrLf;
  // The last line end is cut because ToText adds its own.
  fTxt.chop(kCrLf.size());
  // The row with the most tabs decides: "a\tb\tc" gives three columns. Without rows there is still
  // one.
  for (const QString& row : fStrings)
    fColumnCount = std::max(fColumnCount, int(row.count(QLatin1Char('\t'))) + 1);
  fStr = &fTxt;
}

void TdpListView::ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                                   double margin) {
  IDialogControl* list = CreateAndPlace(TDialogControlKind::ListView, parent, y, height, margin);
  // The rows are for reading: enabled so that they scroll and select.
  list->SetEnabled(true);
  list->SetRows(fStrings, fColumnCount, fAlign);
}

// ---- TFontCustomizer

uint8_t TFontCustomizer::Update(TDialogTextSettings& settings, uint8_t styled) const {
  if (fSizeSpecified) {
    settings.Size = fFontSize;
    // A cleared bit means the setting no longer follows the control's style. With a size but no
    // colour, 31 becomes 31 - 2 - 4 = 25.
    styled &= uint8_t(~ssSize);
  }
  if (fColorSpecified) {
    settings.Color = fFontColor;
    styled &= uint8_t(~ssFontColor);
  }
  // The style has no value for "not given", so it is always applied; 0 means plain text.
  settings.Style = fFontStyle;
  styled &= uint8_t(~ssStyle);
  return styled;
}
