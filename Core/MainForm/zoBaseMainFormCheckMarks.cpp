/*
 * Builds the submenu entries from the records of the enumeration table and writes a chosen mark
 * into records of the active browser. The two halves share the tag: an entry carries its record's
 * position or kClearCheckMarkTag, and marking turns such a tag into the column's value. Each
 * record is edited, set and posted by itself, with the table's windows frozen during a bulk
 * change.
 */
#include "Core/MainForm/zoBaseMainFormCheckMarks.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormRules.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

const QString kCheckMarkColumn = QStringLiteral("SYS_CHECKMARK");

// Keeps a table's windows from redrawing for every record of a bulk change.
class TFrozenControls {
 public:
  explicit TFrozenControls(TRvsTable* table) : fTable(table) {
    if (fTable)
      fTable->FreezeControls();
  }
  ~TFrozenControls() {
    if (fTable)
      fTable->UnlockControls();
  }
  // A copy's destructor would unlock the table a second time.
  TFrozenControls(const TFrozenControls&) = delete;
  TFrozenControls& operator=(const TFrozenControls&) = delete;

 private:
  TRvsTable* fTable;
};

// A null record or one of another table is passed over, since the column belongs to one table.
// When setting or posting throws, the edit is cancelled so that the record does not stay in it,
// and the error goes on to the caller.
bool Mark(TRvsRecord* record, TRvsColumn* column, const Variant& value) {
  if (!record || record->Table() != column->Table())
    return false;
  record->Edit();
  try {
    record->SetDataC(column, value);
    record->Post();
  } catch (...) {
    record->Cancel();
    throw;
  }
  return true;
}

} // namespace

std::vector<TCheckMarkEntry> CheckMarkEntries(const TRvsStore* store) {
  std::vector<TCheckMarkEntry> entries;
  TRvsTable* marks = store ? store->FindTable(QStringLiteral("ENUM_CHECKMARK")) : nullptr;
  TRvsColumn* description =
      marks ? marks->Columns()->FindColumn(QStringLiteral("DESCRIPTION")) : nullptr;
  if (!description)
    return entries;
  const int count = marks->Records()->Count();
  for (int i = 0; i < count; ++i) {
    TRvsRecord* record = marks->Records()->Records(i);
    TCheckMarkEntry entry;
    entry.Caption =
        record->GetIsNullC(description) ? QString() : VarToStr(record->GetDataC(description));
    const bool last = i == count - 1;
    // Three records give the tags 0, 1 and kClearCheckMarkTag; a single record is already the
    // clearing entry.
    entry.Tag = last ? kClearCheckMarkTag : i;
    entry.SeparatorBefore = last;
    entries.push_back(std::move(entry));
  }
  return entries;
}

int MarkWithCheckMark(TfmBaseMain& form, int tag) {
  IRvsBrowser* browser = form.GetActiveBrowser();
  TRvsRecord* current = browser ? browser->GetCurrent() : nullptr;
  TRvsGridBookmarks* marked = browser ? browser->GetSelection() : nullptr;
  // Marks of records that left the view are dropped first: nothing reads a record through a
  // mark that may be gone.
  if (marked && marked->Count() > 0)
    marked->Update();
  const bool bulk = marked && marked->Count() > 0;
  // The first marked record decides the table and so the column; Mark skips marked records of any
  // other table.
  TRvsRecord* sample = bulk ? marked->Items(0) : current;
  auto* table = sample ? dynamic_cast<TRvsTable*>(sample->Table()) : nullptr;
  TRvsColumn* column = table ? table->Columns()->FindColumn(kCheckMarkColumn) : nullptr;
  if (!column)
    return 0;
  const Variant value = CheckMarkValue(tag);
  if (!bulk)
    return Mark(current, column, value) ? 1 : 0;
  // Collected before the first post, so that the loop does not walk the selection while records
  // change.
  std::vector<TRvsRecord*> records;
  records.reserve(size_t(marked->Count()));
  for (int i = 0; i < marked->Count(); ++i)
    records.push_back(marked->Items(i));
  int done = 0;
  // An error in one record ends the run: those already posted keep their mark, and the destructor
  // still unlocks the table.
  const TFrozenControls frozen(table);
  for (TRvsRecord* record : records)
    done += Mark(record, column, value) ? 1 : 0;
  return done;
}
