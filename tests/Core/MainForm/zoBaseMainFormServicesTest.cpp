// The main window's services to the feature modules, logged on to the local exchange's
// currency market: host actions carried to a listening module by the bus (with parameters or
// a record, and the enabling question), and the presence checks of actions against the
// session's tables, columns and transactions.

#include "Core/MainForm/zoBaseMainFormServices.h"

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// Registered during static initialisation, so it is in place before the tests run. Google Test
// owns the environment, and the variable exists only to make the call happen at this point.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QString S(const char* text) {
  return QString::fromLatin1(text);
}

// A feature module that runs "ShowAlerts" and says it may run while Enabled is set.
class TAlertsModule : public IBroadcastListener {
 public:
  // The broadcast travels by reference, so SetHandled is how the module's answer gets back to the
  // one who asked.
  void HandleBroadcast(TBroadcast& broadcast) override {
    if (auto* execute = dynamic_cast<TExecuteActionBroadcast*>(&broadcast)) {
      // Logged before the name is checked, so a command this module does not run still shows that
      // it was delivered.
      Commands << execute->Command();
      // Both pointers are replaced at every command, null included. The tests use them only to
      // compare addresses.
      Params = execute->Params();
      Row = execute->Row();
      if (execute->Command() == S("ShowAlerts"))
        execute->SetHandled(true);
    } else if (auto* enabled = dynamic_cast<TActionEnabledBroadcast*>(&broadcast)) {
      if (enabled->Command() == S("ShowAlerts"))
        enabled->SetHandled(Enabled);
    }
  }
  QString GetListenerName() const override { return S("TmdlAlerts"); }

  QStringList Commands;
  TRvsParams* Params = nullptr;
  TRvsRecord* Row = nullptr;
  bool Enabled = true;
};

// A desktop window and a form outside the desktop that follow the settings.
class TSettingsWindow : public TBaseChild {
 public:
  // Only a reference to the class description is kept, so the description must outlive the window.
  TSettingsWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }
  void SettingsChanged() override { ++Told; }
  int Told = 0;

 private:
  const TBaseChildClass& fClass;
};

// Does not belong to the desktop's windows. The main window reaches it through the top-level forms
// that the fake UI lists.
class TSettingsForm : public QObject, public ISettingsObserver {
 public:
  void SettingsChanged() override { ++Told; }
  int Told = 0;
};

// A global, because every window made from it refers back to it. Create is still empty here and is
// filled by the fixture's constructor.
TBaseChildClass gSettingsWindow = [] {
  TBaseChildClass clazz;
  clazz.LayoutName = QStringLiteral("Table");
  return clazz;
}();

class BaseMainFormServicesTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormServicesTest() : MainFormExchangeTest("base-main-form-services") {
    // Runs for each test, since Google Test builds a new fixture object every time.
    gSettingsWindow.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TSettingsWindow>(manager, gSettingsWindow);
    };
  }
  ~BaseMainFormServicesTest() override {
    // The main window goes first, while the child factories, the fake UI and the simulated
    // exchange still exist.
    fMain.reset();
    ClearChildFactories();
  }

  // The assertions below leave only this function when they fail. Callers therefore wrap it in
  // ASSERT_NO_FATAL_FAILURE, or they would go on with a half-opened session.
  void LogOn() {
    UseExchange(fSim);
    fMain = std::make_unique<TfmBaseMain>(fUi, fEdition, fEnv, LibraryFolder());
    // The profile is set before initialize, and the session is opened only after it. The exchange
    // simulator has to be in use before all of that.
    fMain->SetConnection(&fProfile);
    fMain->Settings().ConfirmQuit = false;
    fMain->initialize();
    RvsStores()->Add(fMain->MainStore());
    // The answer to the board question is stored before the session opens, because the fake UI has
    // no user to ask.
    fUi.boardChoices.push_back(QStringList{S("CETS"), S("CNGD")});
    ASSERT_TRUE(OpenSession(*fMain, fUi, S("MU0001"), S("demo1")))
        << fUi.errors.join(u'\n').toStdString();
    // An opened session is not yet a started client: the remaining start-up steps are carried out
    // while events are pumped.
    ASSERT_TRUE(PumpUntil([&] { return fMain->InitState() == isInitialized; }));
    // The rows arrive later, so the function waits for them. A test that takes the first security
    // relies on at least one being there.
    fMain->Ulso()->LoadTable(S("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    ASSERT_TRUE(PumpUntil(
        [&] {
          // The table may not exist yet on the first rounds, hence the null check before its
          // records are counted.
          TRvsTable* secs = fMain->MainStore()->FindTable(S("SECURITIES"));
          return secs && secs->Records()->Count() > 0;
        },
        8000));
  }

  tt_test::ExchangeSim fSim;
  tt_test::FakeMainWindowUi fUi;
  std::unique_ptr<TfmBaseMain> fMain;
};

