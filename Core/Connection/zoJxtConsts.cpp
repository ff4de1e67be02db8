/*
 * Holds the default texts of the connection core and turns market types and sets of them into
 * readable names. The constructor of TJxtConsts registers every default, and JxtConstText reads
 * them back through the single shared store. Market names take the same path: the market's number
 * picks a key, and the key picks the text, so a translated market name needs no code of its own.
 * The store is created by the first lookup and lives until Finalize.
 */
#include "Core/Connection/zoJxtConsts.h"

#include "Platform/Rtl/Exception.h"

#include <memory>

namespace {

struct TDefault {
  const char* key;
  const char* text;
};

// In order of registration. Control characters stand as they are in the texts.
constexpr TDefault kDefaults[] = {
    {"JobConnect", "Connecting"},
    {"JobDisconnect", "Disconnecting"},
    {"JobSelectBoards", "Selecting boards"},
    {"JobLoadTable", "Loading table"},
    {"JobRefresh", "Refreshing tables"},
    {"JobExecute", "Executing transaction"},
    {"JobCloseTable", "Closing table"},
    {"JobExtData", "Loading file"},
    {"JobCertInfo", "Getting certificates info"},

    {"LoadingCachedTable", "Loading \"%s\" table from cache..."},
    {"CachingTable", "Saving \"%s\" table to cache..."},
    {"CheckingAppUpdate", "Checking for application update..."},
    {"CreatingStore", "Creating data store..."},
    {"BadIfaceDef", "Trading system interface does not support some functionality required by "
                    "the application."},
    {"ErrorClass", "Error class: %s in %s"},
    {"ErrorSource", "Error source: %s"},
    {"BadMarketTypeM", "Unsupported market type"},
    {"BadMarketTypeT", "Supported markets: %s\r\n\r\nYou're connecting to: %s."},
    {"RefreshingTable", "Loading table \"%s\"..."},
    {"ExecutionStalled", "Execution stalled..."},
    {"Reconnecting", "Reconnecting to server..."},
    {"GatewaySlowdown", "Gateway %s slowdown detected (%d sec)"},
    {"SyncTimeOff", "Turn off time synchronization"},
    {"ShowLogButton", "Show log files"},
    {"SyncTimeError", "Local time synchronization failed"},
    {"TransactionCancelled", "Transaction cancelled"},
    {"NoTransInDemoMode", "No transactions allowed in DEMO-mode (%s)"},
    {"ClearingFailedClass", "Unable to reconnect to clearing system"},
    {"ClearingFailedError", "Clearing System's session ID has changed. Please, close current "
                            "session and logon again."},
    {"ClearingNotConnected", "%s is temporarily unavailable"},
    {"ClearingNotSupported",
     "Connection to Clearing System is not supported in this version of the application"},
    {"ClearingNotConfigured", "Connection to Clearing System is not configured"},
    {"TradingEngineName", "Trading System"},
    {"ClearingEngineName", "Clearing System"},
    {"TarvoJobInfo", "Event:\t\t%s\r\nError Class:\t%s\r\nError Code:\t%d\r\nError "
                     "Text:\t%s\r\nError Source:\t%s"},
    {"NotConnected", "Not connected to Trading System"},
    {"TestToWarError", "Test terminal is not allowed to connect to production trading system"},
    {"TestToWarText", "Install production terminal version. Latest version can be obtained via "
                      "Vorn soft support team."},
    {"DllLoadError", "Error loading module \"%s\""},
    {"CantGetFirmId",
     "Unable to find out firm identifier\r\nTrading System reply for logon was: \"%s\"."},

    {"MarketEquities", "Equities"},
    {"MarketCurrency", "Currency"},
    {"MarketFO", "FO"},
    {"MarketCommodity", "Commodity"},
    {"MarketGko", "GKO"},
    {"MarketDeposits", "Deposits"},
    {"MarketAuction", "Auction"},
    {"ClearingMarket", "Clearing"},

    {"ValidationExternal", "Ext: "},
    {"ValidationInternal", "Own: "},
    {"ValidationError", "Parameter '%s' (%s) of the order breaks allowed range "
                        "(%s).\r\rAre you sure to enter order?"},
    {"ValidationFailure", "Value valid range violation"},
    {"ValidationRange", "from %s to %s"},
    {"ValidationBadRange", "no reference value"},
    {"ValidationMin", "minimum %s"},
    {"ValidationMax", "maximum %s"},
    {"ValidationWA", "from WA"},
    {"ValidationPrevWA", "from prev.WA"},
    {"ValidationLast", "from last"},
    {"ValidationMarket", "from market"},
    {"ValidationValue", "from %s"},
    {"ValidationBidOffer", "from current bid/offer"},
    {"ValidationNoCheck", "no check"},
    {"ValidationRules", "The order with this price breaks exchange rules"},
};

// Keys of the market names, by market type; none for mktAnything and mktNone.
constexpr const char* kMarketKeys[] = {
    nullptr,           nullptr,     "MarketEquities", "MarketCurrency", "MarketFO",
    "MarketCommodity", "MarketGko", "MarketDeposits", "MarketAuction",  "ClearingMarket",
};
// This catches a market type added without a row here, but not rows in the wrong order: the
// position in the table is the market's number.
static_assert(std::size(kMarketKeys) == kRvsMarketTypeNames.size());

// The pointer is a local static, so it exists before its first use even when a text is asked for
// during the start of another module. Instance and Finalize both work on this one pointer.
std::unique_ptr<TJxtConsts>& Store() {
  static std::unique_ptr<TJxtConsts> store;
  return store;
}

} // namespace

