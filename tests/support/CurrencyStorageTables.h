#pragma once
// The tables of the currency edition's storage (Currency/fqRvsHelpers.h) as the session's
// store holds them: AUCTSTATS (with or without AUCTNO), FIRMS, NEGDEALS, NEGDEALBOOK, the
// aggregated NEGDEAL_ORDERBOOK and CBAUCTORDERS, all empty. Header only and free of the test
// framework, for tests and benchmarks. Making them registers the exact decimal's variant type,
// which their prices hold.

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

namespace tt_test {

struct TCurrencyStorageTables {
  TRvsTable* auctStats = nullptr;
  TRvsTable* firms = nullptr;
  TRvsTable* negdeals = nullptr;
  TRvsTable* book = nullptr;
  TRvsTable* aggregated = nullptr;
  TRvsTable* levels = nullptr;

  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
  }
  static void Add(TRvsTable* table, const char* name, TRvsDataType type) {
    table->Columns()->Add(QString::fromLatin1(name), type);
  }
  // The columns of a book row: DEALNO (the book's own rows only), SECBOARD, SECCODE, BUYSELL,
  // PRICE and QUANTITY.
  static void BookColumns(TRvsTable* table, bool aggregated) {
    if (!aggregated)
      Add(table, "DEALNO", dtInteger);
    Chars(table, "SECBOARD", 4);
    Chars(table, "SECCODE", 12);
    Chars(table, "BUYSELL", 1);
    Add(table, "PRICE", aggregated ? dtDouble : dtFixed);
    Add(table, "QUANTITY", aggregated ? dtInt64 : dtInteger);
  }

  explicit TCurrencyStorageTables(TRvsStore& store, bool withAuctNo = true) {
    RegisterFixedVariantType();
    auctStats = store.Tables()->Add(QStringLiteral("AUCTSTATS"));
    if (withAuctNo)
      Add(auctStats, "AUCTNO", dtInteger);
    Chars(auctStats, "SECBOARD", 4);
    Chars(auctStats, "SECCODE", 12);
    Chars(auctStats, "PERIOD", 1);
    Add(auctStats, "STARTTIME", dtTime);
    Add(auctStats, "ENDTIME", dtTime);
    Chars(auctStats, "STATUS", 1);
    Chars(auctStats, "BUYSELL", 1);

    firms = store.Tables()->Add(QStringLiteral("FIRMS"));
    Chars(firms, "FIRMID", 12);
    Chars(firms, "FIRMNAME", 30);
    Add(firms, "TYPE", dtInteger);
    Chars(firms, "EXCHANGE", 4);
    Chars(firms, "FIRMCODE", 12);

    negdeals = store.Tables()->Add(QStringLiteral("NEGDEALS"));
    Add(negdeals, "DEALNO", dtInteger);
    Add(negdeals, "DEALTIME", dtTime);
    Chars(negdeals, "SECBOARD", 4);
    Chars(negdeals, "SECCODE", 12);
    Chars(negdeals, "BUYSELL", 1);
    Add(negdeals, "PRICE", dtFixed);
    Add(negdeals, "QUANTITY", dtInteger);
    Add(negdeals, "BALANCE", dtInteger);
    Chars(negdeals, "STATUS", 1);
    Add(negdeals, "AUCTNO", dtInteger);
    negdeals->SetPrimaryKey(QStringLiteral("DEALNO"));

    book = store.Tables()->Add(QStringLiteral("NEGDEALBOOK"));
    BookColumns(book, false);
    aggregated = store.Tables()->Add(QStringLiteral("NEGDEAL_ORDERBOOK"));
    BookColumns(aggregated, true);

    levels = store.Tables()->Add(QStringLiteral("CBAUCTORDERS"));
    for (const char* name : {"AUCTNO", "LEVEL"})
      Add(levels, name, dtInteger);
    Chars(levels, "SECBOARD", 4);
    Chars(levels, "SECCODE", 12);
    Chars(levels, "BUYSELL", 1);
    for (const char* name : {"COUNT", "RUNNINGCOUNT"})
      Add(levels, name, dtInteger);
    Add(levels, "PRICE", dtFixed);
    for (const char* name : {"QUANTITY", "RUNNINGQUANTITY"})
      Add(levels, name, dtInt64);
    Add(levels, "WAPRICE", dtFixed);
  }
};

} // namespace tt_test
