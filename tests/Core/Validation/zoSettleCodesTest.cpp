// Settle codes over a store of their own and a fake session facade: requests per security,
// observers, freshness of the rows and the settle-date look-ups.

#include "Core/Validation/zoSettleCodes.h"

#include "ValidationFixture.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// Drives the settle code object between scLoading, scFound and scNotDefined by controlling what it
// depends on: the rows in the store, the facade's clock and the moment a request is finished.
// Finish takes a request index and a success flag but no rows, so a test that wants an answer with
// data changes the table first and calls Finish afterwards. Indexes follow the order in which the
// facade received the requests, so an unexpected extra request would shift the later ones.
// Observers keep a record of what they were told, which the tests compare once the answer has been
// delivered.
class TObserver : public ISettleCodesObserver {
 public:
  void SettleCodesLoaded(bool success, TRvsParams* params) override {
    Calls.push_back({success, VarToStr(params->Get(QStringLiteral("SECCODE")))});
  }
  std::vector<std::pair<bool, QString>> Calls;
};

// Dates in these tests are days of January 2027, so Day(11) reads as the 11th and differences
// between expected dates can be seen directly.
TDateTime Day(int day) {
  return EncodeDate(2027, 1, day);
}

// Holds the two tables the look-ups read and the facade that takes the requests. The
// SEC_SETTLECODE key includes REPOTERM, so one settle code can have several rows that differ in
// term and second date.
struct TSettleStore {
  TRvsStore store{QStringLiteral("IFACE")};
  TRvsTable* securities;
  TRvsTable* codes;
  tt_test::TFakeUlsoManager facade;

  // The type of UPDATETIME is a parameter because a bare time of day and a full date and time need
  // different age arithmetic. Leaving out SETTLEDATE2 gives a table without second dates.
  explicit TSettleStore(TRvsDataType updateTimeType = dtTime, bool withDate2 = true) {
    securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
    tt_test::TValidationStore::Chars(securities, "SECBOARD", 4);
    tt_test::TValidationStore::Chars(securities, "SECCODE", 12);
    tt_test::TValidationStore::Chars(securities, "SETTLECODE", 12);
    securities->Columns()->Add(QStringLiteral("SETTLEDATE"), dtDate);
    securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
    codes = store.Tables()->Add(QStringLiteral("SEC_SETTLECODE"));
    tt_test::TValidationStore::Chars(codes, "SECBOARD", 4);
    tt_test::TValidationStore::Chars(codes, "SECCODE", 12);
    tt_test::TValidationStore::Chars(codes, "SETTLECODE", 12);
    codes->Columns()->Add(QStringLiteral("REPOTERM"), dtInteger);
    codes->Columns()->Add(QStringLiteral("SETTLEDATE"), dtDate);
    if (withDate2)
      codes->Columns()->Add(QStringLiteral("SETTLEDATE2"), dtDate);
    codes->Columns()->Add(QStringLiteral("UPDATETIME"), updateTimeType);
    codes->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE,SETTLECODE,REPOTERM"));
    // The clock stands at noon on 1 January, so a row stamped 12:00:00 has age zero unless a test
    // moves Now.
    facade.Now = EncodeDateTime(2027, 1, 1, 12, 0, 0, 0);
  }

  // A row updated at `updated` (a time of day, or a full date and time).
  TRvsRecord* Code(const char* code, const char* settleCode, int repoTerm, TDateTime date,
                   TDateTime date2, TDateTime updated) {
    // Values go in by column position, so their order must match the Add calls in the constructor.
    // The row needs all seven columns and therefore a store built with withDate2 left true.
    return codes->Insert({QStringLiteral("TQBR"), QString::fromLatin1(code),
                          QString::fromLatin1(settleCode), repoTerm, Variant(date), Variant(date2),
                          Variant(updated)});
  }
  InterfacePtr<ISecSettleCodes> Codes() { return GetSecSettleCodes(&facade, &store); }
};

const Variant kBoard = QStringLiteral("TQBR");
const Variant kA = QStringLiteral("A");
const Variant kB = QStringLiteral("B");

