/*
 * Ties an in-memory table to its views: it finds and changes records by key, makes and frees
 * views, and passes events on to them. Keyed calls go through FindByKey into the primary view; the
 * resulting changes come back as events to HandleDataEvent, which computes and checks a new record
 * before observers and views hear of it. The table's status decides how much of that runs, so bulk
 * work enters a status and must leave it on every path. fDefaultView and fPrimaryView point at
 * views without owning them, so each must be cleared before or while its view is freed.
 */
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

namespace {

// In the other statuses, such as a mass load or a clear, the key check is skipped and the views
// get no record events.
bool CountsRecordEvents(TRvsTableStatus status) {
  return status == mtsRegular || status == mtsUploads;
}

// Frees a view that may already sit in its list.
void FreeViewObject(TRvsViewList* views, std::unique_ptr<TRvsView>& view) {
  // Add may have failed before or after the view entered the list. A listed view is freed through
  // the list, so the unique_ptr must let go first or the view would be freed twice.
  if (view && view->Owner() == views) {
    TRvsView* listed = view.release();
    views->Remove(listed);
  }
  view.reset();
}

} // namespace

TRvsTable::TRvsTable(const QString& aName)
    : TRvsCustomTable(aName), fViews(std::make_unique<TRvsViewList>(this)),
      fStorageFactory(new TRvsStorageFactory()) {}

TRvsTable::~TRvsTable() {
  for (const auto* list : {&fDeacons, &fSextons}) {
    // Works on a copy, since a party may remove itself from the list during the call and so
    // invalidate the iteration.
    const std::vector<InterfacePtr<IRvsSexton>> parties = *list;
    for (const InterfacePtr<IRvsSexton>& party : parties) {
      // An exception must not leave a destructor, and one failing party must not keep the others
      // from being told.
      try {
        party->TableDestroying(this);
      } catch (...) {
      }
    }
  }
  // Columns of the store's other tables that link to this one forget it.
  if (fStore) {
    TRvsTableList* tables = fStore->Tables();
    for (int t = 0; t < tables->Count(); ++t) {
      TRvsTable* table = tables->Items(t);
      if (table == this)
        continue;
      for (int c = 0; c < table->Columns()->Count(); ++c)
        if (TRvsColumn* column = table->Columns()->Items(c); column->MasterTable() == this)
          column->DropMasterLink();
    }
  }
  // Leaves the table list while still whole.
  AnnounceDestroy();
  // From here on HandleDataEvent and HandleEvent return at once, so that freeing the views cannot
  // call back into a half-destroyed table.
  fDestroying = true;
  fDefaultView = nullptr;
  fPrimaryView = nullptr;
  try {
    fViews->SetActive(false);
    fViews->RemoveAll();
  } catch (...) {
  }
  // The views go while the base class, with its records and columns, still exists; base parts are
  // destroyed only after this body ends.
  fViews.reset();
  // Accept components that outlive the table forget it.
  for (const InterfacePtr<IRvsAccept>& filter : fFilters)
    if (auto* accept = dynamic_cast<TRvsAccept*>(filter.get()); accept && accept->fTable == this)
      accept->fTable = nullptr;
  fFilters.clear();
  fObservers.clear();
}

QString TRvsTable::FullName() const {
  return fStore ? fStore->Name() + QLatin1Char(':') + Name() : Name();
}

TRvsStringManager* TRvsTable::Strings() {
  // Tables of one store share the store's string manager; a table on its own falls back to the
  // base class's.
  return fStore ? fStore->Strings() : TRvsCustomTable::Strings();
}

// ----- keys and views -----------------------------------------------------------------------

QString TRvsTable::PrimaryKey() const {
  return fPrimaryView ? fPrimaryView->OrderBy() : QString();
}

