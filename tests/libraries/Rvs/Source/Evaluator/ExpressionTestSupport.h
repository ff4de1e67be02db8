#pragma once
// A provider of named variables for the expression tests, and helpers that parse and
// evaluate a formula with the standard libraries registered.

#include "libraries/Rvs/Source/Evaluator/ExpressionElements.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

// Variables by upper-cased name; counts how often each is read and keeps the last context.
class TestProvider : public IExpressionProvider {
 public:
  void Define(const QString& name, Variant value) {
    names_.push_back(name.toUpper());
    values_.push_back(std::move(value));
    reads_.push_back(0);
  }
  // A variable whose value is computed on every read.
  void DefineComputed(const QString& name, std::function<Variant()> compute) {
    Define(name, Variant());
    computed_[int(names_.size()) - 1] = std::move(compute);
  }
  void Set(const QString& name, Variant value) { values_.at(IndexOf(name)) = std::move(value); }
  int Reads(const QString& name) const { return reads_.at(IndexOf(name)); }
  void ResetReads() { std::fill(reads_.begin(), reads_.end(), 0); }
  void* Context() const { return context_; }
  int ContextCalls() const { return contextCalls_; }

  bool Contains(const QString& name, int& index) override {
    index = IndexOf(name);
    return index >= 0;
  }
  Variant Evaluate(int index) override {
    ++reads_.at(index);
    const auto computed = computed_.find(index);
    return computed != computed_.end() ? computed->second() : values_.at(index);
  }
  void SetContext(void* context) override {
    context_ = context;
    ++contextCalls_;
  }

 private:
  int IndexOf(const QString& name) const {
    for (int i = 0; i < int(names_.size()); ++i)
      if (names_[i] == name)
        return i;
    return -1;
  }

  std::vector<QString> names_;
  std::vector<Variant> values_;
  std::vector<int> reads_;
  std::map<int, std::function<Variant()>> computed_;
  void* context_ = nullptr;
  int contextCalls_ = 0;
};

inline void RegisterForTests() {
  RegisterStandardExpressionLibraries();
}

inline ExpressionEvaluatorPtr ParseFormula(const QString& text,
                                           const InterfacePtr<TestProvider>& provider = nullptr,
                                           const FormatSettings& fs = FormatSettings::Invariant()) {
  ExpressionParserPtr parser = CoExpressionParser::Create(fs);
  parser->SetProvider(ExpressionProviderPtr(provider));
  parser->SetExpression(text);
  return parser->Parse();
}

inline Variant EvaluateFormula(const QString& text,
                               const InterfacePtr<TestProvider>& provider = nullptr) {
  ExpressionEvaluatorPtr root = ParseFormula(text, provider);
  if (!root)
    return Variant();
  root->Position(nullptr);
  return root->Get_Value();
}

// The message of the EExpressionError that `f` raises, or "(no error)".
template <class F> QString ExpressionErrorOf(F&& f) {
  try {
    f();
  } catch (const EExpressionError& e) {
    return e.Message();
  }
  return QStringLiteral("(no error)");
}
