#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Customize/zoUICustomizer.h"
#include "Core/Desktop/zoMDISheetBar.h"
#include "Core/Logon/zoConnectionProfile.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormFirmFilter.h"
#include "Core/MainForm/zoBaseMainFormJobs.h"
#include "Core/MainForm/zoBaseMainFormReservedKeys.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/MainForm/zoBaseMainFormStore.h"
#include "Core/MainForm/zoBaseMainFormTurnover.h"
#include "Core/MainForm/zoBaseMainFormValueSetCommands.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/MainForm/zoKeyMapEditorRules.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "Core/MainForm/zoProgress.h"
#include "Core/MainForm/zoShader.h"
#include "Core/Plugins/zoPlugins.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/Session/zoValueSetsSession.h"
#include "Core/Shell/zoJxtLibrary.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Core/Shell/zoToolbarManager.h"
#include "Core/Signals/zoSchedule.h"
#include "Core/Signals/zoSignals.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>
#include <utility>

class TfmBaseMain::TMarketRowsObserver : public ITarvoMessageObserver {
 public:
  explicit TMarketRowsObserver(TfmBaseMain* form) : fForm(form) {}
  void RowChanged(TTarvoMessage* message, TRvsRecord* record, bool update) override {
    if (!fForm || !message->Market)
      return;
    // A failure here must not stop the packet: the row itself is good.
    try {
      if (message == message->Market->SecTable)
        fForm->SecuritiesChanged(record, update);
      else if (message == message->Market->IndexesTable)
        fForm->IndexesChanged(record, update);
    } catch (const std::exception& error) {
      qWarning("A changed row of %s was not followed up: %s", qPrintable(message->Name()),
               error.what());
    }
  }
  TfmBaseMain* fForm;
};

namespace {

TfmBaseMain* gMainForm = nullptr;

// Overwrites the characters before letting the string go, so that a password does not stay
// readable in freed memory of this copy.
void Wipe(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

QString ConstText(QStringView key, const QString& english) {
  return Translator().Translate(u"Consts", key, english);
}

QString ApplicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Trading terminal") : name;
}

// The exception's class name as the source spells it ("Exception", "EJxtError").
QString ClassNameOf(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  std::free(demangled); // NOLINT(cppcoreguidelines-no-malloc): allocated by the demangler
  return name;
}

// The exchange functions of the expression language reach the sessions of whichever main
// window lives: the library is registered once per process and outlives the windows.
class TMainFormLibraryHost : public IJxtLibraryHost {
 public:
  TDateTime SystemDateTime() const override { return Host().SystemDateTime(); }
  TRvsTable* NeedRvsTable(const QString& name) override { return Host().NeedRvsTable(name); }
  TRvsRecord* FindSecurity(const QString& board, const QString& code) override {
    return Host().FindSecurity(board, code);
  }
  const TAccessManager* AccessManager() const override { return &::AccessManager(); }

 private:
  static TUlsoJxtLibraryHost Host() {
    TfmBaseMain* main = TfmBaseMain::MainForm();
    return TUlsoJxtLibraryHost(main ? main->Ulso() : nullptr, &::AccessManager());
  }
};

const InterfacePtr<TJxtLibrary>& ProcessLibrary() {
  static TMainFormLibraryHost host;
  static const InterfacePtr<TJxtLibrary> kLibrary = [] {
    InterfacePtr<TJxtLibrary> made(new TJxtLibrary(&host));
    RegisterJxtLibrary(made);
    return made;
  }();
  return kLibrary;
}

} // namespace

TfmBaseMain::TfmBaseMain(IMainWindowUi& ui, TMainEditionConfig edition,
                         TConnectEnvironment environment, QString libraryFolder, QObject* parent)
    : QObject(parent), fUi(ui), fEdition(std::move(edition)), fEnvironment(std::move(environment)),
      fLibraryFolder(std::move(libraryFolder)), fRights(AccessManager()) {
  fSupportedRoles = fEdition.SupportedRoles;
  gMainForm = this;
}

TfmBaseMain::~TfmBaseMain() {
  RemoveEntryColors(*this);
  RemoveLotSizes(*this);
  if (fInitialized)
    ResetConnectionSessionProvider();
  // Neither outlives the actions and the store it refers to.
  fScheduleManager.reset();
  fSignalManager.reset();
  // The client calls back into this object; no report may reach a half-destroyed core.
  if (fUlso) {
    for (TJxtClient* client : {fUlso->Principal(), fUlso->Secondary()}) {
      client->OnStateChanged = nullptr;
      client->OnJobDone = nullptr;
      client->OnCanConnect = nullptr;
      client->OnUserTypeKnown = nullptr;
      client->OnStoreReset = nullptr;
      client->OnStoreCreate = nullptr;
      client->OnSessionUIDChange = nullptr;
    }
  }
  // Table actions executed while the window goes find no host.
  if (fActionCatalogue)
    fActionCatalogue->SetContextHandler(nullptr);
  // Its tool bar lets go of the store's firms with it.
  fFirmFilter.reset();
  fUpdateTimer.stop();
  // Its queued messages are dropped with it; it reaches the facade and the desktop manager.
  fJobs.reset();
  fPendingTables.clear();
  if (fMDIManager) {
    if (fRelationsManager)
      fMDIManager->Detach(fRelationsManager.get());
    fMDIManager->Detach(this);
    fMDIManager.reset();
  }
  fRelationsManager.reset();
  fOfflineActions.clear();
  if (fMarketRowsObserver)
    fMarketRowsObserver->fForm = nullptr;
  fShaderManager.reset();
  fUlso.reset();
  // A table that outlives the window would otherwise still ask the filters.
  for (TRvsAccept* filter : {fBoardsFilter.get(), fMarketFilter.get(), fFinderGlobalFilter.get(),
                             fSearchGlobalFilter.get()})
    if (filter) {
      filter->SetEnabled(false);
      filter->SetTable(nullptr);
    }
  fMarketFilter = {};
  fBoardsFilter = {};
  fFinderGlobalFilter = {};
  fSearchGlobalFilter = {};
  if (fStore) {
    TBroadcast destroyed(irTarvoStoreDestroyed);
    Broadcast(destroyed);
  }
  if (fLibrary)
    fLibrary->SetStore(nullptr);
  fStore.reset();
  fGlobalParams.reset();
  fValueSets.reset();
  // The bus sends irFormDestroy as it goes.
  fBroadcastManager.reset();
  fActionLists.clear();
  fPluginManager.reset();
  Wipe(fLogon.Password);
  if (gMainForm == this)
    gMainForm = nullptr;
}

