#pragma once
// String lists with owned objects or an enabled flag, a list of 32-bit integers, and the
// numeric text routines of the field parsing and the report grids.

#include "Platform/Rtl/StringList.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// A string list whose attached objects (QObjects) it may own: with OwnsObjects, Clear frees
// every line's object (last to first) before clearing and Delete frees the line's object;
// destruction clears first.
class TObjectStringList : public TStringList {
 public:
  explicit TObjectStringList(bool ownsObjects = false) : fOwnsObjects(ownsObjects) {}
  ~TObjectStringList() override;
  // Copying would share the owned objects.
  TObjectStringList(const TObjectStringList&) = delete;
  TObjectStringList& operator=(const TObjectStringList&) = delete;

  bool OwnsObjects() const { return fOwnsObjects; }
  QObject* Object(int index) const { return static_cast<QObject*>(Objects(index)); }
  int AddObject(const QString& text, QObject* object) {
    return TStringList::AddObject(text, object);
  }

  void Clear();
  void Delete(int index);

 private:
  bool fOwnsObjects;
};

// A string list with a flag that switches the whole list on or off (the firm filter).
// Lines compare ordinally and case-sensitively.
class TEnabledStringList : public TStringList {
 public:
  TEnabledStringList() { SetCaseSensitive(true); }

  bool Enabled() const { return fEnabled; }
  // A new value runs inside the change notification: OnChanging, set, OnChange.
  void SetEnabled(bool value);
  // The lines and, from another enabled list, Enabled.
  void Assign(const TStringList& source);

  std::function<void()> OnChanging;
  std::function<void()> OnChange;

 private:
  bool fEnabled = false;
};

class TIntegerList {
 public:
  int Count() const { return int(fItems.size()); }
  int Add(int32_t value);
  // -1 when absent.
  int IndexOf(int32_t value) const;
  void Insert(int index, int32_t value);
  // The first occurrence; returns its former index or -1.
  int Remove(int32_t value);
  void Delete(int index);
  void Clear() { fItems.clear(); }
  // Raise EListError "List index out of bounds (%d)" for a bad index.
  int32_t Items(int index) const;
  void SetItems(int index, int32_t value);

 private:
  void CheckIndex(int index, int limit) const;
  std::vector<int32_t> fItems;
};

// Leading blanks, one optional sign, then only blanks, "0", "." and ",": the empty text,
// "0", "-0,00" and " ." are zero texts.
bool IsZeroText(const QString& text);
// Leading blanks, an optional sign, digits with at most one ".": the mantissa, with the
// digits after the point in `decimals` (0 without a point). Any other character, a second
// point, nothing after the sign, more than 16 decimals or a mantissa beyond 64 bits give 0
// with `decimals` -1.
int64_t BufToDecimal(const char* buf, int len, int& decimals);
// Leading blanks, an optional "+", digits: the unsigned 32-bit value; `defaultValue` for
// an empty or blank buffer, any other character (a "-" too) or a value beyond 32 bits.
uint32_t BufToIntDef(const char* buf, int len, uint32_t defaultValue);
