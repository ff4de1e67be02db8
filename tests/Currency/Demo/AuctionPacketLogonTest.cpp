// The central bank's auction packet on the terminal logged on to the local exchange as the
// bank's dealer: the command is present for the bank's user, opens the dialog on the deal
// chosen in the received deals window, and the allotment of 100 lots at the cut-off 101.0000
// over the other banks' sells on ACBT (30 below the cut-off, 50 and 40 at it, 20 above)
// becomes three counter deals of 30, 39 and 31 lots in the negotiated-deal packet, addressed
// to the bank's pseudo firm "*ЦБ"; the packet's run matches them on the exchange, which
// compares the addressee with its own Windows-1251 name of the pseudo firm (2A D6 C1), and the
// deals at the cut-off keep the rest of their balance.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Currency/fqAuctionPacketDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

// The bank dealer's password in a file only its owner may read.
QString PasswordFileOf(const TDemoRun& run) {
  QString path = QString::fromStdString(run.Root()) + S("/bank-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("bank1\n");
  return path;
}

// The deals on ACBT of the store as "FIRMID BUYSELL PRICE QUANTITY BALANCE CPFIRMID STATUS".
QStringList AcbtDeals(TfmMain& core) {
  QStringList deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (Cell(row, "SECBOARD") != u"ACBT" || Cell(row, "FIRMID") == u"MB0001")
      continue;
    QStringList fields;
    fields << Cell(row, "FIRMID") << Cell(row, "BUYSELL")
           << FixedToStr(VarToFixed(row->GetDataN(S("PRICE")))) << Cell(row, "QUANTITY")
           << Cell(row, "BALANCE") << Cell(row, "CPFIRMID") << Cell(row, "STATUS");
    deals << fields.join(u' ');
  }
  deals.sort();
  return deals;
}

