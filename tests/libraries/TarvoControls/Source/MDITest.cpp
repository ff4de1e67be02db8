// The window system over real widgets: a board with three sheets and an on-top window,
// drags that snap, a host resize that re-lays out anchored windows, sheet switching and a
// child's interior going away.

#include "libraries/TarvoControls/Source/MDI.h"

#include "tests/support/FakeUiServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  const QPointF at(local);
  QMouseEvent event(type, at, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Drags a window by its caption bar by (dx, dy).
void DragBy(QWidget* widget, int dx, int dy) {
  const QPoint from(60, 10);
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, from + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, from + QPoint(dx, dy), Qt::LeftButton,
            Qt::NoButton);
}

class TEditChild : public IMDIChild {
 public:
  TEditChild() : Edit(new QLineEdit) {}
  ~TEditChild() override { delete Edit; }
  QObject* Interior() override { return Edit; }
  void SetFrame(TMDIFrame* frame) override { Frame = frame; }

  QPointer<QLineEdit> Edit;
  TMDIFrame* Frame = nullptr;
};

class TCounter : public IMDIObserver {
 public:
  void MDIEvent(const TMDIEvent& event) override { ++Counts[event.Event]; }
  int Counts[13] = {};
};

class MDI : public testing::Test {
 protected:
  MDI() : fKeyScope(&SetModifierKeys, new tt_test::TFakeModifierKeys) {}

  void SetUp() override {
    fHost.resize(800, 600);
    fHost.show();
    fBoard = fSystem.Append(TMDIPanel::CreateOn(&fHost));
    for (int i = 1; i <= 3; ++i)
      fBoard->Append(QStringLiteral("Sheet %1").arg(i), i);
    fBoard->SetActive(1);
    fSystem.Attach(&fCounter);
  }
  void TearDown() override { fSystem.Detach(&fCounter); }

  TMDIFrame* Show(TMDILayer* layer, int x, int y) {
    TEditChild& child = *fChildren.emplace_back(std::make_unique<TEditChild>());
    TMDIFrame* frame = layer->Append(&child);
    frame->SetLocation(x, y);
    frame->Display();
    return frame;
  }
  static TMDIFrameWidget* WidgetOf(TMDIFrame* frame) {
    return static_cast<TMDIFrameWidget*>(frame->View());
  }
  static QWidget* PanelOf(TMDILayer* layer) { return dynamic_cast<QWidget*>(layer->Panel()); }

  QWidget fHost;
  std::vector<std::unique_ptr<TEditChild>> fChildren;
  TMDISystem fSystem; // goes before the host and the children
  TMDIBoard* fBoard = nullptr;
  TCounter fCounter;

 private:
  tt_test::ServiceScope<IModifierKeys> fKeyScope;
};

} // namespace

TEST_F(MDI, SheetsSwitchAndOnTopWindowsStayAbove) {
  TMDIFrame* onTop = Show(fBoard->Item(0), 500, 300);
  TMDIFrame* first = Show(fBoard->Item(1), 100, 100);
  TMDIFrame* third = Show(fBoard->Item(3), 100, 100);
  EXPECT_EQ(WidgetOf(onTop)->parentWidget(), dynamic_cast<QWidget*>(fBoard->Panel()));
  EXPECT_EQ(WidgetOf(first)->parentWidget(), PanelOf(fBoard->Item(1)));
  EXPECT_TRUE(WidgetOf(first)->isVisible());
  EXPECT_FALSE(WidgetOf(third)->isVisible());
  EXPECT_EQ(PanelOf(fBoard->Item(1))->geometry(), QRect(0, 0, 800, 600));

  fBoard->SetActive(3);
  EXPECT_FALSE(WidgetOf(first)->isVisible());
  EXPECT_TRUE(WidgetOf(third)->isVisible());
  EXPECT_TRUE(WidgetOf(onTop)->isVisible());
  // The sheets lie behind the on-top window among the board panel's children.
  const QObjectList& order =
      fBoard->Panel() ? dynamic_cast<QWidget*>(fBoard->Panel())->children() : QObjectList();
  const auto at = [&](QObject* object) { return order.indexOf(object); };
  EXPECT_LT(at(PanelOf(fBoard->Item(3))), at(WidgetOf(onTop)));
  EXPECT_EQ(WidgetOf(first)->Caption(), QString());
  EXPECT_EQ(WidgetOf(first)->Header().Buttons(), (THeaderButtons{hbClose, hbMaximize, hbMinimize}));
}

