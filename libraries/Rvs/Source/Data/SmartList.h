#pragma once
// Containers of untyped pointers for view storages, record sets and job queues:
// TSmartList (a list kept in linked buckets), TDeque (a ring buffer with indexed access),
// TUnrolledSkipList (an indexable skip list whose nodes are buckets of about a thousand
// items) and TPointerSet (an open-addressing hash set). None of them owns its items, and
// none takes a lock: each belongs to one thread at a time.

#include "OpenHashSet.h"
#include "SortUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

enum TListEnumeratorDirection { ledForward, ledReverse };

class IListEnumerator {
 public:
  virtual ~IListEnumerator() = default;
  virtual void* GetCurrent() const = 0;
  void* Current() const { return GetCurrent(); }
  virtual bool MoveNext() = 0;
};

// The position of a live enumerator: a bucket and the offset of the current item in it
// (-1 before the first item of a forward walk, the bucket's count after the last item of a
// reverse walk). Its container moves it when items move, so it keeps its place.
struct TListEnumeratorState {
  void* Owner = nullptr; // the container; nil once the container is gone
  TListEnumeratorDirection Order = ledForward;
  void* Bucket = nullptr;
  int Offset = 0;
};

// ---------------------------------------------------------------------------------------------

class TSmartList;

class TSmartListEnumerator : public IListEnumerator {
 public:
  TSmartListEnumerator(TSmartList* items, TListEnumeratorDirection order);
  ~TSmartListEnumerator() override;
  void* GetCurrent() const override;
  bool MoveNext() override;

 private:
  friend class TSmartList;
  TListEnumeratorState fState;
};

// A list kept in linked buckets. Only the tail bucket is ever split; a bucket that falls to
// BucketReleaseLength items or fewer is joined into a neighbour. There is always at least one
// bucket, and only a lone bucket may be empty.
class TSmartList {
 public:
  TSmartList(int aBucketDefaultLength, int aBucketReleaseLength);
  ~TSmartList();
  TSmartList(const TSmartList&) = delete;
  TSmartList& operator=(const TSmartList&) = delete;

  int Count() const { return fTotal; }
  int BucketDefaultLength() const { return fBucketDefaultLength; }
  int BucketReleaseLength() const { return fBucketReleaseLength; }
  int BucketCount() const;

  void Insert(int index, void* value);
  void Add(void* value) { Insert(fTotal, value); }
  void Delete(int index);
  void* GetItem(int index) const;
  void* operator[](int index) const { return GetItem(index); }
  void Clear();
  // Unstable quicksort.
  void Sort(TComparator comparer);
  std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction = ledForward);

  // True when counts, links and bucket sizes hold.
  bool IsConsistent() const;

 private:
  friend class TSmartListEnumerator;
  struct TListBucket {
    std::vector<void*> Items;
    TListBucket* fNext = nullptr;
    TListBucket* fPrev = nullptr;
  };
  TListBucket* NewBucket();
  TListBucket* Locate(int index, int& offset) const;
  void Unlink(TListBucket* bucket);
  void JoinInto(TListBucket* target, TListBucket* source);

  int fTotal = 0;
  TListBucket* fHead = nullptr;
  TListBucket* fTail = nullptr;
  std::vector<TListEnumeratorState*> fEnums;
  int fBucketDefaultLength;
  int fBucketReleaseLength;
};

// ---------------------------------------------------------------------------------------------

// A ring buffer with indexed access: item i lies in slot (Head + i) mod Capacity.
class TDeque {
 public:
  TDeque() = default;
  virtual ~TDeque();
  TDeque(const TDeque&) = delete;
  TDeque& operator=(const TDeque&) = delete;

  int Count() const { return fCount; }
  void SetCount(int value);
  int Capacity() const { return fCapacity; }
  void SetCapacity(int value);

  int Add(void* item);
  int AddFirst(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  void* First() const { return Get(0); }
  void* Last() const { return Get(fCount - 1); }
  void* PopFirst();
  void* PopLast();
  int IndexOf(void* item) const;
  int Remove(void* item);
  void* Extract(void* item);
  // Binary search of a sorted deque: true when found, Index then the first equal item;
  // otherwise Index is the insertion place.
  bool Find(void* item, int& index, TComparator comparer) const;
  void Append(const TDeque& source);
  // Puts Source's items before the first item, in Source's order.
  void Prepand(const TDeque& source);
  void Sort(TComparator comparer, int maximumThreadCount = 0);
  // Copies Count items from Index on to Dest.
  void CopyItems(int index, int count, void** dest) const;
  virtual void Clear();

 private:
  friend class TUnrolledSkipList;
  void Grow();
  int Slot(int index) const {
    const int slot = fHead + index;
    return slot >= fCapacity ? slot - fCapacity : slot;
  }
  // Get without the range check, for callers that stay within 0..Count-1.
  void* At(int index) const { return fList[size_t(Slot(index))]; }

  std::unique_ptr<void*[]> fList;
  int fHead = 0;
  int fCount = 0;
  int fCapacity = 0;
};

// ---------------------------------------------------------------------------------------------

class TUnrolledSkipList;

class TUnrolledSkipListEnumerator : public IListEnumerator {
 public:
  TUnrolledSkipListEnumerator(TUnrolledSkipList* items, TListEnumeratorDirection order);
  ~TUnrolledSkipListEnumerator() override;
  void* GetCurrent() const override;
  bool MoveNext() override;

