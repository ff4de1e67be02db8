/*
 * Calls small helpers for parsing, text fields, IPv4 text, sorted lists, memory streams and text
 * files with literal input and compares exact results. The tests share no state: the one that
 * needs a file makes its own and removes it, and the one that changes an environment variable puts
 * it back. Marker values, such as a fallback of 99, tell refused input from a real result.
 */
#include "jxtsrl/ExtUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace jxtsrl;

namespace {

TEST(ExtUtilsTest, StrToIntPChar) {
  struct Case {
    const char* text;
    int len; // -1: the whole text
    int32_t expected;
  };
  // Each call passes 99 as the fallback, so a row that expects 99 means the text was refused; no
  // row has 99 as its real value. The value and not the number of digits decides, so a long run of
  // leading zeros is accepted.
  const Case cases[] = {
      {"  -0042", -1, -42},
      {"+17", -1, 17},
      {"0", -1, 0},
      {"12 ", -1, 99},  // a blank after the digits
      {"12 34", 2, 12}, // only the given length counts
      {"2147483647", -1, 2147483647},
      {"2147483648", -1, 99}, // one above the largest value
      {"-2147483648", -1, INT32_MIN},
      {"-2147483649", -1, 99},
      {"000000000000000000001", -1, 1},
      {"", -1, 99},
      {"  ", -1, 99},
      {"-", -1, 99},
      {"1x", -1, 99},
      {"99999999999999999999", -1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int len = c.len < 0 ? int(std::strlen(c.text)) : c.len;
    EXPECT_EQ(EStrToIntPChar(c.text, len, 99), c.expected);
  }
  EXPECT_EQ(EStrToIntPChar(nullptr, 0, 5), 5);
}

TEST(ExtUtilsTest, FieldsAndPositions) {
  const std::string text = "a;bb;;dddd";
  // Positions count from 1, with 0 for the start and size() + 1 when there are too few separators.
  // Field n lies between positions n - 1 and n: field 4 covers 7 to 10, because separator 3 is at
  // 6 and the missing fourth counts as 11.
  EXPECT_EQ(EPosNum(';', text, 0), 0);
  EXPECT_EQ(EPosNum(';', text, 1), 2);
  EXPECT_EQ(EPosNum(';', text, 3), 6);
  EXPECT_EQ(EPosNum(';', text, 4), int(text.size()) + 1);
  const std::pair<int, const char*> fields[] = {{1, "a"}, {2, "bb"}, {3, ""}, {4, "dddd"}, {5, ""}};
  for (const auto& [n, field] : fields)
    EXPECT_EQ(EWordNum(';', text, n), field) << n;

  const char bytes[] = "abc\ndef";
  // count goes in as the number of bytes to search and comes back as the bytes from the hit to the
  // end: 7 becomes 4 for a hit at index 3. A miss gives the end pointer and 0.
  int64_t count = 7;
  const char* at = EPosInMemory('\n', bytes, count);
  EXPECT_EQ(at, bytes + 3);
  EXPECT_EQ(count, 4);
  count = 3;
  EXPECT_EQ(EPosInMemory('z', bytes, count), bytes + 3);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(EStrLLen("hello", 3), 3u);
  EXPECT_EQ(EStrLLen("hi", 10), 2u);
  EXPECT_EQ(EStrLLen(nullptr, 10), 0u);
  EXPECT_EQ(ESetString("abcdef", 4), "abcd");
  EXPECT_EQ(EMax(-3, 2), 2);
  EXPECT_EQ(EMin(-3, 2), -3);
  EXPECT_EQ(EBSwap(0x01020304u), 0x04030201u);
}

TEST(ExtUtilsTest, InetNtoaWritesTheLowestByteFirst) {
  EXPECT_EQ(Einet_ntoa(0x0100007Fu), "127.0.0.1");
  EXPECT_EQ(Einet_ntoa(0xFFFFFFFFu), "255.255.255.255");
  char16_t wide[16];
  EXPECT_EQ(Einet_ntoa(0x0A0B0C0Du, wide, 16), 11);
  EXPECT_EQ(std::u16string(wide), u"13.12.11.10");
  // No room for the terminating zero: the length is still reported, nothing beyond written.
  char16_t tight[8];
  tight[7] = u'#';
  Einet_ntoa(0x0100007Fu, tight, 8);
  EXPECT_EQ(std::u16string(tight, 8), u"127.0.0.");
}

TEST(ExtUtilsTest, SortedStringList) {
  TSortedStringList ignore(dupIgnore);
  const int first = ignore.Add("Beta");
  ignore.Add("alpha");
  // Case is ignored here, so "BETA" counts as a duplicate and Add returns the index at which the
  // kept "Beta" now stands.
  EXPECT_EQ(ignore.Add("BETA"), first + 1); // alpha now sorts first
  EXPECT_EQ(ignore.Count(), 2);
  EXPECT_EQ(ignore[0], "alpha");
  EXPECT_EQ(ignore.IndexOf("ALPHA"), 0);

  TSortedStringList exact(dupAccept, true);
  exact.Add("b");
  exact.Add("B");
  exact.Add("b");
  EXPECT_EQ(exact.Count(), 3);
  EXPECT_EQ(exact[0], "B"); // ordinal: upper case first
  EXPECT_EQ(exact.IndexOf("c"), -1);

  TSortedStringList strict(dupError);
  strict.Add("x");
  EXPECT_THROW(strict.Add("X"), Exception);
  // Without case "a" sorts before "b"; by character code 'a' is 97 and comes after 'B' with 66.
  EXPECT_LT(strict.CompareStrings("a", "B"), 0);
  EXPECT_GT(exact.CompareStrings("a", "B"), 0);
}

TEST(ExtUtilsTest, FastMemoryStreamGrowsCoarsely) {
  TFastMemoryStream stream;
  const std::string block(1000, 'x');
  for (int i = 0; i < 100; ++i)
    stream.Write(block.data(), int64_t(block.size()));
  EXPECT_EQ(stream.Size(), 100000);
  EXPECT_EQ(stream.Capacity() % 32768, 0);
  EXPECT_GE(stream.Capacity(), stream.Size());
  // 100 writes, a handful of reallocations.
  EXPECT_LE(stream.ReallocCount(), 4);
  const int before = stream.ReallocCount();
  stream.SetSize(4 << 20);
  EXPECT_EQ(stream.Capacity() % (1 << 20), 0);
  EXPECT_EQ(stream.ReallocCount(), before + 1);
  // The last block starts at 99000. Reading it after the growth shows that the data moved along
  // with the memory.
  stream.SetPosition(99000);
  char back[1000];
  stream.ReadBuffer(back, 1000);
  EXPECT_EQ(std::string(back, 1000), block);
  stream.Clear();
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(ExtUtilsTest, TextFileReader) {
  char name[] = "/tmp/extutils-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // A line longer than the reader's buffer, a CR that stays, an empty line, and a last
  // line without a line feed.
  const std::string longLine(10000, 'q');
  {
    std::ofstream out(name, std::ios::binary);
    out << "first\r\n" << longLine << "\n\nlast";
  }
  TTextFileReader reader(name);
  std::vector<std::string> lines;
  while (!reader.Eof())
    lines.push_back(reader.Readln());
  const std::vector<std::string> expected = {"first\r", longLine, "", "last"};
  EXPECT_EQ(lines, expected);
  std::filesystem::remove(name);
  EXPECT_THROW(TTextFileReader("/nonexistent/file.txt"), EStreamError);
}

TEST(ExtUtilsTest, CurrentUserAndSameText) {
  // setenv may invalidate the pointer that getenv returned, so the value is copied first.
  // Afterwards saved only tells whether the variable existed.
  const char* saved = std::getenv("USER");
  const std::string keep = saved ? saved : "";
  setenv("USER", "trader1", 1);
  EXPECT_EQ(GetCurrentUser(), "trader1");
  if (saved)
    setenv("USER", keep.c_str(), 1);
  else
    unsetenv("USER");
  EXPECT_TRUE(SameText("PassWord", "PASSWORD"));
  EXPECT_FALSE(SameText("PASSWORD", "PASSWORDS"));
}

} // namespace
