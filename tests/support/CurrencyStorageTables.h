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

#include <initializer_list>

namespace tt_test {

struct TCurrencyStorageTables {
  TRvsTable* auctStats = nullptr;
  TRvsTable* firms = nullptr;
  TRvsTable* negdeals = nullptr;
  TRvsTable* book = nullptr;
  TRvsTable* aggregated = nullptr;
  TRvsTable* levels = nullptr;

  // A column: its name, type and, for text, length.
  struct TColumnSpec {
    const char* Name;
    TRvsDataType Type;
    int Length = 0;
  };
  static void AddColumns(TRvsTable* table, std::initializer_list<TColumnSpec> columns) {
    for (const TColumnSpec& spec : columns) {
      TRvsColumn* column = table->Columns()->Add(QString::fromLatin1(spec.Name), spec.Type);
      if (spec.Type == dtChars)
        column->SetLength(spec.Length);
    }
  }
  // The columns of a book row: DEALNO (the book's own rows only), SECBOARD, SECCODE, BUYSELL,
  // PRICE and QUANTITY.
  static void BookColumns(TRvsTable* table, bool aggregated) {
    if (!aggregated)
      AddColumns(table, {{"DEALNO", dtInteger}});
    AddColumns(table, {{"SECBOARD", dtChars, 4},
                       {"SECCODE", dtChars, 12},
                       {"BUYSELL", dtChars, 1},
                       {"PRICE", aggregated ? dtDouble : dtFixed},
                       {"QUANTITY", aggregated ? dtInt64 : dtInteger}});
  }

  explicit TCurrencyStorageTables(TRvsStore& store, bool withAuctNo = true) {
    RegisterFixedVariantType();
    auctStats = store.Tables()->Add(QStringLiteral("AUCTSTATS"));
    if (withAuctNo)
      AddColumns(auctStats, {{"AUCTNO", dtInteger}});
    AddColumns(auctStats, {{"SECBOARD", dtChars, 4},
                           {"SECCODE", dtChars, 12},
                           {"PERIOD", dtChars, 1},
                           {"STARTTIME", dtTime},
                           {"ENDTIME", dtTime},
                           {"STATUS", dtChars, 1},
                           {"BUYSELL", dtChars, 1}});
    firms = store.Tables()->Add(QStringLiteral("FIRMS"));
    AddColumns(firms, {{"FIRMID", dtChars, 12},
                       {"FIRMNAME", dtChars, 30},
                       {"TYPE", dtInteger},
                       {"EXCHANGE", dtChars, 4},
                       {"FIRMCODE", dtChars, 12}});
    negdeals = store.Tables()->Add(QStringLiteral("NEGDEALS"));
    AddColumns(negdeals, {{"DEALNO", dtInteger},
                          {"DEALTIME", dtTime},
                          {"SECBOARD", dtChars, 4},
                          {"SECCODE", dtChars, 12},
                          {"BUYSELL", dtChars, 1},
                          {"PRICE", dtFixed},
                          {"QUANTITY", dtInteger},
                          {"BALANCE", dtInteger},
                          {"STATUS", dtChars, 1},
                          {"AUCTNO", dtInteger}});
    negdeals->SetPrimaryKey(QStringLiteral("DEALNO"));
    book = store.Tables()->Add(QStringLiteral("NEGDEALBOOK"));
    BookColumns(book, false);
    aggregated = store.Tables()->Add(QStringLiteral("NEGDEAL_ORDERBOOK"));
    BookColumns(aggregated, true);
    levels = store.Tables()->Add(QStringLiteral("CBAUCTORDERS"));
    AddColumns(levels, {{"AUCTNO", dtInteger},
                        {"LEVEL", dtInteger},
                        {"SECBOARD", dtChars, 4},
                        {"SECCODE", dtChars, 12},
                        {"BUYSELL", dtChars, 1},
                        {"COUNT", dtInteger},
                        {"RUNNINGCOUNT", dtInteger},
                        {"PRICE", dtFixed},
                        {"QUANTITY", dtInt64},
                        {"RUNNINGQUANTITY", dtInt64},
                        {"WAPRICE", dtFixed}});
  }
};

} // namespace tt_test
