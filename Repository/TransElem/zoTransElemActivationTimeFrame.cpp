/*
 * Adds an activation time to the order dialog, usable only while the order methods allow it and
 * the dialog is not amending. UpdateControlsState decides this after the base class has set its
 * own state. It runs again after initialization and after each board change.
 */
#include "Repository/TransElem/zoTransElemActivationTimeFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"

namespace {

constexpr uint32_t kActivationTimeMethod = 0x04000000; // bit 26

} // namespace

TfrmTransElemActivationTime::TfrmTransElemActivationTime(TTransControl* parent, const QString& name)
    : TfrmTransElemTime(parent, name) {
  ParamName = QStringLiteral("ACTIVATIONTIME");
  SystemTimeByDefault = true;
  Check()->SetCaption(QStringLiteral("Activate at"));
}

void TfrmTransElemActivationTime::UpdateControlsState() {
  TfrmTransElemTime::UpdateControlsState();
  const TdlgBaseKQ* dialog = Dialog();
  // Methods 0x04000001 pass the mask test; 0x00000001 gives zero and disables the frame.
  const bool enabled = FrameEnabled() && dialog->Mode() != dmAmend &&
                       (dialog->CurrentOrderMethods() & kActivationTimeMethod) != 0;
  SetEnabled(enabled);
  if (!enabled)
    Check()->SetChecked(false);
  // The frame's enabling reaches every control; the edit follows the box.
  dtTime()->SetEnabled(enabled && Check()->Checked());
}

void TfrmTransElemActivationTime::InitializeControls() {
  TfrmTransElemTime::InitializeControls();
  UpdateControlsState();
}

void TfrmTransElemActivationTime::BoardChanged(TRvsRecord* board) {
  TfrmTransElemTime::BoardChanged(board);
  UpdateControlsState();
}
