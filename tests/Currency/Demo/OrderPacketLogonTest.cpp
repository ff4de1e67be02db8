// Order packets through the terminal logged on to the local exchange: the packet command of
// the real main window opens the packet window on the edition's order page; twenty orders
// loaded from a packet file are entered by the packet run, the exchange's orders table gets
// the nineteen it took, the refused one stays in the packet with status "N", and the run's
// counters say so. Without a connection the window still opens and loads, but neither
// execute button is enabled.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/PacketSteps.h"

#include "Currency/fqOrderDialog.h"
#include "tests/support/AcceptPacketWindows.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestOrderDialog.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoAcceptPacketDialog.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoMultipleExecuteDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Counts the rows that carry one broker reference, whatever their user or status, so every test
// tags its orders with a reference of its own. A store that has no ORDERS table yet gives 0, which
// lets the count be polled from PumpUntil.
int OwnOrders(TfmMain& core, const QString& reference) {
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  int count = 0;
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    // The column is looked up before the cell is read, so an orders table without BROKERREF counts
    // as no match.
    if (orders->Columns()->FindColumn(S("BROKERREF")) &&
        VarToStr(row->GetDataN(S("BROKERREF"))).trimmed() == reference)
      ++count;
  }
  return count;
}

// The own orders of that reference whose status is `status`.
std::vector<TRvsRecord*> OwnOrdersIn(TfmMain& core, const QString& reference, const char* status) {
  std::vector<TRvsRecord*> rows;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    // The result holds pointers to the store's own records, not copies, so it tells which rows
    // matched at the moment of the call. Callers that wait for a status call the function again on
    // each poll.
    TRvsRecord* row = orders->Records()->Records(i);
    if (VarToStr(row->GetDataN(S("BROKERREF"))).trimmed() == reference &&
        VarToStr(row->GetDataN(S("STATUS"))).trimmed() == QLatin1String(status))
      rows.push_back(row);
  }
  return rows;
}

// A tab-separated packet file of `count` buy orders in those of the columns below that the
// packet table has; the entry at `refused` has no lots.
QByteArray PacketFile(TRvsTable* table, int count, int refused,
                      const QByteArray& reference = "PKT20") {
  struct TColumn {
    const char* Name;
    QByteArray Value;
  };
  QByteArray header;
  // One line per entry, filled column by column alongside the header. A `refused` of -1 equals no
  // index, so every entry then gets one lot.
  std::vector<QByteArray> lines(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The list is built anew for each entry because price and quantity depend on `i`. Prices rise
    // by a hundredth: entry 0 is 90.10, entry 7 is 90.17, entry 49 is 90.59. The two decimals hold
    // up to 90 entries; index 90 would give "90.100".
    const TColumn columns[] = {{"SECBOARD", "CETS"},
                               {"SECCODE", "USD000UTSTOM"},
                               {"BUYSELL", "B"},
                               {"MKTLIMIT", "L"},
                               {"SPLITFLAG", "S"},
                               {"PRICEYIELDENTERTYPE", "P"},
                               {"PRICE", "90." + QByteArray::number(10 + i)},
                               {"QUANTITY", i == refused ? "0" : "1"},
                               {"ACCOUNT", "MB0001TA0001"},
                               {"TRDACCID", "MB0001TA0001"},
                               {"BROKERREF", reference},
                               // An empty client column keeps the reference whole.
                               {"CLIENTCODE", ""}};
    for (const TColumn& column : columns) {
      // A column the packet table lacks is skipped in the header and in each line alike, so the
      // cells stay under their names.
      if (!table->Columns()->FindColumn(QLatin1String(column.Name)))
        continue;
      // The header is collected during the first entry only; a count of 0 would leave it empty.
      if (i == 0)
        header += (header.isEmpty() ? "" : "\t") + QByteArray(column.Name);
      // The tab is left out only while the line is still empty, so the first column written must
      // have a value: an empty one would lose its separator and shift the cells after it. The
      // empty CLIENTCODE comes last and still gets its tab.
      lines[size_t(i)] += (lines[size_t(i)].isEmpty() ? "" : "\t") + column.Value;
    }
  }
  QByteArray file = header + "\n";
  for (const QByteArray& line : lines)
    file += line + "\r\n";
  return file;
}

} // namespace

