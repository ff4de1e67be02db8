/*
 * Ties a principal trading client, a secondary one and any auxiliary ones into one facade for
 * connecting, loading tables, running transactions and validating input. A name such as "ID:TABLE"
 * is split at its colon to pick the session, and a name without a colon goes to the principal. The
 * job then runs on that session's own executor, or on the shared one if the session has none.
 * Broadcasts drive the rest: store creation and destruction attach and drop what depends on the
 * tables, and timer ticks connect the further sessions once the principal is online. Connect has
 * to come first, because the later connects reuse the arguments it stores.
 */
#include "Core/Session/zoUlso.h"

#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoLotSizeHist.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Validation/zoValidationManager.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <algorithm>
#include <cmath>

namespace {

// Set by the constructor and cleared at the end of the destructor, so Instance() yields null
// outside the facade's lifetime. It does not own the object.
TUlsoManager* gInstance = nullptr;

// The retry delay of a further session, in session-timer broadcasts.
constexpr int kSessionRetryDelay = 20;

// The principal's interface model as validation reads it. The model is looked up on every
// call: a reconnect replaces it, and validation must never hold on to a freed one.
class TPrincipalMarket : public ITarvoIface {
 public:
  TPrincipalMarket(const TJxtClient* principal, TRvsStore* mainStore)
      : fPrincipal(principal), fMainStore(mainStore) {}

  // Falls back to the main store while the principal has no model or the model has no store, so
  // table lookups keep working between connections.
  TRvsStore* Store() const override {
    const TTarvoIface* market = fPrincipal->Market();
    return market && market->Store ? market->Store : fMainStore;
  }
  TRvsRecord* FindSecurity(const QString& secBoard, const QString& secCode) const override {
    TTarvoIface* market = fPrincipal->Market();
    return market ? market->FindSecurity(secBoard, secCode) : nullptr;
  }
  // Null params give null. Otherwise the two key fields are read as text and passed to the
  // overload above, which also gives null when there is no model.
  TRvsRecord* FindSecurity(const TRvsParams* params) const override {
    if (!params)
      return nullptr;
    return FindSecurity(VarToStr(params->Get(QStringLiteral("SECBOARD"))),
                        VarToStr(params->Get(QStringLiteral("SECCODE"))));
  }
  // Without a model the answer is 0, which means no method bits are set.
  uint32_t GetBoardOrderMethods(const QString& secBoard, int index) const override {
    TTarvoIface* market = fPrincipal->Market();
    return market ? market->GetBoardOrderMethods(secBoard, index) : 0;
  }
  // The interface model's value of an order (it reads only the security's record).
  TFixed QuantityToValue(TRvsRecord* secRow, int64_t quantity, const TFixed& price,
                         const QString& settleCode, TValueCalculationRule rule,
                         TDateTime settleDate) const override {
    // The settlement date and code swap places between the two signatures, so keep the order when
    // editing. The call needs no model instance and therefore works while disconnected.
    return TTarvoIface::QuantityToValue(secRow, quantity, price, settleDate, settleCode, rule);
  }
  TRvsTable* FindTable(const QString& name) const override {
    TRvsStore* store = Store();
    return store ? store->FindTable(name) : nullptr;
  }

 private:
  // Neither pointer is owned. The facade's destructor takes this adapter away from the validator
  // before it frees the principal.
  const TJxtClient* fPrincipal;
  TRvsStore* fMainStore;
};

} // namespace

