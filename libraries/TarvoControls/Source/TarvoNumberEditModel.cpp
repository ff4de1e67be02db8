/*
 * Holds the text of a number edit and decides which edits, values and spins it accepts. The text
 * is the state: getters parse it on demand, while value setters clamp the value, format it and go
 * through SetText, which redraws by OnInvalidate and then raises the change events. Numbers are
 * computed as a 64-bit integer with a count of decimals, so 12.5 is Value 125 with Decimals 1, and
 * the NumberEditMath functions do the rounding and overflow checks. For a typed key, the caller
 * sets the selection first, asks KeyCharPress, inserts the character itself and reports the new
 * text through EditTextChanged.
 */
#include "libraries/TarvoControls/Source/TarvoNumberEditModel.h"

#include "libraries/Rvs/Source/Evaluator/PowersOfTen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// 1.234375 x 2^-52: the relative nudge that carries a double sitting just below a decimal
// half (1.005 is 1.00499999999999989...) over it, and the tolerance of SameDouble.
constexpr double kNudge = 2.7408630921046875e-16;
// The largest value that can still be multiplied by ten without leaving 64 bits.
constexpr int64_t kMaxDiv10 = std::numeric_limits<int64_t>::max() / 10;

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

int Sign(int64_t v) {
  return (v > 0) - (v < 0);
}

// v x 10^n, false when it leaves the 64-bit range.
bool ScaleUp(int64_t v, int n, int64_t& result) {
  // Zero is settled first because it fits at any scale, even where n is beyond the table.
  if (v == 0) {
    result = 0;
    return true;
  }
  if (n < 0 || n > 18)
    return false;
  return !__builtin_mul_overflow(v, kPowersOfTen[n], &result);
}

} // namespace

namespace NumberEditMath {

int64_t PowerOfTen(int n) {
  check(n >= 0 && n <= 18, "Power of ten out of range");
  return kPowersOfTen[n];
}

int64_t RoundDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  const int64_t r = a % b;
  // Negated as unsigned, since the lowest int64_t has no positive counterpart. The divisor must be
  // positive; the callers pass powers of ten up to 10^18, so doubling the remainder cannot
  // overflow.
  const uint64_t absR = r < 0 ? 0 - uint64_t(r) : uint64_t(r);
  if (r == 0 || 2 * absR < uint64_t(b))
    return q;
  // Halves go away from zero: 25 / 10 gives 3 and -25 / 10 gives -3. The direction comes from the
  // operands because q may be 0, as in -7 / 10, which becomes -1.
  return (a < 0) == (b < 0) ? q + 1 : q - 1;
}

std::optional<TNumberEditValue> RescaleValue(TNumberEditValue v, int n, bool allowUp) {
  // Going down rounds: 12.345 at 2 decimals is 12.35. Going up happens only with allowUp, and only
  // there can the result be empty, which is why callers passing false dereference it unchecked.
  const int64_t d = int64_t(v.Decimals) - n;
  if (d == 0)
    return v;
  if (d > 0) {
    if (d <= 18)
      return TNumberEditValue{RoundDivide(v.Value, kPowersOfTen[d]), n};
    // |Value| < 9.3 x 10^18: dropping 19 decimals leaves 0 or 1 (from .5 on), more leave 0.
    int64_t q = 0;
    if (d == 19) {
      const uint64_t mag = v.Value < 0 ? 0 - uint64_t(v.Value) : uint64_t(v.Value);
      if (mag >= 5000000000000000000ULL)
        q = v.Value < 0 ? -1 : 1;
    }
    return TNumberEditValue{q, n};
  }
  if (!allowUp)
    return v;
  int64_t scaled;
  if (!ScaleUp(v.Value, int(-d), scaled))
    return std::nullopt;
  return TNumberEditValue{scaled, n};
}

int CompareValues(TNumberEditValue a, TNumberEditValue b) {
  if (a.Decimals == b.Decimals)
    return (a.Value > b.Value) - (a.Value < b.Value);
  if (a.Value == 0)
    return -Sign(b.Value);
  if (b.Value == 0)
    return Sign(a.Value);
  if (a.Decimals < b.Decimals)
    return -CompareValues(b, a);
  // a has more decimals: a = q x 10^diff + r, the remainder's sign that of a.
  const int64_t diff = int64_t(a.Decimals) - b.Decimals;
  int64_t q = 0;
  int64_t r = a.Value;
  // Dividing a down cannot overflow, as scaling b up could. For 1.25 against 1.2, 125 / 10 gives
  // 12 with remainder 5: the quotients match and the remainder makes a the larger. Beyond 18 extra
  // decimals a is less than one unit of b, so it is all remainder.
  if (diff <= 18) {
    q = a.Value / kPowersOfTen[diff];
    r = a.Value % kPowersOfTen[diff];
  }
  if (q != b.Value)
    return q < b.Value ? -1 : 1;
  return Sign(r);
}