void TRvsTable::FreeView(TRvsView*& view) {
  TRvsView* doomed = view;
  // The argument is usually fDefaultView or fPrimaryView itself, so it is copied and cleared
  // before the view goes. The other member is checked too, because one view can serve as both.
  view = nullptr;
  if (!doomed)
    return;
  if (doomed == fDefaultView)
    fDefaultView = nullptr;
  if (doomed == fPrimaryView)
    fPrimaryView = nullptr;
  if (doomed->Owner() == fViews.get())
    fViews->Remove(doomed);
  else
    delete doomed;
}

void TRvsTable::SetPrimaryKey(const QString& value) {
  // Compared in normalized form, so setting the same key in another spelling that normalizes alike
  // leaves the views alone.
  const QString text = NormalizeOrderText(value);
  if (text == PrimaryKey())
    return;
  if (text.isEmpty()) {
    // Has to be read before FreeView, which clears both pointers when one view plays both roles.
    const bool wasDefault = fDefaultView == fPrimaryView;
    FreeView(fPrimaryView);
    if (fDefaultView && !wasDefault && !fFilters.empty())
      fDefaultView->SetOrderBy(QString());
    return;
  }
  // An existing primary view is reordered in place, so pointers to it stay valid; a separate
  // default view follows the new order.
  if (fPrimaryView) {
    fPrimaryView->SetOrderBy(text);
    if (fDefaultView && fDefaultView != fPrimaryView)
      fDefaultView->SetOrderBy(text);
    UpdateVirtualKeys();
    return;
  }
  // The old default view gives way. Without accept filters the new primary view takes over its
  // role; with filters the pointer stays null and the next DefaultView call makes a separate view
  // in the key's order.
  FreeView(fDefaultView);
  auto view = std::make_unique<TRvsView>(this, fViews->UniqueName(QStringLiteral("UV_") + Name()));
  view->fOptions = {voUnique, voPrimary};
  view->fReason = vrUnique;
  view->fOrderBy = text;
  // Both pointers are set before activation, so code that runs while the view builds already finds
  // it as the primary view. The catch block has to clear them again before the view is freed.
  fPrimaryView = view.get();
  if (fFilters.empty())
    fDefaultView = view.get();
  try {
    view->SetActive(true);
    fViews->Add(view.get());
    static_cast<void>(view.release()); // the list owns it now
  } catch (...) {
    fPrimaryView = nullptr;
    if (fFilters.empty())
      fDefaultView = nullptr;
    FreeViewObject(fViews.get(), view);
    throw;
  }
  UpdateVirtualKeys();
}

void TRvsTable::UpdateVirtualKeys() {
  for (int i = 0; i < Columns()->Count(); ++i) {
    TRvsColumn* column = Columns()->Items(i);
    // Assigning the attribute its own value looks idle, but the call is made for what the setter
    // does, not for the value.
    if (column->IsLookupKey() && column->TargetField() && column->IsPrimaryKey())
      column->TargetField()->SetVirtualKey(column->TargetField()->VirtualKey());
  }
}

TRvsView* TRvsTable::DefaultView(bool create) {
  if (fDefaultView) {
    if (!fDefaultView->Active())
      fDefaultView->SetActive(true);
    return fDefaultView;
  }
  // The default view may be gone while a key remains. Before making a new one, a listed view that
  // shows all records uniquely in key order is looked for.
  const QString key = PrimaryKey();
  if (fFilters.empty() && !key.isEmpty()) {
    TRvsOrderColumnList keyColumns;
    ParseOrderText(key, this, keyColumns);
    for (int i = 0; i < fViews->Count(); ++i) {
      TRvsView* view = fViews->Items(i);
      const QString& order = view->OrderBy();
      // The key must be followed by the end or a comma: key "Id" accepts "ID" and "Id,Name", but
      // not "Id2" or "Id DESC".
      const bool prefix = order.startsWith(key, Qt::CaseInsensitive) &&
                          (order.size() == key.size() || order[key.size()] == QLatin1Char(','));
      if (view->Actual() && view->Sorting() == omOrder && view->Filter().isEmpty() &&
          !view->OnAccept() && view->IsUnique() && prefix &&
          MatchOrder(view->Columns(), keyColumns, -1) == imDirect) {
        fDefaultView = view;
        return view;
      }
    }
  }
  if (!create)
    return nullptr;
  auto view = std::make_unique<TRvsView>(this, fViews->UniqueName(QStringLiteral("DV_") + Name()));
  // Without a primary key this is empty, and the view has no order of its own.
  view->fOrderBy = key;
  fDefaultView = view.get();
  try {
    view->SetActive(true);
    fViews->Add(view.get());
    static_cast<void>(view.release()); // the list owns it now
  } catch (...) {
    fDefaultView = nullptr;
    FreeViewObject(fViews.get(), view);
    throw;
  }
  return fDefaultView;
}

