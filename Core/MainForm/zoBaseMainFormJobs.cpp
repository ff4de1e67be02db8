/*
 * Follows the jobs and connection states of the principal and clearing sessions and turns them
 * into hook calls, dialogs and posted messages. JobStateChanged splits finished jobs into
 * successes and failures, and fPolicy decides what a failure leads to. Work that has to wait for
 * the caller to return is posted to the monitor and resumed in HandleMessage, which takes over the
 * payloads. Dialogs go through the queue in ShowDialog, so one waits for another. The monitor can
 * be destroyed while a dialog is open; code that goes on afterwards checks the shared flag fAlive
 * before touching members.
 */
#include "Core/MainForm/zoBaseMainFormJobs.h"

#include "Base/DialogParams.h"
#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Core/Session/zoValueSetsSession.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/FormatSettings.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// How long a session's closing waits before it looks again for modal forms.
constexpr int kSessionClosedRetryMs = 100;

// What MM_ShowException carries.
struct TPostedException {
  // The exception pointer keeps the thrown object alive until the message is handled.
  std::exception_ptr Error;
};

// What MM_TableLimit carries: the table by its session and name, never by address.
struct TTableLimitNotice {
  // Stays empty when no session's market is the one the table belongs to.
  QString Session;
  QString Table;
};

QString ConstText(const char16_t* key) {
  return TConsts::Instance().GetValue(QStringView(key));
}

// A keyed text the common table does not register: its translation, else `english`.
QString ConstTextOr(const char16_t* key, const char* english) {
  const QString text = ConstText(key);
  return text.isEmpty() ? QString::fromLatin1(english) : text;
}

// Everything before the first empty line.
QString CutAtEmptyLine(const QString& text) {
  // Line ends are unified first, so that "A\r\n\r\nB" is cut to "A" just as "A\n\nB" is.
  QString unified = text;
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const qsizetype blank = unified.indexOf(QStringLiteral("\n\n"));
  return blank < 0 ? unified : unified.left(blank);
}

// The expiry part of a logon's text: from the last "(11" or "(12" on, else all of it.
QString PasswordExpiryText(const QString& message) {
  // An absent marker gives -1 and loses to a found one. "Hello (1201) soon" has no "(11" but "(12"
  // at 6, which leaves "(1201) soon".
  const qsizetype at =
      qMax(message.lastIndexOf(QStringLiteral("(11")), message.lastIndexOf(QStringLiteral("(12")));
  return at < 0 ? message : message.mid(at);
}

QString SignalName(TClearingSignal signal) {
  switch (signal) {
  case csSecondaryUnavail:
    return QStringLiteral("SecondaryUnavail");
  case csSecondaryFailure:
    return QStringLiteral("SecondaryFailure");
  case csNone:
    break;
  }
  return QString();
}

// The text of a failure that is to be shown; none for a silent abort.
std::optional<QString> ShownText(const std::exception_ptr& error) {
  // The pointer must not be null, as rethrowing a null one is undefined; HandleMessage tests it,
  // and the other callers pass the exception being handled. EAbort has to be caught ahead of
  // Exception, or a silent abort would be shown.
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return std::nullopt;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

// The custom button of a job error that opens the log folder.
constexpr int32_t kShowLogResult = mrYes;

} // namespace

// The clearing client's job and state events are taken over here. For the principal only
// OnStoreCreate is bound, so its jobs and states have to be passed in through JobStateChanged and
// TradeClientStateChanged.
TMainJobMonitor::TMainJobMonitor(TUlsoManager& ulso, IMainWindowUi& ui, TMDIManager* mdi,
                                 const ISteadyClock& clock, TMainJobHooks hooks)
    : fUlso(ulso), fUi(ui), fMDI(mdi), fHooks(std::move(hooks)), fPolicy(clock),
      fClearingWindow(clock) {
  TJxtClient* clearing = fUlso.Secondary();
  clearing->OnJobDone = [this](TJxtClient* sender, TTarvoJob* job) {
    ClearingJobDone(sender, job);
  };
  clearing->OnStateChanged = [this](TJxtClient*, TTarvoClientState state, TTarvoJob* job) {
    ClearingClientStateChanged(state, job);
  };
  BindClient(fUlso.Principal(), fPrincipalStoreCreate);
  BindClient(clearing, fClearingStoreCreate);
}

