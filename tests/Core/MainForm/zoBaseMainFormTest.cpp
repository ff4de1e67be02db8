// The main window's core without widgets: what it owns after initialize(), logging on to the
// local exchange's currency market through the real client library with a scripted logon and
// disconnecting again, refused blocks, the quit sequence in both orders and the two-call
// opening of a session with its silent and shown failures.

#include "Core/MainForm/zoBaseMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// The hooks and broadcasts of a session in the order they came, as one list.
using TTrace = QStringList;

// A module of the edition: records the broadcasts, and at irFormCreate which managers the
// main window has.
class TRecordingModule : public IBroadcastListener {
 public:
  explicit TRecordingModule(TTrace& trace) : fTrace(trace) {}
  QStringList managersAtFormCreate;
  void HandleBroadcast(TBroadcast& broadcast) override {
    if (broadcast.Reason() != irTarvoSessionTimer)
      fTrace << BroadcastingReasonName(broadcast.Reason());
    if (broadcast.Reason() != irFormCreate)
      return;
    TfmBaseMain* main = TfmBaseMain::MainForm();
    if (!main)
      return;
    const std::pair<const char*, bool> managers[] = {
        {"bus", main->BrdMgr() != nullptr},
        {"desktop", main->MDIManager() != nullptr},
        {"store", main->MainStore() != nullptr},
        {"facade", main->UlsoManager() != nullptr},
        {"relations", main->RelationsManager() != nullptr},
        {"toolbars", main->ToolbarManager() != nullptr},
        {"value sets", main->ValueSets() != nullptr},
        {"global params", main->GlobalParams() != nullptr},
        {"library", main->ExpressionLibrary() != nullptr},
        {"boards filter", main->BoardsFilter() != nullptr},
        {"market filter", main->MarketFilter() != nullptr},
        {"finder filters", main->FinderGlobalFilter() && main->SearchGlobalFilter()},
    };
    for (const auto& [name, present] : managers) {
      if (present)
        managersAtFormCreate << QString::fromLatin1(name);
    }
  }
  QString GetListenerName() const override { return QStringLiteral("TRecordingModule"); }

 private:
  TTrace& fTrace;
};

// A core whose session opening can be made to fail, recording its hooks.
class TTestMain : public TfmBaseMain {
 public:
  using TfmBaseMain::TfmBaseMain;
  std::function<void()> onSessionOpened;
  int loadedCalls = 0;
  bool managersAtFormCreate = false;
  // Without a logon no user type is known: tests of the opening alone accept any user.
  bool acceptAnyUser = false;
  int standardImages = 0;
  // The clearing engine's listener of the exchange (0: none).
  uint16_t clearingPort = 0;
  bool loadUsersAtConnect = false;
  TTrace* trace = nullptr;
  // The logons started again (the Connect action, message 2022).
  int relogons = 0;

  void ConnectExecute() override {
    ++relogons;
    TfmBaseMain::ConnectExecute();
  }

 protected:
  void Loaded() override { ++loadedCalls; }
  void FormCreate() override {
    TfmBaseMain::FormCreate();
    managersAtFormCreate = Ulso() && MDIManager() && BroadcastManager() && Store();
  }
  void DoSessionOpened() override {
    Note("DoSessionOpened");
    if (onSessionOpened)
      onSessionOpened();
  }
  bool CheckUserType() override { return acceptAnyUser || TfmBaseMain::CheckUserType(); }
  int StandardSheetImages() const override { return standardImages; }
  void PrepareConnectParams(QStringList& params) override {
    TfmBaseMain::PrepareConnectParams(params);
    if (clearingPort != 0)
      Ulso()->Secondary()->RegisterConnectParam(
          QStringLiteral("HOST"), QStringLiteral("127.0.0.1:%1").arg(clearingPort), false);
  }
  void AfterConnect() override {
    Note("AfterConnect");
    if (loadUsersAtConnect) {
      TRvsParams params;
      params.Add(QStringLiteral("FIRMID"), Variant(Ulso()->Principal()->FirmId()));
      Ulso()->LoadTable(QStringLiteral("USERS"), &params, false, TTarvoJobDoneEvent(), tltLoad, 0);
    }
    TfmBaseMain::AfterConnect();
  }
  void SelectBoardsAfterConnect() override {
    Note("SelectBoardsAfterConnect");
    TfmBaseMain::SelectBoardsAfterConnect();
  }
  void SelectBoards(const QStringList& boards) override {
    Note(QStringLiteral("SelectBoards ") + boards.join(u','));
    TfmBaseMain::SelectBoards(boards);
  }
  void LoadFirmUsers() override {
    Note("LoadFirmUsers");
    TfmBaseMain::LoadFirmUsers();
  }
  void AfterSessionClosed() override {
    Note("AfterSessionClosed");
    TfmBaseMain::AfterSessionClosed();
  }

 private:
  void Note(const QString& what) {
    if (trace)
      *trace << what;
  }
};

TConnectLogon Logon(const QString& user, const QString& password) {
  TConnectLogon logon;
  logon.User = user;
  logon.Password = password;
  logon.Profile = QStringLiteral("Local");
  logon.NoCache = true;
  return logon;
}

class BaseMainFormTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormTest() : MainFormExchangeTest("base-main-form") {}

  std::unique_ptr<TTestMain> MakeMain(const std::function<void(TTestMain&)>& setup = {}) {
    auto main = std::make_unique<TTestMain>(fUi, fEdition, fEnv, LibraryFolder());
    main->trace = &fTrace;
    main->AddModule(&fModule);
    main->SetConnection(&fProfile);
    // Tests that want the question answer it themselves.
    main->Settings().ConfirmQuit = false;
    if (setup)
      setup(*main);
    main->initialize();
    return main;
  }

  // Logs on as `user` and waits until the session has opened, or an error or a board or
  // password question came up, or the connection went down again.
  bool LogOn(TTestMain& main, const QString& user, const QString& password) {
    fUi.logons.push_back(Logon(user, password));
    if (!main.Connect(fProfile))
      return false;
    return PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }, 8000);
  }
  std::string Events() const { return fUi.events.join(u',').toStdString(); }
  std::string Trace() const { return fTrace.join(u',').toStdString(); }
  // The position of the first entry of the trace that starts with `what`; -1 when none.
  qsizetype At(const QString& what) const {
    for (qsizetype i = 0; i < fTrace.size(); ++i) {
      if (fTrace[i].startsWith(what))
        return i;
    }
    return -1;
  }

  tt_test::FakeMainWindowUi fUi;
  TTrace fTrace;
  TRecordingModule fModule{fTrace};
};

TEST_F(BaseMainFormTest, InitializeCreatesTheOwnedObjectsOnce) {
  auto main = MakeMain();
  EXPECT_EQ(main->loadedCalls, 1);
  EXPECT_TRUE(main->managersAtFormCreate);
  EXPECT_EQ(&main->MDIManager()->Host(), main.get());
  EXPECT_TRUE(main->BroadcastManager()->IsRegistered(main->Ulso()));
  EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
  EXPECT_THROW(main->initialize(), EAssertionFailed);
  // The formatters' colour entries: back and fore colour of each.
  struct Entry {
    const char *action, *name;
    uint32_t back, fore;
  };
  for (const Entry& e :
       {Entry{"TransLog", "Errors", 0xFFFF2B05, 0xFFFFFFFF},
        Entry{"Secs", "Up", 0xFF00FB9E, 0xFF000000}, Entry{"Secs", "Down", 0xFFFF2B05, 0xFFFFFFFF},
        Entry{"TradeTime", "Confirm", 0xFFFF2B05, 0xFFFFFFFF}}) {
    SCOPED_TRACE(e.name);
    auto* action =
        dynamic_cast<TRvsStyledAction*>(main->FindContextAction(QString::fromLatin1(e.action)));
    ASSERT_NE(action, nullptr);
    const TTarvoCustomColors* colors = action->Colors()->Find(QString::fromLatin1(e.name));
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->GetColor(tcvBackColor), e.back);
    EXPECT_EQ(colors->GetColor(tcvForeColor), e.fore);
  }
}

TEST_F(BaseMainFormTest, LogsOnToTheExchangeAndDisconnects) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  fUi.logons.push_back(Logon(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  auto main = MakeMain();
  TJxtClient* client = main->Ulso()->Principal();
  ASSERT_TRUE(main->Connect(fProfile)) << fUi.errors.join(u'\n').toStdString();
  // The kept answers lose the password once the facade has the block.
  EXPECT_TRUE(main->LastLogon().Password.isEmpty());
  EXPECT_EQ(main->LastLogon().User, u"MU0001");
  ASSERT_TRUE(PumpUntil([&] { return client->ConnectEstablished() || client->FatalError(); }) &&
              client->ConnectEstablished())
      << client->ErrorMessage().toStdString() << fUi.errors.join(u'\n').toStdString();
  EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsConnected; }));
  ASSERT_FALSE(fUi.states.empty());
  EXPECT_EQ(fUi.states.front(), mcsConnecting);
  EXPECT_EQ(fUi.states.back(), mcsConnected);
  EXPECT_TRUE(PumpUntil([&] { return fUi.sessionsOpened == 1 || !fUi.errors.isEmpty(); }))
      << fUi.events.join(u',').toStdString();
  EXPECT_TRUE(main->SessionIsOpen()) << fUi.events.join(u',').toStdString();
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
  // The actions' "%%FIRMID" and "%%USERID" parameters take the session's firm and user.
  for (const auto& [name, value] : {std::pair{"FIRMID", "MB0001"}, std::pair{"USERID", "MU0001"}}) {
    const TRvsParam* global = main->GlobalParams()->Find(QString::fromLatin1(name));
    ASSERT_NE(global, nullptr) << name;
    EXPECT_EQ(global->Value().AsString(), QLatin1String(value)) << name;
  }

  main->Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  EXPECT_EQ(fUi.states.back(), mcsDisconnected);
  EXPECT_FALSE(main->SessionIsOpen());
  EXPECT_EQ(fUi.closes, 0);
}

