/*
 * Checks a list of bit masks, each a flag value with a mode, against tables of 64-bit values, and
 * counts the update callbacks the list sends. A value has to satisfy all masks of the list, though
 * an empty list matches nothing.
 */
#include "Core/TransDialogs/Flags.h"

#include <gtest/gtest.h>

namespace {

TEST(FlagsTest, ListsMatchEveryMaskInOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, TMaskMode>> masks;
    std::vector<std::pair<int64_t, bool>> values;
  };
  // With 4 any and 8 none, 5 (0101) passes both masks, 12 (1100) fails on bit 3 and 0 lacks bit 2.
  // Zero flags follow plain bit logic: value & 0 is 0, so "any" fails while "all" and "none" hold.
  const Case cases[] = {
      {"empty list matches nothing", {}, {{0, false}, {-1, false}, {4, false}}},
      {"zero flags, any bit", {{0, mmAnyBitSet}}, {{0, false}, {7, false}}},
      {"zero flags, all bits", {{0, mmAllBitsSet}}, {{0, true}, {7, true}}},
      {"zero flags, no bit", {{0, mmNoneBitSet}}, {{0, true}, {-1, true}}},
      {"bit 2 set and bit 3 clear",
       {{4, mmAnyBitSet}, {8, mmNoneBitSet}},
       {{4, true}, {5, true}, {12, false}, {8, false}, {0, false}}},
      {"all of three bits", {{7, mmAllBitsSet}}, {{7, true}, {15, true}, {6, false}}},
      {"high bit", {{int64_t(1) << 63, mmAnyBitSet}}, {{int64_t(1) << 63, true}, {1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMasks masks;
    for (const auto& [flags, mode] : c.masks)
      masks.Add(flags, mode);
    for (const auto& [value, expected] : c.values)
      EXPECT_EQ(masks.Match(value), expected) << value;
  }
}

TEST(FlagsTest, OneUpdatePerAdditionAndPerRealChange) {
  TMasks masks;
  int updates = 0;
  masks.OnUpdate = [&](TMasks* sender) {
    EXPECT_EQ(sender, &masks);
    ++updates;
  };
  TMask* mask = masks.Add(4, mmAllBitsSet);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(mask->Flags(), 4);
  EXPECT_EQ(mask->Mode(), mmAllBitsSet);
  // Setting the values the mask already has must not count: the total stays at 1, and only the
  // change from 4 to 6 raises it to 2.
  mask->SetFlags(4);
  mask->SetMode(mmAllBitsSet);
  EXPECT_EQ(updates, 1);
  mask->SetFlags(6);
  EXPECT_EQ(updates, 2);
  mask->SetMode(mmNoneBitSet);
  EXPECT_EQ(updates, 3);
  // Add returns the list's own item, which is why edits through that pointer reach the list's
  // callback.
  EXPECT_EQ(masks.GetItem(0), mask);
}

} // namespace
