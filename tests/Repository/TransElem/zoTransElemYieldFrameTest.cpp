// The weighted-average price, yield and discount elements in a dialog without windows, beside
// the real price and market/limit frames over real store tables: the WA price shown, copied
// and overriding the price, its enabling by board bit 24 and the order type; the yield asked
// 200 ms after the last edit, of the cache first, the answer filling the price without
// starting the timers again, an answer after the dialog has gone; the discount limits.

#include "Repository/TransElem/zoTransElemYieldFrame.h"
#include "Repository/TransElem/zoTransElemDiscountFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "Repository/TransElem/zoTransElemPriceFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"

#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/LoadingUlsoPort.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

namespace {

using tt_test::OpenElemTest;
using tt_test::TElemTestMeta;

// Parsing from text gives decimals such as 98.7654 to the tests without passing through a binary
// double, so they can be compared with EXPECT_EQ.
TFixed F(const char* text) {
  return StrToFixed(QString::fromLatin1(text));
}

// BOARDS, SECURITIES (a bond with a WA price, one without) and the answers' table YIELD.
struct TBondRig {
  // Members are destroyed in reverse order, so the store must stay ahead of the tables that refer
  // to it, and the port ahead of the meta that keeps its address.
  TRvsStore store{QStringLiteral("IFACE")};
  tt_test::TFixtureTable boards{store, "BOARDS"};
  tt_test::TFixtureTable securities{store, "SECURITIES"};
  tt_test::TFixtureTable yields{store, "YIELD"};
  tt_test::TLoadingUlsoPort port;
  TTarvoIface model;
  std::unique_ptr<TElemTestMeta> meta;
  std::unique_ptr<tt_test::TdlgElemTest> dialog;

  // The default mask has only bit 24 set, which is enough for the WA price box to be enabled; a
  // test passes another mask to take that bit away.
  explicit TBondRig(uint32_t methods = 1u << 24) {
    RegisterFixedVariantType();
    // The store and the element market are set before the dialog opens, because the frames are
    // built on that shared registration. It holds a pointer to this rig's model, so only one rig
    // may live at a time.
    model.Store = &store;
    TfrmBaseTransElem::SetElementMarket(&model, TRvsMarketTypes(1u << mktCurrency));
    boards.Chars("BOARDID", 4).Key("BOARDID").Row({"TQOB"});
    securities.Chars("SECBOARD", 4).Chars("SECCODE", 12).Column("DECIMALS", dtInteger);
    securities.Chars("QUOTEBASIS", 1).Column("WAPRICE", dtFixed).Column("SETTLEDATE", dtDate);
    securities.Key("SECBOARD,SECCODE");
    // Values follow the order in which the columns were declared: board, code, decimals, quote
    // basis, WA price, settle date. Row 0 is the bond that the dialog starts with; row 1 differs
    // in its code and its null WA price.
    securities.Row(
        {"TQOB", "BOND", 4, "F", VarFixedCreate(F("98.7654")), Variant(EncodeDate(2027, 1, 4))});
    securities.Row({"TQOB", "NOWA", 4, "F", Variant::Null(), Variant(EncodeDate(2027, 1, 4))});
    yields.Chars("SECBOARD", 4).Chars("SECCODE", 12).Column("TRADEDATE", dtDate);
    yields.Column("PRICE", dtFixed).Column("YIELD", dtFixed);
    port.OrderMethods[QStringLiteral("TQOB")] = methods;
    // The accessors below look frames up by type, so a frame left out here could not be found by
    // them.
    meta = std::make_unique<TElemTestMeta>(&port, [](TdlgBaseKQ& d) {
      d.Add<TfrmTransElemMktLimit>();
      d.Add<TfrmTransElemPrice>();
      d.Add<TfrmTransElemWaPrice>();
      d.Add<TfrmTransElemYield>();
    });
    dialog = OpenElemTest(*meta, dmEnter, &store);
    // The board comes first and then the security, as the security row belongs to that board.
    dialog->BoardChanged(boards.At(0));
    dialog->SecurityChanged(securities.At(0));
  }
  // The dialog goes first, while the model it was opened with is still registered; then the
  // registration is cleared so that it does not point to a destroyed model.
  ~TBondRig() {
    dialog.reset();
    TfrmBaseTransElem::SetElementMarket(nullptr, 0);
  }
  TBondRig(const TBondRig&) = delete;
  TBondRig& operator=(const TBondRig&) = delete;

