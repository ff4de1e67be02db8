#include "AnsiStrings.h"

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
  thread_local const QCollator sensitive = MakeCollator(Qt::CaseSensitive);
  thread_local const QCollator insensitive = MakeCollator(Qt::CaseInsensitive);
  return caseSensitive ? sensitive : insensitive;
}

const std::array<unsigned char, 256>& UpperTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> result{};
    for (int b = 0; b < 256; ++b) {
      result[size_t(b)] = static_cast<unsigned char>(b);
      const char byte = char(b);
      const QString upper = Win1251ToString(QByteArrayView(&byte, 1)).toUpper();
      QByteArray encoded;
      if (b != 0 && upper.size() == 1 && TryStringToWin1251(upper, encoded) && encoded.size() == 1)
        result[size_t(b)] = static_cast<unsigned char>(encoded[0]);
    }
    return result;
  }();
  return table;
}

int CompareBytes(QByteArrayView s1, QByteArrayView s2) {
  const qsizetype common = std::min(s1.size(), s2.size());
  if (common > 0) {
    const int result = std::memcmp(s1.data(), s2.data(), size_t(common));
    if (result != 0)
      return result < 0 ? -1 : 1;
  }
  return s1.size() < s2.size() ? -1 : s1.size() > s2.size() ? 1 : 0;
}

int Sign(int value) {
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

bool IsBlank(char ch) {
  return ch != 0 && static_cast<unsigned char>(ch) <= ' ';
}

QStringConverter::Encoding EncodingOfCodePage(int CodePage) {
  switch (CodePage) {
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
    throw EConvertError(QStringLiteral("Code page %1 is not supported").arg(CodePage));
  }
}

QByteArray ReadFile(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
  return file.readAll();
}

void WriteFile(const QString& FileName, const QByteArray& Data) {
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
  if (file.write(Data) != Data.size() || !file.flush())
    throw Exception(
        QStringLiteral("Cannot write to file \"%1\". %2").arg(FileName, file.errorString()));
}

QByteArray Decode(const QByteArray& Data, QStringConverter::Encoding Encoding) {
  // The initial byte-order mark is dropped by the decoder.
  QStringDecoder decoder(Encoding);
  const QString text = decoder.decode(Data);
  if (decoder.hasError())
    throw EConvertError(QStringLiteral("The text is not valid in its encoding"));
  return StringToWin1251(text);
}

QByteArray Encode(const QByteArray& Text, QStringConverter::Encoding Encoding) {
  QStringEncoder encoder(Encoding, QStringConverter::Flag::WriteBom);
  QByteArray data = encoder.encode(Win1251ToString(Text));
  if (encoder.hasError())
    throw EConvertError(QStringLiteral("The text cannot be written in the encoding"));
  return data;
}

} // namespace

int AnsiCompareStr(QByteArrayView S1, QByteArrayView S2) {
  if (S1 == S2)
    return 0;
  const int result = Collator(true).compare(Win1251ToString(S1), Win1251ToString(S2));
  return result != 0 ? Sign(result) : CompareBytes(S1, S2);
}

int AnsiCompareText(QByteArrayView S1, QByteArrayView S2) {
  if (S1 == S2)
    return 0;
  const int result = Collator(false).compare(Win1251ToString(S1), Win1251ToString(S2));
  return result != 0 ? Sign(result) : CompareBytes(AnsiUpperCase(S1), AnsiUpperCase(S2));
}

QByteArray AnsiUpperCase(QByteArrayView S) {
  const auto& table = UpperTable();
  QByteArray result(S.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < S.size(); ++i)
    result[i] = char(table[static_cast<unsigned char>(S[i])]);
  return result;
}

// ---------------------------------------------------------------------------------------------
// TAnsiStringsEnumerator

QByteArray TAnsiStringsEnumerator::GetCurrent() const {
  return fStrings.Get(fIndex);
}

