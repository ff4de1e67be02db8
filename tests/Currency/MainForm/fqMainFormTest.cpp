// The currency edition's main window without widgets: the start-up values it hands the base
// window, and a trader logging on to the local exchange's currency market through it.

#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/zoTarvoCatalogue.h"
#include "Core/zoUlso.h"
#include "tests/Core/worker/JxtWorkerFixture.h"
#include "tests/support/FakeMainWindowUi.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    fPreviousMarkets = SupportedMarkets();
    TfmMain::UnitInitialization();
    fEnv.Market = mktCurrency;
    fEnv.UserLogFolder = QString::fromStdString(fTemp.Path()) + u'/';
    fEnv.AppDataFolder = QString::fromStdString(fTemp.Path()) + u'/';
    fEnv.ExeFolder = QString::fromStdString(fTemp.Path());
    fProfile.Kind = dllLocal;
    fProfile.Ulso.LOKT.Server = QStringLiteral("EXSIM-FX");
    fProfile.Ulso.LOKT.Service.clear();
    fProfile.Ulso.LOKT.Broadcast.clear();
    fProfile.Ulso.LOKT.PrefBroadcast.clear();
  }
  ~MainFormTest() override {
    SetSupportedMarkets(fPreviousMarkets);
    ClearConfigurationResources();
  }

  void UseExchange(const tt_test::ExchangeSim& sim) {
    fEnv.ParamFile = QString::fromStdString(fTemp.File("tradeterm.ini"));
    QFile file(fEnv.ParamFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[LOKT]\nHost=127.0.0.1:%1\nEncrypt.AllowPlainLogon=1\n")
                   .arg(sim.Port())
                   .toUtf8());
  }

  std::unique_ptr<TfmMain> MakeMain() {
    auto main = std::make_unique<TfmMain>(fUi, fEnv, LibraryFolder());
    main->SetConnection(&fProfile);
    main->Settings().ConfirmQuit = false;
    main->initialize();
    return main;
  }

  tt_test::TempFolder fTemp{"currency-main-form"};
  tt_test::FakeMainWindowUi fUi;
  TConnectEnvironment fEnv;
  TKQConnection fProfile;
  TRvsMarketTypes fPreviousMarkets = 0;
};

TEST_F(MainFormTest, StartupValuesReachTheBaseWindow) {
  EXPECT_EQ(SupportedMarkets(), 8);
  EXPECT_EQ(EditionMarkets(), 520);
  auto main = MakeMain();
  EXPECT_EQ(TfmMain::MainForm(), main.get());
  const TMainEditionConfig& edition = main->Edition();
  EXPECT_EQ(edition.TradeInterface, QStringLiteral("IFC_TradeXX"));
  EXPECT_EQ(edition.RiskInterface, QStringLiteral("IFC_TradeXXR"));
  EXPECT_EQ(edition.TradeVersion, 56);
  EXPECT_EQ(edition.TradeFallbackVersion, 55);
  EXPECT_EQ(edition.SoftwareID, QStringLiteral("11"));
  EXPECT_EQ(edition.GUIBehaviour, 2445u);
  EXPECT_EQ(main->TrdAccOrderTypes, QStringLiteral("BSW"));
}

TEST_F(MainFormTest, TraderLogsOnAndIsNoAdministrator) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = MakeMain();
  TConnectLogon logon;
  logon.User = QStringLiteral("MU0001");
  logon.Password = QStringLiteral("demo1");
  logon.Profile = QStringLiteral("Local");
  logon.NoCache = true;
  fUi.logons.push_back(logon);
  ASSERT_TRUE(main->Connect(fProfile)) << fUi.errors.join(u'\n').toStdString();
  ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }, 8000))
      << fUi.events.join(u',').toStdString();
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
  EXPECT_FALSE(main->IsAdministrator());
  QStringList types;
  main->EnumOrderTypes(types, 1 | 4, QLatin1Char('C'));
  EXPECT_EQ(types, (QStringList{QStringLiteral("ORDER"), QStringLiteral("NEGDEAL")}));
  main->Disconnect();
}

} // namespace
