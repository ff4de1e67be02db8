/*
 * Tests the comparison and upper-casing of Windows-1251 byte strings, then the string list that
 * sorts and searches by that comparison. The comparison is checked for a fixed order that locales
 * do not move and for consistency over random strings, because the checks of sorted lists use it
 * as their yardstick. The list is then driven in two ways: by small scenarios with exact expected
 * lines, and by a long random run kept in step with a plain vector as the model. After every step
 * of that run a shared helper reads the list through its public calls and compares it with the
 * model.
 */
#include "libraries/Rvs/Source/Data/AnsiStrings.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/ErrorText.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <random>

namespace {

// Windows-1251 bytes of a few letters.
const QByteArray kCyrA = "\xE0";     // а
const QByteArray kCyrB = "\xE1";     // б
const QByteArray kCyrBigA = "\xC0";  // А
const QByteArray kCyrYe = "\xE5";    // е
const QByteArray kCyrYo = "\xB8";    // ё
const QByteArray kCyrZhe = "\xE6";   // ж
const QByteArray kCyrBigYa = "\xDF"; // Я

// Comparison functions promise a sign, not a size, so results are reduced to -1, 0 or 1 before
// they are negated or matched against each other.
int Sign(int value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Copies the lines by position, so a whole list can be matched in one assertion and the enumerator
// has something independent to be checked against.
std::vector<QByteArray> Lines(const TAnsiStrings& list) {
  std::vector<QByteArray> lines;
  lines.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list[i]);
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The collation

TEST(AnsiCompareTest, OrderIsTheFixedCollationNotTheBytes) {
  // Each row is in ascending order. Byte order would put Я (0xDF) before а (0xE0), ё (0xB8)
  // before а, and А (0xC0) before а.
  const std::vector<std::vector<QByteArray>> ascending = {
      {"1", "a", "B", "z"},
      {"1", kCyrA, kCyrB, kCyrYe, kCyrYo, kCyrZhe, kCyrBigYa},
      {"a", "A", "b"},
      {kCyrA, kCyrBigA, kCyrB},
      {"abc", "abcd", "abd"},
      // The Russian rules put Cyrillic letters before Latin ones.
      {kCyrBigYa, "a", "z"},
      // Punctuation sorts before letters, and a hyphen is no ignorable character.
      {"-", "a"},
      {"co-op", "coop"},
  };
  // Run once per locale setup. Only neighbours in a row are compared, in both directions; that the
  // order carries over to distant strings is left to the random test below.
  const auto check = [&](const char* where) {
    SCOPED_TRACE(where);
    for (const auto& row : ascending) {
      // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap to a huge value
      // for an empty row.
      for (size_t i = 0; i + 1 < row.size(); ++i) {
        // The trace shows hex because single Windows-1251 bytes are not valid UTF-8 and could not
        // be read in the test output.
        SCOPED_TRACE(row[i].toHex().toStdString() + " < " + row[i + 1].toHex().toStdString());
        EXPECT_LT(AnsiCompareStr(row[i], row[i + 1]), 0);
        EXPECT_GT(AnsiCompareStr(row[i + 1], row[i]), 0);
      }
    }
    EXPECT_LT(AnsiCompareText(kCyrA, kCyrBigYa), 0);
    EXPECT_EQ(AnsiCompareText("a", "A"), 0);
    EXPECT_EQ(AnsiCompareText(kCyrA, kCyrBigA), 0);
    EXPECT_EQ(AnsiCompareText(kCyrYo, "\xA8"), 0); // ё and Ё
    EXPECT_LT(AnsiCompareText("A", "b"), 0);
    EXPECT_EQ(AnsiCompareStr("same", "same"), 0);
  };
  check("default locale");
  // The process locale and Qt's default locale do not move the order.
  const QLocale saved;
  // The saved locale was constructed before this call and so still holds the earlier default,
  // which is put back at the end because the default is shared by the whole process.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  std::setlocale(LC_ALL, "C");
  check("C and English");
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  check("Swedish");
  QLocale::setDefault(saved);
}

// The literals are split after \x01 because a hex escape swallows every hex digit that follows:
// "\x01b" would be the single byte 0x1B, not 0x01 and a letter.
TEST(AnsiCompareTest, ZeroOnlyForEqualStrings) {
  // Strings the collation ranks alike (ignorable control bytes) are still told apart, so a
  // sorted list with duplicates ignored never drops a different string.
  EXPECT_NE(AnsiCompareStr("a\x01"
                           "b",
                           "ab"),
            0);
  // Telling the strings apart is not enough: swapping the arguments must flip the sign, or a sort
  // would get contradictory answers.
  EXPECT_EQ(Sign(AnsiCompareStr("a\x01"
                                "b",
                                "ab")),
            -Sign(AnsiCompareStr("ab", "a\x01"
                                       "b")));
  EXPECT_NE(AnsiCompareText("a\x01"
                            "b",
                            "AB"),
            0);
  // With the control byte on both sides the strings differ in case alone, so the text comparison
  // has to give zero again.
  EXPECT_EQ(AnsiCompareText("a\x01"
                            "b",
                            "A\x01"
                            "B"),
            0);
  // Case is not one fixed offset in this code page: 0xE0 goes to 0xC0, 0x20 lower, but 0xB8 goes
  // to 0xA8, only 0x10 lower. The digit passes through unchanged.
  EXPECT_EQ(AnsiUpperCase("ab\xE0\xB8\xFF"
                          "1"),
            QByteArray("AB\xC0\xA8\xDF"
                       "1"));
}

// A sort relies on a consistent order: check antisymmetry and transitivity over random
// strings of Latin, Cyrillic, digits, punctuation and control bytes.
TEST(AnsiCompareTest, IsATotalPreorder) {
  const QByteArray alphabet = QByteArray("aAbB1-' .\x01\x7F") + "\xE0\xC0\xE5\xB8\xA8\xE6\xDF\xFF";
  // A fixed seed gives the same strings on every run, so a failure can be repeated.
  std::mt19937 rng(17);
  std::vector<QByteArray> strings;
  for (int i = 0; i < 120; ++i) {
    QByteArray s;
    // Lengths run from 0 to 3, which brings in empty strings and makes repeats and common prefixes
    // likely.
    const int length = int(rng() % 4);
    for (int k = 0; k < length; ++k)
      s += alphabet[qsizetype(rng() % unsigned(alphabet.size()))];
    strings.push_back(s);
  }
  for (auto compare : {&AnsiCompareStr, &AnsiCompareText}) {
    const size_t n = strings.size();
    // The signs of all 120 * 120 pairs are computed once; the triple loop below then reads this
    // table instead of calling the comparison again. Entry i * n + j holds string i against string
    // j.
    std::vector<int> result(n * n);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j)
        result[i * n + j] = Sign(compare(strings[i], strings[j]));
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) {
        // With i equal to j this demands that a result be its own negative, so every string must
        // compare as zero with itself.
        ASSERT_EQ(result[i * n + j], -result[j * n + i]);
        if (result[i * n + j] > 0)
          continue;
        for (size_t k = 0; k < n; ++k) {
          // Where i <= j and j <= k, i <= k must follow. Ties are included on purpose: together
          // with the antisymmetry above, this also makes "ranks equal" carry over from pair to
          // pair.
          if (result[j * n + k] <= 0) {
            ASSERT_LE(result[i * n + k], 0)
                << strings[i].toHex().toStdString() << " " << strings[j].toHex().toStdString()
                << " " << strings[k].toHex().toStdString();
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TAnsiStringList

using TCompare = int (*)(QByteArrayView, QByteArrayView);

// The string list keeps no check of its own, so a sorted list's invariants are read through
// its public face: the count against its enumeration and the model, the order under the
// list's own comparison (strict when duplicates are ignored), and Find and IndexOf agreeing on
// the place of every string; no line gains an object.
::testing::AssertionResult SortedListHolds(const TAnsiStringList& list,
                                           const std::vector<QByteArray>& model, TCompare compare) {
  const int count = list.Count();
  if (!list.Sorted())
    return ::testing::AssertionFailure() << "no longer sorted";
  if (count != int(model.size()))
    return ::testing::AssertionFailure() << "count " << count << ", model " << model.size();
  std::vector<QByteArray> seen;
  // The enumerator and access by position are separate ways to the lines, so both are read and
  // must agree. The collected lines are used again for the model check at the end.
  auto e = list.GetEnumerator();
  while (e.MoveNext())
    seen.push_back(e.Current());
  if (seen != Lines(list))
    return ::testing::AssertionFailure() << "the enumeration gives " << seen.size()
                                         << " lines, not the " << count << " by position";
  // Neighbours suffice, since the order is transitive. A tie is an error only under dupIgnore;
  // other policies may hold equal lines side by side.
  for (int i = 1; i < count; ++i) {
    const int order = compare(list[i - 1], list[i]);
    if (order > 0 || (order == 0 && list.Duplicates == dupIgnore))
      return ::testing::AssertionFailure() << "lines " << i - 1 << " and " << i << " out of order";
    // Shows that the list compares with the function the caller passed in, which must match its
    // case setting. Only signs are matched, as sizes carry no meaning.
    if (Sign(list.CompareStrings(list[i - 1], list[i])) != Sign(order))
      return ::testing::AssertionFailure() << "CompareStrings differs at line " << i;
  }
  for (int i = 0; i < count; ++i) {
    // Reset for every line, so that a Find which leaves the index untouched fails the range check,
    // which runs before the index is used to read a line.
    int index = -1;
    if (!list.Find(list[i], index) || index < 0 || index >= count ||
        compare(list[index], list[i]) != 0)
      return ::testing::AssertionFailure() << "Find misses line " << i;
    // Among equal lines Find may name any of them, so the exact position is demanded only where
    // equal lines cannot exist.
    if (list.Duplicates == dupIgnore && index != i)
      return ::testing::AssertionFailure() << "Find gives " << index << " for line " << i;
    if (list.IndexOf(list[i]) != index)
      return ::testing::AssertionFailure() << "IndexOf gives " << list.IndexOf(list[i]) << ", Find "
                                           << index << " for line " << i;
    if (list.Objects(i) != nullptr)
      return ::testing::AssertionFailure() << "line " << i << " has an object";
  }
  std::vector<QByteArray> sortedModel = model;
  // Both copies are sorted by bytes, not by the collation, so "a" and "A" stay distinct and the
  // check covers exactly which spelling the list kept and how often.
  std::sort(sortedModel.begin(), sortedModel.end());
  std::sort(seen.begin(), seen.end());
  if (seen != sortedModel)
    return ::testing::AssertionFailure() << "the lines differ from the model";
  return ::testing::AssertionSuccess();
}

// Runs the same random steps for both duplicate policies and both case settings. The model is an
// unsorted vector: it knows which lines are present, while order is judged by the comparison.
TEST(AnsiStringListTest, SortedListAgainstAModel) {
  for (TDuplicates duplicates : {dupIgnore, dupAccept}) {
    for (bool caseSensitive : {false, true}) {
      SCOPED_TRACE(std::to_string(int(duplicates)) + (caseSensitive ? " cs" : " ci"));
      TAnsiStringList list;
      list.SetCaseSensitive(caseSensitive);
      list.Duplicates = duplicates;
      list.SetSorted(true);
      std::vector<QByteArray> model;
      // Six letters and lengths of 1 to 3 allow just 6 + 36 + 216 = 258 strings, so 600 steps meet
      // many that are already in the list.
      const QByteArray alphabet = QByteArray("aAb") + kCyrA + kCyrBigA + kCyrYo;
      const auto compare = caseSensitive ? &AnsiCompareStr : &AnsiCompareText;
      std::mt19937 rng(5);
      for (int step = 0; step < 600; ++step) {
        QByteArray s;
        for (int k = int(rng() % 3) + 1; k > 0; --k)
          s += alphabet[qsizetype(rng() % unsigned(alphabet.size()))];
        // Presence is decided by the collation rather than by bytes: in a case-insensitive list
        // "A" counts as present when the model holds "a".
        const bool present = std::any_of(model.begin(), model.end(),
                                         [&](const QByteArray& m) { return compare(m, s) == 0; });
        // Find and IndexOf on the new string: an equal line when there is one, else the
        // place between its neighbours.
        int place = -1;
        ASSERT_EQ(list.Find(s, place), present) << "step " << step;
        ASSERT_TRUE(place >= 0 && place <= list.Count()) << "step " << step;
        if (present) {
          ASSERT_EQ(compare(list[place], s), 0) << "step " << step;
          ASSERT_EQ(list.IndexOf(s), place) << "step " << step;
        } else {
          // For an absent string both neighbours must differ strictly from it. The place may equal
          // Count, when the string belongs after the last line, so the bounds are tested before
          // either line is read.
          ASSERT_TRUE(place == 0 || compare(list[place - 1], s) < 0) << "step " << step;
          ASSERT_TRUE(place == list.Count() || compare(list[place], s) > 0) << "step " << step;
          ASSERT_EQ(list.IndexOf(s), -1) << "step " << step;
        }
        // About one step in four deletes, so the list grows overall yet removal is tried at many
        // sizes.
        if (rng() % 4 == 0 && !model.empty()) {
          const int index = int(rng() % model.size());
          // The line is copied before Delete, since its exact bytes are needed to take the same
          // spelling out of the model. The erase relies on finding it, which the check after the
          // preceding step guarantees.
          const QByteArray gone = list[index];
          list.Delete(index);
          model.erase(std::find(model.begin(), model.end(), gone));
        } else {
          // Add returns a usable position even when the string is ignored as a duplicate: that of
          // the equal line already there.
          const int index = list.Add(s);
          ASSERT_EQ(compare(list[index], s), 0);
          // The model grows just when the list should: on every add under dupAccept, otherwise
          // only for a string with no equal.
          if (duplicates == dupAccept || !present)
            model.push_back(s);
        }
        ASSERT_TRUE(SortedListHolds(list, model, compare)) << "step " << step;
      }
      for (int i = 1; i < list.Count(); ++i)
        ASSERT_LE(compare(list[i - 1], list[i]), 0);
      std::vector<QByteArray> sortedModel = model;
      std::vector<QByteArray> lines = Lines(list);
      std::sort(sortedModel.begin(), sortedModel.end());
      std::sort(lines.begin(), lines.end());
      EXPECT_EQ(lines, sortedModel);
      for (const QByteArray& s : model) {
        int index = -1;
        ASSERT_TRUE(list.Find(s, index));
        EXPECT_EQ(compare(list[index], s), 0);
        if (duplicates == dupIgnore) {
          EXPECT_TRUE(index == 0 || compare(list[index - 1], s) < 0); // the first equal one
          EXPECT_EQ(list.IndexOf(s), index);
        }
      }
    }
  }
}

TEST(AnsiStringListTest, FindGivesInsertionPlaceAndDuplicatePolicies) {
  TAnsiStringList list;
  list.SetSorted(true);
  for (const char* s : {"b", "d", "f"})
    list.Add(s);
  int index = -1;
  EXPECT_FALSE(list.Find("e", index));
  // Lines b, d, f stand at 0, 1, 2, so "e" belongs at 2, before f; "a" gets 0 and "g" gets 3, the
  // count.
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find("a", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find("g", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.Add("D"), 1); // ignored: equal without regard to case
  EXPECT_EQ(list.Count(), 3);
  // The policy is changed on a filled list and governs the next Add. The refused string leaves the
  // count at 3.
  list.Duplicates = dupError;
  EXPECT_EQ(tt_test::ErrorText<EListError>([&] { list.Add("d"); }),
            "String list does not allow duplicates");
  EXPECT_EQ(list.Count(), 3);
  list.Duplicates = dupAccept;
  list.Add("d");
  list.Add("d");
  EXPECT_EQ(list.Count(), 5);
  // Three lines now equal "d", at 1 to 3, and Find may give any of them, so the text is checked
  // instead of the index.
  EXPECT_TRUE(list.Find("d", index));
  EXPECT_EQ(list[index], "d");
}

TEST(AnsiStringListTest, SortedListRefusesPositionalChanges) {
  TAnsiStringList list;
  list.Add("c");
  list.Add("a");
  list.Add("b");
  list.SetSorted(true);
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"a", "b", "c"}));
  for (const auto& action : std::vector<std::function<void()>>{
           [&] { list.Insert(0, "x"); }, [&] { list.InsertObject(0, "x", nullptr); },
           [&] { list.Put(0, "x"); }, [&] { list.Move(0, 2); }})
    EXPECT_EQ(tt_test::ErrorText<EListError>(action), "Operation not allowed on sorted list");
  // Exchange, unlike the calls above, is not refused, so a list can be out of order while it is
  // still marked as sorted.
  list.Exchange(0, 2);
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"c", "b", "a"}));
  // Switching off keeps the order; on again sorts.
  list.SetSorted(false);
  EXPECT_EQ(list[0], "c");
  list.SetSorted(true);
  EXPECT_EQ(list[0], "a");
}

