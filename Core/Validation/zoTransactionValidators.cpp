/*
 * Checks the parameters of a transaction one step at a time and returns the first answer that is
 * not 6. A concrete Validate first stores the call's mode through the base class, then gives its
 * steps to RunSteps; a step reads a value from the parameter list and hands it to CheckValue. From
 * there the manager supplies the rule and the security and judges the value in ValidateParameter,
 * which may ask the user. The registered validators are shared objects, so fCurrentMode holds only
 * for the running call.
 */
#include "Core/Validation/zoTransactionValidators.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

// RegisterTransactionValidators sets these three switches again, so a different setting must be
// made after it. AcceptParameter reads them too while rules are loaded; a switch changed later
// does not re-examine rules already in the table.
bool CheckNegdealValue = false;
bool CheckTransferQuantity = true;
bool CheckTransferValue = false;

namespace {

// ValidateTransaction asks the next validator only after mrYes, so this number has to stay equal
// to it.
constexpr int kGoOn = 6;

// Null, unset and empty text count as not given. Zero does not: a PRICE of 0 still goes through
// CheckParameter to the rules.
bool Absent(const Variant& value) {
  return value.IsEmpty() || value.IsNull() || (VarIsStr(value) && value.AsString().isEmpty());
}

// Only the first character counts. A missing side gives a null QChar, which CheckRange treats like
// a seller, since it compares with 'B' alone.
QChar BuySellOf(const TRvsParams* params) {
  const QString side = VarToStr(params->Get(QStringLiteral("BUYSELL")));
  return side.isEmpty() ? QChar() : side.at(0);
}

// A row from here also proves that the manager has a market, which CheckOrderValue relies on when
// it calls Market() without a test.
TRvsRecord* SecurityOf(TValidationManager* manager, const TRvsParams* params) {
  ITarvoIface* market = manager->Market();
  return market ? market->FindSecurity(params) : nullptr;
}

// One value against the rules of `ruleParameter` of the parameters' security.
int CheckValue(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               const TFixed& value, const QString& ruleParameter, bool batch) {
  // The rule may be null; CheckRange then applies the exchange's own bound, and only for the name
  // PRICE.
  TRvsRecord* rule = manager->FindRule(params->Get(QStringLiteral("SECBOARD")),
                                       params->Get(QStringLiteral("SECCODE")), ruleParameter);
  // `batch` arrives as allowAbort, so a batch warning also offers Abort and the don't-show-again
  // choice.
  return manager->ValidateParameter(manager->PopupParent(), transaction, ruleParameter, value,
                                    BuySellOf(params), rule, SecurityOf(manager, params), batch,
                                    params);
}

} // namespace

int TTransactionValidator::Validate(TValidationManager* /*manager*/, const QString& /*transaction*/,
                                    TRvsParams* /*params*/, TTransactionValidatorMode mode) {
  fCurrentMode = mode;
  return kGoOn;
}

int TTransactionValidator::CheckParameter(TValidationManager* manager, const QString& transaction,
                                          TRvsParams* params, const QString& checked,
                                          const QString& ruleParameter) {
  if (!params)
    return kGoOn;
  try {
    const Variant value = params->Get(checked);
    if (Absent(value))
      return kGoOn;
    return CheckValue(manager, transaction, params, VarToFixed(value), ruleParameter,
                      fCurrentMode == tvmBatch);
  } catch (const std::exception&) {
    return kGoOn;
  }
}

// QUANTITY 10 and HIDDEN 5 are tested as 15 against QTY. With a lot size of 100 the same total is
// then tested as 1500 against AMOUNT, but only when QTY answered 6 and the security is known.
int TTransactionValidator::CheckQuantity(TValidationManager* manager, const QString& transaction,
                                         TRvsParams* params) {
  if (!params)
    return kGoOn;
  try {
    const Variant quantity = params->Get(QStringLiteral("QUANTITY"));
    if (Absent(quantity))
      return kGoOn;
    TFixed total = VarToFixed(quantity);
    const Variant hidden = params->Get(QStringLiteral("HIDDEN"));
    if (!Absent(hidden))
      total += VarToFixed(hidden);
    const bool batch = fCurrentMode == tvmBatch;
    int result = CheckValue(manager, transaction, params, total, QStringLiteral("QTY"), batch);
    if (result != kGoOn)
      return result;
    if (TRvsRecord* secRow = SecurityOf(manager, params)) {
      const TSecuritiesTable securities(manager->Store(), static_cast<TRvsTable*>(secRow->Table()),
                                        true);
      result = CheckValue(manager, transaction, params, total * securities.LotSize(secRow),
                          QStringLiteral("AMOUNT"), batch);
    }
    return result;
  } catch (const std::exception&) {
    return kGoOn;
  }
}

