// A screen of 50 rows by 25 columns of ORDERS painted by a real grid, with the own-orders
// format handler and without it (aim: at most 1.3 times the time without). Half the rows
// are the session user's own.

#include "Currency/fqTableHandlers.h"
#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Paints the same grid into an off-screen image with and without a row format handler and compares
// the two times. The table is built once and shared, while the action, grid and styler are made
// anew for each run, outside the timed loop. The main function sets up Qt first and leaves the
// runs and the ratio check to RunWithRatios.
constexpr int kRows = 50;
constexpr int kColumns = 25;

struct TOrders {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* table;
  TTableColumns columns;
  TSessionUser user{QStringLiteral("MU0001")};
  TOrders() {
    // Comes before the first TFixed is put into a Variant below.
    RegisterFixedVariantType();
    table = store.Tables()->Add(QStringLiteral("ORDERS"));
    table->Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
    table->Columns()->Add(QStringLiteral("USERID"), dtChars)->SetLength(12);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    // Odd columns are fixed and even ones integer; the fill below follows the same parity. In row
    // 2, F3 gets 20.03 and F4 gets 8.
    for (int i = 3; i < kColumns; ++i)
      table->Columns()->Add(QStringLiteral("F%1").arg(i), i % 2 ? dtFixed : dtInteger);
    for (int row = 0; row < kRows; ++row) {
      std::vector<Variant> values{int64_t(1000 + row),
                                  row % 2 ? QStringLiteral("MU0001") : QStringLiteral("MU0002"),
                                  QStringLiteral("USD000UTSTOM")};
      for (int i = 3; i < kColumns; ++i)
        values.push_back(i % 2 ? Variant(TFixed(int64_t(row * 1000 + i), 2))
                               : Variant(int32_t(row * i)));
      table->Insert(values);
    }
    // Resolved last, when the table and its columns exist to be found.
    columns = TTableColumns::Resolve(&store);
  }
};

TOrders& Orders() {
  static TOrders orders;
  return orders;
}

void PaintScreen(benchmark::State& state, bool withHandlers) {
  TOrders& orders = Orders();
  TRvsBrowseAction action;
  // Added in both cases, so the handler is the only difference between them.
  action.Colors()->FindOrAdd(kStyleOwnOrders).SetBackColor(0xFFE0F0FF);
  if (withHandlers)
    action.OnFormat = MakeFormatEvent([&orders](TRvsRecord* row, TRvsColumn*) {
      return OrdersFormatRule(row, orders.columns, orders.user);
    });
  TRvsGrid view;
  view.SetView(orders.table->Select(QString()));
  TRvsBrowseStyler styler(&action);
  styler.BorrowColors(*action.Colors());
  TVornGridStyleTarget target(view.DataGrid());
  styler.SetTarget(&target);
  // Wide enough for every column, tall enough for every row.
  view.resize(kColumns * 110, (kRows + 2) * 20);
  // Made after the resize, since it takes the view's size: 25 * 110 = 2750 by 52 * 20 = 1040
  // pixels.
  QImage image(view.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  // The target is declared after the styler and so destroyed first; without this the styler would
  // be left pointing at a dead target.
  styler.SetTarget(nullptr);
  view.SetView(nullptr);
}

void BM_Paint_Plain(benchmark::State& state) {
  PaintScreen(state, false);
}
void BM_Paint_Formatted(benchmark::State& state) {
  PaintScreen(state, true);
}

} // namespace

// The first two parts of these names are what the ratio in main refers to, so they change
// together.
BENCHMARK(BM_Paint_Plain)->Name("Paint/Plain/50x25")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_Formatted)->Name("Paint/Formatted/50x25")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so the default has to be set
  // before that. A value already given in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The formatted paint may take at most 1.3 times the plain one: a speed-up of 1/1.3.
  return RunWithRatios(argc, argv, {TRatio("Paint", "Formatted", "Plain", 1 / 1.3)});
}
