// A task dialog's cost before the user sees it: laying out the window with three buttons and a
// 2,000-character body and painting it the first time, beside a QMessageBox with the same
// texts and buttons in the same run (aim: at most twice its time). Both paint into an image
// under the offscreen platform, so the figure is the widgets' own work, not a display's.

#include "Base/TaskDialogForm.h"
#include "Platform/Ui/Application.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const QString kInstruction = QStringLiteral("Cancel the active orders?");

QString Body() {
  QString body;
  while (body.size() < 2000)
    body += QStringLiteral("The order for USD000UTSTOM on CETS at 92.4150 is still active. ");
  return body.left(2000);
}

void Paint(QWidget& window) {
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  window.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

void BM_TaskDialog(benchmark::State& state) {
  TTaskDialogRequest request;
  request.Caption = QStringLiteral("Orders");
  request.MainInstruction = kInstruction;
  request.Text = Body();
  request.Kind = zoConfirmation;
  request.Buttons = {mrYes, mrNo, mrCancel};
  for (auto _ : state) {
    TTaskDialog dialog(request);
    Paint(dialog);
  }
}
BENCHMARK(BM_TaskDialog)->Unit(benchmark::kMillisecond);

void BM_MessageBoxBaseline(benchmark::State& state) {
  const QString body = Body();
  for (auto _ : state) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Orders"), kInstruction,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setInformativeText(body);
    box.adjustSize();
    Paint(box);
  }
}
BENCHMARK(BM_MessageBoxBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
