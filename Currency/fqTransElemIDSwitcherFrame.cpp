/*
 * Swaps the firms chosen in two boxes that belong to other frames of the same dialog.
 * InitializeControls looks the boxes up, UpdateControlsState enables the button only when both
 * were found, and SwitchIDClick exchanges their keys. The pointers are borrowed from those frames.
 */
#include "Currency/fqTransElemIDSwitcherFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqTransElemTexts.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"

TfrmTransElemIDSwitcher::TfrmTransElemIDSwitcher(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fSwitchID =
      Add<TTransButton>(QStringLiteral("SwitchID"), QStringLiteral("Member <-> Counterparty"));
  fSwitchID->Hint = QStringLiteral("Switch between member ID and counterparty ID");
  TranslateElementTexts(this, QStringLiteral("TransElemIDSwitcher"));
  connect(fSwitchID, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { SwitchIDClick(); }); });
}

void TfrmTransElemIDSwitcher::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  // A member frame takes precedence; the firm frame is searched only when the dialog has none.
  if (auto* member = dialog->FindNearestFrame<TfrmTransElemMember>(this))
    fMemberFirm = member->lcFirm();
  else if (auto* firm = dialog->FindNearestFrame<TfrmTransElemFirm>(this))
    fMemberFirm = firm->lcFirm();
  if (auto* counterparty = dialog->FindNearestFrame<TfrmTransElemCpFirm>(this))
    fCpFirm = counterparty->lcCpFirm();
  // The button's state depends on the two boxes, so it is set again now that the search is over.
  UpdateControlsState();
}

void TfrmTransElemIDSwitcher::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  fSwitchID->SetEnabled(FrameEnabled() && fMemberFirm && fCpFirm);
}

void TfrmTransElemIDSwitcher::SwitchIDClick() {
  if (!fMemberFirm || !fCpFirm)
    return;
  // Both keys are copied before either box changes. Otherwise, with A and B chosen, the second box
  // would be given B back instead of A.
  const Variant member = fMemberFirm->KeyValue();
  const Variant counterparty = fCpFirm->KeyValue();
  fMemberFirm->SetKeyValue(counterparty);
  fCpFirm->SetKeyValue(member);
}
