/*
 * Runs the program's settings against real files in temporary folders: the global config, a user's
 * profile, stored parameters, layouts, templates, filters and datasets. A typical round trip
 * writes a fixture, makes a manager, calls SetFolder and then SetUserID, checks the loaded values
 * and deletes the file, so that what is compared afterwards can only come from the save made when
 * the manager goes. The order matters, because loading happens inside those two calls.
 * Program-wide flags and factories outlive a test, so the fixture or the test itself puts them
 * back.
 */
#include "Base/zoSettings.h"
#include "Base/JdqExport.h"
#include "Base/zoKQSettings.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlCompare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fstream>
#include <functional>

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  // A user's folder does not exist before the first logon, and opening a file for writing does not
  // create folders.
  QDir().mkpath(QFileInfo(fileName).path());
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// An empty result also stands for a file that could not be opened; FileDifference then reports the
// declaration as wrong.
QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the file holds the same tree as `fixture`, as windows-1251 XML.
std::string FileDifference(const QString& fileName, const QByteArray& fixture) {
  // An empty string as the result means no difference. The declaration is checked on the raw
  // bytes, because the tree comparison starts at the document element and would not notice another
  // encoding.
  const QByteArray bytes = ReadBytes(fileName);
  if (!bytes.startsWith(R"(<?xml version="1.0" encoding="windows-1251"?>)"))
    return "declaration: " + bytes.left(60).toStdString();
  const TXmlDocument written = TXmlDocument::LoadFromBytes(bytes);
  const TXmlDocument expected = TXmlDocument::LoadFromBytes(fixture);
  return tt_test::XmlDifference(written.DocumentElement(), expected.DocumentElement());
}

// A program folder (the executable's, with the shipped config.xml) and a settings folder.
class SettingsFiles : public ::testing::Test {
 protected:
  // What is set here is program-wide, so a value left by an earlier test is replaced before a
  // manager is made.
  void SetUp() override {
    ResetSettingsLoadReports();
    SetAppTitleKindsFactory([] { return std::make_unique<TKQAppTitleKinds>(); });
    // KQClearingInUse returns a reference to the flag itself, and one test sets it to true.
    KQClearingInUse() = false;
    QDir().mkpath(Exe());
    // Application data then goes under the temporary folder and not into the real home folder.
    // ApplicationDataFolderTitleAndTestBuild builds its expected paths on this value.
    qputenv("XDG_CONFIG_HOME", (Q(fTemp.Path()) + QStringLiteral("/home-config")).toUtf8());
    // The file is not created here, so a test runs without a list of versions unless it writes
    // one.
    SetCompatibilityFileName(Exe() + QStringLiteral("/compatibility.xml"));
  }
  // The test with version.dat and the /Demo switch turns on flags that outlive its manager, so
  // they are cleared after each test.
  void TearDown() override {
    // Leave the program-wide flags of a normal run behind.
    InitializeProgramFlags(QString(), {});
    SetCompatibilityFileName(QString());
  }

  QString Exe() const { return Q(fTemp.Path()) + QStringLiteral("/exe"); }
  QString Base() const { return Q(fTemp.Path()) + QStringLiteral("/settings"); }
  // The id goes in unchanged, so this fits only ids that need no replacement, such as "u1"; "u/1"
  // would be stored under "u_1".
  QString UserFolder(const QString& user) const {
    return Base() + QStringLiteral("/Profiles/") + user + u'/';
  }
  // The first argument stands for the program name and is not read as a switch, so the switches
  // given here follow it.
  std::unique_ptr<TKQSettingsManager> Manager(const QStringList& switches = {}) const {
    return std::make_unique<TKQSettingsManager>(
        true, nullptr, nullptr, Exe(), QStringList{QStringLiteral("tradeterm")} + switches);
  }

  tt_test::TempFolder fTemp{"tt-settings"};
};

// Backup carries active="True" though it comes second, and Main has users, an extra connection and
// encryption values. Reading therefore cannot pass by taking the first entry or the defaults.
const QByteArray kConfigFixture = R"(<?xml version="1.0" encoding="windows-1251"?>
<config>
  <options>
    <Language>English</Language>
    <LastUser>trader1</LastUser>
    <ConfirmQuit>0</ConfirmQuit>
    <AutoLogon>1</AutoLogon>
    <AnalyticsID>{6f1c2a3b-1111-4222-8333-944455556666}</AnalyticsID>
    <AnalyticsEnabled>0</AnalyticsEnabled>
    <SyncKQTime>1</SyncKQTime>
    <OfflineDir>/data/offline</OfflineDir>
    <ReminderOff><SessionID>17</SessionID><SessionID>18</SessionID></ReminderOff>
    <Bounds>120,60,1024,700,1</Bounds>
  </options>
  <network name="Main">
    <lokt broadcast="127.0.0.1:5001,127.0.0.1:5002" server="srv" service="svc"
          prefbroadcast="127.0.0.1:5003" active="True"
          Encrypt.CAFile="/etc/tarvo/ca.pem" Encrypt.AllowPlainLogon="1"/>
    <Users><Id>trader1</Id><Id>trader2</Id></Users>
    <aux Enabled="0">
      <lokt broadcast="127.0.0.1:6001" server="aux-srv" service="aux-svc"/>
      <bridge hosts="localhost:7100" server="aux-bridge"/>
    </aux>
  </network>
  <network name="Backup" active="True">
    <bridge hosts="localhost:7000,127.0.0.2:7001" server="BR" confirmconnection="False" active="True"/>
  </network>
</config>
)";

TEST_F(SettingsFiles, ConfigWithNetworkProfilesReadsAndWritesBack) {
  WriteBytes(Base() + QStringLiteral("/config.xml"), kConfigFixture);
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    TKQGlobals& globals = *manager->Globals();
    EXPECT_EQ(globals.LastUser, QStringLiteral("trader1"));
    EXPECT_FALSE(globals.ConfirmQuit);
    EXPECT_EQ(globals.AnalyticsID, QStringLiteral("{6f1c2a3b-1111-4222-8333-944455556666}"));
    EXPECT_TRUE(globals.SyncKQTime);
    EXPECT_TRUE(globals.IsReminderOff(18));
    EXPECT_FALSE(globals.IsReminderOff(19));
    EXPECT_EQ(globals.Bounds, QStringLiteral("120,60,1024,700,1"));
    TKQConnections& connections = globals.Connections();
    ASSERT_EQ(connections.Count(), 2);
    // Chosen by the active attribute of the network, not by position: Backup is item 1.
    EXPECT_EQ(connections.Current()->Name, QStringLiteral("Backup"));
    const TKQConnection& main = *connections.Item(0);
    // The active lokt child decides the kind of Main, and the active bridge child that of Backup
    // below.
    EXPECT_EQ(main.Kind, dllLocal);
    EXPECT_EQ(main.Ulso.LOKT.Crypto().CAFile, QStringLiteral("/etc/tarvo/ca.pem"));
    EXPECT_TRUE(main.Ulso.LOKT.Crypto().AllowPlainLogon);
    EXPECT_TRUE(main.HasUser(QStringLiteral("trader2")));
    EXPECT_FALSE(main.HasUser(QStringLiteral("trader3")));
    // The aux element becomes a session of its own. Enabled="0" keeps it in the list but switched
    // off.
    ASSERT_EQ(main.Sessions.Count(), 1);
    EXPECT_FALSE(main.Sessions.GetSession(0)->Enabled);
    EXPECT_EQ(connections.Item(1)->Kind, dllBridge);
    EXPECT_FALSE(connections.Item(1)->Ulso.Bridge.ConfirmConnection);
    // Without the removal, a save that did nothing would leave the fixture in place and the
    // comparison would still pass.
    QFile::remove(Base() + QStringLiteral("/config.xml"));
  } // saved when the manager goes
  EXPECT_EQ(FileDifference(Base() + QStringLiteral("/config.xml"), kConfigFixture), "");
}

