/*
 * Implements 8-bit string lists in two layers. TAnsiStrings builds text, file, name=value and
 * delimited-text operations out of a few virtual calls (Get, GetCount, Insert, Delete, Clear), and
 * TAnsiStringList supplies those over a vector of string and object pairs. Loading goes from bytes
 * through an optional decoding into SetText, which splits lines and hands them to Add; saving runs
 * the other way from GetText. Comparison goes through CompareStrings, so searching, name lookup
 * and sorting follow the same order. Bulk changes are bracketed by BeginUpdate and EndUpdate,
 * which share one counter and fold the notifications of a TAnsiStringList into a single pair.
 */
#include "AnsiStrings.h"

#include "Platform/Rtl/DelimitedText.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Win1251Text.h"

#include <QCollator>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace {

// One collation for every comparison of 8-bit text: the Russian rules of the collation
// library, whatever locale the process runs in. Each thread gets its own collator objects,
// so parallel sorts may compare at the same time.
QCollator MakeCollator(Qt::CaseSensitivity sensitivity) {
  QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
  collator.setCaseSensitivity(sensitivity);
  collator.setNumericMode(false);
  collator.setIgnorePunctuation(false);
  return collator;
}

const QCollator& Collator(bool caseSensitive) {
  thread_local const QCollator kSensitive = MakeCollator(Qt::CaseSensitive);
  thread_local const QCollator kInsensitive = MakeCollator(Qt::CaseInsensitive);
  return caseSensitive ? kSensitive : kInsensitive;
}

// Built once, on first use, by sending each byte through Unicode: decode, upper-case, encode
// again. Byte 0xE0 (Cyrillic small a) becomes 0xC0. The micro sign 0xB5 keeps its value, because
// its upper-case form is a Greek letter that the code page lacks.
const std::array<unsigned char, 256>& UpperTable() {
  static const std::array<unsigned char, 256> kTable = [] {
    std::array<unsigned char, 256> result{};
    for (int b = 0; b < 256; ++b) {
      // The byte itself is the default, so a failed or longer conversion below leaves a usable
      // entry.
      result[size_t(b)] = static_cast<unsigned char>(b);
      const char byte = char(b);
      const QString upper = Win1251ToString(QByteArrayView(&byte, 1)).toUpper();
      QByteArray encoded;
      if (b != 0 && upper.size() == 1 && TryStringToWin1251(upper, encoded) && encoded.size() == 1)
        result[size_t(b)] = static_cast<unsigned char>(encoded[0]);
    }
    return result;
  }();
  return kTable;
}

// Orders by unsigned byte value, and a string that is a prefix of the other comes first: "ab"
// against "abc" gives -1. The length test keeps memcmp away from the data pointer of an empty
// view, which may be null.
int CompareBytes(QByteArrayView s1, QByteArrayView s2) {
  const qsizetype common = std::min(s1.size(), s2.size());
  if (common > 0) {
    const int result = std::memcmp(s1.data(), s2.data(), size_t(common));
    if (result != 0)
      return result < 0 ? -1 : 1;
  }
  return s1.size() < s2.size() ? -1 : s1.size() > s2.size() ? 1 : 0;
}

// Reduces a collator result to -1, 0 or 1, the same range that CompareBytes returns.
int Sign(int value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Page 1251 is absent because LoadFromFile handles it before asking here; an unlisted number
// raises EConvertError.
QStringConverter::Encoding EncodingOfCodePage(int codePage) {
  switch (codePage) {
  case 65001:
    return QStringConverter::Utf8;
  case 1200:
    return QStringConverter::Utf16LE;
  case 1201:
    return QStringConverter::Utf16BE;
  case 12000:
    return QStringConverter::Utf32LE;
  case 12001:
    return QStringConverter::Utf32BE;
  case 28591:
    return QStringConverter::Latin1;
  default:
    throw EConvertError(QStringLiteral("Code page %1 is not supported").arg(codePage));
  }
}

QByteArray ReadFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  return file.readAll();
}