// The flag drops first, so code waiting behind a dialog or timer sees that the monitor is gone.
// Then the callbacks that capture it are removed or given back, which requires both clients to be
// still alive.
TMainJobMonitor::~TMainJobMonitor() {
  *fAlive = false;
  TJxtClient* clearing = fUlso.Secondary();
  clearing->OnJobDone = nullptr;
  clearing->OnStateChanged = nullptr;
  fUlso.Principal()->OnStoreCreate = std::move(fPrincipalStoreCreate);
  clearing->OnStoreCreate = std::move(fClearingStoreCreate);
  for (TJxtClient* client : {fUlso.Principal(), clearing}) {
    // A client that has no model has no overflow callback to remove.
    if (client->Market())
      client->Market()->OnTableOverflow = nullptr;
  }
}

void TMainJobMonitor::BindClient(TJxtClient* client,
                                 std::function<void(TJxtClient*, TRvsStore*)>& previous) {
  // The model is built anew by every connect; its table limits reach the monitor from then.
  previous = std::move(client->OnStoreCreate);
  // The handler holds `previous` by reference, so it has to be a member that lives as long as the
  // handler does. The displaced handler runs first, then the new model gets its overflow callback.
  client->OnStoreCreate = [this, client, &previous](TJxtClient* sender, TRvsStore* store) {
    if (previous)
      previous(sender, store);
    if (client->Market())
      client->Market()->OnTableOverflow = [this](TTarvoMessage* message) {
        TableOverflow(message);
      };
  };
}

// ---- jobs

void TMainJobMonitor::JobStateChanged(TJxtClient* sender, TTarvoJob* job) {
  // While the window is quitting, results are neither acted on nor reported, but a finished
  // disconnect is still handled below, since closing the window waits for it.
  if (!Ask(fHooks.QuitPending)) {
    if (job->Success())
      JobSucceeded(job);
    else
      JobFailed(sender, job);
  }
  if (job->JobType() == tjtDisconnect) {
    ClearLogonSettingsUser();
    // Asked again instead of reusing the first answer, because JobFailed may have requested the
    // quit in between. Quitting takes precedence over a pending relogon.
    if (Ask(fHooks.QuitPending))
      Call(fHooks.CloseWindow);
    else if (fRelogonPending)
      PostReconnect();
    fRelogonPending = false;
  }
}

void TMainJobMonitor::JobSucceeded(TTarvoJob* job) {
  switch (job->JobType()) {
  case tjtConnect:
    CheckPasswordExpiry(job);
    break;
  case tjtSelectBoards:
    Call(fHooks.SessionOpened);
    break;
  case tjtLoadTable: {
    // The cast relies on the job type naming the class; the same holds for the casts in
    // CheckPasswordExpiry and JobFailed.
    const auto* load = static_cast<const TTarvoLoadTableJob*>(job);
    const auto* table = dynamic_cast<const TTarvoMessage*>(load->TarvoMsg());
    // Three things must come together: the load is marked fKQAccessed, its message is a
    // TTarvoMessage, and that message has the lookup flag.
    if (load->fKQAccessed && table && table->Flags.Has(tmfLookup))
      fChildrenUpdate = true;
    break;
  }
  default:
    break;
  }
}

void TMainJobMonitor::CheckPasswordExpiry(TTarvoJob* job) {
  const auto* connect = static_cast<const TTarvoConnectJob*>(job);
  const int expiresIn = connect->fPwdExpIn;
  // A negative value means there is nothing to tell: -1 goes straight on to AfterConnect. 0 means
  // the password has expired and gives a warning; 5 gives an information that also offers to
  // change it later.
  if (expiresIn < 0) {
    Call(fHooks.AfterConnect);
    return;
  }
  const QString text = PasswordExpiryText(job->ErrorMsg());
  // A copy of the shared flag, held by the lambda, because `this` cannot be asked once the monitor
  // is destroyed.
  const std::shared_ptr<bool> alive = fAlive;
  // A clearing session connecting meanwhile would log on with the password being replaced.
  fUlso.HoldFurtherSessions(true);
  ShowDialog([this, alive, expiresIn, text] {
    // However the answer ends (a failing change included), the hold goes with it.
    struct TRelease {
      TUlsoManager& Ulso;
      const std::shared_ptr<bool>& Alive;
      // Runs on each way out of the lambda, exceptions included; with the monitor gone, the
      // session manager is left alone.
      ~TRelease() {
        if (*Alive)
          Ulso.HoldFurtherSessions(false);
      }
    } const release{fUlso, alive};
    const bool expired = expiresIn == 0;
    const QStringList captions{ConstText(u"PwdChangeNow"),
                               expired ? QString() : ConstText(u"PwdChangeLater")};
    const int32_t answer =
        ShowTaskDialogEx(fUi.DialogParent(), QString(), QString(), {mrOk, mrCancel}, captions, text,
                         QString(), expired ? zoWarning : zoInformation, nullptr, 0, mrOk);
    if (!*alive)
      return;
    bool confirmed = false;
    const bool opened = answer == mrOk;
    if (opened)
      confirmed = Ask(fHooks.ChangePassword);
    // Checked a second time, as the monitor may also have gone during the password change.
    if (!*alive)
      return;
    // An expired password ends the connection whatever the answer, even after a confirmed change.
    // With 5 left, a declined offer or a confirmed change goes on to AfterConnect, while a change
    // that was begun and not confirmed disconnects.
    if (expired || (opened && !confirmed)) {
      Call(fHooks.Disconnect);
      fRelogonPending = true;
    } else {
      Call(fHooks.AfterConnect);
    }
  });
}

