/*
 * Keeps each line and its object pointer together in one vector, so sorting and moving carry the
 * pointer along. Text comparisons go through the virtual CompareStrings, which thus decides order,
 * duplicates and name matches alike. On a sorted list, AddObject and IndexOf rely on the binary
 * search in Find. The text and delimited-text setters clear the list and add line by line, so
 * sorting and Duplicates apply to them too. Names and values are not stored but cut from the line
 * on each call.
 */
#include "StringList.h"

#include "DelimitedText.h"
#include "Exception.h"

#include <algorithm>

namespace {

// Folds a to z only: 'a' (97) becomes 'A' (65). Other letters, accented or Cyrillic, keep their
// case and so stay distinct.
char16_t UpperAscii(char16_t ch) {
  return ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
}

} // namespace

const QString& TStringList::operator[](int index) const {
  CheckIndex(index, Count());
  return fItems[size_t(index)].text;
}

void TStringList::SetString(int index, const QString& text) {
  CheckNotSorted();
  CheckIndex(index, Count());
  fItems[size_t(index)].text = text;
}

void* TStringList::Objects(int index) const {
  CheckIndex(index, Count());
  return fItems[size_t(index)].object;
}

void TStringList::SetObject(int index, void* object) {
  CheckIndex(index, Count());
  fItems[size_t(index)].object = object;
}

int TStringList::Add(const QString& text) {
  return AddObject(text, nullptr);
}

int TStringList::AddObject(const QString& text, void* object) {
  // An unsorted list appends here. On a sorted one Find overwrites the index even when it returns
  // false: adding "b" to "a", "c" leaves 1, the place to insert.
  int index = Count();
  if (fSorted && Find(text, index)) {
    // The existing line keeps its own object; the one passed in is not stored. The index returned
    // is that of the first equal line.
    if (Duplicates == dupIgnore)
      return index;
    if (Duplicates == dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
    // An accepted duplicate goes after its equals, so equal lines keep the order of adding.
    while (index < Count() && CompareStrings(fItems[size_t(index)].text, text) == 0)
      ++index;
  }
  fItems.insert(fItems.begin() + index, Item{text, object});
  return index;
}

void TStringList::AddStrings(const TStringList& other) {
  // Copied first: `other` may be this list.
  const std::vector<Item> items = other.fItems;
  for (const Item& item : items)
    AddObject(item.text, item.object);
}

void TStringList::Insert(int index, const QString& text) {
  InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, const QString& text, void* object) {
  CheckNotSorted();
  // The limit is one past the last line, so an index equal to Count() appends.
  CheckIndex(index, Count() + 1);
  fItems.insert(fItems.begin() + index, Item{text, object});
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  fItems.erase(fItems.begin() + index);
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1, Count());
  CheckIndex(index2, Count());
  std::swap(fItems[size_t(index1)], fItems[size_t(index2)]);
}

int TStringList::IndexOf(const QString& text) const {
  if (fSorted) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(fItems[size_t(i)].text, text) == 0)
      return i;
  return -1;
}

int TStringList::IndexOfObject(const void* object) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[size_t(i)].object == object)
      return i;
  return -1;
}

// The lines must already be in CompareStrings order. Searching "b" in "b", "b", "d": middle 1 is
// equal, so high becomes 0; middle 0 is equal, so high becomes -1; low is still 0, the first equal
// line. `found` remembers the match, since the loop goes on after it.
bool TStringList::Find(const QString& text, int& index) const {
  bool found = false;
  int low = 0, high = Count() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = CompareStrings(fItems[size_t(middle)].text, text);
    if (order < 0) {
      low = middle + 1;
    } else {
      // An equal line narrows the search to its left, so `low` ends at the first equal.
      high = middle - 1;
      found = found || order == 0;
    }
  }
  index = low;
  return found;
}

void TStringList::Sort() {
  // A stable sort, so lines that compare equal, such as "a" and "A" without case, keep their
  // relative order.
  std::stable_sort(fItems.begin(), fItems.end(), [this](const Item& left, const Item& right) {
    return CompareStrings(left.text, right.text) < 0;
  });
}

// The first separator counts: "a=b=c" gives 1, so the name is "a" and the value "b=c". No
// separator gives -1, while "=x" gives 0, a line whose name is empty.
int TStringList::NameLength(const QString& line) const {
  return int(line.indexOf(NameValueSeparator));
}

