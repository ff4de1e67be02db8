// The trading engine's logon dialog offscreen: the command line (values on the first dialog
// only, presence switches on every one, the password sources), the profiles and the users of
// the profile, the options panel, the saved-session link and deleting a user's settings.

#include "tests/Core/Logon/forms/LogonFixture.h"

#include "Core/Logon/zoLogonDialogs.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using tt_test::LogonFixture;

TEST_F(LogonFixture, CommandLineAnswersTheFirstDialogOnly) {
  // Both prefixes and any letter case are accepted for value switches: "/USER" and "-Password" are
  // read alike, and "mu0001" comes back as "MU0001". The "@" makes the value a file name; the
  // fixture wrote "s3cret" and a newline there, and the newline is not part of the password.
  TdlgKQLogon* dialog = Dialog({QStringLiteral("/USER"), QStringLiteral("mu0001"),
                                QStringLiteral("-Password"), u'@' + fGood});
  // The dialog is already answered when LogonDialog returns it: the result is mrOk although it was
  // not shown.
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  EXPECT_EQ(dialog->User()->currentText(), QStringLiteral("MU0001"));
  EXPECT_EQ(dialog->Password()->text(), QStringLiteral("s3cret"));
  EXPECT_FALSE(dialog->isVisible());
  TLogonAnswers answers;
  // AskKQLogon takes the answers from the dialog created above and empties its password edit, as
  // the last check of this block shows. The profile "Bridge" is the fixture's active index 1,
  // since no -config was given.
  ASSERT_TRUE(AskKQLogon(answers, {}));
  EXPECT_EQ(answers.User, QStringLiteral("MU0001"));
  EXPECT_EQ(answers.Password, QStringLiteral("s3cret"));
  EXPECT_EQ(answers.Profile, QStringLiteral("Bridge"));
  EXPECT_TRUE(dialog->Password()->text().isEmpty());

  // A fresh dialog of the same process asks: the last user, no password.
  FreeLogonDialog();
  // The command line is still the one set above, so a different last user tells the two sources
  // apart: "MU0002" can come from the settings alone.
  KQSettings()->Globals()->LastUser = QStringLiteral("MU0002");
  dialog = LogonDialog(true);
  EXPECT_NE(dialog->ModalResult(), mrOk);
  EXPECT_EQ(dialog->User()->currentText(), QStringLiteral("MU0002"));
  EXPECT_TRUE(dialog->Password()->text().isEmpty());
}

TEST_F(LogonFixture, RefusedCommandLineValuesLeaveTheDialogToAsk) {
  // Mode 0644 lets group and others read the file; the text is the same as in the good file, so
  // the mode is what gets it refused.
  const QString open = QString::fromStdString(fSettings.File("open"));
  WritePassword(open, "s3cret\n", 0644);
  struct Case {
    const char* name;
    QStringList args;
    const char* error;
  };
  const Case cases[] = {
      {"a password file others may read",
       {QStringLiteral("-user"), QStringLiteral("MU0001"), QStringLiteral("-password"),
        u'@' + open},
       "may be read or changed by others"},
      {"a user ID outside the rule",
       {QStringLiteral("-user"), QStringLiteral("../MU"), QStringLiteral("-password"),
        u'@' + fGood},
       "user ID of the command line is refused"},
      {"no password", {QStringLiteral("-user"), QStringLiteral("MU0001")}, ""},
  };
  // The row without a password expects an empty text, which contains() finds in any string; that
  // row rests on the result, the empty password and the hidden options.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdlgKQLogon* dialog = Dialog(c.args);
    EXPECT_NE(dialog->ModalResult(), mrOk);
    EXPECT_TRUE(dialog->Password()->text().isEmpty());
    // The error is taken from the dialog after the refusal. It must not quote the password, even
    // when the file that holds it was the reason.
    const QString error = dialog->TakeCommandLineError();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(dialog->OptionsHidden());
    // The dialog has to go before the next row: Dialog() then sets a new command line, and its
    // values are taken afresh by the dialog created for it.
    FreeLogonDialog();
  }
}

