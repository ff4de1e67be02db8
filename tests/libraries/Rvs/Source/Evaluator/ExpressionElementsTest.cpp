/*
 * Runs formulas through the parser and checks what operators, variables and function calls give
 * back: the kind and text of the result, the error message, and how often the provider is asked.
 * Eval builds a new tree on each call, positions it on a null context and reads the root, so
 * nothing cached passes from one Eval to the next. Tests about caching, positions and assignment
 * keep a tree from ParseFormula instead and read it several times. The provider is new for each
 * test, but its counts run on within a test, so they are reset or compared with an earlier figure.
 */
#include "ExpressionTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ExpressionEvaluation : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterForTests(); }

  // Names are looked up by exact match against the upper-cased list, so Set and Reads need upper
  // case; an unknown name makes them throw out_of_range.
  void SetUp() override {
    fProvider = MakeInterface<TestProvider>();
    fProvider->Define("A", Variant(1));
    fProvider->Define("B", Variant(2));
    // N holds Null and E holds no value at all. The operators tell them apart: N + 5 is 5, while E
    // + 1 is empty.
    fProvider->Define("N", Variant::Null());
    fProvider->Define("E", Variant());
    fProvider->Define("D", Variant(EncodeDate(2024, 2, 28)));
    // Scaled by 10000, so this is 1.5 and CUR * 2 gives 3.
    fProvider->Define("CUR", Variant(Currency::FromScaled(15000)));
    // 15 with one decimal place, which is 1.5.
    fProvider->Define("FX", Variant(TFixed(15, 1)));
    fProvider->Define("BYTE", Variant(static_cast<unsigned char>(3)));
    // 2^32 + 3: the low 32 bits are 3, so BIG & 7 gives 3.
    fProvider->Define("BIG", Variant(static_cast<long long>(0x100000003LL)));
    fProvider->Define("S", Variant(QStringLiteral("abc")));
    fProvider->Define("T", Variant(true));
  }

  Variant Eval(const QString& text) { return EvaluateFormula(text, fProvider); }
  // Catches only EExpressionError and gives "(no error)" when nothing is raised, so a formula that
  // is wrongly accepted fails the comparison of messages.
  QString Error(const QString& text) {
    return ExpressionErrorOf([&] { Eval(text); });
  }

  // Held as the concrete type so that a test can change values and read counts while a tree uses
  // the same object.
  InterfacePtr<TestProvider> fProvider;
};

