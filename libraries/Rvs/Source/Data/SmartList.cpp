/*
 * Keeps ordered lists of untyped item pointers in chunked storage, along with a ring buffer and a
 * hashed set of pointers, so that an edit in a large list moves few items. Both bucketed lists
 * register the state of their live enumerators, and each edit runs shared helpers that shift or
 * re-home those states, so a walk survives inserts and deletes. The skip list stores its items in
 * ring buffers, one per bucket, and finds an index by adding up link widths; an edit has to keep
 * widths, kept keys, owner records and enumerator states in step with the items. The containers
 * free their own buckets and slots but not the items. Nothing here takes a lock; only the remember
 * switch and the epoch counter are atomic.
 */
#include "SmartList.h"

#include "Platform/Rtl/Exception.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

[[noreturn]] void AssertionFailed(const QString& text) {
  throw EAssertionFailed(text);
}

// The vector holds plain pointers to states that live inside the enumerators. A state that is not
// registered is ignored.
void Unregister(std::vector<TListEnumeratorState*>& enums, TListEnumeratorState* state) {
  auto it = std::find(enums.begin(), enums.end(), state);
  if (it != enums.end())
    enums.erase(it);
}

// Enumerator positions in `bucket` at or after `offset` move one place on: an item was
// inserted at `offset`.
void EnumsInserted(std::vector<TListEnumeratorState*>& enums, void* bucket, int offset) {
  // An enumerator standing on the old item at `offset` follows it. With A B C and an enumerator on
  // B (offset 1), inserting X at 1 moves it to 2, still B: a forward walk does not meet X, a
  // reverse walk meets it next.
  for (TListEnumeratorState* e : enums)
    if (e->Bucket == bucket && e->Offset >= offset)
      ++e->Offset;
}

// The item at `offset` of `bucket` was deleted. An enumerator on it steps back, so that its
// next item is the one that followed (forward) or preceded (reverse) the deleted one.
void EnumsDeleted(std::vector<TListEnumeratorState*>& enums, void* bucket, int offset) {
  // With A B C and B deleted at offset 1, a forward enumerator on B falls back to 0 and steps to C
  // next, while a reverse one stays at 1 and steps to A next. Until that step GetCurrent gives a
  // neighbour of the deleted item, or null at an end.
  for (TListEnumeratorState* e : enums)
    if (e->Bucket == bucket &&
        (e->Offset > offset || (e->Offset == offset && e->Order == ledForward)))
      --e->Offset;
}

// Items of `from` at and after `offset` moved to the start of `to`, shifted by `shift`.
void EnumsMoved(std::vector<TListEnumeratorState*>& enums, void* from, int offset, void* to,
                int shift) {
  // A split passes a negative shift: cutting at 200 turns offset 250 into 50. A join passes the
  // length of the receiving bucket: offset 4 becomes 34 behind 30 items. An `offset` of -1 takes
  // along the enumerators that still stand before the first item.
  for (TListEnumeratorState* e : enums)
    if (e->Bucket == from && e->Offset >= offset) {
      e->Bucket = to;
      e->Offset += shift;
    }
}

// `bucket`, now empty, is leaving the list between `prev` and `next` (either may be nil):
// its enumerators go to the neighbouring end that keeps their walk going.
void EnumsBucketGone(std::vector<TListEnumeratorState*>& enums, void* bucket, void* prev,
                     int prevCount, void* next) {
  for (TListEnumeratorState* e : enums) {
    if (e->Bucket != bucket)
      continue;
    if (e->Order == ledForward) {
      // Standing on the last item of `prev`, the next step crosses into whatever follows the
      // removed bucket. At least one neighbour must exist, which holds because the lists keep
      // their sole bucket even when it is empty.
      if (prev) {
        e->Bucket = prev;
        e->Offset = prevCount - 1;
      } else {
        // Offset -1 is the place before the first item, so the next forward step lands on item 0
        // of `next`.
        e->Bucket = next;
        e->Offset = -1;
      }
    } else {
      if (next) {
        // The next reverse step goes from 0 to -1 and so crosses into the bucket before, or ends
        // the walk if there is none.
        e->Bucket = next;
        e->Offset = 0;
      } else {
        e->Bucket = prev;
        e->Offset = prevCount;
      }
    }
  }
}

void EnumsReset(std::vector<TListEnumeratorState*>& enums, void* bucket) {
  for (TListEnumeratorState* e : enums) {
    e->Bucket = bucket;
    // The bucket must be empty: offset 0 is then also its item count, which is where a reverse
    // walk starts.
    e->Offset = e->Order == ledForward ? -1 : 0;
  }
}

// Quicksort with a median of three parked next to the last item; parts under 6 items are
// finished by insertion sort. Every scan is bounded, so an inconsistent comparison can
// misorder but never reads outside the range.
// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
void QuickSort(void** a, int lo, int hi, TComparator c) {
  while (hi - lo + 1 >= 6) {
    const int mid = lo + (hi - lo) / 2;
    if (c(a[mid], a[lo]) < 0)
      std::swap(a[mid], a[lo]);
    if (c(a[hi], a[lo]) < 0)
      std::swap(a[hi], a[lo]);
    if (c(a[hi], a[mid]) < 0)
      std::swap(a[hi], a[mid]);
    // The three swaps above leave a[lo] <= pivot <= a[hi], so only lo + 1 to hi - 2 still need
    // partitioning and the pivot waits at hi - 1, out of the way.
    std::swap(a[mid], a[hi - 1]);
    void* pivot = a[hi - 1];
    int i = lo;
    int j = hi - 1;
    for (;;) {
      // The index test comes before the comparison in both scans. With a consistent order the
      // pivot and a[lo] would stop them anyway; the tests keep them inside the range when the
      // order contradicts itself.
      while (i < hi - 1 && c(a[++i], pivot) < 0) {
      }
      while (j > lo && c(pivot, a[--j]) < 0) {
      }
      if (i >= j)
        break;
      std::swap(a[i], a[j]);
    }
    // Here i is the first place whose item does not order before the pivot, so the swap puts the
    // pivot in its final position and neither part includes it again.
    std::swap(a[i], a[hi - 1]);
    // Recursing into the smaller part and looping on the larger one halves the range at least with
    // each nested call, so 1000 items need about ten nested calls at most, even with poor pivots.
    if (i - lo < hi - i) {
      QuickSort(a, lo, i - 1, c);
      lo = i + 1;
    } else {
      QuickSort(a, i + 1, hi, c);
      hi = i - 1;
    }
  }
  // Finishes the short range that is left. The strict comparison stops at an equal item, but the
  // partitioning above can already have reordered equal items, so the sort as a whole is not
  // stable.
  for (int i = lo + 1; i <= hi; ++i) {
    void* item = a[i];
    int j = i;
    while (j > lo && c(item, a[j - 1]) < 0) {
      a[j] = a[j - 1];
      --j;
    }
    a[j] = item;
  }
}

// The width stored in a link that ends at the trailer. Such a link has no true distance, so edits
// leave its width alone and merely test that it is still at least kGuardFloor; a smaller value
// shows that a real width was mistaken for a guard.
constexpr int kGuard = 2147483647;
constexpr int kGuardFloor = 1073741824;
// A bucket left with fewer items than this by a delete tries to merge with a neighbour; the merge
// also needs the combined items to fit kBucketCapacity.
constexpr int kJoinBelow = 256;

// An item's link word (see TUnrolledSkipList::SetLinks): the epoch in the high half, then
// 12 bits of the offset last seen and 20 bits of the bucket's Id; Id 0 records nothing, and
// the highest Id sends the look-up to the list's map.
constexpr uint32_t kLinkIdMask = (1U << 20) - 1;
constexpr uint32_t kLinkInMap = kLinkIdMask;
constexpr int kLinkOffsetMask = (1 << 12) - 1;

// Offsets beyond 4095 are stored as 4095, which is harmless because the offset is just where the
// search starts. Id 5 with offset 3 gives a low half of 3 * 1048576 + 5 = 3145733.
uint64_t LinkWord(uint32_t epoch, uint32_t id, int offset) {
  return (uint64_t(epoch) << 32) | (uint64_t(std::min(offset, kLinkOffsetMask)) << 20) | id;
}

// Shared by the skip lists of the whole process, so that a word written by one list, or by the
// same list before a Clear, does not match the current epoch of another.
std::atomic<uint32_t> gLinkEpochs{0};

// The first value handed out is 1, so a zeroed link word does not match it. Relaxed order is
// enough, since just the uniqueness of the number matters and no other data is published with it.
uint32_t NextLinkEpoch() {
  return gLinkEpochs.fetch_add(1, std::memory_order_relaxed) + 1;
}
// Upper limit for the slots of a TDeque; TPointerSet uses it as well, to stop its doubling.
constexpr int kMaxDequeCapacity = 1073741823;

// Read by comparisons running on sorting threads; set by the GUI thread between sorts.
std::atomic<bool> gRememberLastNode{true};

} // namespace

// ---------------------------------------------------------------------------------------------
// TSmartList

TSmartListEnumerator::TSmartListEnumerator(TSmartList* items, TListEnumeratorDirection order) {
  // A forward walk starts before the first item and a reverse walk after the last one, so MoveNext
  // has to be called before the first GetCurrent.
  fState.Owner = items;
  fState.Order = order;
  if (order == ledForward) {
    fState.Bucket = items->fHead;
    fState.Offset = -1;
  } else {
    fState.Bucket = items->fTail;
    fState.Offset = int(items->fTail->Items.size());
  }
  // The list keeps the address of fState and writes to it during edits, so the enumerator must
  // stay at one place in memory for as long as it is registered.
  items->fEnums.push_back(&fState);
}

