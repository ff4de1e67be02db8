// One refresh of 1,000 changed ORDERS rows (30 fields each, in packets of about 32 KiB)
// applied to a keyed table with three views, as the session client applies it: once with
// the main window's job monitor attached (the refresh job's completion through it, the
// table-limit binding on the model, both engines' indicator colours for the status bar),
// and once for the session alone.

#include "Core/zoBaseMainForm.h"
#include "Core/zoBaseMainFormJobs.h"
#include "Core/zoBaseMainFormStatus.h"
#include "Core/zoJxt.h"
#include "Core/zoOpenedTables.h"
#include "Core/zoRefreshPacket.h"
#include "Core/zoTarvoBuffer.h"
#include "Core/zoTarvoIface.h"
#include "Core/zoUlso.h"
#include "bench/support/OrdersRows.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds ten packets of 100 rows once, then times buffering and applying them to one opened table.
// Both benchmarks run the same Cycle of the fixture; the attached flag decides whether a job
// monitor exists, and with it each cycle also reports a finished refresh job and reads the
// indicator colours of two clients. The constructor ends with a cycle of its own, so the inserts
// of the first pass stay outside the timing.
constexpr int kRows = 1000;
constexpr int kRowsPerPacket = 100;

// Copies the four bytes in the machine's own byte order.
void PutInt(QByteArray& out, int32_t value) {
  out.append(reinterpret_cast<const char*>(&value), 4);
}

// The layout is four ints (length, one table, its reference, the row count), then for each row a
// zero byte, the text size and the text. For 100 rows that makes 16 + 500 bytes around the texts.
QByteArray Packet(int32_t ref, int firstKey, int count) {
  QByteArray packet;
  PutInt(packet, 0);
  PutInt(packet, 1);
  PutInt(packet, ref);
  PutInt(packet, count);
  for (int r = 0; r < count; ++r) {
    const std::string texts = bench_rows::RowTexts(firstKey + r);
    packet += '\0';
    PutInt(packet, int32_t(texts.size()));
    packet.append(texts.data(), qsizetype(texts.size()));
  }
  // The length leaves out its own four bytes, so a packet of 1,000 bytes says 996. It overwrites
  // the zero put in first, because the size is known only after the last row.
  const int32_t length = int32_t(packet.size() - 4);
  std::memcpy(packet.data(), &length, 4);
  return packet;
}

// A window port that draws nothing.
class TQuietUi : public IMainWindowUi {
 public:
  bool AskLogon(TConnectLogon&) override { return false; }
  void ShowError(const QString&) override {}
  void ShowConnectionState(TTarvoClientState) override {}
  void SessionOpened() override {}
  void CloseWindow() override {}
};

// Member order matters: facadeStore comes before ulso, which takes its address, and monitor comes
// after ulso and ui, so it is destroyed before them.
struct TFixture {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTableList tables;
  TTarvoMessage* orders = nullptr;
  std::vector<QByteArray> packets;
  TRvsStore facadeStore{QStringLiteral("KQ")};
  TUlsoManager ulso{std::make_unique<TJxtClient>(
                        QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr),
                    &facadeStore};
  TQuietUi ui;
  std::unique_ptr<TMainJobMonitor> monitor;
  TTarvoRefreshJob refreshJob{0, 0, 1};
  uint32_t indicatorSum = 0;

  explicit TFixture(bool attached) {
    const std::string buffer = tt_test::StructureWriter(2).Build(bench_rows::OrdersIface());
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    orders = iface.Tables.GetMessage(0);
    orders->RvsTable->Select(QStringLiteral("TEXT0,INT1"));
    orders->RvsTable->Select(QStringLiteral("FIXED0"));
    orders->RvsTable->Select(QStringLiteral("TIME0"));
    auto opened = std::make_unique<TOpenedTable>(orders, orders->Name(), QString());
    // The plain pointer is taken before the move, which leaves `opened` null.
    TOpenedTable* table = opened.get();
    tables.AddTable(std::move(opened));
    // The same 7 goes into each packet as its table reference and into the refresh job, so change
    // them together.
    tables.SetID(table, 7);
    table->Status = tosOpened;
    // Keys start at 1, 101 and so on up to 901. kRows must stay a multiple of kRowsPerPacket,
    // since each packet is built full: 1,050 would give 1,100 rows while the item count said
    // 1,050.
    for (int first = 1; first <= kRows; first += kRowsPerPacket)
      packets.push_back(Packet(7, first, kRowsPerPacket));
    refreshJob.AddTable(7, 7);
    refreshJob.SetResult(true, 0, QString(), QString());
    if (attached) {
      TMainJobHooks hooks;
      hooks.SessionOpen = [] { return true; };
      monitor =
          std::make_unique<TMainJobMonitor>(ulso, ui, nullptr, SteadyClock(), std::move(hooks));
      // The handler dereferences monitor, so it is set only here, once the monitor exists.
      iface.OnTableOverflow = [this](TTarvoMessage* message) { monitor->TableOverflow(message); };
    }
    Cycle(); // every key exists: the cycles below update
  }
  void Cycle() {
    // TakeFirst hands over ownership and empties the list, so each cycle wraps the stored packets
    // anew. Only the last one is flagged as the end of the batch, and the loop stops at the null
    // pointer.
    TRefreshPacketList list;
    for (size_t i = 0; i < packets.size(); ++i)
      list.Add(std::make_unique<TRefreshPacket>(packets[i], i + 1 == packets.size()));
    while (std::unique_ptr<TRefreshPacket> packet = list.TakeFirst())
      ApplyRefreshPacket(
          *packet, tables, [](TOpenedTable& table) { return table.Message; }, QStringLiteral("KQ"));
    if (monitor) {
      monitor->JobStateChanged(ulso.Principal(), &refreshJob);
      // The sum gives the colours a use, and RefreshWithMainWindow passes it to DoNotOptimize so
      // the calls are not dropped.
      for (TJxtClient* client : {ulso.Principal(), ulso.Secondary()})
        indicatorSum += IndicatorColors(client->State(), false, false).Fill;
    }
  }
};

// The benchmark library may call this several times while it settles the iteration count; each
// call builds a new fixture before the timed loop.
void RefreshWithMainWindow(benchmark::State& state) {
  TFixture f(true);
  for (auto _ : state)
    f.Cycle();
  benchmark::DoNotOptimize(f.indicatorSum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void RefreshFacadeAlone(benchmark::State& state) {
  TFixture f(false);
  for (auto _ : state)
    f.Cycle();
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

BENCHMARK(RefreshFacadeAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshWithMainWindow)->Unit(benchmark::kMicrosecond);
// Registered a second time, so the session alone is measured both before and after the run with
// the window.
BENCHMARK(RefreshFacadeAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
