/*
 * Checks how connection profiles are built from defaults, the INI file and XML, and how they are
 * saved, copied and merged. A TKQConnection takes its defaults when it is constructed, so a test
 * sets the default tables, the INI file and the program flags before it creates one; Load then
 * reads a network element over them. TKQConnections keeps a list of such profiles with one active
 * item, and TKQGlobals remembers the sessions whose reminder is off. Much of this rests on
 * process-wide state, which the fixture sets up and puts back around each test.
 */
#include "Base/zoKQSettings.h"
#include "Base/zoDefaultConfig.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlCompare.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

TXmlDocument Parse(const char* text) {
  return TXmlDocument::LoadFromBytes(QByteArray(text));
}

// Gives each test a temporary folder of its own and a known global state. SetUp keeps copies of
// the default tables the tests write to, and TearDown puts them back, so the order of the tests
// does not matter.
class ConnectionSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    KQClearingInUse() = false;
    // Only the path is set. The file does not exist until a test writes it, so by default no INI
    // value overrides anything.
    SetConnectionIniFile(Q(fTemp.File("tradeterm.ini")));
    // An empty folder means no version.dat is found, and the program does not run as a test
    // version.
    InitializeProgramFlags(QString(), {});
    // The fields are values, not references, so later SetItem calls on the shared table do not
    // reach the saved copy.
    fServerProd = TDefaultKQConfigManager::LoktDefaultServerProd();
    fServerTest = TDefaultKQConfigManager::LoktDefaultServerTest();
    fServiceProd = TDefaultKQConfigManager::LoktDefaultServiceProd();
    fBridgeHosts = BridgeHostsManager().GetDefaultHostsProd(QStringLiteral("RE"));
  }
  void TearDown() override {
    // The built-in defaults are the program's; a test that changes them leaves them as found.
    TDefaultKQConfigManager::LoktDefaultServerProd() = fServerProd;
    TDefaultKQConfigManager::LoktDefaultServerTest() = fServerTest;
    TDefaultKQConfigManager::LoktDefaultServiceProd() = fServiceProd;
    BridgeHostsManager().SetDefaultHostsProd(QStringLiteral("RE"), fBridgeHosts);
    SetConnectionIniFile(QString());
    KQClearingInUse() = false;
    InitializeProgramFlags(QString(), {});
    // A factory set by a test makes objects of a class local to that test. Clearing it gives later
    // connections the base class again.
    CryptoConfigClass() = nullptr;
  }
  tt_test::TempFolder fTemp{"tt-kq"};
  TDefaultKQConfig fServerProd;
  TDefaultKQConfig fServerTest;
  TDefaultKQConfig fServiceProd;
  QString fBridgeHosts;
};

// When both parts claim to be active, Kind can hold only one of them, and the bridge takes it. The
// direct part is still loaded in full and marked as configured.
TEST_F(ConnectionSettings, BridgeWinsWhenBothPartsAreActive) {
  const TXmlDocument doc = Parse(R"(<network name="N">
      <lokt server="s" service="v" broadcast="127.0.0.1:1" active="True"/>
      <bridge hosts="localhost:2" server="b" active="True"/></network>)");
  TKQConnection connection;
  connection.Load(doc.DocumentElement());
  EXPECT_EQ(connection.Kind, dllBridge);
  EXPECT_EQ(connection.Name, QStringLiteral("N"));
  EXPECT_TRUE(connection.Ulso.LOKT.Configured);
  EXPECT_EQ(connection.Ulso.LOKT.Server, QStringLiteral("s"));
  // The XML does not mention confirmation, so this is the value a profile starts with.
  EXPECT_TRUE(connection.Ulso.Bridge.ConfirmConnection);
  EXPECT_FALSE(connection.Risk.LOKT.Configured);
}

