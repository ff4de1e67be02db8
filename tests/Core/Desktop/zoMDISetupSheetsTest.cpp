// The Setup Sheets dialog's working copy over a real desktop model (fake windows): the rows,
// adding, deleting, renaming and reordering sheets, dragging and pinning windows, closing
// them, the 200-window limit at Apply, Apply without a change, and a window closed elsewhere
// while the dialog is open.

#include "Core/Desktop/zoMDISetupSheets.h"

#include "MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The tests compare the captions of these windows exactly, with no instance number expected in
// front.
TBaseChildClass gSetup = FakeClass(QStringLiteral("Setup"), TChildBehaviour{cbNoInstanceIndex});

// Each test starts from a board with the on-top sheet at index 0 and one user sheet, Day, at index
// 1. The dialog's sheet rows leave out the on-top sheet, so row r stands for board index r + 1:
// row 0 is Day and row 1 is Night at Item(2).
class SetupSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gSetup);
    fManager = MakeManager(fHost);
    // Empty() leaves the on-top sheet and one user sheet, so Item(1) exists to be renamed below.
    fManager->Empty();
    fBoard = fManager->ActiveBoard();
    fBoard->Item(1)->SetCaption(QStringLiteral("Day"));
  }
  void TearDown() override {
    // The editor is installed without naming a manager, so it is cleared here as well; a lambda
    // set by one test must not serve the next.
    SetLayerEditor({});
    fManager.reset();
  }
  // Display() runs before the frame is used. The window is moved if it did not come up on the
  // wanted sheet, so the caller need not care which sheet is active.
  TMDIFrame* Open(const QString& caption, TMDILayer* sheet) {
    TBaseChild* window = fManager->AppendChild(&gSetup, {}, {}, true);
    window->Display();
    if (window->Frame()->Layer() != sheet)
      window->Frame()->SetLayer(sheet);
    window->SetCaption(caption);
    return window->Frame();
  }
  static QStringList Captions(const TMDILayer* sheet) {
    QStringList captions;
    for (int i = 0; i < sheet->Count(); ++i)
      captions << sheet->Item(i)->Caption();
    return captions;
  }
  // Reads the dialog's list as the user sees it: on-top windows first, then those of the shown
  // sheet.
  QStringList WindowRows(const TSetupSheets& setup) const {
    QStringList rows;
    for (int i = 0; i < setup.WindowRowCount(); ++i)
      rows << setup.WindowText(i);
    return rows;
  }
  // Day: A, B, C; Night: D; on top: T.
  void MakeDesktop() {
    // Night goes to index 2 and Day stays at Item(1). With T on the on-top sheet there are five
    // frames in all, the number later counts start from.
    fNight = fBoard->Append(QStringLiteral("Night"), 0);
    for (const char* caption : {"A", "B", "C"})
      Open(QString::fromLatin1(caption), fBoard->Item(1));
    Open(QStringLiteral("D"), fNight);
    Open(QStringLiteral("T"), fBoard->Item(0));
  }

  // Declared before fManager, which is made from it: members are destroyed in reverse order, so
  // the host outlives the manager.
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDIBoard* fBoard = nullptr;
  TMDILayer* fNight = nullptr;
};

TEST_F(SetupSheets, RowsAndTheLastUserSheet) {
  // Built before MakeDesktop(), so this copy has Day alone. A second copy is made once the windows
  // exist.
  TSetupSheets single(*fManager);
  EXPECT_EQ(single.SheetRowCount(), 1);
  EXPECT_FALSE(single.CanDeleteSheet(0)) << "the last user sheet stays";
  EXPECT_TRUE(single.CanRenameSheet(0));
  EXPECT_EQ(single.DeleteSheet(0), -1);

  MakeDesktop();
  TSetupSheets setup(*fManager);
  setup.ShowSheet(0);
  // The fixed children are the on-top rows at the head of the list. Here that is T in row 0, so
  // Day's windows start at row 1.
  EXPECT_EQ(setup.FixedChildCount(), 1);
  EXPECT_EQ(WindowRows(setup), QStringList({"T", "A", "B", "C"}));
  EXPECT_EQ(setup.ChildrenText(), QStringLiteral("Windows of Day:"));
  // The count leaves out on-top windows: four rows are listed, but 3 belong to Day.
  EXPECT_EQ(setup.WindowCountText(), QStringLiteral("( Windows per sheet: 3 )"));
  EXPECT_EQ(setup.OnTopText(), QStringLiteral("On top of all sheets (1)"));
  EXPECT_TRUE(setup.IsOnTopRow(0));
  EXPECT_FALSE(setup.IsOnTopRow(1));
}

