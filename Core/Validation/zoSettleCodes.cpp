/*
 * Answers which settlement dates belong to a security by searching local table rows first and
 * asking the server only when no row is current. Each question passes through IsRecordActual,
 * which also clears the request state of an outdated security, so the RequestSettleCodes call that
 * follows can send a new load. Two hashes share one key per security: in neither means not asked,
 * in fRequestedSSC alone means pending, in both means answered. OnLoadDone moves a security from
 * pending to answered and tells the waiting observers. The cached table content is loaded once,
 * before the first look-up by these questions.
 */
#include "Core/Validation/zoSettleCodes.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <cmath>

namespace {

// The one value of the manager's State() at which RequestSettleCodes sends a load; at others it
// answers scNotDefined.
constexpr int kConnected = 4;

// A view made for one look-up, removed from its table afterwards.
struct TViewGuard {
  TRvsTable* table;
  TRvsView* view;
  ~TViewGuard() {
    // Deletes the view only while the table still lists it, so a view the table has already
    // dropped is not deleted twice. A null view ends the test before `table` is touched, which
    // lets the guard hold a null table as well.
    if (view && table->Views()->IndexOf(view) >= 0)
      delete view;
  }
};

// Rounds instead of truncating, because a day fraction held in a double can fall just below the
// whole millisecond it stands for. Half a day, 0.5, gives 43200000.
int64_t Milliseconds(TDateTime value) {
  return std::llround(value.Value * kMSecsPerDay);
}

} // namespace

// Null observers are dropped here, so Notify can call each entry without a check.
void TSettleCodesObservers::Add(const InterfacePtr<ISettleCodesObserver>& observer) {
  if (observer)
    fList.push_back(observer);
}

void TSettleCodesObservers::Notify(bool success, TRvsParams* params) {
  // Taken first: an observer may ask again while it is told.
  const std::vector<InterfacePtr<ISettleCodesObserver>> list = std::move(fList);
  fList.clear();
  for (const auto& observer : list)
    observer->SettleCodesLoaded(success, params);
}

TSecSettleCodes::TSecSettleCodes(IUlsoManager* aManager, TRvsTable* aSecTable,
                                 TRvsTable* aSecSettleCodesTable)
    : fManager(aManager), fLoadSink(std::make_unique<TLoadSink>(this)), fSecTable(aSecTable),
      fSSCTable(aSecSettleCodesTable) {
  // Only the manager and the securities table are required. Without aSecSettleCodesTable the
  // column pointers stay null, and the methods test for that before using them.
  if (!aManager || !aSecTable)
    throw EAssertionFailed(QStringLiteral("Assertion failure"));
  fSecSettleCode = fSecTable->Columns()->FindColumn(QStringLiteral("SETTLECODE"));
  fSecSettleDate = fSecTable->Columns()->FindColumn(QStringLiteral("SETTLEDATE"));
  if (fSSCTable) {
    TRvsTableColumnList* columns = fSSCTable->Columns();
    fSSCColumns.cSecBoard = columns->FindColumn(QStringLiteral("SECBOARD"));
    fSSCColumns.cSecCode = columns->FindColumn(QStringLiteral("SECCODE"));
    fSSCColumns.cSettleCode = columns->FindColumn(QStringLiteral("SETTLECODE"));
    fSSCColumns.cRepoTerm = columns->FindColumn(QStringLiteral("REPOTERM"));
    fSSCColumns.cAccruedInt = columns->FindColumn(QStringLiteral("ACCRUEDINT"));
    fSSCColumns.cAccruedInt2 = columns->FindColumn(QStringLiteral("ACCRUEDINT2"));
    fSSCColumns.cSettleDate = columns->FindColumn(QStringLiteral("SETTLEDATE"));
    fSSCColumns.cSettleDate2 = columns->FindColumn(QStringLiteral("SETTLEDATE2"));
    fSSCColumns.cUpdateTime = columns->FindColumn(QStringLiteral("UPDATETIME"));
    // Kept for the object's whole life for GetNextSettleDate2, which reads SETTLEDATE2 from its
    // rows; without that column the view stays null.
    if (fSSCColumns.cSettleDate2)
      fSettleDatesView =
          fSSCTable->Select(QStringLiteral("SECBOARD,SECCODE,SETTLECODE,SETTLEDATE2"));
  }
}

