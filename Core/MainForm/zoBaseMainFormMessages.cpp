#include "Core/MainForm/zoBaseMainFormMessages.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

namespace {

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

TTransLogDetails TransLogDetails(TRvsRecord* row, TRvsParams& params) {
  TTransLogDetails details;
  params.Clear();
  if (!row)
    return details;
  const auto cell = [row](const char* name) {
    TRvsColumn* column = row->Table()->Columns()->FindColumn(QString::fromLatin1(name));
    return column && !row->GetIsNullC(column) ? row->GetDataC(column) : Variant();
  };
  const QString status = VarToStr(cell("STATUS")).trimmed();
  details.Status = status == u"N" ? 0 : status == u"Y" ? 1 : 2;
  details.Transaction = VarToStr(cell("TRANSACTION")).trimmed();
  details.Message = VarToStr(cell("MESSAGE")).trimmed();
  if (const Variant time = cell("TIME"); !time.IsEmpty() && !time.IsNull())
    details.Time = VarToDateTime(time);
  if (const Variant xml = cell("PARAMS"); !xml.IsEmpty() && !xml.IsNull()) {
    // The logged text is outside input: a text that is no parameter XML shows no parameters.
    try {
      const TXmlDocument document = TXmlDocument::LoadFromString(xml.AsString());
      XmlLoadParams(document.DocumentElement(), QString(), params, true);
    } catch (const Exception&) {
      params.Clear();
    }
  }
  return details;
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
