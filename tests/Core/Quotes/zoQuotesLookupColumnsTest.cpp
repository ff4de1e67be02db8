// The quotes table over a book whose side and firm columns are keys of lookups (the side's
// names, the firms' names): the side groups name a lookup by its source field and the side
// ("FIRMIDB.TEXT", which the order-book actions write "FirmIdB.Text"), leave out the lookups
// of the side column, and the simple layout's auction rows show the side's name.

#include "Core/Quotes/zoQuotesTable.h"

#include "tests/Core/Quotes/QuotesBook.h"

#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

// Builds an order book whose side and firm are keys into two lookup tables, so that the naming and
// filling of lookup columns can be checked. The constructor makes the schema and one security,
// Quote adds rows, and Build lays them out in a chosen mode; Names and Text then read the
// resulting table. The quotes are declared last and so destroyed first, before the provider, the
// view and the store they point to.
struct TLookupBook {
  TRvsStore store{QStringLiteral("KQ")};
  TRvsTable* sides = store.Tables()->Add(QStringLiteral("ENUM_BUYSELL"));
  TRvsTable* firms = store.Tables()->Add(QStringLiteral("FIRMS"));
  TRvsTable* book = store.Tables()->Add(QStringLiteral("EXT_ORDERBOOK"));
  TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
  TRvsTable* auct = store.Tables()->Add(QStringLiteral("AUCTSTATS"));
  std::unique_ptr<TRvsView> view;
  TRvsRecord* security = nullptr;
  TClockSession session;
  TCountingBrowser browser;
  std::unique_ptr<TAuctionPriceProvider> provider;
  TQuotesTable quotes;

  // The lookup tables get their keys and rows before the book refers to them, and the view is
  // taken once the book has its columns.
  TLookupBook() {
    RegisterFixedVariantType();
    Chars(sides, "ID", 1);
    sides->Columns()->Add(QStringLiteral("TEXT"), dtString)->SetLength(10);
    // The key is what a lookup searches by: B leads to Buy, and in the firms table MB0002 leads to
    // Market Maker.
    sides->SetPrimaryKey(QStringLiteral("ID"));
    sides->Insert({QStringLiteral("B"), QStringLiteral("Buy")});
    sides->Insert({QStringLiteral("S"), QStringLiteral("Sell")});
    Chars(firms, "FIRMID", 12);
    firms->Columns()->Add(QStringLiteral("FIRMNAME"), dtString)->SetLength(30);
    firms->SetPrimaryKey(QStringLiteral("FIRMID"));
    firms->Insert({QStringLiteral("MB0002"), QStringLiteral("Market Maker")});

    Chars(book, "SECBOARD", 4);
    Chars(book, "SECCODE", 12);
    // The column is declared by reference to the ID field of the side table instead of with a type
    // of its own.
    book->Columns()->Add(QStringLiteral("BUYSELL"), QStringLiteral("ENUM_BUYSELL"),
                         QStringLiteral("ID"));
    book->Columns()->Add(QStringLiteral("PRICE"), dtFixed)->SetDecimals(4);
    book->Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    book->Columns()->Add(QStringLiteral("FIRMID"), QStringLiteral("FIRMS"),
                         QStringLiteral("FIRMID"));
    // The arguments run from the new column's name through the lookup table, the source field in
    // the book and the key it matches to the field whose value is shown.
    book->AddLookupColumn(QStringLiteral("BUYSELL.Text"), QStringLiteral("ENUM_BUYSELL"),
                          QStringLiteral("BUYSELL"), QStringLiteral("ID"), QStringLiteral("TEXT"));
    book->AddLookupColumn(QStringLiteral("FirmId.Text"), QStringLiteral("FIRMS"),
                          QStringLiteral("FIRMID"), QStringLiteral("FIRMID"),
                          QStringLiteral("FIRMNAME"));

    SecuritiesColumns(secs);
    security = secs->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), 10,
                             QStringLiteral("N"), Variant()});

    AuctStatsColumns(auct);

    view.reset(book->Select(QString()));
    quotes.SetSource(view.get());
    quotes.SetSecurities(secs);
  }

  // Fills the six stored columns in the order the constructor added them. The two lookup columns
  // get no value here, as theirs comes from the referenced tables.
  void Quote(const char* side, const char* price, int64_t lots) {
    book->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QString::fromLatin1(side),
                  Fx(price), Variant(lots), QStringLiteral("MB0002")});
  }

  // The mode decides the columns, so it is set before they are created, and the rows are filled
  // last. It can be called again on the same book to change the layout.
  void Build(TQuotesMode mode) {
    quotes.SetMode(mode);
    quotes.CreateQuotesTable();
    quotes.SetSecurity(security);
    quotes.RebuildQuotes();
  }

  // Names come in column order, so comparing the list checks the positions as well.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    names.reserve(size_t(quotes.Quotes()->Columns()->Count()));
    for (int i = 0; i < quotes.Quotes()->Columns()->Count(); ++i)
      names.push_back(quotes.Quotes()->Columns()->Items(i)->Name().toStdString());
    return names;
  }
  std::string Text(int row, const char* column) const {
    return VarToStr(quotes.Quotes()->Records()->Records(row)->GetDataN(QString::fromLatin1(column)))
        .toStdString();
  }
};

