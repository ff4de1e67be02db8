/*
 * Watches the market makers' statistics tables, works out which rows and cells are in breach, and
 * turns that into signals and cell colours. TmdlMMStats builds the browse actions and follows the
 * application's life through HandleBroadcast: a new store creates two table helpers, a closed
 * session frees them. Row changes pass through the module to a helper's RowChanged, which fills in
 * computed fields before the change and raises or withdraws the signal afterwards. Painting goes
 * from OnFormat through FormatCell to the helper's CellBreached. Helpers come and go, so handlers
 * look them up at each call and accept null.
 */
#include "Currency/zoMMStatsModule.h"

#include "Base/zoAccessManager.h"
#include "Base/zoSettings.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Core/Signals/zoInterfaces.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QtGlobal>

#include <initializer_list>

namespace {

// The colour entry's name doubles as its lookup key: MakeAction sets it, and Localize,
// SetDefaultColors and PrepareDrawing find the entry by it. It is also the caption used when no
// translation is found.
const QString kBreaches = QStringLiteral("Breaches");
const QString kSection = QStringLiteral("MMStats");
constexpr TAlphaColor kBreachBackColor = 0xFFFF2B05u;
constexpr TAlphaColor kBreachForeColor = 0xFFFFFFFFu;
constexpr int kHelpContext = 10340;
constexpr int kImageIndex = 146;
constexpr uint32_t kExtOrderMethods = 3;
// Every table and column of the helpers may be missing: a rule that needs one is skipped.
constexpr bool kOptional = true;

// Positions of the Breaches entry in the colours of the MM_STATS and EXT_MMSTATS windows, shared
// by the whole process. PrepareDrawing refreshes them; -1 means no entry, and cells then stay
// uncoloured.
int gBreachesIndex = -1;
int gBreachesExtIndex = -1;

// The cell is set (the column bound and the value not null).
bool Has(TRvsRecord* row, TRvsColumn* column) {
  return column && !row->GetIsNullC(column);
}

Variant Value(TRvsRecord* row, TRvsColumn* column) {
  return row->GetDataC(column);
}

// An unbound column reads as no, which lets callers pass a column the table lacks; so does
// anything but a capital Y once blanks are trimmed.
bool IsYes(TRvsRecord* row, TRvsColumn* column) {
  return Has(row, column) && VarToStr(Value(row, column)).trimmed() == u"Y";
}

bool IsTrue(TRvsRecord* row, TRvsColumn* column) {
  return Has(row, column) && Value(row, column).AsBoolean();
}

// Two values compared as the exchange's statistics are: as variants, the second converted
// to the first's type when both are set and of different types.
bool SameValue(const Variant& first, const Variant& second) {
  // Without two set values only like matches like: null equals null and unassigned equals
  // unassigned, but null differs from unassigned and both differ from a real value.
  if (first.IsNull() || second.IsNull() || first.IsEmpty() || second.IsEmpty())
    return first.IsNull() == second.IsNull() && first.IsEmpty() == second.IsEmpty();
  if (first.VarType() != second.VarType())
    return VarSameValue(first, VarAsType(second, first.VarType()));
  return VarSameValue(first, second);
}

// The numeric data types whose negative values show a breach (codes 2 to 9, 11, 12, 20).
bool IsNumericType(TRvsDataType type) {
  return IsIntegerType(type) || type == dtDouble || type == dtCurrency || type == dtFixed;
}

TTarvoCustomColors* EntryAt(TTarvoCustomStyles& styles, int index) {
  TTarvoColorsCollection& items = styles.Items();
  return index >= 0 && index < items.Count() ? &items.Items(index) : nullptr;
}

// The first of `limits` that is bound, not null and not 0.
TRvsColumn* FirstLimit(TRvsRecord* row, std::initializer_list<TRvsColumn*> limits) {
  // Order is priority. With limits of null, 0 and 5 the third column is returned, since a zero
  // limit counts as no limit set.
  for (TRvsColumn* limit : limits)
    if (Has(row, limit) && !VarSameValue(Value(row, limit), Variant(0)))
      return limit;
  return nullptr;
}

// Gives all the windows the same store, roles, order and a single colour entry. The extended
// windows rely on having equal colour lists, because one index from PrepareDrawing serves them
// all.
TRvsBrowseAction* MakeAction(TmdlMMStats* module, const char* name, const char* caption,
                             const char* table) {
  auto* action = new TRvsBrowseAction(module);
  action->SetName(QLatin1String(name));
  action->SetCaption(QLatin1String(caption));
  action->SetCategory(QStringLiteral("Tables"));
  action->SetHelpContext(kHelpContext);
  action->SetImageIndex(kImageIndex);
  action->SetRoles(
      TRvsActionRoles{apTechAdmin, apMakler, apRegMakler, apCentralBank, apFirmManager});
  action->SetStore(QStringLiteral("KQ"));
  action->SetTable(QLatin1String(table));
  action->SetOrder(QStringLiteral("SECCODE"));
  TTarvoCustomColors& breaches = action->Colors()->Add();
  breaches.SetName(kBreaches);
  breaches.SetAvailable(TTarvoColorValues(Bit(tcvBackColor) | Bit(tcvForeColor)));
  action->SetActionList(module->Actions());
  return action;
}

void HiddenParam(TRvsBrowseAction* action, const QString& name, const Variant& value,
                 TRvsRelation relation) {
  TRvsParam* param = action->Params()->Add(name, value);
  param->SetRelation(relation);
  param->SetVisible(false);
}

void SetFieldList(TRvsBrowseAction* action, const char* fields) {
  TStringList list;
  list.SetCommaText(QLatin1String(fields));
  action->SetFields(list);
}

// Applies a colour entry to the cell: the back colour fills it, the fore colour writes it,
// each only when the entry has it.
void ApplyColors(const TTarvoCustomColors& entry, ICanvas& canvas, const TRect& rect) {
  if (entry.HasBackColor()) {
    const TAlphaColor back = entry.GetColor(tcvBackColor);
    canvas.SetBrushColor(back);
    canvas.FillRect(rect, back);
  }
  if (entry.HasForeColor())
    canvas.SetFontColor(entry.GetColor(tcvForeColor));
}

// The record and the table column of a grid cell; false when the cell has none.
bool CellOf(void* source, TPoint cell, TRvsRecord*& row, TRvsColumn*& column) {
  // The cast is unchecked, so this may be called only with the painter that OnFormat hands over as
  // its source.
  auto* painter = static_cast<TRvsGridPainter*>(source);
  if (!painter || !painter->Item().Grid)
    return false;
  auto* grid = dynamic_cast<TCustomRvsGrid*>(&painter->Grid());
  if (!grid)
    return false;
  row = grid->RecordOf(cell.Y);
  TRvsGridColumn* gridColumn = grid->ColumnByCell(cell.X);
  column = gridColumn ? gridColumn->Binding() : nullptr;
  return row && column;
}

// The colour entry of a breached cell: by the cell's own rule (nullopt: the row is never
// coloured), or of a column of the security's keeping while SECBREACHED is set.
TTarvoCustomColors* BreachEntry(std::optional<bool> own, bool keeping, TRvsRecord* row,
                                TRvsColumn* secBreached, bool extended,
                                TTarvoCustomStyles& styles) {
  // An absent value wins over SECBREACHED, while false does not: with own false, keeping true and
  // SECBREACHED true the cell is coloured.
  if (!own || !(*own || (keeping && IsTrue(row, secBreached))))
    return nullptr;
  return EntryAt(styles, extended ? TmdlMMStats::BreachesExtIndex() : TmdlMMStats::BreachesIndex());
}

} // namespace

