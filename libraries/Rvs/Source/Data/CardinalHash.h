#pragma once
// A map from unsigned 32-bit keys to pointers. The key's low bits pick a bucket; each bucket
// is an array sorted by key and searched by bisection, and the last Get is remembered so that
// repeated reads of one key cost nothing.

#include <cstdint>
#include <vector>

class TCardinalHash {
 public:
  // BucketCount below 2 gives one bucket; otherwise it must be a power of two.
  explicit TCardinalHash(int bucketCount);
  ~TCardinalHash();
  TCardinalHash(const TCardinalHash&) = delete;
  TCardinalHash& operator=(const TCardinalHash&) = delete;

  void Clear();
  // The value of Key, or nullptr when it is absent (a stored nullptr looks the same).
  void* Get(uint32_t key);
  void Put(uint32_t key, void* value);
  void Remove(uint32_t key);

  int Count() const;
  uint32_t BucketMask() const { return fBucketMask; }

  // True when every key lies in its bucket, in strictly ascending order.
  bool IsConsistent() const;

 private:
  struct TEntry {
    uint32_t Key;
    void* Value;
  };
  // Index of Key in the bucket, or -1 when absent; with `insertion` the index of the first
  // greater key when absent.
  int Search(int bucket, uint32_t keyValue, bool insertion, bool& found) const;

  // A bucket's vector may be longer than its count; it grows 16 entries at a time.
  std::vector<std::vector<TEntry>> fBuckets;
  std::vector<int> fCounts;
  int fBucketCount;
  uint32_t fBucketMask;
  bool fCacheValid = false;
  uint32_t fCacheKey = 0;
  void* fCacheValue = nullptr;
};
