// A board as a user sees it after logon: two user sheets, the second one in view with two
// framed windows, and a third window on the on-top sheet above them.

#include "tests/Core/Desktop/forms/ViewFixture.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gText = FakeClass(QStringLiteral("Text"));
// Its windows go to Item(0), the on-top sheet, even while another sheet is active.
TBaseChildClass gTicker = FakeClass(QStringLiteral("Ticker"), {cbAlwaysOnTop});

} // namespace

TEST(DesktopShots, BoardWithTwoSheetsAndThreeWindows) {
  BindText(gText);
  BindText(gTicker);
  TWidgetDesktop desktop(800, 520);
  desktop.Screen.setWindowTitle(QStringLiteral("Desktop"));
  desktop.Manager->Empty();
  TZOBoard* board = desktop.Manager->ActiveBoard();
  board->SetColor(0xFF506070);
  board->Item(1)->SetCaption(QStringLiteral("Orders"));
  TMDILayer* trading = board->Append(QStringLiteral("Trading"), 0);
  // Index() counts the on-top sheet too, so Trading is 2 here; activating it makes the order book
  // and the trades open there.
  board->SetActive(trading->Index());

  auto open = [&](const TBaseChildClass& clazz, const QString& caption, TRect bounds) {
    auto* window = dynamic_cast<TTextWindow*>(desktop.Manager->AppendChild(&clazz, {}, {}, true));
    window->SetCaption(caption);
    window->Label->setText(caption);
    window->Frame()->SetLocation(bounds.Left, bounds.Top);
    window->Frame()->RequestSize(bounds.Width(), bounds.Height());
    window->Display();
    return window;
  };
  TTextWindow* book = open(gText, QStringLiteral("Order book"), TRect::Bounds(20, 20, 360, 260));
  TTextWindow* trades = open(gText, QStringLiteral("Trades"), TRect::Bounds(400, 20, 380, 300));
  TTextWindow* ticker = open(gTicker, QStringLiteral("Ticker"), TRect::Bounds(200, 250, 420, 150));

  EXPECT_EQ(book->Frame()->Layer(), trading);
  EXPECT_EQ(ticker->Frame()->Layer(), board->Item(0));
  EXPECT_EQ(desktop.Manager->Frames().size(), 3u);

  const QImage shot = Screenshot(desktop.Screen, QStringLiteral("desktop-board"));
  EXPECT_FALSE(shot.isNull());
  // Screen is not shown by the test body itself, and a child is not visible until its parents are,
  // so these checks come after the screenshot.
  EXPECT_TRUE(book->isVisible());
  EXPECT_TRUE(trades->isVisible());
  EXPECT_TRUE(ticker->isVisible());
  EXPECT_EQ(book->Frame()->Bounds(), TRect::Bounds(20, 20, 360, 260));
  // The on-top window lies over the sheet's windows where they overlap.
  const QPoint overlap(410, 300);
  // The point has to lie in both frames: Trades covers x 400 to 780 and y 20 to 320, Ticker x 200
  // to 620 and y 250 to 400, so (410, 300) is common to them, while the order book ends at x 380.
  EXPECT_EQ(desktop.Screen.childAt(overlap)->window(), desktop.Screen.window());
  QWidget* under = desktop.Screen.childAt(overlap);
  bool onTicker = false;
  // childAt gives the deepest widget, which may be a control inside the window, so the walk up the
  // parents looks for the window itself.
  for (QWidget* w = under; w; w = w->parentWidget())
    onTicker = onTicker || w == ticker;
  EXPECT_TRUE(onTicker);
}
