// The value sets page and the data-sets file.
//
// BoardClick: one click in the securities tab with five boards chosen over 20,000 securities
// (4,000 codes on each board, each board with an include list of half of them), beside one
// pass over the table with the same per-record test (the key, then every board's list).
//
// DataSets: saving and loading a data-sets file of 20,000 ids, beside writing and parsing
// the same XML with the XML layer alone.

#include "Core/ValueSets/zoValueSetsDialog.h"
#include "Platform/Rtl/Xml.h"
#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Five boards of 4,000 codes give the 20,000 securities, or ids, that the benchmark names state as
// plain text. Change those names together with these numbers.
constexpr int kBoards = 5;
constexpr int kPerBoard = 4000;

QString Board(int i) {
  return QStringLiteral("B%1").arg(i);
}
// Pads the number to five digits, so 7 gives S00007 and every code has six characters. The board
// is not part of the code: the same codes recur on all the boards.
QString Code(int i) {
  return QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Supplies both click benchmarks with the same securities and lists, so that the model and the
// single pass work on equal data.
struct TFixture {
  TRvsStore store{QStringLiteral("IFACE")};
  TValueSets sets;
  TFixture() {
    TRvsTable* boards = store.Tables()->Add(QStringLiteral("BOARDS"));
    boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
    boards->Columns()->Add(QStringLiteral("BOARDNAME"), dtChars)->SetLength(10);
    for (int b = 0; b < kBoards; ++b)
      boards->Insert({Board(b), Board(b)});
    TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
    secs->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    secs->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    secs->Columns()->Add(QStringLiteral("SHORTNAME"), dtChars)->SetLength(12);
    auto set = std::make_unique<TValueSet>(vstSecs, QStringLiteral("Securities"),
                                           QStringLiteral("SECURITIES"), QStringLiteral("SECCODE"),
                                           QStringLiteral("SHORTNAME"),
                                           QStringLiteral("SHORTNAME,SECCODE"));
    for (int b = 0; b < kBoards; ++b)
      for (int i = 0; i < kPerBoard; ++i) {
        secs->Insert({Board(b), Code(i), Code(i)});
        // Even numbers go on the list, 2,000 of each board's 4,000 codes. All five lists hold the
        // same codes, so a code is either on every list or on none.
        if (i % 2 == 0)
          set->NeedList(Board(b))->Include(Code(i));
      }
    // Ownership moves to sets here, so set is empty afterwards and the benchmarks reach the value
    // set through sets.
    sets.Add(std::move(set));
  }
};

// Opening the page is left outside the loop. A pass covers choosing the boards and reading the
// common list, which is what one click costs.
void BM_BoardClickModel(benchmark::State& state) {
  TFixture f;
  TValueSetsModel model(f.sets, &f.store);
  model.Open(QStringLiteral("Secs"), QString());
  // Names every board by its index, so it has to grow or shrink with kBoards.
  const std::vector<int> all{0, 1, 2, 3, 4};
  for (auto _ : state) {
    model.SetChosen(all);
    benchmark::DoNotOptimize(model.CommonList());
  }
}

void BM_BoardClickOnePass(benchmark::State& state) {
  TFixture f;
  TRvsTable* table = f.store.GetTable(QStringLiteral("SECURITIES"));
  TRvsColumn* board = table->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* code = table->Columns()->FindColumn(QStringLiteral("SECCODE"));
  const TValueSet* set = f.sets.GetSet(vstSecs);
  // The columns and lists are looked up once, before the timing, so the loop measures only the
  // pass over the records. The pointers belong to the fixture's sets, which do not change while
  // the loop runs.
  std::vector<const TValueList*> lists;
  lists.reserve(kBoards);
  for (int b = 0; b < kBoards; ++b)
    lists.push_back(set->GetList(Board(b)));
  for (auto _ : state) {
    int admitted = 0;
    TRvsTableRecordList* records = table->Records();
    for (int i = 0; i < records->Count(); ++i) {
      auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
      // The board is read and its value discarded: it plays no part in the count, but reading it
      // belongs to the per-record work being compared.
      benchmark::DoNotOptimize(record->GetDataC(board).AsString());
      const QString key = record->GetDataC(code).AsString();
      // Once one list lacks the key, the && skips the search in the remaining ones. An odd code
      // costs one search and an even code five, so a pass makes 10,000 x 1 + 10,000 x 5 = 60,000
      // searches and admits 10,000 records.
      bool all = true;
      for (const TValueList* list : lists)
        all = all && list->Contains(key);
      admitted += all ? 1 : 0;
    }
    benchmark::DoNotOptimize(admitted);
  }
}

// Unlike the click fixture, this one includes every code, 5 x 4,000 = 20,000 ids, and needs no
// store. The temporary directory is removed together with the fixture, and the saved files with
// it.
struct TFileFixture {
  TValueSets sets;
  QTemporaryDir dir;
  TFileFixture() {
    auto set = std::make_unique<TValueSet>(
        vstSecs, QStringLiteral("Securities"), QStringLiteral("SECURITIES"),
        QStringLiteral("SECCODE"), QStringLiteral("SHORTNAME"), QStringLiteral("SHORTNAME"));
    for (int b = 0; b < kBoards; ++b)
      for (int i = 0; i < kPerBoard; ++i)
        set->NeedList(Board(b))->Include(Code(i));
    sets.Add(std::move(set));
  }
};

void BM_DataSetsModel(benchmark::State& state) {
  TFileFixture f;
  const QString path = f.dir.filePath(QStringLiteral("d.xml"));
  TValueSets loaded;
  // The target gets its own set, created from the fixture's one, before loading. The same target
  // is used in every pass, so from the second pass on it has already been through a load.
  loaded.Add(f.sets.GetByIndex(0)->CreateLike());
  for (auto _ : state) {
    SaveDataSets(f.sets, path);
    benchmark::DoNotOptimize(LoadDataSets(loaded, path, nullptr, nullptr, nullptr));
  }
}

// The baseline builds the tree by hand, saves it, loads it again and reads every id, without any
// value set. Its element and attribute names have to follow the data-sets format for the two times
// to stay comparable.
void BM_DataSetsXmlAlone(benchmark::State& state) {
  TFileFixture f;
  const QString path = f.dir.filePath(QStringLiteral("x.xml"));
  TXmlSaveOptions options;
  options.Encoding = TXmlEncoding::Utf8;
  options.Bom = true;
  for (auto _ : state) {
    TXmlDocument document(QStringLiteral("datasets"));
    TXmlNode set = document.DocumentElement().AppendChild(QStringLiteral("Set"));
    set.SetAttribute(QStringLiteral("Id"), QStringLiteral("Secs"));
    TXmlNode lists = set.AppendChild(QStringLiteral("Lists"));
    for (int b = 0; b < kBoards; ++b) {
      TXmlNode list = lists.AppendChild(QStringLiteral("List"));
      list.SetAttribute(QStringLiteral("Board"), Board(b));
      list.SetBoolAttribute(QStringLiteral("Exclude"), false);
      for (int i = 0; i < kPerBoard; ++i)
        list.AppendChild(QStringLiteral("Id")).SetText(Code(i));
    }
    document.SaveToFile(path, options);
    const TXmlDocument again = TXmlDocument::LoadFromFile(path);
    // Adding up the text lengths forces each id to be read back: 20,000 ids of six characters give
    // 120,000.
    int count = 0;
    for (const TXmlNode& list : again.DocumentElement()
                                    .Child(QStringLiteral("Set"))
                                    .Child(QStringLiteral("Lists"))
                                    .Children())
      for (const TXmlNode& id : list.Children(QStringLiteral("Id")))
        count += int(id.Text().size());
    benchmark::DoNotOptimize(count);
  }
}

} // namespace

BENCHMARK(BM_BoardClickModel)
    ->Name("BoardClick/Model/securities:20000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardClickOnePass)
    ->Name("BoardClick/OnePass/securities:20000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetsModel)->Name("DataSets/SaveLoad/ids:20000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetsXmlAlone)->Name("DataSets/XmlAlone/ids:20000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The first three strings repeat parts of the benchmark names registered above, so a renamed
  // benchmark must be renamed here too. The aim is the baseline's time divided by the measured
  // one: 0.5 allows the model twice the time of its baseline.
  TRatioReporter reporter(
      {{"BoardClick", "Model", "OnePass", 0.5}, {"DataSets", "SaveLoad", "XmlAlone", 0.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
