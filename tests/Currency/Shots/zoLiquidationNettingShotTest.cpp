// The liquidation-netting dialog as the X server shows it: off, with a member chosen and
// TurnOn offered; on, with the member fixed and only TurnOff.

#include "Currency/zoLiquidationNettingDialog.h"

#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/Screenshot.h"

#include <QPushButton>

#include <gtest/gtest.h>

// Opens the dialog once with netting off and once with it on, and checks the buttons and the firm
// lookup; the state is held by static calls outside the dialog, so it must be set before each
// dialog is built.
TEST(LiquidationNettingShot, OffAndOn) {
  TRvsStore store(QStringLiteral("IFACE"));
  tt_test::TFixtureTable firms(store, "FIRMS");
  firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
  firms.Row({"MB0001", "Demo Bank", 1}).Row({"MB0002", "Second Bank", 1});
  // Clears whatever an earlier test in the same process may have left on.
  TLiquidationNetting::Cancel();
  {
    TdlgLiquidationNetting dialog(&store, Variant(QStringLiteral("MB0002")));
    const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("liquidation-netting-off"));
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(dialog.TurnOnButton()->isVisible());
    EXPECT_TRUE(dialog.TurnOnButton()->isEnabled());
  }
  TLiquidationNetting::TurnOn(QStringLiteral("MB0002"), QStringLiteral("Second Bank"));
  {
    // No member is passed here; MB0002 was given to TurnOn.
    TdlgLiquidationNetting dialog(&store, Variant());
    const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("liquidation-netting-on"));
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(dialog.TurnOffButton()->isVisible());
    EXPECT_FALSE(dialog.Firms()->isEnabled());
  }
  // Leaves the shared state off for the tests that follow.
  TLiquidationNetting::Cancel();
}
