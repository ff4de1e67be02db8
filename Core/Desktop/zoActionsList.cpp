/*
 * Collects the context actions of several action lists into one XML document and saves it to a
 * folder. SaveActionsList builds the document through MakeActionsDocument, which gets the role
 * attribute's text from ActionRolesText. The outcome reaches the user as a dialog and the caller
 * as a bool.
 */
#include "Core/Desktop/zoActionsList.h"

#include "Base/TaskDialogs.h"
#include "Platform/Rtl/ActionList.h"

#include <QDir>
#include <QLoggingCategory>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcActions, "tradeterm.actions")

// In the order of TRvsActionRole.
const char* const kRoleNames[] = {
    "TechAdmin",   "Makler",      "ClearAdmin",  "RegMakler",    "CentralBank",
    "FirmManager", "Trader",      "Investor",    "ClearManager", "SuperUser",
    "RiskManager", "MarketWatch", "FsfrInspect",
};
// Ties the number of names to the last role's ordinal. It cannot notice two names in the wrong
// order, so a new name must go at its role's position.
static_assert(std::size(kRoleNames) == size_t(apFfmsInspector) + 1);

} // namespace

// The table index serves as the role's ordinal: a set holding ordinals 6 and 1 gives
// "Makler,Trader", whatever order they were added in.
QString ActionRolesText(TRvsActionRoles roles) {
  QStringList names;
  for (size_t role = 0; role < std::size(kRoleNames); ++role)
    if (roles.Contains(TRvsActionRole(role)))
      names << QString::fromLatin1(kRoleNames[role]);
  return names.isEmpty() ? QStringLiteral("*") : names.join(u',');
}

TXmlDocument MakeActionsDocument(const QString& product, const std::vector<TActionList*>& lists) {
  std::vector<const TRvsContextAction*> actions;
  for (const TActionList* list : lists) {
    if (!list)
      continue;
    for (int i = 0; i < list->ActionCount(); ++i)
      if (const auto* action = dynamic_cast<const TRvsContextAction*>(list->Actions(i)))
        actions.push_back(action);
  }
  // Stable, so actions whose codes differ only in letter case keep the order of the lists.
  std::stable_sort(actions.begin(), actions.end(), [](const auto* left, const auto* right) {
    return left->Code().compare(right->Code(), Qt::CaseInsensitive) < 0;
  });
  TXmlDocument document(QStringLiteral("Actions"));
  TXmlNode root = document.DocumentElement();
  root.SetAttribute(QStringLiteral("Product"), product);
  for (const TRvsContextAction* action : actions) {
    TXmlNode element = root.AppendChild(QStringLiteral("Action"));
    element.SetAttribute(QStringLiteral("Code"), action->Code());
    element.SetAttribute(QStringLiteral("Description"), action->Caption());
    element.SetAttribute(QStringLiteral("RvsRoles"), ActionRolesText(action->Roles()));
  }
  return document;
}

bool SaveActionsList(const QString& product, const std::vector<TActionList*>& lists,
                     const QString& folder) {
  // Built outside the try block: a failure here goes to the caller and is not reported as a failed
  // write.
  const TXmlDocument document = MakeActionsDocument(product, lists);
  try {
    document.SaveToFile(QDir(folder).filePath(QStringLiteral("Actions.xml")));
  } catch (const Exception& error) {
    qCWarning(lcActions) << "Actions.xml not written:" << error.Message();
    TaskMessageDlg(QStringLiteral("Не удалось сохранить файл Actions.xml."), zoError, {mrOk});
    return false;
  }
  TaskMessageDlg(QStringLiteral("Список успешно сохранён."), zoInformation, {mrOk});
  return true;
}
