// The main window as a user first sees it (no session: both indicators red, no clock), and
// its status bar with both engines of the local exchange connected, then with the clearing
// engine's exchange gone; a trader's menus after the logon.

#include "tests/Core/MainForm/window/MainWindowFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr uint32_t kRed = 0xFFFF2B05;
constexpr uint32_t kGreen = 0xFF00FB9E;

// The indicator's fill as the screen shows it, a few pixels inside its left edge.
QRgb ShownFill(const QImage& shot, const QWidget& of, const QWidget& indicator) {
  return PixelAt(shot, of, indicator, QPoint(3, indicator.height() / 2));
}

} // namespace

TEST(MainWindowShots, EmptyWindowAndStatusBarConnectedAndClearingDropped) {
  TMainWindow window(true);
  TfmBaseMainView& view = *window.View;
  view.resize(720, 420);
  const QImage empty = Screenshot(view, QStringLiteral("main-window-empty"));
  EXPECT_EQ(ShownFill(empty, view, *view.SysTime()), QColor::fromRgba(kRed).rgb());
  EXPECT_EQ(ShownFill(empty, view, *view.SecondaryState()), QColor::fromRgba(kRed).rgb());

  ExchangeSim trading{FxMarketOptions()};
  auto clearing = std::make_unique<ExchangeSim>(FxMarketOptions());
  TempFolder logs("main-window-shot");
  // The fixture puts off the password change the exchange's logon reports.
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(window.ConnectBoth(trading, *clearing, logs.Path()));
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return view.SysTime()->Colors().Fill == kGreen &&
               view.SecondaryState()->Colors().Fill == kGreen && !view.SysTime()->text().isEmpty();
      },
      5000));
  QStatusBar& bar = *view.statusBar();
  const QImage connected = Screenshot(bar, QStringLiteral("main-window-status-connected"));
  EXPECT_EQ(ShownFill(connected, bar, *view.SysTime()), QColor::fromRgba(kGreen).rgb());
  EXPECT_EQ(ShownFill(connected, bar, *view.SecondaryState()), QColor::fromRgba(kGreen).rgb());

  clearing.reset();
  // Reconnecting first (yellow), then given up (red).
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->Ulso()->Secondary()->State() == mcsDisconnected; }, 20000));
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return view.SecondaryState()->Colors().Fill == kRed; }, 2000));
  const QImage dropped = Screenshot(bar, QStringLiteral("main-window-status-clearing-dropped"));
  EXPECT_EQ(ShownFill(dropped, bar, *view.SysTime()), QColor::fromRgba(kGreen).rgb());
  EXPECT_EQ(ShownFill(dropped, bar, *view.SecondaryState()), QColor::fromRgba(kRed).rgb());

  window.Core->Ulso()->Disconnect();
  core_test::PumpUntil([&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000);
}

// A trader's menus: no administration or classic table menu, and the tools menu with no
// separator left leading, trailing or doubled by the entries it lost.
TEST(MainWindowShots, TheTradersMenus) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  view.resize(720, 420);
  ExchangeSim trading{FxMarketOptions()};
  TempFolder logs("main-window-shot-rights");
  ASSERT_TRUE(
      window.LogOn(trading, logs.Path(), QStringLiteral("MU0001"), QStringLiteral("demo1")));
  Screenshot(view, QStringLiteral("main-window-trader-menus"));
  QMenu* tools = nullptr;
  for (QAction* top : view.menuBar()->actions()) {
    EXPECT_TRUE(!top->isVisible() || (top->menu()->objectName() != u"AdminMenu" &&
                                      top->menu()->objectName() != u"ClassicTableMenu"));
    if (top->isVisible() && top->menu()->objectName() == u"ToolsMenu")
      tools = top->menu();
  }
  ASSERT_NE(tools, nullptr);
  tools->popup(view.mapToGlobal(view.menuBar()->actionGeometry(tools->menuAction()).bottomLeft()));
  Screenshot(*tools, QStringLiteral("main-window-trader-tools-menu"));
  tools->hide();

  window.Core->Ulso()->Disconnect();
  core_test::PumpUntil([&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000);
}
