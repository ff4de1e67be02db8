#pragma once
// Helpers over a tab bar whose tabs each carry an object of their own (in the tab's data).

#include <QString>
#include <QVariant>

class QTabBar;

int TabsCount(const QTabBar& tabs);
// Appends a tab with `text` carrying `object`; its index.
int AddTab(QTabBar& tabs, const QString& text, const QVariant& object);
void DeleteTab(QTabBar& tabs, int index);
QVariant GetTabObject(const QTabBar& tabs, int index);
void SetTabObject(QTabBar& tabs, int index, const QVariant& object);
QString GetTabText(const QTabBar& tabs, int index);
void SetTabText(QTabBar& tabs, int index, const QString& text);
bool TabVisible(const QTabBar& tabs, int index);
void SetTabVisible(QTabBar& tabs, int index, bool visible);