// Each block is one run of the program on the same folders. The first finds no file of its own and
// takes the shipped one, the second finds what the first saved, and -RESETCONFIG brings the
// shipped values back over it.
TEST_F(SettingsFiles, ConfigComesFromTheProgramFolderWhenMissingOrReset) {
  WriteBytes(Exe() + QStringLiteral("/config.xml"),
             "<config><options><LastUser>shipped</LastUser></options></config>");
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    EXPECT_EQ(manager->Globals()->LastUser, QStringLiteral("shipped"));
    // Written to the file when the manager goes at the end of the block, which is how the next run
    // gets to see it.
    manager->Globals()->LastUser = QStringLiteral("mine");
  }
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    EXPECT_EQ(manager->Globals()->LastUser, QStringLiteral("mine"));
  }
  {
    auto manager = Manager({QStringLiteral("-RESETCONFIG")});
    manager->SetFolder(Base());
    EXPECT_EQ(manager->Globals()->LastUser, QStringLiteral("shipped"));
  }
  // A broken file is kept aside and the shipped one takes its place.
  WriteBytes(Base() + QStringLiteral("/config.xml"), "<config><options>");
  auto manager = Manager();
  manager->SetFolder(Base());
  EXPECT_EQ(manager->Globals()->LastUser, QStringLiteral("shipped"));
  // The copy has the broken bytes unchanged, so the old text is not lost when the shipped file
  // takes its place.
  EXPECT_EQ(ReadBytes(Base() + QStringLiteral("/config.xml.bad")), QByteArray("<config><options>"));
}

TEST_F(SettingsFiles, DefaultsWithoutAnyFile) {
  auto manager = Manager();
  manager->SetFolder(Base());
  TKQGlobals& globals = *manager->Globals();
  EXPECT_EQ(globals.Language, QStringLiteral("English"));
  EXPECT_TRUE(globals.LastUser.isEmpty());
  EXPECT_TRUE(globals.ConfirmQuit);
  EXPECT_TRUE(globals.AutoLogon);
  // The id is generated, so there is no fixed value to compare; the test asks only that it parses
  // as a GUID and is not null.
  EXPECT_FALSE(QUuid(globals.AnalyticsID).isNull());
  EXPECT_TRUE(globals.EffectiveAnalyticsEnabled());
  // With no network in a file there is still one connection, so Current() has something to return.
  ASSERT_EQ(globals.Connections().Count(), 1);
  EXPECT_EQ(globals.Connections().Current()->Name, QStringLiteral("Default"));

  // The profile belongs to a user, so its defaults are looked at after a logon.
  manager->SetUserID(QStringLiteral("u1"));
  TKQProfile& profile = *manager->Profile();
  EXPECT_TRUE(profile.ShowUrgentMessages);
  EXPECT_TRUE(profile.ShowLayerCaptions);
  EXPECT_DOUBLE_EQ(profile.RefreshInterval, 1.0);
  EXPECT_EQ(profile.BlendingValue, 111);
  EXPECT_EQ(profile.JdqCompatibility, QStringLiteral("3.20"));
  EXPECT_EQ(profile.Signals().SignalBCMsgs()->Caption(), QStringLiteral("Received messages"));
  EXPECT_EQ(profile.Signals().SignalBCMsgs()->Startup, QTime(17, 0));
  EXPECT_EQ(profile.Signals().SignalBCMsgs()->Interval, 900);
  EXPECT_TRUE(profile.OrderPacketSettings().ValidateParams);
  EXPECT_EQ(manager->Storage()->Count(), 0);
  EXPECT_EQ(manager->Layouts()->Count(), 0);
  // Asking about a table that was never stored gives an empty list and no error.
  EXPECT_TRUE(manager->Templates()->Enum(QStringLiteral("ORDERS"), QStringLiteral("o")).isEmpty());
  EXPECT_TRUE(manager->Filters()->Enum(QStringLiteral("o")).isEmpty());
}

// Text that QUuid cannot parse gives a null id. Such a value is replaced by a generated one, while
// the valid id of the config fixture is kept.
TEST_F(SettingsFiles, AnalyticsIdThatIsNoGuidIsReplaced) {
  WriteBytes(Base() + QStringLiteral("/config.xml"),
             "<config><options><AnalyticsID>not-a-guid</AnalyticsID></options></config>");
  auto manager = Manager();
  manager->SetFolder(Base());
  EXPECT_NE(manager->Globals()->AnalyticsID, QStringLiteral("not-a-guid"));
  EXPECT_FALSE(QUuid(manager->Globals()->AnalyticsID).isNull());
}

