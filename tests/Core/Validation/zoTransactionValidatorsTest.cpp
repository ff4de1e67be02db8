// The validators of the transaction kinds, registered as at start-up, over a store of rules:
// which checks run, in which order, and what the scripted answers make of them.

#include "Core/Validation/zoTransactionValidators.h"

#include "ValidationFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QObject>

#include <gtest/gtest.h>

using tt_test::Fx;

namespace {

// Runs transactions through a TValidationManager whose rules give each checked quantity a known
// limit, then compares the questions raised and the final result. Each test builds a parameter
// set, scripts the answers or installs a warning handler where questions are expected, and calls
// ValidateTransaction. An accepting answer lets the next check run, while a refusal ends the run,
// so the order of the scripted texts also fixes the order of the checks. The validator registry
// and the check switches are shared by all tests, which is why the fixture sets them up and
// restores them around each one.
class TransactionValidators : public testing::Test {
 protected:
  void SetUp() override {
    RegisterTransactionValidators();
    fManager.SetMarket(&fData.iface);
    // Price 100 +- 10%, quantity at most 10 lots, amount at most 45 units, value at most 900.
    fSec = fData.Security("TQBR", "A", 2, 5, "100");
    // The base price of 100 and the 10 percent allowance give a range of 90 to 110. The tests pick
    // 89, 95 and 120 around these bounds.
    fData.Rule("TQBR", "A", "PRICE", "WAPRICE", nullptr, "10", nullptr, nullptr);
    fData.Rule("TQBR", "A", "QTY", "MAX", nullptr, nullptr, nullptr, "10");
    fData.Rule("TQBR", "A", "AMOUNT", "MAX", nullptr, nullptr, nullptr, "45");
    fData.Rule("TQBR", "A", "VALUE", "MAX", nullptr, nullptr, nullptr, "900");
    fData.Rule("TQBR", "A", "REPOVALUE", "MAX", nullptr, nullptr, nullptr, "1000");
    fData.Rule("TQBR", "A", "REPORATE", "RANGE", nullptr, nullptr, "1", "20");
    fData.Rule("TQBR", "A", "DISCOUNT", "RANGE", nullptr, nullptr, "0", "30");
  }
  void TearDown() override {
    // The registry is emptied before registering again, and once more afterwards, so the second
    // registration resets the switches without leaving validators behind for the next test.
    TValidationManager::FinalizeRegistry();
    RegisterTransactionValidators(); // the switches back to their initial values
    TValidationManager::FinalizeRegistry();
  }

  // Parameters of a transaction on the security: name=value pairs.
  static std::unique_ptr<TRvsParams>
  Params(std::initializer_list<std::pair<const char*, Variant>> values) {
    // Board, code and side are present in every set, since the rules are looked up by security. A
    // test that needs another security replaces SECCODE with Put.
    auto params = std::make_unique<TRvsParams>();
    params->Add(QStringLiteral("SECBOARD"), QStringLiteral("TQBR"));
    params->Add(QStringLiteral("SECCODE"), QStringLiteral("A"));
    params->Add(QStringLiteral("BUYSELL"), QStringLiteral("B"));
    for (const auto& [name, value] : values)
      params->Add(QString::fromLatin1(name), value);
    return params;
  }

  int Validate(const char* transaction, const std::unique_ptr<TRvsParams>& params,
               bool batch = true) {
    // One flag decides both the mode and the last argument, so the two cannot disagree in a test
    // that uses this helper.
    return fManager.ValidateTransaction(nullptr, QString::fromLatin1(transaction), params.get(),
                                        batch ? tvmBatch : tvmInteractive, batch);
  }

