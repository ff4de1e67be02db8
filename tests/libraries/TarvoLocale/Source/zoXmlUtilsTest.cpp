/*
 * Exercises the XML helpers for variant values, node edits, window bounds, Qt object properties,
 * string lists, parameter lists, filters and market names. Most tests build or parse a small
 * document, call one helper and compare the tree with a one-line text that Dump makes. Where the
 * stored bytes matter, the document first goes through Reread, which saves it and parses it again.
 * Loading tests start from targets that hold other data, so that what is replaced and what is kept
 * both show. Small QObject classes supply the properties that the object tests save and load.
 */
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QObject>

#include <ostream>

// GoogleTest finds this printer through the namespace of QString, so it has to stay global and
// outside the unnamed namespace. Without it a failed comparison would print the string as a
// container of characters instead of readable text.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// A canonical one-line form of an element: name, sorted attributes, then its children or
// its text. Two trees are equal when their forms are.
QString Dump(const TXmlNode& node) {
  // A missing node gets a form of its own, so a failed lookup shows up as a mismatch instead of a
  // crash.
  if (!node)
    return "(none)";
  QString out = node.Name();
  QStringList attributes = node.AttributeNames();
  // Attribute order is not part of equality here: w before h and h before w both give
  // b[h=300,w=400]. Tests that care about the order compare the saved text instead.
  attributes.sort();
  if (!attributes.isEmpty()) {
    QStringList pairs;
    for (const QString& name : attributes)
      pairs << name + '=' + node.Attribute(name);
    out += '[' + pairs.join(',') + ']';
  }
  // Children win over text: an element that has both shows its children and its text is dropped.
  // An element with empty text looks the same as one with none, so both come out as the bare name.
  if (node.ChildCount() > 0) {
    QStringList children;
    for (const TXmlNode& child : node.Children())
      children << Dump(child);
    out += '{' + children.join(' ') + '}';
  } else if (!node.Text().isEmpty()) {
    out += '"' + node.Text() + '"';
  }
  return out;
}

// Saves the document as windows-1251 bytes and reads it back: every test of a written form
// looks at what a reader of the file sees.
TXmlDocument Reread(const TXmlDocument& document) {
  const QByteArray bytes = document.SaveToBytes();
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns a document. On a mismatch the first 60 bytes are printed and the parse is still
  // tried.
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"))
      << bytes.left(60).constData();
  return TXmlDocument::LoadFromBytes(bytes);
}

// --- Values -------------------------------------------------------------------------------

