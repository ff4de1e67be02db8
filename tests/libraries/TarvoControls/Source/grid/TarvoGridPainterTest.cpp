// What the grid painter decides (stripes, selection tint, check box, sort marks, combo
// button) and what it draws, on a recording canvas.

#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "tests/Core/Renderers/RecordingCanvas.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/MarkedGrid.h"

#include <gtest/gtest.h>

namespace {

constexpr TTarvoDrawStates kNone = 0;
constexpr TTarvoDrawStates kPressed = DrawStateBit(tdsPressed);
// The focused cell also lies in the current row, so it carries both bits. kCurrent alone stands
// for the other cells of that row.
constexpr TTarvoDrawStates kFocused = DrawStateBit(tdsFocused) | DrawStateBit(tdsCurrent);
constexpr TTarvoDrawStates kCurrent = DrawStateBit(tdsCurrent);

constexpr TAlphaColor kWhite = 0xFFFFFFFF;
// Each channel is the mean of the two colours, rounded down: FF and D3 are 255 and 211, which
// gives 233, or E9.
constexpr TAlphaColor kStripe = 0xFFE9E9E9;        // white and $FFD3D3D3
constexpr TAlphaColor kTint = 0xFFD4EAFF;          // white and $FFAAD5FF
// The tint is mixed over the stripe, not over white: E9 and AA are 233 and 170, which gives 201,
// or C9.
constexpr TAlphaColor kStripeAndTint = 0xFFC9DFF4; // the stripe and $FFAAD5FF

struct PainterFixture : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  tt_test::TMarkedGrid grid;
  TRecordingCanvas canvas;

  PainterFixture() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&view);
    // The bracket puts the three columns and their widths into one layout.
    grid.LaunchLayout();
    for (int i = 0; i < 3; ++i)
      grid.Columns().Add()->SetWidth(80);
    grid.FinishLayout();
    grid.SetupRows(12, false);
  }
  // The unchecked cast relies on TMarkedGrid creating its columns as TSortedColumn.
  tt_test::TSortedColumn& Column(int index) {
    return *static_cast<tt_test::TSortedColumn*>(grid.Columns().Items(index));
  }
  // Calls the painter directly with a hand-made item, so a test chooses states and rectangle
  // freely. Row -1 paints the header cell of the column.
  void PaintCell(int col, int row, TTarvoDrawStates states, const TRect& rect) {
    TVornGridDrawItem item;
    item.Grid = &grid;
    item.Canvas = &canvas;
    item.Col = col;
    item.Row = row;
    item.State = states;
    item.Rect = rect;
    grid.Painter()->Paint(item);
  }
};

