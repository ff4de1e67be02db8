/*
 * Runs TPriceMoveLimit from request to answer against a table in memory, a port that records loads
 * and a clock moved by hand. Query puts a job into fPort.Loads unless it holds the request back;
 * Answer finishes one of those jobs by its index, which runs the reader's Done, and Done passes
 * the job to Get, which sets Lower and Upper. The clock is shared by the whole process, so each
 * test gets a fresh one before it starts and the former clock is put back afterwards.
 */
#include "Repository/PriceMoveLimit/zoPriceMoveLimit.h"

#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/SteadyClock.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/LimitLoadPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Time stands still until a test adds to Now, so the gap between two queries is exact to the
// millisecond.
class TManualClock : public ISteadyClock {
 public:
  int64_t NowMs() const override { return Now; }
  int64_t Now = 50000;
};

// The done handler of a caller: reads the answer into the limits it was given.
class TLimitsReader : public TComponent {
 public:
  explicit TLimitsReader(TPriceMoveLimit& limits) : fLimits(limits) {}
  void Done(TTarvoJob* job) {
    ++Calls;
    fLimits.Get(job);
  }
  int Calls = 0;

 private:
  // Held by reference: the limits must outlive the reader, so the tests declare them first.
  TPriceMoveLimit& fLimits;
};

class PriceMoveLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto clock = std::make_unique<TManualClock>();
    // The raw pointer is taken before the move, which leaves the local clock null; the tests need
    // it to advance the time.
    fClock = clock.get();
    fSaved = SetSteadyClock(std::move(clock));
    tt_test::TFixtureTable limits(fStore, "PRICEMOVELIMIT");
    limits.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Column("LOWERLIMIT", dtDouble)
        .Column("UPPERLIMIT", dtDouble)
        .Key("SECBOARD,SECCODE");
    limits.Row({"CETS", "USD000UTSTOM", 87.875, 97.125});
  }
  // The manual clock is handed back as the unused result and dies here, so fClock must not be used
  // after this.
  void TearDown() override { SetSteadyClock(std::move(fSaved)); }

  // Repeats one and the same request; two calls differ only when openRepo does, which makes them
  // identical for the hold-back check.
  void Ask(TPriceMoveLimit& limits, TLimitsReader& reader, const Variant& openRepo = Null()) {
    limits.Query(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                 Variant(QStringLiteral("T1")), Null(), Null(), openRepo, Null(),
                 TTarvoJobDoneEvent(&reader, &TLimitsReader::Done), 7);
  }

  TRvsStore fStore{QStringLiteral("IFACE")};
  tt_test::TLimitLoadPort fPort;
  TManualClock* fClock = nullptr;
  std::unique_ptr<ISteadyClock> fSaved;
};

TEST_F(PriceMoveLimitTest, AnIdenticalQueryWithinASecondIsNotSent) {
  TPriceMoveLimit limits(&fPort, &fStore);
  TLimitsReader reader(limits);
  Ask(limits, reader); // 0 ms
  fClock->Now += 500;
  Ask(limits, reader); // 500 ms: suppressed
  // The suppressed query must not restart the wait. Counted from 500 ms the gap would be exactly
  // 1000 and the next query would be held back too; counted from 0 ms it is 1500, so it goes.
  fClock->Now += 1000;
  Ask(limits, reader); // 1500 ms: 1500 after the last sent one
  ASSERT_EQ(fPort.Loads.size(), 2u);
  const auto& first = *fPort.Loads[0];
  EXPECT_EQ(first.Table, QStringLiteral("PRICEMOVELIMIT"));
  EXPECT_EQ(first.LoadType, tltInfoRequest);
  EXPECT_TRUE(first.Complete);
  EXPECT_EQ(first.UserRef, 7);
  // The seven parameters, in their order.
  const QStringList names{"SECBOARD", "SECCODE",    "SETTLECODE", "DISCOUNT",
                          "REPOTERM", "ISOPENREPO", "BENCHMARK"};
  // Stops the test before the loop reads past the end of a shorter list.
  ASSERT_EQ(first.Params.Count(), names.size());
  for (int i = 0; i < names.size(); ++i)
    EXPECT_EQ(first.Params.Items(i)->Name(), names[i]);

  // At exactly 1000 ms the same request is still held back; at 1001 ms it goes.
  fClock->Now += 1000;
  // The clock is 2500 ms after the start and the last sent query was at 1500.
  Ask(limits, reader);
  EXPECT_EQ(fPort.Loads.size(), 2u);
  fClock->Now += 1;
  Ask(limits, reader);
  EXPECT_EQ(fPort.Loads.size(), 3u);
  // Another settle code goes at once.
  limits.Query(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
               Variant(QStringLiteral("T0")), Null(), Null(), Null(), Null(),
               TTarvoJobDoneEvent(&reader, &TLimitsReader::Done), 7);
  EXPECT_EQ(fPort.Loads.size(), 4u);
}

