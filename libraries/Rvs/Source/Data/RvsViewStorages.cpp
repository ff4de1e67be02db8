/*
 * Keeps a view's records in display order and answers two questions about them: where a given
 * record stands and where a key belongs. Four storages do this over different containers: a vector
 * with a RowID index, a tree with a hash of its nodes, a paged list, and a skip list, which is
 * what the factory hands out. They share a one-entry cache of the last Find and a hint left by the
 * last search. Changes to the order must go through the storage, because its mutators drop that
 * cache and keep the RowID lookup in step. Searches get their ordering from the owning view's
 * comparer, so they need fOwner set and records that stand in the compared order.
 */
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"

#include "libraries/Rvs/Source/Data/BinaryTree.h"
#include "libraries/Rvs/Source/Data/CardinalHash.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <algorithm>

namespace {

// The containers hold untyped pointers. The cast is valid because the storages put TRvsRecord
// pointers into them.
TRvsRecord* AsRecord(void* item) {
  return static_cast<TRvsRecord*>(item);
}

// Enumerates any records collection by position.
class TPositionEnumerator : public IListEnumerator {
 public:
  // Starts one place outside the range, at -1 going forward or at Count() going backward, so
  // MoveNext must succeed before GetCurrent is called. With 3 items a backward walk yields 2, 1,
  // 0. The collection is not owned and must outlive the enumerator.
  TPositionEnumerator(const TRvsViewRecords* items, TListEnumeratorDirection order)
      : fItems(items), fOrder(order), fIndex(order == ledForward ? -1 : items->Count()) {}
  void* GetCurrent() const override { return fItems->GetItem(fIndex); }
  bool MoveNext() override {
    // Count() is read again on each forward step, while a backward walk keeps the start it took at
    // construction.
    if (fOrder == ledForward) {
      if (fIndex >= fItems->Count() - 1)
        return false;
      ++fIndex;
      return true;
    }
    if (fIndex <= 0)
      return false;
    --fIndex;
    return true;
  }

 private:
  const TRvsViewRecords* fItems;
  TListEnumeratorDirection fOrder;
  int fIndex;
};

// Columns whose sort must stay on one thread: their reads are not plain buffer reads.
bool SlowSort(const TRvsView* view) {
  return view->HasSlowColumns() || bool(view->OnCompare());
}

} // namespace

// ----- TRvsViewStorage ----------------------------------------------------------------------

bool TRvsViewStorage::CachedFind(TRvsRecord* row, int& recNo) const {
  // A hit may carry -1: misses are remembered too, so callers must test recNo and not just the
  // result.
  if (!fCacheValid || fCacheRowID != row->RowID())
    return false;
  recNo = fCacheRecNo;
  return true;
}

// Stores the answer, a miss included, and passes it through so that Find can return it directly.
// The entry holds only until the next mutator clears fCacheValid.
int TRvsViewStorage::RememberFind(TRvsRecord* row, int recNo) {
  fCacheRowID = row->RowID();
  fCacheRecNo = recNo;
  fCacheValid = true;
  return recNo;
}

// A miss from a search by comparison is final unless the view has slow columns. In that case the
// records are scanned by pointer, which does not depend on their order but costs a pass over the
// whole view.
int TRvsViewStorage::FindChecked(TRvsRecord* row, int found) {
  if (found >= 0 || !fOwner || !fOwner->HasSlowColumns())
    return found;
  const TRvsViewRecords* records = Records();
  const int count = records->Count();
  for (int i = 0; i < count; ++i)
    if (records->GetItem(i) == row)
      return i;
  return -1;
}

// Walks from a match to the far end of its run of equal records and returns the last position that
// still compares equal. With noKeyRow the key row is stepped over without ending the run, and its
// own position is not returned by the walk.
int TRvsViewStorage::StepEqual(TRvsRecord* keyRow, int position, bool forward, bool noKeyRow,
                               TRvsCompareOptions comparison) {
  const TRvsViewRecords* records = Records();
  const TRvsViewComparer compare = fOwner->GetComparer(comparison);
  const int count = records->Count();
  const int step = forward ? 1 : -1;
  int next = position + step;
  while (next >= 0 && next < count) {
    TRvsRecord* row = records->GetItem(next);
    if (noKeyRow && row == keyRow) {
      next += step;
      continue;
    }
    if (compare(row, keyRow) != 0)
      break;
    position = next;
    next += step;
  }
  return position;
}

