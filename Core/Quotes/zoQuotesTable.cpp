/*
 * Builds a table of buy and sell quotes from a source view, in one of three layouts.
 * CreateQuotesTable looks up the source columns and creates the quotes columns, and must have run
 * before RebuildQuotes does anything. A rebuild turns source rows into fItems, sorts them,
 * replaces their quantities and values with running totals, lays them out as pending rows in fRows
 * and finally moves those into the table. The source and quotes column lists of a group run in
 * parallel, so one index serves both. SetSecurity supplies the lot size and price decimals, and a
 * watch on the security's table drops the row when it goes away.
 */
#include "Core/Quotes/zoQuotesTable.h"

#include "Base/zoAccessManager.h"
#include "Core/Quotes/zoAuctStats.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Buys, then the auction, then sells; any other side before them.
int SideRank(char side) {
  // The rank decides between items of equal price, so the auction falls between the buys and the
  // sells of its own level, where the layouts can join it to either.
  switch (side) {
  case 'B':
    return 1;
  case '*':
    return 2;
  case 'S':
    return 3;
  default:
    return 0;
  }
}

// Filler buys come first, filler sells last, the priced items (quotes and the auction)
// between them.
int ItemGroup(const TQuoteItem& item) {
  // The auction is asked for first, so it counts as priced whatever Empty() says of it.
  if (item.IsAuction() || !item.Empty())
    return 1;
  return item.Side == 'S' ? 2 : 0;
}

// Comparing instead of subtracting keeps large 64-bit values from overflowing.
template <class T> int Sign(T a, T b) {
  return (a > b) - (a < b);
}

// Throws instead of wrapping round. The exception leaves RebuildQuotes, whose TFinish still
// releases the grids.
int64_t CheckedAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    throw EIntOverflow(QStringLiteral("Quantity total out of range"));
  return sum;
}

// One side of the book after its pass: the items, the priced ones among them, the row of the
// best price and the range of the prices.
struct TSideTotals {
  // Fillers are counted here but not in Priced.
  int Count = 0;
  int Priced = 0;
  // Stays -1 while the side has no priced item; Low and High then mean nothing.
  int BestRecNo = -1;
  double Low = 0;
  double High = 0;
};

// Turns the quantity and value of each item of `side` in [first, last) into the running
// totals of the side, in that order (sells from the top of the book down, buys from the bottom
// up), and finds the side's price range. The best row is the first of the lowest prices or,
// with `bestIsHigh`, of the highest.
template <class TIterator>
TSideTotals AccumulateSide(TIterator first, TIterator last, char side, bool bestIsHigh) {
  // Quantities 5, 3 and 2 met in this order become 5, 8 and 10. The items are changed in place, so
  // the pass may run only once over a freshly built list.
  TSideTotals totals;
  int64_t quantity = 0;
  double value = 0;
  for (; first != last; ++first) {
    TQuoteItem& item = *first;
    if (item.Side != side)
      continue;
    ++totals.Count;
    quantity = CheckedAdd(quantity, item.Quantity);
    value += item.Value;
    item.Quantity = quantity;
    item.Value = value;
    // A filler carries the running total but its price is only a placeholder, which would wreck
    // the range.
    if (item.Empty())
      continue;
    // The comparisons below are strict, so among equal prices the item met first stays the best
    // one.
    if (totals.Priced++ == 0) {
      totals.Low = totals.High = item.Price;
      totals.BestRecNo = item.RecNo;
    } else if (item.Price < totals.Low) {
      totals.Low = item.Price;
      if (!bestIsHigh)
        totals.BestRecNo = item.RecNo;
    } else if (item.Price > totals.High) {
      totals.High = item.Price;
      if (bestIsHigh)
        totals.BestRecNo = item.RecNo;
    }
  }
  return totals;
}

char FirstChar(TRvsRecord* row, TRvsColumn* column) {
  std::string_view bytes;
  // String types are read straight from the cell's bytes and other types through their text. An
  // empty cell gives 0, which is neither side.
  switch (column->DataType()) {
  case dtChars:
  case dtString:
  case dtPooledString:
    return CellBytes(row, column, bytes) && !bytes.empty() ? bytes.front() : char(0);
  default: {
    const QString text = VarToStr(row->GetDataC(column));
    return text.isEmpty() ? char(0) : text.front().toLatin1();
  }
  }
}

// The exact price of a cell, and its double.
bool ReadPrice(TRvsRecord* row, TRvsColumn* column, TFixed& exact, double& price) {
  // Returns false for a null price, and MakeItems then leaves the row out. For floating columns
  // the double is the value read and the exact price is derived from it; for the others it is the
  // reverse.
  if (column->DataType() == dtFixed) {
    if (!CellFixed(row, column, exact))
      return false;
    price = FixedToDouble(exact);
    return true;
  }
  if (row->GetIsNullC(column))
    return false;
  const Variant value = row->GetDataC(column);
  if (column->DataType() == dtDouble || column->DataType() == dtDateTime) {
    price = value.AsDouble();
    exact = FloatToFixed(price);
  } else {
    exact = TFixed(value);
    price = FixedToDouble(exact);
  }
  return true;
}

int64_t ReadInt64(TRvsRecord* row, TRvsColumn* column) {
  // A missing column and a null cell both count as 0, so callers can add the result without
  // testing.
  if (!column || row->GetIsNullC(column))
    return 0;
  if (column->DataType() == dtFixed)
    return FixedToInt64(TFixed(row->GetDataC(column)));
  return row->GetDataC(column).AsInt64();
}

} // namespace

// Any text but the two mode names, an empty one included, selects the simple layout.
TQuotesMode QuotesModeOfText(const QString& text) {
  if (text.compare(QLatin1String("Z-Mode"), Qt::CaseInsensitive) == 0)
    return qmClassic;
  if (text.compare(QLatin1String("H-Mode"), Qt::CaseInsensitive) == 0)
    return qmAlternative;
  return qmSimple;
}

bool SameQuotePrice(double a, double b) {
  // Closeness is not transitive: a may match b and b match c while a and c differ. That makes it
  // unfit for sorting, so CompareQuoteItems orders by ExactPrice and this test only joins
  // neighbours after the sort.
  return std::fabs(a - b) <= kQuotePriceTolerance;
}

