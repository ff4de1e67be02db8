// The value elements: the interface model's exact value of an order by quote basis with
// accrued interest, and its inverse to a price on the step grid and to a lot count; the value
// frame following the quantity, the hidden part and the price (or the counterparty price);
// the button's direction; the conversions written back into the quantity and price frames;
// the rule that leaves the price out; an entered order value that excludes price and
// quantity.

#include "Repository/TransElem/zoTransElemValueFrame.h"

#include "Core/Session/zoTarvoIface.h"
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

TFixed F(const char* text) {
  return StrToFixed(S(text));
}

} // namespace

TEST(OrderValue, TheInterfaceModelValuesAnOrderExactly) {
  struct Case {
    TElemSecurities::TSec sec;
    int64_t lots;
    const char* price;
    TValueCalculationRule rule;
    const char* value;
  };
  const Case cases[] = {
      {{"CETS", "MON", 2, "0.01", 100}, 3, "50", vcrIncludePrice, "15000.00"},
      {{"CETS", "BND", 2, "0.01", 1, "F", "1000"}, 10, "99.5", vcrIncludePrice, "9950.00"},
      {{"CETS", "ACR", 2, "0.01", 1, "F", "1000", "1.25"}, 10, "99.5", vcrIncludePrice, "9962.50"},
      {{"CETS", "ABS", 2, "0.01", 1, "A", "1000"}, 4, "2500", vcrIncludePrice, "10.00"},
      {{"CETS", "EXC", 2, "0.01", 10, nullptr, "1000"}, 2, "99", vcrExcludePrice, "20000.00"},
      // Two lots of 1 000 at 92.5025: the value rounded to kopecks, half up.
      {{"CETS", "USD", 4, "0.0025", 1000}, 2, "92.50025", vcrIncludePrice, "185000.50"},
  };
  TElemRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sec.Code);
    TRvsRecord* sec = rig.secs.Add(c.sec);
    const TFixed value =
        TTarvoIface::QuantityToValue(sec, c.lots, F(c.price), TDateTime(), QString(), c.rule);
    EXPECT_EQ(FixedToStr(value), S(c.value));
  }
  EXPECT_TRUE(FixedIsZero(
      TTarvoIface::QuantityToValue(nullptr, 2, F("1"), TDateTime(), QString(), vcrIncludePrice)));
}

TEST(OrderValue, AValueTurnsIntoAPriceOnTheStepAndIntoWholeLots) {
  TElemRig rig;
  TRvsRecord* sec = rig.secs.Add({"CETS", "MON", 2, "0.05", 100});
  TRvsRecord* bond = rig.secs.Add({"CETS", "BND", 2, "0.01", 1, "F", "1000", "1.25"});
  struct PriceCase {
    TRvsRecord* sec;
    const char* value;
    int64_t lots;
    const char* price;
  };
  const PriceCase prices[] = {
      {sec, "15000", 3, "50"},                                      // exactly
      {sec, "15010", 3, "50"},                                      // 50.05 would be 15015
      {sec, "15015.004", 3, "50.05"}, {bond, "9962.5", 10, "99.5"}, // accrued interest counted
      {sec, "15000", 0, "0"},                                       // no lots, no price
  };
  for (const PriceCase& c : prices) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TTarvoIface::ValueToPrice(c.sec, F(c.value), c.lots, TDateTime(), QString(),
                                        vcrIncludePrice),
              F(c.price));
  }
  struct LotsCase {
    TRvsRecord* sec;
    const char* value;
    const char* price;
    int64_t lots;
  };
  const LotsCase lots[] = {
      {sec, "15000", "50", 3}, {sec, "19999.99", "50", 3},   {sec, "20000.004", "50", 4},
      {sec, "4999", "50", 0},  {bond, "9962.5", "99.5", 10},
  };
  for (const LotsCase& c : lots) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TTarvoIface::ValueToQuantity(c.sec, F(c.value), F(c.price), TDateTime(), QString(),
                                           vcrIncludePrice),
              c.lots);
  }
}

