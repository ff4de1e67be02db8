// The data grid on screen: header clicks with the mouse sort the view, and the focused
// record stays focused in its new row.

#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Each test puts a small table behind a grid widget, shows it and sends mouse, key or tooltip
// events, then reads the outcome from the view's sort order, the grid's focus and selection, or
// the tooltip. Cells are addressed as column and row, with row -1 for the header, and their bounds
// are turned into click points on the viewport. The window must be exposed before events are sent.
// The tests end by detaching the grid from its view while the table is still alive.
TEST(RvsGridView, HeaderClicksSortTheViewAndTheFocusFollowsItsRecord) {
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  TRvsTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(20);
  table.SetPrimaryKey(QStringLiteral("ID"));
  // Names run against the ids: ID 1 gets n6 and ID 6 gets n1, so sorting by NAME reverses the
  // rows.
  for (int id = 1; id <= 6; ++id)
    table.Insert({id, QStringLiteral("n%1").arg(7 - id)});

  TRvsGrid view;
  view.SetView(table.Select(QStringLiteral("ID")));
  TCustomRvsGrid& grid = view.DataGrid();
  ASSERT_EQ(grid.ColCount(), 2);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Row 1 holds ID 2, named n5. Sorting by NAME takes it to row 4, and NAME desc brings it back to
  // row 1, so the later checks compare the record pointer, not just a row number.
  grid.MoveFocusTo({0, 1}, false, 0);
  TRvsRecord* focused = grid.FocusedRow();
  ASSERT_NE(focused, nullptr);

  const TRect header = grid.GetActualCellBounds({1, -1});
  const QPoint at(header.Left + header.Width() / 2, header.Top + header.Height() / 2);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(view.View()->OrderBy(), QStringLiteral("NAME"));
  // A second click on the same header turns the direction round instead of adding another key.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(view.View()->OrderBy(), QStringLiteral("NAME desc"));
  EXPECT_EQ(grid.FocusedRow(), focused);
  EXPECT_EQ(grid.RecordOf(grid.Current().Y), focused);

  const TRect idHeader = grid.GetActualCellBounds({0, -1});
  // With Ctrl held the clicked column joins the existing sort as a further key; a plain click
  // replaces the order, as ID gave way to NAME above.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    QPoint(idHeader.Left + idHeader.Width() / 2, at.y()));
  EXPECT_EQ(view.View()->OrderBy(), QStringLiteral("NAME desc,ID"));
  EXPECT_GE(grid.DesiredWidth(), grid.ColumnAxis().Extent + 6);
  view.SetView(nullptr);
}

TEST(RvsGridView, ClicksSelectRecordsAndReturnStaysInTheGrid) {
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  TRvsTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.SetPrimaryKey(QStringLiteral("ID"));
  for (int id = 1; id <= 6; ++id)
    table.Insert({id});

  TRvsGrid view;
  view.SetView(table.Select(QStringLiteral("ID")));
  TCustomRvsGrid& grid = view.DataGrid();
  // The bit is added to the current options so that the others stay as they were; the Shift click
  // below needs it to select a range.
  grid.SetOptions(grid.Options() | GridOptionBit(vgoMultiSelect));
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto centre = [&grid](int row) {
    const TRect rect = grid.GetActualCellBounds({0, row});
    return QPoint(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2);
  };
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
  // Shift extends the selection from the row clicked before, giving rows 1 to 3 inclusive, and
  // moves the focus to row 3.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3));
  ITarvoBookmarks* selection = grid.GetSelectionBookmarks();
  ASSERT_NE(selection, nullptr);
  // All six rows are checked, so a range that spills over to row 0 or row 4 fails too.
  for (int row = 0; row < 6; ++row)
    EXPECT_EQ(selection->Contains(row), row >= 1 && row <= 3) << row;
  EXPECT_EQ(grid.RecordOf(grid.Current().Y), grid.FocusedRow());
  EXPECT_EQ(grid.Current().Y, 3);

  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(&view, &press);
  // Qt passes an ignored key press on to the parent widget, where a dialog could take Return for
  // its default button; accepting it keeps it in the grid.
  EXPECT_TRUE(press.isAccepted());
  view.SetView(nullptr);
}

// A renderer that hints the NAME of every record but the one with ID 2.
class TNameHint : public IRvsRender, public IHintProvider {
 public:
  void Adjust(int&) override {}
  bool Format(ICanvas&, TRvsColumn*, TRvsRecord*, const TRect&) override { return true; }
  bool Render(ICanvas&, TRvsColumn*, TRvsRecord*, TRect&) override { return false; }
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override {
    // An empty hint means that the cell has none, which lets one renderer cover both outcomes
    // within a single column.
    if (row->GetDataN(QStringLiteral("ID")).AsInt64() == 2)
      return {};
    return QStringLiteral("Name: ") + row->GetDataC(column).AsString();
  }
};

// A tooltip event on a cell shows the cell's hint; a cell without one (a plain column, or
// a record its renderer gives nothing for) shows none and passes the event on.
TEST(RvsGridView, TooltipsShowTheHintOfTheCellUnderTheMouse) {
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  TRvsTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  // Only the NAME column gets the hinting renderer; ID stays plain and serves as the column
  // without hints.
  table.Columns()
      ->Add(QStringLiteral("NAME"), dtWideString)
      ->SetRenderer(InterfacePtr<IInterface>(new TNameHint));
  table.SetPrimaryKey(QStringLiteral("ID"));
  table.Insert({1, QStringLiteral("first")});
  table.Insert({2, QStringLiteral("second")});

  TRvsGrid view;
  view.SetView(table.Select(QStringLiteral("ID")));
  TCustomRvsGrid& grid = view.DataGrid();
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Sends the tooltip event directly, without waiting for the mouse to rest, and returns whether
  // the viewport accepted it. The event carries the local point, which finds the cell, and the
  // global one, which places the tip.
  const auto help = [&](TPoint cell) {
    const TRect rect = grid.GetActualCellBounds(cell);
    const QPoint at(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2);
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
  };

  // The plain cell goes first, while no tip from another cell can be on screen.
  EXPECT_FALSE(help({0, 0}));
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_TRUE(help({1, 0}));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Name: first"));
  EXPECT_FALSE(help({1, 1}));
  // Qt hides a tooltip after a short delay, so the test pumps events until it is gone instead of
  // checking at once.
  EXPECT_TRUE(tt_test::PumpUntil([] { return !QToolTip::isVisible(); }));
  view.SetView(nullptr);
}

} // namespace
