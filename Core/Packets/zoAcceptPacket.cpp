/*
 * Turns selected source records into entries of an order packet, in separate passes that share the
 * row identifiers, the source table and the packet's rules. Check walks the selection and asks the
 * user about what cannot be used, ClearQuestion settles what happens to entries already there, and
 * Take makes the new ones; SaveToFile wraps Take, writes its entries and deletes them again. Both
 * Check and Take look the records up by identifier, so no record pointer is kept between them.
 * TStoreOrdersPacketRules changes where the quantity comes from and which records without one
 * still pass.
 */
#include "Core/Packets/zoAcceptPacket.h"

#include "Base/zoUtils.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <algorithm>

namespace {

// The count is used twice: FormatPlural picks the wording for it, then Format fills in the number.
QString Plural(QStringView key, int count) {
  return Format(FormatPlural(ConstValue(key), count), count);
}

// Holds the table's notifications for a scope.
class TFrozen {
 public:
  explicit TFrozen(TRvsTable* table) : fTable(table) { fTable->FreezeControls(); }
  // Runs on a throw as well, so the table does not stay frozen; a copy would unlock it a second
  // time, hence no copying.
  ~TFrozen() { fTable->UnlockControls(); }
  TFrozen(const TFrozen&) = delete;
  TFrozen& operator=(const TFrozen&) = delete;

 private:
  TRvsTable* fTable;
};

} // namespace

// `packet` is held by reference and `actionParams` as a bare pointer, so both must outlive this
// object, which frees neither. `source` may be null: Find then treats each row as gone.
TAcceptPacketRules::TAcceptPacketRules(TAcceptMode mode, TRvsTable* source,
                                       std::vector<uint32_t> deals, TOrderPacketFrameRules& packet,
                                       const TRvsParams* actionParams)
    : fMode(mode), fSource(source), fDeals(std::move(deals)), fPacket(packet),
      fActionParams(actionParams) {}

TAcceptPacketRules::~TAcceptPacketRules() = default;

TRvsRecord* TAcceptPacketRules::Find(uint32_t rowId) const {
  return fSource ? fSource->Records()->FindRowID(rowId) : nullptr;
}

// A column the table lacks reads as empty text, so a missing status counts as not active and a
// missing quantity as 0. `record` must not be null.
QString TAcceptPacketRules::Text(TRvsRecord* record, const QString& column) const {
  TRvsColumn* found = record->Table()->Columns()->FindColumn(column);
  return found ? VarToStr(record->GetDataC(found)).trimmed() : QString();
}

bool TAcceptPacketRules::Active(TRvsRecord* record) const {
  const QString status = Text(record, StatusColumn);
  return status == u"E" || status == u"O" || status == u"T";
}

// toLongLong gives 0 for empty or non-numeric text, which puts such a record below the limit of 1
// and leaves it to CanAccept.
int64_t TAcceptPacketRules::GetQuantity(TRvsRecord* record) {
  return Text(record, QuantityColumn).toLongLong();
}

bool TAcceptPacketRules::CanAccept(TRvsRecord* record) const {
  // On a negotiated market this answer is final: the primary-security rule below is not reached,
  // whatever the mode.
  if (NegotiatedMarket)
    return OrderMethods != 0 && Text(record, QStringLiteral("INSTRTYPE")) == u"Z";
  return fMode == amStoreOwn && IsPrimarySecurity && IsPrimarySecurity(record);
}

