// The table windows' handlers over small real tables: the colour rules of orders, trades,
// sent deals, positions, indexes and settlement trades, the two cell-text rules, the order
// information query per trade type, the enabling rules, and a format event painting a real
// grid's cells.

#include "Currency/fqTableHandlers.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

TRvsTable* AddTable(TRvsStore& store, const char* name) {
  return store.Tables()->Add(QString::fromLatin1(name));
}

// ORDERS, TRADES, NEGDEALS, POSITIONS, INDEXES, USTRADES and TRDACC with the columns the
// handlers read, in one store.
struct TStoreFixture : ::testing::Test {
  TRvsStore store{QStringLiteral("MAIN")};
  // The store owns its tables, so these pointers are good for as long as the fixture's store
  // lives.
  TRvsTable* orders;
  TRvsTable* trades;
  TRvsTable* negdeals;
  TRvsTable* positions;
  TRvsTable* indexes;
  TRvsTable* usTrades;
  TRvsTable* trdAcc;
  TTableColumns columns;
  TSessionUser user{QStringLiteral("MU0001")};

  TStoreFixture() {
    // Has to run before a TFixed is put into a Variant, which the rows of POSITIONS do.
    RegisterFixedVariantType();
    orders = AddTable(store, "ORDERS");
    orders->Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
    // USERID is declared as dtChars here, as dtString in TRADES and as dtPooledString in NEGDEALS.
    // The comparison with the session's user is thereby run over three kinds of storage, so keep
    // the types different.
    orders->Columns()->Add(QStringLiteral("USERID"), dtChars)->SetLength(12);
    trades = AddTable(store, "TRADES");
    trades->Columns()->Add(QStringLiteral("TRADENO"), dtInt64);
    trades->Columns()->Add(QStringLiteral("USERID"), dtString)->SetLength(12);
    negdeals = AddTable(store, "NEGDEALS");
    negdeals->Columns()->Add(QStringLiteral("DEALNO"), dtInt64);
    negdeals->Columns()->Add(QStringLiteral("USERID"), dtPooledString)->SetLength(12);
    negdeals->Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
    negdeals->Columns()->Add(QStringLiteral("QUOTENO"), dtInt64);
    positions = AddTable(store, "POSITIONS");
    positions->Columns()->Add(QStringLiteral("CURRCODE"), dtChars)->SetLength(4);
    positions->Columns()->Add(QStringLiteral("OPENBAL"), dtFixed);
    positions->Columns()->Add(QStringLiteral("PLANNED"), dtDouble);
    positions->Columns()->Add(QStringLiteral("COUNT"), dtInteger);
    positions->Columns()->Add(QStringLiteral("LIMIT"), dtCurrency);
    positions->Columns()->Add(QStringLiteral("FLAGS"), dtCardinal);
    indexes = AddTable(store, "INDEXES");
    indexes->Columns()->Add(QStringLiteral("INDEXCODE"), dtChars)->SetLength(8);
    indexes->Columns()->Add(QStringLiteral("CURRENTCHANGE"), dtDouble);
    usTrades = AddTable(store, "USTRADES");
    usTrades->Columns()->Add(QStringLiteral("TRADENO"), dtInt64);
    usTrades->Columns()->Add(QStringLiteral("URGENCYFLAG"), dtChars)->SetLength(1);
    usTrades->Columns()->Add(QStringLiteral("NEXTDAYSETTLE"), dtChars)->SetLength(1);
    usTrades->Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
    usTrades->Columns()->Add(QStringLiteral("SETTLEDATE"), dtDate);
    trdAcc = AddTable(store, "TRDACC");
    trdAcc->Columns()->Add(QStringLiteral("TRDACCID"), dtChars)->SetLength(12);
    trdAcc->Columns()->Add(QStringLiteral("TRDACCORDERTYPE"), dtInteger);
    // Comes last because columns are looked up by name at this moment; one added afterwards would
    // leave its reference null.
    columns = TTableColumns::Resolve(&store);
  }

  static TRvsColumn* Col(TRvsTable* table, const char* name) {
    return table->Columns()->FindColumn(QString::fromLatin1(name));
  }
};

TEST_F(TStoreFixture, EveryReferenceResolvesAndAMissingOneStaysNull) {
  // Each reference carries its table besides its column. The table is what a record is later
  // compared with, so both must be filled in.
  for (const TColumnRef& ref :
       {columns.OrdersUserId, columns.TradesUserId, columns.NegdealsUserId, columns.NegdealsStatus,
        columns.NegdealsQuoteNo, columns.TrdAccOrderType, columns.IndexesCurrentChange,
        columns.UsTradesUrgency, columns.UsTradesNextDaySettle, columns.UsTradesStatus,
        columns.UsTradesSettleDate}) {
    EXPECT_NE(ref.Column, nullptr);
    EXPECT_NE(ref.Table, nullptr);
  }
  // This store has an ORDERS table but no USERID in it, which is a different case from the null
  // store at the end of the test. Both must give null references and not fail.
  TRvsStore bare{QStringLiteral("BARE")};
  AddTable(bare, "ORDERS")->Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
  const TTableColumns none = TTableColumns::Resolve(&bare);
  EXPECT_EQ(none.OrdersUserId.Column, nullptr);
  // Without the column nothing is coloured, whatever the row.
  TRvsRecord* row = bare.FindTable(QStringLiteral("ORDERS"))->Insert({int64_t(1)});
  EXPECT_FALSE(OrdersFormatRule(row, none, user).Applies());
  EXPECT_EQ(TTableColumns::Resolve(nullptr).TradesUserId.Column, nullptr);
}

TEST_F(TStoreFixture, ColumnsOfAGoneStoreAreNeverFollowed) {
  TTableColumns stale;
  {
    // The store dies at the end of this block, while the references resolved from it live on in
    // stale.
    TRvsStore gone{QStringLiteral("GONE")};
    TRvsTable* table = AddTable(gone, "ORDERS");
    table->Columns()->Add(QStringLiteral("USERID"), dtChars)->SetLength(12);
    stale = TTableColumns::Resolve(&gone);
    ASSERT_NE(stale.OrdersUserId.Column, nullptr);
  }
  // The references point into freed tables: a record of a live table is checked against the
  // table pointer alone, and nothing is read through them.
  TRvsRecord* row = orders->Insert({int64_t(1), QStringLiteral("MU0001")});
  EXPECT_EQ(stale.OrdersUserId.For(row), nullptr);
  EXPECT_FALSE(OrdersFormatRule(row, stale, user).Applies());
  // The counter-check: the same record is coloured through the live columns, so the refusal above
  // came from the table comparison and not from the row's content.
  EXPECT_TRUE(OrdersFormatRule(row, columns, user).Applies());
}

