/*
 * Edits a relation and a price that together form one condition. The relation rules the price
 * edit: cbRelationChange enables the edit once a relation other than the blank is chosen.
 * SecurityChanged fits the edit to the security's decimals and step, and empties both controls
 * when there is none. GatherParams sends both values or neither.
 */
#include "Repository/TransElem/zoTransElemCondPriceFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// A number edit's length before a frame sets it.
constexpr int kDefaultNumberLength = 18;

} // namespace

TfrmTransElemCondPrice::TfrmTransElemCondPrice(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fPriceLabel = Add<TTransLabel>(QStringLiteral("Price"));
  fPriceLabel->SetCaption(QStringLiteral("Price:"));
  fCbRelation = Add<TTransComboBox>(QStringLiteral("cbRelation"));
  fCbRelation->SetItems(
      {QStringLiteral(" "), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
  fCbRelation->SetItemIndex(0);
  fNePrice = Add<TTransNumberEdit>(QStringLiteral("nePrice"));
  fNePrice->MaxLength = kDefaultNumberLength;
  connect(fCbRelation, &TTransControl::ValueChanged, this, [this] {
    TdlgBaseTransaction::Guarded([this] {
      cbRelationChange();
      NotifyDialog(fCbRelation);
    });
  });
  connect(fNePrice, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fNePrice); }); });
}

void TfrmTransElemCondPrice::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // A length other than the default was set by the owner of the frame and is kept. A manager that
  // is no TUlsoManager, or has no market, gives 9.
  if (fNePrice->MaxLength == kDefaultNumberLength) {
    auto* session = dynamic_cast<TUlsoManager*>(Dialog()->Manager());
    const TTarvoIface* market = session ? session->Market() : nullptr;
    fNePrice->MaxLength = market && market->Options.Has(tmoBigPrice) ? 16 : 9;
  }
  cbRelationChange();
  // The dialog may already have a security, so its precision and step are applied now and not at
  // the next change.
  SecurityChanged(Dialog()->CurrentSecRow(), Dialog()->CurrentOrderMethods());
}

void TfrmTransElemCondPrice::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!params)
    return;
  TRvsParam* relation = params->Find(ConditionName);
  if (!relation)
    relation = params->Find(QStringLiteral("RELATION"));
  const int index = relation ? int(fCbRelation->Items().indexOf(VarToStr(relation->Value()))) : -1;
  // Item 0 is the blank. For example ">" gives index 2 and is selected, while an unknown text
  // gives -1 and falls back to the blank.
  fCbRelation->SetItemIndex(index >= 1 ? index : 0);
  cbRelationChange();
  if (TRvsParam* price = params->Find(QStringLiteral("PRICE")))
    DisplayNumberParam(fNePrice, price->Value(), false);
}

void TfrmTransElemCondPrice::cbRelationChange() {
  fNePrice->SetEnabled(Enabled() && fCbRelation->ItemIndex() >= 1);
}

void TfrmTransElemCondPrice::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // Leaving before the first Put keeps a relation from going without its price.
  if (!Dialog()->CurrentSecRow() || fCbRelation->ItemIndex() < 1 || !fNePrice->Valid())
    return;
  params->Put(ConditionName, Variant(fCbRelation->Text()));
  params->Put(QStringLiteral("PRICE"), fNePrice->Value());
}

void TfrmTransElemCondPrice::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  const bool chosen = security != nullptr;
  fPriceLabel->SetEnabled(Enabled() && chosen);
  fCbRelation->SetEnabled(Enabled() && chosen);
  if (!chosen) {
    fCbRelation->SetItemIndex(0);
    fNePrice->Clear();
    fNePrice->SetEnabled(false);
    return;
  }
  const TSecuritiesTable securities(nullptr, static_cast<TRvsTable*>(security->Table()), true);
  // The decimals are set as found for the precision but limited to 0 to 15 for rounding the step.
  const int decimals = securities.Decimals(security);
  fNePrice->Precision = decimals;
  // A step that rounds to nothing at the security's decimals is no step.
  fNePrice->Increment =
      RoundFloatToFixed(securities.MinStep(security, false), int16_t(std::clamp(decimals, 0, 15)));
  // With 2 decimals a step of 0.001 rounds to 0.00, which is replaced by an empty TFixed.
  if (fNePrice->Increment.Value == 0)
    fNePrice->Increment = TFixed();
  // Runs after Precision and Increment are set, because the price already entered is checked
  // against the new step.
  CheckPriceStep(fNePrice, false, false);
  fNePrice->SetEnabled(Enabled() && fCbRelation->ItemIndex() >= 1);
}

// With no valid price the focus goes to the relation. Otherwise the condition is complete, and the
// focus moves to the first focusable control after the price edit in the order of the dialog's
// walk.
void TfrmTransElemCondPrice::SetupFocus() {
  TfrmBaseTransElem::SetupFocus();
  TdlgBaseKQ* dialog = Dialog();
  if (!fNePrice->Valid()) {
    if (fCbRelation->CanFocus())
      dialog->SetActiveControl(fCbRelation);
    return;
  }
  bool seen = false;
  TTransControl* next = nullptr;
  dialog->ForEachDescendant([&](TTransControl* c) {
    // Returning ends just this callback, not the walk, so the test keeps the first control found
    // from being replaced.
    if (next)
      return;
    if (c == fNePrice)
      seen = true;
    else if (seen && c->CanFocus())
      next = c;
  });
  if (next)
    dialog->SetActiveControl(next);
}
