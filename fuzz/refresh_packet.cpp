// Refresh packets of the library's refresh, applied to the opened tables of the local
// exchange's interface in a real store: the table count, the references and every table block
// come from the server.
//
// Input: one selector byte, then the packet (its length word first). Selector bit 0: the
// packet is the last of its refresh. Table i of the interface is opened with reference i + 1.

#include "fuzz/FuzzSupport.h"

#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoRefreshPacket.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tools/exchange-sim/SimInterface.h"

#include <memory>

namespace {

struct TExchangeSession {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTableList tables;
  TExchangeSession() {
    const std::string buffer =
        exsim::BuildStructure(exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface"), 2);
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    for (int t = 0; t < iface.Tables.Count(); ++t) {
      TTarvoMessage* message = iface.Tables.GetMessage(t);
      auto opened = std::make_unique<TOpenedTable>(message, message->Name(), QString());
      TOpenedTable* table = opened.get();
      tables.AddTable(std::move(opened));
      tables.SetID(table, t + 1);
      table->Status = tosOpened;
    }
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TExchangeSession* session = new TExchangeSession; // lives for the whole run
  const fuzz::TInput input(data, size);
  if (size == 0)
    return 0;
  const TRefreshPacket packet(input.Bytes(), (input.Selector & 1) != 0);
  try {
    ApplyRefreshPacket(
        packet, session->tables, [](TOpenedTable& table) { return table.Message; },
        QStringLiteral("KQ"));
  } catch (const EJxtError&) {
  }
  for (int t = 0; t < session->iface.Tables.Count(); ++t) {
    TRvsTable* table = session->iface.Tables.GetMessage(t)->RvsTable;
    if (table && table->Records()->Count() > 10000)
      table->Clear();
  }
  return 0;
}
