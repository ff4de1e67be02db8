// The style scheme editor over the main window's two schemes: the entries it lists, the
// working copies kept per scheme, what is counted as an edit and what Save writes back.

#include "Core/Setup/zoStyleScheme.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include <gtest/gtest.h>

namespace {

std::vector<TMainFormScheme> Described() {
  TMainFormScheme entry;
  entry.Name = QStringLiteral("EntryScheme");
  entry.Kind = QStringLiteral("Simple");
  entry.Caption = QStringLiteral("Dialogs");
  entry.Styles = {{QStringLiteral("Buy"), QStringLiteral("Buy/Unsuspend"), 0xFFD3F1D3, 0},
                  {QStringLiteral("Sell"), QStringLiteral("Sell/Suspend"), 0xFFF9CCCC, 0},
                  {QStringLiteral("Info"), QStringLiteral("Information"), 0, 0xFFA9A9A9}};
  TMainFormScheme browse;
  browse.Name = QStringLiteral("BrowseScheme");
  browse.Kind = QStringLiteral("Grid");
  browse.Caption = QStringLiteral("Tables");
  browse.GridColor = 0xFFFFFFFF;
  browse.Styles = {{QStringLiteral("Header cell"), QString(), 0xFFD3D3D3, 0xFF000000},
                   {QStringLiteral("Fixed cell"), QString(), 0xFFD3D3D3, 0},
                   {QStringLiteral("Focused cell"), QString(), 0xFF0000CD, 0xFFFFFFFF},
                   {QStringLiteral("Current row"), QString(), 0xFFD3D3D3, 0xFF000000}};
  return {entry, browse};
}

struct Fixture {
  TMainColorSchemes schemes{Described()};
  TStyleSchemeEditor editor;
  int changes = 0;
  Fixture() {
    editor.OnChange = [this] { ++changes; };
  }
  TTarvoCustomScheme* Entry() { return schemes.EntryScheme(); }
  TTarvoCustomScheme* Browse() { return schemes.BrowseScheme(); }
  void Show(TTarvoCustomScheme* scheme, bool reset = false) {
    editor.Init(scheme, &scheme->Styles(), reset);
  }
  QStringList Captions() const {
    QStringList captions;
    for (const TStyleEntry& entry : editor.Items())
      captions << entry.Caption;
    return captions;
  }
  void Select(int index) {
    editor.SetItemIndex(index);
    editor.ItemsClick();
  }
};

TEST(StyleSchemeEditor, ListsTheEntriesOfEachScheme) {
  Fixture f;
  EXPECT_EQ(f.editor.Styles(), nullptr);
  f.Show(f.Entry());
  EXPECT_EQ(f.Captions(),
            (QStringList{QStringLiteral("Buy/Unsuspend"), QStringLiteral("Sell/Suspend"),
                         QStringLiteral("Information")}));
  EXPECT_EQ(f.editor.ItemIndex(), 0);
  // Buy carries only a back colour: the fore row shows disabled outside preview mode.
  EXPECT_TRUE(f.editor.View().BackColor.Visible);
  EXPECT_TRUE(f.editor.View().BackColor.Checked);
  EXPECT_EQ(f.editor.View().BackColor.Color, 0xFFD3F1D3U);
  EXPECT_TRUE(f.editor.View().ForeColor.Visible);
  EXPECT_FALSE(f.editor.View().ForeColor.CheckEnabled);
  EXPECT_FALSE(f.editor.View().Color.Visible);

  f.Show(f.Browse());
  // The set itself first, under the scheme's caption when the pack has no description.
  EXPECT_EQ(f.Captions(), (QStringList{QStringLiteral("Tables"), QStringLiteral("Header cell"),
                                       QStringLiteral("Fixed cell"), QStringLiteral("Focused cell"),
                                       QStringLiteral("Current row")}));
  const TStyleFrameView& view = f.editor.View();
  EXPECT_TRUE(view.Color.Visible);
  EXPECT_TRUE(view.Font.Visible);
  // The scheme's own styles inherit from nothing: no check boxes.
  EXPECT_FALSE(view.Color.CheckVisible);
  EXPECT_EQ(view.Color.Color, 0xFFFFFFFFU);
  EXPECT_EQ(view.SampleBack, 0xFFFFFFFFU);
  EXPECT_FALSE(view.BackColor.Visible);
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(f.editor.Changes(), 0);
}

TEST(StyleSchemeEditor, PreviewModeHidesColoursAnEntryCannotCarry) {
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview);
    Fixture f;
    f.editor.Preview = preview;
    f.Show(f.Browse());
    f.Select(2); // "Fixed cell": a back colour only
    EXPECT_TRUE(f.editor.View().BackColor.Visible);
    EXPECT_EQ(f.editor.View().ForeColor.Visible, !preview);
    EXPECT_FALSE(f.editor.View().ForeColor.EditorEnabled);
  }
}

