/*
 * Exercises a registry that maps class names, in any letter case, to shared descriptor objects. A
 * lookup can also ask for a descriptor type, which separates families that share the one set of
 * names. The registry keeps its entries between calls, so the test unregisters what it added.
 */
#include "Platform/Rtl/ClassRegistry.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// Two families, as the dialogs' families register themselves.
class TGreeterClass : public TRegisteredClass {
 public:
  explicit TGreeterClass(QString name, QString greeting)
      : fName(std::move(name)), fGreeting(std::move(greeting)) {}
  QString ClassName() const override { return fName; }
  QString Create() const { return fGreeting; }

 private:
  QString fName;
  QString fGreeting;
};

class TOtherClass : public TRegisteredClass {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgOther"); }
};

TEST(ClassRegistry, FoundByNameInItsFamily) {
  RegisterClass(std::make_shared<TGreeterClass>(QStringLiteral("TdlgHello"), "hello"));
  RegisterClass(std::make_shared<TOtherClass>());
  // Stops the test on null, because the next check dereferences the result.
  ASSERT_NE(GetClassAs<TGreeterClass>(QStringLiteral("tdlghello")), nullptr);
  EXPECT_EQ(GetClassAs<TGreeterClass>(QStringLiteral("TDLGHELLO"))->Create(),
            QStringLiteral("hello"));
  // A class of another family is found by name but is no greeter.
  EXPECT_NE(GetClass(QStringLiteral("TdlgOther")), nullptr);
  EXPECT_EQ(GetClassAs<TGreeterClass>(QStringLiteral("TdlgOther")), nullptr);

  // A second registration under the name replaces the first.
  RegisterClass(std::make_shared<TGreeterClass>(QStringLiteral("TDLGHELLO"), "again"));
  EXPECT_EQ(GetClassAs<TGreeterClass>(QStringLiteral("TdlgHello"))->Create(),
            QStringLiteral("again"));

  UnregisterClass(QStringLiteral("tdlgHello"));
  UnregisterClass(QStringLiteral("TdlgOther"));
  EXPECT_EQ(GetClass(QStringLiteral("TdlgHello")), nullptr);
  try {
    // FindClass throws where GetClass returns null, and its message repeats the name as the caller
    // spelled it.
    FindClass(QStringLiteral("TdlgHello"));
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Class TdlgHello not found"));
  }
  EXPECT_THROW(RegisterClass(nullptr), EAssertionFailed);
}

} // namespace
