// The table cache's readers of its own files, which anything on the disk may have changed:
// the snapshot file, the handles file (into a table list of the exchange's model), the
// interface and server-information files, and table files (header, data flag, zlib stream,
// table stream) into the exchange's tables and the transaction log.
//
// Input: one selector byte, then the file. Selector bits 0-1: 0 "Snapshot.bin", 1
// "Handles.bin", 2 "Interface.bin" (the same bytes as "ServInfo.bin"), 3 a table file; for a
// table file the bits above choose the table. Session 42 and user "MU0001" are expected.

#include "fuzz/FuzzSupport.h"

#include "Core/Session/zoJxtTableCache.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tools/exchange-sim/SimInterface.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int32_t kSession = 42;

// The exchange's interface with its store and a transaction log, read once.
struct TExchangeModel {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  QTemporaryDir dir;
  TExchangeModel() {
    const std::string buffer =
        exsim::BuildStructure(exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface"), 2);
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    auto log = std::make_unique<TTarvoMessage>(true);
    log->SetName(QStringLiteral("SYS_TRANSLOG"));
    log->StorableType = sttLocal;
    TRvsTable* table = store.Tables()->Add(QStringLiteral("SYS_TRANSLOG"));
    table->Columns()->Add(QStringLiteral("TRANSNO"), dtInteger);
    table->Columns()->Add(QStringLiteral("TIME"), dtTime);
    table->Columns()->Add(QStringLiteral("TRANSACTION"), dtString)->SetLength(45);
    table->Columns()->Add(QStringLiteral("PARAMS"), dtString)->SetLength(2000);
    table->Columns()->Add(QStringLiteral("EXECTIME"), dtInt64);
    table->Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
    table->Columns()->Add(QStringLiteral("MESSAGE"), dtString)->SetLength(256);
    log->RvsTable = table;
    iface.Tables.Add(std::move(log));
  }
};

TJxtTableCache Cache(const QString& folder) {
  TJxtTableCache cache(nullptr, 0, QStringLiteral("KQ"));
  cache.OpenCache({QStringLiteral("UserID=MU0001")}, true, folder, folder);
  QByteArray none, info;
  cache.TakeSessionData(none, info, kSession, QStringLiteral("MU0001"), QString());
  return cache;
}

void Write(const QString& path, const fuzz::TInput& input) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(input.Data, qint64(input.Size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TExchangeModel* model = new TExchangeModel; // lives for the whole run
  const fuzz::TInput input(data, size);
  const QString folder = model->dir.path() + QLatin1Char('/');
  switch (input.Selector & 3) {
  case 0: {
    Write(folder + QStringLiteral("Snapshot.bin"), input);
    TJxtTableCache cache(nullptr, 0, QStringLiteral("KQ"));
    cache.OpenCache({QStringLiteral("UserID=MU0001")}, true, folder, folder);
    break;
  }
  case 1: {
    TJxtTableCache cache = Cache(folder);
    Write(folder + QStringLiteral("Handles.bin"), input);
    TTableList tables;
    try {
      cache.LoadTableList(tables, &model->iface, folder, (input.Selector & 4) != 0);
    } catch (const Exception&) {
      // refused files are the point
    }
    break;
  }
  case 2: {
    TJxtTableCache cache = Cache(folder);
    Write(folder + QStringLiteral("Interface.bin"), input);
    Write(folder + QStringLiteral("ServInfo.bin"), input);
    try {
      cache.LoadInterface(folder, (input.Selector & 4) != 0);
    } catch (const Exception&) {
    }
    break;
  }
  default: {
    TJxtTableCache cache = Cache(folder);
    TTarvoMessage* message =
        model->iface.Tables.GetMessage((input.Selector >> 2) % model->iface.Tables.Count());
    if (!message->RvsTable)
      break;
    Write(folder + cache.TableFileName(message->Name()), input);
    cache.LoadCachedTable(message, folder, true);
    message->RvsTable->Clear();
    break;
  }
  }
  return 0;
}
