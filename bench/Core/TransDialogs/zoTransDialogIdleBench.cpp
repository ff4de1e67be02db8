// The idle update of five open non-modal dialogs of 20 frames each: every pass walks each
// dialog's frames and their controls for the input check (OK enabling). The baseline is the
// same walk over the same frames and controls with the protocol's empty handlers; the
// measured frames check a value of their own control, as element frames do.
#include "bench/Core/TransDialogs/TransDialogIdleFixture.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransControls.h"

#include <benchmark/benchmark.h>

namespace {

using trans_bench::kFrames;

// A frame of a number edit and its label, with the protocol's default (empty) handlers.
class TfrmEmpty : public TfrmBaseTransaction {
 public:
  explicit TfrmEmpty(TTransControl* parent) : TfrmBaseTransaction(parent) {
    fEdit = Add<TTransNumberEdit>(QStringLiteral("edValue"));
    fEdit->SetText(QStringLiteral("12.5"));
    Add<TTransLabel>(QStringLiteral("lbValue"))->SetCaption(QStringLiteral("Value"));
  }

 protected:
  TTransNumberEdit* fEdit;
};

// The same frame accepting its input when its edit holds a number above zero.
class TfrmNumber : public TfrmEmpty {
 public:
  using TfrmEmpty::TfrmEmpty;
  bool InputAccepted() override { return fEdit->Valid() && fEdit->FixedValue() > TFixed(); }
};

template <class TFrame> class TBenchDialog : public TdlgBaseTransaction {
 public:
  using TdlgBaseTransaction::TdlgBaseTransaction;

 protected:
  void BuildForm() override {
    for (int i = 0; i < kFrames; ++i)
      Add<TFrame>();
  }
};

template <class TFrame> class TBenchMeta : public TTransDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgBench"); }
  bool IsModal(TDialogMode) const override { return false; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TBenchDialog<TFrame>(*this, owner, store, mode, market);
  }
};

template <class TFrame> void IdlePass(benchmark::State& state) {
  RegisterFixedVariantType();
  trans_bench::TimeIdlePasses(state, TBenchMeta<TFrame>());
}

void BM_IdlePassEmptyFrames(benchmark::State& state) {
  IdlePass<TfrmEmpty>(state);
}
void BM_IdlePassElementFrames(benchmark::State& state) {
  IdlePass<TfrmNumber>(state);
}

BENCHMARK(BM_IdlePassEmptyFrames);
BENCHMARK(BM_IdlePassElementFrames);

} // namespace
