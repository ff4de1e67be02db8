#pragma once
// TdlgTransTransferComplex: the transfer to another trading member's account. The member is
// chosen in the target box (the user's own firm only for an administrator) and travels as
// CPFIRMID; the target accounts are the member's accounts that are not first-level ones.

#include "Currency/fqTransferDialog.h"

class TdlgTransTransferComplex : public TdlgTransTransfer {
  Q_OBJECT

 public:
  using TdlgTransTransfer::TdlgTransTransfer;

  TfrmTransElemFirm* frmTrdAccFirm() const { return fTrdAccFirm; }

 protected:
  void BuildForm() override;
  void FormCreate() override;

 private:
  TfrmTransElemFirm* fTrdAccFirm = nullptr;
};

// The class functions of "TdlgTransTransferComplex".
class TTransTransferComplexMeta : public TTransTransferMeta {
 public:
  QString ClassName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
};

// The class the main window opens by the name "TdlgTransTransferComplex".
std::shared_ptr<const TTransDialogMeta> TransferComplexDialogClass();
