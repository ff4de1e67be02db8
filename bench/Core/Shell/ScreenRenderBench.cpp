// Painting a screen of 50 rows by 25 columns of orders as a grid paints it, with the
// trading-engine renderers on every other column, beside the same screen with text alone.

#include "Core/Renderers/kqRvsFormat.h"
#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Paints the same 1,250 cells into an image of 1750 by 900 pixels, with or without cell renderers,
// and compares the two times. The table, the renderers and the cell texts are prepared once in a
// shared TScreen, so the loop times painting alone. main must register the renderers before the
// first benchmark runs, because TScreen looks them up by name when it is built.
constexpr int kRows = 50;
constexpr int kColumns = 25;
constexpr int kCellWidth = 70;
constexpr int kCellHeight = 18;

struct TScreen {
  TRvsTable table{QStringLiteral("ORDERS")};
  std::vector<TRvsColumn*> columns;
  std::vector<TRvsRecord*> rows;
  // The renderer of each column on the rendered screen; null for text alone.
  std::vector<InterfacePtr<ITarvoCellRenderer>> renderers;
  std::vector<QString> texts; // row-major

  TScreen() {
    TRvsColumn* id = table.Columns()->Add(QStringLiteral("ID"), dtString);
    id->SetLength(1);
    TRvsColumn* balance = table.Columns()->Add(QStringLiteral("BALANCE"), dtInt64);
    TRvsColumn* quantity = table.Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    // HIDDEN is in the table but not in `columns`, so it is never painted. The table has 26
    // columns, the screen 25.
    table.Columns()->Add(QStringLiteral("HIDDEN"), dtInt64);
    columns = {id, balance, quantity};
    for (int c = 3; c < kColumns; ++c)
      columns.push_back(table.Columns()->Add(QStringLiteral("C%1").arg(c), dtDouble));
    const char* statuses = "OMASQWXE";
    for (int r = 0; r < kRows; ++r) {
      // Values follow the table's column order, with HIDDEN fourth. Row 13 gets status W, balance
      // 4, quantity 10 and hidden 1. The balance runs from 1 to 10 and so never exceeds the
      // quantity.
      std::vector<Variant> values{QString(QChar(statuses[r % 8])), int64_t(r % 10 + 1), int64_t(10),
                                  int64_t(r % 3)};
      for (int c = 3; c < kColumns; ++c)
        values.push_back((r * c % 17 - 8) * 1.5);
      rows.push_back(table.Insert(values));
    }
    const InterfacePtr<ITarvoCellRenderer> kinds[] = {
        FindRenderer(QStringLiteral("OrderStatus")).As<ITarvoCellRenderer>(),
        MakeInterface<TBalanceRenderer>(&table, quantity, true),
        FindRenderer(QStringLiteral("BuySell")).As<ITarvoCellRenderer>(),
        FindRenderer(QStringLiteral("PlusMinus")).As<ITarvoCellRenderer>(),
        FindRenderer(QStringLiteral("Urgency")).As<ITarvoCellRenderer>(),
        FindRenderer(QStringLiteral("CheckMark")).As<ITarvoCellRenderer>(),
    };
    // Even columns take the six kinds in turn: column 0 the first, column 2 the second, column 12
    // the first again. With column 1 set below, 14 of the 25 columns have a renderer.
    for (int c = 0; c < kColumns; ++c)
      renderers.push_back(c % 2 == 0 ? kinds[size_t(c / 2) % std::size(kinds)] : nullptr);
    renderers[1] = kinds[1]; // the balance bar on its own column
    // Formatted here, outside the timing, for both benchmarks. The cell at row 2, column 3 is at
    // index 2 * 25 + 3 = 53.
    for (TRvsRecord* row : rows)
      for (TRvsColumn* column : columns)
        texts.push_back(row->Format(column));
  }
};

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

void PaintScreen(benchmark::State& state, bool rendered) {
  TScreen& screen = Screen();
  QImage image(kCellWidth * kColumns, kCellHeight * kRows, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(&painter);
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        TRect bounds = TRect::Bounds(c * kCellWidth, r * kCellHeight, kCellWidth, kCellHeight);
        TRvsRecord* row = screen.rows[size_t(r)];
        TRvsColumn* column = screen.columns[size_t(c)];
        ITarvoCellRenderer* renderer = rendered ? screen.renderers[size_t(c)].get() : nullptr;
        // Both colours are set again for each cell, because Format may change them on the shared
        // canvas and the next cell would inherit them.
        canvas.SetBrushColor(0xFFFFFFFF);
        canvas.SetFontColor(0xFF000000);
        if (renderer)
          renderer->Format(canvas, column, row, bounds);
        // Filling comes after Format, so a background it chose is used, and before Render, so the
        // content lies on top.
        canvas.FillRect(bounds);
        // When Render returns true the cell is finished and its text is skipped; otherwise the
        // plain text is drawn as in a column without a renderer.
        if (renderer && renderer->Render(canvas, column, row, bounds))
          continue;
        canvas.TextOut(bounds, screen.texts[size_t(r) * kColumns + size_t(c)], taRightJustify);
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows * kColumns);
}

void BM_Screen_Text(benchmark::State& state) {
  PaintScreen(state, false);
}

void BM_Screen_Renderers(benchmark::State& state) {
  PaintScreen(state, true);
}

} // namespace

BENCHMARK(BM_Screen_Text)->Name("Screen/Text/50x25")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screen_Renderers)->Name("Screen/Renderers/50x25")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which reads the variable when it is built. A platform
  // already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  SetSharedImageList(CreateRenderImageList());
  RegisterBuiltInRenderers();
  RegisterKqRenderers();
  // Only O (light green) and S (light red) get colours, with black text. For other letters it
  // returns false and leaves both colours untouched.
  KqRenderServices().EntryColors = [](QChar entry, TArgbColor& background, TArgbColor& text) {
    if (entry != u'O' && entry != u'S')
      return false;
    background = entry == u'O' ? 0xFFC8F0C8 : 0xFFF0C8C8;
    text = 0xFF000000;
    return true;
  };
  // At most 1.5 times the time of the text alone.
  const int result = RunWithRatios(argc, argv, {TRatio("Screen", "Renderers", "Text", 1 / 1.5)});
  // The result is kept so that the callback, the renderers and the image list can be released
  // after the run and before `app` is destroyed.
  KqRenderServices() = {};
  ClearRenderers();
  SetSharedImageList(nullptr);
  return result;
}
