// The packet windows' kinds through the terminal logged on to the local exchange: a module
// listening on the main window's broadcasts adds its kinds when the packet commands fill the
// registry; they stand by position among the edition's, and a kind whose packet table the
// store lacks is dropped like any other. With several markets supported the packet window's
// pages belong to the main window's current market: entries of another market are hidden.

#include "tests/Currency/Demo/DemoRun.h"

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormPackets.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Session/zoBroadcastManager.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A module with two kinds: one over a packet table of its own, one over a table nobody made.
class TPacketModule : public IBroadcastListener {
 public:
  void HandleBroadcast(TBroadcast& broadcast) override {
    if (broadcast.Reason() != irGetOrderPackets)
      return;
    ++Calls;
    TOrderPacketManager* registry = static_cast<TGetOrderPacketsBroadcast&>(broadcast).Manager();
    for (const auto& [position, transaction, table] :
         {std::tuple{50, "MODULE_ORDER", "SYS_PKT_MODULE_ORDER"},
          std::tuple{60, "MODULE_LOST", "SYS_PKT_MODULE_LOST"}})
      registry->Add(position,
                    std::make_unique<TOrderPacket>(S("Module ") + S(transaction), S(transaction),
                                                   S(table), QString(), QString(), nullptr, nullptr,
                                                   QString(), QString(), S("SECCODE"), QString()));
  }
  QString GetListenerName() const override { return S("TPacketModule"); }
  int Calls = 0;
};

} // namespace

TEST(PacketKindsModuleLogon, AModulesKindsJoinTheRegistryByPosition) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TRvsTable* table = core.MainStore()->Tables()->Add(S("SYS_PKT_MODULE_ORDER"));
  table->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);

  TPacketModule module;
  core.BroadcastManager()->RegisterListener(&module);
  const std::vector<TOrderPacketInfo> packets = OrderPacketDialogs()->GetOrderPackets(core);
  core.BroadcastManager()->WithdrawListener(&module);

  EXPECT_EQ(module.Calls, 1);
  ASSERT_GE(packets.size(), 2u);
  // Position 50 comes before every kind of the edition; the lost kind is not there.
  EXPECT_EQ(packets[0].Name, S("MODULE_ORDER"));
  EXPECT_EQ(packets[0].Caption, S("Module MODULE_ORDER"));
  EXPECT_FALSE(packets[0].CanAccept);
  QStringList names;
  for (const TOrderPacketInfo& info : packets)
    names << info.Name;
  EXPECT_FALSE(names.contains(S("MODULE_LOST")));
  EXPECT_TRUE(names.contains(S("ORDER")));
  EXPECT_TRUE(names.contains(S("NEGDEAL")));
}

TEST(PacketKindsModuleLogon, WithSeveralMarketsAPageShowsTheEntriesOfTheCurrentMarket) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // A second market supported from before the first packet command: the packet tables get
  // their market column.
  const TRvsMarketTypes supported = SupportedMarkets();
  SetSupportedMarkets(TRvsMarketTypes(supported | (TRvsMarketTypes(1) << mktGko)));
  ASSERT_GT(SupportedMarketCount(), 1);

  core.ActionCatalogue()->FindAction(S("OrderPacket"))->Execute();
  const bool opened = core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; });
  SetSupportedMarkets(supported);
  ASSERT_TRUE(opened);
  TdlgOrderPacket* dialog = TdlgOrderPacket::Instance();
  TOrderPacketFrameRules& rules = dialog->CurrentFrame()->Rules();
  const QString own = MarketSuffix(core.CurrentMarket());
  EXPECT_EQ(rules.MarketId, own);
  // The currency market's identifier is not empty, so that its entries differ from those of
  // no market.
  ASSERT_FALSE(own.isEmpty());
  ASSERT_NE(own, S("GKO"));
  TRvsTable* table = rules.Table();
  TRvsColumn* market = table->Columns()->FindColumn(S("SYS_MARKETID"));
  ASSERT_NE(market, nullptr);

  // Entries of this market, of none and of the other one: the page shows the first two.
  for (const QString& id : {own, QString(), S("GKO")}) {
    std::unique_ptr<TRvsRecord> entry = table->NewRow();
    if (!id.isEmpty())
      entry->SetDataC(market, Variant(id));
    table->Records()->Add(entry.get());
    (void)entry.release();
  }
  int shown = 0;
  for (int i = 0; i < rules.View()->Count(); ++i)
    if (VarToStr(rules.View()->Records()->GetItem(i)->GetDataC(market)).trimmed() != u"GKO")
      ++shown;
  EXPECT_EQ(rules.View()->Count(), 2);
  EXPECT_EQ(shown, 2);
  table->Clear();
  dialog->close();
  delete dialog;
}
