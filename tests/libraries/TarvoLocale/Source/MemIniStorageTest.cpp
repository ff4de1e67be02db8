/*
 * Packs of translation lines are fed into TTarvoTranslateSections and read back through its
 * lookups. The parsing rules are checked from a table, where a null text means that the entry must
 * be missing. The other tests cover merging of several packs, editing with the change stamp, and
 * sorted order with many entries. Section and entry names are matched without regard to case
 * throughout, and a later text replaces an earlier one.
 */
#include "libraries/TarvoLocale/Source/MemIniStorage.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct Expect {
  const char16_t* section;
  const char16_t* ident;
  const char16_t* text; // nullptr: the entry must be absent
};

struct PackCase {
  const char* name;
  const char16_t* pack;
  std::vector<Expect> expected;
  int sectionCount; // -1: not checked
};

TEST(TTarvoTranslateSections, ParsesPackLines) {
  // In the duplicates case "[s]" reopens section "S", so the count stays 1 and "k" ends as
  // "third". In the bracket case "[Half=x" has an equals sign and becomes an entry named "[Half",
  // while "[Broken" has none and is dropped.
  const PackCase cases[] = {
      {"trimmed ident and text",
       u"[Orders]\n  Caption = Orders list \t\n",
       {{u"Orders", u"Caption", u"Orders list"}},
       1},
      {"first '=' splits", u"[S]\nx=a=b\n=v\n", {{u"S", u"x", u"a=b"}, {u"S", u"", u"v"}}, 1},
      {"comments, blanks, lines without '='",
       u"; comment\n\n[S]\n;x=hidden\n  ; y=hidden too\nplain line\nz=1\n",
       {{u"S", u"x", nullptr},
        {u"S", u"y", nullptr},
        {u"S", u"z", u"1"},
        {u"S", u"plain line", nullptr}},
       1},
      {"entries before the first section are ignored",
       u"a=1\n[S]\nb=2\n",
       {{u"S", u"a", nullptr}, {u"S", u"b", u"2"}},
       1},
      {"unclosed bracket is an entry line",
       u"[S]\n[Broken\n[Half=x\n",
       {{u"S", u"[Half", u"x"}, {u"Broken", u"", nullptr}},
       1},
      {"section name as it stands",
       u"[ Rvs.Consts ]\nk=v\n[]\ne=empty\n",
       {{u" Rvs.Consts ", u"k", u"v"}, {u"", u"e", u"empty"}},
       2},
      {"duplicates: the later text wins, also across case",
       u"[S]\nk=first\nK=second\n[s]\nk=third\n",
       {{u"S", u"k", u"third"}},
       1},
      {"no line continuation, escapes kept raw",
       u"[S]\na=one \\\nb=two\\n\n",
       {{u"S", u"a", u"one \\"}, {u"S", u"b", u"two\\n"}},
       1},
      {"CR LF and lone CR line ends",
       u"[S]\r\na=1\r\rb=2\rc=3",
       {{u"S", u"a", u"1"}, {u"S", u"b", u"2"}, {u"S", u"c", u"3"}},
       1},
      {"control characters are trimmed too",
       u"\x01[S]\x02\nk\x1f=\x7fv\x03\n",
       {{u"S", u"k", u"\x7fv"}},
       1},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTarvoTranslateSections sections;
    // The view ends at the terminating null, so a pack in the table cannot contain a null
    // character itself.
    sections.SetText(QStringView(c.pack));
    if (c.sectionCount >= 0) {
      EXPECT_EQ(sections.Count(), c.sectionCount);
    }
    for (const Expect& e : c.expected) {
      SCOPED_TRACE(QString::fromUtf16(e.section).toStdString() + "/" +
                   QString::fromUtf16(e.ident).toStdString());
      // FindValue tells a missing entry from one with an empty text, which a read with a default
      // could blur.
      const TTarvoTranslateValue* value =
          sections.FindValue(QStringView(e.section), QStringView(e.ident));
      if (!e.text) {
        EXPECT_EQ(value, nullptr);
      } else {
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Text, QString::fromUtf16(e.text));
      }
    }
  }
}

