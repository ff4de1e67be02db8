/*
 * Keeps a combo, an apply button and the relation master's filter in step through one parameter.
 * Input goes into the parameter first (ValueListChange, ApplyButtonClick, FilterBy, Widen); the
 * parameter's change event then runs FilterChange, which writes the result out to all three and
 * tells OnChange. Where several parts of the parameter are set together, a freeze makes that one
 * change. TCheckedValueList is a check-box combo without widgets: ticks by the user are told after
 * a delay, values set by the program are not told.
 */
#include "Core/Shell/zoGlobalFilter.h"

#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

bool HasValue(const Variant& value) {
  return !VarIsClear(value) && !VarIsNull(value) &&
         !(value.VarType() == varUString && VarToStr(value).isEmpty());
}

// Whether `value` is the parameter's value, compared in the kind of the current value.
bool SameAsCurrent(const Variant& value, const Variant& current) {
  if (!HasValue(current))
    return false;
  // The value may come in another kind than the current one: the text "5" is converted and equals
  // an integer 5. The text "abc" cannot become an integer; the conversion raises and counts as
  // different.
  try {
    return VarAsType(value, current.VarType()) == current;
  } catch (const Exception&) {
    return false;
  }
}

} // namespace

TGlobalFilter::TGlobalFilter(TMasterPeer* master, TGlobalFilterValueList* valueList,
                             TGlobalFilterButton* applyButton)
    : fMaster(master), fValueList(valueList), fApplyButton(applyButton) {
  if (!master || !valueList || !applyButton)
    throw EAssertionFailed(QStringLiteral("Nil arguments not allowed in TGlobalFilter.Create"));
  if (master->Fields()->Count() != 1)
    throw EAssertionFailed(QStringLiteral("TGlobalFilter can filter by one parameter only"));
  fValueList->OnChange = [this] { ValueListChange(); };
  // The drop-down and close-up of the list ask nothing of the filter.
  fValueList->OnDropDown = [] {};
  fValueList->OnCloseUp = [] {};
  fApplyButton->OnClick = [this] { ApplyButtonClick(); };
  fOwner = std::make_unique<TRvsParams>();
  fFilter = fOwner->Add();
  fFilter->SetName(master->Fields()->Strings(0));
  fFilter->SetEnabled(false);
  // Set last, so that naming and disabling the new parameter does not run FilterChange during
  // construction.
  fFilter->OnChange = [this](TRvsParam*) { FilterChange(); };
}

TGlobalFilter::~TGlobalFilter() {
  fValueList->OnChange = nullptr;
  fValueList->OnDropDown = nullptr;
  fValueList->OnCloseUp = nullptr;
  fApplyButton->OnClick = nullptr;
  // The handlers are gone by now, so clearing the combo does not write an empty value into the
  // parameter.
  fValueList->ClearValue();
  fApplyButton->SetDown(false);
  fFilter->OnChange = nullptr;
  if (OnChange) {
    try {
      OnChange();
    } catch (...) {
      // A destructor passes nothing on: the filter goes either way.
    }
  }
}

void TGlobalFilter::FilterBy(const Variant& value) {
  // A check-box list shows the value list: the one value goes there, or the list would read
  // as empty and switch the filter off again.
  const bool listMode = fValueList->CheckBoxMode();
  const Variant& current = !listMode                        ? fFilter->Value()
                           : fFilter->Items()->Count() == 1 ? fFilter->Items()->Items(0)->Value()
                                                            : Variant::Null();
  if (!HasValue(value) || (fFilter->Enabled() && SameAsCurrent(value, current))) {
    // Only the switch changes. The value stays in the parameter, so the combo still shows it and
    // the apply button can bring it back; in single mode FilterBy(5) three times gives on, off,
    // on.
    fFilter->SetEnabled(false);
    return;
  }
  TRvsParamFreeze freeze(fFilter);
  fFilter->SetEnabled(true);
  fFilter->Items()->Clear();
  if (listMode) {
    fFilter->SetValue(Variant::Null());
    fFilter->Items()->Add()->SetValue(value);
  } else {
    fFilter->SetValue(value);
  }
}

// The modes use different parts of the parameter: single mode its Value, check-box mode its Items
// with Value cleared. FilterChange reads the same part back.
void TGlobalFilter::ValueListChange() {
  TRvsParamFreeze freeze(fFilter);
  if (!fValueList->CheckBoxMode()) {
    fFilter->SetValue(fValueList->KeyValue());
    fFilter->SetEnabled(fValueList->HasCurrentRow());
    return;
  }
  const std::vector<Variant> checked = fValueList->CheckedValues();
  fFilter->SetValue(Variant());
  fFilter->Items()->Clear();
  for (const Variant& value : checked)
    fFilter->Items()->Add()->SetValue(value);
  fFilter->SetEnabled(!checked.empty());
}

void TGlobalFilter::ApplyButtonClick() {
  TRvsParamFreeze freeze(fFilter);
  fFilter->SetEnabled(fApplyButton->Down());
  if (!fValueList->CheckBoxMode())
    fFilter->Items()->Clear();
}