TEST_F(PainterFixture, CellLook) {
  struct Case {
    const char* what;
    int hiliteStep;
    int row;
    TTarvoDrawStates states;
    bool striped;
    bool tinted;
    TAlphaColor fill;
  };
  // The striped rows fit row % (step + 1) == step: with step 2 these are rows 2, 5 and 8, with
  // step 1 every odd row. Step 0 has to be a case of its own, as the formula would then stripe
  // every row.
  const Case cases[] = {
      {"plain", 0, 2, kNone, false, false, kWhite},
      {"no stripes with step 0", 0, 5, kNone, false, false, kWhite},
      {"step 2: row 2 striped", 2, 2, kNone, true, false, kStripe},
      {"step 2: row 5 striped", 2, 5, kNone, true, false, kStripe},
      {"step 2: row 8 striped", 2, 8, kNone, true, false, kStripe},
      {"step 2: row 3 plain", 2, 3, kNone, false, false, kWhite},
      {"step 2: row 0 plain", 2, 0, kNone, false, false, kWhite},
      {"step 1: every second row", 1, 1, kNone, true, false, kStripe},
      {"selected, not focused: tinted", 0, 4, kPressed, false, true, kTint},
      {"selected stripe", 2, 5, kPressed, true, true, kStripeAndTint},
      {"selected and focused: not tinted", 0, 4, kPressed | kFocused, false, false, 0xFF5DA9F2},
      {"focused", 0, 4, kFocused, false, false, 0xFF5DA9F2},
      {"current row only", 0, 4, kCurrent, false, false, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid.SetHiliteStep(c.hiliteStep);
    const TVornCellLook look = CellLookOf(grid, {1, c.row}, {0, 0, 80, 15}, c.states);
    EXPECT_EQ(look.Striped, c.striped);
    // The tint belongs to selected cells without focus. With the focus on it, a selected cell gets
    // the plain focus colour, and being in the current row alone colours nothing.
    EXPECT_EQ(look.Tinted, c.tinted);
    EXPECT_EQ(look.Fill, c.fill);
    // A cell is filled only if its colour differs from the white background of the grid.
    EXPECT_EQ(look.FillCell, c.fill != kWhite);
    EXPECT_FALSE(look.CheckBox);
  }
}

TEST_F(PainterFixture, TheCheckBoxStandsOnlyInColumnZero) {
  const TRect cell{10, 20, 90, 40};
  EXPECT_FALSE(CellLookOf(grid, {0, 1}, cell, kNone).CheckBox) << "without vgoCheckboxes";
  grid.SetOptions(grid.Options() | GridOptionBit(vgoCheckboxes));
  // Only row 1 is checked; row 2 below shows a box without a check.
  grid.Checks.Rows = {1};
  const TVornCellLook look = CellLookOf(grid, {0, 1}, cell, kNone);
  EXPECT_TRUE(look.CheckBox);
  EXPECT_TRUE(look.Checked);
  // The cell is 20 high and the box 17, so (20 - 17) / 2 = 1 puts its top at 21 and its bottom at
  // 38. It starts at the left edge of the cell, and the content begins where it ends, at 27.
  EXPECT_EQ(look.CheckRect, TRect(10, 21, 27, 38)) << "17 x 17, vertically centred";
  EXPECT_EQ(look.ContentRect, TRect(27, 20, 90, 40));
  EXPECT_FALSE(CellLookOf(grid, {0, 2}, cell, kNone).Checked);
  EXPECT_FALSE(CellLookOf(grid, {1, 1}, cell, kNone).CheckBox);
}

TEST_F(PainterFixture, SortMarks) {
  struct Case {
    const char* what;
    int sortA;
    int sortB;
    int width;
    TVornGridOptions options;
    TVornHeaderOptions header;
    bool mark;
    bool numbered;
    bool descending;
  };
  // The header options are replaced in each case, so vhoVisible has to be part of every set.
  const TVornHeaderOptions visible = HeaderOptionBit(vhoVisible);
  const TVornHeaderOptions tiny = visible | HeaderOptionBit(vhoTinySize);
  const TVornGridOptions plain = TCustomVornGrid::kDefaultOptions;
  const TVornGridOptions hidden = plain | GridOptionBit(vgoHideSort);
  // The sign of a sort value is the direction and its size the place in the sort order: -2 is
  // second and descending. A number appears only when more than one column is sorted.
  const Case cases[] = {
      {"one column sorted: no number", 1, 0, 80, plain, visible, true, false, false},
      {"descending", -1, 0, 80, plain, visible, true, false, true},
      {"two columns: numbered", -2, 1, 80, plain, visible, true, true, true},
      {"narrower than 14 pixels", 1, 0, 13, plain, visible, false, false, false},
      {"14 pixels suffice", 1, 0, 14, plain, visible, true, false, false},
      {"tiny header", 1, 0, 80, plain, tiny, false, false, false},
      {"hidden sort", 1, 0, 80, hidden, visible, false, false, false},
      {"not sorted", 0, 1, 80, plain, visible, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Column(0).Sort = c.sortA;
    Column(1).Sort = c.sortB;
    grid.SetOptions(c.options);
    grid.Header().SetOptions(c.header);
    // The sort values are written straight into the columns, so the layout is run again before the
    // look is asked for.
    grid.Relayout();
    const TVornHeaderLook look = HeaderLookOf(grid, 0, {0, 0, c.width, 19});
    EXPECT_EQ(look.SortMark, c.mark);
    // The text keeps its top at 2 in every case, with or without a mark and in the tiny header
    // too.
    EXPECT_EQ(look.TextRect.Top, 2);
    // Without a mark the remaining fields are not checked.
    if (!c.mark)
      continue;
    EXPECT_EQ(look.Numbered, c.numbered);
    EXPECT_EQ(look.Descending, c.descending);
    EXPECT_EQ(look.Number, c.sortA < 0 ? -c.sortA : c.sortA);
    EXPECT_EQ(look.MarkRect.Width(), 8);
    EXPECT_EQ(look.MarkRect.Height(), 3);
  }
}

TEST_F(PainterFixture, TwoSortedColumnsDrawNumberedMarks) {
  Column(0).Sort = 1;
  // The sorted columns need not be neighbours; column 1 between them stays unsorted.
  Column(2).Sort = -2;
  grid.Relayout();
  ASSERT_EQ(grid.SortedColumnCount(), 2);
  PaintCell(2, -1, kNone, {0, 0, 80, 19});
  // Two lines form the mark and the third call writes its number.
  ASSERT_EQ(canvas.calls.size(), 3u);
  // Finding "line " with rfind at position 0 gives 0 only if the text starts with it.
  EXPECT_EQ(canvas.calls[0].rfind("line ", 0), 0u);
  EXPECT_EQ(canvas.calls[1].rfind("line ", 0), 0u);
  EXPECT_EQ(canvas.calls[2].substr(canvas.calls[2].size() - 2), " 2");
  ASSERT_FALSE(view.Fonts.empty());
  // The view records each font it is given. The last but one is the small font for the number, and
  // the last is the header font put back, so later text is not drawn small.
  EXPECT_EQ(view.Fonts[view.Fonts.size() - 2].Size, grid.Header().Font().Size - 4)
      << "the number in a smaller font";
  EXPECT_EQ(view.Fonts.back(), grid.Header().Font()) << "and back";

  // A descending mark points down: its middle is lower than its ends.
  const TVornHeaderLook look = HeaderLookOf(grid, 2, {0, 0, 80, 19});
  // The first line runs from the top left corner to 3 pixels right on the bottom row, so the mark
  // points down. The final number is 0xFF000000, opaque black, in decimal.
  EXPECT_EQ(canvas.calls[0], "line " + std::to_string(look.MarkRect.Left) + "," +
                                 std::to_string(look.MarkRect.Top) + " " +
                                 std::to_string(look.MarkRect.Left + 3) + "," +
                                 std::to_string(look.MarkRect.Bottom - 1) + " 4278190080");
}

TEST_F(PainterFixture, BackgroundPassFillsOnlyWhatDiffers) {
  grid.SetHiliteStep(2);
  // With tdsSkipRendering only the background is painted. Row 1 is not striped at step 2 and row 2
  // is, so only the second call fills.
  PaintCell(1, 1, DrawStateBit(tdsSkipRendering), {0, 0, 80, 15});
  EXPECT_TRUE(canvas.calls.empty()) << "a plain cell keeps the grid's background";
  PaintCell(1, 2, DrawStateBit(tdsSkipRendering), {0, 16, 80, 31});
  ASSERT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0], "fill 0,16,80,31 " + std::to_string(kStripe));
  canvas.calls.clear();
  // The same plain row is filled once it is selected, now with the tint over white.
  PaintCell(1, 1, DrawStateBit(tdsSkipRendering) | kPressed, {0, 0, 80, 15});
  EXPECT_EQ(canvas.calls.at(0), "fill 0,0,80,15 " + std::to_string(kTint));
}

