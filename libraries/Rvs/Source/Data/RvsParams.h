#pragma once
// Parameter lists: named, ordered, typed values with a relation each. The same list carries
// transaction parameters, table-request parameters, action parameters and record filters.
// Everything here runs on the GUI thread.
//
// The lists are owned collections: an item belongs to one collection, which frees it; every
// change of an item or of the membership runs the collection's Update (at once, or once at
// the end of a BeginUpdate/EndUpdate bracket).

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// True for Empty and for Null. A missing parameter reads as Empty, so a test for a value
// that is not there checks for either.
bool VarIsEmptyOrNull(const Variant& value);

class TRvsCollection;

class TRvsCollectionItem {
 public:
  TRvsCollectionItem() = default;
  // Leaves the collection (which runs its update).
  virtual ~TRvsCollectionItem();
  TRvsCollectionItem(const TRvsCollectionItem&) = delete;
  TRvsCollectionItem& operator=(const TRvsCollectionItem&) = delete;

  TRvsCollection* Collection() const { return fCollection; }
  // The position in the collection, or -1.
  int Index() const;
  // The text editors show for the item; the class name unless a descendant has a better one.
  virtual QString DisplayName() const;

 protected:
  // Tells the collection that this item (or, with allItems, the whole collection) changed;
  // nothing while the collection is in an update bracket.
  void Changed(bool allItems);
  virtual QString ClassName() const { return QStringLiteral("TRvsCollectionItem"); }

 private:
  friend class TRvsCollection;
  TRvsCollection* fCollection = nullptr;
};

// An owned collection: it knows its owner (any object, not owned) and makes its items.
class TRvsCollection {
 public:
  explicit TRvsCollection(void* aOwner) : fOwner(aOwner) {}
  // Frees the items without running the update.
  virtual ~TRvsCollection();
  TRvsCollection(const TRvsCollection&) = delete;
  TRvsCollection& operator=(const TRvsCollection&) = delete;

  void* Owner() const { return fOwner; }
  int Count() const { return int(fItems.size()); }
  // Raises EListError "List index out of bounds (%d)".
  TRvsCollectionItem* Item(int index) const;
  int IndexOf(const TRvsCollectionItem* item) const;

  // Grows with every change of membership or of an item, also inside an update bracket, so
  // that anything derived from the items can tell that it is stale.
  uint64_t Revision() const { return fRevision; }

  void BeginUpdate() { ++fUpdateCount; }
  // The last EndUpdate runs the update for the whole collection.
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }

  // Frees the item at `index`; then the update.
  void Delete(int index);
  // Frees every item inside one update bracket; nothing when the collection is empty.
  void Clear();

 protected:
  // A new item of the collection's class, not yet inserted.
  virtual TRvsCollectionItem* CreateItem() = 0;
  // Inserts a fresh item at the end (then the update) and returns it.
  TRvsCollectionItem* AddItem();
  // Clears, then one new item per source item, each assigned by `assignItem`, in one bracket.
  void AssignItems(const TRvsCollection& source,
                   const std::function<void(TRvsCollectionItem* target,
                                            const TRvsCollectionItem* source)>& assignItem);
  // `item` changed, or the whole collection when it is null.
  virtual void Update(TRvsCollectionItem* item);
  // The update now, unless inside a bracket.
  void Changed();

 private:
  friend class TRvsCollectionItem;
  void RemoveItem(TRvsCollectionItem* item);

  void* fOwner;
  std::vector<TRvsCollectionItem*> fItems; // owned
  int fUpdateCount = 0;
  uint64_t fRevision = 0;
};

class TExtendedCollection;
using TCollectionEvent = std::function<void(TExtendedCollection* sender, TRvsCollectionItem* item)>;

// A collection that tells registered handlers, then OnUpdate, after every update.
class TExtendedCollection : public TRvsCollection {
 public:
  using TRvsCollection::TRvsCollection;

  // Handlers are known by a key; a key already registered is not added again.
  void AppendHandler(const void* key, TCollectionEvent handler);
  void RemoveHandler(const void* key);
  int HandlerCount() const { return int(fHandlers.size()); }

  const TCollectionEvent& OnUpdate() const { return fOnUpdate; }
  void SetOnUpdate(TCollectionEvent value) { fOnUpdate = std::move(value); }

 protected:
  void Update(TRvsCollectionItem* item) override;

 private:
  struct THandler {
    const void* Key;
    TCollectionEvent Handler;
  };
  std::vector<THandler> fHandlers;
  TCollectionEvent fOnUpdate;
};

class TRvsValues;
class TRvsParam;
class TRvsParams;