TEST(AnsiStringListTest, CaseSensitiveSwitchResorts) {
  TAnsiStringList list;
  for (const char* s : {"b", "A", "a"})
    list.Add(s);
  list.SetSorted(true);
  // "A" and "a" tie without regard to case and their mutual order is left open, so only the place
  // of "b" is checked.
  EXPECT_EQ(list[2], "b");
  list.SetCaseSensitive(true);
  // The switch alone re-sorts the list. The collation puts "a" first, where byte order would start
  // with "A" (0x41 before 0x61).
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"a", "A", "b"}));
  int index = -1;
  EXPECT_TRUE(list.Find("A", index));
  EXPECT_EQ(index, 1);
  list.SetCaseSensitive(false);
  EXPECT_EQ(list[2], "b");
  EXPECT_EQ(list.IndexOf("B"), 2);
}

TEST(AnsiStringListTest, ChangeEventsOutsideUpdates) {
  TAnsiStringList list;
  int changing = 0;
  int changed = 0;
  list.OnChanging = [&](TAnsiStrings* sender) {
    EXPECT_EQ(sender, &list);
    ++changing;
  };
  list.OnChange = [&](TAnsiStrings*) { ++changed; };
  list.Add("a");
  list.Insert(0, "b");
  list.Put(1, "c");
  list.Delete(0);
  EXPECT_EQ(changing, 4);
  EXPECT_EQ(changed, 4);
  // Updates nest: the inner EndUpdate raises nothing, and the outer one reports both adds as one
  // change, taking each counter from 4 to 5.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("x");
  list.Add("y");
  list.EndUpdate();
  EXPECT_EQ(changed, 4);
  list.EndUpdate();
  EXPECT_EQ(changing, 5);
  EXPECT_EQ(changed, 5);
  // Replacing the whole text counts as a single change, however many lines go and come.
  list.SetText("1\n2\n3\n");
  EXPECT_EQ(changed, 6);
  list.Clear();
  list.Clear(); // nothing to clear: no event
  EXPECT_EQ(changed, 7);
}