// Binary search that first tries the place where the previous search ended. Without loNearest a
// match may be any record of an equal run, and on a miss `index` is left as the caller set it.
// With loNearest a miss yields the insertion point, from 0 to Count().
void TRvsViewStorage::Search(TRvsRecord* keyRow, TRvsLocateOptions options,
                             TRvsCompareOptions comparison, int& index, bool& found) {
  const TRvsViewRecords* records = Records();
  const TRvsViewComparer compare = fOwner->GetComparer(comparison);
  const bool noKeyRow = options.Contains(loNoKeyRow);
  const int count = records->Count();
  int lo = 0;
  int hi = count - 1;
  // The unsigned comparison brings a negative hint and one past the end to `hi` in one test.
  // Records may have been removed since the hint was stored, so it cannot be used unchecked. In an
  // empty view `hi` is -1, nothing is clamped and the loop does not run.
  int probe = unsigned(fSearchHint) > unsigned(hi) ? hi : fSearchHint;
  bool atHint = true;
  bool keyStopped = false;
  int last = 0;
  found = false;
  while (lo <= hi) {
    int position = probe;
    // The key row must not be compared with itself, so a neighbour inside the window is probed
    // instead, the higher one first. When the window holds only the key row there is nothing left
    // to compare and the search stops there.
    if (noKeyRow && records->GetItem(position) == keyRow) {
      if (position < hi) {
        ++position;
      } else if (position > lo) {
        --position;
      } else {
        keyStopped = true;
        last = position;
        break;
      }
    }
    last = position;
    const int c = compare(records->GetItem(position), keyRow);
    if (c == 0) {
      // Only loNearest cares which record of an equal run is returned: the last with loLastRow,
      // otherwise the first.
      if (options.Contains(loNearest))
        position = StepEqual(keyRow, position, options.Contains(loLastRow), noKeyRow, comparison);
      found = true;
      index = position;
      fSearchHint = position;
      return;
    }
    if (c < 0)
      lo = position + 1;
    else
      hi = position - 1;
    // After a miss at the hint the adjacent record is tried once before halving begins. With 10
    // records, hint 5 and a key that belongs at 6, record 5 orders below, `lo` becomes 6 and
    // record 6 is probed next, which suits searches that arrive in nearly sorted order.
    if (atHint) {
      probe = c < 0 ? position + 1 : position - 1;
      if (probe < lo || probe > hi)
        probe = lo + (hi - lo) / 2;
      atHint = false;
    } else {
      probe = lo + (hi - lo) / 2;
    }
  }
  // The insertion point: everything below `lo` orders before the key, everything above `hi`
  // after it; a search stopped by the key row ends next to it.
  fSearchHint = keyStopped ? last + 1 : lo;
  if (fSearchHint > count)
    fSearchHint = count;
  if (options.Contains(loNearest))
    index = fSearchHint;
}

// ----- TRvsStorageFactory -------------------------------------------------------------------

int TRvsStorageFactory::ExpectedCount(TRvsTable* table) {
  return table->Records()->Count();
}

// The table argument is not used: the choice is the skip storage for every table.
std::unique_ptr<TRvsViewStorage> TRvsStorageFactory::CreateStorage(TRvsTable*) {
  return std::make_unique<TRvsViewStorageSkip>();
}

// ----- list storage -------------------------------------------------------------------------

TRvsRecord* TRvsViewRecordList::GetItem(int index) const {
  if (index < 0 || index >= Count())
    RvsListIndexError(index);
  return fItems[size_t(index)];
}

std::shared_ptr<IListEnumerator>
TRvsViewRecordList::GetEnumerator(TListEnumeratorDirection direction) {
  return std::make_shared<TPositionEnumerator>(this, direction);
}

TRvsViewStorageList::TRvsViewStorageList() : fRecords(std::make_unique<TRvsViewRecordList>()) {
  fIndices.resize(16);
}