// ----- TMMStatsHelper ----------------------------------------------------------------------

TMMStatsHelper::TMMStatsHelper(TUlsoManager* manager, TRvsTable* table, bool extended)
    : TUlsoTableHelper(manager, table), fExtended(extended) {}

bool TMMStatsHelper::RowBreached(TRvsRecord* row) const {
  return IsTrue(row, cSecBreached);
}

// Runs in two phases. Before the change it completes the record's computed fields, whether or not
// signals are on; at the other moments it reports the row's breach state to the signal manager.
// The later phase reads the flag the earlier one wrote.
void TMMStatsHelper::RowChanged(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment,
                                TmdlMMStats& module) {
  if (!row || !fTable)
    return;
  if (moment == umBefore) {
    BeforeChange(row);
    // An update that moved UPDATETIME while LEFTKEEPTIME stood, not yet processed: the
    // market maker does not keep its quotes.
    if (reason == urUpdate && cSecBreached && cProcessed && cUpdateTime && cLeftKeepTime) {
      // Say UPDATETIME goes from 10:00 to 10:01. With LEFTKEEPTIME unchanged and PROCESSED not Y
      // the flag becomes true; with LEFTKEEPTIME changed it becomes false. It is written at each
      // such update, so an earlier breach clears itself.
      const bool breached = !IsYes(row, cProcessed) &&
                            !SameValue(row->GetDataC(cUpdateTime), row->GetOldC(cUpdateTime)) &&
                            SameValue(row->GetDataC(cLeftKeepTime), row->GetOldC(cLeftKeepTime));
      row->SetDataC(cSecBreached, Variant(breached));
    }
    return;
  }
  IMarketMakerSettings* settings = module.Settings();
  TSignalItemSettings* signal = !settings   ? nullptr
                                : fExtended ? settings->GetSignalMMStatsExt()
                                            : settings->GetSignalMMStats();
  if (!signal || !signal->Enabled)
    return;
  TRvsBrowseAction* action = fExtended ? module.MMStatsExt() : module.MMStats();
  // A row with a bound but null UPDATETIME loses its signal whatever its flags say; a table
  // lacking the column skips this test.
  if (cUpdateTime && row->GetIsNullC(cUpdateTime)) {
    module.SignalRow(action, row, false, false);
    return;
  }
  // Rows coming from the cache are signalled silently unless the profile asks for replay. With
  // moment umCache and Replay on, silent is false and the row signals like a live one.
  module.SignalRow(action, row, RowBreached(row), moment == umCache && !module.ReplaySignals());
}

// ----- TMMStatsTable -----------------------------------------------------------------------

