/*
 * Carries one trading session from logon to the closing of the window. Connect starts a job in the
 * facade, and the client's callbacks, wired in FormCreate, then drive the rest: state reports go
 * through HandleClientState, finished jobs through HandleJobDone, and both may end in
 * CloseIfQuitDone. The session opens only when the gate has counted its reports since the last
 * connect. The flags for a pending connect, an open session and a closed window tie these paths
 * together, so the order in which each handler changes them matters.
 */
#include "Core/zoBaseMainForm.h"

#include "Core/zoBaseMainFormJobs.h"
#include "Core/zoBroadcastManager.h"
#include "Core/zoJxt.h"
#include "Core/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

#include <utility>

namespace {

// Overwrites the characters before letting the string go, so that a password does not stay
// readable in freed memory of this copy.
void Wipe(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

} // namespace

TfmBaseMain::TfmBaseMain(IMainWindowUi& ui, TMainEditionConfig edition,
                         TConnectEnvironment environment, QString libraryFolder, QObject* parent)
    : QObject(parent), fUi(ui), fEdition(std::move(edition)), fEnvironment(std::move(environment)),
      fLibraryFolder(std::move(libraryFolder)) {}

// The facade is null when initialize() never ran. The job monitor goes first because it holds the
// facade and the desktop manager by reference and pointer; the store goes after the facade, which
// was given a raw pointer to it.
TfmBaseMain::~TfmBaseMain() {
  // The client calls back into this object; no state report may reach a half-destroyed core.
  if (fUlso) {
    fUlso->Principal()->OnStateChanged = nullptr;
    fUlso->Principal()->OnJobDone = nullptr;
    fUlso->Principal()->OnUserTypeKnown = nullptr;
  }
  fJobs.reset();
  fMDIManager.reset();
  fBroadcastManager.reset();
  fUlso.reset();
  fStore.reset();
  Wipe(fLogon.Password);
}

// The flag is set last, so an exception from Loaded or FormCreate leaves the object uninitialized
// and Connect keeps refusing.
void TfmBaseMain::initialize() {
  check(!fInitialized, "The main window is initialized once");
  Loaded();
  FormCreate();
  fInitialized = true;
}

// Creation follows the dependencies: the facade takes the store's pointer, the bus takes the
// facade as a listener, and the job monitor takes the facade and the desktop manager. The client
// callbacks are wired before the monitor exists, which is why the handlers test fJobs.
void TfmBaseMain::FormCreate() {
  fSheetImages = std::make_unique<TSheetImageMap>(StandardSheetImages(), OwnSheetImages());
  fStore = std::make_unique<TRvsStore>(QStringLiteral("KQ"));
  fUlso = std::make_unique<TUlsoManager>(
      std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                   wgNeutral, nullptr, fLibraryFolder),
      fStore.get(), fLibraryFolder);
  fUlso->SetClearingEnabled(fEnvironment.ClearingEnabled);
  TJxtClient* principal = fUlso->Principal();
  principal->OnStateChanged = [this](TJxtClient*, TTarvoClientState state, TTarvoJob* job) {
    HandleClientState(state, job);
  };
  principal->OnJobDone = [this](TJxtClient*, TTarvoJob* job) { HandleJobDone(job); };
  principal->OnUserTypeKnown = [this](TJxtClient*) { SessionOpened(); };
  fBroadcastManager = std::make_unique<TBroardcastManager>(
      nullptr, nullptr, 0, std::vector<IBroadcastListener*>{fUlso.get()});
  fMDIManager = std::make_unique<TMDIManager>(this);
  TMainJobHooks hooks;
  hooks.SessionOpen = [this] { return fSessionOpen; };
  hooks.QuitPending = [this] { return fQuit.Pending(); };
  hooks.RequestQuit = [this] { fQuit.Request(); };
  hooks.Disconnect = [this] { Disconnect(); };
  hooks.SessionOpened = [this] { SessionOpened(); };
  hooks.CloseWindow = [this] { CloseIfQuitDone(); };
  hooks.Relogon = [this] { fUi.Relogon(); };
  fJobs = std::make_unique<TMainJobMonitor>(*fUlso, fUi, fMDIManager.get(), SteadyClock(),
                                            std::move(hooks));
}

TTarvoClientState TfmBaseMain::ConnectionState() const {
  return fUlso ? fUlso->Principal()->State() : mcsDisconnected;
}