TfmBaseMain* TfmBaseMain::MainForm() {
  return gMainForm;
}

void TfmBaseMain::initialize() {
  check(!fInitialized, "The main window is initialized once");
  // The window and everything it creates speak the language of the settings.
  if (!fEnvironment.Language.isEmpty())
    Translator().SetLanguage(fEnvironment.Language);
  Loaded();
  FormCreate();
  InstallEntryColors(*this);
  InstallLotSizes(*this);
  // The sheet icon list: the common image module's images, padded to 100 when the window
  // has icons of its own.
  fSheetImages = std::make_unique<TSheetImageMap>(StandardSheetImages(), OwnSheetImages());
  fInitialized = true;
}

void TfmBaseMain::FormCreate() {
  TStatusBarPort statusBar;
  statusBar.ShowText = [this](const QString& text) { fUi.ShowStatusText(text); };
  statusBar.ShowBar = [this](const TIndicatorBar& bar) { fUi.ShowProgressBar(bar); };
  statusBar.DesktopState = [this] {
    const TMDIStatus status = fMDIManager ? fMDIManager->Status() : mdiRegular;
    return status == mdiLoading ? idsLoading : status == mdiClosing ? idsClosing : idsRegular;
  };
  fStatusIndicator = std::make_unique<TMainStatusIndicator>(std::move(statusBar));
  fStatusIndicator->OnGetDataSourceState = [this](bool& active, int& state, QString& text) {
    GetDataSourceState(active, state, text);
  };
  if (fPluginManagerFactory)
    fPluginManager = fPluginManagerFactory(this);
  fBroadcastManager = std::make_unique<TBroardcastManager>(
      &fActionLists, static_cast<IPostMessageListener*>(this), kBroadcastFailureMessage, fModules);
  fMDIManager = std::make_unique<TMDIManager>(this, [this] { return fUi.CreateBoardPanel(); });
  fMDIManager->Attach(this);
  fMDIManager->OnGetBoardVisible = [this](TRvsMarketType market, bool& visible) {
    BoardVisible(market, visible);
  };
  fGlobalParams = std::make_unique<TRvsParams>();
  fStore = std::make_unique<TRvsStore>(QStringLiteral("KQ"));
  fShaderManager = std::make_unique<TShaderManager>();
  fValueSets = std::make_unique<TValueSets>();
  // The file sets that load automatically are read again when an update of the sets ends.
  fValueSets->OnEndUpdate = [this](TValueSets*) { LoadExternalValueSets(*this); };
  fBoardsFilter = MakeInterface<TRvsAccept>();
  if (!fEdition.Has(ibNoMarkets))
    fMarketFilter = MakeInterface<TRvsAccept>();
  fFinderGlobalFilter = MakeInterface<TRvsAccept>();
  fSearchGlobalFilter = MakeInterface<TRvsAccept>();
  BindRecordFilters(*this);
  fOfflineActions.clear();
  fRelationsManager = std::make_unique<TRelationsManager>();
  fMDIManager->Attach(fRelationsManager.get());
  // The windows of detail actions are linked to their masters as they open and close.
  fRelationsManager->SetFrameDisplay([](const TMDIEvent& event) -> IRvsDisplay* {
    TMDISystem* boards = event.Owner;
    if (!boards || event.Board < 0 || event.Board >= boards->Count())
      return nullptr;
    TMDIBoard* board = boards->Item(event.Board);
    if (event.Layer < 0 || event.Layer >= board->Count())
      return nullptr;
    TMDILayer* layer = board->Item(event.Layer);
    if (event.Frame < 0 || event.Frame >= layer->Count())
      return nullptr;
    TBaseChild* window = FrameChild(layer->Item(event.Frame));
    return window ? window->DisplayInterface() : nullptr;
  });
  fToolbarManager = new TToolbarManager(this);

  fUlso = std::make_unique<TUlsoManager>(
      std::make_unique<TJxtClient>(
          QStringLiteral("KQ"), ConstText(u"TradingEngineName", QStringLiteral("Trading System")),
          wgNeutral, fStatusIndicator.get(), fLibraryFolder),
      fStore.get(), fLibraryFolder);
  fUlso->SetClearingEnabled(fEnvironment.ClearingEnabled);
  fUlso->SetValueSets(fValueSets.get(), true);
  TJxtClient* principal = fUlso->Principal();
  principal->OnStateChanged = [this](TJxtClient*, TTarvoClientState state, TTarvoJob* job) {
    HandleClientState(state, job);
  };
  principal->OnJobDone = [this](TJxtClient*, TTarvoJob* job) { HandleJobDone(job); };
  principal->OnUserTypeKnown = [this](TJxtClient*) { SessionOpened(); };
  principal->OnStoreReset = [this](TJxtClient*, TRvsStore*) { StoreDestroyed(); };
  principal->OnStoreCreate = [this](TJxtClient*, TRvsStore* store) { StoreCreated(store); };
  principal->OnSessionUIDChange = [this](TJxtClient*) { SessionUIDChanged(); };
  TJxtClient* clearing = fUlso->Secondary();
  clearing->OnSessionUIDChange = [this](TJxtClient*) { SessionUIDChanged(); };
  // A bridge connection may be confirmed by the user before it proceeds.
  for (TJxtClient* client : {principal, clearing})
    client->OnCanConnect = [this](TJxtClient* sender, bool& canConnect) {
      canConnect = fUi.ConfirmConnect(sender);
    };
  fBroadcastManager->RegisterListener(fUlso.get());
  CreateJobMonitor();
  // The profile editor shows one tab per session of the facade.
  ConnectionSessionProvider() = [this] {
    TConnectionSessionSource source;
    source.ClearingEnabled = fEnvironment.ClearingEnabled;
    source.ClearingMarket = (SupportedMarkets() & TRvsMarketTypes(1u << mktClearing)) != 0;
    if (!fUlso)
      return source;
    for (TJxtClient* client : fUlso->Sessions()) {
      const TConnectionSessionRole role = client == fUlso->Principal()   ? csrPrincipal
                                          : client == fUlso->Secondary() ? csrSecondary
                                                                         : csrAuxiliary;
      source.Sessions.push_back({client->ID(), client->Name(), role});
    }
    return source;
  };

  fLibrary = ProcessLibrary();
  fLibrary->SetStore(fStore.get());

  fActionCatalogue = CreateActionCatalogue();
  check(fActionCatalogue != nullptr, "The main window needs an action catalogue");
  fActionCatalogue->Localize();
  fActionCatalogue->SetContextHandler(this);
  // The declared short cuts are the default map; the main window's own keys are reserved.
  fKeyMapManager = new TKeyMapManager(this);
  fKeyMapManager->SetMainMenu(fActionCatalogue.get());
  for (const TReservedShortCut& reserved : MainWindowReservedShortCuts())
    TReservedShortCuts::Register(reserved.ShortCut, reserved.Reason);
  CreateFirmFilter();
  CreateSignalManagers();

  UpdateStatusText(QString());
  TFormCreateBroadcast created(this);
  Broadcast(created);
  GrantActionPermissions(QString(), 0, 0);
  SetupColorEntries();
  // What stays usable while the windows of a lost session serve offline work.
  for (const char* name :
       {"TransLog", "OrderPacket", "AcceptPacket", "SaveToPacket", "BoardTotals", "SecTotals",
        "EditValueSets", "FoundSecurities", "AggTradesChart", "ViewPurgedOrders", "ServerInfo"})
    if (TCustomAction* action = fActionCatalogue->FindAction(QLatin1String(name)))
      fOfflineActions.push_back(action);
  EditionCreated();
  BoundsLoaded(fSettings.Bounds);
  fTradesChartMask = kTradesChartMask;
  fPendingTables.clear();
  fUpdateTimer.setInterval(kUpdateIntervalMs);
  QObject::connect(&fUpdateTimer, &QTimer::timeout, this, [this] {
    try {
      TarvoSessionTimer(fTimerCounter++);
    } catch (...) {
      ReportFailure(std::current_exception());
    }
  });
  fUpdateTimer.start();
}

