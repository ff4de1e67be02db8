#pragma once
// TStringList: an ordered list of strings, each with an attached object pointer, with
// name=value lines, text and delimited-text forms, and an optional sorted mode.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;
  virtual ~TStringList() = default;
  TStringList(const TStringList&) = default;
  TStringList& operator=(const TStringList&) = default;
  TStringList(TStringList&&) = default;
  TStringList& operator=(TStringList&&) = default;

  int Count() const { return int(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Raise EListError "List index out of bounds (%d)" for a bad index.
  const QString& operator[](int index) const;
  const QString& Strings(int index) const { return (*this)[index]; }
  // Not allowed on a sorted list.
  void SetString(int index, const QString& text);
  // The attached pointers are never owned by the list.
  void* Objects(int index) const;
  void SetObject(int index, void* object);

  // Returns the index of the new line. A sorted list inserts at the line's place and, for
  // an equal line, applies Duplicates.
  int Add(const QString& text);
  int AddObject(const QString& text, void* object);
  void AddStrings(const TStringList& other);
  // Not allowed on a sorted list ("Operation not allowed on sorted list").
  void Insert(int index, const QString& text);
  void InsertObject(int index, const QString& text, void* object);
  void Delete(int index);
  void Clear() { fItems.clear(); }
  void Exchange(int index1, int index2);

  // Compare with CompareStrings; on a sorted list by binary search.
  int IndexOf(const QString& text) const;
  int IndexOfObject(const void* object) const;
  // Binary search of a sorted list: true when found, with the first equal line in `index`;
  // otherwise `index` is where the line would go.
  bool Find(const QString& text, int& index) const;
  void Sort();

  // Name=value lines. A line without the separator has no name and never matches.
  QString Names(int index) const;
  QString ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const QString& value);
  int IndexOfName(const QString& name) const;
  // The value of the first line named `name`; empty when there is none.
  QString Values(const QString& name) const;
  // Replaces the first line named `name`, or adds one; an empty value removes the line.
  void SetValues(const QString& name, const QString& value);

  // Each line followed by LineBreak; setting splits at CR, LF and CR LF, and a final line
  // break does not start another line.
  QString Text() const;
  void SetText(const QString& text);

  // Lines joined by Delimiter; a line holding the quote, the delimiter, a control
  // character or a blank is quoted, with the quote doubled. Setting reads it back; outside
  // quotes, blanks and control characters also separate lines, and the text ends at its
  // first NUL.
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);
  // DelimitedText with ',' and '"'.
  QString CommaText() const;
  void SetCommaText(const QString& text);

  QStringList ToStringList() const;

  QChar Delimiter = u',';
  QChar QuoteChar = u'"';
  QChar NameValueSeparator = u'=';
  QString LineBreak = QStringLiteral("\n");
  TDuplicates Duplicates = dupIgnore;

  bool Sorted() const { return fSorted; }
  // Switching on sorts the list.
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return fCaseSensitive; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool caseSensitive);

 protected:
  // Ordinal comparison of UTF-16 code units; without CaseSensitive, ASCII letters are
  // folded to upper case first.
  virtual int CompareStrings(const QString& left, const QString& right) const;

 private:
  struct Item {
    QString text;
    void* object = nullptr;
  };

  void CheckIndex(int index, int limit) const;
  void CheckNotSorted() const;
  int NameLength(const QString& line) const;
  // Replaces the lines by those of a delimited text.
  void SetDelimited(const QString& text, QChar delimiter, QChar quoteChar);

  std::vector<Item> fItems;
  bool fSorted = false;
  bool fCaseSensitive = false;
};