  tt_test::TMarketScope fMarkets{MarketBit(mktEquities)};
  tt_test::TValidationStore fData;
  // Takes the address of the store inside fData, so it must stay declared after fData: members are
  // built in order of declaration and destroyed in reverse.
  TValidationManager fManager{&fData.store};
  TRvsRecord* fSec = nullptr;
};

// The expected result equals the answer to the last question asked, or 6 when no question is
// raised.
TEST_F(TransactionValidators, DecisionsOfEachKindWithScriptedAnswers) {
  struct Case {
    const char* name;
    const char* transaction;
    std::vector<std::pair<const char*, Variant>> params;
    // Per question: the answer and a text the question must mention.
    std::vector<std::pair<int, const char*>> script;
    int result;
  };
  // Amounts are lots times the lot size of 5, and values multiply that by the price. For example,
  // 10 lots pass the quantity limit of 10 but make 50 units against 45, and 2 lots at 95 make 950
  // against 900. Hidden lots are added first: 1 visible and 1 hidden at 91 make 910. A figure
  // equal to its limit passes, as with 9 lots, which make exactly 45 units, or a repo value of
  // 1000.
  const Case cases[] = {
      {"order within every rule", "ORDER", {{"PRICE", Fx("100")}, {"QUANTITY", 1}}, {}, 6},
      {"price breach refused stops before the quantity",
       "ORDER",
       {{"PRICE", Fx("120")}, {"QUANTITY", 100}},
       {{7, "'PRICE' (120.00)"}},
       7},
      {"price breach accepted goes on to the quantity",
       "ORDER",
       {{"PRICE", Fx("120")}, {"QUANTITY", 11}},
       {{6, "'PRICE'"}, {7, "'QTY' (11)"}},
       7},
      {"hidden counts toward the quantity",
       "ORDER",
       {{"PRICE", Fx("100")}, {"QUANTITY", 6}, {"HIDDEN", 5}},
       {{7, "'QTY' (11)"}},
       7},
      {"lots times lot size against the amount",
       "ORDER",
       {{"PRICE", Fx("1")}, {"QUANTITY", 10}},
       {{6, "'PRICE'"}, {7, "'AMOUNT' (50"}},
       7},
      {"order value: 2 lots of 5 at 95",
       "ORDER",
       {{"PRICE", Fx("95")}, {"QUANTITY", 2}},
       {{7, "'VALUE' (950.00)"}},
       7},
      {"hidden counts toward the value",
       "ORDER",
       {{"PRICE", Fx("91")}, {"QUANTITY", 1}, {"HIDDEN", 1}},
       {{6, "'VALUE' (910.00)"}},
       6},
      {"without a quantity only the price", "ORDER", {{"PRICE", Fx("120")}}, {{6, "'PRICE'"}}, 6},
      {"without a price no value check", "ORDER", {{"QUANTITY", 9}}, {}, 6},
      {"deposit: the amount", "DEPOSIT", {{"QUANTITY", 10}}, {{6, "'AMOUNT' (50"}}, 6},
      {"swap orders share the order validator",
       "ORDER_SWAP",
       {{"PRICE", Fx("95")}, {"QUANTITY", 2}},
       {{7, "'VALUE'"}},
       7},
      {"negotiated deal: no value check by default",
       "NEGDEAL",
       {{"PRICE", Fx("95")}, {"QUANTITY", 2}},
       {},
       6},
      {"negotiated deal: price", "DEPOSIT_NEGDEAL", {{"PRICE", Fx("80")}}, {{3, "'PRICE'"}}, 3},
      {"external repo deal",
       "EXT_REPO_NEGDEAL",
       {{"REPOORDERVALUE", Fx("1000")}, {"REPORATE", Fx("25")}, {"STARTDISCOUNT", Fx("40")}},
       {{6, "'REPORATE' (25.00)"}, {7, "'DISCOUNT' (40.00)"}},
       7},
      {"external repo deal: upper discount last",
       "EXT_REPO_NEGDEAL",
       {{"LOWERDISCOUNT", Fx("10")}, {"UPPERDISCOUNT", Fx("31")}},
       {{14, "'DISCOUNT' (31"}},
       14},
      {"transfer: quantity, not value",
       "COMPLEX_TRANSFER",
       {{"QUANTITY", 11}, {"VALUE", Fx("5000")}},
       {{6, "'QTY' (11)"}, {6, "'AMOUNT' (55"}},
       6},
      {"external trade",
       "EXT_TRADE",
       {{"LPRICE", Fx("89")}, {"LQTY", 12}},
       {{6, "'PRICE' (89.00)"}, {13, "'QTY' (12)"}},
       13},
      {"unknown transaction", "WD_ORDER", {{"PRICE", Fx("1")}}, {}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tt_test::ScriptedTaskDialogs dialogs;
    for (const auto& [answer, text] : c.script)
      dialogs.Answer(answer, QString::fromLatin1(text));
    auto params = Params({});
    // The case's own values are added to the fixed ones from Params, so a case must not repeat the
    // board, code or side.
    for (const auto& [name, value] : c.params)
      params->Add(QString::fromLatin1(name), value);
    EXPECT_EQ(Validate(c.transaction, params), c.result);
    // An answer left over would mean that an expected question was never asked, which the result
    // alone might not reveal.
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

TEST_F(TransactionValidators, EveryQuestionOfATransactionHasItsPopupParent) {
  QObject form;
  std::vector<QObject*> parents;
  // The handler answers in place of the dialogs and accepts everything, so the run passes through
  // all the checks and records the popup parent at each one.
  fManager.SetOnWarning([&](TValidationManager* sender, PValidationWarningInfo) {
    parents.push_back(sender->PopupParent());
    return int(mrYes);
  });
  auto params = Params({{"PRICE", Fx("120")}, {"QUANTITY", 11}});
  EXPECT_EQ(
      fManager.ValidateTransaction(&form, QStringLiteral("ORDER"), params.get(), tvmBatch, true),
      mrYes);
  // Four warnings are due: price 120 is above 110, quantity 11 is above 10, 55 units are above 45,
  // and the value of 6600 is above 900.
  EXPECT_EQ(parents, (std::vector<QObject*>(4, &form)));
  // The parent is set for the duration of the call only. Keeping it would leave the manager
  // pointing at a form that may since have been destroyed.
  EXPECT_EQ(fManager.PopupParent(), nullptr);
}

// Both values are far outside their limits, so the silence comes from the mode and not from the
// data.
TEST_F(TransactionValidators, InteractiveModeRunsNoBatchValidator) {
  tt_test::ScriptedTaskDialogs dialogs;
  auto params = Params({{"PRICE", Fx("500")}, {"QUANTITY", 100}});
  EXPECT_EQ(Validate("ORDER", params, false), 6);
  EXPECT_TRUE(dialogs.Questions().empty());
}

// With the box ticked, Yes is returned as mrYesToAll and No as mrNoToAll, which lets a caller
// apply one answer to the rest of a batch. No quantity is given, so the price is the one question
// raised.
TEST_F(TransactionValidators, BatchCheckBoxTurnsAnswersIntoAllAnswers) {
  auto params = Params({{"PRICE", Fx("500")}});
  {
    // The inner block ends this script before the next one is created, so the two never exist at
    // the same time.
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrYes, QStringLiteral("'PRICE'"), true);
    EXPECT_EQ(Validate("ORDER", params), mrYesToAll);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].Buttons, (std::vector<int32_t>{mrYes, mrNo, mrAbort}));
    EXPECT_TRUE(dialogs.Questions()[0].CheckBox);
  }
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrNo, QStringLiteral("'PRICE'"), true);
  EXPECT_EQ(Validate("ORDER", params), mrNoToAll);
}

