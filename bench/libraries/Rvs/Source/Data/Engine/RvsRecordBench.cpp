// The record engine on a 30-column layout of about 300 bytes, 10^6 records: inserting
// (values as variants, and raw cells as a refresh parser writes them) with the heap bytes per
// record against the raw buffer size, reading every typed cell raw and as variants, value
// conversion per type, row-id look-ups and an edit-post cycle. Baselines: plain malloc'ed
// buffers written and read with memcpy at the same offsets.

#include "../BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <malloc.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
// Record i takes prepared row i % 1024, so record 1025 repeats row 1. This keeps the making of a
// million different rows out of the insert loops.
constexpr int kPrepared = 1024;

// Counts the blocks in use inside malloc's heap. Blocks that malloc maps separately are not part
// of this figure.
size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// A length of 0 means that MakeTable leaves the column's length as it is.
struct TLayout {
  TRvsDataType type;
  int length;
};

// 30 columns: 6 integers, 4 Int64, 4 doubles, 4 decimals, 2 date-times, 2 currencies,
// 5 strings of 20 and 16 characters, 2 character arrays of 8 and a pooled string.
const std::vector<TLayout>& Layout() {
  // The order matters: MakeTable, PreparedValues and BM_EditPost address columns by their position
  // here. The presence mask read in BM_ReadRawBuffers has 32 bits, which is enough for these 30
  // columns.
  static const std::vector<TLayout> kLayout = [] {
    std::vector<TLayout> l;
    l.reserve(30);
    for (int i = 0; i < 6; ++i)
      l.push_back({dtInteger, 0});
    for (int i = 0; i < 4; ++i)
      l.push_back({dtInt64, 0});
    for (int i = 0; i < 4; ++i)
      l.push_back({dtDouble, 0});
    for (int i = 0; i < 4; ++i)
      l.push_back({dtFixed, 0});
    for (int i = 0; i < 2; ++i)
      l.push_back({dtDateTime, 0});
    for (int i = 0; i < 2; ++i)
      l.push_back({dtCurrency, 0});
    for (int i = 0; i < 4; ++i)
      l.push_back({dtString, 20});
    l.push_back({dtString, 16});
    for (int i = 0; i < 2; ++i)
      l.push_back({dtChars, 8});
    l.push_back({dtPooledString, 32});
    return l;
  }();
  return kLayout;
}

// Returns a new table without records, owned by the caller. The columns C0 to C29 follow the order
// of Layout, so index c means the same column in the table, in a prepared row and in a raw row.
std::unique_ptr<TRvsCustomTable> MakeTable() {
  RegisterFixedVariantType();
  auto table = std::make_unique<TRvsCustomTable>(QStringLiteral("Trades"));
  const auto& layout = Layout();
  for (size_t i = 0; i < layout.size(); ++i) {
    TRvsColumn* column = table->Columns()->Add(QStringLiteral("C%1").arg(i), layout[i].type);
    if (layout[i].length)
      column->SetLength(layout[i].length);
  }
  return table;
}

Variant SampleValue(TRvsDataType type, int row, int column) {
  // The factor 31 is larger than the highest column index, 29, so no two cells share a number: row
  // 0 ends at 29 and row 1 starts at 31. The largest prepared number is 1023 * 31 + 29 = 31742.
  const int n = row * 31 + column;
  switch (type) {
  case dtInteger:
    return n;
  case dtInt64:
    // The cast comes before the multiplication because 31742 * 1000003 is about 3.2 * 10^10, too
    // much for 32 bits.
    return (long long)(n)*1000003;
  case dtDouble:
    return n * 0.25;
  case dtFixed:
    return VarFixedCreate(TFixed(n, 4));
  case dtDateTime:
    // Half a day past a whole day number is noon, so the cells have both a date part and a time
    // part. The days run from 45000 to 45999.
    return TDateTime(45000.5 + n % 1000);
  case dtCurrency:
    return Currency::FromScaled(n * 100);
  case dtPooledString:
    return QStringLiteral("SEC%1").arg(n % 200); // few distinct codes, as in a market
  // Serves the string and character columns, and also the wide string type of BM_Convert. The cut
  // to 8 characters matches the shortest column, the arrays of 8.
  default:
    return QStringLiteral("T%1").arg(n).left(8);
  }
}

