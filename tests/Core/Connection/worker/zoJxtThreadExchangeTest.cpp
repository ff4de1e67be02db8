// The worker's handlers through the real client library against the local exchange: connect
// with its logon, server information, structure and snapshot, table loads with follow-up
// refreshes, transactions with several replies, external data in chunks, the update
// information and the test-build check.

#include "tests/support/JxtWorkerFixture.h"

#include "Base/zoSettings.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QDir>
#include <QFile>
#include <fstream>
#include <zlib.h>

using namespace core_test;

namespace {

// The variable exists only to make the call during static initialisation, before the tests start.
// GoogleTest takes ownership of the environment.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

TEST(JxtWorkerExchange, ConnectReadsTheLogonTheServerAndTheStructure) {
  TConnectedWorker w;
  TTarvoConnectJob* job = w.Connect();
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(job->Success()) << job->ErrorDetails().toStdString();
  EXPECT_EQ(job->fFirmID, "MB0001");
  EXPECT_EQ(job->fLanguage, QLatin1Char('E'));
  EXPECT_EQ(job->fUserID, "MU0001");
  EXPECT_EQ(job->fIfaceID, "IFCBroker_CUR");
  EXPECT_EQ(job->SessionID(), 20261231);
  EXPECT_EQ(w.thread->SessionId(), 20261231);
  EXPECT_EQ(w.thread->SystemId(), 'C');
  EXPECT_TRUE(IsTestSystem());
  EXPECT_EQ(job->fChannelStatus, mchNotSecure); // plain channel, reported as it is
  // The exchange serves structures up to version 2: the library refuses version 3 and the
  // worker falls back to the first form.
  EXPECT_EQ(job->fVersion, 1);
  ASSERT_NE(job->TarvoData(), nullptr);
  EXPECT_GT(job->TarvoData()->DataLen, 100u);
  EXPECT_EQ(job->fSnapshotRestored, TTarvoConnectJob::srrNone);
  // The whole history is compared, not just the last state: without a snapshot to restore, no
  // restoring state may appear between loading and connected.
  EXPECT_EQ(w.recorder.States(),
            (std::vector<uintptr_t>{mcsConnecting, mcsLoadingMetadata, mcsConnected}));
  // Secrets leave the job once the library has them.
  EXPECT_TRUE(job->ConnectParams().contains(QStringLiteral("PASSWORD=")));
  // The raw string handed to the library is emptied, while ConnectParams keeps the PASSWORD key.
  // The error text is checked too, because the tests print ErrorDetails when they fail.
  EXPECT_TRUE(job->ParamString().isEmpty());
  EXPECT_FALSE(job->ErrorDetails().contains(QStringLiteral("demo1")));

  // A second connect while connected: -14, and the connection stays.
  TTarvoConnectJob* again = w.Connect();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ErrorCode(), -14);
  EXPECT_EQ(again->ErrorClass(), "Invalid table handle");
  EXPECT_TRUE(again->ConnectParams().contains(QStringLiteral("PASSWORD=")));
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsConnected));
}

TEST(JxtWorkerExchange, AWrongPasswordFailsTheConnect) {
  TConnectedWorker w;
  TTarvoConnectJob* job =
      w.Connect(ConnectParams(w.sim, w.logs.Path(), QStringLiteral("MU0001"), "wrong"));
  ASSERT_NE(job, nullptr);
  EXPECT_FALSE(job->Success());
  // Only the sign is checked here; a failed connect must also end in the disconnected state and
  // not stay in connecting.
  EXPECT_LT(job->ErrorCode(), 0);
  EXPECT_EQ(job->ErrorSource(), "JxtConnect");
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsDisconnected));
}

