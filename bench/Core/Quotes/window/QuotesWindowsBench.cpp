// Thirty quotes windows, each over the 20-level book of its own security in one order-book
// table, refreshed once: one level of every book changes inside one batch of the table, every
// window rebuilds its quotes and the desktop repaints. The baseline rebuilds the same thirty
// quotes tables over the same views without windows; the painted refresh is set beside thirty
// QTableViews in the same places, each over a model of the same levels in the same cells,
// whose changed level signals its row. All in one run (offscreen).
#include "Core/Desktop/zoMDI.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/Core/Quotes/window/QuoteColours.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBooks = 30;
constexpr int kLevels = 20;

QString CodeOf(int book) {
  return QStringLiteral("SEC%1").arg(book, 2, 10, QLatin1Char('0'));
}

// One order-book table holding the books of kBooks securities, kLevels bids and offers each.
struct TBooks {
  TBooks() {
    RegisterFixedVariantType();
    store = new TRvsStore(QStringLiteral("BENCHBOOKS"));
    RvsStores()->Add(store);
    table = store->Tables()->Add(QStringLiteral("EXT_ORDERBOOK"));
    auto chars = [this](const char* name, int length) {
      table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
    };
    chars("SECBOARD", 4);
    chars("SECCODE", 12);
    chars("BUYSELL", 1);
    table->Columns()->Add(QStringLiteral("PRICE"), dtFixed)->SetPrecision(4);
    table->Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    table->FreezeControls();
    for (int book = 0; book < kBooks; ++book)
      for (int i = 0; i < kLevels; ++i) {
        table->Insert({QStringLiteral("CETS"), CodeOf(book), QStringLiteral("B"),
                       TFixed(925000 - 25 * i, 4), Variant(int64_t(10 + i))});
        table->Insert({QStringLiteral("CETS"), CodeOf(book), QStringLiteral("S"),
                       TFixed(926000 + 25 * i, 4), Variant(int64_t(10 + i))});
      }
    table->UnlockControls();
  }
  ~TBooks() { delete store; }

  // A refresh: one level of every book gets a new quantity, in one batch of the table.
  void RefreshOnce() {
    ++refreshes;
    table->FreezeControls();
    for (int book = 0; book < kBooks; ++book) {
      TRvsRecord* row = table->Records()->Records(book * 2 * kLevels + refreshes % (2 * kLevels));
      row->Edit();
      row->SetDataN(QStringLiteral("QUANTITY"), Variant(int64_t(1 + refreshes % 97)));
      row->Post();
    }
    table->UnlockControls();
  }

  TRvsStore* store;
  TRvsTable* table;
  int refreshes = 0;
};

TBooks& Books() {
  static TBooks books;
  return books;
}

void BM_ThirtyRebuildsAlone(benchmark::State& state) {
  TBooks& books = Books();
  std::vector<std::unique_ptr<TRvsView>> views;
  std::vector<std::unique_ptr<TQuotesTable>> quotes;
  for (int book = 0; book < kBooks; ++book) {
    // The view asks again at every change: the filter keeps its own copy of the code.
    views.emplace_back(books.table->Select(
        QString(), QString(), [code = CodeOf(book)](TRvsView*, TRvsRecord* row, bool& accept) {
          accept = row->GetDataN(QStringLiteral("SECCODE")).AsString().trimmed() == code;
        }));
    quotes.push_back(std::make_unique<TQuotesTable>());
    quotes.back()->SetSource(views.back().get());
    quotes.back()->SetMode(qmClassic);
    quotes.back()->CreateQuotesTable();
  }
  for (auto _ : state) {
    books.RefreshOnce();
    for (auto& table : quotes)
      table->RebuildQuotes();
    benchmark::DoNotOptimize(quotes.back()->Quotes()->Records()->Count());
  }
  state.counters["rows"] = quotes.front()->Quotes()->Records()->Count();
}
BENCHMARK(BM_ThirtyRebuildsAlone)->Unit(benchmark::kMillisecond);