TEST(AnsiStringListTest, NameValueLines) {
  TAnsiStringList list;
  list.SetText(QByteArray("Host=127.0.0.1\nPort=9000\nnoseparator\n=empty name\nUser=") + kCyrA +
               "=b\n");
  EXPECT_EQ(list.GetName(0), "Host");
  EXPECT_EQ(list.GetName(2), "");
  EXPECT_EQ(list.GetValueFromIndex(2), "");
  EXPECT_EQ(list.GetValue("port"), "9000"); // names compare without regard to case
  // The value starts after the first separator, so later ones belong to it.
  EXPECT_EQ(list.GetValue("User"), kCyrA + "=b");
  EXPECT_EQ(list.GetValue("missing"), "");
  EXPECT_EQ(list.IndexOfName("noseparator"), -1);
  EXPECT_EQ(list.IndexOfName(""), 3);
  list.SetValue("Port", "9001");
  EXPECT_EQ(list[1], "Port=9001");
  list.SetValue("New", "1");
  EXPECT_EQ(list[list.Count() - 1], "New=1");
  // Setting an empty value removes the line, so Port moves up from 1 to 0, the index used next.
  list.SetValue("Host", "");
  EXPECT_EQ(list.IndexOfName("Host"), -1);
  list.SetValueFromIndex(0, "9002");
  EXPECT_EQ(list[0], "Port=9002");
  // Names are read from the line with the current separator, so changing it alters how lines are
  // understood from then on.
  list.NameValueSeparator = ':';
  list.Add("Key:Value");
  EXPECT_EQ(list.GetValue("key"), "Value");
}

