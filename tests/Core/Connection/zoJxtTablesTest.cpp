// Typed helpers of the reference tables over real engine tables.

#include "Core/Connection/zoJxtTables.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// A store holding one SECURITIES table, on which the helpers under test are built. Each test adds
// just the columns it needs, because the helpers behave differently when an optional column is
// absent.
struct TSecurities {
  TRvsStore store{QStringLiteral("S")};
  TRvsTable* table;

  // Columns by name and type; SECBOARD and SECCODE always, keyed by them.
  explicit TSecurities(std::initializer_list<std::pair<const char*, TRvsDataType>> columns) {
    // Done before any row exists, since tests pass VarFixedCreate() values into Row() as variants.
    RegisterFixedVariantType();
    table = store.Tables()->Add(QStringLiteral("SECURITIES"));
    table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    for (const auto& [name, type] : columns)
      table->Columns()->Add(QString::fromLatin1(name), type);
    // Set last, once both columns it names have been added.
    table->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  }
  // Takes values for the extra columns only, in the order the constructor was given them. The two
  // key values are put in front: board CETS and the codes S0, S1, S2 and so on, so no two rows of
  // a table share a key.
  TRvsRecord* Row(std::vector<Variant> values) {
    // The vector was passed by value, so the insertion changes this call's own copy.
    values.insert(values.begin(), {QStringLiteral("CETS"), QStringLiteral("S%1").arg(next++)});
    return table->Insert(values);
  }
  // Number of the next security code. It starts at 0 for each fixture, which is what lets a test
  // look up its first row as "S0".
  int next = 0;
};

TEST(SecuritiesTable, LotSizeWithAndWithoutDivider) {
  TSecurities plain({{"LOTSIZE", dtInteger}, {"LOTDIVIDER", dtInteger}});
  const TSecuritiesTable helper(&plain.store);
  // The lot is LOTSIZE / LOTDIVIDER, here 1000 / 100 = 10. An empty divider counts as 1 and leaves
  // 1000 unchanged, two lines below.
  EXPECT_EQ(helper.LotSize(plain.Row({1000, 100})), TFixed(10));
  EXPECT_EQ(helper.LotSize(plain.Row({1000, 1})), TFixed(1000));
  EXPECT_EQ(helper.LotSize(plain.Row({1000, Variant()})), TFixed(1000));
  // The division keeps its fraction: 1 / 8 = 0.125, written as 125 with 3 decimals. Integer
  // division would give 0 here.
  EXPECT_EQ(helper.LotSize(plain.Row({1, 8})), TFixed(125, 3));
  // Without a record the lot is 1, a neutral factor. The lookup by board and code ends in the same
  // value when the key "NONE" finds no row.
  EXPECT_EQ(helper.LotSize(nullptr), TFixed(1));
  // S0 is the first row inserted above, 1000 with divider 100.
  EXPECT_EQ(helper.LotSize(QStringLiteral("CETS"), QStringLiteral("S0")), TFixed(10));
  EXPECT_EQ(helper.LotSize(QStringLiteral("CETS"), QStringLiteral("NONE")), TFixed(1));

  TSecurities exact({{"LOTSIZE", dtFixed}, {"LOTSIZE_INT", dtInteger}, {"LOTDIVIDER", dtInteger}});
  const TSecuritiesTable withInt(&exact.store);
  // LOTSIZE itself is empty in this row, so the lot has to come from LOTSIZE_INT and the divider:
  // 15 / 10 = 1.5, or TFixed(15, 1), once UpdateLotSize() has run on the row.
  TRvsRecord* row = exact.Row({Variant(), 15, 10});
  withInt.UpdateLotSize(row);
  EXPECT_EQ(withInt.LotSize(row), TFixed(15, 1));
}

