// The window hook, the focus monitor and the activator over real widgets, and the bordered
// and active controls: activity as the focus moves between panels and windows, drags and
// resizes by each sizing zone inside an offset parent.

#include "libraries/TarvoControls/Source/ActiveControl.h"

#include "Platform/Rtl/Exception.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An active control that counts its activity changes and its mouse activations, and may be
// dragged and resized when asked.
class TTestControl : public TCustomActiveControl {
 public:
  using TCustomActiveControl::TCustomActiveControl;

  int Changes = 0;
  int Activations = 0;
  bool Drag = false;
  bool Resize = false;

 protected:
  // Both permissions read a public flag at the time of the call, so a test can switch them on
  // after the control is built.
  bool AllowDrag() const override { return Drag; }
  bool AllowResize() const override { return Resize; }
  void ActivityChanged() override {
    // The counter goes up before the base class runs, and the base call keeps the control's normal
    // reaction in place.
    ++Changes;
    TCustomActiveControl::ActivityChanged();
  }
  void MouseActivate() override {
    ++Activations;
    TCustomActiveControl::MouseActivate();
  }
};

// Records how often it was told of a focus change and the widget named last; null is a valid value
// and means that nothing is active.
class TCountingListener : public IFocusListener {
 public:
  void FocusChanged(QWidget* activated) override {
    ++Calls;
    Last = activated;
  }
  int Calls = 0;
  QWidget* Last = nullptr;
};

// A mouse event at a global point, as the window system sends it to the widget that holds
// the implicit grab.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  // The local point is worked out anew from the global one for each event. When a drag has already
  // moved the control, the same global point gives a different local one, just as with a real
  // mouse.
  const QPointF local = widget->mapFromGlobal(QPointF(global));
  QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Activation is asynchronous, so the helper waits for it; focus checks depend on the window being
// active. A failed assertion here ends only this helper, not the test that called it.
void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

// The hook listens only between getting a target and losing it. Setting the same target twice must
// not subscribe twice, or each focus change would be recorded double.
TEST(WndProcHook, SubscribesExactlyWhileItHasATarget) {
  QWidget window;
  auto* target = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  ShowActive(window);
  TWndProcHook hook;
  std::vector<QWidget*> focused;
  hook.OnHook = [&](QWidget* sender, const THookMessage& message, bool& handled) {
    EXPECT_EQ(sender, target);
    EXPECT_FALSE(handled);
    if (message.IsChanged())
      focused.push_back(message.NewFocused);
  };
  other->setFocus();
  EXPECT_TRUE(focused.empty()); // no target, no subscription

  hook.SetTarget(target);
  hook.SetTarget(target);
  EXPECT_TRUE(hook.SubscriptionActive());
  target->setFocus();
  other->setFocus();
  // The hook reports the target both gaining and losing the focus: the first entry is the target
  // itself, the second the widget that took over.
  EXPECT_EQ(focused, (std::vector<QWidget*>{target, other})); // each change once

  delete target;
  // Destroying the target is enough to clear it and end the subscription, without a call to
  // SetTarget.
  EXPECT_EQ(hook.Target(), nullptr);
  EXPECT_FALSE(hook.SubscriptionActive());
}

TEST(WndProcHook, SubscribingTwiceIsAProgrammingError) {
  // Exposes the inherited Subscribe so that the test can call it while the subscription made by
  // SetTarget is still in force.
  class TDoubleHook : public TWndProcHook {
   public:
    void SubscribeAgain() { Subscribe(); }
  };
  QWidget target;
  TDoubleHook hook;
  hook.SetTarget(&target);
  EXPECT_THROW(hook.SubscribeAgain(), EAssertionFailed);
  hook.SetTarget(nullptr);
}