void TMainJobMonitor::JobFailed(TJxtClient* sender, TTarvoJob* job) {
  // Job and window are reduced to plain values first, so the policy decides without reaching into
  // the job or the hooks.
  TJobFacts facts;
  facts.Type = job->JobType();
  facts.Success = job->Success();
  facts.ErrorCode = job->ErrorCode();
  facts.Silent = job->Silent();
  // Jobs coming through ClearingJobDone carry the clearing client as sender, which makes this
  // false for them.
  facts.FromTrading = sender == fUlso.Principal();
  int64_t viewId = 0;
  if (facts.Type == tjtExecute)
    facts.Transaction = static_cast<const TTarvoExecuteJob*>(job)->MessageName();
  if (facts.Type == tjtLoadTable) {
    viewId = static_cast<const TTarvoLoadTableJob*>(job)->fViewId;
    // A view id of 0 stands for a load without a view.
    facts.HasView = viewId != 0;
  }
  TJobWindowState state;
  state.QuitPending = Ask(fHooks.QuitPending);
  state.Initialized = Ask(fHooks.SessionOpen);
  state.Offline = Ask(fHooks.Offline);
  state.AbnormalTermination = fAbnormalTermination;
  const TJobFailureReaction reaction = fPolicy.Failed(facts, state);
  // The quit is requested before the disconnect, so that the end of the disconnect can find it
  // pending and close the window.
  if (reaction.SetQuitPending)
    Call(fHooks.RequestQuit);
  if (reaction.Disconnect)
    Call(fHooks.Disconnect);
  if (!reaction.Report)
    return;
  if (reaction.FailViews && fMDI)
    fMDI->FailViews(viewId);
  // The pair encloses the dialog because further failures can arrive through its event loop; the
  // policy then knows that a report is open.
  fPolicy.BeginReport(facts);
  if (reaction.ShowDialog)
    ShowJobError(job);
  fPolicy.EndReport(facts);
  // Posted, not called, so the relogon starts from the message loop and not inside this job's
  // callback.
  if (reaction.PostRelogon)
    PostReconnect();
}

void TMainJobMonitor::ShowJobError(TTarvoJob* job) {
  // A message that merely repeats the error class is dropped, since the class already serves as
  // the headline.
  QString text = CutAtEmptyLine(job->ErrorMsg() == job->ErrorClass() ? QString() : job->ErrorMsg());
  if (SecurityNotFound(job))
    text = ConstText(u"SecNotFoundError");
  const QString headline = job->ErrorClass().isEmpty() ? job->JobDetails(false) : job->ErrorClass();
  // A failure with a message code is shown as a warning, one with code 0 as an error.
  const TMsgDlgTypeEx kind = job->ErrorMsgCode() != 0 ? zoWarning : zoError;
  QString details = job->ErrorDetails();
  if (job->JobType() == tjtConnect && !fUlso.Principal()->SupportInfo.HelpText.isEmpty())
    details += QStringLiteral("\n\n") + fUlso.Principal()->SupportInfo.HelpText;
  const bool logging = fUlso.LoggingTurnedOn();
  // Everything taken from the job is copied beforehand: a queued dialog may be shown after this
  // call has returned, when the job need not exist any more.
  ShowDialog([this, text, headline, kind, details, logging] {
    std::vector<int32_t> buttons{mrClose};
    QStringList captions{QString()};
    if (logging) {
      // mrYes is free here because the other button is mrClose. AskKeepWindows uses Yes as an
      // answer and therefore gives its log button mrAll.
      buttons.push_back(kShowLogResult);
      captions << ConstText(u"ShowLogButton");
    }
    const int32_t answer = ShowTaskDialogEx(fUi.DialogParent(), QString(), text, buttons, captions,
                                            nullptr, std::make_unique<TdpMemo>(details, true),
                                            headline, QString(), kind, nullptr, 0, mrClose);
    if (answer == kShowLogResult)
      fUlso.OpenLoggingFolder(nullptr, true);
  });
}

