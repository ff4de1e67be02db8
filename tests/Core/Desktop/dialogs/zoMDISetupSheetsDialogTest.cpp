// The Setup Sheets dialog on the screen (offscreen): its lists and counters, the actions'
// states, Space pinning, Ctrl+A and Close Window, dropping windows on a sheet, typing in a
// list, OK with an exceeded limit staying open, and a window closed elsewhere.

#include "Core/Desktop/zoMDISetupSheetsDialog.h"

#include "Core/Desktop/zoMDILayerEditDialog.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"
#include "tests/Core/Desktop/SheetsFixture.h"
#include "tests/Core/Desktop/dialogs/SheetImagesHost.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The tests compare captions letter by letter, so the class is made with cbNoInstanceIndex and its
// windows keep exactly the text they were given.
TBaseChildClass gWindow = FakeClass(QStringLiteral("Window"), TChildBehaviour{cbNoInstanceIndex});

// Each test of the fixture starts from one board: Item(0), the on-top sheet, holds Ticker, Day
// holds Orders, Trades and Quotes, and Night holds Deals, five frames in all. The dialog's sheet
// rows leave Item(0) out, so row 0 is Day and row 1 is Night.
class SetupSheetsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gWindow);
    fManager = MakeManager(fHost);
    fManager->Empty();
    fBoard = fManager->ActiveBoard();
    fBoard->Item(1)->SetCaption(QStringLiteral("Day"));
    fNight = fBoard->Append(QStringLiteral("Night"), 0);
    // Day must be active before the dialog is made, because the dialog opens with the active sheet
    // focused.
    fBoard->SetActive(1);
    for (const char* caption : {"Orders", "Trades", "Quotes"})
      Open(QString::fromLatin1(caption), fBoard->Item(1));
    Open(QStringLiteral("Deals"), fNight);
    Open(QStringLiteral("Ticker"), fBoard->Item(0));
    fDialog = std::make_unique<TdlgSetupSheets>(*fManager, nullptr);
    fDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fDialog.get()));
  }
  void TearDown() override {
    // The dialog was built on *fManager, so it goes before the manager does.
    fDialog.reset();
    fManager.reset();
  }
  TMDIFrame* Open(const QString& caption, TMDILayer* sheet) {
    return OpenOnSheet(*fManager, gWindow, caption, sheet);
  }
  QStringList Rows() {
    QStringList rows;
    // Reads the dialog's working copy and not the board, so the rows show edits that have not been
    // applied yet.
    for (int i = 0; i < fDialog->Setup().WindowRowCount(); ++i)
      rows << fDialog->Setup().WindowText(i);
    return rows;
  }

  TSheetImagesHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDIBoard* fBoard = nullptr;
  TMDILayer* fNight = nullptr;
  std::unique_ptr<TdlgSetupSheets> fDialog;
};

