#pragma once
// TdlgDualOrderSwap: a swap bought and a swap sold in one dialog ("ORDER_SWAP", an
// administrator's "OPR_ORDER_SWAP"; "WD_ORDERS" withdraws a side's active orders first). The
// buy side reads " Sell/Buy " (the near leg sold, the far one bought), the sell side
// " Buy/Sell "; each side adds its hidden quantity. A swap's price may be negative but not
// empty, and a swap order is always a limit order of one piece.

#include "Currency/fqDualBaseDialog.h"

class TfrmTransElemHidden;

class TdlgDualOrderSwap : public TdlgDualBase {
  Q_OBJECT

 public:
  using TdlgDualBase::TdlgDualBase;

  TfrmTransElemHidden* frmHiddenBuy() const { return fHiddenBuy; }
  TfrmTransElemHidden* frmHiddenSell() const { return fHiddenSell; }

  // PRICE, QUANTITY and HIDDEN go as 0 when absent; PRICEYIELDENTERTYPE "P", SPLITFLAG "S"
  // and MKTLIMIT "L"; all of these invisible.
  void BeforeExecute(QString& transName, TRvsParams* params) override;

 protected:
  void BuildSide(TDualSideBox* box, QChar side) override;
  void FormCreate() override;
  void BindSides() override;

 private:
  TfrmTransElemHidden* fHiddenBuy = nullptr;
  TfrmTransElemHidden* fHiddenSell = nullptr;
};

// The class functions of "TdlgDualOrderSwap".
class TDualOrderSwapMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

std::shared_ptr<const TTransDialogMeta> DualOrderSwapDialogClass();