// Follows one security from first question to answer, then a second one whose load fails, then a
// third asked for while disconnected.
TEST(SecSettleCodes, OneRequestForTwoQuestionsAndObserversToldOnce) {
  TSettleStore data;
  const auto codes = data.Codes();
  const auto first = MakeInterface<TObserver>();
  const auto second = MakeInterface<TObserver>();
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, first), scLoading);
  // The second question joins the pending request: the state is the same, the observer is added
  // and the facade still has one request.
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, second), scLoading);
  EXPECT_EQ(codes->GetSettleCodesState(kBoard, kA), scLoading);
  ASSERT_EQ(data.facade.Requests.size(), 1u);
  EXPECT_EQ(data.facade.Requests[0].Table, QStringLiteral("SEC_SETTLECODE"));
  EXPECT_EQ(data.facade.Requests[0].SecCode, QStringLiteral("A"));
  EXPECT_EQ(data.facade.Requests[0].LoadType, tltInfoRequest);
  EXPECT_EQ(data.facade.CacheLoads, 1);

  data.Code("A", "T0", 0, Day(4), Day(5), EncodeTime(12, 0, 0, 0));
  data.facade.Finish(0, true);
  // Finishing the same request again must have no effect. The observers were released by the first
  // answer, so each list still holds one call.
  data.facade.Finish(0, true);
  const std::vector<std::pair<bool, QString>> once = {{true, QStringLiteral("A")}};
  EXPECT_EQ(first->Calls, once);
  EXPECT_EQ(second->Calls, once);
  // The row was stamped at 12:00:00 and the clock still shows noon, so it is fresh and no further
  // request is needed.
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, first), scFound);
  EXPECT_EQ(codes->GetSettleCodesState(kBoard, kA), scFound);

  // An answer without rows: nothing defined, and no second request; a failed load too.
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kB, first), scLoading);
  data.facade.Finish(1, false);
  EXPECT_EQ(first->Calls.back(), std::make_pair(false, QStringLiteral("B")));
  // A failed answer counts as an answer. Without remembering it, this call would send the
  // security's request again and return scLoading.
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kB, first), scNotDefined);
  EXPECT_EQ(codes->GetSettleCodesState(kBoard, kB), scNotDefined);
  EXPECT_EQ(data.facade.Requests.size(), 2u);

  // Not connected: no request.
  data.facade.ConnectionState = 2;
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, QStringLiteral("C"), first), scNotDefined);
  EXPECT_EQ(data.facade.Requests.size(), 2u);
  EXPECT_EQ(data.facade.CacheLoads, 1);
  // The short overload, given null in place of the board and code, reports nothing defined instead
  // of failing.
  EXPECT_EQ(codes->RequestSettleCodes(nullptr, first), scNotDefined);
}

// The inner scope drops the test's reference to the settle code object while its request is still
// pending. The late Finish must then neither touch the destroyed object nor call the observer.
TEST(SecSettleCodes, AnAnswerAfterTheObjectHasGoneReachesNobody) {
  TSettleStore data;
  const auto observer = MakeInterface<TObserver>();
  {
    const auto codes = data.Codes();
    EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, observer), scLoading);
  }
  data.facade.Finish(0, true);
  EXPECT_TRUE(observer->Calls.empty());
}

