// The column search over a real grid on the screen: the box under the focused column, the
// pause before the search, Next wrapping, nothing found, and the grid's focus option put back.

#include "Core/Browse/zoBrowseSearch.h"

#include "Core/Browse/zoSearcher.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

TEST(BrowseSearch, SearchesTheFocusedColumnFromTheFocusedRow) {
  tt_test::ServiceScope<ICursorService> cursors(SetCursorService, new tt_test::TFakeCursorService);
  TRvsTable table(QStringLiteral("SECURITIES"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(20);
  table.SetPrimaryKey(QStringLiteral("ID"));
  const char* names[] = {"Gazprom", "Sber", "Lukoil", "Sberbank p", "Yandex"};
  for (int id = 0; id < 5; ++id)
    table.Insert({id, QString::fromLatin1(names[id])});

  TRvsGrid view;
  view.SetView(table.Select(QStringLiteral("ID")));
  TCustomRvsGrid& grid = view.DataGrid();
  grid.SetOptions(grid.Options() | GridOptionBit(vgoHideFocus));
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  grid.MoveFocusTo({1, 2}, false, 0);

  TBrowseSearch search(view, true);
  search.Start(QStringLiteral("s"));
  TfmSearch* box = search.Box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->SearchText(), QStringLiteral("s"));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Search \"NAME\""));
  EXPECT_EQ(grid.Options() & GridOptionBit(vgoHideFocus), 0u);
  // At the column's left edge, right below the header (actual bounds: the grid's own row
  // coordinates start under the header).
  const TRect header = grid.GetActualCellBounds({1, -1});
  const QPoint below = view.viewport()->mapToGlobal(QPoint(header.Left, header.Bottom));
  EXPECT_EQ(box->Edit()->mapToGlobal(QPoint(0, 0)).x(), below.x());
  EXPECT_EQ(box->frameGeometry().top(), below.y());

  // Nothing before the pause; then from the focused row down, wrapping.
  EXPECT_EQ(grid.Current().Y, 2);
  QTRY_COMPARE_WITH_TIMEOUT(grid.Current().Y, 3, 1000);
  EXPECT_TRUE(box->FindNext()->isEnabled());
  QTest::mouseClick(box->FindNext(), Qt::LeftButton);
  EXPECT_EQ(grid.Current().Y, 1);
  QTest::mouseClick(box->FindBack(), Qt::LeftButton);
  EXPECT_EQ(grid.Current().Y, 3);
  EXPECT_EQ(grid.Current().X, 1);

  // Nothing found: the focus stays, both buttons go off.
  box->SetSearchText(QStringLiteral("zz"));
  QTest::mouseClick(box->FindNext(), Qt::LeftButton);
  EXPECT_EQ(grid.Current().Y, 3);
  EXPECT_FALSE(box->FindNext()->isEnabled());
  EXPECT_FALSE(box->FindBack()->isEnabled());

  QTest::keyClick(box->Edit(), Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_NE(grid.Options() & GridOptionBit(vgoHideFocus), 0u);

  // The box is reused.
  search.Start();
  EXPECT_EQ(search.Box(), box);
  EXPECT_TRUE(box->SearchText().isEmpty());
  QTest::keyClick(box->Edit(), Qt::Key_Escape);
  view.SetView(nullptr);
}

} // namespace
