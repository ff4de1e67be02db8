// Keys and clicks on the grid's view reach its GridInteraction: a range by Shift+click, the
// second press of a double click changing nothing, and Return kept from a dialog's default
// button.

#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "tests/support/MarkedGrid.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct InputFixture : ::testing::Test {
  QDialog dialog;
  tt_test::TMarkedGrid* grid = nullptr;
  TTarvoGridPresentation* view = nullptr;
  QPushButton* button = nullptr;
  QLineEdit* edit = nullptr;
  int buttonPresses = 0;
  std::vector<TPoint> clicks;

  InputFixture() {
    auto owned = std::make_unique<tt_test::TMarkedGrid>();
    grid = owned.get();
    view = new TTarvoGridPresentation(&dialog, std::move(owned));
    edit = new QLineEdit(&dialog);
    button = new QPushButton(QStringLiteral("OK"), &dialog);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, [this] { ++buttonPresses; });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view);
    layout->addWidget(edit);
    layout->addWidget(button);

    grid->LaunchLayout();
    for (int i = 0; i < 3; ++i)
      grid->Columns().Add()->SetWidth(80);
    grid->FinishLayout();
    grid->SetOptions(grid->Options() | GridOptionBit(vgoMultiSelect) |
                     GridOptionBit(vgoCheckboxes));
    grid->SetupRows(8, false);
    grid->OnClickCell = [this](TCustomVornGrid&, TPoint cell) { clicks.push_back(cell); };
    dialog.resize(300, 400);
    dialog.show();
  }
  void SetUp() override {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
  }
  QPoint CellCentre(TPoint cell) const {
    const TRect rect = grid->GetActualCellBounds(cell);
    return {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2};
  }
  void Click(TPoint cell, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, CellCentre(cell));
  }
  // What a widget gets of a double click: press, release, the double-click press, release.
  void DoubleClick(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifiers, point);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers, point);
  }
  std::set<int> Selected() const { return grid->Selection.Rows; }
};

TEST_F(InputFixture, ShiftClickSelectsFromTheAnchor) {
  Click({1, 1});
  EXPECT_EQ(grid->Current(), TPoint(1, 1));
  EXPECT_EQ(Selected(), std::set<int>({1}));
  Click({2, 4}, Qt::ShiftModifier);
  EXPECT_EQ(grid->Current(), TPoint(2, 4));
  EXPECT_EQ(Selected(), std::set<int>({1, 2, 3, 4}));
  // Back above the anchor: the range turns round it and the rows below it go.
  Click({0, 0}, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), std::set<int>({0, 1}));
  // Ctrl+click adds a row; the keys move the focus with the selection following.
  Click({0, 6}, Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::set<int>({0, 1, 6}));
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(grid->Current(), TPoint(0, 7));
  EXPECT_EQ(Selected(), std::set<int>({7}));
}

TEST_F(InputFixture, TheSecondPressOfADoubleClickChangesNothing) {
  Click({1, 1});
  Click({1, 3}, Qt::ShiftModifier);
  ASSERT_EQ(Selected(), std::set<int>({1, 2, 3}));
  clicks.clear();
  // Ctrl toggles row 2 out on the first press; the second press would toggle it back.
  DoubleClick(CellCentre({1, 2}), Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::set<int>({1, 3}));
  EXPECT_EQ(grid->Current(), TPoint(1, 2));
  // One click: the release of the second press is not another.
  EXPECT_EQ(clicks, std::vector<TPoint>({{1, 2}}));

  // A check box double-clicked is checked once, not checked and cleared again.
  const TRect box = view->Interaction().CheckBoxRect(5);
  ASSERT_FALSE(box.IsEmpty());
  const QPoint inBox(box.Left + box.Width() / 2, box.Top + box.Height() / 2);
  DoubleClick(inBox);
  EXPECT_EQ(grid->Checks.Rows, std::set<int>({5}));
  EXPECT_EQ(Selected(), std::set<int>({5}));
}

TEST_F(InputFixture, ReturnInTheGridNeverPressesTheDefaultButton) {
  Click({0, 2});
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::processEvents();
  EXPECT_EQ(buttonPresses, 0);
  EXPECT_EQ(grid->Current(), TPoint(0, 2));
  // The same dialog from its line edit: Return there does reach the default button.
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return edit->hasFocus(); }));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(buttonPresses, 1);
}

} // namespace