TEST(SecuritiesTable, MinStepAndItsDecimals) {
  TSecurities secs({{"DECIMALS", dtInteger}, {"MINSTEP", dtFixed}, {"PRICEMINSTEP", dtFixed}});
  const TSecuritiesTable helper(&secs.store);
  TRvsRecord* empty = secs.Row({4, Variant(), Variant()});
  EXPECT_DOUBLE_EQ(helper.MinStep(empty, true), 0.0001);
  EXPECT_EQ(helper.MinStepDecimals(empty, true), 4);
  // The steps are 0.0050 and 0.0025. The flag chooses the column: true reads MINSTEP, false reads
  // PRICEMINSTEP.
  TRvsRecord* both = secs.Row({4, VarFixedCreate(TFixed(50, 4)), VarFixedCreate(TFixed(25, 4))});
  EXPECT_DOUBLE_EQ(helper.MinStep(both, true), 0.005);
  EXPECT_DOUBLE_EQ(helper.MinStep(both, false), 0.0025);
  // Decimals are counted on the step's value and not on its stored scale or on DECIMALS: 0.0050 is
  // 0.005 and needs 3, although both of those say 4.
  EXPECT_EQ(helper.MinStepDecimals(both, true), 3);
  EXPECT_DOUBLE_EQ(helper.MinStep(nullptr, true), 1.0);
  // An empty DECIMALS reads as 0.
  EXPECT_EQ(helper.Decimals(secs.Row({Variant(), Variant(), Variant()})), 0);
  // The exact step: the column's decimal, 10^-DECIMALS when empty, 1 without a record.
  EXPECT_EQ(helper.MinStepFixed(both, true), TFixed(5, 3));
  // The fixed variant returns 0.0025 as an exact decimal, so it is compared with EXPECT_EQ where
  // the double results above need EXPECT_DOUBLE_EQ.
  EXPECT_EQ(helper.MinStepFixed(both, false), TFixed(25, 4));
  EXPECT_EQ(helper.MinStepFixed(empty, true), TFixed(1, 4));
  EXPECT_EQ(helper.MinStepFixed(nullptr, true), TFixed(1));
}

TEST(SecuritiesTable, RoundToMinStep) {
  TSecurities secs({{"DECIMALS", dtInteger}, {"MINSTEP", dtFixed}});
  const TSecuritiesTable helper(&secs.store);
  // The step is 0.05 at 2 decimals, so a result must be a multiple of five hundredths.
  TRvsRecord* nickel = secs.Row({2, VarFixedCreate(TFixed(5, 2))});
  using T = TSecuritiesTable;
  // 1.03 is 20.6 steps: toward zero takes 20 steps, 1.00, and nearest takes 21, 1.05. A value
  // already on a step stays there even when rounding away from zero, as 1.05 and 0.0 show. The
  // directions go by magnitude, so negative values mirror the positive ones: -1.01 away from zero
  // is -1.05, where rounding up would give -1.00.
  const struct {
    double value;
    T::TRoundDirection direction;
    double result;
  } cases[] = {
      {1.03, T::rdTowardZero, 1.00},     {1.03, T::rdNearest, 1.05},
      {1.02, T::rdNearest, 1.00},        {1.025, T::rdNearest, 1.05}, // 1.03 after decimals
      {1.01, T::rdAwayFromZero, 1.05},   {1.05, T::rdAwayFromZero, 1.05},
      {-1.03, T::rdNearest, -1.05},      {-1.03, T::rdTowardZero, -1.00},
      {-1.01, T::rdAwayFromZero, -1.05}, {0.0, T::rdAwayFromZero, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " dir " << int(c.direction));
    EXPECT_DOUBLE_EQ(helper.RoundToMinStep(nickel, c.value, true, c.direction), c.result);
  }
}