TEST(AnsiStringListTest, TextAndDelimitedText) {
  TAnsiStringList list;
  list.SetText("one\r\ntwo\rthree\nfour");
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"one", "two", "three", "four"}));
  // Every line is followed by a break, the last included, though the text that was read ended
  // without one.
  EXPECT_EQ(list.GetText(), "one\ntwo\nthree\nfour\n");
  list.LineBreak = "\r\n";
  EXPECT_EQ(list.GetText(), "one\r\ntwo\r\nthree\r\nfour\r\n");
  // Reading still splits at a bare \n while LineBreak is \r\n; that setting shapes the output. The
  // blank line is kept, and the closing break adds no fourth line.
  list.SetText("a\n\nb\n");
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"a", "", "b"}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);

  list.Clear();
  for (const QByteArray& s : {QByteArray("plain"), QByteArray("with space"), QByteArray("quote\"d"),
                              QByteArray("comma,"), QByteArray(), kCyrA + kCyrBigYa})
    list.Add(s);
  const QByteArray comma = list.CommaText();
  // A space, a quote or the delimiter makes a line quoted, with inner quotes doubled. The empty
  // line is simply nothing between two commas, and Cyrillic needs no quotes.
  EXPECT_EQ(comma, "plain,\"with space\",\"quote\"\"d\",\"comma,\",," + kCyrA + kCyrBigYa);
  TAnsiStringList back;
  back.SetCommaText(comma);
  EXPECT_TRUE(back.Equals(list));
  list.Delimiter = ';';
  back.Clear();
  // The text does not record its delimiter, so the reading list must be given the same one.
  back.Delimiter = ';';
  back.SetDelimitedText(list.DelimitedText());
  EXPECT_TRUE(back.Equals(list));
}

