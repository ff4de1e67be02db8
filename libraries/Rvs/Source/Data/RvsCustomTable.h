#pragma once
// TRvsCustomTable: the core of an engine table that columns, records and the record list
// rely on: its columns and records, status, options, row identifiers, string manager and the
// record buffers. The full table (views, keys, stores, streams) builds on it and fills in the
// hooks below; each hook's default is what a table without views and store does.

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TRvsStringManager;

enum TRvsTableStatus : uint8_t { mtsRegular, mtsDestroy, mtsMassive, mtsUploads };

enum TRvsTableOption : uint8_t { mtoSkipPKCheck, mtoOnceLoaded, mtoStaticData, mtoStripNulls };
using TRvsTableOptions = TRvsSet<TRvsTableOption, uint8_t>;

// Memory for a table's records, each object with its committed buffer: blocks of one size cut
// from chunks that grow as the table does, a given-back block kept for the next record. The
// chunks go when the last block is given back, and a new block size is taken only then.
class TRvsRecordBlocks {
 public:
  TRvsRecordBlocks() = default;
  TRvsRecordBlocks(const TRvsRecordBlocks&) = delete;
  TRvsRecordBlocks& operator=(const TRvsRecordBlocks&) = delete;

  void* Take(size_t size);
  void Give(void* block);
  int64_t Live() const { return fLive; }
  // Frees every chunk at once: for when each block in use holds a record that is dropped
  // without its destructor, which would have nothing to do.
  void FreeAll();

 private:
  size_t fSize = 0; // of every block, a multiple of 8
  std::vector<std::unique_ptr<unsigned char[]>> fChunks;
  unsigned char* fNext = nullptr; // the unused rest of the newest chunk
  unsigned char* fEnd = nullptr;
  void* fFree = nullptr; // given-back blocks, each holding the next one's address
  static constexpr size_t kChunkBytes = 64 * 1024;
  size_t fChunkBlocks = 1;
  int64_t fLive = 0;
};

class TRvsCustomTable : public TRvsName {
 public:
  explicit TRvsCustomTable(const QString& aName, TRvsItem* aOwner = nullptr);
  // Frees the records, then the columns.
  ~TRvsCustomTable() override;

  TRvsTableColumnList* Columns() const { return fColumns.get(); }
  TRvsTableRecordList* Records() const { return fRecords.get(); }
  TRvsSwapper* Swapper() const { return fSwapper.get(); }
  // A scratch record for look-ups.
  TRvsRecord* Locator() const { return fLocator.get(); }

  TRvsTableStatus Status() const { return fStatus; }
  // Nested statuses: only the outermost enter and leave change the status, each announcing
  // acStatusChanged.
  void EnterStatus(TRvsTableStatus status);
  void LeaveStatus();
  int LoadLocks() const { return fLoadLocks; }

  TRvsTableOptions Options() const { return fOptions; }
  void SetOptions(TRvsTableOptions value) { fOptions = value; }
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  // The record list's maximum capacity; 0 = no limit.
  int MaxRecords() const;
  void SetMaxRecords(int value);
  uint32_t LastRowID() const { return fLastRowID; }
  // The link words of the records handed out to views; shared, since a view may outlive
  // its table.
  const std::shared_ptr<TRvsViewLinkSlots>& ViewLinkSlots() const { return fViewLinkSlots; }
  int OrphanRows() const { return fOrphanRows; }

  // A new record of this table, not yet in the record list, filled with the columns'
  // default values when `defaults` is set.
  std::unique_ptr<TRvsRecord> NewRow(bool defaults = true);
  // Then the values in column order.
  std::unique_ptr<TRvsRecord> NewRow(const std::vector<Variant>& values, bool defaults = true);

  // The string manager of the table's pooled strings: the table's own unless overridden
  // (a table in a store uses the store's).
  virtual TRvsStringManager* Strings();

  // Record buffers of RecordSize bytes. NewBuffer is zero-filled (every column null);
  // CopyBuffer copies and adds the references of the cells; ReleaseBuffer releases them and
  // takes the memory back.
  uint8_t* NewBuffer();
  uint8_t* CopyBuffer(const uint8_t* source);
  void ReleaseBuffer(uint8_t* buffer);
  // Releases the references of a buffer's cells and zeroes those cells, keeping the memory.
  void ReleaseReferences(uint8_t* buffer);
  // Releases the counted reference a cell holds and zeroes the cell.
  void ReleaseCell(uint8_t* buffer, TRvsColumn* column);
  // Computes a calculated column that is not stored into the table's scratch value, in the
  // raw form GetDataP gives; false when the value is null.
  bool ComputeScratch(TRvsRecord* row, TRvsColumn* column, const void*& data, int& size);