TEST(SecuritiesTable, AStepOfZeroAtTheSecuritysDecimalsRaisesZeroDivide) {
  TSecurities secs({{"DECIMALS", dtInteger}, {"MINSTEP", dtFixed}});
  const TSecuritiesTable helper(&secs.store);
  // 0.001 is no whole number of hundredths; 0 is no step at all.
  for (TRvsRecord* row :
       {secs.Row({2, VarFixedCreate(TFixed(1, 3))}), secs.Row({2, VarFixedCreate(TFixed(0))})})
    EXPECT_THROW(helper.RoundToMinStep(row, 1.5, true, TSecuritiesTable::rdNearest), EZeroDivide);
}

TEST(SecuritiesTable, SettleDateColumnsFallBack) {
  TSecurities onlyOne({{"SETTLEDATE", dtDate}});
  const TSecuritiesTable single(&onlyOne.store);
  // With SETTLEDATE as the only date column, both getters return that same column, so code that
  // asks for either date works on such a table.
  EXPECT_EQ(single.cSettleDate1(), single.fSettleDate);
  EXPECT_EQ(single.cSettleDate2(), single.fSettleDate);
  TSecurities none({});
  const TSecuritiesTable missing(&none.store);
  // With no date column at all the getter raises when it is called, not when the helper is built.
  // The message names the column that was asked for, not the fallback.
  EXPECT_EQ(tt_test::ErrorText([&] { missing.cSettleDate2(); }),
            "Item named \"SECURITIES.SETTLEDATE2\" not found");
}

TEST(ReferenceTables, CurrencyRatesUserFlagsAndTimes) {
  TRvsStore store(QStringLiteral("S"));
  TRvsTable* currency = store.Tables()->Add(QStringLiteral("CURRENCY"));
  currency->Columns()->Add(QStringLiteral("CURRENCYID"), dtChars)->SetLength(4);
  currency->Columns()->Add(QStringLiteral("CROSSRATE"), dtDouble);
  currency->Columns()->Add(QStringLiteral("QUANTITY"), dtInteger);
  currency->SetPrimaryKey(QStringLiteral("CURRENCYID"));
  // CROSSRATE is quoted for QUANTITY units, so the rate of one unit is 64.5 / 100 = 0.645.
  currency->Insert({QStringLiteral("JPY"), 64.5, 100});
  currency->Insert({QStringLiteral("BAD"), -2.0, 0});
  currency->Insert({QStringLiteral("NIL"), Variant(), Variant()});
  const TCurrencyTable rates(&store);
  EXPECT_DOUBLE_EQ(rates.GetRate(QStringLiteral("JPY")), 0.645);
  // A negative rate with a quantity of 0 gives the neutral rate 1, as does the row with both
  // values empty. Nothing is divided by zero and no negative rate comes out.
  EXPECT_DOUBLE_EQ(rates.GetRate(QStringLiteral("BAD")), 1.0);
  EXPECT_DOUBLE_EQ(rates.GetRate(QStringLiteral("NIL")), 1.0);

  TRvsTable* users = store.Tables()->Add(QStringLiteral("USERS"));
  for (const char* name : {"USERID", "CODMODESUBSCR", "CODMODE", "MASTERUSER1", "MASTERUSER2"})
    users->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(12);
  users->SetPrimaryKey(QStringLiteral("USERID"));
  // MASTERUSER1 is empty and only MASTERUSER2 is filled, which is enough to make U1 an SMA user.
  // U2 has neither.
  users->Insert({QStringLiteral("U1"), QStringLiteral("N"), QStringLiteral("N"), Variant(),
                 QStringLiteral("MU0009")});
  users->Insert(
      {QStringLiteral("U2"), QStringLiteral("W"), QStringLiteral("N"), Variant(), Variant()});
  const TUsersTable helper(&store);
  EXPECT_TRUE(helper.IsSMAUser(QStringLiteral("U1")));
  EXPECT_FALSE(helper.IsSMAUser(QStringLiteral("U2")));
  // Support is a question about the table and takes no user, while activation is asked per user
  // record. U1 has "N" in both mode columns and is off; U2 is on through CODMODESUBSCR "W"
  // although its CODMODE is "N".
  EXPECT_TRUE(helper.CodMonitorSupported());
  EXPECT_FALSE(helper.CodMonitorActivated(helper.FindUser(QStringLiteral("U1"))));
  EXPECT_TRUE(helper.CodMonitorActivated(helper.FindUser(QStringLiteral("U2"))));

  TRvsTable* sysTime = store.Tables()->Add(QStringLiteral("SYSTIME"));
  sysTime->Columns()->Add(QStringLiteral("TETIME"), dtDateTime);
  sysTime->Columns()->Add(QStringLiteral("TEMSEC"), dtInteger);
  // TDateTime counts days, and TEMSEC holds millionths of a second: 500000 is half a second, which
  // adds 0.5 / 86400 of a day to the time.
  TRvsRecord* now = sysTime->Insert({Variant(TDateTime(46000.5)), 500000});
  const TSysTimeTable clock(&store);
  EXPECT_DOUBLE_EQ(TSysTimeTable::GetTime(now, clock.cTETime, clock.cTEMSec).Value,
                   46000.5 + 0.5 / 86400.0);
  // The fraction is optional: a null TEMSEC column leaves the time in whole seconds. Without a
  // record the result is 0.
  EXPECT_DOUBLE_EQ(TSysTimeTable::GetTime(now, clock.cTETime, nullptr).Value, 46000.5);
  EXPECT_DOUBLE_EQ(TSysTimeTable::GetTime(nullptr, clock.cTETime, clock.cTEMSec).Value, 0.0);
}

