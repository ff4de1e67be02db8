// Resizing a bordered control by each of its eight zones while it sits inside a parent that
// is itself offset in its window: the press picks the zone under the mouse, the drag moves
// exactly the edges of that zone by the mouse's travel, in the parent's coordinates.

#include "libraries/TarvoControls/Source/BorderControl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TResizablePanel : public TBorderPanel {
 public:
  using TBorderPanel::TBorderPanel;

 protected:
  bool AllowResize() const override { return true; }
  bool AllowDrag() const override { return true; }
};

void Send(QWidget* widget, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(global), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(BorderControlResize, EachZoneMovesItsEdgesInsideAnOffsetParent) {
  QWidget window;
  window.resize(700, 500);
  QWidget parent(&window);
  parent.setGeometry(120, 90, 500, 380);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  struct Case {
    QPoint press; // in the panel, inside the zone
    THitTestPressed zone;
  };
  // A 200 x 120 panel with a 6-pixel frame.
  const Case cases[] = {
      {{2, 2}, htpLeftTopCorner},    {{2, 117}, htpLeftBottomCorner},
      {{197, 2}, htpRightTopCorner}, {{197, 117}, htpRightBottomCorner},
      {{2, 60}, htpLeftSide},        {{100, 2}, htpTopSide},
      {{197, 60}, htpRightSide},     {{100, 117}, htpBottomSide},
  };
  const QPoint travel(23, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.zone));
    TResizablePanel panel(&parent);
    panel.SetPadding({6, 6, 6, 6});
    panel.SetBoundsRect(TRect::Bounds(80, 60, 200, 120));
    panel.show();
    const TRect before = panel.BoundsRect();
    const QPoint global = panel.mapToGlobal(c.press);
    Send(&panel, QEvent::MouseMove, c.press, global, Qt::NoButton, Qt::NoButton);
    Send(&panel, QEvent::MouseButtonPress, c.press, global, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(panel.IsResizing());
    EXPECT_EQ(panel.HitTestPressed(), c.zone);
    // Halfway, then the rest: each move computes from the press.
    Send(&panel, QEvent::MouseMove, c.press + travel / 2, global + travel / 2, Qt::NoButton,
         Qt::LeftButton);
    Send(&panel, QEvent::MouseMove, panel.mapFromGlobal(global + travel), global + travel,
         Qt::NoButton, Qt::LeftButton);
    Send(&panel, QEvent::MouseButtonRelease, panel.mapFromGlobal(global + travel), global + travel,
         Qt::LeftButton, Qt::NoButton);
    const TRect expected = ResizeBounds(c.zone, TPoint{travel.x(), travel.y()}, before);
    const TRect after = panel.BoundsRect();
    EXPECT_EQ(after.Left, expected.Left);
    EXPECT_EQ(after.Top, expected.Top);
    EXPECT_EQ(after.Right, expected.Right);
    EXPECT_EQ(after.Bottom, expected.Bottom);
    EXPECT_EQ(panel.geometry(),
              QRect(expected.Left, expected.Top, expected.Width(), expected.Height()));
  }
}

} // namespace