  TTransNumberEdit* Price() const { return dialog->FindFrame<TfrmTransElemPrice>()->EdPrice(); }
  TfrmTransElemYield* Yield() const { return dialog->FindFrame<TfrmTransElemYield>(); }
  TfrmTransElemWaPrice* Wa() const { return dialog->FindFrame<TfrmTransElemWaPrice>(); }
  TfrmTransElemMktLimit* Kind() const { return dialog->FindFrame<TfrmTransElemMktLimit>(); }
  // Adds an answer for BOND with the trade date equal to the bond's settle date, the same date the
  // yield request carries. It does not complete a pending load: a test calls FinishLoad for that,
  // or adds the row beforehand so that it serves as the cache.
  void Answer(const char* price, const char* yield) {
    yields.Row({"TQOB", "BOND", Variant(EncodeDate(2027, 1, 4)), VarFixedCreate(F(price)),
                VarFixedCreate(F(yield))});
  }
};

TEST(WaPriceElement, ShowsCopiesAndOverridesThePrice) {
  TBondRig rig;
  EXPECT_EQ(rig.Wa()->lbWaPrice()->Caption(), QStringLiteral("98.7654"));
  ASSERT_TRUE(rig.Wa()->WaPrice()->EffectivelyEnabled());
  rig.Wa()->lbWaPrice()->Click();
  EXPECT_EQ(rig.Price()->FixedValue(), F("98.7654"));

  // By the WA price: the price is overridden and the entry type is W.
  rig.Wa()->WaPrice()->SetChecked(true);
  EXPECT_FALSE(rig.Price()->EffectivelyEnabled());
  TRvsParams byWa;
  rig.dialog->GatherParams(&byWa);
  EXPECT_EQ(byWa.Get(QStringLiteral("PRICEYIELDENTERTYPE")).AsString(), QStringLiteral("W"));
  EXPECT_EQ(byWa.Find(QStringLiteral("PRICE")), nullptr);
  // A click does not reach a disabled price.
  rig.Wa()->lbWaPrice()->Click();
  // The first click had put 98.7654 here, so this shows both that the override left no valid price
  // behind and that the second click did not bring it back.
  EXPECT_FALSE(rig.Price()->Valid());
  rig.Wa()->WaPrice()->SetChecked(false);
  EXPECT_TRUE(rig.Price()->EffectivelyEnabled());
  TRvsParams byPrice;
  rig.dialog->GatherParams(&byPrice);
  EXPECT_EQ(byPrice.Get(QStringLiteral("PRICEYIELDENTERTYPE")).AsString(), QStringLiteral("P"));

  // A shown W checks the box; a security without a WA price shows "-".
  TRvsParams shown;
  shown.Put(QStringLiteral("PRICEYIELDENTERTYPE"), Variant(QStringLiteral("W")));
  rig.dialog->RestoreParams(&shown);
  EXPECT_TRUE(rig.Wa()->WaPrice()->Checked());
  // Row 1 has a null WA price.
  rig.dialog->SecurityChanged(rig.securities.At(1));
  EXPECT_EQ(rig.Wa()->lbWaPrice()->Caption(), QStringLiteral("-"));
}

TEST(WaPriceElement, EnabledWithBoardBit24UnlessTheOrderIsMarket) {
  {
    // Mask 0x3 has bits 0 and 1 but not bit 24. The inner block ends this rig before the next one
    // starts, since its destructor clears the shared market registration.
    TBondRig rig(0x3);
    EXPECT_FALSE(rig.Wa()->WaPrice()->EffectivelyEnabled());
  }
  TBondRig rig(0x3 | (1u << 24));
  rig.Wa()->WaPrice()->SetChecked(true);
  rig.Kind()->OptionMarket()->SetChecked(true);
  EXPECT_FALSE(rig.Wa()->WaPrice()->EffectivelyEnabled());
  // Choosing a market order also unchecks the box, so a WA price entry does not survive behind a
  // disabled control.
  EXPECT_FALSE(rig.Wa()->WaPrice()->Checked());
  rig.Kind()->OptionLimit()->SetChecked(true);
  EXPECT_TRUE(rig.Wa()->WaPrice()->EffectivelyEnabled());
}

TEST(YieldElement, AskedAfterTheLastEditAndTheAnswerFillsThePrice) {
  TBondRig rig;
  TfrmTransElemYield* yield = rig.Yield();
  ASSERT_FALSE(yield->FrameDisabled());
  yield->edYield()->SetText(QStringLiteral("7.5"));
  ASSERT_TRUE(yield->UpdateTimer() && yield->UpdateTimer()->isActive());
  EXPECT_EQ(yield->UpdateTimer()->interval(), 200);
  EXPECT_EQ(yield->ClearTimer()->interval(), 500);
  // The yield typed overrides the price.
  EXPECT_FALSE(rig.Price()->EffectivelyEnabled());
  // Pumps events so that the real 200 ms timer fires; 5000 ms is only the upper limit of the wait.
  ASSERT_TRUE(tt_test::PumpUntil([&] { return yield->Requests() == 1; }, 5000));
  const int load = rig.port.LastLoadOf(QStringLiteral("YIELD"));
  // The index is used on Loads next, so a missing load has to stop the test here.
  ASSERT_GE(load, 0);
  const TRvsParams& asked = rig.port.Loads[size_t(load)]->Params;
  EXPECT_EQ(asked.Get(QStringLiteral("SECCODE")).AsString(), QStringLiteral("BOND"));
  EXPECT_EQ(VarToDateTime(asked.Get(QStringLiteral("TRADEDATE"))), EncodeDate(2027, 1, 4));
  EXPECT_EQ(VarToFixed(asked.Get(QStringLiteral("YIELD"))), F("7.5"));
  const TRvsParam* calcType = asked.Find(QStringLiteral("CALCTYPE"));
  ASSERT_NE(calcType, nullptr);
  // CALCTYPE carries a list of items instead of one value; the count is asserted before both are
  // read.
  ASSERT_EQ(calcType->Items()->Count(), 2);
  EXPECT_EQ(calcType->Items()->Items(0)->Value().AsString(), QStringLiteral("Y"));
  EXPECT_EQ(calcType->Items()->Items(1)->Value().AsString(), QString());

  // The row goes in before the load is finished, so the table already holds the answer when the
  // frame is told of completion.
  rig.Answer("98.25", "7.5");
  rig.port.FinishLoad(load, true);
  EXPECT_EQ(rig.Price()->FixedValue(), F("98.25"));
  // The answer put into the price starts no new round.
  EXPECT_FALSE(yield->UpdateTimer()->isActive());
  TRvsParams gathered;
  rig.dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(QStringLiteral("PRICEYIELDENTERTYPE")).AsString(), QStringLiteral("Y"));
  // Entry by yield sends the typed yield together with the price computed from it, unlike entry by
  // WA price, which leaves PRICE out.
  EXPECT_EQ(VarToFixed(gathered.Get(QStringLiteral("YIELD"))), F("7.5"));
  EXPECT_EQ(VarToFixed(gathered.Get(QStringLiteral("PRICE"))), F("98.25"));

