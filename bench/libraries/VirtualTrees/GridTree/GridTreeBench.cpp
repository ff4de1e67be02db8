// The tree grid beside the data grid, in the same run, both painting two columns of text:
//   - Scroll: 100,000 nodes (1,000 parents of 99 children, all expanded), one page down and a
//     full repaint per step, wrapping at the bottom; the data grid over 100,000 rows does the
//     same (aim: at most 2 times the data grid's time);
//   - Toggle: expanding all 100,000 nodes and collapsing them again, beside the data grid
//     repainting a page (reported, no aim);
//   - Step: one page step over 1,000,000 nodes under 1,000 parents beside the same step over
//     100,000 nodes (aim: at most 1.5 times).

#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Sets both the height of the views and the length of a page step, so each step brings in a full
// page of new rows.
constexpr int kVisibleRows = 40;
constexpr int kParents = 1000;

// Computed on each call, so neither view stores its texts: index 12, column 1 gives "121". The
// tree passes a node's Index, the data grid its row number.
QString Text(uint32_t index, int column) {
  return QString::number(index * 10 + uint32_t(column));
}

// A fully expanded tree of 1,000 parents in a view 40 rows high. view is declared before tree
// because the reference is bound from it.
struct TreeSetup {
  std::unique_ptr<TStyledVornTreeGrid> view = std::make_unique<TStyledVornTreeGrid>();
  TVirtualStringTreeModel& tree = view->Tree();

  explicit TreeSetup(int children) {
    // Without frame and scroll bars the whole widget is left for the rows, here and in GridSetup,
    // so both paint the same area.
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column can be negative when none is meant; it then counts as the first.
    tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                        QString& text) { text = Text(node->Index, std::max(column, 0)); };
    for (const char* caption : {"Name", "Value"}) {
      TVirtualTreeColumn& column = tree.Header().Columns().Add();
      column.SetText(caption);
      column.SetWidth(160);
    }
    // Brackets the insertions so that the tree does its update work once at the end and not for
    // each node.
    tree.BeginUpdate();
    for (int parent = 0; parent < kParents; ++parent) {
      PVirtualNode node = tree.AddChild(nullptr);
      // 99 children give 1,000 * (1 + 99) = 100,000 nodes, 999 give 1,000,000.
      for (int child = 0; child < children; ++child)
        tree.AddChild(node);
    }
    tree.EndUpdate();
    tree.FullExpand();
    // Must follow FullExpand: VisibleCount leaves out children of collapsed parents, so before it
    // only the 1,000 parents would become rows.
    Grid().SetupRows(int(tree.VisibleCount()), false);
    view->resize(400, Grid().RowAxis().Lead + kVisibleRows * Pitch());
  }
  TCustomVornGrid& Grid() const { return view->Grid(); }
  // The distance from one row's top to the next.
  int Pitch() const { return Grid().GetEffectiveRowHeight() + Grid().RowAxis().Spacing; }
};

// The data grid's counterpart of TreeSetup, with the same captions, column widths and number of
// visible rows, so that the two scroll times can be compared.
struct GridSetup {
  std::unique_ptr<TTarvoGridPresentation> view = std::make_unique<TTarvoGridPresentation>();
  TCustomVornGrid& grid = view->Grid();

  explicit GridSetup(int rows) {
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.LaunchLayout();
    for (const char* caption : {"Name", "Value"}) {
      TVornGridColumn* column = grid.Columns().Add();
      column->SetWidth(160);
      column->SetCaption(caption);
    }
    grid.FinishLayout();
    // Cell text is produced while painting, as the tree's OnGetText does.
    grid.OnRenderCell = [](TCustomVornGrid&, ICanvas& canvas, const TRect& rect, TPoint cell,
                           TTarvoDrawStates) {
      canvas.TextOut(rect, Text(uint32_t(cell.Y), cell.X));
    };
    grid.SetupRows(rows, false);
    view->resize(400, grid.RowAxis().Lead +
                          kVisibleRows * (grid.GetEffectiveRowHeight() + grid.RowAxis().Spacing));
  }
};

// Paints at once into the image, so the widget need not be shown and no event loop has to run.
void Render(QWidget& widget, QImage& image) {
  QPainter painter(&image);
  widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void PageSteps(benchmark::State& state, TreeSetup& setup) {
  QImage image(setup.view->size(), QImage::Format_RGB32);
  const int rows = setup.Grid().RowCount();
  int top = 0;
  for (auto _ : state) {
    // Returns to the top when the next page would start past the end: with 100,000 rows, 99,920
    // goes to 99,960 and that goes to 0, so a full round takes 2,500 steps.
    top = top + kVisibleRows >= rows ? 0 : top + kVisibleRows;
    setup.Grid().Model().SetTopRow(top);
    Render(*setup.view, image);
  }
}

void BM_Scroll_Tree(benchmark::State& state) {
  TreeSetup setup(99);
  PageSteps(state, setup);
}

void BM_Scroll_Grid(benchmark::State& state) {
  // As many rows as the tree has with 99 children to a parent. The loop below repeats the steps of
  // PageSteps, which takes only a TreeSetup.
  GridSetup setup(kParents * 100);
  QImage image(setup.view->size(), QImage::Format_RGB32);
  const int rows = setup.grid.RowCount();
  int top = 0;
  for (auto _ : state) {
    top = top + kVisibleRows >= rows ? 0 : top + kVisibleRows;
    setup.grid.Model().SetTopRow(top);
    Render(*setup.view, image);
  }
}

void BM_Toggle_Tree(benchmark::State& state) {
  TreeSetup setup(99);
  for (auto _ : state) {
    // The setup leaves the tree expanded, so collapsing comes first and each iteration ends in the
    // state it began with.
    setup.tree.FullCollapse();
    setup.tree.FullExpand();
  }
  state.counters["rows"] = double(setup.Grid().RowCount());
}

void BM_Step_Million(benchmark::State& state) {
  TreeSetup setup(999);
  PageSteps(state, setup);
}

void BM_Step_HundredThousand(benchmark::State& state) {
  TreeSetup setup(99);
  PageSteps(state, setup);
}

} // namespace

// The first two parts of these names are the ones the ratios in main refer to; rename them
// together.
BENCHMARK(BM_Scroll_Tree)->Name("Scroll/Tree/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_Grid)->Name("Scroll/Grid/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toggle_Tree)->Name("Toggle/Tree/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_Million)->Name("Step/Million/page")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_HundredThousand)
    ->Name("Step/HundredThousand/page")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // A platform chosen by the user is kept. The default has to be set before QApplication is
  // constructed, and that before any benchmark creates a widget.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The aims are written as speeds: at most 2 times the time is at least 1 / 2.0 = 0.5 of the
  // speed. The divisor must stay a floating-point number, as 1 / 2 would be 0.
  return RunWithRatios(argc, argv,
                       {TRatio("Scroll", "Tree", "Grid", 1 / 2.0),
                        TRatio("Step", "Million", "HundredThousand", 1 / 1.5)});
}
