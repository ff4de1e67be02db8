// The grid's answers to keys and the mouse: selection under each modifier, the check list,
// vetoes, search against a set clock, Return and the keys the grid leaves.

#include "libraries/TarvoControls/Source/TarvoGridInteraction.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/MarkedGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr uint16_t kDown = 40;
constexpr uint16_t kUp = 38;

struct InteractionFixture : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  tt_test::TMarkedGrid grid;
  int64_t now = 100000;
  GridInteraction input{grid, [this] { return now; }};
  std::vector<int> selectedEvents;
  int selectionChanges = 0;
  int checkChanges = 0;
  std::vector<TPoint> clicks;

  InteractionFixture() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&view);
    for (int i = 0; i < 3; ++i)
      grid.Columns().Add();
    grid.SetOptions(grid.Options() | GridOptionBit(vgoMultiSelect) | GridOptionBit(vgoCheckboxes) |
                    GridOptionBit(vgoSearchable));
    grid.SetClientSize({400, 300});
    grid.SetupRows(20, false);
    input.OnRowSelected = [this](TCustomVornGrid&, int row) { selectedEvents.push_back(row); };
    input.OnSelectionChanged = [this](TCustomVornGrid&) { ++selectionChanges; };
    input.OnChecksChanged = [this](TCustomVornGrid&) { ++checkChanges; };
    grid.OnClickCell = [this](TCustomVornGrid&, TPoint cell) { clicks.push_back(cell); };
  }

  std::set<int> Selected() const { return grid.Selection.Rows; }
  std::set<int> Checked() const { return grid.Checks.Rows; }
  bool Key(uint16_t vk, TShiftState shift = 0, char16_t ch = 0) {
    return input.KeyDown({vk, ch, shift});
  }
  // The middle of a cell, in the view's pixels.
  TPoint Middle(TPoint cell) const {
    const TRect r = grid.GetActualCellBounds(cell);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  TPoint InBox(int row) const {
    const TRect box = input.CheckBoxRect(row);
    return {box.Left + 3, box.Top + 3};
  }
  void Click(TPoint point, TShiftState shift = 0, TMouseButton button = mbLeft) {
    input.MouseDown({button, shift, point, 0});
    input.MouseUp({button, shift, point, 0});
  }
  void ClickRow(int row, TShiftState shift = 0, TMouseButton button = mbLeft) {
    Click(Middle({1, row}), shift, button);
  }
};

