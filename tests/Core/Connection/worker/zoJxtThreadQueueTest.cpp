// The worker's queue against the real library and the local exchange: the ordering rules,
// revoking by handler, clearing, jobs for a closed connection, a disconnect that waits for
// permission, a delayed load that does not hold the worker, and stopping the worker.

#include "tests/support/JxtWorkerFixture.h"

#include <future>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class TReceiver : public TComponent {
 public:
  void Done(TTarvoJob*) {}
};

// A connected worker that can be held: while held, every job added stays queued.
class JxtWorkerQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    TTarvoConnectJob* job = fWorker.Connect();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->Success()) << job->ErrorDetails().toStdString();
    fBase = fWorker.recorder.Done().size();
  }

  // The worker takes a refresh and then waits to post it while parsing is said to go on.
  void Hold() {
    fWorker.thread->NotifyParsingData(true);
    auto* blocker = new TTarvoRefreshJob(99, 0, 0);
    blocker->SetUserRef(-1);
    fWorker.thread->AddJob(blocker);
    ASSERT_TRUE(PumpUntil([&] { return fWorker.thread->JobCount() == 0; }));
  }
  void Release() { fWorker.thread->NotifyParsingData(false); }

  TTarvoJob* Job(char kind, int64_t ref, TReceiver* receiver = nullptr) {
    TTarvoJob* job = nullptr;
    switch (kind) {
    case 'L':
      job = new TTarvoLoadTableJob(&fBoards, nullptr, true, tltLoad);
      break;
    case 'D': {
      auto* load = new TTarvoLoadTableJob(&fBoards, nullptr, true, tltLoad);
      load->DelayLoad(false);
      job = load;
      break;
    }
    case 'E':
      job = new TTarvoExecuteJob(&fOrder, OrderParams("USD000UTSTOM", 'S', "000990000", 1), nullptr,
                                 nullptr, 0);
      break;
    case '0':
    case '1':
      job = new TTarvoRefreshJob(kind - '0', 0, 0);
      break;
    default:
      ADD_FAILURE() << kind;
      return nullptr;
    }
    job->SetUserRef(ref);
    if (receiver)
      job->SetOnDone(TTarvoJobDoneEvent(receiver, &TReceiver::Done));
    return job;
  }

  // User tags of the jobs finished since the connect, without the hold's own refresh.
  std::vector<int64_t> Finished() const {
    std::vector<int64_t> refs;
    const auto done = fWorker.recorder.Done();
    for (size_t i = fBase; i < done.size(); ++i)
      if (done[i]->UserRef() != -1)
        refs.push_back(done[i]->UserRef());
    return refs;
  }
  bool WaitFinished(size_t count) {
    return PumpUntil([&] { return Finished().size() >= count; });
  }

  TConnectedWorker fWorker;
  TTestMessage fBoards{QStringLiteral("BOARDS")};
  TTestMessage fOrder{QStringLiteral("ORDER")};
  size_t fBase = 0;
};

