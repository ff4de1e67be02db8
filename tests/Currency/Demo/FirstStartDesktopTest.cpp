// The first start of the terminal on the local exchange, offscreen: the main window opens over
// the display's work area, and the desktop of the "Layouts" folder comes up in it as its file
// lays it out, shrunk onto a display smaller than the one it was made for (the offscreen
// display is 800x600), with the columns a trader reads: the security and board of every trade,
// the book with its offers above its bids, texts for status codes, blanks for prices not known
// yet, and columns as wide as what they show.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Quotes/zoBrowseOrderbookFrame.h"
#include "Currency/fqBankAccFilterBar.h"
#include "Platform/Rtl/FormatSettings.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace tt_test;

namespace {

// The visible columns of a table window: field name, the width a column opens at without a
// stored one, and the cell texts of every row.
struct TShownColumn {
  QString Name;
  int DefaultWidth = 0;
  QStringList Cells;
};

std::vector<TShownColumn> ShownColumns(TfrBaseBrowse* window) {
  std::vector<TShownColumn> shown;
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  for (int col = 0; col < grid.ColCount(); ++col) {
    TRvsGridColumn* column = grid.ColumnByCell(col);
    if (!column || !column->Binding() || column->ActualWidth() == 0)
      continue;
    TShownColumn item{column->Mapping(), column->DefaultWidth(), {}};
    for (int row = 0; row < grid.RowCount(); ++row)
      item.Cells << grid.GetCellText({col, row});
    shown.push_back(item);
  }
  return shown;
}

const TShownColumn* Find(const std::vector<TShownColumn>& columns, const char* name) {
  for (const TShownColumn& column : columns)
    if (column.Name == QLatin1String(name))
      return &column;
  return nullptr;
}

} // namespace