TEST_F(SetupSheetsDialog, ListsCountersAndActions) {
  EXPECT_EQ(fDialog->windowTitle(), QStringLiteral("Setup Sheets"));
  EXPECT_EQ(fDialog->FocusedSheetRow(), 0) << "the active sheet";
  EXPECT_EQ(fDialog->Children()->text(), QStringLiteral("Windows of Day:"));
  EXPECT_EQ(fDialog->OnTop()->text(), QStringLiteral("On top of all sheets (1)"));
  EXPECT_EQ(fDialog->WindowCount()->text(), QStringLiteral("( Windows per sheet: 3 )"));
  // Ticker was opened last yet comes first: on-top windows lead the list, and the sheet's own
  // follow in the order they were opened.
  EXPECT_EQ(Rows(), QStringList({"Ticker", "Orders", "Trades", "Quotes"}));
  EXPECT_EQ(fDialog->FocusedWindowRow(), 1) << "the first window of the sheet";
  EXPECT_TRUE(fDialog->btnDeleteSheet()->isEnabled());
  EXPECT_TRUE(fDialog->btnRenameSheet()->isEnabled());
  EXPECT_TRUE(fDialog->btnClose()->isEnabled());
  EXPECT_FALSE(fDialog->btnApply()->isEnabled());

  // Space pins the focused window: it becomes the last on-top row.
  fDialog->ChildList()->setFocus();
  QTest::keyClick(fDialog->ChildList(), Qt::Key_Space);
  // Orders at row 1 is already right below the single on-top row, so pinning it leaves the order
  // alone; the change shows in the count, which goes from 1 to 2.
  EXPECT_EQ(Rows(), QStringList({"Ticker", "Orders", "Trades", "Quotes"}));
  EXPECT_EQ(fDialog->Setup().FixedChildCount(), 2);
  EXPECT_EQ(fDialog->OnTop()->text(), QStringLiteral("On top of all sheets (2)"));
  EXPECT_EQ(fDialog->FocusedWindowRow(), 1);
  EXPECT_TRUE(fDialog->btnApply()->isEnabled());

  // Typing jumps to the window whose caption starts with the letters.
  QTest::keyClicks(fDialog->ChildList(), QStringLiteral("tr"));
  EXPECT_EQ(fDialog->FocusedWindowRow(), 2);
  // Trades, just reached by typing, goes to Night in the copy and so drops out of Day's list.
  fDialog->DropWindowsOn(1);
  EXPECT_EQ(Rows(), QStringList({"Ticker", "Orders", "Quotes"}));

  // Ctrl+A and Close Window: every entry goes from the copy, the windows stay until Apply.
  QTest::keyClick(fDialog->ChildList(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(fDialog->SelectedWindowRows().size(), 3U);
  QTest::mouseClick(fDialog->btnClose(), Qt::LeftButton);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(fManager->Frames().size(), 5U);
  QTest::mouseClick(fDialog->btnApply(), Qt::LeftButton);
  // Apply frees the three closed frames, 5 - 3 = 2, and also carries out the earlier move of
  // Trades, which is why Night ends with two windows.
  EXPECT_EQ(fManager->Frames().size(), 2U);
  EXPECT_EQ(fNight->Count(), 2) << "Deals and Trades";
  EXPECT_FALSE(fDialog->btnApply()->isEnabled());
}

TEST_F(SetupSheetsDialog, OkWithAnExceededLimitStaysOpen) {
  // Three windows from the fixture and 197 more make 200 on Day; Deals will be the one that
  // exceeds the limit.
  for (int i = 0; i < 197; ++i)
    Open(QStringLiteral("W%1").arg(i), fBoard->Item(1));
  // Reset first, because make_unique would otherwise build the new dialog while the old one still
  // existed. The new one starts from the 200 windows.
  fDialog.reset();
  fDialog = std::make_unique<TdlgSetupSheets>(*fManager, nullptr);
  fDialog->show();
  fDialog->SelectSheetRow(1);
  // Night's row 0 is the on-top Ticker, so its own window Deals is at row 1.
  fDialog->SelectWindowRow(1);
  fDialog->DropWindowsOn(0); // Day: 201 windows in the copy
  // The click on OK runs its handler before it returns, so the scripted answer has to be in place
  // beforehand.
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("'Day'"));
  QTest::mouseClick(fDialog->Ok(), Qt::LeftButton);
  EXPECT_TRUE(fDialog->isVisible());
  EXPECT_EQ(fDialog->FocusedSheetRow(), 0) << "the sheet over the limit";
  EXPECT_EQ(fNight->Count(), 1) << "nothing applied";
  EXPECT_EQ(dialogs.Questions().size(), 1U);
}

TEST_F(SetupSheetsDialog, AWindowClosedElsewhereLeavesTheLists) {
  fBoard->Item(1)->Item(0)->Free();
  QApplication::processEvents();
  EXPECT_EQ(Rows(), QStringList({"Ticker", "Trades", "Quotes"}));
  // Paints at once, so a row that still referred to the freed window would be touched here and not
  // later.
  fDialog->ChildList()->repaint();
  QTest::mouseClick(fDialog->Ok(), Qt::LeftButton);
  EXPECT_FALSE(fDialog->isVisible()) << "OK without a change closes";
  EXPECT_EQ(fManager->Frames().size(), 4U);
}

} // namespace

