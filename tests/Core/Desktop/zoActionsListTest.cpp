// "Actions.xml" written into a temporary folder and read back: the context actions only, in
// name order whatever the case, their roles in role order or "*", and the messages of a
// written and of a failed file.

#include "Core/Desktop/zoActionsList.h"

#include "Platform/Rtl/ActionList.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Checks the text made from a set of roles, then saves two action lists and parses the written
// file back. Actions from both lists end up in one sorted sequence, and the plain TCustomAction
// among them is left out. The saving code shows a message on success and on failure, so an answer
// is queued in the scripted dialogs before each save.
TEST(ActionsList, RolesInRoleOrderOrAStar) {
  struct Case {
    std::vector<TRvsActionRole> roles;
    const char* text;
  };
  // The roles are given out of order on purpose: the text must follow the order of the roles, not
  // that of Include(). An empty set gives the star.
  const Case cases[] = {
      {{}, "*"},
      {{apTrader, apFirmManager}, "FirmManager,Trader"},
      {{apFfmsInspector, apTechAdmin, apClearingAdmin}, "TechAdmin,ClearAdmin,FsfrInspect"},
  };
  for (const Case& c : cases) {
    TRvsActionRoles roles;
    for (TRvsActionRole role : c.roles)
      roles.Include(role);
    EXPECT_EQ(ActionRolesText(roles), QString::fromLatin1(c.text));
  }
}

TEST(ActionsList, ContextActionsOnlyInNameOrderWrittenAndReadBack) {
  // Declared before the actions, so that the actions are destroyed first, while their lists still
  // exist.
  TActionList main;
  TActionList module;
  auto add = [](TActionList& list, TCustomAction* action, const char* name, const char* caption) {
    action->SetName(QString::fromLatin1(name));
    action->SetCaption(QString::fromUtf8(caption));
    action->SetActionList(&list);
    return action;
  };
  TRvsContextAction orders;
  add(main, &orders, "orders", "Orders");
  TRvsActionRoles traderRoles;
  traderRoles.Include(apTrader).Include(apFirmManager);
  orders.SetRoles(traderRoles);
  TCustomAction preferences;
  add(main, &preferences, "Preferences", "Preferences...");
  TRvsContextAction bids;
  add(module, &bids, "Bids", "Заявки");
  TRvsContextAction zap;
  add(module, &zap, "ZAP", "Zap");

  tt_test::TempFolder folder;
  const QString path = QString::fromStdString(folder.Path());
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Список успешно сохранён."));
  // The null entry stands for a list that is absent and must be passed over.
  ASSERT_TRUE(SaveActionsList(QStringLiteral("Trade Terminal"), {&main, &module, nullptr}, path));
  const TXmlDocument read = TXmlDocument::LoadFromFile(QDir(path).filePath("Actions.xml"));
  const TXmlNode root = read.DocumentElement();
  EXPECT_EQ(root.Name(), QStringLiteral("Actions"));
  EXPECT_EQ(root.Attribute(QStringLiteral("Product")), QStringLiteral("Trade Terminal"));
  QStringList rows;
  for (const TXmlNode& action : root.Children(QStringLiteral("Action")))
    rows << action.Attribute("Code") + u'|' + action.Attribute("Description") + u'|' +
                action.Attribute("RvsRoles");
  // "orders" comes between "Bids" and "ZAP" only if case is ignored; by character code the capital
  // Z would go before the small o.
  EXPECT_EQ(rows, QStringList({"Bids|Заявки|*", "orders|Orders|FirmManager,Trader", "ZAP|Zap|*"}));
  QFile raw(QDir(path).filePath("Actions.xml"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // The XML declaration on the first line names the encoding, and the Cyrillic caption above came
  // back intact through it.
  EXPECT_TRUE(raw.readLine().contains("windows-1251"));

  dialogs.Answer(mrOk, QStringLiteral("Не удалось сохранить файл Actions.xml."));
  // The folder does not exist and is not created, so the save reports the failure and returns
  // false instead of throwing.
  EXPECT_FALSE(
      SaveActionsList(QStringLiteral("x"), {&main}, path + QStringLiteral("/missing/dir")));
  // One message for each of the two saves.
  EXPECT_EQ(dialogs.Questions().size(), 2U);
}

} // namespace
