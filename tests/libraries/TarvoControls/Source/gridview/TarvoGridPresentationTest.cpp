// The grid's view: scroll ranges, what a repaint and a scroll paint, splitter drags, the
// queued combo click, and pixel probes of stripes, selection tint, sort marks and lines.

#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "tests/support/MarkedGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs a real view over a marked grid of four 80-pixel columns and checks it from outside: by
// scroll bar values, paint counters, mouse events and pixels of a grabbed picture. Each test gets
// a fresh fixture, sets up rows and options, and calls ShowRows to size and show the view. The
// view owns the grid, and the raw grid pointer is how tests reach it. Painting happens in the
// event loop, so a test must let events run before it reads the counters.
struct ViewFixture : ::testing::Test {
  tt_test::TMarkedGrid* grid = nullptr;
  std::unique_ptr<TTarvoGridPresentation> view;

  ViewFixture() {
    auto owned = std::make_unique<tt_test::TMarkedGrid>();
    grid = owned.get();
    view = std::make_unique<TTarvoGridPresentation>(nullptr, std::move(owned));
    grid->LaunchLayout();
    for (int i = 0; i < 4; ++i) {
      TVornGridColumn* column = grid->Columns().Add();
      column->SetWidth(80);
      column->SetCaption(QStringLiteral("Column %1").arg(i));
    }
    grid->FinishLayout();
    // Each cell shows its own number, such as 42 for row 4, column 2; with four columns no two
    // cells share one.
    grid->OnRenderCell = [](TCustomVornGrid&, ICanvas& canvas, const TRect& rect, TPoint cell,
                            TTarvoDrawStates) {
      canvas.TextOut(rect, QString::number(cell.Y * 10 + cell.X));
    };
  }
  // The distance from one row's top to the next. It is read from the grid at each call, so
  // anything that changes row height or spacing has to be set before ShowRows uses it for the
  // view's height.
  int Pitch() const { return grid->GetEffectiveRowHeight() + grid->RowAxis().Spacing; }
  // A view exactly `rows` rows high below the header, without a horizontal scroll bar.
  void ShowRows(int rows) {
    // Hidden bars and no frame leave the viewport the full size of the view, so exactly the asked
    // number of rows fits. A hidden bar still keeps its range and value, which the scroll test
    // reads.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->resize(grid->ColumnAxis().Extent + 20, grid->RowAxis().Lead + rows * Pitch());
    view->show();
    // A failed ASSERT here leaves only ShowRows; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The first paint is in before a test counts what later ones paint.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->PaintedCells() > 0; }));
    QApplication::processEvents();
  }
  // Takes the viewport alone, so cell bounds serve as pixel positions without an offset. That
  // holds at a device pixel ratio of 1.
  QImage Grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QPoint CellCentre(TPoint cell) {
    const TRect rect = grid->GetActualCellBounds(cell);
    return {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2};
  }
};

TEST_F(ViewFixture, ScrollRangesFollowTheRows) {
  ShowRows(10);
  grid->SetupRows(100, false);
  QApplication::processEvents();
  const int content = 100 * Pitch();
  EXPECT_EQ(view->verticalScrollBar()->maximum(), content - 10 * Pitch());
  grid->SetupRows(5, false);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
  grid->SetupRows(40, false);
  // Row 40 is one past the last row, 39, and cannot be on top: with ten rows in view the scroll
  // ends at 40 - 10 = 30 rows.
  grid->Model().SetTopRow(40);
  EXPECT_EQ(view->verticalScrollBar()->value(), 30 * Pitch()) << "scrolled so the last row shows";
  view->verticalScrollBar()->setValue(Pitch() * 3);
  EXPECT_EQ(grid->Model().TopRow(), 3) << "the scroll bar moves the grid";
}

TEST_F(ViewFixture, AnInvalidatedRowRepaintsOnlyItsStrip) {
  grid->SetupRows(30, false);
  ShowRows(10);
  // Paints still due from showing the view have run by now, so the counters hold only what the
  // calls after the reset cause.
  QTest::qWait(20);
  view->ResetPaintCounters();
  grid->InvalidateRow(4);
  ASSERT_TRUE(QTest::qWaitFor([this] { return view->PaintedCells() > 0; }));
  // The wait above ends at the first paint; this pause lets a surplus second paint arrive and
  // spoil the counts.
  QTest::qWait(20);
  EXPECT_EQ(view->PaintedRows(), std::set<int>{4});
  EXPECT_EQ(view->PaintedCells(), 4);
}

