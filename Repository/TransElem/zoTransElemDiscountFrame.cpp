/*
 * Edits three related percentages and checks their order before an order goes out. The three
 * number edits are built by one helper and report changes through edStartChange. DisplayParams and
 * GatherParams map them to their parameter names, and Validate compares whichever limits are
 * present.
 */
#include "Repository/TransElem/zoTransElemDiscountFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemDiscount::TfrmTransElemDiscount(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fDiscount = Add<TTransPanel>(QStringLiteral("Discount"));
  fDiscount->SetCaption(QStringLiteral(" Discount, % "));
  // The label's name is derived from the edit's: "edLower" loses two characters and becomes
  // "lbLower".
  const auto add = [this](const char* edit, const char* caption) {
    fDiscount->Add<TTransLabel>(QStringLiteral("lb") + QString::fromLatin1(edit).mid(2))
        ->SetCaption(QString::fromLatin1(caption));
    auto* number = fDiscount->Add<TTransNumberEdit>(QString::fromLatin1(edit));
    connect(number, &TTransControl::ValueChanged, this, [this, number] {
      TdlgBaseTransaction::Guarded([this, number] { edStartChange(number); });
    });
    return number;
  };
  fLower = add("edLower", "Lower:");
  fStart = add("edStart", "Start:");
  fUpper = add("edUpper", "Upper:");
}

void TfrmTransElemDiscount::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  for (TTransNumberEdit* edit : {fLower, fStart, fUpper})
    edit->Precision = 2;
}

void TfrmTransElemDiscount::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const auto value = [params](const QString& name) {
    // Null params give null values, which are displayed like any other value.
    return params ? params->Get(name) : Variant::Null();
  };
  DisplayNumberParam(fStart, value(fStartDiscountParamName), false);
  DisplayNumberParam(fLower, value(fLowerDiscountParamName), false);
  DisplayNumberParam(fUpper, value(fUpperDiscountParamName), false);
}

void TfrmTransElemDiscount::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  for (const auto& [edit, name] :
       {std::pair{fStart, fStartDiscountParamName}, std::pair{fLower, fLowerDiscountParamName},
        std::pair{fUpper, fUpperDiscountParamName}})
    if (edit->Valid())
      params->Put(name, edit->Value());
}

// Each pair is compared only when both sides exist, and equal values pass. Lower 2, start 5, upper
// 4 fails because 5 > 4.
bool TfrmTransElemDiscount::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  Variant start = fStart->Value();
  // The parameter is consulted only when the start edit is empty, so an entered start wins over
  // DISCOUNT.
  if (start.IsNull() && params)
    start = params->Get(QStringLiteral("DISCOUNT"));
  const bool hasStart = !VarIsEmptyOrNull(start);
  const TFixed startValue = hasStart ? VarToFixed(start) : TFixed();
  bool valid = true;
  if (fLower->Valid() && hasStart && fLower->FixedValue() > startValue)
    valid = false;
  if (fUpper->Valid() && hasStart && startValue > fUpper->FixedValue())
    valid = false;
  // Needed for the case without a start: lower 5 and upper 3 would pass both tests above.
  if (fLower->Valid() && fUpper->Valid() && fLower->FixedValue() > fUpper->FixedValue())
    valid = false;
  if (valid)
    return true;
  TaskMessageDlg(TdlgBaseTransaction::Tr(QStringLiteral("DiscountLimitsError"),
                                         QStringLiteral("The discounts must keep lower <= start "
                                                        "<= upper.")),
                 zoWarning, {mrOk});
  // The start edit can be off screen when DISCOUNT stood in for it, so the focus moves only if it
  // shows.
  if (fStart->Showing())
    Dialog()->SetActiveControl(fStart);
  return false;
}

void TfrmTransElemDiscount::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
}

void TfrmTransElemDiscount::edStartChange(TTransNumberEdit* edit) {
  NotifyDialog(edit);
}
