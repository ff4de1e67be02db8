#pragma once
// An order dialog assembled from the element frames for tests against the local exchange:
// board and security with the settlement code, the side, a price and a quantity (test frames),
// the order type with weighted-average price, the remainder and price modes, the account.
//
//   auto meta = tt_test::ElementOrderClass();  // registered as "TdlgElementOrder", non-modal
//   core.ShowTransactionDialog(QStringLiteral("TdlgElementOrder"), &params);

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Repository/TransElem/zoTransElemBuySellFrame.h"
#include "Repository/TransElem/zoTransElemImmCancelFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitVWAPFrame.h"
#include "Repository/TransElem/zoTransElemSecSettlFrame.h"
#include "Repository/TransElem/zoTransElemSplitFlagFrame.h"
#include "tests/support/TestOrderDialog.h"

#include <memory>

namespace tt_test {

class TdlgElementOrder : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;
  TfrmTransElemSecSettl* Sec = nullptr;
  TfrmTransElemBuySell* Side = nullptr;
  TfrmTestNumber* Price = nullptr;
  TfrmTestNumber* Quantity = nullptr;
  TfrmTransElemMktLimitVWAP* Type = nullptr;
  TfrmTransElemImmCancel* Remainder = nullptr;
  TfrmTransElemSplitFlag* PriceMode = nullptr;
  TfrmTestFields* Account = nullptr;

 protected:
  void BuildForm() override {
    SetCaption(QStringLiteral("Order"));
    Sec = Add<TfrmTransElemSecSettl>();
    Sec->OrderMethods().Add(0, mmNoneBitSet);
    Side = Add<TfrmTransElemBuySell>();
    Type = Add<TfrmTransElemMktLimitVWAP>();
    Price = Add<TfrmTestNumber>(QStringLiteral("PRICE"), false);
    Quantity = Add<TfrmTestNumber>(QStringLiteral("QUANTITY"), true);
    Remainder = Add<TfrmTransElemImmCancel>();
    PriceMode = Add<TfrmTransElemSplitFlag>();
    Account =
        Add<TfrmTestFields>(QStringLiteral("frmAccount"), QStringList{QStringLiteral("ACCOUNT")});
  }
};

class TElementOrderMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgElementOrder"); }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgElementOrder(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                TdlgBaseKQ::DefaultValueSets());
  }
};

// The class, registered once with the dialog classes and the non-modal ones.
inline std::shared_ptr<TElementOrderMeta> ElementOrderClass() {
  static const std::shared_ptr<TElementOrderMeta> kMeta = [] {
    auto made = std::make_shared<TElementOrderMeta>();
    RegisterNonModalDialogs({made->ClassName()});
    RegisterTransDialogClass(made);
    return made;
  }();
  return kMeta;
}

} // namespace tt_test
