// The grid's layout: axis values, header band, fitting to the width, rectangles, hit tests and
// row management, measured with the fake text measurer (7 pixels a character, 13 a line).

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/MarkedGrid.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

constexpr int kLine = tt_test::TFakeTextMeasurer::kLineHeight;
// With a line of 13 pixels a row is 15 high and the header 19, and a row with its line takes 16.
// The numbers worked out in the comments below use these values.
constexpr int kRowHeight = kLine + 2;
constexpr int kHeaderHeight = kLine + 6;

struct LayoutFixture : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  // Declared after the measurer and the view, so the grid that points to them is destroyed first.
  tt_test::TMarkedGrid grid;
  int rowNoChanges = 0;

  LayoutFixture() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&view);
    grid.OnRowNoChange = [this](TCustomVornGrid&) { ++rowNoChanges; };
  }
  void AddColumns(std::initializer_list<int> widths) {
    // The columns are added between LaunchLayout and FinishLayout, so the grid lays out the
    // finished set; the two calls must stay paired.
    grid.LaunchLayout();
    for (int width : widths)
      grid.Columns().Add()->SetWidth(width);
    grid.FinishLayout();
  }
  void Options(TVornGridOptions add, TVornGridOptions remove = 0) {
    // Options not named are kept. Removal is applied last, so an option given in both arguments
    // ends up off.
    grid.SetOptions((grid.Options() | add) & ~remove);
  }
};

TEST_F(LayoutFixture, IndicatorNeedsAColumnAndTakesThePadding) {
  grid.Relayout();
  EXPECT_EQ(grid.ColumnAxis().Lead, 0) << "no columns";
  // Set before the columns are added, so that the layout at the end of AddColumns picks it up. The
  // indicator is then 12 wide plus these 3.
  view.IndicatorExtra = 3;
  AddColumns({50});
  EXPECT_EQ(grid.ColumnAxis().Lead, 12 + 3);
  Options(0, GridOptionBit(vgoIndicator));
  EXPECT_EQ(grid.ColumnAxis().Lead, 0);
}

TEST_F(LayoutFixture, AxisValuesFollowTheOptions) {
  AddColumns({50, 60, 70});
  grid.SetupRows(4, false);
  const TVornGridAxis& cols = grid.ColumnAxis();
  const TVornGridAxis& rows = grid.RowAxis();
  EXPECT_EQ(grid.GetEffectiveRowHeight(), kRowHeight);
  EXPECT_EQ(cols.Spacing, 1);
  EXPECT_EQ(cols.Count, 3);
  // There is a line after each column, the last one too: 12 + 180 + 3 = 195. The rows follow the
  // same rule: 19 + 4 * 16 = 83.
  EXPECT_EQ(cols.Extent, 12 + 50 + 60 + 70 + 3);
  EXPECT_EQ(rows.Lead, kHeaderHeight);
  EXPECT_EQ(rows.Extent, kHeaderHeight + 4 * (kRowHeight + 1));

  grid.SetLineWidth(2);
  EXPECT_EQ(grid.ColumnAxis().Spacing, 2);
  EXPECT_EQ(grid.RowAxis().Spacing, 2);
  // Column bounds count from the first cell, not from the indicator, so the lead of 12 is missing
  // here: 50 + 2 + 60 + 2 = 114.
  EXPECT_EQ(grid.GetColBounds(2).Left, 50 + 2 + 60 + 2);
  EXPECT_EQ(grid.GetRowBounds(1).Top, kRowHeight + 2);

  // Switching the lines off sets the spacing to 0 although the line width is still 2.
  Options(0, GridOptionBit(vgoColLines) | GridOptionBit(vgoRowLines));
  EXPECT_EQ(grid.ColumnAxis().Spacing, 0);
  EXPECT_EQ(grid.RowAxis().Spacing, 0);

  int asked = 0;
  grid.OnDefaultRowHeight = [&asked](TCustomVornGrid&, int& height) {
    ++asked;
    height = 30;
  };
  grid.Relayout();
  // The owner is asked once for a layout, not once for each of the four rows.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(grid.GetEffectiveRowHeight(), 30);
}

