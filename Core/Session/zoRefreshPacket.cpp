#include "Core/Session/zoRefreshPacket.h"

#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <cstring>

namespace {

const QString kSource = QStringLiteral("TJXTClient.HandleRefreshPacket");

// An order book has no key: every block that brings it holds the whole book (an emptied book
// a block of no rows), so the rows of that book go before the block's rows come in. One
// data-table holds the books of every opened board and security; a book's rows are those
// whose output fields equal the opened table's inputs of the same names.
void ClearOrderBookRows(TTarvoMessage& message, const TOpenedTable& table) {
  if (!message.Flags.Has(tmfOrderBook) || !message.Flags.Has(tmfClearOnUpdate) || !message.RvsTable)
    return;
  std::vector<std::pair<QString, QString>> bounds;
  for (int i = 0; i < message.Input.Count(); ++i) {
    const QString name = message.Input.GetField(i)->Name();
    const QString value = table.GetParamValue(name);
    if (!value.isEmpty() && message.Output.FindField(name))
      bounds.emplace_back(name, value);
  }
  auto* rows = message.RvsTable->Records();
  for (int i = rows->Count() - 1; i >= 0; --i) {
    TRvsRecord* row = rows->Records(i);
    const bool ofThisBook = std::all_of(bounds.begin(), bounds.end(), [&](const auto& bound) {
      return VarToStr(row->GetDataN(bound.first)).trimmed() == bound.second;
    });
    if (ofThisBook)
      rows->DeleteAt(i);
  }
}

} // namespace

TRefreshPacket::TRefreshPacket(QByteArray tarvoData, bool allDataGot)
    : fTarvoData(std::move(tarvoData)), fAllDataGot(allDataGot) {}

uint32_t TRefreshPacket::Length() const {
  uint32_t length = 0;
  if (fTarvoData.size() >= qsizetype(sizeof(length)))
    std::memcpy(&length, fTarvoData.constData(), sizeof(length));
  return length;
}

void TRefreshPacketList::Add(std::unique_ptr<TRefreshPacket> packet) {
  fSize += packet->Length();
  fList.push_back(std::move(packet));
}

std::unique_ptr<TRefreshPacket> TRefreshPacketList::TakeFirst() {
  if (fList.empty())
    return nullptr;
  std::unique_ptr<TRefreshPacket> packet = std::move(fList.front());
  fList.erase(fList.begin());
  // Every packet's length was added when it came in.
  check(fSize >= packet->Length(), "TRefreshPacketList: size below a packet's length");
  fSize -= packet->Length();
  return packet;
}

TRefreshPacketResult ApplyRefreshPacket(const TRefreshPacket& packet, TTableList& tables,
                                        const std::function<TTarvoMessage*(TOpenedTable&)>& bind,
                                        const QString& marketName, int session) {
  const QByteArray& data = packet.TarvoData();
  TJxtBufferCursor head(data.constData(), data.size(), "refresh packet");
  // The limit is what follows the length field itself.
  const int32_t length =
      head.ReadCount("refresh packet length", std::max<int64_t>(data.size() - 4, 0));
  // The blocks are read within the stated length only: bytes beyond it are not the packet's.
  TJxtBufferCursor cursor(head.Current(), length, "refresh packet");
  TRefreshPacketResult result;
  // The tables of the packet stay frozen until its last block is applied, however it ends.
  std::vector<TTarvoIface*> models;
  struct TUnlock {
    std::vector<TTarvoIface*>& models;
    ~TUnlock() {
      for (TTarvoIface* model : models)
        model->UnlockTables();
    }
  } unlock{models};
  const int32_t count = cursor.ReadInt("table count");
  if (count < 0 || count > tables.Count())
    throw EJxtError(QStringLiteral("Invalid number of tables (%1) returned by TS on market \"%2\"")
                        .arg(count)
                        .arg(marketName),
                    kSource);
  int64_t largest = -1;
  for (int32_t t = 0; t < count; ++t) {
    const int64_t start = cursor.Position();
    // ParseData reads the reference itself; it is peeked here to find the table.
    TJxtBufferCursor peek(cursor.Current(), cursor.Remaining(), "refresh packet");
    const int32_t ref = peek.ReadInt("table reference");
    TOpenedTable* table = tables.FindByID(ref, session);
    if (!table)
      throw EJxtError(QStringLiteral("Unknown Ref = $%1 on market \"%2\"")
                          .arg(uint32_t(ref), 0, 16)
                          .arg(marketName),
                      kSource);
    TTarvoMessage* message = bind(*table);
    ClearOrderBookRows(*message, *table);
    if (TTarvoIface* model = message->Market) {
      if (std::find(models.begin(), models.end(), model) == models.end())
        models.push_back(model);
      model->LockTable(message);
    }
    // A negative row count applies nothing (and counts nothing).
    result.Rows += std::max(message->ParseData(cursor), 0);
    ++result.Tables;
    result.Messages.push_back(message);
    if (cursor.Position() - start > largest) {
      largest = cursor.Position() - start;
      result.LargestTable = message;
    }
    table->LoadingInProgress = !packet.AllDataGot();
  }
  if (!cursor.AtEnd())
    throw EJxtError(QStringLiteral("jxt buffer parsing error"), kSource);
  return result;
}
