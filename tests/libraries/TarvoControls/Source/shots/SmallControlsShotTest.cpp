// The small controls as the X server shows them: the password field, the three states of the
// check box, and a tool bar and a menu whose redundant separators are hidden.

#include "libraries/TarvoControls/Source/TBX.h"
#include "libraries/TarvoControls/Source/TarvoCheckBox.h"
#include "libraries/TarvoControls/Source/TarvoMenuNodes.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"
#include "libraries/TarvoControls/Source/zoMenuUtils.h"
#include "tests/support/Screenshot.h"

#include <QFormLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(SmallControlsShot, PasswordFieldAndTheThreeCheckBoxStates) {
  QWidget window;
  window.setWindowTitle("Logon");
  auto* form = new QFormLayout(&window);
  auto* password = new TTarvoPasswordEdit(&window);
  password->setText("secret-1");
  form->addRow("Password:", password);
  TTarvoCheckBox* boxes[3];
  const TCheckBoxState states[] = {cbUnchecked, cbChecked, cbGrayed};
  const char* captions[] = {"Unchecked", "Checked", "Grayed (mixed selection)"};
  for (int i = 0; i < 3; ++i) {
    boxes[i] = new TTarvoCheckBox(captions[i], &window);
    boxes[i]->SetState(states[i]);
    form->addRow(boxes[i]);
  }
  window.resize(320, 140);
  const QImage shot = tt_test::Screenshot(window, "small-controls");
  ASSERT_FALSE(shot.isNull());
  // The password is masked: the field shows no letter of it.
  EXPECT_NE(password->displayText(), password->text());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(boxes[i]->State(), states[i]);
  // Each state draws a mark of its own.
  const QImage marks[] = {boxes[0]->grab(QRect(0, 0, 20, boxes[0]->height())).toImage(),
                          boxes[1]->grab(QRect(0, 0, 20, boxes[1]->height())).toImage(),
                          boxes[2]->grab(QRect(0, 0, 20, boxes[2]->height())).toImage()};
  EXPECT_NE(marks[0], marks[1]);
  EXPECT_NE(marks[1], marks[2]);
  EXPECT_NE(marks[0], marks[2]);
}

TEST(SmallControlsShot, ToolBarAndMenuWithRedundantSeparatorsHidden) {
  QWidget window;
  window.setWindowTitle("Orders");
  auto* column = new QVBoxLayout(&window);
  auto* bar = new TTBXToolbar(&window);
  bar->addAction("Buy");
  bar->addAction("Sell");
  bar->addSeparator();
  bar->addAction("Withdraw");
  column->addWidget(bar);
  column->addStretch();
  window.resize(320, 160);

  QMenu menu(&window);
  menu.addSeparator(); // leading: hidden
  menu.addAction("Buy");
  menu.addAction("Sell");
  menu.addSeparator(); // a run of two: the first hidden
  menu.addSeparator();
  QAction* hiddenCommand = menu.addAction("Hidden command");
  hiddenCommand->setVisible(false);
  menu.addSeparator(); // now next to the last one: hidden
  menu.addAction("Withdraw all");
  menu.addSeparator(); // trailing: hidden
  TTarvoMenuNode node(&menu);
  HideRedundantSeparators(node, true);
  int visibleSeparators = 0;
  for (QAction* action : menu.actions())
    visibleSeparators += action->isSeparator() && action->isVisible() ? 1 : 0;
  EXPECT_EQ(visibleSeparators, 1);

  tt_test::Screenshot(window, "tool-bar");
  menu.popup(window.mapToGlobal(QPoint(20, 40)));
  const QImage shot = tt_test::Screenshot(menu, "menu-hidden-separators");
  ASSERT_FALSE(shot.isNull());
}
