#pragma once
// TdlgTransNegdealComplexCP: the complex negotiated deal with a counterparty trading member,
// chosen beside the target box and sent as CPFIRMID; the target accounts are that member's.
// Either side may be entered.

#include "Currency/fqNegdealComplexDialog.h"

class TdlgTransNegdealComplexCP : public TdlgTransNegdealComplex {
  Q_OBJECT

 public:
  using TdlgTransNegdealComplex::TdlgTransNegdealComplex;

 protected:
  void BuildForm() override;
};

// The counterparty member's frame of the complex deals' CP forms, above the target accounts.
void AddComplexCounterpartyMember(TNegdealComplexFrames& frames);

// The class functions of "TdlgTransNegdealComplexCP".
class TTransNegdealComplexCPMeta : public TTransNegdealComplexMeta {
 public:
  QString ClassName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the complex deal command opens by the name "TdlgTransNegdealComplexCP".
std::shared_ptr<const TTransDialogMeta> NegdealComplexCPDialogClass();
