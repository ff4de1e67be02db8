#include "Platform/Rtl/SameText.h"

#include <gtest/gtest.h>

namespace {

int Sign(int order) {
  return (order > 0) - (order < 0);
}

std::string Trace(const char16_t* left, const char16_t* right) {
  return QString::fromUtf16(left).toStdString() + " vs " + QString::fromUtf16(right).toStdString();
}

// Each pair under both rules: identifiers fold only ASCII letters, user text folds every letter.
TEST(SameTextTest, IdentifiersFoldAsciiUserTextFoldsAll) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    int identifierSign;
    bool sameUserText;
  };
  const Case cases[] = {
      {u"Caption", u"CAPTION", 0, true},
      {u"SECCODE", u"seccode", 0, true},
      {u"Orders.Columns", u"orders.columns", 0, true},
      {u"abc", u"abd", -1, false},
      {u"ab", u"abc", -1, false},
      {u"", u"", 0, true},
      {u"Field_1", u"FIELD_1", 0, true},
      {u"Field_1", u"Field_2", -1, false},
      {u"_", u"a", 1, false}, // letters fold to upper case: '_' (0x5F) sorts after 'A' (0x41)
      {u"_", u"[", 1, false}, // and after '[' (0x5B), which is not a letter
      {u"@", u"a", -1, false},
      // Cyrillic, as Windows-1251 holds it: a name matches only its own spelling.
      {u"Привет", u"ПРИВЕТ", 1, true},
      {u"Цена", u"цена", -1, true},
      {u"ёлка", u"ЁЛКА", 1, true},
      {u"Цена", u"Цены", -1, false},
      {u"SECS_Цена", u"secs_Цена", 0, true},
      {u"SECS_Цена", u"secs_ЦЕНА", 1, true},
      // Letters outside both alphabets: the Kelvin sign and the long s fold to ASCII letters
      // in user text only.
      {u"\u212AIND", u"KIND", 1, true},
      {u"\u017FECS", u"SECS", 1, true},
      {u"Straße", u"STRASSE", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c.left, c.right));
    const QStringView left(c.left);
    const QStringView right(c.right);
    EXPECT_EQ(Sign(CompareIdentifiers(left, right)), c.identifierSign);
    EXPECT_EQ(Sign(CompareIdentifiers(right, left)), -c.identifierSign);
    EXPECT_EQ(SameIdentifier(left, right), c.identifierSign == 0);
    // The folded keys order and match as the names do.
    EXPECT_EQ(
        Sign(QString::compare(FoldIdentifier(left.toString()), FoldIdentifier(right.toString()))),
        c.identifierSign);
    EXPECT_EQ(SameUserText(left, right), c.sameUserText);
    EXPECT_EQ(SameUserText(right, left), c.sameUserText);
    EXPECT_EQ(CompareUserText(left, right) == 0, c.sameUserText);
  }
}

TEST(SameTextTest, IdentifierAgainstLatin1Text) {
  EXPECT_TRUE(SameIdentifier(u"price", "PRICE"));
  EXPECT_TRUE(SameIdentifier(u"Price", QLatin1StringView("pRICE")));
  EXPECT_FALSE(SameIdentifier(u"PRICES", "PRICE"));
  EXPECT_FALSE(SameIdentifier(u"PRIC", "PRICE"));
  EXPECT_FALSE(SameIdentifier(u"\u212AIND", "KIND"));
  // A byte above 0x7F is its Latin-1 character, which does not fold.
  EXPECT_TRUE(SameIdentifier(u"\u00E9", "\xE9"));
  EXPECT_FALSE(SameIdentifier(u"\u00C9", "\xE9"));
  EXPECT_TRUE(SameIdentifier(u"", ""));
}

// The key a typed search text is looked for in: every case to one form, with the expansions.
TEST(SameTextTest, FoldUserTextForSearches) {
  struct Case {
    const char16_t* typed;
    const char16_t* text;
    bool found; // FoldUserText(text) starts with FoldUserText(typed)
  };
  const Case cases[] = {
      {u"sec", u"SECCODE", true},   {u"SEC", u"seccode", true},      {u"цен", u"ЦЕНА", true},
      {u"ЁЛ", u"ёлка", true},       {u"STRASSE", u"Straße 5", true}, {u"straße", u"STRASSE", true},
      {u"\uFB01le", u"FILE", true}, {u"ab_", u"AB_C", true},         {u"цены", u"Цена", false},
      {u"e", u"\u00E9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c.typed, c.text));
    EXPECT_EQ(FoldUserText(QString::fromUtf16(c.text))
                  .startsWith(FoldUserText(QString::fromUtf16(c.typed))),
              c.found);
  }
  EXPECT_EQ(FoldUserText(QStringLiteral("AbC_9")), QStringLiteral("abc_9"));
}

} // namespace
