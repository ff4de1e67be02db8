// The amount and currency of order and deal rows: for a changed row, the security named by
// its SECBOARD and SECCODE gives its currency (when the table has CURRCODE) and its lot size;
// an empty AMOUNT becomes QUANTITY times the lot size, computed in exact decimals. A row
// whose AMOUNT already holds a value keeps it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

class TRvsColumn;
class TRvsRecord;
class TRvsTable;

class TAmountFiller {
 public:
  // `table`'s SECBOARD, SECCODE and QUANTITY columns are required, AMOUNT and CURRCODE
  // optional; the securities table needs SECBOARD, SECCODE and LOTSIZE, CURRENCYID optional.
  TAmountFiller(TRvsTable* table, TRvsTable* securities);

  // False when a required column is missing: the filler then does nothing.
  bool Usable() const { return fUsable; }
  // Re-reads the securities (after they changed).
  void SecuritiesChanged();
  // Fills one changed row of the table.
  void FillRow(TRvsRecord* row);

 private:
  struct TSecurity {
    TFixed LotSize;
    Variant Currency;
  };

  TRvsTable* fSecurities;
  TRvsColumn* fBoard = nullptr;
  TRvsColumn* fCode = nullptr;
  TRvsColumn* fQuantity = nullptr;
  TRvsColumn* fAmount = nullptr;
  TRvsColumn* fCurrency = nullptr;
  bool fUsable = false;
  QHash<QByteArray, TSecurity> fBySecurity;
  QByteArray fKey;
};