// A row is fresh up to and including 300 seconds of age. With a bare time, a stamp later than the
// clock is taken as yesterday's: 23:59:00 seen at 00:03:59 is 299 seconds old and fresh, while
// 23:58 seen at 00:04 is 360 seconds old and stale. With a full date the day counts too, so the
// same time one day earlier is stale although the times of day are equal.
TEST(SecSettleCodes, FreshnessAtThreeHundredSecondsAndAcrossMidnight) {
  struct Case {
    const char* name;
    TRvsDataType type;
    TDateTime now;
    TDateTime updated;
    bool fresh;
  };
  const Case cases[] = {
      {"300 s", dtTime, EncodeDateTime(2027, 1, 1, 12, 0, 0, 0), EncodeTime(11, 55, 0, 0), true},
      {"301 s", dtTime, EncodeDateTime(2027, 1, 1, 12, 0, 0, 0), EncodeTime(11, 54, 59, 0), false},
      {"23:58 at 00:04", dtTime, EncodeDateTime(2027, 1, 1, 0, 4, 0, 0), EncodeTime(23, 58, 0, 0),
       false},
      {"23:59:00 at 00:03:59", dtTime, EncodeDateTime(2027, 1, 1, 0, 3, 59, 0),
       EncodeTime(23, 59, 0, 0), true},
      {"full date 23:58 at 00:04", dtDateTime, EncodeDateTime(2027, 1, 1, 0, 4, 0, 0),
       EncodeDateTime(2026, 12, 31, 23, 58, 0, 0), false},
      {"full date 301 s", dtDateTime, EncodeDateTime(2027, 1, 1, 12, 0, 0, 0),
       EncodeDateTime(2027, 1, 1, 11, 54, 59, 0), false},
      {"full date of the day before at the same time", dtDateTime,
       EncodeDateTime(2027, 1, 1, 12, 0, 0, 0), EncodeDateTime(2026, 12, 31, 12, 0, 0, 0), false},
      {"full date 300 s", dtDateTime, EncodeDateTime(2027, 1, 1, 0, 2, 0, 0),
       EncodeDateTime(2026, 12, 31, 23, 57, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store and facade for each case keep the request count and any remembered answer from
    // carrying over.
    TSettleStore data(c.type);
    data.facade.Now = c.now;
    data.Code("A", "T0", 0, Day(4), Day(5), c.updated);
    const auto codes = data.Codes();
    EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, nullptr), c.fresh ? scFound : scLoading);
    // Freshness is checked from both sides: a fresh row causes no request, a stale one causes
    // exactly one.
    EXPECT_EQ(data.facade.Requests.size(), c.fresh ? 0u : 1u);
  }
}

TEST(SecSettleCodes, StaleRowIsUsedWhileItsRequestIsPendingAndAskedAgainAfter) {
  TSettleStore data;
  // Stamped 11:00 against a clock at noon, the row is 3600 seconds old and well past the limit.
  TRvsRecord* row = data.Code("A", "T0", 0, Day(4), Day(5), EncodeTime(11, 0, 0, 0));
  const auto codes = data.Codes();
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, nullptr), scLoading);
  TDateTime date;
  // The look-up differs from the request here: it returns the stale row's date as scFound although
  // the request for newer data is still open.
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, QStringLiteral("T0"), Null(), date, nullptr, nullptr),
            scFound);
  EXPECT_EQ(date, Day(4));
  // The answer brings a fresh row; later it ages and is requested once more.
  row->Edit();
  row->SetDataN(QStringLiteral("UPDATETIME"), Variant(EncodeTime(12, 0, 0, 0)));
  row->Post();
  data.facade.Finish(0, true);
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, nullptr), scFound);
  // At 12:05:01 the row stamped 12:00:00 is 301 seconds old, one second past the limit. The
  // earlier answer does not prevent a new request once the rows have aged.
  data.facade.Now = EncodeDateTime(2027, 1, 1, 12, 5, 1, 0);
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, nullptr), scLoading);
  EXPECT_EQ(data.facade.Requests.size(), 2u);

  // A reload clears the rows and forgets the answer.
  data.facade.Finish(1, true);
  codes->ReloadSettleCodes(kBoard, kA);
  EXPECT_EQ(data.facade.Clears, 1);
  EXPECT_EQ(data.codes->Records()->Count(), 0);
  data.facade.Now = EncodeDateTime(2027, 1, 1, 12, 0, 0, 0);
  // With the rows gone, a remembered answer would give scNotDefined here. Getting scLoading and a
  // third request shows that the reload dropped it.
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, nullptr), scLoading);
  EXPECT_EQ(data.facade.Requests.size(), 3u);
}