TSmartListEnumerator::~TSmartListEnumerator() {
  // The list sets Owner to null when it is destroyed first, so an enumerator that outlives its
  // list does not touch the freed vector.
  if (fState.Owner)
    Unregister(static_cast<TSmartList*>(fState.Owner)->fEnums, &fState);
}

void* TSmartListEnumerator::GetCurrent() const {
  if (!fState.Owner)
    return nullptr;
  const auto* bucket = static_cast<const TSmartList::TListBucket*>(fState.Bucket);
  // Out of range means before the first step or past the end; both give null, the same result as a
  // stored null item, so MoveNext is what tells the end of a walk.
  if (fState.Offset < 0 || fState.Offset >= int(bucket->Items.size()))
    return nullptr;
  return bucket->Items[size_t(fState.Offset)];
}

bool TSmartListEnumerator::MoveNext() {
  if (!fState.Owner)
    return false;
  auto* bucket = static_cast<TSmartList::TListBucket*>(fState.Bucket);
  if (fState.Order == ledForward) {
    ++fState.Offset;
    while (fState.Offset >= int(bucket->Items.size())) {
      // At the end the offset is pulled back to the item count, so repeated calls do not push it
      // further out. fState.Bucket is not written here; that works because a bucket can be empty
      // only when it is the sole one, so the loop has not left the bucket it started in.
      if (!bucket->fNext) {
        fState.Offset = int(bucket->Items.size());
        return false;
      }
      bucket = bucket->fNext;
      fState.Offset = 0;
    }
  } else {
    --fState.Offset;
    while (fState.Offset < 0) {
      if (!bucket->fPrev) {
        // The mirror image of the forward end: the offset rests at -1 and later calls return false
        // again.
        fState.Offset = -1;
        return false;
      }
      bucket = bucket->fPrev;
      fState.Offset = int(bucket->Items.size()) - 1;
    }
  }
  fState.Bucket = bucket;
  return true;
}

// The first length is where a full tail makes Insert start a new bucket, the second where Delete
// merges a bucket into a neighbour. The release length must be the smaller one. The list starts
// with one empty bucket, so fHead and fTail are non-null from here on.
TSmartList::TSmartList(int aBucketDefaultLength, int aBucketReleaseLength) {
  check(aBucketDefaultLength > 0, "BucketDefaultLength > 0");
  check(aBucketReleaseLength >= 0, "BucketReleaseLength >= 0");
  check(aBucketDefaultLength > aBucketReleaseLength, "BucketDefaultLength > BucketReleaseLength");
  fBucketDefaultLength = aBucketDefaultLength;
  fBucketReleaseLength = aBucketReleaseLength;
  fHead = fTail = NewBucket();
}

TSmartList::~TSmartList() {
  // Enumerators may live longer than the list; clearing Owner makes their methods return false or
  // null from now on.
  for (TListEnumeratorState* e : fEnums)
    e->Owner = nullptr;
  while (fHead) {
    TListBucket* next = fHead->fNext;
    delete fHead;
    fHead = next;
  }
}

TSmartList::TListBucket* TSmartList::NewBucket() {
  auto* bucket = new TListBucket;
  bucket->Items.reserve(size_t(fBucketDefaultLength));
  return bucket;
}

int TSmartList::BucketCount() const {
  int count = 0;
  for (TListBucket* b = fHead; b; b = b->fNext)
    ++count;
  return count;
}

// Walks from the nearer end by index, so the cost grows with the number of buckets passed. An
// index equal to fTotal is valid and gives the tail with an offset of its item count, which Insert
// uses for appending.
TSmartList::TListBucket* TSmartList::Locate(int index, int& offset) const {
  TListBucket* bucket;
  if (index >= fTotal / 2) {
    bucket = fTail;
    // The first subtraction is the index of the tail's first item. With buckets of 4, 4 and 2
    // items and index 5, offset starts at 5 - 8 = -3; stepping back adds 4, giving offset 1 in the
    // middle bucket.
    offset = index - (fTotal - int(fTail->Items.size()));
    while (offset < 0) {
      bucket = bucket->fPrev;
      offset += int(bucket->Items.size());
    }
  } else {
    bucket = fHead;
    offset = index;
    while (offset >= int(bucket->Items.size()) && bucket->fNext) {
      offset -= int(bucket->Items.size());
      bucket = bucket->fNext;
    }
  }
  return bucket;
}

void TSmartList::Insert(int index, void* value) {
  if (index < 0 || index > fTotal)
    AssertionFailed(QString::asprintf("List index out of bounds (%d)", index));
  int offset;
  TListBucket* bucket = Locate(index, offset);
  // Only a full tail is split. Other buckets take the item in place and may grow past the default
  // length.
  if (bucket == fTail && int(bucket->Items.size()) >= fBucketDefaultLength) {
    TListBucket* added = NewBucket();
    added->fPrev = bucket;
    bucket->fNext = added;
    fTail = added;
    // Appending leaves the full bucket untouched and starts the next one, so a list built by
    // appending consists of full buckets.
    if (offset == int(bucket->Items.size())) {
      added->Items.push_back(value);
      // An enumerator that had finished stands at `offset`, the old count. It goes to offset 1 of
      // the new bucket, behind the appended item, so a finished walk stays finished.
      EnumsMoved(fEnums, bucket, offset, added, 1 - offset);
    } else {
      added->Items.assign(bucket->Items.begin() + offset, bucket->Items.end());
      bucket->Items.erase(bucket->Items.begin() + offset, bucket->Items.end());
      // The items from the insert position on have moved to the new tail, so the end of the old
      // bucket is the place wanted. With 1 2 3 4 and X inserted at 2 the buckets become 1 2 X and
      // 3 4.
      bucket->Items.push_back(value);
      EnumsMoved(fEnums, bucket, offset, added, -offset);
    }
  } else {
    bucket->Items.insert(bucket->Items.begin() + offset, value);
    EnumsInserted(fEnums, bucket, offset);
  }
  ++fTotal;
}

void TSmartList::Unlink(TListBucket* bucket) {
  TListBucket* prev = bucket->fPrev;
  TListBucket* next = bucket->fNext;
  // Enumerators are re-homed while both neighbours are known and before the bucket is deleted; one
  // left behind would point to freed memory.
  EnumsBucketGone(fEnums, bucket, prev, prev ? int(prev->Items.size()) : 0, next);
  if (prev)
    prev->fNext = next;
  else
    fHead = next;
  if (next)
    next->fPrev = prev;
  else
    fTail = prev;
  delete bucket;
}

void TSmartList::JoinInto(TListBucket* target, TListBucket* source) {
  const int shift = int(target->Items.size());
  target->Items.insert(target->Items.end(), source->Items.begin(), source->Items.end());
  // Every enumerator of `source` moves, including those at -1, so Unlink finds none left there.
  // The shift is taken before the items are appended, because it must be the old length of
  // `target`.
  EnumsMoved(fEnums, source, -1, target, shift);
  source->Items.clear();
  Unlink(source);
}

void TSmartList::Delete(int index) {
  if (index < 0 || index >= fTotal)
    AssertionFailed(QString::asprintf("List index out of bounds (%d)", index));
  int offset;
  TListBucket* bucket = Locate(index, offset);
  bucket->Items.erase(bucket->Items.begin() + offset);
  --fTotal;
  // The states are corrected before the bucket can be unlinked or joined below, since those steps
  // carry the offsets on as they stand.
  EnumsDeleted(fEnums, bucket, offset);
  if (bucket->Items.empty()) {
    // The sole bucket stays when it becomes empty, because Locate and the enumerators need a
    // bucket to stand on.
    if (fHead != fTail)
      Unlink(bucket);
  } else if (int(bucket->Items.size()) <= fBucketReleaseLength) {
    // The bucket before is preferred; the first bucket pulls in the one after it instead. The
    // joined length is not tested against the default length.
    if (bucket->fPrev)
      JoinInto(bucket->fPrev, bucket);
    else if (bucket->fNext)
      JoinInto(bucket, bucket->fNext);
  }
}

void* TSmartList::GetItem(int index) const {
  if (index < 0 || index >= fTotal)
    AssertionFailed(QString::asprintf("List index out of bounds (%d)", index));
  int offset;
  TListBucket* bucket = Locate(index, offset);
  return bucket->Items[size_t(offset)];
}

void TSmartList::Clear() {
  while (fHead) {
    TListBucket* next = fHead->fNext;
    delete fHead;
    fHead = next;
  }
  fHead = fTail = NewBucket();
  fTotal = 0;
  // Runs last, because the enumerators still point to deleted buckets until they are sent to the
  // new one.
  EnumsReset(fEnums, fHead);
}

void TSmartList::Sort(TComparator comparer) {
  if (fTotal <= 1)
    return;
  check(bool(comparer), "TSmartList.Sort: Comparer is not assigned");
  // Sorting happens in a flat copy, and the result is written back into the same buckets. Bucket
  // lengths do not change, so live enumerators keep their position but find another item there.
  // Equal items may change their relative order.
  std::vector<void*> items;
  items.reserve(size_t(fTotal));
  for (TListBucket* b = fHead; b; b = b->fNext)
    items.insert(items.end(), b->Items.begin(), b->Items.end());
  QuickSort(items.data(), 0, fTotal - 1, comparer);
  size_t next = 0;
  for (TListBucket* b = fHead; b; b = b->fNext)
    for (void*& item : b->Items)
      item = items[next++];
}

