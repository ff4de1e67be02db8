/*
 * Compares engine names, stores items in lists and carries every change up the owner chain as a
 * notice. InsertAt and DeleteAt wrap the raw pointer moves in a prepare and a confirm notice when
 * the list owns its items. On the way up, each list's DispatchEvent override does its own part
 * first: it drops a dying item, checks that a name is unique or switches an item on or off. Only
 * then does it pass the notice to its base and so to the owner. An active item is actual only
 * while both its own flag and its group's flag are set, and UpdateActual brings it into line after
 * either changes.
 */
#include "libraries/Rvs/Source/Data/RvsItems.h"

#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The key by which a character of a name compares: for a character of Windows-1251, the rank
// of its upper case in the engine's fixed collation (0..255, so that both cases of a letter,
// Latin or Cyrillic, have one key); for any other character 256 plus its code.
class TNameKeys {
 public:
  TNameKeys() {
    const TRvsCharTables& tables = RvsCharTables();
    for (int b = 0; b < 128; ++b)
      fAscii[b] = tables.RankNoCase[b];
    for (int b = 128; b < 256; ++b)
      if (tables.Text[b].size() == 1 && tables.Text[b][0].unicode() >= 128)
        fHigh.push_back({tables.Text[b][0].unicode(), tables.RankNoCase[b]});
    // Some characters could occur at more than one byte. The stable sort keeps those in byte
    // order, so the erase below leaves the entry of the lowest byte, and Key can rely on sorted,
    // unique units.
    std::stable_sort(fHigh.begin(), fHigh.end(),
                     [](const TEntry& x, const TEntry& y) { return x.unit < y.unit; });
    fHigh.erase(std::unique(fHigh.begin(), fHigh.end(),
                            [](const TEntry& x, const TEntry& y) { return x.unit == y.unit; }),
                fHigh.end());
  }

  int Key(char16_t c) const {
    if (c < 128)
      return fAscii[c];
    const auto found =
        std::lower_bound(fHigh.begin(), fHigh.end(), c,
                         [](const TEntry& x, char16_t unit) { return x.unit < unit; });
    // Ranks end at 255, so the offset of 256 puts every character outside the table after all
    // ranked ones. U+4E2D (20013) gets key 20269, for example.
    return found != fHigh.end() && found->unit == c ? found->rank : 256 + int(c);
  }

 private:
  struct TEntry {
    char16_t unit;
    uint8_t rank;
  };
  uint8_t fAscii[128];
  std::vector<TEntry> fHigh; // the upper half of the code page, by character
};

// Built on the first comparison that meets two different characters, then shared by all later
// ones.
const TNameKeys& NameKeys() {
  static const TNameKeys kKeys;
  return kKeys;
}

} // namespace

// Negative, zero or positive, as a sorts before, with or after b. The first differing key decides;
// when one name is a prefix of the other, the shorter comes first, so "ab" against "abc" gives -1.
// Zero means equal but for case, not identical.
int CompareRvsNames(QStringView a, QStringView b) {
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t ca = a[i].unicode();
    const char16_t cb = b[i].unicode();
    if (ca == cb)
      continue;
    const int d = NameKeys().Key(ca) - NameKeys().Key(cb);
    if (d != 0)
      return d;
  }
  return int(a.size() - b.size());
}

// ----- TRvsItem -----------------------------------------------------------------------------

TRvsItem::~TRvsItem() {
  AnnounceDestroy();
}

void TRvsItem::AnnounceDestroy() {
  if (fDestroyAnnounced)
    return;
  // Set before the notice goes out, so the base destructors that call this again announce nothing
  // more.
  fDestroyAnnounced = true;
  // A destructor cannot pass an error on: a handler that refuses the destruction is ignored.
  try {
    Notify(acObjectDestroy, nullptr, 0);
  } catch (...) {
  }
}

void TRvsItem::Notify(TRvsAction action, TRvsItem* target, int32_t index) {
  const TNotification event{this, action, target, index};
  DispatchEvent(event);
}

void TRvsItem::DispatchEvent(const TNotification& event) {
  if (fOwner)
    fOwner->DispatchEvent(event);
  else
    HandleEvent(event);
}

void TRvsItem::HandleEvent(const TNotification&) {}

// ----- TRvsName -----------------------------------------------------------------------------

