#include "Base/TaskDialogForm.h"

#include "Base/DialogParams.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The task dialogs as the service shows them, for the length of a test.
class TaskDialogForm : public ::testing::Test {
 protected:
  void SetUp() override { fPrevious = InstallTaskDialogForms(); }
  void TearDown() override { SetTaskDialogService(std::move(fPrevious)); }

 private:
  std::unique_ptr<ITaskDialogService> fPrevious;
};

// Runs `act` on the task dialog once it is up; a dialog that never shows fails the test
// (and is closed by its cancel choice so the test does not hang).
void WhenTheDialogShows(std::function<void(TTaskDialog&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    TTaskDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TTaskDialog*>(w); d != nullptr && d->isVisible())
        dialog = d;
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

} // namespace

TEST_F(TaskDialogForm, EnterTakesTheDefaultAndEscTheCancelChoice) {
  struct TCase {
    std::vector<int32_t> Buttons;
    int32_t Default;
    Qt::Key Key;
    int32_t Expected;
  };
  const TCase cases[] = {
      {{mrYes, mrNo, mrCancel}, mrNone, Qt::Key_Return, mrYes},
      {{mrYes, mrNo, mrCancel}, mrNo, Qt::Key_Return, mrNo},
      {{mrYes, mrNo, mrCancel}, mrNone, Qt::Key_Escape, mrCancel},
      {{mrYes, mrNo}, mrNone, Qt::Key_Escape, mrNo},
      {{mrRetry, mrClose}, mrNone, Qt::Key_Return, mrRetry},
      {{mrRetry, mrClose}, mrNone, Qt::Key_Escape, mrClose},
      {{mrOk}, mrNone, Qt::Key_Escape, mrOk},
  };
  for (const TCase& c : cases) {
    WhenTheDialogShows([&](TTaskDialog& dialog) { QTest::keyClick(&dialog, c.Key); });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "Caption", "Body", c.Buttons, {}, "Instruction", {},
                               zoConfirmation, nullptr, 0, c.Default),
              c.Expected)
        << int(c.Key) << " default " << c.Default;
  }
}

TEST_F(TaskDialogForm, WithoutACancelChoiceEscAndTheCloseBoxDoNothing) {
  WhenTheDialogShows([](TTaskDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    dialog.Button(mrRetry)->click();
  });
  EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Body", {mrRetry, mrAbort}, {}, {}, {}, zoError, nullptr,
                             0, mrNone),
            mrRetry);
}

TEST_F(TaskDialogForm, CtrlCCopiesWhatTheDialogShows) {
  QString copied;
  WhenTheDialogShows([&](TTaskDialog& dialog) {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  ShowTaskDialogEx(nullptr, "Orders", "Saved to /tmp/config.xml", {mrOk, mrCancel}, {},
                   "The list was saved", {}, zoInformation, nullptr, 0, mrNone);
  // The texts as shown (the path kept whole), the buttons by their captions.
  const QString separator(27, QLatin1Char('-'));
  EXPECT_EQ(copied, separator + "\nOrders\nThe list was saved\n\nSaved to /tmp/config.xml\n\n\n" +
                        separator + "\nOK   Cancel   ")
      << QString(copied).replace("\n", "|").toStdString();
}

TEST_F(TaskDialogForm, TheCheckBoxIsResetBeforeAndReportedAfter) {
  for (const bool tick : {false, true}) {
    bool state = true;
    WhenTheDialogShows([&](TTaskDialog& dialog) {
      ASSERT_NE(dialog.CheckBox(), nullptr);
      EXPECT_FALSE(state);
      EXPECT_FALSE(dialog.CheckBox()->isChecked());
      if (tick)
        QTest::keyClick(dialog.CheckBox(), Qt::Key_Space);
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Body", {mrYes, mrNo}, {}, {}, {}, zoConfirmation,
                               &state, 0, mrNone),
              mrYes);
    EXPECT_EQ(state, tick);
  }
}

TEST_F(TaskDialogForm, ADoubleConfirmationKeepsOkDisabledUntilTicked) {
  for (bool* pointer : {static_cast<bool*>(nullptr), new bool(true)}) {
    WhenTheDialogShows([](TTaskDialog& dialog) {
      QPushButton* ok = dialog.Button(mrOk);
      ASSERT_NE(ok, nullptr);
      EXPECT_FALSE(ok->isEnabled());
      QTest::keyClick(&dialog, Qt::Key_Return); // ignored while OK is disabled
      EXPECT_TRUE(dialog.isVisible());
      dialog.CheckBox()->setChecked(true);
      EXPECT_TRUE(ok->isEnabled());
      dialog.CheckBox()->setChecked(false);
      EXPECT_FALSE(ok->isEnabled());
      dialog.CheckBox()->setChecked(true);
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Delete all?", {mrOk, mrCancel}, {}, {}, {},
                               zoDoubleConfirm, pointer, 0, mrNone),
              mrOk);
    if (pointer != nullptr) {
      EXPECT_TRUE(*pointer);
    }
    delete pointer;
  }
}

TEST_F(TaskDialogForm, OkWritesTheParametersBackAndCancelDoesNot) {
  for (const int32_t answer : {mrOk, mrCancel}) {
    QString text = "old";
    WhenTheDialogShows([&](TTaskDialog& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->text(), "old");
      edit->selectAll();
      QTest::keyClicks(edit, "typed");
      dialog.Button(answer)->click();
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Name", {mrOk, mrCancel}, {},
                               std::make_unique<TdpEdit>(&text, true, 64, false), nullptr, {}, {},
                               zoCustom, nullptr, 0, mrNone),
              answer);
    EXPECT_EQ(text, answer == mrOk ? "typed" : "old");
  }
}
