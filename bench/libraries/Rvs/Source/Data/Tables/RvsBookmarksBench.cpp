// Grid bookmarks: Contains(Index) for every row of a 1,000,000-row view, as a grid asks for
// each painted row, beside looking the same records up in a TPointerSet directly (the
// records taken from a plain array in view order). A third of the rows are marked. Two
// further rows tell the parts apart: the view's records read by position alone, and the set
// looked up with records read from the view by position (the bookmarks without their own
// checks). The look-ups miss the cache; from a plain array the processor overlaps many of
// them, and the more work there is between two look-ups the fewer it overlaps.

#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 1000000;

class TGridLink : public TRvsViewLink {
 public:
  void HandleEvent(PRvsEvent) override {}
};

struct TMarked {
  TRvsTable table{QStringLiteral("BENCH")};
  TRvsView* view;
  TGridLink link;
  std::unique_ptr<TRvsGridBookmarks> marks;
  std::vector<TRvsRecord*> rows; // the view's records in view order
  TPointerSet set;

  TMarked() {
    table.Columns()->Add(QStringLiteral("ID"), dtInteger);
    table.Columns()->Add(QStringLiteral("V"), dtInteger);
    table.SetPrimaryKey(QStringLiteral("ID"));
    std::mt19937 random(42);
    table.EnterStatus(mtsMassive);
    for (int i = 0; i < kRows; ++i)
      table.Insert({i, int(random() % 100000)});
    table.LeaveStatus();
    view = table.Select(QStringLiteral("V"));
    link.SetView(view);
    marks = std::make_unique<TRvsGridBookmarks>(&link);
    marks->Reserve(kRows / 3 + 1);
    set.SetSize(kRows / 3 + 1);
    for (int i = 0; i < view->Count(); ++i) {
      TRvsRecord* row = view->Records()->GetItem(i);
      rows.push_back(row);
      if (i % 3 == 0) {
        marks->Append(i);
        set.Append(row);
      }
    }
  }
};

TMarked& Marked() {
  static TMarked marked;
  return marked;
}

void BM_Contains_Bookmarks(benchmark::State& state) {
  TMarked& m = Marked();
  int64_t found = 0;
  for (auto _ : state)
    for (int i = 0; i < kRows; ++i)
      found += m.marks->Contains(i) ? 1 : 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_Contains_PointerSet(benchmark::State& state) {
  TMarked& m = Marked();
  int64_t found = 0;
  for (auto _ : state)
    for (int i = 0; i < kRows; ++i)
      found += m.set.Contains(m.rows[size_t(i)]) ? 1 : 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

// The view's records by position alone, without the marks: what the position form adds to
// the set's look-up.
void BM_Contains_ViewRecords(benchmark::State& state) {
  TMarked& m = Marked();
  TRvsViewRecords* records = m.view->Records();
  intptr_t sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kRows; ++i)
      sum += reinterpret_cast<intptr_t>(records->GetItem(i));
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

// The set looked up with the records the view gives by position.
void BM_Contains_ViewAndSet(benchmark::State& state) {
  TMarked& m = Marked();
  TRvsViewRecords* records = m.view->Records();
  int64_t found = 0;
  for (auto _ : state)
    for (int i = 0; i < kRows; ++i)
      found += m.set.Contains(records->GetItem(i)) ? 1 : 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

// Update when nothing changed: one walk over the view until every mark is found.
void BM_Update_Bookmarks(benchmark::State& state) {
  TMarked& m = Marked();
  for (auto _ : state)
    m.marks->Update();
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

BENCHMARK(BM_Contains_PointerSet)
    ->Name("Contains/PointerSet/1000000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contains_Bookmarks)->Name("Contains/Bookmarks/1000000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contains_ViewRecords)
    ->Name("Contains/ViewRecords/1000000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contains_ViewAndSet)
    ->Name("Contains/ViewAndSet/1000000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update_Bookmarks)->Name("Update/Bookmarks/1000000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // At most twice the time of the bare set.
  return RunWithRatios(argc, argv,
                       {TRatio("Contains", "Bookmarks", "PointerSet", 0.5),
                        TRatio("Contains", "ViewAndSet", "PointerSet"),
                        TRatio("Contains", "Bookmarks", "ViewAndSet")});
}