  // The same yield again: the cache answers, nothing is asked.
  yield->edYield()->SetText(QString());
  // 7.50 differs from 7.5 as text but equals it as a fixed number, so the cached row must be
  // matched by value.
  yield->edYield()->SetText(QStringLiteral("7.50"));
  // Calling the handler directly runs the lookup without waiting for the timer.
  yield->UpdateTimerFired();
  EXPECT_EQ(yield->Requests(), 1);
  EXPECT_EQ(rig.Price()->FixedValue(), F("98.25"));
}

TEST(YieldElement, APriceTypedGivesTheYieldFromTheCache) {
  TBondRig rig;
  // The answer is in the table before the price is typed, which is why the yield appears with zero
  // requests.
  rig.Answer("99", "4.2");
  rig.Price()->SetText(QStringLiteral("99"));
  TfrmTransElemYield* yield = rig.Yield();
  ASSERT_TRUE(yield->UpdateTimer() && yield->UpdateTimer()->isActive());
  ASSERT_TRUE(tt_test::PumpUntil([&] { return yield->edYield()->Valid(); }, 5000));
  EXPECT_EQ(yield->edYield()->FixedValue(), F("4.2"));
  EXPECT_EQ(yield->Requests(), 0);
  // A yield filled in is no entry by yield: the price stays the user's.
  EXPECT_FALSE(yield->OverridesPrice());
  EXPECT_TRUE(rig.Price()->EffectivelyEnabled());
  TRvsParams gathered;
  rig.dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Get(QStringLiteral("PRICEYIELDENTERTYPE")).AsString(), QStringLiteral("P"));
  // The price emptied: the clear timer empties the yield.
  rig.Price()->SetText(QString());
  yield->ClearTimerFired();
  EXPECT_FALSE(yield->edYield()->Valid());
}

