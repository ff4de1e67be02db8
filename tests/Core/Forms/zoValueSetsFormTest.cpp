// The value sets windows driven by clicks over a real store: boards chosen in the list, the
// tab bar, "Edit..." into the edit dialog and back, and the edit dialog's buttons and keys.
#include "Core/zoValueSetsForm.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/Core/Forms/ValueSetsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tt_test::TValueSetsStore;

QString S(const char* text) {
  return QString::fromLatin1(text);
}

QStringList Column(QTableWidget* grid, int column = 0) {
  QStringList result;
  for (int row = 0; row < grid->rowCount(); ++row)
    result.append(grid->item(row, column)->text());
  return result;
}

void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
  const QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Rows of the board list, by name.
constexpr int kEQOB = 0;
constexpr int kTQBR = 1;

} // namespace

TEST(ValueSetsForm, BoardClicksTabsAndEditRoundTrip) {
  TValueSetsStore p;
  p.sets.ClearModified();
  TdlgValueSets dialog(p.sets, &p.store, S("Secs"), S("TQBR"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.BoardList()->count(), 3);
  EXPECT_EQ(dialog.TabBar()->count(), 2);
  EXPECT_EQ(dialog.TabBar()->currentIndex(), 0);
  ASSERT_TRUE(dialog.BoardList()->item(kTQBR)->isSelected());
  // Not configured: the prompt stands in place of the grid.
  EXPECT_TRUE(dialog.InfoMemo()->isVisible());
  EXPECT_TRUE(dialog.InfoMemo()->toPlainText().contains(S("not configured")));

  // Edit on TQBR: choose two securities, OK.
  dialog.EditSelection([](TdlgValueSetEdit& edit) {
    EXPECT_EQ(Column(edit.AllList()), (QStringList{S("GAZP"), S("LKOH"), S("SBER"), S("VTBR")}));
    edit.ExcludeBox()->setChecked(false); // a list of exactly the records chosen
    edit.AllList()->selectRow(0);
    QTest::mouseClick(edit.AddButton(), Qt::LeftButton);
    edit.AllList()->selectRow(1); // LKOH, SBER left at rows 0, 1 -> SBER
    QTest::keyClick(edit.AllList(), Qt::Key_Return);
    EXPECT_EQ(Column(edit.SelList()), (QStringList{S("GAZP"), S("SBER")}));
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(dialog.Selected()->isVisible());
  EXPECT_EQ(Column(dialog.Selected()), (QStringList{S("GAZP"), S("SBER")}));
  EXPECT_TRUE(dialog.ResultingSets().Modified());
  EXPECT_FALSE(p.sets.Modified()); // the caller's sets are untouched until it takes the copy

  // The second board joins (Ctrl+click): the list common to both boards; the board-dependent
  // set cannot be edited for two boards.
  ClickRow(dialog.BoardList(), kEQOB, Qt::ControlModifier);
  EXPECT_EQ(dialog.Model().SelectedBoards().size(), 2);
  EXPECT_FALSE(dialog.EditButton()->isEnabled());

  // The firms tab for both boards: editable, the default offered.
  dialog.TabBar()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.EditButton()->isEnabled());
  EXPECT_TRUE(dialog.DefaultCombo()->isVisible());
  dialog.EditSelection([](TdlgValueSetEdit& edit) {
    QTest::mouseClick(edit.AddAllButton(), Qt::LeftButton);
    EXPECT_EQ(edit.SelList()->rowCount(), 3);
    return int(QDialog::Accepted);
  });
  const int mc02 = dialog.DefaultCombo()->findText(S("MC02"));
  ASSERT_GT(mc02, 0);
  dialog.DefaultCombo()->setCurrentIndex(mc02);
  TValueSet* firms = dialog.ResultingSets().GetSet(vstFirms);
  for (const char* board : {"TQBR", "EQOB"})
    EXPECT_EQ(firms->GetDefault(S(board)).AsString(), S("MC02")) << board;

  // "Clear All" drops every board's list.
  dialog.ClearAll();
  EXPECT_EQ(firms->ListCount(), 0);
  EXPECT_TRUE(dialog.InfoMemo()->isVisible());
}

TEST(ValueSetsForm, EditDialogButtonsKeysAndExcludeBox) {
  TValueSetsStore p;
  TValueSet* secs = p.sets.GetSet(vstSecs);
  std::unique_ptr<TdlgValueSetEdit> edit = TdlgValueSetEdit::Execute(nullptr, secs);
  ASSERT_NE(edit, nullptr);
  TRvsView* view = p.store.GetTable(S("SECURITIES"))
                       ->Select(S("SHORTNAME"), QString(), [](TRvsView*, TRvsRecord* r, bool& ok) {
                         ok = r->GetDataN(S("SECBOARD")).AsString() == S("TQBR");
                       });
  edit->Setup(view, secs, S("TQBR"), true, Variant());
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
  // The external security is never offered.
  EXPECT_FALSE(Column(edit->AllList()).contains(S("EXT1")));
  EXPECT_TRUE(edit->InfoMemo()->isVisible());
  EXPECT_FALSE(edit->ClearButton()->isEnabled());
  EXPECT_FALSE(edit->AddButton()->isEnabled());

  // Ctrl+A then Enter chooses everything.
  edit->AllList()->setFocus();
  QTest::keyClick(edit->AllList(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(edit->AddButton()->isEnabled());
  QTest::keyClick(edit->AllList(), Qt::Key_Return);
  EXPECT_EQ(edit->SelList()->rowCount(), 4);
  EXPECT_EQ(edit->AllList()->rowCount(), 0);

  // A double click removes one; the box switched keeps the three admitted.
  edit->SelList()->selectRow(0);
  const QRect first = edit->SelList()->visualItemRect(edit->SelList()->item(0, 0));
  QTest::mouseClick(edit->SelList()->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(edit->SelList()->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_EQ(edit->SelList()->rowCount(), 3);
  const QStringList kept = Column(edit->SelList());
  edit->ExcludeBox()->setChecked(!edit->ExcludeBox()->isChecked());
  EXPECT_EQ(Column(edit->SelList()), kept);
  ASSERT_NE(edit->Values(), nullptr);
  EXPECT_EQ(edit->Values()->ExcludeMode(), edit->ExcludeBox()->isChecked());

  // Remove All: nothing admitted; Clear: not configured again.
  QTest::mouseClick(edit->DeleteAllButton(), Qt::LeftButton);
  EXPECT_EQ(edit->SelList()->rowCount(), 0);
  EXPECT_TRUE(edit->InfoMemo()->toPlainText().contains(S("0 records")));
  QTest::mouseClick(edit->ClearButton(), Qt::LeftButton);
  EXPECT_EQ(edit->Values(), nullptr);
  EXPECT_TRUE(edit->InfoMemo()->toPlainText().contains(S("not configured")));
}
