#pragma once
// Keyed, translatable texts of the connection core and of the features that report through
// it (caches, the clearing connection, validation), in the pack section "JxtConsts", and the
// display names of the market types.

#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QString>
#include <QStringView>

// How an order's value treats the price.
enum TValueCalculationRule : uint8_t { vcrIncludePrice, vcrExcludePrice };

class TJxtConsts : public TConsts {
 public:
  // The store of the section "JxtConsts", created on first use with every default text.
  static TJxtConsts& Instance();
  // Frees the store; the next Instance() creates it afresh. Called at program exit.
  static void Finalize();

  TJxtConsts();
};

// The current text of `key`: its translation in "JxtConsts", else its default.
QString JxtConstText(QStringView key);

// The display name of a market; empty for mktAnything and mktNone.
QString MarketTypeText(TRvsMarketType market);
// The names of the members in declaration order, joined by ", ".
QString MarketSetText(TRvsMarketTypes markets);
// The first member in declaration order; an empty set raises EAssertionFailed
// "Empty market set in call to GetFirstMarket()".
TRvsMarketType GetFirstMarket(TRvsMarketTypes markets);
