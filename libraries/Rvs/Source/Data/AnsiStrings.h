#pragma once
// Lists of 8-bit strings (Windows-1251 bytes as they come from the trading system), each with
// an attached object pointer: indexed access, name=value lines, text and file load and save,
// sorting, binary search and change notification, without conversion to UTF-16.
//
// Strings compare through one fixed Windows-1251 collation (the Russian rules of the Unicode
// collation algorithm: Cyrillic letters before Latin ones, lower case before upper case),
// never through the process locale, so an order computed on one machine is the order on
// every other.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <functional>
#include <vector>

#include "Platform/Rtl/StringList.h" // TDuplicates

class QIODevice;

// Compare two Windows-1251 strings by the fixed collation: negative, zero or positive.
// Strings that the collation ranks equal are ordered by their bytes, so AnsiCompareStr gives
// zero only for equal strings, and AnsiCompareText only for strings equal after upper-casing.
int AnsiCompareStr(QByteArrayView s1, QByteArrayView s2);
int AnsiCompareText(QByteArrayView s1, QByteArrayView s2);
// The Windows-1251 upper-case form of the bytes (a byte whose upper-case letter the code page
// cannot hold stays as it is).
QByteArray AnsiUpperCase(QByteArrayView s);

class TAnsiStrings;
using TNotifyEvent = std::function<void(TAnsiStrings* sender)>;

class TAnsiStringsEnumerator {
 public:
  explicit TAnsiStringsEnumerator(const TAnsiStrings& strings) : fStrings(strings) {}
  QByteArray GetCurrent() const;
  QByteArray Current() const { return GetCurrent(); }
  bool MoveNext();

 private:
  const TAnsiStrings& fStrings;
  int fIndex = -1;
};

// The common interface of 8-bit string lists. Descendants hold the strings.
class TAnsiStrings {
 public:
  TAnsiStrings() = default;
  virtual ~TAnsiStrings();
  TAnsiStrings(const TAnsiStrings&) = delete;
  TAnsiStrings& operator=(const TAnsiStrings&) = delete;

  // Takes Source's delimiters and lines (with their objects).
  virtual void Assign(const TAnsiStrings& source);

  virtual QByteArray Get(int index) const = 0;
  virtual void* GetObject(int index) const;
  virtual int GetCount() const = 0;
  virtual void Put(int index, const QByteArray& s);
  virtual void PutObject(int index, void* object);
  virtual void SetCapacity(int newCapacity);
  // Called when the update counter leaves and returns to 0.
  virtual void SetUpdateState(bool updating);
  // Case-insensitive collation order.
  virtual int CompareStrings(const QByteArray& s1, const QByteArray& s2) const;

  virtual int Add(const QByteArray& s);
  virtual int AddObject(const QByteArray& s, void* object);
  virtual void AddStrings(const TAnsiStrings& strings);
  virtual void AddStrings(const std::vector<QByteArray>& strings);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2);
  // Every line followed by LineBreak.
  virtual QByteArray GetText() const;
  virtual int IndexOf(const QByteArray& s) const;
  virtual int IndexOfName(const QByteArray& name) const;
  virtual int IndexOfObject(void* object) const;
  virtual void Insert(int index, const QByteArray& s) = 0;
  virtual void InsertObject(int index, const QByteArray& s, void* object);
  // The file's bytes as they stand.
  virtual void LoadFromFile(const QString& fileName);
  // Text in Encoding (its byte-order mark skipped), converted to Windows-1251; a character
  // the code page cannot hold raises EConvertError.
  virtual void LoadFromFile(const QString& fileName, QStringConverter::Encoding encoding);
  // Code pages 1251 (bytes as they stand), 65001, 1200, 1201, 12000, 12001 and 28591.
  virtual void LoadFromFile(const QString& fileName, int codePage);
  virtual void LoadFromStream(QIODevice& stream);
  virtual void LoadFromStream(QIODevice& stream, QStringConverter::Encoding encoding);
  virtual void Move(int curIndex, int newIndex);
  virtual void SaveToFile(const QString& fileName) const;
  // Text converted to Encoding, with a byte-order mark for the Unicode encodings.
  virtual void SaveToFile(const QString& fileName, QStringConverter::Encoding encoding) const;
  virtual void SaveToStream(QIODevice& stream) const;
  virtual void SaveToStream(QIODevice& stream, QStringConverter::Encoding encoding) const;
  // Splits at CR, LF and CR LF; a final line break starts no further line.
  virtual void SetText(const QByteArray& text);

  int Count() const { return GetCount(); }
  QByteArray operator[](int index) const { return Get(index); }
  QByteArray Strings(int index) const { return Get(index); }
  void* Objects(int index) const { return GetObject(index); }

  int Append(const QByteArray& s) { return Add(s); }
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }
  // Same count and the same bytes in the same order.
  bool Equals(const TAnsiStrings& strings) const;
  TAnsiStringsEnumerator GetEnumerator() const { return TAnsiStringsEnumerator(*this); }

  // Name=value lines. A line without the separator has no name and an empty value.
  QByteArray GetName(int index) const;
  QByteArray GetValue(const QByteArray& name) const;
  // Replaces the value of the first line named Name, or adds such a line; an empty value
  // deletes the line.
  void SetValue(const QByteArray& name, const QByteArray& value);
  QByteArray GetValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const QByteArray& value);

  // Lines joined by Delimiter; a line holding the quote, the delimiter, a control character
  // or a blank is quoted, with the quote doubled. Setting reads that form back; outside
  // quotes, blanks and control characters also separate lines, and the text ends at its
  // first NUL. CommaText is the same with ',' and '"'.
  QByteArray DelimitedText() const;
  void SetDelimitedText(const QByteArray& text);
  QByteArray CommaText() const;
  void SetCommaText(const QByteArray& text);

  // The string at a random position, or Default when the list is empty.
  QByteArray GetRandom(const QByteArray& defaultValue = QByteArray()) const;
  // Shuffles the lines in place, each keeping its object.
  void Mix();

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';
  QByteArray LineBreak = QByteArrayLiteral("\n");

 protected:
  [[noreturn]] static void Error(const char* format, int value);

 private:
  QByteArray JoinLines(char delimiter, char quoteChar) const;
  // Replaces the lines by those of a delimited text.
  void SetDelimited(const QByteArray& text, char delimiter, char quoteChar);

  int fUpdateCount = 0;
};