// Child elements with a lokt or bridge part become sessions, and deposit is known as AUX. Neither
// "nothing", which has no such part, nor the user list makes one, so two sessions come out of four
// children. A network without a name is called Default.
TEST_F(ConnectionSettings, SessionsDepositIsAuxAndDefaults) {
  const TXmlDocument doc = Parse(R"(<network>
      <deposit><lokt server="d"/></deposit>
      <extra><bridge hosts="localhost:3" server="e"/></extra>
      <nothing a="1"/>
      <USERS><Id>x</Id></USERS></network>)");
  TKQConnection connection;
  connection.Load(doc.DocumentElement());
  EXPECT_EQ(connection.Name, QStringLiteral("Default"));
  ASSERT_EQ(connection.Sessions.Count(), 2);
  TKQSessionConfig* aux = connection.Sessions.Get(QStringLiteral("AUX"));
  EXPECT_EQ(aux->LOKT.Server, QStringLiteral("d"));
  EXPECT_TRUE(aux->Enabled);
  EXPECT_FALSE(connection.Sessions.Get(QStringLiteral("extra"))->Enabled);
  // Still two: both Get calls found what was loaded. A name that did not match would have added a
  // session.
  EXPECT_EQ(connection.Sessions.Count(), 2);

  // A session asked for that is not there is made with its default.
  EXPECT_FALSE(connection.Sessions.Get(QStringLiteral("new"))->Enabled);
  // The temporary stream is destroyed at the end of the statement, so the file is closed before
  // InitializeProgramFlags looks for it.
  std::ofstream(fTemp.File("version.dat")) << "1";
  InitializeProgramFlags(Q(fTemp.Path()), {});
  EXPECT_TRUE(connection.Sessions.Get(QStringLiteral("newer"))->Enabled);
  // The flags stay as they were; the server name alone turns the default for new sessions back to
  // disabled.
  connection.Ulso.LOKT.Server = QStringLiteral("UAT-1");
  EXPECT_TRUE(connection.IsUAT());
  EXPECT_FALSE(connection.Sessions.Get(QStringLiteral("newest"))->Enabled);
  connection.Ulso.LOKT.Server = QStringLiteral("uat-1"); // the test is case-sensitive
  EXPECT_FALSE(connection.IsUAT());
}

// Load passes the endpoint lists through the same upgrades that the manager classes offer, so an
// old list in a profile does not survive loading.
TEST_F(ConnectionSettings, LoadedEndpointListsAreUpgraded) {
  QStringList oldHosts = kOldDefaultBridgeHosts.split(u',');
  for (QString& host : oldHosts)
    host += QStringLiteral(":9100");
  // Only the last host gets another port. The expected 9101 shows that the upgrade takes the port
  // of the last entry and not that of the first.
  oldHosts.back().replace(QStringLiteral(":9100"), QStringLiteral(":9101"));
  TXmlDocument doc(QStringLiteral("network"));
  TXmlNode root = doc.DocumentElement();
  root.AppendChild(QStringLiteral("bridge"))
      .SetAttribute(QStringLiteral("hosts"), oldHosts.join(u','));
  QString spaced = kOldDefaultBroadcasts[2];
  root.AppendChild(QStringLiteral("lokt"))
      .SetAttribute(QStringLiteral("broadcast"), spaced.replace(u',', QStringLiteral(", ")));
  TKQConnection connection;
  connection.Load(root);
  EXPECT_EQ(connection.Ulso.Bridge.Hosts, kCurrentDefaultBridgeHost + QStringLiteral(":9101"));
  EXPECT_EQ(connection.Ulso.LOKT.Broadcast, kCurrentDefaultBroadcast);
}

