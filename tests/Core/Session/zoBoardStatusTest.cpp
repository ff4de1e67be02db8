// The boards' user status column of the core catalogue, against the local exchange's currency
// market: a board's order methods count exactly while the trading system reports the board
// active, so the actions gated on them come on after the logon without any marking by hand.

#include "tests/Core/Session/BoardStatusSession.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

TEST(BoardStatus, ActiveBoardsGiveTheirOrderMethodsAfterLogon) {
  TBoardStatusSession session(RegisterCoreConfiguration);
  ASSERT_TRUE(session.LogOnAndLoadBoards()) << session.Failures.toStdString();
  TRvsTable* boards = session.Boards();
  TTarvoIface& market = session.Market();
  TRvsColumn* status = boards->Columns()->FindColumn(QStringLiteral("SYS_USERSTATUS"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->DataType(), dtBoolean);

  // The exchange reports every board active, each with its ORDERMETHODS bits (CETS: limit and
  // market orders, and icebergs, bit 17).
  struct Case {
    const char* board;
    uint32_t methods;
  };
  for (const Case& c : {Case{"CETS", 0x20003}, Case{"CNGD", 4}, Case{"TRAN", 8}, Case{"NONE", 0}})
    EXPECT_EQ(market.GetBoardOrderMethods(QString::fromLatin1(c.board), 0), c.methods) << c.board;
  TRvsRecord* cets = boards->Find({Variant(QStringLiteral("CETS"))});
  ASSERT_NE(cets, nullptr);
  EXPECT_TRUE(cets->GetDataC(status).AsBoolean());
  EXPECT_EQ(market.GetBoardOrderMethods(cets, 0), 0x20003U);

  // The status follows the board's row: a board that stops being active gives nothing, and
  // counts again once it is active.
  cets->Edit();
  cets->SetDataN(QStringLiteral("STATUS"), Variant(QStringLiteral("S")));
  cets->Post();
  EXPECT_FALSE(cets->GetDataC(status).AsBoolean());
  EXPECT_EQ(market.GetBoardOrderMethods(QStringLiteral("CETS"), 0), 0U);
  EXPECT_EQ(market.GetBoardOrderMethods(QStringLiteral("CNGD"), 0), 4U);
  cets->Edit();
  cets->SetDataN(QStringLiteral("STATUS"), Variant(QStringLiteral("A")));
  cets->Post();
  EXPECT_EQ(market.GetBoardOrderMethods(QStringLiteral("CETS"), 0), 0x20003U);
}

} // namespace
