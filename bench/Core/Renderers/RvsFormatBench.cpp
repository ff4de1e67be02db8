// Painting 10,000 grid cells into an image: each built-in renderer followed by the cell's
// text, as a grid paints a cell that has a renderer, beside the same cells' plain text
// alone. The renderers share the text's column, so the text drawn is the same in every
// variant. Also reported: allocations per cell of each variant (the text itself makes some).

#include "Core/Renderers/zoRvsFormat.h"
#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "bench/support/AllocationCounter.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kCells = 10000;
constexpr int kCellWidth = 80;
constexpr int kCellHeight = 18;
constexpr int kColumns = 10;

// 16 x 16 images of one colour each, drawn with the painter of a painter canvas.
class TImages : public IImageList {
 public:
  TImages() {
    for (int i = 0; i < 30; ++i) {
      QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor::fromHsv(i * 12, 200, 220));
      fImages.push_back(image);
    }
  }
  int Count() const override { return int(fImages.size()); }
  TSize ImageSize() const override { return {16, 16}; }
  void Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const override {
    auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
    if (!painterCanvas || index < 0 || index >= Count())
      return;
    QPainter* painter = painterCanvas->Painter();
    if (painter->opacity() != opacity)
      painter->setOpacity(opacity);
    painter->drawImage(ToQRect(rect), fImages[size_t(index)]);
  }

 private:
  std::vector<QImage> fImages;
};

// ID (the renderers' key: check marks, statuses) and V (the text, signed numbers).
struct TCells {
  TRvsTable table{QStringLiteral("CELLS")};
  TRvsColumn* value;
  std::vector<TRvsRecord*> rows;
  TCells() {
    table.Columns()->Add(QStringLiteral("ID"), dtString)->SetLength(2);
    value = table.Columns()->Add(QStringLiteral("V"), dtDouble);
    const char* keys[] = {"A", "B", "C", "F", "I", "J", "N", "Y"};
    for (int i = 0; i < kCells; ++i)
      rows.push_back(table.Insert({QString::fromLatin1(keys[i % 8]), (i % 7 - 3) * 1.25}));
  }
};

TCells& Cells() {
  static TCells cells;
  return cells;
}

// Paints every cell as a grid does: the renderer's Format (colours), the background, the
// renderer's Render (images), then the text.
void PaintCells(benchmark::State& state, ITarvoCellRenderer* renderer) {
  TCells& cells = Cells();
  QImage image(kCellWidth * kColumns, kCellHeight * (kCells / kColumns),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(&painter);
  // The texts, formatted once: the grid's own text work is not what is compared.
  std::vector<QString> texts;
  texts.reserve(cells.rows.size());
  for (TRvsRecord* row : cells.rows)
    texts.push_back(row->Format(cells.value));
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t before = tt_bench::AllocationCount();
    for (int i = 0; i < kCells; ++i) {
      TRect bounds = TRect::Bounds(i % kColumns * kCellWidth, i / kColumns * kCellHeight,
                                   kCellWidth, kCellHeight);
      TRvsRecord* row = cells.rows[size_t(i)];
      canvas.SetBrushColor(0xFFFFFFFF);
      canvas.SetFontColor(0xFF000000);
      if (renderer)
        renderer->Format(canvas, cells.value, row, bounds);
      canvas.FillRect(bounds);
      if (renderer)
        renderer->Render(canvas, cells.value, row, bounds);
      canvas.TextOut(bounds, texts[size_t(i)], taRightJustify);
    }
    allocations += tt_bench::AllocationCount() - before;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
  if (tt_bench::CountsAllocations())
    state.counters["allocs_per_cell"] =
        double(allocations) / double(int64_t(state.iterations()) * kCells);
}

void BM_Cells_PlainText(benchmark::State& state) {
  PaintCells(state, nullptr);
}

void BM_Cells_Renderer(benchmark::State& state, const char* name) {
  const auto renderer = FindRenderer(QString::fromLatin1(name)).As<ITarvoCellRenderer>();
  if (!renderer) {
    state.SkipWithError("renderer not registered");
    return;
  }
  PaintCells(state, renderer.get());
}

} // namespace

BENCHMARK(BM_Cells_PlainText)->Name("Cells/PlainText/10000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cells_Renderer, PlusMinus, "PlusMinus")
    ->Name("Cells/PlusMinus/10000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cells_Renderer, CheckMark, "CheckMark")
    ->Name("Cells/CheckMark/10000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cells_Renderer, EntryStatus, "EntryStatus")
    ->Name("Cells/EntryStatus/10000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cells_Renderer, RtdeStatus, "RtdeStatus")
    ->Name("Cells/RtdeStatus/10000")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  SetSharedImageList(InterfacePtr<IImageList>(new TImages()));
  RegisterBuiltInRenderers();
  // At most 1.5 times the time of the text alone.
  constexpr double kAim = 1 / 1.5;
  const int result = RunWithRatios(argc, argv,
                                   {TRatio("Cells", "PlusMinus", "PlainText", kAim),
                                    TRatio("Cells", "CheckMark", "PlainText", kAim),
                                    TRatio("Cells", "EntryStatus", "PlainText", kAim),
                                    TRatio("Cells", "RtdeStatus", "PlainText", kAim)});
  ClearRenderers();
  SetSharedImageList(nullptr);
  return result;
}
