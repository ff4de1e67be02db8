/*
 * Two number edits carry REPORATE and PRICE2 through the dialog's cycle: DisplayParams fills them,
 * an edit's change is passed to the dialog, InputAccepted looks at the rate, Validate asks the
 * session, and GatherParams writes them back. The decimals of the price follow the chosen security
 * and are set again on each SecurityChanged.
 */
#include "Repository/TransElem/zoTransElemRepoRatePriceFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

TfrmTransElemRepoRatePrice::TfrmTransElemRepoRatePrice(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  RequireValue = rvNotNull;
  fRateLabel = Add<TTransLabel>(QStringLiteral("Rate"));
  fRateLabel->SetCaption(QStringLiteral("REPO rate, %:"));
  fRate = Add<TTransNumberEdit>(QStringLiteral("edRate"));
  fPrice2Label = Add<TTransLabel>(QStringLiteral("Price2"));
  fPrice2Label->SetCaption(QStringLiteral("Second part price:"));
  fPrice2 = Add<TTransNumberEdit>(QStringLiteral("edPrice2"));
  // The edit is captured by value, because the loop variable is gone by the time the signal fires.
  for (TTransNumberEdit* edit : {fRate, fPrice2})
    connect(edit, &TTransControl::ValueChanged, this,
            [this, edit] { TdlgBaseTransaction::Guarded([this, edit] { NotifyDialog(edit); }); });
}

void TfrmTransElemRepoRatePrice::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fRate->Precision = 2;
}

void TfrmTransElemRepoRatePrice::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  DisplayNumberParam(fRate, params ? params->Get(QStringLiteral("REPORATE")) : Variant::Null(),
                     false);
  DisplayNumberParam(fPrice2, params ? params->Get(QStringLiteral("PRICE2")) : Variant::Null(),
                     false);
}

void TfrmTransElemRepoRatePrice::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // An edit without a valid number writes nothing, so a value already in params stays as it was.
  if (fRate->Valid())
    params->Put(QStringLiteral("REPORATE"), fRate->Value());
  if (fPrice2->Valid())
    params->Put(QStringLiteral("PRICE2"), fPrice2->Value());
}

bool TfrmTransElemRepoRatePrice::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  if (RequireValue == rvAny)
    return true;
  // With rvNotNull a typed rate of 0 is enough; a stricter requirement refuses 0. The price takes
  // no part in this test.
  return fRate->Valid() && (RequireValue == rvNotNull || fRate->FixedValue() != TFixed());
}

bool TfrmTransElemRepoRatePrice::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  for (const auto& [edit, name] :
       {std::pair{fRate, QStringLiteral("REPORATE")}, std::pair{fPrice2, QStringLiteral("PRICE2")}})
    if (edit->Valid() && !Dialog()->ValidateParameter(name, edit->Value())) {
      // The rate comes first in the list, so when both values are refused the focus goes to the
      // rate.
      if (edit->Showing())
        Dialog()->SetActiveControl(edit);
      return false;
    }
  return true;
}

void TfrmTransElemRepoRatePrice::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  // No security, a table without DECIMALS and a null value all end as precision -1; DECIMALS 4
  // gives 4.
  const Variant decimals =
      security && security->Table()->Columns()->FindColumn(QStringLiteral("DECIMALS"))
          ? security->GetDataN(QStringLiteral("DECIMALS"))
          : Variant::Null();
  fPrice2->Precision = VarIsEmptyOrNull(decimals) ? -1 : decimals.AsInteger();
}
