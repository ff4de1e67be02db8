/*
 * Shows the chosen security's settlement code in an edit that SecurityChanged refills. The edit is
 * read-only, disabled and skipped by Tab, so it serves for display alone.
 */
#include "Repository/TransElem/zoTransElemSecSettlFrame.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"

TfrmTransElemSecSettl::TfrmTransElemSecSettl(TTransControl* parent, const QString& name)
    : TfrmTransElemSec(parent, name) {
  fSettleCode = Add<TTransLabel>(QStringLiteral("SettleCode"));
  fSettleCode->SetCaption(QStringLiteral("Settlement code:"));
  fSettleCode->SetVisible(false);
  fEdSettlecode = Add<TTransEdit>(QStringLiteral("edSettlecode"));
  // The hidden label lends its text to the edit, so its caption must be set before this copy.
  fEdSettlecode->SetCaption(fSettleCode->Caption());
  fEdSettlecode->SetReadOnly(true);
  fEdSettlecode->SetEnabled(false);
  fEdSettlecode->TabStop = false;
}

void TfrmTransElemSecSettl::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemSec::SecurityChanged(security, orderMethods);
  fEdSettlecode->SetText(
      security ? VarToStr(security->GetDataN(QStringLiteral("SETTLECODE"))).trimmed() : QString());
}
