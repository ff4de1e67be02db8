/*
 * Delivers broadcast messages to the registered listeners one after another and keeps the caller's
 * vector of action lists in step with the registrations. Each registration is an entry with a
 * serial number, a weak lifetime token and, for components, free notifications, because an entry
 * can vanish by withdrawal, destruction or failure, even in the middle of a delivery. Modules use
 * the data handler message to attach observers to tables, and the action searches run over the
 * modules registered here.
 */
#include "Core/Session/zoBroadcastManager.h"

#include "Base/zoPostMessage.h"
#include "Core/Session/zoBaseActions.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by the ordinal of TBroadcastingReason, so the order must follow the enum: irSetupOptions
// is 5 and takes the sixth name. Too few names would still compile and leave null pointers at the
// end.
constexpr std::array<const char*, kBroadcastingReasonCount> kReasonNames = {
    "irUnknown",
    "irFormCreate",
    "irFormDestroy",
    "irSetupSignals",
    "irLoadSignalTables",
    "irSetupOptions",
    "irTarvoSessionOpened",
    "irTarvoSessionClosed",
    "irAfterSessionClosed",
    "irPrepareDrawing",
    "irInitializeDataHandlers",
    "irGetOrderPackets",
    "irRegisterRelations",
    "irSettingsExecute",
    "irSettingsChanged",
    "irEnumOrderTypes",
    "irTarvoSessionTimer",
    "irProfileValuesLoad",
    "irProfileValuesSave",
    "irTarvoStoreCreated",
    "irTarvoStoreDestroyed",
    "irTarvoSessionOnline",
    "irSessionUIDChange",
    "irGrantActionPermissions",
    "irProfileCreated",
    "irExecuteAction",
    "irActionEnabled",
};

// Looks at direct components only, not at what they own in turn; with duplicate codes the lowest
// index wins.
TRvsContextAction* OwnContextAction(TComponent* owner, const QString& code) {
  if (!owner)
    return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    if (auto* action = dynamic_cast<TRvsContextAction*>(owner->Components(i)))
      if (SameIdentifier(action->Code(), code))
        return action;
  }
  return nullptr;
}

// The observer that forwards the confirmed row changes of a table to a module's handler.
// The refresher is kept for the table's owner, which announces its refreshes itself.
class TTableHandler : public IRvsObserver {
 public:
  TTableHandler(TUpdateEvent handler, TRefreshEvent refresher)
      : fHandler(std::move(handler)), fRefresher(std::move(refresher)) {}

  void RecordEvent(TRvsTable* table, const TNotification& event) override {
    if (!fHandler || event.Sender->Sphere() != spData)
      return;
    // An insert is reported by the record collection with the new row as target, an update by the
    // row itself, whose owner is the collection. These comparisons are what justifies the casts to
    // TRvsRecord.
    if (event.Action == acConfirmInsert && event.Sender == table->Records())
      fHandler(static_cast<TRvsRecord*>(event.Target));
    else if (event.Action == acConfirmUpdate && event.Sender->Owner() == table->Records())
      fHandler(static_cast<TRvsRecord*>(event.Sender));
  }

  const TRefreshEvent& Refresher() const { return fRefresher; }

 private:
  TUpdateEvent fHandler;
  TRefreshEvent fRefresher;
};

// The same with the moment of each insert and update: prepared (before) and confirmed
// (after).
class TRowTableHandler : public IRvsObserver {
 public:
  TRowTableHandler(TRowUpdateEvent handler, TRefreshEvent refresher)
      : fHandler(std::move(handler)), fRefresher(std::move(refresher)) {}

  void RecordEvent(TRvsTable* table, const TNotification& event) override {
    if (!fHandler || event.Sender->Sphere() != spData)
      return;
    const bool listed = event.Sender == table->Records();
    const bool updated = event.Sender->Owner() == table->Records();
    // A change announced by both a prepare and a confirm event reaches the handler twice, first
    // with umBefore and then with umAfter. This observer never passes umCache.
    switch (event.Action) {
    case acPrepareInsert:
    case acConfirmInsert:
      if (listed)
        fHandler(static_cast<TRvsRecord*>(event.Target), urInsert,
                 event.Action == acPrepareInsert ? umBefore : umAfter);
      break;
    case acPrepareUpdate:
    case acConfirmUpdate:
      if (updated)
        fHandler(static_cast<TRvsRecord*>(event.Sender), urUpdate,
                 event.Action == acPrepareUpdate ? umBefore : umAfter);
      break;
    default:
      break;
    }
  }

