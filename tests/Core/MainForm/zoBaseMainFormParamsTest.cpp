#include "Core/MainForm/zoBaseMainFormParams.h"

#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteText(const QString& fileName, const QByteArray& text) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QStringList Names(const QStringList& params) {
  QStringList names;
  for (const QString& line : params)
    names << line.left(line.indexOf(u'='));
  return names;
}

class ConnectBlock : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fTemp.isValid());
    fEnv.UserLogFolder = fTemp.filePath(QStringLiteral("logs/TRADER1")) + u'/';
    fEnv.ExeFolder = fTemp.path();
    fEnv.AppDataFolder = fTemp.path() + u'/';
    fEnv.Feedback = QStringLiteral("tradeterm 1.0 x64");
    fEnv.Language = QStringLiteral("en");
    fEdition.TradeInterface = QStringLiteral("IFC_TradeXX");
    fEdition.RiskInterface = QStringLiteral("IFC_TradeXXR");
    fLogon.User = QStringLiteral("TRADER1");
    fLogon.Password = QStringLiteral("secret");
    fProfile.Ulso.LOKT.Server = QStringLiteral("SRV");
    fProfile.Ulso.LOKT.Service = QStringLiteral("127.0.0.1:15005");
    fProfile.Ulso.LOKT.Broadcast.clear();
    fProfile.Ulso.LOKT.PrefBroadcast.clear();
  }

  void UseParamFile(const QByteArray& text) {
    fEnv.ParamFile = fTemp.filePath(QStringLiteral("tradeterm.ini"));
    WriteText(fEnv.ParamFile, text);
  }

  TConnectBlock Build() { return BuildConnectBlock(fLogon, fProfile, fEdition, fEnv); }

  QTemporaryDir fTemp;
  TConnectLogon fLogon;
  TKQConnection fProfile;
  TMainEditionConfig fEdition;
  TConnectEnvironment fEnv;
};

TEST_F(ConnectBlock, DirectConnectionWithoutParamFileHasTheFixedOrder) {
  const TConnectBlock block = Build();
  EXPECT_EQ(Names(block.Params),
            (QStringList{"Accept", "PacketSize", "Transport", "JumboSize", "Interface", "Logging",
                         "LogFolder", "Server", "Service", "CacheFolder", "UserId", "Password",
                         "Feedback", "Language"}));
  EXPECT_EQ(ParamValue(block.Params, "Accept"), "NewStructure,AutoUpdate,CompactTraffic");
  EXPECT_EQ(ParamValue(block.Params, "PacketSize"), "60000");
  EXPECT_EQ(ParamValue(block.Params, "Transport"), "Orvane");
  EXPECT_EQ(ParamValue(block.Params, "JumboSize"), "2");
  EXPECT_EQ(ParamValue(block.Params, "Interface"), "IFC_TradeXX");
  EXPECT_EQ(ParamValue(block.Params, "Logging"), "0,0");
  EXPECT_EQ(ParamValue(block.Params, "LogFolder"), fEnv.UserLogFolder);
  EXPECT_EQ(ParamValue(block.Params, "CacheFolder"), fEnv.AppDataFolder + "IfaceCache");
  EXPECT_FALSE(block.LoggingTurnedOn);
  EXPECT_EQ(block.Offline, ofNone);
  EXPECT_TRUE(block.RiskOverrides.empty());
  // The log folder is made only when logging is on.
  EXPECT_FALSE(QDir(fEnv.UserLogFolder).exists());
}

TEST_F(ConnectBlock, BridgeConnectionCarriesHostsAndTimeout) {
  fProfile.Kind = dllBridge;
  fProfile.Ulso.Bridge.Hosts = QStringLiteral("127.0.0.1:15006");
  fProfile.Ulso.Bridge.Server = QStringLiteral("BRIDGE");
  fEdition.SoftwareID = QStringLiteral("TT-1");
  const TConnectBlock block = Build();
  EXPECT_EQ(Names(block.Params),
            (QStringList{"Accept", "PacketSize", "Transport", "JumboSize", "Interface", "Logging",
                         "LogFolder", "Host", "Server", "Timeout", "UserId", "Password", "Feedback",
                         "Language", "SoftwareID"}));
  EXPECT_EQ(ParamValue(block.Params, "Host"), "127.0.0.1:15006");
  EXPECT_EQ(ParamValue(block.Params, "Timeout"), "60000");
}

