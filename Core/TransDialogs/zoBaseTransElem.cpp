/*
 * Keeps a frame's list of allowed values in step with the board of its dialog and tests candidate
 * records against it, and supplies the market and price formats of the element frames.
 * BoardChanged goes through ValueSetChanged, which loads or drops ValueList; CheckValueSet then
 * reads that list. Market and MarketTypes share one installed pair and otherwise ask the session
 * manager.
 */
#include "Core/TransDialogs/zoBaseTransElem.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

// The base search already raises when no dialog is found; the cast raises for a dialog of another
// kind. Callers therefore use the result without a null check.
TdlgBaseKQ* TfrmBaseTransElem::Dialog() const {
  auto* dialog = dynamic_cast<TdlgBaseKQ*>(TfrmBaseTransaction::Dialog());
  if (!dialog)
    throw Exception(QStringLiteral("Invalid class typecast"));
  return dialog;
}

bool TfrmBaseTransElem::CheckValueSet(TRvsRecord* record) const {
  if (!ValueList || ValueList->Empty())
    return true;
  // With a filled list in force, a missing record or column cannot be compared, so the record is
  // rejected.
  if (!record || !ValueSetColumn)
    return false;
  return ValueList->Contains(VarToStr(record->GetDataC(ValueSetColumn)));
}

void TfrmBaseTransElem::BoardChanged(TRvsRecord* board) {
  (void)board;
  if (!ValueSet)
    return;
  ValueSetChanged(Dialog()->ValueSetsUsed(),
                  {vstSecs, vstFirms, vstSettleCodes, vstTrdAccs, vstClientCodes, vstBrokerRefs,
                   vstMatchRefs, vstCpTrdAccs});
}

void TfrmBaseTransElem::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  if (!ValueSet || std::find(kinds.begin(), kinds.end(), ValueSet->Id()) == kinds.end())
    return;
  // A null list lets every record through CheckValueSet, so an unused value set or a disabled
  // frame filters nothing.
  if (!used) {
    ValueList = nullptr;
    return;
  }
  if (!Enabled()) {
    ValueList = nullptr;
    return;
  }
  ValueList = ValueSet->GetList(Dialog()->CurrentBoard());
}

namespace {

struct TInstalledMarket {
  TTarvoIface* Market = nullptr;
  TRvsMarketTypes Types = 0;
};

TInstalledMarket& Installed() {
  static TInstalledMarket installed;
  return installed;
}

} // namespace

TTarvoIface* TfrmBaseTransElem::Market() {
  if (Installed().Market)
    return Installed().Market;
  TUlsoManager* manager = TUlsoManager::Instance();
  return manager ? manager->Market() : nullptr;
}

TRvsMarketTypes TfrmBaseTransElem::MarketTypes() {
  if (Installed().Market)
    return Installed().Types;
  TUlsoManager* manager = TUlsoManager::Instance();
  return manager ? manager->MarketType() : TRvsMarketTypes(0);
}

void TfrmBaseTransElem::SetElementMarket(TTarvoIface* market, TRvsMarketTypes types) {
  Installed() = {market, types};
}

int TfrmBaseTransElem::PriceDecimals(TRvsRecord* security, TFixed& minStep, int& decimals) const {
  if (!security) {
    minStep = TFixed();
    decimals = -1;
    return -1;
  }
  const TSecuritiesTable securities(nullptr, static_cast<TRvsTable*>(security->Table()), true);
  minStep = securities.MinStepFixed(security, MinStepKind());
  decimals = securities.Decimals(security);
  // Only the return value switches to the step's decimals; `decimals` stays the security's, and
  // that is the one FormatPriceRange reads.
  if (Dialog()->CurrentOrderMethods() & 0x300000)
    return securities.MinStepDecimals(security, MinStepKind());
  return decimals;
}

QString TfrmBaseTransElem::FormatPriceRange(TRvsRecord* security,
                                            const std::vector<TFixed>& prices) const {
  TFixed step;
  int decimals = 0;
  PriceDecimals(security, step, decimals);
  // Without a security `decimals` is -1, which the clamp turns into 0.
  const int shown = std::clamp(decimals, 0, 18);
  auto text = [&](const TFixed& price) {
    return FormatFixedEx(price, EngineFormatSettings(), true, shown);
  };
  if (prices.size() == 1)
    return text(prices[0]);
  if (prices.size() != 2)
    return QString();
  // Prices -5 and 3 give the band 0 to 3; 7 and 2 are swapped to 2 and 7. A single price, handled
  // above, keeps its sign.
  TFixed low = std::max(prices[0], TFixed());
  TFixed high = std::max(prices[1], TFixed());
  if (high < low)
    std::swap(low, high);
  return text(low) + QStringLiteral(" - ") + text(high);
}
