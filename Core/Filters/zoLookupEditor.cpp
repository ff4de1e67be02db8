/*
 * Edits a condition on a lookup column, either as a list of marked source records or as a
 * substring condition on text. Setup finds the source table and its columns, selects a view of
 * records with distinct codes and decides between the two modes; UpdateParam writes the marked
 * keys back to the parameter, and PopupHidden turns the popup's result into such a write or a
 * rollback. The view reports inserts, updates, deletes and resets to the model, which keeps raw
 * record pointers in its sets and has to drop them in time. Records matching the current condition
 * are sorted first.
 */
#include "Core/Filters/zoLookupEditor.h"

#include "Core/Filters/zoFilterBrowser.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {
class TLookupViewFactory : public IRvsViewFactory {
 public:
  // The editor is only borrowed, and CurrentFirst() is read when the view is created, so the value
  // filter has to be built before the selection that uses this factory.
  explicit TLookupViewFactory(TLookupEditorModel* editor) : fEditor(editor) {}
  TRvsView* CreateView(TRvsTable* table, const QString& name) override {
    auto view = std::make_unique<TCustomSortRvsView>(table, name, fEditor);
    view->SetOrderFirst(fEditor->CurrentFirst());
    return view.release();
  }

 private:
  TLookupEditorModel* fEditor;
};

// A filter of one parameter over `table`; null when the parameter makes no test or is one
// the table's columns cannot take.
std::unique_ptr<TParamsFilter> SingleFilter(TRvsTable* table, const TRvsParam* source,
                                            const QString& name, const Variant* value) {
  TRvsParams params;
  TRvsParam* param = params.Add();
  if (source)
    param->Assign(*source);
  param->SetName(name);
  if (value)
    param->SetValue(*value);
  // Enabled even when the source parameter is not: MarkCurrentValues still lists the values of a
  // switched-off condition in the text, but leaves its rows unmarked.
  param->SetEnabled(true);
  auto filter = std::make_unique<TParamsFilter>(table);
  try {
    filter->Setup(&params);
  } catch (const Exception&) {
    return nullptr;
  }
  if (!filter->Active())
    return nullptr;
  return filter;
}
} // namespace

// ---- TUniqueStringList

namespace {

// Capacities are powers of two; the home is the top bits of a Fibonacci hash of the key.
size_t FibonacciHome(uint64_t key, size_t capacity) {
  // With 64-bit sizes, capacity 16 has 59 leading zeros, so the product is shifted by 60 and its
  // top 4 bits give a home from 0 to 15. A capacity that is not a power of two would break this.
  return size_t((key * 0x9E3779B97F4A7C15ULL) >> (std::countl_zero(capacity) + 1));
}

// The smallest power-of-two capacity (at least 16) that keeps `count` entries at most half
// full.
size_t CapacityFor(size_t count) {
  size_t capacity = 16;
  // 7 entries need 16 and stay at 16; 8 need 18 and get 32; 256 need 514 and get 1024.
  while (capacity < count * 2 + 2)
    capacity *= 2;
  return capacity;
}

// Room for one more entry at most half full; the table doubles when it has none.
template <typename TSet> void MakeRoom(TSet& set) {
  // At capacity 16 the eighth entry still fits (8 * 2 = 16); the ninth makes the table grow to 32.
  // This has to run before the insert, since positions found earlier do not survive a rehash.
  if ((set.Count() + 1) * 2 > set.Capacity())
    set.Rehash(CapacityFor(set.Count() + 1));
}

} // namespace

size_t TUniqueStringList::TFirstTraits::Home(size_t key, size_t capacity) {
  return FibonacciHome(uint64_t(key), capacity);
}

size_t TUniqueStringList::TKeyTraits::Home(TRvsRecord* key, size_t capacity) {
  return FibonacciHome(uint64_t(reinterpret_cast<uintptr_t>(key)), capacity);
}

TUniqueStringList::TUniqueStringList() {
  Clear();
}