TEST_F(ViewFixture, AOneRowScrollPaintsOnlyTheNewRow) {
  grid->SetupRows(30, false);
  ShowRows(10);
  QTest::qWait(20);
  view->ResetPaintCounters();
  // Rows 0 to 9 were in view and 1 to 10 are now, so only row 10 is new; the other nine must be
  // moved, not painted again.
  grid->Model().SetTopRow(1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return view->PaintedCells() > 0; }));
  QTest::qWait(20);
  EXPECT_EQ(view->PaintedRows(), std::set<int>{10});
  EXPECT_EQ(view->PaintedCells(), 4);
}

TEST_F(ViewFixture, SplitterDragsStopAtTheLimits) {
  grid->SetupRows(3, false);
  ShowRows(3);
  TVornGridColumn* column = grid->Columns().Items(1);
  column->SetMaxWidth(150);
  std::vector<int> sized;
  grid->OnColumnSized = [&sized](TCustomVornGrid&, int col) { sized.push_back(col); };
  // A copy from before the drag. The column's left edge stays put while its right edge moves, so
  // the width follows as the mouse's x less bounds.Left.
  const TRect bounds = grid->GetActualColBounds(1);
  const int y = grid->RowAxis().Lead / 2;
  QWidget* surface = view->viewport();
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(bounds.Right, y));
  // Asks for 80 + 300 = 380 and gets the maximum of 150; the next move asks for 2 and is held at
  // 10.
  QTest::mouseMove(surface, QPoint(bounds.Right + 300, y));
  EXPECT_EQ(column->Width(), 150);
  QTest::mouseMove(surface, QPoint(bounds.Left + 2, y));
  EXPECT_EQ(column->Width(), 10);
  QTest::mouseMove(surface, QPoint(bounds.Left + 60, y));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(bounds.Left + 60, y));
  EXPECT_EQ(column->Width(), 60);
  EXPECT_TRUE(column->CustomWidth());
  // One report for each of the three moves; the release, at the same point as the last move, adds
  // none.
  EXPECT_EQ(sized.size(), 3u);
  grid->Relayout();
  EXPECT_EQ(column->Width(), 60) << "a later layout keeps the dragged width";
  EXPECT_EQ(grid->GetActualColBounds(2).Left, grid->GetActualColBounds(1).Right + 1);
}

TEST_F(ViewFixture, HeaderClicksAndDrags) {
  grid->SetupRows(3, false);
  ShowRows(3);
  std::vector<TPoint> clicks;
  grid->OnClickCell = [&clicks](TCustomVornGrid&, TPoint cell) { clicks.push_back(cell); };
  std::vector<int> moved;
  grid->OnColumnMoved = [&moved](TCustomVornGrid&, int col) { moved.push_back(col); };
  TVornGridColumn* first = grid->Columns().Items(0);
  const int y = grid->RowAxis().Lead / 2;
  QWidget* surface = view->viewport();
  QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier,
                    QPoint(CellCentre({1, 0}).x(), y));
  // The header counts as row -1.
  EXPECT_EQ(clicks, std::vector<TPoint>{TPoint(1, -1)});
  EXPECT_EQ(grid->Model().HeaderShiftState & ssCtrl, ssCtrl);

  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(CellCentre({0, 0}).x(), y));
  QTest::mouseMove(surface, QPoint(CellCentre({1, 0}).x(), y));
  // The drag passes over column 1 on its way, yet the move is reported once, with the final index
  // 2.
  QTest::mouseMove(surface, QPoint(CellCentre({2, 0}).x(), y));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(CellCentre({2, 0}).x(), y));
  EXPECT_EQ(grid->Columns().Items(2), first);
  EXPECT_EQ(grid->ColumnByCell(2), first);
  EXPECT_EQ(moved, std::vector<int>{2});
  EXPECT_EQ(clicks.size(), 1u) << "a drag is no click";

  // The dragged column now sits at index 2, so the next drag starts there.
  first->SetOptions(first->Options() & ~ColumnOptionBit(vcoDraggable));
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(CellCentre({2, 0}).x(), y));
  QTest::mouseMove(surface, QPoint(CellCentre({0, 0}).x(), y));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(CellCentre({0, 0}).x(), y));
  EXPECT_EQ(grid->Columns().Items(2), first) << "not draggable";
}

