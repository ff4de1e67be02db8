/*
 * Presents Qt menus as a tree of nodes, each wrapping either a QMenu or a QAction. Both are held
 * through QPointer, so a node whose Qt object has been destroyed answers as empty and invisible
 * instead of touching freed memory. Child nodes are made on demand by Item and owned by their
 * parent.
 */
#include "libraries/TarvoControls/Source/TarvoMenuNodes.h"

#include <QAction>
#include <QMenu>

TTarvoMenuNode::TTarvoMenuNode(QMenu* menu) : fMenu(menu) {}

TTarvoMenuNode::TTarvoMenuNode(QAction* action) : fAction(action) {}

TTarvoMenuNode::~TTarvoMenuNode() = default;

QMenu* TTarvoMenuNode::Menu() const {
  return fAction != nullptr ? fAction->menu() : fMenu.data();
}

int TTarvoMenuNode::Count() const {
  const QMenu* menu = Menu();
  return menu != nullptr ? int(menu->actions().size()) : 0;
}

IMenuItemNode& TTarvoMenuNode::Item(int index) {
  // The index must be below Count(), which also rules out a node without a menu. Children are
  // matched by action, not by position, so inserting menu entries does not mix up existing nodes.
  QAction* action = Menu()->actions().at(index);
  // Nodes are made on first use and kept for the node's life (the routines hold references
  // to them during one pass).
  for (const auto& item : fItems)
    if (item->fAction == action)
      return *item;
  fItems.push_back(std::make_unique<TTarvoMenuNode>(action));
  return *fItems.back();
}

bool TTarvoMenuNode::Visible() const {
  if (fAction != nullptr)
    return fAction->isVisible();
  return fMenu != nullptr && fMenu->menuAction()->isVisible();
}

void TTarvoMenuNode::SetVisible(bool visible) {
  if (fAction != nullptr)
    fAction->setVisible(visible);
  else if (fMenu != nullptr)
    fMenu->menuAction()->setVisible(visible);
}

bool TTarvoMenuNode::IsSeparator() const {
  return fAction != nullptr && (fAction->isSeparator() || fAction->text() == QLatin1String("-"));
}

bool TTarvoMenuNode::IsSubmenu() const {
  return fMenu != nullptr || (fAction != nullptr && fAction->menu() != nullptr);
}

bool TTarvoMenuNode::HasAction() const {
  return fAction != nullptr && !IsSeparator() && fAction->menu() == nullptr;
}

void TTarvoMenuNode::UpdateAction() {
  if (fAction != nullptr && OnUpdateAction())
    OnUpdateAction()(*fAction);
}

std::function<void(QAction&)>& TTarvoMenuNode::OnUpdateAction() {
  // One handler serves all nodes; callers install it by assigning through the returned reference.
  static std::function<void(QAction&)> handler;
  return handler;
}
