// Names are found and numbers read in place in the tree; they must give what comparing and
// reading the texts gives, for every form of name and number.

#include "Platform/Rtl/Xml.h"

#include <gtest/gtest.h>

namespace {

// Prefixed, non-ASCII and byte-order-mark names, in both attributes and elements.
const char kDocument[] = "<r xmlns:x=\"urn:x\" x:a=\"1\" a=\"2\" \xD0\xB8\xD0\xBC\xD1\x8F=\"3\" "
                         "\xEF\xBB\xBF"
                         "b=\"4\" ab=\"5\">"
                         "<x:e n=\"1\"/><e n=\"2\"/><\xD0\xB5 n=\"3\"/><x:e n=\"4\"/></r>";

// Five lookups go through the same table, so HasAttribute, Attribute, Children, Child and
// ChildByAttribute must agree on what matches. The names that match nothing are near misses of
// those that do: a prefix without its local part, a shorter or longer spelling, a trailing blank,
// another case, or no name at all.
TEST(XmlLookupTest, NamesMatchExactlyAsTexts) {
  const TXmlDocument doc = TXmlDocument::LoadFromBytes(QByteArray(kDocument));
  const TXmlNode root = doc.DocumentElement();
  struct TCase {
    QString Name;
    QString Attribute; // empty: none
    // The values are joined in document order: "x:e" matches the first and the fourth child, n="1"
    // and n="4", which gives "14".
    QString Children;  // the "n" of the children of that name
  };
  const TCase cases[] = {
      {QStringLiteral("x:a"), QStringLiteral("1"), {}},
      {QStringLiteral("a"), QStringLiteral("2"), {}},
      {QStringLiteral("имя"), QStringLiteral("3"), {}},
      {QStringLiteral("\uFEFFb"), QStringLiteral("4"), {}},
      {QStringLiteral("b"), {}, {}},
      {QStringLiteral("ab"), QStringLiteral("5"), {}},
      {QStringLiteral("x:"), {}, {}},
      {QStringLiteral("x"), {}, {}},
      {QStringLiteral(":a"), {}, {}},
      {QStringLiteral("x:ab"), {}, {}},
      {QStringLiteral("им"), {}, {}},
      {QStringLiteral("a "), {}, {}},
      {QStringLiteral("A"), {}, {}},
      {QString(), {}, {}},
      {QStringLiteral("x:e"), {}, QStringLiteral("14")},
      {QStringLiteral("e"), {}, QStringLiteral("2")},
      {QStringLiteral("е"), {}, QStringLiteral("3")},
      {QStringLiteral("x:ee"), {}, {}},
      {QStringLiteral("y:e"), {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    EXPECT_EQ(root.HasAttribute(c.Name), !c.Attribute.isEmpty());
    // The default "none" is what tells a name that was not found from one found with an empty
    // value.
    EXPECT_EQ(root.Attribute(c.Name, QStringLiteral("none")),
              c.Attribute.isEmpty() ? QStringLiteral("none") : c.Attribute);
    QString found;
    for (const TXmlNode& child : root.Children(c.Name))
      found += child.Attribute(QStringLiteral("n"));
    EXPECT_EQ(found, c.Children);
    EXPECT_EQ(root.Child(c.Name).IsNull(), c.Children.isEmpty());
    // The last digit is searched for, so a name with several matches has to pass over the earlier
    // ones: for "14" the value is "4" and the first x:e, with n="1", must not be taken. With no
    // children of the name the value is empty and the result is null.
    EXPECT_EQ(root.ChildByAttribute(c.Name, QStringLiteral("n"), c.Children.right(1)).IsNull(),
              c.Children.isEmpty());
  }
  // QString::fromUtf8 would drop the mark: the name is built from its characters.
  EXPECT_EQ(root.AttributeNames(),
            (QStringList{QStringLiteral("x:a"), QStringLiteral("a"), QStringLiteral("имя"),
                         QStringLiteral("\uFEFFb"), QStringLiteral("ab")}));
}

TEST(XmlLookupTest, IntegersAndFlagsReadAsTheirTextReads) {
  TXmlDocument doc(QStringLiteral("r"));
  TXmlNode root = doc.DocumentElement();
  // The texts crowd the limits: nine digits against ten, both ends of int and one step beyond
  // them, signs, blanks on either side, a no-break space, a digit outside ASCII and an empty text.
  const char* const texts[] = {
      "0",           "-0",          "7",          "007",
      "-123",        "123456789",   "999999999",  "-999999999",
      "1000000000",  "2147483647",  "2147483648", "-2147483648",
      "-2147483649", "99999999999", " 5",         "5 ",
      "+5",          "5x",          "",           "-",
      "--1",         "1e3",         "0x10",       "1.0",
      "\u00A05",     "\xD9\xA3",    "12\t",       "\n-4\r",
      "1",           "01",          "10",         "true",
      "FALSE",       " 0",          "0 ",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const QString value = QString::fromUtf8(text);
    root.SetAttribute(QStringLiteral("v"), value);
    bool ok = false;
    // QString's own reading is the measure. "2147483648" is one more than int holds, so ok is
    // false and the default 42 is expected.
    const int expected = value.trimmed().toInt(&ok);
    EXPECT_EQ(root.IntAttribute(QStringLiteral("v"), 42), ok ? expected : 42);
    // The same after a round trip through the parser, whose nodes are built differently.
    const TXmlDocument back = TXmlDocument::LoadFromBytes(doc.SaveToBytes());
    EXPECT_EQ(back.DocumentElement().IntAttribute(QStringLiteral("v"), 42), ok ? expected : 42);
    for (const bool defaultFlag : {false, true}) {
      const QString trimmed = value.trimmed();
      bool isNumber = false;
      // Flags are read with 64 bits, so "2147483648" is a nonzero number and gives true whichever
      // default is passed, although IntAttribute falls back to its default for it. "5x" is no
      // number and gives the default.
      const qlonglong number = trimmed.toLongLong(&isNumber);
      const bool flag = trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                        (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
                         (isNumber ? number != 0 : defaultFlag));
      EXPECT_EQ(root.BoolAttribute(QStringLiteral("v"), defaultFlag), flag);
      EXPECT_EQ(back.DocumentElement().BoolAttribute(QStringLiteral("v"), defaultFlag), flag);
    }
  }
}

// Names kept in a document's dictionary survive copies between documents, removal and the
// freeing of either document first.
TEST(XmlLookupTest, CopiesBetweenDocumentsOutliveTheirSource) {
  // Declared outside the block, so it outlives `parsed` and `built`, which are destroyed at the
  // block's end.
  TXmlDocument target(QStringLiteral("t"));
  {
    const TXmlDocument parsed = TXmlDocument::LoadFromBytes(QByteArray(kDocument));
    TXmlDocument built(QStringLiteral("b"));
    TXmlNode item = built.DocumentElement().AppendChild(QStringLiteral("item"));
    item.SetAttribute(QStringLiteral("k"), QStringLiteral("v"));
    item.AppendChild(QStringLiteral("leaf")).SetText(QStringLiteral("text"));
    target.DocumentElement().AppendCopy(parsed.DocumentElement());
    // `item` is copied before the last line of the block removes it from `built`; the copy in
    // `target` must not depend on it.
    target.DocumentElement().AppendCopy(item);
    TXmlNode back = built.DocumentElement().AppendCopy(target.DocumentElement());
    back.RemoveAttributes();
    built.DocumentElement().RemoveChild(item);
  }
  // Both sources are gone from here on, so names and values read below have to belong to `target`.
  TXmlNode root = target.DocumentElement();
  EXPECT_EQ(root.Child(QStringLiteral("r")).Attribute(QStringLiteral("x:a")), QStringLiteral("1"));
  EXPECT_EQ(root.Child(QStringLiteral("item")).Attribute(QStringLiteral("k")), QStringLiteral("v"));
  root.Child(QStringLiteral("item")).SetAttribute(QStringLiteral("k"), QStringLiteral("w"));
  root.RemoveChild(QStringLiteral("r"));
  const QByteArray saved = target.SaveToBytes({TXmlEncoding::Utf8, false, 0});
  EXPECT_EQ(saved, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<t><item k=\"w\"><leaf>text</leaf></item></t>\n"));
}

} // namespace