// The market works out the value from the security, the lots (QUANTITY plus HIDDEN), the price,
// SETTLECODE and `rule`. An unknown security, a missing quantity, or a zero price where the price
// counts ends in 6 before the market is asked.
int TTransactionValidator::CheckOrderValue(TValidationManager* manager, const QString& transaction,
                                           TRvsParams* params, TValueCalculationRule rule) {
  if (!params)
    return kGoOn;
  try {
    TRvsRecord* secRow = SecurityOf(manager, params);
    if (!secRow)
      return kGoOn;
    const Variant quantity = params->Get(QStringLiteral("QUANTITY"));
    if (Absent(quantity))
      return kGoOn;
    const Variant hiddenValue = params->Get(QStringLiteral("HIDDEN"));
    const int64_t hidden = Absent(hiddenValue) ? 0 : hiddenValue.AsInt64();
    TFixed price;
    if (rule == vcrIncludePrice) {
      const Variant priceValue = params->Get(QStringLiteral("PRICE"));
      if (!Absent(priceValue))
        price = VarToFixed(priceValue);
      // A warrant's price is quoted over its base price.
      auto* securities = dynamic_cast<TRvsTable*>(secRow->Table());
      // BASEPRICE of the parameters wins over the column of the security row. PRICE 2 with
      // BASEPRICE 10 gives 12; if neither source has a base, the price stays 2.
      if (securities && TSecuritiesTable(nullptr, securities, true).InstrType(secRow) == u'W') {
        const Variant base = params->Get(QStringLiteral("BASEPRICE"));
        if (!Absent(base))
          price += VarToFixed(base);
        else if (!secRow->GetIsNullN(QStringLiteral("BASEPRICE")))
          price += VarToFixed(secRow->GetDataN(QStringLiteral("BASEPRICE")));
      }
    }
    const QString settleCode = VarToStr(params->Get(QStringLiteral("SETTLECODE")));
    // With vcrIncludePrice a zero price gives nothing to value the order by. vcrExcludePrice goes
    // on with its zero price.
    if (rule == vcrIncludePrice && FixedIsZero(price))
      return kGoOn;
    const int64_t lots = quantity.AsInt64() + hidden;
    const TFixed value =
        manager->Market()->QuantityToValue(secRow, lots, price, settleCode, rule, TDateTime());
    return CheckValue(manager, transaction, params, value, QStringLiteral("VALUE"),
                      fCurrentMode == tvmBatch);
  } catch (const std::exception&) {
    return kGoOn;
  }
}

namespace {
// Runs the steps in order and stops at the first answer other than 6.
template <class... Steps> int RunSteps(Steps&&... steps) {
  // The fold goes left to right and calls a step only while the result is 6: if the price step
  // answers 7, quantity and value are not looked at and 7 is returned. The `, 0` gives both
  // branches of the conditional the type int.
  int result = kGoOn;
  ((result == kGoOn ? (result = steps(), 0) : 0), ...);
  return result;
}
} // namespace

// QStringLiteral needs a literal, so the names come in through a macro. The lambda captures by
// reference and expects manager, transaction and params under these names inside a member
// function.
#define TT_STEP(checked, rule)                                                                     \
  [&] {                                                                                            \
    return CheckParameter(manager, transaction, params, QStringLiteral(checked),                   \
                          QStringLiteral(rule));                                                   \
  }
#define TT_QUANTITY [&] { return CheckQuantity(manager, transaction, params); }

int TOrderValidator::Validate(TValidationManager* manager, const QString& transaction,
                              TRvsParams* params, TTransactionValidatorMode mode) {
  // First, because the steps read fCurrentMode: without this they would use the mode of the
  // previous call.
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(TT_STEP("PRICE", "PRICE"), TT_QUANTITY,
                  [&] { return CheckOrderValue(manager, transaction, params, fCalculationRule); });
}