bool AlignScales(TNumberEditValue& a, TNumberEditValue& b) {
  if (a.Decimals == b.Decimals)
    return true;
  // The side with fewer decimals is scaled up, which is exact: 1.5 beside 0.25 becomes 1.50. When
  // the product does not fit, both are left as they were.
  TNumberEditValue& low = a.Decimals < b.Decimals ? a : b;
  const TNumberEditValue& high = a.Decimals < b.Decimals ? b : a;
  int64_t scaled;
  if (!ScaleUp(low.Value, int(int64_t(high.Decimals) - low.Decimals), scaled))
    return false;
  low = TNumberEditValue{scaled, high.Decimals};
  return true;
}

double ValueToFloat(TNumberEditValue v) {
  const long double value = static_cast<long double>(v.Value);
  if (v.Decimals >= 0 && v.Decimals <= 18)
    return static_cast<double>(value / static_cast<long double>(kPowersOfTen[v.Decimals]));
  // Decimals outside the table are computed; a negative count multiplies, so 5 with -2 decimals is
  // 500.
  return static_cast<double>(value / std::pow(10.0L, static_cast<long double>(v.Decimals)));
}

bool TryFloatToValue(double x, int decimals, bool failOnOverflow, TNumberEditValue& v) {
  if (!std::isfinite(x))
    return false;
  // The nudge moves away from zero. A zero input becomes about -2.7e-16, which rounds back to
  // nothing as long as at most 15 decimals are asked for, as the callers here do.
  const double eps = std::max(std::fabs(x) * kNudge, kNudge);
  const double y = x > 0 ? x + eps : x - eps;
  // 15 significant digits, correctly rounded: "[-]d.dddddddddddddde[+-]xx".
  char buffer[40];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, y, std::chars_format::scientific, 14);
  const char* p = buffer;
  const bool negative = *p == '-';
  if (negative)
    ++p;
  char digits[16];
  int count = 0;
  for (; p < written.ptr && *p != 'e'; ++p)
    if (*p != '.')
      digits[count++] = *p;
  int exponent = 0;
  // from_chars takes no plus sign, so it is skipped.
  std::from_chars(p + 1 + (p[1] == '+'), written.ptr, exponent);
  int e = exponent + 1; // digits before the point
  // At most `decimals` digits after the point, halves away from zero.
  const int keep = e + std::max(decimals, 0);
  if (keep < count) {
    if (keep < 0) {
      count = 0;
    } else {
      const bool up = digits[keep] >= '5';
      count = keep;
      if (up) {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9')
          digits[i--] = '0';
        if (i >= 0) {
          ++digits[i];
        } else {
          // All kept digits were nines, or none was kept: 9.99 at 1 decimal becomes 10, and 0.006
          // at 2 decimals becomes 0.01. The number gains a place in front, so e moves too.
          digits[0] = '1';
          count = 1;
          ++e;
        }
      }
    }
  }
  // Trailing zeros go, so the result carries no more decimals than it needs: 1.50 gives 15 with 1
  // decimal.
  while (count > 0 && digits[count - 1] == '0')
    --count;
  if (count == 0) {
    v = TNumberEditValue{};
    return true;
  }
  int64_t mantissa = 0;
  for (int i = 0; i < count; ++i)
    mantissa = mantissa * 10 + (digits[i] - '0');
  bool overflow = false;
  // Whole-number zeros beyond the kept digits are put back: 1200 arrives as digits 12 with e of 4
  // and is multiplied by ten twice.
  for (int n = count; n < e; ++n) {
    if (mantissa > kMaxDiv10) {
      overflow = true;
      break;
    }
    mantissa *= 10;
  }
  // The caller chooses between a failure and the nearest 64-bit limit, which value setters then
  // clamp to the edit's own range.
  if (overflow) {
    if (failOnOverflow)
      return false;
    v = negative ? TNumberEditValue{std::numeric_limits<int64_t>::min(), 0}
                 : TNumberEditValue{std::numeric_limits<int64_t>::max(), 0};
    return true;
  }
  v = TNumberEditValue{negative ? -mantissa : mantissa, std::max(count - e, 0)};
  return true;
}

bool SameDouble(double a, double b) {
  // Relative to the smaller operand, with an absolute floor for operands below 1, so comparing
  // with 0 works as well.
  return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * kNudge, kNudge);
}

} // namespace NumberEditMath

using namespace NumberEditMath;

TNumberEditModel::TNumberEditModel(const FormatSettings& settings) : fSettings(settings) {}

// --- edit state --------------------------------------------------------------------------

void TNumberEditModel::SetText(const QString& value) {
  // Text set by code loses its thousands separators but is not tested with IsAcceptableText. An
  // equal text raises no event.
  const QString text = StripThousandSeparators(value);
  if (text != fText)
    AssignText(text);
}

void TNumberEditModel::AssignText(const QString& value) {
  fText = value;
  // The selection is cut to the new length before any callback runs, so handlers find it inside
  // the text. The redraw comes before the change events.
  fSelStart = std::min(fSelStart, int(fText.size()));
  fSelLength = std::min(fSelLength, int(fText.size()) - fSelStart);
  if (OnInvalidate)
    OnInvalidate(fText);
  DoChange();
}

