/*
 * Keeps central-bank auctions with their price levels and writes those levels to a table as rows
 * with running totals. TCbAuctions owns the auctions in a list sorted by board, security, side and
 * time, and indexes the same objects by number. Deals reach an auction through ApplyDeal, which
 * remembers what each one contributed so that it can be taken back. Two kinds of modified flag
 * work separately: an auction's own flag leads to its rows being rewritten, while the list's flag
 * leads to the negotiated deals being assigned again.
 */
#include "Currency/fqAuctionCB.h"

#include "Currency/fqRvsHelpers.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

const QString kNoCcpBoard = QStringLiteral("ACBT");

// Where an auction stands to the key (board, security, side, time): below zero before it,
// zero when its interval holds the time, above zero after it.
int CompareCbAuction(const TCbAuctions::TCbAuction& auction, const QString& board,
                     const QString& code, QChar side, TDateTime time) {
  if (const int c = auction.SecBoard().compare(board); c != 0)
    return c;
  if (const int c = auction.SecCode().compare(code); c != 0)
    return c;
  if (auction.Direction() != side)
    return auction.Direction() < side ? -1 : 1;
  // Both ends belong to the interval: an auction from 10:00 to 10:30 holds 10:00 and 10:30, gives
  // 1 for 9:59 and -1 for 10:31.
  if (auction.StartTime() > time)
    return 1;
  if (time > auction.EndTime())
    return -1;
  return 0;
}

[[noreturn]] void LevelBroken(int line) {
  throw EAssertionFailed(
      QStringLiteral("Central-bank auction levels are inconsistent (fqAuctionCB.cpp, line %1)")
          .arg(line));
}

} // namespace

bool IsCbAuctionBoard(const QString& board) {
  return board == QLatin1String("AUCB") || board == QLatin1String("ACBT") ||
         board == QLatin1String("ACBN");
}

bool IsCbAuctionRecord(TRvsRecord* record) {
  if (!record)
    return false;
  TRvsTableColumnList* columns = record->Table()->Columns();
  TRvsColumn* column = columns->FindColumn(QStringLiteral("SECBOARD"));
  // Tables without SECBOARD are judged by BOARDID; a record with neither column is no auction
  // record.
  if (!column)
    column = columns->FindColumn(QStringLiteral("BOARDID"));
  return column && IsCbAuctionBoard(TRvsRecordHelper(record).AsString(column));
}

// ----- TCbAuctions::TCbAuction -----------------------------------------------------------

TCbAuctions::TCbAuction::TCbAuction(int auctionNo, QString secBoard, QString secCode,
                                    TDateTime startTime, TDateTime endTime, QChar direction)
    : fAuctionNo(auctionNo), fSecBoard(std::move(secBoard)), fSecCode(std::move(secCode)),
      fStartTime(startTime), fEndTime(endTime), fDirection(direction) {}

// The start time is part of the sort order, so a caller must also move the auction in the list, as
// UpdateAuction does. The levels do not depend on the times, so fModified is left alone.
void TCbAuctions::TCbAuction::SetTimes(TDateTime startTime, TDateTime endTime) {
  fStartTime = startTime;
  fEndTime = endTime;
}

// Puts the best price first: for side B 101 comes before 100, for any other side 100 comes before
// 101. The levels are stored in this order, and FindLevel's binary search relies on it.
bool TCbAuctions::TCbAuction::Before(const TFixed& a, const TFixed& b) const {
  const int c = CompareFixed(a, b);
  return fDirection == u'B' ? c > 0 : c < 0;
}

bool TCbAuctions::TCbAuction::FindLevel(const TFixed& price, int& index) const {
  const auto at = std::lower_bound(
      fLevels.begin(), fLevels.end(), price,
      [this](const TLevel& level, const TFixed& value) { return Before(level.Price, value); });
  // Set even when the price is not found: it is then the place where a new level keeps the order.
  index = int(at - fLevels.begin());
  return at != fLevels.end() && CompareFixed(at->Price, price) == 0;
}

void TCbAuctions::TCbAuction::AppendOrder(int64_t quantity, const TFixed& price) {
  int index = 0;
  if (!FindLevel(price, index))
    fLevels.insert(fLevels.begin() + index, TLevel{price, 0, 0});
  TLevel& level = fLevels[size_t(index)];
  ++level.Count;
  level.Quantity += quantity;
  fModified = true;
}

// Takes one order off its level: 3 orders totalling 500 less one of 200 leave 2 orders and 300. A
// price without a level is ignored.
void TCbAuctions::TCbAuction::RemoveOrder(int64_t quantity, const TFixed& price) {
  int index = 0;
  if (!FindLevel(price, index))
    return;
  TLevel& level = fLevels[size_t(index)];
  // Tested before anything is subtracted, so neither the count nor the quantity can go below zero.
  if (level.Count < 1 || level.Quantity < quantity)
    LevelBroken(__LINE__);
  --level.Count;
  level.Quantity -= quantity;
  if (level.Count == 0) {
    // When the last order leaves, its quantity must have been all that remained; a remainder means
    // the count and the sum have drifted apart.
    if (level.Quantity != 0)
      LevelBroken(__LINE__);
    fLevels.erase(fLevels.begin() + index);
  }
  fModified = true;
}

