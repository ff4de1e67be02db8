#pragma once
// What the user's rights make of the main window's actions. The access manager decides per
// action for the logged-on user's role; this applies its verdicts: a table action the role may
// not use, or whose market the session lacks, is switched off for the role's reason (the
// access manager keeps the session's own reason apart and combines the two), and in every
// update pass of an action list an action the role may not use is hidden and disabled before
// its own update handler runs (which then does not run). An action given back to the role
// gets back the visibility and enabled state it had before it was hidden.
//
// Without a user role (no session) nothing is hidden: the window offers what it offers before
// a logon. Actions the role file does not list and that are no table or multi actions are
// never touched. GUI thread only.

#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

class TAccessManager;

// The main menus that the role decides on beyond their entries: the administration menu is
// for members of the role group "Admins", and members of "ClassicTableMenu" get the classic
// table menu in place of the table menu. Without a role every menu is offered.
struct TMenuRights {
  bool AdminMenu = true;
  bool ClassicTableMenu = true;
  bool TableMenu = true;

  // Whether the menu of that name (AdminMenu, ClassicTableMenu, TableMenu) may show; true for
  // any other menu.
  bool Allows(const QString& menuName) const;
};

// The menu rights of the access manager's current user. The classic table menu replaces the
// table menu also when the profile asks for it (`simpleTablesMenu`, the profile's
// "SimpleTablesMenu").
TMenuRights MenuRightsOf(const TAccessManager& access, bool simpleTablesMenu = false);

class TActionRights {
 public:
  explicit TActionRights(TAccessManager& access) : fAccess(access) {}

  // Takes the role, markets and order methods the verdicts are for and sets the role's reason
  // on the table actions of `lists`: off for those the role may not use, on for the others.
  // What the session's own rules switched off stays off. An empty role gives every action of
  // the lists back, whatever switched it off.
  void Grant(const std::vector<TActionList*>& lists, const QString& role, TRvsMarketTypes markets,
             uint32_t orderMethods);
  // The update pass of `action`: hidden and disabled (handled) when the role may not use it;
  // its visibility back when the role may use it again.
  void Update(TContainedAction* action, bool& handled);
  // Whether the current role may use the action (true without a role).
  bool Permitted(TBasicAction* action) const;
  const QString& Role() const { return fRole; }
  // The main menus' rights for the role of the last Grant.
  const TMenuRights& Menus() const { return fMenus; }
  void SetMenus(const TMenuRights& menus) { fMenus = menus; }
  // The actions go (a catalogue replaced): what was remembered of them is dropped.
  void Forget() { fHidden.clear(); }

 private:
  void Show(TCustomAction& action);

  TAccessManager& fAccess;
  QString fRole;
  TRvsMarketTypes fMarkets = 0;
  uint32_t fOrderMethods = 0;
  TMenuRights fMenus;
  struct TShown {
    bool Visible = true;
    bool Enabled = true;
  };
  // The actions hidden by the rights, with the state each had before.
  QHash<const TBasicAction*, TShown> fHidden;
};