TEST_F(TStoreFixture, OwnOrdersTradesAndDealsColourTheWholeRow) {
  // MU000 and MU00011 differ from the user by one character at the end, so a prefix match would be
  // caught, and mu0001 shows that case matters. Blanks around the ID do not: they are trimmed
  // before comparing.
  struct TCase {
    const char* table;
    const char* userId; // null: the cell is null
    bool own;
  };
  // The 8-bit cells are trimmed as the value's text is: blanks, controls and the no-break
  // space, at both ends.
  const TCase cases[] = {
      {"ORDERS", "MU0001", true},   {"ORDERS", "MU0002", false},  {"ORDERS", "MU000", false},
      {"ORDERS", nullptr, false},   {"TRADES", "MU0001", true},   {"TRADES", "mu0001", false},
      {"TRADES", "MU00011", false}, {"NEGDEALS", "MU0001", true}, {"NEGDEALS", "", false},
      {"ORDERS", " MU0001", true},  {"TRADES", "MU0001\t", true}, {"NEGDEALS", "\xA0MU0001", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + (c.userId ? c.userId : "null"));
    // A null pointer becomes a null cell, which is a separate case from the empty text in the
    // NEGDEALS row. The conversion has to be from Latin-1, where the byte A0 is the no-break
    // space; alone it would not be valid UTF-8.
    const Variant id = c.userId ? Variant(QString::fromLatin1(c.userId)) : Variant::Null();
    TCellStyle style;
    if (QLatin1String(c.table) == QLatin1String("ORDERS"))
      style = OrdersFormatRule(orders->Insert({int64_t(1), id}), columns, user);
    else if (QLatin1String(c.table) == QLatin1String("TRADES"))
      style = TradesFormatRule(trades->Insert({int64_t(1), id}), columns, user);
    else
      style = SentNegdealsFormatRule(
          negdeals->Insert({int64_t(1), id, QStringLiteral("O"), Variant::Null()}), columns, user);
    // Sent deals share the style of own orders; only trades have a style of their own. Without a
    // match the style's name stays empty.
    const QString expected = !c.own                                              ? QString()
                             : QLatin1String(c.table) == QLatin1String("TRADES") ? kStyleOwnTrades
                                                                                 : kStyleOwnOrders;
    EXPECT_EQ(style.Style, expected);
    EXPECT_EQ(style.WholeRow, c.own);
  }
  // A row of another table never matches through a column resolved for ORDERS, and a session
  // without a user colours nothing.
  TRvsRecord* trade = trades->Insert({int64_t(2), QStringLiteral("MU0001")});
  // The trade carries the right user ID, so only the check of its table can keep it from being
  // coloured. In the next statement the order matches as well, and it is the empty session user
  // that has to prevent the style.
  EXPECT_FALSE(OrdersFormatRule(trade, columns, user).Applies());
  EXPECT_FALSE(OrdersFormatRule(orders->Insert({int64_t(3), QStringLiteral("MU0001")}), columns,
                                TSessionUser())
                   .Applies());
}

TEST_F(TStoreFixture, NegativeNumbersColourOnlyTheirCell) {
  // Every signed column gets a negative value. FLAGS is unsigned and can't be negative, so its 7
  // must not be mistaken for one.
  TRvsRecord* row = positions->Insert({QStringLiteral("USD"), TFixed(-15, 1), -0.5, int32_t(-3),
                                       Variant(int64_t(-1)), Variant(uint32_t(7))});
  // The zeros in PLANNED and COUNT mark the border: only values below zero are coloured, not zero
  // itself.
  TRvsRecord* plus = positions->Insert({QStringLiteral("RUB"), TFixed(15, 1), 0.0, int32_t(0),
                                        Variant::Null(), Variant(uint32_t(0))});
  struct TCase {
    const char* column;
    bool negativeRow;
    bool positiveRow;
  };
  // LIMIT is left out of this table and tested separately below, because its cells hold scaled
  // integers.
  const TCase cases[] = {{"CURRCODE", false, false},
                         {"OPENBAL", true, false},
                         {"PLANNED", true, false},
                         {"COUNT", true, false},
                         {"FLAGS", false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.column);
    TRvsColumn* column = Col(positions, c.column);
    const TCellStyle negative = PositionsFormatRule(row, column);
    EXPECT_EQ(negative.Applies(), c.negativeRow);
    if (negative.Applies()) {
      EXPECT_EQ(negative.Style, kStyleNegative);
      EXPECT_FALSE(negative.WholeRow);
    }
    EXPECT_EQ(PositionsFormatRule(plus, column).Applies(), c.positiveRow);
  }
  // A currency cell is an int64 count of 1/10000; null is never negative.
  TRvsRecord* limit = positions->Insert({QStringLiteral("EUR"), Variant::Null(), Variant::Null(),
                                         Variant::Null(), Variant(int64_t(-2)), Variant::Null()});
  // The stored -2 means -0.0002. It has to count as negative although it would show as zero when
  // rounded to two decimals.
  EXPECT_TRUE(PositionsFormatRule(limit, Col(positions, "LIMIT")).Applies());
  EXPECT_FALSE(PositionsFormatRule(limit, Col(positions, "OPENBAL")).Applies());
  EXPECT_FALSE(PositionsFormatRule(plus, Col(positions, "LIMIT")).Applies());
  // With no column there is no cell to judge, so even a row full of negative numbers gets no
  // style.
  EXPECT_FALSE(PositionsFormatRule(row, nullptr).Applies());
}

TEST_F(TStoreFixture, IndexChangesAreUpOrDown) {
  // The change is one cell, but its sign colours the whole row, unlike the negative numbers in
  // positions. Zero and null are neither up nor down and leave the row plain.
  EXPECT_EQ(IndexesFormatRule(indexes->Insert({QStringLiteral("RTS"), 1.5}), columns),
            (TCellStyle{kStyleUp, true}));
  EXPECT_EQ(IndexesFormatRule(indexes->Insert({QStringLiteral("MICEX"), -0.01}), columns),
            (TCellStyle{kStyleDown, true}));
  EXPECT_FALSE(IndexesFormatRule(indexes->Insert({QStringLiteral("A"), 0.0}), columns).Applies());
  EXPECT_FALSE(IndexesFormatRule(indexes->Insert({QStringLiteral("B"), Variant::Null()}), columns)
                   .Applies());
}