// One value of a value list.
class TRvsValue : public TRvsCollectionItem {
 public:
  const Variant& Value() const { return fValue; }
  // A value that is not the same value as the old one is stored and announced.
  void SetValue(const Variant& value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value) { fVisible = value; }
  // The value's text; the default name when that is empty.
  QString DisplayName() const override;
  // Value (through the setter) and Visible.
  void Assign(const TRvsValue& source);

 protected:
  QString ClassName() const override { return QStringLiteral("TRvsValue"); }

 private:
  Variant fValue;
  bool fVisible = true;
};

// A parameter's list of alternative values (any of them).
class TRvsValues : public TRvsCollection {
 public:
  explicit TRvsValues(void* aOwner) : TRvsCollection(aOwner) {}

  TRvsValue* Add() { return static_cast<TRvsValue*>(AddItem()); }
  TRvsValue* Items(int index) const { return static_cast<TRvsValue*>(Item(index)); }
  void SetItems(int index, const TRvsValue& value) { Items(index)->Assign(value); }
  void Assign(const TRvsValues& source);

  // After every update, with the changed value or null.
  std::function<void(TRvsValue* sender)> OnUpdate;

 protected:
  TRvsCollectionItem* CreateItem() override { return new TRvsValue; }
  void Update(TRvsCollectionItem* item) override;
};

// Relations, with their display texts in RvsRelationText.
enum TRvsRelation : uint8_t {
  prEQ, // "="
  prNE, // "<>"
  prGT, // ">"
  prGE, // ">="
  prLT, // "<"
  prLE, // "<="
  prCS, // "contains"
  prNS, // "not contain"
  prEN, // "is null"
  prNN, // "not null"
  prEE, // "equal or null"
  prBW, // "between"
};
constexpr int kRvsRelationCount = 12;
// The fixed display text of a relation; a code outside the table gives an empty text.
QString RvsRelationText(int relation);

enum TRvsParamOption : uint8_t {
  poStorable,
  poNoLookup,
  poFirmId,
  poCriteria,
  poStoreNull,
  poPartial,
  poNoCompare,
  poSkipNull,
  poAuxiliary,
};
using TRvsParamOptions = TRvsSet<TRvsParamOption, uint16_t>;

enum TRvsParamsCompareMode : uint8_t {
  cmAll,        // every parameter
  cmVisible,    // the visible ones
  cmComparable, // the visible ones without poNoCompare
};

// One named parameter: a relation and a value, an upper bound for "between", or a list of
// values instead of the value.
class TRvsParam : public TRvsCollectionItem {
 public:
  ~TRvsParam() override;

  // Nestable: changes while frozen are counted and the last Unlock sends one signal.
  void Freeze() { ++fIsLocked; }
  void Unlock();
  bool Frozen() const { return fIsLocked > 0; }

  // Empties value, upper bound and value list: one change signal.
  void Clear();
  bool Valid() const;
  bool Empty() const { return !Valid(); }
  bool Equal(const TRvsParam& other) const;
  // Whether `value` satisfies the parameter (the value is the left operand). A value-list
  // search resumes behind the previous hit. Raises for a list with a relation other than
  // "=", "<>" and "equal or null"; ordered comparisons pass the variant errors on.
  bool Match(const Variant& value);
  // Freezes and copies alias, name, options, relation, value, upper bound, value list,
  // Enabled and Visible; one change signal at most.
  void Assign(const TRvsParam& source);

  const QString& Name() const { return fName; }
  // No change signal; an alias equal to the new name is dropped.
  void SetName(const QString& value);
  // The alias, or the name when none is set.
  const QString& Alias() const { return fAlias.isEmpty() ? fName : fAlias; }
  void SetAlias(const QString& value);
  TRvsRelation Relation() const { return fRelation; }
  void SetRelation(TRvsRelation value);
  const Variant& Value() const { return fValue; }
  // An array fills the value list (and empties value and upper bound); a date-time is kept
  // at whole seconds; any other value replaces the list.
  void SetValue(const Variant& value);
  const Variant& Addon() const { return fAddon; }
  // Kept as given (date-times with their milliseconds).
  void SetAddon(const Variant& value);
  TRvsValues* Items() const { return fItems.get(); }
  void SetItems(const TRvsValues& value) { fItems->Assign(value); }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  TRvsParamOptions Options() const { return fOptions; }
  void SetOptions(TRvsParamOptions value) { fOptions = value; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool value) { fVisible = value; }
  void* Data() const { return fData; }
  void SetData(void* value) { fData = value; }

