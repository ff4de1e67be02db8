// Style sets as XML: the written form against a golden document, reading it back, and the
// colour texts that reading accepts.

#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tests/support/XmlCompare.h"

#include <gtest/gtest.h>

namespace {

constexpr TTarvoColorValues kBoth = Bit(tcvBackColor) | Bit(tcvForeColor);

// A style kind with one colour set of its own besides the entries.
class GridStyles : public TTarvoSimpleStyles {
 public:
  GridStyles() { Selection.SetAvailable(kBoth); }
  // The text in each pair becomes the Name of an Item under Extent. The pointer refers to a
  // member, so it is valid as long as this object lives.
  std::vector<std::pair<QString, TTarvoCustomColors*>> ColorSets() override {
    return {{QStringLiteral("Selection"), &Selection}};
  }
  TTarvoCustomColors Selection;
};

void AddEntry(TTarvoCustomStyles& styles, const char* name) {
  TTarvoCustomColors& entry = styles.Items().Add();
  entry.SetName(QString::fromUtf8(name));
  entry.SetAvailable(kBoth);
}

// Scheme entries "Buy" (green on nothing) and "Sell"; the local set borrows them.
struct Fixture {
  // Declared before Local on purpose: members are destroyed in reverse order, so the scheme is
  // still there while the borrowing set goes away.
  GridStyles Scheme;
  GridStyles Local;
  Fixture() {
    AddEntry(Scheme, "Buy");
    AddEntry(Scheme, "Sell");
    AddEntry(Scheme, "Total");
    // Buy's background is the one colour the scheme sets; Sell and Total have none.
    Scheme.Items().Items(0).SetValue(tcvBackColor, 0xFF00FF00);
    // Comes last, when the scheme's entries and the colour of Buy are in place.
    Local.Items().Borrow(Scheme.Items());
  }
};

// Colours are written as alpha, red, green, blue. Buy has no BackColor because it equals the
// scheme's, Total is left out because nothing in it is customised, and Font is written although it
// is empty.
const char* const kGolden = R"(<Style>
  <Color>#FF102030</Color>
  <Font/>
  <Extent>
    <Item Name="Selection"><BackColor>#800000FF</BackColor></Item>
  </Extent>
  <Items>
    <Item Name="Buy"><ForeColor>#FFFFFFFF</ForeColor></Item>
    <Item Name="Sell"><BackColor>#FFFF0000</BackColor><ForeColor>#FF000000</ForeColor></Item>
  </Items>
</Style>)";

TEST(XmlStyles, WritesTheGoldenDocument) {
  Fixture f;
  f.Local.SetColor(0xFF102030);
  f.Local.Selection.SetValue(tcvBackColor, 0x800000FF);
  // The same background as the scheme's is no customisation and is not written.
  f.Local.Items().Items(0).SetValue(tcvBackColor, 0xFF00FF00);
  f.Local.Items().Items(0).SetValue(tcvForeColor, 0xFFFFFFFF);
  f.Local.Items().Items(1).SetValue(tcvBackColor, 0xFFFF0000);
  f.Local.Items().Items(1).SetValue(tcvForeColor, 0xFF000000);
  // The caller names the root element; XmlSaveStyles fills the node it is given.
  TXmlDocument written("Style");
  XmlSaveStyles(written.DocumentElement(), f.Local);
  const TXmlDocument golden = TXmlDocument::LoadFromString(QString::fromUtf8(kGolden));
  // XmlDifference describes the first mismatch as text and gives an empty string for equal trees,
  // so a failure prints its reason.
  EXPECT_EQ(tt_test::XmlDifference(written.DocumentElement(), golden.DocumentElement()), "");

  // Nothing customised: only the empty containers.
  Fixture plain;
  TXmlDocument empty("Style");
  XmlSaveStyles(empty.DocumentElement(), plain.Local);
  // Color has no element at all, since no colour was set.
  const TXmlDocument expected =
      TXmlDocument::LoadFromString(QStringLiteral("<Style><Font/><Extent/><Items/></Style>"));
  EXPECT_EQ(tt_test::XmlDifference(empty.DocumentElement(), expected.DocumentElement()), "");
}

TEST(XmlStyles, ReadsTheGoldenDocumentAsOneChange) {
  Fixture f;
  // A customisation the document does not hold is dropped: the entry inherits again.
  f.Local.Items().Items(0).SetValue(tcvBackColor, 0xFF0000FF);
  int changes = 0;
  // Installed after the preparing SetValue call, so that change is not counted.
  f.Local.OnChange = [&changes](TTarvoCustomStyles&) { ++changes; };
  const TXmlDocument golden = TXmlDocument::LoadFromString(QString::fromUtf8(kGolden));
  XmlLoadStyles(golden.DocumentElement(), f.Local);
  // Loading sets five colours and drops one, yet the handler runs once: the changes are gathered
  // into a single notice.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.Local.Color(), 0xFF102030u);
  EXPECT_TRUE(f.Local.HasColor());
  EXPECT_EQ(f.Local.Selection.GetValue(tcvBackColor), 0x800000FFu);
  const TTarvoCustomColors& buy = f.Local.Items().Items(0);
  // GetValue gives the entry's own colour, and 0 means that it has none. The scheme's green is not
  // reported here.
  EXPECT_EQ(buy.GetValue(tcvBackColor), 0u);
  EXPECT_EQ(buy.GetValue(tcvForeColor), 0xFFFFFFFFu);
  const TTarvoCustomColors& sell = f.Local.Items().Items(1);
  EXPECT_EQ(sell.GetValue(tcvBackColor), 0xFFFF0000u);
  EXPECT_EQ(sell.GetValue(tcvForeColor), 0xFF000000u);
  // The document has no Item for Total, so this entry stays without colours of its own.
  EXPECT_FALSE(f.Local.Items().Items(2).Customized());

  // Written again, the document comes out the same.
  TXmlDocument again("Style");
  XmlSaveStyles(again.DocumentElement(), f.Local);
  EXPECT_EQ(tt_test::XmlDifference(again.DocumentElement(), golden.DocumentElement()), "");
}

