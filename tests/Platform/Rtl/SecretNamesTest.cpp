// The one rule for secret parameter names, as the logs, caches, the transaction log and the
// dialogs all apply it.

#include "Platform/Rtl/SecretNames.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(SecretNames, TailsAndMarksInAnyCase) {
  struct Case {
    const char* name;
    bool secret;
  };
  const Case cases[] = {
      // The tails of the trading system's own field and connect parameter names.
      {"PASSWORD", true},
      {"NewPassword", true},
      {"OLDPW", true},
      {"USERPW", true},
      {"pin", true},
      {"CARDPIN", true},
      {"Signing.PIN", true},
      {"Encrypt.pin", true},
      // Marks anywhere in a name, a command-line argument or a line of text.
      {"Password: hunter2", true},
      {"PASSWORDHINT", true},
      {"NewPwd", true},
      {"PWD", true},
      {"Encrypt.Passphrase", true},
      {"secretKey", true},
      {"ПАРОЛЬ", true},
      {"Card PIN code", true},
      // Blanks around a name do not hide it.
      {" PASSWORD ", true},
      {"USERPW\t", true},
      {"  Signing.PIN\r", true},
      {"PINCODE", false},
      {"SECCODE", false},
      {"USERID", false},
      {"SERVER", false},
      {"Compass", false},
      {"PW X", false},
      {"SPINE", false},
      {"", false},
      {"   ", false},
      // Names with other letters, and long texts, follow the same rule.
      {"Пароль клиента", true},
      {"Новый PASSWORD", true},
      {"ÜberPW", true},
      {"ПИН", false},
      {"Счёт PIN code", true},
      {"\u00a0PASSWORD\u00a0", true},
      {"\u00a0USERPW\u00a0", true},
      {"Kunde SPINE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSecretParamName(QString::fromUtf8(c.name)), c.secret) << '"' << c.name << '"';
  // A line of text longer than a parameter name.
  const QString filler(200, u'x');
  EXPECT_TRUE(IsSecretParamName(filler + QStringLiteral(" the password is ") + filler));
  EXPECT_TRUE(IsSecretParamName(filler + QStringLiteral("USERPW")));
  EXPECT_FALSE(IsSecretParamName(filler + QStringLiteral("PINCODE")));
}

} // namespace
