#pragma once
// The interfaces through which features reach the shell's services without depending on the
// classes that implement them.

#include "Core/Signals/zoSignalStyle.h"
#include "Platform/Rtl/DateTime.h"

#include <cstdint>

class TRvsContextAction;
class Variant;
class TRvsRecord;
class TSignalItemSettings;

// Where a signal's menu entry gets a separator.
enum TSignalSeparator : uint8_t { spNone, spBefore, spAfter };

// Signals of rows of interest, one per browse action (the main window's signal manager).
// An action without a signal is ignored by every operation.
class ISignalManager {
 public:
  virtual ~ISignalManager() = default;
  // Adds the action's signal; false (and nothing changed) when it has one. `settings` (may
  // be null) is copied: its reminder decides when a seen signal turns active again.
  virtual bool AppendEvent(TRvsContextAction* action, TCaptionStyle style,
                           const TSignalItemSettings* settings, int position,
                           TSignalSeparator separator, bool autoReset) = 0;
  virtual void DeleteEvent(TRvsContextAction* action) = 0;
  // Counts the row once (null counts as row 0); a silent row is counted but not unseen.
  virtual void SignalEvent(TRvsContextAction* action, const TRvsRecord* row, bool silent) = 0;
  // The row is seen; with `forget` it no longer counts either.
  virtual void RemoveEvent(TRvsContextAction* action, const TRvsRecord* row, bool forget) = 0;
  virtual void ClearEvents(TRvsContextAction* action) = 0;
  virtual void ClearEvents() = 0;
};

// The trading system's clock as the main window knows it.
class ISystemInfo {
 public:
  virtual ~ISystemInfo() = default;
  // The trading system's current date and time; 0 without a session.
  virtual TDateTime SystemDateTime() = 0;
};

// Swap prices (points: far leg less near leg) and annual yields of a currency swap, as the
// positions module converts them; the swap element frames ask through this.
class ISwapYieldConverter {
 public:
  virtual ~ISwapYieldConverter() = default;
  // The yield in percent per year, or null.
  virtual Variant SwapPriceToYield(const Variant& price, const Variant& basePrice,
                                   const Variant& settleDate, TRvsRecord* secRow) = 0;
  // The price, or null.
  virtual Variant SwapYieldToPrice(const Variant& yield, const Variant& basePrice,
                                   const Variant& settleDate, TRvsRecord* secRow) = 0;
  // The central bank's rate of the security's asset in percent; 0 when not known.
  virtual double GetAssetCBRate(TRvsRecord* secRow) = 0;
};
