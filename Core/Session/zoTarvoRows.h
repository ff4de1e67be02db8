#pragma once
// Converters of the fixed-width 8-bit field texts of server rows. Each takes a pointer and a
// length and reads nothing outside them; only ParseIntText raises.

#include "Platform/Rtl/Variant.h"

#include <cstdint>

// Optional sign, digits; a text with anything left over yields 0. A value beyond the signed
// 64-bit range raises EJxtError: an exchange's figure is never silently turned into 0.
int64_t ParseIntText(const char* text, int length);
// "1" sets a bit; the first character is bit 0.
uint64_t ParseBitText(const char* text, int length);
// For a UTF-16 text of N characters the first character is bit N - 1.
uint64_t ParseBitTextWide(const char16_t* text, int length);
// True when the first character is "Y", "T" or "1".
bool ParseBoolText(const char* text, int length);
// True when every character is "+", "-" or "0".
bool IsZeroText(const char* text, int length);
// "yyyymmdd" as a date; Null for "00000000" and invalid dates.
Variant ParseDateText(const char* text, int length);
// "hhnnss" as milliseconds since midnight (a dtTime cell); Null for "000000" and invalid times.
Variant ParseTimeText(const char* text, int length);
// The length without trailing characters below 33; lengths 0 and 1 stay.
int TrimRightText(const char* text, int length);