void TMainJobMonitor::AskKeepWindows(TTarvoJob* job, std::function<void(bool keep)> answered) {
  const QString text = Format(ConstTextOr(u"ServerUnavailText", "Server unavailable at %s"),
                              TimeToStr(Now(), FormatSettings::fromLocale()));
  // Without a job the principal client's own error message serves as the details.
  const QString details = job ? job->ErrorDetails() : fUlso.Principal()->ErrorMessage();
  const bool logging = fUlso.LoggingTurnedOn();
  // With another dialog open this one is queued, so `answered` may be called after AskKeepWindows
  // has returned.
  ShowDialog([this, text, details, logging, answered = std::move(answered)] {
    // Yes and No answer the question; the log button needs a result of its own.
    constexpr int32_t kShowLog = mrAll;
    std::vector<int32_t> buttons{mrYes, mrNo};
    QStringList captions{QString(), QString()};
    if (logging) {
      buttons.push_back(kShowLog);
      captions << ConstText(u"ShowLogButton");
    }
    int32_t answer = kShowLog;
    // "Show Log..." opens the log folder and asks again.
    while (answer == kShowLog) {
      // The memo is built anew in each round, because the dialog takes ownership of it.
      answer = ShowTaskDialogEx(
          fUi.DialogParent(), QString(), text, buttons, captions, nullptr,
          details.isEmpty() ? nullptr : std::make_unique<TdpMemo>(details, true),
          ConstTextOr(u"ServerUnavailMain", "Would you like to save windows opened so far?"),
          ConstTextOr(u"ServerUnavailFoot", "Perhaps, trading session has ended or network "
                                            "problems caused connection with the server to "
                                            "break."),
          zoWarning, nullptr, 0, mrYes);
      if (answer == kShowLog)
        fUlso.OpenLoggingFolder(nullptr, true);
    }
    // Any result other than No keeps the windows, so closing the dialog some other way does not
    // discard them.
    answered(answer != mrNo);
  });
}

bool TMainJobMonitor::SecurityNotFound(TTarvoJob* job) const {
  // The error code alone is not enough: the security must also be missing from the principal's
  // market, otherwise the general error text stays.
  if (job->JobType() != tjtLoadTable || job->ErrorCode() != kJobResultSecNotFound ||
      job->ErrorMsgCode() == 0)
    return false;
  const TRvsParams* params = static_cast<const TTarvoLoadTableJob*>(job)->Params();
  const TTarvoIface* market = fUlso.Principal()->Market();
  const QString code = QStringLiteral("SECCODE");
  const QString board = QStringLiteral("SECBOARD");
  if (!params || !market || !params->Find(code))
    return false;
  // The board is optional: a request with SECCODE alone is looked up with an empty board. The
  // const_cast is there because FindSecurity is called on a non-const market.
  return const_cast<TTarvoIface*>(market)->FindSecurity(
             params->Find(board) ? VarToStr(params->Get(board)) : QString(),
             VarToStr(params->Get(code))) == nullptr;
}

namespace {

QString WithServerText(const QString& text, const TTarvoJob& job) {
  // An empty server message adds nothing, so the text does not end in blank lines.
  return job.ErrorMsg().isEmpty() ? text : text + QStringLiteral("\n\n") + job.ErrorMsg();
}

} // namespace

QString LoadTableErrorText(const TTarvoJob& job) {
  // Any kind of job may be passed; one without parameters still gets the text, with table and
  // security left empty.
  const auto* request = dynamic_cast<const TTarvoParamedJob*>(&job);
  const TRvsParams* params = request ? request->Params() : nullptr;
  const QString code = QStringLiteral("SECCODE");
  const QString security = params && params->Find(code) ? VarToStr(params->Get(code)) : QString();
  const QString table = request ? request->MessageName() : QString();
  return WithServerText(Format(ConstText(u"LoadTableError"), table, security.trimmed()), job);
}