TEST(AnsiStringListTest, DelimitedTextEndsAtNul) {
  // A NUL ends the text as in the UTF-16 list; it does not separate lines.
  TAnsiStringList list;
  list.Add("stale");
  // The length is passed because a QByteArray made from a plain literal would stop at the NUL. The
  // unquoted space separates a from b, and the stale line is replaced.
  list.SetCommaText(QByteArray("a b\0c,d", 7));
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"a", "b"}));
  list.SetDelimitedText(QByteArray("\0x", 2));
  EXPECT_EQ(list.Count(), 0);
}

TEST(AnsiStringListTest, FilesAndStreams) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TAnsiStringList list;
  list.Add("Latin");
  list.Add(kCyrA + kCyrBigYa + kCyrYo);
  list.Add("\x88"); // the euro sign of the code page

  // Bytes as they stand.
  const QString raw = dir.filePath("raw.txt");
  list.SaveToFile(raw);
  QFile file(raw);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "Latin\n\xE0\xDF\xB8\n\x88\n");
  file.close();
  TAnsiStringList loaded;
  loaded.LoadFromFile(raw);
  EXPECT_TRUE(loaded.Equals(list));
  loaded.LoadFromFile(raw, 1251);
  EXPECT_TRUE(loaded.Equals(list));

  // UTF-8 with its byte-order mark, read back by encoding and by code page.
  const QString utf8 = dir.filePath("utf8.txt");
  list.SaveToFile(utf8, QStringConverter::Utf8);
  // QFile must be closed before it is given another name, hence the close after the first read.
  file.setFileName(utf8);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Here the bytes are converted: 0x88 comes out as the euro sign in UTF-8, after the mark EF BB
  // BF.
  EXPECT_EQ(file.readAll(),
            QByteArray("\xEF\xBB\xBFLatin\n") + QString::fromUtf8("аЯё\n€\n").toUtf8());
  file.close();
  // Cleared before each load, so that a load which does nothing cannot pass on the lines left from
  // the one before.
  loaded.Clear();
  loaded.LoadFromFile(utf8, QStringConverter::Utf8);
  EXPECT_TRUE(loaded.Equals(list));
  loaded.Clear();
  loaded.LoadFromFile(utf8, 65001);
  EXPECT_TRUE(loaded.Equals(list));

  // UTF-16 through streams.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  list.SaveToStream(buffer, QStringConverter::Utf16LE);
  EXPECT_TRUE(buffer.data().startsWith("\xFF\xFE"));
  // Saving leaves the position at the end of the buffer, and a load from there would find nothing.
  buffer.seek(0);
  loaded.Clear();
  loaded.LoadFromStream(buffer, QStringConverter::Utf16LE);
  EXPECT_TRUE(loaded.Equals(list));

  // A character the code page cannot hold, an unknown code page, a missing file.
  QFile foreign(dir.filePath("foreign.txt"));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  foreign.write(QString::fromUtf8("ok\n中\n").toUtf8());
  foreign.close();
  EXPECT_THROW(loaded.LoadFromFile(foreign.fileName(), QStringConverter::Utf8), EConvertError);
  EXPECT_THROW(loaded.LoadFromFile(raw, 866), EConvertError);
  EXPECT_THROW(loaded.LoadFromFile(dir.filePath("missing.txt")), Exception);
  EXPECT_THROW(list.SaveToFile(dir.filePath("no/such/folder.txt")), Exception);
}

