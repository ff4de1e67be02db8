/*
 * Builds the swap complex deal dialog with a counterparty member's frame added, and hands out the
 * one shared meta object that names and creates it.
 */
#include "Currency/fqNegdealSwapComplexCpDialog.h"

#include "Currency/fqNegdealComplexCpDialog.h"

QString TTransNegdealSwapComplexCPMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdealSwapComplexCP");
}

TdlgBaseTransaction* TTransNegdealSwapComplexCPMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                                 TDialogMode mode,
                                                                 TRvsMarketType market) const {
  return new TdlgTransNegdealSwapComplexCP(*this, owner, store, mode, market,
                                           TdlgBaseKQ::DefaultManager(),
                                           TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> NegdealSwapComplexCPDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransNegdealSwapComplexCPMeta>();
  return kMeta;
}

void TdlgTransNegdealSwapComplexCP::BuildForm() {
  TdlgTransNegdealSwapComplex::BuildForm();
  // The inherited form comes first because it builds the fFrames this call extends. With
  // TrdAccFirm present, the inherited FormCreate skips FreeBuySellTab(0).
  AddComplexCounterpartyMember(fFrames);
}
