// MM_STATS of 2,000 rows by 30 columns painted by a real grid a screen at a time, with the
// statistics' format handler and with an empty one (aim: at most 1.2 times the time with the
// empty handler). A quarter of the rows show a breach.

#include "Currency/zoMMStatsModule.h"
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
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Scrolls a real grid through a whole table, painting each screen into an image, once with the
// module's own format handler and once with an empty one. Table and module are built once and
// shared by both runs; a run swaps the handler in the shared action if needed, paints, and puts
// the original back. The main function prepares Qt and has RunWithRatios compare the two times.
constexpr int kRows = 2000;
constexpr int kColumns = 30;
constexpr int kScreenRows = 50;

// Builds the table first and then readies the module: browsers, colours, the drawing broadcast and
// last the helpers, which are given the filled store. The module is declared after the store and
// so is destroyed before it.
struct TStatistics {
  TRvsStore store{QStringLiteral("KQ")};
  TRvsTable* table;
  TmdlMMStats module;
  TStatistics() {
    RegisterFixedVariantType();
    table = store.Tables()->Add(QStringLiteral("MM_STATS"));
    TRvsTableColumnList* columns = table->Columns();
    columns->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
    columns->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    columns->Add(QStringLiteral("QUOTETYPE"), dtChars)->SetLength(1);
    columns->Add(QStringLiteral("SPREAD"), dtFixed);
    columns->Add(QStringLiteral("SPREADLIMIT"), dtFixed);
    columns->Add(QStringLiteral("TOTALBREACHTIME"), dtTime);
    columns->Add(QStringLiteral("ALLOWDBREACHTIME"), dtTime);
    columns->Add(QStringLiteral("MINBUY"), dtInteger);
    columns->Add(QStringLiteral("MAXSELL"), dtInteger);
    columns->Add(QStringLiteral("SECBREACHED"), dtBoolean);
    columns->Add(QStringLiteral("PROCESSED"), dtChars)->SetLength(1);
    columns->Add(QStringLiteral("UPDATETIME"), dtTime);
    columns->Add(QStringLiteral("LEFTKEEPTIME"), dtInteger);
    columns->Add(QStringLiteral("FACTKEEPPERCENT"), dtDouble);
    // The 14 named columns come first; F14 to F29 fill the table up to 30.
    const int own = columns->Count();
    for (int i = own; i < kColumns; ++i)
      columns->Add(QStringLiteral("F%1").arg(i), i % 2 ? dtFixed : dtInteger);
    for (int row = 0; row < kRows; ++row) {
      // Rows 0, 4, 8 and so on, 500 in all, go over both limits: a spread of 0.0080 against
      // 0.0050, and 0.02 of a day (28.8 minutes) against 0.01 (14.4 minutes). The other rows stay
      // under both with 0.0010 and 0.001 of a day.
      const bool breached = row % 4 == 0;
      // The values stand in the order in which the columns were added.
      std::vector<Variant> values{QStringLiteral("MB%1").arg(row, 4, 10, QLatin1Char('0')),
                                  QStringLiteral("USD000UTSTOM"),
                                  QStringLiteral("Y"),
                                  Variant(TFixed(breached ? 80 : 10, 4)),
                                  Variant(TFixed(50, 4)),
                                  Variant(TDateTime(breached ? 0.02 : 0.001)),
                                  Variant(TDateTime(0.01)),
                                  Variant(int32_t(-row)),
                                  Variant(int32_t(row)),
                                  Variant(breached),
                                  QStringLiteral("N"),
                                  Variant(TDateTime(0.4)),
                                  Variant(int32_t(1800 - row % 60)),
                                  Variant(95.5)};
      for (int i = own; i < kColumns; ++i)
        values.push_back(i % 2 ? Variant(TFixed(int64_t(row * 1000 + i), 2))
                               : Variant(int32_t(breached ? -i : row * i)));
      table->Insert(values);
    }
    module.SetBrowsers({module.MMStats(), module.MMStatsExt()});
    // The result is used without a test, so a style of this name has to exist by now.
    TTarvoCustomColors* breaches = module.MMStats()->Colors()->Find(QStringLiteral("Breaches"));
    breaches->SetValue(tcvBackColor, 0xFFFF2B05u);
    breaches->SetValue(tcvForeColor, 0xFFFFFFFFu);
    TBroadcast drawing(irPrepareDrawing);
    // The broadcast is handed to the module directly, after the colours have been set.
    module.HandleBroadcast(drawing);
    module.CreateHelpers(nullptr, &store);
  }
};

TStatistics& Statistics() {
  static TStatistics statistics;
  return statistics;
}

void PaintTable(benchmark::State& state, bool withHandler) {
  TStatistics& statistics = Statistics();
  TRvsBrowseAction* action = statistics.module.MMStats();
  // The action belongs to the shared module, so its handler is kept here and restored at the end.
  // Otherwise the empty run, which is registered first, would leave the breach run painting with
  // the empty handler.
  const TRvsFormatEvent handler = action->OnFormat;
  // The empty handler is still called, so the comparison leaves out the cost of the call and shows
  // that of the handler's work.
  if (!withHandler)
    action->OnFormat = [](void*, TTarvoCustomStyles&, ICanvas&, TRect&, TPoint, TTarvoDrawStates) {
    };
  TRvsGrid view;
  view.SetView(statistics.table->Select(QString()));
  TRvsBrowseStyler styler(action);
  styler.BorrowColors(*action->Colors());
  TVornGridStyleTarget target(view.DataGrid());
  styler.SetTarget(&target);
  view.resize(kColumns * 90, (kScreenRows + 2) * 20);
  QImage image(view.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    // One iteration paints 40 screens of 50 rows.
    for (int top = 0; top < kRows; top += kScreenRows) {
      // Asks for the last row of the next screen: 50, 100 and so on up to 2000. The minimum
      // matters when the row count is no multiple of 50: with 2020 rows the last request would be
      // 2020, not 2050.
      view.DataGrid().ScrollIntoView(TPoint{0, std::min(top + kScreenRows, kRows)});
      QPainter painter(&image);
      view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // Back to the top, so that each iteration scrolls the same way; this step is timed too.
    view.DataGrid().ScrollIntoView(TPoint{0, 1});
  }
  // The styler outlives the target, which is declared after it, so it must let go of the target
  // here.
  styler.SetTarget(nullptr);
  view.SetView(nullptr);
  action->OnFormat = handler;
}

void BM_Paint_Empty(benchmark::State& state) {
  PaintTable(state, false);
}
void BM_Paint_Breaches(benchmark::State& state) {
  PaintTable(state, true);
}

} // namespace

BENCHMARK(BM_Paint_Empty)->Name("Paint/Empty/2000x30")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_Breaches)->Name("Paint/Breaches/2000x30")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before QApplication, whose constructor chooses the platform plugin; a platform set
  // by the user wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The handler's paint may take at most 1.2 times the empty handler's: a speed-up of 1/1.2.
  return RunWithRatios(argc, argv, {TRatio("Paint", "Breaches", "Empty", 1 / 1.2)});
}
