#pragma once
// The record list of a table, ordered by row identifier, and the swapper hooks.
//
// Records are held in an unrolled skip list. Row identifiers are handed out on insert, so a
// list that was only ever appended to (rloRowID) is in ascending row-identifier order and is
// searched by bisection.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/SmartList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TRvsCustomTable;
class TRvsRecord;

enum TRvsRecordListOrder : uint8_t { rloRowID, rloMixed };

// A list of records that owns them and announces their inserts and deletes.
class TRvsRecordList : public TRvsList {
 public:
  explicit TRvsRecordList(TRvsItem* aOwner) : TRvsList(aOwner, true, false) {}
  TRvsRecord* Records(int index) const;
};

class TRvsTableRecordList : public TRvsRecordList {
 public:
  explicit TRvsTableRecordList(TRvsCustomTable* aTable);
  ~TRvsTableRecordList() override;

  TRvsCustomTable* Table() const { return fTable; }
  TRvsRecordListOrder Order() const { return fOrder; }

  // Appends the record through the announcing insert (unannounced where the table says no
  // one would hear it); on failure the caller keeps it.
  void Add(TRvsRecord* row);
  // A new record of the table from values in column order, appended; freed when adding
  // raises.
  TRvsRecord* Add(const std::vector<Variant>& values);
  // The record whose primary key equals the values, or null.
  TRvsRecord* Find(const std::vector<Variant>& values);
  // Null for $FFFFFFFF and for an unknown id; raises in rloMixed order.
  TRvsRecord* FindRowID(uint32_t rowID);

  // Checks that the record may go, then the announcing delete, which frees it.
  void DeleteAt(int index) override;

  std::shared_ptr<IListEnumerator>
  GetRecordEnumerator(TListEnumeratorDirection direction = ledForward);

  TRvsItem* GetItem(int index) const override;
  int GetCount() const override { return fRows->Count(); }
  int IndexOf(TRvsItem* item) const override;
  void SetLimit(int newLimit) override;
  void InsertItem(int index, TRvsItem* item) override;
  void Delete(int index) override;
  // Would break the row-identifier order: a programming error.
  void MoveItem(int curIndex, int newIndex) override;
  void Clear() override;
  // While the table is destroyed or emptied and nothing hears of record events (views are
  // off then, and no observer is registered), the records go at once, without an
  // announcement each; otherwise one by one from the last.
  void RemoveAll() override;

  void DispatchEvent(const TNotification& event) override;

 private:
  std::unique_ptr<TUnrolledSkipList> fRows;
  TRvsRecordListOrder fOrder = rloRowID;
  TRvsCustomTable* fTable;
};

// Told of every record that comes, goes, is edited, posted or cancelled. Records are kept
// in memory; the counters are those a swap file would use.
class TRvsSwapper {
 public:
  explicit TRvsSwapper(TRvsCustomTable* aTable) : fTable(aTable) {}

  TRvsCustomTable* Table() const { return fTable; }
  const QString& FileName() const { return fFileName; }

  void RecordAdded(TRvsRecord* row);
  void RecordRemoved(TRvsRecord* row);
  void BeforeEdit(TRvsRecord* row);
  void RecordPosted(TRvsRecord* row);
  void RecordCancelled(TRvsRecord* row);
  // Forgets every record (the table is being emptied).
  void Reset();

  TRvsRecord* CurrentEditingRecord() const { return fCurrentEditing; }
  int MaxRecordsInMemory() const { return fMaxRecordsInMemory; }
  int CachedRecordsBatch() const { return fCachedRecordsBatch; }
  int CachedRecordsCount() const { return fCachedRecordsCount; }

 private:
  QString fFileName;
  TRvsCustomTable* fTable;
  TRvsRecord* fCurrentEditing = nullptr;
  int64_t fCurrentEditingOffset = -1;
  TRvsRecord* fLastLoadedRecord = nullptr;
  int fMaxRecordsInMemory = 0;
  int fCachedRecordsBatch = 1024;
  int fCachedRecordsCount = 0;
};