// The build order matters: the executor takes raw pointers to the coordinator and both clients, so
// these must exist before it does. The adapter gets the principal's pointer in the initializer
// list, after fPrincipal has been moved in.
TUlsoManager::TUlsoManager(std::unique_ptr<TJxtClient> principal, TRvsStore* mainStore,
                           const QString& libraryFolder)
    : fMainStore(mainStore), fValidator(CreateValidationManager(mainStore)),
      fPrincipal(std::move(principal)),
      fPrincipalMarket(std::make_unique<TPrincipalMarket>(fPrincipal.get(), mainStore)) {
  Q_ASSERT_X(!gInstance, "TUlsoManager", "only one session facade at a time");
  gInstance = this;
  fSecondary = std::make_unique<TJxtClient>(
      QStringLiteral("RE"), JxtConstText(u"ClearingEngineName"), wgFemale, nullptr, libraryFolder);
  fCoordinator = std::make_unique<TUlsoSessionCoordinator>();
  fExecutor = std::make_unique<TJxtExecutor>(fCoordinator.get(), fPrincipal.get(),
                                             std::vector<TJxtClient*>{fSecondary.get()}, nullptr);
  // The null executor marks a session served by the shared fExecutor; ExecutorOf falls back to it
  // for both built-in clients.
  fCoordinator->Add(std::make_unique<TUlsoSessionCoordinator::TUlsoSession>(fPrincipal.get(),
                                                                            mainStore, nullptr));
  fCoordinator->Add(std::make_unique<TUlsoSessionCoordinator::TUlsoSession>(fSecondary.get(),
                                                                            mainStore, nullptr));
  fSecondary->SetMasterClient(fPrincipal.get());
  // The callback asks the coordinator on each call, so clients added later by AddAuxiliaryConnect
  // are included.
  fPrincipal->SetSessionClients([this] { return fCoordinator->Clients(); });
  fDelays = {{fPrincipal.get()}, {fSecondary.get()}};
  // A tick becomes an ordinary broadcast that carries whether the principal is connected at that
  // moment. HandleBroadcast then treats it like the other events.
  QObject::connect(&fSessionTimer, &QTimer::timeout, [this] {
    TTarvoSessionTimerBroadcast broadcast(fPrincipal->State() == mcsConnected);
    HandleBroadcast(broadcast);
  });
}

// The timer stops first because its handler dereferences the principal. The validator and the lot
// size history let go of the market adapter before the client behind it is freed.
TUlsoManager::~TUlsoManager() {
  fSessionTimer.stop();
  fValidator->SetMarket(nullptr);
  LotSizeHistory()->Reset();
  // The clients stop their workers first; the executor they report to goes after them.
  fSecondary.reset();
  // The secondary goes before the principal, which was set as its master client.
  fPrincipal.reset();
  fExecutor.reset();
  // The coordinator goes after the executor, which was given a raw pointer to it.
  fCoordinator.reset();
  gInstance = nullptr;
}

TUlsoManager* TUlsoManager::Instance() {
  return gInstance;
}

QString TUlsoManager::SingleBoardId() const {
  const TTarvoIface* market = fPrincipal->Market();
  return market ? market->SingleBoardId : QString();
}

bool TUlsoManager::SingleBoardMarket() const {
  const TTarvoIface* market = fPrincipal->Market();
  return market && market->Options.Has(tmoSingleBoard);
}

// True only when the principal is fully connected and its model reports two or more systems; with
// a SystemCount of 1 the principal is enough.
bool TUlsoManager::MultiConnectRequired() const {
  return fPrincipal->State() == mcsConnected && fPrincipal->ConnectEstablished() &&
         fPrincipal->Market() != nullptr && fPrincipal->Market()->SystemCount >= 2;
}

void TUlsoManager::RegisterConnectParam(const QString& name, const QString& value,
                                        bool allowNulls) {
  fPrincipal->RegisterConnectParam(name, value, allowNulls);
}

// Connects only the principal. The arguments are kept because ConnectSession builds the further
// sessions' connects from them on later timer ticks.
bool TUlsoManager::Connect(TJxtSrlDllType dllKind, const QString& profileName,
                           const QStringList& params, TRvsStore* store, bool useCachedData) {
  // Clearing the delays lets each further session try on the first tick that meets its conditions,
  // instead of waiting out a countdown from an earlier connection.
  for (TSessionDelay& delay : fDelays)
    delay.Delay = 0;
  fFurtherSessionsHeld = false;
  fDllKind = dllKind;
  fProfileName = profileName;
  fConnectParams = params;
  fUseCachedData = useCachedData;
  return fPrincipal->Connect(dllKind, profileName, params, store, store, useCachedData);
}

