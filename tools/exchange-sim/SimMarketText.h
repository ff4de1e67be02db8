/*
 * Cuts values out of a transaction's fixed-width parameter text and builds the reply texts, with
 * integer arithmetic throughout. ParamText and ParamNumber look a field up by name in the Message
 * layout and slice it by offset and size; an unknown field reads as empty or zero, the same as a
 * blank one. Amounts are integers whose count of decimals travels beside them, and Rescale or
 * CheckedRescale moves them between scales. Say picks the language of a reply and Replace puts one
 * value into it.
 */
#pragma once
// Helpers of the market's transactions: reply texts in both languages, scaled decimal
// amounts and the input fields of a parameter string.

#include "Libs/Win1251.h"
#include "tools/exchange-sim/SimMarket.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace exsim::market_text {

// Order-method bits of a board: ordinary orders, negotiated deals, transfers.
constexpr uint32_t kOrdinaryOrders = 3, kNegotiatedDeals = 4, kTransfers = 8;

struct Text {
  const char* english;
  const char* russian; // UTF-8 here, sent in Windows-1251
};

inline std::string Say(const std::string& language, const Text& text) {
  if (language != "R")
    return text.english;
  std::string out;
  Win1251::TryFromUtf8(text.russian, out);
  return out;
}

// Only the first %s is replaced, and a text without one comes back unchanged.
inline std::string Replace(std::string text, const std::string& value) {
  const size_t at = text.find("%s");
  if (at != std::string::npos)
    text.replace(at, 2, value);
  return text;
}

inline int64_t Pow10(int n) {
  int64_t v = 1;
  while (n-- > 0)
    v *= 10;
  return v;
}

// Fewer decimals truncate toward zero: 12345 from 4 to 2 gives 123. More decimals multiply, so the
// caller must know that the product fits, or use CheckedRescale.
inline int64_t Rescale(int64_t value, int from, int to) {
  return to >= from ? value * Pow10(to - from) : value / Pow10(from - to);
}

// a x b x c; false when the product leaves the int64 range.
inline bool CheckedProduct(int64_t a, int64_t b, int64_t c, int64_t& product) {
  int64_t ab = 0;
  return !__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, &product);
}

inline bool CheckedRescale(int64_t value, int from, int to, int64_t& result) {
  if (to < from) {
    result = value / Pow10(from - to);
    return true;
  }
  return !__builtin_mul_overflow(value, Pow10(to - from), &result);
}

// For 5 with 2 decimals, zeros pad the digits to "005" so that one stands before the point, giving
// "0.05".
inline std::string Decimal(int64_t scaled, int decimals) {
  const bool negative = scaled < 0;
  std::string digits = std::to_string(negative ? -scaled : scaled);
  if (decimals > 0) {
    if (digits.size() <= static_cast<size_t>(decimals))
      digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  }
  return negative ? "-" + digits : digits;
}

inline bool IsNumeric(const Field& field) {
  return field.type == ftInteger || field.type == ftFixed || field.type == ftFloat;
}

inline std::string LocalStamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

inline std::string ParamText(const Message& message, std::string_view params,
                             std::string_view name) {
  const int index = message.InputIndex(name);
  if (index < 0)
    return {};
  const Field& f = message.input[static_cast<size_t>(index)];
  // A parameter string may end before this field; the field then counts as blank.
  if (static_cast<size_t>(f.offset) >= params.size())
    return {};
  return TrimText(params.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size)));
}

inline int64_t ParamNumber(const Message& message, std::string_view params, std::string_view name,
                           int decimalsWanted) {
  const int index = message.InputIndex(name);
  if (index < 0)
    return 0;
  const Field& f = message.input[static_cast<size_t>(index)];
  const int64_t raw = ParseFieldNumber(ParamText(message, params, name));
  // Only ftFixed fields bring decimals of their own: 1250 in a field with 2, wanted with 4, gives
  // 125000.
  return Rescale(raw, f.type == ftFixed ? f.decimals : 0, decimalsWanted);
}

} // namespace exsim::market_text
