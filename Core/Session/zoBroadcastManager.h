#pragma once
// The in-process broadcast bus: the main window tells the action modules of application and
// trading-system events by sending message objects to every registered listener, in
// registration order, synchronously, on the GUI thread. No receiver can stop a delivery;
// answers come back through the Handled flags of the two answered messages.
//
// Listeners are held weakly: a listener that is destroyed while registered is simply skipped
// (and forgotten). A listener that raises while handling a message is withdrawn when the
// delivery ends; its exception is posted to the failure target as a message that carries a
// std::exception_ptr, so that it is shown after the current event.

#include "Platform/Rtl/Component.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IPostMessageListener;
class TActionList;
class TContainedAction;
class TDetailPeer;
class TJxtClient;
class TMasterPeer;
class TOrderPacketManager;
class TRelationsManager;
class TRvsBrowseAction;
class TRvsContextAction;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TStringList;
class TUlsoManager;
class TXmlNode;
class TdlgBaseSetup;
class IRvsDisplay;

// The ordinals are fixed: failure texts name them and modules compare them.
enum TBroadcastingReason : uint8_t {
  irUnknown,
  irFormCreate,
  irFormDestroy,
  irSetupSignals,
  irLoadSignalTables,
  irSetupOptions,
  irTarvoSessionOpened,
  irTarvoSessionClosed,
  irAfterSessionClosed,
  irPrepareDrawing,
  irInitializeDataHandlers,
  irGetOrderPackets,
  irRegisterRelations,
  irSettingsExecute,
  irSettingsChanged,
  irEnumOrderTypes,
  irTarvoSessionTimer,
  irProfileValuesLoad,
  irProfileValuesSave,
  irTarvoStoreCreated,
  irTarvoStoreDestroyed,
  irTarvoSessionOnline,
  irSessionUIDChange,
  irGrantActionPermissions,
  irProfileCreated,
  irExecuteAction,
  irActionEnabled,
};
inline constexpr int kBroadcastingReasonCount = irActionEnabled + 1;

// The identifier of a reason as written in the source ("irTarvoSessionTimer"); "" outside
// the enumeration.
QString BroadcastingReasonName(TBroadcastingReason reason);

enum TProfileValuesOpMode : uint8_t { pvSave, pvLoad };

// A message. The sender keeps ownership of every object a message points to.
class TBroadcast {
 public:
  explicit TBroadcast(TBroadcastingReason reason) : fReason(reason) {}
  virtual ~TBroadcast() = default;
  TBroadcast(const TBroadcast&) = delete;
  TBroadcast& operator=(const TBroadcast&) = delete;

  TBroadcastingReason Reason() const { return fReason; }

 private:
  TBroadcastingReason fReason;
};

class TFormCreateBroadcast : public TBroadcast {
 public:
  explicit TFormCreateBroadcast(TComponent* mainForm)
      : TBroadcast(irFormCreate), fMainForm(mainForm) {}
  TComponent* MainForm() const { return fMainForm; }

 private:
  TComponent* fMainForm;
};

class TTarvoSessionClosedBroadcast : public TBroadcast {
 public:
  explicit TTarvoSessionClosedBroadcast(bool abnormalTermination)
      : TBroadcast(irTarvoSessionClosed), fAbnormalTermination(abnormalTermination) {}
  bool AbnormalTermination() const { return fAbnormalTermination; }

 private:
  bool fAbnormalTermination;
};

class TSetupOptionsBroadcast : public TBroadcast {
 public:
  explicit TSetupOptionsBroadcast(bool disableSorting)
      : TBroadcast(irSetupOptions), fDisableSorting(disableSorting) {}
  bool DisableSorting() const { return fDisableSorting; }

 private:
  bool fDisableSorting;
};

class TRegisterRelationsBroadcast : public TBroadcast {
 public:
  TRegisterRelationsBroadcast(TRelationsManager* relationsManager, bool admin,
                              TMasterPeer* firmMaster)
      : TBroadcast(irRegisterRelations), fRelationsManager(relationsManager), fAdmin(admin),
        fFirmMaster(firmMaster) {}
  TRelationsManager* RelationsManager() const { return fRelationsManager; }
  bool Admin() const { return fAdmin; }
  TMasterPeer* FirmMaster() const { return fFirmMaster; }

 private:
  TRelationsManager* fRelationsManager;
  bool fAdmin;
  TMasterPeer* fFirmMaster;
};

class TEnumOrderTypesBroadcast : public TBroadcast {
 public:
  TEnumOrderTypesBroadcast(TStringList* list, TRvsRecord* row, IRvsDisplay* display)
      : TBroadcast(irEnumOrderTypes), fList(list), fRow(row), fDisplay(display) {}
  TStringList* List() const { return fList; }
  TRvsRecord* Row() const { return fRow; }
  IRvsDisplay* Display() const { return fDisplay; }

 private:
  TStringList* fList;
  TRvsRecord* fRow;
  IRvsDisplay* fDisplay;
};

