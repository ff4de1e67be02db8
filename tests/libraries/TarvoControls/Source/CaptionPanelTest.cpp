// The caption panel over real widgets: its bar and buttons, double clicks, close actions,
// status changes inside a parent, the size limit, flashing and what it paints.

#include "libraries/TarvoControls/Source/CaptionPanel.h"
#include "libraries/TarvoControls/Source/TarvoTabSheet.h"

#include "Platform/Ui/ImageList.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a caption panel inside a real host window with hand-made mouse events and checks its
// bounds, status, layout and painted pixels. The fixture builds a 200 by 150 panel in a 500 by 400
// host, and the mouse helpers send press, move, double click and release straight to a widget.
// Points to click come from the panel's own layout, so they follow the bar when it moves or
// changes size. Closing frees the panel through a deferred delete, so a test has to flush those
// events before it looks at the guarded pointer. Other tests call the panel directly to flash,
// minimise, colour or close it.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  // The same point serves as the local and the scene position; the global one is worked out from
  // where the widget stands now. After a panel has moved, the same local point therefore gives
  // another global position.
  const QPointF at(local);
  QMouseEvent event(type, at, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  // Delivery is synchronous and skips Qt's own hit testing, so the handlers have run when this
  // returns and the named widget gets the event even where a child covers the point.
  QApplication::sendEvent(widget, &event);
}