std::shared_ptr<IListEnumerator> TSmartList::GetEnumerator(TListEnumeratorDirection direction) {
  return std::make_shared<TSmartListEnumerator>(this, direction);
}

// Tests what the other methods rely on: links that agree in both directions, a tail that is the
// last bucket, no empty bucket beside others, and a total equal to the sum of the bucket lengths.
bool TSmartList::IsConsistent() const {
  if (!fHead || !fTail || fHead->fPrev || fTail->fNext)
    return false;
  int total = 0;
  for (TListBucket* b = fHead; b; b = b->fNext) {
    if (b->fNext && b->fNext->fPrev != b)
      return false;
    if (!b->fNext && b != fTail)
      return false;
    if (b->Items.empty() && (fHead != fTail))
      return false;
    total += int(b->Items.size());
  }
  return total == fTotal;
}

// ---------------------------------------------------------------------------------------------
// TDeque

TDeque::~TDeque() = default;

// Moves the items to a new block in index order, so item 0 is in slot 0 afterwards and the ring no
// longer wraps. A capacity below the item count is refused; 0 is allowed for an empty deque and
// releases the block.
void TDeque::SetCapacity(int value) {
  if (value < fCount || value > kMaxDequeCapacity)
    AssertionFailed(QString::asprintf("TDeque.SetCapacity(%d): out of bounds", value));
  if (value == fCapacity)
    return;
  std::unique_ptr<void*[]> list(value > 0 ? new void*[size_t(value)] : nullptr);
  // Must run before fList, fCapacity and fHead change, because CopyItems reads the old ring
  // through them. An exception from the allocation above leaves the deque as it was.
  CopyItems(0, fCount, list.get());
  fList = std::move(list);
  fCapacity = value;
  fHead = 0;
}

void TDeque::SetCount(int value) {
  if (value < 0 || value > kMaxDequeCapacity)
    AssertionFailed(QString::asprintf("TDeque.SetCount(%d): out of bounds", value));
  if (value > fCapacity)
    SetCapacity(value);
  // Slots gained by growing are set to null, since they may hold old pointers. Shrinking just
  // lowers the count and keeps the capacity.
  for (int i = fCount; i < value; ++i)
    fList[size_t(Slot(i))] = nullptr;
  fCount = value;
}

void TDeque::Grow() {
  // Grows by a quarter but by at least 16 slots: 0 becomes 16, 16 becomes 32 and 100 becomes 125.
  // Because the step grows with the size, repeated adding costs constant time per item on average.
  const int step = std::max(16, fCapacity / 4);
  SetCapacity(int(std::min<long long>(kMaxDequeCapacity, (long long)fCapacity + step)));
}

void TDeque::CopyItems(int index, int count, void** dest) const {
  // Written as a subtraction so that a large index plus count cannot overflow.
  if (index < 0 || count < 0 || index > fCount - count)
    AssertionFailed(QString::asprintf("TDeque.CopyItems(%d, %d): arguments out of range (count=%d)",
                                      index, count, fCount));
  if (count == 0)
    return;
  const int start = Slot(index);
  // The range lies in one piece or in two, the second starting at slot 0. With capacity 16, start
  // 13 and 5 items, three come from slots 13 to 15 and two from slots 0 and 1.
  const int firstPart = std::min(count, fCapacity - start);
  std::copy_n(fList.get() + start, firstPart, dest);
  std::copy_n(fList.get(), count - firstPart, dest + firstPart);
}

int TDeque::Add(void* item) {
  if (fCount == fCapacity)
    Grow();
  fList[size_t(Slot(fCount))] = item;
  return fCount++;
}

int TDeque::AddFirst(void* item) {
  if (fCount == fCapacity)
    Grow();
  // The head steps back one slot and wraps from 0 to the last slot, so no other item moves.
  fHead = fHead == 0 ? fCapacity - 1 : fHead - 1;
  fList[size_t(fHead)] = item;
  ++fCount;
  return 0;
}

void TDeque::Insert(int index, void* item) {
  if (index < 0 || index > fCount)
    AssertionFailed(QString::asprintf("TDeque.Insert(%d): index out of range 0-%d", index, fCount));
  if (fCount == fCapacity)
    Grow();
  void** list = fList.get();
  // The shorter side moves by one slot: one block move unless it crosses the wrap point.
  if (index >= fCount / 2) {
    // The items after Index shift one slot towards the end.
    const int start = Slot(index);
    // With capacity 16 and head 12, six items fill slots 12 to 15, 0 and 1. Inserting at 4 starts
    // at slot 0 with 2 items to move: one block move. Inserting at 3 starts at slot 15 with 3 to
    // move, which passes the end, so the loop goes slot by slot.
    const int moved = fCount - index;
    if (start + moved < fCapacity) {
      std::memmove(list + start + 1, list + start, sizeof(void*) * size_t(moved));
    } else {
      // Runs from the back so that each item is read before its slot is overwritten.
      for (int i = fCount; i > index; --i)
        list[Slot(i)] = list[Slot(i - 1)];
    }
  } else {
    // The items before Index shift one slot towards the front.
    fHead = fHead == 0 ? fCapacity - 1 : fHead - 1;
    // The head has already moved, so index i now names the slot before the one it named earlier,
    // and the items before `index` are one slot too far back. The test makes sure that the last
    // source slot, fHead + index, is still inside the block.
    if (fHead + index < fCapacity) {
      std::memmove(list + fHead, list + fHead + 1, sizeof(void*) * size_t(index));
    } else {
      for (int i = 0; i < index; ++i)
        list[Slot(i)] = list[Slot(i + 1)];
    }
  }
  list[Slot(index)] = item;
  ++fCount;
}

void TDeque::Delete(int index) {
  if (index < 0 || index >= fCount)
    AssertionFailed(
        QString::asprintf("TDeque.Delete(%d): index out of range 0-%d", index, fCount - 1));
  void** list = fList.get();
  // Closes the gap from the side with fewer items, as Insert opens it. The right side moves one
  // slot forward here; in the other branch the left side moves back and the head follows.
  if (index >= fCount / 2) {
    const int start = Slot(index);
    const int moved = fCount - 1 - index;
    if (start + moved < fCapacity) {
      std::memmove(list + start, list + start + 1, sizeof(void*) * size_t(moved));
    } else {
      for (int i = index; i < fCount - 1; ++i)
        list[Slot(i)] = list[Slot(i + 1)];
    }
  } else {
    if (fHead + index < fCapacity) {
      std::memmove(list + fHead + 1, list + fHead, sizeof(void*) * size_t(index));
    } else {
      for (int i = index; i > 0; --i)
        list[Slot(i)] = list[Slot(i - 1)];
    }
    fHead = fHead + 1 == fCapacity ? 0 : fHead + 1;
  }
  --fCount;
}

void TDeque::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= fCount || index2 < 0 || index2 >= fCount)
    AssertionFailed(QString::asprintf("TDeque.Exchange(%d, %d): index out of range 0-%d", index1,
                                      index2, fCount - 1));
  std::swap(fList[size_t(Slot(index1))], fList[size_t(Slot(index2))]);
}

void TDeque::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) {
    // Nothing moves, but the call still checks that the index is valid.
    Get(curIndex);
    return;
  }
  void* item = Get(curIndex);
  // Checked before the item is taken out, so that a bad target index leaves the deque unchanged.
  if (newIndex < 0 || newIndex >= fCount)
    AssertionFailed(
        QString::asprintf("TDeque.Insert(%d): index out of range 0-%d", newIndex, fCount - 1));
  Delete(curIndex);
  // `newIndex` is the position in the finished order: moving 0 to 2 in A B C D removes A, giving B
  // C D, and inserts it at 2, giving B C A D.
  Insert(newIndex, item);
}

void* TDeque::Get(int index) const {
  if (index < 0 || index >= fCount)
    AssertionFailed(
        QString::asprintf("TDeque.Get(%d): index out of range 0-%d", index, fCount - 1));
  return fList[size_t(Slot(index))];
}

void TDeque::Put(int index, void* item) {
  if (index < 0 || index >= fCount)
    AssertionFailed(
        QString::asprintf("TDeque.Put(%d): index out of range 0-%d", index, fCount - 1));
  fList[size_t(Slot(index))] = item;
}

void* TDeque::PopFirst() {
  check(fCount > 0, "TDeque.PopFirst called on empty deque");
  void* item = fList[size_t(fHead)];
  fHead = fHead + 1 == fCapacity ? 0 : fHead + 1;
  --fCount;
  return item;
}

void* TDeque::PopLast() {
  check(fCount > 0, "TDeque.PopLast called on empty deque");
  --fCount;
  return fList[size_t(Slot(fCount))];
}

// Scans the piece from the head to the end of the block and then the wrapped piece at its start,
// so the first match in index order is found without computing a slot per item.
int TDeque::IndexOf(void* item) const {
  if (fCount == 0)
    return -1;
  const int firstPart = std::min(fCount, fCapacity - fHead);
  for (int i = 0; i < firstPart; ++i)
    if (fList[size_t(fHead) + size_t(i)] == item)
      return i;
  for (int i = 0; i < fCount - firstPart; ++i)
    if (fList[size_t(i)] == item)
      return firstPart + i;
  return -1;
}

int TDeque::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0)
    Delete(index);
  return index;
}

