#pragma once
// A trading-engine dialog built of the element frames a test names, for tests of the firm,
// account and member frames:
//
//   tt_test::TFirmElemMeta meta(&port, [](tt_test::TdlgFirmElemTest& d) {
//     d.Add<TfrmTransElemFirm>();
//   });
//   auto dialog = tt_test::OpenFirmElemDialog(meta, &store, dmEnter);
//   auto* firm = dialog->FindFrame<TfrmTransElemFirm>();
//
// The dialog sends "ORDER" unless told another name.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/ValueSets/zoValueSets.h"

#include <functional>
#include <memory>

namespace tt_test {

class TdlgFirmElemTest;
using TFirmElemBuilder = std::function<void(TdlgFirmElemTest& dialog)>;

class TdlgFirmElemTest : public TdlgBaseKQ {
 public:
  TdlgFirmElemTest(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
                   TRvsMarketType market, IUlsoManager* manager, TValueSets* sets,
                   TFirmElemBuilder build)
      : TdlgBaseKQ(meta, owner, store, mode, market, manager, sets), fBuild(std::move(build)) {
    SetCaption(QStringLiteral("Element frames"));
  }
  using TdlgBaseKQ::BoardChanged;

 protected:
  void BuildForm() override {
    TdlgBaseKQ::BuildForm();
    if (fBuild)
      fBuild(*this);
  }

 private:
  TFirmElemBuilder fBuild;
};

class TFirmElemMeta : public TKQDialogMeta {
 public:
  TFirmElemMeta(IUlsoManager* port, TFirmElemBuilder build,
                QString name = QStringLiteral("TdlgFirmElemTest"))
      : fPort(port), fBuild(std::move(build)), fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  QString DefaultTransName() const override { return TransName; }
  bool IsModal(TDialogMode) const override { return Modal; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgFirmElemTest(*this, owner, store, mode, market,
                                fPort ? fPort : TdlgBaseKQ::DefaultManager(),
                                Sets ? Sets : TdlgBaseKQ::DefaultValueSets(), fBuild);
  }
  QString TransName = QStringLiteral("ORDER");
  TValueSets* Sets = nullptr;
  bool Modal = true;

 private:
  IUlsoManager* fPort;
  TFirmElemBuilder fBuild;
  QString fName;
};

inline std::unique_ptr<TdlgFirmElemTest> OpenFirmElemDialog(const TFirmElemMeta& meta,
                                                            TRvsStore* store, TDialogMode mode) {
  return std::unique_ptr<TdlgFirmElemTest>(
      static_cast<TdlgFirmElemTest*>(TdlgBaseTransaction::Create(meta, nullptr, store, mode)));
}

} // namespace tt_test