// The last argument is the button state after the event: left held after the press, nothing held
// after the release.
void Click(QWidget* widget, QPoint local) {
  SendMouse(widget, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// What a widget receives of a double click: press, release, double click, release.
void DoubleClick(QWidget* widget, QPoint local) {
  // Qt does not derive a double click from events sent this way, so the sequence is spelled out.
  // The leading click is complete in itself, which is why a handler for single clicks also fires
  // once during a double click.
  Click(widget, local);
  SendMouse(widget, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// Layout rectangles are in the panel's own coordinates, so the centre can be passed on as a local
// mouse position.
QPoint CentreOf(const TRect& rect) {
  return ToQRect(rect).center();
}

// A null receiver means the pending deletes of all objects. Without this call a panel closed in a
// test would stay alive, as the test body does not return to the event loop by itself.
void FlushDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// QColor::rgb() returns an opaque value whatever the alpha was, which makes it comparable with a
// pixel of an opaque image.
QRgb Rgb(TAlphaColor color) {
  return QColor::fromRgba(color).rgb();
}

// The host owns the panel as its child. A test may also free the panel early: the QPointer then
// turns null, and the host no longer has it to delete.
class CaptionPanel : public testing::Test {
 protected:
  void SetUp() override {
    fHost.resize(500, 400);
    fPanel = new TCaptionPanel(&fHost);
    // Left, top, right, bottom: 200 wide and 150 high. The pixel positions and drag points in the
    // tests rely on this size.
    fPanel->SetBoundsRect({50, 40, 250, 190});
    fPanel->SetCaption(QStringLiteral("Quotes"));
    // Shown after the panel is created, so the panel becomes visible together with the host.
    // Widgets added later in a test need their own show().
    fHost.show();
  }

  QWidget fHost;
  QPointer<TCaptionPanel> fPanel;
};

} // namespace

TEST_F(CaptionPanel, ANewPanelHasOnlyTheCloseButton) {
  const TCaptionLayout layout = fPanel->Layout();
  EXPECT_FALSE(layout.Buttons[hbClose].IsEmpty());
  EXPECT_TRUE(layout.Buttons[hbMaximize].IsEmpty());
  EXPECT_TRUE(layout.Buttons[hbMinimize].IsEmpty());
  EXPECT_EQ(fPanel->Header().HeaderSize(), 21);
  EXPECT_EQ(fPanel->Padding(), (TPadding{8, 8, 8, 8}));
  EXPECT_EQ(fPanel->StyleLookup(), "backgroundstyle");
  EXPECT_EQ(fPanel->Status(), wsNormal);
  // Padding of 8 on each side plus the 21 pixel bar: the top is 8 + 21 = 29, the right 200 - 8 =
  // 192, the bottom 150 - 8 = 142. With the tiny bar of 5 the top becomes 13.
  EXPECT_EQ(fPanel->GetClientRect(), TRect(8, 29, 192, 142));
  EXPECT_EQ(fPanel->MinWinSize(), TSize(38, 37));
  fPanel->Header().SetTinySize(true);
  EXPECT_EQ(fPanel->Header().HeaderSize(), 5);
  EXPECT_EQ(fPanel->GetClientRect(), TRect(8, 13, 192, 142));
}

TEST_F(CaptionPanel, ButtonsMaximiseMinimiseRestoreAndClose) {
  fPanel->Header().SetButtons({hbClose, hbMaximize, hbMinimize});
  const TRect normal = fPanel->BoundsRect();
  // The layout is asked again before each click, because the buttons move when the panel changes
  // size.
  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbMaximize]));
  EXPECT_EQ(fPanel->Status(), wsMaximized);
  EXPECT_EQ(fPanel->BoundsRect(), TRect(0, 0, 500, 400));
  EXPECT_EQ(fPanel->NormalRect(), normal);
  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbMaximize]));
  EXPECT_EQ(fPanel->Status(), wsNormal);
  EXPECT_EQ(fPanel->BoundsRect(), normal);

  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbMinimize]));
  EXPECT_EQ(fPanel->Status(), wsMinimized);
  // Minimising a panel with a top bar keeps the width and cuts the height to the minimum of 37,
  // which is 8 + 21 + 8, so the bottom is 40 + 37 = 77.
  EXPECT_EQ(fPanel->BoundsRect(), TRect(50, 40, 250, 77));
  EXPECT_EQ(fPanel->NormalRect(), normal);
  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbMinimize]));
  EXPECT_EQ(fPanel->BoundsRect(), normal);

  // A press that leaves the button before the release is no click.
  SendMouse(fPanel, QEvent::MouseButtonPress, CentreOf(fPanel->Layout().Buttons[hbClose]),
            Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(fPanel->PressedButton(), int(hbClose));
  SendMouse(fPanel, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
  FlushDeferredDeletes();
  ASSERT_NE(fPanel, nullptr);

  // A disabled header ignores its buttons.
  fPanel->Header().SetEnabled(false);
  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbClose]));
  FlushDeferredDeletes();
  ASSERT_NE(fPanel, nullptr);
  fPanel->Header().SetEnabled(true);
  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbClose]));
  EXPECT_NE(fPanel, nullptr); // freed after the current event, not inside it
  FlushDeferredDeletes();
  EXPECT_EQ(fPanel, nullptr);
}

TEST_F(CaptionPanel, LeftBarButtonsAreHitWhereTheyArePainted) {
  fPanel->Header().SetButtons({hbClose, hbMaximize});
  fPanel->Header().SetPosition(hpLeft);
  EXPECT_EQ(fPanel->GetClientRect(), TRect(29, 8, 192, 142));
  // With the bar on the left the 21 pixels are taken from the width: the bar ends at 8 + 21 = 29,
  // so a button inside it stays below 30.
  const TRect maximize = fPanel->Layout().Buttons[hbMaximize];
  EXPECT_LT(maximize.Right, 30); // up the left edge
  Click(fPanel, CentreOf(maximize));
  EXPECT_EQ(fPanel->Status(), wsMaximized);
}

