// The currency edition's validation manager (which rules the algorithmic-order parameters
// take) and the USDRUB_TDB warning with scripted answers, in both modes.

#include "Currency/fqTransValidator.h"

#include "Core/Validation/zoTransactionValidators.h"

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/Core/Validation/ValidationFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

namespace {

using tt_test::ScriptedTaskDialogs;

// Both managers work on the same store, so a difference between their answers comes from the class
// and not from the data.
class TValidationManagerGVTest : public ::testing::Test {
 protected:
  tt_test::TValidationStore fData;
  TValidationManagerGV fManager{&fData.store};
  TValidationManager fBase{&fData.store};
};

// A parameter is taken when flag 1 or 2 is set and the board is suitable. Flags 3 hold both bits
// and pass, while 0, 4 and 8 hold neither and fail. On WAPS even 0x3FF, which contains both bits,
// is refused for VALUE_ALGO. The lower-case row shows that the case of the parameter and board
// does not matter.
TEST_F(TValidationManagerGVTest, AlgoParametersByFlagsAndBoard) {
  struct TCase {
    const char* Parameter;
    uint32_t Flags;
    const char* Board;
    bool Accepted;
  };
  const TCase cases[] = {
      {"QTY_ALGO", 1, "CETS", true},        {"QTY_ALGO", 2, "SDBP", true},
      {"AMOUNT_ALGO", 3, "OTCT", true},     {"VALUE_ALGO", 1, "OTCT", true},
      {"value_algo", 2, "cets", true},      {"VALUE_ALGO", 1, "WAPS", false},
      {"VALUE_ALGO", 0x3FF, "WAPS", false}, {"QTY_ALGO", 4, "CETS", false},
      {"QTY_ALGO", 0, "CETS", false},       {"AMOUNT_ALGO", 8, "SDBP", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Parameter) + " " + c.Board + " " + std::to_string(c.Flags));
    EXPECT_EQ(fManager.AcceptParameter(QString::fromLatin1(c.Parameter), c.Flags,
                                       QString::fromLatin1(c.Board)),
              c.Accepted);
  }
}

// The names are near misses of the algorithmic ones: QTY, VALUE and AMOUNT lack the suffix and
// ALGO lacks the prefix. The flags include 1, 2 and 0x1000003, which has both low bits set, so a
// match on flags alone would show up here.
TEST_F(TValidationManagerGVTest, OtherParametersGetTheBaseAnswer) {
  for (const char* parameter : {"PRICE", "VALUE", "QTY", "AMOUNT", "ALGO"})
    for (const uint32_t flags : {0U, 1U, 2U, 8U, 0x408U, 0x1000003U})
      for (const char* board : {"CETS", "WAPS"}) {
        SCOPED_TRACE(std::string(parameter) + " " + board + " " + std::to_string(flags));
        const QString name = QString::fromLatin1(parameter);
        const QString secBoard = QString::fromLatin1(board);
        // The expected value is asked from the base class instead of being written down, so this
        // test keeps holding when the base rules change.
        EXPECT_EQ(fManager.AcceptParameter(name, flags, secBoard),
                  fBase.AcceptParameter(name, flags, secBoard));
      }
}

// The condition is matched without regard to case, as "max" shows. Conditions such as WAPRICE or
// LAST are refused for these parameters, whereas PRICE below still gets the base answer.
TEST_F(TValidationManagerGVTest, AlgoParametersTakeOnlyRangeMinMax) {
  for (const char* parameter : {"QTY_ALGO", "VALUE_ALGO", "AMOUNT_ALGO"}) {
    const QString name = QString::fromLatin1(parameter);
    for (const char* condition : {"RANGE", "MIN", "MAX", "max"})
      EXPECT_TRUE(fManager.AcceptCondition(name, QString::fromLatin1(condition))) << condition;
    for (const char* condition : {"WAPRICE", "LAST", "VALUE", "EXCHANGEVAL", "BIDOFFER", ""})
      EXPECT_FALSE(fManager.AcceptCondition(name, QString::fromLatin1(condition))) << condition;
  }
  for (const char* condition : {"WAPRICE", "MKTPRICE", "EXCHANGEVAL", "RANGE"})
    EXPECT_EQ(fManager.AcceptCondition(QStringLiteral("PRICE"), QString::fromLatin1(condition)),
              fBase.AcceptCondition(QStringLiteral("PRICE"), QString::fromLatin1(condition)))
        << condition;
}