// Walks through the sources of a default in turn: built-in tables, INI file, then the tables for a
// test version. A connection reads them in its constructor, so each step needs a new object. The
// "KQ" items and the [lokt] section feed Ulso, while "RE" and [LOKT-RE] feed Risk.
TEST_F(ConnectionSettings, IniOverridesTheBuiltInDefaults) {
  TDefaultKQConfigManager::LoktDefaultServerProd().SetItem(QStringLiteral("KQ"),
                                                           QStringLiteral("prod-srv"));
  TDefaultKQConfigManager::LoktDefaultServerTest().SetItem(QStringLiteral("KQ"),
                                                           QStringLiteral("test-srv"));
  TDefaultKQConfigManager::LoktDefaultServiceProd().SetItem(QStringLiteral("KQ"),
                                                            QStringLiteral("prod-svc"));
  BridgeHostsManager().SetDefaultHostsProd(QStringLiteral("RE"), kOldDefaultBridgeHosts);
  {
    TKQConnection connection; // no INI file
    EXPECT_EQ(connection.Ulso.LOKT.Server, QStringLiteral("prod-srv"));
    EXPECT_EQ(connection.Ulso.LOKT.Service, QStringLiteral("prod-svc"));
    // Built-in defaults are upgraded too: the old list was set without ports, so the current host
    // comes back without one.
    EXPECT_EQ(connection.Risk.Bridge.Hosts, kCurrentDefaultBridgeHost);
    EXPECT_FALSE(connection.Ulso.LOKT.Configured);
    EXPECT_EQ(connection.Kind, dllLocal);
  }
  std::ofstream(fTemp.File("tradeterm.ini"))
      << "[lokt]\nServer = ini-srv\nBroadcast=127.0.0.1:8\n"
         "; a comment\n[LOKT-RE]\nHost=localhost:9\n[other]\nServer=x\n";
  TKQConnection connection;
  EXPECT_EQ(connection.Ulso.LOKT.Server, QStringLiteral("ini-srv"));
  // The INI file has no Service, so the built-in value stays. Overriding works key by key, not for
  // the section as a whole.
  EXPECT_EQ(connection.Ulso.LOKT.Service, QStringLiteral("prod-svc"));
  EXPECT_EQ(connection.Ulso.LOKT.Broadcast, QStringLiteral("127.0.0.1:8"));
  EXPECT_EQ(connection.Risk.Bridge.Hosts, QStringLiteral("localhost:9"));
  // The Server lines of [lokt] and [other] must not leak into the Risk part.
  EXPECT_EQ(connection.Risk.LOKT.Server, QString());
  EXPECT_EQ(connection.Kind, dllLocal); // a default broadcast list makes it direct
  // A carriage return ends a line wherever it stands: no value takes a line break into the
  // connection parameters.
  std::ofstream(fTemp.File("tradeterm.ini"), std::ios::binary)
      << "[lokt]\rServer=cr-srv\rService = 15005\rUSERID=MU0002\r\nBroadcast=127.0.0.1:9\n";
  // The text above is written in binary mode, so its carriage returns reach the file unchanged. If
  // they did not end a line, the rest of the text up to the line feed would become part of one
  // value.
  TKQConnection carriage;
  EXPECT_EQ(carriage.Ulso.LOKT.Server, QStringLiteral("cr-srv"));
  EXPECT_EQ(carriage.Ulso.LOKT.Service, QStringLiteral("15005"));
  EXPECT_EQ(carriage.Ulso.LOKT.Broadcast, QStringLiteral("127.0.0.1:9"));

  std::ofstream(fTemp.File("version.dat")) << "1";
  InitializeProgramFlags(Q(fTemp.Path()), {});
  // The INI file has to go first, or its Server would still win over the test table.
  std::remove(fTemp.File("tradeterm.ini").c_str());
  TKQConnection test;
  EXPECT_EQ(test.Ulso.LOKT.Server, QStringLiteral("test-srv"));
  // No test service was set, and the production one does not step in for it.
  EXPECT_EQ(test.Ulso.LOKT.Service, QString());
}

// A part is written if it is configured or if it is the kind in use. With Kind at dllBridge, each
// section gets its bridge element even when empty, while lokt appears only under risk, where
// Configured was set. The result is then loaded back to check the AfterLoad hook.
TEST_F(ConnectionSettings, SavingWritesConfiguredAndCurrentPartsOnly) {
  KQClearingInUse() = true;
  TKQConnection connection;
  connection.Name = QStringLiteral("P");
  connection.Kind = dllBridge;
  connection.Ulso.Bridge.Hosts = QStringLiteral("localhost:1");
  connection.Ulso.Bridge.Server = QStringLiteral("b");
  connection.Risk.LOKT.Configured = true;
  connection.Risk.LOKT.Server = QStringLiteral("r");
  // Both sessions are disabled, but only aux is saved with Enabled="0": it is enabled by default,
  // whereas quiet is disabled by default and has nothing to record.
  connection.Sessions.Get(QStringLiteral("aux"))->Enabled = false;
  connection.Sessions.Get(QStringLiteral("quiet"))->Enabled = false;
  // SetUser puts the user at the front, and a repeated name is not added twice: u2, u1, u1 gives
  // the list u1, u2.
  connection.SetUser(QStringLiteral("u2"));
  connection.SetUser(QStringLiteral("u1"));
  connection.SetUser(QStringLiteral("u1"));
  TXmlDocument doc(QStringLiteral("network"));
  connection.Save(doc.DocumentElement());
  const TXmlDocument expected = Parse(R"(<network name="P">
      <bridge hosts="localhost:1" server="b" active="True"/>
      <Users><Id>u1</Id><Id>u2</Id></Users>
      <risk><lokt broadcast="" server="r" service=""/><bridge hosts="" server=""/></risk>
      <aux Enabled="0"><bridge hosts="" server=""/></aux>
      <quiet><bridge hosts="" server=""/></quiet></network>)");
  EXPECT_EQ(tt_test::XmlDifference(doc.DocumentElement(), expected.DocumentElement()), "");

  // Read back, with the clearing engine in use, through a subclass whose hook must stay
  // silent while the file has "risk".
  struct THooked : TKQConnection {
    int AfterLoads = 0;
    void AfterLoad() override { ++AfterLoads; }
  };
  THooked loaded;
  loaded.Load(doc.DocumentElement());
  EXPECT_EQ(loaded.AfterLoads, 0);
  EXPECT_EQ(loaded.Risk.LOKT.Server, QStringLiteral("r"));
  EXPECT_EQ(loaded.Kind, dllBridge);
  EXPECT_FALSE(loaded.Sessions.Get(QStringLiteral("aux"))->Enabled);
  // The hook runs only when the clearing engine is in use and the file has no risk element. Taking
  // the element out gives one call; turning the engine off as well gives none.
  doc.DocumentElement().RemoveChild(QStringLiteral("risk"));
  THooked withoutRisk;
  withoutRisk.Load(doc.DocumentElement());
  EXPECT_EQ(withoutRisk.AfterLoads, 1);
  KQClearingInUse() = false;
  THooked notInUse;
  notInUse.Load(doc.DocumentElement());
  EXPECT_EQ(notInUse.AfterLoads, 0);
}

