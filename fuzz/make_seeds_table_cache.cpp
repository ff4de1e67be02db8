// The seed generator's part for the table cache: its files as the cache writes them, of a
// model of the local exchange whose SECURITIES and ORDERS hold the demo market's rows.

#include "fuzz/make_seeds.h"

#include "Core/Session/zoJxtTableCache.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
std::string Le32(uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

} // namespace

// One structure text feeds both `iface` and the cache, so the saved interface and the cached
// tables describe the same model. The market's rows go through the message's own parser before the
// cache writes them.
void TableCacheSeeds() {
  const exsim::Interface ifc = exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface");
  const std::string structure = exsim::BuildStructure(ifc, 2);
  TTarvoIface iface;
  iface.LoadFromBuf(QByteArray(structure.data(), qsizetype(structure.size())), 2);
  TRvsStore store(QStringLiteral("KQ"));
  iface.CreateRvsStore(&store);
  exsim::Market market(ifc);
  market.LoadFile(EXCHANGE_SIM_DATA_DIR "/currency.market");
  // The folder is deleted together with `dir`, so the files have to be read back before this
  // function returns.
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  TJxtTableCache cache(nullptr, 0, QStringLiteral("KQ"));
  QByteArray info(structure.data(), qsizetype(structure.size())), server("EXSIM-1");
  cache.TakeSessionData(info, server, 42, QStringLiteral("MU0001"), QStringLiteral("MB0001"));
  cache.SetSnapshot(QByteArray("JXTLOC14"));
  cache.SaveSnapshot(folder);
  cache.SaveInterface(folder);
  TTableList tables;
  for (size_t t = 0; t < ifc.tables.size(); ++t) {
    TTarvoMessage* message = iface.Tables.FindMessage(QString::fromStdString(ifc.tables[t].name));
    if (message != iface.SecTable && message != iface.OrdersTable)
      continue;
    exsim::TableCursor cursor;
    std::string rows;
    const int count = market.CollectRows(int(t), "", cursor, 0, rows);
    // The block is a 1, the row count, then the rows; three rows start it with 01 00 00 00 03 00
    // 00 00.
    const std::string block = Le32(1) + Le32(uint32_t(count)) + rows;
    TJxtBufferCursor reader(block.data(), int64_t(block.size()), "seeds");
    message->ParseData(reader);
    cache.CacheTable(message, folder);
    auto opened = std::make_unique<TOpenedTable>(message, message->Name(), QString());
    opened->ID = int32_t(t);
    tables.AddTable(std::move(opened));
    // Selector bits above 2: the index of the table in the model.
    int index = -1;
    iface.Tables.Find(message->Name(), index);
    // The index comes from `iface.Tables`, not from `t`. Index 5 gives 5 << 2 | 3 = 23, and the
    // byte has room for indexes up to 63.
    Seed("table_cache", ("table-" + ifc.tables[t].name).c_str(), uint8_t(index << 2 | 3),
         FileBytes(folder + cache.TableFileName(message->Name())));
  }
  // Has to follow the loop, which fills `tables`.
  cache.SaveTableList(tables, folder);
  // The low two selector bits are 0, 1 and 2 for these three files, and 3 for a table file.
  Seed("table_cache", "snapshot", 0, FileBytes(folder + QStringLiteral("Snapshot.bin")));
  Seed("table_cache", "handles", 5, FileBytes(folder + QStringLiteral("Handles.bin")));
  Seed("table_cache", "interface", 6, FileBytes(folder + QStringLiteral("Interface.bin")));
}
