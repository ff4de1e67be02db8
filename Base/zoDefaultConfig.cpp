/*
 * Holds the built-in endpoint tables and swaps outdated default lists for current ones. Each
 * accessor returns a reference to its own function-local static, created on the first call, so
 * what start-up code stores is what later readers get. The two upgrade methods only compute a new
 * string; storing it is up to the caller.
 */
#include "zoDefaultConfig.h"

// Every built-in address is on the loopback interface: the terminal ships without any
// endpoint of its own, and an edition fills the real ones at start-up.
const QDate kBroadcastSwitchOverDate(2016, 9, 12);
const QString kOldDefaultBroadcasts[4] = {
    QStringLiteral("127.0.0.1:4001,127.0.0.1:4002"),
    QStringLiteral("127.0.0.1:4001,127.0.0.1:4002,127.0.0.1:4003"),
    QStringLiteral("127.0.0.1:4101,127.0.0.1:4102"),
    QStringLiteral("127.0.0.1:4101,127.0.0.1:4102,127.0.0.1:4103"),
};
const QString kCurrentDefaultBroadcast = QStringLiteral("127.0.0.1:4201,127.0.0.1:4202");
const QString kOldDefaultBridgeHosts =
    QStringLiteral("127.0.0.11,127.0.0.12,127.0.0.13,127.0.0.14");
const QString kCurrentDefaultBridgeHost = QStringLiteral("localhost");

TDefaultKQConfig& TDefaultKQConfigManager::LoktDefaultServerProd() {
  static TDefaultKQConfig table;
  return table;
}

TDefaultKQConfig& TDefaultKQConfigManager::LoktDefaultServerTest() {
  static TDefaultKQConfig table;
  return table;
}

TDefaultKQConfig& TDefaultKQConfigManager::LoktDefaultServiceProd() {
  static TDefaultKQConfig table;
  return table;
}

TDefaultKQConfig& TDefaultKQConfigManager::LoktDefaultServiceTest() {
  static TDefaultKQConfig table;
  return table;
}

TDefaultKQConfig& TDefaultKQConfigManager::BridgeDefaultServerProd() {
  static TDefaultKQConfig table;
  return table;
}

TDefaultKQConfig& TDefaultKQConfigManager::BridgeDefaultServerTest() {
  static TDefaultKQConfig table;
  return table;
}

QString TLoktBroadcastManager::UpgradeBroadcast(const QString& value, QDate today) const {
  QString result = value;
  result.remove(u' ');
  if (!today.isValid())
    today = QDate::currentDate();
  if (today >= kBroadcastSwitchOverDate)
    for (const QString& old : kOldDefaultBroadcasts)
      if (result == old)
        return kCurrentDefaultBroadcast;
  return result;
}

QString TBridgeHostsManager::UpgradeHosts(const QString& value) const {
  QString hosts = value;
  QString port;
  // Each turn cuts one ":port" up to the next comma and remembers it with its colon, so the last
  // one wins: the old list with ":80" on its first host and ":90" on its last gives
  // "localhost:90".
  for (qsizetype colon = hosts.indexOf(u':'); colon >= 0; colon = hosts.indexOf(u':')) {
    qsizetype end = hosts.indexOf(u',', colon);
    if (end < 0)
      end = hosts.size();
    port = hosts.mid(colon, end - colon);
    hosts.remove(colon, end - colon);
  }
  if (hosts == kOldDefaultBridgeHosts)
    return kCurrentDefaultBridgeHost + port;
  // The text as passed in is returned, not the stripped copy, so any other list keeps its ports.
  return value;
}

TLoktBroadcastManager& LoktBroadcastManager() {
  static TLoktBroadcastManager manager;
  return manager;
}

TBridgeHostsManager& BridgeHostsManager() {
  static TBridgeHostsManager manager;
  return manager;
}
