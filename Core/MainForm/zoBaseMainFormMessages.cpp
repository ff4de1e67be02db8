/*
 * Holds the decisions behind message rows, the transaction log and the title marks as functions
 * that keep no state. The row tests share one notion of blank, and texts of the title come from
 * the locale constants by key.
 */
#include "Core/MainForm/zoBaseMainFormMessages.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// Text made only of white space counts as blank too, so a padded field is treated like a missing
// one.
bool IsBlank(const Variant& value) {
  return value.IsEmpty() || value.IsNull() || VarToStr(value).trimmed().isEmpty();
}

QString ConstText(const char16_t* key) {
  return TConsts::Instance().GetValue(QStringView(key));
}

} // namespace

TBCMessageLook BCMessageLook(const TBCMessageRow& row, const QString& userId,
                             bool allowLongMessages, bool sentHasForeColor) {
  TBCMessageLook look;
  // Both sides are trimmed, but letter case counts. The test for an empty id keeps rows without a
  // sender from matching when no user is known.
  look.Sent = !userId.isEmpty() && row.FromUser.trimmed() == userId.trimmed();
  look.Bold = row.ChangedByLastRefresh;
  look.Grey = allowLongMessages && row.PartOfLongMessage && !row.Focused &&
              !(look.Sent && sentHasForeColor);
  return look;
}

bool BCMessageCellHidesText(const QString& fieldName, const Variant& value) {
  return fieldName.compare(QLatin1String("TOEXCHANGE"), Qt::CaseInsensitive) == 0 && IsBlank(value);
}

bool BCMessageToAll(const TRvsRecord* row) {
  if (!row)
    return false;
  // The cast only makes GetDataN callable; the record is just read.
  auto* record = const_cast<TRvsRecord*>(row);
  return IsBlank(record->GetDataN(QStringLiteral("TOUSER"))) &&
         IsBlank(record->GetDataN(QStringLiteral("TOFIRM")));
}

bool TransLogRowFailed(const TRvsRecord* row) {
  if (!row)
    return false;
  auto* record = const_cast<TRvsRecord*>(row);
  return VarToStr(record->GetDataN(QStringLiteral("STATUS"))).trimmed() == u"N";
}

QString CaptionSuffix(const TCaptionSuffixFacts& facts) {
  QString suffix;
  if (facts.SessionOpen && !facts.TestBuild)
    suffix += ConstText(facts.TestSystem ? u"TestData" : u"ProdData");
  if (facts.Demo)
    suffix += ConstText(u"DemoMode");
  if (facts.Offline)
    suffix += ConstText(u"OfflineMode");
  return suffix;
}
