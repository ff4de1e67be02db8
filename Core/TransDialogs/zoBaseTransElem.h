#pragma once
// TfrmBaseTransElem: the base of the element frames of trading-engine dialogs. Beside the
// frame protocol it receives the board, security, value-set and direction changes of its
// dialog (frame actions 21-25) and filters candidate records through its value set.

#include "Core/TransDialogs/zoBaseTransFrame.h"
#include "Core/ValueSets/zoValueSets.h"

#include <cstdint>
#include <vector>

class TRvsColumn;
class TRvsRecord;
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
};
