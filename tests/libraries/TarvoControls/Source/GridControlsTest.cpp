// The combo-edit base under the offscreen platform: Alt+Down and Alt+Up open and close, the
// arrows without Alt stay the edit's, the button follows CanDropDown and the enabled state,
// and Enter and Tab are left to the form unless the edit takes them.

#include "libraries/TarvoControls/Source/GridControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Overrides the opening and closing hooks to note each call in order and keep only the dropped
// flag up to date through SetDropped, so no list has to be shown. IsDropped then answers as for a
// real drop-down, which the toggling by key and button depends on.
class RecordingCombo : public TCustomTarvoComboEdit {
 public:
  using TCustomTarvoComboEdit::TCustomTarvoComboEdit;
  bool CanDropDown() const override { return canDropDown; }
  void DropDown() override {
    log += QStringLiteral("drop ");
    SetDropped(true);
  }
  void CloseUp(bool accept) override {
    log += accept ? QStringLiteral("accept ") : QStringLiteral("close ");
    SetDropped(false);
  }
  // A plain field: changing it tells nobody, so a test calls UpdateButton afterwards.
  bool canDropDown = true;
  QString log;
};

// The keys that reach the form, past the edit.
class KeyWatcher : public QWidget {
 public:
  QList<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // QTest::keyClick with a modifier also sends the modifier's own key press; without this filter
    // those presses would stand among the expected keys.
    if (key != Qt::Key_Alt && key != Qt::Key_Shift && key != Qt::Key_Control)
      keys.append(key);
  }
};

class ComboEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fWindow.resize(200, 80);
    auto* layout = new QVBoxLayout(&fWindow);
    // The combo is created before the other edit, which puts it first in the tab order.
    fCombo = new RecordingCombo(&fWindow);
    fOther = new QLineEdit(&fWindow);
    layout->addWidget(fCombo);
    layout->addWidget(fOther);
    fWindow.show();
    // Focus is only given in an active window, so the window is shown and activated before
    // setFocus, and the pending events are run before a test starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
    fWindow.activateWindow();
    fCombo->setFocus();
    QApplication::processEvents();
  }

  // Owns both edits as their Qt parent; the pointers below are not deleted separately.
  KeyWatcher fWindow;
  RecordingCombo* fCombo = nullptr;
  QLineEdit* fOther = nullptr;
};

TEST_F(ComboEditTest, AltArrowsOpenAndClose) {
  QTest::keyClick(fCombo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(fCombo->IsDropped());
  QTest::keyClick(fCombo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(fCombo->IsDropped()) << "Alt+Down on an open drop-down closes it";
  QTest::keyClick(fCombo, Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(fCombo->IsDropped());
  QTest::keyClick(fCombo, Qt::Key_Up, Qt::AltModifier);
  EXPECT_FALSE(fCombo->IsDropped());
  // Closing by key goes through CloseUp(false), so no "accept" appears.
  EXPECT_EQ(fCombo->log, QStringLiteral("drop close drop close "));
  EXPECT_TRUE(fWindow.keys.isEmpty());

  // A line edit has no use for a plain Down and ignores it, so it travels on to the parent.
  // Alt+Shift+Up does the same, as Shift makes it a different key combination.
  QTest::keyClick(fCombo, Qt::Key_Down);
  QTest::keyClick(fCombo, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(fCombo->log, QStringLiteral("drop close drop close ")) << "only Alt alone";
  EXPECT_EQ(fWindow.keys, (QList<int>{Qt::Key_Down, Qt::Key_Up})) << "the edit's, then the form's";
}

TEST_F(ComboEditTest, ButtonFollowsCanDropDownAndTakesTheFocus) {
  // The focus starts elsewhere, so the click on the button has to bring it to the combo.
  fOther->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(fCombo->Button()->isEnabled());
  EXPECT_EQ(fCombo->Button()->objectName(), QStringLiteral("dropdowneditbutton"));
  EXPECT_EQ(fCombo->Button()->width(), 16);
  QTest::mouseClick(fCombo->Button(), Qt::LeftButton);
  EXPECT_TRUE(fCombo->hasFocus());
  EXPECT_TRUE(fCombo->IsDropped());
  QTest::mouseClick(fCombo->Button(), Qt::LeftButton);
  EXPECT_FALSE(fCombo->IsDropped());

  // The button needs both conditions: CanDropDown true and the edit enabled. Here one is false at
  // a time.
  fCombo->canDropDown = false;
  fCombo->UpdateButton();
  EXPECT_FALSE(fCombo->Button()->isEnabled());
  fCombo->canDropDown = true;
  fCombo->UpdateButton();
  // No UpdateButton call is needed after a change of the enabled state.
  fCombo->setEnabled(false);
  EXPECT_FALSE(fCombo->Button()->isEnabled());
  fCombo->setEnabled(true);
  EXPECT_TRUE(fCombo->Button()->isEnabled());
}

TEST_F(ComboEditTest, EnterAndTabAreLeftToTheForm) {
  QTest::keyClick(fCombo, Qt::Key_Return);
  EXPECT_EQ(fWindow.keys, QList<int>{Qt::Key_Return});
  QTest::keyClick(fCombo, Qt::Key_Tab);
  EXPECT_TRUE(fOther->hasFocus()) << "Tab moves the focus on";
  // The Tab above moved the focus away; it must be back before the second Tab can show that the
  // edit keeps it.
  fCombo->setFocus();
  QApplication::processEvents();
  fCombo->SetAcceptTab(true);
  QTest::keyClick(fCombo, Qt::Key_Tab);
  EXPECT_TRUE(fCombo->hasFocus());

  fCombo->SetAlignment(taRightJustify);
  // The mask drops the vertical flag that a line edit's alignment also carries.
  EXPECT_EQ(fCombo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

} // namespace
