// The job queue of a session client over a real worker thread that is not connected: which
// jobs go on, which wait, which are dropped, and the count of transactions waited for.

#include "Core/Session/zoJxtJobQueue.h"

#include "Platform/Rtl/Cursors.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class TCursorRecorder : public ICursorService {
 public:
  std::vector<TCursor>* shown;
  explicit TCursorRecorder(std::vector<TCursor>* target) : shown(target) {}
  TCursor ScreenCursor() const override { return shown->empty() ? crDefault : shown->back(); }
  void SetScreenCursor(TCursor cursor) override { shown->push_back(cursor); }
};

class TListener : public IJobListener {
 public:
  std::vector<TTarvoJobType> queued, done;
  void JobQueued(TTarvoJob* job) override { queued.push_back(job->JobType()); }
  void JobDone(TTarvoJob* job) override { done.push_back(job->JobType()); }
};

struct JobQueueTest : ::testing::Test {
  TRecorder recorder;
  TJxtThread thread{&recorder, true, QStringLiteral("Trading System"), wgNeutral, LibraryFolder()};
  TJxtJobQueue queue{&thread};
  TTestMessage securities{QStringLiteral("SECURITIES")};
  TTestMessage order{QStringLiteral("ORDER")};
  // A model stand-in: the queue only tests whether there is one.
  TTarvoIface* model = reinterpret_cast<TTarvoIface*>(&securities);

  TTarvoJob* Load() { return new TTarvoLoadTableJob(&securities, nullptr, false, tltLoad); }
  TTarvoJob* Execute(TTarvoJobFlags flags, bool withHandler) {
    auto* job = new TTarvoExecuteJob(&order, "X", nullptr, nullptr, flags);
    if (withHandler)
      job->SetOnDone(TTarvoJobDoneEvent(static_cast<JobQueueTest*>(this), &JobQueueTest::Done));
    return job;
  }
  void Done(TTarvoJob* /*job*/) {}
};

} // namespace

