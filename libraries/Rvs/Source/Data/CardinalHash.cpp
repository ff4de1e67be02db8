#include "CardinalHash.h"

#include "Platform/Rtl/Exception.h"

#include <algorithm>

TCardinalHash::TCardinalHash(int bucketCount) {
  if (bucketCount < 2)
    bucketCount = 1;
  check((bucketCount & (bucketCount - 1)) == 0, "Bucket number should be power of 2");
  fBucketCount = bucketCount;
  fBucketMask = uint32_t(bucketCount - 1);
  fBuckets.resize(size_t(bucketCount));
  fCounts.assign(size_t(bucketCount), 0);
}

TCardinalHash::~TCardinalHash() {
  Clear();
}

void TCardinalHash::Clear() {
  for (int i = fBucketCount - 1; i >= 0; --i) {
    std::vector<TEntry>().swap(fBuckets[size_t(i)]);
    fCounts[size_t(i)] = 0;
  }
  fCacheValid = false;
}

int TCardinalHash::Search(int bucket, uint32_t keyValue, bool insertion, bool& found) const {
  found = false;
  const int n = fCounts[size_t(bucket)];
  if (n == 0)
    return insertion ? 0 : -1;
  const TEntry* entries = fBuckets[size_t(bucket)].data();
  int low = 0;
  int high = n - 1;
  // The last entry first: keys appended in ascending order are found or placed at once.
  int probe = high;
  for (;;) {
    const uint32_t key = entries[probe].Key;
    if (key < keyValue) {
      low = probe + 1;
    } else if (key == keyValue) {
      found = true;
      return probe;
    } else {
      high = probe - 1;
    }
    if (high < low)
      break;
    probe = (low + high) / 2;
  }
  return insertion ? low : -1;
}

void* TCardinalHash::Get(uint32_t key) {
  if (fCacheValid && fCacheKey == key)
    return fCacheValue;
  const int bucket = int(key & fBucketMask);
  bool found;
  const int index = Search(bucket, key, false, found);
  void* value = found ? fBuckets[size_t(bucket)][size_t(index)].Value : nullptr;
  fCacheValid = true;
  fCacheKey = key;
  fCacheValue = value;
  return value;
}

void TCardinalHash::Put(uint32_t key, void* value) {
  fCacheValid = false;
  const int bucket = int(key & fBucketMask);
  bool found;
  const int index = Search(bucket, key, true, found);
  std::vector<TEntry>& entries = fBuckets[size_t(bucket)];
  if (found) {
    entries[size_t(index)].Value = value;
    return;
  }
  int& count = fCounts[size_t(bucket)];
  if (int(entries.size()) <= count)
    entries.resize(entries.size() + 16);
  std::move_backward(entries.begin() + index, entries.begin() + count, entries.begin() + count + 1);
  entries[size_t(index)] = {key, value};
  ++count;
}

void TCardinalHash::Remove(uint32_t key) {
  fCacheValid = false;
  const int bucket = int(key & fBucketMask);
  bool found;
  const int index = Search(bucket, key, false, found);
  if (!found)
    return;
  std::vector<TEntry>& entries = fBuckets[size_t(bucket)];
  int& count = fCounts[size_t(bucket)];
  std::move(entries.begin() + index + 1, entries.begin() + count, entries.begin() + index);
  --count;
}

int TCardinalHash::Count() const {
  int total = 0;
  for (int count : fCounts)
    total += count;
  return total;
}

bool TCardinalHash::IsConsistent() const {
  for (int b = 0; b < fBucketCount; ++b) {
    const int n = fCounts[size_t(b)];
    if (n < 0 || n > int(fBuckets[size_t(b)].size()))
      return false;
    for (int i = 0; i < n; ++i) {
      const uint32_t key = fBuckets[size_t(b)][size_t(i)].Key;
      if ((key & fBucketMask) != uint32_t(b))
        return false;
      if (i > 0 && fBuckets[size_t(b)][size_t(i - 1)].Key >= key)
        return false;
    }
  }
  return true;
}
