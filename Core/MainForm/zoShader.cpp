/*
 * Keeps marked records, their tables and their remaining times in three parallel vectors, so an
 * entry is added to or removed from all three together. Highlight adds or renews an entry; Tick
 * counts it down and clears the flag at the end. One listener object is registered with a table
 * while at least one of its records is listed, and it drops the entries whose record or table
 * goes.
 */
#include "Core/MainForm/zoShader.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

// Hears the tables of the marked records: a table going away, a record deleted or freed.
// It may outlive the shader inside a table's copy of its party list, so it is cut off first.
class TShaderManager::TListener : public IRvsSexton, public IRvsObserver {
 public:
  explicit TListener(TShaderManager* shader) : fShader(shader) {}
  void TableDestroying(TRvsTable* table) override {
    if (fShader)
      fShader->TableGone(table);
  }
  void RecordEvent(TRvsTable*, const TNotification& event) override {
    if (!fShader)
      return;
    // The record is the target of a confirmed delete but the sender of its own destruction.
    // RecordGone only compares the pointer, so a dying record is not read.
    if (event.Action == acConfirmDelete)
      fShader->RecordGone(static_cast<const TRvsRecord*>(event.Target));
    else if (event.Action == acObjectDestroy)
      fShader->RecordGone(static_cast<const TRvsRecord*>(event.Sender));
  }
  TShaderManager* fShader;
};

TShaderManager::TShaderManager(QObject* owner)
    : QObject(owner), fListenerObject(new TListener(this)), fSexton(fListenerObject),
      fObserver(fListenerObject) {
  fTimer.setInterval(kDefaultInterval);
  connect(&fTimer, &QTimer::timeout, this, [this] { Tick(); });
  fTimer.start();
}

TShaderManager::~TShaderManager() {
  fListenerObject->fShader = nullptr;
  // fTables names a table once per marked record, so duplicates are dropped first and each table
  // is unregistered once.
  std::vector<TRvsTable*> tables = fTables;
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  for (TRvsTable* table : tables) {
    table->RemoveDeacon(fSexton);
    table->RemoveObserver(fObserver);
  }
}

void TShaderManager::SetEnabled(bool value) {
  if (value)
    fTimer.start();
  else
    fTimer.stop();
}

int TShaderManager::IndexOf(const TRvsRecord* row) const {
  const auto found = std::find(fRecords.begin(), fRecords.end(), row);
  return found == fRecords.end() ? -1 : int(found - fRecords.begin());
}

bool TShaderManager::HasTable(const TRvsTable* table) const {
  return std::find(fTables.begin(), fTables.end(), table) != fTables.end();
}

uint32_t TShaderManager::Remaining(const TRvsRecord* row) const {
  const int index = IndexOf(row);
  return index < 0 ? 0 : fTimings[size_t(index)];
}

// Must run before the table is pushed to fTables, or HasTable would find it and the listener would
// not be registered.
void TShaderManager::Follow(TRvsTable* table) {
  if (HasTable(table))
    return;
  table->AppendDeacon(fSexton);
  table->AppendObserver(fObserver);
}

// Must run after the entry is erased; a table still listed for another record keeps its listener.
void TShaderManager::Unfollow(TRvsTable* table) {
  if (HasTable(table))
    return;
  table->RemoveDeacon(fSexton);
  table->RemoveObserver(fObserver);
}

void TShaderManager::Highlight(TRvsRecord* row) {
  if (!row || !fTimer.isActive() || fLifeTime < uint32_t(std::max(fTimer.interval(), 0)))
    return;
  // A record marked already only gets its full time back: no second entry and no flag change.
  if (const int index = IndexOf(row); index >= 0) {
    fTimings[size_t(index)] = fLifeTime;
    return;
  }
  auto* table = dynamic_cast<TRvsTable*>(row->Table());
  if (!table)
    return;
  Follow(table);
  fRecords.push_back(row);
  fTables.push_back(table);
  fTimings.push_back(fLifeTime);
  TRvsRecordFlags flags = row->RowFlags();
  flags.Set(rfHighlight, true);
  row->SetRowFlags(flags);
}

void TShaderManager::RemoveAt(int index) {
  TRvsTable* table = fTables[size_t(index)];
  fRecords.erase(fRecords.begin() + index);
  fTables.erase(fTables.begin() + index);
  fTimings.erase(fTimings.begin() + index);
  Unfollow(table);
}

// With the defaults a record starts at 5000 ms; four ticks leave 1000, and the fifth, finding no
// more than one interval left, takes the mark out. Going backwards, a removal shifts only entries
// already counted down.
void TShaderManager::Tick() {
  const uint32_t interval = uint32_t(std::max(fTimer.interval(), 0));
  for (int i = int(fRecords.size()) - 1; i >= 0; --i) {
    // Clearing a flag notifies views, which may end up deleting records of the list.
    if (i >= int(fRecords.size()))
      continue;
    const uint32_t before = fTimings[size_t(i)];
    fTimings[size_t(i)] = before > interval ? before - interval : 0;
    if (before > interval)
      continue;
    TRvsRecord* row = fRecords[size_t(i)];
    // The entry goes before the flag changes, so whatever the notification sets off finds the
    // three lists consistent.
    RemoveAt(i);
    TRvsRecordFlags flags = row->RowFlags();
    flags.Set(rfHighlight, false);
    row->SetRowFlags(flags);
  }
}

void TShaderManager::RecordGone(const TRvsRecord* row) {
  if (const int index = IndexOf(row); index >= 0)
    RemoveAt(index);
}

void TShaderManager::TableGone(TRvsTable* table) {
  for (int i = int(fRecords.size()) - 1; i >= 0; --i) {
    if (fTables[size_t(i)] == table)
      RemoveAt(i);
  }
}