TEST(OrderPacketLogon, TwentyOrdersFromAFileAreEnteredByThePacketRun) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  TdlgOrderPacket* dialog = OpenPacketWindow(core);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  const int page = PacketPage(dialog, "ORDER");
  // The page is looked up by transaction name, and a negative result must stop the test before it
  // is used as a page index.
  ASSERT_GE(page, 0);
  dialog->DisplayPage(page);
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->Name(), S("SYS_PKT_ORDER"));

  // Loading: the file dialog answers with the packet file, tab-separated.
  TempFolder folder;
  const QString fileName = QString::fromStdString(folder.File("orders.txt"));
  {
    // The inner block closes the file, and so flushes it, before the Load button makes the page
    // read it.
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Index 7 is the eighth entry: price 90.17 and quantity 0, the one order of the twenty that
    // the exchange is expected to refuse.
    file.write(PacketFile(packet, 20, 7));
  }
  const TPacketFileDialog previous =
      SetPacketFileDialog([&](QWidget*, const QString& title, const QString& filter, QString& name,
                              int& index, bool save) {
        EXPECT_FALSE(save);
        EXPECT_EQ(title, S("Load Packet"));
        EXPECT_TRUE(filter.startsWith(S("CSV (comma-separated) (*.csv)|*.csv|")));
        name = fileName;
        // The index picks the format: 2 goes with the tab-separated text here and in the
        // LoadPacket calls of the other tests, while the offline test saves its CSV with 1.
        index = 2;
        return true;
      });
  QTest::mouseClick(frame->findChild<QPushButton*>(S("Load")), Qt::LeftButton);
  // The earlier hook is put back right after the click. The lambda refers to locals of this test,
  // so it must not stay installed once they are gone.
  SetPacketFileDialog(previous);
  ASSERT_EQ(frame->RowCount(), 20);
  // Refreshes the button states directly instead of waiting for the application to become idle;
  // the loaded entries are what should enable the execute button.
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->ExecuteAllButton()->isEnabled());
  Screenshot(*dialog, S("order-packet-dialog"));

  // The run window is modal: it is driven from inside its own loop.
  const int before = OwnOrders(core, S("PKT20"));
  // The answer is queued before the run starts, because the refusal's message comes up while the
  // run is going on. The check that nothing is pending afterwards proves that the message was
  // really shown.
  dialogs.Answer(mrOk, S("Quantity must be positive"));
  bool ran = false;
  QString success;
  QString errors;
  // The click on the execute button does not return until the run window is closed, so the steps
  // are queued first. The zero timer fires inside the window's modal loop, when the window is
  // already the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    if (!window) {
      ADD_FAILURE() << "no run window";
      return;
    }
    window->findChild<QCheckBox*>(S("AskConfirmation"))->setChecked(false);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    // One button both starts and stops the run, so its caption shows that the run has begun.
    EXPECT_EQ(window->StartStop()->text(), S("Stop"));
    Screenshot(*window, S("packet-run-window"));
    // Pumps events from within the timer's handler, which keeps the run going while the handler
    // waits. The labels are read only after the run has finished and before the window closes.
    ran = core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000);
    success = window->findChild<QLabel*>(S("SuccessNum"))->text();
    errors = window->findChild<QLabel*>(S("ErrorsNum"))->text();
    // The total counts refused entries as well: 19 entered and 1 refused make 20 of 20.
    EXPECT_EQ(window->findChild<QLabel*>(S("TotalsNum"))->text(), S("20 of 20"));
    EXPECT_EQ(window->ResultIcon(), 1);
    // Closing the window ends its modal loop, which lets the click on the execute button return to
    // the test.
    QTest::mouseClick(window->findChild<QPushButton*>(S("Close")), Qt::LeftButton);
  });
  QTest::mouseClick(dialog->ExecuteAllButton(), Qt::LeftButton);
  EXPECT_TRUE(ran);
  EXPECT_EQ(success, S("19"));
  EXPECT_EQ(errors, S("1"));
  EXPECT_EQ(dialogs.Pending(), 0u);

  // Entered entries left the packet; the refused one stays, marked.
  ASSERT_EQ(packet->Records()->Count(), 1);
  EXPECT_EQ(VarToStr(packet->Records()->Records(0)->GetDataN(S("SYS_ENTRYSTATUS"))), S("N"));
  // The zero quantity identifies the entry left behind as the one the file gave no lots.
  EXPECT_EQ(VarToStr(packet->Records()->Records(0)->GetDataN(S("QUANTITY"))), S("0"));
  // The run's counters can be ahead of the orders table, which is filled by updates from the
  // exchange, so the rows are waited for. The count is compared with the one taken before the run:
  // 19 more, not 20.
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return OwnOrders(core, S("PKT20")) == before + 19; }, 30000))
      << OwnOrders(core, S("PKT20"));
  dialog->close();
}

