// The catalogue's handlers of the table-window commands on a main window core: off without
// the window layer's services, and with them following the active browser through the
// catalogue's own actions, into the services' dialogs and a real export file.

#include "Core/MainForm/zoBaseMainFormTableCommands.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormRules.h"
#include "TableCommandFakes.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace table_commands_test;

namespace {

// Initialising this constant registers the Qt environment before the tests run; GoogleTest owns
// and deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new core_test::TQtEnvironment);

// Lets a test choose the active browser by setting a pointer. The browser is not owned, and null
// stands for a window without an active browser.
class TBrowsingMain : public TfmBaseMain {
 public:
  using TfmBaseMain::TfmBaseMain;
  IRvsBrowser* GetActiveBrowser() override { return Browser; }
  IRvsBrowser* Browser = nullptr;
};

// Stands in for the window layer: requests are written to Log and the questions get fixed answers.
// The tests compare Log with exact texts, so a changed wording here has to be changed there too.
struct TServices : IMainFormTableServices {
  // ITableCommandsHost
  bool ConfirmTransaction(const QString& text, const QString& transaction, bool) override {
    Log << "confirm " + text + " " + transaction;
    // The answer is yes, so a confirmed command goes on to its transaction and leaves a second
    // entry in the log.
    return true;
  }
  void ExecuteMultiple(const QString& transaction, const InterfacePtr<IRvsContext>&,
                       const std::vector<TRvsRecord*>& records, const TRvsParams*, bool) override {
    Log << QStringLiteral("multiple %1 x%2").arg(transaction).arg(records.size());
  }
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override {
    Log << "context " + context->GetCode();
  }
  bool Connected() override { return true; }
  bool ChangeEventTime(const QString&, const std::vector<TRvsRecord*>&, std::vector<TRvsRecord*>&,
                       TDateTime&) override {
    return false;
  }
  bool HasScheduleTable() override { return true; }
  void EditScheduleEvent(TRvsRecord*) override { Log << "edit event"; }
  void RemoveScheduleSignal(TRvsRecord*) override {}
  void ShowValidationSetup(const TRvsParams& params) override {
    Log << "validation setup " + VarToStr(params.Get(QStringLiteral("PARAMETER")));
  }
  void UpdateSecsValidationFlag(TRvsRecord*) override {}
  void FocusRow(int) override {}
  // IOrderPacketHost
  std::vector<TOrderPacketInfo> GetOrderPackets() override {
    // One packet is offered, and its name is the order type that EnumOrderTypes returns, so the
    // save command has a packet to choose for an order.
    return {{0, QStringLiteral("Limit"), QStringLiteral("Limit orders"), true, true}};
  }
  QStringList EnumOrderTypes(TRvsRecord*, const IRvsBrowser*) override {
    return {QStringLiteral("Limit")};
  }
  bool ExecuteHostAction(const QString&, TRvsRecord*) override { return false; }
  uint32_t BoardOrderMethods(const QString&) override { return 0; }
  void ShowPacketDialog(const std::vector<TOrderPacketInfo>&, int page) override {
    Log << QStringLiteral("packet dialog %1").arg(page);
  }
  bool ShowAcceptDialog(const TOrderPacketInfo& packet, const TPacketSelection& selection,
                        const TRvsParams& params) override {
    // Writes down the direction of the dialog (accepting or saving) and the two table parameters,
    // which shows what the command put into them.
    Log << QStringLiteral("accept %1 %2 %3 %4")
               .arg(packet.Name, selection.IsAccept ? "accepting" : "saving",
                    VarToStr(params.Get(QStringLiteral("$TableId"))),
                    VarToStr(params.Get(QStringLiteral("$TableName"))));
    return false;
  }
  // ITableExportHost
  bool RunSaveDialog(const QString&, const QString& filter, QString& fileName,
                     int& filterIndex) override {
    // A dialog filter alternates description and mask, separated by bars, so n entries hold 2n - 1
    // bars. Nine bars give (9 + 1) / 2 = 5 entries.
    Log << QStringLiteral("save dialog of %1 entries").arg((filter.count(u'|') + 1) / 2);
    // The name and the filter index are the dialog's results. efText selects the format whose
    // first line the export test reads as tab-separated column names.
    fileName = ExportFile;
    filterIndex = efText;
    return true;
  }
  // IMainFormTableServices
  bool SingleLocalSecurity(const IRvsBrowser*) override { return false; }
  bool EventsNeedConfirmation() override { return false; }
  bool ValidationReadOnly() override { return false; }
  bool DisplayActive() override { return Display; }
  bool ShowsSecuritiesTable(const IRvsBrowser*) override { return true; }
  void PrepareEventTime(TRvsParams&) override {}
  void ShowTimeSetDialog(const TRvsParams&, const QString&) override {}
  TDateTime SystemTime() override { return TDateTime(); }
  // Takes the view and the code from the browser it is given, which must not be null. The view
  // itself may be null, as TViewlessBrowser returns it.
  TExportSource ExportSource(const IRvsBrowser* browser) override {
    TExportSource source;
    source.View = browser->GetDataSet();
    source.ActionCode = browser->GetContext()->GetCode();
    source.Caption = QStringLiteral("Events");
    return source;
  }
  TExportSettings ExportSettings() override { return {}; }

