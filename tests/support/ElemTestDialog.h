/*
 * Wraps a builder function into a dialog class, so a test can choose the frames of a dialog
 * without declaring a class of its own. The meta object keeps the builder and hands a copy to each
 * dialog that NewInstance makes; the dialog calls it while building its form. OpenElemDialog ties
 * the two together and gives the caller a dialog it owns.
 */
#pragma once
// A trading-engine dialog built of the element frames a test names, for tests of the frames:
//
//   tt_test::TElemTestMeta meta(&port, [](tt_test::TdlgElemTest& d) {
//     d.Add<TfrmTransElemFirm>();
//   });
//   auto dialog = tt_test::OpenElemDialog(meta, &store, dmEnter);
//   auto* firm = dialog->FindFrame<TfrmTransElemFirm>();
//
// The dialog sends "ORDER" unless told another name.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/ValueSets/zoValueSets.h"

#include <functional>
#include <memory>

namespace tt_test {

class TdlgElemTest;
using TElemBuilder = std::function<void(TdlgElemTest& dialog)>;

class TdlgElemTest : public TdlgBaseKQ {
 public:
  TdlgElemTest(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
               TRvsMarketType market, IUlsoManager* manager, TValueSets* sets, TElemBuilder build)
      : TdlgBaseKQ(meta, owner, store, mode, market, manager, sets), fBuild(std::move(build)) {
    SetCaption(QStringLiteral("Element frames"));
  }
  using TdlgBaseKQ::BoardChanged;

 protected:
  // The base builds its part first, so the test's builder adds frames to a form the base has
  // already prepared.
  void BuildForm() override {
    TdlgBaseKQ::BuildForm();
    // An empty builder is allowed; calling an empty std::function would throw.
    if (fBuild)
      fBuild(*this);
  }

 private:
  TElemBuilder fBuild;
};

class TElemTestMeta : public TKQDialogMeta {
 public:
  TElemTestMeta(IUlsoManager* port, TElemBuilder build,
                QString name = QStringLiteral("TdlgElemTest"))
      : fPort(port), fBuild(std::move(build)), fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  QString DefaultTransName() const override { return TransName; }
  bool IsModal(TDialogMode) const override { return Modal; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    // A null port or Sets falls back to the defaults at this moment, so Sets may still be assigned
    // after the meta is constructed, but before the dialog is opened.
    return new TdlgElemTest(*this, owner, store, mode, market,
                            fPort ? fPort : TdlgBaseKQ::DefaultManager(),
                            Sets ? Sets : TdlgBaseKQ::DefaultValueSets(), fBuild);
  }
  QString TransName = QStringLiteral("ORDER");
  TValueSets* Sets = nullptr;
  bool Modal = true;

 private:
  IUlsoManager* fPort;
  TElemBuilder fBuild;
  QString fName;
};

inline std::unique_ptr<TdlgElemTest> OpenElemDialog(const TElemTestMeta& meta, TRvsStore* store,
                                                    TDialogMode mode) {
  // The unchecked cast holds because this meta's NewInstance makes nothing but TdlgElemTest.
  return std::unique_ptr<TdlgElemTest>(
      static_cast<TdlgElemTest*>(TdlgBaseTransaction::Create(meta, nullptr, store, mode)));
}

} // namespace tt_test