// The securities row has the 3rd and the settle code rows have the 4th for the same code T0, so
// the date returned tells which table answered.
TEST(SecSettleCodes, SettleDateLookUps) {
  TSettleStore data;
  data.securities->Insert({kBoard, kA, QStringLiteral("T0"), Variant(Day(3))});
  data.Code("A", "T0", 0, Day(4), Day(5), EncodeTime(12, 0, 0, 0));
  data.Code("A", "T0", 7, Day(4), Day(11), EncodeTime(12, 0, 0, 0));
  data.Code("A", "Y1", 0, Day(6), Day(8), EncodeTime(12, 0, 0, 0));
  const auto codes = data.Codes();
  TDateTime date;
  TDateTime date2;
  // The securities table answers first when no second date is asked for.
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, QStringLiteral("T0"), Null(), date, nullptr, nullptr),
            scFound);
  EXPECT_EQ(date, Day(3));
  // Asking for a second date moves the look-up to SEC_SETTLECODE, and the first date changes from
  // the 3rd to the 4th.
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, QStringLiteral("T0"), Null(), date, &date2, nullptr),
            scFound);
  EXPECT_EQ(date, Day(4));
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, QStringLiteral("Y1"), Null(), date, &date2, nullptr),
            scFound);
  EXPECT_EQ(date, Day(6));
  EXPECT_EQ(date2, Day(8));
  // The term selects between the two T0 rows: 7 leads to the row whose second date is the 11th.
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, QStringLiteral("T0"), 7, date, &date2, nullptr),
            scFound);
  EXPECT_EQ(date2, Day(11));
  // A repo term has meaning only together with a settle code, so this combination raises an error
  // instead of returning a state.
  EXPECT_EQ(tt_test::ErrorText(
                [&] { codes->GetSettleDate(kBoard, kA, Null(), 7, date, &date2, nullptr); }),
            "GetSettleDate called with invalid arguments: SettleCode = NULL, REPOTERM <> NULL");
  // An unknown settle code of a security whose rows are known: the session date, nothing
  // defined and no request.
  date2 = Day(9);
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, QStringLiteral("Z0"), Null(), date, &date2, nullptr),
            scNotDefined);
  EXPECT_TRUE(data.facade.Requests.empty());
  EXPECT_EQ(date, data.facade.SessionDate);
  // The variable held the 9th before the call, so an empty date proves that the output was reset
  // and not merely left alone.
  EXPECT_EQ(date2, TDateTime());
  EXPECT_EQ(codes->GetSettleDate(nullptr, QStringLiteral("T0"), Null(), date, nullptr, nullptr),
            scNotDefined);

  TRvsRecord* rec = nullptr;
  EXPECT_EQ(
      codes->FindByDates(kBoard, kA, Variant(Day(4)), Null(), QStringLiteral("T0"), rec, nullptr),
      scFound);
  ASSERT_NE(rec, nullptr);
  // Two T0 rows settle on the 4th, with terms 0 and 7. With no second date to tell them apart, the
  // one with term 0 is returned.
  EXPECT_EQ(rec->GetDataN(QStringLiteral("REPOTERM")).AsInteger(), 0);
  // No row of that settle code: the last row walked.
  EXPECT_EQ(
      codes->FindByDates(kBoard, kA, Variant(Day(4)), Null(), QStringLiteral("ZZ"), rec, nullptr),
      scFound);
  ASSERT_NE(rec, nullptr);
  // The rows for the 4th have second dates 5 and 11, and the 11th identifies the row with term 7.
  // An unmatched settle code is therefore still scFound.
  EXPECT_EQ(VarToDateTime(rec->GetDataN(QStringLiteral("SETTLEDATE2"))), Day(11));
  EXPECT_EQ(
      codes->FindByDates(kBoard, kA, Variant(Day(20)), Null(), QStringLiteral("T0"), rec, nullptr),
      scNotDefined);
  // The record from the previous call must be cleared when no row has the date, so a caller cannot
  // go on using it.
  EXPECT_EQ(rec, nullptr);
  // A security without rows is requested.
  EXPECT_EQ(codes->GetSettleDate(kBoard, kB, QStringLiteral("T0"), Null(), date, nullptr, nullptr),
            scLoading);
  EXPECT_EQ(data.facade.Requests.size(), 1u);
}

