// The quotes table over the order book of USD000UTSTOM on CETS as the local exchange's
// currency market fills it through the session facade: the resting orders, an own order
// placed through the session and marked as such, and the stream of other traders' orders.

#include "Core/Quotes/zoQuotesCells.h"
#include "Core/Quotes/zoQuotesTable.h"

#include "Base/zoAccessManager.h"
#include "Core/Quotes/zoAuctStats.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoOrderQueue.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/Core/Quotes/QuotesBook.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// Runs during static initialisation, before main starts the tests. GoogleTest takes ownership of
// the environment, so the pointer is never deleted here, and the constant exists just to make the
// call happen.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// One client session against a simulated currency market. The store is declared before the
// manager, which keeps its address, so the store outlives the manager.
struct TExchangeBook {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs{"quotes"};
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> manager;
  std::vector<QString> failures;

  // The configuration and the supported markets are set through free functions, not held in the
  // fixture. Whatever is registered here stays for later tests unless the destructor clears it.
  TExchangeBook() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    quotes_test::RegisterOwnOrderColumns();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    // The client is handed over as a unique_ptr and belongs to the manager from then on; the store
    // goes in by address and stays the fixture's.
    manager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &store, LibraryFolder());
    // Collects the text of failed jobs so that the waits in the test can stop on the first error
    // and report it. The callback captures this, so it must not run once failures is gone.
    manager->Principal()->OnJobDone = [this](TJxtClient*, TTarvoJob* job) {
      if (!job->Success())
        failures.push_back(job->ErrorMsg());
    };
  }
  // The manager goes first, by hand: failures is declared after it and would otherwise be
  // destroyed before it, while the job callback could still write there.
  ~TExchangeBook() {
    manager.reset();
    ClearConfigurationResources();
    SetSupportedMarkets(0);
  }
  // True once each listed table has reached tosOpened. A null table counts as not opened yet, so
  // the check can be polled from the start; an empty list gives true.
  bool Opened(const std::vector<int64_t>& refs) const {
    for (int64_t ref : refs) {
      TOpenedTable* table = manager->Executor().OpenedTable(ref);
      if (!table || table->Status != tosOpened)
        return false;
    }
    return true;
  }
};

// Cuts the blanks at both ends, so a code compares equal to a short literal whether or not its
// column pads it.
QString Trimmed(TRvsRecord* row, const char* column) {
  return VarToStr(row->GetDataN(QString::fromLatin1(column))).trimmed();
}

// The rows of a classic layout against the view: every quote once, buys above the separator,
// prices rising down the rows.
void CheckClassic(const TQuotesTable& quotes) {
  TRvsView* view = quotes.Source();
  TRvsTable* table = quotes.Quotes();
  // One counter per view row: a quote the layout dropped stays at 0 and one shown twice reaches 2,
  // so the final loop catches both.
  std::vector<int> seen(size_t(view->Count()), 0);
  double previous = -1;
  for (int r = 0; r < table->Records()->Count(); ++r) {
    TRvsRecord* row = table->Records()->Records(r);
    const double price = double(TFixed(row->GetDataC(quotes.QuotesPrice())));
    // The comparison is strict. Two buys at one price would take two classic rows and fail here,
    // so this helper suits a book with one quote per side and price.
    EXPECT_GT(price, previous) << r;
    previous = price;
    for (TRvsColumn* column : {quotes.RecNoB(), quotes.RecNoS()}) {
      if (row->GetIsNullC(column))
        continue;
      const int recNo = row->GetDataC(column).AsInteger();
      // Guards the two indexed reads below. A fatal assertion in a void helper leaves the helper
      // alone; the calling test goes on.
      ASSERT_LT(recNo, view->Count());
      ++seen[size_t(recNo)];
      TRvsRecord* source = view->Records()->GetItem(recNo);
      EXPECT_EQ(Trimmed(source, "BUYSELL"), column == quotes.RecNoB() ? "B" : "S");
      // Compared as exact decimals, since the row must carry the source's price and not a rounded
      // one.
      EXPECT_EQ(CompareFixed(TFixed(source->GetDataN(QStringLiteral("PRICE"))),
                             TFixed(row->GetDataC(quotes.QuotesPrice()))),
                0);
      // A crossed row may hold both sides, and then the rule below cannot hold for both columns:
      // with the separator at 1, row 0 passes for RecNoB and fails for RecNoS.
      if (!quotes.RangesCrossed()) {
        EXPECT_EQ(r < quotes.BuySellSeparator(), column == quotes.RecNoB()) << r;
      }
    }
  }
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], 1) << i;
}

} // namespace

