/*
 * Decides whether a context action is enabled by trying an enabler's rules in order until one
 * accepts. UpdateAction calls each rule's Check, which tests the window's content, then its order
 * methods, the record options and finally the filters through MatchRecords. Filters are compiled
 * at their first use for a table and cached in the rule's matcher list. The rules share the
 * enabler's sexton, through which a dying table reaches Bury; a list must have it before its first
 * matcher, since Append registers nothing without one.
 */
#include "libraries/Rvs/Source/Action/RvsEnablers.h"

#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <utility>

// ---- Matchers

TCustomFilter* TRvsMatcherList::Append(TRvsTable* table, const TRvsParams* params) {
  auto filter = std::make_unique<TParamsFilter>(table);
  // Compiling comes before the push and the registration, so a throw here frees the filter and
  // leaves list and table as they were.
  filter->Setup(params);
  TCustomFilter* added = filter.get();
  fItems.push_back({table, std::move(filter)});
  // The filter's base class registers a sexton of its own, which only empties the filter; this one
  // lets the enabler drop the whole entry.
  if (fSexton && table)
    table->AppendSexton(fSexton);
  return added;
}

// Tables are compared by address alone, so an entry must not outlive its table: a new table at the
// same address would get the old filter.
TCustomFilter* TRvsMatcherList::Find(const TRvsTable* table) const {
  for (const TMatcher& matcher : fItems)
    if (matcher.Table == table)
      return matcher.Filter.get();
  return nullptr;
}

void TRvsMatcherList::Remove(int index, bool silent) {
  TMatcher matcher = std::move(fItems.at(size_t(index)));
  fItems.erase(fItems.begin() + index);
  const bool wasSilent = fSilent;
  fSilent = silent;
  if (!silent && fSexton && matcher.Table)
    matcher.Table->RemoveSexton(fSexton);
  matcher.Filter.reset();
  fSilent = wasSilent;
}

void TRvsMatcherList::Clear() {
  // Outside Remove fSilent is false, so clearing withdraws the registrations.
  while (!fItems.empty())
    Remove(Count() - 1, fSilent);
}

// ---- Rules

TRvsEnablerItem::TRvsEnablerItem()
    : fFilters(std::make_unique<TRvsParams>(this)), fSources(std::make_unique<TStringList>()),
      fMatchers(std::make_unique<TRvsMatcherList>()) {
  // Matchers are compiled from the filters: whatever changes them makes the matchers stale.
  fFilters->AppendHandler(
      this, [this](TExtendedCollection*, TRvsCollectionItem*) { fMatchers->Clear(); });
}

TRvsEnablerItem::~TRvsEnablerItem() {
  // Members go in reverse order, fMatchers before fFilters, so a change signalled late by the
  // filters would reach a freed matcher list.
  fFilters->RemoveHandler(this);
  fMatchers->Clear();
}

TRvsActionEnabler* TRvsEnablerItem::Enabler() const {
  TRvsCollection* items = Collection();
  return items ? static_cast<TRvsActionEnabler*>(items->Owner()) : nullptr;
}

void TRvsEnablerItem::Assign(const TRvsEnablerItem& source) {
  if (&source == this)
    return;
  fMethods = source.fMethods;
  fOptions = source.fOptions;
  fFilters->Assign(*source.fFilters);
  // An assignment of an empty list to an empty list signals nothing, and the matchers of
  // another parameter list must go all the same.
  fMatchers->Clear();
  *fSources = *source.fSources;
  OnCheck = source.OnCheck;
}

QString TRvsEnablerItem::DisplayName() const {
  const QString text = fSources->DelimitedText();
  return text.isEmpty() ? TRvsCollectionItem::DisplayName() : text;
}

bool TRvsEnablerItem::MatchRecords(IRvsBrowser* browser, TRvsRecord* current) {
  TRvsView* view = browser->GetDataSet();
  auto* table = view ? dynamic_cast<TRvsTable*>(view->Table()) : nullptr;
  if (!table || !current)
    return false;
  TCustomFilter* matcher = fMatchers->Find(table);
  if (!matcher)
    matcher = fMatchers->Append(table, fFilters.get());
  if (!matcher->Active())
    return true;
  TRvsGridBookmarks* selection = browser->GetSelection();
  const int selected = selection ? selection->Count() : 0;
  // With three marks and no aoMultiRecords, only the current record is tested.
  if (!fOptions.Contains(aoMultiRecords) || selected == 0)
    return matcher->Match(current);
  // A mark may stand for a record deleted since the grid last brought its marks in line,
  // so the marks are never read: the view's own records are looked up in them instead.
  int found = 0;
  const int count = view->Count();
  // The walk ends once every mark is accounted for. With three marks of which one is stale, found
  // stops at 2, the whole view is walked, and the two live records decide.
  for (int i = 0; i < count && found < selected; ++i) {
    TRvsRecord* row = view->Records()->GetItem(i);
    if (!selection->Contains(row))
      continue;
    if (!matcher->Match(row))
      return false;
    ++found;
  }
  return true;
}

