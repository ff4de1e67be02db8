/*
 * Holds the QString wrappers for code page 1251 to the shared codec, first over all bytes and
 * UTF-16 code units, then over texts with characters the page lacks. The same text goes through
 * three forms: TryStringToWin1251 reports failure with an index and the bytes converted so far,
 * StringToWin1251 throws EConvertError, and StringToWin1251Lossy writes '?' and goes on. No state
 * is shared between the tests.
 */
#include "Platform/Rtl/Win1251Text.h"
#include "Libs/Win1251.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

// The QString wrappers answer the common characters themselves: they must agree with the
// shared codec on every byte and on every UTF-16 code unit.
TEST(Win1251Text, AgreesWithTheSharedCodecEverywhere) {
  QByteArray all(256, '\0');
  for (int byte = 0; byte < 256; ++byte)
    all[byte] = char(byte);
  const QString decoded = Win1251ToString(all);
  ASSERT_EQ(decoded.size(), 256);
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(decoded[byte].unicode(), Win1251::ToUnicode(static_cast<unsigned char>(byte)))
        << byte;
  EXPECT_EQ(StringToWin1251(decoded), all);
  EXPECT_EQ(StringToWin1251Lossy(decoded), all);

  int held = 0;
  // The counter is 32 bits wide because a char16_t would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (char32_t ch = 0; ch <= 0xFFFF; ++ch) {
    const QString text = QChar(char16_t(ch));
    const int expected = QChar::isSurrogate(ch) ? -1 : Win1251::FromUnicode(ch);
    QByteArray out;
    qsizetype bad = -1;
    const bool ok = TryStringToWin1251(text, out, &bad);
    ASSERT_EQ(ok, expected >= 0) << std::hex << uint(ch);
    if (ok) {
      ++held;
      ASSERT_EQ(out, QByteArray(1, char(expected))) << std::hex << uint(ch);
    } else {
      ASSERT_EQ(bad, 0);
      ASSERT_TRUE(out.isEmpty());
    }
    ASSERT_EQ(StringToWin1251Lossy(text), QByteArray(1, ok ? char(expected) : '?'));
  }
  // Only 256 of the 65536 code units may convert, one for each byte, so no second character maps
  // onto a byte already taken.
  EXPECT_EQ(held, 256);
}

TEST(Win1251Text, CharactersOutsideTheCodePage) {
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  struct Case {
    QString text;
    // Counted from 0 in UTF-16 units, while the message counts from 1: index 2 is reported as
    // position 3.
    qsizetype badIndex;
    const char* message;
    QByteArray lossy;
  };
  // A surrogate pair is one character: the emoji takes two units of the text but leaves a single
  // '?' in "ab?c".
  const Case cases[] = {
      {QStringLiteral("ab") + emoji + QStringLiteral("c"), 2,
       "Character U+1F600 at position 3 cannot be written in code page 1251", "ab?c"},
      // An unpaired surrogate is a character of its own.
      {QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y"), 1,
       "Character U+D83D at position 2 cannot be written in code page 1251", "x?y"},
      {QStringLiteral("x") + QChar(0xDE00), 1,
       "Character U+DE00 at position 2 cannot be written in code page 1251", "x?"},
      {QString::fromUtf8("\xD0\x96\xE2\x82\xAC\xE2\x9C\x93"), 2, // Ж € ✓
       "Character U+2713 at position 3 cannot be written in code page 1251", "\xC6\x88?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    QByteArray out;
    qsizetype bad = -1;
    EXPECT_FALSE(TryStringToWin1251(c.text, out, &bad));
    EXPECT_EQ(bad, c.badIndex);
    EXPECT_EQ(out.size(), c.badIndex) << "the bytes before the character are kept";
    try {
      StringToWin1251(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(StringToWin1251Lossy(c.text), c.lossy);
  }
  EXPECT_EQ(Win1251ToString(QByteArray()), QString());
  EXPECT_EQ(StringToWin1251(QString()), QByteArray());
}
