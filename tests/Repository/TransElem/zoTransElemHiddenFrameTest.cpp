// The hidden quantity of an iceberg order: allowed by the board's bit 17 (or no order
// methods at all), the total line of visible plus hidden with its amount, the disabled frame
// while an order is entered by value, HIDDEN 0 and not shown when empty, and the rewriting
// of an existing order's balance into its visible and hidden parts.

#include "Repository/TransElem/zoTransElemHiddenFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/TransElemDialog.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(HiddenElement, ABoardWithoutBit17HidesTheTotalAndClearsTheEdit) {
  TElemRig rig;
  rig.port.OrderMethods[S("NOHD")] = 0x1;
  rig.port.OrderMethods[S("ICEB")] = 0x00020001;
  rig.secs.Add({"NOHD", "AAA", 2, "0.01", 10});
  rig.secs.Add({"ICEB", "AAA", 2, "0.01", 10});
  rig.secs.Add({"CETS", "AAA", 2, "0.01", 10}); // no order methods: allowed
  rig.meta.Frames.Hidden = true;
  auto dialog = rig.Open();
  TfrmTransElemHidden* frame = dialog->HiddenFrame();
  for (const char* board : {"ICEB", "CETS"}) {
    SCOPED_TRACE(board);
    dialog->Choose(S(board), S("AAA"));
    EXPECT_TRUE(frame->Enabled());
    EXPECT_TRUE(frame->Total()->Visible());
  }
  frame->EdHidden()->SetText(S("400"));
  EXPECT_TRUE(frame->HiddenBold());
  dialog->Choose(S("NOHD"), S("AAA"));
  EXPECT_FALSE(frame->Enabled());
  EXPECT_FALSE(frame->Total()->Visible());
  EXPECT_TRUE(frame->EdHidden()->Text().isEmpty());
  EXPECT_FALSE(frame->HiddenBold());
}

TEST(HiddenElement, TheTotalLineAddsVisibleAndHidden) {
  TElemRig rig;
  rig.meta.Frames.Hidden = true;
  rig.secs.Add({"CETS", "AAA", 2, "0.01", 10});
  auto dialog = rig.Open();
  TfrmTransElemHidden* frame = dialog->HiddenFrame();
  dialog->QtyFrame()->EdQty()->SetText(S("100"));
  frame->EdHidden()->SetText(S("400"));
  // No security yet: the total alone.
  EXPECT_EQ(frame->Total()->Caption(), S("Total quantity: 500"));
  dialog->Choose(S("CETS"), S("AAA"));
  const QChar thousands = EngineFormatSettings().ThousandSeparator;
  // "Secs: 5 000 " loses its trailing blank (no unit text): the hint keeps the full text.
  EXPECT_EQ(frame->Total()->Caption(), S("Total quantity: 500, Secs: 5") + thousands + S("000"));
  EXPECT_EQ(frame->TotalToolTip(), S("Total quantity: 500, Secs: 5") + thousands + S("000 "));
  dialog->QtyFrame()->EdQty()->SetText(S("200"));
  EXPECT_TRUE(frame->Total()->Caption().startsWith(S("Total quantity: 600")));
}

TEST(HiddenElement, GathersZeroNotShownWhenEmptyAndTheValueEntryBlocksIt) {
  TElemRig rig;
  rig.meta.Frames.Hidden = true;
  rig.meta.Frames.OrderValue = true;
  rig.meta.Frames.Price = false;
  rig.secs.Add({"CETS", "AAA", 2, "0.01", 10});
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("AAA"));
  TfrmTransElemHidden* frame = dialog->HiddenFrame();
  TRvsParams empty;
  frame->GatherParams(&empty);
  ASSERT_NE(empty.Find(S("HIDDEN")), nullptr);
  EXPECT_EQ(empty.Get(S("HIDDEN")).AsInt64(), 0);
  EXPECT_FALSE(empty.Find(S("HIDDEN"))->Visible());
  frame->EdHidden()->SetText(S("40"));
  TRvsParams filled;
  frame->GatherParams(&filled);
  EXPECT_EQ(filled.Get(S("HIDDEN")).AsInt64(), 40);
  EXPECT_TRUE(filled.Find(S("HIDDEN"))->Visible());

  // An order entered by value excludes a hidden quantity.
  frame->EdHidden()->Clear();
  dialog->OrderValueFrame()->EdOrderValue()->SetText(S("100000"));
  EXPECT_TRUE(frame->ValueEntryBlocksHidden());
  EXPECT_FALSE(frame->Enabled());
  dialog->OrderValueFrame()->EdOrderValue()->Clear();
  EXPECT_TRUE(frame->Enabled());
}

TEST(HiddenElement, UpdateOrderBalanceSplitsTheRestIntoVisibleAndHidden) {
  struct Case {
    int64_t balance;
    int64_t quantity;
    uint32_t methods;
    const char* entry;
    int64_t visible;
    int64_t hidden; // -1: no HIDDEN (removed, or the list left alone)
  };
  const Case cases[] = {
      {1000, 100, 0x1, "", 100, 900}, {100, 100, 0x2, "", 100, -1},
      {50, 100, 0x1, "", 50, -1},     {1000, 100, 0x00100001, "", 100, -1},
      {1000, 100, 0x4, "", 100, -1},  {1000, 100, 0x1, "V", 100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.balance << "/" << c.quantity << " methods " << c.methods);
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("BALANCE"), Variant(c.balance));
    params.Put(S("QUANTITY"), Variant(c.quantity));
    params.Put(S("VALUEENTRYTYPE"), Variant(S(c.entry)));
    TFakeUlsoPort port;
    port.OrderMethods[S("CETS")] = c.methods;
    TfrmTransElemHidden::UpdateOrderBalance(&params, &port);
    EXPECT_EQ(params.Get(S("QUANTITY")).AsInt64(), c.visible);
    if (c.hidden < 0)
      EXPECT_EQ(params.Find(S("HIDDEN")), nullptr);
    else
      EXPECT_EQ(params.Get(S("HIDDEN")).AsInt64(), c.hidden);
  }
  // A null balance counts as 0: nothing visible is left.
  TRvsParams unknown;
  unknown.Put(S("QUANTITY"), Variant(int64_t(100)));
  TfrmTransElemHidden::UpdateOrderBalance(&unknown, uint32_t(0x1));
  EXPECT_EQ(unknown.Get(S("QUANTITY")).AsInt64(), 0);
  EXPECT_EQ(unknown.Find(S("HIDDEN")), nullptr);
}
