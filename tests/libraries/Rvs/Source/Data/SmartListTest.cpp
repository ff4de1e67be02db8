#include "libraries/Rvs/Source/Data/SmartList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Distinct fake item pointers (never dereferenced by the containers): 8-aligned and above 1.
void* P(int n) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
  return reinterpret_cast<void*>(uintptr_t(n + 1) * 8);
}
int N(void* p) {
  return int(reinterpret_cast<uintptr_t>(p) / 8) - 1;
}

int CompareByNumber(void* a, void* b) {
  const int x = N(a);
  const int y = N(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Compares by number div 10, so that items with equal keys show whether a sort is stable.
int CompareByTens(void* a, void* b) {
  const int x = N(a) / 10;
  const int y = N(b) / 10;
  return x < y ? -1 : x > y ? 1 : 0;
}

QString AssertionText(const std::function<void()>& action) {
  try {
    action();
  } catch (const EAssertionFailed& e) {
    return e.Message();
  }
  return QStringLiteral("<no assertion>");
}

// ---------------------------------------------------------------------------------------------
// TSmartList

std::vector<void*> Contents(const TSmartList& list) {
  std::vector<void*> items;
  items.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i)
    items.push_back(list.GetItem(i));
  return items;
}

TEST(SmartListTest, RandomOperationsMatchVector) {
  struct Shape {
    int bucketLength;
    int releaseLength;
  };
  for (const Shape shape : {Shape{8, 2}, Shape{5, 0}, Shape{64, 16}}) {
    SCOPED_TRACE(std::to_string(shape.bucketLength) + "/" + std::to_string(shape.releaseLength));
    TSmartList list(shape.bucketLength, shape.releaseLength);
    std::vector<void*> model;
    std::mt19937 rng(42);
    int next = 0;
    for (int step = 0; step < 6000; ++step) {
      const unsigned op = rng() % 10;
      // Grow in the first half, shrink in the second, so buckets both split and join.
      const bool grow = step < 3000 ? op < 7 : op < 3;
      if (grow || model.empty()) {
        const int index = int(rng() % (model.size() + 1));
        list.Insert(index, P(next));
        model.insert(model.begin() + index, P(next));
        ++next;
      } else {
        const int index = int(rng() % model.size());
        list.Delete(index);
        model.erase(model.begin() + index);
      }
      ASSERT_TRUE(list.IsConsistent()) << "step " << step;
      ASSERT_EQ(list.Count(), int(model.size()));
      if (!model.empty()) {
        const int probe = int(rng() % model.size());
        ASSERT_EQ(list.GetItem(probe), model[size_t(probe)]) << "step " << step;
      }
      if (step % 500 == 0) {
        ASSERT_TRUE(Contents(list) == model);
      }
    }
    ASSERT_TRUE(Contents(list) == model);
  }
}

TEST(SmartListTest, BucketsSplitAtTheTailAndJoinWhenSmall) {
  TSmartList list(2048, 256);
  for (int i = 0; i <= 2048; ++i)
    list.Insert(list.Count(), P(i));
  EXPECT_EQ(list.BucketCount(), 2);
  for (int i = 2049; i < 2048 + 300; ++i)
    list.Insert(list.Count(), P(i));
  EXPECT_EQ(list.BucketCount(), 2);
  // Deleting from the second bucket down to 256 items joins it into the first.
  for (int i = 0; i < 43; ++i)
    list.Delete(2048);
  EXPECT_EQ(list.BucketCount(), 2);
  list.Delete(2048);
  EXPECT_EQ(list.BucketCount(), 1);
  EXPECT_TRUE(list.IsConsistent());
  EXPECT_EQ(list.Count(), 2048 + 256);
  EXPECT_EQ(list.GetItem(2047), P(2047));
  EXPECT_EQ(list.GetItem(2048), P(2048 + 44));
  EXPECT_EQ(list.GetItem(2048 + 255), P(2048 + 299));
}

TEST(SmartListTest, EnumeratorKeepsItsPlaceAcrossChanges) {
  for (TListEnumeratorDirection direction : {ledForward, ledReverse}) {
    SCOPED_TRACE(direction == ledForward ? "forward" : "reverse");
    TSmartList list(8, 2);
    std::vector<void*> model;
    for (int i = 0; i < 100; ++i) {
      list.Insert(i, P(i));
      model.push_back(P(i));
    }
    auto e = list.GetEnumerator(direction);
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(e->MoveNext());
    void* current = e->Current();
    std::mt19937 rng(7);
    int next = 1000;
    for (int step = 0; step < 400; ++step) {
      const int at = int(std::find(model.begin(), model.end(), current) - model.begin());
      // Change only the part the enumerator has already passed: before it forward, after it
      // in reverse; then its next item must be the same as the model's.
      const bool before = direction == ledForward;
      const int lo = before ? 0 : at + 1;
      const int hi = before ? at : int(model.size());
      if (rng() % 2 == 0 || hi - lo < 2) {
        const int index = lo + int(rng() % unsigned(hi - lo + 1));
        list.Insert(index, P(next));
        model.insert(model.begin() + index, P(next++));
      } else {
        const int index = lo + int(rng() % unsigned(hi - lo));
        list.Delete(index);
        model.erase(model.begin() + index);
      }
      ASSERT_EQ(e->Current(), current) << "step " << step;
    }
    const int at = int(std::find(model.begin(), model.end(), current) - model.begin());
    std::vector<void*> rest;
    while (e->MoveNext())
      rest.push_back(e->Current());
    std::vector<void*> expected;
    if (direction == ledForward)
      expected.assign(model.begin() + at + 1, model.end());
    else
      expected.assign(std::make_reverse_iterator(model.begin() + at), model.rend());
    EXPECT_TRUE(rest == expected);
  }
}

TEST(SmartListTest, EnumeratorStepsOverDeletedItem) {
  TSmartList list(4, 1);
  for (int i = 0; i < 20; ++i)
    list.Insert(i, P(i));
  auto forward = list.GetEnumerator(ledForward);
  auto reverse = list.GetEnumerator(ledReverse);
  for (int i = 0; i <= 9; ++i)
    forward->MoveNext(); // on 9
  for (int i = 19; i >= 9; --i)
    reverse->MoveNext(); // on 9
  list.Delete(9);
  ASSERT_TRUE(forward->MoveNext());
  EXPECT_EQ(N(forward->Current()), 10);
  ASSERT_TRUE(reverse->MoveNext());
  EXPECT_EQ(N(reverse->Current()), 8);
  // Emptying the list leaves enumerators at an end, never on a freed bucket.
  while (list.Count() > 0)
    list.Delete(0);
  EXPECT_FALSE(forward->MoveNext());
  EXPECT_FALSE(reverse->MoveNext());
  EXPECT_TRUE(list.IsConsistent());
}

TEST(SmartListTest, SortAndErrors) {
  TSmartList list(16, 4);
  std::vector<void*> model;
  std::mt19937 rng(3);
  for (int i = 0; i < 1000; ++i) {
    const int n = int(rng() % 500);
    list.Insert(i, P(n));
    model.push_back(P(n));
  }
  list.Sort(CompareByNumber);
  std::sort(model.begin(), model.end(), [](void* a, void* b) { return N(a) < N(b); });
  EXPECT_TRUE(Contents(list) == model);
  EXPECT_TRUE(list.IsConsistent());

  EXPECT_EQ(AssertionText([&] { list.GetItem(1000); }), "List index out of bounds (1000)");
  EXPECT_EQ(AssertionText([&] { list.Insert(1001, P(0)); }), "List index out of bounds (1001)");
  EXPECT_EQ(AssertionText([&] { list.Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(AssertionText([] { TSmartList bad(0, 0); }), "BucketDefaultLength > 0");
  EXPECT_EQ(AssertionText([] { TSmartList bad(4, -1); }), "BucketReleaseLength >= 0");
  EXPECT_EQ(AssertionText([] { TSmartList bad(4, 4); }),
            "BucketDefaultLength > BucketReleaseLength");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.BucketCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// TDeque

std::vector<void*> Contents(const TDeque& deque) {
  std::vector<void*> items;
  items.reserve(size_t(deque.Count()));
  for (int i = 0; i < deque.Count(); ++i)
    items.push_back(deque.Get(i));
  return items;
}

// The deque keeps no check of its own, so its invariants are read through its public face:
// the count within the capacity, every position (Get, and CopyItems, which reads a wrapped
// ring in two parts) holding the model's item, the ends, IndexOf finding an item at its
// position, and the range checks following the count. The model's items are distinct.
::testing::AssertionResult DequeHolds(const TDeque& deque, const std::deque<void*>& model,
                                      int probe) {
  const int count = deque.Count();
  if (count != int(model.size()))
    return ::testing::AssertionFailure() << "count " << count << ", model " << model.size();
  if (count < 0 || count > deque.Capacity())
    return ::testing::AssertionFailure() << "count " << count << ", capacity " << deque.Capacity();
  for (int i = 0; i < count; ++i)
    if (deque.Get(i) != model[size_t(i)])
      return ::testing::AssertionFailure() << "Get(" << i << ") differs";
  std::vector<void*> copied(size_t(count) + 1, nullptr);
  deque.CopyItems(0, count, copied.data());
  if (!std::equal(model.begin(), model.end(), copied.begin()) || copied[size_t(count)])
    return ::testing::AssertionFailure() << "CopyItems(0, " << count << ") differs";
  const int from = probe % (count + 1);
  const int length = (count - from + 1) / 2;
  std::fill(copied.begin(), copied.end(), nullptr);
  deque.CopyItems(from, length, copied.data());
  if (!std::equal(model.begin() + from, model.begin() + from + length, copied.begin()) ||
      copied[size_t(length)])
    return ::testing::AssertionFailure() << "CopyItems(" << from << ", " << length << ") differs";
  if (count > 0) {
    if (deque.First() != model.front() || deque.Last() != model.back())
      return ::testing::AssertionFailure() << "First or Last differs";
    for (const int at : {probe % count, count - 1})
      if (deque.IndexOf(model[size_t(at)]) != at)
        return ::testing::AssertionFailure()
               << "IndexOf of item " << at << " gives " << deque.IndexOf(model[size_t(at)]);
  }
  for (const int outside : {-1, count}) {
    try {
      deque.Get(outside);
      return ::testing::AssertionFailure() << "Get(" << outside << ") did not raise";
    } catch (const EAssertionFailed&) {
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(DequeTest, RandomOperationsMatchStdDeque) {
  TDeque deque;
  std::deque<void*> model;
  std::mt19937 rng(11);
  int next = 0;
  for (int step = 0; step < 20000; ++step) {
    const int count = int(model.size());
    const unsigned op = rng() % 12;
    // Drift up to a few hundred items, then back down, so the ring wraps in both directions.
    const bool shrink = (step / 2000) % 2 == 1;
    switch (op) {
    case 0:
    case 1:
      if (!shrink) {
        ASSERT_EQ(deque.Add(P(next)), count);
        model.push_back(P(next++));
        break;
      }
      [[fallthrough]];
    case 2:
      if (count > 0) {
        ASSERT_EQ(deque.PopFirst(), model.front());
        model.pop_front();
      }
      break;
    case 3:
      if (!shrink) {
        ASSERT_EQ(deque.AddFirst(P(next)), 0);
        model.push_front(P(next++));
        break;
      }
      [[fallthrough]];
    case 4:
      if (count > 0) {
        ASSERT_EQ(deque.PopLast(), model.back());
        model.pop_back();
      }
      break;
    case 5: {
      const int index = int(rng() % unsigned(count + 1));
      deque.Insert(index, P(next));
      model.insert(model.begin() + index, P(next++));
      break;
    }
    case 6:
      if (count > 0) {
        const int index = int(rng() % unsigned(count));
        deque.Delete(index);
        model.erase(model.begin() + index);
      }
      break;
    case 7:
      if (count > 0) {
        const int i = int(rng() % unsigned(count));
        const int j = int(rng() % unsigned(count));
        deque.Exchange(i, j);
        std::swap(model[size_t(i)], model[size_t(j)]);
      }
      break;
    case 8:
      if (count > 0) {
        const int from = int(rng() % unsigned(count));
        const int to = int(rng() % unsigned(count));
        deque.Move(from, to);
        void* item = model[size_t(from)];
        model.erase(model.begin() + from);
        model.insert(model.begin() + to, item);
      }
      break;
    case 9:
      if (count > 0) {
        const int index = int(rng() % unsigned(count));
        deque.Put(index, P(next));
        model[size_t(index)] = P(next++);
      }
      break;
    case 10: {
      // Items absent and present.
      void* item = P(int(rng() % unsigned(next + 1)));
      const auto it = std::find(model.begin(), model.end(), item);
      const int expected = it == model.end() ? -1 : int(it - model.begin());
      ASSERT_EQ(deque.IndexOf(item), expected);
      if (rng() % 2) {
        ASSERT_EQ(deque.Remove(item), expected);
        if (it != model.end())
          model.erase(it);
      }
      break;
    }
    case 11: {
      void* item = P(int(rng() % unsigned(next + 1)));
      const auto it = std::find(model.begin(), model.end(), item);
      ASSERT_EQ(deque.Extract(item), it == model.end() ? nullptr : item);
      if (it != model.end())
        model.erase(it);
      break;
    }
    }
    ASSERT_TRUE(DequeHolds(deque, model, step)) << "step " << step << ", operation " << op;
  }
  ASSERT_TRUE(Contents(deque) == std::vector<void*>(model.begin(), model.end()));
}

TEST(DequeTest, GrowthAndCapacity) {
  TDeque deque;
  EXPECT_EQ(deque.Capacity(), 0);
  deque.AddFirst(P(1));
  EXPECT_EQ(deque.Capacity(), 16);
  for (int i = 0; i < 15; ++i)
    deque.AddFirst(P(i + 2));
  deque.Add(P(100)); // full at 16: grows by max(16, 16 div 4)
  EXPECT_EQ(deque.Capacity(), 32);
  deque.SetCapacity(200);
  for (int i = 0; i < 184; ++i)
    deque.Add(P(200 + i));
  deque.Add(P(999)); // 200 + 200 div 4
  EXPECT_EQ(deque.Capacity(), 250);
  EXPECT_EQ(deque.First(), P(16));
  EXPECT_EQ(deque.Last(), P(999));
  EXPECT_EQ(AssertionText([&] { deque.SetCapacity(deque.Count() - 1); }),
            QString::asprintf("TDeque.SetCapacity(%d): out of bounds", deque.Count() - 1));
  EXPECT_EQ(AssertionText([&] { deque.SetCapacity(1073741824); }),
            "TDeque.SetCapacity(1073741824): out of bounds");
  deque.Clear();
  EXPECT_EQ(deque.Count(), 0);
  EXPECT_EQ(deque.Capacity(), 0);
  // Insert at Count is Add.
  deque.Insert(0, P(1));
  deque.Insert(1, P(2));
  EXPECT_TRUE(Contents(deque) == (std::vector<void*>{P(1), P(2)}));
}

TEST(DequeTest, FindGivesFirstEqualOrInsertionPlace) {
  TDeque deque;
  for (int n : {1, 2, 2, 3})
    deque.Add(P(n));
  struct Case {
    int key;
    bool found;
    int index;
  };
  const Case cases[] = {{2, true, 1}, {1, true, 0}, {3, true, 3}, {0, false, 0}, {4, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int index = -1;
    EXPECT_EQ(deque.Find(P(c.key), index, CompareByNumber), c.found);
    EXPECT_EQ(index, c.index);
  }
  TDeque empty;
  int index = -1;
  EXPECT_FALSE(empty.Find(P(1), index, CompareByNumber));
  EXPECT_EQ(index, 0);
}

TEST(DequeTest, AppendPrependAndSort) {
  TDeque a;
  TDeque b;
  for (int i = 0; i < 5; ++i)
    a.AddFirst(P(i)); // wraps: 4 3 2 1 0
  for (int i = 10; i < 13; ++i)
    b.Add(P(i));
  a.Append(b);
  a.Prepand(b);
  const std::vector<int> expected = {10, 11, 12, 4, 3, 2, 1, 0, 10, 11, 12};
  std::vector<int> got;
  for (void* p : Contents(a))
    got.push_back(N(p));
  EXPECT_EQ(got, expected);

  // Sort goes through the parallel sort and is stable.
  TDeque big;
  std::mt19937 rng(5);
  std::vector<void*> model;
  for (int i = 0; i < 40000; ++i) {
    void* p = P(int(rng() % 100000));
    if (i % 2)
      big.Add(p);
    else
      big.AddFirst(p);
  }
  model = Contents(big);
  std::stable_sort(model.begin(), model.end(),
                   [](void* x, void* y) { return CompareByTens(x, y) < 0; });
  big.Sort(CompareByTens, 3);
  EXPECT_TRUE(Contents(big) == model);
}

TEST(DequeTest, IndexErrors) {
  TDeque deque;
  for (int i = 0; i < 3; ++i)
    deque.Add(P(i));
  struct Case {
    std::function<void()> action;
    const char* text;
  };
  const Case cases[] = {
      {[&] { deque.Get(3); }, "TDeque.Get(3): index out of range 0-2"},
      {[&] { deque.Put(-1, nullptr); }, "TDeque.Put(-1): index out of range 0-2"},
      {[&] { deque.Delete(5); }, "TDeque.Delete(5): index out of range 0-2"},
      {[&] { deque.Exchange(0, 3); }, "TDeque.Exchange(0, 3): index out of range 0-2"},
      {[&] { deque.Insert(4, nullptr); }, "TDeque.Insert(4): index out of range 0-3"},
      {[&] { deque.SetCount(-1); }, "TDeque.SetCount(-1): out of bounds"},
      {[&] {
         void* buffer[8];
         deque.CopyItems(1, 3, buffer);
       },
       "TDeque.CopyItems(1, 3): arguments out of range (count=3)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AssertionText(c.action), c.text);
  TDeque empty;
  EXPECT_EQ(AssertionText([&] { empty.PopFirst(); }), "TDeque.PopFirst called on empty deque");
  EXPECT_THROW(empty.PopLast(), EAssertionFailed);
  EXPECT_EQ(deque.Count(), 3);
}

// ---------------------------------------------------------------------------------------------
// TUnrolledSkipList

std::vector<void*> Contents(TUnrolledSkipList& list) {
  std::vector<void*> items;
  auto e = list.GetEnumerator(ledForward);
  while (e->MoveNext())
    items.push_back(e->Current());
  return items;
}

class SkipListTest : public ::testing::Test {
 protected:
  void TearDown() override { SetSkipListRememberLastNode(true); }
};

TEST_F(SkipListTest, RandomOperationsMatchVector) {
  for (bool remember : {true, false}) {
    SCOPED_TRACE(remember ? "remember last node" : "no cache");
    SetSkipListRememberLastNode(remember);
    TUnrolledSkipList list;
    std::vector<void*> model;
    std::mt19937 rng(remember ? 1 : 2);
    int next = 0;
    // Phases: bulk growth with inserts anywhere (buckets split at 1280 and at the ends at
    // 1024), mixed churn, then shrinking (buckets empty and join).
    const int phases[][2] = {{9000, 9}, {6000, 5}, {9000, 2}};
    int step = 0;
    for (const auto& phase : phases) {
      for (int i = 0; i < phase[0]; ++i, ++step) {
        const int count = int(model.size());
        const unsigned op = rng() % 10;
        if (op < unsigned(phase[1]) || count == 0) {
          // Ends are favoured, as in the data-table engine's views.
          const unsigned where = rng() % 4;
          const int index = where == 0 ? 0 : where == 1 ? count : int(rng() % unsigned(count + 1));
          if (index == count && rng() % 2) {
            ASSERT_EQ(list.Add(P(next)), count);
          } else {
            list.Insert(index, P(next));
          }
          model.insert(model.begin() + index, P(next++));
        } else if (op == 9) {
          const int index = int(rng() % unsigned(count));
          list.Put(index, P(next));
          model[size_t(index)] = P(next++);
        } else {
          const int index = int(rng() % unsigned(count));
          ASSERT_EQ(list.Delete(index), model[size_t(index)]);
          model.erase(model.begin() + index);
        }
        ASSERT_EQ(list.Count(), int(model.size()));
        if (step % 7 == 0) {
          ASSERT_TRUE(list.IsConsistent()) << "step " << step;
        }
        if (!model.empty()) {
          // A short sequential walk (cache hits) and a random probe.
          const int start = int(rng() % model.size());
          for (int k = start; k < std::min(int(model.size()), start + 3); ++k)
            ASSERT_EQ(list.Get(k), model[size_t(k)]) << "step " << step << " index " << k;
        }
      }
      ASSERT_TRUE(list.IsConsistent());
      ASSERT_TRUE(Contents(list) == model);
      if (!model.empty()) {
        const int probe = int(rng() % model.size());
        EXPECT_EQ(list.IndexOf(model[size_t(probe)]), probe);
      }
    }
    EXPECT_EQ(list.IndexOf(P(-5)), -1);
  }
}

// Link words for the items P(n), as the items themselves would hold them; items whose
// number is odd have none when only some have words.
struct TLinkWords {
  std::map<void*, uint64_t> words;
  bool everyItem = true;
  static uint64_t* Of(const void* context, void* item) {
    auto* self = static_cast<TLinkWords*>(const_cast<void*>(context));
    if (!self->everyItem && N(item) % 2 != 0)
      return nullptr;
    return &self->words[item];
  }
};

enum class TTracking { Map, Words, SomeWords };

class TrackedPositionsTest : public ::testing::TestWithParam<TTracking> {};

// Positions found by the item's bucket, through splits, joins, replacements, a sort and a
// clear, against the model's; items that left are not found. The buckets are kept in the
// list's map, in link words, or in words for some items and the map for the rest.
TEST_P(TrackedPositionsTest, FollowEveryChange) {
  TUnrolledSkipList list;
  list.TrackPositions();
  TLinkWords words;
  if (GetParam() != TTracking::Map) {
    words.everyItem = GetParam() == TTracking::Words;
    list.SetLinks(&TLinkWords::Of, &words);
  }
  std::vector<void*> model;
  std::vector<void*> gone;
  std::mt19937 rng(11);
  int next = 0;
  auto check = [&](int step) {
    for (int k = 0; k < 8 && !model.empty(); ++k) {
      const size_t at = rng() % model.size();
      ASSERT_EQ(list.PositionOf(model[at]), int(at)) << "step " << step;
    }
    if (!gone.empty()) {
      ASSERT_EQ(list.PositionOf(gone[rng() % gone.size()]), -1) << "step " << step;
    }
  };
  const int phases[][2] = {{8000, 9}, {6000, 5}, {8000, 2}};
  int step = 0;
  for (const auto& phase : phases) {
    for (int i = 0; i < phase[0]; ++i, ++step) {
      const int count = int(model.size());
      const unsigned op = rng() % 10;
      if (op < unsigned(phase[1]) || count == 0) {
        const unsigned where = rng() % 4;
        const int index = where == 0 ? 0 : where == 1 ? count : int(rng() % unsigned(count + 1));
        list.Insert(index, P(next));
        model.insert(model.begin() + index, P(next++));
      } else if (op == 9) {
        const int index = int(rng() % unsigned(count));
        gone.push_back(model[size_t(index)]);
        list.Put(index, P(next));
        model[size_t(index)] = P(next++);
      } else {
        const int index = int(rng() % unsigned(count));
        gone.push_back(list.Delete(index));
        model.erase(model.begin() + index);
      }
      if (step % 5 == 0)
        check(step);
      if (step == 3000) {
        // First use after a sort: the buckets are learnt again.
        std::stable_sort(model.begin(), model.end(),
                         [](void* x, void* y) { return CompareByTens(x, y) < 0; });
        list.Sort(CompareByTens, 0);
        check(step);
      }
    }
  }
  for (size_t i = 0; i < model.size(); ++i)
    ASSERT_EQ(list.PositionOf(model[i]), int(i));
  list.Clear();
  EXPECT_EQ(list.PositionOf(model.front()), -1);
  list.Add(P(next));
  list.Add(model.front());
  EXPECT_EQ(list.PositionOf(model.front()), 1);
}

INSTANTIATE_TEST_SUITE_P(SkipListTest, TrackedPositionsTest,
                         ::testing::Values(TTracking::Map, TTracking::Words, TTracking::SomeWords));

// Two lists in turn keep their items' buckets in the same words, as two views that use the
// same record word one after the other: what the first wrote means nothing to the second.
TEST_F(SkipListTest, LinkWordsOfAnotherListReadAsAbsent) {
  TLinkWords words;
  std::vector<void*> items;
  items.reserve(3000);
  for (int i = 0; i < 3000; ++i)
    items.push_back(P(2 * i));
  {
    TUnrolledSkipList first;
    first.TrackPositions();
    first.SetLinks(&TLinkWords::Of, &words);
    for (void* item : items)
      first.Add(item);
    ASSERT_EQ(first.PositionOf(items[2500]), 2500);
  }
  TUnrolledSkipList second;
  second.TrackPositions();
  second.SetLinks(&TLinkWords::Of, &words);
  for (int i = 0; i < 100; ++i)
    second.Add(items[size_t(i)]);
  EXPECT_EQ(second.PositionOf(items[2500]), -1);
  EXPECT_EQ(second.PositionOf(items[99]), 99);
  second.Insert(0, items[2999]);
  EXPECT_EQ(second.PositionOf(items[99]), 100);
  EXPECT_EQ(second.PositionOf(items[2999]), 0);
  EXPECT_EQ(second.PositionOf(items[2998]), -1);
}

TEST_F(SkipListTest, AppendsFillBucketsOfTheirCapacity) {
  TUnrolledSkipList list;
  for (int i = 0; i < 1024; ++i)
    list.Add(P(i));
  EXPECT_EQ(list.BucketCount(), 1);
  list.Add(P(1024));
  EXPECT_EQ(list.BucketCount(), 2);
  for (int i = 0; i < 1025; ++i)
    ASSERT_EQ(list.Get(i), P(i));
  // Prepends open new buckets in front the same way.
  TUnrolledSkipList front;
  for (int i = 0; i < 2049; ++i)
    front.Insert(0, P(i));
  EXPECT_EQ(front.BucketCount(), 3);
  EXPECT_TRUE(front.IsConsistent());
  EXPECT_EQ(front.Get(0), P(2048));
  EXPECT_EQ(front.Get(2048), P(0));
}

TEST_F(SkipListTest, EnumeratorsKeepTheirItem) {
  TUnrolledSkipList list;
  std::vector<void*> model;
  for (int i = 0; i < 5000; ++i) {
    list.Add(P(i));
    model.push_back(P(i));
  }
  auto e = list.GetEnumerator(ledForward);
  for (int i = 0; i < 3000; ++i)
    e->MoveNext();
  void* current = e->Current();
  std::mt19937 rng(9);
  int next = 10000;
  for (int step = 0; step < 3000; ++step) {
    const int at = int(std::find(model.begin(), model.end(), current) - model.begin());
    if (rng() % 3 != 0 || at < 2) {
      const int index = int(rng() % unsigned(at + 1));
      list.Insert(index, P(next));
      model.insert(model.begin() + index, P(next++));
    } else {
      const int index = int(rng() % unsigned(at));
      list.Delete(index);
      model.erase(model.begin() + index);
    }
    ASSERT_EQ(e->Current(), current) << "step " << step;
  }
  const int at = int(std::find(model.begin(), model.end(), current) - model.begin());
  std::vector<void*> rest;
  while (e->MoveNext())
    rest.push_back(e->Current());
  EXPECT_TRUE(rest == std::vector<void*>(model.begin() + at + 1, model.end()));

  EXPECT_EQ(AssertionText([&] { list.Sort(CompareByNumber); }),
            "TUnrolledSkipList.Sort: not allowed while enumerators still alive");
  e.reset();
  EXPECT_NO_THROW(list.Sort(CompareByNumber));
}

TEST_F(SkipListTest, SortFindAndErrors) {
  TUnrolledSkipList list;
  std::vector<void*> model;
  std::mt19937 rng(4);
  for (int i = 0; i < 30000; ++i) {
    void* p = P(int(rng() % 50000));
    const int index = int(rng() % unsigned(model.size() + 1));
    list.Insert(index, p);
    model.insert(model.begin() + index, p);
  }
  std::stable_sort(model.begin(), model.end(),
                   [](void* x, void* y) { return CompareByTens(x, y) < 0; });
  list.Sort(CompareByTens, 0);
  EXPECT_TRUE(list.IsConsistent());
  ASSERT_TRUE(Contents(list) == model);
  for (int probe = 0; probe < 200; ++probe) {
    void* key = P(int(rng() % 50010));
    const auto lower = std::lower_bound(model.begin(), model.end(), key,
                                        [](void* x, void* y) { return CompareByTens(x, y) < 0; });
    int index = -1;
    const bool found = list.Find(key, index, CompareByTens);
    EXPECT_EQ(index, int(lower - model.begin()));
    EXPECT_EQ(found, lower != model.end() && CompareByTens(*lower, key) == 0);
  }
  const int last = list.Count() - 1;
  EXPECT_EQ(AssertionText([&] { list.Get(last + 1); }),
            QString::asprintf("TSmartList.Get(%d): index out of range 0-%d", last + 1, last));
  EXPECT_EQ(AssertionText([&] { list.Put(-1, nullptr); }),
            QString::asprintf("TSmartList.Put(-1): index out of range 0-%d", last));
  EXPECT_EQ(AssertionText([&] { list.Delete(last + 1); }),
            QString::asprintf("TSmartList.Delete(%d): index out of range 0-%d", last + 1, last));
  EXPECT_EQ(
      AssertionText([&] { list.Insert(last + 2, nullptr); }),
      QString::asprintf("TSmartList.Insert(%d): index out of range 0-%d", last + 2, last + 1));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.IsConsistent());
  list.Add(P(1));
  EXPECT_EQ(list.Get(0), P(1));
}

TEST_F(SkipListTest, ReadsFromSortingThreadsWithTheCacheOff) {
  // The data-table engine's comparisons read a skip list while a parallel sort runs: with
  // the switch off, those reads share the list safely (the sanitizer build checks it).
  TUnrolledSkipList keys;
  for (int i = 0; i < 70000; ++i)
    keys.Add(P((i * 7919) % 70000));
  TPointerList order;
  for (int i = 0; i < 70000; ++i)
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
    order.push_back(reinterpret_cast<void*>(intptr_t(i)));
  SetSkipListRememberLastNode(false);
  auto byKey = [&](void* a, void* b) {
    return CompareByNumber(keys.Get(int(intptr_t(a))), keys.Get(int(intptr_t(b))));
  };
  ParallelSort(order, 0, int(order.size()) - 1, byKey, 8);
  SetSkipListRememberLastNode(true);
  for (int i = 1; i < 70000; ++i)
    ASSERT_LT(N(keys.Get(int(intptr_t(order[size_t(i - 1)])))),
              N(keys.Get(int(intptr_t(order[size_t(i)])))));
}

// ---------------------------------------------------------------------------------------------
// TPointerSet

std::set<void*> Contents(TPointerSet& set) {
  std::set<void*> items;
  for (int i = 0; i < set.Count(); ++i)
    items.insert(set.GetItem(i));
  return items;
}

// An order-free fingerprint of a collection of pointers: the sum of a 64-bit mix of each.
uint64_t Mix(void* item) {
  uint64_t x = reinterpret_cast<uintptr_t>(item);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The pointer set keeps no check of its own, so its invariants are read through its public
// face: the count against the model, a table size on the growth series 89, 179, 359, ... and
// at most three quarters full, and an enumeration by position that gives Count stored items,
// each found by Contains, which are the model's items (compared by count and fingerprint, so
// that a check after every step stays linear); the position check follows the count.
::testing::AssertionResult PointerSetHolds(TPointerSet& set, const std::set<void*>& model) {
  const int count = set.Count();
  if (count != int(model.size()))
    return ::testing::AssertionFailure() << "count " << count << ", model " << model.size();
  const int size = set.Size();
  const int series = (size + 1) / 90;
  if (size < 89 || (size + 1) % 90 != 0 || (series & (series - 1)) != 0)
    return ::testing::AssertionFailure() << "size " << size << " is off the growth series";
  if (4LL * (count - 1) >= 3LL * size)
    return ::testing::AssertionFailure() << count << " items in " << size << " slots";
  uint64_t enumerated = 0;
  for (int i = 0; i < count; ++i) {
    void* item = set.GetItem(i);
    if (reinterpret_cast<uintptr_t>(item) <= 1)
      return ::testing::AssertionFailure() << "GetItem(" << i << ") gives a free slot";
    if (!set.Contains(item))
      return ::testing::AssertionFailure() << "GetItem(" << i << ") is not contained";
    enumerated += Mix(item);
  }
  uint64_t expected = 0;
  for (void* item : model)
    expected += Mix(item);
  if (enumerated != expected)
    return ::testing::AssertionFailure() << "the enumeration differs from the model";
  try {
    set.GetItem(count);
    return ::testing::AssertionFailure() << "GetItem(" << count << ") did not raise";
  } catch (const Exception&) {
  }
  return ::testing::AssertionSuccess();
}

TEST(PointerSetTest, RandomOperationsMatchStdSet) {
  TPointerSet set;
  std::set<void*> model;
  std::mt19937 rng(8);
  for (int step = 0; step < 30000; ++step) {
    // A key space that the set first fills and then thins out, so it grows and shrinks.
    const int space = step < 15000 ? 4000 : 400;
    void* item = P(int(rng() % unsigned(space)) * (1 + int(rng() % 3)));
    const unsigned op = rng() % 8;
    if (op < (step < 15000 ? 5u : 2u)) {
      ASSERT_EQ(set.Append(item), model.insert(item).second);
    } else if (op < 7) {
      ASSERT_EQ(set.Remove(item), model.erase(item) == 1);
    } else {
      ASSERT_EQ(set.Contains(item), model.count(item) == 1);
    }
    ASSERT_TRUE(PointerSetHolds(set, model)) << "step " << step << ", operation " << op;
    if (step % 1000 == 0) {
      ASSERT_TRUE(Contents(set) == model);
    }
  }
  ASSERT_TRUE(Contents(set) == model);
  EXPECT_GT(set.Size(), 89);
  while (!model.empty()) {
    ASSERT_TRUE(set.Remove(*model.begin()));
    model.erase(model.begin());
  }
  EXPECT_EQ(set.Count(), 0);
  set.Remove(P(1)); // the shrink runs before the search
  EXPECT_EQ(set.Size(), 89);
}

TEST(PointerSetTest, AppendTwiceAndAfterRemovals) {
  TPointerSet set(100);
  EXPECT_EQ(set.Size(), 179);
  EXPECT_TRUE(set.Append(P(5)));
  EXPECT_FALSE(set.Append(P(5)));
  // Items sharing a probe chain: removing one in front leaves a deleted slot that the search
  // passes over, so the duplicate behind it is still seen.
  const int size = set.Size();
  std::vector<void*> chain;
  for (int n = 0; chain.size() < 3 && n < 100000; ++n) {
    const uint32_t home =
        (uint32_t(reinterpret_cast<uintptr_t>(P(n)) >> 3) * 2654435761u) % uint32_t(size);
    if (home == 7)
      chain.push_back(P(n));
  }
  ASSERT_EQ(chain.size(), 3u);
  for (void* p : chain)
    EXPECT_TRUE(set.Append(p));
  EXPECT_TRUE(set.Remove(chain[0]));
  EXPECT_FALSE(set.Append(chain[2]));
  EXPECT_TRUE(set.Contains(chain[1]));
  EXPECT_TRUE(set.Append(chain[0]));
  EXPECT_FALSE(set.Append(chain[0]));
  EXPECT_EQ(set.Count(), 4);
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.Size(), 179);
}

TEST(PointerSetTest, ForEachAndGetItem) {
  TPointerSet set;
  for (int i = 0; i < 1000; ++i)
    set.Append(P(i));
  std::vector<void*> slotOrder;
  slotOrder.reserve(size_t(set.Count()));
  for (int i = 0; i < set.Count(); ++i)
    slotOrder.push_back(set.GetItem(i));
  // Backwards and at random: the cached position must not disturb the answer.
  for (int i = set.Count() - 1; i >= 0; --i)
    ASSERT_EQ(set.GetItem(i), slotOrder[size_t(i)]);
  std::mt19937 rng(1);
  for (int k = 0; k < 100; ++k) {
    const int i = int(rng() % 1000);
    ASSERT_EQ(set.GetItem(i), slotOrder[size_t(i)]);
  }

  // Removals during the walk are allowed; appends are refused; the walk sees every item once.
  std::vector<void*> seen;
  set.ForEach([&](void* item) {
    seen.push_back(item);
    if (N(item) % 2)
      set.Remove(item);
  });
  EXPECT_TRUE(seen == slotOrder);
  EXPECT_EQ(set.Count(), 500);
  EXPECT_EQ(AssertionText([&] { set.ForEach([&](void*) { set.Append(P(5000)); }); }),
            "Appending is not allowed while in ForEach");
  EXPECT_TRUE(set.Append(P(5000))); // the lock ends with the walk, also on an error
  try {
    set.GetItem(501);
    ADD_FAILURE();
  } catch (const EAssertionFailed&) {
    ADD_FAILURE() << "not an assertion";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid index in TPointerSet.GetItem(501). Valid range 0..500");
  }
  EXPECT_THROW(set.Append(nullptr), EAssertionFailed);
}

TEST(PointerSetTest, ForEachSkipsItemsRemovedBeforeTheirTurn) {
  // Removals close their gaps by moving later items of the run back, also across the end of
  // the table to its front: the walk must still call each item that is left once, in slot
  // order.
  TPointerSet set;
  for (int i = 1; i <= 3000; ++i)
    set.Append(P(i));
  std::vector<void*> slotOrder;
  std::map<void*, size_t> positionOf;
  for (int i = 0; i < set.Count(); ++i) {
    slotOrder.push_back(set.GetItem(i));
    positionOf[slotOrder.back()] = size_t(i);
  }
  // The item at an even position removes itself, and at a multiple of four its successor.
  std::vector<void*> expected;
  int kept = 0;
  for (size_t i = 0; i < slotOrder.size(); ++i) {
    if (i % 4 != 1)
      expected.push_back(slotOrder[i]);
    kept += i % 4 == 3 ? 1 : 0;
  }
  std::vector<void*> seen;
  set.ForEach([&](void* item) {
    seen.push_back(item);
    const size_t at = positionOf[item];
    if (at % 2 == 0)
      set.Remove(item);
    if (at % 4 == 0 && at + 1 < slotOrder.size())
      set.Remove(slotOrder[at + 1]);
  });
  EXPECT_TRUE(seen == expected);
  EXPECT_EQ(set.Count(), kept);
}

TEST(PointerSetTest, SetSizeReservesRoom) {
  TPointerSet set;
  set.SetSize(1000);
  EXPECT_GE(3LL * set.Size(), 4LL * 1000);
  const int size = set.Size();
  for (int i = 0; i < 1000; ++i)
    set.Append(P(i));
  EXPECT_EQ(set.Size(), size);
  EXPECT_EQ(set.Count(), 1000);
}

} // namespace