TEST(JxtWorkerExchange, DisconnectKeepsASnapshotThatTheNextConnectRestores) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  auto* load =
      new TTarvoLoadTableJob(new TTestMessage(QStringLiteral("BOARDS")), nullptr, true, tltLoad);
  // The message was created inline for the job, so the test takes it back here to free it at the
  // end.
  std::unique_ptr<ITarvoMessage> boards(load->TarvoMsg());
  w.thread->AddJob(load);
  // WaitDone counts all finished jobs since the worker started: the connect is 1, this load 2, the
  // disconnect 3 and the second connect 4.
  ASSERT_TRUE(w.WaitDone(2));
  w.thread->AddJob(new TTarvoSimpleJob(tjtDisconnect));
  ASSERT_TRUE(w.WaitDone(3));
  EXPECT_TRUE(w.recorder.LastDone()->Success());
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsDisconnected));
  ASSERT_TRUE(w.thread->HasSnapshot());

  // The second connect passes the session number of the first logon together with the snapshot the
  // worker kept at the disconnect.
  w.thread->AddJob(new TTarvoConnectJob(ConnectParams(w.sim, w.logs.Path()), 20261231,
                                        w.thread->LastSnapshot(), dllLocal, 0, true));
  ASSERT_TRUE(w.WaitDone(4));
  auto* restored = static_cast<TTarvoConnectJob*>(w.recorder.LastDone());
  ASSERT_TRUE(restored->Success()) << restored->ErrorDetails().toStdString();
  EXPECT_EQ(restored->fSnapshotRestored, TTarvoConnectJob::srrSuccess);
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsConnected));
}

TEST(JxtWorkerExchange, ARejectedSnapshotLeavesTheConnectionUsable) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  w.thread->AddJob(new TTarvoSimpleJob(tjtDisconnect));
  ASSERT_TRUE(w.WaitDone(2));
  ASSERT_TRUE(w.thread->HasSnapshot());
  // The exchange refuses the restore: the session goes on without it.
  w.sim.Fault("8 1 reply 254 ERROR: Snapshot is out of date (311)");
  w.thread->AddJob(new TTarvoConnectJob(ConnectParams(w.sim, w.logs.Path()), 20261231,
                                        w.thread->LastSnapshot(), dllLocal, 0, true));
  ASSERT_TRUE(w.WaitDone(3));
  auto* job = static_cast<TTarvoConnectJob*>(w.recorder.LastDone());
  EXPECT_EQ(job->fSnapshotRestored, TTarvoConnectJob::srrFailed);
  EXPECT_TRUE(job->Success()) << job->ErrorDetails().toStdString();
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsConnected));
  const std::vector<uintptr_t> states = w.recorder.States();
  // The final state alone would look the same if the worker had never tried the restore, so the
  // history must contain the restoring state.
  EXPECT_NE(std::find(states.begin(), states.end(), uintptr_t(mcsRestoringSeqNums)), states.end());
}

// The demo market with many more resting orders, so that ORDERS takes several pages of
// 15000 bytes.
std::string BigMarket(const tt_test::TempFolder& folder) {
  std::string path = folder.File("big.market");
  std::ofstream file(path);
  std::ifstream demo(tt_test::ExchangeSim::DataDir() + "/currency.market");
  // Copies the demo market whole, then appends 400 sell orders. Prices run from 95 to 144 and
  // repeat every 50 orders, while the last number grows from 1 to 400, so no two lines are alike.
  // The stream closes on return, before the exchange reads the file.
  file << demo.rdbuf();
  for (int i = 0; i < 400; ++i)
    file << "order MU0002 MB0002 CETS USD000UTSTOM S " << 95 + i % 50 << ".0000 " << 1 + i << "\n";
  return path;
}

