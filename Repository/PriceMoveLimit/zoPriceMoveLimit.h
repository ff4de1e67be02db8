#pragma once
// TPriceMoveLimit: asks the trading system for the allowed price range of one security (table
// PRICEMOVELIMIT, an information request) and reads the answer back into Lower and Upper.
// The same request repeated within a second is not sent again. GUI thread only.

#include "Platform/Rtl/Variant.h"

#include <cstdint>

class IUlsoManager;
class TRvsStore;
class TTarvoJob;
class TTarvoJobDoneEvent;

class TPriceMoveLimit {
 public:
  // The request goes to `session` and the answer is read from `store`; either null: the main
  // window's, taken at each call.
  explicit TPriceMoveLimit(IUlsoManager* session = nullptr, TRvsStore* store = nullptr);

  // Sends the request unless all seven values equal those of the last one and less than 1001 ms
  // have passed since it went; `onDone` then gets the load job (with `userRef`). Raises what
  // the session raises for a table it does not know.
  void Query(const Variant& secBoard, const Variant& secCode, const Variant& settleCode,
             const Variant& discount, const Variant& repoTerm, const Variant& openRepo,
             const Variant& benchmark, const TTarvoJobDoneEvent& onDone, int64_t userRef);
  // From the done handler: Lower and Upper from the store's PRICEMOVELIMIT row of the job's
  // SECBOARD and SECCODE; both Null for a failed job, one without parameters, or no row.
  void Get(TTarvoJob* job);

  // The last limits read; Null when unknown.
  Variant Upper;
  Variant Lower;

 private:
  IUlsoManager* Session() const;
  TRvsStore* Store() const;

  IUlsoManager* fSession;
  TRvsStore* fStore;
  Variant fSecBoard, fSecCode, fSettleCode, fDiscount, fRepoTerm, fOpenRepo, fBenchmark;
  // Tick count in milliseconds of the last request; compared by unsigned 32-bit difference.
  uint32_t fLastQueryTime = 0;
  bool fQueried = false;
};