// std::sort needs a consistent strict order from this, so each step runs only when the ones before
// it are equal: group, exact price, side, then the finer keys. Positive means that a comes after
// b.
int CompareQuoteItems(const TQuoteItem& a, const TQuoteItem& b, bool descending, int keyCount) {
  const int groupA = ItemGroup(a);
  if (int r = Sign(groupA, ItemGroup(b)))
    return r;
  // Only priced items compare prices. Fillers have no exact price set, and their group already
  // places them.
  if (groupA == 1) {
    int r = CompareFixed(a.ExactPrice, b.ExactPrice);
    if (descending)
      r = -r;
    if (r)
      return r;
  }
  if (int r = Sign(SideRank(a.Side), SideRank(b.Side)))
    return r;
  // The sides are equal from here on; for buys the later activation and the larger key
  // come first.
  const int invert = a.Side == 'B' ? -1 : 1;
  // A waiting order ranks behind an active one at the same price before any times are compared.
  // For buys the result is inverted because their totals are summed from the bottom up, so on both
  // sides the active orders are met first.
  const bool activatedA = a.Activation != 0;
  const bool activatedB = b.Activation != 0;
  if (int r = activatedA != activatedB ? (activatedA ? 1 : -1) : Sign(a.Activation, b.Activation))
    return r * invert;
  if (int r = Sign(a.RecNo, b.RecNo))
    return r;
  for (int i = 0; i < keyCount && i < kMaxSortEncoders; ++i)
    if (int r = Sign(a.Keys[size_t(i)], b.Keys[size_t(i)]))
      return r * invert;
  return 0;
}

// Hands the deletion of the security row, and the end of its table, to the quotes table.
class TQuotesTable::TSecurityWatch : public IRvsObserver, public IRvsSexton {
 public:
  // The watch is a separate object held through interface pointers. WatchSecurity clears fOwner
  // when it drops the watch, so a late event finds no owner and does nothing.
  explicit TSecurityWatch(TQuotesTable* owner) : fOwner(owner) {}
  void RecordEvent(TRvsTable*, const TNotification& event) override {
    if (fOwner == nullptr || fOwner->fSecurity == nullptr)
      return;
    const bool deleting = event.Action == acPrepareDelete || event.Action == acConfirmDelete ||
                          event.Action == acObjectDestroy;
    // The row may appear as the target or as the sender of the event, so both are compared.
    // Deletions of other rows are ignored.
    if (deleting && (event.Target == fOwner->fSecurity || event.Sender == fOwner->fSecurity))
      fOwner->SecurityGone();
  }
  void TableDestroying(TRvsTable*) override {
    if (fOwner != nullptr) {
      // The pointer is cleared first, so that a later WatchSecurity does not try to unregister
      // from a table that no longer exists.
      fOwner->fWatchedTable = nullptr;
      fOwner->SecurityGone();
    }
  }
  TQuotesTable* fOwner;
};

TQuotesTable::TQuotesTable() = default;

TQuotesTable::~TQuotesTable() {
  // Ends the watch, which would otherwise call back into a destroyed object.
  WatchSecurity(nullptr);
}

void TQuotesTable::WatchSecurity(TRvsTable* table) {
  // Another row of the same table keeps the watch already in place, because RecordEvent compares
  // with the current fSecurity.
  if (table == fWatchedTable)
    return;
  if (fWatchedTable != nullptr && fSecurityWatch) {
    // The old table must let go of the watch before the pointer to it is dropped and a new one is
    // made.
    fWatchedTable->RemoveObserver(InterfacePtr<IRvsObserver>(fSecurityWatch.get()));
    fWatchedTable->RemoveSexton(InterfacePtr<IRvsSexton>(fSecurityWatch.get()));
  }
  if (fSecurityWatch)
    fSecurityWatch->fOwner = nullptr;
  fSecurityWatch = nullptr;
  fWatchedTable = table;
  if (table == nullptr)
    return;
  fSecurityWatch = MakeInterface<TSecurityWatch>(this);
  table->AppendObserver(InterfacePtr<IRvsObserver>(fSecurityWatch.get()));
  table->AppendSexton(InterfacePtr<IRvsSexton>(fSecurityWatch.get()));
}

void TQuotesTable::SecurityGone() {
  fSecurity = nullptr;
  // Without the row nothing is known of its lot: the columns that need it stay empty.
  fLotSize = TFixed();
}

void TQuotesTable::SetSortEncoders(const std::vector<TQuoteSortKey>& keys) {
  // MakeItems stores one key per encoder by index in each item, so a list longer than the limit is
  // refused here.
  if (keys.size() > size_t(kMaxSortEncoders))
    throw EAssertionFailed(QStringLiteral("Wrong $SordAdds value!"));
  fSortEncoders = keys;
}

void TQuotesTable::SetSecurity(TRvsRecord* row) {
  // A null row is ignored and the previous security stays in force.
  if (!row)
    return;
  fSecurity = row;
  WatchSecurity(dynamic_cast<TRvsTable*>(row->Table()));
  // The column found by CreateQuotesTable in the securities table is preferred; without it the
  // row's own table is searched by name. A null lot becomes zero.
  if (fSecLotSize) {
    fLotSize = row->GetIsNullC(fSecLotSize) ? TFixed() : TFixed(row->GetDataC(fSecLotSize));
  } else if (TRvsColumn* lot = row->Table()->Columns()->FindColumn(QStringLiteral("LOTSIZE"))) {
    fLotSize = row->GetIsNullC(lot) ? TFixed() : TFixed(row->GetDataC(lot));
  }
  if (TRvsColumn* type = row->Table()->Columns()->FindColumn(QStringLiteral("INSTRTYPE"))) {
    const QString text = VarToStr(row->GetDataC(type));
    fInstrType = text.isEmpty() ? QChar() : text.front();
  }
  // Reset first, so that the decimals of the previous security do not carry over when this row has
  // none.
  fSecDecimals = -1;
  if (TRvsColumn* decimals = row->Table()->Columns()->FindColumn(QStringLiteral("DECIMALS"));
      decimals != nullptr && !row->GetIsNullC(decimals)) {
    // The value is read through its text: " 4 " gives 4, while a text that is no number leaves -1
    // and PriceDecimals falls back on the source column.
    bool ok = false;
    const int value = VarToStr(row->GetDataC(decimals)).trimmed().toInt(&ok);
    // More decimals than a decimal number carries would be a corrupt row.
    if (ok && value >= 0 && value <= 18)
      fSecDecimals = value;
  }
  // Does nothing before the table is built. CreateQuotesTable makes the same call at its end, so
  // the security may be set before or after it.
  ApplyPriceDecimals();
  if (fAuctProvider)
    fAuctProvider->SetSecRow(row, false);
}

