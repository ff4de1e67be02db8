/*
 * Tab operations take the bar and an index, and the object linked to a tab travels in the tab's
 * data as a guarded pointer that SetTabObject wraps and GetTabObject unwraps.
 */
#include "libraries/TarvoControls/Source/zoTabControlHelper.h"

#include <QObject>
#include <QPointer>
#include <QTabBar>
#include <QVariant>

// A guarded pointer in the tab's data: an object that went without removing its tab reads
// as none instead of a dangling address.
using TTabObjectRef = QPointer<QObject>;
// Lets QVariant carry the guarded pointer.
Q_DECLARE_METATYPE(TTabObjectRef)

int TTabControlHelper::TabsCount(const QTabBar& tabs) {
  return tabs.count();
}

int TTabControlHelper::AddTab(QTabBar& tabs, const QString& text, QObject* object) {
  const int index = tabs.addTab(text);
  SetTabObject(tabs, index, object);
  return index;
}

void TTabControlHelper::DeleteTab(QTabBar& tabs, int index) {
  tabs.removeTab(index);
}

QObject* TTabControlHelper::GetTabObject(const QTabBar& tabs, int index) {
  const QVariant data = tabs.tabData(index);
  // An index out of range or a tab without data gives an invalid variant, which fails the
  // conversion test.
  return data.canConvert<TTabObjectRef>() ? data.value<TTabObjectRef>().data() : nullptr;
}

void TTabControlHelper::SetTabObject(QTabBar& tabs, int index, QObject* object) {
  tabs.setTabData(index, QVariant::fromValue(TTabObjectRef(object)));
}

QString TTabControlHelper::GetTabText(const QTabBar& tabs, int index) {
  return tabs.tabText(index);
}

void TTabControlHelper::SetTabText(QTabBar& tabs, int index, const QString& text) {
  tabs.setTabText(index, text);
}

bool TTabItemHelper::TabVisible() const {
  // The index is fixed at construction: after tab 0 is removed, a helper for index 2 addresses the
  // former tab 3.
  return fTabs.isTabVisible(fIndex);
}

void TTabItemHelper::SetTabVisible(bool visible) {
  fTabs.setTabVisible(fIndex, visible);
}
