// The dialog service behind the task-dialog functions: the scripted service of the tests and
// the headless service that answers without a window.

#include "Platform/Rtl/TaskDialogService.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QString>
#include <memory>

namespace {

// An answer is taken from the front of the queue for each question, while the question itself is
// stored as a request that can be read afterwards. The test checks both sides: what the caller
// gets back and what was recorded.
TEST(TaskDialogs, ScriptedServiceRecordsQuestionsAndAnswersInOrder) {
  tt_test::ScriptedTaskDialogs dialogs;
  // The second argument is a text the question has to mention: "Cannot save" is found in "Cannot
  // save the settings". The third is the check-box state that goes back to the caller.
  dialogs.Answer(mrRetry, QStringLiteral("Cannot save")).Answer(mrNo, QString(), true);

  EXPECT_EQ(TaskMessageDlg(QStringLiteral("Cannot save the settings"), zoError, {mrRetry, mrCancel},
                           0, mrRetry),
            mrRetry);
  bool dontAsk = true;
  // The recorded button keeps kButtonFlag, as the check of the second request shows, but the
  // answer is compared with the plain mrNo.
  EXPECT_EQ(ShowTaskDialog(nullptr, QStringLiteral("Close the window?"), zoConfirmation,
                           {mrYes, mrNo | kButtonFlag}, 12, mrNo, &dontAsk, QStringLiteral("Body")),
            mrNo);
  EXPECT_TRUE(dontAsk) << "the check box's state is handed back";
  EXPECT_EQ(dialogs.Pending(), 0u);

  // ASSERT stops the test here, because the indexing below would read past the end if a question
  // had not been recorded.
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  const TTaskDialogRequest& first = dialogs.Questions()[0];
  EXPECT_EQ(first.MainInstruction, QStringLiteral("Cannot save the settings"));
  EXPECT_TRUE(first.Text.isEmpty());
  EXPECT_EQ(first.Kind, zoError);
  EXPECT_EQ(first.Buttons, (std::vector<int32_t>{mrRetry, mrCancel}));
  EXPECT_EQ(first.DefaultButton, mrRetry);
  EXPECT_FALSE(first.CheckBox);
  const TTaskDialogRequest& second = dialogs.Questions()[1];
  EXPECT_EQ(second.Text, QStringLiteral("Body"));
  EXPECT_EQ(second.Buttons, (std::vector<int32_t>{mrYes, mrNo | kButtonFlag}));
  EXPECT_EQ(second.HelpContext, 12);
  EXPECT_TRUE(second.CheckBox);
}

TEST(TaskDialogs, CheckStateIsResetBeforeTheQuestionAndDoubleConfirmHasABox) {
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk).Answer(mrOk);
  bool state = true;
  // The scripted answer carries no check state, so the flag that starts as true must come back
  // false.
  TaskMessageDlg(QStringLiteral("Done"), zoInformation, {mrOk}, 0, mrNone, &state);
  EXPECT_FALSE(state);
  // No flag variable is handed in, yet the recorded request has a check box: the zoDoubleConfirm
  // kind is enough to bring one. The single caption for two buttons is recorded as given, without
  // padding.
  TaskMessageDlgEx(QStringLiteral("Caption"), QString(), {mrOk, mrCancel}, {QStringLiteral("Go")},
                   QStringLiteral("Confirm"), QStringLiteral("Note"), zoDoubleConfirm, nullptr, 0,
                   mrOk);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_TRUE(dialogs.Questions()[1].CheckBox);
  EXPECT_EQ(dialogs.Questions()[1].Caption, QStringLiteral("Caption"));
  EXPECT_EQ(dialogs.Questions()[1].Footnote, QStringLiteral("Note"));
  EXPECT_EQ(dialogs.Questions()[1].ButtonCaptions, QStringList{QStringLiteral("Go")});
}

// EXPECT_NONFATAL_FAILURE passes only if its block yields exactly one non-fatal failure containing
// the given text. The inner EXPECT_EQ must therefore hold as well: an unscripted question still
// returns mrNo after reporting itself.
TEST(TaskDialogs, ScriptedServiceFailsOnAnUnscriptedOrUnexpectedQuestion) {
  EXPECT_NONFATAL_FAILURE(
      {
        tt_test::ScriptedTaskDialogs dialogs;
        EXPECT_EQ(TaskMessageDlg(QStringLiteral("Surprise"), zoWarning, {mrYes, mrNo}), mrNo);
      },
      "unscripted dialog: Surprise");
  EXPECT_NONFATAL_FAILURE(
      {
        tt_test::ScriptedTaskDialogs dialogs;
        dialogs.Answer(mrOk, QStringLiteral("Disconnect"));
        TaskMessageDlg(QStringLiteral("Reconnect"), zoWarning, {mrOk});
      },
      "expected a dialog about \"Disconnect\"");
}

// Services nest by scope. The inner one answers "a" with its own mrIgnore and leaves the outer
// queue alone, so the outer mrAbort is still there for "b". Once both are destroyed the headless
// service is current again.
TEST(TaskDialogs, ScriptedServiceRestoresThePreviousOne) {
  {
    tt_test::ScriptedTaskDialogs outer;
    outer.Answer(mrAbort);
    {
      tt_test::ScriptedTaskDialogs inner;
      inner.Answer(mrIgnore);
      EXPECT_EQ(TaskMessageDlg(QStringLiteral("a"), zoError, {mrAbort, mrIgnore}), mrIgnore);
    }
    EXPECT_EQ(TaskMessageDlg(QStringLiteral("b"), zoError, {mrAbort, mrIgnore}), mrAbort);
  }
  EXPECT_NE(dynamic_cast<THeadlessTaskDialogService*>(&TaskDialogService()), nullptr);
}