// Works in two phases on the same fifty orders: a batch run of the packet window enters them, then
// MassExecute withdraws them. The reference MASS50 ties the phases together and keeps other orders
// out of the selection.
TEST(OrderPacketLogon, FiftyOwnOrdersEnteredAtHighSpeedAreWithdrawnByMassExecution) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TdlgOrderPacket* dialog = OpenPacketWindow(core);
  ASSERT_NE(dialog, nullptr);
  dialog->DisplayPage(PacketPage(dialog, "ORDER"));
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  TRvsTable* packet = frame->Rules().Table();
  // The bytes go straight to the page's rules, so no file or file dialog is involved. With -1 no
  // entry is spoilt and all fifty must be entered.
  ASSERT_EQ(frame->Rules().LoadPacket(PacketFile(packet, 50, -1, "MASS50"), S("mass.txt"), 2,
                                      FormatSettings::fromLocale(), nullptr, mktAnything),
            irSuccess);
  ASSERT_EQ(frame->RowCount(), 50);
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->ExecuteAllButton()->isEnabled());

  // High-speed entry: no confirmation, no results, at most three pending.
  int maxInFlight = 0;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->BatchMode()->setChecked(true);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    EXPECT_TRUE(core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000));
    // Read while the window is still open, since the run is reached through it; the outer test
    // checks the figure after the window has closed.
    maxInFlight = window->Run().MaxInFlight();
    EXPECT_EQ(window->Run().Entered(), 50);
    window->close();
  });
  QTest::mouseClick(dialog->ExecuteAllButton(), Qt::LeftButton);
  // The two bounds belong together: the upper one checks the throttle, the lower one that the run
  // really counted its pending orders and the handler did not stop early.
  EXPECT_LE(maxInFlight, TPacketRun::kMaxPending);
  EXPECT_GE(maxInFlight, 1);
  EXPECT_EQ(packet->Records()->Count(), 0);
  // All fifty must have arrived with status "O" before the selection is taken, or the mass
  // withdrawal would cover fewer orders than its question is expected to name.
  ASSERT_TRUE(core_test::PumpUntil([&] { return OwnOrdersIn(core, S("MASS50"), "O").size() == 50; },
                                   30000));

  // The mass withdrawal of the fifty selected orders, one transaction each.
  const std::vector<TRvsRecord*> selected = OwnOrdersIn(core, S("MASS50"), "O");
  TRvsParams params;
  // A value of "%" and a column name is a placeholder, replaced for each selected record by that
  // record's own cell. The last test sees it resolved: the record numbered 1001 sends ORDERNO
  // 1001.
  params.Put(S("ORDERNO"), Variant(S("%ORDERNO")));
  QString question;
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([&](const TTransConfirmRequest& request) {
        question = request.Question;
        EXPECT_EQ(request.TransactionName, S("WD_ORDER_BY_NUMBER"));
        // The test itself puts only ORDERNO into the parameters, so $TRANSID$ must have been added
        // on the way to the confirmation.
        EXPECT_EQ(request.Params->Find(S("$TRANSID$")) != nullptr, true);
        return true;
      });
  dialogs.Answer(mrOk, S("Succeded"));
  TMassExecuteRequest request;
  request.TransName = S("WD_ORDER_BY_NUMBER");
  request.Params = &params;
  // The first mark takes the number of records and the second the word form that fits it, so 50
  // records give "withdraw 50 orders".
  request.Confirmation = S("withdraw %d %[order;orders]");
  request.View = core.Store()->Tables()->FindTable(S("ORDERS"))->DefaultView();
  // The bookmarks narrow the run to the selected rows of the view. The request holds only the
  // vector's address, so the vector must live until MassExecute returns.
  request.Bookmarks = &selected;
  const QString outcome = MassExecute(request);
  SetTransactionConfirmation(previous);
  EXPECT_EQ(question, S("withdraw 50 orders"));
  EXPECT_EQ(outcome, S("Success"));
  ASSERT_FALSE(dialogs.Questions().empty());
  EXPECT_TRUE(dialogs.Questions().back().Text.contains(S("Executed:\t50 of 50")));
  // Success means that no order of this reference is left with status "O"; the rows may well stay
  // in the table under another status.
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return OwnOrdersIn(core, S("MASS50"), "O").empty(); }, 30000));
  dialog->close();
}