TEST_F(SetupSheets, SheetsAddedDeletedRenamedAndReordered) {
  MakeDesktop();
  TSetupSheets setup(*fManager);
  SetLayerEditor([](TMDIManager&, TMDIBoard* board, int index) -> TMDILayer* {
    return board->Insert(index, QStringLiteral("Added"), 0);
  });
  EXPECT_EQ(setup.AddSheet(0), 1);
  EXPECT_EQ(setup.SheetOf(1)->Caption(), QStringLiteral("Added"));
  SetLayerEditor([](TMDIManager&, TMDIBoard*, int) -> TMDILayer* { return nullptr; });
  EXPECT_EQ(setup.AddSheet(0), -1) << "cancelled";
  EXPECT_EQ(setup.SheetRowCount(), 3);
  // Both counts are 3 for different reasons: the copy has rows Day, Added and Night, the real
  // board has the on-top sheet, Day and Night.
  EXPECT_EQ(fBoard->Count(), 3) << "the real board is untouched";

  // Deleting: No keeps it; Yes deletes and the next row takes its place, or the new last.
  ScriptedTaskDialogs dialogs;
  // Each answer is queued before the call that asks. A No gives -1, the same result as a deletion
  // that is refused.
  dialogs.Answer(mrNo, QStringLiteral("Delete sheet 'Added' and close all windows on it?"));
  EXPECT_EQ(setup.DeleteSheet(1), -1);
  dialogs.Answer(mrYes, QStringLiteral("'Added'"));
  // Night moves up from row 2 to row 1, so the returned row is the one just deleted. Deleting row
  // 1 again leaves row 0 alone, hence the 0 below.
  EXPECT_EQ(setup.DeleteSheet(1), 1);
  EXPECT_EQ(setup.SheetOf(1)->Caption(), QStringLiteral("Night"));
  dialogs.Answer(mrYes, QStringLiteral("'Night'"));
  EXPECT_EQ(setup.DeleteSheet(1), 0) << "the last row went: the new last";
  EXPECT_EQ(dialogs.Questions().size(), 3U);

  EXPECT_FALSE(setup.RenameSheet(0, [](TMDILayer*) { return false; })) << "cancelled";
  // The callback gets the copy's sheet, and returning true accepts the change. The real sheet is
  // called Day until Apply().
  EXPECT_TRUE(setup.RenameSheet(0, [](TMDILayer* sheet) {
    sheet->SetCaption(QStringLiteral("Morning"));
    return true;
  }));
  EXPECT_EQ(fBoard->Item(1)->Caption(), QStringLiteral("Day")) << "until Apply";
  ASSERT_TRUE(setup.Apply());
  ASSERT_EQ(fBoard->Count(), 2);
  EXPECT_EQ(fBoard->Item(1)->Caption(), QStringLiteral("Morning"));
  // Five frames less D leaves T, A, B and C.
  EXPECT_EQ(fManager->Frames().size(), 4U) << "D closed with its sheet";
}

TEST_F(SetupSheets, SheetsDraggedOntoAnother) {
  MakeDesktop();
  TMDILayer* third = fBoard->Append(QStringLiteral("Third"), 0);
  TSetupSheets setup(*fManager);
  EXPECT_FALSE(setup.CanDrop(0, 0)) << "onto itself";
  EXPECT_FALSE(setup.CanDrop(7, 0)) << "no row";
  ASSERT_TRUE(setup.CanDrop(2, 0));
  // Day takes the place of the row it is dropped on and the rows between move up: Day, Night,
  // Third becomes Night, Third, Day.
  setup.MoveSheet(0, 2);
  ASSERT_TRUE(setup.Apply());
  // Pointers are compared, not captions: Apply() must reorder the existing sheet objects, so
  // fNight and third stay valid.
  EXPECT_EQ(fBoard->Item(1), fNight);
  EXPECT_EQ(fBoard->Item(2), third);
  EXPECT_EQ(fBoard->Item(3)->Caption(), QStringLiteral("Day"));
  EXPECT_EQ(Captions(fBoard->Item(3)), QStringList({"A", "B", "C"}));
}

TEST_F(SetupSheets, WindowsDraggedPinnedAndClosed) {
  MakeDesktop();
  TSetupSheets setup(*fManager);
  setup.ShowSheet(0);
  // Rows T | A B C: dragging T, A and C onto Night moves A and C, T stays on top.
  setup.MoveWindows({0, 1, 3}, 1);
  EXPECT_EQ(WindowRows(setup), QStringList({"T", "B"}));
  // The moved windows go behind D in reverse row order, C before A.
  EXPECT_EQ(Captions(setup.SheetOf(1)), QStringList({"D", "C", "A"}));

  // Pinning the first window of the shown sheet makes it the last on-top row.
  EXPECT_EQ(setup.Pin(1), 1);
  EXPECT_EQ(setup.FixedChildCount(), 2);
  EXPECT_EQ(WindowRows(setup), QStringList({"T", "B"}));
  EXPECT_TRUE(setup.IsOnTopRow(1));
  // Unpinning an on-top window makes it the first window of the shown sheet.
  EXPECT_EQ(setup.Pin(0), 1);
  EXPECT_EQ(WindowRows(setup), QStringList({"B", "T"}));
  EXPECT_EQ(setup.FixedChildCount(), 1);
  EXPECT_EQ(setup.Pin(9), -1);

  // Row 0 is B, pinned above, so the on-top part becomes empty. Its frame lives on until Apply(),
  // which takes the count from 5 to 4.
  setup.CloseWindows({0});
  EXPECT_EQ(setup.FixedChildCount(), 0);
  EXPECT_EQ(WindowRows(setup), QStringList({"T"}));
  EXPECT_EQ(fManager->Frames().size(), 5U) << "until Apply";
  ASSERT_TRUE(setup.Apply());
  EXPECT_EQ(fManager->Frames().size(), 4U);
  EXPECT_EQ(fBoard->Item(0)->Count(), 0);
  EXPECT_EQ(Captions(fBoard->Item(1)), QStringList{"T"});
  EXPECT_EQ(Captions(fNight), QStringList({"D", "C", "A"}));
}

