// Positional pointer containers at 10^6 items: the bucketed list, the deque, the unrolled
// skip list and the treap against std::vector, std::deque and libstdc++'s order-statistics
// tree (keyed, so its "position" is the key's rank); the red-black tree, an ordered search
// tree without positions, against the same baselines by key; and the pointer set against
// std::unordered_set. Operations:
//   Append   build the container by appending 10^6 items (reports bytes per item); for the
//            keyed trees, inserting ascending keys
//   Churn    one insert and one delete at random positions; for the red-black tree, removing
//            a random item and inserting it again
//   Index    read the item at a random position (not for the red-black tree)
//   Scan     read the items in position order, one per iteration; for the red-black tree,
//            a step from a node to its successor
//   IndexOf  find the position of a random item (linear for the lists, by node or key for
//            the treap and the order-statistics tree; not for the red-black tree)
//   Search   look up a random key, present half the time, in the keyed containers and in
//            std::vector by binary search (its items are appended in ascending order)
// The ratio table after the run compares every container with std::vector and with the
// order-statistics tree.

#include "BenchRatios.h"
#include "libraries/Rvs/Source/Data/BinaryTree.h"
#include "libraries/Rvs/Source/Data/SmartList.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kCount = 1000000;

void* P(int64_t n) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
  return reinterpret_cast<void*>(uintptr_t(n + 1) * 8);
}

// Random numbers drawn once, so that drawing costs nothing in the timed loops.
const std::vector<uint32_t>& Randoms() {
  static const std::vector<uint32_t> kValues = [] {
    std::mt19937 random(12345);
    std::vector<uint32_t> result(1 << 16);
    for (uint32_t& v : result)
      v = random();
    return result;
  }();
  return kValues;
}

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

using TOrderTree =
    __gnu_pbds::tree<int64_t, __gnu_pbds::null_type, std::less<int64_t>, __gnu_pbds::rb_tree_tag,
                     __gnu_pbds::tree_order_statistics_node_update>;

// One face over every container: append, insert and delete at a position, read a position,
// find an item's position.
struct VectorAdapter {
  std::vector<void*> c;
  void Append(void* p) { c.push_back(p); }
  void InsertAt(int i, void* p) { c.insert(c.begin() + i, p); }
  void DeleteAt(int i) { c.erase(c.begin() + i); }
  void* Get(int i) { return c[size_t(i)]; }
  int IndexOf(int, void* p) { return int(std::find(c.begin(), c.end(), p) - c.begin()); }
  bool Search(int n) { return std::binary_search(c.begin(), c.end(), P(n), std::less<void*>()); }
};

struct StdDequeAdapter {
  std::deque<void*> c;
  void Append(void* p) { c.push_back(p); }
  void InsertAt(int i, void* p) { c.insert(c.begin() + i, p); }
  void DeleteAt(int i) { c.erase(c.begin() + i); }
  void* Get(int i) { return c[size_t(i)]; }
  int IndexOf(int, void* p) { return int(std::find(c.begin(), c.end(), p) - c.begin()); }
};

struct DequeAdapter {
  TDeque c;
  void Append(void* p) { c.Add(p); }
  void InsertAt(int i, void* p) { c.Insert(i, p); }
  void DeleteAt(int i) { c.Delete(i); }
  void* Get(int i) { return c.Get(i); }
  int IndexOf(int, void* p) { return c.IndexOf(p); }
};

struct SmartListAdapter {
  TSmartList c{2048, 256};
  void Append(void* p) { c.Insert(c.Count(), p); }
  void InsertAt(int i, void* p) { c.Insert(i, p); }
  void DeleteAt(int i) { c.Delete(i); }
  void* Get(int i) { return c.GetItem(i); }
  int IndexOf(int, void* p) {
    auto e = c.GetEnumerator(ledForward);
    for (int i = 0; e->MoveNext(); ++i)
      if (e->Current() == p)
        return i;
    return -1;
  }
};

struct SkipListAdapter {
  TUnrolledSkipList c;
  void Append(void* p) { c.Add(p); }
  void InsertAt(int i, void* p) { c.Insert(i, p); }
  void DeleteAt(int i) { c.Delete(i); }
  void* Get(int i) { return c.Get(i); }
  int IndexOf(int, void* p) { return c.IndexOf(p); }
};

struct TreapAdapter {
  TCartesianTree c;
  bool keepNodes = false;
  std::vector<PCartesianNode> nodes; // for IndexOf: the node of every appended item
  void KeepNodes() { keepNodes = true; }
  void Append(void* p) {
    PCartesianNode node = c.Insert(c.Count(), p);
    if (keepNodes)
      nodes.push_back(node);
  }
  void InsertAt(int i, void* p) { c.Insert(i, p); }
  void DeleteAt(int i) { c.Delete(i); }
  void* Get(int i) { return c.ValueOf(i); }
  int IndexOf(int n, void*) { return c.IndexOf(nodes[size_t(n)]); }
};

