#pragma once
// Action enablers: the rules that decide whether a context action may be used now, from the
// display window that holds the focus (found up the enabler's owner chain) and its current
// or selected records. An enabler is set as the action's Activator; each of its items is
// one rule, and the first rule that accepts names itself in the action's Enabler.
//
// A rule with record filters tests the records through matchers: filters compiled once per
// table from the rule's parameters, kept until the parameters change or the table goes.
//
// GUI thread only, no locks.

#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IRvsBrowser;
class TRvsActionEnabler;
class TRvsRecord;
class TRvsTable;

enum TActivatorOption : uint8_t { aoCurrentRecord, aoSingleRecord, aoMultiRecords };
using TActivatorOptions = TRvsSet<TActivatorOption, uint8_t>;

// Sender is the enabler or the rule that asks; Enable comes in as the answer so far.
using TActivateEvent = std::function<void(void* sender, TRvsContextAction* action, bool& enable)>;

// The compiled filters of one rule, at most one per table as the rule uses them. Adding a
// matcher registers Sexton with the matcher's table, and removing one withdraws it, so a
// table holds one registration per matcher; a silent removal (while the table is being
// destroyed) leaves the table's list alone.
class TRvsMatcherList {
 public:
  TRvsMatcherList() = default;
  ~TRvsMatcherList() { Clear(); }
  TRvsMatcherList(const TRvsMatcherList&) = delete;
  TRvsMatcherList& operator=(const TRvsMatcherList&) = delete;

  // Told when a table of a matcher is destroyed; may be none (then nothing registers).
  const InterfacePtr<IRvsSexton>& Sexton() const { return fSexton; }
  void SetSexton(const InterfacePtr<IRvsSexton>& sexton) { fSexton = sexton; }
  bool Silent() const { return fSilent; }

  int Count() const { return int(fItems.size()); }
  TCustomFilter* Items(int index) const { return fItems.at(size_t(index)).Filter.get(); }
  // The table a matcher was made for; it stays the key after the filter itself has
  // forgotten a table that is going.
  TRvsTable* Tables(int index) const { return fItems.at(size_t(index)).Table; }

  // A matcher for `table` compiled from `params`, added last. Raises what the compilation
  // raises (CannotConvertValue, a refused test); nothing is added then.
  TCustomFilter* Append(TRvsTable* table, const TRvsParams* params);
  // The first matcher made for `table`, or none.
  TCustomFilter* Find(const TRvsTable* table) const;
  // Frees the matcher at `index`; a silent removal does not withdraw the registration.
  void Remove(int index, bool silent);
  void Clear();

 private:
  struct TMatcher {
    TRvsTable* Table;
    std::unique_ptr<TCustomFilter> Filter;
  };
  std::vector<TMatcher> fItems;
  InterfacePtr<IRvsSexton> fSexton;
  bool fSilent = false;
};

// One rule of an enabler.
class TRvsEnablerItem : public TRvsCollectionItem {
 public:
  TRvsEnablerItem();
  ~TRvsEnablerItem() override;

  // Record filters; any change of them drops the matchers.
  TRvsParams* Filters() const { return fFilters.get(); }
  void SetFilters(const TRvsParams& filters) { fFilters->Assign(filters); }
  // When not zero, the display's order methods must share a bit with it.
  uint32_t Methods() const { return fMethods; }
  void SetMethods(uint32_t methods) { fMethods = methods; }
  TActivatorOptions Options() const { return fOptions; }
  void SetOptions(TActivatorOptions options) { fOptions = options; }
  // The codes of the contents (the opening actions' codes) of the windows the rule applies
  // to, matched without regard to case; empty for a rule that looks at no window.
  TStringList* Sources() const { return fSources.get(); }
  void SetSources(const TStringList& sources) { *fSources = sources; }
  TRvsMatcherList* Matchers() const { return fMatchers.get(); }

  // Methods, Options, Filters, Sources and OnCheck.
  void Assign(const TRvsEnablerItem& source);
  // The sources as delimited text; the inherited name when there are none.
  QString DisplayName() const override;

  // Whether the rule admits `action` now (see TRvsActionEnabler).
  bool Check(TRvsContextAction* action);

  TActivateEvent OnCheck;

 protected:
  QString ClassName() const override { return QStringLiteral("TRvsEnablerItem"); }

 private:
  friend class TRvsEnablerItems;
  TRvsActionEnabler* Enabler() const;
  // The record tests of step 6: the current record, or with aoMultiRecords every selected
  // record (the current one when nothing is selected).
  bool MatchRecords(IRvsBrowser* browser, TRvsRecord* current);

  std::unique_ptr<TRvsParams> fFilters;
  uint32_t fMethods = 0;
  TActivatorOptions fOptions;
  std::unique_ptr<TStringList> fSources;
  std::unique_ptr<TRvsMatcherList> fMatchers;
};

class TRvsEnablerItems : public TRvsCollection {
 public:
  explicit TRvsEnablerItems(TRvsActionEnabler* enabler) : TRvsCollection(enabler) {}

  TRvsEnablerItem* Add() { return static_cast<TRvsEnablerItem*>(AddItem()); }
  TRvsEnablerItem* Items(int index) const { return static_cast<TRvsEnablerItem*>(Item(index)); }
  void Assign(const TRvsEnablerItems& source);

 protected:
  TRvsCollectionItem* CreateItem() override;
};

// Updating an action: the rules are checked in order until one accepts (its index becomes
// the action's Enabler), OnCheck may then change the answer, and the answer becomes the
// action's Enabled. With no rule that accepts the answer is false.
//
// A rule applies to a window when its Sources name the window's content: the window is the
// first IRvsDisplay up the enabler's owner chain. Then, in order: Methods must share a bit
// with the window's methods; a record option needs an IRvsBrowser with a current record,
// and aoSingleRecord a selection that is empty or exactly that record, aoMultiRecords one
// that is empty or holds it; active Filters must match the record (or every selected one
// with aoMultiRecords). A rule without Sources skips all of that. The rule's OnCheck has
// the last word.
class TRvsActionEnabler : public TComponent, public IRvsActionEnabler {
 public:
  explicit TRvsActionEnabler(TComponent* owner = nullptr);
  ~TRvsActionEnabler() override;

  TRvsEnablerItems* Items() const { return fItems.get(); }
  void SetItems(const TRvsEnablerItems& items) { fItems->Assign(items); }

  void UpdateAction(TRvsContextAction* action) override;
  // `table` is being destroyed: every rule drops its matchers for it, without touching the
  // table's list of parties.
  void Bury(TRvsTable* table);
  // What the rules' matcher lists register with their tables.
  const InterfacePtr<IRvsSexton>& Sexton() const { return fSexton; }

  TActivateEvent OnCheck;

 private:
  std::unique_ptr<TRvsEnablerItems> fItems;
  // A counted stand-in: the tables hold their parties by counted reference, which must not
  // decide the enabler's lifetime.
  InterfacePtr<IRvsSexton> fSexton;
};
