#pragma once
// TdlgDualNegdeal: a buy deal and a sell deal to one counterparty in one dialog ("NEGDEAL", an
// administrator's "OPR_NEGDEAL"), opened by the deal commands in their modes. Each side adds
// its match reference and deal-value check; the counterparty, the member switch and the
// counterparty's alias are shared. Deals are not withdrawn before: both "Cancel Active Orders"
// boxes are hidden. A fixing security without the weighted-average mark takes no price and sends
// PRICE 0.

#include "Currency/fqDualBaseDialog.h"

class TfrmTransElemCpUserAlias;
class TfrmTransElemFqFirm;
class TfrmTransElemIDSwitcher;
class TfrmTransElemMatchRef;
class TfrmTransElemNegdealValue;

class TdlgDualNegdeal : public TdlgDualBase {
  Q_OBJECT

 public:
  using TdlgDualBase::TdlgDualBase;

  TfrmTransElemFqFirm* frmCpFirm() const { return fCpFirm; }
  TfrmTransElemIDSwitcher* frmIDSwitcher() const { return fIDSwitcher; }
  // Null when the trading system has no aliases.
  TfrmTransElemCpUserAlias* frmCpUserAlias() const { return fCpUserAlias; }
  TfrmTransElemMatchRef* frmMatchRefBuy() const { return fMatchRefBuy; }
  TfrmTransElemMatchRef* frmMatchRefSell() const { return fMatchRefSell; }
  TfrmTransElemNegdealValue* frmNegdealValueValidatorBuy() const { return fValueBuy; }
  TfrmTransElemNegdealValue* frmNegdealValueValidatorSell() const { return fValueSell; }

  // The side's deal with SENTRECV "S", invisible; in the accept mode the accepted deal as
  // ACCEPTEDORDERNO.
  void GatherParams(TRvsParams* params) override;
  // PRICE 0 for a fixing security without the weighted-average mark and no price.
  void BeforeExecute(QString& transName, TRvsParams* params) override;
  // The fixing rule on both prices.
  void SecurityChanged(TRvsRecord* security) override;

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
  TfrmTransElemNegdealValue* fValueBuy = nullptr;
  TfrmTransElemNegdealValue* fValueSell = nullptr;
  bool fFixing = false;
  bool fWap = false;
};

// The class functions of "TdlgDualNegdeal".
class TDualNegdealMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override;
  QString DefaultTransName() const override;
  QString ConfirmPrompt() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

std::shared_ptr<const TTransDialogMeta> DualNegdealDialogClass();
// Registers the dual deal dialog as a deal dialog the deal commands open in their modes.
void RegisterDualNegdealDialogs();
