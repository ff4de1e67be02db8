// Snapping a dragged window among 200 others, beside a plain loop that finds the nearest
// edges of the same rectangles; re-laying out 200 anchored windows after a sheet resize,
// beside moving the same 200 views by hand, first on model fakes, then on a real board of
// widgets (resizing its host, beside setGeometry on each window). All pairs run in the same
// process, under the offscreen platform unless another is set.

#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QApplication>
#include <QPointer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

constexpr int kWindows = 200;
const TRect kSheet{0, 0, 1920, 1080};

std::vector<TRect> Windows() {
  std::mt19937 random(7);
  std::vector<TRect> rects;
  rects.reserve(kWindows);
  for (int i = 0; i < kWindows; ++i) {
    const int left = int(random() % 1700);
    const int top = int(random() % 950);
    rects.push_back(TRect::Bounds(left, top, 100 + int(random() % 120), 60 + int(random() % 70)));
  }
  return rects;
}

// The drag path: a window of 180 x 90 moved by a few pixels at a time across the sheet.
TRect DragStep(int step) {
  const int x = (step * 7) % 1700;
  const int y = (step * 3) % 950;
  return TRect::Bounds(x, y, 180, 90);
}

void NearestEdgesBaseline(benchmark::State& state) {
  const std::vector<TRect> others = Windows();
  int step = 0;
  for (auto _ : state) {
    const TRect r = DragStep(step++);
    int bestX = 1 << 30;
    int bestY = 1 << 30;
    for (const TRect& o : others) {
      bestX = std::min({bestX, std::abs(o.Left - r.Right), std::abs(o.Right - r.Left)});
      bestY = std::min({bestY, std::abs(o.Top - r.Bottom), std::abs(o.Bottom - r.Top)});
    }
    benchmark::DoNotOptimize(bestX);
    benchmark::DoNotOptimize(bestY);
  }
}
BENCHMARK(NearestEdgesBaseline);

void SnapAmongOthers(benchmark::State& state) {
  const std::vector<TRect> others = Windows();
  const TSnapping options;
  int step = 0;
  for (auto _ : state) {
    TSnapInput input;
    input.Proposed = DragStep(step);
    input.Current = DragStep(step + 1);
    ++step;
    input.WorkArea = kSheet;
    input.Others = others;
    benchmark::DoNotOptimize(SnapBounds(input, options));
  }
}
BENCHMARK(SnapAmongOthers);

class TBenchView : public IMDIFrameView {
 public:
  explicit TBenchView(TMDIFrame& frame) : fFrame(frame) {}
  TRect Bounds() const override { return fBounds; }
  void SetBounds(const TRect& bounds) override {
    TRect proposed = bounds;
    fFrame.Adjust(proposed);
    fBounds = proposed;
  }
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  void SetPanel(IMDIPanel*) override {}
  void SetInterior(QObject*) override {}
  TWindowState Status() const override { return wsNormal; }
  THeaderPosition HeaderPosition() const override { return hpTop; }
  bool Resizing() const override { return false; }
  TActivity Activity() const override { return acInactive; }
  void SetCaption(const QString&) override {}
  // Moves the view without the adjust hook, as code placing a widget by hand would.
  void Place(const TRect& bounds) { fBounds = bounds; }

 private:
  TMDIFrame& fFrame;
  TRect fBounds;
};

class TBenchPanel : public IMDIPanel {
 public:
  explicit TBenchPanel(const TBenchPanel* board = nullptr) : fBoard(board) {}
  TRect WorkArea() const override { return fBoard ? fBoard->Area : Area; }
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  TAlphaColor Color() const override { return 0; }
  void SetColor(TAlphaColor) override {}
  std::unique_ptr<IMDIPanel> CreateLayerPanel() override {
    return std::make_unique<TBenchPanel>(this);
  }
  std::unique_ptr<IMDIFrameView> CreateFrameView(TMDIFrame& frame) override {
    return std::make_unique<TBenchView>(frame);
  }
  TRect Area = kSheet;

 private:
  const TBenchPanel* fBoard;
};

class TNoKeys : public IModifierKeys {
 public:
  TShiftState Current() const override { return 0; }
};

class TChild : public IMDIChild {
 public:
  QObject* Interior() override { return nullptr; }
  void SetFrame(TMDIFrame*) override {}
};

// 200 windows on one sheet, each on the right or the bottom edge.
struct TAnchoredSheet {
  TAnchoredSheet() {
    SetModifierKeys(std::make_unique<TNoKeys>());
    auto panel = std::make_unique<TBenchPanel>();
    Panel = panel.get();
    TMDIBoard* board = System.Append(std::move(panel));
    Board = board;
    TMDILayer* layer = board->Append(QStringLiteral("Sheet"), 0);
    System.Snapping().Switch(false);
    const std::vector<TRect> rects = Windows();
    for (int i = 0; i < kWindows; ++i) {
      TMDIFrame* frame = layer->Append(&Children[size_t(i)]);
      TRect r = rects[size_t(i)];
      if (i % 2 == 0)
        r.Offset(kSheet.Right - r.Right, 0);
      else
        r.Offset(0, kSheet.Bottom - r.Bottom);
      frame->SetBounds(r);
      Frames.push_back(frame);
    }
    System.Snapping().Switch(true); // reads the edge contacts
  }
  TMDISystem System;
  TBenchPanel* Panel = nullptr;
  TMDIBoard* Board = nullptr;
  std::vector<TChild> Children = std::vector<TChild>(kWindows);
  std::vector<TMDIFrame*> Frames;
};