// Only ever grows the tables, so entries already stored stay; a negative count is taken as 0.
void TUniqueStringList::InitSize(int count) {
  const size_t capacity = CapacityFor(size_t(std::max(count, 0)));
  if (fFirst.Capacity() < capacity)
    fFirst.Rehash(capacity);
  if (fKeys.Capacity() < capacity)
    fKeys.Rehash(capacity);
}

// Returns 0 when another record holds the key, 1 when only `record` itself was found under the
// hash, and -1 when the key is free. Keys are not stored but read again from the records through
// fKeyOf; without that function an equal hash alone counts as an equal key.
int TUniqueStringList::Holder(TRvsRecord* first, size_t hash, const QString& key,
                              TRvsRecord* record) const {
  // Another record of the same hash holds `key` when its key reads the same; the record
  // itself, found under the hash, holds it unless another one does.
  bool self = false;
  auto held = [&](TRvsRecord* stored) {
    if (stored == record) {
      self = true;
      return false;
    }
    return !fKeyOf || fKeyOf(stored) == key;
  };
  if (held(first))
    return 0;
  for (auto it = fCollided.constFind(hash); it != fCollided.constEnd() && it.key() == hash; ++it)
    if (held(it.value()))
      return 0;
  return self ? 1 : -1;
}

// Returns true when `record` is the one that represents `key`. If A and then B are offered with
// "X", A is accepted and B refused, while offering A again still gives true. If A later comes with
// "Y", it is stored there and "X" becomes free for the next record offered.
bool TUniqueStringList::Accept(const QString& key, TRvsRecord* record) {
  const size_t hash = fHashOf ? fHashOf(key) : qHash(key);
  const size_t found = fFirst.Find(hash);
  // Find returns the capacity when the hash is absent, so a smaller position means a hit.
  if (found < fFirst.Capacity()) {
    const int holder = Holder(fFirst.At(found).Record, hash, key, record);
    if (holder >= 0)
      return holder == 1;
    fCollided.insert(hash, record);
  } else {
    MakeRoom(fFirst);
    fFirst.Insert({hash, record});
  }
  // Stored: the record is not under this hash yet (else it would hold the key), so its old
  // entry, if any, is under another one.
  MakeRoom(fKeys);
  const auto [position, stored] = fKeys.Insert({record, hash});
  if (!stored) {
    // A record re-evaluated under another code gives its old one up.
    const size_t old = fKeys.At(position).Hash;
    // The old hash is copied out before this erase, because the position means nothing afterwards.
    // It could not be computed again either: the record already reads its new key.
    fKeys.Erase(position);
    fKeys.Insert({record, hash});
    RemoveEntry(old, record);
  }
  return true;
}

// Takes the record out from under one hash; fKeys is left to the caller. fFirst must hold a record
// whenever fCollided has any for the same hash, because Accept looks into the collisions only
// after a hit in fFirst.
void TUniqueStringList::RemoveEntry(size_t hash, TRvsRecord* record) {
  const size_t first = fFirst.Find(hash);
  if (first == fFirst.Capacity())
    return;
  if (fFirst.At(first).Record != record) {
    fCollided.remove(hash, record);
    return;
  }
  // A record of another key with this hash takes the first place.
  const auto next = fCollided.find(hash);
  fFirst.Erase(first);
  if (next == fCollided.end())
    return;
  fFirst.Insert({hash, next.value()});
  fCollided.erase(next);
}

// Works from the hash remembered in fKeys, not from the record's present key, so it finds the
// entry even after the key has changed. A record that was never accepted is ignored.
void TUniqueStringList::Forget(TRvsRecord* record) {
  const size_t position = fKeys.Find(record);
  if (position == fKeys.Capacity())
    return;
  const size_t hash = fKeys.At(position).Hash;
  fKeys.Erase(position);
  RemoveEntry(hash, record);
}

void TUniqueStringList::Clear() {
  fFirst.Reset(16);
  fCollided.clear();
  fKeys.Reset(16);
}

