#pragma once
// The base of the edition's main-window tests that log a trader on to the local exchange's
// currency market: the core's configuration registered and the edition's start-up values in
// force (the markets before them restored, the configuration cleared again), a connection
// environment in a temporary folder, and a local connection profile whose direct-connection
// section UseExchange points at a running exchange.

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/zoBaseMainFormParams.h"
#include "Core/zoTarvoCatalogue.h"
#include "Currency/fqMainForm.h"
#include "tests/Core/worker/JxtWorkerFixture.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace tt_test {

class EditionExchangeTest : public ::testing::Test {
 protected:
  explicit EditionExchangeTest(const char* folder) : fTemp(folder) {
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
  ~EditionExchangeTest() override {
    SetSupportedMarkets(fPreviousMarkets);
    ClearConfigurationResources();
  }

  // The parameter file's direct-connection section points at the exchange; before the main
  // window is made.
  void UseExchange(const ExchangeSim& sim) {
    fEnv.ParamFile = QString::fromStdString(fTemp.File("tradeterm.ini"));
    QFile file(fEnv.ParamFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[LOKT]\nHost=127.0.0.1:%1\nEncrypt.AllowPlainLogon=1\n")
                   .arg(sim.Port())
                   .toUtf8());
  }

  // A main window (of `Main`, the edition's or a class over it) on `ui` with the test's
  // environment and profile, initialised, quitting without asking.
  template <class Main = TfmMain> std::unique_ptr<Main> MakeMain(IMainWindowUi& ui) {
    auto main = std::make_unique<Main>(ui, fEnv, core_test::LibraryFolder());
    main->SetConnection(&fProfile);
    main->Settings().ConfirmQuit = false;
    main->initialize();
    return main;
  }

  // The logon dialog's next answer: `user` with the local profile, no cached tables.
  static void QueueLogon(FakeMainWindowUi& ui, const QString& user, const QString& password) {
    TConnectLogon logon;
    logon.User = user;
    logon.Password = password;
    logon.Profile = QStringLiteral("Local");
    logon.NoCache = true;
    ui.logons.push_back(logon);
  }

  // Connects `main` with the profile as `user` and waits up to 8 s for the session; false
  // when the connection does not start or no session opens.
  bool OpenSession(TfmMain& main, FakeMainWindowUi& ui, const QString& user,
                   const QString& password) {
    QueueLogon(ui, user, password);
    return main.Connect(fProfile) &&
           core_test::PumpUntil([&] { return ui.sessionsOpened > 0 || !ui.errors.isEmpty(); },
                                8000) &&
           ui.sessionsOpened > 0;
  }

  TempFolder fTemp;
  TConnectEnvironment fEnv;
  TKQConnection fProfile;
  TRvsMarketTypes fPreviousMarkets = 0;
};

} // namespace tt_test
