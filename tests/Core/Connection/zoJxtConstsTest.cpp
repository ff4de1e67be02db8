// The connection core's keyed texts and the market names.

#include "Core/Connection/zoJxtConsts.h"

#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// Turns each market into bit number `market` of the set, so neither the order of the arguments nor
// a repeated market changes the result.
constexpr TRvsMarketTypes Set(std::initializer_list<TRvsMarketType> markets) {
  TRvsMarketTypes set = 0;
  for (TRvsMarketType market : markets)
    set |= TRvsMarketTypes(1U << market);
  return set;
}

TEST(JxtConsts, DefaultsCarryTheirControlCharacters) {
  EXPECT_EQ(TJxtConsts::Instance().SectionName(), "JxtConsts");
  EXPECT_EQ(JxtConstText(u"TarvoJobInfo"),
            "Event:\t\t%s\r\nError Class:\t%s\r\nError Code:\t%d\r\nError Text:\t%s\r\nError "
            "Source:\t%s");
  EXPECT_EQ(JxtConstText(u"ClearingNotConnected"), "%s is temporarily unavailable");
  EXPECT_EQ(JxtConstText(u"JobCertInfo"), "Getting certificates info");
}

TEST(JxtConsts, ALanguagePackEntryReplacesTheDefault) {
  // The replacement goes into the shared translator and outlives this call. FinalizeTranslation()
  // drops it again; without that step later tests would read the replaced text.
  Translator().Replace(u"JxtConsts", u"NotConnected", QStringLiteral("Нет связи"));
  EXPECT_EQ(JxtConstText(u"NotConnected"), QStringLiteral("Нет связи"));
  FinalizeTranslation();
  EXPECT_EQ(JxtConstText(u"NotConnected"), "Not connected to Trading System");
}

TEST(JxtConsts, MarketNamesInDeclarationOrder) {
  // The names follow the order of the enumeration, not of the arguments: Currency is passed before
  // Equities and printed after it. mktAnything and mktNone add neither a name nor a separator, so
  // the third set is just "GKO".
  const struct {
    TRvsMarketTypes markets;
    const char* text;
  } cases[] = {
      {Set({mktCurrency, mktEquities}), "Equities, Currency"},
      {Set({mktClearing}), "Clearing"},
      {Set({mktAnything, mktNone, mktGko}), "GKO"},
      {0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MarketSetText(c.markets), c.text) << c.text;
  EXPECT_EQ(MarketTypeText(mktNone), "");
  EXPECT_EQ(MarketTypeText(mktAnything), "");
  EXPECT_EQ(MarketTypeText(mktFO), "FO");
}

TEST(JxtConsts, FirstMarketOfASet) {
  EXPECT_EQ(GetFirstMarket(Set({mktAuction, mktCurrency})), mktCurrency);
  // Unlike in the texts above, mktAnything counts as a member here and comes before mktClearing.
  EXPECT_EQ(GetFirstMarket(Set({mktAnything, mktClearing})), mktAnything);
  // An empty set has no first market, and the call raises rather than return mktNone.
  EXPECT_EQ(tt_test::ErrorText([] { GetFirstMarket(0); }),
            "Empty market set in call to GetFirstMarket()");
}

} // namespace
