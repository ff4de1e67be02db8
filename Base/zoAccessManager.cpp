#include "Base/zoAccessManager.h"

#include <atomic>
#include <bit>

namespace {

// Written once at start-up, read from any thread.
std::atomic<TRvsMarketTypes> gSupportedMarkets{0};
std::atomic<TRvsMarketTypes> gEditionMarkets{0};

} // namespace

TRvsMarketTypes SupportedMarkets() {
  return gSupportedMarkets.load(std::memory_order_relaxed);
}

void SetSupportedMarkets(TRvsMarketTypes markets) {
  gSupportedMarkets.store(markets, std::memory_order_relaxed);
}

int SupportedMarketCount() {
  return std::popcount(SupportedMarkets());
}

TRvsMarketTypes EditionMarkets() {
  return gEditionMarkets.load(std::memory_order_relaxed);
}

void SetEditionMarkets(TRvsMarketTypes markets) {
  gEditionMarkets.store(markets, std::memory_order_relaxed);
}