void TNumberEditModel::EditTextChanged(const QString& value) {
  if (value == fText)
    return;
  // The text came from the widget, so OnInvalidate is not called; that would send it straight
  // back.
  fText = value;
  DoChange();
}

void TNumberEditModel::SetSelection(int start, int length) {
  const int size = int(fText.size());
  fSelStart = std::clamp(start, 0, size);
  fSelLength = std::clamp(length, 0, size - fSelStart);
}

void TNumberEditModel::SetTextPrompt(const QString& value) {
  if (value == fTextPrompt)
    return;
  fTextPrompt = value;
  Invalidate();
}

void TNumberEditModel::DoChange() {
  if (OnTextChange)
    OnTextChange();
  // fEditedText is the text KeyCharPress expects. A change to some other text skips the number
  // check once; the expectation is dropped either way, so the following change is checked again.
  const bool check = fEditedText.isEmpty() || fText == fEditedText;
  fEditedText.clear();
  if (check)
    CheckValueChange();
}

void TNumberEditModel::CheckValueChange() {
  TNumberEditValue v;
  const bool valid = TryGetValue(v);
  // Values are compared, not texts: going from "1.5" to "1.50" raises no OnChange.
  const bool changed = valid != fPrevValid || (valid && CompareValues(v, fPrevValue) != 0);
  // The new state is stored before OnChange runs, so a handler that sets another value is compared
  // with this one.
  fPrevValid = valid;
  fPrevValue = valid ? v : TNumberEditValue{};
  if (changed && OnChange)
    OnChange();
}

// --- parsing and text --------------------------------------------------------------------

bool TNumberEditModel::TryParse(const QString& text, TNumberEditValue& v) const {
  const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  const char16_t separator = fSettings.DecimalSeparator.unicode();
  qsizetype i = 0;
  bool negative = false;
  if (n > 0 && (p[0] == u'-' || p[0] == u'+')) {
    negative = p[0] == u'-';
    i = 1;
  }
  // The negative side reaches one further, so the lowest int64_t parses too.
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  uint64_t magnitude = 0;
  int digits = 0;
  int decimals = 0;
  bool fraction = false;
  for (; i < n; ++i) {
    const char16_t c = p[i];
    // A second separator falls through to the digit test and fails. "1." and ".5" are numbers,
    // while "." alone has no digit and is not.
    if (c == separator && !fraction) {
      fraction = true;
      continue;
    }
    if (!IsDigit(c))
      return false;
    const unsigned digit = c - u'0';
    // 18 digits always fit; from the 19th on the limit is checked.
    if (digits >= 18 && (magnitude > (limit - digit) / 10))
      return false;
    magnitude = magnitude * 10 + digit;
    ++digits;
    decimals += fraction;
  }
  // More than 18 decimals is beyond any scale the edit computes with.
  if (digits == 0 || decimals > 18)
    return false;
  v.Value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  v.Decimals = decimals;
  return true;
}

QString TNumberEditModel::FormatValueText(TNumberEditValue v) const {
  // Keeps the text within the fixed buffer. Rounding down always yields a value, so the
  // dereference holds.
  if (v.Decimals > 40)
    v = *RescaleValue(v, 40, false);
  char16_t buffer[64];
  char16_t* end = buffer + sizeof buffer / sizeof buffer[0];
  // The text is built backwards from the end of the buffer, last digit first.
  char16_t* p = end;
  const int decimals = v.Value == 0 ? std::max(v.Decimals, 0) : v.Decimals;
  // A value with negative decimals is a whole number with that many trailing zeros.
  for (int i = decimals; i < 0 && i > -19; ++i)
    *--p = u'0';
  const bool negative = v.Value < 0;
  uint64_t magnitude = negative ? 0 - uint64_t(v.Value) : uint64_t(v.Value);
  const int fractionDigits = std::clamp(decimals, 0, 40);
  int written = 0;
  // Runs until a digit stands before the separator, even when the magnitude is used up: 5 with 2
  // decimals gives "0.05".
  do {
    if (written == fractionDigits && fractionDigits > 0)
      *--p = fSettings.DecimalSeparator.unicode();
    *--p = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    ++written;
  } while (magnitude != 0 || written <= fractionDigits);
  if (negative)
    *--p = u'-';
  return QString(reinterpret_cast<const QChar*>(p), end - p);
}

TNumberEditValue TNumberEditModel::MaxAbsValue(bool negative) const {
  // A sign takes one of the MaxLength places; the separator takes none. With MaxLength 10 and
  // Precision 2 the top is 99999999.99, and the lowest negative is -9999999.99.
  const int n = negative || HasOption(neoSignRequired) ? fMaxLength - 1 : fMaxLength;
  const int64_t largest = kPowersOfTen[std::clamp(n, 0, 18)] - 1;
  return TNumberEditValue{negative ? -largest : largest, fPrecision};
}