TEST_F(JxtWorkerQueue, OrderingRules) {
  const struct {
    const char* queued; // kinds of the jobs added, tagged 1, 2, ... in order
    char added;         // tagged 9
    std::vector<int64_t> finished;
  } cases[] = {
      // A transaction goes before the trailing run of loads, refreshes and delayed loads.
      {"EL0D", 'E', {1, 9, 2, 3, 4}},
      {"LE0D", 'E', {2, 9, 1, 3, 4}},
      {"EL0E", 'E', {1, 4, 9, 2, 3}},
      {"LL", 'E', {9, 1, 2}},
      {"EL", 'E', {1, 9, 2}},
      {"E", 'E', {1, 9}},
      {"", 'E', {9}},
      // Refreshes of one system collapse into the newest; other systems' stay.
      {"01", '0', {2, 9}},
      {"0L0", '0', {2, 9}},
      {"L", 'L', {1, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queued + std::string(" + ") + c.added);
    fBase = fWorker.recorder.Done().size();
    Hold();
    int64_t tag = 0;
    for (const char* kind = c.queued; *kind; ++kind)
      fWorker.thread->AddJob(Job(*kind, ++tag));
    fWorker.thread->AddJob(Job(c.added, 9));
    Release();
    ASSERT_TRUE(WaitFinished(c.finished.size()));
    PumpFor(50);
    EXPECT_EQ(Finished(), c.finished);
  }
}

TEST_F(JxtWorkerQueue, RevokeComparesTheWholeHandler) {
  TReceiver first, second;
  Hold();
  fWorker.thread->AddJob(Job('L', 1, &first));
  fWorker.thread->AddJob(Job('L', 2, &second));
  fWorker.thread->AddJob(Job('L', 3, &first));
  fWorker.thread->AddJob(Job('E', 4, &first));
  // Only the first window's loads: the second's job with the same method stays.
  EXPECT_EQ(
      fWorker.thread->RevokeJob(tjtLoadTable, TTarvoJobDoneEvent(&first, &TReceiver::Done), true),
      2);
  fWorker.thread->AddJob(Job('L', 5, &second));
  fWorker.thread->AddJob(Job('L', 6, &first));
  // Without a handler: any job of the type, the last one only unless all.
  EXPECT_EQ(fWorker.thread->RevokeJob(tjtLoadTable, TTarvoJobDoneEvent(), false), 1);
  Release();
  ASSERT_TRUE(WaitFinished(3));
  PumpFor(50);
  EXPECT_EQ(Finished(), (std::vector<int64_t>{4, 2, 5}));
}

TEST_F(JxtWorkerQueue, ClearHandsBackQueuedJobsExceptRefreshes) {
  Hold();
  fWorker.thread->AddJob(Job('L', 1));
  fWorker.thread->AddJob(Job('0', 2));
  fWorker.thread->AddJob(Job('L', 3));
  fWorker.thread->AddJob(Job('E', 4)); // goes before the loads
  fWorker.thread->ClearJobQueue(true);
  EXPECT_EQ(fWorker.thread->JobCount(), 0);
  Release();
  ASSERT_TRUE(PumpUntil([&] { return fWorker.recorder.Count(kMsgJobRemoved) == 3; }));
  std::vector<int64_t> removed;
  for (const auto& entry : fWorker.recorder.entries)
    if (entry.Msg == kMsgJobRemoved)
      removed.push_back(entry.Job->UserRef());
  EXPECT_EQ(removed, (std::vector<int64_t>{3, 1, 4})); // from the tail
  PumpFor(100);
  EXPECT_TRUE(Finished().empty());
}

TEST_F(JxtWorkerQueue, ACancelledJobComesBackUnexecuted) {
  Hold();
  TTarvoJob* job = Job('E', 1);
  fWorker.thread->AddJob(job);
  job->Cancel(QStringLiteral("Transaction cancelled"), QString(), false);
  Release();
  ASSERT_TRUE(WaitFinished(1));
  EXPECT_EQ(fWorker.recorder.LastDone()->ErrorCode(), -102);
  EXPECT_EQ(fWorker.recorder.LastDone()->ErrorSource(), "TTarvoJob.Cancel");
}

TEST_F(JxtWorkerQueue, ADisconnectWaitsForPermission) {
  fWorker.recorder.holdDisconnect = true;
  fWorker.thread->AddJob(new TTarvoSimpleJob(tjtDisconnect));
  ASSERT_TRUE(PumpUntil([&] { return fWorker.recorder.Count(kMsgDisconnecting) == 1; }));
  PumpFor(300);
  EXPECT_EQ(fWorker.recorder.States().back(), uintptr_t(mcsDisconnecting));
  EXPECT_EQ(fWorker.recorder.Done().size(), fBase);
  fWorker.thread->AllowToDisconnect();
  ASSERT_TRUE(fWorker.WaitDone(fBase + 1));
  EXPECT_EQ(fWorker.recorder.States().back(), uintptr_t(mcsDisconnected));
  EXPECT_TRUE(fWorker.recorder.LastDone()->Success());
  // Disconnected: jobs fail at once with -5, refreshes are dropped without a word.
  fWorker.thread->AddJob(new TTarvoSelectBoardsJob(QStringLiteral("CETS")));
  EXPECT_FALSE(fWorker.thread->AddJob(new TTarvoRefreshJob(0, 0, 0)));
  ASSERT_TRUE(fWorker.WaitDone(fBase + 2));
  PumpFor(50);
  ASSERT_EQ(fWorker.recorder.Done().size(), fBase + 2);
  TTarvoJob* refused = fWorker.recorder.LastDone();
  EXPECT_EQ(refused->ErrorCode(), -5);
  EXPECT_EQ(refused->ErrorClass(), "Not connected to Trading System");
  EXPECT_EQ(refused->ErrorSource(), "AddJob");
}

TEST_F(JxtWorkerQueue, StoppingTheWorkerWakesItFromTheWaitForPermission) {
  fWorker.recorder.holdDisconnect = true;
  fWorker.thread->AddJob(new TTarvoSimpleJob(tjtDisconnect));
  ASSERT_TRUE(PumpUntil([&] { return fWorker.recorder.Count(kMsgDisconnecting) == 1; }));
  auto stopped = std::async(std::launch::async, [&] { fWorker.thread.reset(); });
  if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the worker did not stop";
    std::_Exit(1);
  }
}