// The session's windows close after the session, never under a modal form: while one is
// shown the closing waits and looks again, and the session's closing ends after them.
TEST_F(BaseMainFormTest, TheSessionsWindowsWaitForModalFormsToClose) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = MakeMain();
  ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
  ASSERT_TRUE(main->SessionIsOpen()) << Events();
  fTrace.clear();
  fUi.closeFormsCalls.clear();
  // A modal form that stays open for two looks.
  fUi.openModalForms = {1, 1, 0};
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  EXPECT_FALSE(main->SessionIsOpen());
  EXPECT_TRUE(main->SessionClosing());
  EXPECT_EQ(At(QStringLiteral("AfterSessionClosed")), -1) << Trace();
  ASSERT_TRUE(PumpUntil([&] { return !main->SessionClosing(); })) << Trace();
  EXPECT_GE(At(QStringLiteral("irAfterSessionClosed")), 0) << Trace();
  // Others closed at once (the modal form is left to its user), then two looks.
  EXPECT_EQ(fUi.closeFormsCalls.join(u',').toStdString(), "01,00,00");

  // Without a modal form the session's closing ends at once.
  fUi.sessionsOpened = 0;
  ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
  fUi.closeFormsCalls.clear();
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  EXPECT_FALSE(main->SessionClosing());
  EXPECT_EQ(fUi.closeFormsCalls.join(u',').toStdString(), "01");
}

// An offline folder that is no snapshot of the user's market starts no connection: the user
// is told and the logon comes again.
TEST_F(BaseMainFormTest, AnInvalidOfflineFolderEndsTheLogonAndAsksAgain) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  TConnectLogon logon = Logon(QStringLiteral("MU0001"), QStringLiteral("demo1"));
  logon.OfflinePath = QString::fromStdString(fTemp.File("FOND-MU0001-2026"));
  fUi.logons.push_back(logon);
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("FOND-MU0001-2026"));
  auto main = MakeMain();
  EXPECT_FALSE(main->Connect(fProfile));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
  EXPECT_TRUE(main->LastLogon().Password.isEmpty());
  // The posted logon asks again (and is cancelled here).
  EXPECT_TRUE(PumpUntil([&] { return fUi.events.count(QStringLiteral("logon")) == 2; }))
      << Events();
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
  EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
}

// The trading engine going away with the session open asks whether the windows stay: No
// closes the session at once; Yes keeps them for offline work, which the Disconnect command
// ends by closing the session.
TEST_F(BaseMainFormTest, ServerLossAsksWhetherTheWindowsStay) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    auto sim = std::make_unique<tt_test::ExchangeSim>(tt_test::FxMarketOptions());
    UseExchange(*sim);
    fUi.events.clear();
    fUi.sessionsOpened = 0;
    auto main = MakeMain();
    ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
    ASSERT_TRUE(main->SessionIsOpen()) << Events();
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(keep ? mrYes : mrNo, QStringLiteral("Would you like to save windows"));
    sim.reset();
    ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return dialogs.Pending() == 0; }));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    const TTaskDialogRequest& question = dialogs.Questions()[0];
    EXPECT_TRUE(question.Text.startsWith(QStringLiteral("Server unavailable at ")))
        << question.Text.toStdString();
    EXPECT_EQ(question.Buttons, (std::vector<int32_t>{mrYes, mrNo}));
    EXPECT_FALSE(main->SessionIsOpen());
    EXPECT_EQ(main->OfflineMode(), keep);
    EXPECT_EQ(fUi.events.contains(QStringLiteral("session closed 1")), !keep) << Events();
    if (keep) {
      // Offline work keeps the transaction log, not the tables that need the server.
      for (const auto& [name, enabled] : {std::pair{"TransLog", true}, std::pair{"Secs", false}}) {
        TRvsContextAction* action = main->FindContextAction(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->SetVisible(true);
        bool handled = false;
        main->ActionsUpdate(action, {}, handled);
        EXPECT_EQ(action->Enabled(), enabled) << name;
      }
      main->LeaveOffline();
      EXPECT_FALSE(main->OfflineMode());
      EXPECT_TRUE(fUi.events.contains(QStringLiteral("session closed 1"))) << Events();
    }
  }
}

TEST_F(BaseMainFormTest, CancelledAndRefusedLogonsDoNotConnect) {
  auto main = MakeMain();
  // No answer: the user cancelled.
  EXPECT_FALSE(main->Connect(fProfile));
  EXPECT_TRUE(fUi.errors.isEmpty());
  // A line break in the typed user id would add lines to the block: refused, the password
  // never shown.
  fUi.logons.push_back(Logon(QStringLiteral("MU0001\nPassword=x"), QStringLiteral("demo1")));
  EXPECT_FALSE(main->Connect(fProfile));
  ASSERT_EQ(fUi.errors.size(), 1);
  EXPECT_TRUE(fUi.errors[0].contains(u"line break"));
  EXPECT_FALSE(fUi.errors[0].contains(u"demo1"));
  EXPECT_TRUE(main->LastLogon().Password.isEmpty());
  // An unknown connection type.
  fProfile.Kind = TJxtSrlDllType(99);
  fUi.logons.push_back(Logon(QStringLiteral("MU0001"), QStringLiteral("demo1")));
  EXPECT_FALSE(main->Connect(fProfile));
  ASSERT_EQ(fUi.errors.size(), 2);
  EXPECT_EQ(fUi.errors[1], u"Unknown connection type");
  EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
}

TEST_F(BaseMainFormTest, QuitWhileDisconnectedClosesAtOnce) {
  auto main = MakeMain();
  main->Quit();
  EXPECT_EQ(fUi.closes, 1);
  main->Quit();
  EXPECT_EQ(fUi.closes, 1);
}

