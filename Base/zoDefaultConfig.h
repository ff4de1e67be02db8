#pragma once
// Built-in default endpoints from which new connection profiles are filled, per connection
// kind ("KQ", "RE", a gateway's kind) and separately for production and test builds, and
// the replacement of endpoint lists that older versions stored as defaults.
//
// The tables are filled by the edition at start-up; they are program-wide and GUI-thread
// only.

#include <QDate>
#include <QHash>
#include <QString>

// Kind -> value; an unknown kind gives an empty value.
class TDefaultKQConfig {
 public:
  QString GetItem(const QString& kind) const { return fItems.value(kind); }
  void SetItem(const QString& kind, const QString& value) { fItems.insert(kind, value); }

 private:
  QHash<QString, QString> fItems;
};

class TDefaultKQConfigManager {
 public:
  static TDefaultKQConfig& LoktDefaultServerProd();
  static TDefaultKQConfig& LoktDefaultServerTest();
  static TDefaultKQConfig& LoktDefaultServiceProd();
  static TDefaultKQConfig& LoktDefaultServiceTest();
  static TDefaultKQConfig& BridgeDefaultServerProd();
  static TDefaultKQConfig& BridgeDefaultServerTest();
};

// Default broadcast lists of the message router (comma-separated addresses).
class TLoktBroadcastManager {
 public:
  QString GetDefaultBroadcastProd(const QString& kind) const { return fProd.GetItem(kind); }
  void SetDefaultBroadcastProd(const QString& kind, const QString& value) {
    fProd.SetItem(kind, value);
  }
  QString GetDefaultBroadcastTest(const QString& kind) const { return fTest.GetItem(kind); }
  void SetDefaultBroadcastTest(const QString& kind, const QString& value) {
    fTest.SetItem(kind, value);
  }

  // The list without blanks; one of the old default lists becomes the current default list
  // from the switch-over date on (`today`: the current date unless given).
  QString UpgradeBroadcast(const QString& value, QDate today = QDate()) const;

 private:
  TDefaultKQConfig fProd;
  TDefaultKQConfig fTest;
};

// Default bridge host lists ("host:port" items joined by ",").
class TBridgeHostsManager {
 public:
  QString GetDefaultHostsProd(const QString& kind) const { return fProd.GetItem(kind); }
  void SetDefaultHostsProd(const QString& kind, const QString& value) {
    fProd.SetItem(kind, value);
  }
  QString GetDefaultHostsTest(const QString& kind) const { return fTest.GetItem(kind); }
  void SetDefaultHostsTest(const QString& kind, const QString& value) {
    fTest.SetItem(kind, value);
  }

  // The old default host list (with any ports) becomes the current default host with the
  // port of the list's last item; any other list comes back unchanged.
  QString UpgradeHosts(const QString& value) const;

 private:
  TDefaultKQConfig fProd;
  TDefaultKQConfig fTest;
};

TLoktBroadcastManager& LoktBroadcastManager();
TBridgeHostsManager& BridgeHostsManager();

// The fixed upgrade data.
extern const QDate kBroadcastSwitchOverDate;
extern const QString kOldDefaultBroadcasts[4];
extern const QString kCurrentDefaultBroadcast;
extern const QString kOldDefaultBridgeHosts;
extern const QString kCurrentDefaultBridgeHost;