TEST(JxtWorkerExchange, APartialLoadIsCompletedByFollowUpRefreshes) {
  // Declared before the worker, so the folder with the market file outlives the exchange that uses
  // it.
  tt_test::TempFolder data("jxt-market");
  tt_test::ExchangeSimOptions options;
  options.extraConfig = {"page-size 15000", "market " + BigMarket(data)};
  TConnectedWorker w(options);
  ASSERT_TRUE(w.Connect()->Success());
  TTestMessage orders(QStringLiteral("ORDERS"));
  orders.completeWait = true;
  auto* load = new TTarvoLoadTableJob(&orders, nullptr, false, tltLoad);
  // The caller's own number for the table. The worker has to carry it into every refresh it makes
  // itself, where it comes back as Ref.
  load->fTableID = 77;
  w.thread->AddJob(load);
  // The load, then refreshes of the same table until a page is short.
  ASSERT_TRUE(PumpUntil([&] {
    // Needs at least the connect, the load and one refresh. A page below 15000 bytes is the last:
    // pages of 15000, 15000 and 6000 would make one load and two refreshes. The data pointer is
    // tested before its length is read.
    const auto done = w.recorder.Done();
    return done.size() >= 3 && done.back()->JobType() == tjtRefresh && done.back()->TarvoData() &&
           done.back()->TarvoData()->DataLen < 15000;
  }));
  const auto done = w.recorder.Done();
  // Entry 0 is the connect, so the load is entry 1 and the worker's refreshes start at 2.
  auto* first = static_cast<TTarvoLoadTableJob*>(done[1]);
  ASSERT_TRUE(first->Success()) << first->ErrorDetails().toStdString();
  EXPECT_GE(first->TarvoData()->DataLen, 15000u);
  EXPECT_FALSE(first->AllDataGot());
  EXPECT_EQ(first->fJobUID, 1u);
  for (size_t i = 2; i < done.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(done[i]->JobType(), tjtRefresh);
    EXPECT_TRUE(done[i]->Success()) << done[i]->ErrorDetails().toStdString();
    EXPECT_EQ(static_cast<TTarvoRefreshJob*>(done[i])->Packet().front().Ref, 77);
  }
  // The load asked for completeWait, so its table must leave this list once the short page has
  // arrived.
  EXPECT_TRUE(w.thread->CompleteWaitTables().empty());
  PumpFor(300); // nothing further once the table is complete
  EXPECT_EQ(w.recorder.Done().size(), done.size());

  // A refresh made before the last partial load is stale: neither executed nor posted.
  ASSERT_EQ(w.thread->LastOpenTableJob(), 1u);
  // The second argument is the number of the last partial load known when the refresh was made: 0
  // is older than the current 1, so this job is dropped. The two jobs also differ in the first
  // argument, the system, because a newer refresh of the same system would replace the queued one
  // and hide what is tested.
  auto* stale = new TTarvoRefreshJob(0, 0, 1);
  stale->AddTable(first->ErrorCode(), 77);
  stale->SetUserRef(5);
  w.thread->AddJob(stale);
  auto* current = new TTarvoRefreshJob(1, 1, 1);
  current->AddTable(first->ErrorCode(), 77);
  current->SetUserRef(6);
  w.thread->AddJob(current);
  // One more job, not two: the stale refresh must not be counted.
  ASSERT_TRUE(w.WaitDone(done.size() + 1));
  PumpFor(100);
  ASSERT_EQ(w.recorder.Done().size(), done.size() + 1);
  EXPECT_EQ(w.recorder.LastDone()->UserRef(), 6);
  EXPECT_TRUE(w.recorder.LastDone()->Success());
}

TEST(JxtWorkerExchange, BoardsTablesAndCertificates) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  w.thread->AddJob(new TTarvoSelectBoardsJob(QStringLiteral("CETS")));
  ASSERT_TRUE(w.WaitDone(2));
  TTarvoJob* boards = w.recorder.LastDone();
  EXPECT_TRUE(boards->Success()) << boards->ErrorDetails().toStdString();
  // On success ErrorMsg carries the reply text, not an error.
  EXPECT_TRUE(boards->ErrorMsg().contains(QStringLiteral("CETS")));

  TTestMessage firms(QStringLiteral("FIRMS"));
  w.thread->AddJob(new TTarvoLoadTableJob(&firms, nullptr, true, tltLoad));
  ASSERT_TRUE(w.WaitDone(3));
  TTarvoJob* load = w.recorder.LastDone();
  ASSERT_TRUE(load->Success()) << load->ErrorDetails().toStdString();
  // ErrorCode has two meanings for a load: negative is an error, zero or more is the handle that
  // the close job below needs.
  EXPECT_GE(load->ErrorCode(), 0); // the table handle
  EXPECT_TRUE(load->AllDataGot());
  EXPECT_EQ(load->ErrorSource(), "JxtOpenTable('FIRMS', '')");
  w.thread->AddJob(new TTarvoCloseTableJob(load->ErrorCode(), 3, false));
  ASSERT_TRUE(w.WaitDone(4));
  EXPECT_TRUE(w.recorder.LastDone()->Success());
  EXPECT_EQ(w.recorder.LastDone()->UserRef(), 3);

  // An information request closes its table at once.
  w.thread->AddJob(new TTarvoLoadTableJob(&firms, nullptr, true, tltInfoRequest));
  ASSERT_TRUE(w.WaitDone(5));
  EXPECT_TRUE(w.recorder.LastDone()->Success());
  // No handle is left for the caller, so nothing has to be closed afterwards.
  EXPECT_EQ(w.recorder.LastDone()->ErrorCode(), -1);

  // A plain channel has no server certificate: the call fails, the connection stays.
  TJxtConnCertificate mine{}, server{};
  w.thread->AddJob(new TTarvoCertInfoJob(&mine, &server));
  ASSERT_TRUE(w.WaitDone(6));
  EXPECT_EQ(w.recorder.LastDone()->ErrorSource(), "JxtConnectionCerts");
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsConnected));
}

