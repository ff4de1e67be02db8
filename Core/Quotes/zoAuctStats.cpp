/*
 * Answers what the auction price of the current security is and tells the listener when that
 * answer may have changed. SetSecRow picks the security and narrows the auction view to its rows;
 * GetAuctionPrice then searches these periods, falls back to the closing price, and records the
 * status and closing price it read. SecuritiesChanged compares new values with that record, while
 * AuctionChanged notifies without comparing. fBusy mutes both during construction and Reset. The
 * table watch clears pointers and switches sources off when a table is destroyed.
 */
#include "Core/Quotes/zoAuctStats.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <cmath>

namespace {

// The time-of-day part of a date-time value (a time column holds it alone).
double TimeOfDay(double value) {
  // For example 45000.75 gives 0.75, and a plain 0.75 stays as it is.
  return value - std::floor(value);
}

QString TrimmedText(TRvsRecord* row, TRvsColumn* column) {
  return VarToStr(row->GetDataC(column)).trimmed();
}

// Times of day are compared to the millisecond, so that an end time written as 10:00:00
// holds the whole of that millisecond whatever the rounding of the stored fraction.
int64_t Milliseconds(double timeOfDay) {
  // 10:00:00 is stored as 0.41666..., which no double holds exactly; rounding the product gives
  // 36000000, where cutting it off could give 35999999.
  return std::llround(timeOfDay * kMSecsPerDay);
}

} // namespace

// Learns of the end of the two tables, so that nothing is touched after them.
class TAuctionPriceProvider::TTableWatch : public IRvsSexton {
 public:
  explicit TTableWatch(TAuctionPriceProvider* owner) : fOwner(owner) {}
  void TableDestroying(TRvsTable* table) override {
    if (fOwner)
      fOwner->TableDestroying(table);
  }
  // After this a late call from a table does nothing, even if something still holds a reference to
  // the watch.
  void Forget() { fOwner = nullptr; }

 private:
  TAuctionPriceProvider* fOwner;
};

