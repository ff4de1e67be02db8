#pragma once
// Operations on the number edit that the filter editors and the trade dialogs share: filling
// it from a variant or clearing it, its value as an exact decimal, and its placeholder. They
// work on the edit's model, so they are the same for the widget and for headless code; the
// helper holds no state of its own.
//
// GUI thread only.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoNumberEditModel.h"

#include <QString>

class TTarvoNumberEditHelper {
 public:
  explicit TTarvoNumberEditHelper(TNumberEditModel& edit) : fEdit(edit) {}

  // A number of any width and sign, a Boolean, a single, a double or a currency becomes the
  // edit's floating value; anything else (Null, Empty, text, dates, decimals) clears it.
  void PutValueOrClear(const Variant& value);
  void Clear() { fEdit.SetText(QString()); }

  // The edit's value as (mantissa, scale); the scale is taken as 16 bits. Raises as the
  // edit's AsValue does for text that is no number.
  TFixed AsFixed() const;
  // Negative scales are removed by scaling the mantissa up; a decimal whose mantissa cannot
  // take that without leaving the 64-bit range raises EAssertionFailed and leaves the edit
  // as it was.
  void SetAsFixed(const TFixed& value);

  QString EmptyText() const { return fEdit.TextPrompt(); }
  void SetEmptyText(const QString& value) { fEdit.SetTextPrompt(value); }

  // The normalisation of SetAsFixed without an edit: exact, never through a binary float.
  static TNumberEditValue FixedToEditValue(const TFixed& value);
  static TFixed EditValueToFixed(TNumberEditValue value) {
    return TFixed(value.Value, static_cast<int16_t>(value.Decimals));
  }

 private:
  TNumberEditModel& fEdit;
};