TEST_F(JxtWorkerQueue, ADelayedLoadWaitingForALookupDoesNotHoldTransactions) {
  auto* delayed = new TTarvoLoadTableJob(&fBoards, nullptr, true, tltLoad);
  delayed->DelayLoad(true);
  delayed->SetUserRef(1);
  fWorker.thread->AddJob(delayed);     // not signalled
  fWorker.thread->AddJob(Job('L', 2)); // wakes the worker, which takes the delayed load first
  PumpFor(100);
  fWorker.thread->AddJob(Job('E', 3));
  ASSERT_TRUE(WaitFinished(3));
  EXPECT_EQ(Finished(), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_TRUE(fWorker.recorder.LastDone()->Success());
  EXPECT_EQ(fWorker.recorder.LastDone()->JobType(), tjtDelayedLoadTable);
}

// The texts the terminal shows for the codes it tests or sets are the library's, in the
// worker's language; a code it sets itself reads as the library reads that code.
TEST(JxtWorker, ResultCodesReadAsTheLibraryTexts) {
  TUlsoBridge bridge(LibraryFolder());
  TTarvoConnectJob job({}, 0, {}, dllLocal, 0, true);
  TJxtWorkerTexts texts;
  texts.NotConnected = QStringLiteral("not loaded");
  ASSERT_TRUE(bridge.LoadJxtApi(&job, texts));
  struct Case {
    int32_t code;
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {jxtOk, "English", "No errors"},
      {jxtErrRejected, "English", "Connection request rejected"},
      {jxtErrBadHandle, "English", "Invalid connection handle"},
      {jxtErrNotConnected, "English", "Connection is not established"},
      {jxtErrTradingSystem, "English", "Trading System returned error condition"},
      {jxtErrCritical, "English", "Critical error"},
      // A connect while connected.
      {jxtErrBadTable, "English", "Invalid table handle"},
      {jxtErrUnknown, "English", "Unknown error"},
      {jxtErrBadArgument, "English", "Invalid value passed as argument to JXTSRL.DLL function"},
      {jxtErrTsRejected, "English", "Rejected by Trading System"},
      {jxtErrTsUnavailable, "English", "Trading System is temporarily unavailable"},
      {jxtErrTsUnavailable, "Russian", "Торговая система недоступна в настоящий момент"},
      // A test build against a production system.
      {jxtErrVersion, "English", "You version of JXTSRL.DLL client library is not supported"},
      {jxtErrNotSupported, "English", "Function is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    texts.Language = QString::fromLatin1(c.language);
    EXPECT_EQ(bridge.ErrorMsg(c.code, texts), QString::fromUtf8(c.text));
  }
}

TEST(JxtWorker, LibraryLoadFailureFailsTheConnectWithMinus34) {
  TRecorder recorder;
  auto thread = std::make_unique<TJxtThread>(&recorder, true, QStringLiteral("Trading System"),
                                             wgNeutral, QStringLiteral("/nonexistent/folder"));
  recorder.thread = thread.get();
  thread->AddJob(new TTarvoConnectJob({}, 0, {}, dllBridge, 0, true));
  ASSERT_TRUE(PumpUntil([&] { return recorder.Done().size() == 1; }));
  TTarvoJob* job = recorder.LastDone();
  EXPECT_EQ(job->ErrorCode(), -34);
  EXPECT_EQ(job->ErrorClass(), "Error loading module \"/nonexistent/folder/bridge/libjxtsrl.so\"");
  EXPECT_EQ(job->ErrorSource(), "LoadJxtApi");
  EXPECT_THROW(TJxtThread(&recorder, true, QString(), wgNeutral), EAssertionFailed);
}

} // namespace
