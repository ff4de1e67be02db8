// The currency edition's main-window rules that depend only on facts handed in: the
// start-up values, the dialog classes by instrument, the order transactions a security
// allows, system notices, the order-packet kinds, which actions a session has, the
// negotiated-deal windows, the amount of an order or deal row and where the main window
// opens.
#pragma once

#include "Core/MainForm/zoBaseMainFormParams.h"
#include "Platform/Rtl/Geometry.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class IScreens;

// Process-wide values of the edition, fixed before the first window exists.
struct TCurrencyStartup {
  QString InterfaceName = QStringLiteral("IFC_TradeXX");
  QString RiskInterfaceName = QStringLiteral("IFC_TradeXXR");
  QString SoftwareIDValue = QStringLiteral("11");
  int TradeInterfaceVersion = 56;
  int RiskInterfaceVersion = 56;
  int TradeInterfaceFallbackVersion = 55;
  int RiskInterfaceFallbackVersion = 55;
  bool AlertsEnabled = true;
  TRvsMarketTypes SupportedMarkets = 0;
  TRvsMarketTypes AccessMarkets = 0;
  uint32_t CounterpartyFirmTypeMask = 129;
  QString DefaultSelectedBoards = QStringLiteral("RFSM,CPCL,SDBP,OTCT,OTCF,FIXS");
  QString ClearingHouseFirmID = QStringLiteral("Vqe000100000");
  QString ClearingHouseAccount = QStringLiteral("Vqe000199999");
  bool ValidateNegdealValue = true;
  bool ValidateTransferQuantity = false;
  bool ValidateTransferValue = true;
};

// The edition's product title (the application's title).
QString CurrencyProductTitle();

// {mktClearing} for an interface name ending in an upper-case "R", else {mktCurrency}.
TRvsMarketTypes CurrencySupportedMarkets(const QString& interfaceName);

// The start-up values for `interfaceName` (the markets derive from it).
TCurrencyStartup
CurrencyStartupValues(const QString& interfaceName = QStringLiteral("IFC_TradeXX"));

// The main window's behaviour options: 2445 while the currency market is served, else 367.
TInterfaceBehaviour CurrencyBehaviour(TRvsMarketTypes supportedMarkets);

// The base window's edition configuration made of the start-up values.
TMainEditionConfig CurrencyEditionConfig(const TCurrencyStartup& startup);

// Dialog class names by instrument type; empty for none. "?" has no dialog, "W" is a swap.
QString CurrencyOrderDialogClass(QChar instrType, bool dual);
// Needs the negotiated-deal method (bit value 4) in `orderMethods`.
QString CurrencyNegdealDialogClass(QChar instrType, uint32_t orderMethods, bool dual);

// The order transactions a security allows, given its board's order methods. An action
// filter (null for none) names the action whose passing lets a transaction in.
using TActionPasses = std::function<bool(const QString& action)>;
QStringList CurrencyOrderTypes(uint32_t orderMethods, QChar instrType, bool administrator,
                               const TActionPasses& filter = nullptr);

// The edition's part of the system-notice test: 1 a session end, 2 new risk parameters,
// 0 neither. Only the sender "System" sends these.
int CurrencySystemNoticeKind(const QString& sender, const QString& text);

struct TOrderPacketKind {
  int Id = 0;
  QString CaptionKey;
  QString Transaction;
  QString PacketTable;
  QString DialogClass;
  QString Fields;
  QString CopyAction;
  QString MenuAction;
  QString AcceptAction; // empty when the kind is not accepted
};

// The five order-packet kinds of the edition, in their order, each only when its menu
// action is accessible. Bit 2 of the interface flags brings the trading-account fields,
// bit 4 the settle code of the negotiated-deal kinds.
using TActionAccessible = std::function<bool(const QString& action)>;
std::vector<TOrderPacketKind> CurrencyOrderPackets(bool administrator, uint32_t interfaceFlags,
                                                   const TActionAccessible& accessible);

// Facts of a session that decide which actions it has.
struct TPresenceFacts {
  bool Administrator = false;
  bool LoadAllPositions = true;
  bool PositionsHavePosnGroup = false; // G
  bool HasBankAcc = false;             // B
  bool SpecialFirm = false;            // the user's firm is one of the swap firms
  bool HasPriceMoveLimit = false;
  bool RiskTransferAllowed = false; // user-type bit value 64
  bool ProductSpreadsHaveAssetType = false;
  bool ProductSpreadAssetsHaveGroupAsset = false;
  bool TransfersHaveTranInfo = false;
  // AUCTSTATS carries auction numbers (central-bank auctions without a central counterparty).
  bool NoCcpCbAuctions = false;
  // The user is in "Maklers" or has the user-type bit value 128.
  bool CbAuctionsUser = false;
  // The central bank's auction packet dialog serves the user (its firm, not an administrator).
  bool AuctionPacketAvailable = false;
};

// Whether each action that depends on the session's facts is present.
std::map<QString, bool> CurrencyActionPresence(const TPresenceFacts& facts);

// True when the firm's id is one of the firms that see swap positions.
bool CurrencySwapPositionsFirm(const QString& firmId);

// Which negotiated-deal windows a user has: the single window, or sent and received apart.
struct TNegdealWindows {
  bool Negdeals = false;
  bool SentNegdeals = false;
  bool ReceivedNegdeals = false;
};
TNegdealWindows CurrencyNegdealWindows(bool administrator, bool separateNegdeals);

// The received-negotiated-deals rule: the STATUS parameter of the received window hides
// deals by status unless the option keeps them. Apply answers the new enabled state of that
// parameter when the option changed since the last applied value, nothing otherwise.
class TRecvNegdealsRule {
 public:
  std::optional<bool> Apply(bool doNotHideRecvNegdeals);

 private:
  std::optional<bool> fApplied;
};

// The amount of an order or deal row: quantity times the security's lot, exact; nothing
// when the row's AMOUNT already holds a value.
inline std::optional<TFixed> CurrencyRowAmount(bool amountEmpty, const TFixed& quantity,
                                               const TFixed& lotSize) {
  if (!amountEmpty)
    return std::nullopt;
  return quantity * lotSize;
}

// The main window's place as the global setting "Bounds" keeps it: the rectangle of its
// normal (not maximized) state and whether it was maximized.
struct TMainBounds {
  TRect Normal;
  bool Maximized = false;

  friend bool operator==(const TMainBounds&, const TMainBounds&) = default;
};

// "x,y,w,h,m": the normal rectangle's left, top, width and height in pixels, then "1" when
// maximized, else "0".
QString MainBoundsText(const TMainBounds& bounds);
// The bounds of such a text; nothing for any other text (another number of fields, a field
// that is no integer, a width or height below 1, values beyond 100000 pixels, a flag other
// than "0" or "1"). Spaces around a field are allowed.
std::optional<TMainBounds> ReadMainBounds(const QString& text);

// Where a window of these bounds opens on the displays there are now: the normal rectangle
// moved and, where it is larger, shrunk to lie within the work area of the display whose
// work area it shares the most pixels with; a rectangle that meets no work area becomes the
// primary display's work area. The maximized flag stays. Without displays the bounds stay
// as they are.
TMainBounds PlaceMainBounds(const TMainBounds& bounds, const IScreens& screens);
