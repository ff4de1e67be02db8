// The main window's handlers of its table windows: the format handlers that colour own
// orders, own trades, own sent deals, negative positions, index changes and settlement
// trades; the text handlers of the sent-deal and trading-account windows; the order
// information query by trade type; and the enabling rules of the query and firm windows.
//
// Every rule is a pure function of the record, the session's user and the columns resolved
// once per store (TTableColumns), so that it is tested over small real tables without a grid.
// The grid events bound by AddTableHandlers only find the record and the cell's column and
// apply what the rule chose. GUI thread only.
#pragma once

#include "Platform/Rtl/Geometry.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TfmMain;
class TRvsColumn;
class TRvsCustomTable;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TTarvoCustomStyles;
struct TMainFormHandlers;

// A column resolved for one table. It is handed out only for records of that table: a live
// record keeps its table, and with it the column, alive, so a reference kept past its table
// is never followed.
struct TColumnRef {
  TRvsCustomTable* Table = nullptr;
  TRvsColumn* Column = nullptr;
  // Column when `row` belongs to Table; null otherwise.
  TRvsColumn* For(TRvsRecord* row) const;
  // Whether `column` (a live column, such as a grid cell's binding) is this one.
  bool Is(const TRvsColumn* column) const { return column && column == Column; }
};

// The columns the format and text handlers read, looked up by name in the store's tables
// when drawing is prepared. A column that is missing stays null and its handler colours
// nothing.
struct TTableColumns {
  TColumnRef OrdersUserId;
  TColumnRef TradesUserId;
  TColumnRef NegdealsUserId;
  TColumnRef NegdealsStatus;
  TColumnRef NegdealsQuoteNo;
  TColumnRef TrdAccOrderType;
  TColumnRef IndexesCurrentChange;
  TColumnRef UsTradesUrgency;
  TColumnRef UsTradesNextDaySettle;
  TColumnRef UsTradesStatus;
  TColumnRef UsTradesSettleDate;

  // Null store: every reference null.
  static TTableColumns Resolve(TRvsStore* store);
};

// What a format rule chose for one cell. An empty Style colours nothing; WholeRow tells a
// style of the record (every cell of the row gets it) from one of single cells.
struct TCellStyle {
  QString Style;
  bool WholeRow = false;
  bool Applies() const { return !Style.isEmpty(); }
  friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

// The colour style names of the browse actions.
inline const QString kStyleOwnOrders = QStringLiteral("OwnOrders");
inline const QString kStyleOwnTrades = QStringLiteral("OwnTrades");
inline const QString kStyleNegative = QStringLiteral("Negative");
inline const QString kStyleUp = QStringLiteral("Up");
inline const QString kStyleDown = QStringLiteral("Down");
inline const QString kStyleToday = QStringLiteral("Today");
inline const QString kStyleTomorrow = QStringLiteral("Tomorrow");

// The session's user as the cells hold it: the text and its Windows-1251 bytes, so that a
// cell is compared without decoding it.
class TSessionUser {
 public:
  TSessionUser() = default;
  explicit TSessionUser(const QString& userId);
  const QString& Text() const { return fText; }
  // Whether the record's `column` holds exactly the user (trailing blanks of a fixed-width
  // cell ignored). False for a null column, a null record or an empty user.
  bool Matches(TRvsRecord* row, TRvsColumn* column) const;

