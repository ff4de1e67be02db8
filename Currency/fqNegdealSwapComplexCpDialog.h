#pragma once
// TdlgTransNegdealSwapComplexCP: the swap complex negotiated deal with a counterparty trading
// member, chosen beside the target box and sent as CPFIRMID; the target accounts are that
// member's. Either side may be entered.

#include "Currency/fqNegdealSwapComplexDialog.h"

class TdlgTransNegdealSwapComplexCP : public TdlgTransNegdealSwapComplex {
  Q_OBJECT

 public:
  using TdlgTransNegdealSwapComplex::TdlgTransNegdealSwapComplex;

 protected:
  void BuildForm() override;
};

// The class functions of "TdlgTransNegdealSwapComplexCP".
class TTransNegdealSwapComplexCPMeta : public TTransNegdealSwapComplexMeta {
 public:
  QString ClassName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the swap complex deal command opens by the name "TdlgTransNegdealSwapComplexCP".
std::shared_ptr<const TTransDialogMeta> NegdealSwapComplexCPDialogClass();
