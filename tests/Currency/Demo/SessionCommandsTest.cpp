// The Session menu of the terminal logged on to the local exchange: logging off and on again
// with its commands, the title that follows the session, and the transaction log.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqMainRules.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;
// The indicator of a connected engine.
constexpr uint32_t kGreen = 0xFF00FB9E;

QMenu* TopMenu(TfmBaseMainView& view, const QString& name) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == name)
      return top->menu();
  return nullptr;
}

// The entry of `menu` that shows `caption`, as the menu shows it after its update.
QAction* MenuEntry(QMenu* menu, const QString& caption) {
  ActionUpdater::UpdateMenu(menu);
  for (QAction* entry : menu->actions())
    if (entry->text() == caption)
      return entry;
  return nullptr;
}

// The title as the window system shows it: Qt adds the application's display name unless the
// title already ends with it.
QString ShownTitle(const QWidget& window) {
  QString title = window.windowTitle();
  const QString display = QGuiApplication::applicationDisplayName();
  if (display == QGuiApplication::applicationName() || title.endsWith(display))
    return title;
  return title + QStringLiteral(" \u2014 ") + display;
}

} // namespace

TEST(SessionCommands, LogoutLeavesALoginThatLogsOnAgainAndTheTitleFollows) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();
  const QString product = CurrencyProductTitle();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return view.windowTitle().startsWith("MU0001 - "); }, 10000))
      << view.windowTitle().toStdString();
  // The product's name once, with the user before it.
  EXPECT_EQ(ShownTitle(view).count(product), 1) << ShownTitle(view).toStdString();

  QMenu* session = TopMenu(view, QStringLiteral("SessionMenu"));
  ASSERT_NE(session, nullptr);
  QAction* login = MenuEntry(session, QStringLiteral("&Login..."));
  QAction* logout = MenuEntry(session, QStringLiteral("L&ogout"));
  ASSERT_NE(login, nullptr);
  ASSERT_NE(logout, nullptr);
  EXPECT_FALSE(login->isEnabled());
  EXPECT_TRUE(logout->isEnabled());

  logout->trigger();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return core.ConnectionState() == mcsDisconnected &&
               core.Ulso()->Secondary()->State() == mcsDisconnected && !core.SessionClosing();
      },
      20000));
  // No user in the title, the product once; the desktop of the session is gone.
  EXPECT_TRUE(core_test::PumpUntil([&] { return !view.windowTitle().contains("MU0001"); }))
      << view.windowTitle().toStdString();
  EXPECT_EQ(ShownTitle(view).count(product), 1) << ShownTitle(view).toStdString();
  EXPECT_EQ(BrowseWindow(core, QStringLiteral("Secs")), nullptr);
  // The status bar shows both engines down.
  EXPECT_NE(view.SysTime()->Colors().Fill, kGreen);
  EXPECT_NE(view.SecondaryState()->Colors().Fill, kGreen);
  // Logged off: Login is offered, Logout is not.
  login = MenuEntry(session, QStringLiteral("&Login..."));
  logout = MenuEntry(session, QStringLiteral("L&ogout"));
  ASSERT_NE(login, nullptr);
  ASSERT_NE(logout, nullptr);
  EXPECT_TRUE(login->isEnabled());
  EXPECT_FALSE(logout->isEnabled());

  // Login shows the logon dialog (the command line answered only the first one) with the last
  // user filled in; the trader types the password and the user, the session's desktop and the
  // engines' indicators are back.
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  AnswerLogonDialog(QStringLiteral("demo1"));
  login->trigger();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return view.windowTitle().startsWith("MU0001 - "); }, 10000))
      << view.windowTitle().toStdString();
  EXPECT_EQ(ShownTitle(view).count(product), 1) << ShownTitle(view).toStdString();
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return BrowseWindow(core, QStringLiteral("Secs")) != nullptr; }, 20000));
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        return view.SysTime()->Colors().Fill == kGreen &&
               view.SecondaryState()->Colors().Fill == kGreen;
      },
      10000))
      << "clearing engine " << int(core.Ulso()->Secondary()->State()) << ", "
      << core.Ulso()->Secondary()->ErrorMessage().toStdString();
  // Still both up a little later.
  core_test::PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(view.SecondaryState()->Colors().Fill, kGreen)
      << "clearing engine " << int(core.Ulso()->Secondary()->State()) << ", "
      << core.Ulso()->Secondary()->ErrorMessage().toStdString();
  EXPECT_FALSE(MenuEntry(session, QStringLiteral("&Login..."))->isEnabled());
  EXPECT_TRUE(MenuEntry(session, QStringLiteral("L&ogout"))->isEnabled());
  EXPECT_EQ(run.SessionReports(),
            QStringList({QStringLiteral("MU0001"), QString(), QStringLiteral("MU0001")}));

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