TEST_F(LayoutFixture, TheDefaultLineWidthComesFromThePresentation) {
  tt_test::TFakeGridPresentation thick;
  thick.LineWidth = 2;
  TCustomVornGrid other;
  other.SetTextMeasurer(&measurer);
  other.SetPresentation(&thick);
  EXPECT_EQ(other.LineWidth(), 2);
  EXPECT_EQ(other.DefaultLineWidth(), 2);
}

TEST_F(LayoutFixture, HeaderBandHeight) {
  // The padding belongs to the presentation: the model's header height leaves it out and the row
  // lead includes it. For one line the height is 19 and the lead 20.
  view.HeaderPadding = 1;
  grid.LaunchLayout();
  TVornGridColumn* column = grid.Columns().Add();
  // 49 + 7 + 28 > 59 and 28 + 7 + 35 > 59: three lines in 64 + 1 - 6 pixels.
  column->SetCaption(QStringLiteral("Average open price"));
  grid.FinishLayout();
  struct Case {
    const char* what;
    TVornHeaderOptions options;
    int height; // the model's header height
    int band;   // the row lead: what the presentation shows for it
  };
  const Case cases[] = {
      {"one line", HeaderOptionBit(vhoVisible), kHeaderHeight, kHeaderHeight + 1},
      {"wrapped captions", HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap),
       3 * kLine + 6, 3 * kLine + 6 + 1},
      {"tiny", HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoTinySize), 5, 6},
      {"tiny wins over wrapping",
       HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoTinySize) | HeaderOptionBit(vhoWordWrap), 5,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetOptions replaces the whole set and lays out again at once, so no Relayout is needed
    // before the checks.
    grid.Header().SetOptions(c.options);
    EXPECT_EQ(grid.Model().HeaderHeight(), c.height);
    EXPECT_EQ(view.HeaderHeights.back(), c.height);
    EXPECT_EQ(grid.RowAxis().Lead, c.band);
  }
  view.HeaderPadding = 0;
  grid.Header().SetOptions(0);
  EXPECT_EQ(grid.RowAxis().Lead, 0) << "hidden";
  EXPECT_EQ(grid.GetRowBounds(-1).Height(), 0);
}

TEST_F(LayoutFixture, FitToWidthSumsExactlyToTheViewport) {
  AddColumns({100, 100, 100});
  // The 12 is the indicator, so 200 pixels remain for the columns. Three of them go to the lines
  // and 197 to the widths, which three equal columns cannot share evenly; the remainder must still
  // be handed out for the sum to be exact.
  grid.SetClientSize({12 + 200, 300});
  Options(GridOptionBit(vgoFitWidth));
  int sum = 0;
  for (int i = 0; i < 3; ++i)
    sum += grid.Columns().Items(i)->Width() + 1;
  EXPECT_EQ(sum, 200);
  EXPECT_EQ(grid.ColumnAxis().Extent - grid.ColumnAxis().Lead, 200);

  // Fitted once: later layouts keep the widths until the option is switched on again.
  grid.SetClientSize({12 + 400, 300});
  grid.Relayout();
  EXPECT_EQ(grid.ColumnAxis().Extent - grid.ColumnAxis().Lead, 200);
  // Turning the option off and on again asks for a new fit; a larger client size and an explicit
  // Relayout did not.
  Options(0, GridOptionBit(vgoFitWidth));
  Options(GridOptionBit(vgoFitWidth));
  EXPECT_EQ(grid.ColumnAxis().Extent - grid.ColumnAxis().Lead, 400);
}

