#include "Platform/Rtl/StringList.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

TStringList Make(const QStringList& lines) {
  TStringList list;
  for (const QString& line : lines)
    list.Add(line);
  return list;
}

std::string Show(const QStringList& lines) {
  return ("[" + lines.join(QStringLiteral("|")) + "]").toStdString();
}

template <class F> void ExpectListError(F&& action, const QString& message) {
  try {
    action();
    ADD_FAILURE() << "no EListError";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

} // namespace

TEST(StringListTest, TextSplitsAtEveryLineBreakAndRoundTrips) {
  struct Case {
    const char* text;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\n\nc", {"a", "b", "", "c"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\r", {"a", ""}},
      {"\r\n\r\n", {"", ""}},
      {"\n\rx", {"", "", "x"}}, // LF CR is two line breaks
      {" padded \t\n", {" padded \t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringList list;
    list.Add(QStringLiteral("stale"));
    list.SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(list.ToStringList(), c.lines) << Show(list.ToStringList());
    // Every line ends with a line break, so an empty last line survives the round trip.
    const QString joined = list.Text();
    EXPECT_EQ(joined, c.lines.isEmpty() ? QString() : c.lines.join(u'\n') + u'\n');
    TStringList back;
    back.SetText(joined);
    EXPECT_EQ(back.ToStringList(), c.lines);
  }
  TStringList crlf = Make({"a", "b"});
  crlf.LineBreak = QStringLiteral("\r\n");
  EXPECT_EQ(crlf.Text(), QStringLiteral("a\r\nb\r\n"));
}

TEST(StringListTest, CommaTextQuotesWhatWouldNotReadBack) {
  struct Case {
    QStringList lines;
    const char* text;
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
      {{QString::fromUtf8("\xD0\xA0\xD1\x83\xD0\xB1"), "'q'"}, "\xD0\xA0\xD1\x83\xD0\xB1,'q'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TStringList list = Make(c.lines);
    EXPECT_EQ(list.CommaText(), QString::fromUtf8(c.text));
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(back.ToStringList(), c.lines) << Show(back.ToStringList());
  }
}

TEST(StringListTest, DelimitedTextReadsTheClassicForms) {
  struct Case {
    const char* text;
    QStringList lines;
  };
  const Case cases[] = {
      {"a b", {"a", "b"}}, // blanks separate outside quotes
      {"  a , b  ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"\"\"", {""}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"a, b\",c", {"a, b", "c"}},
      {"\"open", {"open"}},       // a missing closing quote takes the rest
      {"\"ab\"cd", {"ab", "cd"}}, // text after a closing quote starts another line
      {"   ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringList list = Make({"stale"});
    list.SetCommaText(QString::fromUtf8(c.text));
    EXPECT_EQ(list.ToStringList(), c.lines) << Show(list.ToStringList());
  }

  // DelimitedText follows Delimiter and QuoteChar; CommaText always uses ',' and '"'.
  TStringList list = Make({"a;b", "it's", "c,d", "\"q\""});
  list.Delimiter = u';';
  list.QuoteChar = u'\'';
  EXPECT_EQ(list.DelimitedText(), QStringLiteral("'a;b';'it''s';c,d;\"q\""));
  EXPECT_EQ(list.CommaText(), QStringLiteral("a;b,it's,\"c,d\",\"\"\"q\"\"\""));
  TStringList back;
  back.Delimiter = u';';
  back.QuoteChar = u'\'';
  back.SetDelimitedText(list.DelimitedText());
  EXPECT_EQ(back.ToStringList(), list.ToStringList());
  back.SetCommaText(list.CommaText());
  EXPECT_EQ(back.ToStringList(), list.ToStringList());
  EXPECT_EQ(back.Delimiter, u';') << "CommaText leaves the list's own delimiter alone";
}

TEST(StringListTest, DelimitedTextEndsAtNul) {
  // The reader must step past the end at a NUL, not stand at it adding empty lines.
  TStringList list = Make({"stale"});
  list.SetCommaText(QString::fromUtf16(u"a b\0c,d", 7));
  EXPECT_EQ(list.ToStringList(), QStringList({"a", "b"})) << Show(list.ToStringList());
  list.SetDelimitedText(QString::fromUtf16(u"\0x", 2));
  EXPECT_TRUE(list.IsEmpty());
}

TEST(StringListTest, NameValueLines) {
  TStringList params =
      Make({"Host=localhost", "PORT=1", "port=2", "NoSeparator", "=unnamed", "Key=a=b", "Empty="});
  struct Case {
    const char* name;
    const char* value;
    int index;
  };
  const Case cases[] = {
      {"host", "localhost", 0}, {"Port", "1", 1}, // case-insensitive, first match wins
      {"NoSeparator", "", -1},  {"", "unnamed", 4},  {"Key", "a=b", 5},
      {"Empty", "", 6},         {"Missing", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(params.Values(QString::fromUtf8(c.name)), QString::fromUtf8(c.value));
    EXPECT_EQ(params.IndexOfName(QString::fromUtf8(c.name)), c.index);
  }
  EXPECT_EQ(params.Names(3), QString());
  EXPECT_EQ(params.ValueFromIndex(3), QString());
  EXPECT_EQ(params.Names(5), QStringLiteral("Key"));

  params.SetValues(QStringLiteral("port"), QStringLiteral("3")); // replaces the first, in place
  params.SetValues(QStringLiteral("New"), QStringLiteral("v"));
  params.SetValues(QStringLiteral("HOST"), QString()); // an empty value removes the line
  params.SetValues(QStringLiteral("Absent"), QString());
  EXPECT_EQ(params.ToStringList(), QStringList({"PORT=3", "port=2", "NoSeparator", "=unnamed",
                                                "Key=a=b", "Empty=", "New=v"}));

  params.SetCaseSensitive(true);
  EXPECT_EQ(params.Values(QStringLiteral("port")), QStringLiteral("2"));
  EXPECT_EQ(params.Values(QStringLiteral("Port")), QString());

  // Identifiers fold in ASCII only.
  TStringList cyrillic = Make({QString::fromUtf8("\xD0\x98\xD0\xBC\xD1\x8F=1")});
  EXPECT_EQ(cyrillic.Values(QString::fromUtf8("\xD0\xB8\xD0\xBC\xD1\x8F")), QString());

  TStringList colon = Make({"a:1"});
  colon.NameValueSeparator = u':';
  EXPECT_EQ(colon.Values(QStringLiteral("A")), QStringLiteral("1"));
}

TEST(StringListTest, SortedListsApplyTheDuplicatesPolicy) {
  struct Case {
    TDuplicates duplicates;
    QStringList expected;
    int indexOfB; // the first line equal to "B"
  };
  const QStringList input = {"b", "A", "a", "C", "c", "B"};
  const Case cases[] = {
      {dupIgnore, {"A", "b", "C"}, 1},
      {dupAccept, {"A", "a", "b", "B", "C", "c"}, 2}, // equal lines keep the order of adding
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.duplicates));
    TStringList list;
    list.Duplicates = c.duplicates;
    list.SetSorted(true);
    for (const QString& line : input)
      list.Add(line);
    EXPECT_EQ(list.ToStringList(), c.expected) << Show(list.ToStringList());
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), c.indexOfB);
    EXPECT_EQ(list.IndexOf(QStringLiteral("d")), -1);
  }

  TStringList strict;
  strict.Duplicates = dupError;
  strict.SetSorted(true);
  strict.Add(QStringLiteral("Alpha"));
  ExpectListError([&] { strict.Add(QStringLiteral("ALPHA")); },
                  QStringLiteral("String list does not allow duplicates"));
  ExpectListError([&] { strict.Insert(0, QStringLiteral("x")); },
                  QStringLiteral("Operation not allowed on sorted list"));
  ExpectListError([&] { strict.SetString(0, QStringLiteral("x")); },
                  QStringLiteral("Operation not allowed on sorted list"));
  EXPECT_EQ(strict.ToStringList(), QStringList{"Alpha"});
  strict.SetCaseSensitive(true);
  strict.Add(QStringLiteral("ALPHA"));
  EXPECT_EQ(strict.ToStringList(), QStringList({"ALPHA", "Alpha"}));

  // Switching on sorts; a new comparison sorts again. Folding is to upper case, so '_'
  // (0x5F) sorts after the letters.
  TStringList list = Make({"b", "_x", "B", "a"});
  list.Duplicates = dupAccept;
  list.SetSorted(true);
  EXPECT_EQ(list.ToStringList(), QStringList({"a", "b", "B", "_x"}));
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.ToStringList(), QStringList({"B", "_x", "a", "b"}));

  // A value set on a sorted list moves the line to its place.
  TStringList sortedParams = Make({"b=2", "c=3"});
  sortedParams.SetSorted(true);
  sortedParams.SetValues(QStringLiteral("a"), QStringLiteral("1"));
  sortedParams.SetValues(QStringLiteral("c"), QStringLiteral("0"));
  EXPECT_EQ(sortedParams.ToStringList(), QStringList({"a=1", "b=2", "c=0"}));
  sortedParams.SetValues(QStringLiteral("B"), QString());
  EXPECT_EQ(sortedParams.ToStringList(), QStringList({"a=1", "c=0"}));
}

