#include "Currency/fqMainFormSessionView.h"

#include "Core/MainForm/zoBaseMainFormView.h"
#include "Currency/fqMainForm.h"
#include "Platform/Ui/ActionLink.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace {

void ShowChrome(TfmBaseMainView& view, const TSessionChrome& chrome) {
  const std::pair<const char*, bool> bars[] = {
      {"ActionsToolbar", chrome.ActionsToolbar},
      {"ExchangeTablesToolbar", chrome.ExchangeTablesToolbar},
      {"FirmTablesToolbar", chrome.FirmTablesToolbar},
      {"AdminActionsToolbar", chrome.AdminActionsToolbar},
      {"BankAccFilterToolbar", chrome.BankAccFilterToolbar}};
  for (QToolBar* bar : view.CatalogueToolbars())
    for (const auto& [name, shown] : bars)
      if (bar->objectName() == QLatin1String(name))
        bar->setVisible(shown);
  // The desktop takes its new size now, not on the next turn of the event loop: a desktop
  // loaded right after is laid out in the room that is left.
  if (QLayout* layout = view.layout())
    layout->activate();
  // The entries of the action menu only: the actions themselves stay where else they are.
  const std::pair<const char*, bool> entries[] = {{"SendMsg", chrome.SendMsgItem},
                                                  {"OrderPacket", chrome.OrderPacketItem}};
  for (QMenu* menu : view.menuBar()->findChildren<QMenu*>(QStringLiteral("ActionMenu")))
    for (QAction* entry : menu->actions())
      if (const ActionLink* link = ActionLink::Of(entry))
        if (const TCustomAction* action = link->CustomAction())
          for (const auto& [name, shown] : entries)
            if (action->Name() == QLatin1String(name))
              entry->setVisible(shown);
}

} // namespace

void FollowSessionChrome(TfmBaseMainView& view, TfmMain& core) {
  const QPointer<TfmBaseMainView> guard(&view);
  core.OnSessionChrome = [guard](const TSessionChrome& chrome) {
    if (guard && chrome.SessionOpen)
      ShowChrome(*guard, chrome);
  };
}