TMMStatsTable::TMMStatsTable(TUlsoManager* manager, TRvsTable* table)
    : TMMStatsCells(manager, table, false) {
  TableNames(QStringLiteral("TMMStatsTable"), QStringLiteral("MM_STATS"), kOptional);
  Field(&cBreach, QStringLiteral("BREACHFLAG"), kOptional);
  Field(&cBreachTime, QStringLiteral("TOTALBREACHTIME"), kOptional);
  Field(&cBreachTime0, QStringLiteral("BREACHTIME0"), kOptional);
  Field(&cSecBreached, QStringLiteral("SECBREACHED"), kOptional);
  Field(&cProcessed, QStringLiteral("PROCESSED"), kOptional);
  Field(&cUpdateTime, QStringLiteral("UPDATETIME"), kOptional);
  Field(&cLeftKeepTime, QStringLiteral("LEFTKEEPTIME"), kOptional);
  Field(&cKeepPercent, QStringLiteral("FACTKEEPPERCENT"), kOptional);
  Field(&cSpreadColumn, QStringLiteral("SPREAD"), kOptional);
  Field(&cMaxSpreadColumn, QStringLiteral("SPREADLIMIT"), kOptional);
  Field(&cTimeColumn, QStringLiteral("TOTALBREACHTIME"), kOptional);
  Field(&cMaxTimeColumn, QStringLiteral("ALLOWDBREACHTIME"), kOptional);
  Field(&cMinBuy, QStringLiteral("MINBUY"), kOptional);
  Field(&cMaxSell, QStringLiteral("MAXSELL"), kOptional);
  Field(&cAllowedBuy, QStringLiteral("ALLOWEDBUY"), kOptional);
  Field(&cAllowedSell, QStringLiteral("ALLOWEDSELL"), kOptional);
  Field(&cQuoteType, QStringLiteral("QUOTETYPE"), kOptional);
  // Bind comes last because it judges the columns registered above it. Called from a constructor
  // it resolves to this class's version, so a class derived from this one would not have its
  // override run here.
  Bind();
}

// Two ways of tracking a breach exclude each other here. With all four columns of the SECBREACHED
// rule present, BREACHFLAG is dropped, and through the null cBreach the running breach time in
// UpdateBreachTime and BeforeChange stops as well. The base call must come first, or the test
// would see unbound columns.
void TMMStatsTable::Bind() {
  TUlsoTableHelper::Bind();
  if (cSecBreached && cProcessed && cUpdateTime && cLeftKeepTime)
    cBreach = nullptr;
}

// Clock, when set, replaces the session manager's time. Only the time of day is kept, which is
// what BREACHTIME0 is built from.
TDateTime TMMStatsTable::TimeOfDay() const {
  return ::TimeOf(Clock ? Clock() : (fManager ? fManager->SystemDateTime() : TDateTime()));
}

// Advances TOTALBREACHTIME of the rows whose BREACHFLAG is Y, on the session timer. BREACHTIME0 is
// the time of day at which the breach would have begun, so one subtraction gives the total again
// without adding up ticks, and a late or missed tick costs no accuracy.
void TMMStatsTable::UpdateBreachTime() {
  if (!fTable || !cBreach || !cBreachTime || !cBreachTime0)
    return;
  bool frozen = false;
  TRvsTableRecordList* records = fTable->Records();
  const TDateTime now = TimeOfDay();
  try {
    for (int i = 0; i < records->Count(); ++i) {
      TRvsRecord* row = records->Records(i);
      if (!IsYes(row, cBreach) || !Has(row, cBreachTime0))
        continue;
      // The table is frozen only when the first row needs writing, so a tick without breaches
      // triggers no update at all.
      if (!frozen) {
        BeginUpdate(false);
        frozen = true;
      }
      const TDateTime began = VarToDateTime(row->GetDataC(cBreachTime0));
      row->Edit();
      // If BREACHTIME0 is 11:55 and it is now 12:02, the row gets 7 minutes.
      row->SetDataC(cBreachTime, Variant(TDateTime(now.Value - began.Value)));
      row->Post();
    }
  } catch (...) {
    // Each BeginUpdate needs its EndUpdate, also when a row fails; the error then goes on to
    // HandleBroadcast, which logs an Exception and carries on.
    if (frozen)
      EndUpdate();
    throw;
  }
  if (frozen)
    EndUpdate();
}

std::optional<bool> TMMStatsTable::CellBreached(TRvsRecord* row, TRvsColumn* column) const {
  // No value rather than false: it also keeps SECBREACHED from colouring the keeping columns of a
  // row with quote type N.
  if (cQuoteType && Has(row, cQuoteType) && VarToStr(Value(row, cQuoteType)).trimmed() == u"N")
    return std::nullopt;
  // A spread equal to its limit is within it. If SPREADLIMIT is not bound this test is skipped and
  // SPREAD falls to the negative-value rule below, unlike the time column, which then counts as
  // not breached.
  if (column == cSpreadColumn && cMaxSpreadColumn)
    return Has(row, cSpreadColumn) && Has(row, cMaxSpreadColumn) &&
           Value(row, cSpreadColumn) > Value(row, cMaxSpreadColumn);
  if (column == cTimeColumn)
    return cMaxTimeColumn && Has(row, cTimeColumn) && Has(row, cMaxTimeColumn) &&
           Value(row, cTimeColumn) > Value(row, cMaxTimeColumn);
  // For the other numeric columns being below zero is itself the breach: -3 is coloured, 0 is not.
  // The four named columns are left out, so a negative value there is no breach.
  if (column != cMinBuy && column != cMaxSell && column != cAllowedBuy && column != cAllowedSell &&
      IsNumericType(column->DataType()))
    return Has(row, column) && Value(row, column) < Variant(0);
  return false;
}