// While the owner rebuilds, the RowID index is not maintained by Insert, Delete and Switch;
// Prepared builds it again in one go from the finished list.
bool TRvsViewStorageList::Rebuilding() const {
  return fOwner && fOwner->Rebuilds();
}

void TRvsViewStorageList::Clear() {
  fRecords->fItems.clear();
  // Entries from fIndexCount on are spare room, so the vector's size says nothing about how many
  // records are indexed.
  fIndices.assign(16, TRvsRecordIndex{0, 0});
  fIndexCount = 0;
  fCacheValid = false;
}

// Looks up a RowID in the index, which is sorted by RowID. With `exact` a miss gives -1, otherwise
// the slot where the id has to be inserted: for 25 among 10, 20, 30 the last probe is slot 1,
// whose id is lower, so the result is 2.
int TRvsViewStorageList::SearchRowID(uint32_t rowID, bool exact) const {
  const int n = fIndexCount;
  if (n == 0)
    return exact ? -1 : 0;
  int lo = 0;
  int hi = n - 1;
  // Starts at the highest id, so adding a record with a still higher RowID is settled by one
  // comparison.
  int probe = n - 1;
  int last = probe;
  while (lo <= hi) {
    last = probe;
    const uint32_t id = fIndices[size_t(probe)].RowID;
    if (id == rowID)
      return probe;
    if (id < rowID)
      lo = probe + 1;
    else
      hi = probe - 1;
    probe = lo + (hi - lo) / 2;
  }
  if (exact)
    return -1;
  if (lo >= n)
    return n;
  if (hi < 0)
    return 0;
  return fIndices[size_t(last)].RowID < rowID ? last + 1 : last;
}

// Position Count() is accepted and appends. Besides the vector, the index needs two changes:
// records at or behind recNo move up by one, and the new entry goes in at its RowID's slot.
void TRvsViewStorageList::Insert(int recNo, TRvsRecord* row) {
  std::vector<TRvsRecord*>& items = fRecords->fItems;
  if (recNo < 0 || recNo > int(items.size()))
    RvsListIndexError(recNo);
  fCacheValid = false;
  if (!Rebuilding()) {
    // A free slot must exist before move_backward shifts the tail up by one. Growth is 16 entries
    // up to length 64 and a quarter after that: 64 becomes 80, then 100.
    if (fIndexCount == int(fIndices.size())) {
      const int length = int(fIndices.size());
      const int growth = length >= 65 ? length / 4 : 16;
      fIndices.resize(size_t(length) + size_t(growth));
    }
    const int at = SearchRowID(row->RowID(), false);
    // Done before the new entry is stored, otherwise its own RecNo would be raised as well.
    for (int i = 0; i < fIndexCount; ++i)
      if (fIndices[size_t(i)].RecNo >= recNo)
        ++fIndices[size_t(i)].RecNo;
    std::move_backward(fIndices.begin() + at, fIndices.begin() + fIndexCount,
                       fIndices.begin() + fIndexCount + 1);
    fIndices[size_t(at)] = {row->RowID(), recNo};
    ++fIndexCount;
  }
  items.insert(items.begin() + recNo, row);
}

void TRvsViewStorageList::Delete(int recNo) {
  std::vector<TRvsRecord*>& items = fRecords->fItems;
  if (recNo < 0 || recNo >= int(items.size()))
    RvsListIndexError(recNo);
  fCacheValid = false;
  TRvsRecord* row = items[size_t(recNo)];
  items.erase(items.begin() + recNo);
  if (Rebuilding())
    return;
  // The entry is removed before the renumbering, so what is left at or above recNo belongs to
  // records that stood behind the deleted one.
  const int at = SearchRowID(row->RowID(), true);
  if (at >= 0) {
    std::move(fIndices.begin() + at + 1, fIndices.begin() + fIndexCount, fIndices.begin() + at);
    --fIndexCount;
  }
  for (int i = 0; i < fIndexCount; ++i)
    if (fIndices[size_t(i)].RecNo >= recNo)
      --fIndices[size_t(i)].RecNo;
}

