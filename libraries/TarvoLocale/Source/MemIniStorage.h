#pragma once
// In-memory store of language-pack texts: named sections of ident=text entries. Names and
// idents are kept sorted under an ASCII-only case-insensitive order, so every look-up is a
// binary search that neither allocates nor depends on the user's locale.

#include "Platform/Rtl/SameText.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

// A sorted list of names, each carrying an owned object. A name equal to one already held
// (ignoring ASCII case) is never added twice.
template <class T> class TTarvoTranslateList {
 public:
  int Count() const { return int(fItems.size()); }
  bool Contains(QStringView name) const {
    int index;
    return Find(name, index);
  }
  // Frees the object of `name` and removes the name; nothing when absent.
  void Delete(QStringView name) {
    int index;
    if (Find(name, index))
      fItems.erase(fItems.begin() + index);
  }
  void Clear() { fItems.clear(); }

  // Binary search: true with the position of `name`, else false with where it would go.
  bool Find(QStringView name, int& index) const {
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
      const int middle = (low + high) >> 1;
      const int order = CompareIdentifiers(fItems[middle].Name, name);
      if (order < 0) {
        low = middle + 1;
      } else if (order > 0) {
        high = middle - 1;
      } else {
        index = middle;
        return true;
      }
    }
    index = low;
    return false;
  }

 protected:
  struct Item {
    QString Name;
    T Object;
  };

  T* FindObject(QStringView name) {
    int index;
    return Find(name, index) ? &fItems[index].Object : nullptr;
  }
  const T* FindObject(QStringView name) const {
    int index;
    return Find(name, index) ? &fItems[index].Object : nullptr;
  }
  // The object of `name`, added (value-initialised) when absent.
  T& NeedObject(QStringView name) {
    int index;
    if (!Find(name, index))
      fItems.insert(fItems.begin() + index, Item{name.toString(), T{}});
    return fItems[index].Object;
  }

  std::vector<Item> fItems;
};

// The text of one entry. `Served` caches the text as the translator serves it (escapes
// decoded, variables expanded) and is valid while `ServedStamp` equals the stamp of the
// store that holds the entry.
struct TTarvoTranslateValue {
  QString Text;
  mutable QString Served;
  mutable uint64_t ServedStamp = 0;
};

class TTarvoTranslateSection : public TTarvoTranslateList<TTarvoTranslateValue> {
 public:
  explicit TTarvoTranslateSection(QString name) : fName(std::move(name)) {}

  const QString& Name() const { return fName; }
  const QString& GetName(int index) const { return fItems.at(index).Name; }
  const QString& GetValue(int index) const { return fItems.at(index).Object.Text; }
  const TTarvoTranslateValue& GetEntry(int index) const { return fItems.at(index).Object; }

  QString Read(QStringView ident, const QString& defaultText) const;
  const TTarvoTranslateValue* FindValue(QStringView ident) const { return FindObject(ident); }
  TTarvoTranslateValue& NeedValue(QStringView ident) { return NeedObject(ident); }
  // Stores `text` for `ident` (added when absent) and returns the previous text.
  QString Replace(QStringView ident, const QString& text);

  struct TEntry {
    QString Ident;
    QString Text;
  };
  // Merges entries in the order they were read: a later ident replaces the text of an
  // earlier equal one, and of the one already held.
  void Merge(std::vector<TEntry>&& entries);

 private:
  QString fName;
};

class TTarvoTranslateSections
    : public TTarvoTranslateList<std::unique_ptr<TTarvoTranslateSection>> {
 public:
  // Parses pack lines and merges their entries: "[Name]" opens a section, "ident = text"
  // inside a section is an entry, ";" starts a comment; see the .cpp for the details.
  void SetStrings(const QStringList& lines);
  // The same for a whole text, split at CR, LF and CR LF.
  void SetText(QStringView text);

  QString ReadString(QStringView section, QStringView ident, const QString& defaultText) const;
  // Adds section and entry when absent; returns the previous text, empty when none.
  QString ReplaceString(QStringView section, QStringView ident, const QString& value);
  void DeleteString(QStringView section, QStringView ident);
  const TTarvoTranslateSection* FindSection(QStringView name) const;
  const TTarvoTranslateValue* FindValue(QStringView section, QStringView ident) const;
  TTarvoTranslateSection& NeedSection(QStringView name);
  const TTarvoTranslateSection& Section(int index) const { return *fItems.at(index).Object; }

  void Delete(QStringView name);
  void Clear();
  // Changes with every change of a text; never 0.
  uint64_t Stamp() const { return fStamp; }

 private:
  template <class Lines> void Parse(const Lines& lines);
  uint64_t fStamp = 1;
};