QString SecurityNotFoundText(const TTarvoJob& job) {
  return WithServerText(ConstText(u"SecNotFoundError"), job);
}

// Does not return normally. After the dialog is shown or queued and the relogon posted, EAbort
// unwinds the caller, and ShownText keeps it from being reported as an error.
void TMainJobMonitor::InvalidSnapshotFolder(const QString& folder) {
  const QString text = Format(ConstText(u"InvalidSnapshotPath"), folder);
  // The parent is held by QPointer, as it may be destroyed while the dialog waits in the queue; it
  // is then null.
  ShowDialog([text, parent = QPointer<QObject>(fUi.DialogParent())] {
    ShowTaskDialogEx(parent.data(), QString(), QString(), {mrClose}, {}, text, QString(), zoWarning,
                     nullptr, 0, mrClose);
  });
  PostReconnect();
  throw EAbort();
}

void TMainJobMonitor::ShowDialog(std::function<void()> show) {
  // A call made while a dialog is open just queues and returns; the outer call's loop shows it
  // later. If failure B arrives during the dialog for A, B appears once A is closed. Returning
  // from here therefore does not mean that the dialog has been seen.
  fWaitingDialogs.push_back(std::move(show));
  if (fShowingDialog)
    return;
  fShowingDialog = true;
  const std::shared_ptr<bool> alive = fAlive;
  while (!fWaitingDialogs.empty()) {
    // Taken off the queue before it runs, because running it can append further dialogs.
    std::function<void()> next = std::move(fWaitingDialogs.front());
    fWaitingDialogs.pop_front();
    try {
      next();
    } catch (...) {
      // After destruction neither the queue nor fUi may be touched, so the exception is dropped
      // without a report.
      if (!*alive)
        return;
      // A failing dialog is reported, and the loop goes on with those still waiting.
      if (const std::optional<QString> message = ShownText(std::current_exception()))
        fUi.ShowError(*message);
    }
    if (!*alive)
      return;
  }
  fShowingDialog = false;
}

void TMainJobMonitor::ClearingJobDone(TJxtClient* sender, TTarvoJob* job) {
  // Connects and disconnects of the clearing client are passed over here;
  // ClearingClientStateChanged deals with them. The connect branch of JobSucceeded is thus not
  // reached from this path.
  switch (job->JobType()) {
  case tjtLoadTable:
  case tjtExecute:
    JobStateChanged(sender, job);
    break;
  case tjtRefresh:
    // A refresh that ends with the connection already lost is not reported as a job error, since
    // the loss is handled as a change of state.
    if (sender->State() == mcsConnected)
      JobStateChanged(sender, job);
    break;
  default:
    break;
  }
}

// ---- connection states

void TMainJobMonitor::TradeClientStateChanged(TTarvoClientState newState, TTarvoJob* /*job*/) {
  if (newState != mcsDisconnected)
    return;
  // Allows HandleClearingState to give its notice again in the next trading session.
  fNoSecondaryFired = false;
  if (fClearingSignal != csNone) {
    fClearingSignal = csNone;
    fUi.ShowClearingSignal(QString());
  }
}

void TMainJobMonitor::ClearingClientStateChanged(TTarvoClientState newState, TTarvoJob* job) {
  TJxtClient* clearing = fUlso.Secondary();
  if (newState == mcsConnected) {
    if (fClearingSignal != csNone) {
      fClearingSignal = csNone;
      fUi.ShowClearingSignal(QString());
    }
    return;
  }
  if (newState != mcsDisconnected)
    return;
  // A loss without a job counts as unexpected; one that ends a disconnect job does not.
  const bool unexpected = !job || job->JobType() != tjtDisconnect;
  // With the trading connection down as well, the loss of clearing is not signalled separately.
  if (fUlso.Principal()->State() != mcsConnected || !unexpected)
    return;
  const TClearingSignal signal = clearing->FatalError() ? csSecondaryFailure : csSecondaryUnavail;
  // A changed signal is shown at once and starts the waiting period. The same signal within that
  // period leaves the display alone; after it, the signal is taken down and shown again.
  if (fClearingSignal != signal) {
    fClearingSignal = signal;
    fClearingWindow.Appended();
    fUi.ShowClearingSignal(SignalName(signal));
  } else if (fClearingWindow.Expired()) {
    // Raised again, so that the user hears of a loss that goes on.
    fUi.ShowClearingSignal(QString());
    fUi.ShowClearingSignal(SignalName(signal));
  }
  const QString headline = Format(
      Genderize(JxtConstText(u"ClearingNotConnected"), clearing->NameGender()), clearing->Name());
  // A new job carries the facts, because the message is handled after this callback returns and
  // must own what it points to. Without a job it records a failure with code 0 and the client's
  // own message.
  auto record = std::make_unique<TTarvoSimpleJob>(job ? job->JobType() : tjtConnect);
  if (job) {
    record->SetSilent(job->Silent());
    record->SetResult(job->Success(), job->ErrorCode(), headline, job->ErrorMsg(),
                      job->ErrorSource());
  } else {
    record->SetResult(false, 0, headline, clearing->ErrorMessage());
  }
  PostClearingState(std::move(record));
}

