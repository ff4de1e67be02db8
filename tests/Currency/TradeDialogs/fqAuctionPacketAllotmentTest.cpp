// The central bank's allotment of lots among an auction's deals: deals better than the cut-off
// taken whole, those at it sharing the rest pro rata with the rounding's lost lots handed out
// one by one, no cut-off sharing everything, the bank's sell side, and the shares that would
// divide by zero or exceed a deal once the deals changed after the filter was counted.

#include "Currency/fqAuctionPacketAllotment.h"

#include <gtest/gtest.h>

namespace {

TAuctionDeal Deal(uint32_t id, const char* price, int64_t quantity) {
  TAuctionDeal deal;
  deal.RowId = id;
  if (price)
    deal.Price = TFixed::Parse(QString::fromLatin1(price));
  deal.Quantity = quantity;
  return deal;
}

std::vector<int64_t> LotsOf(const TAuctionAllotment& allotment,
                            const std::vector<TAuctionDeal>& deals) {
  std::vector<int64_t> lots;
  for (const TAuctionDeal& deal : deals) {
    const auto found = allotment.Lots().find(deal.RowId);
    lots.push_back(found == allotment.Lots().end() ? 0 : found->second);
  }
  return lots;
}

// The bank buys: the sell deals, cheapest first, as the dialog lists them.
const std::vector<TAuctionDeal> kSells = {Deal(1, "9.90", 30), Deal(2, "10.00", 50),
                                          Deal(3, "10.00", 40), Deal(4, "10.10", 20)};

TEST(AuctionAllotment, BetterDealsWholeTheCutOffProRataAndTheLostLotsHandedOut) {
  TAuctionAllotment allotment;
  allotment.Direction = QLatin1Char('B');
  allotment.CutOff = TFixed::Parse(QStringLiteral("10.00"));
  allotment.Wanted = 100;
  allotment.UpdateFilter(kSells);
  // The deal above the cut-off is left out.
  EXPECT_EQ(allotment.FilteredQuantity(), 120);

  // The gather scan alone: 9.90 whole, the share 70/90 rounded down, two deals rounded down.
  allotment.BeginAccept();
  std::vector<int64_t> gathered;
  for (const TAuctionDeal& deal : kSells)
    if (allotment.AcceptRecord(deal))
      gathered.push_back(allotment.GetQuantity(deal));
  EXPECT_EQ(gathered, (std::vector<int64_t>{30, 38, 31}));
  EXPECT_EQ(allotment.OutputQuantity(), 99);
  EXPECT_EQ(allotment.GatheredQty(), 2);
  EXPECT_DOUBLE_EQ(allotment.QtyCoeff(), 70.0 / 90.0);

  // The counter: the dither scan hands the one lost lot to the first deal rounded down.
  EXPECT_EQ(allotment.UpdateCounter(kSells), 3);
  EXPECT_EQ(allotment.ScanningMode(), smDither);
  EXPECT_EQ(LotsOf(allotment, kSells), (std::vector<int64_t>{30, 39, 31, 0}));
  EXPECT_EQ(allotment.OutputQuantity(), 100);
}

TEST(AuctionAllotment, SidesCutOffsAndWantedLots) {
  struct Case {
    const char* name;
    char direction;
    const char* cutOff; // null: no valid cut-off
    std::optional<int64_t> wanted;
    std::vector<TAuctionDeal> deals;
    std::vector<int64_t> lots;
    int count;
  };
  const Case cases[] = {
      // Without a cut-off every deal shares 100/140 pro rata.
      {"no cut-off", 'B', nullptr, 100, kSells, {22, 36, 28, 14}, 4},
      // More wanted than offered: each deal whole, never more than its own quantity.
      {"more wanted than offered", 'B', nullptr, 500, kSells, {30, 50, 40, 20}, 4},
      {"more wanted at a cut-off", 'B', "10.00", 500, kSells, {30, 50, 40, 0}, 3},
      // The bank sells: the buy deals dearest first, those at or above the cut-off.
      {"the bank sells",
       'S',
       "10.00",
       60,
       {Deal(1, "10.10", 20), Deal(2, "10.00", 50), Deal(3, "10.00", 40), Deal(4, "9.90", 30)},
       {20, 23, 17, 0},
       3},
      // Better deals fill everything: nothing is left for the cut-off price.
      {"better deals take all", 'B', "10.00", 25, kSells, {25, 0, 0, 0}, 1},
      {"no valid quantity", 'B', "10.00", std::nullopt, kSells, {0, 0, 0, 0}, 0},
      {"no price is no deal",
       'B',
       nullptr,
       10,
       {Deal(1, nullptr, 30), Deal(2, "10.00", 10)},
       {0, 10},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAuctionAllotment allotment;
    allotment.Direction = QLatin1Char(c.direction);
    if (c.cutOff)
      allotment.CutOff = TFixed::Parse(QString::fromLatin1(c.cutOff));
    allotment.Wanted = c.wanted;
    allotment.UpdateFilter(c.deals);
    EXPECT_EQ(allotment.UpdateCounter(c.deals), c.count);
    EXPECT_EQ(LotsOf(allotment, c.deals), c.lots);
  }
}

TEST(AuctionAllotment, SharesAfterTheDealsChangedNeverExceedADealOrTheWantedLots) {
  TAuctionAllotment allotment;
  allotment.Direction = QLatin1Char('B');
  allotment.CutOff = TFixed::Parse(QStringLiteral("10.00"));
  allotment.Wanted = 100;
  // The filter was counted over deals that have gone since: nothing is left to share by.
  allotment.UpdateFilter({Deal(1, "9.90", 30)});
  const std::vector<TAuctionDeal> now = {Deal(1, "9.90", 30), Deal(2, "10.00", 50),
                                         Deal(3, "10.00", 40)};
  EXPECT_EQ(allotment.UpdateCounter(now), 3);
  // The share is 1, capped by the lots still wanted.
  EXPECT_EQ(LotsOf(allotment, now), (std::vector<int64_t>{30, 50, 20}));
  EXPECT_EQ(allotment.OutputQuantity(), 100);
}

TEST(AuctionAllotment, AShareWithinTheRoundingsToleranceCountsWhole) {
  // 3 lots wanted of one deal of 47: the share 3/47 of 47 lots is 2.9999999999999996 in
  // binary; it counts as 3 and nothing is rounded down.
  TAuctionAllotment allotment;
  allotment.Direction = QLatin1Char('B');
  allotment.Wanted = 3;
  const std::vector<TAuctionDeal> deals = {Deal(1, "10.00", 47)};
  allotment.UpdateFilter(deals);
  allotment.BeginAccept();
  EXPECT_EQ(allotment.GetQuantity(deals[0]), 3);
  EXPECT_EQ(allotment.GatheredQty(), 0);
}

} // namespace