TAuctionPriceProvider::TAuctionPriceProvider(IQuoteBrowser* listener, IUlsoManager* session,
                                             TRvsTable* securities, TRvsStore* mainStore)
    : fListener(listener), fSession(session), fSecurities(securities) {
  // Events raised while the handlers are being connected must not reach the listener, which may
  // still be waiting for this constructor to finish. The guard clears the flag on the early
  // returns too.
  fBusy = true;
  struct TIdle {
    bool& busy;
    ~TIdle() { busy = false; }
  } idle{fBusy};
  if (!fSecurities)
    return;
  TRvsTableColumnList* columns = fSecurities->Columns();
  fSecBoard = columns->GetName(QStringLiteral("SECBOARD"));
  fSecCode = columns->GetName(QStringLiteral("SECCODE"));
  // FindColumn gives null for a missing column, and the tests below turn that into a source that
  // is off; the board and code above are fetched with GetName because the provider cannot work
  // without them.
  fTradingStatus = columns->FindColumn(QStringLiteral("TRADINGSTATUS"));
  fClosingPrice = columns->FindColumn(QStringLiteral("CLOSING_AUCTION_PRICE"));
  fAuctStats = mainStore ? mainStore->FindTable(QStringLiteral("AUCTSTATS")) : nullptr;
  // Both sources depend on the trading status: it selects the auction period, and it decides
  // whether the closing price counts.
  fUseAuctTable = fTradingStatus && fAuctStats;
  fUseClosingPrice = fTradingStatus && fClosingPrice;
  if (!Enabled())
    return;
  if (fUseAuctTable) {
    TRvsTableColumnList* auct = fAuctStats->Columns();
    fPeriod = auct->FindColumn(QStringLiteral("PERIOD"));
    fStartTime = auct->FindColumn(QStringLiteral("STARTTIME"));
    fEndTime = auct->FindColumn(QStringLiteral("ENDTIME"));
    fAuctBoard = auct->FindColumn(QStringLiteral("SECBOARD"));
    fAuctCode = auct->FindColumn(QStringLiteral("SECCODE"));
    fAuctPrice = auct->FindColumn(QStringLiteral("AUCTPRICE"));
    fMarketVolB = auct->FindColumn(QStringLiteral("MARKETVOLB"));
    fMarketVolS = auct->FindColumn(QStringLiteral("MARKETVOLS"));
    // A server whose auction table has no periods gives no auction prices from it; the
    // closing price of the securities table still does.
    fUseAuctTable = fPeriod && fStartTime && fEndTime && fAuctBoard && fAuctCode && fAuctPrice;
    // With no source left the provider stays off: no watch or handler has been attached yet, so
    // the destructor has nothing to detach.
    if (!Enabled())
      return;
  }
  fWatch = MakeInterface<TTableWatch>(this);
  fSecurities->AppendSexton(fWatch);
  fSecHandler = std::make_unique<TRvsViewHandler>();
  // Told of every change, so that a deleted security row is never read again.
  fSecHandler->SetCall(ctAlways);
  fSecHandler->OnHandle = [this](TRvsView*, TRvsEvent* event) { SecuritiesChanged(event); };
  fSecHandler->SetView(fSecurities->DefaultView());
  if (!fUseAuctTable)
    return;
  fAuctStats->AppendSexton(fWatch);
  // The view keeps the auction rows of the current security only; before a security is
  // chosen it keeps none.
  fAuctView.reset(
      fAuctStats->Select(QString(), QString(), [this](TRvsView*, TRvsRecord* row, bool& accept) {
        // Board and code are read when the filter runs, so changing them takes effect only once
        // the view is refreshed, as Reset does.
        accept = fFiltered && TrimmedText(row, fAuctBoard) == fBoard &&
                 TrimmedText(row, fAuctCode) == fCode;
      }));
  if (fSession)
    fSession->LoadTable(QStringLiteral("AUCTSTATS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad,
                        0);
  fAuctHandler = std::make_unique<TRvsViewHandler>();
  fAuctHandler->OnHandle = [this](TRvsView*, TRvsEvent* event) { AuctionChanged(event); };
  fAuctHandler->SetView(fAuctView.get());
}

TAuctionPriceProvider::~TAuctionPriceProvider() {
  // The handlers leave their views before the auction view goes.
  fAuctHandler.reset();
  fSecHandler.reset();
  fAuctView.reset();
  if (fWatch) {
    // The link back is cut before the watch is removed, so no call can reach a provider that is
    // half destroyed.
    fWatch->Forget();
    if (fSecurities)
      fSecurities->RemoveSexton(fWatch);
    if (fAuctStats)
      fAuctStats->RemoveSexton(fWatch);
  }
}

// Losing AUCTSTATS leaves the closing price usable; losing the securities table ends both sources,
// as status and current row come from it. The pointers set to null here also keep the destructor
// from calling a table that is gone.
void TAuctionPriceProvider::TableDestroying(TRvsTable* table) {
  if (table == fAuctStats) {
    if (fAuctHandler)
      fAuctHandler->SetView(nullptr);
    // The table frees its views itself.
    (void)fAuctView.release();
    fAuctStats = nullptr;
    fUseAuctTable = false;
  }
  if (table == fSecurities) {
    if (fSecHandler)
      fSecHandler->SetView(nullptr);
    fSecurities = nullptr;
    fSecRow = nullptr;
    fUseAuctTable = false;
    fUseClosingPrice = false;
  }
}

QChar TAuctionPriceProvider::PeriodCode(QChar status) {
  return status == QLatin1Char('P') ? QLatin1Char('U') : status;
}

void TAuctionPriceProvider::SetSecRow(TRvsRecord* row, bool notify) {
  if (!row || row == fSecRow || !Enabled())
    return;
  fSecRow = row;
  // The new filter is in place before the listener is told, so a GetAuctionPrice called from
  // RefreshQuotes already sees the new security.
  Reset();
  if (notify)
    Notify();
}

// Needs a non-null fSecRow. The remembered status and price are cleared, so until the next
// GetAuctionPrice a security with a non-empty status counts as changed on the next securities
// event.
void TAuctionPriceProvider::Reset() {
  fBusy = true;
  struct TIdle {
    bool& busy;
    ~TIdle() { busy = false; }
  } idle{fBusy};
  fBoard = TrimmedText(fSecRow, fSecBoard);
  fCode = TrimmedText(fSecRow, fSecCode);
  // Must be set, with board and code, before the Refresh below, or the view would reject the rows
  // of the new security.
  fFiltered = true;
  fLastStatus = QChar();
  fPeriodCode = QChar();
  fLastClosingPrice = 0;
  fHasClosingPrice = false;
  if (fAuctView)
    fAuctView->Refresh();
}

QChar TAuctionPriceProvider::ReadStatus(TRvsRecord* row) const {
  const QString status = VarToStr(row->GetDataC(fTradingStatus));
  return status.isEmpty() ? QChar() : status.front();
}

// The result tells a null price from a real 0, as both leave 0 in price. Call it only when
// fClosingPrice was found.
bool TAuctionPriceProvider::ReadClosingPrice(TRvsRecord* row, double& price) const {
  price = 0;
  if (row->GetIsNullC(fClosingPrice))
    return false;
  price = row->GetDataC(fClosingPrice).AsDouble();
  return true;
}

bool TAuctionPriceProvider::GetAuctionPrice(double& price, TFixed& buyVolume, TFixed& sellVolume) {
  price = 0;
  buyVolume = TFixed();
  sellVolume = TFixed();
  if (!Enabled() || !fSecRow)
    return false;
  // These values are stored even when no price is found, because SecuritiesChanged measures the
  // next change against them.
  fLastStatus = ReadStatus(fSecRow);
  fPeriodCode = PeriodCode(fLastStatus);
  if (fUseClosingPrice)
    fHasClosingPrice = ReadClosingPrice(fSecRow, fLastClosingPrice);
  if (fUseAuctTable && fAuctView && !fPeriodCode.isNull()) {
    // Without a session the time counts as midnight, so only periods that start at 0:00 can match.
    const double now = fSession ? TimeOfDay(fSession->SystemDateTime().Value) : 0;
    const int64_t nowMs = Milliseconds(now);
    TRvsViewRecords* rows = fAuctView->Records();
    // The first matching row wins. Status "P" at 10:03 is 36180000 ms and looks for "U": a period
    // from 10:00 (36000000) to 10:05 (36300000) matches, one from 10:04 does not.
    for (int i = 0; i < rows->Count(); ++i) {
      TRvsRecord* row = rows->GetItem(i);
      const QString period = VarToStr(row->GetDataC(fPeriod));
      if (period.isEmpty() || period.front() != fPeriodCode || row->GetIsNullC(fAuctPrice) ||
          row->GetIsNullC(fStartTime))
        continue;
      if (Milliseconds(TimeOfDay(row->GetDataC(fStartTime).AsDateTime().Value)) > nowMs)
        continue;
      if (!row->GetIsNullC(fEndTime) &&
          Milliseconds(TimeOfDay(row->GetDataC(fEndTime).AsDateTime().Value)) < nowMs)
        continue;
      price = row->GetDataC(fAuctPrice).AsDouble();
      if (fMarketVolB && !row->GetIsNullC(fMarketVolB))
        buyVolume = TFixed(row->GetDataC(fMarketVolB));
      if (fMarketVolS && !row->GetIsNullC(fMarketVolS))
        sellVolume = TFixed(row->GetDataC(fMarketVolS));
      return true;
    }
  }
  // The raw status is tested here, not the period code. The volumes stay 0 on this path.
  if (fUseClosingPrice && fHasClosingPrice &&
      (fLastStatus == QLatin1Char('E') || fLastStatus == QLatin1Char('L'))) {
    price = fLastClosingPrice;
    return true;
  }
  return false;
}

void TAuctionPriceProvider::SecuritiesChanged(TRvsEvent* event) {
  // This comes before the fBusy and Moment tests, so the pointer to a deleted row is dropped
  // whatever state the provider is in.
  if (event->Reason == evRecordDelete && event->Origin && event->Origin == fSecRow) {
    fSecRow = nullptr;
    return;
  }
  if (fBusy || !fSecRow || event->Moment)
    return;
  bool changed = ReadStatus(fSecRow) != fLastStatus;
  if (!changed && fUseClosingPrice) {
    double price = 0;
    const bool has = ReadClosingPrice(fSecRow, price);
    // The flag matters beside the price: going from null to a real 0 leaves the number equal but
    // is still a change.
    changed = has != fHasClosingPrice || price != fLastClosingPrice;
  }
  if (changed)
    Notify();
}

void TAuctionPriceProvider::AuctionChanged(TRvsEvent* event) {
  if (fFiltered && !fBusy && !event->Moment)
    Notify();
}

void TAuctionPriceProvider::Notify() {
  if (fListener)
    fListener->RefreshQuotes();
}
