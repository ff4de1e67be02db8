// The edition's accept packet dialog through the terminal logged on to the local exchange:
// the negotiated-deal kinds name it, so accepting the received deals into a packet opens it
// with the demo trader as the (fixed) trader; the trading account chosen in its group goes
// into every entry. Under the firm filter of a firm without a special user the dialog says
// that the deals cannot be accepted and does not open.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Currency/fqAcceptPacketDialog.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

QString Cell(TRvsRecord* record, const char* column) {
  return record->Table()->Columns()->FindColumn(S(column))
             ? VarToStr(record->GetDataN(S(column))).trimmed()
             : QString();
}

} // namespace

TEST(AcceptPacketDialogLogon, ReceivedDealsGoIntoAPacketWithTheChosenAccountAndTheTraderHimself) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/negdeals.market"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  core.ActionCatalogue()->FindAction(S("ReceivedNegdeals"))->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return BrowseWindow(core, S("ReceivedNegdeals")); }));
  TfrBaseBrowse* received = BrowseWindow(core, S("ReceivedNegdeals"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return received->Grid->View()->Count() == 2; }, 30000));
  const auto selectAll = [&] {
    received->Grid->DataGrid().Selection()->Clear();
    for (int i = 0; i < received->Grid->View()->Count(); ++i)
      received->Grid->DataGrid().Selection()->Append((*received->Grid->View()->Records())[i]);
    core.MDIManager()->SelectFrame(received->Frame());
    return core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; });
  };
  ASSERT_TRUE(selectAll());

  // The edition's dialog, the trader fixed to the demo trader, the
  // client's account chosen.
  dialogs.Answer(mrOk, S("2 orders added to packet"));
  bool shown = false;
  QString trader;
  bool traderEnabled = true;
  QTimer::singleShot(0, [&] {
    auto* accept = qobject_cast<TdlgAcceptPacket*>(QApplication::activeModalWidget());
    ASSERT_NE(accept, nullptr);
    shown = true;
    EXPECT_EQ(accept->frmTrdAcc()->title(), S(" Create accept orders using "));
    trader = VarToStr(accept->lcTrader()->KeyValue()).trimmed();
    traderEnabled = accept->lcTrader()->isEnabled();
    accept->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
    accept->UpdateActions();
    EXPECT_TRUE(accept->SaveToPacketButton()->isEnabled());
    Screenshot(*accept, S("hacc-accept-packet-dialog"));
    QTest::mouseClick(accept->SaveToPacketButton(), Qt::LeftButton);
  });
  core.ActionCatalogue()->FindAction(S("AcceptPacket"))->Execute();
  ASSERT_TRUE(shown);
  EXPECT_EQ(trader, S("MU0001"));
  EXPECT_FALSE(traderEnabled);
  EXPECT_EQ(dialogs.Pending(), 0u);

  ASSERT_TRUE(core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; }));
  TdlgOrderPacket* packets = TdlgOrderPacket::Instance();
  TRvsTable* packet = packets->CurrentFrame()->Rules().Table();
  ASSERT_EQ(packet->Records()->Count(), 2);
  for (int i = 0; i < packet->Records()->Count(); ++i) {
    TRvsRecord* entry = packet->Records()->Records(i);
    EXPECT_EQ(Cell(entry, "ACCOUNT"), S("MB0001TA0002"));
    EXPECT_EQ(Cell(entry, "BUYSELL"), S("B"));
    EXPECT_FALSE(Cell(entry, "ACCEPTEDORDERNO").isEmpty());
  }
  packets->close();

  // A firm without a special user: the dialog explains and stays closed.
  core.FirmFilter()->FilterByFirm(true, S("MB0003"));
  ASSERT_TRUE(core.FirmFilter()->Enabled());
  ASSERT_TRUE(selectAll());
  dialogs.Answer(mrOk, S("Negdeal can not be accepted"));
  bool opened = false;
  QTimer::singleShot(0, [&] {
    if (auto* modal = qobject_cast<TdlgBaseAcceptPacket*>(QApplication::activeModalWidget())) {
      opened = true;
      modal->done(mrCancel);
    }
  });
  core.ActionCatalogue()->FindAction(S("AcceptPacket"))->Execute();
  EXPECT_FALSE(opened);
  ASSERT_EQ(dialogs.Pending(), 0u);
  ASSERT_FALSE(dialogs.Questions().empty());
  EXPECT_EQ(dialogs.Questions().back().Text,
            S("Perhaps, the corresponding firm has no special user that can accept negdeals."));
  core.FirmFilter()->FilterByFirm(true, S("MB0003"));
  ASSERT_FALSE(core.FirmFilter()->Enabled());
}