TEST_F(LogonFixture, PresenceSwitchesApplyToEveryDialog) {
  struct Case {
    QStringList args;
    bool noCache;
    bool noCacheEnabled;
    bool logging;
    bool offline;
  };
  // "-maxorders" checks the no-cache box and locks it, while "-noloadcache" checks it and leaves
  // it to the user. "-LOGGING" works in any case, but "/logging" does nothing, because presence
  // switches need the "-" prefix.
  const Case cases[] = {
      {{QStringLiteral("-maxorders")}, true, false, false, false},
      {{QStringLiteral("-noloadcache")}, true, true, false, false},
      {{QStringLiteral("-LOGGING")}, false, true, true, false},
      {{QStringLiteral("/logging")}, false, true, false, false},
      {{QStringLiteral("-allowsnapshot")}, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    for (int round = 0; round < 2; ++round) {
      // The second round asks for a dialog without setting the command line again, so what it
      // shows comes from switches that outlive the first dialog.
      TdlgKQLogon* dialog = round == 0 ? Dialog(c.args) : LogonDialog(true);
      dialog->SetOptionsHidden(false);
      EXPECT_EQ(dialog->NoCache()->isChecked(), c.noCache);
      EXPECT_EQ(dialog->NoCache()->isEnabled(), c.noCacheEnabled);
      EXPECT_EQ(dialog->TurnOnLogging()->isChecked(), c.logging);
      // isVisibleTo tells whether the link would appear once the dialog is shown; isVisible would
      // be false here for every row, as the dialog stays unshown.
      EXPECT_EQ(dialog->LoadOffline()->isVisibleTo(dialog), c.offline);
      FreeLogonDialog();
    }
  }
}

TEST_F(LogonFixture, ProfilesSortedAndChosenByConfig) {
  // "LOCAL" finds the profile "local", so the name is matched without regard to case. The list is
  // sorted, while the fixture added the profiles as local, Bridge, Alpha.
  TdlgKQLogon* dialog = Dialog({QStringLiteral("-config"), QStringLiteral("LOCAL")});
  QStringList names;
  for (int i = 0; i < dialog->Profiles()->count(); ++i)
    names << dialog->Profiles()->itemText(i);
  EXPECT_EQ(names, (QStringList{"Alpha", "Bridge", "local"}));
  EXPECT_EQ(dialog->Profiles()->currentText(), QStringLiteral("local"));
  // The choice is written into the settings too, not just the combo box. That is why the dialog
  // created below still starts at "local", although the fixture had made "Bridge" active.
  EXPECT_EQ(KQSettings()->Globals()->Connections().Current()->Name, QStringLiteral("local"));
  EXPECT_EQ(dialog->ConnectToName()->text(), QStringLiteral("local"));
  FreeLogonDialog();
  // A profile name that matches none leaves the current one.
  dialog = Dialog({QStringLiteral("-config"), QStringLiteral("Nowhere")});
  EXPECT_EQ(dialog->Profiles()->currentText(), QStringLiteral("local"));
}

// The users of the profile: valid folders only, and only those the profile lists when it lists
// any; the typed user ID stays when the profile changes.
TEST_F(LogonFixture, UsersFollowTheProfile) {
  TdlgKQLogon* dialog = Dialog({});
  const auto users = [dialog] {
    QStringList list;
    for (int i = 0; i < dialog->User()->count(); ++i)
      list << dialog->User()->itemText(i);
    return list;
  };
  // "Bridge" lists no users, so every valid folder counts. "1DIGIT" starts with a digit and
  // "ABCDEFGHIJKLM" has 13 characters, one over the limit, so both are left out.
  EXPECT_EQ(users(), (QStringList{"MU0001", "MU0002"}));
  dialog->User()->setEditText(QStringLiteral("NEWUSER"));
  const int local = dialog->Profiles()->findText(QStringLiteral("local"));
  dialog->Profiles()->setCurrentIndex(local);
  // Qt emits activated() for a choice made by the user and not for setCurrentIndex, so the signal
  // is sent by hand to run the dialog's handler.
  emit dialog->Profiles()->activated(local);
  EXPECT_EQ(users(), QStringList{QStringLiteral("MU0002")});
  EXPECT_EQ(dialog->User()->currentText(), QStringLiteral("NEWUSER"));
  EXPECT_EQ(dialog->ConnectToName()->text(), QStringLiteral("local"));
}

TEST_F(LogonFixture, OptionsPanelTypingAndOk) {
  TdlgKQLogon* dialog = Dialog({});
  dialog->show();
  ASSERT_TRUE(dialog->OptionsHidden());
  EXPECT_FALSE(dialog->Profiles()->isVisible());
  EXPECT_FALSE(dialog->SetupConn()->isVisible());
  EXPECT_TRUE(dialog->ConnectToName()->isVisible());
  EXPECT_FALSE(dialog->OptionsPanel()->isVisible());
  // The height before the panel opens is kept to prove that hiding it again gives back exactly the
  // same size.
  const int hiddenHeight = dialog->height();
  dialog->OptionsButton()->click();
  EXPECT_TRUE(dialog->Profiles()->isVisible());
  EXPECT_TRUE(dialog->DeleteUser()->isVisible());
  EXPECT_FALSE(dialog->ConnectToName()->isVisible());
  EXPECT_TRUE(dialog->OptionsPanel()->isVisible());
  EXPECT_GT(dialog->height(), hiddenHeight);
  EXPECT_EQ(dialog->OptionsButton()->text(), QStringLiteral("Hide &Options"));
  dialog->OptionsButton()->click();
  EXPECT_EQ(dialog->height(), hiddenHeight);
  EXPECT_EQ(dialog->OptionsButton()->text(), QStringLiteral("Show &Options"));

  dialog->User()->setEditText(QString());
  // The enabled state of Ok is worked out in UpdateActions; the test calls it directly after a
  // change instead of waiting for the event loop.
  dialog->UpdateActions();
  EXPECT_FALSE(dialog->Ok()->isEnabled());
  // Keys are sent one by one to the inner line edit so that the typing filter sees them: letters
  // go to upper case, the space becomes "_" and "-" is dropped, giving "AB_C1" from "ab c-1".
  QTest::keyClicks(dialog->User()->lineEdit(), QStringLiteral("ab c-1"));
  EXPECT_EQ(dialog->User()->currentText(), QStringLiteral("AB_C1"));
  dialog->UpdateActions();
  EXPECT_TRUE(dialog->Ok()->isEnabled());
}

// The password edit is emptied whenever the dialog shows.
TEST_F(LogonFixture, ShowingEmptiesThePassword) {
  TdlgKQLogon* dialog = Dialog({});
  dialog->Password()->setText(QStringLiteral("left"));
  dialog->show();
  EXPECT_TRUE(dialog->Password()->text().isEmpty());
}

TEST_F(LogonFixture, SavedSessionThroughTheFolderPort) {
  TLogonHost& host = LogonHost();
  // The host is shared by the whole process and the replacement refers to locals of this test, so
  // the saved function must be put back before the test returns.
  const auto saved = host.ChooseFolder;
  QString answer;
  QString asked;
  host.ChooseFolder = [&](QWidget*, const QString& prompt, const QString&) {
    asked = prompt;
    return answer;
  };
  TdlgKQLogon* dialog = Dialog({QStringLiteral("-allowsnapshot")});
  dialog->show();
  // The answer is still empty, as when the user cancels the folder choice: the dialog stays open
  // and no path is stored.
  dialog->LoadOfflineClick();
  EXPECT_EQ(asked, QStringLiteral("Saved session folder"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->OfflinePath().isEmpty());
  answer = QStringLiteral("/data/CUR-MU0001-1");
  // With a folder chosen the click itself ends the dialog with mrOk; neither a user nor a password
  // is asked for.
  dialog->LoadOfflineClick();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  EXPECT_EQ(dialog->OfflinePath(), answer);
  host.ChooseFolder = saved;
}

TEST_F(LogonFixture, DeleteUserAfterTheConfirmation) {
  TdlgKQLogon* dialog = Dialog({});
  dialog->User()->setCurrentIndex(dialog->User()->findText(QStringLiteral("MU0001")));
  tt_test::ScriptedTaskDialogs dialogs;
  // Answers are queued before the click, since the click opens the question and needs its reply at
  // once. After mrNo the folder must still be there.
  dialogs.Answer(mrNo, QStringLiteral("Delete user profile?"));
  dialog->DeleteUserClick();
  EXPECT_TRUE(QFileInfo::exists(fProfiles + QStringLiteral("MU0001")));
  dialogs.Answer(mrYes, QStringLiteral("All settings for \"MU0001\" user will be deleted"));
  dialog->DeleteUserClick();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_FALSE(QFileInfo::exists(fProfiles + QStringLiteral("MU0001")));
  EXPECT_EQ(dialog->User()->findText(QStringLiteral("MU0001")), -1);
  // Deleting removes the entry from the list but leaves the ID in the edit, so the user can still
  // log on under it.
  EXPECT_EQ(dialog->User()->currentText(), QStringLiteral("MU0001"));
}

TEST_F(LogonFixture, NoClassRegistered) {
  // With no dialog left, LogonDialog has to create one, and for that it needs a registered class.
  FreeLogonDialog();
  // A registration of nothing keeps the registered class.
  SetLogonDialogClass({});
  EXPECT_NE(LogonDialog(true), nullptr);
}
