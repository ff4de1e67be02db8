/*
 * Implements owned collections that report changes, and builds value lists, parameters and
 * parameter lists on them. A changed value runs its list's Update, which calls the parameter's
 * Change, which runs the parameter list's Update and then its handlers. Two counters hold signals
 * back: the update count of a collection and the lock count of a parameter, and each must be
 * raised and lowered in pairs. The collection's revision grows even inside a bracket, which is how
 * the index used by Match notices that the value list has changed.
 */
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>

bool VarIsEmptyOrNull(const Variant& value) {
  return value.IsEmpty() || value.IsNull();
}

// ----- TRvsCollectionItem -----------------------------------------------------------------

TRvsCollectionItem::~TRvsCollectionItem() {
  // Applies to an item deleted directly, since the collection clears this pointer before it
  // deletes an item itself. The derived part is already gone here, so the update reports the whole
  // collection and not this item.
  if (fCollection) {
    TRvsCollection* collection = fCollection;
    collection->RemoveItem(this);
    // An exception from an update handler must not leave a destructor, as that would end the
    // program.
    try {
      collection->Changed();
    } catch (...) {
    }
  }
}

int TRvsCollectionItem::Index() const {
  return fCollection ? fCollection->IndexOf(this) : -1;
}

QString TRvsCollectionItem::DisplayName() const {
  return ClassName();
}

// The revision is raised before the bracket test, so data derived from the items is seen as stale
// even when no update runs yet.
void TRvsCollectionItem::Changed(bool allItems) {
  if (fCollection)
    ++fCollection->fRevision;
  if (fCollection && fCollection->UpdateCount() == 0)
    fCollection->Update(allItems ? nullptr : this);
}

// ----- TRvsCollection ---------------------------------------------------------------------

TRvsCollection::~TRvsCollection() {
  // The items are detached before they are deleted; otherwise each destructor would call back into
  // a collection that is itself being destroyed.
  std::vector<TRvsCollectionItem*> items;
  items.swap(fItems);
  for (TRvsCollectionItem* item : items) {
    item->fCollection = nullptr;
    delete item;
  }
}

TRvsCollectionItem* TRvsCollection::Item(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fItems[size_t(index)];
}

int TRvsCollection::IndexOf(const TRvsCollectionItem* item) const {
  const auto found = std::find(fItems.begin(), fItems.end(), item);
  return found == fItems.end() ? -1 : int(found - fItems.begin());
}

// An inner EndUpdate only lowers the count, because Changed does nothing while it is above zero. A
// call without a matching BeginUpdate leaves the count at zero but still runs the update.
void TRvsCollection::EndUpdate() {
  if (fUpdateCount > 0)
    --fUpdateCount;
  Changed();
}

void TRvsCollection::Changed() {
  if (fUpdateCount == 0)
    Update(nullptr);
}

void TRvsCollection::Update(TRvsCollectionItem*) {}

// The update runs with the item already in place but still holding its defaults. Callers that want
// one signal for the insertion and the first values open a bracket around both.
TRvsCollectionItem* TRvsCollection::AddItem() {
  TRvsCollectionItem* item = CreateItem();
  fItems.push_back(item);
  item->fCollection = this;
  ++fRevision;
  Changed();
  return item;
}

// Sends no update; the caller does that once the list is consistent. Clearing the item's pointer
// also keeps its destructor from removing it a second time.
void TRvsCollection::RemoveItem(TRvsCollectionItem* item) {
  const auto found = std::find(fItems.begin(), fItems.end(), item);
  if (found != fItems.end())
    fItems.erase(found);
  item->fCollection = nullptr;
  ++fRevision;
}

void TRvsCollection::Delete(int index) {
  TRvsCollectionItem* item = Item(index);
  RemoveItem(item);
  delete item;
  Changed();
}

