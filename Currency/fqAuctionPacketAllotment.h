#pragma once
// The central bank's allotment of a wanted number of lots among the open deals of an auction,
// without widgets. The candidate deals come best price first (ascending for the bank's buy,
// descending for its sell); those priced better than the cut-off are taken whole while lots
// remain, those at the cut-off price share what is left pro rata, rounded down, and the lots
// lost by rounding are handed out one by one in a second scan to the deals that were rounded
// down, in the same order. Without a cut-off every deal shares pro rata.
//
// The share is a double rounded toward zero with the decimal rounding's tolerance (so a
// 2.9999999999999996 share counts as 3 lots). No deal gets more lots than its own quantity
// or than the lots still wanted, and a share whose remaining filtered quantity is zero or
// below is 1 (the deals changed since the filter was counted).

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QChar>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// One candidate deal: its row identifier, PRICE (none when null) and QUANTITY.
struct TAuctionDeal {
  uint32_t RowId = 0;
  std::optional<TFixed> Price;
  int64_t Quantity = 0;
};

enum TScanningMode : uint8_t { smGather, smDither };

class TAuctionAllotment {
 public:
  // "B" for the bank's buy, anything else its sell.
  QChar Direction = QLatin1Char('B');
  // The cut-off price; none while the edit holds no valid price.
  std::optional<TFixed> CutOff;
  // The lots asked for; none while the edit holds no valid number.
  std::optional<int64_t> Wanted;

  // A deal passes the cut-off: not without a price; any price without a cut-off; for the
  // bank's buy a price not above it, else not below it.
  bool AcceptRecord(const TAuctionDeal& deal) const;
  // The filtered quantity: the lots of every deal that passes the cut-off.
  void UpdateFilter(const std::vector<TAuctionDeal>& deals);
  // The start of a scan: the wanted lots read, nothing allotted yet, the share to compute.
  void BeginAccept();
  // The lots of one deal in the current scan, added to the output.
  int64_t GetQuantity(const TAuctionDeal& deal);
  // The gather scan, then the dither scan when lots are still wanted and some deals were
  // rounded down; the number of deals given lots in the last scan.
  int UpdateCounter(const std::vector<TAuctionDeal>& deals);

  // The lots each deal got in the last scan (only deals with lots).
  const std::map<uint32_t, int64_t>& Lots() const { return fLots; }
  int64_t FilteredQuantity() const { return fFilteredQuantity; }
  int64_t WantedQuantity() const { return fWantedQuantity; }
  int64_t OutputQuantity() const { return fOutputQuantity; }
  int64_t GatheredQty() const { return fGatheredQty; }
  double QtyCoeff() const { return fQtyCoeff; }
  TScanningMode ScanningMode() const { return fScanningMode; }

 private:
  int ScanDeals(const std::vector<TAuctionDeal>& deals);

  int64_t fFilteredQuantity = 0;
  int64_t fWantedQuantity = 0;
  int64_t fOutputQuantity = 0;
  double fQtyCoeff = 0;
  int64_t fGatheredQty = 0;
  int64_t fDitheredQty = 0;
  TScanningMode fScanningMode = smGather;
  std::map<uint32_t, int64_t> fLots;
};