int TQuotesTable::PriceDecimals() const {
  // The security's own decimals win: with 4 there and 2 on the source price column the result is
  // 4. With neither known it is -1.
  if (fSecDecimals >= 0)
    return fSecDecimals;
  return fSourcePrice != nullptr ? fSourcePrice->Decimals() : -1;
}

void TQuotesTable::ApplyPriceDecimals() {
  if (!fQuotes || !fSourcePrice)
    return;
  // A price column's type may carry fewer decimals than the security trades in (a currency
  // column shows two): levels a tick apart would read alike.
  const int decimals = PriceDecimals();
  const std::pair<const std::vector<TRvsColumn*>*, const std::vector<TRvsColumn*>*> groups[] = {
      {&fQuotesC, &fSourceC}, {&fQuotesB, &fSourceB}, {&fQuotesS, &fSourceS}};
  // Each copy of the source price is adjusted, whether central or in a side group.
  for (const auto& [quotes, sources] : groups)
    for (size_t i = 0; i < quotes->size(); ++i)
      if ((*sources)[i] == fSourcePrice)
        (*quotes)[i]->SetDecimals(decimals);
}

// Finds the source column a quotes column was copied from. The hidden row-number columns are in no
// group and give null.
TRvsColumn* TQuotesTable::SourceOf(const TRvsColumn* quotesColumn) const {
  const std::pair<const std::vector<TRvsColumn*>*, const std::vector<TRvsColumn*>*> groups[] = {
      {&fQuotesC, &fSourceC}, {&fQuotesB, &fSourceB}, {&fQuotesS, &fSourceS}};
  for (const auto& [quotes, sources] : groups)
    for (size_t i = 0; i < quotes->size(); ++i)
      if ((*quotes)[i] == quotesColumn)
        return (*sources)[i];
  return nullptr;
}

void TQuotesTable::FreeQuotesTable() {
  // The column pointers below point into this table, so they have to be cleared along with it. The
  // source column pointers stay until CreateQuotesTable looks them up again.
  fQuotes.reset();
  fSourceC.clear();
  fQuotesC.clear();
  fSourceB.clear();
  fQuotesB.clear();
  fSourceS.clear();
  fQuotesS.clear();
  fRecNoC = fRecNoB = fRecNoS = nullptr;
  fQuotesPrice = fQuotesPrice2 = fSwapYield = fSwapYield2 = nullptr;
  fSidePriceB = fSidePriceS = fSideText = nullptr;
  fItems.clear();
  fQuotesReady = false;
}

void TQuotesTable::CreateQuotesTable() {
  // Starting from nothing lets the method be called again after a change of mode or source.
  FreeQuotesTable();
  fQuotes = std::make_unique<TRvsTable>(QStringLiteral("Quotes"));
  auto param = [this](const char* name) {
    return fParams ? fParams->GetValue(QString::fromLatin1(name)) : Variant();
  };
  const Variant price = param("$PRICE");
  fPriceName = VarIsEmpty(price) || VarIsNull(price) ? QStringLiteral("PRICE") : VarToStr(price);
  const Variant side = param("$BUYSELL");
  fBuySellName = VarIsEmpty(side) || VarIsNull(side) ? QStringLiteral("BUYSELL") : VarToStr(side);
  // A missing, empty or null parameter counts as off. Both flags off is the usual book, where the
  // best buy is the highest price and the best sell the lowest.
  auto flag = [&](const char* name) {
    const Variant value = param(name);
    return !VarIsEmpty(value) && !VarIsNull(value) && value.AsInteger() != 0;
  };
  fBestBuySmallest = flag("$BestB");
  fBestSellLargest = flag("$BestS");

  TRvsTable* source = fSource ? fSource->ViewTable() : nullptr;
  if (!source)
    throw EAssertionFailed(QStringLiteral("The quotes table needs a source view"));
  TRvsTableColumnList* columns = source->Columns();
  // The price and side columns are used later without a null test, so the source has to have both.
  // The columns looked up with find() are optional and are tested or merely compared before use.
  fSourcePrice = columns->GetName(fPriceName);
  fSourceBuySell = columns->GetName(fBuySellName);
  auto find = [columns](const char* name) {
    return columns->FindColumn(QString::fromLatin1(name));
  };
  fSourceActivate = find("ActivationTime");
  fSourceMyOrders = find("MyOrders");
  fSourceSecCode = find("SECCODE");
  fSourceSecBoard = find("SECBOARD");
  fSourceQuantity = find("QUANTITY");
  fSourceValue = find("REPOVALUE");
  fSourcePreciseQty = find("PRECISEQTY");
  fSourceRunningSum = find("CUMULATIVESUM");
  fSourceRunningVol = find("SUMAMOUNT");
  fSourceRunningVal = find("CUMULATIVEVAL");
  fSourceSwapYield = find("SWAPYIELD");

  // Cleared first, so that without a securities table SetSecurity falls back on the columns of the
  // row's own table.
  fSecLotSize = nullptr;
  fSecInstrType = nullptr;
  if (fSecurities) {
    fSecLotSize = fSecurities->Columns()->FindColumn(QStringLiteral("LOTSIZE"));
    fSecInstrType = fSecurities->Columns()->FindColumn(QStringLiteral("INSTRTYPE"));
  }
  if (fSecurity && fAuctProvider)
    fAuctProvider->SetSecRow(fSecurity, false);
  // Only when all five columns exist is the precise quantity worked out as lots times lot size;
  // otherwise FillGroup copies it from the source.
  fCalculatePreciseQty =
      fSourceSecBoard && fSourceSecCode && fSourceQuantity && fSourcePreciseQty && fSecLotSize;
  AddColumns();
  ApplyPriceDecimals();
}

