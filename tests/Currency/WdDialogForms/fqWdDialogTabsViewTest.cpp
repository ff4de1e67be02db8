// The side tabs of the two withdrawal dialogs as their windows draw them offscreen. While
// "both sides" is ticked the dialog has no side, and no tab may be drawn as the chosen one,
// the tab last chosen included, nor stand out from the other (the orders dialog greys both);
// unticked by the user's click, the saved tab is drawn chosen again.

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Currency/fqWdNegdealsDialog.h"
#include "Currency/fqWdOrdersDialog.h"
#include "Repository/TransElem/zoTransElemFramesView.h"
#include "Repository/TransElem/zoTransElemViews.h"
#include "Repository/TransElem/zoTransLookupComboView.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/Currency/TradeDialogs/WdDialogFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TabBarPicture.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A click on the box itself: the check box takes clicks on its box and caption only.
void Click(QCheckBox& box) {
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
}

using TWdOrdersViewMeta = TTestDialogMeta<TTransWdOrdersMeta, TTestDialog<TdlgTransWdOrders>>;

struct WdDialogTabsView : WdDialogFixture {
  WdDialogTabsView() {
    InstallTransDialogViews();
    InstallTransElemViews();
    AddTransLookupComboWidgets();
    AddTransCodeComboWidgets();
    // No trading-account group: its captions want the language pack's variables.
    port.OrderClientCode = false;
  }
  ~WdDialogTabsView() override { SetTransDialogViewFactory({}); }

  // An error shown fails the test instead of waiting for an answer.
  ScriptedTaskDialogs dialogs;
  TWdOrdersViewMeta ordersMeta;
  TTransWdNegdealsMeta negdealsMeta;
};

TEST_F(WdDialogTabsView, WhileBothSidesAreTickedNoTabIsDrawnAsChosen) {
  struct Case {
    const char* name;
    const TTransDialogMeta* meta;
    std::map<QString, QString> shown;
  };
  const Case cases[] = {
      {"wd-orders-both-sides", &ordersMeta, {{S("SECBOARD"), S("CETS")}}},
      {"wd-negdeals-both-sides",
       &negdealsMeta,
       {{S("SECBOARD"), S("CNGD")}, {S("SENTRECV"), S("S")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = OpenDialog<TdlgMarkedBuySell>(*c.meta, c.shown);
    auto* window = qobject_cast<QWidget*>(dialog->View()->Window());
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* bar = window->findChild<TTarvoTabControl*>();
    auto* both = window->findChild<QCheckBox*>(S("WdBuySell"));
    ASSERT_TRUE(bar && both);
    ASSERT_EQ(bar->count(), 2);
    ASSERT_TRUE(both->isChecked());
    const TTabControlModel& tabs = dialog->BuySell()->Tabs();
    ASSERT_EQ(tabs.TabIndex(), -1);
    // Opened without a side: the buy tab was chosen first and is the one Qt keeps current.
    const QImage ticked = Screenshot(*window, S(c.name)).copy(bar->geometry());
    const QImage tickedBar = bar->grab().toImage();
    EXPECT_EQ(TabTop(tickedBar, *bar, 0), TabTop(tickedBar, *bar, 1));
    // Greyed or not, both tabs alike.
    EXPECT_EQ(TabTextColor(tickedBar, *bar, 0), TabTextColor(tickedBar, *bar, 1));
    EXPECT_FALSE(ticked.isNull());

    Click(*both);
    ASSERT_FALSE(both->isChecked());
    EXPECT_EQ(tabs.TabIndex(), 0);
    const QImage buy = bar->grab().toImage();
    const QImage chosen = TabTop(buy, *bar, 0);
    const QImage notChosen = TabTop(buy, *bar, 1);
    EXPECT_NE(chosen, notChosen);

    // The user chooses the sell tab, ticks both sides (no tab drawn chosen) and unticks: the
    // sell tab is drawn chosen again.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(tabs.TabIndex(), 1);
    Click(*both);
    const QImage again = bar->grab().toImage();
    EXPECT_EQ(TabTop(again, *bar, 0), TabTop(again, *bar, 1));
    EXPECT_NE(TabTop(again, *bar, 1), chosen);
    Click(*both);
    EXPECT_EQ(tabs.TabIndex(), 1);
    const QImage sell = bar->grab().toImage();
    EXPECT_EQ(TabTop(sell, *bar, 0), notChosen);
    EXPECT_NE(TabTop(sell, *bar, 1), notChosen);
  }
}

} // namespace