// ---- TCustomSortRvsView

TCustomSortRvsView::TCustomSortRvsView(TRvsTable* table, const QString& name,
                                       TLookupEditorModel* editor)
    : TRvsView(table, name), fEditor(editor) {}

TCustomSortRvsView::~TCustomSortRvsView() {
  if (fEditor)
    fEditor->ViewDestroyed();
}

// The editor is told before the base view handles the event, so its sets already reflect the
// change when the view places the record. Inserts and deletes come from the record list with the
// record as target; an update comes from the record itself.
void TCustomSortRvsView::HandleEvent(const TNotification& event) {
  auto* records = static_cast<TRvsItem*>(ViewTable()->Records());
  if (fEditor) {
    if (event.Action == acConfirmDelete && event.Sender == records)
      fEditor->RecordDeleted(static_cast<TRvsRecord*>(event.Target));
    else if (event.Action == acConfirmInsert && event.Sender == records)
      fEditor->RecordChanged(static_cast<TRvsRecord*>(event.Target));
    else if (event.Action == acConfirmUpdate && event.Sender->Owner() == records)
      fEditor->RecordChanged(static_cast<TRvsRecord*>(event.Sender));
  }
  TRvsView::HandleEvent(event);
}

void TCustomSortRvsView::Reset() {
  TRvsView::Reset();
  // BuildValueFilter holds vlOrderBy while it refreshes, because ViewReset would throw away the
  // sort filter it has just built.
  if (fEditor && !Locking().Contains(vlOrderBy))
    fEditor->ViewReset();
}

// ---- TLookupEditorModel

TLookupEditorModel::TLookupEditorModel(TRvsColumn* field, TRvsCustomTable* table,
                                       IRvsFilterBrowser* browser)
    : TStringEditorModel(field, table), fBrowser(browser),
      fViewParams(std::make_unique<TRvsParams>()) {
  // The key is read from the record at the time of comparison, in the same form AcceptRecord
  // passes to Accept; the two must go through CodeKey alike or duplicates would be missed.
  fUniqueCode.SetKeyOf(
      [this](TRvsRecord* record) { return CodeKey(record->GetDataC(fCodeField)); });
}

TLookupEditorModel::~TLookupEditorModel() {
  if (fView) {
    // Deleting the view calls back into ViewDestroyed, which clears this model's sets. That has to
    // happen here in the destructor's body, while the members still exist.
    auto* view = static_cast<TCustomSortRvsView*>(fView);
    fView = nullptr;
    view->Detach();
    delete view;
  }
}

int TLookupEditorModel::RowCount() const {
  return fView ? fView->Count() : 0;
}

// Needs a view and an index below RowCount(); neither is checked here.
TRvsRecord* TLookupEditorModel::Row(int index) const {
  return fView->Storage()->Item(index);
}

bool TLookupEditorModel::IsRowMarked(int index) const {
  return fMarked.contains(Row(index));
}

// Marks belong to records, not to row numbers, so they stay with their records when the view is
// sorted again.
void TLookupEditorModel::SetRowMarked(int index, bool marked) {
  if (marked)
    fMarked.insert(Row(index));
  else
    fMarked.remove(Row(index));
}

void TLookupEditorModel::ViewReset() {
  // The rows are selected again: every record is offered afresh, and neither the map nor
  // the chosen rows may keep records the table may have freed meanwhile.
  fUniqueCode.Clear();
  fMarked.clear();
  fSortFilter.reset();
  fCurrent.clear();
}

// Tests the record again after an insert or update, so that fCurrent stays equal to what
// CollectCurrent would find by a full scan.
void TLookupEditorModel::RecordChanged(TRvsRecord* record) {
  if (fSortFilter && fSortFilter->Match(record))
    fCurrent.insert(record);
  else
    fCurrent.remove(record);
}

void TLookupEditorModel::ViewDestroyed() {
  fView = nullptr;
  ViewReset();
}

