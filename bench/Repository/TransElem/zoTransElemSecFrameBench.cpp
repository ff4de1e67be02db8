// A dialog with the security element over 10,000 securities on 50 boards: opening it (its
// board and security lists built, the parameters shown) and switching the board (the security
// list filtered again), beside the baseline of one refresh of a view of that SECURITIES table
// sorted by short name. The aim: opening at most twice the refresh, a switch at most half.
#include "Repository/TransElem/zoTransElemSecFrame.h"

#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/FakeUlsoPort.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBoards = 50;
constexpr int kPerBoard = 200;

QString BoardId(int index) {
  return QStringLiteral("B%1").arg(index, 3, 10, QChar(u'0'));
}

struct TBigStore {
  TBigStore() {
    for (int b = 0; b < kBoards; ++b)
      data.boards.Row({BoardId(b), QStringLiteral("Board %1").arg(b)});
    for (int b = 0; b < kBoards; ++b)
      for (int s = 0; s < kPerBoard; ++s) {
        // Every board trades its own securities and a share of common ones.
        const int code = s < 20 ? s : b * kPerBoard + s;
        data.secs.Row({BoardId(b), QStringLiteral("S%1").arg(code, 6, 10, QChar(u'0')),
                       QStringLiteral("Name %1").arg(code), true, "T0", int32_t(2), 0.01,
                       Variant::Null(), "", Variant::Null(), "", "", ""});
      }
  }
  tt_test::TElementStore data;
  tt_test::TFakeUlsoPort port;
  tt_test::TElementDialogMeta meta{&port, [](tt_test::TdlgTestElements& dialog) {
                                     dialog.Sec = dialog.Add<TfrmTransElemSec>();
                                     dialog.Sec->OrderMethods().Add(0, mmNoneBitSet);
                                   }};
};

TBigStore& Store() {
  static TBigStore store;
  return store;
}

void BM_SecuritiesViewRefresh(benchmark::State& state) {
  TRvsTable* table = Store().data.secs.Table();
  std::unique_ptr<TRvsView> view(table->Select(QStringLiteral("SHORTNAME")));
  for (auto _ : state) {
    view->Refresh();
    benchmark::DoNotOptimize(view->Count());
  }
}
BENCHMARK(BM_SecuritiesViewRefresh)->Unit(benchmark::kMillisecond);

void BM_OpenSecurityDialog(benchmark::State& state) {
  TBigStore& store = Store();
  for (auto _ : state) {
    auto dialog = store.meta.Open(&store.data.store);
    TRvsParams params;
    params.Put(QStringLiteral("SECBOARD"), Variant(BoardId(7)));
    params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("S000003")));
    dialog->RestoreParams(&params);
    benchmark::DoNotOptimize(dialog->CurrentSecRow());
  }
}
BENCHMARK(BM_OpenSecurityDialog)->Unit(benchmark::kMillisecond);

void BM_SwitchBoard(benchmark::State& state) {
  TBigStore& store = Store();
  auto dialog = store.meta.Open(&store.data.store);
  TRvsParams none;
  dialog->RestoreParams(&none);
  int board = 0;
  for (auto _ : state) {
    dialog->Sec->lcBoard()->SetKeyValue(Variant(BoardId(board)));
    board = (board + 1) % kBoards;
    benchmark::DoNotOptimize(dialog->Sec->lcSec()->RowCount());
  }
}
BENCHMARK(BM_SwitchBoard)->Unit(benchmark::kMillisecond);

} // namespace
