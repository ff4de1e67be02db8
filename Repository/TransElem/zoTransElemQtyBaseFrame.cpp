/*
 * Takes an order's quantity through its dialog: parameters fill the edit, the edit is checked, and
 * whole lots go back into the parameters. UpdateControlsState decides whether the edit is usable
 * and runs after the parameters are displayed, on a board change and when an excluding order value
 * changes. InputAccepted asks whether a required quantity is there, while Validate applies the
 * local rules to it. The order value and hidden frames are looked up once in InitializeControls
 * and may be absent, hence the null tests.
 */
#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"

#include "Base/zoUtils.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

constexpr int kDefaultNumberLength = 18;

// A null record and a missing column both give Null, so callers need just one test for emptiness.
Variant Cell(TRvsRecord* record, const char* name) {
  TRvsColumn* column =
      record ? record->Table()->Columns()->FindColumn(QString::fromLatin1(name)) : nullptr;
  return column ? record->GetDataC(column) : Variant::Null();
}

// The row of a one-column-keyed table of the store, or null.
TRvsRecord* FindRow(TRvsStore* store, const QString& table, const Variant& key) {
  TRvsTable* found = store ? store->FindTable(table) : nullptr;
  if (!found || !found->HasPrimaryKey() || VarIsEmptyOrNull(key))
    return nullptr;
  // The key is searched as trimmed text, so blanks padding a code in the security's row play no
  // part.
  return found->Find({Variant(VarToStr(key).trimmed())});
}

} // namespace

TfrmTransElemQtyBase::TfrmTransElemQtyBase(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  RequireValue = rvNotNullOrZero;
  fQtyLabel = Add<TTransLabel>(QStringLiteral("Qty"));
  fQtyLabel->SetCaption(QStringLiteral("Quantity:"));
  fEdQty = Add<TTransNumberEdit>(QStringLiteral("edQty"));
  fEdQty->Precision = 0;
  fEdQty->MaxLength = kDefaultNumberLength;
  connect(fEdQty, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdQty); }); });
}

void TfrmTransElemQtyBase::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
}

void TfrmTransElemQtyBase::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // The constructor's length of 18 marks "not chosen yet". Any other length set before
  // initialization is kept; 18 itself becomes 16 or 10 by the market's option.
  if (fEdQty->MaxLength == kDefaultNumberLength) {
    TTarvoIface* market = Market();
    fEdQty->MaxLength = market && market->Options.Has(tmoBigQuantity) ? 16 : 10;
  }
  fOrderValueFrame = Dialog()->FindFrame<TfrmTransElemOrderValue>();
  fHiddenFrame = Dialog()->FindFrame<TfrmTransElemHidden>();
  // The call is virtual, so derived frames also start from the state without a security. It comes
  // after the lookups, so an override can already use both frames.
  SecurityChanged(nullptr, 0);
}

void TfrmTransElemQtyBase::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (params)
    DisplayNumberParam(fEdQty, params->Get(ValueParamName), true);
}

void TfrmTransElemQtyBase::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  UpdateControlsState();
}

void TfrmTransElemQtyBase::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // An edit without a valid value leaves the parameter as it was instead of writing zero.
  if (fEdQty->Valid())
    params->Put(ValueParamName, Variant(FixedTrunc(fEdQty->FixedValue())));
}

bool TfrmTransElemQtyBase::QtyOverridden() const {
  // An order value frame overrides the quantity just while it holds a value and is not compatible
  // with one; an empty one leaves the edit usable.
  return !FrameEnabled() ||
         (fOrderValueFrame && !fOrderValueFrame->CompatibleWithQty && fOrderValueFrame->HasValue());
}

void TfrmTransElemQtyBase::UpdateControlsState() {
  const bool overridden = QtyOverridden();
  TdlgBaseKQ* dialog = Dialog();
  bool enabled = !overridden;
  // Accept and amend need the board's permission, except amend with QtyCanAmend set. One of the
  // three lower bits must be present together with 0x08000000: methods of 0x08000004 enable the
  // edit, 0x4 alone does not.
  if (enabled && (dialog->Mode() == dmAccept || dialog->Mode() == dmAmend) &&
      !(dialog->Mode() == dmAmend && QtyCanAmend)) {
    const uint32_t methods = dialog->CurrentOrderMethods();
    enabled = (methods & (0x200000 | 0x400 | 0x4)) != 0 && (methods & 0x08000000) != 0;
  }
  SetEnabled(enabled);
  // While the dialog is still initializing the value is kept, so a quantity just displayed is not
  // wiped by an early state update.
  if (overridden && !dialog->Initializing() && ClearDisabled())
    fEdQty->Clear();
}

void TfrmTransElemQtyBase::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  if (fOrderValueFrame && sender == fOrderValueFrame && !fOrderValueFrame->CompatibleWithQty)
    UpdateControlsState();
}

void TfrmTransElemQtyBase::SetupFocus() {
  TfrmBaseTransElem::SetupFocus();
  TdlgBaseKQ* dialog = Dialog();
  // The focus comes here only when a quantity is already filled in, in enter mode and with no
  // visible view that the user might be working in.
  if (fEdQty->EffectivelyEnabled() && fEdQty->Valid() &&
      !(dialog->View() && dialog->View()->IsVisible()) && dialog->Mode() == dmEnter &&
      fEdQty->CanFocus())
    dialog->SetActiveControl(fEdQty);
}

