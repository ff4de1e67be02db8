#pragma once
// MU0001 logged on to the local exchange's currency market through the session facade, with
// BOARDS loaded as the main window loads it right after the connect.

#include "Base/zoAccessManager.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/JxtWorkerFixture.h"

#include <functional>
#include <memory>

namespace core_test {

class TBoardStatusSession {
 public:
  // `registerCatalogues` registers the interface catalogues, as the program does at start-up.
  explicit TBoardStatusSession(const std::function<void()>& registerCatalogues) {
    ClearConfigurationResources();
    registerCatalogues();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency)));
    fManager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &fStore, LibraryFolder());
    fManager->Principal()->OnJobDone = [this](TJxtClient*, TTarvoJob* job) {
      if (!job->Success())
        Failures += job->ErrorMsg() + QStringLiteral(" / ") + job->ErrorSource() + u'\n';
    };
  }
  ~TBoardStatusSession() {
    fManager.reset();
    ClearConfigurationResources();
  }

  // Logs MU0001 on and loads BOARDS, as the main window does right after the connect.
  bool LogOnAndLoadBoards() {
    fManager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(fSim, fLogs.Path()), &fStore,
                      false);
    if (!PumpUntil(
            [&] { return fManager->Principal()->ConnectEstablished() || !Failures.isEmpty(); }) ||
        !fManager->Principal()->ConnectEstablished())
      return false;
    fManager->LoadTable(QStringLiteral("BOARDS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    return PumpUntil([&] {
      TRvsTable* boards = fManager->FindRvsTable(QStringLiteral("BOARDS"));
      return boards && boards->Records()->Count() > 0;
    });
  }
  TRvsTable* Boards() const { return fManager->FindRvsTable(QStringLiteral("BOARDS")); }
  TTarvoIface& Market() { return *fManager->Principal()->Market(); }

 private:
  tt_test::ExchangeSim fSim{tt_test::FxMarketOptions()};
  tt_test::TempFolder fLogs{"boardstatus"};
  TRvsStore fStore{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> fManager;

 public:
  QString Failures; // the failed jobs' errors, one a line
};

} // namespace core_test