class TOperateProfileValuesBroadcast : public TBroadcast {
 public:
  // pvLoad sends irProfileValuesLoad, pvSave irProfileValuesSave.
  TOperateProfileValuesBroadcast(TXmlNode* node, TProfileValuesOpMode mode)
      : TBroadcast(mode == pvLoad ? irProfileValuesLoad : irProfileValuesSave), fNode(node) {}
  TXmlNode* Node() const { return fNode; }

 private:
  TXmlNode* fNode;
};

class TSetupSignalsBroadcast : public TBroadcast {
 public:
  explicit TSetupSignalsBroadcast(bool allowResignal)
      : TBroadcast(irSetupSignals), fAllowResignal(allowResignal) {}
  bool AllowResignal() const { return fAllowResignal; }

 private:
  bool fAllowResignal;
};

class TSessionUIDChangeBroadcast : public TBroadcast {
 public:
  explicit TSessionUIDChangeBroadcast(TJxtClient* client)
      : TBroadcast(irSessionUIDChange), fClient(client) {}
  // The client whose session identifier changed.
  TJxtClient* Client() const { return fClient; }

 private:
  TJxtClient* fClient;
};

class TTarvoSessionTimerBroadcast : public TBroadcast {
 public:
  explicit TTarvoSessionTimerBroadcast(bool online)
      : TBroadcast(irTarvoSessionTimer), fOnline(online) {}
  bool Online() const { return fOnline; }

 private:
  bool fOnline;
};

class TGrantActionPermissionsBroadcast : public TBroadcast {
 public:
  explicit TGrantActionPermissionsBroadcast(bool online)
      : TBroadcast(irGrantActionPermissions), fOnline(online) {}
  bool Online() const { return fOnline; }

 private:
  bool fOnline;
};

class TExecuteActionBroadcast : public TBroadcast {
 public:
  // One of `params` and `row` is null.
  TExecuteActionBroadcast(const QString& command, TRvsParams* params, TRvsRecord* row)
      : TBroadcast(irExecuteAction), fCommand(command), fParams(params), fRow(row) {}
  const QString& Command() const { return fCommand; }
  TRvsParams* Params() const { return fParams; }
  TRvsRecord* Row() const { return fRow; }
  bool Handled() const { return fHandled; }
  void SetHandled(bool handled) { fHandled = handled; }

 private:
  QString fCommand;
  TRvsParams* fParams;
  TRvsRecord* fRow;
  bool fHandled = false;
};

class TActionEnabledBroadcast : public TBroadcast {
 public:
  explicit TActionEnabledBroadcast(const QString& command)
      : TBroadcast(irActionEnabled), fCommand(command) {}
  const QString& Command() const { return fCommand; }
  bool Handled() const { return fHandled; }
  void SetHandled(bool handled) { fHandled = handled; }

 private:
  QString fCommand;
  bool fHandled = false;
};

// Called for each updated row of an observed table, and after each refresh of it.
using TUpdateEvent = std::function<void(TRvsRecord* row)>;
using TRefreshEvent = std::function<void()>;
// What a row event of an observed table is, and when it comes: before the change is applied
// (the new values in the row, the old ones still readable), after it, or as a row already in
// the table that is handed over again (a signal set up anew).
enum TUpdateReason : uint8_t { urInsert, urUpdate };
enum TUpdateMoment : uint8_t { umBefore, umAfter, umCache };
using TRowUpdateEvent =
    std::function<void(TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment)>;
// The main window's test whether the current user may use an action.
using TActionAccessibleFunc = std::function<bool(TRvsContextAction* action)>;

class TInitializeDataHandlersBroadcast : public TBroadcast {
 public:
  TInitializeDataHandlersBroadcast(TUlsoManager* manager, TRvsStore* store,
                                   TActionAccessibleFunc actionAccessible)
      : TBroadcast(irInitializeDataHandlers), fManager(manager), fStore(store),
        fActionAccessible(std::move(actionAccessible)) {}
  TUlsoManager* Manager() const { return fManager; }
  TRvsStore* Store() const { return fStore; }

  // Observes the table of `action` in the session that serves its store: `handler` for each
  // updated row, `refresher` after each refresh. Nothing happens for an action the user may
  // not use or a table the session does not describe.
  void AddTableHandler(TRvsBrowseAction* action, const TUpdateEvent& handler,
                       const TRefreshEvent& refresher);
  // The same with every insert and update before and after it is applied.
  void AddTableHandler(TRvsBrowseAction* action, const TRowUpdateEvent& handler,
                       const TRefreshEvent& refresher);

 private:
  // The table of `action` for a handler, or null (see AddTableHandler).
  TRvsTable* HandledTable(TRvsBrowseAction* action) const;

  TUlsoManager* fManager;
  TRvsStore* fStore;
  TActionAccessibleFunc fActionAccessible;
};

