/*
 * Fires the rows of a schedule table when the clock given to SetClock reaches their time of day. A
 * row waits with status "A" and an empty last date; firing writes "L" and the clock into it, then
 * calls OnFired. SetTable looks up the columns and sets rows fired on an earlier day back to
 * waiting, judged by the clock held at that moment.
 */
#include "Core/zoSchedule.h"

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
  // For 14:30 the fraction 0.604166... times 86400000 rounds to 52200000; cutting it off could
  // give 52199999.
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

// The table is not owned: passing null only forgets it and its columns. Passing the same table
// again does not rearm its rows.
void TScheduleManager::SetTable(TRvsTable* table) {
  if (table == fTable)
    return;
  fTable = table;
  if (!fTable) {
    cFireTime = cStatus = cLastDate = cLastTime = cUrgent = cMessage = nullptr;
    return;
  }
  auto* columns = fTable->Columns();
  cFireTime = columns->FindColumn(QStringLiteral("FireTime"));
  cStatus = columns->FindColumn(QStringLiteral("Status"));
  cLastDate = columns->FindColumn(QStringLiteral("LastDate"));
  cLastTime = columns->FindColumn(QStringLiteral("LastTime"));
  cUrgent = columns->FindColumn(QStringLiteral("Urgent"));
  cMessage = columns->FindColumn(QStringLiteral("Message"));
  RearmStaleRows();
}

void TScheduleManager::RearmStaleRows() {
  const double today = DateOf(fClock).Value;
  TRvsTableRecordList* records = fTable->Records();
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* row = records->Records(i);
    if (VarToStr(row->GetDataC(cStatus)) != u"L")
      continue;
    // An empty last date reads as 0, so such a row is rearmed as well.
    if (DateOf(DateTimeOf(row->GetDataC(cLastDate))).Value >= today)
      continue; // fired today
    row->Edit();
    row->SetDataC(cStatus, Variant(QStringLiteral("A")));
    row->SetDataC(cUrgent, Variant(QStringLiteral("N")));
    row->SetDataC(cLastDate, Variant::Null());
    row->SetDataC(cLastTime, Variant::Null());
    row->Post();
  }
}

// The clock is kept even without a table, for the rearming when one is set.
void TScheduleManager::SetClock(TDateTime clock) {
  if (clock == fClock)
    return;
  fClock = clock;
  if (fTable)
    CheckRows();
}

// Due rows are first collected by identifier, because the handlers called below may change the
// record list. Only the time of day is compared: a 14:30 row still fires if the clock first
// arrives at 18:00, and an empty fire time counts as midnight.
void TScheduleManager::CheckRows() {
  const int64_t timeOfDay = MSecOfDay(fClock);
  std::vector<uint32_t> due;
  TRvsTableRecordList* records = fTable->Records();
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* row = records->Records(i);
    if (VarToStr(row->GetDataC(cStatus)) == u"A" && IsBlank(row->GetDataC(cLastDate)) &&
        timeOfDay >= MSecOfDay(DateTimeOf(row->GetDataC(cFireTime))))
      due.push_back(row->RowID());
  }
  for (uint32_t id : due) {
    TRvsRecord* row = RowById(fTable, id);
    if (!row)
      continue;
    // The row is posted as fired before the handler runs, so a handler that moves the clock does
    // not find it waiting.
    row->Edit();
    row->SetDataC(cStatus, Variant(QStringLiteral("L")));
    row->SetDataC(cLastDate, Variant(fClock));
    row->SetDataC(cLastTime, Variant(fClock));
    row->Post();
    if (OnFired)
      OnFired(row);
  }
}
