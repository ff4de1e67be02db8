#include "libraries/TarvoControls/Source/TarvoPasswordEditModel.h"

void TPasswordEditModel::HidePassword() {
  fDisableEye = !fEmpty;
  fPasswordMode = true;
  UpdateEye();
}

void TPasswordEditModel::ProcessChanging(const QString& text) {
  fEmpty = text.isEmpty();
  if (fEmpty) {
    fDisableEye = false;
    fPasswordMode = true;
  } else if (!fFocused) {
    fDisableEye = true;
  }
  UpdateEye();
}

void TPasswordEditModel::SetFocused(bool focused) {
  fFocused = focused;
  if (!focused)
    fEyeVisible = false;
}

void TPasswordEditModel::SetRevealed(bool revealed) {
  fPasswordMode = !(revealed && fEyeVisible);
}

void TPasswordEditModel::UpdateEye() {
  fEyeVisible = !fDisableEye && fFocused && !fEmpty;
  if (!fEyeVisible)
    fPasswordMode = true;
}
