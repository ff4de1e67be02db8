// The amount filler over real tables: an empty AMOUNT becomes the exact decimal product of
// QUANTITY and the lot size, a set AMOUNT is kept, CURRCODE follows the security, unknown
// securities and missing columns leave rows alone.

#include "Currency/fqAmountFiller.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Runs the amount filler on two small tables in memory, securities with a lot size and a currency,
// and orders whose amount and currency are to be filled. The first two tests bind a filler to the
// pair, insert rows through Order(), call FillRow() on them and read the rows back. The last one
// checks that a filler without the columns or the table it needs says so through Usable().
struct TTables {
  TRvsTable securities{QStringLiteral("SECURITIES")};
  TRvsTable orders{QStringLiteral("ORDERS")};

  TTables() {
    // Comes first, because the rows below carry fixed-point numbers in variants.
    RegisterFixedVariantType();
    securities.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    securities.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    securities.Columns()->Add(QStringLiteral("LOTSIZE"), dtFixed);
    securities.Columns()->Add(QStringLiteral("CURRENCYID"), dtChars)->SetLength(4);
    // Values stand in the order in which the columns were added.
    securities.Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"),
                       TFixed::Parse(QStringLiteral("1000")), QStringLiteral("RUB")});
    securities.Insert({QStringLiteral("CETS"), QStringLiteral("GLDRUB_TOM"),
                       TFixed::Parse(QStringLiteral("0.1")), QStringLiteral("RUB")});
    orders.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    orders.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    orders.Columns()->Add(QStringLiteral("QUANTITY"), dtFixed);
    orders.Columns()->Add(QStringLiteral("AMOUNT"), dtFixed);
    orders.Columns()->Add(QStringLiteral("CURRCODE"), dtChars)->SetLength(4);
  }
  // CURRCODE is inserted empty in every row, so a currency found there later was put there by the
  // filler. AMOUNT is empty too unless the caller gives one.
  TRvsRecord* Order(const char* code, const char* quantity, const Variant& amount = Variant()) {
    return orders.Insert({QStringLiteral("CETS"), QString::fromLatin1(code),
                          TFixed::Parse(QString::fromLatin1(quantity)), amount, Variant()});
  }
};

TEST(AmountFiller, FillsEmptyAmountsExactlyAndKeepsSetOnes) {
  TTables t;
  TAmountFiller filler(&t.orders, &t.securities);
  ASSERT_TRUE(filler.Usable());
  // The currency is checked apart from the amount: the row with 42 set keeps it, not 7 times 1000,
  // and still gets RUB.
  struct TCase {
    const char* Code;
    const char* Quantity;
    Variant Amount;
    const char* Expected; // empty: AMOUNT stays null
    const char* Currency;
  };
  const TCase cases[] = {
      {"USD000UTSTOM", "7", Variant(), "7000", "RUB"},
      // 3.3 lots of 0.1: exact in decimals, 0.33000000000000002 in binary.
      {"GLDRUB_TOM", "3.3", Variant(), "0.33", "RUB"},
      {"USD000UTSTOM", "7", Variant(TFixed(42)), "42", "RUB"},
      {"UNKNOWN", "7", Variant(), "", ""},
  };
  for (const TCase& c : cases) {
    TRvsRecord* row = t.Order(c.Code, c.Quantity, c.Amount);
    filler.FillRow(row);
    if (*c.Expected == 0) {
      EXPECT_TRUE(row->GetIsNullN(QStringLiteral("AMOUNT"))) << c.Code;
    } else {
      // Compared as fixed-point numbers, so 0.33 has to match exactly and the way it is written
      // does not matter.
      EXPECT_EQ(TFixed(row->GetDataN(QStringLiteral("AMOUNT"))),
                TFixed::Parse(QString::fromLatin1(c.Expected)))
          << c.Code;
    }
    EXPECT_EQ(VarToStr(row->GetDataN(QStringLiteral("CURRCODE"))).trimmed(),
              QString::fromLatin1(c.Currency))
        << c.Code;
  }
}

// A code with a trailing blank is another value, and another security: the key holds the
// value as the column holds it, so neither takes the other's lot.
TEST(AmountFiller, CodesThatDifferOnlyInBlanksAreTwoSecurities) {
  TTables t;
  t.securities.Insert({QStringLiteral("CETS"), QStringLiteral("EUR_TOM"),
                       TFixed::Parse(QStringLiteral("10")), QStringLiteral("RUB")});
  t.securities.Insert({QStringLiteral("CETS"), QStringLiteral("EUR_TOM "),
                       TFixed::Parse(QStringLiteral("100")), QStringLiteral("RUB")});
  TAmountFiller filler(&t.orders, &t.securities);
  // Two lots each: 2 x 10 is 20 and 2 x 100 is 200, so a lot size taken from the other security
  // shows in the amount.
  for (const auto& [code, amount] : {std::pair{"EUR_TOM", "20"}, std::pair{"EUR_TOM ", "200"}}) {
    SCOPED_TRACE(code);
    TRvsRecord* row = t.Order(code, "2");
    filler.FillRow(row);
    EXPECT_EQ(TFixed(row->GetDataN(QStringLiteral("AMOUNT"))),
              TFixed::Parse(QString::fromLatin1(amount)));
  }
}

TEST(AmountFiller, MissingColumnsLeaveItUnusable) {
  TTables t;
  TRvsTable bare{QStringLiteral("TRADES")};
  // Only SECBOARD is there, without the code, quantity, amount and currency columns, and that
  // alone makes the filler unusable.
  bare.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  TAmountFiller filler(&bare, &t.securities);
  EXPECT_FALSE(filler.Usable());
  TAmountFiller none(nullptr, &t.securities);
  EXPECT_FALSE(none.Usable());
  // Has no expectation after it: the call passes by returning, with neither a table nor a row to
  // work on.
  none.FillRow(nullptr);
}

} // namespace
