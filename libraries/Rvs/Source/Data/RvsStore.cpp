/*
 * Keeps a store's tables in a sorted list and finds them by name through a separate index that is
 * rebuilt on the first look-up after a change. Insertions, deletions and renames reach the list as
 * notices, which attach or detach a table and mark the index stale. The store passes its tables'
 * metadata notices down to the list and its own to its base class.
 */
#include "libraries/Rvs/Source/Data/RvsStore.h"

#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

// ----- TRvsTableList ------------------------------------------------------------------------

TRvsTableList::TRvsTableList(TRvsStore* aStore) : TRvsNameList(aStore, true, true), fStore(aStore) {
  fNames.SetSorted(true);
}

// Emptied here, while this class's DispatchEvent is still the override that runs; an exception
// leaving a destructor would end the program.
TRvsTableList::~TRvsTableList() {
  try {
    RemoveAll();
  } catch (...) {
  }
}

TRvsTable* TRvsTableList::Items(int index) const {
  return static_cast<TRvsTable*>(GetItem(index));
}

void TRvsTableList::Add(TRvsTable* table) {
  InsertAt(GetCount(), table);
  Sort();
  fNamesValid = false;
}

TRvsTable* TRvsTableList::Add(const QString& name) {
  auto table = std::make_unique<TRvsTable>(name);
  Add(table.get());
  return table.release();
}

void TRvsTableList::RebuildNames() const {
  fNames.Clear();
  for (int i = 0; i < GetCount(); ++i)
    fNames.AddObject(Items(i)->Name(), Items(i));
  // Set last, so a rebuild cut short by an exception is repeated at the next look-up.
  fNamesValid = true;
}

TRvsName* TRvsTableList::Find(const QString& name) const {
  return FindTable(name);
}

int TRvsTableList::IndexOfName(const QString& name) const {
  TRvsTable* table = FindTable(name);
  // A position in the name index need not be the table's position in the list, so the table itself
  // is looked up.
  return table ? IndexOf(table) : -1;
}

TRvsTable* TRvsTableList::FindTable(const QString& name) const {
  if (!fNamesValid)
    RebuildNames();
  int index;
  if (!fNames.Find(name, index))
    return nullptr;
  // The index holds bare table pointers, so a removal that left it marked valid could hand out a
  // deleted table.
  return static_cast<TRvsTable*>(fNames.Objects(index));
}

TRvsTable* TRvsTableList::GetTable(const QString& name) const {
  TRvsTable* table = FindTable(name);
  if (!table)
    RvsErrorFmt("NameNotFound", DisplayName(name));
  return table;
}

void TRvsTableList::DispatchEvent(const TNotification& event) {
  if (event.Sender == this &&
      (event.Action == acConfirmInsert || event.Action == acConfirmDelete)) {
    auto* table = static_cast<TRvsTable*>(event.Target);
    table->fStore = event.Action == acConfirmInsert ? fStore : nullptr;
    fNamesValid = false;
  } else if (event.Action == acConfirmRename && event.Sender->Owner() == this) {
    fNamesValid = false;
  }
  TRvsNameList::DispatchEvent(event);
}

// ----- TRvsStore ----------------------------------------------------------------------------

TRvsStore::TRvsStore(const QString& aName)
    : TRvsName(nullptr, aName), fStrings(std::make_unique<TRvsStringManager>()),
      fTables(std::make_unique<TRvsTableList>(this)) {}

TRvsStore::~TRvsStore() {
  AnnounceDestroy();
  // Tables go before the string manager because their cells hold counted references to its
  // strings.
  fTables.reset();
  fStrings.reset();
}

// Pooled strings leave their dictionaries when the last cell lets them go, so emptying the
// tables empties the dictionaries of whatever the tables held; a string still held elsewhere
// (a locator, a search key) stays valid.
void TRvsStore::Clear() {
  for (int i = 0; i < fTables->Count(); ++i)
    fTables->Items(i)->Clear();
}

void TRvsStore::Reset() {
  fTables->RemoveAll();
}

void TRvsStore::DispatchEvent(const TNotification& event) {
  // The store's own rename and destruction concern the store list; everything from its
  // tables is handled here, at the root of the tables' notices.
  if (event.Sender == this) {
    TRvsName::DispatchEvent(event);
    return;
  }
  HandleEvent(event);
}

void TRvsStore::HandleEvent(const TNotification& event) {
  // reset() nulls the pointer before it deletes the list, so notices raised while the tables are
  // being destroyed stop here.
  if (event.Sender->Sphere() == spMeta && fTables)
    fTables->HandleEvent(event);
}

// ----- TRvsStoreList ------------------------------------------------------------------------

TRvsStoreList::~TRvsStoreList() {
  try {
    RemoveAll();
  } catch (...) {
  }
}

TRvsStoreList* RvsStores() {
  // Built on the first call and destroyed at program exit; callers borrow the pointer.
  static const std::unique_ptr<TRvsStoreList> kStores = std::make_unique<TRvsStoreList>();
  return kStores.get();
}