// An event to be confirmed that has no time of its own takes effect when it is confirmed: its
// transaction carries the trading system's current time "C". A market whose schedule has no
// confirmation leaves the parameters alone.
TEST(ReferenceTables, TradeTimeEventsToBeConfirmedTakeTheCurrentTime) {
  TRvsStore store(QStringLiteral("S"));
  TRvsTable* schedule = store.Tables()->Add(QStringLiteral("TRADETIME"));
  schedule->Columns()->Add(QStringLiteral("TIME"), dtDateTime);
  schedule->Columns()->Add(QStringLiteral("TYPE"), dtChars)->SetLength(1);
  // This helper is built while the schedule has no CONFIRMATION column, which stands for a market
  // without confirmation.
  const TTradeTimeTable plain(&store);
  EXPECT_FALSE(plain.EventsNeedConfirmation());
  EXPECT_FALSE(TTradeTimeTable::StoreEventsNeedConfirmation(&store));
  // The static form accepts a null store and answers false, so it can be asked before there is a
  // connection's store.
  EXPECT_FALSE(TTradeTimeTable::StoreEventsNeedConfirmation(nullptr));
  // These parameters would get the current time on a schedule with confirmation: the time is empty
  // and the confirmation is "Y". They stay as they are only because the table lacks the column.
  TRvsParams untouched;
  untouched.Add(QStringLiteral("TIME"), Variant());
  untouched.Add(QStringLiteral("CONFIRMATION"), Variant(QStringLiteral("Y")));
  plain.PrepareEventTime(untouched);
  EXPECT_TRUE(untouched.Get(QStringLiteral("TIME")).IsEmpty());

  schedule->Columns()->Add(QStringLiteral("CONFIRMATION"), dtChars)->SetLength(1);
  // A new helper is built after the column is added, so the checks below do not depend on whether
  // an existing helper notices a later change of the table's columns.
  const TTradeTimeTable table(&store);
  EXPECT_TRUE(table.EventsNeedConfirmation());
  EXPECT_TRUE(TTradeTimeTable::StoreEventsNeedConfirmation(&store));
  // One set of transaction parameters and the TIME text expected after PrepareEventTime().
  struct TCase {
    const char* Name;
    Variant Time;
    const char* Confirmation;
    const char* Expected;
  };
  // An empty value, a time of 0 and a text of blanks all count as having no time. A real time is
  // never overwritten, and without "Y" an empty time stays empty.
  const TCase cases[] = {
      {"no time, to be confirmed", Variant(), "Y", "C"},
      {"a time of 0, to be confirmed", Variant(TDateTime(0.0)), "Y", "C"},
      {"a blank time, to be confirmed", Variant(QStringLiteral("  ")), "Y", "C"},
      {"a time of its own", Variant(QStringLiteral("103000")), "Y", "103000"},
      {"no time, no confirmation", Variant(), "N", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRvsParams params;
    params.Add(QStringLiteral("TIME"), c.Time);
    params.Add(QStringLiteral("CONFIRMATION"), Variant(QString::fromLatin1(c.Confirmation)));
    table.PrepareEventTime(params);
    // VarToStr() turns an empty variant into "", so the untouched case compares as a plain text
    // like the others.
    EXPECT_EQ(VarToStr(params.Get(QStringLiteral("TIME"))).toStdString(), c.Expected);
  }
  // Without a TIME parameter there is nothing to fill.
  TRvsParams none;
  none.Add(QStringLiteral("CONFIRMATION"), Variant(QStringLiteral("Y")));
  table.PrepareEventTime(none);
  // Find() shows that the parameter was not added; comparing values could not tell a missing
  // parameter from an empty one.
  EXPECT_EQ(none.Find(QStringLiteral("TIME")), nullptr);
}

} // namespace