bool TRvsEnablerItem::Check(TRvsContextAction* action) {
  bool result = true;
  if (fSources->Count() > 0) {
    TRvsActionEnabler* enabler = Enabler();
    IRvsDisplay* display =
        enabler && enabler->Owner() ? FindOwnerInterface<IRvsDisplay>(enabler->Owner()) : nullptr;
    result = display != nullptr;
    if (result) {
      const InterfacePtr<IRvsContext> context = display->GetContext();
      const QString content = context ? context->GetCode() : QString();
      result = false;
      for (int i = 0; i < fSources->Count() && !result; ++i)
        result = fSources->Strings(i).compare(content, Qt::CaseInsensitive) == 0;
    }
    // Methods 6 against a window's 4 share a bit and pass; against 1 or 0 they fail.
    if (result && fMethods != 0)
      result = (fMethods & display->GetMethods()) != 0;
    // A display that is no browser still passes a rule that has neither options nor active
    // filters.
    auto* browser = result ? dynamic_cast<IRvsBrowser*>(display) : nullptr;
    TRvsRecord* current = browser ? browser->GetCurrent() : nullptr;
    // Any option, even aoCurrentRecord alone, demands a current record; having one implies that
    // browser is set.
    if (result && !fOptions.Empty()) {
      result = current != nullptr;
      TRvsGridBookmarks* selection = result ? browser->GetSelection() : nullptr;
      const int selected = selection ? selection->Count() : 0;
      // Two marks that include the current record fail aoSingleRecord but pass aoMultiRecords; a
      // rule with both options must pass both tests.
      if (result && fOptions.Contains(aoSingleRecord) && selected > 0)
        result = selected == 1 && selection->Contains(current);
      if (result && fOptions.Contains(aoMultiRecords) && selected > 0)
        result = selection->Contains(current);
    }
    if (result && fFilters->Count() > 0 && fFilters->Enabled())
      result = browser && MatchRecords(browser, current);
  }
  // This runs after a refusal too, so a handler can admit an action whose window did not match.
  if (OnCheck)
    OnCheck(this, action, result);
  return result;
}

void TRvsEnablerItems::Assign(const TRvsEnablerItems& source) {
  AssignItems(source, [](TRvsCollectionItem* target, const TRvsCollectionItem* item) {
    static_cast<TRvsEnablerItem*>(target)->Assign(*static_cast<const TRvsEnablerItem*>(item));
  });
}

TRvsCollectionItem* TRvsEnablerItems::CreateItem() {
  auto* item = new TRvsEnablerItem();
  item->Matchers()->SetSexton(static_cast<TRvsActionEnabler*>(Owner())->Sexton());
  return item;
}

// ---- Enabler

namespace {

// Holds the enabler by a bare pointer, which the enabler's destructor clears because a table's
// counted reference may keep this object longer.
class TEnablerSexton : public IRvsSexton {
 public:
  explicit TEnablerSexton(TRvsActionEnabler* enabler) : fEnabler(enabler) {}
  void TableDestroying(TRvsTable* table) override {
    if (fEnabler)
      fEnabler->Bury(table);
  }
  TRvsActionEnabler* fEnabler;
};

} // namespace

TRvsActionEnabler::TRvsActionEnabler(TComponent* owner) : TComponent(owner) {
  fSexton = MakeInterface<TEnablerSexton>(this);
  fItems = std::make_unique<TRvsEnablerItems>(this);
}

TRvsActionEnabler::~TRvsActionEnabler() {
  // The rules withdraw their registrations as they go; a table that still holds the
  // stand-in after that (none should) finds no enabler behind it.
  fItems.reset();
  static_cast<TEnablerSexton*>(fSexton.get())->fEnabler = nullptr;
}

void TRvsActionEnabler::UpdateAction(TRvsContextAction* action) {
  bool accepted = false;
  for (int i = 0; i < fItems->Count() && !accepted; ++i)
    if (fItems->Items(i)->Check(action)) {
      action->SetEnabler(i);
      accepted = true;
    }
  if (OnCheck)
    OnCheck(this, action, accepted);
  action->SetEnabled(accepted);
}

void TRvsActionEnabler::Bury(TRvsTable* table) {
  for (int i = 0; i < fItems->Count(); ++i) {
    TRvsMatcherList* matchers = fItems->Items(i)->Matchers();
    // Going backwards, a removal shifts only entries already examined: dropping index 1 of three
    // moves the old index 2 down after its check.
    for (int m = matchers->Count() - 1; m >= 0; --m)
      if (matchers->Tables(m) == table)
        matchers->Remove(m, true);
  }
}