// Nothing is on top here, so the rows of the shown sheet start at 0.
TEST_F(SetupSheets, TwoHundredWindowsApplyTwoHundredAndOneDoNot) {
  fNight = fBoard->Append(QStringLiteral("Night"), 0);
  for (int i = 0; i < 150; ++i)
    Open(QStringLiteral("Day %1").arg(i), fBoard->Item(1));
  for (int i = 0; i < 51; ++i)
    Open(QStringLiteral("Night %1").arg(i), fNight);
  TSetupSheets setup(*fManager);
  setup.ShowSheet(1);
  std::vector<int> fifty;
  // Rows 1 to 50 are 50 of Night's 51 windows. Added to Day's 150 they make exactly 200, the
  // largest count that applies.
  for (int row = 1; row < 51; ++row)
    fifty.push_back(row);
  setup.MoveWindows(fifty, 0);
  ASSERT_EQ(setup.SheetOf(0)->Count(), 200);
  ASSERT_TRUE(setup.Apply());
  EXPECT_EQ(fBoard->Item(1)->Count(), 200);

  // The same copy goes on after an Apply(). Night's one remaining window is in row 0, and moving
  // it makes Day 201.
  setup.ShowSheet(1);
  setup.MoveWindows({0}, 0);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("No more than 200 windows can be on 'Day' sheet"));
  // -2 is neither a row nor the usual -1, so a 0 afterwards proves that Apply() wrote the row of
  // the overfull sheet.
  int limitRow = -2;
  EXPECT_FALSE(setup.Apply(&limitRow));
  EXPECT_EQ(limitRow, 0);
  EXPECT_EQ(setup.ShownRow(), 0) << "the sheet's row is selected";
  ASSERT_EQ(dialogs.Questions().size(), 1U);
  EXPECT_TRUE(dialogs.Questions()[0].Text.contains(QStringLiteral("Move excessive windows")));
  EXPECT_EQ(fBoard->Item(1)->Count(), 200) << "nothing applied";
  EXPECT_EQ(fNight->Count(), 1);
  // A refused Apply() keeps the pending changes, so the user can move windows away and try again.
  EXPECT_TRUE(setup.Modified());
}

TEST_F(SetupSheets, ApplyWithoutAChangeLeavesTheBoard) {
  MakeDesktop();
  TSetupSheets setup(*fManager);
  // MakeDesktop() adds sheets, which the bar logs, so the log is cleared first. If it stays empty,
  // Apply() did not touch the bar.
  fHost.Bar.Log.clear();
  EXPECT_TRUE(setup.Apply());
  EXPECT_TRUE(fHost.Bar.Log.isEmpty());
  // The captions option alone is a change, applied to the profile.
  setup.SetShowCaptions(false);
  EXPECT_TRUE(setup.Modified());
  EXPECT_TRUE(setup.Apply());
  EXPECT_FALSE(fHost.Captions);
}

TEST_F(SetupSheets, AWindowClosedElsewhereIsNotBroughtBack) {
  MakeDesktop();
  TSetupSheets setup(*fManager);
  int changes = 0;
  // Set before ShowSheet() and MoveSheet(), so the total of 2 covers those calls as well as both
  // closed windows.
  setup.OnChanged = [&] { ++changes; };
  setup.ShowSheet(0);
  setup.MoveSheet(0, 1); // some change, so that Apply works
  // The sheet move is still only in the copy, so on the real board Day is at Item(1) and B is its
  // second window.
  TMDIFrame* top = fBoard->Item(0)->Item(0);
  TMDIFrame* b = fBoard->Item(1)->Item(1);
  top->Free();
  b->Free();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(setup.FixedChildCount(), 0);
  // Day is still the shown sheet although its row went from 0 to 1.
  EXPECT_EQ(WindowRows(setup), QStringList({"A", "C"}));
  ASSERT_TRUE(setup.Apply());
  EXPECT_EQ(fManager->Frames().size(), 3U);
  // Apply() carries out the move, so Day is now at index 2, without B.
  EXPECT_EQ(Captions(fBoard->Item(2)), QStringList({"A", "C"}));
}

} // namespace