void TRvsName::SetName(const QString& value) {
  if (value == fName)
    return;
  // The new name is in place before the prepare notice, because CheckUnique reads it from the item
  // itself. The test above is exact, so a change of case alone is still announced.
  QString old = std::exchange(fName, value);
  try {
    Notify(acPrepareRename, nullptr, 0);
  } catch (...) {
    fName = std::move(old);
    throw;
  }
  // Outside the try block: an error raised by a confirm handler leaves the new name standing.
  Notify(acConfirmRename, nullptr, 0);
}

// ----- TRvsListEnumerator -------------------------------------------------------------------

TRvsListEnumerator::TRvsListEnumerator(TRvsList* items, TListEnumeratorDirection order)
    : fItems(items), fIndex(order == ledForward ? -1 : items->GetCount()), fOrder(order) {}

TRvsItem* TRvsListEnumerator::GetCurrent() const {
  return fItems->GetItem(fIndex);
}

// The index starts one step outside the list (-1 forward, the count backward), so MoveNext must
// succeed once before GetCurrent is valid. At the end the index stays on the last item visited,
// and further calls keep returning false.
bool TRvsListEnumerator::MoveNext() {
  if (fOrder == ledForward) {
    if (fIndex >= fItems->GetCount() - 1)
      return false;
    ++fIndex;
    return true;
  }
  if (fIndex <= 0)
    return false;
  --fIndex;
  return true;
}

// ----- TRvsList -----------------------------------------------------------------------------

TRvsList::TRvsList(TRvsItem* aOwner, bool aOwnsObjects, bool aBroadcaster)
    : TRvsList(aOwner, spData, aOwnsObjects, aBroadcaster) {}

TRvsList::TRvsList(TRvsItem* aOwner, TRvsSphere sphere, bool aOwnsObjects, bool aBroadcaster)
    : TRvsItem(aOwner, sphere), fBroadcaster(aBroadcaster), fOwnsObjects(aOwnsObjects) {}

TRvsList::~TRvsList() {
  try {
    TRvsList::RemoveAll();
  } catch (...) {
  }
}

// The limit is inclusive: access to an item passes count - 1, insertion passes the count. In an
// empty list the former is -1, so every index fails.
void TRvsList::CheckIndex(int index, int limit) const {
  if (index < 0 || index > limit)
    RvsListIndexError(index);
}

TRvsItem* TRvsList::GetItem(int index) const {
  CheckIndex(index, fCount - 1);
  return fItems[size_t(index)];
}

void TRvsList::SetLimit(int newLimit) {
  fItems.resize(size_t(newLimit));
  fLimit = newLimit;
}

// The index is not checked here; InsertAt does that. Capacity grows from 0 by 16 up to 80, then by
// a quarter: 80, 100, 125. A maximum cuts the step short, so with a maximum of 20 the capacity
// goes 16, then 20, and the 21st item raises.
void TRvsList::InsertItem(int index, TRvsItem* item) {
  if (fCount == fLimit) {
    if (fMaximumCapacity > 0 && fCount == fMaximumCapacity)
      RvsError("MaximumCapacity");
    int grown = fLimit <= 64 ? fLimit + 16 : fLimit + fLimit / 4;
    if (fMaximumCapacity > 0 && grown > fMaximumCapacity)
      grown = fMaximumCapacity;
    SetLimit(grown);
  }
  // Copies from the back because the ranges overlap; a forward copy would overwrite items before
  // they were moved.
  std::copy_backward(fItems.begin() + index, fItems.begin() + fCount, fItems.begin() + fCount + 1);
  fItems[size_t(index)] = item;
  ++fCount;
}

void TRvsList::Delete(int index) {
  CheckIndex(index, fCount - 1);
  std::copy(fItems.begin() + index + 1, fItems.begin() + fCount, fItems.begin() + index);
  --fCount;
  fItems[size_t(fCount)] = nullptr;
}

// newIndex is the item's position after the move. Moving 0 to 2 in A B C gives B C A.
void TRvsList::MoveItem(int curIndex, int newIndex) {
  CheckIndex(curIndex, GetCount() - 1);
  CheckIndex(newIndex, GetCount() - 1);
  if (curIndex == newIndex)
    return;
  TRvsItem* item = fItems[size_t(curIndex)];
  if (curIndex < newIndex)
    std::copy(fItems.begin() + curIndex + 1, fItems.begin() + newIndex + 1,
              fItems.begin() + curIndex);
  else
    std::copy_backward(fItems.begin() + newIndex, fItems.begin() + curIndex,
                       fItems.begin() + curIndex + 1);
  fItems[size_t(newIndex)] = item;
}

