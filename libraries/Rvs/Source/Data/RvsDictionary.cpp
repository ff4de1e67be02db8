/*
 * Keeps one counted copy of each interned string in a chained hash table, and groups such tables
 * by name in a string manager. Intern finds or adds an item, but the count starts at zero, so
 * whoever stores the item in a cell must call AddRef. Release undoes that and frees the item with
 * the last reference. The number of buckets is fixed at construction, so an item's stored hash
 * leads back to its chain.
 */
#include "libraries/Rvs/Source/Data/RvsDictionary.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"

#include <cstring>
#include <new>

namespace {

// Hash items carry their bytes behind the header, in one allocation.
TRvsHashItem* NewItem(const char* key, int length, uint32_t hash) {
  void* memory = ::operator new(sizeof(TRvsHashItem) + size_t(length) + 1);
  auto* item = static_cast<TRvsHashItem*>(memory);
  item->Next = nullptr;
  item->Hash = hash;
  item->Length = length;
  item->RefCount = 0;
  // The bytes start right behind the header. Length decides where the string ends, so it may
  // contain zero bytes; the extra byte only terminates it.
  char* data = reinterpret_cast<char*>(item + 1);
  if (length > 0)
    std::memcpy(data, key, size_t(length));
  data[length] = 0;
  return item;
}

void FreeItem(TRvsHashItem* item) {
  ::operator delete(item);
}

} // namespace

uint32_t TRvsDictionary::HashOf(const char* key, int length) {
  uint32_t hash = 2166136261u; // FNV-1a
  for (int i = 0; i < length; ++i) {
    // The cast makes bytes from 128 up hash alike whether char is signed or not.
    hash ^= uint8_t(key[i]);
    hash *= 16777619u;
  }
  return hash;
}

TRvsDictionary::TRvsDictionary(int size) : fBuckets(size_t(size < 1 ? 1 : size), nullptr) {}

TRvsDictionary::~TRvsDictionary() {
  Clear();
}

// Does not look for an equal string, so calling it twice with one key makes two items; Intern is
// the way to avoid that. A string of 3 bytes adds 20 to fStringMemory, and Remove takes the same
// 20 off.
TRvsHashItem* TRvsDictionary::Add(const char* key, int length) {
  const uint32_t hash = HashOf(key, length);
  TRvsHashItem*& head = fBuckets[hash % fBuckets.size()];
  TRvsHashItem* item = NewItem(key, length, hash);
  item->Next = head;
  head = item;
  if (length > 0)
    fStringMemory += length + 17;
  ++fCount;
  return item;
}

TRvsHashItem* TRvsDictionary::Find(const char* key, int length) const {
  const uint32_t hash = HashOf(key, length);
  // The hash and length are compared first, so the bytes are read only for likely matches.
  for (TRvsHashItem* item = fBuckets[hash % fBuckets.size()]; item; item = item->Next)
    if (item->Hash == hash && item->Length == length &&
        (length == 0 || std::memcmp(item->Data(), key, size_t(length)) == 0))
      return item;
  return nullptr;
}

TRvsHashItem* TRvsDictionary::Intern(const char* key, int length) {
  TRvsHashItem* item = Find(key, length);
  return item ? item : Add(key, length);
}

// Taking the address of the pointer to the item lets one assignment unlink it, whether it is the
// head of a bucket or further down the chain.
void TRvsDictionary::Remove(TRvsHashItem** link) {
  TRvsHashItem* item = link ? *link : nullptr;
  if (!item)
    return;
  *link = item->Next;
  if (item->Length > 0)
    fStringMemory -= item->Length + 17;
  --fCount;
  FreeItem(item);
}

void TRvsDictionary::Release(TRvsHashItem* item) {
  if (--item->RefCount > 0)
    return;
  // The chain is walked to find the pointer that leads to the item. An item of another dictionary
  // is not found, and the check fails before anything is unlinked.
  TRvsHashItem** link = &fBuckets[item->Hash % fBuckets.size()];
  while (*link && *link != item)
    link = &(*link)->Next;
  check(*link == item, "TRvsDictionary.Release: item not in its dictionary");
  Remove(link);
}

// Frees items whatever their counts, so a cell that still held one would be left with a dangling
// pointer. The buckets remain.
void TRvsDictionary::Clear() {
  for (TRvsHashItem*& head : fBuckets) {
    while (head) {
      TRvsHashItem* next = head->Next;
      FreeItem(head);
      head = next;
    }
  }
  fCount = 0;
  fStringMemory = 0;
}

int TRvsStringList::CompareStrings(const QString& left, const QString& right) const {
  if (CaseSensitive())
    return QString::compare(left, right, Qt::CaseSensitive);
  return CompareRvsNames(left, right);
}

TRvsStringManager::TRvsStringManager() {
  fDictionaries.SetSorted(true);
}

TRvsStringManager::~TRvsStringManager() = default;

TRvsDictionary* TRvsStringManager::GetDictionary(const QString& name, int size) {
  int index;
  if (fDictionaries.Find(name, index)) {
    auto* dictionary = static_cast<TRvsDictionary*>(fDictionaries.Objects(index));
    check(dictionary->Size() == size,
          QStringLiteral("Dictionary \"%1:%2\" size mismatch").arg(name).arg(size));
    return dictionary;
  }
  // The manager owns the dictionary on the heap and the name list holds a bare pointer, which
  // stays valid when the vector grows.
  fOwned.push_back(std::make_unique<TRvsDictionary>(size));
  fDictionaries.AddObject(name, fOwned.back().get());
  return fOwned.back().get();
}

TRvsDictionary* TRvsStringManager::GetDictionaryList(int index) const {
  return static_cast<TRvsDictionary*>(fDictionaries.Objects(index));
}

// The dictionaries themselves stay, so pointers got from GetDictionary remain usable.
void TRvsStringManager::Reset() {
  for (auto& dictionary : fOwned)
    dictionary->Clear();
}

int64_t TRvsStringManager::Memory() const {
  int64_t total = 0;
  for (const auto& dictionary : fOwned)
    total += dictionary->Memory();
  return total;
}
