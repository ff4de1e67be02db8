// A positions window whose negative cells are coloured by the positions format handler, and
// the bank-account filter's tool window with a bank account applied.

#include "Currency/fqBankAccFilter.h"
#include "Currency/fqBankAccFilterBar.h"
#include "Currency/fqTableHandlers.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/support/Screenshot.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Two tests put real widgets over small in-memory tables and check their state and a rendered
// image. The positions test sends cells through the format rule, lets a styler colour the grid and
// then reads two pixels back from the screenshot. The filter test runs a loop: a click on Apply
// goes through the handlers to the fake filter, which stores the value and calls the handlers back
// so that the buttons follow.
constexpr TAlphaColor kNegativeBack = 0xFFFFC8C8;
constexpr TAlphaColor kNegativeText = 0xFFC00000;

TEST(TableWindowsShot, PositionsWithNegativeCells) {
  // Comes before any row is built, because the amounts below are TFixed values carried inside
  // Variants.
  RegisterFixedVariantType();
  TRvsTable positions{QStringLiteral("POSITIONS")};
  positions.Columns()->Add(QStringLiteral("CURRCODE"), dtChars)->SetLength(4);
  positions.Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
  positions.Columns()->Add(QStringLiteral("OPENBAL"), dtFixed);
  positions.Columns()->Add(QStringLiteral("CURRENTPOS"), dtFixed);
  positions.Columns()->Add(QStringLiteral("PLANNEDPOS"), dtFixed);
  positions.Columns()->Add(QStringLiteral("ORDERS"), dtInteger);
  // Amounts are parsed from decimal text, so no binary double comes between the literal and the
  // TFixed.
  const auto fixed = [](const char* text) {
    return Variant(TFixed::Parse(QString::fromLatin1(text)));
  };
  positions.Insert({QStringLiteral("RUB"), QStringLiteral("00001"), fixed("1500000.00"),
                    fixed("-250000.50"), fixed("1249999.50"), int32_t(3)});
  // The only row with a negative OPENBAL; its CURRENTPOS of 4000.00 is positive, which gives the
  // pixel checks a coloured and a plain cell side by side.
  positions.Insert({QStringLiteral("USD"), QStringLiteral("00001"), fixed("-12000.00"),
                    fixed("4000.00"), fixed("-8000.00"), int32_t(0)});
  // Zero amounts and a negative integer in ORDERS appear in the picture only; no assertion reads
  // this row.
  positions.Insert({QStringLiteral("EUR"), QStringLiteral("00002"), fixed("0"), fixed("0"),
                    fixed("0"), int32_t(-1)});
  positions.Insert({QStringLiteral("CNY"), QStringLiteral("00002"), fixed("350000.00"),
                    fixed("350000.00"), fixed("350000.00"), int32_t(1)});

  TRvsBrowseAction action;
  // This is a reference into the action's own colours, so the two setters change the entry the
  // styler borrows further down.
  TTarvoCustomColors& negative = action.Colors()->FindOrAdd(kStyleNegative);
  negative.SetBackColor(kNegativeBack);
  negative.SetForeColor(kNegativeText);
  action.OnFormat = MakeFormatEvent(
      [](TRvsRecord* row, TRvsColumn* column) { return PositionsFormatRule(row, column); });

  QWidget window;
  window.setWindowTitle(QStringLiteral("Positions"));
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new TRvsGrid(&window);
  layout->addWidget(grid);
  grid->SetView(positions.Select(QString()));
  TRvsBrowseStyler styler(&action);
  styler.BorrowColors(*action.Colors());
  TVornGridStyleTarget target(grid->DataGrid());
  styler.SetTarget(&target);
  window.resize(860, 160);

  const QImage shot = tt_test::Screenshot(window, QStringLiteral("positions-negative-cells"));
  ASSERT_FALSE(shot.isNull());
  // The background of a negative cell and of a positive one in the same column.
  TCustomRvsGrid& data = grid->DataGrid();
  // Takes the middle across but only two pixels below the top edge, to stay clear of the digits:
  // bounds 100 to 180 with top 20 give (140, 22).
  const auto centre = [&](int col, int row) {
    const TRect bounds = data.GetActualCellBounds({col, row});
    return QPoint((bounds.Left + bounds.Right) / 2, bounds.Top + 2);
  };
  // Counted from zero in the order the columns were added, so 3 is CURRENTPOS and 2 is OPENBAL.
  // The assertion stops the test if the grid lays its columns out differently.
  const int currentPos = 3;
  ASSERT_EQ(data.ColumnByCell(currentPos)->Mapping(), QStringLiteral("CURRENTPOS"));
  // Row 1: the negative OPENBAL is coloured, the positive CURRENTPOS beside it is not.
  const QRgb negativeCell = tt_test::PixelAt(shot, window, *grid, centre(currentPos - 1, 1));
  const QRgb positiveCell = tt_test::PixelAt(shot, window, *grid, centre(currentPos, 1));
  // The mask drops the alpha byte, so 0xFFFFC8C8 is compared as 0xFFC8C8.
  EXPECT_EQ(negativeCell & 0xFFFFFF, kNegativeBack & 0xFFFFFF);
  EXPECT_NE(positiveCell & 0xFFFFFF, kNegativeBack & 0xFFFFFF);

  // The target is declared after the styler and so is destroyed first; detaching it keeps the
  // styler from holding a dead pointer.
  styler.SetTarget(nullptr);
  grid->SetView(nullptr);
}