void TCbAuctions::TCbAuction::Clear() {
  fLevels.clear();
  fDeals.clear();
  // Marks the auction even though nothing is left, so that the next StoreToRVS deletes its old
  // rows.
  fModified = true;
}

// A changed deal is taken out with its old values and put in with the new ones: 100 at 50 turning
// into 150 at 51 lowers level 50 by 100 and raises level 51 by 150. An inactive deal is only taken
// out.
void TCbAuctions::TCbAuction::ApplyDeal(int dealNo, bool active, int64_t quantity,
                                        const TFixed& price) {
  const auto kept = fDeals.constFind(dealNo);
  if (kept != fDeals.constEnd()) {
    // Copied because the erase below destroys the stored entry, while RemoveOrder still needs its
    // values.
    const TContribution before = *kept;
    // A fill leaves price and quantity as they were: the levels do not change.
    if (active && before.Quantity == quantity && CompareFixed(before.Price, price) == 0)
      return;
    fDeals.erase(kept);
    RemoveOrder(before.Quantity, before.Price);
  }
  if (!active)
    return;
  fDeals.insert(dealNo, TContribution{price, quantity});
  AppendOrder(quantity, price);
}

// The order in which the deals are visited does not matter, since AppendOrder places each level by
// price and only adds up.
void TCbAuctions::TCbAuction::Rebuild() {
  fLevels.clear();
  for (const TContribution& deal : std::as_const(fDeals))
    AppendOrder(deal.Quantity, deal.Price);
  fModified = true;
}

bool TCbAuctions::TCbAuction::StoreToRVS(TGVCbAuctOrders& helper, bool first) {
  // An unchanged auction keeps its rows, and false tells the caller that the controls were not
  // frozen here.
  if (!fModified)
    return false;
  TRvsTable* table = helper.Table();
  if (first)
    table->FreezeControls();
  TRvsTableRecordList* records = table->Records();
  // Runs from the end so that deleting a row does not shift the ones still to be visited.
  for (int i = records->Count() - 1; i >= 0; --i) {
    TRvsRecord* row = records->Records(i);
    if (!row->GetIsNullC(helper.cAuctNo) &&
        TRvsRecordHelper(row).AsInteger(helper.cAuctNo) == fAuctionNo)
      records->DeleteAt(i);
  }
  int runningCount = 0;
  int64_t runningQuantity = 0;
  TFixed runningValue = Int64ToFixed(0);
  const QString side(fDirection);
  for (size_t i = 0; i < fLevels.size(); ++i) {
    const TLevel& level = fLevels[i];
    runningCount += level.Count;
    runningQuantity += level.Quantity;
    // Sums quantity times price for the weighted average: 200 at 50 and then 300 at 49 give 10000
    // + 14700 = 24700 over 500, so the second row shows 49.4.
    runningValue = AddFixed(runningValue, MultiplyFixed(Int64ToFixed(level.Quantity), level.Price));
    std::unique_ptr<TRvsRecord> row = table->NewRow();
    row->SetDataC(helper.cAuctNo, fAuctionNo);
    row->SetDataC(helper.cLevel, int(i) + 1);
    row->SetDataC(helper.cSecBoard, fSecBoard);
    row->SetDataC(helper.cSecCode, fSecCode);
    row->SetDataC(helper.cBuySell, side);
    row->SetDataC(helper.cCount, level.Count);
    row->SetDataC(helper.cRunningCount, runningCount);
    row->SetDataC(helper.cPrice, VarFixedCreate(level.Price));
    row->SetDataC(helper.cQuantity, Variant(level.Quantity));
    row->SetDataC(helper.cRunningQuantity, Variant(runningQuantity));
    // Avoids a division by zero; the average is then left unset in the new row.
    if (runningQuantity != 0)
      row->SetDataC(
          helper.cWaPrice,
          VarFixedCreate(DivideFixed(runningValue, Int64ToFixed(runningQuantity), 5, rmHalfUp)));
    // The list takes over the row. It is released only after Add returns, so an exception before
    // that still frees it.
    records->Add(row.get());
    (void)row.release();
  }
  fModified = false;
  return true;
}

// ----- TCbAuctions -------------------------------------------------------------------------

TCbAuctions::~TCbAuctions() {
  Clear();
}

bool TCbAuctions::IsNoCcpCbAuctionsBoard(const QString& board) {
  return board == kNoCcpBoard;
}

