// The price elements in an order dialog over a real securities table: the security's step
// snaps a price on an order-type change (one step further for a buy) and clears it on a new
// security; the entry decimals by the board's order methods; the step question on OK; a
// step that vanishes at the security's decimals; when a price is required; the suggested
// price gathered as PRICEHINT; the captions by quote basis; the information line (accrued
// interest, the futures band); bid, offer and last, and a click that copies one.

#include "Repository/TransElem/zoTransElemPriceAFrame.h"

#include "Base/zoUtils.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TransElemDialog.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

TFixed F(const char* text) {
  return StrToFixed(S(text));
}

} // namespace

TEST(PriceElement, TheStepSnapsOnAnOrderTypeChangeAndANewSecurityClears) {
  struct Case {
    int side; // 0 buy, 1 sell
    bool newSecurity;
    const char* shown; // the edit afterwards
  };
  const Case cases[] = {{0, false, "10.05"}, {1, false, "10.00"}, {0, true, ""}, {1, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " new security " << c.newSecurity);
    TElemRig rig;
    rig.meta.Frames.OrderType = true;
    rig.secs.Add({"CETS", "AAA", 2, "0.05"});
    rig.secs.Add({"CETS", "BBB", 2, "0.05"});
    auto dialog = rig.Open();
    dialog->ChooseSide(c.side);
    dialog->Choose(S("CETS"), S("AAA"));
    TTransNumberEdit* price = dialog->PriceFrame()->EdPrice();
    EXPECT_EQ(price->Precision, 2);
    EXPECT_EQ(price->Increment, F("0.05"));
    price->SetText(S("10.02"));
    if (c.newSecurity)
      dialog->Choose(S("CETS"), S("BBB"));
    else
      dialog->OrderTypeFrame()->SetOrderType(S("M"));
    EXPECT_EQ(price->Text(), S(c.shown));
  }
}

TEST(PriceElement, StepDecimalsTheQuestionAndAVanishingStep) {
  TElemRig rig;
  rig.meta.Frames.OrderType = true;
  // Entry at the step's decimals on a board with bit 20: 0.025 at 3 decimals, the security 2.
  rig.port.OrderMethods[S("STEP")] = 0x100000;
  rig.secs.Add({"STEP", "AAA", 2, "0.025"});
  rig.secs.Add({"CETS", "BBB", 2, "0.05"});
  rig.secs.Add({"CETS", "ZZZ", 2, "0.001"}); // 0 at 2 decimals: no step
  auto dialog = rig.Open();
  TTransNumberEdit* price = dialog->PriceFrame()->EdPrice();
  ScriptedTaskDialogs dialogs;
  TRvsParams params;

  dialog->Choose(S("STEP"), S("AAA"));
  EXPECT_EQ(price->Precision, 3);
  price->SetText(S("10.125"));
  // 1012 on a step of 2 at the security's 2 decimals (ties to even): no question.
  EXPECT_TRUE(dialog->PriceFrame()->Validate(&params));
  EXPECT_TRUE(dialogs.Questions().empty());

  dialog->Choose(S("CETS"), S("BBB"));
  price->SetText(S("10.02"));
  dialogs.Answer(mrYes, S("not a multiple of min. price step"));
  EXPECT_TRUE(dialog->PriceFrame()->Validate(&params));
  dialogs.Answer(mrNo);
  dialog->SetActiveControl(nullptr);
  EXPECT_FALSE(dialog->PriceFrame()->Validate(&params));
  EXPECT_EQ(dialog->ActiveControl(), price);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_TRUE(dialogs.Questions()[1].Text.contains(S("minimum price change step: 0.05")));

  // A step of 0 at the decimals: no snapping, no clearing, no question.
  dialog->Choose(S("CETS"), S("ZZZ"));
  price->SetText(S("10.015"));
  dialog->OrderTypeFrame()->SetOrderType(S("W"));
  EXPECT_EQ(price->Text(), S("10.015"));
  EXPECT_TRUE(dialog->PriceFrame()->Validate(&params));
  EXPECT_EQ(dialogs.Questions().size(), 2u);

  // The local rule "PRICE" decides after the step; a refusal keeps the dialog open.
  rig.secs.Rule("CETS", "BBB", "PRICE");
  dialog->Choose(S("CETS"), S("BBB"));
  price->SetText(S("10.05"));
  rig.port.Refuse << S("PRICE");
  EXPECT_FALSE(dialog->PriceFrame()->Validate(&params));
  ASSERT_FALSE(rig.port.Checked.isEmpty());
  EXPECT_EQ(rig.port.Checked.last(), S("PRICE=10.05"));
}