TJxtConsts::TJxtConsts() : TConsts(QStringLiteral("JxtConsts")) {
  // Keys are plain Latin-1 while texts are read as UTF-8, so a default text may hold characters
  // outside ASCII but a key should not.
  for (const TDefault& entry : kDefaults)
    SetValue(QString::fromLatin1(entry.key), QString::fromUtf8(entry.text));
}

// The reference stays valid until Finalize, so it should not be kept beyond program exit.
TJxtConsts& TJxtConsts::Instance() {
  std::unique_ptr<TJxtConsts>& store = Store();
  if (!store)
    store = std::make_unique<TJxtConsts>();
  return *store;
}

void TJxtConsts::Finalize() {
  // Resetting an empty pointer does nothing, so the call is harmless when no text was ever asked
  // for.
  Store().reset();
}

QString JxtConstText(QStringView key) {
  // The store is asked on each call and nothing is cached here.
  return TJxtConsts::Instance().GetValue(key);
}

QString MarketTypeText(TRvsMarketType market) {
  // The range test must come first, since the second test indexes the table. A number past its end
  // gives an empty text, like the two rows without a key.
  if (market >= std::size(kMarketKeys) || !kMarketKeys[market])
    return {};
  return JxtConstText(QString::fromLatin1(kMarketKeys[market]));
}

// With bits 2 and 3 set (value 12) the result is "Equities, Currency" when the default texts
// apply. An empty set gives an empty text.
QString MarketSetText(TRvsMarketTypes markets) {
  QString text;
  for (size_t market = 0; market < std::size(kMarketKeys); ++market) {
    if (!(markets & (1U << market)))
      continue;
    const QString name = MarketTypeText(static_cast<TRvsMarketType>(market));
    // Members without a name are passed over before the separator is added, so they leave no stray
    // comma.
    if (name.isEmpty())
      continue;
    if (!text.isEmpty())
      text += QStringLiteral(", ");
    text += name;
  }
  return text;
}

// Unlike MarketSetText, this also counts the two nameless members: a set with bits 0 and 2 returns
// market 0. Bits past the table are not examined, so a set made only of those raises as well.
TRvsMarketType GetFirstMarket(TRvsMarketTypes markets) {
  for (size_t market = 0; market < std::size(kMarketKeys); ++market)
    if (markets & (1U << market))
      return static_cast<TRvsMarketType>(market);
  throw EAssertionFailed(QStringLiteral("Empty market set in call to GetFirstMarket()"));
}
