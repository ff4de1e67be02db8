#pragma once
// What the edition's main-window view tests set up around the view: the core's and the
// edition's catalogues with the trading engine's renderers they name, the edition's start-up
// values (the supported markets before them restored afterwards) and a currency-market
// environment; and the log-on of the view's main window to the local exchange's currency market.
#include "Currency/fqCatalogues.h"
#include "Currency/fqMainForm.h"

#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "tests/support/JxtWorkerFixture.h"

#include <string>

namespace tt_test {

// Made before the view and its main window, undone after them.
struct EditionViewSetUp {
  EditionViewSetUp() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    RegisterCurrencyCatalogues();
    // The edition's catalogues name the trading engine's renderers.
    RegisterKqRenderers();
    Previous = SupportedMarkets();
    TfmMain::UnitInitialization();
    Environment.Market = mktCurrency;
  }
  ~EditionViewSetUp() {
    SetSupportedMarkets(Previous);
    ClearConfigurationResources();
  }
  EditionViewSetUp(const EditionViewSetUp&) = delete;
  EditionViewSetUp& operator=(const EditionViewSetUp&) = delete;

  TRvsMarketTypes Previous;
  TConnectEnvironment Environment;
};

// Starts the log-on of `main` to `sim`'s currency market with the trader's connection
// parameters, its logs in `logs`; the caller waits for the session.
inline void ConnectToCurrencyMarket(TfmMain& main, const ExchangeSim& sim,
                                    const std::string& logs) {
  QStringList params = core_test::ConnectParams(sim, logs);
  params.replaceInStrings(QStringLiteral("SERVER=EXSIM"), QStringLiteral("SERVER=EXSIM-FX"));
  params.replaceInStrings(QStringLiteral("Interface=IFCBroker_CUR"),
                          QStringLiteral("Interface=IFC_Trade56"));
  main.Ulso()->Connect(dllLocal, QStringLiteral("Main"), params, main.Store(), false);
}

} // namespace tt_test