// Reports the trades whose number it was given as not reportable.
class TReportable : public ITradeReportable {
 public:
  std::vector<int64_t> Unreportable;
  bool IsTradeReportable(TRvsRecord* trade) override {
    // Trades are told apart by number and not by record pointer, so a test may add a number to the
    // list before or after it inserts the row.
    const int64_t no = trade->GetDataN(QStringLiteral("TRADENO")).AsInt64();
    return std::find(Unreportable.begin(), Unreportable.end(), no) == Unreportable.end();
  }
};

TEST_F(TStoreFixture, SettlementTradesByUrgencyStatusAndReporting) {
  struct TCase {
    const char* urgency;
    const char* nextDay;
    const char* status;
    QString style;
  };
  // Urgency is looked at before the next-day flag: with both set to Y the row gets today's style.
  // The statuses W, C and M suppress the style whatever the flags say.
  const TCase cases[] = {
      {"Y", "N", "A", kStyleToday}, {"N", "Y", "A", kStyleTomorrow}, {"Y", "Y", "A", kStyleToday},
      {"N", "N", "A", QString()},   {"Y", "Y", "W", QString()},      {"Y", "N", "C", QString()},
      {"N", "Y", "M", QString()},
  };
  TReportable reportable;
  int64_t number = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.urgency) + c.nextDay + c.status);
    ++number;
    TRvsRecord* row =
        usTrades->Insert({number, QString::fromLatin1(c.urgency), QString::fromLatin1(c.nextDay),
                          QString::fromLatin1(c.status), Variant::Null()});
    // TRADENO is a cell with no special role in the rule, so a style returned for it shows that
    // the whole row is meant.
    const TCellStyle style = UsTradesFormatRule(row, Col(usTrades, "TRADENO"), columns, reportable);
    EXPECT_EQ(style.Style, c.style);
    EXPECT_EQ(style.WholeRow, !c.style.isEmpty());
  }
  // Not reportable: only the settlement date and the status cells take the style.
  TRvsRecord* row = usTrades->Insert({int64_t(100), QStringLiteral("N"), QStringLiteral("Y"),
                                      QStringLiteral("A"), Variant::Null()});
  // From here on trade 100 is refused by the port. The row itself would earn tomorrow's style,
  // since it has N, Y and status A.
  reportable.Unreportable.push_back(100);
  EXPECT_FALSE(UsTradesFormatRule(row, Col(usTrades, "TRADENO"), columns, reportable).Applies());
  EXPECT_FALSE(UsTradesFormatRule(row, nullptr, columns, reportable).Applies());
  for (const char* cell : {"SETTLEDATE", "STATUS"})
    EXPECT_EQ(UsTradesFormatRule(row, Col(usTrades, cell), columns, reportable),
              (TCellStyle{kStyleTomorrow, false}))
        << cell;
  // The same row and cell with a port that accepts everything: the style covers the row again, so
  // the narrowing came from the port's answer alone.
  EXPECT_TRUE(
      UsTradesFormatRule(row, Col(usTrades, "STATUS"), columns, EveryTradeReportable()).WholeRow);
}

TEST_F(TStoreFixture, SentDealsAnsweringAQuoteAreStarred) {
  struct TCase {
    const char* status;
    Variant quote;
    const char* text;
  };
  // The star needs both a status of O or T and a quote number other than zero. A zero and a null
  // both mean that no quote was answered, and with status W even quote 17 adds nothing.
  const TCase cases[] = {{"O", Variant(int64_t(17)), "Active*"},
                         {"T", Variant(int64_t(3)), "Active*"},
                         {"O", Variant(int64_t(0)), "Active"},
                         {"O", Variant::Null(), "Active"},
                         {"W", Variant(int64_t(17)), "Active"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.status);
    TRvsRecord* row = negdeals->Insert(
        {int64_t(1), QStringLiteral("MU0001"), QString::fromLatin1(c.status), c.quote});
    // The rule receives the text already prepared for the cell and changes it in place; here it
    // may only append to it.
    QString text = QStringLiteral("Active");
    SentNegdealsGetTextRule(row, columns.NegdealsStatus.Column, columns, text);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    // Other cells keep their text.
    QString other = QStringLiteral("1");
    SentNegdealsGetTextRule(row, Col(negdeals, "DEALNO"), columns, other);
    EXPECT_EQ(other, QStringLiteral("1"));
  }
}

TEST_F(TStoreFixture, OrderTypeLettersFollowTheBits) {
  struct TCase {
    Variant value;
    const char* text;
  };
  // Bit 0 stands for the first letter, bit 1 for the second and bit 2 for the third, with an
  // underscore for a bit that is not set. 5 is binary 101 and gives B_W. 8 has only bit 3, beyond
  // the three letters, so it shows no letter but keeps its number in the brackets.
  const TCase cases[] = {{Variant(int32_t(0)), "___ (0)"}, {Variant(int32_t(1)), "B__ (1)"},
                         {Variant(int32_t(5)), "B_W (5)"}, {Variant(int32_t(7)), "BSW (7)"},
                         {Variant(int32_t(8)), "___ (8)"}, {Variant::Null(), "___ ()"}};
  for (const TCase& c : cases) {
    TRvsRecord* row = trdAcc->Insert({QStringLiteral("ACC"), c.value});
    // Prepares what the cell would show before the rule runs: the number, or nothing for null. The
    // rule puts this text in the brackets, hence the empty pair for a null value.
    QString text =
        row->GetIsNullN(QStringLiteral("TRDACCORDERTYPE")) ? QString() : VarToStr(c.value);
    // True says that the rule has set the text. For another column it returns false and must leave
    // the text as it was.
    EXPECT_TRUE(TrdAccGetTextRule(row, columns.TrdAccOrderType.Column, columns,
                                  QStringLiteral("BSW"), text));
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    QString account = QStringLiteral("ACC");
    EXPECT_FALSE(
        TrdAccGetTextRule(row, Col(trdAcc, "TRDACCID"), columns, QStringLiteral("BSW"), account));
    EXPECT_EQ(account, QStringLiteral("ACC"));
  }
  // The number of letters sets the number of positions, so two letters never give a third
  // character. With no letters the result is empty even when all 64 bits are set.
  EXPECT_EQ(OrderTypeLetters(3, QStringLiteral("BS")), QStringLiteral("BS"));
  EXPECT_EQ(OrderTypeLetters(~uint64_t(0), QString()), QString());
}

