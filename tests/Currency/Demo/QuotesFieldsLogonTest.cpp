// The books the terminal logged on to the local exchange opens without a saved layout show
// the columns their command lists, in the command's order; the aggregated deal book captions its
// columns as the server's books do.

#include "tests/Currency/Demo/DemoRun.h"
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

QString Cell(TRvsRecord* row, const QString& name) {
  TRvsColumn* column = row && row->Table() ? row->Table()->Columns()->FindColumn(name) : nullptr;
  return column == nullptr || row->GetIsNullC(column) ? QString()
                                                      : VarToStr(row->GetDataC(column)).trimmed();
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

class QuotesFields : public ::testing::Test {
 protected:
  QuotesFields() : fRun({"market-add " + ExchangeSim::DataDir() + "/swap-book.market"}) {}
  void SetUp() override {
    ASSERT_TRUE(fRun.StartOnline(fDialogs));
    ASSERT_TRUE(PumpUntil(
        [&] {
          fSecs = BrowseWindow(Core(), S("Secs"));
          return fSecs && !WindowRows(fSecs).isEmpty();
        },
        30000));
  }
  void TearDown() override { fRun.Quit(fDialogs); }

  TfmMain& Core() { return fRun.Shell().Core(); }

  // Runs the book command `action` on the securities window's row of `board` `code` and
  // returns the new book of class T on that security, once its quotes have come.
  template <class T> T* OpenBook(const char* action, const char* board, const char* code) {
    QList<T*> before;
    for (TZOFrame* frame : Core().MDIManager()->Frames())
      if (auto* open = dynamic_cast<T*>(frame->Window()))
        before << open;
    TCustomRvsGrid& grid = fSecs->Grid->DataGrid();
    Core().MDIManager()->SelectFrame(fSecs->Frame());
    bool found = false;
    for (int row = 0; row < grid.RowCount() && !found; ++row) {
      grid.MoveFocusTo(TPoint{0, row}, true, {});
      TRvsRecord* current = fSecs->GetCurrent();
      found = current && Cell(current, S("SECBOARD")) == S(board) &&
              Cell(current, S("SECCODE")) == S(code);
    }
    EXPECT_TRUE(found) << board << ' ' << code;
    TCustomAction* command = found ? Core().ActionCatalogue()->FindAction(S(action)) : nullptr;
    if (command == nullptr)
      return nullptr;
    command->Update();
    EXPECT_TRUE(command->Enabled()) << action;
    command->Execute();
    T* book = nullptr;
    PumpUntil(
        [&] {
          for (TZOFrame* frame : Core().MDIManager()->Frames())
            if (auto* candidate = dynamic_cast<T*>(frame->Window());
                candidate && !before.contains(candidate) && candidate->QuotesReady() &&
                candidate->QuotesTable().BestRecNoB() >= 0 &&
                candidate->QuotesTable().BestRecNoS() >= 0)
              book = candidate;
          return book != nullptr;
        },
        30000);
    EXPECT_NE(book, nullptr) << action << " on " << board << ' ' << code;
    return book;
  }

  ScriptedTaskDialogs fDialogs;
  TDemoRun fRun;
  TfrBaseBrowse* fSecs = nullptr;
};

TEST_F(QuotesFields, ABookWithoutALayoutShowsItsCommandsFields) {
  // The desktop holds no deal book: the new one, side by side, shows the firms, settle codes,
  // quantities and prices its command lists for both sides (the one list's side column, firm,
  // price and settle code are not this layout's), and no other column.
  auto* deals = OpenBook<TfrBrowseNegdealbookGV>("Negdealbook", "CNGD", "USD000TODTOM");
  ASSERT_NE(deals, nullptr);
  const QStringList columns = GridColumns(deals);
  const QStringList shown{S("FIRMIDB.TEXT"), S("SETTLECODEB"), S("QUANTITYB"),   S("PRICEB"),
                          S("PRICES"),       S("QUANTITYS"),   S("SETTLECODES"), S("FIRMIDS.TEXT")};
  EXPECT_EQ(columns, shown) << columns.join(u',').toStdString();
  Screenshot(*deals, S("negdealbook-command-fields"));
}

TEST_F(QuotesFields, TheAggregatedDealBookCaptionsItsColumnsAsTheServersBooks) {
  auto* book = OpenBook<TfrBrowseOrderbookGV>("NegdealbookAgg", "ACBT", "USD000TODTOM");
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