TEST_F(LayoutFixture, FitToWidthOverRandomWidthsNeverGoesBelowTheMinimum) {
  // A fixed seed gives the same sequence in each run. The values are taken with the remainder
  // operator because the standard distributions may give different numbers with another library.
  std::mt19937 random(29);
  for (int round = 0; round < 300; ++round) {
    tt_test::TFakeGridPresentation roundView;
    // Each round gets a new grid, since a fit is made once after the option is switched on.
    TCustomVornGrid fitted;
    fitted.SetTextMeasurer(&measurer);
    fitted.SetPresentation(&roundView);
    const int count = 1 + int(random() % 12);
    const int viewport = 20 + int(random() % 2000);
    fitted.LaunchLayout();
    std::vector<int> mins;
    for (int i = 0; i < count; ++i) {
      TVornGridColumn* column = fitted.Columns().Add();
      column->SetMinWidth(10 + int(random() % 50));
      // The width drawn here can be smaller than the minimum drawn above, so the check on Width()
      // below also covers columns that start out too narrow.
      column->SetWidth(10 + int(random() % 400));
      if (random() % 5 == 0)
        column->SetOptions(column->Options() & ~ColumnOptionBit(vcoVisible));
      // The least room a column can take: its minimum and its line, or nothing when hidden. Read
      // after the options are set, because they decide which of the two applies.
      mins.push_back(column->HasOption(vcoVisible) ? column->MinWidth() + 1 : 0);
    }
    fitted.FinishLayout();
    fitted.SetClientSize({12 + viewport, 400});
    fitted.SetOptions(fitted.Options() | GridOptionBit(vgoFitWidth));
    SCOPED_TRACE(round);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
      const TVornGridColumn* column = fitted.Columns().Items(i);
      if (!column->HasOption(vcoVisible))
        continue;
      EXPECT_GE(column->Width(), column->MinWidth());
      sum += column->Width() + 1;
    }
    const int minimum = std::accumulate(mins.begin(), mins.end(), 0);
    // With each column hidden there is nothing to fit, and the sum cannot match the viewport.
    if (sum == 0)
      continue;
    // If the minimums fit, the columns fill the viewport exactly. If not, they overflow it: a
    // single column with a minimum of 59 in a viewport of 20 ends at 59 + 1 = 60.
    if (minimum <= viewport)
      EXPECT_EQ(sum, viewport);
    else
      EXPECT_EQ(sum, minimum) << "every column at its minimum";
  }
}

TEST_F(LayoutFixture, FitToWidthWaitsForAViewSize) {
  AddColumns({100, 100});
  Options(GridOptionBit(vgoFitWidth));
  EXPECT_EQ(grid.Columns().Items(0)->Width(), 100) << "no size yet: nothing squeezed";
  // The waiting fit is made when the first size arrives. Two lines leave 99 pixels for the widths,
  // down from 200.
  grid.SetClientSize({12 + 101, 100});
  EXPECT_EQ(grid.ColumnAxis().Extent - grid.ColumnAxis().Lead, 101);
}

// Fitting and wrapping depend on each other: new column widths change the number of caption lines,
// which changes the header's height and with it the row lead. The header must therefore be
// measured with the fitted widths, not the earlier ones.
TEST_F(LayoutFixture, FitWithWrappedCaptionsSettlesTheHeader) {
  grid.Header().SetOptions(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap));
  grid.LaunchLayout();
  grid.Columns().Add()->SetCaption(QStringLiteral("Average open price"));
  grid.Columns().Add()->SetCaption(QStringLiteral("Bid"));
  grid.FinishLayout();
  EXPECT_EQ(grid.Model().HeaderHeight(), 3 * kLine + 6);
  grid.SetClientSize({12 + 400, 300});
  // The long caption has 18 characters and needs 126 pixels on one line. At the default width it
  // took three lines, 45 pixels of header; after the fit it takes one, 19 pixels.
  Options(GridOptionBit(vgoFitWidth));
  EXPECT_EQ(grid.Model().HeaderHeight(), kLine + 6) << "wide enough for one line now";
  EXPECT_EQ(grid.RowAxis().Lead, kLine + 6);
}