// With 5 deals, one of them vanished and ignored, 4 are counted: 4 unusable end the road with a
// message, 3 lead to the question and 0 return true at once. When nothing is counted the answer is
// false without a further message.
bool TAcceptPacketRules::Check() {
  BeginAccept();
  int counted = 0;
  int unusable = 0;
  for (uint32_t rowId : fDeals) {
    TRvsRecord* record = Find(rowId);
    if (!record || (fMode == amAccept && !Active(record))) {
      if (!DontAskAgain) {
        const QString number = record ? Text(record, RecNoColumn) : QString::number(rowId);
        bool dontAsk = false;
        const int32_t answer = ShowTaskDialog(
            nullptr, Format(ConstValue(u"AcceptOrderMissW"), number), zoWarning,
            {mrIgnore, mrCancel}, 0, mrCancel, &dontAsk, ConstValue(u"AcceptOrderMissT"));
        // The tick is kept even when the answer is Cancel, so the next Check on this object skips
        // missing records without asking.
        DontAskAgain = dontAsk;
        if (answer != mrIgnore)
          return false;
      }
      continue;
    }
    if (!AcceptRecord(record))
      continue;
    ++counted;
    // GetQuantity comes first so that it also runs for records CanAccept takes; an override that
    // shares out a total then sees the same sequence as in Take while the table is unchanged.
    if (GetQuantity(record) < 1 && !CanAccept(record))
      ++unusable;
  }
  if (unusable == 0)
    return counted > 0;
  const QString detail =
      Plural(fMode == amStoreOwn ? u"SaveToOrderBadQtyW" : u"AcceptOrderBadQtyW", unusable);
  if (unusable >= counted) {
    ShowTaskDialog(nullptr, ConstValue(u"AcceptNoOrder"), zoWarning, {mrClose}, 0, mrNone, nullptr,
                   detail);
    return false;
  }
  if (IgnoreEmptyOrders)
    return true;
  return ShowTaskDialog(nullptr, ConstValue(u"AcceptOrderBadQtyT"), zoWarning, {mrYes, mrCancel}, 0,
                        mrCancel, nullptr, detail) == mrYes;
}

int TAcceptPacketRules::ClearQuestion() {
  // A packet without a table counts as empty and gives mrNo, the answer that appends.
  TRvsTable* table = fPacket.Table();
  const int entries = table ? table->Records()->Count() : 0;
  if (entries == 0)
    return mrNo;
  return ShowTaskDialog(
      nullptr, ConstValue(fMode == amStoreOwn ? u"SaveToPacketClearQ" : u"AcceptPacketClearQ"),
      zoConfirmation, {mrYes, mrNo, mrCancel}, 0, mrNo, nullptr,
      Plural(u"AcceptPacketClearT", entries));
}

// Nothing is undone here when an entry throws: those added before it stay in the table, and
// SaveToFile removes them itself.
int TAcceptPacketRules::Take() {
  TRvsTable* table = fPacket.Table();
  if (!table)
    return 0;
  int added = 0;
  BeginAccept();
  const TFrozen frozen(table);
  for (uint32_t rowId : fDeals) {
    // A record that went since the check is passed over.
    TRvsRecord* record = Find(rowId);
    if (!record || !AcceptRecord(record) || (fMode == amAccept && !Active(record)))
      continue;
    const int64_t quantity = GetQuantity(record);
    if (quantity < 1 && !CanAccept(record))
      continue;
    // Later writes win, so the order of the layers below matters; the dialog's fields come last.
    TRvsParams params;
    if (fActionParams)
      params.Assign(*fActionParams);
    FillParamsFromRecords(std::vector<TRvsRecord*>{record}, &params);
    if (fMode == amAccept)
      params.Put(QuoteMode ? QStringLiteral("ACCEPTEDQUOTENO") : QStringLiteral("ACCEPTEDORDERNO"),
                 Variant(Text(record, RecNoColumn)));
    // The counted quantity may differ from the record's own: in balance mode, 40 left of an order
    // for 100 gives an entry of 40. It replaces a QUANTITY already among the parameters and is not
    // introduced where there is none; below 1, the value stays as it is.
    if (quantity > 0 && params.Find(QStringLiteral("QUANTITY")))
      params.Put(QStringLiteral("QUANTITY"), Variant(qlonglong(quantity)));
    if (GatherParams)
      GatherParams(record, params);
    std::unique_ptr<TRvsRecord> entry = table->NewRow();
    entry->SetDecimals(record->Decimals());
    // A failing entry is freed here and the error goes on to the caller.
    fPacket.ParamsToRecord(params, entry.get());
    table->Records()->Add(entry.get());
    (void)entry.release(); // the table owns it now
    ++added;
  }
  return added;
}

