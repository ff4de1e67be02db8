#pragma once
// The base of the main-window core tests that log on to the local exchange's currency
// market: the core's configuration registered (and cleared again), the edition's trading
// interface, a connection environment in a temporary folder and a local connection profile
// whose direct-connection section UseExchange points at a running exchange; and a logon of a
// user through the fake window's logon dialog.

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/MainForm/zoBaseMainFormParams.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tt_test {

class MainFormExchangeTest : public ::testing::Test {
 protected:
  explicit MainFormExchangeTest(const char* folder) : fTemp(folder) {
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
  ~MainFormExchangeTest() override { ClearConfigurationResources(); }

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
  bool OpenSession(TfmBaseMain& main, FakeMainWindowUi& ui, const QString& user,
                   const QString& password) {
    QueueLogon(ui, user, password);
    return main.Connect(fProfile) &&
           core_test::PumpUntil([&] { return ui.sessionsOpened > 0 || !ui.errors.isEmpty(); },
                                8000) &&
           ui.sessionsOpened > 0;
  }

  TempFolder fTemp;
  TMainEditionConfig fEdition;
  TConnectEnvironment fEnv;
  TKQConnection fProfile;
};

} // namespace tt_test