// The side letter goes behind the source field and before the dot: FirmId.Text over FIRMID becomes
// FIRMIDB.TEXT and FIRMIDS.TEXT. BUYSELL and its lookup appear in neither group, since the group
// itself tells the side.
TEST(QuotesLookupColumns, SideGroupsNameLookupsByTheirSourceFieldAndSkipTheSidesOwn) {
  TLookupBook b;
  b.Quote("B", "92.40", 15);
  b.Quote("S", "92.60", 10);
  struct Case {
    TQuotesMode mode;
    std::vector<std::string> names;
  };
  // The sell group mirrors the buy group, so the firm columns meet in the middle. Classic differs
  // from alternative by the common PRICE in front.
  const Case cases[] = {
      {qmClassic,
       {"PRICE", "SECBOARDB", "SECCODEB", "PRICEB", "QUANTITYB", "FIRMIDB", "FIRMIDB.TEXT",
        "FIRMIDS.TEXT", "FIRMIDS", "QUANTITYS", "PRICES", "SECCODES", "SECBOARDS", "RecNoB",
        "RecNoS"}},
      {qmAlternative,
       {"SECBOARDB", "SECCODEB", "PRICEB", "QUANTITYB", "FIRMIDB", "FIRMIDB.TEXT", "FIRMIDS.TEXT",
        "FIRMIDS", "QUANTITYS", "PRICES", "SECCODES", "SECBOARDS", "RecNoB", "RecNoS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    b.Build(c.mode);
    EXPECT_EQ(b.Names(), c.names);
    // The actions' spelling finds the column.
    const TRvsColumn* firmB =
        b.quotes.Quotes()->Columns()->FindColumn(QStringLiteral("FirmIdB.Text"));
    ASSERT_NE(firmB, nullptr);
    // The label keeps the spelling of the source column, while the column's own name is in
    // capitals.
    EXPECT_EQ(firmB->DisplayLabel(), QStringLiteral("(B) FirmId.Text"));
    // Row 0 holds the bid in either layout: its firm's name, copied from the lookup.
    EXPECT_EQ(b.Text(0, "FIRMIDB.TEXT"), "Market Maker");
    EXPECT_EQ(b.Text(0, "FIRMIDB"), "MB0002");
  }
}

// In the simple layout the side and its name are common columns; the two auction rows take
// the side and the side's name, as the regular rows have them from their source rows.
TEST(QuotesLookupColumns, SimpleAuctionRowsShowTheSidesName) {
  TLookupBook b;
  // The times are fractions of a day, 0.25 being 06:00 and 0.75 being 18:00. The auction price of
  // 92.50 lies between the two quotes added below.
  b.auct->Insert({1, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("N"),
                  Variant(TDateTime(0.25)), Variant(TDateTime(0.75)), Fx("92.50"), Fx("50"),
                  Fx("70")});
  b.provider = std::make_unique<TAuctionPriceProvider>(&b.browser, &b.session, b.secs, &b.store);
  b.quotes.SetAuctionProvider(b.provider.get());
  b.Quote("B", "92.40", 15);
  b.Quote("S", "92.60", 10);
  b.Build(qmSimple);
  // A simple row has a single side column, so the auction needs one row for buys and one for
  // sells.
  ASSERT_EQ(b.quotes.AuctCount(), 2);
  EXPECT_EQ(b.Names().front(), "BUYSELL");
  ASSERT_EQ(b.quotes.Quotes()->Records()->Count(), 4);
  struct Row {
    int row;
    const char* side;
    const char* name;
  };
  // Prices rise down the rows: the bid at 92.40, the auction's buy and sell rows at 92.50, then
  // the ask at 92.60.
  const int buyRow = b.quotes.BuyAuctionRow();
  const int sellRow = b.quotes.SellAuctionRow();
  ASSERT_EQ(buyRow, 1);
  ASSERT_EQ(sellRow, 2);
  // Rows 0 and 3 are regular quotes and serve as the pattern the auction rows have to match.
  const Row rows[] = {
      {0, "B", "Buy"}, {buyRow, "B", "Buy"}, {sellRow, "S", "Sell"}, {3, "S", "Sell"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(b.Text(r.row, "BUYSELL"), r.side);
    EXPECT_EQ(b.Text(r.row, "BUYSELL.TEXT"), r.name);
  }
}

} // namespace
