/*
 * Decides what the currency edition offers from plain arguments: markets, interface behaviour,
 * dialogs, order types, packet kinds and the actions present. The interface name gives the
 * supported markets, and these give the behaviour in the edition's configuration. The window's
 * bounds pass through three steps: written as text, read back with checks, then fitted to the
 * displays at hand. Only the rule for received negotiated deals keeps state between calls.
 */
#include "Currency/fqMainRules.h"

#include "Platform/Rtl/Screens.h"

#include <algorithm>

namespace {

// The enumeration's value is the bit's position, not the bit itself: a market of value 3 gives the
// mask 8.
constexpr TRvsMarketTypes MarketBit(TRvsMarketType market) {
  return TRvsMarketTypes(1u << market);
}

// An empty list gives 0, and naming an option twice changes nothing.
constexpr TInterfaceBehaviour Bits(std::initializer_list<TInterfaceBehaviourOption> options) {
  TInterfaceBehaviour set = 0;
  for (TInterfaceBehaviourOption option : options)
    set |= BehaviourBit(option);
  return set;
}

// Order methods of a board (bit values).
constexpr uint32_t kMethodOrders = 1 | 2 | 16777216;
constexpr uint32_t kMethodNegdeals = 4;
constexpr uint32_t kMethodTransfers = 8;

// Interface flags of the market.
constexpr uint32_t kFlagTradingAccounts = 2;
constexpr uint32_t kFlagSettleCode = 4;

} // namespace

QString CurrencyProductTitle() {
  return QStringLiteral("Trading terminal: currency market");
}

// A name ending in a lower-case "r", or an empty one, gives the currency market.
TRvsMarketTypes CurrencySupportedMarkets(const QString& interfaceName) {
  // Case-sensitive on purpose: only the clearing engine's names end in an upper-case R.
  return interfaceName.endsWith(QLatin1Char('R'), Qt::CaseSensitive) ? MarketBit(mktClearing)
                                                                     : MarketBit(mktCurrency);
}

// Access covers both markets whatever the name says; only the supported ones depend on it.
// Versions and the other fields keep the defaults of TCurrencyStartup.
TCurrencyStartup CurrencyStartupValues(const QString& interfaceName) {
  TCurrencyStartup startup;
  startup.InterfaceName = interfaceName;
  startup.SupportedMarkets = CurrencySupportedMarkets(interfaceName);
  startup.AccessMarkets = MarketBit(mktCurrency) | MarketBit(mktClearing);
  return startup;
}

// The currency bit decides alone: a mask with both markets gets the currency set, and an empty
// mask falls to the second one.
TInterfaceBehaviour CurrencyBehaviour(TRvsMarketTypes supportedMarkets) {
  if ((supportedMarkets & MarketBit(mktCurrency)) != 0)
    return Bits({ibControlActionsMenu, ibSecFinderToolbar, ibBothFirmIdAndName, ibCalcProvision,
                 ibClearingFirmFilter, ibAllowLongBCMessages});
  return Bits({ibControlActionsMenu, ibNoChartsToolbar, ibSecFinderToolbar, ibBothFirmIdAndName,
               ibNoMarkets, ibNoSelectBoards, ibClearingFirmFilter});
}

TMainEditionConfig CurrencyEditionConfig(const TCurrencyStartup& startup) {
  TMainEditionConfig config;
  config.TradeInterface = startup.InterfaceName;
  config.TradeVersion = startup.TradeInterfaceVersion;
  config.TradeFallbackVersion = startup.TradeInterfaceFallbackVersion;
  config.RiskInterface = startup.RiskInterfaceName;
  config.RiskVersion = startup.RiskInterfaceVersion;
  config.RiskFallbackVersion = startup.RiskInterfaceFallbackVersion;
  config.SoftwareID = startup.SoftwareIDValue;
  // Derived from the supported markets, not from the wider access markets, so SupportedMarkets
  // must be filled in before this call.
  config.GUIBehaviour = CurrencyBehaviour(startup.SupportedMarkets);
  return config;
}

// An empty name means that there is no dialog, as for the type "?". Anything but "?" and "W" gets
// the plain dialog, including the blank that the packet table passes.
QString CurrencyOrderDialogClass(QChar instrType, bool dual) {
  if (instrType == QLatin1Char('?'))
    return QString();
  if (instrType == QLatin1Char('W'))
    return dual ? QStringLiteral("TdlgDualOrderSwap") : QStringLiteral("TdlgTransOrderSwap");
  return dual ? QStringLiteral("TdlgDualOrder") : QStringLiteral("TdlgTransOrder");
}