TEST_F(ConnectionSettings, LanguageSpecificNameComesFirst) {
  // The raw string needs its own delimiter x, because the name ends in a parenthesis followed by a
  // quote, which would close a plain one.
  const TXmlDocument doc = Parse(R"x(<network name="Main" en-name="Main (en)"/>)x");
  TKQConnection connection;
  connection.Load(doc.DocumentElement());
  EXPECT_EQ(connection.Name, QStringLiteral("Main (en)"));
}

TEST_F(ConnectionSettings, CryptoSafetyParametersOnlyWhenSet) {
  TKQConnection connection;
  TStringList params;
  // With nothing set, neither the connection parameters nor the saved XML may mention the options,
  // so existing settings keep their form.
  connection.Ulso.LOKT.Crypto().Exec(params);
  EXPECT_EQ(params.Count(), 0);
  TXmlDocument doc(QStringLiteral("lokt"));
  connection.Ulso.LOKT.Save(doc.DocumentElement());
  EXPECT_FALSE(doc.DocumentElement().HasAttribute(QStringLiteral("Encrypt.CAFile")));
  EXPECT_FALSE(doc.DocumentElement().HasAttribute(QStringLiteral("Encrypt.AllowPlainLogon")));

  connection.Ulso.LOKT.Crypto().CAFile = QStringLiteral("/etc/ca.pem");
  connection.Ulso.LOKT.Crypto().AllowPlainLogon = true;
  connection.Ulso.LOKT.Crypto().Exec(params);
  EXPECT_EQ(params.Values(QStringLiteral("Encrypt.CAFile")), QStringLiteral("/etc/ca.pem"));
  EXPECT_EQ(params.Values(QStringLiteral("Encrypt.AllowPlainLogon")), QStringLiteral("1"));
  // A CA file asks for TLS, unless the parameters already name a channel.
  EXPECT_EQ(params.Values(QStringLiteral("Encrypt")), QStringLiteral("OpenSSL"));
  TStringList chosen;
  chosen.SetValues(QStringLiteral("Encrypt"), QStringLiteral("Any"));
  // The channel is already named here, so Exec must leave it and add only what is missing.
  connection.Ulso.LOKT.Crypto().Exec(chosen);
  EXPECT_EQ(chosen.Values(QStringLiteral("Encrypt")), QStringLiteral("Any"));

  // A provider's class is what every endpoint makes, and it builds on the base.
  struct TProviderConfig : TCryptoConfig {
    void Exec(TStringList& target) const override {
      TCryptoConfig::Exec(target);
      target.SetValues(QStringLiteral("Sign"), QStringLiteral("Provider"));
    }
    bool Enabled() const override { return true; }
  };
  // The factory must be in place before the next connection is built. The earlier one keeps the
  // base class, which makes it a useful source for the Assign below.
  CryptoConfigClass() = [] { return std::make_unique<TProviderConfig>(); };
  TKQConnection withProvider;
  EXPECT_TRUE(withProvider.Risk.Bridge.Crypto().Enabled());
  // Assign copies the values but not the class: the CA file arrives from the plain connection, and
  // Sign is still added by the provider's own Exec.
  withProvider.Assign(connection);
  TStringList copied;
  withProvider.Ulso.LOKT.Crypto().Exec(copied);
  EXPECT_EQ(copied.Values(QStringLiteral("Encrypt.CAFile")), QStringLiteral("/etc/ca.pem"));
  EXPECT_EQ(copied.Values(QStringLiteral("Sign")), QStringLiteral("Provider"));
}

