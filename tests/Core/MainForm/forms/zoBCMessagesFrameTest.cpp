// The exchange messages window under the offscreen platform: the own user's messages in the
// sent colours, an empty "TOEXCHANGE" without text, a double click asking for the viewer.

#include "Core/MainForm/zoBCMessagesFrame.h"

#include "Core/MainForm/zoBaseMainFormMessages.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FakeUiServices.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps the colours a cell is painted with.
class TColourCanvas : public ICanvas {
 public:
  void FillRect(const TRect&, TArgbColor) override {}
  void Line(TPoint, TPoint, TArgbColor) override {}
  void TextOut(const TRect&, const QString&, TTextAlignment) override {}
  // A fixed 7 by 13 pixels per character keeps measured widths independent of the fonts installed:
  // "hello" gives 35 by 13.
  TSize TextExtent(const QString& text) override { return {7 * int(text.size()), 13}; }
};

struct BCMessagesFrameTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so the cursor service is in place
  // before the frame exists, and both it and the table outlive the frame that uses them.
  tt_test::ServiceScope<ICursorService> cursors{SetCursorService, new tt_test::TFakeCursorService};
  TRvsTable table{QStringLiteral("BCMESSAGES")};
  TfrBCMessages frame;

  BCMessagesFrameTest() {
    table.Columns()->Add(QStringLiteral("ID"), dtInteger);
    table.Columns()->Add(QStringLiteral("FROMUSER"), dtWideString)->SetLength(12);
    table.Columns()->Add(QStringLiteral("TOEXCHANGE"), dtWideString)->SetLength(4);
    table.Columns()->Add(QStringLiteral("MSGTEXT"), dtWideString)->SetLength(40);
    table.SetPrimaryKey(QStringLiteral("ID"));
    // Grid rows count from 0 and the IDs from 1, so grid row 1 is the record with ID 2. The tests
    // below rely on that shift.
    table.Insert({1, QStringLiteral("MU0002"), QStringLiteral("Y"), QStringLiteral("hello")});
    table.Insert({2, QStringLiteral("MU0001"), QString(), QStringLiteral("mine")});
    table.Insert({3, QStringLiteral("MU0003"), QString(), QStringLiteral("part")});
    frame.SetView(table.Select(QStringLiteral("ID")));
    // Matches the sender of the second record alone, which makes grid row 1 the only own message.
    frame.SetUserId(QStringLiteral("MU0001"));
    frame.resize(400, 200);
    frame.show();
  }

  // The colours of row `row` as the grid formats its first cell.
  std::pair<TArgbColor, TArgbColor> Colours(int row) {
    TColourCanvas canvas;
    // Marker colours: whatever FormatCell leaves alone comes back unchanged, so a test can tell an
    // untouched colour from one the frame has set.
    canvas.SetBrushColor(0xFF010101u);
    canvas.SetFontColor(0xFF020202u);
    TCustomRvsGrid& grid = frame.Grid().DataGrid();
    grid.FormatCell(canvas, grid.GetActualCellBounds({0, row}), {0, row}, 0);
    return {canvas.BrushColor(), canvas.FontColor()};
  }
};

TEST_F(BCMessagesFrameTest, OwnMessagesAreSentAndEmptyExchangeCellsBlank) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  // Another user's message keeps both markers, which shows that the frame sets no colours for it.
  EXPECT_EQ(Colours(0), std::make_pair(0xFF010101u, 0xFF020202u));
  EXPECT_EQ(Colours(1), std::make_pair(frame.SentBackColor, frame.SentForeColor));
  // Parts of long messages are grey only where long messages are allowed.
  frame.IsPartOfLongMessage = [](TRvsRecord* row) {
    return VarToStr(row->GetDataN(QStringLiteral("MSGTEXT"))) == u"part";
  };
  // The predicate already holds for this row, yet the font keeps its marker because long messages
  // are not allowed so far. The same call after SetAllowLongMessages gives the grey.
  EXPECT_EQ(Colours(2).second, 0xFF020202u);
  frame.SetAllowLongMessages(true);
  EXPECT_EQ(Colours(2).second, kLongMessagePartColor);

  TCustomRvsGrid& grid = frame.Grid().DataGrid();
  const int exchangeCol = 2;
  // Guards the fixed index: if the columns were reordered, the test would stop here instead of
  // checking the texts of another column.
  ASSERT_EQ(grid.ColumnByCell(exchangeCol)->Mapping(), u"TOEXCHANGE");
  EXPECT_EQ(grid.GetCellText({exchangeCol, 0}), u"Y");
  EXPECT_TRUE(grid.GetCellText({exchangeCol, 1}).isEmpty());
  // The message text in the same row is filled, so the blank cell before it belongs to the
  // exchange column and not to a row that failed to load.
  EXPECT_EQ(grid.GetCellText({3, 1}), u"mine");
}

TEST_F(BCMessagesFrameTest, DoubleClickAsksForTheViewer) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  std::vector<int> viewed;
  frame.OnViewMessage = [&](TRvsRecord* row) {
    viewed.push_back(int(row->GetDataN(QStringLiteral("ID")).AsInt64()));
  };
  TCustomRvsGrid& grid = frame.Grid().DataGrid();
  const TRect rect = grid.GetActualCellBounds({1, 1});
  // The middle of the cell keeps the click away from the borders. The point is in the coordinates
  // of the viewport, which is also the widget that receives the click.
  const QPoint at(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2);
  QTest::mouseDClick(frame.Grid().viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(viewed, std::vector<int>{2});
  // A plain click views nothing.
  QTest::mouseClick(frame.Grid().viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(viewed.size(), 1u);
}

} // namespace