// The monitor is shared, static state: the first registration brings it into being and the last
// withdrawal ends it.
TEST(FocusMonitor, ListenersInOrderAndTheMonitorGoesWithTheLast) {
  // A listener left over from an earlier test would spoil the counts below, so the test stops here
  // if the monitor already exists.
  ASSERT_FALSE(TFocusMonitor::Exists());
  TCountingListener first;
  TCountingListener second;
  TFocusMonitor::RegisterFocusListener(&first);
  // Registrations are counted, not listeners: the same one registered twice holds two places and
  // is called twice.
  TFocusMonitor::RegisterFocusListener(&first);
  TFocusMonitor::RegisterFocusListener(&second);
  EXPECT_EQ(TFocusMonitor::ListenerCount(), 3);

  QWidget window;
  auto* edit = new QLineEdit(&window);
  ShowActive(window);
  edit->setFocus();
  // Showing the window and setting the focus may have called the listeners already, so the counts
  // restart before the call under test.
  first.Calls = 0;
  second.Calls = 0;
  // The listeners receive the focus widget of the activated window, not the window itself, which
  // is why Last is the edit.
  TFocusMonitor::FormActivated(&window);
  EXPECT_EQ(first.Calls, 2);
  EXPECT_EQ(second.Calls, 1);
  EXPECT_EQ(first.Last, edit);
  TFocusMonitor::FormActivated(nullptr);
  EXPECT_EQ(first.Last, nullptr);
  EXPECT_THROW(TFocusMonitor::FormActivated(edit), EAssertionFailed); // not a window

  // A real activation reaches the listeners too.
  QWidget otherWindow;
  const int before = second.Calls;
  ShowActive(otherWindow);
  // Only growth is checked, because one real activation may be announced more than once.
  EXPECT_GT(second.Calls, before);

  // Each withdrawal takes away a single registration: the count goes from 3 to 2, then to 1 with
  // the monitor still there, and the third one ends it.
  TFocusMonitor::WithdrawFocusListener(&first);
  EXPECT_EQ(TFocusMonitor::ListenerCount(), 2);
  TFocusMonitor::WithdrawFocusListener(&second);
  EXPECT_TRUE(TFocusMonitor::Exists());
  TFocusMonitor::WithdrawFocusListener(&first);
  EXPECT_FALSE(TFocusMonitor::Exists());
  TFocusMonitor::WithdrawFocusListener(&first); // nothing to withdraw from
}

// The activator holds a single place in the focus monitor however often the same target is set,
// and gives it up when the target is cleared.
TEST(Activator, SameTargetTwiceRegistersOnce) {
  QWidget window;
  auto* target = new QWidget(&window);
  TActivator activator;
  activator.SetTarget(target);
  activator.SetTarget(target);
  EXPECT_EQ(TFocusMonitor::ListenerCount(), 1);
  activator.SetTarget(nullptr);
  EXPECT_FALSE(TFocusMonitor::Exists());
  EXPECT_FALSE(activator.SubscriptionActive());
}

TEST(Activator, TargetDestroyedEndsTheWatch) {
  QWidget window;
  auto* outside = new QLineEdit(&window); // takes the focus when the window shows
  auto* target = new QWidget(&window);
  auto* edit = new QLineEdit(target);
  ShowActive(window);
  ASSERT_EQ(QApplication::focusWidget(), outside);
  TActivator activator;
  int changes = 0;
  activator.OnChange = [&](QWidget*) { ++changes; };
  activator.SetTarget(target);
  edit->setFocus();
  EXPECT_EQ(activator.Activity(), acComplete);
  EXPECT_EQ(activator.Selected(), edit);
  delete target;
  EXPECT_EQ(activator.Target(), nullptr);
  EXPECT_EQ(activator.Activity(), acInactive);
  EXPECT_EQ(activator.Selected(), nullptr);
  EXPECT_FALSE(activator.SubscriptionActive());
  EXPECT_FALSE(TFocusMonitor::Exists());
  // One change came when the edit took the focus and one when the target was destroyed, so owners
  // hear of the loss as well.
  EXPECT_EQ(changes, 2);
}