// newRecNo is the position after the record has been taken out, which is also its final position.
// Moving 1 to 3 in A B C D gives A C D B.
void TRvsViewStorageList::Switch(int oldRecNo, int newRecNo) {
  std::vector<TRvsRecord*>& items = fRecords->fItems;
  const int count = int(items.size());
  if (oldRecNo < 0 || oldRecNo >= count)
    RvsListIndexError(oldRecNo);
  if (newRecNo < 0 || newRecNo >= count)
    RvsListIndexError(newRecNo);
  fCacheValid = false;
  TRvsRecord* row = items[size_t(oldRecNo)];
  items.erase(items.begin() + oldRecNo);
  items.insert(items.begin() + newRecNo, row);
  if (Rebuilding())
    return;
  for (int i = 0; i < fIndexCount; ++i) {
    TRvsRecordIndex& entry = fIndices[size_t(i)];
    if (entry.RowID == row->RowID()) {
      entry.RecNo = newRecNo;
      continue;
    }
    // Replays the erase and then the insert on each entry, in that order. For a move from 1 to 3,
    // the record at 2 drops to 1 and stays, while for a move from 3 to 1 the record at 1 is
    // untouched by the first test and rises to 2.
    if (entry.RecNo >= oldRecNo)
      --entry.RecNo;
    if (entry.RecNo >= newRecNo)
      ++entry.RecNo;
  }
}

int TRvsViewStorageList::Find(TRvsRecord* row) {
  int recNo;
  if (CachedFind(row, recNo))
    return recNo;
  const int at = SearchRowID(row->RowID(), true);
  recNo = -1;
  // A matching RowID is not enough: the position counts only if this very record object stands
  // there.
  if (at >= 0 && fRecords->fItems[size_t(fIndices[size_t(at)].RecNo)] == row)
    recNo = fIndices[size_t(at)].RecNo;
  return RememberFind(row, recNo);
}

// Ignores the options passed in and compares with coUseRowID. The positions in the index are stale
// after the sort, so it is rebuilt here unless the owner is still rebuilding.
void TRvsViewStorageList::Sort(TRvsCompareOptions, bool) {
  fCacheValid = false;
  const TRvsViewComparer compare = fOwner->GetComparer({coUseRowID});
  std::vector<TRvsRecord*>& items = fRecords->fItems;
  std::stable_sort(items.begin(), items.end(),
                   [&](TRvsRecord* a, TRvsRecord* b) { return compare(a, b) < 0; });
  if (!Rebuilding())
    Prepared();
}

void TRvsViewStorageList::Prepared() {
  TRvsViewStorage::Prepared();
  const std::vector<TRvsRecord*>& items = fRecords->fItems;
  const int count = int(items.size());
  // Rounds up to a multiple of 16 that is above the count, so at least one slot stays free: 16
  // records get 32 slots.
  fIndices.resize((size_t(count) / 16 + 1) * 16);
  for (int i = 0; i < count; ++i)
    fIndices[size_t(i)] = {items[size_t(i)]->RowID(), i};
  fIndexCount = count;
  std::sort(fIndices.begin(), fIndices.begin() + count,
            [](const TRvsRecordIndex& a, const TRvsRecordIndex& b) { return a.RowID < b.RowID; });
}

// ----- tree storage -------------------------------------------------------------------------

TRvsViewRecordTree::TRvsViewRecordTree() : fItems(std::make_unique<TCartesianTree>()) {}

TRvsViewRecordTree::~TRvsViewRecordTree() = default;

int TRvsViewRecordTree::Count() const {
  return fItems->Count();
}

TRvsRecord* TRvsViewRecordTree::GetItem(int index) const {
  return AsRecord(fItems->ValueOf(index));
}

std::shared_ptr<IListEnumerator>
TRvsViewRecordTree::GetEnumerator(TListEnumeratorDirection direction) {
  return std::make_shared<TPositionEnumerator>(this, direction);
}

// The tree gives the order and positions, the hash leads from a RowID to the record's tree node.
// Both must change together, or Find would miss records or follow a node that is gone.
TRvsViewStorageTree::TRvsViewStorageTree(int bucketCount)
    : fRecords(std::make_unique<TRvsViewRecordTree>()),
      fIndices(std::make_unique<TCardinalHash>(bucketCount)), fBucketCount(bucketCount) {}

