// The main window's job monitor over a real session facade: failed jobs against the policy
// with a hand-driven clock, the main window's posted messages and what they carry, and,
// through the real client library against the local exchange, the password-expiry notice,
// refresh failures limited to one a minute and a lost clearing connection.

#include "Core/MainForm/zoBaseMainFormJobs.h"

#include "Core/MainForm/zoBaseMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/StdString.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

// What the monitor asked of the window.
struct THookLog {
  bool sessionOpen = true;
  bool quitPending = false;
  bool changePasswordConfirms = false;
  int quitRequests = 0;
  int disconnects = 0;
  int afterConnects = 0;
  int sessionOpenedCalls = 0;
  int changePasswordCalls = 0;
  int closes = 0;
  int relogons = 0;
  int afterSessionClosed = 0;
};

// A facade over both engines' clients, its monitor, the window double and the hand clock.
struct TMonitorRig {
  tt_test::TFakeSteadyClock clock;
  tt_test::FakeMainWindowUi ui;
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> ulso;
  THookLog log;
  std::unique_ptr<TMainJobMonitor> monitor;
  // Called by the Disconnect hook (the facade's disconnect in the exchange tests).
  std::function<void()> onDisconnect;

  TMonitorRig() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    ulso = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &store, LibraryFolder());
    TMainJobHooks hooks;
    hooks.SessionOpen = [this] { return log.sessionOpen; };
    hooks.QuitPending = [this] { return log.quitPending; };
    hooks.RequestQuit = [this] { ++log.quitRequests; };
    hooks.Disconnect = [this] {
      ++log.disconnects;
      if (onDisconnect)
        onDisconnect();
    };
    hooks.AfterConnect = [this] { ++log.afterConnects; };
    hooks.SessionOpened = [this] { ++log.sessionOpenedCalls; };
    hooks.ChangePassword = [this] {
      ++log.changePasswordCalls;
      return log.changePasswordConfirms;
    };
    hooks.CloseWindow = [this] { ++log.closes; };
    hooks.Relogon = [this] { ++log.relogons; };
    hooks.SessionClosing = [] { return true; };
    hooks.AfterSessionClosed = [this] { ++log.afterSessionClosed; };
    monitor = std::make_unique<TMainJobMonitor>(*ulso, ui, nullptr, clock, std::move(hooks));
    TJxtClient* principal = ulso->Principal();
    principal->OnJobDone = [this](TJxtClient* sender, TTarvoJob* job) {
      monitor->JobStateChanged(sender, job);
    };
    principal->OnStateChanged = [this](TJxtClient*, TTarvoClientState state, TTarvoJob* job) {
      monitor->TradeClientStateChanged(state, job);
    };
  }
  ~TMonitorRig() {
    monitor.reset();
    ulso.reset();
    ClearConfigurationResources();
  }
};

std::unique_ptr<TTarvoJob> FailedJob(TTarvoJobType type, int32_t code, const char* transaction,
                                     bool silent) {
  std::unique_ptr<TTarvoJob> job;
  if (type == tjtExecute)
    job = TTarvoExecuteJob::CreateFailed(QString::fromLatin1(transaction), nullptr, 0);
  else if (type == tjtLoadTable)
    job = std::make_unique<TTarvoLoadTableJob>(nullptr, nullptr, false, tltLoad);
  else if (type == tjtConnect)
    job = std::make_unique<TTarvoConnectJob>(QStringList(), 0, QByteArray(), dllLocal, 0, true);
  else
    job = std::make_unique<TTarvoSimpleJob>(type);
  job->Failed(code, QStringLiteral("Job failed"), QStringLiteral("Reason of %1").arg(code));
  job->SetSilent(silent);
  return job;
}