// Two panels in one window and a second window: the activity follows the focus and the
// active window, and OnChange comes only with a real change.
TEST(Activator, FocusBetweenTwoPanelsAndTwoWindows) {
  QWidget formA;
  formA.resize(400, 300);
  auto* outside = new QLineEdit(&formA); // takes the focus when the window shows
  outside->move(10, 250);
  auto* panelP = new TTestControl(&formA);
  panelP->setGeometry(10, 10, 180, 200);
  // The extra level puts the edit two steps below the panel, showing that any descendant with the
  // focus makes the panel active, not just a direct child.
  auto* middle = new QWidget(panelP);
  middle->setGeometry(10, 10, 150, 100);
  auto* grandchild = new QLineEdit(middle);
  auto* secondEdit = new QLineEdit(panelP);
  secondEdit->move(10, 150);
  auto* panelQ = new TTestControl(&formA);
  panelQ->setGeometry(200, 10, 180, 200);
  auto* editQ = new QLineEdit(panelQ);
  QWidget formB;
  auto* editB = new QLineEdit(&formB);
  ShowActive(formA);
  ASSERT_EQ(QApplication::focusWidget(), outside);
  EXPECT_EQ(panelP->Activity(), acInactive);

  grandchild->setFocus();
  EXPECT_EQ(panelP->Activity(), acComplete);
  EXPECT_EQ(panelP->Activator().Selected(), grandchild);
  // The move from inactive to complete counts as one change, though the focus went to a
  // grandchild.
  EXPECT_EQ(panelP->Changes, 1);
  EXPECT_EQ(panelQ->Activity(), acInactive);

  secondEdit->setFocus(); // still inside: no change
  EXPECT_EQ(panelP->Changes, 1);
  EXPECT_EQ(panelP->Activator().Selected(), secondEdit);

  editQ->setFocus();
  EXPECT_EQ(panelP->Activity(), acInactive);
  EXPECT_EQ(panelQ->Activity(), acComplete);
  EXPECT_EQ(panelP->Changes, 2);
  EXPECT_EQ(panelQ->Changes, 1);

  // Coming back into the panel is change 3, and activating the second window is change 4, from
  // complete to selected.
  grandchild->setFocus();
  ShowActive(formB);
  editB->setFocus();
  EXPECT_EQ(panelP->Activity(), acSelected); // the focus of an inactive window
  EXPECT_EQ(panelQ->Activity(), acInactive);
  EXPECT_EQ(panelP->Changes, 4);

  // Qt gives a reactivated window its former focus widget back, so the panel returns to complete
  // as change 5 without a call to setFocus.
  ShowActive(formA);
  EXPECT_EQ(panelP->Activity(), acComplete);
  EXPECT_EQ(panelP->Changes, 5);
  EXPECT_EQ(QApplication::focusWidget(), grandchild);
}

// A click on the panel's empty area hands the focus to the child that had it last. If that child
// has been destroyed, the last tab stop inside the panel takes its place.
TEST(Activator, ClickAfterTheRememberedChildWentFocusesTheLastTabStop) {
  QWidget form;
  form.resize(400, 300);
  auto* panel = new TTestControl(&form);
  // Lets the panel itself receive focus from a click; the activation then passes it on to a child.
  panel->setFocusPolicy(Qt::ClickFocus);
  panel->setGeometry(10, 10, 200, 200);
  auto* remembered = new QLineEdit(panel);
  remembered->setGeometry(10, 10, 80, 20);
  auto* middle = new QLineEdit(panel);
  middle->setGeometry(10, 40, 80, 20);
  auto* last = new QLineEdit(panel);
  last->setGeometry(10, 70, 80, 20);
  auto* outside = new QLineEdit(&form);
  outside->move(250, 10);
  ShowActive(form);

  remembered->setFocus();
  outside->setFocus();
  EXPECT_EQ(panel->Activity(), acInactive);
  delete remembered;
  // The remembered child is forgotten when it is destroyed, so the next click cannot reach a
  // dangling pointer.
  EXPECT_EQ(panel->Activator().Selected(), nullptr);

  // The edits cover x from 10 to 90 and y from 10 to 90, so a press at 150, 150 lands on the panel
  // and not on a child.
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(QApplication::focusWidget(), last);
  EXPECT_EQ(panel->Activity(), acComplete);
  EXPECT_EQ(panel->Activations, 1);

  // Clicking again hands the focus back to the control remembered now.
  middle->setFocus();
  // The focus leaves the panel first, so the click has to bring back the remembered edit; it is
  // the middle one, which tells it apart from the last-tab-stop fallback.
  outside->setFocus();
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(QApplication::focusWidget(), middle);
}

