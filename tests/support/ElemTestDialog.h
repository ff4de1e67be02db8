#pragma once
// A trading-engine dialog for tests of element frames: the test says which frames it holds.
//
//   tt_test::TFakeUlsoPort port;
//   tt_test::TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemLifeTime>(); });
//   auto dialog = tt_test::OpenElemTest(meta, dmEnter, &store);
//   auto* frame = dialog->FindFrame<TfrmTransElemLifeTime>();
//
// The dialog sends "ORDER" through the port; its frames are made before Ok and Cancel.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <functional>
#include <memory>

namespace tt_test {

using TElemBuilder = std::function<void(TdlgBaseKQ& dialog)>;

class TdlgElemTest : public TdlgBaseKQ {
 public:
  TdlgElemTest(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
               TRvsMarketType market, IUlsoManager* manager, TValueSets* valueSets,
               TElemBuilder builder)
      : TdlgBaseKQ(meta, owner, store, mode, market, manager, valueSets),
        fBuilder(std::move(builder)) {
    SetCaption(QStringLiteral("Enter order"));
  }

 protected:
  void BuildForm() override {
    if (fBuilder)
      fBuilder(*this);
    TdlgBaseKQ::BuildForm();
  }

 private:
  TElemBuilder fBuilder;
};

class TElemTestMeta : public TKQDialogMeta {
 public:
  TElemTestMeta(IUlsoManager* port, TElemBuilder builder, TValueSets* valueSets = nullptr,
                QString className = QStringLiteral("TdlgElemTest"))
      : fPort(port), fBuilder(std::move(builder)), fValueSets(valueSets),
        fClassName(std::move(className)) {
    // The program registers the exact decimal at start-up; the frames' values need it.
    RegisterFixedVariantType();
  }
  QString ClassName() const override { return fClassName; }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  bool IsModal(TDialogMode mode) const override { return Modal || mode != dmEnter; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgElemTest(*this, owner, store, mode, market, fPort, fValueSets, fBuilder);
  }
  // Headless tests keep every dialog modal, so none is reused.
  bool Modal = true;
  IUlsoManager* Port() const { return fPort; }
  void SetPort(IUlsoManager* port) { fPort = port; }

 private:
  IUlsoManager* fPort;
  TElemBuilder fBuilder;
  TValueSets* fValueSets;
  QString fClassName;
};

inline std::unique_ptr<TdlgElemTest> OpenElemTest(const TElemTestMeta& meta, TDialogMode mode,
                                                  TRvsStore* store = nullptr) {
  return std::unique_ptr<TdlgElemTest>(
      static_cast<TdlgElemTest*>(TdlgBaseTransaction::Create(meta, nullptr, store, mode)));
}

} // namespace tt_test
