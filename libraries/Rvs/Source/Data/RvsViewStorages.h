#pragma once
// View storages: the records of one view in view order, with positional insert, delete and
// move, the position of a given record, a binary search by key and a sort.
//
// Four storages exist: list (array with a row-id index), tree (implicit treap with a row-id
// hash), lite (bucketed list) and skip (unrolled skip list, what the default factory gives).
// A storage reads its view's comparison through TRvsView::GetComparer and its rebuild flag.

#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Data/SmartList.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCardinalHash;
class TCartesianTree;
class TRvsCustomTable;
class TRvsRecord;
class TRvsTable;
class TRvsView;

// The record collection of a storage.
class TRvsViewRecords {
 public:
  virtual ~TRvsViewRecords() = default;
  virtual int Count() const = 0;
  virtual TRvsRecord* GetItem(int index) const = 0;
  TRvsRecord* operator[](int index) const { return GetItem(index); }
  // Direction 0 (ledForward) first to last, 1 (ledReverse) last to first.
  virtual std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction) = 0;
};

class TRvsViewStorage {
 public:
  TRvsViewStorage() = default;
  virtual ~TRvsViewStorage() = default;
  TRvsViewStorage(const TRvsViewStorage&) = delete;
  TRvsViewStorage& operator=(const TRvsViewStorage&) = delete;

  TRvsView* Owner() const { return fOwner; }
  void SetOwner(TRvsView* owner) { fOwner = owner; }
  int Count() const { return Records()->Count(); }
  TRvsRecord* Item(int index) const { return Records()->GetItem(index); }

  virtual TRvsViewRecords* Records() const = 0;
  virtual void Clear() = 0;
  virtual void Append(TRvsRecord* row) = 0;
  virtual void Insert(int recNo, TRvsRecord* row) = 0;
  virtual void Delete(int recNo) = 0;
  // Moves one record; NewRecNo counts after the record has left OldRecNo.
  virtual void Switch(int oldRecNo, int newRecNo) = 0;
  // The record's position, or -1.
  virtual int Find(TRvsRecord* row) = 0;
  // Binary search from the last hit. Count > 0. Found records set `index`; a miss sets it
  // to the insertion point under loNearest and leaves it otherwise.
  virtual void Search(TRvsRecord* keyRow, TRvsLocateOptions options, TRvsCompareOptions comparison,
                      int& index, bool& found);
  virtual void Sort(TRvsCompareOptions options, bool rebuild) = 0;
  // After a rebuild.
  virtual void Prepared() { fCacheValid = false; }

  // Lets the storage keep each record's place in the record's link word `slot` (see
  // TRvsRecord::ViewLink), for the records of `table`; storages that find records by other
  // means ignore it.
  virtual void UseRecordLinks(const TRvsCustomTable* /*table*/, int /*slot*/) {}

  int SearchHint() const { return fSearchHint; }
  // Fills the find cache with a position found by other means.
  void Remember(TRvsRecord* row, int recNo) { RememberFind(row, recNo); }

 protected:
  // A find that misses falls back to a scan when the view compares by columns whose values
  // can change without notice (computed on read), so that a record never stays behind.
  int FindChecked(TRvsRecord* row, int found);
  bool CachedFind(TRvsRecord* row, int& recNo) const;
  int RememberFind(TRvsRecord* row, int recNo);
  // Stepping over records equal to the key (see Search).
  int StepEqual(TRvsRecord* keyRow, int position, bool forward, bool noKeyRow,
                TRvsCompareOptions comparison);

  TRvsView* fOwner = nullptr;
  int fSearchHint = 0;
  uint32_t fCacheRowID = 0;
  int fCacheRecNo = -1;
  bool fCacheValid = false;
};

class IRvsStorageFactory : public virtual IInterface {
 public:
  virtual int ExpectedCount(TRvsTable* table) = 0;
  virtual std::unique_ptr<TRvsViewStorage> CreateStorage(TRvsTable* table) = 0;
};

// Gives every view a skip storage.
class TRvsStorageFactory : public IRvsStorageFactory {
 public:
  int ExpectedCount(TRvsTable* table) override;
  std::unique_ptr<TRvsViewStorage> CreateStorage(TRvsTable* table) override;
};

// ----- list storage -------------------------------------------------------------------------

struct TRvsRecordIndex {
  uint32_t RowID;
  int RecNo;
};

class TRvsViewRecordList : public TRvsViewRecords {
 public:
  int Count() const override { return int(fItems.size()); }
  TRvsRecord* GetItem(int index) const override;
  std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction) override;
  std::vector<TRvsRecord*> fItems;
};

