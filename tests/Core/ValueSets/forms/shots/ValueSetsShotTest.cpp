// The value sets windows as a user sees them: the dialog on the securities tab with two boards
// chosen, and the edit dialog for two boards.
#include "Core/ValueSets/zoValueSetsForm.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ValueSetsStore.h"

#include <QListWidget>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromLatin1(text);
}

// Lists on both boards so that both rows show " Yes " and the common list has records.
void FillLists(TValueSets& sets) {
  TValueSet* secs = sets.GetSet(vstSecs);
  for (const char* board : {"TQBR", "EQOB"}) {
    TValueList list(nullptr, QString());
    list.Include(S("SBER"));
    list.Include(S("GAZP"));
    secs->SetList(S(board), &list);
  }
}

} // namespace

TEST(ValueSetsShot, SecuritiesTabWithTwoBoards) {
  tt_test::TValueSetsStore p;
  FillLists(p.sets);
  TdlgValueSets dialog(p.sets, &p.store, S("Secs"), S("TQBR"));
  dialog.BoardList()->item(0)->setSelected(true); // EQOB as well
  EXPECT_EQ(dialog.Model().SelectedBoards().size(), 2);
  const QImage shot = tt_test::Screenshot(dialog, S("value-sets-two-boards"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(dialog.TabBar()->currentIndex(), 0);
  EXPECT_EQ(dialog.Selected()->rowCount(), 2);
}

TEST(ValueSetsShot, EditDialogForTwoBoards) {
  tt_test::TValueSetsStore p;
  TValueSet* firms = p.sets.GetSet(vstFirms);
  std::unique_ptr<TdlgValueSetEdit> edit = TdlgValueSetEdit::Execute(nullptr, firms);
  TValueList list(nullptr, QString());
  list.Include(S("MC02"));
  edit->SetValues(&list);
  edit->Setup(p.store.GetTable(S("FIRMS"))->Select(S("FIRMNAME")), firms, S("TQBR,EQOB"), true,
              S("MC02"));
  const QImage shot = tt_test::Screenshot(*edit, S("value-set-edit-two-boards"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(edit->SelList()->rowCount(), 1);
  EXPECT_EQ(edit->AllList()->rowCount(), 2);
}