// With neither a remembered child nor a tab stop inside, the panel keeps the focus itself and
// still counts as completely active.
TEST(Activator, WithoutTabStopsTheTargetTakesTheFocus) {
  QWidget form;
  auto* panel = new TTestControl(&form);
  panel->setFocusPolicy(Qt::ClickFocus);
  panel->setGeometry(0, 0, 100, 100);
  auto* outside = new QLineEdit(&form);
  outside->move(120, 0);
  ShowActive(form);
  outside->setFocus();
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(QApplication::focusWidget(), panel);
  EXPECT_EQ(panel->Activity(), acComplete);
}

// The search stays within the container and wraps at both ends. A null start gives the first tab
// stop going forward and the last one going back.
TEST(FindNextFocusControl, TabStopsOfTheContainerGoingRound) {
  QWidget form;
  auto* outsideBefore = new QLineEdit(&form);
  auto* container = new QWidget(&form);
  auto* a = new QLineEdit(container);
  auto* b = new QLineEdit(container);
  auto* noTab = new QLineEdit(container);
  // Click focus alone does not make a tab stop, so the search steps from b to c over this edit.
  noTab->setFocusPolicy(Qt::ClickFocus);
  auto* c = new QLineEdit(container);
  auto* outsideAfter = new QLineEdit(&form);
  form.show();
  EXPECT_EQ(FindNextFocusControl(container, nullptr, true), a);
  EXPECT_EQ(FindNextFocusControl(container, nullptr, false), c);
  EXPECT_EQ(FindNextFocusControl(container, a, true), b);
  EXPECT_EQ(FindNextFocusControl(container, b, true), c);
  EXPECT_EQ(FindNextFocusControl(container, c, true), a);
  EXPECT_EQ(FindNextFocusControl(container, a, false), c);
  // An edit without child tab stops gives null; the search does not go on to its siblings.
  EXPECT_EQ(FindNextFocusControl(outsideBefore, nullptr, true), nullptr);
  (void)outsideAfter;
}

// Qt keeps sibling widgets in stacking order, the topmost last, so the position in the form's
// child list shows which panel is in front.
TEST(ActiveControl, ComesToTheFrontWhenItBecomesActive) {
  QWidget form;
  form.resize(300, 300);
  auto* outside = new QLineEdit(&form); // takes the focus when the window shows
  outside->move(250, 250);
  auto* lower = new TTestControl(&form);
  lower->setGeometry(10, 10, 150, 150);
  auto* edit = new QLineEdit(lower);
  auto* upper = new TTestControl(&form);
  upper->setGeometry(50, 50, 150, 150);
  ShowActive(form);
  ASSERT_EQ(QApplication::focusWidget(), outside);
  // Confirms that the other panel starts on top, so the check after the focus change proves a real
  // move.
  ASSERT_EQ(form.children().indexOf(upper), form.children().size() - 1);
  edit->setFocus();
  EXPECT_EQ(form.children().indexOf(lower), form.children().size() - 1);
}