// Many values are the opposite of the defaults, such as 0 for ShowUrgentMessages, 2.5 for
// RefreshInterval (default 1.0) and 90 for BlendingValue (default 111). A key that is not read, or
// not written back, then shows up.
const QByteArray kProfileFixture = R"(<?xml version="1.0" encoding="windows-1251"?>
<profile>
  <Options>
    <ShowUrgentMessages>0</ShowUrgentMessages>
    <PrettyColumnNames>1</PrettyColumnNames>
    <SecsSortOrder>SECCODE</SecsSortOrder>
    <ShowLayerCaptions>0</ShowLayerCaptions>
    <ShowLayerPreviews>1</ShowLayerPreviews>
    <ChartsTouched>1</ChartsTouched>
    <RefreshInterval>2.5</RefreshInterval>
    <AsyncTransactions>1</AsyncTransactions>
    <ConfirmTransactions>0</ConfirmTransactions>
    <ConfirmLongMessages>0</ConfirmLongMessages>
    <UseValueSets>1</UseValueSets>
    <FieldsFromWindow>0</FieldsFromWindow>
    <ReferenceKeyMode>2</ReferenceKeyMode>
    <EnableDDEServer>1</EnableDDEServer>
    <BestSumAsQuantity>0</BestSumAsQuantity>
    <ShowCpFirmName>0</ShowCpFirmName>
    <JdqCompatibility>3.10</JdqCompatibility>
    <SimpleTablesMenu>0</SimpleTablesMenu>
    <GrayPlusAddsPrice>1</GrayPlusAddsPrice>
    <SpaceTogglesBuySell>1</SpaceTogglesBuySell>
    <ModalDialogs>1</ModalDialogs>
    <MultipleOrderDialog>0</MultipleOrderDialog>
    <BlendInactiveOrders>0</BlendInactiveOrders>
    <BlendingValue>90</BlendingValue>
    <ShowCtxActions>1</ShowCtxActions>
    <CacheTables>0</CacheTables>
    <TransValidationFile>/data/validation.csv</TransValidationFile>
    <SlashInBrokerRef>1</SlashInBrokerRef>
    <CheckGWSlowdown>1</CheckGWSlowdown>
    <MyOrderbookPerUser>1</MyOrderbookPerUser>
  </Options>
  <Signals>
    <SoundOn value="1"/>
    <FlashOn value="0"/>
    <Replay value="1"/>
    <SoundWav text="ding.wav"/>
    <Params><Param Name="Board" text="CETS"/></Params>
    <SignalBCMsgs Remind="1" Startup="09:30:00" Interval="60">0</SignalBCMsgs>
  </Signals>
  <ShowInTitle>
    <const Id="UserId" Visible="1"/>
    <const Id="UserName" Visible="0"/>
    <const Id="UserRole" Visible="1"/>
    <const Id="ProfileName" Visible="1"/>
    <const Id="MarketName" Visible="1"/>
  </ShowInTitle>
  <Shaders><LifeTime value="30"/></Shaders>
  <OrderPacket>
    <DeleteExecuted value="0"/>
    <ExecuteAgain value="1"/>
    <AskConfirmation value="1"/>
    <ShowSuccess value="1"/>
    <CloseDone value="0"/>
    <ValidateParams value="1"/>
  </OrderPacket>
  <Boards><Board>CETS</Board><Board>FUTS</Board></Boards>
  <TrdAccTypeOverride><Code>C1</Code></TrdAccTypeOverride>
  <FirmFilter Enabled="1"><Firm>F2</Firm><Firm>F1</Firm></FirmFilter>
  <Once>1</Once>
  <Unavailable><Board>OLD</Board></Unavailable>
  <Additional><Param Name="Account" text="A1"/><Param Name="Qty" value="5" Enabled="0"/></Additional>
</profile>
)";

// Goes through a whole cycle: defaults, changed values written and read again, then the defaults
// once more, which takes the keys out of the file.
TEST_F(SettingsFiles, AnalyticsKeysWriteAndReadBack) {
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    TKQGlobals& globals = *manager->Globals();
    // No built-in host or token.
    EXPECT_TRUE(globals.AnalyticsServer.isEmpty());
    EXPECT_TRUE(globals.AnalyticsToken.isEmpty());
    EXPECT_EQ(globals.AnalyticsPort, 443);
    EXPECT_EQ(globals.AnalyticsInterval, 600000);
    EXPECT_EQ(globals.AnalyticsCacheSize, 500);
    EXPECT_EQ(globals.AnalyticsOptions, QStringLiteral("[AppStart,WindowActivated,Exception]"));
    globals.AnalyticsServer = QStringLiteral("https://127.0.0.1");
    globals.AnalyticsPort = 8443;
    globals.AnalyticsInterval = 60000;
    globals.AnalyticsCacheSize = 50;
    globals.AnalyticsOptions = QStringLiteral("[AppStart,Custom]");
    globals.AnalyticsToken = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
  } // saved when the manager goes
  // The file is parsed without the manager, so a key that was written and read under the same
  // wrong name would be noticed.
  const TXmlDocument written = TXmlDocument::LoadFromFile(Base() + QStringLiteral("/config.xml"));
  const TXmlNode options = written.DocumentElement().Child(QStringLiteral("options"));
  ASSERT_TRUE(options);
  EXPECT_EQ(options.Child(QStringLiteral("AnalyticsServer")).Text(),
            QStringLiteral("https://127.0.0.1"));
  EXPECT_EQ(options.Child(QStringLiteral("AnalyticsPort")).Text(), QStringLiteral("8443"));
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    TKQGlobals& globals = *manager->Globals();
    EXPECT_EQ(globals.AnalyticsServer, QStringLiteral("https://127.0.0.1"));
    EXPECT_EQ(globals.AnalyticsPort, 8443);
    EXPECT_EQ(globals.AnalyticsInterval, 60000);
    EXPECT_EQ(globals.AnalyticsCacheSize, 50);
    EXPECT_EQ(globals.AnalyticsOptions, QStringLiteral("[AppStart,Custom]"));
    EXPECT_EQ(globals.AnalyticsToken, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Back to the defaults: the keys leave the file.
    globals.AnalyticsServer.clear();
    // A value equal to its default is enough to drop the key at the next save; nothing is removed
    // from the XML by hand.
    globals.AnalyticsPort = 443;
    globals.AnalyticsInterval = 600000;
    globals.AnalyticsCacheSize = 500;
    globals.AnalyticsOptions = QStringLiteral("[AppStart,WindowActivated,Exception]");
    globals.AnalyticsToken.clear();
  }
  const TXmlDocument rewritten = TXmlDocument::LoadFromFile(Base() + QStringLiteral("/config.xml"));
  const TXmlNode cleared = rewritten.DocumentElement().Child(QStringLiteral("options"));
  for (const char* key : {"AnalyticsServer", "AnalyticsPort", "AnalyticsInterval",
                          "AnalyticsCacheSize", "AnalyticsOptions", "AnalyticsToken"})
    EXPECT_FALSE(cleared.Child(QLatin1String(key))) << key;
}

TEST_F(SettingsFiles, AnalyticsNumbersOutOfRangeKeepTheirDefaults) {
  struct TCase {
    const char* Port;
    const char* Interval;
    const char* CacheSize;
  };
  // The rows hold values that have to be refused: 0 and 65536 for the port, 0 and -1 for the
  // interval, and 2147483648, one more than a 32-bit signed integer holds, for the cache size.
  // "many" is the case of text that is no number.
  for (const TCase& c :
       {TCase{"0", "0", "0"}, TCase{"65536", "-1", "-5"}, TCase{"-443", "many", "2147483648"}}) {
    SCOPED_TRACE(c.Port);
    // The manager of the previous pass saves over this file when it goes at the end of the pass,
    // so the whole file is written anew each time.
    WriteBytes(Base() + QStringLiteral("/config.xml"),
               QByteArray("<config><options><AnalyticsPort>") + c.Port +
                   "</AnalyticsPort><AnalyticsInterval>" + c.Interval +
                   "</AnalyticsInterval><AnalyticsCacheSize>" + c.CacheSize +
                   "</AnalyticsCacheSize><AnalyticsServer>  stats.local  </AnalyticsServer>"
                   "</options></config>");
    auto manager = Manager();
    manager->SetFolder(Base());
    const TKQGlobals& globals = *manager->Globals();
    EXPECT_EQ(globals.AnalyticsPort, 443);
    EXPECT_EQ(globals.AnalyticsInterval, 600000);
    EXPECT_EQ(globals.AnalyticsCacheSize, 500);
    // The spaces around the stored text are cut off when it is read.
    EXPECT_EQ(globals.AnalyticsServer, QStringLiteral("stats.local"));
  }
}

