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
int AnsiCompareStr(QByteArrayView S1, QByteArrayView S2);
int AnsiCompareText(QByteArrayView S1, QByteArrayView S2);
// The Windows-1251 upper-case form of the bytes (a byte whose upper-case letter the code page
// cannot hold stays as it is).
QByteArray AnsiUpperCase(QByteArrayView S);

class TAnsiStrings;
using TNotifyEvent = std::function<void(TAnsiStrings* Sender)>;

class TAnsiStringsEnumerator {
 public:
  explicit TAnsiStringsEnumerator(const TAnsiStrings& Strings) : fStrings(Strings) {}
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
  virtual void Assign(const TAnsiStrings& Source);

  virtual QByteArray Get(int Index) const = 0;
  virtual void* GetObject(int Index) const;
  virtual int GetCount() const = 0;
  virtual void Put(int Index, const QByteArray& S);
  virtual void PutObject(int Index, void* AObject);
  virtual void SetCapacity(int NewCapacity);
  // Called when the update counter leaves and returns to 0.
  virtual void SetUpdateState(bool Updating);
  // Case-insensitive collation order.
  virtual int CompareStrings(const QByteArray& S1, const QByteArray& S2) const;

  virtual int Add(const QByteArray& S);
  virtual int AddObject(const QByteArray& S, void* AObject);
  virtual void AddStrings(const TAnsiStrings& Strings);
  virtual void AddStrings(const std::vector<QByteArray>& Strings);
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual void Exchange(int Index1, int Index2);
  // Every line followed by LineBreak.
  virtual QByteArray GetText() const;
  virtual int IndexOf(const QByteArray& S) const;
  virtual int IndexOfName(const QByteArray& Name) const;
  virtual int IndexOfObject(void* AObject) const;
  virtual void Insert(int Index, const QByteArray& S) = 0;
  virtual void InsertObject(int Index, const QByteArray& S, void* AObject);
  // The file's bytes as they stand.
  virtual void LoadFromFile(const QString& FileName);
  // Text in Encoding (its byte-order mark skipped), converted to Windows-1251; a character
  // the code page cannot hold raises EConvertError.
  virtual void LoadFromFile(const QString& FileName, QStringConverter::Encoding Encoding);
  // Code pages 1251 (bytes as they stand), 65001, 1200, 1201, 12000, 12001 and 28591.
  virtual void LoadFromFile(const QString& FileName, int CodePage);
  virtual void LoadFromStream(QIODevice& Stream);
  virtual void LoadFromStream(QIODevice& Stream, QStringConverter::Encoding Encoding);
  virtual void Move(int CurIndex, int NewIndex);
  virtual void SaveToFile(const QString& FileName) const;
  // Text converted to Encoding, with a byte-order mark for the Unicode encodings.
  virtual void SaveToFile(const QString& FileName, QStringConverter::Encoding Encoding) const;
  virtual void SaveToStream(QIODevice& Stream) const;
  virtual void SaveToStream(QIODevice& Stream, QStringConverter::Encoding Encoding) const;
  // Splits at CR, LF and CR LF; a final line break starts no further line.
  virtual void SetText(const QByteArray& Text);

  int Count() const { return GetCount(); }
  QByteArray operator[](int Index) const { return Get(Index); }
  QByteArray Strings(int Index) const { return Get(Index); }
  void* Objects(int Index) const { return GetObject(Index); }

