// The edition's storage over a hand-made store: the aggregated negotiated-deal book, the pseudo
// firms, the active-auction test, the central-bank auctions' levels and CBAUCTORDERS, and the
// helpers' life from "store created" to "store destroyed".

#include "Currency/fqRvsHelpers.h"
#include "Currency/fqAuctionCB.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/CurrencyStorageTables.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace {

TFixed Fx(const char* text) {
  return StrToFixed(QString::fromLatin1(text));
}

// A TDateTime counts in days, so 10:30 becomes 630 / 1440 = 0.4375, a time of day with no date
// part.
TDateTime At(int hours, int minutes) {
  return TDateTime((hours * 60 + minutes) / (24.0 * 60));
}

// The row is filled before it is added, so whoever observes the table meets a complete row.
// Columns not named stay as NewRow left them. release() comes after Add has returned, so the
// unique_ptr still owns the row if Add throws.
TRvsRecord* AddRow(TRvsTable* table, const std::vector<std::pair<const char*, Variant>>& values) {
  std::unique_ptr<TRvsRecord> row = table->NewRow();
  for (const auto& [name, value] : values)
    row->SetDataN(QString::fromLatin1(name), value);
  table->Records()->Add(row.get());
  return row.release();
}

// All the values lie between one Edit and one Post, so a call that names both STATUS and BALANCE
// makes one change of the row, not two.
void Update(TRvsRecord* row, const std::vector<std::pair<const char*, Variant>>& values) {
  row->Edit();
  for (const auto& [name, value] : values)
    row->SetDataN(QString::fromLatin1(name), value);
  row->Post();
}

// The tables as the session's store holds them, the storage bound to it.
struct TStoreFixture {
  // The order of the members matters. The tables are built on the store, the pointers are copied
  // from the tables, and the storage comes last so that it is destroyed first, while the tables
  // its helpers observe still exist.
  TRvsStore store{QStringLiteral("KQ")};
  tt_test::TCurrencyStorageTables tables;
  TRvsTable* auctStats = tables.auctStats;
  TRvsTable* firms = tables.firms;
  TRvsTable* negdeals = tables.negdeals;
  TRvsTable* book = tables.book;
  TRvsTable* aggregated = tables.aggregated;
  TRvsTable* levels = tables.levels;
  TGVStorage storage;

  // With withAuctNo false the tables stand for a server without auction numbers. The store is set
  // before the helpers are created, so that they have one to work on.
  explicit TStoreFixture(bool withAuctNo = true) : tables(store, withAuctNo) {
    storage.SetStore(&store);
    storage.CreateHelpers();
  }

  // Aggregating the book, writing the levels and stamping deals that came before their auction all
  // wait for this call, so tests make it before they read those results.
  void Tick() { storage.SessionTimer(); }

  // A deal belongs to an auction by board, security, side and a time within the interval. The
  // security and the active status are fixed here, so tests vary the rest. The row is returned for
  // later updates.
  TRvsRecord* Auction(int number, const char* board, const char* side, TDateTime start,
                      TDateTime end, const char* period = "B") {
    return AddRow(auctStats, {{"AUCTNO", number},
                              {"SECBOARD", QString::fromLatin1(board)},
                              {"SECCODE", QStringLiteral("USD000UTSTOM")},
                              {"PERIOD", QString::fromLatin1(period)},
                              {"STARTTIME", start},
                              {"ENDTIME", end},
                              {"STATUS", QStringLiteral("A")},
                              {"BUYSELL", QString::fromLatin1(side)}});
  }