  // What a writer of the parameter writes besides Enabled, Name, Options, Relation and
  // Visible (always written): the upper bound only for "between" without a list, the alias
  // only when set and not the name, the list when it is not empty, the value otherwise.
  bool StoredAddon() const { return fItems->Count() == 0 && fRelation == prBW; }
  bool StoredAlias() const { return !fAlias.isEmpty() && fAlias != fName; }
  bool StoredItems() const { return fItems->Count() > 0; }
  bool StoredValue() const { return fItems->Count() == 0; }

  std::function<void(TRvsParam* sender)> OnChange;

 protected:
  QString ClassName() const override { return QStringLiteral("TRvsParam"); }

 private:
  friend class TRvsParams;
  TRvsParam();
  // The change signal: counted while frozen, else the collection's update and OnChange.
  void Change();
  // The position of the value list's item that Match takes for `value` (the first same
  // value at or behind the search start, else the first before it), or -1.
  int FindInList(const Variant& value);
  // Where the index can decide for `value`: the positions of the items with the same value,
  // ascending (null when none is). Null with `decided` false where only the scan can.
  const std::vector<int>* IndexedHits(const Variant& value, bool& decided);
  void BuildIndex();

  // A lookup of the value list by value, for lists whose items all have one variant type
  // whose same-value test against a probe of that very type is plain equality of a key:
  // text compared code unit by code unit, integers of one kind, and doubles (where NaN
  // equals nothing and -0 equals 0). It answers only for probes of that type; every other
  // probe, and every list of mixed or other types, goes through the scan.
  struct TValueIndex {
    bool Built = false;
    uint64_t Revision = 0;    // of the value list when built
    TVarType Type = varEmpty; // varEmpty: the scan decides every probe
    std::unordered_map<QString, std::vector<int>> Texts;
    std::unordered_map<uint64_t, std::vector<int>> Numbers;
  };

  Variant fAddon;
  QString fAlias;
  void* fData = nullptr;
  bool fEnabled = true;
  std::unique_ptr<TRvsValues> fItems;
  QString fName;
  TRvsRelation fRelation = prEQ;
  TRvsParamOptions fOptions{poStorable};
  Variant fValue;
  bool fVisible = true;
  int32_t fChangeNo = 0;
  int32_t fIsLocked = 0;
  int32_t fSearchStartIndex = 0;
  TValueIndex fIndex;
};

// Keeps a parameter frozen for a scope.
class TRvsParamFreeze {
 public:
  explicit TRvsParamFreeze(TRvsParam* param) : fParam(param) { fParam->Freeze(); }
  ~TRvsParamFreeze() { fParam->Unlock(); }
  TRvsParamFreeze(const TRvsParamFreeze&) = delete;
  TRvsParamFreeze& operator=(const TRvsParamFreeze&) = delete;

 private:
  TRvsParam* fParam;
};

class TRvsParams : public TExtendedCollection {
 public:
  explicit TRvsParams(void* aOwner = nullptr) : TExtendedCollection(aOwner) {}

  // A parameter with the defaults.
  TRvsParam* Add() { return static_cast<TRvsParam*>(AddItem()); }
  // A parameter with a name and a value, added in one update; nothing is left behind when
  // setting them raises.
  TRvsParam* Add(const QString& name, const Variant& value);
  // The first parameter of that name (ignoring ASCII case), or null.
  TRvsParam* Find(const QString& name) const;
  // Find, enabling what it finds; else a new parameter with an Empty value.
  TRvsParam* Need(const QString& name);
  // The value of the first parameter of that name, or Empty when there is none.
  Variant Get(const QString& name) const;
  Variant GetValue(const QString& name) const { return Get(name); }
  // Sets and enables an existing parameter (one change signal at most), or adds one.
  TRvsParam* Put(const QString& name, const Variant& value);
  // The first parameter of that name; nothing when there is none.
  void Delete(const QString& name);
  using TRvsCollection::Delete;
  bool Equal(const TRvsParams* params, TRvsParamsCompareMode mode) const;
  int VisibleCount() const;
  // Inside an update bracket.
  bool Locked() const { return UpdateCount() != 0; }

  TRvsParam* Items(int index) const { return static_cast<TRvsParam*>(Item(index)); }
  void SetItems(int index, const TRvsParam& value) { Items(index)->Assign(value); }

  // True when some parameter is enabled; recomputed by every update.
  bool Enabled() const { return fEnabled; }
  // Stores the value and marks the collection changed, which recomputes it at once unless
  // the list is inside an update bracket.
  void SetEnabled(bool value);

  // Enabled becomes False, then the parameters go.
  void Clear();
  void Assign(const TRvsParams& source);

 protected:
  TRvsCollectionItem* CreateItem() override;
  void Update(TRvsCollectionItem* item) override;

 private:
  bool fEnabled = false;
  bool fIsLocked = false;
};