TEST_F(ViewFixture, AComboClickRunsAfterTheCurrentEvent) {
  grid->Header().SetOptions(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoCombobox));
  grid->OnColComboActive = [](TCustomVornGrid&, int col, bool& active) { active = col == 2; };
  int clicked = -1;
  grid->OnColumnCombo = [&clicked](TCustomVornGrid&, int col) { clicked = col; };
  grid->SetupRows(3, false);
  ShowRows(3);
  QTest::qWait(20);
  const TVornHeaderLook look = HeaderLookOf(*grid, 2, grid->GetActualCellBounds({2, -1}));
  // An empty box would put the press at a point that belongs to no combo button, and the checks
  // below would mean nothing.
  ASSERT_FALSE(look.ComboRect.IsEmpty());
  const QPoint centre(look.ComboRect.Left + 7, look.ComboRect.Top + 7);
  // The press is delivered before this call returns, so a handler run directly would already have
  // set clicked; only the event loop may run it. No release follows, so the button is still down
  // when the picture is taken.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked, -1) << "not inside the press";
  QApplication::processEvents();
  EXPECT_EQ(clicked, 2);
  const QImage shot = Grab();
  EXPECT_EQ(QColor(shot.pixel(look.ComboRect.Left + 1, look.ComboRect.Top + 1)).rgb() & 0xFFFFFF,
            0xC8C8C8u)
      << "the active combo looks pressed";
}

TEST_F(ViewFixture, ProbesOfStripeTintSortMarkAndLines) {
  grid->SetOptions(grid->Options() | GridOptionBit(vgoMultiSelect));
  grid->SetHiliteStep(1);
  grid->SetLineWidth(2);
  static_cast<tt_test::TSortedColumn*>(grid->Columns().Items(0))->Sort = 1;
  static_cast<tt_test::TSortedColumn*>(grid->Columns().Items(2))->Sort = -2;
  grid->SetupRows(8, false);
  grid->Selection.Rows = {4, 5};
  grid->Relayout();
  ShowRows(8);
  QTest::qWait(20);
  const QImage shot = Grab();
  // Probe just inside the cell's top-left corner, away from the text.
  const auto probe = [&](TPoint cell) {
    const TRect rect = grid->GetActualCellBounds(cell);
    return QColor(shot.pixel(rect.Right - 2, rect.Top + 1)).rgb() & 0xFFFFFF;
  };
  EXPECT_EQ(probe({3, 0}), 0xFFFFFFu) << "plain row";
  EXPECT_EQ(probe({3, 1}), 0xE9E9E9u) << "stripe";
  EXPECT_EQ(probe({3, 4}), 0xD4EAFFu) << "selected";
  // The same even mix with 0xAAD5FF as on white, now over the stripe: (0xE9 + 0xAA) / 2 = 0xC9,
  // rounded down.
  EXPECT_EQ(probe({3, 5}), 0xC9DFF4u) << "selected stripe";

  // Two-pixel lines: both pixel columns right of a cell and both rows under it.
  const TRect cell = grid->GetActualCellBounds({1, 2});
  const QRgb line = QColor::fromRgba(view->GridStyle().LineColor).rgb() & 0xFFFFFF;
  // Right and Bottom lie just outside the cell, so they are the line's first pixels. The check at
  // Right + 2 proves that the line is no wider than two.
  EXPECT_EQ(shot.pixel(cell.Right, cell.Top + 2) & 0xFFFFFF, line);
  EXPECT_EQ(shot.pixel(cell.Right + 1, cell.Top + 2) & 0xFFFFFF, line);
  EXPECT_NE(shot.pixel(cell.Right + 2, cell.Top + 2) & 0xFFFFFF, line);
  EXPECT_EQ(shot.pixel(cell.Left + 2, cell.Bottom) & 0xFFFFFF, line);
  EXPECT_EQ(shot.pixel(cell.Left + 2, cell.Bottom + 1) & 0xFFFFFF, line);

  // Sort marks: dark chevron pixels in the mark's box of a sorted column, none in another.
  const auto darkPixels = [&](int col) {
    const TVornHeaderLook look = HeaderLookOf(*grid, col, grid->GetActualCellBounds({col, -1}));
    // An unsorted column has no mark box, so a fixed box near the right end of its header is
    // searched instead.
    const TRect box = look.SortMark
                          ? look.MarkRect
                          : TRect::Bounds(grid->GetActualCellBounds({col, -1}).Right - 20, 8, 8, 3);
    int dark = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x)
        dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
  };
  // A minimum, not an exact count, leaves room for differences in how the chevron's edges are
  // smoothed.
  EXPECT_GE(darkPixels(0), 4);
  EXPECT_GE(darkPixels(2), 4);
  EXPECT_EQ(darkPixels(3), 0);
}

} // namespace