void WriteFile(const QString& fileName, const QByteArray& data) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  // A short write counts as failure. The flush forces buffered bytes out now, so that a failure to
  // write them is raised here and not lost when the file closes in its destructor.
  if (file.write(data) != data.size() || !file.flush())
    throw Exception(
        QStringLiteral("Cannot write to file \"%1\". %2").arg(fileName, file.errorString()));
}

QByteArray Decode(const QByteArray& data, QStringConverter::Encoding encoding) {
  // The initial byte-order mark is dropped by the decoder.
  QStringDecoder decoder(encoding);
  // The decoder works lazily: the conversion to QString is what runs it, so hasError has a meaning
  // only after this line.
  const QString text = decoder.decode(data);
  if (decoder.hasError())
    throw EConvertError(QStringLiteral("The text is not valid in its encoding"));
  return StringToWin1251(text);
}

QByteArray Encode(const QByteArray& text, QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  // As in Decode, the assignment to a QByteArray performs the encoding, and the error test has to
  // follow it.
  QByteArray data = encoder.encode(Win1251ToString(text));
  if (encoder.hasError())
    throw EConvertError(QStringLiteral("The text cannot be written in the encoding"));
  return data;
}

} // namespace

int AnsiCompareStr(QByteArrayView s1, QByteArrayView s2) {
  // Byte-equal strings are answered without converting either one to UTF-16.
  if (s1 == s2)
    return 0;
  const int result = Collator(true).compare(Win1251ToString(s1), Win1251ToString(s2));
  // The collation can rank different strings equal. Falling back to the bytes keeps them apart and
  // gives them a fixed order, which a binary search depends on.
  return result != 0 ? Sign(result) : CompareBytes(s1, s2);
}

int AnsiCompareText(QByteArrayView s1, QByteArrayView s2) {
  if (s1 == s2)
    return 0;
  const int result = Collator(false).compare(Win1251ToString(s1), Win1251ToString(s2));
  // The tie-break compares upper-cased bytes, so that "abc" and "ABC" still give 0 while strings
  // differing in more than case do not.
  return result != 0 ? Sign(result) : CompareBytes(AnsiUpperCase(s1), AnsiUpperCase(s2));
}

QByteArray AnsiUpperCase(QByteArrayView s) {
  const auto& table = UpperTable();
  // The buffer starts uninitialized; the loop writes each position exactly once.
  QByteArray result(s.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < s.size(); ++i)
    result[i] = char(table[static_cast<unsigned char>(s[i])]);
  return result;
}

// ---------------------------------------------------------------------------------------------
// TAnsiStringsEnumerator

QByteArray TAnsiStringsEnumerator::GetCurrent() const {
  return fStrings.Get(fIndex);
}