  QStringList Log;
  QString ExportFile;
  // A display (a chart, say) is the active child window when no browser is.
  bool Display = true;
};

// A browser whose window has no view yet.
class TViewlessBrowser : public TFakeBrowser {
 public:
  using TFakeBrowser::TFakeBrowser;
  TRvsView* GetDataSet() const override { return nullptr; }
};

// Two rows, both with status "A", under the column names the export test expects as headings. The
// browsers get a bare pointer to the table, so the tests declare the table first and it outlives
// them.
std::unique_ptr<TRvsTable> Events() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("TRADETIME"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("STATUS"), dtString)->SetLength(1);
  table->Insert({1, QStringLiteral("A")});
  table->Insert({2, QStringLiteral("A")});
  return table;
}

class BaseMainFormTableCommandsTest : public ::testing::Test {
 protected:
  // Default edition and environment values are enough, as tests with this fixture never connect.
  BaseMainFormTableCommandsTest()
      : fMain(fUi, TMainEditionConfig{}, TConnectEnvironment{}, core_test::LibraryFolder()) {}

  TCustomAction* Action(const char* name) const {
    return fMain.ActionCatalogue()->FindAction(QString::fromLatin1(name));
  }

  // Declared before the main window, so the fake cursor service is in place while the window is
  // built and until it is destroyed. The UI comes before the window for the same reason, as the
  // window's constructor takes it.
  tt_test::ServiceScope<ICursorService> fCursors{SetCursorService, new tt_test::TFakeCursorService};
  tt_test::FakeMainWindowUi fUi;
  TBrowsingMain fMain;
  TServices fServices;
};

} // namespace

TEST_F(BaseMainFormTableCommandsTest, WithoutServicesTheCommandsStayOff) {
  fMain.initialize();
  // The main window installs its own services over the desktop; taken away, nothing runs.
  ASSERT_NE(MainFormTableCommands(), nullptr);
  EXPECT_NE(MainFormTableCommands()->Services(), nullptr);
  MainFormTableCommands()->SetServices(nullptr);
  auto table = Events();
  TFakeBrowser browser(table.get(), QStringLiteral("TradeTime"));
  // Two selected rows are enough to enable AdminTimeReset once services are there, as the next
  // test shows. Here the missing services are what keeps it off.
  browser.Select({0, 1});
  fMain.Browser = &browser;
  for (const char* name : {"AdminTimeReset", "AdminTimeEdit", "ValidationDelete", "ScheduleModify",
                           "ExportToFile", "AdminTimeChangeTime"}) {
    TCustomAction* action = Action(name);
    ASSERT_NE(action, nullptr) << name;
    // The state is read after Update(), which runs the action's update handler; without it the
    // flags would not reflect the changed services.
    action->Update();
    EXPECT_FALSE(action->Enabled()) << name;
  }
  // Executing an action that is off reports false rather than running its handler.
  EXPECT_FALSE(Action("AdminTimeReset")->Execute());
}

