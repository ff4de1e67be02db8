// The books of a swap on the terminal logged on to the local exchange: the order book of the
// swap captions its sides by the swap's legs, its side column names both legs, its quick order
// panel offers the legs' directions, opens the swap order dialog filled in and in turbo mode
// sends the swap order; the deal book and the aggregated deal book show the other firms' swap
// deals on their legs' sides.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/Currency/Demo/SwapBookRun.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/IdleMonitor.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Currency/fqBrowseNegdealbookFrame.h"
#include "Currency/fqBrowseOrderbookFrame.h"
#include "Currency/fqOrderSwapDialog.h"
#include "Currency/fqTurboOrderFrame.h"
#include "Currency/fqTurboQuantityEdit.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The trader's orders on the security as "BUYSELL MKTLIMIT PRICE QUANTITY ACCOUNT" lines.
QStringList OwnOrders(TfmMain& core, const char* code) {
  QStringList lines;
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    if (Cell(row, S("USERID")) != u"MU0001" || Cell(row, S("SECCODE")) != S(code))
      continue;
    lines << QStringList{Cell(row, S("BUYSELL")), Cell(row, S("MKTLIMIT")),
                         FixedToStr(StrToFixed(Cell(row, S("PRICE")))), Cell(row, S("QUANTITY")),
                         Cell(row, S("ACCOUNT"))}
                 .join(u' ');
  }
  lines.sort();
  return lines;
}

using SwapBook = TSwapBookRun;

// The texts the book's grid shows in the column bound to `name`, one per row, and the
// column's caption first; empty when the grid shows no such column.
QStringList GridColumn(TfrBaseBrowse* book, const char* name) {
  TCustomRvsGrid& grid = book->Grid->DataGrid();
  for (int col = 0; col < grid.ColCount(); ++col) {
    TRvsGridColumn* column = grid.ColumnByCell(col);
    if (!column || !column->Binding() || column->Binding()->Name() != S(name))
      continue;
    QStringList texts{column->Binding()->DisplayLabel()};
    for (int row = 0; row < grid.RowCount(); ++row)
      texts << grid.GetCellText(TPoint(col, row)).trimmed();
    return texts;
  }
  return {};
}

// The texts of the side column of the book's quotes, as its formatter gives them, one per
// row; "no column" and the columns there are when the quotes have none.
QStringList SideTexts(const TQuotesTable& quotes) {
  TRvsTable* table = quotes.Quotes();
  TRvsColumn* column =
      table ? table->Columns()->FindColumn(QStringLiteral("BUYSELL.TEXT")) : nullptr;
  if (column == nullptr) {
    QStringList names{S("no column")};
    for (int i = 0; table && i < table->Columns()->Count(); ++i)
      names << table->Columns()->Items(i)->Name();
    return names;
  }
  QStringList texts;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    const Variant value = row->GetDataC(column);
    texts << (column->Formatter() ? column->Formatter()->FormatValue(column, row, value)
                                  : column->FormatValue(value, row))
                 .trimmed();
  }
  return texts;
}

// A swap book's buy-side column copies read "(S/B) ...", its sell-side copies "(B/S) ...".
void ExpectSwapCaptions(const TQuotesTable& quotes) {
  ASSERT_FALSE(quotes.QuotesB().empty());
  ASSERT_FALSE(quotes.QuotesS().empty());
  for (TRvsColumn* column : quotes.QuotesB())
    EXPECT_TRUE(column->DisplayLabel().startsWith(u"(S/B) "))
        << column->DisplayLabel().toStdString();
  for (TRvsColumn* column : quotes.QuotesS())
    EXPECT_TRUE(column->DisplayLabel().startsWith(u"(B/S) "))
        << column->DisplayLabel().toStdString();
}

