// The deal windows of the terminal logged on to the local exchange, with the demo firm's deals
// both ways: the sent deals' window lists only the firm's own deals, and in both windows the
// marked rows follow the row the trader picks, so that a command acts on the deal the trader
// sees chosen.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSearch.h"
#include "Core/Browse/zoSearcher.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormTradeTime.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Platform/Ui/Actions.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

const std::string kDeals = "market-add " + ExchangeSim::DataDir() + "/condition-negdeals.market";

QString Cell(TRvsRecord* record, const char* column) {
  TRvsColumn* found = record->Table()->Columns()->FindColumn(S(column));
  return found ? VarToStr(record->GetDataC(found)).trimmed() : QString();
}

// A deal as "FIRMID>CPFIRMID SECCODE BUYSELL".
QString DealText(TRvsRecord* record) {
  return Cell(record, "FIRMID") + u'>' + Cell(record, "CPFIRMID") + u' ' + Cell(record, "SECCODE") +
         u' ' + Cell(record, "BUYSELL");
}

// The deals as their texts, sorted and joined by ", ".
std::string DealTexts(const std::vector<TRvsRecord*>& records) {
  QStringList texts;
  for (TRvsRecord* record : records)
    texts << DealText(record);
  texts.sort();
  return texts.join(QStringLiteral(", ")).toStdString();
}

std::string DealTexts(TRvsRecord* record) {
  return DealTexts(std::vector<TRvsRecord*>{record});
}

// The deals the window shows, sorted.
std::string WindowDeals(TfrBaseBrowse* window) {
  std::vector<TRvsRecord*> records;
  TRvsView* view = window->Grid->View();
  records.reserve(size_t(view->Count()));
  for (int i = 0; i < view->Count(); ++i)
    records.push_back((*view->Records())[i]);
  return DealTexts(records);
}

// Opens the table window of `command`, waits until every deal of the market file has come,
// and makes the window the active one.
TfrBaseBrowse* OpenDeals(TfmMain& core, const char* command) {
  core.ActionCatalogue()->FindAction(S(command))->Execute();
  TfrBaseBrowse* window = nullptr;
  EXPECT_TRUE(core_test::PumpUntil([&] { return (window = BrowseWindow(core, S(command))); }));
  if (!window)
    return nullptr;
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        TRvsTable* table = core.Store()->Tables()->FindTable(S("NEGDEALS"));
        return table && table->Records()->Count() >= 7;
      },
      30000));
  core.MDIManager()->SelectFrame(window->Frame());
  EXPECT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() == window; }));
  return window;
}

// A click into a data cell of the window's grid, with `modifiers` held.
void ClickRow(TfrBaseBrowse* window, int row, Qt::KeyboardModifiers modifiers = {}) {
  const TRect cell = window->Grid->DataGrid().GetActualCellBounds(TPoint{0, row});
  QTest::mouseClick(window->Grid->viewport(), Qt::LeftButton, modifiers,
                    QPoint(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2));
}

TRvsRecord* RowRecord(TfrBaseBrowse* window, int row) {
  return (*window->Grid->View()->Records())[row];
}

// The records the window's commands act on: the marked ones, else the current one.
std::string CommandDeals(TfrBaseBrowse* window) {
  return DealTexts(SelectedRecords(window));
}

std::string MarkedDeals(TfrBaseBrowse* window) {
  std::vector<TRvsRecord*> marked;
  TRvsGridBookmarks* selection = window->GetSelection();
  TRvsView* view = window->Grid->View();
  for (int i = 0; selection && i < view->Count(); ++i)
    if (selection->Contains((*view->Records())[i]))
      marked.push_back((*view->Records())[i]);
  return DealTexts(marked);
}

} // namespace

TEST(NegdealMarksLogon, TheSentDealsWindowListsOnlyTheFirmsOwnDeals) {
  TDemoRun run({kDeals});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  TfrBaseBrowse* sent = OpenDeals(core, "SentNegdeals");
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(core_test::PumpUntil([&] { return sent->Grid->View()->Count() >= 4; }));
  EXPECT_EQ(WindowDeals(sent), "MB0001>MB0002 EUR_RUB__TOM B, MB0001>MB0002 USD000UTSTOM B, "
                               "MB0001>MB0002 USD000UTSTOM S, MB0001>MB0003 USD000UTSTOM B");

  TfrBaseBrowse* received = OpenDeals(core, "ReceivedNegdeals");
  ASSERT_NE(received, nullptr);
  EXPECT_TRUE(core_test::PumpUntil([&] { return received->Grid->View()->Count() >= 3; }));
  EXPECT_EQ(WindowDeals(received), "MB0002>MB0001 EUR_RUB__TOM B, MB0002>MB0001 USD000UTSTOM S, "
                                   "MB0003>MB0001 USD000UTSTOM S");
}