// Drops the pointer from each set that may hold it before the record goes away.
void TLookupEditorModel::RecordDeleted(TRvsRecord* record) {
  fUniqueCode.Forget(record);
  fMarked.remove(record);
  fCurrent.remove(record);
}

void TLookupEditorModel::SetupSource() {
  fDataTable = nullptr;
  fDataField = fShowField = fCodeField = fSortField = fDescField = nullptr;
  if (auto* data = dynamic_cast<IRvsLookupCustomData*>(fField->CustomData().get())) {
    TRvsCustomTable* source = nullptr;
    if (data->LookupSource(source, fDataField, fShowField))
      fDataTable = dynamic_cast<TRvsTable*>(source);
  }
  // Without a source named by the column's custom data, or when that source is not a TRvsTable,
  // the column's master table and master field are used.
  if (!fDataTable) {
    fDataTable = dynamic_cast<TRvsTable*>(fField->MasterTable());
    fDataField = fField->MasterField();
    fShowField = nullptr;
  }
  if (!fDataTable || !fDataField)
    return;
  TRvsTableColumnList* columns = fDataTable->Columns();
  fEnumTable = fDataTable->Name().startsWith(QLatin1String("ENUM_"));
  if (!fEnumTable) {
    fDescField = columns->FindColumn(QStringLiteral("Description"));
    if (!fDescField)
      fDescField = columns->FindColumn(QStringLiteral("Name"));
  } else {
    fShowField = columns->FindColumn(QStringLiteral("INFORMATION"));
    if (!fShowField)
      fShowField = columns->FindColumn(QStringLiteral("DESCRIPTION"));
    fCodeField = columns->FindColumn(QStringLiteral("TEXT"));
    // If the code column is hidden, the shown text serves as the code; should that be missing too,
    // the key column is taken further down.
    if (fCodeField && !fCodeField->Visible())
      fCodeField = fShowField;
    fSortField = columns->FindColumn(QStringLiteral("INDEX"));
  }
  if (!fShowField) {
    TRvsColumn* target = fField->TargetField();
    const QStringList hidden = fBrowser ? fBrowser->GetHiddenFields() : QStringList();
    // For a lookup key the text comes from the column its target field points to, unless the
    // browser hides that target; otherwise the master field or the key is shown.
    if (fField->IsLookupKey() && target && target->TargetField() &&
        !hidden.contains(target->Name()))
      fShowField = target->TargetField();
    else
      fShowField = fField->MasterField() ? fField->MasterField() : fDataField;
  }
  if (!fCodeField)
    fCodeField = fDataField;
  if (!fSortField)
    fSortField = fShowField;
  fUniqueCode.SetCaseSensitive(fCodeField && fCodeField->CaseSensitive());
}

// The popup is offered only for a source within kLookupListLimit, a prEQ parameter and at least
// one row, so the view has to be built before the mode is decided.
void TLookupEditorModel::Setup() {
  SetupSource();
  const bool listable =
      fDataTable && fDataField && fDataTable->Records()->Count() <= kLookupListLimit;
  if (listable)
    BuildPopup();
  SetWantsPopup(listable && fParam && fParam->Relation() == prEQ && RowCount() > 0);
  // In popup mode Valid() and UpdateParam work on the item list, so a single value is moved there:
  // value 5 with no items becomes an empty value with the one item 5.
  if (fWantsPopup && fParam && fParam->Items()->Count() == 0) {
    const Variant single = fParam->Value();
    if (!single.IsNull() && !single.IsEmpty()) {
      const TRvsParamFreeze freeze(fParam);
      fParam->SetValue(Variant());
      fParam->Items()->Add()->SetValue(single);
    }
  }
  QString display;
  bool hasDisplay = false;
  // A switched-off single value is shown by its lookup text instead of its key. It is put into
  // fText after the base Setup, so that this text is the one that remains.
  if (fParam && !fParam->Enabled() && !fParam->Empty() && fParam->Items()->Count() == 0) {
    display = fField->LookupValue(fParam->Value()).AsString();
    hasDisplay = true;
  }
  TStringEditorModel::Setup();
  if (hasDisplay)
    fText = display;
  if (fWantsPopup)
    fRelation = prEQ;
}