TEST(CurrencyValidationManager, InstalledAsTheFacadeClass) {
  // The installed class is shared by the whole process, so it is saved here and put back at the
  // end. The check in between is an EXPECT, which lets the test run on to the restoring line even
  // when it fails.
  const TValidationManagerClass previous = ValidationManagerClass();
  InstallCurrencyValidationManager();
  // Declared before the manager that points to its store, so it is destroyed after it.
  tt_test::TValidationStore data;
  const std::unique_ptr<TValidationManager> manager = CreateValidationManager(&data.store);
  EXPECT_NE(dynamic_cast<TValidationManagerGV*>(manager.get()), nullptr);
  SetValidationManagerClass(previous);
}

// The start-up registers the core's validators with the edition's switches and one validator
// for each pair of the edition's own transaction names.
TEST(CurrencyValidationManager, TheEditionsValidatorsAndSwitchesAreRegistered) {
  // The registry is static and other tests can fill it too, so it is finalized before registering;
  // leftovers would disturb the lookups below, which demand exactly one validator for a name.
  TValidationManager::FinalizeRegistry();
  RegisterCurrencyValidators();
  const TValidationManager::TValidatorList* registry = TValidationManager::Registry();
  // The lambda below dereferences this pointer, so the test has to stop here when it is null.
  ASSERT_NE(registry, nullptr);
  // Returns null both for a name without validators and for a name with several, so a non-null
  // result also proves that nothing was registered twice.
  const auto only = [&](const char* name) -> TTransactionValidator* {
    const std::vector<TTransactionValidator*>* found = registry->Find(QString::fromLatin1(name));
    return found && found->size() == 1 ? found->front() : nullptr;
  };
  for (const char* name : {"ORDER", "NEGDEAL", "COMPLEX_TRANSFER", "OPR_ORDER", "OPR_ORDER_SWAP",
                           "OPR_NEGDEAL", "OPR_NEGDEAL_SWAP", "OPR_COMPLEX_TRANSFER"})
    EXPECT_NE(only(name), nullptr) << name;
  // One validator object serves both names of a pair. Two null results would compare equal as
  // well; the loop above rules that out.
  EXPECT_EQ(only("OPR_ORDER"), only("OPR_ORDER_SWAP"));
  EXPECT_EQ(only("OPR_NEGDEAL"), only("OPR_NEGDEAL_SWAP"));
  EXPECT_NE(only("OPR_ORDER"), only("ORDER"));
  EXPECT_NE(dynamic_cast<TOrderValidator*>(only("OPR_ORDER")), nullptr);
  EXPECT_NE(dynamic_cast<TNegdealValidator*>(only("OPR_NEGDEAL")), nullptr);
  EXPECT_NE(dynamic_cast<TTransferTradeValidator*>(only("OPR_COMPLEX_TRANSFER")), nullptr);
  // These switches are globals set by the registration, so they affect every validator that reads
  // them, not just the edition's own.
  EXPECT_TRUE(CheckNegdealValue);
  EXPECT_FALSE(CheckTransferQuantity);
  EXPECT_TRUE(CheckTransferValue);
  // The core's own switches come back with the core's registration.
  TValidationManager::FinalizeRegistry();
  RegisterTransactionValidators();
  EXPECT_FALSE(CheckNegdealValue);
  // Leaves no registered validators behind for the tests that run later in the same process.
  TValidationManager::FinalizeRegistry();
}

class TUsdRubTdbValidatorTest : public ::testing::Test {
 protected:
  // The defaults describe an order that falls under the rule: USDRUB_TDB on SDBP with a single
  // space in IMMCANCEL. A test changes one argument to step outside it.
  static std::unique_ptr<TRvsParams>
  Order(const char* code = "USDRUB_TDB", const char* board = "SDBP", const char* immCancel = " ") {
    auto params = std::make_unique<TRvsParams>();
    params->Add(QStringLiteral("SECBOARD"), QString::fromLatin1(board));
    params->Add(QStringLiteral("SECCODE"), QString::fromLatin1(code));
    params->Add(QStringLiteral("IMMCANCEL"), QString::fromLatin1(immCancel));
    return params;
  }

  // Passes the result on as a plain number: in these tests 6 comes back for a yes and for an order
  // that needs no question, 7 for a refusal.
  int Validate(const std::unique_ptr<TRvsParams>& params, bool batch) {
    return fValidator.Validate(&fManager, QStringLiteral("ORDER"), params.get(),
                               batch ? tvmBatch : tvmInteractive);
  }

