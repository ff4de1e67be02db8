// The renderers as the data grid calls them: a column whose table column carries a renderer
// paints through it, the text follows an image in the room the renderer leaves, a coloured
// number keeps its text, and a balance bar lies under its value.

#include "Core/Renderers/kqRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "tests/support/FakeUiServices.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kColumnWidth = 90;

int Side() {
  return RendererImageSize().Width;
}

bool IsWhite(QRgb pixel) {
  return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
}

// Pixels of the rectangle that lean clearly to green (or to red).
int Leaning(const QImage& image, const TRect& rect, bool green) {
  int count = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) {
      const QRgb p = image.pixel(x, y);
      const int lead = green ? qGreen(p) : qRed(p);
      const int other = green ? std::max(qRed(p), qBlue(p)) : std::max(qGreen(p), qBlue(p));
      count += lead - other > 60 ? 1 : 0;
    }
  return count;
}

// The picture of the render image list, alone on white.
QImage Picture(int index) {
  QImage image(Side(), Side(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(&painter);
  SharedImageList()->Draw(canvas, index, TRect(0, 0, Side(), Side()), 1.0);
  return image;
}

// Where the picture sits inside the rectangle; (-1, -1) when it is not there.
QPoint FindPicture(const QImage& image, const QImage& picture, const TRect& rect) {
  for (int y = rect.Top; y + picture.height() <= rect.Bottom; ++y)
    for (int x = rect.Left; x + picture.width() <= rect.Right; ++x) {
      bool same = true;
      for (int py = 0; same && py < picture.height(); ++py)
        for (int px = 0; same && px < picture.width(); ++px)
          same = image.pixel(x + px, y + py) == picture.pixel(px, py);
      if (same)
        return {x, y};
    }
  return {-1, -1};
}

class RenderersInGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSharedImageList(CreateRenderImageList());
    RegisterBuiltInRenderers();
    RegisterKqRenderers();
    fId = fTable.Columns()->Add(QStringLiteral("ID"), dtString);
    fId->SetLength(1);
    fChange = fTable.Columns()->Add(QStringLiteral("CHANGE"), dtDouble);
    fBalance = fTable.Columns()->Add(QStringLiteral("BALANCE"), dtInt64);
    fQuantity = fTable.Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    fId->SetRenderer(FindRenderer(QStringLiteral("OrderStatus")));
    fChange->SetRenderer(FindRenderer(QStringLiteral("PlusMinus")));
    fBalance->SetRenderer(MakeInterface<TBalanceRenderer>(&fTable, fQuantity, true));
    fQuantity->SetRenderer(FindRenderer(QStringLiteral("Quantity")));
    fTable.SetPrimaryKey(QStringLiteral("QUANTITY"));
  }
  void TearDown() override {
    ClearRenderers();
    SetSharedImageList(nullptr);
  }

  // The grid over the table, shown, with the focus away from the probed rows.
  QImage Paint(TRvsGrid& view) {
    view.SetView(fTable.Select(QStringLiteral("QUANTITY")));
    TCustomRvsGrid& grid = view.DataGrid();
    for (int c = 0; c < grid.Columns().Count(); ++c)
      grid.Columns().Items(c)->SetWidth(kColumnWidth);
    view.resize(4 * kColumnWidth + 40, 200);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    grid.MoveFocusTo({3, grid.RowCount() - 1}, false, 0);
    QTest::qWait(20);
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  tt_test::ServiceScope<ICursorService> fCursors{SetCursorService, new tt_test::TFakeCursorService};
  TRvsTable fTable{QStringLiteral("ORDERS")};
  TRvsColumn* fId = nullptr;
  TRvsColumn* fChange = nullptr;
  TRvsColumn* fBalance = nullptr;
  TRvsColumn* fQuantity = nullptr;
};

TEST_F(RenderersInGrid, CellsPaintThroughTheirColumnsRenderers) {
  fTable.Insert({QStringLiteral("S"), 2.5, int64_t(1), int64_t(3)});
  fTable.Insert({QStringLiteral("Z"), -1.25, int64_t(0), int64_t(4)});
  fTable.Insert({QStringLiteral("O"), 0.0, int64_t(9), int64_t(90)});
  TRvsGrid view;
  const QImage shot = Paint(view);
  TCustomRvsGrid& grid = view.DataGrid();
  ASSERT_EQ(grid.ColCount(), 4);
  const auto cell = [&](int col, int row) { return grid.GetActualCellBounds({col, row}); };

  // Status "S": picture 22 at the left, the text after it and not over it.
  const TRect status = cell(0, 0);
  const QPoint at = FindPicture(shot, Picture(kOrderSuspendedImage), status);
  ASSERT_GE(at.x(), 0) << "no status picture";
  int textLeft = status.Right;
  for (int y = status.Top; y < status.Bottom; ++y)
    for (int x = at.x() + Side(); x < status.Right; ++x)
      if (!IsWhite(shot.pixel(x, y)))
        textLeft = std::min(textLeft, x);
  EXPECT_LT(textLeft, status.Right) << "no status text";
  EXPECT_GE(textLeft, at.x() + Side() + 4);
  // Status "Z" has no picture: its text alone.
  EXPECT_EQ(FindPicture(shot, Picture(kOrderSuspendedImage), cell(0, 1)).x(), -1);

  // A positive change in green, a negative one in red, zero in neither: the numbers are there.
  EXPECT_GT(Leaning(shot, cell(1, 0), true), 3);
  EXPECT_EQ(Leaning(shot, cell(1, 0), false), 0);
  EXPECT_GT(Leaning(shot, cell(1, 1), false), 3);
  EXPECT_EQ(Leaning(shot, cell(1, 2), true) + Leaning(shot, cell(1, 2), false), 0);
  int zeroInk = 0;
  const TRect zero = cell(1, 2);
  for (int y = zero.Top; y < zero.Bottom; ++y)
    for (int x = zero.Left; x < zero.Right; ++x)
      zeroInk += IsWhite(shot.pixel(x, y)) ? 0 : 1;
  EXPECT_GT(zeroInk, 3) << "the zero is drawn as plain text";

  // Balance 1 of 3: a bar over the first third in the dark shade of white, then white.
  const TRect third = cell(2, 0);
  EXPECT_EQ(QColor(shot.pixel(third.Left + third.Width() / 6, third.Top + 1)),
            QColor(204, 204, 204));
  EXPECT_EQ(QColor(shot.pixel(third.Left + third.Width() / 2, third.Top + 1)), QColor(Qt::white));
  // Balance 0: no bar.
  const TRect none = cell(2, 1);
  EXPECT_EQ(QColor(shot.pixel(none.Left + 3, none.Top + 1)), QColor(Qt::white));
}

// With rendering switched off the same cells are plain text.
TEST_F(RenderersInGrid, SkippedRenderingLeavesPlainText) {
  fTable.Insert({QStringLiteral("S"), 2.5, int64_t(1), int64_t(3)});
  TRvsGrid view;
  view.DataGrid().SetOptionsEx(RvsGridOptionBit(egoSkipRendering));
  const QImage shot = Paint(view);
  TCustomRvsGrid& grid = view.DataGrid();
  EXPECT_EQ(FindPicture(shot, Picture(kOrderSuspendedImage), grid.GetActualCellBounds({0, 0})).x(),
            -1);
  EXPECT_EQ(Leaning(shot, grid.GetActualCellBounds({1, 0}), true), 0);
}

} // namespace
