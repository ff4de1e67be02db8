#include "libraries/Rvs/Source/Data/OpenHashSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Keys crowd onto a few homes near the end of the table, so runs are long, overlap and wrap
// around to the front: the cases where closing a gap can go wrong.
struct TCrowdedTraits {
  struct Slot {
    int Key = 0;
    int Value = 0;
  };
  using Key = int;
  static bool IsFree(const Slot& slot) { return slot.Key == 0; }
  static int KeyOf(const Slot& slot) { return slot.Key; }
  static size_t Home(int key, size_t capacity) { return capacity - 1 - size_t(key % 5); }
};

using TCrowdedSet = TOpenHashSet<TCrowdedTraits>;

// Every held key is found at its place, and no free slot lies between its home and that
// place (a search for it would stop there); the count matches the model.
::testing::AssertionResult Holds(const TCrowdedSet& set, const std::set<int>& model) {
  if (set.Count() != model.size())
    return ::testing::AssertionFailure() << "count " << set.Count() << ", model " << model.size();
  size_t held = 0;
  for (size_t position = 0; position < set.Capacity(); ++position) {
    const TCrowdedTraits::Slot& slot = set.At(position);
    if (TCrowdedTraits::IsFree(slot))
      continue;
    ++held;
    if (!model.count(slot.Key) || slot.Value != -slot.Key)
      return ::testing::AssertionFailure() << "slot " << position << " holds " << slot.Key;
    for (size_t p = TCrowdedTraits::Home(slot.Key, set.Capacity()); p != position;
         p = (p + 1) % set.Capacity())
      if (TCrowdedTraits::IsFree(set.At(p)))
        return ::testing::AssertionFailure() << slot.Key << " is cut off from its home at " << p;
  }
  if (held != model.size())
    return ::testing::AssertionFailure() << held << " slots held";
  for (int key : model)
    if (set.Find(key) == set.Capacity())
      return ::testing::AssertionFailure() << key << " is not found";
  return ::testing::AssertionSuccess();
}

TEST(OpenHashSetTest, RandomInsertsAndErasesMatchStdSet) {
  for (const size_t capacity : {size_t(7), size_t(16), size_t(61)}) {
    SCOPED_TRACE(capacity);
    TCrowdedSet set;
    set.Reset(capacity);
    std::set<int> model;
    std::mt19937 rng{unsigned(capacity)};
    for (int step = 0; step < 20000; ++step) {
      const int key = 1 + int(rng() % unsigned(capacity + capacity / 2));
      if (rng() % 2 && model.size() + 1 < capacity) {
        const auto [position, stored] = set.Insert({key, -key});
        ASSERT_EQ(stored, model.insert(key).second);
        ASSERT_EQ(set.At(position).Key, key);
      } else {
        const size_t position = set.Find(key);
        ASSERT_EQ(position != set.Capacity(), model.count(key) == 1);
        if (position != set.Capacity()) {
          set.Erase(position);
          model.erase(key);
        }
      }
      ASSERT_TRUE(Holds(set, model)) << "step " << step;
    }
    set.Rehash(capacity * 2 + 1);
    EXPECT_TRUE(Holds(set, model));
    set.Reset(capacity);
    EXPECT_TRUE(Holds(set, {}));
  }
}

} // namespace