// One failure after another through the same monitor: the minute between refresh errors on
// the hand clock, the results never shown, the failures that end a starting session and the
// failed logons that start the logon again.
TEST(JobMonitor, FailedJobsFollowThePolicy) {
  struct Step {
    const char* what;
    int64_t advanceMs;
    TTarvoJobType type;
    int32_t code;
    bool fromClearing;
    bool sessionOpen;
    const char* transaction;
    bool silent;
    // Expected.
    bool dialog;
    bool disconnect;
    bool relogon;
    bool quit;
  };
  const Step steps[] = {
      {"first refresh error", 0, tjtRefresh, -8, false, true, "", false, true, false, false, false},
      {"refresh error 30 s later", 30000, tjtRefresh, -8, false, true, "", false, false, false,
       false, false},
      {"refresh error 60 s after the shown one", 30000, tjtRefresh, -8, false, true, "", false,
       false, false, false, false},
      {"refresh error 70 s after the shown one", 10000, tjtRefresh, -8, false, true, "", false,
       true, false, false, false},
      {"other jobs are not limited", 1000, tjtExecute, -8, false, true, "ORDER", false, true, false,
       false, false},
      {"connect refused with -34", 0, tjtConnect, -34, false, true, "", false, true, false, false,
       false},
      {"connect refused with -16", 0, tjtConnect, -16, false, true, "", false, true, false, false,
       false},
      {"connect refused with -5", 0, tjtConnect, -5, false, true, "", false, true, false, true,
       false},
      {"aborted job", 0, tjtExecute, -100, false, true, "ORDER", false, false, false, false, false},
      {"result -101", 0, tjtExecute, -101, false, true, "ORDER", false, false, false, false, true},
      {"silent job", 0, tjtLoadTable, -8, false, true, "", true, false, false, false, false},
      {"heartbeat while starting", 0, tjtExecute, -8, false, false, "USER_HEARTBEAT", false, true,
       false, false, false},
      {"change of language while starting", 0, tjtExecute, -8, false, false, "CHANGE_LANGUAGE",
       false, true, false, false, false},
      {"table load while starting", 0, tjtLoadTable, -8, false, false, "", false, true, true, false,
       false},
      {"clearing load while starting", 0, tjtLoadTable, -8, true, false, "", false, true, false,
       false, false},
  };
  TMonitorRig rig;
  tt_test::ScriptedTaskDialogs dialogs;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    rig.clock.Advance(step.advanceMs);
    rig.log.sessionOpen = step.sessionOpen;
    const THookLog before = rig.log;
    const size_t asked = dialogs.Questions().size();
    if (step.dialog)
      dialogs.Answer(mrClose, QStringLiteral("Reason of %1").arg(step.code));
    auto job = FailedJob(step.type, step.code, step.transaction, step.silent);
    TJxtClient* sender = step.fromClearing ? rig.ulso->Secondary() : rig.ulso->Principal();
    if (step.fromClearing)
      rig.monitor->ClearingJobDone(sender, job.get());
    else
      rig.monitor->JobStateChanged(sender, job.get());
    PumpFor(20);
    EXPECT_EQ(dialogs.Questions().size(), asked + (step.dialog ? 1 : 0));
    EXPECT_EQ(rig.log.disconnects - before.disconnects, step.disconnect ? 1 : 0);
    EXPECT_EQ(rig.log.relogons - before.relogons, step.relogon ? 1 : 0);
    EXPECT_EQ(rig.log.quitRequests - before.quitRequests, step.quit ? 1 : 0);
    EXPECT_FALSE(rig.monitor->Policy().DisplayingRefreshError());
  }
  EXPECT_EQ(dialogs.Pending(), 0u);
  // The dialog: the first paragraph of the message under the job's class, an error without a
  // message code, a warning with one, the details expandable.
  ASSERT_FALSE(dialogs.Questions().empty());
  EXPECT_EQ(S(dialogs.Questions().front().MainInstruction), "Job failed");
  EXPECT_EQ(S(dialogs.Questions().front().Text), "Reason of -8");
  EXPECT_EQ(dialogs.Questions().front().Kind, zoError);
  EXPECT_TRUE(rig.ui.errors.isEmpty());
}