TEST(XmlStyles, UnknownNamesAndBadColoursAreSkipped) {
  Fixture f;
  f.Local.SetColor(0xFF111111);
  const TXmlDocument doc = TXmlDocument::LoadFromString(QStringLiteral(
      "<Style><Color>#12</Color><Extent><Item Name=\"Nope\"><BackColor>Red</BackColor></Item>"
      "</Extent><Items><Item Name=\"Gone\"><BackColor>Red</BackColor></Item>"
      "<Item Name=\"Sell\"><BackColor>not a colour</BackColor></Item></Items></Style>"));
  XmlLoadStyles(doc.DocumentElement(), f.Local);
  // "#12" has too few digits, so the colour set before the load stays.
  EXPECT_EQ(f.Local.Color(), 0xFF111111u);
  // The unknown entry "Gone" is skipped and not added, although its colour is valid.
  EXPECT_EQ(f.Local.Items().Count(), 3);
  EXPECT_FALSE(f.Local.Items().Items(1).Customized());
  // A default-constructed node refers to no element; loading from it must simply return.
  XmlLoadStyles(TXmlNode(), f.Local);
}

TEST(XmlStyles, AcceptedColourTexts) {
  struct Case {
    const char* Text;
    TAlphaColor Color;
  };
  // Hex texts take "#" or "$" and eight digits, alpha first. In the desktop group clSkyBlue,
  // stored as F0CAA6, becomes A6CAF0. Without regard to case clAqua also begins with "cla", so
  // stripping that prefix alone would leave "qua", which is no name.
  const Case accepted[] = {
      {"#FF4682B4", 0xFF4682B4},
      {"#00000000", 0},
      {"$80FF0000", 0x80FF0000},
      {"#ff4682b4", 0xFF4682B4},
      // Standard names, with or without the "cla" prefix, any case.
      {"Null", 0x00000000},
      {"Black", 0xFF000000},
      {"White", 0xFFFFFFFF},
      {"Red", 0xFFFF0000},
      {"Lime", 0xFF00FF00},
      {"Blue", 0xFF0000FF},
      {"Yellow", 0xFFFFFF00},
      {"Aqua", 0xFF00FFFF},
      {"Cyan", 0xFF00FFFF},
      {"Fuchsia", 0xFFFF00FF},
      {"Magenta", 0xFFFF00FF},
      {"Green", 0xFF008000},
      {"Maroon", 0xFF800000},
      {"Navy", 0xFF000080},
      {"Olive", 0xFF808000},
      {"Purple", 0xFF800080},
      {"Teal", 0xFF008080},
      {"Gray", 0xFF808080},
      {"Silver", 0xFFC0C0C0},
      {"Orange", 0xFFFFA500},
      {"SteelBlue", 0xFF4682B4},
      {"LightGray", 0xFFD3D3D3},
      {"DarkGray", 0xFFA9A9A9},
      {"claRed", 0xFFFF0000},
      {"steelblue", 0xFF4682B4},
      // Desktop names: stored blue-green-red, read with red and blue swapped, alpha 255.
      {"clBlack", 0xFF000000},
      {"clMaroon", 0xFF800000},
      {"clGreen", 0xFF008000},
      {"clOlive", 0xFF808000},
      {"clNavy", 0xFF000080},
      {"clPurple", 0xFF800080},
      {"clTeal", 0xFF008080},
      {"clGray", 0xFF808080},
      {"clSilver", 0xFFC0C0C0},
      {"clRed", 0xFFFF0000},
      {"clLime", 0xFF00FF00},
      {"clYellow", 0xFFFFFF00},
      {"clBlue", 0xFF0000FF},
      {"clFuchsia", 0xFFFF00FF},
      {"clAqua", 0xFF00FFFF},
      {"clWhite", 0xFFFFFFFF},
      {"clMoneyGreen", 0xFFC0DCC0},
      {"clSkyBlue", 0xFFA6CAF0},
      {"clCream", 0xFFFFFBF0},
      {"clMedGray", 0xFFA0A0A4},
  };
  for (const Case& c : accepted) {
    // Starts with a value that no case expects, so a call that returns true without writing the
    // colour is caught.
    TAlphaColor color = 0x12345678;
    EXPECT_TRUE(TextToAlphaColor(QString::fromUtf8(c.Text), color)) << c.Text;
    EXPECT_EQ(color, c.Color) << c.Text;
  }
  // The texts fail for their length (none, three or nine digits), a digit that is not hex, a name
  // with letters after it, a prefix alone, or digits without a mark. The colour passed in must
  // stay as it was.
  for (const char* bad : {"", "#", "#FFF", "#GG000000", "#FF0000001", "Reddish", "cl", "12"}) {
    TAlphaColor color = 0x12345678;
    EXPECT_FALSE(TextToAlphaColor(QString::fromUtf8(bad), color)) << bad;
    EXPECT_EQ(color, 0x12345678u) << bad;
  }
  EXPECT_EQ(AlphaColorToText(0xFF4682B4), QStringLiteral("#FF4682B4"));
  // Writing pads with zeros to eight digits, so a small value keeps its alpha part and can be read
  // back.
  EXPECT_EQ(AlphaColorToText(0x0000000A), QStringLiteral("#0000000A"));
}

} // namespace