// Loads by answering at once, with the table filled as the recorder was told.
class TTradeInfoRecorder : public ITradeInfoPorts {
 public:
  // A test puts the tables in here itself, because LoadTable only records the request and reports
  // the outcome.
  TRvsStore store{QStringLiteral("MAIN")};
  bool succeed = true;
  std::vector<QString> loads;
  std::map<QString, Variant> shown;
  std::vector<QString> errors;
  // Counted separately because shown keeps the values of an earlier call; the map alone can't tell
  // whether a later call showed anything.
  int showCount = 0;

  void LoadTable(const QString& table, const TRvsParams& params, TLoaded loaded) override {
    // Written as the table followed by name=value pairs in the order they were passed, so that one
    // string comparison covers the table, the values, their order and any surplus parameter.
    QString line = table;
    for (int i = 0; i < params.Count(); ++i)
      line += QLatin1Char(' ') + params.Items(i)->Name() + QLatin1Char('=') +
              VarToStr(params.Items(i)->Value());
    loads.push_back(line);
    // The callback runs before LoadTable returns. By the time TradeInfoExecute comes back, the
    // order has been shown or the error reported, and the tests can check at once without an event
    // loop.
    loaded(succeed, succeed ? QString() : QStringLiteral("Table is not available"));
  }
  TRvsStore* Store() override { return &store; }
  void ShowOrderInfo(const TRvsParams& values) override {
    ++showCount;
    for (int i = 0; i < values.Count(); ++i)
      shown[values.Items(i)->Name()] = values.Items(i)->Value();
  }
  void ShowError(const QString& text) override { errors.push_back(text); }
};

TEST(TradeInfo, TheTradeTypeChoosesTheTable) {
  struct TCase {
    const char* type;
    const char* table;
  };
  // Sell is treated like S and the small n like N. F and an empty type choose no table, which
  // later means that nothing is loaded.
  const TCase cases[] = {
      {"N", "ONENEGDEAL"},  {"W", "ONENEGDEAL"}, {"S", "ONEORDER"}, {"T", "ONEORDER"},
      {"Sell", "ONEORDER"}, {"F", ""},           {"", ""},          {"n", "ONENEGDEAL"}};
  for (const TCase& c : cases)
    EXPECT_EQ(TradeInfoTable(QString::fromLatin1(c.type)), QString::fromLatin1(c.table)) << c.type;
}

TEST(TradeInfo, LoadsShowsTheMatchingOrderOrReportsWhy) {
  TTradeInfoRecorder ports;
  TRvsTable* one = ports.store.Tables()->Add(QStringLiteral("ONEORDER"));
  one->Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
  one->Columns()->Add(QStringLiteral("PRICE"), dtDouble);
  one->Insert({int64_t(41), 90.5});
  // Above 2^53: compared as 64-bit integers, not as doubles.
  one->Insert({int64_t(9007199254740993), 91.25});
  TRvsParams params;
  params.Add(QStringLiteral("TRADETYPE"), QStringLiteral("S"));
  // The number is passed as text here while the column holds int64, so the match has to convert
  // it. 9007199254740993 is 2^53 + 1; through a double it would turn into 9007199254740992 and
  // miss the row.
  params.Add(QStringLiteral("ORDERNO"), QStringLiteral("9007199254740993"));
  params.Add(QStringLiteral("DEALNO"), int64_t(7));
  params.Add(QStringLiteral("TRADETIME"), QStringLiteral("10:00:00"));
  // A parameter the query has no use for. It must not appear in the recorded request.
  params.Add(QStringLiteral("SECCODE"), QStringLiteral("USD000UTSTOM"));

  ASSERT_TRUE(TradeInfoExecute(params, ports));
  ASSERT_EQ(ports.loads.size(), 1u);
  // The request has a fixed order of its own, ORDERNO, DEALNO, TRADETYPE, TRADETIME, although
  // TRADETYPE was added to the parameters first.
  EXPECT_EQ(ports.loads[0], QStringLiteral("ONEORDER ORDERNO=9007199254740993 DEALNO=7 "
                                           "TRADETYPE=S TRADETIME=10:00:00"));
  EXPECT_EQ(ports.showCount, 1);
  EXPECT_EQ(ports.shown[QStringLiteral("PRICE")].AsDouble(), 91.25);
  EXPECT_TRUE(ports.errors.empty());

  params.Put(QStringLiteral("ORDERNO"), int64_t(40));
  // The load succeeds but no row has the number 40, so an error is reported and showCount stays at
  // 1. The result is still true: it says that a load was started, not that an order was found.
  ASSERT_TRUE(TradeInfoExecute(params, ports));
  EXPECT_EQ(ports.showCount, 1);
  ASSERT_EQ(ports.errors.size(), 1u);
  EXPECT_EQ(ports.errors[0], QStringLiteral("Can't get info for order/negdeal #40"));

  // A deal's table that never arrived, and a failed load.
  params.Put(QStringLiteral("TRADETYPE"), QStringLiteral("N"));
  // The port reports success, yet the store has no ONENEGDEAL table. This ends in the same message
  // as an order that is not in the table.
  ASSERT_TRUE(TradeInfoExecute(params, ports));
  EXPECT_EQ(ports.errors.back(), QStringLiteral("Can't get info for order/negdeal #40"));
  ports.succeed = false;
  ASSERT_TRUE(TradeInfoExecute(params, ports));
  // When the load itself fails, the text that came with the failure is shown in place of the
  // message with the order number.
  EXPECT_EQ(ports.errors.back(), QStringLiteral("Table is not available"));

  // A futures trade loads nothing.
  params.Put(QStringLiteral("TRADETYPE"), QStringLiteral("F"));
  const size_t before = ports.loads.size();
  EXPECT_FALSE(TradeInfoExecute(params, ports));
  EXPECT_EQ(ports.loads.size(), before);
}

