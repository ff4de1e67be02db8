// Logging on through the logon dialog's paths against the local exchange: the password from
// standard input, a wrong one typed and refused, the password changed through the Change
// Password command, after which only the new one logs on; and no file the run leaves behind
// holds a password.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Platform/Ui/ActionUpdater.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;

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

// Standard input reads `text` while the object lives.
class TStandardInput {
 public:
  explicit TStandardInput(const char* text) : fSaved(::dup(STDIN_FILENO)) {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    EXPECT_EQ(::write(pipe[1], text, strlen(text)), ssize_t(strlen(text)));
    ::close(pipe[1]);
    ::dup2(pipe[0], STDIN_FILENO);
    ::close(pipe[0]);
  }
  ~TStandardInput() {
    ::dup2(fSaved, STDIN_FILENO);
    ::close(fSaved);
  }
  TStandardInput(const TStandardInput&) = delete;
  TStandardInput& operator=(const TStandardInput&) = delete;

 private:
  int fSaved;
};

// Answers the change-password dialog once it is shown modally.
void AnswerChangePassword(const QString& current, const QString& next) {
  QTimer::singleShot(20, [current, next] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QLatin1String("TdlgChangePwd")) {
      AnswerChangePassword(current, next);
      return;
    }
    const auto type = [modal](const char* name, const QString& text) {
      if (auto* edit = modal->findChild<QLineEdit*>(QLatin1String(name))) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
      }
    };
    type("edOld", current);
    type("edNew", next);
    type("edRepeat", next);
    if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("Ok")))
      ok->click();
  });
}

// Answers the logon dialog each time it is shown modally, with the passwords in turn.
void AnswerLogonDialogs(QStringList passwords) {
  QTimer::singleShot(20, [passwords]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (passwords.isEmpty())
      return;
    if (!modal || modal->objectName() != QLatin1String("dlgKQLogon") ||
        !modal->findChild<QLineEdit*>(QStringLiteral("edPassword"))->text().isEmpty()) {
      AnswerLogonDialogs(passwords);
      return;
    }
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("edPassword"));
    edit->setFocus();
    QTest::keyClicks(edit, passwords.takeFirst());
    modal->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    AnswerLogonDialogs(passwords);
  });
}

// The files below `root` whose bytes hold `secret`, but `except`.
QStringList FilesHolding(const QString& root, const QByteArray& secret, const QString& except) {
  QStringList found;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path == except)
      continue;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
      found << path;
  }
  return found;
}

} // namespace

TEST(PasswordLogon, FromStandardInput) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  const TStandardInput input("demo1\n");
  run.Start(QSize(1280, 800),
            {QStringLiteral("tradeterm"), QStringLiteral("-user"), QStringLiteral("MU0001"),
             QStringLiteral("-password"), QStringLiteral("-")});
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_EQ(run.SessionReports(), QStringList{QStringLiteral("MU0001")});
}

TEST(PasswordLogon, WrongPasswordRetriedAndChangedPasswordOnly) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));

  // The password changed through the Session menu; the exchange takes it.
  QAction* change = SessionEntry(view, QStringLiteral("Change &Password..."));
  ASSERT_NE(change, nullptr);
  ASSERT_TRUE(change->isEnabled());
  AnswerChangePassword(QStringLiteral("demo1"), QStringLiteral("demo9"));
  dialogs.Answer(mrOk, QStringLiteral("Password is changed"));
  change->trigger();
  EXPECT_TRUE(run.Online());
  EXPECT_EQ(dialogs.Pending(), 0u);

  SessionEntry(view, QStringLiteral("L&ogout"))->trigger();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !core.SessionClosing(); }, 20000));

  // The old password is refused and told; the dialog asks again, and the new one logs on.
  dialogs.Answer(mrOk);
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  AnswerLogonDialogs({QStringLiteral("demo1"), QStringLiteral("demo9")});
  SessionEntry(view, QStringLiteral("&Login..."))->trigger();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_GE(dialogs.Questions().size(), 4u);
  const TTaskDialogRequest& refusal = dialogs.Questions()[2];
  EXPECT_FALSE((refusal.MainInstruction + refusal.Text).contains(QStringLiteral("demo1")));

  // Nothing the run wrote holds either password, but the password file given to it.
  core.Disconnect();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !core.SessionClosing(); }, 20000));
  run.Close();
  const QString root = QString::fromStdString(run.Root());
  EXPECT_EQ(FilesHolding(root, "demo9", QString()), QStringList());
  EXPECT_EQ(FilesHolding(root, "demo1", run.PasswordFile()), QStringList());
}

