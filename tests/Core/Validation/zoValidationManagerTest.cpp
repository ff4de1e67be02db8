// The validation manager: its registry, the hooks of the rules, the check of one value with
// the question to the user, the rule descriptions and the loading of the rules file.

#include "Core/Validation/zoValidationManager.h"

#include "Core/Validation/zoTransactionValidators.h"
#include "ValidationFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QObject>

#include <gtest/gtest.h>

using tt_test::Fx;

namespace {

// Answers a fixed result and counts its calls and its destruction.
class TCountingValidator : public TTransactionValidator {
 public:
  // The counter belongs to the test and is a local there, so the registry must be finalized while
  // the test body is still running. The call in TearDown comes after the local has gone out of
  // scope.
  TCountingValidator(TTransactionValidatorModes modes, int answer, int* destroyed)
      : TTransactionValidator(modes), fAnswer(answer), fDestroyed(destroyed) {}
  // Increments instead of setting a flag, so the number itself is checked: one object under four
  // names must give 1, three objects sharing one counter must give 3.
  ~TCountingValidator() override { ++*fDestroyed; }
  // Runs the base implementation first and drops its result, then notes the mode and returns the
  // fixed answer. In the tests below 6 lets the next validator run and 7 ends the chain.
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override {
    TTransactionValidator::Validate(manager, transaction, params, mode);
    Calls.push_back(mode);
    return fAnswer;
  }
  // Modes in the order of the calls. An empty vector proves that the manager skipped this
  // validator.
  std::vector<TTransactionValidatorMode> Calls;

