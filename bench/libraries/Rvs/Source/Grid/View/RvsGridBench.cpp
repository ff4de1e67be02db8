// The data grid over a table of 100,000 records by 20 columns, in the same run as its
// baselines:
//   - Refresh: 1k, 5k and 20k record updates in one refresh (the table's controls frozen
//     and unlocked, as a data refresh does it), then a repaint of the 50 rows shown, beside a
//     QTableView over a QAbstractTableModel with the same values, whose updates each signal
//     their row (aim: not slower; "fits_100ms" is 1 when the step takes less than a
//     100 ms tick), and the same updates of the table with no grid bound (TableAlone: what
//     the grid adds is the difference);
//   - Copy: the whole view as the clipboard's text (CopyText with the header line) beside the
//     same text built by hand from the records (aim: at most 1.5 times its time); "capacity"
//     is the bytes the text's buffer holds divided by the bytes of the text (aim: at most 2).

#include "Platform/Rtl/TextMeasurer.h"
#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kColumns = 20;
constexpr int kVisibleRows = 50;

int64_t CellValue(int row, int col) {
  return int64_t(row) * 31 + col;
}

// ID, then NAME, then 18 numeric columns.
struct TData {
  std::unique_ptr<TRvsTable> table = std::make_unique<TRvsTable>(QStringLiteral("QUOTES"));
  TRvsView* view = nullptr;

  TData() {
    table->Columns()->Add(QStringLiteral("ID"), dtInteger);
    table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(24);
    for (int col = 2; col < kColumns; ++col)
      table->Columns()->Add(QStringLiteral("V%1").arg(col), dtInt64);
    table->SetPrimaryKey(QStringLiteral("ID"));
    std::vector<Variant> values(kColumns);
    for (int row = 0; row < kRecords; ++row) {
      values[0] = row;
      values[1] = QStringLiteral("Security %1").arg(row);
      for (int col = 2; col < kColumns; ++col)
        values[size_t(col)] = CellValue(row, col);
      table->Insert(values);
    }
    view = table->Select(QStringLiteral("ID"));
    // The refresh finds its records as the QTableView's model finds its rows, by an index
    // taken beforehand: the updates change no ID, so the view's order stays.
    for (int row = 0; row < kRecords; ++row)
      records.push_back(view->Records()->GetItem(row));
  }
  std::vector<TRvsRecord*> records;
};

TData& Data() {
  static TData data;
  return data;
}

class TValuesModel : public QAbstractTableModel {
 public:
  TValuesModel() : fValues(size_t(kRecords) * kColumns) {
    for (int row = 0; row < kRecords; ++row)
      for (int col = 0; col < kColumns; ++col)
        fValues[size_t(row) * kColumns + size_t(col)] = CellValue(row, col);
  }
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRecords; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    const int64_t value = fValues[size_t(index.row()) * kColumns + size_t(index.column())];
    if (index.column() == 1)
      return QStringLiteral("Security %1").arg(index.row());
    return QString::number(value);
  }
  void Update(int row, int col, int64_t value) {
    fValues[size_t(row) * kColumns + size_t(col)] = value;
    emit dataChanged(index(row, col), index(row, col));
  }

 private:
  std::vector<int64_t> fValues;
};

void Render(QWidget& widget, QImage& image) {
  QPainter painter(&image);
  widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void Report(benchmark::State& state, double seconds) {
  const double perStep = seconds / double(state.iterations());
  state.counters["fits_100ms"] = perStep < 0.1 ? 1 : 0;
}

// The refresh with the grid bound and repainted after it, or (without `grid`) the same
// updates of the table alone: the grid's own share is the difference of the two.
void RefreshGrid(benchmark::State& state, bool grid) {
  TData& data = Data();
  const int updates = int(state.range(0));
  TRvsGrid view;
  if (grid)
    view.SetView(data.view);
  view.resize(1200, 600);
  QImage image(view.size(), QImage::Format_RGB32);
  if (grid)
    Render(view, image);
  TRvsColumn* column = data.table->Columns()->FindColumn(QStringLiteral("V5"));
  QRandomGenerator random(5);
  int64_t next = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    data.table->FreezeControls();
    for (int i = 0; i < updates; ++i) {
      TRvsRecord* record = data.records[random.bounded(kRecords)];
      record->Edit();
      record->SetDataC(column, Variant(++next));
      record->Post();
    }
    data.table->UnlockControls();
    if (grid)
      Render(view, image);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, seconds);
  view.SetView(nullptr);
}

void BM_Refresh_Grid(benchmark::State& state) {
  RefreshGrid(state, true);
}

void BM_Refresh_TableAlone(benchmark::State& state) {
  RefreshGrid(state, false);
}

void BM_Refresh_Table(benchmark::State& state) {
  const int updates = int(state.range(0));
  TValuesModel model;
  QTableView view;
  view.setModel(&model);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.resize(1200, 600);
  QImage image(view.size(), QImage::Format_RGB32);
  Render(view, image);
  QRandomGenerator random(5);
  int64_t next = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < updates; ++i)
      model.Update(int(random.bounded(kRecords)), 5, ++next);
    Render(view, image);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, seconds);
}

class TFixedMeasurer : public ITextMeasurer {
 public:
  int TextWidth(const QString& text) const override { return int(text.size()) * 7; }
  int LineHeight() const override { return 16; }
};

void BM_Copy_Grid(benchmark::State& state) {
  TData& data = Data();
  TFixedMeasurer measurer;
  TCustomRvsGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetView(data.view);
  qsizetype size = 0;
  qsizetype capacity = 0;
  for (auto _ : state) {
    const QString text = grid.CopyText(false, true);
    size = text.size();
    capacity = text.capacity();
    benchmark::DoNotOptimize(text.constData());
  }
  state.counters["capacity"] = size > 0 ? double(capacity) / double(size) : 0;
  state.counters["MB"] = double(size) * 2 / 1e6;
  grid.SetView(nullptr);
}

void BM_Copy_Hand(benchmark::State& state) {
  TData& data = Data();
  TRvsColumnList* columns = data.table->Columns();
  for (auto _ : state) {
    QString text;
    for (int col = 0; col < kColumns; ++col) {
      if (col > 0)
        text += u'\t';
      text += columns->Items(col)->Name();
    }
    text += QLatin1String("\r\n");
    for (int row = 0; row < data.view->Count(); ++row) {
      TRvsRecord* record = data.view->Records()->GetItem(row);
      for (int col = 0; col < kColumns; ++col) {
        if (col > 0)
          text += u'\t';
        text += record->Format(columns->Items(col));
      }
      text += QLatin1String("\r\n");
    }
    benchmark::DoNotOptimize(text.constData());
  }
}

} // namespace

BENCHMARK(BM_Refresh_Grid)
    ->Name("Refresh/Grid")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_TableAlone)
    ->Name("Refresh/TableAlone")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_Table)
    ->Name("Refresh/QTableView")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Hand)->Name("Copy/Hand/100000x20")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Grid)->Name("Copy/Grid/100000x20")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunWithRatios(
      argc, argv,
      {TRatio("Refresh", "Grid", "QTableView", 1.0), TRatio("Copy", "Grid", "Hand", 1 / 1.5)});
}
