/*
 * Checks a hash table from 32-bit unsigned keys to pointers: its bucket count, key order,
 * replacement, removal and the cache behind Get. Several tests choose keys with equal low bits to
 * force them into one bucket. The last one runs random operations against a std::map and compares
 * contents and count.
 */
#include "libraries/Rvs/Source/Data/CardinalHash.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Callers pass at least 1, since a null value could not be told from the null that Get returns for
// an absent key.
void* P(uintptr_t v) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
  return reinterpret_cast<void*>(v);
}

TEST(CardinalHash, BucketCount) {
  struct Case {
    int count;
    uint32_t mask;
  };
  // The mask is the bucket count minus one, and counts below 1 give a single bucket with mask 0.
  const Case cases[] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {1024, 1023}, {1 << 20, (1u << 20) - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TCardinalHash hash(c.count);
    EXPECT_EQ(hash.BucketMask(), c.mask);
    EXPECT_EQ(hash.Count(), 0);
  }
  for (int bad : {3, 1000, 1025}) {
    SCOPED_TRACE(bad);
    try {
      TCardinalHash hash(bad);
      ADD_FAILURE() << "no error";
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), "Bucket number should be power of 2");
    }
  }
}

TEST(CardinalHash, UnsignedOrderInOneBucket) {
  TCardinalHash hash(4);
  // All five keys are multiples of 4, so mask 3 sends them to bucket 0. Three are 2^31 or more and
  // would sort as negative if compared as signed.
  const uint32_t keys[] = {4294967292u, 2147483648u, 4, 0, 2147483652u};
  for (uint32_t key : keys)
    hash.Put(key, P(key + 1));
  EXPECT_TRUE(hash.IsConsistent());
  for (uint32_t key : keys)
    EXPECT_EQ(hash.Get(key), P(key + 1)) << key;
  EXPECT_EQ(hash.Count(), 5);
  // Putting an existing key replaces its value without adding an entry.
  hash.Put(4, P(99));
  EXPECT_EQ(hash.Count(), 5);
  EXPECT_EQ(hash.Get(4), P(99));
}

// Each change follows a Get of the same key, so a remembered answer, including a remembered miss,
// would show up as a wrong result.
TEST(CardinalHash, CacheNeverHidesAChange) {
  TCardinalHash hash(8);
  EXPECT_EQ(hash.Get(42), nullptr);
  hash.Put(42, P(7));
  EXPECT_EQ(hash.Get(42), P(7));
  EXPECT_EQ(hash.Get(42), P(7));
  hash.Put(42, P(8));
  EXPECT_EQ(hash.Get(42), P(8));
  hash.Remove(42);
  EXPECT_EQ(hash.Get(42), nullptr);
  hash.Put(42, P(9));
  hash.Clear();
  EXPECT_EQ(hash.Get(42), nullptr);
  // Clear drops the entries but keeps the eight buckets.
  EXPECT_EQ(hash.BucketMask(), 7u);
  hash.Remove(12345); // absent: no error
}

TEST(CardinalHash, ManyKeysInOneBucketAndRemoval) {
  TCardinalHash hash(16);
  for (uint32_t i = 0; i < 40; ++i)
    hash.Put(i * 16 + 3, P(i + 1));
  EXPECT_EQ(hash.Count(), 40);
  EXPECT_TRUE(hash.IsConsistent());
  for (uint32_t i = 0; i < 40; ++i)
    hash.Remove(i * 16 + 3);
  EXPECT_EQ(hash.Count(), 0);
  EXPECT_EQ(hash.Get(3), nullptr);
}

TEST(CardinalHash, RandomOperationsAgainstMap) {
  // A single bucket makes every key collide; 256 buckets spread them out.
  for (int buckets : {1, 4, 256}) {
    SCOPED_TRACE(buckets);
    TCardinalHash hash(buckets);
    std::map<uint32_t, void*> model;
    std::mt19937 rng(static_cast<uint32_t>(buckets));
    auto key = [&] {
      // Small keys collide; a few keys sit above 2^31.
      const uint32_t k = rng() % 300;
      return rng() % 4 == 0 ? k | 0x80000000u : k;
    };
    for (int step = 0; step < 20000; ++step) {
      const uint32_t k = key();
      switch (rng() % 4) {
      case 0:
      case 1: {
        void* v = P(rng() % 1000 + 1);
        hash.Put(k, v);
        model[k] = v;
        break;
      }
      case 2:
        hash.Remove(k);
        model.erase(k);
        break;
      case 3: {
        auto it = model.find(k);
        ASSERT_EQ(hash.Get(k), it == model.end() ? nullptr : it->second);
        break;
      }
      }
      ASSERT_TRUE(hash.IsConsistent());
      ASSERT_EQ(hash.Count(), int(model.size()));
    }
    // The steps read only some keys, so the end state is checked in full.
    for (const auto& [k, v] : model)
      ASSERT_EQ(hash.Get(k), v);
  }
}

} // namespace