void TMMStatsTable::BeforeChange(TRvsRecord* row) {
  if (cBreach && cBreachTime && cBreachTime0 && IsYes(row, cBreach)) {
    const TDateTime breachTime =
        Has(row, cBreachTime) ? VarToDateTime(row->GetDataC(cBreachTime)) : TDateTime();
    // Dates the beginning back by the time already run up: 5 minutes received at 12:00 give 11:55,
    // from which UpdateBreachTime goes on counting. A null breach time counts as zero, so the
    // beginning is now.
    row->SetDataC(cBreachTime0, Variant(TDateTime(TimeOfDay().Value - breachTime.Value)));
  }
}

bool TMMStatsTable::RowBreached(TRvsRecord* row) const {
  return IsYes(row, cBreach) || TMMStatsHelper::RowBreached(row);
}

// ----- TMMStatsExtTable --------------------------------------------------------------------

TMMStatsExtTable::TMMStatsExtTable(TUlsoManager* manager, TRvsTable* table)
    : TMMStatsCells(manager, table, true) {
  TableNames(QStringLiteral("TMMStatsExtTable"), QStringLiteral("EXT_MMSTATS"), kOptional);
  Field(&cSecBreached, QStringLiteral("SECBREACHED"), kOptional);
  Field(&cProcessed, QStringLiteral("PROCESSED"), kOptional);
  Field(&cUpdateTime, QStringLiteral("UPDATETIME"), kOptional);
  Field(&cLeftKeepTime, QStringLiteral("LEFTKEEPTIME"), kOptional);
  Field(&cKeepPercent, QStringLiteral("FACTKEEPPERCENT"), kOptional);
  Field(&cKeepPercent1, QStringLiteral("FACTKEEPPERCENT1"), kOptional);
  Field(&cKeepPercent2, QStringLiteral("FACTKEEPPERCENT2"), kOptional);
  Field(&cSpreadColumn, QStringLiteral("CURRENTSPREADPERC"), kOptional);
  Field(&cMaxSpreadColumn, QStringLiteral("MAXSPREADPERC"), kOptional);
  Field(&cSpread1Column, QStringLiteral("CURRENTSPREADPERC1"), kOptional);
  Field(&cMaxSpread1Column, QStringLiteral("MAXSPREADPERC1"), kOptional);
  Field(&cSpread2Column, QStringLiteral("CURRENTSPREADPERC2"), kOptional);
  Field(&cMaxSpread2Column, QStringLiteral("MAXSPREADPERC2"), kOptional);
  Field(&cSpreadRubColumn, QStringLiteral("CURRENTSPREADPRICE"), kOptional);
  Field(&cMaxSpreadRubColumn, QStringLiteral("MAXSPREADPRICE"), kOptional);
  Field(&cBuyColumn, QStringLiteral("TOTALBUYVOLUME"), kOptional);
  Field(&cMinBuyColumn, QStringLiteral("MINSPREADVOLUMEBUY"), kOptional);
  Field(&cBuyRubColumn, QStringLiteral("TOTALBUYVALUE"), kOptional);
  Field(&cMinBuyRubColumn, QStringLiteral("MINSPREADVALUEBUY"), kOptional);
  Field(&cSellColumn, QStringLiteral("TOTALSELLVOLUME"), kOptional);
  Field(&cMinSellColumn, QStringLiteral("MINSPREADVOLUMESELL"), kOptional);
  Field(&cSellRubColumn, QStringLiteral("TOTALSELLVALUE"), kOptional);
  Field(&cMinSellRubColumn, QStringLiteral("MINSPREADVALUESELL"), kOptional);
  Field(&cSchemaName, QStringLiteral("SCHEMANAME"), kOptional);
  Field(&cIndicator1, QStringLiteral("INDICATOR1"), kOptional);
  Field(&cIndicator2, QStringLiteral("INDICATOR2"), kOptional);
  Field(&cIndicator3, QStringLiteral("INDICATOR3"), kOptional);
  Field(&cCurrentMinBuyPrice, QStringLiteral("CURRENTMINBUYPRICE"), kOptional);
  Bind();
}