  // ----- hooks of the full table ---------------------------------------------------------

  // Whether record updates are announced before they happen.
  virtual bool HasObservers() const { return false; }
  virtual bool HasPrimaryKey() const { return false; }
  // Another record with the same primary key as `row`'s proposed values, with the key's name
  // in `keyName`; null when there is none or no key.
  virtual TRvsRecord* FindKeyConflict(TRvsRecord* row, QString& keyName);
  // The record whose primary key equals `values`; the default raises, as a table without
  // a key cannot be searched.
  virtual TRvsRecord* FindByKey(const std::vector<Variant>& values);
  // The record whose primary key is the single value `key`, or null.
  virtual TRvsRecord* LocateKey(const Variant& key);
  // The table named `name` in the same store; the default raises TablePartOfStore.
  virtual TRvsCustomTable* FindMasterTable(const QString& name);
  // Sets up a lookup column (TRvsTableColumnList::Add with a lookup table); the default
  // raises TablePartOfStore, as lookup tables are found in the store.
  virtual TRvsColumn* AddLookupColumn(const QString& name, const QString& lookupTable,
                                      const QString& sourceField, const QString& lookupField,
                                      const QString& resultField);
  // Whether the store shows viSpecial columns.
  virtual bool ShowsSpecialColumns() const { return false; }
  virtual bool IsPrimaryKeyColumn(const TRvsColumn* column) const;
  // The view that enforces the primary key, or null.
  virtual TRvsItem* PrimaryViewItem() const { return nullptr; }
  // A record goes (before its buffers are freed).
  virtual void RecordDestroying(TRvsRecord* row);
  // The data events of the records and the record list, which stop at the table.
  virtual void HandleDataEvent(const TNotification& event);
  // Views switch off for a clear or a mass load and on again after it.
  virtual void SwitchViews(bool active);
  // Whether the record list may append without announcing the insert: nothing but the table
  // itself would hear of it (a mass load with no observer).
  virtual bool QuietInserts() const { return false; }

  void DispatchEvent(const TNotification& event) override;
  void HandleEvent(const TNotification& event) override;

 protected:
  // For an emptied table: row identifiers are handed out from 1 again. The count of orphan
  // records is kept: records made by NewRow live on outside the table, and the count is what
  // stops a change of the layout under their buffers.
  void ResetRowCounters() { fLastRowID = 0; }

 private:
  friend class TRvsRecord;
  friend class TRvsTableRecordList;
  friend class TRvsTableColumnList;

  uint32_t NextRowID() { return ++fLastRowID; }
  // Before the layout changes: the locator gives its buffer back under the old layout (it
  // takes a new one when next written).
  void BeforeLayoutChange();
  void LayoutChanged();
  uint8_t* AllocateBuffer();
  // Spare buffers are kept only while the record size stays the same.
  void DropSpareBuffers();
  void AddReferences(uint8_t* buffer);

  // Before the record list: a record gives its block back as the list frees it.
  TRvsRecordBlocks fRecordBlocks;
  std::shared_ptr<TRvsViewLinkSlots> fViewLinkSlots = std::make_shared<TRvsViewLinkSlots>();
  std::unique_ptr<TRvsTableColumnList> fColumns;
  std::unique_ptr<TRvsTableRecordList> fRecords;
  std::unique_ptr<TRvsRecord> fLocator;
  std::unique_ptr<TRvsSwapper> fSwapper;
  std::unique_ptr<TRvsStringManager> fStrings;
  uint32_t fLastRowID = 0;
  int fLoadLocks = 0;
  TRvsTableOptions fOptions;
  int fOrphanRows = 0;
  bool fModified = false;
  TRvsTableStatus fStatus = mtsRegular;
  std::vector<uint8_t*> fSpareBuffers;
  int fSpareSize = -1;
  Variant fScratchValue;
  QByteArray fScratchBytes;
  QString fScratchText;
  alignas(8) unsigned char fScratchCell[16] = {};
};
