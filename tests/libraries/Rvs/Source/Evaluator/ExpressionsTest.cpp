/*
 * Checks the formula parser from text to result: the tree it builds, how it reads literals and
 * names, the exact error messages, the state a parser object keeps between calls, and its limit on
 * depth. The function library is registered once for the suite, while every test gets a new
 * provider with the same variables. Most cases parse a text and turn the tree back into a fully
 * parenthesised string, so that one string comparison covers grouping, node kinds and constants.
 * Where a type or a computed value matters, the tree is evaluated instead.
 */
#include "ExpressionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// F and NAME take any arguments and return how many they got; NAME also exists as a
// provider variable, so brackets can be seen to reach the variable. TICK counts its calls.
class TestLibrary : public TExpressionLibrary {
 public:
  // Static, so a test can reset and read it without holding the registered instance. The count
  // carries on from one formula to the next, so a test that counts sets it to 0 first.
  static inline int ticks = 0;

  // Has to match the indexes that Get_Items and Evaluate tell apart: 0, 1 and 2.
  int GetCount() override { return 3; }
  QString Get_Items(int index) override {
    return index == 0 ? "F" : (index == 1 ? "Name" : "Tick");
  }
  // Accepts any argument list, so an error in a formula that calls F comes from its syntax and not
  // from this check.
  bool CheckArguments(int, const TExpressionArguments*) override { return true; }
  Variant Evaluate(int index, const TExpressionArguments* arguments) override {
    // The increment comes before the read, so the first call after a reset gives 1.
    if (index == 2)
      return Variant(++ticks);
    // A null list counts as no arguments.
    return Variant(arguments ? arguments->Count() : 0);
  }
};

class ExpressionParser : public testing::Test {
 protected:
  // Runs once before the first test of the suite, so the library isn't registered again for each
  // test.
  static void SetUpTestSuite() {
    RegisterForTests();
    RegisterExpressionLibrary(ExpressionLibraryPtr(MakeInterface<TestLibrary>()));
  }

  void SetUp() override {
    fProvider = MakeInterface<TestProvider>();
    // The names are chosen for the cases: ORDER and ANDY begin with word operators, TABLE.FIELD
    // holds a dot, and NAME is a library function too. They are in upper case, the form in which
    // trees show names typed as Table.Field or _x1. All have the value 1.
    for (const char* name : {"A", "B", "C", "X", "NAME", "ORDER", "ANDY", "TABLE.FIELD", "_X1"})
      fProvider->Define(QString::fromLatin1(name), Variant(1));
    // These two can't go through fromLatin1 above, which would turn each byte of a Cyrillic letter
    // into a character of its own.
    fProvider->Define(QStringLiteral("ЦЕНА"), Variant(2));
    fProvider->Define(QStringLiteral("ЁЛКА"), Variant(3));
  }

  // Operators, functions and variables are only walked, not evaluated; Render asks a node for its
  // value only when it takes it for a constant.
  QString Tree(const QString& text) { return Render(ParseFormula(text, fProvider)); }

  // Only ParseFormula runs inside the lambda, so the message arises while the text is parsed, not
  // when a finished tree is evaluated.
  QString Error(const QString& text) {
    return ExpressionErrorOf([&] { ParseFormula(text, fProvider); });
  }

  InterfacePtr<TestProvider> fProvider;

 private:
  // The enum value is the index into the table, so the 20 texts must stand in the order of
  // TOperatorType, and a new operator needs its text at the same place. Each operator has one
  // spelling here: A == B renders with = and A || B with OR.
  static QString OperatorText(TOperatorType type) {
    static const char* const kTexts[] = {"<",   "<=", ">",   ">=",  "=",   "<>", "OR",
                                         "AND", "+",  "-",   "*",   "/",   "%",  "^",
                                         "|",   "&",  "XOR", "SHL", "SHR", ":="};
    return QString::fromLatin1(kTexts[type]);
  }