void TGlobalFilter::FilterChange() {
  // Switching an empty parameter off below comes back here: the run under way goes on.
  if (fInFilterChange)
    return;
  fInFilterChange = true;
  const auto done = qScopeGuard([this] { fInFilterChange = false; });
  // The combo shows the parameter; its own change must not come back here.
  const auto onChange = std::exchange(fValueList->OnChange, nullptr);
  // Both guards also run when a call below raises. Without them the combo's changes would stay
  // unheard, or later runs would end at the test above.
  const auto restore = qScopeGuard([&] { fValueList->OnChange = onChange; });
  bool empty = false;
  if (!fValueList->CheckBoxMode()) {
    fValueList->SetKeyValue(fFilter->Value());
    empty = !HasValue(fFilter->Value());
  } else {
    std::vector<Variant> values;
    values.reserve(std::size_t(fFilter->Items()->Count()));
    for (int i = 0; i < fFilter->Items()->Count(); ++i)
      values.push_back(fFilter->Items()->Items(i)->Value());
    fValueList->SetCheckedValues(values);
    empty = values.empty();
  }
  // Done before the button and the master are told, so neither is given an enabled filter that has
  // nothing to filter by.
  if (empty)
    fFilter->SetEnabled(false);
  fApplyButton->SetDown(fFilter->Enabled());
  fApplyButton->SetEnabled(!empty);
  {
    // One change of the master's filter for the windows to follow.
    TRvsFilter* filter = fMaster->Filter();
    filter->EnterChanges();
    const auto leave = qScopeGuard([filter] { filter->LeaveChanges(); });
    filter->Params()->Clear();
    filter->Params()->Add()->Assign(*fFilter);
    filter->SetActive(filter->Filled());
  }
  if (!fChanging && OnChange)
    OnChange();
}

void TGlobalFilter::Widen(const std::function<void(TRvsParam&)>& fill) {
  fChanging = true;
  // Declared before `freeze` and so destroyed after it: the change set off by the end of the
  // freeze still finds fChanging set and holds OnChange back. With the two swapped, OnChange would
  // be told.
  const auto done = qScopeGuard([this] { fChanging = false; });
  TRvsParamFreeze freeze(fFilter);
  fFilter->Items()->Clear();
  fill(*fFilter);
}

// ---- Change delay

namespace {

class TQtDelayTimer : public TDelayTimer {
 public:
  TQtDelayTimer() {
    fTimer.setSingleShot(true);
    QObject::connect(&fTimer, &QTimer::timeout, [this] {
      if (OnTimeout)
        OnTimeout();
    });
  }
  void Start(int ms) override { fTimer.start(ms); }
  void Stop() override { fTimer.stop(); }

 private:
  QTimer fTimer;
};

} // namespace

std::unique_ptr<TDelayTimer> NewDelayTimer() {
  return std::make_unique<TQtDelayTimer>();
}

// ---- TCheckedValueList

TCheckedValueList::TCheckedValueList(std::unique_ptr<TDelayTimer> timer)
    : fTimer(timer ? std::move(timer) : NewDelayTimer()) {
  fTimer->OnTimeout = [this] {
    if (OnChange)
      OnChange();
  };
}

TCheckedValueList::~TCheckedValueList() {
  fTimer->OnTimeout = nullptr;
}

void TCheckedValueList::SetRows(std::vector<TRow> rows) {
  fRows = std::move(rows);
  RebuildText();
}

void TCheckedValueList::SetChecked(int row, bool checked) {
  if (row < 0 || row >= int(fRows.size()) || fRows[std::size_t(row)].Checked == checked)
    return;
  fRows[std::size_t(row)].Checked = checked;
  RebuildText();
  // Each start begins the 750 ms again: ticks at 0 ms and 500 ms give one OnChange, at 1250 ms.
  fTimer->Start(kChangeDelayMs);
}

Variant TCheckedValueList::KeyValue() const {
  for (const TRow& row : fRows)
    if (row.Checked)
      return row.Key;
  return Variant::Null();
}

void TCheckedValueList::SetKeyValue(const Variant& value) {
  SetCheckedValues(HasValue(value) ? std::vector<Variant>{value} : std::vector<Variant>{});
}

bool TCheckedValueList::HasCurrentRow() const {
  return !CheckedValues().empty();
}

std::vector<Variant> TCheckedValueList::CheckedValues() const {
  std::vector<Variant> values;
  for (const TRow& row : fRows)
    if (row.Checked)
      values.push_back(row.Key);
  return values;
}

void TCheckedValueList::SetCheckedValues(const std::vector<Variant>& values) {
  for (TRow& row : fRows) {
    row.Checked = false;
    // Compared in the kind of the row's key. A row with an empty key matches nothing and stays
    // unchecked.
    for (const Variant& value : values)
      if (SameAsCurrent(value, row.Key)) {
        row.Checked = true;
        break;
      }
  }
  RebuildText();
}

void TCheckedValueList::ClearValue() {
  // A tick still waiting for its delay is dropped here, or OnChange would follow the clearing.
  fTimer->Stop();
  for (TRow& row : fRows)
    row.Checked = false;
  RebuildText();
}

void TCheckedValueList::RebuildText() {
  const auto checked =
      std::count_if(fRows.cbegin(), fRows.cend(), [](const TRow& row) { return row.Checked; });
  if (checked == 0) {
    fText.clear();
  } else if (checked == 1) {
    fText = std::find_if(fRows.cbegin(), fRows.cend(), [](const TRow& row) {
              return row.Checked;
            })->Text;
  } else {
    // Replaced in a copy, so that MultiSelectText keeps its %d for the next count: three checked
    // rows read "< selected: 3 >".
    QString text = MultiSelectText;
    fText = text.replace(QStringLiteral("%d"), QString::number(checked));
  }
}