TEST(JxtWorkerExchange, TheRunningJobIsSeenAsASnapshot) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  // The delays keep the transaction running long enough for the polling below to catch it in
  // progress.
  for (const char* type : {"3", "12", "13"})
    w.sim.Fault(std::string(type) + " 1 delay 400");
  TTestMessage order(QStringLiteral("ORDER"));
  auto* job = new TTarvoExecuteJob(&order, OrderParams("USD000UTSTOM", 'S', "000990000", 1),
                                   nullptr, nullptr, 0);
  job->SetUserRef(8);
  EXPECT_FALSE(w.thread->RunningJob().has_value());
  w.thread->AddJob(job);
  ASSERT_TRUE(PumpUntil([&] { return w.thread->RunningJob().has_value(); }));
  // A copy, so its fields can still be read if the job finishes in the meantime.
  const TRunningJobInfo running = *w.thread->RunningJob();
  EXPECT_EQ(running.JobType, tjtExecute);
  EXPECT_EQ(running.Caption, "tjtExecute(ORDER)");
  EXPECT_EQ(running.UserRef, 8);
  EXPECT_NE(w.thread->JobStartTime(), 0u);
  ASSERT_TRUE(w.WaitDone(2));
  EXPECT_FALSE(w.thread->RunningJob().has_value());
  EXPECT_EQ(w.thread->JobStartTime(), 0u);
  // The floor is 0.3 seconds, which the job reaches through the delay set above and not by its own
  // work.
  EXPECT_GT(w.recorder.LastDone()->LoktExecTime(), 300000); // microseconds in the library
}

TEST(JxtWorkerExchange, HeartbeatsWhenAsked) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  w.thread->SetHeartbeatNeeded(true);
  // Nobody adds a job here: the second finished job is the one the worker makes for itself, and it
  // may take up to the longer timeout to appear.
  ASSERT_TRUE(w.WaitDone(2, 5000));
  TTarvoJob* heartbeat = w.recorder.LastDone();
  EXPECT_EQ(heartbeat->GetJobCaption(false), "tjtExecute(USER_HEARTBEAT)");
  EXPECT_TRUE(heartbeat->Silent());
  w.thread->SetHeartbeatNeeded(false);
}

TEST(JxtWorkerExchange, ATransactionWithSeveralReplies) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  TTestMessage order(QStringLiteral("ORDER"));
  // Set before the job is made. It selects the call that collects a list of replies; the plain
  // transaction further down leaves it alone and ends with HasReply false.
  order.transactionType = ttMultiReply;
  // Buys against two resting sell orders: one reply per trade and one for the order.
  auto* job = new TTarvoExecuteJob(&order, OrderParams("USD000UTSTOM", 'B', "000926500", 30),
                                   nullptr, nullptr, 0);
  w.thread->AddJob(job);
  ASSERT_TRUE(w.WaitDone(2));
  auto* done = static_cast<TTarvoExecuteJob*>(w.recorder.LastDone());
  ASSERT_TRUE(done->Success()) << done->ErrorDetails().toStdString();
  ASSERT_GE(done->ReplyCount(), 2);
  EXPECT_FALSE(done->Reply()->GetParam(QStringLiteral("ORDERNO")).isEmpty());
  QStringList texts;
  for (int i = 0; i < done->ReplyCount(); ++i)
    texts.append(done->GetReply(i)->MsgText());
  // The job's message is the texts of all replies in order, joined by line breaks: replies A and B
  // give "A\r\nB".
  EXPECT_EQ(done->ErrorMsg(), texts.join(QStringLiteral("\r\n")));
  EXPECT_EQ(done->ErrorSource(), "JxtExecTrans(ORDER)");

  // Single-reply transactions go through the plain call and get no reply list.
  TTestMessage single(QStringLiteral("ORDER"));
  w.thread->AddJob(new TTarvoExecuteJob(&single, OrderParams("USD000UTSTOM", 'S', "000990000", 1),
                                        nullptr, nullptr, 0));
  ASSERT_TRUE(w.WaitDone(3));
  auto* plain = static_cast<TTarvoExecuteJob*>(w.recorder.LastDone());
  EXPECT_TRUE(plain->Success()) << plain->ErrorDetails().toStdString();
  EXPECT_FALSE(plain->HasReply());
}

