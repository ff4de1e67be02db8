#include "libraries/TarvoControls/Source/TarvoTabControl.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoControls/Source/zoTabControlHelper.h"
#include "tests/support/TabBarPicture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using tt_test::TabTop;

namespace {

// Removing a tab keeps the selected tab; when that one goes, the selection moves to the tab
// now at its place, and OnChange tells only of a real change of tab.
TEST(TabControlModel, DeletingTabsKeepsOrMovesTheSelection) {
  struct Case {
    int selected;
    int deleted;
    int expected;
    bool changed;
  };
  const Case cases[] = {
      {0, 2, 0, false}, {2, 0, 1, false}, {1, 1, 1, true}, {2, 2, 1, true}, {0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " without " << c.deleted);
    TTabControlModel tabs;
    tabs.AddTab("A");
    tabs.AddTab("B");
    tabs.AddTab("C");
    tabs.SetTabIndex(c.selected);
    const QString kept = tabs.TabText(c.selected);
    int changes = 0;
    tabs.OnChange = [&changes] { ++changes; };
    tabs.DeleteTab(c.deleted);
    EXPECT_EQ(tabs.TabIndex(), c.expected);
    EXPECT_EQ(changes, c.changed ? 1 : 0);
    if (!c.changed) {
      EXPECT_EQ(tabs.TabText(tabs.TabIndex()), kept);
    }
  }
  TTabControlModel single;
  single.AddTab("Only");
  single.DeleteTab(0);
  EXPECT_EQ(single.TabIndex(), -1);
}

TEST(TabControlModel, UserChoiceAsksTheProgramChangeDoesNot) {
  TTabControlModel tabs;
  tabs.AddTab("Buy");
  tabs.AddTab("Sell");
  bool allow = false;
  int asked = 0;
  tabs.OnChanging = [&] {
    ++asked;
    return allow;
  };
  EXPECT_FALSE(tabs.RequestTabIndex(1));
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_EQ(asked, 1);
  // Choosing the tab already selected asks nothing.
  EXPECT_FALSE(tabs.RequestTabIndex(0));
  EXPECT_EQ(asked, 1);
  tabs.SetTabIndex(1);
  EXPECT_EQ(tabs.TabIndex(), 1);
  EXPECT_EQ(asked, 1);
  allow = true;
  EXPECT_TRUE(tabs.RequestTabIndex(0));
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_THROW(tabs.TabText(2), std::exception);
}

TEST(TabControlHelper, KeepsObjectsWithTheirTabs) {
  QTabBar bar;
  QObject first;
  QObject second;
  auto third = std::make_unique<QObject>();
  TTabControlHelper::AddTab(bar, "One", &first);
  TTabControlHelper::AddTab(bar, "Two", &second);
  TTabControlHelper::AddTab(bar, "Three", third.get());
  TTabControlHelper::DeleteTab(bar, 0);
  ASSERT_EQ(TTabControlHelper::TabsCount(bar), 2);
  EXPECT_EQ(TTabControlHelper::GetTabObject(bar, 0), &second);
  EXPECT_EQ(TTabControlHelper::GetTabText(bar, 0), "Two");
  third.reset();
  // An object that went without its tab reads as none.
  EXPECT_EQ(TTabControlHelper::GetTabObject(bar, 1), nullptr);
  EXPECT_EQ(TTabControlHelper::GetTabObject(bar, 7), nullptr);
  TTabItemHelper(bar, 1).SetTabVisible(false);
  EXPECT_FALSE(TTabItemHelper(bar, 1).TabVisible());
}

// The user's click, arrow key and wheel on a bar whose model refuses the change leave the
// tab where it was; once allowed, the click moves both the bar and the model.
TEST(TarvoTabControl, RefusedChangeKeepsTheTab) {
  TTabControlModel model;
  QObject buy;
  QObject sell;
  model.AddTab("Buy", &buy);
  model.AddTab("Sell", &sell);
  bool allow = false;
  model.OnChanging = [&allow] { return allow; };
  int changes = 0;
  model.OnChange = [&changes] { ++changes; };
  TTarvoTabControl bar;
  bar.Bind(&model);
  bar.resize(300, 30);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  ASSERT_EQ(bar.count(), 2);
  EXPECT_EQ(TTabControlHelper::GetTabObject(bar, 1), &sell);

  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
  QTest::keyClick(&bar, Qt::Key_Right);
  QWheelEvent wheel(bar.tabRect(0).center(), bar.mapToGlobal(bar.tabRect(0).center()), {},
                    QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&bar, &wheel);
  EXPECT_EQ(bar.currentIndex(), 0);
  EXPECT_EQ(model.TabIndex(), 0);
  EXPECT_EQ(changes, 0);

  allow = true;
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
  EXPECT_EQ(bar.currentIndex(), 1);
  EXPECT_EQ(model.TabIndex(), 1);
  EXPECT_EQ(changes, 1);

  // The model's own changes reach the bar unasked.
  allow = false;
  model.DeleteTab(0);
  EXPECT_EQ(bar.count(), 1);
  EXPECT_EQ(bar.tabText(0), "Sell");
  EXPECT_EQ(bar.currentIndex(), 0);
}

// A model that chooses no tab leaves Qt's current tab in place (a QTabBar with tabs always has
// one), but the picture shows every tab as not chosen; choosing one again raises it, and a
// click on the tab Qt still holds as current chooses it.
TEST(TarvoTabControl, NoTabChosenDrawsEveryTabAsNotChosen) {
  TTabControlModel model;
  model.AddTab("Buy");
  model.AddTab("Sell");
  TTarvoTabControl bar;
  bar.Bind(&model);
  bar.resize(300, 30);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  model.SetTabIndex(1);
  const QImage sellChosen = bar.grab().toImage();
  const QImage chosen = TabTop(sellChosen, bar, 1);
  const QImage notChosen = TabTop(sellChosen, bar, 0);
  ASSERT_NE(chosen, notChosen);

  model.SetTabIndex(-1);
  EXPECT_EQ(bar.currentIndex(), 1);
  const QImage none = bar.grab().toImage();
  EXPECT_EQ(TabTop(none, bar, 0), notChosen);
  EXPECT_EQ(TabTop(none, bar, 1), notChosen);

  model.SetTabIndex(1);
  EXPECT_EQ(TabTop(bar.grab().toImage(), bar, 1), chosen);

  model.SetTabIndex(-1);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
  EXPECT_EQ(model.TabIndex(), 1);
  EXPECT_EQ(TabTop(bar.grab().toImage(), bar, 1), chosen);
}

} // namespace