TEST_F(MDI, DragsSnapToTheSheetAWindowAndTheGrid) {
  TMDIFrame* other = Show(fBoard->Item(1), 400, 100);
  TMDIFrame* moving = Show(fBoard->Item(1), 100, 300);
  TMDIFrameWidget* widget = WidgetOf(moving);
  DragBy(widget, -91, 0); // 9 px from the left edge
  EXPECT_EQ(moving->Bounds(), TRect(0, 300, 200, 400));
  DragBy(widget, 105, 1); // 1 px off the grid
  EXPECT_EQ(moving->Bounds(), TRect(104, 300, 304, 400));
  // Right edge 5 px before the other window's left, overlapping it vertically.
  DragBy(widget, 91, -195);
  EXPECT_EQ(moving->Bounds(), TRect(200, 100, 400, 200)); // side by side, tops lined up
  EXPECT_EQ(other->Bounds(), TRect(400, 100, 600, 200));
}

TEST_F(MDI, HostResizeMovesAnchoredWindows) {
  TMDIFrame* right = Show(fBoard->Item(1), 100, 100);
  TMDIFrame* loose = Show(fBoard->Item(1), 200, 300);
  DragBy(WidgetOf(right), 700, 0); // past the right edge: stops on it
  EXPECT_EQ(right->Bounds(), TRect(600, 100, 800, 200));
  EXPECT_TRUE(right->Anchors().Right);
  fHost.resize(1000, 700);
  EXPECT_EQ(right->Bounds(), TRect(800, 100, 1000, 200));
  EXPECT_EQ(loose->Bounds(), TRect(200, 300, 400, 400));

  WidgetOf(loose)->Maximize();
  EXPECT_EQ(loose->Bounds(), TRect(0, 0, 1000, 700));
  fHost.resize(900, 650);
  EXPECT_EQ(loose->Bounds(), TRect(0, 0, 900, 650));
}

TEST_F(MDI, AGoneInteriorFreesItsWindowOnce) {
  TMDIFrame* frame = Show(fBoard->Item(1), 100, 100);
  QPointer<TMDIFrameWidget> widget = WidgetOf(frame);
  TEditChild& child = *fChildren.back();
  EXPECT_EQ(child.Edit->parentWidget(), widget.data());
  delete child.Edit.data();
  // Detached at once, freed only from the event loop.
  EXPECT_EQ(widget->Interior(), nullptr);
  EXPECT_EQ(fBoard->Item(1)->Count(), 1);
  for (int i = 0; i < 100 && fBoard->Item(1)->Count() > 0; ++i)
    QTest::qWait(5);
  EXPECT_EQ(fBoard->Item(1)->Count(), 0);
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(child.Frame, nullptr);
  EXPECT_EQ(fCounter.Counts[mdiFrameClosed], 1);
  EXPECT_EQ(fCounter.Counts[mdiFrameRemove], 1);
  QTest::qWait(20);
  EXPECT_EQ(fCounter.Counts[mdiFrameRemove], 1);
}

TEST_F(MDI, TheCloseButtonFreesThroughTheLayer) {
  TMDIFrame* frame = Show(fBoard->Item(1), 100, 100);
  QPointer<TMDIFrameWidget> widget = WidgetOf(frame);
  QPointer<QLineEdit> edit = fChildren.back()->Edit;
  widget->Close(); // caFree
  for (int i = 0; i < 100 && fBoard->Item(1)->Count() > 0; ++i)
    QTest::qWait(5);
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(fCounter.Counts[mdiFrameRemove], 1);
  // The child keeps its interior: it is handed back, not deleted.
  ASSERT_FALSE(edit.isNull());
  EXPECT_EQ(edit->parentWidget(), nullptr);
}