bool TfrmTransElemQtyBase::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  // An edit that is disabled or not showing cannot be filled by the user, so it must not hold the
  // dialog back.
  if (RequireValue == rvAny || !fEdQty->EffectivelyEnabled() || !fEdQty->Showing())
    return true;
  return fEdQty->Valid() && (RequireValue == rvNotNull || !FixedIsZero(fEdQty->FixedValue()));
}

bool TfrmTransElemQtyBase::EnteredLots(int64_t& lots) const {
  if (fEdQty->Valid()) {
    lots = FixedTrunc(fEdQty->FixedValue());
    return true;
  }
  // Text that is present but not valid must not fall back to the prompt, or a mistyped quantity
  // would be judged as the suggested one.
  if (!fEdQty->Text().trimmed().isEmpty() || fEdQty->Prompt().isEmpty())
    return false;
  TFixed prompt;
  if (!TryStrToFixed(StripToNumeric(fEdQty->Prompt(), EngineFormatSettings()), prompt,
                     EngineFormatSettings()))
    return false;
  lots = FixedTrunc(prompt);
  return true;
}

bool TfrmTransElemQtyBase::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  TdlgBaseKQ* dialog = Dialog();
  if (dialog->Mode() == dmPacket)
    return true;
  int64_t lots = 0;
  // With no lots there is nothing to measure against the rules. A missing quantity is refused by
  // InputAccepted, not here.
  if (!EnteredLots(lots))
    return true;
  // The hidden part joins before both checks: 5 visible and 15 hidden lots of 10 units are checked
  // as a QTY of 20 and an AMOUNT of 200. In the other validation mode the 20 goes straight to
  // AMOUNT.
  if (fHiddenFrame && fHiddenFrame->EffectivelyEnabled() && fHiddenFrame->EdHidden()->Valid())
    lots += FixedTrunc(fHiddenFrame->EdHidden()->FixedValue());
  bool passed = false;
  if (QtyValidationMode == valAsQty) {
    passed = dialog->ValidateParameter(ValidationNameQty, VarFixedCreate(TFixed(lots)));
    if (passed) {
      TSecuritiesTable securities(nullptr,
                                  dialog->CurrentSecRow()
                                      ? static_cast<TRvsTable*>(dialog->CurrentSecRow()->Table())
                                      : nullptr,
                                  true);
      const TFixed amount = TFixed(lots) * securities.LotSize(dialog->CurrentSecRow());
      passed = dialog->ValidateParameter(ValidationNameAmount, VarFixedCreate(amount));
    }
  } else {
    passed = dialog->ValidateParameter(ValidationNameAmount, VarFixedCreate(TFixed(lots)));
  }
  if (passed)
    return true;
  // A failed check leads the user back to the quantity, even when the hidden part caused the
  // excess.
  if (fEdQty->CanFocus())
    dialog->SetActiveControl(fEdQty);
  return false;
}

void TfrmTransElemQtyBase::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateControlsState();
}

void TfrmTransElemQtyBase::GetSecurityProps(TRvsRecord* security, bool& inTypeFace, bool& inMoney,
                                            TFixed& lotSize, TFixed& faceValue,
                                            QString& units) const {
  // All outputs get neutral values first, so the early returns below leave nothing unset and a
  // caller can multiply by the lot size and face value without a test.
  units.clear();
  inMoney = false;
  faceValue = TFixed(1);
  inTypeFace = false;
  lotSize = TFixed(1);
  if (!security)
    return;
  TRvsStore* store = Dialog()->Store();
  TRvsRecord* type = security;
  // On an auction market the security's own row serves as its type; elsewhere the type row is
  // looked up and may be null, which Cell tolerates.
  if (!InMarket(mktAuction)) {
    inTypeFace = InMarket(mktFO) || InMarket(mktCommodity);
    type = inTypeFace ? FindRow(store, QStringLiteral("FOSECTYPES"), Cell(security, "FOSECTYPEID"))
                      : FindRow(store, QStringLiteral("INSTRUMENTS"), Cell(security, "INSTRID"));
  }
  if (inTypeFace) {
    lotSize = type && !VarIsEmptyOrNull(Cell(type, "FACEVALUE"))
                  ? VarToFixed(Cell(type, "FACEVALUE"))
                  : TFixed(1);
    return;
  }
  const QString instrType = VarToStr(Cell(type, "INSTRTYPE")).trimmed();
  // The length test is needed because contains() would also accept an empty type or a run such as
  // "BC".
  if (instrType.size() == 1 && QStringLiteral("BCFW").contains(instrType)) {
    inMoney = true;
    TRvsColumn* faceUnit = security->Table()->Columns()->FindColumn(QStringLiteral("FACEUNIT"));
    if (faceUnit)
      units = VarToStr(faceUnit->LookupValue(security->GetDataC(faceUnit))).trimmed();
    const Variant face = Cell(security, "FACEVALUE");
    if (!VarIsEmptyOrNull(face))
      faceValue = VarToFixed(face);
  }
  lotSize =
      TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true).LotSize(security);
}
