/*
 * Judges transaction values against the rules table SYS_VALIDATION and asks the user about a
 * breach. ValidateTransaction runs the validators registered under a transaction name; they call
 * back into ValidateParameter, where CheckRange builds the permitted range and Warn puts the
 * question. RuleDescription puts a price rule into words, which UpdateSecsValidationFlag writes
 * into the security's row. TTransactionValidationLoader fills the table from a text, refuses rules
 * that do not fit and refreshes those descriptions. The registry is shared by the managers and
 * must be filled before the first transaction is validated, since a name without validators is
 * accepted.
 */
#include "Core/Validation/zoValidationManager.h"

#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Validation/zoTransactionValidators.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace {

// Owns the validators for whichever manager is in use. The first Register makes it and
// FinalizeRegistry drops it, after which ValidateTransaction answers mrYes without a check.
std::unique_ptr<TValidationManager::TValidatorList> gRegistry;
TValidationManager* gInstance = nullptr;

std::unique_ptr<TValidationManager> CreateBaseManager(TRvsStore* store) {
  return std::make_unique<TValidationManager>(store);
}
TValidationManagerClass gManagerClass = &CreateBaseManager;

// ValidationKindOf turns a position here into the enum value, so the order has to match
// TValidationKind. RuleDescription also relies on WAPRICE to EXCHANGEVAL being neighbours.
constexpr std::array<const char*, 11> kKindNames = {"TARVOPARAM", "WAPRICE", "PREVWAPRICE", "LAST",
                                                    "MKTPRICE",   "VALUE",   "EXCHANGEVAL", "RANGE",
                                                    "MIN",        "MAX",     "BIDOFFER"};

// The value of a column of a row as a decimal; none for a missing column or a null cell.
std::optional<TFixed> FixedOf(TRvsRecord* row, const QString& name) {
  // An empty name is legal and gives none: the auction entry of MarketFields has no percent field.
  if (!row || name.isEmpty())
    return std::nullopt;
  TRvsColumn* column = row->Table()->Columns()->FindColumn(name);
  if (!column || row->GetIsNullC(column))
    return std::nullopt;
  return VarToFixed(row->GetDataC(column));
}

QString TextOf(TRvsRecord* row, const char* name) {
  if (!row)
    return {};
  TRvsColumn* column = row->Table()->Columns()->FindColumn(QLatin1String(name));
  return column ? VarToStr(row->GetDataC(column)) : QString();
}

Variant ValueOf(TRvsRecord* row, const char* name) {
  TRvsColumn* column = row ? row->Table()->Columns()->FindColumn(QLatin1String(name)) : nullptr;
  return column ? row->GetDataC(column) : Null();
}

bool FlagOf(TRvsRecord* row, const char* name) {
  return TextOf(row, name) == QLatin1String("Y");
}

// Field names of the first supported market: weighted average, previous weighted average
// and the percent of the exchange's own bound (empty for none).
struct TMarketFields {
  const char* WeightedAverage;
  const char* PrevWeightedAverage;
  const char* Percent;
};

TMarketFields MarketFields() {
  const TRvsMarketTypes markets = SupportedMarkets();
  // Without a market set the equities fields apply.
  const TRvsMarketType market = markets ? GetFirstMarket(markets) : mktEquities;
  switch (market) {
  case mktFO:
  case mktCommodity:
    return {"SETTLEPRICE", "PREVSETTLEPRICE", "PRICEMVTLIMIT"};
  case mktClearing:
    return {"SETTLEPRICE", "PREVSETTLEPRICE", "PRICEMOVEMENT"};
  case mktAuction:
    return {"WAPRICE", "PREVWAPRICE", ""};
  default:
    return {"WAPRICE", "PREVWAPRICE", "WARNPRICEPCT"};
  }
}

// Markets whose prices get no default check of the exchange's own bound.
bool NoDefaultPriceCheck() {
  // Looks through the whole set, whereas MarketFields goes by its first market: one of these three
  // among several is enough.
  const TRvsMarketTypes markets = SupportedMarkets();
  return HasMarket(markets, mktFO) || HasMarket(markets, mktCommodity) ||
         HasMarket(markets, mktAuction);
}

TFixed NeedReference(const std::optional<TFixed>& value) {
  // Throws instead of taking zero, which would make a range of 0 to 0 or leave no tolerance at
  // all. ValidateParameter catches this and reports a breach without bounds; a direct caller of
  // CheckRange has to catch it itself.
  if (!value)
    throw Exception(JxtConstText(u"ValidationBadRange"));
  return *value;
}

const FormatSettings& FixedSettings() {
  return DefaultFixedFormatSettings();
}

// A bound or value as text, rounded to `decimals` (none below 0) by `mode`.
QString BoundText(const TFixed& value, int decimals, TFixedRoundingMode mode) {
  // ParameterDecimals gives -1 for AMOUNT, and the number then skips the rounding to a fixed count
  // of digits.
  if (decimals < 0)
    return FormatFixedEx(value, FixedSettings(), false, -1);
  return FormatFixedEx(RescaleFixed(value, int16_t(decimals), mode), FixedSettings(), false,
                       decimals);
}

// Digits after the decimal separator without trailing zeros.
int DecimalsOf(const TFixed& value) {
  // 1.500 counts as one digit. A whole number counts as none, also when the normalised scale is
  // negative.
  const TFixed normal = NormalizeFixed(value);
  return normal.Scale > 0 ? normal.Scale : 0;
}

