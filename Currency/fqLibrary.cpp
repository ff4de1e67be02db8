/*
 * Offers the expression language a single function, whose evaluation passes the stored context to
 * a replaceable process-wide callback.
 */
#include "Currency/fqLibrary.h"

#include "libraries/Rvs/Source/Evaluator/Expressions.h"

// Returned by reference, so assigning to the result installs the provider; it starts empty.
TCentralRateProvider& CentralRateProvider() {
  static TCentralRateProvider provider;
  return provider;
}

QString TCurrencyLibrary::Get_Items(int index) {
  return index == 0 ? QStringLiteral("CentralRate") : QString();
}

void TCurrencyLibrary::SetContext(void* context) {
  TExpressionLibrary::SetContext(context);
  // Evaluate reads this copy; a null context makes it return null.
  fContext = context;
}

bool TCurrencyLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  return index == 0 && arguments && arguments->Count() == 0;
}

Variant TCurrencyLibrary::Evaluate(int index, const TExpressionArguments* /*arguments*/) {
  // The provider is tested first because calling an empty std::function throws.
  if (index != 0 || !fContext || !CentralRateProvider())
    return Variant::Null();
  return CentralRateProvider()(fContext);
}

void RegisterCurrencyLibrary() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  RegisterExpressionLibrary(MakeInterface<TCurrencyLibrary>());
}
