// The edition's helpers as the terminal logged on to the local exchange has them: the plug-in
// manager is the edition's, and the JDQ-compatible importers, registered by class name, read
// an order file into the session's order packet table against the exchange's securities.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Packets/zoPacketTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqImporters.h"
#include "Currency/fqPlugins.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

// The import needs a live session: the transaction description, the market and the store that
// holds the packet table are all taken from the logged-on core.
TEST(EditionHelpersLogon, ThePluginManagerAndTheImportersAreTheEditions) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // The cast gives null for a plain TPluginManager, so this checks the object's run-time class and
  // not just that a manager exists.
  EXPECT_NE(dynamic_cast<TGvPluginManager*>(core.PluginManager()), nullptr);
  EXPECT_TRUE(TPluginManager::IsKnownPlugin(S("zoVqe.bpl")));

  // The importer classes are looked up by string, so a changed or unregistered name fails here at
  // run time, not when compiling.
  auto orders = GetClassAs<TRvsImporterClass>(S("TRvsJdqOrdersImporter"));
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(GetClassAs<TRvsImporterClass>(S("TRvsJdqNegdealsImporter")), nullptr);
  TUlsoManager* ulso = core.Ulso();
  TRvsTable* packet = EnsurePacketTable(*core.MainStore(), ulso->FindTransaction(S("ORDER")),
                                        PacketTableName(S("ORDER")), false);
  ASSERT_NE(packet, nullptr);
  // Counted first because the check below is on the growth, whatever rows the table already holds.
  const int before = packet->Records()->Count();
  std::unique_ptr<TRvsUlsoImporter> importer = orders->Create(packet, ulso->Market());
  // Of three lines, the two with known securities add a row each and NOSUCHCODE adds one error, so
  // the count grows by 2 and the result is partial.
  const TRvsImportResult result = importer->LoadFromBytes(
      nullptr,
      QByteArray("USD000UTSTOM;CETS;MB0001TA0001;B;L;S; ;P;92.5;10;0;jdq one\r\n"
                 "EUR_RUB__TOM;CETS;MB0001TA0002;S;L;S; ;P;100.2;3;0;jdq two\r\n"
                 "NOSUCHCODE;CETS;MB0001TA0001;B;L;S; ;P;1;1;0;unknown\r\n"),
      S("orders.txt"), QString(), mktCurrency, imSilent);
  EXPECT_EQ(result, irPartial) << "the unknown security is refused";
  EXPECT_EQ(packet->Records()->Count(), before + 2);
  ASSERT_EQ(importer->Errors().size(), 1u);

  // The answer is queued before close(), which may ask its question before it returns.
  dialogs.Answer(mrYes, S("quit"));
  run.Shell().View().close();
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  run.Close();
}