  // The defaults make an active deal at 10:30, inside the 10:00 to 11:00 interval most tests use,
  // with its whole quantity still open. AUCTNO is left unset, so any number found there later was
  // stamped by the storage.
  TRvsRecord* Deal(int number, const char* side, const char* price, int quantity,
                   TDateTime time = At(10, 30), const char* status = "O") {
    return AddRow(negdeals, {{"DEALNO", number},
                             {"DEALTIME", time},
                             {"SECBOARD", QStringLiteral("ACBT")},
                             {"SECCODE", QStringLiteral("USD000UTSTOM")},
                             {"BUYSELL", QString::fromLatin1(side)},
                             {"PRICE", Fx(price)},
                             {"QUANTITY", quantity},
                             {"BALANCE", quantity},
                             {"STATUS", QString::fromLatin1(status)}});
  }

  void BookRow(int number, const char* board, const char* code, const char* side, const char* price,
               int quantity) {
    AddRow(book, {{"DEALNO", number},
                  {"SECBOARD", QString::fromLatin1(board)},
                  {"SECCODE", QString::fromLatin1(code)},
                  {"BUYSELL", QString::fromLatin1(side)},
                  {"PRICE", Fx(price)},
                  {"QUANTITY", quantity}});
  }

  // NEGDEAL_ORDERBOOK as "BOARD CODE SIDE PRICE QUANTITY" lines, in table order.
  QStringList Aggregated() const {
    // Keeping the table's order lets the tests check the order of the aggregated rows as well. The
    // price is printed from a double, so "2.0" reads as "2" in the expected lines.
    QStringList lines;
    for (int i = 0; i < aggregated->Records()->Count(); ++i) {
      TRvsRecord* row = aggregated->Records()->Records(i);
      lines << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(row->Format(QStringLiteral("SECBOARD")),
                        row->Format(QStringLiteral("SECCODE")),
                        row->Format(QStringLiteral("BUYSELL")),
                        QString::number(row->GetDataN(QStringLiteral("PRICE")).AsDouble()),
                        row->Format(QStringLiteral("QUANTITY")));
    }
    return lines;
  }

  // CBAUCTORDERS of one auction as "LEVEL COUNT RUNNINGCOUNT PRICE QUANTITY RUNNINGQUANTITY
  // WAPRICE" lines, by level.
  QStringList Levels(int auction) const {
    // The map puts the lines in order of LEVEL wherever the rows stand in the table.
    std::map<int, QString> byLevel;
    for (int i = 0; i < levels->Records()->Count(); ++i) {
      TRvsRecord* row = levels->Records()->Records(i);
      if (row->GetDataN(QStringLiteral("AUCTNO")).AsInteger() != auction)
        continue;
      // The side follows the level in each line. "2 B 1 3 101.0 7 22 101.34091" is level 2, buy, 1
      // deal here and 3 so far, price 101.0, quantity 7 here and 22 so far, and the weighted price
      // of those 22.
      QStringList cells;
      for (const char* name :
           {"LEVEL", "BUYSELL", "COUNT", "RUNNINGCOUNT", "PRICE", "QUANTITY", "RUNNINGQUANTITY"})
        cells << row->Format(QString::fromLatin1(name));
      cells << FixedToStr(VarToFixed(row->GetDataN(QStringLiteral("WAPRICE"))));
      byLevel[row->GetDataN(QStringLiteral("LEVEL")).AsInteger()] = cells.join(u' ');
    }
    QStringList lines;
    for (const auto& [level, line] : byLevel)
      lines << line;
    return lines;
  }
};

} // namespace