// Compares the cell with its limit column and always answers with a value, so SECBREACHED can
// still colour the keeping columns of a row whose own cells are in order.
std::optional<bool> TMMStatsExtTable::CellBreached(TRvsRecord* row, TRvsColumn* column) const {
  // With this helper and the next, a missing, null or zero limit makes no breach, whatever the
  // value.
  const auto greater = [&](std::initializer_list<TRvsColumn*> limits) {
    TRvsColumn* limit = FirstLimit(row, limits);
    return limit && Value(row, column) > Value(row, limit);
  };
  const auto less = [&](std::initializer_list<TRvsColumn*> limits) {
    TRvsColumn* limit = FirstLimit(row, limits);
    return limit && Value(row, column) < Value(row, limit);
  };
  // Currency volumes on both sides are measured against MINSPREADVOLUMESELL, or MINSPREADVOLUMEBUY
  // when that is null or 0: with 0 and 100, a TOTALSELLVOLUME of 80 is a breach. Elsewhere each
  // side has its own minimum, and the two VALUE columns are checked there only.
  bool breached = false;
  if (Has(row, column)) {
    const bool currency = CurrencyMarket ? CurrencyMarket() : SessionTradesCurrency();
    // The currency market takes the first limit set, not the tightest. With MAXSPREADPERC2 at 0,
    // MAXSPREADPERC1 at 5 and MAXSPREADPERC at 3, a spread of 4 is measured against 5 and passes;
    // elsewhere only the 3 counts and it is a breach.
    if (column == cSpreadColumn)
      breached = currency ? greater({cMaxSpread2Column, cMaxSpread1Column, cMaxSpreadColumn})
                          : greater({cMaxSpreadColumn});
    else if (column == cSpread1Column)
      breached = greater({cMaxSpread1Column});
    else if (column == cSpread2Column)
      breached = greater({cMaxSpread2Column});
    else if (column == cSpreadRubColumn)
      breached = greater({cMaxSpreadRubColumn});
    else if (currency && (column == cBuyColumn || column == cSellColumn))
      breached = less({cMinSellColumn, cMinBuyColumn});
    else if (!currency && column == cBuyColumn)
      breached = less({cMinBuyColumn});
    else if (!currency && column == cBuyRubColumn)
      breached = less({cMinBuyRubColumn});
    else if (!currency && column == cSellColumn)
      breached = less({cMinSellColumn});
    else if (!currency && column == cSellRubColumn)
      breached = less({cMinSellRubColumn});
  }
  return breached;
}

// ----- TMMStatsCells -----------------------------------------------------------------------

template <class TOwn>
TTarvoCustomColors* TMMStatsCells<TOwn>::Format(TRvsRecord* row, TRvsColumn* column,
                                                TTarvoCustomStyles& styles) {
  // The helper's columns belong to fTable; a record of another table must not be read through
  // them.
  if (!row || !column || row->Table() != fTable)
    return nullptr;
  // TOwn has to be the class deriving from this template, otherwise the cast is invalid; through
  // it the cells get that class's own rules.
  const TOwn& own = static_cast<const TOwn&>(*this);
  return BreachEntry(own.CellBreached(row, column), own.ShowsKeeping(column), row, cSecBreached,
                     Extended(), styles);
}

// The template's body is in this file, so each helper class that uses it needs an instantiation
// here for other files to link.
template class TMMStatsCells<TMMStatsTable>;
template class TMMStatsCells<TMMStatsExtTable>;

bool TMMStatsExtTable::SessionTradesCurrency() const {
  try {
    return fManager && HasMarket(fManager->MarketType(), mktCurrency);
  } catch (const Exception&) {
    return false; // the session's market type is not known yet
  }
}

// ----- TmdlMMStats -------------------------------------------------------------------------

