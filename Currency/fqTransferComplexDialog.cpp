/*
 * Extends the plain transfer dialog with a choice of the counterparty's firm. BuildForm adds a
 * firm frame to the target box, and the inherited FormCreate then finds that frame by its type and
 * ties it to CPFIRMID. The filters are set before that inherited call, because it already gives
 * the frame its first firm.
 */
#include "Currency/fqTransferComplexDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"

QString TTransTransferComplexMeta::ClassName() const {
  return QStringLiteral("TdlgTransTransferComplex");
}

TdlgBaseTransaction* TTransTransferComplexMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                            TDialogMode mode,
                                                            TRvsMarketType market) const {
  return new TdlgTransTransferComplex(*this, owner, store, mode, market,
                                      TdlgBaseKQ::DefaultManager(), TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> TransferComplexDialogClass() {
  // Built on the first call; later calls share the same instance.
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransTransferComplexMeta>();
  return kMeta;
}

void TdlgTransTransferComplex::BuildForm() {
  TdlgTransTransfer::BuildForm();
  SetCaption(QStringLiteral("Enter Transfer Order to Trading Member"));
  fTrdAccFirm = fTargetBox->Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm"));
  fTrdAccFirm->FirmLabel()->SetCaption(QStringLiteral("Trading member:"));
  // Above the accounts it chooses among.
  fTrdAccFirm->TabOrder = 0;
  fTarget->TabOrder = 1;
}

void TdlgTransTransferComplex::FormCreate() {
  // In dmPacket mode neither filter is touched, so both frames keep the settings they were built
  // with.
  if (Mode() != dmPacket) {
    fTrdAccFirm->SetExcludeOwnFirm(!IsAdministrator());
    fTarget->SetYesNoFilter(2);
  }
  TdlgTransTransfer::FormCreate();
}