TEST_F(BaseMainFormServicesTest, HostActionsReachTheModulesThroughTheBus) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  TAlertsModule module;
  // The bus gets the address of a local object. It has to be withdrawn before the test ends,
  // because the module is destroyed before the fixture's window.
  fMain->BroadcastManager()->RegisterListener(&module);

  TRvsParams params;
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  EXPECT_TRUE(ExecuteHostAction(*fMain, S("ShowAlerts"), &params));
  // The address is the same, so the module gets the caller's own parameter set and not a copy.
  EXPECT_EQ(module.Params, &params);
  EXPECT_EQ(module.Row, nullptr);
  // The command does reach the module, as the list of commands below shows. The result is false
  // because nobody marked it as handled.
  EXPECT_FALSE(ExecuteHostAction(*fMain, S("ShowNews"), &params)) << "no module runs it";

  // Over a record, also as the order packets ask through the window services.
  TRvsRecord* row = fMain->MainStore()->FindTable(S("SECURITIES"))->Records()->Records(0);
  TMainFormWindowServices services(*fMain);
  EXPECT_TRUE(services.ExecuteHostAction(S("ShowAlerts"), row));
  EXPECT_EQ(module.Row, row);
  // A command carries either parameters or a record: the pointer left by the earlier call has been
  // replaced by null.
  EXPECT_EQ(module.Params, nullptr);
  EXPECT_EQ(module.Commands, (QStringList{S("ShowAlerts"), S("ShowNews"), S("ShowAlerts")}));

  EXPECT_TRUE(HostActionEnabled(*fMain, S("ShowAlerts")));
  // The answer is asked for anew each time, so a change in the module shows at once with nothing
  // to refresh.
  module.Enabled = false;
  EXPECT_FALSE(HostActionEnabled(*fMain, S("ShowAlerts")));
  EXPECT_FALSE(HostActionEnabled(*fMain, S("ShowNews")));

  fMain->BroadcastManager()->WithdrawListener(&module);
  EXPECT_FALSE(ExecuteHostAction(*fMain, S("ShowAlerts"), &params)) << "nobody listens";
}