TEST_F(SettingsFiles, ProfileReadsAndWritesBack) {
  // Has to exist before SetUserID, which loads the profile.
  WriteBytes(UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"), kProfileFixture);
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    manager->SetUserID(QStringLiteral("u1"));
    TKQProfile& profile = *manager->Profile();
    EXPECT_FALSE(profile.ShowUrgentMessages);
    EXPECT_FALSE(profile.ShowLayerCaptions);
    EXPECT_TRUE(profile.ModalDialogs);
    EXPECT_DOUBLE_EQ(profile.RefreshInterval, 2.5);
    EXPECT_EQ(profile.ReferenceKeyMode, 2);
    // The fixture has no key with this name, so the value has to be false without one.
    EXPECT_FALSE(profile.NamesInsteadOfIds);
    EXPECT_EQ(profile.BlendingValue, 90);
    EXPECT_TRUE(profile.CheckGWSlowdown);
    EXPECT_TRUE(profile.Signals().SoundOn);
    EXPECT_EQ(profile.Signals().SoundWav, QStringLiteral("ding.wav"));
    EXPECT_EQ(profile.Signals().Params().Get(QStringLiteral("Board")).AsString(),
              QStringLiteral("CETS"));
    // The element's text is the Enabled flag, 0 here, while the reminder's values are attributes:
    // Startup "09:30:00" becomes 9:30 and Interval "60" becomes 60.
    const TSignalItemSettings& item = *profile.Signals().SignalBCMsgs();
    EXPECT_FALSE(item.Enabled);
    EXPECT_TRUE(item.Remind);
    EXPECT_EQ(item.Startup, QTime(9, 30));
    EXPECT_EQ(item.Interval, 60);
    EXPECT_FALSE(profile.TitleConstants().Find(QStringLiteral("UserName"))->Visible);
    EXPECT_EQ(profile.Shaders().LifeTime, 30U);
    EXPECT_TRUE(profile.OrderPacketSettings().ShowSuccess);
    EXPECT_EQ(profile.SelectedBoards.Count(), 2);
    EXPECT_TRUE(profile.FirmFilterList.Enabled());
    EXPECT_TRUE(profile.SelectBoardsOnce());
    ASSERT_EQ(profile.AdditionalParams().Count(), 2);
    // Enabled="0" keeps the parameter in the list with its value, so both entries are counted
    // above.
    EXPECT_FALSE(profile.AdditionalParams().Find(QStringLiteral("Qty"))->Enabled());
    QFile::remove(UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"));
  } // saved when the manager goes
  EXPECT_EQ(FileDifference(UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"),
                           kProfileFixture),
            "");
}

TEST_F(SettingsFiles, ProfileDefaultsAndKeysWrittenOnlyWhenTheyDiffer) {
  // Options at the root (older files), a reminder that is off with other times, and
  // "ModalDialogs", which only the edition writes.
  WriteBytes(
      UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"),
      "<profile><ShowUrgentMessages>0</ShowUrgentMessages><RefreshInterval>fast</RefreshInterval>"
      "<Signals><SignalBCMsgs Remind=\"0\" Startup=\"08:00:00\" Interval=\"5\">1</SignalBCMsgs>"
      "</Signals></profile>");
  // Loading has to accept keys at the root and pass over what it cannot use: "fast" is no number,
  // so the interval stays at 1.0.
  auto manager = Manager();
  manager->SetFolder(Base());
  manager->SetUserID(QStringLiteral("u1"));
  TKQProfile& profile = *manager->Profile();
  EXPECT_FALSE(profile.ShowUrgentMessages);
  EXPECT_DOUBLE_EQ(profile.RefreshInterval, 1.0);
  EXPECT_TRUE(profile.ShowLayerCaptions);
  // Remind is 0, so the stored 08:00 and 5 are ignored and the defaults 17:00 and 900 apply.
  const TSignalItemSettings& item = *profile.Signals().SignalBCMsgs();
  EXPECT_EQ(item.Startup, QTime(17, 0));
  EXPECT_EQ(item.Interval, 900);
  manager->Save(true);
  const TXmlDocument saved =
      TXmlDocument::LoadFromFile(UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"));
  const TXmlNode options = saved.DocumentElement().Child(QStringLiteral("Options"));
  ASSERT_TRUE(options);
  // These still have their default values after the load, so the save leaves them out.
  for (const char* absent : {"ShowLayerCaptions", "CheckGWSlowdown", "ConfirmLongMessages",
                             "ThousandSeparators", "ShortFirmID", "MyOrderbookPerUser"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(options.Child(QString::fromLatin1(absent)));
  }
  // Read from the root, but written back under Options.
  EXPECT_EQ(options.Child(QStringLiteral("ShowUrgentMessages")).Text(), QStringLiteral("0"));
  const TXmlNode signal = saved.DocumentElement()
                              .Child(QStringLiteral("Signals"))
                              .Child(QStringLiteral("SignalBCMsgs"));
  // A reminder that is off writes neither its time nor its interval, which fits the load that
  // ignores them.
  EXPECT_FALSE(signal.HasAttribute(QStringLiteral("Startup")));
  EXPECT_FALSE(signal.HasAttribute(QStringLiteral("Interval")));
}

TEST_F(SettingsFiles, UnlistedCompatibilityVersionBecomesTheLastListed) {
  WriteBytes(Exe() + QStringLiteral("/compatibility.xml"),
             "<Compatibility><Tables><Table Name=\"ORDERS\" Version=\"3.00\"/>"
             "<Table Name=\"TRADES\" Version=\"3.10\"/></Tables></Compatibility>");
  const QString fileName = UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml");
  struct Case {
    const char* stored;
    QString loaded;
  };
  // 3.00 is listed and stays. 2.99 is not listed and becomes 3.10, the Version of the last Table,
  // and not 3.20, the default without a list.
  const Case cases[] = {{"3.00", QStringLiteral("3.00")}, {"2.99", QStringLiteral("3.10")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteBytes(fileName, QByteArray("<profile><Options><JdqCompatibility>") + c.stored +
                             "</JdqCompatibility></Options></profile>");
    auto manager = Manager();
    manager->SetFolder(Base());
    manager->SetUserID(QStringLiteral("u1"));
    EXPECT_EQ(manager->Profile()->JdqCompatibility, c.loaded);
  }
}

TEST_F(SettingsFiles, EmptiedAdditionalParametersLeaveNothingBehind) {
  const QString fileName = UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml");
  WriteBytes(fileName,
             "<profile><Additional><Param Name=\"Account\" text=\"A1\"/></Additional></profile>");
  auto manager = Manager();
  manager->SetFolder(Base());
  manager->SetUserID(QStringLiteral("u1"));
  ASSERT_EQ(manager->Profile()->AdditionalParams().Count(), 1);
  // Clearing the list has to take the whole Additional element out of the file, not leave an empty
  // one.
  manager->Profile()->AdditionalParams().Clear();
  manager->Save(true);
  EXPECT_FALSE(
      TXmlDocument::LoadFromFile(fileName).DocumentElement().Child(QStringLiteral("Additional")));
}

TEST_F(SettingsFiles, ValuesOfTheWrongTypeKeepTheirDefaults) {
  WriteBytes(
      UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"),
      "<profile><Options><BlendingValue>many</BlendingValue><CacheTables>perhaps</CacheTables>"
      "</Options><Signals><SoundOn value=\"loud\"/><FlashOn value=\"1\"/></Signals>"
      "<Shaders><LifeTime value=\"forever\"/></Shaders>"
      "<OrderPacket><ShowSuccess value=\"2026-01-01T00:00:00\"/><CloseDone "
      "value=\"1\"/></OrderPacket>"
      "</profile>");
  auto manager = Manager();
  manager->SetFolder(Base());
  manager->SetUserID(QStringLiteral("u1"));
  TKQProfile& profile = *manager->Profile();
  // Each wrong value falls back alone: "many" gives 111, "perhaps" gives true and "loud" gives
  // false, while FlashOn right after SoundOn is still read.
  EXPECT_EQ(profile.BlendingValue, 111);
  EXPECT_TRUE(profile.CacheTables);
  EXPECT_FALSE(profile.Signals().SoundOn);
  EXPECT_TRUE(profile.Signals().FlashOn);
  EXPECT_EQ(profile.Shaders().LifeTime, 2000U);
  // Stands after a value of the wrong type in the same section, so reading has to go on past the
  // bad one.
  EXPECT_TRUE(profile.OrderPacketSettings().CloseDone);
}

TEST_F(SettingsFiles, LayerCaptionsDefaultComesFromTheFirstLayout) {
  WriteBytes(
      UserFolder(QStringLiteral("u1")) + QStringLiteral("layout.xml"),
      "<layouts><Layout Name=\"a\" Mode=\"\" Type=\"custom\"><Desktop><Bars LayerCaptions=\"0\"/>"
      "</Desktop></Layout></layouts>");
  auto manager = Manager();
  manager->SetFolder(Base());
  manager->SetUserID(QStringLiteral("u1"));
  // The profile has no value of its own here, so it takes LayerCaptions="0" from the layout
  // instead of the usual true. For this, layout.xml has to be in place before SetUserID.
  EXPECT_FALSE(manager->Profile()->ShowLayerCaptions);
}

TEST_F(SettingsFiles, ModalDialogsOfTheBaseProfileVanishAtTheNextSave) {
  tt_test::TempFolder temp("tt-settings");
  // A plain TSettingsManager is enough here: the profile is attached by hand after the user is
  // set, and the manager frees it.
  TSettingsManager manager(true);
  manager.SetFolder(Q(temp.Path()));
  manager.SetUserID(QStringLiteral("u"));
  const QString fileName = Q(temp.Path()) + QStringLiteral("/Profiles/u/profile.xml");
  WriteBytes(fileName, "<profile><Options><ModalDialogs>1</ModalDialogs></Options></profile>");
  auto* profile = new TTarvoProfile;
  profile->SetManager(&manager);
  // The base profile reads the value but does not write it, so one save is enough to lose it from
  // the file.
  EXPECT_TRUE(profile->ModalDialogs);
  profile->Save();
  const TXmlDocument saved = TXmlDocument::LoadFromFile(fileName);
  EXPECT_FALSE(saved.DocumentElement()
                   .Child(QStringLiteral("Options"))
                   .Child(QStringLiteral("ModalDialogs")));
}

// ONLY_OPTIONS has options without parameters, and ZZZ has parameters without options. Either one
// must therefore be enough for a transaction to be written.
const QByteArray kParamsFixture = R"(<?xml version="1.0" encoding="windows-1251"?>
<storage>
  <Transaction Name="NEW_ORDER" Options="[AlternativeSecuritySelectionMode]">
    <Params>
      <Param Name="PRICE" value="1.5"/>
      <Param Name="BUYSELL" text="B"><Relate value="1"/></Param>
    </Params>
  </Transaction>
  <Transaction Name="ONLY_OPTIONS" Options="[AlternativeSecuritySelectionMode]"/>
  <Transaction Name="ZZZ" Options="[]">
    <Params><Param Name="A"><Items><Item text="x"/><Item text="y" visible="0"/></Items></Param></Params>
  </Transaction>
</storage>
)";

TEST_F(SettingsFiles, StoredParametersReadAndWriteBack) {
  WriteBytes(UserFolder(QStringLiteral("u1")) + QStringLiteral("params.xml"), kParamsFixture);
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    manager->SetUserID(QStringLiteral("u1"));
    TTarvoStorage& storage = *manager->Storage();
    ASSERT_EQ(storage.Count(), 3);
    EXPECT_EQ(storage.GetName(1), QStringLiteral("ONLY_OPTIONS"));
    TTarvoStorageItem& order = storage.Find(QStringLiteral("new_order")); // ASCII case ignored
    EXPECT_TRUE(order.HasOption(tsoAlternativeSecuritySelectionMode));
    ASSERT_TRUE(order.Params());
    // The Relate child with the value 1 is read as prNE, and saving has to produce the same
    // element again.
    EXPECT_EQ(order.Params()->Find(QStringLiteral("BUYSELL"))->Relation(), prNE);
    EXPECT_EQ(
        storage.Find(QStringLiteral("ZZZ")).Params()->Find(QStringLiteral("A"))->Items()->Count(),
        2);
    storage.Find(QStringLiteral("EMPTY")); // made on demand, never written
    // The count goes from 3 to 4 because Find adds the item. The file comparison below shows that
    // an item with neither options nor parameters is left out.
    EXPECT_EQ(storage.Count(), 4);
    QFile::remove(UserFolder(QStringLiteral("u1")) + QStringLiteral("params.xml"));
  }
  EXPECT_EQ(FileDifference(UserFolder(QStringLiteral("u1")) + QStringLiteral("params.xml"),
                           kParamsFixture),
            "");
}

// Secret parameters (a password, a PIN) are dropped when stored, whether a dialog stores its
// last parameters or they come from a file written before: none reaches "params.xml".
TEST_F(SettingsFiles, StoredParametersKeepNoSecret) {
  const QString fileName = UserFolder(QStringLiteral("u1")) + QStringLiteral("params.xml");
  WriteBytes(fileName, R"(<storage><Transaction Name="OLD" Options="[]"><Params>
      <Param Name="PIN" text="1234"/><Param Name="PRICE" value="2"/></Params></Transaction></storage>)");
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    manager->SetUserID(QStringLiteral("u1"));
    TTarvoStorage& storage = *manager->Storage();
    ASSERT_TRUE(storage.Find(QStringLiteral("OLD")).Params());
    // Dropped while loading, so the value is already gone from memory before anything is saved.
    EXPECT_FALSE(storage.Find(QStringLiteral("OLD")).Params()->Find(QStringLiteral("PIN")));
    TRvsParams params;
    params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    params.Add(QStringLiteral("NEWPW"), Variant(QStringLiteral("hunter2")));
    params.Add(QStringLiteral("Password"), Variant(QStringLiteral("hunter3")));
    params.Add(QStringLiteral("QUANTITY"), Variant(int32_t(5)));
    storage.Find(QStringLiteral("NEW_ORDER")).SetParams(params);
    const TRvsParams* kept = storage.Find(QStringLiteral("NEW_ORDER")).Params();
    ASSERT_TRUE(kept);
    // Of the four parameters added, NEWPW and Password are refused, and SECCODE and QUANTITY
    // remain.
    EXPECT_EQ(kept->Count(), 2);
    EXPECT_TRUE(kept->Find(QStringLiteral("SECCODE")));
    EXPECT_TRUE(kept->Find(QStringLiteral("QUANTITY")));
    storage.Save();
  }
  // Read after the manager is gone, so both the explicit save and the one at its end are covered.
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_TRUE(written.contains("USD000UTSTOM")) << written.toStdString();
  // The raw text is searched, so a value that ended up in some other element would be found too.
  // PIN is searched with its quotes, the way a Name attribute would hold it.
  for (const char* secret : {"hunter2", "hunter3", "1234", "NEWPW", "\"PIN\""})
    EXPECT_FALSE(written.contains(secret)) << secret << " in " << written.toStdString();
}

TEST_F(SettingsFiles, LayoutsTemplatesAndFilters) {
  auto manager = Manager();
  manager->SetFolder(Base());
  manager->SetUserID(QStringLiteral("u1"));
  TTarvoLayouts& layouts = *manager->Layouts();
  // A layout belongs to the mode that is set when Find creates it: Day and Last go to currency,
  // Night goes to other.
  layouts.SetMode(QStringLiteral("currency"));
  layouts.Find(QStringLiteral("Day"), QStringLiteral("custom"), true)
      .AppendChild(QStringLiteral("Desktop"));
  layouts.Find(QStringLiteral("Last"), QStringLiteral("session"), true);
  layouts.SetMode(QStringLiteral("other"));
  layouts.Find(QStringLiteral("Night"), QStringLiteral("custom"), true);
  // In mode other only Night counts. The empty mode spans both modes, yet its count is 2 and not
  // 3, because Last has the type session and the count takes the custom layouts.
  EXPECT_EQ(layouts.Count(), 1);
  layouts.SetMode(QString());
  EXPECT_EQ(layouts.Count(), 2);
  layouts.SetMode(QStringLiteral("currency"));
  EXPECT_EQ(layouts.Enum(), QStringList{QStringLiteral("Day")});
  // Night exists, but in mode other, so it is not found from currency and nothing is dropped.
  EXPECT_FALSE(layouts.Drop(QStringLiteral("Night")));

  TTarvoTemplates& templates = *manager->Templates();
  templates.Find(QStringLiteral("ORDERS"), QStringLiteral("o1"), TTarvoTemplates::kDefaultName,
                 true);
  templates.Find(QStringLiteral("ORDERS"), QStringLiteral("o1"), QStringLiteral("Mine"), true);
  templates.SetDefaultTemplate(QStringLiteral("ORDERS"), QStringLiteral("o1"),
                               QStringLiteral("Mine"));
  // The table name becomes an XML element name, as ORDERS does in template.xml, so text that
  // cannot be one is refused when the template would be created.
  EXPECT_THROW(
      templates.Find(QStringLiteral("1 bad<"), QStringLiteral("x"), QStringLiteral("y"), true),
      EAssertionFailed);

  TTarvoFilters& filters = *manager->Filters();
  filters.Find(QStringLiteral("o1"), TTarvoFilters::kDefaultName, true)
      .SetAttribute(QStringLiteral("x"), QStringLiteral("1"));
  // Made and dropped before the save, so it must not come back in the second manager.
  filters.Find(QStringLiteral("o1"), QStringLiteral("Gone"), true);
  EXPECT_TRUE(filters.Drop(QStringLiteral("o1"), QStringLiteral("Gone")));

  manager->Save(true);
  // The second manager reads the files while the first one still lives. That is why the explicit
  // Save above is needed: the save at the end of the first manager would come too late.
  auto again = Manager();
  again->SetFolder(Base());
  again->SetUserID(QStringLiteral("u1"));
  again->Layouts()->SetMode(QStringLiteral("currency"));
  EXPECT_EQ(again->Layouts()->Enum(), QStringList{QStringLiteral("Day")});
  EXPECT_EQ(again->Layouts()->Enum(QStringLiteral("session")), QStringList{QStringLiteral("Last")});
  // The Desktop child was added before the save, so this shows that a layout's content is stored
  // and not just its name.
  EXPECT_TRUE(again->Layouts()->Find(QStringLiteral("Day")).Child(QStringLiteral("Desktop")));
  EXPECT_EQ(again->Templates()->Enum(QStringLiteral("ORDERS"), QStringLiteral("o1")),
            QStringList({TTarvoTemplates::kDefaultName, QStringLiteral("Mine")}));
  EXPECT_EQ(again->Templates()->DefaultTemplate(QStringLiteral("ORDERS"), QStringLiteral("o1")),
            QStringLiteral("Mine"));
  EXPECT_TRUE(again->Templates()->Enum(QStringLiteral("ORDERS"), QStringLiteral("o2")).isEmpty());
  EXPECT_EQ(again->Filters()->Enum(QStringLiteral("o1")), QStringList{TTarvoFilters::kDefaultName});
  EXPECT_EQ(again->Filters()
                ->Find(QStringLiteral("o1"), TTarvoFilters::kDefaultName)
                .Attribute(QStringLiteral("x")),
            QStringLiteral("1"));
}

// Desktop names are the user's text and the type is an identifier: neither depends on case,
// so saving "morning" over "Morning" replaces it instead of adding a second desktop.
TEST(LayoutStore, FindsAndDropsWithoutRegardToCase) {
  // The store works without a manager, so this test needs neither files nor the fixture.
  TTarvoLayouts layouts;
  const TXmlNode morning = layouts.Find(QStringLiteral("Morning"), QStringLiteral("custom"), true);
  const TXmlNode day = layouts.Find(QStringLiteral("День"), QStringLiteral("custom"), true);
  const TXmlNode session = layouts.Find(QString(), QStringLiteral("session"), true);
  struct Case {
    QString name;
    QString type;
    TXmlNode expected;
  };
  // The Cyrillic entry shows that the comparison folds more than ASCII letters. An empty TXmlNode
  // means not found: here for the right name with the wrong type and for a name one letter short.
  const Case cases[] = {
      {QStringLiteral("morning"), QStringLiteral("custom"), morning},
      {QStringLiteral("MORNING"), QStringLiteral("Custom"), morning},
      {QStringLiteral("дЕНЬ"), QStringLiteral("custom"), day},
      {QString(), QStringLiteral("SESSION"), session},
      {QStringLiteral("Morning"), QStringLiteral("session"), TXmlNode()},
      {QStringLiteral("Mornin"), QStringLiteral("custom"), TXmlNode()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + "/" + c.type.toStdString());
    EXPECT_EQ(layouts.Find(c.name, c.type, false), c.expected);
  }
  // The last argument asks for a layout to be made if needed, but the existing node is returned
  // and the count stays at 2. The session layout is not part of that count.
  EXPECT_EQ(layouts.Find(QStringLiteral("mORNING"), QStringLiteral("custom"), true), morning);
  EXPECT_EQ(layouts.Count(), 2);
  EXPECT_TRUE(layouts.Drop(QStringLiteral("день")));
  EXPECT_EQ(layouts.Enum(), QStringList{QStringLiteral("Morning")});
}

TEST_F(SettingsFiles, LayoutTemplateAndFilterFilesReadAndWriteBack) {
  // Only the read step differs between the files: it checks the loaded manager before the save,
  // and the rest of the round trip is shared.
  struct Case {
    const char* file;
    QByteArray fixture;
    std::function<void(TKQSettingsManager&)> read;
  };
  const Case cases[] = {
      {"layout.xml",
       R"(<layouts>
            <Layout Name="Day" Mode="currency" Type="custom"><Desktop><Bars LayerCaptions="1"/></Desktop></Layout>
            <Layout Name="Last" Mode="currency" Type="session"><Desktop/></Layout>
          </layouts>)",
       [](TKQSettingsManager& manager) {
         manager.Layouts()->SetMode(QStringLiteral("currency"));
         // Both layouts have the mode currency, but Last is a session, so the count is 1.
         EXPECT_EQ(manager.Layouts()->Count(), 1);
         EXPECT_TRUE(manager.Layouts()->Find(QStringLiteral("Last"), QStringLiteral("session")));
       }},
      {"template.xml",
       R"(<templates>
            <ORDERS Code="o1"><Template Name="DefaultTemplate" Default="0"><Columns a="1"/></Template>
              <Template Name="Mine" Default="1"/></ORDERS>
            <TRADES Code="t1"><Template Name="DefaultTemplate" Default="1"/></TRADES>
          </templates>)",
       [](TKQSettingsManager& manager) {
         // The Default="1" attribute decides, so Mine is the answer although DefaultTemplate comes
         // first.
         EXPECT_EQ(
             manager.Templates()->DefaultTemplate(QStringLiteral("ORDERS"), QStringLiteral("o1")),
             QStringLiteral("Mine"));
         EXPECT_TRUE(manager.Templates()
                         ->Find(QStringLiteral("ORDERS"), QStringLiteral("o1"),
                                TTarvoTemplates::kDefaultName)
                         .Child(QStringLiteral("Columns")));
       }},
      {"filters.xml",
       R"(<filters>
            <Table Code="o1"><Filter Name="DefaultFilters"><Params><Param Name="A" text="x"/></Params></Filter></Table>
          </filters>)",
       [](TKQSettingsManager& manager) {
         EXPECT_EQ(manager.Filters()->Enum(QStringLiteral("o1")),
                   QStringList{TTarvoFilters::kDefaultName});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString fileName = UserFolder(QStringLiteral("u1")) + QString::fromLatin1(c.file);
    WriteBytes(fileName, c.fixture);
    {
      auto manager = Manager();
      manager->SetFolder(Base());
      manager->SetUserID(QStringLiteral("u1"));
      c.read(*manager);
      QFile::remove(fileName);
    }
    EXPECT_EQ(FileDifference(fileName, c.fixture), "");
  }
}