QString TStringList::Names(int index) const {
  const QString& line = (*this)[index];
  const int length = NameLength(line);
  return length < 0 ? QString() : line.left(length);
}

QString TStringList::ValueFromIndex(int index) const {
  const QString& line = (*this)[index];
  const int length = NameLength(line);
  return length < 0 ? QString() : line.mid(length + 1);
}

void TStringList::SetValueFromIndex(int index, const QString& value) {
  // Names also checks the index, which the direct accesses to fItems below depend on.
  const QString name = Names(index);
  if (value.isEmpty()) {
    Delete(index);
    return;
  }
  const QString line = name + NameValueSeparator + value;
  if (!fSorted) {
    fItems[size_t(index)].text = line;
    return;
  }
  // A sorted list keeps its order: the line moves to where its new text belongs.
  void* const object = fItems[size_t(index)].object;
  // The old line goes first, so that AddObject searches only the other lines. The line may end up
  // at another index.
  Delete(index);
  AddObject(line, object);
}

int TStringList::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString& line = fItems[size_t(i)].text;
    const int length = NameLength(line);
    if (length >= 0 && CompareStrings(line.left(length), name) == 0)
      return i;
  }
  return -1;
}

QString TStringList::Values(const QString& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? QString() : ValueFromIndex(index);
}

// An empty value for a name that is not in the list changes nothing.
void TStringList::SetValues(const QString& name, const QString& value) {
  const int index = IndexOfName(name);
  if (index >= 0) {
    SetValueFromIndex(index, value);
  } else if (!value.isEmpty()) {
    Add(name + NameValueSeparator + value);
  }
}

QString TStringList::Text() const {
  QString text;
  for (const Item& item : fItems)
    text += item.text + LineBreak;
  return text;
}

void TStringList::SetText(const QString& text) {
  Clear();
  const qsizetype length = text.size();
  qsizetype start = 0;
  // CR and LF are skipped one after the other, so CR LF ends one line, while LF CR ends two.
  // "a\r\n\nb" gives "a", an empty line and "b". With "a\n", start reaches the length after the
  // break and the loop stops at one line.
  while (start < length) {
    qsizetype end = start;
    while (end < length && text[end] != u'\r' && text[end] != u'\n')
      ++end;
    Add(text.mid(start, end - start));
    if (end < length && text[end] == u'\r')
      ++end;
    if (end < length && text[end] == u'\n')
      ++end;
    start = end;
  }
}

QString TStringList::DelimitedText() const {
  return JoinDelimited(ToStringList(), Delimiter, QuoteChar);
}

void TStringList::SetDelimitedText(const QString& text) {
  SetDelimited(text, Delimiter, QuoteChar);
}

QString TStringList::CommaText() const {
  return JoinDelimited(ToStringList(), u',', u'"');
}

void TStringList::SetCommaText(const QString& text) {
  SetDelimited(text, u',', u'"');
}

// The text is split before the list is cleared, so it may be a reference to one of this list's own
// lines.
void TStringList::SetDelimited(const QString& text, QChar delimiter, QChar quoteChar) {
  const QStringList lines = SplitDelimited(text, delimiter, quoteChar);
  Clear();
  for (const QString& line : lines)
    Add(line);
}

QStringList TStringList::ToStringList() const {
  QStringList result;
  result.reserve(Count());
  for (const Item& item : fItems)
    result.append(item.text);
  return result;
}

// Only the change from off to on sorts; switching off leaves the lines in their present order.
void TStringList::SetSorted(bool sorted) {
  if (sorted && !fSorted)
    Sort();
  fSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == fCaseSensitive)
    return;
  // The flag must change before Sort, which compares through it. Without the new sort Find could
  // miss lines: "B" (66) precedes "a" (97) with case, but follows it once "a" is folded to 65.
  fCaseSensitive = caseSensitive;
  if (fSorted)
    Sort();
}

int TStringList::CompareStrings(const QString& left, const QString& right) const {
  if (fCaseSensitive)
    return QStringView(left).compare(QStringView(right), Qt::CaseSensitive);
  // Folding to upper case puts '_' (95) after the letters. When one text is the beginning of the
  // other, the shorter comes first: "ab" before "abc".
  const qsizetype length = std::min(left.size(), right.size());
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t a = UpperAscii(left[i].unicode()), b = UpperAscii(right[i].unicode());
    if (a != b)
      return a < b ? -1 : 1;
  }
  return left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0;
}

void TStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::CheckNotSorted() const {
  if (fSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}