 private:
  friend class TUnrolledSkipList;
  TListEnumeratorState fState;
};

// The one-bucket position cache of every skip list, on at start. Switch it off while
// comparisons on sorting threads read a skip list: with it off, reads write nothing.
void SetSkipListRememberLastNode(bool value);
bool SkipListRememberLastNode();

// An indexable skip list of buckets. Each bucket holds up to 1280 items in a deque and links
// forward at 1..10 levels; the width of a link counts the items from the bucket's first item
// up to the bucket it reaches. Links that reach the trailer carry a guard width instead.
class TUnrolledSkipList {
 public:
  static constexpr int kMaxLevel = 10;
  static constexpr int kBucketCapacity = 1024;
  static constexpr int kBucketLimit = 1280;

  TUnrolledSkipList();
  ~TUnrolledSkipList();
  TUnrolledSkipList(const TUnrolledSkipList&) = delete;
  TUnrolledSkipList& operator=(const TUnrolledSkipList&) = delete;

  int Count() const { return fCount; }
  int Add(void* item);
  void Insert(int index, void* item);
  // Gives the removed item.
  void* Delete(int index);
  void* Get(int index);
  void Put(int index, void* item);
  void* operator[](int index) { return Get(index); }
  int IndexOf(void* item) const;
  // Appends every item, first to last, to `items`.
  void CopyTo(std::vector<void*>& items) const;
  // Gives every item, first to last, to `visit` while it answers true; false when it
  // stopped early.
  template <class F> bool AllOf(F&& visit) const;
  bool Find(void* item, int& index, TComparator comparer);
  // Keeps, from now on, the bucket of every item, for PositionOf. Only for lists that hold
  // each item once.
  void TrackPositions();
  // The position of an item by its bucket, without comparing items: -1 when absent. The
  // list must track positions.
  int PositionOf(void* item);
  // Keeps the bucket of each item, while positions are tracked, in a word that the item
  // itself holds, where `function` gives one (null: the list's own map keeps it), so that
  // PositionOf reads it beside the item instead of looking the item up. Each list needs a
  // word of its own in every item it may hold; a word last written by another list, or by
  // this one before a Clear, reads as absent.
  using TLinkFunction = uint64_t* (*)(const void* context, void* item);
  void SetLinks(TLinkFunction function, const void* context);
  // A 64-bit key kept beside every item from now on (null: none), computed by `function`
  // when the item is stored, so that FindKeyed orders most items without reading them. The
  // keys must agree with the comparer FindKeyed is given: key(a) < key(b) means that a
  // orders before b.
  using TKeyFunction = int64_t (*)(const void* context, void* item);
  void SetKeys(TKeyFunction function, const void* context);
  bool HasKeys() const { return fKeyOf != nullptr; }
  // Find, ordering an item whose key differs from `key` by the keys alone; `item` itself,
  // where the list holds it, is always given to the comparer.
  bool FindKeyed(void* item, int64_t key, int& index, TComparator comparer);
  // Whether every item orders strictly after the one before it; kept keys that differ
  // decide without the comparer.
  bool StrictlyAscending(TComparator comparer);
  void Sort(TComparator comparer, int maximumThreadCount = 0);
  std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction = ledForward);
  void Clear();
  // True when every width is exact, every guard intact and every link and bucket sound.
  bool IsConsistent() const;
  int BucketCount() const;

 private:
  friend class TUnrolledSkipListEnumerator;
  struct TSkipListBucket;
  struct TBucketLevel {
    TSkipListBucket* Next;
    int Width;
  };
  struct TSkipListBucket {
    TDeque List;
    TDeque Keys; // the items' keys, position for position, while the list keeps keys
    TSkipListBucket* Prev = nullptr;
    int LevelCount = 0;
    uint32_t Id = 0; // 1-based place in fBuckets; 0 for the header and trailer
    TBucketLevel Level[kMaxLevel] = {};
  };
  // The last bucket at each level whose span holds a position, with the position of its
  // first item.
  struct TPath {
    TSkipListBucket* Node[kMaxLevel];
    int Rank[kMaxLevel];
  };

