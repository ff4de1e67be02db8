/*
 * Checks an ordinally sorted string list, the splitting of texts at a pipe, two start-up switches
 * and a fixed table of GetSystemMetrics values. Most checks run over a table of inputs and print
 * the failing input. The switch test changes process-wide state: InitializeBaseUtils stores what
 * IsDebugMode and SkipSplash later report, so the test resets it at the end.
 */
#include "libraries/TarvoLocale/Source/zoBaseUtils.h"
#include "libraries/TarvoLocale/Source/zoFmxConsts.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(TFastStringList, KeepsOrdinalOrderAndFindsExactly) {
  TFastStringList list;
  EXPECT_TRUE(list.Sorted());
  for (const char* text : {"a", "B", "A", "b", "_", "Я", "я"})
    list.Add(text);
  // Code unit order: 'A' (0x41) < 'B' < '_' (0x5F) < 'a' < 'b' < 'Я' (0x42F) < 'я' (0x44F).
  EXPECT_EQ(list.ToStringList(), (QStringList{"A", "B", "_", "a", "b", "Я", "я"}));

  // On a miss Find returns the place where the text would be inserted: "Z" gives 2, between "B"
  // and "_", and the last Cyrillic miss gives 7, past the end.
  const struct {
    const char* text;
    bool found;
    int index;
  } cases[] = {{"A", true, 0},   {"B", true, 1},  {"_", true, 2},  {"a", true, 3},
               {"b", true, 4},   {"Я", true, 5},  {"я", true, 6},  {"", false, 0},
               {"AA", false, 1}, {"c", false, 5}, {"ё", false, 7}, {"Z", false, 2}};
  for (const auto& c : cases) {
    // Reset to an impossible index for each case, so a Find that does not write it on a miss is
    // noticed.
    int index = -1;
    EXPECT_EQ(list.Find(QString::fromUtf8(c.text), index), c.found) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST(TFastStringList, CaseDiffersOnlyInCase) {
  TFastStringList list;
  for (const char* text : {"A", "B", "a"})
    list.Add(text);
  int index = -1;
  EXPECT_FALSE(list.Find("b", index)); // 'B' is not 'b'
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(list.Find("B", index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(list.Find("a", index));
  EXPECT_EQ(index, 2);
  // Adding an equal line is ignored; a line differing in case is not equal.
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(list.ToStringList(), (QStringList{"A", "B", "a", "b"}));
  EXPECT_EQ(list.IndexOf("b"), 3);
}

TEST(TFastStringList, AcceptedDuplicatesFindTheFirst) {
  TFastStringList list;
  // Set before the first line is added; by default the list drops equal lines.
  list.Duplicates = dupAccept;
  for (const char* text : {"k", "k", "k", "a", "z", "k"})
    list.AddObject(text, nullptr);
  int index = -1;
  EXPECT_TRUE(list.Find("k", index));
  // Sorted, the list is a, k, k, k, k, z, so the first of the equal lines is at 1; a binary search
  // must step back to it.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.Count(), 6);
}

TEST(PipePart, SplitsAtTheFirstPipe) {
  // A text without a pipe serves as both parts, while "caption|" has an empty second part. Later
  // pipes stay in the second part.
  const struct {
    const char* text;
    const char* before;
    const char* after;
  } cases[] = {{"Caption|Hint", "Caption", "Hint"}, {"a|b|c", "a", "b|c"},
               {"no pipe", "no pipe", "no pipe"},   {"|hint", "", "hint"},
               {"caption|", "caption", ""},         {"", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(PipePart(c.text), c.before) << c.text;
    EXPECT_EQ(PipePart(c.text, true), c.after) << c.text;
  }
}

TEST(StartupFlags, DebugAndSplashSwitches) {
  // A switch is a whole word after "-" or "/", in any case, and the first argument is skipped as
  // the program name.
  const struct {
    QStringList arguments;
    bool debug;
    bool skipSplash;
  } cases[] = {
      {{"tradeterm"}, false, false},
      {{"tradeterm", "-debug"}, true, false},
      {{"tradeterm", "/DEBUG"}, true, false},
      {{"tradeterm", "-user", "x", "-Debug"}, true, false},
      {{"tradeterm", "debug"}, false, false}, // not a switch
      {{"tradeterm", "--debug"}, false, false},
      {{"tradeterm", "-debugger"}, false, false},
      {{"-debug"}, false, false}, // the program itself is not an argument
      {{"tradeterm", "-nss"}, false, true},
      {{"tradeterm", "/NSS", "-debug"}, true, true},
      {{"tradeterm", "nss"}, false, false},
      {{"-nss"}, false, false},
  };
  for (const auto& c : cases) {
    // Each call must replace both flags: the case "debug" follows one that switched debugging on.
    InitializeBaseUtils(c.arguments);
    EXPECT_EQ(IsDebugMode(), c.debug) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(SkipSplash(), c.skipSplash) << c.arguments.join(' ').toStdString();
  }
  InitializeBaseUtils({});
}

TEST(GetSystemMetrics, FixedValuesAndUnknownIndexes) {
  const struct {
    int index;
    int value;
  } cases[] = {{2, 17}, {3, 17}, {20, 17}, {21, 17}, {32, 4}, {33, 4}, {71, 15}};
  for (const auto& c : cases)
    EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  // Apart from 0 and -1 these are the neighbours of known indexes, so a test for a range instead
  // of exact values would fail.
  for (int index : {0, 1, 4, 19, 22, 31, 34, 70, 72, -1}) {
    try {
      GetSystemMetrics(index);
      ADD_FAILURE() << index;
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), "Metric not implemented");
    }
  }
}

} // namespace
