/*
 * Maps Qt's check states to TCheckBoxState and back, and passes Qt's state signal on as Changed,
 * whether the program or the user caused the change.
 */
#include "libraries/TarvoControls/Source/TarvoCheckBox.h"

TTarvoCheckBox::TTarvoCheckBox(QWidget* parent) : TTarvoCheckBox(QString(), parent) {}

TTarvoCheckBox::TTarvoCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  setTristate(true);
  connect(this, &QCheckBox::stateChanged, this, [this] { emit Changed(); });
}

TCheckBoxState TTarvoCheckBox::State() const {
  switch (checkState()) {
  case Qt::Checked:
    return cbChecked;
  case Qt::PartiallyChecked:
    return cbGrayed;
  default:
    return cbUnchecked;
  }
}

void TTarvoCheckBox::SetState(TCheckBoxState value) {
  setCheckState(value == cbChecked  ? Qt::Checked
                : value == cbGrayed ? Qt::PartiallyChecked
                                    : Qt::Unchecked);
}

// Replaces the cycle of a tristate QCheckBox, in which a click on an unchecked box would lead to
// the grayed state.
void TTarvoCheckBox::nextCheckState() {
  // Called only when a click or key toggles: grayed and unchecked become checked.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