TEST(AnsiStringListTest, OwnedObjectsAreReleasedWhenTheyLeave) {
  // Declared outside the block with the objects because the list's destructor still calls the
  // callback, which reads and writes them.
  std::vector<int> released;
  int objects[6] = {0, 1, 2, 3, 4, 5};
  {
    TAnsiStringList list(true,
                         [&](void* object) { released.push_back(*static_cast<int*>(object)); });
    for (int i = 0; i < 6; ++i)
      list.AddObject(QByteArray::number(i), &objects[i]);
    list.AddObject("nil", nullptr);
    list.Move(0, 3);
    list.Exchange(1, 2);
    EXPECT_TRUE(released.empty());
    // The line is looked up by text, since Move and Exchange have shifted positions.
    list.Delete(list.IndexOf("4"));
    EXPECT_EQ(released, std::vector<int>{4});
    list.SetSorted(true);
    list.Clear();
    // One release from Delete and five from Clear make six. The null object must not reach the
    // callback, which dereferences its argument.
    EXPECT_EQ(released.size(), 6u);
    list.AddObject("x", &objects[0]);
  }
  EXPECT_EQ(released.size(), 7u);
  EXPECT_EQ(released.back(), 0);
}

TEST(AnsiStringListTest, RandomAndMix) {
  TAnsiStringList list;
  EXPECT_EQ(list.GetRandom("none"), "none");
  list.AddObject("only", &list);
  list.Mix();
  EXPECT_EQ(list[0], "only");
  EXPECT_EQ(list.Objects(0), &list);
  EXPECT_EQ(list.GetRandom("none"), "only");

  TAnsiStringList many;
  static int tags[200];
  // Each line's number is also the index of its tag, so after the shuffle the text tells which
  // object must stand beside it.
  for (int i = 0; i < 200; ++i)
    many.AddObject(QByteArray::number(i), &tags[i]);
  int changes = 0;
  many.OnChange = [&](TAnsiStrings*) { ++changes; };
  many.Mix();
  EXPECT_EQ(changes, 1);
  bool moved = false;
  for (int i = 0; i < 200; ++i) {
    const int n = many[i].toInt();
    EXPECT_EQ(many.Objects(i), &tags[n]);
    moved = moved || n != i;
  }
  EXPECT_TRUE(moved);
  std::vector<QByteArray> lines = Lines(many);
  std::sort(lines.begin(), lines.end());
  // unique finds only adjacent repeats, hence the sort. No repeats and a size of 200 show that
  // shuffling neither lost nor doubled a line.
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
  EXPECT_EQ(lines.size(), 200u);
}