// Adds a session with its own executor, so ExecutorOf sends its jobs there and not to the shared
// one. It does not connect: the new fDelays entry makes CheckSecondarySessions do that on a later
// tick.
void TUlsoManager::AddAuxiliaryConnect(TJxtClient* client, TRvsStore* store, TJxtClient* master) {
  auto executor = std::make_unique<TJxtExecutor>(fCoordinator.get(), client,
                                                 std::vector<TJxtClient*>{}, master);
  client->SetMasterClient(master);
  // SetValueSets reaches only the clients registered when it is called, so a later client receives
  // the remembered sets here.
  client->SetValueSets(fValueSets, fUseValueSets);
  fCoordinator->Add(
      std::make_unique<TUlsoSessionCoordinator::TUlsoSession>(client, store, std::move(executor)));
  fDelays.push_back({client});
}

// The sets are remembered as well as passed on, for clients that join afterwards.
void TUlsoManager::SetValueSets(TValueSets* sets, bool use) {
  fValueSets = sets;
  fUseValueSets = use;
  for (TJxtClient* client : fCoordinator->Clients())
    client->SetValueSets(sets, use);
}

// Compares with the store each client currently reports, not the one its session was registered
// with. Where several clients share a store, the first in the session list wins.
TJxtClient* TUlsoManager::FindStore(const TRvsStore* store) const {
  for (const auto& session : fCoordinator->Sessions()) {
    if (session->Client && session->Client->Store() == store)
      return session->Client;
  }
  return nullptr;
}

// A session holds its executor through a base type, so the cast picks out those that are a
// TJxtExecutor. A client without one, such as the principal or the secondary, gets the shared
// executor.
TJxtExecutor& TUlsoManager::ExecutorOf(TJxtClient* client) const {
  for (const auto& session : fCoordinator->Sessions()) {
    if (session->Client == client && session->Executor) {
      if (auto* own = dynamic_cast<TJxtExecutor*>(session->Executor.get()))
        return *own;
    }
  }
  return *fExecutor;
}

// Asks each session's own executor whether it opened the table behind this reference, and falls
// back to the shared one when none claims it. The cast yields null for a session without an
// executor, which skips it.
TJxtExecutor& TUlsoManager::ListingExecutor(int64_t viewInfo) const {
  for (const auto& session : fCoordinator->Sessions()) {
    if (auto* own = dynamic_cast<TJxtExecutor*>(session->Executor.get());
        own && own->OpenedTable(viewInfo))
      return *own;
  }
  return *fExecutor;
}

