// The conditional withdrawal and rejection of negotiated deals on the terminal logged on to
// the local exchange. "Withdraw by Condition..." on a deal of the sent deals' window opens the
// withdrawal dialog on that deal's security; with both sides ticked no side tab is drawn
// chosen and its WD_NEGDEAL withdraws the firm's sent deals of that security and leaves the
// others. "Reject by Condition..." on a
// received deal opens the reject dialog; with the security left out it rejects every deal of
// that firm on the board and keeps the other firm's.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/fqWdNegdealsDialog.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/support/TabBarPicture.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

const std::string kDeals = "market-add " + ExchangeSim::DataDir() + "/condition-negdeals.market";

// The deals of NEGDEALS whose `field` holds `firm` as "USERID>CPFIRMID SECCODE BUYSELL
// STATUS" lines, sorted.
QStringList Deals(TfmMain& core, const char* field, const char* firm) {
  QStringList deals;
  TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    const TRvsRecordHelper row(table->Records()->Records(i));
    if (row.AsString(S(field)).trimmed() != S(firm))
      continue;
    deals << row.AsString(S("USERID")) + u'>' + row.AsString(S("CPFIRMID")) + u' ' +
                 row.AsString(S("SECCODE")) + u' ' + row.AsString(S("BUYSELL")) + u' ' +
                 row.AsString(S("STATUS"));
  }
  deals.sort();
  return deals;
}

QString Cell(TRvsRecord* record, const char* column) {
  TRvsColumn* found = record->Table()->Columns()->FindColumn(S(column));
  return found ? VarToStr(record->GetDataC(found)).trimmed() : QString();
}

// Opens the table window of `command`, waits for at least `rows` rows, and makes the row
// that `wanted` picks the current one of the active window.
TfrBaseBrowse* OpenAndSelect(TfmMain& core, const char* command, int rows,
                             const std::function<bool(TRvsRecord*)>& wanted) {
  core.ActionCatalogue()->FindAction(S(command))->Execute();
  TfrBaseBrowse* window = nullptr;
  EXPECT_TRUE(core_test::PumpUntil([&] { return (window = BrowseWindow(core, S(command))); }));
  if (!window)
    return nullptr;
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  EXPECT_TRUE(core_test::PumpUntil([&] { return grid.View()->Count() >= rows; }, 30000))
      << grid.View()->Count();
  core.MDIManager()->SelectFrame(window->Frame());
  EXPECT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; }));
  for (int row = 0; row < grid.View()->Count(); ++row) {
    grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), row}, true, {});
    if (TRvsRecord* current = window->GetCurrent(); current && wanted(current)) {
      // The commands take the marked rows first: the current one is the only one.
      grid.Selection()->Clear();
      grid.Selection()->Append(current);
      return window;
    }
  }
  ADD_FAILURE() << "no such row in " << command;
  return nullptr;
}