TRvsView* TRvsTable::Select(const QString& orderBy, const QString& filter,
                            TRvsAcceptRecordEvent accept, bool natural) {
  return SelectEx(orderBy, nullptr, filter, std::move(accept), natural, nullptr);
}

TRvsView* TRvsTable::SelectA(const QString& orderBy, const QString& filter,
                             TRvsAcceptRecordProc accept, bool natural) {
  return SelectEx(orderBy, nullptr, filter, std::move(accept), natural, nullptr);
}

TRvsView* TRvsTable::SelectEx(const QString& orderBy, TRvsComparer compare, const QString& filter,
                              TRvsAcceptRecordEvent accept, bool natural,
                              const InterfacePtr<IRvsViewFactory>& factory) {
  const QString name = fViews->UniqueName(QStringLiteral("VW_") + Name());
  std::unique_ptr<TRvsView> view(factory ? factory->CreateView(this, name)
                                         : new TRvsView(this, name));
  view->fReason = vrSelect;
  TRvsView* result = view.get();
  try {
    view->SetFilter(filter);
    // An empty order means the primary key's order unless natural is set; with natural it stays
    // empty. The settings all go in before SetActive, so the view is first built with them
    // complete.
    view->SetOrderBy(!orderBy.isEmpty() || natural ? orderBy : PrimaryKey());
    view->SetOnAccept(std::move(accept));
    // A view the factory made may come with a first order level of its own.
    if (compare)
      view->SetOnCompare(std::move(compare));
    view->SetActive(true);
    fViews->Add(view.get());
    static_cast<void>(view.release()); // the list owns it now
  } catch (...) {
    FreeViewObject(fViews.get(), view);
    throw;
  }
  return result;
}

// ----- records ------------------------------------------------------------------------------

TRvsRecord* TRvsTable::Insert(const std::vector<Variant>& values) {
  return Records()->Add(values);
}

TRvsRecord* TRvsTable::Upsert(const std::vector<Variant>& values) {
  // FindByKey raises when the table has no primary key, so Upsert and Delete both need one.
  TRvsRecord* row = FindByKey(values);
  if (!row)
    return Insert(values);
  // Drops an edit already in progress on the record, so that only the given values are posted.
  row->Cancel();
  row->Edit();
  try {
    row->SetValues(values);
    row->Post();
  } catch (...) {
    // Leaves the record out of edit mode with its former values when a value or the post is
    // refused.
    row->Cancel();
    throw;
  }
  return row;
}

bool TRvsTable::Delete(const std::vector<Variant>& values) {
  TRvsRecord* row = FindByKey(values);
  if (!row)
    return false;
  row->Delete();
  return true;
}

void TRvsTable::Clear() {
  if (Status() == mtsDestroy || Records()->Count() == 0)
    return;
  // Under mtsDestroy HandleDataEvent keeps the removals from the views, though observers still
  // hear of those that are announced. The check above also turns a nested call into a no-op.
  EnterStatus(mtsDestroy);
  try {
    Swapper()->Reset();
    Records()->RemoveAll();
    ResetRowCounters();
    fVersion = 0;
  } catch (...) {
    LeaveStatus();
    throw;
  }
  LeaveStatus();
}

