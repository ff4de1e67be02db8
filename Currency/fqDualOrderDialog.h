#pragma once
// TdlgDualOrder: a buy order and a sell order of the currency market in one dialog ("ORDER",
// an administrator's "OPR_ORDER"; "WD_ORDERS" withdraws a side's active orders first). Each
// side adds its hidden quantity and value; the order type, remainder and book-or-cancel
// choice are shared. A fixing security without "_WAPV" takes no price and no value.

#include "Currency/fqDualBaseDialog.h"

class TfrmTransElemHidden;
class TfrmTransElemImmCancel;
class TfrmTransElemMktLimitVWAP;
class TfrmTransElemValue;

class TdlgDualOrder : public TdlgDualBase {
  Q_OBJECT

 public:
  using TdlgDualBase::TdlgDualBase;

  TfrmTransElemHidden* frmHiddenBuy() const { return fHiddenBuy; }
  TfrmTransElemHidden* frmHiddenSell() const { return fHiddenSell; }
  TfrmTransElemValue* frmValueBuy() const { return fValueBuy; }
  TfrmTransElemValue* frmValueSell() const { return fValueSell; }
  TfrmTransElemImmCancel* frmImmCancel() const { return fImmCancel; }
  TfrmTransElemMktLimitVWAP* frmMktLimit() const { return fMktLimit; }

  // PRICE, QUANTITY and HIDDEN go as 0 when absent; PRICEYIELDENTERTYPE "P" and SPLITFLAG
  // "S"; all of these invisible.
  void BeforeExecute(QString& transName, TRvsParams* params) override;
  // The fixing rule on both prices; the values only for a security that is no fixing one.
  void SecurityChanged(TRvsRecord* security) override;

 protected:
  void BuildCommon() override;
  void BuildSide(TDualSideBox* box, QChar side) override;
  void FormCreate() override;
  void BindSides() override;

 private:
  TfrmTransElemHidden* fHiddenBuy = nullptr;
  TfrmTransElemHidden* fHiddenSell = nullptr;
  TfrmTransElemValue* fValueBuy = nullptr;
  TfrmTransElemValue* fValueSell = nullptr;
  TfrmTransElemImmCancel* fImmCancel = nullptr;
  TfrmTransElemMktLimitVWAP* fMktLimit = nullptr;
};

// The class functions of "TdlgDualOrder".
class TDualOrderMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

std::shared_ptr<const TTransDialogMeta> DualOrderDialogClass();