// A name already in the table counts as skipped, which keeps a column that was added ahead of the
// loop from being added twice. Side groups also drop the side column and lookups through it, since
// the group itself tells the side.
bool TQuotesTable::Skipped(TRvsColumn* column, const QString& name, bool sideGroup) const {
  if (!column->Visible() || fQuotes->Columns()->FindColumn(name) ||
      fHiddenFields.contains(column->Name(), Qt::CaseInsensitive))
    return true;
  return sideGroup && (column == fSourceBuySell || column->SourceField() == fSourceBuySell);
}

QString TQuotesTable::SideColumnName(TRvsColumn* column, const QString& suffix) const {
  // "PRICE" with suffix "B" becomes "PRICEB". A reference column is named after the field it looks
  // up through, so one over "SECCODE" becomes "SECCODEB.TEXT".
  if (column->IsReference() && column->SourceField())
    return column->SourceField()->Name() + suffix + QStringLiteral(".TEXT");
  return column->Name() + suffix;
}

TRvsColumn* TQuotesTable::CopyColumn(TRvsColumn* source, const QString& name,
                                     const QString& caption) {
  TRvsColumn* column = fQuotes->Columns()->Add(name, source->DataType());
  column->SetLength(source->Length());
  if (!IsStringType(source->DataType()))
    column->SetPrecision(source->Precision());
  column->SetDisplayLabel(caption);
  TRvsAttributes attributes = source->Attributes();
  // The layouts write the values of the copy themselves, so the attributes for calculated,
  // numbered or unstored values must not come along.
  attributes.Exclude(caAutoInc).Exclude(caCalculated).Exclude(caDelayedCalc).Exclude(caDontStore);
  column->SetAttributes(attributes);
  column->SetDescription(source->Description());
  column->SetFormatter(source->Formatter());
  column->SetRenderer(source->Renderer());
  column->SetVisibility(source->Visibility());
  column->SetDecimals(source->Decimals());
  if (source == fSourcePrice) {
    // Copies are recorded in the order they are made. In the alternative layout the first is the
    // buy price and the second the sell price; in the classic layout the first is the central
    // price. A third copy is not recorded.
    if (!fQuotesPrice)
      fQuotesPrice = column;
    else if (!fQuotesPrice2)
      fQuotesPrice2 = column;
  } else if (source == fSourceSwapYield) {
    if (!fSwapYield)
      fSwapYield = column;
    else if (!fSwapYield2)
      fSwapYield2 = column;
  }
  return column;
}

void TQuotesTable::AddColumns() {
  TRvsTableColumnList* columns = fSource->ViewTable()->Columns();
  // Both lists grow together here and in addSide; FillGroup, SourceOf and ApplyPriceDecimals rely
  // on equal indexes.
  auto addCommon = [this](TRvsColumn* source, const QString& name) {
    fSourceC.push_back(source);
    fQuotesC.push_back(CopyColumn(source, name, source->DisplayLabel()));
  };
  auto hidden = [this](const char* name) {
    TRvsColumn* column = fQuotes->Columns()->Add(QString::fromLatin1(name), dtInteger);
    column->SetVisibility(viNothing);
    return column;
  };
  if (fMode == qmSimple) {
    // The side column must come first, because LayoutSimple takes the front of fQuotesC for it.
    // The loop below then skips it as already present.
    addCommon(fSourceBuySell, fSourceBuySell->Name());
    for (int i = 0; i < columns->Count(); ++i) {
      TRvsColumn* column = columns->Items(i);
      if (!Skipped(column, column->Name(), false))
        addCommon(column, column->Name());
    }
    fRecNoC = hidden("RecNo");
  } else {
    if (fMode == qmClassic)
      addCommon(fSourcePrice, fSourcePrice->Name());
    auto addSide = [&](TRvsColumn* column, const QString& suffix, const QString& format,
                       std::vector<TRvsColumn*>& sources, std::vector<TRvsColumn*>& quotes) {
      const QString name = SideColumnName(column, suffix);
      if (Skipped(column, name, true))
        return;
      sources.push_back(column);
      quotes.push_back(CopyColumn(column, name, Format(format, column->DisplayLabel())));
    };
    for (int i = 0; i < columns->Count(); ++i)
      addSide(columns->Items(i), QStringLiteral("B"), fBuyShortFormat, fSourceB, fQuotesB);
    // Sells are added in reverse so the two sides mirror each other: source columns X, Y, Z give
    // XB, YB, ZB and then ZS, YS, XS.
    for (int i = columns->Count() - 1; i >= 0; --i)
      addSide(columns->Items(i), QStringLiteral("S"), fSellShortFormat, fSourceS, fQuotesS);
    // These hold the source row number of the quote on each side. They are set only for real
    // quotes, so a null cell marks a side without one.
    fRecNoB = hidden("RecNoB");
    fRecNoS = hidden("RecNoS");
  }
  const TRvsMarketTypes markets = SupportedMarkets();
  if (fSourceSecCode && (HasMarket(markets, mktFO) || HasMarket(markets, mktCommodity)) &&
      !fQuotes->Columns()->FindColumn(fSourceSecCode->Name()))
    addCommon(fSourceSecCode, fSourceSecCode->Name());
  TRvsTableColumnList* quotes = fQuotes->Columns();
  // Either price is null when its column was hidden or the layout has no such column;
  // SetAuctionPrice accepts that.
  fSidePriceB = quotes->FindColumn(fPriceName + QLatin1Char('B'));
  fSidePriceS = quotes->FindColumn(fPriceName + QLatin1Char('S'));
  fSideText = quotes->FindColumn(fBuySellName + QStringLiteral(".TEXT"));
}

// ----- Rebuild ----------------------------------------------------------------------------

TRvsRecord* TQuotesTable::SourceRecord(const TQuoteItem& item) const {
  // Fillers and auction items have no source row and give null, which NewRow and FillGroup both
  // allow.
  if (item.RecNo < 0 || !fSource || item.RecNo >= fSource->Count())
    return nullptr;
  return fSource->Records()->GetItem(item.RecNo);
}

