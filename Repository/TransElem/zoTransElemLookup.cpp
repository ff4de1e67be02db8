/*
 * Wraps a lookup combo model as a dialog control and passes its list, key and text changes on to
 * listeners. Switching or refreshing the list tries to keep the picked key, and two helpers take
 * the lookup combos below a frame off their lists.
 */
#include "Repository/TransElem/zoTransElemLookup.h"

#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QSignalBlocker>

#include <algorithm>

TTransLookupCombo::TTransLookupCombo(TTransControl* parent, const QString& name)
    : TTransControl(parent, name) {
  TabStop = true;
  fModel.AutoDropDown = false;
  fModel.OnChange = [this] { NotifyValueChanged(); };
}

TTransLookupCombo::~TTransLookupCombo() {
  // Silenced first: leaving the list could otherwise call NotifyValueChanged on an object being
  // destroyed.
  fModel.OnChange = nullptr;
  fModel.SetDestroying();
  fModel.SetListSource(nullptr);
}

void TTransLookupCombo::SetListSource(TRvsView* view) {
  // Read before the switch, which may drop the pick.
  const Variant key = fModel.KeyValue();
  fModel.SetListSource(view);
  if (view && !key.IsNull() && !key.IsEmpty())
    fModel.SetKeyValue(key);
  NotifyChanged();
}

void TTransLookupCombo::SetListFields(const QString& value) {
  fModel.SetListFields(value);
  NotifyChanged();
}

void TTransLookupCombo::SetKeyValue(const Variant& value) {
  fModel.SetKeyValue(value);
  NotifyChanged();
}

void TTransLookupCombo::SetText(const QString& value) {
  QString text = value;
  if (MaxLength > 0 && text.size() > MaxLength)
    text.truncate(MaxLength);
  if (fModel.Style() == lcsDropDownList) {
    // In this style a text that matches no record clears the pick instead of staying as typed.
    if (!fModel.LocateText(text, false, false))
      fModel.SetKeyValue(Variant::Null());
  } else {
    fModel.SetText(text);
  }
  NotifyChanged();
}

int TTransLookupCombo::RecordCount() const {
  TRvsView* view = fModel.ListSource();
  return view ? view->Count() : 0;
}

void TTransLookupCombo::FitDropDownCount(int minimum) {
  fModel.SetDropDownCount(std::max(minimum, RecordCount()));
}

void TTransLookupCombo::Refresh() {
  TRvsView* view = fModel.ListSource();
  if (!view)
    return;
  const Variant key = fModel.KeyValue();
  view->Refresh();
  // The key is set again only if the rebuild changed the pick; keys are compared as text.
  if (!key.IsNull() && !key.IsEmpty() && VarToStr(fModel.KeyValue()) != VarToStr(key))
    fModel.SetKeyValue(key);
  NotifyChanged();
}

void DetachLookups(TTransControl* frame) {
  frame->ForEachDescendant([frame](TTransControl* control) {
    if (auto* combo = qobject_cast<TTransLookupCombo*>(control)) {
      // Cuts only the connections to this frame.
      QObject::disconnect(combo, nullptr, frame, nullptr);
      combo->SetListSource(nullptr);
    }
  });
}

void ReleaseLookups(TTransControl* frame) {
  frame->ForEachDescendant([](TTransControl* control) {
    if (auto* combo = qobject_cast<TTransLookupCombo*>(control)) {
      // Holds back the combo's signals during the switch but, unlike DetachLookups, leaves its
      // connections in place.
      const QSignalBlocker blocker(combo);
      combo->SetListSource(nullptr);
    }
  });
}
