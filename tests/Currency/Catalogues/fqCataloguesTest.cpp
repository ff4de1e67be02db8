// The edition's catalogues merged over the core's on the local exchange's structure: the
// store builds, the local columns exist, the named renderers are made and the lookups of
// the edition's windows resolve.

#include "Currency/fqCatalogues.h"

#include "Core/kqRvsFormat.h"
#include "Core/zoRvsFormat.h"
#include "Core/zoTarvoCatalogue.h"
#include "Core/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/ExchangeStructure.h"
#include "tests/support/JxtLibrary.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class CurrencyCatalogues : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearConfigurationResources();
    RegisterBuiltInRenderers();
    RegisterKqRenderers();
    RegisterCoreConfiguration();
    RegisterCurrencyCatalogues();
  }
  void TearDown() override {
    ClearConfigurationResources();
    ClearRenderers();
  }
};

TEST_F(CurrencyCatalogues, MergeOverTheCoreOnTheExchangeStructure) {
  tt_test::ExchangeSim sim;
  TRvsStore store(QStringLiteral("KQ"));
  TTarvoIface iface;
  ASSERT_TRUE(
      tt_test::LoadExchangeStructure(tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY), sim, iface));
  ASSERT_NO_THROW(iface.CreateRvsStore(&store, &store));

  auto* secs = store.FindTable(QStringLiteral("SECURITIES"))->Columns();
  for (const char* name :
       {"SYS_EXTERNALSECURITY", "SYS_INVALUESET", "SYS_CHECKMARK", "SYS_VALIDATION"})
    EXPECT_NE(secs->FindColumn(QString::fromLatin1(name)), nullptr) << name;

  auto* orders = store.FindTable(QStringLiteral("ORDERS"))->Columns();
  for (const char* name : {"BUYSELL", "STATUS", "BALANCE"})
    EXPECT_TRUE(orders->FindColumn(QString::fromLatin1(name))->Renderer()) << name;
  EXPECT_TRUE(store.FindTable(QStringLiteral("TRADES"))
                  ->Columns()
                  ->FindColumn(QStringLiteral("BUYSELL"))
                  ->Renderer());

  // The core's lookup stays beside the edition's.
  for (const char* name : {"SECURITIES.SHORTNAME", "FIRMS.FIRMNAME"})
    EXPECT_NE(orders->FindColumn(QString::fromLatin1(name)), nullptr) << name;
  auto* trades = store.FindTable(QStringLiteral("TRADES"))->Columns();
  for (const char* name : {"SECURITIES.SHORTNAME", "FIRMS.FIRMNAME"})
    EXPECT_NE(trades->FindColumn(QString::fromLatin1(name)), nullptr) << name;
}

} // namespace