// Takes its time over the first question, as a user reading it would, and notes the clearing
// engine's state meanwhile; then the questions go to the service it replaced.
class TSlowFirstAnswer : public ITaskDialogService {
 public:
  explicit TSlowFirstAnswer(std::function<bool()> clearingIdle)
      : fClearingIdle(std::move(clearingIdle)),
        fNext(SetTaskDialogService(std::unique_ptr<ITaskDialogService>(this))) {}
  // Puts the replaced service back (which deletes this one).
  void Restore() { SetTaskDialogService(std::move(fNext)); }
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
    if (!fAsked) {
      fAsked = true;
      core_test::PumpFor(1500);
      fClearingIdleMeanwhile = fClearingIdle();
    }
    return fNext->Ask(request);
  }
  bool ClearingIdleMeanwhile() const { return fClearingIdleMeanwhile; }

 private:
  std::function<bool()> fClearingIdle;
  std::unique_ptr<ITaskDialogService> fNext;
  bool fAsked = false;
  bool fClearingIdleMeanwhile = false;
};

// A logon whose password expires soon offers the change at once: the change-password dialog
// opens over the window, the exchange takes the new password and both engines go online.
TEST(PasswordLogon, AnExpiringPasswordIsChangedAtTheLogon) {
  TDemoRun run;
  const QString passwordFile = QString::fromStdString(run.Root()) + QStringLiteral("/password5");
  {
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write("demo5\n");
  }
  ScriptedTaskDialogs dialogs;
  // "Change Password Now...", then the exchange's answer to the change.
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk, QStringLiteral("Password is changed"));
  AnswerChangePassword(QStringLiteral("demo5"), QStringLiteral("new5"));
  // While the user reads the offer, the clearing engine does not log on with the password
  // about to be replaced.
  auto* slow = new TSlowFirstAnswer(
      [&run] { return run.Shell().Core().Ulso()->Secondary()->State() == mcsDisconnected; });
  run.Start(QSize(1280, 800),
            {QStringLiteral("tradeterm"), QStringLiteral("-user"), QStringLiteral("MU0005"),
             QStringLiteral("-password"), u'@' + passwordFile, QStringLiteral("-nss")});
  // Both engines log on: the clearing engine, connecting after the change, sends the new
  // password.
  const bool online = core_test::PumpUntil([&] { return run.Online(); }, kLogonMs);
  EXPECT_TRUE(slow->ClearingIdleMeanwhile());
  slow->Restore();
  ASSERT_TRUE(online);
  // A reconnect of either engine sends the new password too.
  TUlsoManager* ulso = run.Shell().Core().Ulso();
  for (TJxtClient* client : {ulso->Principal(), ulso->Secondary()})
    EXPECT_EQ(client->PrepareConnectParams(dllLocal, {QStringLiteral("Password=demo5")}),
              QStringList{QStringLiteral("Password=new5")});
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_GE(dialogs.Questions().size(), 2u);
  EXPECT_TRUE(dialogs.Questions()[0].MainInstruction.contains(QStringLiteral("MU0005")));
  const QString log = [&] {
    QFile file(QString::fromStdString(run.Sim().LogPath()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }();
  EXPECT_TRUE(log.contains(QStringLiteral("transaction CHANGE_PASSWORD -> 0")))
      << log.toStdString();
}
