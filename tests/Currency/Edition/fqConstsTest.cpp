// The edition's keyed texts: their English defaults once registered, and a default that was
// there first kept.

#include "Currency/fqConsts.h"

#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <gtest/gtest.h>

// PktTransfers is set before RegisterCurrencyConsts and expected back as "Earlier", so the order
// of these two calls carries the test. The instance is shared, and the value stays in it after the
// test ends.
TEST(CurrencyConsts, TheKeysGetTheirEnglishDefaults) {
  TConsts::Instance().SetValue(QStringLiteral("PktTransfers"), QStringLiteral("Earlier"));
  RegisterCurrencyConsts();
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"ConfirmNegdeal", "negdeal / OTC negdeal"},
      {u"ConfirmWdNegdealPkt", "withdraw %d %[negdeal;negdeals]"},
      {u"ConfirmWdAllTENegdeals", "WITHDRAW ALL NEGDEALS ON THE MARKET"},
      {u"ValidationQuantityError",
       "You enter REGULAR order with quantity %s %s\r\rAre you sure to enter order?"},
      {u"OneNegdealFailedText",
       "Perhaps, you've been excluded from partner list by the negdeal owner"},
      {u"PktTransfers", "Earlier"},
  };
  for (const auto& [key, text] : cases) {
    SCOPED_TRACE(QString::fromUtf16(key).toStdString());
    EXPECT_EQ(TConsts::Instance().Default(key), QString::fromLatin1(text));
  }
  // The count of 2 picks the plural word but leaves %d in the text, so putting the number in is a
  // separate step.
  EXPECT_EQ(FormatPlural(TConsts::Instance().Default(u"ConfirmNegdealRejectPkt"), 2),
            u"reject %d negdeals");
}
