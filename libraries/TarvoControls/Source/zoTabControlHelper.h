#pragma once
// What the dialogs ask of a tab control beyond Qt's tab bar: a count, tab texts by index,
// and an object kept with each tab (in the tab's data, not owned: its owner removes the tab
// before the object goes). TTabItemHelper is one tab of a bar.

#include <QString>

class QObject;
class QTabBar;

class TTabControlHelper {
 public:
  static int TabsCount(const QTabBar& tabs);
  // A new last tab with the text and the object; its index.
  static int AddTab(QTabBar& tabs, const QString& text, QObject* object);
  static void DeleteTab(QTabBar& tabs, int index);
  // The object kept with the tab; none for a tab without one or an index out of range.
  static QObject* GetTabObject(const QTabBar& tabs, int index);
  static void SetTabObject(QTabBar& tabs, int index, QObject* object);
  static QString GetTabText(const QTabBar& tabs, int index);
  static void SetTabText(QTabBar& tabs, int index, const QString& text);
};

class TTabItemHelper {
 public:
  TTabItemHelper(QTabBar& tabs, int index) : fTabs(tabs), fIndex(index) {}
  bool TabVisible() const;
  void SetTabVisible(bool visible);

 private:
  QTabBar& fTabs;
  int fIndex;
};
