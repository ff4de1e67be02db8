/*
 * Runs the parts of a table that its rows depend on: nested statuses, row creation, pooled memory
 * and the reference counts behind pooled string and interface cells. A record's memory comes from
 * TRvsRecordBlocks, while separate edit buffers come from AllocateBuffer and return through
 * ReleaseBuffer, which keeps some for reuse. Both depend on the column list's RecordSize, so a
 * layout change has to be bracketed by BeforeLayoutChange and LayoutChanged. Cells hold bare
 * pointers, so copying a buffer must add references and giving it back must release them, using
 * the same column offsets.
 */
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"

#include "libraries/Rvs/Source/Data/RvsDictionary.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Spare buffers kept for the next edit.
constexpr size_t kMaxSpareBuffers = 64;

} // namespace

TRvsCustomTable::TRvsCustomTable(const QString& aName, TRvsItem* aOwner)
    : TRvsName(aOwner, aName), fColumns(std::make_unique<TRvsTableColumnList>(this)),
      fRecords(std::make_unique<TRvsTableRecordList>(this)),
      fSwapper(std::make_unique<TRvsSwapper>(this)),
      fStrings(std::make_unique<TRvsStringManager>()) {
  fLocator = std::make_unique<TRvsRecord>(this);
  // The locator is a scratch record, never an orphan row.
  fLocator->fOldState = rsOriginal;
}

// The order of the steps matters. Records and the locator go while the columns still exist,
// because ReleaseCell needs a column's offset, type and dictionary to release a cell. The string
// manager goes last, so the table's own dictionaries outlive the cells that refer to them.
TRvsCustomTable::~TRvsCustomTable() {
  AnnounceDestroy();
  // Set directly and not through EnterStatus, so no acStatusChanged is sent and the views are not
  // switched.
  fStatus = mtsDestroy;
  // An exception leaving a destructor would end the program, so a failing RemoveAll is swallowed
  // and the teardown goes on.
  try {
    fRecords->RemoveAll();
  } catch (...) {
  }
  fRecords.reset();
  fLocator.reset();
  fColumns.reset();
  // Spare buffers had their references released before they were kept, so they can be freed
  // without the columns. With fColumns gone, fSpareSize becomes -1.
  DropSpareBuffers();
  fSwapper.reset();
  fStrings.reset();
}

// Only the first of nested calls counts: entering mtsMassive and then mtsUploads leaves the status
// at mtsMassive until two LeaveStatus calls have been made. Views go off before the new status is
// set.
void TRvsCustomTable::EnterStatus(TRvsTableStatus status) {
  if (++fLoadLocks > 1)
    return;
  if (status == mtsDestroy || status == mtsMassive)
    SwitchViews(false);
  fStatus = status;
  Notify(acStatusChanged, nullptr, 0);
}

void TRvsCustomTable::LeaveStatus() {
  // A call with no matching EnterStatus does nothing, so the counter cannot drop below zero here.
  if (fLoadLocks == 0 || --fLoadLocks > 0)
    return;
  // The old status is kept because fStatus is already mtsRegular when the views come back on, yet
  // it decides whether they were switched off at all.
  const TRvsTableStatus old = fStatus;
  fStatus = mtsRegular;
  if (old == mtsDestroy || old == mtsMassive)
    SwitchViews(true);
  Notify(acStatusChanged, nullptr, 0);
}

int TRvsCustomTable::MaxRecords() const {
  return fRecords->MaximumCapacity();
}

void TRvsCustomTable::SetMaxRecords(int value) {
  fRecords->SetMaximumCapacity(value);
}

std::unique_ptr<TRvsRecord> TRvsCustomTable::NewRow(bool defaults) {
  // The block size is taken from the column layout as it is now, and the placement argument on the
  // next line hands the table to the record's own operator new.
  const TRvsRecord::TInlineBuffer inlineBuffer{size_t(fColumns->RecordSize())};
  std::unique_ptr<TRvsRecord> row(new (this) TRvsRecord(this, inlineBuffer));
  ++fOrphanRows;
  if (defaults && fColumns->Occurences().Contains(coHasDefault)) {
    // The row is in rsDefaults only while the defaults are written. Both the normal and the
    // failing path put it back to rsDetached, so on an exception the row is destroyed in the
    // detached state.
    row->fRowState = rsDefaults;
    try {
      const int count = fColumns->Count();
      for (int i = 0; i < count; ++i) {
        TRvsColumn* column = fColumns->Items(i);
        if (column->Occurences().Contains(coHasDefault))
          row->SetDataC(column, column->DefaultValue());
      }
    } catch (...) {
      row->fRowState = rsDetached;
      throw;
    }
    row->fRowState = rsDetached;
  }
  return row;
}