// The activator watches its control only while the control has a parent.
TEST(ActiveControl, ReparentingDetachesAndAttachesAgain) {
  QWidget formA;
  QWidget formB;
  auto* control = new TTestControl(&formA);
  EXPECT_EQ(control->Activator().Target(), control);
  control->setParent(&formB);
  EXPECT_EQ(control->Activator().Target(), control);
  // A count of 1 after the move shows that the registration made under the old parent was given up
  // and not merely joined by a new one.
  EXPECT_EQ(TFocusMonitor::ListenerCount(), 1);
  control->setParent(nullptr);
  EXPECT_EQ(control->Activator().Target(), nullptr);
  EXPECT_FALSE(TFocusMonitor::Exists());
  delete control;
  // One without a parent is attached once it gets one.
  TTestControl loose;
  EXPECT_EQ(loose.Activator().Target(), nullptr);
  loose.setParent(&formA);
  EXPECT_EQ(loose.Activator().Target(), &loose);
  loose.setParent(nullptr);
}

// The style name follows the border style in both directions, and the frame takes up one pixel of
// padding on each side.
TEST(BorderedControl, StyleLookupAndFrame) {
  TBorderPanel panel;
  EXPECT_EQ(panel.StyleLookup(), "PanelStyle");
  EXPECT_EQ(panel.Padding(), (TPadding{1, 1, 1, 1}));
  panel.SetBorderStyle(bsNone);
  EXPECT_EQ(panel.StyleLookup(), "backgroundstyle");
  panel.SetBorderStyle(bsSingle);
  EXPECT_EQ(panel.StyleLookup(), "PanelStyle");

  // A colour of 0 paints no background: the parent's shows through.
  QWidget window;
  window.resize(40, 40);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto* inner = new TBorderPanel(&window);
  inner->setGeometry(0, 0, 40, 40);
  inner->SetBorderStyle(bsNone);
  // The centre pixel is sampled so that nothing drawn along the edges can affect the result.
  EXPECT_EQ(window.grab().toImage().pixel(20, 20), QColor(0x12, 0x34, 0x56).rgb());
  // The colour is in ARGB order: an opaque FF, then red FF, green 80 and blue 00, which is what
  // the pixel check expects.
  inner->SetColor(0xFFFF8000);
  EXPECT_EQ(window.grab().toImage().pixel(20, 20), QColor(0xFF, 0x80, 0x00).rgb());
}

// A control inside two offset containers, dragged by its body and resized by each zone.
class FrameDrag : public testing::Test {
 protected:
  // Two nested offsets make the parent, window and global coordinates all differ. The control
  // starts at 100, 80 in its parent but at 148, 116 in the window (37 + 11 + 100 and 23 + 13 +
  // 80), so mixing up the systems shows as a wrong position.
  void SetUp() override {
    fWindow.resize(600, 500);
    fOuter = new QWidget(&fWindow);
    fOuter->setGeometry(37, 23, 550, 460);
    fInner = new QWidget(fOuter);
    fInner->setGeometry(11, 13, 500, 400);
    fControl = new TTestControl(fInner);
    // The padding forms the frame that acts as the sizing border; points from 8 pixels inwards
    // belong to the client area.
    fControl->SetPadding({8, 8, 8, 8});
    fControl->SetBoundsRect(kStart);
    ShowActive(fWindow);
  }

