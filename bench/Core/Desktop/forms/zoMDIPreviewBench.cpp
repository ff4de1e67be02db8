// The preview of a sheet holding the most windows a sheet may hold (200), drawn into an image
// of the rearrange dialog's size, beside painting 200 white outlined rectangles at the same
// places into the same image with the same painter calls.

#include "Core/Desktop/zoMDIPreview.h"

#include "tests/Core/Desktop/MDIFixture.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tt_test;

namespace {

constexpr int kWindows = 200;
constexpr double kScale = 0.161; // a 1000 by 800 desktop in a 161 by 129 picture

TBaseChildClass gWindow = FakeClass(QStringLiteral("Window"));

struct TSheet {
  TFakeHost host;
  std::unique_ptr<TMDIManager> manager;
  TMDILayer* layer = nullptr;
  std::vector<QRect> scaled;

  TSheet() {
    Bind(gWindow);
    manager = MakeManager(host);
    manager->Empty();
    layer = manager->ActiveLayer();
    for (int i = 0; i < kWindows; ++i) {
      TBaseChild* window = manager->AppendChild(&gWindow, {}, {}, true);
      window->Display();
      const TRect bounds = TRect::Bounds((i % 20) * 35, (i / 20) * 55, 300, 220);
      manager->FindFrame(window)->SetBounds(bounds);
    }
    for (int i = layer->Count() - 1; i >= 0; --i) {
      const TRect b = layer->MRU(i)->Bounds();
      const int left = qRound(b.Left * kScale);
      const int top = qRound(b.Top * kScale);
      scaled.emplace_back(left, top, qRound(b.Right * kScale) - left,
                          qRound(b.Bottom * kScale) - top);
    }
  }
};

TSheet& Sheet() {
  static TSheet sheet;
  return sheet;
}

QImage PreviewImage() {
  return QImage(161, 129, QImage::Format_ARGB32_Premultiplied);
}

void BM_SheetPreview200Windows(benchmark::State& state) {
  TSheet& sheet = Sheet();
  QImage image = PreviewImage();
  for (auto _ : state) {
    image.fill(0xFF506070);
    benchmark::DoNotOptimize(DrawLayerPreview(*sheet.layer, image, true, 0, kScale));
  }
  state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_SheetPreview200Windows);

void BM_Baseline200PlainRectangles(benchmark::State& state) {
  TSheet& sheet = Sheet();
  QImage image = PreviewImage();
  for (auto _ : state) {
    image.fill(0xFF506070);
    QPainter canvas(&image);
    canvas.setPen(QColor::fromRgba(kPreviewOutline));
    for (const QRect& rect : sheet.scaled) {
      canvas.fillRect(rect, QColor::fromRgba(kPreviewWindow));
      canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_Baseline200PlainRectangles);

} // namespace