void TRvsList::Clear() {
  // The swap gives the storage back; the items themselves are not freed.
  std::vector<TRvsItem*>().swap(fItems);
  fCount = 0;
  fLimit = 0;
}

int TRvsList::IndexOf(TRvsItem* item) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (GetItem(i) == item)
      return i;
  return -1;
}

void TRvsList::InsertAt(int index, TRvsItem* item) {
  CheckIndex(index, GetCount());
  // A handler that raises here stops the insertion before the list or the item's owner has
  // changed. A list that does not own its items announces nothing and leaves their owner alone.
  if (fOwnsObjects)
    Notify(acPrepareInsert, item, index);
  InsertItem(index, item);
  if (fOwnsObjects) {
    item->SetOwner(this);
    Notify(acConfirmInsert, item, index);
  }
}

void TRvsList::DeleteAt(int index) {
  CheckIndex(index, GetCount() - 1);
  TRvsItem* item = GetItem(index);
  if (fOwnsObjects)
    Notify(acPrepareDelete, item, index);
  Delete(index);
  if (fOwnsObjects) {
    Notify(acConfirmDelete, item, index);
    // The item is freed only if it still belongs to this list. Its owner is already null when it
    // is being destroyed, and a confirm handler may have given it another. Clearing the owner
    // first keeps the item's own destroy notice from coming back here.
    if (item->Owner() == this) {
      item->SetOwner(nullptr);
      delete item;
    }
  }
}

void TRvsList::Remove(TRvsItem* item) {
  const int index = IndexOf(item);
  if (index >= 0)
    DeleteAt(index);
}

void TRvsList::RemoveAll() {
  // Going from the end means no remaining item has to be shifted.
  while (GetCount() >= 1)
    DeleteAt(GetCount() - 1);
  Clear();
}

void TRvsList::SetMaximumCapacity(int value) {
  if (value == fMaximumCapacity)
    return;
  if (value > 0 && (fMaximumCapacity == 0 || value < fMaximumCapacity) && value < GetCount())
    RvsError("Current capacity exceeds Maximum");
  fMaximumCapacity = value;
  if (value > 0 && value < fLimit)
    SetLimit(value);
}

std::unique_ptr<TRvsListEnumerator> TRvsList::GetEnumerator(TListEnumeratorDirection direction) {
  return std::make_unique<TRvsListEnumerator>(this, direction);
}

void TRvsList::DispatchEvent(const TNotification& event) {
  if (event.Action == acObjectDestroy && event.Sender->Owner() == this) {
    // The item is already inside its destructor. Without an owner, DeleteAt takes it out and
    // announces that, but does not delete it a second time.
    event.Sender->SetOwner(nullptr);
    Remove(event.Sender);
  }
  TRvsItem::DispatchEvent(event);
}

void TRvsList::HandleEvent(const TNotification& event) {
  if (!fBroadcaster)
    return;
  const int count = GetCount();
  // Handlers may change the list meanwhile: the first bound leaves out items appended during the
  // round, the second stops in time if the list has shrunk.
  for (int i = 0; i < count && i < GetCount(); ++i)
    GetItem(i)->HandleEvent(event);
}

// ----- TRvsNameList -------------------------------------------------------------------------

int TRvsNameList::IndexOfName(const QString& name) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const auto* item = static_cast<const TRvsName*>(GetItem(i));
    if (item && CompareRvsNames(item->Name(), name) == 0)
      return i;
  }
  return -1;
}

TRvsName* TRvsNameList::Find(const QString& name) const {
  const int index = IndexOfName(name);
  return index >= 0 ? Item(index) : nullptr;
}

TRvsName* TRvsNameList::ItemByName(const QString& name) const {
  TRvsName* item = Find(name);
  if (!item)
    RvsErrorFmt("NameNotFound", DisplayName(name));
  return item;
}

QString TRvsNameList::UniqueName(const QString& base) const {
  if (IndexOfName(base) < 0)
    return base;
  for (int n = 0;; ++n) {
    QString candidate = QStringLiteral("%1_%2").arg(base).arg(n);
    if (IndexOfName(candidate) < 0)
      return candidate;
  }
}

void TRvsNameList::CheckUnique(TRvsName* item) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const TRvsName* other = Item(i);
    // The item is skipped because on a rename it is already in the list under its new name;
    // otherwise it would clash with itself.
    if (other && other != item && CompareRvsNames(other->Name(), item->Name()) == 0)
      RvsErrorFmt("DuplicateName", item->Name());
  }
}

