/*
 * Adds a lot size box to the quantity edit and refills it when the security changes, emptying it
 * when there is none.
 */
#include "Repository/TransElem/zoTransElemQtyFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

TfrmTransElemQty::TfrmTransElemQty(TTransControl* parent, const QString& name)
    : TfrmTransElemQtyBase(parent, name) {
  fQtyLabel->SetCaption(QStringLiteral("Qty / Lot size:"));
  fEdLotSize = Add<TTransEdit>(QStringLiteral("edLotSize"));
  fEdLotSize->SetReadOnly(true);
  fEdLotSize->SetEnabled(false);
  fEdLotSize->TabStop = false;
}

void TfrmTransElemQty::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemQtyBase::SecurityChanged(security, orderMethods);
  // With UpdateLotSize off, the box keeps whatever text it was given.
  if (!UpdateLotSize)
    return;
  // The size comes from the security's table in every market, unlike GetSecurityProps, which takes
  // the type's face value for futures.
  fEdLotSize->SetText(
      security
          ? FixedToStr(TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true)
                           .LotSize(security))
          : QString());
}