struct OrderTreeAdapter {
  TOrderTree c;
  int64_t next = 0;
  // Keys leave room between neighbours; a churn insert takes a fresh key at about the
  // position asked for.
  void Append(void*) { c.insert((next++) << 20); }
  void InsertAt(int i, void*) {
    const int64_t below = i == 0 ? 0 : *c.find_by_order(size_t(i - 1));
    int64_t key = below + 1 + int64_t(Randoms()[size_t(i) & 0xFFFF] % 1000);
    while (!c.insert(key).second)
      ++key;
  }
  void DeleteAt(int i) { c.erase(c.find_by_order(size_t(i))); }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
  void* Get(int i) { return reinterpret_cast<void*>(*c.find_by_order(size_t(i))); }
  int IndexOf(int n, void*) { return int(c.order_of_key(int64_t(n) << 20)); }
  bool Search(int n) { return c.find(int64_t(n) << 20) != c.end(); }
};

int CompareKeys(void* a, void* b) {
  const uintptr_t x = reinterpret_cast<uintptr_t>(a);
  const uintptr_t y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Item n is the key P(n). The tree has no positions: a churn removes item n and inserts it
// again, and a scan steps from node to successor through the public links, starting over at
// the smallest key.
struct RedBlackAdapter {
  TRedBlackTree c;
  PRedBlackNode scan = nullptr;
  RedBlackAdapter() { c.SetOnCompare(CompareKeys); }
  void Append(void* p) { c.Insert(p); }
  void Rechurn(int n) {
    c.Remove(P(n));
    c.Insert(P(n));
  }
  bool Search(int n) { return c.Search(P(n)) != nullptr; }
  PRedBlackNode Leftmost(PRedBlackNode node) const {
    while (!c.IsSentinel(node->Left))
      node = node->Left;
    return node;
  }
  void* Next() {
    if (!scan) {
      scan = Leftmost(c.Root());
    } else if (!c.IsSentinel(scan->Right)) {
      scan = Leftmost(scan->Right);
    } else {
      PRedBlackNode child = scan;
      scan = scan->Parent;
      while (scan && child == scan->Right) {
        child = scan;
        scan = scan->Parent;
      }
      if (!scan) // past the largest key
        scan = Leftmost(c.Root());
    }
    return scan->Value;
  }
};

// Only the treap needs its nodes kept for IndexOf.
template <class Adapter> void KeepNodes(Adapter& a) {
  if constexpr (requires { a.KeepNodes(); })
    a.KeepNodes();
}

template <class Adapter> void Fill(Adapter& a, int count) {
  for (int i = 0; i < count; ++i)
    a.Append(P(i));
}

// Reads one item, by position where the container has positions.
template <class Adapter> void Touch(Adapter& a) {
  if constexpr (requires { a.Get(0); })
    benchmark::DoNotOptimize(a.Get(kCount / 2));
  else
    benchmark::DoNotOptimize(a.Search(kCount / 2));
}

template <class Adapter> void Append(benchmark::State& state) {
  double bytesPerItem = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto a = std::make_unique<Adapter>();
    Fill(*a, kCount);
    bytesPerItem = double(HeapInUse() - before) / kCount;
    Touch(*a);
    state.PauseTiming();
    a.reset();
    state.ResumeTiming();
  }
  state.counters["bytes/item"] = bytesPerItem;
  state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

template <class Adapter> void Churn(benchmark::State& state) {
  Adapter a;
  Fill(a, kCount);
  const auto& r = Randoms();
  size_t k = 0;
  int count = kCount;
  for (auto _ : state) {
    if constexpr (requires { a.Rechurn(0); }) {
      a.Rechurn(int(r[k++ & 0xFFFF] % unsigned(count)));
    } else {
      a.InsertAt(int(r[k++ & 0xFFFF] % unsigned(count + 1)), P(count));
      a.DeleteAt(int(r[k++ & 0xFFFF] % unsigned(count + 1)));
    }
  }
}

template <class Adapter> void Index(benchmark::State& state) {
  Adapter a;
  Fill(a, kCount);
  const auto& r = Randoms();
  size_t k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(a.Get(int(r[k++ & 0xFFFF] % kCount)));
}

template <class Adapter> void Scan(benchmark::State& state) {
  Adapter a;
  Fill(a, kCount);
  int i = 0;
  for (auto _ : state) {
    if constexpr (requires { a.Next(); }) {
      benchmark::DoNotOptimize(a.Next());
    } else {
      benchmark::DoNotOptimize(a.Get(i));
      if (++i == kCount)
        i = 0;
    }
  }
}

template <class Adapter> void IndexOf(benchmark::State& state) {
  Adapter a;
  KeepNodes(a);
  Fill(a, kCount);
  const auto& r = Randoms();
  size_t k = 0;
  for (auto _ : state) {
    const int n = int(r[k++ & 0xFFFF] % kCount);
    benchmark::DoNotOptimize(a.IndexOf(n, P(n)));
  }
}

template <class Adapter> void Search(benchmark::State& state) {
  Adapter a;
  Fill(a, kCount);
  const auto& r = Randoms();
  size_t k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(a.Search(int(r[k++ & 0xFFFF] % (2 * kCount))));
}

// The operations the container has: positional reads and IndexOf where it has positions,
// Search where it has keys.
template <class Adapter> void RegisterAll(const char* name, bool linearIndexOf) {
  const std::string n = name;
  benchmark::RegisterBenchmark(("Append/" + n + "/1000000").c_str(), Append<Adapter>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Churn/" + n + "/1000000").c_str(), Churn<Adapter>);
  if constexpr (requires(Adapter a) { a.Get(0); })
    benchmark::RegisterBenchmark(("Index/" + n + "/1000000").c_str(), Index<Adapter>);
  benchmark::RegisterBenchmark(("Scan/" + n + "/1000000").c_str(), Scan<Adapter>);
  if constexpr (requires(Adapter a) { a.IndexOf(0, nullptr); }) {
    auto* indexOf =
        benchmark::RegisterBenchmark(("IndexOf/" + n + "/1000000").c_str(), IndexOf<Adapter>);
    if (linearIndexOf)
      indexOf->Unit(benchmark::kMicrosecond);
  }
  if constexpr (requires(Adapter a) { a.Search(0); })
    benchmark::RegisterBenchmark(("Search/" + n + "/1000000").c_str(), Search<Adapter>);
}

// The pointer set against std::unordered_set: 10^6 items, then lookups and churn.
template <class Set> struct SetOps;
template <> struct SetOps<TPointerSet> {
  static bool Add(TPointerSet& s, void* p) { return s.Append(p); }
  static bool Has(TPointerSet& s, void* p) { return s.Contains(p); }
  static bool Drop(TPointerSet& s, void* p) { return s.Remove(p); }
};
template <> struct SetOps<std::unordered_set<void*>> {
  static bool Add(std::unordered_set<void*>& s, void* p) { return s.insert(p).second; }
  static bool Has(std::unordered_set<void*>& s, void* p) { return s.count(p) != 0; }
  static bool Drop(std::unordered_set<void*>& s, void* p) { return s.erase(p) != 0; }
};

template <class Set> void SetAppend(benchmark::State& state) {
  double bytesPerItem = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto s = std::make_unique<Set>();
    for (int i = 0; i < kCount; ++i)
      SetOps<Set>::Add(*s, P(i));
    bytesPerItem = double(HeapInUse() - before) / kCount;
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.counters["bytes/item"] = bytesPerItem;
  state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

template <class Set> void SetContains(benchmark::State& state) {
  Set s;
  for (int i = 0; i < kCount; ++i)
    SetOps<Set>::Add(s, P(i));
  const auto& r = Randoms();
  size_t k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(SetOps<Set>::Has(s, P(int(r[k++ & 0xFFFF] % (2 * kCount)))));
}

template <class Set> void SetChurn(benchmark::State& state) {
  Set s;
  for (int i = 0; i < kCount; ++i)
    SetOps<Set>::Add(s, P(i));
  int next = kCount;
  int oldest = 0;
  for (auto _ : state) {
    SetOps<Set>::Drop(s, P(oldest++));
    SetOps<Set>::Add(s, P(next++));
  }
}

} // namespace

int main(int argc, char** argv) {
  RegisterAll<VectorAdapter>("std::vector", true);
  RegisterAll<StdDequeAdapter>("std::deque", true);
  RegisterAll<OrderTreeAdapter>("pbds_tree", false);
  RegisterAll<DequeAdapter>("TDeque", true);
  RegisterAll<SmartListAdapter>("TSmartList", true);
  RegisterAll<SkipListAdapter>("TUnrolledSkipList", true);
  RegisterAll<TreapAdapter>("TCartesianTree", false);
  RegisterAll<RedBlackAdapter>("TRedBlackTree", false);
  benchmark::RegisterBenchmark("SetAppend/std::unordered_set/1000000",
                               SetAppend<std::unordered_set<void*>>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SetAppend/TPointerSet/1000000", SetAppend<TPointerSet>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SetContains/std::unordered_set/1000000",
                               SetContains<std::unordered_set<void*>>);
  benchmark::RegisterBenchmark("SetContains/TPointerSet/1000000", SetContains<TPointerSet>);
  benchmark::RegisterBenchmark("SetChurn/std::unordered_set/1000000",
                               SetChurn<std::unordered_set<void*>>);
  benchmark::RegisterBenchmark("SetChurn/TPointerSet/1000000", SetChurn<TPointerSet>);

  std::vector<TRatio> ratios;
  for (const char* operation : {"Append", "Churn", "Index", "Scan", "IndexOf", "Search"})
    for (const char* variant :
         {"TDeque", "TSmartList", "TUnrolledSkipList", "TCartesianTree", "TRedBlackTree"})
      for (const char* baseline : {"std::vector", "pbds_tree"})
        ratios.push_back({operation, variant, baseline});
  for (const char* operation : {"SetAppend", "SetContains", "SetChurn"})
    ratios.push_back({operation, "TPointerSet", "std::unordered_set"});
  return RunWithRatios(argc, argv, std::move(ratios));
}