// Asset and instrument types come from the reference record the security names, else from
// the security itself; a floating rate is a benchmark that the board or security names and
// the benchmark table holds; the accrued-interest date is the trading system's date.
TEST(SecuritiesTable, ReferenceTypesBenchmarksAndTheSystemsDate) {
  TSecurities secs({{"ASSET", dtString},
                    {"INSTRID", dtString},
                    {"INSTRTYPE", dtString},
                    {"BENCHMARK", dtString}});
  TRvsTable* assets = secs.store.Tables()->Add(QStringLiteral("ASSETS"));
  assets->Columns()->Add(QStringLiteral("ASSET"), dtChars)->SetLength(12);
  assets->Columns()->Add(QStringLiteral("ASSETTYPE"), dtChars)->SetLength(1);
  assets->SetPrimaryKey(QStringLiteral("ASSET"));
  // USD and SWAP are the only reference rows. A security naming EUR or NONE finds no row and falls
  // back to its own columns.
  assets->Insert({QStringLiteral("USD"), QStringLiteral("C")});
  TRvsTable* instrs = secs.store.Tables()->Add(QStringLiteral("INSTRS"));
  instrs->Columns()->Add(QStringLiteral("INSTRID"), dtChars)->SetLength(12);
  instrs->Columns()->Add(QStringLiteral("INSTRTYPE"), dtChars)->SetLength(1);
  instrs->SetPrimaryKey(QStringLiteral("INSTRID"));
  instrs->Insert({QStringLiteral("SWAP"), QStringLiteral("S")});
  TRvsTable* boards = secs.store.Tables()->Add(QStringLiteral("BOARDS"));
  boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
  boards->Columns()->Add(QStringLiteral("BENCHMARKID"), dtChars)->SetLength(12);
  boards->SetPrimaryKey(QStringLiteral("BOARDID"));
  // CETS is the board Row() gives to every security, so all of them have RUONIA as their board's
  // benchmark. FIXD names a benchmark that the BENCHMARKS table does not hold.
  boards->Insert({QStringLiteral("CETS"), QStringLiteral("RUONIA")});
  boards->Insert({QStringLiteral("FIXD"), QStringLiteral("NONE")});
  TRvsTable* benchmarks = secs.store.Tables()->Add(QStringLiteral("BENCHMARKS"));
  benchmarks->Columns()->Add(QStringLiteral("BENCHMARK"), dtChars)->SetLength(12);
  benchmarks->Columns()->Add(QStringLiteral("DESCRIPTION"), dtChars)->SetLength(30);
  benchmarks->Columns()->Add(QStringLiteral("VALUE"), dtDouble);
  benchmarks->SetPrimaryKey(QStringLiteral("BENCHMARK"));
  benchmarks->Insert({QStringLiteral("RUONIA"), QStringLiteral("Overnight rate"), 15.5});
  benchmarks->Insert({QStringLiteral("KEYRATE"), QStringLiteral("Key rate"), 16.0});

  // Built once the reference tables it consults are all in the store.
  const TSecuritiesTable helper(&secs.store);
  // ASSET, INSTRID, INSTRTYPE, BENCHMARK
  TRvsRecord* referenced = secs.Row({QStringLiteral("USD"), QStringLiteral("SWAP"),
                                     QStringLiteral("W"), QStringLiteral("KEYRATE")});
  TRvsRecord* own =
      secs.Row({QStringLiteral("EUR"), QStringLiteral("NONE"), QStringLiteral("W"), Variant()});
  TRvsRecord* bare = secs.Row({Variant(), Variant(), Variant(), Variant()});
  EXPECT_EQ(helper.AssetType(referenced), u'C');
  EXPECT_EQ(helper.AssetType(own), QChar(0)); // no asset row and no ASSETTYPE of its own
  // Both sources are filled and they differ: the INSTRS row says S and the security's own column
  // says W. The reference row wins.
  EXPECT_EQ(helper.InstrType(referenced), u'S');
  EXPECT_EQ(helper.InstrType(own), u'W');
  // A type that neither source knows is the null character, and so is the type of a null record.
  EXPECT_EQ(helper.InstrType(bare), QChar(0));
  EXPECT_EQ(helper.InstrType(nullptr), QChar(0));

  // Filled by the calls below when they return true, and reused from one to the next.
  TSecuritiesTable::TBenchmark benchmark;
  // The board of this security names RUONIA as well, so getting KEYRATE shows that the security's
  // own benchmark is tried first.
  EXPECT_TRUE(helper.IsFloatingRateSecurity(referenced, benchmark));
  EXPECT_EQ(benchmark.Benchmark, u"KEYRATE");
  EXPECT_DOUBLE_EQ(benchmark.Value.AsDouble(), 16.0);
  // Without a benchmark of its own the security floats with its board.
  EXPECT_TRUE(helper.IsFloatingRateSecurity(own, benchmark));
  EXPECT_EQ(benchmark.Description, u"Overnight rate");
  // Naming a benchmark is not enough, it must also be found in BENCHMARKS. A board without a row,
  // as in the next line, is not floating either.
  EXPECT_FALSE(helper.IsFloatingRateBoard(QStringLiteral("FIXD"), benchmark));
  EXPECT_FALSE(helper.IsFloatingRateBoard(QStringLiteral("NOPE"), benchmark));

  // Built before SYSTIME exists, and the same object later returns that table's date. Today()
  // therefore looks for the table when it is called and not at construction.
  const TSecAccIntTable accrued(&secs.store);
  EXPECT_EQ(accrued.Today().Value, DateOf(Now()).Value); // before the system's time is known
  TRvsTable* clock = secs.store.Tables()->Add(QStringLiteral("SYSTIME"));
  clock->Columns()->Add(QStringLiteral("DATE"), dtDate);
  clock->Columns()->Add(QStringLiteral("TIME"), dtTime);
  // The date is 46000 and the time three quarters of a day. Today() returns the date alone, with
  // no fraction.
  clock->Insert({Variant(TDateTime(46000.0)), Variant(TDateTime(0.75))});
  EXPECT_EQ(accrued.Today().Value, 46000.0);
}

