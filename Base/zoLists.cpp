/*
 * Implements string lists that can free their attached objects or carry a notifying on/off flag, a
 * bounds-checked integer list, and number parsing for text and character buffers. The string lists
 * leave storage to TStringList and add their own work around its calls. Index access to the
 * integer list goes through CheckIndex, so a bad index throws before the vector is touched. The
 * buffer parsers report bad input through their results instead.
 */
#include "zoLists.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <limits>

TObjectStringList::~TObjectStringList() {
  Clear();
}

void TObjectStringList::Clear() {
  if (fOwnsObjects)
    for (int i = Count() - 1; i >= 0; --i) {
      delete Object(i);
      SetObject(i, nullptr);
    }
  TStringList::Clear();
}

void TObjectStringList::Delete(int index) {
  if (fOwnsObjects && index >= 0 && index < Count()) {
    delete Object(index);
    // The slot is nulled so that it holds no dangling pointer while the base removes the line.
    SetObject(index, nullptr);
  }
  TStringList::Delete(index);
}

void TEnabledStringList::SetEnabled(bool value) {
  if (value == fEnabled)
    return;
  if (OnChanging)
    OnChanging();
  fEnabled = value;
  if (OnChange)
    OnChange();
}

void TEnabledStringList::Assign(const TStringList& source) {
  // Clearing first would empty the source when a list is assigned to itself.
  if (&source == this)
    return;
  Clear();
  AddStrings(source);
  // A plain string list leaves the flag as it was. The flag is set last, so its handlers already
  // see the new lines.
  if (const auto* enabled = dynamic_cast<const TEnabledStringList*>(&source))
    SetEnabled(enabled->Enabled());
}

int TIntegerList::Add(int32_t value) {
  fItems.push_back(value);
  return Count() - 1;
}

int TIntegerList::IndexOf(int32_t value) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[std::size_t(i)] == value)
      return i;
  return -1;
}

void TIntegerList::Insert(int index, int32_t value) {
  // The limit is one higher here, so an index equal to Count() appends.
  CheckIndex(index, Count() + 1);
  fItems.insert(fItems.begin() + index, value);
}

int TIntegerList::Remove(int32_t value) {
  const int index = IndexOf(value);
  if (index >= 0)
    Delete(index);
  return index;
}

void TIntegerList::Delete(int index) {
  CheckIndex(index, Count());
  fItems.erase(fItems.begin() + index);
}

int32_t TIntegerList::Items(int index) const {
  CheckIndex(index, Count());
  return fItems[std::size_t(index)];
}

void TIntegerList::SetItems(int index, int32_t value) {
  CheckIndex(index, Count());
  fItems[std::size_t(index)] = value;
}

void TIntegerList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit)
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), index));
}

bool IsZeroText(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ')
    ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
    ++i;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u' ' && c != u'0' && c != u'.' && c != u',')
      return false;
  }
  return true;
}

int64_t BufToDecimal(const char* buf, int len, int& decimals) {
  decimals = -1;
  if (!buf || len <= 0)
    return 0;
  int i = 0;
  while (i < len && buf[i] == ' ')
    ++i;
  bool negative = false;
  if (i < len && (buf[i] == '-' || buf[i] == '+')) {
    negative = buf[i] == '-';
    ++i;
  }
  if (i >= len)
    return 0;
  // Accumulated as a negative number, whose range holds the most negative mantissa too.
  int64_t value = 0;
  int fraction = -1;
  for (; i < len; ++i) {
    const char c = buf[i];
    if (c == '.') {
      if (fraction >= 0)
        return 0;
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9')
      return 0;
    const int digit = c - '0';
    // Division truncates toward zero, which makes this bound exact: after -922337203685477580 a
    // digit 8 still fits, a 9 is rejected.
    if (value < (std::numeric_limits<int64_t>::min() + digit) / 10)
      return 0;
    value = value * 10 - digit;
    if (fraction >= 0 && ++fraction > 16)
      return 0;
  }
  // The most negative mantissa has no positive counterpart, so it is accepted only with a minus
  // sign.
  if (!negative && value == std::numeric_limits<int64_t>::min())
    return 0;
  // "-12.50" arrives here as value -1250 with fraction 2.
  decimals = fraction < 0 ? 0 : fraction;
  return negative ? value : -value;
}

uint32_t BufToIntDef(const char* buf, int len, uint32_t defaultValue) {
  if (!buf || len <= 0)
    return defaultValue;
  int i = 0;
  while (i < len && buf[i] == ' ')
    ++i;
  if (i < len && buf[i] == '+')
    ++i;
  if (i >= len)
    return defaultValue;
  uint64_t value = 0;
  for (; i < len; ++i) {
    const char c = buf[i];
    if (c < '0' || c > '9')
      return defaultValue;
    value = value * 10 + uint64_t(c - '0');
    // Checking after each digit keeps the 64-bit accumulator from overflowing, however long the
    // buffer is.
    if (value > std::numeric_limits<uint32_t>::max())
      return defaultValue;
  }
  return uint32_t(value);
}
