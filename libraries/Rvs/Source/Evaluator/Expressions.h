#pragma once
// The expression language: a parser turns a formula text into a tree of evaluators; the
// tree reads variables from a provider and calls functions of the registered libraries.
// Parser, tree, providers and libraries are reference-counted interfaces.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <algorithm>
#include <vector>

TT_DECLARE_EXCEPTION(EExpressionError, Exception)

enum TParserStatus { psEmpty, psParse, psReady };

enum TOperatorType {
  zopLess,
  zopLessOrEqual,
  zopGreater,
  zopGreaterOrEqual,
  zopEqual,
  zopUnequal,
  zopLogicalOr,
  zopLogicalAnd,
  zopAdd,
  zopSub,
  zopMul,
  zopDiv,
  zopMod,
  zopPower,
  zopBitwiseOr,
  zopBitwiseAnd,
  zopBitwiseXor,
  zopShl,
  zopShr,
  zopAssign,
};

// One element of a parsed tree.
class IExpressionEvaluator : public IInterface {
 public:
  virtual Variant Get_Value() = 0;
  // Only constants keep an assigned value.
  virtual void Set_Value(const Variant& value) = 0;
  // Whether the element refers to the variable `name`.
  virtual bool Contains(const QString& name) = 0;
  // Hands a new context (for a table: the current record) to the element and to every
  // provider and library of its subtree, and drops cached variable values.
  virtual void Position(void* context) = 0;
};

// A source of variables.
class IExpressionProvider : public IInterface {
 public:
  // `name` comes upper-cased. False leaves `index` negative.
  virtual bool Contains(const QString& name, int& index) = 0;
  virtual Variant Evaluate(int index) = 0;
  virtual void SetContext(void* context) = 0;
};

class TExpressionArguments;

// A library of functions, each known by an index.
class IExpressionLibrary : public IExpressionProvider {
 public:
  using IExpressionProvider::Evaluate;
  virtual int GetCount() = 0;
  virtual QString GetName(int index) = 0;
  // `arguments` may be null: a call without an argument list.
  virtual bool CheckArguments(int index, const TExpressionArguments* arguments) = 0;
  virtual Variant Evaluate(int index, const TExpressionArguments* arguments) = 0;
};

using ExpressionEvaluatorPtr = InterfacePtr<IExpressionEvaluator>;
using ExpressionProviderPtr = InterfacePtr<IExpressionProvider>;
using ExpressionLibraryPtr = InterfacePtr<IExpressionLibrary>;

// The argument list of a function call; holds a reference to each argument.
//
// Value(i) reads an argument once per call: a library's CheckArguments and Evaluate both
// read the values they need, and reading each argument anew would evaluate nested calls
// (IIF within IIF) twice per level, exponentially in the depth. The function element calls
// Forget before each call.
class TExpressionArguments {
 public:
  int Count() const { return int(fItems.size()); }
  const ExpressionEvaluatorPtr& Get_Items(int index) const { return fItems.at(index); }
  const ExpressionEvaluatorPtr& Items(int index) const { return fItems.at(index); }
  const ExpressionEvaluatorPtr& operator[](int index) const { return fItems.at(index); }
  void Add(ExpressionEvaluatorPtr item) {
    fItems.push_back(std::move(item));
    fValues.emplace_back();
    fKnown.push_back(false);
  }

  Variant Value(int index) const {
    if (!fKnown.at(index)) {
      fValues[index] = fItems[index]->Get_Value();
      fKnown[index] = true;
    }
    return fValues[index];
  }
  void Forget() const { std::fill(fKnown.begin(), fKnown.end(), false); }

 private:
  std::vector<ExpressionEvaluatorPtr> fItems;
  mutable std::vector<Variant> fValues;
  mutable std::vector<char> fKnown;
};

class IExpressionParser : public IInterface {
 public:
  virtual QString GetExpression() = 0;
  // Trims characters up to code 32 from both ends; a different text drops the tree.
  virtual void SetExpression(const QString& value) = 0;
  virtual ExpressionProviderPtr GetProvider() = 0;
  // Variables bind to the provider that is current when Parse builds the tree.
  virtual void SetProvider(const ExpressionProviderPtr& value) = 0;
  // The tree of the current text (parsed on the first call), or null for an empty text.
  virtual ExpressionEvaluatorPtr Parse() = 0;
};

using ExpressionParserPtr = InterfacePtr<IExpressionParser>;

class TExpressionParser : public IExpressionParser {
 public:
  // `settings` read date-time literals ("{31.12.2024}"); pass the user's settings.
  explicit TExpressionParser(const FormatSettings& settings = FormatSettings::Invariant());

  QString GetExpression() override { return fExpression; }
  void SetExpression(const QString& value) override;
  ExpressionProviderPtr GetProvider() override { return fProvider; }
  void SetProvider(const ExpressionProviderPtr& value) override;
  ExpressionEvaluatorPtr Parse() override;

  TParserStatus Status() const { return fStatus; }
  const FormatSettings& Settings() const { return fSettings; }

 private:
  TParserStatus fStatus = psEmpty;
  QString fExpression;
  ExpressionEvaluatorPtr fRoot;
  ExpressionProviderPtr fProvider;
  FormatSettings fSettings;
};

struct CoExpressionParser {
  static ExpressionParserPtr Create(const FormatSettings& settings = FormatSettings::Invariant());
};

// The process-wide list of libraries, searched in registration order. Written at start-up,
// before the first formula is parsed; read without a lock.
void RegisterExpressionLibrary(const ExpressionLibraryPtr& library);
const std::vector<ExpressionLibraryPtr>& RegisteredExpressionLibraries();

// A string literal that the parser reads back as exactly `text`, for the rare formula that
// must be built from a value: quoted runs with doubled quotes, and control characters as
// "#" codes so that the formula stays on one line. Prefer passing values through a provider.
QString ExpressionStringLiteral(const QString& text);
