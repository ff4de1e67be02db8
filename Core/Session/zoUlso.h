#pragma once
// The session facade: the one object through which the terminal reaches the trading system.
// It owns the clearing-engine session and, at its end, the trading-engine session handed in,
// their shared executor and the coordinator listing every session. The trading engine is
// connected on request; the clearing engine follows on the session timer once the trading
// engine is online. Names may carry a session code ("RE:ASSETS"); without one they mean the
// trading engine. A single instance at a time; GUI thread only.

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Session/zoBaseActions.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoUlsoSessions.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class TRvsStore;
class TRvsTable;
class TRvsView;
class TValidationManager;

class TUlsoManager : public TmdlBaseActions, public IUlsoManager {
 public:
  // `principal` is the trading-engine client; the clearing-engine client is created here
  // (from `libraryFolder`, empty: beside the executable).
  TUlsoManager(std::unique_ptr<TJxtClient> principal, TRvsStore* mainStore,
               const QString& libraryFolder = QString());
  ~TUlsoManager() override;
  TUlsoManager(const TUlsoManager&) = delete;
  TUlsoManager& operator=(const TUlsoManager&) = delete;

  // The single instance, or null.
  static TUlsoManager* Instance();

  TJxtClient* Principal() const { return fPrincipal.get(); }
  TJxtClient* Secondary() const { return fSecondary.get(); }
  // The clearing engine's session while both engines are wanted, else the principal.
  TJxtClient* Clearing() const { return MultiConnected() ? fSecondary.get() : fPrincipal.get(); }
  TJxtExecutor& Executor() { return *fExecutor; }
  // The transaction validation rules over the main store (the edition's class when it
  // installed one).
  TValidationManager* Validator() const { return fValidator.get(); }
  // The principal's single board ("" without a model) and whether its market is one.
  QString SingleBoardId() const;
  bool SingleBoardMarket() const override;
  TUlsoSessionCoordinator& Coordinator() { return *fCoordinator; }
  TRvsStore* MainStore() const { return fMainStore; }

  // The program-wide clearing switch (off with "noclearing").
  void SetClearingEnabled(bool value) { fClearingEnabled = value; }
  bool ClearingEnabled() const { return fClearingEnabled; }
  // The trading session is up and its market needs the clearing system beside it (its model
  // counts two systems).
  bool MultiConnectRequired() const;
  bool MultiConnected() const { return fClearingEnabled && MultiConnectRequired(); }

  void RegisterConnectParam(const QString& name, const QString& value, bool allowNulls);
  // While the user still answers the trading logon (the password expiry notice and the
  // change it offers), the further sessions do not connect: they log on with the password
  // the answer leaves. A new connect lifts the hold.
  void HoldFurtherSessions(bool hold) { fFurtherSessionsHeld = hold; }
  bool IsSecondaryConfigured() const { return fSecondary->IsConnectParamsConfigured(); }

  // A gateway's session: `client` fills `store` through an executor of its own whose master
  // is `master`, and connects on the session timer once the trading engine is online. The
  // client and the store stay the caller's and must outlive the facade.
  void AddAuxiliaryConnect(TJxtClient* client, TRvsStore* store, TJxtClient* master);
  bool HasAuxiliaryConnects() const { return fCoordinator->Sessions().size() > 2; }
  // Every session's client in the order of addition.
  std::vector<TJxtClient*> Sessions() const { return fCoordinator->Clients(); }
  // By connection code: null when unknown, or the coordinator's error.
  TJxtClient* FindSession(const QString& id) const { return fCoordinator->Find(id); }
  TJxtClient* GetSession(const QString& id) const { return fCoordinator->Get(id); }
  // The first session whose own store is `store`, or null.
  TJxtClient* FindStore(const TRvsStore* store) const;
  // The executor of a session: the shared one for the two engines, a gateway's own.
  TJxtExecutor& ExecutorOf(TJxtClient* client) const;