TRvsViewStorageTree::~TRvsViewStorageTree() = default;

void TRvsViewStorageTree::Clear() {
  fRecords->fItems->Clear();
  fIndices->Clear();
  fCacheValid = false;
}

// In an ordered view the record goes behind its equals, at the place Locate finds among the
// records already stored. In other views, and for the first record, recNo stays at Count() and the
// record is added at the end.
void TRvsViewStorageTree::Append(TRvsRecord* row) {
  int recNo = Count();
  if (fOwner && fOwner->Sorting() == omOrder && recNo > 0) {
    bool found = false;
    fOwner->Locate(row, nullptr, nullptr, -1, {loLastRow, loNearest, loNoKeyRow, loUseRowID}, recNo,
                   found);
  }
  Insert(recNo, row);
}

void TRvsViewStorageTree::Insert(int recNo, TRvsRecord* row) {
  fCacheValid = false;
  PCartesianNode node = fRecords->fItems->Insert(recNo, row);
  fIndices->Put(row->RowID(), node);
}

void TRvsViewStorageTree::Delete(int recNo) {
  fCacheValid = false;
  // The record is read before its node goes, since its RowID is needed to clear the hash entry.
  TRvsRecord* row = AsRecord(fRecords->fItems->ValueOf(recNo));
  fIndices->Remove(row->RowID());
  fRecords->fItems->Delete(recNo);
}

void TRvsViewStorageTree::Switch(int oldRecNo, int newRecNo) {
  fCacheValid = false;
  auto* row = AsRecord(fRecords->fItems->Delete(oldRecNo));
  PCartesianNode node = fRecords->fItems->Insert(newRecNo, row);
  // The record now sits in the node returned by the second Insert, so the hash must map its RowID
  // to that one.
  fIndices->Put(row->RowID(), node);
}

int TRvsViewStorageTree::Find(TRvsRecord* row) {
  int recNo;
  if (CachedFind(row, recNo))
    return recNo;
  auto* node = static_cast<PCartesianNode>(fIndices->Get(row->RowID()));
  // The node's value is checked against the record itself, then its position is worked out from
  // the tree; no record values are compared.
  recNo = node && node->Value == row ? fRecords->fItems->IndexOf(node) : -1;
  return RememberFind(row, recNo);
}

// Does nothing without `rebuild`. With it the records are taken out and appended again, which
// orders them only when the view's Sorting() is omOrder and otherwise keeps their sequence.
void TRvsViewStorageTree::Sort(TRvsCompareOptions, bool rebuild) {
  fCacheValid = false;
  if (!rebuild)
    return;
  // Take the records out front first and put each back at its sorted place.
  std::vector<TRvsRecord*> rows;
  rows.reserve(size_t(Count()));
  while (Count() > 0)
    rows.push_back(AsRecord(fRecords->fItems->Delete(0)));
  // Its entries refer to nodes deleted by the loop above, so they go before Append puts the new
  // ones in.
  fIndices->Clear();
  for (TRvsRecord* row : rows)
    Append(row);
}

// ----- lite storage -------------------------------------------------------------------------

TRvsViewRecordLite::TRvsViewRecordLite() : fItems(2048, 256) {}

TRvsRecord* TRvsViewRecordLite::GetItem(int index) const {
  return AsRecord(fItems.GetItem(index));
}

std::shared_ptr<IListEnumerator>
TRvsViewRecordLite::GetEnumerator(TListEnumeratorDirection direction) {
  return fItems.GetEnumerator(direction);
}

TRvsViewStorageLite::TRvsViewStorageLite() : fRecords(std::make_unique<TRvsViewRecordLite>()) {}

void TRvsViewStorageLite::Clear() {
  fRecords->fItems.Clear();
  fCacheValid = false;
}

void TRvsViewStorageLite::Insert(int recNo, TRvsRecord* row) {
  fCacheValid = false;
  fRecords->fItems.Insert(recNo, row);
}

void TRvsViewStorageLite::Delete(int recNo) {
  fCacheValid = false;
  fRecords->fItems.Delete(recNo);
}

