#include "Core/TransDialogs/zoTransSideControls.h"

TTransTabControl::TTransTabControl(TTransControl* parent, const QString& name)
    : TTransControl(parent, name) {
  TabStop = true;
}

QString TTransTabControl::ChosenTabText() const {
  const int index = fTabs.TabIndex();
  return index >= 0 ? fTabs.TabText(index) : QString();
}

void TTransRectangle::SetFillColor(uint32_t value) {
  if (value == fFillColor)
    return;
  fFillColor = value;
  NotifyChanged();
}

void TTransLink::SetFontColor(uint32_t value) {
  if (value == fFontColor)
    return;
  fFontColor = value;
  NotifyChanged();
}
