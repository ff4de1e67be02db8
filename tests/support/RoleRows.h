#pragma once
// What a role file's row of an action of a main-window catalogue must allow: the roles of the
// file that each action role stands for, and a check of one action's row against the roles
// the catalogue gives it.

#include "Base/zoAccessManager.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tt_test {

// The roles of the file that each action role stands for.
inline const QMap<TRvsActionRole, QStringList>& RoleFileNames() {
  static const QMap<TRvsActionRole, QStringList> kRoleNames = {
      {apTechAdmin, {"TechAdmin"}},
      {apMakler, {"Makler"}},
      {apClearingAdmin, {"ClearAdmin"}},
      {apRegMakler, {"RegMakler"}},
      {apCentralBank, {"CentralBank"}},
      {apFirmManager, {"FirmManager"}},
      {apTrader, {"Trader", "FirmAdmin", "GroupManager", "UserTrdAcc"}},
      {apInvestor, {"Investor"}},
      {apClearingManager, {"ClearManager"}},
      {apMarketWatch, {"ObserverExch"}},
  };
  return kRoleNames;
}

// The file lists the action `name` and allows it to exactly the enabled roles whose target one
// of the action's roles stands for; an action without roles (a plain action has none) is open
// to every enabled role.
inline void ExpectRoleRow(const TAccessManager& access, const QString& name,
                          const TBasicAction* action) {
  ASSERT_TRUE(access.IsListed(name));
  const auto* context = dynamic_cast<const TRvsContextAction*>(action);
  const TRvsActionRoles roles = context ? context->Roles() : TRvsActionRoles{};
  QSet<QString> allowed;
  for (auto it = RoleFileNames().cbegin(); it != RoleFileNames().cend(); ++it)
    if (roles.Contains(it.key()))
      for (const QString& role : it.value())
        allowed << role;
  for (int r = 0; r < access.Roles().Count(); ++r) {
    const TUserRole& role = access.Roles().GetItem(r);
    const bool expected =
        role.Enabled && (roles.Empty() || allowed.contains(access.TargetOf(role.Name)));
    EXPECT_EQ(access.ListedActionAllows(name, role.Name), expected) << role.Name.toStdString();
  }
}

} // namespace tt_test
