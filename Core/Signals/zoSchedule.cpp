/*
 * Fires the rows of a schedule table as the clock passes their time of day. SetTable looks up the
 * columns and rearms rows fired on an earlier day; after that a changed SetClock value runs
 * CheckRows, which moves due rows from status A to L, stamps them with the clock and calls
 * OnFired. The table is borrowed: setting null or destroying the manager just lets go of it.
 */
#include "Core/Signals/zoSchedule.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

bool IsBlank(const Variant& value) {
  return value.IsNull() || value.IsEmpty() || VarToStr(value).trimmed().isEmpty();
}

// A date-time cell's value; 0 when it is empty.
TDateTime DateTimeOf(const Variant& value) {
  return IsBlank(value) ? TDateTime() : value.AsDateTime();
}

// The time of day in whole milliseconds: a date-time sum carries rounding in its fraction,
// and 14:30 on the clock must reach a row due at 14:30.
int64_t MSecOfDay(TDateTime value) {
  // 14:30 is 52,200,000 ms; a fraction a hair below it would truncate to 52,199,999 and miss the
  // row, whereas rounding gives the exact figure.
  return std::llround(TimeOf(value).Value * kMSecsPerDay);
}

// The rows by identifier, looked up again before each is handled: a handler may delete rows.
TRvsRecord* RowById(TRvsTable* table, uint32_t id) {
  TRvsTableRecordList* records = table->Records();
  for (int i = 0; i < records->Count(); ++i)
    if (records->Records(i)->RowID() == id)
      return records->Records(i);
  return nullptr;
}

} // namespace

TScheduleManager::TScheduleManager() : fClock(Now()) {}

TScheduleManager::~TScheduleManager() {
  SetTable(nullptr);
}

void TScheduleManager::SetTable(TRvsTable* table) {
  if (table == fTable)
    return;
  fTable = table;
  if (!fTable) {
    fFireTime = fStatus = fLastDate = fLastTime = fUrgent = fMessage = nullptr;
    return;
  }
  auto* columns = fTable->Columns();
  fFireTime = columns->FindColumn(QStringLiteral("FireTime"));
  fStatus = columns->FindColumn(QStringLiteral("Status"));
  fLastDate = columns->FindColumn(QStringLiteral("LastDate"));
  fLastTime = columns->FindColumn(QStringLiteral("LastTime"));
  fUrgent = columns->FindColumn(QStringLiteral("Urgent"));
  fMessage = columns->FindColumn(QStringLiteral("Message"));
  RearmStaleRows();
}

void TScheduleManager::RearmStaleRows() {
  const double today = DateOf(fClock).Value;
  TRvsTableRecordList* records = fTable->Records();
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* row = records->Records(i);
    if (VarToStr(row->GetDataC(fStatus)) != u"L")
      continue;
    // A blank LastDate reads as day 0, so a row with status L and no date is rearmed as well.
    if (DateOf(DateTimeOf(row->GetDataC(fLastDate))).Value >= today)
      continue; // fired today
    row->Edit();
    row->SetDataC(fStatus, Variant(QStringLiteral("A")));
    row->SetDataC(fUrgent, Variant(QStringLiteral("N")));
    row->SetDataC(fLastDate, Variant::Null());
    row->SetDataC(fLastTime, Variant::Null());
    row->Post();
  }
}

void TScheduleManager::SetClock(TDateTime clock) {
  if (clock == fClock)
    return;
  fClock = clock;
  if (fTable)
    CheckRows();
}

void TScheduleManager::CheckRows() {
  const int64_t timeOfDay = MSecOfDay(fClock);
  std::vector<uint32_t> due;
  TRvsTableRecordList* records = fTable->Records();
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* row = records->Records(i);
    // A blank FireTime reads as 0, midnight, so such a row is due at the first check.
    if (VarToStr(row->GetDataC(fStatus)) == u"A" && IsBlank(row->GetDataC(fLastDate)) &&
        timeOfDay >= MSecOfDay(DateTimeOf(row->GetDataC(fFireTime))))
      due.push_back(row->RowID());
  }
  // Rows are posted and handlers run only after the scan, since either may change the list being
  // walked.
  for (uint32_t id : due) {
    TRvsRecord* row = RowById(fTable, id);
    if (!row)
      continue;
    row->Edit();
    row->SetDataC(fStatus, Variant(QStringLiteral("L")));
    row->SetDataC(fLastDate, Variant(fClock));
    row->SetDataC(fLastTime, Variant(fClock));
    row->Post();
    // Called after Post, so a handler that sets the clock again finds this row at L and does not
    // fire it twice.
    if (OnFired)
      OnFired(row);
  }
}