void TMainJobMonitor::TableOverflow(TTarvoMessage* message) {
  PostTableLimit(message->Flags.Has(tmfOverflow) ? tlkOverflow : tlkLowMemory, message);
}

// ---- posted messages

void TMainJobMonitor::PostShowException(std::exception_ptr error) {
  // Ownership travels in LParam as a raw pointer, and HandleMessage puts it back into a
  // unique_ptr. The type there must stay the same as the one posted here.
  auto* posted = new TPostedException{std::move(error)};
  PostMessage(this, MM_ShowException, 0, reinterpret_cast<intptr_t>(posted),
              &ReleaseLParam<TPostedException>);
}

void TMainJobMonitor::PostRemindUpdate() {
  PostMessage(this, MM_RemindUpdate, 0, 0);
}

void TMainJobMonitor::PostReconnect() {
  PostMessage(this, MM_Relogon, 0, 0);
}

// A null job is allowed and makes HandleClearingState work out the reason itself.
void TMainJobMonitor::PostClearingState(std::unique_ptr<TTarvoJob> clearingJob) {
  PostMessage(this, MM_ClearingState, 0, reinterpret_cast<intptr_t>(clearingJob.release()),
              &ReleaseLParam<TTarvoJob>);
}

void TMainJobMonitor::PostTableLimit(TTableLimitKind kind, const TTarvoMessage* table) {
  auto notice = std::make_unique<TTableLimitNotice>();
  if (table) {
    notice->Table = table->Name();
    // The session is found by comparing market pointers; the test for null keeps a session without
    // a model from matching a table without a market.
    for (TJxtClient* client : fUlso.Sessions())
      if (client->Market() && client->Market() == table->Market)
        notice->Session = client->ID();
  }
  PostMessage(this, MM_TableLimit, uintptr_t(kind), reinterpret_cast<intptr_t>(notice.release()),
              &ReleaseLParam<TTableLimitNotice>);
}

void TMainJobMonitor::PostSessionClosed(bool resetRole, const TUlsoManager* facade) {
  // The facade is only compared, never reached through.
  PostMessage(this, MM_SessionClosed, resetRole ? 1 : 0, reinterpret_cast<intptr_t>(facade));
}

// NOLINTBEGIN(performance-no-int-to-ptr)
void TMainJobMonitor::HandleMessage(TMessage& message) {
  // Exceptions end here and do not reach the message loop; those with a text are shown.
  try {
    switch (message.Msg) {
    case MM_ShowException: {
      const std::unique_ptr<TPostedException> posted(
          reinterpret_cast<TPostedException*>(message.LParam));
      if (posted && posted->Error)
        if (const std::optional<QString> text = ShownText(posted->Error))
          fUi.ShowError(*text);
      break;
    }
    case MM_ClearingState: {
      const std::unique_ptr<TTarvoJob> job(reinterpret_cast<TTarvoJob*>(message.LParam));
      HandleClearingState(job.get());
      break;
    }
    case MM_RemindUpdate:
      fUi.RemindUpdate();
      break;
    case MM_TableLimit:
      HandleTableLimit(message);
      break;
    case MM_Relogon:
      Call(fHooks.Relogon);
      break;
    case MM_SessionClosed:
      HandleSessionClosed(message);
      break;
    default:
      break;
    }
  } catch (...) {
    if (const std::optional<QString> text = ShownText(std::current_exception()))
      fUi.ShowError(*text);
  }
}