// Bounds have their origin at the first cell, so the header row and the indicator column, both
// index -1, lie at negative coordinates. The "actual" bounds are pixels of the view, with the
// bands added and the scroll position taken off.
TEST_F(LayoutFixture, Rectangles) {
  AddColumns({50, 60});
  grid.SetupRows(5, false);
  const int width = 12 + 50 + 60 + 2;
  EXPECT_EQ(grid.GetRowBounds(-1), TRect(-12, -kHeaderHeight, -12 + width, 0));
  EXPECT_TRUE(grid.GetRowBounds(-2).IsEmpty());
  EXPECT_TRUE(grid.GetColBounds(-2).IsEmpty());
  EXPECT_TRUE(grid.GetCellBounds(kNoCell).IsEmpty());
  EXPECT_EQ(grid.GetColBounds(-1),
            TRect(-12, -kHeaderHeight, 0, -kHeaderHeight + grid.RowAxis().Extent));
  // Column 1 starts at 51, after 50 pixels and a line, and ends at 111. Row 3 starts at 3 * 16 =
  // 48 and ends at 63; the line below it is not part of the cell.
  EXPECT_EQ(grid.GetCellBounds({1, 3}),
            TRect(51, 3 * (kRowHeight + 1), 111, 3 * (kRowHeight + 1) + kRowHeight));
  EXPECT_EQ(grid.GetCellBounds({5, 9}).Width(), 0) << "beyond the counts: zero-sized";

  Options(GridOptionBit(vgoVarHeight));
  // With variable heights a row's top is the sum of the rows above it. They are equal here, so the
  // result is the same 48 as before.
  EXPECT_EQ(grid.GetRowBounds(3).Top, 3 * kRowHeight + 3);

  // Actual rectangles: the bands come first, the scroll position moves what scrolls.
  grid.SetClientSize({100, 12 + kHeaderHeight + 2 * kRowHeight});
  EXPECT_EQ(grid.GetActualCellBounds({0, 0}),
            TRect(12, kHeaderHeight, 62, kHeaderHeight + kRowHeight));
  // Scrolled by 10 pixels across and by one row with its line down. Row 1 then sits directly under
  // the header, where row 0 was, and the left edge moves from 12 to 2.
  grid.Model().SetViewportPosition({10, kRowHeight + 1});
  EXPECT_EQ(grid.GetActualCellBounds({0, 1}),
            TRect(2, kHeaderHeight, 52, kHeaderHeight + kRowHeight));
  EXPECT_EQ(grid.GetActualRowBounds(-1).Top, 0) << "the header stays";
  EXPECT_EQ(grid.GetActualColBounds(-1).Left, 0) << "the indicator stays";
  EXPECT_EQ(grid.GetActualCellBounds({1, -1}).Left, 12 + 51 - 10) << "the header scrolls sideways";

  // ItemSize is a pointer to a member function, so it has to be called on a grid. The bands are
  // not items of an axis, and an index of -1 fails its assertion.
  const auto size = grid.ColumnAxis().ItemSize;
  EXPECT_THROW((grid.*size)(-1), EAssertionFailed);
  EXPECT_THROW((grid.*grid.RowAxis().ItemSize)(-1), EAssertionFailed);
}

// Points are pixels of the view, bands included. A cell holds its left and top pixel but not the
// line after it: column 0 covers 12 to 61, pixel 62 is the line, and column 1 starts at 63. Points
// on a line, past the last row or column, or outside the view give kNoCell.
TEST_F(LayoutFixture, CellAtPoint) {
  AddColumns({50, 60});
  grid.SetupRows(3, false);
  grid.SetClientSize({300, 200});
  const int top = kHeaderHeight;
  struct Case {
    TPoint point;
    TPoint cell;
  };
  const Case cases[] = {
      {{12, top}, {0, 0}},
      {{12 + 49, top + kRowHeight - 1}, {0, 0}},
      {{12 + 50, top}, kNoCell}, // the column line
      {{12 + 51, top}, {1, 0}},
      {{12, top + kRowHeight}, kNoCell}, // the row line
      {{12, top + 2 * (kRowHeight + 1)}, {0, 2}},
      {{12, top + 3 * (kRowHeight + 1)}, kNoCell}, // below the last row
      {{5, top + 1}, {-1, 0}},
      {{20, 3}, {0, -1}},
      {{5, 3}, {-1, -1}},
      {{12 + 50 + 60 + 5, top}, kNoCell},
      {{-1, 0}, kNoCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.X << "," << c.point.Y);
    EXPECT_EQ(grid.GetCellAtPoint(c.point), c.cell);
    // The grid and its model offer the same hit test and must agree on each point.
    EXPECT_EQ(grid.Model().CellAtPoint(c.point), c.cell);
  }
  EXPECT_EQ(grid.GetColAtPoint(12 + 51), 1);
  EXPECT_EQ(grid.GetRowAtPoint(top + kRowHeight + 1), 1);
}

TEST_F(LayoutFixture, SetupRowsUpdatesTheStoresOnlyWhenAsked) {
  AddColumns({50});
  Options(GridOptionBit(vgoMultiSelect) | GridOptionBit(vgoCheckboxes));
  grid.SetupRows(5, true);
  EXPECT_EQ(grid.Selection.Updates, 1);
  EXPECT_EQ(grid.Checks.Updates, 1);
  // The row count does change here, from 5 to 6, but the selection store is told about it only
  // when the second argument is true.
  grid.SetupRows(6, false);
  EXPECT_EQ(grid.Selection.Updates, 1);
  grid.ClearRows();
  EXPECT_EQ(grid.Selection.Clears, 1);
  EXPECT_EQ(grid.Checks.Clears, 1);
}