TEST(GVNegdealbook, OneRowPerRunOfSideAndPriceOnlyForNotedAuctionBoardSecurities) {
  TStoreFixture f;
  f.BookRow(1, "ACBT", "USD000UTSTOM", "B", "1.5", 100);
  f.BookRow(2, "ACBT", "USD000UTSTOM", "B", "1.5", 50);
  f.BookRow(3, "ACBT", "USD000UTSTOM", "S", "1.6", 20);
  EXPECT_TRUE(f.Aggregated().isEmpty()) << "the book waits for the session tick";
  // Two of the three rows share a side and price and the third differs, yet the security is noted
  // once. The tick works through this list and leaves it empty.
  EXPECT_EQ(f.storage.Negdealbook()->UpdatedBooks(), QStringList{"ACBT:USD000UTSTOM"})
      << "one key per security";
  f.Tick();
  // Rows 1 and 2 follow each other with the same side and price, so they become one row of 100 +
  // 50 = 150.
  EXPECT_EQ(f.Aggregated(),
            (QStringList{"ACBT USD000UTSTOM B 1.5 150", "ACBT USD000UTSTOM S 1.6 20"}));
  EXPECT_TRUE(f.storage.Negdealbook()->UpdatedBooks().isEmpty());

  // Another board's rows are not aggregated and leave the book as it is.
  f.BookRow(4, "CNGD", "USD000UTSTOM", "B", "1.5", 7);
  // The row is passed over when it arrives, not at the tick: its board never gets into the list of
  // books to rebuild.
  EXPECT_TRUE(f.storage.Negdealbook()->UpdatedBooks().isEmpty());
  f.Tick();
  EXPECT_EQ(f.Aggregated().size(), 2);

  // The same side and price on either side of another side's row at that price: apart.
  f.BookRow(5, "ACBT", "EUR_RUB__TOM", "B", "2.0", 1);
  f.BookRow(6, "ACBT", "EUR_RUB__TOM", "S", "2.0", 2);
  f.BookRow(7, "ACBT", "EUR_RUB__TOM", "B", "2.0", 4);
  f.Tick();
  // The buys of 1 and 4 are not summed to 5, because the sell between them ends the run. The first
  // security's rows stay as they were, since only the noted security is rebuilt.
  EXPECT_EQ(f.Aggregated(), (QStringList{"ACBT USD000UTSTOM B 1.5 150",
                                         "ACBT USD000UTSTOM S 1.6 20", "ACBT EUR_RUB__TOM B 2 1",
                                         "ACBT EUR_RUB__TOM S 2 2", "ACBT EUR_RUB__TOM B 2 4"}));

  // The last rows of a security go: the next tick leaves none of its rows.
  for (int i = f.book->Records()->Count() - 1; i >= 0; --i)
    if (f.book->Records()->Records(i)->Format(QStringLiteral("SECCODE")) == u"USD000UTSTOM")
      f.book->Records()->DeleteAt(i);
  // Deleting rows notes the security just as adding them does, so this tick rebuilds it from
  // nothing. The three rows of the other security remain.
  f.Tick();
  EXPECT_EQ(f.Aggregated().size(), 3);
  EXPECT_FALSE(f.Aggregated().join(u',').contains(u"USD000UTSTOM"));
}

TEST(GVFirms, PseudoFirmsShareABitWithTheMask) {
  TStoreFixture f;
  const std::pair<const char*, int> firms[] = {
      {"P2000", 0x2000}, {"P4000", 0x4000}, {"P6000", 0x6000}, {"BANK", 0x0001}, {"B8000", 0x8000}};
  for (const auto& [id, type] : firms)
    AddRow(f.firms, {{"FIRMID", QString::fromLatin1(id)}, {"TYPE", type}});
  // The old entry must be gone afterwards, which shows that the list is replaced and not added to.
  QStringList list{QStringLiteral("stale")};
  f.storage.Firms()->GetPseudoFirms(list);
  // A firm needs only one bit in common with the mask: 0x2000 and 0x4000 each suffice, and 0x6000,
  // which has both, is listed once. 0x0001 and 0x8000 share none.
  EXPECT_EQ(list, (QStringList{"P2000", "P4000", "P6000"}));
}