// A fixture can do without the XML declaration: it is compared as a tree, and the declaration is
// checked just on the written file.
const QByteArray kRiskFixture = R"(<config>
  <options>
    <Language>English</Language><LastUser/><ConfirmQuit>1</ConfirmQuit><AutoLogon>1</AutoLogon>
    <AnalyticsID>{6f1c2a3b-1111-4222-8333-944455556666}</AnalyticsID>
    <AnalyticsEnabled>1</AnalyticsEnabled><SyncKQTime>0</SyncKQTime><OfflineDir/>
  </options>
  <network name="Main" active="True">
    <lokt broadcast="127.0.0.1:5001" server="srv" service="svc" active="True"/>
    <risk>
      <lokt broadcast="127.0.0.1:5101" server="risk-srv" service="risk-svc"/>
      <bridge hosts="localhost:7200" server="risk-bridge" Encrypt.CAFile="/etc/tarvo/risk.pem"/>
    </risk>
  </network>
</config>
)";

TEST_F(SettingsFiles, ClearingEndpointsWhileTheClearingEngineIsInUse) {
  // Has to be set before SetFolder loads the config with the risk endpoints. SetUp of the next
  // test clears it.
  KQClearingInUse() = true;
  WriteBytes(Base() + QStringLiteral("/config.xml"), kRiskFixture);
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    // Main is the network marked active, so Current() is the one with the risk element.
    const TKQConnection& main = *manager->Globals()->Connections().Current();
    EXPECT_EQ(main.Risk.LOKT.Server, QStringLiteral("risk-srv"));
    EXPECT_EQ(main.Risk.Bridge.Crypto().CAFile, QStringLiteral("/etc/tarvo/risk.pem"));
    QFile::remove(Base() + QStringLiteral("/config.xml"));
  }
  EXPECT_EQ(FileDifference(Base() + QStringLiteral("/config.xml"), kRiskFixture), "");
}