TNumberEditValue TNumberEditModel::ClampValue(TNumberEditValue v) const {
  if (v.Value >= 0) {
    const TNumberEditValue top = MaxAbsValue(false);
    return CompareValues(v, top) > 0 ? top : v;
  }
  // Where negatives are not allowed, a negative value becomes 0 rather than losing its sign.
  if (!HasOption(neoNegativeAllowed))
    return TNumberEditValue{};
  const TNumberEditValue bottom = MaxAbsValue(true);
  return CompareValues(v, bottom) < 0 ? bottom : v;
}

QString TNumberEditModel::ValueToText(TNumberEditValue v) const {
  QString text;
  if (fFormat != nefFloat) {
    // A clamped value always fits at Precision decimals; one that does not is shown as it is.
    text = FormatValueText(RescaleValue(v, fPrecision, true).value_or(v));
  } else {
    // The most decimals that keep digits and sign within MaxLength.
    int limit = fMaxLength + (v.Value >= 0 && HasOption(neoSignRequired) ? 0 : 1);
    if (v.Decimals > 18)
      v = *RescaleValue(v, 18, false);
    TNumberEditValue cur = v;
    // Drops one decimal at a time until the text fits: 1.23456 with MaxLength 5 may take 6
    // characters with its separator and ends as 1.2346. Each round starts from v, not from cur, so
    // rounding is not applied twice. At 0 decimals the separator's place is taken back.
    for (int n = v.Decimals;; --n) {
      if (cur.Decimals == 0)
        --limit;
      text = FormatValueText(cur);
      if (text.size() <= limit || n - 1 < 0)
        break;
      cur = *RescaleValue(v, n - 1, false);
    }
  }
  if (HasOption(neoSignRequired) && !text.startsWith(u'+') && !text.startsWith(u'-'))
    text.prepend(u'+');
  return text;
}

bool TNumberEditModel::SetValueText(TNumberEditValue v) {
  SetText(ValueToText(v));
  return !fText.isEmpty();
}

QString TNumberEditModel::StripThousandSeparators(const QString& s) const {
  const QChar thousands = fSettings.ThousandSeparator;
  if (thousands.isNull() || !s.contains(thousands))
    return s;
  QString result = s;
  result.remove(thousands);
  return result;
}

bool TNumberEditModel::IsAcceptableText(const QString& s) const {
  // Tests whether the text can stand while being typed, not whether it is a complete number: an
  // empty text passes, and so does an allowed sign alone.
  enum { Start, Integer, Fraction } state = Start;
  const int l = fMaxLength;
  const int p = fPrecision;
  const bool sign = HasOption(neoSignRequired);
  const bool separatorAllowed = p >= 1 || fFormat == nefFloat;
  const char16_t separator = fSettings.DecimalSeparator.unicode();
  // The sign counts as a place before the separator. With MaxLength 6 and Precision 2, "1234" and
  // "-123" pass while "12345" and "-1234" do not.
  int integer = 0;
  int fraction = 0;
  for (const QChar ch : s) {
    const char16_t c = ch.unicode();
    switch (state) {
    case Start:
      if (c == u'+' || c == u'-') {
        if (c == u'+' ? !sign : !HasOption(neoNegativeAllowed))
          return false;
        if (sign || c == u'-')
          ++integer;
        state = Integer;
      } else if (IsDigit(c)) {
        // The sign's place is reserved even if it was not typed, since ValueToText puts a plus in
        // front later.
        if (sign)
          ++integer;
        if (integer >= l - p)
          return false;
        ++integer;
        state = Integer;
      } else if (c == separator) {
        if (!separatorAllowed || integer >= l)
          return false;
        // A leading separator is charged for the zero left out before it, and for the required
        // sign.
        integer += 1 + (sign ? 1 : 0);
        state = Fraction;
      } else {
        return false;
      }
      break;
    case Integer:
      if (IsDigit(c)) {
        if (integer >= l - p)
          return false;
        ++integer;
      } else if (c == separator) {
        if (!separatorAllowed || integer >= l)
          return false;
        state = Fraction;
      } else {
        return false;
      }
      break;
    case Fraction:
      if (!IsDigit(c))
        return false;
      // nefFixed limits the decimals alone; nefFloat shares one budget between both parts, so with
      // MaxLength 5 "1.2345" passes and "1.23456" does not.
      if (fFormat == nefFixed ? fraction >= p : fFormat != nefFloat || integer + fraction >= l)
        return false;
      ++fraction;
      break;
    }
  }
  return true;
}

