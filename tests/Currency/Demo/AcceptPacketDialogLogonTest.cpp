// The edition's accept packet dialog through the terminal logged on to the local exchange:
// the negotiated-deal kinds name it, so accepting the received deals into a packet opens it
// with the demo trader as the (fixed) trader; the trading account, client and broker
// reference chosen in its group go into every entry, and the packet's run brings them to the
// exchange with the counter deals. Under the firm filter of a firm without a special user
// the dialog says that the deals cannot be accepted and does not open.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/AcceptPacketWindows.h"
#include "tests/support/Screenshot.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Currency/fqAcceptPacketDialog.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCheckBox>
#include <QLabel>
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

// The demo firm's counter deals to the market maker's firm: "ACCOUNT CLIENTCODE BROKERREF"
// of those matched.
QStringList MatchedCounterDeals(TfmMain& core) {
  QStringList deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (Cell(row, "FIRMID") == u"MB0001" && Cell(row, "CPFIRMID") == u"MB0002" &&
        Cell(row, "STATUS") == u"M")
      deals << Cell(row, "ACCOUNT") + u' ' + Cell(row, "CLIENTCODE") + u' ' +
                   Cell(row, "BROKERREF");
  }
  return deals;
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
  bool clientCodes = false;
  OnAcceptDialog<TdlgAcceptPacket>([&](TdlgAcceptPacket& dialog) {
    TdlgAcceptPacket* accept = &dialog;
    shown = true;
    EXPECT_EQ(accept->frmTrdAcc()->TrdAccBox()->Caption(), S(" Create accept orders using "));
    trader = VarToStr(accept->lcTrader()->KeyValue()).trimmed();
    traderEnabled = accept->lcTrader()->Enabled();
    accept->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
    // The market takes client codes: the client and the reference go as typed.
    clientCodes = accept->ClientCodes() && accept->frmTrdAcc()->DedicatedClientCode();
    accept->frmTrdAcc()->lcClient()->SetText(S("CLIENT02"));
    accept->frmTrdAcc()->lcBrokerRef()->SetText(S("DESK7"));
    accept->UpdateActions();
    QWidget* save = WidgetOf(*accept, accept->SaveToPacketButton());
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    Screenshot(*WindowOf(*accept), S("hacc-accept-packet-dialog"));
    QTest::mouseClick(save, Qt::LeftButton);
  });
  core.ActionCatalogue()->FindAction(S("AcceptPacket"))->Execute();
  ASSERT_TRUE(shown);
  EXPECT_EQ(trader, S("MU0001"));
  EXPECT_FALSE(traderEnabled);
  EXPECT_TRUE(clientCodes);
  EXPECT_EQ(dialogs.Pending(), 0u);

  ASSERT_TRUE(core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; }));
  TdlgOrderPacket* packets = TdlgOrderPacket::Instance();
  TRvsTable* packet = packets->CurrentFrame()->Rules().Table();
  ASSERT_EQ(packet->Records()->Count(), 2);
  for (int i = 0; i < packet->Records()->Count(); ++i) {
    TRvsRecord* entry = packet->Records()->Records(i);
    EXPECT_EQ(Cell(entry, "ACCOUNT"), S("MB0001TA0002"));
    EXPECT_EQ(Cell(entry, "CLIENTCODE"), S("CLIENT02"));
    EXPECT_EQ(Cell(entry, "BROKERREF"), S("DESK7"));
    EXPECT_EQ(Cell(entry, "BUYSELL"), S("B"));
    EXPECT_FALSE(Cell(entry, "ACCEPTEDORDERNO").isEmpty());
  }

  // A firm without a special user: the dialog explains and stays closed.
  core.FirmFilter()->FilterByFirm(true, S("MB0003"));
  ASSERT_TRUE(core.FirmFilter()->Enabled());
  ASSERT_TRUE(selectAll());
  dialogs.Answer(mrOk, S("Negdeal can not be accepted"));
  bool opened = false;
  QTimer::singleShot(0, [&] {
    if (auto* modal = ActiveAcceptDialog<TdlgBaseAcceptPacket>()) {
      opened = true;
      modal->CloseDialog(mrCancel);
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

  // The packet's run enters both counter deals; the exchange keeps their account, client and
  // reference.
  ASSERT_TRUE(MatchedCounterDeals(core).isEmpty());
  packets->UpdateActions();
  ASSERT_TRUE(packets->ExecuteAllButton()->isEnabled());
  QString success;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->findChild<QCheckBox*>(S("AskConfirmation"))->setChecked(false);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    EXPECT_TRUE(core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000));
    success = window->findChild<QLabel*>(S("SuccessNum"))->text();
    QTest::mouseClick(window->findChild<QPushButton*>(S("Close")), Qt::LeftButton);
  });
  QTest::mouseClick(packets->ExecuteAllButton(), Qt::LeftButton);
  EXPECT_EQ(success, S("2"));
  EXPECT_TRUE(core_test::PumpUntil([&] { return MatchedCounterDeals(core).size() == 2; }, 30000));
  EXPECT_EQ(MatchedCounterDeals(core),
            QStringList({S("MB0001TA0002 CLIENT02 DESK7"), S("MB0001TA0002 CLIENT02 DESK7")}));
  packets->close();
}
