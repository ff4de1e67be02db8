// The password field and the three-state check box, driven by QTest under the offscreen
// platform.

#include "libraries/TarvoControls/Source/TarvoCheckBox.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a real window for each test, with the password field and a plain line edit under it, so
// that focus can leave the field and come back. The tests drive the field with synthetic keys,
// clicks, menu actions and drops, then read the text, the echo mode and the eye button, whose
// visibility also tells whether a refused paste was noticed.
class PasswordEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is a value member and the parent of the layout and both edits, so its destruction
    // frees them; the raw pointers below own nothing.
    fWindow.resize(240, 80);
    auto* layout = new QVBoxLayout(&fWindow);
    fEdit = new TTarvoPasswordEdit(&fWindow);
    fOther = new QLineEdit(&fWindow);
    layout->addWidget(fEdit);
    layout->addWidget(fOther);
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
    fWindow.activateWindow();
    fEdit->setFocus();
    QApplication::processEvents();
    // A known clipboard text serves both ways: a paste that got through would put it into the
    // field, and a copy that got through would replace it.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
  }
  // Asks relative to the field, so the answer depends on the button's own hidden flag and not on
  // whether the window is on screen.
  bool EyeShown() const { return fEdit->EyeButton()->isVisibleTo(fEdit); }

  QWidget fWindow;
  TTarvoPasswordEdit* fEdit = nullptr;
  QLineEdit* fOther = nullptr;
};

TEST_F(PasswordEditTest, EyeFollowsTheRule) {
  EXPECT_EQ(fEdit->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(EyeShown());
  QTest::keyClicks(fEdit, QStringLiteral("s"));
  EXPECT_TRUE(EyeShown());
  QTest::mousePress(fEdit->EyeButton(), Qt::LeftButton);
  EXPECT_EQ(fEdit->echoMode(), QLineEdit::Normal) << "shown while held";
  QTest::mouseRelease(fEdit->EyeButton(), Qt::LeftButton);
  EXPECT_EQ(fEdit->echoMode(), QLineEdit::Password);

  // Focus leaves while the field holds "s". Coming back and typing "e" must not bring the eye
  // back, so a password entered earlier can't be revealed.
  fOther->setFocus();
  QApplication::processEvents();
  fEdit->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(fEdit, QStringLiteral("e"));
  EXPECT_FALSE(EyeShown()) << "left with text: stays hidden";
  // Emptying the field lifts the lock: what is typed from here on is new text.
  fEdit->selectAll();
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  QTest::keyClicks(fEdit, QStringLiteral("n"));
  EXPECT_TRUE(EyeShown()) << "emptied, then typed";
}

TEST_F(PasswordEditTest, NothingIsPastedOnAnyPath) {
  QTest::keyClicks(fEdit, QStringLiteral("ab"));
  ASSERT_TRUE(EyeShown());
  // One way of pasting; the name goes into the failure messages, since all paths share the same
  // checks.
  struct Path {
    const char* Name;
    std::function<void()> Paste;
  };
  const Path paths[] = {
      {"Ctrl+V", [&] { QTest::keyClick(fEdit, Qt::Key_V, Qt::ControlModifier); }},
      {"Shift+Insert", [&] { QTest::keyClick(fEdit, Qt::Key_Insert, Qt::ShiftModifier); }},
      {"middle click", [&] { QTest::mouseClick(fEdit, Qt::MiddleButton); }},
      {"context menu",
       [&] {
         // The caller owns the menu. The paste action must be there once and enabled, because the
         // refusal is expected when it is triggered and not by greying it out.
         std::unique_ptr<QMenu> menu(fEdit->CreateContextMenu());
         int found = 0;
         for (QAction* action : menu->actions())
           if (TTarvoPasswordEdit::IsEditAction(action, QKeySequence::Paste)) {
             ++found;
             EXPECT_TRUE(action->isEnabled());
             action->trigger();
           }
         EXPECT_EQ(found, 1);
       }},
      {"drag and drop",
       [&] {
         QMimeData data;
         data.setText(QStringLiteral("dropped"));
         QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(fEdit, &enter);
         QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(fEdit, &drop);
         EXPECT_FALSE(drop.isAccepted());
       }},
  };
  for (const Path& path : paths) {
    // Each path starts from an emptied field, which undoes the lock left by the path before;
    // otherwise the eye would already be hidden and its check would prove nothing.
    fEdit->setText(QString());
    QTest::keyClicks(fEdit, QStringLiteral("ab"));
    ASSERT_TRUE(EyeShown()) << path.Name;
    path.Paste();
    EXPECT_EQ(fEdit->text(), QStringLiteral("ab")) << path.Name;
    EXPECT_FALSE(EyeShown()) << path.Name << ": a refused paste locks the text";
  }
}

TEST_F(PasswordEditTest, CopyAndCutNeverCarryThePassword) {
  QTest::keyClicks(fEdit, QStringLiteral("secret"));
  // The eye is held down during the shortcuts because QLineEdit itself refuses to copy in Password
  // mode. Only in Normal mode do these keys test the field's own refusal.
  QTest::mousePress(fEdit->EyeButton(), Qt::LeftButton);
  ASSERT_EQ(fEdit->echoMode(), QLineEdit::Normal);
  fEdit->selectAll();
  QTest::keyClick(fEdit, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(fEdit, Qt::Key_Insert, Qt::ControlModifier);
  QTest::keyClick(fEdit, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(fEdit, Qt::Key_Delete, Qt::ShiftModifier);
  QTest::mouseRelease(fEdit->EyeButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("pasted"));
  // The unchanged text shows that Ctrl+X and Shift+Delete did not delete the selection either.
  EXPECT_EQ(fEdit->text(), QStringLiteral("secret"));
  std::unique_ptr<QMenu> menu(fEdit->CreateContextMenu());
  int actions = 0;
  for (QAction* action : menu->actions()) {
    EXPECT_FALSE(TTarvoPasswordEdit::IsEditAction(action, QKeySequence::Copy))
        << action->text().toStdString();
    EXPECT_FALSE(TTarvoPasswordEdit::IsEditAction(action, QKeySequence::Cut))
        << action->text().toStdString();
    ++actions;
  }
  // Keeps the loop from passing on an empty menu, where no copy or cut action could be found.
  EXPECT_GT(actions, 3);
}

TEST(TarvoCheckBox, StatesAndClicks) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* box = new TTarvoCheckBox(QStringLiteral("Mixed"), &window);
  layout->addWidget(box);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The spy is attached after construction, so it counts only changes made by the test.
  QSignalSpy changes(box, &TTarvoCheckBox::Changed);

  box->SetState(cbGrayed);
  EXPECT_EQ(changes.count(), 1) << "grayed from unchecked: one change";
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(box->State(), cbChecked) << "a click checks a grayed box";
  EXPECT_EQ(box->checkState(), Qt::Checked);
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(box->State(), cbUnchecked);
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(box->State(), cbChecked) << "the user never reaches grayed";

  // Grayed is now entered from checked, again with a single signal and no report of a state in
  // between.
  changes.clear();
  box->SetState(cbGrayed);
  EXPECT_EQ(changes.count(), 1) << "grayed from checked: one change";
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  // The space bar follows the same rule as the mouse: grayed goes to checked.
  EXPECT_EQ(box->State(), cbChecked);

  // A release outside the box toggles nothing, and the state stays with the mark.
  box->SetState(cbGrayed);
  QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-50, -50));
  EXPECT_EQ(box->State(), cbGrayed);
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  QTest::keyClick(box, Qt::Key_A);
  EXPECT_EQ(box->State(), cbGrayed);
}

} // namespace
