/*
 * Splits client codes out of imported broker references and keeps empty client codes explicit in
 * the order's parameters. SetupGrid finds the four columns, ColumnsChanged decides from them and
 * from the file's column names which side needs splitting, and CheckImportedRecord then splits
 * record by record. That order matters: columns not yet found leave both flags false, and nothing
 * is split. The client's side and the counterparty's are handled independently by the same helper.
 */
#include "Currency/zoClientCodeOrderPacketFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

constexpr qsizetype kClientCodeLength = 12;
constexpr qsizetype kReferenceRoom = 19;
constexpr qsizetype kReferenceLength = 14;

void SetText(TRvsRecord* record, TRvsColumn* column, const QString& text) {
  if (text.isEmpty())
    record->SetNullC(column);
  else
    record->SetDataC(column, Variant(text));
}

bool HasName(const QStringList& names, const char* name) {
  return names.contains(QLatin1String(name), Qt::CaseInsensitive);
}

} // namespace

void SplitBrokerRef(TRvsRecord* record, TRvsColumn* clientCode, TRvsColumn* brokerRef) {
  if (!record || !clientCode || !brokerRef)
    return;
  // A null reference reads as empty text, so it takes the branch without a slash and clears the
  // client code as well.
  const QString text =
      record->GetIsNullC(brokerRef) ? QString() : VarToStr(record->GetDataC(brokerRef)).trimmed();
  const qsizetype slash = text.indexOf(QLatin1Char('/'));
  if (slash < 0) {
    SetText(record, clientCode, text.left(kClientCodeLength));
    record->SetNullC(brokerRef);
    return;
  }
  const QString client = text.left(std::min(slash, kClientCodeLength));
  // The client code uses up part of the room: a 12-character client leaves min(19 - 12, 14) = 7
  // characters for the reference, while a 2-character one leaves min(17, 14) = 14. The rest is cut
  // off.
  const qsizetype room = std::min(kReferenceRoom - client.size(), kReferenceLength);
  SetText(record, clientCode, client);
  SetText(record, brokerRef, text.mid(slash + 1, room));
}

void TClientCodeOrderPacketRules::RecordToParams(TRvsRecord* record, TRvsParams& params) {
  TOrderPacketFrameRules::RecordToParams(record, params);
  for (TRvsColumn* column : {fClientCodeColumn, fCpClientCodeColumn})
    if (column && record->GetIsNullC(column))
      params.Put(column->Name(), Variant::Null());
}

void TClientCodeOrderPacketRules::ColumnsChanged(const QStringList& columns) {
  TOrderPacketFrameRules::ColumnsChanged(columns);
  fSplitBrokerRef = fBrokerRefColumn && fClientCodeColumn && !HasName(columns, "CLIENTCODE");
  fCpSplitBrokerRef =
      fCpBrokerRefColumn && fCpClientCodeColumn && !HasName(columns, "CPCLIENTCODE");
}

void TClientCodeOrderPacketRules::CheckImportedRecord(TRvsRecord* record) {
  TOrderPacketFrameRules::CheckImportedRecord(record);
  if (fSplitBrokerRef)
    SplitBrokerRef(record, fClientCodeColumn, fBrokerRefColumn);
  if (fCpSplitBrokerRef)
    SplitBrokerRef(record, fCpClientCodeColumn, fCpBrokerRefColumn);
}

void TClientCodeOrderPacketRules::SetupGrid(TRvsTable* table) {
  TOrderPacketFrameRules::SetupGrid(table);
  TRvsColumnList* columns = table->Columns();
  fClientCodeColumn = columns->FindColumn(QStringLiteral("CLIENTCODE"));
  fBrokerRefColumn = columns->FindColumn(QStringLiteral("BROKERREF"));
  fCpClientCodeColumn = columns->FindColumn(QStringLiteral("CPCLIENTCODE"));
  fCpBrokerRefColumn = columns->FindColumn(QStringLiteral("CPBROKERREF"));
}
