#pragma once
// The currency edition's expression function "CentralRate": the central bank's rate of the
// record the formula is evaluated for. The positions module answers it; until one is
// installed, and before the evaluator hands over a context, the value is null.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"

#include <functional>

// The positions module's central rate for an evaluation context.
using TCentralRateProvider = std::function<Variant(void* context)>;
TCentralRateProvider& CentralRateProvider();

class TCurrencyLibrary : public TExpressionLibrary {
 public:
  int GetCount() override { return 1; }
  QString Get_Items(int index) override;
  void SetContext(void* context) override;
  // "CentralRate()" only: an empty argument list; none at all, or any argument, is refused.
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  // Other indexes give null.
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;

  void* Context() const { return fContext; }

 private:
  void* fContext = nullptr;
};

// Registers one TCurrencyLibrary with the expression language (once). Start-up.
void RegisterCurrencyLibrary();
