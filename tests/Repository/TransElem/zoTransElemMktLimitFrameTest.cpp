// The order-condition radio frames over a board's order methods: the letters they show and
// gather, the enabling table across the order type, remainder and price-mode frames, the
// re-selection of a check that becomes disabled, and the price limit type.

#include "Repository/TransElem/zoTransElemMktLimitFrame.h"

#include "Platform/Rtl/Exception.h"
#include "Repository/TransElem/zoTransElemImmCancelFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitVWAPFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitWLIMFrame.h"
#include "Repository/TransElem/zoTransElemSplitFlagFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/ElementPort.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestElements;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

struct TConditionFixture : ::testing::Test {
  TConditionFixture() { data.Board("CETS", "Main").Board("ZERO", "No restrictions"); }
  std::unique_ptr<TdlgTestElements> Open(TDialogMode mode = dmEnter) {
    auto dialog = meta.Open(&data.store, mode);
    TRvsParams none;
    dialog->RestoreParams(&none);
    return dialog;
  }
  // The dialog's board (its order methods from the port).
  void Board(TdlgTestElements& dialog, const char* board) {
    dialog.BoardChanged(data.boards.Table()->Find({Variant(S(board))}));
  }
  QString Gathered(TdlgTestElements& dialog, const char* name) {
    TRvsParams params;
    dialog.GatherParams(&params);
    return VarToStr(params.Get(S(name)));
  }

  tt_test::TElementStore data;
  tt_test::TElementPort port;
  bool showBoc = true;
  TfrmTransElemMktLimitVWAP* type = nullptr;
  TfrmTransElemImmCancel* remainder = nullptr;
  TfrmTransElemSplitFlag* priceMode = nullptr;
  tt_test::TElementDialogMeta meta{&port, [this](TdlgTestElements& dialog) {
                                     type = dialog.Add<TfrmTransElemMktLimitVWAP>();
                                     remainder = dialog.Add<TfrmTransElemImmCancel>();
                                     remainder->ShowBOC = showBoc;
                                     priceMode = dialog.Add<TfrmTransElemSplitFlag>();
                                   }};
};

QString EnabledButtons(TTransGroupBox* group) {
  QString out;
  for (TTransRadioButton* button : group->Buttons())
    out += button->Enabled() ? u'1' : u'0';
  return out;
}

TEST_F(TConditionFixture, ButtonsFollowTheBoardAndTheOrderType) {
  struct Case {
    const char* name;
    uint32_t methods;
    uint32_t methods2;
    int typeIndex; // checked order type: 0 limit, 1 market, 2 weighted-average
    TRvsMarketTypes markets;
    const char* typeButtons;      // limit, market, weighted-average
    const char* remainderButtons; // queue, withdraw, immediately or cancel, book or cancel
    const char* priceButtons;     // split, one price
  };
  const TRvsMarketTypes currency = 1u << mktCurrency;
  const TRvsMarketTypes equities = 1u << mktEquities;
  const Case cases[] = {
      {"no restrictions", 0, 0, 0, currency, "111", "1111", "11"},
      {"market only", 0x1, 0, 1, currency, "010", "0000", "00"},
      {"limit with every remainder", 0x2 | 0x2000 | 0x20 | 0x200, 0x1, 0, currency, "100", "1111",
       "00"},
      {"market order", 0x3 | 0x2000 | 0x20 | 0x200 | 0x80 | 0x100, 0x1, 1, currency, "110", "1010",
       "10"},
      {"weighted-average on currency", 0x01000003 | 0x2000 | 0x80, 0, 2, currency, "111", "0000",
       "00"},
      {"weighted-average on equities", 0x01000003 | 0x2000 | 0x80, 0, 2, equities, "111", "1000",
       "01"},
      {"no board for book or cancel", 0x2 | 0x20, 0, 0, currency, "100", "0100", "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.OrderMethods[S("CETS")] = c.methods;
    port.OrderMethods2[S("CETS")] = c.methods2;
    port.Markets = c.markets;
    auto dialog = Open();
    Board(*dialog, "CETS");
    type->MktLimit()->SetItemIndex(c.typeIndex);
    EXPECT_EQ(EnabledButtons(type->MktLimit()), S(c.typeButtons));
    EXPECT_EQ(EnabledButtons(remainder->ImmCancel()), S(c.remainderButtons));
    EXPECT_EQ(EnabledButtons(priceMode->SplitFlag()), S(c.priceButtons));
  }
}

TEST_F(TConditionFixture, ADisabledCheckMovesOnAndNoneCheckedStaysBlank) {
  port.OrderMethods[S("CETS")] = 0x1;
  auto dialog = Open();
  // Nothing checked: the blank letters.
  EXPECT_EQ(Gathered(*dialog, "MKTLIMIT"), S(" "));
  EXPECT_EQ(Gathered(*dialog, "IMMCANCEL"), S(" "));
  EXPECT_EQ(Gathered(*dialog, "SPLITFLAG"), S(" "));
  type->OptionLimit()->SetChecked(true);
  EXPECT_EQ(Gathered(*dialog, "MKTLIMIT"), S("L"));
  // A market-only board: the limit check moves to Market.
  Board(*dialog, "CETS");
  EXPECT_TRUE(type->OptionMarket()->Checked());
  EXPECT_EQ(Gathered(*dialog, "MKTLIMIT"), S("M"));
  // A switch of the dialog works like a board bit: with Market off the check moves on to the
  // next enabled button.
  Board(*dialog, "ZERO");
  type->SetMarketEnabled(false);
  EXPECT_FALSE(type->OptionMarket()->Enabled());
  EXPECT_TRUE(type->OptionWaPrice()->Checked());

  // Withdraw checked, then a market order: the check moves to immediately or cancel.
  type->SetMarketEnabled(true);
  remainder->OptionWithdraw()->SetChecked(true);
  EXPECT_EQ(Gathered(*dialog, "IMMCANCEL"), S("W"));
  type->OptionMarket()->SetChecked(true);
  EXPECT_FALSE(remainder->OptionWithdraw()->Enabled());
  EXPECT_EQ(Gathered(*dialog, "IMMCANCEL"), S("N"));
}

TEST_F(TConditionFixture, LettersAreShownAndGatheredAndAMismatchedGroupRaises) {
  struct Case {
    const char* shown;
    const char* type;
    const char* remainder;
    const char* priceMode;
  };
  const Case cases[] = {
      {"M", "M", " ", " "},
      {"W", "W", "W", "S"},
      {"L", "L", "B", "O"},
      {"X", "L", "B", "O"},
  };
  auto dialog = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TRvsParams params;
    params.Put(S("MKTLIMIT"), Variant(S(c.shown)));
    if (QString(S(c.remainder)) != u" ")
      params.Put(S("IMMCANCEL"), Variant(S(c.remainder)));
    if (QString(S(c.priceMode)) != u" ")
      params.Put(S("SPLITFLAG"), Variant(S(c.priceMode)));
    dialog->RestoreParams(&params);
    EXPECT_EQ(Gathered(*dialog, "MKTLIMIT"), S(c.type));
  }
  EXPECT_EQ(Gathered(*dialog, "IMMCANCEL"), S("B"));
  EXPECT_EQ(Gathered(*dialog, "SPLITFLAG"), S("O"));

  // Without book or cancel the group has three buttons; a fourth letter is just unknown.
  showBoc = false;
  auto plain = Open();
  EXPECT_EQ(plain->FindFrame<TfrmTransElemImmCancel>()->OptionBookCancel(), nullptr);
  EXPECT_EQ(remainder->ImmCancel()->Buttons().size(), 3u);
  TRvsParams boc;
  boc.Put(S("IMMCANCEL"), Variant(S("B")));
  plain->RestoreParams(&boc);
  EXPECT_EQ(Gathered(*plain, "IMMCANCEL"), S(" "));

  // A group whose buttons and letters disagree is a design fault.
  remainder->ImmCancel()->AddButton(S("OptionExtra"), S("Extra"));
  TRvsParams queue;
  queue.Put(S("IMMCANCEL"), Variant(S("W")));
  EXPECT_EQ(tt_test::ErrorText([&] { remainder->DisplayParams(&queue); }),
            "Choice number mismatch for groupbox control ImmCancel");
}

