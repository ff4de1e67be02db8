/*
 * Thin wrappers over QTabBar that keep a caller's object in each tab's data. Hidden tabs still
 * count and keep their index.
 */
#include "Core/Logon/zoTabControlHelper.h"

#include <QTabBar>

int TabsCount(const QTabBar& tabs) {
  return tabs.count();
}

int AddTab(QTabBar& tabs, const QString& text, const QVariant& object) {
  const int index = tabs.addTab(text);
  // The first addTab already emits currentChanged, before the data is set.
  tabs.setTabData(index, object);
  return index;
}

void DeleteTab(QTabBar& tabs, int index) {
  // Later tabs move down by one, so indexes held for them become stale.
  tabs.removeTab(index);
}

QVariant GetTabObject(const QTabBar& tabs, int index) {
  return tabs.tabData(index);
}

void SetTabObject(QTabBar& tabs, int index, const QVariant& object) {
  tabs.setTabData(index, object);
}

QString GetTabText(const QTabBar& tabs, int index) {
  return tabs.tabText(index);
}

void SetTabText(QTabBar& tabs, int index, const QString& text) {
  tabs.setTabText(index, text);
}

bool TabVisible(const QTabBar& tabs, int index) {
  return tabs.isTabVisible(index);
}

void SetTabVisible(QTabBar& tabs, int index, bool visible) {
  tabs.setTabVisible(index, visible);
}
