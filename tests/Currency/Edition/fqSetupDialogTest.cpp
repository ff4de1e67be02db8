// The edition's setup page: what shows for each role, and the coupling of the turbo-mode
// timeouts (indexes into the off choices 1, 2, 5, 10, 30 min, never and the lock choices
// 30 s, 1, 2, 5, 10 min, never).

#include "Currency/fqSetupDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencySetupVisibility, PerRole) {
  TSetupFacts viewer;
  viewer.CurrencyMarket = true;
  viewer.OrderbookAccessible = true;
  const TSetupVisibility v = CurrencySetupVisibility(viewer);
  EXPECT_FALSE(v.DualDialogs);
  EXPECT_FALSE(v.SeparateNegdeals);
  EXPECT_FALSE(v.ShortFirmID);
  EXPECT_TRUE(v.TurboMode);
  // Without the right to trade neither the Advanced nor the Actions page shows.
  EXPECT_FALSE(v.AdvancedPage);
  EXPECT_FALSE(v.ActionsPage);

  TSetupFacts trader = viewer;
  trader.TransactionsAllowed = true;
  const TSetupVisibility t = CurrencySetupVisibility(trader);
  EXPECT_TRUE(t.DualDialogs);
  EXPECT_FALSE(t.ShowQuantityFirstEnabled);
  EXPECT_FALSE(t.LoadAllPositions);
  EXPECT_TRUE(t.AdvancedPage);
  EXPECT_TRUE(t.ActionsPage);

  TSetupFacts dual = trader;
  dual.DualOrderDialogsChecked = true;
  EXPECT_TRUE(CurrencySetupVisibility(dual).ShowQuantityFirstEnabled);

  TSetupFacts admin = trader;
  admin.Administrator = true;
  admin.ReceivedNegdealsAccessible = true;
  admin.BrokerRefsAllowed = true;
  const TSetupVisibility a = CurrencySetupVisibility(admin);
  EXPECT_TRUE(a.SeparateNegdeals);
  EXPECT_TRUE(a.LoadAllPositions);
  EXPECT_TRUE(a.ShortFirmID);
  EXPECT_TRUE(a.DoNotHideRecvNegdeals);
  EXPECT_TRUE(a.SlashInBrokerRef);

  // Another market: the Advanced page stays hidden even for a trader.
  TSetupFacts clearing = trader;
  clearing.CurrencyMarket = false;
  EXPECT_FALSE(CurrencySetupVisibility(clearing).AdvancedPage);
}

TEST(CurrencyTurboCoupling, LockNeverOutlastsOff) {
  struct TCase {
    const char* Name;
    int Off, Lock;
    bool OffChanged;
    int WantOff, WantLock;
  };
  const TCase cases[] = {
      // A 5-minute lock with turbo off after 2 minutes moves the off combo to 5 min.
      {"lock 5 min, off 2 min", 1, 3, false, 2, 3},
      // Off lowered to 1 min under a 5-minute lock lowers the lock to 1 min.
      {"off 1 min, lock 5 min", 0, 3, true, 0, 1},
      {"lock never", 1, 5, false, 1, 5},
      {"off never", 5, 3, false, 5, 3},
      {"off never chosen", 5, 4, true, 5, 4},
      {"lock shorter", 2, 1, false, 2, 1},
      {"off longer", 4, 3, true, 4, 3},
      {"equal", 2, 2, true, 2, 2},
      // A 10-minute lock with off at 5 min: the off combo rises to 10 min.
      {"lock 10 min", 2, 4, false, 3, 4},
  };
  for (const TCase& c : cases) {
    const auto [off, lock] = CoupleTurboTimeouts(c.Off, c.Lock, c.OffChanged);
    EXPECT_EQ(off, c.WantOff) << c.Name;
    EXPECT_EQ(lock, c.WantLock) << c.Name;
  }
}

} // namespace