// With `paint` the desktop is grabbed after each refresh; without, only the windows' work on
// the refresh is measured. With `coloured` the action carries the book's colour styles, which
// every cell is then formatted with.
void ThirtyWindows(benchmark::State& state, bool paint, bool coloured = false) {
  TBooks& books = Books();
  tt_test::TFakeHost host;
  QWidget screen;
  screen.resize(1600, 1200);
  TMDIManager manager(&host, [&screen] { return TMDIPanel::CreateOn(&screen); });
  manager.Empty();
  RegisterFactory(TfrBrowseQuotes::ClassInfo());
  TComponent owner;
  auto* action = new TRvsBrowseAction(&owner);
  action->SetName(QStringLiteral("actBenchBook"));
  action->SetCaption(QStringLiteral("Order book"));
  action->SetStore(QStringLiteral("BENCHBOOKS"));
  action->SetTable(QStringLiteral("EXT_ORDERBOOK"));
  action->SetOptions({boNoLoadTable});
  if (coloured) {
    TTarvoColorsCollection colors;
    quotes_test::FillBookColours(colors);
    action->SetColors(colors);
  }
  std::vector<TfrBrowseQuotes*> windows;
  for (int book = 0; book < kBooks; ++book) {
    auto* window = dynamic_cast<TfrBrowseQuotes*>(
        manager.AppendChild(&TfrBrowseQuotes::ClassInfo(), action->Prepare(), TXmlNode(), true));
    TRvsParams* params = window->BrowseContext()->GetParams();
    params->Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    params->Add(QStringLiteral("SECCODE"), Variant(CodeOf(book)));
    window->Display();
    window->Frame()->SetBounds(
        TRect{(book % 6) * 260, (book / 6) * 230, (book % 6) * 260 + 520, (book / 6) * 230 + 300});
    windows.push_back(window);
  }
  screen.show();
  QApplication::processEvents();
  for (auto _ : state) {
    books.RefreshOnce();
    if (!paint)
      continue;
    // The desktop repaints what the refresh changed.
    for (TfrBrowseQuotes* window : windows)
      window->Grid->viewport()->update();
    const QPixmap painted = screen.grab();
    benchmark::DoNotOptimize(painted.width());
  }
  state.counters["rows"] = windows.front()->QuotesTable().Quotes()->Records()->Count();
  for (TfrBrowseQuotes* window : windows)
    window->Frame()->Free();
  ClearChildFactories();
}
void BM_ThirtyWindowsRefreshed(benchmark::State& state) {
  ThirtyWindows(state, true);
}
BENCHMARK(BM_ThirtyWindowsRefreshed)->Unit(benchmark::kMillisecond);

void BM_ThirtyColouredWindowsRefreshed(benchmark::State& state) {
  ThirtyWindows(state, true, true);
}
BENCHMARK(BM_ThirtyColouredWindowsRefreshed)->Unit(benchmark::kMillisecond);

void BM_ThirtyWindowsRebuiltUnpainted(benchmark::State& state) {
  ThirtyWindows(state, false);
}
BENCHMARK(BM_ThirtyWindowsRebuiltUnpainted)->Unit(benchmark::kMillisecond);

// One book as a table model, in the cells the classic book shows: the bids' board, code, price
// and lots, then the offers' price, lots, code and board; the offers above the bids.
class TLevelsModel : public QAbstractTableModel {
 public:
  explicit TLevelsModel(const QString& code) : fCode(code) {
    for (int i = kLevels - 1; i >= 0; --i)
      fLevels.push_back({926000 + 25 * i, false, 10 + i});
    for (int i = 0; i < kLevels; ++i)
      fLevels.push_back({925000 - 25 * i, true, 10 + i});
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(fLevels.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 8; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    const TLevel& level = fLevels[size_t(index.row())];
    const int side = index.column() < 4 ? index.column() : 7 - index.column();
    if ((index.column() < 4) != level.Bid)
      return QString();
    switch (side) {
    case 0:
      return QStringLiteral("CETS");
    case 1:
      return fCode;
    case 2:
      return QString::number(double(level.Price) / 1e4, 'f', 4);
    default:
      return QString::number(level.Quantity);
    }
  }
  void SetQuantity(int row, int64_t quantity) {
    fLevels[size_t(row)].Quantity = quantity;
    emit dataChanged(index(row, 0), index(row, columnCount(QModelIndex()) - 1));
  }

 private:
  struct TLevel {
    int64_t Price;
    bool Bid;
    int64_t Quantity;
  };
  QString fCode;
  std::vector<TLevel> fLevels;
};

void BM_ThirtyTableViewsRefreshed(benchmark::State& state) {
  QWidget screen;
  screen.resize(1600, 1200);
  std::vector<std::unique_ptr<TLevelsModel>> models;
  std::vector<QTableView*> views;
  for (int book = 0; book < kBooks; ++book) {
    models.push_back(std::make_unique<TLevelsModel>(CodeOf(book)));
    auto* view = new QTableView(&screen);
    view->setModel(models.back().get());
    // Rows as high as the grid's: a line of text and its margins.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setGeometry((book % 6) * 260, (book / 6) * 230, 520, 300);
    views.push_back(view);
  }
  screen.show();
  QApplication::processEvents();
  int refreshes = 0;
  for (auto _ : state) {
    ++refreshes;
    for (auto& model : models)
      model->SetQuantity(refreshes % (2 * kLevels), 1 + refreshes % 97);
    for (QTableView* view : views)
      view->viewport()->update();
    const QPixmap painted = screen.grab();
    benchmark::DoNotOptimize(painted.width());
  }
  state.counters["rows"] = models.front()->rowCount(QModelIndex());
}
BENCHMARK(BM_ThirtyTableViewsRefreshed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallQtServices();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