int TAcceptPacketRules::SaveToFile(const QString& fileName, int filterIndex,
                                   const FormatSettings& settings) {
  TRvsTable* table = fPacket.Table();
  if (!table)
    return 0;
  // Marks the boundary: with 3 entries there and 2 added, indices 3 and 4 are the new ones. This
  // relies on new entries going to the end of the list.
  const int first = table->Records()->Count();
  const auto removeAdded = [&] {
    const TFrozen frozen(table);
    // Runs from the end down, so that a deletion does not shift the indices still to come.
    for (int i = table->Records()->Count() - 1; i >= first; --i)
      table->Records()->Records(i)->Delete();
  };
  int added = 0;
  try {
    added = Take();
    if (added > 0) {
      // The page's view may hold other entries: the file gets those this pass added.
      TRvsView* view = fPacket.View();
      // The bounds start crossed and close around the added entries the view shows: with those at
      // view rows 3 and 4 they become 3 and 4, with none shown they stay at the view's count and
      // -1.
      int firstRow = view->Count();
      int lastRow = -1;
      for (int i = 0; i < view->Count(); ++i)
        if (table->Records()->IndexOf(view->Records()->GetItem(i)) >= first) {
          firstRow = std::min(firstRow, i);
          lastRow = std::max(lastRow, i);
        }
      fPacket.SavePacket(fileName, filterIndex, settings, firstRow, lastRow);
    }
  } catch (...) {
    // Also takes out what Take had added before it failed.
    removeAdded();
    throw;
  }
  removeAdded();
  return added;
}

QString TAcceptPacketRules::DoneText(int count, const QString& fileName) {
  if (fileName.isEmpty())
    return Plural(u"AcceptOrderDonePkt", count);
  return Format(FormatPlural(ConstValue(u"AcceptOrderDoneFile"), count), count, fileName);
}

// --- own orders ----------------------------------------------------------------------------

TStoreOrdersPacketRules::TStoreOrdersPacketRules(TRvsTable* source, std::vector<uint32_t> deals,
                                                 TOrderPacketFrameRules& packet,
                                                 const TRvsParams* actionParams)
    : TAcceptPacketRules(amStoreOwn, source, std::move(deals), packet, actionParams) {
  // A null source gives QUANTITY. The name is kept apart from QuantityColumn, which SetUseBalance
  // switches, so that the ordered quantity can still be found in balance mode.
  fOrderedColumn = source && source->Columns()->FindColumn(QStringLiteral("LQTY"))
                       ? QStringLiteral("LQTY")
                       : QStringLiteral("QUANTITY");
  QuantityColumn = fOrderedColumn;
}

bool TStoreOrdersPacketRules::BalanceAvailable() const {
  return fSource && fSource->Columns()->FindColumn(QStringLiteral("BALANCE"));
}

void TStoreOrdersPacketRules::SetUseBalance(bool value) {
  // A request for the balance falls back to mode 0 where the source has no BALANCE column, so the
  // switch does not point QuantityColumn at it there.
  fQuantityMode = value && BalanceAvailable() ? 1 : 0;
  QuantityColumn = fQuantityMode == 1 ? QStringLiteral("BALANCE") : fOrderedColumn;
}

// With LQTY 100, HIDDEN 50 and BALANCE 120, mode 0 gives 150, or 100 where hidden orders are not
// allowed, and balance mode gives min(120, 100) = 100. Without a HIDDEN column the first reading
// is returned in both modes.
int64_t TStoreOrdersPacketRules::GetQuantity(TRvsRecord* record) {
  int64_t quantity = TAcceptPacketRules::GetQuantity(record);
  if (!record->Table()->Columns()->FindColumn(QStringLiteral("HIDDEN")))
    return quantity;
  if (fQuantityMode == 0) {
    if (HiddenOrdersAllowed)
      quantity += Text(record, QStringLiteral("HIDDEN")).toLongLong();
  } else {
    quantity = std::min<int64_t>(quantity, Text(record, fOrderedColumn).toLongLong());
  }
  return quantity;
}

// One of these marks is enough for an order whose quantity is below 1; the base rule is asked only
// when none is present.
bool TStoreOrdersPacketRules::CanAccept(TRvsRecord* record) const {
  return Text(record, StatusColumn) == u"T" ||
         Text(record, QStringLiteral("VALUEENTRYTYPE")) == u"V" ||
         Text(record, QStringLiteral("NEGDEALENTRY")) == u"V" ||
         TAcceptPacketRules::CanAccept(record);
}