struct TConstDefault {
  const char* Key;
  const char* Text;
};
constexpr TConstDefault kConstDefaults[] = {
    {"ValidationPrompt", "order validation parameters"},
    {"BadValidationParams", "validation criteria does not match board"},
    {"BadValidationValues", "validation parameters are incorrect"},
    {"ValidationDecimOvf", "too many digits after decimal separator in column \"%s\""},
};

} // namespace

QString ValidationConstText(const char* key) {
  // The loaded texts come first, then the defaults above, then the key itself, so an unknown key
  // still yields something to show.
  QString text = TConsts::Instance().GetValue(QString::fromLatin1(key));
  if (!text.isEmpty())
    return text;
  for (const TConstDefault& entry : kConstDefaults)
    if (qstrcmp(entry.Key, key) == 0)
      return QString::fromUtf8(entry.Text);
  return QString::fromLatin1(key);
}

TValidationKind ValidationKindOf(const QString& text) {
  // The comparison is exact, case included; any other text, empty too, becomes vkUnknown, which
  // CheckRange lets pass.
  for (size_t i = 0; i < kKindNames.size(); ++i)
    if (text == QLatin1String(kKindNames[i]))
      return TValidationKind(i);
  return vkUnknown;
}

// ---------------------------------------------------------------------------------------
// The registry

TValidationManager::TValidatorList::~TValidatorList() {
  Clear();
}

void TValidationManager::TValidatorList::Add(const QString& name,
                                             TTransactionValidator* validator) {
  std::vector<TTransactionValidator*>& list = fNames[name];
  // A validator listed twice under one name would check, and perhaps ask, twice.
  if (std::find(list.begin(), list.end(), validator) == list.end())
    list.push_back(validator);
}

const std::vector<TTransactionValidator*>*
TValidationManager::TValidatorList::Find(const QString& name) const {
  const auto found = fNames.constFind(name);
  return found == fNames.cend() ? nullptr : &found.value();
}

void TValidationManager::TValidatorList::Own(TTransactionValidator* validator) {
  // The same object may be registered in several calls; a second unique_ptr to it would delete it
  // twice.
  const bool known = std::any_of(fUniqObjects.begin(), fUniqObjects.end(),
                                 [&](const auto& held) { return held.get() == validator; });
  if (!known)
    fUniqObjects.emplace_back(validator);
}

void TValidationManager::TValidatorList::Clear() {
  // Names first, so no list keeps a pointer to a validator already deleted.
  fNames.clear();
  fUniqObjects.clear();
}

// Takes ownership even when every name is empty. The caller must not delete the validator, nor
// register it again after FinalizeRegistry.
void TValidationManager::Register(const QStringList& names, TTransactionValidator* validator) {
  if (!gRegistry)
    gRegistry = std::make_unique<TValidatorList>();
  for (const QString& name : names)
    if (!name.isEmpty())
      gRegistry->Add(name, validator);
  gRegistry->Own(validator);
}

void TValidationManager::Register(const QString& names, TTransactionValidator* validator) {
  static const QRegularExpression kDelimiters(QStringLiteral("[,; ]"));
  // Each delimiter splits by itself: "A, B" gives "A", an empty name and "B", and the list
  // overload skips the empty one.
  Register(names.split(kDelimiters), validator);
}

void TValidationManager::FinalizeRegistry() {
  gRegistry.reset();
}

const TValidationManager::TValidatorList* TValidationManager::Registry() {
  return gRegistry.get();
}

TValidationManager* TValidationManager::Instance() {
  return gInstance;
}

TValidationManagerClass ValidationManagerClass() {
  return gManagerClass;
}

void SetValidationManagerClass(TValidationManagerClass creator) {
  // Null restores the base manager, so CreateValidationManager can call the creator without a
  // test.
  gManagerClass = creator ? creator : &CreateBaseManager;
}

std::unique_ptr<TValidationManager> CreateValidationManager(TRvsStore* store) {
  return gManagerClass(store);
}

// ---------------------------------------------------------------------------------------
// The manager

TValidationManager::TValidationManager(TRvsStore* store)
    : fStore(store), fWarnPriceExternal(JxtConstText(u"ValidationExternal")),
      fWarnPriceInternal(JxtConstText(u"ValidationInternal")),
      fWarnPriceWa(JxtConstText(u"ValidationWA")),
      fWarnPricePrevWa(JxtConstText(u"ValidationPrevWA")),
      fWarnPriceLast(JxtConstText(u"ValidationLast")),
      fWarnPriceMarket(JxtConstText(u"ValidationMarket")),
      fWarnPriceValue(JxtConstText(u"ValidationValue")),
      fWarnPriceRange(JxtConstText(u"ValidationRange")),
      fWarnPriceBadRange(JxtConstText(u"ValidationBadRange")),
      fWarnPriceMin(JxtConstText(u"ValidationMin")), fWarnPriceMax(JxtConstText(u"ValidationMax")),
      fWarnPriceBidOffer(JxtConstText(u"ValidationBidOffer")),
      fWarnPriceNoCheck(JxtConstText(u"ValidationNoCheck")),
      fWarnPriceError(JxtConstText(u"ValidationError")),
      fWarnPriceFailure(JxtConstText(u"ValidationFailure")),
      fWarnPriceAgainstRules(JxtConstText(u"ValidationRules")) {
  gInstance = this;
}

