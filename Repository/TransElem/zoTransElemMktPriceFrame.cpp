/*
 * Rebuilds a read-only price caption from the MARKETPRICE column each time the security changes.
 */
#include "Repository/TransElem/zoTransElemMktPriceFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

TfrmTransElemMktPrice::TfrmTransElemMktPrice(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  Add<TTransLabel>(QStringLiteral("MarketPrice"))->SetCaption(QStringLiteral("Settlement price:"));
  fMktPrice = Add<TTransLabel>(QStringLiteral("lbMktPrice"));
  fMktPrice->SetCaption(QStringLiteral("-"));
}

void TfrmTransElemMktPrice::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  TRvsColumn* column =
      security ? security->Table()->Columns()->FindColumn(QStringLiteral("MARKETPRICE")) : nullptr;
  // The column is also null when there is no security, so this test keeps the code below from
  // using a null record. A table without the column and a null price end here too.
  if (!column || security->GetIsNullC(column)) {
    fMktPrice->SetCaption(QStringLiteral("-"));
    return;
  }
  // A temporary table object over the record's own table supplies the decimals. The clamp keeps
  // them within 0 to 18: -1 becomes 0 and 20 becomes 18.
  const int decimals = TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true)
                           .Decimals(security);
  fMktPrice->SetCaption(FormatFixedEx(VarToFixed(security->GetDataC(column)),
                                      EngineFormatSettings(), true, std::clamp(decimals, 0, 18)));
}
