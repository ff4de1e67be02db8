/*
 * Carries out the state changes of a dialog frame and links it to the dialog above it in the
 * parent chain. Setters act only on a real change, then pass it on through UpdateControlsState,
 * NotifyChanged or the controls inside. NotifyDialog reports a control's change upwards through
 * Dialog.
 */
#include "Core/TransDialogs/zoBaseTransFrame.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

TfrmBaseTransaction::TfrmBaseTransaction(TTransControl* parent, const QString& name)
    : TTransPanel(parent, name) {}

void TfrmBaseTransaction::SetFrameEnabled(bool value) {
  if (value == fFrameEnabled)
    return;
  fFrameEnabled = value;
  UpdateControlsState();
}

void TfrmBaseTransaction::SetClearDisabled(bool value) {
  if (value == fClearDisabled)
    return;
  fClearDisabled = value;
  UpdateControlsState();
}

TdlgBaseTransaction* TfrmBaseTransaction::Dialog() const {
  for (TTransControl* c = ParentControl(); c; c = c->ParentControl())
    if (auto* dialog = dynamic_cast<TdlgBaseTransaction*>(c))
      return dialog;
  throw Exception(Format(QStringLiteral("Transaction Element frame (%s: %s) is only allowed on "
                                        "TdlgBaseTransaction class descendants"),
                         Name(), QString::fromLatin1(metaObject()->className())));
}

void TfrmBaseTransaction::ResizeAndAdjustRest(int delta, TTransControl* stopAt) {
  (void)stopAt;
  // A hint of 30 and a delta of 10 give 20; a delta of 40 stops at 0, which hands the height back
  // to the content.
  if (delta > 0)
    SetHeightHint(std::max(0, fHeightHint - delta));
}

void TfrmBaseTransaction::HideAndAdjustRest() {
  ResizeAndAdjustRest(-1, nullptr);
  SetVisible(false);
}

void TfrmBaseTransaction::SetHeightHint(int value) {
  if (value == fHeightHint)
    return;
  fHeightHint = value;
  NotifyChanged();
}

void TfrmBaseTransaction::SetEnabled(bool value) {
  if (value == Enabled())
    return;
  TTransPanel::SetEnabled(value);
  const TdlgBaseTransaction* dialog = nullptr;
  // The search is repeated here because Dialog() raises without a dialog, while a frame outside
  // one may still be enabled or disabled.
  for (TTransControl* c = ParentControl(); c && !dialog; c = c->ParentControl())
    dialog = dynamic_cast<TdlgBaseTransaction*>(c);
  // During execution only the frame's own state changes; the controls inside keep theirs.
  if (dialog && dialog->Executing())
    return;
  ForEachDescendant([value](TTransControl* control) {
    if (!control->ReadOnlyEdit())
      control->SetEnabled(value);
  });
}

void TfrmBaseTransaction::InitializeControls() {
  InitializeColors();
}

void TfrmBaseTransaction::FinalizeControls() {}

void TfrmBaseTransaction::NotifyDialog(TTransControl* control) {
  Dialog()->FrameChanged(this, control);
}