void TMainJobMonitor::HandleTableLimit(const TMessage& message) {
  // Ownership is taken before the first return, so the notice is freed on each path.
  const std::unique_ptr<TTableLimitNotice> notice(
      reinterpret_cast<TTableLimitNotice*>(message.LParam));
  // Set even when the notice turns out to be unusable or its table is gone.
  fChildrenUpdate = true;
  const auto kind = TTableLimitKind(message.WParam);
  if (!notice || (kind != tlkLowMemory && kind != tlkOverflow))
    return;
  // The model that reported the table may have gone with its session since.
  TTarvoMessage* table = nullptr;
  // Looked up afresh by session and table name: a session closed in the meantime gives no match,
  // and the message ends quietly.
  for (TJxtClient* client : fUlso.Sessions())
    if (client->ID() == notice->Session && client->Market())
      table = client->Market()->Tables.FindMessage(notice->Table);
  if (!table)
    return;
  // The built table's own limit is preferred; the message's MaxRows stands in while there is no
  // table.
  const int maxRecords = table->RvsTable ? table->RvsTable->MaxRecords() : table->MaxRows;
  const QString headline =
      Format(ConstText(kind == tlkOverflow ? u"TableOverflowCaption" : u"TableLowMemCaption"),
             table->DisplayName());
  const QString detail = kind == tlkOverflow
                             ? Format(ConstText(u"TableOverflowDescrip"), maxRecords)
                             : ConstText(u"TableLowMemDescrip");
  ShowDialog([headline, detail, parent = QPointer<QObject>(fUi.DialogParent())] {
    ShowTaskDialogEx(parent.data(), QString(), detail, {mrClose}, {}, headline, QString(),
                     zoWarning, nullptr, 0, mrClose);
  });
}

void TMainJobMonitor::HandleClearingState(TTarvoJob* job) {
  // One notice per trading session: the flag stays set until the principal disconnects. A message
  // that comes before the session is open is dropped without using up that notice.
  if (!Ask(fHooks.SessionOpen) || fNoSecondaryFired)
    return;
  fNoSecondaryFired = true;
  if (job) {
    fUi.ShowClearingState(*job);
    return;
  }
  TJxtClient* clearing = fUlso.Secondary();
  QString reason;
  // The reasons are tried from the most basic on: market not supported, session not configured,
  // then the error of the connection itself.
  if ((SupportedMarkets() & MarketBit(mktClearing)) == 0)
    reason = JxtConstText(u"ClearingNotSupported");
  else if (!fUlso.IsSecondaryConfigured())
    reason = JxtConstText(u"ClearingNotConfigured");
  else
    reason = clearing->ErrorMessage();
  const QString headline = Format(
      Genderize(JxtConstText(u"ClearingNotConnected"), clearing->NameGender()), clearing->Name());
  ShowDialog([headline, reason, parent = QPointer<QObject>(fUi.DialogParent())] {
    ShowTaskDialogEx(parent.data(), QString(), reason, {mrClose}, {}, headline, QString(), zoError,
                     nullptr, 0, mrClose);
  });
}

void TMainJobMonitor::HandleSessionClosed(const TMessage& message) {
  // The message is delivered inside the nested event loop of a modal form too: the windows
  // wait until no modal form is shown, as one may belong to them.
  if (fUi.CloseOpenForms(false, false) > 0) {
    const bool resetRole = message.WParam != 0;
    const auto* facade = reinterpret_cast<const TUlsoManager*>(message.LParam);
    // The same message is posted again after 100 ms, and this repeats until CloseOpenForms returns
    // 0. The copied flag covers a monitor destroyed while the timer runs.
    QTimer::singleShot(kSessionClosedRetryMs, [this, alive = fAlive, resetRole, facade] {
      if (*alive)
        PostSessionClosed(resetRole, facade);
    });
    return;
  }
  // The windows are cleared if the closed session manager is the monitor's own; for another one
  // they stay.
  if (reinterpret_cast<const TUlsoManager*>(message.LParam) == &fUlso && fMDI)
    fMDI->Clear();
  if (message.WParam != 0)
    fUi.ShowConnectionState(mcsDisconnected);
  // The SessionClosing hook has the last word: unless it answers true, AfterSessionClosed is not
  // called.
  if (Ask(fHooks.SessionClosing))
    Call(fHooks.AfterSessionClosed);
}
// NOLINTEND(performance-no-int-to-ptr)