TValidationManager::~TValidationManager() {
  // The manager made last is the instance. With A made before B, destroying A leaves B in place;
  // destroying B leaves no instance, even if A still lives.
  if (gInstance == this)
    gInstance = nullptr;
}

void TValidationManager::SetMarket(ITarvoIface* market) {
  fMarket = market;
  // Looked up once per market and kept, so a new market must be set through here. Without the
  // table, BIDOFFER rules have no reference price.
  fBestNegdeals = market ? market->FindTable(QStringLiteral("SEC_SETTLECODE_STATS")) : nullptr;
}

TRvsTable* TValidationManager::RulesTable() const {
  return fStore ? fStore->FindTable(QStringLiteral("SYS_VALIDATION")) : nullptr;
}

TRvsTable* TValidationManager::SecuritiesTable() const {
  return fStore ? fStore->FindTable(QStringLiteral("SECURITIES")) : nullptr;
}

int TValidationManager::SecurityDecimals(TRvsRecord* secRow) {
  // No security, no column or an empty cell means 0 decimals, and CheckRange then cuts the
  // tolerance to a whole number.
  const Variant decimals = ValueOf(secRow, "DECIMALS");
  return decimals.IsNull() || decimals.IsEmpty() ? 0 : decimals.AsInteger();
}

bool TValidationManager::AcceptParameter(const QString& parameter, uint32_t orderMethods,
                                         const QString& /*secBoard*/) {
  // True when at least one bit of the mask is set. Without a market the loader passes 0: PRICE,
  // QTY and AMOUNT are then accepted, while VALUE, REPOVALUE, REPORATE and DISCOUNT are refused.
  const auto any = [orderMethods](uint32_t mask) { return (orderMethods & mask) != 0; };
  // 0x8 alone refuses a PRICE rule; 0x9 allows it, since 0x1 is in the second mask; 0x100001
  // refuses it again, because 0x100000 overrides.
  if (SameIdentifier(parameter, "PRICE"))
    return !(any(0x10300408) && (!any(0x1000003) || any(0x100000)));
  if (SameIdentifier(parameter, "VALUE"))
    return (any(0x3) && !any(0x100000)) || (CheckNegdealValue && any(0x10004)) ||
           (CheckTransferValue && any(0x8));
  // Before the logon there is no role, and so no corporate user.
  const bool corporate =
      !AccessManager().UserRoleSafe().isEmpty() && AccessManager().AmI(QStringLiteral("Corporate"));
  if (SameIdentifier(parameter, "REPOVALUE"))
    return !corporate && any(0x10300400);
  if (SameIdentifier(parameter, "REPORATE"))
    return any(0x10300400);
  if (SameIdentifier(parameter, "DISCOUNT"))
    return !corporate && any(0x10200400) && !any(0x2000000);
  if (SameIdentifier(parameter, "QTY") || SameIdentifier(parameter, "AMOUNT"))
    return !(any(0x2000000) && !any(0x300000)) && !(any(0x8) && !CheckTransferQuantity);
  // A name not handled above passes on any board; AcceptCondition still limits it to MAX.
  return true;
}

bool TValidationManager::AcceptCondition(const QString& parameter, const QString& condition) {
  if (SameIdentifier(parameter, "PRICE")) {
    if (SameIdentifier(condition, "EXCHANGEVAL"))
      return false;
    return !(HasMarket(SupportedMarkets(), mktCurrency) && SameIdentifier(condition, "MKTPRICE"));
  }
  for (const char* name : {"DISCOUNT", "REPORATE", "QTY", "AMOUNT", "VALUE", "REPOVALUE"})
    if (SameIdentifier(parameter, name))
      return SameIdentifier(condition, "RANGE") || SameIdentifier(condition, "MIN") ||
             SameIdentifier(condition, "MAX");
  return SameIdentifier(condition, "MAX") && !parameter.isEmpty();
}

// Says which argument columns a condition takes. The loader demands exactly these: WAPRICE takes
// PERCENT alone, VALUE takes VALUE and PERCENT, RANGE takes MINIMUM and MAXIMUM.
bool TValidationManager::AcceptArgument(const QString& condition, TValidationArgument argument) {
  const auto in = [&condition](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (condition == QLatin1String(name))
        return true;
    return false;
  };
  switch (argument) {
  case vaValue:
    return SameIdentifier(condition, "VALUE");
  case vaPercent:
    return in({"WAPRICE", "PREVWAPRICE", "LAST", "MKTPRICE", "VALUE", "EXCHANGEVAL", "BIDOFFER"});
  case vaMinimum:
    return in({"MIN", "RANGE"});
  case vaMaximum:
    return in({"MAX", "RANGE"});
  }
  return false;
}

// Tests for a part of the name, so REPOVALUE falls under VALUE with 2 decimals. -1 for AMOUNT
// means no rounding; PRICE, REPORATE and DISCOUNT take the security's decimals, or 2 without a
// security.
int TValidationManager::ParameterDecimals(const QString& parameter, TRvsRecord* secRow) {
  if (parameter.contains(QLatin1String("VALUE")))
    return 2;
  if (parameter.contains(QLatin1String("AMOUNT")))
    return -1;
  if (parameter.contains(QLatin1String("QTY")))
    return 0;
  return secRow ? SecurityDecimals(secRow) : 2;
}

