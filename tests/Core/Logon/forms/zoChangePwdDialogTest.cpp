// The change-password dialog offscreen: the local checks in their order, the transaction's
// parameters, the wait for the answer and the refusal shown.

#include "Core/Logon/zoChangePwdDialog.h"

#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Holds the last transaction the dialog asked for. Done is kept rather than called, so a test
// decides when the answer arrives and what it says; Count tells a second request from the first.
struct Sent {
  QString Transaction;
  std::vector<std::pair<QString, QString>> Params;
  std::function<void(bool, const QString&)> Done;
  int Count = 0;
};

TPasswordTransaction Recorder(Sent& sent) {
  // The returned function refers to the caller's Sent, which must therefore be declared before the
  // dialog and outlive it.
  return [&sent](const QString& transaction, const std::vector<std::pair<QString, QString>>& params,
                 const std::function<void(bool, const QString&)>& done) {
    sent.Transaction = transaction;
    sent.Params = params;
    sent.Done = done;
    ++sent.Count;
  };
}

void Fill(TdlgChangePwd& dialog, const char* current, const char* next, const char* repeated) {
  dialog.OldPassword()->setText(QString::fromUtf8(current));
  dialog.NewPassword()->setText(QString::fromUtf8(next));
  dialog.RepeatPassword()->setText(QString::fromUtf8(repeated));
}

} // namespace

TEST(ChangePwdDialog, LocalChecksSendNothing) {
  struct Case {
    const char* current;
    const char* next;
    const char* repeated;
    const char* message;
  };
  // The first two rows fix the order of the checks. "old1", "old1", "other" breaks two rules and
  // must report the repeated old password; "a b" against "zzz" must report the characters before
  // the mismatch. Tab, ";" and "=" are refused with the same message as a space.
  const Case cases[] = {
      {"old1", "old1", "other", "cannot repeat your previous one"},
      {"old1", "a b", "zzz", "cannot contain spaces"},
      {"old1", "a\tb", "a\tb", "cannot contain spaces"},
      {"old1", "a;b", "a;b", "cannot contain spaces"},
      {"old1", "a=b", "a=b", "cannot contain spaces"},
      {"old1", "new1", "new2", "do not match"},
  };
  Sent sent;
  TdlgChangePwd dialog(nullptr, Recorder(sent), false);
  dialog.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    tt_test::ScriptedTaskDialogs dialogs;
    // Click runs the check and its message before it returns, so the answer has to be queued
    // first. Nothing pending afterwards proves that the message was shown.
    dialogs.Answer(mrOk, QString::fromUtf8(c.message));
    Fill(dialog, c.current, c.next, c.repeated);
    dialog.Ok()->click();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialog.isVisible());
  }
  EXPECT_EQ(sent.Count, 0);
}

TEST(ChangePwdDialog, SendsAndWaitsForTheAnswer) {
  Sent sent;
  // The last argument is true here, and both edits are then limited to 8 characters.
  TdlgChangePwd dialog(nullptr, Recorder(sent), true);
  EXPECT_EQ(dialog.OldPassword()->maxLength(), 8);
  EXPECT_EQ(dialog.NewPassword()->maxLength(), 8);
  dialog.show();
  Fill(dialog, "old1", "new1", "new1");
  dialog.Ok()->click();
  ASSERT_EQ(sent.Count, 1);
  EXPECT_EQ(sent.Transaction, QStringLiteral("CHANGE_PASSWORD"));
  // The vectors are compared in order, so the current password has to come before the new one. The
  // repeated password is used for the local check and is not sent.
  const std::vector<std::pair<QString, QString>> expected = {
      {QStringLiteral("CURRENTPW"), QStringLiteral("old1")},
      {QStringLiteral("NEWPW"), QStringLiteral("new1")}};
  EXPECT_EQ(sent.Params, expected);
  EXPECT_TRUE(dialog.Waiting());
  EXPECT_FALSE(dialog.Ok()->isEnabled());
  // While the answer is on its way the dialog stays.
  dialog.Cancel()->click();
  EXPECT_TRUE(dialog.isVisible());

  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Wrong password"));
  // A refusal ends the wait: its text is shown, the dialog stays and Ok works again.
  sent.Done(false, QStringLiteral("Wrong password"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Ok()->isEnabled());
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The edits are not filled again, so this second request relies on their text having survived
  // the refusal.
  dialog.Ok()->click();
  ASSERT_EQ(sent.Count, 2);
  sent.Done(true, QString());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_TRUE(dialog.OldPassword()->text().isEmpty());
  EXPECT_TRUE(dialog.NewPassword()->text().isEmpty());
}

// An answer after the dialog has gone reaches nothing.
TEST(ChangePwdDialog, LateAnswerReachesNothing) {
  // Declared outside the block so that the stored callback outlives the dialog it came from.
  Sent sent;
  {
    TdlgChangePwd dialog(nullptr, Recorder(sent), false);
    dialog.show();
    Fill(dialog, "old1", "new1", "new1");
    dialog.Ok()->click();
  }
  ASSERT_TRUE(sent.Done);
  // The dialog is destroyed by now, so the callback has to notice that and return without touching
  // it. Coming back from this call is the whole check.
  sent.Done(true, QString());
}