TSecSettleCodes::~TSecSettleCodes() {
  // The guard's destructor removes the long-lived view at the end of this body. It reads the
  // table's view list, so the table must still exist here if the view was made.
  TViewGuard guard{fSSCTable, fSettleDatesView};
}

// Both hashes are keyed by this text, so requests, answers and forgetting must all build it here,
// with the board first.
QString TSecSettleCodes::SecurityKey(const Variant& secBoard, const Variant& secCode) {
  return VarToStr(secBoard) + VarToStr(secCode);
}

void TSecSettleCodes::LoadFromCacheOnce() {
  if (fLoadedFromCache)
    return;
  // Set before the load, so a question asked while the cache is being read does not start a second
  // load.
  fLoadedFromCache = true;
  if (fSSCTable)
    fManager->LoadTableFromCache(fSSCTable);
}

// Not a pure test: for an outdated row it also forgets the security's answer through
// ForgetSecurity. A table without UPDATETIME has no ages, so its rows count as current; a null
// time counts as outdated.
bool TSecSettleCodes::IsRecordActual(TRvsRecord* rec) {
  if (!rec)
    return false;
  if (!fSSCColumns.cUpdateTime)
    return true;
  bool stale = rec->GetIsNullC(fSSCColumns.cUpdateTime);
  if (!stale) {
    const TDateTime updated = VarToDateTime(rec->GetDataC(fSSCColumns.cUpdateTime));
    const TDateTime now = fManager->SystemDateTime();
    int64_t ageMs;
    if (updated.Value >= 1.0) {
      // A full date and time: the plain difference.
      ageMs = Milliseconds(now) - Milliseconds(updated);
    } else {
      // A time of day only: it lies at most a day back, so a negative difference means the
      // row was written before midnight.
      ageMs = Milliseconds(TimeOf(now)) - Milliseconds(updated);
      // Example: written at 23:59:00 (86340000 ms) and read at 00:01:00 (60000 ms) gives
      // -86280000; adding a day gives 120000 ms, or 120 seconds, which is still fresh.
      if (ageMs < 0)
        ageMs += kMSecsPerDay;
    }
    // Whole seconds are compared, so an age of 300999 ms counts as 300 and is fresh, while 301000
    // ms is stale.
    stale = ageMs / 1000 > kSettleCodesFreshSeconds;
  }
  if (!stale)
    return true;
  // ForgetSecurity returns false only while a request is pending, so an outdated row keeps being
  // served until its replacement arrives. Otherwise the row is refused and the way is clear for a
  // new request.
  return !ForgetSecurity(rec->GetDataC(fSSCColumns.cSecBoard), rec->GetDataC(fSSCColumns.cSecCode));
}

// An answered security leaves both hashes together. A pending one keeps its entry, because that
// entry holds the observers still to be told. One never requested has nothing to remove and gives
// true.
bool TSecSettleCodes::ForgetSecurity(const Variant& secBoard, const Variant& secCode) {
  const QString key = SecurityKey(secBoard, secCode);
  if (fAnsweredSSC.remove(key)) {
    fRequestedSSC.remove(key);
    return true;
  }
  return !fRequestedSSC.contains(key);
}

