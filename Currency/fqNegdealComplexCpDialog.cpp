/*
 * Turns the plain complex deal form into the counterparty variant by adding one trading member
 * frame to the target box after the plain form has been built. That frame alone switches the
 * shared rules: TNegdealComplexFrames::Create finds it by type, names its parameter CPFIRMID, and
 * from then on the member chosen in it sets the firm of the target accounts. The class object
 * supplies the name and creates the dialog.
 */
#include "Currency/fqNegdealComplexCpDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"

void AddComplexCounterpartyMember(TNegdealComplexFrames& frames) {
  auto* member = frames.TargetBox->Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm"));
  member->FirmLabel()->SetCaption(QStringLiteral("Trading member:"));
  // Above the accounts it chooses among.
  member->TabOrder = 0;
  // Build has already numbered the target group by its place on the side panel; inside the box it
  // now comes second.
  frames.Target->TabOrder = 1;
}

QString TTransNegdealComplexCPMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdealComplexCP");
}

TdlgBaseTransaction* TTransNegdealComplexCPMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                             TDialogMode mode,
                                                             TRvsMarketType market) const {
  return new TdlgTransNegdealComplexCP(*this, owner, store, mode, market,
                                       TdlgBaseKQ::DefaultManager(),
                                       TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> NegdealComplexCPDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransNegdealComplexCPMeta>();
  return kMeta;
}

// The base build must run first, because it creates the target box that receives the member frame.
void TdlgTransNegdealComplexCP::BuildForm() {
  TdlgTransNegdealComplex::BuildForm();
  AddComplexCounterpartyMember(fFrames);
}