TEST_F(SettingsFiles, DatasetsMoveOutOfTheProfileOnce) {
  WriteBytes(UserFolder(QStringLiteral("u1")) + QStringLiteral("profile.xml"),
             "<profile><ValueSets><ValueSet Name=\"a\"><V>1</V></ValueSet><ValueSet "
             "Name=\"b\"/></ValueSets></profile>");
  const QString fileName = UserFolder(QStringLiteral("u1")) + QStringLiteral("datasets.xml");
  {
    auto manager = Manager();
    manager->SetFolder(Base());
    manager->SetUserID(QStringLiteral("u1"));
    // No datasets.xml exists yet, so the two sets come from the old place in the profile. They go
    // to their own file when the manager ends.
    EXPECT_EQ(manager->Datasets()->ValueSets().ChildCount(), 2);
  }
  EXPECT_EQ(FileDifference(fileName, "<datasets><ValueSets><ValueSet Name=\"a\"><V>1</V></ValueSet>"
                                     "<ValueSet Name=\"b\"/></ValueSets></datasets>"),
            "");
  // From now on the file is the one that counts.
  WriteBytes(fileName, "<datasets><ValueSets><ValueSet Name=\"c\"/></ValueSets></datasets>");
  auto manager = Manager();
  manager->SetFolder(Base());
  manager->SetUserID(QStringLiteral("u1"));
  // One set, c, and not the two from before: once datasets.xml exists, the sets of the profile are
  // not taken again.
  EXPECT_EQ(manager->Datasets()->ValueSets().ChildCount(), 1);
  // A special path makes the datasets read-only, so CanSave answers false from then on.
  manager->Datasets()->SetSpecialPath(Q(fTemp.Path()) + QStringLiteral("/admin"));
  EXPECT_TRUE(manager->Datasets()->ReadOnly());
  EXPECT_FALSE(manager->Datasets()->CanSave(false));
}

