#include "Core/TransDialogs/zoBaseTransElem.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

TdlgBaseKQ* TfrmBaseTransElem::Dialog() const {
  auto* dialog = dynamic_cast<TdlgBaseKQ*>(TfrmBaseTransaction::Dialog());
  if (!dialog)
    throw Exception(QStringLiteral("Invalid class typecast"));
  return dialog;
}

bool TfrmBaseTransElem::CheckValueSet(TRvsRecord* record) const {
  if (!ValueList || ValueList->Empty())
    return true;
  if (!record || !ValueSetColumn)
    return false;
  return ValueList->Contains(VarToStr(record->GetDataC(ValueSetColumn)));
}

void TfrmBaseTransElem::BoardChanged(TRvsRecord* board) {
  (void)board;
  if (!ValueSet)
    return;
  ValueSetChanged(Dialog()->ValueSetsUsed(),
                  {vstSecs, vstFirms, vstSettleCodes, vstTrdAccs, vstClientCodes, vstBrokerRefs,
                   vstMatchRefs, vstCpTrdAccs});
}

void TfrmBaseTransElem::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  if (!ValueSet || std::find(kinds.begin(), kinds.end(), ValueSet->Id()) == kinds.end())
    return;
  if (!used) {
    ValueList = nullptr;
    return;
  }
  if (!Enabled()) {
    ValueList = nullptr;
    return;
  }
  ValueList = ValueSet->GetList(Dialog()->CurrentBoard());
}
