// The boards' traded value accumulated from the securities' "VALTODAY" over a small store:
// exact decimal sums, growth only on updates (a fall adds nothing), the cached cross rate,
// the currency's rate (written into the cache), and the cases that add nothing.

#include "Core/MainForm/zoBaseMainFormTurnover.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromLatin1(text);
}

// BOARDS (CETS, TOM) with a decimal "VALTODAY", CURRENCY with USD at 90.5 per unit and JPY at
// 60 per 100, and SECURITIES with "VALTODAY" and, as asked, "CROSSRATE" and "CURRENCYID".
struct TTurnoverStore {
  TRvsStore store{S("KQ")};
  TRvsTable* boards = nullptr;
  TRvsTable* securities = nullptr;

  explicit TTurnoverStore(bool crossRate, bool currency) {
    RegisterFixedVariantType();
    boards = store.Tables()->Add(S("BOARDS"));
    boards->Columns()->Add(S("BOARDID"), dtChars)->SetLength(4);
    boards->Columns()->Add(S("VALTODAY"), dtFixed);
    boards->SetPrimaryKey(S("BOARDID"));
    boards->Insert({S("CETS"), Variant()});
    boards->Insert({S("TOM"), VarFixedCreate(TFixed(1000, 2))});
    TRvsTable* currencies = store.Tables()->Add(S("CURRENCY"));
    currencies->Columns()->Add(S("CURRCODE"), dtChars)->SetLength(4);
    currencies->Columns()->Add(S("CROSSRATE"), dtDouble);
    currencies->Columns()->Add(S("QUANTITY"), dtInteger);
    currencies->SetPrimaryKey(S("CURRCODE"));
    currencies->Insert({S("USD"), Variant(90.5), Variant(1)});
    currencies->Insert({S("JPY"), Variant(60.0), Variant(100)});
    securities = store.Tables()->Add(S("SECURITIES"));
    securities->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    securities->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    securities->Columns()->Add(S("VALTODAY"), dtFixed);
    if (crossRate)
      securities->Columns()->Add(S("CROSSRATE"), dtDouble);
    if (currency)
      securities->Columns()->Add(S("CURRENCYID"), dtChars)->SetLength(4);
  }

  TRvsRecord* Security(const char* board, const char* code, const Variant& value) {
    TRvsRecord* record = securities->Insert({S(board), S(code), value});
    return record;
  }
  QString BoardValue(const char* board) {
    TRvsRecord* record = boards->Find({S(board)});
    const Variant value = record->GetDataN(S("VALTODAY"));
    return value.IsNull() ? S("null") : VarToFixed(value).ToString();
  }
  // Numerically equal to `expected` ("null" for none): cells keep no trailing zeros.
  bool BoardIs(const char* board, const char* expected) {
    const Variant value = boards->Find({S(board)})->GetDataN(S("VALTODAY"));
    if (value.IsNull())
      return QLatin1String(expected) == QLatin1String("null");
    return QLatin1String(expected) != QLatin1String("null") &&
           VarToFixed(value) == TFixed::Parse(S(expected));
  }
  // The record's change posted as the refresh would, with the step in between.
  void Update(TRvsRecord* record, const TFixed& value) {
    record->Edit();
    record->SetDataN(S("VALTODAY"), VarFixedCreate(value));
    AddBoardTurnover(record, true);
    record->Post();
  }
};

TEST(BoardTurnover, SumsExactlyAndOnlyWhatGrew) {
  TTurnoverStore t(false, false);
  // Ten securities of 0.10 each.
  for (int i = 0; i < 10; ++i)
    AddBoardTurnover(t.Security("CETS", "S", VarFixedCreate(TFixed(10, 2))), false);
  EXPECT_TRUE(t.BoardIs("CETS", "1.00")) << t.BoardValue("CETS").toStdString();

  // Sums of 16 significant digits, more than a binary number carries through.
  TRvsRecord* usd = t.Security("TOM", "USD000TODTOM", VarFixedCreate(TFixed(123456789012345, 2)));
  AddBoardTurnover(usd, false);
  EXPECT_TRUE(t.BoardIs("TOM", "1234567890133.45")) << t.BoardValue("TOM").toStdString();
  struct TStep {
    TFixed value;
    const char* board;
  } const steps[] = {
      {TFixed(123456789112345, 2), "1234567891133.45"}, // grew by 1000.00
      {TFixed(123456789012345, 2), "1234567891133.45"}, // fell: unchanged
      {TFixed(123456789012346, 2), "1234567891133.46"}, // grew again by 0.01 from the fall
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.value.ToString().toStdString());
    t.Update(usd, step.value);
    EXPECT_TRUE(t.BoardIs("TOM", step.board)) << t.BoardValue("TOM").toStdString();
  }
  // An update from no value counts the whole value.
  TRvsRecord* fresh = t.Security("TOM", "EUR", Variant());
  t.Update(fresh, TFixed(500, 2));
  EXPECT_TRUE(t.BoardIs("TOM", "1234567891138.46")) << t.BoardValue("TOM").toStdString();
}