std::unique_ptr<TRvsRecord> TRvsCustomTable::NewRow(const std::vector<Variant>& values,
                                                    bool defaults) {
  std::unique_ptr<TRvsRecord> row = NewRow(defaults);
  row->SetValues(values);
  return row;
}

TRvsStringManager* TRvsCustomTable::Strings() {
  return fStrings.get();
}

void* TRvsRecordBlocks::Take(size_t size) {
  // Rounds up to a multiple of 8, so that blocks stay aligned and a free block can hold a pointer:
  // 100 becomes 104, and a 64 KB chunk then holds 630 blocks. A record larger than a chunk gets a
  // chunk of its own.
  size = (size + 7) & ~size_t(7);
  if (size != fSize) {
    if (fLive > 0)
      throw EAssertionFailed(QStringLiteral("Record blocks of another size are still in use"));
    fChunks.clear();
    fNext = fEnd = nullptr;
    fFree = nullptr;
    fSize = size;
    // Chunks stay below the allocator's threshold for mapping fresh pages, so that memory a
    // table gave back serves the next one without page faults.
    fChunkBlocks = std::max<size_t>(1, kChunkBytes / size);
  }
  void* block;
  // Given-back blocks are used first, the latest one first. Only when there are none is the rest
  // of the newest chunk cut, and a new chunk is allocated once that is used up.
  if (fFree) {
    block = fFree;
    fFree = LoadCell<void*>(block);
  } else {
    if (fNext == fEnd) {
      fChunks.push_back(std::make_unique_for_overwrite<unsigned char[]>(fSize * fChunkBlocks));
      fNext = fChunks.back().get();
      fEnd = fNext + fSize * fChunkBlocks;
    }
    block = fNext;
    fNext += fSize;
  }
  ++fLive;
  return block;
}

void TRvsRecordBlocks::FreeAll() {
  fChunks.clear();
  fNext = fEnd = nullptr;
  fFree = nullptr;
  fLive = 0;
}

void TRvsRecordBlocks::Give(void* block) {
  // The block's first 8 bytes are overwritten with the link to the next free block, so the record
  // in it must already be destroyed.
  StoreCell(block, 0, fFree);
  fFree = block;
  // The free list and fNext point into the chunks, so they are cleared together with them. fSize
  // stays, and the next Take of that size simply starts a new chunk.
  if (--fLive == 0) {
    fChunks.clear();
    fNext = fEnd = nullptr;
    fFree = nullptr;
  }
}

uint8_t* TRvsCustomTable::AllocateBuffer() {
  const int size = fColumns->RecordSize();
  // A reused buffer still holds old bytes. NewBuffer zeroes it and CopyBuffer overwrites it, so a
  // direct caller must fill it as well before the cells are read.
  if (!fSpareBuffers.empty() && fSpareSize == size) {
    uint8_t* buffer = fSpareBuffers.back();
    fSpareBuffers.pop_back();
    return buffer;
  }
  return static_cast<uint8_t*>(::operator new(size_t(size > 0 ? size : 1)));
}

uint8_t* TRvsCustomTable::NewBuffer() {
  uint8_t* buffer = AllocateBuffer();
  std::memset(buffer, 0, size_t(fColumns->RecordSize()));
  return buffer;
}

uint8_t* TRvsCustomTable::CopyBuffer(const uint8_t* source) {
  uint8_t* buffer = AllocateBuffer();
  std::memcpy(buffer, source, size_t(fColumns->RecordSize()));
  // The byte copy duplicated the pointers without counting them. Without this step, releasing both
  // buffers would release each reference twice.
  AddReferences(buffer);
  return buffer;
}

// A cell of a reference type holds a reference exactly when it is not zero: cells are zeroed
// when they become null.
void TRvsCustomTable::AddReferences(uint8_t* buffer) {
  for (TRvsColumn* column : fColumns->ReferenceColumns()) {
    const uint8_t* cell = buffer + column->DataOffset();
    if (column->DataType() == dtPooledString) {
      if (auto* item = LoadCell<TRvsHashItem*>(cell))
        TRvsDictionary::AddRef(item);
    } else if (auto* object = LoadCell<IInterface*>(cell)) {
      object->AddRef();
    }
  }
}

// The cell is zeroed before the reference is released, so code run by that release finds it null
// already, and a second call on the same cell does nothing.
void TRvsCustomTable::ReleaseCell(uint8_t* buffer, TRvsColumn* column) {
  uint8_t* cell = buffer + column->DataOffset();
  if (column->DataType() == dtPooledString) {
    auto* item = LoadCell<TRvsHashItem*>(cell);
    StoreCell<TRvsHashItem*>(cell, 0, nullptr);
    if (item)
      column->Vocabulary()->Release(item);
  } else if (column->DataType() == dtCustom) {
    auto* object = LoadCell<IInterface*>(cell);
    StoreCell<IInterface*>(cell, 0, nullptr);
    if (object)
      object->Release();
  }
}

