// Painting the grid beside a QTableView over a QAbstractTableModel with the same texts and
// font, in the same run:
//   - Paint: a viewport of 50 rows by 30 columns rendered into an image (aim: at most 1.5
//     times the table view's time);
//   - Scroll: over 1,000,000 rows, one page down and a full repaint per step, wrapping at the
//     bottom (aim: not slower than the table view);
//   - Strip: what a one-row scroll paints: the one new row, counted in "cells".

#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Times two widgets that draw the same texts at the same geometry. GridSetup builds the grid and
// sizes it; TableSetup copies the size, font, row pitch and header measures from a GridSetup, so
// the table's cases build a grid first too. Render paints either widget into an image within the
// timed loop, while the strip case calls the grid's painting directly and reads its counters. The
// benchmark names tie the cases to the ratios listed in main.
constexpr int kColumns = 30;
constexpr int kVisibleRows = 50;
constexpr int kColumnWidth = 64;

// Row 12, column 7 gives 12007. The last cell of the scroll case, row 999999 and column 29, gives
// 999999029, which still fits a 32-bit int; three times as many rows would overflow it.
QString CellText(int row, int col) {
  return QString::number(row * 1000 + col);
}

class TNumbersModel : public QAbstractTableModel {
 public:
  explicit TNumbersModel(int rows) : fRows(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : fRows; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    return CellText(index.row(), index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
      return {};
    return QStringLiteral("Column %1").arg(section);
  }

 private:
  int fRows;
};

struct GridSetup {
  std::unique_ptr<TTarvoGridPresentation> view = std::make_unique<TTarvoGridPresentation>();
  // Must stay declared after the view: members are initialized in declaration order, and this
  // reference is taken from it.
  TCustomVornGrid& grid = view->Grid();

  explicit GridSetup(int rows) {
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.LaunchLayout();
    for (int i = 0; i < kColumns; ++i) {
      TVornGridColumn* column = grid.Columns().Add();
      column->SetWidth(kColumnWidth);
      column->SetCaption(QStringLiteral("Column %1").arg(i));
    }
    grid.FinishLayout();
    // The texts are made while painting, as the table's model makes its own in data(); X is the
    // column and Y the row.
    grid.OnRenderCell = [](TCustomVornGrid&, ICanvas& canvas, const TRect& rect, TPoint cell,
                           TTarvoDrawStates) { canvas.TextOut(rect, CellText(cell.Y, cell.X)); };
    grid.SetupRows(rows, false);
    // Room for the lead and 50 whole rows: with a lead of 20 and a pitch of 21 the height is 20 +
    // 50 * 21 = 1070.
    view->resize(grid.ColumnAxis().Extent,
                 grid.RowAxis().Lead +
                     kVisibleRows * (grid.GetEffectiveRowHeight() + grid.RowAxis().Spacing));
  }
  int Pitch() const { return grid.GetEffectiveRowHeight() + grid.RowAxis().Spacing; }
};

// The view does not own its model, so the model is declared first and destroyed last. The other
// setup is read only during construction.
struct TableSetup {
  TNumbersModel model;
  QTableView view;