TEST_F(SwapBook, TheSwapsOrderBookNamesItsLegsAndItsPanelOpensTheSwapOrderDialog) {
  auto* book = OpenBook<TfrBrowseOrderbookGV>("OrderbookGroup", "CETS", "USD000TODTOM");
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->IsSwap());
  ExpectSwapCaptions(book->QuotesTable());

  // The panel: the legs' directions on its buttons and no VWAP order for a swap.
  TfrTurboOrder* panel = book->frmTurboOrder;
  panel->show();
  ASSERT_TRUE(PumpUntil([&] { return panel->isVisible(); }));
  EXPECT_TRUE(panel->Model().IsSwap());
  EXPECT_EQ(panel->SellButton->text(), S("Buy/Sell"));
  EXPECT_EQ(panel->BuyButton->text(), S("Sell/Buy"));
  EXPECT_FALSE(panel->VwapMode->isEnabled());
  EXPECT_FALSE(panel->VwapMode->isChecked());
  panel->neOrderValue->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(panel->neOrderValue, S("2"));
  ASSERT_TRUE(PumpUntil(
      [&] { return panel->Model().RightSide().Enough && panel->Model().LeftSide().Enough; }));
  EXPECT_EQ(
      CompareFixed(panel->Model().ShownPrice(panel->Model().RightSide()), StrToFixed(S("0.053"))),
      0);
  EXPECT_EQ(
      CompareFixed(panel->Model().ShownPrice(panel->Model().LeftSide()), StrToFixed(S("0.05"))), 0);
  Screenshot(*book, S("swap-orderbook-panel"));

  // In normal mode the buy button opens the swap order dialog filled in with the swap bought
  // at the offer, two lots.
  QString transaction, security, price, quantity, side;
  OnModalWindow(S("TdlgTransOrderSwap"), [&](QWidget& window) {
    TdlgTransOrderSwap* dialog = LastOpenDialog<TdlgTransOrderSwap>();
    ASSERT_NE(dialog, nullptr);
    transaction = dialog->TransactionName();
    security = dialog->CurrentBoard() + u' ' + dialog->CurrentSec();
    if (auto* edit = window.findChild<QLineEdit*>(S("edPrice")))
      price = edit->text();
    if (auto* edit = window.findChild<QLineEdit*>(S("edQty")))
      quantity = edit->text();
    const TTabControlModel& tabs = dialog->BuySell()->Tabs();
    side = tabs.TabIndex() >= 0 ? tabs.TabText(tabs.TabIndex()) : QString();
    Screenshot(window, S("swap-orderbook-order-dialog"));
    dialog->CancelClick();
  });
  ASSERT_FALSE(panel->Model().TurboMode());
  QTest::mouseClick(panel->BuyButton, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !transaction.isEmpty(); }, 20000));
  EXPECT_EQ(transaction, S("ORDER_SWAP"));
  EXPECT_EQ(security, S("CETS USD000TODTOM"));
  EXPECT_EQ(CompareFixed(StrToFixed(price), StrToFixed(S("0.053"))), 0) << price.toStdString();
  EXPECT_EQ(quantity, S("2"));
  EXPECT_EQ(side, S("Sell/Buy"));

  // In turbo mode, with the board's default account, the sell button sends the swap order
  // at once: the swap sold at the bid, two lots, resting or filled on the exchange.
  TValueSet* accounts = Core().ValueSets() ? Core().ValueSets()->GetSet(vstTrdAccs) : nullptr;
  ASSERT_NE(accounts, nullptr);
  accounts->SetDefault(S("CETS"), S("MB0001TA0001"));
  fDialogs.Answer(mrOk, S("Turbo mode activated"), true);
  QTest::mouseClick(panel->cbTurboMode, Qt::LeftButton);
  ASSERT_TRUE(panel->Model().TurboMode());
  const int32_t clicked = TIdleMonitor::CurrentTime();
  ASSERT_TRUE(
      PumpUntil([&] { return IdleMilliseconds(TIdleMonitor::CurrentTime(), clicked) > 600; }));
  QTest::mouseClick(panel->SellButton, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !OwnOrders(Core(), "USD000TODTOM").isEmpty(); }, 20000))
      << fRun.Sim().LogPath();
  EXPECT_EQ(OwnOrders(Core(), "USD000TODTOM"), (QStringList{S("S L 0.05 2 MB0001TA0001")}));
  EXPECT_TRUE(TdlgBaseTransaction::Dialogs().empty());
  EXPECT_EQ(fDialogs.Pending(), 0u);

  // Shown as one list, the book's side column names both legs, the near one first: the
  // offers are swaps sold ("B/S"), the bids swaps bought ("S/B").
  QStringList sides;
  book->SetDisplayMode(qmSimple);
  EXPECT_TRUE(PumpUntil([&] {
    sides = SideTexts(book->QuotesTable());
    return book->QuotesReady() && sides.size() == 4;
  })) << sides.join(u',').toStdString();
  EXPECT_EQ(sides, (QStringList{S("B/S"), S("B/S"), S("S/B"), S("S/B")}));

  // The board takes VWAP orders: the dollar's book offers them, the swap's did not.
  auto* spot = OpenBook<TfrBrowseOrderbookGV>("OrderbookGroup", "CETS", "USD000UTSTOM");
  ASSERT_NE(spot, nullptr);
  EXPECT_FALSE(spot->IsSwap());
  EXPECT_TRUE(spot->frmTurboOrder->VwapMode->isEnabled());
  EXPECT_EQ(spot->frmTurboOrder->BuyButton->text(), S("Buy"));
}