// The index starts at -1, so the first call steps to item 0 and must come before GetCurrent. On an
// empty list -1 >= -1 holds and the walk ends at once. The count is read again on each call.
bool TAnsiStringsEnumerator::MoveNext() {
  if (fIndex >= fStrings.GetCount() - 1)
    return false;
  ++fIndex;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TAnsiStrings

TAnsiStrings::~TAnsiStrings() = default;

// The format must hold one integer placeholder, which receives the value.
void TAnsiStrings::Error(const char* format, int value) {
  throw EListError(QString::asprintf(format, value));
}

// Assigning a list to itself has to return early, since Clear would empty the source before it is
// read. Sorting, case sensitivity and duplicate handling of a TAnsiStringList are not copied; the
// target's own settings decide where the added lines go.
void TAnsiStrings::Assign(const TAnsiStrings& source) {
  if (&source == this)
    return;
  BeginUpdate();
  try {
    Clear();
    Delimiter = source.Delimiter;
    QuoteChar = source.QuoteChar;
    NameValueSeparator = source.NameValueSeparator;
    LineBreak = source.LineBreak;
    AddStrings(source);
  } catch (...) {
    // The counter must come down on the failure path too, or the list would stay silent for good.
    // The other bulk methods follow the same pattern.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The base class stores no objects: reading gives null and PutObject discards. A descendant that
// keeps objects overrides both.
void* TAnsiStrings::GetObject(int) const {
  return nullptr;
}

// Generic replacement for descendants without their own: the object is read before Delete, because
// afterwards the index names another line.
void TAnsiStrings::Put(int index, const QByteArray& s) {
  void* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

void TAnsiStrings::PutObject(int, void*) {}

void TAnsiStrings::SetCapacity(int) {}

void TAnsiStrings::SetUpdateState(bool) {}

int TAnsiStrings::CompareStrings(const QByteArray& s1, const QByteArray& s2) const {
  return AnsiCompareText(s1, s2);
}

int TAnsiStrings::Add(const QByteArray& s) {
  const int index = GetCount();
  Insert(index, s);
  return index;
}

// Uses the index that Add reports, since a descendant may place the string elsewhere than at the
// end.
int TAnsiStrings::AddObject(const QByteArray& s, void* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TAnsiStrings::AddStrings(const TAnsiStrings& strings) {
  // Taken first: Strings may be this list.
  std::vector<std::pair<QByteArray, void*>> items;
  items.reserve(size_t(strings.GetCount()));
  for (int i = 0; i < strings.GetCount(); ++i)
    items.emplace_back(strings.Get(i), strings.GetObject(i));
  BeginUpdate();
  try {
    for (const auto& item : items)
      AddObject(item.first, item.second);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAnsiStrings::AddStrings(const std::vector<QByteArray>& strings) {
  BeginUpdate();
  try {
    for (const QByteArray& s : strings)
      Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The first line's string and object are saved up front, because the first Put overwrites them.
// Each Put is followed by PutObject so that the objects travel with their strings.
void TAnsiStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  try {
    const QByteArray string1 = Get(index1);
    void* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, string1);
    PutObject(index2, object1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Since the last line gets a LineBreak as well, a list holding one empty string gives a lone
// break, while an empty list gives empty text. SetText can therefore tell the two apart, provided
// LineBreak is a form it splits at.
QByteArray TAnsiStrings::GetText() const {
  QByteArray result;
  for (int i = 0; i < GetCount(); ++i) {
    result += Get(i);
    result += LineBreak;
  }
  return result;
}

// Linear search that returns the first match under CompareStrings, so the descendant's case rule
// applies.
int TAnsiStrings::IndexOf(const QByteArray& s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0)
      return i;
  return -1;
}

// The name ends at the first separator: "a=b=c" has the name "a". A line without a separator is
// skipped, even when the name sought is empty.
int TAnsiStrings::IndexOfName(const QByteArray& name) const {
  for (int i = 0; i < GetCount(); ++i) {
    const QByteArray s = Get(i);
    const qsizetype separator = s.indexOf(NameValueSeparator);
    if (separator >= 0 && CompareStrings(s.left(separator), name) == 0)
      return i;
  }
  return -1;
}

// Compares pointers only. Passing null finds the first line that has no object.
int TAnsiStrings::IndexOfObject(void* object) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == object)
      return i;
  return -1;
}

void TAnsiStrings::InsertObject(int index, const QByteArray& s, void* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TAnsiStrings::LoadFromFile(const QString& fileName) {
  SetText(ReadFile(fileName));
}

void TAnsiStrings::LoadFromFile(const QString& fileName, QStringConverter::Encoding encoding) {
  // Reading and decoding finish before SetText starts, so a missing file or invalid text leaves
  // the present lines as they were.
  SetText(Decode(ReadFile(fileName), encoding));
}

void TAnsiStrings::LoadFromFile(const QString& fileName, int codePage) {
  if (codePage == 1251)
    LoadFromFile(fileName);
  else
    LoadFromFile(fileName, EncodingOfCodePage(codePage));
}

void TAnsiStrings::LoadFromStream(QIODevice& stream) {
  SetText(stream.readAll());
}

void TAnsiStrings::LoadFromStream(QIODevice& stream, QStringConverter::Encoding encoding) {
  SetText(Decode(stream.readAll(), encoding));
}

// The new index counts positions after the removal, which makes it the final position of the line.
// In A B C D, moving 0 to 2 first leaves B C D, then gives B C A D.
void TAnsiStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex)
    return;
  BeginUpdate();
  try {
    const QByteArray s = Get(curIndex);
    void* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAnsiStrings::SaveToFile(const QString& fileName) const {
  WriteFile(fileName, GetText());
}

void TAnsiStrings::SaveToFile(const QString& fileName, QStringConverter::Encoding encoding) const {
  // Encoding happens before WriteFile opens and truncates the file, so text that cannot be encoded
  // leaves an existing file untouched.
  WriteFile(fileName, Encode(GetText(), encoding));
}

void TAnsiStrings::SaveToStream(QIODevice& stream) const {
  const QByteArray data = GetText();
  if (stream.write(data) != data.size())
    throw Exception(QStringLiteral("Stream write error"));
}

void TAnsiStrings::SaveToStream(QIODevice& stream, QStringConverter::Encoding encoding) const {
  const QByteArray data = Encode(GetText(), encoding);
  if (stream.write(data) != data.size())
    throw Exception(QStringLiteral("Stream write error"));
}

// Lines end at a break or at the end of the text. "a\r\nb\n\nc" gives a, b, an empty line and c.
// The pair counts as one break only in the order CR LF: "a\n\rb" gives a, an empty line and b.
void TAnsiStrings::SetText(const QByteArray& text) {
  BeginUpdate();
  try {
    Clear();
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
      qsizetype end = start;
      while (end < length && text[end] != '\r' && text[end] != '\n')
        ++end;
      Add(text.mid(start, end - start));
      // An optional CR and then an optional LF are consumed, which covers CR, LF and CR LF with
      // two tests.
      if (end < length && text[end] == '\r')
        ++end;
      if (end < length && text[end] == '\n')
        ++end;
      start = end;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// SetUpdateState runs while the counter is still 0. TAnsiStringList reports changes only at 0, so
// raising the counter first would suppress the opening OnChanging.
void TAnsiStrings::BeginUpdate() {
  if (fUpdateCount == 0)
    SetUpdateState(true);
  ++fUpdateCount;
}

// The mirror of BeginUpdate: the counter drops first, so that Changed sees 0 and fires. Nested
// pairs notify at the outermost level only, and a surplus call does nothing.
void TAnsiStrings::EndUpdate() {
  if (fUpdateCount == 0)
    return;
  --fUpdateCount;
  if (fUpdateCount == 0)
    SetUpdateState(false);
}

// Objects, delimiters and sort settings play no part in the result.
bool TAnsiStrings::Equals(const TAnsiStrings& strings) const {
  if (GetCount() != strings.GetCount())
    return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != strings.Get(i))
      return false;
  return true;
}

QByteArray TAnsiStrings::GetName(int index) const {
  const QByteArray s = Get(index);
  const qsizetype separator = s.indexOf(NameValueSeparator);
  return separator >= 0 ? s.left(separator) : QByteArray();
}

QByteArray TAnsiStrings::GetValue(const QByteArray& name) const {
  const int index = IndexOfName(name);
  return index >= 0 ? GetValueFromIndex(index) : QByteArray();
}

// A new line is first added empty and then filled by Put, so both cases share one way of composing
// the text. An empty value for an unknown name changes nothing.
void TAnsiStrings::SetValue(const QByteArray& name, const QByteArray& value) {
  int index = IndexOfName(name);
  if (!value.isEmpty()) {
    if (index < 0)
      index = Add(QByteArray());
    Put(index, name + NameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

QByteArray TAnsiStrings::GetValueFromIndex(int index) const {
  const QByteArray s = Get(index);
  const qsizetype separator = s.indexOf(NameValueSeparator);
  return separator >= 0 ? s.mid(separator + 1) : QByteArray();
}

// A negative index with a value appends a line. The new line is empty, so GetName gives an empty
// name and the result reads "=value". A negative index with an empty value does nothing.
void TAnsiStrings::SetValueFromIndex(int index, const QByteArray& value) {
  if (!value.isEmpty()) {
    if (index < 0)
      index = Add(QByteArray());
    Put(index, GetName(index) + NameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

QByteArray TAnsiStrings::JoinLines(char delimiter, char quoteChar) const {
  QList<QByteArray> lines;
  lines.reserve(GetCount());
  for (int i = 0; i < GetCount(); ++i)
    lines.append(Get(i));
  return JoinDelimited(lines, delimiter, quoteChar);
}

void TAnsiStrings::SetDelimited(const QByteArray& text, char delimiter, char quoteChar) {
  // The text is split before the list is cleared, so an exception from the split leaves the old
  // lines in place.
  const QList<QByteArray> lines = SplitDelimited(text, delimiter, quoteChar);
  BeginUpdate();
  try {
    Clear();
    for (const QByteArray& line : lines)
      Add(line);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QByteArray TAnsiStrings::DelimitedText() const {
  return JoinLines(Delimiter, QuoteChar);
}

// Reads Delimiter and QuoteChar at the time of the call, so they must be set beforehand; changing
// them later does not split the lines again.
void TAnsiStrings::SetDelimitedText(const QByteArray& text) {
  SetDelimited(text, Delimiter, QuoteChar);
}

QByteArray TAnsiStrings::CommaText() const {
  return JoinLines(',', '"');
}

void TAnsiStrings::SetCommaText(const QByteArray& text) {
  SetDelimited(text, ',', '"');
}

QByteArray TAnsiStrings::GetRandom(const QByteArray& defaultValue) const {
  const int count = GetCount();
  if (count < 1)
    return defaultValue;
  // Each thread seeds its generator once and keeps it between calls. The distribution includes
  // both ends, hence count - 1.
  thread_local std::mt19937 random(std::random_device{}());
  return Get(int(std::uniform_int_distribution<int>(0, count - 1)(random)));
}

void TAnsiStrings::Mix() {
  const int count = GetCount();
  std::mt19937 random(std::random_device{}());
  BeginUpdate();
  try {
    // With an empty list the body never runs, so no distribution with the reversed range 0 to -1
    // is built.
    for (int i = 0; i < count; ++i)
      Exchange(i, std::uniform_int_distribution<int>(0, count - 1)(random));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TAnsiStringList

TAnsiStringList::TAnsiStringList() = default;

TAnsiStringList::TAnsiStringList(bool ownsObjects, std::function<void(void*)> release)
    : fOwnsObjects(ownsObjects), fRelease(std::move(release)) {}

TAnsiStringList::~TAnsiStringList() {
  // The handlers are dropped first, so nothing reached from a release can notify them about a list
  // that is being destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  for (const TAnsiStringItem& item : fList)
    ReleaseObject(item.FObject);
}

// Needs ownership, a non-null object and a release function; if one is missing, the object is left
// alone.
void TAnsiStringList::ReleaseObject(void* object) {
  if (fOwnsObjects && object && fRelease)
    fRelease(object);
}

// The limit is exclusive. Callers pass the count for an existing item and the count plus one where
// the position just past the end is allowed.
void TAnsiStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit)
    Error("List index out of bounds (%d)", index);
}

void TAnsiStringList::CheckNotSorted() const {
  if (fSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

// Silent inside an update; EndUpdate reports the whole batch once through SetUpdateState.
void TAnsiStringList::Changed() {
  if (UpdateCount() == 0 && OnChange)
    OnChange(this);
}

void TAnsiStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging)
    OnChanging(this);
}

void TAnsiStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

QByteArray TAnsiStringList::Get(int index) const {
  CheckIndex(index, GetCount());
  return fList[size_t(index)].FString;
}

void* TAnsiStringList::GetObject(int index) const {
  CheckIndex(index, GetCount());
  return fList[size_t(index)].FObject;
}

// Refused on a sorted list because new text in a fixed place could break the order that Find
// relies on. The object stays attached.
void TAnsiStringList::Put(int index, const QByteArray& s) {
  CheckNotSorted();
  CheckIndex(index, GetCount());
  Changing();
  fList[size_t(index)].FString = s;
  Changed();
}

// Allowed on a sorted list, since the order depends on the strings alone. The former pointer is
// not passed to fRelease.
void TAnsiStringList::PutObject(int index, void* object) {
  CheckIndex(index, GetCount());
  Changing();
  fList[size_t(index)].FObject = object;
  Changed();
}

void TAnsiStringList::SetCapacity(int newCapacity) {
  // A capacity below the count would drop strings.
  if (newCapacity < GetCount())
    Error("List capacity out of bounds (%d)", newCapacity);
  if (size_t(newCapacity) > fList.capacity())
    fList.reserve(size_t(newCapacity));
  else
    fList.shrink_to_fit();
}

int TAnsiStringList::CompareStrings(const QByteArray& s1, const QByteArray& s2) const {
  return fCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

int TAnsiStringList::Add(const QByteArray& s) {
  return AddObject(s, nullptr);
}

// An unsorted list appends without looking for duplicates. On a sorted one Find supplies the index
// either way: the insertion place, or an equal string. Under dupIgnore that index is returned and
// neither string nor object is stored; under dupAccept the new string goes in before its equals.
int TAnsiStringList::AddObject(const QByteArray& s, void* object) {
  int index = GetCount();
  if (fSorted && Find(s, index)) {
    if (Duplicates == dupIgnore)
      return index;
    if (Duplicates == dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  }
  InsertItem(index, s, object);
  return index;
}

// Does no sorted check and no range check: InsertObject makes them first, and AddObject passes a
// position that already fits.
void TAnsiStringList::InsertItem(int index, const QByteArray& s, void* object) {
  Changing();
  fList.insert(fList.begin() + index, TAnsiStringItem{s, object});
  Changed();
}

// Clearing an empty list sends no notification.
void TAnsiStringList::Clear() {
  if (fList.empty())
    return;
  Changing();
  // Emptied before the objects go, so a release that looks at the list finds it empty.
  std::vector<TAnsiStringItem> items;
  items.swap(fList);
  for (const TAnsiStringItem& item : items)
    ReleaseObject(item.FObject);
  Changed();
}

void TAnsiStringList::Delete(int index) {
  CheckIndex(index, GetCount());
  Changing();
  // The pointer is saved and the item erased before the release, so a release function that looks
  // at the list no longer finds it.
  void* object = fList[size_t(index)].FObject;
  fList.erase(fList.begin() + index);
  ReleaseObject(object);
  Changed();
}

void TAnsiStringList::Exchange(int index1, int index2) {
  CheckIndex(index1, GetCount());
  CheckIndex(index2, GetCount());
  Changing();
  std::swap(fList[size_t(index1)], fList[size_t(index2)]);
  Changed();
}

int TAnsiStringList::IndexOf(const QByteArray& s) const {
  // The binary search is valid only while the list is kept in CompareStrings order; otherwise the
  // base class scans.
  if (!fSorted)
    return TAnsiStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TAnsiStringList::Insert(int index, const QByteArray& s) {
  InsertObject(index, s, nullptr);
}

void TAnsiStringList::InsertObject(int index, const QByteArray& s, void* object) {
  CheckNotSorted();
  CheckIndex(index, GetCount() + 1);
  InsertItem(index, s, object);
}

void TAnsiStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex)
    return;
  CheckNotSorted();
  CheckIndex(curIndex, GetCount());
  CheckIndex(newIndex, GetCount());
  Changing();
  TAnsiStringItem item = std::move(fList[size_t(curIndex)]);
  fList.erase(fList.begin() + curIndex);
  fList.insert(fList.begin() + newIndex, std::move(item));
  Changed();
}

// Invariant: strings before low rank below s, and strings after high rank equal or above. When
// nothing matches, low ends at the first greater string, or at the count.
bool TAnsiStringList::Find(const QByteArray& s, int& index) const {
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    // The unsigned sum cannot overflow, as an int sum could for very large indexes.
    const int mid = int((unsigned(low) + unsigned(high)) >> 1);
    const int result = CompareStrings(fList[size_t(mid)].FString, s);
    if (result < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (result == 0) {
        found = true;
        // Without dupAccept, low = mid passes high and stops the loop at this match. With
        // dupAccept the search continues left to the first equal string. For b b b the first probe
        // is 1: the result is 1 in the former case and 0 in the latter.
        if (Duplicates != dupAccept)
          low = mid;
      }
    }
  }
  index = low;
  return found;
}

// Compares through the virtual CompareStrings, so the current case setting applies, as it does in
// Find.
void TAnsiStringList::Sort() {
  CustomSort([](TAnsiStringList& list, int index1, int index2) {
    return list.CompareStrings(list.fList[size_t(index1)].FString,
                               list.fList[size_t(index2)].FString);
  });
}

// A list flagged as sorted is left alone, because another order would break Find. The indexes
// given to the comparison are current positions, and the items behind them move as the sort
// proceeds.
void TAnsiStringList::CustomSort(const std::function<int(TAnsiStringList&, int, int)>& compare) {
  if (fSorted || GetCount() < 2)
    return;
  Changing();
  QuickSort(0, GetCount() - 1, compare);
  Changed();
}

void TAnsiStringList::QuickSort(int l, int r,
                                const std::function<int(TAnsiStringList&, int, int)>& compare) {
  // Hoare partitioning around the middle item, which moves with the swaps. The scans are
  // bounded, so a comparison that contradicts itself misorders but stays inside the list;
  // the smaller part recurses, the larger one loops.
  while (l < r) {
    // Example with 3 1 2: the pivot is index 1. The left scan stops at 3, the right scan at 1, and
    // the swap gives 1 3 2 with the pivot now at index 0. The loop goes on with 3 2, and one more
    // swap gives 1 2 3.
    int i = l;
    int j = r;
    int pivot = int((unsigned(l) + unsigned(r)) >> 1);
    do {
      while (i < r && compare(*this, i, pivot) < 0)
        ++i;
      while (j > l && compare(*this, j, pivot) > 0)
        --j;
      if (i <= j) {
        if (i != j)
          std::swap(fList[size_t(i)], fList[size_t(j)]);
        // The comparison takes positions, not values, so the pivot index has to follow its item
        // when a swap moves it.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // Recursing only into the smaller part halves the range at least, which keeps the recursion
    // depth logarithmic even for bad partitions.
    if (j - l < r - i) {
      if (l < j)
        QuickSort(l, j, compare);
      l = i;
    } else {
      if (i < r)
        QuickSort(i, r, compare);
      r = j;
    }
  }
}

void TAnsiStringList::SetSorted(bool value) {
  if (fSorted == value)
    return;
  if (value)
    Sort();
  // Set after sorting, because CustomSort returns at once when the flag is already on.
  fSorted = value;
}

// The flag goes off and on again because SetSorted ignores an unchanged value. Strings that become
// equal under the new rule stay in the list; Duplicates is consulted only when adding.
void TAnsiStringList::SetCaseSensitive(bool value) {
  if (fCaseSensitive == value)
    return;
  fCaseSensitive = value;
  if (fSorted) {
    SetSorted(false);
    SetSorted(true);
  }
}