bool TCbAuctions::IsNoCcpCbAuctionsBoard(TRvsRecord* record) {
  if (!record)
    return false;
  // Looks at SECBOARD alone, without the BOARDID fallback of IsCbAuctionRecord.
  TRvsColumn* column = record->Table()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  return column && IsNoCcpCbAuctionsBoard(TRvsRecordHelper(record).AsString(column));
}

void TCbAuctions::Clear() {
  // The index holds plain pointers to auctions owned by fAuctions, so it is emptied before they
  // are destroyed.
  fAuctionsByNo.clear();
  fAuctions.clear();
}

// Returns the first auction that does not lie before the key. With found set it is the match,
// otherwise it is the insertion place that keeps the list sorted.
int TCbAuctions::FindIndex(const QString& board, const QString& code, QChar side, TDateTime time,
                           bool& found) const {
  int low = 0;
  int high = int(fAuctions.size());
  found = false;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const int c = CompareCbAuction(*fAuctions[size_t(middle)], board, code, side, time);
    if (c < 0) {
      low = middle + 1;
    } else {
      // The search goes on to the left after a match, so low ends on the first matching auction.
      if (c == 0)
        found = true;
      high = middle;
    }
  }
  return low;
}

TCbAuctions::TCbAuction* TCbAuctions::AddAuction(TRvsRecord* record) {
  const TGVAuctStats& stats = *fStorage->AuctStats();
  const TRvsRecordHelper row(record);
  const QString board = row.AsString(stats.cSecBoard);
  const QString code = row.AsString(stats.cSecCode);
  const QChar side = row.AsChar(stats.cBuySell);
  const TDateTime start = row.AsTime(stats.cStartTime);
  bool found = false;
  const int index = FindIndex(board, code, side, start, found);
  // An auction that already holds this start time is returned as it is; the record's number and
  // end time are not taken over.
  if (found)
    return fAuctions[size_t(index)].get();
  const int number = row.AsInteger(stats.cAuctNo);
  // Checked before either container changes, so the list and the index keep the same auctions when
  // this throws.
  if (fAuctionsByNo.contains(number))
    throw EListError(QStringLiteral("Duplicates not allowed"));
  auto auction =
      std::make_unique<TCbAuction>(number, board, code, start, row.AsTime(stats.cEndTime), side);
  TCbAuction* added = auction.get();
  fAuctions.insert(fAuctions.begin() + index, std::move(auction));
  fAuctionsByNo.insert(number, added);
  fModified = true;
  return added;
}

// Only the times are read again; board, security and side stay as they were added. An unknown
// number is ignored.
void TCbAuctions::UpdateAuction(TRvsRecord* record) {
  const TGVAuctStats& stats = *fStorage->AuctStats();
  const TRvsRecordHelper row(record);
  TCbAuction* auction = FindByNo(row.AsInteger(stats.cAuctNo));
  if (!auction)
    return;
  auction->SetTimes(row.AsTime(stats.cStartTime), row.AsTime(stats.cEndTime));
  // The list stays ordered: an auction whose interval moved takes its place again.
  const auto at = std::find_if(fAuctions.begin(), fAuctions.end(),
                               [auction](const auto& each) { return each.get() == auction; });
  // Moving the owner out before the erase keeps the object alive at the same address, so its
  // pointer in fAuctionsByNo stays valid. With the auction out of the list, the search below
  // cannot match it against itself.
  std::unique_ptr<TCbAuction> moved = std::move(*at);
  fAuctions.erase(at);
  bool found = false;
  const int index =
      FindIndex(moved->SecBoard(), moved->SecCode(), moved->Direction(), moved->StartTime(), found);
  fAuctions.insert(fAuctions.begin() + index, std::move(moved));
  fModified = true;
}

TCbAuctions::TCbAuction* TCbAuctions::FindByNo(int auctionNo) const {
  return fAuctionsByNo.value(auctionNo, nullptr);
}

TCbAuctions::TCbAuction* TCbAuctions::FindAuction(const QString& board, const QString& code,
                                                  QChar side, TDateTime time) const {
  bool found = false;
  const int index = FindIndex(board, code, side, time, found);
  return found ? fAuctions[size_t(index)].get() : nullptr;
}

void TCbAuctions::ApplyToNegdeals(TGVNegdeals& negdeals) {
  if (!fModified)
    return;
  negdeals.AssignAuctions();
  // Cleared after the assignment, so an exception there leaves the work pending for the next call.
  fModified = false;
}

void TCbAuctions::StoreToRVS(TGVCbAuctOrders& helper) {
  bool first = true;
  for (const std::unique_ptr<TCbAuction>& auction : fAuctions)
    if (auction->StoreToRVS(helper, first))
      first = false;
  // Matches the single freeze made by the first auction that wrote rows; if none did, there is
  // nothing to unlock.
  if (!first)
    helper.Table()->UnlockControls();
}
