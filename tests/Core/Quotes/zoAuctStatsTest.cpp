// The auction price provider over real SECURITIES and AUCTSTATS tables: the period of the
// trading status that holds the session's time of day, the closing-price fallback, and one
// notice per refresh of the current security only.

#include "Core/Quotes/zoAuctStats.h"

#include "tests/Core/Quotes/QuotesBook.h"

#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

struct TAuctions : TQuotesBook {
  TAuctions() {
    AddAuctions();
    // 10:00-11:00 opening ("O"), 12:00- open-ended ("U"), 16:00-16:30 closing ("E"); one row
    // of another security.
    auct->Insert({1, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("O"),
                  Variant(TDateTime(46388 + 10.0 / 24)), Variant(TDateTime(46388 + 11.0 / 24)),
                  Fx("92.10"), Fx("5000"), Variant()});
    auct->Insert({2, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("U"),
                  Variant(TDateTime(12.0 / 24)), Variant(), Fx("92.20"), Variant(), Fx("7000")});
    auct->Insert({3, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("E"),
                  Variant(TDateTime(16.0 / 24)), Variant(TDateTime(16.5 / 24)), Fx("92.30"),
                  Variant(), Variant()});
    auct->Insert({4, QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM"), QStringLiteral("O"),
                  Variant(TDateTime(0)), Variant(), Fx("100.5"), Variant(), Variant()});
    MakeProvider();
    provider->SetSecRow(security, false);
  }
  void Status(const char* status, const char* closing = nullptr) {
    security->Edit();
    security->SetDataN(QStringLiteral("TRADINGSTATUS"), Variant(QString::fromLatin1(status)));
    security->SetDataN(QStringLiteral("CLOSING_AUCTION_PRICE"), closing ? Fx(closing) : Variant());
    security->Post();
  }
  // The price, "-" for none.
  std::string Price() {
    double price = 0;
    TFixed buy, sell;
    if (!provider->GetAuctionPrice(price, buy, sell))
      return "-";
    return QString::number(price, 'f', 2).toStdString() + " " + buy.ToString().toStdString() + " " +
           sell.ToString().toStdString();
  }
};

} // namespace

TEST(AuctionPriceProvider, PeriodsOfTheStatusThatHoldTheTimeOfDay) {
  struct TCase {
    const char* status;
    double hour;
    const char* closing;
    const char* expected;
  };
  const TCase cases[] = {
      {"O", 10.5, nullptr, "92.10 5000 0"}, // a period stored with its date still matches
      {"O", 11.0, nullptr, "92.10 5000 0"}, // the end time is inside the period
      {"O", 11.5, nullptr, "-"},
      {"O", 9.5, nullptr, "-"},
      {"P", 12.0, nullptr, "92.20 0 7000"}, // "P" looks for the "U" periods
      {"P", 23.9, nullptr, "92.20 0 7000"}, // open-ended
      {"U", 11.9, nullptr, "-"},
      {"E", 16.25, "92.99", "92.30 0 0"},
      {"E", 17.0, "92.99", "92.99 0 0"}, // no period now: the closing auction price
      {"L", 9.0, "92.99", "92.99 0 0"},
      {"E", 17.0, nullptr, "-"},
      {"N", 17.0, "92.99", "-"},
  };
  TAuctions a;
  EXPECT_TRUE(a.provider->UsesAuctionTable());
  EXPECT_TRUE(a.provider->UsesClosingPrice());
  EXPECT_EQ(a.session.Loaded, QStringList{QStringLiteral("AUCTSTATS")});
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.hour));
    a.Status(c.status, c.closing);
    a.session.Now = TDateTime(46390 + c.hour / 24);
    EXPECT_EQ(a.Price(), c.expected);
  }
}

TEST(AuctionPriceProvider, WithoutTradingStatusItIsOff) {
  TQuotesBook b;
  TRvsTable* plain = b.store.Tables()->Add(QStringLiteral("PLAINSECS"));
  Chars(plain, "SECBOARD", 4);
  Chars(plain, "SECCODE", 12);
  TRvsRecord* row = plain->Insert({QStringLiteral("CETS"), QStringLiteral("X")});
  TAuctionPriceProvider provider(&b.browser, &b.session, plain, &b.store);
  EXPECT_FALSE(provider.Enabled());
  provider.SetSecRow(row, true);
  EXPECT_EQ(provider.SecRow(), nullptr);
  EXPECT_EQ(b.browser.Count, 0);
  double price = 1;
  TFixed buy, sell;
  EXPECT_FALSE(provider.GetAuctionPrice(price, buy, sell));
  EXPECT_EQ(price, 0);
  // A securities table without its key columns cannot serve.
  TRvsTable* broken = b.store.Tables()->Add(QStringLiteral("BROKEN"));
  Chars(broken, "SECBOARD", 4);
  EXPECT_THROW(TAuctionPriceProvider(&b.browser, &b.session, broken, &b.store), Exception);
}

