// The books the terminal logged on to the local exchange opens without a saved layout show
// the columns their command lists, in the command's order; the aggregated deal book captions its
// columns as the server's books do.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/SwapBookRun.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqBrowseNegdealbookFrame.h"
#include "Currency/fqBrowseOrderbookFrame.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The grid's columns, as "NAME" for a shown one and "-NAME" for a hidden one, in grid order.
QStringList GridColumns(TfrBaseBrowse* book) {
  QStringList names;
  TRvsGridColumns& columns = book->Grid->DataGrid().Columns();
  for (int i = 0; i < columns.Count(); ++i)
    names << (columns.Items(i)->HasOption(vcoVisible) ? QString() : S("-")) +
                 columns.Items(i)->Mapping();
  return names;
}

// The captions of the columns the grid shows, left to right.
QStringList ShownCaptions(TfrBaseBrowse* book) {
  QStringList captions;
  TCustomRvsGrid& grid = book->Grid->DataGrid();
  for (int col = 0; col < grid.ColCount(); ++col)
    if (TRvsGridColumn* column = grid.ColumnByCell(col); column && column->HasOption(vcoVisible))
      captions << (column->Binding() ? column->Binding()->DisplayLabel() : column->Mapping());
  return captions;
}

using QuotesFields = TSwapBookRun;

TEST_F(QuotesFields, ABookWithoutALayoutShowsItsCommandsFields) {
  // The desktop holds no deal book: the new one, side by side, shows the firms, settle codes,
  // quantities and prices its command lists for both sides (the one list's side column, firm,
  // price and settle code are not this layout's), and no other column.
  auto* deals = OpenBook<TfrBrowseNegdealbookGV>("Negdealbook", "CNGD", "USD000TODTOM", true);
  ASSERT_NE(deals, nullptr);
  const QStringList columns = GridColumns(deals);
  const QStringList shown{S("FIRMIDB.TEXT"), S("SETTLECODEB"), S("QUANTITYB"),   S("PRICEB"),
                          S("PRICES"),       S("QUANTITYS"),   S("SETTLECODES"), S("FIRMIDS.TEXT")};
  EXPECT_EQ(columns, shown) << columns.join(u',').toStdString();
  Screenshot(*deals, S("negdealbook-command-fields"));
}

TEST_F(QuotesFields, TheAggregatedDealBookCaptionsItsColumnsAsTheServersBooks) {
  auto* book = OpenBook<TfrBrowseOrderbookGV>("NegdealbookAgg", "ACBT", "USD000TODTOM", true);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(book->IsSwap());
  EXPECT_EQ(ShownCaptions(book), (QStringList{S("(S/B) Lots"), S("(S/B) Price"), S("Price"),
                                              S("(B/S) Price"), S("(B/S) Lots")}));
  // The columns the command leaves out read as words too.
  TRvsTable* quotes = book->QuotesTable().Quotes();
  ASSERT_NE(quotes, nullptr);
  QStringList captions;
  for (int i = 0; i < quotes->Columns()->Count(); ++i)
    if (quotes->Columns()->Items(i)->Visible())
      captions << quotes->Columns()->Items(i)->DisplayLabel();
  for (const char* caption : {"(S/B) Amount", "(B/S) Yield", "(S/B) Board", "(B/S) Code"})
    EXPECT_TRUE(captions.contains(S(caption))) << captions.join(u',').toStdString();
  Screenshot(*book, S("negdealbook-aggregated-captions"));
}

} // namespace
