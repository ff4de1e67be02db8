// A desktop of table windows over the session facade and the local exchange's currency market:
// the store "KQ", its session manager (clearing off), a desktop on an offscreen screen, and
// table windows opened through browse actions owned by the fixture.
#pragma once

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/JxtWorkerFixture.h"

#include <memory>

namespace core_test {

struct TBrowseSessionFixture {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs;
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> manager;
  QWidget screen;
  tt_test::TFakeHost host;
  std::unique_ptr<TMDIManager> desktop;
  TComponent owner;

  // `logFolder` names the temporary folder of the session's logs.
  explicit TBrowseSessionFixture(const char* logFolder) : logs{logFolder} {
    InstallQtServices();
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    RvsStores()->Add(&store);
    manager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &store, LibraryFolder());
    manager->SetClearingEnabled(false);
    screen.resize(900, 600);
    desktop = std::make_unique<TMDIManager>(&host, [this] { return TMDIPanel::CreateOn(&screen); });
    desktop->Empty();
    RegisterFactory(TfrBaseBrowse::ClassInfo());
  }
  ~TBrowseSessionFixture() {
    desktop.reset();
    manager.reset();
    ClearChildFactories();
    ClearConfigurationResources();
  }
  TBrowseSessionFixture(const TBrowseSessionFixture&) = delete;
  TBrowseSessionFixture& operator=(const TBrowseSessionFixture&) = delete;

  // Logs on as the user holding the exchange's resting orders; true once the session stands.
  bool Connect() {
    manager->Connect(
        dllLocal, QStringLiteral("Main"),
        ConnectParams(sim, logs.Path(), QStringLiteral("MU0002"), QStringLiteral("demo2")), &store,
        false);
    return PumpUntil([&] {
             return manager->Principal()->ConnectEstablished() ||
                    manager->Principal()->FatalError();
           }) &&
           manager->Principal()->ConnectEstablished();
  }

  // A table window over `table` on the desktop, shown; its action is named `actionPrefix`
  // followed by the number of actions the fixture already owns, so each is unique.
  TfrBaseBrowse* OpenBrowse(const QString& actionPrefix, const QString& caption,
                            const QString& table, TRvsBrowseOptions options) {
    auto* action = new TRvsBrowseAction(&owner);
    action->SetName(actionPrefix + QString::number(owner.ComponentCount()));
    action->SetCaption(caption);
    action->SetStore(QStringLiteral("KQ"));
    action->SetTable(table);
    action->SetTableToLoad(table);
    action->SetOptions(options);
    auto* window = dynamic_cast<TfrBaseBrowse*>(
        desktop->AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (window != nullptr)
      window->Display();
    return window;
  }
};

} // namespace core_test