void* TDeque::Extract(void* item) {
  const int index = IndexOf(item);
  if (index < 0)
    return nullptr;
  Delete(index);
  return item;
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
bool TDeque::Find(void* item, int& index, TComparator comparer) const {
  // A hit does not stop the search but narrows it to the left, so `index` is the first of several
  // equal items. With 10 20 20 30 and 20 sought, mid 1 matches, mid 0 is less and the result is 1.
  // Without a match it is the position where the item would keep the order.
  int low = 0;
  int high = fCount - 1;
  bool found = false;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int result = comparer(Get(mid), item);
    if (result < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (result == 0)
        found = true;
    }
  }
  index = low;
  return found;
}

void TDeque::Append(const TDeque& source) {
  // The count is read once and the room made before the loop, so appending a deque to itself adds
  // its old items one time and ends.
  const int count = source.fCount;
  if (fCount + count > fCapacity)
    SetCapacity(fCount + count);
  for (int i = 0; i < count; ++i)
    Add(source.Get(i));
}

void TDeque::Prepand(const TDeque& source) {
  // The copy is taken first because AddFirst shifts the indices when `source` is this deque.
  std::vector<void*> items(size_t(source.fCount));
  source.CopyItems(0, source.fCount, items.data());
  if (fCount + int(items.size()) > fCapacity)
    SetCapacity(fCount + int(items.size()));
  // Goes backwards because each AddFirst lands before the one preceding it; the items of `source`
  // end up in their own order.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    AddFirst(*it);
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
void TDeque::Sort(TComparator comparer, int maximumThreadCount) {
  if (fCount <= 1)
    return;
  // The sort needs a contiguous array, which a wrapped ring is not, so the items go out to a copy
  // and return through Slot.
  TPointerList items(static_cast<size_t>(fCount));
  CopyItems(0, fCount, items.data());
  ParallelSort(items, 0, fCount - 1, comparer, maximumThreadCount);
  for (int i = 0; i < fCount; ++i)
    fList[size_t(Slot(i))] = items[size_t(i)];
}

// Releases the block as well. The next Add then starts growing from capacity 0.
void TDeque::Clear() {
  fList.reset();
  fHead = 0;
  fCount = 0;
  fCapacity = 0;
}

// ---------------------------------------------------------------------------------------------
// TUnrolledSkipList

void SetSkipListRememberLastNode(bool value) {
  gRememberLastNode.store(value);
}
bool SkipListRememberLastNode() {
  return gRememberLastNode.load();
}

TUnrolledSkipListEnumerator::TUnrolledSkipListEnumerator(TUnrolledSkipList* items,
                                                         TListEnumeratorDirection order) {
  fState.Owner = items;
  fState.Order = order;
  if (order == ledForward) {
    fState.Bucket = items->fFirst;
    fState.Offset = -1;
  } else {
    fState.Bucket = items->fLast;
    fState.Offset = items->fLast->List.Count();
  }
  // As with the other list, the address of fState is registered, so the enumerator must not move
  // in memory while the list lives.
  items->fEnums.push_back(&fState);
}

TUnrolledSkipListEnumerator::~TUnrolledSkipListEnumerator() {
  if (fState.Owner)
    Unregister(static_cast<TUnrolledSkipList*>(fState.Owner)->fEnums, &fState);
}

void* TUnrolledSkipListEnumerator::GetCurrent() const {
  if (!fState.Owner)
    return nullptr;
  const auto* bucket = static_cast<const TUnrolledSkipList::TSkipListBucket*>(fState.Bucket);
  if (fState.Offset < 0 || fState.Offset >= bucket->List.Count())
    return nullptr;
  return bucket->List.Get(fState.Offset);
}

bool TUnrolledSkipListEnumerator::MoveNext() {
  if (!fState.Owner)
    return false;
  auto* list = static_cast<TUnrolledSkipList*>(fState.Owner);
  auto* bucket = static_cast<TUnrolledSkipList::TSkipListBucket*>(fState.Bucket);
  if (fState.Order == ledForward) {
    ++fState.Offset;
    while (fState.Offset >= bucket->List.Count()) {
      // Unlike the other list, the chain does not end in null but at the trailer, which holds no
      // items and must not be entered.
      if (bucket->Level[0].Next == list->fTrailer) {
        fState.Offset = bucket->List.Count();
        return false;
      }
      bucket = bucket->Level[0].Next;
      fState.Offset = 0;
    }
  } else {
    --fState.Offset;
    while (fState.Offset < 0) {
      // The first bucket has a null Prev rather than a link to the header, so a reverse walk ends
      // here.
      if (!bucket->Prev) {
        fState.Offset = -1;
        return false;
      }
      bucket = bucket->Prev;
      fState.Offset = bucket->List.Count() - 1;
    }
  }
  fState.Bucket = bucket;
  return true;
}

// ----- TUnrolledSkipList::TBucketMap --------------------------------------------------------

// Item to bucket, with the offset the item had in it when last seen (later inserts and
// deletes in the bucket shift it, so it is a hint): open addressing with linear probing and
// backward-shift deletion.
class TUnrolledSkipList::TBucketMap {
 public:
  // A null Item marks a free slot; the probe loops stop at the first one.
  struct TSlot {
    void* Item = nullptr;
    TSkipListBucket* Bucket = nullptr;
    int Offset = 0;
  };

  TBucketMap() { Rehash(0); }

  // The returned pointer refers into fSlots, so it is valid only until the next Put, Remove or
  // Clear.
  TSlot* Get(const void* item) {
    for (size_t slot = Home(item);; slot = (slot + 1) & fMask) {
      TSlot& entry = fSlots[slot];
      if (!entry.Item)
        return nullptr;
      if (entry.Item == item)
        return &entry;
    }
  }

  void Put(void* item, TSkipListBucket* bucket, int offset) {
    // At most three quarters of the slots are used, so every probe reaches a free slot and ends.
    // With 16 slots the thirteenth item gives 13 * 4 = 52 > 48 and calls Rehash(26), which picks
    // 64 slots.
    if ((fCount + 1) * 4 > fSlots.size() * 3)
      Rehash(fCount * 2 + 2);
    for (size_t slot = Home(item);; slot = (slot + 1) & fMask) {
      TSlot& entry = fSlots[slot];
      if (!entry.Item) {
        entry = {item, bucket, offset};
        ++fCount;
        return;
      }
      if (entry.Item == item) {
        entry.Bucket = bucket;
        entry.Offset = offset;
        return;
      }
    }
  }

  void Remove(const void* item) {
    size_t slot = Home(item);
    for (;; slot = (slot + 1) & fMask) {
      if (!fSlots[slot].Item)
        return;
      if (fSlots[slot].Item == item)
        break;
    }
    size_t hole = slot;
    for (size_t next = (hole + 1) & fMask; fSlots[next].Item; next = (next + 1) & fMask) {
      const size_t home = Home(fSlots[next].Item);
      // An entry may fill the hole only if its home does not lie after the hole. Say slots 3 and 4
      // hold entries with home 3 and slot 5 one with home 5. Removing slot 3 moves the entry from
      // 4 to 3; the one in 5 has distance 0 from home but 1 from the hole, so it stays, or probing
      // would miss it.
      if (((next - home) & fMask) >= ((next - hole) & fMask)) {
        fSlots[hole] = fSlots[next];
        hole = next;
      }
    }
    fSlots[hole] = {};
    --fCount;
  }

  void Clear(size_t expected) {
    // Emptying the slots first makes Rehash start over with nothing to carry across.
    fSlots.clear();
    Rehash(expected);
  }

 private:
  // Uses the top bits of the product, which depend on the whole address; the low bits of pointers
  // are mostly equal because of alignment. With 16 slots the shift is 60, leaving 4 bits, a value
  // from 0 to 15.
  size_t Home(const void* item) const {
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(item)) * 0x9E3779B97F4A7C15ULL) >> fShift);
  }

  void Rehash(size_t expected) {
    size_t size = 16;
    int bits = 4;
    // Chooses a power of two with room for one more than `expected` under the load limit, so the
    // Put calls below do not start another rehash.
    while (size * 3 < expected * 4 + 4) {
      size *= 2;
      ++bits;
    }
    std::vector<TSlot> old(size);
    old.swap(fSlots);
    // Mask and shift must describe the new table before the old entries are put back, since Put
    // computes each home from them.
    fMask = size - 1;
    fShift = 64 - bits;
    fCount = 0;
    for (const TSlot& entry : old)
      if (entry.Item)
        Put(entry.Item, entry.Bucket, entry.Offset);
  }

  // The length is a power of two: fMask is that length minus 1 and fShift is 64 minus its number
  // of bits, so the three change together.
  std::vector<TSlot> fSlots;
  size_t fMask = 0;
  int fShift = 60;
  size_t fCount = 0;
};

TUnrolledSkipList::TUnrolledSkipList()
    : fRandom(static_cast<std::minstd_rand::result_type>(
          std::chrono::steady_clock::now().time_since_epoch().count() ^
          reinterpret_cast<uintptr_t>(this))),
      fEpoch(NextLinkEpoch()) {
  // Header and trailer hold no items but have all levels, so a search can start at any level and
  // each chain ends at the same bucket.
  fHeader = NewBucket(kMaxLevel);
  fTrailer = NewBucket(kMaxLevel);
  for (int l = 0; l < kMaxLevel; ++l) {
    fHeader->Level[l] = {fTrailer, kGuard};
    fTrailer->Level[l] = {nullptr, kGuard};
  }
  fFirst = fLast = NewBucket(1);
  fFirst->List.SetCapacity(kBucketCapacity);
  // The first bucket starts at index 0, so the header's level-0 width is 0 and stays 0. The width
  // of a link is the distance between the first items of its two ends.
  fHeader->Level[0] = {fFirst, 0};
  fFirst->Level[0] = {fTrailer, kGuard};
}

