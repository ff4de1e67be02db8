// A trader's desk under a busy market: the terminal's main window as the program builds it,
// logged on to the local exchange, with the first start's desktop plus thirty order books and
// ten table windows on the same sheet, while the other traders' stream places 5,000 orders a
// second for 30 s. Beside it, in the same run, the first start's desktop alone under the same
// stream.
//
// Figures (counters of each run, and one line of the busy share of every second):
//   busy_pct_median, busy_pct_max  CPU time of the GUI thread in each second, as a share of one
//                                  core
//   worst_frame_ms                 the longest stretch the GUI thread spent on one event taken
//                                  from its loop (input waits behind it)
//   delay_median_ms, delay_p99_ms  from a frame that brings a refresh's rows from the
//                                  connection's worker (a posted message) to the end of the
//                                  next repaint of the main window
//   paints_per_s                   repaints of the main window a second
//
// TT_DESK_RATE and TT_DESK_SECONDS set the stream's orders a second and the measured seconds
// (scripts/load --desk runs this under Xvfb with them).

#include "Platform/Rtl/Messages.h"
#include "Platform/Ui/Application.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/BoardSelectionAnswer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tt_test;

namespace {

constexpr int kBooks = 30;
constexpr int kTables = 10;
const QSize kWindowSize(2560, 1440);

int Setting(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

int64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The application object that times what its GUI thread does: every event taken from the loop
// (a frame), the repaints of the top-level windows, and the frames that deliver a posted
// message from a worker (a refresh's rows reach the GUI thread that way).
class TProbedApplication : public TApplication {
 public:
  using TApplication::TApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (fDepth > 0) {
      ++fDepth;
      const bool result = TApplication::notify(receiver, event);
      --fDepth;
      return result;
    }
    const QEvent::Type type = event->type();
    const bool posted = fProbing && type >= QEvent::User && type != TMessageEvent::EventType() &&
                        receiver->metaObject() == &QObject::staticMetaObject;
    const bool repaint =
        fProbing && type == QEvent::UpdateRequest &&
        (receiver->isWindowType() ||
         (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()));
    const int64_t start = fClock.nsecsElapsed();
    ++fDepth;
    const bool result = TApplication::notify(receiver, event);
    --fDepth;
    if (fProbing) {
      const int64_t end = fClock.nsecsElapsed();
      fWorstFrame = std::max(fWorstFrame, end - start);
      if (repaint) {
        ++fRepaints;
        for (const int64_t change : fPending)
          fDelays.push_back(end - change);
        fPending.clear();
      }
      if (posted)
        fPending.push_back(start);
    }
    return result;
  }

  void StartProbing() {
    fClock.start();
    fWorstFrame = 0;
    fRepaints = 0;
    fDelays.clear();
    fPending.clear();
    fProbing = true;
  }
  void StopProbing() { fProbing = false; }

  double WorstFrameMs() const { return double(fWorstFrame) / 1e6; }
  int Repaints() const { return fRepaints; }
  std::vector<int64_t>& Delays() { return fDelays; }

 private:
  QElapsedTimer fClock;
  int fDepth = 0;
  bool fProbing = false;
  int64_t fWorstFrame = 0;
  int fRepaints = 0;
  std::vector<int64_t> fPending;
  std::vector<int64_t> fDelays;
};

TProbedApplication& App() {
  return *static_cast<TProbedApplication*>(QCoreApplication::instance());
}

// The layouts folder the bench's terminals read their first start's desktop from.
QString LayoutsFolder() {
  return QStringLiteral(TT_LAYOUTS_FOLDER);
}

QString Position(int x, int y, int w, int h) {
  return QStringLiteral(R"(<Position x="%1" y="%2" w="%3" h="%4"/>)").arg(x).arg(y).arg(w).arg(h);
}

// The shipped first start's desktop, with `books` order books and `tables` table windows more
// on its sheet: the tables beside the shipped windows, the books in two rows below them. The
// shipped windows keep their places; they do not stretch to the sheet's edges, so that the
// added windows stay in sight.
QByteArray DeskLayout(int books, int tables) {
  QFile shipped(QStringLiteral(TT_SHIPPED_LAYOUT));
  if (!shipped.open(QIODevice::ReadOnly))
    qFatal("cannot read the shipped desktop");
  // The desktop is Windows-1251; its markup and the added text are ASCII.
  QString text = QString::fromLatin1(shipped.readAll());
  if (books == 0 && tables == 0)
    return text.toLatin1();
  text.remove(QRegularExpression(QStringLiteral(R"( snap(right|bottom)="1")")));
  auto block = [&](const QString& element, const QString& code) {
    const QRegularExpression pattern(
        QStringLiteral(R"(\n\s*<%1 Code="%2">.*?</%1>)").arg(element, code),
        QRegularExpression::DotMatchesEverythingOption);
    QString found = pattern.match(text).captured(0);
    if (found.isEmpty())
      qFatal("the shipped desktop has no %s window", qPrintable(code));
    return found;
  };
  const QRegularExpression position(QStringLiteral(R"(<Position [^>]*/>)"));
  const QString book = block(QStringLiteral("Orderbook"), QStringLiteral("Orderbook"));
  const QStringList tableCodes = {QStringLiteral("AllTrades"), QStringLiteral("Secs"),
                                  QStringLiteral("AllTrades"), QStringLiteral("Secs"),
                                  QStringLiteral("Orders"),    QStringLiteral("AllTrades"),
                                  QStringLiteral("Secs"),      QStringLiteral("Trades"),
                                  QStringLiteral("AllTrades"), QStringLiteral("Secs")};
  const QStringList securities = {QStringLiteral("USD000UTSTOM"), QStringLiteral("USD000000TOD"),
                                  QStringLiteral("EUR_RUB__TOM"), QStringLiteral("EUR_RUB__TOD"),
                                  QStringLiteral("CNYRUB_TOM"),   QStringLiteral("EURUSD000TOM"),
                                  QStringLiteral("USD000TODTOM")};
  QString added;
  for (int i = 0; i < tables; ++i) {
    const QString& code = tableCodes[i % tableCodes.size()];
    QString window = block(QStringLiteral("Table"), code);
    window.replace(position, Position(1280 + (i % 5) * 256, (i / 5) * 345, 256, 345));
    added += window;
  }
  for (int i = 0; i < books; ++i) {
    QString window = book;
    window.replace(position, Position((i % 15) * 170, 690 + (i / 15) * 300, 170, 300));
    window.replace(QStringLiteral(R"(text="USD000UTSTOM")"),
                   QStringLiteral(R"(text="%1")").arg(securities[i % securities.size()]));
    added += window;
  }
  text.replace(QStringLiteral("\n      </Sheet>"), added + QStringLiteral("\n      </Sheet>"));
  return text.toLatin1();
}

void WriteLayouts(int books, int tables) {
  QDir().mkpath(LayoutsFolder());
  QFile file(LayoutsFolder() + QStringLiteral("/Trader.xml"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(DeskLayout(books, tables)) < 0)
    qFatal("cannot write the bench's desktop");
}

int OpenWindows(TfmMain& core) {
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  int count = 0;
  for (int i = 0; board && i < board->Count(); ++i)
    count += board->Item(i)->Count();
  return count;
}

int Rows(TfmMain& core, const char* table) {
  TRvsTable* found = core.Store()->Tables()->FindTable(QString::fromLatin1(table));
  return found ? found->DefaultView()->Count() : 0;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const auto index = size_t(std::lround(share * double(values.size() - 1)));
  return values[std::min(index, values.size() - 1)];
}

void RunDesk(benchmark::State& state, int books, int tables) {
  const int rate = Setting("TT_DESK_RATE", 5000);
  const int seconds = Setting("TT_DESK_SECONDS", 30);
  const int expected = 5 + books + tables;
  for (auto _ : state) {
    WriteLayouts(books, tables);
    ScriptedTaskDialogs dialogs;
    TDemoRun run;
    if (!run.StartOnline(dialogs, kWindowSize)) {
      state.SkipWithError("the terminal did not come online");
      return;
    }
    TfmMain& core = run.Shell().Core();
    if (!PumpUntil([&] { return OpenWindows(core) == expected; }, 60000)) {
      state.SkipWithError("the desktop did not open all its windows");
      return;
    }
    // The windows load their tables before the stream starts.
    PumpFor(3000);
    run.Sim().Stream(rate);
    PumpFor(2000);

    const int trades = Rows(core, "ALL_TRADES");
    std::vector<double> busy;
    TProbedApplication& app = App();
    app.StartProbing();
    QElapsedTimer wall;
    wall.start();
    int64_t lastCpu = ThreadCpuNs();
    int64_t lastWall = 0;
    QEventLoop loop;
    QTimer second;
    second.setTimerType(Qt::PreciseTimer);
    QObject::connect(&second, &QTimer::timeout, [&] {
      const int64_t cpu = ThreadCpuNs();
      const int64_t now = wall.nsecsElapsed();
      busy.push_back(100.0 * double(cpu - lastCpu) / double(std::max<int64_t>(now - lastWall, 1)));
      lastCpu = cpu;
      lastWall = now;
      if (int(busy.size()) >= seconds)
        loop.quit();
    });
    second.start(1000);
    loop.exec();
    app.StopProbing();
    const double measured = double(wall.nsecsElapsed()) / 1e9;
    const double tradesPerSecond = double(Rows(core, "ALL_TRADES") - trades) / measured;
    run.Sim().Stream(0);

    std::vector<double> delays;
    for (const int64_t delay : app.Delays())
      delays.push_back(double(delay) / 1e6);
    const double busyMedian = Percentile(busy, 0.5);
    const double busyMax = Percentile(busy, 1.0);
    const double delayMedian = Percentile(delays, 0.5);
    const double delayP99 = Percentile(delays, 0.99);
    const double repaints = double(app.Repaints()) / measured;
    QString line = QStringLiteral("%1 windows, %2 orders/s: GUI thread busy each second (% of "
                                  "one core):")
                       .arg(expected)
                       .arg(rate);
    for (const double share : busy)
      line += QStringLiteral(" %1").arg(share, 0, 'f', 0);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fprintf(stderr,
                 "%d windows, %d orders/s: busy median %.0f%%, max %.0f%% of one core; worst "
                 "frame %.1f ms; change to repaint median %.1f ms, p99 %.1f ms (%zu changes, "
                 "%.1f repaints/s, %.0f trades/s)\n",
                 expected, rate, busyMedian, busyMax, app.WorstFrameMs(), delayMedian, delayP99,
                 delays.size(), repaints, tradesPerSecond);
    state.counters["busy_pct_median"] = busyMedian;
    state.counters["busy_pct_max"] = busyMax;
    state.counters["worst_frame_ms"] = app.WorstFrameMs();
    state.counters["delay_median_ms"] = delayMedian;
    state.counters["delay_p99_ms"] = delayP99;
    state.counters["repaints_per_s"] = repaints;
    state.counters["trades_per_s"] = tradesPerSecond;
    if (const QString shot = qEnvironmentVariable("TT_DESK_SHOT"); !shot.isEmpty())
      run.Shell().View().grab().save(shot);
    state.SetIterationTime(measured);
  }
}

void BM_DemoDesktopUnderStream(benchmark::State& state) {
  RunDesk(state, 0, 0);
}

void BM_BusyDesk(benchmark::State& state) {
  RunDesk(state, kBooks, kTables);
}

BENCHMARK(BM_DemoDesktopUnderStream)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BusyDesk)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TProbedApplication app(argc, argv);
  TBoardSelectionAnswer::Instance();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