TEST(JobMonitor, JobErrorDialogText) {
  TMonitorRig rig;
  tt_test::ScriptedTaskDialogs dialogs;
  auto job = std::make_unique<TTarvoSimpleJob>(tjtExecute);
  job->Failed(-8, QStringLiteral("Order refused"),
              QStringLiteral("Not enough money (123)\r\n\r\nSecond paragraph"));
  dialogs.Answer(mrClose);
  rig.monitor->ShowJobError(job.get());
  // The message equal to the class shows no text.
  auto same = std::make_unique<TTarvoSimpleJob>(tjtExecute);
  same->Failed(-8, QStringLiteral("Refused"), QStringLiteral("Refused"));
  dialogs.Answer(mrClose);
  rig.monitor->ShowJobError(same.get());
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  const TTaskDialogRequest& first = dialogs.Questions()[0];
  EXPECT_EQ(S(first.MainInstruction), "Order refused");
  EXPECT_EQ(S(first.Text), "Not enough money (123)");
  EXPECT_EQ(first.Kind, zoWarning);
  // "Show Log..." beside Close while the library logs.
  if (rig.ulso->LoggingTurnedOn()) {
    EXPECT_EQ(first.Buttons, (std::vector<int32_t>{mrClose, mrYes}));
    ASSERT_EQ(first.ButtonCaptions.size(), 2);
    EXPECT_EQ(S(first.ButtonCaptions[1]), "Show Log...");
  } else {
    EXPECT_EQ(first.Buttons, std::vector<int32_t>{mrClose});
  }
  EXPECT_TRUE(dialogs.Questions()[1].Text.isEmpty());
  EXPECT_EQ(dialogs.Questions()[1].Kind, zoError);
}

// A failure while a job's dialog is on the screen waits until that dialog has closed, so
// that dialogs never nest.
TEST(JobMonitor, DialogsOfJobsDoNotNest) {
  TMonitorRig rig;
  int depth = 0;
  int deepest = 0;
  std::vector<QString> order;
  class Service : public ITaskDialogService {
   public:
    std::function<TTaskDialogAnswer(const TTaskDialogRequest&)> ask;
    TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override { return ask(request); }
  };
  auto service = std::make_unique<Service>();
  auto second = FailedJob(tjtExecute, -8, "ORDER", false);
  service->ask = [&](const TTaskDialogRequest& request) {
    ++depth;
    deepest = std::max(deepest, depth);
    order.push_back(request.MainInstruction);
    // A job that finishes while this dialog's loop runs.
    if (order.size() == 1)
      rig.monitor->JobStateChanged(rig.ulso->Principal(), second.get());
    --depth;
    return TTaskDialogAnswer{mrClose, false};
  };
  auto previous = SetTaskDialogService(std::move(service));
  auto first = FailedJob(tjtLoadTable, -8, "", false);
  rig.monitor->JobStateChanged(rig.ulso->Principal(), first.get());
  SetTaskDialogService(std::move(previous));
  EXPECT_EQ(order.size(), 2u);
  EXPECT_EQ(deepest, 1);
}

// The messages carry what they need: an exception (a silent abort shows nothing), a table by
// its name (a table no longer in the model shows nothing), the facade only to compare; what
// is still queued when the monitor goes is freed (the sanitizer's leak check sees it).
TEST(JobMonitor, PostedMessagesOwnTheirPayload) {
  TMonitorRig rig;
  tt_test::ScriptedTaskDialogs dialogs;
  rig.monitor->PostShowException(std::make_exception_ptr(EAbort()));
  rig.monitor->PostShowException(std::make_exception_ptr(Exception(QStringLiteral("broken"))));
  // No model yet: the table cannot be found again.
  TTarvoMessage gone(true);
  gone.SetName(QStringLiteral("ORDERS"));
  rig.monitor->PostTableLimit(tlkOverflow, &gone);
  rig.monitor->PostTableLimit(tlkRefreshOnly, nullptr);
  rig.monitor->PostSessionClosed(true, rig.ulso.get());
  rig.monitor->PostReconnect();
  EXPECT_EQ(rig.log.relogons, 0);
  EXPECT_FALSE(rig.monitor->ChildrenUpdate());
  PumpFor(50);
  EXPECT_EQ(S(rig.ui.errors.join(u'|')), "broken");
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_TRUE(rig.monitor->ChildrenUpdate());
  EXPECT_EQ(rig.log.relogons, 1);
  EXPECT_EQ(rig.log.afterSessionClosed, 1);
  ASSERT_FALSE(rig.ui.states.empty());
  EXPECT_EQ(rig.ui.states.back(), mcsDisconnected);

  // Still queued when the monitor goes: dropped and freed, never delivered.
  rig.monitor->PostShowException(std::make_exception_ptr(Exception(QStringLiteral("late"))));
  rig.monitor->PostTableLimit(tlkOverflow, &gone);
  auto record = std::make_unique<TTarvoSimpleJob>(tjtRefresh);
  rig.monitor->PostClearingState(std::move(record));
  rig.monitor.reset();
  PumpFor(50);
  EXPECT_EQ(S(rig.ui.errors.join(u'|')), "broken");
}

