/*
 * Checks that the exception returns the text, code, source and stack it was built with, and that
 * CreateFmt fills numbers and strings into its message templates.
 */
#include "libraries/Validata/Source/Validata.h"

#include <gtest/gtest.h>

using namespace Validata;

TEST(EValidataError, CarriesCodeSourceAndStack) {
  const EValidataError error("text", 0xE0700019, "VCERT_CmsBlkAttVerifyMem", "a(1): x\r\nb(2): y");
  EXPECT_STREQ(error.what(), "text");
  EXPECT_EQ(error.ErrorCode(), 0xE0700019u);
  EXPECT_EQ(error.SourceName(), "VCERT_CmsBlkAttVerifyMem");
  EXPECT_EQ(error.StackTrace(), "a(1): x\r\nb(2): y");
  EXPECT_EQ(error.StackTrace("\r\n"), "a(1): x\r\nb(2): y");
  // Entries are stored with CR LF between them, and the argument replaces that pair as a whole,
  // leaving no stray line feed.
  EXPECT_EQ(error.StackTrace(" "), "a(1): x b(2): y");
  EXPECT_EQ(error.StackTrace("; "), "a(1): x; b(2): y");
  EXPECT_EQ(EValidataError("m", 1, "s").StackTrace(" "), "");
}

TEST(EValidataError, CreateFmt) {
  // The values for the template come last, after the stack argument.
  const EValidataError error = EValidataError::CreateFmt(
      rsMaxCpServerNum, 5, "TValidataCryptoProvider.CreateRemote", "", 100);
  EXPECT_STREQ(error.what(), "Число криптосерверов не может превышать 100");
  EXPECT_EQ(error.ErrorCode(), 5u);
  const EValidataError alias =
      EValidataError::CreateFmt(rsBadRemoteSession, 2, "VCERT_FindCert(FLAG_FIND_MY)", "", "srv");
  EXPECT_STREQ(alias.what(), "Указан недопустимый алиас 'srv' сессии криптосервера");
}