TEST(AnsiStringListTest, IndexErrorsAndCapacity) {
  TAnsiStringList list;
  list.Add("a");
  // Each message carries the offending number. With one line, Insert fails at 2 but is allowed at
  // 1, the count, as shown below.
  for (auto [action, text] : std::vector<std::pair<std::function<void()>, const char*>>{
           {[&] { list.Get(1); }, "List index out of bounds (1)"},
           {[&] { list.GetObject(-1); }, "List index out of bounds (-1)"},
           {[&] { list.Delete(3); }, "List index out of bounds (3)"},
           {[&] { list.Insert(2, "x"); }, "List index out of bounds (2)"},
           {[&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
           {[&] { list.SetCapacity(-1); }, "List capacity out of bounds (-1)"},
       })
    EXPECT_EQ(tt_test::ErrorText<EListError>(action), text);
  list.SetCapacity(100);
  EXPECT_GE(list.Capacity(), 100);
  list.Insert(1, "b"); // at Count
  EXPECT_EQ(Lines(list), (std::vector<QByteArray>{"a", "b"}));
}

TEST(AnsiStringListTest, AssignAddStringsEqualsAndEnumerator) {
  TAnsiStringList source;
  source.AddStrings(std::vector<QByteArray>{"x", "y"});
  source.Delimiter = ';';
  // The list grows while it is its own source, so the number of lines to copy must be fixed
  // beforehand: two become four.
  source.AddStrings(source); // itself: each line once more
  EXPECT_EQ(Lines(source), (std::vector<QByteArray>{"x", "y", "x", "y"}));
  TAnsiStringList copy;
  copy.Add("old");
  copy.Assign(source);
  EXPECT_TRUE(copy.Equals(source));
  EXPECT_EQ(copy.Delimiter, ';');
  copy.Put(0, "X");
  EXPECT_FALSE(copy.Equals(source)); // bytes, not the collation
  std::vector<QByteArray> seen;
  auto e = copy.GetEnumerator();
  while (e.MoveNext())
    seen.push_back(e.Current());
  EXPECT_EQ(seen, Lines(copy));
  EXPECT_EQ(copy.IndexOf("x"), 0); // the case-insensitive search of an unsorted list
  // No line was given an object, so a search for null stops at the first.
  EXPECT_EQ(copy.IndexOfObject(nullptr), 0);
}

TEST(AnsiStringListTest, CustomSortAndLargeSort) {
  TAnsiStringList list;
  for (int i = 0; i < 50; ++i)
    list.Add(QByteArray::number((i * 37) % 50));
  // The callback receives two positions, not strings, and looks up the lines itself. Numbers this
  // small cannot overflow the subtraction.
  list.CustomSort([](TAnsiStringList& l, int a, int b) { return l[a].toInt() - l[b].toInt(); });
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(list[i].toInt(), i);

  // Presorted, reversed and many-equal inputs, with the collation.
  for (int pattern = 0; pattern < 3; ++pattern) {
    TAnsiStringList big;
    for (int i = 0; i < 3000; ++i) {
      const int n = pattern == 0 ? i : pattern == 1 ? 3000 - i : i % 3;
      // Padding to five digits makes text order agree with number order: unpadded, "10" would sort
      // before "2".
      big.Add(QByteArray::number(n).rightJustified(5, '0') + kCyrA);
    }
    big.Sort();
    for (int i = 1; i < big.Count(); ++i)
      ASSERT_LE(big.CompareStrings(big[i - 1], big[i]), 0) << pattern;
  }
}

} // namespace