namespace {
// Sets the manager's popup parent for one validation call and puts back the one before it
// when the call ends, also by an exception: none after a call from outside, the
// transaction's own after a parameter check that a validator made.
class TPopupScope {
 public:
  TPopupScope(QObject*& slot, QObject* parent) : fSlot(slot), fPrevious(slot) { fSlot = parent; }
  ~TPopupScope() { fSlot = fPrevious; }
  TPopupScope(const TPopupScope&) = delete;
  TPopupScope& operator=(const TPopupScope&) = delete;

 private:
  QObject*& fSlot;
  QObject* fPrevious;
};
} // namespace

// `mode` only selects the validators whose Modes contain it. The mode they receive follows from
// allowAbort instead, and through CheckValue it comes back to ValidateParameter as its allowAbort.
int TValidationManager::ValidateTransaction(QObject* popupParent, const QString& transaction,
                                            TRvsParams* params, TTransactionValidatorMode mode,
                                            bool allowAbort) {
  TPopupScope scope(fPopupParent, popupParent);
  const std::vector<TTransactionValidator*>* validators =
      gRegistry ? gRegistry->Find(transaction) : nullptr;
  if (!validators)
    return mrYes;
  // Copied: a validator may register further ones while it runs.
  const std::vector<TTransactionValidator*> list = *validators;
  for (TTransactionValidator* validator : list) {
    if (!validator->Modes().Contains(mode))
      continue;
    const int answer =
        validator->Validate(this, transaction, params, allowAbort ? tvmBatch : tvmInteractive);
    // mrYesToAll stops the loop as well, because only mrYes goes on; the caller gets the answer as
    // it is.
    if (answer != mrYes)
      return answer;
  }
  return mrYes;
}

// A breach is first found, then worded, then asked about: CheckRange fills `range`, BoundText
// turns its bounds into text and Warn returns the chosen button. The answer is mrYes without a
// question for a value within the range and for an unknown security.
int TValidationManager::ValidateParameter(QObject* popupParent, const QString& transaction,
                                          const QString& name, const TFixed& value, QChar buySell,
                                          TRvsRecord* validationRow, TRvsRecord* secRow,
                                          bool allowAbort, TRvsParams* params) {
  TPopupScope scope(fPopupParent, popupParent);
  if (!secRow)
    return mrYes;
  TValidationRange range;
  bool passed = false;
  try {
    // CheckRange sets Urgent, ProhibitBreach and Kind before it needs a reference value, so a
    // forbidding rule still forbids after that exception.
    passed = CheckRange(name, value, buySell, validationRow, secRow, params, range);
  } catch (const std::exception&) {
    // No reference value or percent: a breach without bounds.
    range.Low.reset();
    range.High.reset();
  }
  if (passed)
    return mrYes;

  const int decimals = ParameterDecimals(name, secRow);
  QString rangeText;
  // Bounds are rounded inwards: with 2 decimals a low of 9.991 is shown as 10.00 and a high of
  // 10.509 as 10.50. Rounding the other way would show the user a bound that itself breaks the
  // rule.
  if (!range.Low && !range.High)
    rangeText = fWarnPriceBadRange;
  else if (!range.Low)
    rangeText = Format(fWarnPriceMax, BoundText(*range.High, decimals, rmFloor));
  else if (!range.High)
    rangeText = Format(fWarnPriceMin, BoundText(*range.Low, decimals, rmCeiling));
  else
    rangeText = Format(fWarnPriceRange, BoundText(*range.Low, decimals, rmCeiling),
                       BoundText(*range.High, decimals, rmFloor));
  const QString valueText = BoundText(value, decimals, rmFloor);

  QString caption = name;
  if (TRvsTable* rules = fMarket ? fMarket->FindTable(QStringLiteral("SYS_VALIDATION")) : nullptr)
    if (TRvsColumn* column = rules->Columns()->FindColumn(QStringLiteral("PARAMETER")))
      if (column->IsLookupKey()) {
        const Variant text = column->LookupValue(name);
        if (!text.IsNull() && !text.IsEmpty())
          caption = VarToStr(text);
      }

  TValidationWarningInfo info;
  info.Reason = range.Kind == vkTarvoParam ? fWarnPriceAgainstRules : fWarnPriceFailure;
  QString text = fWarnPriceError;
  if (range.ProhibitBreach) {
    info.Buttons = {mrClose};
    // Without the question: the text ends with the range.
    const qsizetype cut = text.lastIndexOf(u'\r');
    if (cut >= 0)
      text.truncate(cut);
    while (text.endsWith(u'\r'))
      text.chop(1);
  } else {
    info.Buttons = {mrYes, mrNo};
  }
  bool dontShowAgain = false;
  if (allowAbort) {
    info.Buttons.push_back(mrAbort);
    info.pDontShowAgain = &dontShowAgain;
  }
  info.Description = Format(text, caption, valueText, rangeText);
  info.Urgent = range.Urgent;
  info.AllowAbort = allowAbort;
  info.ProhibitBreach = range.ProhibitBreach;
  info.Transaction = transaction;
  info.ParamName = name;
  info.ParamValue = value;
  info.OrderTypes = u'A';
  info.SecRow = secRow;

  int answer = Warn(info);
  // Closing or cancelling counts as No; for a forbidding rule, which may offer only Close, this is
  // the refusal.
  if (answer == mrCancel || answer == mrClose)
    answer = mrNo;
  if (dontShowAgain) {
    // The ticked box turns Yes or No into its to-all form; other answers, such as mrAbort, stay as
    // they are.
    if (answer == mrYes)
      answer = mrYesToAll;
    else if (answer == mrNo)
      answer = mrNoToAll;
  }
  return answer;
}

