/*
 * Tells from a security's own record whether it is a fixing one and, if so, whether its code
 * carries the "_WAPV" ending.
 */
#include "Currency/fqFixing.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

bool IsFixingSecurity(TRvsRecord* record, bool& wap) {
  // Cleared first, so every early return leaves it false and no caller reads a stale value.
  wap = false;
  TRvsColumn* fixing =
      record ? record->Table()->Columns()->FindColumn(QStringLiteral("FIXINGDATE")) : nullptr;
  if (!fixing || record->GetIsNullC(fixing))
    return false;
  TRvsColumn* code = record->Table()->Columns()->FindColumn(QStringLiteral("SECCODE"));
  // Trailing blanks are trimmed before the case-sensitive comparison, so "ABC_WAPV  " matches. A
  // table without SECCODE still yields true, with wap false.
  wap = code && TRvsRecordHelper(record).AsString(code).trimmed().endsWith(u"_WAPV");
  return true;
}