TEST(StyleSchemeEditor, CountsOnlyTheUsersEdits) {
  Fixture f;
  f.Show(f.Entry());
  // Showing entries counts nothing, also when the frame's editors echo the values back.
  f.Select(1);
  f.editor.Lock();
  f.editor.BackColorChange(0xFF123456);
  f.editor.Unlock();
  f.Select(0);
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(f.editor.Changes(), 0);
  EXPECT_FALSE(f.editor.Modified());

  // One click is one change, and the origin stays untouched until Save.
  f.editor.BackColorClick(false);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.editor.Changes(), 1);
  EXPECT_TRUE(f.editor.Modified());
  EXPECT_FALSE(f.editor.View().BackColor.EditorEnabled);
  EXPECT_TRUE(f.Entry()->Styles().Items().Find(QStringLiteral("Buy"))->HasBackColor());
  f.editor.BackColorClick(true);
  f.editor.BackColorChange(0xFF00FF00);
  EXPECT_EQ(f.changes, 3);
  EXPECT_EQ(f.editor.View().SampleBack, 0xFF00FF00U);
}

TEST(StyleSchemeEditor, KeepsUnsavedEditsPerSchemeUnlessReset) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    Fixture f;
    f.Show(f.Entry());
    f.editor.BackColorChange(0xFF010203);
    f.Show(f.Browse());
    f.Show(f.Entry(), reset);
    ASSERT_EQ(f.editor.Keepers().size(), 2U);
    EXPECT_EQ(f.editor.View().BackColor.Color, reset ? 0xFFD3F1D3U : 0xFF010203U);
    EXPECT_EQ(f.editor.Keepers()[0]->Changes, reset ? 0 : 1);
    // The frame's own count is not reset.
    EXPECT_EQ(f.editor.Changes(), 1);
  }
}

TEST(StyleSchemeEditor, SaveWritesEditedCopiesOnly) {
  Fixture f;
  f.Show(f.Entry());
  f.Show(f.Browse());
  // No edit: nothing written, Modified stays off.
  f.editor.Save();
  EXPECT_FALSE(f.editor.Modified());
  EXPECT_EQ(f.Entry()->Styles().Items().Find(QStringLiteral("Buy"))->BackColor(), 0xFFD3F1D3U);

  f.editor.ColorChange(0xFFEEEEEE);
  f.Select(3); // "Focused cell"
  f.editor.ForeColorChange(0xFFFF0000);
  f.Show(f.Entry());
  f.editor.BackColorChange(0xFF0000FF);
  EXPECT_EQ(f.editor.Changes(), 3);
  f.editor.Save();
  EXPECT_EQ(f.editor.Changes(), 0);
  EXPECT_TRUE(f.editor.Modified());
  auto& grid = static_cast<TTarvoGridScheme*>(f.Browse())->Styles();
  EXPECT_EQ(grid.Color(), 0xFFEEEEEEU);
  EXPECT_EQ(grid.Focus().ForeColor(), 0xFFFF0000U);
  EXPECT_EQ(f.Entry()->Styles().Items().Find(QStringLiteral("Buy"))->BackColor(), 0xFF0000FFU);
}

TEST(StyleSchemeEditor, AWindowsSetInheritsWhatItDoesNotOwn) {
  Fixture f;
  TTarvoGridStyles own;
  own.Assign(static_cast<TTarvoGridScheme*>(f.Browse())->Styles());
  own.SetColor(0xFF445566);
  f.editor.Init(f.Browse(), &own, false);
  EXPECT_TRUE(f.editor.View().Color.CheckVisible);
  EXPECT_TRUE(f.editor.View().Color.Checked);
  EXPECT_EQ(f.editor.View().Color.Color, 0xFF445566U);
  // Clearing its own colour shows the scheme's at once.
  f.editor.ColorCheckClick(false);
  EXPECT_FALSE(f.editor.View().Color.EditorEnabled);
  EXPECT_EQ(f.editor.View().Color.Color, 0xFFFFFFFFU);
  EXPECT_EQ(f.editor.View().SampleBack, 0xFFFFFFFFU);
  EXPECT_EQ(f.changes, 1);
}

} // namespace
