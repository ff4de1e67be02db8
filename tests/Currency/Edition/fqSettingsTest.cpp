// The currency edition's settings: the profile's options written to a temporary folder and
// read back (with the turbo timeouts snapped to their choices), the override keys, the
// signal kinds, the clearing endpoints derived from the trading ones, and the presets.

#include "Currency/fqSettings.h"

#include "Base/zoDefaultConfig.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// A timeout is rounded up to the first choice that is not shorter: 61 passes the 60 seconds of
// index 0 and gets index 1, while 200 gets index 2, which is 300 seconds. Anything above 1800, and
// also zero or a negative number, gets index 5, the choice that stands for 0 seconds.
TEST(GVProfile, TurboTimeoutsSnapToTheirChoices) {
  const std::pair<int32_t, int> offCases[] = {{45, 0},   {60, 0},   {61, 1},   {200, 2}, {300, 2},
                                              {1800, 4}, {1801, 5}, {5000, 5}, {0, 5},   {-10, 5}};
  for (const auto& [seconds, index] : offCases)
    EXPECT_EQ(TGVProfile::TurboModeTimeoutToIndex(seconds), index) << seconds;
  // The way back has to cope with an index outside the choices: 6 and -1 give 0 seconds, the same
  // as index 5.
  const std::pair<int, int32_t> fromCases[] = {{0, 60}, {2, 300}, {4, 1800},
                                               {5, 0},  {6, 0},   {-1, 0}};
  for (const auto& [index, seconds] : fromCases)
    EXPECT_EQ(TGVProfile::TurboModeTimeoutFromIndex(index), seconds) << index;

  // The lock timeout has a scale of its own that begins at 30 seconds and ends at 600. The same 45
  // seconds is index 1 here but index 0 on the off scale, so the two pairs of conversions can't
  // stand in for each other.
  const std::pair<int32_t, int> lockCases[] = {{10, 0},  {30, 0},  {45, 1},
                                               {600, 4}, {601, 5}, {0, 5}};
  for (const auto& [seconds, index] : lockCases)
    EXPECT_EQ(TGVProfile::TurboModeLockTimeoutToIndex(seconds), index) << seconds;
  EXPECT_EQ(TGVProfile::TurboModeLockTimeoutFromIndex(0), 30);
  EXPECT_EQ(TGVProfile::TurboModeLockTimeoutFromIndex(6), 0);
}

TEST(GVProfile, OverrideKeysAndValues) {
  // The board fills exactly four characters of the key and the code follows without a separator.
  // ABC is padded to ABC_, CETSXX is cut to CETS and an empty board becomes four underscores, so
  // the underscore in ABC_XYZ is padding. Stored overrides are found by this text, so another
  // width would orphan them.
  const struct {
    const char* Board;
    const char* Code;
    const char* Key;
  } cases[] = {{"ABC", "XYZ", "ABC_XYZ"},
               {"CETSXX", "USD000UTSTOM", "CETSUSD000UTSTOM"},
               {"CETS", "EUR", "CETSEUR"},
               {"", "EUR", "____EUR"}};
  for (const auto& c : cases) {
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), QString::fromLatin1(c.Board));
    params.Add(QStringLiteral("SECCODE"), QString::fromLatin1(c.Code));
    EXPECT_EQ(TGVProfile::ConfirmOverrideKey(params), QString::fromLatin1(c.Key));
  }

  // The lines are added to the list directly, not through SetConfirmOverride, to put values there
  // that the reader must refuse. Of the stored texts 2, 7, abc and 1 only 2 and 1 are taken; the
  // others read as 0, just like a key that is absent.
  TGVProfile profile;
  profile.ConfirmOverrides.Add(QStringLiteral("CETSA=2"));
  profile.ConfirmOverrides.Add(QStringLiteral("CETSB=7"));
  profile.ConfirmOverrides.Add(QStringLiteral("CETSC=abc"));
  profile.ConfirmOverrides.Add(QStringLiteral("CETSD=1"));
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSA")), 2);
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSB")), 0);
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSC")), 0);
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSD")), 1);
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSE")), 0);
  profile.SetConfirmOverride(QStringLiteral("CETSA"), 1);
  profile.SetConfirmOverride(QStringLiteral("CETSD"), 0);
  profile.SetConfirmOverride(QStringLiteral("CETSE"), 2);
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSA")), 1);
  // Setting 0 removes the line instead of storing CETSD=0. ConfirmOverride would return 0 in both
  // cases, so the list itself is searched.
  EXPECT_EQ(profile.ConfirmOverrides.IndexOfName(QStringLiteral("CETSD")), -1);
  EXPECT_EQ(profile.ConfirmOverride(QStringLiteral("CETSE")), 2);
}