void TQuotesTable::MakeItems() {
  fItems.clear();
  // An inactive source yields no quotes, but the auction items are still added below.
  if (fSource && fSource->Active()) {
    TRvsViewRecords* rows = fSource->Records();
    const int count = rows->Count();
    // Two more places cover the auction items, of which there are at most two.
    fItems.reserve(size_t(count) + 2);
    const int keyCount = int(fSortEncoders.size());
    for (int i = 0; i < count; ++i) {
      TRvsRecord* row = rows->GetItem(i);
      TQuoteItem item;
      // Rows without a price get no item and are neither counted nor shown.
      if (!ReadPrice(row, fSourcePrice, item.ExactPrice, item.Price))
        continue;
      // The position in the view, not in fItems, so skipped rows leave gaps in the numbers.
      item.RecNo = i;
      item.Side = FirstChar(row, fSourceBuySell);
      if (fSourceActivate && !row->GetIsNullC(fSourceActivate))
        item.Activation = row->GetDataC(fSourceActivate).AsDouble();
      // Orders waiting for activation add nothing to the totals.
      if ((item.Side == 'B' || item.Side == 'S') && item.Activation == 0) {
        item.Quantity = ReadInt64(row, fSourceQuantity);
        if (fSourceValue && !row->GetIsNullC(fSourceValue)) {
          item.Value = row->GetDataC(fSourceValue).AsDouble();
          item.HasValue = true;
        }
      }
      for (int k = 0; k < keyCount; ++k)
        if (fSortEncoders[size_t(k)])
          item.Keys[size_t(k)] = fSortEncoders[size_t(k)](row);
      fItems.push_back(item);
    }
  }
  // One item in the classic and alternative layouts, two in the simple one, where each side gets
  // its own auction row.
  for (int i = 0; i < fAuctCount; ++i) {
    TQuoteItem item;
    item.Side = '*';
    item.Price = fAuctPrice;
    item.ExactPrice = FloatToFixed(fAuctPrice);
    fItems.push_back(item);
  }
}

void TQuotesTable::AddFillers() {
  // In the alternative layout both sides start at the top row, so no padding is added there.
  if (fMode == qmAlternative || !fCanKeepDepth || !fKeepDepth)
    return;
  // A negative depth means 10. With 7 buys and 12 sells this adds 3 buy fillers and no sell
  // filler.
  const int depth = fDepth < 0 ? 10 : fDepth;
  int buys = 0, sells = 0;
  for (const TQuoteItem& item : fItems) {
    buys += item.Side == 'B';
    sells += item.Side == 'S';
  }
  TQuoteItem filler;
  filler.Side = 'B';
  // The extreme price keeps a filler from matching a real price when LayoutSimple compares
  // neighbours. Its place in the order comes from ItemGroup, not from this value.
  filler.Price = -std::numeric_limits<double>::max();
  for (; buys < depth; ++buys)
    fItems.push_back(filler);
  filler.Side = 'S';
  filler.Price = std::numeric_limits<double>::max();
  for (; sells < depth; ++sells)
    fItems.push_back(filler);
}

// Has to run between the sort and ComputeTotals, while Quantity still holds each item's own
// amount.
void TQuotesTable::DistributeAuctionVolumes() {
  fAuctMktRunningQtyBuy = 0;
  fAuctMktRunningQtySell = 0;
  // Without a lot size the market volumes cannot be put in lots.
  if (fAuctCount == 0 || !LotSizeKnown())
    return;
  const int64_t buyLots = IntDivideFixed(fAuctMktVolBuy, fLotSize);
  const int64_t sellLots = IntDivideFixed(fAuctMktVolSell, fLotSize);
  fAuctMktRunningQtyBuy = buyLots;
  // Walks the buys from the bottom of the list, in the usual order the highest price first. With
  // the auction at 100, 20 market lots and buys of 5 at 101, 3 at 100 and 4 at 99, the running
  // quantity of the auction becomes 28. The buy at 99 is the first below the auction and takes the
  // 20 lots, so the totals become 5, 8 and 32, matching 28 plus its own 4.
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
    if (it->Side != 'B' || it->Empty())
      continue;
    if (it->Price < fAuctPrice && !SameQuotePrice(it->Price, fAuctPrice)) {
      it->Quantity = CheckedAdd(it->Quantity, buyLots);
      break;
    }
    fAuctMktRunningQtyBuy = CheckedAdd(fAuctMktRunningQtyBuy, it->Quantity);
  }
  fAuctMktRunningQtySell = sellLots;
  // The same for the sells from the top of the list, with the first sell above the auction price
  // taking the lots.
  for (TQuoteItem& item : fItems) {
    if (item.Side != 'S' || item.Empty())
      continue;
    if (item.Price > fAuctPrice && !SameQuotePrice(item.Price, fAuctPrice)) {
      item.Quantity = CheckedAdd(item.Quantity, sellLots);
      break;
    }
    fAuctMktRunningQtySell = CheckedAdd(fAuctMktRunningQtySell, item.Quantity);
  }
}

void TQuotesTable::ComputeTotals() {
  fTotalCountB = fTotalCountS = 0;
  fBestRecNoB = fBestRecNoS = -1;
  fPricedB = fPricedS = 0;
  fLowB = fHighB = fLowS = fHighS = 0;
  // Sells are summed forwards and buys backwards, so in an uncrossed book both totals grow
  // outwards from the middle. From here on Quantity and Value in fItems are running totals, which
  // FillGroup depends on.
  const TSideTotals sells = AccumulateSide(fItems.begin(), fItems.end(), 'S', fBestSellLargest);
  fTotalCountS = sells.Count;
  fPricedS = sells.Priced;
  fBestRecNoS = sells.BestRecNo;
  fLowS = sells.Low;
  fHighS = sells.High;
  const TSideTotals buys = AccumulateSide(fItems.rbegin(), fItems.rend(), 'B', !fBestBuySmallest);
  fTotalCountB = buys.Count;
  fPricedB = buys.Priced;
  fBestRecNoB = buys.BestRecNo;
  fLowB = buys.Low;
  fHighB = buys.High;
  // The previous best prices are kept before they are overwritten, as the changes below compare
  // against them.
  const bool hadB = fHasPriceB, hadS = fHasPriceS;
  const double oldB = fBestPriceB, oldS = fBestPriceS;
  fHasPriceB = fTotalCountB > 0;
  fHasPriceS = fTotalCountS > 0;
  fBestPriceB = fBestBuySmallest ? fLowB : fHighB;
  fBestPriceS = fBestSellLargest ? fHighS : fLowS;
  auto lessOrSame = [](double a, double b) { return a < b || SameQuotePrice(a, b); };
  // Two ranges overlap when each begins no later than the other ends. Buys from 98 to 101 and
  // sells from 100 to 103 are crossed; buys from 98 to 99 with the same sells are not. Touching
  // within the tolerance counts as crossed.
  fRangesCrossed =
      fPricedB > 0 && fPricedS > 0 && lessOrSame(fLowB, fHighS) && lessOrSame(fLowS, fHighB);
  // Gives 1 for a rise and -1 for a fall. A move within the tolerance is none, and so is a side
  // that was absent before or is now.
  auto change = [](bool had, bool has, double before, double now) {
    if (!had || !has || SameQuotePrice(before, now))
      return 0;
    return now > before ? 1 : -1;
  };
  fBestChangeB = change(hadB, fHasPriceB, oldB, fBestPriceB);
  fBestChangeS = change(hadS, fHasPriceS, oldS, fBestPriceS);
}