namespace {

// Finds the first "name=value" line whose name matches, ignoring case and outer spaces: " logging
// = 0,0" gives "0,0" for "Logging". Only the first "=" splits, so a value may contain more of
// them. A line that starts with "=" is ignored, and no match gives an empty string.
QString ParamValue(const QStringList& params, const QString& name) {
  for (const QString& line : params) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

} // namespace

// Only the exact value "0,0" means off; a missing parameter counts as on.
bool TUlsoManager::LoggingTurnedOn() const {
  return ParamValue(fConnectParams, QStringLiteral("Logging")) != QLatin1String("0,0");
}

QString TUlsoManager::LoggingFolder() const {
  QString folder = ParamValue(fConnectParams, QStringLiteral("LogFolder"));
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

// Only shows the path in a dialog with a Close button; no file manager is started.
void TUlsoManager::OpenLoggingFolder(QObject* popupParent, bool /*reportErrors*/) {
  ShowTaskDialogEx(popupParent, QString(),
                   QStringLiteral("Log-files can be found at \"%1\"").arg(LoggingFolder()),
                   {mrClose}, {}, QString(), QString(), zoInformation, nullptr, 0, mrClose);
}

void TUlsoManager::Disconnect() {
  // Every session drops its pending jobs; the trading engine's own disconnect still waits
  // until the others have gone.
  for (TJxtClient* client : fCoordinator->Clients())
    client->Disconnect(true);
}

// The interval also scales the retry delay, which is counted in ticks. At 1000 ms a failed session
// tries again on the 21st tick, about 21 seconds later: 20 ticks count down to 0 and the next one
// connects.
void TUlsoManager::StartSessionTimer(int ms) {
  fSessionTimer.start(ms);
}

// The base class handles the broadcast first, then the facade reacts to the store and session
// events it depends on.
void TUlsoManager::HandleBroadcast(TBroadcast& broadcast) {
  TmdlBaseActions::HandleBroadcast(broadcast);
  switch (broadcast.Reason()) {
  case irTarvoSessionOpened:
    LoadBestNegdeals();
    break;
  case irTarvoStoreCreated:
    // The adapter looks the model up itself, so the same object can be handed over again each time
    // a store is created.
    fValidator->SetMarket(fPrincipalMarket.get());
    LotSizeHistory()->Initialize(this, fPrincipalMarket.get(), fMainStore);
    break;
  case irTarvoStoreDestroyed:
    // The history's columns belong to the tables that go.
    LotSizeHistory()->Reset();
    ResetSessionStores();
    break;
  case irTarvoSessionTimer:
    // The cast relies on the reason code identifying the broadcast's type. Offline ticks are
    // dropped here, so countdowns stand still while the principal is not connected.
    if (static_cast<const TTarvoSessionTimerBroadcast&>(broadcast).Online())
      CheckSecondarySessions();
    break;
  default:
    break;
  }
}

void TUlsoManager::LoadBestNegdeals() {
  // The best negotiated bid and offer per settlement code, which the price checks of
  // negotiated deals measure against: kept loaded for the whole session. The default view
  // holds the reference, so the refresh cycle sees somebody looking at it.
  TRvsTable* table =
      fMainStore ? fMainStore->FindTable(QStringLiteral("SEC_SETTLECODE_STATS")) : nullptr;
  // Without a main store or this table in it there is nothing to keep loaded.
  if (!table)
    return;
  const int64_t ref = LoadTable(QStringLiteral("SEC_SETTLECODE_STATS"), nullptr, true,
                                TTarvoJobDoneEvent(), tltLoad, 0);
  table->DefaultView()->SetInfo(ref);
}

// Empties the stores of sessions that have one of their own. Those that share the main store are
// skipped, so their model is not released here either.
void TUlsoManager::ResetSessionStores() {
  for (const auto& session : fCoordinator->Sessions()) {
    TJxtClient* client = session->Client;
    TRvsStore* store = session->Store;
    if (!client || !store || store == fMainStore)
      continue;
    // The callback runs before anything is released, so its receiver can still reach the model and
    // the tables to drop its own references.
    if (client->OnStoreReset)
      client->OnStoreReset(client, store);
    // The session's model and what it built over the tables point into them: they go
    // before the tables do.
    client->ReleaseStore();
    store->Reset();
  }
}

// Runs on each online tick and starts the further sessions that are due. A session that fails a
// condition is passed over without touching its countdown.
void TUlsoManager::CheckSecondarySessions() {
  if (fFurtherSessionsHeld)
    return;
  for (TSessionDelay& entry : fDelays) {
    TJxtClient* client = entry.Client;
    if (client == fPrincipal.get())
      continue;
    // The secondary also needs MultiConnected(); auxiliary sessions do not depend on it.
    if (!fPrincipal->ConnectAttempted() || (client == fSecondary.get() && !MultiConnected()))
      continue;
    // The further sessions wait for the user's role: their tables and rights follow it.
    if (fPrincipal->State() != mcsConnected || !fPrincipal->ConnectEstablished() ||
        AccessManager().UserRoleSafe().isEmpty())
      continue;
    // Only an idle client is started, and one with a fatal error is not retried. The countdown
    // below therefore pauses while a client is connecting or connected, so after a dropped session
    // the remaining delay still has to run out.
    if (client->State() != mcsDisconnected || client->FatalError())
      continue;
    if (entry.Delay > 0) {
      --entry.Delay;
      continue;
    }
    // Set before the attempt, so that a connect that throws still leaves the delay in place and is
    // not repeated on the next tick.
    entry.Delay = kSessionRetryDelay;
    // A failing connect is retried after the delay; it never reaches the timer.
    try {
      // A client not found among the coordinator's sessions would load into the main store.
      TRvsStore* store = fMainStore;
      for (const auto& session : fCoordinator->Sessions()) {
        if (session->Client == client)
          store = session->Store;
      }
      ConnectSession(client, store);
    } catch (const std::exception&) {
    }
  }
}

// Derives a further session's connect from the arguments saved by Connect. A client whose
// parameters are not configured is skipped silently.
void TUlsoManager::ConnectSession(TJxtClient* client, TRvsStore* store) {
  if (!client->IsConnectParamsConfigured())
    return;
  QStringList params = client->PrepareConnectParams(fDllKind, fConnectParams);
  // An inherited timeout is removed in whatever case it is written, so the list holds a single
  // entry: "connecttimeout=60" goes and "ConnectTimeout=10" is appended.
  params.erase(std::remove_if(params.begin(), params.end(),
                              [](const QString& line) {
                                return line.startsWith(QLatin1String("ConnectTimeout="),
                                                       Qt::CaseInsensitive);
                              }),
               params.end());
  params << QStringLiteral("ConnectTimeout=10");
  // The client's ID is added to the profile name to keep sessions apart: profile "Demo" and ID
  // "X1" give "Demo (X1)". The main store is passed along even when the session has its own.
  client->Connect(fDllKind, QStringLiteral("%1 (%2)").arg(fProfileName, client->ID()), params,
                  store, fMainStore, fUseCachedData);
}

// Splits at the first colon: "X1:TRADES" sets bare to "TRADES" and returns the client registered
// as "X1", while "TRADES" alone returns the principal. Further colons stay in the bare name.
TJxtClient* TUlsoManager::SessionOf(const QString& name, QString& bare) const {
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    bare = name;
    return fPrincipal.get();
  }
  bare = name.mid(colon + 1);
  return fCoordinator->Get(name.left(colon));
}

// Null covers both an unknown table and a session that has no model yet.
TTarvoMessage* TUlsoManager::FindTable(const QString& name) const {
  QString bare;
  TJxtClient* client = SessionOf(name, bare);
  return client->Market() ? client->Market()->Tables.FindMessage(bare) : nullptr;
}

TTarvoMessage* TUlsoManager::FindTransaction(const QString& name) const {
  QString bare;
  TJxtClient* client = SessionOf(name, bare);
  return client->Market() ? client->Market()->Transactions.FindMessage(bare) : nullptr;
}

// Null when the message is unknown; a known message may also carry a null RvsTable.
TRvsTable* TUlsoManager::FindRvsTable(const QString& name) const {
  TTarvoMessage* table = FindTable(name);
  return table ? table->RvsTable : nullptr;
}

// The name goes to the executor without its prefix, so the client is passed separately to say
// which session should run it.
void TUlsoManager::Execute(const QString& transName, const TRvsParams* params,
                           const TTarvoJobDoneEvent& onDone, int64_t userRef,
                           TTarvoJobFlags flags) {
  QString bare;
  TJxtClient* client = SessionOf(transName, bare);
  ExecutorOf(client).Execute(bare, params, onDone, userRef, flags, client);
}

int TUlsoManager::ValidateTransaction(QObject* popupParent, const QString& transName,
                                      TRvsParams* params) {
  if (!fValidator)
    return mrYes;
  return fValidator->ValidateTransaction(popupParent, transName, params, tvmInteractive, true);
}

// An empty or null value is accepted with mrYes before any conversion to a number, so a blank
// field is not reported as an error here.
int TUlsoManager::ValidateParameter(QObject* popupParent, const QString& transName,
                                    const QString& name, const Variant& value, TRvsRecord* rule,
                                    TRvsRecord* secRow) {
  if (!fValidator || VarIsEmptyOrNull(value))
    return mrYes;
  return fValidator->ValidateParameter(popupParent, transName, name, VarToFixed(value), QChar(),
                                       rule, secRow, true, nullptr);
}

uint32_t TUlsoManager::BoardOrderMethods(const QString& board, int index) const {
  TTarvoIface* market = Market();
  return market ? market->GetBoardOrderMethods(board, index) : 0;
}

// Names are in upper case and in the order of the transaction's input fields. An unknown
// transaction, or a session without a model, gives an empty list.
QStringList TUlsoManager::TransactionFields(const QString& transName) const {
  QStringList names;
  if (const TTarvoMessage* transaction = FindTransaction(transName))
    for (int i = 0; i < transaction->Input.Count(); ++i)
      names << transaction->Input.GetField(i)->Name().toUpper();
  return names;
}

// Returns the reference that callers store in a view with SetInfo. For "X1:TRADES" an executor of
// the session's own receives "TRADES", whereas the shared one receives the full name.
int64_t TUlsoManager::LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                                const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                                int64_t userRef) {
  QString bare;
  TJxtClient* client = SessionOf(tableName, bare);
  TJxtExecutor& executor = ExecutorOf(client);
  // The shared executor tells its two engines apart by the name's code; a gateway's has one.
  return executor.LoadTable(&executor == fExecutor.get() ? tableName : bare, params, complete,
                            onDone, loadType, userRef);
}

