// An order dialog of the price (with bid, offer and last), quantity (with the lot note and
// the quick buttons), hidden-quantity (with the total line) and value frames in its window,
// and one with the order-value entry, as a user sees them.

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransElemFramesView.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TransElemDialog.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(TransElemShot, ThePriceQuantityHiddenAndValueFrames) {
  InstallTransDialogViews();
  InstallTransElemViews();
  TElemRig rig;
  rig.meta.Frames.Hidden = true;
  rig.meta.Frames.Value = true;
  rig.meta.Modal = false;
  TElemSecurities::TSec usd{"CETS", "USD000UTSTOM", 4, "0.0025", 1000};
  usd.Bid = "92.5000";
  usd.Offer = "92.5100";
  usd.Last = "92.5050";
  rig.secs.Add(usd);
  auto* dialog = OpenElements(rig.meta, &rig.store, dmEnter);
  dialog->Choose(S("CETS"), S("USD000UTSTOM"));
  dialog->PriceFrame()->EdPrice()->SetText(S("92.5025"));
  dialog->QtyFrame()->EdQty()->SetText(S("5"));
  dialog->HiddenFrame()->EdHidden()->SetText(S("15"));
  dialog->ShowModal();
  auto* window = dynamic_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_NE(window, nullptr);
  window->adjustSize();
  Screenshot(*window, S("trans-elem-price-qty-value"));
  EXPECT_EQ(window->findChild<QLineEdit*>(S("edValue"))->text(), S("1850050.00"));
  delete dialog;

  rig.meta.Frames = {true, true, false, true, true};
  auto* byValue = OpenElements(rig.meta, &rig.store, dmEnter);
  byValue->Choose(S("CETS"), S("USD000UTSTOM"));
  byValue->OrderValueFrame()->EdOrderValue()->SetText(S("1000000"));
  byValue->ShowModal();
  auto* second = dynamic_cast<TfmTransDialog*>(byValue->View()->Window());
  ASSERT_NE(second, nullptr);
  second->adjustSize();
  Screenshot(*second, S("trans-elem-order-value"));
  EXPECT_FALSE(second->findChild<QLineEdit*>(S("edPrice"))->isEnabled());
  delete byValue;
  SetTransDialogViewFactory({});
}
