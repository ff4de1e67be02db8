/*
 * Records which action lists belong to which widget and runs actions for the window layers. The
 * free functions are thin fronts for one registry, which maps a context to its lists and keeps the
 * contexts in order of first registration. Entries leave by explicit removal, by destruction of a
 * list or by destruction of the context, and each route moves the version so that a walker knows
 * to fetch its pointer again.
 */
#include "Platform/Ui/Actions.h"

#include <QObject>
#include <algorithm>
#include <unordered_map>

namespace {

TActionExecutedHook& ExecutedHook() {
  static TActionExecutedHook hook;
  return hook;
}

// The registry of contexts. It watches the lists it holds through free notification, so a
// destroyed list leaves every context at once.
class TActionListRegistry : public TComponent {
 public:
  struct TContext {
    std::vector<TActionList*> Lists;
    QMetaObject::Connection Watch;
  };

  // Meant to be compared for difference only: one call can raise it more than once, and
  // registering a list twice raises it though nothing changed.
  uint64_t Version = 0;

  void Register(QObject* context, TActionList* list) {
    ++Version;
    auto found = fContexts.find(context);
    if (found == fContexts.end()) {
      found = fContexts.emplace(context, TContext()).first;
      fOrder.push_back(context);
      // The null context has no destroyed signal to watch, so it leaves only when its last list
      // does.
      if (context != nullptr)
        found->second.Watch =
            QObject::connect(context, &QObject::destroyed, [this, context] { Forget(context); });
    }
    auto& lists = found->second.Lists;
    if (std::find(lists.begin(), lists.end(), list) == lists.end())
      lists.push_back(list);
    FreeNotification(list);
  }

  void Unregister(const QObject* context, TActionList* list) {
    ++Version;
    const auto found = fContexts.find(context);
    if (found == fContexts.end())
      return;
    auto& lists = found->second.Lists;
    lists.erase(std::remove(lists.begin(), lists.end(), list), lists.end());
    if (lists.empty())
      Forget(context);
    // One list may belong to several contexts, so the notification is given up only when no
    // context holds the list any longer.
    if (!Holds(list))
      RemoveFreeNotification(list);
  }

  const TContext* Find(const QObject* context) const {
    const auto found = fContexts.find(context);
    return found == fContexts.end() ? nullptr : &found->second;
  }

  const std::vector<const QObject*>& Order() const { return fOrder; }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove)
      return;
    ++Version;
    // Only the pointer is compared: the list is being destroyed.
    std::vector<const QObject*> emptied;
    // Forget erases from the map being walked here, so emptied contexts are collected first and
    // dropped after the loop.
    for (auto& [context, entry] : fContexts) {
      auto& lists = entry.Lists;
      lists.erase(std::remove(lists.begin(), lists.end(), component), lists.end());
      if (lists.empty())
        emptied.push_back(context);
    }
    for (const QObject* context : emptied)
      Forget(context);
  }

 private:
  bool Holds(const TActionList* list) const {
    return std::any_of(fContexts.begin(), fContexts.end(), [list](const auto& entry) {
      const auto& lists = entry.second.Lists;
      return std::find(lists.begin(), lists.end(), list) != lists.end();
    });
  }

  void Forget(const QObject* context) {
    ++Version;
    const auto found = fContexts.find(context);
    if (found == fContexts.end())
      return;
    QObject::disconnect(found->second.Watch);
    // Erasing the entry destroys its vector, hence the copy. The erase has to come before Holds,
    // which would otherwise find each list in the very entry that is leaving and keep its
    // notification.
    const std::vector<TActionList*> lists = found->second.Lists;
    fContexts.erase(found);
    fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), context), fOrder.end());
    for (TActionList* list : lists)
      if (!Holds(list))
        RemoveFreeNotification(list);
  }

  std::unordered_map<const QObject*, TContext> fContexts;
  std::vector<const QObject*> fOrder;
};

TActionListRegistry& Registry() {
  // Never destroyed: lists and widgets that outlive main() must find it.
  static auto* registry = new TActionListRegistry;
  return *registry;
}

} // namespace

bool ExecuteAction(TBasicAction& action) {
  if (!action.Execute())
    return false;
  // A copy: the hook may replace itself.
  if (const TActionExecutedHook hook = ExecutedHook())
    hook(action);
  return true;
}

// An empty hook switches the reporting off, since ExecuteAction tests it before the call.
TActionExecutedHook SetActionExecutedHook(TActionExecutedHook hook) {
  return std::exchange(ExecutedHook(), std::move(hook));
}

void RegisterActionList(QObject* context, TActionList* list) {
  check(list != nullptr, "RegisterActionList: no list");
  Registry().Register(context, list);
}

void UnregisterActionList(QObject* context, TActionList* list) {
  Registry().Unregister(context, list);
}

std::vector<TActionList*> ActionListsOf(const QObject* context) {
  const auto* found = Registry().Find(context);
  return found ? found->Lists : std::vector<TActionList*>();
}

const std::vector<TActionList*>* FindActionLists(const QObject* context) {
  const auto* found = Registry().Find(context);
  return found ? &found->Lists : nullptr;
}

uint64_t ActionListsVersion() {
  return Registry().Version;
}

// An entry lasts only while it has lists, because the last list to leave takes the entry with it;
// finding one is therefore enough.
bool IsActionContext(const QObject* context) {
  return Registry().Find(context) != nullptr;
}

std::vector<QObject*> ActionContexts() {
  std::vector<QObject*> contexts;
  for (const QObject* context : Registry().Order())
    contexts.push_back(const_cast<QObject*>(context));
  return contexts;
}

const std::vector<const QObject*>& ActionContextOrder() {
  return Registry().Order();
}