// A null table gives false without asking the executor.
bool TUlsoManager::LoadTableFromCache(TRvsTable* table) {
  return table && fExecutor->LoadTableFromCache(table);
}

void TUlsoManager::ClearTableForParams(TRvsTable* table, const TRvsParams* params) {
  TJxtExecutor::ClearTableForParams(table, params);
}

int64_t TUlsoManager::SetQuotesInputParams(const QString& tableName, const QString& fieldName,
                                           const TRvsParams* params) {
  QString bare;
  SessionOf(tableName, bare);
  return fExecutor->ReloadQuotesWithParams(bare, fieldName, params);
}

bool TUlsoManager::GoOffline() {
  if (MultiConnected())
    ConnectSession(fSecondary.get(), fMainStore);
  return fPrincipal->GoOffline();
}

TDateTime TUlsoManager::SystemDateTime() const {
  return fPrincipal->SystemDateTime().SystemDateTime();
}

TDateTime TUlsoManager::TradeSessionDate() const {
  return fPrincipal->SystemDateTime().TradeSessionDate();
}

void TUlsoManager::SetRefreshInterval(double seconds) {
  for (TJxtClient* client : fCoordinator->Clients())
    client->SetRefreshInterval(seconds);
}

// The index is resolved by the shared executor, which was built with the principal and the
// secondary only; auxiliary clients are not reached this way.
bool TUlsoManager::LargeRefresh(int systemIndex) const {
  return fExecutor->GetClient(systemIndex)->Statistics().LargeRefresh();
}

