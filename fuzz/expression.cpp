// The expression language: formulas typed by users, stored in settings and view files, and
// calculated columns. Parsed with variables of every value kind and evaluated; any text
// must parse into a tree or raise the parser's error, and a tree must evaluate or raise.
//
// Input: one selector byte (bit 0: comma decimal separator and "dd.MM.yyyy" dates), then
// the formula in UTF-8. The same text as a string literal must read back unchanged.

#include "fuzz/FuzzSupport.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <vector>

namespace {

// A, B, S, D, F, N, E, C, T and W: an integer, a double, a string, a date, an exact
// decimal, a null, an empty value, a currency amount, a boolean and a large integer.
class TVariables : public IExpressionProvider {
 public:
  TVariables() {
    names_ = {"A", "B", "S", "D", "F", "N", "E", "C", "T", "W"};
    values_ = {Variant(7),
               Variant(2.5),
               Variant(QStringLiteral("Abc")),
               Variant(TDateTime(45678.75)),
               Variant(TFixed(125, 2)),
               Variant::Null(),
               Variant(),
               Variant(Currency::FromScaled(-15000)),
               Variant(true),
               Variant(int64_t(9223372036854775807LL))};
  }
  bool Contains(const QString& name, int& index) override {
    for (index = 0; index < int(names_.size()); ++index)
      if (names_[size_t(index)] == name)
        return true;
    index = -1;
    return false;
  }
  Variant Evaluate(int index) override { return values_.at(size_t(index)); }
  void SetContext(void*) override {}

 private:
  std::vector<QString> names_;
  std::vector<Variant> values_;
};

ExpressionEvaluatorPtr Parse(const QString& text, const FormatSettings& fs) {
  static const InterfacePtr<TVariables> variables = MakeInterface<TVariables>();
  ExpressionParserPtr parser = CoExpressionParser::Create(fs);
  parser->SetProvider(ExpressionProviderPtr(variables));
  parser->SetExpression(text);
  return parser->Parse();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterFixedVariantType();
    RegisterStandardExpressionLibraries();
    return true;
  }();
  (void)registered;
  const fuzz::TInput input(data, size);
  FormatSettings fs;
  if (input.Selector & 1) {
    fs.DecimalSeparator = u',';
    fs.DateSeparator = u'.';
    fs.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  }
  const QString text = input.Utf8();
  try {
    if (ExpressionEvaluatorPtr root = Parse(text, fs)) {
      (void)root->Contains(QStringLiteral("A"));
      root->Position(nullptr);
      const Variant value = root->Get_Value();
      (void)VarToStr(value);
    }
  } catch (const Exception&) {
  }

  const ExpressionEvaluatorPtr literal = Parse(ExpressionStringLiteral(text), fs);
  fuzz::Expect(bool(literal), "a string literal does not parse");
  if (literal) {
    literal->Position(nullptr);
    fuzz::Expect(literal->Get_Value().AsString() == text, "a string literal does not read back");
  }
  return 0;
}