TEST(OrderPacketLogon, OfflineThePacketIsLoadedAndSavedButNotEntered) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // The terminal logs on first and then drops the connection. The disconnected state is waited
  // for, so that the button checks below do not see a connection that is still closing.
  core.Disconnect();
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }));

  TdlgOrderPacket* dialog = OpenPacketWindow(core);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  dialog->DisplayPage(PacketPage(dialog, "ORDER"));
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_NE(packet, nullptr);

  TempFolder folder;
  const QString loadName = QString::fromStdString(folder.File("in.txt"));
  const QString saveName = QString::fromStdString(folder.File("out.csv"));
  {
    QFile file(loadName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PacketFile(packet, 3, -1, "OFFLINE"));
  }
  // One hook serves both buttons: `save` tells which one asked, and picks the file name and the
  // format that belong together.
  const TPacketFileDialog previous = SetPacketFileDialog(
      [&](QWidget*, const QString&, const QString&, QString& name, int& index, bool save) {
        name = save ? saveName : loadName;
        index = save ? 1 : 2;
        return true;
      });
  QTest::mouseClick(frame->findChild<QPushButton*>(S("Load")), Qt::LeftButton);
  ASSERT_EQ(frame->RowCount(), 3);
  QTest::mouseClick(frame->findChild<QPushButton*>(S("Save")), Qt::LeftButton);
  SetPacketFileDialog(previous);
  QFile saved(saveName);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = saved.readAll().split('\n');
  // The saved file follows a column order of its own: it starts with SECCODE, whereas PacketFile
  // puts SECBOARD first when the table has it.
  EXPECT_TRUE(lines.front().startsWith("SECCODE")) << lines.front().toStdString();
  EXPECT_EQ(lines.size(), 5) << "a header, three entries and the end";

  dialog->UpdateActions();
  // The packet still holds three entries here, so it is the missing connection, not an empty page,
  // that keeps both execute buttons disabled. Clear needs no connection and stays enabled.
  EXPECT_FALSE(dialog->ExecuteAllButton()->isEnabled());
  EXPECT_FALSE(dialog->ExecuteSelButton()->isEnabled());
  EXPECT_TRUE(frame->findChild<QPushButton*>(S("Clear"))->isEnabled());
  // Clearing asks first, and the question comes up inside the click, so its Yes has to be queued
  // beforehand.
  dialogs.Answer(mrYes, S("Clear packet?"));
  QTest::mouseClick(frame->findChild<QPushButton*>(S("Clear")), Qt::LeftButton);
  EXPECT_EQ(frame->RowCount(), 0);
  dialog->close();
}

// First enters three orders through the packet, so that the exchange has rows to select, then
// takes the way back: from the Orders window into the packet.
TEST(OrderPacketLogon, OwnOrdersSelectedInTheOrdersWindowAreSavedToThePacket) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TdlgOrderPacket* dialog = OpenPacketWindow(core);
  ASSERT_NE(dialog, nullptr);
  dialog->DisplayPage(PacketPage(dialog, "ORDER"));
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_EQ(frame->Rules().LoadPacket(PacketFile(packet, 3, -1, "STORE3"), S("store.txt"), 2,
                                      FormatSettings::fromLocale(), nullptr, mktAnything),
            irSuccess);
  dialog->UpdateActions();
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->BatchMode()->setChecked(true);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    EXPECT_TRUE(core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000));
    window->close();
  });
  QTest::mouseClick(dialog->ExecuteAllButton(), Qt::LeftButton);
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return OwnOrdersIn(core, S("STORE3"), "O").size() == 3; }, 30000));
  dialog->close();

  // The trader selects the three orders in the Orders window and saves them to the packet.
  TfrBaseBrowse* orders = BrowseWindow(core, S("Orders"));
  // The Orders window may already be open after the logon; the command is run only when it is not,
  // and the window is then looked up again once it exists.
  if (!orders) {
    core.ActionCatalogue()->FindAction(S("Orders"))->Execute();
    ASSERT_TRUE(core_test::PumpUntil([&] { return BrowseWindow(core, S("Orders")); }));
    orders = BrowseWindow(core, S("Orders"));
  }
  // The save command works on the active browser, so the Orders window is brought to the front and
  // the change is waited for before the command runs.
  core.MDIManager()->SelectFrame(orders->Frame());
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; }));
  TCustomRvsGrid& grid = orders->Grid->DataGrid();
  for (TRvsRecord* record : OwnOrdersIn(core, S("STORE3"), "O"))
    grid.Selection()->Append(record);
  // The exact count also shows that no other row was selected beforehand; a leftover would be
  // saved to the packet too.
  ASSERT_EQ(grid.Selection()->Count(), 3);
  dialogs.Answer(mrOk, S("3 orders added to packet"));
  bool shown = false;
  // The steps are set up before the command, because its dialog is modal and would otherwise wait
  // with nobody to press the button.
  OnAcceptDialog<TdlgStoreOrdersToPacket>([&](TdlgStoreOrdersToPacket& dialog) {
    TdlgStoreOrdersToPacket* store = &dialog;
    shown = true;
    EXPECT_EQ(WindowOf(*store)->windowTitle(), S("Save Orders to Packet"));
    Screenshot(*WindowOf(*store), S("store-orders-to-packet"));
    QTest::mouseClick(WidgetOf(*store, store->SaveToPacketButton()), Qt::LeftButton);
  });
  core.ActionCatalogue()->FindAction(S("SaveToPacket"))->Execute();
  EXPECT_TRUE(shown);
  EXPECT_EQ(dialogs.Pending(), 0u);
  // The packet window opens on the orders page with the three entries.
  ASSERT_TRUE(core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; }));
  TdlgOrderPacket* again = TdlgOrderPacket::Instance();
  EXPECT_EQ(again->CurrentFrame()->Rules().TransName(), S("ORDER"));
  // Entered orders leave the packet, as the twenty-order test checks, so three rows here are the
  // saved ones and not remains of the first load.
  EXPECT_EQ(again->CurrentFrame()->RowCount(), 3);
  again->close();
}