TEST(GVSignalSettings, FiveKindsInOrder) {
  TGVProfile profile;
  TSignalItemList& items = profile.Signals().Signals();
  const struct {
    const char* Name;
    const char* Caption;
    bool Enabled;
  } expected[] = {
      {"SignalNegdeals", "Received negdeals", true},
      {"SignalMMStats", "Breach of market-maker's liabilities", true},
      {"SignalMMStatsExt", "Breach of market-maker's liabilities (extended)", true},
      {"SignalSystemTrades", "Conclusion of market trades", false},
      {"SignalNegdealTrades", "Conclusion of negotiated / OTC trades", true},
  };
  // An assertion that ends the test, because with fewer than five items the index computed next
  // would be negative.
  ASSERT_GE(items.Count(), 5);
  // The edition's kinds are the last five; whatever stands before them is left unchecked. With 7
  // items, first is 2 and items 2 to 6 are compared.
  const int first = items.Count() - 5;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].Name);
    const TSignalItemSettings* item = items.GetItem(first + i);
    EXPECT_EQ(item->Name(), QString::fromLatin1(expected[i].Name));
    EXPECT_EQ(item->Caption(), QString::fromLatin1(expected[i].Caption));
    EXPECT_EQ(item->Enabled, expected[i].Enabled);
  }
  // Added once, however often asked.
  TGVSignalSettings::AddItems(profile.Signals());
  EXPECT_EQ(items.Count(), first + 5);
}

// Gives each test a temporary folder with separate places for the program, the settings and the
// home configuration. Manager() builds a settings manager over them, and a second manager in the
// same test sees what the first one saved because both use the same folder and user.
class GVSettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(Exe());
    // Qt takes the user's configuration folder from this variable on Linux. It is set before a
    // test makes its manager, so that lookups through it land in the temporary folder and not in
    // the home of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", (Q(fTemp.Path()) + QStringLiteral("/home-config")).toUtf8());
  }
  // The flag is shared by the whole process and one test switches it on. Resetting it here also
  // covers a test that stopped at a failed assertion.
  void TearDown() override { KQClearingInUse() = false; }

  QString Exe() const { return Q(fTemp.Path()) + QStringLiteral("/exe"); }
  QString Base() const { return Q(fTemp.Path()) + QStringLiteral("/settings"); }
  // The u1 in this path has to agree with the user ID that Manager() sets, or the tests would
  // write and read a file that the manager doesn't use.
  QString ProfileFile() const { return Base() + QStringLiteral("/Profiles/u1/profile.xml"); }
  // The folder and the user are both set before the caller first asks for the profile, since the
  // profile's path is made of the two.
  std::unique_ptr<TKQSettingsManager> Manager() const {
    auto manager = CreateGVSettingsManager(Exe(), QStringList{QStringLiteral("tradeterm")});
    manager->SetFolder(Base());
    manager->SetUserID(QStringLiteral("u1"));
    return manager;
  }

  tt_test::TempFolder fTemp{"tt-gvsettings"};
};

TEST_F(GVSettingsFiles, ProfileWrittenAndReadBack) {
  {
    // The inner block destroys this manager before the file is examined. The one made further down
    // can then get the values only from the disk.
    auto manager = Manager();
    auto* profile = dynamic_cast<TGVProfile*>(manager->Profile());
    ASSERT_NE(profile, nullptr);
    // The defaults of a profile that has no file yet.
    EXPECT_FALSE(profile->SeparateNegdeals);
    EXPECT_TRUE(profile->LoadAllPositions);
    EXPECT_TRUE(profile->CloseOnSuccess);
    EXPECT_EQ(profile->TurboModeOffTimeout, 300);
    EXPECT_EQ(profile->TurboModeLockTimeout, 60);
    // The five options whose defaults were just checked all get a different value, so one that is
    // not written or not read back shows up as its default.
    profile->SeparateNegdeals = true;
    profile->LoadAllPositions = false;
    profile->DualOrderDialogs = true;
    profile->CloseOnSuccess = false;
    profile->ShowQuantityFirst = true;
    profile->DoNotHideRecvNegdeals = true;
    profile->DefaultLayoutPageLoaded = 2;
    profile->TurboModeWarningFired = true;
    // Both timeouts must be exact choices here, as loading snaps them: 1800 and 0 come back
    // unchanged, but 200 would return as 300.
    profile->TurboModeOffTimeout = 1800;
    profile->TurboModeLockTimeout = 0;
    profile->SetConfirmOverride(QStringLiteral("CETSUSD"), 2);
    profile->RefreshInterval = 2.5;
    profile->Save();
  }
  // The edition's options come first, the inherited ones after them.
  QFile file(ProfileFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const TXmlDocument document = TXmlDocument::LoadFromBytes(file.readAll());
  const TXmlNode options = document.DocumentElement().Child(QStringLiteral("Options"));
  ASSERT_TRUE(options);
  const std::vector<TXmlNode> children = options.Children();
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children.front().Name(), QStringLiteral("SeparateNegdeals"));
  // Gives the index of the first child with that name, or -1 when there is none.
  const auto position = [&](const char* name) {
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].Name() == QLatin1String(name))
        return int(i);
    return -1;
  };
  // A missing ConfirmOverrides would pass this comparison with its -1, which is why the next line
  // demands an index of at least 0. A missing RefreshInterval fails here by itself.
  EXPECT_LT(position("ConfirmOverrides"), position("RefreshInterval"));
  EXPECT_GE(position("ConfirmOverrides"), 0);

  auto manager = Manager();
  auto* profile = dynamic_cast<TGVProfile*>(manager->Profile());
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(profile->SeparateNegdeals);
  EXPECT_FALSE(profile->LoadAllPositions);
  EXPECT_TRUE(profile->DualOrderDialogs);
  EXPECT_FALSE(profile->CloseOnSuccess);
  EXPECT_TRUE(profile->ShowQuantityFirst);
  EXPECT_TRUE(profile->DoNotHideRecvNegdeals);
  EXPECT_EQ(profile->DefaultLayoutPageLoaded, 2);
  EXPECT_TRUE(profile->TurboModeWarningFired);
  EXPECT_EQ(profile->TurboModeOffTimeout, 1800);
  EXPECT_EQ(profile->TurboModeLockTimeout, 0);
  EXPECT_EQ(profile->ConfirmOverride(QStringLiteral("CETSUSD")), 2);
  EXPECT_DOUBLE_EQ(profile->RefreshInterval, 2.5);
}

