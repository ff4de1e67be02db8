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
  explicit TExpressionConstant(Variant value) : fValue(std::move(value)) {}
  Variant Get_Value() override { return fValue; }
  void Set_Value(const Variant& value) override { fValue = value; }

 private:
  Variant fValue;
};

// A provider variable. Its value is read from the provider at most once between two
// Position calls.
class TExpressionVariable : public TExpressionElement {
 public:
  TExpressionVariable(QString name, ExpressionProviderPtr provider, int index);
  bool Contains(const QString& name) override;
  Variant Get_Value() override;
  void Position(void* context) override;

  const QString& Name() const { return fName; }
  int Index() const { return fIndex; }

 protected:
  enum : uint8_t { kCached = 1, kEvaluating = 2 };

  int fIndex;
  QString fName;
  ExpressionProviderPtr fProvider;
  Variant fCached;
  uint8_t fFlags = 0;
};

// A library function; its provider is the library. Results are not cached.
class TExpressionFunction : public TExpressionVariable {
 public:
  TExpressionFunction(QString name, const ExpressionLibraryPtr& library, int index);
  bool Contains(const QString& name) override;
  Variant Get_Value() override;
  void Position(void* context) override;

  TExpressionArguments& Arguments() { return fArguments; }

 private:
  IExpressionLibrary* fLibrary; // the provider seen as a library; owned through provider_
  TExpressionArguments fArguments;
};

class TExpressionOperator : public TExpressionElement {
 public:
  TExpressionOperator(TOperatorType type, ExpressionEvaluatorPtr left,
                      ExpressionEvaluatorPtr right);
  // Looks into both operands, so a host learns whether a formula refers to a name.
  bool Contains(const QString& name) override;
  Variant Get_Value() override;
  void Position(void* context) override;

  TOperatorType OperatorType() const { return fType; }
  const ExpressionEvaluatorPtr& Left() const { return fLeft; }
  const ExpressionEvaluatorPtr& Right() const { return fRight; }

 private:
  TOperatorType fType;
  ExpressionEvaluatorPtr fLeft;
  ExpressionEvaluatorPtr fRight;
};
