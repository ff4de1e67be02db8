/*
 * Exercises two containers through their public calls: a red-black tree ordered by a comparison
 * callback, and a cartesian tree ordered by position. Short scenarios pin down empty trees,
 * duplicates, bounds and the release of owned items. Random runs then apply each operation to the
 * tree and to a standard container and compare the two after every step. Their generators have
 * fixed seeds, so a failing run repeats exactly.
 */
#include "libraries/Rvs/Source/Data/BinaryTree.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// Only Key takes part in the comparison, so items with equal keys are told apart by their address.
struct Item {
  int Key;
  int Seq;
};

// Compares rather than subtracts: x - y could overflow for keys of opposite sign and reverse the
// order.
int CompareKeys(void* a, void* b) {
  const int x = static_cast<Item*>(a)->Key;
  const int y = static_cast<Item*>(b)->Key;
  return x < y ? -1 : x > y ? 1 : 0;
}

std::vector<Item*> InOrder(TRedBlackTree& tree) {
  std::vector<Item*> items;
  tree.Handle([&](void* node) {
    // Handle passes the node, not the item, as an untyped pointer, so it must be cast to the node
    // type before Value is read.
    items.push_back(static_cast<Item*>(static_cast<PRedBlackNode>(node)->Value));
  });
  return items;
}

std::vector<int> Keys(const std::vector<Item*>& items) {
  std::vector<int> keys;
  keys.reserve(items.size());
  for (Item* item : items)
    keys.push_back(item->Key);
  return keys;
}

TEST(RedBlackTree, EmptyTree) {
  TRedBlackTree tree;
  tree.SetOnCompare(CompareKeys);
  Item item{1, 0};
  EXPECT_EQ(tree.Search(&item), nullptr);
  // Removing an item the tree does not hold must do nothing, even without a root.
  tree.Remove(&item);
  int calls = 0;
  tree.Handle([&](void*) { ++calls; });
  tree.Handle(nullptr);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_TRUE(tree.IsConsistent());
}

TEST(RedBlackTree, DuplicatePolicies) {
  Item a{5, 0};
  Item b{5, 1};
  Item c{5, 2};
  Item d{3, 3};
  {
    TRedBlackTree tree;
    tree.SetOnCompare(CompareKeys);
    // No policy is set in this block, so it checks that raising an error is the default.
    tree.Insert(&a);
    try {
      tree.Insert(&b);
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_TRUE(e.Message().startsWith("List does not allow duplicates ($0")) << e.what();
      EXPECT_TRUE(e.Message().endsWith(")"));
    }
    // The refused insert must leave both the count and the structure as they were.
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_TRUE(tree.IsConsistent());
  }
  {
    TRedBlackTree tree;
    tree.SetOnCompare(CompareKeys);
    tree.SetDuplicates(dupIgnore);
    tree.Insert(&a);
    tree.Insert(&b);
    EXPECT_EQ(tree.Count(), 1);
    // The search goes by comparison, not by address: looking for b finds a, the item kept when b
    // was ignored.
    EXPECT_EQ(tree.Search(&b)->Value, &a);
  }
  {
    TRedBlackTree tree;
    tree.SetOnCompare(CompareKeys);
    tree.SetDuplicates(dupAccept);
    for (Item* item : {&a, &d, &b, &c})
      tree.Insert(item);
    // Equal keys come out in the order of their insertion: d (3) first, then a, b, c (all 5),
    // although d was inserted second.
    EXPECT_EQ(InOrder(tree), (std::vector<Item*>{&d, &a, &b, &c}));
    EXPECT_TRUE(tree.IsConsistent());
  }
  {
    // Without a comparison every pair is equal.
    TRedBlackTree tree;
    // The keys 5 and 3 differ, yet the second insert is refused because nothing compares them.
    tree.Insert(&a);
    EXPECT_THROW(tree.Insert(&d), EListError);
  }
}

// The mode may change only while the tree is empty; setting the value it already has is accepted
// at any time.
TEST(RedBlackTree, BalancedSwitch) {
  Item a{1, 0};
  TRedBlackTree tree;
  tree.SetOnCompare(CompareKeys);
  tree.SetBalanced(false);
  tree.SetBalanced(true); // empty: allowed
  tree.SetBalanced(false);
  tree.Insert(&a);
  tree.SetBalanced(false); // same value: allowed
  try {
    tree.SetBalanced(true);
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Invalid operation on a non-empty tree");
  }
  EXPECT_FALSE(tree.Balanced());
}

// Ascending keys without rebalancing hang each node to the right of the previous one, a chain 4000
// deep. Traversal, search, the consistency check and Clear all have to cope with that depth.
TEST(RedBlackTree, UnbalancedFromSortedInputIsDeepButWorks) {
  // Sized up front, because the tree keeps pointers to the elements and a reallocation would leave
  // them dangling.
  std::vector<Item> items(4000);
  TRedBlackTree tree;
  tree.SetOnCompare(CompareKeys);
  tree.SetBalanced(false);
  for (int i = 0; i < int(items.size()); ++i) {
    items[size_t(i)] = {i, i};
    tree.Insert(&items[size_t(i)]);
  }
  EXPECT_EQ(InOrder(tree).size(), items.size());
  EXPECT_EQ(tree.Search(&items[3999])->Value, &items[3999]);
  EXPECT_TRUE(tree.IsConsistent());
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
}

