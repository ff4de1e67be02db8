#pragma once
// A buy/sell order dialog made of the simple test frames (TestOrderDialog.h), for tests of
// the buy/sell dialog base: the side is the dialog's own Buy and Sell tabs; on the panel under
// them the security (SECBOARD, SECCODE), the price (PRICE), the quantity (QUANTITY, required)
// and the account (ACCOUNT). It sends "ORDER"; in enter mode it opens non-modally.

#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "tests/support/TestOrderDialog.h"

namespace tt_test {

class TdlgTestBuySellOrder : public TdlgBaseKQBuySell {
 public:
  using TdlgBaseKQBuySell::TdlgBaseKQBuySell;
  TfrmTestFields* Security() const { return fSecurity; }
  TTransNumberEdit* Price() const { return fPrice->Edit(); }
  TTransNumberEdit* Quantity() const { return fQuantity->Edit(); }
  TfrmTestFields* Account() const { return fAccount; }

 protected:
  void BuildForm() override {
    TdlgBaseKQBuySell::BuildForm();
    SetCaption(QStringLiteral("Order"));
    TTransRectangle* panel = BuySellPanel();
    fSecurity = panel->Add<TfrmTestFields>(
        QStringLiteral("frmSecurity"),
        QStringList{QStringLiteral("SECBOARD"), QStringLiteral("SECCODE")});
    fPrice = panel->Add<TfrmTestNumber>(QStringLiteral("PRICE"), false);
    fQuantity = panel->Add<TfrmTestNumber>(QStringLiteral("QUANTITY"), true);
    fAccount = panel->Add<TfrmTestFields>(QStringLiteral("frmAccount"),
                                          QStringList{QStringLiteral("ACCOUNT")});
  }

 private:
  TfrmTestFields* fSecurity = nullptr;
  TfrmTestNumber* fPrice = nullptr;
  TfrmTestNumber* fQuantity = nullptr;
  TfrmTestFields* fAccount = nullptr;
};

class TTestBuySellMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgTestBuySellOrder"); }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  bool IsModal(TDialogMode mode) const override { return mode != dmEnter; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgTestBuySellOrder(*this, owner, store, mode, market,
                                    Manager ? Manager : TdlgBaseKQ::DefaultManager(), nullptr);
  }
  // The facade of new instances; null: the default one.
  IUlsoManager* Manager = nullptr;
};

} // namespace tt_test
