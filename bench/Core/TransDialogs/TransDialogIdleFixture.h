#pragma once
// The measure the idle-pass benchmarks of the transaction dialogs share: five open non-modal
// dialogs of one class, 20 frames each, and the idle update (the input check that enables OK)
// run over all of them in every iteration.

#include "Core/TransDialogs/zoBaseTransDialog.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace trans_bench {

inline constexpr int kDialogs = 5;
inline constexpr int kFrames = 20;

// Opens kDialogs dialogs of `meta` (whose dialogs build kFrames frames each) and times the
// idle pass over them; items are frames.
inline void TimeIdlePasses(benchmark::State& state, const TTransDialogMeta& meta) {
  std::vector<std::unique_ptr<TdlgBaseTransaction>> dialogs;
  for (int i = 0; i < kDialogs; ++i) {
    dialogs.emplace_back(meta.NewInstance(nullptr, nullptr, dmEnter, mktAnything));
    dialogs.back()->CreateForm();
    dialogs.back()->ShowModal();
  }
  for (auto _ : state)
    for (const auto& dialog : dialogs)
      dialog->UpdateActions();
  state.SetItemsProcessed(state.iterations() * kDialogs * kFrames);
}

} // namespace trans_bench
