#pragma once
// The currency edition's local transaction checks: its validation manager, which restricts
// the rules of the algorithmic-order parameters, and the validator that warns before an
// order for USDRUB_TDB on SDBP is sent without immediate cancellation.

#include "Core/Validation/zoTransactionValidators.h"
#include "Core/Validation/zoValidationManager.h"

#include <QString>
#include <cstdint>
#include <memory>

class IUlsoManager;

class TValidationManagerGV : public TValidationManager {
 public:
  using TValidationManager::TValidationManager;

  // The algorithmic-order parameters (QTY_ALGO, VALUE_ALGO, AMOUNT_ALGO) fit only boards
  // CETS, SDBP and OTCT whose order methods hold bit 1 or 2; other parameters as the base.
  bool AcceptParameter(const QString& parameter, uint32_t orderMethods,
                       const QString& secBoard) override;
  // The algorithmic-order parameters take only RANGE, MIN and MAX rules.
  bool AcceptCondition(const QString& parameter, const QString& condition) override;

  static std::unique_ptr<TValidationManager> Create(TRvsStore* store);
};

// Whether `parameter` is one of the algorithmic-order parameters (ASCII case ignored).
bool IsAlgoOrderParameter(const QString& parameter);

class TUsdRubTdbValidator : public TTransactionValidator {
 public:
  // `session` gives the trading-session date; without one the check never applies.
  explicit TUsdRubTdbValidator(IUlsoManager* session);

  // 6 when the check does not apply; else the user's answer to the warning: 6 Yes, 7 No
  // (also for Cancel), and in batch mode with "apply to all" ticked 14 or 13.
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;

 private:
  IUlsoManager* fSession;
};

// The warning's texts ("UsdRubTdbValWarnCaption", "UsdRubTdbValWarnDetails" with one %s)
// with their English defaults, registered once.
void RegisterUsdRubTdbTexts();

// Start-up: the session facade creates TValidationManagerGV.
void InstallCurrencyValidationManager();
// Start-up: the core's validators with the edition's switches (the deal value and the
// transfer's VALUE checked, the transfer's quantity not), and the validators of the
// edition's own transaction names: "OPR_ORDER" and "OPR_ORDER_SWAP" share one order
// validator, "OPR_NEGDEAL" and "OPR_NEGDEAL_SWAP" one deal validator, "OPR_COMPLEX_TRANSFER"
// the transfer validator.
void RegisterCurrencyValidators();
