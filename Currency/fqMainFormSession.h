#pragma once
// What the currency main window's session hooks hand to the edition's trade modules: the
// over-the-counter follow-ups that answer failed jobs themselves, the liquidation-netting
// dialog bound to a session, and the question asked when an order's quantity breaks its
// rule on a security with a face unit.

#include "Core/zoValidationManager.h"

#include <QString>

class TTarvoJob;

// Takes the failed jobs of over-the-counter follow-ups, which answer their own failures.
class IOtctResponseManager {
 public:
  virtual ~IOtctResponseManager() = default;
  // True when the manager took the failed job: nobody else reports it.
  virtual bool Handle(TTarvoJob* job) = 0;
};

// The liquidation-netting dialog's hold on a session.
class ILiquidationNetting {
 public:
  virtual ~ILiquidationNetting() = default;
  // The session has closed: a netting under way is given up.
  virtual void Cancel() = 0;
};

// The edition's question about a breach of the quantity rule ("QTY" or "QUANTITY") of a
// security with a FACEUNIT: the quantity is put as the amount it buys (lots times the lot
// size) in the face unit, with the text "ValidationQuantityError". 0 for every other breach
// (the manager asks its own question); else the answer.
int CurrencyQuantityWarning(TValidationManager* sender, PValidationWarningInfo info);

// The text of "ValidationQuantityError" with its English default, registered once.
void RegisterQuantityWarningText();
