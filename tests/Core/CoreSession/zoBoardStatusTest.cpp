// The boards' user status column of the core catalogue, against the local exchange's currency
// market: a board's order methods count exactly while the trading system reports the board
// active, so the actions gated on them come on after the logon without any marking by hand.

#include "Base/zoAccessManager.h"
#include "Core/zoTarvoCatalogue.h"
#include "Core/zoTarvoIface.h"
#include "Core/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Core/worker/JxtWorkerFixture.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class BoardStatusTest : public ::testing::Test {
 protected:
  BoardStatusTest() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency)));
    fManager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &fStore, LibraryFolder());
    fManager->Principal()->OnJobDone = [this](TJxtClient*, TTarvoJob* job) {
      if (!job->Success())
        fFailures += job->ErrorMsg() + QStringLiteral(" / ") + job->ErrorSource() + u'\n';
    };
  }
  ~BoardStatusTest() override {
    fManager.reset();
    ClearConfigurationResources();
  }

  // Logs MU0001 on and loads BOARDS, as the main window does right after the connect.
  bool LogOnAndLoadBoards() {
    fManager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(fSim, fLogs.Path()), &fStore,
                      false);
    if (!PumpUntil(
            [&] { return fManager->Principal()->ConnectEstablished() || !fFailures.isEmpty(); }) ||
        !fManager->Principal()->ConnectEstablished())
      return false;
    fManager->LoadTable(QStringLiteral("BOARDS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    return PumpUntil([&] {
      TRvsTable* boards = fManager->FindRvsTable(QStringLiteral("BOARDS"));
      return boards && boards->Records()->Count() > 0;
    });
  }
  TTarvoIface& Market() { return *fManager->Principal()->Market(); }

  tt_test::ExchangeSim fSim{tt_test::FxMarketOptions()};
  tt_test::TempFolder fLogs{"boardstatus"};
  TRvsStore fStore{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> fManager;
  QString fFailures; // the failed jobs' errors, one a line
};

TEST_F(BoardStatusTest, ActiveBoardsGiveTheirOrderMethodsAfterLogon) {
  ASSERT_TRUE(LogOnAndLoadBoards()) << fFailures.toStdString();
  TRvsTable* boards = fManager->FindRvsTable(QStringLiteral("BOARDS"));
  TRvsColumn* status = boards->Columns()->FindColumn(QStringLiteral("SYS_USERSTATUS"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->DataType(), dtBoolean);

  // The exchange reports every board active, each with its ORDERMETHODS bits.
  struct Case {
    const char* board;
    uint32_t methods;
  };
  for (const Case& c : {Case{"CETS", 3}, Case{"CNGD", 4}, Case{"TRAN", 8}, Case{"NONE", 0}})
    EXPECT_EQ(Market().GetBoardOrderMethods(QString::fromLatin1(c.board), 0), c.methods) << c.board;
  TRvsRecord* cets = boards->Find({Variant(QStringLiteral("CETS"))});
  ASSERT_NE(cets, nullptr);
  EXPECT_TRUE(cets->GetDataC(status).AsBoolean());
  EXPECT_EQ(Market().GetBoardOrderMethods(cets, 0), 3U);

  // The status follows the board's row: a board that stops being active gives nothing, and
  // counts again once it is active.
  cets->Edit();
  cets->SetDataN(QStringLiteral("STATUS"), Variant(QStringLiteral("S")));
  cets->Post();
  EXPECT_FALSE(cets->GetDataC(status).AsBoolean());
  EXPECT_EQ(Market().GetBoardOrderMethods(QStringLiteral("CETS"), 0), 0U);
  EXPECT_EQ(Market().GetBoardOrderMethods(QStringLiteral("CNGD"), 0), 4U);
  cets->Edit();
  cets->SetDataN(QStringLiteral("STATUS"), Variant(QStringLiteral("A")));
  cets->Post();
  EXPECT_EQ(Market().GetBoardOrderMethods(QStringLiteral("CETS"), 0), 3U);
}

} // namespace
