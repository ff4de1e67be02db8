// The market makers' statistics window while the market maker breaches its obligations: the
// kept-time cells of its USD/RUB row and the CNY/RUB spread above its limit in the breach
// colours; saved as screenshots/mmstats-breaches.png.

#include "tests/Currency/Demo/MMStatsDemo.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

using namespace tt_test;

TEST(MMStatsShots, TheStatisticsWithBreaches) {
  TMMStatsDemo demo;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(demo.Start(dialogs, QSize(1400, 700)));
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return demo.Breached() && demo.Signalled() == 1; }, 30000));
  // Wide enough for every column.
  TZOFrame* frame = demo.Frame();
  ASSERT_NE(frame, nullptr);
  frame->SetBounds(TRect::Bounds(10, 10, 1360, 260));
  QCoreApplication::processEvents();
  const QImage shot = Screenshot(demo.Run().Shell().View(), QStringLiteral("mmstats-breaches"));
  EXPECT_FALSE(shot.isNull());
}
