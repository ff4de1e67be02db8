#pragma once
// The expression functions of the catalogues' calculated columns, over the record being
// calculated (the evaluator hands it over as the context):
//   ValueOf('FIELD')  the record's value of the column FIELD (null when the record has none);
//   Change('FIELD')   while an update of the record is posted, its new value of FIELD less
//                     the value it had before; 0 on insert, for an unchanged or a null value,
//                     and for a value that is not a number;
//   PlusMinus(x)      "+" for a positive number, "-" for a negative one, empty for zero, null
//                     or a value that is not a number.
// The column names are checked when the catalogue is applied (Requires); at evaluation an
// unknown column reads as null.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"

class TRvsRecord;

enum TTarvoFunction : int { tfnValueOf, tfnChange, tfnPlusMinus };

class TTarvoFunctionLibrary : public TNamedExpressionLibrary {
 public:
  TTarvoFunctionLibrary();
  void SetContext(void* context) override;
  // One argument each; ValueOf and Change take a column name (any expression giving text).
  bool CheckArguments(int index, const TExpressionArguments* arguments) override;
  Variant Evaluate(int index, const TExpressionArguments* arguments) override;

 private:
  TRvsRecord* fRecord = nullptr;
};

// Registers one TTarvoFunctionLibrary with the expression language (once). Start-up.
void RegisterTarvoFunctions();
