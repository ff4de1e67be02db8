#pragma once
// Helpers on variant values: a type-tolerant equality, a has-a-value test, and a
// locale-independent text form (ISO-style dates, "." as decimal separator) that settings
// and alert files store and read back without loss.

#include "Platform/Rtl/Variant.h"

#include <QString>

// B is first converted to A's type when neither is Empty or Null and the types differ; a
// conversion or comparison that fails gives false.
bool VarEquals(const Variant& a, const Variant& b);
// Neither Empty nor Null (an empty string is a value).
bool VarHasValue(const Variant& v);
// Empty and Null: ""; Single, Double, Currency: 8, 16 and 18 significant digits; dates
// "yyyy-mm-ddThh:nn:ss", the date or the time alone where the other part is zero;
// Booleans "0" and "1"; everything else its plain text.
QString VarToIsoStr(const Variant& v);
// The inverse: a date, a time-only date, a 32-bit integer, a double, or else the text
// itself. "%today%" (any case) stands for today's date in place of a date part.
Variant IsoStrToVar(const QString& s);
