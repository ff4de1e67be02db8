#pragma once
// TfrmTransElemSecSettl: the security element with the chosen security's settlement code
// below it, in a read-only edit.

#include "Repository/TransElem/zoTransElemSecFrame.h"

class TTransEdit;

class TfrmTransElemSecSettl : public TfrmTransElemSec {
  Q_OBJECT

 public:
  explicit TfrmTransElemSecSettl(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmSec"));

  TTransEdit* edSettlecode() const { return fEdSettlecode; }

  // SETTLECODE of the security, empty without one.
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

 private:
  TTransLabel* fSettleCode;
  TTransEdit* fEdSettlecode;
};