TEST_F(PainterFixture, ContentPassDrawsTheCheckBoxThenRendersBesideIt) {
  // Two images are enough: index 0 is the empty box and index 1 the checked one, as the recorded
  // calls show. The list is local and the view holds only its address, so it has to outlive the
  // painting below.
  TFakeImageList glyphs(2, {17, 17});
  view.GlyphList = &glyphs;
  grid.SetOptions(grid.Options() | GridOptionBit(vgoCheckboxes));
  grid.Checks.Rows = {0};
  std::vector<TRect> rendered;
  grid.OnRenderCell = [&rendered](TCustomVornGrid&, ICanvas&, const TRect& rect, TPoint,
                                  TTarvoDrawStates) { rendered.push_back(rect); };
  // The cells are 17 high, just like the box, so centring adds no offset and the box starts at the
  // top of the cell.
  PaintCell(0, 0, kNone, {0, 0, 80, 17});
  PaintCell(0, 1, kNone, {0, 18, 80, 35});
  PaintCell(1, 1, kNone, {81, 18, 161, 35});
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[0], "image 1 0,0,17,17 1");
  EXPECT_EQ(canvas.calls[1], "image 0 0,18,17,35 1");
  // All three cells are rendered, but only the two in column 0 drew a box first. Their content
  // starts at 17, beside it.
  ASSERT_EQ(rendered.size(), 3u);
  EXPECT_EQ(rendered[0].Left, 17);
  EXPECT_EQ(rendered[2].Left, 81) << "no check box in other columns";
}

