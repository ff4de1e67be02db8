// Start-up to online, each as a process against one local exchange (both engines, TLS, a
// stream of other traders' orders): the terminal with its main window (offscreen) and the
// first start's desktop, until it reports the demo trader online (without the splash, which
// holds the logon back for a fixed 2.5 s by design); beside it the headless
// driver, until its trading engine is connected (the terminal reports online when the
// trading session has opened, which the clearing engine may follow).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// Both benchmarks launch a separate client process against one exchange that lives as long as this
// program, and they measure the time until the client prints its online line. Preparing the
// folders and stopping the client run with the timer paused. The constant, one minute in
// milliseconds, bounds the wait for the exchange, the setup program and each client.
constexpr int kTimeoutMs = 60000;

// Reads the process's output (both channels merged) into `seen` until a line holds `text`.
bool WaitForLine(QProcess& process, const QByteArray& text, QByteArray* seen) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kTimeoutMs) {
    // An empty 100 ms wait is normal while the process is still starting, so only one that has
    // also ended gives up early.
    if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
      return false;
    *seen += process.readAll();
    // The search covers everything read so far, because one read may end in the middle of the
    // line. On failure the caller still has this output for its error text.
    if (seen->contains(text))
      return true;
  }
  return false;
}

// Asks politely first, then kills after 5 s, so stopping a stuck process takes about 10 s at most.
void Stop(QProcess& process) {
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// Owns the exchange process and the folder with its configuration and certificates. The destructor
// stops the process before the members go, so the folder is removed only after that.
class TExchange {
 public:
  TExchange() {
    if (!fDir.isValid())
      throw std::runtime_error("no temporary folder");
    const QString tls = fDir.filePath(QStringLiteral("tls"));
    QDir().mkpath(tls);
    QFile conf(fDir.filePath(QStringLiteral("sim.conf")));
    if (!conf.open(QIODevice::WriteOnly))
      throw std::runtime_error("cannot write the exchange's configuration");
    conf.write("include " EXCHANGE_SIM_DATA_DIR "/fx-demo.conf\ntls-generate " + tls.toUtf8() +
               "\n");
    // Closing flushes the text to disk before the exchange is told to read it.
    conf.close();
    fCa = tls + QStringLiteral("/ca.pem");
    fSim.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port, so the real addresses have to be read from the
    // output. The plain listener comes first and the clearing one second.
    fSim.start(QStringLiteral(EXCHANGE_SIM_BINARY),
               {QStringLiteral("--config"), conf.fileName(), QStringLiteral("--listen"),
                QStringLiteral("127.0.0.1:0"), QStringLiteral("--listen"),
                QStringLiteral("127.0.0.1:0 engine=clearing"), QStringLiteral("--stream"),
                QStringLiteral("20")});
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains("\nready") && timer.elapsed() < kTimeoutMs && fSim.waitForReadyRead(100))
      seen += fSim.readAll();
    for (const QByteArray& line : seen.split('\n'))
      if (line.startsWith("listening "))
        fAddresses << QString::fromLatin1(line.mid(10).trimmed());
    // The accessors index 0 and 1 unchecked and rely on this test.
    if (fAddresses.size() != 2)
      throw std::runtime_error("the local exchange did not start: " + seen.toStdString());
  }
  ~TExchange() { Stop(fSim); }

  const QString& Trading() const { return fAddresses[0]; }
  const QString& Clearing() const { return fAddresses[1]; }
  const QString& Ca() const { return fCa; }
  QString Folder() const { return fDir.path(); }

 private:
  QTemporaryDir fDir;
  QProcess fSim;
  QStringList fAddresses;
  QString fCa;
};

// Built on the first call and then shared by every iteration of both benchmarks.
TExchange& Exchange() {
  static TExchange exchange;
  return exchange;
}

