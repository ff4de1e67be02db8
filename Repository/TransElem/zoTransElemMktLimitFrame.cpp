/*
 * Runs the radio group for the order type and turns the checked button into the letter stored as
 * MKTLIMIT. Board changes, switch changes and state updates end in UpdateButtons, which first sets
 * the buttons' enabled state from the order methods and then moves the check off a disabled
 * button. A newly checked button reports to the dialog through MktLimitClick. Derived frames
 * extend the sequence through the virtual ApplyOrderMethods, OrderType, Letters and MktLimitClick.
 */
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

void SelectEnabledChoice(TTransGroupBox* group) {
  if (!group)
    return;
  const int current = group->ItemIndex();
  if (current < 0)
    return;
  const std::vector<TTransRadioButton*> buttons = group->Buttons();
  // The scan starts at the checked button itself, so an enabled choice stays. With button 1 of
  // three checked but disabled, button 2 is tried first; if that is disabled too, the second loop
  // ends at button 0.
  for (int i = current; i < int(buttons.size()); ++i)
    if (buttons[size_t(i)]->Enabled()) {
      group->SetItemIndex(i);
      return;
    }
  for (int i = int(buttons.size()) - 1; i >= 0; --i)
    if (buttons[size_t(i)]->Enabled()) {
      group->SetItemIndex(i);
      return;
    }
}

TfrmTransElemMktLimit::TfrmTransElemMktLimit(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fMktLimit = Add<TTransGroupBox>(QStringLiteral("MktLimit"));
  fMktLimit->SetCaption(QStringLiteral(" Type "));
  fOptionLimit = fMktLimit->AddButton(QStringLiteral("OptionLimit"), QStringLiteral("Limit"));
  fOptionMarket = fMktLimit->AddButton(QStringLiteral("OptionMarket"), QStringLiteral("Market"));
  for (TTransRadioButton* option : {fOptionLimit, fOptionMarket})
    connect(option, &TTransControl::ValueChanged, this, [this, option] {
      // The change that unchecks an option is ignored, so moving the check notifies the dialog for
      // the new choice alone.
      if (option->Checked())
        TdlgBaseTransaction::Guarded([this] { MktLimitClick(); });
    });
}

bool TfrmTransElemMktLimit::SwitchOn(int index) const {
  return index < 0 || index >= int(fButtonDisabled.size()) || !fButtonDisabled[size_t(index)];
}

void TfrmTransElemMktLimit::SetSwitch(int index, bool value) {
  if (index < 0)
    return;
  if (index >= int(fButtonDisabled.size()))
    fButtonDisabled.resize(size_t(index) + 1, false);
  fButtonDisabled[size_t(index)] = !value;
  if (fInitialized)
    UpdateButtons();
}

uint32_t TfrmTransElemMktLimit::DialogOrderMethods() const {
  return Dialog()->CurrentOrderMethods();
}

void TfrmTransElemMktLimit::EnableButton(int index, TTransRadioButton* button, bool allowed) {
  button->SetEnabled(Enabled() && SwitchOn(index) && allowed);
}

void TfrmTransElemMktLimit::ApplyOrderMethods(uint32_t methods) {
  EnableButton(0, fOptionLimit, OrderMethodAllows(methods, 0x2));
  EnableButton(1, fOptionMarket, OrderMethodAllows(methods, 0x1));
}

QChar TfrmTransElemMktLimit::OrderType() const {
  // Position 0 is the blank, so no choice (-1) gives " ", button 0 "L" and button 1 "M". Letters
  // must hold one entry per button after the blank, or the index runs past its end.
  return Letters().at(GroupChoiceOrNone(fMktLimit) + 1);
}

void TfrmTransElemMktLimit::UpdateButtons() {
  ApplyOrderMethods(DialogOrderMethods());
  SelectEnabledChoice(fMktLimit);
}

void TfrmTransElemMktLimit::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  const TDialogMode mode = Dialog()->Mode();
  // Must come before UpdateButtons, because EnableButton reads Enabled().
  SetEnabled(FrameEnabled() && (mode == dmEnter || mode == dmPacket));
  UpdateButtons();
}

void TfrmTransElemMktLimit::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // Switches set before this point were merely stored; the update below applies them.
  fInitialized = true;
  UpdateControlsState();
}

void TfrmTransElemMktLimit::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  SetGroupChoice(fMktLimit, Letters(), params ? params->Get(QStringLiteral("MKTLIMIT")) : Variant(),
                 fMktLimit->ItemIndex());
}

void TfrmTransElemMktLimit::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  params->Put(QStringLiteral("MKTLIMIT"), Variant(QString(OrderType())));
}

void TfrmTransElemMktLimit::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateButtons();
}

void TfrmTransElemMktLimit::MktLimitClick() {
  NotifyDialog(fMktLimit);
}