TEST_F(BaseMainFormTableCommandsTest, TheCatalogueActionsFollowTheActiveBrowser) {
  fMain.initialize();
  ASSERT_NE(MainFormTableCommands(), nullptr);
  // Replaces the services that initialize() installed, so the commands ask the fake from here on.
  MainFormTableCommands()->SetServices(&fServices);
  auto table = Events();
  TFakeBrowser browser(table.get(), QStringLiteral("TradeTime"));
  fMain.Browser = &browser;

  // A current row without a selection is enough for the edit command.
  browser.Current = browser.Row(0);
  Action("AdminTimeEdit")->Update();
  EXPECT_TRUE(Action("AdminTimeEdit")->Enabled());
  Action("AdminTimeConfirm")->Update();
  EXPECT_FALSE(Action("AdminTimeConfirm")->Visible());
  Action("ValidationDelete")->Update();
  EXPECT_FALSE(Action("ValidationDelete")->Enabled());
  Action("ScheduleAppend")->Update();
  // Stays off over the time events although HasScheduleTable() answers true: having a schedule
  // table is not enough.
  EXPECT_FALSE(Action("ScheduleAppend")->Enabled());
  // Disconnected and not offline: the export is not offered.
  Action("ExportToFile")->Update();
  EXPECT_FALSE(Action("ExportToFile")->Visible());

  // Two events: the plural question through the services, one multiple run.
  browser.Select({0, 1});
  Action("AdminTimeReset")->Update();
  // Resetting takes several rows at once, whereas editing, enabled a moment ago for one row, goes
  // off with two selected.
  EXPECT_TRUE(Action("AdminTimeReset")->Enabled());
  Action("AdminTimeEdit")->Update();
  EXPECT_FALSE(Action("AdminTimeEdit")->Enabled());
  const TMainFormHandlers handlers = BaseMainFormHandlers(fMain);
  // Set again after the handlers are built, so that the call below meets the fake on whatever
  // object MainFormTableCommands() returns by then.
  MainFormTableCommands()->SetServices(&fServices);
  handlers.Execute[QStringLiteral("AdminTimeResetExecute")](Action("AdminTimeReset"),
                                                            browser.Context);
  // The whole log is compared, so a separate run for each row or a second question would fail
  // here. The question carries the number of selected rows.
  EXPECT_EQ(fServices.Log, (QStringList{"confirm delete 2 time events OPR_TIME_RESET",
                                        "multiple OPR_TIME_RESET x2"}));
}

TEST_F(BaseMainFormTableCommandsTest, ExportPacketsAndValidationSetupRunThroughTheServices) {
  fMain.initialize();
  const TMainFormHandlers handlers = BaseMainFormHandlers(fMain);
  MainFormTableCommands()->SetServices(&fServices);
  QTemporaryDir dir;
  fServices.ExportFile = dir.filePath(QStringLiteral("events.txt"));
  auto table = Events();
  TFakeBrowser browser(table.get(), QStringLiteral("TradeTime"));
  fMain.Browser = &browser;

  // The handler is called directly. Going through the action would not do, because its update
  // hides it while the window is disconnected.
  handlers.Execute[QStringLiteral("ExportToFileExecute")](Action("ExportToFile"), {});
  QFile file(fServices.ExportFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("ID\tSTATUS\n"));
  // value() gives an empty string when the log is shorter, so a missing entry fails the comparison
  // instead of ending the test run.
  EXPECT_EQ(fServices.Log.value(0), QStringLiteral("save dialog of 5 entries"));

  // Events are no orders: the command ends with the engine's not-found error.
  browser.Select({1});
  // The failed command must not reach the accept dialog. The log still has one entry afterwards,
  // which is why the order's entry is expected at index 1.
  EXPECT_ANY_THROW(handlers.Execute[QStringLiteral("MakeAPacket")](Action("SaveToPacket"), {}));
  TRvsTable orders(QStringLiteral("ORDERS"));
  orders.Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
  orders.Columns()->Add(QStringLiteral("BUYSELL"), dtString)->SetLength(1);
  orders.Insert({7, QStringLiteral("B")});
  TFakeBrowser ordersBrowser(&orders, QStringLiteral("Orders"));
  ordersBrowser.Select({0});
  fMain.Browser = &ordersBrowser;
  handlers.Execute[QStringLiteral("MakeAPacket")](Action("SaveToPacket"), {});
  // The selection is one for saving, not accepting, and both the table's id and its name are
  // ORDERS.
  EXPECT_EQ(fServices.Log.value(1), QStringLiteral("accept Limit saving ORDERS ORDERS"));

  handlers.Execute[QStringLiteral("ValidationSetupExecute")](Action("ValidationSetup"), {});
  // No validation row is selected, the active browser shows orders, and the setup still opens with
  // PRICE as its parameter.
  EXPECT_EQ(fServices.Log.value(2), QStringLiteral("validation setup PRICE"));
}

