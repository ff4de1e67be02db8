#pragma once
// Items, named lists and change notification of the data-table engine.
//
// Every engine object that can be owned, listed or named derives from TRvsItem. A change is
// announced twice: a prepare notice before it (a handler that raises stops the change) and a
// confirm notice after it. A notice climbs the owner chain unchanged and is handled once, by
// the root's HandleEvent, which hands it down to whatever listens. One thread, no locks.

#include "libraries/Rvs/Source/Data/SmartList.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

enum TRvsAction : uint8_t {
  acObjectDestroy,
  acPrepareInsert,
  acConfirmInsert,
  acPrepareDelete,
  acConfirmDelete,
  acPrepareRename,
  acConfirmRename,
  acPrepareUpdate,
  acConfirmUpdate,
  acStatusChanged,
};

enum TRvsSphere : uint8_t { spData, spMeta };

class TRvsItem;
class TRvsCustomTable;

// Names of engine objects (columns, tables, views, parameters) compare ignoring case, Latin
// and Cyrillic letters alike, in the engine's fixed Russian collation (RvsCharTables); the
// characters that Windows-1251 cannot hold compare by code, after all others. Sorted name
// lists, look-ups and uniqueness checks all use this one order. It is the engine's own rule,
// not the ASCII one of CompareIdentifiers (Platform/Rtl/SameText.h): an engine name in
// Cyrillic matches in either case.
int CompareRvsNames(QStringView a, QStringView b);

// One announcement, built on the stack.
struct TNotification {
  TRvsItem* Sender;
  TRvsAction Action;
  // The inserted or deleted item of a list action; null for the sender's own rename,
  // status change or destruction.
  TRvsItem* Target;
  // The list position of a list action; for an update, 1 when the change is structural.
  int32_t Index;
};

class TRvsItem {
 public:
  explicit TRvsItem(TRvsItem* aOwner = nullptr) : fOwner(aOwner) {}
  // Announces acObjectDestroy, so that every list on the way up drops the item.
  virtual ~TRvsItem();
  TRvsItem(const TRvsItem&) = delete;
  TRvsItem& operator=(const TRvsItem&) = delete;

  TRvsItem* Owner() const { return fOwner; }
  void SetOwner(TRvsItem* aOwner) { fOwner = aOwner; }

  // Records belong to spData; named items and their lists to spMeta. Fixed at construction,
  // so that it still holds while the item is being destroyed.
  TRvsSphere Sphere() const { return fSphere; }

  void Notify(TRvsAction action, TRvsItem* target, int32_t index);
  // Hands the event to the owner, or, at the root, to HandleEvent.
  // ~TRvsItem reaches it only as a fallback: derived items that handle the event announce it
  // in their own destructors.
  // cppcheck-suppress virtualCallInConstructor
  virtual void DispatchEvent(const TNotification& event);
  virtual void HandleEvent(const TNotification& event);

 protected:
  TRvsItem(TRvsItem* aOwner, TRvsSphere sphere) : fOwner(aOwner), fSphere(sphere) {}
  // Announces acObjectDestroy once. A class whose owners look at it while it goes calls
  // this first thing in its destructor, while it is still whole.
  void AnnounceDestroy();

  TRvsItem* fOwner;

 private:
  TRvsSphere fSphere = spData;
  bool fDestroyAnnounced = false;
};

class TRvsName : public TRvsItem {
 public:
  TRvsName(TRvsItem* aOwner, const QString& aName) : TRvsItem(aOwner, spMeta), fName(aName) {}
  ~TRvsName() override { AnnounceDestroy(); }

  const QString& Name() const { return fName; }
  // Announces prepare and confirm rename; when the prepare notice raises, the old name comes
  // back and the error goes on.
  void SetName(const QString& value);

 protected:
  QString fName;
};

class TRvsList;

class TRvsListEnumerator {
 public:
  TRvsListEnumerator(TRvsList* items, TListEnumeratorDirection order);
  TRvsItem* GetCurrent() const;
  TRvsItem* Current() const { return GetCurrent(); }
  bool MoveNext();

 private:
  TRvsList* fItems;
  int32_t fIndex;
  TListEnumeratorDirection fOrder;
};

// A list of items that is itself an item. The raw operations (InsertItem, Delete, MoveItem,
// Clear) only move pointers; InsertAt, DeleteAt, Remove and RemoveAll announce, take
// ownership and free when the list owns its objects.
class TRvsList : public TRvsItem {
 public:
  TRvsList(TRvsItem* aOwner, bool aOwnsObjects, bool aBroadcaster = false);
  // RemoveAll first.
  ~TRvsList() override;

  virtual TRvsItem* GetItem(int index) const;
  virtual int GetCount() const { return fCount; }
  int Count() const { return GetCount(); }
  TRvsItem* operator[](int index) const { return GetItem(index); }