int TValidationManager::Warn(TValidationWarningInfo& info) {
  // No handler, or one that returns 0, leads to the dialog; any other number is taken as the
  // user's answer.
  int answer = fOnWarning ? fOnWarning(this, &info) : 0;
  if (answer == 0)
    answer = ShowTaskDialog(fPopupParent, info.Reason, zoError, info.Buttons, 0, mrNo,
                            info.pDontShowAgain, info.Description);
  return answer;
}

// Answers whether the value lies in the range and leaves the bounds in `range` for the message.
// Without a rule row only PRICE is checked, by the bound the exchange gives in the security's row.
// Throws when a needed reference or percent is missing.
bool TValidationManager::CheckRange(const QString& parameter, const TFixed& value, QChar buySell,
                                    TRvsRecord* validationRow, TRvsRecord* secRow,
                                    const TRvsParams* params, TValidationRange& range) {
  range = TValidationRange();
  TValidationKind kind = vkTarvoParam;
  if (validationRow) {
    kind = ValidationKindOf(TextOf(validationRow, "VALIDATION"));
    range.Urgent = FlagOf(validationRow, "URGENT");
    range.ProhibitBreach = FlagOf(validationRow, "PROHIBITBREACH");
    if (kind == vkUnknown)
      return true;
  } else if (parameter != QLatin1String("PRICE") || NoDefaultPriceCheck()) {
    return true;
  }
  range.Kind = kind;

  const TMarketFields fields = MarketFields();
  switch (kind) {
  case vkRange:
    range.Low = FixedOf(validationRow, QStringLiteral("MINIMUM"));
    range.High = FixedOf(validationRow, QStringLiteral("MAXIMUM"));
    break;
  case vkMin:
    range.Low = FixedOf(validationRow, QStringLiteral("MINIMUM"));
    break;
  case vkMax:
    range.High = FixedOf(validationRow, QStringLiteral("MAXIMUM"));
    break;
  default: {
    std::optional<TFixed> reference;
    // None without a rule row; the vkTarvoParam case takes the percent from the security instead.
    std::optional<TFixed> percent = FixedOf(validationRow, QStringLiteral("PERCENT"));
    switch (kind) {
    case vkTarvoParam: {
      // The letter chooses the reference: C the WAPRICE, D the WARNPRICE, P the PREVWAPRICE
      // column. With any other letter or none there is no bound to apply, and the value passes.
      const QString type = TextOf(secRow, "WARNPRICETYPE");
      const QChar letter = type.isEmpty() ? QChar() : type.at(0);
      if (letter == u'C')
        reference = FixedOf(secRow, QStringLiteral("WAPRICE"));
      else if (letter == u'D')
        reference = FixedOf(secRow, QStringLiteral("WARNPRICE"));
      else if (letter == u'P')
        reference = FixedOf(secRow, QStringLiteral("PREVWAPRICE"));
      else
        return true;
      percent = FixedOf(secRow, QString::fromLatin1(fields.Percent));
      break;
    }
    case vkWaPrice:
      reference = FixedOf(secRow, QString::fromLatin1(fields.WeightedAverage));
      break;
    case vkPrevWaPrice:
      reference = FixedOf(secRow, QString::fromLatin1(fields.PrevWeightedAverage));
      break;
    case vkLast:
      reference = FixedOf(secRow, QStringLiteral("LAST"));
      // Without a LAST value the PREVPRICE column stands in; only if both are empty does the check
      // end for want of a reference.
      if (!reference)
        reference = FixedOf(secRow, QStringLiteral("PREVPRICE"));
      break;
    case vkMktPrice:
      reference = FixedOf(secRow, QStringLiteral("MARKETPRICE"));
      break;
    case vkValue:
      reference = FixedOf(validationRow, QStringLiteral("VALUE"));
      break;
    case vkExchangeVal:
      reference = FixedOf(secRow, QStringLiteral("WARNPRICE"));
      break;
    case vkBidOffer:
      // `best` may be null when the key is not found; FixedOf then gives none, and the missing
      // reference is reported as a breach, not passed over.
      if (fBestNegdeals && params) {
        TRvsRecord* best =
            fBestNegdeals->Find({ValueOf(secRow, "SECBOARD"), ValueOf(secRow, "SECCODE"),
                                 params->Get(QStringLiteral("SETTLECODE"))});
        // A buyer is measured against the best offer, a seller against the best bid.
        reference =
            FixedOf(best, buySell == u'B' ? QStringLiteral("OFFER") : QStringLiteral("BID"));
      }
      break;
    default:
      break;
    }
    const TFixed r = NeedReference(reference);
    const TFixed q = NeedReference(percent);
    // Reference 101.37 and percent 1.5 at 2 decimals: 152.055 / 100 is 1.52055, cut to 1.52, so
    // the range is 99.85 to 102.89. The absolute value keeps Low from rising above High when the
    // reference or the percent is negative.
    const TFixed deviation =
        FixedAbs(DivideFixed(r * q, TFixed(100), int16_t(SecurityDecimals(secRow)), rmDown));
    range.Low = r - deviation;
    range.High = r + deviation;
  }
  }
  // The bounds belong to the range: a value equal to Low or High passes. A missing bound leaves
  // that side open.
  if (range.Low && value < *range.Low)
    return false;
  if (range.High && value > *range.High)
    return false;
  return true;
}

