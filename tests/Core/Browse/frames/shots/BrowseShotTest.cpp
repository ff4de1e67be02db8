// A screenshot of a securities window on the local exchange's currency market: the window
// binds to SECURITIES through the session facade and shows the exchange's securities.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

using namespace core_test;

// Runs the whole path from exchange to picture: a session connects and fills the store, a browse
// action opens a table window over it, and the window is captured once rows are in. The steps
// depend on each other, so the connection must stand before the window opens, and the desktop goes
// before the session manager.
TEST(BrowseShot, SecuritiesWindowOnTheLocalExchange) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs{"browse-shot"};
  TRvsStore store{QStringLiteral("KQ")};
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  // The action below names its store only as "KQ", so that text must match the name of this
  // registered store.
  RvsStores()->Add(&store);
  auto manager = std::make_unique<TUlsoManager>(
      std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                   wgNeutral, nullptr, LibraryFolder()),
      &store, LibraryFolder());
  manager->SetClearingEnabled(false);
  manager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(sim, logs.Path()), &store,
                   false);
  // A failed ASSERT leaves the test here, so no window is opened without a session.
  ASSERT_TRUE(PumpUntil([&] { return manager->Principal()->ConnectEstablished(); }));
  manager->StartSessionTimer(50);
  {
    // The inner block destroys the window's desktop and the action's owner before the manager is
    // reset below.
    QWidget screen;
    screen.resize(900, 360);
    tt_test::TFakeHost host;
    // Declared after the screen and the host because it uses both and must be destroyed first.
    TMDIManager desktop(&host, [&screen] { return TMDIPanel::CreateOn(&screen); });
    desktop.Empty();
    RegisterFactory(TfrBaseBrowse::ClassInfo());
    TComponent owner;
    auto* action = new TRvsBrowseAction(&owner);
    action->SetName(QStringLiteral("actSecurities"));
    action->SetCaption(QStringLiteral("Securities"));
    action->SetStore(QStringLiteral("KQ"));
    action->SetTable(QStringLiteral("SECURITIES"));
    action->SetTableToLoad(QStringLiteral("SECURITIES"));
    action->SetOptions({boLateBinding, boRowHilight});
    action->SetOrder(QStringLiteral("SECBOARD,SECCODE"));
    auto* window = dynamic_cast<TfrBaseBrowse*>(
        desktop.AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
    ASSERT_NE(window, nullptr);
    window->Display();
    // Rows arrive while events are pumped, so the view may still be short right after Display.
    // Four is a lower bound, not the exact number.
    ASSERT_TRUE(PumpUntil([&] { return window->Grid->View()->Count() >= 4; }));
    window->RequestUpdate();
    screen.show();
    // Done after the rows are in and before the capture, so the columns are fitted to the data the
    // picture shows.
    window->Grid->DataGrid().OptimizeColumns();
    const QImage shot = tt_test::Screenshot(screen, QStringLiteral("browse-securities"));
    // Checks only that a picture was made; its pixels are not compared with anything.
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(window->Caption().endsWith(QStringLiteral("Securities")));
    ClearChildFactories();
  }
  manager.reset();
  ClearConfigurationResources();
}