void TRvsTable::Reset() {
  if (Status() == mtsDestroy)
    return;
  EnterStatus(mtsDestroy);
  try {
    Swapper()->Reset();
    // Cleared first because RemoveAll frees the views they point at. Views go before records and
    // columns, which they are built on.
    fDefaultView = nullptr;
    fPrimaryView = nullptr;
    fViews->RemoveAll();
    Records()->RemoveAll();
    Columns()->RemoveAll();
    ResetRowCounters();
    fVersion = 0;
  } catch (...) {
    LeaveStatus();
    throw;
  }
  LeaveStatus();
}

void TRvsTable::Dirty() {
  // Only columns computed late can change without a record event, so other tables have nothing to
  // rebuild.
  if (!Columns()->Occurences().Contains(coDelayedCalc))
    return;
  ++fVersion;
  for (int i = 0; i < fViews->Count(); ++i)
    fViews->Items(i)->Refresh();
}

bool TRvsTable::IsPlatformDependent() const {
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TRvsDataType type = Columns()->Items(i)->DataType();
    // Cells of these two types hold references, which mean nothing outside this process.
    if (type == dtPooledString || type == dtCustom)
      return true;
  }
  return false;
}

void TRvsTable::AppendFilter(const InterfacePtr<IRvsAccept>& value) {
  if (!value)
    return;
  // A filter is kept once however often it is added; observers, deacons and sextons are appended
  // without such a check.
  for (const auto& filter : fFilters)
    if (filter == value)
      return;
  fFilters.push_back(value);
}

void TRvsTable::RemoveFilter(const InterfacePtr<IRvsAccept>& value) {
  Remove(fFilters, value);
}

// ----- hooks --------------------------------------------------------------------------------

TRvsRecord* TRvsTable::FindKeyConflict(TRvsRecord* row, QString& keyName) {
  // A view that is not up to date cannot answer, so no conflict is reported here, for example
  // while views are switched off.
  if (!fPrimaryView || !fPrimaryView->Actual())
    return nullptr;
  // A record whose edit keeps its key cannot take another record's key.
  if (row->RowState() == rsEditing && row->Proposed() &&
      !fPrimaryView->OrderValuesDiffer(row->Original(), row->Proposed()))
    return nullptr;
  TRvsRecord* other = nullptr;
  // True means the view settled the question itself, and a null other then means the key is free.
  // False leads on to the search below.
  if (fPrimaryView->LookupConflict(row, other)) {
    if (other)
      keyName = fPrimaryView->Name();
    return other;
  }
  int index;
  bool found;
  fPrimaryView->Locate(row, row->ActiveBuffer(), nullptr, -1, {loNoKeyRow}, index, found);
  if (!found)
    return nullptr;
  keyName = fPrimaryView->Name();
  return fPrimaryView->Storage()->Item(index);
}

void TRvsTable::CheckUniqueInsert(TRvsRecord* row) {
  QString keyName;
  if (FindKeyConflict(row, keyName))
    RvsErrorFmt("UniqueViolated", keyName);
}

TRvsRecord* TRvsTable::FindByKey(const std::vector<Variant>& values) {
  if (!fPrimaryView)
    throw EAssertionFailed(Name() + QStringLiteral(" has no primary key"));
  // A true result is final even when row is null: no record has that key. Only when the view
  // cannot answer this way is its order searched.
  if (TRvsRecord* row = nullptr; fPrimaryView->LookupKey(values, row))
    return row;
  const int index = fPrimaryView->Find(values);
  if (index < 0)
    return nullptr;
  TRvsRecord* row = fPrimaryView->Storage()->Item(index);
  // The view's next look-up of this record (its update) needs no search.
  fPrimaryView->Storage()->Remember(row, index);
  return row;
}

TRvsRecord* TRvsTable::LocateKey(const Variant& key) {
  // Unlike FindByKey, a missing primary key gives null here instead of an exception. The key is a
  // single value, so it suits one-column keys.
  if (!fPrimaryView)
    return nullptr;
  return FindByKey({key});
}

