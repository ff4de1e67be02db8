/*
 * Checks how old built-in connection defaults give way to the current ones and how the default
 * tables answer for a kind they do not hold. The first two tests run tables of stored values
 * through UpgradeBroadcast and UpgradeHosts, where a list that is not an old default must keep its
 * own entries. The last test writes to a default table and reads it back.
 */
#include "Base/zoDefaultConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(BroadcastUpgrade, OldDefaultsBecomeTheCurrentListFromTheSwitchOverDate) {
  const TLoktBroadcastManager& manager = LoktBroadcastManager();
  // These two dates must lie on either side of kBroadcastSwitchOverDate. The switch-over day
  // itself already counts as after.
  const QDate after(2020, 1, 1);
  const QDate before(2016, 9, 11);
  // Taken as a copy, because replace edits the string in place. Blanks around the commas and at
  // the ends must not hide an old default.
  QString spaced = kOldDefaultBroadcasts[1];
  spaced.replace(u',', QStringLiteral(" , "));
  struct Case {
    QString value;
    QDate today;
    QString expected;
  };
  const Case cases[] = {
      {kOldDefaultBroadcasts[0], after, kCurrentDefaultBroadcast},
      {kOldDefaultBroadcasts[3], kBroadcastSwitchOverDate, kCurrentDefaultBroadcast},
      {u' ' + spaced + u' ', after, kCurrentDefaultBroadcast},
      {kOldDefaultBroadcasts[0], before, kOldDefaultBroadcasts[0]},
      {QStringLiteral(" 127.0.0.1:9 , 127.0.0.1:10 "), after,
       QStringLiteral("127.0.0.1:9,127.0.0.1:10")},
      {kOldDefaultBroadcasts[0].toUpper() + QStringLiteral("X"), after,
       kOldDefaultBroadcasts[0].toUpper() + QStringLiteral("X")},
      {QString(), after, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    EXPECT_EQ(manager.UpgradeBroadcast(c.value, c.today), c.expected);
  }
}

TEST(HostUpgrade, OldHostListBecomesTheCurrentHostWithTheLastPort) {
  const TBridgeHostsManager& manager = BridgeHostsManager();
  const QStringList old = kOldDefaultBridgeHosts.split(u',');
  QStringList withPorts;
  // Ports run up from 7000 and the first case expects 7003, so the old list has to hold four
  // hosts.
  for (int i = 0; i < old.size(); ++i)
    withPorts << old[i] + QStringLiteral(":%1").arg(7000 + i);
  QStringList changed = withPorts;
  // Only the host differs while its port stays 7002, so one foreign host is enough to keep the
  // whole list as it was.
  changed[2] = QStringLiteral("127.0.0.99:7002");
  struct Case {
    QString value;
    QString expected;
  };
  const Case cases[] = {
      {withPorts.join(u','), kCurrentDefaultBridgeHost + QStringLiteral(":7003")},
      {kOldDefaultBridgeHosts, kCurrentDefaultBridgeHost},
      {changed.join(u','), changed.join(u',')},
      {QStringLiteral("localhost:1"), QStringLiteral("localhost:1")},
      {QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    EXPECT_EQ(manager.UpgradeHosts(c.value), c.expected);
  }
}

TEST(DefaultTables, UnknownKindGivesEmptyDefaults) {
  TDefaultKQConfigManager::LoktDefaultServerProd().SetItem(QStringLiteral("KQ"),
                                                           QStringLiteral("srv"));
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerProd().GetItem(QStringLiteral("KQ")),
            QStringLiteral("srv"));
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerProd().GetItem(QStringLiteral("ZZ")),
            QString());
  // Production and test have separate tables: an item set in one is not found in the other.
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerTest().GetItem(QStringLiteral("KQ")),
            QString());
  EXPECT_EQ(LoktBroadcastManager().GetDefaultBroadcastTest(QStringLiteral("ZZ")), QString());
  EXPECT_EQ(BridgeHostsManager().GetDefaultHostsProd(QStringLiteral("ZZ")), QString());
}

} // namespace