int TNegdealValidator::Validate(TValidationManager* manager, const QString& transaction,
                                TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(TT_STEP("PRICE", "PRICE"), TT_QUANTITY, [&] {
    return CheckNegdealValue ? CheckOrderValue(manager, transaction, params, vcrIncludePrice)
                             : kGoOn;
  });
}

int TRepoNegdealValidator::Validate(TValidationManager* manager, const QString& transaction,
                                    TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(TT_STEP("PRICE", "PRICE"), TT_QUANTITY, TT_STEP("REPORATE", "REPORATE"));
}

int TExtRepoNegdealValidator::Validate(TValidationManager* manager, const QString& transaction,
                                       TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  // The three discounts are measured by the one DISCOUNT rule of the security, and REPOORDERVALUE
  // by the REPOVALUE rule. A warning therefore names the rule parameter, not the field that was
  // read.
  return RunSteps(TT_STEP("REPOORDERVALUE", "REPOVALUE"), TT_QUANTITY,
                  TT_STEP("REPORATE", "REPORATE"), TT_STEP("STARTDISCOUNT", "DISCOUNT"),
                  TT_STEP("LOWERDISCOUNT", "DISCOUNT"), TT_STEP("UPPERDISCOUNT", "DISCOUNT"));
}

int TTransferTradeValidator::Validate(TValidationManager* manager, const QString& transaction,
                                      TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(
      [&] { return CheckTransferQuantity ? CheckQuantity(manager, transaction, params) : kGoOn; },
      [&] {
        return CheckTransferValue ? CheckParameter(manager, transaction, params,
                                                   QStringLiteral("VALUE"), QStringLiteral("VALUE"))
                                  : kGoOn;
      });
}

int TExtTradeValidator::Validate(TValidationManager* manager, const QString& transaction,
                                 TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(TT_STEP("LPRICE", "PRICE"), TT_STEP("LQTY", "QTY"));
}

int TCcpRepoOrderValidator::Validate(TValidationManager* manager, const QString& transaction,
                                     TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  // PRICE is judged under the name REPORATE, so the exchange's default price bound does not apply
  // to it.
  return RunSteps(TT_STEP("ORDERVALUE", "REPOVALUE"), TT_QUANTITY, TT_STEP("PRICE", "REPORATE"));
}

int TCcpRepoNegdealValidator::Validate(TValidationManager* manager, const QString& transaction,
                                       TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(TT_STEP("REPOORDERVALUE", "REPOVALUE"), TT_QUANTITY,
                  TT_STEP("REPORATE", "REPORATE"), TT_STEP("DISCOUNT", "DISCOUNT"));
}

int TBktRepoNegdealValidator::Validate(TValidationManager* manager, const QString& transaction,
                                       TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  return RunSteps(TT_STEP("REPOORDERVALUE", "REPOVALUE"), TT_STEP("REPORATE", "REPORATE"));
}

#undef TT_STEP
#undef TT_QUANTITY

// Run this once per registry: every call makes new objects, and Add tells duplicates by pointer,
// so a second call would put two validators under each name.
void RegisterTransactionValidators() {
  CheckNegdealValue = false;
  CheckTransferQuantity = true;
  CheckTransferValue = false;
  // One object serves three names; Register takes it over, so it is freed once.
  TValidationManager::Register(QStringLiteral("ORDER,AUCTION_ORDER,ORDER_SWAP"),
                               new TOrderValidator(vcrIncludePrice));
  TValidationManager::Register(QStringLiteral("DEPOSIT"), new TOrderValidator(vcrExcludePrice));
  TValidationManager::Register(QStringLiteral("NEGDEAL,DEPOSIT_NEGDEAL,NEGDEAL_SWAP"),
                               new TNegdealValidator);
  TValidationManager::Register(QStringLiteral("EXT_REPO_NEGDEAL"), new TExtRepoNegdealValidator);
  TValidationManager::Register(QStringLiteral("COMPLEX_TRANSFER"), new TTransferTradeValidator);
  TValidationManager::Register(QStringLiteral("EXT_TRADE"), new TExtTradeValidator);
}
