#pragma once
// The elements of a parsed expression tree and how each computes its value.

#include "Expressions.h"

#include <cstdint>

class TExpressionElement : public IExpressionEvaluator {
 public:
  bool Contains(const QString&) override { return false; }
  Variant Get_Value() override { return Variant(); }
  void Position(void*) override {}
  void Set_Value(const Variant&) override {}
};

class TExpressionConstant : public TExpressionElement {
 public:
  explicit TExpressionConstant(Variant value) : value_(std::move(value)) {}
  Variant Get_Value() override { return value_; }
  void Set_Value(const Variant& value) override { value_ = value; }

 private:
  Variant value_;
};

// A provider variable. Its value is read from the provider at most once between two
// Position calls.
class TExpressionVariable : public TExpressionElement {
 public:
  TExpressionVariable(QString name, ExpressionProviderPtr provider, int index);
  bool Contains(const QString& name) override;
  Variant Get_Value() override;
  void Position(void* context) override;

  const QString& Name() const { return name_; }
  int Index() const { return index_; }

 protected:
  enum : uint8_t { kCached = 1, kEvaluating = 2 };

  int index_;
  QString name_;
  ExpressionProviderPtr provider_;
  Variant cached_;
  uint8_t flags_ = 0;
};

// A library function; its provider is the library. Results are not cached.
class TExpressionFunction : public TExpressionVariable {
 public:
  TExpressionFunction(QString name, const ExpressionLibraryPtr& library, int index);
  bool Contains(const QString& name) override;
  Variant Get_Value() override;
  void Position(void* context) override;

  TExpressionArguments& Arguments() { return arguments_; }

 private:
  IExpressionLibrary* library_; // the provider seen as a library; owned through provider_
  TExpressionArguments arguments_;
};

class TExpressionOperator : public TExpressionElement {
 public:
  TExpressionOperator(TOperatorType type, ExpressionEvaluatorPtr left,
                      ExpressionEvaluatorPtr right);
  // Looks into both operands, so a host learns whether a formula refers to a name.
  bool Contains(const QString& name) override;
  Variant Get_Value() override;
  void Position(void* context) override;

  TOperatorType OperatorType() const { return type_; }
  const ExpressionEvaluatorPtr& Left() const { return left_; }
  const ExpressionEvaluatorPtr& Right() const { return right_; }

 private:
  TOperatorType type_;
  ExpressionEvaluatorPtr left_;
  ExpressionEvaluatorPtr right_;
};
