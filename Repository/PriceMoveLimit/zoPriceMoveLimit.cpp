/*
 * Requests price limits through the session and later picks the matching row out of the store. The
 * two halves meet in the job: Query sends the parameters with LoadTable, and Get, given the
 * finished job, reads the key back from them. The arguments and tick count kept between calls
 * serve only to drop quick repeats.
 */
#include "Repository/PriceMoveLimit/zoPriceMoveLimit.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/SteadyClock.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <vector>

namespace {

// The comparison is strict: a repeat after 1000 ms is dropped, one after 1001 ms is sent.
constexpr uint32_t kRepeatMs = 1001;

// Equal as the request sees it: two values of different kinds, neither empty nor Null, are
// compared after the new one is converted to the stored one's kind.
bool SameArgument(const Variant& stored, const Variant& given) {
  // Empty and Null values are compared as they are, without a conversion.
  const bool unset =
      VarIsClear(stored) || VarIsNull(stored) || VarIsClear(given) || VarIsNull(given);
  if (unset || stored.VarType() == given.VarType())
    return VarSameValue(stored, given);
  try {
    return VarSameValue(stored, VarAsType(given, stored.VarType()));
  } catch (const Exception&) {
    // A value that cannot be converted to the stored kind counts as different, so the request is
    // sent.
    return false;
  }
}

uint32_t TickCount() {
  return uint32_t(SteadyClock().NowMs());
}

} // namespace

TPriceMoveLimit::TPriceMoveLimit(IUlsoManager* session, TRvsStore* store)
    : Upper(Variant::Null()), Lower(Variant::Null()), fSession(session), fStore(store) {}

// Null when there is neither a given session nor a main form; Query then sends nothing.
IUlsoManager* TPriceMoveLimit::Session() const {
  if (fSession)
    return fSession;
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? form->Ulso() : nullptr;
}

TRvsStore* TPriceMoveLimit::Store() const {
  if (fStore)
    return fStore;
  TfmBaseMain* form = TfmBaseMain::MainForm();
  return form ? form->MainStore() : nullptr;
}

void TPriceMoveLimit::Query(const Variant& secBoard, const Variant& secCode,
                            const Variant& settleCode, const Variant& discount,
                            const Variant& repoTerm, const Variant& openRepo,
                            const Variant& benchmark, const TTarvoJobDoneEvent& onDone,
                            int64_t userRef) {
  // fQueried keeps a first request with all values empty from matching the initial fields.
  const bool same = fQueried && SameArgument(fSecBoard, secBoard) &&
                    SameArgument(fSecCode, secCode) && SameArgument(fSettleCode, settleCode) &&
                    SameArgument(fDiscount, discount) && SameArgument(fRepoTerm, repoTerm) &&
                    SameArgument(fOpenRepo, openRepo) && SameArgument(fBenchmark, benchmark);
  // The unsigned difference survives the wrap of the counter: from 0xFFFFFF00 to 0x00000100 it is
  // 0x200, or 512 ms. A dropped repeat does not call onDone, so callers must not count on one
  // answer per call.
  if (same && uint32_t(TickCount() - fLastQueryTime) < kRepeatMs)
    return;
  fSecBoard = secBoard;
  fSecCode = secCode;
  fSettleCode = settleCode;
  fDiscount = discount;
  fRepoTerm = repoTerm;
  fOpenRepo = openRepo;
  fBenchmark = benchmark;
  IUlsoManager* session = Session();
  if (!session)
    return;
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), secBoard);
  params.Add(QStringLiteral("SECCODE"), secCode);
  params.Add(QStringLiteral("SETTLECODE"), settleCode);
  params.Add(QStringLiteral("DISCOUNT"), discount);
  params.Add(QStringLiteral("REPOTERM"), repoTerm);
  // Both "y" and "Y" are sent as "Y"; other text becomes a single space.
  const bool open = VarToStr(openRepo).toUpper() == QStringLiteral("Y");
  params.Add(QStringLiteral("ISOPENREPO"),
             Variant(open ? QStringLiteral("Y") : QStringLiteral(" ")));
  params.Add(QStringLiteral("BENCHMARK"), benchmark);
  session->LoadTable(QStringLiteral("PRICEMOVELIMIT"), &params, true, onDone, tltInfoRequest,
                     userRef);
  fQueried = true;
  fLastQueryTime = TickCount();
}

void TPriceMoveLimit::Get(TTarvoJob* job) {
  // Cleared first, so that each early return below leaves both limits Null instead of those of an
  // earlier security.
  Lower = Variant::Null();
  Upper = Variant::Null();
  // A null job or one of another class gives null here and is treated like a failed load.
  auto* load = dynamic_cast<TTarvoParamedJob*>(job);
  TRvsParams* params = load ? load->Params() : nullptr;
  if (!load || !load->Success() || !params)
    return;
  TRvsStore* store = Store();
  TRvsTable* table = store ? store->FindTable(QStringLiteral("PRICEMOVELIMIT")) : nullptr;
  if (!table || !table->Columns()->FindColumn(QStringLiteral("SECBOARD")) ||
      !table->Columns()->FindColumn(QStringLiteral("SECCODE")))
    return;
  TRvsView* view = table->DefaultView();
  // The key comes from the job because a later Query may already have replaced the stored
  // arguments. Its values must stay in the order of the column names given to Find.
  const std::vector<Variant> key{params->Get(QStringLiteral("SECBOARD")),
                                 params->Get(QStringLiteral("SECCODE"))};
  const int index = view->Find(key, QStringLiteral("SECBOARD,SECCODE"));
  if (index < 0)
    return;
  TRvsRecord* row = view->Records()->GetItem(index);
  Lower = row->GetDataN(QStringLiteral("LOWERLIMIT"));
  Upper = row->GetDataN(QStringLiteral("UPPERLIMIT"));
}