TEST_F(PainterFixture, ComboButtonDrawsTheImageOrATriangle) {
  grid.Header().SetOptions(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoCombobox));
  // No image style has been set yet, so the button is drawn as a triangle.
  grid.Model().DrawColumnCombo(canvas, Column(0).GridModelColumn(), {60, 2, 75, 17});
  ASSERT_EQ(canvas.calls.size(), 4u) << "four lines of a triangle";
  canvas.calls.clear();
  grid.Header().Combo().SetStyle(cbsImage);
  // The second argument picks the image within the list; image 2 is the last of three.
  grid.Header().Combo().SetImage(MakeInterface<TFakeImageList>(3), 2);
  grid.Model().DrawColumnCombo(canvas, Column(0).GridModelColumn(), {60, 2, 75, 17});
  EXPECT_EQ(canvas.calls, std::vector<std::string>{"image 2 60,2,75,17 1"});
  canvas.calls.clear();
  // The image style stays set, but a list without images has nothing to draw.
  grid.Header().Combo().SetImage(MakeInterface<TFakeImageList>(0), 0);
  grid.Model().DrawColumnCombo(canvas, Column(0).GridModelColumn(), {60, 2, 75, 17});
  EXPECT_EQ(canvas.calls.size(), 4u) << "an empty image falls back to the triangle";
  EXPECT_TRUE(HeaderLookOf(grid, 0, {0, 0, 80, 19}).ComboRect.IsEmpty()) << "not active";
  // The last argument keeps the button's place though the column is not active. The button is 15 x
  // 15 and ends 3 pixels before the right edge of the 80 wide header.
  EXPECT_EQ(HeaderLookOf(grid, 0, {0, 0, 80, 19}, true).ComboRect, TRect(62, 1, 77, 16))
      << "a button kept";
  grid.OnColComboActive = [](TCustomVornGrid&, int, bool& active) { active = true; };
  const TVornHeaderLook look = HeaderLookOf(grid, 0, {0, 0, 80, 19});
  EXPECT_EQ(look.ComboRect, TRect(62, 1, 77, 16));
  // The handler still reports the column as active, so from here on only the header options can
  // take the button away.
  grid.Header().SetOptions(HeaderOptionBit(vhoVisible));
  EXPECT_TRUE(HeaderLookOf(grid, 0, {0, 0, 80, 19}).ComboRect.IsEmpty()) << "no vhoCombobox";
  grid.Header().SetOptions(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoCombobox) |
                           HeaderOptionBit(vhoTinySize));
  EXPECT_TRUE(HeaderLookOf(grid, 0, {0, 0, 80, 19}).ComboRect.IsEmpty()) << "tiny header";
}

TEST_F(PainterFixture, DrawStatesOfACell) {
  grid.MoveFocusTo({1, 3}, false, 0);
  grid.SetOptions(grid.Options() | GridOptionBit(vgoMultiSelect));
  // Row 5 is selected and row 3 has the focus, so the two states can be told apart.
  grid.Selection.Rows = {5};
  struct Case {
    const char* what;
    TPoint cell;
    bool focused;
    TTarvoDrawStates states;
  };
  // vgoHideFocus is on by default, so the focused cell loses both bits when the grid has no focus.
  // A selected row keeps its pressed state regardless.
  const Case cases[] = {
      {"focused cell", {1, 3}, true, kFocused},
      {"focused row", {0, 3}, true, kCurrent},
      {"unfocused grid hides the focus", {1, 3}, false, kNone},
      {"selected row", {0, 5}, false, kPressed},
      {"other row", {0, 4}, true, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CellDrawStates(grid, c.cell, c.focused), c.states);
  }
  grid.SetOptions((grid.Options() & ~GridOptionBit(vgoHideFocus)) | GridOptionBit(vgoRowHilight));
  // Row 3 is not in the selection, so its pressed bit comes from vgoRowHilight. With vgoHideFocus
  // cleared, the current row also shows while the grid is unfocused.
  EXPECT_EQ(CellDrawStates(grid, {0, 3}, false), kCurrent | kPressed);
}

} // namespace