TEST(GVAuctStats, ActiveAuctionNeedsANumberedRowWithStatusA) {
  TStoreFixture f;
  TRvsRecord* deal = f.Deal(1, "B", "101.5", 10);
  EXPECT_FALSE(f.storage.AuctStats()->HasActiveAuction(deal)) << "no auction";
  EXPECT_FALSE(f.storage.AuctStats()->HasActiveAuction(nullptr));
  // The firms table stands in for any record lacking the two columns; the answer has to be false
  // and not an exception.
  EXPECT_FALSE(f.storage.AuctStats()->HasActiveAuction(AddRow(f.firms, {})))
      << "a record without SECBOARD and SECCODE";
  TRvsRecord* auction = f.Auction(7, "ACBT", "B", At(10, 0), At(11, 0));
  EXPECT_TRUE(f.storage.AuctStats()->HasActiveAuction(deal));
  Update(auction, {{"STATUS", QStringLiteral("C")}});
  EXPECT_FALSE(f.storage.AuctStats()->HasActiveAuction(deal)) << "not active";
  // The status goes back to active in the same edit, so the lacking number is the only reason left
  // for the answer to be false.
  Update(auction, {{"STATUS", QStringLiteral("A")}, {"AUCTNO", Variant::Null()}});
  EXPECT_FALSE(f.storage.AuctStats()->HasActiveAuction(deal)) << "no number";

  // The row below is active and has the deal's board, security and side. What it lacks is the
  // auction number, and without one no auction is built from it either.
  TStoreFixture old(false);
  AddRow(old.auctStats, {{"SECBOARD", QStringLiteral("ACBT")},
                         {"SECCODE", QStringLiteral("USD000UTSTOM")},
                         {"PERIOD", QStringLiteral("B")},
                         {"STATUS", QStringLiteral("A")},
                         {"BUYSELL", QStringLiteral("B")}});
  EXPECT_FALSE(old.storage.AuctStats()->HasNoCcpCbAuctions());
  EXPECT_FALSE(old.storage.AuctStats()->HasActiveAuction(old.Deal(1, "B", "101.5", 10)))
      << "a server without auction numbers";
  EXPECT_EQ(old.storage.CbAuctions()->Count(), 0);
}

TEST(GVStorage, HelpersLiveFromStoreCreatedToStoreDestroyed) {
  {
    // The fixture lives in an inner block so that the check after it can see the instance pointer
    // cleared by the storage's end.
    TStoreFixture f;
    EXPECT_EQ(TGVStorage::Instance(), &f.storage);
    EXPECT_NE(f.storage.Negdeals(), nullptr);
    EXPECT_EQ(f.negdeals->ObserverCount(), 1);
    TBroadcast destroyed(irTarvoStoreDestroyed);
    f.storage.HandleBroadcast(destroyed);
    EXPECT_EQ(f.storage.Negdeals(), nullptr);
    EXPECT_EQ(f.storage.CbAuctions(), nullptr);
    EXPECT_EQ(f.negdeals->ObserverCount(), 0) << "the observers went with the helpers";
    // A second "destroyed" finds the helpers already gone and must pass without harm.
    f.storage.HandleBroadcast(destroyed);
    // This deal arrives while nothing observes the table, and the tick that follows has no helpers
    // to call.
    f.Deal(1, "B", "101.5", 10);
    TTarvoSessionTimerBroadcast tick(true);
    f.storage.HandleBroadcast(tick);
    EXPECT_EQ(f.levels->Records()->Count(), 0) << "a tick without helpers does nothing";
    TBroadcast created(irTarvoStoreCreated);
    f.storage.HandleBroadcast(created);
    EXPECT_NE(f.storage.Negdeals(), nullptr);
  }
  EXPECT_EQ(TGVStorage::Instance(), nullptr);
}

TEST(CbAuctions, BoardTests) {
  // Boards are compared with regard to case, so "acbt" is none of them. The NoCcp test is the
  // narrower one: of the three auction boards only ACBT passes it.
  const struct {
    const char* Board;
    bool CbAuction;
    bool NoCcp;
  } cases[] = {{"AUCB", true, false},  {"ACBT", true, true},   {"ACBN", true, false},
               {"acbt", false, false}, {"CETS", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Board);
    EXPECT_EQ(IsCbAuctionBoard(QString::fromLatin1(c.Board)), c.CbAuction);
    EXPECT_EQ(TCbAuctions::IsNoCcpCbAuctionsBoard(QString::fromLatin1(c.Board)), c.NoCcp);
  }
  // The forms that take a record go by its SECBOARD, which Deal sets to ACBT; a null record gives
  // false.
  TStoreFixture f;
  EXPECT_TRUE(IsCbAuctionRecord(f.Deal(1, "B", "1", 1)));
  EXPECT_TRUE(TCbAuctions::IsNoCcpCbAuctionsBoard(f.negdeals->Records()->Records(0)));
  EXPECT_FALSE(IsCbAuctionRecord(nullptr));
}

