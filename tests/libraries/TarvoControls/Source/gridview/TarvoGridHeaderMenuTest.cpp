// A key the grid does not use runs the action of that short cut in the header's menu, also in
// a sub-menu; a hidden or disabled action lets the key go on.

#include "Platform/Ui/ActionLink.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(GridHeaderMenu, UnhandledKeysRunTheMenusShortCuts) {
  TActionList list;
  auto* fit = new TCustomAction(&list);
  fit->SetActionList(&list);
  fit->SetCaption(QStringLiteral("Fit columns"));
  fit->SetShortCut(scCtrl | 'W');
  auto* hide = new TCustomAction(&list);
  hide->SetActionList(&list);
  hide->SetCaption(QStringLiteral("Hide column"));
  hide->SetShortCut(scCtrl | 'H');
  int fits = 0;
  int hides = 0;
  fit->OnExecute = [&](TBasicAction*) { ++fits; };
  hide->OnExecute = [&](TBasicAction*) { ++hides; };

  QMenu menu;
  menu.addAction(ActionLink::CreateAction(fit, &menu));
  QMenu* columns = menu.addMenu(QStringLiteral("Columns"));
  columns->addAction(ActionLink::CreateAction(hide, columns));

  TTarvoGridPresentation view;
  view.Grid().LaunchLayout();
  view.Grid().Columns().Add()->SetWidth(60);
  view.Grid().FinishLayout();
  view.Grid().SetupRows(3, false);
  view.Grid().Header().SetPopupMenu(&menu);
  view.resize(200, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.setFocus();

  QTest::keyClick(&view, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(fits, 1);
  QTest::keyClick(&view, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(hides, 1);
  // A key no entry has, and an entry that cannot run, take nothing.
  QTest::keyClick(&view, Qt::Key_J, Qt::ControlModifier);
  hide->SetEnabled(false);
  QTest::keyClick(&view, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(fits, 1);
  // Without a menu nothing runs.
  view.Grid().Header().SetPopupMenu(nullptr);
  QTest::keyClick(&view, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(fits, 1);
}

} // namespace