TEST(PriceElement, APriceIsRequiredUnlessAMarketOrderNeedsNone) {
  struct Case {
    TRvsMarketType market;
    const char* orderType;
    bool accepted;
  };
  const Case cases[] = {{mktCurrency, "L", false},
                        {mktCurrency, "M", false},
                        {mktGko, "L", false},
                        {mktGko, "M", true},
                        {mktDeposits, "M", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "market " << int(c.market) << " " << c.orderType);
    TElemRig rig(TRvsMarketTypes(1u << c.market));
    rig.meta.Frames.OrderType = true;
    rig.secs.Add({"CETS", "AAA", 2, "0.05"});
    auto dialog = rig.Open();
    dialog->Choose(S("CETS"), S("AAA"));
    dialog->OrderTypeFrame()->SetOrderType(S(c.orderType));
    TfrmTransElemPriceA* frame = dialog->PriceFrame();
    EXPECT_EQ(frame->InputAccepted(), c.accepted);
    // A market order of a GKO or deposits market has no price at all.
    EXPECT_EQ(frame->Enabled(), !c.accepted);
    frame->EdPrice()->SetText(S("10.05"));
    EXPECT_TRUE(frame->InputAccepted());
  }
}

TEST(PriceElement, GathersAnExactPriceOrTheSuggestedOne) {
  TElemRig rig;
  rig.secs.Add({"CETS", "AAA", 2, "0.05"});
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("AAA"));
  TTransNumberEdit* price = dialog->PriceFrame()->EdPrice();
  price->SetText(S("92.35"));
  TRvsParams exact;
  dialog->PriceFrame()->GatherParams(&exact);
  ASSERT_TRUE(VarIsFixed(exact.Get(S("PRICE"))));
  EXPECT_EQ(VarToFixed(exact.Get(S("PRICE"))), F("92.35"));

  // The greyed suggestion, with the user's separators: PRICEHINT without the thousands.
  const FormatSettings& settings = EngineFormatSettings();
  price->Clear();
  price->SetPrompt(S("1") + settings.ThousandSeparator + S("234") + settings.DecimalSeparator +
                   S("50"));
  TRvsParams hinted;
  dialog->PriceFrame()->GatherParams(&hinted);
  EXPECT_EQ(hinted.Find(S("PRICE")), nullptr);
  EXPECT_EQ(VarToStr(hinted.Get(S("PRICEHINT"))), S("1234") + settings.DecimalSeparator + S("50"));
}

TEST(PriceElement, TheCounterpartyPriceOrAnOrderValueDisablesAndEmptiesThePrice) {
  TElemRig rig;
  rig.meta.Frames.CpPrice = true;
  rig.meta.Frames.OrderValue = true;
  rig.secs.Add({"CETS", "AAA", 2, "0.05"});
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("AAA"));
  TfrmTransElemPriceA* frame = dialog->PriceFrame();
  frame->EdPrice()->SetText(S("10.05"));
  dialog->CpPriceFrame()->Check()->SetChecked(true);
  EXPECT_FALSE(frame->Enabled());
  EXPECT_TRUE(frame->EdPrice()->Text().isEmpty());
  dialog->CpPriceFrame()->Check()->SetChecked(false);
  EXPECT_TRUE(frame->Enabled());
  frame->EdPrice()->SetText(S("10.05"));
  // The order value is disabled while a price is entered; entered first, it wins.
  EXPECT_FALSE(dialog->OrderValueFrame()->Enabled());
  frame->EdPrice()->Clear();
  EXPECT_TRUE(dialog->OrderValueFrame()->Enabled());
  dialog->OrderValueFrame()->EdOrderValue()->SetText(S("5000"));
  EXPECT_FALSE(frame->Enabled());
}