TEST(XmlValues, WrittenForms) {
  // The attribute chosen carries the type: numbers, booleans and dates go to value, strings to
  // text, Null to null=1, and an empty variant writes no attribute. So the integer 5 gives value=5
  // while the string "5" gives text=5. Currency counts ten-thousandths, which turns 123456 into
  // 12.3456.
  const struct {
    const char* name;
    Variant value;
    const char* form;
  } cases[] = {
      {"empty", Variant(), "v"},
      {"null", Variant::Null(), "v[null=1]"},
      {"integer", Variant(5), "v[value=5]"},
      {"string of digits", Variant("5"), "v[text=5]"},
      {"empty string", Variant(""), "v[text=]"},
      {"ansi string", Variant::FromAnsi("abc"), "v[text=abc]"},
      {"boolean", Variant(true), "v[value=1]"},
      {"double", Variant(2.5), "v[value=2.5]"},
      {"int64", Variant(-9000000000LL), "v[value=-9000000000]"},
      {"currency", Variant(Currency::FromScaled(123456)), "v[value=12.3456]"},
      {"date", Variant(EncodeDate(2026, 12, 31)), "v[value=2026-12-31]"},
      {"date-time", Variant(EncodeDateTime(2026, 1, 2, 3, 4, 5, 0)),
       "v[value=2026-01-02T03:04:05]"},
      {"time", Variant(EncodeTime(13, 14, 15, 0)), "v[value=13:14:15]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document for each case keeps attributes of one value from showing up in the form of
    // the next.
    TXmlDocument document("v");
    XmlWriteValue(document.DocumentElement(), c.value);
    EXPECT_EQ(Dump(Reread(document).DocumentElement()), c.form);
  }
}

// The value attribute does not record the exact source type, so some kinds come back as another:
// true returns as the integer 1, a byte 200 as the integer 200, and 2^40, too large for a 32-bit
// integer, as a double. Strings return unchanged, including leading zeros, runs of blanks and
// characters that windows-1251 lacks.
TEST(XmlValues, RoundTripOfEveryKind) {
  // Each value is written into its own element, the file is saved and read again, and the
  // value read back is compared by type and content.
  const struct {
    const char* name;
    Variant value;
    Variant expected; // what a reader gets: the text form decides the type
  } cases[] = {
      {"null", Variant::Null(), Variant::Null()},
      {"string", Variant("Hello, мир & <co> \"q\""), Variant("Hello, мир & <co> \"q\"")},
      {"string outside the code page", Variant("€ ✓ 中"), Variant("€ ✓ 中")},
      {"string with blanks", Variant("  two  spaces "), Variant("  two  spaces ")},
      {"number-like string", Variant("0042"), Variant("0042")},
      {"integer", Variant(-17), Variant(-17)},
      {"byte", Variant(static_cast<unsigned char>(200)), Variant(200)},
      {"boolean", Variant(true), Variant(1)},
      {"double", Variant(0.1), Variant(0.1)},
      {"int64", Variant(1LL << 40), Variant(double(1LL << 40))},
      {"date", Variant(EncodeDate(1999, 2, 28)), Variant(EncodeDate(1999, 2, 28))},
      {"date-time", Variant(EncodeDateTime(2026, 12, 31, 23, 59, 58, 0)),
       Variant(EncodeDateTime(2026, 12, 31, 23, 59, 58, 0))},
  };
  TXmlDocument document("values");
  for (const auto& c : cases)
    XmlWriteValue(document.DocumentElement().AppendChild("v"), c.value);
  // The empty variant gets the last element and has no row in the table, which is why the count
  // below is one more than the number of cases.
  XmlWriteValue(document.DocumentElement().AppendChild("v"), Variant());
  const TXmlDocument reread = Reread(document);
  const std::vector<TXmlNode> elements = reread.DocumentElement().Children("v");
  // ASSERT stops the test here, since the loop below indexes elements by case number and would run
  // past the end of a shorter list.
  ASSERT_EQ(elements.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Variant read = XmlGetValue(elements[i]);
    EXPECT_EQ(read.VarType(), cases[i].expected.VarType());
    // Null is settled by the type check above, so its text is not compared.
    if (!read.IsNull()) {
      EXPECT_EQ(read.AsString(), cases[i].expected.AsString());
    }
  }
  // The empty value wrote nothing and reads as the default.
  EXPECT_TRUE(XmlGetValue(elements.back()).IsEmpty());
  // The same empty element read with a default gives the default, here 7, where XmlGetValue gives
  // an empty variant.
  EXPECT_EQ(XmlReadValue(elements.back(), 7).AsInteger(), 7);
}

// The rows fix the order of the sources: a true null flag beats text, text beats value, and the
// element's own text is used when none of those attributes is present. An empty value attribute
// reads as Null, not as an empty string and not as the default.
TEST(XmlValues, ReadingPrecedenceAndOlderForms) {
  const struct {
    const char* xml;
    const char* expected; // "<null>", "<default>" or the value as text
  } cases[] = {
      {"<v text=\"a\" value=\"5\"/>", "a"},
      {"<v null=\"1\" text=\"a\"/>", "<null>"},
      {"<v null=\"true\"/>", "<null>"},
      {"<v null=\"0\" text=\"a\"/>", "a"},
      {"<v null=\"0\"/>", "<default>"},      // an attribute of the new form is there
      {"<v null=\"0\">12</v>", "<default>"}, // so the older form is not read
      {"<v type=\"null\">12</v>", "<null>"},
      {"<v type=\"integer\">12</v>", "12"},
      {"<v>2026-03-04</v>", "2026-03-04"},
      {"<v></v>", "<default>"},
      {"<v>  </v>", "  "},                      // a blank leaf keeps its text
      {"<v><Alias>x</Alias></v>", "<default>"}, // children's texts are not the value
      {"<v value=\"\"/>", "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    const TXmlDocument document = TXmlDocument::LoadFromString(QString::fromUtf8(c.xml));
    const Variant read = XmlReadValue(document.DocumentElement(), "default");
    // Wrapping in QByteArray compares the characters; comparing the two char pointers with ==
    // would compare addresses.
    if (QByteArray(c.expected) == "<null>") {
      EXPECT_TRUE(read.IsNull());
    } else if (QByteArray(c.expected) == "<default>") {
      EXPECT_EQ(read.AsString(), "default");
    } else {
      ASSERT_FALSE(read.IsNull());
      // A date is formatted with an explicit pattern, so the check does not depend on how AsString
      // renders dates.
      if (read.VarType() == varDate)
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd", read.AsDateTime()), c.expected);
      else
        EXPECT_EQ(read.AsString(), c.expected);
    }
  }
  // A null node is accepted and reads as the default.
  EXPECT_EQ(XmlReadValue(TXmlNode(), 3).AsInteger(), 3);
}

// The integer default is -1, a number no row stores, so a result of -1 means that nothing was
// converted. The boolean default is true, and the row with value 0 is the one that has to move
// away from it.
TEST(XmlValues, IntegerAndBooleanReaders) {
  const struct {
    const char* xml;
    int integer;
    bool boolean;
  } cases[] = {
      {"<v value=\"42\"/>", 42, true},
      {"<v value=\"0\"/>", 0, false},
      {"<v text=\"12\"/>", 12, true},
      {"<v text=\"true\"/>", -1, true},
      {"<v text=\"abc\"/>", -1, true}, // neither converts: the defaults
      {"<v null=\"1\"/>", -1, true},   // Null converts to neither
      {"<v/>", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    const TXmlDocument document = TXmlDocument::LoadFromString(QString::fromUtf8(c.xml));
    EXPECT_EQ(XmlReadInteger(document.DocumentElement(), -1), c.integer);
    EXPECT_EQ(XmlReadBoolean(document.DocumentElement(), true), c.boolean);
  }
  EXPECT_EQ(XmlReadInteger(TXmlNode(), 9), 9);
  // This default is the opposite of the one in the table, so it shows that a null node returns
  // what the caller passed and not a fixed true.
  EXPECT_FALSE(XmlReadBoolean(TXmlNode(), false));
}

// --- Nodes --------------------------------------------------------------------------------

TEST(XmlNodes, ClearDeleteAndCopy) {
  TXmlDocument document = TXmlDocument::LoadFromString(
      "<root a=\"1\"><x k=\"v\"><y>text</y><z/></x><w>leaf</w><x/></root>");
  TXmlNode root = document.DocumentElement();

  TXmlDocument target("copy");
  // XmlCopyNode takes the receiving parent first and the source second, appends a deep copy and
  // returns it. XmlCopyChildren below takes them the other way round: source first, then target.
  TXmlNode copy = XmlCopyNode(target.DocumentElement(), root.Child("x"));
  EXPECT_EQ(Dump(copy), "x[k=v]{y\"text\" z}");
  // Children are added after those already there, so the x copied above stays and a second x
  // follows it. The attribute a=1 of root is not carried over, because it belongs to the element
  // and not to its children.
  XmlCopyChildren(root, target.DocumentElement());
  EXPECT_EQ(Dump(target.DocumentElement()),
            "copy{x[k=v]{y\"text\" z} x[k=v]{y\"text\" z} w\"leaf\" x}");
  TXmlNode leaf = target.DocumentElement().AppendChild("leaf");
  // The source w has text but no child elements, and that text counts as content to copy.
  XmlCopyChildren(root.Child("w"), leaf);
  EXPECT_EQ(Dump(leaf), "leaf\"leaf\"");
  // A null source has nothing to copy and the call must simply return. A null parent in the next
  // check gives back a null node.
  XmlCopyChildren(TXmlNode(), leaf);
  EXPECT_TRUE(XmlCopyNode(TXmlNode(), root).IsNull());

  XmlDeleteChild(root, "x"); // the first only
  EXPECT_EQ(Dump(root), "root[a=1]{w\"leaf\" x}");
  // Deleting a name that is not there is allowed and does nothing.
  XmlDeleteChild(root, "absent");
  // Clearing removes attributes as well as children and leaves the bare element in place, so the
  // handle root stays usable.
  XmlClearNode(root);
  EXPECT_EQ(Dump(root), "root");
}

// --- Bounds -------------------------------------------------------------------------------

TEST(XmlBounds, SaveAndLoad) {
  TXmlDocument document("b");
  TXmlNode element = document.DocumentElement();
  // The rectangle is left, top, right, bottom, while the file holds a size: 410 - 10 = 400 wide
  // and 320 - 20 = 300 high. With the last argument false the position is not written.
  XmlSaveBounds(element, {10, 20, 410, 320}, false);
  EXPECT_EQ(Dump(element), "b[h=300,w=400]");
  // Saving again over the same element replaces w and h and adds x and y. The width is 95 - (-5) =
  // 100, so negative coordinates are stored as they are.
  XmlSaveBounds(element, {-5, 7, 95, 57}, true);
  EXPECT_EQ(Dump(element), "b[h=50,w=100,x=-5,y=7]");

  TXmlRect rect{1, 2, 3, 4};
  // With false the stored x and y are ignored: the left top corner 1, 2 stays and the stored size
  // is laid from it, giving 1 + 100 = 101 and 2 + 50 = 52.
  XmlLoadBounds(element, rect, false);
  EXPECT_EQ(rect, (TXmlRect{1, 2, 101, 52}));
  XmlLoadBounds(element, rect, true);
  EXPECT_EQ(rect, (TXmlRect{-5, 7, 95, 57}));

  // Missing attributes keep the current values.
  TXmlDocument partial = TXmlDocument::LoadFromString("<b w=\"30\" x=\"3\"/>");
  // x and w are present, so the horizontal side becomes 3 to 3 + 30 = 33. y and h are absent, so
  // 10 to 40 stays.
  rect = {10, 10, 20, 40};
  XmlLoadBounds(partial.DocumentElement(), rect, true);
  EXPECT_EQ(rect, (TXmlRect{3, 10, 33, 40}));
}

// A snap flag moves the far edge to the area's edge when the space from the near edge is more than
// a quarter of the stored size. With x=100 and w=400 the space is 900, above 100, so the right
// edge goes to 1000 and the window grows. Vertically, y=500 leaves 300 and snaps to 800, while
// y=750 leaves 50 and keeps 1150.
TEST(XmlBounds, SnapToTheAreaEdges) {
  const TXmlRect area{0, 0, 1000, 800};
  const struct {
    const char* xml;
    TXmlRect expected;
  } cases[] = {
      // 90 pixels left to the right edge: not more than a quarter of 400, the width stays.
      {"<b x=\"910\" y=\"0\" w=\"400\" h=\"100\" snapright=\"1\"/>", {910, 0, 1310, 100}},
      // 150 pixels left: the window reaches the edge.
      {"<b x=\"850\" y=\"0\" w=\"400\" h=\"100\" snapright=\"1\"/>", {850, 0, 1000, 100}},
      // Exactly a quarter is not more than a quarter.
      {"<b x=\"900\" y=\"0\" w=\"400\" h=\"100\" snapright=\"1\"/>", {900, 0, 1300, 100}},
      {"<b x=\"100\" y=\"0\" w=\"400\" h=\"100\" snapright=\"1\"/>", {100, 0, 1000, 100}},
      {"<b x=\"100\" y=\"0\" w=\"400\" h=\"100\" snapright=\"0\"/>", {100, 0, 500, 100}},
      {"<b x=\"0\" y=\"500\" w=\"40\" h=\"400\" snapbottom=\"true\"/>", {0, 500, 40, 800}},
      {"<b x=\"0\" y=\"750\" w=\"40\" h=\"400\" snapbottom=\"1\"/>", {0, 750, 40, 1150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    const TXmlDocument document = TXmlDocument::LoadFromString(c.xml);
    TXmlRect rect;
    XmlLoadBounds(document.DocumentElement(), rect, true, &area);
    EXPECT_EQ(rect, c.expected);
    // Without an area the snap flags have no effect, so the width is the stored w in each case.
    TXmlRect unsnapped;
    XmlLoadBounds(document.DocumentElement(), unsnapped, true);
    EXPECT_EQ(unsnapped.Width(), document.DocumentElement().IntAttribute("w"));
  }
}

// --- Objects ------------------------------------------------------------------------------

class TOptionsLike : public QObject {
  Q_OBJECT
 public:
  enum TSide { sdBuy, sdSell };
  // Q_ENUM puts the enumerator names into the meta-object. The Side property is stored by name, as
  // sdSell, and that needs the names at run time; Q_FLAG does the same for Options.
  Q_ENUM(TSide)
  enum TOption { opNone = 0, opConfirm = 1, opQuick = 2, opLog = 4 };
  Q_DECLARE_FLAGS(TOptions, TOption)
  Q_FLAG(TOptions)

 private:
  // The order of these declarations is the order of the elements in the saved document, so moving
  // one changes the expected text below. Fixed has no setter: it is saved but cannot be loaded.
  // Lines has a type with no single value and gets no element.
  Q_PROPERTY(int Count MEMBER count)
  Q_PROPERTY(QString Title MEMBER title)
  Q_PROPERTY(bool Enabled MEMBER enabled)
  Q_PROPERTY(double Ratio MEMBER ratio)
  Q_PROPERTY(qlonglong Big MEMBER big)
  Q_PROPERTY(TSide Side MEMBER side)
  Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(QDateTime Stamp MEMBER stamp)
  Q_PROPERTY(QDate Day MEMBER day)
  Q_PROPERTY(QString Fixed READ Fixed)
  Q_PROPERTY(QObject* Font MEMBER font)
  Q_PROPERTY(QStringList Lines MEMBER lines)

 public:
  explicit TOptionsLike(QObject* parent = nullptr) : QObject(parent) {}
  QString Fixed() const { return "fixed"; }
  TOptions Options() const { return options; }
  void SetOptions(TOptions value) { options = value; }

  // The initial values differ from those the round trip test stores, so a property that failed to
  // load would be noticed.
  int count = 0;
  QString title;
  bool enabled = false;
  double ratio = 0;
  qlonglong big = 0;
  TSide side = sdBuy;
  TOptions options;
  QDateTime stamp;
  QDate day;
  // A plain pointer that owns nothing; the object it points to is deleted by its QObject parent.
  QObject* font = nullptr;
  QStringList lines;
};

// Stands for an object held in a property of another object, whose own properties are written as a
// nested element. Its initial values differ from the stored ones, which shows that a load reached
// it.
class TFontLike : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Family MEMBER family)
  Q_PROPERTY(int Size MEMBER size)
 public:
  using QObject::QObject;
  QString family = "Sans";
  int size = 9;
};

TEST(XmlObjects, RoundTripThroughProperties) {
  TOptionsLike source;
  // objectName is a property too, inherited from QObject. It is neither written nor loaded, so the
  // target below keeps its own name.
  source.setObjectName("source");
  source.count = 12;
  source.title = "Orders of ${firm} <&>";
  source.enabled = true;
  source.ratio = 0.25;
  source.big = 1LL << 40;
  source.side = TOptionsLike::sdSell;
  // Starting from a TOptions value makes the | yield TOptions. Two bare enumerators would combine
  // to an int, since no flag operators are declared for this type. The result is written as the
  // names joined by a bar, opConfirm|opLog.
  source.options = TOptionsLike::TOptions(TOptionsLike::opConfirm) | TOptionsLike::opLog;
  source.stamp = QDateTime(QDate(2026, 12, 31), QTime(10, 11, 12));
  source.day = QDate(2025, 1, 2);
  auto* font = new TFontLike(&source);
  font->family = "Mono";
  font->size = 14;
  source.font = font;
  source.lines = {"kept", "out"};

  TXmlDocument document("options");
  // Saving replaces the content of the element, so this child must not appear in the dump below.
  document.DocumentElement().AppendChild("stale");
  XmlSaveObject(document.DocumentElement(), &source);
  const TXmlDocument reread = Reread(document);
  EXPECT_EQ(Dump(reread.DocumentElement()),
            "options{Count[value=12] Title[text=Orders of ${firm} <&>] Enabled[value=1] "
            "Ratio[value=0.25] Big[value=1099511627776] Side[text=sdSell] "
            "Options[text=opConfirm|opLog] Stamp[value=2026-12-31T10:11:12] "
            "Day[value=2025-01-02] Fixed[text=fixed] Font{Family[text=Mono] Size[value=14]}}");

  TOptionsLike target;
  target.setObjectName("target");
  // The target brings its own font object. Loading fills the object the property already points
  // to, so targetFont itself changes and the pointer does not.
  auto* targetFont = new TFontLike(&target);
  target.font = targetFont;
  XmlLoadObject(reread.DocumentElement(), &target);
  EXPECT_EQ(target.objectName(), "target");
  EXPECT_EQ(target.count, 12);
  EXPECT_EQ(target.title, source.title);
  EXPECT_TRUE(target.enabled);
  EXPECT_EQ(target.ratio, 0.25);
  EXPECT_EQ(target.big, 1LL << 40);
  EXPECT_EQ(target.side, TOptionsLike::sdSell);
  EXPECT_EQ(target.options, source.options);
  EXPECT_EQ(target.stamp, source.stamp);
  EXPECT_EQ(target.day, source.day);
  EXPECT_EQ(targetFont->family, "Mono");
  EXPECT_EQ(targetFont->size, 14);
  EXPECT_TRUE(target.lines.isEmpty()); // a list of strings has no single value
}

TEST(XmlObjects, NamedPropertiesMissingValuesAndBadValues) {
  TOptionsLike source;
  source.count = 3;
  source.title = "t";
  TXmlDocument document("o");
  // The list of names is split at commas and trimmed, and a name that is not a property is passed
  // over without an error.
  XmlSaveObject(document.DocumentElement(), &source, " Count , Nope,Title");
  EXPECT_EQ(Dump(document.DocumentElement()), "o{Count[value=3] Title[text=t]}");

  TOptionsLike target;
  target.count = 1;
  target.title = "keep";
  // The name list limits loading as well: Title is in the document but is not asked for, so it
  // keeps its value.
  XmlLoadObject(document.DocumentElement(), &target, "Count");
  EXPECT_EQ(target.count, 3);
  EXPECT_EQ(target.title, "keep");

  // An element without a value keeps the current one; a null sets nothing either way it
  // cannot convert.
  const TXmlDocument empty = TXmlDocument::LoadFromString("<o><Count/><Title/></o>");
  XmlLoadObject(empty.DocumentElement(), &target);
  EXPECT_EQ(target.count, 3);
  EXPECT_EQ(target.title, "keep");

  // Text that cannot be turned into the property's type raises EConvertError out of the load: an
  // unknown enumerator, a word for an integer, or a flag list with one unknown name, even though
  // the other name is valid.
  for (const char* xml : {"<o><Side text=\"sdNone\"/></o>", "<o><Count text=\"many\"/></o>",
                          "<o><Options text=\"opConfirm|opBogus\"/></o>"}) {
    SCOPED_TRACE(xml);
    const TXmlDocument bad = TXmlDocument::LoadFromString(xml);
    EXPECT_THROW(XmlLoadObject(bad.DocumentElement(), &target), EConvertError);
  }

  TXmlDocument one("p");
  XmlSaveProperty(one.DocumentElement(), &source, "Title");
  // As with the name list, a property the object does not have writes nothing and raises nothing.
  XmlSaveProperty(one.DocumentElement(), &source, "Absent");
  EXPECT_EQ(Dump(one.DocumentElement()), "p{Title[text=t]}");
  XmlLoadProperty(one.DocumentElement(), &target, "Title");
  EXPECT_EQ(target.title, "t");
}

// Points to another object of its own kind, which is enough to build a cycle. The link does not
// own its target, so the test can keep both objects on the stack.
class TLinkLike : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Id MEMBER id)
  Q_PROPERTY(QObject* Next MEMBER next)
 public:
  using QObject::QObject;
  int id = 0;
  QObject* next = nullptr;
};

// The save goes from first to second and then meets first again, which is still being written.
// That inner Next stays an empty element, and this is what ends the recursion.
TEST(XmlObjects, CyclesOfObjectPropertiesEndInAnEmptyElement) {
  TLinkLike first, second;
  first.id = 1;
  second.id = 2;
  first.next = &second;
  second.next = &first;
  TXmlDocument document("o");
  XmlSaveObject(document.DocumentElement(), &first);
  EXPECT_EQ(Dump(document.DocumentElement()), "o{Id[value=1] Next{Id[value=2] Next}}");
  // The shortest cycle: the property points to the object being saved, so its element is empty at
  // once. It is added last, and the earlier Next stays in front of it for the load below.
  second.next = &second;
  XmlSaveProperty(document.DocumentElement(), &second, "Next");
  EXPECT_EQ(Dump(document.DocumentElement().Children().back()), "Next");

  // Loading follows the elements, which end.
  first.id = second.id = 0;
  // The objects form a cycle again while the stored tree is finite. Id 2 is read into second, and
  // the empty Next inside it leaves nothing to store back into first.
  second.next = &first;
  XmlLoadObject(document.DocumentElement(), &first);
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(second.id, 2);
}

// --- String lists -------------------------------------------------------------------------

TEST(XmlStrings, SaveLoadAndRemove) {
  TStringList lines;
  lines.Add("first");
  // An empty line has to keep its place: it is written as an empty File element and read back as
  // an empty string. The third line checks that leading blanks and markup characters survive.
  lines.Add("");
  lines.Add("  third <b>");
  TXmlDocument document("settings");
  TXmlNode parent = document.DocumentElement();
  // An element of the same name with other content stands in the way; saving must replace it and
  // not add to it or put a second one beside it.
  parent.AppendChild("Recent").AppendChild("Old");
  XmlSaveStrings(parent, &lines, "Recent", "File");
  const TXmlDocument reread = Reread(document);
  EXPECT_EQ(Dump(reread.DocumentElement()),
            "settings{Recent{File\"first\" File File\"  third <b>\"}}");

  TStringList loaded;
  loaded.Add("stale");
  XmlLoadStrings(reread.DocumentElement(), loaded, "Recent", "File");
  EXPECT_EQ(loaded.ToStringList(), lines.ToStringList());
  // A missing element empties the list instead of keeping the old lines, so a caller cannot use
  // the previous content as a default.
  XmlLoadStrings(reread.DocumentElement(), loaded, "Absent", "File");
  EXPECT_EQ(loaded.Count(), 0);

  TStringList none;
  // An empty list removes the stored element instead of leaving an empty one, and a null pointer
  // in the next save counts as an empty list.
  XmlSaveStrings(parent, &none, "Recent", "File");
  EXPECT_EQ(Dump(parent), "settings");
  XmlSaveStrings(parent, nullptr, "Recent", "File");
  EXPECT_EQ(Dump(parent), "settings");
}

// --- Parameter lists ----------------------------------------------------------------------

TXmlParam Param(const QString& name, const Variant& value, int relation = xrEQ) {
  // Fields not set here keep the defaults of TXmlParam. Among them are enabled, visible and
  // storable, so tests switch off just what they need.
  TXmlParam param;
  param.Name = name;
  param.Value = value;
  param.Relation = relation;
  return param;
}

TEST(XmlParams, RelationCodes) {
  // The index is the relation in memory and the entry is the code in the file. The two agree up to
  // 6, then relation 7 is stored as 11 and relations 8 to 11 as 7 to 10; xrBW, which is 11,
  // becomes 10. Saving the number in memory directly would mix these up.
  const int codes[] = {0, 1, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10};
  for (int relation = xrEQ; relation <= xrBW; ++relation) {
    EXPECT_EQ(XmlRelationCode(relation), codes[relation]);
    EXPECT_EQ(XmlRelationFromCode(codes[relation]), relation);
  }
  // The two directions treat bad numbers differently: an unknown code from a file reads as xrNN,
  // while a relation out of range on the writing side is an assertion failure.
  for (int code : {-1, 12, 99})
    EXPECT_EQ(XmlRelationFromCode(code), xrNN);
  EXPECT_THROW(XmlRelationCode(12), EAssertionFailed);
}

// Defaults are left out of the file: a relation of xrEQ writes no Relate, a visible list item has
// no visible attribute, and Enabled and Visible appear when they are off while the other flags
// appear when they are on.
TEST(XmlParams, WrittenForm) {
  TXmlParams params;
  params.Items.push_back(Param("SECCODE", "USD000UTSTOM"));
  TXmlParam between = Param("PRICE", 10, xrBW);
  between.Addon = 20;
  between.Alias = "Price";
  params.Items.push_back(between);
  TXmlParam list = Param("SIDE", Variant(), xrNE);
  // A parameter with a list of values writes Items with one Item for each. Its own Value is empty
  // here, so Param carries no value attribute.
  list.Values = {{Variant("B"), true}, {Variant("S"), false}};
  list.Alias = "SIDE"; // the same as the name: not written
  params.Items.push_back(list);
  TXmlParam flags = Param("FIRM", Variant::Null());
  flags.Enabled = false;
  flags.Visible = false;
  flags.NoLookup = flags.FirmId = flags.Partial = flags.Auxiliary = true;
  params.Items.push_back(flags);
  TXmlParam hidden = Param("SESSION", 5);
  // A parameter that is not storable is left out of the file entirely, so SESSION does not occur
  // in the expected text.
  hidden.Storable = false;
  params.Items.push_back(hidden);

  TXmlDocument document("Settings");
  XmlSaveParams(document.DocumentElement(), "Params", params);
  EXPECT_EQ(Dump(Reread(document).DocumentElement()),
            "Settings{Params{"
            "Param[Name=SECCODE,text=USD000UTSTOM] "
            "Param[Name=PRICE,value=10]{Alias\"Price\" Relate[value=10] Addon[value=20]} "
            "Param[Name=SIDE]{Relate[value=1] Items{Item[text=B] Item[text=S,visible=0]}} "
            "Param[Auxiliary=1,Enabled=0,FirmId=1,Name=FIRM,NoLookup=1,Partial=1,Visible=0,null=1]"
            "}}");

  // A list with no storable parameter still writes its element; "Enabled" only when off.
  TXmlParams unstored;
  // The list holds one parameter but none to store. Saving under the same name replaces the
  // earlier Params element, so its four-part content goes too.
  unstored.Items.push_back(hidden);
  unstored.Enabled = false;
  XmlSaveParams(document.DocumentElement(), "Params", unstored);
  EXPECT_EQ(Dump(document.DocumentElement()), "Settings{Params[Enabled=0]}");
  unstored.Enabled = true;
  // An empty name means the given element itself. Its content is cleared first, which removes the
  // Params child, and a second save gives the same result.
  XmlSaveParams(document.DocumentElement(), "", unstored);
  XmlSaveParams(document.DocumentElement(), "", unstored);
  EXPECT_EQ(Dump(document.DocumentElement()), "Settings");
  // An empty list writes nothing at all.
  XmlSaveParams(document.DocumentElement(), "Params", TXmlParams{});
  EXPECT_EQ(Dump(document.DocumentElement()), "Settings");
}

TEST(XmlParams, RoundTripAndSelectiveLoading) {
  TXmlParams params;
  params.Enabled = false;
  TXmlParam between = Param("PRICE", 1.5, xrBW);
  between.Addon = 2.5;
  params.Items.push_back(between);
  TXmlParam list = Param("SIDE", Variant(), xrNS);
  list.Values = {{Variant("B"), false}, {Variant::Null(), true}};
  list.Partial = true;
  params.Items.push_back(list);
  params.Items.push_back(Param("DATE", EncodeDate(2026, 12, 31), xrGE));
  TXmlParam alias = Param("TRDACC", "A1");
  alias.Alias = "Account";
  alias.Visible = false;
  params.Items.push_back(alias);

  const QString text = ParamsToXml(params);
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"))
      << text.toStdString();
  TXmlParams loaded;
  ParamsFromXml(text, loaded);
  EXPECT_FALSE(loaded.Enabled);
  // ASSERT, because the checks below index the loaded items.
  ASSERT_EQ(loaded.Items.size(), 4u);
  const TXmlParam& price = loaded.Items[0];
  EXPECT_EQ(price.Relation, xrBW);
  EXPECT_EQ(price.Value.AsDouble(), 1.5);
  EXPECT_EQ(price.Addon.AsDouble(), 2.5);
  const TXmlParam& side = loaded.Items[1];
  EXPECT_EQ(side.Relation, xrNS);
  ASSERT_EQ(side.Values.size(), 2u);
  EXPECT_EQ(side.Values[0].Value.AsString(), "B");
  EXPECT_FALSE(side.Values[0].Visible);
  EXPECT_TRUE(side.Values[1].Value.IsNull());
  EXPECT_TRUE(side.Values[1].Visible);
  // The parameter had no value in the file, so it loads as empty. That differs from Null, which
  // the second list item above stores and gets back.
  EXPECT_TRUE(side.Value.IsEmpty());
  EXPECT_TRUE(side.Partial);
  EXPECT_FALSE(side.NoLookup);
  EXPECT_EQ(loaded.Items[2].Relation, xrGE);
  // No type is stored next to the date; the form 2026-12-31 alone makes it a date again.
  EXPECT_EQ(loaded.Items[2].Value.VarType(), varDate);
  EXPECT_EQ(loaded.Items[3].GetAlias(), "Account");
  EXPECT_FALSE(loaded.Items[3].Visible);
  EXPECT_TRUE(loaded.Items[3].Enabled);

  // Saving what was loaded gives the same document.
  EXPECT_EQ(ParamsToXml(loaded), text);

  // Without LoadAll only known parameters load, matched ignoring case; the event sees each.
  TXmlParams known;
  // Matched with TRDACC in the file, but the name held by the list stays as it is, which is why
  // the event below reports trdacc.
  known.Items.push_back(Param("trdacc", "old"));
  TXmlParam locked = Param("PRICE", 0);
  locked.Storable = false;
  known.Items.push_back(locked);
  QStringList seen;
  const TXmlDocument document = TXmlDocument::LoadFromString(text);
  // SIDE and DATE are in the file but not in the list, so they are not added. PRICE is in both,
  // yet the event is not called for it because it is not storable. The list's own Enabled flag is
  // still taken from the file.
  XmlLoadParams(document.DocumentElement(), "", known, false,
                [&](TXmlParam& param) { seen << param.Name; });
  EXPECT_EQ(seen, QStringList{"trdacc"});
  ASSERT_EQ(known.Items.size(), 2u);
  EXPECT_EQ(known.Items[0].Value.AsString(), "A1");
  EXPECT_EQ(known.Items[1].Value.AsInteger(), 0); // not storable: left alone
  EXPECT_FALSE(known.Enabled);
}

// The engine's parameter lists are stored in the very same form.
TEST(XmlParams, EngineListsWriteTheSameXml) {
  // The same four parameters are built twice, once as plain structures and once as engine objects,
  // so any change to one set must be made to the other.
  TXmlParams plain;
  TXmlParam between = Param("PRICE", 1.5, xrBW);
  between.Addon = 2.5;
  plain.Items.push_back(between);
  TXmlParam list = Param("SIDE", Variant(), xrNS);
  list.Values = {{Variant("B"), false}, {Variant::Null(), true}};
  list.Partial = true;
  plain.Items.push_back(list);
  TXmlParam alias = Param("TRDACC", "A1");
  alias.Alias = "Account";
  alias.Visible = false;
  alias.FirmId = true;
  plain.Items.push_back(alias);
  TXmlParam off = Param("QTY", 5);
  off.Enabled = false;
  off.NoLookup = true;
  off.Auxiliary = true;
  plain.Items.push_back(off);

  TRvsParams engine;
  TRvsParam* price = engine.Add("PRICE", 1.5);
  price->SetRelation(prBW);
  price->SetAddon(2.5);
  TRvsParam* side = engine.Add();
  side->SetName("SIDE");
  side->SetRelation(prNS);
  TRvsValue* first = side->Items()->Add();
  first->SetValue(Variant("B"));
  first->SetVisible(false);
  side->Items()->Add()->SetValue(Variant::Null());
  // SetOptions replaces the whole set, so poStorable must be named again beside each other option.
  // Without it the parameter would not be written.
  side->SetOptions(TRvsParamOptions{poStorable, poPartial});
  TRvsParam* account = engine.Add("TRDACC", "A1");
  account->SetAlias("Account");
  account->SetVisible(false);
  account->SetOptions(TRvsParamOptions{poStorable, poFirmId});
  TRvsParam* qty = engine.Add("QTY", 5);
  qty->SetEnabled(false);
  qty->SetOptions(TRvsParamOptions{poStorable, poNoLookup, poAuxiliary});
  engine.Add("LOCAL", 1)->SetOptions(TRvsParamOptions{}); // not storable: never written

  TXmlDocument fromPlain("Params");
  XmlSaveParams(fromPlain.DocumentElement(), "List", plain);
  TXmlDocument fromEngine("Params");
  XmlSaveParams(fromEngine.DocumentElement(), "List", engine);
  // The saved text is compared, not a Dump, so the order of attributes and elements has to match
  // as well.
  EXPECT_EQ(fromEngine.SaveToString(), fromPlain.SaveToString());

  // Read back into an empty engine list: every stored parameter, written again unchanged.
  TRvsParams loaded;
  // The temporary document lives until the end of this statement, long enough for the load to read
  // its nodes.
  XmlLoadParams(Reread(fromPlain).DocumentElement(), "List", loaded, true);
  ASSERT_EQ(loaded.Count(), 4);
  EXPECT_EQ(loaded.Items(0)->Relation(), prBW);
  EXPECT_EQ(loaded.Items(0)->Addon().AsDouble(), 2.5);
  ASSERT_EQ(loaded.Items(1)->Items()->Count(), 2);
  EXPECT_FALSE(loaded.Items(1)->Items()->Items(0)->Visible());
  EXPECT_TRUE(loaded.Items(1)->Options().Contains(poPartial));
  EXPECT_EQ(loaded.Items(2)->Alias(), "Account");
  EXPECT_FALSE(loaded.Items(3)->Enabled());
  TXmlDocument again("Params");
  XmlSaveParams(again.DocumentElement(), "List", loaded);
  EXPECT_EQ(again.SaveToString(), fromPlain.SaveToString());

  // Without loadAll only the parameters the list holds are read; a parameter that is not
  // storable keeps its value.
  TRvsParams known;
  // The lower-case name matches TRDACC in the file. The alias is loaded along with the value, so a
  // match updates the parameter's other stored settings too.
  known.Add("trdacc", "old");
  known.Add("PRICE", 0)->SetOptions(TRvsParamOptions{});
  XmlLoadParams(fromPlain.DocumentElement(), "List", known, false);
  ASSERT_EQ(known.Count(), 2);
  EXPECT_EQ(known.Items(0)->Value().AsString(), "A1");
  EXPECT_EQ(known.Items(0)->Alias(), "Account");
  EXPECT_EQ(known.Items(1)->Value().AsInteger(), 0);
}

TEST(XmlParams, OlderFilesAndDamagedInput) {
  const TXmlDocument document =
      TXmlDocument::LoadFromString("<Params>"
                                   "<Param Name=\"A\"><Value value=\"7\"/></Param>"
                                   "<Param Name=\"B\"><Relate value=\"77\"/></Param>"
                                   "<Param><Value value=\"1\"/></Param>"
                                   "<Param Name=\"C\" Enabled=\"maybe\">2026-01-05</Param>"
                                   "<Param Name=\"D\"><Relate text=\"x\"/></Param>"
                                   "</Params>");
  TXmlParams params;
  // A keeps its value in a Value child and C in its own text, and both are read. Relate with an
  // unknown code 77 or with the text x gives xrNN instead of an error.
  XmlLoadParams(document.DocumentElement(), "", params, true);
  ASSERT_EQ(params.Items.size(), 4u); // the element without a name is skipped
  EXPECT_EQ(params.Items[0].Value.AsInteger(), 7);
  EXPECT_EQ(params.Items[1].Relation, xrNN); // a code outside the table
  EXPECT_EQ(params.Items[2].Value.VarType(), varDate);
  EXPECT_TRUE(params.Items[2].Enabled); // an unreadable flag keeps the current one
  EXPECT_EQ(params.Items[3].Relation, xrNN);
  EXPECT_TRUE(params.Enabled);

  // Input that cannot be parsed raises no exception and leaves an empty, enabled list. Text with a
  // document type declaration ends the same way, so its entity is not expanded into a parameter
  // name.
  for (const char* text :
       {"", "<Params><Param Name=\"A\"", "not xml",
        "<!DOCTYPE x [<!ENTITY e \"boom\">]><Params><Param Name=\"&e;\"/></Params>"}) {
    SCOPED_TRACE(text);
    TXmlParams damaged;
    // The list starts with a parameter and switched off, to show that a failed read resets it
    // instead of keeping the old state.
    damaged.Items.push_back(Param("OLD", 1));
    damaged.Enabled = false;
    ParamsFromXml(text, damaged);
    EXPECT_TRUE(damaged.Items.empty());
    EXPECT_TRUE(damaged.Enabled);
  }
}

TEST(XmlParams, Filters) {
  TXmlFilter filter;
  filter.Active = false;
  filter.Params.Items.push_back(Param("SECBOARD", "CETS"));
  TXmlDocument document("Window");
  TXmlNode window = document.DocumentElement();
  // An existing Filter element with a foreign attribute: the save must leave no trace of junk.
  window.AppendChild("Filter").SetAttribute("junk", "1");
  XmlSaveFilter(window, "Filter", filter, true);
  EXPECT_EQ(Dump(Reread(document).DocumentElement()),
            "Window{Filter[Active=0]{Param[Name=SECBOARD,text=CETS]}}");

  TXmlFilter loaded;
  loaded.Params.Items.push_back(Param("STALE", 1));
  // The last argument decides about Active: false takes the stored 0, true makes the filter active
  // whatever the file says. The parameters are replaced in both cases, so STALE is gone.
  XmlLoadFilter(window, "Filter", loaded, false);
  EXPECT_FALSE(loaded.Active);
  ASSERT_EQ(loaded.Params.Items.size(), 1u);
  EXPECT_EQ(loaded.Params.Items[0].Name, "SECBOARD");
  XmlLoadFilter(window, "Filter", loaded, true);
  EXPECT_TRUE(loaded.Active);

  // Without SaveActive the attribute is absent, which reads as active.
  XmlSaveFilter(window, "Filter", filter, false);
  XmlLoadFilter(window, "Filter", loaded, false);
  EXPECT_TRUE(loaded.Active);

  // Written into the element itself; a filter without parameters writes nothing.
  TXmlDocument own("Filter");
  XmlSaveFilter(own.DocumentElement(), "", filter, true);
  EXPECT_EQ(Dump(own.DocumentElement()), "Filter[Active=0]{Param[Name=SECBOARD,text=CETS]}");
  // Writing nothing also means clearing nothing: the parameters of the previous save stay in the
  // element.
  XmlSaveFilter(own.DocumentElement(), "", TXmlFilter{}, true);
  EXPECT_EQ(Dump(own.DocumentElement()), "Filter[Active=0]{Param[Name=SECBOARD,text=CETS]}");
  // When the element is missing the loaded parameters stay, unlike XmlLoadStrings, which empties
  // its list.
  XmlLoadFilter(window, "Absent", loaded, true);
  EXPECT_EQ(loaded.Params.Items.size(), 1u);
}

} // namespace