// Builds values by column position, so a row can be passed as it is to Records()->Add or SetValues
// of any table from MakeTable.
std::vector<std::vector<Variant>> PreparedValues() {
  const auto& layout = Layout();
  std::vector<std::vector<Variant>> rows(kPrepared);
  for (int r = 0; r < kPrepared; ++r)
    for (size_t c = 0; c < layout.size(); ++c)
      rows[size_t(r)].push_back(SampleValue(layout[c].type, r, int(c)));
  return rows;
}

// The raw cells of prepared rows, as GetDataP gives them.
struct TRawRow {
  // One entry per column, in column order. The bytes are copies, so they stay valid after the
  // record they came from has changed or gone.
  std::vector<std::vector<char>> cells;
  // The size that GetDataP reported for each cell. It is kept apart from the length of the copied
  // bytes because the two can differ for types other than strings, and SetDataP is given the
  // reported size.
  std::vector<int> sizes;
};

std::vector<TRawRow> RawRows(TRvsCustomTable& table,
                             const std::vector<std::vector<Variant>>& values) {
  std::vector<TRawRow> raw(values.size());
  // One record made by the table serves for all rows and is not added to the table. Each row's
  // cells must be copied out before the next SetValues overwrites them.
  auto scratch = table.NewRow(false);
  for (size_t r = 0; r < values.size(); ++r) {
    scratch->SetValues(values[r]);
    for (int c = 0; c < table.Columns()->Count(); ++c) {
      const void* data;
      int size;
      scratch->GetDataP(table.Columns()->Items(c), data, size);
      const TRvsDataType type = table.Columns()->Items(c)->DataType();
      // For a string the reported size is the number of bytes to copy. The other types are copied
      // at the full width of the column.
      const int bytes = IsStringType(type) ? size : table.Columns()->Items(c)->DataSize();
      raw[r].cells.emplace_back(static_cast<const char*>(data),
                                static_cast<const char*>(data) + bytes);
      raw[r].sizes.push_back(size);
    }
  }
  return raw;
}

