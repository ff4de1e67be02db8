// A column search that finds nothing on 1,000,000 rows, beside formatting the same cells
// through the grid without matching: the search's own cost is what the folding and the
// blank removal add to the grid's formatting path.

#include "Core/Browse/zoBrowseCommands.h"

#include "Platform/Rtl/TextMeasurer.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both benchmarks share one table and grid, built on the first call to Data(), which comes before
// the timed loop, so the million inserts are never measured. The benchmark argument picks the
// column, and ColOf and the matcher's numeric flag must read it alike: 0 is text, anything else
// numeric.
constexpr int kRows = 1000000;

class TFixedMeasurer : public ITextMeasurer {
 public:
  int TextWidth(const QString& text) const override { return int(text.size()) * 7; }
  int LineHeight() const override { return 13; }
};

struct TSearchData {
  std::unique_ptr<TRvsTable> Table;
  // Declared before Grid, which is given its address, so it is destroyed after the grid.
  TFixedMeasurer Measurer;
  TCustomRvsGrid Grid;
  int NameCol = -1;
  int QtyCol = -1;

  TSearchData() {
    Table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
    Table->Columns()->Add(QStringLiteral("ID"), dtInteger);
    Table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(24);
    Table->Columns()->Add(QStringLiteral("QTY"), dtInt64);
    Table->SetPrimaryKey(QStringLiteral("ID"));
    for (int id = 0; id < kRows; ++id)
      Table->Insert({id, QStringLiteral("Security %1").arg(id), qint64(id) * 1009});
    Grid.SetTextMeasurer(&Measurer);
    Grid.SetClientSize({400, 200});
    Grid.SetView(Table->Select(QStringLiteral("ID")));
    // GetCellText and GridColumnSearch take a cell index, not a column, hence the conversion once
    // the view is set.
    NameCol = Grid.CellByColumn(Grid.Columns().Find(QStringLiteral("NAME")));
    QtyCol = Grid.CellByColumn(Grid.Columns().Find(QStringLiteral("QTY")));
  }
  // Detaches the view while Table still exists; the members are destroyed only after this body,
  // Grid first and Table last.
  ~TSearchData() { Grid.SetView(nullptr); }
};

TSearchData& Data() {
  static TSearchData data;
  return data;
}

int ColOf(const benchmark::State& state) {
  return state.range(0) == 0 ? Data().NameCol : Data().QtyCol;
}

void BM_FormatCells(benchmark::State& state) {
  TSearchData& data = Data();
  const int col = ColOf(state);
  for (auto _ : state) {
    qsizetype total = 0;
    for (int row = 0; row < data.Grid.RowCount(); ++row)
      total += data.Grid.GetCellText(TPoint{col, row}).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ColumnSearchNotFound(benchmark::State& state) {
  TSearchData& data = Data();
  const int col = ColOf(state);
  const bool numeric = state.range(0) != 0;
  // Neither text may occur in the data, or the search would stop early. The largest QTY is 999,999
  // * 1009 = 1,008,998,991, below the ten nines, and no "Security N" holds "zz".
  const TColumnSearchMatcher matcher(
      numeric ? QStringLiteral("9 999 999 999") : QStringLiteral("zz"), numeric, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(GridColumnSearch(data.Grid, col, 0, false, true, matcher));
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Argument 0: the text column, 1: the numeric column.
BENCHMARK(BM_FormatCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnSearchNotFound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