 private:
  int fAnswer;
  int* fDestroyed;
};

// Gives each test its own store, market interface and manager under an equities market. The
// registry of validators is static and shared by all tests, so it needs the explicit cleanup in
// TearDown.
class ValidationManager : public testing::Test {
 protected:
  // Connects the manager to the market interface and makes TQBR known with the mask 0x1, which the
  // parameter checks accept for PRICE, VALUE and QTY but refuse for REPOVALUE and REPORATE-like
  // fields tested with other masks.
  void SetUp() override {
    fManager.SetMarket(&fData.iface);
    fData.iface.Boards.insert(QStringLiteral("TQBR"), 0x1);
  }
  // Deletes whatever validators a test registered. Without it a name such as "ORDER" would keep
  // its validators and the next test would run them too.
  void TearDown() override { TValidationManager::FinalizeRegistry(); }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse, so the market is set before the store exists and the manager goes before the store it
  // points to.
  tt_test::TMarketScope fMarkets{MarketBit(mktEquities)};
  tt_test::TValidationStore fData;
  TValidationManager fManager{&fData.store};
};

// One object reachable through several names must appear once per name and be deleted once in
// total. Deleting it list by list would free it four times here.
TEST_F(ValidationManager, RegistryListsOneObjectUnderSeveralNamesAndFreesItOnce) {
  int destroyed = 0;
  auto* shared = new TCountingValidator({tvmBatch}, 6, &destroyed);
  // Comma, semicolon and space all separate names, so this one call registers the object under A,
  // B, C and D.
  TValidationManager::Register(QStringLiteral("A,B;C D"), shared);
  // Repeats the object under a name that already has it. The list of "A" must stay at one entry,
  // or the validator would run twice for one transaction.
  TValidationManager::Register(QStringList{QStringLiteral("A"), QString()}, shared);
  ASSERT_NE(TValidationManager::Registry(), nullptr);
  for (const char* name : {"A", "B", "C", "D"}) {
    const auto* list = TValidationManager::Registry()->Find(QString::fromLatin1(name));
    // Has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(list, nullptr) << name;
    EXPECT_EQ(list->size(), 1u) << name;
  }
  // Names are matched by case: "A" is registered, "a" is not found.
  EXPECT_EQ(TValidationManager::Registry()->Find(QStringLiteral("a")), nullptr);
  // Counts objects and not names: four names lead to one validator.
  EXPECT_EQ(TValidationManager::Registry()->UniqueCount(), 1);
  // Called here and not left to TearDown, because `destroyed` must still be alive when the
  // destructor increments it. Afterwards the registry is gone altogether, so Registry() gives null
  // and not an empty list.
  TValidationManager::FinalizeRegistry();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(TValidationManager::Registry(), nullptr);
}

// Covers the walk through the validators of one name: registration order is call order, validators
// without the current mode are skipped, and the first refusal ends the walk.
TEST_F(ValidationManager, ValidateTransactionRunsMatchingModesInOrderAndStops) {
  int destroyed = 0;
  // The one validator of the three with both modes, so it takes part in both runs below. The other
  // two know batch mode alone.
  auto* interactive = new TCountingValidator({tvmInteractive, tvmBatch}, 6, &destroyed);
  auto* refusing = new TCountingValidator({tvmBatch}, 7, &destroyed);
  auto* last = new TCountingValidator({tvmBatch}, 6, &destroyed);
  TValidationManager::Register(QStringLiteral("ORDER"), interactive);
  TValidationManager::Register(QStringLiteral("ORDER"), refusing);
  TValidationManager::Register(QStringLiteral("ORDER"), last);

  // A transaction without validators is accepted: the result is 6, the same as when each validator
  // agrees.
  EXPECT_EQ(fManager.ValidateTransaction(nullptr, QStringLiteral("NONE"), nullptr, tvmBatch, true),
            6);
  // Interactive run: the first validator answers 6, the other two lack the mode and are passed
  // over, so the 7 of the second has no effect.
  EXPECT_EQ(fManager.ValidateTransaction(nullptr, QStringLiteral("ORDER"), nullptr, tvmInteractive,
                                         false),
            6);
  EXPECT_TRUE(refusing->Calls.empty());
  // Batch run: the first answers 6, the second 7. That 7 becomes the result and the third is not
  // called, which its empty list confirms.
  EXPECT_EQ(fManager.ValidateTransaction(nullptr, QStringLiteral("ORDER"), nullptr, tvmBatch, true),
            7);
  EXPECT_TRUE(last->Calls.empty());
  // The validators hear batch mode when an abort is allowed, interactive otherwise.
  EXPECT_EQ(interactive->Calls, (std::vector{tvmInteractive, tvmBatch}));
  EXPECT_EQ(refusing->Calls, (std::vector{tvmBatch}));
  // All three validators increment the same local counter, so they have to be deleted before the
  // test body ends.
  TValidationManager::FinalizeRegistry();
  EXPECT_EQ(destroyed, 3);
}

// An exception from a validator passes through the manager unchanged, but the popup parent set for
// the call must still be reset. Otherwise the manager would keep a pointer to a form that may be
// destroyed later.
TEST_F(ValidationManager, AValidatorsErrorReachesTheCallerWithThePopupParentCleared) {
  class TThrowing : public TTransactionValidator {
   public:
    TThrowing() : TTransactionValidator({tvmBatch}) {}
    int Validate(TValidationManager* manager, const QString&, TRvsParams*,
                 TTransactionValidatorMode) override {
      // The parent has to be noted during the call, since the manager has cleared it by the time
      // the exception reaches the test.
      Seen = manager->PopupParent();
      throw Exception(QStringLiteral("broken"));
    }
    QObject* Seen = nullptr;
  };
  // The registry owns the object. The raw pointer stays usable after the throw because the
  // registry is finalized no earlier than TearDown.
  auto* throwing = new TThrowing;
  TValidationManager::Register(QStringLiteral("ORDER"), throwing);
  QObject form;
  EXPECT_THROW(
      fManager.ValidateTransaction(&form, QStringLiteral("ORDER"), nullptr, tvmBatch, true),
      Exception);
  // Both halves are needed: the validator did see the form, and the manager no longer holds it.
  // The second check alone would also pass if the parent had not been set at all.
  EXPECT_EQ(throwing->Seen, &form);
  EXPECT_EQ(fManager.PopupParent(), nullptr);
}

// Decides from the mask of the board whether a rule for a parameter makes sense there. The table
// pins single bits and combinations, because some bits allow a parameter and others take it away
// again.
TEST_F(ValidationManager, AcceptParameterByBoardMask) {
  // Combinations matter more than single bits. PRICE is refused for 0x8 alone, accepted for 0x9
  // since 0x1 is also present, and refused again for 0x100009. QTY goes the other way: 0x2000000
  // is refused and 0x2100000 accepted. A parameter name without a branch of its own, "OTHER", is
  // accepted even with all bits set.
  const struct {
    const char* parameter;
    uint32_t mask;
    bool accepted;
  } cases[] = {
      {"PRICE", 0x1, true},       {"PRICE", 0x8, false},       {"PRICE", 0x9, true},
      {"PRICE", 0x100009, false}, {"PRICE", 0x0, true},        {"VALUE", 0x1, true},
      {"VALUE", 0x100001, false}, {"VALUE", 0x4, false},       {"VALUE", 0x8, false},
      {"REPOVALUE", 0x400, true}, {"REPOVALUE", 0x1, false},   {"REPORATE", 0x10000000, true},
      {"REPORATE", 0x3, false},   {"DISCOUNT", 0x400, true},   {"DISCOUNT", 0x2000400, false},
      {"QTY", 0x1, true},         {"QTY", 0x2000000, false},   {"QTY", 0x2100000, true},
      {"AMOUNT", 0x8, true},      {"OTHER", 0xFFFFFFFF, true},
  };
  for (const auto& c : cases) {
    // Prints the mask in hex so that a failure can be found in the table above as it is written
    // there.
    SCOPED_TRACE(testing::Message() << c.parameter << " " << std::hex << c.mask);
    EXPECT_EQ(fManager.AcceptParameter(QString::fromLatin1(c.parameter), c.mask, QString()),
              c.accepted);
  }
  // The switches widen "VALUE" and narrow the quantities on transfer boards.
  CheckNegdealValue = true;
  // These switches are globals read at the time of the call, so the same manager changes its
  // answers at once: VALUE with 0x4 and with 0x8 was refused in the table and is accepted below.
  CheckTransferValue = true;
  CheckTransferQuantity = false;
  EXPECT_TRUE(fManager.AcceptParameter(QStringLiteral("VALUE"), 0x4, QString()));
  EXPECT_TRUE(fManager.AcceptParameter(QStringLiteral("VALUE"), 0x8, QString()));
  EXPECT_FALSE(fManager.AcceptParameter(QStringLiteral("QTY"), 0x8, QString()));
  // Puts all three switches back to their defaults, which the next lines verify. It also keeps the
  // changed values from reaching later tests, as nothing in the fixture resets them.
  RegisterTransactionValidators();
  EXPECT_FALSE(CheckNegdealValue);
  EXPECT_TRUE(CheckTransferQuantity);
  EXPECT_FALSE(CheckTransferValue);
}

// The role of the user is a second condition beside the board mask. A corporate user is refused
// rules for REPOVALUE and DISCOUNT, while REPORATE remains open.
TEST_F(ValidationManager, CorporateUsersGetNoRepoValueOrDiscountRules) {
  // Declares the two roles with no groups or actions, so the role name alone can make the
  // difference below.
  AccessManager().LoadFromStream(
      QByteArray("<RolePerms><Roles><Role Id=\"Corporate\"/><Role Id=\"Trader\"/></Roles>"
                 "<Groups/><Actions/></RolePerms>"));
  AccessManager().SetupUserRole(0x1, 0x1, QStringLiteral("Corporate"));
  // Without this check a role that failed to load would show up below as a wrong answer from the
  // manager.
  ASSERT_TRUE(AccessManager().AmI(QStringLiteral("Corporate")));
  // The mask 0x400 is accepted for REPOVALUE and DISCOUNT in the table of the previous test, so a
  // refusal here can come from the role alone.
  EXPECT_FALSE(fManager.AcceptParameter(QStringLiteral("REPOVALUE"), 0x400, QString()));
  EXPECT_FALSE(fManager.AcceptParameter(QStringLiteral("DISCOUNT"), 0x400, QString()));
  EXPECT_TRUE(fManager.AcceptParameter(QStringLiteral("REPORATE"), 0x400, QString()));
  // The same call with the same mask now succeeds, which shows that the role is looked up on each
  // call and not remembered by the manager.
  AccessManager().OverrideUserRole(QStringLiteral("Trader"));
  EXPECT_TRUE(fManager.AcceptParameter(QStringLiteral("REPOVALUE"), 0x400, QString()));
  // The access manager is global and outlives the fixture. A role left in it would change the
  // REPOVALUE and DISCOUNT answers of other tests.
  AccessManager().Clear();
}

// Three related questions about a rule: whether a kind of check fits a parameter, which arguments
// that kind takes, and how many decimals a value may have. The loading of the rules file further
// down reports errors for the same three.
TEST_F(ValidationManager, AcceptConditionAndArgumentLists) {
  // PRICE takes reference prices as well as ranges, while QTY takes RANGE but no reference price.
  // Kinds are matched by case, so "exchangeval" is refused. A parameter without its own list,
  // "OTHER", takes MAX but not MIN.
  const struct {
    const char* parameter;
    const char* condition;
    bool accepted;
  } conditions[] = {
      {"PRICE", "WAPRICE", true}, {"PRICE", "exchangeval", false}, {"PRICE", "MKTPRICE", true},
      {"PRICE", "RANGE", true},   {"QTY", "WAPRICE", false},       {"QTY", "RANGE", true},
      {"VALUE", "MIN", true},     {"REPOVALUE", "MAX", true},      {"DISCOUNT", "LAST", false},
      {"OTHER", "MAX", true},     {"OTHER", "MIN", false},         {"", "MAX", false},
  };
  for (const auto& c : conditions) {
    SCOPED_TRACE(testing::Message() << c.parameter << " " << c.condition);
    EXPECT_EQ(fManager.AcceptCondition(QString::fromLatin1(c.parameter),
                                       QString::fromLatin1(c.condition)),
              c.accepted);
  }
  {
    // Switches the market for this block alone. MKTPRICE was accepted for PRICE in the table above
    // and is refused on the currency market; the scope ends before the argument checks start.
    tt_test::TMarketScope currency(MarketBit(mktCurrency));
    EXPECT_FALSE(fManager.AcceptCondition(QStringLiteral("PRICE"), QStringLiteral("MKTPRICE")));
  }

  using M = TValidationManager;
  // Each kind uses a fixed set of arguments: VALUE needs the value and a percent around it, the
  // reference prices just a percent, RANGE both limits, MIN and MAX one each. TARVOPARAM and the
  // lower-case "range" take none.
  const struct {
    const char* condition;
    bool value, percent, minimum, maximum;
  } arguments[] = {
      {"VALUE", true, true, false, false},        {"WAPRICE", false, true, false, false},
      {"EXCHANGEVAL", false, true, false, false}, {"BIDOFFER", false, true, false, false},
      {"RANGE", false, false, true, true},        {"MIN", false, false, true, false},
      {"MAX", false, false, false, true},         {"TARVOPARAM", false, false, false, false},
      {"range", false, false, false, false},
  };
  for (const auto& c : arguments) {
    SCOPED_TRACE(c.condition);
    const QString condition = QString::fromLatin1(c.condition);
    EXPECT_EQ(fManager.AcceptArgument(condition, M::vaValue), c.value);
    EXPECT_EQ(fManager.AcceptArgument(condition, M::vaPercent), c.percent);
    EXPECT_EQ(fManager.AcceptArgument(condition, M::vaMinimum), c.minimum);
    EXPECT_EQ(fManager.AcceptArgument(condition, M::vaMaximum), c.maximum);
  }

  // A security with four decimals, which differs from the default of 2, so the PRICE results below
  // show where the number comes from.
  TRvsRecord* sec = fData.Security("TQBR", "A", 4, 1, "100");
  EXPECT_EQ(fManager.ParameterDecimals(QStringLiteral("REPOVALUE"), sec), 2);
  // Here -1 means no limit on the decimals, unlike the 0 for QTY, which allows whole numbers only.
  // Code that uses the result must keep the two apart.
  EXPECT_EQ(fManager.ParameterDecimals(QStringLiteral("AMOUNT"), sec), -1);
  EXPECT_EQ(fManager.ParameterDecimals(QStringLiteral("QTY"), sec), 0);
  EXPECT_EQ(fManager.ParameterDecimals(QStringLiteral("PRICE"), sec), 4);
  // Without a security there is nothing to ask for the precision, and prices fall back to two
  // decimals.
  EXPECT_EQ(fManager.ParameterDecimals(QStringLiteral("PRICE"), nullptr), 2);
}

// Checks one value against one rule, right at the limits. Both limits belong to the allowed range:
// with 10 percent around 100, the values 90 and 110 pass and 89.99 and 110.01 do not.
TEST_F(ValidationManager, RangeCheckPerKindAtItsBounds) {
  TRvsRecord* sec = fData.Security("TQBR", "A", 2, 1, "100");
  sec->Edit();
  // Each reference gets a value of its own: 100 for the average price, 50 and 20 for the previous
  // prices, 200 for the warning price, 99 and 101 for the quotes. A kind that read the wrong
  // column would miss its expected limits.
  sec->SetDataN(QStringLiteral("PREVWAPRICE"), Fx("50"));
  sec->SetDataN(QStringLiteral("PREVPRICE"), Fx("20"));
  sec->SetDataN(QStringLiteral("WARNPRICE"), Fx("200"));
  sec->Post();
  fData.stats->Insert(
      {QStringLiteral("TQBR"), QStringLiteral("A"), QStringLiteral("T0"), Fx("99"), Fx("101")});
  fManager.SetMarket(&fData.iface);
  TRvsParams params;
  // The same settlement code as in the quotes row above, so that the bid and offer of that row
  // apply to the BIDOFFER cases.
  params.Add(QStringLiteral("SETTLECODE"), QStringLiteral("T0"));

  // A null argument is one the rule leaves unset. For BIDOFFER with 1 percent a buyer may go up to
  // 101 * 1.01 = 102.01. The same price fails for a seller, whose range is built on the bid of 99
  // and ends at 99.99, while 98.01 = 99 * 0.99 just passes. An unknown kind restricts nothing.
  const struct {
    const char* kind;
    const char* value;
    const char* percent;
    const char* minimum;
    const char* maximum;
    const char* checked;
    char side;
    bool passes;
  } cases[] = {
      {"WAPRICE", nullptr, "10", nullptr, nullptr, "90", 'B', true},
      {"WAPRICE", nullptr, "10", nullptr, nullptr, "110", 'B', true},
      {"WAPRICE", nullptr, "10", nullptr, nullptr, "110.01", 'B', false},
      {"WAPRICE", nullptr, "10", nullptr, nullptr, "89.99", 'B', false},
      // 3.333% of 100 at two decimals, rounded toward zero: 3.33.
      {"WAPRICE", nullptr, "3.333", nullptr, nullptr, "103.33", 'B', true},
      {"WAPRICE", nullptr, "3.333", nullptr, nullptr, "103.331", 'B', false},
      {"PREVWAPRICE", nullptr, "10", nullptr, nullptr, "55", 'B', true},
      {"PREVWAPRICE", nullptr, "10", nullptr, nullptr, "55.01", 'B', false},
      {"LAST", nullptr, "50", nullptr, nullptr, "30", 'B', true}, // PREVPRICE: no LAST
      {"LAST", nullptr, "50", nullptr, nullptr, "30.01", 'B', false},
      {"VALUE", "10", "1", nullptr, nullptr, "10.1", 'S', true},
      {"VALUE", "10", "1", nullptr, nullptr, "9.89", 'S', false},
      {"EXCHANGEVAL", nullptr, "1", nullptr, nullptr, "202", 'B', true},
      {"RANGE", nullptr, nullptr, "5", "7", "5", 'B', true},
      {"RANGE", nullptr, nullptr, "5", "7", "7", 'B', true},
      {"RANGE", nullptr, nullptr, "5", "7", "7.0001", 'B', false},
      {"MIN", nullptr, nullptr, "5", nullptr, "4.99", 'B', false},
      {"MIN", nullptr, nullptr, "5", nullptr, "1000000", 'B', true},
      {"MAX", nullptr, nullptr, nullptr, "7", "-100", 'B', true},
      {"MAX", nullptr, nullptr, nullptr, "7", "7.01", 'B', false},
      // A buyer against the offer, a seller against the bid.
      {"BIDOFFER", nullptr, "1", nullptr, nullptr, "102.01", 'B', true},
      {"BIDOFFER", nullptr, "1", nullptr, nullptr, "102.01", 'S', false},
      {"BIDOFFER", nullptr, "1", nullptr, nullptr, "98.01", 'S', true},
      {"UNKNOWN", nullptr, nullptr, nullptr, nullptr, "1", 'B', true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.checked << " " << c.side);
    // Each case adds a rule for the same board, security and parameter, so the previous one has to
    // go first.
    fData.rules->Clear();
    TRvsRecord* rule =
        fData.Rule("TQBR", "A", "PRICE", c.kind, c.value, c.percent, c.minimum, c.maximum);
    TValidationRange range;
    EXPECT_EQ(fManager.CheckRange(QStringLiteral("PRICE"),
                                  StrToFixed(QString::fromLatin1(c.checked)), QChar(c.side), rule,
                                  sec, &params, range),
              c.passes);
  }
  // A kind whose reference the security lacks raises; the manager counts it as a breach.
  fData.rules->Clear();
  // The security was given no market price, so this kind has no reference to build a range from.
  TRvsRecord* market = fData.Rule("TQBR", "A", "PRICE", "MKTPRICE", nullptr, "1", nullptr, nullptr);
  TValidationRange range;
  // CheckRange itself lets the exception out. A caller that uses it directly and not through
  // ValidateParameter has to be ready for that.
  EXPECT_ANY_THROW(
      fManager.CheckRange(QStringLiteral("PRICE"), TFixed(1), u'B', market, sec, &params, range));
}

// Without a rule of the user, the limits the exchange publishes with the security apply. They
// cover PRICE alone, depend on the letter of the security, and are dropped on the futures market.
TEST_F(ValidationManager, ExchangeBoundWithoutRuleByWarnPriceType) {
  TRvsRecord* byWa = fData.Security("TQBR", "C", 2, 1, "100", "C", "10");
  TRvsRecord* other = fData.Security("TQBR", "X", 2, 1, "100", "X", "10");
  TValidationRange range;
  // With 10 percent around 100 the upper limit is 110, so 111 is a breach although no rule was
  // passed.
  EXPECT_FALSE(fManager.CheckRange(QStringLiteral("PRICE"), TFixed(111), u'B', nullptr, byWa,
                                   nullptr, range));
  // The range tells the caller that the limit came from the exchange. ValidateParameter gives a
  // different reason text for that case, as a later test shows.
  EXPECT_EQ(range.Kind, vkTarvoParam);
  // Another letter: no default price check; other parameters have none at all.
  EXPECT_TRUE(fManager.CheckRange(QStringLiteral("PRICE"), TFixed(1000), u'B', nullptr, other,
                                  nullptr, range));
  EXPECT_TRUE(fManager.CheckRange(QStringLiteral("QTY"), TFixed(1000), u'B', nullptr, byWa, nullptr,
                                  range));
  // Active until the end of the test. The security and the rule argument are as in the first call
  // and the price is far above its limit, so the market alone makes the check pass.
  tt_test::TMarketScope futures(MarketBit(mktFO));
  EXPECT_TRUE(fManager.CheckRange(QStringLiteral("PRICE"), TFixed(1000), u'B', nullptr, byWa,
                                  nullptr, range));
}

// Follows a breach from the check to the question and back: which buttons are offered, how the
// answer and the check box combine into one result, and how the numbers are rounded in the text.
TEST_F(ValidationManager, BreachAsksWithRangeButtonsAndMapsTheAnswers) {
  TRvsRecord* sec = fData.Security("TQBR", "A", 2, 1, "100");
  TRvsRecord* rule = fData.Rule("TQBR", "A", "PRICE", "WAPRICE", nullptr, "10", nullptr, nullptr);
  // The final "Y" forbids the breach, so the user is told about it but cannot confirm it. The rule
  // is for QTY and therefore also shows whole numbers in the text.
  TRvsRecord* prohibit = fData.Rule("TQBR", "A", "QTY", "RANGE", nullptr, nullptr, "1", "10", "Y");
  const QString order = QStringLiteral("ORDER");
  const QString price = QStringLiteral("PRICE");

  // `answer` and `checked` are what the scripted user does, `buttons` and `result` what is
  // expected. `name` serves the trace output.
  struct Case {
    const char* name;
    TRvsRecord* rule;
    const char* value;
    bool allowAbort;
    int answer;
    bool checked;
    std::vector<int32_t> buttons;
    int result;
  };
  // The check box turns Yes into Yes to all and No into No to all, but leaves Abort as it is.
  // Cancel counts as No, so closing the question does not let the order through. For a forbidden
  // breach the single Close button also gives No.
  const Case cases[] = {
      {"yes", rule, "110.019", false, mrYes, false, {mrYes, mrNo}, mrYes},
      {"no", rule, "110.019", false, mrNo, false, {mrYes, mrNo}, mrNo},
      {"cancel", rule, "110.019", false, mrCancel, false, {mrYes, mrNo}, mrNo},
      {"batch yes to all", rule, "110.019", true, mrYes, true, {mrYes, mrNo, mrAbort}, mrYesToAll},
      {"batch no to all", rule, "110.019", true, mrNo, true, {mrYes, mrNo, mrAbort}, mrNoToAll},
      {"batch abort", rule, "110.019", true, mrAbort, true, {mrYes, mrNo, mrAbort}, mrAbort},
      {"batch yes", rule, "110.019", true, mrYes, false, {mrYes, mrNo, mrAbort}, mrYes},
      {"prohibited", prohibit, "11", false, mrClose, false, {mrClose}, mrNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new script for each case, so the list of questions holds this case alone.
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(c.answer, QString(), c.checked);
    // The name must belong to the rule under test, because it selects the number of decimals and
    // appears in the text.
    const QString name = c.rule == prohibit ? QStringLiteral("QTY") : price;
    EXPECT_EQ(fManager.ValidateParameter(nullptr, order, name,
                                         StrToFixed(QString::fromLatin1(c.value)), u'B', c.rule,
                                         sec, c.allowAbort, nullptr),
              c.result);
    // Exactly one question must have been asked, and the next line takes the first element.
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    const TTaskDialogRequest& question = dialogs.Questions()[0];
    EXPECT_EQ(question.Buttons, c.buttons);
    // The check box appears together with the Abort button. For a single order there is nothing
    // further that "to all" could apply to.
    EXPECT_EQ(question.CheckBox, c.allowAbort);
    EXPECT_EQ(question.Kind, zoError);
    EXPECT_EQ(question.MainInstruction, QStringLiteral("Value valid range violation"));
    if (c.rule == prohibit) {
      // Quantities have no decimals, hence 11 and not 11.00. The closing question is missing too,
      // since the user has no choice to make.
      EXPECT_EQ(
          question.Text,
          QStringLiteral("Parameter 'QTY' (11) of the order breaks allowed range (from 1 to 10)."));
    } else {
      // The value and the upper bound rounded down, the lower bound up.
      EXPECT_EQ(question.Text, QStringLiteral("Parameter 'PRICE' (110.01) of the order breaks "
                                              "allowed range (from 90.00 to 110.00).\r\rAre you "
                                              "sure to enter order?"));
    }
  }
  EXPECT_EQ(fManager.PopupParent(), nullptr);
}

// A warning handler is asked before the dialog. A nonzero answer settles the matter, zero passes
// it on, and without a security neither of them is reached.
TEST_F(ValidationManager, RangeTextsReasonsAndTheWarningHandler) {
  // Created without a reference price, so the limit of the exchange cannot be computed later in
  // this test. The MIN rule does not need one.
  TRvsRecord* sec = fData.Security("TQBR", "A", 2, 1, nullptr);
  TRvsRecord* minimum = fData.Rule("TQBR", "A", "PRICE", "MIN", nullptr, nullptr, "5.001", nullptr);
  std::vector<TValidationWarningInfo> seen;
  // Captured by reference, so the test can change the answer between calls without installing the
  // handler again.
  int handlerAnswer = 0;
  fManager.SetOnWarning([&](TValidationManager*, PValidationWarningInfo info) {
    // Stores a copy of the record, so its fields can be compared after ValidateParameter has
    // returned.
    seen.push_back(*info);
    return handlerAnswer;
  });
  const QString price = QStringLiteral("PRICE");
  const QString order = QStringLiteral("ORDER");

  // A handler's answer replaces the dialog.
  handlerAnswer = mrYes;
  EXPECT_EQ(fManager.ValidateParameter(nullptr, order, price, TFixed(4), u'S', minimum, sec, false,
                                       nullptr),
            mrYes);
  ASSERT_EQ(seen.size(), 1u);
  // The minimum of 5.001 is shown as 5.01. Rounding it down to 5.00 would name a price that the
  // rule itself refuses.
  EXPECT_EQ(seen[0].Description,
            QStringLiteral("Parameter 'PRICE' (4.00) of the order breaks allowed range (minimum "
                           "5.01).\r\rAre you sure to enter order?"));
  EXPECT_EQ(seen[0].Reason, QStringLiteral("Value valid range violation"));
  EXPECT_EQ(seen[0].Transaction, order);
  EXPECT_EQ(seen[0].ParamValue, TFixed(4));
  EXPECT_EQ(seen[0].OrderTypes, u'A');
  EXPECT_EQ(seen[0].SecRow, sec);
  EXPECT_EQ(seen[0].pDontShowAgain, nullptr);

  // Zero leaves it to the dialog. The exchange's own bound without a reference value: the
  // rules' reason and no range.
  handlerAnswer = 0;
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrNo, QStringLiteral("no reference value"));
  // No rule is passed and the exchange has no reference value: this counts as a breach, not as a
  // pass. The handler sees it first and returns 0, then the dialog answers No.
  EXPECT_EQ(fManager.ValidateParameter(nullptr, order, price, TFixed(4), u'S', nullptr, sec, false,
                                       nullptr),
            mrNo);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Reason, QStringLiteral("The order with this price breaks exchange rules"));
  // The scripted answer was used up, so the dialog really did open after the handler had returned
  // 0.
  EXPECT_EQ(dialogs.Pending(), 0u);