QString TNumberEditModel::NormalizeText(QString s, bool padFraction) const {
  const QChar separator = fSettings.DecimalSeparator;
  // Points and commas both become the decimal separator, so thousands separators must have been
  // stripped before.
  for (QChar& c : s)
    if (c == u'.' || c == u',')
      c = separator;
  if (!HasOption(neoSignRequired) && s.startsWith(u'+'))
    s.remove(0, 1);
  if (s == QLatin1String("-") || s == QLatin1String("+"))
    s.clear();
  const qsizetype at = s.indexOf(separator);
  if (at < 0) {
    if (!s.isEmpty() && padFraction && fPrecision >= 1)
      s += separator + QString(fPrecision, u'0');
  } else {
    qsizetype fraction = s.size() - at - 1;
    // Only zeros are cut. At Precision 2, "1.5000" becomes "1.50", while "1.234" keeps its digits,
    // fails the final check and is cleared.
    while (fraction > fPrecision && s.endsWith(u'0')) {
      s.chop(1);
      --fraction;
    }
    if (padFraction && fPrecision > 0 && fraction < fPrecision)
      s += QString(fPrecision - fraction, u'0');
    if (fPrecision == 0 && s.endsWith(separator))
      s.chop(1);
  }
  if (!IsAcceptableText(s))
    s.clear();
  return s;
}

QString TNumberEditModel::GroupThousands(const QString& s) const {
  const QChar thousands = fSettings.ThousandSeparator;
  qsizetype end = s.indexOf(fSettings.DecimalSeparator);
  if (end < 0)
    end = s.size();
  qsizetype start = end;
  // Walks back from the separator over digits only, which leaves a sign outside the grouping.
  while (start > 0 && IsDigit(s[start - 1].unicode()))
    --start;
  if (end - start <= 3 || thousands.isNull())
    return s;
  QString result = s.left(start);
  for (qsizetype i = start; i < end; ++i) {
    // A separator goes in wherever the digits still to come are a multiple of three: "-1234567.5"
    // gets them before the 2 and the 5.
    if (i > start && (end - i) % 3 == 0)
      result += thousands;
    result += s[i];
  }
  result += QStringView(s).mid(end);
  return result;
}

void TNumberEditModel::ProcessDisplayText(QString& text) const {
  if (fFocused)
    return;
  TNumberEditValue v;
  // The prompt stands in for whatever is no number, not just for an empty text.
  if (TryParse(text, v)) {
    if (fThousands)
      text = GroupThousands(text);
  } else if (!fTextPrompt.isEmpty()) {
    text = fTextPrompt;
  }
}

void TNumberEditModel::ProcessDisplayTextNormalize(QString& text) const {
  // Decimals are padded only while unfocused, so zeros do not appear under the user's caret.
  text = NormalizeText(StripThousandSeparators(text), !fFocused);
}

void TNumberEditModel::Invalidate() {
  if (OnInvalidate)
    OnInvalidate(fText);
}

void TNumberEditModel::Reformat() {
  const int selStart = fSelStart;
  const int selLength = fSelLength;
  TNumberEditValue v;
  // A text that is no number stays as it is. Invalidate is called besides SetValueText because an
  // unchanged text raises nothing there, yet its display form may have to be redrawn.
  if (TryGetValue(v) && SetValueText(ClampValue(v)))
    Invalidate();
  // Replacing the text can cut or move the selection, so the old one is put back within the new
  // length.
  SetSelection(selStart, selLength);
}

// --- values ------------------------------------------------------------------------------

void TNumberEditModel::RaiseInvalidValue() const {
  throw EInvalidOperation(QStringLiteral("Invalid numeric value \"%1\"").arg(fText));
}

TNumberEditValue TNumberEditModel::ValueOrRaise() const {
  TNumberEditValue v;
  // The As... getters throw when the text is no number; Valid and the Is... tests answer without
  // throwing.
  if (!TryGetValue(v))
    RaiseInvalidValue();
  return v;
}

double TNumberEditModel::AsFloat() const {
  return ValueToFloat(ValueOrRaise());
}

void TNumberEditModel::SetAsFloat(double value) {
  TNumberEditValue v;
  // NaN and infinities empty the edit. A finite value that is too large comes back as a 64-bit
  // limit and is clamped below.
  if (!TryFloatToValue(value, std::min(15, fMaxLength), false, v)) {
    SetText(QString());
    return;
  }
  SetValueText(ClampValue(v));
}

Currency TNumberEditModel::AsCurrency() const {
  TNumberEditValue v = ValueOrRaise();
  if (v.Decimals > 4)
    v = *RescaleValue(v, 4, false);
  // Empty when the value times 10,000 leaves 64 bits.
  const std::optional<TNumberEditValue> scaled = RescaleValue(v, 4, true);
  if (!scaled)
    throw EIntOverflow(
        QStringLiteral("Numeric value \"%1\" is out of the currency range").arg(fText));
  return Currency::FromScaled(scaled->Value);
}

void TNumberEditModel::SetAsCurrency(Currency value) {
  SetValueText(ClampValue(TNumberEditValue::Create(value)));
}

int64_t TNumberEditModel::AsInteger() const {
  // Rounds halves away from zero, so "2.5" reads as 3.
  const std::optional<TNumberEditValue> whole = RescaleValue(ValueOrRaise(), 0, true);
  if (!whole)
    throw EIntOverflow(
        QStringLiteral("Numeric value \"%1\" is out of the integer range").arg(fText));
  return whole->Value;
}

