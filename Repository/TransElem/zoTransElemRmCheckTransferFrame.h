#pragma once
// TfrmTransElemRmCheckTransfer: the limit checks of a transfer, RMCHECKFLAGS "U" (a normal
// transfer without the single-limit check), "C" (without any limit check) or " " (all
// checks), with the transfer's TRANSFERTYPE. The two boxes exclude each other: checking one
// clears the other.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransCheckBox;

class TfrmTransElemRmCheckTransfer : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemRmCheckTransfer(TTransControl* parent = nullptr,
                                        const QString& name = QStringLiteral("frmRmCheckUser"));

  QString ParamName = QStringLiteral("RMCHECKFLAGS");
  // The transfer's type as the dialog sets it; empty: none is sent.
  QString TransferType;
  TTransCheckBox* DontCheckSL() const { return fDontCheckSL; }
  TTransCheckBox* DontCheckAll() const { return fDontCheckAll; }

  void GatherParams(TRvsParams* params) override;
  void DontCheckAllClick(TTransCheckBox* clicked);

 private:
  TTransCheckBox* fDontCheckSL;
  TTransCheckBox* fDontCheckAll;
};