namespace {

// For tests that need a real session. The main window is local to the test, so it is gone before
// the services and the UI of the fixture.
class TableCommandsOnlineTest : public tt_test::MainFormExchangeTest {
 protected:
  TableCommandsOnlineTest() : MainFormExchangeTest("table-commands-online") {}
  tt_test::ServiceScope<ICursorService> fCursors{SetCursorService, new tt_test::TFakeCursorService};
  tt_test::FakeMainWindowUi fUi;
  TServices fServices;
};

} // namespace

// The export's update handler reads the window as the general commands' rule does: the
// catalogue action shows what ExportToFileUpdate makes of the same state, online and after
// the logout.
TEST_F(TableCommandsOnlineTest, TheExportFollowsTheGeneralRule) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  TBrowsingMain main(fUi, fEdition, fEnv, core_test::LibraryFolder());
  main.SetConnection(&fProfile);
  main.Settings().ConfirmQuit = false;
  main.initialize();
  TCustomAction* exportToFile = main.ActionCatalogue()->FindAction(QStringLiteral("ExportToFile"));
  ASSERT_NE(exportToFile, nullptr);
  ASSERT_TRUE(OpenSession(main, fUi, QStringLiteral("MU0001"), QStringLiteral("demo1")))
      << fUi.events.join(u',').toStdString();

  auto table = Events();
  TFakeBrowser browser(table.get(), QStringLiteral("TradeTime"));
  // Shares the table with the first browser, so the missing view is the one difference between the
  // two cases.
  TViewlessBrowser viewless(table.get(), QStringLiteral("TradeTime"));
  // What the active child window is: no browser, a browser with its view, or a browser without
  // one. A display such as a chart is wNone together with the display flag.
  enum TWindow { wNone, wBrowser, wViewless };
  struct Case {
    const char* what;
    bool services;
    TWindow window;
    bool display;
    // Visible first, then enabled, for the online state. After the logout both are expected to be
    // false in each case.
    TActionView expected;
  };
  const Case cases[] = {
      {"no services", false, wBrowser, true, {true, false}},
      {"a browser with its view", true, wBrowser, false, {true, true}},
      {"a browser without a view", true, wViewless, true, {true, false}},
      {"a chart", true, wNone, true, {true, true}},
      {"no display", true, wNone, false, {true, false}},
  };
  // Puts the window into the state of a case, describes the same state in a snapshot for the rule,
  // and compares the two results.
  const auto check = [&](const Case& c, bool online) {
    SCOPED_TRACE(::testing::Message() << c.what << (online ? ", online" : ", logged out"));
    MainFormTableCommands()->SetServices(c.services ? &fServices : nullptr);
    fServices.Display = c.display;
    main.Browser = c.window == wBrowser ? &browser : c.window == wViewless ? &viewless : nullptr;
    TMainCommandSnapshot s;
    s.State = online ? mcsConnected : mcsDisconnected;
    s.InitState = online ? isInitialized : isNone;
    // Without services the window cannot be asked, so the three display flags are false whatever
    // window is active. For the chart, DisplayActive is true and DisplayIsBrowser false, which
    // enables the export. The browser without a view has both true but BrowserHasView false, which
    // disables it.
    s.DisplayActive = c.services && (c.window != wNone || c.display);
    s.DisplayIsBrowser = c.services && c.window != wNone;
    s.BrowserHasView = c.services && c.window == wBrowser;
    const TActionView rule = ExportToFileUpdate(s);
    // The rule is held against the table first; otherwise the action and the rule could agree on a
    // wrong answer.
    EXPECT_EQ(rule, (online ? c.expected : TActionView{false, false}));
    exportToFile->Update();
    EXPECT_EQ(exportToFile->Visible(), rule.Visible);
    EXPECT_EQ(exportToFile->Enabled(), rule.Enabled);
  };
  ASSERT_NE(MainFormTableCommands(), nullptr);
  for (const Case& c : cases)
    check(c, true);

  // No browser is active while the session closes; check() sets the pointer anew for each case.
  main.Browser = nullptr;
  main.Disconnect();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return main.ConnectionState() == mcsDisconnected; }, 8000));
  // The last case has no browser, so main.Browser ends up null. That matters because both browsers
  // are declared after the main window and are destroyed before it.
  for (const Case& c : cases)
    check(c, false);
  // The last case leaves the fake services installed, so they are taken out before the window and
  // the fixture go.
  MainFormTableCommands()->SetServices(nullptr);
}
