// The "Go To Window" list over 2000 open windows on 20 sheets: the caption filter after one
// typed letter (every row tested, the visible ones listed again) beside a case-folded contains
// over the same 2000 captions.

#include "Core/Desktop/zoMDIWindowList.h"

#include "bench/support/LightChild.h"
#include "tests/Core/Desktop/MDIFixture.h"

#include <benchmark/benchmark.h>

using namespace tt_test;

namespace {

// Each benchmark builds its own desktop before its timed loop, with every caption also kept in a
// plain list. One filters through the window list model, the other searches the stored captions,
// and both alternate between the same two letters so that their work stays comparable.
constexpr int kSheets = 20;
constexpr int kPerSheet = 100;

TBaseChildClass gListed = FakeClass(QStringLiteral("Listed"), TChildBehaviour{cbNoInstanceIndex});

using bench_desk::TLightChild;

const char* const kKinds[] = {"Orders", "Trades", "Quotes", "Order book", "Deals", "Positions"};

struct TDesktop {
  TFakeHost host;
  std::unique_ptr<TMDIManager> manager;
  QStringList captions;

  TDesktop() {
    gListed.Create = [](TMDIManager& m) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TLightChild>(m, gListed);
    };
    manager = MakeManager(host);
    TZOBoard* board = manager->Board(0);
    for (int s = 0; s < kSheets; ++s) {
      // AppendChild is given no sheet, so the new sheet is made active before its windows are
      // added.
      board->SetActive(board->Append(QStringLiteral("Sheet %1").arg(s), 0)->Index());
      for (int w = 0; w < kPerSheet; ++w) {
        TBaseChild* window = manager->AppendChild(&gListed, {}, {}, true);
        window->Display();
        // Window 3 of sheet 2 takes kind (200 + 3) % 6 = 5 and becomes "Positions USD3TOM". The
        // "TOM" ending puts both filter letters in every caption.
        const QString caption =
            QStringLiteral("%1 USD%2TOM")
                .arg(QString::fromLatin1(kKinds[(s * kPerSheet + w) % std::size(kKinds)]),
                     QString::number(w));
        window->SetCaption(caption);
        captions << caption;
      }
    }
    board->SetActive(1);
  }
};

void BM_WindowListFilterOneLetter(benchmark::State& state) {
  TDesktop desktop;
  TWindowList list(*desktop.manager);
  list.Prepare(desktop.manager->ActiveBoard()->Item(1));
  const QString letters[] = {QStringLiteral("o"), QStringLiteral("t")};
  size_t next = 0;
  for (auto _ : state) {
    list.SetCaptionFilter(letters[next]);
    // Flips between 0 and 1, so each pass sets a different text from the one before.
    next ^= 1;
    benchmark::DoNotOptimize(list.Displayed().size());
  }
}
BENCHMARK(BM_WindowListFilterOneLetter);

// Baseline: the case-folded test of every caption alone.
void BM_CaseFoldedContainsOver2000Captions(benchmark::State& state) {
  TDesktop desktop;
  const QString letters[] = {QStringLiteral("o"), QStringLiteral("t")};
  size_t next = 0;
  for (auto _ : state) {
    int found = 0;
    // Counts all 2000 captions for either letter, since case is ignored.
    for (const QString& caption : desktop.captions)
      found += caption.contains(letters[next], Qt::CaseInsensitive) ? 1 : 0;
    next ^= 1;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_CaseFoldedContainsOver2000Captions);

} // namespace
