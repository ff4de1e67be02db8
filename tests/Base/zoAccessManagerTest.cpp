// The access manager: the program-wide market sets.

#include "Base/zoAccessManager.h"

#include <gtest/gtest.h>

namespace {

TEST(MarketSets, SetOnceAndCounted) {
  EXPECT_EQ(SupportedMarkets(), 0u);
  EXPECT_EQ(SupportedMarketCount(), 0);
  SetSupportedMarkets(MarketBit(mktCurrency));
  SetEditionMarkets(MarketBit(mktCurrency) | MarketBit(mktClearing));
  EXPECT_EQ(SupportedMarkets(), 8u);
  EXPECT_EQ(SupportedMarketCount(), 1);
  EXPECT_EQ(EditionMarkets(), 8u | 512u);
  EXPECT_TRUE(HasMarket(EditionMarkets(), mktClearing));
  EXPECT_FALSE(HasMarket(EditionMarkets(), mktDeposits));
  SetSupportedMarkets(EditionMarkets());
  EXPECT_EQ(SupportedMarketCount(), 2);
}

} // namespace
