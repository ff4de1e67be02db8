// 10,000 lines, rectangles and texts through the canvas into a QImage, beside the same calls
// on QPainter directly, in the same run.

#include "libraries/TarvoDraw/Source/vyCanvasQt.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kShapes = 10000;

// Both benchmarks call this first, since drawing text needs a QGuiApplication. The platform is set
// before the constructor, which reads it. argc and argv are static because Qt keeps referring to
// them for as long as the application lives.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
  }
}

void PainterBaseline(benchmark::State& state) {
  EnsureApplication();
  QImage image(400, 300, QImage::Format_RGB32);
  const QString text = QStringLiteral("Price");
  for (auto _ : state) {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (int i = 0; i < kShapes; ++i) {
      // Spreads the shapes over the image, the same way in both benchmarks: i = 351 gives x = 1
      // and y = 2457 % 250 = 207.
      const int x = i % 350, y = (i * 7) % 250;
      painter.setPen(QColor(0, 0, 0));
      painter.drawLine(x, y, x + 40, y);
      painter.setBrush(QColor(255, 0, 0));
      // With a one-pixel pen the outline adds a pixel each way, so 19 by 9 covers 20 by 10 pixels.
      painter.drawRect(QRect(x, y, 19, 9));
      painter.drawText(QRect(x, y, 60, 20), int(Qt::AlignRight | Qt::AlignTop), text);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kShapes * 3);
}

void Canvas(benchmark::State& state) {
  EnsureApplication();
  QImage image(400, 300, QImage::Format_RGB32);
  const QString text = QStringLiteral("Price");
  for (auto _ : state) {
    QPainter painter(&image);
    // Declared after the painter, so it is destroyed before the painter it points to.
    TVYCanvasQt canvas(&painter, TRect(0, 0, 400, 300), false);
    canvas.SetFont(12, 0);
    for (int i = 0; i < kShapes; ++i) {
      const int x = i % 350, y = (i * 7) % 250;
      canvas.InitPen(0);
      canvas.Line(x, y, x + 40, y);
      canvas.InitBrush(0x0000FF);
      canvas.Rectangle(TRect(x, y, x + 20, y + 10));
      canvas.TextRect(TRect(x, y, x + 60, y + 20), text, tfRight | tfTop);
    }
  }
  // Line, rectangle and text count separately: 30,000 items an iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * kShapes * 3);
}

BENCHMARK(PainterBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Canvas)->Unit(benchmark::kMillisecond);

} // namespace