TEST(BoardTurnover, TheCrossRateOrTheCurrencysRate) {
  TTurnoverStore t(true, true);
  // A cached rate is taken as it is.
  TRvsRecord* cached = t.securities->Insert(
      {S("CETS"), S("A"), VarFixedCreate(TFixed(1000, 2)), Variant(2.5), S("USD")});
  AddBoardTurnover(cached, false);
  EXPECT_TRUE(t.BoardIs("CETS", "25.00")) << t.BoardValue("CETS").toStdString();
  // Without one, the currency's rate per unit, cached in the record.
  TRvsRecord* yen = t.securities->Insert(
      {S("CETS"), S("B"), VarFixedCreate(TFixed(10000, 2)), Variant(), S("JPY")});
  AddBoardTurnover(yen, false);
  EXPECT_TRUE(t.BoardIs("CETS", "85.00")) << t.BoardValue("CETS").toStdString();
  EXPECT_DOUBLE_EQ(yen->GetDataN(S("CROSSRATE")).AsDouble(), 0.6);
  TRvsRecord* dollar = t.securities->Insert(
      {S("CETS"), S("C"), VarFixedCreate(TFixed(333, 2)), Variant(), S("USD")});
  AddBoardTurnover(dollar, false);
  // 3.33 x 90.5 = 301.365, rounded half up at the value's scale.
  EXPECT_TRUE(t.BoardIs("CETS", "386.37")) << t.BoardValue("CETS").toStdString();
  // An unknown currency counts at 1.
  TRvsRecord* unknown = t.securities->Insert(
      {S("CETS"), S("D"), VarFixedCreate(TFixed(100, 2)), Variant(), S("XXX")});
  AddBoardTurnover(unknown, false);
  EXPECT_TRUE(t.BoardIs("CETS", "387.37")) << t.BoardValue("CETS").toStdString();
}

TEST(BoardTurnover, NothingWithoutAValueTableOrBoard) {
  TTurnoverStore t(false, false);
  AddBoardTurnover(t.Security("CETS", "A", Variant()), false);
  AddBoardTurnover(t.Security("NONE", "B", VarFixedCreate(TFixed(100, 2))), false);
  AddBoardTurnover(t.Security("CETS", "C", VarFixedCreate(TFixed(-100, 2))), false);
  AddBoardTurnover(t.Security("CETS", "D", VarFixedCreate(TFixed(0, 2))), false);
  AddBoardTurnover(nullptr, false);
  EXPECT_TRUE(t.BoardIs("CETS", "null")) << t.BoardValue("CETS").toStdString();
  EXPECT_TRUE(t.BoardIs("TOM", "10.00")) << t.BoardValue("TOM").toStdString();

  // A securities table without "VALTODAY".
  TRvsStore bare(S("BARE"));
  TRvsTable* boards = bare.Tables()->Add(S("BOARDS"));
  boards->Columns()->Add(S("BOARDID"), dtChars)->SetLength(4);
  boards->Columns()->Add(S("VALTODAY"), dtFixed);
  boards->SetPrimaryKey(S("BOARDID"));
  boards->Insert({S("CETS"), Variant()});
  TRvsTable* securities = bare.Tables()->Add(S("SECURITIES"));
  securities->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
  AddBoardTurnover(securities->Insert({S("CETS")}), false);
  EXPECT_TRUE(boards->Find({S("CETS")})->GetIsNullN(S("VALTODAY")));
}

} // namespace
