/*
 * Runs the functions of the standard expression libraries inside whole formulas, so that name
 * lookup, argument checks and evaluation are tested together. Tables of formulas go through
 * ExpectValues, which compares both kind and text, and refused calls go through Error, which
 * returns the message. Only the registry test asks the libraries directly, by position and index.
 * Results that depend on the clock are compared with the run-time's Date() or with a range.
 */
#include "ExpressionTestSupport.h"

#include "Platform/Rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One formula with its expected result. Booleans are written "True" or "False", other kinds as
// VarToStr writes them.
struct ValueCase {
  const char* text;
  TVarType type;
  const char* value; // the value's text
};

class ExpressionLibraries : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterForTests(); }

  void SetUp() override {
    fProvider = MakeInterface<TestProvider>();
    fProvider->Define("A", Variant(1));
    fProvider->Define("B", Variant(2));
    fProvider->Define("E", Variant());
    // 275 with two decimal places, which is 2.75.
    fProvider->Define("FX", Variant(TFixed(275, 2)));
  }

  Variant Eval(const QString& text) { return EvaluateFormula(text, fProvider); }
  QString Error(const QString& text) {
    return ExpressionErrorOf([&] { Eval(text); });
  }

  // The checks do not stop the loop, so one run reports every failing formula. Texts are read as
  // UTF-8 because one case holds Cyrillic letters.
  void ExpectValues(std::initializer_list<ValueCase> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      const Variant v = Eval(QString::fromUtf8(c.text));
      EXPECT_EQ(v.VarType(), c.type) << VarTypeAsText(v.VarType()).toStdString();
      if (v.VarType() == varBoolean)
        EXPECT_EQ(v.AsBoolean() ? "True" : "False", std::string(c.value));
      else
        EXPECT_EQ(VarToStr(v), QString::fromUtf8(c.value));
    }
  }

  InterfacePtr<TestProvider> fProvider;
};

// Pins both the order of the libraries and the index of each function within its library. A
// function that is moved, added or renamed in one of these five libraries must be changed here
// too.
TEST_F(ExpressionLibraries, RegistryHoldsExactlyTheListedFunctionsInOrder) {
  const std::vector<std::vector<const char*>> expected = {
      {"NOT", "IIF", "NVL"},
      {"Int", "Frac", "SQRT", "Abs", "Sin", "Cos", "Tan", "Atn", "Exp", "Ln", "Round", "Min", "Max",
       "Float"},
      {"True", "False", "Date", "Pi", "Null", "Time"},
      {"Trim", "Len", "Upper", "Lower", "Proper", "Copy", "Delete", "Pos", "Str", "FormatFloat",
       "FormatCurr", "FormatDateTime"},
      {"Year", "Month", "Day", "DMY", "YMD", "Now", "Today", "Yesterday", "Tomorrow"},
  };
  const auto& registry = RegisteredExpressionLibraries();
  // More libraries may follow the listed ones. The assertion stops the test before the loop could
  // index past the end.
  ASSERT_GE(registry.size(), expected.size());
  for (size_t l = 0; l < expected.size(); ++l) {
    SCOPED_TRACE(l);
    ASSERT_EQ(registry[l]->GetCount(), int(expected[l].size()));
    for (int i = 0; i < int(expected[l].size()); ++i) {
      EXPECT_EQ(registry[l]->GetName(i), QString::fromLatin1(expected[l][i]));
      // Neither a hit nor a miss gives -2, so a right index afterwards proves that Contains wrote
      // it.
      int index = -2;
      // Lookup is by upper-cased name although the registry lists names such as "Int" in mixed
      // case.
      EXPECT_TRUE(registry[l]->Contains(QString::fromLatin1(expected[l][i]).toUpper(), index));
      EXPECT_EQ(index, i);
    }
    // Starts as a valid index, so the -1 below must come from the failed lookup.
    int index = 0;
    EXPECT_FALSE(registry[l]->Contains("NOSUCH", index));
    EXPECT_EQ(index, -1);
    // The count is one past the last index and has to be refused, here with no arguments to look
    // at.
    EXPECT_FALSE(registry[l]->CheckArguments(registry[l]->GetCount(), nullptr));
  }
  // Registering again changes nothing.
  RegisterStandardExpressionLibraries();
  EXPECT_EQ(RegisteredExpressionLibraries().size(), registry.size());
}