// Runs `step` on the auction packet dialog once its window is the active modal window.
void OnAuctionPacket(std::function<void(TdlgAuctionPacket&, QWidget&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [step = std::move(step), poll] {
    QWidget* modal = QApplication::activeModalWidget();
    TdlgAuctionPacket* dialog = LastOpenDialog<TdlgAuctionPacket>();
    if (!modal || !dialog || !modal->isVisible() || modal->objectName() != u"TdlgAuctionPacket") {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*dialog, *modal);
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

// The row of the window that shows the deal of `firm` at `price`; -1 when none does.
int DealRow(TfrBaseBrowse* window, const char* firm, const char* price) {
  TRvsView* view = window->Grid->DataGrid().View();
  for (int i = 0; view && i < view->Count(); ++i) {
    TRvsRecord* record = (*view->Records())[i];
    if (Cell(record, "SECBOARD") == u"ACBT" && Cell(record, "FIRMID") == S(firm) &&
        VarToFixed(record->GetDataN(S("PRICE"))) == TFixed::Parse(S(price)))
      return i;
  }
  return -1;
}

} // namespace

TEST(AuctionPacketLogon, TheBanksAllotmentOnAcbtBecomesCounterDealsMatchedByThePacketRun) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/acbt.market",
                "market-add " + ExchangeSim::DataDir() + "/cbauction.market",
                "user MZ0001 bank1 firm=MZ0000200000 name=\"Central Bank Dealer\" lang=E"});
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell =
      run.Start(QSize(1280, 800), {S("tradeterm"), S("-user"), S("MZ0001"), S("-password"),
                                   u'@' + PasswordFileOf(run), S("-nss"), S("-layout"),
                                   S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, TDemoRun::kLogonMs));
  TfmMain& core = shell.Core();
  // Registered at start-up; the bank's dealer is its user.
  ASSERT_NE(AuctionPacketDialogClass(), nullptr);
  EXPECT_TRUE(AuctionPacketDialogClass()->Available());
  auto* command =
      dynamic_cast<TRvsContextAction*>(core.ActionCatalogue()->FindAction(S("AuctionPacket")));
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(core.ActionAccessible(command, mktAnything));

  // The deals offered to the bank, in the received deals window; the command acts on the
  // deal at the cut-off price.
  core.ActionCatalogue()->FindAction(S("ReceivedNegdeals"))->Execute();
  TfrBaseBrowse* received = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        received = BrowseWindow(core, S("ReceivedNegdeals"));
        return received && DealRow(received, "MB0003", "101.0000") >= 0 &&
               DealRow(received, "MB0002", "100.5000") >= 0;
      },
      30000))
      << WindowRows(received).join(u'\n').toStdString();
  core.MDIManager()->SelectFrame(received->Frame());
  TCustomRvsGrid& grid = received->Grid->DataGrid();
  // The grid's row of that deal (the grid counts its rows apart from the view's).
  TRvsRecord* chosen =
      (*received->Grid->View()->Records())[DealRow(received, "MB0003", "101.0000")];
  int row = -1;
  for (int y = 0; y < grid.RowCount() && row < 0; ++y)
    if (grid.RecordOf(y) == chosen)
      row = y;
  ASSERT_GE(row, 0);
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), row}, true, {});
  ASSERT_EQ(received->GetCurrent(), chosen);
  // The deal alone is chosen, as a click on its row leaves it.
  grid.Selection()->Clear();
  grid.Selection()->Append(chosen);
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; }));
  ASSERT_TRUE(IdleUntil([&] {
    command->Update();
    return command->Enabled();
  }));

  QString security, counter, hint;
  QChar direction;
  bool okBefore = true;
  OnAuctionPacket([&](TdlgAuctionPacket& dialog, QWidget& window) {
    security = dialog.CurrentBoard() + u' ' + dialog.CurrentSec();
    EXPECT_TRUE(window.windowTitle().startsWith(S("REPO Auction Order Packet")))
        << window.windowTitle().toStdString();
    direction = dialog.GetDirection();
    // Nothing to allot before a quantity is typed in.
    okBefore = window.findChild<QPushButton*>(S("Ok"))->isEnabled();
    dialog.frmPrice()->EdPrice()->SetText(S("101.0000"));
    dialog.frmQty()->EdQty()->SetText(S("100"));
    // The count follows the last edit once the recount's delay has passed.
    ASSERT_TRUE(IdleUntil([&] { return dialog.Count() == 3 && !dialog.Timer()->isActive(); }));
    counter = dialog.CounterQty()->Caption();
    hint = dialog.HintMessage()->Caption();
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    Screenshot(window, S("auction-packet-dialog"));
    dialogs.Answer(mrOk, S("3 orders added to packet"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  command->Execute();
  EXPECT_EQ(security, S("ACBT USD000UTSTOM"));
  // The deal sells: the bank buys.
  EXPECT_EQ(direction, QLatin1Char('B'));
  EXPECT_FALSE(okBefore);
  EXPECT_EQ(hint, S("4 orders selected."));
  EXPECT_EQ(counter, S("3 orders to create, total lots: 100 (100000 USD)"));
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The packet window opens on the negotiated-deal page with the allotment's entries.
  ASSERT_TRUE(core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; }));
  TdlgOrderPacket* packetDialog = TdlgOrderPacket::Instance();
  TfrmBaseOrderPacket* frame = packetDialog->CurrentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Rules().TransName(), S("NEGDEAL"));
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_EQ(packet->Records()->Count(), 3);
  std::map<QString, QString> entries;
  for (int i = 0; i < packet->Records()->Count(); ++i) {
    TRvsRecord* entry = packet->Records()->Records(i);
    EXPECT_EQ(Cell(entry, "BUYSELL"), S("B"));
    EXPECT_EQ(Cell(entry, "CPFIRMID"), CentralBankPseudoFirm());
    EXPECT_EQ(Cell(entry, "SECBOARD"), S("ACBT"));
    EXPECT_FALSE(Cell(entry, "ACCEPTEDORDERNO").isEmpty());
    entries[FixedToStr(VarToFixed(entry->GetDataN(S("PRICE")))) + u' ' + Cell(entry, "QUANTITY")] =
        Cell(entry, "ACCEPTEDORDERNO");
  }
  QStringList allotted;
  for (const auto& [key, number] : entries)
    allotted << key;
  allotted.sort();
  EXPECT_EQ(allotted, (QStringList{S("100.5000 30"), S("101.0000 31"), S("101.0000 39")}));

  // The run enters the three counter deals; the exchange matches them.
  packetDialog->UpdateActions();
  ASSERT_TRUE(packetDialog->ExecuteAllButton()->isEnabled());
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
  QTest::mouseClick(packetDialog->ExecuteAllButton(), Qt::LeftButton);
  EXPECT_TRUE(ran);
  EXPECT_EQ(success, S("3"));
  const QString cb = CentralBankPseudoFirm();
  const QStringList expected{
      // The other banks' sells: the deal below the cut-off taken whole, those at it keep the
      // rest of their balance; then the bank's counter deals, named to its pseudo firm.
      S("MB0002 S 100.0000 10 0 ") + cb + S(" W"),
      S("MB0002 S 100.5000 30 0 ") + cb + S(" M"),
      S("MB0002 S 101.0000 40 9 ") + cb + S(" O"),
      S("MB0003 S 101.0000 50 11 ") + cb + S(" O"),
      S("MB0003 S 101.5000 20 20 ") + cb + S(" O"),
      S("MZ0000200000 B 100.5000 30 0 ") + cb + S(" M"),
      S("MZ0000200000 B 101.0000 31 0 ") + cb + S(" M"),
      S("MZ0000200000 B 101.0000 39 0 ") + cb + S(" M"),
  };
  EXPECT_TRUE(core_test::PumpUntil([&] { return AcbtDeals(core) == expected; }, 30000))
      << AcbtDeals(core).join(u'\n').toStdString();
  EXPECT_EQ(dialogs.Pending(), 0u);
  packetDialog->close();
}