  // Connects the trading engine; the others follow on the session timer.
  bool Connect(TJxtSrlDllType dllKind, const QString& profileName, const QStringList& params,
               TRvsStore* store, bool useCachedData);
  // Every session, in the order they were added, pending jobs dropped.
  void Disconnect();
  // The session timer: one broadcast every `ms` milliseconds while the facade lives
  // (the main window's timer where there is one).
  void StartSessionTimer(int ms);

  // The user's value sets (the main window's, not owned) and the profile's "UseValueSets":
  // every session's model checks transaction values against them.
  void SetValueSets(TValueSets* sets, bool use);
  TValueSets* ValueSets() const { return fValueSets; }
  // Recomputes SYS_INVALUESET of the principal's tables: the securities table first.
  void UpdateValueSetFlags() { fExecutor->UpdateValueSetFlags(fValueSets); }

  // The library's logging: the connection parameter "Logging" is not "0,0"; its folder is
  // "LogFolder" with a trailing delimiter.
  bool LoggingTurnedOn() const;
  QString LoggingFolder() const;
  // Tells where the log files are (an information dialog over `popupParent`).
  void OpenLoggingFolder(QObject* popupParent, bool reportErrors);

  // Broadcasts of the bus.
  void HandleBroadcast(TBroadcast& broadcast) override;

  // Session-qualified look-ups: nil when the model has no such name (an unknown session code
  // raises).
  TTarvoMessage* FindTable(const QString& name) const;
  TTarvoMessage* FindTransaction(const QString& name) const;
  TRvsTable* FindRvsTable(const QString& name) const;

  // IUlsoManager: a transaction of a session-qualified name. Everything that can raise runs
  // before the job is queued; the queueing itself does not raise.
  void Execute(const QString& transName, const TRvsParams* params, const TTarvoJobDoneEvent& onDone,
               int64_t userRef, TTarvoJobFlags flags) override;
  // Through Validator(); 6 without one.
  int ValidateTransaction(QObject* popupParent, const QString& transName,
                          TRvsParams* params) override;
  int ValidateParameter(QObject* popupParent, const QString& transName, const QString& name,
                        const Variant& value, TRvsRecord* rule, TRvsRecord* secRow) override;
  uint32_t BoardOrderMethods(const QString& board, int index) const override;
  QStringList TransactionFields(const QString& transName) const override;
  // The reference goes to the executor that lists it.
  void CloseTable(int64_t viewInfo, bool preservePosition) {
    ListingExecutor(viewInfo).CloseTable(viewInfo, preservePosition);
  }
  // The opened table of `viewInfo` again with `params`; the old one stays open.
  int64_t ReloadTable(int64_t viewInfo, const TRvsParams* params) {
    return ListingExecutor(viewInfo).ReloadTable(viewInfo, params, false);
  }
  // The quotes table (possibly qualified) with new input values from `fieldName` on.
  int64_t SetQuotesInputParams(const QString& tableName, const QString& fieldName,
                               const TRvsParams* params);
  Variant GetOpenedTableParam(int64_t viewId, const QString& name) const {
    return ListingExecutor(viewId).GetOpenedTableParam(viewId, name);
  }
  void ClearBoardSensitiveData(const QStringList& excludedBoards) {
    fExecutor->ClearBoardSensitiveData(excludedBoards);
  }
  // With both engines wanted, the clearing engine is connected first; then the trading engine
  // goes offline when its cache works offline. Whether it does.
  bool GoOffline();

