// The packet run over a scripted facade and clock: the selection only, the bound of three
// pending in high-speed entry, the statuses and the deletion of entered entries, stop and
// continue, the confirmation's abort, the error answers, the progress throttle and closing.

#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "tests/support/FixtureTables.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

#include <deque>

using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Queues what is sent; the test answers in order. Entries whose SECCODE is "BAD" fail.
class TFakeRunPort : public IPacketRunPort {
 public:
  bool Connected() override { return fConnected; }
  // Counts the unanswered sends plus the jobs of others. With two sent and one other the result is
  // 3, which already fills the bound of high-speed entry.
  int PendingJobs() override { return int(fSent.size()) + fOtherJobs; }
  // Sending just queues the job and does not reply from inside the call, so a test decides when
  // each answer arrives and can look at the run in between.
  void Send(const QString& transName, const TRvsParams& params, int64_t ref) override {
    EXPECT_EQ(transName, S("ORDER"));
    for (int i = 0; i < params.Count(); ++i)
      EXPECT_FALSE(params.Items(i)->Name().startsWith(u'$')) << "control parameters stay home";
    // SECCODE is read without a null check, so each entry in these tests must have a code.
    fSent.push_back({ref, VarToStr(params.Find(S("SECCODE"))->Value())});
    // Unlike fSent, which shrinks with each reply, this list keeps the full history of what was
    // sent and in what order.
    fCodes << fSent.back().Code;
  }
  // An entry with the code "INVALID" gets a different result from the others. The tests expect the
  // run to mark it "N" without sending it.
  int Validate(const QString&, TRvsParams& params) override {
    return VarToStr(params.Find(S("SECCODE"))->Value()) == u"INVALID" ? 7 : 6;
  }
  TPacketConfirmAnswer Confirm(const QString&, const TRvsParams&, const QString&) override {
    ++fConfirmations;
    // Scripted answers are used up in order; once they run out, each further entry is confirmed.
    if (fConfirmAnswers.empty())
      return pcaYes;
    const TPacketConfirmAnswer answer = fConfirmAnswers.front();
    fConfirmAnswers.pop_front();
    return answer;
  }
  TPacketErrorAnswer ShowError(const QString& text) override {
    fErrorsShown << text;
    // The same answer is given for each error shown, so a test sets it once before starting the
    // run.
    return fErrorAnswer;
  }
  void ShowSuccess(const QString& text) override { fSuccessShown << text; }
  int64_t NowMs() override { return fNow; }

  // Answers the oldest job; true when there was one.
  bool ReplyOne(TPacketRun& run) {
    if (fSent.empty())
      return false;
    // The job is copied and taken off the queue before the reply. Reply() may send the next entry
    // at once, which changes the queue, and PendingJobs() must no longer count the answered job by
    // then, or a full queue would not be refilled.
    const TSent sent = fSent.front();
    fSent.pop_front();
    const bool ok = sent.Code != u"BAD";
    run.Reply(sent.Ref, ok, ok ? S("Order entered") : S("(123) Not enough money"));
    return true;
  }
  void ReplyAll(TPacketRun& run) {
    // A reply can cause another send, so this goes on until the run stops sending, not just
    // through the jobs queued at the start.
    while (ReplyOne(run)) {
    }
  }

  struct TSent {
    int64_t Ref;
    QString Code;
  };
  std::deque<TSent> fSent;
  QStringList fCodes;
  std::deque<TPacketConfirmAnswer> fConfirmAnswers;
  TPacketErrorAnswer fErrorAnswer = peaContinue;
  QStringList fErrorsShown;
  QStringList fSuccessShown;
  int fConfirmations = 0;
  // Stands for jobs of the facade that this run did not send.
  int fOtherJobs = 0;
  // The clock moves only when a test sets it.
  int64_t fNow = 1000;
  bool fConnected = true;
};