TSettleCodesResult
TSecSettleCodes::RequestSettleCodes(const Variant& secBoard, const Variant& secCode,
                                    const InterfacePtr<ISettleCodesObserver>& observer) {
  LoadFromCacheOnce();
  // Must run before the hashes are read below: an outdated row clears the security's entries here,
  // and that is what makes the code below send a new load.
  if (fSSCTable && IsRecordActual(FindRecord(secBoard, secCode)))
    return scFound;
  if (!fSSCTable || fManager->State() != kConnected)
    return scNotDefined;
  const QString key = SecurityKey(secBoard, secCode);
  std::shared_ptr<TSettleCodesObservers> observers;
  const auto requested = fRequestedSSC.constFind(key);
  if (requested != fRequestedSSC.cend()) {
    // Already answered, yet no current row was found: the answer stands and no further load is
    // sent until ForgetSecurity clears it.
    if (fAnsweredSSC.contains(key))
      return scNotDefined;
    // A load is already on its way, so this observer joins its list and no second job is queued.
    observers = requested.value();
  } else {
    observers = std::make_shared<TSettleCodesObservers>();
    // Entered before the load is queued, so that later questions and OnLoadDone find the security
    // as pending.
    fRequestedSSC.insert(key, observers);
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), secBoard);
    params.Add(QStringLiteral("SECCODE"), secCode);
    fManager->LoadTable(QStringLiteral("SEC_SETTLECODE"), &params, true,
                        TTarvoJobDoneEvent(fLoadSink.get(), &TLoadSink::LoadDone), tltInfoRequest,
                        0);
  }
  observers->Add(observer);
  return scLoading;
}

TSettleCodesResult
TSecSettleCodes::RequestSettleCodes(TRvsRecord* secRecord,
                                    const InterfacePtr<ISettleCodesObserver>& observer) {
  if (!secRecord)
    return scNotDefined;
  return RequestSettleCodes(secRecord->GetDataN(QStringLiteral("SECBOARD")),
                            secRecord->GetDataN(QStringLiteral("SECCODE")), observer);
}

TSettleCodesResult TSecSettleCodes::GetSettleCodesState(const Variant& secBoard,
                                                        const Variant& secCode) {
  LoadFromCacheOnce();
  if (fSSCTable && IsRecordActual(FindRecord(secBoard, secCode)))
    return scFound;
  // Here scLoading means only that no answer is recorded, which includes a security nobody has
  // requested yet.
  return fAnsweredSSC.contains(SecurityKey(secBoard, secCode)) ? scNotDefined : scLoading;
}

TSettleCodesResult TSecSettleCodes::GetSettleCodesState(TRvsRecord* secRecord) {
  if (!secRecord)
    return scNotDefined;
  return GetSettleCodesState(secRecord->GetDataN(QStringLiteral("SECBOARD")),
                             secRecord->GetDataN(QStringLiteral("SECCODE")));
}

TSettleCodesResult
TSecSettleCodes::GetSettleDate(const Variant& secBoard, const Variant& secCode,
                               const Variant& settleCode, const Variant& repoTerm,
                               TDateTime& settleDate, TDateTime* settleDate2,
                               const InterfacePtr<ISettleCodesObserver>& observer) {
  LoadFromCacheOnce();
  // When the security's own settle code is the one asked for, its date comes straight from the
  // securities table, with no request and even without the settle codes table. That table supplies
  // no second date, so a caller wanting one goes on to the rows below.
  if (!settleDate2 && fSecSettleCode && fSecSettleDate) {
    TRvsRecord* security = fSecTable->Find({secBoard, secCode});
    if (security && VarEquals(security->GetDataC(fSecSettleCode), settleCode) &&
        !security->GetIsNullC(fSecSettleDate)) {
      settleDate = VarToDateTime(security->GetDataC(fSecSettleDate));
      return scFound;
    }
  }
  if (!HasDateColumn())
    return scNotDefined;
  TRvsRecord* row = nullptr;
  // Uses as many key values as the caller gave: neither code nor term takes a row of the security,
  // a code alone narrows it, and both name the exact row. A term without a code cannot form a
  // leading part of the key and throws.
  if (repoTerm.IsNull() || repoTerm.IsEmpty()) {
    row = settleCode.IsNull() || settleCode.IsEmpty() ? FindRecord(secBoard, secCode)
                                                      : FindRecord(secBoard, secCode, settleCode);
  } else if (settleCode.IsNull() || settleCode.IsEmpty()) {
    throw EAssertionFailed(QStringLiteral(
        "GetSettleDate called with invalid arguments: SettleCode = NULL, REPOTERM <> NULL"));
  } else {
    row = FindRecord(secBoard, secCode, settleCode, repoTerm);
  }
  if (IsRecordActual(row)) {
    settleDate = VarToDateTime(row->GetDataC(fSSCColumns.cSettleDate));
    // A missing second date is reported as an empty TDateTime, so the caller's variable is written
    // in either case.
    if (settleDate2)
      *settleDate2 = fSSCColumns.cSettleDate2 && !row->GetIsNullC(fSSCColumns.cSettleDate2)
                         ? VarToDateTime(row->GetDataC(fSSCColumns.cSettleDate2))
                         : TDateTime();
    return scFound;
  }
  // The trade session date is a stand-by value: from here on the result is scLoading or
  // scNotDefined, and the caller must check it before taking the date as the security's own.
  settleDate = fManager->TradeSessionDate();
  if (settleDate2)
    *settleDate2 = TDateTime();
  const TSettleCodesResult result = RequestSettleCodes(secBoard, secCode, observer);
  // scFound from the request says only that the security has some current row. If code A has a row
  // and code B was asked for, `row` is null, the request finds A's row, and the answer for B is
  // scNotDefined.
  return result == scFound ? scNotDefined : result;
}

