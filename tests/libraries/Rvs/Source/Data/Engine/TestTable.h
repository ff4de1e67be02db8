/*
 * Logs each event handed to HandleDataEvent and can then refuse a chosen action, while Actions
 * joins the log into one string to compare. The key methods share keyColumn: when it is null,
 * HasPrimaryKey says no and FindByKey goes to the base class. FindMasterTable treats store the
 * same way.
 */
#pragma once
// A table for the engine tests: records the data events that reach it, and gives a primary
// key over one column and a store of sibling tables by plain scans.

#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "tests/support/ErrorText.h"

#include <QString>
#include <map>
#include <string>
#include <vector>

class TTestTable : public TRvsCustomTable {
 public:
  using TRvsCustomTable::TRvsCustomTable;

  struct Entry {
    TRvsAction action;
    TRvsItem* sender;
    TRvsItem* target;
    int index;
  };
  std::vector<Entry> events;
  bool observers = true;
  TRvsColumn* keyColumn = nullptr;
  std::map<QString, TRvsCustomTable*>* store = nullptr;
  // Raised by HandleDataEvent for this action when set.
  int refuseAction = -1;

  bool HasObservers() const override { return observers; }
  bool HasPrimaryKey() const override { return keyColumn != nullptr; }
  bool IsPrimaryKeyColumn(const TRvsColumn* column) const override { return column == keyColumn; }

  // Sets keyName before the scan, so the caller has it even when null comes back. The row itself
  // is skipped, so a row already in the table does not conflict with itself. Needs keyColumn set.
  TRvsRecord* FindKeyConflict(TRvsRecord* row, QString& keyName) override {
    keyName = QStringLiteral("PK_") + Name();
    for (int i = 0; i < Records()->Count(); ++i) {
      TRvsRecord* other = Records()->Records(i);
      if (other != row && row->Compare(keyColumn, other, {}) == 0)
        return other;
    }
    return nullptr;
  }

  // Reads values by column position, not by place in the key: with keyColumn at index 2 the vector
  // needs at least three entries, or at() throws.
  TRvsRecord* FindByKey(const std::vector<Variant>& values) override {
    if (!keyColumn)
      return TRvsCustomTable::FindByKey(values);
    for (int i = 0; i < Records()->Count(); ++i)
      if (VarSameValue(Records()->Records(i)->GetDataC(keyColumn),
                       values.at(size_t(keyColumn->Index()))))
        return Records()->Records(i);
    return nullptr;
  }

  // Builds a list as wide as the table because FindByKey looks for the key at the column's own
  // index.
  TRvsRecord* LocateKey(const Variant& key) override {
    std::vector<Variant> values(size_t(Columns()->Count()));
    values[size_t(keyColumn->Index())] = key;
    return FindByKey(values);
  }

  TRvsCustomTable* FindMasterTable(const QString& name) override {
    if (!store)
      return TRvsCustomTable::FindMasterTable(name);
    auto found = store->find(name);
    if (found == store->end())
      RvsErrorFmt("NameNotFound", name);
    return found->second;
  }

  void HandleDataEvent(const TNotification& event) override {
    // Logged before the refusal, so a refused event still shows in Actions.
    events.push_back({event.Action, event.Sender, event.Target, event.Index});
    if (int(event.Action) == refuseAction)
      throw ERvsError(QStringLiteral("refused by a listener"));
  }

  std::string Actions() const {
    // Indexed by the numeric value of the action, so the order must follow TRvsAction; values 1
    // and 2 give "prepareInsert confirmInsert".
    static const char* names[] = {
        "destroy",       "prepareInsert", "confirmInsert", "prepareDelete", "confirmDelete",
        "prepareRename", "confirmRename", "prepareUpdate", "confirmUpdate", "status"};
    std::string text;
    for (const Entry& e : events) {
      if (!text.empty())
        text += ' ';
      text += names[e.action];
    }
    return text;
  }
};

using tt_test::ErrorText;
