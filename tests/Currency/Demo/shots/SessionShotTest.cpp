// The main window logged off and on again from the Session menu, with the transaction log
// open over the desktop: the user back in the title, the log's row of the order sent in the
// first session; saved as screenshots/session-relogon.png.

#include "tests/Currency/Demo/DemoMenus.h"
#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Drives one trader's session through order, logout, second logon and exit, using the live main
// window and the core behind it. Menu entries are looked up by caption at each use, ampersand
// included, so a changed caption breaks the lookup. Each stage waits for a state read from the
// core, the log table or the status bar before the next begins, because the later checks rely on
// the single order of the first session.
QAction* SessionEntry(TfmBaseMainView& view, const QString& caption) {
  return MenuEntry(TopMenu(view, QStringLiteral("SessionMenu")), caption);
}

} // namespace

TEST(SessionShots, TheTransactionLogAfterLoggingOnAgain) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TCurrencyShell& shell = run.Shell();
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();
  TRvsParams order;
  order.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  order.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  order.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  // The price goes in as a fixed-point value parsed from text, while quantity and hidden quantity
  // are plain integers.
  order.Add(QStringLiteral("PRICE"), VarFixedCreate(StrToFixed(QStringLiteral("50.0000"))));
  order.Add(QStringLiteral("QUANTITY"), Variant(1));
  order.Add(QStringLiteral("HIDDEN"), Variant(0));
  // The completion event is empty, so the outcome is learned only by polling the log below.
  core.Ulso()->Execute(QStringLiteral("ORDER"), &order, TTarvoJobDoneEvent(), 0, 0);
  TRvsTable* log = core.Store()->FindTable(QStringLiteral("SYS_TRANSLOG"));
  // The order is answered before the logout: one still in flight would be cancelled by it.
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        // Looked up afresh on every pass; a missing table counts as not ready yet.
        log = core.Store()->FindTable(QStringLiteral("SYS_TRANSLOG"));
        if (!log || log->Records()->Count() != 1)
          return false;
        auto* row = static_cast<TRvsRecord*>(log->Records()->GetItem(0));
        // Any non-empty status ends the wait, whether the order was accepted or refused.
        return !VarToStr(row->GetDataN(QStringLiteral("STATUS"))).isEmpty();
      },
      20000));

  ASSERT_NE(SessionEntry(view, QStringLiteral("L&ogout")), nullptr);
  SessionEntry(view, QStringLiteral("L&ogout"))->trigger();
  // Disconnected alone is not enough: the session must also have finished closing before the next
  // logon starts.
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !core.SessionClosing(); }, 20000));
  // Both answers are prepared before the trigger, since a dialog running its own event loop inside
  // it would keep later lines from being reached.
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  AnswerLogonDialog(QStringLiteral("demo1"));
  SessionEntry(view, QStringLiteral("&Login..."))->trigger();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  SessionEntry(view, QStringLiteral("&Transaction Log"))->trigger();
  TfrBaseBrowse* window = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        window = BrowseWindow(core, QStringLiteral("TransLog"));
        // The null test must come first. Exactly one row is expected: an empty log or a repeated
        // order would time out.
        return window && WindowRows(window).size() == 1;
      },
      20000));
  EXPECT_TRUE(view.windowTitle().startsWith(QStringLiteral("MU0001 - ")))
      << view.windowTitle().toStdString();
  // Both engines are up again, and the status bar says so.
  constexpr uint32_t kGreen = 0xFF00FB9E;
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        return view.SysTime()->Colors().Fill == kGreen &&
               view.SecondaryState()->Colors().Fill == kGreen;
      },
      10000))
      << "clearing engine " << int(core.Ulso()->Secondary()->State()) << ", "
      << core.Ulso()->Secondary()->ErrorMessage().toStdString();
  const QImage shot = Screenshot(view, QStringLiteral("session-relogon"));
  // The image is measured in device pixels: a view 1000 wide at ratio 2 gives 2000.
  EXPECT_EQ(shot.size(), view.size() * shot.devicePixelRatio());

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
}