TRvsRecord* TValidationManager::FindRule(const Variant& secBoard, const Variant& secCode,
                                         const QString& parameter) {
  TRvsTable* rules = RulesTable();
  return rules ? rules->Find({secBoard, secCode, parameter}) : nullptr;
}

// Puts into words what CheckRange would apply to a price, but shows a missing number as 0 instead
// of throwing. An empty text means there is nothing to say about the security.
QString TValidationManager::RuleDescription(TRvsRecord* secRow, TRvsRecord* validationRow) {
  const QString plusMinus = QString::fromUtf8(" \xC2\xB1 %s%%");
  const int decimals = SecurityDecimals(secRow);
  const auto n = [](const TFixed& x, int d) { return FormatFixedEx(x, FixedSettings(), true, d); };
  // Same rounding as in the warning: the low bound goes up and the high bound down to the
  // security's decimals.
  const auto lo = [&](const TFixed& x) {
    return n(RescaleFixed(x, int16_t(decimals), rmCeiling), decimals);
  };
  const auto hi = [&](const TFixed& x) {
    return n(RescaleFixed(x, int16_t(decimals), rmFloor), decimals);
  };
  const auto fixedOr0 = [](TRvsRecord* row, const char* name) {
    return FixedOf(row, QLatin1String(name)).value_or(TFixed());
  };

  TFixed q;
  TFixed r;
  TValidationKind kind = vkTarvoParam;
  if (validationRow)
    kind = ValidationKindOf(TextOf(validationRow, "VALIDATION"));
  else if (NoDefaultPriceCheck())
    return {};
  if (kind != vkTarvoParam && kind != vkUnknown) {
    if (kind == vkValue)
      r = fixedOr0(validationRow, "VALUE");
    else if (kind == vkExchangeVal)
      r = fixedOr0(secRow, "WARNPRICE");
    // Holds for the kinds from WAPRICE to EXCHANGEVAL by enum order; RANGE, MIN and MAX have no
    // percent.
    if ((kind >= vkWaPrice && kind <= vkExchangeVal) || kind == vkBidOffer)
      q = fixedOr0(validationRow, "PERCENT");
  }
  if (kind == vkTarvoParam) {
    // The exchange's letter is mapped to the kind with the same wording, so the switch below needs
    // no case of its own for it.
    const QString type = TextOf(secRow, "WARNPRICETYPE");
    const QChar letter = type.isEmpty() ? QChar() : type.at(0);
    if (letter == u'C') {
      kind = vkWaPrice;
    } else if (letter == u'P') {
      kind = vkPrevWaPrice;
    } else if (letter == u'D') {
      kind = vkExchangeVal;
      r = fixedOr0(secRow, "WARNPRICE");
    } else {
      return validationRow ? fWarnPriceNoCheck : QString();
    }
    q = fixedOr0(secRow, MarketFields().Percent);
  }
  switch (kind) {
  case vkWaPrice:
    return Format(fWarnPriceWa + plusMinus, n(q, 2));
  case vkPrevWaPrice:
    return Format(fWarnPricePrevWa + plusMinus, n(q, 2));
  case vkLast:
    return Format(fWarnPriceLast + plusMinus, n(q, 2));
  case vkMktPrice:
    return Format(fWarnPriceMarket + plusMinus, n(q, 2));
  case vkBidOffer:
    return Format(fWarnPriceBidOffer + plusMinus, n(q, 2));
  case vkValue:
  case vkExchangeVal:
    return Format(fWarnPriceValue + plusMinus, n(r, decimals), n(q, 2));
  case vkRange:
    return Format(fWarnPriceRange, lo(fixedOr0(validationRow, "MINIMUM")),
                  hi(fixedOr0(validationRow, "MAXIMUM")));
  case vkMin:
    return Format(fWarnPriceMin, lo(fixedOr0(validationRow, "MINIMUM")));
  case vkMax:
    return Format(fWarnPriceMax, hi(fixedOr0(validationRow, "MAXIMUM")));
  default:
    return validationRow ? fWarnPriceNoCheck : QString();
  }
}

