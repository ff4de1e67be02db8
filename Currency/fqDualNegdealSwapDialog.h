#pragma once
// TdlgDualNegdealSwap: a swap bought and a swap sold by negotiated deals to one counterparty
// in one dialog ("NEGDEAL_SWAP", an administrator's "OPR_NEGDEAL_SWAP"), opened by the swap
// deal commands in their modes. The buy side reads " Sell/Buy ", the sell side " Buy/Sell ";
// each side adds its match reference; the counterparty, the member switch and the
// counterparty's alias are shared. A swap's price may be negative or zero but not empty.
// Deals are not withdrawn before: both "Cancel Active Orders" boxes are hidden.

#include "Currency/fqDualBaseDialog.h"

class TfrmTransElemCpUserAlias;
class TfrmTransElemFqFirm;
class TfrmTransElemIDSwitcher;
class TfrmTransElemMatchRef;

class TdlgDualNegdealSwap : public TdlgDualBase {
  Q_OBJECT

 public:
  using TdlgDualBase::TdlgDualBase;

  TfrmTransElemFqFirm* frmCpFirm() const { return fCpFirm; }
  TfrmTransElemIDSwitcher* frmIDSwitcher() const { return fIDSwitcher; }
  // Null when the trading system has no aliases.
  TfrmTransElemCpUserAlias* frmCpUserAlias() const { return fCpUserAlias; }
  TfrmTransElemMatchRef* frmMatchRefBuy() const { return fMatchRefBuy; }
  TfrmTransElemMatchRef* frmMatchRefSell() const { return fMatchRefSell; }

  // The side's deal with SENTRECV "S", invisible; in the accept mode the accepted deal as
  // ACCEPTEDORDERNO.
  void GatherParams(TRvsParams* params) override;

 protected:
  void BuildCommon() override;
  void BuildSide(TDualSideBox* box, QChar side) override;
  void FormCreate() override;

 private:
  TfrmTransElemFqFirm* fCpFirm = nullptr;
  TfrmTransElemIDSwitcher* fIDSwitcher = nullptr;
  TfrmTransElemCpUserAlias* fCpUserAlias = nullptr;
  TfrmTransElemMatchRef* fMatchRefBuy = nullptr;
  TfrmTransElemMatchRef* fMatchRefSell = nullptr;
};

// The class functions of "TdlgDualNegdealSwap".
class TDualNegdealSwapMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

std::shared_ptr<const TTransDialogMeta> DualNegdealSwapDialogClass();
// Registers the dual swap deal dialog as a deal dialog the swap deal commands open.
void RegisterDualNegdealSwapDialogs();
