// The main window's colour schemes: built from their description, reset to it, and the
// customised ones kept in a desktop's "Desktop" element and read back from its bytes.

#include "Core/MainForm/zoMainColorSchemes.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <gtest/gtest.h>

namespace {

// The two schemes differ in kind, so both ways of building one are covered. In each style the two
// numbers are the back and fore colours, and 0 means not set: Buy has no fore colour of its own,
// and Info gives no back colour.
std::vector<TMainFormScheme> Described() {
  TMainFormScheme entry;
  entry.Name = QStringLiteral("EntryScheme");
  entry.Kind = QStringLiteral("Simple");
  entry.Caption = QStringLiteral("Dialogs");
  entry.Styles = {{QStringLiteral("Buy"), QStringLiteral("Buy/Unsuspend"), 0xFFD3F1D3, 0},
                  {QStringLiteral("Info"), QStringLiteral("Information"), 0, 0xFFA9A9A9}};
  TMainFormScheme browse;
  browse.Name = QStringLiteral("BrowseScheme");
  browse.Kind = QStringLiteral("Grid");
  browse.Caption = QStringLiteral("Tables");
  browse.GridColor = 0xFFFFFFFF;
  // These names select fixed parts of a grid's styles: "Header cell" ends up as Title and "Focused
  // cell" as Focus, as the first test checks.
  browse.Styles = {{QStringLiteral("Header cell"), QString(), 0xFFD3D3D3, 0xFF000000},
                   {QStringLiteral("Focused cell"), QString(), 0xFF0000CD, 0xFFFFFFFF}};
  return {entry, browse};
}

// The schemes are built by the member initializer before the constructor registers them. The
// registered names, Browse and Entry, differ from the described ones, and it is the registered
// name that a saved element carries.
struct Schemes {
  TMainColorSchemes schemes{Described()};
  Schemes() {
    schemes.Register(QStringLiteral("Browse"), schemes.BrowseScheme());
    schemes.Register(QStringLiteral("Entry"), schemes.EntryScheme());
  }
  // Returns a reference looked up anew on each call, so a test does not hold on to a style across
  // Reset or Load.
  TTarvoCustomColors& Buy() {
    return *schemes.EntryScheme()->Styles().Items().Find(QStringLiteral("Buy"));
  }
  TTarvoGridStyles& Grid() { return schemes.BrowseScheme()->Styles(); }
};

TEST(MainColorSchemes, BuiltAsDescribedAndUnmodified) {
  Schemes s;
  ASSERT_NE(s.schemes.EntryScheme(), nullptr);
  ASSERT_NE(s.schemes.BrowseScheme(), nullptr);
  EXPECT_EQ(s.schemes.EntryScheme()->Caption(), QStringLiteral("Dialogs"));
  EXPECT_EQ(s.Buy().Caption(), QStringLiteral("Buy/Unsuspend"));
  EXPECT_EQ(s.Buy().BackColor(), 0xFFD3F1D3U);
  EXPECT_FALSE(s.Buy().HasForeColor());
  EXPECT_EQ(s.schemes.EntryScheme()->Styles().Items().Find(QStringLiteral("Info"))->ForeColor(),
            0xFFA9A9A9U);
  EXPECT_EQ(s.Grid().Color(), 0xFFFFFFFFU);
  EXPECT_EQ(s.Grid().Title().BackColor(), 0xFFD3D3D3U);
  EXPECT_EQ(s.Grid().Focus().BackColor(), 0xFF0000CDU);
  // Applying the description must not count as a change, or each scheme would be saved with the
  // desktop from the start.
  EXPECT_FALSE(s.schemes.EntryScheme()->Modified());
  EXPECT_FALSE(s.schemes.BrowseScheme()->Modified());
  ASSERT_EQ(s.schemes.Registered().size(), 2U);
  EXPECT_EQ(s.schemes.Registered()[0].first, QStringLiteral("Browse"));

  // Registering a name again takes it over; a missing scheme is not registered.
  s.schemes.Register(QStringLiteral("Browse"), s.schemes.BrowseScheme());
  // No ChartScheme was described, so the lookup has nothing to give and Charts is not added.
  // Together with the repeated Browse the list stays at two entries.
  s.schemes.Register(QStringLiteral("Charts"), s.schemes.Scheme(QStringLiteral("ChartScheme")));
  EXPECT_EQ(s.schemes.Registered().size(), 2U);
}

TEST(MainColorSchemes, CustomisedOnesTravelWithTheDesktop) {
  Schemes s;
  // One changed style is enough to mark the whole scheme as modified; Browse stays untouched and
  // must not be written.
  s.Buy().SetBackColor(0xFF00FF00);
  ASSERT_TRUE(s.schemes.EntryScheme()->Modified());
  TXmlDocument layout(QStringLiteral("Layout"));
  TXmlNode desktop = layout.DocumentElement().AppendChild(QStringLiteral("Desktop"));
  s.schemes.Save(desktop);
  const std::vector<TXmlNode> saved = desktop.Children(QStringLiteral("Scheme"));
  ASSERT_EQ(saved.size(), 1U) << "only the modified scheme";
  EXPECT_EQ(saved[0].Attribute(QStringLiteral("Name")), QStringLiteral("Entry"));

  // Reset: the described colours again, nothing modified.
  s.schemes.Reset();
  EXPECT_EQ(s.Buy().BackColor(), 0xFFD3F1D3U);
  EXPECT_FALSE(s.schemes.EntryScheme()->Modified());

  // Read back from the file's bytes; an element of an unknown name and a second one of the
  // same name change nothing.
  TXmlNode stray = desktop.AppendChild(QStringLiteral("Scheme"));
  stray.SetAttribute(QStringLiteral("Name"), QStringLiteral("Charts"));
  // Added behind the saved element, so the saved one comes first in the document. Its own colour
  // would show up in Styles().Color() if this element were read as well.
  TXmlNode second = desktop.AppendChild(QStringLiteral("Scheme"));
  second.SetAttribute(QStringLiteral("Name"), QStringLiteral("Entry"));
  second.AppendChild(QStringLiteral("Color")).SetText(QStringLiteral("#FF123456"));
  // Going through bytes makes sure that what is loaded is what a file would hold, not nodes still
  // shared with the document that was saved.
  const TXmlDocument read = TXmlDocument::LoadFromBytes(layout.SaveToBytes());
  s.schemes.Load(read.DocumentElement().Child(QStringLiteral("Desktop")));
  EXPECT_EQ(s.Buy().BackColor(), 0xFF00FF00U);
  EXPECT_EQ(s.schemes.EntryScheme()->Styles().Color(), 0xFFFFFFFFU) << "the first element only";
  // Loaded colours differ from the description, so the scheme counts as modified again. Otherwise
  // the customisation would be lost at the next save.
  EXPECT_TRUE(s.schemes.EntryScheme()->Modified()) << "so the next save keeps it";
  EXPECT_FALSE(s.schemes.BrowseScheme()->Modified());
  EXPECT_EQ(s.Grid().Focus().BackColor(), 0xFF0000CDU);

  // A null node changes nothing: the green loaded before stays. Load does not go back to the
  // described colours by itself; that takes a call of Reset.
  s.schemes.Load(TXmlNode());
  EXPECT_EQ(s.Buy().BackColor(), 0xFF00FF00U);
}

} // namespace
