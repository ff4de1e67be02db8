#pragma once
// Finding the running main window's commands as a trader sees them: its menus by name and
// their entries by caption, or the menu entry of a catalogue action.

#include "Core/MainForm/zoBaseMainFormView.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Platform/Ui/Actions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>

namespace tt_test {

// The top-level menu of the menu bar whose object name is `name`.
inline QMenu* TopMenu(TfmBaseMainView& view, const QString& name) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == name)
      return top->menu();
  return nullptr;
}

// The entry of `menu` that shows `caption`, as the menu shows it after its update.
inline QAction* MenuEntry(QMenu* menu, const QString& caption) {
  if (!menu)
    return nullptr;
  ActionUpdater::UpdateMenu(menu);
  for (QAction* entry : menu->actions())
    if (entry->text() == caption)
      return entry;
  return nullptr;
}

// The menu entry, anywhere among the window's menus, of the catalogue action `name`.
inline QAction* CatalogueMenuEntry(QWidget& view, const QString& name) {
  for (QAction* entry : view.findChildren<QAction*>())
    if (const ActionLink* link = ActionLink::Of(entry))
      if (link->CustomAction() && link->CustomAction()->Name() == name &&
          qobject_cast<QMenu*>(entry->parent()))
        return entry;
  return nullptr;
}

} // namespace tt_test
