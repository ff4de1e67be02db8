#pragma once
// Steps that the logon tests of transaction dialogs take on the real main window, beside
// those of the deal dialogs' runs (a dialog's window as the active modal window, the focused
// row of a security, the end of the exchange's log): logging on as a user of the test's own
// exchange configuration, running commands, showing a table window, typing into a dialog and
// sending it once it is ready, and the whole of the exchange's log.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Platform/Ui/Actions.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace tt_test {

// Clears the window's line edit `name` and types `text` into it.
inline void TypeInto(QWidget& window, const char* name, const QString& text) {
  auto* edit = window.findChild<QLineEdit*>(QString::fromUtf8(name));
  ASSERT_NE(edit, nullptr) << name;
  edit->clear();
  QTest::keyClicks(edit, text);
}

// The whole of the exchange's log.
inline std::string SimLogText(TDemoRun& run) {
  QFile log(QString::fromStdString(run.Sim().LogPath()));
  if (!log.open(QIODevice::ReadOnly))
    return {};
  return log.readAll().toStdString();
}

// Starts the terminal logged on as `user`, its password in a file that only its owner may
// read, as the logon takes it; `arguments` follow the logon's. Null, with a failure, when the
// terminal does not come online.
inline TfmMain* StartAsUser(TDemoRun& run, ScriptedTaskDialogs& dialogs, const char* user,
                            const char* password, const QStringList& arguments = {}) {
  const QString path = QString::fromStdString(run.Root()) + QStringLiteral("/user-password");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return nullptr;
  }
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(QByteArray(password) + "\n");
  file.close();
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  QStringList command{QStringLiteral("tradeterm"),
                      QStringLiteral("-user"),
                      QString::fromUtf8(user),
                      QStringLiteral("-password"),
                      u'@' + path,
                      QStringLiteral("-nss")};
  command << arguments;
  TfmMain& core = run.Start(QSize(1280, 800), command).Core();
  if (!core_test::PumpUntil([&] { return run.Online(); }, TDemoRun::kLogonMs)) {
    ADD_FAILURE() << user << " does not come online";
    return nullptr;
  }
  return &core;
}

// Updates the main window's command `name` and runs it; false, with a failure, when it is
// missing or disabled.
inline bool RunMainCommand(TfmMain& core, const char* name) {
  TCustomAction* command = core.ActionCatalogue()->FindAction(QString::fromUtf8(name));
  if (!command) {
    ADD_FAILURE() << "no command " << name;
    return false;
  }
  command->Update();
  if (!command->Enabled()) {
    ADD_FAILURE() << name << " is disabled";
    return false;
  }
  command->Execute();
  return true;
}

// The table window of the command `code`: the one on the desktop, else the one the command
// opens; null, with a failure, when none shows.
inline TfrBaseBrowse* ShowBrowseWindow(TfmMain& core, const char* code) {
  const QString name = QString::fromUtf8(code);
  if (TfrBaseBrowse* window = BrowseWindow(core, name))
    return window;
  if (!RunMainCommand(core, code))
    return nullptr;
  if (!core_test::PumpUntil([&] { return BrowseWindow(core, name) != nullptr; })) {
    ADD_FAILURE() << "no window of " << code;
    return nullptr;
  }
  return BrowseWindow(core, name);
}

// Cancels the dialog when it goes out of scope unless Sent is set: a step that fails leaves
// the dialog, so that the command that opened it returns.
template <class TDialog> struct TCancelUnlessSent {
  TDialog* Dialog;
  bool Sent = false;
  ~TCancelUnlessSent() {
    if (!Sent)
      Dialog->CloseDialog(mrCancel);
  }
};

// Sends the dialog's window once its OK button is enabled: the confirmation is accepted
// (`confirm` sees it first) and the success note, which mentions `note`, answered. `shot`
// names a PNG of the window as it is sent, `notReady` the one taken when OK stays disabled,
// which gives false.
inline bool SendWhenReady(QWidget& window, ScriptedTaskDialogs& dialogs, const QString& note,
                          const QString& shot, const QString& notReady,
                          std::function<void(TdlgTransConfirmation&)> confirm = {}) {
  auto* ok = window.findChild<QPushButton*>(QStringLiteral("Ok"));
  if (!ok) {
    ADD_FAILURE() << "no OK button";
    return false;
  }
  const bool ready = IdleUntil([&] { return ok->isEnabled(); }, 20000);
  if (!shot.isEmpty() || !ready)
    Screenshot(window, ready ? shot : notReady);
  if (!ready) {
    ADD_FAILURE() << "OK stays disabled";
    return false;
  }
  OnConfirmation([confirm = std::move(confirm)](TdlgTransConfirmation& confirmation) {
    if (confirm)
      confirm(confirmation);
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
  dialogs.Answer(mrOk, note);
  QTest::mouseClick(ok, Qt::LeftButton);
  return true;
}

} // namespace tt_test