// The port and the rules are members, so they outlive a run that a test declares after the
// fixture.
struct TRunFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable table{store, "SYS_PKT_ORDER"};
  TOrderPacketFrameRules rules{S("ORDER"), QString(), QString()};
  TFakeRunPort port;

  explicit TRunFixture(std::initializer_list<const char*> codes) {
    table.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Column("QUANTITY", dtInteger)
        .Chars("SYS_ENTRYSTATUS", 1);
    // Each entry starts with a null status, that is, not executed yet. The codes decide what
    // happens to it: "BAD" is refused in the reply, "INVALID" in the validation.
    for (const char* code : codes)
      table.Row({S("CETS"), S(code), Variant(int32_t(1)), Variant::Null()});
    rules.SetupGrid(table.Table());
  }
  // Turns table positions into row ids. Call it before deleting records, since positions shift
  // when one goes.
  std::vector<uint32_t> Rows(std::initializer_list<int> indexes) {
    std::vector<uint32_t> rows;
    for (int index : indexes)
      rows.push_back(table.At(index)->RowID());
    return rows;
  }
  std::vector<uint32_t> AllRows() {
    std::vector<uint32_t> rows;
    rows.reserve(size_t(table.Count()));
    for (int i = 0; i < table.Count(); ++i)
      rows.push_back(table.At(i)->RowID());
    return rows;
  }
  // A null status reads as empty text, so an untouched entry "A" shows as "A=". Deleted entries
  // are missing from the list.
  QStringList Statuses() {
    QStringList list;
    for (int i = 0; i < table.Count(); ++i)
      list << VarToStr(table.At(i)->GetDataN(S("SECCODE"))) + u'=' +
                  VarToStr(table.At(i)->GetDataN(S("SYS_ENTRYSTATUS")));
    return list;
  }
};

} // namespace

TEST(PacketRun, SendsTheSelectionOnlyOneAtATime) {
  TRunFixture fixture({"A", "B", "C", "D"});
  TPacketRun run(fixture.port, fixture.rules, fixture.Rows({1, 3}));
  // Entered entries are kept in the table so that their "Y" can be read afterwards.
  run.DeleteExecuted = false;
  run.AskConfirmation = false;
  run.Start();
  // Start() sends the first entry itself; the second waits for the reply.
  EXPECT_EQ(fixture.port.fSent.size(), 1u);
  fixture.port.ReplyAll(run);
  // Positions 1 and 3 were selected, so B and D are sent, and A and C keep their empty status.
  EXPECT_EQ(fixture.port.fCodes, (QStringList{S("B"), S("D")}));
  EXPECT_EQ(run.MaxInFlight(), 1);
  EXPECT_EQ(fixture.Statuses(), (QStringList{S("A="), S("B=Y"), S("C="), S("D=Y")}));
  EXPECT_TRUE(run.Finished());
  EXPECT_FALSE(run.Running());
  EXPECT_EQ(run.Outcome(), proAllEntered);
}

TEST(PacketRun, HighSpeedEntryKeepsAtMostThreePending) {
  TRunFixture fixture({"A", "B", "C", "D", "E", "F", "G", "H"});
  TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
  run.BatchMode = true;
  run.DeleteExecuted = false;
  run.Start();
  // Start() fills all three places at once instead of waiting for a reply after the first entry.
  EXPECT_EQ(fixture.port.fSent.size(), 3u);
  EXPECT_EQ(fixture.port.fConfirmations, 0) << "no confirmation in high-speed entry";
  // Other jobs of the facade count too.
  fixture.port.fOtherJobs = 1;
  // The reply leaves two of the run's own jobs, and the other job makes three, so the run must not
  // send a fourth entry yet.
  fixture.port.ReplyOne(run);
  EXPECT_EQ(fixture.port.PendingJobs(), 3);
  fixture.port.fOtherJobs = 0;
  // The other job ended without any reply to this run, so nothing would wake it. The tick is what
  // notices the free place and brings the run back to three.
  run.Tick();
  EXPECT_EQ(fixture.port.fSent.size(), 3u);
  // Each reply may be followed by one new send, so the queue must stay within three until the
  // eight entries are used up.
  while (fixture.port.ReplyOne(run))
    EXPECT_LE(fixture.port.fSent.size(), 3u);
  EXPECT_EQ(run.MaxInFlight(), 3);
  EXPECT_EQ(run.Done(), 8);
  EXPECT_EQ(run.Entered(), 8);
  EXPECT_TRUE(run.Finished());
}