// Works from either end. Given a security, it looks up that security's PRICE rule and ignores
// validationRow; given only a rule row, it finds the security, and rules for other parameters
// change nothing.
void TValidationManager::UpdateSecsValidationFlag(TRvsRecord* secRow, TRvsRecord* validationRow,
                                                  bool validationRowDeleted) {
  TRvsRecord* rule = validationRow;
  if (secRow) {
    rule =
        FindRule(ValueOf(secRow, "SECBOARD"), ValueOf(secRow, "SECCODE"), QStringLiteral("PRICE"));
  } else {
    if (!validationRow || TextOf(validationRow, "PARAMETER") != QLatin1String("PRICE"))
      return;
    const QString board = TextOf(validationRow, "SECBOARD");
    const QString code = TextOf(validationRow, "SECCODE");
    if (fMarket) {
      secRow = fMarket->FindSecurity(board, code);
    } else if (TRvsTable* securities = SecuritiesTable()) {
      secRow = securities->Find({board, code});
    }
    if (!secRow)
      return;
    // The row still exists at this point, as LoadStarted calls before Delete, so the flag has to
    // say that the rule no longer counts.
    if (validationRowDeleted)
      rule = nullptr;
  }
  QString text = RuleDescription(secRow, rule);
  if (!text.isEmpty())
    text.prepend(rule ? fWarnPriceInternal : fWarnPriceExternal);
  TRvsColumn* column = secRow->Table()->Columns()->GetName(QStringLiteral("SYS_VALIDATION"));
  // Leaves the row alone when the text is the same, which spares it an Edit and Post.
  if (VarToStr(secRow->GetDataC(column)) == text)
    return;
  const Variant value = text.isEmpty() ? Null() : Variant(text);
  // Only a row in the regular state gets its own Edit and Post. A row in another state is written
  // directly, and no Post here ends the change it is in.
  if (secRow->RowState() == rsRegular) {
    secRow->Edit();
    secRow->SetDataC(column, value);
    secRow->Post();
  } else {
    secRow->SetDataC(column, value);
  }
}

// ---------------------------------------------------------------------------------------
// The rules loader

namespace {

// The text importer of the rules file: a rule's failure names its line and column.
class TValidationImporter : public TRvsTextImporter {
 public:
  using TRvsTextImporter::TRvsTextImporter;
  [[noreturn]] void Fail(TRvsColumn* column, const QString& reason) const {
    ColumnError(column, QString(), reason);
  }
};

// Follows the importer's calls: LoadStarted clears out the old rules, RecordLoaded checks and
// completes each new row and then refreshes its security. The column pointers are looked up once
// and belong to one table, so the loader must not be used beyond that table's life.
class TTransactionValidationLoader : public IRvsTextImporter, public IValidationLoader {
 public:
  // `importer`, when given, reports a failing rule with its line and column.
  explicit TTransactionValidationLoader(TValidationManager* manager,
                                        const TValidationImporter* importer = nullptr)
      : fManager(manager), fImporter(importer), fTable(manager->RulesTable()) {
    if (!fTable)
      throw Exception(QStringLiteral("Item named \"SYS_VALIDATION\" not found"));
    // The columns fetched by GetName are used without a test. Those from FindColumn may be null,
    // and their uses below check for that.
    TRvsTableColumnList* columns = fTable->Columns();
    fSecBoardColumn = columns->GetName(QStringLiteral("SECBOARD"));
    fSecCodeColumn = columns->GetName(QStringLiteral("SECCODE"));
    fParamColumn = columns->GetName(QStringLiteral("PARAMETER"));
    fValidationColumn = columns->GetName(QStringLiteral("VALIDATION"));
    fValueColumn = columns->FindColumn(QStringLiteral("VALUE"));
    fPercentColumn = columns->FindColumn(QStringLiteral("PERCENT"));
    fMinimumColumn = columns->FindColumn(QStringLiteral("MINIMUM"));
    fMaximumColumn = columns->FindColumn(QStringLiteral("MAXIMUM"));
    fOrderTypeColumn = columns->FindColumn(QStringLiteral("ORDERTYPES"));
    fUrgencyColumn = columns->FindColumn(QStringLiteral("URGENT"));
    fProhibitBreach = columns->FindColumn(QStringLiteral("PROHIBITBREACH"));
    fUserStatusColumn = columns->FindColumn(QStringLiteral("SYS_USERSTATUS"));
  }

  TValidationManager* Manager() const override { return fManager; }

  // Every old rule goes; the security of each old price rule falls back to the exchange's
  // own bound.
  void LoadStarted(TRvsTable* table) override {
    TRvsView* view = table->DefaultView();
    // Backwards, because Delete takes rows out of the view and would shift the ones still to come.
    for (int i = view->Count() - 1; i >= 0; --i) {
      TRvsRecord* row = view->Records()->GetItem(i);
      fManager->UpdateSecsValidationFlag(nullptr, row, true);
      row->Delete();
    }
  }

