#pragma once
// TRvsTable: the engine's in-memory table with its views, primary key, store link, accept
// filters and the parties that follow it.
//
// Events: record events stop at the table; it tells its observers of each of them, then
// (in the regular and uploads statuses) hands them to the views. Column, view and table
// events climb on to the store, which hands them back down to every table.
//
// Keyed operations (Upsert, Delete by values, Find) go through the primary view; a table
// without a primary key cannot be searched by key. An insert whose key another record holds
// is refused with UniqueViolated (unless mtoSkipPKCheck; during a mass load the rebuild of
// the primary view finds duplicates instead).
//
// Calculated columns: a stored one (an expression or an OnGetValue handler, read through the
// column provider) is computed when its record is inserted and each time it is posted; one
// that is also not stored (caDontStore) takes no room and is computed on every read. Lookup
// columns are of the second kind (see RvsLookups.h).
//
// Parties that follow a table:
// - observers (IRvsObserver) are told of every record event (prepare and confirm of inserts,
//   updates and deletes, record status signals), in registration order, before the views;
//   while the table has one, updates are also announced before they happen;
// - deacons and sextons (IRvsSexton) are told once when the table is destroyed, deacons
//   first, both while the table is still whole; a party that frees itself from the call
//   must remove itself first.

#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TRvsStore;

class IRvsSexton : public virtual IInterface {
 public:
  virtual void TableDestroying(TRvsTable* table) = 0;
};

class IRvsObserver : public virtual IInterface {
 public:
  virtual void RecordEvent(TRvsTable* table, const TNotification& event) = 0;
};

// Makes the view object of a select (table, name).
class IRvsViewFactory : public virtual IInterface {
 public:
  virtual TRvsView* CreateView(TRvsTable* table, const QString& name) = 0;
};