bool TAnsiStringsEnumerator::MoveNext() {
  if (fIndex >= fStrings.GetCount() - 1)
    return false;
  ++fIndex;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TAnsiStrings

TAnsiStrings::~TAnsiStrings() = default;

void TAnsiStrings::Error(const char* Format, int Value) {
  throw EListError(QString::asprintf(Format, Value));
}

void TAnsiStrings::Assign(const TAnsiStrings& Source) {
  if (&Source == this)
    return;
  BeginUpdate();
  try {
    Clear();
    Delimiter = Source.Delimiter;
    QuoteChar = Source.QuoteChar;
    NameValueSeparator = Source.NameValueSeparator;
    LineBreak = Source.LineBreak;
    AddStrings(Source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void* TAnsiStrings::GetObject(int) const {
  return nullptr;
}

void TAnsiStrings::Put(int Index, const QByteArray& S) {
  void* object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

void TAnsiStrings::PutObject(int, void*) {}

void TAnsiStrings::SetCapacity(int) {}

void TAnsiStrings::SetUpdateState(bool) {}

int TAnsiStrings::CompareStrings(const QByteArray& S1, const QByteArray& S2) const {
  return AnsiCompareText(S1, S2);
}

int TAnsiStrings::Add(const QByteArray& S) {
  const int index = GetCount();
  Insert(index, S);
  return index;
}

int TAnsiStrings::AddObject(const QByteArray& S, void* AObject) {
  const int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TAnsiStrings::AddStrings(const TAnsiStrings& Strings) {
  // Taken first: Strings may be this list.
  std::vector<std::pair<QByteArray, void*>> items;
  items.reserve(size_t(Strings.GetCount()));
  for (int i = 0; i < Strings.GetCount(); ++i)
    items.emplace_back(Strings.Get(i), Strings.GetObject(i));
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

void TAnsiStrings::AddStrings(const std::vector<QByteArray>& Strings) {
  BeginUpdate();
  try {
    for (const QByteArray& s : Strings)
      Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAnsiStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  try {
    const QByteArray string1 = Get(Index1);
    void* object1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, string1);
    PutObject(Index2, object1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QByteArray TAnsiStrings::GetText() const {
  QByteArray result;
  for (int i = 0; i < GetCount(); ++i) {
    result += Get(i);
    result += LineBreak;
  }
  return result;
}

int TAnsiStrings::IndexOf(const QByteArray& S) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), S) == 0)
      return i;
  return -1;
}

int TAnsiStrings::IndexOfName(const QByteArray& Name) const {
  for (int i = 0; i < GetCount(); ++i) {
    const QByteArray s = Get(i);
    const qsizetype separator = s.indexOf(NameValueSeparator);
    if (separator >= 0 && CompareStrings(s.left(separator), Name) == 0)
      return i;
  }
  return -1;
}

int TAnsiStrings::IndexOfObject(void* AObject) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == AObject)
      return i;
  return -1;
}

void TAnsiStrings::InsertObject(int Index, const QByteArray& S, void* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TAnsiStrings::LoadFromFile(const QString& FileName) {
  SetText(ReadFile(FileName));
}

void TAnsiStrings::LoadFromFile(const QString& FileName, QStringConverter::Encoding Encoding) {
  SetText(Decode(ReadFile(FileName), Encoding));
}

void TAnsiStrings::LoadFromFile(const QString& FileName, int CodePage) {
  if (CodePage == 1251)
    LoadFromFile(FileName);
  else
    LoadFromFile(FileName, EncodingOfCodePage(CodePage));
}

void TAnsiStrings::LoadFromStream(QIODevice& Stream) {
  SetText(Stream.readAll());
}

void TAnsiStrings::LoadFromStream(QIODevice& Stream, QStringConverter::Encoding Encoding) {
  SetText(Decode(Stream.readAll(), Encoding));
}

void TAnsiStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  BeginUpdate();
  try {
    const QByteArray s = Get(CurIndex);
    void* object = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAnsiStrings::SaveToFile(const QString& FileName) const {
  WriteFile(FileName, GetText());
}

void TAnsiStrings::SaveToFile(const QString& FileName, QStringConverter::Encoding Encoding) const {
  WriteFile(FileName, Encode(GetText(), Encoding));
}

void TAnsiStrings::SaveToStream(QIODevice& Stream) const {
  const QByteArray data = GetText();
  if (Stream.write(data) != data.size())
    throw Exception(QStringLiteral("Stream write error"));
}

void TAnsiStrings::SaveToStream(QIODevice& Stream, QStringConverter::Encoding Encoding) const {
  const QByteArray data = Encode(GetText(), Encoding);
  if (Stream.write(data) != data.size())
    throw Exception(QStringLiteral("Stream write error"));
}

void TAnsiStrings::SetText(const QByteArray& Text) {
  BeginUpdate();
  try {
    Clear();
    const qsizetype length = Text.size();
    qsizetype start = 0;
    while (start < length) {
      qsizetype end = start;
      while (end < length && Text[end] != '\r' && Text[end] != '\n')
        ++end;
      Add(Text.mid(start, end - start));
      if (end < length && Text[end] == '\r')
        ++end;
      if (end < length && Text[end] == '\n')
        ++end;
      start = end;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAnsiStrings::BeginUpdate() {
  if (fUpdateCount == 0)
    SetUpdateState(true);
  ++fUpdateCount;
}

void TAnsiStrings::EndUpdate() {
  if (fUpdateCount == 0)
    return;
  --fUpdateCount;
  if (fUpdateCount == 0)
    SetUpdateState(false);
}

bool TAnsiStrings::Equals(const TAnsiStrings& Strings) const {
  if (GetCount() != Strings.GetCount())
    return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != Strings.Get(i))
      return false;
  return true;
}

QByteArray TAnsiStrings::GetName(int Index) const {
  const QByteArray s = Get(Index);
  const qsizetype separator = s.indexOf(NameValueSeparator);
  return separator >= 0 ? s.left(separator) : QByteArray();
}

QByteArray TAnsiStrings::GetValue(const QByteArray& Name) const {
  const int index = IndexOfName(Name);
  return index >= 0 ? GetValueFromIndex(index) : QByteArray();
}

void TAnsiStrings::SetValue(const QByteArray& Name, const QByteArray& Value) {
  int index = IndexOfName(Name);
  if (!Value.isEmpty()) {
    if (index < 0)
      index = Add(QByteArray());
    Put(index, Name + NameValueSeparator + Value);
  } else if (index >= 0) {
    Delete(index);
  }
}

QByteArray TAnsiStrings::GetValueFromIndex(int Index) const {
  const QByteArray s = Get(Index);
  const qsizetype separator = s.indexOf(NameValueSeparator);
  return separator >= 0 ? s.mid(separator + 1) : QByteArray();
}

void TAnsiStrings::SetValueFromIndex(int Index, const QByteArray& Value) {
  if (!Value.isEmpty()) {
    if (Index < 0)
      Index = Add(QByteArray());
    Put(Index, GetName(Index) + NameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

QByteArray TAnsiStrings::JoinDelimited(char Delimiter, char Quote) const {
  if (GetCount() == 1 && Get(0).isEmpty())
    return QByteArray(2, Quote);
  QByteArray result;
  for (int i = 0; i < GetCount(); ++i) {
    const QByteArray line = Get(i);
    if (i > 0)
      result += Delimiter;
    const bool quote = std::any_of(line.begin(), line.end(), [&](char ch) {
      return ch == Quote || ch == Delimiter || static_cast<unsigned char>(ch) <= ' ';
    });
    if (!quote) {
      result += line;
      continue;
    }
    result += Quote;
    for (char ch : line) {
      result += ch;
      if (ch == Quote)
        result += ch;
    }
    result += Quote;
  }
  return result;
}

void TAnsiStrings::SplitDelimited(const QByteArray& Text, char Delimiter, char Quote) {
  BeginUpdate();
  try {
    Clear();
    const qsizetype length = Text.size();
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
      while (pos < length && IsBlank(Text[pos]))
        ++pos;
    };
    skipBlanks();
    while (pos < length) {
      QByteArray item;
      if (Text[pos] == Quote) {
        // A doubled quote stands for one; a missing closing quote takes the rest.
        ++pos;
        while (pos < length) {
          if (Text[pos] == Quote) {
            if (pos + 1 < length && Text[pos + 1] == Quote) {
              item += Quote;
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          item += Text[pos++];
        }
      } else {
        const qsizetype start = pos;
        while (pos < length && !IsBlank(Text[pos]) && Text[pos] != 0 && Text[pos] != Delimiter)
          ++pos;
        item = Text.mid(start, pos - start);
      }
      Add(item);
      skipBlanks();
      if (pos < length && Text[pos] == Delimiter) {
        if (pos + 1 == length)
          Add(QByteArray()); // a trailing delimiter ends with an empty line
        ++pos;
        skipBlanks();
      } else if (pos < length && Text[pos] == 0) {
        ++pos; // a zero byte separates like a blank
        skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QByteArray TAnsiStrings::DelimitedText() const {
  return JoinDelimited(Delimiter, QuoteChar);
}

void TAnsiStrings::SetDelimitedText(const QByteArray& Text) {
  SplitDelimited(Text, Delimiter, QuoteChar);
}

QByteArray TAnsiStrings::CommaText() const {
  return JoinDelimited(',', '"');
}

void TAnsiStrings::SetCommaText(const QByteArray& Text) {
  SplitDelimited(Text, ',', '"');
}

QByteArray TAnsiStrings::GetRandom(const QByteArray& Default) const {
  const int count = GetCount();
  if (count < 1)
    return Default;
  thread_local std::mt19937 random(std::random_device{}());
  return Get(int(std::uniform_int_distribution<int>(0, count - 1)(random)));
}

void TAnsiStrings::Mix() {
  const int count = GetCount();
  std::mt19937 random(std::random_device{}());
  BeginUpdate();
  try {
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

TAnsiStringList::TAnsiStringList(bool OwnsObjects, std::function<void(void*)> Release)
    : fOwnsObjects(OwnsObjects), fRelease(std::move(Release)) {}

TAnsiStringList::~TAnsiStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  for (const TAnsiStringItem& item : fList)
    ReleaseObject(item.FObject);
}

void TAnsiStringList::ReleaseObject(void* AObject) {
  if (fOwnsObjects && AObject && fRelease)
    fRelease(AObject);
}

void TAnsiStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit)
    Error("List index out of bounds (%d)", Index);
}

void TAnsiStringList::CheckNotSorted() const {
  if (fSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TAnsiStringList::Changed() {
  if (UpdateCount() == 0 && OnChange)
    OnChange(this);
}

void TAnsiStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging)
    OnChanging(this);
}

void TAnsiStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

QByteArray TAnsiStringList::Get(int Index) const {
  CheckIndex(Index, GetCount());
  return fList[size_t(Index)].FString;
}

void* TAnsiStringList::GetObject(int Index) const {
  CheckIndex(Index, GetCount());
  return fList[size_t(Index)].FObject;
}

void TAnsiStringList::Put(int Index, const QByteArray& S) {
  CheckNotSorted();
  CheckIndex(Index, GetCount());
  Changing();
  fList[size_t(Index)].FString = S;
  Changed();
}

void TAnsiStringList::PutObject(int Index, void* AObject) {
  CheckIndex(Index, GetCount());
  Changing();
  fList[size_t(Index)].FObject = AObject;
  Changed();
}

void TAnsiStringList::SetCapacity(int NewCapacity) {
  // A capacity below the count would drop strings.
  if (NewCapacity < GetCount())
    Error("List capacity out of bounds (%d)", NewCapacity);
  if (size_t(NewCapacity) > fList.capacity())
    fList.reserve(size_t(NewCapacity));
  else
    fList.shrink_to_fit();
}

int TAnsiStringList::CompareStrings(const QByteArray& S1, const QByteArray& S2) const {
  return fCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

int TAnsiStringList::Add(const QByteArray& S) {
  return AddObject(S, nullptr);
}

int TAnsiStringList::AddObject(const QByteArray& S, void* AObject) {
  int index = GetCount();
  if (fSorted && Find(S, index)) {
    if (Duplicates == dupIgnore)
      return index;
    if (Duplicates == dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  }
  InsertItem(index, S, AObject);
  return index;
}

void TAnsiStringList::InsertItem(int Index, const QByteArray& S, void* AObject) {
  Changing();
  fList.insert(fList.begin() + Index, TAnsiStringItem{S, AObject});
  Changed();
}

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

void TAnsiStringList::Delete(int Index) {
  CheckIndex(Index, GetCount());
  Changing();
  void* object = fList[size_t(Index)].FObject;
  fList.erase(fList.begin() + Index);
  ReleaseObject(object);
  Changed();
}

void TAnsiStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, GetCount());
  CheckIndex(Index2, GetCount());
  Changing();
  std::swap(fList[size_t(Index1)], fList[size_t(Index2)]);
  Changed();
}

int TAnsiStringList::IndexOf(const QByteArray& S) const {
  if (!fSorted)
    return TAnsiStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

void TAnsiStringList::Insert(int Index, const QByteArray& S) {
  InsertObject(Index, S, nullptr);
}

void TAnsiStringList::InsertObject(int Index, const QByteArray& S, void* AObject) {
  CheckNotSorted();
  CheckIndex(Index, GetCount() + 1);
  InsertItem(Index, S, AObject);
}

void TAnsiStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  CheckNotSorted();
  CheckIndex(CurIndex, GetCount());
  CheckIndex(NewIndex, GetCount());
  Changing();
  TAnsiStringItem item = std::move(fList[size_t(CurIndex)]);
  fList.erase(fList.begin() + CurIndex);
  fList.insert(fList.begin() + NewIndex, std::move(item));
  Changed();
}

bool TAnsiStringList::Find(const QByteArray& S, int& Index) const {
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int mid = int((unsigned(low) + unsigned(high)) >> 1);
    const int result = CompareStrings(fList[size_t(mid)].FString, S);
    if (result < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (result == 0) {
        found = true;
        if (Duplicates != dupAccept)
          low = mid;
      }
    }
  }
  Index = low;
  return found;
}

void TAnsiStringList::Sort() {
  CustomSort([](TAnsiStringList& list, int index1, int index2) {
    return list.CompareStrings(list.fList[size_t(index1)].FString,
                               list.fList[size_t(index2)].FString);
  });
}

void TAnsiStringList::CustomSort(const std::function<int(TAnsiStringList&, int, int)>& Compare) {
  if (fSorted || GetCount() < 2)
    return;
  Changing();
  QuickSort(0, GetCount() - 1, Compare);
  Changed();
}

void TAnsiStringList::QuickSort(int L, int R,
                                const std::function<int(TAnsiStringList&, int, int)>& Compare) {
  // Hoare partitioning around the middle item, which moves with the swaps. The scans are
  // bounded, so a comparison that contradicts itself misorders but stays inside the list;
  // the smaller part recurses, the larger one loops.
  while (L < R) {
    int i = L;
    int j = R;
    int pivot = int((unsigned(L) + unsigned(R)) >> 1);
    do {
      while (i < R && Compare(*this, i, pivot) < 0)
        ++i;
      while (j > L && Compare(*this, j, pivot) > 0)
        --j;
      if (i <= j) {
        if (i != j)
          std::swap(fList[size_t(i)], fList[size_t(j)]);
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j)
        QuickSort(L, j, Compare);
      L = i;
    } else {
      if (i < R)
        QuickSort(i, R, Compare);
      R = j;
    }
  }
}

void TAnsiStringList::SetSorted(bool Value) {
  if (fSorted == Value)
    return;
  if (Value)
    Sort();
  fSorted = Value;
}

void TAnsiStringList::SetCaseSensitive(bool Value) {
  if (fCaseSensitive == Value)
    return;
  fCaseSensitive = Value;
  if (fSorted) {
    SetSorted(false);
    SetSorted(true);
  }
}