TEST(RedBlackTree, OwnedItemsAreReleasedExactlyOnce) {
  // A multiset, so that an item released twice is counted twice instead of being merged.
  std::multiset<Item*> released;
  std::vector<std::unique_ptr<Item>> items;
  items.reserve(7);
  for (int i = 0; i < 7; ++i)
    items.push_back(std::make_unique<Item>(Item{i * 10, i}));
  {
    // The callback only records the pointer; the memory stays with the unique_ptr vector, which
    // outlives the tree.
    TRedBlackTree tree(true, [&](void* item) { released.insert(static_cast<Item*>(item)); });
    tree.SetOnCompare(CompareKeys);
    // This order fills three complete levels with key 30 at the root, so the root has two
    // subtrees.
    for (int i : {3, 1, 5, 0, 2, 4, 6})
      tree.Insert(items[size_t(i)].get());
    // The root has two children: its successor's item moves into its node and stays alive.
    PRedBlackNode root = tree.Root();
    // Read before the removal, since the node may hold another item afterwards.
    Item* rootItem = static_cast<Item*>(root->Value);
    ASSERT_FALSE(tree.IsSentinel(root->Left));
    ASSERT_FALSE(tree.IsSentinel(root->Right));
    tree.Remove(rootItem);
    EXPECT_EQ(released, (std::multiset<Item*>{rootItem}));
    EXPECT_TRUE(tree.IsConsistent());
    EXPECT_EQ(tree.Count(), 6);
    for (auto& item : items)
      if (item.get() != rootItem) {
        EXPECT_EQ(tree.Search(item.get())->Value, item.get());
      }
  }
  // One item was released by Remove, the other six by the destructor at the end of the block.
  EXPECT_EQ(released.size(), 7u);
  for (auto& item : items)
    EXPECT_EQ(released.count(item.get()), 1u);
}

TEST(RedBlackTree, RandomOperationsAgainstMultiset) {
  for (TDuplicates duplicates : {dupIgnore, dupAccept, dupError}) {
    for (bool balanced : {true, false}) {
      SCOPED_TRACE(std::to_string(duplicates) + (balanced ? " balanced" : " unbalanced"));
      // The seed differs for each combination of policy and mode but is the same on every run.
      std::mt19937 rng(duplicates * 2 + balanced);
      // Declared before the tree, so the items outlive it; unique_ptr keeps their addresses stable
      // while the vector grows.
      std::vector<std::unique_ptr<Item>> pool;
      TRedBlackTree tree;
      tree.SetOnCompare(CompareKeys);
      tree.SetBalanced(balanced);
      tree.SetDuplicates(duplicates);
      std::multiset<int> model;
      for (int step = 0; step < 3000; ++step) {
        // With 150 possible keys in 3000 steps, duplicates are frequent.
        pool.push_back(std::make_unique<Item>(Item{int(rng() % 150), step}));
        Item* item = pool.back().get();
        // Taken before the operation, as it decides what outcome is expected.
        const bool present = model.count(item->Key) > 0;
        switch (rng() % 3) {
        case 0:
        case 1:
          if (present && duplicates == dupError) {
            ASSERT_THROW(tree.Insert(item), EListError);
          } else {
            tree.Insert(item);
            if (!present || duplicates == dupAccept)
              model.insert(item->Key);
          }
          break;
        case 2:
          // The item is new and was never inserted, so the removal has to match by key. It takes
          // out one entry, which is why the model erases an iterator: erasing by key would drop
          // all duplicates.
          tree.Remove(item);
          if (present)
            model.erase(model.find(item->Key));
          break;
        }
        PRedBlackNode found = tree.Search(item);
        ASSERT_EQ(found != nullptr, model.count(item->Key) > 0);
        if (found) {
          // Only the key is compared, because with duplicates any of the equal items may be found.
          ASSERT_EQ(static_cast<Item*>(found->Value)->Key, item->Key);
        }
        ASSERT_TRUE(tree.IsConsistent());
        ASSERT_EQ(tree.Count(), int(model.size()));
        if (step % 100 == 0) {
          ASSERT_EQ(Keys(InOrder(tree)), std::vector<int>(model.begin(), model.end()));
        }
      }
    }
  }
}

std::vector<void*> Sequence(TCartesianTree& tree) {
  std::vector<void*> items;
  tree.Handle([&](void* node) { items.push_back(static_cast<PCartesianNode>(node)->Value); });
  return items;
}

void* P(uintptr_t v) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
  return reinterpret_cast<void*>(v);
}