TEST_F(LayoutFixture, RowCountChangesAreReportedOnce) {
  AddColumns({50});
  grid.SetupRows(5, false);
  EXPECT_EQ(rowNoChanges, 1);
  grid.SetupRows(5, false);
  EXPECT_EQ(rowNoChanges, 1) << "same count";
  grid.SetupRows(7, false);
  EXPECT_EQ(rowNoChanges, 2);
  grid.ClearRows();
  EXPECT_EQ(rowNoChanges, 3);
  // There are no rows left to remove, so the count stays 0 and no event is sent.
  grid.ClearRows();
  EXPECT_EQ(rowNoChanges, 3);
  // Without rows only the header is left in the extent.
  EXPECT_EQ(grid.RowAxis().Extent, grid.RowAxis().Lead);
}

struct KeepFixture : LayoutFixture {
  KeepFixture() {
    AddColumns({50, 50});
    // Room for four rows.
    grid.SetClientSize({12 + 102, kHeaderHeight + 4 * (kRowHeight + 1)});
  }
  // True when the last row is wholly in view, neither under the header nor cut off at the bottom.
  // It needs at least one row: with none the index would be -1, which is the header.
  bool LastRowShows() {
    const TRect last = grid.GetActualRowBounds(grid.RowCount() - 1);
    return last.Top >= grid.RowAxis().Lead && last.Bottom <= grid.ClientSize().Height;
  }
};

TEST_F(KeepFixture, KeepOnLastFollowsTheLastRow) {
  Options(GridOptionBit(vgoKeepOnLast));
  grid.SetupRows(3, false);
  EXPECT_EQ(grid.Current(), TPoint(0, 2)) << "first rows: focus on the last";
  // Still the last row, but in the other column: the focus must follow to row 19 and keep column
  // 1.
  grid.MoveFocusTo({1, 2}, false, 0);
  grid.SetupRows(20, false);
  EXPECT_EQ(grid.Current(), TPoint(1, 19));
  EXPECT_TRUE(LastRowShows());
  EXPECT_EQ(grid.Model().ViewportPosition(), grid.Model().MaxViewportPosition());
  EXPECT_EQ(rowNoChanges, 2);
}

TEST_F(KeepFixture, KeepOnLastLeavesAFocusElsewhereInPlace) {
  Options(GridOptionBit(vgoKeepOnLast));
  grid.SetupRows(20, false);
  grid.MoveFocusTo({0, 7}, true, 0);
  // Taken after the move has scrolled row 7 into view, so a scroll during the next SetupRows would
  // show as a different rectangle.
  const TRect before = grid.GetActualRowBounds(7);
  grid.SetupRows(30, false);
  EXPECT_EQ(grid.Current(), TPoint(0, 7));
  EXPECT_EQ(grid.GetActualRowBounds(7), before) << "the focused row keeps its place";
}

TEST_F(KeepFixture, LastOnTopKeepsTheFocusOnRowZero) {
  Options(GridOptionBit(vgoKeepOnLast) | GridOptionBit(vgoLastOnTop));
  grid.SetupRows(10, false);
  EXPECT_EQ(grid.Current(), TPoint(0, 0));
  // Scrolled away from the top first; otherwise the checks below would pass even if SetupRows left
  // the position alone.
  grid.Model().SetViewportPosition({0, 40});
  grid.SetupRows(15, false);
  EXPECT_EQ(grid.Current(), TPoint(0, 0));
  EXPECT_EQ(grid.Model().TopRow(), 0);
  EXPECT_EQ(grid.Model().ViewportPosition().Y, 0);
}

TEST_F(KeepFixture, WithoutKeepOnLastTheFocusIsClampedIntoTheRows) {
  grid.SetupRows(10, false);
  grid.MoveFocusTo({1, 8}, false, 0);
  // Row 8 no longer exists, so the focus goes to the last row, 4, and keeps its column.
  grid.SetupRows(5, false);
  EXPECT_EQ(grid.Current(), TPoint(1, 4));
  grid.SetupRows(8, false);
  EXPECT_EQ(grid.Current(), TPoint(1, 4)) << "more rows leave the focus";
  grid.MoveFocusTo({1, 7}, true, 0);
  EXPECT_TRUE(LastRowShows()) << "scrolled into view";
  grid.ClearRows();
  grid.SetupRows(3, false);
  EXPECT_EQ(grid.Current().Y, 2);
}