TEST(PacketRun, DeletesEnteredEntriesAndKeepsFailedOnes) {
  TRunFixture fixture({"A", "BAD", "C", "INVALID", "E"});
  TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
  run.AskConfirmation = false;
  run.ValidateParams = true;
  int ended = 0;
  run.OnEnded = [&] { ++ended; };
  run.Start();
  fixture.port.ReplyAll(run);
  // The end is reported once for the whole run, although two of the five entries failed.
  EXPECT_EQ(ended, 1);
  // "INVALID" is stopped by the validation and does not reach the port; the run goes on with "E"
  // after it.
  EXPECT_EQ(fixture.port.fCodes, (QStringList{S("A"), S("BAD"), S("C"), S("E")}));
  // A, C and E were entered and are deleted. The two failures stay with "N", so the user can
  // correct them and run the packet again.
  EXPECT_EQ(fixture.Statuses(), (QStringList{S("BAD=N"), S("INVALID=N")}));
  // Only the refusal from the reply is shown through ShowError, while the error count below
  // includes the failed validation too: 1 + 1 = 2.
  EXPECT_EQ(fixture.port.fErrorsShown, QStringList{S("(123) Not enough money")});
  EXPECT_EQ(run.Errors(), 2);
  EXPECT_EQ(run.Entered(), 3);
  EXPECT_EQ(run.Outcome(), proSomeEntered);
}

TEST(PacketRun, EnteredEntriesAreSkippedUnlessExecutedAgain) {
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again);
    TRunFixture fixture({"A", "B"});
    TRvsRecord* entered = fixture.table.At(0);
    // The status is changed inside Edit and Post, as for any stored record, before the run is
    // made.
    entered->Edit();
    entered->SetDataN(S("SYS_ENTRYSTATUS"), Variant(S("Y")));
    entered->Post();
    TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
    run.AskConfirmation = false;
    run.DeleteExecuted = false;
    run.ExecuteAgain = again;
    run.Start();
    fixture.port.ReplyAll(run);
    EXPECT_EQ(fixture.port.fCodes.size(), again ? 2 : 1);
    // A skipped entry counts as done too. Both cases end at 2, although one sends a single entry
    // and the other both.
    EXPECT_EQ(run.Done(), 2);
  }
}

TEST(PacketRun, StopSendsNothingMoreAndContinueResumes) {
  TRunFixture fixture({"A", "B", "C"});
  TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
  run.AskConfirmation = false;
  run.DeleteExecuted = false;
  run.Start();
  // Entry A is already in flight here. Stopping does not recall it; it just keeps B from being
  // sent.
  run.Stop();
  EXPECT_FALSE(run.CanClose()) << "a reply is still due on a connected session";
  fixture.port.ReplyAll(run);
  EXPECT_EQ(fixture.port.fCodes, QStringList{S("A")});
  EXPECT_TRUE(run.CanClose());
  // Stopped is not finished: B and C are still to do, so the same run can be started again.
  EXPECT_FALSE(run.Finished());
  // The second start goes on at B and does not send A again.
  run.Start();
  fixture.port.ReplyAll(run);
  EXPECT_EQ(fixture.port.fCodes, (QStringList{S("A"), S("B"), S("C")}));
  EXPECT_TRUE(run.Finished());
}

