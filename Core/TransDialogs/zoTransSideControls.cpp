/*
 * Holds the state of the side tabs, the coloured rectangle and the link. The colour setters report
 * a change through NotifyChanged; setting the colour already held reports nothing.
 */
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

void TSideTabs::Build(TTransTabControl* tabs, const QString& first, const QString& second,
                      const QString& panelName) {
  Tabs = tabs;
  Tabs->Tabs().AddTab(first);
  Tabs->Tabs().AddTab(second);
  Panel = Tabs->Add<TTransRectangle>(panelName);
}

void TSideTabs::Flip() {
  TTabControlModel& tabs = Tabs->Tabs();
  tabs.BeginUpdate();
  // A choice other than 1 becomes 1, so 0 gives 1, 1 gives 0, and no choice (-1) gives 1.
  tabs.SetTabIndex(tabs.TabIndex() == 1 ? 0 : 1);
  tabs.EndUpdate();
}

void TSideTabs::Release() {
  // Does nothing when Build was not called.
  if (!Tabs)
    return;
  Tabs->Tabs().OnChange = nullptr;
  Tabs->Tabs().OnChanging = nullptr;
}