TEST_F(SwapBook, TheDealBooksOfTheSwapShowTheOtherFirmsDealsByTheirLegs) {
  auto* deals = OpenBook<TfrBrowseNegdealbookGV>("Negdealbook", "CNGD", "USD000TODTOM");
  ASSERT_NE(deals, nullptr);
  EXPECT_TRUE(deals->IsSwap());
  ExpectSwapCaptions(deals->QuotesTable());

  // The other firm's swap bought shows on the buy side, its swap sold on the sell side.
  EXPECT_EQ(GridColumn(deals, "QUANTITYB"), (QStringList{S("(S/B) Lots"), S("5")}));
  EXPECT_EQ(GridColumn(deals, "QUANTITYS"), (QStringList{S("(B/S) Lots"), S("3")}));
  EXPECT_EQ(GridColumn(deals, "FIRMIDB.TEXT"), (QStringList{S("(S/B) Firm"), S("Second Bank")}));
  Screenshot(*deals, S("swap-negdealbook"));
  // Shown as one list, the side column names the legs: the swap bought "S/B", sold "B/S".
  QStringList dealSides;
  deals->SetDisplayMode(qmSimple);
  EXPECT_TRUE(PumpUntil([&] {
    dealSides = SideTexts(deals->QuotesTable());
    return deals->QuotesReady() && dealSides.size() == 2;
  })) << dealSides.join(u',').toStdString();
  EXPECT_EQ(dealSides, (QStringList{S("S/B"), S("B/S")}));

  auto* aggregated = OpenBook<TfrBrowseOrderbookGV>("NegdealbookAgg", "ACBT", "USD000TODTOM");
  ASSERT_NE(aggregated, nullptr);
  EXPECT_TRUE(aggregated->IsSwap());
  ExpectSwapCaptions(aggregated->QuotesTable());
  // One level a side: the swap bought at 0.0500, the swap sold at 0.0530.
  const QStringList bought = GridColumn(aggregated, "QUANTITYB");
  const QStringList sold = GridColumn(aggregated, "QUANTITYS");
  EXPECT_TRUE(bought.value(0).startsWith(u"(S/B) ") && bought.contains(S("6")))
      << bought.join(u',').toStdString();
  EXPECT_TRUE(sold.value(0).startsWith(u"(B/S) ") && sold.contains(S("4")))
      << sold.join(u',').toStdString();
  Screenshot(*aggregated, S("swap-negdealbook-aggregated"));
}

} // namespace