TEST(CbAuctions, BuyLevelsBestFirstWithRunningTotalsAndWeightedPrice) {
  TStoreFixture f;
  f.Auction(7, "ACBT", "B", At(10, 0), At(11, 0));
  f.Deal(1, "B", "101.5", 10);
  f.Deal(2, "B", "101.5", 5);
  TRvsRecord* third = f.Deal(3, "B", "101.0", 7);
  // The auction is already there, so the deal is stamped as it is added, before any tick.
  EXPECT_EQ(third->GetDataN(QStringLiteral("AUCTNO")).AsInteger(), 7);
  f.Tick();
  // The first two deals make 15 at 101.5. The second level adds 7 at 101.0, so its weighted price
  // is (15 * 101.5 + 7 * 101.0) / 22 = 101.34091.
  EXPECT_EQ(f.Levels(7),
            (QStringList{"1 B 2 2 101.5 15 15 101.50000", "2 B 1 3 101.0 7 22 101.34091"}));
  // The levels are written again only when they changed.
  f.levels->Records()->Records(0)->Edit();
  f.levels->Records()->Records(0)->SetDataN(QStringLiteral("COUNT"), 99);
  f.levels->Records()->Records(0)->Post();
  f.Tick();
  // The 99 written by hand serves as a marker: a rewrite would have put the real count back, so
  // its survival shows that the tick left the unchanged levels alone.
  EXPECT_TRUE(f.Levels(7).join(u',').contains(u" 99 "));
}

TEST(CbAuctions, SellLevelsAscendAndDealsOutsideEveryIntervalStayUnstamped) {
  TStoreFixture f;
  f.Auction(8, "ACBT", "S", At(10, 0), At(11, 0));
  f.Deal(1, "S", "101.5", 10);
  f.Deal(2, "S", "101.5", 5);
  f.Deal(3, "S", "101.0", 7);
  // This deal comes an hour after the auction's end, and the next one is in time but on the other
  // side. At 99.0 the late one would have been the best sell level had it been counted.
  TRvsRecord* late = f.Deal(4, "S", "99.0", 1, At(12, 0));
  TRvsRecord* otherSide = f.Deal(5, "B", "99.0", 1);
  f.Tick();
  // For sells the lowest price is best, so 101.0 comes first. Both levels together hold the same
  // 22 as in the buy test, hence the same weighted price.
  EXPECT_EQ(f.Levels(8),
            (QStringList{"1 S 1 1 101.0 7 7 101.00000", "2 S 2 3 101.5 15 22 101.34091"}));
  EXPECT_TRUE(late->GetIsNullN(QStringLiteral("AUCTNO")));
  EXPECT_TRUE(otherSide->GetIsNullN(QStringLiteral("AUCTNO")));
}