TEST(FirstStartDesktop, OpensOverTheWorkAreaWithTheShippedDesktopInPlace) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start(QSize());
  TfmBaseMainView& view = shell.View();
  EXPECT_EQ(view.size(), view.screen()->availableGeometry().size());
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  ASSERT_TRUE(core_test::PumpUntil([&] { return PlacedWindows(core).size() == 5; }, 20000));

  // The desktop was made for a larger display: it shrinks as a whole, and every window keeps
  // its place beside the others instead of being stacked at the top left.
  const std::vector<TPlacedWindow> placed = PlacedWindows(core);
  EXPECT_EQ(DesktopFaults(placed).join(u'\n').toStdString(), "");
  std::map<QString, TRect> at;
  for (const TPlacedWindow& window : placed)
    at[window.Code] = window.Rect;
  const TRect area = placed.front().Area;
  const TRect book = at[QStringLiteral("Orderbook")];
  const TRect secs = at[QStringLiteral("Secs")];
  const TRect orders = at[QStringLiteral("Orders")];
  const TRect allTrades = at[QStringLiteral("AllTrades")];
  const TRect trades = at[QStringLiteral("Trades")];
  EXPECT_EQ(book.TopLeft(), area.TopLeft());
  EXPECT_EQ(secs.Left, book.Right);
  EXPECT_EQ(orders.Top, secs.Bottom);
  EXPECT_EQ(allTrades.Top, book.Bottom);
  EXPECT_EQ(trades.Left, allTrades.Right);
  EXPECT_EQ(trades.Right, area.Right);
  EXPECT_EQ(trades.Bottom, area.Bottom);
  EXPECT_LT(secs.Right - secs.Left, 950); // shrunk from the file's width

  // All trades tell their instruments apart by security and board.
  TfrBaseBrowse* all = BrowseWindow(core, QStringLiteral("AllTrades"));
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  auto* orderbook =
      dynamic_cast<TfrBrowseOrderbook*>(BrowseWindow(core, QStringLiteral("Orderbook")));
  ASSERT_TRUE(all && securities && orderbook);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return all->Grid->DataGrid().RowCount() > 0 && securities->Grid->DataGrid().RowCount() > 0;
      },
      20000));
  const std::vector<TShownColumn> tradeColumns = ShownColumns(all);
  ASSERT_NE(Find(tradeColumns, "SECCODE"), nullptr);
  ASSERT_NE(Find(tradeColumns, "SECBOARD"), nullptr);
  EXPECT_FALSE(Find(tradeColumns, "SECCODE")->Cells.first().isEmpty());
  EXPECT_EQ(Find(tradeColumns, "SECBOARD")->Cells.first(), QStringLiteral("CETS"));

  // The book shows its offers above its bids.
  EXPECT_TRUE(orderbook->Reverse());

  // Securities: the status as its text, no price where none is known yet (the transfer board
  // has no previous price), amounts with their thousands grouped, and price columns that open
  // about as wide as a price where no width is stored.
  const std::vector<TShownColumn> secColumns = ShownColumns(securities);
  const TShownColumn* status = Find(secColumns, "STATUS.TEXT");
  QStringList names;
  for (const TShownColumn& column : secColumns)
    names << column.Name + u'=' + QString::number(column.DefaultWidth) + u':' +
                 column.Cells.join(u',');
  ASSERT_NE(status, nullptr) << names.join(u' ').toStdString();
  for (const QString& text : status->Cells)
    EXPECT_GT(text.size(), 1) << text.toStdString();
  EXPECT_EQ(Find(secColumns, "STATUS"), nullptr);
  const TShownColumn* board = Find(secColumns, "SECBOARD");
  const TShownColumn* previous = Find(secColumns, "PREVPRICE");
  ASSERT_TRUE(board && previous);
  for (int row = 0; row < board->Cells.size(); ++row) {
    SCOPED_TRACE(board->Cells[row].toStdString());
    if (board->Cells[row] == QStringLiteral("TRAN"))
      EXPECT_EQ(previous->Cells[row], QString());
    else
      EXPECT_FALSE(previous->Cells[row].isEmpty());
    EXPECT_NE(previous->Cells[row], QStringLiteral("0.0000"));
  }
  for (const char* price : {"BID", "OFFER", "OPEN", "HIGH", "LOW", "LAST", "PREVPRICE"}) {
    SCOPED_TRACE(price);
    ASSERT_NE(Find(secColumns, price), nullptr);
    EXPECT_LE(Find(secColumns, price)->DefaultWidth, 100);
    // No price reads as a price of zero.
    for (QString text : Find(secColumns, price)->Cells)
      EXPECT_TRUE(text.isEmpty() ||
                  text.remove(QRegularExpression(QStringLiteral("[^1-9]"))).size() > 0)
          << text.toStdString();
  }
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        const std::vector<TShownColumn> now = ShownColumns(securities);
        const TShownColumn* value = Find(now, "VALTODAY");
        return value && std::any_of(value->Cells.begin(), value->Cells.end(),
                                    [](const QString& t) { return t.size() > 8; });
      },
      60000));
  const FormatSettings& settings = EngineFormatSettings();
  const std::vector<TShownColumn> filled = ShownColumns(securities);
  for (const QString& text : Find(filled, "VALTODAY")->Cells)
    if (text.section(settings.DecimalSeparator, 0, 0).size() > 3)
      EXPECT_TRUE(text.contains(settings.ThousandSeparator)) << text.toStdString();

  // The bank-account filter, the trader's to use, is shown at its own size: its lookup does
  // not stretch across the window.
  auto* bankAccBar =
      dynamic_cast<TfrBankAccFilterBar*>(view.findChild<QWidget*>(QStringLiteral("BankAccFilter")));
  ASSERT_NE(bankAccBar, nullptr);
  EXPECT_TRUE(bankAccBar->isVisibleTo(&view));
  EXPECT_EQ(bankAccBar->lcBankAccFilter()->width(), 220);
  EXPECT_LT(bankAccBar->width(), 500);

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !view.isVisible(); }, 20000));
}