TEST_F(TConditionFixture, OnlyNewOrdersAndPacketEntriesChangeTheConditions) {
  for (const TDialogMode mode : {dmEnter, dmPacket, dmEdit, dmAccept, dmAmend}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto dialog = Open(mode);
    const bool editable = mode == dmEnter || mode == dmPacket;
    EXPECT_EQ(type->Enabled(), editable);
    EXPECT_EQ(type->OptionLimit()->Enabled(), editable);
    EXPECT_EQ(remainder->OptionQueue()->Enabled(), editable);
    EXPECT_EQ(priceMode->OptionSplit()->Enabled(), editable);
  }
}

TEST(PriceLimitType, AverageMakesALimitOrderWAndFollowsTheBoard) {
  tt_test::TElementStore data;
  data.Board("CETS", "Main").Board("PLN", "Plain");
  tt_test::TElementPort port;
  port.OrderMethods[S("CETS")] = 0x01000003;
  port.OrderMethods[S("PLN")] = 0x3;
  TfrmTransElemMktLimitWLIM* frame = nullptr;
  const tt_test::TElementDialogMeta meta(
      &port, [&](TdlgTestElements& dialog) { frame = dialog.Add<TfrmTransElemMktLimitWLIM>(); });
  auto dialog = meta.Open(&data.store);
  dialog->BoardChanged(data.boards.Table()->Find({Variant(S("CETS"))}));
  auto gathered = [&] {
    TRvsParams params;
    dialog->GatherParams(&params);
    return VarToStr(params.Get(S("MKTLIMIT")));
  };
  // "W" leaves the type group as it is and checks Average.
  TRvsParams shown;
  shown.Put(S("MKTLIMIT"), Variant(S("W")));
  dialog->RestoreParams(&shown);
  EXPECT_EQ(frame->MktLimit()->ItemIndex(), -1);
  EXPECT_TRUE(frame->OptionAverage()->Checked());
  frame->OptionLimit()->SetChecked(true);
  EXPECT_TRUE(frame->OptionAverage()->Enabled());
  EXPECT_EQ(gathered(), S("W"));
  // A market order: the price limit buttons go off and back to Absolute.
  frame->OptionMarket()->SetChecked(true);
  EXPECT_FALSE(frame->OptionAverage()->Enabled());
  EXPECT_TRUE(frame->OptionAbsolute()->Checked());
  EXPECT_EQ(gathered(), S("M"));
  // A board without bit 24, or the switch off: a limit order has no price limit type.
  frame->OptionLimit()->SetChecked(true);
  frame->OptionAverage()->SetChecked(true);
  dialog->BoardChanged(data.boards.Table()->Find({Variant(S("PLN"))}));
  EXPECT_FALSE(frame->OptionAverage()->Enabled());
  EXPECT_EQ(gathered(), S("L"));
  dialog->BoardChanged(data.boards.Table()->Find({Variant(S("CETS"))}));
  EXPECT_TRUE(frame->OptionAverage()->Enabled());
  frame->SetWLIMEnabled(false);
  EXPECT_FALSE(frame->OptionAverage()->Enabled());
  EXPECT_FALSE(frame->OptionAbsolute()->Enabled());
}

} // namespace