void TNumberEditModel::SetAsInteger(int64_t value) {
  SetValueText(ClampValue(TNumberEditValue::Create(value)));
}

TNumberEditValue TNumberEditModel::AsValue() const {
  return ValueOrRaise();
}

void TNumberEditModel::SetAsValue(TNumberEditValue value) {
  SetValueText(ClampValue(value));
}

TFixed TNumberEditModel::AsFixed() const {
  const TNumberEditValue v = ValueOrRaise();
  // Parsed text has 0 to 18 decimals, so the narrowing cast keeps the count.
  return TFixed(v.Value, int16_t(v.Decimals));
}

void TNumberEditModel::SetAsFixed(const TFixed& value) {
  TNumberEditValue v{value.Value, value.Scale};
  if (value.Scale < 0) {
    // Whole tens: the zeros written out, a product beyond 64 bits saturated (and clamped).
    int64_t scaled;
    if (!ScaleUp(value.Value, -value.Scale, scaled))
      scaled = value.Value < 0 ? std::numeric_limits<int64_t>::min()
                               : std::numeric_limits<int64_t>::max();
    v = TNumberEditValue{scaled, 0};
  }
  SetValueText(ClampValue(v));
}

bool TNumberEditModel::Valid() const {
  TNumberEditValue v;
  return TryGetValue(v);
}

bool TNumberEditModel::IsZero() const {
  TNumberEditValue v;
  return TryGetValue(v) && v.Value == 0;
}

bool TNumberEditModel::IsZeroOrNull() const {
  TNumberEditValue v;
  return !TryGetValue(v) || v.Value == 0;
}

bool TNumberEditModel::IsPositive() const {
  TNumberEditValue v;
  return TryGetValue(v) && v.Value > 0;
}

bool TNumberEditModel::IsNegative() const {
  TNumberEditValue v;
  return TryGetValue(v) && v.Value < 0;
}

// --- settings ----------------------------------------------------------------------------

void TNumberEditModel::SetAlignment(TNumberEditAlignment value) {
  fAlignment = std::min(value, taCenter);
}

void TNumberEditModel::SetFormat(TNumberEditFormat value) {
  value = std::min(value, nefFixed);
  if (value == fFormat)
    return;
  // Set the format before the precision and the increment: leaving nefFixed drops the precision to
  // 0, and switching to nefInteger or nefFixed resets the increment to 1 and its base to 0.
  fFormat = value;
  if (value != nefFixed)
    fPrecision = 0;
  if (value != nefFloat) {
    fIncrement = 1.0;
    fIncrementBase = 0.0;
  }
}

void TNumberEditModel::SetIncrement(double value) {
  const int d = fFormat == nefInteger ? 0 : 15;
  double step = 1.0;
  int stepDecimals = 0;
  TNumberEditValue v;
  // Zero, negative, NaN and overflowing increments fall back to a step of 1.
  if (value > 0 && TryFloatToValue(value, d, true, v)) {
    // A positive increment too small for the decimals in force becomes the smallest step: 0.4 with
    // nefInteger is 1.
    if (v.Value < 1) {
      step = ValueToFloat(TNumberEditValue{1, d});
      stepDecimals = d;
    } else {
      step = ValueToFloat(v);
      stepDecimals = v.Decimals;
    }
  }
  if (SameDouble(step, fIncrement))
    return;
  fIncrement = step;
  // In nefFixed a finer step raises the precision to match: 0.25 at Precision 1 makes it 2.
  if (fFormat == nefFixed && stepDecimals > fPrecision)
    SetPrecision(stepDecimals);
}

void TNumberEditModel::SetIncrementBase(double value) {
  const int d = fFormat == nefInteger ? 0 : 15;
  double origin = 0.0;
  int originDecimals = 0;
  TNumberEditValue v;
  // A base that rounds to nothing at the decimals in force is the zero base.
  if (TryFloatToValue(value, d, true, v) && v.Value != 0) {
    origin = ValueToFloat(v);
    originDecimals = v.Decimals;
  }
  if (SameDouble(origin, fIncrementBase))
    return;
  fIncrementBase = origin;
  if (fFormat == nefFixed && originDecimals > fPrecision)
    SetPrecision(originDecimals);
}

bool TNumberEditModel::IsIncrementStored() const {
  return !SameDouble(fIncrement, 1.0);
}

bool TNumberEditModel::IsIncrementBaseStored() const {
  return !SameDouble(fIncrementBase, 0.0);
}

int TNumberEditModel::MinimumBudget() const {
  // One digit, plus a place for a sign where one can occur.
  return HasOption(neoNegativeAllowed) || HasOption(neoSignRequired) ? 2 : 1;
}