TEST_F(SettingsFiles, ApplicationDataFolderTitleAndTestBuild) {
  const QString home = Q(fTemp.Path()) + QStringLiteral("/home-config/");
  {
    auto manager = Manager();
    // The folder is made from the id. What follows the first space is cut at the hyphen, giving
    // Trade, unless the second argument is true, which keeps Trade-Currency.
    manager->SetApplicationID(QStringLiteral("TARVO Trade-Currency"));
    EXPECT_FALSE(IsTestVersion());
    EXPECT_FALSE(IsDemoMode());
    EXPECT_EQ(manager->ApplicationID(), QStringLiteral("TARVO Trade-Currency"));
    EXPECT_EQ(manager->ApplicationTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(manager->GetAppDataFolder(upfRoaming), home + QStringLiteral("TARVO/Trade/"));
    EXPECT_EQ(manager->GetAppDataFolder(upfRoaming, true),
              home + QStringLiteral("TARVO/Trade-Currency/"));
    // A hyphen ends the first word just as a space does, and the top folder does not follow that
    // word: "vorn" does not appear in the path.
    manager->SetApplicationID(QStringLiteral("vorn-Desk"));
    EXPECT_EQ(manager->GetAppDataFolder(upfRoaming), home + QStringLiteral("TARVO/Desk/"));
    manager->SetUserID(QStringLiteral("u/1"));
    // User ids become folder names by the same replacement as for the profile folder: "u/1" gives
    // "u_1", and ".." gives two underscores, so it cannot lead one level up.
    EXPECT_EQ(manager->RvsCacheFolder(), home + QStringLiteral("TARVO/Desk/Profiles/u_1/RVS/"));
    EXPECT_EQ(manager->GlobalCacheFolder(QStringLiteral("..")),
              home + QStringLiteral("TARVO/Desk/Profiles/__/Tables/"));
  }
  // The presence of version.dat in the program folder makes this a test version. It is written
  // before the manager is made, because the flags checked next are already set by then.
  std::ofstream((Exe() + QStringLiteral("/version.dat")).toStdString()) << "1";
  auto manager = Manager({QStringLiteral("/Demo")});
  EXPECT_TRUE(IsTestVersion());
  EXPECT_TRUE(IsDemoMode());
  manager->SetApplicationID(QStringLiteral("TARVO Trade-Currency"));
  EXPECT_EQ(manager->ApplicationID(), QStringLiteral("TARVO Trade-Currency (test)"));
  EXPECT_EQ(manager->GetAppDataFolder(upfRoaming), home + QStringLiteral("TARVO/Trade (test)/"));
  EXPECT_EQ(manager->GetAppDataFolder(upfRoaming, true),
            home + QStringLiteral("TARVO/Trade-Currency (test)/"));
  EXPECT_TRUE(manager->ApplicationTitle().endsWith(QStringLiteral(" (test version)")));
  // With the flags set the effective value is off, although the same call gives true in a normal
  // run with default settings.
  EXPECT_FALSE(manager->Globals()->EffectiveAnalyticsEnabled());
}

// A manager that is not a TKQSettingsManager, complete enough for a factory to make it. It has no
// globals or profile to offer, as the test only needs KQSettings to refuse it.
class TOtherManager : public TTarvoSettingsManager {
 public:
  TOtherManager()
      : TTarvoSettingsManager(true, QStringLiteral("/nonexistent"), {QStringLiteral("x")}) {}

 protected:
  TTarvoGlobals* GetGlobals() override { return nullptr; }
  TTarvoProfile* GetProfile() override { return nullptr; }
};

TEST_F(SettingsFiles, ProgramWideManagerIsTypeChecked) {
  SetSettingsManagerFactory([] { return std::make_unique<TOtherManager>(); });
  // The factory's manager has the wrong type for KQSettings, which answers with an exception and
  // not with a badly cast pointer.
  EXPECT_THROW(KQSettings(), EAssertionFailed);
  // Drops what the first factory made, so that the next call asks the new factory.
  FreeSettingsManager();
  SetSettingsManagerFactory([this] { return Manager(); });
  EXPECT_NE(KQSettings(), nullptr);
  EXPECT_EQ(KQSettings(), SettingsManager());
  // The factory captures this, and its manager works in the fixture's folders, so both have to go
  // before the fixture does.
  FreeSettingsManager();
  SetSettingsManagerFactory({});
}

} // namespace

namespace {

// A switch's value is the argument after it: "-" or "/" and the name in any case; the program
// itself is never a switch, and a switch given last has no value.
TEST(CommandLine, TheValueAfterASwitch) {
  struct Case {
    QStringList arguments;
    const char* value;
  };
  // With the switch given twice the first value, b.xml, wins. A value may hold a space because it
  // is one argument. The name has to match whole, so "-layouts" does not count, and neither does
  // the bare word without its sign.
  const Case cases[] = {
      {{"tradeterm", "-layout", "/tmp/a.xml"}, "/tmp/a.xml"},
      {{"tradeterm", "/LAYOUT", "b.xml", "-layout", "c.xml"}, "b.xml"},
      {{"tradeterm", "-nss", "-Layout", "d e.xml"}, "d e.xml"},
      {{"tradeterm", "-layout"}, ""},
      {{"-layout", "x.xml"}, ""},
      {{"tradeterm", "-layouts", "x.xml"}, ""},
      {{"tradeterm", "layout", "x.xml"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    // A missing switch and one without a value give the same empty text, so a caller cannot tell
    // them apart.
    EXPECT_EQ(CommandLineSwitchValue(c.arguments, u"layout"), QString::fromUtf8(c.value));
  }
}

} // namespace