 private:
  QString fText;
  QByteArray fBytes;
};

// Whether the back office reports a settlement trade to the counterparty; a trade that is
// not reportable has only its settlement date and status coloured.
class ITradeReportable {
 public:
  virtual ~ITradeReportable() = default;
  virtual bool IsTradeReportable(TRvsRecord* trade) = 0;
};
// Every trade is reportable.
ITradeReportable& EveryTradeReportable();

// The format rules. `cellColumn` is the table column the cell shows (null for a column
// without one).
TCellStyle OrdersFormatRule(TRvsRecord* row, const TTableColumns& columns,
                            const TSessionUser& user);
TCellStyle TradesFormatRule(TRvsRecord* row, const TTableColumns& columns,
                            const TSessionUser& user);
TCellStyle SentNegdealsFormatRule(TRvsRecord* row, const TTableColumns& columns,
                                  const TSessionUser& user);
// A cell of a numeric column (codes 2 to 9, 11, 12 and 20) holding a value below zero.
TCellStyle PositionsFormatRule(TRvsRecord* row, TRvsColumn* cellColumn);
TCellStyle IndexesFormatRule(TRvsRecord* row, const TTableColumns& columns);
TCellStyle UsTradesFormatRule(TRvsRecord* row, TRvsColumn* cellColumn, const TTableColumns& columns,
                              ITradeReportable& reportable);

// The text rules: `text` is what the cell shows so far.
// A deal in status "O" or "T" that answers a quote (QUOTENO set and not 0) gets "*".
void SentNegdealsGetTextRule(TRvsRecord* row, TRvsColumn* cellColumn, const TTableColumns& columns,
                             QString& text);
// The order types of a trading account as letters: position i holds the i-th letter of
// `orderTypes` when bit i of the value is set, "_" otherwise; then the cell's text in
// brackets. Returns whether the cell was the order-type cell (it is then left-aligned).
bool TrdAccGetTextRule(TRvsRecord* row, TRvsColumn* cellColumn, const TTableColumns& columns,
                       const QString& orderTypes, QString& text);
QString OrderTypeLetters(uint64_t value, const QString& orderTypes);

// Order information: the table that holds the order or deal of a trade type ("N", "W":
// ONENEGDEAL; "S", "T": ONEORDER; anything else none).
QString TradeInfoTable(const QString& tradeType);
// The parameters that load it, in their order.
const QStringList& TradeInfoParamNames();

// What the order information query needs of the session and the dialogs.
class ITradeInfoPorts {
 public:
  using TLoaded = std::function<void(bool success, const QString& error)>;
  virtual ~ITradeInfoPorts() = default;
  // Loads `table` for `params`; `loaded` runs once when the load has finished.
  virtual void LoadTable(const QString& table, const TRvsParams& params, TLoaded loaded) = 0;
  // The loaded table's records, to look the order up in.
  virtual TRvsStore* Store() = 0;
  // Shows the record's values in the order information window (not modal).
  virtual void ShowOrderInfo(const TRvsParams& values) = 0;
  virtual void ShowError(const QString& text) = 0;
};
// Loads the order or deal of the trade that `params` describe and shows it; nothing for a
// trade type without a table. Returns whether a load was started.
bool TradeInfoExecute(const TRvsParams& params, ITradeInfoPorts& ports);

// ---- Enabling rules over the state of the active window

struct TActiveWindowFacts {
  // The code of the action that opened the active browse window; empty for none.
  QString Code;
  bool HasCurrentRecord = false;
  int SelectedCount = 0;
};

bool TradeInfoEnabled(const TActiveWindowFacts& active);
bool PriceLimitsEnabled(const TActiveWindowFacts& active);
bool SaveToPacketEnabled(const TActiveWindowFacts& active);
bool UserPermsEnabled(const TActiveWindowFacts& active);
// `firmFilterActive`: the firm filter of the main window is on; `currentFirmAccepted`: the
// active window's current firm is one the filter accepts. `firmWindows` are the window codes
// whose current firm counts.
bool FirmWindowEnabled(const TActiveWindowFacts& active, bool firmFilterActive,
                       bool currentFirmAccepted, const QStringList& firmWindows);
// SecPos and Limits: the active window's security was found, its board allows the ordinary
// order methods (mask 3) and it is no swap; FirmSecPos also needs the firm filter on.
inline constexpr uint32_t kOrdinaryOrderMethods = 3;
bool SecPosEnabled(bool securityFound, uint32_t boardOrderMethods, bool swap);
bool FirmSecPosEnabled(bool securityFound, uint32_t boardOrderMethods, bool swap,
                       bool firmFilterActive);
// SettleCodes: one security of the store is selected in the securities or found-securities
// window.
bool SettleCodesEnabled(const TActiveWindowFacts& active, bool singleStoreSecurity);
// The windows of the firm rules: FirmPositionsUpdate, FirmUsersUpdate, RiskFirmUsersUpdate.
const QStringList& FirmPositionsSources();
const QStringList& FirmUsersSources();
const QStringList& RiskFirmUsersSources();

// ---- Preparations

// UserCash: the firm is kept only for an administrator.
void UserCashPrepareRule(TRvsParams& params, bool administrator);
// The table of the trade-settlement reports ("Reports" window).
inline const QString kReportsTable = QStringLiteral("REPORTS");
// UsTrades: the reports' table is loaded with the window when the store has it. Returns
// whether it was added.
bool UsTradesPrepareRule(TRvsStore* store, const QString& reportsTable, QStringList& pending);
// SendMsg: the prepared parameters are kept only for a message window, a deal, user or firm
// window and the received reports; cleared otherwise.
void SendMsgPrepareRule(TRvsParams& params, const QString& activeCode);
const QStringList& SendMsgSources();
// AdminTimeConfirm: TIME is hidden when the event is the discrete-auction start.
void AdminTimeConfirmPrepareRule(TRvsParams& params, const QString& confirmDAType);

// The discrete auction: the instrument "USDRUB_DIS" on "CETS" and the schedule's event of the
// action's type waiting for confirmation (status "U").
inline const QString kDiscreteAuctionBoard = QStringLiteral("CETS");
inline const QString kDiscreteAuctionCode = QStringLiteral("USDRUB_DIS");
struct TDiscreteAuctionFacts {
  // The instrument's TRADINGSTATUS; empty when it is not there.
  QString TradingStatus;
  // The waiting event's record (TRADETIME); none when the schedule holds none.
  TRvsRecord* Event = nullptr;
  TRvsColumn* EventTime = nullptr;
  // False when the tables could not be read (a key or column they lack): both actions are
  // then disabled rather than offered on a guess.
  bool Readable = true;
};
// Reads the facts from the store's SECURITIES and TRADETIME; missing tables give no status
// and no event.
TDiscreteAuctionFacts ReadDiscreteAuction(TRvsStore* store, const QString& eventType);
bool AdminStartDAEnabled(const TDiscreteAuctionFacts& facts);
bool AdminConfirmDAEnabled(const TDiscreteAuctionFacts& facts);
// Sets TIME to the waiting event's time; nothing without one.
void AdminConfirmDAPrepareRule(TRvsParams& params, const TDiscreteAuctionFacts& facts);
// The text shown when a discrete-auction start was not confirmed (message 2024).
QString DiscreteAuctionCancelledText();

// ---- Shared small routines

// A record whose STATUS column exists, is not null and is "O".
bool IsActiveOrder(TRvsRecord* row);
// Orderings for sorting packets: by DEALNO of two parameter lists and by a record column,
// both as 64-bit integers (a missing or null value first). Negative, 0 or positive.
int CompareDealNo(const TRvsParams& left, const TRvsParams& right);
int CompareByColumn(TRvsRecord* left, TRvsRecord* right, TRvsColumn* column);

// Transfer packets. The counterpart of a transfer order through the executed transfer trades;
// null when the trades name none.
using TTransferTradesCounterpart = std::function<TRvsRecord*(TRvsRecord* order)>;
// The transfer order numbered one higher than `order` on the other side (BUYSELL) whose
// USERID, FIRMID (against the order's CPFIRMID), SECBOARD, SECCODE, QUANTITY and VALUE agree
// with the order's; an empty value agrees only with an empty one. Null when there is none.
TRvsRecord* NextTransferCounterpart(TRvsRecord* order);
// The selected transfer orders that leave a packet's selection so that each pair enters it
// once, by its lower-numbered order: the selection is walked by ORDERNO, and a counterpart
// (by the trades, else the next order) that is itself selected is dropped.
std::vector<TRvsRecord*> TransferPacketDuplicates(std::vector<TRvsRecord*> selected,
                                                  const TTransferTradesCounterpart& byTrades);

// The local MARKETS table: emptied, then the one currency market.
void FillMarketsTable(TRvsTable& markets);
// Hides a column of a store table from the windows; false when there is no such column.
bool HideStoreColumn(TRvsStore* store, const QString& table, const QString& column);

// The tool-bar popup's toggles: "Actions", "Tables" and "Firm Tables" show only while the
// sheets are shown; the administrators' "Actions" and "&BankAcc Filter" also need their bar
// enabled.
struct TToolbarToggles {
  bool Actions = false;
  bool Tables = false;
  bool FirmTables = false;
  bool AdminActions = false;
  bool BankAccFilter = false;
};
TToolbarToggles ToolbarToggles(bool viewSheets, bool adminBarEnabled, bool bankAccBarEnabled);

// ---- Binding

// The handlers' state that the bound events share: the resolved columns and the user.
struct TTableHandlerState {
  TTableColumns Columns;
  TSessionUser User;
  QString TrdAccOrderTypes = QStringLiteral("BSW");
  ITradeReportable* Reportable = &EveryTradeReportable();
};

// Applies a chosen colour style to a cell being painted: its background unless the cell
// is focused, pressed or disabled, its text colour always. Nothing for a name the window's
// styles lack.
void ApplyCellStyle(TTarvoCustomStyles& styles, ICanvas& canvas, const TRect& rect,
                    TTarvoDrawStates states, const QString& style);

// The grid event of a format rule: finds the cell's record and column and applies the style.
using TCellStyleRule = std::function<TCellStyle(TRvsRecord* row, TRvsColumn* cellColumn)>;
TRvsFormatEvent MakeFormatEvent(TCellStyleRule rule);

// The query actions that open a dialog class with some parameters of their context: the
// calculators (FIRMID, BANKACCID), the price limits and the liquidation netting.
struct TQueryDialog {
  QString Handler;
  QString DialogClass;
  QStringList Params;
};
const std::vector<TQueryDialog>& QueryDialogs();

// Adds the handlers of this unit to `handlers`, bound to `form`; the state is the form's
// (refreshed when the form prepares drawing).
void AddTableHandlers(TfmMain& form, TMainFormHandlers& handlers);
// The names AddTableHandlers binds.
const QStringList& TableHandlerNames();