#include "zoXmlUtilsTest.moc"

namespace {

// The Market attribute holds the enumerator name without its first three letters, so mktCurrency
// is stored as Currency. A missing, empty or unknown name gives the caller's default.
TEST(XmlMarket, ReadsTheNameWithoutItsPrefixAndWritesItBack) {
  struct Case {
    const char* xml;
    TRvsMarketType expected;
  };
  const Case cases[] = {
      {"<a Market=\"Currency\"/>", mktCurrency},
      {"<a Market=\"currency\"/>", mktCurrency}, // names are matched in any case
      {"<a Market=\"FO\"/>", mktFO},
      {"<a Market=\"Anything\"/>", mktAnything},
      {"<a Market=\"Clearing\"/>", mktClearing},
      {"<a Market=\"mktCurrency\"/>", mktDeposits}, // the prefix is not written twice
      {"<a Market=\"\"/>", mktDeposits},
      {"<a Market=\"Bonds\"/>", mktDeposits},
      {"<a/>", mktDeposits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const TXmlDocument document = TXmlDocument::LoadFromString(QString::fromUtf8(c.xml));
    EXPECT_EQ(XmlReadMarket(document.DocumentElement(), mktDeposits), c.expected);
  }
  EXPECT_EQ(XmlReadMarket(TXmlNode(), mktGko), mktGko);

  // The position in the name table is cast to the enumerator, so the table has to follow the order
  // of the enumeration. The loop takes in each name, which covers entries added later.
  for (std::size_t i = 0; i < kRvsMarketTypeNames.size(); ++i) {
    const auto market = static_cast<TRvsMarketType>(i);
    TXmlDocument document("a");
    XmlWriteMarket(document.DocumentElement(), market);
    // The expected text skips the three prefix letters and passes its length explicitly, so the
    // conversion does not look for a terminating zero.
    EXPECT_EQ(document.DocumentElement().Attribute("Market"),
              QString::fromLatin1(kRvsMarketTypeNames[i].substr(3).data(),
                                  qsizetype(kRvsMarketTypeNames[i].size() - 3)));
    // The default here is mktNone, so another market can come back only if its name was really
    // read from the attribute.
    EXPECT_EQ(XmlReadMarket(document.DocumentElement(), mktNone), market);
  }
}

} // namespace
