/*
 * Keeps the list of opened tables and tells which of them are due for a refresh. TTableList owns
 * the TOpenedTable objects in refresh order and indexes them twice by plain pointer: by lookup key
 * and, once they have an ID, by session and ID. Adding, removing and changing an ID therefore have
 * to go through the list, or the indexes go stale.
 */
#include "Core/Session/zoOpenedTables.h"

#include "Core/Session/zoTarvoIface.h"

TOpenedTable::TOpenedTable(TTarvoMessage* message, const QString& tableName, const QString& params)
    : TableName(tableName), Params(params), Message(message) {}

QString TOpenedTable::MakeLookupKey(const QString& tableName, const QString& params, int session) {
  // Characters 1 and 2 cannot occur in a session number or a table name, so the three parts
  // cannot run together.
  return QString::number(session) + QChar(2) + tableName.toUpper() + QChar(1) + params;
}

bool TOpenedTable::IsActive(uint32_t now, const TTarvoMessage* packetMessage,
                            int systemIndex) const {
  if (Status != tosOpened || !Message || Message->SystemIndex() != systemIndex || State < 0)
    return false;
  // With a message given, only tables of that very message qualify, and neither the interval nor a
  // running load matters.
  if (packetMessage)
    return packetMessage == Message;
  if (LoadingInProgress)
    return true;
  // Due once 95 % of the interval has passed; the tick wraps, so the difference is unsigned.
  return uint64_t(now - LastRefresh) * 1000 >= uint64_t(RefreshInterval) * 950;
}

QString TOpenedTable::GetParamValue(const QString& name) const {
  if (!Message)
    return QString();
  const TTarvoField* field = Message->Input.FindField(name);
  // Params holds the fields at fixed offsets, padded: in "AB  17 " a field at offset 4 of size 3
  // reads "17". An unknown field, or one beyond the end, reads as empty.
  if (!field || field->Offset >= Params.size())
    return QString();
  return Params.mid(field->Offset, field->Size).trimmed();
}

bool TOpenedTable::GetParamBool(const QString& name) const {
  const QString text = GetParamValue(name).toUpper();
  return text == QLatin1String("1") || text == QLatin1String("Y") || text == QLatin1String("T") ||
         text == QLatin1String("TRUE");
}

int TTableList::AddTable(std::unique_ptr<TOpenedTable> table) {
  check(!fByKey.contains(table->LookupKey()), "TTableList.AddTable: table listed already");
  size_t at = 0;
  // Longer intervals come first, then higher priorities, and a new table goes before its equals.
  // With 5000/1, 1000/3 and 1000/1 listed as interval/priority, 1000/2 lands at index 2.
  while (at < fTables.size()) {
    const TOpenedTable* listed = fTables[at].get();
    if (listed->RefreshInterval < table->RefreshInterval ||
        (listed->RefreshInterval == table->RefreshInterval && listed->Priority <= table->Priority))
      break;
    ++at;
  }
  TOpenedTable* added = table.get();
  fTables.insert(fTables.begin() + qsizetype(at), std::move(table));
  // Remove uses this stored key, so the entry is found even if the table's key has changed since.
  added->fListedKey = added->LookupKey();
  fByKey.insert(added->fListedKey, added);
  if (added->ID >= 0)
    fByID.insert(HandleKey(added->Session, added->ID), added);
  return int(at);
}

TOpenedTable* TTableList::Find(const QString& tableName, const QString& params, int session) const {
  return fByKey.value(TOpenedTable::MakeLookupKey(tableName, params, session), nullptr);
}

TOpenedTable* TTableList::FindByID(int32_t id, int session) const {
  return fByID.value(HandleKey(session, id), nullptr);
}

void TTableList::SetID(TOpenedTable* table, int32_t id) {
  const uint64_t old = HandleKey(table->Session, table->ID);
  // Another table may have taken over the handle; its entry must stay.
  if (fByID.value(old, nullptr) == table)
    fByID.remove(old);
  table->ID = id;
  if (id >= 0)
    fByID.insert(HandleKey(table->Session, id), table);
}

int TTableList::IndexOf(const TOpenedTable* table) const {
  for (size_t i = 0; i < fTables.size(); ++i)
    if (fTables[i].get() == table)
      return int(i);
  return -1;
}

std::unique_ptr<TOpenedTable> TTableList::Remove(TOpenedTable* table) {
  const int index = IndexOf(table);
  if (index < 0)
    return nullptr;
  // Ownership moves out before the erase, which would otherwise destroy the table; the caller
  // receives it.
  std::unique_ptr<TOpenedTable> owned = std::move(fTables[size_t(index)]);
  fTables.erase(fTables.begin() + index);
  fByKey.remove(owned->fListedKey);
  const uint64_t handle = HandleKey(owned->Session, owned->ID);
  if (fByID.value(handle, nullptr) == owned.get())
    fByID.remove(handle);
  return owned;
}

void TTableList::Clear() {
  fByKey.clear();
  fByID.clear();
  fTables.clear();
}

void TTableList::Close() {
  // Tables stay listed and are only marked, which is enough for IsActive to reject them.
  for (const auto& table : fTables)
    table->Status = tosClosed;
}

bool TTableList::Closed() const {
  for (const auto& table : fTables)
    if (table->Status != tosClosed)
      return false;
  // An empty list counts as closed.
  return true;
}
