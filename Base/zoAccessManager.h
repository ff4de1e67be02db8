#pragma once
// The access manager's program-wide market sets: the markets this build supports and the
// markets of the edition, each set once by the edition's start-up and read by the connection
// core, the boards and the access rules.

#include "libraries/Rvs/Source/Data/RvsMarkets.h"

// The markets the application supports (one bit per TRvsMarketType); empty until set.
TRvsMarketTypes SupportedMarkets();
void SetSupportedMarkets(TRvsMarketTypes markets);
// The number of markets in SupportedMarkets().
int SupportedMarketCount();

// The markets of the edition, which the role derivation and firm kinds test.
TRvsMarketTypes EditionMarkets();
void SetEditionMarkets(TRvsMarketTypes markets);

// The set bit of one market.
inline constexpr TRvsMarketTypes MarketBit(TRvsMarketType market) {
  return static_cast<TRvsMarketTypes>(1U << market);
}
inline constexpr bool HasMarket(TRvsMarketTypes markets, TRvsMarketType market) {
  return (markets & MarketBit(market)) != 0;
}
