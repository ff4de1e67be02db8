// The terminal's main window as scripts/run shows it on a display: logged on to both engines
// of the local exchange, the server clock running, the first start's desktop with the
// securities, order book, orders, trades and all-trades windows; saved as
// screenshots/demo.png.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QStatusBar>

#include <gtest/gtest.h>

#include <set>

using namespace tt_test;

namespace {

constexpr uint32_t kGreen = 0xFF00FB9E;

} // namespace

TEST(DemoShots, MainWindowLoggedOnToTheLocalExchange) {
  TDemoRun run;
  // The password notice of the logon is put off.
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  TfmBaseMainView& view = shell.View();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return run.Online() && view.SysTime()->Colors().Fill == kGreen &&
               view.SecondaryState()->Colors().Fill == kGreen && !view.SysTime()->text().isEmpty();
      },
      60000));
  // The first start's desktop with the market in its tables.
  TRvsStore* store = shell.Core().Store();
  const auto rows = [&](const char* name) {
    TRvsTable* table = store->Tables()->FindTable(QString::fromLatin1(name));
    return table ? table->DefaultView()->Count() : 0;
  };
  ASSERT_TRUE(core_test::PumpUntil([&] { return rows("SECURITIES") > 0 && rows("ALL_TRADES") > 0; },
                                   20000));
  // The securities window with its rows, and the order book with its levels after a
  // refresh has changed them.
  TfmMain& core = shell.Core();
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  TfrBaseBrowse* book = BrowseWindow(core, QStringLiteral("Orderbook"));
  ASSERT_TRUE(securities && book);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return !WindowRows(securities).isEmpty() && !WindowRows(book).isEmpty(); }, 20000));
  const QStringList levels = WindowRows(book);
  EXPECT_TRUE(core_test::PumpUntil([&] { return WindowRows(book) != levels; }, 60000));
  const QImage shot = Screenshot(view, QStringLiteral("demo"));
  EXPECT_EQ(shot.size(), view.size() * shot.devicePixelRatio());
  // Not blank: menus, tool bars, the desktop and the status bar's texts and indicators.
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2)
      colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 16u);
  EXPECT_EQ(PixelAt(shot, view, *view.SysTime(), QPoint(3, view.SysTime()->height() / 2)),
            QColor::fromRgba(kGreen).rgb());

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return shell.Core().ConnectionState() == mcsDisconnected && !view.isVisible(); },
      20000));
}