void TNumberEditModel::SetPrecision(int value) {
  if (fFormat != nefFixed)
    value = 0;
  value = std::clamp(value, 0, 15);
  if (value == fPrecision)
    return;
  fPrecision = value;
  // MaxLength grows when the decimals would leave no place for a digit and sign: Precision 5 with
  // negatives allowed needs 7.
  const int budget = value + MinimumBudget();
  if (fMaxLength < budget)
    ApplyMaxLength(budget);
  if (fFormat != nefFloat) {
    // The increment and its base must be expressible at the new precision: 0.25 at Precision 1
    // becomes 0.3.
    const auto round = [value](double x) {
      TNumberEditValue v;
      TryFloatToValue(x, 15, false, v);
      return ValueToFloat(RescaleValue(v, value, false).value_or(v));
    };
    fIncrement = round(fIncrement);
    fIncrementBase = round(fIncrementBase);
  }
  Reformat();
}

void TNumberEditModel::SetOptions(TNumberEditOptions value) {
  // neoHiddenSpin has a meaning only beside neoNoSpin, so it is dropped without it. The next mask
  // clears the bits above the known options.
  if ((value & NumberEditOption(neoNoSpin)) == 0)
    value &= TNumberEditOptions(~NumberEditOption(neoHiddenSpin));
  value &= TNumberEditOptions((1u << (neoHiddenSpin + 1)) - 1);
  if (value == fOptions)
    return;
  fOptions = value;
  if (fMaxLength < MinimumBudget())
    ApplyMaxLength(MinimumBudget());
  Reformat();
}

void TNumberEditModel::SetThousands(bool value) {
  if (value == fThousands)
    return;
  fThousands = value;
  Invalidate();
}

void TNumberEditModel::ApplyMaxLength(int n) {
  // Reformat below runs the owner's handlers; one that changes the length again returns here
  // instead of recursing. The guard clears the flag even if a handler throws.
  if (fSetMaxLengthChanging)
    return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
  } guard(fSetMaxLengthChanging);
  const int minimum = MinimumBudget();
  n = std::clamp(n, minimum, 18);
  if (n == fMaxLength)
    return;
  fMaxLength = n;
  // A shorter length takes decimals away first: at 3 places, without sign options, Precision 4
  // drops to 2.
  fPrecision = std::min(fPrecision, n - minimum);
  Reformat();
}

// --- editing -----------------------------------------------------------------------------

bool TNumberEditModel::IsMultiplier(char16_t key) const {
  // Only Latin letters are folded to upper case, so the Cyrillic letters on the same keys of a
  // Russian layout are listed in both cases.
  if (key >= u'a' && key <= u'z')
    key = char16_t(key - u'a' + u'A');
  return key != 0 && QStringView(u"HTM\u0440\u0420\u0435\u0415\u044C\u042C").contains(QChar(key));
}

void TNumberEditModel::KeyPress(uint16_t& vk, TShiftState shift) {
  if (vk == VK_TAB)
    vk = 0;
  else if (vk == VK_UP)
    HandleSpin(shift, +1);
  else if (vk == VK_DOWN)
    HandleSpin(shift, -1);
}

void TNumberEditModel::KeyCharPress(char16_t& key) {
  fLastKeyConsumed = false;
  // These control codes pass untouched, even in a read-only edit. A refused key is reported by
  // setting it to 0.
  if (key == 0 || key == 3 || key == 22 || key == 24 || key == 27)
    return;
  if (fReadOnly) {
    key = 0;
    return;
  }
  const bool number = key == fSettings.DecimalSeparator.unicode() || key == 8 ||
                      QStringView(u"0123456789.,/-+").contains(QChar(key));
  const bool multiplier = !number && IsMultiplier(key);
  if (!number && !multiplier) {
    key = 0;
    return;
  }
  // TextAfterKey takes the key by reference and may turn it into the decimal separator.
  const QString newText = TextAfterKey(key);
  if (!IsAcceptableText(newText)) {
    key = 0;
    return;
  }
  if (multiplier) {
    // A multiplier letter is applied here and must not be inserted by the caller as well, so the
    // key is zeroed and LastKeyConsumed tells this apart from a refusal.
    SetText(newText);
    SetSelection(int(fText.size()), 0);
    fLastKeyConsumed = true;
    key = 0;
    return;
  }
  // Remembered for DoChange, which compares it with the text that the widget reports.
  fEditedText = newText;
}

QString TNumberEditModel::ApplyMultiplier(char16_t key) {
  const char16_t upper = key >= u'a' && key <= u'z' ? char16_t(key - u'a' + u'A') : key;
  // The zeros go in before the separator, or at the end without one: "12" with T becomes "12000",
  // with H "1200" and with M "12000000".
  int zeros = 6;
  if (upper == u'H' || upper == u'\u0420' || upper == u'\u0440')
    zeros = 2;
  else if (upper == u'T' || upper == u'\u0415' || upper == u'\u0435')
    zeros = 3;
  QString text = fText;
  qsizetype at = text.indexOf(fSettings.DecimalSeparator);
  if (at < 0)
    at = text.size();
  text.insert(at, QString(zeros, u'0'));
  fModified = true;
  return text;
}