TEST(TableRules, EnablingByWindowRecordAndSelection) {
  struct TCase {
    const char* code;
    bool current;
    int selected;
    bool tradeInfo, priceLimits, saveToPacket, userPerms;
  };
  // Trade information and price limits go by the current record: Trades with no current record is
  // refused. Saving to a packet goes by the selection instead: Orders with a current record but
  // nothing selected is refused, while TransferOrders with one selected row passes without a
  // current record.
  const TCase cases[] = {
      {"Trades", true, 0, true, false, false, false},
      {"SecTrades", true, 1, true, false, false, false},
      {"Trades", false, 0, false, false, false, false},
      {"Secs", true, 0, false, true, false, false},
      {"SecUniq", true, 0, false, true, false, false},
      {"Orders", true, 2, false, false, true, false},
      {"TransferOrders", false, 1, false, false, true, false},
      {"Orders", true, 0, false, false, false, false},
      {"Users", true, 1, false, false, false, true},
      {"RiskFirmUsers", true, 2, false, false, false, false},
      {"", false, 0, false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.selected));
    const TActiveWindowFacts facts{QString::fromLatin1(c.code), c.current, c.selected};
    EXPECT_EQ(TradeInfoEnabled(facts), c.tradeInfo);
    EXPECT_EQ(PriceLimitsEnabled(facts), c.priceLimits);
    EXPECT_EQ(SaveToPacketEnabled(facts), c.saveToPacket);
    EXPECT_EQ(UserPermsEnabled(facts), c.userPerms);
  }
}

TEST(TableRules, SecurityPositionsAndSettlementCodes) {
  struct TCase {
    bool found;
    uint32_t methods;
    bool swap;
    bool filter;
    bool secPos;
    bool firmSecPos;
  };
  // The methods are a bit mask. 1 and 2 each allow the positions by security, while 4 and 0 do
  // not. A swap refuses both actions even with bit 1 set, as in 8 | 1, and so does a security that
  // was not found, whatever its methods.
  const TCase cases[] = {
      {true, 1, false, true, true, true},    {true, 2, false, false, true, false},
      {true, 4, false, true, false, false},  {true, 8 | 1, true, true, false, false},
      {false, 3, false, true, false, false}, {true, 0, false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.methods) + (c.swap ? " swap" : "") + (c.found ? "" : " none"));
    EXPECT_EQ(SecPosEnabled(c.found, c.methods, c.swap), c.secPos);
    // The firm's variant also takes the filter setting. In the second case the filter is off: the
    // plain action stays available and the firm's does not.
    EXPECT_EQ(FirmSecPosEnabled(c.found, c.methods, c.swap, c.filter), c.firmSecPos);
  }
  EXPECT_TRUE(SettleCodesEnabled({QStringLiteral("Secs"), true, 1}, true));
  EXPECT_TRUE(SettleCodesEnabled({QStringLiteral("FoundSecurities"), true, 1}, true));
  EXPECT_FALSE(SettleCodesEnabled({QStringLiteral("Secs"), true, 2}, false));
  // The same facts and flag that pass for Secs are refused for Orders, so the window's code
  // decides here.
  EXPECT_FALSE(SettleCodesEnabled({QStringLiteral("Orders"), true, 1}, true));
}

TEST(TableRules, FirmWindowsWithAndWithoutTheFirmFilter) {
  const TActiveWindowFacts firms{QStringLiteral("Firms"), true, 1};
  const TActiveWindowFacts riskFirms{QStringLiteral("RiskFirms"), true, 1};
  const TActiveWindowFacts quotes{QStringLiteral("Quotes"), true, 0};
  // With the filter on, any window.
  EXPECT_TRUE(FirmWindowEnabled(quotes, true, false, FirmPositionsSources()));
  // With the filter off, two things are needed together: the third argument must be true and the
  // window must be among the given sources. The next two lines take away one of them each.
  EXPECT_TRUE(FirmWindowEnabled(firms, false, true, FirmPositionsSources()));
  EXPECT_FALSE(FirmWindowEnabled(firms, false, false, FirmPositionsSources()));
  EXPECT_FALSE(FirmWindowEnabled(quotes, false, true, FirmPositionsSources()));
  EXPECT_TRUE(FirmWindowEnabled(riskFirms, false, true, FirmPositionsSources()));
  // The source lists differ. RiskFirms may open the firm's positions and the risk firm's users but
  // not the firm's users, and Firms is no source for the risk firm's users. Passing the wrong list
  // would enable an action in the wrong window.
  EXPECT_FALSE(FirmWindowEnabled(riskFirms, false, true, FirmUsersSources()));
  EXPECT_TRUE(FirmWindowEnabled(riskFirms, false, true, RiskFirmUsersSources()));
  EXPECT_FALSE(FirmWindowEnabled(firms, false, true, RiskFirmUsersSources()));
}

TEST(TablePreparations, UserCashSendMsgAndTimeConfirm) {
  TRvsParams params;
  params.Add(QStringLiteral("FIRMID"), QStringLiteral("MB01"));
  params.Add(QStringLiteral("USERID"), QStringLiteral("MU0001"));
  // The flag decides whether FIRMID stays. When it is false just that parameter goes, and USERID
  // has to survive.
  UserCashPrepareRule(params, true);
  EXPECT_NE(params.Find(QStringLiteral("FIRMID")), nullptr);
  UserCashPrepareRule(params, false);
  EXPECT_EQ(params.Find(QStringLiteral("FIRMID")), nullptr);
  EXPECT_NE(params.Find(QStringLiteral("USERID")), nullptr);

  struct TCase {
    const char* code;
    bool kept;
  };
  // The lower-case riskfirms shows that window codes are compared without regard to case. From a
  // window that is not on the list, or from no window, the addressee is removed.
  const TCase cases[] = {{"BCMessages", true},
                         {"ReceivedReports", true},
                         {"riskfirms", true},
                         {"Orders", false},
                         {"", false}};
  for (const TCase& c : cases) {
    TRvsParams message;
    message.Add(QStringLiteral("TOUSERID"), QStringLiteral("MU0002"));
    SendMsgPrepareRule(message, QString::fromLatin1(c.code));
    EXPECT_EQ(message.Count(), c.kept ? 1 : 0) << c.code;
  }

  TRvsParams event;
  // The pointer is kept so that visibility can be read after each call. Put further down changes
  // the value of TYPE, not this parameter.
  TRvsParam* time = event.Add(QStringLiteral("TIME"), QStringLiteral("C00900"));
  event.Add(QStringLiteral("TYPE"), QStringLiteral("N"));
  // The time is hidden only when the event's type equals the type passed in: N against Y leaves it
  // visible, Y against Y hides it. Its value is not what the rule goes by.
  AdminTimeConfirmPrepareRule(event, QStringLiteral("Y"));
  EXPECT_TRUE(time->Visible());
  event.Put(QStringLiteral("TYPE"), QStringLiteral("Y"));
  AdminTimeConfirmPrepareRule(event, QStringLiteral("Y"));
  EXPECT_FALSE(time->Visible());
}

