/*
 * Counts and fills the counter deals of an auction packet. UpdateSource picks and orders the
 * candidate row ids, UpdateFilter sums the lots that pass the cut-off, and UpdateCounter scans the
 * candidates once or twice to settle how many lots each deal gets. The scans share running totals
 * that BeginAccept resets and GetQuantity advances, so the order of deals matters.
 * TAllotmentRecount runs the filter and the counter after edits, once a delay has passed.
 */
#include "Currency/fqAcceptAllotment.h"

#include "Base/DecimalRounding.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <utility>

namespace {

// Parts of a lot below this are taken for rounding noise, not for a lot lost by rounding.
constexpr double kLostLotThreshold = 0.000001;

} // namespace

TAuctionAllotmentRules::TAuctionAllotmentRules(TRvsTable* source, TOrderPacketFrameRules& packet,
                                               const TRvsParams* actionParams)
    : TAcceptPacketRules(amAccept, source, {}, packet, actionParams) {
  // Deals that get no lots are simply left out of the packet.
  IgnoreEmptyOrders = true;
}

// A missing column and a null or empty value all give no price, and AcceptRecord refuses such a
// deal.
std::optional<TFixed> TAuctionAllotmentRules::Price(TRvsRecord* record) const {
  TRvsColumn* column = record->Table()->Columns()->FindColumn(QStringLiteral("PRICE"));
  if (!column)
    return std::nullopt;
  const Variant value = record->GetDataC(column);
  if (value.IsNull() || value.IsEmpty())
    return std::nullopt;
  return VarToFixed(value);
}

// Clearing comes first, so without a table or a security the selection is empty. Row ids are kept
// instead of records; the scans look each one up again and skip those no longer found.
void TAuctionAllotmentRules::UpdateSource(const QString& board, const QString& security,
                                          const QStringList& cpFirms) {
  fDeals.clear();
  if (!fSource || security.isEmpty())
    return;
  std::vector<std::pair<TFixed, uint32_t>> candidates;
  for (int i = 0; i < fSource->Records()->Count(); ++i) {
    TRvsRecord* record = fSource->Records()->Records(i);
    // Direction is the side of the counter deals, so a deal on the same side is skipped: "B" keeps
    // the deals whose BUYSELL differs from "B".
    if (Text(record, StatusColumn) != u"O" ||
        Text(record, QStringLiteral("BUYSELL")) == QString(Direction) ||
        Text(record, QStringLiteral("SECBOARD")) != board ||
        Text(record, QStringLiteral("SECCODE")) != security ||
        !cpFirms.contains(Text(record, QStringLiteral("CPFIRMID"))))
      continue;
    // An unpriced deal sorts first; AcceptRecord never takes it.
    candidates.emplace_back(Price(record).value_or(TFixed()), record->RowID());
  }
  const bool descending = Direction == u'S';
  std::stable_sort(
      candidates.begin(), candidates.end(), [descending](const auto& a, const auto& b) {
        return descending ? CompareFixed(a.first, b.first) > 0 : CompareFixed(a.first, b.first) < 0;
      });
  for (const auto& candidate : candidates)
    fDeals.push_back(candidate.second);
}

// Calls the base quantity explicitly, because the override would advance the scan's totals.
void TAuctionAllotmentRules::UpdateFilter() {
  fFilteredQuantity = 0;
  for (uint32_t rowId : fDeals)
    if (TRvsRecord* record = Find(rowId); record && AcceptRecord(record))
      fFilteredQuantity += TAcceptPacketRules::GetQuantity(record);
}

int TAuctionAllotmentRules::ScanDeals() {
  int count = 0;
  BeginAccept();
  for (uint32_t rowId : fDeals) {
    TRvsRecord* record = Find(rowId);
    if (record && AcceptRecord(record) && GetQuantity(record) > 0)
      ++count;
  }
  return count;
}