// Works on a copy of the kept answers, so a cancelled prompt or a refused block leaves fLogon as
// it was. Once the facade has been asked, the new answers are kept even when it refuses.
bool TfmBaseMain::Connect(const TKQConnection& profile) {
  check(fInitialized, "The main window is not initialized");
  TConnectLogon logon = fLogon;
  if (!fUi.AskLogon(logon)) {
    Wipe(logon.Password);
    return false;
  }
  TConnectBlock block;
  // Building and checking share one try block, so no override is registered with the secondary
  // client unless both succeed.
  try {
    block = BuildConnectBlock(logon, profile, fEdition, fEnvironment);
    CheckConnectOverrides(block.RiskOverrides);
  } catch (const Exception& e) {
    Wipe(logon.Password);
    fUi.ShowError(e.Message());
    return false;
  }
  for (const TConnectOverride& item : block.RiskOverrides)
    fUlso->Secondary()->RegisterConnectParam(item.Name, item.Value, item.KeepEmpty);
  // Reset before the connect starts: a report left over from an earlier connect would otherwise
  // let a single new one open the session.
  fSessionGate.Reset();
  fSessionOpen = false;
  const bool started =
      fUlso->Connect(profile.Kind, logon.Profile, block.Params, fStore.get(), !logon.NoCache);
  fConnectPending = started;
  Wipe(logon.Password);
  // The connect block carries its own password line, wiped separately from the answers; a negative
  // index means there is none.
  const int passwordLine = IndexOfParam(block.Params, QStringLiteral("Password"));
  if (passwordLine >= 0)
    Wipe(block.Params[passwordLine]);
  fLogon = std::move(logon);
  if (!started)
    fUi.ShowError(fUlso->Principal()->ErrorMessage());
  return started;
}

void TfmBaseMain::Disconnect() {
  if (fUlso)
    fUlso->Disconnect();
}

void TfmBaseMain::Quit() {
  if (fClosed)
    return;
  if (ConnectionState() == mcsDisconnected && !fConnectPending) {
    fClosed = true;
    fUi.CloseWindow();
    return;
  }
  // While a connect job is pending and the state is still disconnected, only the request is
  // recorded; HandleJobDone picks it up when the job ends.
  fQuit.Request();
  // A connect job still waiting for the worker decides when it ends (the window cannot know
  // whether a disconnect now would overtake it).
  if (ConnectionState() == mcsDisconnected)
    return;
  Disconnect();
  CloseIfQuitDone();
}

void TfmBaseMain::CloseIfQuitDone() {
  if (fClosed || fConnectPending || !fQuit.StateChanged(ConnectionState()))
    return;
  // Set before the call, so a Quit or a state report arriving while the window closes returns
  // early instead of closing it twice.
  fClosed = true;
  fUi.CloseWindow();
}

// For example, boards chosen first: Arrive returns false and nothing happens; the user type then
// makes it return true and the session opens. The open flag is set before the port is told, so the
// window already sees an open session.
void TfmBaseMain::SessionOpened() {
  if (!fSessionGate.Arrive())
    return;
  try {
    DoSessionOpened();
    fSessionOpen = true;
    fUi.SessionOpened();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

void TfmBaseMain::HandleClientState(TTarvoClientState state, TTarvoJob* job) {
  fUi.ShowConnectionState(state);
  if (fJobs)
    fJobs->TradeClientStateChanged(state, job);
  // A pending quit ends the handling here, so a connection that comes up during the quit chooses
  // no boards.
  if (fQuit.Pending()) {
    CloseIfQuitDone();
    return;
  }
  if (state == mcsConnected && !fQuit.Pending()) {
    try {
      SelectBoardsAfterConnect();
    } catch (...) {
      ReportFailure(std::current_exception());
    }
  }
  if (state == mcsDisconnected)
    fSessionOpen = false;
}

void TfmBaseMain::HandleJobDone(TTarvoJob* job) {
  if (job->JobType() != tjtConnect) {
    if (fJobs)
      fJobs->JobStateChanged(fUlso->Principal(), job);
    return;
  }
  // Cleared before the quit check, because CloseIfQuitDone refuses to close while it is set. If
  // the quit sequence is not finished by this job, Disconnect follows and a later state report
  // closes the window.
  fConnectPending = false;
  if (fQuit.Pending()) {
    if (fQuit.JobDone(ConnectionState()))
      CloseIfQuitDone();
    else
      Disconnect();
    return;
  }
  if (fJobs)
    fJobs->JobStateChanged(fUlso->Principal(), job);
}

// Rethrows to sort the error by type; the EAbort handler must stay ahead of the one for Exception,
// or aborts would be shown.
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

TRvsContextAction* TfmBaseMain::FindContextAction(const QString& /*code*/) {
  // The action catalogue is not loaded in the core.
  return nullptr;
}

bool TfmBaseMain::ActionAccessible(TRvsContextAction* action, TRvsMarketType /*market*/) {
  return action != nullptr;
}

int TfmBaseMain::PageImagesCount() {
  return fSheetImages ? fSheetImages->PageImagesCount() : 0;
}

// Without an image map, as before initialize(), the number is returned unchanged.
int TfmBaseMain::IndexToIcon(int index) {
  return fSheetImages ? fSheetImages->IndexToIcon(index) : index;
}

int TfmBaseMain::IconToIndex(int icon) {
  return fSheetImages ? fSheetImages->IconToIndex(icon) : icon;
}