// The unconfirmed events of a schedule, in time order, are signalled to the views that show
// them so that their time left is redrawn; the helper's view goes with the helper, and a table
// destroyed first takes it along.
TEST(ReferenceTables, UnconfirmedEventsCountDown) {
  // Collects the row index of every record signal that reaches the view it is linked to. Other
  // kinds of events are ignored, so inserts or changes would not disturb the count.
  struct TSignals : TRvsViewLink {
    std::vector<int> rows;
    void HandleEvent(PRvsEvent event) override {
      if (event->Reason == evRecordSignal)
        rows.push_back(event->NewRow);
    }
  };
  // Held by pointer so that the test can destroy the store while a helper still refers to its
  // table.
  auto store = std::make_unique<TRvsStore>(QStringLiteral("S"));
  TRvsTable* schedule = store->Tables()->Add(QStringLiteral("TRADETIME"));
  schedule->Columns()->Add(QStringLiteral("RECID"), dtInteger);
  schedule->Columns()->Add(QStringLiteral("TIME"), dtDateTime);
  schedule->Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
  {
    // The helper takes the table directly here, with no store. Without a CONFIRMATION column
    // nothing can be unconfirmed: there is no view, and an update signals 0 events.
    TTradeTimeTable noConfirmation(nullptr, schedule);
    EXPECT_EQ(noConfirmation.UnconfirmedView(), nullptr);
    EXPECT_EQ(noConfirmation.UpdateLifeTime(), 0);
  }
  schedule->Columns()->Add(QStringLiteral("CONFIRMATION"), dtChars)->SetLength(1);
  schedule->SetPrimaryKey(QStringLiteral("RECID"));
  // The values are RECID, TIME, STATUS and CONFIRMATION. Rows 1 and 3 have status "U" and belong
  // to the view; row 2 has "A" and is left out although its time is the earliest.
  schedule->Insert({1, Variant(TDateTime(0.6)), QStringLiteral("U"), QStringLiteral("Y")});
  schedule->Insert({2, Variant(TDateTime(0.4)), QStringLiteral("A"), QStringLiteral("Y")});
  schedule->Insert({3, Variant(TDateTime(0.5)), QStringLiteral("U"), QStringLiteral("Y")});
  // Taken before the helper creates its view, to check after the block that the helper removed it.
  const int views = schedule->Views()->Count();
  {
    TTradeTimeTable events(nullptr, schedule);
    TRvsView* unconfirmed = events.UnconfirmedView();
    ASSERT_NE(unconfirmed, nullptr);
    // The view is created once and then returned again; a new one per call would pile up on the
    // table.
    EXPECT_EQ(events.UnconfirmedView(), unconfirmed);
    ASSERT_EQ(unconfirmed->Count(), 2);
    // Row 3 at 0.5 comes before row 1 at 0.6, so the order is by time and not by key or insertion.
    EXPECT_EQ(unconfirmed->Records()->GetItem(0)->GetDataN(QStringLiteral("RECID")).AsInt64(), 3);
    TSignals shown;
    // Linked to the table's default view and not to the helper's own, because the signals are
    // meant for the views that display the events. Being declared after the helper, the link is
    // also destroyed before it.
    shown.SetView(schedule->DefaultView());
    // Returns the number of events signalled, the two rows in the unconfirmed view.
    EXPECT_EQ(events.UpdateLifeTime(), 2);
    EXPECT_EQ(shown.rows.size(), 2U);
  }
  EXPECT_EQ(schedule->Views()->Count(), views);

  auto events = std::make_unique<TTradeTimeTable>(nullptr, schedule);
  // Creates the view first, so that the table's destruction meets a view that the helper still
  // refers to.
  ASSERT_NE(events->UnconfirmedView(), nullptr);
  store.reset();
  // The helper drops its table pointer when the table goes. That is why the update below returns 0
  // instead of reaching into freed memory.
  EXPECT_EQ(events->Table(), nullptr);
  EXPECT_EQ(events->UpdateLifeTime(), 0);
}