TEST(YieldElement, DisabledByAMarketOrderAndAnAnswerAfterTheDialogIsDropped) {
  TBondRig rig;
  TfrmTransElemYield* yield = rig.Yield();
  rig.Kind()->OptionMarket()->SetChecked(true);
  EXPECT_TRUE(yield->FrameDisabled());
  EXPECT_FALSE(yield->Enabled());
  rig.Kind()->OptionLimit()->SetChecked(true);
  EXPECT_FALSE(yield->FrameDisabled());
  yield->edYield()->SetText(QStringLiteral("6"));
  yield->UpdateTimerFired();
  const int load = rig.port.LastLoadOf(QStringLiteral("YIELD"));
  ASSERT_GE(load, 0);
  // The load is still pending when the dialog is destroyed. Nothing is checked after FinishLoad:
  // the test passes if the late answer is handled without touching the destroyed frame. The rig's
  // destructor then resets an already empty pointer, which does nothing.
  rig.dialog.reset();
  rig.Answer("99.5", "6");
  rig.port.FinishLoad(load, true);
}

TEST(DiscountElement, LimitsKeepLowerStartUpper) {
  struct Case {
    const char *lower, *start, *upper, *discount;
    bool valid;
  };
  // An empty text is a limit not entered, and a null discount means no DISCOUNT parameter. Equal
  // limits pass, as 2/2/2 shows. Without a start, lower is still compared with upper, so 5 and 4
  // fail. A DISCOUNT must also lie within the limits: with 1 to 3, 4 fails and 2 passes.
  const Case cases[] = {
      {"1", "2", "3", nullptr, true},  {"2", "2", "2", nullptr, true},
      {"3", "2", "4", nullptr, false}, {"1", "5", "4", nullptr, false},
      {"5", "", "4", nullptr, false},  {"1", "", "3", "4", false},
      {"1", "", "3", "2", true},       {"", "-1", "", nullptr, true},
  };
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemDiscount>(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << "/" << c.start << "/" << c.upper);
    // A new dialog for each case keeps texts from one case out of the next.
    auto dialog = OpenElemTest(meta, dmEnter);
    auto* frame = dialog->FindFrame<TfrmTransElemDiscount>();
    frame->edLower()->SetText(QString::fromLatin1(c.lower));
    frame->edStart()->SetText(QString::fromLatin1(c.start));
    frame->edUpper()->SetText(QString::fromLatin1(c.upper));
    TRvsParams params;
    dialog->GatherParams(&params);
    if (c.discount)
      params.Put(QStringLiteral("DISCOUNT"), VarFixedCreate(F(c.discount)));
    tt_test::ScriptedTaskDialogs dialogs;
    // Only an invalid case is expected to show a message, so only then is an OK answer scripted
    // for it.
    if (!c.valid)
      dialogs.Answer(mrOk, QStringLiteral("lower <= start <= upper"));
    EXPECT_EQ(frame->Validate(&params), c.valid);
    // The start limit is gathered exactly when its text is not empty, whether or not the limits
    // are valid.
    EXPECT_EQ(params.Find(QStringLiteral("STARTDISCOUNT")) != nullptr, *c.start != 0);
  }
}

} // namespace
