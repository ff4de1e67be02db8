// The main window's core without widgets: what it owns after initialize(), logging on to the
// local exchange's currency market through the real client library with a scripted logon and
// disconnecting again, refused blocks, the quit sequence in both orders and the two-call
// opening of a session with its silent and shown failures.

#include "Core/zoBaseMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/zoBroadcastManager.h"
#include "Core/zoJxt.h"
#include "Core/zoTarvoCatalogue.h"
#include "Core/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "tests/Core/worker/JxtWorkerFixture.h"
#include "tests/support/FakeMainWindowUi.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// A core whose session opening can be made to fail.
class TTestMain : public TfmBaseMain {
 public:
  using TfmBaseMain::TfmBaseMain;
  std::function<void()> onSessionOpened;
  int loadedCalls = 0;
  bool managersAtFormCreate = false;

 protected:
  void Loaded() override { ++loadedCalls; }
  void FormCreate() override {
    TfmBaseMain::FormCreate();
    managersAtFormCreate = Ulso() && MDIManager() && BroadcastManager() && Store();
  }
  void DoSessionOpened() override {
    if (onSessionOpened)
      onSessionOpened();
  }
};

TConnectLogon Logon(const QString& user, const QString& password) {
  TConnectLogon logon;
  logon.User = user;
  logon.Password = password;
  logon.Profile = QStringLiteral("Local");
  logon.NoCache = true;
  return logon;
}

class BaseMainFormTest : public ::testing::Test {
 protected:
  BaseMainFormTest() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    fEdition.TradeInterface = QStringLiteral("IFC_TradeXX");
    fEdition.TradeVersion = 56;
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
  ~BaseMainFormTest() override { ClearConfigurationResources(); }

  // The parameter file's direct-connection section points at the exchange.
  void UseExchange(const tt_test::ExchangeSim& sim) {
    fEnv.ParamFile = QString::fromStdString(fTemp.File("tradeterm.ini"));
    QFile file(fEnv.ParamFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[LOKT]\nHost=127.0.0.1:%1\nEncrypt.AllowPlainLogon=1\n")
                   .arg(sim.Port())
                   .toUtf8());
  }

  std::unique_ptr<TTestMain> MakeMain() {
    auto main = std::make_unique<TTestMain>(fUi, fEdition, fEnv, LibraryFolder());
    main->initialize();
    return main;
  }

  tt_test::TempFolder fTemp{"base-main-form"};
  tt_test::FakeMainWindowUi fUi;
  TMainEditionConfig fEdition;
  TConnectEnvironment fEnv;
  TKQConnection fProfile;
};

TEST_F(BaseMainFormTest, InitializeCreatesTheOwnedObjectsOnce) {
  auto main = MakeMain();
  EXPECT_EQ(main->loadedCalls, 1);
  EXPECT_TRUE(main->managersAtFormCreate);
  EXPECT_EQ(&main->MDIManager()->Host(), main.get());
  EXPECT_TRUE(main->BroadcastManager()->IsRegistered(main->Ulso()));
  EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
  EXPECT_THROW(main->initialize(), EAssertionFailed);
}

TEST_F(BaseMainFormTest, LogsOnToTheExchangeAndDisconnects) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  fUi.logons.push_back(Logon(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  auto main = MakeMain();
  TJxtClient* client = main->Ulso()->Principal();
  ASSERT_TRUE(main->Connect(fProfile)) << fUi.errors.join(u'\n').toStdString();
  // The kept answers lose the password once the facade has the block.
  EXPECT_TRUE(main->LastLogon().Password.isEmpty());
  EXPECT_EQ(main->LastLogon().User, u"MU0001");
  ASSERT_TRUE(PumpUntil([&] { return client->ConnectEstablished() || client->FatalError(); }) &&
              client->ConnectEstablished())
      << client->ErrorMessage().toStdString() << fUi.errors.join(u'\n').toStdString();
  EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsConnected; }));
  ASSERT_FALSE(fUi.states.empty());
  EXPECT_EQ(fUi.states.front(), mcsConnecting);
  EXPECT_EQ(fUi.states.back(), mcsConnected);
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();

  main->Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  EXPECT_EQ(fUi.states.back(), mcsDisconnected);
  EXPECT_FALSE(main->SessionIsOpen());
  EXPECT_EQ(fUi.closes, 0);
}