void MoveByHandBaseline(benchmark::State& state) {
  TAnchoredSheet sheet;
  bool grown = false;
  for (auto _ : state) {
    grown = !grown;
    const int dx = grown ? 100 : -100;
    const int dy = grown ? 60 : -60;
    for (int i = 0; i < kWindows; ++i) {
      auto* view = static_cast<TBenchView*>(sheet.Frames[size_t(i)]->View());
      TRect r = view->Bounds();
      if (i % 2 == 0)
        r.Offset(dx, 0);
      else
        r.Offset(0, dy);
      view->Place(r);
    }
  }
}
BENCHMARK(MoveByHandBaseline);

void RelayoutAnchored(benchmark::State& state) {
  TAnchoredSheet sheet;
  bool grown = false;
  for (auto _ : state) {
    grown = !grown;
    sheet.Panel->Area = grown ? TRect{0, 0, 2020, 1140} : kSheet;
    sheet.Panel->WasResized = true;
    sheet.Board->PanelResized();
  }
}
BENCHMARK(RelayoutAnchored);

// A child with a plain widget inside (a window is not shown empty).
class TWidgetChild : public IMDIChild {
 public:
  TWidgetChild() : fInterior(new QWidget) {}
  ~TWidgetChild() override { delete fInterior; }
  TWidgetChild(const TWidgetChild&) = delete;
  TWidgetChild& operator=(const TWidgetChild&) = delete;
  QObject* Interior() override { return fInterior; }
  void SetFrame(TMDIFrame*) override {}

 private:
  QPointer<QWidget> fInterior; // freed with its window when that goes first
};

// The same 200 windows as widgets on a shown host: the board panel follows the host's size.
struct TWidgetSheet {
  TWidgetSheet() {
    SetModifierKeys(std::make_unique<TNoKeys>());
    Host.resize(kSheet.Width(), kSheet.Height());
    Host.show();
    Board = System.Append(TMDIPanel::CreateOn(&Host));
    TMDILayer* layer = Board->Append(QStringLiteral("Sheet"), 1);
    Board->SetActive(1);
    System.Snapping().Switch(false);
    const std::vector<TRect> rects = Windows();
    for (int i = 0; i < kWindows; ++i) {
      TMDIFrame* frame = layer->Append(&Children[size_t(i)]);
      TRect r = rects[size_t(i)];
      if (i % 2 == 0)
        r.Offset(kSheet.Right - r.Right, 0);
      else
        r.Offset(0, kSheet.Bottom - r.Bottom);
      frame->Display(); // cascades it first
      frame->SetBounds(r);
      Widgets.push_back(static_cast<TMDIFrameWidget*>(frame->View()));
    }
    System.Snapping().Switch(true);
    QApplication::processEvents();
  }
  QWidget Host;
  std::vector<TWidgetChild> Children = std::vector<TWidgetChild>(kWindows);
  TMDISystem System; // goes before the host and the children
  TMDIBoard* Board = nullptr;
  std::vector<TMDIFrameWidget*> Widgets;
};

void WidgetMoveByHandBaseline(benchmark::State& state) {
  TWidgetSheet sheet;
  bool grown = false;
  for (auto _ : state) {
    grown = !grown;
    const int dx = grown ? 100 : -100;
    const int dy = grown ? 60 : -60;
    for (int i = 0; i < kWindows; ++i) {
      QWidget* widget = sheet.Widgets[size_t(i)];
      const QRect r = widget->geometry();
      widget->setGeometry(i % 2 == 0 ? r.translated(dx, 0) : r.translated(0, dy));
    }
  }
}
BENCHMARK(WidgetMoveByHandBaseline);

void WidgetRelayoutAnchored(benchmark::State& state) {
  TWidgetSheet sheet;
  bool grown = false;
  for (auto _ : state) {
    grown = !grown;
    sheet.Host.resize(grown ? 2020 : kSheet.Width(), grown ? 1140 : kSheet.Height());
  }
  const TRect area{0, 0, grown ? 2020 : kSheet.Right, grown ? 1140 : kSheet.Bottom};
  for (int i = 0; i < kWindows; ++i) {
    const TRect r = sheet.Widgets[size_t(i)]->Bounds();
    if (i % 2 == 0 ? r.Right != area.Right : r.Bottom != area.Bottom) {
      state.SkipWithError("the anchored windows did not follow the host");
      break;
    }
  }
}
BENCHMARK(WidgetRelayoutAnchored);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