// Presses OK of the dialog and confirms; the exchange's answer is put off through `dialogs`.
void Send(QWidget& window, ScriptedTaskDialogs& dialogs, QString& question) {
  auto* ok = window.findChild<QPushButton*>(S("Ok"));
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
  OnConfirmation([&question](TdlgTransConfirmation& confirmation) {
    question = confirmation.Subject()->text();
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
  dialogs.Answer(mrOk, S("negdeals are withdrawn"));
  QTest::mouseClick(ok, Qt::LeftButton);
}

std::string SimLog(TDemoRun& run) {
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  if (!log.open(QIODevice::ReadOnly))
    return {};
  return log.readAll().right(2000).toStdString();
}

// The firm's manager, who may reject by condition, with its password in a file only its
// owner may read, as the logon takes it.
TCurrencyShell& StartManager(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  const QString path = QString::fromStdString(run.Root()) + S("/manager-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("manager1\n");
  file.close();
  dialogs.Answer(mrCancel, S("logged on"));
  return run.Start(QSize(1280, 800),
                   {S("tradeterm"), S("-user"), S("MF0001"), S("-password"), u'@' + path, S("-nss"),
                    S("-layout"), S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
}

} // namespace

TEST(WdNegdealsLogon, WithdrawByConditionTakesTheSentDealsOfTheSecurityOnBothSides) {
  TDemoRun run({kDeals});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  auto registered =
      std::dynamic_pointer_cast<TTransactionDialogClass>(FindClass(S("TdlgTransWdNegdeals")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("WD_NEGDEAL"));

  // The sent buy of dollars to the Second Bank.
  ASSERT_NE(OpenAndSelect(core, "SentNegdeals", 4,
                          [](TRvsRecord* deal) {
                            return Cell(deal, "SECCODE") == u"USD000UTSTOM" &&
                                   Cell(deal, "BUYSELL") == u"B" &&
                                   Cell(deal, "CPFIRMID") == u"MB0002";
                          }),
            nullptr);
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("NegdealWdCondition"));
  ASSERT_NE(command, nullptr);
  QString opened;
  bool cpFirmOff = false;
  bool bothDrawnAlike = false;
  QString question;
  OnModalWindow(S("TdlgTransWdNegdeals"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgTransWdNegdeals>();
    ASSERT_NE(dialog, nullptr);
    // Opened on the deal's security and side; the sent deals have no counterparty condition.
    opened = dialog->CurrentBoard() + u' ' + dialog->CurrentSec() + u' ' +
             QString(dialog->GetDirection()) + u' ' + VarToStr(dialog->SentRecv());
    cpFirmOff = !dialog->frmCpFirm()->FrameEnabled();
    dialog->WdBuySell()->SetChecked(true);
    Screenshot(window, S("wd-negdeals-dialog"));
    // Both sides: the buy tab the deal opened on is no longer drawn chosen.
    auto* bar = window.findChild<TTarvoTabControl*>();
    ASSERT_NE(bar, nullptr);
    const QImage tabs = bar->grab().toImage();
    bothDrawnAlike = TabTop(tabs, *bar, 0) == TabTop(tabs, *bar, 1);
    Send(window, dialogs, question);
  });
  command->Update();
  ASSERT_TRUE(command->Enabled());
  command->Execute();
  EXPECT_EQ(opened, S("CNGD USD000UTSTOM B S"));
  EXPECT_TRUE(cpFirmOff);
  EXPECT_TRUE(bothDrawnAlike);
  EXPECT_TRUE(question.contains(S("withdraw negdeals"))) << question.toStdString();
  const QStringList expected{
      S("MU0001>MB0002 EUR_RUB__TOM B O"),
      S("MU0001>MB0002 USD000UTSTOM B W"),
      S("MU0001>MB0002 USD000UTSTOM S W"),
      S("MU0001>MB0003 USD000UTSTOM B W"),
  };
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return Deals(core, "FIRMID", "MB0001") == expected; }, 20000))
      << Deals(core, "FIRMID", "MB0001").join(u',').toStdString() << SimLog(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
  // Both sides go as a blank side, which is no condition; a trader's own user is implied.
  EXPECT_NE(SimLog(run).find("transaction WD_NEGDEAL fields SECBOARD,SECCODE,SENTRECV"),
            std::string::npos)
      << SimLog(run);
}

TEST(WdNegdealsLogon, RejectByConditionWithoutASecurityRejectsTheFirmsDealsOnTheBoard) {
  TDemoRun run({kDeals, "user MF0001 manager1 firm=MB0001 name=\"Firm Manager\" lang=E "
                        "role=FirmManager"});
  ScriptedTaskDialogs dialogs;
  TfmMain& core = StartManager(run, dialogs).Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, TDemoRun::kLogonMs));
  ASSERT_NE(FindClass(S("TdlgTransRejectNegdeals")), nullptr);

  // The Second Bank's sell of dollars among the three deals addressed to the firm.
  ASSERT_NE(OpenAndSelect(core, "ReceivedNegdeals", 3,
                          [](TRvsRecord* deal) {
                            return Cell(deal, "SECCODE") == u"USD000UTSTOM" &&
                                   Cell(deal, "FIRMID") == u"MB0002";
                          }),
            nullptr);
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("NegdealRejectCondition"));
  ASSERT_NE(command, nullptr);
  QString opened;
  QString texts;
  QString question;
  OnModalWindow(S("TdlgTransRejectNegdeals"), [&](QWidget& window) {
    auto* dialog = LastOpenDialog<TdlgTransWdNegdeals>();
    ASSERT_NE(dialog, nullptr);
    opened = VarToStr(dialog->frmCpFirm()->lcCpFirm()->KeyValue()).trimmed() + u' ' +
             VarToStr(dialog->SentRecv());
    texts =
        dialog->Caption() + u'|' + dialog->WdBuySell()->Caption() + u'|' + dialog->Ok()->Caption();
    // The whole board, both sides.
    dialog->frmSec()->lcSec()->ClearRow();
    dialog->WdBuySell()->SetChecked(true);
    Screenshot(window, S("reject-negdeals-dialog"));
    Send(window, dialogs, question);
  });
  command->Update();
  ASSERT_TRUE(command->Enabled());
  command->Execute();
  EXPECT_EQ(opened, S("MB0002 R"));
  EXPECT_EQ(texts, S("Reject Negdeals by Condition|Reject buy and sell orders|Reject Orders"));
  EXPECT_TRUE(question.contains(S("reject negdeals"))) << question.toStdString();
  const QStringList expected{
      S("MU0002>MB0001 EUR_RUB__TOM B W"),
      S("MU0002>MB0001 USD000UTSTOM S W"),
      S("MU0004>MB0001 USD000UTSTOM S O"),
  };
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return Deals(core, "CPFIRMID", "MB0001") == expected; }, 20000))
      << Deals(core, "CPFIRMID", "MB0001").join(u',').toStdString() << SimLog(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_NE(SimLog(run).find("transaction WD_NEGDEAL fields FIRMID,SENTRECV,BOARDID"),
            std::string::npos)
      << SimLog(run);
}
