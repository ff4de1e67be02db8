// The edition's catalogues merged over the core's keep the boards' user status column, so the
// order methods of the local exchange's boards count after MU0001 logs on, as in the program.

#include "Currency/fqCatalogues.h"

#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Renderers/zoRvsFormat.h"
#include "tests/Core/Session/BoardStatusSession.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

TEST(CurrencyBoardStatus, BoardsGiveTheirOrderMethodsAfterLogon) {
  TBoardStatusSession session([] {
    RegisterBuiltInRenderers();
    RegisterKqRenderers();
    RegisterCoreConfiguration();
    RegisterCurrencyCatalogues();
  });
  ASSERT_TRUE(session.LogOnAndLoadBoards()) << session.Failures.toStdString();
  // Limit and market orders, and icebergs (bit 17).
  EXPECT_EQ(session.Market().GetBoardOrderMethods(QStringLiteral("CETS"), 0), 0x20003U);
  EXPECT_EQ(session.Market().GetBoardOrderMethods(QStringLiteral("CNGD"), 0), 4U);
}

} // namespace