TRvsRecord* TQuotesTable::NewRow(TRvsRecord* source) {
  std::unique_ptr<TRvsRecord> row = fQuotes->NewRow(false);
  // The row's decimals come from the quote it is made for, or from the security for filler and
  // auction rows.
  if (source)
    row->SetDecimals(source->Decimals());
  else if (fSecurity)
    row->SetDecimals(fSecurity->Decimals());
  // fRows owns the row until CommitRows. The pointer returned stays good while fRows grows,
  // because the list moves only its owning pointers.
  fRows.push_back(std::move(row));
  return fRows.back().get();
}

int TQuotesTable::AppendRow(TRvsRecord* source) {
  NewRow(source);
  return int(fRows.size()) - 1;
}

void TQuotesTable::FillGroup(TRvsRecord* row, const TQuoteItem& item,
                             const std::vector<TRvsColumn*>& sources,
                             const std::vector<TRvsColumn*>& targets) {
  TRvsRecord* source = SourceRecord(item);
  for (size_t i = 0; i < sources.size(); ++i) {
    TRvsColumn* from = sources[i];
    TRvsColumn* to = targets[i];
    // 5 lots of 10 give 50. With no security the cell is left empty rather than filled from the
    // source.
    if (from == fSourcePreciseQty && fCalculatePreciseQty && source &&
        !source->GetIsNullC(fSourceQuantity)) {
      if (fSecurity)
        row->SetDataC(to, TFixed(ReadInt64(source, fSourceQuantity)) * fLotSize);
    } else if (from == fSourceRunningSum) {
      // Quantity is already the running total of the side here.
      row->SetDataC(to, Variant(item.Quantity));
    } else if (from == fSourceRunningVol) {
      row->SetDataC(to, TFixed(item.Quantity) * fLotSize);
    } else if (from == fSourceRunningVal) {
      // Without a value of its own the item leaves the cell empty, even if the orders before it on
      // the side had one.
      if (item.HasValue)
        row->SetDataC(to, Variant(item.Value));
    } else if (source) {
      row->CopyValueC(to, source, from);
    }
  }
}

void TQuotesTable::SetAuctionPrice(TRvsRecord* row, TRvsColumn* column) {
  if (!column)
    return;
  // A column that carries its decimals per row takes the price unrounded.
  if (fSourcePrice->Attributes().Contains(caRowDecimals)) {
    row->SetDataC(column, Variant(fAuctPrice));
    return;
  }
  // Row decimals are small counts; read them as numbers, not characters.
  int decimals = row->Decimals() + 0;
  // A row without decimals of its own falls back on those of the security or the source column. If
  // those are unknown too, the price is converted without rounding to a set number of places.
  if (decimals <= 0)
    decimals = PriceDecimals();
  row->SetDataC(column, decimals >= 0 ? RoundFloatToFixed(fAuctPrice, int16_t(decimals))
                                      : FloatToFixed(fAuctPrice));
}

void TQuotesTable::LayoutClassic() {
  // The walk goes through the list forwards, or backwards when reversed, so the side named here is
  // the one expected first.
  const char bestSide = fReverse ? 'S' : 'B';
  char recorded = bestSide;
  // A price level is a block of rows starting at levelRow. The side that opened it adds rows after
  // lastUsed, and the other side fills the block again from levelNext. Two buys and three sells at
  // one price take rows 0 and 1, then 0, 1 and 2.
  int levelRow = -1;
  double levelPrice = std::numeric_limits<double>::infinity();
  char levelSide = 0;
  int lastUsed = -1;
  int levelNext = -1;
  fBestIndex = -1;
  const int count = int(fItems.size());
  for (int n = 0; n < count; ++n) {
    const TQuoteItem& item = fItems[size_t(fReverse ? count - 1 - n : n)];
    if (item.IsAuction()) {
      int target = levelRow;
      // The auction shares the first row of a level at its price, or opens a level of its own. In
      // the latter case levelNext points at the auction row, so the first quote that follows at
      // that price joins it there.
      if (levelRow < 0 || !SameQuotePrice(levelPrice, item.Price)) {
        target = AppendRow(nullptr);
        levelRow = lastUsed = levelNext = target;
        levelPrice = item.Price;
        levelSide = '*';
      }
      SetAuctionPrice(fRows[size_t(target)].get(), fQuotesPrice);
      fBuyAuctionRow = fSellAuctionRow = target;
      continue;
    }
    if (item.Side != recorded) {
      recorded = item.Side;
      // In a crossed book the side changes several times and the last change wins;
      // QuoteSeparatorLine draws nothing then.
      fBuySellSeparator = int(fRows.size());
    }
    if (item.Empty()) {
      AppendRow(nullptr);
      continue;
    }
    int target;
    if (levelRow < 0 || !SameQuotePrice(levelPrice, item.Price)) {
      target = int(fRows.size());
      levelRow = levelNext = target;
      levelPrice = item.Price;
      levelSide = item.Side;
      lastUsed = target;
    } else if (item.Side == levelSide) {
      target = ++lastUsed;
    } else {
      target = levelNext++;
    }
    TRvsRecord* source = SourceRecord(item);
    // The target is at most one past the end, so a single append reaches it.
    if (target >= int(fRows.size())) {
      target = AppendRow(source);
      if (fAuctCount > 0 && SameQuotePrice(item.Price, fAuctPrice))
        fHighlighted.push_back(target);
    }
    TRvsRecord* row = fRows[size_t(target)].get();
    // When two quotes share a row, the one laid out later overwrites the common cells.
    FillGroup(row, item, fSourceC, fQuotesC);
    if (item.Side == 'B') {
      FillGroup(row, item, fSourceB, fQuotesB);
      row->SetDataC(fRecNoB, Variant(item.RecNo));
    } else if (item.Side == 'S') {
      FillGroup(row, item, fSourceS, fQuotesS);
      row->SetDataC(fRecNoS, Variant(item.RecNo));
    }
    // Ends as the row of the last quote on this side, the one nearest the other side in an
    // uncrossed book. Without any it becomes 0 after the loop.
    if (item.Side == bestSide)
      fBestIndex = target;
  }
  fBestIndex = std::max(fBestIndex, 0);
}