namespace {

// Drops as the sheet list receives them at the row's centre.
bool SendDrop(TdlgSetupSheets& dialog, const QByteArray& source, int row, QEvent::Type type) {
  // Lives on the stack: the events only point at it, and sendEvent returns after the handlers have
  // run.
  QMimeData data;
  data.setData(TdlgSetupSheets::kDragFormat, source);
  const TRect cell = dialog.SheetList()->Grid().GetActualCellBounds({0, row});
  const QPointF at((cell.Left + cell.Right) / 2.0, (cell.Top + cell.Bottom) / 2.0);
  QWidget* viewport = dialog.SheetList()->viewport();
  // The application hands moves and drops to the widget the drag entered.
  QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  if (type == QEvent::Drop) {
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }
  QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  return move.isAccepted();
}

TEST_F(SetupSheetsDialog, DroppedWindowsAndSheets) {
  // Orders (focused) and the on-top Ticker selected, dropped on Night: Orders moves.
  fDialog->ChildList()->Tree().SetSelected(fDialog->ChildList()->Tree().GetFirst(), true);
  EXPECT_FALSE(SendDrop(*fDialog, "windows", 0, QEvent::DragMove)) << "onto its own sheet";
  EXPECT_FALSE(SendDrop(*fDialog, "windows", 5, QEvent::DragMove)) << "below the rows";
  EXPECT_FALSE(SendDrop(*fDialog, "other", 1, QEvent::DragMove));
  ASSERT_TRUE(SendDrop(*fDialog, "windows", 1, QEvent::DragMove));
  ASSERT_TRUE(SendDrop(*fDialog, "windows", 1, QEvent::Drop));
  EXPECT_EQ(Rows(), QStringList({"Ticker", "Trades", "Quotes"}));
  // Ticker belongs to no single user sheet, so dropping it moves nothing, and Night grows from 1
  // to 2, not 3.
  EXPECT_EQ(fDialog->Setup().SheetOf(1)->Count(), 2);
  // The focused sheet dropped on Night takes Night's place.
  ASSERT_TRUE(SendDrop(*fDialog, "sheets", 1, QEvent::Drop));
  EXPECT_EQ(fDialog->Setup().SheetOf(1)->Caption(), QStringLiteral("Day"));
  EXPECT_EQ(fDialog->FocusedSheetRow(), 1);
}

} // namespace

namespace {

TEST_F(SetupSheetsDialog, TheCaptionsOptionIsAChange) {
  ASSERT_TRUE(fDialog->cbShowLayersCaptions()->isChecked());
  // A check box answers clicks on its indicator and label only, so the click aims at the left end
  // and not at the middle of a possibly wider widget.
  QTest::mouseClick(fDialog->cbShowLayersCaptions(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
  EXPECT_TRUE(fDialog->btnApply()->isEnabled());
  QTest::mouseClick(fDialog->Ok(), Qt::LeftButton);
  EXPECT_FALSE(fDialog->isVisible());
  EXPECT_FALSE(fHost.Captions);
}

// Stands outside the fixture, whose host does provide the sheet editor. The refusal comes from the
// constructor, so reaching the line after it is the failure.
TEST(SetupSheetsDialogHost, AHostWithoutTheSheetEditorIsRefused) {
  Bind(gWindow);
  TFakeHost host; // no ILayerEditHost
  auto manager = MakeManager(host);
  manager->Empty();
  try {
    TdlgSetupSheets dialog(*manager, nullptr);
    ADD_FAILURE() << "made without a sheet editor host";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("MDIManager Owner MUST implement IMDIManagerHost"));
  }
}

} // namespace