TEST(ValueElement, FollowsTheQuantityTheHiddenPartAndThePrice) {
  TElemRig rig;
  rig.meta.Frames.Hidden = true;
  rig.meta.Frames.Value = true;
  rig.secs.Add({"CETS", "MON", 2, "0.05", 100});
  auto dialog = rig.Open();
  TfrmTransElemValue* frame = dialog->ValueFrame();
  // The price first: the button computes the quantity, and stays so once both are entered.
  dialog->PriceFrame()->EdPrice()->SetText(S("50"));
  dialog->QtyFrame()->EdQty()->SetText(S("3"));
  // Without a security there is no value.
  EXPECT_TRUE(frame->EdValue()->Text().isEmpty());
  dialog->Choose(S("CETS"), S("MON"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("15000"));
  EXPECT_EQ(frame->EdValue()->Text(), S("15000.00"));
  // An iceberg of 5 visible and 15 hidden lots values 20 lots.
  dialog->QtyFrame()->EdQty()->SetText(S("5"));
  dialog->HiddenFrame()->EdHidden()->SetText(S("15"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("100000"));
  // "-> qty" with a price: the visible part of the lots the value buys.
  frame->UpdateControlsState();
  EXPECT_FALSE(frame->CalculateValueToPrice);
  frame->EdValue()->SetText(S("150000"));
  frame->UpdateControlsState();
  EXPECT_TRUE(frame->ValueToQtyButton()->EffectivelyEnabled());
  frame->ValueToQtyButton()->Click();
  EXPECT_EQ(dialog->QtyFrame()->EdQty()->Text(), S("15"));
  EXPECT_EQ(dialog->HiddenFrame()->EdHidden()->Text(), S("15"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("150000"));
  EXPECT_EQ(dialog->ActiveControl(), dialog->QtyFrame()->EdQty());
}

TEST(ValueElement, TheButtonComputesWhatIsMissing) {
  TElemRig rig;
  rig.meta.Frames.Value = true;
  rig.secs.Add({"CETS", "MON", 2, "0.05", 100});
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("MON"));
  TfrmTransElemValue* frame = dialog->ValueFrame();
  TTransNumberEdit* price = dialog->PriceFrame()->EdPrice();
  TTransNumberEdit* qty = dialog->QtyFrame()->EdQty();
  frame->UpdateControlsState();
  EXPECT_FALSE(frame->EdValue()->Enabled());
  EXPECT_FALSE(frame->ValueToQtyButton()->Enabled());

  // A quantity without a price: "-> price".
  qty->SetText(S("3"));
  frame->UpdateControlsState();
  EXPECT_TRUE(frame->CalculateValueToPrice);
  EXPECT_EQ(frame->ValueToQtyButton()->Caption(), S("-> price"));
  EXPECT_TRUE(frame->EdValue()->Enabled());
  frame->EdValue()->SetText(S("15010"));
  frame->UpdateControlsState();
  frame->ValueToQtyButton()->Click();
  EXPECT_EQ(price->FixedValue(), F("50"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("15000"));

  // A price without a quantity: "-> qty".
  qty->Clear();
  frame->UpdateControlsState();
  EXPECT_FALSE(frame->CalculateValueToPrice);
  EXPECT_EQ(frame->ValueToQtyButton()->Caption(), S("-> qty"));
  EXPECT_EQ(frame->ValueToQtyButton()->Hint, S("Calculate quantity from value"));

  // A typed value left for another control gives way to the computed one.
  qty->SetText(S("2"));
  dialog->ControlFocused(frame->EdValue());
  frame->EdValue()->SetText(S("777"));
  dialog->ControlFocused(price);
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("10000"));
}

TEST(ValueElement, TheCounterpartyPriceStandsInForAnEmptyPrice) {
  TElemRig rig;
  rig.meta.Frames.Value = true;
  rig.meta.Frames.CpPrice = true;
  TElemSecurities::TSec sec{"CETS", "MON", 2, "0.05", 100};
  sec.CounterPrice = "50";
  rig.secs.Add(sec);
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("MON"));
  dialog->QtyFrame()->EdQty()->SetText(S("3"));
  TfrmTransElemValue* frame = dialog->ValueFrame();
  EXPECT_TRUE(frame->EdValue()->Text().isEmpty());
  dialog->CpPriceFrame()->Check()->SetChecked(true);
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("15000"));
  // A suggested price counts like an entered one.
  dialog->CpPriceFrame()->Check()->SetChecked(false);
  dialog->PriceFrame()->EdPrice()->SetPrompt(S("40"));
  dialog->QtyFrame()->EdQty()->SetText(S("2"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("8000"));
}

TEST(ValueElement, WithoutThePriceAChangedPriceChangesNothing) {
  TElemRig rig;
  rig.meta.Frames.Value = true;
  rig.secs.Add({"CETS", "BND", 2, "0.01", 10, nullptr, "1000"});
  auto dialog = rig.Open();
  TfrmTransElemValue* frame = dialog->ValueFrame();
  frame->CalculationRule = vcrExcludePrice;
  dialog->Choose(S("CETS"), S("BND"));
  dialog->QtyFrame()->EdQty()->SetText(S("2"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("20000"));
  frame->EdValue()->SetText(S("1"));
  dialog->PriceFrame()->EdPrice()->SetText(S("99"));
  EXPECT_EQ(frame->EdValue()->FixedValue(), F("1"));
}

TEST(ValueElement, AnEnteredOrderValueExcludesPriceAndQuantity) {
  TElemRig rig;
  rig.meta.Frames.Value = true;
  rig.meta.Frames.OrderValue = true;
  rig.secs.Add({"CETS", "MON", 2, "0.05", 100});
  rig.secs.Rule("CETS", "MON", "VALUE");
  auto dialog = rig.Open();
  dialog->Choose(S("CETS"), S("MON"));
  TfrmTransElemOrderValue* entry = dialog->OrderValueFrame();
  entry->EdOrderValue()->SetText(S("123456.78"));
  EXPECT_FALSE(dialog->PriceFrame()->Enabled());
  EXPECT_FALSE(dialog->QtyFrame()->Enabled());
  EXPECT_EQ(dialog->ValueFrame()->EdValue()->FixedValue(), F("123456.78"));
  TRvsParams params;
  dialog->GatherParams(&params);
  ASSERT_TRUE(VarIsFixed(params.Get(S("ORDERVALUE"))));
  EXPECT_EQ(VarToFixed(params.Get(S("ORDERVALUE"))), F("123456.78"));
  EXPECT_EQ(params.Find(S("PRICE")), nullptr);
  EXPECT_EQ(params.Find(S("QUANTITY")), nullptr);
  EXPECT_TRUE(entry->Validate(&params));
  EXPECT_EQ(rig.port.Checked.join(u','), S("VALUE=123456.78"));
  // A board without all the frame's order methods disables the entry.
  entry->OrderMethods = 0x80;
  entry->UpdateControlsState();
  EXPECT_FALSE(entry->Enabled());
  EXPECT_TRUE(entry->EdOrderValue()->Text().isEmpty());
}
