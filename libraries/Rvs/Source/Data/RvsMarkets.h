#pragma once
// The market enumeration of the table actions, kept below the data-table engine so that
// the settings helpers and the actions share it. The ordinal of each value is what settings
// files store.

#include <array>
#include <cstdint>
#include <string_view>

// The market an action, a validator or a setting belongs to. mktAnything matches every
// market, mktNone switches the owner off.
enum TRvsMarketType : uint8_t {
  mktAnything,
  mktNone,
  mktEquities,
  mktCurrency,
  mktFO,
  mktCommodity,
  mktGko,
  mktDeposits,
  mktAuction,
  mktClearing,
};

// A set of market types, one bit per value in declaration order.
using TRvsMarketTypes = uint16_t;

// The names of the market types in declaration order, as settings files spell them.
inline constexpr std::array<std::string_view, 10> kRvsMarketTypeNames = {
    "mktAnything",  "mktNone", "mktEquities", "mktCurrency", "mktFO",
    "mktCommodity", "mktGko",  "mktDeposits", "mktAuction",  "mktClearing"};