// The standard 8-bit string list: an array of lines with objects, optionally kept sorted.
class TAnsiStringList : public TAnsiStrings {
 public:
  TAnsiStringList();
  // With OwnsObjects, an object that leaves the list (Delete, Clear, destruction) is passed
  // to Release; a nil object is skipped.
  explicit TAnsiStringList(bool ownsObjects, std::function<void(void*)> release = {});
  ~TAnsiStringList() override;

  QByteArray Get(int index) const override;
  void* GetObject(int index) const override;
  int GetCount() const override { return int(fList.size()); }
  // Not allowed on a sorted list.
  void Put(int index, const QByteArray& s) override;
  void PutObject(int index, void* object) override;
  // Below Count raises "List capacity out of bounds (%d)".
  void SetCapacity(int newCapacity) override;
  int Capacity() const { return int(fList.capacity()); }
  void SetUpdateState(bool updating) override;
  // Collation order, case-sensitive when CaseSensitive is set.
  int CompareStrings(const QByteArray& s1, const QByteArray& s2) const override;

  // On a sorted list: at the place Find gives, with Duplicates deciding for an equal string.
  int Add(const QByteArray& s) override;
  int AddObject(const QByteArray& s, void* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const QByteArray& s) const override;
  // Not allowed on a sorted list.
  void Insert(int index, const QByteArray& s) override;
  void InsertObject(int index, const QByteArray& s, void* object) override;
  // Not allowed on a sorted list; the object moves with its string and is not released.
  void Move(int curIndex, int newIndex) override;

  // Binary search of a sorted list. When found, Index is the first equal string (any equal
  // one when duplicates are accepted); otherwise the insertion position.
  virtual bool Find(const QByteArray& s, int& index) const;
  virtual void Sort();
  // Orders the list by Compare(List, Index1, Index2); nothing on a sorted list or one of
  // fewer than two strings. Not stable.
  virtual void CustomSort(const std::function<int(TAnsiStringList&, int, int)>& compare);

  bool Sorted() const { return fSorted; }
  // Switching on sorts the list first; switching off only clears the flag.
  void SetSorted(bool value);
  bool CaseSensitive() const { return fCaseSensitive; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool value);
  TDuplicates Duplicates = dupIgnore;
  bool OwnsObjects() const { return fOwnsObjects; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int index, const QByteArray& s, void* object);

 private:
  struct TAnsiStringItem {
    QByteArray FString;
    void* FObject = nullptr;
  };
  void CheckIndex(int index, int limit) const;
  void CheckNotSorted() const;
  void ReleaseObject(void* object);
  void QuickSort(int l, int r, const std::function<int(TAnsiStringList&, int, int)>& compare);

  std::vector<TAnsiStringItem> fList;
  bool fSorted = false;
  bool fCaseSensitive = false;
  bool fOwnsObjects = false;
  std::function<void(void*)> fRelease;
};