  int Append(const QByteArray& S) { return Add(S); }
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }
  // Same count and the same bytes in the same order.
  bool Equals(const TAnsiStrings& Strings) const;
  TAnsiStringsEnumerator GetEnumerator() const { return TAnsiStringsEnumerator(*this); }

  // Name=value lines. A line without the separator has no name and an empty value.
  QByteArray GetName(int Index) const;
  QByteArray GetValue(const QByteArray& Name) const;
  // Replaces the value of the first line named Name, or adds such a line; an empty value
  // deletes the line.
  void SetValue(const QByteArray& Name, const QByteArray& Value);
  QByteArray GetValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const QByteArray& Value);

  // Lines joined by Delimiter; a line holding the quote, the delimiter, a control character
  // or a blank is quoted, with the quote doubled. Setting reads that form back.
  QByteArray DelimitedText() const;
  void SetDelimitedText(const QByteArray& Text);
  QByteArray CommaText() const;
  void SetCommaText(const QByteArray& Text);

  // The string at a random position, or Default when the list is empty.
  QByteArray GetRandom(const QByteArray& Default = QByteArray()) const;
  // Shuffles the lines in place, each keeping its object.
  void Mix();

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';
  QByteArray LineBreak = QByteArrayLiteral("\n");

 protected:
  [[noreturn]] static void Error(const char* Format, int Value);

 private:
  QByteArray JoinDelimited(char Delimiter, char Quote) const;
  void SplitDelimited(const QByteArray& Text, char Delimiter, char Quote);

  int fUpdateCount = 0;
};

// The standard 8-bit string list: an array of lines with objects, optionally kept sorted.
class TAnsiStringList : public TAnsiStrings {
 public:
  TAnsiStringList();
  // With OwnsObjects, an object that leaves the list (Delete, Clear, destruction) is passed
  // to Release; a nil object is skipped.
  explicit TAnsiStringList(bool OwnsObjects, std::function<void(void*)> Release = {});
  ~TAnsiStringList() override;

  QByteArray Get(int Index) const override;
  void* GetObject(int Index) const override;
  int GetCount() const override { return int(fList.size()); }
  // Not allowed on a sorted list.
  void Put(int Index, const QByteArray& S) override;
  void PutObject(int Index, void* AObject) override;
  // Below Count raises "List capacity out of bounds (%d)".
  void SetCapacity(int NewCapacity) override;
  int Capacity() const { return int(fList.capacity()); }
  void SetUpdateState(bool Updating) override;
  // Collation order, case-sensitive when CaseSensitive is set.
  int CompareStrings(const QByteArray& S1, const QByteArray& S2) const override;

  // On a sorted list: at the place Find gives, with Duplicates deciding for an equal string.
  int Add(const QByteArray& S) override;
  int AddObject(const QByteArray& S, void* AObject) override;
  void Clear() override;
  void Delete(int Index) override;
  void Exchange(int Index1, int Index2) override;
  int IndexOf(const QByteArray& S) const override;
  // Not allowed on a sorted list.
  void Insert(int Index, const QByteArray& S) override;
  void InsertObject(int Index, const QByteArray& S, void* AObject) override;
  // Not allowed on a sorted list; the object moves with its string and is not released.
  void Move(int CurIndex, int NewIndex) override;

  // Binary search of a sorted list. When found, Index is the first equal string (any equal
  // one when duplicates are accepted); otherwise the insertion position.
  virtual bool Find(const QByteArray& S, int& Index) const;
  virtual void Sort();
  // Orders the list by Compare(List, Index1, Index2); nothing on a sorted list or one of
  // fewer than two strings. Not stable.
  virtual void CustomSort(const std::function<int(TAnsiStringList&, int, int)>& Compare);

  bool Sorted() const { return fSorted; }
  // Switching on sorts the list first; switching off only clears the flag.
  void SetSorted(bool Value);
  bool CaseSensitive() const { return fCaseSensitive; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool Value);
  TDuplicates Duplicates = dupIgnore;
  bool OwnsObjects() const { return fOwnsObjects; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int Index, const QByteArray& S, void* AObject);

 private:
  struct TAnsiStringItem {
    QByteArray FString;
    void* FObject = nullptr;
  };
  void CheckIndex(int Index, int Limit) const;
  void CheckNotSorted() const;
  void ReleaseObject(void* AObject);
  void QuickSort(int L, int R, const std::function<int(TAnsiStringList&, int, int)>& Compare);

  std::vector<TAnsiStringItem> fList;
  bool fSorted = false;
  bool fCaseSensitive = false;
  bool fOwnsObjects = false;
  std::function<void(void*)> fRelease;
};