TUnrolledSkipList::~TUnrolledSkipList() {
  for (TListEnumeratorState* e : fEnums)
    e->Owner = nullptr;
  TSkipListBucket* bucket = fFirst;
  while (bucket != fTrailer) {
    TSkipListBucket* next = bucket->Level[0].Next;
    delete bucket;
    bucket = next;
  }
  delete fHeader;
  delete fTrailer;
}

void TUnrolledSkipList::OwnedBy(void* item, TSkipListBucket* bucket, int offset) {
  if (fLinkOf) {
    if (uint64_t* link = fLinkOf(fLinkContext, item)) {
      // Records the bucket in the item's own word when its Id fits there. Otherwise the word says
      // that the map has the answer, and the map entry follows below.
      if (bucket->Id < kLinkInMap) {
        *link = LinkWord(fEpoch, bucket->Id, offset);
        return;
      }
      *link = LinkWord(fEpoch, kLinkInMap, 0);
    }
  }
  fOwners->Put(item, bucket, offset);
}

void TUnrolledSkipList::Forget(void* item) {
  if (fLinkOf) {
    if (uint64_t* link = fLinkOf(fLinkContext, item)) {
      TSkipListBucket* bucket = nullptr;
      int offset = 0;
      bool inMap = false;
      // The word is decoded before it is zeroed, because it alone tells whether the map has an
      // entry to remove as well.
      LinkedBucket(*link, bucket, offset, inMap);
      *link = 0;
      if (!inMap)
        return;
    }
  }
  fOwners->Remove(item);
}

bool TUnrolledSkipList::LinkedBucket(uint64_t link, TSkipListBucket*& bucket, int& offset,
                                     bool& inMap) const {
  inMap = false;
  // An older epoch means that the word was written before the last Clear or SetLinks, or by
  // another list, so its Id must not be looked up: the Id may belong to a different bucket by now.
  if (uint32_t(link >> 32) != fEpoch)
    return false;
  const uint32_t id = uint32_t(link) & kLinkIdMask;
  if (id == 0)
    return false;
  if (id == kLinkInMap) {
    inMap = true;
    return false;
  }
  // An Id whose bucket was freed has a null entry. A reused Id passes this test, which is one
  // reason why PositionOf still looks for the item itself in the bucket.
  if (id > fBuckets.size() || !fBuckets[id - 1])
    return false;
  bucket = fBuckets[id - 1];
  offset = int(uint32_t(link) >> 20) & kLinkOffsetMask;
  return true;
}

void TUnrolledSkipList::SetLinks(TLinkFunction function, const void* context) {
  fLinkOf = function;
  fLinkContext = context;
  // Every bucket is found again on the next PositionOf, in the words or the map.
  fOwnersValid = false;
  fEpoch = NextLinkEpoch();
}

void TUnrolledSkipList::TrackPositions() {
  if (!fOwners)
    fOwners = std::make_unique<TBucketMap>();
}

// Finds the item's bucket from its link word or the map, then its offset by searching around the
// hint, and then counts from the bucket to the end of the list. It returns -1 for an item that is
// not recorded. TrackPositions must have been called before, even when link words are in use.
int TUnrolledSkipList::PositionOf(void* item) {
  check(fOwners != nullptr, "TUnrolledSkipList.PositionOf: positions are not tracked");
  // The records are built on the first question after a Clear or SetLinks, so one slow pass over
  // the whole list pays for many quick look-ups.
  if (!fOwnersValid) {
    // Items with link words leave the map empty.
    fOwners->Clear(fLinkOf ? 0 : size_t(fCount));
    for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
      for (int i = 0; i < b->List.Count(); ++i)
        OwnedBy(b->List.At(i), b, i);
    fOwnersValid = true;
  }
  uint64_t* link = fLinkOf ? fLinkOf(fLinkContext, item) : nullptr;
  TBucketMap::TSlot* entry = nullptr;
  TSkipListBucket* bucket = nullptr;
  int seen = 0;
  if (link) {
    bool inMap = false;
    if (!LinkedBucket(*link, bucket, seen, inMap)) {
      if (!inMap)
        return -1;
      // With `link` null, the rest of the method reads from the map entry and also writes the new
      // hint back there.
      link = nullptr;
    }
  }
  if (!link) {
    entry = fOwners->Get(item);
    if (!entry)
      return -1;
    bucket = entry->Bucket;
    seen = entry->Offset;
  }
  // From the offset last seen outwards: the inserts and deletes since then moved the item
  // by a few places at most, usually.
  const TDeque& list = bucket->List;
  const int count = list.Count();
  // The hint can lie past the end, because deletes may have shortened the bucket since. From hint
  // 4 the search tries 4, 5, 3, 6, 2 and so on.
  const int hint = std::min(seen, count - 1);
  int offset = -1;
  for (int distance = 0; distance < count; ++distance) {
    const int above = hint + distance;
    const int below = hint - distance;
    if (above >= count && below < 0)
      break;
    if (above < count && list.At(above) == item) {
      offset = above;
      break;
    }
    if (below >= 0 && list.At(below) == item) {
      offset = below;
      break;
    }
  }
  if (offset < 0)
    return -1;
  // Keeps the offset just found, so the next search for this item starts at the right place.
  if (link)
    *link = LinkWord(fEpoch, bucket->Id, offset);
  else
    entry->Offset = offset;
  // The items from the bucket's first one to the end, by the widest links on the way; a
  // link that reaches the trailer carries a guard, so the walk steps down instead.
  int tail = 0;
  TSkipListBucket* x = bucket;
  int level = x->LevelCount - 1;
  for (;;) {
    while (level >= 0 && x->Level[level].Next == fTrailer)
      --level;
    if (level < 0) {
      tail += x->List.Count();
      break;
    }
    // Each hop takes the highest link of the bucket reached that does not end at the trailer, and
    // its width counts all the items passed. No start from the header is needed, as the bucket's
    // index is not known yet.
    tail += x->Level[level].Width;
    x = x->Level[level].Next;
    level = x->LevelCount - 1;
  }
  // The bucket starts at fCount - tail. With 100 items, 40 of them from this bucket to the end,
  // and offset 3, the position is 63.
  return fCount - tail + offset;
}

TUnrolledSkipList::TSkipListBucket* TUnrolledSkipList::NewBucket(int levels) {
  auto* bucket = new TSkipListBucket;
  bucket->LevelCount = levels;
  // Ids start at 1, so that 0 can mean no bucket, and index fBuckets after subtracting 1. Freed
  // Ids are used again first, which keeps them small enough for the link words.
  if (fFreeIds.empty()) {
    fBuckets.push_back(bucket);
    bucket->Id = uint32_t(fBuckets.size());
  } else {
    bucket->Id = fFreeIds.back();
    fFreeIds.pop_back();
    fBuckets[bucket->Id - 1] = bucket;
  }
  return bucket;
}

void TUnrolledSkipList::FreeBucket(TSkipListBucket* bucket) {
  fBuckets[bucket->Id - 1] = nullptr;
  fFreeIds.push_back(bucket->Id);
  delete bucket;
}

int TUnrolledSkipList::RandomLevel() {
  int level = 1;
  // Each further level has a chance of one in four, so on average a quarter of the buckets on one
  // level also appear on the next.
  while (level < kMaxLevel && fRandom() % 4 == 0)
    ++level;
  return level;
}

void TUnrolledSkipList::CheckIndex(int index, int limit, const char* text) const {
  if (index < 0 || index > limit)
    AssertionFailed(QString::asprintf(text, index, limit));
}

// Goes down from the top level, moving right while the next bucket starts at or before `index`. It
// returns the bucket at level 0 and records, per level, the last bucket reached and the index of
// its first item.
TUnrolledSkipList::TSkipListBucket* TUnrolledSkipList::Search(int index, TPath& path) const {
  TSkipListBucket* x = fHeader;
  int position = 0;
  for (int l = kMaxLevel - 1; l >= 0; --l) {
    if (l < fLevel) {
      // With buckets of 300, 200 and 100 items and index 350, the walk passes the first (position
      // 300) and stops at the second, since 200 > 50; the offset is then 50. Index 300 gives
      // offset 0 of the second bucket, and index fCount gives the last bucket with its item count
      // as offset.
      while (x->Level[l].Next != fTrailer && x->Level[l].Width <= index - position) {
        position += x->Level[l].Width;
        x = x->Level[l].Next;
      }
    }
    // Levels not yet in use get the header with rank 0, the right predecessor when Insert adds a
    // bucket taller than the others.
    path.Node[l] = l < fLevel ? x : fHeader;
    path.Rank[l] = l < fLevel ? position : 0;
  }
  return x;
}

TUnrolledSkipList::TSkipListBucket* TUnrolledSkipList::BucketFor(int index, int& offset) {
  // With the switch off, reads write nothing, so comparisons on several sorting threads may
  // read the list at once.
  const bool remember = gRememberLastNode.load(std::memory_order_relaxed);
  // The bucket of the last access is tried first, which makes reading neighbouring indices cheap.
  // fCacheOffset is the index of its first item, so edits that can shift it must reset or refresh
  // the cache.
  if (remember && fCache && index >= fCacheOffset && index < fCacheOffset + fCache->List.Count()) {
    offset = index - fCacheOffset;
    return fCache;
  }
  TPath path;
  TSkipListBucket* bucket = Search(index, path);
  offset = index - path.Rank[0];
  if (offset < 0 || offset >= bucket->List.Count())
    AssertionFailed(
        QString::asprintf("TSmartList.BucketFor(%d): index out of range 0-%d", index, fCount - 1));
  if (remember) {
    fCache = bucket;
    fCacheOffset = path.Rank[0];
  }
  return bucket;
}