class TRvsTable : public TRvsCustomTable {
 public:
  explicit TRvsTable(const QString& aName);
  // Tells deacons and sextons, then frees views, records and columns.
  ~TRvsTable() override;

  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& value) { fCaption = value; }
  int32_t Tag() const { return fTag; }
  void SetTag(int32_t value) { fTag = value; }
  int32_t Version() const { return fVersion; }
  TRvsStore* Store() const { return fStore; }
  // "store:table" for a table in a store, else the name.
  QString FullName() const;
  TRvsViewList* Views() const { return fViews.get(); }
  TRvsView* PrimaryView() const { return fPrimaryView; }
  // The default view, created when none can serve and `create` is set.
  TRvsView* DefaultView(bool create = true);
  TRvsView* CurrentDefaultView() const { return fDefaultView; }
  const InterfacePtr<IRvsStorageFactory>& StorageFactory() const { return fStorageFactory; }
  void SetStorageFactory(const InterfacePtr<IRvsStorageFactory>& value) { fStorageFactory = value; }

  // The order text of the primary view; empty when there is none.
  QString PrimaryKey() const;
  // Empty removes the primary view; otherwise it is created or reordered and activated.
  void SetPrimaryKey(const QString& value);

  TRvsView* Select(const QString& orderBy, const QString& filter = QString(),
                   TRvsAcceptRecordEvent accept = nullptr, bool natural = false);
  TRvsView* SelectA(const QString& orderBy, const QString& filter, TRvsAcceptRecordProc accept,
                    bool natural = false);
  TRvsView* SelectEx(const QString& orderBy, TRvsComparer compare, const QString& filter,
                     TRvsAcceptRecordEvent accept, bool natural,
                     const InterfacePtr<IRvsViewFactory>& factory);

  // A new record from values in column order, appended; freed when that fails.
  TRvsRecord* Insert(const std::vector<Variant>& values);
  // Updates the record whose key the values hold, or inserts one.
  TRvsRecord* Upsert(const std::vector<Variant>& values);
  // Deletes the record whose key the values hold; false when there is none.
  bool Delete(const std::vector<Variant>& values);
  // The record whose key the values hold, or null.
  TRvsRecord* Find(const std::vector<Variant>& values) { return FindByKey(values); }
  // Empties the records, keeping columns and views.
  void Clear();
  // Empties everything: views, records and columns.
  void Reset();
  // Computes late columns again: bumps the version and rebuilds the views.
  void Dirty();
  void FreezeControls() { EnterStatus(mtsUploads); }
  void UnlockControls() { LeaveStatus(); }
  // Whether a snapshot of the table holds references instead of bytes.
  bool IsPlatformDependent() const;

  void AppendDeacon(const InterfacePtr<IRvsSexton>& value) { Append(fDeacons, value); }
  void RemoveDeacon(const InterfacePtr<IRvsSexton>& value) { Remove(fDeacons, value); }
  void AppendSexton(const InterfacePtr<IRvsSexton>& value) { Append(fSextons, value); }
  void RemoveSexton(const InterfacePtr<IRvsSexton>& value) { Remove(fSextons, value); }
  void AppendObserver(const InterfacePtr<IRvsObserver>& value) { Append(fObservers, value); }
  void RemoveObserver(const InterfacePtr<IRvsObserver>& value) { Remove(fObservers, value); }
  void AppendFilter(const InterfacePtr<IRvsAccept>& value);
  void RemoveFilter(const InterfacePtr<IRvsAccept>& value);
  const std::vector<InterfacePtr<IRvsAccept>>& Filters() const { return fFilters; }
  int ObserverCount() const { return int(fObservers.size()); }

  // The table stream (see RvsTableStream.h).
  void SaveToStream(QIODevice& stream, bool saveStructure, IProgressIndicator* progress = nullptr);
  void LoadFromStream(QIODevice& stream, const TRvsFilterRecordEvent& filter = nullptr,
                      IProgressIndicator* progress = nullptr);
  void SaveToFile(const QString& fileName, bool saveStructure);
  void LoadFromFile(const QString& fileName);

  // Hooks of the record code.
  TRvsStringManager* Strings() override;
  bool HasObservers() const override { return !fObservers.empty(); }
  bool HasPrimaryKey() const override { return fPrimaryView != nullptr; }
  TRvsRecord* FindKeyConflict(TRvsRecord* row, QString& keyName) override;
  TRvsRecord* FindByKey(const std::vector<Variant>& values) override;
  TRvsRecord* LocateKey(const Variant& key) override;
  TRvsCustomTable* FindMasterTable(const QString& name) override;
  TRvsColumn* AddLookupColumn(const QString& name, const QString& lookupTable,
                              const QString& sourceField, const QString& lookupField,
                              const QString& resultField) override;
  bool ShowsSpecialColumns() const override;
  bool IsPrimaryKeyColumn(const TRvsColumn* column) const override;
  TRvsItem* PrimaryViewItem() const override { return fPrimaryView; }
  void HandleDataEvent(const TNotification& event) override;
  void SwitchViews(bool active) override;
  bool QuietInserts() const override;
  void HandleEvent(const TNotification& event) override;

 private:
  friend class TRvsTableList;
  friend class TRvsView;

  template <class T>
  static void Append(std::vector<InterfacePtr<T>>& list, const InterfacePtr<T>& value) {
    if (value)
      list.push_back(value);
  }
  template <class T>
  static void Remove(std::vector<InterfacePtr<T>>& list, const InterfacePtr<T>& value) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == value) {
        list.erase(it);
        break;
      }
    if (list.empty())
      std::vector<InterfacePtr<T>>().swap(list);
  }
  void CheckUniqueInsert(TRvsRecord* row);
  // For the key columns that are lookup keys: the virtual-key attribute of the reference
  // each serves is set again, so that its rules see the new key.
  void UpdateVirtualKeys();
  void FreeView(TRvsView*& view);

  QString fCaption;
  std::vector<InterfacePtr<IRvsAccept>> fFilters;
  TRvsView* fDefaultView = nullptr;
  TRvsView* fPrimaryView = nullptr;
  TRvsStore* fStore = nullptr;
  int32_t fVersion = 0;
  std::unique_ptr<TRvsViewList> fViews;
  int32_t fTag = 0;
  InterfacePtr<IRvsStorageFactory> fStorageFactory;
  std::vector<InterfacePtr<IRvsSexton>> fDeacons;
  std::vector<InterfacePtr<IRvsSexton>> fSextons;
  std::vector<InterfacePtr<IRvsObserver>> fObservers;
  bool fDestroying = false;
};