// The whole value is compared, not its first letter: "yes" gives a blank just as "N" and Null do.
TEST_F(PriceMoveLimitTest, TheOpenRepoFlagIsYForAnyCaseOfYElseABlank) {
  struct Case {
    Variant Given;
    const char* Sent;
  };
  const Case cases[] = {{Variant(QStringLiteral("y")), "Y"},
                        {Variant(QStringLiteral("Y")), "Y"},
                        {Variant(QStringLiteral("N")), " "},
                        {Variant(QStringLiteral("yes")), " "},
                        {Null(), " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sent);
    // New limits for each case: the clock does not move here, and "y" and "Y" lead to the same
    // request, so a shared object could hold the second one back.
    TPriceMoveLimit limits(&fPort, &fStore);
    TLimitsReader reader(limits);
    // The port belongs to the fixture and still has the job of the case before.
    fPort.Loads.clear();
    Ask(limits, reader, c.Given);
    ASSERT_EQ(fPort.Loads.size(), 1u);
    EXPECT_EQ(VarToStr(fPort.Loads[0]->Params.Get(QStringLiteral("ISOPENREPO"))),
              QString::fromLatin1(c.Sent));
  }
}

TEST_F(PriceMoveLimitTest, TheAnswerGivesTheRowOfTheJobsSecurityOrNull) {
  TPriceMoveLimit limits(&fPort, &fStore);
  TLimitsReader reader(limits);
  Ask(limits, reader);
  fPort.Answer(0, true);
  EXPECT_EQ(reader.Calls, 1);
  EXPECT_DOUBLE_EQ(limits.Lower.AsDouble(), 87.875);
  EXPECT_DOUBLE_EQ(limits.Upper.AsDouble(), 97.125);

  // A failed job leaves both unknown.
  fClock->Now += 2000;
  // Without the 2000 ms step this identical query would be suppressed and there would be no job 1
  // to answer.
  Ask(limits, reader);
  fPort.Answer(1, false);
  // Both held numbers from the first answer, so Null here shows that a failure clears them.
  EXPECT_TRUE(VarIsNull(limits.Lower));
  EXPECT_TRUE(VarIsNull(limits.Upper));

  // An answer without a row for the security, and no job at all.
  limits.Query(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("EUR_RUB__TOM")), Null(),
               Null(), Null(), Null(), Null(), TTarvoJobDoneEvent(&reader, &TLimitsReader::Done),
               0);
  fPort.Answer(2, true);
  EXPECT_TRUE(VarIsNull(limits.Lower));
  // Lower is already Null from the answer before; a number is put in so that the Null below can
  // only come from Get.
  limits.Lower = Variant(1.0);
  limits.Get(nullptr);
  EXPECT_TRUE(VarIsNull(limits.Lower));
  EXPECT_TRUE(VarIsNull(limits.Upper));
}

TEST_F(PriceMoveLimitTest, AnAnswerAfterItsHandlerWentIsDropped) {
  TPriceMoveLimit limits(&fPort, &fStore);
  auto reader = std::make_unique<TLimitsReader>(limits);
  Ask(limits, *reader);
  // The job is still pending and its done event was made from this reader's address, so the answer
  // must not reach it.
  reader.reset();
  fPort.Answer(0, true); // nothing runs: the job was told of its handler's end
  EXPECT_TRUE(VarIsNull(limits.Lower));
}

} // namespace