TmdlMMStats::TmdlMMStats(TComponent* owner) : TmdlKQBaseActions(owner) {
  SetName(QStringLiteral("mdlMMStats"));
  fMMStats = MakeAction(this, "MMStats", "Market Maker Stats", "MM_STATS");
  HiddenParam(fMMStats, QStringLiteral("UPDATETIME"), Variant(), prNN);
  // The five extended windows read the same table and share one helper; four of them differ by a
  // hidden SCHEMANAME filter and their own field list.
  fMMStatsExt = MakeAction(this, "MMStatsExt", "Market Maker Stats (extended)", "EXT_MMSTATS");
  fMMStatsChamp =
      MakeAction(this, "MMStatsChamp", "Market Maker Stats (open program)", "EXT_MMSTATS");
  HiddenParam(fMMStatsChamp, QStringLiteral("SCHEMANAME"), QStringLiteral("SECHAMP"), prEQ);
  SetFieldList(fMMStatsChamp,
               "FIRMID,FIRMID.TEXT,SECCODE,SECBOARD,TRDACCID,CLIENTCODE,AGREEMENT,AGREEMENTDATE,"
               "MINSPREADVOLUMEBUY,MINSPREADVOLUMESELL,MAXTRADESVOLUME,MINPASSIVETRADESVALUE,"
               "MAXSPREADPERC,MINKEEPTIME,CURRENTSPREADPERC,TOTALBUYVOLUME,TOTALSELLVOLUME,"
               "TOTALKEEPTIME,FACTTRADESVOLUME,FACTTRADESVALUE,FACTPASSIVETRADESVALUE,UPDATETIME");
  fMMStatsClassic =
      MakeAction(this, "MMStatsClassic", "Market Maker Stats (classic)", "EXT_MMSTATS");
  HiddenParam(fMMStatsClassic, QStringLiteral("SCHEMANAME"), QStringLiteral("SE"), prEQ);
  SetFieldList(fMMStatsClassic,
               "FIRMID,FIRMID.TEXT,SECCODE,SECBOARD,TRDACCID,CLIENTCODE,AGREEMENT,AGREEMENTDATE,"
               "MINSPREADVOLUMEBUY,MINSPREADVOLUMESELL,MINSPREADVALUEBUY,MINSPREADVALUESELL,"
               "MAXSPREADPERC,MAXSPREADPRICE,MINKEEPTIME,CURRENTSPREADPERC,CURRENTSPREADPRICE,"
               "CURRENTMINBUYPRICE,TOTALBUYVOLUME,TOTALSELLVOLUME,TOTALBUYVALUE,TOTALSELLVALUE,"
               "TOTALKEEPTIME,LEFTKEEPTIME,FACTKEEPPERCENT,MAXTRADESVOLUME,FACTTRADESVOLUME,"
               "FACTTRADESVALUE,MINPASSIVETRADESVALUE,FACTPASSIVETRADESVALUE,INDICATOR1,"
               "INDICATOR2,INDICATOR3,UPDATETIME,PROCESSED");
  fMMStatsETF = MakeAction(this, "MMStatsETF", "Market Maker Stats (ETF)", "EXT_MMSTATS");
  HiddenParam(fMMStatsETF, QStringLiteral("SCHEMANAME"), QStringLiteral("ETF"), prEQ);
  SetFieldList(fMMStatsETF,
               "FIRMID,FIRMID.TEXT,SECCODE,SECBOARD,TRDACCID,CLIENTCODE,AGREEMENT,AGREEMENTDATE,"
               "MINSPREADVOLUMEBUY,MINSPREADVOLUMESELL,MAXSPREADPERC1,MAXSPREADPERC2,"
               "CURRENTSPREADPERC1,CURRENTSPREADPERC2,MINKEEPTIME,TOTALBUYVOLUME,"
               "TOTALSELLVOLUME,TOTALKEEPTIME,LEFTKEEPTIME,FACTKEEPPERCENT1,FACTKEEPPERCENT2,"
               "MAXTRADESVOLUME,FACTTRADESVOLUME,FACTTRADESVALUE,MINPASSIVETRADESVALUE,"
               "FACTPASSIVETRADESVALUE,PUBLICPRICE,INDICATOR1,INDICATOR2,INDICATOR3,UPDATETIME,"
               "PROCESSED");
  fMMStatsCCP = MakeAction(this, "MMStatsCCP", "Market Maker Stats (REPO with CCP)", "EXT_MMSTATS");
  HiddenParam(fMMStatsCCP, QStringLiteral("SCHEMANAME"), QStringLiteral("RCC"), prCS);
  SetFieldList(fMMStatsCCP,
               "FIRMID,FIRMID.TEXT,SECCODE,SECBOARD,TRDACCID,CLIENTCODE,AGREEMENT,AGREEMENTDATE,"
               "MINSPREADVOLUMEBUY,MINSPREADVOLUMESELL,MAXSPREADPERC,MINKEEPTIME,"
               "CURRENTSPREADPERC,TOTALBUYVOLUME,TOTALSELLVOLUME,TOTALKEEPTIME,LEFTKEEPTIME,"
               "FACTKEEPPERCENT,MINSHAREISSUES,COMPLETESHAREISSUES,INDICATOR1,INDICATOR2,"
               "INDICATOR3,FACTTRADESVOLUME,FACTTRADESVALUE,UPDATETIME,PROCESSED");
  for (TRvsBrowseAction* action : AllActions())
    if (action != fMMStats)
      action->SetOrderMethods(kExtOrderMethods);
  // The helpers are made anew with each store: the handlers look them up at each cell.
  fMMStats->OnFormat = [this](void* source, TTarvoCustomStyles& styles, ICanvas& canvas,
                              TRect& rect, TPoint cell, TTarvoDrawStates /*states*/) {
    // Before the first store and after a closed session the pointer is null, and FormatCell leaves
    // the cell as it is.
    FormatCell(fMMStatsTable.get(), source, styles, canvas, rect, cell);
  };
  for (TRvsBrowseAction* action : AllActions())
    if (action != fMMStats)
      action->OnFormat = [this](void* source, TTarvoCustomStyles& styles, ICanvas& canvas,
                                TRect& rect, TPoint cell, TTarvoDrawStates /*states*/) {
        FormatCell(fMMStatsExtTable.get(), source, styles, canvas, rect, cell);
      };
}

TmdlMMStats::~TmdlMMStats() = default;

// A window missing from this list would get no translation, no access check and, for the extended
// ones, no cell colours.
std::vector<TRvsBrowseAction*> TmdlMMStats::AllActions() const {
  return {fMMStats, fMMStatsExt, fMMStatsChamp, fMMStatsClassic, fMMStatsETF, fMMStatsCCP};
}

void TmdlMMStats::Localize() {
  TmdlKQBaseActions::Localize();
  const auto& translator = Translator();
  for (TRvsBrowseAction* action : AllActions()) {
    // MMStatsETF looks up MMStatsETF.Caption in section MMStats, with the present caption as the
    // text to fall back on.
    action->SetCaption(translator.Translate(kSection, action->Name() + QStringLiteral(".Caption"),
                                            action->Caption()));
    if (TTarvoCustomColors* breaches = action->Colors()->Find(kBreaches))
      breaches->SetCaption(translator.Translate(
          kSection, action->Name() + QStringLiteral(".Colors.Breaches.Caption"), kBreaches));
  }
}

