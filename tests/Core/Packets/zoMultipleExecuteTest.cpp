// The multiple execution over a scripted facade: lists from a view's records (bookmarked
// ones in view order, a filter, a sort), one transaction after each reply, Stop before the
// next send, batch mode above 10,000 lists, "$TRANSID$" kept home, and the report's lines.

#include "Core/Packets/zoMultipleExecute.h"
#include "tests/support/FixtureTables.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

#include <deque>

using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Holds one job at most. Sending just notes it, and the test answers by calling ReplyOne, so each
// step of the run can be looked at from outside.
class TFakeMassPort : public IMultipleExecutePort {
 public:
  void Send(const QString& transName, const TRvsParams& params, int64_t ref) override {
    EXPECT_EQ(transName, S("WD_ORDER_BY_NUMBER"));
    EXPECT_EQ(params.Find(S("$TRANSID$")), nullptr) << "control parameters stay home";
    // This holds even when the run sends from inside Reply(), because ReplyOne takes the old job
    // off first.
    EXPECT_TRUE(fRefs.empty()) << "one transaction at a time";
    fRefs.push_back(ref);
    fSent << VarToStr(params.Find(S("ORDERNO"))->Value());
  }
  int64_t NowMs() override { return fNow; }
  // Answers the job in flight: numbers ending in 3 are refused.
  bool ReplyOne(TMultipleExecuteRun& run) {
    if (fRefs.empty())
      return false;
    const int64_t ref = fRefs.front();
    fRefs.pop_front();
    // With one job at a time the last number sent is the one being answered. It has to be read
    // before Reply(), which may send the next and add its number. Orders 3, 13 and 23 are refused,
    // 30 is not.
    const bool ok = !fSent.back().endsWith(u'3');
    run.Reply(ref, ok, ok ? S("Withdrawn") : S("Order not found"));
    return true;
  }
  std::deque<int64_t> fRefs;
  QStringList fSent;
  int64_t fNow = 0;
};

// The run is constructed with the port, so the port must stay declared before it.
struct TMassFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable orders{store, "ORDERS"};
  TRvsParams params;
  TFakeMassPort port;
  TMultipleExecuteRun run{port};

  // Orders are numbered from 1, so position 7 holds order 8. Every fifth order has status "M", the
  // others "O".
  explicit TMassFixture(int count) {
    orders.Column("ORDERNO", dtInteger).Chars("STATUS", 1);
    for (int i = 1; i <= count; ++i)
      orders.Row({Variant(int32_t(i)), S(i % 5 == 0 ? "M" : "O")});
    // The reference is filled in from each record when the lists are made, so one set of
    // parameters serves them all.
    params.Put(S("ORDERNO"), Variant(S("%ORDERNO")));
  }
  TRvsView* View() { return orders.Table()->DefaultView(); }
};

} // namespace

TEST(MultipleExecute, ListsFromBookmarkedRecordsInViewOrderFilteredAndSorted) {
  TMassFixture fixture(10);
  // These are orders 8, 2, 5 and 3, deliberately out of order. The lists must follow the view
  // instead, and the filter drops 5 for its status "M", which leaves 2, 3, 8.
  const std::vector<TRvsRecord*> bookmarks = {fixture.orders.At(7), fixture.orders.At(1),
                                              fixture.orders.At(4), fixture.orders.At(2)};
  fixture.run.Add(fixture.params, fixture.View(), &bookmarks, [](TRvsRecord* record) {
    return VarToStr(record->GetDataN(S("STATUS"))) == u"O";
  });
  ASSERT_EQ(fixture.run.Count(), 3) << "the matched order 5 is filtered out";
  QStringList numbers;
  for (int i = 0; i < fixture.run.Count(); ++i)
    numbers << VarToStr(fixture.run.List(i).Find(S("ORDERNO"))->Value());
  EXPECT_EQ(numbers, (QStringList{S("2"), S("3"), S("8")}));

  // Sorts by number from high to low, so the sending order becomes 8, 3, 2.
  fixture.run.SortTransactions([](const TRvsParams& a, const TRvsParams& b) {
    return VarToStr(a.Find(S("ORDERNO"))->Value()).toInt() >
           VarToStr(b.Find(S("ORDERNO"))->Value()).toInt();
  });
  // The ids are made after the sort, each from its own list, so the first list is order 8 with
  // "T8".
  AssignTransIds(fixture.run, [](const TRvsParams& list) {
    return S("T") + VarToStr(list.Find(S("ORDERNO"))->Value());
  });
  EXPECT_EQ(VarToStr(fixture.run.List(0).Find(S("$TRANSID$"))->Value()), S("T8"));
  EXPECT_FALSE(fixture.run.List(0).Find(S("$TRANSID$"))->Visible());

  fixture.run.Start(S("WD_ORDER_BY_NUMBER"));
  while (fixture.port.ReplyOne(fixture.run)) {
  }
  EXPECT_EQ(fixture.port.fSent, (QStringList{S("8"), S("3"), S("2")}));
  EXPECT_TRUE(fixture.run.Finished());
  EXPECT_EQ(fixture.run.OkCount(), 2);
  EXPECT_EQ(fixture.run.BadCount(), 1);
  EXPECT_EQ(fixture.run.OutcomeKey(), S("PartialSuccess"));
  // "#2" is the place in the sorted lists counted from 1, not the order number: the refused order
  // is number 3.
  EXPECT_EQ(fixture.run.Report(), S("Executed:\t3 of 3\r\nOk:\t2\r\nBad:\t1\r\n"
                                    "Executed with errors\r\n#2: Order not found\r\n"));
}