  const TRefreshEvent& Refresher() const { return fRefresher; }

 private:
  TRowUpdateEvent fHandler;
  TRefreshEvent fRefresher;
};

} // namespace

QString BroadcastingReasonName(TBroadcastingReason reason) {
  if (size_t(reason) >= kReasonNames.size())
    return {};
  return QString::fromLatin1(kReasonNames[size_t(reason)]);
}

TActionList* IBroadcastListener::GetListenerActions() {
  TComponent* component = GetComponent();
  if (!component)
    return nullptr;
  return dynamic_cast<TActionList*>(component->FindComponent(QStringLiteral("Actions")));
}

TRvsTable* TInitializeDataHandlersBroadcast::HandledTable(TRvsBrowseAction* action) const {
  if (!action || !fManager)
    return nullptr;
  if (fActionAccessible && !fActionAccessible(action))
    return nullptr;
  // The facade's names carry the session's code before a colon; the action's store names it.
  const QString name =
      action->Store().isEmpty() ? action->Table() : action->Store() + u':' + action->Table();
  try {
    // FindTable tests for the table before FindRvsTable is asked for it. An action with store X
    // and table Orders is looked up as X:Orders.
    if (!fManager->FindTable(name))
      return nullptr;
    return fManager->FindRvsTable(name);
  } catch (const Exception&) {
    return nullptr; // a store the facade does not serve
  }
}

// Each call makes a new observer, so adding the same action twice attaches two of them to the
// table.
void TInitializeDataHandlersBroadcast::AddTableHandler(TRvsBrowseAction* action,
                                                       const TUpdateEvent& handler,
                                                       const TRefreshEvent& refresher) {
  if (TRvsTable* table = HandledTable(action))
    table->AppendObserver(
        InterfacePtr<IRvsObserver>(MakeInterface<TTableHandler>(handler, refresher)));
}

void TInitializeDataHandlersBroadcast::AddTableHandler(TRvsBrowseAction* action,
                                                       const TRowUpdateEvent& handler,
                                                       const TRefreshEvent& refresher) {
  if (TRvsTable* table = HandledTable(action))
    table->AppendObserver(
        InterfacePtr<IRvsObserver>(MakeInterface<TRowTableHandler>(handler, refresher)));
}

TBroardcastManager::TBroardcastManager(std::vector<TActionList*>* actionLists,
                                       IPostMessageListener* failureTarget, uint32_t failureMessage,
                                       const std::vector<IBroadcastListener*>& listeners)
    : fActionLists(actionLists), fMainFormHandle(failureTarget), fMainFormMessage(failureMessage) {
  for (IBroadcastListener* listener : listeners)
    RegisterListener(listener);
}

TBroardcastManager::~TBroardcastManager() {
  try {
    Broadcast(new TBroadcast(irFormDestroy), true);
  } catch (...) {
    // A destructor raises nothing; the listeners are forgotten below in any case.
  }
  // RemoveAt also takes each listener's action list out of the caller's vector, so that vector
  // must outlive the manager.
  while (!fListeners.empty())
    RemoveAt(fListeners.size() - 1);
}

bool TBroardcastManager::IsRegistered(const IBroadcastListener* listener) const {
  return std::any_of(fListeners.begin(), fListeners.end(), [&](const TEntry& entry) {
    return entry.Listener == listener && !entry.Lifetime.expired();
  });
}

int TBroardcastManager::ListenerCount() const {
  return int(std::count_if(fListeners.begin(), fListeners.end(),
                           [](const TEntry& entry) { return !entry.Lifetime.expired(); }));
}