QString TNumberEditModel::TextAfterKey(char16_t& key) {
  if (IsMultiplier(key))
    return ApplyMultiplier(key);
  const char16_t separator = fSettings.DecimalSeparator.unicode();
  if (key == u',' || key == u'.' || key == u'/')
    key = separator;
  QString s = fText;
  // Code 8 removes the character before the caret and 4 the one after it, while 24 removes a
  // selection and otherwise changes nothing. With a selection, each of them just deletes it.
  const bool removes = key == 4 || key == 8 || key == 24;
  if (fSelLength > 0) {
    s.remove(fSelStart, fSelLength);
    if (!removes)
      s.insert(fSelStart, QChar(key));
  } else if (key == 8) {
    if (fSelStart > 0)
      s.remove(fSelStart - 1, 1);
  } else if (key == 4) {
    s.remove(fSelStart, 1);
  } else if (key != 24) {
    s.insert(fSelStart, QChar(key));
  }
  return s;
}

bool TNumberEditModel::ProcessCutClear() {
  char16_t key = 24;
  // The text is only tested; the caller does the removal.
  return IsAcceptableText(TextAfterKey(key));
}

bool TNumberEditModel::ProcessClipBoardText() {
  const QString pasted = fClipboard != nullptr ? fClipboard->Text() : QString();
  QString s = fText;
  // The pasted text is tried as it is, thousands separators included, so a grouped number is
  // refused.
  s.replace(fSelStart, fSelLength, pasted);
  return IsAcceptableText(s);
}

bool TNumberEditModel::HandleSpin(TShiftState shift, int delta) {
  // neoNoSpin alone turns spinning off; together with neoHiddenSpin the button is gone but keys
  // and wheel still work.
  if ((HasOption(neoNoSpin) && !HasOption(neoHiddenSpin)) || (shift & ssAlt) != 0 || fReadOnly)
    return false;
  int64_t steps = delta;
  const bool withShift = (shift & ssShift) != 0;
  const bool withCtrl = (shift & ssCtrl) != 0;
  if (withShift && withCtrl)
    steps *= 1000;
  else if (withShift)
    steps *= 100;
  else if (withCtrl)
    steps *= 10;
  Spin(steps);
  // True means the spin was taken, not that the value changed: at a limit it stays the same.
  return true;
}

bool TNumberEditModel::SnapToGrid(TNumberEditValue& v, TNumberEditValue step, TNumberEditValue base,
                                  bool down) const {
  // The three values must share their decimals. The start moves to the grid point against the
  // direction of travel, so the step that follows lands on the nearest one ahead: 1.07 with step
  // 0.05 goes to 1.05 and then up to 1.10, or to 1.10 and then down to 1.05. A value on the grid
  // stays put.
  int64_t d;
  if (step.Value <= 0 || __builtin_sub_overflow(v.Value, base.Value, &d))
    return false;
  int64_t k = 0;
  if (d < 0)
    k = down ? d / step.Value : (d + 1) / step.Value - 1;
  else if (d > 0)
    k = down ? (d - 1) / step.Value + 1 : d / step.Value;
  int64_t offset, snapped;
  // On overflow v is left unchanged and the caller gives up the spin.
  if (__builtin_mul_overflow(k, step.Value, &offset) ||
      __builtin_add_overflow(base.Value, offset, &snapped))
    return false;
  v.Value = snapped;
  return true;
}

void TNumberEditModel::Spin(int64_t steps) {
  TNumberEditValue start;
  const bool parsed = TryGetValue(start);
  if (!parsed) {
    // Without a number the spin starts from 0 unless the owner supplies another origin.
    start = TNumberEditValue{};
    if (OnGetSpinOrigin)
      OnGetSpinOrigin(start);
  }
  TNumberEditValue step, base;
  if (!TryFloatToValue(fIncrement, 15, true, step) ||
      !TryFloatToValue(fIncrementBase, 15, true, base))
    return;
  const int selStart = fSelStart;
  // Common decimals for the three; a value too large for the step's decimals is not spun.
  if (!AlignScales(start, step) || !AlignScales(start, base) || !AlignScales(step, base))
    return;
  // By now all three share their decimals; the last alignment catches the step up when the base
  // has the most. The origin is kept from before the snap, for the comparison below.
  const TNumberEditValue origin = start;
  if (HasOption(neoMultipleOfIncrement) && !SnapToGrid(start, step, base, steps < 0))
    return;
  int64_t offset, sum;
  if (__builtin_mul_overflow(step.Value, steps, &offset) ||
      __builtin_add_overflow(start.Value, offset, &sum))
    return;
  const TNumberEditValue next = ClampValue(TNumberEditValue{sum, start.Decimals});
  // A spin that ends where it began, as at a limit, raises no event and does not mark the edit
  // modified. An edit without a number still gets the result, even 0.
  if (parsed && CompareValues(next, origin) == 0)
    return;
  fModified = true;
  // The text and change events come first, so OnSpin handlers already read the new value; the
  // caret is restored last, within the new text.
  SetValueText(next);
  if (OnSpin)
    OnSpin();
  SetSelection(selStart, 0);
}