void TUnrolledSkipList::Predecessors(TSkipListBucket* bucket, int positionValue,
                                     TSkipListBucket** pred) const {
  // Every bucket holds items here, so no bucket after Bucket starts at or before Position.
  TSkipListBucket* x = fHeader;
  int position = 0;
  for (int l = fLevel - 1; l >= 0; --l) {
    // Unlike Search, this stops before `bucket` on every level, because unlinking needs the links
    // that point to it, not the bucket itself.
    while (x->Level[l].Next != bucket && x->Level[l].Next != fTrailer &&
           position + x->Level[l].Width <= positionValue) {
      position += x->Level[l].Width;
      x = x->Level[l].Next;
    }
    pred[l] = x;
  }
}

void TUnrolledSkipList::AddWidth(TSkipListBucket* node, int level, int delta, const char* where) {
  // The span of a link that ends at the trailer is not counted, so its guard stays unchanged and
  // is just checked.
  TBucketLevel& link = node->Level[level];
  if (link.Next == fTrailer)
    check(link.Width >= kGuardFloor, where);
  else
    link.Width += delta;
}

int TUnrolledSkipList::Add(void* item) {
  Insert(fCount, item);
  return fCount - 1;
}

void TUnrolledSkipList::Insert(int index, void* item) {
  CheckIndex(index, fCount, "TSmartList.Insert(%d): index out of range 0-%d");
  // The common append: no search and no split. The cache stays valid too, since no bucket's start
  // index moves.
  if (index == fCount && fLast->List.Count() < kBucketCapacity) {
    // Every span that covers the end reaches the trailer: no width changes.
    const int offset = fLast->List.Count();
    fLast->List.Add(item);
    if (fKeyOf)
      fLast->Keys.Add(KeyOf(item));
    Owned(item, fLast, offset);
    EnumsInserted(fEnums, fLast, offset);
    ++fCount;
    return;
  }

  TPath path;
  TSkipListBucket* x = Search(index, path);
  const int offset = index - path.Rank[0];
  const int count = x->List.Count();
  // At either end a bucket is filled only to kBucketCapacity before a new one starts, whereas
  // inserts in the middle may fill it up to kBucketLimit.
  const bool atEnd = index == 0 || index == fCount;
  TSkipListBucket* target = x;
  int targetOffset = offset;
  TSkipListBucket* added = nullptr;
  int addedLevels = 0;
  if (count >= (atEnd ? kBucketCapacity : kBucketLimit)) {
    // Split: the items from offset on move to a new bucket linked after x.
    addedLevels = RandomLevel();
    added = NewBucket(addedLevels);
    added->List.SetCapacity(kBucketCapacity);
    if (addedLevels > fLevel)
      fLevel = addedLevels; // Search gave the header as predecessor above fLevel
    // With index 0 and a full first bucket, all items move to the new bucket and the old one takes
    // the new item alone, so further inserts at the front find room. When appending, nothing moves
    // and the item opens the new bucket.
    for (int i = offset; i < count; ++i) {
      void* moved = x->List.Get(i);
      added->List.Add(moved);
      if (fKeyOf)
        added->Keys.Add(x->Keys.At(i));
      Owned(moved, added, i - offset);
    }
    x->List.SetCount(offset);
    if (fKeyOf)
      x->Keys.SetCount(offset);
    const int addedPosition = path.Rank[0] + offset;
    // The new bucket cuts each span that crosses it in two. If p starts at 0, its link is 900 wide
    // and the new bucket starts at 500, p gets 500 and the new bucket 900 - 500 = 400. The new
    // bucket's link must be filled in first, from the old values of p.
    for (int l = 0; l < addedLevels; ++l) {
      TSkipListBucket* p = path.Node[l];
      TBucketLevel& link = p->Level[l];
      added->Level[l].Next = link.Next;
      added->Level[l].Width =
          link.Next == fTrailer ? kGuard : link.Width - (addedPosition - path.Rank[l]);
      link.Next = added;
      link.Width = addedPosition - path.Rank[l];
    }
    added->Prev = x;
    if (added->Level[0].Next != fTrailer)
      added->Level[0].Next->Prev = added;
    else
      fLast = added;
    EnumsMoved(fEnums, x, offset, added, -offset);
    if (offset == count) {
      target = added;
      targetOffset = 0;
    }
  }
  target->List.Insert(targetOffset, item);
  if (fKeyOf)
    target->Keys.Insert(targetOffset, KeyOf(item));
  Owned(item, target, targetOffset);
  EnumsInserted(fEnums, target, targetOffset);
  // On every level exactly one span covers the new item: that of the new bucket if it took the
  // item and reaches this level, otherwise that of the predecessor found by the search.
  for (int l = 0; l < fLevel; ++l)
    AddWidth(target == added && l < addedLevels ? added : path.Node[l], l, 1,
             "TSkipList.Insert: guard width broken");
  ++fCount;
  if (added) {
    // After a split the item may be in either bucket, so the cache is dropped rather than worked
    // out again.
    fCache = nullptr;
  } else {
    fCache = x;
    fCacheOffset = path.Rank[0];
  }
}

void TUnrolledSkipList::Unlink(TSkipListBucket* bucket, TSkipListBucket** pred) {
  TSkipListBucket* next = bucket->Level[0].Next;
  TSkipListBucket* prev = bucket->Prev;
  for (int l = 0; l < bucket->LevelCount; ++l) {
    TBucketLevel& link = pred[l]->Level[l];
    check(link.Next == bucket, "TSkipList.Delete: guard width broken");
    // The predecessor takes over the span of the removed bucket: 300 before it and 0 left in it
    // make 300. The guard is no distance and must not be added to, as the sum would overflow.
    link.Width = bucket->Level[l].Next == fTrailer ? kGuard : link.Width + bucket->Level[l].Width;
    link.Next = bucket->Level[l].Next;
  }
  if (next != fTrailer)
    next->Prev = prev;
  else
    fLast = prev;
  if (bucket == fFirst)
    fFirst = next;
  // Must come before FreeBucket, while the neighbours are known and no enumerator points to freed
  // memory.
  EnumsBucketGone(fEnums, bucket, prev, prev ? prev->List.Count() : 0,
                  next != fTrailer ? next : nullptr);
  if (fCache == bucket)
    fCache = nullptr;
  FreeBucket(bucket);
  // Unused top levels are dropped so that searches do not start on empty ones; level 1 always
  // remains.
  while (fLevel > 1 && fHeader->Level[fLevel - 1].Next == fTrailer) {
    fHeader->Level[fLevel - 1].Width = kGuard;
    --fLevel;
  }
}

void TUnrolledSkipList::JoinNext(TSkipListBucket* bucket, int position) {
  TSkipListBucket* next = bucket->Level[0].Next;
  TSkipListBucket* pred[kMaxLevel];
  // `position` is the index of the first item of `bucket`, so the sum is where `next` starts. The
  // predecessors are found while both buckets still hold their items, as the walk requires.
  Predecessors(next, position + bucket->List.Count(), pred);
  const int shift = bucket->List.Count();
  // Records are updated only if they are in force; otherwise the next PositionOf builds them all
  // again. The offsets must be those in the joined bucket, hence `shift`.
  if (fOwnersValid)
    for (int i = 0; i < next->List.Count(); ++i)
      OwnedBy(next->List.At(i), bucket, shift + i);
  bucket->List.Append(next->List);
  next->List.Clear();
  if (fKeyOf) {
    bucket->Keys.Append(next->Keys);
    next->Keys.Clear();
  }
  EnumsMoved(fEnums, next, -1, bucket, shift);
  // Bucket is next's predecessor at level 0 and now holds its items: the level-0 width of
  // next moves over to it like every other level's.
  Unlink(next, pred);
}

void* TUnrolledSkipList::Delete(int index) {
  CheckIndex(index, fCount - 1, "TSmartList.Delete(%d): index out of range 0-%d");
  TPath path;
  TSkipListBucket* x = Search(index, path);
  const int offset = index - path.Rank[0];
  void* item = x->List.Get(offset);
  const int position = path.Rank[0];
  const bool empties = x->List.Count() == 1 && !(x == fFirst && x == fLast);
  TSkipListBucket* pred[kMaxLevel];
  // Found before the item goes, because an empty bucket would start at the same index as the one
  // after it and the walk by position could run past it.
  if (empties)
    Predecessors(x, position, pred);
  x->List.Delete(offset);
  if (fKeyOf)
    x->Keys.Delete(offset);
  Disowned(item);
  EnumsDeleted(fEnums, x, offset);
  // Search reached x on each level that x has, so its own widths shrink there, and on higher
  // levels those of the buckets that span it. Unlink relies on this having been done.
  for (int l = 0; l < fLevel; ++l)
    AddWidth(path.Node[l], l, -1, "TSkipList.Delete: guard width broken");
  --fCount;
  fCache = nullptr;
  if (empties) {
    Unlink(x, pred);
    return item;
  }
  if (x->List.Count() < kJoinBelow) {
    TSkipListBucket* next = x->Level[0].Next;
    TSkipListBucket* prev = x->Prev;
    // A join with the bucket after is tried first, then one with the bucket before, whose start is
    // `position` minus its item count. If neither fits the capacity, the short bucket stays as it
    // is.
    if (next != fTrailer && x->List.Count() + next->List.Count() <= kBucketCapacity)
      JoinNext(x, position);
    else if (prev && prev->List.Count() + x->List.Count() <= kBucketCapacity)
      JoinNext(prev, position - prev->List.Count());
  }
  return item;
}