TEST_F(BaseMainFormTest, CancelledAndRefusedLogonsDoNotConnect) {
  auto main = MakeMain();
  // No answer: the user cancelled.
  EXPECT_FALSE(main->Connect(fProfile));
  EXPECT_TRUE(fUi.errors.isEmpty());
  // A line break in the typed user id would add lines to the block: refused, the password
  // never shown.
  fUi.logons.push_back(Logon(QStringLiteral("MU0001\nPassword=x"), QStringLiteral("demo1")));
  EXPECT_FALSE(main->Connect(fProfile));
  ASSERT_EQ(fUi.errors.size(), 1);
  EXPECT_TRUE(fUi.errors[0].contains(u"line break"));
  EXPECT_FALSE(fUi.errors[0].contains(u"demo1"));
  EXPECT_TRUE(main->LastLogon().Password.isEmpty());
  // An unknown connection type.
  fProfile.Kind = TJxtSrlDllType(99);
  fUi.logons.push_back(Logon(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  EXPECT_FALSE(main->Connect(fProfile));
  ASSERT_EQ(fUi.errors.size(), 2);
  EXPECT_EQ(fUi.errors[1], u"Unknown connection type");
  EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
}

TEST_F(BaseMainFormTest, QuitWhileDisconnectedClosesAtOnce) {
  auto main = MakeMain();
  main->Quit();
  EXPECT_EQ(fUi.closes, 1);
  main->Quit();
  EXPECT_EQ(fUi.closes, 1);
}

// The window closes once the facade is disconnected, whether the quit comes while the
// connect is still running or the connect fails (wrong password) while the quit is pending.
TEST_F(BaseMainFormTest, QuitWhileConnectingClosesOnceDisconnected) {
  struct Case {
    const char* what;
    QString password;
    bool waitForOnline;
  };
  const Case cases[] = {
      {"quit at once", QStringLiteral("demo1"), false},
      {"quit once online", QStringLiteral("demo1"), true},
      {"quit before a refused logon ends", QStringLiteral("wrong"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    fUi.logons.push_back(Logon(QStringLiteral("MU0001"), c.password));
    auto main = MakeMain();
    std::optional<TTarvoClientState> stateAtClose;
    fUi.onEvent = [&](const QString& event) {
      if (event == u"close")
        stateAtClose = main->ConnectionState();
    };
    ASSERT_TRUE(main->Connect(fProfile));
    if (c.waitForOnline) {
      ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsConnected; }));
    }
    main->Quit();
    EXPECT_TRUE(main->QuitPending() || fUi.closes == 1);
    EXPECT_TRUE(PumpUntil([&] { return fUi.closes == 1; }, 3000))
        << fUi.events.join(u',').toStdString();
    EXPECT_EQ(stateAtClose, mcsDisconnected);
    // A pending quit shows no connect failure.
    EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
    // Nothing connects after the window closed.
    const qsizetype eventsAtClose = fUi.events.size();
    PumpFor(500);
    EXPECT_EQ(fUi.closes, 1);
    EXPECT_EQ(fUi.events.mid(eventsAtClose).join(u',').toStdString(), "");
    EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
  }
}

TEST_F(BaseMainFormTest, TheSecondReportOpensTheSession) {
  auto main = MakeMain();
  main->SessionOpened();
  EXPECT_EQ(fUi.sessionsOpened, 0);
  EXPECT_FALSE(main->SessionIsOpen());
  main->SessionOpened();
  EXPECT_EQ(fUi.sessionsOpened, 1);
  EXPECT_TRUE(main->SessionIsOpen());
  // Later reports of the same connect open nothing again.
  main->SessionOpened();
  EXPECT_EQ(fUi.sessionsOpened, 1);
}

TEST_F(BaseMainFormTest, FailuresOfTheSessionOpening) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    QStringList errors;
  };
  const Case cases[] = {
      {"silent abort", [] { throw EAbort(); }, {}},
      {"exception",
       [] { throw Exception(QStringLiteral("no desktop")); },
       {QStringLiteral("no desktop")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fUi = tt_test::FakeMainWindowUi();
    auto main = MakeMain();
    main->onSessionOpened = c.fail;
    main->SessionOpened();
    main->SessionOpened();
    EXPECT_EQ(fUi.errors, c.errors);
    EXPECT_EQ(fUi.sessionsOpened, 0);
    EXPECT_FALSE(main->SessionIsOpen());
  }
}

} // namespace
