#pragma once
// A dialog of the currency edition's element frames for tests on the main window logged on
// to the local exchange: board and security with the settlement code, the side, the
// currency price and quantity, the client reference and the account (a test frame). Each
// test that wants more frames names them in a builder.
//
//   tt_test::CurrencyElemClass();  // registered as "TdlgCurrencyElements", non-modal
//   core.ShowTransactionDialog(QStringLiteral("TdlgCurrencyElements"), &params);

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Repository/TransElem/zoTransElemBuySellFrame.h"
#include "Repository/TransElem/zoTransElemSecSettlFrame.h"
#include "tests/support/TestOrderDialog.h"

#include <functional>
#include <memory>

namespace tt_test {

class TdlgCurrencyElements;
using TCurrencyElemBuilder = std::function<void(TdlgCurrencyElements& dialog)>;

class TdlgCurrencyElements : public TdlgBaseKQ {
 public:
  TdlgCurrencyElements(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                       TDialogMode mode, TRvsMarketType market, TCurrencyElemBuilder extra)
      : TdlgBaseKQ(meta, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                   TdlgBaseKQ::DefaultValueSets()),
        fExtra(std::move(extra)) {}
  TfrmTransElemSecSettl* Sec = nullptr;
  TfrmTransElemBuySell* Side = nullptr;
  TfrmTransElemPriceC* Price = nullptr;
  TfrmTransElemQtyC* Qty = nullptr;
  TfrmTransElemClientRef* ClientRef = nullptr;
  TfrmTestFields* Account = nullptr;

 protected:
  void BuildForm() override {
    SetCaption(QStringLiteral("Currency order"));
    Sec = Add<TfrmTransElemSecSettl>();
    Sec->OrderMethods().Add(0, mmNoneBitSet);
    Side = Add<TfrmTransElemBuySell>();
    Price = Add<TfrmTransElemPriceC>();
    Qty = Add<TfrmTransElemQtyC>();
    ClientRef = Add<TfrmTransElemClientRef>();
    if (fExtra)
      fExtra(*this);
    Account =
        Add<TfrmTestFields>(QStringLiteral("frmAccount"), QStringList{QStringLiteral("ACCOUNT")});
  }

 private:
  TCurrencyElemBuilder fExtra;
};

class TCurrencyElemMeta : public TKQDialogMeta {
 public:
  TCurrencyElemMeta(QString name, QString transName, TCurrencyElemBuilder extra)
      : fName(std::move(name)), fTransName(std::move(transName)), fExtra(std::move(extra)) {}
  QString ClassName() const override { return fName; }
  QString DefaultTransName() const override { return fTransName; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgCurrencyElements(*this, owner, store, mode, market, fExtra);
  }

 private:
  QString fName;
  QString fTransName;
  TCurrencyElemBuilder fExtra;
};

// A class of that name, registered with the dialog classes and the non-modal ones.
inline std::shared_ptr<TCurrencyElemMeta>
RegisterCurrencyElemClass(const QString& name, const QString& transName,
                          TCurrencyElemBuilder extra = {}) {
  auto made = std::make_shared<TCurrencyElemMeta>(name, transName, std::move(extra));
  RegisterNonModalDialogs({made->ClassName()});
  RegisterTransDialogClass(made);
  return made;
}

// The order dialog of the currency frames, "TdlgCurrencyElements", registered once.
inline std::shared_ptr<TCurrencyElemMeta> CurrencyElemClass() {
  static const std::shared_ptr<TCurrencyElemMeta> kMeta =
      RegisterCurrencyElemClass(QStringLiteral("TdlgCurrencyElements"), QStringLiteral("ORDER"));
  return kMeta;
}

// The open dialog of that class made last; null when none is open.
inline TdlgCurrencyElements* OpenCurrencyElements(const QString& name) {
  const auto& dialogs = TdlgBaseTransaction::Dialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (auto* dialog = dynamic_cast<TdlgCurrencyElements*>(*it);
        dialog && dialog->Meta().ClassName() == name)
      return dialog;
  return nullptr;
}

} // namespace tt_test