int TUlsoManager::RefreshCount(int systemIndex) const {
  return fExecutor->GetClient(systemIndex)->Statistics().RefreshCount();
}

TDateTime TUlsoManager::RateDate() const {
  return fPrincipal->SystemDateTime().RateDate();
}

// Any difference between the clock's date and the trading date counts, whatever the day of the
// week: a clock of 45500.75 truncates to 45500, which differs from a trading date of 45502 and
// gives true.
bool TUlsoManager::IsWeekend() const {
  // Whole days toward zero: the date part of the session clock.
  return std::trunc(SystemDateTime().Value) != TradeSessionDate().Value;
}

QString TUlsoManager::FormatPrice(double price, const QString& secBoard,
                                  const QString& secCode) const {
  TTarvoIface* market = fPrincipal->Market();
  const TSecurityAttributeList::TRecord* attributes =
      market ? market->GetSecurityAttributes(secBoard, secCode) : nullptr;
  // Without a model or a known security the number of decimals is unknown, so the price is written
  // in its general form.
  if (!attributes)
    return FloatToStr(price);
  // Attributes[2]: the security's number of decimals.
  return FloatToStrF(price, ffFixed, 18, std::max(0, int(attributes->Attributes[2])));
}

QString TUlsoManager::FormatPrice(double price, const TRvsParams* params) const {
  // A key is looked up with Find before Get, so null params or a missing key give an empty string
  // and the price ends up in its general form.
  auto text = [params](const char* name) {
    const QString key = QString::fromLatin1(name);
    return params && params->Find(key) ? VarToStr(params->Get(key)) : QString();
  };
  return FormatPrice(price, text("SECBOARD"), text("SECCODE"));
}

// Loads the table and puts the reference into a view, which marks the table as in use for
// refreshing. A given view takes it alone; otherwise the table's current default view does, if
// there is one. The reference is returned in each case, even when no view could take it.
int64_t TUlsoManager::LoadTableAndRefresh(const QString& tableName, const TRvsParams* params,
                                          bool complete, TRvsView* targetView) {
  const int64_t ref = LoadTable(tableName, params, complete, TTarvoJobDoneEvent(), tltLoad, 0);
  if (targetView) {
    targetView->SetInfo(ref);
    return ref;
  }
  if (FindTable(tableName)) {
    TRvsTable* table = FindRvsTable(tableName);
    if (TRvsView* view = table ? table->CurrentDefaultView() : nullptr)
      view->SetInfo(ref);
  }
  return ref;
}