void BM_InsertVariants(benchmark::State& state) {
  const auto values = PreparedValues();
  for (auto _ : state) {
    auto table = MakeTable();
    // Read after MakeTable, so the columns are not counted in the bytes per record.
    const size_t before = HeapInUse();
    for (int i = 0; i < kRecords; ++i)
      table->Records()->Add(values[size_t(i % kPrepared)]);
    const size_t after = HeapInUse();
    state.counters["bytes/record"] = double(after - before) / kRecords;
    state.counters["raw bytes"] = table->Columns()->RecordSize();
    // The second heap reading is already taken here, and freeing a million records is kept out of
    // the insert time.
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  // The rate is records per second, and kInvert turns it into seconds per record, which the
  // console prints with a unit prefix. For example 3 iterations in 1.5 s give 2000000 records per
  // second, inverted 5 * 10^-7 s, shown as 500n.
  state.counters["ns/record"] =
      benchmark::Counter(double(state.iterations()) * kRecords,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InsertRawCells(benchmark::State& state) {
  const auto values = PreparedValues();
  for (auto _ : state) {
    auto table = MakeTable();
    // The cells are taken through this iteration's own table, because RawRows needs a table for
    // its scratch record and its columns. It runs before the first heap reading, so the copies are
    // not counted per record.
    const auto raw = RawRows(*table, values);
    TRvsTableColumnList* columns = table->Columns();
    const int count = columns->Count();
    const size_t before = HeapInUse();
    for (int i = 0; i < kRecords; ++i) {
      // The pointer owns the record while its cells are being set, so an exception would free it.
      // After release() the raw pointer is handed to the table's records.
      std::unique_ptr<TRvsRecord> row = table->NewRow(false);
      const TRawRow& source = raw[size_t(i % kPrepared)];
      for (int c = 0; c < count; ++c)
        row->SetDataP(columns->Items(c), source.cells[size_t(c)].data(), source.sizes[size_t(c)]);
      table->Records()->Add(row.release());
    }
    state.counters["bytes/record"] = double(HeapInUse() - before) / kRecords;
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.counters["ns/record"] =
      benchmark::Counter(double(state.iterations()) * kRecords,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The table serves only for its layout: RecordSize gives the size of a buffer and DataOffset the
// place of each cell. No record is added to it.
void BM_InsertRawBuffers(benchmark::State& state) {
  auto table = MakeTable();
  const auto raw = RawRows(*table, PreparedValues());
  TRvsTableColumnList* columns = table->Columns();
  const int count = columns->Count();
  const int size = columns->RecordSize();
  for (auto _ : state) {
    std::vector<uint8_t*> buffers;
    // Reserving before the heap reading keeps the array of pointers out of the bytes per record,
    // and push_back does not have to reallocate while timed.
    buffers.reserve(kRecords);
    const size_t before = HeapInUse();
    for (int i = 0; i < kRecords; ++i) {
      auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(size)));
      // Clears the parts that the cells do not cover, such as the rest of a short string, so that
      // every byte of the buffer is written.
      std::memset(buffer, 0, size_t(size));
      const TRawRow& source = raw[size_t(i % kPrepared)];
      for (int c = 0; c < count; ++c)
        std::memcpy(buffer + columns->Items(c)->DataOffset(), source.cells[size_t(c)].data(),
                    source.cells[size_t(c)].size());
      buffers.push_back(buffer);
    }
    state.counters["bytes/record"] = double(HeapInUse() - before) / kRecords;
    state.PauseTiming();
    // The buffers are plain malloc blocks, so they are freed one by one here, with the timer
    // stopped and after the counter has been set.
    for (uint8_t* buffer : buffers)
      std::free(buffer);
    state.ResumeTiming();
  }
  state.counters["ns/record"] =
      benchmark::Counter(double(state.iterations()) * kRecords,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One filled table shared by the read benchmarks.
TRvsCustomTable& FilledTable() {
  // Built by the first benchmark that asks for it and kept until the program ends. BM_EditPost
  // changes column 14 of the first 1000 records in this same table, and none of its users adds or
  // removes records.
  static std::unique_ptr<TRvsCustomTable> table = [] {
    auto t = MakeTable();
    const auto values = PreparedValues();
    for (int i = 0; i < kRecords; ++i)
      t->Records()->Add(values[size_t(i % kPrepared)]);
    return t;
  }();
  return *table;
}

void BM_ReadRawCells(benchmark::State& state) {
  TRvsCustomTable& table = FilledTable();
  TRvsTableColumnList* columns = table.Columns();
  const int count = columns->Count();
  // The record pointers are collected before the timed loop, so that only the access to cells is
  // measured and not the walk through the record list. They stay valid because the loop does not
  // change the table.
  std::vector<TRvsRecord*> rows;
  for (auto e = table.Records()->GetRecordEnumerator(); e->MoveNext();)
    rows.push_back(static_cast<TRvsRecord*>(e->Current()));
  for (auto _ : state) {
    uint64_t sum = 0;
    for (TRvsRecord* row : rows)
      for (int c = 0; c < count; ++c) {
        const void* data;
        int size;
        // data is read only when GetDataP returns true. Adding the first byte of the cell forces a
        // real memory access, and the sum keeps the compiler from dropping the reads.
        if (row->GetDataP(columns->Items(c), data, size))
          sum += uint64_t(size) + *static_cast<const uint8_t*>(data);
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns/record"] =
      benchmark::Counter(double(state.iterations()) * kRecords,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadRawBuffers(benchmark::State& state) {
  TRvsCustomTable& table = FilledTable();
  TRvsTableColumnList* columns = table.Columns();
  const int count = columns->Count();
  std::vector<const uint8_t*> buffers;
  for (auto e = table.Records()->GetRecordEnumerator(); e->MoveNext();)
    buffers.push_back(static_cast<TRvsRecord*>(e->Current())->Original());
  std::vector<int> offsets;
  offsets.reserve(size_t(count));
  for (int c = 0; c < count; ++c)
    offsets.push_back(columns->Items(c)->DataOffset());
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const uint8_t* buffer : buffers)
      for (int c = 0; c < count; ++c) {
        uint32_t flags;
        // The first four bytes of a record are read as a bit mask in which bit c tells whether
        // column c has a value. Column 14, for example, is tested with 1 << 14 = 16384. A column
        // whose bit is clear is skipped, as in BM_ReadRawCells.
        std::memcpy(&flags, buffer, 4);
        if (flags & (1u << c))
          sum += buffer[offsets[size_t(c)]];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns/record"] =
      benchmark::Counter(double(state.iterations()) * kRecords,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadVariants(benchmark::State& state) {
  TRvsCustomTable& table = FilledTable();
  TRvsTableColumnList* columns = table.Columns();
  const int count = columns->Count();
  // Only the first 100000 records are read in each iteration, so the counter below must multiply
  // by kRows and not by kRecords.
  constexpr int kRows = 100000;
  for (auto _ : state) {
    int nonNull = 0;
    for (int i = 0; i < kRows; ++i) {
      // Unlike the raw readers, this loop looks each record up by its index, so that look-up is
      // part of the measured time.
      TRvsRecord* row = table.Records()->Records(i);
      for (int c = 0; c < count; ++c)
        nonNull += row->GetDataC(columns->Items(c)).IsNull() ? 0 : 1;
    }
    benchmark::DoNotOptimize(nonNull);
  }
  state.counters["ns/record"] =
      benchmark::Counter(double(state.iterations()) * kRows,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Converts one value to its stored form and back in each iteration. The type comes from the Arg
// list at the registration, so a new type needs an entry there and a value in SampleValue.
void BM_Convert(benchmark::State& state) {
  RegisterFixedVariantType();
  const TRvsDataType type = TRvsDataType(state.range(0));
  // Row 12 and column 3 give n = 12 * 31 + 3 = 375, which is 93.75 as a double and "T375" as a
  // string.
  const Variant value = SampleValue(type, 12, 3);
  alignas(8) unsigned char buffer[64];
  for (auto _ : state) {
    int size = 0;
    // VariantToData gets the size of the buffer as its limit and reports the size it used, which
    // DataToVariant needs to read the value back.
    VariantToData(type, value, buffer, int(sizeof(buffer)), size);
    Variant back;
    DataToVariant(back, type, buffer, size);
    benchmark::DoNotOptimize(back);
  }
}

void BM_FindRowID(benchmark::State& state) {
  TRvsCustomTable& table = FilledTable();
  std::mt19937 generator(5);
  // Both ends are included, so the ids run from 1 to 1000000. The fixed seed repeats the same
  // sequence of ids in each run, and drawing the number is part of the measured time.
  std::uniform_int_distribution<uint32_t> pick(1, kRecords);
  for (auto _ : state)
    benchmark::DoNotOptimize(table.Records()->FindRowID(pick(generator)));
}

void BM_EditPost(benchmark::State& state) {
  TRvsCustomTable& table = FilledTable();
  // The first decimal column: 6 integers, 4 Int64 and 4 doubles take the indexes 0 to 13. A change
  // to Layout that moves it must be followed here, since the loop writes a decimal value.
  TRvsColumn* price = table.Columns()->Items(14);
  int i = 0;
  for (auto _ : state) {
    // Goes round the first 1000 records. The value uses i after the increment, so record 0 gets 1
    // on the first round and 1001 on the second, and each edit brings a new value.
    TRvsRecord* row = table.Records()->Records(i++ % 1000);
    row->Edit();
    row->SetDataC(price, VarFixedCreate(TFixed(i, 2)));
    row->Post();
  }
}

} // namespace

// One iteration inserts a million records, so the number of iterations is fixed at 3 for the three
// insert benchmarks instead of being left to the library's search for a stable time.
BENCHMARK(BM_InsertVariants)->Name("Insert/Variants")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertRawCells)->Name("Insert/RawCells")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertRawBuffers)
    ->Name("Insert/RawBuffers")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadRawCells)->Name("Read/RawCells/records:1000000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRawBuffers)
    ->Name("Read/RawBuffers/records:1000000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVariants)->Name("Read/Variants")->Unit(benchmark::kMillisecond);
// Each Arg adds a run of its own, and the enum value reaches BM_Convert as state.range(0).
BENCHMARK(BM_Convert)
    ->Name("Convert")
    ->Arg(dtInteger)
    ->Arg(dtDouble)
    ->Arg(dtFixed)
    ->Arg(dtDateTime)
    ->Arg(dtString)
    ->Arg(dtWideString);
BENCHMARK(BM_FindRowID)->Name("FindRowID");
BENCHMARK(BM_EditPost)->Name("EditPost");

int main(int argc, char** argv) {
  // Done before any benchmark runs, because the prepared rows contain decimal variants.
  RegisterFixedVariantType();
  benchmark::Initialize(&argc, argv);
  // Each triple names an operation, a variant and its baseline, spelled as in the first two parts
  // of the registered names. A renamed benchmark must be renamed here too.
  TRatioReporter reporter({{"Insert", "RawCells", "RawBuffers"},
                           {"Insert", "Variants", "RawBuffers"},
                           {"Read", "RawCells", "RawBuffers"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