// The window closes once the facade is disconnected, whether the quit comes while the
// connect is still running or the connect fails (wrong password) while the quit is pending.
TEST_F(BaseMainFormTest, QuitWhileConnectingClosesOnceDisconnected) {
  struct Case {
    const char* what;
    QString password;
    bool waitForOnline;
  };
  const Case cases[] = {
      {"quit at once", QStringLiteral("demo1"), false},
      {"quit once online", QStringLiteral("demo1"), true},
      {"quit before a refused logon ends", QStringLiteral("wrong"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    fUi.logons.push_back(Logon(QStringLiteral("MU0001"), c.password));
    auto main = MakeMain();
    std::optional<TTarvoClientState> stateAtClose;
    fUi.onEvent = [&](const QString& event) {
      if (event == u"close")
        stateAtClose = main->ConnectionState();
    };
    ASSERT_TRUE(main->Connect(fProfile));
    if (c.waitForOnline) {
      ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsConnected; }));
    }
    main->Quit();
    EXPECT_TRUE(main->QuitPending() || fUi.closes == 1);
    EXPECT_TRUE(PumpUntil([&] { return fUi.closes == 1; })) << fUi.events.join(u',').toStdString();
    EXPECT_EQ(stateAtClose, mcsDisconnected);
    // A pending quit shows no connect failure.
    EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
    // Nothing connects after the window closed.
    const qsizetype eventsAtClose = fUi.events.size();
    PumpFor(500);
    EXPECT_EQ(fUi.closes, 1);
    // The notice of the disconnected state itself may still be on its way on a slow machine;
    // nothing else may come.
    QStringList later = fUi.events.mid(eventsAtClose);
    later.removeAll(QStringLiteral("state %1").arg(int(mcsDisconnected)));
    EXPECT_EQ(later.join(u',').toStdString(), "");
    EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
  }
}

TEST_F(BaseMainFormTest, TheSecondReportOpensTheSession) {
  auto main = MakeMain([](TTestMain& m) { m.acceptAnyUser = true; });
  main->SessionOpened();
  EXPECT_EQ(fUi.sessionsOpened, 0);
  EXPECT_FALSE(main->SessionIsOpen());
  main->SessionOpened();
  EXPECT_EQ(fUi.sessionsOpened, 1);
  EXPECT_TRUE(main->SessionIsOpen());
  // Later reports of the same connect open nothing again.
  main->SessionOpened();
  EXPECT_EQ(fUi.sessionsOpened, 1);
}