TEST(CbAuctions, DealsBeforeTheirAuctionAreStampedAtTheNextTick) {
  TStoreFixture f;
  TRvsRecord* early = f.Deal(1, "B", "101.5", 10);
  EXPECT_TRUE(early->GetIsNullN(QStringLiteral("AUCTNO")));
  f.Auction(7, "ACBT", "B", At(10, 0), At(11, 0));
  f.Tick();
  EXPECT_EQ(early->GetDataN(QStringLiteral("AUCTNO")).AsInteger(), 7);
  // A count of 1 and a quantity of 10 show that stamping the deal late does not add it to the
  // levels a second time.
  EXPECT_EQ(f.Levels(7), QStringList{"1 B 1 1 101.5 10 10 101.50000"}) << "applied once";

  // A known number in a new AUCTSTATS row is refused (logged), and the table takes the row.
  f.Auction(7, "ACBT", "B", At(12, 0), At(13, 0));
  // The table has two rows, but the number 7 still stands for the one auction made from the first.
  EXPECT_EQ(f.storage.CbAuctions()->Count(), 1);
  EXPECT_EQ(f.auctStats->Records()->Count(), 2);
  // An update moves the auction's interval.
  Update(f.auctStats->Records()->Records(0), {{"ENDTIME", At(12, 30)}});
  // 12:15 lies past the old end of 11:00 and before the new one of 12:30, so the auction is found
  // by the moved interval.
  EXPECT_EQ(f.storage.CbAuctions()->FindAuction(QStringLiteral("ACBT"),
                                                QStringLiteral("USD000UTSTOM"), u'B', At(12, 15)),
            f.storage.CbAuctions()->FindByNo(7));
}

TEST(CbAuctions, FillRepriceAndDeactivationLeaveTheLevelsAsWithoutTheDeal) {
  TStoreFixture f;
  f.Auction(7, "ACBT", "B", At(10, 0), At(11, 0));
  f.Deal(1, "B", "101.5", 10);
  TRvsRecord* deal = f.Deal(2, "B", "101.5", 5);
  f.Tick();
  const QStringList withoutDeal{"1 B 1 1 101.5 10 10 101.50000"};
  // A partial fill: the balance falls below the quantity, the deal stays active.
  Update(deal, {{"BALANCE", 2}});
  f.Tick();
  // The level still shows 10 + 5 = 15 although only 2 of the second deal are open: levels sum
  // QUANTITY, not BALANCE.
  EXPECT_EQ(f.Levels(7), QStringList{"1 B 2 2 101.5 15 15 101.50000"});
  // A new price moves the whole deal.
  Update(deal, {{"PRICE", Fx("101.0")}});
  f.Tick();
  // All 5 leave 101.5 for 101.0, whatever the balance. The weighted price becomes (10 * 101.5 + 5
  // * 101.0) / 15 = 101.33333.
  EXPECT_EQ(f.Levels(7),
            (QStringList{"1 B 1 1 101.5 10 10 101.50000", "2 B 1 2 101.0 5 15 101.33333"}));
  // Matched (no longer active) after the fill: exactly its contribution goes.
  Update(deal, {{"STATUS", QStringLiteral("M")}, {"BALANCE", 0}});
  f.Tick();
  // What is taken away must be what was put in, 5 at 101.0, and not the balance, which is 0 by
  // now. Otherwise a remainder would stay at that price.
  EXPECT_EQ(f.Levels(7), withoutDeal);
  // Active again, then deleted.
  Update(deal, {{"STATUS", QStringLiteral("O")}});
  f.Tick();
  // The deal returns at 101.0 as a second level, which gives the deletion below something to
  // remove.
  EXPECT_EQ(f.Levels(7).size(), 2);
  deal->Delete();
  f.Tick();
  EXPECT_EQ(f.Levels(7), withoutDeal);
}

