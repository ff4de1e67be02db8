// What the two withdrawal dialogs (orders, and negotiated deals by condition) do alike with
// their side tabs, over real store tables and the fake facade: ticking both sides leaves no tab
// chosen nor marked (the orders dialog greys the tabs too) and unticking chooses the saved one
// again, also when the dialog is shown again while ticked; a swap security relabels the tabs
// "Sell/Buy" and "Buy/Sell" and an ordinary one restores them.

#include "Currency/fqWdNegdealsDialog.h"
#include "Currency/fqWdOrdersDialog.h"

#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/Currency/TradeDialogs/WdDialogFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// How each dialog is opened: its class, the board its securities are on, what its callers
// always pass, and whether it greys the tabs while both sides are ticked.
template <class TDialog> struct TWdSides;

template <> struct TWdSides<TdlgTransWdOrders> {
  using Meta = TTestDialogMeta<TTransWdOrdersMeta, TTestDialog<TdlgTransWdOrders>>;
  static constexpr const char* kBoard = "CETS";
  static constexpr bool kGreysTabs = true;
  static std::map<QString, QString> Conditions() { return {}; }
};

template <> struct TWdSides<TdlgTransWdNegdeals> {
  using Meta = TTransWdNegdealsMeta;
  static constexpr const char* kBoard = "CNGD";
  static constexpr bool kGreysTabs = false;
  static std::map<QString, QString> Conditions() { return {{S("SENTRECV"), S("S")}}; }
};

template <class TDialog> struct WdDialogSides : WdDialogFixture {
  using Sides = TWdSides<TDialog>;

  std::unique_ptr<TDialog> Open(const std::map<QString, QString>& shown) {
    return OpenDialog<TDialog>(meta, shown);
  }

  typename Sides::Meta meta;
};

using TWdDialogs = ::testing::Types<TdlgTransWdOrders, TdlgTransWdNegdeals>;
TYPED_TEST_SUITE(WdDialogSides, TWdDialogs);

TYPED_TEST(WdDialogSides, BothSidesLeaveNoTabAndUntickingChoosesTheSavedOneAgain) {
  using Sides = typename TestFixture::Sides;
  auto dialog = this->Open(Sides::Conditions());
  TTabControlModel& tabs = dialog->BuySell()->Tabs();
  ASSERT_TRUE(dialog->WdBuySell()->Checked());
  EXPECT_EQ(tabs.TabIndex(), -1);
  EXPECT_TRUE(dialog->GetDirection().isNull());
  // No tab carries the mark of the chosen side.
  EXPECT_EQ(tabs.TabImageIndex(0), -1);
  EXPECT_EQ(tabs.TabImageIndex(1), -1);
  EXPECT_EQ(tabs.TabEnabled(0), !Sides::kGreysTabs);
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_EQ(dialog->GetDirection(), u'B');
  EXPECT_EQ(tabs.TabImageIndex(0), 1);
  EXPECT_TRUE(tabs.TabEnabled(0) && tabs.TabEnabled(1));
  // The sell tab chosen, then both sides again: the sell tab is the one kept.
  tabs.SetTabIndex(1);
  dialog->WdBuySell()->SetChecked(true);
  EXPECT_EQ(tabs.TabIndex(), -1);
  EXPECT_EQ(dialog->SavedBuySell(), 1);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(this->Gathered(gathered, "BUYSELL"), S(" "));
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(dialog->GetDirection(), u'S');
  // Shown again without a side while ticked: still no tab.
  TRvsParams again;
  for (const auto& [name, value] : Sides::Conditions())
    again.Put(name, Variant(value));
  dialog->WdBuySell()->SetChecked(true);
  dialog->RestoreParams(&again);
  EXPECT_EQ(tabs.TabIndex(), -1);
  // Shown again with a side while ticked: that side is kept for unticking, no tab chosen.
  again.Put(S("BUYSELL"), Variant(S("B")));
  dialog->RestoreParams(&again);
  EXPECT_EQ(tabs.TabIndex(), -1);
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(dialog->GetDirection(), u'B');
}

TYPED_TEST(WdDialogSides, ASwapSecurityRelabelsTheTabsAndAnOrdinaryOneRestoresThem) {
  using Sides = typename TestFixture::Sides;
  auto dialog = this->Open({{S("BUYSELL"), S("B")}, {S("SECBOARD"), S(Sides::kBoard)}});
  const TTabControlModel& tabs = dialog->BuySell()->Tabs();
  const QStringList saved{tabs.TabText(0), tabs.TabText(1)};
  EXPECT_EQ(dialog->SaveBuySellList(), saved);
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000TODTOM")));
  EXPECT_EQ(tabs.TabText(0), S("Sell/Buy"));
  EXPECT_EQ(tabs.TabText(1), S("Buy/Sell"));
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ((QStringList{tabs.TabText(0), tabs.TabText(1)}), saved);
}

} // namespace