TEST_F(InteractionFixture, KeysUnderEachModifier) {
  grid.MoveFocusTo({1, 2}, false, kPlainMoveModes);
  EXPECT_EQ(Selected(), (std::set<int>{2}));
  EXPECT_EQ(input.Anchor(), TPoint(1, 2));

  struct Step {
    const char* what;
    uint16_t vk;
    TShiftState shift;
    int focusRow;
    std::set<int> selected;
  };
  const std::vector<Step> steps = {
      {"Shift+Down selects from the anchor", kDown, ssShift, 3, {2, 3}},
      {"and again", kDown, ssShift, 4, {2, 3, 4}},
      {"Shift+Up shrinks the range", kUp, ssShift, 3, {2, 3}},
      {"Ctrl+Down moves without selecting", kDown, ssCtrl, 4, {2, 3}},
      {"Ctrl+Down again", kDown, ssCtrl, 5, {2, 3}},
      {"Ctrl+Up too", kUp, ssCtrl, 4, {2, 3}},
      {"Shift+Ctrl+Down adds the range from the anchor", kDown, ssShift | ssCtrl, 5, {2, 3, 4, 5}},
      {"Shift+Down clears the rest", kDown, ssShift, 6, {2, 3, 4, 5, 6}},
      {"a plain move selects the new row alone", kDown, 0, 7, {7}},
      {"Shift+Up from the new anchor", kUp, ssShift, 6, {6, 7}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_TRUE(Key(step.vk, step.shift));
    EXPECT_EQ(grid.Current(), TPoint(1, step.focusRow));
    EXPECT_EQ(Selected(), step.selected);
  }
  EXPECT_EQ(input.Anchor(), TPoint(1, 7));

  // The ends: Up at the top stays, End and Home jump, PgDn moves a page.
  grid.MoveFocusTo({1, 0}, false, kPlainMoveModes);
  EXPECT_TRUE(Key(kUp));
  EXPECT_EQ(grid.Current(), TPoint(1, 0));
  EXPECT_TRUE(Key(35)); // End
  EXPECT_EQ(grid.Current(), TPoint(1, 19));
  EXPECT_TRUE(Key(36)); // Home
  EXPECT_EQ(grid.Current(), TPoint(1, 0));
  EXPECT_TRUE(Key(34)); // PgDn
  EXPECT_GT(grid.Current().Y, 1);
  EXPECT_EQ(Selected(), (std::set<int>{grid.Current().Y}));
}

TEST_F(InteractionFixture, ClicksUnderEachModifier) {
  ClickRow(8);
  EXPECT_EQ(Selected(), (std::set<int>{8}));
  EXPECT_EQ(clicks, (std::vector<TPoint>{{1, 8}}));

  // Ctrl+click toggles one row and anchors there; Shift+click then selects from it.
  ClickRow(2, ssCtrl);
  EXPECT_EQ(Selected(), (std::set<int>{2, 8}));
  EXPECT_EQ(input.Anchor(), TPoint(1, 2));
  ClickRow(4, ssShift | ssCtrl);
  EXPECT_EQ(Selected(), (std::set<int>{2, 3, 4, 8}));
  ClickRow(5, ssShift);
  EXPECT_EQ(Selected(), (std::set<int>{2, 3, 4, 5}));
  // Ctrl+click on a selected row takes it out and still anchors there.
  ClickRow(3, ssCtrl);
  EXPECT_EQ(Selected(), (std::set<int>{2, 4, 5}));
  EXPECT_EQ(input.Anchor(), TPoint(1, 3));
  // A Shift+click from an anchor whose row is no longer selected starts at the new row.
  ClickRow(6, ssShift);
  EXPECT_EQ(Selected(), (std::set<int>{6}));

  // A right click on a selected row keeps the selection (for a context menu on it)...
  ClickRow(7, ssShift);
  ASSERT_EQ(Selected(), (std::set<int>{6, 7}));
  ClickRow(6, 0, mbRight);
  EXPECT_EQ(Selected(), (std::set<int>{6, 7}));
  EXPECT_EQ(grid.Current(), TPoint(1, 6));
  // ...and on an unselected row selects only that row.
  ClickRow(10, 0, mbRight);
  EXPECT_EQ(Selected(), (std::set<int>{10}));
  EXPECT_EQ(grid.Current(), TPoint(1, 10));
}

TEST_F(InteractionFixture, ADoubleClickChangesNothing) {
  ClickRow(9);
  // A Ctrl+double click: its first click toggles the row in; the second press (and the
  // release after it) would toggle it out again if the grid took them.
  const TPoint point = Middle({1, 3});
  ClickRow(3, ssCtrl);
  ASSERT_EQ(Selected(), (std::set<int>{3, 9}));
  const size_t clicksBefore = clicks.size();
  EXPECT_TRUE(input.MouseDown({mbLeft, ssDouble | ssCtrl | ssLeft, point, 0}));
  input.MouseUp({mbLeft, ssCtrl, point, 0});
  EXPECT_EQ(Selected(), (std::set<int>{3, 9}));
  EXPECT_EQ(clicks.size(), clicksBefore) << "no click for the double press's release";
  // Nor does a double click on a check box tick it twice.
  Click(InBox(3));
  ASSERT_EQ(Checked(), (std::set<int>{3, 9}));
  EXPECT_TRUE(input.MouseDown({mbLeft, ssDouble | ssLeft, InBox(3), 0}));
  input.MouseUp({mbLeft, 0, InBox(3), 0});
  EXPECT_EQ(Checked(), (std::set<int>{3, 9}));
}

TEST_F(InteractionFixture, CheckBoxesAndSpace) {
  const TRect box = input.CheckBoxRect(4);
  const TRect cell = grid.GetActualCellBounds({0, 4});
  EXPECT_EQ(box.Width(), 17);
  EXPECT_EQ(box.Height(), 17);
  EXPECT_EQ(box.Left, cell.Left + 2) << "inside the column's padding";

  // A check counts only when press and release are inside the box.
  Click(InBox(4));
  EXPECT_EQ(Checked(), (std::set<int>{4}));
  EXPECT_EQ(checkChanges, 1);
  input.MouseDown({mbLeft, 0, InBox(4), 0});
  input.MouseUp({mbLeft, 0, {box.Right + 5, box.Top + 3}, 0});
  EXPECT_EQ(Checked(), (std::set<int>{4})) << "released beside the box";
  input.MouseDown({mbLeft, 0, {box.Right + 5, box.Top + 3}, 0});
  input.MouseUp({mbLeft, 0, InBox(4), 0});
  EXPECT_EQ(Checked(), (std::set<int>{4})) << "pressed beside the box";

  // The box of a row in a multi-row selection ticks every selected row and keeps the
  // selection.
  ClickRow(6);
  ClickRow(8, ssShift);
  ASSERT_EQ(Selected(), (std::set<int>{6, 7, 8}));
  Click(InBox(7));
  EXPECT_EQ(Selected(), (std::set<int>{6, 7, 8}));
  EXPECT_EQ(Checked(), (std::set<int>{4, 6, 7, 8}));

  // Space toggles the check of every selected row by the focused row's state.
  ASSERT_EQ(grid.Current().Y, 7);
  EXPECT_TRUE(Key(32, 0, u' '));
  EXPECT_EQ(Checked(), (std::set<int>{4}));
  // Focused on an unselected row, Space selects it alone first.
  grid.MoveFocusTo({1, 12}, false, 0);
  EXPECT_TRUE(Key(32, 0, u' '));
  EXPECT_EQ(Selected(), (std::set<int>{12}));
  EXPECT_EQ(Checked(), (std::set<int>{4, 12}));

  // Ctrl+Space toggles the selection of the focused row and anchors there.
  grid.MoveFocusTo({1, 14}, false, 0);
  EXPECT_TRUE(Key(32, ssCtrl, u' '));
  EXPECT_EQ(Selected(), (std::set<int>{12, 14}));
  EXPECT_EQ(input.Anchor(), TPoint(1, 14));
  EXPECT_TRUE(Key(32, ssCtrl, u' '));
  EXPECT_EQ(Selected(), (std::set<int>{12}));
  EXPECT_EQ(Checked(), (std::set<int>{4, 12})) << "Ctrl+Space leaves the checks";

  // Ctrl+A selects every row, with one change event and one store reservation.
  selectionChanges = 0;
  EXPECT_TRUE(Key('A', ssCtrl, 1));
  EXPECT_EQ(int(Selected().size()), 20);
  EXPECT_EQ(selectionChanges, 1);
  EXPECT_EQ(grid.Selection.Reserved, 20);
}

TEST_F(InteractionFixture, VetoesStopTheEvents) {
  input.OnRowSelecting = [](TCustomVornGrid&, int row, bool& allow) { allow = row != 3; };
  input.OnRowChecking = [](TCustomVornGrid&, int row, bool& allow) { allow = row != 5; };
  std::vector<int> checkedEvents;
  input.OnRowChecked = [&](TCustomVornGrid&, int row) { checkedEvents.push_back(row); };
  ClickRow(2);
  selectedEvents.clear();
  ClickRow(5, ssShift);
  EXPECT_EQ(Selected(), (std::set<int>{2, 4, 5}));
  // The clear empties the store at once; the range then selects row by row, 3 refused.
  EXPECT_EQ(selectedEvents, (std::vector<int>{2, 4, 5}));
  Click(InBox(4));
  EXPECT_EQ(Checked(), (std::set<int>{2, 4}));
  EXPECT_EQ(checkedEvents, (std::vector<int>{2, 4}));

  // Rows outside the grid and a grid without the options are left alone.
  input.SetRowSelected(-1, true);
  input.SetRowSelected(20, true);
  input.SetRowChecked(20, true);
  EXPECT_EQ(Selected(), (std::set<int>{2, 4, 5}));
  EXPECT_FALSE(input.GetRowSelected(20));
}

TEST_F(InteractionFixture, SearchWithinTwoSeconds) {
  grid.Texts = {"alpha", "beta", "abc", "bravo", "delta", "abd"};
  grid.SetupRows(6, false);
  grid.MoveFocusTo({1, 4}, false, kPlainMoveModes);

  EXPECT_TRUE(Key('A', 0, u'a'));
  now += 1500;
  EXPECT_TRUE(Key('B', 0, u'b'));
  EXPECT_EQ(grid.Searches, (std::vector<QString>{"a", "ab"}));
  EXPECT_EQ(grid.Current(), TPoint(1, 2));
  EXPECT_EQ(Selected(), (std::set<int>{2}));
  EXPECT_EQ(input.SearchText(), QStringLiteral("ab"));

  // A failing search keeps the old text, so the next character extends it.
  now += 500;
  EXPECT_TRUE(Key('X', 0, u'x'));
  EXPECT_EQ(input.SearchText(), QStringLiteral("ab"));
  now += 500;
  EXPECT_TRUE(Key('D', 0, u'd'));
  EXPECT_EQ(grid.Searches.back(), QStringLiteral("abd"));
  EXPECT_EQ(grid.Current(), TPoint(1, 5));

  // After a pause of 2.5 s the text starts again.
  now += 2500;
  grid.Searches.clear();
  EXPECT_TRUE(Key('B', 0, u'b'));
  EXPECT_EQ(grid.Searches, (std::vector<QString>{"b"}));
  EXPECT_EQ(grid.Current(), TPoint(1, 1));

  // Backspace and Escape clear it.
  Key(8, 0, 8);
  EXPECT_TRUE(input.SearchText().isEmpty());
}

TEST_F(InteractionFixture, ReturnIsSwallowedAndOtherKeysGoOn) {
  std::vector<KeyInput> offered;
  input.OnUnhandledKey = [&](const KeyInput& key) {
    offered.push_back(key);
    return key.vk == 116;
  };
  std::vector<uint16_t> keyEvents;
  input.OnKeyDown = [&](TCustomVornGrid&, uint16_t& key, TShiftState) { keyEvents.push_back(key); };
  grid.MoveFocusTo({1, 3}, false, kPlainMoveModes);

  EXPECT_TRUE(Key(13, 0, u'\r'));
  EXPECT_TRUE(offered.empty()) << "nothing behind the grid sees Return";
  EXPECT_TRUE(keyEvents.empty());
  EXPECT_EQ(grid.Current(), TPoint(1, 3));

  EXPECT_TRUE(Key(116)); // F5: the header menu's short cut
  EXPECT_FALSE(Key(117));
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].vk, 116);
  EXPECT_EQ(keyEvents, (std::vector<uint16_t>{116, 117}));

  // A key the owner consumes in OnKeyDown does not move the focus.
  input.OnKeyDown = [](TCustomVornGrid&, uint16_t& key, TShiftState) { key = 0; };
  EXPECT_TRUE(Key(kDown));
  EXPECT_EQ(grid.Current(), TPoint(1, 3));
}

TEST_F(InteractionFixture, AClearRepaintsOnlyTheSelectedRowsOnScreen) {
  ClickRow(1);
  ClickRow(4, ssShift);
  view.Invalidated.clear();
  ClickRow(6);
  // Rows 1 to 4 lose the selection and 6 gains it; 5 and the others are not drawn again
  // for the selection (the focus repaints its old and new row).
  std::set<int> rows;
  for (const TRect& rect : view.Invalidated)
    for (int row = 0; row < grid.RowCount(); ++row)
      if (rect == grid.GetActualRowBounds(row))
        rows.insert(row);
  EXPECT_EQ(rows, (std::set<int>{1, 2, 3, 4, 6}));
}

} // namespace
