/*
 * Pins down the text helpers and the growable memory stream on small inputs with known answers.
 * The character tables come first, because the ANSI comparisons are expected to agree with their
 * order, by rank with or without case. The sorted search depends on a list ordered with the same
 * comparison and case setting. The stream test is one running sequence: each read or seek starts
 * from the position the previous call left.
 */
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"
#include "libraries/Rvs/Source/Data/RvsStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

TEST(RvsCharTablesTest, RanksArePermutationsThatFollowTheCollation) {
  const TRvsCharTables& t = RvsCharTables();
  // A set drops duplicates, so 256 entries mean that no two of those ranks are equal and different
  // bytes never tie when case counts.
  std::set<int> ranks(std::begin(t.Rank), std::end(t.Rank));
  EXPECT_EQ(ranks.size(), 256u);
  EXPECT_EQ(t.Rank[0], 0);
  // Upper case: ASCII and Cyrillic, ё to Ё; byte 0 stays.
  EXPECT_EQ(t.Upper[uint8_t('a')], uint8_t('A'));
  EXPECT_EQ(t.Upper[0xE0], 0xC0); // а -> А
  EXPECT_EQ(t.Upper[0xB8], 0xA8); // ё -> Ё
  EXPECT_EQ(t.Upper[uint8_t('1')], uint8_t('1'));
  EXPECT_EQ(t.Upper[0], 0);
  EXPECT_EQ(t.Text[0xC6], QStringLiteral("Ж"));
  // The alphabet in order, each lower-case letter next to its capital.
  const uint8_t alphabet[] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xB8, 0xE6, 0xFF};
  for (size_t i = 1; i < std::size(alphabet); ++i)
    EXPECT_LT(t.Rank[alphabet[i - 1]], t.Rank[alphabet[i]]) << i;
  EXPECT_LT(t.Rank[uint8_t('a')], t.Rank[uint8_t('b')]);
  EXPECT_LT(t.Rank[uint8_t('b')], t.Rank[uint8_t('C')]);
  EXPECT_NE(t.Rank[uint8_t('a')], t.Rank[uint8_t('A')]);
  EXPECT_EQ(t.RankNoCase[uint8_t('a')], t.RankNoCase[uint8_t('A')]);
  EXPECT_EQ(t.RankNoCase[0xFF], t.RankNoCase[0xDF]);
}

TEST(RvsStrUtilsTest, AnsiComparisonsAndSearches) {
  EXPECT_LT(CompareBytes("ab", 2, "abc", 3), 0);
  // 0xE0 must count as 224, above 'a' at 97; compared as a signed char it would be -32 and sort
  // first.
  EXPECT_GT(CompareBytes("\xE0", 1, "a", 1), 0); // bytewise
  EXPECT_EQ(CompareAnsi("ABC", 3, "abc", 3, true), 0);
  EXPECT_NE(CompareAnsi("ABC", 3, "abc", 3, false), 0);
  EXPECT_LT(CompareAnsi("ab", 2, "abc", 3, false), 0);
  EXPECT_EQ(CompareAnsi("abX", "abY", 2, false), 0);
  EXPECT_LT(CompareAnsiChar('a', 'b', false), 0);
  EXPECT_EQ(FindAnsiText("Hello \xCC\xE8\xF0", 9, "\xEC\xC8\xD0", 3), 6); // "Мир" / "мИР"
  EXPECT_EQ(FindAnsiText("abc", 3, "abcd", 4), -1);
  EXPECT_EQ(FindAnsiByte("abc", 3, 'c'), 2);
  EXPECT_EQ(FindAnsiByte("abc", 3, 'z'), -1);

  std::vector<QByteArray> sorted = {"b", "A", "a", "c", "B"};
  // The order must come from the comparison the search uses, ignoring case. "b" and "B" tie here
  // and may land either way round, so the checks below fold case instead of expecting one
  // spelling.
  std::sort(sorted.begin(), sorted.end(), [](const QByteArray& x, const QByteArray& y) {
    return CompareAnsi(x.constData(), int(x.size()), y.constData(), int(y.size()), true) < 0;
  });
  const int found = FindSortedAnsi(sorted, "B", 1, true);
  ASSERT_GE(found, 0);
  EXPECT_EQ(sorted[size_t(found)].toUpper(), "B");
  EXPECT_TRUE(found == 0 || sorted[size_t(found - 1)].toUpper() != "B"); // the first equal one
  EXPECT_EQ(FindSortedAnsi(sorted, "d", 1, true), -1);
}