  // Presses at `local`, moves the mouse by `delta` in two steps and releases.
  void DragBy(QPoint local, QPoint delta) {
    // The global start is taken once, before the press. Mapping it again later would give another
    // point, since the control moves during the drag.
    const QPoint from = fControl->mapToGlobal(local);
    SendMouse(fControl, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The halfway step moves the control before the final one, so a control that added each offset
    // to its already moved bounds would end up too far away.
    SendMouse(fControl, QEvent::MouseMove, from + delta / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(fControl, QEvent::MouseMove, from + delta, Qt::NoButton, Qt::LeftButton);
    SendMouse(fControl, QEvent::MouseButtonRelease, from + delta, Qt::LeftButton, Qt::NoButton);
  }

  // Given as left, top, right and bottom, so the control is 120 wide and 90 high; the local points
  // in the tests are chosen for that size.
  static constexpr TRect kStart{100, 80, 220, 170};
  QWidget fWindow;
  QWidget* fOuter = nullptr;
  QWidget* fInner = nullptr;
  TTestControl* fControl = nullptr;
};

// One press is on the body and one on the frame. Neither changes the bounds, but both are counted
// as activations.
TEST_F(FrameDrag, NeitherDragNorResizeWhenNotAllowedButThePressIsTold) {
  DragBy({60, 45}, {30, 20});
  DragBy({2, 2}, {30, 20});
  EXPECT_EQ(fControl->BoundsRect(), kStart);
  EXPECT_EQ(fControl->Activations, 2);
}

TEST_F(FrameDrag, ByTheBodyKeepsThePointersOffset) {
  fControl->Drag = true;
  fControl->Resize = true;
  DragBy({8, 8}, {31, -17}); // the inner edge is the client area: a move, not a resize
  TRect moved = kStart;
  // The whole rectangle shifts and its size stays: 100, 80, 220, 170 becomes 131, 63, 251, 153.
  moved.Offset(31, -17);
  EXPECT_EQ(fControl->BoundsRect(), moved);
  EXPECT_FALSE(fControl->IsDragging());
}

TEST_F(FrameDrag, ByEachZone) {
  fControl->Resize = true;
  struct Case {
    QPoint local;
    THitTestPressed zone;
  };
  const Case cases[] = {
      {{2, 3}, htpLeftTopCorner},    {{3, 85}, htpLeftBottomCorner},
      {{115, 2}, htpRightTopCorner}, {{117, 88}, htpRightBottomCorner},
      {{1, 40}, htpLeftSide},        {{60, 1}, htpTopSide},
      {{119, 40}, htpRightSide},     {{60, 89}, htpBottomSide},
  };
  // The two parts differ in size and sign, so swapped axes or a lost sign give a different
  // rectangle.
  const QPoint delta(13, -9);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.zone));
    // Each case starts from the same rectangle, as the one before has left the control resized.
    fControl->SetBoundsRect(kStart);
    DragBy(c.local, delta);
    // The expected bounds apply the whole offset to the starting rectangle at once, so the two
    // mouse steps must add up to the same result.
    EXPECT_EQ(fControl->BoundsRect(), ResizeBounds(c.zone, FromQPoint(delta), kStart));
    EXPECT_FALSE(fControl->IsResizing());
  }
}

TEST_F(FrameDrag, HoverShowsTheZonesCursor) {
  fControl->Resize = true;
  // Moves the mouse with no button held, so the control only looks up the zone under the pointer
  // and does not start a resize.
  const auto hover = [&](QPoint local) {
    SendMouse(fControl, QEvent::MouseMove, fControl->mapToGlobal(local), Qt::NoButton,
              Qt::NoButton);
  };
  hover({2, 2});
  EXPECT_EQ(fControl->cursor().shape(), Qt::SizeFDiagCursor);
  EXPECT_EQ(fControl->HitTestPressed(), htpLeftTopCorner);
  hover({117, 2});
  EXPECT_EQ(fControl->cursor().shape(), Qt::SizeBDiagCursor);
  hover({1, 40});
  EXPECT_EQ(fControl->cursor().shape(), Qt::SizeHorCursor);
  hover({60, 89});
  EXPECT_EQ(fControl->cursor().shape(), Qt::SizeVerCursor);
  hover({60, 40});
  // Over the client area the control drops its own cursor altogether, instead of setting an arrow,
  // so it shows the parent's again.
  EXPECT_FALSE(fControl->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(fControl->HitTestPressed(), htpNone);
}