  tt_test::TValidationStore fData;
  TValidationManagerGV fManager{&fData.store};
  // The validator keeps a pointer to this session, so a test can change SessionDate between two
  // calls without building a new validator.
  tt_test::TFakeUlsoManager fSession;
  TUsdRubTdbValidator fValidator{&fSession};
};

TEST_F(TUsdRubTdbValidatorTest, RunsInBothModes) {
  EXPECT_TRUE(fValidator.Modes().Contains(tvmInteractive));
  EXPECT_TRUE(fValidator.Modes().Contains(tvmBatch));
}

TEST_F(TUsdRubTdbValidatorTest, OrdersOutsideTheRulePassWithoutAQuestion) {
  ScriptedTaskDialogs dialogs;
  // A date well after the start of the rule, so the four orders below pass because of their own
  // contents and not because of the day.
  fSession.SessionDate = EncodeDate(2020, 3, 1);
  EXPECT_EQ(Validate(Order("USDRUB_TDB", "SDBP", "Y"), false), 6);
  EXPECT_EQ(Validate(Order("USDRUB_TDB", "SDBP", ""), false), 6);
  EXPECT_EQ(Validate(Order("USDRUB_TOM", "SDBP", " "), true), 6);
  EXPECT_EQ(Validate(Order("USDRUB_TDB", "CETS", " "), true), 6);
  // One minute before the first day, with an order that otherwise falls under the rule: here the
  // date alone keeps the question away.
  fSession.SessionDate = EncodeDateTime(2019, 12, 15, 23, 59, 0, 0);
  EXPECT_EQ(Validate(Order(), false), 6);
  // Covers all five calls above, since the dialogs object lives through the whole test.
  EXPECT_TRUE(dialogs.Questions().empty());
}

// The first day counts even when the session date carries a time of day.
TEST_F(TUsdRubTdbValidatorTest, FromTheSixteenthOfDecember2019) {
  for (const TDateTime date :
       {EncodeDateTime(2019, 12, 16, 0, 0, 0, 0), EncodeDateTime(2019, 12, 16, 18, 30, 0, 0),
        EncodeDate(2026, 1, 5)}) {
    // Created anew for each date, so the count of one question below belongs to this date only.
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrYes, QStringLiteral("USDRUB_TDB"));
    fSession.SessionDate = date;
    EXPECT_EQ(Validate(Order(), false), 6);
    ASSERT_EQ(dialogs.Questions().size(), 1U);
  }
}

// Cancel counts as a no in both modes. The check box changes the result in batch mode only: a
// checked yes turns 6 into 14, and a checked no or cancel turns 7 into 13. In interactive mode a
// checked yes still gives 6.
TEST_F(TUsdRubTdbValidatorTest, AnswersByModeAndApplyToAll) {
  struct TCase {
    bool Batch;
    int32_t Answer;
    bool Checked;
    int Expected;
  };
  const TCase cases[] = {
      {false, mrYes, false, 6},   {false, mrNo, false, 7}, {false, mrCancel, false, 7},
      {false, mrYes, true, 6},    {true, mrYes, false, 6}, {true, mrNo, false, 7},
      {true, mrYes, true, 14},    {true, mrNo, true, 13},  {true, mrCancel, true, 13},
      {true, mrCancel, false, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Batch) + " " + std::to_string(c.Answer) + " " +
                 std::to_string(c.Checked));
    ScriptedTaskDialogs dialogs;
    dialogs.Answer(c.Answer, QString(), c.Checked);
    EXPECT_EQ(Validate(Order(), c.Batch), c.Expected);
    // Has to be fatal, because front() on an empty list is undefined.
    ASSERT_EQ(dialogs.Questions().size(), 1U);
    const TTaskDialogRequest& question = dialogs.Questions().front();
    EXPECT_EQ(question.Caption, QStringLiteral("ORDER"));
    EXPECT_EQ(question.Buttons, (std::vector<int32_t>{mrYes, mrNo}));
    EXPECT_EQ(question.DefaultButton, mrNo);
    // The box is offered in batch mode only, where an answer can apply to the remaining orders.
    EXPECT_EQ(question.CheckBox, c.Batch);
    EXPECT_TRUE(question.Text.contains(QStringLiteral("USDRUB_TDB")));
    EXPECT_FALSE(question.MainInstruction.isEmpty());
  }
}

} // namespace
