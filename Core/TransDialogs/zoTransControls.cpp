/*
 * Keeps the state of a transaction dialog's controls in a tree of models and tells of changes by
 * signal. Setting an unchanged value raises no signal, which ends the round trip when a view
 * writes back what it was just told. Lifetime runs through fControls and not through QObject
 * parents. Visible and enabled flags are stored per control and combined up the parent chain when
 * asked, so a change on a parent raises no signal on its children.
 */
#include "Core/TransDialogs/zoTransControls.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"

#include <algorithm>

TTransControl::TTransControl(TTransControl* parent, const QString& name) : fParent(parent) {
  setObjectName(name);
  if (fParent)
    fParent->fControls.push_back(this);
}

TTransControl::~TTransControl() {
  // Each child takes itself out of fControls in its own destructor, which is what ends this loop.
  // For the same reason a child may be deleted on its own.
  while (!fControls.empty())
    delete fControls.back();
  if (fParent) {
    auto& siblings = fParent->fControls;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

std::vector<TTransControl*> TTransControl::TabOrderList() const {
  std::vector<TTransControl*> list;
  for (TTransControl* child : fControls)
    if (child->TabStop)
      list.push_back(child);
  // The stable sort keeps creation order among equals: TabOrder 2, 0, 2 gives the second, first
  // and third child.
  std::stable_sort(list.begin(), list.end(), [](const TTransControl* a, const TTransControl* b) {
    return a->TabOrder < b->TabOrder;
  });
  return list;
}

void TTransControl::SetCaption(const QString& value) {
  if (value == fCaption)
    return;
  fCaption = value;
  NotifyChanged();
}

void TTransControl::SetEnabled(bool value) {
  if (value == fEnabled)
    return;
  fEnabled = value;
  NotifyChanged();
}

void TTransControl::SetVisible(bool value) {
  if (value == fVisible)
    return;
  fVisible = value;
  NotifyChanged();
}

bool TTransControl::Showing() const {
  for (const TTransControl* c = this; c; c = c->fParent)
    if (!c->fVisible)
      return false;
  return true;
}

bool TTransControl::EffectivelyEnabled() const {
  for (const TTransControl* c = this; c; c = c->fParent)
    if (!c->fEnabled)
      return false;
  return true;
}

// The control itself is not tested. A match inside an earlier child's subtree wins over a later
// sibling.
TTransControl* TTransControl::FindControl(const QString& name) const {
  for (TTransControl* child : fControls) {
    if (SameIdentifier(child->Name(), name))
      return child;
    if (TTransControl* found = child->FindControl(name))
      return found;
  }
  return nullptr;
}

// `visit` must not add or remove controls in the lists being walked, as that would invalidate the
// iterators.
void TTransControl::ForEachDescendant(const std::function<void(TTransControl*)>& visit) const {
  for (TTransControl* child : fControls) {
    visit(child);
    child->ForEachDescendant(visit);
  }
}

void TTransLabel::SetColor(uint32_t value) {
  if (value == fColor)
    return;
  fColor = value;
  NotifyChanged();
}

TTransButton::TTransButton(TTransControl* parent, const QString& name, const QString& caption)
    : TTransControl(parent, name) {
  TabStop = true;
  SetCaption(caption);
}

void TTransButton::Click() {
  if (EffectivelyEnabled() && Showing())
    emit Clicked();
}

TTransEdit::TTransEdit(TTransControl* parent, const QString& name) : TTransControl(parent, name) {
  TabStop = true;
}

void TTransEdit::SetText(const QString& value) {
  if (value == fText)
    return;
  fText = value;
  NotifyValueChanged();
}

void TTransEdit::SetPrompt(const QString& value) {
  if (value == fPrompt)
    return;
  fPrompt = value;
  NotifyChanged();
}

void TTransEdit::WipeText() {
  // Overwritten where it is stored before it goes (a copy shared elsewhere keeps its own).
  fText.fill(QChar(u'\0'));
  fText.clear();
  // Only Changed goes out: the view refreshes, but listeners to ValueChanged are not called.
  NotifyChanged();
}

void TTransEdit::SetReadOnly(bool value) {
  if (value == fReadOnly)
    return;
  fReadOnly = value;
  NotifyChanged();
}

// Parsing comes before the comparison and the signals, so listeners already see the new Valid and
// FixedValue. Blanks around a number are ignored for the value but kept in the text. Text that
// does not parse leaves the value zero and Valid false.
void TTransNumberEdit::SetText(const QString& value) {
  const QString text = value.trimmed();
  fValid = false;
  fValue = TFixed();
  if (!text.isEmpty()) {
    try {
      fValue = StrToFixed(text);
      fValid = true;
    } catch (const Exception&) {
      fValid = false;
    }
  }
  if (value == Text())
    return;
  StoreText(value);
  NotifyValueChanged();
}

// Rounds only when there are more decimals than Precision: with Precision 2, 12.345 becomes 12.35.
// The value then goes through the text, so FixedValue returns the rounded number.
void TTransNumberEdit::SetFixedValue(const TFixed& value) {
  TFixed shown = value;
  if (Precision >= 0 && shown.Scale > Precision)
    shown = RescaleFixed(shown, int16_t(Precision), rmHalfUp);
  SetText(shown.ToString());
}

void TTransNumberEdit::SetFloatValue(double value) {
  SetFixedValue(FloatToFixed(value));
}

Variant TTransNumberEdit::Value() const {
  return fValid ? Variant(VarFixedCreate(fValue)) : Variant::Null();
}

TTransCheckBox::TTransCheckBox(TTransControl* parent, const QString& name)
    : TTransControl(parent, name) {
  TabStop = true;
}

void TTransCheckBox::SetChecked(bool value) {
  if (value == fChecked)
    return;
  fChecked = value;
  NotifyValueChanged();
}

TTransRadioButton::TTransRadioButton(TTransControl* parent, const QString& name)
    : TTransControl(parent, name) {
  TabStop = true;
}

// This button is marked before its siblings are cleared, so a listener to a sibling's Changed
// already finds the new choice. The siblings raise Changed alone; ValueChanged comes once, from
// this button. Listeners must not add or remove siblings meanwhile, as the parent's list is being
// walked.
void TTransRadioButton::SetChecked(bool value) {
  if (value == fChecked)
    return;
  fChecked = value;
  if (value && ParentControl())
    for (TTransControl* sibling : ParentControl()->Controls())
      if (auto* other = dynamic_cast<TTransRadioButton*>(sibling);
          other && other != this && other->fChecked) {
        other->fChecked = false;
        emit other->Changed();
      }
  NotifyValueChanged();
}

std::vector<TTransRadioButton*> TTransGroupBox::Buttons() const {
  std::vector<TTransRadioButton*> buttons;
  for (TTransControl* child : Controls())
    if (auto* button = dynamic_cast<TTransRadioButton*>(child))
      buttons.push_back(button);
  return buttons;
}

// Counts radio buttons only: in a box holding a label, A and B, a checked B gives 1.
int TTransGroupBox::ItemIndex() const {
  const std::vector<TTransRadioButton*> buttons = Buttons();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->Checked())
      return int(i);
  return -1;
}

void TTransGroupBox::SetItemIndex(int index) {
  const std::vector<TTransRadioButton*> buttons = Buttons();
  if (index >= 0 && index < int(buttons.size())) {
    buttons[size_t(index)]->SetChecked(true);
    return;
  }
  for (TTransRadioButton* button : buttons)
    button->SetChecked(false);
}

TTransRadioButton* TTransGroupBox::AddButton(const QString& name, const QString& caption) {
  auto* button = Add<TTransRadioButton>(name);
  button->SetCaption(caption);
  return button;
}

TTransComboBox::TTransComboBox(TTransControl* parent, const QString& name)
    : TTransControl(parent, name) {
  TabStop = true;
}

void TTransComboBox::SetItems(const QStringList& items) {
  if (items == fItems)
    return;
  // The choice is kept by text, so it is read before the list is replaced. With C chosen from A,
  // B, C, the new list C, D gives index 0, and a list without C gives -1.
  const QString chosen = Text();
  fItems = items;
  fItemIndex = int(fItems.indexOf(chosen));
  // Without a choice, an empty item in the new list must not become one.
  if (chosen.isEmpty())
    fItemIndex = -1;
  NotifyValueChanged();
}

void TTransComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= fItems.size())
    index = -1;
  if (index == fItemIndex)
    return;
  fItemIndex = index;
  NotifyValueChanged();
}

QString TTransComboBox::Text() const {
  return fItemIndex >= 0 && fItemIndex < fItems.size() ? fItems[fItemIndex] : QString();
}

void TTransComboBox::SetText(const QString& text) {
  // The match is exact and case-sensitive, and the first of equal items is chosen.
  SetItemIndex(text.isEmpty() ? -1 : int(fItems.indexOf(text)));
}
