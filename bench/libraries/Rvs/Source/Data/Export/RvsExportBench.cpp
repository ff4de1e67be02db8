// Export of a 100,000-row, 20-column view to each format, beside two baselines: copying the
// same records' bytes into one buffer per row, and writing the same tab-delimited texts by
// hand (each cell read at its offset and formatted with std::to_chars, no engine call); and
// the text importer reading the exported text back, beside splitting the same bytes into
// lines and copying each line out.

#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsImport.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;

// The values of the bench table's row `r`.
std::vector<Variant> RowValues(int r) {
  // The order must be that of the columns in MakeTable, since Insert takes the values by position.
  // The day stays between 1 and 28, so it exists in every month: row 13 gives month 2 and day 14,
  // which is 14 February 2024. The one Int64 product is widened first, because 99999 * 1000003
  // does not fit in 32 bits.
  return {r,
          r * 7,
          -r,
          r % 1000,
          (long long)r * 1000003,
          -(long long)r,
          QStringLiteral("SEC%1").arg(r % 500),
          QStringLiteral("Board"),
          QStringLiteral("Client %1").arg(r),
          QStringLiteral("x"),
          r / 3.0,
          99.5,
          -r * 0.01,
          Currency::FromScaled(r * 125),
          Currency::FromScaled(-r),
          VarFixedCreate(TFixed(r * 3, 4)),
          EncodeDate(2024, 1 + r % 12, 1 + r % 28),
          EncodeDate(2025, 6, 30),
          EncodeDateTime(2024, 5, 17, r % 24, r % 60, 0, 0),
          r % 2 == 0};
}

// Without rows it gives the empty target table for ImportText and InsertRows, with the same
// columns as the table that is exported. WriteHandText has the column positions built into its
// loops, so a column added or moved here must be followed there and in RowValues.
std::unique_ptr<TRvsTable> MakeTable(bool withRows) {
  RegisterStandardExpressionLibraries();
  auto table = std::make_unique<TRvsTable>(QStringLiteral("BENCH"));
  TRvsTableColumnList* c = table->Columns();
  for (int i = 0; i < 4; ++i)
    c->Add(QStringLiteral("I%1").arg(i), dtInteger);
  for (int i = 0; i < 2; ++i)
    c->Add(QStringLiteral("L%1").arg(i), dtInt64);
  for (int i = 0; i < 4; ++i)
    c->Add(QStringLiteral("S%1").arg(i), dtString)->SetLength(16);
  for (int i = 0; i < 3; ++i)
    c->Add(QStringLiteral("D%1").arg(i), dtDouble)->SetDecimals(2);
  for (int i = 0; i < 2; ++i)
    c->Add(QStringLiteral("M%1").arg(i), dtCurrency)->SetDecimals(2);
  c->Add(QStringLiteral("X"), dtFixed)->SetDecimals(4);
  c->Add(QStringLiteral("DA0"), dtDate);
  c->Add(QStringLiteral("DA1"), dtDate);
  c->Add(QStringLiteral("DT"), dtDateTime);
  c->Add(QStringLiteral("B"), dtBoolean);
  if (!withRows)
    return table;
  // The inserts run between FreezeControls and UnlockControls. The two calls form a pair, and
  // InsertRows uses the same pair so that it fills its table in the same way.
  table->FreezeControls();
  for (int r = 0; r < kRows; ++r)
    table->Insert(RowValues(r));
  table->UnlockControls();
  return table;
}

// The dates of the text and worksheet exports in a pattern the importer reads back.
void PinSettings(FormatSettings& settings) {
  // Fixed values make the output independent of the machine's locale. The slash in the date
  // pattern stands for DateSeparator, so 17 May 2024 is written as 17.05.2024, the form that
  // PutDate writes by hand.
  settings.DecimalSeparator = u'.';
  settings.DateSeparator = u'.';
  settings.TimeSeparator = u':';
  settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
}