// Swaps pointers in place and announces nothing. After a pass, lo..j holds names not above the
// pivot and i..hi names not below it; the left part is sorted by recursion, the right by the loop.
// For c a b, pivot a gives a c b, then pivot c gives a b c.
void TRvsNameList::QuickSort(int lo, int hi) {
  while (lo < hi) {
    int i = lo;
    int j = hi;
    const QString pivot = Item((lo + hi) / 2)->Name();
    while (i <= j) {
      while (CompareRvsNames(Item(i)->Name(), pivot) < 0)
        ++i;
      while (CompareRvsNames(Item(j)->Name(), pivot) > 0)
        --j;
      if (i <= j) {
        std::swap(fItems[size_t(i)], fItems[size_t(j)]);
        ++i;
        --j;
      }
    }
    if (lo < j)
      QuickSort(lo, j);
    lo = i;
  }
}

void TRvsNameList::Sort() {
  if (GetCount() > 1)
    QuickSort(0, GetCount() - 1);
}

void TRvsNameList::DispatchEvent(const TNotification& event) {
  // Both checks run at the prepare stage, before the notice climbs further, so a duplicate stops
  // the change. The tests on sender and owner leave out notices from nested lists.
  if (event.Action == acPrepareInsert && event.Sender == this)
    CheckUnique(static_cast<TRvsName*>(event.Target));
  else if (event.Action == acPrepareRename && event.Sender->Owner() == this)
    CheckUnique(static_cast<TRvsName*>(event.Sender));
  TRvsList::DispatchEvent(event);
}

// ----- TRvsActiveList -----------------------------------------------------------------------

TRvsActiveList::~TRvsActiveList() {
  try {
    SetActive(false);
    // Emptied here, while DispatchEvent is still this class's own, so that owned items lose their
    // group and table before the list is gone.
    TRvsActiveList::RemoveAll();
  } catch (...) {
  }
}

void TRvsActiveList::SetActive(bool value) {
  if (value == fActive)
    return;
  // Set before the loop, since ShouldBeActual reads it through the group.
  fActive = value;
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    static_cast<TRvsActiveItem*>(GetItem(i))->UpdateActual();
}

void TRvsActiveList::RemoveAll() {
  const int count = GetCount();
  // Switches off all items before the first is removed. In a list that does not own its items,
  // DeleteAt sends no notice that would do it.
  for (int i = 0; i < count; ++i)
    static_cast<TRvsActiveItem*>(GetItem(i))->SetActive(false);
  TRvsNameList::RemoveAll();
}

void TRvsActiveList::DispatchEvent(const TNotification& event) {
  if (event.Sender == this) {
    auto* target = static_cast<TRvsActiveItem*>(event.Target);
    switch (event.Action) {
    case acConfirmInsert:
      // Group and table must be set before UpdateActual: without a group an item is never actual,
      // and Activate may use the table.
      target->fGroup = this;
      target->fTable = fTable;
      target->UpdateActual();
      break;
    case acPrepareDelete:
      target->SetActive(false);
      break;
    case acConfirmDelete:
      target->fGroup = nullptr;
      target->fTable = nullptr;
      break;
    default:
      break;
    }
  }
  TRvsNameList::DispatchEvent(event);
}

// ----- TRvsActiveItem -----------------------------------------------------------------------

TRvsActiveItem::~TRvsActiveItem() {
  try {
    SetActive(false);
  } catch (...) {
  }
}

void TRvsActiveItem::SetActive(bool value) {
  if (value == fActive)
    return;
  fActive = value;
  UpdateActual();
}

bool TRvsActiveItem::ShouldBeActual() const {
  return fActive && fGroup != nullptr && fGroup->Active();
}

// Does nothing when the state already fits, so it can be called after any change. If switching on
// or a status handler raises, the item is switched off again and the error goes on.
void TRvsActiveItem::UpdateActual() {
  if (fActual == ShouldBeActual())
    return;
  try {
    if (fActual)
      Deactivate();
    fActual = ShouldBeActual();
    if (fActual)
      Activate();
    Notify(acStatusChanged, nullptr, 0);
  } catch (...) {
    if (fActual) {
      // Cleared before Deactivate, so the item counts as off even if that raises too.
      fActual = false;
      Deactivate();
    }
    throw;
  }
}

void TRvsActiveItem::Refresh() {
  if (!fActual)
    return;
  Deactivate();
  // Marked off by hand so that UpdateActual sees a difference and activates again, provided the
  // item should still be actual.
  fActual = false;
  UpdateActual();
}