  void InsertAt(int index, TRvsItem* item);
  void Add(TRvsItem* item) { InsertAt(GetCount(), item); }
  virtual void DeleteAt(int index);
  void Remove(TRvsItem* item);
  bool Contains(TRvsItem* item) const { return IndexOf(item) >= 0; }
  virtual int IndexOf(TRvsItem* item) const;
  // Announcing clear: deletes the last item first, then the raw Clear.
  virtual void RemoveAll();

  // Raw operations.
  virtual void SetLimit(int newLimit);
  virtual void InsertItem(int index, TRvsItem* item);
  virtual void Delete(int index);
  virtual void MoveItem(int curIndex, int newIndex);
  virtual void Clear();

  int Limit() const { return fLimit; }
  bool OwnsObjects() const { return fOwnsObjects; }
  bool Broadcaster() const { return fBroadcaster; }
  int MaximumCapacity() const { return fMaximumCapacity; }
  // 0 removes the limit; a limit below the count raises "Current capacity exceeds Maximum".
  void SetMaximumCapacity(int value);

  std::unique_ptr<TRvsListEnumerator>
  GetEnumerator(TListEnumeratorDirection direction = ledForward);

  void DispatchEvent(const TNotification& event) override;
  // A broadcaster hands the event on to every item, in index order.
  void HandleEvent(const TNotification& event) override;

 protected:
  TRvsList(TRvsItem* aOwner, TRvsSphere sphere, bool aOwnsObjects, bool aBroadcaster);
  void CheckIndex(int index, int limit) const;

  std::vector<TRvsItem*> fItems; // its size is the capacity
  int fCount = 0;
  int fLimit = 0;
  bool fBroadcaster;
  bool fOwnsObjects;
  int fMaximumCapacity = 0;
};

// A list of named items with look-up by name. Names compare by CompareRvsNames.
class TRvsNameList : public TRvsList {
 public:
  TRvsNameList(TRvsItem* aOwner, bool aOwnsObjects, bool aBroadcaster = false)
      : TRvsList(aOwner, spMeta, aOwnsObjects, aBroadcaster) {}

  TRvsName* Item(int index) const { return static_cast<TRvsName*>(GetItem(index)); }
  // The text used for a name in messages.
  virtual QString DisplayName(const QString& name) const { return name; }
  virtual int IndexOfName(const QString& name) const;
  virtual TRvsName* Find(const QString& name) const;
  // Raises NameNotFound with DisplayName(name).
  TRvsName* ItemByName(const QString& name) const;
  // `base`, or the first of "base_0", "base_1", ... that no item bears.
  QString UniqueName(const QString& base) const;
  // Raises DuplicateName when another item bears the item's name.
  void CheckUnique(TRvsName* item) const;
  // By name, ignoring case; order among equal names is not kept.
  void Sort();

  void DispatchEvent(const TNotification& event) override;

 private:
  void QuickSort(int lo, int hi);
};

class TRvsActiveItem;

// A named list whose items switch on and off with it.
class TRvsActiveList : public TRvsNameList {
 public:
  TRvsActiveList(TRvsItem* aOwner, TRvsCustomTable* aTable, bool aOwnsObjects,
                 bool aBroadcaster = false)
      : TRvsNameList(aOwner, aOwnsObjects, aBroadcaster), fTable(aTable) {}
  ~TRvsActiveList() override;

  bool Active() const { return fActive; }
  void SetActive(bool value);
  virtual bool IsActive() const { return fActive && fTable != nullptr; }
  TRvsCustomTable* Table() const { return fTable; }

  void RemoveAll() override;
  void DispatchEvent(const TNotification& event) override;

 protected:
  bool fActive = true;
  TRvsCustomTable* fTable;
};

class TRvsActiveItem : public TRvsName {
 public:
  TRvsActiveItem(TRvsItem* aOwner, const QString& aName) : TRvsName(aOwner, aName) {}
  // Derived classes call SetActive(false) in their own destructors, while their Deactivate
  // still runs; this one does it again for the base.
  ~TRvsActiveItem() override;

  bool Active() const { return fActive; }
  void SetActive(bool value);
  bool Actual() const { return fActual; }
  TRvsActiveList* Group() const { return fGroup; }
  TRvsCustomTable* Table() const { return fTable; }

  // ~TRvsActiveItem switches off by this class's rule; derived items that change the rule
  // switch off in their own destructors.
  // cppcheck-suppress virtualCallInConstructor
  virtual bool ShouldBeActual() const;
  // Switches an actual item off and on again.
  void Refresh();
  void UpdateActual();

 protected:
  virtual void Activate() {}
  virtual void Deactivate() {}

 private:
  friend class TRvsActiveList;
  bool fActive = false;
  bool fActual = false;
  TRvsActiveList* fGroup = nullptr;
  TRvsCustomTable* fTable = nullptr;
};
