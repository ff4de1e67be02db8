#pragma once
// What the entry dialogs and their quantity frame ask of the positions module: the maximum
// quantity and the single limit of an order that is being typed in (a what-if order). The
// module itself is reached through an installed port; until one is installed the null port
// answers that nothing can be calculated, and the frames then offer no calculation.

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>

class TRvsRecord;
class TdlgBaseKQ;

// The order as the dialog would send it now.
struct TRMOrder {
  TRvsRecord* Security = nullptr;
  // The dialog holds a counterparty-firm frame (a negotiated deal).
  bool HasCounterparty = false;
  QString Account;
  QChar Side;
  TFixed Price;
  bool HasSwapBasePrice = false;
  TFixed SwapBasePrice;
  // Lots: the visible quantity and the hidden part.
  int64_t Quantity = 0;
  TDateTime SettleDate;
  QString SettleCode;
  QString CpFirmID;
  // MKTLIMIT, SPLITFLAG and IMMCANCEL letters; empty where the dialog has no such frame.
  QString MktLimit;
  QString SplitFlag;
  QString ImmCancel;
  // "W" for a weighted-average price, else "P".
  QString PriceType = QStringLiteral("P");
};

// The single limit of an order: the change it makes and the limit left after it.
struct TRMSingleLimit {
  TFixed Delta;
  TFixed After;
};

// The calculations an entry dialog offers (by delegation to its quantity frame). Kinds of
// CanCalculate: 0 maximum quantity, 1 limits, 2 single limit, 3 commission.
class IRMOrderCalculator {
 public:
  virtual ~IRMOrderCalculator() = default;
  virtual bool CanCalculate(int kind) = 0;
  virtual bool CalculateLimits(const TRMOrder* order, TRMSingleLimit& limits) = 0;
  // False when no order is given or the module cannot tell; `second` is the maximum of the
  // order's other leg.
  virtual bool CalculateMaxQty(const TRMOrder* order, int64_t& maxQty, int64_t& second) = 0;
  virtual bool CalculateSingleLimit(const TRMOrder* order, TRMSingleLimit& limits) = 0;
};

// The calculations of an entry dialog: those of its quantity frame, none without one.
class TRMOrderCalculatorOfQty : public IRMOrderCalculator {
 public:
  bool CanCalculate(int kind) override {
    IRMOrderCalculator* qty = QtyCalculator();
    return qty && qty->CanCalculate(kind);
  }
  bool CalculateLimits(const TRMOrder* order, TRMSingleLimit& limits) override {
    IRMOrderCalculator* qty = QtyCalculator();
    return qty && qty->CalculateLimits(order, limits);
  }
  bool CalculateMaxQty(const TRMOrder* order, int64_t& maxQty, int64_t& second) override {
    IRMOrderCalculator* qty = QtyCalculator();
    return qty && qty->CalculateMaxQty(order, maxQty, second);
  }
  bool CalculateSingleLimit(const TRMOrder* order, TRMSingleLimit& limits) override {
    IRMOrderCalculator* qty = QtyCalculator();
    return qty && qty->CalculateSingleLimit(order, limits);
  }

 protected:
  // The dialog's quantity frame.
  virtual IRMOrderCalculator* QtyCalculator() const = 0;
};

// The positions of a firm being loaded for a calculation.
class IPositionFutures {
 public:
  virtual ~IPositionFutures() = default;
  virtual bool Ready() const = 0;
};

// The positions module: the accounts it calculates for, the positions' loading and the two
// calculations. The maximum 9999999999999999 means "not limited".
class IPositionsModule {
 public:
  static constexpr int64_t kNotLimited = 9999999999999999;

  virtual ~IPositionsModule() = default;
  // The module can calculate at all (the null port cannot).
  virtual bool Available() const = 0;
  virtual bool CanCalculateBankAcc(const QString& account) const = 0;
  virtual std::shared_ptr<IPositionFutures> LoadPositions(const QString& firmID) = 0;
  virtual bool CalculateMaxOrderQty(TdlgBaseKQ* dialog, const TRMOrder& order, int64_t& maxQty,
                                    int64_t& second) = 0;
  virtual bool CalculateOrderSingleLimit(TdlgBaseKQ* dialog, const TRMOrder& order,
                                         TRMSingleLimit& limits) = 0;
};

// The installed module (the null port while none is); the caller keeps the installed one
// alive until it installs null again.
IPositionsModule* PositionsModule();
void SetPositionsModule(IPositionsModule* module);