  // Operators in parentheses, variables by name, functions as NAME(args), constants by
  // their text with a type mark for strings.
  static QString Render(const ExpressionEvaluatorPtr& e) {
    if (!e)
      return QStringLiteral("nil");
    // A unary minus has no node kind of its own. The tree of -1 is an operator whose left side is
    // the constant 0, so it renders as (0 - 1).
    if (auto* op = dynamic_cast<TExpressionOperator*>(e.get()))
      return "(" + Render(op->Left()) + " " + OperatorText(op->OperatorType()) + " " +
             Render(op->Right()) + ")";
    // NOT arrives here as well, because the parser makes it a function call, unlike AND and OR,
    // which are operators.
    if (auto* f = dynamic_cast<TExpressionFunction*>(e.get())) {
      QStringList args;
      for (int i = 0; i < f->Arguments().Count(); ++i)
        args << Render(f->Arguments()[i]);
      return f->Name() + "(" + args.join(", ") + ")";
    }
    if (auto* v = dynamic_cast<TExpressionVariable*>(e.get()))
      return "[" + v->Name() + "]";
    const Variant value = e->Get_Value();
    // Inner quotes aren't doubled, so the constant It's renders as 'It's'. The outer quotes tell
    // the string '15' from the number 15.
    if (VarIsStr(value))
      return "'" + value.AsString() + "'";
    return value.AsString();
  }
};

// In these cases assignment binds loosest, then comparisons, while * and / bind tighter than + and
// -, and the shifts and bit operators tighter still. Operators of one level group from the left: 8
// - 2 - 1 is (8 - 2) - 1, which is 5, and not 8 - (2 - 1), which is 7.
TEST_F(ExpressionParser, GroupsByTheEightLevels) {
  struct Case {
    const char* text;
    const char* tree;
  };
  // Some trees differ from common arithmetic and must stay so, or existing formulas change their
  // value. -1 + 2 is 0 - (1 + 2), which is -3; only (-1) + 2 gives 1. A = 1 OR B = 2 compares A
  // with (1 OR B), so conditions joined by OR need their own parentheses.
  const Case cases[] = {
      {"1 + 2 * 3", "(1 + (2 * 3))"},
      {"2 ^ 3 * 2", "((2 ^ 3) * 2)"},
      {"1 + 2 SHL 1", "(1 + (2 SHL 1))"},
      {"8 - 2 - 1", "((8 - 2) - 1)"},
      {"A := 1 + 2", "([A] := (1 + 2))"},
      {"A := B = 1", "([A] := ([B] = 1))"},
      {"X SHL 2 + 1", "(([X] SHL 2) + 1)"},
      {"2 * 3 | 1", "(2 * (3 | 1))"},
      {"1 << 2 | 3", "((1 SHL 2) | 3)"},
      {"1 >> 2 & 3 xor 4", "(((1 SHR 2) & 3) XOR 4)"},
      {"8 / 4 % 3", "((8 / 4) % 3)"},
      // Comparisons bind looser than OR and AND, which share one level.
      {"A = 1 OR B = 2", "(([A] = (1 OR [B])) = 2)"},
      {"(A = 1) OR (B = 2)", "(([A] = 1) OR ([B] = 2))"},
      {"A OR B AND C", "(([A] OR [B]) AND [C])"},
      {"A || B && C", "(([A] OR [B]) AND [C])"},
      {"A < B <= C", "(([A] < [B]) <= [C])"},
      {"A <> B", "([A] <> [B])"},
      {"A != B", "([A] <> [B])"},
      {"A == B", "([A] = [B])"},
      {"A >= B", "([A] >= [B])"},
      {"A > B", "([A] > [B])"},
      // A unary sign covers the whole additive expression after it.
      {"-2 ^ 2", "(0 - (2 ^ 2))"},
      {"-1 + 2", "(0 - (1 + 2))"},
      {"-A * B + C", "(0 - (([A] * [B]) + [C]))"},
      {"(-1) + 2", "((0 - 1) + 2)"},
      {"+1 + 2", "(1 + 2)"},
      {"-1 = 2", "((0 - 1) = 2)"},
      // NOT takes one primary.
      {"NOT A = B", "(NOT([A]) = [B])"},
      {"!A", "NOT([A])"},
      {"not (A = B)", "NOT(([A] = [B]))"},
      // Functions: the comma may be left out; no list is a call without arguments.
      {"F(A, B)", "F([A], [B])"},
      {"F(A B)", "F([A], [B])"},
      {"F()", "F()"},
      {"F", "F()"},
      {"f(1, -2)", "F(1, (0 - 2))"},
      {"PI", "PI()"},
      {"PI()", "PI()"},
      // Library functions hide provider variables; brackets reach the variable.
      {"NAME", "NAME()"},
      {"[NAME]", "[NAME]"},
      {"[name] + 1", "([NAME] + 1)"},
      {"   1 +   2   ", "(1 + 2)"},
  };
  for (const auto& c : cases) {
    // All cases share one EXPECT line, so the trace is what names the failing formula.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tree(QString::fromUtf8(c.text)), QString::fromUtf8(c.tree));
  }
}

