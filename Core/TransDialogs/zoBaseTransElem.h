#pragma once
// TfrmBaseTransElem: the base of the element frames of trading-engine dialogs. Beside the
// frame protocol it receives the board, security, value-set and direction changes of its
// dialog (frame actions 21-25) and filters candidate records through its value set.

#include "Core/TransDialogs/zoBaseTransFrame.h"
#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <cstdint>
#include <vector>

class TRvsColumn;
class TRvsRecord;
class TTarvoIface;
class TdlgBaseKQ;

class TfrmBaseTransElem : public TfrmBaseTransaction {
  Q_OBJECT

 public:
  using TfrmBaseTransaction::TfrmBaseTransaction;

  // The dialog as a trading-engine dialog; raises when it is none.
  TdlgBaseKQ* Dialog() const;

  // The value set of the frame's field (none: no filtering), the allowed values for the
  // dialog's current board, and the column of a candidate compared with them.
  TValueSet* ValueSet = nullptr;
  TValueList* ValueList = nullptr;
  TRvsColumn* ValueSetColumn = nullptr;

  // Every record passes without a list; else the list holds its value of ValueSetColumn.
  virtual bool CheckValueSet(TRvsRecord* record) const;
  virtual bool MinStepKind() const { return true; }
  // Action 23.
  virtual void BoardChanged(TRvsRecord* board);
  // Action 21.
  virtual void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
    (void)security;
    (void)orderMethods;
  }
  // Action 24.
  virtual void SecurityModified() {}
  // Action 22.
  virtual void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds);
  // Action 25.
  virtual void BuySellChanged(QChar direction) { (void)direction; }

  // --- The market and the price format of the element frames.
  // The session's interface model (null without a session), or the one a test installed.
  static TTarvoIface* Market();
  // The session's set of market types (one bit per TRvsMarketType), or the installed one.
  static TRvsMarketTypes MarketTypes();
  static bool InMarket(TRvsMarketType market) { return MarketTypes() & (1u << market); }
  // Installs the model and market types the frames read (null: the session's again).
  static void SetElementMarket(TTarvoIface* market, TRvsMarketTypes types);
  // The decimals of a price entry for `security`: the step's decimals when the current
  // board's order methods have bit 20 or 21 (0x300000), else the security's; `minStep` and
  // `decimals` take the security's step (of MinStepKind) and decimals. No security: -1, a
  // step of 0 and decimals of -1.
  int PriceDecimals(TRvsRecord* security, TFixed& minStep, int& decimals) const;
  // One price with the security's decimals; two as a band "low - high" (negative ones
  // counted as 0, ascending).
  QString FormatPriceRange(TRvsRecord* security, const std::vector<TFixed>& prices) const;
  // The information colour of the dialogs' notes (the style has no "Info" entry: its default).
  static uint32_t InfoTextColor() { return 0xFFA9A9A9; }
};
