// The connection worker beside bare Qt: a job's round trip (queued on the GUI thread, run on
// the worker, its result delivered on the GUI thread) beside a QThread and postEvent round
// trip; queueing a transaction behind 10,000 loads beside queueing it alone; the time until a
// transaction queued behind 100 table loads is done (its result delivered) beside the same on
// an empty queue; a refresh held back while the previous one is parsed, from the end of
// parsing until it is delivered, beside the round trip.

#include "Core/Connection/zoJxtThread.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

template <class F> void PumpUntil(F&& done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Counts what the worker hands back and frees it.
class TCounter : public IPostMessageListener {
 public:
  TJxtThread* thread = nullptr;
  size_t done = 0;
  size_t removed = 0;
  // When the job tagged `watched` was delivered, and whether it was.
  int64_t watched = 0;
  bool watchedDone = false;
  std::chrono::steady_clock::time_point watchedAt;
  void HandleMessage(TMessage& message) override {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): LParam carries the job
    auto* job = reinterpret_cast<TTarvoJob*>(message.LParam);
    if (message.Msg == kMsgJobDone) {
      ++done;
      if (watched != 0 && job->UserRef() == watched) {
        watchedDone = true;
        watchedAt = std::chrono::steady_clock::now();
      }
      delete job;
    } else if (message.Msg == kMsgJobRemoved) {
      ++removed;
      delete job;
    } else if (message.Msg == kMsgDisconnecting && thread) {
      thread->AllowToDisconnect();
    }
  }
};

class TTable : public ITarvoMessage {
 public:
  explicit TTable(QString name, TTarvoTransactionType type = ttSingleReply)
      : fName(std::move(name)), fType(type) {}
  QString Caption() const override { return fName; }
  bool Updateable() const override { return true; }
  bool CompleteWait() const override { return false; }
  TTarvoTransactionType TransactionType() const override { return fType; }
  bool Storable() const override { return true; }
  int SystemIndex() const override { return 0; }
  QString IfaceName() const override { return fName; }
  bool IsTeTable() const override { return true; }
  QByteArray BuildParamString(const TRvsParams*, bool) const override { return {}; }

 private:
  QString fName;
  TTarvoTransactionType fType;
};

// One worker connected to a local exchange for the whole run.
struct TSession {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"jxt-bench"};
  TCounter counter;
  std::unique_ptr<TJxtThread> thread;
  TTable boards{QStringLiteral("BOARDS")};
  TTable order{QStringLiteral("ORDER")};

  TSession() {
    App();
    thread =
        std::make_unique<TJxtThread>(&counter, true, QStringLiteral("Trading System"), wgNeutral,
                                     QFileInfo(QStringLiteral(JXTSRL_LIBRARY)).absolutePath());
    counter.thread = thread.get();
    const QStringList params = {QStringLiteral("HOST=127.0.0.1:%1").arg(sim.Port()),
                                QStringLiteral("SERVER=EXSIM"),
                                QStringLiteral("USERID=MU0001"),
                                QStringLiteral("PASSWORD=demo1"),
                                QStringLiteral("Interface=IFCBroker_CUR"),
                                QStringLiteral("Encrypt.AllowPlainLogon=1"),
                                QStringLiteral("LOGFOLDER=") + QString::fromStdString(logs.Path()),
                                QStringLiteral("LOGGING=0")};
    thread->AddJob(new TTarvoConnectJob(params, 0, {}, dllLocal, 0, true));
    PumpUntil([&] { return counter.done == 1; });
  }
  TTarvoJob* Load(int64_t ref) {
    auto* job = new TTarvoLoadTableJob(&boards, nullptr, true, tltLoad);
    job->SetUserRef(ref);
    return job;
  }
  TTarvoJob* Execute(int64_t ref) {
    // A sell far above the market: it rests, and nothing trades.
    QByteArray params = "CETSUSD000UTSTOMSL  000990000";
    params += QByteArray("0000000001") + "0000000000" + QByteArray(44, ' ');
    auto* job = new TTarvoExecuteJob(&order, params, nullptr, nullptr, 0);
    job->SetUserRef(ref);
    return job;
  }
  // While held the worker takes nothing: it waits to post a refresh until parsing ends.
  void Hold() {
    thread->NotifyParsingData(true);
    thread->AddJob(new TTarvoRefreshJob(99, 0, 0));
    PumpUntil([&] { return thread->JobCount() == 0; });
  }
  void Release() {
    const size_t before = counter.done;
    thread->NotifyParsingData(false);
    PumpUntil([&] { return counter.done > before; });
  }
};