// A posted session close waits while a modal form is shown, looking again until none is;
// one still waiting when the monitor goes is dropped.
TEST(JobMonitor, TheSessionsWindowsWaitUntilNoModalFormIsShown) {
  TMonitorRig rig;
  rig.ui.openModalForms = {1, 1, 0};
  rig.monitor->PostSessionClosed(false, rig.ulso.get());
  PumpFor(50);
  EXPECT_EQ(rig.log.afterSessionClosed, 0);
  ASSERT_TRUE(PumpUntil([&] { return rig.log.afterSessionClosed == 1; }));
  EXPECT_EQ(S(rig.ui.closeFormsCalls.join(u',')), "00,00,00");

  rig.ui.openModalForms = {1};
  rig.monitor->PostSessionClosed(false, rig.ulso.get());
  PumpFor(20);
  rig.monitor.reset();
  PumpFor(300);
  EXPECT_EQ(rig.log.afterSessionClosed, 1);
}

// The texts of failed table requests: the table and the requested security, the expired
// security, each with the server's text after an empty line.
TEST(JobMonitor, TextsOfFailedTableRequests) {
  TTarvoMessage book(true);
  book.SetName(QStringLiteral("EXT_ORDERBOOK"));
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  TTarvoLoadTableJob load(&book, &params, false, tltLoad);
  load.Failed(-8, QStringLiteral("Table error"), QStringLiteral("Security not found (76)"));
  EXPECT_EQ(S(LoadTableErrorText(load)),
            "Error loading table \"EXT_ORDERBOOK\" for \"USD000UTSTOM\" security\n\n"
            "Security not found (76)");
  EXPECT_EQ(S(SecurityNotFoundText(load)),
            "Probably, security has expired.\n\nSecurity not found (76)");
  // Without parameters the security is left empty.
  TTarvoLoadTableJob bare(&book, nullptr, false, tltLoad);
  bare.Failed(-8, QStringLiteral("Table error"), QStringLiteral("Refused"));
  EXPECT_EQ(S(LoadTableErrorText(bare)),
            "Error loading table \"EXT_ORDERBOOK\" for \"\" security\n\nRefused");
}

// An unusable snapshot folder: the warning names it, the logon starts again, and the
// operation ends with a silent abort.
TEST(JobMonitor, InvalidSnapshotFolderAbortsSilently) {
  TMonitorRig rig;
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Snapshot path \"/no/such\" is not valid"));
  EXPECT_THROW(rig.monitor->InvalidSnapshotFolder(QStringLiteral("/no/such")), EAbort);
  EXPECT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions().front().Kind, zoWarning);
  EXPECT_EQ(rig.log.relogons, 0);
  PumpFor(20);
  EXPECT_EQ(rig.log.relogons, 1);
}

// ---- against the local exchange

struct TExchangeRig : TMonitorRig {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"main-jobs"};

  explicit TExchangeRig(const tt_test::ExchangeSimOptions& options) : sim(options) {
    onDisconnect = [this] { ulso->Disconnect(); };
  }
  bool Connect(const QString& user, const QString& password) {
    ulso->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(sim, logs.Path(), user, password),
                  &store, false);
    PumpUntil([&] {
      return ulso->Principal()->State() == mcsConnected || ulso->Principal()->FatalError();
    });
    return ulso->Principal()->State() == mcsConnected;
  }
};