// The next second date comes from the row after the matching one. For A the second dates are 5, 11
// and 18, so the 5th leads to the 11th and the 11th to the 18th.
TEST(SecSettleCodes, NextSecondSettleDate) {
  TSettleStore data;
  data.Code("A", "T0", 0, Day(4), Day(5), EncodeTime(12, 0, 0, 0));
  data.Code("A", "T0", 7, Day(4), Day(11), EncodeTime(12, 0, 0, 0));
  data.Code("A", "T0", 14, Day(4), Day(18), EncodeTime(12, 0, 0, 0));
  data.Code("B", "T0", 0, Day(4), Day(5), EncodeTime(12, 0, 0, 0));
  const auto codes = data.Codes();
  const Variant t0 = QStringLiteral("T0");
  EXPECT_EQ(codes->GetNextSettleDate2(kBoard, kA, t0, Day(5)), Day(11));
  EXPECT_EQ(codes->GetNextSettleDate2(kBoard, kA, t0, Day(11)), Day(18));
  // A date without a row: the settle code's first row.
  EXPECT_EQ(codes->GetNextSettleDate2(kBoard, kA, t0, Day(7)), Day(5));
  // The last row of the view: the next day.
  EXPECT_EQ(codes->GetNextSettleDate2(kBoard, kB, t0, Day(5)), Day(6));

  TSettleStore single;
  single.Code("A", "T0", 0, Day(4), Day(5), EncodeTime(12, 0, 0, 0));
  EXPECT_EQ(single.Codes()->GetNextSettleDate2(kBoard, kA, t0, Day(5)), Day(6));
  TSettleStore noDate2(dtTime, false);
  // Without a SETTLEDATE2 column there are no rows to step through, and the result is the given
  // date plus one day.
  EXPECT_EQ(noDate2.Codes()->GetNextSettleDate2(kBoard, kA, t0, Day(5)), Day(6));
}

// A store without SEC_SETTLECODE still yields an object, but it reports itself unavailable and
// answers scNotDefined without sending a request or loading the cache.
TEST(SecSettleCodes, WithoutTheTableNothingIsDefined) {
  TRvsStore store(QStringLiteral("S"));
  TRvsTable* securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
  tt_test::TValidationStore::Chars(securities, "SECBOARD", 4);
  tt_test::TValidationStore::Chars(securities, "SECCODE", 12);
  securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  tt_test::TFakeUlsoManager facade;
  const auto codes = GetSecSettleCodes(&facade, &store);
  EXPECT_FALSE(codes->IsAvailable());
  TDateTime date;
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kA, nullptr), scNotDefined);
  EXPECT_EQ(codes->GetSettleDate(kBoard, kA, Null(), Null(), date, nullptr, nullptr), scNotDefined);
  EXPECT_TRUE(facade.Requests.empty());
  EXPECT_EQ(facade.CacheLoads, 0);
  EXPECT_ANY_THROW(TSecSettleCodes(nullptr, securities, nullptr));
}

} // namespace

// An observer that asks the state of the security it is told of.
class TAskingObserver : public ISettleCodesObserver {
 public:
  // The pointer is not owned, so the settle code object has to outlive any call to this observer.
  explicit TAskingObserver(ISecSettleCodes* codes) : fCodes(codes) {}
  void SettleCodesLoaded(bool, TRvsParams* params) override {
    // Calls back into the object while it is still delivering the answer, so the new state must
    // already be in place before observers are told.
    States.push_back(fCodes->GetSettleCodesState(params->Get(QStringLiteral("SECBOARD")),
                                                 params->Get(QStringLiteral("SECCODE"))));
  }
  std::vector<TSettleCodesResult> States;

 private:
  ISecSettleCodes* fCodes;
};

TEST(SecSettleCodes, AnObserverToldOfAnAnswerHearsItWhenItAsks) {
  TSettleStore data;
  const auto codes = data.Codes();
  const auto observer = MakeInterface<TAskingObserver>(codes.get());
  EXPECT_EQ(codes->RequestSettleCodes(kBoard, kB, observer), scLoading);
  data.facade.Finish(0, true);
  // No rows came: while it is told, the security already has nothing defined.
  EXPECT_EQ(observer->States, std::vector<TSettleCodesResult>{scNotDefined});
}