TSession& Session() {
  static TSession session;
  return session;
}

// ---- round trips

void BM_WorkerRoundTrip(benchmark::State& state) {
  TSession& s = Session();
  for (auto _ : state) {
    const size_t before = s.counter.done;
    // A refresh with no tables: the queue, the worker and the posting, no library call.
    s.thread->AddJob(new TTarvoRefreshJob(0, s.thread->LastOpenTableJob(), 0));
    PumpUntil([&] { return s.counter.done > before; });
  }
}
BENCHMARK(BM_WorkerRoundTrip);

// A finished refresh waits to be posted while the GUI thread parses the previous one: the
// time from the end of parsing until it is delivered, beside the plain round trip above.
void BM_RefreshDeliveredAfterParsing(benchmark::State& state) {
  TSession& s = Session();
  for (auto _ : state) {
    const size_t before = s.counter.done;
    s.thread->NotifyParsingData(true);
    s.thread->AddJob(new TTarvoRefreshJob(0, s.thread->LastOpenTableJob(), 0));
    PumpUntil([&] { return s.thread->JobCount() == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the worker is waiting by now
    const auto start = std::chrono::steady_clock::now();
    s.thread->NotifyParsingData(false);
    PumpUntil([&] { return s.counter.done > before; });
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_RefreshDeliveredAfterParsing)->UseManualTime()->Iterations(300);

class TEcho : public QObject {
 public:
  QObject* replyTo = nullptr;
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User)
      return QObject::event(event);
    QCoreApplication::postEvent(replyTo, new QEvent(QEvent::User));
    return true;
  }
};

class TSink : public QObject {
 public:
  size_t received = 0;
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User)
      return QObject::event(event);
    ++received;
    return true;
  }
};

void BM_QThreadPostEventRoundTrip(benchmark::State& state) {
  App();
  QThread worker;
  TEcho echo;
  TSink sink;
  echo.replyTo = &sink;
  echo.moveToThread(&worker);
  worker.start();
  for (auto _ : state) {
    const size_t before = sink.received;
    QCoreApplication::postEvent(&echo, new QEvent(QEvent::User));
    PumpUntil([&] { return sink.received > before; });
  }
  worker.quit();
  worker.wait();
}
BENCHMARK(BM_QThreadPostEventRoundTrip);

// ---- queueing a transaction

void QueueExecute(benchmark::State& state, int loads) {
  TSession& s = Session();
  s.Hold();
  for (int i = 0; i < loads; ++i)
    s.thread->AddJob(s.Load(i));
  for (auto _ : state) {
    TTarvoJob* job = s.Execute(-2);
    const auto start = std::chrono::steady_clock::now();
    s.thread->AddJob(job);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    s.thread->RevokeJob(tjtExecute, TTarvoJobDoneEvent(), false);
  }
  s.thread->ClearJobQueue(true);
  s.Release();
  PumpUntil([&] { return s.counter.removed >= size_t(loads); });
  s.counter.removed = 0;
}

void BM_ExecuteQueuedAlone(benchmark::State& state) {
  QueueExecute(state, 0);
}
BENCHMARK(BM_ExecuteQueuedAlone)->UseManualTime()->Iterations(20000);

void BM_ExecuteQueuedBehindLoads(benchmark::State& state) {
  QueueExecute(state, int(state.range(0)));
}
// Each iteration also revokes the transaction again, a walk over the loads: few iterations.
BENCHMARK(BM_ExecuteQueuedBehindLoads)->Arg(10000)->UseManualTime()->Iterations(20000);

// ---- a transaction behind table loads, until it is done

void BM_TransactionBehindLoads(benchmark::State& state) {
  TSession& s = Session();
  const int loads = int(state.range(0));
  for (auto _ : state) {
    const size_t before = s.counter.done;
    s.counter.watched = -3;
    s.counter.watchedDone = false;
    for (int i = 0; i < loads; ++i)
      s.thread->AddJob(s.Load(i + 1));
    const auto start = std::chrono::steady_clock::now();
    s.thread->AddJob(s.Execute(-3));
    PumpUntil([&] { return s.counter.watchedDone; });
    state.SetIterationTime(std::chrono::duration<double>(s.counter.watchedAt - start).count());
    PumpUntil([&] { return s.counter.done >= before + size_t(loads) + 1; });
  }
}
// Each iteration also waits for the loads to finish: a fixed number of iterations.
BENCHMARK(BM_TransactionBehindLoads)->Arg(0)->Arg(100)->UseManualTime()->Iterations(300);

} // namespace
