// The table window's own upkeep on a real desktop (offscreen): column widths that hold the
// header captions, the caption's row count following bursts of changes.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoControls/Source/TarvoGridViewStyle.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The header paints its caption this far inside the cell's sides and this far before a mark.
constexpr int kCaptionPadding = 3;
constexpr int kMarkGap = 2;

class BrowseUpkeep : public TBrowseDeskTest<> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    OpenDesk("UPKEEPSTORE");
    fSecurities = fStore->Tables()->Add(S("SECURITIES"));
    Chars("SECBOARD", 4, "Board");
    Chars("SECCODE", 12, "Code");
    Chars("LOTSIZE", 1, "Lot size");
    Chars("STATUS", 1, "Trading status");
    fSecurities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    fSecurities->Insert({S("CETS"), S("USD000UTSTOM"), S("1"), S("T")});
    fSecurities->Insert({S("CNGD"), S("CNYRUB_TOM"), S("1"), S("N")});
  }

  void Chars(const char* name, int length, const char* label) {
    TRvsColumn* column = fSecurities->Columns()->Add(S(name), dtChars);
    column->SetLength(length);
    column->SetDisplayLabel(S(label));
  }

  TfrBaseBrowse* Open(TRvsBrowseOptions options = {boRowHilight},
                      const char* order = "SECBOARD,SECCODE") {
    TfrBaseBrowse* window =
        OpenWindow(NewAction(S("actSecurities") + QString::number(++fActions), S("Securities"),
                             S("SECURITIES"), options, S(order)));
    if (window != nullptr)
      ShowSized(window, QSize(800, 400));
    return window;
  }

  // The room the header leaves the caption of display column `col`, as it paints it: the
  // cell inside its padding, ended before the sort mark and the combo button.
  static int CaptionRoom(TfrBaseBrowse* window, int col) {
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    const TRect cell = grid.GetActualCellBounds(TPoint{col, -1});
    const TVornHeaderLook look = HeaderLookOf(grid, col, cell);
    int right = look.TextRect.Right - kCaptionPadding;
    if (look.SortMark)
      right = std::min(right, look.MarkRect.Left - kMarkGap);
    if (!look.ComboRect.IsEmpty())
      right = std::min(right, look.ComboRect.Left - kMarkGap);
    return right - (look.TextRect.Left + kCaptionPadding);
  }
  // The widest word of the caption in the header's font (the header wraps at blanks).
  static int WidestWord(TfrBaseBrowse* window, const QString& caption) {
    const QFontMetrics metrics(
        ToQFont(window->Grid->DataGrid().Header().Font(), window->Grid->font()));
    int widest = 0;
    for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts))
      widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
  }
  void ExpectCaptionsFit(TfrBaseBrowse* window) {
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    for (int col = 0; col < grid.ColCount(); ++col) {
      const QString caption = grid.ColumnByCell(col)->ActualCaption();
      SCOPED_TRACE(caption.toStdString());
      EXPECT_GE(CaptionRoom(window, col), WidestWord(window, caption));
    }
  }

  TRvsTable* fSecurities = nullptr;
};

// Columns whose values are shorter than their captions (a four-letter board under "Board",
// sorted first of two, so with a numbered sort mark) still show the caption's every word.
TEST_F(BrowseUpkeep, DefaultAndOptimisedWidthsHoldTheHeaderCaption) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  ASSERT_EQ(window->Grid->DataGrid().ColCount(), 4);
  {
    SCOPED_TRACE("default widths");
    ExpectCaptionsFit(window);
  }
  window->Grid->DataGrid().OptimizeColumns();
  {
    SCOPED_TRACE("optimised widths");
    ExpectCaptionsFit(window);
  }
  // Without sorting there is no mark to leave room for.
  TfrBaseBrowse* unsorted = Open({boRowHilight, boNoSorting}, "");
  ASSERT_NE(unsorted, nullptr);
  SCOPED_TRACE("no sorting");
  ExpectCaptionsFit(unsorted);
}

// A burst of new rows rebuilds the caption once, after the burst: the count is the one of
// the end of the burst, and nothing is rebuilt while the rows arrive.
TEST_F(BrowseUpkeep, TheCountFollowsABurstOfRowsOnce) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  ASSERT_EQ(window->Caption(), S("2 - Securities"));
  for (int i = 0; i < 1200; ++i)
    fSecurities->Insert({S("TQBR"), QString::number(i), S("1"), S("T")});
  EXPECT_EQ(window->Grid->View()->Count(), 1202);
  EXPECT_EQ(window->Caption(), S("2 - Securities"));
  EXPECT_EQ(window->PrintableCaption(), S("1,202 - Securities"));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Caption(), S("1,202 - Securities"));

  // A window closed with a rebuild queued goes without it.
  fSecurities->Insert({S("TQBR"), S("LAST"), S("1"), S("T")});
  window->Frame()->Free();
  QCoreApplication::processEvents();
}

} // namespace