// Example: 10 lots wanted, three deals of 5 at the cut-off. The share is 10/15, each deal gets 3
// of 3.33, and 3 deals are gathered with 9 lots out. The second scan hands out one lot more: 4, 3,
// 3.
int TAuctionAllotmentRules::UpdateCounter() {
  fGatheredQty = 0;
  fScanningMode = smGather;
  int count = ScanDeals();
  if (fOutputQuantity < fWantedQuantity && fGatheredQty >= 1) {
    // Without this cap the example would hand out three extra lots and end as 4, 4, 2.
    fGatheredQty = std::min(fGatheredQty, fWantedQuantity - fOutputQuantity);
    fScanningMode = smDither;
    count = ScanDeals();
  }
  return count;
}

// A zero share means "not computed yet". Reloading fDitheredQty from fGatheredQty lets a later
// pass repeat the dither scan.
void TAuctionAllotmentRules::BeginAccept() {
  TAcceptPacketRules::BeginAccept();
  fWantedQuantity = Wanted.value_or(0);
  fOutputQuantity = 0;
  fQtyCoeff = 0;
  fDitheredQty = fGatheredQty;
}

bool TAuctionAllotmentRules::AcceptRecord(TRvsRecord* record) const {
  const std::optional<TFixed> price = Price(record);
  if (!price)
    return false;
  if (!CutOff)
    return true;
  const int compared = CompareFixed(*price, *CutOff);
  return Direction == u'B' ? compared <= 0 : compared >= 0;
}

// Changes the running totals, so call it once per accepted deal, in order, after BeginAccept.
int64_t TAuctionAllotmentRules::GetQuantity(TRvsRecord* record) {
  const int64_t own = TAcceptPacketRules::GetQuantity(record);
  const int64_t left = std::max<int64_t>(0, fWantedQuantity - fOutputQuantity);
  int64_t lots = own;
  const std::optional<TFixed> price = Price(record);
  // AcceptRecord has refused worse prices, so an unequal price here is a better one. Without a
  // cut-off every deal takes the pro rata branch.
  if (CutOff && price && CompareFixed(*price, *CutOff) != 0) {
    lots = std::min(lots, left);
  } else {
    if (fQtyCoeff == 0) {
      // Nothing of the filtered quantity left (the deals changed after the last filter):
      // the deals share nothing out, the lots still wanted bound them below.
      const int64_t remaining = fFilteredQuantity - fOutputQuantity;
      fQtyCoeff = remaining > 0 ? std::min(1.0, double(left) / double(remaining)) : 1.0;
    }
    const double exact = double(lots) * fQtyCoeff;
    lots = int64_t(DecimalRoundDouble(exact, 0, drcTowardZero));
    if (exact - double(lots) > kLostLotThreshold) {
      if (fScanningMode == smGather) {
        ++fGatheredQty;
      } else if (fDitheredQty > 0) {
        ++lots;
        --fDitheredQty;
      }
    }
    // Bounds the lots again, since the extra lot may exceed the deal or what is left.
    lots = std::min({lots, own, left});
  }
  lots = std::max<int64_t>(0, lots);
  fOutputQuantity += lots;
  return lots;
}

// --- the delayed recount -------------------------------------------------------------------

TAllotmentRecount::TAllotmentRecount(TAuctionAllotmentRules& rules, IRecountTimer& timer,
                                     std::function<void(int count)> counted)
    : fRules(rules), fTimer(timer), fCounted(std::move(counted)) {}

// Each edit restarts the delay: edits at 0 and 300 ms give one recount at 800 ms. A price edit
// stays noted when a quantity edit follows it.
void TAllotmentRecount::ParameterChange(bool priceEdit) {
  if (Initializing)
    return;
  fTimer.Stop();
  if (priceEdit)
    fNeedUpdateFilter = true;
  fTimer.Start(kDelayMs);
}

// The filter runs before the counter, which computes its share from the filtered quantity.
void TAllotmentRecount::TimerTimer() {
  fTimer.Stop();
  if (fNeedUpdateFilter) {
    fNeedUpdateFilter = false;
    fRules.UpdateFilter();
  }
  const int count = fRules.UpdateCounter();
  if (fCounted)
    fCounted(count);
}
