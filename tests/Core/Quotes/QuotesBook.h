#pragma once
// A hand-made order book in a real store: the order-book table with a view over it, the
// securities table, optionally AUCTSTATS, and a session double that only tells the time; the
// columns of those tables for other hand-made books, and the own-order columns the session
// adds to the exchange's book.

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Quotes/zoAuctStats.h"
#include "Core/Quotes/zoQuotesTable.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QStringList>

#include <memory>
#include <string>

namespace quotes_test {

// The session as the provider asks it: the time of day and the table loads.
class TClockSession : public IUlsoManager {
 public:
  int64_t LoadTable(const QString& tableName, const TRvsParams*, bool, const TTarvoJobDoneEvent&,
                    TTableLoadType, int64_t) override {
    Loaded.append(tableName);
    return 1;
  }
  bool LoadTableFromCache(TRvsTable*) override { return false; }
  void ClearTableForParams(TRvsTable*, const TRvsParams*) override {}
  int State() const override { return 4; }
  TDateTime SystemDateTime() const override { return Now; }
  TDateTime TradeSessionDate() const override { return TDateTime(); }
  // The transaction dialogs' part of the facade: not used here.
  void Execute(const QString&, const TRvsParams*, const TTarvoJobDoneEvent&, int64_t,
               TTarvoJobFlags) override {}
  int ValidateTransaction(QObject*, const QString&, TRvsParams*) override { return 6; }
  int ValidateParameter(QObject*, const QString&, const QString&, const Variant&, TRvsRecord*,
                        TRvsRecord*) override {
    return 6;
  }
  uint32_t BoardOrderMethods(const QString&, int) const override { return 0; }
  QStringList TransactionFields(const QString&) const override { return {}; }

  TDateTime Now = TDateTime(46388.5); // 2027-01-01 12:00
  QStringList Loaded;
};

class TCountingBrowser : public IQuoteBrowser {
 public:
  void RefreshQuotes() override { ++Count; }
  int Count = 0;
};

inline void Chars(TRvsTable* table, const char* name, int length) {
  table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
}

inline Variant Fx(const char* text) {
  return TFixed::Parse(QString::fromLatin1(text));
}

// SECURITIES as the quotes table reads it: board and code (the key), lot size, trading status
// and the closing auction's price.
inline void SecuritiesColumns(TRvsTable* secs) {
  Chars(secs, "SECBOARD", 4);
  Chars(secs, "SECCODE", 12);
  secs->Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
  Chars(secs, "TRADINGSTATUS", 1);
  secs->Columns()->Add(QStringLiteral("CLOSING_AUCTION_PRICE"), dtFixed);
  secs->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
}

// AUCTSTATS with its period columns, keyed by the auction's number.
inline void AuctStatsColumns(TRvsTable* auct) {
  auct->Columns()->Add(QStringLiteral("AUCTNO"), dtInteger);
  Chars(auct, "SECBOARD", 4);
  Chars(auct, "SECCODE", 12);
  Chars(auct, "PERIOD", 1);
  auct->Columns()->Add(QStringLiteral("STARTTIME"), dtDateTime);
  auct->Columns()->Add(QStringLiteral("ENDTIME"), dtDateTime);
  auct->Columns()->Add(QStringLiteral("AUCTPRICE"), dtFixed);
  auct->Columns()->Add(QStringLiteral("MARKETVOLB"), dtFixed);
  auct->Columns()->Add(QStringLiteral("MARKETVOLS"), dtFixed);
  auct->SetPrimaryKey(QStringLiteral("AUCTNO"));
}

// The quote `row` of a book with ActivationTime made one awaiting its activation: activated
// later than the clock's time of day (TClockSession::Now).
inline TRvsRecord* AwaitingActivation(TRvsRecord* row) {
  row->Edit();
  row->SetDataN(QStringLiteral("ActivationTime"), Variant(TDateTime(46388.6)));
  row->Post();
  return row;
}

// The own-order columns the session adds to the exchange's order book (the catalogue's
// modification of EXT_ORDERBOOK); registered after the core configuration.
inline void RegisterOwnOrderColumns() {
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration10"),
                             "<Catalogue><KQ><ModifyTables>"
                             "<Table Name=\"EXT_ORDERBOOK\">"
                             "<Add Name=\"MYORDERS\" Type=\"Integer\" Size=\"9\"/>"
                             "<Add Name=\"VOLUME\" Type=\"Integer\" Size=\"19\"/>"
                             "<Add Name=\"VALUE\" Type=\"Fixed\" Size=\"20\" Precision=\"4\"/>"
                             "</Table>"
                             "</ModifyTables></KQ></Catalogue>");
}

