// The follow-up of over-the-counter negotiated deals on a fake clock: which replies it holds
// back, and what the dialog is told once the deal is matched, refused, not heard of within a
// second, or the connection goes.

#include "Currency/fqOtctResponseManager.h"

#include "Platform/Rtl/Component.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FixtureTables.h"

#include "jxtsrl/jxtsrl.h"

#include <gtest/gtest.h>

namespace {

// Drives the response manager by hand, with a clock the test sets, a session that only records
// requests and a handler that records what it is told. MakeJob builds a finished job with one
// reply, and Handle either declines it or holds it back. A held reply moves on only when
// TimerFired is called: the manager then looks for the deal in the session's tables and, once the
// outcome is known or the time is up, calls TReplies::Done. So a test must first hand over a job,
// then set the time and add rows, and then fire the timer.
QString Q(const char* text) {
  return QString::fromUtf8(text);
}

// Both deal tables have the same columns and start empty. LoadOneNegdeal only notes the number
// asked for and brings no row, so a test that wants the deal to arrive adds it with Deal.
class TFakeSession : public IOtctSession {
 public:
  TFakeSession() {
    for (const char* name : {"NEGDEALS", "ONENEGDEAL"}) {
      tt_test::TFixtureTable table(store, name);
      table.Column("DEALNO", dtInteger)
          .Chars("STATUS", 1)
          .Column("QUANTITY", dtInteger)
          .Column("BALANCE", dtInteger)
          .Key("DEALNO");
    }
  }
  bool Connected() override { return connected; }
  TRvsTable* Table(const QString& name) override { return store.FindTable(name); }
  void LoadOneNegdeal(int64_t dealNo) override { loads.push_back(dealNo); }

  void Deal(const char* table, int dealNo, const char* status, int quantity, int balance) {
    tt_test::TFixtureTable(store, table).Row({dealNo, status, quantity, balance});
  }

  TRvsStore store{QStringLiteral("IFACE")};
  bool connected = true;
  std::vector<int64_t> loads;
};

// The dialog's reply handler: what each delivered job said.
class TReplies : public TComponent {
 public:
  struct TReply {
    bool Success;
    int32_t Code;
    int32_t MsgCode;
    QString Text;
  };
  // Copies the values out of the job, so the tests can check them after the job is gone. A job
  // without a reply is recorded with message code 0. The record is added before onDone runs.
  void Done(TTarvoJob* job) {
    auto* execute = dynamic_cast<TTarvoExecuteJob*>(job);
    TTarvoExecuteReply* reply = execute && execute->HasReply() ? execute->Reply() : nullptr;
    replies.push_back({job->Success(), job->ErrorCode(), reply ? reply->MsgCode() : 0,
                       reply ? reply->MsgText() : QString()});
    if (onDone)
      onDone(job);
  }
  std::vector<TReply> replies;
  std::function<void(TTarvoJob*)> onDone;
};

// The defaults describe a job the manager holds back, so a test case changes just the field it is
// about. A null On means a reply without the deal number.
struct TJobSpec {
  const char* Board = "OTCT";
  bool Success = true;
  bool Params = true;
  TTarvoJobFlags Flags = 0;
  int32_t MsgCode = 123;
  const char* On = "77";
};

std::unique_ptr<TTarvoExecuteJob> MakeJob(const TJobSpec& spec, TReplies* handler) {
  TRvsParams params;
  params.Put(Q("SECBOARD"), Variant(Q(spec.Board)));
  params.Put(Q("QUANTITY"), Variant(10));
  auto job = std::make_unique<TTarvoExecuteJob>(nullptr, QByteArray(), nullptr,
                                                spec.Params ? &params : nullptr, spec.Flags);
  // The outcome is set directly, so the job counts as finished without having been sent anywhere.
  if (spec.Success)
    job->SetResult(true, 0, QString(), QString());
  else
    job->Failed(-1, Q("EError"), Q("refused"));
  TJxtTransParam on{"ON", spec.On};
  TJxtTransReply reply{0, spec.MsgCode, "(123) Deal sent", spec.On ? 1 : 0,
                       spec.On ? &on : nullptr};
  job->Replies().push_back(std::make_unique<TTarvoExecuteReply>(reply));
  job->SetOnDone(TTarvoJobDoneEvent(handler, &TReplies::Done));
  return job;
}

class OtctResponseManagerTest : public ::testing::Test {
 protected:
  // The clock function reads fNow at each call, so assigning fNow is enough to move the manager's
  // time.
  OtctResponseManagerTest() : fManager([this] { return fNow; }) { fManager.SetSession(&fSession); }