void TBroardcastManager::RegisterListener(IBroadcastListener* listener) {
  if (!listener)
    return;
  // A listener destroyed without being withdrawn may have left its entry; a new object can
  // reuse its address.
  for (size_t i = fListeners.size(); i-- > 0;)
    if (fListeners[i].Lifetime.expired())
      RemoveAt(i);
  if (IsRegistered(listener))
    return;
  TEntry entry;
  entry.Listener = listener;
  entry.Lifetime = listener->ListenerLifetime();
  // Serials rise from 1 and are not reused, so a listener that is withdrawn and registered again
  // counts as a different entry for a delivery under way.
  entry.Serial = fNextSerial++;
  entry.Component = listener->GetComponent();
  if (entry.Component) {
    FreeNotification(entry.Component);
    TActionList* actions = listener->GetListenerActions();
    if (actions && fActionLists &&
        std::find(fActionLists->begin(), fActionLists->end(), actions) == fActionLists->end()) {
      fActionLists->push_back(actions);
      FreeNotification(actions);
      // Recorded only when this call added the list. For a list that was already in the vector
      // Actions stays null, and RemoveAt then leaves that list in place.
      entry.Actions = actions;
    }
  }
  fListeners.push_back(entry);
}

void TBroardcastManager::WithdrawListener(IBroadcastListener* listener) {
  for (size_t i = 0; i < fListeners.size(); ++i) {
    if (fListeners[i].Listener == listener) {
      RemoveAt(i);
      return;
    }
  }
}

void TBroardcastManager::RemoveAt(size_t index) {
  // A copy, since erase destroys the element. Erasing first also means that the use test below
  // sees only the remaining entries: of two entries sharing a component, the first removal keeps
  // the notification.
  const TEntry entry = fListeners[index];
  fListeners.erase(fListeners.begin() + std::ptrdiff_t(index));
  if (entry.Actions && fActionLists) {
    auto found = std::find(fActionLists->begin(), fActionLists->end(), entry.Actions);
    if (found != fActionLists->end())
      fActionLists->erase(found);
  }
  // The free notifications stay while another entry still refers to the same component.
  const auto uses = [&](const TComponent* component) {
    return std::any_of(fListeners.begin(), fListeners.end(), [&](const TEntry& other) {
      return other.Component == component || other.Actions == component;
    });
  };
  if (entry.Actions && !uses(entry.Actions) && !entry.Actions->Destroying())
    RemoveFreeNotification(entry.Actions);
  if (entry.Component && !uses(entry.Component) && !entry.Component->Destroying())
    RemoveFreeNotification(entry.Component);
}

// The pointer leads into fListeners and holds only until an entry is added or removed, so it must
// not be used after a handler has run.
const TBroardcastManager::TEntry* TBroardcastManager::FindEntry(uint64_t serial) const {
  for (const TEntry& entry : fListeners)
    if (entry.Serial == serial)
      return &entry;
  return nullptr;
}

void TBroardcastManager::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove)
    return;
  // Runs from the back because RemoveAt shifts later entries down, and several entries may refer
  // to the same component.
  for (size_t i = fListeners.size(); i-- > 0;) {
    TEntry& entry = fListeners[i];
    if (entry.Component == component) {
      RemoveAt(i);
    } else if (entry.Actions == component) {
      // The action list went before its listener: only the list is forgotten.
      if (fActionLists) {
        auto found = std::find(fActionLists->begin(), fActionLists->end(), entry.Actions);
        if (found != fActionLists->end())
          fActionLists->erase(found);
      }
      entry.Actions = nullptr;
    }
  }
}

void TBroardcastManager::Broadcast(TBroadcast* broadcast, bool freeOnExit) {
  std::unique_ptr<TBroadcast> owned(freeOnExit ? broadcast : nullptr);
  if (broadcast)
    Broadcast(*broadcast);
}