  // No security: no check at all.
  EXPECT_EQ(fManager.ValidateParameter(nullptr, order, price, TFixed(4), u'S', minimum, nullptr,
                                       false, nullptr),
            mrYes);
  // Still two warnings: a missing security means acceptance without asking the handler, even
  // though 4 is below the minimum of the rule.
  EXPECT_EQ(seen.size(), 2u);
}

// Counts the changes of a table's records.
class TEventCounter : public IRvsObserver {
 public:
  // Counts each notification whatever its kind, so a zero means that the table was not touched at
  // all.
  void RecordEvent(TRvsTable*, const TNotification&) override { ++Count; }
  int Count = 0;
};

// The column SYS_VALIDATION holds a readable form of the rule in force, "Own" for a rule of the
// user and "Ext" for the limit of the exchange. Writing an unchanged text again would notify all
// observers of the table for nothing.
TEST_F(ValidationManager, DescriptionsAreWrittenOnlyWhenTheyChange) {
  TRvsRecord* sec = fData.Security("TQBR", "A", 2, 1, "100", "P", "10");
  const QString column = QStringLiteral("SYS_VALIDATION");
  TRvsRecord* rule = fData.Rule("TQBR", "A", "PRICE", "WAPRICE", nullptr, "5", nullptr, nullptr);
  // The first call fills the cell. The observer is attached after it, so this write is not part of
  // the count.
  fManager.UpdateSecsValidationFlag(sec, nullptr, false);
  EXPECT_EQ(VarToStr(sec->GetDataN(column)), QString::fromUtf8("Own: from WA \xC2\xB1 5.00%"));

  const auto counter = MakeInterface<TEventCounter>();
  fData.securities->AppendObserver(counter);
  // Both ways to refresh are tried, by the security and by the rule. Each arrives at the text
  // already in the cell and must leave the record alone.
  fManager.UpdateSecsValidationFlag(sec, nullptr, false);
  fManager.UpdateSecsValidationFlag(nullptr, rule, false);
  EXPECT_EQ(counter->Count, 0);

  // The rule goes: the exchange's own bound is described.
  fManager.UpdateSecsValidationFlag(nullptr, rule, true);
  EXPECT_EQ(VarToStr(sec->GetDataN(column)),
            QString::fromUtf8("Ext: from prev.WA \xC2\xB1 10.00%"));
  // Requires that something was reported without fixing how many notifications one change
  // produces.
  EXPECT_GT(counter->Count, 0);
  fData.securities->RemoveObserver(counter);

  struct Case {
    const char* kind;
    const char* value;
    const char* percent;
    const char* minimum;
    const char* maximum;
    const char* text;
  };
  // Limits are rounded inward as in the question to the user: 1.001 becomes 1.01 and 2.009 becomes
  // 2.00, so the range shown is not wider than the real one. An unknown kind still counts as a
  // rule of the user and hides the limit of the exchange.
  const Case cases[] = {
      {"UNKNOWN", nullptr, nullptr, nullptr, nullptr, "Own: no check"},
      {"VALUE", "1234.5", "2.5", nullptr, nullptr, "Own: from 1234.50 \xC2\xB1 2.50%"},
      {"RANGE", nullptr, nullptr, "1.001", "2.009", "Own: from 1.01 to 2.00"},
      {"MIN", nullptr, nullptr, "1.001", nullptr, "Own: minimum 1.01"},
      {"MAX", nullptr, nullptr, nullptr, "2.009", "Own: maximum 2.00"},
      {"BIDOFFER", nullptr, "1", nullptr, nullptr, "Own: from current bid/offer \xC2\xB1 1.00%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    fData.rules->Clear();
    fData.Rule("TQBR", "A", "PRICE", c.kind, c.value, c.percent, c.minimum, c.maximum);
    // The previous text is still in the cell, so each case also proves that a changed rule
    // replaces it.
    fManager.UpdateSecsValidationFlag(sec, nullptr, false);
    EXPECT_EQ(VarToStr(sec->GetDataN(column)), QString::fromUtf8(c.text));
  }

  // Another letter and no rule: no text, a null cell.
  TRvsRecord* unchecked = fData.Security("TQBR", "B", 2, 1, "100", "X", "10");
  fManager.UpdateSecsValidationFlag(unchecked, nullptr, false);
  // Null and not an empty text: nothing at all checks the price of this security.
  EXPECT_TRUE(unchecked->GetIsNullN(column));
  // A rule of another parameter changes nothing.
  TRvsRecord* quantity = fData.Rule("TQBR", "B", "QTY", "MAX", nullptr, nullptr, nullptr, "5");
  // The column describes rules for PRICE. A limit on QTY for the same security must leave the cell
  // null.
  fManager.UpdateSecsValidationFlag(nullptr, quantity, false);
  EXPECT_TRUE(unchecked->GetIsNullN(column));
}

QByteArray RulesFile(std::initializer_list<const char*> rows) {
  QByteArray bytes = "SECBOARD\tSECCODE\tPARAMETER\tVALIDATION\tVALUE\tPERCENT\tMINIMUM\tMAXIMUM\n";
  for (const char* row : rows)
    bytes += QByteArray(row) + "\r\n";
  return bytes;
}

// Loads eleven rows, each with at most one mistake, so each message can be traced to one check. A
// bad row is reported and skipped, and the loading goes on with the next.
TEST_F(ValidationManager, RulesFileRowsAreCheckedAndReportedByLineAndColumn) {
  fData.iface.Boards.insert(QStringLiteral("TRAN"), 0x8);
  TRvsRecord* sec = fData.Security("TQBR", "A", 2, 1, "100", "P", "10");
  fData.Security("TQBR", "B", 2, 1, "100", "C", "10");
  // An old price rule: loading empties the table and gives its security the exchange's bound.
  fData.Rule("TQBR", "A", "PRICE", "WAPRICE", nullptr, "5", nullptr, nullptr);
  // Writes "Own" text for the old rule first. Otherwise the change to "Ext" at the end of the test
  // could not be told from a cell filled for the first time.
  fManager.UpdateSecsValidationFlag(sec, nullptr, false);

  std::vector<QString> errors;
  const TRvsImportResult result = fManager.LoadParamsFromBytes(
      RulesFile({
          "TQBR\tB\tPRICE\tWAPRICE\t\t1.250\t\t",    // line 2: loads
          "TQBR\tB\tQTY\tWAPRICE\t\t10\t\t",         // 3: kind does not fit QTY
          "TRAN\tB\tPRICE\tRANGE\t\t\t1\t2",         // 4: a transfer board refuses PRICE
          "TQBR\tB\tVALUE\tMIN\t5\t\t1\t",           // 5: VALUE given to MIN
          "TQBR\tB\tAMOUNT\tMIN\t\t\t\t",            // 6: MIN without MINIMUM
          "TQBR\tB\tREPOVALUE\tMAX\t\t\t\t1",        // 7: no fit on the board
          "TQBR\tC\tPRICE\tWAPRICE\t\t1.255\t\t",    // 8: three decimals of percent
          "TQBR\tB\tQTY\tMAX\t\t\t\t1.5",            // 9: a quantity has no decimals
          "TQBR\tB\tDISCOUNT\tRANGE\t\t\t1\t2",      // 10: no fit on the board
          "TQBR\tB\tAMOUNT\tRANGE\t\t\t0.123456\t1", // 11: amounts have no limit
          "TQBR\tB\tVALUE\tRANGE\t\t\t1.001\t2",     // 12: values have two decimals
      }),
      QStringLiteral("validation.csv"), imSilent, {}, &errors);
  EXPECT_EQ(result, irPartial);
  const char* expected[] = {
      "line #3, column \"VALIDATION\":\r\nvalidation criteria does not match board",
      "line #4, column \"VALIDATION\":\r\nvalidation criteria does not match board",
      "line #5, column \"VALUE\":\r\nvalidation parameters are incorrect",
      "line #6, column \"MINIMUM\":\r\nvalidation parameters are incorrect",
      "line #7, column \"VALIDATION\":\r\nvalidation criteria does not match board",
      "line #8, column \"PERCENT\":\r\ntoo many digits after decimal separator in column "
      "\"PERCENT\"",
      "line #9, column \"MAXIMUM\":\r\ntoo many digits after decimal separator in column "
      "\"MAXIMUM\"",
      "line #10, column \"VALIDATION\":\r\nvalidation criteria does not match board",
      "line #12, column \"MINIMUM\":\r\ntoo many digits after decimal separator in column "
      "\"MINIMUM\"",
  };
  // The lengths must agree before the loop pairs both lists by index.
  ASSERT_EQ(errors.size(), std::size(expected));
  for (size_t i = 0; i < errors.size(); ++i)
    EXPECT_TRUE(errors[i].contains(QString::fromLatin1(expected[i]))) << errors[i].toStdString();

  ASSERT_EQ(fData.rules->Records()->Count(), 2);
  TRvsRecord* loaded =
      fData.rules->Find({QStringLiteral("TQBR"), QStringLiteral("B"), QStringLiteral("PRICE")});
  ASSERT_NE(loaded, nullptr);
  // The file has no columns for these settings, so the loader fills in defaults: order type A, not
  // urgent, breach not forbidden.
  EXPECT_EQ(VarToStr(loaded->GetDataN(QStringLiteral("ORDERTYPES"))), QStringLiteral("A"));
  EXPECT_EQ(VarToStr(loaded->GetDataN(QStringLiteral("URGENT"))), QStringLiteral("N"));
  EXPECT_EQ(VarToStr(loaded->GetDataN(QStringLiteral("PROHIBITBREACH"))), QStringLiteral("N"));
  EXPECT_TRUE(loaded->GetDataN(QStringLiteral("SYS_USERSTATUS")).AsBoolean());
  EXPECT_EQ(VarToStr(fData.iface.FindSecurity(QStringLiteral("TQBR"), QStringLiteral("B"))
                         ->GetDataN(QStringLiteral("SYS_VALIDATION"))),
            QString::fromUtf8("Own: from WA \xC2\xB1 1.25%"));
  // Security A lost its rule through the loading and has none in the file, so its text must fall
  // back to the limit of the exchange.
  EXPECT_EQ(VarToStr(sec->GetDataN(QStringLiteral("SYS_VALIDATION"))),
            QString::fromUtf8("Ext: from prev.WA \xC2\xB1 10.00%"));
}

// For a PRICE rule the permitted decimals of VALUE come from the security named in the row, here
// one decimal.
TEST_F(ValidationManager, ValueDecimalsFollowTheSecurity) {
  fData.Security("TQBR", "A", 1, 1, "100");
  std::vector<QString> errors;
  // 100.1 fits the one decimal of A. Z is not in the store, so there is no precision to compare
  // with and even six decimals are accepted.
  fManager.LoadParamsFromBytes(
      RulesFile({"TQBR\tA\tPRICE\tVALUE\t100.1\t1\t\t", "TQBR\tZ\tPRICE\tVALUE\t100.123456\t1\t\t",
                 "TQBR\tA\tQTY\tRANGE\t\t\t1\t2"}),
      QStringLiteral("validation.csv"), imSilent, {}, &errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].toStdString());
  // Leaves the list empty, so the count below covers the second loading alone.
  errors.clear();
  // The same security and kind with one decimal too many: 100.15 against a precision of 1.
  fManager.LoadParamsFromBytes(RulesFile({"TQBR\tA\tPRICE\tVALUE\t100.15\t1\t\t"}),
                               QStringLiteral("validation.csv"), imSilent, {}, &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("column \"VALUE\""))) << errors[0].toStdString();
  // The rules of the first loading are gone as well: the table is emptied even when no row of the
  // new file can be used.
  EXPECT_EQ(fData.rules->Records()->Count(), 0);
}