void* TUnrolledSkipList::Get(int index) {
  if (index < 0 || index >= fCount)
    AssertionFailed(
        QString::asprintf("TSmartList.Get(%d): index out of range 0-%d", index, fCount - 1));
  int offset;
  TSkipListBucket* bucket = BucketFor(index, offset);
  return bucket->List.Get(offset);
}

void TUnrolledSkipList::Put(int index, void* item) {
  if (index < 0 || index >= fCount)
    AssertionFailed(
        QString::asprintf("TSmartList.Put(%d): index out of range 0-%d", index, fCount - 1));
  int offset;
  TSkipListBucket* bucket = BucketFor(index, offset);
  Disowned(bucket->List.Get(offset));
  bucket->List.Put(offset, item);
  if (fKeyOf)
    bucket->Keys.Put(offset, KeyOf(item));
  Owned(item, bucket, offset);
}

void TUnrolledSkipList::CopyTo(std::vector<void*>& items) const {
  items.reserve(items.size() + size_t(fCount));
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
    for (int i = 0; i < b->List.Count(); ++i)
      items.push_back(b->List.At(i));
}

int TUnrolledSkipList::IndexOf(void* item) const {
  int position = 0;
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next) {
    const int index = b->List.IndexOf(item);
    if (index >= 0)
      return position + index;
    position += b->List.Count();
  }
  return -1;
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
bool TUnrolledSkipList::Find(void* item, int& index, TComparator comparer) {
  // The walk: at each level, from the top, move on while the first item of the next bucket
  // orders before Item; then the first position not before Item lies in the bucket reached
  // (after its first item) or is the first item of the bucket after it. Positions come from
  // the widths passed on the way, so no item is read by index.
  index = 0;
  if (fCount == 0)
    return false;
  TSkipListBucket* node = fHeader;
  int rank = 0;
  TSkipListBucket* compared = nullptr; // the bucket whose first item was compared last
  int comparedResult = 1;
  for (int level = fLevel - 1; level >= 0; --level) {
    for (;;) {
      TSkipListBucket* next = node->Level[level].Next;
      if (next == fTrailer || next->List.Count() == 0)
        break;
      // The same bucket is often next on several levels, so its first item is compared once and
      // the result kept.
      if (next != compared) {
        compared = next;
        comparedResult = comparer(next->List.At(0), item);
      }
      if (comparedResult >= 0)
        break;
      rank += node->Level[level].Width;
      node = next;
    }
  }
  // The result at the first position after the bucket reached, when it was compared.
  TSkipListBucket* after = node == fHeader ? fFirst : node->Level[0].Next;
  // If the search below finds no item in the bucket at or after `item`, the answer is the first
  // item of the following bucket, and this result tells whether it is equal.
  int result = after == compared ? comparedResult : 1;
  if (node == fHeader)
    return result == 0;
  // The first item of the bucket is known to order before `item`. With buckets 10 20 30 and 40 50
  // and 40 sought, the loop runs low up to 3, and the result kept for 40 makes index 3 a match.
  int low = 1;
  int high = node->List.Count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    // The items are pointers to what the comparison reads: fetching both possible next
    // probes while this one is compared hides part of the memory latency.
    if (high - low > 2) {
      __builtin_prefetch(node->List.At(low + (mid - low) / 2));
      __builtin_prefetch(node->List.At(mid + 1 + (high - mid - 1) / 2));
    }
    const int c = comparer(node->List.At(mid), item);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
      result = c;
    }
  }
  index = rank + low;
  return result == 0;
}

// Keys are read from the items here and when an item is inserted or put. An item whose key changes
// while it is in the list therefore needs to be put again, or the keys set anew. A null function
// drops all the keys.
void TUnrolledSkipList::SetKeys(TKeyFunction function, const void* context) {
  fKeyOf = function;
  fKeyContext = context;
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next) {
    b->Keys.Clear();
    if (!fKeyOf)
      continue;
    b->Keys.SetCapacity(std::max(b->List.Capacity(), b->List.Count()));
    for (int i = 0; i < b->List.Count(); ++i)
      b->Keys.Add(KeyOf(b->List.At(i)));
  }
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
bool TUnrolledSkipList::StrictlyAscending(TComparator comparer) {
  // Without keys each key counts as 0, so every pair of neighbours goes to the comparer. With keys
  // only pairs of equal keys do, which requires keys that order the items as the comparer does.
  void* previous = nullptr;
  int64_t previousKey = 0;
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
    for (int i = 0; i < b->List.Count(); ++i) {
      void* item = b->List.At(i);
      const int64_t key = fKeyOf ? KeyAt(b, i) : 0;
      if (previous) {
        if (key < previousKey)
          return false;
        if (key == previousKey && comparer(previous, item) >= 0)
          return false;
      }
      previous = item;
      previousKey = key;
    }
  return true;
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
bool TUnrolledSkipList::FindKeyed(void* item, int64_t key, int& index, TComparator comparer) {
  check(fKeyOf != nullptr, "TUnrolledSkipList.FindKeyed: the list keeps no keys");
  // The walk of Find, with the keys standing in for the items wherever they differ.
  auto compare = [&](const TSkipListBucket* bucket, int offset) {
    void* probe = bucket->List.At(offset);
    // When the probe is `item` itself, the kept key is not consulted and the comparer decides. For
    // key 7, probes with keys 5 and 9 are settled as -1 and 1 without reading an item; another 7
    // goes to the comparer.
    if (probe != item) {
      const int64_t probeKey = KeyAt(bucket, offset);
      if (probeKey != key)
        return probeKey < key ? -1 : 1;
    }
    return comparer(probe, item);
  };
  index = 0;
  if (fCount == 0)
    return false;
  TSkipListBucket* node = fHeader;
  int rank = 0;
  TSkipListBucket* compared = nullptr;
  int comparedResult = 1;
  for (int level = fLevel - 1; level >= 0; --level) {
    for (;;) {
      TSkipListBucket* next = node->Level[level].Next;
      if (next == fTrailer || next->List.Count() == 0)
        break;
      if (next != compared) {
        compared = next;
        comparedResult = compare(next, 0);
      }
      if (comparedResult >= 0)
        break;
      rank += node->Level[level].Width;
      node = next;
    }
  }
  TSkipListBucket* after = node == fHeader ? fFirst : node->Level[0].Next;
  int result = after == compared ? comparedResult : 1;
  if (node == fHeader)
    return result == 0;
  int low = 1;
  int high = node->List.Count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    const int c = compare(node, mid);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
      result = c;
    }
  }
  index = rank + low;
  return result == 0;
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
void TUnrolledSkipList::Sort(TComparator comparer, int maximumThreadCount) {
  // Sorting rebuilds all the buckets, so a position held by an enumerator would lose its meaning.
  // The check applies to short lists too.
  check(fEnums.empty(), "TUnrolledSkipList.Sort: not allowed while enumerators still alive");
  if (fCount <= 1)
    return;
  // Lists with keys are sorted on the calling thread; `maximumThreadCount` has no effect for them.
  if (fKeyOf) {
    SortKeyed(comparer);
    return;
  }
  TPointerList items;
  items.reserve(size_t(fCount));
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
    for (int i = 0; i < b->List.Count(); ++i)
      items.push_back(b->List.Get(i));
  ParallelSort(items, 0, fCount - 1, comparer, maximumThreadCount);
  // The sorted copy holds the items while the list is emptied. Adding them in order takes the
  // append path and leaves full buckets.
  Clear();
  for (void* item : items)
    Add(item);
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
void TUnrolledSkipList::SortKeyed(TComparator comparer) {
  // The kept keys with their items, sorted by key and, among equal keys only, by the
  // comparer: the keys agree with it, so this is the order a stable sort by the comparer
  // gives, and most comparisons read no item.
  struct TKeyed {
    int64_t Key;
    void* Item;
  };
  std::vector<TKeyed> keyed;
  keyed.reserve(size_t(fCount));
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
    for (int i = 0; i < b->List.Count(); ++i)
      keyed.push_back({KeyAt(b, i), b->List.At(i)});
  // Equal items keep the order they had, since the sort is stable.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
    if (a.Key != b.Key)
      return a.Key < b.Key;
    return comparer(a.Item, b.Item) < 0;
  });
  // Put back with the keys already at hand.
  struct TRestore {
    TUnrolledSkipList* list;
    TKeyFunction function;
    const void* context;
    // Runs on every way out, also when an exception leaves the loop below, so the list does not
    // keep a pointer to the local `current`.
    ~TRestore() {
      list->fKeyOf = function;
      list->fKeyContext = context;
    }
  } restore{this, fKeyOf, fKeyContext};
  int64_t current = 0;
  // While the items are added back, the key function ignores the item and returns `current`, which
  // the loop sets before each Add. This saves reading each item again for its key.
  fKeyOf = [](const void* context, void*) { return *static_cast<const int64_t*>(context); };
  fKeyContext = &current;
  Clear();
  for (const TKeyed& entry : keyed) {
    current = entry.Key;
    Add(entry.Item);
  }
}

