// The main window logged on to the local exchange after the trader clicked into All Trades:
// its caption is the highlighted one and the commands act on it; saved as
// screenshots/demo-active-window.png.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/CaptionPanelModel.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

void ClickFirstRow(TfrBaseBrowse* window) {
  const TRect cell = window->Grid->DataGrid().GetActualCellBounds(TPoint{0, 0});
  QTest::mouseClick(window->Grid->viewport(), Qt::LeftButton, {},
                    QPoint(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2));
}

// The colour of the window's frame just inside its border, drawn on its own.
QRgb FrameColour(TfrBaseBrowse* window) {
  auto* frame = dynamic_cast<QWidget*>(window->Frame()->View());
  return frame ? frame->grab().toImage().pixel(2, 2) : 0;
}

} // namespace

TEST(DemoShots, TheClickedWindowIsHighlighted) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TCurrencyShell& shell = run.Shell();
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        TfrBaseBrowse* trades = BrowseWindow(core, QStringLiteral("AllTrades"));
        TfrBaseBrowse* secs = BrowseWindow(core, QStringLiteral("Secs"));
        return trades && secs && !WindowRows(trades).isEmpty() && !WindowRows(secs).isEmpty();
      },
      30000));
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  TfrBaseBrowse* secs = BrowseWindow(core, QStringLiteral("Secs"));
  TfrBaseBrowse* trades = BrowseWindow(core, QStringLiteral("AllTrades"));
  ClickFirstRow(secs);
  ClickFirstRow(trades);
  ASSERT_EQ(core.MDIManager()->ActiveChild(), trades);
  Screenshot(view, QStringLiteral("demo-active-window"));
  EXPECT_EQ(FrameColour(trades), QColor::fromRgba(kActivePanelColor).rgb());
  EXPECT_EQ(FrameColour(secs), QColor::fromRgba(kInactivePanelColor).rgb());

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !view.isVisible(); }, 20000));
}