TEST_F(BaseMainFormServicesTest, PresenceFollowsTheSessionsTablesColumnsAndTransactions) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  // The session must offer ORDER, or the cases below that expect an action to be present would
  // fail for the wrong reason.
  ASSERT_NE(fMain->Ulso()->FindTransaction(S("ORDER")), nullptr);
  TComponent module;
  const auto browse = [&](const char* name, const char* table) {
    auto* action = new TRvsBrowseAction(&module);
    action->SetName(S(name));
    action->SetTable(S(table));
    // Actions start with a real market. A case that ends with mktNone therefore proves that the
    // check withdrew the action.
    action->SetMarket(mktCurrency);
    return action;
  };
  // With the dialog option the transaction field holds the name of a dialog class instead of a
  // transaction.
  const auto execute = [&](const char* name, const char* transaction, bool dialog) {
    auto* action = new TRvsExecuteAction(&module);
    action->SetName(S(name));
    action->SetTransaction(S(transaction));
    if (dialog)
      action->SetOptions(TRvsExecuteOptions{eoDialog});
    action->SetMarket(mktCurrency);
    return action;
  };
  // The check returns nothing the test could read; an absent action is known by its market being
  // set to mktNone.
  const auto present = [](const TRvsContextAction* action) { return action->Market() != mktNone; };
  // Dialog classes registered under the names their actions give, each with its transaction.
  struct TDialog : TTransactionDialogClass {
    TDialog(const char* name, const char* transaction) : fName(name), fTransaction(transaction) {}
    QString ClassName() const override { return fName; }
    QString TransactionName() const override { return fTransaction; }
    int Show(TRvsStore*, const TRvsParams&, const QString&) override { return 0; }
    QString fName, fTransaction;
  };
  const std::pair<const char*, const char*> dialogs[] = {
      {"TdlgTestOrder", "ORDER"}, {"TdlgTestNope", "NO_SUCH_TRANS"}, {"TdlgTestPlain", ""}};
  for (const auto& [name, transaction] : dialogs)
    RegisterClass(std::make_shared<TDialog>(name, transaction));
  // Class registration is global and would reach into later tests. The guard removes the names on
  // every way out, also when an assertion returns early.
  const auto unregister = qScopeGuard([&] {
    for (const auto& dialog : dialogs)
      UnregisterClass(S(dialog.first));
  });

  // Flag is the caller's own condition and Present the expected outcome. A flag that is off wins
  // even over a table or transaction that exists.
  struct TCase {
    const char* Name;
    TRvsContextAction* Action;
    bool Flag;
    bool Present;
  };
  // A dialog name is first resolved to its class: TdlgTestNope leads to NO_SUCH_TRANS, which the
  // session does not offer, so the action goes. TdlgNoSuchDialog has no registered class and thus
  // no transaction to look up, so the action stays.
  const TCase cases[] = {
      {"a loaded table", browse("Secs", "SECURITIES"), true, true},
      {"a table the store lacks", browse("Nothing", "NO_SUCH_TABLE"), true, false},
      {"a loaded table, flag off", browse("SecsOff", "SECURITIES"), false, false},
      {"an offered transaction", execute("Order", "ORDER", false), true, true},
      {"a transaction not offered", execute("Nope", "NO_SUCH_TRANS", false), true, false},
      {"a dialog of its own", execute("OrderDlg", "TdlgNoSuchDialog", true), true, true},
      {"a dialog class that sends an offered transaction",
       execute("OrderByDialog", "TdlgTestOrder", true), true, true},
      {"a dialog class that sends a transaction not offered",
       execute("NopeByDialog", "TdlgTestNope", true), true, false},
      {"a dialog class that sends no transaction of its own",
       execute("PlainDialog", "TdlgTestPlain", true), true, true},
      {"an offered transaction, flag off", execute("OrderOff", "ORDER", false), false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CheckActionPresence(*fMain, c.Action, c.Flag);
    EXPECT_EQ(present(c.Action), c.Present);
  }
  // A simple action takes the flag as it stands, both ways.
  auto* simple = new TRvsSimpleAction(&module);
  simple->SetName(S("Simple"));
  simple->SetMarket(mktCurrency);
  CheckActionPresence(*fMain, simple, false);
  EXPECT_FALSE(present(simple));
  // The order is deliberate: after being withdrawn, the action must come back, so the check
  // restores a market as well as removing it.
  CheckActionPresence(*fMain, simple, true);
  EXPECT_TRUE(present(simple));

  // By columns: every listed column must be in the action's table.
  struct TFieldCase {
    const char* Name;
    TRvsContextAction* Action;
    QStringList Fields;
    bool Present;
  };
  // One action is shared by three rows that expect present, absent and present again, so the last
  // of them also covers the return of a withdrawn action.
  TRvsBrowseAction* secs = browse("SecsByFields", "SECURITIES");
  const TFieldCase fieldCases[] = {
      {"columns it has", secs, {S("SECBOARD"), S("SECCODE")}, true},
      {"one column it lacks", secs, {S("SECCODE"), S("NO_SUCH_COLUMN")}, false},
      {"no column asked", secs, {}, true},
      {"a table the store lacks", browse("NothingByFields", "NO_SUCH_TABLE"), {}, false},
      {"not a table action", simple, {}, false},
  };
  // The simple action comes in as present from the check above, so its false result is the work of
  // the column check, which needs an action with a table.
  for (const TFieldCase& c : fieldCases) {
    SCOPED_TRACE(c.Name);
    CheckActionPresence(*fMain, c.Action, c.Fields);
    EXPECT_EQ(present(c.Action), c.Present);
  }
  // A null action is accepted and ignored.
  EXPECT_NO_THROW(CheckActionPresence(*fMain, nullptr, true));
}