TEST(PriceElement, CaptionsAndTheInformationLine) {
  TElemRig rig;
  rig.port.OrderMethods[S("PCT")] = 0x100000;
  rig.secs.Add({"CETS", "MON", 2, "0.01"});
  rig.secs.Add({"CETS", "BND", 2, "0.01", 1, "F", "1000", "12.34"});
  rig.secs.Add({"PCT", "BND", 2, "0.01", 1, "F", "1000", "12.34"});
  auto dialog = rig.Open();
  TfrmTransElemPriceA* frame = dialog->PriceFrame();
  dialog->Choose(S("CETS"), S("MON"));
  EXPECT_EQ(frame->PriceLabel()->Caption(), S("Price:"));
  EXPECT_TRUE(frame->Accrued()->Caption().isEmpty());
  dialog->Choose(S("CETS"), S("BND"));
  EXPECT_EQ(frame->PriceLabel()->Caption(), S("Price, %"));
  EXPECT_EQ(frame->Accrued()->Caption(),
            S("Accrued: 12") + EngineFormatSettings().DecimalSeparator + S("34"));
  dialog->Choose(S("PCT"), S("BND"));
  EXPECT_EQ(frame->PriceLabel()->Caption(), S("Price:"));
}

TEST(PriceElement, TheFuturesBandIsShownAsTheInformationLine) {
  TElemRig rig(TRvsMarketTypes(1u << mktFO));
  TElemSecurities::TSec future{"FUT", "SIH7", 2, "1"};
  future.Limit = "5";
  future.PrevSettle = "100";
  rig.secs.Add(future);
  auto dialog = rig.Open();
  dialog->Choose(S("FUT"), S("SIH7"));
  const QChar point = EngineFormatSettings().DecimalSeparator;
  EXPECT_EQ(dialog->PriceFrame()->Accrued()->Caption(),
            S("Accrued: 95") + point + S("00 - 105") + point + S("00"));
}

TEST(PriceElement, BestPricesHideLastAndAClickCopiesAPrice) {
  TElemRig rig;
  TElemSecurities::TSec sec{"CETS", "AAA", 2, "0.01"};
  sec.Bid = "92.10";
  sec.Offer = "92.20";
  sec.Last = "92.15";
  rig.secs.Add(sec);
  rig.secs.Add({"CETS", "NOQ", 2, "0.01"});
  auto dialog = rig.Open();
  TfrmTransElemPriceA* frame = dialog->PriceFrame();
  dialog->Choose(S("CETS"), S("AAA"));
  const QChar point = EngineFormatSettings().DecimalSeparator;
  EXPECT_EQ(frame->LbBid()->Caption(), S("92") + point + S("10"));
  EXPECT_TRUE(frame->LbBid()->Visible() && frame->LbOffer()->Visible() &&
              frame->LbLast()->Visible());
  frame->SetHideLast(true);
  EXPECT_FALSE(frame->LbLast()->Visible());
  EXPECT_FALSE(frame->LastCaption()->Visible());
  EXPECT_TRUE(frame->LbBid()->Visible() && frame->LbOffer()->Visible());
  frame->LbOffer()->Click();
  EXPECT_EQ(frame->EdPrice()->FixedValue(), F("92.20"));
  frame->SetHidePriceInfo(true);
  EXPECT_FALSE(frame->LbBid()->Visible());
  frame->SetHidePriceInfo(false);
  dialog->Choose(S("CETS"), S("NOQ"));
  EXPECT_FALSE(frame->LbBid()->Visible());
}