TEST_F(ConnectBlock, ParamFileLinesKeptOrOverruled) {
  struct Case {
    const char* file;
    const char* name;
    const char* value; // nullptr: no such line
  };
  const Case cases[] = {
      {"[LOKT]\nPacketSize=30000\n", "PacketSize", "30000"},
      {"[LOKT]\nTransport=Plain\nJumboSize=7\n", "Transport", "Plain"},
      {"[LOKT]\nTransport=Plain\nJumboSize=7\n", "JumboSize", "7"},
      {"[LOKT]\nAccept=Old\n", "Accept", "NewStructure,AutoUpdate,CompactTraffic"},
      {"[LOKT]\nInterface=IFC_Other\n", "Interface", "IFC_TradeXX"},
      {"[LOKT]\nIfaceName=IFC_Other\n", "IfaceName", nullptr},
      {"[KQAP]\nPacketSize=30000\n", "PacketSize", "60000"},
      {"; comment\n[lokt]\r\nTimeout = 5\r\n", "Timeout", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UseParamFile(c.file);
    const TConnectBlock block = Build();
    if (c.value)
      EXPECT_EQ(ParamValue(block.Params, c.name), c.value);
    else
      EXPECT_LT(IndexOfParam(block.Params, c.name), 0);
  }
}

TEST(ParamFile, LinesWithoutANameAreNoParameters) {
  // Blanks of any kind before "=" leave no name: such lines must not reach the block.
  const QByteArray file("[LOKT]\n  =x\n\f=y\n\t = z\nA=1\n=w\n");
  EXPECT_EQ(ParamFileSectionLines(file, QStringLiteral("LOKT")), QStringList{"A=1"});
}

TEST_F(ConnectBlock, EmptyPacketSizeKeepsItsLineAndGetsTheDefault) {
  UseParamFile("[LOKT]\nPacketSize=\n");
  const TConnectBlock block = Build();
  EXPECT_EQ(block.Params.count("PacketSize="), 1);
  EXPECT_EQ(block.Params.count("PacketSize=60000"), 1);
}

TEST_F(ConnectBlock, LoggingFromParamFileTurnsLoggingOn) {
  UseParamFile("[LOKT]\nLogging=1,1\n");
  const TConnectBlock block = Build();
  EXPECT_TRUE(block.LoggingTurnedOn);
  EXPECT_EQ(ParamValue(block.Params, "Logging"), "1,1");
  EXPECT_EQ(ParamValue(block.Params, "LogLevel"), "30");

  fEnv.ParamFile.clear();
  fLogon.TurnOnLogging = true;
  EXPECT_EQ(ParamValue(Build().Params, "Logging"), "4,2");
}

TEST_F(ConnectBlock, LogFolderIsMadeFullWithTrailingSeparator) {
  UseParamFile("[LOKT]\nLogFolder=\n");
  fEnv.ExeFolder = fTemp.path() + "/bin/../bin";
  const TConnectBlock block = Build();
  EXPECT_EQ(block.LoggingFolder, fTemp.path() + "/bin/");
  EXPECT_EQ(ParamValue(block.Params, "LogFolder"), block.LoggingFolder);
  // Written back in place.
  EXPECT_EQ(IndexOfParam(block.Params, "LogFolder"), 0);
}

TEST_F(ConnectBlock, ClearingGetsItsOverridesAndPrefixes) {
  fEnv.ClearingEnabled = true;
  fEdition.TradeVersion = 56;
  fEdition.RiskVersion = 56;
  fProfile.Risk.LOKT.Server = QStringLiteral("RSRV");
  fProfile.Risk.LOKT.Service.clear();
  fProfile.Risk.LOKT.Broadcast.clear();
  fProfile.Risk.LOKT.PrefBroadcast.clear();
  const TConnectBlock block = Build();
  EXPECT_EQ(ParamValue(block.Params, "LogPrefix"), "KQ_");
  const std::vector<TConnectOverride> expected = {{"Server", "", false},
                                                  {"Service", "", false},
                                                  {"Broadcast", "", false},
                                                  {"PrefBroadcast", "", false},
                                                  {"Host", "", false},
                                                  {"Server", "RSRV", false},
                                                  {"Interface", "IFC_Trade56R", false},
                                                  {"Password", "", false},
                                                  {"LogPrefix", "RE_", false}};
  EXPECT_EQ(block.RiskOverrides, expected);

  fEnv.ClearingEnabled = false;
  EXPECT_LT(IndexOfParam(Build().Params, "LogPrefix"), 0);
  fEnv.HasAuxiliaryConnections = true;
  EXPECT_EQ(ParamValue(Build().Params, "LogPrefix"), "KQ_");
}

TEST_F(ConnectBlock, EmptyPasswordStillWritesItsLine) {
  fLogon.Password.clear();
  EXPECT_EQ(Build().Params.count("Password="), 1);
}

TEST_F(ConnectBlock, LineBreaksAndNulAreRefusedWithoutShowingTheValue) {
  struct Case {
    const char* what;
    QString TConnectLogon::*field;
    QString value;
  };
  const Case cases[] = {
      {"user LF", &TConnectLogon::User, QStringLiteral("TRADER1\nPassword=x")},
      {"user CR", &TConnectLogon::User, QStringLiteral("TRADER1\r")},
      {"password NUL", &TConnectLogon::Password,
       QStringLiteral("se") + QChar(0) + QStringLiteral("cret")},
      {"password LF", &TConnectLogon::Password, QStringLiteral("se\ncret")},
      {"profile LF", &TConnectLogon::Profile, QStringLiteral("Demo\nX")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TConnectLogon logon = fLogon;
    logon.*c.field = c.value;
    try {
      BuildConnectBlock(logon, fProfile, fEdition, fEnv);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains("line break")) << e.what();
      EXPECT_FALSE(e.Message().contains("cret"));
    }
  }
  TKQConnection badServer;
  badServer.Ulso.LOKT.Server = QStringLiteral("SRV\nInterface=IFC_X");
  EXPECT_THROW(BuildConnectBlock(fLogon, badServer, fEdition, fEnv), Exception);

  UseParamFile(QByteArray("[LOKT]\nTransport=Or\rvane\n"));
  EXPECT_THROW(Build(), Exception);
  UseParamFile(QByteArray("[LOKT]\nTransport=Or\0vane\n", 22));
  EXPECT_THROW(Build(), Exception);
}

TEST(InterfaceNames, MadeFromFamiliesVersionsAndSuffix) {
  struct Case {
    const char* name;
    int version;
    const char* suffix;
    const char* expected;
  };
  const Case cases[] = {
      {"IFC_TradeXX", -1, "", "IFC_TradeXX"},    {"IFC_TradeXX", 56, "", "IFC_Trade56"},
      {"IFC_TradeXXR", 56, "R", "IFC_Trade56R"}, {"ifc_riskZZ", 3, "", "IFC_Risk3"},
      {"MyIface", 7, "R", "MyIface7R"},          {"IFC_Clear", 0, "", "IFC_Clear0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeInterfaceName(c.name, c.version, c.suffix), c.expected);
  }
  TMainEditionConfig edition;
  edition.TradeInterface = "IFC_TradeXX";
  edition.TradeVersion = 56;
  edition.TradeFallbackVersion = 55;
  TConnectLogon logon;
  EXPECT_EQ(InterfaceName(0, logon, edition, true), "IFC_Trade56,IFC_Trade55");
  EXPECT_EQ(InterfaceName(0, logon, edition, false), "IFC_Trade56");
  EXPECT_EQ(InterfaceName(2, logon, edition, true), "");
  logon.InterfaceID = "IFC_Given";
  EXPECT_EQ(InterfaceName(0, logon, edition, true), "IFC_Given");
}

TEST(OfflineFolder, NamedForMarketAndUserAndHoldingTheCacheFiles) {
  QTemporaryDir temp;
  const auto make = [&temp](const QString& name, bool complete) {
    QString path = temp.filePath(name);
    QDir().mkpath(path);
    for (const char* file :
         {"Interface.bin", "ServInfo.bin", "Snapshot.bin", "Handles.bin", "layout.xml"}) {
      if (!complete && QByteArray(file) == "layout.xml")
        continue;
      WriteText(path + u'/' + QString::fromLatin1(file), "x");
    }
    return path;
  };
  EXPECT_TRUE(IsValidOfflineFolder(mktCurrency, "TRADER1", make("CUR-TRADER1-2024", true)));
  EXPECT_TRUE(IsValidOfflineFolder(mktCurrency, "TRADER1", make("CUR-TRADER1-2024", true) + "/"));
  EXPECT_FALSE(IsValidOfflineFolder(mktCurrency, "TRADER1", make("FOND-TRADER1-2024", true)));
  EXPECT_FALSE(IsValidOfflineFolder(mktCurrency, "TRADER1", make("CUR-TRADER1-2025", false)));
  EXPECT_FALSE(IsValidOfflineFolder(mktCurrency, "TRADER2", make("CUR-TRADER1-2024", true)));
  EXPECT_FALSE(IsValidOfflineFolder(mktCurrency, "TRADER1", ""));
}

TEST_F(ConnectBlock, OfflinePathOnlyForAValidFolder) {
  const QString good = fTemp.filePath("CUR-TRADER1-1");
  QDir().mkpath(good);
  for (const char* file :
       {"Interface.bin", "ServInfo.bin", "Snapshot.bin", "Handles.bin", "layout.xml"})
    WriteText(good + u'/' + QString::fromLatin1(file), "x");
  fLogon.OfflinePath = good;
  TConnectBlock block = Build();
  EXPECT_EQ(block.Offline, ofValid);
  EXPECT_EQ(ParamValue(block.Params, "OfflinePath"), good);
  EXPECT_EQ(block.Params.last(), "OfflinePath=" + good);

  fLogon.OfflinePath = fTemp.filePath("FOND-TRADER1-1");
  block = Build();
  EXPECT_EQ(block.Offline, ofRefused);
  EXPECT_LT(IndexOfParam(block.Params, "OfflinePath"), 0);
}

} // namespace