TSettleCodesResult
TSecSettleCodes::GetSettleDate(TRvsRecord* secRecord, const Variant& settleCode,
                               const Variant& repoTerm, TDateTime& settleDate,
                               TDateTime* settleDate2,
                               const InterfacePtr<ISettleCodesObserver>& observer) {
  if (!secRecord)
    return scNotDefined;
  return GetSettleDate(secRecord->GetDataN(QStringLiteral("SECBOARD")),
                       secRecord->GetDataN(QStringLiteral("SECCODE")), settleCode, repoTerm,
                       settleDate, settleDate2, observer);
}

// Searches in the opposite direction to GetSettleDate: from a pair of dates to the row. `rec` is
// set only together with scFound.
TSettleCodesResult
TSecSettleCodes::FindByDates(const Variant& secBoard, const Variant& secCode,
                             const Variant& settleDate, const Variant& settleDate2,
                             const Variant& settleCode, TRvsRecord*& rec,
                             const InterfacePtr<ISettleCodesObserver>& observer) {
  rec = nullptr;
  LoadFromCacheOnce();
  if (!HasDateColumn())
    return scNotDefined;
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), secBoard);
  params.Add(QStringLiteral("SECCODE"), secCode);
  params.Add(QStringLiteral("SETTLEDATE"), settleDate);
  params.Add(QStringLiteral("SETTLEDATE2"), settleDate2);
  auto filter = std::make_shared<TParamsFilter>(fSSCTable);
  filter->Setup(&params);
  TRvsRecord* kept = nullptr;
  {
    // The guard exists before the view does, so the temporary view is removed on leaving the
    // block, also when a later look-up throws.
    TViewGuard guard{fSSCTable, nullptr};
    guard.view = fSSCTable->SelectA(
        QStringLiteral("SETTLEDATE,SETTLEDATE2"), QString(),
        [filter](TRvsView*, TRvsRecord* row, bool& accept) { accept = filter->Match(row); });
    for (int i = 0; i < guard.view->Count(); ++i) {
      // The settle code is a preference, not a condition: a match ends the loop, otherwise `kept`
      // ends as the last row with these dates. With codes A, B and C in the view, asking for B
      // keeps B and asking for D keeps C. An empty view leaves it null.
      kept = guard.view->Records()->GetItem(i);
      if (fSSCColumns.cSettleCode && VarEquals(kept->GetDataC(fSSCColumns.cSettleCode), settleCode))
        break;
    }
  }
  // `kept` is used after its view has gone, which relies on the rows belonging to the table and
  // not to the view.
  if (IsRecordActual(kept)) {
    rec = kept;
    return scFound;
  }
  const TSettleCodesResult result = RequestSettleCodes(secBoard, secCode, observer);
  return result == scFound ? scNotDefined : result;
}

// These look-ups return a row whatever its age and send nothing; callers that need a current one
// pass it through IsRecordActual. The shorter overloads search by the leading values of the same
// sequence: board, code, settle code, repo term.
TRvsRecord* TSecSettleCodes::FindRecord(const Variant& secBoard, const Variant& secCode) {
  return fSSCTable ? fSSCTable->Records()->Find({secBoard, secCode}) : nullptr;
}

