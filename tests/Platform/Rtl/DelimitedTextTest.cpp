#include "Platform/Rtl/DelimitedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The cases are bytes; both string kinds take each byte as one code unit, so the same case
// checks the UTF-16 and the 8-bit form.
template <typename String> String From(const std::string& bytes);

template <> QString From<QString>(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

template <> QByteArray From<QByteArray>(const std::string& bytes) {
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

template <typename String> QList<String> FromLines(const std::vector<std::string>& lines) {
  QList<String> result;
  for (const std::string& line : lines)
    result.append(From<String>(line));
  return result;
}

template <typename String> std::string Show(const QList<String>& lines) {
  std::string result = "[";
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0)
      result += "|";
    result += lines[i].toStdString();
  }
  return result + "]";
}

template <typename String> class DelimitedTextTest : public ::testing::Test {};
using StringKinds = ::testing::Types<QString, QByteArray>;
TYPED_TEST_SUITE(DelimitedTextTest, StringKinds);

TYPED_TEST(DelimitedTextTest, SplitsTheClassicForms) {
  using String = TypeParam;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b", {"a", "b"}}, // outside quotes a blank ends an item as the delimiter does
      {"a\tb\x01"
       "c\x1F"
       "d",
       {"a", "b", "c", "d"}}, // and so does a control character
      {"  a , b  ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"\"\"", {""}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"a, b\",c", {"a, b", "c"}},
      {"\"open", {"open"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\xC0\xE0 \x7F\xFF", {"\xC0\xE0", "\x7F\xFF"}}, // code units above 0x7F are not blanks
      // The text ends at its first NUL, inside quotes or out: nothing after it is read, and
      // the NUL is neither an item of its own nor a separator.
      {"a\0b"s, {"a"}},
      {"\0a"s, {}},
      {"a,\0b"s, {"a", ""}},
      {"\"x\0y\",z"s, {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QList<String> lines = SplitDelimited(From<String>(c.text), ',', '"');
    EXPECT_EQ(lines, FromLines<String>(c.lines)) << Show(lines);
  }
}

TYPED_TEST(DelimitedTextTest, JoinsWhatReadsBack) {
  using String = TypeParam;
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b"}, "\"a b\""},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"", "x"}, ",x"},
      {{"x", ""}, "x,"},
      {{"", ""}, ","},
      {{"tab\there", "nl\nx"}, "\"tab\there\",\"nl\nx\""},
      {{"Host=a", "Port=1"}, "Host=a,Port=1"},
      {{"\xC0\xE0", "'q'"}, "\xC0\xE0,'q'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QList<String> lines = FromLines<String>(c.lines);
    const String text = JoinDelimited(lines, ',', '"');
    EXPECT_EQ(text, From<String>(c.text));
    EXPECT_EQ(SplitDelimited(text, ',', '"'), lines);
  }
}

TYPED_TEST(DelimitedTextTest, OtherDelimiterAndQuote) {
  using String = TypeParam;
  const QList<String> lines = FromLines<String>({"a;b", "it's", "c,d", "\"q\""});
  const String text = JoinDelimited(lines, ';', '\'');
  EXPECT_EQ(text, From<String>("'a;b';'it''s';c,d;\"q\""));
  EXPECT_EQ(SplitDelimited(text, ';', '\''), lines);
  // A blank delimiter is skipped as a blank before it can end an item, so no empty item
  // comes between two tabs.
  EXPECT_EQ(SplitDelimited(From<String>("a\t\tb\t"), '\t', '"'), FromLines<String>({"a", "b"}));
}

} // namespace