void TfmBaseMain::CreateJobMonitor() {
  // The hooks run the window's own steps; a failure inside one is reported like any other
  // failure of an event handler.
  const auto guarded = [this](std::function<void()> step) {
    return [this, step = std::move(step)] {
      try {
        step();
      } catch (...) {
        ReportFailure(std::current_exception());
      }
    };
  };
  TMainJobHooks hooks;
  hooks.SessionOpen = [this] { return fInitState == isInitialized; };
  hooks.Offline = [this] { return fOfflineMode; };
  hooks.QuitPending = [this] { return fQuit.Pending(); };
  hooks.RequestQuit = [this] { fQuit.Request(); };
  hooks.Disconnect = [this] { Disconnect(); };
  hooks.AfterConnect = guarded([this] { AfterConnect(); });
  hooks.SessionOpened = [this] { SessionOpened(); };
  hooks.ChangePassword = [this] { return fUi.ChangePassword(); };
  hooks.CloseWindow = [this] { CloseIfQuitDone(); };
  hooks.Relogon = guarded([this] { ConnectExecute(); });
  hooks.SessionClosing = [this] { return fSessionClosing; };
  hooks.AfterSessionClosed = guarded([this] { AfterSessionClosed(); });
  fJobs = std::make_unique<TMainJobMonitor>(*fUlso, fUi, fMDIManager.get(), SteadyClock(),
                                            std::move(hooks));
}

void TfmBaseMain::TarvoSessionTimer(int /*counter*/) {
  const bool online =
      fUlso && ConnectionState() == mcsConnected && fUlso->Principal()->Market() != nullptr;
  TTarvoSessionTimerBroadcast tick(online);
  Broadcast(tick);
  RefreshTimedMenus();
  SignalsTimerTick();
  if (const TRvsMarketType market = CurrentMarket(); market != fDialogMarket) {
    fDialogMarket = market;
    EnableMarketDialogs();
  }
}

void TfmBaseMain::Broadcast(TBroadcast& broadcast) {
  if (fBroadcastManager)
    fBroadcastManager->Broadcast(broadcast);
}

IShaderManager* TfmBaseMain::GetShaderManager() {
  return fShaderManager.get();
}

IProgressIndicator* TfmBaseMain::ProgressIndicator() const {
  return fStatusIndicator.get();
}

void TfmBaseMain::UpdateStatusText(const QString& text) {
  if (fStatusIndicator)
    fStatusIndicator->SetStatusText(text);
  else
    fUi.ShowStatusText(text);
}

void TfmBaseMain::GetDataSourceState(bool& active, int& state, QString& text) {
  const TTarvoClientState current = ConnectionState();
  state = int(current);
  text.clear();
  if (current != mcsDisconnected && current != mcsConnected)
    active = true;
}

TTarvoClientState TfmBaseMain::ConnectionState() const {
  return fUlso ? fUlso->Principal()->State() : mcsDisconnected;
}

void TfmBaseMain::SetInitState(TInitializationState state) {
  if (fInitState != state)
    fInitState = state;
}

// ---- connecting

bool TfmBaseMain::Connect(const TKQConnection& current) {
  check(fInitialized, "The main window is not initialized");
  TConnectLogon logon = fLogon;
  logon.Profile = current.Name;
  if (!fUi.AskLogon(logon)) {
    Wipe(logon.Password);
    return false;
  }
  // The user is remembered for the next logon, and the profile chosen becomes the current one.
  const TKQConnection* chosen = &current;
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  if (TTarvoGlobals* globals = settings ? settings->Globals() : nullptr) {
    globals->LastUser = logon.User;
    TTarvoConnections& connections = globals->Connections();
    if (auto* found = dynamic_cast<const TKQConnection*>(connections.Find(logon.Profile))) {
      connections.InitCurrent(found);
      chosen = found;
      fConnection = found;
    }
  }
  const TKQConnection& profile = *chosen;
  TConnectBlock block;
  try {
    block = BuildConnectBlock(logon, profile, fEdition, fEnvironment);
    CheckConnectOverrides(block.RiskOverrides);
  } catch (const Exception& e) {
    Wipe(logon.Password);
    fUi.ShowError(e.Message());
    return false;
  }
  // Offline work was asked for from a folder that is no snapshot of this user's market: no
  // connection starts, the user hears of it and the logon comes again.
  if (block.Offline == ofRefused) {
    Wipe(logon.Password);
    const int line = IndexOfParam(block.Params, QStringLiteral("Password"));
    if (line >= 0)
      Wipe(block.Params[line]);
    try {
      fJobs->InvalidSnapshotFolder(logon.OfflinePath);
    } catch (const EAbort&) {
      // The logon ends without a further message.
    }
    return false;
  }
  for (const TConnectOverride& item : block.RiskOverrides)
    fUlso->Secondary()->RegisterConnectParam(item.Name, item.Value, item.KeepEmpty);
  try {
    PrepareConnectParams(block.Params);
    CheckConnectParams(block.Params);
  } catch (const Exception& e) {
    Wipe(logon.Password);
    const int line = IndexOfParam(block.Params, QStringLiteral("Password"));
    if (line >= 0)
      Wipe(block.Params[line]);
    fUi.ShowError(e.Message());
    return false;
  }
  fWantOffline = block.Offline == ofValid;
  fOfflinePath = fWantOffline ? block.OfflinePath : QString();
  // The folder chooser of the next offline start opens where this snapshot lies.
  if (fWantOffline)
    if (auto* globals = dynamic_cast<TKQGlobals*>(settings ? settings->Globals() : nullptr))
      globals->OfflineDir = QDir::cleanPath(fOfflinePath + QStringLiteral("/.."));
  fJobs->SetAbnormalTermination(false);
  fSessionGate.Reset();
  fSessionOpen = false;
  // A password changed in an earlier session is kept for that session's reconnects only: this
  // logon sends the password it was given.
  fUlso->Principal()->RegisterConnectParam(QStringLiteral("Password"), QString(), false);
  const bool started =
      fUlso->Connect(profile.Kind, logon.Profile, block.Params, fStore.get(), !logon.NoCache);
  fConnectPending = started;
  Wipe(logon.Password);
  const int passwordLine = IndexOfParam(block.Params, QStringLiteral("Password"));
  if (passwordLine >= 0)
    Wipe(block.Params[passwordLine]);
  fLogon = std::move(logon);
  if (!started)
    fUi.ShowError(fUlso->Principal()->ErrorMessage());
  return started;
}

