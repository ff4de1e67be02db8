#include "Core/TransDialogs/zoTransMinStep.h"

#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

namespace {

TFixed F(const char* text) {
  return StrToFixed(QString::fromLatin1(text));
}

} // namespace

TEST(TransMinStep, APriceOffTheStepIsFound) {
  struct Case {
    const char* price;
    const char* base;
    const char* step;
    int decimals;
    bool onStep;
  };
  const Case cases[] = {
      {"92.5025", "0", "0.0025", 4, true},  {"92.5010", "0", "0.0025", 4, false},
      {"10.02", "0", "0.05", 2, false},     {"10.05", "0", "0.05", 2, true},
      {"10.07", "0.02", "0.05", 2, true},   // counted from the increment base
      {"-10.05", "0", "0.05", 2, true},     // negative prices too
      {"10.00005", "0", "0.0001", 4, true}, // ties to even: 100000.5 -> 100000
      {"10.00015", "0", "0.0002", 4, true}, // 100001.5 -> 100002
      {"10.01", "0", "0.05", 16, true},     // decimals out of range pass
      {"10.01", "0", "0.00001", 2, true},   // a step that rounds to zero passes
      {"10.125", "0", "0.025", 2, true},    // 1012 on a step of 2 (0.025 scaled, ties to even)
      {"10.13", "0", "0.025", 2, false},    // 1013 is off it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(PriceOnMinStep(F(c.price), F(c.base), F(c.step), c.decimals), c.onStep);
  }
}

TEST(TransMinStep, AnOffStepPriceIsEnteredOnlyWhenConfirmed) {
  tt_test::ScriptedTaskDialogs dialogs;
  EXPECT_TRUE(CheckMinStep(nullptr, F("10.05"), F("0"), F("0.05"), 2));
  EXPECT_TRUE(dialogs.Questions().empty());
  dialogs.Answer(mrYes, QStringLiteral("not a multiple of min. price step"));
  EXPECT_TRUE(CheckMinStep(nullptr, F("10.02"), F("0"), F("0.05"), 2));
  dialogs.Answer(mrNo);
  EXPECT_FALSE(CheckMinStep(nullptr, F("10.02"), F("0"), F("0.05"), 2));
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_TRUE(dialogs.Questions()[1].Text.contains(u"minimum price change step: 0.05"));
}