void TRvsCollection::Clear() {
  if (fItems.empty())
    return;
  BeginUpdate();
  try {
    // Each item is unlinked before it is deleted, so its destructor does not signal, and the list
    // is consistent at every step if a destructor looks at it.
    while (!fItems.empty()) {
      TRvsCollectionItem* item = fItems.back();
      fItems.pop_back();
      item->fCollection = nullptr;
      ++fRevision;
      delete item;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TRvsCollection::AssignItems(
    const TRvsCollection& source,
    const std::function<void(TRvsCollectionItem*, const TRvsCollectionItem*)>& assignItem) {
  // Without this test, assigning a collection to itself would clear the source before it is
  // copied.
  if (&source == this)
    return;
  BeginUpdate();
  try {
    // Clear opens its own bracket inside this one, so its EndUpdate sends nothing and observers
    // see one update after the copy.
    Clear();
    for (const TRvsCollectionItem* item : source.fItems)
      assignItem(AddItem(), item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ----- TExtendedCollection ----------------------------------------------------------------

void TExtendedCollection::AppendHandler(const void* key, TCollectionEvent handler) {
  // The first handler registered for a key stays; a second one under the same key is dropped, not
  // swapped in.
  for (const THandler& registered : fHandlers)
    if (registered.Key == key)
      return;
  fHandlers.push_back({key, std::move(handler)});
}

void TExtendedCollection::RemoveHandler(const void* key) {
  std::erase_if(fHandlers, [key](const THandler& registered) { return registered.Key == key; });
  // Swapping with an empty vector releases the storage that erasing leaves allocated.
  if (fHandlers.empty())
    std::vector<THandler>().swap(fHandlers);
}

void TExtendedCollection::Update(TRvsCollectionItem* item) {
  TRvsCollection::Update(item);
  if (!fHandlers.empty()) {
    // A handler may register or drop handlers: walk a copy.
    const std::vector<THandler> handlers = fHandlers;
    for (const THandler& registered : handlers)
      registered.Handler(this, item);
  }
  if (fOnUpdate)
    fOnUpdate(this, item);
}

// ----- TRvsValue, TRvsValues --------------------------------------------------------------

void TRvsValue::SetValue(const Variant& value) {
  // Returning here also leaves the list's revision alone, so an index built from the list remains
  // valid.
  if (VarEquals(value, fValue))
    return;
  fValue = value;
  Changed(false);
}

QString TRvsValue::DisplayName() const {
  const QString text = VarToStr(fValue);
  return text.isEmpty() ? TRvsCollectionItem::DisplayName() : text;
}

void TRvsValue::Assign(const TRvsValue& source) {
  SetValue(source.fValue);
  fVisible = source.fVisible;
}

void TRvsValues::Assign(const TRvsValues& source) {
  AssignItems(source, [](TRvsCollectionItem* target, const TRvsCollectionItem* item) {
    static_cast<TRvsValue*>(target)->Assign(*static_cast<const TRvsValue*>(item));
  });
}

void TRvsValues::Update(TRvsCollectionItem* item) {
  TRvsCollection::Update(item);
  if (OnUpdate)
    OnUpdate(static_cast<TRvsValue*>(item));
}

// ----- relations --------------------------------------------------------------------------

QString RvsRelationText(int relation) {
  // The relation is used directly as the index, so the texts must keep the order of TRvsRelation:
  // 3 is prGE and gives ">=".
  static const char* const kTexts[kRvsRelationCount] = {"=",
                                                        "<>",
                                                        ">",
                                                        ">=",
                                                        "<",
                                                        "<=",
                                                        "contains",
                                                        "not contain",
                                                        "is null",
                                                        "not null",
                                                        "equal or null",
                                                        "between"};
  if (relation < 0 || relation >= kRvsRelationCount)
    return QString();
  return QString::fromLatin1(kTexts[relation]);
}

// ----- TRvsParam --------------------------------------------------------------------------

namespace {

// The same date and time at whole seconds; values outside the calendar stay as they are.
Variant WholeSeconds(const Variant& value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value.AsDateTime(), year, month, day, hour, minute, second, msec);
  TDateTime truncated;
  // A decoded year of 0 marks a value that is not a usable date. Otherwise 10:15:30.750 becomes
  // 10:15:30.000 on the same day.
  if (year == 0 || !TryEncodeDateTime(year, month, day, hour, minute, second, 0, truncated))
    return value;
  return Variant(truncated);
}

[[noreturn]] void MatchError(const char* format, int relation) {
  throw Exception(QString::fromLatin1(format).arg(RvsRelationText(relation)));
}

} // namespace

TRvsParam::TRvsParam() : fItems(std::make_unique<TRvsValues>(this)) {
  // Makes a change of the value list a change of the parameter, so editing through Items() signals
  // without further calls.
  fItems->OnUpdate = [this](TRvsValue*) { Change(); };
}

TRvsParam::~TRvsParam() {
  // The list goes before the parameter leaves its collection: its clearing must not signal.
  fItems->OnUpdate = nullptr;
}

void TRvsParam::Change() {
  // While frozen, neither the collection nor OnChange hears of the change; the count only records
  // that a signal is owed.
  if (fIsLocked != 0) {
    ++fChangeNo;
    return;
  }
  Changed(false);
  if (OnChange)
    OnChange(this);
}

void TRvsParam::Unlock() {
  if (fIsLocked > 0)
    --fIsLocked;
  // Three changes under two nested freezes leave fChangeNo at 3: the first Unlock sends nothing,
  // the second sends one signal. The count is reset before Change so that a handler which freezes
  // and unlocks the parameter again does not repeat the signal.
  if (fIsLocked == 0 && fChangeNo >= 1) {
    fChangeNo = 0;
    Change();
  }
}

void TRvsParam::Clear() {
  // The list and the final Change would each signal; the freeze joins them into one, sent when it
  // goes out of scope.
  TRvsParamFreeze freeze(this);
  fAddon.Clear();
  fValue.Clear();
  fItems->Clear();
  Change();
}

void TRvsParam::SetName(const QString& value) {
  if (value == fName)
    return;
  fName = value;
  // An empty alias means "same as the name", so Alias() follows later renames.
  if (fAlias == fName)
    fAlias.clear();
}

void TRvsParam::SetAlias(const QString& value) {
  if (value == fAlias)
    return;
  if (value != fName)
    fAlias = value;
  else
    fAlias.clear();
}

void TRvsParam::SetRelation(TRvsRelation value) {
  if (value == fRelation)
    return;
  fRelation = value;
  Change();
}

void TRvsParam::SetEnabled(bool value) {
  if (value == fEnabled)
    return;
  fEnabled = value;
  Change();
}

void TRvsParam::SetAddon(const Variant& value) {
  if (VarEquals(value, fAddon))
    return;
  fAddon = value;
  Change();
}

void TRvsParam::SetValue(const Variant& value) {
  TRvsParamFreeze freeze(this);
  // Emptying a list that had items counts as a change by itself, so the early return below for an
  // equal value still leads to a signal.
  fItems->Clear();
  if (value.IsArray()) {
    const int low = VarArrayLowBound(value);
    const int high = VarArrayHighBound(value);
    // Runs over the array's own bounds, which need not start at 0. An array without elements
    // leaves list, value and upper bound empty, and the parameter then counts as not valid for
    // relations that need a value.
    for (int i = low; i <= high; ++i)
      fItems->Add()->SetValue(value.GetElement(i));
    fValue.Clear();
    fAddon.Clear();
    Change();
    return;
  }
  if (VarEquals(value, fValue))
    return;
  fValue = value.VarType() == varDate ? WholeSeconds(value) : value;
  Change();
}

// Only Empty counts as missing; a Null value is accepted. "Between" needs both bounds and no list,
// so a lower bound of 5 with an Empty upper bound is not valid.
bool TRvsParam::Valid() const {
  switch (fRelation) {
  case prEN:
  case prNN:
    return true;
  case prBW:
    return fItems->Count() == 0 && !fValue.IsEmpty() && !fAddon.IsEmpty();
  default:
    return fItems->Count() > 0 || !fValue.IsEmpty();
  }
}

// Alias, options, Enabled and Visible play no part. Value lists are compared position by position,
// so 1, 2 differs from 2, 1. The two null relations ignore the values, though the lists must still
// have the same length.
bool TRvsParam::Equal(const TRvsParam& other) const {
  if (CompareRvsNames(fName, other.fName) != 0 || fRelation != other.fRelation ||
      fItems->Count() != other.fItems->Count())
    return false;
  if (fRelation == prEN || fRelation == prNN)
    return true;
  const int count = fItems->Count();
  if (count == 0)
    return VarEquals(fValue, other.fValue) &&
           (fRelation != prBW || VarEquals(fAddon, other.fAddon));
  for (int i = 0; i < count; ++i)
    if (!VarEquals(fItems->Items(i)->Value(), other.fItems->Items(i)->Value()))
      return false;
  return true;
}

// Not a pure test: with a value list it moves fSearchStartIndex, which affects where the next
// search begins but not whether a value is found.
bool TRvsParam::Match(const Variant& value) {
  const int count = fItems->Count();
  if (count > 0) {
    if (fRelation != prEQ && fRelation != prNE && fRelation != prEE)
      MatchError("List matching not implemented for \"%1\"", fRelation);
    // Decided without a search: a null value fails "=" even if the list holds a Null, and passes
    // "<>" and "equal or null".
    if (value.IsNull())
      return fRelation != prEQ;
    const int start = fSearchStartIndex;
    const int hit = FindInList(value);
    // With three items, a hit at 1 makes the next search start at 2, and a hit at 2 wraps to 0.
    // The other branch brings back a start that lies behind the end after the list became shorter.
    if (hit >= 0)
      fSearchStartIndex = hit + 1 >= count ? 0 : hit + 1;
    else if (start >= count)
      fSearchStartIndex = 0;
    return fRelation == prNE ? hit < 0 : hit >= 0;
  }
  // The equality and null relations are answered here because they have their own handling of
  // nulls. The ordered and text relations leave the switch to share the null check below.
  switch (fRelation) {
  case prEQ:
    return VarEquals(value, fValue);
  case prNE:
    return !VarEquals(value, fValue);
  case prEN:
    return value.IsNull();
  case prNN:
    return !value.IsNull();
  case prEE:
    return value.IsNull() || VarEquals(value, fValue);
  case prGT:
  case prGE:
  case prLT:
  case prLE:
  case prCS:
  case prNS:
  case prBW:
    break;
  default:
    MatchError("Matching not implemented for \"%1\"", fRelation);
  }
  // A null on either side fails all the remaining relations, "not contain" included.
  if (value.IsNull() || fValue.IsNull())
    return false;
  switch (fRelation) {
  case prGT:
    return value > fValue;
  case prGE:
    return value >= fValue;
  case prLT:
    return value < fValue;
  case prLE:
    return value <= fValue;
  case prCS:
  case prNS: {
    // Both sides are compared as text without regard to case, so "ABC" contains "b" and a number
    // can be searched by its digits.
    const bool found = VarToStr(value).contains(VarToStr(fValue), Qt::CaseInsensitive);
    return fRelation == prCS ? found : !found;
  }
  default: // prBW
    if (fAddon.IsEmpty() || fAddon.IsNull())
      return false;
    // Both bounds belong to the range: 10 to 20 accepts 10 and 20.
    return fValue <= value && value <= fAddon;
  }
}

namespace {

// Below this many items the scan is as quick as a lookup.
constexpr int kIndexMinCount = 8;

bool IsIndexedType(TVarType type) {
  return type == varUString || type == varOleStr || type == varDouble || VarTypeIsInteger(type);
}

// The number key of a value of an indexed integer type or a double; false for NaN, which
// is the same value as nothing. Values of one integer kind are equal exactly when their
// 64-bit patterns are; doubles when their bits are, once -0 is taken as 0.
bool NumberKey(const Variant& value, TVarType type, uint64_t& key) {
  if (type == varDouble) {
    double d = value.AsDouble();
    if (std::isnan(d))
      return false;
    if (d == 0)
      d = 0;
    key = std::bit_cast<uint64_t>(d);
    return true;
  }
  // Unsigned 64-bit values are read apart because the upper half of their range does not fit a
  // signed integer. A signed -1 gets the key with all bits set, which cannot clash since one index
  // holds a single type.
  key = type == varUInt64 ? value.AsUInt64() : uint64_t(value.AsInt64());
  return true;
}

} // namespace

void TRvsParam::BuildIndex() {
  fIndex.Texts.clear();
  fIndex.Numbers.clear();
  fIndex.Type = varEmpty;
  // Set before the early returns, so a list that is too short or of mixed types is not examined
  // again on each probe until its revision changes.
  fIndex.Built = true;
  fIndex.Revision = fItems->Revision();
  const int count = fItems->Count();
  if (count < kIndexMinCount)
    return;
  const TVarType type = fItems->Items(0)->Value().VarType();
  if (!IsIndexedType(type))
    return;
  for (int i = 1; i < count; ++i)
    if (fItems->Items(i)->Value().VarType() != type)
      return;
  const bool text = type == varUString || type == varOleStr;
  // Positions are added in rising order, which the binary search in FindInList depends on. A text
  // at positions 0 and 2 is stored as 0, 2; a NaN is left out because it matches nothing.
  for (int i = 0; i < count; ++i) {
    const Variant& item = fItems->Items(i)->Value();
    uint64_t key = 0;
    if (text)
      fIndex.Texts[item.AsString()].push_back(i);
    else if (NumberKey(item, type, key))
      fIndex.Numbers[key].push_back(i);
  }
  // Set last: until then the type is varEmpty, which sends every probe to the scan, so a
  // half-filled index is not used if building it raises.
  fIndex.Type = type;
}

// A null result has two meanings, told apart by `decided`: true means that the value is not in the
// list, false that the index cannot tell and the caller must scan.
const std::vector<int>* TRvsParam::IndexedHits(const Variant& value, bool& decided) {
  if (!fIndex.Built || fIndex.Revision != fItems->Revision())
    BuildIndex();
  decided = fIndex.Type != varEmpty && value.VarType() == fIndex.Type;
  if (!decided)
    return nullptr;
  if (fIndex.Type == varUString || fIndex.Type == varOleStr) {
    const auto found = fIndex.Texts.find(value.AsString());
    return found == fIndex.Texts.end() ? nullptr : &found->second;
  }
  uint64_t key = 0;
  // A NaN probe ends here with `decided` true, so it counts as not found and no scan follows.
  if (!NumberKey(value, fIndex.Type, key))
    return nullptr;
  const auto found = fIndex.Numbers.find(key);
  return found == fIndex.Numbers.end() ? nullptr : &found->second;
}

int TRvsParam::FindInList(const Variant& value) {
  const int count = fItems->Count();
  const int start = fSearchStartIndex;
  // Values arriving in list order are found at the first probe, without a lookup.
  if (start < count && VarEquals(value, fItems->Items(start)->Value()))
    return start;
  bool decided = false;
  const std::vector<int>* hits = IndexedHits(value, decided);
  if (decided) {
    if (!hits)
      return -1;
    // Takes the first hit at or behind the start, else wraps to the first one. With hits 1, 4, 9 a
    // start of 5 gives 9, and a start of 10 gives 1.
    const auto behind = std::lower_bound(hits->begin(), hits->end(), start);
    return behind != hits->end() ? *behind : hits->front();
  }
  // The scan visits positions in the same wrapped order as the index, so both choose the same
  // item. The second loop is capped at the count because the start may lie behind the end of a
  // shortened list.
  for (int i = start; i < count; ++i)
    if (VarEquals(value, fItems->Items(i)->Value()))
      return i;
  for (int i = 0; i < std::min(start, count); ++i)
    if (VarEquals(value, fItems->Items(i)->Value()))
      return i;
  return -1;
}

void TRvsParam::Assign(const TRvsParam& source) {
  if (&source == this)
    return;
  TRvsParamFreeze freeze(this);
  // Alias() returns the name when the source has no alias. SetName drops an alias equal to the new
  // name, so such a source yields a copy without one.
  SetAlias(source.Alias());
  SetName(source.fName);
  fOptions = source.fOptions;
  SetRelation(source.fRelation);
  // Must come before the value list is copied, because SetValue empties the list.
  SetValue(source.fValue);
  SetAddon(source.fAddon);
  fItems->Assign(*source.fItems);
  SetEnabled(source.fEnabled);
  fVisible = source.fVisible;
}

// ----- TRvsParams -------------------------------------------------------------------------

TRvsCollectionItem* TRvsParams::CreateItem() {
  return new TRvsParam;
}

void TRvsParams::Update(TRvsCollectionItem* item) {
  // SetEnabled below starts another update, which this flag stops. It also means that changes a
  // handler makes to the list while it is being notified do not start a nested update.
  if (fIsLocked)
    return;
  fIsLocked = true;
  try {
    bool anyEnabled = false;
    for (int i = 0; i < Count() && !anyEnabled; ++i)
      anyEnabled = Items(i)->Enabled();
    // Recomputed before the handlers run, so they read the current Enabled.
    SetEnabled(anyEnabled);
    TExtendedCollection::Update(item);
  } catch (...) {
    // If the flag stayed set after an exception, the list would ignore all later updates.
    fIsLocked = false;
    throw;
  }
  fIsLocked = false;
}

// The stored value lasts only until the next update. Outside a bracket, setting True on a list
// without an enabled parameter ends as False, because the update that follows recomputes it from
// the items.
void TRvsParams::SetEnabled(bool value) {
  if (value == fEnabled)
    return;
  fEnabled = value;
  TRvsCollection::Changed();
}

TRvsParam* TRvsParams::Add(const QString& name, const Variant& value) {
  BeginUpdate();
  TRvsParam* param = nullptr;
  try {
    param = Add();
    param->SetName(name);
    param->SetValue(value);
  } catch (...) {
    // The destructor takes the parameter out of the list, and it runs before EndUpdate so that the
    // update does not see a half-set entry. The pointer is still null if adding itself raised, and
    // deleting null does nothing.
    delete param;
    EndUpdate();
    throw;
  }
  EndUpdate();
  return param;
}

TRvsParam* TRvsParams::Find(const QString& name) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    TRvsParam* param = Items(i);
    if (CompareRvsNames(param->Name(), name) == 0)
      return param;
  }
  return nullptr;
}

TRvsParam* TRvsParams::Need(const QString& name) {
  if (TRvsParam* param = Find(name)) {
    param->SetEnabled(true);
    return param;
  }
  // New parameters start enabled, so both paths return an enabled one.
  return Add(name, Variant());
}

Variant TRvsParams::Get(const QString& name) const {
  const TRvsParam* param = Find(name);
  return param ? param->Value() : Variant();
}

TRvsParam* TRvsParams::Put(const QString& name, const Variant& value) {
  TRvsParam* param = Find(name);
  if (!param)
    return Add(name, value);
  TRvsParamFreeze freeze(param);
  // Enabling and setting the value would signal separately; the freeze above joins them.
  param->SetEnabled(true);
  param->SetValue(value);
  return param;
}

void TRvsParams::Delete(const QString& name) {
  if (TRvsParam* param = Find(name))
    TRvsCollection::Delete(param->Index());
}

namespace {

bool InMode(const TRvsParam* param, TRvsParamsCompareMode mode) {
  switch (mode) {
  case cmVisible:
    return param->Visible();
  case cmComparable:
    return param->Visible() && !param->Options().Contains(poNoCompare);
  default:
    return true;
  }
}

int CountInMode(const TRvsParams& params, TRvsParamsCompareMode mode) {
  int count = 0;
  for (int i = 0; i < params.Count(); ++i)
    count += InMode(params.Items(i), mode) ? 1 : 0;
  return count;
}

} // namespace

bool TRvsParams::Equal(const TRvsParams* params, TRvsParamsCompareMode mode) const {
  if (!params)
    return false;
  // The loop below walks this list only, so a parameter found just in the other one would go
  // unnoticed without comparing the counts.
  if (CountInMode(*this, mode) != CountInMode(*params, mode))
    return false;
  for (int i = 0; i < Count(); ++i) {
    const TRvsParam* mine = Items(i);
    if (!InMode(mine, mode))
      continue;
    // Matching is by name, so the order of the parameters does not matter: A=1, B=2 equals B=2,
    // A=1.
    const TRvsParam* theirs = params->Find(mine->Name());
    if (!theirs || !InMode(theirs, mode) || !mine->Equal(*theirs))
      return false;
  }
  return true;
}

int TRvsParams::VisibleCount() const {
  int count = 0;
  for (int i = 0; i < Count(); ++i)
    count += Items(i)->Visible() ? 1 : 0;
  return count;
}

void TRvsParams::Clear() {
  SetEnabled(false);
  TRvsCollection::Clear();
}

void TRvsParams::Assign(const TRvsParams& source) {
  if (&source == this)
    return;
  BeginUpdate();
  try {
    // Written directly and not through the setter, so it marks no change; the update at the
    // closing EndUpdate recomputes it from the copied parameters.
    fEnabled = source.fEnabled;
    AssignItems(source, [](TRvsCollectionItem* target, const TRvsCollectionItem* item) {
      static_cast<TRvsParam*>(target)->Assign(*static_cast<const TRvsParam*>(item));
    });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
