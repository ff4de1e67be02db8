#pragma once
// The base of the main window's action modules: each module holds its action list and hears
// the broadcasts of the in-process bus through HandleBroadcast.
//
// A module is created by program entry before the main window, then initialize()d. When the
// main window announces itself (irFormCreate) the module binds to it: the main window becomes
// its owner, so that it frees the module, and from then on the module reaches it only
// through IActionsModuleHost.
//
// A module is a component (the bus finds its action list "Actions" and withdraws it when it
// is destroyed) and a QObject, whose string properties language packs translate.

#include "Core/Session/zoBroadcastManager.h"
#include "Platform/Rtl/ActionList.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class IRvsBrowser;
class IShaderManager;
class ISignalManager;
class TRvsContextAction;
class TRvsStore;

// A module's say on whether one of its actions is enabled: it sets `handled` when it decides.
using TActionEnabledFunc = std::function<bool(TRvsContextAction* action, bool& handled)>;

// What the main window offers the action modules; the main window implements it.
class IActionsModuleHost {
 public:
  virtual ~IActionsModuleHost() = default;
  // Updates the enabled state of a module's action (UpdateModuleAction gives the rule).
  virtual void ActionsUpdate(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                             bool& handled) = 0;
  virtual bool IsAdministrator() = 0;
  // The main window's update rule for execute actions.
  virtual void RvsExecuteActionUpdate(TBasicAction* sender) = 0;
  // Whether the user's roles and rights allow the action.
  virtual bool ActionAccessible(TRvsContextAction* action) = 0;
  // The active child window's browse interface; null when none.
  virtual IRvsBrowser* GetActiveBrowser() = 0;
  virtual ISignalManager* GetSignalManager() = 0;
  virtual IShaderManager* GetShaderManager() = 0;
  virtual IBroadcastManager* GetBroadcastManager() = 0;
  virtual TRvsStore* GetMainStore() = 0;
  virtual void UpdateStatusText(const QString& text) = 0;
  // Opens a batch of signal changes unless one is open; the next session-timer tick closes
  // it.
  virtual void SignalManagerBeginUpdate() = 0;
  // Sends irSettingsChanged, then tells every child window and form that observes settings.
  virtual void NotifySettingsChanged() = 0;
};

// The rule a host applies in ActionsUpdate, which the modules rely on. Only context actions
// are handled. An invisible one is disabled; for a visible one the module's `enabledFunc`
// decides when it sets its handled flag, else `available` (the main window's own rule: the
// trading connection is online or the action works offline, and no job is waiting). An
// enabled action with its own update handler or an activator is left to them (`handled`
// stays false); otherwise its Enabled is set and `handled` too.
void UpdateModuleAction(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                        const std::function<bool(TRvsContextAction& action)>& available,
                        bool& handled);

class TmdlBaseActions : public QObject, public TComponent, public IBroadcastListener {
  Q_OBJECT

 public:
  explicit TmdlBaseActions(TComponent* owner = nullptr);
  ~TmdlBaseActions() override;
  TmdlBaseActions(const TmdlBaseActions&) = delete;
  TmdlBaseActions& operator=(const TmdlBaseActions&) = delete;

  // The second phase of creation, once the derived parts exist: translates the module.
  void initialize();

  // The module's actions; its update handler is ActionsUpdate.
  TActionList* Actions() const { return fActions; }
  // Null until irFormCreate; never cleared afterwards.
  IActionsModuleHost* Host() const { return fHost; }

  // Translates the module's texts with the program's translator.
  virtual void Localize();
  // The module's say on one of its context actions; the base has none (`handled` false).
  virtual bool ModuleConnected(TRvsContextAction* action, bool& handled);
  // The class name without a leading "Tmdl" (any letter case): TmdlAlerts gives "Alerts".
  virtual QString GetModuleName() const;
  // Binds to the host on irFormCreate. Descendants call this first.
  void HandleBroadcast(TBroadcast& broadcast) override;
  QString GetListenerName() const override { return ClassName(); }
  TComponent* GetComponent() override { return this; }
  TActionList* GetListenerActions() override { return fActions; }

  // The most derived class's own name, without the namespaces around it: "TmdlAlerts".
  QString ModuleClassName() const;

  // The action list's update handler: the host's rule with ModuleConnected. Nothing happens
  // before the module is bound.
  void ActionsUpdate(TContainedAction* action, bool& handled);
  // For the update handler of execute actions.
  void RvsExecuteActionUpdate(TBasicAction* sender);
  // These need the host: before irFormCreate they raise EAssertionFailed.
  bool IsAdministrator() const;
  bool ActionAccessible(TRvsContextAction* action) const;
  TRvsStore* MainStore() const;

  // Gives every action without a market the first market the program supports; an empty set
  // of markets raises then.
  static void SetDefaultMarket(std::span<TRvsContextAction* const> actions);

 protected:
  IActionsModuleHost& NeedHost() const;

 private:
  void BindToHost(TComponent* mainForm);

  TActionList* fActions; // owned as a component
  IActionsModuleHost* fHost = nullptr;
};