TEST(JxtWorkerExchange, SecretTransactionParametersAreScrubbed) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  TTestMessage change(QStringLiteral("CHANGE_PASSWORD"));
  TRvsParams params;
  params.Add(QStringLiteral("CURRENTPW"), QStringLiteral("demo1"));
  params.Add(QStringLiteral("NEWPW"), QStringLiteral("demo9"));
  params.Add(QStringLiteral("COMMENT"), QStringLiteral("kept"));
  // The transaction text has fixed-width fields: "demo1" is padded with 15 spaces to 20 characters
  // and "demo9" follows. Both passwords thus travel twice, in this text and in the named
  // parameters, and both places are checked after the run.
  const QByteArray text = QByteArray("demo1").leftJustified(20, ' ') + "demo9";
  w.thread->AddJob(new TTarvoExecuteJob(&change, text, nullptr, &params, 0));
  ASSERT_TRUE(w.WaitDone(2));
  auto* done = static_cast<TTarvoExecuteJob*>(w.recorder.LastDone());
  EXPECT_TRUE(done->ParamString().isEmpty());
  EXPECT_TRUE(done->Params()->Get(QStringLiteral("CURRENTPW")).IsEmpty());
  EXPECT_TRUE(done->Params()->Get(QStringLiteral("NEWPW")).IsEmpty());
  // Shows that the scrub picks out the secret parameters and does not simply empty the whole list.
  EXPECT_EQ(done->Params()->Get(QStringLiteral("COMMENT")).AsString(), "kept");
}

TEST(JxtWorkerExchange, ExternalDataComesInChunksAskedForOnTheGuiThread) {
  tt_test::TempFolder data("jxt-extdata");
  const std::string path = data.File("big.bin");
  {
    // The inner block closes the stream, so all 25000 bytes are on disk before the exchange
    // starts. Byte i is the letter at i % 26, which lets a chunk's first byte prove where it was
    // read.
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 25000; ++i)
      file.put(char('a' + i % 26));
  }
  tt_test::ExchangeSimOptions options;
  options.extraConfig = {"extdata BIG " + path};
  TConnectedWorker w(options);
  ASSERT_TRUE(w.Connect()->Success());
  auto* job =
      new TTarvoExtDataJob(QStringLiteral("IFCBroker_CUR"), QStringLiteral("BIG"), 0, 25000);
  job->SetUserRef(42);
  // The handler's object is a component: every chunk's job links to it, on this thread.
  struct TSink : TComponent {
    void Done(TTarvoJob*) {}
  } sink;
  const TTarvoJobDoneEvent handler(&sink, &TSink::Done);
  job->SetOnDone(handler);
  w.thread->AddJob(job);
  // The connect and three chunks. The caller adds only the first chunk's job; the others follow
  // from it, and the extra pumping would reveal a fourth.
  ASSERT_TRUE(w.WaitDone(4));
  PumpFor(200);
  const auto done = w.recorder.Done();
  ASSERT_EQ(done.size(), 4u);
  // Two full chunks of 10240 leave 25000 - 20480 = 4520 for the last.
  const uint32_t sizes[] = {10240, 10240, 4520};
  const uint32_t offsets[] = {0, 10240, 20480};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* chunk = static_cast<TTarvoExtDataJob*>(done[size_t(i) + 1]);
    ASSERT_TRUE(chunk->Success()) << chunk->ErrorDetails().toStdString();
    EXPECT_EQ(chunk->Offset(), offsets[i]);
    EXPECT_EQ(chunk->TarvoData()->DataLen, sizes[i]);
    EXPECT_EQ(chunk->UserRef(), 42);
    // Every follow-up job must carry the caller's handler and tag, or the receiver would lose the
    // rest of the transfer.
    EXPECT_TRUE(chunk->OnDone() == handler);
    // The chunks begin with 'a', 'w' and 's': 10240 % 26 is 22 and 20480 % 26 is 18.
    EXPECT_EQ(chunk->TarvoData()->Data[0], char('a' + offsets[i] % 26));
  }
}