// The logon reports the days left of the password: a notice with "Change Password Now..." and
// "Later"; an expired password or a change not confirmed logs on again after the disconnect.
TEST(JobMonitorExchange, PasswordExpiryNotice) {
  struct Case {
    const char* what;
    const char* days;
    int32_t answer;
    bool confirms;
    TMsgDlgTypeEx kind;
    bool relogon;
  };
  const Case cases[] = {
      {"5 days, later", "5", mrCancel, false, zoInformation, false},
      {"5 days, changed", "5", mrOk, true, zoInformation, false},
      {"5 days, change cancelled", "5", mrOk, false, zoInformation, true},
      {"expired", "0", mrCancel, false, zoWarning, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSimOptions options;
    options.extraConfig = {std::string("user MU0007 demo7 firm=MB0001 exp=") + c.days};
    TExchangeRig rig(options);
    rig.log.changePasswordConfirms = c.confirms;
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(c.answer);
    ASSERT_TRUE(rig.Connect(QStringLiteral("MU0007"), QStringLiteral("demo7")));
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.Questions().empty(); }));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    const TTaskDialogRequest& notice = dialogs.Questions().front();
    EXPECT_EQ(notice.Kind, c.kind);
    EXPECT_EQ(notice.Buttons, (std::vector<int32_t>{mrOk, mrCancel}));
    ASSERT_EQ(notice.ButtonCaptions.size(), 2);
    EXPECT_EQ(S(notice.ButtonCaptions[0]), "Change Password Now...");
    EXPECT_EQ(S(notice.ButtonCaptions[1]), c.kind == zoWarning ? "" : "Later");
    EXPECT_EQ(rig.log.changePasswordCalls, c.answer == mrOk ? 1 : 0);
    if (c.relogon) {
      EXPECT_TRUE(PumpUntil([&] { return rig.log.relogons == 1; }))
          << rig.ulso->Principal()->State();
      EXPECT_EQ(rig.log.afterConnects, 0);
      EXPECT_EQ(rig.ulso->Principal()->State(), mcsDisconnected);
      EXPECT_FALSE(rig.monitor->RelogonPending());
    } else {
      EXPECT_EQ(rig.log.afterConnects, 1);
      EXPECT_EQ(rig.log.disconnects, 0);
      PumpFor(100);
      EXPECT_EQ(rig.log.relogons, 0);
    }
    rig.ulso->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return rig.ulso->Principal()->State() == mcsDisconnected; }));
  }
}

// Refreshes that keep failing show one dialog a minute on the steady clock.
TEST(JobMonitorExchange, RefreshFailuresAtMostOnceAMinute) {
  TExchangeRig rig{tt_test::ExchangeSimOptions()};
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(rig.Connect(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  ASSERT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 1; }));
  rig.ulso->LoadTable(QStringLiteral("ORDERS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] {
    TRvsTable* orders = rig.ulso->FindRvsTable(QStringLiteral("ORDERS"));
    return orders && orders->Records()->Count() > 0;
  }));
  rig.sim.Fault("6 1+ reply 248 ERROR: Refresh refused (321)");
  dialogs.Answer(mrClose, QStringLiteral("Refresh refused"));
  ASSERT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 2; }));
  // Refreshes go on failing about once a second.
  PumpFor(2500);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(rig.ulso->Principal()->State(), mcsConnected);
  rig.clock.Advance(61000);
  dialogs.Answer(mrClose, QStringLiteral("Refresh refused"));
  EXPECT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 3; }));
  EXPECT_EQ(dialogs.Questions().back().Kind, zoWarning);
  rig.sim.ClearFaults();
  EXPECT_EQ(rig.log.disconnects, 0);
  rig.ulso->Disconnect();
  PumpUntil([&] { return rig.ulso->Principal()->State() == mcsDisconnected; });
}