  void RecordLoaded(TRvsRecord* row) override {
    const QString board = VarToStr(row->GetDataC(fSecBoardColumn));
    const QString parameter = VarToStr(row->GetDataC(fParamColumn));
    const QString condition = VarToStr(row->GetDataC(fValidationColumn));
    ITarvoIface* market = fManager->Market();
    const uint32_t orderMethods = market ? market->GetBoardOrderMethods(board, 0) : 0;
    if (!fManager->AcceptParameter(parameter, orderMethods, board) ||
        !fManager->AcceptCondition(parameter, condition))
      Fail(fValidationColumn, ValidationConstText("BadValidationParams"));

    const std::pair<TRvsColumn*, TValidationManager::TValidationArgument> arguments[] = {
        {fValueColumn, TValidationManager::vaValue},
        {fPercentColumn, TValidationManager::vaPercent},
        {fMinimumColumn, TValidationManager::vaMinimum},
        {fMaximumColumn, TValidationManager::vaMaximum}};
    for (const auto& [column, argument] : arguments) {
      const bool given = column && !row->GetIsNullC(column);
      // Both directions fail: an argument the condition needs but lacks, and one it does not take.
      // MIN with a MAXIMUM filled in is refused, and so is RANGE without MINIMUM. A needed column
      // that the table lacks is reported at VALIDATION.
      if (given != fManager->AcceptArgument(condition, argument))
        Fail(column ? column : fValidationColumn, ValidationConstText("BadValidationValues"));
    }

    if (fOrderTypeColumn && row->GetIsNullC(fOrderTypeColumn))
      row->SetDataC(fOrderTypeColumn, QStringLiteral("A"));
    if (fUrgencyColumn && row->GetIsNullC(fUrgencyColumn))
      row->SetDataC(fUrgencyColumn, QStringLiteral("N"));
    if (fProhibitBreach && row->GetIsNullC(fProhibitBreach))
      row->SetDataC(fProhibitBreach, QStringLiteral("N"));
    if (fUserStatusColumn)
      row->SetDataC(fUserStatusColumn, true);

    const QString code = VarToStr(row->GetDataC(fSecCodeColumn));
    TRvsRecord* secRow = nullptr;
    if (market) {
      secRow = market->FindSecurity(board, code);
    } else if (TRvsTable* securities = fManager->SecuritiesTable()) {
      secRow = securities->Find({board, code});
    }
    // PERCENT has a fixed limit of 2 digits. VALUE is held to the security's decimals and so is
    // only tested when the security is known.
    CheckDecimals(row, fPercentColumn, 2);
    if (secRow)
      CheckDecimals(row, fValueColumn, TValidationManager::SecurityDecimals(secRow));
    // For PRICE on a security with 2 decimals, 10.125 is refused and 10.120 accepted, since
    // trailing zeros do not count.
    const int limit = fManager->ParameterDecimals(parameter, secRow);
    CheckDecimals(row, fMinimumColumn, limit);
    CheckDecimals(row, fMaximumColumn, limit);

    // Last, so that a refused rule leaves no description in the security's row.
    fManager->UpdateSecsValidationFlag(nullptr, row, false);
  }

 private:
  [[noreturn]] void Fail(TRvsColumn* column, const QString& reason) const {
    if (fImporter)
      fImporter->Fail(column, reason);
    throw Exception(reason);
  }

  void CheckDecimals(TRvsRecord* row, TRvsColumn* column, int limit) const {
    if (!column || row->GetIsNullC(column))
      return;
    // -1 means no rounding in ParameterDecimals; here it becomes a limit of 14 digits.
    if (limit < 0)
      limit = 14;
    if (DecimalsOf(VarToFixed(row->GetDataC(column))) > limit)
      Fail(column, Format(ValidationConstText("ValidationDecimOvf"), column->Name()));
  }

  TValidationManager* fManager;
  // Not owned. LoadParams and LoadParamsFromBytes declare the importer before the loader, so their
  // own reference to the loader is released first.
  const TValidationImporter* fImporter;
  TRvsTable* fTable;
  TRvsColumn* fSecBoardColumn;
  TRvsColumn* fSecCodeColumn;
  TRvsColumn* fParamColumn;
  TRvsColumn* fValidationColumn;
  TRvsColumn* fValueColumn;
  TRvsColumn* fPercentColumn;
  TRvsColumn* fMinimumColumn;
  TRvsColumn* fMaximumColumn;
  TRvsColumn* fOrderTypeColumn;
  TRvsColumn* fUrgencyColumn;
  TRvsColumn* fProhibitBreach;
  TRvsColumn* fUserStatusColumn;
};

} // namespace

InterfacePtr<IRvsTextImporter> TValidationManager::CreateParamLoader() {
  // Built without an importer, so a refused rule surfaces as a plain Exception that carries only
  // the reason.
  return InterfacePtr<IRvsTextImporter>(new TTransactionValidationLoader(this));
}

TRvsImportResult TValidationManager::LoadParams(QObject* /*popupParent*/, const QString& fileName,
                                                TRvsImportMode mode, TRvsImportOptions options) {
  // Tested before the importer is built on the table, so a missing table ends with this message
  // and no null pointer reaches the importer.
  if (!RulesTable())
    throw Exception(QStringLiteral("Item named \"SYS_VALIDATION\" not found"));
  TValidationImporter importer(RulesTable());
  const InterfacePtr<IRvsTextImporter> loader(new TTransactionValidationLoader(this, &importer));
  return importer.LoadFromFile(fileName, ValidationConstText("ValidationPrompt"), mode, options,
                               loader);
}

TRvsImportResult TValidationManager::LoadParamsFromBytes(const QByteArray& bytes,
                                                         const QString& fileName,
                                                         TRvsImportMode mode,
                                                         TRvsImportOptions options,
                                                         std::vector<QString>* errors) {
  if (!RulesTable())
    throw Exception(QStringLiteral("Item named \"SYS_VALIDATION\" not found"));
  TValidationImporter importer(RulesTable());
  const InterfacePtr<IRvsTextImporter> loader(new TTransactionValidationLoader(this, &importer));
  const TRvsImportResult result = importer.LoadFromBytes(
      bytes, fileName, ValidationConstText("ValidationPrompt"), mode, options, loader);
  // Copied only after LoadFromBytes returns; if it throws, the caller's vector keeps what it had.
  if (errors)
    *errors = importer.Errors();
  return result;
}
