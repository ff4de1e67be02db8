#pragma once
// IMenuItemNode over Qt's menus: a QMenu is a container of its actions, an action with a menu
// is a submenu item. An action that is neither a separator nor a submenu runs a command, and
// updating it asks its owner to refresh it through TTarvoMenuNode::OnUpdateAction.

#include "libraries/TarvoControls/Source/zoMenuUtils.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

class TTarvoMenuNode : public IMenuItemNode {
 public:
  explicit TTarvoMenuNode(QMenu* menu);
  explicit TTarvoMenuNode(QAction* action);
  ~TTarvoMenuNode() override;

  int Count() const override;
  IMenuItemNode& Item(int index) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  bool IsSeparator() const override;
  bool IsSubmenu() const override;
  bool HasAction() const override;
  void UpdateAction() override;

  // Called for every command action the routines update; by default nothing.
  static std::function<void(QAction&)>& OnUpdateAction();

 private:
  QMenu* Menu() const;

  QPointer<QMenu> fMenu;
  QPointer<QAction> fAction;
  std::vector<std::unique_ptr<TTarvoMenuNode>> fItems;
};