// The clearing engine's connection drops while the trading engine stays: its signal is raised once,
// the notice is posted once per session and reaches the status bar's clearing indicator.
TEST(JobMonitorExchange, DroppedClearingConnectionRaisesItsSignal) {
  TExchangeRig rig{tt_test::FxMarketOptions()};
  tt_test::ExchangeSimOptions clearingOptions = tt_test::FxMarketOptions();
  clearingOptions.listen = {"127.0.0.1:0 engine=clearing"};
  auto clearingSim = std::make_unique<tt_test::ExchangeSim>(clearingOptions);
  TJxtClient* clearing = rig.ulso->Secondary();
  clearing->RegisterConnectParam(QStringLiteral("HOST"),
                                 QStringLiteral("127.0.0.1:%1").arg(clearingSim->Port()), false);
  clearing->RegisterConnectParam(QStringLiteral("SERVER"), QStringLiteral("EXSIM-FX"), false);
  clearing->RegisterConnectParam(QStringLiteral("INTERFACE"), QStringLiteral("IFC_Trade56R"),
                                 false);
  // Counts the clearing engine's losses as the monitor hears of them.
  int clearingLosses = 0;
  clearing->OnStateChanged = [&](TJxtClient*, TTarvoClientState state, TTarvoJob* job) {
    if (state == mcsDisconnected)
      ++clearingLosses;
    rig.monitor->ClearingClientStateChanged(state, job);
  };
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  rig.ulso->StartSessionTimer(100);
  ASSERT_TRUE(rig.Connect(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  ASSERT_TRUE(
      PumpUntil([&] { return clearing->ConnectEstablished() || clearing->FatalError(); }, 20000) &&
      clearing->ConnectEstablished())
      << S(clearing->ErrorMessage());
  EXPECT_EQ(rig.monitor->ClearingSignal(), csNone);
  // A table of the clearing engine, so that it is asked for refreshes.
  rig.ulso->LoadTable(QStringLiteral("RE:RM_POSN"), nullptr, false, TTarvoJobDoneEvent(), tltLoad,
                      0);
  PumpFor(500);

  // Every refresh of the clearing engine now loses its connection, and so does its logon
  // when the library tries to reconnect.
  clearingSim->Fault("6 1+ drop-before");
  clearingSim->Fault("1 1+ drop-before");
  ASSERT_TRUE(PumpUntil([&] { return clearing->State() == mcsDisconnected; }, 20000))
      << clearing->State() << " " << S(rig.ui.events.join(u','));
  ASSERT_TRUE(PumpUntil([&] { return rig.monitor->NoSecondaryFired(); }));
  EXPECT_EQ(rig.ulso->Principal()->State(), mcsConnected);
  EXPECT_NE(rig.monitor->ClearingSignal(), csNone);
  PumpFor(1500);
  EXPECT_EQ(rig.ui.clearingSignals.front(), rig.monitor->ClearingSignal() == csSecondaryFailure
                                                ? u"SecondaryFailure"
                                                : u"SecondaryUnavail");
  ASSERT_EQ(rig.ui.clearingStates.size(), 1u);
  EXPECT_EQ(S(rig.ui.clearingStates.front()), "Clearing System is temporarily unavailable");
  EXPECT_EQ(rig.log.disconnects, 0);
  // Its reconnect fails for good: the loss of a session that was wanted goes to no signal.
  EXPECT_TRUE(PumpUntil([&] { return clearing->FatalError(); }, 20000));
  PumpFor(300);
  EXPECT_EQ(rig.ui.clearingStates.size(), 1u);

  // The trading engine's disconnect takes the signal down with the session.
  rig.ulso->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return rig.ulso->Principal()->State() == mcsDisconnected; }));
  EXPECT_EQ(rig.monitor->ClearingSignal(), csNone);
  EXPECT_FALSE(rig.monitor->NoSecondaryFired());
}