TEST(TablePreparations, UsTradesLoadTheReportsTableWhenTheStoreHasIt) {
  TRvsStore store{QStringLiteral("MAIN")};
  // The list is extended in place, and the comparison near the end covers all three calls made
  // before it: the first adds nothing because the table is absent, the second appends REPORTS, and
  // the third returns true again without a second entry.
  QStringList pending{QStringLiteral("USTRADES")};
  EXPECT_FALSE(UsTradesPrepareRule(&store, QStringLiteral("REPORTS"), pending));
  store.Tables()->Add(QStringLiteral("REPORTS"));
  EXPECT_TRUE(UsTradesPrepareRule(&store, QStringLiteral("REPORTS"), pending));
  EXPECT_TRUE(UsTradesPrepareRule(&store, QStringLiteral("REPORTS"), pending));
  EXPECT_EQ(pending, (QStringList{QStringLiteral("USTRADES"), QStringLiteral("REPORTS")}));
  EXPECT_FALSE(UsTradesPrepareRule(nullptr, QStringLiteral("REPORTS"), pending));
}

// SECURITIES with the discrete-auction instrument and TRADETIME with the schedule.
struct TDiscreteAuctionStore {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* securities;
  TRvsTable* schedule;
  TDiscreteAuctionStore() {
    securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
    securities->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    securities->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    securities->Columns()->Add(QStringLiteral("TRADINGSTATUS"), dtChars)->SetLength(1);
    // The instrument is looked up by board and code through this key. A store without it counts as
    // unreadable, as the last part of the test below shows.
    securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
    schedule = store.Tables()->Add(QStringLiteral("TRADETIME"));
    schedule->Columns()->Add(QStringLiteral("TIME"), dtChars)->SetLength(6);
    schedule->Columns()->Add(QStringLiteral("TYPE"), dtChars)->SetLength(1);
    schedule->Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
  }
};

TEST(DiscreteAuction, StartAndConfirmByStatusAndSchedule) {
  TDiscreteAuctionStore das;
  TRvsRecord* instrument = das.securities->Insert(
      {QStringLiteral("CETS"), QStringLiteral("USDRUB_DIS"), QStringLiteral("N")});
  // An event of the right type but with status A. It is not the one waiting to be confirmed, so
  // Event stays null.
  das.schedule->Insert({QStringLiteral("100000"), QStringLiteral("Y"), QStringLiteral("A")});

  TDiscreteAuctionFacts facts = ReadDiscreteAuction(&das.store, QStringLiteral("Y"));
  EXPECT_EQ(facts.TradingStatus, QStringLiteral("N"));
  EXPECT_EQ(facts.Event, nullptr);
  // Starting and confirming exclude each other: with no waiting event only the start is offered,
  // and once there is one only the confirmation.
  EXPECT_TRUE(AdminStartDAEnabled(facts));
  EXPECT_FALSE(AdminConfirmDAEnabled(facts));
  TRvsParams params;
  // The question mark is a marker. Without an event the preparation has no time to give and must
  // leave the parameter as it finds it.
  params.Add(QStringLiteral("TIME"), QStringLiteral("?"));
  AdminConfirmDAPrepareRule(params, facts);
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("TIME"))), QStringLiteral("?"));

  // Status U makes this row the waiting event, and its time is what the confirmation later takes
  // over.
  das.schedule->Insert({QStringLiteral("103000"), QStringLiteral("Y"), QStringLiteral("U")});
  // The facts are a snapshot of the store, so they are read again after each change to the tables.
  facts = ReadDiscreteAuction(&das.store, QStringLiteral("Y"));
  ASSERT_NE(facts.Event, nullptr);
  EXPECT_FALSE(AdminStartDAEnabled(facts));
  EXPECT_TRUE(AdminConfirmDAEnabled(facts));
  AdminConfirmDAPrepareRule(params, facts);
  EXPECT_EQ(VarToStr(params.Get(QStringLiteral("TIME"))).trimmed(), QStringLiteral("103000"));
  // An event of another type does not count.
  EXPECT_EQ(ReadDiscreteAuction(&das.store, QStringLiteral("Z")).Event, nullptr);

  // Status "I" disables both.
  instrument->Edit();
  // The waiting event is still in the schedule at this point, so it is the status alone that takes
  // the confirmation away.
  instrument->SetDataN(QStringLiteral("TRADINGSTATUS"), QStringLiteral("I"));
  instrument->Post();
  facts = ReadDiscreteAuction(&das.store, QStringLiteral("Y"));
  EXPECT_FALSE(AdminStartDAEnabled(facts));
  EXPECT_FALSE(AdminConfirmDAEnabled(facts));

  // Without the tables: no status and no event.
  TRvsStore empty{QStringLiteral("EMPTY")};
  facts = ReadDiscreteAuction(&empty, QStringLiteral("Y"));
  EXPECT_TRUE(facts.TradingStatus.isEmpty());
  EXPECT_TRUE(AdminStartDAEnabled(facts));
  EXPECT_FALSE(DiscreteAuctionCancelledText().isEmpty());

  // Securities without a key to find the instrument by: neither action is offered.
  TRvsStore unkeyed{QStringLiteral("UNKEYED")};
  TRvsTable* bare = unkeyed.Tables()->Add(QStringLiteral("SECURITIES"));
  bare->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  bare->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  facts = ReadDiscreteAuction(&unkeyed, QStringLiteral("Y"));
  EXPECT_FALSE(facts.Readable);
  EXPECT_FALSE(AdminStartDAEnabled(facts));
  EXPECT_FALSE(AdminConfirmDAEnabled(facts));
}