TEST_F(ExpressionEvaluation, OperatorsByType) {
  struct Case {
    const char* text;
    TVarType type;
    const char* value; // the value's text
  };
  // Shifts work on 32 bits. The count wraps, so 1 SHL 33 shifts by 33 - 32 = 1 and gives 2. A
  // right shift fills with zeros: -1 is 0xFFFFFFFF, and shifted by 28 it leaves 15. Division and
  // power give a double even for whole results, as in 4 / 2.
  const Case cases[] = {
      {"1 + 2 * 3", varInteger, "7"},
      {"1 / 2", varDouble, "0.5"},
      {"4 / 2", varDouble, "2"},
      {"7 % 3", varInteger, "1"},
      {"2 ^ 10", varDouble, "1024"},
      {"2 ^ 0.5 > 1.41", varBoolean, "True"},
      {"5 XOR 3", varInteger, "6"},
      {"6 & 3", varInteger, "2"},
      {"6 | 3", varInteger, "7"},
      {"1 SHL 33", varInteger, "2"},
      {"1 << 31", varInteger, "-2147483648"},
      {"(-1) SHR 28", varInteger, "15"},
      {"(-8) >> 1", varInteger, "2147483644"},
      // The low 32 bits of a wider integer.
      {"BIG & 7", varInteger, "3"},
      {"(1 = 1) OR (1 = 2)", varBoolean, "True"},
      {"(1 = 1) AND (1 = 2)", varBoolean, "False"},
      {"T AND T", varBoolean, "True"},
      {"2 > 1", varBoolean, "True"},
      {"2 <= 1", varBoolean, "False"},
      {"'abc' < 'abd'", varBoolean, "True"},
      {"'a' + 'b'", varUString, "ab"},
      {"1.5 * 2", varDouble, "3"},
      // Null beside a value takes a neutral value of the other operand's kind.
      {"N + 5", varInteger, "5"},
      {"5 - N", varInteger, "5"},
      {"N = ''", varBoolean, "True"},
      {"N + 'x'", varUString, "x"},
      {"N = 0", varBoolean, "True"},
      {"N < 1", varBoolean, "True"},
      {"N * 1.5", varDouble, "0"},
      // Two nulls stay null; the run-time's comparison makes Null equal to Null.
      {"N = N", varBoolean, "True"},
      {"N <> N", varBoolean, "False"},
      {"N + N", varNull, ""},
      // Dates: sums and differences are dates.
      {"D + 1 = YMD(2024, 2, 29)", varBoolean, "True"},
      {"D - 28 = YMD(2024, 1, 31)", varBoolean, "True"},
      {"1.5 + D > D", varBoolean, "True"},
      // Decimals take part through their variant kind.
      {"FX + 1", VarFixed(), "2.5"},
      {"FX * 0.5", VarFixed(), "0.75"},
      {"FX - '0.25'", VarFixed(), "1.25"},
      {"FX > 1", varBoolean, "True"},
      {"FX = 1.5", varBoolean, "True"},
      {"CUR * 2", varCurrency, "3"},
      // An operand without a value makes the result empty, without error.
      {"E + 1", varEmpty, ""},
      {"1 + E", varEmpty, ""},
      {"E OR T", varEmpty, ""},
      {"E * D", varEmpty, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Variant v = Eval(QString::fromLatin1(c.text));
    // The kind is checked apart from the text because an integer 2 and a double 2 read the same.
    EXPECT_EQ(v.VarType(), c.type) << VarTypeAsText(v.VarType()).toStdString();
    if (v.VarType() == varBoolean)
      EXPECT_EQ(v.AsBoolean() ? "True" : "False", std::string(c.value));
    else
      EXPECT_EQ(VarToStr(v), QString::fromLatin1(c.value));
  }
  // A date minus a date is a date holding the days between them.
  const Variant days = Eval("D - YMD(2024, 2, 1)");
  // 28 February less 1 February is 27 days.
  EXPECT_EQ(days.VarType(), varDate);
  EXPECT_EQ(days.AsDouble(), 27.0);
  const Variant next = Eval("D + 1");
  EXPECT_EQ(next.VarType(), varDate);
  EXPECT_EQ(next.AsDateTime(), EncodeDate(2024, 2, 29));
}

// The operator and the operand kinds decide which message appears. OR and AND want two booleans,
// while &, |, XOR and the shifts want integers, and a byte is not accepted there. One date operand
// is enough for the date check, which lets D + 1 and D + 1.5 through but not a byte, currency,
// decimal or text.
TEST_F(ExpressionEvaluation, OperatorErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1 OR 0", "Illegal arguments for boolean operation"},
      {"N OR T", "Illegal arguments for boolean operation"},
      {"T AND 'Y'", "Illegal arguments for boolean operation"},
      {"N & 3", "Illegal arguments for bitwize operation"},
      {"BYTE | 1", "Illegal arguments for bitwize operation"},
      {"1.5 SHL 1", "Illegal arguments for bitwize operation"},
      {"T XOR T", "Illegal arguments for bitwize operation"},
      {"D * 2", "Illegal arguments for date/time operation"},
      {"2 / D", "Illegal arguments for date/time operation"},
      {"D % 2", "Illegal arguments for date/time operation"},
      {"D ^ 2", "Illegal arguments for date/time operation"},
      {"D + CUR", "Illegal arguments for date/time operation"},
      {"D + BYTE", "Illegal arguments for date/time operation"},
      {"D + FX", "Illegal arguments for date/time operation"},
      {"D + 'x'", "Illegal arguments for date/time operation"},
      // Null keeps its own kind for the check, so it does not pass as a number.
      {"D + N", "Illegal arguments for date/time operation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Error(QString::fromLatin1(c.text)), QString::fromLatin1(c.message));
  }
  // The run-time's own errors pass through unchanged.
  EXPECT_THROW(Eval("FX / 2"), EVariantInvalidOpError);
  // Division by zero raises for doubles as well as integers; no infinity comes back.
  EXPECT_THROW(Eval("1 / 0"), EZeroDivide);
  EXPECT_THROW(Eval("7 % 0"), EZeroDivide);
  EXPECT_THROW(Eval("'abc' * 2"), EVariantTypeCastError);
}

// The left side alone would settle both formulas, yet B is read each time. The count reaches 2
// because both formulas share one provider.
TEST_F(ExpressionEvaluation, BothSidesOfOrAndAndAreEvaluated) {
  fProvider->ResetReads();
  EXPECT_TRUE(Eval("(A = 1) OR (B = 5)").AsBoolean());
  EXPECT_EQ(fProvider->Reads("B"), 1);
  EXPECT_FALSE(Eval("(A = 0) AND (B = 2)").AsBoolean());
  EXPECT_EQ(fProvider->Reads("B"), 2);
}

// Each variable element keeps its value until the next Position. With A = 1 the formula gives 1 +
// 1 * 1 = 2; after A becomes 3 and the tree is positioned again, it gives 3 + 3 * 3 = 12.
TEST_F(ExpressionEvaluation, VariablesAreReadOnceBetweenPositions) {
  ExpressionEvaluatorPtr tree = ParseFormula("A + A * A", fProvider);
  // Only the address matters: the provider stores the context pointer and never looks behind it.
  int record = 0;
  tree->Position(&record);
  EXPECT_EQ(fProvider->Context(), &record);
  fProvider->ResetReads();
  EXPECT_EQ(tree->Get_Value().AsInteger(), 2);
  EXPECT_EQ(tree->Get_Value().AsInteger(), 2);
  EXPECT_EQ(fProvider->Reads("A"), 3); // three elements, one read each
  fProvider->Set("A", Variant(3));
  EXPECT_EQ(tree->Get_Value().AsInteger(), 2); // still cached
  int next = 0;
  tree->Position(&next);
  EXPECT_EQ(fProvider->Context(), &next);
  EXPECT_EQ(tree->Get_Value().AsInteger(), 12);
  EXPECT_EQ(fProvider->Reads("A"), 6);
}

TEST_F(ExpressionEvaluation, FunctionsPassPositionToTheirArguments) {
  ExpressionEvaluatorPtr tree = ParseFormula("MAX(A, B)", fProvider);
  int record = 0;
  // Taken after parsing, so that only the calls made by Position are counted: one for A and one
  // for B.
  const int before = fProvider->ContextCalls();
  tree->Position(&record);
  EXPECT_EQ(fProvider->ContextCalls(), before + 2);
  EXPECT_EQ(fProvider->Context(), &record);
  fProvider->Set("B", Variant(7));
  tree->Position(&record);
  EXPECT_EQ(tree->Get_Value().AsInteger(), 7);
}

TEST_F(ExpressionEvaluation, CircularReferenceIsReported) {
  ExpressionEvaluatorPtr tree;
  // The function captures the variable by reference because the tree does not exist yet. It must
  // not run before the assignment below, as tree is still null until then.
  fProvider->DefineComputed("LOOP", [&] { return tree->Get_Value(); });
  tree = ParseFormula("LOOP + 1", fProvider);
  tree->Position(nullptr);
  EXPECT_EQ(ExpressionErrorOf([&] { tree->Get_Value(); }), "Circular reference for LOOP detected");
  // The mark is removed when the error leaves, so the next read asks the provider again
  // and finds the same loop, not a stale mark.
  EXPECT_EQ(ExpressionErrorOf([&] { tree->Get_Value(); }), "Circular reference for LOOP detected");
  tree = nullptr; // the provider's function held no reference; nothing leaks
}

TEST_F(ExpressionEvaluation, Assignment) {
  // Only a constant keeps an assigned value; a variable stays as its provider says.
  fProvider->ResetReads();
  // The expression's own result is the right side, 5, even though A stays 1 for the next formula.
  const Variant r = Eval("A := 5");
  EXPECT_EQ(r.AsInteger(), 5);
  EXPECT_EQ(Eval("A").AsInteger(), 1);
  EXPECT_TRUE(Eval("E := 5").IsEmpty());
  ExpressionEvaluatorPtr tree = ParseFormula("1 := 2 + 3", fProvider);
  auto* op = dynamic_cast<TExpressionOperator*>(tree.get());
  ASSERT_NE(op, nullptr);
  // The root is read before its left operand, so the constant 1 is looked at after the assignment
  // has been evaluated.
  EXPECT_EQ(tree->Get_Value().AsInteger(), 5);
  EXPECT_EQ(op->Left()->Get_Value().AsInteger(), 5);
}

// The search ignores case and goes down through operators and function arguments. Function names
// do not count, nor does a variable such as N that the provider knows but the formula does not
// use.
TEST_F(ExpressionEvaluation, ContainsFindsVariablesByName) {
  ExpressionEvaluatorPtr tree = ParseFormula("A + MAX(B, 1) * 2", fProvider);
  EXPECT_TRUE(tree->Contains("a"));
  EXPECT_TRUE(tree->Contains("B"));
  EXPECT_FALSE(tree->Contains("MAX"));
  EXPECT_FALSE(tree->Contains("N"));
  EXPECT_TRUE(ParseFormula("MAX(B)", fProvider)->Contains("b"));
  EXPECT_FALSE(ParseFormula("1", fProvider)->Contains("A"));
}

TEST_F(ExpressionEvaluation, RefusedArgumentsNameTheFunction) {
  EXPECT_EQ(Error("LEN(5)"), "Invalid arguments for function \"LEN\"");
  // The message gives the name in upper case however the formula wrote it.
  EXPECT_EQ(Error("len(5)"), "Invalid arguments for function \"LEN\"");
  // The check sees the argument's value, so a variable's kind decides.
  EXPECT_EQ(Eval("LEN(S)").AsInteger(), 3);
  EXPECT_EQ(Error("LEN(A)"), "Invalid arguments for function \"LEN\"");
}

} // namespace
