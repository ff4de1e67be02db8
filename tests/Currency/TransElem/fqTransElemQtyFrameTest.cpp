// The currency quantity, commission, client-reference and deal-value frames over a real
// store: the quick presets of every kind of security as a table, the buttons filling the
// edit and the units in the lot note, the maximum quantity through a positions module (not
// offered without one, "not limited", a computed maximum typed in by a click, a change of the
// price dropping it), the commission's "calculation n/a" and an answer to an older request
// dropped, BROKERREF split and joined, and the deal value checked by its local rule.

#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Currency/fqTransElemNegdealValueFrame.h"
#include "Currency/fqTransElemPriceFrame.h"

#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/TransElemDialog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Lets a caption be compared whatever separators it is shown with. The decimal point and a minus
// sign go too, so an amount shown with two decimals reads as hundredths: 12.30 becomes "1230".
QString Digits(QString text) {
  return text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

// BOARDS, SECURITIES with the asset and its type, TRDACC, and the dialog of a test's frames
// (the security chosen through the test frame).
struct CurrencyFrames : testing::Test {
  // The tables are members, so the store already holds them here. The columns of SECURITIES have
  // to keep the order in which Sec() lists its values, since a row is given by position.
  CurrencyFrames() {
    RegisterFixedVariantType();
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    for (const char* board : {"CETS", "OTCT", "OTCF", "SDBP", "CNGD"})
      boards.Row({S(board), S(board)});
    secs.Chars("SECBOARD", 4).Chars("SECCODE", 12).Column("DECIMALS", dtInteger);
    secs.Column("LOTSIZE", dtInt64).Chars("ASSET", 4).Chars("ASSETTYPE", 1);
    secs.Chars("CURRENCYID", 4).Key("SECBOARD,SECCODE");
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Key("TRDACCID").Row({"MB0001TA0001", "MB0001", "Own account"});
  }
  // Appends a security and returns its record, taken as the last row of the table. DECIMALS is 4
  // and CURRENCYID is RUB for all of them; the defaults make a currency, and a metal passes its
  // own asset with type "P".
  TRvsRecord* Sec(const char* board, const char* code, int64_t lot, const char* asset = "USD",
                  const char* type = "C") {
    secs.Row({S(board), S(code), Variant(int32_t(4)), Variant(lot), S(asset), S(type), S("RUB")});
    return secs.At(secs.Count() - 1);
  }
  // Can be called again within a test to build a fresh dialog, which is how a test shows what a
  // dialog notices on opening. Frame pointers taken before the call belong to the dialog destroyed
  // here and have to be fetched anew.
  void Open(TFirmElemBuilder build) {
    // The old dialog was opened from the old meta, so it goes before the meta is replaced.
    dialog.reset();
    meta = std::make_unique<TFirmElemMeta>(&port, std::move(build));
    dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  }
  template <class T> T* Frame() const { return dialog->FindFrame<T>(); }
  void Choose(const char* board, const char* code) {
    Frame<TfrmTestSecurity>()->Choose(S(board), S(code));
  }
  QString Gathered(const char* name) {
    TRvsParams params;
    dialog->GatherParams(&params);
    const TRvsParam* param = params.Find(S(name));
    return param ? VarToStr(param->Value()) : S("<none>");
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable accounts{store, "TRDACC"};
  TFakeElemPort port;
  std::unique_ptr<TFirmElemMeta> meta;
  // Declared last, hence destroyed first: the dialog goes before its meta, the port, the tables
  // and the store it was opened on.
  std::unique_ptr<TdlgFirmElemTest> dialog;
};

// Checks the two static functions directly, with no dialog open: the caption with its permission,
// and the number of lots behind each of the six buttons.
TEST_F(CurrencyFrames, QuickPresetsOfEveryKindOfSecurity) {
  struct Case {
    const char* name;
    TRvsRecord* security;
    // An empty caption stands for a button that is not allowed.
    const char* captions[6];
    // Counted in lots, while the captions count units: "100K" with a lot of 1000 is 100 lots, and
    // "1K" with a lot of 1 is 1000 lots.
    int64_t lots[6];
  };
  const Case cases[] = {
      {"no security", nullptr, {"1", "10", "50", "100", "500", "1K"}, {1, 10, 50, 100, 500, 1000}},
      {"lot 1000",
       Sec("CETS", "USD000UTSTOM", 1000),
       {"1K", "10K", "50K", "100K", "500K", "1M"},
       {1, 10, 50, 100, 500, 1000}},
      // A lot under 1000 still buys thousands of units.
      {"lot 1",
       Sec("CETS", "CNYRUB_TOM", 1),
       {"1K", "10K", "50K", "100K", "500K", "1M"},
       {1000, 10000, 50000, 100000, 500000, 1000000}},
      {"gold in ounces",
       Sec("CETS", "GLDRUB_TOM", 1, "XAU", "P"),
       {"10 oz", "50 oz", "100 oz", "200 oz", "500 oz", "1K oz"},
       {10, 50, 100, 200, 500, 1000}},
      {"metal, lot 1000 g",
       Sec("CETS", "SLVRUB_TOM", 1000, "XAG", "P"),
       {"1 kg", "10 kg", "50 kg", "100 kg", "500 kg", "1K kg"},
       {1, 10, 50, 100, 500, 1000}},
      {"metal, lot 1 g",
       Sec("CETS", "PLTRUB_TOM", 1, "XPT", "P"),
       {"1 g", "10 g", "50 g", "100 g", "500 g", "1 kg"},
       {1, 10, 50, 100, 500, 1000}},
      {"over the counter",
       Sec("OTCT", "USD000UTSTOM", 1000),
       {"100K", "500K", "1M", "3M", "5M", "10M"},
       {100, 500, 1000, 3000, 5000, 10000}},
      // The last two buttons of OTCF carry nothing.
      {"OTCF",
       Sec("OTCF", "USD000UTSTOM", 1000),
       {"1M", "2M", "5M", "10M", "", ""},
       {1000, 2000, 5000, 10000, 0, 0}},
      {"SDBP",
       Sec("SDBP", "USD000UTSTOM", 1000),
       {"1M", "2M", "3M", "5M", "10M", ""},
       {1000, 2000, 3000, 5000, 10000, 0}},
      // A sum that is no whole number of lots is not offered.
      {"inexact lots",
       Sec("OTCT", "EUR_RUB__TOM", 300000),
       {"", "", "", "3M", "", ""},
       {0, 1, 3, 10, 16, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      // Declared anew for each button, so the answer for the previous one cannot carry over.
      bool allowed = false;
      EXPECT_EQ(TfrmTransElemQtyC::FormatButtonCaption(c.security, i, allowed), S(c.captions[i]));
      EXPECT_EQ(allowed, *c.captions[i] != 0);
      // The lots are the whole part of the division even where the button is not allowed. With a
      // lot of 300000, 500K gives 1, 1M gives 3 and 5M gives 16, all refused above; 3M is exactly
      // 10 lots and is offered. A caller therefore can't take a lot count other than zero as
      // permission.
      EXPECT_EQ(TfrmTransElemQtyC::GetButtonLots(c.security, i), c.lots[i]);
    }
  }
  // The indexes follow the order of the Sec() calls in the table above, which a braced list
  // evaluates from top to bottom. "no security" adds no row, so 0 is "lot 1000", 2 is the gold and
  // 3 is the metal with a lot of 1000 g. A case inserted before them shifts these numbers.
  EXPECT_EQ(TfrmTransElemQtyC::CurrencyAssetUnits(secs.At(2)), S(" oz"));
  EXPECT_EQ(TfrmTransElemQtyC::CurrencyAssetUnits(secs.At(3)), S(" grams"));
  EXPECT_EQ(TfrmTransElemQtyC::CurrencyAssetUnits(secs.At(0)), QString());
}

TEST_F(CurrencyFrames, TheButtonsFillTheEditWithTheSecuritysLots) {
  Sec("CETS", "GLDRUB_TOM", 1, "XAU", "P");
  Sec("OTCF", "USD000UTSTOM", 1000);
  Open([](TdlgFirmElemTest& d) {
    d.Add<TfrmTestSecurity>();
    d.Add<TfrmTransElemPriceC>();
    d.Add<TfrmTransElemQtyC>();
  });
  auto* qty = Frame<TfrmTransElemQtyC>();
  Choose("CETS", "GLDRUB_TOM");
  // QtyButton3.
  EXPECT_EQ(qty->Button(2)->Caption(), S("100 oz"));
  qty->Button(2)->Click();
  EXPECT_EQ(qty->EdQty()->Text(), S("100"));
  EXPECT_TRUE(qty->LotSize()->Caption().contains(S("100 oz")))
      << qty->LotSize()->Caption().toStdString();
  // The same dialog moves to another security, so the buttons have to change their captions and
  // their enabled state without being rebuilt.
  Choose("OTCF", "USD000UTSTOM");
  EXPECT_EQ(qty->Button(1)->Caption(), S("2M"));
  EXPECT_TRUE(qty->Button(1)->Enabled());
  EXPECT_FALSE(qty->Button(4)->Enabled());
  EXPECT_FALSE(qty->Button(5)->Enabled());
  qty->Button(1)->Click();
  // 2M units at 1000 a lot are 2000 lots. They replace the 100 typed by the earlier click.
  EXPECT_EQ(Gathered("QUANTITY"), S("2000"));
}

// A positions module whose positions come in when the test says and whose maximum is given.
struct TFakePositions : IPositionsModule {
  struct TFutures : IPositionFutures {
    bool IsReady = false;
    bool Ready() const override { return IsReady; }
  };
  bool Available() const override { return true; }
  bool CanCalculateBankAcc(const QString& account) const override {
    // The one account in the fixture's TRDACC; the module declines others.
    return account == u"MB0001TA0001";
  }
  std::shared_ptr<IPositionFutures> LoadPositions(const QString& firmID) override {
    LoadedFirms << firmID;
    // A new object for each load, not ready at first. A test has to set IsReady again after each
    // click that asks for a calculation; the flag set for the previous load has no effect on the
    // new one.
    Futures = std::make_shared<TFutures>();
    return Futures;
  }
  // Succeeds whatever the order is, so the outcome is steered through Max alone. The recorded
  // orders show whether, and with what values, the frame got as far as calculating.
  bool CalculateMaxOrderQty(TdlgBaseKQ*, const TRMOrder& order, int64_t& maxQty,
                            int64_t& second) override {
    Orders.push_back(order);
    maxQty = Max;
    second = 0;
    return true;
  }
  bool CalculateOrderSingleLimit(TdlgBaseKQ*, const TRMOrder&, TRMSingleLimit& limits) override {
    // The commission test reads the second amount back from the "limit after" label.
    limits = {StrToFixed(S("-1500.5")), StrToFixed(S("98500"))};
    return true;
  }
  QStringList LoadedFirms;
  std::shared_ptr<TFutures> Futures;
  std::vector<TRMOrder> Orders;
  int64_t Max = IPositionsModule::kNotLimited;
};

// Uninstalls the module on leaving the scope, also when a failed ASSERT returns from the test
// early.
struct TPositionsScope {
  explicit TPositionsScope(IPositionsModule* module) { SetPositionsModule(module); }
  ~TPositionsScope() { SetPositionsModule(nullptr); }
};

TEST_F(CurrencyFrames, TheMaximumQuantityComesFromThePositionsModule) {
  Sec("CETS", "USD000UTSTOM", 1000);
  auto build = [](TdlgFirmElemTest& d) {
    d.Add<TfrmTestSecurity>();
    d.Add<TfrmTransElemPriceC>();
    d.Add<TfrmTransElemQtyC>();
    d.Add<TfrmTransElemTrdAcc>();
  };
  // Without a module, and without the tables it reads, nothing is offered.
  Open(build);
  EXPECT_FALSE(Frame<TfrmTransElemQtyC>()->CalcMaxQty()->Visible());
  TFakePositions positions;
  // Declared after the module, so it is destroyed first and the module is uninstalled while it
  // still exists.
  const TPositionsScope scope(&positions);
  Open(build);
  // The module alone is not enough: the store has no BANKACC or RM_PRICERANGE yet.
  EXPECT_FALSE(Frame<TfrmTransElemQtyC>()->CalcMaxQty()->Visible());

  // Neither table gets a row. The button appears because the tables are in the store, and the
  // dialog is opened once more to take notice of them.
  TFixtureTable bankAccs(store, "BANKACC");
  bankAccs.Chars("FIRMID", 12).Chars("BANKACCID", 12);
  TFixtureTable ranges(store, "RM_PRICERANGE");
  ranges.Chars("ASSET", 4);
  Open(build);
  auto* qty = Frame<TfrmTransElemQtyC>();
  ASSERT_TRUE(qty->CalcMaxQty()->Visible());
  // Offered, but not to be clicked while nothing is entered.
  EXPECT_FALSE(qty->CalcMaxQty()->Enabled());
  Choose("CETS", "USD000UTSTOM");
  Frame<TfrmTransElemTrdAcc>()->SetTrdAccValue(Variant(S("MB0001TA0001")));
  Frame<TfrmTransElemPriceC>()->EdPrice()->SetText(S("92.5"));
  // Called by hand at each point where the frame has to look at its state again: here to enable
  // the button, further down to see whether the positions have come in.
  qty->UpdateActions();
  ASSERT_TRUE(qty->CalcMaxQty()->Enabled());

  // Unlimited: "not limited", and a click on it types nothing.
  qty->CalcMaxQty()->Click();
  // The click only starts loading, for the firm that TRDACC gives for the chosen account. The
  // calculation itself waits for an UpdateActions that finds the positions ready.
  EXPECT_EQ(positions.LoadedFirms, QStringList{S("MB0001")});
  EXPECT_EQ(qty->MaxQty()->Caption(), S("calculating..."));
  EXPECT_TRUE(qty->MaxQty()->Visible());
  qty->UpdateActions();
  EXPECT_TRUE(positions.Orders.empty()) << "the positions are not in yet";
  positions.Futures->IsReady = true;
  qty->UpdateActions();
  // An ASSERT, since the lines below index the first order.
  ASSERT_EQ(positions.Orders.size(), 1u);
  EXPECT_EQ(positions.Orders[0].Account, S("MB0001TA0001"));
  EXPECT_EQ(positions.Orders[0].Price, StrToFixed(S("92.5")));
  EXPECT_EQ(positions.Orders[0].PriceType, S("P"));
  EXPECT_EQ(qty->MaxQty()->Caption(), S("not limited"));
  EXPECT_TRUE(qty->Max()->Visible());
  qty->MaxQty()->Click();
  EXPECT_EQ(qty->EdQty()->Text(), QString());

  // A maximum: a link in the information colour, shown with separators; a click types its
  // digits.
  EXPECT_EQ(qty->MaxQty()->FontColor(), 0xFF0066CCu);
  // Changes nothing on the screen by itself; the next click and a finished load bring it in.
  positions.Max = 1234567;
  qty->CalcMaxQty()->Click();
  positions.Futures->IsReady = true;
  qty->UpdateActions();
  EXPECT_EQ(Digits(qty->MaxQty()->Caption()), S("1234567"));
  EXPECT_NE(qty->MaxQty()->Caption(), S("1234567")) << "thousands are separated";
  qty->MaxQty()->Click();
  // The separators of the caption must not reach the edit, which gets the plain number.
  EXPECT_EQ(qty->EdQty()->Text(), S("1234567"));
  // More than the edit holds is no limit it can take.
  positions.Max = 99999999999;
  qty->CalcMaxQty()->Click();
  positions.Futures->IsReady = true;
  qty->UpdateActions();
  EXPECT_EQ(qty->MaxQty()->Caption(), S("not limited"));

  // Another price drops the shown maximum.
  Frame<TfrmTransElemPriceC>()->EdPrice()->SetText(S("92.6"));
  // No UpdateActions runs in between: setting the price is enough to hide both labels.
  EXPECT_FALSE(qty->MaxQty()->Visible());
  EXPECT_FALSE(qty->Max()->Visible());
  EXPECT_FALSE(qty->NeedToCalculate());
}

// A commission manager that keeps its requests until the test answers them.
struct TFakeCommissions : ICommissionManager {
  bool Available() const override { return true; }
  void Request(const TRvsParams& order, TReply reply) override {
    // The order is copied, as the reference is the caller's. Holding the copy by pointer keeps its
    // address when the vector grows, so a reference to one request outlives later requests.
    Params.push_back(std::make_unique<TRvsParams>());
    Params.back()->Assign(order);
    Replies.push_back(std::move(reply));
  }
  std::vector<std::unique_ptr<TRvsParams>> Params;
  std::vector<TReply> Replies;
};

TEST_F(CurrencyFrames, TheCommissionIsAskedForAndAStaleAnswerDropped) {
  Sec("CETS", "USD000UTSTOM", 1000);
  auto build = [](TdlgFirmElemTest& d) {
    d.Add<TfrmTestSecurity>();
    d.Add<TfrmTransElemPriceC>();
    d.Add<TfrmTransElemQtyC>();
    d.Add<TfrmTransElemTrdAcc>();
    d.Add<TfrmTransElemCommission>();
  };
  // Looks the frames up when called, so it has to run after Open().
  auto fill = [this] {
    Choose("CETS", "USD000UTSTOM");
    Frame<TfrmTransElemTrdAcc>()->SetTrdAccValue(Variant(S("MB0001TA0001")));
    Frame<TfrmTransElemPriceC>()->EdPrice()->SetText(S("92.5"));
    Frame<TfrmTransElemQtyC>()->EdQty()->SetText(S("3"));
  };
  // Neither module installed: nothing can be computed.
  Open(build);
  fill();
  auto* commission = Frame<TfrmTransElemCommission>();
  EXPECT_EQ(commission->Commission()->Caption(), S("Commission, RUB:"));
  ASSERT_TRUE(commission->CalcCommission()->Enabled());
  commission->CalcCommission()->Click();
  EXPECT_EQ(commission->lbCommission()->Caption(), S("calculation n/a"));
  EXPECT_EQ(commission->lbLimitDelta()->Caption(), S("calculation n/a"));
  EXPECT_EQ(commission->lbLimitAfter()->Caption(), S("calculation n/a"));

  TFakeCommissions commissions;
  SetCommissionManager(&commissions);
  TFakePositions positions;
  const TPositionsScope scope(&positions);
  // The dialog is not reopened: the modules are looked for at the click, unlike the button for the
  // maximum quantity, which was tested with a new dialog each time.
  commission->CalcCommission()->Click();
  EXPECT_EQ(commission->lbCommission()->Caption(), S("calculating..."));
  // The limits come from the positions module within the click, while the commission still waits
  // for its answer. 98500 shown with two decimals gives these digits.
  EXPECT_EQ(Digits(commission->lbLimitAfter()->Caption()), S("9850000"));
  ASSERT_EQ(commissions.Params.size(), 1u);
  const TRvsParams& asked = *commissions.Params[0];
  // The order carries no more than the account from the user; both firms are filled in from its
  // TRDACC row.
  EXPECT_EQ(VarToStr(asked.Get(S("FIRMID"))), S("MB0001"));
  EXPECT_EQ(VarToStr(asked.Get(S("TRDACCFIRMID"))), S("MB0001"));
  EXPECT_EQ(VarToStr(asked.Get(S("QUANTITY"))), S("3"));
  commissions.Replies[0](true, StrToFixed(S("12.3")));
  EXPECT_EQ(Digits(commission->lbCommission()->Caption()), S("1230"));

  // Asked again, then the quantity changes before the answer: the answer is dropped.
  commission->CalcCommission()->Click();
  Frame<TfrmTransElemQtyC>()->EdQty()->SetText(S("4"));
  // The change clears the label at once, before any answer arrives.
  EXPECT_EQ(commission->lbCommission()->Caption(), QString());
  // The answer to the request made for a quantity of 3. It reports success, so it is dropped for
  // its age and not for a failure.
  commissions.Replies[1](true, StrToFixed(S("99")));
  EXPECT_EQ(commission->lbCommission()->Caption(), QString());
  commission->CalcCommission()->Click();
  // A current request that failed is shown, unlike a stale one. Index 2 because the very first
  // click found no manager and left no request.
  commissions.Replies[2](false, TFixed());
  EXPECT_EQ(commission->lbCommission()->Caption(), S("calculation n/a"));
  SetCommissionManager(nullptr);
}

// One dialog serves all cases, so each restore also has to clear what the previous one left: the
// last, empty case follows "A/B/C".
TEST_F(CurrencyFrames, TheClientReferenceIsSplitAndJoined) {
  struct Case {
    const char* shown;
    const char* client;
    const char* reference;
    // Null where no parameter is to be gathered.
    const char* gathered;
  };
  // The split is at the first slash, so "A/B/C" leaves "B/C" as the reference. In joining, the
  // slash is written only when there is a reference: "CL01" comes back without one, while "/REF7"
  // keeps it to show that the client is empty.
  const Case cases[] = {{"CL01/REF7", "CL01", "REF7", "CL01/REF7"},
                        {"CL01", "CL01", "", "CL01"},
                        {"/REF7", "", "REF7", "/REF7"},
                        {"A/B/C", "A", "B/C", "A/B/C"},
                        {"", "", "", nullptr}};
  Open([](TdlgFirmElemTest& d) { d.Add<TfrmTransElemClientRef>(); });
  auto* frame = Frame<TfrmTransElemClientRef>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TRvsParams params;
    params.Put(S("BROKERREF"), Variant(S(c.shown)));
    dialog->RestoreParams(&params);
    EXPECT_EQ(frame->edClient()->Text(), S(c.client));
    EXPECT_EQ(frame->edReference()->Text(), S(c.reference));
    EXPECT_EQ(Gathered("BROKERREF"), S(c.gathered ? c.gathered : "<none>"));
  }
  // Longer than the field: OK waits.
  frame->edClient()->SetText(S("CLIENT000001"));
  frame->edReference()->SetText(S("REFERENCE01"));
  // The joined text counts, slash included: 12 + 1 + 11 = 24 characters are refused, and with the
  // shorter reference 12 + 1 + 7 = 20 are accepted.
  EXPECT_FALSE(frame->InputAccepted());
  frame->edReference()->SetText(S("REF0001"));
  EXPECT_TRUE(frame->InputAccepted());
}

TEST_F(CurrencyFrames, TheDealValueIsCheckedByItsRule) {
  Sec("CNGD", "USD000UTSTOM", 1000);
  TFixtureTable rules(store, "SYS_VALIDATION");
  rules.Chars("SECBOARD", 4).Chars("SECCODE", 12).Chars("PARAMNAME", 20);
  // The row that gives VALUE of this security a rule to be checked by.
  rules.Row({S("CNGD"), S("USD000UTSTOM"), S("VALUE")});
  TRuleRecordingPort rulePort;
  // Built here and not through Open(), which would bind the fixture's own port instead of the one
  // recording the checks.
  meta = std::make_unique<TFirmElemMeta>(&rulePort, [](TdlgFirmElemTest& d) {
    d.Add<TfrmTestSecurity>();
    d.Add<TfrmTransElemPriceC>();
    d.Add<TfrmTransElemQtyC>();
    d.Add<TfrmTransElemNegdealValue>();
  });
  dialog = OpenFirmElemDialog(*meta, &store, dmEnter);
  Choose("CNGD", "USD000UTSTOM");
  auto* check = Frame<TfrmTransElemNegdealValue>();
  TRvsParams params;
  params.Put(S("PRICE"), VarFixedCreate(StrToFixed(S("92.5"))));
  params.Put(S("QUANTITY"), Variant(int64_t(3)));
  EXPECT_TRUE(check->Validate(&params));
  ASSERT_EQ(rulePort.Checked.size(), 1);
  // With no VALUE given, it is worked out from the other parameters and the lot size: 92.5 * 3 *
  // 1000 = 277500. The record has the form name=value; the part after the sign is compared as a
  // number, so trailing zeros don't matter.
  EXPECT_EQ(StrToFixed(rulePort.Checked[0].section(u'=', 1)), StrToFixed(S("277500")));
  // A VALUE of the deal is what is checked; a refusal stops the deal.
  params.Put(S("VALUE"), VarFixedCreate(StrToFixed(S("1000"))));
  rulePort.Refuse = QStringList{S("VALUE")};
  EXPECT_FALSE(check->Validate(&params));
  EXPECT_EQ(StrToFixed(rulePort.Checked.last().section(u'=', 1)), StrToFixed(S("1000")));
  // Into a packet: no check.
  dialog->SetMode(dmPacket);
  // The port still refuses VALUE, so acceptance here, with the count of checks unchanged, means
  // the rule was not asked.
  EXPECT_TRUE(check->Validate(&params));
  EXPECT_EQ(rulePort.Checked.size(), 2);
}

} // namespace