TEST(SharedRoutines, ActiveOrdersAndSixtyFourBitOrderings) {
  TRvsTable orders{QStringLiteral("ORDERS")};
  TRvsColumn* number = orders.Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
  orders.Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
  // The two numbers are 2^53 + 1 and 2^53. They are neighbours as integers but the same value once
  // converted to double, so a comparison by double would call them equal.
  TRvsRecord* active = orders.Insert({int64_t(9007199254740993), QStringLiteral("O")});
  TRvsRecord* matched = orders.Insert({int64_t(9007199254740992), QStringLiteral("M")});
  TRvsRecord* unknown = orders.Insert({Variant::Null(), Variant::Null()});
  // Of the rows here only the one with status O is active. A null status, a null record and a
  // table with no STATUS column must all answer false and not fail.
  EXPECT_TRUE(IsActiveOrder(active));
  EXPECT_FALSE(IsActiveOrder(matched));
  EXPECT_FALSE(IsActiveOrder(unknown));
  EXPECT_FALSE(IsActiveOrder(nullptr));
  TRvsTable bare{QStringLiteral("BARE")};
  bare.Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
  EXPECT_FALSE(IsActiveOrder(bare.Insert({int64_t(1)})));

  // Neighbours above 2^53 differ as integers though they are equal as doubles.
  EXPECT_GT(CompareByColumn(active, matched, number), 0);
  EXPECT_LT(CompareByColumn(matched, active, number), 0);
  EXPECT_EQ(CompareByColumn(active, active, number), 0);
  // A null number sorts before any real one, which gives rows without a number a fixed place in
  // the order.
  EXPECT_LT(CompareByColumn(unknown, matched, number), 0);

  TRvsParams left;
  TRvsParams right;
  // One side holds text and the other an int64. Both have to be brought to 64-bit integers before
  // comparing, or the last digit would be lost or the types would not match.
  left.Add(QStringLiteral("DEALNO"), QStringLiteral("9007199254740993"));
  right.Add(QStringLiteral("DEALNO"), int64_t(9007199254740992));
  EXPECT_GT(CompareDealNo(left, right), 0);
  EXPECT_LT(CompareDealNo(right, left), 0);
}

// TRANSFERORDERS with the fields a pair agrees on.
struct TTransferOrders {
  TRvsTable table{QStringLiteral("TRANSFERORDERS")};
  TTransferOrders() {
    // This struct does not use the fixture above, so it registers the type itself, before Add puts
    // the first TFixed into a Variant.
    RegisterFixedVariantType();
    table.Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
    table.Columns()->Add(QStringLiteral("BUYSELL"), dtChars)->SetLength(1);
    table.Columns()->Add(QStringLiteral("USERID"), dtChars)->SetLength(12);
    table.Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
    table.Columns()->Add(QStringLiteral("CPFIRMID"), dtChars)->SetLength(12);
    table.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    table.Columns()->Add(QStringLiteral("QUANTITY"), dtFixed);
    table.Columns()->Add(QStringLiteral("VALUE"), dtFixed);
  }
  // User, board, security and quantity are the same in every row. Two rows can therefore fail to
  // pair only over their number, side, firms or value, which are the parameters. The default value
  // is built anew at each call, after the constructor has registered the type.
  TRvsRecord* Add(int64_t number, const char* side, const char* firm, const char* cpFirm,
                  const Variant& value = Variant(TFixed(1000, 0))) {
    return table.Insert({number, QString::fromLatin1(side), QStringLiteral("MU0001"),
                         QString::fromLatin1(firm), QString::fromLatin1(cpFirm),
                         QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"),
                         Variant(TFixed(5, 0)), value});
  }
};

TEST(TransferPackets, EachPairEntersOnceByItsLowerNumber) {
  TTransferOrders t;
  // A proper pair: consecutive numbers, opposite sides, and firms that name each other, MB01 to
  // MB02 and MB02 to MB01.
  TRvsRecord* sell = t.Add(100, "S", "MB01", "MB02");
  TRvsRecord* buy = t.Add(101, "B", "MB02", "MB01");
  TRvsRecord* single = t.Add(200, "S", "MB01", "MB03");
  // Numbered one higher but on the same side, of another firm, or of another value.
  TRvsRecord* sameSide = t.Add(201, "S", "MB03", "MB01");
  TRvsRecord* lone = t.Add(300, "S", "MB01", "MB02");
  // The side and the number fit order 300, but that order names MB02 as its counterparty and this
  // one comes from MB09.
  t.Add(301, "B", "MB09", "MB01");
  TRvsRecord* otherValue = t.Add(400, "S", "MB01", "MB02");
  t.Add(401, "B", "MB02", "MB01", Variant(TFixed(999, 0)));
  // Null in both orders counts as agreement, so 500 and 501 do form a pair.
  TRvsRecord* nullValue = t.Add(500, "S", "MB01", "MB02", Variant::Null());
  TRvsRecord* nullPeer = t.Add(501, "B", "MB02", "MB01", Variant::Null());

  EXPECT_EQ(NextTransferCounterpart(sell), buy);
  // The search goes upwards only. Order 101 looks for 102, which doesn't exist, and does not find
  // its partner 100.
  EXPECT_EQ(NextTransferCounterpart(buy), nullptr);
  EXPECT_EQ(NextTransferCounterpart(single), nullptr);
  EXPECT_EQ(NextTransferCounterpart(lone), nullptr);
  EXPECT_EQ(NextTransferCounterpart(otherValue), nullptr);
  EXPECT_EQ(NextTransferCounterpart(nullValue), nullPeer);

  // Both orders of a pair selected, in either order: the higher one leaves.
  EXPECT_EQ(TransferPacketDuplicates({buy, sell, single, sameSide}, nullptr),
            std::vector<TRvsRecord*>{buy});
  // An order leaves only if its partner is selected too. 100 without 101 stays, and so does 101
  // alone, although it is the higher of its pair.
  EXPECT_TRUE(TransferPacketDuplicates({sell, single}, nullptr).empty());
  EXPECT_TRUE(TransferPacketDuplicates({buy}, nullptr).empty());
  EXPECT_TRUE(TransferPacketDuplicates({}, nullptr).empty());

  // The executed trades name a counterpart first: here the lower order is found from the
  // higher one, which is walked second and has already been kept.
  const auto byTrades = [&](TRvsRecord* order) -> TRvsRecord* {
    // The lookup works both ways: 200 names 201 and 201 names 200. Which of them leaves is thus
    // settled by the number and not by who names whom. Both are sell orders, so the search by
    // number would never have paired them.
    return order == single ? sameSide : order == sameSide ? single : nullptr;
  };
  EXPECT_EQ(TransferPacketDuplicates({sameSide, single}, byTrades),
            std::vector<TRvsRecord*>{sameSide});
}