TRvsCustomTable* TRvsTable::FindMasterTable(const QString& name) {
  if (!fStore)
    RvsErrorFmt("TablePartOfStore", Name());
  // Splits at the first colon: "Main:Orders" is table Orders of store Main, while "Orders" is
  // sought in this table's own store. Even a qualified name needs this table to be in a store.
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  if (colon >= 0)
    return RvsStores()->GetStore(name.left(colon))->GetTable(name.mid(colon + 1));
  return fStore->GetTable(name);
}

TRvsColumn* TRvsTable::AddLookupColumn(const QString& name, const QString& lookupTable,
                                       const QString& sourceField, const QString& lookupField,
                                       const QString& resultField) {
  return BuildLookupColumn(this, name, lookupTable, sourceField, lookupField, resultField);
}

bool TRvsTable::ShowsSpecialColumns() const {
  return fStore && fStore->Visibility() == viSpecial;
}

bool TRvsTable::IsPrimaryKeyColumn(const TRvsColumn* column) const {
  if (!fPrimaryView)
    return false;
  for (const QString& item : fPrimaryView->OrderBy().split(QLatin1Char(','))) {
    // Takes the word before the first blank: "Id DESC,Name" yields Id and Name. A blank after the
    // comma would yield an empty name, so this relies on normalized order text.
    const QString name = item.section(QLatin1Char(' '), 0, 0);
    if (CompareRvsNames(name, column->Name()) == 0)
      return true;
  }
  return false;
}

void TRvsTable::HandleDataEvent(const TNotification& event) {
  if (fDestroying)
    return;
  const TRvsTableStatus status = Status();
  if (event.Action == acPrepareInsert && event.Sender == Records()) {
    auto* row = static_cast<TRvsRecord*>(event.Target);
    // Computed before the key check, since a calculated column may be part of the key. A violation
    // raises here, before any observer or view has heard of the record.
    row->CalculateColumns();
    if (CountsRecordEvents(status) && !Options().Contains(mtoSkipPKCheck))
      CheckUniqueInsert(row);
  }
  if (!fObservers.empty()) {
    // The copy lets an observer add or remove observers during the call; such changes count from
    // the next event on.
    const std::vector<InterfacePtr<IRvsObserver>> observers = fObservers;
    for (const InterfacePtr<IRvsObserver>& observer : observers)
      observer->RecordEvent(this, event);
  }
  if (CountsRecordEvents(status))
    fViews->HandleEvent(event);
}

bool TRvsTable::QuietInserts() const {
  // In this state HandleDataEvent would neither check the key nor tell anyone of an insert.
  return Status() == mtsMassive && fObservers.empty() && !fDestroying;
}

void TRvsTable::SwitchViews(bool active) {
  // The list is already gone late in the table's destruction.
  if (!fViews)
    return;
  try {
    fViews->SetActive(active);
  } catch (...) {
    // One view that cannot build (duplicate keys after a mass load) stays off; the others
    // still come on, and the first error goes on.
    for (int i = 0; i < fViews->Count(); ++i) {
      try {
        fViews->Items(i)->UpdateActual();
      } catch (...) {
      }
    }
    // Passes on the error from SetActive; errors of single views ended in their own handlers
    // above.
    throw;
  }
}

void TRvsTable::HandleEvent(const TNotification& event) {
  if (fDestroying)
    return;
  TRvsCustomTable::HandleEvent(event);
  if (event.Sender->Sphere() != spMeta)
    return;
  if (event.Action == acConfirmDelete) {
    // Forgets a view that is being deleted elsewhere, before the pointer can dangle. A deleted
    // primary view takes the key with it, and PrimaryKey then returns an empty text.
    if (event.Target && event.Target == fDefaultView)
      fDefaultView = nullptr;
    if (event.Target && event.Target == fPrimaryView)
      fPrimaryView = nullptr;
  }
  fViews->HandleEvent(event);
}
