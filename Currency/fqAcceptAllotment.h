#pragma once
// The allotment of a central-bank auction packet: from the open negotiated deals of the other
// side addressed to the bank (or its pseudo firms) in one security, best price first, the
// counter deals that together fill at most the wanted number of lots. Deals priced better
// than the cut-off are taken whole while lots remain; the deals at the cut-off price share
// what is left pro rata (one share for all of them, computed at the first), rounded down,
// and the lots lost by rounding are handed out again one per deal in a second scan.
//
// The rules are the accept-into-packet passes' hooks (BeginAccept, AcceptRecord,
// GetQuantity), so the packet built from the selection repeats the last count exactly.
// Lots are integers, prices compare as exact decimals; the share is a double and a deal's
// part is rounded toward zero within the decimal rounding's relative tolerance
// (2.9999999999999996 lots count as 3).
//
// The share never divides by zero: when the deals changed after the last UpdateFilter and
// nothing of the filtered quantity is left, the share is 1; no deal gets more lots than its
// own quantity or the lots still wanted.
//
// TAllotmentRecount delays the recount after an edit of the price or the quantity: 500 ms
// after the last edit the filtered quantity is summed again (after a price edit) and the
// counter is recounted.

#include "Core/Packets/zoAcceptPacket.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TRvsTable;

class TAuctionAllotmentRules : public TAcceptPacketRules {
 public:
  enum TScanningMode : uint8_t { smGather, smDither };

  // `source`: the session's NEGDEALS.
  TAuctionAllotmentRules(TRvsTable* source, TOrderPacketFrameRules& packet,
                         const TRvsParams* actionParams);

  // The dialog's choices: the direction of the counter deals ("B" or "S"), the cut-off price
  // while its edit holds a valid value, the wanted lots while the quantity edit holds a
  // valid integer.
  QChar Direction = QLatin1Char('B');
  std::optional<TFixed> CutOff;
  std::optional<int64_t> Wanted;

  // The candidates: open deals ("O") of the other side in the security, addressed to one of
  // `cpFirms`, ordered by price (descending for direction "S"; ties keep the table's
  // order). They become the selection the passes walk.
  void UpdateSource(const QString& board, const QString& security, const QStringList& cpFirms);
  // The lots of all candidates that pass the cut-off test (a null quantity counts nothing).
  void UpdateFilter();
  // The two scans over the candidates; the number of counter deals with lots. Afterwards
  // OutputQuantity() is the lots they take.
  int UpdateCounter();

  void BeginAccept() override;
  // A priced deal not above the cut-off for "B" (not below for "S"); every priced deal
  // without a valid cut-off.
  bool AcceptRecord(TRvsRecord* record) const override;
  int64_t GetQuantity(TRvsRecord* record) override;

  const std::vector<uint32_t>& Deals() const { return fDeals; }
  TRvsTable* Source() const { return fSource; }
  int64_t FilteredQuantity() const { return fFilteredQuantity; }
  int64_t WantedQuantity() const { return fWantedQuantity; }
  int64_t OutputQuantity() const { return fOutputQuantity; }
  double QtyCoeff() const { return fQtyCoeff; }
  int64_t GatheredQty() const { return fGatheredQty; }
  TScanningMode ScanningMode() const { return fScanningMode; }

 private:
  int ScanDeals();
  std::optional<TFixed> Price(TRvsRecord* record) const;

  int64_t fFilteredQuantity = 0;
  int64_t fWantedQuantity = 0;
  int64_t fOutputQuantity = 0;
  double fQtyCoeff = 0;
  int64_t fGatheredQty = 0;
  int64_t fDitheredQty = 0;
  TScanningMode fScanningMode = smGather;
};

// The single-shot timer the recount waits on; the dialog's is a QTimer, tests drive their own.
class IRecountTimer {
 public:
  virtual ~IRecountTimer() = default;
  virtual void Start(int intervalMs) = 0;
  virtual void Stop() = 0;
};

class TAllotmentRecount {
 public:
  static constexpr int kDelayMs = 500;

  // `counted` gets the new count after each recount.
  TAllotmentRecount(TAuctionAllotmentRules& rules, IRecountTimer& timer,
                    std::function<void(int count)> counted);

  // While the dialog initialises, edits start no recount.
  bool Initializing = false;
  // An edit: `priceEdit` when it was the cut-off price's edit.
  void ParameterChange(bool priceEdit);
  // The timer fired: the filter again after a price edit, then the counter.
  void TimerTimer();
  bool NeedUpdateFilter() const { return fNeedUpdateFilter; }

 private:
  TAuctionAllotmentRules& fRules;
  IRecountTimer& fTimer;
  std::function<void(int count)> fCounted;
  bool fNeedUpdateFilter = false;
};