// Filled on the first call and shared by all benchmarks that export or copy. They only read it, so
// the exported size is the same in each iteration. The table stays owned by the static pointer.
TRvsTable* Table() {
  static const std::unique_ptr<TRvsTable> kTable = MakeTable(true);
  return kTable.get();
}

// A device of the final size, so that neither side measures its growth.
struct TSink {
  // Must stay declared before buffer, which is constructed with a pointer to it.
  QByteArray bytes;
  QBuffer buffer{&bytes};
  explicit TSink(qsizetype capacity) {
    bytes.reserve(capacity);
    buffer.open(QIODevice::WriteOnly);
  }
  void Reset() {
    // The write position goes back to the start, because a write at the old position would leave a
    // gap before the new data. resize(0) then drops the old bytes but keeps the reserved memory
    // for the next round.
    buffer.seek(0);
    bytes.resize(0);
  }
};

// One exporter is set up outside the loop and saves the same view again in each iteration. The
// constexpr conditions matter: the settings inside them are compiled only for the exporter types
// named there.
template <class T> void ExportTo(benchmark::State& state) {
  TRvsView* view = Table()->DefaultView();
  auto exporter = TRvsExporter::Create<T>(view);
  if constexpr (std::is_same_v<T, TRvsTextExporter>)
    exporter->Delimiter = u'\t';
  if constexpr (std::is_same_v<T, TRvsTextExporter> || std::is_same_v<T, TRvsExcelExporter>)
    PinSettings(exporter->FormatSettings);
  // 64 << 20 is 67108864 bytes, about 671 for each of the 100000 rows.
  TSink sink(64 << 20);
  for (auto _ : state) {
    sink.Reset();
    exporter->SaveToStream(sink.buffer);
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  // The sink holds the output of the last iteration only, hence the multiplication by the number
  // of iterations.
  state.SetBytesProcessed(int64_t(state.iterations()) * sink.bytes.size());
}

void RowCopy(benchmark::State& state) {
  TRvsView* view = Table()->DefaultView();
  const int recordSize = Table()->Columns()->RecordSize();
  std::string row;
  row.reserve(size_t(recordSize) + 2);
  TSink sink(64 << 20);
  for (auto _ : state) {
    sink.Reset();
    TRvsViewRecords* records = view->Records();
    for (int r = 0; r < records->Count(); ++r) {
      // assign overwrites the same string, whose memory was reserved above, so that no row
      // allocates. Each row is then one write to the device, as in WriteHandText.
      row.assign(reinterpret_cast<const char*>(records->GetItem(r)->Original()),
                 size_t(recordSize));
      sink.buffer.write(row.data(), qint64(row.size()));
    }
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * sink.bytes.size());
}

// Digits of a non-negative value padded with zeros to `width`.
void PutPadded(std::string& out, int value, int width) {
  // A 32-bit integer needs at most 11 characters, sign included.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // The value 7 with width 2 becomes "07". A value longer than the width is written in full, and
  // max keeps the difference from going negative before the cast to an unsigned size.
  out.append(size_t(std::max(0, width - int(end - digits))), '0');
  out.append(digits, end);
}

// "dd.mm.yyyy" of a count of days since 30 December 1899, by the civil-from-days rule.
void PutDate(std::string& out, int64_t days) {
  // Moves the day count to one that starts on 1 March of year 0. For 45292 this gives z = 739191,
  // era 5, doe 8706, yoe 23 and doy 306, then mp 10 and day 1, which is written as 01.01.2024.
  int64_t z = days - 25569 + 719468;
  // Integer division cuts towards zero, so a negative z is first lowered by 146096 to make the era
  // round down.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // The year is counted from March, which puts the leap day at its end. mp 0 is March, while 10
  // and 11 are January and February, so these two months belong to the next calendar year and add
  // 1 to it below.
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = int(doy - (153 * mp + 2) / 5 + 1);
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
  PutPadded(out, day, 2);
  out.push_back('.');
  PutPadded(out, month, 2);
  out.push_back('.');
  PutPadded(out, year, 4);
}

// A scaled integer with `scale` decimals written with `decimals` of them (decimals >= scale).
void PutScaled(std::string& out, int64_t scaled, int scale, int decimals) {
  if (scaled < 0)
    out.push_back('-');
  // The sign is removed in unsigned arithmetic, because negating the smallest 64-bit value as a
  // signed number would overflow.
  const uint64_t magnitude = scaled < 0 ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  uint64_t unit = 1;
  for (int i = 0; i < scale; ++i)
    unit *= 10;
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude / unit).ptr);
  out.push_back('.');
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude % unit).ptr;
  // The remainder loses its leading zeros and gets them back here. For -1205 with scale 2 and 4
  // decimals the parts are "-", "12", ".", then "0" and "5", and finally two zeros: -12.0500.
  out.append(size_t(scale - int(end - digits)), '0');
  out.append(digits, end);
  out.append(size_t(decimals - scale), '0');
}