// The factory builds whichever class was set last, and Instance() follows the life of the manager
// it built. No fixture is used, because its own manager would exist beside the ones tested here.
TEST(ValidationManagerClass, AnEditionReplacesTheClassAtStartUp) {
  // Refuses each condition, so a single call tells this class from the base class, which accepts
  // WAPRICE for PRICE.
  struct TEditionManager : TValidationManager {
    using TValidationManager::TValidationManager;
    bool AcceptCondition(const QString&, const QString&) override { return false; }
  };
  TRvsStore store(QStringLiteral("S"));
  EXPECT_EQ(TValidationManager::Instance(), nullptr);
  {
    auto base = CreateValidationManager(&store);
    EXPECT_EQ(TValidationManager::Instance(), base.get());
    EXPECT_TRUE(base->AcceptCondition(QStringLiteral("PRICE"), QStringLiteral("WAPRICE")));
  }
  // The manager was destroyed with the block, and the instance pointer must not outlive it.
  EXPECT_EQ(TValidationManager::Instance(), nullptr);
  SetValidationManagerClass([](TRvsStore* s) -> std::unique_ptr<TValidationManager> {
    return std::make_unique<TEditionManager>(s);
  });
  auto edition = CreateValidationManager(&store);
  EXPECT_FALSE(edition->AcceptCondition(QStringLiteral("PRICE"), QStringLiteral("WAPRICE")));
  // Null selects the base class again. The setting is global, so leaving the subclass in place
  // would affect later users of the factory.
  SetValidationManagerClass(nullptr);
  EXPECT_TRUE(CreateValidationManager(&store)->AcceptCondition(QStringLiteral("PRICE"),
                                                               QStringLiteral("WAPRICE")));
}

} // namespace