// When the focus follows the last row, the selection goes with it if it held one row. A larger
// selection was chosen on purpose and stays, although the focus still moves.
TEST_F(KeepFixture, KeepOnLastSelectsTheNewFocusWhenTheSelectionWasOneRow) {
  Options(GridOptionBit(vgoKeepOnLast) | GridOptionBit(vgoMultiSelect));
  std::vector<TSelectionModes> modes;
  grid.OnApplySelection = [&modes](TCustomVornGrid&, TPoint, TSelectionModes mode) {
    modes.push_back(mode);
  };
  grid.SetupRows(3, false);
  ASSERT_EQ(modes.size(), 1u) << "first rows";
  EXPECT_EQ(modes[0], kPlainMoveModes);
  // Written straight into the store, so that no selection event adds to the recorded modes.
  grid.Selection.Rows = {1, 2};
  grid.SetupRows(4, false);
  EXPECT_EQ(modes.size(), 1u) << "a selection of two rows is left alone";
  EXPECT_EQ(grid.Current().Y, 3);
  // One selected row, which is also the focused one. The fifth row moves the focus to 4, and the
  // selection is applied a second time.
  grid.Selection.Rows = {3};
  grid.SetupRows(5, false);
  EXPECT_EQ(modes.size(), 2u);
}

TEST_F(LayoutFixture, InvalidatingARowTouchesOnlyItsStrip) {
  AddColumns({50, 60});
  grid.SetupRows(10, false);
  grid.SetClientSize({300, 200});
  view.Invalidated.clear();
  grid.InvalidateRow(3);
  ASSERT_EQ(view.Invalidated.size(), 1u);
  const int top = kHeaderHeight + 3 * (kRowHeight + 1);
  // The strip starts at 0 and so includes the indicator, and it ends after the last column's line
  // at 124, not at the view's edge. It runs from 67 to 82 and leaves out the line below the row.
  EXPECT_EQ(view.Invalidated[0], TRect(0, top, 12 + 112, top + kRowHeight));
  view.Invalidated.clear();
  grid.InvalidateRow(3, true);
  EXPECT_EQ(view.Invalidated[0].Bottom, 200) << "propagated to the bottom";
  view.Invalidated.clear();
  grid.InvalidateCell(kNoCell);
  grid.InvalidateRow(40);
  EXPECT_TRUE(view.Invalidated.empty());
  // The header is repainted through a call of its own, not as a rectangle. The count of 1 also
  // shows that the row repaints above left it alone.
  grid.InvalidateRow(-1);
  EXPECT_EQ(view.HeaderRepaints, 1);
}

} // namespace

namespace {

TEST_F(KeepFixture, OnlyTheFocusedCellScrollsIntoViewAndScrollsAreReported) {
  int scrolls = 0;
  grid.OnScroll = [&scrolls](TCustomVornGrid&) { ++scrolls; };
  grid.SetupRows(50, false);
  grid.MoveFocusTo({0, 3}, false, 0);
  grid.ScrollIntoView({0, 40});
  EXPECT_EQ(grid.Model().ViewportPosition().Y, 0) << "not the focused cell";
  EXPECT_EQ(scrolls, 0);
  grid.MoveFocusTo({0, 40}, true, 0);
  // Four rows fit in the view, so the grid scrolls just far enough down to show row 40 as the last
  // of them: 37 to 40. Moving up to row 2 likewise stops as soon as that row is at the top.
  EXPECT_EQ(grid.Model().TopRow(), 40 - 3) << "the focused row at the bottom";
  EXPECT_EQ(scrolls, 1);
  grid.MoveFocusTo({0, 2}, true, 0);
  EXPECT_EQ(grid.Model().TopRow(), 2) << "the focused row at the top";
  EXPECT_EQ(scrolls, 2);
  // There are 50 rows, so the move to row 60 is refused as a whole, not clamped to the last row.
  grid.MoveFocusTo({0, 60}, true, 0);
  EXPECT_EQ(grid.Current(), TPoint(0, 2)) << "a cell beyond the rows is ignored";
}

} // namespace
