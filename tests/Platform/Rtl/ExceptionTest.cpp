#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Win1251Text.h"

#include <gtest/gtest.h>

TEST(Exception, CheckThrowsItsTextInEveryBuild) {
  EXPECT_NO_THROW(check(true, "never"));
  try {
    check(false, "List index out of bounds");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds"));
    EXPECT_STREQ(e.what(), "List index out of bounds");
  }
}

TEST(Win1251Text, ConvertsBothWaysAndRefusesWhatTheCodePageCannotHold) {
  const QString text = QStringLiteral("Заявка №1 – USD");
  const QByteArray bytes = StringToWin1251(text);
  EXPECT_EQ(bytes, QByteArray("\xC7\xE0\xFF\xE2\xEA\xE0 \xB9\x31 \x96 USD"));
  EXPECT_EQ(Win1251ToString(bytes), text);

  try {
    StringToWin1251(QStringLiteral("caf\u00E9"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Character U+00E9 at position 4 cannot be written in code page 1251"));
  }
  EXPECT_EQ(StringToWin1251Lossy(QStringLiteral("caf\u00E9")), QByteArray("caf?"));
}