// Changed settings reach the modules, the desktop's windows and the forms outside it.
TEST_F(BaseMainFormServicesTest, ChangedSettingsReachWindowsAndForms) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  struct TListener : IBroadcastListener {
    // Notes the reason of every broadcast, also those unrelated to settings, so the test counts
    // one reason and does not look at the length of the list.
    void HandleBroadcast(TBroadcast& broadcast) override { Reasons.push_back(broadcast.Reason()); }
    QString GetListenerName() const override { return S("TmdlListener"); }
    std::vector<TBroadcastingReason> Reasons;
  } module;
  fMain->BroadcastManager()->RegisterListener(&module);
  // The desktop creates the window through the Create function of the class, and the cast makes
  // its counter readable.
  auto* window = dynamic_cast<TSettingsWindow*>(
      fMain->MDIManager()->AppendChild(&gSettingsWindow, {}, TXmlNode(), true));
  ASSERT_NE(window, nullptr);
  window->Display();
  TSettingsForm form;
  // The form is a local object, so the list is cleared again before the test ends and the fake UI
  // keeps no pointer to it.
  fUi.topLevelForms = {&form};
  fMain->NotifySettingsChanged();
  EXPECT_EQ(std::count(module.Reasons.begin(), module.Reasons.end(), irSettingsChanged), 1);
  EXPECT_EQ(window->Told, 1);
  EXPECT_EQ(form.Told, 1);
  fUi.topLevelForms.clear();
  fMain->BroadcastManager()->WithdrawListener(&module);
}

// The dialogs' side colours come from the entry scheme the catalogue describes.
TEST_F(BaseMainFormServicesTest, EntryColorsAreTheSchemesBuyAndSellEntries) {
  // Uses a window of its own without logging on: the colours come from the catalogue and need no
  // session.
  TfmBaseMain main(fUi, fEdition, fEnv, LibraryFolder());
  main.initialize();
  // Differs from both entry colours, so a result equal to it can only be the default.
  const uint32_t fallback = 0xFF123456;
  struct TCase {
    char Side;
    const char* Entry; // null: none
    uint32_t Color;
  };
  // The side letter is matched by case: 'B' finds the Buy entry, while 'b' is as unknown as 'X'
  // and gives the fallback.
  for (const TCase& c : {TCase{'B', "Buy", 0xFFD3F1D3}, TCase{'S', "Sell", 0xFFF9CCCC},
                         TCase{'X', nullptr, fallback}, TCase{'b', nullptr, fallback}}) {
    SCOPED_TRACE(c.Side);
    const TTarvoCustomColors* entry = GetEntryColors(main, QChar(c.Side));
    if (c.Entry) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->Name(), S(c.Entry));
    } else {
      EXPECT_EQ(entry, nullptr);
    }
    EXPECT_EQ(GetEntryColor(main, QChar(c.Side), fallback), c.Color);
  }
  // The renderers of buy and sell cells take the same colours while the window lives.
  const auto& provider = KqRenderServices().EntryColors;
  ASSERT_TRUE(provider);
  // Both start as kNoColor, so it can be seen which of them the provider sets. For 'S' it fills in
  // the background and leaves the text colour alone.
  TArgbColor background = kNoColor;
  TArgbColor text = kNoColor;
  EXPECT_TRUE(provider(u'S', background, text));
  EXPECT_EQ(background, 0xFFF9CCCCU);
  EXPECT_EQ(text, kNoColor);
  EXPECT_FALSE(provider(u'X', background, text));
  // An entry without a back colour of its own gives the default.
  TTarvoCustomColors* buy = main.ColorSchemes().EntryScheme()->Styles().Items().Find(S("Buy"));
  // Clears the marks of which colours the entry gives itself. The entry can still be found, but
  // its back colour no longer counts and the caller's fallback is returned.
  buy->SetSpecified(0);
  EXPECT_EQ(GetEntryColor(main, u'B', fallback), fallback);
}

TEST_F(BaseMainFormServicesTest, TheRenderersLoseTheColorsWithTheirWindow) {
  {
    // The inner block ends the window's life before the last check. The provider must be there
    // first, or its absence afterwards would prove nothing.
    TfmBaseMain main(fUi, fEdition, fEnv, LibraryFolder());
    main.initialize();
    EXPECT_TRUE(KqRenderServices().EntryColors);
  }
  EXPECT_FALSE(KqRenderServices().EntryColors) << "no renderer may reach a window gone";
}

} // namespace