  TableSetup(int rows, const GridSetup& like) : model(rows) {
    view.setModel(&model);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFont(ToQFont(like.grid.Font(), view.font()));
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(like.Pitch());
    view.verticalHeader()->setFixedWidth(TCustomVornGrid::kIndicatorWidth);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // QTableView draws its grid line inside the section, so a cell of 64 pixels needs a section of
    // 65.
    view.horizontalHeader()->setDefaultSectionSize(kColumnWidth + 1);
    view.horizontalHeader()->setFixedHeight(like.grid.RowAxis().Lead);
    view.resize(like.view->size());
  }
};

// An empty region means the whole widget. The painter ends with the call, which leaves the image
// free for the next step's painter.
void Render(QWidget& widget, QImage& image) {
  QPainter painter(&image);
  widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void BM_Paint_Grid(benchmark::State& state) {
  GridSetup setup(kVisibleRows);
  QImage image(setup.view->size(), QImage::Format_RGB32);
  setup.view->ResetPaintCounters();
  for (auto _ : state)
    Render(*setup.view, image);
  state.counters["cells"] =
      benchmark::Counter(setup.view->PaintedCells(), benchmark::Counter::kAvgIterations);
}

void BM_Paint_Table(benchmark::State& state) {
  GridSetup like(kVisibleRows);
  TableSetup setup(kVisibleRows, like);
  QImage image(setup.view.size(), QImage::Format_RGB32);
  for (auto _ : state)
    Render(setup.view, image);
}

void BM_Scroll_Grid(benchmark::State& state) {
  const int rows = int(state.range(0));
  GridSetup setup(rows);
  QImage image(setup.view->size(), QImage::Format_RGB32);
  int top = 0;
  for (auto _ : state) {
    // Over 1000000 rows the top runs 50, 100, up to 999950, whose page ends on the last row, then
    // returns to 0. The table's case uses the same formula, so both paint the same pages.
    top = top + kVisibleRows >= rows ? 0 : top + kVisibleRows;
    setup.grid.Model().SetTopRow(top);
    Render(*setup.view, image);
  }
}

void BM_Scroll_Table(benchmark::State& state) {
  const int rows = int(state.range(0));
  // 50 rows are enough here, whatever the table's count, as only measures and the font are taken
  // from this grid.
  GridSetup like(kVisibleRows);
  TableSetup setup(rows, like);
  QImage image(setup.view.size(), QImage::Format_RGB32);
  int top = 0;
  for (auto _ : state) {
    top = top + kVisibleRows >= rows ? 0 : top + kVisibleRows;
    setup.view.scrollTo(setup.model.index(top, 0), QAbstractItemView::PositionAtTop);
    Render(setup.view, image);
  }
}

// What a one-row scroll leaves to paint: the strip of the new row only.
void BM_Strip_Grid(benchmark::State& state) {
  GridSetup setup(1000);
  QImage image(setup.view->size(), QImage::Format_RGB32);
  Render(*setup.view, image); // the first paint lays the view out
  int top = 0;
  // Reset after the layout paint, or its cells and rows would count as the strips' own.
  setup.view->ResetPaintCounters();
  for (auto _ : state) {
    top = top + 1 >= 1000 - kVisibleRows ? 0 : top + 1;
    setup.grid.Model().SetTopRow(top);
    // Asked after the top row is set, since the row's place depends on it: with top 1 this is row
    // 50, which lay just below the page at top 0.
    const TRect strip = setup.grid.GetActualRowBounds(top + kVisibleRows - 1);
    QPainter painter(&image);
    setup.view->PaintGrid(painter, strip);
  }
  state.counters["cells"] =
      benchmark::Counter(setup.view->PaintedCells(), benchmark::Counter::kAvgIterations);
  // Distinct rows over distinct tops: 1 when each step painted its new row alone.
  state.counters["rows"] = double(setup.view->PaintedRows().size()) /
                           double(std::min<int64_t>(state.iterations(), 1000 - kVisibleRows - 1));
}

} // namespace

BENCHMARK(BM_Paint_Grid)->Name("Paint/Grid/50x30")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_Table)->Name("Paint/QTableView/50x30")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_Grid)->Name("Scroll/Grid/1000000")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_Table)
    ->Name("Scroll/QTableView/1000000")
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strip_Grid)->Name("Strip/Grid/1 row")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Set before QApplication, which picks its platform when constructed; a value already in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The limits are the table's time divided by the grid's: 10 ms against 15 ms gives 1 / 1.5, the
  // lowest that meets the paint aim.
  return RunWithRatios(argc, argv,
                       {TRatio("Paint", "Grid", "QTableView", 1 / 1.5),
                        TRatio("Scroll", "Grid", "QTableView", 1.0)});
}
