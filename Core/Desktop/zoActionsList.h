#pragma once
// "Actions.xml": the catalogue of the context actions, for the administrators who assign
// actions to roles. Root "Actions" with the product's name; one "Action" per context action,
// in the order of their component names (letter case ignored), with its code, caption and
// role names ("*" for an action open to every role). Plain actions are not listed.

#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QString>
#include <vector>

class TActionList;

// The role names of the set in role order, joined by ","; "*" for the empty set.
QString ActionRolesText(TRvsActionRoles roles);

TXmlDocument MakeActionsDocument(const QString& product, const std::vector<TActionList*>& lists);

// Writes "Actions.xml" into `folder` and tells the user whether it was written; false when
// it could not be.
bool SaveActionsList(const QString& product, const std::vector<TActionList*>& lists,
                     const QString& folder);