void TQuotesTable::LayoutAlternative() {
  fBestIndex = 0;
  bool started = false;
  char previousSide = 0;
  double previousPrice = 0;
  const int count = int(fItems.size());
  // The first pass places buys and the auction from the end of the list, so the highest buy gets
  // row 0 in the usual order. The second pass places the sells beside them, again from row 0.
  for (int i = count - 1; i >= 0; --i) {
    const TQuoteItem& item = fItems[size_t(i)];
    if (item.Side == 'S')
      continue;
    // A row is shared only by the auction and a quote next to it at the same price, as two quotes
    // of one side have equal Side.
    const bool newRow =
        !started || item.Side == previousSide || !SameQuotePrice(item.Price, previousPrice);
    started = true;
    previousSide = item.Side;
    previousPrice = item.Price;
    TRvsRecord* source = SourceRecord(item);
    const int target = newRow ? AppendRow(source) : int(fRows.size()) - 1;
    TRvsRecord* row = fRows[size_t(target)].get();
    if (item.IsAuction()) {
      SetAuctionPrice(row, fSidePriceB);
      fBuyAuctionRow = target;
    } else if (!item.Empty()) {
      FillGroup(row, item, fSourceC, fQuotesC);
      FillGroup(row, item, fSourceB, fQuotesB);
      row->SetDataC(fRecNoB, Variant(item.RecNo));
    }
  }
  // The sells start over and must not be compared with the last item of the first pass.
  started = false;
  int slot = -1;
  for (int i = 0; i < count; ++i) {
    const TQuoteItem& item = fItems[size_t(i)];
    if (item.Side == 'B')
      continue;
    if (!started || item.Side == previousSide || !SameQuotePrice(item.Price, previousPrice))
      ++slot;
    started = true;
    previousSide = item.Side;
    previousPrice = item.Price;
    TRvsRecord* source = SourceRecord(item);
    // Rows made for the buys are reused first, and new ones are added once the sells outnumber
    // them. Slot grows by one at a time, so an appended row gets the index slot.
    const int target = slot < int(fRows.size()) ? slot : AppendRow(source);
    TRvsRecord* row = fRows[size_t(target)].get();
    if (item.IsAuction()) {
      SetAuctionPrice(row, fSidePriceS);
      fSellAuctionRow = target;
    } else if (!item.Empty()) {
      FillGroup(row, item, fSourceC, fQuotesC);
      FillGroup(row, item, fSourceS, fQuotesS);
      row->SetDataC(fRecNoS, Variant(item.RecNo));
    }
  }
}

void TQuotesTable::LayoutSimple() {
  // The side the next auction row stands for; it flips after each of the two auction items.
  char current = fReverse ? 'S' : 'B';
  char recorded = current;
  bool separatorSet = false;
  bool started = false;
  bool forceNew = false;
  int auctionRows = 0;
  char previousSide = 0;
  double lastPrice = 0;
  // AddColumns puts the side column first for this layout.
  TRvsColumn* sideColumn = fQuotesC.empty() ? nullptr : fQuotesC.front();
  const int count = int(fItems.size());
  for (int n = 0; n < count; ++n) {
    const TQuoteItem& item = fItems[size_t(fReverse ? count - 1 - n : n)];
    const bool auction = item.IsAuction();
    const char rowSide = auction ? current : item.Side;
    // Only an auction item and a quote at the same price and on the same side share a row. With a
    // buy, the auction and a sell all at 100, the first auction item joins the buy and the second
    // opens a new row, which the sell then joins.
    const bool reuse = !item.Empty() || auction
                           ? started && !forceNew && previousSide != item.Side &&
                                 rowSide == recorded && SameQuotePrice(item.Price, lastPrice)
                           : false;
    forceNew = false;
    // An auction item may set the separator only if no change of side has set it before.
    if (rowSide != recorded && (!auction || !separatorSet)) {
      recorded = rowSide;
      fBuySellSeparator = int(fRows.size());
      separatorSet = true;
    }
    started = true;
    previousSide = item.Side;
    lastPrice = item.Price;
    if (item.Empty() && !auction) {
      AppendRow(nullptr);
      continue;
    }
    TRvsRecord* source = SourceRecord(item);
    const int target = reuse ? int(fRows.size()) - 1 : AppendRow(source);
    TRvsRecord* row = fRows[size_t(target)].get();
    if (!auction) {
      FillGroup(row, item, fSourceC, fQuotesC);
      row->SetDataC(fRecNoC, Variant(item.RecNo));
      continue;
    }
    SetAuctionPrice(row, fQuotesPrice);
    if (sideColumn)
      row->SetDataC(sideColumn, Variant(QString(QLatin1Char(current))));
    // The side's name through the source's side column: the quotes table's copy of it is
    // no lookup key and would give back the side's letter.
    if (fSideText && sideColumn)
      row->SetDataC(fSideText,
                    Variant(fSourceBuySell->LookupValue(Variant(QString(QLatin1Char(current))))));
    if (current == 'B') {
      fBuyAuctionRow = target;
      current = 'S';
    } else {
      fSellAuctionRow = target;
      current = 'B';
    }
    // The second auction row stands on its own.
    if (++auctionRows == 1)
      forceNew = true;
  }
  // With 4 buys the index is 3, and 4 when there is an auction row after them. An empty side
  // without an auction would give -1, which the next line raises to 0.
  fBestIndex = (fReverse ? fTotalCountS : fTotalCountB) - 1 + (fAuctCount > 0 ? 1 : 0);
  fBestIndex = std::max(fBestIndex, 0);
}

