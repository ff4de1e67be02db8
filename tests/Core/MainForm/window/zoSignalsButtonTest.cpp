// The signals button on the real window: the signals toolbar holds it with the signals menu,
// whose entries, bold state and counts follow the signal manager, as do the button's text
// and its blink.

#include "Core/Signals/zoSignalsButton.h"
#include "Core/Signals/zoSignals.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Drives the signals button through the window's signal manager without any logon. Each test
// builds a window, registers an event for a local action with AppendEvent, raises it with
// SignalEvent, and reads the result off the button, its menu and the toolbar that is its parent.
// ClearEvents ends the active state but leaves the menu entry in place, while DeleteEvent takes
// the entry out. The action is declared after the window and so is destroyed before it, which is
// why its event is deleted before the test ends.
TEST(MainWindowView, TheSignalsButtonFollowsTheSignalManager) {
  tt_test::TMainWindow window;
  TSignalsButton* button = window.View->SignalsButton();
  ASSERT_NE(button, nullptr);
  auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->objectName(), QStringLiteral("SignalsToolbar"));
  EXPECT_EQ(button->text(), QStringLiteral("Signals"));
  QMenu* menu = button->SignalsMenu();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->objectName(), QStringLiteral("Schedule"));
  EXPECT_TRUE(menu->actions()[1]->isSeparator());

  TSignalManager& manager = *window.Core->SignalManager();
  TRvsContextAction deals;
  deals.SetName(QStringLiteral("ReceivedNegdeals"));
  deals.SetCaption(QStringLiteral("Received Deals"));
  ASSERT_TRUE(manager.AppendEvent(&deals, csBothActiveTotal, nullptr, 100, spNone, true));
  manager.SignalEvent(&deals, nullptr, false);
  ASSERT_EQ(menu->actions().size(), 3);
  // Event entries follow the two fixed ones, "Schedule" and the separator, so the first event sits
  // at index 2.
  QAction* entry = menu->actions()[2];
  EXPECT_EQ(entry->text(), QStringLiteral("Received Deals: \t1/1"));
  EXPECT_TRUE(entry->font().bold());
  EXPECT_EQ(button->text(), QStringLiteral("Signals: 1"));

  // The session timer's ticks blink the toolbar.
  manager.UpdateMenu(false);
  // Each of these UpdateMenu calls flips the fill, so their number matters: the first turns it on,
  // the second off.
  EXPECT_TRUE(bar->autoFillBackground());
  EXPECT_EQ(bar->palette().color(QPalette::Window), QColor::fromRgba(0xFFFF2B05));
  manager.UpdateMenu(false);
  EXPECT_FALSE(bar->autoFillBackground());

  manager.ClearEvents();
  EXPECT_EQ(button->text(), QStringLiteral("Signals"));
  EXPECT_FALSE(menu->actions()[2]->font().bold());
  manager.DeleteEvent(&deals);
  EXPECT_EQ(menu->actions().size(), 2);
}

TEST(MainWindowView, TheSignalsButtonShowsThePictureOfTheLatestSignal) {
  tt_test::TMainWindow window;
  TSignalsButton* button = window.View->SignalsButton();
  ASSERT_NE(button, nullptr);
  // The action below uses image index 3, so the list must hold at least four pictures; the loop
  // adds just the missing ones.
  while (window.View->Images().Count() < 4) {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    window.View->Images().AddBitmap(QIcon(picture));
  }
  // Pictures in the list give the button no icon by themselves; it comes with the signal.
  EXPECT_TRUE(button->icon().isNull());
  TSignalManager& manager = *window.Core->SignalManager();
  TRvsContextAction deals;
  deals.SetName(QStringLiteral("ReceivedNegdeals"));
  deals.SetCaption(QStringLiteral("Received Deals"));
  deals.SetImageIndex(3);
  ASSERT_TRUE(manager.AppendEvent(&deals, csBothActiveTotal, nullptr, 100, spNone, true));
  manager.SignalEvent(&deals, nullptr, false);
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_FALSE(button->SignalsMenu()->actions().back()->icon().isNull());
  // Nothing active: the button is text only again.
  manager.ClearEvents();
  EXPECT_TRUE(button->icon().isNull());
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
  manager.DeleteEvent(&deals);
}

} // namespace