TEST(TaskDialogs, CancelAndDefaultChoices) {
  struct Case {
    std::vector<int32_t> buttons;
    int32_t defaultButton;
    int32_t cancel;
    int32_t chosenDefault;
  };
  // The rows fix the precedence. For cancel, mrClose beats mrNo, a lone mrOk counts as cancel, and
  // a lone mrYes does not. A requested default counts only if it is among the buttons: mrNo asked
  // for with {mrYes} gives mrYes. kButtonFlag is ignored on both sides and missing from the
  // results.
  const Case cases[] = {
      {{mrOk}, mrNone, mrOk, mrOk},
      {{mrYes}, mrNo, mrNone, mrYes},
      {{mrYes, mrNo}, mrNone, mrNo, mrYes},
      {{mrYes, mrNo}, mrNo, mrNo, mrNo},
      {{mrOk, mrCancel}, mrCancel, mrCancel, mrCancel},
      {{mrRetry, mrClose, mrNo}, mrNone, mrClose, mrRetry},
      {{mrAbort, mrIgnore}, mrNone, mrNone, mrNone},
      {{mrYes | kButtonFlag, mrCancel | kButtonFlag}, mrNone, mrCancel, mrYes},
      {{mrAll, mrYesToAll}, mrYesToAll | kButtonFlag, mrNone, mrYesToAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.buttons));
    EXPECT_EQ(CancelChoice(c.buttons), c.cancel);
    EXPECT_EQ(DefaultChoice(c.buttons, c.defaultButton), c.chosenDefault);
  }
}

// Without a window the question goes to the log and the answer is the cancel choice; a line
// that mentions a password never reaches the log.
TEST(TaskDialogs, HeadlessServiceLogsWithoutPasswordsAndAnswersCancel) {
  // The list is static because a Qt message handler is a plain function pointer, so the lambda may
  // not capture anything. Being static it also survives a repeated run, hence the clear.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  bool checked = true;
  // No scripted service is alive here, so the headless one answers. It returns mrCancel although
  // mrYes is the default, and it resets the check state to false.
  const int32_t answer = TaskMessageDlg(
      QStringLiteral("Save the profile?"), zoConfirmation, {mrYes, mrNo, mrCancel}, 0, mrYes,
      &checked, QStringLiteral("Login: trader1\nPassword: hunter2\nThe rest"));
  // A lone mrYes offers no cancel choice, so the answer is mrNone.
  const int32_t single = TaskMessageDlg(QStringLiteral("Only yes"), zoWarning, {mrYes});
  qInstallMessageHandler(previous);

  EXPECT_EQ(answer, mrCancel);
  EXPECT_FALSE(checked);
  EXPECT_EQ(single, mrNone);
  // Each question makes one log message. Inside it only the password line is dropped; the line
  // that follows must survive.
  ASSERT_EQ(logged.size(), 2);
  EXPECT_TRUE(logged[0].contains(QStringLiteral("Save the profile?"))) << logged[0].toStdString();
  EXPECT_TRUE(logged[0].contains(QStringLiteral("The rest")));
  EXPECT_FALSE(logged[0].contains(QStringLiteral("hunter2"))) << logged[0].toStdString();
}

} // namespace

namespace {

// Collects what the log receives while it lives.
class TLogCapture {
 public:
  TLogCapture() { fPrevious = qInstallMessageHandler(&TLogCapture::Handle); }
  ~TLogCapture() { qInstallMessageHandler(fPrevious); }
  // A copy would put the previous handler back a second time, so copying is ruled out.
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;
  // The handler runs without an object, so the text has to be static. It is shared by all captures
  // and not emptied by the constructor; a test clears it itself.
  static QString& Text() {
    static QString text;
    return text;
  }

 private:
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    Text() += message + QLatin1Char('\n');
  }
  QtMessageHandler fPrevious;
};

} // namespace

TEST(TaskDialogs, TheLogGetsNeitherParameterValuesNorPasswords) {
  const TLogCapture log;
  TLogCapture::Text().clear();
  // Installing null brings the headless service into play and hands over ownership of the one
  // before it, which has to be put back before the test ends.
  std::unique_ptr<ITaskDialogService> previous = SetTaskDialogService(nullptr);
  // The values come in several shapes: name=value in the caption, spaces around the equals sign,
  // two pairs split by a semicolon, and free wording after "pwd". The parameter names may stay in
  // the log, the values may not.
  TaskMessageDlgEx(QStringLiteral("Connection Password=hunter2"),
                   QStringLiteral("Cannot connect with\nLogin=trader7\nServer = 127.0.0.1;"
                                  "Account=A-1001\nUser pwd is qwerty"),
                   {mrOk, mrCancel}, {}, QStringLiteral("Check the parameters"), QString(), zoError,
                   nullptr, 0, mrOk);
  SetTaskDialogService(std::move(previous));
  const QString& text = TLogCapture::Text();
  EXPECT_TRUE(text.contains(QStringLiteral("Check the parameters"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Login="))) << text.toStdString();
  for (const char* secret : {"hunter2", "trader7", "127.0.0.1", "A-1001", "qwerty"})
    EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << " in " << text.toStdString();
  // The answer is logged too.
  EXPECT_TRUE(text.contains(QStringLiteral("answered 2"))) << text.toStdString();
}
