#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include "Platform/Rtl/Exception.h"

TTabControlModel::~TTabControlModel() {
  fDestroying = true;
}

const TTabControlModel::TTab& TTabControlModel::Tab(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fTabs[size_t(index)];
}

TTabControlModel::TTab& TTabControlModel::Tab(int index) {
  return const_cast<TTab&>(std::as_const(*this).Tab(index));
}

QString TTabControlModel::TabText(int index) const {
  return Tab(index).Text;
}

void TTabControlModel::SetTabText(int index, const QString& text) {
  TTab& tab = Tab(index);
  if (tab.Text == text)
    return;
  tab.Text = text;
  TabsChanged();
}

QObject* TTabControlModel::TabObject(int index) const {
  return Tab(index).Object;
}

void TTabControlModel::SetTabObject(int index, QObject* object) {
  Tab(index).Object = object;
}

bool TTabControlModel::TabVisible(int index) const {
  return Tab(index).Visible;
}

void TTabControlModel::SetTabVisible(int index, bool visible) {
  TTab& tab = Tab(index);
  if (tab.Visible == visible)
    return;
  tab.Visible = visible;
  TabsChanged();
}

bool TTabControlModel::TabEnabled(int index) const {
  return Tab(index).Enabled;
}

void TTabControlModel::SetTabEnabled(int index, bool enabled) {
  TTab& tab = Tab(index);
  if (tab.Enabled == enabled)
    return;
  tab.Enabled = enabled;
  TabsChanged();
}

int TTabControlModel::TabImageIndex(int index) const {
  return Tab(index).ImageIndex;
}

void TTabControlModel::SetTabImageIndex(int index, int imageIndex) {
  TTab& tab = Tab(index);
  if (tab.ImageIndex == imageIndex)
    return;
  tab.ImageIndex = imageIndex;
  TabsChanged();
}

int TTabControlModel::AddTab(const QString& text, QObject* object) {
  fTabs.push_back({text, object, true});
  const int index = Count() - 1;
  TabsChanged();
  if (fTabIndex < 0)
    SetTabIndex(index);
  return index;
}

void TTabControlModel::DeleteTab(int index) {
  Tab(index);
  fTabs.erase(fTabs.begin() + index);
  const bool selectedGone = fTabIndex == index;
  if (fTabIndex > index || fTabIndex >= Count())
    --fTabIndex;
  TabsChanged();
  // The selected tab is another one when its own went, even at the same index.
  if (selectedGone)
    Changed();
}

int TTabControlModel::IndexOfObject(const QObject* object) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (fTabs[size_t(i)].Object == object)
      return i;
  return -1;
}

void TTabControlModel::SetTabIndex(int index) {
  if (index < 0 || index >= Count())
    index = -1;
  if (index == fTabIndex)
    return;
  fTabIndex = index;
  TabsChanged();
  Changed();
}

bool TTabControlModel::AllowChange() const {
  return !OnChanging || OnChanging();
}

bool TTabControlModel::RequestTabIndex(int index) {
  if (index < 0 || index >= Count() || index == fTabIndex)
    return false;
  if (!AllowChange())
    return false;
  SetTabIndex(index);
  return fTabIndex == index;
}

void TTabControlModel::EndUpdate() {
  if (fUpdateCount > 0)
    --fUpdateCount;
}

void TTabControlModel::TabsChanged() {
  if (OnTabsChanged)
    OnTabsChanged();
}

void TTabControlModel::Changed() {
  if (OnChange)
    OnChange();
}