// The text exporter's output for the bench table, written by hand: the cells are read at
// their offsets in the record and each type has its own formatting code.
void WriteHandText(TRvsView* view, std::string& row, QIODevice& device) {
  TRvsTableColumnList* columns = Table()->Columns();
  const int count = columns->Count();
  // The offsets are looked up once per call, so that the loop over the rows makes no column calls.
  std::vector<int> offsets(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c)
    offsets[size_t(c)] = columns->Items(c)->DataOffset();
  row.clear();
  for (int c = 0; c < count; ++c) {
    if (c > 0)
      row.push_back('\t');
    row.append(columns->Items(c)->Name().toStdString());
  }
  // The header ends in a line feed alone and the rows end in a carriage return and a line feed.
  // HandText compares the result with the export byte by byte, so both endings must stay as they
  // are.
  row.push_back('\n');
  device.write(row.data(), qint64(row.size()));
  TRvsViewRecords* records = view->Records();
  char digits[32];
  for (int r = 0; r < records->Count(); ++r) {
    const uint8_t* bytes = records->GetItem(r)->Original();
    // Gives the address of a cell in the current record. The numbers are then fetched with memcpy,
    // which works at any offset, aligned or not.
    auto at = [&](int c) { return bytes + offsets[size_t(c)]; };
    row.clear();
    // The fixed ranges follow MakeTable: 0 to 3 integers, 4 and 5 Int64, 6 to 9 strings, 10 to 12
    // doubles, 13 and 14 currencies, 15 the decimal, 16 and 17 dates, 18 the date-time and 19 the
    // boolean.
    for (int c = 0; c < 4; ++c) {
      int32_t value;
      std::memcpy(&value, at(c), sizeof value);
      row.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      row.push_back('\t');
    }
    for (int c = 4; c < 6; ++c) {
      int64_t value;
      std::memcpy(&value, at(c), sizeof value);
      row.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      row.push_back('\t');
    }
    for (int c = 6; c < 10; ++c) {
      // A string cell starts with its length in two bytes and the characters follow. They are
      // copied as they are, without any conversion.
      uint16_t length;
      std::memcpy(&length, at(c), sizeof length);
      row.append(reinterpret_cast<const char*>(at(c) + 2), length);
      row.push_back('\t');
    }
    for (int c = 10; c < 13; ++c) {
      double value;
      std::memcpy(&value, at(c), sizeof value);
      if (value == 0)
        value = 0; // no "-0.00"
      row.append(
          digits,
          std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr);
      row.push_back('\t');
    }
    for (int c = 13; c < 15; ++c) {
      int64_t value;
      std::memcpy(&value, at(c), sizeof value);
      // Ten-thousandths to hundredths, half away from zero; a zero has no sign.
      const int64_t magnitude = value < 0 ? -value : value;
      // A scaled value of 125 gives 1 cent, and 250 gives 2 + 1 = 3, written as 0.03. For -49 the
      // cents are 0, and since the sign is put back on the rounded number the text is 0.00.
      const int64_t cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
      PutScaled(row, value < 0 ? -cents : cents, 2, 2);
      row.push_back('\t');
    }
    int64_t fixedValue;
    int16_t fixedScale;
    // The decimal cell holds an eight-byte integer followed by its scale in two bytes. The scale
    // is read for each cell: 15 with scale 4 is written as 0.0015.
    std::memcpy(&fixedValue, at(15), sizeof fixedValue);
    std::memcpy(&fixedScale, at(15) + 8, sizeof fixedScale);
    PutScaled(row, fixedValue, fixedScale, 4);
    row.push_back('\t');
    for (int c = 16; c < 18; ++c) {
      int32_t day;
      std::memcpy(&day, at(c), sizeof day);
      // A date cell counts its days from another origin than PutDate expects, and kDateDelta is
      // the difference between the two.
      PutDate(row, int64_t(day) - kDateDelta);
      row.push_back('\t');
    }
    double stamp;
    std::memcpy(&stamp, at(18), sizeof stamp);
    // Rounding down, rather than cutting towards zero, keeps the fraction of the day from being
    // negative for any stamp.
    const double whole = std::floor(stamp);
    PutDate(row, int64_t(whole));
    // Most times of day have no exact binary fraction, so the product can fall just below a whole
    // second. Rounding to the nearest keeps 01:01:00 from turning into 01:00:59.
    const int64_t seconds = std::llround((stamp - whole) * 86400.0);
    // A stamp at midnight is written as the date alone. This happens when the row number is a
    // multiple of 120, where both r % 24 and r % 60 are 0. Row 61 is written as 17.05.2024
    // 13:01:00.
    if (seconds != 0) {
      row.push_back(' ');
      PutPadded(row, int(seconds / 3600), 2);
      row.push_back(':');
      PutPadded(row, int(seconds / 60 % 60), 2);
      row.push_back(':');
      PutPadded(row, int(seconds % 60), 2);
    }
    row.push_back('\t');
    row.push_back(*at(19) ? 'Y' : 'N');
    row.append("\r\n", 2);
    device.write(row.data(), qint64(row.size()));
  }
}

