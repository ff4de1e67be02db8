// Costs of the node model on large trees, each beside a baseline measured in the same run.

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kNodes = 100000;

// Baseline: one zeroed block per node of the same size, linked as siblings, then freed.
void BM_PlainBlocks(benchmark::State& state) {
  for (auto _ : state) {
    TVirtualNode* first = nullptr;
    TVirtualNode* last = nullptr;
    // Each node is allocated, zeroed and linked behind the last one; the first has no predecessor
    // and becomes the head of the list.
    for (uint32_t i = 0; i < kNodes; ++i) {
      void* block = ::operator new(sizeof(TVirtualNode));
      std::memset(block, 0, sizeof(TVirtualNode));
      auto* node = new (block) TVirtualNode;
      node->Index = i;
      node->PrevSibling = last;
      if (last != nullptr)
        last->NextSibling = node;
      else
        first = node;
      last = node;
    }
    benchmark::DoNotOptimize(first);
    while (first != nullptr) {
      // Read before the block is freed, as the link lies inside it.
      TVirtualNode* next = first->NextSibling;
      ::operator delete(first);
      first = next;
    }
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainBlocks)->Unit(benchmark::kMillisecond);

// All nodes are requested in one call. The tree is created and destroyed inside the timed loop,
// just as the baseline frees its blocks.
void BM_SetChildCount(benchmark::State& state) {
  for (auto _ : state) {
    TBaseVirtualTree tree;
    tree.SetRootNodeCount(kNodes);
    benchmark::DoNotOptimize(tree.TotalCount());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SetChildCount)->Unit(benchmark::kMillisecond);

// Builds the same number of top-level nodes as BM_SetChildCount, one call each, so the difference
// between the two is the cost of adding singly.
void BM_AddChildLoop(benchmark::State& state) {
  for (auto _ : state) {
    TBaseVirtualTree tree;
    for (uint32_t i = 0; i < kNodes; ++i)
      tree.AddChild(nullptr);
    benchmark::DoNotOptimize(tree.TotalCount());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_AddChildLoop)->Unit(benchmark::kMillisecond);

// 10,000 parents with 10 children each.
void BM_FullExpand(benchmark::State& state) {
  for (auto _ : state) {
    // Only the expansion is timed. It needs a new collapsed tree of 10,000 + 100,000 nodes each
    // time, because expanding an expanded tree would measure nothing useful.
    state.PauseTiming();
    auto tree = std::make_unique<TBaseVirtualTree>();
    tree->SetRootNodeCount(10000);
    for (PVirtualNode run = tree->GetFirstNoInit(); run != nullptr; run = run->NextSibling)
      tree->SetChildCount(run, 10);
    state.ResumeTiming();
    tree->FullExpand();
    benchmark::DoNotOptimize(tree->VisibleCount());
    state.PauseTiming();
    // The tree is held by pointer so that it can be destroyed here, while the clock is stopped.
    tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullExpand)->Unit(benchmark::kMillisecond);

// 10,000 parents with 9 children each, all expanded: 100,000 visible rows in an 800 by 600 view.
// The look-up benchmarks below each build their own, outside the timed loop.
struct TLargeTree {
  TBaseVirtualTree tree;
  TLargeTree() {
    tree.Resize(800, 600);
    tree.SetRootNodeCount(kNodes / 10);
    // Follows sibling links only, so it visits the parents and not the children just added.
    for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = run->NextSibling)
      tree.SetChildCount(run, 9);
    tree.FullExpand();
  }
};

void BM_GetNodeLastRow(benchmark::State& state) {
  TLargeTree large;
  // Rows count from 0, so this is 99,999, the farthest from the top.
  const uint32_t row = large.tree.VisibleCount() - 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(large.tree.GetNode(row));
}
BENCHMARK(BM_GetNodeLastRow);

void BM_GetNodeAtLastRow(benchmark::State& state) {
  TLargeTree large;
  // Takes every row to be 18 high and aims 5 below the last one's top: 99,999 * 18 + 5 =
  // 1,799,987. A different default node height would make this hit another row or none.
  const int y = static_cast<int>((large.tree.VisibleCount() - 1) * 18 + 5);
  for (auto _ : state) {
    int top = 0;
    benchmark::DoNotOptimize(large.tree.GetNodeAt(0, y, false, top));
  }
}
BENCHMARK(BM_GetNodeAtLastRow);

void BM_GetDisplayRectLastRow(benchmark::State& state) {
  TLargeTree large;
  // Found before the loop, so that only the rectangle is timed.
  PVirtualNode last = large.tree.GetLastVisibleNoInit();
  for (auto _ : state)
    benchmark::DoNotOptimize(large.tree.GetDisplayRect(last, kNoColumn, false));
}
BENCHMARK(BM_GetDisplayRectLastRow);

void BM_ScrollIntoViewLastRows(benchmark::State& state) {
  TLargeTree large;
  PVirtualNode last = large.tree.GetLastVisibleNoInit();
  PVirtualNode before = large.tree.GetPreviousVisibleNoInit(last);
  PVirtualNode first = large.tree.GetFirstNoInit();
  bool flip = false;
  for (auto _ : state) {
    // Alternates between the two ends, and each time returns to the last row but one. An iteration
    // therefore holds two calls: a jump across the whole tree in one, a move between neighbouring
    // rows in the next.
    benchmark::DoNotOptimize(large.tree.ScrollIntoView(flip ? last : first, false));
    benchmark::DoNotOptimize(large.tree.ScrollIntoView(before, false));
    flip = !flip;
  }
}
BENCHMARK(BM_ScrollIntoViewLastRows);

// Mixed heights take the walking path.
void BM_GetDisplayRectLastRowMixedHeights(benchmark::State& state) {
  TLargeTree large;
  // One different height is enough: the second row now starts at 30 and not 18, so a row's
  // position can no longer be had by multiplying.
  large.tree.SetNodeHeight(large.tree.GetFirstNoInit(), 30);
  PVirtualNode last = large.tree.GetLastVisibleNoInit();
  for (auto _ : state)
    benchmark::DoNotOptimize(large.tree.GetDisplayRect(last, kNoColumn, false));
}
BENCHMARK(BM_GetDisplayRectLastRowMixedHeights)->Unit(benchmark::kMillisecond);

constexpr uint32_t kSortNodes = 50000;

// The fixed seed gives all three sort benchmarks the same keys in every run. 50,000 draws from
// 100,000 values contain duplicates, so equal keys are compared too.
std::vector<int> SortKeys() {
  std::mt19937 random(7);
  std::vector<int> keys(kSortNodes);
  for (int& key : keys)
    key = static_cast<int>(random() % 100000);
  return keys;
}

// The lower bound for the sorts below: bare integers, with no nodes and no event. The copy is
// timed as well.
void BM_StableSortKeys(benchmark::State& state) {
  const std::vector<int> keys = SortKeys();
  for (auto _ : state) {
    std::vector<int> copy = keys;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kSortNodes);
}
BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond);

void BM_SortSiblings(benchmark::State& state) {
  const std::vector<int> keys = SortKeys();
  TBaseVirtualTree tree;
  // Set before the nodes are created, so that each is allocated with room for its key.
  tree.SetNodeDataSize(sizeof(int));
  tree.SetRootNodeCount(kSortNodes);
  tree.OnCompareNodes = [](TBaseVirtualTree* sender, PVirtualNode a, PVirtualNode b, TColumnIndex,
                           int& result) {
    const int left = *static_cast<int*>(sender->GetNodeData(a));
    const int right = *static_cast<int*>(sender->GetNodeData(b));
    // Gives -1, 0 or 1 without a subtraction that could overflow: 3 against 7 is 0 - 1 = -1.
    result = (left > right) - (left < right);
  };
  for (auto _ : state) {
    state.PauseTiming();
    size_t i = 0;
    // Sorting relinks the siblings, so the keys are dealt out again by current position. Otherwise
    // every iteration after the first would sort a list already in order.
    for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = run->NextSibling)
      *static_cast<int*>(tree.GetNodeData(run)) = keys[i++];
    state.ResumeTiming();
    tree.Sort(nullptr, 0, sdAscending, false);
  }
  state.SetItemsProcessed(state.iterations() * kSortNodes);
}
BENCHMARK(BM_SortSiblings)->Unit(benchmark::kMillisecond);

// The same nodes and the same compare event through std::stable_sort on an array: what the
// node model's own merge costs beside the library's.
void BM_StableSortNodesByEvent(benchmark::State& state) {
  const std::vector<int> keys = SortKeys();
  TBaseVirtualTree tree;
  tree.SetNodeDataSize(sizeof(int));
  tree.SetRootNodeCount(kSortNodes);
  // Kept in a std::function so that each comparison pays for an indirect call, as an event does,
  // and is not inlined into the sort.
  std::function<void(TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex, int&)> compare =
      [](TBaseVirtualTree* sender, PVirtualNode a, PVirtualNode b, TColumnIndex, int& result) {
        const int left = *static_cast<int*>(sender->GetNodeData(a));
        const int right = *static_cast<int*>(sender->GetNodeData(b));
        result = (left > right) - (left < right);
      };
  TNodeArray nodes;
  for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = run->NextSibling)
    nodes.push_back(run);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < nodes.size(); ++i)
      *static_cast<int*>(tree.GetNodeData(nodes[i])) = keys[i];
    // Only this copy of the pointers is sorted. nodes keeps its order, so each node gets the same
    // key in every iteration, and the tree's own links stay as they are.
    TNodeArray order = nodes;
    state.ResumeTiming();
    std::stable_sort(order.begin(), order.end(), [&](PVirtualNode a, PVirtualNode b) {
      int result = 0;
      compare(&tree, a, b, 0, result);
      // Turns the three-way result into the strict "less" that std::stable_sort requires; equal
      // keys give false and keep their order.
      return result < 0;
    });
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * kSortNodes);
}
BENCHMARK(BM_StableSortNodesByEvent)->Unit(benchmark::kMillisecond);

} // namespace
