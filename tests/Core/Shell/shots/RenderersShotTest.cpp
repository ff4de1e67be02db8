/*
 * Paints sample cells for each renderer into a plain widget, takes a screenshot and checks a few
 * of its pixels. The widget goes through the grid's steps for each cell: Format chooses the
 * colours, the background is filled, Render draws, and the plain text follows if Render returns
 * false. Image list, registry and colour hook are global, so they are set up before anything is
 * painted and cleared at the end.
 */
#include "Core/Renderers/kqRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "tests/support/Screenshot.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Painting and the pixel checks both compute positions from these sizes, so a change here moves
// the probed points too.
constexpr int kNameWidth = 130;
constexpr int kCellWidth = 80;
constexpr int kCellHeight = 20;

// One line per renderer: its name, then its cells, painted as the grid paints them.
class RendererGrid : public QWidget {
 public:
  // Column and Rows are plain pointers into a table, which must outlive the widget; the test
  // declares its table first for that reason.
  struct Line {
    QString Name;
    InterfacePtr<ITarvoCellRenderer> Renderer;
    TRvsColumn* Column;
    std::vector<TRvsRecord*> Rows;
  };
  // A line's index is its vertical position, so reordering the lines moves the cells that the
  // pixel checks look at.
  std::vector<Line> Lines;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    TPainterCanvas canvas(&painter);
    for (size_t l = 0; l < Lines.size(); ++l) {
      const Line& line = Lines[l];
      const int top = int(l) * kCellHeight;
      canvas.SetFontColor(0xFF000000);
      canvas.TextOut(TRect(4, top, kNameWidth, top + kCellHeight), line.Name);
      for (size_t c = 0; c < line.Rows.size(); ++c) {
        // One pixel less in each direction leaves a white gap between neighbouring cells.
        TRect bounds =
            TRect::Bounds(kNameWidth + int(c) * kCellWidth, top, kCellWidth - 1, kCellHeight - 1);
        TRvsRecord* row = line.Rows[c];
        // The canvas is shared by all cells, and Format may have changed its colours for the
        // previous one, so both are set back before each cell.
        canvas.SetBrushColor(0xFFFFFFFF);
        canvas.SetFontColor(0xFF000000);
        // Qt does not support exceptions leaving an event handler. One raised by a renderer
        // becomes a test failure that names its line, and the next cell is still painted.
        try {
          line.Renderer->Format(canvas, line.Column, row, bounds);
          // Filling has to come after Format, which may change the brush, and before Render, whose
          // picture or bar it would otherwise cover.
          canvas.FillRect(bounds);
          // Render may move the left edge of bounds past a picture, so the text is placed in what
          // remains.
          if (!line.Renderer->Render(canvas, line.Column, row, bounds))
            canvas.TextOut(bounds, row->Format(line.Column), taRightJustify);
        } catch (const std::exception& e) {
          ADD_FAILURE() << line.Name.toStdString() << ": " << e.what();
        }
      }
    }
  }
};

} // namespace

TEST(RenderersShot, EveryRendererInAGrid) {
  SetSharedImageList(CreateRenderImageList());
  RegisterBuiltInRenderers();
  RegisterKqRenderers();
  // For X the hook returns false, so the third BuySell cell stays black on white.
  KqRenderServices().EntryColors = [](QChar entry, TArgbColor& background, TArgbColor& text) {
    if (entry != u'B' && entry != u'S')
      return false;
    background = entry == u'B' ? 0xFFB4E6B4 : 0xFFF5B4B4;
    text = 0xFF000000;
    return true;
  };

  TRvsTable orders(QStringLiteral("ORDERS"));
  TRvsColumn* id = orders.Columns()->Add(QStringLiteral("ID"), dtString);
  id->SetLength(1);
  TRvsColumn* balance = orders.Columns()->Add(QStringLiteral("BALANCE"), dtInt64);
  TRvsColumn* quantity = orders.Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
  TRvsColumn* number = orders.Columns()->Add(QStringLiteral("CHANGE"), dtDouble);
  // Each call adds a new record, its values in the order in which the columns were added: code,
  // balance, quantity, change.
  const auto row = [&](const char* code, int64_t rest, int64_t total, double change) {
    return orders.Insert({QString::fromLatin1(code), rest, total, change});
  };
  const auto renderer = [](const char* name) {
    return FindRenderer(QString::fromLatin1(name)).As<ITarvoCellRenderer>();
  };

  RendererGrid grid;
  grid.Lines = {
      {"BuySell",
       renderer("BuySell"),
       id,
       {row("B", 1, 1, 0), row("S", 1, 1, 0), row("X", 1, 1, 0)}},
      {"OrderStatus",
       renderer("OrderStatus"),
       id,
       {row("O", 1, 1, 0), row("M", 1, 1, 0), row("W", 1, 1, 0), row("E", 1, 1, 0),
        row("Q", 1, 1, 0), row("S", 1, 1, 0), row("Z", 1, 1, 0)}},
      {"Balance",
       MakeInterface<TBalanceRenderer>(&orders, quantity, true),
       balance,
       {row("O", 1, 3, 0), row("O", 1, 2, 0), row("O", 2, 3, 0), row("O", 0, 3, 0),
        row("O", 5, 3, 0)}},
      {"Urgency", renderer("Urgency"), id, {row("U", 1, 1, 0), row("N", 1, 1, 0)}},
      {"PlusMinus",
       renderer("PlusMinus"),
       number,
       {row("A", 1, 1, 2.5), row("A", 1, 1, -1.25), row("A", 1, 1, 0)}},
      {"CheckMark",
       renderer("CheckMark"),
       id,
       {row("A", 1, 1, 0), row("C", 1, 1, 0), row("I", 1, 1, 0)}},
      {"EntryStatus", renderer("EntryStatus"), id, {row("Y", 1, 1, 0), row("N", 1, 1, 0)}},
      {"RtdeStatus",
       renderer("RtdeStatus"),
       id,
       {row("A", 1, 1, 0), row("C", 1, 1, 0), row("F", 1, 1, 0)}},
      {"Quantity", renderer("Quantity"), quantity, {row("A", 1, 10, 0)}},
      {"AlertMark", renderer("AlertMark"), id, {row("A", 1, 1, 0)}},
  };
  // Seven columns fit the longest line, OrderStatus. With ten lines the widget is 130 + 560 = 690
  // wide and 200 high.
  grid.resize(kNameWidth + 7 * kCellWidth, int(grid.Lines.size()) * kCellHeight);
  const QImage shot = tt_test::Screenshot(grid, QStringLiteral("cell-renderers"));

  // The first balance cell: a bar over the first third of the cell, in the dark shade of the
  // white background.
  const int balanceTop = 2 * kCellHeight;
  // Balance is the third line, hence the top at 40. Its cell is 79 pixels wide and the bar for 1
  // of 3 ends near 26, so 20 lies inside the bar and 60 beyond it.
  EXPECT_EQ(QColor(shot.pixel(kNameWidth + 20, balanceTop + 1)), QColor(204, 204, 204));
  EXPECT_EQ(QColor(shot.pixel(kNameWidth + 60, balanceTop + 1)), QColor(Qt::white));
  // The buy cell in its entry colour.
  EXPECT_EQ(QColor(shot.pixel(kNameWidth + 2, 2)), QColor(0xB4, 0xE6, 0xB4));

  // Later tests in the same process would otherwise find this colour hook, these renderers and
  // this image list still in place.
  KqRenderServices() = {};
  ClearRenderers();
  SetSharedImageList(nullptr);
}