TEST_F(CaptionPanel, DoubleClicks) {
  QTemporaryDir folder;
  QImage strip(16, 16, QImage::Format_ARGB32);
  strip.fill(Qt::darkGreen);
  const QString path = folder.filePath(QStringLiteral("icon.png"));
  ASSERT_TRUE(strip.save(path));
  TImageList images;
  images.AddStrip(path);
  fPanel->SetImages(&images);
  fPanel->SetImageIndex(0);
  fPanel->Header().SetButtons({hbClose, hbMaximize});
  // Both points belong to the normal size. The icon point stays usable further down because the
  // panel is back at its old bounds by then; the text centre is taken afresh while the panel is
  // maximised.
  const QPoint icon = CentreOf(fPanel->Layout().Icon);
  const QPoint text = CentreOf(fPanel->Layout().Text);
  ASSERT_FALSE(fPanel->Layout().Icon.IsEmpty());

  // Elsewhere: maximise, then restore.
  const TRect normal = fPanel->BoundsRect();
  DoubleClick(fPanel, text);
  EXPECT_EQ(fPanel->Status(), wsMaximized);
  DoubleClick(fPanel, CentreOf(fPanel->Layout().Text));
  EXPECT_EQ(fPanel->Status(), wsNormal);
  EXPECT_EQ(fPanel->BoundsRect(), normal);

  // The icon with its own handler: one click is told, a double click closes nothing.
  int iconClicks = 0;
  fPanel->OnIconClick = [&](TCustomCaptionPanel&) { ++iconClicks; };
  Click(fPanel, icon);
  EXPECT_EQ(iconClicks, 1);
  EXPECT_FALSE(fPanel->IsDragging());
  DoubleClick(fPanel, icon);
  FlushDeferredDeletes();
  ASSERT_NE(fPanel, nullptr);
  EXPECT_EQ(iconClicks, 2); // the first click of the pair, not the double click

  // With no handler set, a double click on the icon closes the panel, and the default action frees
  // it.
  fPanel->OnIconClick = nullptr;
  DoubleClick(fPanel, icon);
  FlushDeferredDeletes();
  EXPECT_EQ(fPanel, nullptr);
}

TEST_F(CaptionPanel, CloseActions) {
  std::vector<TCloseAction> asked;
  TCloseAction answer = caNone;
  // The handler gets the action by reference, already set to caFree, and may replace it. Answering
  // caNone cancels the close, so the panel stays alive and visible.
  fPanel->OnClose = [&](TCustomCaptionPanel&, TCloseAction& action) {
    asked.push_back(action);
    action = answer;
  };
  fPanel->Close();
  FlushDeferredDeletes();
  ASSERT_NE(fPanel, nullptr);
  EXPECT_TRUE(fPanel->isVisible());
  EXPECT_EQ(asked, std::vector<TCloseAction>{caFree});

  answer = caMinimize;
  fPanel->Close();
  EXPECT_EQ(fPanel->Status(), wsMinimized);
  answer = caHide;
  fPanel->Close();
  EXPECT_FALSE(fPanel->isVisible());
  answer = caFree;
  fPanel->Close();
  FlushDeferredDeletes();
  EXPECT_EQ(fPanel, nullptr);
}

TEST_F(CaptionPanel, APanelOnTheBottomOrRightEdgeKeepsIt) {
  fHost.setContentsMargins(4, 4, 4, 4); // the available space is inside them
  fPanel->SetBoundsRect({50, 196, 250, 396});
  fPanel->Minimize();
  // The panel's bottom lies on the edge of the available space, 400 - 4 = 396, so minimising moves
  // the top down to 396 - 37 = 359 instead of pulling the bottom up.
  EXPECT_EQ(fPanel->BoundsRect(), TRect(50, 359, 250, 396));
  fPanel->Restore();
  EXPECT_EQ(fPanel->BoundsRect(), TRect(50, 196, 250, 396));
  fPanel->Maximize();
  EXPECT_EQ(fPanel->BoundsRect(), TRect(4, 4, 496, 396));
  fPanel->Restore();

  fPanel->Header().SetPosition(hpLeft);
  fPanel->SetBoundsRect({296, 40, 496, 190});
  fPanel->Minimize();
  // The same rule sideways: a left bar shrinks the width to 37, and the right edge at 496 stays,
  // which puts the left edge at 459.
  EXPECT_EQ(fPanel->BoundsRect(), TRect(459, 40, 496, 190));
  fPanel->Restore();
  EXPECT_EQ(fPanel->BoundsRect(), TRect(296, 40, 496, 190));
}