// INT cuts towards zero, so -2.5 gives -2, while ROUND takes halves away from zero: 2.5 gives 3
// and -2.5 gives -3. A negative digit count rounds left of the point, so 1250.0 with -2 gives
// 1300. Integers given to INT, ABS and ROUND come back as 64-bit integers.
TEST_F(ExpressionLibraries, Mathematics) {
  // MIN and MAX return the winning argument in its own kind, and the first one wins a tie: MAX(3,
  // 3.0) is an integer, MIN(3.0, 3) a double.
  ExpectValues({
      {"INT(7)", varInt64, "7"},
      {"INT(-2.5)", varDouble, "-2"},
      {"INT(2.9)", varDouble, "2"},
      {"FRAC(3)", varByte, "0"},
      {"FRAC(2.75)", varDouble, "0.75"},
      {"FRAC(FX)", varDouble, "0.75"},
      {"ABS(-4)", varInt64, "4"},
      {"ABS(-4.5)", varDouble, "4.5"},
      {"SQRT(16)", varDouble, "4"},
      {"SIN(0)", varDouble, "0"},
      {"COS(0)", varDouble, "1"},
      {"TAN(0)", varDouble, "0"},
      {"ATN(0)", varDouble, "0"},
      {"EXP(0)", varDouble, "1"},
      {"LN(1)", varDouble, "0"},
      {"FLOAT(3)", varDouble, "3"},
      {"FLOAT(FX)", varDouble, "2.75"},
      {"MIN(3, 1.5, 2)", varDouble, "1.5"},
      {"MAX(2)", varInteger, "2"},
      {"MAX(1, FX, 2)", VarFixed(), "2.75"},
      {"MAX(3, 3.0)", varInteger, "3"},
      {"MIN(3.0, 3)", varDouble, "3"},
      {"ROUND(2.567, 2)", varDouble, "2.57"},
      {"ROUND(2.5)", varDouble, "3"},
      {"ROUND(-2.5)", varDouble, "-3"},
      {"ROUND(7, 2)", varInt64, "7"},
      {"ROUND(1234.5, -2)", varDouble, "1200"},
      {"ROUND(1250.0, -2)", varDouble, "1300"},
      {"ROUND(FX, 1)", varDouble, "2.8"},
  });
  // These results have no short exact text, so they are compared as doubles with the small
  // tolerance of EXPECT_DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(Eval("ATN(1)").AsDouble(), std::atan(1.0));
  EXPECT_DOUBLE_EQ(Eval("EXP(1)").AsDouble(), std::exp(1.0));
  // A negative root gives NaN and raises nothing; NaN equals nothing, itself included, hence
  // isnan.
  EXPECT_TRUE(std::isnan(Eval("SQRT(-1)").AsDouble()));
  // Covers wrong counts and wrong kinds. Text is not converted to a number, a boolean is not one,
  // and the digit count of ROUND must be whole.
  for (const char* refused :
       {"MIN()", "MIN", "MAX('a')", "MIN(1, 'a')", "INT()", "INT(1, 2)", "SQRT('4')",
        "ROUND(2.5, 1.5)", "ROUND(1, 2, 3)", "ABS(TRUE)", "FLOAT(E)"}) {
    SCOPED_TRACE(refused);
    EXPECT_TRUE(Error(refused).startsWith("Invalid arguments for function"));
  }
}

// A constant can be written with or without empty parentheses, but it refuses an argument.
TEST_F(ExpressionLibraries, Constants) {
  ExpectValues({
      {"TRUE", varBoolean, "True"},
      {"false", varBoolean, "False"},
      {"NULL", varNull, ""},
      {"PI = PI()", varBoolean, "True"},
  });
  EXPECT_EQ(Eval("PI").AsDouble(), 3.141592653589793);
  const Variant today = Eval("DATE");
  EXPECT_EQ(today.VarType(), varDate);
  EXPECT_EQ(today.AsDateTime(), Date());
  const Variant time = Eval("TIME");
  EXPECT_EQ(time.VarType(), varDate);
  // A time is the fraction of a day, noon being 0.5, but its kind is still varDate.
  EXPECT_GE(time.AsDouble(), 0.0);
  EXPECT_LT(time.AsDouble(), 1.0);
  EXPECT_EQ(Error("TRUE(1)"), "Invalid arguments for function \"TRUE\"");
  EXPECT_EQ(Error("PI(A)"), "Invalid arguments for function \"PI\"");
}