// Keeps the pointer without owning it, so the settings must outlive their use here. Null settings
// mean no signals, and no table counts as required. The position is used for MM_STATS and the next
// one for EXT_MMSTATS.
void TmdlMMStats::Configure(IMarketMakerSettings* settings, int position) {
  fSettings = settings;
  fPosition = position;
}

void TmdlMMStats::SetContextActions(TRvsActionGroup* actions) {
  for (TRvsBrowseAction* action : fBrowsers)
    action->SetActions(actions);
}

bool TmdlMMStats::MMStatsExtAvailable() const {
  return fMMStatsExtTable && fMMStatsExtTable->Table();
}

int TmdlMMStats::BreachesIndex() {
  return gBreachesIndex;
}

int TmdlMMStats::BreachesExtIndex() {
  return gBreachesExtIndex;
}

// The broadcast's reason also tells its class, and the casts below are unchecked, so each case
// must cast only to the class that goes with its reason.
void TmdlMMStats::HandleBroadcast(TBroadcast& broadcast) {
  TmdlKQBaseActions::HandleBroadcast(broadcast);
  switch (broadcast.Reason()) {
  case irFormCreate:
    // The window has chosen the language by now.
    Localize();
    SetDefaultColors();
    break;
  case irFormDestroy:
  case irTarvoSessionClosed:
    // The helpers point into the store's tables and columns; they go with the session, and rows or
    // cells handled later find null.
    FreeHelpers();
    break;
  case irSetupSignals:
    SetupSignals(static_cast<TSetupSignalsBroadcast&>(broadcast).AllowResignal());
    break;
  case irLoadSignalTables:
    LoadSignalTables();
    break;
  case irTarvoSessionOpened:
    SessionOpened();
    break;
  case irPrepareDrawing:
    PrepareDrawing();
    break;
  case irInitializeDataHandlers:
    InitializeDataHandlers(static_cast<TInitializeDataHandlersBroadcast&>(broadcast));
    break;
  case irRegisterRelations:
    RegisterRelations(static_cast<TRegisterRelationsBroadcast&>(broadcast));
    break;
  case irTarvoSessionTimer:
    if (static_cast<TTarvoSessionTimerBroadcast&>(broadcast).Online() && fMMStatsTable) {
      // A failed update is logged and the next timer tick tries again, so one bad row does not end
      // the broadcast.
      try {
        fMMStatsTable->UpdateBreachTime();
      } catch (const Exception& error) {
        qWarning("MM_STATS breach time not updated: %s", qPrintable(error.Message()));
      }
    }
    break;
  case irTarvoStoreCreated: {
    TUlsoManager* manager = Facade();
    CreateHelpers(manager, manager ? manager->MainStore() : nullptr);
    break;
  }
  default:
    break;
  }
}

void TmdlMMStats::SetDefaultColors() {
  for (TRvsBrowseAction* action : fBrowsers) {
    TTarvoCustomColors* breaches = action->Colors()->Find(kBreaches);
    if (!breaches)
      continue;
    breaches->SetValue(tcvBackColor, kBreachBackColor);
    breaches->SetValue(tcvForeColor, kBreachForeColor);
  }
}

void TmdlMMStats::CreateHelpers(TUlsoManager* manager, TRvsStore* store) {
  FreeHelpers();
  if (!store)
    return;
  // The table may be absent: the helper is made all the same, and row changes and timer ticks then
  // stop at its null fTable.
  fMMStatsTable = std::make_unique<TMMStatsTable>(manager, store->FindTable(fMMStats->Table()));
  fMMStatsExtTable =
      std::make_unique<TMMStatsExtTable>(manager, store->FindTable(fMMStatsExt->Table()));
}

void TmdlMMStats::FreeHelpers() {
  fMMStatsTable.reset();
  fMMStatsExtTable.reset();
}

TUlsoManager* TmdlMMStats::Facade() const {
  auto* form = dynamic_cast<TfmBaseMain*>(Host());
  return form ? form->Ulso() : nullptr;
}

TSignalItemSettings* TmdlMMStats::SignalOf(TRvsBrowseAction* action) const {
  if (!fSettings)
    return nullptr;
  return action == fMMStats ? fSettings->GetSignalMMStats() : fSettings->GetSignalMMStatsExt();
}

void TmdlMMStats::SetupSignals(bool allowResignal) {
  auto* form = dynamic_cast<TfmBaseMain*>(Host());
  if (!form)
    return;
  form->SetupSignal(
      fMMStats, SignalOf(fMMStats), nullptr,
      [this](TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
        MMStatsUpdate(row, reason, moment);
      },
      allowResignal, fPosition, spNone);
  form->SetupSignal(
      fMMStatsExt, SignalOf(fMMStatsExt), nullptr,
      [this](TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
        MMStatsExtUpdate(row, reason, moment);
      },
      allowResignal, fPosition + 1, spNone);
}