TEST_F(CaptionPanel, ResizingStopsAtMinWinSize) {
  const TSize minimum = fPanel->MinWinSize();
  // The delta is applied in global coordinates and mapped back before the move is sent, while the
  // panel still stands where it was pressed. The release carries no new distance, so the move
  // alone has to settle the bounds.
  const auto drag = [&](QPoint from, QPoint delta) {
    SendMouse(fPanel, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(fPanel, QEvent::MouseMove, fPanel->mapFromGlobal(fPanel->mapToGlobal(from) + delta),
              Qt::NoButton, Qt::LeftButton);
    SendMouse(fPanel, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
  };
  drag({196, 146}, {-300, -300}); // the right-bottom corner
  EXPECT_EQ(fPanel->BoundsRect(), TRect::Bounds(50, 40, minimum.Width, minimum.Height));

  fPanel->SetBoundsRect({50, 40, 250, 190});
  // Unlimited, the left edge would go to 50 + 400 = 450, past the right one. It stops at 250 - 38
  // = 212.
  drag({3, 60}, {400, 0}); // the left edge: stops with the right edge in place
  EXPECT_EQ(fPanel->BoundsRect(), TRect(250 - minimum.Width, 40, 250, 190));

  // Code goes through the same limit, and a maximised panel does not resize by its frame.
  fPanel->SetBoundsRect({10, 10, 11, 11});
  EXPECT_EQ(fPanel->BoundsRect(), TRect::Bounds(10, 10, minimum.Width, minimum.Height));
  fPanel->Maximize();
  drag({2, 100}, {50, 0});
  EXPECT_EQ(fPanel->BoundsRect(), TRect(0, 0, 500, 400));
}

TEST_F(CaptionPanel, EveryBoundsChangeIsAdjustedFirst) {
  std::vector<TRect> proposed;
  // The handler changes the proposed rectangle in place. A left edge of 57 has remainder 7, so the
  // rectangle shifts by -7 to 50 and keeps its width.
  fPanel->OnAdjust = [&](TCustomCaptionPanel&, TRect& bounds) {
    proposed.push_back(bounds);
    bounds.Offset(-(bounds.Left % 10), 0); // snaps the left edge to tens
  };
  fPanel->SetBoundsRect({57, 40, 257, 190});
  EXPECT_EQ(fPanel->BoundsRect(), TRect(50, 40, 250, 190));
  SendMouse(fPanel, QEvent::MouseButtonPress, {100, 80}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(fPanel, QEvent::MouseMove, {113, 85}, Qt::NoButton, Qt::LeftButton);
  SendMouse(fPanel, QEvent::MouseButtonRelease, {113, 85}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(fPanel->BoundsRect(), TRect(60, 45, 260, 195));
  fPanel->Maximize();
  // One proposal each for the direct call, the mouse move and the maximising; press and release
  // propose nothing. The move of 13 and 5 pixels proposes 63, 45, and the handler turns the 63
  // into 60.
  ASSERT_EQ(proposed.size(), 3u);
  EXPECT_EQ(proposed[1], TRect(63, 45, 263, 195));
  EXPECT_EQ(proposed[2], TRect(0, 0, 500, 400));
}

TEST_F(CaptionPanel, FlashTicks) {
  fPanel->Flash(true);
  EXPECT_TRUE(fPanel->Flashing());
  // Without the focus a flash has five ticks. One is used up inside Flash(true), which leaves four
  // for the loop below and a total of five.
  EXPECT_EQ(fPanel->FlashCount(), 4); // the first tick ran at once
  int ticks = 1;
  while (fPanel->Flashing()) {
    fPanel->FlashTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(fPanel->LooksActive());

  // With the focus of the active window inside: six ticks, the look alternating.
  auto* edit = new QLineEdit(fPanel);
  edit->move(20, 40);
  // The host is already on screen, so a child made now stays hidden until shown, and a hidden
  // widget cannot take the focus.
  edit->show();
  fHost.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fHost));
  edit->setFocus();
  ASSERT_EQ(fPanel->Activity(), acComplete);
  fPanel->Flash(true);
  ticks = 1;
  bool looks = fPanel->LooksActive();
  EXPECT_FALSE(looks);
  while (fPanel->Flashing()) {
    fPanel->FlashTick();
    ++ticks;
    // The first tick makes the panel look inactive and each later one inverts the look, so the
    // sixth ends on active, the panel's true state.
    EXPECT_NE(fPanel->LooksActive(), looks);
    looks = fPanel->LooksActive();
  }
  EXPECT_EQ(ticks, 6);
  EXPECT_TRUE(fPanel->LooksActive());

  fPanel->Flash(true);
  fPanel->Flash(false);
  EXPECT_EQ(fPanel->FlashCount(), 0);
  EXPECT_FALSE(fPanel->Flashing());
}

TEST_F(CaptionPanel, TheFlashTimerRunsOnItsOwn) {
  fPanel->Flash(true);
  // qWaitFor keeps the event loop running, so the timer can tick without any call to FlashTick().
  // The flash must end within three seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fPanel->Flashing(); }, 3000));
  EXPECT_EQ(fPanel->FlashCount(), 0);
}

// The bar is filled with the header's colour when one is set, and nothing else is drawn over
// the panel: no fill of another colour and no diagonal stroke.
TEST_F(CaptionPanel, PaintHeaderFillsTheBarWithTheHeadersColourOnly) {
  QPalette palette = fHost.palette();
  palette.setColor(QPalette::Window, Qt::white);
  fHost.setPalette(palette);
  const QImage plain = fPanel->grab().toImage();
  EXPECT_EQ(plain.pixel(60, 12), Rgb(kInactivePanelColor)); // the bar shows the panel's look
  EXPECT_EQ(plain.pixel(50, 50), QColor(Qt::white).rgb());  // the client area the host's

  fPanel->Header().SetColor(0xFF203040);
  const QImage coloured = fPanel->grab().toImage();
  EXPECT_EQ(coloured.pixel(60, 12), Rgb(0xFF203040));
  // Padding and bar together span the rows 8 to 28, so row 25 is still in the bar. The comparison
  // below starts at row 30, clear of it.
  EXPECT_EQ(coloured.pixel(12, 25), Rgb(0xFF203040));
  for (int d = 0; d < 100; d += 5) {
    SCOPED_TRACE(d);
    EXPECT_NE(coloured.pixel(d, d), QColor(0xFF, 0xA5, 0x00).rgb());
  }
  // Beyond the bar the panel looks exactly as without a header colour.
  EXPECT_EQ(coloured.copy(0, 30, 200, 120), plain.copy(0, 30, 200, 120));
  EXPECT_EQ(coloured.pixel(3, 3), Rgb(kInactivePanelColor)); // the frame is not filled
}

TEST_F(CaptionPanel, BackgroundOfTheNearestAncestor) {
  auto* framed = new TBorderPanel(&fHost);
  framed->setGeometry(260, 10, 230, 200);
  framed->SetColor(0xFF336699);
  auto* inner = new TCaptionPanel(framed);
  inner->SetBoundsRect({10, 10, 200, 150});
  EXPECT_EQ(inner->BackgroundColor(), 0xFF336699u);
  EXPECT_EQ(inner->grab().toImage().pixel(50, 60), Rgb(0xFF336699));
  // A colour of 0 counts as none: the search goes on past the framed panel to the host's palette.
  // The panel's own colour, set next, wins over both.
  framed->SetColor(0);
  EXPECT_EQ(inner->BackgroundColor(), fHost.palette().color(QPalette::Window).rgba());
  inner->SetColor(0xFF00FF00);
  EXPECT_EQ(inner->grab().toImage().pixel(50, 60), Rgb(0xFF00FF00));
  TCaptionPanel loose;
  // With no parent there is nothing to take a colour from, and the result is 0.
  EXPECT_EQ(loose.BackgroundColor(), 0u);
}

TEST_F(CaptionPanel, RedFrameLiesOverTheChildren) {
  // The child covers the whole panel and fills its own background, so a frame painted by the panel
  // beneath its children would not show in the grab.
  auto* child = new QWidget(fPanel);
  child->setAutoFillBackground(true);
  child->setGeometry(0, 0, 200, 150);
  fPanel->SetRedFrame(true);
  QImage shot = fPanel->grab().toImage();
  EXPECT_EQ(shot.pixel(0, 70), Rgb(kRedFrameColor));
  EXPECT_EQ(shot.pixel(199, 149), Rgb(kRedFrameColor));
  Click(fPanel, {100, 1}); // clicks go through the frame
  fPanel->SetRedFrame(false);
  shot = fPanel->grab().toImage();
  EXPECT_NE(shot.pixel(0, 70), Rgb(kRedFrameColor));
}

TEST_F(CaptionPanel, DragByTheBodyButNotWhenMaximised) {
  SendMouse(fPanel, QEvent::MouseButtonPress, {100, 15}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(fPanel, QEvent::MouseMove, {120, 25}, Qt::NoButton, Qt::LeftButton);
  SendMouse(fPanel, QEvent::MouseButtonRelease, {120, 25}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(fPanel->BoundsRect(), TRect(70, 50, 270, 200));
  // The new set leaves out the option to move, so the same gesture that shifted the panel by 20
  // and 10 now changes nothing.
  fPanel->SetOptions({poSizeable});
  SendMouse(fPanel, QEvent::MouseButtonPress, {100, 15}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(fPanel, QEvent::MouseMove, {120, 25}, Qt::NoButton, Qt::LeftButton);
  SendMouse(fPanel, QEvent::MouseButtonRelease, {120, 25}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(fPanel->BoundsRect(), TRect(70, 50, 270, 200));
}

TEST_F(CaptionPanel, FreeingAFocusedFlashingPanelLeavesNothingBehind) {
  auto* other = new TCaptionPanel(&fHost);
  other->SetBoundsRect({260, 40, 460, 190});
  auto* otherEdit = new QLineEdit(other);
  otherEdit->move(20, 40);
  auto* edit = new QLineEdit(fPanel);
  edit->move(20, 40);
  fHost.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fHost));
  otherEdit->show();
  edit->show();
  edit->setFocus();
  ASSERT_EQ(fPanel->Activity(), acComplete);
  // The panel is closed at its most entangled: the focus is inside it and the flash is still
  // running when the deferred delete arrives.
  fPanel->Flash(true);
  Click(fPanel, CentreOf(fPanel->Layout().Buttons[hbClose]));
  FlushDeferredDeletes();
  ASSERT_EQ(fPanel, nullptr);
  // The focus left with the panel; the other panel's activator still works.
  otherEdit->setFocus();
  EXPECT_EQ(other->Activity(), acComplete);
  // The freed panel has taken its listener with it, so one remains for the other panel. Once that
  // is deleted too, the shared monitor itself must be gone.
  EXPECT_EQ(TFocusMonitor::ListenerCount(), 1);
  delete other;
  EXPECT_FALSE(TFocusMonitor::Exists());
}

TEST(TarvoTabSheet, PagesAreKnownByTheirClass) {
  QTabWidget tabs;
  tabs.addTab(new TTarvoTabSheet, QStringLiteral("General"));
  tabs.addTab(new QWidget, QStringLiteral("Other"));
  EXPECT_NE(qobject_cast<TTarvoTabSheet*>(tabs.widget(0)), nullptr);
  EXPECT_EQ(qobject_cast<TTarvoTabSheet*>(tabs.widget(1)), nullptr);
}
