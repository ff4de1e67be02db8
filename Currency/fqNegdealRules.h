#pragma once
// The rules of the negotiated-deal actions: when each action is offered (over a snapshot of
// the active window and the session), how the handlers prepare their parameters, and which
// deals a selection withdraws. They live apart from the handlers (fqNegdealActions) because
// they read only the facts handed in, never the main window, its port or the session, and
// so are tested as tables without either.

#include "Core/MainForm/zoBaseMainFormSecurities.h"
#include "Platform/Rtl/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class TRvsParams;

// The order-method bit of negotiated deals, and the bits of the books' boards.
constexpr uint32_t kNegdealMethod = 4;
constexpr uint32_t kNegdealBookMethods = 0xC0000;
// A board whose deals are addressed to all participants by default.
constexpr uint32_t kNegdealToAllMethod = 0x40000;
// The most deals one WD_NEGDEAL_PKT names, and the most one holder of "WdAllKQOrders"
// withdraws one by one.
constexpr int kNegdealPacketLimit = 99;
constexpr int kNegdealWdAllLimit = 32;

// The modes of the deal dialog.
enum TNegdealDialogMode : uint8_t { ndmNew = 0, ndmEdit = 1, ndmAccept = 2, ndmCounter = 3 };

// The active window and the session as the update rules see them at one moment.
struct TNegdealSnapshot {
  // There is an active browse window; Code is the code of the action that opened it.
  bool BrowserActive = false;
  QString Code;
  // The window is one of the market-maker statistics module's.
  bool MMStatsWindow = false;
  bool HasCurrent = false;
  // The rows selected: the marked ones, or the current row alone (1) when none is marked.
  int Selected = 0;
  TSecuritiesSource Source;
  // The order methods of the current record's board, and of the board the window context's
  // parameters name.
  uint32_t OrderMethods = 0;
  uint32_t ContextBoardMethods = 0;
  // "W" swap, "C" ordinary, "?" not known.
  QChar InstrType = QLatin1Char('?');
  // The selection or the current record lies on an over-the-counter board.
  bool Otct = false;
  // The boards of the selected or current records.
  QStringList Boards;
  // The current record's STATUS and FIRMID (HasFirmId: the table has that column).
  QString Status;
  bool HasFirmId = false;
  QString FirmId;
  QString SessionFirm;
  // The action was started by a keyboard short cut.
  bool HandlingShortCut = false;
  // The user holds "WdAllKQOrders".
  bool WdAllRight = false;
  bool Administrator = false;
  // The central-bank auction packet dialog is usable in this session; an auction runs for
  // the current record's security; the record lies on a central-bank auction board without
  // central counterparty.
  bool AuctionPacketAvailable = false;
  bool AuctionRunning = false;
  bool NoCcpCbAuctionsBoard = false;
  // The deal dialog that reopens an edited deal exists.
  bool EditDialogAvailable = false;
};

// The handler names of the negotiated-deal actions, all kinds together, and of their update
// handlers alone.
const QStringList& NegdealActionHandlerNames();
const QStringList& NegdealUpdateHandlerNames();

// Whether update handler `handler` enables the action `sender` (the action's name).
// An unknown handler enables nothing.
bool NegdealUpdateEnabled(const QString& handler, const QString& sender, const TNegdealSnapshot& s);

// The addressee of a deal: the parameter `name` becomes "*Всем" (all participants, as the
// exchange's Windows-1251 text) when it is empty, or when it names the clearing house or
// `force` is set and the deal's board is neither over the counter nor without the bit
// kNegdealToAllMethod. `boardMethods` are the order methods of SECBOARD's board.
void SetDefaultCounterparty(TRvsParams& params, const QString& name, bool force,
                            uint32_t boardMethods, bool otcBoard,
                            const QString& clearingHouse = QStringLiteral("Vqe000100000"));
// The text "*Всем" decoded from its Windows-1251 bytes.
const QString& NegdealToAll();

// Deletes BASEPRICE when it is empty, or equals as an exact decimal the security's base
// price (null or missing counts as 0).
void ApplyBasePriceRule(TRvsParams& params, const Variant& securityBasePrice);

// The prepare rules.
void NegdealWdPrepareParams(TRvsParams& params, bool wdAllRight);
void NegdealWdConditionPrepareParams(TRvsParams& params, bool wdAllRight, bool administrator,
                                     uint32_t userType);
void NegdealbookPrepareParams(TRvsParams& params, const QString& activeCode);
void ReceivedNegdealsPrepareParams(TRvsParams& params, bool administrator,
                                   bool auctionPacketAvailable, const QString& sessionFirm,
                                   const QStringList& pseudoFirms);
void SentNegdealsPrepareParams(TRvsParams& params, bool administrator);

// Entering a deal: the kind asked for ("W", "C", "?") by the sending action, and what
// happens to the parameters.
QChar NegdealRequestedKind(const QString& sender);
// Adjusts `params` for a new deal from the active window; returns the kind the dialog is
// chosen for.
QChar PrepareNewNegdeal(TRvsParams& params, QChar requested, const TNegdealSnapshot& s);

// One selected row of a deal window: its fields' values by column name.
using TNegdealRow = QHash<QString, Variant>;

// Deal numbers of the active rows ("O", or every row without a STATUS column), ascending
// as 64-bit integers; rows without a number are left out.
std::vector<int64_t> ActiveDealNumbers(const std::vector<TNegdealRow>& rows, bool hasStatus);

// The windows of sent deals ("Negdeals", "SentNegdeals", "CbAuctNegdeals").
bool IsSentNegdealsWindow(const QString& code);
// The windows whose parameters the central-bank auction packet keeps.
bool AuctionPacketKeepsParams(const QString& code);
// A parameter's value as text; empty for a missing, empty or null value.
QString NegdealParamText(const TRvsParams& params, const QString& name);
// A deal number as the exchange writes it; nothing for an empty or non-numeric value.
std::optional<int64_t> NegdealNumber(const Variant& value);
// Removes `name` unless the user may withdraw for other traders.
void NegdealTraderWithdrawParams(TRvsParams& params, const QString& name, bool administrator,
                                 uint32_t userType);