void TmdlMMStats::LoadSignalTables() {
  TUlsoManager* manager = Facade();
  if (!manager)
    return;
  for (TRvsBrowseAction* action : {fMMStats, fMMStatsExt}) {
    if (!ActionAccessible(action) || !Required(action))
      continue;
    try {
      manager->LoadTable(action->Table(), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    } catch (const Exception& error) {
      // A table the session cannot load leaves its window empty; the module goes on.
      qWarning("%s not loaded: %s", qPrintable(action->Table()), qPrintable(error.Message()));
    }
  }
}

void TmdlMMStats::SessionOpened() {
  for (TRvsBrowseAction* action : {fMMStats, fMMStatsExt}) {
    // Switching the signal off here also makes RowChanged return early and leaves only the
    // always-load setting to make the table required.
    if (ActionAccessible(action))
      continue;
    if (TSignalItemSettings* signal = SignalOf(action)) {
      signal->Enabled = false;
      signal->Visible = false;
    }
  }
}

// Painting picks the entry by index, so this must run again after the colour lists change. The
// index found in fMMStatsExt serves all extended windows; an entry added before Breaches in just
// one of them would make it point at the wrong colours. With only the entry from MakeAction it is
// 0.
void TmdlMMStats::PrepareDrawing() {
  gBreachesIndex = -1;
  gBreachesExtIndex = -1;
  const auto indexOf = [](TRvsBrowseAction* action) {
    TTarvoColorsCollection* colors = action->Colors();
    for (int i = 0; i < colors->Count(); ++i)
      if (colors->Items(i).Name() == kBreaches)
        return i;
    return -1;
  };
  gBreachesIndex = indexOf(fMMStats);
  gBreachesExtIndex = indexOf(fMMStatsExt);
}

void TmdlMMStats::InitializeDataHandlers(TInitializeDataHandlersBroadcast& broadcast) {
  // Access is brought up to date for each window first, because the ActionAccessible tests below
  // decide which handlers are added.
  for (TRvsBrowseAction* action : AllActions())
    AccessManager().UpdateAccessible(action, false);
  if (auto* form = dynamic_cast<TfmBaseMain*>(Host()))
    for (TRvsBrowseAction* action : fBrowsers)
      CheckActionPresence(*form, action, true);
  if (ActionAccessible(fMMStats))
    broadcast.AddTableHandler(
        fMMStats,
        TRowUpdateEvent([this](TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
          MMStatsUpdate(row, reason, moment);
        }),
        [this] { (void)MMStatsRequired(); });
  if (ActionAccessible(fMMStatsExt))
    broadcast.AddTableHandler(
        fMMStatsExt,
        TRowUpdateEvent([this](TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
          MMStatsExtUpdate(row, reason, moment);
        }),
        [this] { (void)MMStatsExtRequired(); });
}

void TmdlMMStats::RegisterRelations(TRegisterRelationsBroadcast& broadcast) {
  TMasterPeer* master = broadcast.FirmMaster();
  if (!master)
    return;
  // Looking up the code first keeps a repeated broadcast from adding the same FIRMID link twice.
  for (TRvsBrowseAction* action : fBrowsers)
    if (!master->Find(action->Code()))
      master->Add(action, QStringLiteral("FIRMID"), rkImplicit,
                  TRvsParamOptions{poStorable, poFirmId}, prEQ);
}

void TmdlMMStats::MMStatsUpdate(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
  if (fMMStatsTable)
    fMMStatsTable->RowChanged(row, reason, moment, *this);
}

void TmdlMMStats::MMStatsExtUpdate(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
  if (fMMStatsExtTable)
    fMMStatsExtTable->RowChanged(row, reason, moment, *this);
}

bool TmdlMMStats::Required(TRvsBrowseAction* action) const {
  const TSignalItemSettings* signal = SignalOf(action);
  return (signal && signal->Enabled) || (fSettings && fSettings->GetAlwaysLoad());
}

void TmdlMMStats::SignalRow(TRvsContextAction* action, TRvsRecord* row, bool signal, bool silent) {
  IActionsModuleHost* host = Host();
  if (!host)
    return;
  host->SignalManagerBeginUpdate();
  ISignalManager* manager = host->GetSignalManager();
  if (!manager)
    return;
  // A row no longer in breach withdraws its own signal; silent matters only for raising one.
  if (signal)
    manager->SignalEvent(action, row, silent);
  else
    manager->RemoveEvent(action, row, true);
}

bool TmdlMMStats::ReplaySignals() const {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  TTarvoProfile* profile = settings ? settings->Profile() : nullptr;
  // No settings manager or no profile means no replay, so cached rows are signalled silently.
  return profile && profile->Signals().Replay;
}

// Common end of the OnFormat handlers. A cell without a record or bound column, or one not in
// breach, is left untouched, so the colours it already has stay.
template <class THelper>
void TmdlMMStats::FormatCell(THelper* helper, void* source, TTarvoCustomStyles& styles,
                             ICanvas& canvas, TRect& rect, TPoint cell) {
  TRvsRecord* row = nullptr;
  TRvsColumn* column = nullptr;
  if (!helper || !CellOf(source, cell, row, column))
    return;
  if (TTarvoCustomColors* entry = helper->Format(row, column, styles))
    ApplyColors(*entry, canvas, rect);
}
