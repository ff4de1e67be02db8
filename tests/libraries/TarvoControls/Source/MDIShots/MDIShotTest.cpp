// A board as a user sees it: a maximised window on the sheet in view and, above it, windows
// of the on-top layer snapped to each other and to the sheet's edges.

#include "libraries/TarvoControls/Source/MDI.h"

#include "tests/support/FakeUiServices.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lays out a board in an 800 by 520 window, drags two frames into place with synthetic mouse
// events, checks the bounds they end up with and takes a screenshot. Each child owns a line edit
// that it offers through Interior. The QPointer clears itself if the edit is destroyed elsewhere,
// so the destructor then deletes null instead of freeing the edit twice.
class TEditChild : public IMDIChild {
 public:
  explicit TEditChild(const QString& text) : fEdit(new QLineEdit) { fEdit->setText(text); }
  ~TEditChild() override { delete fEdit; }
  QObject* Interior() override { return fEdit; }
  void SetFrame(TMDIFrame*) override {}

 private:
  QPointer<QLineEdit> fEdit;
};

// sendEvent delivers synchronously, so the widget has handled the whole drag when this returns.
void DragBy(QWidget* widget, int dx, int dy) {
  const QPointF from(60, 10);
  const QPointF to = from + QPointF(dx, dy);
  QMouseEvent press(QEvent::MouseButtonPress, from, from, widget->mapToGlobal(from), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent move(QEvent::MouseMove, to, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, to, widget->mapToGlobal(to), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

} // namespace

TEST(MDIShots, BoardWithMaximisedAndSnappedWindows) {
  tt_test::ServiceScope<IModifierKeys> keys(&SetModifierKeys, new tt_test::TFakeModifierKeys);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Board"));
  window.resize(800, 520);
  // Declared before the system, so the system is destroyed first, while the children and the
  // window still exist.
  std::vector<std::unique_ptr<TEditChild>> children;
  TMDISystem system;
  TMDIBoard* board = system.Append(TMDIPanel::CreateOn(&window));
  board->SetColor(0xFF506070);
  board->Append(QStringLiteral("Sheet"), 0);
  board->SetActive(1);
  auto show = [&](TMDILayer* layer, const QString& caption, int x, int y) {
    TEditChild& child = *children.emplace_back(std::make_unique<TEditChild>(caption));
    TMDIFrame* frame = layer->Append(&child);
    frame->SetCaption(caption);
    frame->SetLocation(x, y);
    frame->Display();
    return frame;
  };
  TMDIFrame* big = show(board->Item(1), QStringLiteral("Maximised"), 40, 40);
  static_cast<TMDIFrameWidget*>(big->View())->Maximize();
  TMDIFrame* left = show(board->Item(0), QStringLiteral("Snapped left"), 120, 300);
  TMDIFrame* right = show(board->Item(0), QStringLiteral("Snapped beside"), 360, 300);

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The order matters, as the second drag snaps to where the first one ends. The left frame goes
  // from (120, 300) to (6, 417), near the sheet's corner, and lands on (0, 420). The right one
  // goes from (360, 300) to (205, 418), 5 px from the first frame's right edge at 200, and lands
  // on (200, 420).
  DragBy(static_cast<QWidget*>(static_cast<TMDIFrameWidget*>(left->View())), -114, 117);
  DragBy(static_cast<QWidget*>(static_cast<TMDIFrameWidget*>(right->View())), -155, 118);

  EXPECT_EQ(big->Bounds(), TRect(0, 0, 800, 520));
  EXPECT_EQ(left->Bounds(), TRect(0, 420, 200, 520));    // on the sheet's corner
  EXPECT_EQ(right->Bounds(), TRect(200, 420, 400, 520)); // beside it
  tt_test::Screenshot(window, QStringLiteral("mdi-board"));
}