// The board must allow negotiated deals, or the name is empty whatever the type. The packet table
// passes kMethodNegdeals itself to meet this condition.
QString CurrencyNegdealDialogClass(QChar instrType, uint32_t orderMethods, bool dual) {
  if ((orderMethods & kMethodNegdeals) == 0 || instrType == QLatin1Char('?'))
    return QString();
  if (instrType == QLatin1Char('W'))
    return dual ? QStringLiteral("TdlgDualNegdealSwap") : QStringLiteral("TdlgTransNegdealSwap");
  return dual ? QStringLiteral("TdlgDualNegdeal") : QStringLiteral("TdlgTransNegdeal");
}

// Names the transactions a board allows, in a fixed order. Methods 5 (1 and 4) with type "W" for
// an administrator and no filter give "OPR_ORDER_SWAP" and "OPR_NEGDEAL_SWAP".
QStringList CurrencyOrderTypes(uint32_t orderMethods, QChar instrType, bool administrator,
                               const TActionPasses& filter) {
  const QString suffix = instrType == QLatin1Char('W') ? QStringLiteral("_SWAP") : QString();
  const QString prefix = administrator ? QStringLiteral("OPR_") : QString();
  QStringList list;
  const auto add = [&](std::initializer_list<const char*> actions, const char* name) {
    // One passing action keeps the type: negotiated deals stay when only "SentNegdeals" passes. An
    // unset filter keeps everything.
    if (filter) {
      bool passes = false;
      for (const char* action : actions)
        passes = passes || filter(QLatin1String(action));
      if (!passes)
        return;
    }
    list << prefix + QLatin1String(name) + suffix;
  };
  // Any one of the three order bits is enough: a mask of 2 offers orders, a mask of 8 does not.
  if ((orderMethods & kMethodOrders) != 0)
    add({"Orders"}, "ORDER");
  if ((orderMethods & kMethodNegdeals) != 0)
    add({"Negdeals", "SentNegdeals", "ReceivedNegdeals"}, "NEGDEAL");
  if ((orderMethods & kMethodTransfers) != 0)
    add({"TransferOrders"}, "COMPLEX_TRANSFER");
  return list;
}

// Answers 1 for the end of a session, 2 for new risk parameters and 0 for any other notice. The
// sender must match exactly, and the text is searched with regard to case. The session's two words
// may stand apart, and they are tested first, so a text matching both rules gives 1.
int CurrencySystemNoticeKind(const QString& sender, const QString& text) {
  if (sender != QLatin1String("System"))
    return 0;
  if (text.contains(QStringLiteral("Завершена")) && text.contains(QStringLiteral("сессия")))
    return 1;
  if (text.contains(QStringLiteral("Новые значения риск-параметров")))
    return 2;
  return 0;
}