TEST(QuotesExchange, TheBookFillsAsOrdersArePlacedAndOwnOrdersAreMarked) {
  TExchangeBook f;
  f.manager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(f.sim, f.logs.Path()),
                     &f.store, false);
  // The wait also ends on a failed job, so the assertion after it is what tells a connection from
  // an error.
  ASSERT_TRUE(PumpUntil(
      [&] { return f.manager->Principal()->ConnectEstablished() || !f.failures.empty(); }));
  ASSERT_TRUE(f.manager->Principal()->ConnectEstablished());
  TRvsParams bookParams;
  bookParams.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  bookParams.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  bookParams.Add(QStringLiteral("DEPTH"), Variant(20));
  std::vector<int64_t> refs;
  for (const char* name : {"SECURITIES", "ORDERS", "USERS"})
    refs.push_back(f.manager->LoadTable(QString::fromLatin1(name), nullptr, false,
                                        TTarvoJobDoneEvent(), tltLoad, 0));
  refs.push_back(f.manager->LoadTable(QStringLiteral("EXT_ORDERBOOK"), &bookParams, false,
                                      TTarvoJobDoneEvent(), tltLoad, 0));
  TRvsTable* book = nullptr;
  // An opened table may still lack rows, so the wait also asks for the four resting orders. The
  // table is looked up anew on each poll, and the null test stands before the access to its
  // records.
  ASSERT_TRUE(PumpUntil([&] {
    book = f.manager->FindRvsTable(QStringLiteral("EXT_ORDERBOOK"));
    return f.Opened(refs) && f.manager->Principal()->OwnOrderBooks() && book &&
           book->Records()->Count() >= 4;
  }));
  TRvsTable* securities = f.manager->FindRvsTable(QStringLiteral("SECURITIES"));
  TRvsRecord* usd = nullptr;
  for (int i = 0; i < securities->Records()->Count(); ++i) {
    TRvsRecord* row = securities->Records()->Records(i);
    if (Trimmed(row, "SECBOARD") == "CETS" && Trimmed(row, "SECCODE") == "USD000UTSTOM")
      usd = row;
  }
  ASSERT_NE(usd, nullptr);

  // The caller owns the view. The record numbers in the quotes are positions in this filtered
  // view, not in the whole table, and are looked up through it.
  std::unique_ptr<TRvsView> view(
      book->Select(QString(), QString(), [](TRvsView*, TRvsRecord* row, bool& accept) {
        accept = Trimmed(row, "SECCODE") == "USD000UTSTOM";
      }));
  TQuotesTable quotes;
  quotes.SetSource(view.get());
  quotes.SetSecurities(securities);
  // The local exchange's AUCTSTATS has no auction periods (STARTTIME, ENDTIME): the provider
  // over the main store then reads the securities alone.
  TAuctionPriceProvider provider(nullptr, f.manager.get(), securities, &f.store);
  quotes.SetAuctionProvider(&provider);
  quotes.SetMode(qmClassic);
  quotes.CreateQuotesTable();
  quotes.SetSecurity(usd);
  // Every end of a change of the book rebuilds the quotes, as the window does.
  int rebuilds = 0;
  // The callback is assigned before SetView because attaching already delivers an event: the check
  // for one rebuild follows at once, with no pumping between.
  TRvsViewHandler handler;
  handler.OnHandle = [&](TRvsView*, TRvsEvent* event) {
    if (event->Reason == evSourceChange || event->Reason == evStatusChange) {
      ++rebuilds;
      quotes.RebuildQuotes();
    }
  };
  handler.SetView(view.get());
  ASSERT_GE(rebuilds, 1);
  ASSERT_TRUE(quotes.QuotesReady());

  // The resting orders: bids 92.35 x 25 and 92.40 x 15, asks 92.60 x 10 and 92.65 x 20.
  TRvsTable* rows = quotes.Quotes();
  ASSERT_EQ(rows->Records()->Count(), 4);
  // The separator is the number of rows above the border: bids take rows 0 and 1, so the first ask
  // is row 2 and the best bid is row 1.
  EXPECT_EQ(quotes.BuySellSeparator(), 2);
  EXPECT_EQ(quotes.BestIndex(), 1);
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.40);
  EXPECT_DOUBLE_EQ(quotes.BestPriceS(), 92.60);
  EXPECT_EQ(VarToStr(rows->Records()->Records(1)->GetDataN(QStringLiteral("QUANTITYB"))), "15");
  CheckClassic(quotes);

  // An own bid at 92.50 becomes the best bid, marked as an own order.
  TRvsParams order;
  order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  order.Add(QStringLiteral("PRICE"), Variant(92.5));
  order.Add(QStringLiteral("QUANTITY"), Variant(3));
  order.Add(QStringLiteral("HIDDEN"), Variant(0));
  f.manager->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  // Another trader's bid at a new price would also give five rows, so the own-order mark is
  // awaited too. A negative record number means there is no best bid to look up.
  auto ownBidShown = [&] {
    if (rows->Records()->Count() != 5 || quotes.BestRecNoB() < 0)
      return false;
    TRvsRecord* best = view->Records()->GetItem(quotes.BestRecNoB());
    return !best->GetIsNullN(QStringLiteral("MYORDERS"));
  };
  ASSERT_TRUE(PumpUntil(ownBidShown))
      << (f.failures.empty() ? "" : f.failures.front().toStdString());
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.5);
  // Bids are now 92.35, 92.40 and 92.50 in rows 0 to 2, which moves both the separator and the
  // best index down by one.
  EXPECT_EQ(quotes.BuySellSeparator(), 3);
  EXPECT_EQ(quotes.BestIndex(), 2);
  TRvsRecord* ownRow = rows->Records()->Records(2);
  EXPECT_EQ(VarToStr(ownRow->GetDataN(QStringLiteral("QUANTITYB"))), "3");
  EXPECT_EQ(VarToStr(ownRow->GetDataN(QStringLiteral("MYORDERSB"))), "1");
  TRvsColumn* priceB = rows->Columns()->GetName(QStringLiteral("PRICEB"));
  EXPECT_TRUE(QuoteCellStyles(quotes, priceB, 2, true, [](const QString&) {
                return true;
              }).contains(QStringLiteral("MyOrders")));
  // Row 1 is the control: the same column and the same permissive filter, but a quote of another
  // trader, so the style must come from the row.
  EXPECT_FALSE(QuoteCellStyles(quotes, priceB, 1, true, [](const QString&) {
                 return true;
               }).contains(QStringLiteral("MyOrders")));
  CheckClassic(quotes);

  // Other traders' orders move the book; the layout follows every refresh.
  f.sim.Stream(40);
  const int before = rebuilds;
  // Five refreshes are hoped for, but the result of the wait is not checked; the test requires
  // one, so a slow run still passes.
  PumpUntil([&] { return rebuilds >= before + 5; }, 8000);
  f.sim.Stream(0);
  EXPECT_GT(rebuilds, before);
  CheckClassic(quotes);
  EXPECT_TRUE(quotes.QuotesReady());
  // From here the test rebuilds by hand. With the handler detached, a late event cannot change the
  // quotes between reading the best prices and comparing them.
  handler.SetView(nullptr);

  // The same book side by side and one quote a row: the best of each side comes first.
  const double bestBid = quotes.BestPriceB();
  const double bestAsk = quotes.BestPriceS();
  quotes.SetMode(qmAlternative);
  quotes.CreateQuotesTable();
  quotes.RebuildQuotes();
  // The table is fetched again after each CreateQuotesTable, so nothing depends on the earlier
  // pointer staying valid.
  rows = quotes.Quotes();
  ASSERT_GT(rows->Records()->Count(), 0);
  EXPECT_DOUBLE_EQ(double(TFixed(rows->Records()->Records(0)->GetDataN(QStringLiteral("PRICEB")))),
                   bestBid);
  EXPECT_DOUBLE_EQ(double(TFixed(rows->Records()->Records(0)->GetDataN(QStringLiteral("PRICES")))),
                   bestAsk);
  quotes.SetMode(qmSimple);
  quotes.CreateQuotesTable();
  quotes.RebuildQuotes();
  rows = quotes.Quotes();
  EXPECT_EQ(rows->Records()->Count(), view->Count());
  // The next line reads the row before the separator; with no bids that index would be -1.
  ASSERT_GT(quotes.BuySellSeparator(), 0);
  TRvsRecord* lastBid = rows->Records()->Records(quotes.BuySellSeparator() - 1);
  EXPECT_EQ(VarToStr(lastBid->GetDataN(QStringLiteral("BUYSELL"))), "B");
  EXPECT_DOUBLE_EQ(double(TFixed(lastBid->GetDataN(QStringLiteral("PRICE")))), bestBid);
}