TEST(MultipleExecute, AFilterRejectingAllRecordsMakesNoList) {
  TMassFixture fixture(4);
  // Null instead of bookmarks means all records of the view; the filter then rejects each of the
  // four.
  fixture.run.Add(fixture.params, fixture.View(), nullptr, [](TRvsRecord*) { return false; });
  EXPECT_EQ(fixture.run.Count(), 0);
  // Sorting without any list must do nothing.
  fixture.run.SortTransactions([](const TRvsParams&, const TRvsParams&) { return false; });
  EXPECT_EQ(fixture.run.Count(), 0);
}

TEST(MultipleExecute, StopEndsBeforeTheNextSend) {
  TMassFixture fixture(6);
  fixture.run.Add(fixture.params, fixture.View(), nullptr);
  fixture.run.Start(S("WD_ORDER_BY_NUMBER"));
  // The reply to order 1 makes the run send order 2, so one job is in flight when Stop is called.
  fixture.port.ReplyOne(fixture.run);
  fixture.run.Stop();
  EXPECT_EQ(fixture.run.Current(), TMultipleExecuteRun::kStopped);
  EXPECT_FALSE(fixture.run.Finished()) << "the reply in flight is still due";
  fixture.port.ReplyOne(fixture.run);
  EXPECT_TRUE(fixture.run.Finished());
  // Two of the six were sent, and both are counted as executed because the late reply is still
  // taken.
  EXPECT_EQ(fixture.port.fSent.size(), 2);
  EXPECT_EQ(fixture.run.ExecCount(), 2);
  EXPECT_EQ(fixture.run.OutcomeKey(), S("Interrupted"));
}

TEST(MultipleExecute, FailedListsAreNamedUpToTwentyThenMarked) {
  TMassFixture fixture(300);
  fixture.run.Add(fixture.params, fixture.View(), nullptr);
  fixture.run.Start(S("WD_ORDER_BY_NUMBER"));
  while (fixture.port.ReplyOne(fixture.run)) {
  }
  const QString report = fixture.run.Report();
  // The refused numbers are 3, 13 and so on up to 293: 300 / 10 = 30.
  EXPECT_EQ(fixture.run.BadCount(), 30);
  EXPECT_EQ(report.count(S(": Order not found")), TMultipleExecuteRun::kMaxDetails);
  // The twentieth refused number is 3 + 19 * 10 = 193. The ten after it are not named, and the
  // dots show that the list was cut.
  EXPECT_TRUE(report.endsWith(S("#193: Order not found\r\n...")));
}

TEST(MultipleExecute, MoreThanTenThousandListsRunInBatchModeWithoutDetails) {
  // The two counts stand on either side of the limit: 10000 still runs normally, 10001 is the
  // first in batch mode.
  for (const int count : {10000, 10001}) {
    SCOPED_TRACE(count);
    TMassFixture fixture(count);
    fixture.run.Add(fixture.params, fixture.View(), nullptr);
    fixture.run.Start(S("WD_ORDER_BY_NUMBER"));
    while (fixture.port.ReplyOne(fixture.run)) {
    }
    EXPECT_EQ(fixture.run.BatchMode(), count > 10000);
    EXPECT_EQ(fixture.run.ExecCount(), count);
    // List 3 is refused in both runs, but the batch report does not name it.
    EXPECT_EQ(fixture.run.Report().contains(S("#3: ")), count <= 10000);
  }
}

TEST(MultipleExecute, ProgressAtMostEveryTwoHundredMilliseconds) {
  TMassFixture fixture(1);
  // The first query is due even at time 0, so a zero clock must not look like "just shown". 150 is
  // too early, 200 is due, and 399 is 199 ms after that.
  const std::pair<int64_t, bool> steps[] = {{0, true}, {150, false}, {200, true}, {399, false}};
  for (const auto& [now, due] : steps) {
    fixture.port.fNow = now;
    EXPECT_EQ(fixture.run.ProgressDue(), due) << now;
  }
}