void TfmBaseMain::ConnectExecute() {
  if (!fInitialized || !fConnection || fOfflineMode || fClosed || fQuit.Pending())
    return;
  // A refused logon disconnects first: the logon comes again once the session is down.
  if (ConnectionState() != mcsDisconnected || fConnectPending) {
    fJobs->SetRelogonPending(true);
    return;
  }
  Connect(*fConnection);
}

void TfmBaseMain::ChangePasswordExecute() {
  if (fInitialized && ConnectionState() == mcsConnected && !fOfflineMode)
    fUi.ChangePassword();
}

void TfmBaseMain::Disconnect() {
  if (fUlso)
    fUlso->Disconnect();
}

void TfmBaseMain::PostReconnect() {
  if (fJobs)
    fJobs->PostReconnect();
}

void TfmBaseMain::RelogonWhenDisconnected() {
  if (!fJobs)
    return;
  if (ConnectionState() == mcsDisconnected && !fConnectPending)
    fJobs->PostReconnect();
  else
    fJobs->SetRelogonPending(true);
}

void TfmBaseMain::HandleMessage(TMessage& message) {
  try {
    WndProc(message);
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

void TfmBaseMain::WndProc(TMessage& message) {
  switch (message.Msg) {
  case kBroadcastFailureMessage: {
    // NOLINTBEGIN(performance-no-int-to-ptr): LParam carries the failure
    std::unique_ptr<std::exception_ptr> failure(
        reinterpret_cast<std::exception_ptr*>(message.LParam));
    if (failure && *failure)
      ReportFailure(*failure);
    // NOLINTEND(performance-no-int-to-ptr)
    break;
  }
  default:
    break;
  }
}

// ---- showing and closing

void TfmBaseMain::FormShowingChanged(bool showing) {
  if (!showing || fAlreadyVisible)
    return;
  fAlreadyVisible = true;
  if (!fSettings.SkipSplash && fUi.ShowSplash(kSplashVisibleMs, [this, alive = ListenerToken()] {
        if (alive->Listener())
          StartAutoLogon();
      }))
    return;
  StartAutoLogon();
}

void TfmBaseMain::StartAutoLogon() {
  if (fSettings.AutoLogon)
    PostReconnect();
}

bool TfmBaseMain::DispatchDialogKey(int key, Qt::KeyboardModifiers modifiers) {
  return key != 0 && fMDIManager && SheetDialogKey(*fMDIManager, key, modifiers);
}

bool TfmBaseMain::FormCloseQuery(bool systemShutdown) {
  if (fQuit.Pending())
    return ConnectionState() == mcsDisconnected && !fConnectPending;
  if (fSettings.ConfirmQuit && !systemShutdown) {
    bool dontAskAgain = false;
    const bool yes = fUi.ConfirmQuit(dontAskAgain);
    fSettings.ConfirmQuit = !dontAskAgain;
    if (!yes)
      return false;
  }
  LeaveOfflineMode();
  if (ConnectionState() == mcsDisconnected && !fConnectPending)
    return true;
  fQuit.Request();
  // A connect job still waiting for the worker decides when it ends (the window cannot know
  // whether a disconnect now would overtake it).
  if (ConnectionState() != mcsDisconnected)
    Disconnect();
  return false;
}

void TfmBaseMain::Quit() {
  if (fClosed)
    return;
  if (FormCloseQuery(false)) {
    CloseNow();
    return;
  }
  CloseIfQuitDone();
}

void TfmBaseMain::CloseNow() {
  fClosed = true;
  fUi.CloseWindow();
}

void TfmBaseMain::CloseIfQuitDone() {
  if (fClosed || fConnectPending || !fQuit.StateChanged(ConnectionState()))
    return;
  CloseNow();
}

void TfmBaseMain::AskKeepSessionWindows(TTarvoJob* job) {
  // The jobs the lost connection fails are part of the loss the user is told of: none is
  // shown until the next logon.
  fJobs->SetAbnormalTermination(true);
  fJobs->AskKeepWindows(job, [this](bool keep) {
    // A new session may have started while the question waited behind other dialogs.
    if (fSessionOpen || ConnectionState() != mcsDisconnected || fClosed)
      return;
    if (!keep || fQuit.Pending()) {
      SessionClosed(true);
      if (fQuit.Pending())
        CloseIfQuitDone();
      return;
    }
    // The windows stay with the data they hold until the offline work is left
    // (Disconnect or the quit).
    fOfflineMode = true;
    fUi.UpdateTitle(true);
  });
}

void TfmBaseMain::LeaveOfflineMode() {
  if (!fOfflineMode)
    return;
  fOfflineMode = false;
  SessionClosed(true);
  fWantOffline = false;
  fOfflinePath.clear();
}

// ---- the client's reports

void TfmBaseMain::HandleClientState(TTarvoClientState state, TTarvoJob* job) {
  fUi.ShowConnectionState(state);
  fJobs->TradeClientStateChanged(state, job);
  switch (state) {
  case mcsConnecting:
  case mcsLoadingMetadata:
  case mcsRestoringSeqNums:
  case mcsDisconnecting:
    SetInitState(isInitializing);
    break;
  case mcsConnected:
    // The actions' parameters name the user's firm and the user as "%%FIRMID" and
    // "%%USERID".
    fGlobalParams->Put(QStringLiteral("FIRMID"), Variant(fUlso->Principal()->FirmId()));
    fGlobalParams->Put(QStringLiteral("USERID"), Variant(fUlso->Principal()->UserId()));
    if (!fQuit.Pending())
      TarvoSessionOnline(true, false);
    break;
  case mcsDisconnected: {
    if (fSignalManager)
      fSignalManager->ClearEvents();
    const bool unexpected = !job || job->JobType() != tjtDisconnect;
    SetInitState(isNone);
    TarvoSessionOnline(false, unexpected);
    const bool wasOpen = fSessionOpen;
    fSessionOpen = false;
    // A quit closes the window without the session's closing: its profile is saved here.
    if (fQuit.Pending())
      SaveProfile();
    if (!fQuit.Pending()) {
      if (wasOpen && unexpected && !fOfflineMode)
        AskKeepSessionWindows(job);
      else
        SessionClosed(unexpected);
    }
    fSessionGood = false;
    // A logon waiting for a disconnect that ended without its job (the server went away,
    // the job was dropped with the queue): nothing else will start it.
    if (unexpected && fJobs->RelogonPending() && !fQuit.Pending()) {
      fJobs->SetRelogonPending(false);
      PostReconnect();
    }
    break;
  }
  default:
    break;
  }
  if (fQuit.Pending())
    CloseIfQuitDone();
}

void TfmBaseMain::HandleJobDone(TTarvoJob* job) {
  if (job->JobType() == tjtConnect) {
    fConnectPending = false;
    // The connect job of a pending quit ends the connect: the window closes once the
    // facade is down, whichever of this job and the state change comes last.
    if (fQuit.Pending()) {
      if (fQuit.JobDone(ConnectionState()))
        CloseIfQuitDone();
      else
        Disconnect();
      return;
    }
  }
  // The job monitor takes it from here: the password notice and AfterConnect after a
  // connect, SessionOpened after the board selection, the failures and their dialogs.
  fJobs->JobStateChanged(fUlso->Principal(), job);
}

void TfmBaseMain::TarvoSessionOnline(bool online, bool failed) {
  TTarvoSessionOnlineBroadcast broadcast(online, failed);
  Broadcast(broadcast);
}

// ---- from connect to online

void TfmBaseMain::AfterConnect() {
  // Free what a relogon left behind: the logon dialog's answers keep no password.
  Wipe(fLogon.Password);
  // The connection stands: the next logon builds a fresh dialog.
  fUi.LogonSucceeded();
  fLoadedTables = 0;
  ApplyConnectValueSetsRule(!fLogon.NoLayout, fUlso->Principal()->UserId());
  fUlso->Principal()->SynchronizeTime(false);
  const TTarvoJobDoneEvent done(this, &TfmBaseMain::StartupTableLoaded);
  const auto request = [&](const QString& name, TInitialLoadTable which) {
    if (!fUlso->FindTable(name)) {
      fLoadedTables |= 1u << which;
      return;
    }
    fUlso->LoadTable(name, nullptr, false, done, tltLoad, which);
  };
  if (fEdition.Has(ibNoMarkets)) {
    fLoadedTables |= 1u << iltMarkets;
    // One market for everything, so that lookups of the boards' market find a row.
    if (TRvsTable* markets = fStore->FindTable(QStringLiteral("MARKETS"))) {
      std::vector<Variant> row(size_t(markets->Columns()->Count()), Variant::Null());
      const QString values[] = {QStringLiteral("NONE"), QStringLiteral("-"), QStringLiteral("A")};
      for (size_t i = 0; i < row.size() && i < std::size(values); ++i)
        row[i] = Variant(values[i]);
      markets->Upsert(row);
    }
  } else {
    request(QStringLiteral("MARKETS"), iltMarkets);
  }
  request(QStringLiteral("BOARDS"), iltBoards);
  if (fLoadedTables == ((1u << iltMarkets) | (1u << iltBoards)))
    SelectBoardsAfterConnect();
}

void TfmBaseMain::StartupTableLoaded(TTarvoJob* job) {
  if (!job->Success()) {
    HandleJobDone(job);
    return;
  }
  constexpr unsigned kBoth = (1u << iltMarkets) | (1u << iltBoards);
  if (fLoadedTables == kBoth)
    return;
  fLoadedTables |= 1u << unsigned(job->UserRef());
  if (fLoadedTables != kBoth)
    return;
  try {
    SelectBoardsAfterConnect();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

QStringList TfmBaseMain::SessionBoards() const {
  QStringList boards;
  TRvsTable* table = fUlso->FindRvsTable(QStringLiteral("BOARDS"));
  if (!table)
    return boards;
  for (int i = 0; i < table->Records()->Count(); ++i)
    boards << VarToStr(table->Records()->Records(i)->GetDataN(QStringLiteral("BOARDID"))).trimmed();
  return boards;
}

namespace {

// The edition's profile of `user` when the installed settings manager is that user's; null
// otherwise (another user's profile is neither read nor written).
TKQProfile* SessionProfile(const QString& user) {
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  if (!settings || user.isEmpty() || settings->UserID() != user)
    return nullptr;
  return settings->Profile();
}

} // namespace

void TfmBaseMain::SelectBoardsAfterConnect() {
  SetInitState(isNone);
  if (ConnectionState() != mcsConnected)
    return;
  const QStringList available = SessionBoards();
  if (available.isEmpty()) {
    Disconnect();
    fUi.ShowTaskError(
        ConstText(u"NoBoardsError", QStringLiteral("You are not permitted to connect")),
        ConstText(u"NoBoardsText", QStringLiteral("User ID is suspended or there are no available "
                                                  "boards in the trading system.")),
        fUlso->Principal()->ErrorMessage());
    RelogonWhenDisconnected();
    return;
  }
  const TAccessManager& access = AccessManager();
  if ((access.UserType() != 0 || access.FirmType() != 0) && !CheckUserType())
    return;
  UpdateOrderMethods(fUlso->Principal());
  if (fEdition.Has(ibNoSelectBoards)) {
    SessionOpened();
    MarkBoardTurnover();
    BoardsSelected();
    LoadFirmUsers();
    return;
  }
  // The user's profile keeps the choice between sessions; without one (no settings installed)
  // the window's own list does.
  TKQProfile* profile = SessionProfile(fUlso->Principal()->UserId());
  if (profile)
    fSelectedBoards = profile->SelectedBoards.ToStringList();
  bool select = true;
  LoadReferenceTables(select);
  QStringList boards = fSelectedBoards;
  boards.sort(Qt::CaseSensitive);
  boards.removeDuplicates();
  // Proposed boards the server no longer has are set aside (scanning from the last).
  fUnavailableBoards.clear();
  for (qsizetype i = boards.size() - 1; i >= 0; --i) {
    if (!available.contains(boards[i])) {
      fUnavailableBoards.prepend(boards[i]);
      boards.removeAt(i);
    }
  }
  if (profile) {
    profile->UnavailableBoards.Clear();
    for (const QString& board : fUnavailableBoards)
      profile->UnavailableBoards.Add(board);
  }
  // With nothing left to propose the user is asked, whatever the switch says.
  if ((select && !fSettings.NoSelectBoardsSwitch) || boards.isEmpty()) {
    if (!fUi.SelectBoards(boards, available)) {
      Disconnect();
      return;
    }
    boards.sort(Qt::CaseSensitive);
  }
  fSelectedBoards = boards;
  if (profile) {
    // Stored for the next logon; the profile is written with the user's settings.
    profile->SelectedBoards.Clear();
    for (const QString& board : boards)
      profile->SelectedBoards.Add(board);
    profile->BoardsSelectedOnce = false;
  }
  SelectBoards(boards);
  BoardsSelected();
  LoadFirmUsers();
}

void TfmBaseMain::LoadReferenceTables(bool& select) {
  if (fUlso->FindTable(QStringLiteral("CURRENCY")))
    fUlso->LoadTable(QStringLiteral("CURRENCY"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  const QStringList boards = SessionBoards();
  if (boards.size() == 1) {
    fSelectedBoards = boards;
    select = false;
  }
  if (fWantOffline)
    select = false;
}

void TfmBaseMain::SelectBoards(const QStringList& boards) {
  UpdateStatusText(ConstText(u"SelectingBoards", QStringLiteral("Selecting boards...")));
  fUlso->Executor().SelectBoards(boards.join(u','));
}

void TfmBaseMain::LoadFirmUsers() {
  if (!fUlso->FindTable(QStringLiteral("USERS")))
    return;
  TRvsParams params;
  params.Add(QStringLiteral("FIRMID"), Variant(fUlso->Principal()->FirmId()));
  fUlso->LoadTable(QStringLiteral("USERS"), &params, false, TTarvoJobDoneEvent(), tltLoad, 0);
}

bool TfmBaseMain::IsRoleSupported(const QString& role) {
  if (!fRolesCut) {
    fRolesCut = true;
    const qsizetype colon = fSupportedRoles.indexOf(u':');
    if (colon >= 0) {
      fOverrideRole = fSupportedRoles.mid(colon + 1).trimmed();
      fSupportedRoles.truncate(colon);
    }
  }
  QStringList roles;
  for (const QString& item : fSupportedRoles.split(u',', Qt::SkipEmptyParts)) {
    if (!item.trimmed().isEmpty())
      roles << item.trimmed();
  }
  return roles.isEmpty() || roles.contains(role, Qt::CaseInsensitive);
}

bool TfmBaseMain::CheckUserType() {
  const TAccessManager& access = AccessManager();
  const QString role = access.UserRoleSafe();
  if (!role.isEmpty()) {
    if (IsRoleSupported(role))
      return true;
    RejectLogon(Format(ConstText(u"NotSuppUserTypeMain",
                                 QStringLiteral("User role is not supported by %s")),
                       ApplicationTitle()),
                Format(ConstText(u"NotSuppUserTypeText",
                                 QStringLiteral("You're trying to logon as a \"%s\" while this "
                                                "version of the terminal supports only the "
                                                "following roles: %s")),
                       role, fSupportedRoles));
    return false;
  }
  TJxtClient* client = fUlso->Principal();
  RejectLogon(ConstText(u"InvalidUserTypeMain", QStringLiteral("Unable to recognize user role")),
              Format(ConstText(u"InvalidUserTypeText",
                               QStringLiteral("User ID: %s\nFirm ID: %s\nUser type: %x\nFirm type: "
                                              "%x\nRole: %s")),
                     client->UserId(), client->FirmId(), int(access.UserType()),
                     int(access.FirmType()), access.RawRole()));
  return false;
}

void TfmBaseMain::RejectLogon(const QString& caption, const QString& text) {
  Disconnect();
  fUi.ShowTaskError(caption, text, QString());
  RelogonWhenDisconnected();
}

void TfmBaseMain::SessionOpened() {
  if (!fSessionGate.Arrive()) {
    if (!fSessionOpen)
      SetInitState(isInitializingStep2);
    return;
  }
  try {
    if (!CheckUserType())
      return;
    if (!fOverrideRole.isEmpty())
      AccessManager().OverrideUserRole(fOverrideRole);
    // The windows' column formatters, colour entries and column references (the own orders'
    // and trades' user) are resolved over the session's tables before their observers start.
    PrepareDrawing();
    InitializeDataHandlers();
    RegisterValueSets();
    // The user's own sets, before any window opens its tables.
    if (fValueSets && fUlso)
      OpenSessionValueSets(*fValueSets, *fUlso, fUlso->Principal()->UserId(),
                           [this](TValueSets& sets) { AnnounceValueSetsChange(*this, sets); });
    DoSessionOpened();
    UpdateOrderMethods(fUlso ? fUlso->Principal() : nullptr);
    ApplyRolePermissions(false);
    SetInitState(isInitialized);
    UpdateStatusText(QString());
    fSessionOpen = true;
    RegisterFirmMaster();
    fSessionGood = true;
    TablesLoaded();
    fUi.SessionOpened();
  } catch (...) {
    fSessionOpen = false;
    Disconnect();
    ReportSessionOpenFailure(std::current_exception());
  }
}

void TfmBaseMain::UpdateOrderMethods(TJxtClient* client) {
  // The actions the document names belong to the catalogue, their owner.
  TTarvoIface* market = client ? client->Market() : nullptr;
  if (market && TUICustomizer::Customize(fActionCatalogue.get(), fStore.get(), market))
    UICustomized();
}

void TfmBaseMain::RegisterFirmMaster() {
  fFirmMaster = nullptr;
  if (auto* firms = dynamic_cast<TRvsBrowseAction*>(FindContextAction(QStringLiteral("Firms"))))
    fFirmMaster = fRelationsManager->RegisterMaster(firms, QStringLiteral("FIRMID"));
  TRegisterRelationsBroadcast relations(fRelationsManager.get(), IsAdministrator(), fFirmMaster);
  Broadcast(relations);
  TBroadcast opened(irTarvoSessionOpened);
  Broadcast(opened);
}

// ---- from close to the end of the closing

void TfmBaseMain::SessionClosed(bool abnormal) {
  fFirmMaster = nullptr;
  if (fRelationsManager)
    fRelationsManager->ClearRelations();
  if (fFirmFilter)
    fFirmFilter->Reset();
  TTarvoSessionClosedBroadcast closed(abnormal);
  Broadcast(closed);
  fUi.SessionClosed(abnormal);
  // No user any more: the actions are what they are before a logon.
  TrackRoleAndMarket(true);
  GrantActionPermissions(QString(), 0, 0);
  if (fValueSets && fUlso)
    SaveSessionValueSets(*fValueSets, fUlso->Principal()->UserId());
  ClearSessionData();
  CloseSessionDialogs();
  // The role's texts go with the session; the next logon applies its own.
  TUICustomizer::Reset(fActionCatalogue.get());
  // The session's windows go (later, when a modal form is still open over them); the
  // session's closing ends after them.
  CloseSessionWindows(false, true, false);
}

void TfmBaseMain::CloseSessionWindows(bool closeModal, bool closeOthers, bool resetRole) {
  // Without the job monitor (the window is going) nothing could close them later.
  if ((closeModal || closeOthers) && fUi.CloseOpenForms(closeModal, closeOthers) > 0 && fJobs) {
    fJobs->PostSessionClosed(resetRole, fUlso.get());
    return;
  }
  if (fMDIManager)
    fMDIManager->Clear();
  if (resetRole)
    TrackRoleAndMarket(true);
  if (fSessionClosing)
    AfterSessionClosed();
}

void TfmBaseMain::ClearSessionData() {
  SaveProfile();
  fSessionClosing = true;
  ClearEditionData();
  if (fValueSets)
    fValueSets->Clear();
}

void TfmBaseMain::AfterSessionClosed() {
  fSessionClosing = false;
  TBroadcast after(irAfterSessionClosed);
  Broadcast(after);
  UpdateStatusText(QString());
}

void TfmBaseMain::StoreCreated(TRvsStore* store) {
  if (store)
    AddMainWindowTables(*store);
  TBroadcast created(irTarvoStoreCreated);
  Broadcast(created);
}

void TfmBaseMain::StoreDestroyed() {
  if (fFirmFilter && fFirmFilter->BindFirms)
    fFirmFilter->BindFirms(nullptr);
  for (TRvsAccept* filter : {fBoardsFilter.get(), fMarketFilter.get(), fFinderGlobalFilter.get(),
                             fSearchGlobalFilter.get()}) {
    if (filter) {
      filter->SetEnabled(false);
      filter->SetTable(nullptr);
    }
  }
  TBroadcast destroyed(irTarvoStoreDestroyed);
  Broadcast(destroyed);
}

void TfmBaseMain::SecuritiesChanged(TRvsRecord* record, bool update) {
  if (update && fShaderManager)
    fShaderManager->Highlight(record);
  // A board turnover that the trading system reports itself already holds the securities'.
  TTarvoIface* market = fUlso ? fUlso->Principal()->Market() : nullptr;
  const TTarvoMessage* boards = market ? market->BoardTable : nullptr;
  if (!boards || boards->Output.FieldIndex(QStringLiteral("VALTODAY")) < 0)
    AddBoardTurnover(record, update);
}

void TfmBaseMain::IndexesChanged(TRvsRecord* record, bool update) {
  if (update && fShaderManager)
    fShaderManager->Highlight(record);
}

void TfmBaseMain::InitializeDataHandlers() {
  if (TTarvoIface* market = fUlso ? fUlso->Principal()->Market() : nullptr) {
    if (!fMarketRowsObserver)
      fMarketRowsObserver = std::make_shared<TMarketRowsObserver>(this);
    for (TTarvoMessage* table : {market->SecTable, market->IndexesTable})
      if (table)
        table->AppendObserver(fMarketRowsObserver);
  }
  BindAccountCalculators();
  TInitializeDataHandlersBroadcast initialize(
      fUlso.get(), fStore.get(),
      [this](TRvsContextAction* action) { return ActionAccessible(action, mktAnything); });
  Broadcast(initialize);
}

void TfmBaseMain::TablesLoaded() {
  BindBoardAndMarketFilters(*this);
  if (fFirmFilter) {
    fFirmFilter->Reset();
    LoadFilterFirms();
  }
  // The user's profile: the start-up desktop, the check marks, the file sets loaded
  // automatically once the tables they are checked against are in.
  LoadProfile();
  SetupOptions();
}

void TfmBaseMain::SessionUIDChanged() {
  TSessionUIDChangeBroadcast changed(fUlso ? fUlso->Principal() : nullptr);
  Broadcast(changed);
}

std::unique_ptr<TBaseMainFormActions> TfmBaseMain::CreateActionCatalogue() {
  auto catalogue = std::make_unique<TBaseMainFormActions>();
  catalogue->Bind(BaseMainFormHandlers(*this));
  return catalogue;
}

void TfmBaseMain::ReplaceActionCatalogue(std::unique_ptr<TBaseMainFormActions> catalogue) {
  check(catalogue != nullptr, "The main window needs an action catalogue");
  fRights.Forget();
  if (fActionCatalogue)
    fActionCatalogue->SetContextHandler(nullptr);
  fActionCatalogue = std::move(catalogue);
  fActionCatalogue->SetContextHandler(this);
  if (fKeyMapManager)
    fKeyMapManager->SetMainMenu(fActionCatalogue.get());
  AppendScheduleSignal();
}

void TfmBaseMain::GrantActionPermissions(const QString& role, TRvsMarketTypes markets,
                                         uint32_t orderMethods) {
  std::vector<TActionList*> lists = fActionLists;
  if (fActionCatalogue)
    lists.insert(lists.begin(), fActionCatalogue->Actions());
  fRights.Grant(lists, role, markets, orderMethods);
  if (!role.isEmpty())
    ApplyTableMenus();
  // The signals' entries show by the same rights.
  if (fSignalManager)
    fSignalManager->UpdateCaptions();
  TGrantActionPermissionsBroadcast granted(fSessionOpen);
  Broadcast(granted);
  fUi.ActionRightsChanged();
}

void TfmBaseMain::EnumUserRoles(QStringList& list) {
  const TUserRoles& roles = AccessManager().Roles();
  for (int i = 0; i < roles.Count(); ++i)
    list << roles.GetItem(i).Name;
}

void TfmBaseMain::ApplyRolePermissions(bool force) {
  const QString role = AccessManager().UserRoleSafe();
  if (!force && role.isEmpty())
    return;
  const TRvsMarketTypes markets =
      fUlso && fUlso->Principal()->Market() ? fUlso->Principal()->MarketType() : TRvsMarketTypes(0);
  // The base knows no order methods of the market: none is taken away for them.
  GrantActionPermissions(role, markets, ~0U);
}

void TfmBaseMain::SetupSignals() {
  TSetupSignalsBroadcast setup(false);
  Broadcast(setup);
}

void TfmBaseMain::PrepareDrawing() {
  TBroadcast drawing(irPrepareDrawing);
  Broadcast(drawing);
}

void TfmBaseMain::LoadSignalTables() {
  TBroadcast load(irLoadSignalTables);
  Broadcast(load);
}

void TfmBaseMain::SetupOptions() {
  TSetupOptionsBroadcast options(false);
  Broadcast(options);
}

void TfmBaseMain::LoadQueuedTables() {
  const QStringList tables = std::exchange(fPendingTables, QStringList());
  if (!fUlso)
    return;
  for (const QString& name : tables)
    fUlso->LoadTable(name, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
}

// ---- failures

void TfmBaseMain::ReportFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    // Silent by definition.
  } catch (const Exception& e) {
    fUi.ShowError(e.Message());
  } catch (const std::exception& e) {
    fUi.ShowError(QString::fromUtf8(e.what()));
  }
}

void TfmBaseMain::ReportSessionOpenFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    // Silent by definition.
  } catch (const Exception& e) {
    fUi.ShowTaskError(
        Format(QStringLiteral("TarvoSessionOpened() raised %s exception."), ClassNameOf(e)),
        e.Message(), QString());
  } catch (const std::exception& e) {
    fUi.ShowTaskError(
        Format(QStringLiteral("TarvoSessionOpened() raised %s exception."), ClassNameOf(e)),
        QString::fromUtf8(e.what()), QString());
  }
}

// ---- host interfaces

void TfmBaseMain::ActionsUpdate(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                                bool& handled) {
  if (auto* contained = dynamic_cast<TContainedAction*>(action)) {
    fRights.Update(contained, handled);
    if (handled)
      return;
  }
  UpdateModuleAction(
      action, enabledFunc,
      [this](TRvsContextAction& contextAction) {
        const bool online = ConnectionState() == mcsConnected && fInitState == isInitialized;
        const bool offline =
            fOfflineMode && std::find(fOfflineActions.begin(), fOfflineActions.end(),
                                      &contextAction) != fOfflineActions.end();
        return (online || offline) && !fUlso->Principal()->JobQueue().Waiting();
      },
      handled);
}

void TfmBaseMain::RvsExecuteActionUpdate(TBasicAction* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action)
    return;
  // Without an active child window no execute action applies.
  TBaseChild* child = fMDIManager ? fMDIManager->ActiveChild() : nullptr;
  IRvsDisplay* display = child ? child->DisplayInterface() : nullptr;
  const InterfacePtr<IRvsContext> context = display ? display->GetContext() : nullptr;
  action->SetEnabled(context && ExecuteActionApplies(dynamic_cast<TRvsExecuteAction*>(sender),
                                                     context->GetCode(),
                                                     SelectedRowCount(GetActiveBrowser())));
}

bool TfmBaseMain::ActionAccessible(TRvsContextAction* action) {
  if (!action)
    return false;
  const TRvsMarketTypes markets =
      fUlso && fUlso->Principal()->Market() ? fUlso->Principal()->MarketType() : TRvsMarketTypes(0);
  return AccessManager().Accessible(action, markets, 0);
}

IBroadcastManager* TfmBaseMain::GetBroadcastManager() {
  return fBroadcastManager.get();
}

void TfmBaseMain::ApplyTableMenus() {
  // The profile's choice of the classic table menu, beside the role's.
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  const TKQProfile* profile = settings ? settings->Profile() : nullptr;
  fRights.SetMenus(MenuRightsOf(AccessManager(), profile && profile->SimpleTablesMenu));
}

void TfmBaseMain::NotifySettingsChanged() {
  // The setup dialog may have switched the profile's table menu; without a role every menu
  // stays offered.
  if (!fRights.Role().isEmpty()) {
    ApplyTableMenus();
    fUi.ActionRightsChanged();
  }
  TBroadcast changed(irSettingsChanged);
  Broadcast(changed);
  NotifySettingsObservers(*this);
}

void TfmBaseMain::PreferencesExecute() {
  if (!fSetupDialogClass)
    return;
  const bool userOptions = ConnectionState() == mcsConnected || OfflineMode();
  const bool accepted = fSetupDialogClass(userOptions, [this](TdlgBaseSetup* dialog) {
    TPreferencesExecuteBroadcast created(dialog);
    Broadcast(created);
  });
  if (accepted)
    SettingsChanged();
}

void TfmBaseMain::SettingsChanged() {
  TKQSettingsManager* settings = KQSettings();
  // The dialog wrote the configuration with its connection profiles; the profile is the
  // logged-on user's.
  if (ConnectionState() == mcsConnected || OfflineMode())
    if (TKQProfile* profile = settings->Profile())
      profile->Save();
  if (fMDIManager)
    fUi.SetFormColor(fMDIManager->Color());
  NotifySettingsChanged();
}

TRvsContextAction* TfmBaseMain::FindContextAction(const QString& code) {
  // The window's own catalogue first, then the action lists of its modules.
  if (fActionCatalogue)
    if (TRvsContextAction* action = fActionCatalogue->FindContextAction(code))
      return action;
  return fBroadcastManager ? fBroadcastManager->FindContextAction(this, code) : nullptr;
}

bool TfmBaseMain::ActionAccessible(TRvsContextAction* action, TRvsMarketType /*market*/) {
  // Without a user role (before a logon) the role file allows nothing.
  const TAccessManager& access = AccessManager();
  return action != nullptr &&
         access.Accessible(action, access.UserRoleSafe(), access.MarketType(), ~0U);
}

int TfmBaseMain::PageImagesCount() {
  return fSheetImages ? fSheetImages->PageImagesCount() : 0;
}

int TfmBaseMain::IndexToIcon(int index) {
  return fSheetImages ? fSheetImages->IndexToIcon(index) : index;
}

int TfmBaseMain::IconToIndex(int icon) {
  return fSheetImages ? fSheetImages->IconToIndex(icon) : icon;
}

void TfmBaseMain::MDIEvent(const TMDIEvent& /*event*/) {
  // Another board may have another market.
  TrackRoleAndMarket(false);
}