TEST(AuctionPriceProvider, AnAuctionTableWithoutPeriodsLeavesTheClosingPrice) {
  // The shape of a server whose auctions carry a planned time instead of periods.
  TQuotesBook b;
  b.auct = b.store.Tables()->Add(QStringLiteral("AUCTSTATS"));
  b.auct->Columns()->Add(QStringLiteral("AUCTNO"), dtInteger);
  Chars(b.auct, "SECBOARD", 4);
  Chars(b.auct, "SECCODE", 12);
  Chars(b.auct, "PERIOD", 1);
  b.auct->Columns()->Add(QStringLiteral("PLANNEDTIME"), dtTime);
  b.auct->Columns()->Add(QStringLiteral("AUCTPRICE"), dtFixed);
  b.MakeProvider();
  EXPECT_FALSE(b.provider->UsesAuctionTable());
  EXPECT_TRUE(b.provider->UsesClosingPrice());
  EXPECT_TRUE(b.session.Loaded.isEmpty());
  b.provider->SetSecRow(b.security, false);
  b.security->Edit();
  b.security->SetDataN(QStringLiteral("TRADINGSTATUS"), Variant(QStringLiteral("L")));
  b.security->SetDataN(QStringLiteral("CLOSING_AUCTION_PRICE"), Fx("92.99"));
  b.security->Post();
  double price = 0;
  TFixed buy, sell;
  EXPECT_TRUE(b.provider->GetAuctionPrice(price, buy, sell));
  EXPECT_DOUBLE_EQ(price, 92.99);
}

TEST(AuctionPriceProvider, OneNoticePerRefreshOfTheCurrentSecurity) {
  TAuctions a;
  ASSERT_EQ(a.browser.Count, 0);
  EXPECT_EQ(a.Price(), "-"); // status "N" read
  // Another security's status: no notice.
  TRvsRecord* other = a.secs->Records()->Records(1);
  other->Edit();
  other->SetDataN(QStringLiteral("TRADINGSTATUS"), Variant(QStringLiteral("O")));
  other->Post();
  EXPECT_EQ(a.browser.Count, 0);
  // The current security's status: one notice; the same status again: none.
  a.Status("O");
  EXPECT_EQ(a.browser.Count, 1);
  EXPECT_NE(a.Price(), "");
  a.Status("O");
  EXPECT_EQ(a.browser.Count, 1);
  // A refresh of AUCTSTATS with several rows of the security is one notice.
  a.auct->FreezeControls();
  a.auct->Insert({5, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("O"),
                  Variant(TDateTime(0.3)), Variant(), Fx("91"), Variant(), Variant()});
  a.auct->Insert({6, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("O"),
                  Variant(TDateTime(0.4)), Variant(), Fx("91"), Variant(), Variant()});
  a.auct->UnlockControls();
  EXPECT_EQ(a.browser.Count, 2);
  // Rows of another security are outside the provider's view.
  a.auct->FreezeControls();
  a.auct->Insert({7, QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM"), QStringLiteral("O"),
                  Variant(TDateTime(0.3)), Variant(), Fx("91"), Variant(), Variant()});
  a.auct->UnlockControls();
  EXPECT_EQ(a.browser.Count, 2);
  // A refresh of the securities table that changes the status is one notice.
  a.secs->FreezeControls();
  a.Status("P");
  a.Status("E", "92.5");
  a.secs->UnlockControls();
  EXPECT_EQ(a.browser.Count, 3);
  // Switching securities notifies only when asked to.
  a.provider->SetSecRow(other, false);
  EXPECT_EQ(a.browser.Count, 3);
  EXPECT_EQ(a.Price(), "100.50 0 0");
  a.provider->SetSecRow(a.security, true);
  EXPECT_EQ(a.browser.Count, 4);
  a.provider->SetSecRow(a.security, true);
  EXPECT_EQ(a.browser.Count, 4);
}

// A notice rebuilds the quotes once, with the auction row of the new status.
TEST(AuctionPriceProvider, ANoticeRebuildsTheQuotesOnce) {
  struct TBrowser : IQuoteBrowser {
    TQuotesTable* quotes = nullptr;
    int rebuilds = 0;
    void RefreshQuotes() override {
      ++rebuilds;
      quotes->RebuildQuotes();
    }
  } browser;
  TAuctions a;
  TAuctionPriceProvider provider(&browser, &a.session, a.secs, &a.store);
  browser.quotes = &a.quotes;
  a.quotes.SetAuctionProvider(&provider);
  a.Quote("B", "92.0", 1);
  a.Quote("S", "92.4", 1);
  a.session.Now = TDateTime(46390 + 12.5 / 24);
  a.Build(qmClassic);
  EXPECT_EQ(a.quotes.AuctCount(), 0);
  a.secs->FreezeControls();
  a.Status("P");
  a.secs->UnlockControls();
  EXPECT_EQ(browser.rebuilds, 1);
  EXPECT_EQ(a.quotes.AuctCount(), 1);
  EXPECT_DOUBLE_EQ(a.quotes.AuctPrice(), 92.2);
  ASSERT_EQ(a.Rows(), 3);
  EXPECT_TRUE(a.Highlighted(1));
}

// Neither a deleted security row nor a freed table is touched again.
TEST(AuctionPriceProvider, OutlivesItsTablesAndADeletedSecurity) {
  {
    TAuctions a;
    a.Status("O");
    a.session.Now = TDateTime(46390 + 10.5 / 24);
    EXPECT_EQ(a.Price(), "92.10 5000 0");
    delete a.auct;
    a.auct = nullptr;
    EXPECT_FALSE(a.provider->UsesAuctionTable());
    a.Status("E", "92.75");
    EXPECT_EQ(a.Price(), "92.75 0 0");
    a.security->Delete();
    a.security = nullptr;
    EXPECT_EQ(a.provider->SecRow(), nullptr);
    EXPECT_EQ(a.Price(), "-");
    delete a.secs;
    a.secs = nullptr;
    EXPECT_FALSE(a.provider->Enabled());
    EXPECT_EQ(a.Price(), "-");
  }
  // A security deleted in the middle of a refresh.
  TAuctions b;
  b.secs->FreezeControls();
  b.security->Delete();
  b.secs->UnlockControls();
  EXPECT_EQ(b.provider->SecRow(), nullptr);
  EXPECT_EQ(b.Price(), "-");
}