// A warrant's price is added to a base price before valuation. The BASEPRICE parameter goes before
// the security's own: 100 + 1.5 is 101.5, and 2 lots of 5 make the 1015.00 in the question.
TEST_F(TransactionValidators, WarrantIsValuedOverItsBasePrice) {
  fSec->Edit();
  fSec->SetDataN(QStringLiteral("INSTRTYPE"), QStringLiteral("W"));
  fSec->SetDataN(QStringLiteral("BASEPRICE"), Fx("50"));
  fSec->Post();
  fData.rules->Delete({QStringLiteral("TQBR"), QStringLiteral("A"), QStringLiteral("PRICE")});
  tt_test::ScriptedTaskDialogs dialogs;
  // The exchange's own bound of the price (no rule left): 1.5 lies far below 100 - 10%.
  dialogs.Answer(mrYes, QStringLiteral("'PRICE'"));
  dialogs.Answer(mrYes, QStringLiteral("'VALUE' (1015.00)"));
  auto withBase = Params({{"PRICE", Fx("1.5")},
                          {"BASEPRICE", Fx("100")},
                          {"QUANTITY", 2},
                          {"SETTLECODE", QStringLiteral("T0")}});
  EXPECT_EQ(Validate("ORDER", withBase), 6);
  ASSERT_EQ(fData.iface.ValueCalls.size(), 1u);
  // TFixed(1015, 1) is 1015 with one decimal, that is 101.5. The quantity passed on is in lots,
  // not units.
  EXPECT_EQ(fData.iface.ValueCalls[0].Price, TFixed(1015, 1));
  EXPECT_EQ(fData.iface.ValueCalls[0].Quantity, 2);
  EXPECT_EQ(fData.iface.ValueCalls[0].SettleCode, QStringLiteral("T0"));
  EXPECT_EQ(fData.iface.ValueCalls[0].Rule, vcrIncludePrice);

  dialogs.Answer(mrYes, QStringLiteral("'PRICE'"));
  auto ownBase = Params({{"PRICE", Fx("1.5")}, {"QUANTITY", 1}});
  EXPECT_EQ(Validate("ORDER", ownBase), 6);
  ASSERT_EQ(fData.iface.ValueCalls.size(), 2u);
  // Without the parameter the security's base price of 50 is used, giving 51.5. One lot of 5 is
  // then worth 257.50, below the limit of 900, so no value question is scripted.
  EXPECT_EQ(fData.iface.ValueCalls[1].Price, TFixed(515, 1));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// One lot of 3 at 1.1 is worth exactly 3.3, the same as the limit, and a value equal to the limit
// is accepted. Switching this calculation to double would raise a false question.
TEST_F(TransactionValidators, ExactDecimalsDecideAtTheBound) {
  // 3 x 1.1 is 3.3000000000000003 in binary floating point, which would breach 3.3.
  TRvsRecord* triple = fData.Security("TQBR", "T", 2, 3, "1.1");
  ASSERT_NE(triple, nullptr);
  fData.Rule("TQBR", "T", "VALUE", "MAX", nullptr, nullptr, nullptr, "3.3");
  tt_test::ScriptedTaskDialogs dialogs;
  auto params = Params({{"PRICE", Fx("1.1")}, {"QUANTITY", 1}});
  // Replaces the code A set by Params, so that security T and its single VALUE rule apply.
  params->Put(QStringLiteral("SECCODE"), QStringLiteral("T"));
  EXPECT_EQ(Validate("ORDER", params), 6);
  ASSERT_EQ(fData.iface.ValueCalls.size(), 1u);
  EXPECT_EQ(fData.iface.ValueCalls[0].Price, TFixed(11, 1));
  EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(TransactionValidators, DepositIsValuedWithoutItsPrice) {
  tt_test::ScriptedTaskDialogs dialogs;
  auto params = Params({{"PRICE", Fx("100")}, {"QUANTITY", 2}});
  EXPECT_EQ(Validate("DEPOSIT", params), 6);
  ASSERT_EQ(fData.iface.ValueCalls.size(), 1u);
  // The parameters do contain a price of 100, but for a deposit the valuation receives zero
  // together with the rule that excludes the price.
  EXPECT_EQ(fData.iface.ValueCalls[0].Price, TFixed(0));
  EXPECT_EQ(fData.iface.ValueCalls[0].Rule, vcrExcludePrice);
  // An order without a price is not valued at all.
  auto noPrice = Params({{"QUANTITY", 2}});
  EXPECT_EQ(Validate("ORDER", noPrice), 6);
  // The count is still the one call made for the deposit, so the order without a price never
  // reached the valuation.
  EXPECT_EQ(fData.iface.ValueCalls.size(), 1u);
}

TEST_F(TransactionValidators, SwitchesTurnOnTheValueChecks) {
  // These switches are globals and keep their values after the test body ends. TearDown puts them
  // back.
  CheckNegdealValue = true;
  CheckTransferQuantity = false;
  CheckTransferValue = true;
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrNo, QStringLiteral("'VALUE' (950.00)"));
  auto deal = Params({{"PRICE", Fx("95")}, {"QUANTITY", 2}});
  // The same price and quantity raise no question for a negotiated deal by default. With the
  // switch on, 2 x 5 x 95 = 950 is checked against 900.
  EXPECT_EQ(Validate("NEGDEAL_SWAP", deal), 7);
  dialogs.Answer(mrNo, QStringLiteral("'VALUE' (5000.00)"));
  auto transfer = Params({{"QUANTITY", 11}, {"VALUE", Fx("5000")}});
  // 11 lots would breach both the quantity and the amount limit, yet the first question is about
  // the value, because the quantity switch is off. The 5000 comes straight from the VALUE
  // parameter.
  EXPECT_EQ(Validate("COMPLEX_TRANSFER", transfer), 7);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// These validators are registered by the test itself, under the transaction names used in the
// cases below.
TEST_F(TransactionValidators, RepoValidatorsOfTheEditions) {
  TValidationManager::Register(QStringLiteral("REPO_NEGDEAL"), new TRepoNegdealValidator);
  TValidationManager::Register(QStringLiteral("CCP_REPO_ORDER"), new TCcpRepoOrderValidator);
  TValidationManager::Register(QStringLiteral("CCP_REPO_NEGDEAL"), new TCcpRepoNegdealValidator);
  TValidationManager::Register(QStringLiteral("BKT_REPO_NEGDEAL"), new TBktRepoNegdealValidator);
  struct Case {
    const char* transaction;
    std::vector<std::pair<const char*, Variant>> params;
    const char* asked;
  };
  // Each case breaks one side of a limit: rates 21 and 0.5 lie outside 1 to 20, repo value 1001 is
  // above 1000, and discount 31 is above 30. In the last case the quantity of 1000 is far above
  // the QTY limit of 10, but the first question is about the rate.
  const Case cases[] = {
      {"REPO_NEGDEAL", {{"PRICE", Fx("100")}, {"REPORATE", Fx("21")}}, "'REPORATE' (21.00)"},
      {"CCP_REPO_ORDER", {{"ORDERVALUE", Fx("1001")}}, "'REPOVALUE' (1001.00)"},
      // The price of a repo order is its rate.
      {"CCP_REPO_ORDER", {{"PRICE", Fx("0.5")}}, "'REPORATE' (0.50)"},
      {"CCP_REPO_NEGDEAL", {{"DISCOUNT", Fx("31")}}, "'DISCOUNT' (31.00)"},
      {"BKT_REPO_NEGDEAL", {{"QUANTITY", 1000}, {"REPORATE", Fx("0")}}, "'REPORATE' (0.00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    tt_test::ScriptedTaskDialogs dialogs;
    // One refusal is enough: it ends the run, so the scripted text has to match the first question
    // raised.
    dialogs.Answer(mrNo, QString::fromLatin1(c.asked));
    auto params = Params({});
    for (const auto& [name, value] : c.params)
      params->Add(QString::fromLatin1(name), value);
    EXPECT_EQ(Validate(c.transaction, params), 7);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

} // namespace