TRvsRecord* TSecSettleCodes::FindRecord(const Variant& secBoard, const Variant& secCode,
                                        const Variant& settleCode) {
  return fSSCTable ? fSSCTable->Records()->Find({secBoard, secCode, settleCode}) : nullptr;
}

TRvsRecord* TSecSettleCodes::FindRecord(const Variant& secBoard, const Variant& secCode,
                                        const Variant& settleCode, const Variant& repoTerm) {
  return fSSCTable ? fSSCTable->Records()->Find({secBoard, secCode, settleCode, repoTerm})
                   : nullptr;
}

TDateTime TSecSettleCodes::GetNextSettleDate2(const Variant& secBoard, const Variant& secCode,
                                              const Variant& settleCode, TDateTime settleDate2) {
  // TDateTime counts in days, so adding 1 gives the next calendar day, weekends included. It is
  // the answer when the view offers no later row.
  const TDateTime nextDay(settleDate2.Value + 1);
  if (!fSettleDatesView)
    return nextDay;
  const int last = fSettleDatesView->Count() - 1;
  const auto dateAt = [this](int index) {
    return VarToDateTime(
        fSettleDatesView->Records()->GetItem(index)->GetDataC(fSSCColumns.cSettleDate2));
  };
  const int exact = fSettleDatesView->Find({secBoard, secCode, settleCode, Variant(settleDate2)});
  if (exact >= 0 && exact < last)
    return dateAt(exact + 1);
  const int nearest = fSettleDatesView->Find(std::vector<Variant>{secBoard, secCode, settleCode},
                                             TRvsLocateOptions{loNearest});
  if (nearest >= 0 && nearest < last)
    return dateAt(nearest);
  return nextDay;
}

// Sends no request itself: it drops the security's rows and its recorded answer, and the next
// question loads them anew. If a load is pending, its entry and observers stay, and that load's
// completion still tells them.
void TSecSettleCodes::ReloadSettleCodes(const Variant& secBoard, const Variant& secCode) {
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), secBoard);
  params.Add(QStringLiteral("SECCODE"), secCode);
  fManager->ClearTableForParams(fSSCTable, &params);
  ForgetSecurity(secBoard, secCode);
}

// A null record is ignored.
void TSecSettleCodes::ReloadSettleCodes(TRvsRecord* secRecord) {
  if (secRecord)
    ReloadSettleCodes(secRecord->GetDataN(QStringLiteral("SECBOARD")),
                      secRecord->GetDataN(QStringLiteral("SECCODE")));
}

void TSecSettleCodes::OnLoadDone(TTarvoJob* job) {
  auto* load = dynamic_cast<TTarvoLoadTableJob*>(job);
  if (!load || !load->Params())
    return;
  TRvsParams* params = load->Params();
  // Rebuilt from the job's own parameters, so the names must match those RequestSettleCodes put
  // in, or the waiting entry would not be found.
  const QString key =
      SecurityKey(params->Get(QStringLiteral("SECBOARD")), params->Get(QStringLiteral("SECCODE")));
  // Answered before the observers are told, so that one asking the state hears the answer;
  // Notify touches nothing of its object once it tells them, so an observer may make this
  // entry go (ask again, or forget the security).
  fAnsweredSSC.insert(key, true);
  if (const auto requested = fRequestedSSC.constFind(key); requested != fRequestedSSC.cend()) {
    // Held here: the observers may make the entry go while they are told.
    std::shared_ptr<TSettleCodesObservers> observers;
    observers = requested.value();
    observers->Notify(load->Success(), params);
  }
}

// FindTable may yield null for the settle codes table. The object then still answers single dates
// from the securities table, and RequestSettleCodes returns scNotDefined.
InterfacePtr<ISecSettleCodes> GetSecSettleCodes(IUlsoManager* manager, TRvsStore* store) {
  return InterfacePtr<ISecSettleCodes>(
      new TSecSettleCodes(manager, store->Tables()->GetTable(QStringLiteral("SECURITIES")),
                          store->Tables()->FindTable(QStringLiteral("SEC_SETTLECODE"))));
}
