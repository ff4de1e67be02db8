// The "Go To Window" dialog on the screen (offscreen): typing in the filter, the sheet
// selector, header clicks, typing in the list, and a window closed while the dialog is open.

#include "Core/Desktop/zoMDIWindowListDialog.h"

#include "libraries/VirtualTrees/Source/GridTreePresentation.h"
#include "tests/Core/Desktop/SheetsFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Shows TdlgWindowList over a board with an always-on-top sheet, "Trading" and "Night", and drives
// it with key and mouse events. The fixture opens the windows before Prepare() and show(), and the
// tests read the outcome through ShownCaptions() and Selected(). Without a sort the list goes
// sheet by sheet, which is the order the tests return to. OK follows the selection: it is off
// until a row is selected and off again when that window is gone.
TBaseChildClass gGoTo = FakeClass(QStringLiteral("GoTo"), TChildBehaviour{cbNoInstanceIndex});

class WindowListDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gGoTo);
    fManager = MakeManager(fHost);
    fManager->Empty();
    fBoard = fManager->ActiveBoard();
    fBoard->Item(0)->SetCaption(QStringLiteral("[AlwaysOnTop]"));
    fBoard->Item(1)->SetCaption(QStringLiteral("Trading"));
    fNight = fBoard->Append(QStringLiteral("Night"), 0);
    fBoard->SetActive(1);
    fOrders = Open(QStringLiteral("Orders"), fBoard->Item(1));
    Open(QStringLiteral("Trades"), fBoard->Item(1));
    Open(QStringLiteral("Orderbook"), fNight);
    // Opened last but expected first in the list, because it is on sheet 0; this tells sheet order
    // from opening order.
    Open(QStringLiteral("Quotes"), fBoard->Item(0));
    fDialog = std::make_unique<TdlgWindowList>(*fManager, nullptr, nullptr);
    fDialog->Prepare(fBoard->Item(1));
    fDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fDialog.get()));
  }
  // The dialog was built on the manager, so it is destroyed before it.
  void TearDown() override {
    fDialog.reset();
    fManager.reset();
  }
  TMDIFrame* Open(const QString& caption, TMDILayer* sheet) {
    return OpenOnSheet(*fManager, gGoTo, caption, sheet);
  }
  GridTree::TVirtualStringTree& View() { return *fDialog->WinList(); }
  // Row -1 addresses the header of a column; the click lands a little inside the cell's top left
  // corner.
  void ClickHeader(int column) {
    const TRect cell = View().Grid().GetActualCellBounds({column, -1});
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.Left + 10, cell.Top + 5));
    // The tests click the same header several times in a row. Waiting past the double-click
    // interval keeps two clicks from being taken as one double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDIBoard* fBoard = nullptr;
  TMDILayer* fNight = nullptr;
  TMDIFrame* fOrders = nullptr;
  std::unique_ptr<TdlgWindowList> fDialog;
};

TEST_F(WindowListDialog, TypingFiltersAndTheSheetBoxNarrows) {
  EXPECT_EQ(fDialog->windowTitle(), QStringLiteral("Go To Window"));
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Quotes", "Orders", "Trades", "Orderbook"}));
  EXPECT_FALSE(fDialog->Ok()->isEnabled()) << "nothing selected";
  QTest::keyClicks(fDialog->Filter(), QStringLiteral("ord"));
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Orders", "Orderbook"}));
  // The tree itself holds two nodes, so windows that fail the filter are not counted there either.
  EXPECT_EQ(View().Tree().TotalCount(), 2U);
  fDialog->Filter()->clear();
  EXPECT_EQ(fDialog->ShownCaptions().size(), 4);

  // One entry stands for all sheets, so three entries for a board of at least three sheets mean
  // that one sheet cannot be chosen.
  ASSERT_EQ(fDialog->SheetBox()->count(), 3);
  EXPECT_EQ(fDialog->SheetBox()->currentText(), QStringLiteral("[ Show all sheets ]"));
  fDialog->SheetBox()->setFocus();
  QTest::keyClick(fDialog->SheetBox(), Qt::Key_End);
  EXPECT_EQ(fDialog->SheetBox()->currentText(), QStringLiteral("Night"));
  // Quotes is on sheet 0, not on Night: windows of the always-on-top sheet stay listed when
  // another sheet is chosen.
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Quotes", "Orderbook"}));
}

TEST_F(WindowListDialog, HeaderClicksSortAndTypingSearches) {
  ClickHeader(0);
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Orderbook", "Orders", "Quotes", "Trades"}));
  EXPECT_EQ(View().Tree().Header().SortColumn(), 0);
  ClickHeader(0);
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Trades", "Quotes", "Orders", "Orderbook"}));
  // Clicks on one header go through three states: ascending, descending, then no sort, which
  // brings the sheet order back.
  ClickHeader(0);
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Quotes", "Orders", "Trades", "Orderbook"}));

  View().setFocus();
  // The last letter decides: "order" fits both Orders and Orderbook, "orderb" only the second.
  QTest::keyClicks(&View(), QStringLiteral("orderb"));
  ASSERT_NE(fDialog->Selected(), nullptr);
  EXPECT_EQ(fDialog->Selected()->Caption(), QStringLiteral("Orderbook"));
  EXPECT_TRUE(fDialog->Ok()->isEnabled());
  // Added to the earlier letters this would search for "orderbT", which fits no caption, so
  // reaching Trades shows that the search began again.
  QTest::keyClicks(&View(), QStringLiteral("T"));
  EXPECT_EQ(fDialog->Selected()->Caption(), QStringLiteral("Trades")) << "a new search";
}

TEST_F(WindowListDialog, AWindowClosedMeanwhileLeavesTheList) {
  View().setFocus();
  QTest::keyClicks(&View(), QStringLiteral("orders"));
  ASSERT_EQ(fDialog->Selected(), fOrders);
  ASSERT_TRUE(fDialog->Ok()->isEnabled());
  fOrders->Free();
  QApplication::processEvents();
  EXPECT_EQ(fDialog->ShownCaptions(), QStringList({"Quotes", "Trades", "Orderbook"}));
  // The selection is cleared and does not move on to a neighbouring row, which is why OK goes off.
  EXPECT_EQ(fDialog->Selected(), nullptr);
  EXPECT_FALSE(fDialog->Ok()->isEnabled());
  fDialog->WinList()->repaint(); // no row names the freed window
}

} // namespace