QString TLookupEditorModel::JoinFilters(const QString& a, const QString& b) {
  if (a.isEmpty())
    return b;
  if (b.isEmpty())
    return a;
  return QStringLiteral("(%1) and (%2)").arg(a, b);
}

// With show column NAME and key ID, prCS, prNS and the null relations test "NAME;ID", while prEQ
// tests "ID" alone. The parameter's relation counts before the editor's own.
QString TLookupEditorModel::ConditionColumns() const {
  QString key = fDataField ? fDataField->Name() : QString();
  const TRvsRelation relation = fParam ? fParam->Relation() : fRelation;
  if (fShowField && (relation == prCS || relation == prNS || IsNullRelation(relation)))
    return fShowField->Name() + QLatin1Char(';') + key;
  return key;
}

// Needs fDataTable and fDataField, which Setup checks before it calls BuildPopup. A null
// fViewFilter afterwards means that no record is excluded by it.
void TLookupEditorModel::PrepareViewFilter() {
  fViewParams->Clear();
  if (fBrowser)
    fBrowser->CopyParams(fViewParams.get());
  TRvsParams copy;
  copy.Assign(*fViewParams);
  // What the relations between windows carry to the source, under its own column names;
  // then what the window's parameters say of the source itself: criteria under their alias,
  // and a condition on the edited column as one on the key.
  if (fBrowser)
    fBrowser->MapLinkedParams(fDataTable, fViewParams.get());
  else
    fViewParams->Clear();
  for (int i = 0; i < copy.Count(); ++i) {
    const TRvsParam* param = copy.Items(i);
    QString name;
    if (param->Options().Contains(poCriteria))
      name = param->Alias();
    else if (param->Name() == fField->Name())
      name = fDataField->Name();
    else
      continue;
    // A later parameter replaces an earlier or mapped one of the same name, so the source gets one
    // condition per name from this loop.
    fViewParams->Delete(name);
    TRvsParam* added = fViewParams->Add();
    added->Assign(*param);
    added->SetName(name);
  }
  if (fBrowser)
    fBrowser->PrepareLookupFilter(fField, fViewParams.get());
  fViewFilter = std::make_unique<TParamsFilter>(fDataTable);
  try {
    fViewFilter->Setup(fViewParams.get());
  } catch (const Exception&) {
    fViewFilter.reset();
    return;
  }
  if (!fViewFilter->Active())
    fViewFilter.reset();
}

void TLookupEditorModel::BuildValueFilter() {
  fSortFilter.reset();
  if (!fParam || !fDataTable)
    return;
  std::unique_ptr<TParamsFilter> filter =
      SingleFilter(fDataTable, fParam, ConditionColumns(), nullptr);
  if (fView) {
    // The rebuild must not drop the filter it is ordered by.
    TRvsViewLocking locking = fView->Locking();
    fView->SetLocking(TRvsViewLocking(locking).Include(vlOrderBy));
    fSortFilter = std::move(filter);
    CollectCurrent();
    // With vlOrderBy locked the view's Reset skips ViewReset, so the codes and marks are cleared
    // here; otherwise the refresh would be judged against the previous selection.
    fUniqueCode.Clear();
    fMarked.clear();
    try {
      // The ordering function reads fCurrent each time it is called, so it is replaced only when
      // the need for it appears or disappears, not when the set of records changes.
      if (bool(fView->OrderFirst()) != CurrentFirstNeeded())
        fView->SetOrderFirst(CurrentFirst());
      fView->Refresh();
    } catch (...) {
      fView->SetLocking(locking);
      throw;
    }
    fView->SetLocking(locking);
  } else {
    fSortFilter = std::move(filter);
    CollectCurrent();
  }
}