TEST_F(ExpressionParser, Lexer) {
  struct Case {
    const char16_t* text;
    const char16_t* tree;
  };
  // Quoted parts and # codes that touch form one constant, and two quotes inside a quoted part
  // stand for one. Leading zeros change nothing: 007 is 7 and #0065 is A. 254 is the highest
  // character code accepted and 2147483647 the highest integer; the next value of each is among
  // the error cases.
  const Case cases[] = {
      {u"'It''s'", u"'It's'"},
      {u"''", u"''"},
      {u"''''", u"'''"},
      {u"'a'''", u"'a''"},
      {u"'a'#13#10'b'", u"'a\r\nb'"},
      {u"#65#66", u"'AB'"},
      {u"#0065", u"'A'"},
      {u"#254", u"'\u00FE'"},
      {u"'x y'", u"'x y'"},
      {u"'\u0446\u0435\u043D\u0430'", u"'\u0446\u0435\u043D\u0430'"},
      {u"15", u"15"},
      {u"007", u"7"},
      {u"2147483647", u"2147483647"},
      {u"1.5", u"1.5"},
      {u"1e5", u"100000"},
      {u"1E2", u"100"},
      {u"2.5e1", u"25"},
      // Word operators only as whole words, in any case.
      {u"A or B", u"([A] OR [B])"},
      {u"A Or B", u"([A] OR [B])"},
      {u"A and B", u"([A] AND [B])"},
      {u"A shl B", u"([A] SHL [B])"},
      {u"ORDER", u"[ORDER]"},
      {u"ANDY", u"[ANDY]"},
      {u"ORDER OR ANDY", u"([ORDER] OR [ANDY])"},
      // A dot belongs to a name; names are upper-cased with Unicode rules.
      {u"Table.Field", u"[TABLE.FIELD]"},
      {u"_x1", u"[_X1]"},
      {u"\u0446\u0435\u043D\u0430", u"[\u0426\u0415\u041D\u0410]"},
      {u"\u0426\u0435\u043D\u0430 + 1", u"([\u0426\u0415\u041D\u0410] + 1)"},
      {u"\u0451\u043B\u043A\u0430", u"[\u0401\u041B\u041A\u0410]"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(Tree(text), QString::fromUtf16(c.tree));
  }
  // The literal kinds keep their types.
  EXPECT_EQ(EvaluateFormula("15").VarType(), varInteger);
  EXPECT_EQ(EvaluateFormula("1.5").VarType(), varDouble);
  // An exponent makes the literal a real even if its value is whole, which the rendered text
  // 100000 can't show.
  EXPECT_EQ(EvaluateFormula("1e5").VarType(), varDouble);
  EXPECT_EQ(EvaluateFormula("'a'").VarType(), varUString);
}

TEST_F(ExpressionParser, DateTimeLiteralsUseTheParsersSettings) {
  FormatSettings fs;
  fs.DateSeparator = u'.';
  // The slash stands for DateSeparator, so with a dot set above this format reads 31.12.2024.
  fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  fs.TimeSeparator = u':';
  const Variant date = ParseFormula("{31.12.2024}", fProvider, fs)->Get_Value();
  EXPECT_EQ(date.VarType(), varDate);
  EXPECT_EQ(date.AsDateTime(), EncodeDate(2024, 12, 31));
  // Spaces between the tokens are dropped.
  EXPECT_EQ(ParseFormula("{ 31.12.2024 }", fProvider, fs)->Get_Value().AsDateTime(),
            EncodeDate(2024, 12, 31));
  const Variant time = ParseFormula("{10:30:00}", fProvider, fs)->Get_Value();
  // A time alone is a varDate too; its value is just that of EncodeTime, with no date added.
  EXPECT_EQ(time.VarType(), varDate);
  EXPECT_EQ(time.AsDateTime(), EncodeTime(10, 30, 0, 0));
  // The message quotes the text between the braces without the braces.
  EXPECT_EQ(ExpressionErrorOf([&] { ParseFormula("{99.99.2024}", fProvider, fs); }),
            "Invalid date/time format \"99.99.2024\"");
  EXPECT_EQ(ExpressionErrorOf([&] { ParseFormula("{31.12.2024", fProvider, fs); }),
            "Missing closing bracket \"}\"");
}

// Messages are compared whole, including the part of the formula they quote. An unknown name and a
// NOT without its argument are quoted as typed, but a function that lacks an argument is quoted in
// upper case: f(,1) reports "F".
TEST_F(ExpressionParser, ErrorMessages) {
  struct Case {
    const char16_t* text;
    const char16_t* message;
  };
  // The message depends on where reading stops. F(1, ends where an argument or bracket is due and
  // reports the missing bracket, while F(1,) meets a bracket where an operand must stand. An
  // exponent takes no sign, so 1e-5 stops after 1e. In 1.5.3 the number 1.5 is complete and the
  // rest is left over, which reports the whole formula.
  const Case cases[] = {
      {u"#255", u"Invalid character code in line:\r255"},
      {u"'a'#99999999999", u"Invalid character code in line:\r99999999999"},
      {u"#", u"Invalid character code in line:\r"},
      {u"'abc", u"Unterminated string literal"},
      {u"'abc''", u"Unterminated string literal"},
      {u"Q1 + 1", u"Unknown function or variable \"Q1\""},
      {u"qq", u"Unknown function or variable \"qq\""},
      {u"NOT", u"Missing argument for \"NOT\""},
      {u"not", u"Missing argument for \"not\""},
      {u"!", u"Missing argument for \"!\""},
      {u"F(,1)", u"Missing argument for \"F\""},
      {u"f(,1)", u"Missing argument for \"F\""},
      {u"1 +", u"Missing argument for \"+\""},
      {u"-", u"Missing argument for \"-\""},
      {u"F(1,", u"Missing closing bracket \")\""},
      {u"F(1", u"Missing closing bracket \")\""},
      {u"(1", u"Missing closing bracket \")\""},
      {u"[A", u"Missing closing bracket \"]\""},
      {u"[A + 1]", u"Missing closing bracket \"]\""},
      {u"[1]", u"Invalid bracket \"[\" usage"},
      {u"[OR]", u"Invalid bracket \"[\" usage"},
      {u"[F]", u"Unknown function or variable \"F\""},
      {u"2147483648", u"Invalid number format \"2147483648\""},
      {u"1e-5", u"Invalid number format \"1e\""},
      {u"2 * -3", u"Illegal unary \"-\" usage"},
      {u"- -3", u"Illegal unary \"-\" usage"},
      {u"*2", u"Illegal unary \"*\" usage"},
      {u"!= 2", u"Illegal unary \"!=\" usage"},
      // A tab is no blank: where an operand must stand it is refused, after an operand it
      // is text left over.
      {u"A +\tB", u"Unsupported symbol \"\t\""},
      {u"A\tB", u"Invalid expression:\rA\tB"},
      {u"A +\r\nB", u"Unsupported symbol \"\r\""},
      {u")", u"Unsupported symbol \")\""},
      {u"F(1,)", u"Unsupported symbol \")\""},
      {u"F(1,,2)", u"Unsupported symbol \",\""},
      {u"}", u"Unsupported symbol \"}\""},
      {u"\u0419\u043E\u0433\u0443\u0440\u0442", u"Unsupported symbol \"\u0419\""},
      {u"1 2", u"Invalid expression:\r1 2"},
      {u"A)", u"Invalid expression:\rA)"},
      {u"X(1)", u"Invalid expression:\rX(1)"},
      {u"'a' 'b'", u"Invalid expression:\r'a' 'b'"},
      {u"1.5.3", u"Invalid expression:\r1.5.3"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(Error(text), QString::fromUtf16(c.message));
  }
}

TEST_F(ExpressionParser, RefusesTreesTooDeepToEvaluate) {
  auto repeat = [](const char* part, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
      text += QString::fromLatin1(part);
    return text;
  };
  // Deep enough for any real formula.
  EXPECT_EQ(EvaluateFormula(repeat("(", 200) + "1" + repeat(")", 200)).AsInteger(), 1);
  // A chain without parentheses is deep too: operators group from the left, so 200 additions nest
  // 200 levels down the left side.
  EXPECT_EQ(EvaluateFormula("1" + repeat(" + 1", 200)).AsInteger(), 201);
  // Each call reads its argument once, though both the check and the call need it.
  TestLibrary::ticks = 0;
  // TICK gives 1 on its first call. If each ABS read its argument twice, four levels would call it
  // 2 * 2 * 2 * 2 = 16 times.
  EXPECT_EQ(EvaluateFormula("ABS(ABS(ABS(ABS(TICK))))").AsInteger(), 1);
  EXPECT_EQ(TestLibrary::ticks, 1);
  // The count stands at 1 here. The outer condition takes 2, the inner one 3, and the TICK that is
  // returned gives 4; an argument read twice would raise the result.
  EXPECT_EQ(EvaluateFormula("IIF(TICK > 0, IIF(TICK > 0, TICK, 0), 0)").AsInteger(), 4);
  EXPECT_EQ(EvaluateFormula(repeat("ABS(", 200) + "-1" + repeat(")", 200)).AsInteger(), 1);
  EXPECT_EQ(EvaluateFormula(repeat("IIF(TRUE, ", 200) + "7" + repeat(", 0)", 200)).AsInteger(), 7);
  // A text from a file must not exhaust the stack while it is built, evaluated or released.
  const QString deep[] = {
      repeat("(", 100000) + "1" + repeat(")", 100000),    "1" + repeat(" + 1", 100000),
      repeat("ABS(", 100000) + "1" + repeat(")", 100000), repeat("NOT ", 100000) + "TRUE",
      repeat("-(", 100000) + "1" + repeat(")", 100000),   "F(" + repeat("1 + ", 100000) + "1)",
  };
  for (const QString& text : deep) {
    // These texts are at least 200,001 characters long, so the trace shows only their beginning.
    SCOPED_TRACE(text.left(12).toStdString());
    EXPECT_TRUE(Error(text).startsWith("Invalid expression:\r"));
  }
}

TEST_F(ExpressionParser, RealLiteralErrorShowsTheLocalesSeparator) {
  FormatSettings fs;
  fs.DecimalSeparator = u',';
  // The formula takes a dot as decimal sign whatever DecimalSeparator says; the comma shows only
  // in the message.
  EXPECT_EQ(ParseFormula("1.5", fProvider, fs)->Get_Value().AsDouble(), 1.5);
  EXPECT_EQ(ExpressionErrorOf([&] { ParseFormula("1.5e", fProvider, fs); }),
            "Invalid number format \"1,5e\"");
}

// One parser goes through the whole test, so each block starts from the state the block before it
// left.
TEST_F(ExpressionParser, StatusAndTree) {
  ExpressionParserPtr parser = CoExpressionParser::Create();
  // This raw pointer is valid only while parser holds the object, so it must not be used after
  // parser is set to nullptr below.
  auto* concrete = dynamic_cast<TExpressionParser*>(parser.get());
  ASSERT_NE(concrete, nullptr);
  EXPECT_EQ(concrete->Status(), psEmpty);
  // An empty expression gives a null tree and no exception.
  EXPECT_FALSE(parser->Parse());
  parser->SetExpression("");
  EXPECT_EQ(concrete->Status(), psEmpty);

  parser->SetProvider(ExpressionProviderPtr(fProvider));
  // Tabs and line ends are trimmed at both ends, although the same characters inside a formula are
  // refused.
  parser->SetExpression("\t A + 1 \r\n");
  EXPECT_EQ(parser->GetExpression(), "A + 1");
  EXPECT_EQ(concrete->Status(), psParse);
  const ExpressionEvaluatorPtr first = parser->Parse();
  ASSERT_TRUE(first);
  EXPECT_EQ(concrete->Status(), psReady);
  EXPECT_EQ(parser->Parse().get(), first.get());
  // The same text (after trimming) parses once.
  parser->SetExpression("A + 1 ");
  EXPECT_EQ(concrete->Status(), psReady);
  EXPECT_EQ(parser->Parse().get(), first.get());
  // A text that differs only in case is a new text.
  parser->SetExpression("a + 1");
  EXPECT_EQ(concrete->Status(), psParse);
  // The variable first still holds the old tree, so its address can't have been reused for the new
  // one and the comparison proves a new parse.
  EXPECT_NE(parser->Parse().get(), first.get());

  // A failed parse keeps no tree and stays ready to try again.
  parser->SetExpression("A +");
  EXPECT_THROW(parser->Parse(), EExpressionError);
  EXPECT_EQ(concrete->Status(), psParse);
  EXPECT_THROW(parser->Parse(), EExpressionError);
  parser->SetExpression("A + 2");
  ASSERT_TRUE(parser->Parse());

  // Variables bind to the provider current at Parse; the tree outlives the parser.
  parser->SetExpression("A * 10");
  ExpressionEvaluatorPtr tree = parser->Parse();
  parser->SetProvider(nullptr);
  EXPECT_EQ(concrete->Status(), psReady);
  parser = nullptr;
  tree->Position(nullptr);
  // The variable A is 1, so the tree gives 1 * 10 after the parser itself has been released.
  EXPECT_EQ(tree->Get_Value().AsInteger(), 10);

  // Without a provider a name is unknown.
  EXPECT_EQ(ExpressionErrorOf([] { ParseFormula("A"); }), "Unknown function or variable \"A\"");
}

TEST_F(ExpressionParser, StringLiteralHelperReadsBackExactly) {
  // The texts hold what could end or split a literal: quotes, # signs, control characters and
  // formula syntax. The last one starts with a zero character, so its length and not a terminator
  // must decide where it ends.
  const QString texts[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("It's"),
      QStringLiteral("'"),
      QStringLiteral("''quoted''"),
      QStringLiteral("  spaces at both ends  "),
      QStringLiteral("line\r\nbreak\tand tab"),
      QStringLiteral("\r"),
      QStringLiteral("#13 is not a code here"),
      QStringLiteral("') OR (1 = 1) OR ('"),
      QString::fromUtf16(u"\u0426\u0435\u043D\u0430 \u00FF \u20AC"),
      QString(QChar(u'\0')) + QStringLiteral("x") + QChar(u'\x1F'),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const QString literal = ExpressionStringLiteral(text);
    const Variant value = EvaluateFormula(literal);
    EXPECT_EQ(value.VarType(), varUString);
    EXPECT_EQ(value.AsString(), text);
    // A literal is one token: it joins a larger formula without changing its shape.
    const Variant compared = EvaluateFormula(literal + " = " + literal);
    EXPECT_TRUE(compared.AsBoolean());
  }
  EXPECT_EQ(ExpressionStringLiteral("It's"), "'It''s'");
  // Control characters leave the quotes and become # codes, 13 for the carriage return and 10 for
  // the line feed.
  EXPECT_EQ(ExpressionStringLiteral("a\r\nb"), "'a'#13#10'b'");
  EXPECT_EQ(ExpressionStringLiteral(""), "''");
}

} // namespace