TEST_F(BaseMainFormTest, FailuresOfTheSessionOpening) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    QStringList errors;
  };
  const Case cases[] = {
      {"silent abort", [] { throw EAbort(); }, {}},
      {"exception",
       [] { throw Exception(QStringLiteral("no desktop")); },
       {QStringLiteral("no desktop")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fUi = tt_test::FakeMainWindowUi();
    auto main = MakeMain([](TTestMain& m) { m.acceptAnyUser = true; });
    main->onSessionOpened = c.fail;
    main->SessionOpened();
    main->SessionOpened();
    EXPECT_EQ(fUi.errors, c.errors);
    EXPECT_EQ(fUi.sessionsOpened, 0);
    EXPECT_FALSE(main->SessionIsOpen());
  }
}

// Every manager exists when the modules hear irFormCreate, the window is their host, and
// teardown sends the store's and the window's last messages in that order.
TEST_F(BaseMainFormTest, ModulesSeeEveryManagerAtFormCreate) {
  struct Case {
    const char* what;
    TInterfaceBehaviour behaviour;
    bool marketFilter;
  };
  const Case cases[] = {{"markets", 0, true}, {"no markets", BehaviourBit(ibNoMarkets), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fEdition.GUIBehaviour = c.behaviour;
    fTrace.clear();
    fModule.managersAtFormCreate.clear();
    {
      auto main = MakeMain();
      EXPECT_EQ(TfmBaseMain::MainForm(), main.get());
      QStringList expected = {"bus",       "desktop",       "store",         "facade",
                              "relations", "toolbars",      "value sets",    "global params",
                              "library",   "boards filter", "market filter", "finder filters"};
      if (!c.marketFilter)
        expected.removeAll(QStringLiteral("market filter"));
      EXPECT_EQ(fModule.managersAtFormCreate, expected);
      EXPECT_EQ(main->TradesChartMask(), 16777219u);
      EXPECT_TRUE(main->BroadcastManager()->IsRegistered(&fModule));
    }
    EXPECT_EQ(TfmBaseMain::MainForm(), nullptr);
    ASSERT_GE(fTrace.size(), 3);
    EXPECT_EQ(fTrace.front(), u"irFormCreate");
    EXPECT_EQ(fTrace.mid(fTrace.size() - 2).join(u',').toStdString(),
              "irTarvoStoreDestroyed,irFormDestroy");
  }
}

TEST_F(BaseMainFormTest, AnImageModuleOfMoreThan100ImagesIsRefused) {
  EXPECT_THROW(MakeMain([](TTestMain& m) { m.standardImages = 101; }), EAssertionFailed);
  auto main = MakeMain([](TTestMain& m) { m.standardImages = 100; });
  EXPECT_EQ(main->PageImagesCount(), 100);
}

// The first showing: the splash for 2.5 s, then the automatic logon as a posted message; the
// setting and the splash switch change that; a second showing does nothing.
TEST_F(BaseMainFormTest, FirstShowingStartsTheAutomaticLogon) {
  struct Case {
    const char* what;
    bool hasSplash;
    bool skipSplash;
    bool autoLogon;
    const char* eventsBeforeClose;
    const char* eventsAfterPump;
  };
  const Case cases[] = {
      {"splash", true, false, true, "splash 2500", "splash 2500,logon"},
      {"splash skipped", true, true, true, "", "logon"},
      {"no splash", false, false, true, "", "logon"},
      {"no automatic logon", true, false, false, "splash 2500", "splash 2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fUi = tt_test::FakeMainWindowUi();
    fUi.hasSplash = c.hasSplash;
    auto main = MakeMain([&](TTestMain& m) {
      m.Settings().SkipSplash = c.skipSplash;
      m.Settings().AutoLogon = c.autoLogon;
    });
    main->FormShowingChanged(true);
    // The logon never comes inside the showing.
    EXPECT_EQ(Events(), c.eventsBeforeClose);
    PumpFor(50);
    if (fUi.splashClosed)
      fUi.splashClosed();
    PumpFor(50);
    main->FormShowingChanged(true);
    PumpFor(50);
    EXPECT_EQ(Events(), c.eventsAfterPump);
  }
}

// The quit question: No keeps the window, Yes closes it, the check box turns the question off,
// a system shut-down is not asked.
TEST_F(BaseMainFormTest, QuitAsksWhenConfirmQuitIsOn) {
  struct Case {
    const char* what;
    bool yes;
    bool dontAsk;
    bool shutdown;
    bool canClose;
    bool confirmAfter;
    const char* events;
  };
  const Case cases[] = {
      {"no", false, false, false, false, true, "confirm quit"},
      {"yes", true, false, false, true, true, "confirm quit"},
      {"yes, do not ask again", true, true, false, true, false, "confirm quit"},
      {"system shut-down", false, false, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fUi = tt_test::FakeMainWindowUi();
    fUi.confirmQuit = c.yes;
    fUi.dontAskAgain = c.dontAsk;
    auto main = MakeMain([](TTestMain& m) { m.Settings().ConfirmQuit = true; });
    EXPECT_EQ(main->FormCloseQuery(c.shutdown), c.canClose);
    EXPECT_EQ(main->Settings().ConfirmQuit, c.confirmAfter);
    EXPECT_EQ(Events(), c.events);
    EXPECT_FALSE(main->QuitPending());
  }
}

// From the connect job to the opened session against both engines: the start-up tables, the
// board choice, the users of the firm, then the session; the clearing engine follows on the
// update timer. Closing runs the hooks to AfterSessionClosed.
TEST_F(BaseMainFormTest, BothEnginesGoOnlineAndTheSessionOpens) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  fEnv.ClearingEnabled = true;
  fEdition.RiskInterface = QStringLiteral("IFC_TradeXXR");
  fEdition.RiskVersion = 56;
  fProfile.Risk.LOKT.Server = QStringLiteral("EXSIM-FX");
  fProfile.Risk.LOKT.Service.clear();
  fProfile.Risk.LOKT.Broadcast.clear();
  fProfile.Risk.LOKT.PrefBroadcast.clear();
  fUi.boardChoices.push_back(QStringList{QStringLiteral("CETS"), QStringLiteral("CNGD")});
  auto main = MakeMain([&](TTestMain& m) { m.clearingPort = sim.Port(1); });
  fTrace.clear();
  ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
  ASSERT_EQ(fUi.sessionsOpened, 1) << Events();
  EXPECT_TRUE(fUi.errors.isEmpty()) << Events();
  EXPECT_EQ(main->InitState(), isInitialized);
  EXPECT_TRUE(main->SessionGood());
  // The board dialog offered the session's boards and its choice went to the server.
  ASSERT_EQ(fUi.offeredBoards.size(), 1u);
  EXPECT_EQ(fUi.offeredBoards[0].join(u',').toStdString(), "CETS,CNGD,TRAN");
  EXPECT_EQ(main->SelectedBoards().join(u',').toStdString(), "CETS,CNGD");
  const QStringList order = {QStringLiteral("irTarvoSessionOnline"),
                             QStringLiteral("AfterConnect"),
                             QStringLiteral("SelectBoardsAfterConnect"),
                             QStringLiteral("SelectBoards CETS,CNGD"),
                             QStringLiteral("LoadFirmUsers"),
                             QStringLiteral("DoSessionOpened"),
                             QStringLiteral("irRegisterRelations"),
                             QStringLiteral("irTarvoSessionOpened")};
  qsizetype last = -1;
  for (const QString& step : order) {
    const qsizetype at = At(step);
    EXPECT_GT(at, last) << step.toStdString() << " in " << Trace();
    last = at;
  }
  // On the wire: the structure, the start-up tables, the board selection, then the users.
  {
    QFile log(QString::fromStdString(sim.LogPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList requests;
    for (const QByteArray& line : log.readAll().split('\n')) {
      if (line.startsWith("#1 request "))
        requests << QString::fromLatin1(line.mid(11, line.indexOf(',') - 11));
    }
    const QString wire = requests.join(u',');
    const qsizetype structure = wire.indexOf(u",2,");
    const qsizetype select = wire.indexOf(u",19,");
    ASSERT_GE(structure, 0) << wire.toStdString();
    EXPECT_TRUE(wire.mid(structure).startsWith(u",2,4,4,")) << wire.toStdString();
    EXPECT_GT(select, structure) << wire.toStdString();
    EXPECT_TRUE(wire.mid(select).startsWith(u",19,4")) << wire.toStdString();
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        return main->Ulso()->Secondary()->ConnectEstablished() ||
               main->Ulso()->Secondary()->FatalError();
      },
      15000));
  EXPECT_TRUE(main->Ulso()->Secondary()->ConnectEstablished())
      << main->Ulso()->Secondary()->ErrorMessage().toStdString();

  fTrace.clear();
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  EXPECT_FALSE(main->SessionIsOpen());
  EXPECT_FALSE(main->SessionClosing());
  EXPECT_EQ(main->InitState(), isNone);
  const qsizetype closed = At(QStringLiteral("irTarvoSessionClosed"));
  EXPECT_GE(closed, 0) << Trace();
  EXPECT_GT(At(QStringLiteral("AfterSessionClosed")), closed) << Trace();
  EXPECT_GT(At(QStringLiteral("irAfterSessionClosed")), closed) << Trace();
  EXPECT_TRUE(fUi.events.contains(QStringLiteral("session closed 0"))) << Events();
}

// The two reports that open the session (the users table gives the user's type, the server
// confirms the boards) open it in either order: the users table may come before the board
// choice (a module loaded it early), or after the board reply (the window's own load).
TEST_F(BaseMainFormTest, UserTypeBeforeOrAfterTheBoardReply) {
  struct Case {
    const char* what;
    bool usersEarly;
    const char* first;
  };
  const Case cases[] = {{"users loaded early", true, "user type"},
                        {"users after the boards", false, "boards"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    auto main = MakeMain([&](TTestMain& m) { m.loadUsersAtConnect = c.usersEarly; });
    QStringList reports;
    TJxtClient* client = main->Ulso()->Principal();
    const auto userTypeKnown = client->OnUserTypeKnown;
    client->OnUserTypeKnown = [&, userTypeKnown](TJxtClient* who) {
      reports << QStringLiteral("user type");
      userTypeKnown(who);
    };
    const auto jobDone = client->OnJobDone;
    client->OnJobDone = [&, jobDone](TJxtClient* who, TTarvoJob* job) {
      if (job->JobType() == tjtSelectBoards)
        reports << QStringLiteral("boards");
      jobDone(who, job);
    };
    ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
    EXPECT_EQ(fUi.sessionsOpened, 1) << Events();
    PumpFor(200);
    // Loaded early, the users table reports again when the window loads it (answered at
    // once); the session still opens once.
    ASSERT_GE(reports.size(), 2) << reports.join(u',').toStdString();
    EXPECT_EQ(reports.front().toStdString(), c.first) << reports.join(u',').toStdString();
    EXPECT_TRUE(reports.contains(QStringLiteral("boards")));
    EXPECT_TRUE(reports.contains(QStringLiteral("user type")));
    EXPECT_EQ(fUi.sessionsOpened, 1) << Events();
    main.reset();
  }
}

// A session without boards is refused: disconnected, told why, and the logon starts again.
TEST_F(BaseMainFormTest, NoBoardsRefusesTheLogon) {
  tt_test::TempFolder data{"no-boards"};
  const std::string dir = tt_test::ExchangeSim::DataDir();
  {
    QFile in(QString::fromStdString(dir + "/fx.market"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(QString::fromStdString(data.File("fx.market")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const QByteArray& line : in.readAll().split('\n')) {
      if (!line.startsWith("row BOARDS "))
        out.write(line + '\n');
    }
    QFile conf(QString::fromStdString(data.File("fx.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("include %1/fx.conf\n").arg(QString::fromStdString(dir)).toUtf8());
  }
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.config = dir + "/fx.conf";
  options.extraConfig = {"market " + data.File("fx.market")};
  tt_test::ExchangeSim sim{options};
  UseExchange(sim);
  auto main = MakeMain();
  ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
  EXPECT_EQ(fUi.sessionsOpened, 0);
  EXPECT_EQ(fUi.taskCaptions, QStringList{QStringLiteral("You are not permitted to connect")});
  EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  // The new logon (cancelled here by the script running out of answers).
  EXPECT_TRUE(PumpUntil([&] { return fUi.events.count(QStringLiteral("logon")) == 2; }))
      << Events();
  PumpFor(300);
  EXPECT_EQ(fUi.events.count(QStringLiteral("logon")), 2) << Events();
  EXPECT_EQ(fUi.taskCaptions.size(), 1) << Events();
  EXPECT_EQ(main->relogons, 1);
}

// The supported roles decide who may log on; the role after ":" is given to every accepted
// user. Refusals disconnect and start the logon again.
TEST_F(BaseMainFormTest, SupportedRolesDecideTheLogon) {
  struct Case {
    const char* what;
    QString roles;
    const char* user;
    const char* password;
    bool opens;
    const char* caption;
    const char* roleAfter;
  };
  const Case cases[] = {
      {"trader and broker, made traders", QStringLiteral("Trader,Broker:Trader"), "MU0001", "demo1",
       true, "", "Trader"},
      {"any role", QString(), "MU0001", "demo1", true, "", nullptr},
      {"role not served", QStringLiteral("Broker"), "MU0001", "demo1", false,
       "User role is not supported by ", nullptr},
      {"role unknown", QString(), "MU0007", "demo7", false, "Unable to recognize user role",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    options.extraConfig = {"user MU0007 demo7 firm=MB0001 type=4096 firmtype=64 role=NOSUCH"};
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    fEdition.SupportedRoles = c.roles;
    auto main = MakeMain();
    ASSERT_TRUE(LogOn(*main, QString::fromLatin1(c.user), QString::fromLatin1(c.password)))
        << Events();
    EXPECT_EQ(fUi.sessionsOpened, c.opens ? 1 : 0) << Events();
    if (c.opens) {
      EXPECT_TRUE(fUi.taskCaptions.isEmpty()) << Events();
      if (c.roleAfter) {
        EXPECT_EQ(AccessManager().UserRoleSafe().toStdString(), c.roleAfter);
      }
    } else {
      ASSERT_EQ(fUi.taskCaptions.size(), 1) << Events();
      EXPECT_TRUE(fUi.taskCaptions[0].startsWith(QString::fromLatin1(c.caption)))
          << fUi.taskCaptions[0].toStdString();
      EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
      EXPECT_TRUE(PumpUntil([&] { return fUi.events.count(QStringLiteral("logon")) == 2; }))
          << Events();
      // One refusal, one new logon.
      PumpFor(300);
      EXPECT_EQ(main->relogons, 1);
      EXPECT_EQ(fUi.events.count(QStringLiteral("logon")), 2) << Events();
      EXPECT_EQ(fUi.taskCaptions.size(), 1) << Events();
    }
    main.reset();
  }
}

// With ibNoSelectBoards the board dialog never comes and the session opens on its own.
TEST_F(BaseMainFormTest, NoSelectBoardsOpensWithoutTheBoardDialog) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  fEdition.GUIBehaviour = BehaviourBit(ibNoSelectBoards);
  auto main = MakeMain();
  ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
  EXPECT_EQ(fUi.sessionsOpened, 1) << Events();
  EXPECT_TRUE(fUi.offeredBoards.empty());
  EXPECT_EQ(At(QStringLiteral("SelectBoards ")), -1) << Trace();
  EXPECT_TRUE(fUi.errors.isEmpty()) << Events();
}

// A password that expires in 5 days may be changed later; one that has expired ends the
// logon whatever the change dialog does. The notice comes once per logon, and a logon that
// ends starts exactly one new logon.
TEST_F(BaseMainFormTest, ExpiringPasswords) {
  struct Case {
    const char* what;
    const char* user;
    bool changeNow;
    bool changed;
    bool opens;
  };
  const Case cases[] = {
      {"5 days, later", "MU0005", false, false, true},
      {"5 days, changed", "MU0005", true, true, true},
      {"5 days, change cancelled", "MU0005", true, false, false},
      {"expired, changed", "MU0006", true, true, false},
      {"expired, closed", "MU0006", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    options.extraConfig = {"user MU0005 demo5 firm=MB0001 exp=5",
                           "user MU0006 demo6 firm=MB0001 exp=0"};
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    fUi.passwordChanged = c.changed;
    const bool expired = QLatin1String(c.user) == QLatin1String("MU0006");
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(c.changeNow ? mrOk : mrCancel);
    auto main = MakeMain();
    fUi.logons.push_back(Logon(QString::fromLatin1(c.user), QStringLiteral("demo5")));
    if (expired)
      fUi.logons.back()->Password = QStringLiteral("demo6");
    ASSERT_TRUE(main->Connect(fProfile));
    if (c.opens) {
      EXPECT_TRUE(PumpUntil([&] { return fUi.sessionsOpened == 1; })) << Events() << [&] {
        QFile log(QString::fromStdString(sim.LogPath()));
        log.open(QIODevice::ReadOnly);
        return log.readAll().toStdString();
      }();
    } else {
      // Disconnected, then the logon again.
      EXPECT_TRUE(PumpUntil([&] { return fUi.events.count(QStringLiteral("logon")) == 2; }))
          << Events();
      EXPECT_EQ(fUi.sessionsOpened, 0);
      EXPECT_EQ(main->ConnectionState(), mcsDisconnected);
    }
    // One notice, one change dialog when asked for, and no second logon started.
    PumpFor(300);
    ASSERT_EQ(dialogs.Questions().size(), 1u) << Events();
    EXPECT_EQ(dialogs.Questions()[0].Kind, expired ? zoWarning : zoInformation);
    EXPECT_EQ(fUi.events.count(QStringLiteral("change password")), c.changeNow ? 1 : 0);
    EXPECT_EQ(fUi.events.count(QStringLiteral("logon")), c.opens ? 1 : 2) << Events();
    EXPECT_EQ(main->relogons, c.opens ? 0 : 1);
    EXPECT_TRUE(fUi.errors.isEmpty()) << Events();
    main.reset();
  }
}

// An exception while the session opens disconnects and is shown with its class; a silent
// abort disconnects without a word.
TEST_F(BaseMainFormTest, FailuresWhileTheSessionOpensAgainstTheExchange) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    QStringList captions;
    QStringList texts;
  };
  const Case cases[] = {
      {"silent abort", [] { throw EAbort(); }, {}, {}},
      {"exception",
       [] { throw Exception(QStringLiteral("no desktop")); },
       {QStringLiteral("TarvoSessionOpened() raised Exception exception.")},
       {QStringLiteral("no desktop")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    auto main = MakeMain();
    main->onSessionOpened = c.fail;
    fUi.logons.push_back(Logon(QStringLiteral("MU0001"), QStringLiteral("demo1")));
    ASSERT_TRUE(main->Connect(fProfile));
    ASSERT_TRUE(PumpUntil([&] { return At(QStringLiteral("DoSessionOpened")) >= 0; })) << Events();
    EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
    EXPECT_EQ(fUi.taskCaptions, c.captions);
    EXPECT_EQ(fUi.taskTexts, c.texts);
    EXPECT_EQ(fUi.sessionsOpened, 0);
    EXPECT_FALSE(main->SessionIsOpen());
    EXPECT_NE(main->InitState(), isInitialized);
    main.reset();
    fTrace.clear();
  }
}

// The window goes while its session is open: the sessions are dropped with the facade, the
// store's and the window's last messages still reach the modules, and nothing calls back into
// the freed window (the sanitizers watch).
TEST_F(BaseMainFormTest, TeardownWithTheSessionOpen) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = MakeMain();
  ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
  ASSERT_EQ(fUi.sessionsOpened, 1);
  fTrace.clear();
  const qsizetype events = fUi.events.size();
  main.reset();
  EXPECT_EQ(TfmBaseMain::MainForm(), nullptr);
  PumpFor(300);
  EXPECT_EQ(fTrace.join(u',').toStdString(), "irTarvoStoreDestroyed,irFormDestroy");
  EXPECT_EQ(fUi.events.mid(events).join(u',').toStdString(), "");
}

// With ibNoMarkets the markets table is not asked for (one market row stands in) and the
// session opens as usual. The lot-size history opens with the store in both cases.
TEST_F(BaseMainFormTest, NoMarketsSkipsTheMarketsTable) {
  struct Case {
    const char* what;
    TInterfaceBehaviour behaviour;
    int opensBeforeTheBoards;
    const char* marketIds;
  };
  const Case cases[] = {{"markets", 0, 4, "CURR"},
                        {"no markets", BehaviourBit(ibNoMarkets), 3, "NONE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    fEdition.GUIBehaviour = c.behaviour;
    auto main = MakeMain();
    ASSERT_TRUE(LogOn(*main, QStringLiteral("MU0001"), QStringLiteral("demo1"))) << Events();
    EXPECT_EQ(fUi.sessionsOpened, 1) << Events();
    QFile log(QString::fromStdString(sim.LogPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList requests;
    for (const QByteArray& line : log.readAll().split('\n')) {
      if (line.startsWith("#1 request "))
        requests << QString::fromLatin1(line.mid(11, line.indexOf(',') - 11));
    }
    const qsizetype structure = requests.indexOf(QStringLiteral("2"));
    const qsizetype select = requests.indexOf(QStringLiteral("19"));
    ASSERT_GE(structure, 0);
    ASSERT_GT(select, structure);
    // Only the opens (request 4) count: a refresh may fall in between on a loaded machine.
    const qsizetype opens = requests.mid(structure + 1, select - structure - 1).count(u"4");
    EXPECT_EQ(opens, c.opensBeforeTheBoards) << requests.join(u',').toStdString();
    TRvsTable* markets = main->Store()->FindTable(QStringLiteral("MARKETS"));
    ASSERT_NE(markets, nullptr);
    QStringList ids;
    for (int i = 0; i < markets->Records()->Count(); ++i)
      ids << VarToStr(markets->Records()->Records(i)->GetDataN(QStringLiteral("MARKETID")))
                 .trimmed();
    EXPECT_EQ(ids.join(u',').toStdString(), c.marketIds);
    main.reset();
  }
}

// Alt with a digit switches the sheets of the active board before any control sees the key.
TEST_F(BaseMainFormTest, SheetKeysReachTheDesktopFirst) {
  auto main = MakeMain();
  TMDIManager* desktop = main->MDIManager();
  desktop->Empty();
  TZOBoard* board = desktop->ActiveBoard();
  ASSERT_NE(board, nullptr);
  while (board->Count() < 4)
    board->Append(QStringLiteral("Sheet %1").arg(board->Count()), -1);
  board->SetActive(1);
  EXPECT_TRUE(main->DispatchDialogKey(Qt::Key_3, Qt::AltModifier));
  EXPECT_EQ(board->Active(), 3);
  EXPECT_FALSE(main->DispatchDialogKey(Qt::Key_3, Qt::NoModifier));
  EXPECT_FALSE(main->DispatchDialogKey(Qt::Key_8, Qt::AltModifier));
  EXPECT_FALSE(main->DispatchDialogKey(0, Qt::AltModifier));
  EXPECT_EQ(board->Active(), 3);
}

} // namespace