struct TQuotesBook {
  TRvsStore store{QStringLiteral("KQ")};
  TRvsTable* book = store.Tables()->Add(QStringLiteral("EXT_ORDERBOOK"));
  TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
  TRvsTable* auct = nullptr;
  std::unique_ptr<TRvsView> view;
  TRvsRecord* security = nullptr;
  TClockSession session;
  TCountingBrowser browser;
  std::unique_ptr<TAuctionPriceProvider> provider;
  TQuotesTable quotes;

  // `extra`: also ActivationTime, MyOrders, CUMULATIVESUM, SUMAMOUNT and PRECISEQTY.
  explicit TQuotesBook(bool extra = true, int lotSize = 1000) {
    RegisterFixedVariantType();
    Chars(book, "SECBOARD", 4);
    Chars(book, "SECCODE", 12);
    Chars(book, "BUYSELL", 1);
    book->Columns()->Add(QStringLiteral("PRICE"), dtFixed)->SetDecimals(4);
    book->Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    if (extra) {
      book->Columns()->Add(QStringLiteral("ActivationTime"), dtDateTime);
      book->Columns()->Add(QStringLiteral("MyOrders"), dtInteger);
      book->Columns()->Add(QStringLiteral("CUMULATIVESUM"), dtInt64);
      book->Columns()->Add(QStringLiteral("SUMAMOUNT"), dtFixed);
      book->Columns()->Add(QStringLiteral("PRECISEQTY"), dtFixed);
    }
    SecuritiesColumns(secs);
    security = secs->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), lotSize,
                             QStringLiteral("N"), Variant()});
    secs->Insert({QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM"), 1000, QStringLiteral("N"),
                  Variant()});
    view.reset(book->Select(QString()));
    quotes.SetSource(view.get());
    quotes.SetSecurities(secs);
  }

  // AUCTSTATS with its period columns, and the provider over it.
  void AddAuctions() {
    auct = store.Tables()->Add(QStringLiteral("AUCTSTATS"));
    AuctStatsColumns(auct);
  }
  void MakeProvider() {
    provider = std::make_unique<TAuctionPriceProvider>(&browser, &session, secs, &store);
    quotes.SetAuctionProvider(provider.get());
  }

  TRvsRecord* Quote(const char* side, const char* price, int64_t quantity,
                    const char* code = "USD000UTSTOM") {
    TRvsRecord* row = book->Insert({QStringLiteral("CETS"), QString::fromLatin1(code),
                                    QString::fromLatin1(side), Fx(price), Variant(quantity)});
    return row;
  }

  void Build(TQuotesMode mode, const TRvsParams* params = nullptr) {
    quotes.SetMode(mode);
    quotes.SetContextParams(params);
    quotes.CreateQuotesTable();
    quotes.SetSecurity(security);
    quotes.RebuildQuotes();
  }

  int Rows() const { return quotes.Quotes()->Records()->Count(); }
  TRvsRecord* Row(int index) const { return quotes.Quotes()->Records()->Records(index); }
  // The cell's text, "" for null; decimals compare as numbers through Num.
  std::string Text(int row, const char* column) const {
    return VarToStr(Row(row)->GetDataN(QString::fromLatin1(column))).toStdString();
  }
  bool Null(int row, const char* column) const {
    return Row(row)->GetIsNullN(QString::fromLatin1(column));
  }
  double Num(int row, const char* column) const {
    const Variant value = Row(row)->GetDataN(QString::fromLatin1(column));
    return VarIsNull(value) ? -1 : double(TFixed(value));
  }
  bool Highlighted(int row) const { return Row(row)->RowFlags().Contains(rfHighlight); }
};

} // namespace quotes_test
