/*
 * Checks that CheckChangePassword reports the first rule broken, in a fixed order, and that
 * PasswordCheckText gives the exact message for each refusal.
 */
#include "Core/Logon/zoPasswordRules.h"

#include <gtest/gtest.h>

TEST(PasswordRules, ChecksInTheirOrder) {
  struct Case {
    const char* current;
    const char* next;
    const char* repeated;
    TPasswordCheck result;
  };
  // Two rows break two rules at once and so fix the order: "old1" repeated as "other" reports the
  // repeat of the current password, and "a b" against "x" reports the characters, not the
  // mismatch.
  const Case cases[] = {
      {"old1", "new1", "new1", pcOk},       {"old1", "old1", "other", pcRepeatsCurrent},
      {"old1", "a b", "x", pcBadChars},     {"old1", "a\tb", "a\tb", pcBadChars},
      {"old1", "a;b", "a;b", pcBadChars},   {"old1", "a=b", "a=b", pcBadChars},
      {"old1", "new1", "new2", pcMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    EXPECT_EQ(CheckChangePassword(QString::fromUtf8(c.current), QString::fromUtf8(c.next),
                                  QString::fromUtf8(c.repeated)),
              c.result);
  }
  EXPECT_EQ(PasswordCheckText(pcBadChars),
            QStringLiteral("New password cannot contain spaces or '=' and ';' symbols."));
  EXPECT_EQ(PasswordCheckText(pcRepeatsCurrent),
            QStringLiteral("New password cannot repeat your previous one"));
  EXPECT_EQ(PasswordCheckText(pcMismatch),
            QStringLiteral("The entered passwords do not match. Enter the same password twice."));
}
