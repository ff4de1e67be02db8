/*
 * Checks conversion between Windows-1251 bytes, UTF-16 and UTF-8, from a round trip of the 256
 * byte values to input that must be refused.
 */
#include "Libs/Win1251.h"

#include <gtest/gtest.h>

TEST(Win1251, EveryByteRoundTrips) {
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i)
    all[i] = char(i);
  const std::u16string text = Win1251::Decode(all);
  ASSERT_EQ(text.size(), 256u);
  std::string back;
  std::size_t bad = 0;
  ASSERT_TRUE(Win1251::TryEncode(text, back, bad));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Win1251::TryFromUtf8(Win1251::ToUtf8(all), back), true);
  EXPECT_EQ(back, all);
}

TEST(Win1251, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char16_t ch;
  };
  // Byte 0x98 has no character in the code page; pairing it with U+0098 lets the full round trip
  // work.
  const Case cases[] = {{0x41, u'A'},      {0xC0, u'А'},      {0xFF, u'я'}, {0xA8, u'Ё'},
                        {0xB8, u'ё'},      {0x88, u'€'},      {0xB9, u'№'}, {0xA5, u'Ґ'},
                        {0xB4, u'ґ'},      {0xAA, u'Є'},      {0xAF, u'Ї'}, {0xB3, u'і'},
                        {0x98, u'\u0098'}, {0xA0, u'\u00A0'}, {0x96, u'–'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(Win1251::ToUnicode(c.byte), c.ch);
    EXPECT_EQ(Win1251::FromUnicode(c.ch), c.byte);
  }
}

TEST(Win1251, CheckedEncodingReportsFirstUnrepresentable) {
  std::string out;
  std::size_t bad = 99;
  EXPECT_FALSE(Win1251::TryEncode(u"ab\u00E9cd", out, bad)); // é is not in the code page
  EXPECT_EQ(bad, 2u);
  // The emoji takes two UTF-16 units, and bad gets the index of the first, 1.
  EXPECT_FALSE(Win1251::TryEncode(u"x\U0001F600", out, bad));
  EXPECT_EQ(bad, 1u);
  // A surrogate pair is replaced as one character, so it yields one question mark, not two.
  EXPECT_EQ(Win1251::EncodeLossy(u"a\u00E9\U0001F600б"), std::string("a??\xE1"));
}

TEST(Win1251, RejectsInvalidUtf8) {
  // The last entry is valid UTF-8 for é and fails only because the code page lacks that letter.
  const char* bad[] = {"\xC3", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80", "\xFF", "\xC3\xA9"};
  for (const char* s : bad) {
    SCOPED_TRACE(s);
    std::string out;
    EXPECT_FALSE(Win1251::TryFromUtf8(s, out));
  }
}
