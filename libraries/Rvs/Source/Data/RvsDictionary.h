#pragma once
// String dictionaries for dtPooledString columns: one shared copy of each distinct 8-bit
// string, held in a named dictionary of a string manager. A record cell holds an 8-byte
// reference to a dictionary item and counts it explicitly (see TRvsDictionary::AddRef and
// Release); an item that no cell holds any longer leaves the dictionary.

#include "Platform/Rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// One string of a dictionary; its bytes follow the header, with a zero byte behind them.
struct TRvsHashItem {
  TRvsHashItem* Next;
  uint32_t Hash;
  int32_t Length;
  // Cells that hold the item.
  int32_t RefCount;

  const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
  QByteArray Text() const { return QByteArray(Data(), Length); }
};

class TRvsDictionary {
 public:
  // `size` buckets, all empty (at least one).
  explicit TRvsDictionary(int size);
  ~TRvsDictionary();
  TRvsDictionary(const TRvsDictionary&) = delete;
  TRvsDictionary& operator=(const TRvsDictionary&) = delete;

  // A new item holding the string, put in front of its bucket's chain; not yet referenced.
  TRvsHashItem* Add(const char* key, int length);
  TRvsHashItem* Add(const QByteArray& key) { return Add(key.constData(), int(key.size())); }
  // The item holding an equal string, or null.
  TRvsHashItem* Find(const char* key, int length) const;
  // The item holding the string, added when it is not there yet.
  TRvsHashItem* Intern(const char* key, int length);
  // Unlinks the item that `link` points to and frees it; a null item does nothing.
  void Remove(TRvsHashItem** link);

  static void AddRef(TRvsHashItem* item) { ++item->RefCount; }
  // Drops one reference; the last one removes the item.
  void Release(TRvsHashItem* item);

  // Frees every item. Cells must not hold items any longer.
  void Clear();

  int Size() const { return int(fBuckets.size()); }
  int Count() const { return fCount; }
  int StringMemory() const { return fStringMemory; }
  // 8 per bucket, 16 per string and the string bytes counted by Add.
  int Memory() const { return 8 * Size() + 16 * fCount + fStringMemory; }

  static uint32_t HashOf(const char* key, int length);

 private:
  std::vector<TRvsHashItem*> fBuckets;
  int fCount = 0;
  int fStringMemory = 0;
};

// A string list whose comparison follows CaseSensitive: ordinal, or ignoring ASCII case.
class TRvsStringList : public TStringList {
 protected:
  int CompareStrings(const QString& left, const QString& right) const override;
};

// The dictionaries of a store or a table, by name.
class TRvsStringManager {
 public:
  static constexpr int kDefaultSize = 1024;

  TRvsStringManager();
  ~TRvsStringManager();
  TRvsStringManager(const TRvsStringManager&) = delete;
  TRvsStringManager& operator=(const TRvsStringManager&) = delete;

  // The dictionary of that name, created with `size` buckets when it is new. A known name
  // asked for with another size fails an assertion "Dictionary "%s:%d" size mismatch".
  TRvsDictionary* GetDictionary(const QString& name, int size = kDefaultSize);
  int Count() const { return fDictionaries.Count(); }
  QString GetDictionaryName(int index) const { return fDictionaries[index]; }
  TRvsDictionary* GetDictionaryList(int index) const;
  // Empties every dictionary (their cells must be gone).
  void Reset();
  // The memory of all dictionaries.
  int64_t Memory() const;

 private:
  TRvsStringList fDictionaries;
  std::vector<std::unique_ptr<TRvsDictionary>> fOwned;
};