  // The principal's model (null before its first connect) and its identity.
  TTarvoIface* Market() const { return fPrincipal->Market(); }
  TRvsMarketTypes MarketType() const override { return fPrincipal->MarketType(); }
  void SetMarketType(TRvsMarketTypes value) { fPrincipal->SetMarketType(value); }
  const QString& FirmID() const { return fPrincipal->FirmId(); }
  const QString& UserID() const { return fPrincipal->UserId(); }
  QString UserName() const { return fPrincipal->UserName(); }
  const QString& SessionUID() const { return fPrincipal->SessionUID(); }
  const QString& ProfileName() const { return fProfileName; }
  bool UseCachedData() const { return fUseCachedData; }
  // Read from the principal; written to every session's client (each keeps its own limits).
  double RefreshInterval() const { return fPrincipal->RefreshInterval(); }
  void SetRefreshInterval(double seconds);
  // The principal's jobs not yet finished: its pending list and its worker's queue.
  int PendingJobCount() const { return fPrincipal->JobQueue().PendingCount(); }
  void SelectBoards(const QString& boards) { fExecutor->SelectBoards(boards); }
  // The interface files of the trading and the clearing engine written to `path`.
  bool SaveSessionMetadata(const QString& path) { return fExecutor->SaveSessionMetadata(path); }
  // The statistics of the session with that system index ("Invalid system index %d" else).
  bool LargeRefresh(int systemIndex) const;
  int RefreshCount(int systemIndex) const;
  TDateTime RateDate() const;
  // The trading system's calendar day is not its trade-session day.
  bool IsWeekend() const;
  // With the security's decimals when the principal's model knows it, else the shortest text.
  QString FormatPrice(double price, const QString& secBoard, const QString& secCode) const;
  // The security of the parameters "SECBOARD" and "SECCODE".
  QString FormatPrice(double price, const TRvsParams* params) const;
  // Loads the table and keeps the reference in `targetView`, or, without one, in the default
  // view of the table's store table when it has one. The reference.
  int64_t LoadTableAndRefresh(const QString& tableName, const TRvsParams* params, bool complete,
                              TRvsView* targetView);

  // IUlsoManager
  int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                    int64_t userRef) override;
  bool LoadTableFromCache(TRvsTable* table) override;
  void ClearTableForParams(TRvsTable* table, const TRvsParams* params) override;
  int State() const override { return int(fPrincipal->State()); }
  TDateTime SystemDateTime() const override;
  TDateTime TradeSessionDate() const override;

 private:
  struct TSessionDelay {
    TJxtClient* Client;
    int Delay = 0;
  };
  TJxtClient* SessionOf(const QString& name, QString& bare) const;
  // The executor whose list holds `viewInfo` (the shared one when none does).
  TJxtExecutor& ListingExecutor(int64_t viewInfo) const;
  void CheckSecondarySessions();
  // At the session's opening: the main store's best negotiated deals, when it has the table.
  void LoadBestNegdeals();
  // The main store goes: every session with a store of its own releases and empties it.
  void ResetSessionStores();
  void ConnectSession(TJxtClient* client, TRvsStore* store);

  TRvsStore* fMainStore;
  // Goes after every session (their table follow-ups use it).
  std::unique_ptr<TValidationManager> fValidator;
  std::unique_ptr<TJxtClient> fPrincipal;
  // The principal's model as the validator reads it (given to it when the store is created).
  std::unique_ptr<ITarvoIface> fPrincipalMarket;
  std::unique_ptr<TJxtClient> fSecondary;
  std::unique_ptr<TUlsoSessionCoordinator> fCoordinator;
  std::unique_ptr<TJxtExecutor> fExecutor;
  std::vector<TSessionDelay> fDelays;
  bool fClearingEnabled = true;
  TJxtSrlDllType fDllKind = dllLocal;
  QString fProfileName;
  QStringList fConnectParams;
  bool fUseCachedData = false;
  bool fFurtherSessionsHeld = false;
  TValueSets* fValueSets = nullptr;
  bool fUseValueSets = true;
  QTimer fSessionTimer;
};

// The base of the edition's helpers over named tables of the main store that also reach the
// trading system (positions, market-maker statistics): the table is not optional. Without a
// facade the helper works on the table given alone.
class TUlsoTableHelper : public TNamedTableHelper {
 public:
  TUlsoTableHelper(TUlsoManager* manager, TRvsTable* table)
      : TNamedTableHelper(manager ? manager->MainStore() : nullptr, table, false),
        fManager(manager) {}
  TUlsoManager* Manager() const { return fManager; }

 protected:
  TUlsoManager* fManager;
};
