// The session clock's readers of the model and of system-time records, and the status text
// of the statistics (the indicator's header names the engine's types, which the precise
// clock's header also uses).

#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoJxtClock.h"
#include "Core/Session/zoJxtTableCache.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

namespace {

TRvsColumn* FindColumn(TRvsRecord* row, const char* name) {
  return row->Table()->Columns()->FindColumn(QString::fromLatin1(name));
}

} // namespace

// ---- TSysTimeRow

TSysTimeRow TSysTimeRow::FromRecord(TRvsRecord* row) {
  TSysTimeRow r;
  const TRvsRecordHelper helper(row);
  auto date = [&](const char* name) {
    TRvsColumn* column = FindColumn(row, name);
    return column ? helper.AsDate(column) : TDateTime();
  };
  auto timeOfDay = [&](const char* name) {
    TRvsColumn* column = FindColumn(row, name);
    return column ? helper.AsTime(column) : TDateTime();
  };
  r.Date = date("DATE");
  r.Time = timeOfDay("TIME");
  if (TRvsColumn* micros = FindColumn(row, "MICROSECONDS"); micros && !row->GetIsNullC(micros))
    r.Micros = helper.AsInt64(micros);
  r.RateDate = date("RATEDATE");
  r.TomorrowDate = date("TOMORROWDATE");
  r.TradeSessionDate = date("TRADESESSIONDATE");
  r.EngineTime =
      TimeOf(TSysTimeTable::GetTime(row, FindColumn(row, "TETIME"), FindColumn(row, "TEMSEC")));
  r.GatewayTime =
      TimeOf(TSysTimeTable::GetTime(row, FindColumn(row, "GWTIME"), FindColumn(row, "GWMSEC")));
  return r;
}

void TJxtSystemDateTime::SetCanGWSlowdown(const TTarvoIface* model) {
  const TTarvoMessage* table = model ? model->Tables.FindByType(tttSysTime) : nullptr;
  fCanGWSlowdown = table && table->Output.FindField(QStringLiteral("GWTIME")) &&
                   table->Output.FindField(QStringLiteral("TETIME"));
}

void TJxtClientStatistics::ShowStatus(const QString& text) {
  if (fIndicator)
    fIndicator->ShowStatus(text);
}
