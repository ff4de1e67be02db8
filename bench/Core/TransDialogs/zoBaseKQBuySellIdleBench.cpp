// The idle update of five open buy/sell dialogs of 20 element frames each, beside five
// trading-engine dialogs of the same frames without the side tabs: on top of the frames'
// input check each buy/sell pass looks up the dialog's stored parameters (the Repeat Last
// link's state) in the settings' parameter storage, which holds them.
#include "bench/Core/TransDialogs/TransDialogIdleFixture.h"

#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/TransDialogs/zoTransSideControls.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using trans_bench::kFrames;

class TfrmNumber : public TfrmBaseTransElem {
 public:
  explicit TfrmNumber(TTransControl* parent) : TfrmBaseTransElem(parent) {
    fEdit = Add<TTransNumberEdit>(QStringLiteral("edValue"));
    fEdit->SetText(QStringLiteral("12.5"));
  }
  bool InputAccepted() override { return fEdit->Valid() && fEdit->FixedValue() > TFixed(); }

 private:
  TTransNumberEdit* fEdit;
};

class TdlgPlain : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;

 protected:
  void BuildForm() override {
    for (int i = 0; i < kFrames; ++i)
      Add<TfrmNumber>();
  }
};

class TdlgSides : public TdlgBaseKQBuySell {
 public:
  using TdlgBaseKQBuySell::TdlgBaseKQBuySell;

 protected:
  void BuildForm() override {
    TdlgBaseKQBuySell::BuildForm();
    for (int i = 0; i < kFrames; ++i)
      BuySellPanel()->Add<TfrmNumber>();
  }
};

template <class TDialog> class TBenchMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgBenchOrder"); }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  bool IsModal(TDialogMode) const override { return false; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TDialog(*this, owner, store, mode, market, nullptr, nullptr);
  }
};

template <class TDialog> void IdlePass(benchmark::State& state) {
  // The settings manager asks the application for its folder.
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  RegisterFixedVariantType();
  QTemporaryDir folder;
  const QString root = folder.path();
  SetSettingsManagerFactory([root]() -> std::unique_ptr<TTarvoSettingsManager> {
    auto manager =
        std::make_unique<TKQSettingsManager>(true, nullptr, nullptr, root + QStringLiteral("/exe"),
                                             QStringList{QStringLiteral("tradeterm")});
    manager->SetFolder(root + QStringLiteral("/settings"));
    manager->SetUserID(QStringLiteral("MU0001"));
    return manager;
  });
  TRvsParams last;
  last.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("5")));
  SettingsManager()->Storage()->Find(QStringLiteral("TdlgBenchOrder")).SetParams(last);
  trans_bench::TimeIdlePasses(state, TBenchMeta<TDialog>());
  FreeSettingsManager();
  SetSettingsManagerFactory({});
}

void BM_IdlePassPlainDialogs(benchmark::State& state) {
  IdlePass<TdlgPlain>(state);
}
void BM_IdlePassBuySellDialogs(benchmark::State& state) {
  IdlePass<TdlgSides>(state);
}

BENCHMARK(BM_IdlePassPlainDialogs);
BENCHMARK(BM_IdlePassBuySellDialogs);

} // namespace