// The record is fetched before the delete, and newRecNo counts positions in the list without it.
void TRvsViewStorageLite::Switch(int oldRecNo, int newRecNo) {
  fCacheValid = false;
  void* row = fRecords->fItems.GetItem(oldRecNo);
  fRecords->fItems.Delete(oldRecNo);
  fRecords->fItems.Insert(newRecNo, row);
}

// There is no RowID index here: the record is located by its compared values with the row id
// included, then confirmed by pointer. FindChecked adds the scan for views with slow columns, and
// an empty view gives -1 without a search.
int TRvsViewStorageLite::Find(TRvsRecord* row) {
  int recNo;
  if (CachedFind(row, recNo))
    return recNo;
  recNo = -1;
  if (Count() > 0) {
    bool found = false;
    fOwner->Locate(row, nullptr, nullptr, -1, {loUseRowID}, recNo, found);
    if (!found || Item(recNo) != row)
      recNo = -1;
  }
  return RememberFind(row, FindChecked(row, recNo));
}

void TRvsViewStorageLite::Sort(TRvsCompareOptions options, bool) {
  fCacheValid = false;
  const TRvsViewComparer compare = fOwner->GetComparer(options);
  fRecords->fItems.Sort(TComparator(compare));
}

// ----- skip storage -------------------------------------------------------------------------

TRvsRecord* TRvsViewRecordSkip::GetItem(int index) const {
  return AsRecord(fItems.Get(index));
}

std::shared_ptr<IListEnumerator>
TRvsViewRecordSkip::GetEnumerator(TListEnumeratorDirection direction) {
  return fItems.GetEnumerator(direction);
}

// Find asks the list for a record's position directly, which relies on position tracking being
// switched on from the start.
TRvsViewStorageSkip::TRvsViewStorageSkip() : fRecords(std::make_unique<TRvsViewRecordSkip>()) {
  fRecords->fItems.TrackPositions();
}

// Lets the list reach a link word through RecordLink, with this storage as the context. The table
// and slot are set first because the callback reads them. A null table or a negative slot passes a
// null callback instead.
void TRvsViewStorageSkip::UseRecordLinks(const TRvsCustomTable* table, int slot) {
  fLinkTable = table;
  fLinkSlot = slot;
  fRecords->fItems.SetLinks(table && slot >= 0 ? &RecordLink : nullptr, this);
}

uint64_t* TRvsViewStorageSkip::RecordLink(const void* context, void* item) {
  const auto* storage = static_cast<const TRvsViewStorageSkip*>(context);
  TRvsRecord* row = AsRecord(item);
  // A record of another table keeps its words for that table's views.
  return row->Table() == storage->fLinkTable ? row->ViewLink(storage->fLinkSlot) : nullptr;
}

void TRvsViewStorageSkip::Clear() {
  fRecords->fItems.Clear();
  fCacheValid = false;
}

void TRvsViewStorageSkip::Insert(int recNo, TRvsRecord* row) {
  fCacheValid = false;
  fRecords->fItems.Insert(recNo, row);
}

void TRvsViewStorageSkip::Delete(int recNo) {
  fCacheValid = false;
  fRecords->fItems.Delete(recNo);
}

void TRvsViewStorageSkip::Switch(int oldRecNo, int newRecNo) {
  fCacheValid = false;
  void* row = fRecords->fItems.Delete(oldRecNo);
  fRecords->fItems.Insert(newRecNo, row);
}

int TRvsViewStorageSkip::Find(TRvsRecord* row) {
  int recNo;
  if (CachedFind(row, recNo))
    return recNo;
  // By the record's bucket: no record is compared, and a record whose compared values went
  // stale is still found.
  return RememberFind(row, fRecords->fItems.PositionOf(row));
}

// Tries three ways in turn: a direct list lookup for static data when none of the last-row,
// nearest or no-key-row options is set, then WalkSearch, then the base binary search. The direct
// lookup changes `index` only on a match and leaves the search hint alone.
void TRvsViewStorageSkip::Search(TRvsRecord* keyRow, TRvsLocateOptions options,
                                 TRvsCompareOptions comparison, int& index, bool& found) {
  const TRvsTable* table = fOwner->ViewTable();
  if (table && table->Options().Contains(mtoStaticData) && !options.Contains(loLastRow) &&
      !options.Contains(loNearest) && !options.Contains(loNoKeyRow)) {
    const TRvsViewComparer compare = fOwner->GetComparer(comparison);
    int at = -1;
    found = fRecords->fItems.Find(keyRow, at, TComparator(compare));
    if (found)
      index = at;
    return;
  }
  if (WalkSearch(keyRow, options, comparison, index, found))
    return;
  TRvsViewStorage::Search(keyRow, options, comparison, index, found);
}

