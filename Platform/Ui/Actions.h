#pragma once
// The action lists of each window and frame, and the one way every action runs from the
// window layers (menus, tool bars, short cuts), with a hook that hears of each execution.
//
// A context is the widget that owns action lists: a frame, a window, or nullptr for the
// application. A context's lists stay in the order they were registered; a list leaves when
// it is unregistered, destroyed, or its context is destroyed.

#include "Platform/Rtl/ActionList.h"

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// Runs the action and, when it ran (an enabled custom action, or one with a handler), the
// executed hook. Returns whether it ran.
bool ExecuteAction(TBasicAction& action);

using TActionExecutedHook = std::function<void(TBasicAction& action)>;
// Installs the hook and returns the one it replaces.
TActionExecutedHook SetActionExecutedHook(TActionExecutedHook hook);

void RegisterActionList(QObject* context, TActionList* list);
void UnregisterActionList(QObject* context, TActionList* list);
// The context's lists in registration order.
std::vector<TActionList*> ActionListsOf(const QObject* context);
// The same without a copy, for the hot paths; nullptr when the widget owns none. Valid until
// the context's lists change: walk it by index.
const std::vector<TActionList*>* FindActionLists(const QObject* context);
// A count that changes whenever a list or context comes or goes: a walk over the lists holds
// on to what FindActionLists answered while it stays.
uint64_t ActionListsVersion();
// Whether the widget owns action lists.
bool IsActionContext(const QObject* context);
// Every context with lists, the application's (nullptr) included when it has any; in the
// order their first lists were registered.
std::vector<QObject*> ActionContexts();
// The same without a copy; valid until a context comes or goes.
const std::vector<const QObject*>& ActionContextOrder();
