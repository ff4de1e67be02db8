// A securities grid as the X server shows it: the header of the filtered column veiled, and
// the find box open below the focused column's header after a search.

#include "Core/Browse/zoBrowseCommands.h"
#include "Core/Browse/zoBrowseSearch.h"
#include "Core/Browse/zoSearcher.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/support/Screenshot.h"

#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(BrowseSearchShot, FilteredHeaderMarkAndTheFindBox) {
  TRvsTable table(QStringLiteral("SECURITIES"));
  table.Columns()->Add(QStringLiteral("SECCODE"), dtWideString)->SetLength(12);
  table.Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(30);
  table.Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
  table.SetPrimaryKey(QStringLiteral("SECCODE"));
  // The names are UTF-16 literals, which fromUtf16 reads without depending on a narrow character
  // encoding.
  const char16_t* rows[][2] = {{u"AFLT", u"Аэрофлот"},  {u"GAZP", u"Газпром"},
                               {u"GMKN", u"Норникель"}, {u"LKOH", u"Лукойл"},
                               {u"SBER", u"Сбербанк"},  {u"SBERP", u"Сбербанк ап"},
                               {u"YNDX", u"Яндекс"}};
  int lot = 1;
  for (const auto& row : rows) {
    table.Insert({QString::fromUtf16(row[0]), QString::fromUtf16(row[1]), lot});
    // Lot sizes run 1, 10, 100, 1000 and then start again at 1, so the seven rows show numbers of
    // different widths.
    lot = lot >= 1000 ? 1 : lot * 10;
  }

  TRvsGrid view;
  view.setWindowTitle(QStringLiteral("Securities"));
  view.SetView(table.Select(QStringLiteral("SECCODE")));
  TCustomRvsGrid& grid = view.DataGrid();
  const std::shared_ptr<TBrowseGridPainter> painter = TBrowseGridPainter::Install(grid);
  // The painter asks this for a column to decide on the veil. No filter is set here: the test
  // simply names LOTSIZE as marked. The cast relies on this grid's columns being TRvsGridColumn
  // objects.
  painter->IsMarked = [](TVornGridColumn* column) {
    return static_cast<TRvsGridColumn*>(column)->Mapping() == QStringLiteral("LOTSIZE");
  };
  view.resize(560, 220);
  view.move(40, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Puts the focus on SECCODE, the column to be searched, and on row 0, so that reaching row 4
  // proves the search moved it.
  grid.MoveFocusTo({0, 0}, true, 0);

  TBrowseSearch search(view, true);
  search.Start(QStringLiteral("sb"));
  ASSERT_NE(search.Box(), nullptr);
  // In code order SBER is row 4, after AFLT, GAZP, GMKN and LKOH. The lower-case "sb" finds it,
  // ahead of SBERP in row 5. The check repeats for up to 2 seconds, so the move need not have
  // happened when Start returns.
  QTRY_COMPARE_WITH_TIMEOUT(grid.Current().Y, 4, 2000);
  for (int i = 0; i < 10; ++i)
    QTest::qWait(20);

  // The find box has a frame of its own, so the area joins it with the grid's.
  const QRect area =
      view.frameGeometry().united(search.Box()->frameGeometry()).adjusted(-4, -4, 4, 4);
  QImage image;
  if (QScreen* screen = view.screen(); screen != nullptr)
    image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  QDir().mkpath(tt_test::ScreenshotDir());
  EXPECT_TRUE(
      image.save(tt_test::ScreenshotDir() + QStringLiteral("/browse-search-header-mark.png")));

  // The veiled header is darker than the plain one beside it.
  const TRect marked = grid.GetActualCellBounds({2, -1});
  const TRect plain = grid.GetActualCellBounds({0, -1});
  // The colours are read from the viewport's own rendering, not the screen picture, so the cell
  // bounds serve directly as pixel positions and nothing lying over the grid gets in.
  const QImage own = view.viewport()->grab().toImage();
  // Three pixels in from the corner, to read the background rather than the cell's edge. Comparing
  // the two headers avoids tying the test to exact colours.
  const QColor veiled = own.pixelColor(marked.Left + 3, marked.Top + 3);
  const QColor clear = own.pixelColor(plain.Left + 3, plain.Top + 3);
  EXPECT_LT(veiled.lightness(), clear.lightness());
  QTest::keyClick(search.Box()->Edit(), Qt::Key_Escape);
  // The painter is taken off and the view let go while both the grid and the table still exist.
  painter->Restore(grid);
  view.SetView(nullptr);
}

} // namespace
