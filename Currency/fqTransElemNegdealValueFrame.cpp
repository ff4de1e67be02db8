/*
 * Checks the total value of a deal before it is sent. Validate obtains the value from DealValue
 * and passes it to the dialog's rules for "VALUE". The price and quantity frames, found in
 * InitializeControls, supply only the names of the parameters to read; the numbers come from the
 * gathered parameters.
 */
#include "Currency/fqTransElemNegdealValueFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// The parameter as a decimal; false when absent, null or not a number.
bool ParamFixed(const TRvsParams* params, const QString& name, TFixed& value) {
  const TRvsParam* param = params ? params->Find(name) : nullptr;
  if (!param || VarIsEmptyOrNull(param->Value()))
    return false;
  try {
    value = VarToFixed(param->Value());
    return true;
  } catch (const std::exception&) {
    return false; // not a number: no value to check
  }
}

} // namespace

TfrmTransElemNegdealValue::TfrmTransElemNegdealValue(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {}

void TfrmTransElemNegdealValue::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fPriceFrame = dialog->FindNearestFrame<TfrmTransElemPriceBase>(this);
  fQtyFrame = dialog->FindNearestFrame<TfrmTransElemQtyBase>(this);
}

bool TfrmTransElemNegdealValue::DealValue(const TRvsParams* params, TFixed& value) const {
  // A VALUE carried by the deal wins, and price and quantity are then not read at all.
  if (ParamFixed(params, QStringLiteral("VALUE"), value))
    return true;
  TFixed price;
  TFixed lots;
  // A frame may edit its value under another parameter name, so the name is taken from the frame;
  // the usual names serve when the dialog has no such frame.
  const QString priceName = fPriceFrame ? fPriceFrame->ValueParamName : QStringLiteral("PRICE");
  const QString qtyName = fQtyFrame ? fQtyFrame->ValueParamName : QStringLiteral("QUANTITY");
  if (!ParamFixed(params, priceName, price) || !ParamFixed(params, qtyName, lots))
    return false;
  TRvsRecord* security = Dialog()->CurrentSecRow();
  const TFixed lotSize =
      security ? TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true)
                     .LotSize(security)
               : TFixed(1);
  // A price of 1.5, 10 lots and a lot size of 1000 give 15000. Without a security the lot size
  // counts as 1, a case Validate does not reach because it returns earlier.
  value = price * lots * lotSize;
  return true;
}

bool TfrmTransElemNegdealValue::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  TdlgBaseKQ* dialog = Dialog();
  if (dialog->Mode() == dmPacket || !dialog->CurrentSecRow())
    return true;
  TFixed value;
  // A deal without a computable value passes, so a true result does not prove that a value was
  // checked.
  if (!DealValue(params, value))
    return true;
  return dialog->ValidateParameter(QStringLiteral("VALUE"), VarFixedCreate(value));
}
