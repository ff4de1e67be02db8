// The price-limit and order-information dialogs opened by their commands in the main window of
// an administrator logged on to the local exchange: the limits the exchange answers for the
// chosen security, and the details of the firm's own order behind a trade.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqOrderInfoDialog.h"
#include "Currency/fqPriceLimitDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Starts the terminal against the local exchange, logs an administrator on and opens two dialogs
// through their catalogue commands. StartAdministrator waits for the logon and the securities,
// FocusRow puts the focus on the row the command is to act on, and OnModal arms a timer that reads
// the dialog once it is on screen and then closes it. Each test copies the texts into locals
// inside that step and compares them after the dialog has closed. OnModal must be called before
// the command is executed.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

QString AdminPasswordFile(const TDemoRun& run) {
  QString path = QString::fromStdString(run.Root()) + S("/admin-password");
  QFile file(path);
  // The function returns a value, so the fatal ASSERT macros cannot be used here.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // Access is narrowed to the owner before the text is written. The file is flushed and closed
  // when `file` goes out of scope, so it is complete before the program starts.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("admin1\n");
  return path;
}

// The administrator logged on with the trader's desktop, its securities listed.
TCurrencyShell* StartAdministrator(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  // Scripted before the start, so that the answer is already in place while the logon runs.
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell =
      run.Start(QSize(1280, 800), {S("tradeterm"), S("-user"), S("MA0001"), S("-password"),
                                   u'@' + AdminPasswordFile(run), S("-nss"), S("-layout"),
                                   S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  // A null result tells the caller that the logon or the list of securities did not come in time;
  // both tests stop on it.
  if (!core_test::PumpUntil([&] { return run.Online(); }, TDemoRun::kLogonMs))
    return nullptr;
  // Being online is not enough: the rows of the securities window arrive later, and FocusRow would
  // find none in an empty grid.
  const bool listed = core_test::PumpUntil(
      [&] {
        TfrBaseBrowse* securities = BrowseWindow(shell.Core(), S("Secs"));
        return securities && !WindowRows(securities).isEmpty();
      },
      30000);
  return listed ? &shell : nullptr;
}

// The window active with the focus on its row that `wanted` accepts; false when none does.
bool FocusRow(TfmMain& core, TfrBaseBrowse* window,
              const std::function<bool(TRvsRecord*)>& wanted) {
  if (!window || !window->Grid)
    return false;
  // The window is made active first because the commands are executed without arguments and so
  // receive neither window nor row from the test.
  TMDIManager* manager = core.MDIManager();
  if (TZOFrame* frame = manager->FindFrame(window))
    manager->SelectFrame(frame);
  auto& grid = window->Grid->DataGrid();
  for (int row = 0; row < grid.RowCount(); ++row) {
    // The rows are visited by moving the focus itself, so on success it already rests on the
    // accepted row. When no row is accepted, it has been moved through to the last one.
    grid.MoveFocusTo(TPoint{0, row}, true, 0);
    if (TRvsRecord* current = window->GetCurrent(); current && wanted(current))
      return true;
  }
  return false;
}

// Runs `step` on the dialog once it is the active modal window, then closes it.
void OnModal(const QString& name, std::function<void(QWidget&)> step) {
  // The function holds a shared pointer to itself so that it can queue itself again. The timers
  // run copies of it, so clearing the stored function at the end breaks the cycle without touching
  // the copy that is running.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [name, step = std::move(step), poll] {
    QWidget* modal = QApplication::activeModalWidget();
    // Another modal window, or the right one before it is visible, only leads to a new try after 5
    // ms.
    if (!modal || modal->objectName() != name || !modal->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*modal);
    if (auto* close = modal->findChild<QPushButton*>(S("Close")))
      close->click();
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

// Trimmed so that blanks padding a column do not spoil comparisons with plain codes.
QString Cell(TRvsRecord* row, const char* name) {
  return VarToStr(row->GetDataN(S(name))).trimmed();
}

TEST(InfoDialogsLogon, PriceLimitsOfTheChosenSecurityFromTheExchange) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  TCurrencyShell* shell = StartAdministrator(run, dialogs);
  ASSERT_NE(shell, nullptr);
  TfmMain& core = shell->Core();
  // Board and code are both needed, because one security can be listed on several boards.
  ASSERT_TRUE(FocusRow(core, BrowseWindow(core, S("Secs")), [](TRvsRecord* row) {
    return Cell(row, "SECBOARD") == u"CETS" && Cell(row, "SECCODE") == u"USD000UTSTOM";
  }));
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("PriceLimits"));
  ASSERT_NE(command, nullptr);
  // The enabled state is worked out anew after the focus has moved, otherwise the next check could
  // see an old one.
  command->Update();
  ASSERT_TRUE(command->Enabled()) << command->Hint().toStdString();

  // Declared outside the step because the dialog's fields are no longer open to reading once the
  // command has finished.
  QString board, security, lower, upper, code;
  bool shown = false;
  OnModal(S("dlgPriceLimit"), [&](QWidget& window) {
    // The cast rests on OnModal having matched the object name first.
    auto& dialog = static_cast<TdlgPriceLimit&>(window);
    // The limit fields are empty while the query is under way, so the wait below ends with
    // whatever text the answer brings, "not defined" included; the comparisons at the end tell
    // them apart.
    shown = true;
    // The answer of the exchange arrives while the dialog is open.
    EXPECT_TRUE(core_test::PumpUntil([&] { return !dialog.edLimitLo->text().isEmpty(); }, 20000));
    board = dialog.edSecBoard->text();
    security = dialog.edSecCode->text();
    lower = dialog.edLimitLo->text();
    upper = dialog.edLimitHi->text();
    code = VarToStr(dialog.lcSettleCode->KeyValue());
    Screenshot(dialog, S("price-limit-dialog"));
  });
  command->Execute();
  // `shown` is needed as well: before the dialog opens there is no modal window either, and the
  // wait would end too early.
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return shown && !QApplication::activeModalWidget(); }, 30000));
  EXPECT_EQ(board, S("Currency: system trades (CETS)"));
  EXPECT_EQ(security, S("USDRUB_TOM"));
  EXPECT_EQ(code, S("T1"));
  EXPECT_EQ(lower, S("87.8750"));
  EXPECT_EQ(upper, S("97.1250"));
  run.Quit(dialogs);
}

