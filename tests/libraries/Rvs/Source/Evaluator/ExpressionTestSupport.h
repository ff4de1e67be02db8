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
    fNames.push_back(name.toUpper());
    fValues.push_back(std::move(value));
    fReads.push_back(0);
  }
  // A variable whose value is computed on every read.
  void DefineComputed(const QString& name, std::function<Variant()> compute) {
    Define(name, Variant());
    fComputed[int(fNames.size()) - 1] = std::move(compute);
  }
  void Set(const QString& name, Variant value) { fValues.at(IndexOf(name)) = std::move(value); }
  int Reads(const QString& name) const { return fReads.at(IndexOf(name)); }
  void ResetReads() { std::fill(fReads.begin(), fReads.end(), 0); }
  void* Context() const { return fContext; }
  int ContextCalls() const { return fContextCalls; }

  bool Contains(const QString& name, int& index) override {
    index = IndexOf(name);
    return index >= 0;
  }
  Variant Evaluate(int index) override {
    ++fReads.at(index);
    const auto computed = fComputed.find(index);
    return computed != fComputed.end() ? computed->second() : fValues.at(index);
  }
  void SetContext(void* context) override {
    fContext = context;
    ++fContextCalls;
  }

 private:
  int IndexOf(const QString& name) const {
    for (int i = 0; i < int(fNames.size()); ++i)
      if (fNames[i] == name)
        return i;
    return -1;
  }

  std::vector<QString> fNames;
  std::vector<Variant> fValues;
  std::vector<int> fReads;
  std::map<int, std::function<Variant()>> fComputed;
  void* fContext = nullptr;
  int fContextCalls = 0;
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