// The run's home folders and its demo settings, written by the preparation step.
QProcessEnvironment TerminalHome(const QTemporaryDir& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString root = home.path();
  QDir().mkpath(root + QStringLiteral("/runtime"));
  // The XDG rules require a runtime folder that only its owner can access.
  QFile::setPermissions(root + QStringLiteral("/runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Home, settings, data and cache all point into the temporary folder, so a run neither reads nor
  // changes those of the user.
  environment.insert(QStringLiteral("HOME"), root);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess setup;
  setup.setProcessEnvironment(environment);
  setup.start(QStringLiteral(DEMO_SETUP_BINARY),
              {QStringLiteral("--trading"), Exchange().Trading(), QStringLiteral("--clearing"),
               Exchange().Clearing(), QStringLiteral("--ca-file"), Exchange().Ca(),
               QStringLiteral("--password-file"), root + QStringLiteral("/password"),
               QStringLiteral("--exe-folder"),
               QFileInfo(QStringLiteral(TRADETERM_BINARY)).absolutePath()});
  setup.write("demo1\n");
  // Closing the channel gives the setup program end of input after the password line.
  setup.closeWriteChannel();
  if (!setup.waitForFinished(kTimeoutMs) || setup.exitCode() != 0)
    throw std::runtime_error("demo-setup failed: " + setup.readAll().toStdString());
  return environment;
}

void BM_TerminalWindowToOnline(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A new home for each iteration makes every start a first start.
    QTemporaryDir home;
    const QProcessEnvironment environment = TerminalHome(home);
    QProcess terminal;
    terminal.setProcessEnvironment(environment);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    state.ResumeTiming();
    terminal.start(QStringLiteral(TRADETERM_BINARY),
                   {QStringLiteral("-user"), QStringLiteral("MU0001"), QStringLiteral("-password"),
                    u'@' + home.path() + QStringLiteral("/password"),
                    QStringLiteral("-noselectboards"), QStringLiteral("-nss")});
    QByteArray seen;
    const bool online = WaitForLine(terminal, "tradeterm: MU0001 online", &seen);
    // Pausing before the stop keeps the client's shutdown out of the figure.
    state.PauseTiming();
    Stop(terminal);
    if (!online) {
      // SkipWithError does not leave the loop by itself, hence the break. The message carries the
      // last 2000 bytes of output.
      state.SkipWithError(("the terminal did not come online: " + seen.right(2000)).constData());
      break;
    }
    state.ResumeTiming();
  }
}

// Needs no prepared home: a password file and an empty cache folder, new in each iteration, are
// enough.
void BM_HeadlessDriverToOnline(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    QFile password(folder.filePath(QStringLiteral("password")));
    if (!password.open(QIODevice::WriteOnly))
      throw std::runtime_error("cannot write the password file");
    // Access is narrowed to the owner before the password is written.
    password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    password.write("demo1\n");
    password.close();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    state.ResumeTiming();
    driver.start(QStringLiteral(HEADLESS_BINARY),
                 {QStringLiteral("--host"), Exchange().Trading(), QStringLiteral("--clearing"),
                  Exchange().Clearing(), QStringLiteral("--user"), QStringLiteral("MU0001"),
                  QStringLiteral("--password-file"), password.fileName(),
                  QStringLiteral("--ca-file"), Exchange().Ca(), QStringLiteral("--cache-folder"),
                  folder.filePath(QStringLiteral("cache"))});
    QByteArray seen;
    const bool online = WaitForLine(driver, "trading engine: connected", &seen);
    state.PauseTiming();
    Stop(driver);
    if (!online) {
      state.SkipWithError(("the headless driver did not connect: " + seen.right(2000)).constData());
      break;
    }
    state.ResumeTiming();
  }
}

// A fixed count stops the library from choosing its own, which could mean many more process
// starts.
BENCHMARK(BM_TerminalWindowToOnline)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HeadlessDriverToOnline)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
  // QProcess needs the application object, so it exists before any benchmark runs.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