std::shared_ptr<IListEnumerator>
TUnrolledSkipList::GetEnumerator(TListEnumeratorDirection direction) {
  return std::make_shared<TUnrolledSkipListEnumerator>(this, direction);
}

void TUnrolledSkipList::Clear() {
  TSkipListBucket* bucket = fFirst;
  while (bucket != fTrailer) {
    TSkipListBucket* next = bucket->Level[0].Next;
    FreeBucket(bucket);
    bucket = next;
  }
  // All levels are reset, since the buckets that the header pointed to are gone.
  for (int l = 0; l < kMaxLevel; ++l)
    fHeader->Level[l] = {fTrailer, kGuard};
  fFirst = fLast = NewBucket(1);
  fFirst->List.SetCapacity(kBucketCapacity);
  fHeader->Level[0] = {fFirst, 0};
  fFirst->Level[0] = {fTrailer, kGuard};
  fLevel = 1;
  fCount = 0;
  fCache = nullptr;
  fOwnersValid = false;
  // The freed Ids are handed out again at once, so words still stored in items would name the
  // wrong buckets. A new epoch makes them all stale without visiting the items.
  fEpoch = NextLinkEpoch();
  EnumsReset(fEnums, fFirst);
  for (TListEnumeratorState* e : fEnums)
    if (e->Order == ledReverse)
      e->Offset = 0;
}

int TUnrolledSkipList::BucketCount() const {
  int count = 0;
  for (TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
    ++count;
  return count;
}

// Checks the structure from scratch: bucket sizes and back links, kept keys against freshly
// computed ones, and on each level both the order of the chain and its widths. It visits every
// item when keys are kept and hashes every bucket.
bool TUnrolledSkipList::IsConsistent() const {
  if (fLevel < 1 || fLevel > kMaxLevel)
    return false;
  if (fHeader->Level[0].Next != fFirst || fHeader->Level[0].Width != 0 || fFirst->Prev)
    return false;
  // Positions of every bucket's first item, in level-0 order.
  std::unordered_map<const TSkipListBucket*, std::pair<int, int>> place; // order, position
  std::vector<const TSkipListBucket*> order;
  int position = 0;
  const TSkipListBucket* prev = nullptr;
  for (const TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next) {
    if (!b || b->Prev != prev || b->LevelCount < 1 || b->LevelCount > fLevel)
      return false;
    const int count = b->List.Count();
    if (count > kBucketLimit || (count == 0 && !(b == fFirst && b == fLast)))
      return false;
    if (fKeyOf) {
      if (b->Keys.Count() != count)
        return false;
      for (int i = 0; i < count; ++i)
        if (b->Keys.At(i) != KeyOf(b->List.At(i)))
          return false;
    }
    place[b] = {int(order.size()), position};
    order.push_back(b);
    position += count;
    prev = b;
  }
  if (prev != fLast || position != fCount)
    return false;
  // The header counts as starting at index 0, like the first bucket, so the widths of its links
  // are plain start indices.
  place[fHeader] = {-1, 0};
  place[fTrailer] = {int(order.size()), fCount};

  for (int l = 0; l < kMaxLevel; ++l) {
    if (l >= fLevel) {
      if (fHeader->Level[l].Next != fTrailer || fHeader->Level[l].Width < kGuardFloor)
        return false;
      continue;
    }
    // The level-l chain visits, in order, exactly the buckets that have more than l levels.
    size_t expected = 0;
    const TSkipListBucket* x = fHeader;
    while (x != fTrailer) {
      const TBucketLevel& link = x->Level[l];
      while (expected < order.size() && order[expected]->LevelCount <= l)
        ++expected;
      const TSkipListBucket* wanted = expected < order.size() ? order[expected] : fTrailer;
      if (link.Next != wanted)
        return false;
      if (link.Next == fTrailer) {
        if (link.Width < kGuardFloor || link.Width > kGuard)
          return false;
      } else if (link.Width != place[link.Next].second - place[x].second) {
        return false;
      }
      x = link.Next;
      ++expected;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TPointerSet

namespace {
// Slot values 0 and 1 are reserved as marks of the table, so these two cannot be items.
inline bool Stored(void* slot) {
  return reinterpret_cast<uintptr_t>(slot) > 1;
}
} // namespace

TPointerSet::TPointerSet(int initialSize) {
  fInitialSize = 89;
  // Sizes follow 89, 179, 359 and so on: a request for 200 gives 359. The set does not shrink
  // below the size chosen here.
  while (fInitialSize < initialSize && fInitialSize < kMaxDequeCapacity)
    fInitialSize = fInitialSize * 2 + 1;
  fItems.Reset(size_t(fInitialSize));
}

void TPointerSet::Rehash(int newSize) {
  fItems.Rehash(size_t(newSize));
  fCachedIndex = -1;
  fCachedSlot = -1;
}

void TPointerSet::Shrink() {
  // (size - 1) / 2 undoes one growth step exactly, 359 to 179. Shrinking starts below a quarter
  // full while growing starts at three quarters, so a few adds and removes do not make the table
  // swing between two sizes.
  while (Size() > fInitialSize && Count() < Size() / 4)
    Rehash((Size() - 1) / 2);
}

void TPointerSet::SetSize(int value) {
  int size = Size();
  // `value` is a number of items, not of slots: 100 items need 179 slots, as 400 > 267 but 400 <=
  // 537. The table only grows here.
  while (4LL * value > 3LL * size && size < kMaxDequeCapacity)
    size = size * 2 + 1;
  if (size != Size())
    Rehash(size);
}

bool TPointerSet::Append(void* item) {
  check(!fLockResize, "Appending is not allowed while in ForEach");
  check(Stored(item), "TPointerSet.Append: nil and 1 cannot be stored");
  // Makes room before the insert, even if the item turns out to be present already. With 89 slots
  // this happens once 67 items are stored, as 268 >= 267.
  if (4LL * Count() >= 3LL * Size())
    Rehash(Size() * 2 + 1);
  if (!fItems.Insert(item).second)
    return false;
  fCachedIndex = -1;
  fCachedSlot = -1;
  return true;
}

bool TPointerSet::Remove(void* item) {
  // Shrinks by one step at most, before the search, so that the slot found below belongs to the
  // current table. During ForEach this is put off until the walk is over.
  if (!fLockResize && Size() > fInitialSize && Count() < Size() / 4)
    Rehash((Size() - 1) / 2);
  if (!Stored(item))
    return false;
  const size_t slot = fItems.Find(item);
  if (slot == fItems.Capacity())
    return false;
  fItems.Erase(slot);
  fCachedIndex = -1;
  fCachedSlot = -1;
  return true;
}

bool TPointerSet::Contains(void* item) const {
  return Stored(item) && fItems.Find(item) < fItems.Capacity();
}

void TPointerSet::ForEach(const TForEachCallback& callback) {
  struct Lock {
    bool& flag;
    // The old value is restored rather than false, so that a ForEach nested in a callback does not
    // lift the lock of the outer one.
    bool saved;
    explicit Lock(bool& f) : flag(f), saved(f) { flag = true; }
    ~Lock() { flag = saved; }
  };
  // A removal moves later items of its run back, so the walk goes over a copy of the items
  // held at its start; once anything has been removed, each is looked up before its call.
  std::vector<void*> items;
  items.reserve(size_t(Count()));
  for (size_t slot = 0; slot < fItems.Capacity(); ++slot)
    if (Stored(fItems.At(slot)))
      items.push_back(fItems.At(slot));
  {
    Lock lock(fLockResize);
    for (void* item : items)
      if (Count() == int(items.size()) || Contains(item))
        callback(item);
  }
  // Only the outermost walk catches up on the shrinking that Remove put off.
  if (!fLockResize)
    Shrink();
}

// Numbers the items in slot order, so an Append, a Remove or a resize may give an item a different
// index. The last index and its slot are remembered, which makes a loop over consecutive indices,
// up or down, cheap.
void* TPointerSet::GetItem(int index) {
  if (index < 0 || index >= Count())
    throw Exception(QString::asprintf(
        "Invalid index in TPointerSet.GetItem(%d). Valid range %d..%d", index, 0, Count() - 1));
  int slot;
  if (fCachedIndex >= 0 && index == fCachedIndex) {
    slot = fCachedSlot;
  } else if (fCachedIndex >= 0 && index == fCachedIndex + 1) {
    slot = fCachedSlot + 1;
    // Ends inside the table, because a valid index above the remembered one means that another
    // stored item follows.
    while (!Stored(fItems.At(size_t(slot))))
      ++slot;
  } else if (fCachedIndex >= 0 && index == fCachedIndex - 1) {
    slot = fCachedSlot - 1;
    while (!Stored(fItems.At(size_t(slot))))
      --slot;
  } else if (index < Count() / 2) {
    // For any other index the stored items are counted from the nearer end. With 10 items, index 3
    // is counted up from slot 0, and index 8 down from the last slot.
    int seen = -1;
    slot = -1;
    while (seen < index)
      if (Stored(fItems.At(size_t(++slot))))
        ++seen;
  } else {
    int seen = Count();
    slot = Size();
    while (seen > index)
      if (Stored(fItems.At(size_t(--slot))))
        --seen;
  }
  fCachedIndex = index;
  fCachedSlot = slot;
  return fItems.At(size_t(slot));
}

void TPointerSet::Clear() {
  // Goes back to the initial size, so a set that had grown gives up its larger table.
  fItems.Reset(size_t(fInitialSize));
  fCachedIndex = -1;
  fCachedSlot = -1;
}