// Positions count from 1. COPY treats a start of 0 as 1, so COPY('abc', 0, 2) gives "ab", while
// DELETE with a start of 0 removes nothing. A length past the end is cut to what is there, and a
// missing length means the rest of the text. UPPER, LOWER and PROPER return another string kind
// than the other functions.
TEST_F(ExpressionLibraries, Strings) {
  ExpectValues({
      {"LEN('abc')", varInteger, "3"},
      {"LEN('')", varInteger, "0"},
      {"TRIM('  a b'#9#13)", varUString, "a b"},
      {"UPPER('abc')", varOleStr, "ABC"},
      {"LOWER('ABC')", varOleStr, "abc"},
      {"UPPER('цена')", varOleStr, "ЦЕНА"},
      {"PROPER('hELLO')", varOleStr, "Hello"},
      {"PROPER('')", varOleStr, ""},
      {"COPY('abcdef', 2, 3)", varUString, "bcd"},
      {"COPY('abcdef', 3)", varUString, "cdef"},
      {"COPY('abc', 0, 2)", varUString, "ab"},
      {"COPY('abc', 2, 10)", varUString, "bc"},
      {"COPY('abc', 5, 1)", varUString, ""},
      {"DELETE('abcdef', 2, 3)", varUString, "aef"},
      {"DELETE('abcdef', 3)", varUString, "ab"},
      {"DELETE('abc', 0, 1)", varUString, "abc"},
      {"DELETE('abc', 4, 1)", varUString, "abc"},
      {"POS('c', 'abc')", varInteger, "3"},
      {"POS('x', 'abc')", varInteger, "0"},
      {"POS('', 'abc')", varInteger, "0"},
      {"STR(5)", varUString, "5"},
      {"STR(1 = 1)", varUString, "Y"},
      {"STR(1 = 2)", varUString, "N"},
      {"STR(NULL)", varUString, ""},
      {"STR(FX)", varUString, "2.75"},
      {"STR(1.5)", varUString, "1.5"},
      {"FORMATFLOAT('0.00', 3.14159)", varUString, "3.14"},
      {"FORMATFLOAT('#,##0.00', 1234567.891)", varUString, "1,234,567.89"},
      {"FORMATFLOAT('0.00;(0.00)', -2.5)", varUString, "(2.50)"},
      {"FORMATFLOAT('0.###', 2)", varUString, "2"},
      {"FORMATFLOAT('0.00E+00', 12345)", varUString, "1.23E+04"},
      {"FORMATCURR('0.00', 2.5)", varUString, "2.50"},
      {"FORMATCURR('#,##0.0000', FX)", varUString, "2.7500"},
      {"FORMATDATETIME('yyyy-mm-dd', YMD(2024, 2, 29))", varUString, "2024-02-29"},
  });
  // Positions must be integers, so '1' and 1.5 are both refused, and FORMATDATETIME wants a real
  // date, not a number or a text that looks like one.
  for (const char* refused :
       {"LEN(5)", "LEN()", "LEN('a', 'b')", "TRIM(1)", "COPY('abc')", "COPY('abc', '1')",
        "COPY('abc', 1.5)", "DELETE(1, 1)", "POS('a')", "POS(1, 'a')", "STR()", "STR(1, 2)",
        "FORMATFLOAT('0', 'x')", "FORMATFLOAT(0, 1)", "FORMATDATETIME('yyyy', 5)",
        "FORMATDATETIME('yyyy', '2024-01-01')"}) {
    SCOPED_TRACE(refused);
    EXPECT_TRUE(Error(refused).startsWith("Invalid arguments for function"));
  }
}

// The exponent form keeps its digits down to the smallest subnormal double.
TEST_F(ExpressionLibraries, FormatFloatExponentOfTinyValues) {
  // The nearest double to 5e-324 is the smallest subnormal, about 4.94e-324, which is why the text
  // below shows 4.94.
  fProvider->Define("TINY", Variant(5e-324));
  fProvider->Define("SMALL", Variant(-2.5e-310));
  // The smallest normal double, at the border to the subnormal range.
  fProvider->Define("NORMAL", Variant(2.2250738585072014e-308));
  EXPECT_EQ(Eval("FORMATFLOAT('0.00E+00', TINY)").AsString(), "4.94E-324");
  EXPECT_EQ(Eval("FORMATFLOAT('0.0E+000', SMALL)").AsString(), "-2.5E-310");
  EXPECT_EQ(Eval("FORMATFLOAT('0.000E-0', NORMAL)").AsString(), "2.225E-308");
}