TEST(PacketRun, ConfirmationAndErrorAnswers) {
  {
    SCOPED_TRACE("No skips, Abort stops before the entry");
    TRunFixture fixture({"A", "B", "C"});
    TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
    run.DeleteExecuted = false;
    // A is declined and skipped, then B is aborted. Nothing has been sent, and B itself has not
    // been passed over.
    fixture.port.fConfirmAnswers = {pcaNo, pcaAbort};
    run.Start();
    EXPECT_TRUE(fixture.port.fCodes.isEmpty());
    EXPECT_FALSE(run.Running());
    // The restart asks about B again and then about C, hence two answers. If Abort had used up B,
    // only C would be sent.
    fixture.port.fConfirmAnswers = {pcaYes, pcaYes};
    run.Start();
    fixture.port.ReplyAll(run);
    EXPECT_EQ(fixture.port.fCodes, (QStringList{S("B"), S("C")}));
  }
  {
    SCOPED_TRACE("Interrupt execution");
    TRunFixture fixture({"BAD", "B", "BAD"});
    TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
    run.AskConfirmation = false;
    // The first refused entry ends the run, so neither B nor the second "BAD" is sent.
    fixture.port.fErrorAnswer = peaInterrupt;
    run.Start();
    fixture.port.ReplyAll(run);
    EXPECT_EQ(fixture.port.fCodes, QStringList{S("BAD")});
    EXPECT_FALSE(run.Running());
  }
  {
    SCOPED_TRACE("Don't show execution results");
    TRunFixture fixture({"BAD", "B", "BAD"});
    TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
    run.AskConfirmation = false;
    // The run goes on after this answer. The third entry is refused as well, but its error is no
    // longer shown: three sends, one message.
    fixture.port.fErrorAnswer = peaNoMore;
    run.Start();
    fixture.port.ReplyAll(run);
    EXPECT_EQ(fixture.port.fCodes.size(), 3);
    EXPECT_EQ(fixture.port.fErrorsShown.size(), 1);
  }
}

TEST(PacketRun, AnEntryThatWentIsSkippedAndItsReplyDropped) {
  TRunFixture fixture({"A", "B", "C"});
  TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
  run.AskConfirmation = false;
  run.DeleteExecuted = false;
  run.Start();
  // The entry in flight and the next one are deleted before the reply.
  fixture.table.At(1)->Delete();
  // Position 1 had to go before position 0. In the other order B would move up to 0, and position
  // 1 would then be C.
  fixture.table.At(0)->Delete();
  fixture.port.ReplyAll(run);
  EXPECT_EQ(fixture.port.fCodes, (QStringList{S("A"), S("C")}));
  // The reply for A finds no entry to mark, and the run still goes past the deleted B to reach C.
  EXPECT_EQ(fixture.Statuses(), QStringList{S("C=Y")});
  // Nothing is in flight any more, so a reply with this reference matches no job and must not
  // raise the count.
  run.Reply(999, true, QString());
  EXPECT_EQ(run.Done(), 2);
}

TEST(PacketRun, ProgressAtMostEveryTwoHundredMilliseconds) {
  TRunFixture fixture({"A"});
  TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
  struct Step {
    int64_t Now;
    bool Due;
  };
  // A query that is due also starts the next interval. 1000 is due, 1199 is 199 ms later and is
  // not, 1200 is. The interval then counts from 1200, so 1390 (190 ms) is too early and 1400 is
  // due. Refused queries do not move the start.
  const Step steps[] = {{1000, true}, {1100, false}, {1199, false},
                        {1200, true}, {1390, false}, {1400, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Now);
    fixture.port.fNow = step.Now;
    EXPECT_EQ(run.ProgressDue(), step.Due);
  }
}

TEST(PacketRun, ClosingIsAllowedOfflineOrWhenIdle) {
  TRunFixture fixture({"A", "B"});
  TPacketRun run(fixture.port, fixture.rules, fixture.AllRows());
  run.AskConfirmation = false;
  EXPECT_TRUE(run.CanClose());
  run.Start();
  // Entry A is in flight and the session is connected, so its reply can still arrive.
  EXPECT_FALSE(run.CanClose());
  fixture.port.fConnected = false;
  // The job is still unanswered, but offline the run must not hold the window open waiting for a
  // reply.
  EXPECT_TRUE(run.CanClose());
}
