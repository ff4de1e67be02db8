/*
 * Result codes become localized texts, language names are normalised and message patterns are
 * filled in. Localize joins these parts: it finds a text by key and language and passes it through
 * the same formatting that FormatText does.
 */
#include "jxtsrl/jxtUtils.h"

#include "Libs/Win1251.h"

#include <gtest/gtest.h>

#include <thread>

using namespace jxtsrl;

namespace {

TEST(jxtUtilsTest, ResultCodeTexts) {
  struct Case {
    int32_t code;
    const char* language;
    const char* utf8;
  };
  const Case cases[] = {
      {0, "", "No errors"},
      {-35, "English", "Function interrupted by asynchronous JxtDisconnect"},
      {5, "", "Unknown error"},
      {-37, "", "Unknown error"},
      {-16, "RUSSIAN", "Неизвестная ошибка"},
      {-22, "", "Error 22"},
      {-29, "Russian", "Ошибка 29"},
      {-25, "ukrainian", "Помилка 25"},
      {-4, "Klingon", "Invalid connection handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::string expected;
    // Messages come back in Windows-1251, so the readable UTF-8 text is converted before
    // comparing. Code -22 gives "Error 22" with the sign dropped, codes outside the table give the
    // unknown-error text, and an unknown language falls back to English.
    ASSERT_TRUE(Win1251::TryFromUtf8(c.utf8, expected));
    EXPECT_EQ(GetJxtErrorMsg(c.code, c.language), expected);
  }
}

TEST(jxtUtilsTest, AnsiTextIsPerThread) {
  // The pointer must still show its own text after another thread has asked for a different one,
  // which a buffer shared between threads would not allow.
  const char* mine = AnsiGetJxtErrorMsg(-4, "");
  std::string other;
  std::thread([&] { other = AnsiGetJxtErrorMsg(-33, ""); }).join();
  EXPECT_STREQ(mine, "Invalid connection handle");
  EXPECT_EQ(other, "Another JXT*() function call is in progress");
  FreeJxtErrorMsg();
}

TEST(jxtUtilsTest, NormalizeLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {" russian ", "Russian"}, {"RUSSIAN", "Russian"}, {"", ""}, {"   ", ""}, {"1abc", "1abc"}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(NormalizeLanguage(in), out) << in;
}

TEST(jxtUtilsTest, FormatText) {
  EXPECT_EQ(FormatText("[911] USERID length cannot exceed %d chars", {int64_t(12)}),
            "[911] USERID length cannot exceed 12 chars");
  // The number before the colon is a zero-based argument index, so %2:s takes the third value and
  // the first stays unused.
  EXPECT_EQ(FormatText("Function \"%2:s\" is missing in \"%1:s\" library",
                       {std::string("unused"), std::string("lib.so"), std::string("Fn")}),
            "Function \"Fn\" is missing in \"lib.so\" library");
  EXPECT_EQ(
      FormatText("%x/%X/%.4d/%5s/%-3d|/%u/100%%", {int64_t(255), int64_t(255), int64_t(-7),
                                                   std::string("ab"), int64_t(1), int64_t(-1)}),
      "FF/FF/-0007/   ab/1  |/4294967295/100%");
  // Hex digits of a 32-bit value are its bit pattern; wider values keep every digit.
  EXPECT_EQ(FormatText("0x%x 0x%.4x 0x%x", {int64_t(-1), int64_t(0x1F), int64_t(1) << 40}),
            "0xFFFFFFFF 0x001F 0x10000000000");
  // A placeholder without an argument becomes empty text and does not raise an error.
  EXPECT_EQ(FormatText("%d and %s", {int64_t(1)}), "1 and ");
  // Long runs of digits neither overflow nor pad beyond 4096 characters.
  EXPECT_EQ(FormatText("%99999999999d", {int64_t(5)}).size(), 4096u);
  // The precision is cut to 4096 digits, and the bar after it makes 4097.
  EXPECT_EQ(FormatText("%.99999999999d|", {int64_t(5)}).size(), 4097u);
  EXPECT_EQ(FormatText("%99999999999:s|%0:s", {std::string("a")}), "|a");
  EXPECT_EQ(Localize("jxtsrl_TooLongServerId", "", {int64_t(32)}),
            "[912] SERVER length cannot exceed 32 chars");
}

} // namespace
