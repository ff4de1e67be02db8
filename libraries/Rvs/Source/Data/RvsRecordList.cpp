#include "libraries/Rvs/Source/Data/RvsRecordList.h"

#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

namespace {

int CompareRowID(void* a, void* b) {
  const uint32_t x = static_cast<TRvsRecord*>(a)->RowID();
  const uint32_t y = static_cast<TRvsRecord*>(b)->RowID();
  return x < y ? -1 : (x > y ? 1 : 0);
}

constexpr TRvsRecordStates kDeletableStates = {rsRegular, rsEditing, rsDestroy};

} // namespace

TRvsRecord* TRvsRecordList::Records(int index) const {
  return static_cast<TRvsRecord*>(GetItem(index));
}

TRvsTableRecordList::TRvsTableRecordList(TRvsCustomTable* aTable)
    : TRvsRecordList(aTable), fRows(std::make_unique<TUnrolledSkipList>()), fTable(aTable) {}

TRvsTableRecordList::~TRvsTableRecordList() {
  try {
    RemoveAll();
  } catch (...) {
  }
}

TRvsItem* TRvsTableRecordList::GetItem(int index) const {
  CheckIndex(index, fRows->Count() - 1);
  return static_cast<TRvsRecord*>(fRows->Get(index));
}

int TRvsTableRecordList::IndexOf(TRvsItem* item) const {
  auto* row = static_cast<TRvsRecord*>(item);
  if (fOrder == rloRowID) {
    int index;
    if (fRows->Find(row, index, CompareRowID) && fRows->Get(index) == row)
      return index;
    return -1;
  }
  return fRows->IndexOf(row);
}

void TRvsTableRecordList::SetLimit(int newLimit) {
  fLimit = newLimit;
}

void TRvsTableRecordList::InsertItem(int index, TRvsItem* item) {
  if (fMaximumCapacity > 0 && fRows->Count() >= fMaximumCapacity)
    RvsError("MaximumCapacity");
  fRows->Insert(index, static_cast<TRvsRecord*>(item));
}

void TRvsTableRecordList::Delete(int index) {
  CheckIndex(index, fRows->Count() - 1);
  fRows->Delete(index);
}

void TRvsTableRecordList::MoveItem(int, int) {
  throw EAssertionFailed(QStringLiteral("Wow! Should never happen!"));
}

void TRvsTableRecordList::Clear() {
  fRows->Clear();
  fCount = 0;
  fLimit = 0;
}

void TRvsTableRecordList::RemoveAll() {
  if (fTable->Status() != mtsDestroy || fTable->HasObservers()) {
    TRvsRecordList::RemoveAll();
    return;
  }
  // A record in its table's blocks, not edited, whose cells hold no references, has nothing
  // for its destructor to do now: nobody hears of it going and it owns nothing else. When
  // every record is such and they are all the blocks hold, the blocks go at once; one read
  // of each record's header decides that and refuses, as the announcing delete would, a
  // record that may not go now.
  const bool bare = fTable->Columns()->ReferenceColumns().empty();
  bool dropAll = bare;
  const bool deletable = fRows->AllOf([this, &dropAll](void* item) {
    const auto* row = static_cast<const TRvsRecord*>(item);
    if (!kDeletableStates.Contains(row->RowState()))
      return false;
    if (row->Owner() != this || !row->fInline || row->fProposed)
      dropAll = false;
    return true;
  });
  if (!deletable) {
    TRvsRecordList::RemoveAll();
    return;
  }
  if (dropAll && fTable->fRecordBlocks.Live() == int64_t(fRows->Count())) {
    fRows->Clear();
    fOrder = rloRowID;
    fTable->Swapper()->Reset();
    fTable->fRecordBlocks.FreeAll();
    Clear();
    return;
  }
  std::vector<void*> rows;
  fRows->CopyTo(rows);
  fRows->Clear();
  fOrder = rloRowID;
  fTable->Swapper()->Reset();
  // Bare records are dropped with the blocks when they are all the blocks hold; the others
  // are destroyed one by one.
  int64_t dropped = 0;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    auto* row = static_cast<TRvsRecord*>(*it);
    *it = nullptr;
    if (row->Owner() != this)
      continue;
    if (bare && row->fInline && !row->fProposed) {
      *it = row; // kept for the drop
      ++dropped;
      continue;
    }
    row->SetOwner(nullptr);
    delete row;
  }
  if (dropped > 0 && fTable->fRecordBlocks.Live() == dropped) {
    fTable->fRecordBlocks.FreeAll();
  } else {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      if (auto* row = static_cast<TRvsRecord*>(*it)) {
        row->SetOwner(nullptr);
        delete row;
      }
  }
  Clear();
}

void TRvsTableRecordList::DeleteAt(int index) {
  TRvsRecord* row = Records(index);
  if (fTable->Status() != mtsDestroy) {
    if (fTable->Options().Contains(mtoStaticData))
      throw EAssertionFailed(
          QStringLiteral("Not allowed to delete records from mtoStaticData table %1")
              .arg(fTable->Name()));
    if (!kDeletableStates.Contains(row->RowState()))
      RvsError("CannotDeleteRecord");
  }
  TRvsRecordList::DeleteAt(index);
}