// Clearing losses while the trading engine is connected: the one signal stays while they
// repeat within ten minutes of its raising; after that it is removed and raised again. A
// loss reported with the disconnect job (asked for) raises nothing, nor does one while the
// trading engine is not connected.
TEST(JobMonitorExchange, ClearingLossesWithinTenMinutesKeepOneSignal) {
  TExchangeRig rig{tt_test::ExchangeSimOptions()};
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(rig.Connect(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  struct Step {
    const char* what;
    int64_t advanceMs;
    bool asked;
    // The signals reported by this step ("-" for a removal).
    const char* reports;
  };
  const Step steps[] = {
      {"first loss", 0, false, "SecondaryUnavail"},
      {"again at once", 1000, false, ""},
      {"again within ten minutes", 598000, false, ""},
      {"ten minutes after the raising", 2000, false, "-,SecondaryUnavail"},
      {"again after that", 1000, false, ""},
      {"asked for", 700000, true, ""},
  };
  auto disconnect = std::make_unique<TTarvoSimpleJob>(tjtDisconnect);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    rig.clock.Advance(step.advanceMs);
    const qsizetype before = rig.ui.clearingSignals.size();
    rig.monitor->ClearingClientStateChanged(mcsDisconnected,
                                            step.asked ? disconnect.get() : nullptr);
    QStringList reported = rig.ui.clearingSignals.mid(before);
    reported.replaceInStrings(QRegularExpression(QStringLiteral("^$")), QStringLiteral("-"));
    EXPECT_EQ(S(reported.join(u',')), step.reports);
  }
  // Each unasked loss posted its notice; one reaches the status bar per session.
  PumpFor(50);
  EXPECT_EQ(rig.ui.clearingStates.size(), 1u);
  EXPECT_TRUE(rig.monitor->NoSecondaryFired());
  rig.monitor->ClearingClientStateChanged(mcsConnected, nullptr);
  EXPECT_EQ(S(rig.ui.clearingSignals.back()), "");
  EXPECT_EQ(rig.monitor->ClearingSignal(), csNone);
  rig.ulso->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return rig.ulso->Principal()->State() == mcsDisconnected; }));
  const qsizetype afterDisconnect = rig.ui.clearingSignals.size();
  rig.monitor->ClearingClientStateChanged(mcsDisconnected, nullptr);
  EXPECT_EQ(rig.ui.clearingSignals.size(), afterDisconnect);
}

// A table that reached its limit is named in the notice and looked up again when the notice
// is handled: the table's display name and its maximum; a name the model no longer has shows
// nothing, and either marks the child windows for refresh.
TEST(JobMonitorExchange, TableLimitNoticesLookTheTableUpAgain) {
  TExchangeRig rig{tt_test::ExchangeSimOptions()};
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(rig.Connect(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  ASSERT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 1; }));
  TTarvoIface* model = rig.ulso->Principal()->Market();
  ASSERT_NE(model, nullptr);
  TTarvoMessage* orders = model->Tables.FindMessage(QStringLiteral("ORDERS"));
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(orders->RvsTable, nullptr);
  orders->RvsTable->SetMaxRecords(500);
  // The model's own report reaches the monitor (bound when the model was built).
  orders->Flags.Include(tmfOverflow);
  ASSERT_TRUE(model->OnTableOverflow);
  model->OnTableOverflow(orders);
  orders->Flags.Exclude(tmfOverflow);
  rig.monitor->PostTableLimit(tlkLowMemory, orders);
  auto gone = std::make_unique<TTarvoMessage>(true);
  gone->SetName(QStringLiteral("NO_SUCH_TABLE"));
  gone->Market = model;
  rig.monitor->PostTableLimit(tlkOverflow, gone.get());
  gone.reset();
  dialogs.Answer(mrClose, QStringLiteral("table overflow"));
  dialogs.Answer(mrClose, QStringLiteral("reached the limit"));
  EXPECT_FALSE(rig.monitor->ChildrenUpdate());
  PumpFor(100);
  ASSERT_EQ(dialogs.Questions().size(), 3u);
  const TTaskDialogRequest& overflow = dialogs.Questions()[1];
  EXPECT_EQ(S(overflow.MainInstruction),
            S(QStringLiteral("'%1' table overflow").arg(orders->DisplayName())));
  EXPECT_EQ(S(overflow.Text),
            "Number of records exceeded 500. New records can not be added, but existing ones "
            "will be updated.");
  EXPECT_EQ(overflow.Kind, zoWarning);
  EXPECT_TRUE(dialogs.Questions()[2].Text.startsWith(u"Obsolete records"));
  EXPECT_TRUE(rig.monitor->ChildrenUpdate());
  rig.ulso->Disconnect();
  PumpUntil([&] { return rig.ulso->Principal()->State() == mcsDisconnected; });
}

