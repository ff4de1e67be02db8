#pragma once
// Stores: named sets of tables that share one string manager, the store's table list with
// look-up by name, and the process-wide store list.
//
// Look-ups by name ignore ASCII case. GetTable and GetStore raise NameNotFound for a missing
// name; FindTable and FindStore return null.

#include "libraries/Rvs/Source/Data/RvsDictionary.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QString>
#include <memory>

class TRvsStore;
class TRvsTable;

class TRvsTableList : public TRvsNameList {
 public:
  explicit TRvsTableList(TRvsStore* aStore);
  ~TRvsTableList() override;

  TRvsStore* Store() const { return fStore; }
  // Appends a table (the list owns it from then on), then sorts the list by name. A name
  // another table bears raises DuplicateName and leaves the list as it was; the caller
  // keeps the table.
  void Add(TRvsTable* table);
  // A new table of that name, appended.
  TRvsTable* Add(const QString& name);
  TRvsTable* Items(int index) const;
  TRvsTable* FindTable(const QString& name) const;
  // Raises NameNotFound ("Item named "%s" not found").
  TRvsTable* GetTable(const QString& name) const;
  TRvsTable* operator[](const QString& name) const { return GetTable(name); }

  TRvsName* Find(const QString& name) const override;
  int IndexOfName(const QString& name) const override;
  void DispatchEvent(const TNotification& event) override;

 private:
  TRvsStore* fStore;
  // Name -> table, kept in step with the list.
  mutable TRvsStringList fNames;
  mutable bool fNamesValid = false;
  void RebuildNames() const;
};

class TRvsStore : public TRvsName {
 public:
  explicit TRvsStore(const QString& aName);
  ~TRvsStore() override;

  TRvsTableList* Tables() const { return fTables.get(); }
  TRvsStringManager* Strings() const { return fStrings.get(); }
  TRvsVisibility Visibility() const { return fVisibility; }
  void SetVisibility(TRvsVisibility value) { fVisibility = value; }

  TRvsTable* FindTable(const QString& name) const { return fTables->FindTable(name); }
  TRvsTable* GetTable(const QString& name) const { return fTables->GetTable(name); }

  // Empties every table (records only).
  void Clear();
  // Frees every table.
  void Reset();

  void DispatchEvent(const TNotification& event) override;
  void HandleEvent(const TNotification& event) override;

 private:
  std::unique_ptr<TRvsStringManager> fStrings;
  std::unique_ptr<TRvsTableList> fTables;
  TRvsVisibility fVisibility = viRegular;
};

class TRvsStoreList : public TRvsNameList {
 public:
  TRvsStoreList() : TRvsNameList(nullptr, true) {}
  ~TRvsStoreList() override;

  TRvsStore* Items(int index) const { return static_cast<TRvsStore*>(GetItem(index)); }
  TRvsStore* FindStore(const QString& name) const { return static_cast<TRvsStore*>(Find(name)); }
  // Raises NameNotFound.
  TRvsStore* GetStore(const QString& name) const {
    return static_cast<TRvsStore*>(ItemByName(name));
  }
  TRvsStore* operator[](const QString& name) const { return GetStore(name); }
};

// The process-wide store list, created on first use.
TRvsStoreList* RvsStores();