void HandText(benchmark::State& state) {
  TRvsView* view = Table()->DefaultView();
  std::string row;
  row.reserve(512);
  TSink sink(64 << 20);
  // The baseline must write what the exporter writes, or it measures something else.
  WriteHandText(view, row, sink.buffer);
  {
    auto exporter = TRvsExporter::Create<TRvsTextExporter>(view);
    // The delimiter and the settings must be the same as in ExportTo for the text exporter, so
    // that the comparison is made with the text that is measured there.
    exporter->Delimiter = u'\t';
    PinSettings(exporter->FormatSettings);
    TSink exported(64 << 20);
    exporter->SaveToStream(exported.buffer);
    // Runs once, before the timed loop. On a difference the benchmark ends with an error, so no
    // time is reported for a baseline that writes other bytes than the exporter.
    if (exported.bytes != sink.bytes) {
      qsizetype at = 0;
      while (at < sink.bytes.size() && at < exported.bytes.size() &&
             sink.bytes[at] == exported.bytes[at])
        ++at;
      // Goes back to the start of the line with the first difference. When there is no earlier
      // line feed, lastIndexOf gives -1 and the line starts at 0. All bytes before the difference
      // are equal, so the same position serves for both texts.
      const qsizetype line = exported.bytes.lastIndexOf('\n', at) + 1;
      const std::string message = "hand-written text differs from the export at: " +
                                  exported.bytes.mid(line, 160).toStdString() + " | " +
                                  sink.bytes.mid(line, 160).toStdString();
      state.SkipWithError(message.c_str());
      return;
    }
  }
  for (auto _ : state) {
    // Also needed before the first round, since the comparison above has left its text in the
    // sink.
    sink.Reset();
    WriteHandText(view, row, sink.buffer);
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * sink.bytes.size());
}

// The input for ImportText and LineCopy, made once per benchmark run before the timed loop, so
// that both work on the same bytes.
QByteArray ExportedText() {
  auto exporter = TRvsExporter::Create<TRvsTextExporter>(Table()->DefaultView());
  exporter->Delimiter = u'\t';
  PinSettings(exporter->FormatSettings);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  exporter->SaveToStream(buffer);
  return buffer.data();
}

