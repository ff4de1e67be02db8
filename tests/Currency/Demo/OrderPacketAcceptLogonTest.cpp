// Accepting into a packet through the terminal logged on to the local exchange: the market
// maker's negotiated deals addressed to the demo firm are selected in the Received Negdeals
// window, the accept-into-packet command makes one NEGDEAL entry per deal (the accepted deal's
// number, the opposite side, the counterparty), the packet window opens on the negdeal page
// and its run matches both deals on the exchange.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/AcceptPacketWindows.h"
#include "tests/support/Screenshot.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoAcceptPacketDialog.h"
#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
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

// The negotiated deals of the store addressed to the firm, by number, with their status.
std::map<QString, QString> DealsTo(TfmMain& core, const QString& firm) {
  std::map<QString, QString> deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (Cell(row, "CPFIRMID") == firm)
      deals[Cell(row, "DEALNO")] = Cell(row, "STATUS");
  }
  return deals;
}

} // namespace

TEST(OrderPacketAcceptLogon, TwoReceivedNegdealsAreAcceptedIntoAPacketAndMatchedByItsRun) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/negdeals.market"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  // The received deals: the two active ones are listed, the withdrawn one is not.
  core.ActionCatalogue()->FindAction(S("ReceivedNegdeals"))->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return BrowseWindow(core, S("ReceivedNegdeals")); }));
  TfrBaseBrowse* received = BrowseWindow(core, S("ReceivedNegdeals"));
  TCustomRvsGrid& grid = received->Grid->DataGrid();
  ASSERT_TRUE(core_test::PumpUntil([&] { return received->Grid->View()->Count() == 2; }, 30000))
      << received->Grid->View()->Count();
  const std::map<QString, QString> before = DealsTo(core, S("MB0001"));
  ASSERT_EQ(before.size(), 3u);
  std::vector<QString> numbers;
  for (int i = 0; i < received->Grid->View()->Count(); ++i) {
    TRvsRecord* deal = (*received->Grid->View()->Records())[i];
    EXPECT_EQ(Cell(deal, "STATUS"), S("O"));
    numbers.push_back(Cell(deal, "DEALNO"));
    grid.Selection()->Append(deal);
  }
  std::sort(numbers.begin(), numbers.end());
  core.MDIManager()->SelectFrame(received->Frame());
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; }));

  // The accept dialog counts the selection; "Save to Packet" makes the entries.
  dialogs.Answer(mrOk, S("2 orders added to packet"));
  QString hint;
  bool shown = false;
  OnAcceptDialog<TdlgBaseAcceptPacket>([&](TdlgBaseAcceptPacket& dialog) {
    TdlgBaseAcceptPacket* accept = &dialog;
    shown = true;
    TfmTransDialog* window = WindowOf(*accept);
    EXPECT_EQ(window->windowTitle(), S("Create Accept Order Packet"));
    hint = window->findChild<QLabel*>(S("HintMessage"))->text();
    Screenshot(*window, S("accept-negdeals-to-packet"));
    QWidget* save = WidgetOf(*accept, accept->SaveToPacketButton());
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    if (!save->isEnabled())
      accept->CloseDialog(mrCancel);
    QTest::mouseClick(save, Qt::LeftButton);
  });
  core.ActionCatalogue()->FindAction(S("AcceptPacket"))->Execute();
  ASSERT_TRUE(shown);
  EXPECT_EQ(hint, S("2 orders selected."));
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The packet window opens on the negdeal page with one entry per accepted deal.
  ASSERT_TRUE(core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; }));
  TdlgOrderPacket* dialog = TdlgOrderPacket::Instance();
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  EXPECT_EQ(frame->Rules().TransName(), S("NEGDEAL"));
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_EQ(packet->Records()->Count(), 2);
  std::vector<QString> accepted;
  for (int i = 0; i < packet->Records()->Count(); ++i) {
    TRvsRecord* entry = packet->Records()->Records(i);
    accepted.push_back(Cell(entry, "ACCEPTEDORDERNO"));
    EXPECT_EQ(Cell(entry, "BUYSELL"), S("B"));
    EXPECT_EQ(Cell(entry, "CPFIRMID"), S("MB0002"));
    EXPECT_EQ(Cell(entry, "SECBOARD"), S("CNGD"));
  }
  std::sort(accepted.begin(), accepted.end());
  EXPECT_EQ(accepted, numbers);

  // The run enters both; the exchange matches each with its deal.
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->ExecuteAllButton()->isEnabled());
  bool ran = false;
  QString success;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->findChild<QCheckBox*>(S("AskConfirmation"))->setChecked(false);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    ran = core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000);
    success = window->findChild<QLabel*>(S("SuccessNum"))->text();
    QTest::mouseClick(window->findChild<QPushButton*>(S("Close")), Qt::LeftButton);
  });
  QTest::mouseClick(dialog->ExecuteAllButton(), Qt::LeftButton);
  EXPECT_TRUE(ran);
  EXPECT_EQ(success, S("2"));
  EXPECT_EQ(packet->Records()->Count(), 0);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        const std::map<QString, QString> now = DealsTo(core, S("MB0001"));
        return now.size() == 3u && now.at(numbers[0]) == u"M" && now.at(numbers[1]) == u"M";
      },
      30000));
  // The withdrawn deal stays as it was.
  for (const auto& [number, status] : DealsTo(core, S("MB0001"))) {
    if (number != numbers[0] && number != numbers[1]) {
      EXPECT_EQ(status, S("W")) << number.toStdString();
    }
  }
  dialog->close();
}
