// The market makers' statistics in the terminal logged on to the local exchange: the module
// made at start-up, its windows open to the exchange administrator, and the market maker's
// breach of its obligations flagged, signalled and coloured in the window, then cleared when
// it keeps them again.

#include "tests/Currency/Demo/MMStatsDemo.h"

#include "Currency/fqOrderActions.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The pixels of the window's table in the breach colour, every column in view.
int BreachPixels(TfrBaseBrowse* window) {
  window->resize(1800, 200);
  const QImage image = window->grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF2B05)
        ++count;
  return count;
}

} // namespace

TEST(MMStatsLogon, AMarketMakersBreachIsSignalledColouredAndCleared) {
  TMMStatsDemo demo;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(demo.Start(dialogs));
  TfmMain& core = demo.Core();
  TmdlMMStats* module = demo.Module();
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(core.ActionAccessible(module->MMStats()));
  EXPECT_TRUE(module->MMStatsExtAvailable());
  // The two windows the edition uses are in its list; the others stay unavailable.
  EXPECT_EQ(module->Browsers().size(), 2u);
  EXPECT_FALSE(core.ActionAccessible(module->MMStatsChamp()));
  ASSERT_NE(core.GetSignalMMStats(), nullptr);
  EXPECT_TRUE(core.GetSignalMMStats()->Visible);
  EXPECT_TRUE(core.GetSignalMMStats()->Enabled);
  // The statistics window just opened is active, and shows securities to the order actions.
  EXPECT_TRUE(DesktopActiveWindow(core).MMStatsWindow);
  ASSERT_NE(module->MMStatsTable(), nullptr);
  EXPECT_EQ(module->MMStatsTable()->Table(), demo.Table());
  EXPECT_EQ(module->MMStatsTable()->cBreach, nullptr) << "the layout with SECBREACHED";

  // UPDATETIME moves while LEFTKEEPTIME stands: breached, counted by the signal, coloured.
  ASSERT_TRUE(core_test::PumpUntil([&] { return demo.Breached() && demo.Signalled() == 1; }, 30000))
      << "breached " << demo.Breached() << ", signalled " << demo.Signalled();
  const int breachedPixels = BreachPixels(demo.Window());
  // LEFTKEEPTIME moves too: the breach is cleared and the row forgotten by the signal.
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return !demo.Breached() && demo.Signalled() == 0; }, 30000))
      << "breached " << demo.Breached() << ", signalled " << demo.Signalled();
  const int keptPixels = BreachPixels(demo.Window());
  // The CNY/RUB spread above its limit stays coloured all the time.
  EXPECT_GT(keptPixels, 0);
  EXPECT_GT(breachedPixels, keptPixels);
  // And the next breach comes back.
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return demo.Breached() && demo.Signalled() == 1; }, 30000));
}

// In the breach-time layout the exchange's BREACHFLAG signals the row, and the terminal keeps
// its breach time running from when the breach began on the trading system's clock.
TEST(MMStatsLogon, TheBreachTimeRunsInTheBreachTimeLayout) {
  TMMStatsDemo demo("mmstats-classic", 2);
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(demo.Start(dialogs));
  TMMStatsTable* helper = demo.Module()->MMStatsTable();
  ASSERT_NE(helper, nullptr);
  EXPECT_NE(helper->cBreach, nullptr);
  EXPECT_EQ(helper->cLeftKeepTime, nullptr);
  TRvsRecord* row = demo.QuotedRow();
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->GetIsNullN(QStringLiteral("BREACHTIME0")));
  EXPECT_EQ(demo.Signalled(), 1);
  const auto breachTime = [&] {
    return VarToDateTime(row->GetDataN(QStringLiteral("TOTALBREACHTIME"))).Value * 86400;
  };
  // Five minutes when it came; a second more at a later tick of the session timer.
  EXPECT_TRUE(core_test::PumpUntil([&] { return breachTime() >= 301; }, 20000)) << breachTime();
  EXPECT_LT(breachTime(), 400);
}