class TRvsViewStorageList : public TRvsViewStorage {
 public:
  TRvsViewStorageList();
  TRvsViewRecords* Records() const override { return fRecords.get(); }
  void Clear() override;
  void Append(TRvsRecord* row) override { Insert(Count(), row); }
  void Insert(int recNo, TRvsRecord* row) override;
  void Delete(int recNo) override;
  void Switch(int oldRecNo, int newRecNo) override;
  int Find(TRvsRecord* row) override;
  void Sort(TRvsCompareOptions options, bool rebuild) override;
  void Prepared() override;

  // The length of the row-id index (its capacity).
  int IndexLength() const { return int(fIndices.size()); }

 private:
  // Exact: the entry of `rowID` or -1; insert mode: where it belongs.
  int SearchRowID(uint32_t rowID, bool exact) const;
  bool Rebuilding() const;

  std::unique_ptr<TRvsViewRecordList> fRecords;
  std::vector<TRvsRecordIndex> fIndices; // its size is the capacity
  int fIndexCount = 0;
};

// ----- tree storage -------------------------------------------------------------------------

class TRvsViewRecordTree : public TRvsViewRecords {
 public:
  TRvsViewRecordTree();
  ~TRvsViewRecordTree() override;
  int Count() const override;
  TRvsRecord* GetItem(int index) const override;
  std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction) override;
  std::unique_ptr<TCartesianTree> fItems;
};

class TRvsViewStorageTree : public TRvsViewStorage {
 public:
  explicit TRvsViewStorageTree(int bucketCount = 4096);
  ~TRvsViewStorageTree() override;
  TRvsViewRecords* Records() const override { return fRecords.get(); }
  void Clear() override;
  void Append(TRvsRecord* row) override;
  void Insert(int recNo, TRvsRecord* row) override;
  void Delete(int recNo) override;
  void Switch(int oldRecNo, int newRecNo) override;
  int Find(TRvsRecord* row) override;
  void Sort(TRvsCompareOptions options, bool rebuild) override;

 private:
  std::unique_ptr<TRvsViewRecordTree> fRecords;
  std::unique_ptr<TCardinalHash> fIndices;
  int fBucketCount;
};

// ----- lite storage -------------------------------------------------------------------------

class TRvsViewRecordLite : public TRvsViewRecords {
 public:
  TRvsViewRecordLite();
  int Count() const override { return fItems.Count(); }
  TRvsRecord* GetItem(int index) const override;
  std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction) override;
  TSmartList fItems;
};

class TRvsViewStorageLite : public TRvsViewStorage {
 public:
  TRvsViewStorageLite();
  TRvsViewRecords* Records() const override { return fRecords.get(); }
  void Clear() override;
  void Append(TRvsRecord* row) override { Insert(Count(), row); }
  void Insert(int recNo, TRvsRecord* row) override;
  void Delete(int recNo) override;
  void Switch(int oldRecNo, int newRecNo) override;
  int Find(TRvsRecord* row) override;
  void Sort(TRvsCompareOptions options, bool rebuild) override;

 private:
  std::unique_ptr<TRvsViewRecordLite> fRecords;
};

// ----- skip storage -------------------------------------------------------------------------

class TRvsViewRecordSkip : public TRvsViewRecords {
 public:
  int Count() const override { return fItems.Count(); }
  TRvsRecord* GetItem(int index) const override;
  std::shared_ptr<IListEnumerator> GetEnumerator(TListEnumeratorDirection direction) override;
  mutable TUnrolledSkipList fItems;
};

class TRvsViewStorageSkip : public TRvsViewStorage {
 public:
  TRvsViewStorageSkip();
  TRvsViewRecords* Records() const override { return fRecords.get(); }
  void Clear() override;
  void Append(TRvsRecord* row) override { Insert(Count(), row); }
  void Insert(int recNo, TRvsRecord* row) override;
  void Delete(int recNo) override;
  void Switch(int oldRecNo, int newRecNo) override;
  int Find(TRvsRecord* row) override;
  void Search(TRvsRecord* keyRow, TRvsLocateOptions options, TRvsCompareOptions comparison,
              int& index, bool& found) override;
  void Sort(TRvsCompareOptions options, bool rebuild) override;
  void UseRecordLinks(const TRvsCustomTable* table, int slot) override;

 private:
  friend class TRvsView; // keeps the view's order prefix beside each record

  static uint64_t* RecordLink(const void* context, void* item);

  // The search by a walk of the skip list's buckets (no read by position), for the searches
  // whose answer is one position: false when the base search must run instead.
  bool WalkSearch(TRvsRecord* keyRow, TRvsLocateOptions options, TRvsCompareOptions comparison,
                  int& index, bool& found);

  std::unique_ptr<TRvsViewRecordSkip> fRecords;
  const TRvsCustomTable* fLinkTable = nullptr;
  int fLinkSlot = -1;
};