namespace {

int LogRows(TfmMain& core) {
  TRvsTable* log = core.Store()->FindTable(QStringLiteral("SYS_TRANSLOG"));
  return log ? log->Records()->Count() : -1;
}

// The transaction log's window, opened from the Session menu.
TfrBaseBrowse* OpenTransLog(TfmBaseMainView& view, TfmMain& core) {
  QAction* entry =
      MenuEntry(TopMenu(view, QStringLiteral("SessionMenu")), QStringLiteral("&Transaction Log"));
  if (!entry || !entry->isEnabled())
    return nullptr;
  entry->trigger();
  TfrBaseBrowse* window = nullptr;
  core_test::PumpUntil(
      [&] { return (window = BrowseWindow(core, QStringLiteral("TransLog"))) != nullptr; });
  return window;
}

} // namespace

TEST(SessionCommands, TheTransactionLogOpensFromTheLocalTableAndKeepsItsRowsToTheNextLogon) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();

  // Before any transaction: the window opens on the empty local table, and nothing is asked
  // of the exchange (an unknown table there would end in an error dialog).
  TfrBaseBrowse* window = OpenTransLog(view, core);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(LogRows(core), 0);
  core_test::PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(WindowRows(window).isEmpty()) << WindowRows(window).join(u'\n').toStdString();
  EXPECT_EQ(dialogs.Questions().size(), 1u);

  // A buy far below the market rests; its row shows in the open window with its outcome.
  TRvsParams order;
  order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  order.Add(QStringLiteral("PRICE"), VarFixedCreate(StrToFixed(QStringLiteral("50.0000"))));
  order.Add(QStringLiteral("QUANTITY"), Variant(1));
  order.Add(QStringLiteral("HIDDEN"), Variant(0));
  core.Ulso()->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        const QStringList rows = WindowRows(window);
        return rows.size() == 1 && (rows[0].contains(u"|Y|") || rows[0].contains(u"|N|"));
      },
      20000))
      << WindowRows(window).join(u'\n').toStdString();
  EXPECT_TRUE(WindowRows(window).first().contains(QStringLiteral("KQ:ORDER")))
      << WindowRows(window).first().toStdString();
  // The log's columns under their captions, not their names.
  TRvsGridColumns& columns = window->Grid->DataGrid().Columns();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->HasOption(vcoVisible))
      EXPECT_NE(columns.Items(i)->ActualCaption(), columns.Items(i)->Mapping());

  // Logged off and on again: the log read back at the connect holds the row, and the next
  // transaction is numbered after it.
  MenuEntry(TopMenu(view, QStringLiteral("SessionMenu")), QStringLiteral("L&ogout"))->trigger();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !core.SessionClosing(); }, 20000));
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  AnswerLogonDialog(QStringLiteral("demo1"));
  MenuEntry(TopMenu(view, QStringLiteral("SessionMenu")), QStringLiteral("&Login..."))->trigger();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_EQ(LogRows(core), 1);
  core.Ulso()->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  ASSERT_TRUE(core_test::PumpUntil([&] { return LogRows(core) == 2; }, 20000));
  window = BrowseWindow(core, QStringLiteral("TransLog"));
  if (!window)
    window = OpenTransLog(view, core);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return WindowRows(window).size() == 2; }, 20000))
      << WindowRows(window).join(u'\n').toStdString();
  const QStringList rows = WindowRows(window);
  EXPECT_TRUE(rows.join(u'\n').contains(QStringLiteral("1|"))) << rows.join(u'\n').toStdString();
  EXPECT_TRUE(rows.join(u'\n').contains(QStringLiteral("2|"))) << rows.join(u'\n').toStdString();

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  EXPECT_EQ(dialogs.Pending(), 0u);
}
