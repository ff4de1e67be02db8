// The buy/sell column's formatter: a swap's sides read as its legs, other rows as the column
// gives them.

#include "Currency/fqFormat.h"
#include "tests/Core/Quotes/QuotesBook.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <gtest/gtest.h>

namespace {

// Three formatters read the same column and differ in how they learn of a swap: byRow looks at
// each row's INSTRTYPE, while the two books are told once by a flag and ignore the row's type.
TEST(BuySellFormatter, ASwapsSidesReadAsItsLegs) {
  TRvsTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("BUYSELL"), dtString)->SetLength(1);
  table.Columns()->Add(QStringLiteral("INSTRTYPE"), dtString)->SetLength(1);
  TRvsColumn* side = table.Columns()->GetName(QStringLiteral("BUYSELL"));
  auto byRow = MakeInterface<TBuySellFormatter>(side, QStringLiteral("INSTRTYPE"));
  auto swapBook = MakeInterface<TBuySellFormatter>(side, true);
  auto spotBook = MakeInterface<TBuySellFormatter>(side, false);
  struct Case {
    const char* side;
    const char* type;
    const char* byRow;
    const char* swapBook;
    const char* spotBook;
  };
  // A swap's text names the opposite side first and the row's own side last, so B reads "S/B". The
  // B/C row separates the formatters: byRow sees no swap and gives "B", but the swap book still
  // gives "S/B".
  const Case cases[] = {
      {"B", "W", "S/B", "S/B", "B"},
      {"S", "W", "B/S", "B/S", "S"},
      {"B", "C", "B", "S/B", "B"},
      // Not a side: the column's own text also in a swap book.
      {"X", "W", "X", "X", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side) + c.type);
    TRvsRecord* row = table.Insert({QString::fromLatin1(c.side), QString::fromLatin1(c.type)});
    const Variant value = row->GetDataC(side);
    EXPECT_EQ(byRow->FormatValue(side, row, value), QLatin1String(c.byRow));
    EXPECT_EQ(swapBook->FormatValue(side, row, value), QLatin1String(c.swapBook));
    EXPECT_EQ(spotBook->FormatValue(side, row, value), QLatin1String(c.spotBook));
    // The hint is empty exactly when the shown text equals the raw side: B with W becomes "S/B"
    // and has a hint, X with W stays "X" and has none.
    EXPECT_EQ(byRow->GetHint(side, row).isEmpty(), QLatin1String(c.byRow) == QLatin1String(c.side));
  }
  // The texts are keyed: a translation of "SwapOperation" words the legs.
  TConsts::Instance().SetValue(QStringLiteral("SwapOperation"), QStringLiteral("%s then %s"));
  TRvsRecord* row = table.Insert({QStringLiteral("B"), QStringLiteral("W")});
  EXPECT_EQ(byRow->FormatValue(side, row, row->GetDataC(side)), QStringLiteral("S then B"));
  // The texts live in a shared instance, so the pattern is put back for tests that run later in
  // the same process. The EXPECT above does not leave the function on failure, so this line is
  // still reached.
  TConsts::Instance().SetValue(QStringLiteral("SwapOperation"), QStringLiteral("%s/%s"));
}

TEST(BookSideFormats, ASwapBookCaptionsItsSidesAsLegs) {
  TConsts::Instance().SetValue(QStringLiteral("BuyShortFormat"), QStringLiteral("(B) %s"));
  TConsts::Instance().SetValue(QStringLiteral("SellShortFormat"), QStringLiteral("(S) %s"));
  quotes_test::TQuotesBook book(false);
  book.Quote("S", "0.0520", 10);
  book.Quote("B", "0.0500", 15);
  book.Build(qmClassic);
  // Collects the labels of the QUANTITY columns, buy side first and then sell side, which fixes
  // the order of the expected pairs. The book is captured by reference, so each call reads the
  // columns as they are at that moment.
  const auto captions = [&] {
    std::vector<std::string> texts;
    for (const std::vector<TRvsColumn*>* side : {&book.quotes.QuotesB(), &book.quotes.QuotesS()})
      for (TRvsColumn* column : *side)
        if (column->Name().startsWith(u"QUANTITY"))
          texts.push_back(column->DisplayLabel().toStdString());
    return texts;
  };
  // Applied after a build, the formats must relabel the columns that already exist. The side
  // inside the keyed text is exchanged for its legs: "(B) %s" gives "(S/B) QUANTITY".
  ApplyBookSideFormats(book.quotes, true);
  EXPECT_EQ(captions(), (std::vector<std::string>{"(S/B) QUANTITY", "(B/S) QUANTITY"}));
  // The next build takes them too; a spot book the plain ones.
  book.Build(qmClassic);
  EXPECT_EQ(captions(), (std::vector<std::string>{"(S/B) QUANTITY", "(B/S) QUANTITY"}));
  // No build follows, so the plain captions must return on the existing columns.
  ApplyBookSideFormats(book.quotes, false);
  EXPECT_EQ(captions(), (std::vector<std::string>{"(B) QUANTITY", "(S) QUANTITY"}));
}

} // namespace
