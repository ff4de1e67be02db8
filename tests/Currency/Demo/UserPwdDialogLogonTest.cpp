// The administrator's password dialog of the terminal logged on to the local exchange: opened
// by the class name it is registered under at start-up (the eoDialog road of its command), it
// lists the exchange's users, refuses a password with a blank before anything is sent, and
// sets the chosen user's password on the exchange, with CHANGEPWDLOGON from its check box.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Logon/zoUserPwdDialog.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The administrator's password in a file only its owner may read, as the logon takes it.
QString AdminPasswordFile(const TDemoRun& run) {
  QString path = QString::fromStdString(run.Root()) + S("/admin-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("admin1\n");
  return path;
}

QString SimLog(TDemoRun& run) {
  QFile file(QString::fromStdString(run.Sim().LogPath()));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(UserPwdDialogLogon, AnAdministratorSetsATradersPassword) {
  TDemoRun run;
  // Registered by name at the program's start.
  auto registered = std::dynamic_pointer_cast<TTransactionDialogClass>(FindClass(S("TdlgUserPwd")));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->TransactionName(), S("OPR_USER_PASSWORD"));
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  // No desktop is made for the administrator's role: the trader's comes from the switch.
  TCurrencyShell& shell =
      run.Start(QSize(1280, 800), {S("tradeterm"), S("-user"), S("MA0001"), S("-password"),
                                   u'@' + AdminPasswordFile(run), S("-nss"), S("-layout"),
                                   S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();

  QStringList users;
  bool forceShown = false;
  int result = -1;
  OnModalWindow(S("TdlgUserPwd"), [&](QWidget& window) {
    auto* user = window.findChild<QComboBox*>(S("lcUser"));
    auto* password = window.findChild<QLineEdit*>(S("edPwd"));
    auto* force = window.findChild<QCheckBox*>(S("cbForcePwdChange"));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_TRUE(user && password && force && ok);
    for (int i = 0; i < user->count(); ++i)
      users << user->itemText(i);
    forceShown = force->isVisible();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The user the parameters named comes chosen.
    EXPECT_EQ(user->currentText().toStdString(), "Third Trader - MU0004");
    // A blank is refused here: nothing goes out, the dialog stays.
    password->setFocus();
    QTest::keyClicks(password, S("new 4"));
    dialogs.Answer(mrOk, S("cannot contain spaces"));
    ok->click();
    EXPECT_TRUE(window.isVisible());
    password->clear();
    QTest::keyClicks(password, S("new4"));
    force->click();
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("Password of user MU0004 is set"));
    ok->click();
  });
  TRvsParams params;
  params.Put(S("USERID"), Variant(S("MU0004")));
  result = core.ShowTransactionDialog(S("TdlgUserPwd"), &params);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(dialogs.Pending(), 0u);
  // Every user of the exchange's USERS by firm, then by name: the profile shows names first.
  EXPECT_EQ(users.join(u',').toStdString(),
            "Demo Bank Desk - MU0021,Demo Trader - MU0001,Demo Viewer - MU0003,"
            "Market Maker - MU0002,Second Bank Desk - MU0022,Third Trader - MU0004,"
            "Other Traders - MU0009");
  // The trading engine's transaction has the field, so the box is offered.
  EXPECT_TRUE(forceShown);
  const QString log = SimLog(run);
  EXPECT_TRUE(log.contains(S("transaction OPR_USER_PASSWORD fields USERID,NEWPW,CHANGEPWDLOGON")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(S("transaction OPR_USER_PASSWORD -> 0")));
  EXPECT_FALSE(log.contains(S("new4")));
}