TEST(RvsStrUtilsTest, WideHelpersFoldOnlyAscii) {
  EXPECT_EQ(StrLenW(u"abc"), 3);
  EXPECT_EQ(StrICompW(u"abc", u"ABC"), 0);
  // Cyrillic letters differing in case stay different here, unlike in FindAnsiText above.
  EXPECT_NE(StrICompW(u"жук", u"ЖУК"), 0);
  EXPECT_LT(StrCompW(u"ab", u"abc"), 0);
  EXPECT_EQ(StrLCompW(u"abX", u"abY", 2), 0);
  EXPECT_EQ(StrLICompW(u"ABx", u"aby", 2), 0);
}

TEST(RvsStrUtilsTest, SplitAndJoin) {
  struct Case {
    const char* text;
    const char* separator;
    QStringList lines;
  };
  const Case cases[] = {
      {"", ";", {}},
      {"a;b;c", ";", {"a", "b", "c"}},
      {"a;;b;", ";", {"a", "", "b"}},
      // The rest of a longer separator starts the next piece.
      {"a<>b", "<>", {"a", ">b"}},
      {"a", ";", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringList list;
    // The old line must be gone after the split, even when the text is empty and yields no lines.
    list.Add(QStringLiteral("old"));
    SplitText(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), list);
    EXPECT_EQ(list.ToStringList(), c.lines);
  }
  TStringList list;
  for (const char* line : {"a", "", "b", ""})
    list.Add(QString::fromUtf8(line));
  // Empty lines are skipped together with their separator, so joining does not undo a split that
  // kept an empty piece.
  EXPECT_EQ(JoinText(list, QStringLiteral(", ")), QStringLiteral("a, b"));
}

TEST(RvsStreamsTest, CapacityGrowsInLargeSteps) {
  EXPECT_EQ(TFastMemoryStream::Granularity(0), 1 << 15);
  EXPECT_EQ(TFastMemoryStream::Granularity(1 << 18), 1 << 16);
  EXPECT_EQ(TFastMemoryStream::Granularity(int64_t(1) << 30), 1 << 20);

  TFastMemoryStream stream;
  const char chunk[100] = "data";
  stream.Write(chunk, 100);
  EXPECT_EQ(stream.Capacity(), 1 << 15);
  EXPECT_EQ(stream.Size(), 100);
  // With the first write this makes 401 * 100 = 40100 bytes, past the first 32768, so one further
  // step to 65536 is enough. The first allocation counts as a reallocation too, hence two.
  for (int i = 0; i < 400; ++i)
    stream.Write(chunk, 100);
  EXPECT_EQ(stream.Size(), 40100);
  EXPECT_EQ(stream.Capacity(), 2 << 15);
  EXPECT_EQ(stream.Reallocations(), 2);

  stream.SetPosition(0);
  char back[5] = {};
  EXPECT_EQ(stream.Read(back, 4), 4);
  EXPECT_STREQ(back, "data");
  stream.Seek(-2, TFastMemoryStream::soEnd);
  EXPECT_EQ(stream.Read(back, 10), 2);
  // The short read before this stopped at the end, so the unchanged position equals the size.
  EXPECT_EQ(stream.Seek(-100, TFastMemoryStream::soBeginning), stream.Size()); // refused
  stream.SetCapacity(0);
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
}

} // namespace