// A failed table load for a security that the session does not know tells that the security
// has probably expired; for a known one, or without a message code, the engine's text stands.
TEST(JobMonitorExchange, LoadsOfUnknownSecuritiesSayTheSecurityExpired) {
  TExchangeRig rig{tt_test::ExchangeSimOptions()};
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  ASSERT_TRUE(rig.Connect(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  ASSERT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 1; }));
  rig.ulso->LoadTable(QStringLiteral("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad,
                      0);
  ASSERT_TRUE(PumpUntil([&] {
    TRvsTable* securities = rig.ulso->FindRvsTable(QStringLiteral("SECURITIES"));
    return securities && securities->Records()->Count() > 0;
  }));
  struct Case {
    const char* code;
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"NOSUCH", "Not found (42)", "Probably, security has expired."},
      {"USD000UTSTOM", "Not found (42)", "Not found (42)"},
      {"NOSUCH", "Not found", "Not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " / " + c.message);
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    params.Add(QStringLiteral("SECCODE"), Variant(QString::fromLatin1(c.code)));
    TTarvoLoadTableJob job(nullptr, &params, false, tltLoad);
    job.Failed(-8, QStringLiteral("Load failed"), QString::fromLatin1(c.message));
    dialogs.Answer(mrClose);
    rig.monitor->ShowJobError(&job);
    EXPECT_EQ(S(dialogs.Questions().back().Text), c.shown);
  }
  rig.ulso->Disconnect();
  PumpUntil([&] { return rig.ulso->Principal()->State() == mcsDisconnected; });
}

// A main window that counts the logons started again (message 2022, the Connect action).
class TCountingMain : public TfmBaseMain {
 public:
  using TfmBaseMain::TfmBaseMain;
  int relogons = 0;
  void ConnectExecute() override {
    ++relogons;
    TfmBaseMain::ConnectExecute();
  }
};

// The main window hands its trading client's jobs to its monitor: a refused logon is shown
// in the job's dialog once (not as a plain error) and exactly one new logon starts.
TEST(MainWindowJobs, ARefusedLogonIsShownAndStartsTheLogonAgain) {
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder temp{"main-jobs-window"};
  TMainEditionConfig edition;
  edition.TradeInterface = QStringLiteral("IFC_TradeXX");
  edition.TradeVersion = 56;
  TConnectEnvironment env;
  env.Market = mktCurrency;
  env.UserLogFolder = QString::fromStdString(temp.Path()) + u'/';
  env.AppDataFolder = env.UserLogFolder;
  env.ExeFolder = QString::fromStdString(temp.Path());
  env.ParamFile = QString::fromStdString(temp.File("tradeterm.ini"));
  {
    QFile file(env.ParamFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[LOKT]\nHost=127.0.0.1:%1\nEncrypt.AllowPlainLogon=1\n")
                   .arg(sim.Port())
                   .toUtf8());
  }
  TKQConnection profile;
  profile.Kind = dllLocal;
  profile.Ulso.LOKT.Server = QStringLiteral("EXSIM-FX");
  profile.Ulso.LOKT.Service.clear();
  profile.Ulso.LOKT.Broadcast.clear();
  profile.Ulso.LOKT.PrefBroadcast.clear();
  tt_test::FakeMainWindowUi ui;
  TConnectLogon logon;
  logon.User = QStringLiteral("MU0001");
  logon.Password = QStringLiteral("wrong");
  logon.Profile = QStringLiteral("Local");
  logon.NoCache = true;
  ui.logons.push_back(logon);
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose);
  {
    TCountingMain main(ui, edition, env, LibraryFolder());
    main.SetConnection(&profile);
    main.Settings().ConfirmQuit = false;
    main.initialize();
    ASSERT_NE(main.Jobs(), nullptr);
    ASSERT_TRUE(main.Connect(profile));
    // The new logon asks again (and is cancelled: the script has no second answer).
    EXPECT_TRUE(PumpUntil([&] { return ui.events.count(QStringLiteral("logon")) == 2; }))
        << S(ui.events.join(u',')) << " " << dialogs.Questions().size();
    PumpFor(500);
    EXPECT_EQ(ui.events.count(QStringLiteral("logon")), 2) << S(ui.events.join(u','));
    EXPECT_EQ(main.relogons, 1);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions().front().Kind, zoWarning);
    EXPECT_TRUE(ui.errors.isEmpty()) << S(ui.errors.join(u'|'));
    EXPECT_EQ(main.ConnectionState(), mcsDisconnected);
  }
  ClearConfigurationResources();
}

} // namespace