TEST(InfoDialogsLogon, OrderInformationOfTheFirmsOwnOrder) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  TCurrencyShell* shell = StartAdministrator(run, dialogs);
  ASSERT_NE(shell, nullptr);
  TfmMain& core = shell->Core();
  // A buy that meets the market maker's offer: the firm's trade and its order.
  TRvsParams order;
  order.Add(S("SECBOARD"), Variant(S("CETS")));
  order.Add(S("SECCODE"), Variant(S("USD000UTSTOM")));
  order.Add(S("BUYSELL"), Variant(S("B")));
  // The price goes in as a fixed-point value parsed from text, which avoids the rounding of a
  // binary double.
  order.Add(S("PRICE"), VarFixedCreate(StrToFixed(S("92.6000"))));
  order.Add(S("QUANTITY"), Variant(2));
  order.Add(S("BROKERREF"), Variant(S("info check")));
  // The completion event is left empty, so the test learns of the result only from the trade that
  // appears in the Trades window.
  core.Ulso()->Execute(S("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  TfrBaseBrowse* trades = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        // Looked up again on each try, since the window may not be there at first.
        trades = BrowseWindow(core, S("Trades"));
        return trades && !WindowRows(trades).isEmpty();
      },
      30000));
  QString orderNo;
  ASSERT_TRUE(FocusRow(core, trades, [&](TRvsRecord* row) {
    // Overwritten for each row visited; as the walk stops at the first match, the number of the
    // matching trade's order remains.
    orderNo = Cell(row, "ORDERNO");
    return Cell(row, "SECCODE") == u"USD000UTSTOM";
  }));
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("TradeInfo"));
  ASSERT_NE(command, nullptr);
  command->Update();
  ASSERT_TRUE(command->Enabled()) << command->Hint().toStdString();

  QString number, title, side, code, reference, kind;
  // Starts as true so that the final check passes only if the step really read a disabled field.
  bool cpEnabled = true;
  bool shown = false;
  OnModal(S("dlgOrderInfo"), [&](QWidget& window) {
    auto& dialog = static_cast<TdlgOrderInfo&>(window);
    shown = true;
    number = dialog.edNumber->text();
    title = dialog.windowTitle();
    side = dialog.BuySell->title();
    code = dialog.edSecCode->text();
    reference = dialog.edBrokerRef->text();
    kind = dialog.edMktLimit->text();
    cpEnabled = dialog.edCpFirm->isEnabled();
    Screenshot(dialog, S("order-info-dialog"));
  });
  command->Execute();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return shown && !QApplication::activeModalWidget(); }, 30000));
  EXPECT_EQ(number, orderNo);
  EXPECT_EQ(title, S("Order Information"));
  EXPECT_EQ(side, S(" Buy "));
  EXPECT_EQ(code, S("USDRUB_TOM"));
  EXPECT_EQ(reference, S("info check"));
  EXPECT_EQ(kind, S("Limit"));
  EXPECT_FALSE(cpEnabled);
  run.Quit(dialogs);
}

} // namespace