class TGetOrderPacketsBroadcast : public TBroadcast {
 public:
  explicit TGetOrderPacketsBroadcast(TOrderPacketManager* manager)
      : TBroadcast(irGetOrderPackets), fManager(manager) {}
  TOrderPacketManager* Manager() const { return fManager; }

 private:
  TOrderPacketManager* fManager;
};

class TPreferencesExecuteBroadcast : public TBroadcast {
 public:
  explicit TPreferencesExecuteBroadcast(TdlgBaseSetup* setupDialog)
      : TBroadcast(irSettingsExecute), fSetupDialog(setupDialog) {}
  TdlgBaseSetup* SetupDialog() const { return fSetupDialog; }

 private:
  TdlgBaseSetup* fSetupDialog;
};

class TTarvoSessionOnlineBroadcast : public TBroadcast {
 public:
  TTarvoSessionOnlineBroadcast(bool online, bool failed)
      : TBroadcast(irTarvoSessionOnline), fOnline(online), fFailed(failed) {}
  bool Online() const { return fOnline; }
  bool Failed() const { return fFailed; }

 private:
  bool fOnline;
  bool fFailed;
};

// A receiver of broadcasts. Its lifetime token lets the bus see that it has gone.
class IBroadcastListener {
 public:
  virtual void HandleBroadcast(TBroadcast& broadcast) = 0;
  // The name failure texts start with; the action modules answer their class name.
  virtual QString GetListenerName() const = 0;
  // The component behind the listener, when it is one; none by default.
  virtual TComponent* GetComponent() { return nullptr; }
  // The action list the bus adds to the main window's lists: by default the component's
  // owned action list named "Actions", if it has one.
  virtual TActionList* GetListenerActions();

  const std::shared_ptr<const bool>& ListenerLifetime() const { return fLifetime; }

 protected:
  IBroadcastListener() : fLifetime(std::make_shared<const bool>(true)) {}
  IBroadcastListener(const IBroadcastListener&) = delete;
  IBroadcastListener& operator=(const IBroadcastListener&) = delete;
  virtual ~IBroadcastListener() = default;

 private:
  std::shared_ptr<const bool> fLifetime;
};

class IBroadcastManager {
 public:
  virtual void RegisterListener(IBroadcastListener* listener) = 0;
  virtual void WithdrawListener(IBroadcastListener* listener) = 0;

 protected:
  ~IBroadcastManager() = default;
};

// The message number of failure notices that the main window handles.
inline constexpr uint32_t kBroadcastFailureMessage = 2018;

class TBroardcastManager : public TComponent, public IBroadcastManager {
 public:
  // `actionLists` (owned by the caller, may be null) receives the action lists of the
  // listeners; `failureTarget` receives failure notices as message `failureMessage`, whose
  // LParam is a std::exception_ptr made with new (freed by the release function when the
  // notice is dropped). `listeners` are the modules and forms that exist already, registered
  // in the order given.
  TBroardcastManager(std::vector<TActionList*>* actionLists, IPostMessageListener* failureTarget,
                     uint32_t failureMessage,
                     const std::vector<IBroadcastListener*>& listeners = {});
  // Sends irFormDestroy as a plain message, then forgets every listener.
  ~TBroardcastManager() override;

  // Registering a registered listener does nothing; a new one goes to the end of the order.
  void RegisterListener(IBroadcastListener* listener) override;
  // Withdrawing an unknown listener does nothing.
  void WithdrawListener(IBroadcastListener* listener) override;
  bool IsRegistered(const IBroadcastListener* listener) const;
  int ListenerCount() const;

  // Delivers to the listeners present when the delivery starts, skipping those withdrawn or
  // destroyed meanwhile; a message sent from inside a delivery is delivered completely first.
  void Broadcast(TBroadcast& broadcast);
  // The same for a message made with new; it is freed afterwards when `freeOnExit` (also
  // when an exception leaves the delivery).
  void Broadcast(TBroadcast* broadcast, bool freeOnExit);

  // The context action of that code (ASCII case folded) among the components of `owner`,
  // then of the registered action modules in registration order; none when no one has it.
  TRvsContextAction* FindContextAction(TComponent* owner, const QString& code) const;
  // The component of that name in `owner`, else in the first action module that has one;
  // returned only when it is a contained action.
  TContainedAction* FindAction(TComponent* owner, const QString& aName) const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  struct TEntry {
    IBroadcastListener* Listener = nullptr;
    std::weak_ptr<const bool> Lifetime;
    TComponent* Component = nullptr;
    TActionList* Actions = nullptr;
    uint64_t Serial = 0;
  };

  const TEntry* FindEntry(uint64_t serial) const;
  void RemoveAt(size_t index);
  void PostFailure(std::exception_ptr failure);
  std::vector<TComponent*> ModuleComponents() const;

  std::vector<TEntry> fListeners;
  std::vector<TActionList*>* fActionLists;
  IPostMessageListener* fMainFormHandle;
  uint32_t fMainFormMessage;
  uint64_t fNextSerial = 1;
};