void TRvsCustomTable::ReleaseReferences(uint8_t* buffer) {
  if (buffer && fColumns)
    for (TRvsColumn* column : fColumns->ReferenceColumns())
      ReleaseCell(buffer, column);
}

void TRvsCustomTable::ReleaseBuffer(uint8_t* buffer) {
  if (!buffer)
    return;
  if (fColumns) {
    ReleaseReferences(buffer);
    // The buffer is kept only if it has the current record size and fewer than 64 are waiting;
    // otherwise its memory is freed.
    if (fSpareSize == fColumns->RecordSize() && fSpareBuffers.size() < kMaxSpareBuffers) {
      fSpareBuffers.push_back(buffer);
      return;
    }
  }
  ::operator delete(buffer);
}

void TRvsCustomTable::DropSpareBuffers() {
  for (uint8_t* buffer : fSpareBuffers)
    ::operator delete(buffer);
  fSpareBuffers.clear();
  fSpareSize = fColumns ? fColumns->RecordSize() : -1;
}

void TRvsCustomTable::BeforeLayoutChange() {
  // The locator's reference cells can be found only through the old offsets, so its buffer must go
  // before the columns move.
  if (fLocator && fLocator->fOriginal) {
    ReleaseBuffer(fLocator->fOriginal);
    fLocator->fOriginal = nullptr;
  }
}

void TRvsCustomTable::LayoutChanged() {
  // Spares hold no live references, so a new layout of the same size can go on using them.
  if (fColumns && fSpareSize != fColumns->RecordSize())
    DropSpareBuffers();
}

// The pointer returned in data leads into the table's scratch members, so it holds only until the
// next call. On a false result data and size are left as they were.
bool TRvsCustomTable::ComputeScratch(TRvsRecord* row, TRvsColumn* column, const void*& data,
                                     int& size) {
  fScratchValue = row->CalculateColumn(column);
  if (fScratchValue.IsNull() || fScratchValue.IsEmpty())
    return false;
  switch (column->DataType()) {
  case dtChars:
  case dtString:
  case dtPooledString:
    fScratchBytes = VariantToAnsi(fScratchValue);
    data = fScratchBytes.constData();
    size = int(fScratchBytes.size());
    return true;
  case dtWideString:
    fScratchText = VariantToWide(fScratchValue);
    data = fScratchText.utf16();
    // Counts UTF-16 units and not bytes: "ab" gives 2, although it takes 4 bytes.
    size = int(fScratchText.size());
    return true;
  case dtCustom: {
    // The scratch value keeps the object alive; the cell form is the bare pointer.
    fScratchValue = Variant(fScratchValue.AsInterface());
    IInterface* object = fScratchValue.AsInterface().get();
    StoreCell(fScratchCell, 0, object);
    data = fScratchCell;
    size = int(sizeof(object)); // NOLINT(bugprone-sizeof-expression): the cell holds the pointer
    return true;
  }
  default:
    VariantToData(column->DataType(), fScratchValue, fScratchCell, int(sizeof(fScratchCell)), size);
    data = fScratchCell;
    return true;
  }
}

bool TRvsCustomTable::IsPrimaryKeyColumn(const TRvsColumn*) const {
  return false;
}

TRvsRecord* TRvsCustomTable::FindKeyConflict(TRvsRecord*, QString&) {
  return nullptr;
}

TRvsRecord* TRvsCustomTable::FindByKey(const std::vector<Variant>&) {
  throw EAssertionFailed(Name() + QStringLiteral(" has no primary key"));
}

TRvsRecord* TRvsCustomTable::LocateKey(const Variant&) {
  return nullptr;
}

TRvsCustomTable* TRvsCustomTable::FindMasterTable(const QString&) {
  RvsErrorFmt("TablePartOfStore", Name());
}

TRvsColumn* TRvsCustomTable::AddLookupColumn(const QString&, const QString&, const QString&,
                                             const QString&, const QString&) {
  RvsErrorFmt("TablePartOfStore", Name());
}

void TRvsCustomTable::RecordDestroying(TRvsRecord*) {}

void TRvsCustomTable::HandleDataEvent(const TNotification&) {}

void TRvsCustomTable::SwitchViews(bool) {}

void TRvsCustomTable::DispatchEvent(const TNotification& event) {
  // Record events stop here; column, view and table events climb on to the store.
  if (event.Sender->Sphere() == spData) {
    HandleDataEvent(event);
    return;
  }
  TRvsName::DispatchEvent(event);
}

void TRvsCustomTable::HandleEvent(const TNotification& event) {
  // The column list is missing while it is being built and once the destructor has reset it, hence
  // the test for null.
  if (event.Sender->Sphere() == spMeta && fColumns)
    fColumns->HandleEvent(event);
}
