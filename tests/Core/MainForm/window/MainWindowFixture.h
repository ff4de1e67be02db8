#pragma once
// The main window on real widgets over a real core: the view, the core created over it and
// attached, for the currency market (with the clearing board when asked); and the clearing
// engine's connect overrides for a local exchange.

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <memory>

namespace tt_test {

struct TMainWindow {
  explicit TMainWindow(bool withClearing = false) {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    fPreviousMarkets = SupportedMarkets();
    SetSupportedMarkets(withClearing
                            ? TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing))
                            : TRvsMarketTypes(MarketBit(mktCurrency)));
    TConnectEnvironment environment;
    environment.Market = mktCurrency;
    environment.ClearingEnabled = withClearing;
    View = std::make_unique<TfmBaseMainView>();
    View->SetTitleParts({{QStringLiteral("UserId"), true}}, QStringLiteral("Trading Terminal"));
    Core = std::make_unique<TfmBaseMain>(*View, TMainEditionConfig(), environment,
                                         core_test::LibraryFolder());
    // As with the switch "nss": the window's tests start without the splash form.
    Core->Settings().SkipSplash = true;
    View->Attach(*Core);
    View->resize(900, 600);
  }
  ~TMainWindow() {
    // The view leaves the core's objects before they go; the core then frees the desktop.
    View->hide();
    Core.reset();
    View.reset();
    SetSupportedMarkets(fPreviousMarkets);
    ClearConfigurationResources();
  }
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  TMDIManager& Manager() const { return *Core->MDIManager(); }

  // Both engines of the exchange connected through the core's facade: the clearing engine on
  // `clearing`'s second listener (its own exchange, so that it can be dropped alone).
  bool ConnectBoth(const ExchangeSim& trading, const ExchangeSim& clearing,
                   const std::string& logFolder) {
    TUlsoManager& ulso = *Core->Ulso();
    TJxtClient* risk = ulso.Secondary();
    risk->RegisterConnectParam(QStringLiteral("HOST"),
                               QStringLiteral("127.0.0.1:%1").arg(clearing.Port(1)), false);
    risk->RegisterConnectParam(QStringLiteral("SERVER"), QStringLiteral("EXSIM-FX"), false);
    risk->RegisterConnectParam(QStringLiteral("INTERFACE"), QStringLiteral("IFC_Trade56R"), false);
    ulso.StartSessionTimer(100);
    // The exchange reports the days left of the password at every logon: the notice is
    // answered "Later".
    ScriptedTaskDialogs notice;
    notice.Answer(mrCancel, QStringLiteral("logged on"));
    ulso.Connect(dllLocal, QStringLiteral("Main"), core_test::ConnectParams(trading, logFolder),
                 Core->Store(), false);
    const bool connected =
        core_test::PumpUntil(
            [&] {
              return (ulso.Principal()->State() == mcsConnected && risk->State() == mcsConnected) ||
                     ulso.Principal()->FatalError() || risk->FatalError();
            },
            20000) &&
        ulso.Principal()->State() == mcsConnected && risk->State() == mcsConnected;
    if (!connected || !core_test::PumpUntil([&] { return notice.Pending() == 0; }, 5000))
      return false;
    // What the session opens first: the system time (the server clock follows it) and a
    // table of each engine, so that both refresh.
    for (const char* table : {"SYSTIME", "SECURITIES", "RE:RM_POSN"})
      ulso.LoadTable(QString::fromLatin1(table), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    return true;
  }

  // Logs the trading engine on as `user` through the core's facade and waits until the core
  // has opened the session.
  bool LogOn(const ExchangeSim& trading, const std::string& logFolder, const QString& user,
             const QString& password) {
    TUlsoManager& ulso = *Core->Ulso();
    // The exchange reports the days left of the password at every logon: the notice is
    // answered "Later".
    ScriptedTaskDialogs notice;
    notice.Answer(mrCancel, QStringLiteral("logged on"));
    ulso.Connect(dllLocal, QStringLiteral("Main"),
                 core_test::ConnectParams(trading, logFolder, user, password), Core->Store(),
                 false);
    return core_test::PumpUntil(
               [&] { return Core->SessionIsOpen() || ulso.Principal()->FatalError(); }, 20000) &&
           Core->SessionIsOpen();
  }

  std::unique_ptr<TfmBaseMainView> View;
  std::unique_ptr<TfmBaseMain> Core;

 private:
  TRvsMarketTypes fPreviousMarkets = 0;
};

} // namespace tt_test
