/*
 * Splits a wanted number of lots among deals in one or two scans. The caller sets the direction,
 * cut-off and wanted lots, has the filtered quantity counted, and only then starts the count. The
 * running output and the share carry over from deal to deal within a scan, so the order of the
 * vector decides who is served first.
 */
#include "Currency/fqAuctionPacketAllotment.h"

#include "Base/DecimalRounding.h"

#include <algorithm>

namespace {

// What a share's fraction must exceed to count as rounded down.
constexpr double kRoundedDown = 0.000001;

} // namespace

bool TAuctionAllotment::AcceptRecord(const TAuctionDeal& deal) const {
  if (!deal.Price)
    return false;
  if (!CutOff)
    return true;
  const int order = CompareFixed(*deal.Price, *CutOff);
  return Direction == u'B' ? order <= 0 : order >= 0;
}

void TAuctionAllotment::UpdateFilter(const std::vector<TAuctionDeal>& deals) {
  fFilteredQuantity = 0;
  for (const TAuctionDeal& deal : deals)
    if (AcceptRecord(deal))
      fFilteredQuantity += std::max<int64_t>(deal.Quantity, 0);
}

void TAuctionAllotment::BeginAccept() {
  fWantedQuantity = Wanted ? std::max<int64_t>(*Wanted, 0) : 0;
  fOutputQuantity = 0;
  fQtyCoeff = 0;
  fDitheredQty = fGatheredQty;
}

int64_t TAuctionAllotment::GetQuantity(const TAuctionDeal& deal) {
  const int64_t own = std::max<int64_t>(deal.Quantity, 0);
  const int64_t left = std::max<int64_t>(fWantedQuantity - fOutputQuantity, 0);
  int64_t lots = own;
  if (CutOff && deal.Price && CompareFixed(*deal.Price, *CutOff) != 0) {
    lots = std::min(lots, left);
  } else {
    // Zero marks the share as not yet computed. It is fixed at the first deal that shares, when
    // the lots given to better-priced deals have already left both sides of the division.
    if (fQtyCoeff == 0) {
      const int64_t remaining = fFilteredQuantity - fOutputQuantity;
      // Deals that grew since the filter was counted leave nothing to share by: all of it.
      fQtyCoeff = remaining <= 0 ? 1.0 : std::min(1.0, double(left) / double(remaining));
    }
    const double exact = double(lots) * fQtyCoeff;
    lots = int64_t(DecimalRoundDouble(exact, 0, drcTowardZero));
    if (exact - double(lots) > kRoundedDown) {
      if (fScanningMode == smGather) {
        ++fGatheredQty;
      } else if (fDitheredQty > 0) {
        ++lots;
        --fDitheredQty;
      }
    }
    lots = std::clamp<int64_t>(lots, 0, std::min(own, left));
  }
  fOutputQuantity += lots;
  return lots;
}

int TAuctionAllotment::ScanDeals(const std::vector<TAuctionDeal>& deals) {
  int count = 0;
  fLots.clear();
  BeginAccept();
  for (const TAuctionDeal& deal : deals) {
    if (!AcceptRecord(deal))
      continue;
    const int64_t lots = GetQuantity(deal);
    if (lots > 0) {
      fLots[deal.RowId] = lots;
      ++count;
    }
  }
  return count;
}

int TAuctionAllotment::UpdateCounter(const std::vector<TAuctionDeal>& deals) {
  fGatheredQty = 0;
  fScanningMode = smGather;
  int count = ScanDeals(deals);
  if (fOutputQuantity < fWantedQuantity && fGatheredQty >= 1) {
    // With 10 lots wanted and three deals of 5 at the cut-off, the share is 10/15: the first scan
    // gives 3, 3, 3 and gathers 3. The cap leaves one lot to hand out, so the second gives 4, 3,
    // 3.
    fGatheredQty = std::min(fGatheredQty, fWantedQuantity - fOutputQuantity);
    fScanningMode = smDither;
    count = ScanDeals(deals);
  }
  return count;
}