TEST(NegdealMarksLogon, TheMarkFollowsTheRowTheTraderPicks) {
  TDemoRun run({kDeals});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  for (const char* command : {"SentNegdeals", "ReceivedNegdeals"}) {
    SCOPED_TRACE(command);
    TfrBaseBrowse* window = OpenDeals(core, command);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(core_test::PumpUntil([&] { return window->Grid->View()->Count() >= 3; }));
    window->Grid->setFocus();
    TCustomRvsGrid& grid = window->Grid->DataGrid();

    // At open the commands take the current deal and no other.
    ASSERT_NE(window->GetCurrent(), nullptr);
    EXPECT_EQ(CommandDeals(window), DealTexts(window->GetCurrent())) << MarkedDeals(window);

    // A plain click moves the mark with the current row.
    ClickRow(window, 0);
    EXPECT_EQ(grid.Current().Y, 0);
    EXPECT_EQ(CommandDeals(window), DealTexts(RowRecord(window, 0)));
    ClickRow(window, 1);
    EXPECT_EQ(grid.Current().Y, 1);
    EXPECT_EQ(CommandDeals(window), DealTexts(RowRecord(window, 1)));

    // The arrow keys likewise.
    QTest::keyClick(window->Grid, Qt::Key_Down);
    EXPECT_EQ(grid.Current().Y, 2);
    EXPECT_EQ(CommandDeals(window), DealTexts(RowRecord(window, 2)));
    QTest::keyClick(window->Grid, Qt::Key_Up);
    EXPECT_EQ(CommandDeals(window), DealTexts(RowRecord(window, 1)));

    // Ctrl and Shift mark more than one.
    ClickRow(window, 0);
    ClickRow(window, 2, Qt::ControlModifier);
    EXPECT_EQ(CommandDeals(window), DealTexts({RowRecord(window, 0), RowRecord(window, 2)}));
    ClickRow(window, 0);
    ClickRow(window, 2, Qt::ShiftModifier);
    EXPECT_EQ(CommandDeals(window),
              DealTexts({RowRecord(window, 0), RowRecord(window, 1), RowRecord(window, 2)}));
    // And a plain click ends it.
    ClickRow(window, 1);
    EXPECT_EQ(CommandDeals(window), DealTexts(RowRecord(window, 1)));
  }
}

TEST(NegdealMarksLogon, TheRowTheColumnSearchFindsIsTheChosenOne) {
  TDemoRun run({kDeals});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TfrBaseBrowse* sent = OpenDeals(core, "SentNegdeals");
  ASSERT_NE(sent, nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return sent->Grid->View()->Count() >= 4; }));
  TCustomRvsGrid& grid = sent->Grid->DataGrid();
  int dealColumn = -1;
  for (int col = 0; col < grid.ColCount(); ++col)
    if (TRvsGridColumn* column = grid.ColumnByCell(col);
        column && column->Binding() && column->Binding()->Name() == u"DEALNO")
      dealColumn = col;
  ASSERT_GE(dealColumn, 0);

  // The trader picks the first deal, then looks the third up by its number.
  const TRect first = grid.GetActualCellBounds(TPoint{dealColumn, 0});
  QTest::mouseClick(sent->Grid->viewport(), Qt::LeftButton, {},
                    QPoint(first.Left + first.Width() / 2, first.Top + first.Height() / 2));
  ASSERT_EQ(CommandDeals(sent), DealTexts(RowRecord(sent, 0)));
  TRvsRecord* wanted = RowRecord(sent, 2);
  // What "Find..." runs on the active table window.
  sent->ColumnSearch();
  ASSERT_NE(sent->Searcher(), nullptr);
  TfmSearch* box = sent->Searcher()->Box();
  ASSERT_NE(box, nullptr);
  box->SetSearchText(Cell(wanted, "DEALNO"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return sent->GetCurrent() == wanted; }));
  QTest::keyClick(box->Edit(), Qt::Key_Escape);

  // The command takes the deal found, not the one picked before; the mark shows on its row.
  EXPECT_EQ(CommandDeals(sent), DealTexts(wanted));
  Screenshot(*sent, S("sent-negdeals-found"));
}

TEST(NegdealMarksLogon, WithdrawTakesTheDealTheTraderClicked) {
  TDemoRun run({kDeals});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TfrBaseBrowse* sent = OpenDeals(core, "SentNegdeals");
  ASSERT_NE(sent, nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return sent->Grid->View()->Count() >= 4; }));
  TCustomRvsGrid& grid = sent->Grid->DataGrid();
  // The window opened on its last deal; the trader clicks the first.
  ASSERT_EQ(grid.Current().Y, 3);
  ClickRow(sent, 0);
  TRvsRecord* clicked = RowRecord(sent, 0);
  const QString number = Cell(clicked, "DEALNO");

  TCustomAction* withdraw = core.ActionCatalogue()->FindAction(S("NegdealWd"));
  ASSERT_NE(withdraw, nullptr);
  QString question;
  OnConfirmation([&question](TdlgTransConfirmation& confirmation) {
    question = confirmation.Subject()->text();
    QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
  });
  dialogs.Answer(mrOk);
  withdraw->Update();
  ASSERT_TRUE(withdraw->Enabled());
  withdraw->Execute();

  // That deal alone is withdrawn.
  TRvsTable* deals = core.Store()->Tables()->FindTable(S("NEGDEALS"));
  const auto statuses = [&] {
    QStringList lines;
    for (int i = 0; i < deals->Records()->Count(); ++i) {
      TRvsRecord* deal = deals->Records()->Records(i);
      if (Cell(deal, "FIRMID") == u"MB0001")
        lines << (Cell(deal, "DEALNO") == number ? S("clicked ") : S("other ")) +
                     Cell(deal, "STATUS");
    }
    lines.sort();
    return lines.join(QStringLiteral(", ")).toStdString();
  };
  EXPECT_TRUE(core_test::PumpUntil([&] { return statuses().find('W') != std::string::npos; }))
      << question.toStdString();
  EXPECT_EQ(statuses(), "clicked W, other O, other O, other O") << question.toStdString();
}