QString TLookupEditorModel::CodeKey(const Variant& code) const {
  const QString text = code.AsString();
  return fUniqueCode.CaseSensitive() ? text : text.toUpper();
}

// Uniqueness is tested last, so a record refused by its null code or by the view filter does not
// claim a code. With a case-insensitive code column "ab" and "AB" count as one; enumeration tables
// keep all their accepted rows.
void TLookupEditorModel::AcceptRecord(TRvsRecord* record, bool& accept) {
  const Variant code = record->GetDataC(fCodeField);
  accept = !code.IsNull() && (!fViewFilter || fViewFilter->Match(record));
  if (accept && !fEnumTable)
    accept = fUniqueCode.Accept(CodeKey(code), record);
}

bool TLookupEditorModel::IsCurrent(TRvsRecord* record) const {
  return !fEnumTable && fSortFilter && fParam && fParam->Enabled() && fCurrent.contains(record);
}

bool TLookupEditorModel::CurrentFirstNeeded() const {
  return !fEnumTable && fSortFilter && fParam && fParam->Enabled() && !fCurrent.isEmpty();
}

TRvsOrderFirst TLookupEditorModel::CurrentFirst() {
  // Without current records the order text alone decides, and the view sorts by its stored
  // prefixes; with them the first level is kept in the prefixes as well.
  if (!CurrentFirstNeeded())
    return nullptr;
  return [this](TRvsRecord* record) { return IsCurrent(record); };
}

// Scans the whole source table rather than the view, so fCurrent can hold records that the list
// does not show.
void TLookupEditorModel::CollectCurrent() {
  fCurrent.clear();
  if (!fSortFilter || !fDataTable)
    return;
  TRvsTableRecordList* records = fDataTable->Records();
  for (int i = 0; i < records->GetCount(); ++i) {
    auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
    if (fSortFilter->Match(record))
      fCurrent.insert(record);
  }
}

// The view is selected once and kept; later calls only mark the rows anew. The filters come first
// because the selection calls AcceptRecord and the factory's ordering, which read them.
void TLookupEditorModel::BuildPopup() {
  if (!fView) {
    PrepareViewFilter();
    BuildValueFilter();
    fUniqueCode.InitSize(std::max(fDataTable->Records()->Count(), 256));
    TRvsView* defaultView = fDataTable->CurrentDefaultView();
    const QString filter =
        JoinFilters(defaultView ? defaultView->Filter() : QString(), fField->LookupFilter());
    // The factory's view orders the current records first.
    fView = fDataTable->SelectEx(
        fSortField ? fSortField->Name() : QString(), nullptr, filter,
        [this](TRvsView*, TRvsRecord* record, bool& accept) { AcceptRecord(record, accept); },
        false, InterfacePtr<IRvsViewFactory>(new TLookupViewFactory(this)));
  }
  MarkCurrentValues();
}

// Rebuilds the marks, the value text and the startup row, which is the first row matching fDefault
// or -1. A disabled parameter gives text but no marks, and "<?>" stands for no matching row.
void TLookupEditorModel::MarkCurrentValues() {
  ClearValueText();
  fStartupRow = -1;
  fMarked.clear();
  std::unique_ptr<TParamsFilter> startup;
  if (fDataTable && !fDefault.IsEmpty() && !fDefault.IsNull())
    startup = SingleFilter(fDataTable, nullptr, ConditionColumns(), &fDefault);
  const bool enabled = fParam && fParam->Enabled();
  // A condition on the key alone selects exactly the records collected as current (kept with
  // every insert, update and delete of the source); others are tested again.
  const bool byKey = fDataField && ConditionColumns() == fDataField->Name();
  for (int i = 0; i < RowCount(); ++i) {
    TRvsRecord* record = Row(i);
    if (fSortFilter && (byKey ? fCurrent.contains(record) : fSortFilter->Match(record))) {
      if (enabled)
        fMarked.insert(record);
      AppendValueText(record);
    }
    if (fStartupRow < 0 && startup && startup->Match(record))
      fStartupRow = i;
  }
  if (fValueText.isEmpty())
    fValueText = QStringLiteral("<?>");
}

