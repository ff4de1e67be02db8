#pragma once
// The validators of the transaction kinds: each checks the parameters of one transaction,
// parameter by parameter, against the validation rules and answers a modal result (6 goes
// on). A missing parameter, an empty value or an unknown security is no check (6).

#include "Core/Connection/zoJxtConsts.h"
#include "Core/Validation/zoValidationManager.h"

#include <QString>

class TRvsParams;

// Negotiated deals also get the order-value check, and "VALUE" rules fit more boards.
extern bool CheckNegdealValue;
// Transfers get the quantity check; "QTY" and "AMOUNT" rules fit transfer boards.
extern bool CheckTransferQuantity;
// Transfers get the "VALUE" check; "VALUE" rules fit transfer boards.
extern bool CheckTransferValue;

class TTransactionValidator {
 public:
  explicit TTransactionValidator(TTransactionValidatorModes modes) : fModes(modes) {}
  virtual ~TTransactionValidator() = default;
  TTransactionValidator(const TTransactionValidator&) = delete;
  TTransactionValidator& operator=(const TTransactionValidator&) = delete;

  TTransactionValidatorModes Modes() const { return fModes; }
  // Stores the mode of the call; subclasses call it first.
  virtual int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
                       TTransactionValidatorMode mode);

 protected:
  // `checked` of the list against the rules of `ruleParameter`.
  int CheckParameter(TValidationManager* manager, const QString& transaction, TRvsParams* params,
                     const QString& checked, const QString& ruleParameter);
  // QUANTITY (+ HIDDEN) against "QTY", then times the lot size against "AMOUNT".
  int CheckQuantity(TValidationManager* manager, const QString& transaction, TRvsParams* params);
  // The value of the order against "VALUE".
  int CheckOrderValue(TValidationManager* manager, const QString& transaction, TRvsParams* params,
                      TValueCalculationRule rule);

  TTransactionValidatorModes fModes;
  TTransactionValidatorMode fCurrentMode = tvmInteractive;
};

// Runs only when the manager is asked in batch mode.
class TBatchTransactionValidator : public TTransactionValidator {
 public:
  TBatchTransactionValidator() : TTransactionValidator({tvmBatch}) {}
};

class TOrderValidator : public TBatchTransactionValidator {
 public:
  explicit TOrderValidator(TValueCalculationRule rule) : fCalculationRule(rule) {}
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;

 private:
  TValueCalculationRule fCalculationRule;
};

class TNegdealValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TRepoNegdealValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TExtRepoNegdealValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TTransferTradeValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TExtTradeValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TCcpRepoOrderValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TCcpRepoNegdealValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

class TBktRepoNegdealValidator : public TBatchTransactionValidator {
 public:
  int Validate(TValidationManager* manager, const QString& transaction, TRvsParams* params,
               TTransactionValidatorMode mode) override;
};

// Start-up: the switches to their initial values and the core's validators by transaction
// name. Program exit frees them with TValidationManager::FinalizeRegistry.
void RegisterTransactionValidators();
