#include "Core/Packets/zoPacketTables.h"

#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

QString PacketTableName(const QString& transName) {
  return QStringLiteral("SYS_PKT_") + transName;
}

TRvsTable* EnsurePacketTable(TRvsStore& store, const TTarvoMessage* transaction,
                             const QString& tableName, bool multiMarket) {
  TRvsTable* table = store.FindTable(tableName);
  if (!transaction)
    return table;
  // A table the terminal made with columns of its own (the messages' "TOALL") gets the
  // transaction's fields it lacks; one made here has them all.
  if (table && table->Columns()->FindColumn(kEntryStatusColumn))
    return table;
  if (!table)
    table = store.Tables()->Add(tableName);
  TRvsTableColumnList* columns = table->Columns();
  for (int i = 0; i < transaction->Input.Count(); ++i) {
    const TTarvoField* field = transaction->Input.GetField(i);
    if (columns->FindColumn(field->Name()))
      continue;
    const auto type = TRvsDataType(field->RvsDataType());
    TRvsColumn* column = columns->Add(field->Name(), type);
    if (IsStringType(type) && field->Size > 0)
      column->SetLength(field->Size);
    if (type == dtFixed)
      column->SetDecimals(field->Decimals);
    if (!field->Caption().isEmpty())
      column->SetDisplayLabel(field->Caption());
  }
  if (multiMarket && !columns->FindColumn(kMarketIdColumn)) {
    TRvsColumn* market = columns->Add(kMarketIdColumn, dtChars);
    market->SetLength(4);
    market->SetVisibility(viNothing);
  }
  TRvsColumn* status = columns->Add(kEntryStatusColumn, dtChars);
  status->SetLength(1);
  status->SetVisibility(viNothing);
  if (!columns->FindColumn(QStringLiteral("COMMISSION"))) {
    TRvsColumn* commission = columns->Add(QStringLiteral("COMMISSION"), dtFixed);
    commission->SetDecimals(2);
    commission->SetVisibility(viNothing);
  }
  return table;
}
