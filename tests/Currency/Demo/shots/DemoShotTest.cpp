// The terminal's main window as scripts/run shows it on a display: opened over the display's
// work area, logged on to both engines of the local exchange, the server clock running, the
// first start's desktop with the securities, order book, orders, trades and all-trades windows
// where the desktop's file puts them; saved as screenshots/first-start-<display>.png when the
// desktop has loaded and screenshots/demo-<display>.png with the market in it. The test runs
// on displays of 1280x1024, 1280x800 and 1680x1050.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QScreen>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <map>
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
  TCurrencyShell& shell = run.Start(QSize());
  TfmBaseMainView& view = shell.View();
  const QRect workArea = view.screen()->availableGeometry();
  const QString display = QStringLiteral("%1x%2").arg(workArea.width()).arg(workArea.height());
  EXPECT_EQ(view.frameGeometry().size(), workArea.size());
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return run.Online() && view.SysTime()->Colors().Fill == kGreen &&
               view.SecondaryState()->Colors().Fill == kGreen && !view.SysTime()->text().isEmpty();
      },
      60000));
  // The first start's desktop: every window inside the desktop, none over another, each in
  // its place beside the others as the file has them.
  TfmMain& core = shell.Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return PlacedWindows(core).size() == 5; }, 20000));
  const std::vector<TPlacedWindow> placed = PlacedWindows(core);
  EXPECT_EQ(DesktopFaults(placed).join(u'\n').toStdString(), "");
  std::map<QString, TRect> at;
  for (const TPlacedWindow& window : placed) {
    at[window.Code] = window.Rect;
    EXPECT_EQ(window.Area.Size(), TSize(view.Desktop()->width(), view.Desktop()->height()));
    // Readable: room for a few rows of a table.
    EXPECT_GE(window.Rect.Height(), 150) << window.Code.toStdString();
  }
  const TRect book = at[QStringLiteral("Orderbook")];
  const TRect secs = at[QStringLiteral("Secs")];
  const TRect orders = at[QStringLiteral("Orders")];
  const TRect allTrades = at[QStringLiteral("AllTrades")];
  const TRect trades = at[QStringLiteral("Trades")];
  EXPECT_EQ(book.TopLeft(), TPoint(0, 0));
  EXPECT_EQ(secs.Left, book.Right);
  EXPECT_EQ(orders.Top, secs.Bottom);
  EXPECT_EQ(allTrades.Top, book.Bottom);
  EXPECT_EQ(trades.Left, allTrades.Right);
  // The right-hand and bottom windows reach the desktop's edges.
  for (const TRect& r : {secs, orders, trades})
    EXPECT_EQ(r.Right, view.Desktop()->width());
  for (const TRect& r : {allTrades, trades})
    EXPECT_EQ(r.Bottom, view.Desktop()->height());
  Screenshot(view, QStringLiteral("first-start-") + display);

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
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  TfrBaseBrowse* orderbook = BrowseWindow(core, QStringLiteral("Orderbook"));
  ASSERT_TRUE(securities && orderbook);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return !WindowRows(securities).isEmpty() && !WindowRows(orderbook).isEmpty(); },
      20000));
  const QStringList levels = WindowRows(orderbook);
  EXPECT_TRUE(core_test::PumpUntil([&] { return WindowRows(orderbook) != levels; }, 60000));
  // Nothing moved while the market filled the windows.
  EXPECT_EQ(DesktopFaults(PlacedWindows(core)).join(u'\n').toStdString(), "");
  for (const TPlacedWindow& window : PlacedWindows(core))
    EXPECT_EQ(window.Rect, at[window.Code]) << window.Code.toStdString();
  const QImage shot = Screenshot(view, QStringLiteral("demo-") + display);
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
