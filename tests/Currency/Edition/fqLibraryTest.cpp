// "CentralRate": its one name, the argument check, null before a context or without the
// positions module, and the module's answer for the context handed over.

#include "Currency/fqLibrary.h"

#include "libraries/Rvs/Source/Evaluator/ExpressionElements.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"

#include <gtest/gtest.h>

namespace {

// Replaces the shared provider for the length of a scope and restores the earlier one in the
// destructor, also when a test leaves early. Copying is deleted, since each copy would restore the
// provider again at its own end.
class ProviderScope {
 public:
  explicit ProviderScope(TCentralRateProvider provider) : fPrevious(CentralRateProvider()) {
    CentralRateProvider() = std::move(provider);
  }
  ~ProviderScope() { CentralRateProvider() = fPrevious; }
  ProviderScope(const ProviderScope&) = delete;
  ProviderScope& operator=(const ProviderScope&) = delete;

 private:
  TCentralRateProvider fPrevious;
};

TEST(CurrencyLibrary, OneFunction) {
  TCurrencyLibrary library;
  EXPECT_EQ(library.GetCount(), 1);
  EXPECT_EQ(library.GetName(0), QStringLiteral("CentralRate"));
  int index = -1;
  EXPECT_TRUE(library.Contains(QStringLiteral("CentralRate"), index));
  EXPECT_EQ(index, 0);
}

// The list must be present and empty: a null pointer is refused just like one argument. Index 1 is
// refused even with an empty list, as the library has only function 0.
TEST(CurrencyLibrary, OnlyAnEmptyArgumentList) {
  TCurrencyLibrary library;
  TExpressionArguments none;
  TExpressionArguments one;
  one.Add(MakeInterface<TExpressionConstant>(Variant(1)));
  EXPECT_TRUE(library.CheckArguments(0, &none));
  EXPECT_FALSE(library.CheckArguments(0, nullptr));
  EXPECT_FALSE(library.CheckArguments(0, &one));
  EXPECT_FALSE(library.CheckArguments(1, &none));
}

TEST(CurrencyLibrary, NullUntilAContextAndAPositionsModule) {
  TCurrencyLibrary library;
  int record = 0;
  void* seen = nullptr;
  {
    // The module answers, but no context was handed over yet.
    ProviderScope scope([&seen](void* context) {
      seen = context;
      return Variant(QStringLiteral("91.25"));
    });
    // The provider is not even called without a context: seen stays null.
    EXPECT_TRUE(library.Evaluate(0, nullptr).IsNull());
    EXPECT_EQ(seen, nullptr);

    // The context is passed on as a bare pointer, so the address of any local will do for the
    // comparison with seen.
    library.SetContext(&record);
    EXPECT_EQ(library.Evaluate(0, nullptr).AsString(), QStringLiteral("91.25"));
    EXPECT_EQ(seen, &record);
    EXPECT_TRUE(library.Evaluate(1, nullptr).IsNull());
  }
  // The context set above is still held, so the null now comes from the empty provider alone.
  ProviderScope noModule({});
  EXPECT_TRUE(library.Evaluate(0, nullptr).IsNull());
}

} // namespace