void TRvsTableRecordList::Add(TRvsRecord* row) {
  if (!fTable->QuietInserts()) {
    InsertAt(GetCount(), row);
    return;
  }
  // The announcing insert's own work, in its order: the checks, the calculated columns the
  // table computes when told, the append, then the record's id and state.
  if (row->RowState() != rsDetached || row->Table() != fTable)
    RvsError("CannotInsertRecord");
  row->CalculateColumns();
  InsertItem(GetCount(), row);
  row->SetOwner(this);
  row->fRowID = fTable->NextRowID();
  if (row->fOldState == rsDetached)
    --fTable->fOrphanRows;
  row->fRowState = rsRegular;
  row->fOldState = rsRegular;
  fTable->Swapper()->RecordAdded(row);
}

TRvsRecord* TRvsTableRecordList::Add(const std::vector<Variant>& values) {
  std::unique_ptr<TRvsRecord> row = fTable->NewRow(values, true);
  try {
    Add(row.get());
  } catch (...) {
    if (row->Owner() == this)
      static_cast<void>(row.release()); // inserted before the error: the list owns it now
    throw;
  }
  return row.release();
}

TRvsRecord* TRvsTableRecordList::Find(const std::vector<Variant>& values) {
  return fTable->FindByKey(values);
}

TRvsRecord* TRvsTableRecordList::FindRowID(uint32_t rowID) {
  if (fOrder == rloMixed)
    RvsError("How could we fall into rloMixed mode?");
  if (rowID == 0xFFFFFFFFu)
    return nullptr;
  // Ids are handed out one by one, so a record stands at most (its id - the first id)
  // places in; with few deletions it stands exactly there.
  const int count = fRows->Count();
  if (count == 0)
    return nullptr;
  const uint32_t firstID = static_cast<TRvsRecord*>(fRows->Get(0))->RowID();
  if (rowID < firstID)
    return nullptr;
  if (uint64_t(rowID - firstID) < uint64_t(count)) {
    auto* guess = static_cast<TRvsRecord*>(fRows->Get(int(rowID - firstID)));
    if (guess->RowID() == rowID)
      return guess;
  }
  TRvsRecord* locator = fTable->Locator();
  locator->SetRowID(rowID);
  int index;
  if (!fRows->Find(locator, index, CompareRowID))
    return nullptr;
  return static_cast<TRvsRecord*>(fRows->Get(index));
}

std::shared_ptr<IListEnumerator>
TRvsTableRecordList::GetRecordEnumerator(TListEnumeratorDirection direction) {
  return fRows->GetEnumerator(direction);
}

void TRvsTableRecordList::DispatchEvent(const TNotification& event) {
  if (event.Sender != this) {
    TRvsRecordList::DispatchEvent(event);
    return;
  }
  auto* row = static_cast<TRvsRecord*>(event.Target);
  switch (event.Action) {
  case acPrepareInsert:
    // A record of another table has another layout.
    if (row->RowState() != rsDetached || row->Table() != fTable)
      RvsError("CannotInsertRecord");
    break;
  case acConfirmInsert:
    if (event.Index != GetCount() - 1)
      fOrder = rloMixed;
    row->fRowID = fTable->NextRowID();
    if (row->fOldState == rsDetached)
      --fTable->fOrphanRows;
    row->fRowState = rsRegular;
    row->fOldState = rsRegular;
    TRvsRecordList::DispatchEvent(event);
    fTable->Swapper()->RecordAdded(row);
    return;
  case acPrepareDelete:
    if (!kDeletableStates.Contains(row->RowState()))
      RvsError("CannotDeleteRecord");
    break;
  case acConfirmDelete:
    if (GetCount() < 2)
      fOrder = rloRowID;
    TRvsRecordList::DispatchEvent(event);
    fTable->Swapper()->RecordRemoved(row);
    return;
  default:
    break;
  }
  TRvsRecordList::DispatchEvent(event);
}

// ----- TRvsSwapper --------------------------------------------------------------------------

void TRvsSwapper::RecordAdded(TRvsRecord*) {}

void TRvsSwapper::RecordRemoved(TRvsRecord* row) {
  if (fCurrentEditing == row)
    fCurrentEditing = nullptr;
  if (fLastLoadedRecord == row)
    fLastLoadedRecord = nullptr;
}

void TRvsSwapper::BeforeEdit(TRvsRecord* row) {
  fCurrentEditing = row;
}

void TRvsSwapper::RecordPosted(TRvsRecord* row) {
  if (fCurrentEditing == row)
    fCurrentEditing = nullptr;
}

void TRvsSwapper::RecordCancelled(TRvsRecord* row) {
  RecordPosted(row);
}

void TRvsSwapper::Reset() {
  fCurrentEditing = nullptr;
  fCurrentEditingOffset = -1;
  fLastLoadedRecord = nullptr;
  fCachedRecordsCount = 0;
}