TEST(CbAuctions, RandomChangesKeepTheLevelsEqualToTheActiveDeals) {
  TStoreFixture f;
  f.Auction(7, "ACBT", "B", At(10, 0), At(11, 0));
  // The fixed seed repeats the same changes on every run, so a failing step can be reproduced.
  std::mt19937 random(67);
  // With only four prices, many deals share a level, so levels keep being joined, left and
  // emptied.
  const char* prices[] = {"100.0", "100.5", "101.0", "101.25"};
  const char* statuses[] = {"O", "O", "E", "Q", "T", "M", "W"};
  std::vector<TRvsRecord*> deals;
  for (int step = 0; step < 600; ++step) {
    const int choice = int(random() % 5);
    // The first step always adds a deal, as there is none to change yet. After that about one step
    // in five adds one.
    if (deals.empty() || choice == 0) {
      deals.push_back(
          f.Deal(int(deals.size()) + 1, "B", prices[random() % 4], int(random() % 50) + 1));
    } else {
      TRvsRecord* deal = deals[random() % deals.size()];
      const int64_t quantity = deal->GetDataN(QStringLiteral("QUANTITY")).AsInt64();
      if (choice == 1)
        Update(deal, {{"BALANCE", Variant(int64_t(random() % (quantity + 1)))}});
      else if (choice == 2)
        Update(deal, {{"PRICE", Fx(prices[random() % 4])}});
      else if (choice == 3)
        Update(deal, {{"STATUS", QString::fromLatin1(statuses[random() % 7])}});
      else
        Update(deal, {{"QUANTITY", int(random() % 50) + 1}});
    }
    // Fifty changes pile up between ticks, so a deal may change several times before the levels
    // are written. The 600 steps give 12 comparisons.
    if (step % 50 != 49)
      continue;
    f.Tick();
    // The brute-force levels: every active deal's quantity at its price, best price first.
    std::map<TFixed, std::pair<int, int64_t>, bool (*)(const TFixed&, const TFixed&)> expected(
        [](const TFixed& a, const TFixed& b) { return CompareFixed(a, b) > 0; });
    for (TRvsRecord* deal : deals) {
      // The helper's own status test decides here as well, so this test proves how the levels are
      // kept up, not which statuses count as active.
      if (!TGVNegdeals::IsActiveStatus(deal->Format(QStringLiteral("STATUS"))))
        continue;
      // The map is ordered by CompareFixed with the highest price first, so deals at equal prices
      // meet in one entry and the entries follow the order of buy levels.
      auto& level = expected[VarToFixed(deal->GetDataN(QStringLiteral("PRICE")))];
      ++level.first;
      level.second += deal->GetDataN(QStringLiteral("QUANTITY")).AsInt64();
    }
    const TCbAuctions::TCbAuction* auction = f.storage.CbAuctions()->FindByNo(7);
    // The loop below reads one auction level for each expected one, so the counts have to agree
    // before it starts.
    ASSERT_EQ(auction->Count(), int(expected.size())) << "step " << step;
    int index = 0;
    for (const auto& [price, level] : expected) {
      SCOPED_TRACE(step);
      EXPECT_EQ(CompareFixed(auction->GetLevel(index).Price, price), 0);
      EXPECT_EQ(auction->GetLevel(index).Count, level.first);
      EXPECT_EQ(auction->GetLevel(index).Quantity, level.second);
      ++index;
    }
    // The levels above were read from the auction in memory. This checks the written table too,
    // where rows of levels that have vanished must not linger.
    EXPECT_EQ(f.Levels(7).size(), expected.size());
  }
}

TEST(CbAuctions, RemovingFromABrokenLevelRaises) {
  // No fixture is used here: the auction is built alone, so the test registers the fixed-point
  // variant type itself.
  RegisterFixedVariantType();
  TCbAuctions::TCbAuction auction(1, QStringLiteral("ACBT"), QStringLiteral("X"), At(10, 0),
                                  At(11, 0), u'B');
  auction.AppendOrder(5, Fx("1.5"));
  auction.RemoveOrder(5, Fx("1.6"));
  EXPECT_EQ(auction.Count(), 1) << "no level at that price: nothing happens";
  // The level at 1.5 holds only 5, so taking 6 would leave it below zero. That means the books no
  // longer agree with the deals, and it raises instead of being ignored like an unknown price.
  EXPECT_THROW(auction.RemoveOrder(6, Fx("1.5")), EAssertionFailed);
  // The level can still be used after the exception; taking the exact 5 empties it, and an empty
  // level is dropped instead of staying with zero quantity.
  auction.RemoveOrder(5, Fx("1.5"));
  EXPECT_EQ(auction.Count(), 0);
}