TEST(TTarvoTranslateSections, LaterPacksOverrideEarlierOnes) {
  TTarvoTranslateSections sections;
  sections.SetStrings({"[Orders]", "Caption=Orders", "Hint=Your orders", "[Consts]", "A=1"});
  // The second pack is merged into the first: "Hint" survives, "Caption" gets the new text and
  // "New" is added, which makes three entries.
  sections.SetStrings({"[ORDERS]", "caption=Order book", "New=added"});

  const TTarvoTranslateSection* orders = sections.FindSection(u"orders");
  ASSERT_NE(orders, nullptr);
  // The spelling first read is kept; entries stay sorted by ident.
  EXPECT_EQ(orders->Name(), "Orders");
  ASSERT_EQ(orders->Count(), 3);
  EXPECT_EQ(orders->GetName(0), "Caption");
  EXPECT_EQ(orders->GetValue(0), "Order book");
  EXPECT_EQ(orders->GetName(1), "Hint");
  EXPECT_EQ(orders->GetName(2), "New");
  EXPECT_EQ(sections.ReadString(u"Consts", u"a", "dflt"), "1");
  EXPECT_EQ(sections.ReadString(u"Consts", u"b", "dflt"), "dflt");
  EXPECT_EQ(sections.ReadString(u"Nothing", u"a", "dflt"), "dflt");
}

TEST(TTarvoTranslateSections, ReplaceDeleteAndStamp) {
  TTarvoTranslateSections sections;
  const uint64_t initial = sections.Stamp();
  // The stamp is nonzero even before anything is loaded, and an edit must change it, so a holder
  // of an old stamp can notice the edit by comparing.
  EXPECT_NE(initial, 0u);
  // The return value is the text that was replaced, empty for a new entry; the missing section is
  // created on the way.
  EXPECT_EQ(sections.ReplaceString(u"New", u"Key", "one"), "");
  EXPECT_NE(sections.Stamp(), initial);
  EXPECT_EQ(sections.ReplaceString(u"new", u"KEY", "two"), "one");
  EXPECT_EQ(sections.ReadString(u"New", u"Key", {}), "two");

  const uint64_t beforeDelete = sections.Stamp();
  sections.DeleteString(u"New", u"key");
  EXPECT_NE(sections.Stamp(), beforeDelete);
  EXPECT_EQ(sections.FindValue(u"New", u"Key"), nullptr);
  sections.DeleteString(u"Absent", u"Key"); // nothing to do, no failure
  sections.Delete(u"new");
  // A count of 0 also proves that deleting from "Absent" did not create that section.
  EXPECT_EQ(sections.Count(), 0);
}

TEST(TTarvoTranslateSections, ManyEntriesStaySortedAndFindable) {
  // Entries arrive in a scrambled order; each must be found by binary search afterwards.
  QStringList lines{"[Big]"};
  for (int i = 0; i < 2000; ++i) {
    // 7919 shares no factor with 2000, so each key from 0 to 1999 comes up exactly once: i = 1
    // gives 1919 and i = 2 gives 1838.
    const int key = (i * 7919) % 2000;
    lines << QStringLiteral("Key%1=%2").arg(key).arg(i);
  }
  TTarvoTranslateSections sections;
  sections.SetStrings(lines);
  const TTarvoTranslateSection* big = sections.FindSection(u"BIG");
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(big->Count(), 2000);
  // Strictly rising names prove both the order and that no name is stored twice.
  for (int i = 1; i < big->Count(); ++i)
    ASSERT_LT(CompareIdentifiers(big->GetName(i - 1), big->GetName(i)), 0);
  for (int i = 0; i < 2000; ++i) {
    // The same formula leads back to the key stored with i, so "key1919" must read "1"; the small
    // k checks case as well.
    const int key = (i * 7919) % 2000;
    ASSERT_EQ(sections.ReadString(u"Big", QStringLiteral("key%1").arg(key), {}),
              QString::number(i));
  }
}

} // namespace
