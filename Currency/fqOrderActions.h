// The currency edition's order actions: when entering, editing, copying and withdrawing
// orders is offered, what each of them prepares and what it sends. The enabling rules are
// predicates over a snapshot of the active window; the handlers read that snapshot, prepare
// the action's parameters and run the transaction without a dialog or open the order
// dialogs registered by class name. GUI thread only.
#pragma once

#include "Core/MainForm/zoBaseMainFormSecurities.h"
#include "Platform/Rtl/Variant.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class IRvsBrowser;
class IRvsDisplay;
class TfmMain;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
struct TMainFormHandlers;

// Order-method bits of a board.
constexpr uint32_t kOrderMethodsOrders = 3;
constexpr uint32_t kOrderMethodsNegdeals = 4;
constexpr uint32_t kOrderMethodsTransfers = 8;

// A withdrawal packet holds at most this many orders.
constexpr int kWdOrdersPktLimit = 99;

// What the handlers see of the active window. The window layer knows the keyboard focus and
// the boards of the selection; the desktop's own source fills what the window's table
// interfaces tell.
struct TActiveWindow {
  // Any table window; null when no table window is active.
  IRvsDisplay* Display = nullptr;
  // The same window when it has a grid; null otherwise.
  IRvsBrowser* Browser = nullptr;
  bool FocusInGrid = false;
  // The selected or current record lies on an over-the-counter board.
  bool OverTheCounter = false;
  // Opened by an action of the market-maker statistics module.
  bool MMStatsWindow = false;
  // The instrument type of the window's security: "W" swap, "C" ordinary, "?" not known.
  QChar InstrType = u'?';
  // The boards of the selected or current records.
  QStringList Boards;
  // The action runs from a keyboard short-cut.
  bool HandlingShortCut = false;
};
using TActiveWindowSource = std::function<TActiveWindow()>;

// What a window's table interfaces tell: the boards of the marked rows (of the current row
// without marks), over the counter when one is OTCT or OTCF, and the instrument type of the
// current row's security in `securities` (the session's SECURITIES, keyed by SECBOARD and
// SECCODE; may be null). The grid of a table window is taken to hold the focus.
TActiveWindow ActiveWindowOf(IRvsDisplay* display, TRvsTable* securities);
// The active child window of the form's desktop.
TActiveWindow DesktopActiveWindow(TfmMain& form);

// The facts the enabling rules decide on, taken once per update.
struct TOrderActionFacts {
  // The code of the action that opened the active window; empty without one.
  QString Code;
  bool Browser = false;
  bool HasCurrent = false;
  // Marked rows of the grid (0 when it has no multi-row selection).
  int Selected = 0;
  TSecuritiesSource Sources;
  uint32_t Methods = 0;
  bool MMStats = false;
  bool OverTheCounter = false;
  bool FocusInGrid = false;
  QChar InstrType = u'?';
  QStringList Boards;
  // Of the current record; empty without one or without the column.
  QString Status;
  // The current record's MYORDERS column exists and holds a value.
  bool HasMyOrders = false;
  // The table of the window has a TRANINFO column.
  bool HasTranInfo = false;
};

TOrderActionFacts OrderActionFacts(const TActiveWindow& window);

// The window's code is one of `codes` (ASCII case ignored).
bool IsWindow(const TOrderActionFacts& facts, std::initializer_list<const char*> codes);
// One security of the market's own tables is selected.
bool SingleStoreSecurity(const TOrderActionFacts& facts);
bool HasAnyOrderMethod(const TOrderActionFacts& facts, uint32_t methods);

bool OrderbookEnabled(const TOrderActionFacts& facts);
bool OrderBuyEnabled(const TOrderActionFacts& facts);
bool OrderFromToolbarEnabled(const TOrderActionFacts& facts, bool swap);
bool SecOrdersEnabled(const TOrderActionFacts& facts);
bool SecTradesEnabled(const TOrderActionFacts& facts);
bool WdOrdersEnabled(const TOrderActionFacts& facts);
bool WdOrdersConditionEnabled(const TOrderActionFacts& facts);
bool WdOrdersOBEnabled(const TOrderActionFacts& facts);
bool WdOrdersAllEnabled(const TOrderActionFacts& facts);
// The edit chain withdraws before it reopens the order: without the reopening dialog class
// it stays off, so that nothing is withdrawn that cannot be entered again.
bool EditOrderEnabled(const TOrderActionFacts& facts, bool orderDialogAvailable);
bool CopyOrderEnabled(const TOrderActionFacts& facts);
bool WdOrdersPktEnabled(const TOrderActionFacts& facts);

// The order kind an order-entry action asks for: "W" swap, "C" ordinary, "?" the window's.
QChar RequestedOrderKind(const QString& actionName);
// The kind the dialog opens for and whether the prepared parameters are cleared first (an
// empty dialog): from a security window a "?" request takes the window's type, and a swap
// asked for an ordinary security (or the other way round) opens empty; from any other window
// the dialog always opens empty.
struct TOrderEntry {
  QChar Kind = u'?';
  bool ClearParams = false;
};
TOrderEntry OrderEntry(QChar requested, bool fromSecurityWindow, QChar windowType);
// Windows from which an order is entered for the window's security.
bool IsSecurityWindow(const TOrderActionFacts& facts);

// The seconds from the time of day of `orderTime` to the time of day of `lifetime`
// (milliseconds and dates ignored); nothing when the lifetime is empty, a bare time of day,
// there is no order time, or the result is not positive.
std::optional<int> RemainingLifetime(const Variant& orderTime, const Variant& lifetime);
// The copy of an order (also the first step of the edit chain): MMORDER "Y" becomes "M" and
// any other value goes, MKTLIMIT "C" becomes "M", LIFETIME becomes the remaining lifetime in
// seconds or goes.
void CopyOrderParams(TRvsParams& params);

// An order number as a 64-bit integer; 0 for anything that is not one.
int64_t OrderNumber(const Variant& value);

// The orders a withdrawal packet takes from a selection: the active ones (STATUS "O", every
// row when the table has no STATUS), the lowest order numbers first when it has ORDERNO.
struct TWdOrdersPacket {
  int Active = 0;
  std::vector<int64_t> Numbers; // at most kWdOrdersPktLimit
};
TWdOrdersPacket WdOrdersPacket(const std::vector<TRvsRecord*>& rows);

// The parameters WD_ORDERS gets for the own orders at a price level of the order book.
void WdOrdersOBParams(TRvsRecord* level, const QString& userId, TRvsParams& params);

// The handler names AddOrderActionHandlers binds.
const QStringList& OrderActionHandlerNames();
// Inserts every order handler; `source` (the desktop's active window when empty) tells what
// the handlers see.
void AddOrderActionHandlers(TfmMain& form, TMainFormHandlers& handlers,
                            TActiveWindowSource source = {});