TEST(JxtWorkerExchange, AnEmptyChunkEndsTheTransferWithAnError) {
  TConnectedWorker w;
  ASSERT_TRUE(w.Connect()->Success());
  // Past the end of the served file: the exchange answers with no bytes.
  w.thread->AddJob(
      new TTarvoExtDataJob(QStringLiteral("IFCBroker_CUR"), QStringLiteral("UPG64"), 1000000, 100));
  ASSERT_TRUE(w.WaitDone(2));
  PumpFor(300);
  // Still two jobs: an empty chunk does not move the offset, so asking for the next one would
  // repeat the same request without end.
  ASSERT_EQ(w.recorder.Done().size(), 2u);
  EXPECT_FALSE(w.recorder.LastDone()->Success());
  EXPECT_EQ(w.recorder.LastDone()->ErrorCode(), -8);
}

// A test build: "version.dat" beside the program, as the settings manager looks for it.
class TTestBuild {
 public:
  // The file stays empty, as its presence is what counts, and it has to exist before the flags are
  // read from the folder.
  TTestBuild() {
    QFile(QString::fromStdString(fFolder.File("version.dat"))).open(QIODevice::WriteOnly);
    InitializeProgramFlags(QString::fromStdString(fFolder.Path()), {});
  }
  // Reads the flags again from a folder without the file, so that later tests run as a normal
  // build. Members are destroyed after this body, so both folders still exist here.
  ~TTestBuild() { InitializeProgramFlags(QString::fromStdString(fEmpty.Path()), {}); }

 private:
  tt_test::TempFolder fFolder{"jxt-testbuild"}, fEmpty{"jxt-build"};
};

TEST(JxtWorkerExchange, ATestBuildOnATestSystemGetsTheUpdateInformation) {
  // Must come before the worker: the flags are then set when it connects and are reset only after
  // it is gone.
  TTestBuild testBuild;
  TConnectedWorker w({}, false);
  ASSERT_TRUE(w.Connect()->Success());
  ASSERT_EQ(w.recorder.Count(kMsgUpdateInfo), 1u);
  // The count checked above guarantees a match, so the iterator can be dereferenced.
  const auto& entry = *std::find_if(w.recorder.entries.begin(), w.recorder.entries.end(),
                                    [](const auto& e) { return e.Msg == kMsgUpdateInfo; });
  EXPECT_EQ(entry.WParam, 1u);
  ASSERT_NE(entry.Document, nullptr);
  EXPECT_FALSE(entry.Document->DocumentElement().IsNull());
}

TEST(JxtWorkerExchange, ATestBuildMayNotConnectToAProductionSystem) {
  TTestBuild testBuild;
  tt_test::ExchangeSimOptions options;
  options.extraConfig = {"system-kind 1"};
  TConnectedWorker w(options);
  TTarvoConnectJob* job = w.Connect();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->ErrorCode(), -21);
  EXPECT_EQ(job->ErrorClass(),
            "Test terminal is not allowed to connect to production trading system");
  EXPECT_EQ(job->ErrorSource(), "JxtGetServInfo");
  EXPECT_EQ(w.recorder.States().back(), uintptr_t(mcsDisconnected));
  // The refusal comes from reading the server information, when the connection is already open, so
  // the worker has to close it and announces that once.
  EXPECT_EQ(w.recorder.Count(kMsgDisconnecting), 1u);
}

TEST(UpdateManifest, InflatesWithACapAndParsesWithoutEntities) {
  auto gzip = [](const QByteArray& plain) {
    z_stream s{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // format.
    deflateInit2(&s, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete;
    // the buffer is then cut to the bytes written.
    QByteArray out(int(deflateBound(&s, uLong(plain.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    s.avail_in = uInt(plain.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
  };
  const TXmlDocument ok = ReadUpdateManifest(gzip("<update version=\"2\"/>"));
  EXPECT_EQ(ok.DocumentElement().Attribute(QStringLiteral("version")), "2");
  // Well-formed XML that is 7 bytes over the cap, the length of the two tags, so only the size
  // limit can reject it. Spaces compress well, so the packed input stays small.
  const QByteArray bomb = "<a>" + QByteArray(kUpdateManifestMaxSize, ' ') + "</a>";
  EXPECT_THROW(ReadUpdateManifest(gzip(bomb)), Exception);
  EXPECT_THROW(ReadUpdateManifest(gzip(bomb).left(100)), Exception);
  EXPECT_THROW(ReadUpdateManifest("not gzip"), Exception);
  // Valid XML with an internal entity: it must be refused, not expanded to "x".
  EXPECT_THROW(ReadUpdateManifest(gzip("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")), Exception);
}

} // namespace