TEST_F(ExpressionLibraries, DatesAndTimes) {
  int year, month, day;
  DecodeDate(Date(), year, month, day);
  const Variant thisYear = Eval("YEAR(TODAY)");
  // The year comes back as a 16-bit word, not as an integer.
  EXPECT_EQ(thisYear.VarType(), varWord);
  EXPECT_EQ(thisYear.AsInteger(), year);
  EXPECT_EQ(Eval("MONTH(YMD(2024, 2, 29))").AsInteger(), 2);
  EXPECT_EQ(Eval("DAY(YMD(2024, 2, 29))").AsInteger(), 29);
  const Variant leap = Eval("YMD(2024, 2, 29)");
  EXPECT_EQ(leap.VarType(), varDate);
  EXPECT_EQ(leap.AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(Eval("DMY(29, 2, 2024)").AsDateTime(), EncodeDate(2024, 2, 29));
  // The arguments pass the check, as all three are integers. The impossible date is found only
  // when it is built, so the run-time's conversion error comes out instead of an expression error.
  EXPECT_THROW(Eval("DMY(31, 2, 2024)"), EConvertError);
  EXPECT_THROW(Eval("YMD(2023, 2, 29)"), EConvertError);
  EXPECT_EQ(Eval("TODAY").AsDateTime(), Date());
  // The date value counts days, so the neighbouring days are one less and one more.
  EXPECT_EQ(Eval("YESTERDAY").AsDouble(), Date().Value - 1);
  EXPECT_EQ(Eval("TOMORROW").AsDouble(), Date().Value + 1);
  EXPECT_EQ(Eval("YESTERDAY").VarType(), varDate);
  const Variant now = Eval("NOW");
  EXPECT_EQ(now.VarType(), varDate);
  EXPECT_GE(now.AsDouble(), Date().Value);
  EXPECT_LE(now.AsDouble(), Date().Value + 1.0);
  // The parts of a date must be integers: 29.0 is refused although it is whole. YEAR takes neither
  // a number nor a text.
  for (const char* refused : {"YEAR('2024-01-01')", "YEAR(2024)", "YEAR()", "DMY(1, 2)",
                              "YMD(2024, 2, 29.0)", "YMD('2024', 2, 29)", "NOW(1)"}) {
    SCOPED_TRACE(refused);
    EXPECT_TRUE(Error(refused).startsWith("Invalid arguments for function"));
  }
}

TEST_F(ExpressionLibraries, General) {
  // NOT flips the bits of an integer, so 5 becomes -6, and negates a boolean. NVL returns its
  // first argument that is neither Null nor empty; if there is none, the last one comes back as it
  // is, so NVL(NULL, E) is empty.
  ExpectValues({
      {"NOT (1 = 2)", varBoolean, "True"},
      {"!(1 = 1)", varBoolean, "False"},
      {"NOT 5", varInteger, "-6"},
      {"NVL(NULL, 5)", varInteger, "5"},
      {"NVL(NULL)", varNull, ""},
      {"NVL(E, NULL, 'x', 3)", varUString, "x"},
      {"NVL(NULL, E)", varEmpty, ""},
      {"IIF(1 = 1, 'yes', 'no')", varUString, "yes"},
      {"IIF(1 = 2, 'yes', 'no')", varUString, "no"},
  });
  // Only the chosen branch is evaluated: the third would divide by zero.
  EXPECT_EQ(Eval("IIF(TRUE, 2, 1 / 0)").AsInteger(), 2);
  // The condition and the chosen branch read A. B stays at 0 reads, unlike the right side of OR
  // and AND, which is evaluated in any case.
  fProvider->ResetReads();
  Eval("IIF(A = 1, A, B)");
  EXPECT_EQ(fProvider->Reads("B"), 0);
  // The condition of IIF must be a boolean, so 1 does not pass for true, and all three arguments
  // are required.
  for (const char* refused : {"IIF(1, 2, 3)", "IIF(TRUE, 2)", "NOT 'a'", "NOT NULL", "NVL()"}) {
    SCOPED_TRACE(refused);
    EXPECT_TRUE(Error(refused).startsWith("Invalid arguments for function"));
  }
}

} // namespace