  // The clock at `ms`, then the timer's shot.
  void ShotAt(int64_t ms) {
    fNow = ms;
    fManager.TimerFired();
  }
  // The job is destroyed on return, so whatever the manager needs later it must hold itself by
  // then.
  bool Take(const TJobSpec& spec = {}) {
    std::unique_ptr<TTarvoExecuteJob> job = MakeJob(spec, &fReplies);
    return fManager.Handle(job.get());
  }

  int64_t fNow = 0;
  TFakeSession fSession;
  TReplies fReplies;
  // Declared last and so destroyed first, while the session and the handler it works with still
  // exist.
  TOtctResponseManager fManager;
};

TEST_F(OtctResponseManagerTest, OnlyTheOtcReplyOfASucceededLoudJobIsHeldBack) {
  struct TCase {
    const char* Name;
    TJobSpec Spec;
    bool Taken;
  };
  const TCase cases[] = {
      {"OTCT", {}, true},
      {"OTCF", {.Board = "OTCF"}, true},
      {"another board", {.Board = "CNGD"}, false},
      {"failed", {.Success = false}, false},
      {"no parameters", {.Params = false}, false},
      {"silent", {.Flags = JobFlag(mjfSilent)}, false},
      {"not logged only", {.Flags = JobFlag(mjfDoNotLog)}, true},
      {"another message", {.MsgCode = 124}, false},
      {"no deal number", {.On = nullptr}, false},
      {"a deal number that is no integer", {.On = "7x"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh manager for each case keeps a reply held in one case from hiding the idle state of
    // the next.
    TOtctResponseManager manager([] { return int64_t(0); });
    manager.SetSession(&fSession);
    std::unique_ptr<TTarvoExecuteJob> job = MakeJob(c.Spec, &fReplies);
    EXPECT_EQ(manager.Handle(job.get()), c.Taken);
    // Holding a reply, not being idle and running the timer go together; a declined job must leave
    // no trace in the manager.
    EXPECT_EQ(manager.Idle(), !c.Taken);
    EXPECT_EQ(manager.TimerActive(), c.Taken);
  }
  EXPECT_FALSE(fManager.Handle(nullptr));
  // Handle itself calls no handler, neither for a held job nor for a declined one.
  EXPECT_TRUE(fReplies.replies.empty());
}

TEST_F(OtctResponseManagerTest, AMatchedDealIsReportedWithItsMatchedQuantity) {
  ASSERT_TRUE(Take());
  ShotAt(55);
  EXPECT_TRUE(fSession.loads.empty()) << "asked for only after 165 ms";
  ShotAt(200);
  // 200 ms is past the 165 ms wait, so the deal is requested, and just once.
  EXPECT_EQ(fSession.loads, std::vector<int64_t>{77});
  EXPECT_TRUE(fReplies.replies.empty());
  EXPECT_TRUE(fManager.TimerActive());
  // The deal's row arrives: 6 of 10 matched.
  fSession.Deal("ONENEGDEAL", 77, "M", 10, 4);
  ShotAt(255);
  ASSERT_EQ(fReplies.replies.size(), 1u);
  EXPECT_TRUE(fReplies.replies[0].Success);
  EXPECT_EQ(fReplies.replies[0].MsgCode, 124);
  // The matched quantity is QUANTITY less BALANCE, 10 - 4 = 6, and the new text and code 124
  // replace the original 123.
  EXPECT_EQ(fReplies.replies[0].Text, Q("(124) Deal #77 accepted (6 matched)"));
  EXPECT_TRUE(fManager.Idle());
  EXPECT_FALSE(fManager.TimerActive());
}

TEST_F(OtctResponseManagerTest, TheOutcomeFollowsTheDealsRow) {
  struct TCase {
    const char* Name;
    const char* Table;
    const char* Status;
    int Quantity, Balance;
    bool Delivered, Success;
    int32_t Code;
    const char* Text;
  };
  // W fails with -18 and M succeeds. O counts as matched only if the balance has dropped: 10 - 3 =
  // 7 is reported, while 10 - 10 = 0 keeps the reply waiting.
  const TCase cases[] = {
      {"refused", "NEGDEALS", "W", 10, 10, true, false, -18,
       "(156) Deal #77 is currently unmatched"},
      {"matched in full", "NEGDEALS", "M", 10, 0, true, true, 0,
       "(124) Deal #77 accepted (10 matched)"},
      {"partly, still open", "NEGDEALS", "O", 10, 3, true, true, 0,
       "(124) Deal #77 accepted (7 matched)"},
      {"open and untouched", "NEGDEALS", "O", 10, 10, false, false, 0, ""},
      {"only in the single-deal table", "ONENEGDEAL", "W", 5, 5, true, false, -18,
       "(156) Deal #77 is currently unmatched"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeSession session;
    TReplies replies;
    // The clock stands still, so no time passes between Handle and the shot. Only the row can
    // decide the outcome, not the one-second limit.
    TOtctResponseManager manager([] { return int64_t(100); });
    manager.SetSession(&session);
    // This row comes first and has status W, so a lookup that ignored the deal number would report
    // a refusal in the matched cases.
    session.Deal(c.Table, 76, "W", 1, 1); // another deal
    session.Deal(c.Table, 77, c.Status, c.Quantity, c.Balance);
    std::unique_ptr<TTarvoExecuteJob> job = MakeJob({}, &replies);
    ASSERT_TRUE(manager.Handle(job.get()));
    job.reset(); // the original job goes with its message
    manager.TimerFired();
    ASSERT_EQ(replies.replies.size(), c.Delivered ? 1u : 0u);
    if (!c.Delivered)
      continue;
    EXPECT_EQ(replies.replies[0].Success, c.Success);
    EXPECT_EQ(replies.replies[0].Code, c.Code);
    EXPECT_EQ(replies.replies[0].Text, Q(c.Text));
  }
}

TEST_F(OtctResponseManagerTest, ADealNotHeardOfGoesOutWithTheOriginalReplyAfterASecond) {
  ASSERT_TRUE(Take());
  // The shots fall at 55, 110 and so on up to 990, since the next step would be 1045. The one at
  // 1000 is added to test the limit itself.
  for (int64_t ms = 55; ms <= 1000; ms += 55)
    ShotAt(ms);
  ShotAt(1000);
  EXPECT_TRUE(fReplies.replies.empty());
  EXPECT_FALSE(fSession.loads.empty());
  // The limit is exclusive: a wait of exactly 1000 ms goes on, 1001 ms ends it.
  ShotAt(1001);
  ASSERT_EQ(fReplies.replies.size(), 1u);
  EXPECT_TRUE(fReplies.replies[0].Success);
  EXPECT_EQ(fReplies.replies[0].MsgCode, 123);
  EXPECT_EQ(fReplies.replies[0].Text, Q("(123) Deal sent"));
}

TEST_F(OtctResponseManagerTest, NoReplyOnceDisconnectedOrWhenTheDialogWent) {
  ASSERT_TRUE(Take());
  fSession.connected = false;
  // A lost connection drops the held reply without telling the handler, and stops the timer.
  ShotAt(100);
  EXPECT_TRUE(fManager.Idle());
  EXPECT_FALSE(fManager.TimerActive());
  EXPECT_TRUE(fReplies.replies.empty());

  // The dialog's handler goes before the deal settles: nothing is called.
  fSession.connected = true;
  auto gone = std::make_unique<TReplies>();
  std::unique_ptr<TTarvoExecuteJob> job = MakeJob({}, gone.get());
  ASSERT_TRUE(fManager.Handle(job.get()));
  job.reset();
  // The event's target is destroyed while the reply is held. The row added next settles the deal,
  // so the shot reaches the point of delivery and must finish without a call.
  gone.reset();
  fSession.Deal("NEGDEALS", 77, "M", 10, 0);
  ShotAt(300);
  EXPECT_TRUE(fManager.Idle());
}

TEST_F(OtctResponseManagerTest, TheDeliveredReplyIsNotTakenAgain) {
  // The dialog offers the delivered reply to the manager first, as it does every reply.
  bool offeredBack = true;
  // Starts as true, so the test also fails if this hook never runs.
  fReplies.onDone = [&](TTarvoJob* job) { offeredBack = fManager.Handle(job); };
  ASSERT_TRUE(Take());
  // After a timeout the handler gets the original message with code 123 again, which by its
  // content would qualify for holding back. Taking it would start another wait and the dialog
  // would never get its answer.
  ShotAt(1001);
  ASSERT_EQ(fReplies.replies.size(), 1u);
  EXPECT_FALSE(offeredBack);
  EXPECT_TRUE(fManager.Idle());
}

} // namespace