void TQuotesTable::AddAuctionVolume(int rowIndex, const std::vector<TRvsColumn*>& sources,
                                    const std::vector<TRvsColumn*>& targets, const TFixed& volume,
                                    int64_t runningQty) {
  TRvsRecord* row = fRows[size_t(rowIndex)].get();
  // The volume is in units while the quantity columns are in lots. The caller has checked that the
  // lot size is known, so the division has a divisor.
  const int64_t lots = IntDivideFixed(volume, fLotSize);
  for (size_t i = 0; i < sources.size(); ++i) {
    TRvsColumn* from = sources[i];
    TRvsColumn* to = targets[i];
    if (from == fSourceQuantity) {
      // Added to what the row already shows: a quote of 3 sharing the row with 20 market lots
      // reads 23. An empty cell counts as 0.
      row->SetDataC(to, Variant(CheckedAdd(ReadInt64(row, to), lots)));
    } else if (from == fSourceRunningSum) {
      // This replaces the quote's running total, because the value from DistributeAuctionVolumes
      // already includes the quotes up to the auction price.
      row->SetDataC(to, Variant(runningQty));
    } else if (from == fSourceRunningVol) {
      row->SetDataC(to, TFixed(runningQty) * fLotSize);
    } else if (from == fSourcePreciseQty && fCalculatePreciseQty) {
      const TFixed before = row->GetIsNullC(to) ? TFixed() : TFixed(row->GetDataC(to));
      // Uses the volume itself rather than whole lots times the lot size, so no remainder is lost.
      row->SetDataC(to, before + volume);
    }
  }
}

// Runs after the layout, which decides the rows of the auction; a row of -1 or a zero volume adds
// nothing.
void TQuotesTable::AddAuctionVolumes() {
  if (!LotSizeKnown())
    return;
  const bool simple = fMode == qmSimple;
  if (fBuyAuctionRow >= 0 && fAuctMktVolBuy > TFixed())
    AddAuctionVolume(fBuyAuctionRow, simple ? fSourceC : fSourceB, simple ? fQuotesC : fQuotesB,
                     fAuctMktVolBuy, fAuctMktRunningQtyBuy);
  if (fSellAuctionRow >= 0 && fAuctMktVolSell > TFixed())
    AddAuctionVolume(fSellAuctionRow, simple ? fSourceC : fSourceS, simple ? fQuotesC : fQuotesS,
                     fAuctMktVolSell, fAuctMktRunningQtySell);
}

void TQuotesTable::CommitRows() {
  TRvsTableRecordList* records = fQuotes->Records();
  for (std::unique_ptr<TRvsRecord>& row : fRows) {
    // The pointer is given up only after Add has returned, so a row whose Add throws is still
    // owned by fRows.
    records->Add(row.get());
    (void)row.release();
  }
  TRvsRecordFlags highlight;
  highlight.Include(rfHighlight);
  // Works on indexes into fRows, which match those of the table because it was cleared before the
  // rows were added in order. The -1 of an absent auction row is skipped.
  auto mark = [&](int index) {
    if (index >= 0 && index < records->Count())
      records->Records(index)->SetRowFlags(highlight);
  };
  for (int index : fHighlighted)
    mark(index);
  mark(fBuyAuctionRow);
  mark(fSellAuctionRow);
}

void TQuotesTable::RebuildQuotes() {
  // Without CreateQuotesTable there is nothing to fill, and OnQuotesChanged is not called either.
  if (!fQuotes)
    return;
  {
    fQuotes->FreezeControls();
    // However the rebuild ends, the grids are released and the table counts as built.
    struct TFinish {
      TQuotesTable* self;
      ~TFinish() {
        self->fRows.clear();
        self->fHighlighted.clear();
        self->fQuotes->UnlockControls();
        self->fQuotesReady = true;
      }
    } finish{this};
    fQuotes->Clear();
    fRows.clear();
    fHighlighted.clear();
    fBuySellSeparator = 0;
    fBuyAuctionRow = fSellAuctionRow = -1;
    // The auction figures are reset first, so nothing of the last rebuild is left when the
    // provider is absent or has no price.
    fAuctCount = 0;
    fAuctPrice = 0;
    fAuctMktVolBuy = fAuctMktVolSell = TFixed();
    if (fAuctProvider &&
        fAuctProvider->GetAuctionPrice(fAuctPrice, fAuctMktVolBuy, fAuctMktVolSell))
      fAuctCount = fMode == qmSimple ? 2 : 1;
    MakeItems();
    AddFillers();
    // The list runs from high to low only when both sides have their best price at the unusual
    // end; with a single flag set it stays ascending.
    const bool descending = fBestBuySmallest && fBestSellLargest;
    const int keyCount = int(fSortEncoders.size());
    std::sort(fItems.begin(), fItems.end(), [&](const TQuoteItem& a, const TQuoteItem& b) {
      return CompareQuoteItems(a, b, descending, keyCount) < 0;
    });
    // The order of the steps from here on is fixed: auction lots go in before the totals, the
    // layouts copy the totals, and the auction cells are filled once their rows are known.
    DistributeAuctionVolumes();
    ComputeTotals();
    switch (fMode) {
    case qmClassic:
      LayoutClassic();
      break;
    case qmAlternative:
      LayoutAlternative();
      break;
    default:
      LayoutSimple();
      break;
    }
    AddAuctionVolumes();
    CommitRows();
  }
  // Called outside the block above, when the grids are released and the table counts as ready. It
  // gets the items sorted and with running totals, fillers and auction included, and is not called
  // when the rebuild throws.
  if (OnQuotesChanged)
    OnQuotesChanged(fItems);
}
