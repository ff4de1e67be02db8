#pragma once
// The quotes window's fixture: an offscreen desktop and the session facade connected to the
// local exchange, whose currency market holds the order book of USD000UTSTOM on CETS. Beside
// it a desktop of its own for quotes windows over a store the test made, and the windows'
// cells by level.

#include "Core/Quotes/zoBrowseQuotesFrame.h"

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Quotes/zoQuotesCells.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quotes_test {

using namespace core_test;

inline QString Trimmed(TRvsRecord* row, const char* column) {
  return VarToStr(row->GetDataN(QString::fromLatin1(column))).trimmed();
}

// A window of class `TWindow` on `manager`'s desktop over the book of USD000UTSTOM on CETS,
// through a browse action of `owner`'s with that name and caption that loads no table of its
// own; with `colors`, the action's colour styles. Null when the desktop makes no such window.
template <class TWindow>
TWindow* OpenBookWindow(TMDIManager& manager, TComponent& owner, const char* name,
                        const char* caption, const TTarvoColorsCollection* colors = nullptr) {
  auto* action = new TRvsBrowseAction(&owner);
  action->SetName(QString::fromLatin1(name));
  action->SetCaption(QString::fromLatin1(caption));
  action->SetStore(QStringLiteral("KQ"));
  action->SetTable(QStringLiteral("EXT_ORDERBOOK"));
  action->SetOptions({boNoLoadTable});
  if (colors != nullptr)
    action->SetColors(*colors);
  auto* window = dynamic_cast<TWindow*>(
      manager.AppendChild(&TWindow::ClassInfo(), action->Prepare(), TXmlNode(), true));
  if (window == nullptr)
    return nullptr;
  TRvsParams* params = window->BrowseContext()->GetParams();
  params->Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params->Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  window->Display();
  return window;
}

// The grid column and row of the first quotes row whose column `name` holds a quote priced
// `price`, or {-1, -1}.
inline TPoint CellOfLevel(TfrBrowseQuotes* window, const char* name, double price) {
  const TQuotesTable& quotes = window->QuotesTable();
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  int col = -1;
  for (int c = 0; c < grid.ColCount(); ++c)
    if (grid.ColumnByCell(c) != nullptr &&
        grid.ColumnByCell(c)->Mapping() == QString::fromLatin1(name))
      col = c;
  for (int r = 0; col >= 0 && r < quotes.Quotes()->Records()->Count(); ++r) {
    TRvsRecord* row = quotes.Quotes()->Records()->Records(r);
    if (!row->GetIsNullC(quotes.QuotesPrice()) &&
        double(TFixed(row->GetDataC(quotes.QuotesPrice()))) == price)
      return TPoint{col, r};
  }
  return TPoint{-1, -1};
}

// A desktop of its own for quotes windows over a store the test made (the store added to the
// stores by the test): the panels on `screen`, no snapping, the quotes window's factory
// registered until the desktop and its windows are gone.
struct TQuotesDesk {
  struct TFactoryRegistered {
    TFactoryRegistered() { RegisterFactory(TfrBrowseQuotes::ClassInfo()); }
    ~TFactoryRegistered() { ClearChildFactories(); }
  } factory;
  QWidget screen;
  tt_test::TFakeHost host;
  TComponent owner;
  TMDIManager manager{&host, [this] { return TMDIPanel::CreateOn(&screen); }};

  TQuotesDesk() {
    manager.Snapping().SetEnabled(false);
    manager.Empty();
  }

  // The quotes window over the store's book of USD000UTSTOM on CETS, with `colors` as its
  // action's colour styles when given.
  TfrBrowseQuotes* Open(const TTarvoColorsCollection* colors = nullptr) {
    return OpenBookWindow<TfrBrowseQuotes>(manager, owner, "actQuotes", "Quotes", colors);
  }
};

class QuotesWindow : public ::testing::Test {
 protected:
  QuotesWindow() = default;
  // The desktop over a local exchange started with `options` instead of the currency market's.
  explicit QuotesWindow(const tt_test::ExchangeSimOptions& options) : fSim(options) {}

  void SetUp() override {
    InstallQtServices();
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    fStore = new TRvsStore(QStringLiteral("KQ"));
    RvsStores()->Add(fStore);
    fUlso = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        fStore, LibraryFolder());
    fUlso->Principal()->OnJobDone = [this](TJxtClient*, TTarvoJob* job) {
      if (!job->Success())
        fFailures.push_back(job->ErrorMsg());
    };
    fScreen.resize(900, 600);
    fManager =
        std::make_unique<TMDIManager>(&fHost, [this] { return TMDIPanel::CreateOn(&fScreen); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
    RegisterFactory(TfrBrowseQuotes::ClassInfo());
  }
  void TearDown() override {
    fManager.reset();
    ClearChildFactories();
    fUlso.reset();
    delete fStore;
    ClearConfigurationResources();
    SetSupportedMarkets(0);
  }

  // Connects and opens the book and the securities; false when the exchange did not answer.
  bool OpenBook() {
    fUlso->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(fSim, fLogs.Path()), fStore,
                   false);
    if (!PumpUntil([&] { return fUlso->Principal()->ConnectEstablished() || !fFailures.empty(); }))
      return false;
    TRvsParams bookParams;
    bookParams.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    bookParams.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    bookParams.Add(QStringLiteral("DEPTH"), Variant(20));
    std::vector<int64_t> refs;
    for (const char* name : {"SECURITIES", "ORDERS", "USERS"})
      refs.push_back(fUlso->LoadTable(QString::fromLatin1(name), nullptr, false,
                                      TTarvoJobDoneEvent(), tltLoad, 0));
    refs.push_back(fUlso->LoadTable(QStringLiteral("EXT_ORDERBOOK"), &bookParams, false,
                                    TTarvoJobDoneEvent(), tltLoad, 0));
    fBookRef = refs.back();
    return PumpUntil([&] {
      for (int64_t ref : refs) {
        TOpenedTable* table = fUlso->Executor().OpenedTable(ref);
        if (!table || table->Status != tosOpened)
          return false;
      }
      TRvsTable* book = fStore->FindTable(QStringLiteral("EXT_ORDERBOOK"));
      return book != nullptr && book->Records()->Count() >= 4;
    });
  }

  TfrBrowseQuotes* Open() { return OpenWindow<TfrBrowseQuotes>("actQuotes", "Quotes"); }

  // A window of class `TWindow` over the book of USD000UTSTOM on CETS, through a browse
  // action of that name and caption that loads no table of its own.
  template <class TWindow> TWindow* OpenWindow(const char* name, const char* caption) {
    return OpenBookWindow<TWindow>(*fManager, fOwner, name, caption);
  }

  // Shows the desktop, `width` by `height`, with the window's frame on it but for a margin of
  // 20 pixels on the right and below; false when the desktop is not exposed.
  bool ShowFramed(TfrBrowseQuotes* window, int width, int height) {
    fScreen.resize(width, height);
    window->Frame()->SetBounds(TRect{0, 0, width - 20, height - 20});
    fScreen.show();
    return QTest::qWaitForWindowExposed(&fScreen);
  }

  // An own bid for USD000UTSTOM on CETS sent through the session; the caller waits for the
  // book to show it, or for the trade of one at the best offer or above.
  void PlaceBid(double price, int lots) {
    TRvsParams order;
    order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
    order.Add(QStringLiteral("PRICE"), Variant(price));
    order.Add(QStringLiteral("QUANTITY"), Variant(lots));
    order.Add(QStringLiteral("HIDDEN"), Variant(0));
    fUlso->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  }

  tt_test::ExchangeSim fSim{tt_test::FxMarketOptions()};
  tt_test::TempFolder fLogs{"quoteswnd"};
  TRvsStore* fStore = nullptr;
  std::unique_ptr<TUlsoManager> fUlso;
  std::vector<QString> fFailures;
  QWidget fScreen;
  TComponent fOwner;
  tt_test::TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  // The server view of the book OpenBook opened (depth 20).
  int64_t fBookRef = 0;
};

} // namespace quotes_test