TEST(StringListTest, ObjectsTravelWithTheirLinesAndIndexesAreChecked) {
  int one = 1, two = 2, three = 3;
  TStringList list;
  list.SetSorted(true);
  list.AddObject(QStringLiteral("two"), &two);
  list.AddObject(QStringLiteral("one"), &one);
  list.AddObject(QStringLiteral("three"), &three);
  EXPECT_EQ(list.ToStringList(), QStringList({"one", "three", "two"}));
  EXPECT_EQ(list.Objects(0), &one);
  EXPECT_EQ(list.Objects(2), &two);
  EXPECT_EQ(list.IndexOfObject(&three), 1);
  list.SetValues(QStringLiteral("x"), QStringLiteral("y"));
  list.Delete(list.IndexOf(QStringLiteral("three")));
  EXPECT_EQ(list.IndexOfObject(&three), -1);
  EXPECT_EQ(list.Objects(list.IndexOf(QStringLiteral("two"))), &two);

  TStringList plain = Make({"a", "b"});
  plain.Insert(2, QStringLiteral("c")); // at the end is allowed
  plain.Exchange(0, 2);
  EXPECT_EQ(plain.ToStringList(), QStringList({"c", "b", "a"}));
  plain.AddStrings(plain);
  EXPECT_EQ(plain.Count(), 6);
  for (const int bad : {-1, 6}) {
    SCOPED_TRACE(bad);
    const QString message = QStringLiteral("List index out of bounds (%1)").arg(bad);
    ExpectListError([&] { (void)plain[bad]; }, message);
    ExpectListError([&] { plain.Delete(bad); }, message);
    ExpectListError([&] { (void)plain.Names(bad); }, message);
  }
  ExpectListError([&] { plain.Insert(7, QStringLiteral("x")); },
                  QStringLiteral("List index out of bounds (7)"));
}