void TLookupEditorModel::ClearValueText() {
  fValueText.clear();
  fValueTextOverflow = false;
}

void TLookupEditorModel::AppendValueText(TRvsRecord* record) {
  if (fValueTextOverflow)
    return;
  // The limit is tested before a value is added, so the last value may run past it. With a limit
  // of 10, "Alpha, Beta" is already 11 long and the next value only adds ", ...".
  if (fValueText.size() >= kLookupValueTextLimit) {
    fValueText += QStringLiteral(", ...");
    fValueTextOverflow = true;
    return;
  }
  if (!fValueText.isEmpty())
    fValueText += QStringLiteral(", ");
  fValueText += record->Format(fShowField);
}

void TLookupEditorModel::SetWantsPopup(bool value) {
  // Has to be set before GetRelations() is asked, which answers by this flag. On leaving the popup
  // mode a stored prEQ is not among the text relations and becomes prCS.
  fWantsPopup = value;
  if (value) {
    fRelation = prEQ;
    return;
  }
  const TRvsRelation stored = fParam ? fParam->Relation() : fRelation;
  fRelation = GetRelations().Contains(stored) ? stored : prCS;
}

TRvsRelationSet TLookupEditorModel::GetRelations() const {
  if (fWantsPopup)
    return {prEQ};
  return {prCS, prNS, prEN, prNN};
}

QString TLookupEditorModel::GetValueText() const {
  return fWantsPopup ? fValueText : TStringEditorModel::GetValueText();
}

QString TLookupEditorModel::GetOperatorText() const {
  return fWantsPopup ? QString() : TStringEditorModel::GetOperatorText();
}

bool TLookupEditorModel::Valid() const {
  if (fWantsPopup)
    return fParam && fParam->Items()->Count() > 0;
  return TStringEditorModel::Valid();
}

// In popup mode the marked rows become the parameter's items: the text shows fShowField, while the
// stored value is fDataField. Without marks the item list stays empty and Valid() is false.
void TLookupEditorModel::UpdateParam() {
  if (!fWantsPopup) {
    TStringEditorModel::UpdateParam();
    return;
  }
  if (!fBound)
    return;
  const TRvsParamFreeze freeze(fParam);
  fParam->Clear();
  fParam->SetRelation(prEQ);
  ClearValueText();
  for (int i = 0; i < RowCount(); ++i) {
    TRvsRecord* record = Row(i);
    if (!fMarked.contains(record))
      continue;
    AppendValueText(record);
    fParam->Items()->Add()->SetValue(record->GetDataC(fDataField));
  }
  if (fValueText.isEmpty())
    fValueText = QStringLiteral("<?>");
  if (!fAlone) {
    // Keep the user's marks across the rebuild that orders the chosen rows first.
    const QSet<TRvsRecord*> marked = fMarked;
    // Runs after the items are written, because the filter is made from the parameter; it also
    // clears fMarked, hence the copy.
    BuildValueFilter();
    fMarked = marked;
  }
}

int TLookupEditorModel::PopupHidden(int result) {
  switch (result) {
  case lprNone:
  case lprCancel:
    if (!fAlone) {
      // Cancelling rebuilds the order and the marks from the unchanged parameter, which discards
      // what the user marked in the popup.
      BuildValueFilter();
      MarkCurrentValues();
    }
    return lprCancel;
  case lprOK:
    UpdateParam();
    // An editor that stands alone and is confirmed with nothing marked reports lprClear instead of
    // an empty condition.
    return fAlone && !Valid() ? lprClear : lprOK;
  case lprSubstring:
    // The mode is switched first, so that UpdateParam writes the text condition and not the marked
    // rows.
    SetWantsPopup(false);
    UpdateParam();
    return result;
  case lprComplex:
    if (fAlone)
      UpdateParam();
    return result;
  default:
    return result;
  }
}