// Disconnected, only a connect and transactions go on; loads, boards and disconnects wait in
// order; a refresh is dropped.
TEST_F(JobQueueTest, RoutesJobsByTypeWhileDisconnected) {
  struct Case {
    const char* what;
    std::function<TTarvoJob*()> make;
    bool handedOn;
    int pendingAfter;
  };
  const Case cases[] = {
      {"load", [&] { return Load(); }, false, 1},
      {"select boards", [] { return new TTarvoSelectBoardsJob(QStringLiteral("CETS")); }, false, 2},
      {"refresh", [] { return new TTarvoRefreshJob(0, 0, 1); }, false, 2},
      {"disconnect", [] { return new TTarvoSimpleJob(tjtDisconnect); }, false, 3},
      // Handed to the worker, which fails it at once: the session is not connected.
      {"transaction", [&] { return Execute(0, false); }, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(queue.Push(c.make()), c.handedOn);
    EXPECT_EQ(queue.LocalPendingCount(), c.pendingAfter);
  }
  // The disconnect stays behind the load and the boards.
  EXPECT_EQ(queue.PendingJob(0)->JobType(), tjtLoadTable);
  EXPECT_EQ(queue.PendingJob(1)->JobType(), tjtSelectBoards);
  EXPECT_EQ(queue.PendingJob(2)->JobType(), tjtDisconnect);
  ASSERT_TRUE(PumpUntil([&] { return recorder.Done().size() == 1; }));
  EXPECT_EQ(recorder.LastDone()->JobType(), tjtExecute);
  EXPECT_FALSE(recorder.LastDone()->Success());

  // Connected with a model, loads go on only while nothing is pending before them.
  queue.SetState(mcsConnected);
  queue.SetMarket(model);
  EXPECT_FALSE(queue.Push(Load()));
  EXPECT_EQ(queue.LocalPendingCount(), 4);
  // At the front with jamFirst.
  queue.Submit(new TTarvoSelectBoardsJob(QStringLiteral("X")), jamFirst);
  queue.Clear(false);
  EXPECT_EQ(queue.LocalPendingCount(), 0);
}

TEST_F(JobQueueTest, ARefreshBeforeTheModelIsBuiltIsDropped) {
  queue.SetState(mcsConnected);
  EXPECT_FALSE(queue.Push(new TTarvoRefreshJob(0, 0, 1)));
  EXPECT_EQ(queue.LocalPendingCount(), 0);
  EXPECT_FALSE(queue.Push(Load()));
  EXPECT_EQ(queue.LocalPendingCount(), 1); // a load waits for the model
}

TEST_F(JobQueueTest, InterruptRemovesTheNewestMatchingJobUnlessAllAreAsked) {
  const TTarvoJobDoneEvent handler(static_cast<JobQueueTest*>(this), &JobQueueTest::Done);
  for (int i = 0; i < 3; ++i) {
    TTarvoJob* job = Load();
    job->SetUserRef(i);
    job->SetOnDone(handler);
    queue.Push(job);
  }
  queue.Push(Load()); // another handler (none)
  EXPECT_EQ(queue.InterruptJob(tjtLoadTable, handler, false), 1);
  ASSERT_EQ(queue.LocalPendingCount(), 3);
  EXPECT_EQ(queue.PendingJob(0)->UserRef(), 0);
  EXPECT_EQ(queue.PendingJob(1)->UserRef(), 1);
  EXPECT_EQ(queue.InterruptJob(tjtLoadTable, handler, true), 2);
  EXPECT_EQ(queue.LocalPendingCount(), 1);
  EXPECT_EQ(queue.InterruptJob(tjtLoadTable, TTarvoJobDoneEvent(), true), 1);
  EXPECT_EQ(queue.PendingCount(), 0);
}

// Over a connected worker: transactions with a handler are waited for, unless marked not to be.
TEST(JobQueue, CountsTheTransactionsTheUserWaitsFor) {
  std::vector<TCursor> shown;
  auto previous = SetCursorService(std::make_unique<TCursorRecorder>(&shown));
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  TJxtJobQueue queue(w.thread.get());
  queue.SetState(mcsConnected);
  auto listener = std::make_shared<TListener>();
  queue.AppendJobListener(listener);
  TTestMessage order(QStringLiteral("ORDER"));
  order.paramString = OrderParams("USD000UTSTOM", 'B', "000926000", 1);
  struct THandler {
    void Done(TTarvoJob* /*job*/) {}
  } handler;
  auto execute = [&](TTarvoJobFlags flags, bool withHandler) {
    auto* job = new TTarvoExecuteJob(&order, order.paramString, nullptr, nullptr, flags);
    if (withHandler)
      job->SetOnDone(TTarvoJobDoneEvent(&handler, &THandler::Done));
    return job;
  };
  const size_t before = w.recorder.Done().size();
  EXPECT_TRUE(queue.Push(execute(JobFlag(mjfNotWaitable), true)));
  EXPECT_EQ(queue.WaitableCount(), 0);
  queue.Push(execute(0, false)); // nobody waits without a handler
  EXPECT_EQ(queue.WaitableCount(), 0);
  queue.Push(execute(0, true));
  queue.Push(execute(0, true));
  EXPECT_EQ(queue.WaitableCount(), 2);
  EXPECT_TRUE(queue.Waiting());
  EXPECT_EQ(shown, std::vector<TCursor>{crAppStart}); // switched on once

  ASSERT_TRUE(w.WaitDone(before + 4));
  const auto done = w.recorder.Done();
  for (size_t i = before; i < done.size(); ++i)
    queue.JobFinished(done[i]);
  EXPECT_EQ(queue.WaitableCount(), 0);
  EXPECT_EQ(shown, (std::vector<TCursor>{crAppStart, crDefault}));
  EXPECT_EQ(listener->queued.size(), 4u);
  EXPECT_EQ(listener->done.size(), 4u);

  // A state change starts the count again; negative counts are ignored.
  queue.SetWaitableCount(3);
  queue.SetState(mcsConnected);
  EXPECT_EQ(queue.WaitableCount(), 0);
  queue.SetWaitableCount(-1);
  EXPECT_EQ(queue.WaitableCount(), 0);
  queue.Reset();
  queue.Push(execute(0, false));
  EXPECT_EQ(listener->queued.size(), 4u); // the listener went with the reset
  w.WaitDone(before + 5);
  SetCursorService(std::move(previous));
}