std::vector<TOrderPacketKind> CurrencyOrderPackets(bool administrator, uint32_t interfaceFlags,
                                                   const TActionAccessible& accessible) {
  // "%1" in Fields marks the place of the account columns, which depend on the interface flags.
  // SettleCode says whether the kind may also take SETTLECODE there.
  struct TRow {
    int Id;
    const char* Caption;
    const char* Transaction;
    QString DialogClass;
    const char* Fields;
    bool SettleCode;
    const char* Copy;
    const char* Menu;
    const char* Accept;
  };
  const TRow rows[] = {
      {1000, "PktOrders", "ORDER", CurrencyOrderDialogClass(QLatin1Char(' '), false),
       "SECCODE,SECBOARD,BUYSELL,PRICE,QUANTITY,HIDDEN,MKTLIMIT,SPLITFLAG,IMMCANCEL,"
       "PRICEYIELDENTERTYPE,LIFETIME,%1,CCPTRADETYPE",
       false, "CopyOrder", "OrderFromMenu", ""},
      {1100, "PktSwapOrders", "ORDER_SWAP", CurrencyOrderDialogClass(QLatin1Char('W'), false),
       "SECCODE,SECBOARD,BUYSELL,PRICE,QUANTITY,HIDDEN,LIFETIME,%1,CCPTRADETYPE", false,
       "CopyOrder", "OrderSwapMenu", ""},
      {1200, "PktNegdeals", "NEGDEAL",
       CurrencyNegdealDialogClass(QLatin1Char(' '), kMethodNegdeals, false),
       "ACCEPTEDORDERNO,SECCODE,SECBOARD,BUYSELL,CPFIRMID,CPUSERALIAS,PRICE,QUANTITY,%1,"
       "MATCHREF,BASEPRICE,CCPTRADETYPE",
       true, "NegdealCopy", "NegdealFromMenu", "NegdealAccept"},
      {1300, "PktSwapNegdeals", "NEGDEAL_SWAP",
       CurrencyNegdealDialogClass(QLatin1Char('W'), kMethodNegdeals, false),
       "ACCEPTEDORDERNO,SECCODE,SECBOARD,BUYSELL,CPFIRMID,PRICE,BASEPRICE,QUANTITY,%1,MATCHREF,"
       "CCPTRADETYPE",
       true, "NegdealCopy", "NegdealSwapMenu", "NegdealAccept"},
      {1400, "PktTransfers", "COMPLEX_TRANSFER", QStringLiteral("TdlgTransTransferComplex"),
       "SECCODE,SECBOARD,ACCOUNT,BUYSELL,QUANTITY,VALUE,CPFIRMID,CPACCOUNT,TRANSFERTYPE,"
       "RMCHECKFLAGS,CLIENTCODE,BROKERREF,CPCLIENTCODE,CPBROKERREF",
       false, "TransferCopy", "TransferComplex", ""},
  };
  std::vector<TOrderPacketKind> kinds;
  for (const TRow& row : rows) {
    // Rights are asked of the menu action alone, not of the copy or accept action. Without a check
    // function all kinds are offered.
    if (accessible && !accessible(QLatin1String(row.Menu)))
      continue;
    // With flags 6 the negotiated deals get "SETTLECODE,TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF"
    // and orders the same without SETTLECODE; with flags 0 both get just "BROKERREF".
    QString account;
    if (row.SettleCode && (interfaceFlags & kFlagSettleCode) != 0)
      account = QStringLiteral("SETTLECODE,");
    account += (interfaceFlags & kFlagTradingAccounts) != 0
                   ? QStringLiteral("TRDACCFIRMID,ACCOUNT,CLIENTCODE,BROKERREF")
                   : QStringLiteral("BROKERREF");
    QString fields = QLatin1String(row.Fields);
    // The transfers list its account columns outright and have no "%1"; calling arg on such a text
    // would only make Qt warn of a missing place.
    if (fields.contains(QLatin1String("%1")))
      fields = fields.arg(account);
    TOrderPacketKind kind;
    kind.Id = row.Id;
    kind.CaptionKey = QLatin1String(row.Caption);
    kind.DialogClass = row.DialogClass;
    kind.CopyAction = QLatin1String(row.Copy);
    kind.MenuAction = QLatin1String(row.Menu);
    kind.AcceptAction = QLatin1String(row.Accept);
    const QString name = QLatin1String(row.Transaction);
    // An administrator enters packets for other users' firms, so USERFIRMID leads the fields.
    // "ORDER" becomes the transaction "OPR_ORDER" with the table "SYS_PKT_OPR_ORDER".
    if (administrator) {
      kind.Transaction = QStringLiteral("OPR_") + name;
      kind.PacketTable = QStringLiteral("SYS_PKT_OPR_") + name;
      kind.Fields = QStringLiteral("USERFIRMID,") + fields;
    } else {
      kind.Transaction = name;
      kind.PacketTable = QStringLiteral("SYS_PKT_") + name;
      kind.Fields = fields;
    }
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

// An exact comparison: a code padded with blanks does not match, so the caller has to trim it.
bool CurrencySwapPositionsFirm(const QString& firmId) {
  return firmId == QLatin1String("MB0350000000") || firmId == QLatin1String("MB0777700000");
}

// Gives a yes or no for each action it knows. An action missing from the map has no rule here,
// which is not the same as being absent.
std::map<QString, bool> CurrencyActionPresence(const TPresenceFacts& facts) {
  // Chooses between two families of position windows: with the group column "PosByLimits" and its
  // like replace "Positions", never both. For an ordinary user of no special firm with the column,
  // "PosByLimits" is present while "Positions" and "PosBySwap" are not.
  const bool g = facts.PositionsHavePosnGroup;
  // Administrators get the windows over all positions only when these are loaded; other users are
  // not held to that setting.
  const bool a = !facts.Administrator || facts.LoadAllPositions;
  const bool b = facts.HasBankAcc;
  const bool s = facts.Administrator || facts.SpecialFirm;
  std::map<QString, bool> presence;
  const auto set = [&](std::initializer_list<const char*> actions, bool present) {
    for (const char* action : actions)
      presence[QLatin1String(action)] = present;
  };
  set({"Positions"}, !g && a);
  set({"SecPos", "FirmPositions", "FirmSecPos"}, !g);
  set({"Provision", "FirmProvision", "Turnover", "FirmRmPosn", "RmHoldDetl", "AuctStats",
       "RiskFirms", "RiskTrades", "RiskUsers", "RiskFirmUsers", "UsTrades"},
      true);
  set({"BankAcc", "FirmBankAcc", "CalcPlannedOps", "CalcWdAssetsMultipleCurrs",
       "CalcWdAssetsSingleCurr"},
      b);
  set({"PosByLimits", "PosByAssets", "PosBySecs"}, g && a);
  set({"PosBySwap"}, g && a && s);
  set({"FirmPosByLimits", "FirmPosByAssets", "FirmPosBySecs", "RmPriceRange"}, g);
  set({"FirmPosBySwap"}, g && s);
  set({"PriceLimits"}, facts.HasPriceMoveLimit);
  set({"RmPosn"}, a);
  set({"RmHold"}, a);
  set({"FirmRmHold"}, a);
  set({"RiskTransfer"}, facts.RiskTransferAllowed);
  set({"ProductSpreads"}, facts.ProductSpreadsHaveAssetType);
  set({"ProductSpreadAssets"}, facts.ProductSpreadAssetsHaveGroupAsset);
  set({"RmProductSpread"}, facts.ProductSpreadsHaveAssetType);
  set({"TransferInfo"}, facts.TransfersHaveTranInfo);
  set({"CbAuctions", "CbAuctLimits", "CbAuctNegdeals", "CbAuctOrders"},
      facts.NoCcpCbAuctions && facts.CbAuctionsUser);
  set({"AuctionPacket"}, facts.AuctionPacketAvailable);
  return presence;
}

// The first flag is the opposite of the other two, so it is either the one window or the pair.
// Only an administrator's setting counts; other users always get the pair.
TNegdealWindows CurrencyNegdealWindows(bool administrator, bool separateNegdeals) {
  const bool separate = administrator ? separateNegdeals : true;
  return TNegdealWindows{!separate, separate, separate};
}

// Answers only when the setting differs from the last one applied, so the caller does not repeat
// the work. The answer is the setting reversed: from a fresh rule, true gives false, a second true
// gives nothing, and a following false gives true.
std::optional<bool> TRecvNegdealsRule::Apply(bool doNotHideRecvNegdeals) {
  if (fApplied && *fApplied == doNotHideRecvNegdeals)
    return std::nullopt;
  fApplied = doNotHideRecvNegdeals;
  return !doNotHideRecvNegdeals;
}

// Writes left, top, width, height and the maximized flag, in the order ReadMainBounds expects: a
// maximized window of 800 by 600 at 10,20 gives "10,20,800,600,1".
QString MainBoundsText(const TMainBounds& bounds) {
  const TRect& r = bounds.Normal;
  return QStringLiteral("%1,%2,%3,%4,%5")
      .arg(r.Left)
      .arg(r.Top)
      .arg(r.Width())
      .arg(r.Height())
      .arg(bounds.Maximized ? 1 : 0);
}

// Takes the text whole or not at all: a missing field, a non-number or a value out of range gives
// nothing, and the caller has no half-read bounds to deal with.
std::optional<TMainBounds> ReadMainBounds(const QString& text) {
  // Far beyond any desktop, and small enough that the edges cannot overflow.
  constexpr int kLimit = 100000;
  const QStringList fields = text.split(u',');
  if (fields.size() != 5)
    return std::nullopt;
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = fields[i].trimmed().toInt(&ok);
    // Negative edges pass, since a display may lie left of or above the primary one; sizes are
    // held to at least 1 below.
    if (!ok || values[i] < -kLimit || values[i] > kLimit)
      return std::nullopt;
  }
  const QString flag = fields[4].trimmed();
  if (values[2] < 1 || values[3] < 1 || (flag != u'0' && flag != u'1'))
    return std::nullopt;
  return TMainBounds{TRect::Bounds(values[0], values[1], values[2], values[3]), flag == u'1'};
}

// Picks the display that shares the most pixels with the window and fits the window into its work
// area. The maximized flag passes through unchanged.
TMainBounds PlaceMainBounds(const TMainBounds& bounds, const IScreens& screens) {
  const TRect& normal = bounds.Normal;
  TRect area;
  int64_t best = 0;
  for (int i = 0; i < screens.DisplayCount(); ++i) {
    const TRect work = screens.Display(i).WorkArea;
    const TRect shared = work.Intersect(normal);
    const int64_t pixels = int64_t(shared.Width()) * shared.Height();
    // Strictly greater, so of two displays with equal shares the earlier one is kept, and one that
    // shares nothing is not chosen.
    if (pixels > best) {
      best = pixels;
      area = work;
    }
  }
  // The window lies on no display, for instance after a monitor was unplugged: it takes the
  // primary work area whole, or keeps its bounds if that is empty.
  if (best == 0) {
    const TRect primary = screens.Primary().WorkArea;
    return {primary.IsEmpty() ? normal : primary, bounds.Maximized};
  }
  // The size is cut before the position is clamped: a window wider than the area would put the
  // upper limit below the lower one, which std::clamp does not allow. In an area from 0 to 1920, a
  // window of width 400 at 1800 moves to 1520.
  const int width = std::min(normal.Width(), area.Width());
  const int height = std::min(normal.Height(), area.Height());
  const int left = std::clamp(normal.Left, area.Left, area.Right - width);
  const int top = std::clamp(normal.Top, area.Top, area.Bottom - height);
  return {TRect::Bounds(left, top, width, height), bounds.Maximized};
}
