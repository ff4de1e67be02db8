// The password dialogs of the terminal on the local exchange, on a display: the change of the
// trader's own password from the Session menu, and the administrator's dialog opened by its
// class name with a user chosen. Saved as screenshots/change-password.png and
// screenshots/user-password.png.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tt_test;

namespace {

QAction* SessionEntry(TfmBaseMainView& view, const QString& caption) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == QLatin1String("SessionMenu")) {
      ActionUpdater::UpdateMenu(top->menu());
      for (QAction* entry : top->menu()->actions())
        if (entry->text() == caption)
          return entry;
    }
  return nullptr;
}

} // namespace

TEST(DemoShots, PasswordDialogs) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TCurrencyShell& shell = run.Shell();

  QImage own;
  OnModalWindow(QStringLiteral("TdlgChangePwd"), [&](QWidget& window) {
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("edOld")),
                     QStringLiteral("demo1"));
    own = Screenshot(window, QStringLiteral("change-password"));
    window.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  QAction* change = SessionEntry(shell.View(), QStringLiteral("Change &Password..."));
  ASSERT_NE(change, nullptr);
  change->trigger();
  ASSERT_FALSE(own.isNull());

  QImage other;
  OnModalWindow(QStringLiteral("TdlgUserPwd"), [&](QWidget& window) {
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("edPwd")), QStringLiteral("new4"));
    other = Screenshot(window, QStringLiteral("user-password"));
    window.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  TRvsParams params;
  params.Put(QStringLiteral("USERID"), Variant(QStringLiteral("MU0004")));
  shell.Core().ShowTransactionDialog(QStringLiteral("TdlgUserPwd"), &params);
  ASSERT_FALSE(other.isNull());
}
