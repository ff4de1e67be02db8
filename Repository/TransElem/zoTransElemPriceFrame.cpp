/*
 * Adds a read-only accrued interest box to the price frame and refills it from the security's
 * ACCRUEDINT column after the base class has handled a security change.
 */
#include "Repository/TransElem/zoTransElemPriceFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

TfrmTransElemPrice::TfrmTransElemPrice(TTransControl* parent, const QString& name)
    : TfrmTransElemPriceBase(parent, name) {
  PercentPricePrompt = QStringLiteral("Price,% / AccruedInt:");
  fPriceLabel->SetCaption(QStringLiteral("Price / AccruedInt:"));
  fEdAccruedInt = Add<TTransEdit>(QStringLiteral("edAccruedInt"));
  fEdAccruedInt->SetReadOnly(true);
  fEdAccruedInt->SetEnabled(false);
  fEdAccruedInt->TabStop = false;
}

void TfrmTransElemPrice::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemPriceBase::SecurityChanged(security, orderMethods);
  // Unlike the base method this also acts on a null security, so the box is emptied then, as it is
  // when the column does not exist.
  TRvsColumn* column =
      security ? security->Table()->Columns()->FindColumn(QStringLiteral("ACCRUEDINT")) : nullptr;
  fEdAccruedInt->SetText(column ? VarToStr(security->GetDataC(column)) : QString());
}
