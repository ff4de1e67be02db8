/*
 * Checks that a failed check() throws EAssertionFailed, that text goes to and from code page 1251
 * without change, and that several exception types can be handled through their common base. The
 * strict conversion throws on a character the code page lacks, while the lossy one writes a
 * question mark for it.
 */
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Win1251Text.h"

#include <gtest/gtest.h>

TEST(Exception, CheckThrowsItsTextInEveryBuild) {
  EXPECT_NO_THROW(check(true, "never"));
  try {
    check(false, "List index out of bounds");
    // FAIL() returns from the test, so this line is reached only when check(false) did not throw.
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds"));
    EXPECT_STREQ(e.what(), "List index out of bounds");
  }
}

TEST(Win1251Text, ConvertsBothWaysAndRefusesWhatTheCodePageCannotHold) {
  const QString text = QStringLiteral("Заявка №1 – USD");
  const QByteArray bytes = StringToWin1251(text);
  // The digit 1 is spelled \x31 because a hex escape takes in the hex digits after it: \xB91 would
  // be read as one escape.
  EXPECT_EQ(bytes, QByteArray("\xC7\xE0\xFF\xE2\xEA\xE0 \xB9\x31 \x96 USD"));
  EXPECT_EQ(Win1251ToString(bytes), text);

  try {
    StringToWin1251(QStringLiteral("caf\u00E9"));
    FAIL();
  } catch (const EConvertError& e) {
    // The position counts from 1: "caf" fills 1 to 3, so the next character is at 4.
    EXPECT_EQ(e.Message(),
              QStringLiteral("Character U+00E9 at position 4 cannot be written in code page 1251"));
  }
  EXPECT_EQ(StringToWin1251Lossy(QStringLiteral("caf\u00E9")), QByteArray("caf?"));
}

// Every family is caught as Exception, keeps its help context, and what() follows the
// message (UTF-8) when a handler adds to it and raises again.
TEST(Exception, FamiliesCarryMessageAndHelpContext) {
  const QString text = QStringLiteral("Деление: %1");
  const auto raise = [&](int which) {
    switch (which) {
    case 0:
      throw EConvertError(text.arg(0), 10);
    case 1:
      throw EIntOverflow(text.arg(1), 11);
    case 2:
      throw EZeroDivide(text.arg(2), 12);
    case 3:
      throw EInvalidOp(text.arg(3), 13);
    case 4:
      throw EVariantError(text.arg(4), 14);
    case 5:
      throw EListError(text.arg(5), 15);
    default:
      throw EAssertionFailed(text.arg(6), 16);
    }
  };
  for (int which = 0; which <= 6; ++which) {
    SCOPED_TRACE(which);
    try {
      raise(which);
      FAIL();
    } catch (Exception& e) {
      EXPECT_EQ(e.Message(), text.arg(which));
      EXPECT_EQ(e.HelpContext(), 10 + which);
      EXPECT_EQ(QString::fromUtf8(e.what()), text.arg(which));
      e.SetMessage(e.Message() + QStringLiteral(" (строка 3)"));
      EXPECT_EQ(QString::fromUtf8(e.what()), text.arg(which) + QStringLiteral(" (строка 3)"));
    }
  }
  try {
    throw EZeroDivide(QStringLiteral("Division by zero"));
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Division by zero");
  }
}
