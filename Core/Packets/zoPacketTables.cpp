#include "Core/Packets/zoPacketTables.h"

#include "Core/Renderers/zoRvsFormat.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// The entry status in words, looked up in the status enumeration's table; the entry-status
// renderer colours it (refused red, entered green) and gives the status's description as
// the cell's hint. Nothing when the interface model has no such enumeration.
void AddEntryStatusText(TRvsStore& store, const TTarvoMessage* transaction, TRvsTable* table) {
  const QString name = kEntryStatusColumn + QStringLiteral(".TEXT");
  if (table->Columns()->FindColumn(name))
    return;
  TTarvoIface* iface = transaction ? transaction->Market : nullptr;
  TRvsTable* statuses = store.FindTable(kEntryStatusTable);
  if (!statuses && iface)
    statuses = iface->EnsureEnumTable(&store, QStringLiteral("TEntryStatus"));
  if (!statuses)
    return;
  TRvsColumn* text = table->Columns()->Add(name, statuses->Name(), kEntryStatusColumn,
                                           QStringLiteral("ID"), QStringLiteral("TEXT"));
  text->SetDisplayLabel(ConstValue(u"EntryStatusCaption"));
  text->SetDescription(ConstValue(u"EntryStatusDescrip"));
  text->SetRenderer(FindRenderer(QStringLiteral("EntryStatus")));
}

} // namespace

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
  if (table && table->Columns()->FindColumn(kEntryStatusColumn)) {
    AddEntryStatusText(store, transaction, table);
    return table;
  }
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
  AddEntryStatusText(store, transaction, table);
  if (!columns->FindColumn(QStringLiteral("COMMISSION"))) {
    TRvsColumn* commission = columns->Add(QStringLiteral("COMMISSION"), dtFixed);
    commission->SetDecimals(2);
    commission->SetVisibility(viNothing);
  }
  return table;
}