void TBroardcastManager::Broadcast(TBroadcast& broadcast) {
  // Handlers may register or withdraw listeners and so change fListeners, which rules out
  // iterating over it directly. With serials 1, 2 and 3, if listener 1 withdraws 2 and registers a
  // new one as 4, this delivery reaches 1 and 3, while 4 waits for the next message.
  std::vector<uint64_t> serials;
  serials.reserve(fListeners.size());
  for (const TEntry& entry : fListeners)
    serials.push_back(entry.Serial);

  std::vector<uint64_t> failed;
  for (uint64_t serial : serials) {
    const TEntry* entry = FindEntry(serial);
    if (!entry)
      continue; // withdrawn during this delivery
    // The lock holds the token, not the listener: it shows only that the listener still existed as
    // its call began.
    const std::shared_ptr<const bool> alive = entry->Lifetime.lock();
    if (!alive)
      continue; // destroyed without being withdrawn
    IBroadcastListener* listener = entry->Listener;
    try {
      listener->HandleBroadcast(broadcast);
    } catch (Exception& error) {
      // Changing the caught object in place keeps its concrete class for whoever receives the
      // notice. A listener named TmdlAlerts that fails on irSetupOptions with "Bad value" gives
      // "TmdlAlerts(irSetupOptions): Bad value". Filling the three places in one call leaves
      // percent signs in the texts alone.
      error.SetMessage(QStringLiteral("%1(%2): %3")
                           .arg(listener->GetListenerName(),
                                BroadcastingReasonName(broadcast.Reason()), error.Message()));
      failed.push_back(serial);
      PostFailure(std::current_exception());
    } catch (const std::exception& error) {
      // The text of a std::exception cannot be replaced, so a new Exception carries it and the
      // original type is lost. A throw that matches neither handler leaves Broadcast and ends the
      // delivery.
      failed.push_back(serial);
      PostFailure(std::make_exception_ptr(Exception(
          QStringLiteral("%1(%2): %3")
              .arg(listener->GetListenerName(), BroadcastingReasonName(broadcast.Reason()),
                   QString::fromUtf8(error.what())))));
    }
  }

  // Removal waits until here, so a listener that has failed still gets messages sent from inside
  // the same delivery. A serial that is already gone matches no entry and is passed over.
  for (uint64_t serial : failed) {
    for (size_t i = 0; i < fListeners.size(); ++i) {
      if (fListeners[i].Serial == serial) {
        RemoveAt(i);
        break;
      }
    }
  }
}

void TBroardcastManager::PostFailure(std::exception_ptr failure) {
  if (!fMainFormHandle)
    return;
  // The message parameter is an integer, so the exception_ptr travels as the address of a heap
  // copy. The receiver must read it back as exactly this type, for which ReleaseLParam is
  // instantiated too.
  auto* carried = new std::exception_ptr(std::move(failure));
  PostMessage(fMainFormHandle, fMainFormMessage, 0,
              reinterpret_cast<intptr_t>(carried), // NOLINT(performance-no-int-to-ptr)
              &ReleaseLParam<std::exception_ptr>);
}

// Narrows the listeners to live action modules, in registration order; other listeners are never
// searched for actions. FindContextAction relies on this filter when it uses its cast without a
// null test.
std::vector<TComponent*> TBroardcastManager::ModuleComponents() const {
  std::vector<TComponent*> modules;
  for (const TEntry& entry : fListeners)
    if (entry.Component && !entry.Lifetime.expired() &&
        dynamic_cast<TmdlBaseActions*>(entry.Component))
      modules.push_back(entry.Component);
  return modules;
}

TRvsContextAction* TBroardcastManager::FindContextAction(TComponent* owner,
                                                         const QString& code) const {
  if (TRvsContextAction* action = OwnContextAction(owner, code))
    return action;
  for (TComponent* module : ModuleComponents()) {
    if (auto* actions = dynamic_cast<TmdlBaseActions*>(module)->Actions()) {
      for (int i = 0; i < actions->ActionCount(); ++i) {
        auto* action = dynamic_cast<TRvsContextAction*>(actions->Actions(i));
        if (action && SameIdentifier(action->Code(), code))
          return action;
      }
    }
    // Covers actions that the module owns as components but that are not in its action list; it
    // runs before the next module is tried.
    if (TRvsContextAction* action = OwnContextAction(module, code))
      return action;
  }
  return nullptr;
}

TContainedAction* TBroardcastManager::FindAction(TComponent* owner, const QString& aName) const {
  TComponent* found = owner ? owner->FindComponent(aName) : nullptr;
  if (!found) {
    for (TComponent* module : ModuleComponents()) {
      // The first component with the name ends the search, whatever its type: if one module has a
      // non-action called Refresh, the result is null even when a later module has an action of
      // that name.
      found = module->FindComponent(aName);
      if (found)
        break;
    }
  }
  return dynamic_cast<TContainedAction*>(found);
}