TEST(CartesianTree, PositionsAndBounds) {
  TCartesianTree tree;
  EXPECT_EQ(tree.IndexOf(nullptr), -1);
  EXPECT_EQ(TCartesianTree::CountOf(nullptr), 0);
  tree.Insert(0, P(2));
  tree.Insert(1, P(3)); // append
  // Inserting at an occupied position shifts the later items: P(2), P(3) becomes P(1), P(2), P(3).
  tree.Insert(0, P(1)); // prepend
  EXPECT_EQ(Sequence(tree), (std::vector<void*>{P(1), P(2), P(3)}));
  EXPECT_EQ(TCartesianTree::CountOf(tree.Root()), 3);
  // With three items, positions 0 to 3 are valid for an insert, 3 being the append; -1 and 4 lie
  // just outside.
  for (int bad : {-1, 4}) {
    try {
      tree.Insert(bad, P(9));
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), QString::asprintf("List index out of bounds (%d)", bad));
    }
  }
  // ByIndex(Count) fails also while the cache holds another position.
  EXPECT_EQ(tree.ValueOf(1), P(2));
  EXPECT_THROW(tree.ByIndex(3), EListError);
  EXPECT_THROW(tree.ByIndex(-1), EListError);
  EXPECT_THROW(tree.ValueOf(3), EListError);
  EXPECT_THROW(tree.Delete(3), EListError);
  EXPECT_EQ(tree.Count(), 3);
  EXPECT_EQ(tree.Delete(1), P(2));
  EXPECT_EQ(tree.Delete(0), P(1));
  EXPECT_EQ(tree.Delete(0), P(3));
  EXPECT_EQ(tree.Root(), nullptr);
  EXPECT_EQ(tree.Count(), 0);
}

TEST(CartesianTree, OwnedItemsAreReleased) {
  std::multiset<void*> released;
  {
    TCartesianTree tree(true, [&](void* item) { released.insert(item); });
    for (uintptr_t i = 1; i <= 10; ++i)
      tree.Insert(int(i - 1), P(i));
    // The null item takes position 0 and moves the others up by one, so P(3) is now at position 3.
    tree.Insert(0, nullptr); // a nil item is skipped
    EXPECT_EQ(tree.Delete(3), P(3));
    EXPECT_EQ(released, (std::multiset<void*>{P(3)}));
    tree.Clear();
    // P(3) from Delete and nine more from Clear; the null item was never reported.
    EXPECT_EQ(released.size(), 10u);
    // The tree stays usable after Clear, and this item is released by the destructor.
    tree.Insert(0, P(42));
  }
  EXPECT_EQ(released.size(), 11u);
  EXPECT_EQ(released.count(P(42)), 1u);
}

TEST(CartesianTree, RandomOperationsAgainstVector) {
  TCartesianTree tree;
  std::vector<void*> model;
  std::vector<PCartesianNode> nodes; // node of each position, kept in step with the model
  std::mt19937 rng(9);
  uintptr_t next = 1;
  for (int step = 0; step < 4000; ++step) {
    const unsigned op = rng() % 5;
    // An empty model forces an insert, which also keeps the modulo in the other branches from
    // dividing by zero.
    if (op < 3 || model.empty()) {
      const int index = int(rng() % (model.size() + 1));
      PCartesianNode node = tree.Insert(index, P(next));
      ASSERT_EQ(node->Value, P(next));
      model.insert(model.begin() + index, P(next));
      nodes.insert(nodes.begin() + index, node);
      ++next;
    } else if (op == 3) {
      const int index = int(rng() % model.size());
      ASSERT_EQ(tree.Delete(index), model[size_t(index)]);
      model.erase(model.begin() + index);
      nodes.erase(nodes.begin() + index);
    } else {
      const int index = int(rng() % model.size());
      // Compares node addresses: a node must keep its identity while others are inserted and
      // deleted around it.
      ASSERT_EQ(tree.ByIndex(index), nodes[size_t(index)]);
      ASSERT_EQ(tree.ValueOf(index), model[size_t(index)]);
      ASSERT_EQ(tree.IndexOf(nodes[size_t(index)]), index);
      ASSERT_EQ(tree.IndexOf(nodes[size_t(index)]), index); // from the cache
    }
    ASSERT_TRUE(tree.IsConsistent());
    ASSERT_EQ(tree.Count(), int(model.size()));
    if (!model.empty()) {
      // A node asked for before a change must not be answered from a stale cache after it.
      const int probe = int(rng() % model.size());
      ASSERT_EQ(tree.IndexOf(nodes[size_t(probe)]), probe);
    }
    if (step % 200 == 0) {
      ASSERT_EQ(Sequence(tree), model);
    }
  }
  for (int i = 0; i < int(model.size()); ++i)
    ASSERT_EQ(tree.IndexOf(tree.ByIndex(i)), i);
}

TEST(CartesianTree, DepthStaysLogarithmic) {
  // Appends in order would make a list of any tree without random priorities.
  TCartesianTree tree;
  for (int i = 0; i < 100000; ++i)
    tree.Insert(i, P(uintptr_t(i) + 1));
  int depth = 0;
  // Climbs from the last position to the root, counting nodes. A list would give 100000, a
  // perfectly balanced tree about 17, so 100 leaves ample room for unlucky priorities.
  for (PCartesianNode node = tree.ByIndex(99999); node; node = node->Parent)
    ++depth;
  EXPECT_LT(depth, 100);
  EXPECT_TRUE(tree.IsConsistent());
}

} // namespace