// Follows one list through selecting, deleting, copying and merging. The active index has to keep
// pointing at the same profile while items around it go.
TEST_F(ConnectionSettings, ProfileListActiveItemRulesAndCopies) {
  TKQConnections list;
  EXPECT_THROW(list.Current(), EAssertionFailed);
  list.Add()->Name = QStringLiteral("a");
  list.Add()->Name = QStringLiteral("b");
  list.Add()->Name = QStringLiteral("c");
  EXPECT_EQ(list.ActiveIndex(), 0);
  list.InitCurrent(QStringLiteral("c"));
  EXPECT_EQ(list.Current()->Name, QStringLiteral("c"));
  // Written out instead of using EXPECT_THROW because the message is checked too. ADD_FAILURE is
  // reached only if Delete returns normally.
  try {
    list.Delete(2);
    ADD_FAILURE() << "the active item was deleted";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Should not delete active item"));
  }
  // Removing an item before the active one moves the index from 2 to 1, so that "c" remains
  // current.
  list.Delete(0);
  EXPECT_EQ(list.ActiveIndex(), 1);
  EXPECT_EQ(list.Current()->Name, QStringLiteral("c"));
  // Two items are left, so 1 is the highest valid index.
  EXPECT_THROW(list.SetActiveIndex(2), EAssertionFailed);

  list.Item(1)->SetUser(QStringLiteral("mine"));
  list.Item(1)->Ulso.Bridge.ConfirmConnection = false;
  std::unique_ptr<TTarvoConnections> copy = list.EditingCopy();
  // ASSERT stops the test here, since Item(1) below needs a second item.
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->ActiveIndex(), 1);
  auto* copied = static_cast<TKQConnection*>(copy->Item(1));
  // The copy has its own profile objects, so edits to it do not touch the open list until they are
  // taken over.
  EXPECT_NE(copied, list.Item(1));
  EXPECT_TRUE(copied->HasUser(QStringLiteral("mine")));
  EXPECT_FALSE(copied->HasUser(QStringLiteral("other")));

  // Merging a profile read from the file keeps the open list's users and confirmation.
  TKQConnection fromFile;
  fromFile.Name = QStringLiteral("c");
  fromFile.Ulso.Bridge.Server = QStringLiteral("new");
  list.Item(1)->Assign(fromFile, true);
  EXPECT_EQ(list.Item(1)->Ulso.Bridge.Server, QStringLiteral("new"));
  EXPECT_FALSE(list.Item(1)->Ulso.Bridge.ConfirmConnection);
  EXPECT_TRUE(list.Item(1)->HasUser(QStringLiteral("mine")));
  EXPECT_FALSE(list.Item(1)->HasUser(QStringLiteral("other")));

  list.DeleteUser(QStringLiteral("mine"));
  EXPECT_TRUE(list.Item(1)->HasUser(QStringLiteral("other"))); // no users: everybody
}

TEST_F(ConnectionSettings, ReminderKeepsTheLastTenSessions) {
  TKQGlobals globals;
  // Eleven ids for ten places: adding 11 pushes out 1, the oldest.
  for (int id = 1; id <= 11; ++id)
    globals.TurnOffReminder(id);
  EXPECT_FALSE(globals.IsReminderOff(1));
  for (int id = 2; id <= 11; ++id)
    EXPECT_TRUE(globals.IsReminderOff(id)) << id;
  globals.TurnOffReminder(5); // again: moves to the end
  EXPECT_EQ(globals.ReminderOff.Count(), 10);
  EXPECT_EQ(globals.ReminderOff[9], QStringLiteral("5"));
  // After 5 moved to the end, the oldest is 2, so 2 makes room. Without that move 5 would be
  // dropped earlier than a session turned off just now deserves.
  globals.TurnOffReminder(12);
  EXPECT_FALSE(globals.IsReminderOff(2));
  EXPECT_TRUE(globals.IsReminderOff(5));
}

TEST_F(ConnectionSettings, NetworkListTakesTheFirstActiveProfile) {
  const TXmlDocument doc = Parse(R"(<config><network name="a"/><network name="b" active="True"/>
      <network name="c" active="True"/></config>)");
  // Both b and c are marked active; the first one in document order wins, and a is passed over.
  TKQConnections list;
  list.LoadList(doc.DocumentElement());
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Current()->Name, QStringLiteral("b"));
  const TXmlDocument empty = Parse("<config/>");
  // Loading replaces the former three profiles. An empty list is not allowed to stay empty: one
  // profile named Default is made, so Current has something to return.
  list.LoadList(empty.DocumentElement());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Current()->Name, QStringLiteral("Default"));
}

} // namespace