// Returns whether the walk could answer at all, not whether the key was found. On false, `index`,
// `found` and the search hint are untouched, so the base search can start afresh.
bool TRvsViewStorageSkip::WalkSearch(TRvsRecord* keyRow, TRvsLocateOptions options,
                                     TRvsCompareOptions comparison, int& index, bool& found) {
  // The walk needs the stored order to be the compared order, and one answer: either the
  // comparison tells every record apart (the row id decides, so only the key row itself can
  // compare equal) and the insertion point is asked for, or the key of a unique view is
  // looked up whole by a record outside the view.
  if (!fOwner || !fOwner->PlainComparison())
    return false;
  TUnrolledSkipList& items = fRecords->fItems;
  const int count = items.Count();
  const bool nearest = options.Contains(loNearest);
  const bool detached = keyRow->RowState() == rsDetached;
  if (nearest) {
    if (!comparison.Contains(coUseRowID))
      return false;
  } else if (!detached || !fOwner->IsUnique() || !fOwner->ComparesOwnKey() ||
             comparison.Contains(coPartial) || comparison.Contains(coNoCase) ||
             options.Contains(loLastRow)) {
    return false;
  }
  // A key row in the view, which compares by the values it is searched with, stands in the
  // walk for its neighbour: the order stays unbroken, and an insertion point next to it
  // means the same place.
  void* substitute = nullptr;
  if (!detached) {
    int place;
    if (!CachedFind(keyRow, place))
      return false;
    if (place >= 0) {
      if (count < 2)
        return false;
      // The following record stands in, or the preceding one when the key row is last: among 5
      // records, place 2 takes record 3 and place 4 takes record 3. A view with a single record
      // has no neighbour, hence the check above.
      substitute = items.Get(place + 1 < count ? place + 1 : place - 1);
    }
  }
  const TRvsViewComparer compare = fOwner->GetComparer(comparison);
  auto substitutedCompare = [&](void* item, void* key) {
    return compare(item == keyRow && substitute ? substitute : item, key);
  };
  const TComparator substituted(substitutedCompare);
  int at = 0;
  // The stored prefixes order the records by the view's first column without reading them,
  // when the search compares by the view's own columns.
  const bool keyed = items.HasKeys() && fOwner->fCompareColumnList == &fOwner->fColumns &&
                     !comparison.Contains(coNoCase) && !comparison.Contains(coPartial);
  const bool equal =
      keyed ? items.FindKeyed(keyRow, fOwner->RowOrderPrefix(keyRow, fOwner->BufferOf(keyRow)), at,
                              substituted)
            : items.Find(keyRow, at, substituted);
  if (nearest) {
    if (equal)
      return false; // nothing but the key row compares equal: leave it to the base search
    found = false;
    index = at;
    fSearchHint = at;
    return true;
  }
  found = equal;
  if (found)
    index = at;
  // The place is kept even on a miss, so a later base search starts where this key would have
  // stood.
  fSearchHint = at;
  return true;
}

// A slow sort passes 1 to the list, which keeps comparisons that go beyond plain buffer reads on
// one thread.
void TRvsViewStorageSkip::Sort(TRvsCompareOptions options, bool) {
  fCacheValid = false;
  const bool slow = SlowSort(fOwner);
  const TRvsViewComparer compare = fOwner->GetComparer(options);
  // This switch is not a member of the list, so it must be back to true on both ways out,
  // including when a comparison throws.
  SetSkipListRememberLastNode(slow);
  try {
    fRecords->fItems.Sort(TComparator(compare), slow ? 1 : 0);
  } catch (...) {
    SetSkipListRememberLastNode(true);
    throw;
  }
  SetSkipListRememberLastNode(true);
}