TEST(SharedRoutines, MarketsTableAndHiddenColumns) {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* markets = store.Tables()->Add(QStringLiteral("MARKETS"));
  for (const char* name : {"MARKETID", "MARKETNAME", "STATUS", "LATNAME"})
    markets->Columns()->Add(QString::fromLatin1(name), dtWideString)->SetLength(30);
  markets->Insert(
      {QStringLiteral("OLD"), QStringLiteral("Old"), QStringLiteral("A"), QStringLiteral("Old")});
  // Called twice on purpose, over a table that already has a row. The old row must go and the
  // second call must not add another, so exactly one row is left.
  FillMarketsTable(*markets);
  FillMarketsTable(*markets);
  ASSERT_EQ(markets->Records()->GetCount(), 1);
  auto* row = static_cast<TRvsRecord*>(markets->Records()->GetItem(0));
  EXPECT_EQ(VarToStr(row->GetDataN(QStringLiteral("MARKETID"))), QStringLiteral("CURR"));
  EXPECT_EQ(VarToStr(row->GetDataN(QStringLiteral("MARKETNAME"))),
            QString::fromUtf8("Валютный рынок"));
  EXPECT_EQ(VarToStr(row->GetDataN(QStringLiteral("LATNAME"))), QStringLiteral("Currency market"));

  TRvsTable* boards = store.Tables()->Add(QStringLiteral("BOARDS"));
  TRvsColumn* turnover = boards->Columns()->Add(QStringLiteral("VALTODAY"), dtDouble);
  // The result tells whether the column was found. A missing column and a missing table both give
  // false, so the caller needs no check of its own beforehand.
  EXPECT_TRUE(HideStoreColumn(&store, QStringLiteral("BOARDS"), QStringLiteral("VALTODAY")));
  EXPECT_FALSE(turnover->Visible());
  EXPECT_FALSE(HideStoreColumn(&store, QStringLiteral("BOARDS"), QStringLiteral("NONE")));
  EXPECT_FALSE(HideStoreColumn(&store, QStringLiteral("NONE"), QStringLiteral("VALTODAY")));
}

TEST(SharedRoutines, ToolbarTogglesFollowTheSheetsAndTheirBars) {
  // The first argument rules over the rest: when it is false every toggle is off, even with the
  // other two true. When it is true, the second decides the administrator's actions and the third
  // the bank account filter.
  const TToolbarToggles hidden = ToolbarToggles(false, true, true);
  EXPECT_FALSE(hidden.Actions || hidden.Tables || hidden.FirmTables || hidden.AdminActions ||
               hidden.BankAccFilter);
  const TToolbarToggles shown = ToolbarToggles(true, false, true);
  EXPECT_TRUE(shown.Actions && shown.Tables && shown.FirmTables && shown.BankAccFilter);
  EXPECT_FALSE(shown.AdminActions);
  EXPECT_FALSE(ToolbarToggles(true, true, false).BankAccFilter);
  EXPECT_TRUE(ToolbarToggles(true, true, false).AdminActions);
}

// Records the fills of cells.
class TFillCanvas : public ICanvas {
 public:
  std::vector<std::pair<TRect, TArgbColor>> fills;
  void FillRect(const TRect& rect, TArgbColor color) override {
    // With kNoColor the fill uses the canvas's current brush. The real colour is recorded instead,
    // or a cell painted red through the brush would be missed.
    fills.emplace_back(rect, color == kNoColor ? BrushColor() : color);
  }
  void Line(TPoint, TPoint, TArgbColor) override {}
  void TextOut(const TRect&, const QString&, TTextAlignment) override {}
  // A fixed size per character, 7 wide and 13 high, keeps the layout independent of the fonts
  // installed on the machine.
  TSize TextExtent(const QString& text) override { return {7 * int(text.size()), 13}; }
};

TEST_F(TStoreFixture, TheFormatEventPaintsTheChosenCellsOfARealGrid) {
  // The measurer and the presentation are declared before the grid, which is given pointers to
  // them, so they are destroyed after it.
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation presentation;
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  // The two rows mirror each other: here OPENBAL is negative and PLANNED positive, in the next row
  // it is the other way round. Each cell that must be red thus has a plain one beside it and below
  // or above it.
  positions->Insert(
      {QStringLiteral("USD"), TFixed(-15, 1), 2.0, int32_t(1), Variant::Null(), Variant::Null()});
  positions->Insert(
      {QStringLiteral("RUB"), TFixed(15, 1), -2.0, int32_t(1), Variant::Null(), Variant::Null()});
  TCustomRvsGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetPresentation(&presentation);
  grid.SetClientSize({600, 200});
  grid.SetView(positions->Select(QString()));

  constexpr TAlphaColor kRed = 0xFFFF8080;
  TRvsBrowseAction action;
  // The rule returns only a style's name. The colour is found under that name in the action's
  // list, so it has to be registered under the same kStyleNegative.
  action.Colors()->FindOrAdd(kStyleNegative).SetBackColor(kRed);
  action.OnFormat = MakeFormatEvent(
      [](TRvsRecord* row, TRvsColumn* column) { return PositionsFormatRule(row, column); });
  TRvsBrowseStyler styler(&action);
  styler.BorrowColors(*action.Colors());
  TVornGridStyleTarget target(grid);
  // This closes the chain: when the grid paints a cell, the styler asks the action's OnFormat for
  // a style and applies its colour through the target.
  styler.SetTarget(&target);

  // Paints a single cell on a fresh canvas and reports whether any of its fills was red. Nothing
  // carries over from one check to the next.
  const auto redAt = [&](int col, int row, TTarvoDrawStates states) {
    TFillCanvas canvas;
    TVornGridDrawItem item;
    item.Grid = &grid;
    item.Canvas = &canvas;
    item.Part = kDrawPartCell;
    item.Col = col;
    item.Row = row;
    item.State = states;
    item.Rect = grid.GetActualCellBounds({col, row});
    grid.Painter()->Paint(item);
    for (const auto& fill : canvas.fills)
      if (fill.second == kRed)
        return true;
    return false;
  };
  const int openBal = 1;
  const int planned = 2;
  // Makes sure that index 1 really is OPENBAL. If the order of the columns changed, the checks
  // below would look at the wrong cells.
  ASSERT_EQ(grid.ColumnByCell(openBal)->Mapping(), QStringLiteral("OPENBAL"));
  EXPECT_TRUE(redAt(openBal, 0, 0));
  EXPECT_FALSE(redAt(planned, 0, 0));
  EXPECT_FALSE(redAt(openBal, 1, 0));
  EXPECT_TRUE(redAt(planned, 1, 0));
  // Column 0 lies in the same row as a red cell, so this shows that the style does not spread over
  // the row.
  EXPECT_FALSE(redAt(0, 0, 0));
  // The focused cell keeps the focus colour.
  EXPECT_FALSE(redAt(openBal, 0, DrawStateBit(tdsFocused)));
  // Beyond the rows there is no record.
  EXPECT_FALSE(redAt(openBal, 5, 0));
  // The target is declared after the styler and is destroyed first. Detaching it here keeps the
  // styler from holding a pointer to an object that is gone.
  styler.SetTarget(nullptr);
  grid.SetView(nullptr);
}

} // namespace
