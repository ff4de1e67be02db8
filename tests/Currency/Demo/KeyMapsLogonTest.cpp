// Hot keys, the about box and the splash form in the terminal's run against the local exchange:
// a key typed into the hot-key editor over the running window's menu runs its command from the
// keyboard, is kept in the user's profile and works again after a restart; Help > About names
// the user; without "-nss" the splash form comes first and the logon after it.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoAboutDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoKeyMapEditor.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "Core/MainForm/zoSplashForm.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

const QString kNewSheet = QStringLiteral("NewSheet");

int Sheets(TfmMain& core) {
  TMDIBoard* board = core.MDIManager()->ActiveBoard();
  return board ? board->Count() : -1;
}

// The key into the running window, as the keyboard sends it; the class of the dialog it
// opened (closed at once), empty when it opened none.
QString PressInWindow(TCurrencyShell& shell, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  shell.View().activateWindow();
  QString opened;
  std::function<void()> poll = [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      return;
    }
    QTimer::singleShot(10, poll);
  };
  QTimer::singleShot(0, poll);
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &shell.View(), key, modifiers);
  core_test::PumpUntil([&] { return !opened.isEmpty(); }, 3000);
  return opened;
}

bool LogOn(TDemoRun& run) {
  run.Start();
  return core_test::PumpUntil([&] { return run.Online() && Sheets(run.Shell().Core()) > 0; },
                              60000);
}

void Quit(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  dialogs.Answer(mrYes, QStringLiteral("quit"));
  TfmMain& core = run.Shell().Core();
  run.Shell().View().close();
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  run.Close();
}

} // namespace

TEST(KeyMapsLogon, AKeySetInTheEditorRunsItsCommandAndSurvivesARestart) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(LogOn(run));
  TfmMain& core = run.Shell().Core();
  TKeyMapManager* manager = core.KeyMapManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->Customized()) << "a first start has no stored keys";

  // The editor over the running window's menu, as the setup dialog shows it: New Sheet takes
  // Shift+F12, typed into the capturing box.
  {
    TfrKeyMapEditor editor;
    editor.SetDefaults(&manager->DefaultMap());
    editor.SetMainMenu(core.ActionCatalogue());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    bool found = false;
    for (int row = 0; row < editor.Commands()->count() && !found; ++row) {
      editor.Commands()->setCurrentIndex(row);
      found = editor.FocusAction(kNewSheet);
    }
    ASSERT_TRUE(found);
    editor.Combination()->setFocus();
    QTest::keyClick(editor.Combination(), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(editor.Combination()->text(), u"Shift+F12");
    QTest::mouseClick(editor.AssignButton(), Qt::LeftButton);
    // The setup dialog's OK: the editor applies its map, the manager reads it back.
    editor.Save();
    manager->ReloadFromMenu();
  }
  TCustomAction* newSheet = core.ActionCatalogue()->FindAction(kNewSheet);
  ASSERT_NE(newSheet, nullptr);
  EXPECT_EQ(newSheet->ShortCut(), TextToShortCut(QStringLiteral("Shift+F12")));
  // New Sheet asks for the new sheet's name and picture first.
  EXPECT_EQ(PressInWindow(run.Shell(), Qt::Key_F12, Qt::ShiftModifier), u"TdlgLayerEdit")
      << "the key runs New Sheet";
  Quit(run, dialogs);

  // The next start reads the key back from the user's profile.
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(LogOn(run));
  TfmMain& again = run.Shell().Core();
  EXPECT_TRUE(again.KeyMapManager()->Customized());
  EXPECT_EQ(again.ActionCatalogue()->FindAction(kNewSheet)->ShortCut(),
            TextToShortCut(QStringLiteral("Shift+F12")));
  EXPECT_EQ(PressInWindow(run.Shell(), Qt::Key_F12, Qt::ShiftModifier), u"TdlgLayerEdit");
  Quit(run, dialogs);
}

TEST(KeyMapsLogon, HelpAboutOpensTheAboutBoxNamingTheUser) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(LogOn(run));
  QAction* about = nullptr;
  for (QAction* entry : run.Shell().View().findChildren<QAction*>())
    if (const ActionLink* link = ActionLink::Of(entry))
      if (link->CustomAction() && link->CustomAction()->Name() == u"HelpAbout" &&
          qobject_cast<QMenu*>(entry->parent()) && entry->parent()->objectName() == u"HelpMenu")
        about = entry;
  ASSERT_NE(about, nullptr) << "Help > About...";
  ActionUpdater::UpdateMenu(qobject_cast<QMenu*>(about->parent()));
  ASSERT_TRUE(about->isEnabled());

  QString user;
  QString text;
  bool seen = false;
  // The box is modal: it is read and closed from inside its own loop.
  std::function<void()> poll = [&] {
    if (auto* box = qobject_cast<TdlgAbout*>(QApplication::activeModalWidget())) {
      seen = true;
      user = box->RegisteredUser()->text();
      text = box->AppName()->text();
      box->CloseButton()->click();
      return;
    }
    QTimer::singleShot(10, poll);
  };
  QTimer::singleShot(0, poll);
  about->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(user, u"MU0001");
  const QStringList lines = text.split(u'\n');
  ASSERT_EQ(lines.size(), 4) << text.toStdString();
  EXPECT_TRUE(lines[1].startsWith(u"Version ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(u" (64-bit)")) << lines[1].toStdString();
  Quit(run, dialogs);
}

TEST(KeyMapsLogon, TheSplashFormComesFirstAndTheLogonAfterIt) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  // The demo's logon without "-nss".
  run.Start(QSize(1280, 800), DemoCommandLine(run.PasswordFile()));
  ASSERT_NE(TfmSplash::Current(), nullptr);
  EXPECT_TRUE(TfmSplash::Current()->isVisible());
  bool splashUpWhileConnecting = false;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        if (TfmSplash::Current() && run.Shell().Core().ConnectionState() != mcsDisconnected)
          splashUpWhileConnecting = true;
        return run.Online();
      },
      60000));
  EXPECT_FALSE(splashUpWhileConnecting) << "the logon waits for the splash to go";
  EXPECT_EQ(TfmSplash::Current(), nullptr);
  Quit(run, dialogs);
}