  TSkipListBucket* NewBucket(int levels);
  // Deletes a bucket that held items, giving back its place in fBuckets.
  void FreeBucket(TSkipListBucket* bucket);
  int RandomLevel();
  TSkipListBucket* Search(int index, TPath& path) const;
  TSkipListBucket* BucketFor(int index, int& offset);
  void Predecessors(TSkipListBucket* bucket, int positionValue, TSkipListBucket** pred) const;
  void AddWidth(TSkipListBucket* node, int level, int delta, const char* where);
  void Unlink(TSkipListBucket* bucket, TSkipListBucket** pred);
  void JoinNext(TSkipListBucket* bucket, int position);
  void SortKeyed(TComparator comparer);
  void CheckIndex(int index, int limit, const char* text) const;
  // The bucket of each item, while positions are tracked; rebuilt on first use after a
  // Clear.
  class TBucketMap;
  void Owned(void* item, TSkipListBucket* bucket, int offset) {
    if (fOwnersValid)
      OwnedBy(item, bucket, offset);
  }
  void Disowned(void* item) {
    if (fOwnersValid)
      Forget(item);
  }
  void OwnedBy(void* item, TSkipListBucket* bucket, int offset);
  void Forget(void* item);
  // The bucket and offset an item's link word records, or false when it records none of
  // this list's; `inMap` is set when the word sends the look-up to the map instead.
  bool LinkedBucket(uint64_t link, TSkipListBucket*& bucket, int& offset, bool& inMap) const;
  // A key deque holds the 64-bit keys in its pointer slots: they are never dereferenced.
  void* KeyOf(void* item) const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a key in a pointer slot, not an address
    return reinterpret_cast<void*>(uintptr_t(fKeyOf(fKeyContext, item)));
  }
  static int64_t KeyAt(const TSkipListBucket* bucket, int offset) {
    return int64_t(reinterpret_cast<uintptr_t>(bucket->Keys.At(offset)));
  }

  int fCount = 0;
  int fLevel = 1;
  TSkipListBucket* fHeader;
  TSkipListBucket* fTrailer;
  TSkipListBucket* fFirst;
  TSkipListBucket* fLast;
  std::vector<TListEnumeratorState*> fEnums;
  TSkipListBucket* fCache = nullptr;
  int fCacheOffset = 0;
  std::minstd_rand fRandom;
  std::unique_ptr<TBucketMap> fOwners;
  bool fOwnersValid = false;
  TKeyFunction fKeyOf = nullptr;
  const void* fKeyContext = nullptr;
  TLinkFunction fLinkOf = nullptr;
  const void* fLinkContext = nullptr;
  // The buckets that hold items by Id - 1 (null: a free place), with the free places.
  std::vector<TSkipListBucket*> fBuckets;
  std::vector<uint32_t> fFreeIds;
  // Link words carry the epoch they were written in: a new one for every list and every
  // Clear, so that no word written before counts.
  uint32_t fEpoch = 0;
};

template <class F> bool TUnrolledSkipList::AllOf(F&& visit) const {
  for (const TSkipListBucket* b = fFirst; b != fTrailer; b = b->Level[0].Next)
    for (int i = 0; i < b->List.Count(); ++i)
      if (!visit(b->List.At(i)))
        return false;
  return true;
}

// ---------------------------------------------------------------------------------------------

using TForEachCallback = std::function<void(void* item)>;

// An open-addressing hash set of pointers with linear probing. The pointers 0 (a free slot)
// and 1 cannot be stored.
class TPointerSet {
 public:
  explicit TPointerSet(int initialSize = 0);
  TPointerSet(const TPointerSet&) = delete;
  TPointerSet& operator=(const TPointerSet&) = delete;

  int Count() const { return int(fItems.Count()); }
  int Size() const { return int(fItems.Capacity()); }
  // Grows the table until three quarters of it holds Value items.
  void SetSize(int value);

  // False when the item is already present.
  bool Append(void* item);
  bool Remove(void* item);
  bool Contains(void* item) const;
  // Calls Callback for each item in slot order; Append is refused meanwhile, and Remove
  // is allowed: an item removed before its turn is not called.
  void ForEach(const TForEachCallback& callback);
  // The Index-th stored item in slot order.
  void* GetItem(int index);
  void* operator[](int index) { return GetItem(index); }
  void Clear();

 private:
  struct TTraits {
    using Slot = void*;
    using Key = void*;
    static bool IsFree(void* slot) { return !slot; }
    static void* KeyOf(void* slot) { return slot; }
    static size_t Home(void* item, size_t capacity) {
      const uint32_t key = uint32_t(reinterpret_cast<uintptr_t>(item) >> 3);
      return (key * 2654435761u) % uint32_t(capacity);
    }
  };

  void Rehash(int newSize);
  void Shrink();

  int fCachedIndex = -1;
  int fCachedSlot = -1;
  int fInitialSize = 0;
  TOpenHashSet<TTraits> fItems;
  bool fLockResize = false;
};
