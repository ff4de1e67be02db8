// Export of a 100,000-row, 20-column view to each format, beside copying the same records'
// bytes into one buffer per row and writing it to the same kind of device; and the text
// importer reading the exported text back, beside splitting the same bytes into lines and
// copying each line out.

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

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;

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
  table->FreezeControls();
  for (int r = 0; r < kRows; ++r)
    table->Insert({r,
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
                   r % 2 == 0});
  table->UnlockControls();
  return table;
}

// The dates of the text and worksheet exports in a pattern the importer reads back.
void PinSettings(FormatSettings& settings) {
  settings.DecimalSeparator = u'.';
  settings.DateSeparator = u'.';
  settings.TimeSeparator = u':';
  settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
}

TRvsTable* Table() {
  static const std::unique_ptr<TRvsTable> kTable = MakeTable(true);
  return kTable.get();
}

// A device of the final size, so that neither side measures its growth.
struct TSink {
  QByteArray bytes;
  QBuffer buffer{&bytes};
  explicit TSink(qsizetype capacity) {
    bytes.reserve(capacity);
    buffer.open(QIODevice::WriteOnly);
  }
  void Reset() {
    buffer.seek(0);
    bytes.resize(0);
  }
};

template <class T> void ExportTo(benchmark::State& state) {
  TRvsView* view = Table()->DefaultView();
  auto exporter = TRvsExporter::Create<T>(view);
  if constexpr (std::is_same_v<T, TRvsTextExporter>)
    exporter->Delimiter = u'\t';
  if constexpr (std::is_same_v<T, TRvsTextExporter> || std::is_same_v<T, TRvsExcelExporter>)
    PinSettings(exporter->FormatSettings);
  TSink sink(64 << 20);
  for (auto _ : state) {
    sink.Reset();
    exporter->SaveToStream(sink.buffer);
    benchmark::DoNotOptimize(sink.bytes.data());
  }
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
      row.assign(reinterpret_cast<const char*>(records->GetItem(r)->Original()),
                 size_t(recordSize));
      sink.buffer.write(row.data(), qint64(row.size()));
    }
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * sink.bytes.size());
}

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
    state.PauseTiming();
    auto table = MakeTable(false);
    state.ResumeTiming();
    TRvsTextImporter importer(table.get());
    PinSettings(importer.FormatSettings);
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

void LineCopy(benchmark::State& state) {
  const QByteArray text = ExportedText();
  std::string line;
  for (auto _ : state) {
    const char* data = text.constData();
    const char* end = data + text.size();
    size_t lines = 0;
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

BENCHMARK(RowCopy)->Name("Export/RowCopy/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsTextExporter>)->Name("Export/Text/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsDBaseExporter>)->Name("Export/DBase/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsXmlExporter>)->Name("Export/Xml/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTo<TRvsExcelExporter>)->Name("Export/Biff/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(LineCopy)->Name("Import/LineCopy/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(ImportText)->Name("Import/Text/100000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv,
                       {{"Export", "Text", "RowCopy", 1.0 / 3},
                        {"Export", "DBase", "RowCopy", 1.0 / 3},
                        {"Export", "Xml", "RowCopy", 1.0 / 4},
                        {"Export", "Biff", "RowCopy", 1.0 / 4},
                        {"Import", "Text", "LineCopy"}});
}