void ImportText(benchmark::State& state) {
  const QByteArray text = ExportedText();
  for (auto _ : state) {
    // Each import needs an empty table, and making it is not part of the measured time. Creating
    // the importer and its settings is.
    state.PauseTiming();
    auto table = MakeTable(false);
    state.ResumeTiming();
    TRvsTextImporter importer(table.get());
    // The importer has to read dates and numbers in the pattern they were written in, so it gets
    // the same settings as the exporter in ExportedText.
    PinSettings(importer.FormatSettings);
    // A failed import stops the benchmark with the importer's first message, or with a fixed text
    // when its list is empty, since Errors()[0] must not be read then.
    if (importer.LoadFromBytes(text, QStringLiteral("bench.txt")) != irSuccess) {
      const std::string error =
          importer.Errors().empty() ? std::string("no error") : importer.Errors()[0].toStdString();
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

// What storing the imported rows costs the engine at least: the same values, already typed,
// inserted into an empty table of the same columns.
void InsertRows(benchmark::State& state) {
  // The values are made before the loop, so that their creation is not measured, only their
  // insertion.
  std::vector<std::vector<Variant>> rows;
  rows.reserve(kRows);
  for (int r = 0; r < kRows; ++r)
    rows.push_back(RowValues(r));
  for (auto _ : state) {
    state.PauseTiming();
    auto table = MakeTable(false);
    state.ResumeTiming();
    // Inside the timed part together with UnlockControls, so whatever work the pair brings is
    // counted as a cost of inserting.
    table->FreezeControls();
    for (const std::vector<Variant>& row : rows)
      table->Insert(row);
    table->UnlockControls();
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}

void LineCopy(benchmark::State& state) {
  const QByteArray text = ExportedText();
  std::string line;
  for (auto _ : state) {
    const char* data = text.constData();
    const char* end = data + text.size();
    size_t lines = 0;
    // Finds each line feed with memchr and copies the text before it, so a row keeps its carriage
    // return. Text after the last line feed, if there is any, is copied up to the end and finishes
    // the loop.
    while (data < end) {
      const char* next = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
      if (!next)
        next = end;
      line.assign(data, size_t(next - data));
      benchmark::DoNotOptimize(line.data());
      ++lines;
      data = next + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

} // namespace

// The number at the end of the names is plain text and does not follow kRows, so a change of the
// row count must be made in both.
BENCHMARK(RowCopy)->Name("Export/RowCopy/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(HandText)->Name("Export/HandText/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsTextExporter>)->Name("Export/Text/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsDBaseExporter>)->Name("Export/DBase/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsXmlExporter>)->Name("Export/Xml/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsExcelExporter>)->Name("Export/Biff/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(LineCopy)->Name("Import/LineCopy/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(InsertRows)->Name("Import/InsertRows/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ImportText)->Name("Import/Text/100000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The first three fields name an operation, a variant and its baseline, as in the first two
  // parts of the registered names. Biff is the name given to the TRvsExcelExporter run. Each
  // export format is compared with both baselines, and the three import rows leave out the fourth
  // field.
  return RunWithRatios(argc, argv,
                       {{"Export", "Text", "HandText", 1.0 / 4},
                        {"Export", "DBase", "HandText", 1.0 / 4},
                        {"Export", "Xml", "HandText", 1.0 / 4},
                        {"Export", "Biff", "HandText", 1.0 / 4},
                        {"Export", "Text", "RowCopy", 1.0 / 3},
                        {"Export", "DBase", "RowCopy", 1.0 / 3},
                        {"Export", "Xml", "RowCopy", 1.0 / 4},
                        {"Export", "Biff", "RowCopy", 1.0 / 4},
                        {"Import", "Text", "LineCopy"},
                        {"Import", "InsertRows", "LineCopy"},
                        {"Import", "Text", "InsertRows"}});
}
