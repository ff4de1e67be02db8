#include "Core/MainForm/zoBaseMainFormRights.h"

#include "Base/zoAccessManager.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

bool TMenuRights::Allows(const QString& menuName) const {
  if (menuName == u"AdminMenu")
    return AdminMenu;
  if (menuName == u"ClassicTableMenu")
    return ClassicTableMenu;
  if (menuName == u"TableMenu")
    return TableMenu;
  return true;
}

TMenuRights MenuRightsOf(const TAccessManager& access, bool simpleTablesMenu) {
  TMenuRights menus;
  if (access.UserRoleSafe().isEmpty())
    return menus;
  // A role file without the group decides nothing on its menu.
  const auto member = [&access](const QString& group) {
    return !access.HasGroup(group) || access.MemberOf(group);
  };
  menus.AdminMenu = member(QStringLiteral("Admins"));
  const QString classic = QStringLiteral("ClassicTableMenu");
  if (simpleTablesMenu || access.HasGroup(classic)) {
    menus.ClassicTableMenu = simpleTablesMenu || access.MemberOf(classic);
    menus.TableMenu = !menus.ClassicTableMenu;
  }
  return menus;
}

void TActionRights::Grant(const std::vector<TActionList*>& lists, const QString& role,
                          TRvsMarketTypes markets, uint32_t orderMethods) {
  fRole = role;
  fMarkets = markets;
  fOrderMethods = orderMethods;
  if (fRole.isEmpty())
    fMenus = TMenuRights();
  for (TActionList* list : lists) {
    if (!list)
      continue;
    for (int i = 0; i < list->ActionCount(); ++i) {
      auto* action = dynamic_cast<TRvsContextAction*>(list->Actions(i));
      if (!action)
        continue;
      // Without a role there is no session: neither its rules nor a role switch anything off.
      // A role decides only its own reason; what the session's rules switched off stays off.
      if (fRole.isEmpty())
        fAccess.ResetAccessible(action);
      else
        fAccess.UpdateAccessible(action, fAccess.RoleAllows(action, fRole, fMarkets, fOrderMethods),
                                 arRole);
    }
  }
}

bool TActionRights::Permitted(TBasicAction* action) const {
  if (fRole.isEmpty() || !action || !fAccess.Sensitive(action))
    return true;
  // A multi action is usable when one of its items is; the form with markets asks the items.
  // Other actions are asked without it: that form would run their update, which is this pass.
  if (dynamic_cast<TRvsMultiAction*>(action))
    return fAccess.Accessible(action, fRole, fMarkets, fOrderMethods);
  return fAccess.Accessible(action, fRole);
}

void TActionRights::Update(TContainedAction* action, bool& handled) {
  auto* custom = action ? action->AsCustomAction() : nullptr;
  if (!custom)
    return;
  if (Permitted(action)) {
    Show(*custom);
    return;
  }
  if (!fHidden.contains(action))
    fHidden.insert(action, TShown{custom->Visible(), custom->Enabled()});
  custom->SetVisible(false);
  custom->SetEnabled(false);
  handled = true;
}

void TActionRights::Show(TCustomAction& action) {
  const auto hidden = fHidden.constFind(&action);
  if (hidden == fHidden.cend())
    return;
  const TShown shown = *hidden;
  fHidden.erase(hidden);
  action.SetVisible(shown.Visible);
  // An update handler of its own decides again after this.
  action.SetEnabled(shown.Enabled);
}
