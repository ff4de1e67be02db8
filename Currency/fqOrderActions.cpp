/*
 * Decides when the order commands are enabled and carries them out. An update handler turns the
 * active window into a TActiveWindow, reduces it to TOrderActionFacts and applies a rule that
 * reads those facts alone. Prepare handlers adjust the context's parameters, and execute handlers
 * open a dialog or send a transaction through the main form. Editing is the one chain that spans
 * jobs: the order is withdrawn, reloaded and reopened in a dialog, with its parameters kept in
 * TOrderActions under a tag. The handlers share one TOrderActions object, registered at the end.
 */
#include "Currency/fqOrderActions.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormRules.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqSettings.h"
#include "Currency/zoLiquidationNetting.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <string_view>

namespace {

// The logged-on user's edition profile; null while the edition's settings manager is not the
// process's (a window made without the edition's start-up keeps the options' defaults).
const TGVProfile* InstalledGVProfile() {
  try {
    // An exception from GVProfile is turned into null, which OrderDialog reads as the dual dialogs
    // being off.
    return GVProfile();
  } catch (const Exception&) {
    return nullptr;
  }
}

const QString kStatus = QStringLiteral("STATUS");
const QString kOrderNo = QStringLiteral("ORDERNO");

TRvsColumn* ColumnOf(TRvsRecord* record, const QString& name) {
  // Tolerates a null record and a record without a table, so callers can pass the current row
  // without testing it first.
  return record && record->Table() ? record->Table()->Columns()->FindColumn(name) : nullptr;
}

QString TextOf(TRvsRecord* record, const QString& name) {
  TRvsColumn* column = ColumnOf(record, name);
  // A missing record, a missing column and a blank cell all give empty text; a caller that must
  // tell them apart has to use ColumnOf.
  return column ? VarToStr(record->GetDataC(column)).trimmed() : QString();
}

// The text of a key, or `english` when no pack or unit has registered one.
QString KeyText(const char16_t* key, const char* english) {
  const QString text = ConstValue(QStringView(key));
  return text.isEmpty() ? QString::fromUtf8(english) : text;
}

void Enable(TBasicAction* sender, bool enabled) {
  // A sender that is null or not a TCustomAction is left alone.
  if (auto* action = dynamic_cast<TCustomAction*>(sender))
    action->SetEnabled(enabled);
}

TRvsParams* ParamsOf(const InterfacePtr<IRvsContext>& context) {
  return context ? context->GetParams() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// The securities row of a record: itself in the securities table, else the row its SECBOARD
// and SECCODE name through the table's key.
TRvsRecord* SecurityOf(TRvsRecord* record, TRvsTable* securities) {
  if (!record || !securities)
    return nullptr;
  if (record->Table() == securities)
    return record;
  // Find receives its values by position, board and then code. Any other key, even the same
  // columns in reverse order, would match the wrong cells, so it yields no security.
  if (!securities->HasPrimaryKey() ||
      securities->PrimaryKey().compare(u"SECBOARD,SECCODE", Qt::CaseInsensitive) != 0)
    return nullptr;
  const QString board = TextOf(record, QStringLiteral("SECBOARD"));
  const QString code = TextOf(record, QStringLiteral("SECCODE"));
  // Both parts are needed to name a security; with either one blank the table is not searched.
  return board.isEmpty() || code.isEmpty() ? nullptr
                                           : securities->Find({Variant(board), Variant(code)});
}

} // namespace

// Collects what the rules need from one display. A display that is no browser comes back with its
// row details at their defaults. Boards come from all the marked rows, whereas the instrument type
// comes from the current row's security alone.
TActiveWindow ActiveWindowOf(IRvsDisplay* display, TRvsTable* securities) {
  TActiveWindow window;
  window.Display = display;
  window.Browser = dynamic_cast<IRvsBrowser*>(display);
  // Any browser counts as having the focus in its grid; a caller's own window source can report
  // something else.
  window.FocusInGrid = window.Browser != nullptr;
  window.HandlingShortCut = HandlingShortCut();
  if (!window.Browser)
    return window;
  TRvsRecord* current = window.Browser->GetCurrent();
  std::vector<TRvsRecord*> rows;
  if (TRvsGridBookmarks* selection = window.Browser->GetSelection())
    for (int i = 0; i < selection->Count(); ++i)
      rows.push_back(selection->GetItem(i));
  // Without marks the current row stands in for the selection, so its board still counts.
  if (rows.empty() && current)
    rows.push_back(current);
  static const QStringList kOverTheCounter = {QStringLiteral("OTCT"), QStringLiteral("OTCF")};
  for (TRvsRecord* row : rows) {
    const QString board = TextOf(row, QStringLiteral("SECBOARD"));
    // Each board is listed once and blank ones are dropped: rows on CNGD, OTCT and CNGD give the
    // list CNGD, OTCT and set OverTheCounter.
    if (board.isEmpty() || window.Boards.contains(board))
      continue;
    window.Boards << board;
    window.OverTheCounter = window.OverTheCounter || kOverTheCounter.contains(board);
  }
  const QString type = TextOf(SecurityOf(current, securities), QStringLiteral("INSTRTYPE"));
  // Types other than W and C, and a security that was not found, leave InstrType as it was
  // initialised.
  if (type == u"W" || type == u"C")
    window.InstrType = type[0];
  return window;
}

TActiveWindow DesktopActiveWindow(TfmMain& form) {
  TBaseChild* child = form.MDIManager() ? form.MDIManager()->ActiveChild() : nullptr;
  // Without a session or its SECURITIES table the window is still described; only rows whose
  // security cannot be found lose their instrument type.
  TRvsTable* securities =
      form.Ulso() ? form.Ulso()->FindRvsTable(QStringLiteral("SECURITIES")) : nullptr;
  TActiveWindow window = ActiveWindowOf(child ? child->DisplayInterface() : nullptr, securities);
  // The statistics windows the edition uses show securities too.
  if (const TmdlMMStats* statistics = form.MMStatsModule(); statistics && window.Display)
    if (const InterfacePtr<IRvsContext> context = window.Display->GetContext())
      for (const TRvsBrowseAction* action : statistics->Browsers())
        window.MMStatsWindow =
            window.MMStatsWindow || SameIdentifier(action->Code(), context->GetCode());
  return window;
}

// Fills the facts in stages. Without a display they stay at their defaults; without a browser they
// hold the code, order methods, boards and instrument type, but nothing about rows. Rules that
// need a row therefore fail on such a window without a test of their own.
TOrderActionFacts OrderActionFacts(const TActiveWindow& window) {
  TOrderActionFacts facts;
  if (!window.Display)
    return facts;
  if (const InterfacePtr<IRvsContext> context = window.Display->GetContext())
    facts.Code = context->GetCode();
  facts.Methods = window.Display->GetMethods();
  facts.MMStats = window.MMStatsWindow;
  facts.OverTheCounter = window.OverTheCounter;
  facts.InstrType = window.InstrType;
  facts.Boards = window.Boards;
  if (!window.Browser)
    return facts;
  facts.Browser = true;
  facts.FocusInGrid = window.FocusInGrid;
  TRvsRecord* current = window.Browser->GetCurrent();
  facts.HasCurrent = current != nullptr;
  // Selected counts real marks and stays 0 when just the current row is in use. CopyOrderEnabled
  // and WdOrdersPktEnabled rely on this; the substitute count of 1 goes only into the sources
  // below.
  if (TRvsGridBookmarks* selection = window.Browser->GetSelection())
    facts.Selected = selection->Count();
  const bool found = IsWindow(facts, {"FoundSecurities"});
  // Without marks the current row is the selection.
  const int rows = facts.Selected > 0 ? facts.Selected : int(facts.HasCurrent);
  // LOCATION is read only when the row has that column; otherwise an empty value goes into the
  // source rule.
  facts.Sources = SecuritiesSource(facts.HasCurrent, rows, found,
                                   current && ColumnOf(current, QStringLiteral("LOCATION"))
                                       ? current->GetDataN(QStringLiteral("LOCATION"))
                                       : Variant());
  facts.Status = TextOf(current, kStatus);
  facts.HasMyOrders = !TextOf(current, QStringLiteral("MYORDERS")).isEmpty();
  // The view's table is asked first because it knows its columns even when there is no current
  // row. The row is the substitute when the view or its table is missing.
  if (TRvsView* view = window.Browser->GetDataSet(); view && view->Table())
    facts.HasTranInfo = view->Table()->Columns()->FindColumn(QStringLiteral("TRANINFO"));
  else
    facts.HasTranInfo = ColumnOf(current, QStringLiteral("TRANINFO")) != nullptr;
  return facts;
}

bool IsWindow(const TOrderActionFacts& facts, std::initializer_list<const char*> codes) {
  // Window codes are matched with SameIdentifier, and an empty list matches nothing.
  return std::any_of(codes.begin(), codes.end(),
                     [&](const char* code) { return SameIdentifier(facts.Code, code); });
}

bool SingleStoreSecurity(const TOrderActionFacts& facts) {
  // Both flags are required, so a rule built on this asks for one row whose security is in the
  // store.
  return facts.Sources.Contains(ssFoundInRvs) && facts.Sources.Contains(ssSingleRec);
}

bool HasAnyOrderMethod(const TOrderActionFacts& facts, uint32_t methods) {
  // One common bit is enough: with a mask of 6, a window offering only bit 2 passes.
  return (facts.Methods & methods) != 0;
}

bool OrderbookEnabled(const TOrderActionFacts& f) {
  const bool securityWindow =
      (f.MMStats ||
       IsWindow(f, {"Secs", "FoundSecurities", "Orders", "SecOrders", "Trades", "SecTrades",
                    "RiskTrades", "AuctStats", "SentNegdeals", "ReceivedNegdeals", "AllTrades"})) &&
      SingleStoreSecurity(f);
  // The chart is accepted by its code alone, without the single-security test, since a display
  // without rows has no sources to test. The order-method test applies to both branches.
  return (securityWindow || IsWindow(f, {"AggTradesChart"})) &&
         HasAnyOrderMethod(f, kOrderMethodsOrders);
}

bool OrderBuyEnabled(const TOrderActionFacts& f) {
  // The order book is accepted without looking at its order methods; a statistics window must
  // offer one of the order bits.
  return f.Browser && !f.OverTheCounter &&
         (IsWindow(f, {"Orderbook"}) || (f.MMStats && HasAnyOrderMethod(f, kOrderMethodsOrders)));
}

bool OrderFromToolbarEnabled(const TOrderActionFacts& f, bool swap) {
  if (f.OverTheCounter)
    return false;
  const bool window = ((f.MMStats || IsWindow(f, {"Secs", "FoundSecurities", "AuctStats"})) &&
                       SingleStoreSecurity(f)) ||
                      IsWindow(f, {"Orderbook", "AggTradesChart"});
  // The two toolbar commands divide the windows between them: type W enables the swap one, and
  // anything else, including an unknown type, the ordinary one.
  if (!window || !HasAnyOrderMethod(f, kOrderMethodsOrders) || (f.InstrType == u'W') != swap)
    return false;
  // These two lists hold the same boards as BoardGroups(0, 0) and BoardGroups(0, 1) in fqOTCT.cpp;
  // a change to one place needs the other checked. Here the comparison ignores case.
  static const QStringList kOrdinaryExcluded = {"OTCT", "OTCF", "CPCL", "OTCL"};
  static const QStringList kSwapExcluded = {"OTCT", "OTCF", "FIXS", "FIXN", "FIXT", "WAPS",
                                            "WAPN", "SPEC", "SDBP", "CPCL", "OTCL", "SETL"};
  const QStringList& excluded = swap ? kSwapExcluded : kOrdinaryExcluded;
  // One excluded board among the selected rows is enough to disable the command.
  return std::none_of(f.Boards.begin(), f.Boards.end(), [&](const QString& board) {
    return excluded.contains(board, Qt::CaseInsensitive);
  });
}

bool SecOrdersEnabled(const TOrderActionFacts& f) {
  if (!f.Browser)
    return false;
  // The order book decides here and does not go on to the single-security test, which the other
  // windows must pass.
  if (IsWindow(f, {"Orderbook"}))
    return !f.OverTheCounter;
  return (f.MMStats || IsWindow(f, {"Secs", "FoundSecurities"})) && SingleStoreSecurity(f) &&
         HasAnyOrderMethod(f, kOrderMethodsOrders);
}

bool SecTradesEnabled(const TOrderActionFacts& f) {
  // An order book qualifies by its code, with no condition on its rows or methods.
  if (IsWindow(f, {"Orderbook"}))
    return true;
  return (f.MMStats || IsWindow(f, {"Secs", "FoundSecurities", "Orders", "SecOrders", "Negdeals",
                                    "SentNegdeals", "ReceivedNegdeals", "CbAuctNegdeals"})) &&
         SingleStoreSecurity(f);
}

bool WdOrdersEnabled(const TOrderActionFacts& f) {
  // The single-security condition covers all the windows below; each then adds its own test, on
  // order methods, on an active status or on the grid's focus.
  if (!SingleStoreSecurity(f))
    return false;
  if (IsWindow(f, {"Secs", "FoundSecurities"}))
    return HasAnyOrderMethod(f, kOrderMethodsOrders);
  if (IsWindow(f, {"Orders", "SecOrders"}))
    return f.Status == u"O";
  return IsWindow(f, {"Orderbook"}) && f.FocusInGrid;
}

bool WdOrdersConditionEnabled(const TOrderActionFacts& f) {
  // In the order book a current row is needed, while the order windows qualify without one.
  return f.Browser && !f.OverTheCounter &&
         ((IsWindow(f, {"Orderbook"}) && f.HasCurrent) || IsWindow(f, {"Orders", "SecOrders"}));
}

bool WdOrdersOBEnabled(const TOrderActionFacts& f) {
  // HasMyOrders reflects a filled MYORDERS cell on the current level, so a level without the
  // user's own orders offers nothing to withdraw.
  return f.Browser && f.HasCurrent && IsWindow(f, {"Orderbook"}) && f.FocusInGrid && f.HasMyOrders;
}

bool WdOrdersAllEnabled(const TOrderActionFacts& f) {
  return IsWindow(f, {"Orders", "SecOrders"});
}

bool CopyOrderEnabled(const TOrderActionFacts& f) {
  // Selected is 0 when the current row is unmarked and 1 when a single row is marked; both mean
  // one order. Two marks leave it unclear which order to copy.
  return f.Browser && IsWindow(f, {"Orders", "SecOrders"}) && f.HasCurrent && f.Selected <= 1 &&
         HasAnyOrderMethod(f, kOrderMethodsOrders);
}

bool EditOrderEnabled(const TOrderActionFacts& f, bool orderDialogAvailable) {
  // The dialog must exist beforehand because editing withdraws the order first. Without it the
  // order would be gone with no dialog to enter it again. The status test keeps out orders that
  // are no longer active.
  return orderDialogAvailable && CopyOrderEnabled(f) && f.Status == u"O";
}

bool WdOrdersPktEnabled(const TOrderActionFacts& f) {
  // More than one mark is required; a single order goes through the ordinary withdrawal by number.
  return f.Browser && IsWindow(f, {"Orders", "SecOrders"}) && f.Selected > 1;
}

// Turns the sending action's name into the kind of order. The menu and toolbar commands fix the
// kind; any other sender gives '?', which OrderEntry settles from the window.
QChar RequestedOrderKind(const QString& actionName) {
  if (SameIdentifier(actionName, "OrderSwapMenu") || SameIdentifier(actionName, "OrderSwapToolbar"))
    return u'W';
  if (SameIdentifier(actionName, "OrderFromMenu") || SameIdentifier(actionName, "OrderFromToolbar"))
    return u'C';
  return u'?';
}

bool IsSecurityWindow(const TOrderActionFacts& f) {
  return f.MMStats ||
         IsWindow(f, {"Secs", "FoundSecurities", "Orderbook", "AggTradesChart", "AuctStats"});
}

// Chooses the dialog kind and whether the window's parameters may be reused. Outside a security
// window they are cleared and the requested kind stands, even if it is '?'. Inside one, '?' takes
// the window's type, and a fixed kind clears the parameters when it disagrees about being a swap:
// W requested over a C window opens an empty swap dialog.
TOrderEntry OrderEntry(QChar requested, bool fromSecurityWindow, QChar windowType) {
  TOrderEntry entry{requested, !fromSecurityWindow};
  if (!fromSecurityWindow)
    return entry;
  if (entry.Kind == u'?')
    entry.Kind = windowType;
  else if ((requested == u'W') != (windowType == u'W'))
    entry.ClearParams = true;
  return entry;
}

// Converts an order's expiry into the seconds it had at entry. An order entered at 10:00:00 that
// expires at 10:05:30 gives 330. No result means that the copy should carry no lifetime.
std::optional<int> RemainingLifetime(const Variant& orderTime, const Variant& lifetime) {
  if (lifetime.IsEmpty() || lifetime.IsNull() || orderTime.IsEmpty() || orderTime.IsNull())
    return std::nullopt;
  // A blank string is sorted out before the date conversion below.
  if (lifetime.VarType() == varString && VarToStr(lifetime).trimmed().isEmpty())
    return std::nullopt;
  try {
    const TDateTime life = lifetime.AsDateTime();
    // A value whose date part is zero is taken as no expiry.
    if (DateOf(life).Value == 0)
      return std::nullopt;
    const TDateTime ordered = orderTime.AsDateTime();
    int h1 = 0, m1 = 0, s1 = 0, ms1 = 0, h2 = 0, m2 = 0, s2 = 0, ms2 = 0;
    DecodeTime(ordered, h1, m1, s1, ms1);
    DecodeTime(life, h2, m2, s2, ms2);
    // The clock times alone enter the difference, in whole seconds; milliseconds are decoded but
    // not used. A result of 0 or less counts as no lifetime.
    const int seconds = (h2 * 3600 + m2 * 60 + s2) - (h1 * 3600 + m1 * 60 + s1);
    if (seconds <= 0)
      return std::nullopt;
    return seconds;
  } catch (const Exception&) {
    // A value that is no time leaves no lifetime to carry over.
    return std::nullopt;
  }
}

// Rewrites an existing order's fields in place into the input for a new one. Values that mean
// something different on entry are converted, and those that cannot be carried over are deleted.
void CopyOrderParams(TRvsParams& params) {
  // Y becomes M; any other value, including a blank one, removes the parameter.
  const QString mmOrder = VarToStr(params.Get(QStringLiteral("MMORDER"))).trimmed();
  if (mmOrder == u"Y")
    params.Put(QStringLiteral("MMORDER"), Variant(QStringLiteral("M")));
  else
    params.Delete(QStringLiteral("MMORDER"));
  if (TRvsParam* limit = params.Find(QStringLiteral("MKTLIMIT"));
      limit && VarToStr(limit->Value()).trimmed() == u"C")
    limit->SetValue(Variant(QStringLiteral("M")));
  if (TRvsParam* lifetime = params.Find(QStringLiteral("LIFETIME"))) {
    const TRvsParam* orderTime = params.Find(QStringLiteral("ORDERTIME"));
    // The lifetime needs ORDERTIME to become a duration. Without that time, or without a usable
    // result, it is deleted, so the old expiry is not sent as a number of seconds.
    const std::optional<int> seconds =
        orderTime ? RemainingLifetime(orderTime->Value(), lifetime->Value()) : std::nullopt;
    if (seconds)
      lifetime->SetValue(Variant(*seconds));
    else
      params.Delete(QStringLiteral("LIFETIME"));
  }
  // The entry time is hidden, not deleted, so code that works on the parameters later can still
  // find it.
  if (TRvsParam* orderTime = params.Find(QStringLiteral("ORDERTIME")))
    orderTime->SetVisible(false);
}

// Reads an order number from any variant, with 0 standing for no number. Integer types are taken
// directly; other types go through text, which must be a number as a whole.
int64_t OrderNumber(const Variant& value) {
  if (value.IsEmpty() || value.IsNull())
    return 0;
  switch (value.VarType()) {
  case varShortInt:
  case varSmallint:
  case varInteger:
  case varInt64:
  case varByte:
  case varWord:
  case varLongWord:
    return value.AsInt64();
  default:
    break;
  }
  bool ok = false;
  const int64_t number = VarToStr(value).trimmed().toLongLong(&ok);
  return ok ? number : 0;
}

namespace {

bool IsByteText(TRvsColumn* column) {
  return column->DataType() == dtChars || column->DataType() == dtString;
}

// A packet reads thousands of rows: the cells are read in place where their type allows.
bool ActiveRow(TRvsRecord* row, TRvsColumn* status) {
  // Status columns of other types take the slower route through a variant, with the same trimmed
  // comparison with O.
  if (!IsByteText(status))
    return VarToStr(row->GetDataC(status)).trimmed() == u"O";
  std::string_view text;
  return TrimmedCellBytes(row, status, text) && text == "O";
}

int64_t RowOrderNumber(TRvsRecord* row, TRvsColumn* orderNo) {
  const TRvsDataType type = orderNo->DataType();
  // Integer cells are read without making a variant; a cell that cannot be read gives 0.
  if (type == dtInt64 || type == dtInteger) {
    int64_t number = 0;
    return CellInteger(row, orderNo, number) ? number : 0;
  }
  if (IsByteText(orderNo)) {
    std::string_view text;
    int64_t number = 0;
    if (!TrimmedCellBytes(row, orderNo, text))
      return 0;
    // The number must use up all of the text: "123" gives 123, while "12a" and an empty cell give
    // 0, as in OrderNumber.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
  }
  return OrderNumber(row->GetDataC(orderNo));
}

} // namespace

// Counts the active rows and picks the lowest order numbers that fit in one packet. Active counts
// all of them, even beyond the limit, so the caller can tell that some are left out.
TWdOrdersPacket WdOrdersPacket(const std::vector<TRvsRecord*>& rows) {
  TWdOrdersPacket packet;
  if (rows.empty())
    return packet;
  // The columns are looked up once, on the first row, and used for all of them; the rows must
  // therefore come from the same table.
  TRvsColumn* status = ColumnOf(rows.front(), kStatus);
  TRvsColumn* orderNo = ColumnOf(rows.front(), kOrderNo);
  std::vector<int64_t> numbers;
  if (orderNo)
    numbers.reserve(rows.size());
  for (TRvsRecord* row : rows) {
    // In a table without STATUS each row counts as active.
    if (status && !ActiveRow(row, status))
      continue;
    ++packet.Active;
    if (orderNo)
      numbers.push_back(RowOrderNumber(row, orderNo));
  }
  const size_t used = std::min<size_t>(numbers.size(), kWdOrdersPktLimit);
  // Only the part that is sent gets sorted, which is cheaper than sorting thousands of numbers.
  // With room for two, the numbers 9, 3, 7 give 3, 7.
  std::partial_sort(numbers.begin(), numbers.begin() + ptrdiff_t(used), numbers.end());
  numbers.resize(used);
  packet.Numbers = std::move(numbers);
  return packet;
}

// Describes one level of the order book as a withdrawal condition: the level's board, security,
// side and exact price, for the given user's orders. CONDITION "=" belongs to PRICE.
void WdOrdersOBParams(TRvsRecord* level, const QString& userId, TRvsParams& params) {
  for (const char* name : {"SECBOARD", "SECCODE", "BUYSELL", "PRICE"}) {
    const QString column = QString::fromLatin1(name);
    // A column missing from the level is still put as an empty value, replacing whatever the
    // parameter held before.
    params.Put(column, ColumnOf(level, column) ? level->GetDataN(column) : Variant());
  }
  params.Put(QStringLiteral("CONDITION"), Variant(QStringLiteral("=")));
  params.Put(QStringLiteral("TRADERID"), Variant(userId));
}

const QStringList& OrderActionHandlerNames() {
  // These names are the keys AddOrderActionHandlers registers as update, execute and prepare
  // handlers. A handler added there belongs in this list too.
  static const QStringList kNames = {
      QStringLiteral("OrderbookUpdate"),
      QStringLiteral("OrderBuyUpdate"),
      QStringLiteral("OrderFromToolbarUpdate"),
      QStringLiteral("SecOrdersUpdate"),
      QStringLiteral("SecTradesUpdate"),
      QStringLiteral("WdOrdersUpdate"),
      QStringLiteral("WdOrdersConditionUpdate"),
      QStringLiteral("WdOrdersOBUpdate"),
      QStringLiteral("WdOrdersAllUpdate"),
      QStringLiteral("EditOrderUpdate"),
      QStringLiteral("CopyOrderUpdate"),
      QStringLiteral("WdOrdersPktUpdate"),
      QStringLiteral("OrderExecute"),
      QStringLiteral("EditOrderExecute"),
      QStringLiteral("CopyOrderPrepare"),
      QStringLiteral("CopyOrderExecute"),
      QStringLiteral("WdOrdersExecute"),
      QStringLiteral("WdOrdersOwnExecute"),
      QStringLiteral("WdOrdersAllExecute"),
      QStringLiteral("WdOrdersConditionExecute"),
      QStringLiteral("WdOrdersPktExecute"),
      QStringLiteral("WdOrdersPrepare"),
      QStringLiteral("WdOrdersOBPrepare"),
      QStringLiteral("WdOrdersOwnPrepare"),
      QStringLiteral("WdOrdersConditionPrepare"),
  };
  return kNames;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The handlers' shared state: the form, where the active window comes from, and the edit
// chain's parameters between its jobs. Kept alive by the handlers that capture it.
class TOrderActions {
 public:
  TOrderActions(TfmMain& form, TActiveWindowSource source)
      : fForm(form), fSource(std::move(source)) {}

  // The supplied source replaces the desktop's active window, so the handlers can run on a window
  // description from elsewhere. It is asked anew on each call, because the active window changes
  // between commands.
  TActiveWindow Window() const { return fSource ? fSource() : DesktopActiveWindow(fForm); }
  TOrderActionFacts Facts() const { return OrderActionFacts(Window()); }

  QString OrderDialog(QChar kind) const {
    const TGVProfile* profile = InstalledGVProfile();
    // Without a profile the single order dialogs are used.
    const bool dual = profile && profile->DualOrderDialogs;
    return fForm.GetOrderDialogClass(kind, dual);
  }
  // The order dialog of the security the parameters name: a swap's copy or edit opens the
  // swap order dialog.
  QString OrderDialogFor(const TRvsParams* params) const {
    TRvsTable* securities =
        fForm.Ulso() ? fForm.Ulso()->FindRvsTable(QStringLiteral("SECURITIES")) : nullptr;
    TRvsRecord* security = params && securities
                               ? securities->Find({params->Get(QStringLiteral("SECBOARD")),
                                                   params->Get(QStringLiteral("SECCODE"))})
                               : nullptr;
    // Missing parameters, a missing securities table or an unknown security all end in the
    // ordinary order dialog.
    return OrderDialog(TextOf(security, QStringLiteral("INSTRTYPE")) == u"W" ? u'W' : u'C');
  }
  bool OrderDialogAvailable() const {
    const QString name = OrderDialog(u'C');
    // Two things are tested: that the form names a class for ordinary orders, and that this name
    // is registered as a transaction dialog.
    return !name.isEmpty() && GetClassAs<TTransactionDialogClass>(name) != nullptr;
  }

  // Opens the registered dialog class; a missing class raises the registry's error.
  void ShowTransactionDialog(const QString& className, const TRvsParams* params) {
    TExecuteRequest request;
    request.Options = TRvsExecuteOptions{eoDialog};
    request.Transaction = className;
    request.Params = params;
    fForm.ExecuteRequest(request);
  }

  // Sends a transaction with a confirmation text and returns the form's result. The option
  // eoForceConfirm is set only on request; of the callers here, withdrawing all orders asks for
  // it.
  bool Send(const QString& transaction, const TRvsParams* params, const QString& confirmation,
            bool force = false) {
    TExecuteRequest request;
    if (force)
      request.Options = TRvsExecuteOptions{eoForceConfirm};
    request.Transaction = transaction;
    request.Params = params;
    request.Confirmation = confirmation;
    return fForm.ExecuteRequest(request);
  }

  // The order entry for the command `sender` with the active window as it is.
  TOrderEntry EntryFor(TBasicAction* sender) const {
    // The dialog check and the execution both come through here, so the class tested for a command
    // is chosen by the same rule as the one opened.
    const TOrderActionFacts facts = Facts();
    return OrderEntry(RequestedOrderKind(sender ? sender->Name() : QString()),
                      IsSecurityWindow(facts), facts.InstrType);
  }

  // Opens the dialog for a new order. The steps depend on their order: the parameters are cleared
  // first and adjusted for netting afterwards, since clearing later would wipe out what the
  // netting step put in.
  void OrderExecute(TBasicAction* sender, TRvsParams* params) {
    const TOrderEntry entry = EntryFor(sender);
    TRvsParams empty;
    // A command without parameters still gets a list, as the netting step may have to write to it.
    TRvsParams* used = params ? params : &empty;
    if (entry.ClearParams)
      used->Clear();
    // Under liquidation netting the order is the netting member's.
    TLiquidationNetting::UpdateParams(*used);
    ShowTransactionDialog(OrderDialog(entry.Kind), used);
  }

  void AdjustUserFirmID(TRvsParams& params) { fForm.AdjustUserFirmID(params); }

  // Starts the edit chain. The order is withdrawn by number without a dialog, and EditWithdrawn
  // continues when that job ends. The parameters are copied because the chain outlasts this call
  // and the context's own list.
  void EditOrderExecute(TRvsParams* params) {
    if (!params)
      return;
    // An administrator's edit is for the user the order names (the silent abort otherwise).
    fForm.EnsureUserFirmID(*params);
    // Each edit keeps its own parameters under the tag its jobs carry, so that edits running
    // at the same time reopen their own orders.
    const int64_t tag = fNextEdit++;
    auto kept = std::make_unique<TRvsParams>();
    kept->Assign(*params);
    // The plain pointer is taken before the move. It stays valid afterwards, since moving a
    // unique_ptr changes the owner and not the address.
    const TRvsParams* sent = kept.get();
    // The copy is stored before the job starts, so a completion finds it however soon it comes.
    fEdits[tag] = std::move(kept);
    fForm.ExecuteNoUI(QStringLiteral("WD_ORDER_BY_NUMBER"), sent,
                      TTarvoJobDoneEvent(this, &TOrderActions::EditWithdrawn), tag);
  }

  // The parameters of the edit a job belongs to, taken out of the list.
  std::unique_ptr<TRvsParams> TakeEdit(TTarvoJob* job) {
    // The job's UserRef is the tag given when it was started. A null job or an unknown tag yields
    // no parameters.
    const auto found = job ? fEdits.find(job->UserRef()) : fEdits.end();
    if (found == fEdits.end())
      return nullptr;
    // Ownership leaves the map before the entry is erased; erasing first would destroy the
    // parameters.
    std::unique_ptr<TRvsParams> params = std::move(found->second);
    fEdits.erase(found);
    return params;
  }

  // Second step of an edit. If the withdrawal failed, the kept parameters are dropped and no
  // dialog opens, so the user is not invited to enter an order that may still be standing.
  void EditWithdrawn(TTarvoJob* job) {
    std::unique_ptr<TRvsParams> params = TakeEdit(job);
    if (!job || !job->Success() || !params) {
      ShowFailure(job);
      return;
    }
    // With a number and a session, the order is loaded again to pick up its values after the
    // withdrawal. Otherwise the dialog opens at once with the values kept from the start.
    if (!params->Get(kOrderNo).IsEmpty() && fForm.Ulso()) {
      TRvsParams load;
      load.Add(kOrderNo, params->Get(kOrderNo));
      const int64_t tag = job->UserRef();
      // TakeEdit removed the entry, so it goes back under the same tag for EditLoaded to find.
      fEdits[tag] = std::move(params);
      // This runs in a job's completion: a refused load is told here and goes no further.
      try {
        fForm.Ulso()->LoadTable(QStringLiteral("ONEORDER"), &load, false,
                                TTarvoJobDoneEvent(this, &TOrderActions::EditLoaded), tltLoad, tag);
      } catch (const Exception& e) {
        // No completion will collect this entry after a refused load, so it is removed here.
        fEdits.erase(tag);
        TaskMessageDlg(e.Message(), zoError, {mrOk});
      }
      return;
    }
    ReopenEdited(*params);
  }

  // Last step of an edit: merges the freshly loaded order into the kept parameters and reopens the
  // dialog.
  void EditLoaded(TTarvoJob* job) {
    std::unique_ptr<TRvsParams> params = TakeEdit(job);
    if (!job || !job->Success() || !params) {
      ShowFailure(job);
      return;
    }
    TRvsTable* table = fForm.Ulso()->FindRvsTable(QStringLiteral("ONEORDER"));
    TRvsRecord* order = table ? table->Find({params->Get(kOrderNo)}) : nullptr;
    // A filled BALANCE is the condition for taking over all three values. Without the order or its
    // balance, the kept values stay as they were and the dialog still opens.
    if (order && !TextOf(order, QStringLiteral("BALANCE")).isEmpty())
      for (const char* name : {"BALANCE", "QUANTITY", "HIDDEN"})
        if (ColumnOf(order, QString::fromLatin1(name)))
          params->Put(QString::fromLatin1(name), order->GetDataN(QString::fromLatin1(name)));
    ReopenEdited(*params);
  }

  // Chooses the swap or ordinary dialog from the security in the kept parameters. The exception is
  // caught here because this code runs from a job's completion, outside the command that began the
  // edit.
  void ReopenEdited(const TRvsParams& params) {
    // A job's completion: a dialog that cannot open is told here.
    try {
      ShowTransactionDialog(OrderDialogFor(&params), &params);
    } catch (const Exception& e) {
      TaskMessageDlg(e.Message(), zoError, {mrOk});
    }
  }

  void ShowFailure(TTarvoJob* job) {
    // Speaks up only for a job that exists and failed; a successful job whose parameters are gone
    // ends silently.
    if (job && !job->Success())
      fForm.JobFailed(job);
  }

  // One command with two meanings. In an order window it withdraws the order named by ORDERNO;
  // elsewhere it withdraws orders by the security in the parameters.
  void WdOrdersExecute(TRvsParams* params) {
    const TActiveWindow window = Window();
    // The facts are derived from the window already fetched, so the shortcut flag and the window
    // code describe the same moment.
    const TOrderActionFacts facts = OrderActionFacts(window);
    if (IsWindow(facts, {"Orders", "SecOrders"})) {
      const QString text = Format(KeyText(u"ConfirmWdOrder", "withdraw order #%s"),
                                  VarToStr(params ? params->Get(kOrderNo) : Variant()));
      Send(QStringLiteral("WD_ORDER_BY_NUMBER"), params, text);
      return;
    }
    // Del outside an order window withdraws nothing.
    if (window.HandlingShortCut)
      return;
    Send(QStringLiteral("WD_ORDERS"), params,
         KeyText(u"ConfirmWdSecOrders", "withdraw orders by security"));
  }

  void WdOrdersAllExecute() {
    // The right changes the wording alone; the transaction and its empty parameters are the same
    // either way.
    const bool market = AccessManager().MemberOf(QStringLiteral("WdAllKQOrders"));
    const QString text = market
                             ? KeyText(u"ConfirmWdAllTEOrders", "WITHDRAW ALL ORDERS ON THE MARKET")
                             : KeyText(u"ConfirmWdAllOrders",
                                       "WITHDRAW ORDERS OF ALL USERS OF THE FIRM ON ALL BOARDS");
    // Empty parameters mean that no board, security or trader narrows the withdrawal, so the
    // confirmation is forced.
    const TRvsParams none;
    Send(QStringLiteral("WD_ORDERS"), &none, text, true);
  }

  void WdOrdersPktExecute() {
    const TActiveWindow window = Window();
    if (!window.Browser)
      return;
    std::vector<TRvsRecord*> rows;
    // Only marked rows are collected here. The current row does not stand in for them, in line
    // with WdOrdersPktEnabled asking for more than one mark.
    if (TRvsGridBookmarks* selection = window.Browser->GetSelection()) {
      rows.reserve(size_t(selection->Count()));
      for (int i = 0; i < selection->Count(); ++i)
        if (TRvsRecord* row = selection->GetItem(i))
          rows.push_back(row);
    }
    const TWdOrdersPacket packet = WdOrdersPacket(rows);
    // The selection may consist entirely of orders that are no longer active; the user is told so
    // and nothing is sent.
    if (packet.Active == 0) {
      TaskMessageDlg(KeyText(u"EmptyWdOrdersPkt", "No active orders in the selection to withdraw"),
                     zoInformation, {mrOk});
      return;
    }
    // Above the limit the user must agree to withdraw just the first part. Any answer but Yes,
    // including closing the question, sends nothing.
    if (packet.Active > kWdOrdersPktLimit) {
      const QString instruction =
          Format(FormatPlural(KeyText(u"TooManyWdOrdersPktM",
                                      "Not more than %d %[order;orders] can be withdrawn at once"),
                              kWdOrdersPktLimit),
                 kWdOrdersPktLimit);
      const QString text = Format(
          FormatPlural(KeyText(u"TooManyWdOrdersPktT", "You've selected %d %[order;orders]. "
                                                       "Whould you like to withdraw first %d ones"),
                       packet.Active),
          packet.Active, kWdOrdersPktLimit);
      if (TaskMessageDlg(instruction, zoConfirmation, {mrYes, mrNo}, 0, mrNone, nullptr, text) !=
          mrYes)
        return;
    }
    TRvsParams params;
    TRvsParam* numbers = params.Add(kOrderNo, Variant());
    // The packet is one ORDERNO parameter with a sub-item for each number, written as text.
    for (int64_t number : packet.Numbers)
      numbers->Items()->Add()->SetValue(Variant(QString::number(number)));
    const int used = packet.Numbers.empty() ? std::min(packet.Active, kWdOrdersPktLimit)
                                            : int(packet.Numbers.size());
    Send(QStringLiteral("WD_ORDERS_PKT"), &params,
         Format(KeyText(u"ConfirmWdOrdersPkt", "withdraw multiple orders (%d)"), used));
  }

  void TraderWithdrawParams(TRvsParams* params) {
    // Passes the administrator flag and the user type to the shared rule for TRADERID, so the
    // three prepare handlers that call this treat the trader alike.
    if (params)
      PrepareTraderWithdrawParams(*params, QStringLiteral("TRADERID"), fForm.IsAdministrator(),
                                  AccessManager().UserType());
  }

  // Held by reference: the form must outlive the handlers, which keep this object alive.
  TfmMain& fForm;

 private:
  TActiveWindowSource fSource;
  // An entry is present while a job of its edit is under way. Each completion takes it out, and
  // EditWithdrawn puts it back for the load.
  std::map<int64_t, std::unique_ptr<TRvsParams>> fEdits;
  // Raised for each edit, so two edits in progress do not share a tag.
  int64_t fNextEdit = 1;
};

} // namespace

// Registers the handlers by name. Each lambda that needs the shared state copies the shared
// pointer, so the state lives as long as any of them does, and the edit jobs' callbacks, which
// hold a plain pointer to it, depend on that.
void AddOrderActionHandlers(TfmMain& form, TMainFormHandlers& handlers,
                            TActiveWindowSource source) {
  auto actions = std::make_shared<TOrderActions>(form, std::move(source));
  using TRule = bool (*)(const TOrderActionFacts&);
  // The rules that need nothing beyond the facts are registered from this table; the two that need
  // the sender's name or the dialog check follow separately.
  const std::pair<const char*, TRule> rules[] = {
      {"OrderbookUpdate", OrderbookEnabled},
      {"OrderBuyUpdate", OrderBuyEnabled},
      {"SecOrdersUpdate", SecOrdersEnabled},
      {"SecTradesUpdate", SecTradesEnabled},
      {"WdOrdersUpdate", WdOrdersEnabled},
      {"WdOrdersConditionUpdate", WdOrdersConditionEnabled},
      {"WdOrdersOBUpdate", WdOrdersOBEnabled},
      {"WdOrdersAllUpdate", WdOrdersAllEnabled},
      {"CopyOrderUpdate", CopyOrderEnabled},
      {"WdOrdersPktUpdate", WdOrdersPktEnabled},
  };
  // The rule is copied by an init-capture because C++17 lambdas cannot capture a structured
  // binding directly.
  for (const auto& [name, rule] : rules)
    handlers.Update.insert(QString::fromLatin1(name), [actions, rule = rule](TBasicAction* sender) {
      Enable(sender, rule(actions->Facts()));
    });
  handlers.Update.insert(QStringLiteral("OrderFromToolbarUpdate"), [actions](TBasicAction* sender) {
    // The toolbar's two commands share this handler, and the sender's name tells which one is
    // being updated.
    const bool swap = sender && SameIdentifier(sender->Name(), "OrderSwapToolbar");
    Enable(sender, OrderFromToolbarEnabled(actions->Facts(), swap));
  });
  handlers.Update.insert(QStringLiteral("EditOrderUpdate"), [actions](TBasicAction* sender) {
    Enable(sender, EditOrderEnabled(actions->Facts(), actions->OrderDialogAvailable()));
  });

  using TContext = const InterfacePtr<IRvsContext>&;
  handlers.Execute.insert(QStringLiteral("OrderExecute"),
                          [actions](TBasicAction* sender, TContext context) {
                            actions->OrderExecute(sender, ParamsOf(context));
                          });
  handlers.Execute.insert(
      QStringLiteral("EditOrderExecute"),
      [actions](TBasicAction*, TContext context) { actions->EditOrderExecute(ParamsOf(context)); });
  handlers.Execute.insert(QStringLiteral("CopyOrderExecute"), [actions](TBasicAction*,
                                                                        TContext context) {
    // The parameters have no further treatment here; CopyOrderPrepare is the handler that converts
    // them for a new order.
    actions->ShowTransactionDialog(actions->OrderDialogFor(ParamsOf(context)), ParamsOf(context));
  });
  handlers.Execute.insert(
      QStringLiteral("WdOrdersExecute"),
      [actions](TBasicAction*, TContext context) { actions->WdOrdersExecute(ParamsOf(context)); });
  handlers.Execute.insert(QStringLiteral("WdOrdersOwnExecute"),
                          [actions](TBasicAction*, TContext context) {
                            actions->Send(QStringLiteral("WD_ORDERS"), ParamsOf(context),
                                          KeyText(u"ConfirmWdOwnOrders", "withdraw all own order"));
                          });
  handlers.Execute.insert(QStringLiteral("WdOrdersAllExecute"),
                          [actions](TBasicAction*, TContext) { actions->WdOrdersAllExecute(); });
  handlers.Execute.insert(
      QStringLiteral("WdOrdersConditionExecute"), [actions](TBasicAction*, TContext context) {
        TRvsParams* params = ParamsOf(context);
        // In an order window RELATION and PRICE come from the order in the row; they are removed
        // so that the dialog does not start with that order's price as its condition.
        if (params && IsWindow(actions->Facts(), {"Orders", "SecOrders"})) {
          params->Delete(QStringLiteral("RELATION"));
          params->Delete(QStringLiteral("PRICE"));
        }
        actions->ShowTransactionDialog(QStringLiteral("TdlgTransWdOrders"), params);
      });
  handlers.Execute.insert(QStringLiteral("WdOrdersPktExecute"),
                          [actions](TBasicAction*, TContext) { actions->WdOrdersPktExecute(); });

  // The dialogs the commands open: without them registered the commands are disabled.
  handlers.Dialogs.insert(QStringLiteral("OrderExecute"), [actions](TBasicAction* sender) {
    // Asks for the kind the command would open right now, so the answer can change with the active
    // window.
    return actions->OrderDialog(actions->EntryFor(sender).Kind);
  });
  for (const char* name : {"CopyOrderExecute", "EditOrderExecute"})
    handlers.Dialogs.insert(QString::fromLatin1(name),
                            [actions](TBasicAction*) { return actions->OrderDialog(u'C'); });
  handlers.Dialogs.insert(QStringLiteral("WdOrdersConditionExecute"),
                          [](TBasicAction*) { return QStringLiteral("TdlgTransWdOrders"); });

  handlers.Prepare.insert(QStringLiteral("CopyOrderPrepare"),
                          [actions](TRvsContextAction*, TContext context) {
                            if (TRvsParams* params = ParamsOf(context)) {
                              // The order fields are converted first, and the firm is then
                              // adjusted on the result.
                              CopyOrderParams(*params);
                              actions->AdjustUserFirmID(*params);
                            }
                          });
  handlers.Prepare.insert(QStringLiteral("WdOrdersPrepare"),
                          [](TRvsContextAction*, TContext context) {
                            TRvsParams* params = ParamsOf(context);
                            // Holders of this right withdraw without a trader in the parameters;
                            // for others TRADERID stays as the context gave it.
                            if (params && AccessManager().MemberOf(QStringLiteral("WdAllKQOrders")))
                              params->Delete(QStringLiteral("TRADERID"));
                          });
  // These three share one handler because they differ only in the command they prepare, not in how
  // TRADERID is treated.
  for (const char* name : {"WdOrdersOBPrepare", "WdOrdersOwnPrepare", "WdOrdersConditionPrepare"})
    handlers.Prepare.insert(QString::fromLatin1(name),
                            [actions](TRvsContextAction*, TContext context) {
                              actions->TraderWithdrawParams(ParamsOf(context));
                            });
}