// Applies the value at once and reports the change as the session's filter does.
class TShotFilter : public TBankAccGlobalFilter {
 public:
  // Stays null until the handlers exist, since they need the filter for their own construction;
  // until then FilterBy just stores the value.
  TBankAccFilter* Bar = nullptr;
  QString Applied;
  void FilterBy(const QString& value) override {
    // Stored before the callback, so a Value() call made during FilterChanged already returns the
    // new account.
    Applied = value;
    if (Bar)
      Bar->FilterChanged();
  }
  QString Value() const override { return Applied; }
  void ShowLowerLevelBankAccs(bool) override {}
};

TEST(TableWindowsShot, BankAccountFilterWindow) {
  TRvsTable bankAcc{QStringLiteral("BANKACC")};
  bankAcc.Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
  bankAcc.Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
  bankAcc.SetPrimaryKey(QStringLiteral("BANKACCID"));
  bankAcc.Insert({QStringLiteral("00001"), QStringLiteral("MB0001")});
  bankAcc.Insert({QStringLiteral("00002"), QStringLiteral("MB0001")});
  bankAcc.Insert({QStringLiteral("00101"), QStringLiteral("MB0002")});

  TShotFilter filter;
  TBankAccFilter handlers(filter, QStringLiteral("Apply &BankAcc Filter"));
  filter.Bar = &handlers;
  handlers.LowerLevel.Enabled = false;
  QWidget window;
  window.setWindowTitle(QStringLiteral("BankAcc Filter"));
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new TfrBankAccFilterBar(handlers, &window);
  layout->addWidget(bar);
  bar->SetBankAccounts(bankAcc.Select(QStringLiteral("BANKACCID")),
                       QStringLiteral("BANKACCID;FIRMID"));
  EXPECT_FALSE(bar->BankAccLowerLevel()->isEnabled());

  bar->lcBankAccFilter()->SetKeyValue(QStringLiteral("00002"));
  // Fires the lookup's change timer by hand, so the test need not wait for it.
  bar->lcBankAccFilter()->Model().FireChangeTimer();
  handlers.ComboKey = QStringLiteral("00002");
  bar->BankAccApply()->click();
  EXPECT_EQ(filter.Applied, QStringLiteral("00002"));
  EXPECT_TRUE(bar->BankAccApply()->isChecked());
  // Applied: the lower-level button may be used now.
  EXPECT_TRUE(bar->BankAccLowerLevel()->isEnabled());
  EXPECT_FALSE(bar->BankAccLowerLevel()->isChecked());
  window.resize(460, 44);
  const QImage shot = tt_test::Screenshot(window, QStringLiteral("bankacc-filter-window"));
  EXPECT_FALSE(shot.isNull());

  // A second click on the checked button takes the filter off, which empties the applied value and
  // disables the lower-level button again.
  bar->BankAccApply()->click();
  EXPECT_TRUE(filter.Applied.isEmpty());
  EXPECT_FALSE(bar->BankAccLowerLevel()->isEnabled());
}

} // namespace
