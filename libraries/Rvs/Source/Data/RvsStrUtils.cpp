/*
 * Compares, searches, splits and joins text for the table engine. Wide strings are compared by
 * code unit, while 8-bit text goes through tables that BuildCharTables derives once from
 * Windows-1251 and a Russian collation. The CompareAnsi forms turn bytes into ranks, and
 * FindSortedAnsi relies on that same ordering for its binary search. FindAnsiText uses only the
 * upper-case table, because it needs equality and not order.
 */
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"

#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Win1251Text.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Stops at the first differing unit, at a shared terminator, or after maxLength units. The
// difference test comes first, so a shorter string meets its zero against a non-zero unit and
// sorts before the longer one.
template <bool NoCase> int CompareW(const char16_t* a, const char16_t* b, int maxLength) {
  for (int i = 0; i < maxLength; ++i) {
    const char16_t ca = NoCase ? FoldIdentifierChar(a[i]) : a[i];
    const char16_t cb = NoCase ? FoldIdentifierChar(b[i]) : b[i];
    if (ca != cb)
      return int(ca) - int(cb);
    if (ca == 0)
      return 0;
  }
  return 0;
}

TRvsCharTables BuildCharTables() {
  TRvsCharTables tables;
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    tables.Text[b] = Win1251ToString(QByteArrayView(&byte, 1));
  }
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  // Byte 0 stays out of both the case mapping and the sort, which keeps its rank at 0, below every
  // other byte.
  tables.Upper[0] = 0;
  for (int b = 1; b < 256; ++b) {
    const QString upper = russian.toUpper(tables.Text[b]);
    QByteArray bytes;
    // The upper case must be one character that the code page holds; otherwise the byte stands for
    // itself.
    if (upper.size() == 1 && TryStringToWin1251(upper, bytes) && bytes.size() == 1)
      tables.Upper[b] = uint8_t(bytes[0]);
    else
      tables.Upper[b] = uint8_t(b);
  }
  QCollator collator(russian);
  collator.setCaseSensitivity(Qt::CaseSensitive);
  collator.setNumericMode(false);
  collator.setIgnorePunctuation(false);
  std::vector<int> order(255);
  std::iota(order.begin(), order.end(), 1);
  // Stability matters here: bytes the collation calls equal keep their numeric order, so each
  // still gets a rank of its own.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return collator.compare(tables.Text[x], tables.Text[y]) < 0;
  });
  tables.Rank[0] = 0;
  for (int position = 0; position < 255; ++position)
    tables.Rank[order[position]] = uint8_t(position + 1);
  // Needs Upper and Rank complete. Bytes with the same upper case share one rank here, so unlike
  // Rank this table is not a permutation.
  for (int b = 0; b < 256; ++b)
    tables.RankNoCase[b] = tables.Rank[tables.Upper[b]];
  return tables;
}

} // namespace

int StrLenW(const char16_t* s) {
  int n = 0;
  while (s[n])
    ++n;
  return n;
}

int StrCompW(const char16_t* a, const char16_t* b) {
  return CompareW<false>(a, b, INT32_MAX);
}
int StrLCompW(const char16_t* a, const char16_t* b, int maxLength) {
  return CompareW<false>(a, b, maxLength);
}
int StrICompW(const char16_t* a, const char16_t* b) {
  return CompareW<true>(a, b, INT32_MAX);
}
int StrLICompW(const char16_t* a, const char16_t* b, int maxLength) {
  return CompareW<true>(a, b, maxLength);
}

const TRvsCharTables& RvsCharTables() {
  static const TRvsCharTables kTables = BuildCharTables();
  return kTables;
}

int CompareBytes(const char* a, int lengthA, const char* b, int lengthB) {
  const int common = std::min(lengthA, lengthB);
  // Equality is tested on plain char, but the difference is taken unsigned, so 0x80 sorts after
  // 0x7F even where char is signed.
  for (int i = 0; i < common; ++i)
    if (a[i] != b[i])
      return int(uint8_t(a[i])) - int(uint8_t(b[i]));
  return lengthA - lengthB;
}

int CompareAnsi(const char* a, const char* b, int length, bool noCase) {
  const uint8_t* rank = noCase ? RvsCharTables().RankNoCase : RvsCharTables().Rank;
  for (int i = 0; i < length; ++i) {
    const int d = int(rank[uint8_t(a[i])]) - int(rank[uint8_t(b[i])]);
    if (d != 0)
      return d;
  }
  return 0;
}

// The length decides only when the common part ranks equal: "ab" against "abc" gives 2 - 3 = -1.
int CompareAnsi(const char* a, int lengthA, const char* b, int lengthB, bool noCase) {
  const int d = CompareAnsi(a, b, std::min(lengthA, lengthB), noCase);
  return d != 0 ? d : lengthA - lengthB;
}

int CompareAnsiChar(uint8_t a, uint8_t b, bool noCase) {
  const uint8_t* rank = noCase ? RvsCharTables().RankNoCase : RvsCharTables().Rank;
  return int(rank[a]) - int(rank[b]);
}

int FindAnsiText(const char* text, int textLength, const char* needle, int needleLength) {
  // An empty needle matches at 0, even in empty text.
  if (needleLength <= 0)
    return 0;
  const uint8_t* upper = RvsCharTables().Upper;
  for (int start = 0; start + needleLength <= textLength; ++start) {
    int i = 0;
    while (i < needleLength && upper[uint8_t(text[start + i])] == upper[uint8_t(needle[i])])
      ++i;
    if (i == needleLength)
      return start;
  }
  return -1;
}

int FindAnsiByte(const char* data, int length, uint8_t byte) {
  for (int i = 0; i < length; ++i)
    if (uint8_t(data[i]) == byte)
      return i;
  return -1;
}

int FindSortedAnsi(const std::vector<QByteArray>& sorted, const char* key, int length,
                   bool noCase) {
  int lo = 0;
  int hi = int(sorted.size());
  // Entries before lo rank below the key and entries from hi on do not, so the loop ends on the
  // first of several equal entries. The list must have been sorted with the same noCase.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const QByteArray& entry = sorted[size_t(mid)];
    if (CompareAnsi(entry.constData(), int(entry.size()), key, length, noCase) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < int(sorted.size())) {
    const QByteArray& entry = sorted[size_t(lo)];
    if (CompareAnsi(entry.constData(), int(entry.size()), key, length, noCase) == 0)
      return lo;
  }
  return -1;
}

void SplitText(const QString& text, const QString& separator, TStringList& list) {
  list.Clear();
  if (separator.isEmpty()) {
    if (!text.isEmpty())
      list.Add(text);
    return;
  }
  qsizetype start = 0;
  for (;;) {
    const qsizetype found = text.indexOf(separator, start);
    if (found < 0)
      break;
    list.Add(text.mid(start, found - start));
    start = found + 1;
  }
  // With ";" as separator, "a;;b;" gives "a", "" and "b": the empty tail is dropped.
  if (start < text.size())
    list.Add(text.mid(start));
}

QString JoinText(const TStringList& list, const QString& separator) {
  QString result;
  for (int i = 0; i < list.Count(); ++i) {
    const QString& line = list[i];
    if (line.isEmpty())
      continue;
    // Testing the result instead of the index avoids a leading separator when the first lines are
    // empty.
    if (!result.isEmpty())
      result += separator;
    result += line;
  }
  return result;
}
