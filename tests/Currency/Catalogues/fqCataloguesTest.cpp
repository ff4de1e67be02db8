// The edition's catalogues merged over the core's on the local exchange's structure: the
// store builds, the local columns exist, the named renderers are made and the lookups of
// the edition's windows resolve.

#include "Currency/fqCatalogues.h"

#include "Currency/fqMainFormActions.h"

#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Renderers/zoRvsFormat.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/ExchangeStructure.h"
#include "tests/support/JxtLibrary.h"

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
  // The trading engine's renderers register once per process, so they stay for the next test.
  void TearDown() override { ClearConfigurationResources(); }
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

// The lookup texts the edition's windows show by default resolve against the local exchange's
// tables once the edition's catalogues are merged over the core's; the columns the exchange
// does not have are listed, so that a window shows the rest.
TEST_F(CurrencyCatalogues, TheMainWindowsTablesShowTheirLookupTexts) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  TRvsStore store(QStringLiteral("KQ"));
  TTarvoIface iface;
  ASSERT_TRUE(tt_test::LoadExchangeStructure(tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY), sim,
                                             iface, "EXSIM-FX", "IFC_Trade56"));
  ASSERT_NO_THROW(iface.CreateRvsStore(&store, &store));

  const TCurrencyMainFormActions catalogue;
  for (const char* name : {"Secs", "Orders", "Trades", "AllTrades"}) {
    SCOPED_TRACE(name);
    auto* action = dynamic_cast<TRvsBrowseAction*>(catalogue.FindAction(QString::fromLatin1(name)));
    ASSERT_NE(action, nullptr);
    TRvsTable* table = store.FindTable(action->Table());
    ASSERT_NE(table, nullptr) << action->Table().toStdString();
    QStringList missing;
    int shown = 0;
    for (int i = 0; i < action->Fields()->Count(); ++i) {
      const QString field = (*action->Fields())[i];
      if (table->Columns()->FindColumn(field))
        ++shown;
      else
        missing << field;
    }
    EXPECT_GT(shown, 0);
    // A field has one lookup: on orders and trades the security's and firm's codes keep the
    // core's lookups, named after the table they look up.
    const QStringList kOtherName = {"SecCode.Text", "FirmId.Text"};
    for (const QString& field : missing)
      if (field.endsWith(QStringLiteral(".Text"), Qt::CaseInsensitive) &&
          !kOtherName.contains(field)) {
        EXPECT_EQ(table->Columns()->FindColumn(field.chopped(5)), nullptr)
            << "no lookup text " << field.toStdString();
      }
    RecordProperty(std::string(name) + "_missing", missing.join(u',').toStdString());
  }
  // Every other table window of the edition whose table the exchange has: the lookup texts of
  // the codes it has.
  for (const QString& name : catalogue.EditionActions()) {
    auto* action = dynamic_cast<TRvsBrowseAction*>(catalogue.FindAction(name));
    TRvsTable* table = action ? store.FindTable(action->Table()) : nullptr;
    if (!table)
      continue;
    SCOPED_TRACE(name.toStdString());
    for (const TStringList* list : {action->Fields(), action->HiddenFields()})
      for (int i = 0; i < list->Count(); ++i) {
        const QString field = (*list)[i];
        if (!field.endsWith(QStringLiteral(".Text"), Qt::CaseInsensitive) ||
            table->Columns()->FindColumn(field))
          continue;
        const bool coreLookup = (table->Name() == u"ORDERS" || table->Name() == u"TRADES") &&
                                (field.compare(u"SecCode.Text", Qt::CaseInsensitive) == 0 ||
                                 field.compare(u"FirmId.Text", Qt::CaseInsensitive) == 0);
        EXPECT_TRUE(coreLookup || !table->Columns()->FindColumn(field.chopped(5)))
            << "no lookup text " << field.toStdString() << " in " << table->Name().toStdString();
      }
  }
}

} // namespace