TEST(OrderPacketLogon, AnEntryIsEditedThroughTheOrderDialogInPacketMode) {
  TDemoRun run;
  // The order dialog class made of test frames, in place of the edition's own (registered by
  // the start-up) while the test runs.
  RegisterTransDialogClass(std::make_shared<TTestOrderMeta>(S("TdlgTransOrder")));
  // The destructor puts the edition's class back however the test ends, even when a failed ASSERT
  // returns early. Without it later tests in the same process would open the test frames. Being
  // declared after `run`, it is destroyed before it.
  struct TRestore {
    ~TRestore() { RegisterTransDialogClass(OrderDialogClass()); }
  } restore;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TdlgOrderPacket* dialog = OpenPacketWindow(core);
  ASSERT_NE(dialog, nullptr);
  dialog->DisplayPage(PacketPage(dialog, "ORDER"));
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_EQ(frame->Rules().LoadPacket(PacketFile(packet, 2, -1, "EDIT2"), S("edit.txt"), 2,
                                      FormatSettings::fromLocale(), nullptr, mktAnything),
            irSuccess);
  // The second of two entries is edited, and the first is left as a control that must keep its
  // quantity.
  TRvsRecord* second = packet->Records()->Records(1);
  frame->Grid()->DataGrid().Selection()->Append(second);
  // Editing depends on the selection, so the page's buttons are refreshed right after the record
  // is appended to it.
  frame->UpdateActions();
  ASSERT_TRUE(frame->findChild<QPushButton*>(S("Edit"))->isEnabled());

  // The entry dialog shows the entry; the trader changes the lots and presses OK.
  QString shownQuantity;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TfmTransDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    auto* quantity = window->findChild<QLineEdit*>(S("edQUANTITY"));
    ASSERT_NE(quantity, nullptr);
    shownQuantity = quantity->text();
    // The field still holds the old quantity "1"; without clearing it the typed 7 would join it,
    // as in "17", instead of replacing it.
    quantity->clear();
    QTest::keyClicks(quantity, S("7"));
    // Lets the dialog take in the new text and refresh its buttons before OK is clicked, without
    // waiting for an idle moment.
    window->Model().UpdateActions();
    QTest::mouseClick(window->findChild<QPushButton*>(S("Ok")), Qt::LeftButton);
  });
  QTest::mouseClick(frame->findChild<QPushButton*>(S("Edit")), Qt::LeftButton);
  EXPECT_EQ(shownQuantity, S("1"));
  // Still two entries: the edit changes the record in place and does not add a new one.
  ASSERT_EQ(packet->Records()->Count(), 2);
  EXPECT_EQ(VarToStr(packet->Records()->Records(1)->GetDataN(S("QUANTITY"))), S("7"));
  EXPECT_EQ(VarToStr(packet->Records()->Records(0)->GetDataN(S("QUANTITY"))), S("1"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  dialog->close();
}

TEST(OrderPacketLogon, AHolderOfTheMarketRightIsAskedBeforeMoreThanAThousandLists) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  // The first part needs a user outside the group; the role is changed further down to bring the
  // limit into play.
  ASSERT_FALSE(AccessManager().MemberOf(S("WdAllKQOrders")));
  // The records live in a store made by the test itself, so the size of the selection does not
  // depend on the exchange's orders.
  TRvsStore store(S("LOCAL"));
  TFixtureTable orders(store, "ORDERS");
  orders.Column("ORDERNO", dtInteger);
  // 1001 records are one more than the limit of 1000, the smallest number that brings up the
  // question.
  for (int i = 1; i <= 1001; ++i)
    orders.Row({Variant(int32_t(i))});
  TRvsParams params;
  params.Put(S("ORDERNO"), Variant(S("%ORDERNO")));
  // The confirmation is declined: nothing is sent, the count it names is what would go.
  QString question;
  QString firstNumber;
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([&](const TTransConfirmRequest& request) {
        question = request.Question;
        firstNumber = VarToStr(request.Params->Find(S("ORDERNO"))->Value());
        // Declining makes MassExecute return an empty string with nothing sent, so the same
        // request can be run again and again below.
        return false;
      });
  TMassExecuteRequest request;
  request.TransName = S("WD_ORDER_BY_NUMBER");
  request.Params = &params;
  request.Confirmation = S("withdraw %d %[order;orders]");
  // No bookmarks are set in this request, so it covers every record of the view.
  request.View = orders.Table()->DefaultView();
  // Highest numbers first: Yes keeps the first thousand in that order.
  request.Comparer = [](const TRvsParams& a, const TRvsParams& b) {
    // The numbers are compared as integers; as text "999" would come before "1001" in descending
    // order and the wrong record would lead.
    return VarToStr(a.Find(S("ORDERNO"))->Value()).toInt() >
           VarToStr(b.Find(S("ORDERNO"))->Value()).toInt();
  };

  // A trader outside the group is not limited.
  EXPECT_EQ(MassExecute(request), QString());
  // The plural groups follow the translator's rules for the count.
  EXPECT_TRUE(question.startsWith(S("withdraw 1001 order"))) << question.toStdString();
  EXPECT_TRUE(dialogs.Questions().size() == 1u) << "only the logon's question";

  // The new role makes the same user a member of the group, so the same 1001 records now meet the
  // limit.
  AccessManager().OverrideUserRole(S("Makler"));
  ASSERT_TRUE(AccessManager().MemberOf(S("WdAllKQOrders")));
  // Emptied so that text left from the run before cannot pass for a confirmation asked in this
  // one.
  question.clear();
  dialogs.Answer(mrNo, S("Not more than 1000 records can be processed at once"));
  EXPECT_EQ(MassExecute(request), QString());
  EXPECT_TRUE(question.isEmpty()) << "No ends the run before the confirmation";
  EXPECT_TRUE(dialogs.Questions().back().Text.startsWith(S("You've selected 1001 record")));
  EXPECT_TRUE(
      dialogs.Questions().back().Text.endsWith(S("Whould you like to process first 1000 ones")));
  dialogs.Answer(mrYes, S("Not more than 1000 records"));
  EXPECT_EQ(MassExecute(request), QString());
  EXPECT_EQ(question, S("withdraw 1000 orders"));
  // The sorting comes before the cut to a thousand: records 1001 down to 2 are kept and number 1
  // drops out.
  EXPECT_EQ(firstNumber, S("1001"));

  // Exactly a thousand: no question.
  orders.At(0)->Delete();
  // With one of the 1001 records deleted the count equals the limit, which is still allowed. The
  // number of questions is noted just before the run, so an extra one would show.
  const size_t asked = dialogs.Questions().size();
  EXPECT_EQ(MassExecute(request), QString());
  EXPECT_EQ(question, S("withdraw 1000 orders"));
  EXPECT_EQ(dialogs.Questions().size(), asked);

  // A filter that takes no record: the message, and nothing asked.
  request.Filter = [](TRvsRecord*) { return false; };
  dialogs.Answer(mrOk, S("No records found to process"));
  question.clear();
  EXPECT_EQ(MassExecute(request), QString());
  EXPECT_TRUE(question.isEmpty());
  // The hook refers to `question` and `firstNumber`, locals of this test, so the earlier one is
  // put back before they go out of scope.
  SetTransactionConfirmation(previous);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