TEST_F(GVSettingsFiles, StoredTimeoutsSnapToAChoice) {
  // No manager has run yet, so the profile's folder has to be made by hand before the file can be
  // opened.
  QDir().mkpath(QFileInfo(ProfileFile()).path());
  {
    QFile file(ProfileFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="windows-1251"?>
<profile><Options>
  <TurboModeOffTimeout>200</TurboModeOffTimeout>
  <TurboModeLockTimeout>45</TurboModeLockTimeout>
  <ConfirmOverrides><Sec>ABC_XYZ=2</Sec><Sec>ABC_QQQ=7</Sec></ConfirmOverrides>
</Options></profile>
)");
  }
  auto manager = Manager();
  auto* profile = dynamic_cast<TGVProfile*>(manager->Profile());
  ASSERT_NE(profile, nullptr);
  // On loading, 200 goes up to the 300 of index 2, and a lock of 45 goes past 30 to the 60 of
  // index 1.
  EXPECT_EQ(profile->TurboModeOffTimeout, 300);
  EXPECT_EQ(profile->TurboModeLockTimeout, 60);
  EXPECT_EQ(profile->ConfirmOverride(QStringLiteral("ABC_XYZ")), 2);
  EXPECT_EQ(profile->ConfirmOverride(QStringLiteral("ABC_QQQ")), 0);

  QFile file(ProfileFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(R"(<?xml version="1.0" encoding="windows-1251"?>
<profile><Options><TurboModeOffTimeout>5000</TurboModeOffTimeout></Options></profile>
)");
  // This QFile lives to the end of the test, so it is closed explicitly; otherwise the text could
  // still be in its buffer when the next manager reads the file.
  file.close();
  auto again = CreateGVSettingsManager(Exe(), QStringList{QStringLiteral("tradeterm")});
  again->SetFolder(Base());
  again->SetUserID(QStringLiteral("u1"));
  // 5000 is beyond the longest choice of 1800, so it becomes 0 and is not cut down to 1800.
  EXPECT_EQ(dynamic_cast<TGVProfile*>(again->Profile())->TurboModeOffTimeout, 0);
}

TEST_F(GVSettingsFiles, ElevenRemindersOffKeepTheTenNewest) {
  auto manager = Manager();
  ASSERT_NE(dynamic_cast<TGVGlobals*>(manager->Globals()), nullptr);
  TKQGlobals& globals = *manager->Globals();
  // The list holds ten entries at most. Turning off the eleventh reminder pushes out the one
  // turned off first, so 1 is on again while 2 to 11 stay off.
  for (int id = 1; id <= 11; ++id)
    globals.TurnOffReminder(id);
  EXPECT_EQ(globals.ReminderOff.Count(), 10);
  EXPECT_FALSE(globals.IsReminderOff(1));
  EXPECT_TRUE(globals.IsReminderOff(2));
  EXPECT_TRUE(globals.IsReminderOff(11));
}

// One <network> element loaded as the edition's connection class loads it.
std::unique_ptr<TGVConnection> LoadConnection(const QByteArray& xml) {
  const TXmlDocument document = TXmlDocument::LoadFromBytes(xml);
  auto connection = std::make_unique<TGVConnection>();
  connection->Load(document.DocumentElement());
  return connection;
}

TEST_F(GVSettingsFiles, ClearingEndpointsFromTheTradingOnes) {
  KQClearingInUse() = true;
  // RISK goes in before GATEWAY or ENGINE at the end of the trading server's name: CUR_GATEWAY
  // gives CUR_RISKGATEWAY. PLAIN ends in neither and derives nothing. Bridge hosts are carried
  // over as they are, and a server given in the risk element, MINE, wins over the derived one.
  const struct {
    const char* Xml;
    const char* RiskServer; // null: the risk server stays as it was made
    const char* RiskHosts;
  } cases[] = {
      {R"(<network name="A"><lokt server="CUR_GATEWAY" service="8111/8112"/></network>)",
       "CUR_RISKGATEWAY", nullptr},
      {R"(<network name="B"><lokt server="X_ENGINE" service="1/2"/></network>)", "X_RISKENGINE",
       nullptr},
      {R"(<network name="C"><lokt server="PLAIN" service="1/2"/></network>)", nullptr, nullptr},
      {R"(<network name="D"><bridge hosts="localhost:15000" server="CUR"/></network>)", nullptr,
       "localhost:15000"},
      {R"(<network name="E"><lokt server="CUR_GATEWAY"/><risk><lokt server="MINE"/></risk></network>)",
       "MINE", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Xml);
    // A connection that loaded nothing supplies the expected value wherever the case has null, so
    // the test doesn't depend on which defaults are in force when it runs.
    const TGVConnection made;
    const std::unique_ptr<TGVConnection> connection = LoadConnection(c.Xml);
    EXPECT_EQ(connection->Risk.LOKT.Server,
              c.RiskServer ? QString::fromLatin1(c.RiskServer) : made.Risk.LOKT.Server);
    EXPECT_EQ(connection->Risk.Bridge.Hosts,
              c.RiskHosts ? QString::fromLatin1(c.RiskHosts) : made.Risk.Bridge.Hosts);
  }

  // Loaded through the edition's globals, profiles are of the edition's class.
  auto manager = Manager();
  EXPECT_NE(dynamic_cast<TGVConnection*>(manager->Globals()->Connections().Current()), nullptr);
}

TEST(CurrencyPresets, DefaultEndpointsOfBothEngines) {
  TCurrencyDeployment deployment;
  deployment.BridgeHost = QStringLiteral("127.0.0.1");
  // The presets go into registries reached through static functions, and new configurations take
  // their defaults from there. Registration therefore has to come before the two configurations
  // made at the end of this test.
  RegisterCurrencyPresets(deployment);
  const QString kq = QStringLiteral("KQ");
  const QString re = QStringLiteral("RE");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerProd().GetItem(kq), "CUR_GATEWAY");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerTest().GetItem(kq), "INETCUR_GATEWAY");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServiceProd().GetItem(kq), "8111/8112");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServiceTest().GetItem(kq), "18111/18112");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerProd().GetItem(re), "CUR_RISKGATEWAY");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServerTest().GetItem(re), "INETCUR_RISKGATEWAY");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServiceProd().GetItem(re), "8171/8172");
  EXPECT_EQ(TDefaultKQConfigManager::LoktDefaultServiceTest().GetItem(re), "28111/28112");
  EXPECT_EQ(TDefaultKQConfigManager::BridgeDefaultServerProd().GetItem(kq), "CUR");
  EXPECT_EQ(TDefaultKQConfigManager::BridgeDefaultServerProd().GetItem(re), "CUR_RISK");
  EXPECT_EQ(TDefaultKQConfigManager::BridgeDefaultServerTest().GetItem(re), "");
  // The deployment names only the host; the port 15000 is added during registration, and both
  // kinds get the same address.
  EXPECT_EQ(BridgeHostsManager().GetDefaultHostsProd(kq), "127.0.0.1:15000");
  EXPECT_EQ(BridgeHostsManager().GetDefaultHostsProd(re), "127.0.0.1:15000");
  EXPECT_EQ(BridgeHostsManager().GetDefaultHostsTest(kq), "");
  for (const QString& kind : {kq, re}) {
    EXPECT_EQ(LoktBroadcastManager().GetDefaultBroadcastProd(kind), deployment.ProductionBroadcast);
    EXPECT_EQ(LoktBroadcastManager().GetDefaultBroadcastTest(kind), deployment.TestBroadcast);
  }
  // A new profile starts from them.
  const TTarvoLoktConfig trading(kq);
  EXPECT_EQ(trading.Server, QStringLiteral("CUR_GATEWAY"));
  const TTarvoBridgeConfig bridge(re);
  EXPECT_EQ(bridge.Hosts, QStringLiteral("127.0.0.1:15000"));
}

} // namespace
