// The main window's value-set commands from its catalogue, logged on to the local exchange's
// currency market: hiding securities of a securities window (several boards, lists created in
// exclude mode), showing a found security again, the commands' states, switching the sets on
// and off with the windows told, and the data sets edited in the dialog registered by name
// (a recording dialog here) with its outcome written back or not.

#include "Core/MainForm/zoBaseMainFormValueSetCommands.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"

#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoUlso.h"
#include "Core/ValueSets/zoValueSetsEditorClass.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/Core/MainForm/TableCommandFakes.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QString S(const char* text) {
  return QString::fromLatin1(text);
}

// A table window's browser that fills the current record's board into a command's
// parameters, as a table window resolves "%SECBOARD".
class TBoardBrowser : public table_commands_test::TFakeBrowser {
 public:
  using TFakeBrowser::TFakeBrowser;
  void FillParams(TRvsParams* params) override {
    TRvsColumn* board =
        Current ? Current->Table()->Columns()->FindColumn(QStringLiteral("SECBOARD")) : nullptr;
    if (board)
      params->Put(QStringLiteral("BOARDID"), Current->GetDataC(board));
  }
};

// A table window over a table of the session, which observes the value sets.
class TSetsWindow : public TBaseChild, public IValueSetObserver {
 public:
  TSetsWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }
  IRvsDisplay* DisplayInterface() override { return Browser.get(); }
  void ValueSetChanged(bool enabled, const std::vector<TValueSetType>& kinds) override {
    ++Told;
    LastEnabled = enabled;
    LastKinds = kinds;
  }

  std::unique_ptr<TBoardBrowser> Browser;
  int Told = 0;
  bool LastEnabled = false;
  std::vector<TValueSetType> LastKinds;

 private:
  const TBaseChildClass& fClass;
};

// A form outside the desktop (a dialog) that observes the value sets.
class TSetsForm : public QObject, public IValueSetObserver {
 public:
  void ValueSetChanged(bool enabled, const std::vector<TValueSetType>& kinds) override {
    ++Told;
    LastKinds = kinds;
    (void)enabled;
    if (OnTold)
      OnTold();
  }
  int Told = 0;
  std::vector<TValueSetType> LastKinds;
  std::function<void()> OnTold;
};

TBaseChildClass gTable = [] {
  TBaseChildClass clazz;
  clazz.LayoutName = QStringLiteral("Table");
  return clazz;
}();

// The dialog as the registry hands it out: it records what it was given and, as a user
// would, changes its working copy and closes with OK or Cancel.
class TRecordingSetsDialog : public TValueSetsEditorClass {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgValueSets"); }
  void Edit(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
            const QString& boardId, IUlsoManager* manager, bool singleBoardMarket, QObject*,
            const TFinished& finished) const override {
    ++Shown;
    Store = store;
    ValueSet = valueSet;
    BoardId = boardId;
    Manager = manager;
    (void)singleBoardMarket;
    TValueSets working;
    working.CopyFrom(sets);
    working.ClearModified();
    if (Change)
      Change(working);
    finished(working, Accept);
  }
  mutable int Shown = 0;
  mutable TRvsStore* Store = nullptr;
  mutable QString ValueSet;
  mutable QString BoardId;
  mutable IUlsoManager* Manager = nullptr;
  std::function<void(TValueSets&)> Change;
  bool Accept = true;
};

class BaseMainFormValueSetCommandsTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormValueSetCommandsTest() : MainFormExchangeTest("base-main-form-value-set-commands") {
    gTable.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TSetsWindow>(manager, gTable);
    };
    fDialog = std::make_shared<TRecordingSetsDialog>();
    RegisterClass(fDialog);
  }
  ~BaseMainFormValueSetCommandsTest() override {
    UnregisterClass(QStringLiteral("TdlgValueSets"));
    fMain.reset();
    ClearChildFactories();
  }

  // Logs on as MU0001 with the securities and boards loaded.
  void LogOn() {
    UseExchange(fSim);
    fMain = std::make_unique<TfmBaseMain>(fUi, fEdition, fEnv, LibraryFolder());
    fMain->SetConnection(&fProfile);
    fMain->Settings().ConfirmQuit = false;
    fMain->initialize();
    // As the program's shell does: the table actions find the session's tables by the store.
    RvsStores()->Add(fMain->MainStore());
    fUi.boardChoices.push_back(QStringList{S("CETS"), S("CNGD")});
    ASSERT_TRUE(OpenSession(*fMain, fUi, S("MU0001"), S("demo1")))
        << fUi.errors.join(u'\n').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return fMain->InitState() == isInitialized; }));
    for (const char* table : {"SECURITIES", "BOARDS"})
      fMain->Ulso()->LoadTable(S(table), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    ASSERT_TRUE(PumpUntil([&] { return Rows("SECURITIES") > 2 && Rows("BOARDS") > 1; }));
  }
  int Rows(const char* table) {
    TRvsTable* found = fMain->Ulso()->FindRvsTable(S(table));
    return found ? found->Records()->Count() : -1;
  }
  // A window over the session's table, opened as the action `code` opens it, made active.
  TSetsWindow* Open(const char* table, const char* code) {
    return Open(fMain->Ulso()->FindRvsTable(S(table)), code);
  }
  TSetsWindow* Open(TRvsTable* table, const char* code) {
    auto* window =
        dynamic_cast<TSetsWindow*>(fMain->MDIManager()->AppendChild(&gTable, {}, TXmlNode(), true));
    if (!window)
      return nullptr;
    window->Browser = std::make_unique<TBoardBrowser>(table, S(code));
    window->Display();
    return window;
  }
  TCustomAction* Action(const char* name) { return fMain->ActionCatalogue()->FindAction(S(name)); }
  static QString Column(TRvsRecord* record, const char* name) {
    return VarToStr(record->GetDataC(record->Table()->Columns()->FindColumn(S(name)))).trimmed();
  }
  TValueSet& Securities() { return *fMain->ValueSets()->GetSet(vstSecs); }

  tt_test::ExchangeSim fSim;
  tt_test::FakeMainWindowUi fUi;
  std::shared_ptr<TRecordingSetsDialog> fDialog;
  tt_test::TFakeCursorService* fCursors = nullptr;
  tt_test::ServiceScope<ICursorService> fCursorScope{SetCursorService,
                                                     fCursors = new tt_test::TFakeCursorService};
  std::unique_ptr<TfmBaseMain> fMain;
};

// Every marked security is hidden under the list of its own board; boards without a list get
// one in exclude mode, so the other securities of those boards stay shown.
TEST_F(BaseMainFormValueSetCommandsTest, HidingMarkedSecuritiesExcludesEachOnItsBoard) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  // A small securities table: two securities on each of two boards.
  TRvsTable table{S("SECURITIES")};
  table.Columns()->Add(S("SECBOARD"), dtString)->SetLength(4);
  table.Columns()->Add(S("SECCODE"), dtString)->SetLength(12);
  for (const auto& [board, code] : {std::pair{"CETS", "USD000UTSTOM"},
                                    {"CETS", "EUR_RUB__TOM"},
                                    {"CNGD", "USD000TODTOM"},
                                    {"CNGD", "EUR000TODTOM"}})
    table.Insert({Variant(S(board)), Variant(S(code))});
  TSetsWindow* window = Open(&table, "Secs");
  ASSERT_NE(window, nullptr);
  TBoardBrowser& browser = *window->Browser;
  const std::vector<int> rows = {0, 2, 3};
  for (int row : rows)
    browser.Selection->Append(browser.Row(row));
  browser.Current = browser.Row(1);

  TCustomAction* hide = Action("ExcludeSecsFromValueSet");
  hide->Update();
  EXPECT_TRUE(hide->Visible());
  EXPECT_TRUE(hide->Enabled());
  const int told = window->Told;
  hide->Execute();
  // The hourglass showed while the marked rows were taken out, and has gone.
  EXPECT_EQ(fCursors->History(), (std::vector<TCursor>{crHourGlass, crDefault}));

  TValueSet& securities = Securities();
  for (int row : rows) {
    TRvsRecord* record = browser.Row(row);
    TValueList* list = securities.GetList(Column(record, "SECBOARD"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ExcludeMode());
    EXPECT_FALSE(list->Contains(Column(record, "SECCODE")));
  }
  EXPECT_EQ(securities.ListCount(), 2);
  // A security that was not marked stays a member.
  for (int i = 0; i < browser.GetDataSet()->Records()->Count(); ++i)
    if (std::find(rows.begin(), rows.end(), i) == rows.end()) {
      TRvsRecord* other = browser.Row(i);
      EXPECT_TRUE(securities.Contains(Column(other, "SECBOARD"), Column(other, "SECCODE")));
    }
  // The windows heard of the securities' change.
  EXPECT_EQ(window->Told, told + 1);
  EXPECT_NE(std::find(window->LastKinds.begin(), window->LastKinds.end(), vstSecs),
            window->LastKinds.end());

  // Without a current record the command is shown but disabled; in another table, hidden.
  browser.Current = nullptr;
  hide->Update();
  EXPECT_TRUE(hide->Visible());
  EXPECT_FALSE(hide->Enabled());
  ASSERT_NE(Open("BOARDS", "Boards"), nullptr);
  hide->Update();
  EXPECT_FALSE(hide->Visible());
}

// Hiding a security while the sets are off switches them on and tells every window; the
// notice says so until the user ticks its check box.
TEST_F(BaseMainFormValueSetCommandsTest, HidingWithTheSetsOffSwitchesThemOnWithANotice) {
  const QString folder = QString::fromStdString(fTemp.Path());
  SetSettingsManagerFactory([folder] {
    return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                QStringList{QStringLiteral("tradeterm")});
  });
  ASSERT_NO_FATAL_FAILURE(LogOn());
  auto* settings = dynamic_cast<TKQSettingsManager*>(SettingsManager());
  ASSERT_NE(settings, nullptr);
  TKQProfile* profile = settings->Profile();
  ASSERT_NE(profile, nullptr) << "the logon gave the settings their user";
  TRvsTable table{S("SECURITIES")};
  table.Columns()->Add(S("SECBOARD"), dtString)->SetLength(4);
  table.Columns()->Add(S("SECCODE"), dtString)->SetLength(12);
  table.Insert({Variant(S("CETS")), Variant(S("USD000UTSTOM"))});
  table.Insert({Variant(S("CETS")), Variant(S("EUR_RUB__TOM"))});
  TSetsWindow* window = Open(&table, "Secs");
  ASSERT_NE(window, nullptr);
  window->Browser->Current = window->Browser->Row(0);
  TCustomAction* hide = Action("ExcludeSecsFromValueSet");
  TCustomAction* use = Action("UseValueSets");
  const size_t cursors = fCursors->History().size();

  profile->UseValueSets = false;
  use->Update();
  EXPECT_FALSE(use->Checked());
  {
    tt_test::ScriptedTaskDialogs notices;
    notices.Answer(mrClose, S("Data Sets activated"), true);
    hide->Execute();
    ASSERT_EQ(notices.Questions().size(), 1u);
    const TTaskDialogRequest& notice = notices.Questions().front();
    EXPECT_EQ(notice.HelpContext, 20500);
    EXPECT_TRUE(notice.CheckBox);
    EXPECT_EQ(notice.Buttons, std::vector<int32_t>{mrClose});
  }
  EXPECT_TRUE(profile->UseValueSets);
  use->Update();
  EXPECT_TRUE(use->Checked());
  EXPECT_TRUE(window->LastEnabled);
  EXPECT_EQ(window->LastKinds, AllValueSetTypes());
  EXPECT_FALSE(Securities().Contains(S("CETS"), S("USD000UTSTOM")));
  EXPECT_EQ(fCursors->History().size(), cursors) << "the current row alone shows no hourglass";

  // The box was ticked: the next time the sets are switched on without a word.
  profile->UseValueSets = false;
  window->Browser->Current = window->Browser->Row(1);
  {
    tt_test::ScriptedTaskDialogs notices;
    hide->Execute();
    EXPECT_TRUE(notices.Questions().empty());
  }
  EXPECT_TRUE(profile->UseValueSets);
  EXPECT_FALSE(Securities().Contains(S("CETS"), S("EUR_RUB__TOM")));

  fMain.reset();
  FreeSettingsManager();
  SetSettingsManagerFactory({});
}

// Showing a found security again: its board's list takes it back; a board without a list is
// left as it is. Either way the securities window is opened.
TEST_F(BaseMainFormValueSetCommandsTest, ShowingAFoundSecurityIncludesItWhereItsBoardHasAList) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  TRvsTable* secs = fMain->Ulso()->FindRvsTable(S("SECURITIES"));
  TRvsRecord* first = secs->Records()->Records(0);
  const QString board = Column(first, "SECBOARD");
  const QString code = Column(first, "SECCODE");
  TValueList* list = Securities().NeedList(board);
  list->SetExcludeMode(true);
  list->Exclude(code);
  fMain->ValueSets()->ClearModified();

  RegisterFactory(gTable);
  // The found securities are shown through the search results' table; a securities row
  // stands for one here, as it has the same two columns.
  TSetsWindow* found = Open("SECURITIES", "FoundSecurities");
  ASSERT_NE(found, nullptr);
  TCustomAction* show = Action("IncludeSecsInValueSet");
  show->Update();
  EXPECT_FALSE(show->Visible()) << "the window does not show the search results' table";

  found->Browser->Current = first;
  const size_t before = fMain->MDIManager()->Frames().size();
  show->Execute();
  EXPECT_TRUE(Securities().Contains(board, code));
  EXPECT_GT(fMain->MDIManager()->Frames().size(), before) << "the securities window opens";
  fMain->MDIManager()->SelectFrame(found->Frame());

  // A board without a list: nothing changes in the set.
  Securities().SetList(board, nullptr);
  fMain->ValueSets()->ClearModified();
  show->Execute();
  EXPECT_EQ(Securities().ListCount(), 0);
  EXPECT_FALSE(fMain->ValueSets()->Modified());
}

// The dialog gets the session's sets, the main store, the facade and the board of a
// securities window; OK writes a changed copy back and the windows hear of it, Cancel keeps
// the session's sets as they were.
TEST_F(BaseMainFormValueSetCommandsTest, EditingTheDataSetsWritesBackWhatOkConfirms) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  TSetsWindow* window = Open("SECURITIES", "Secs");
  ASSERT_NE(window, nullptr);
  TRvsRecord* record = window->Browser->Row(0);
  window->Browser->Current = record;
  const QString board = Column(record, "SECBOARD");
  const QString code = Column(record, "SECCODE");
  fDialog->Change = [&](TValueSets& working) {
    working.GetSet(vstSecs)->NeedList(board)->Include(code);
  };
  TRvsSimpleAction* edit = dynamic_cast<TRvsSimpleAction*>(Action("EditValueSets"));
  ASSERT_NE(edit, nullptr);

  fDialog->Accept = false;
  edit->Execute();
  ASSERT_EQ(fDialog->Shown, 1);
  EXPECT_EQ(fDialog->BoardId, board);
  EXPECT_EQ(fDialog->Store, fMain->MainStore());
  EXPECT_EQ(fDialog->Manager, fMain->Ulso());
  EXPECT_EQ(Securities().ListCount(), 0) << "Cancel writes nothing back";

  fDialog->Accept = true;
  const int told = window->Told;
  edit->Execute();
  ASSERT_EQ(fDialog->Shown, 2);
  ASSERT_NE(Securities().GetList(board), nullptr);
  EXPECT_TRUE(Securities().GetList(board)->Contains(code));
  EXPECT_EQ(window->Told, told + 1);

  // An unchanged copy writes nothing back and tells nobody.
  fDialog->Change = {};
  edit->Execute();
  EXPECT_EQ(window->Told, told + 1);
}

// Outside a securities or boards window the dialog opens without a board.
TEST_F(BaseMainFormValueSetCommandsTest, EditingFromAnotherWindowPreselectsNoBoard) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  TSetsWindow* secs = Open("SECURITIES", "Secs");
  ASSERT_NE(secs, nullptr);
  secs->Browser->Current = secs->Browser->Row(0);
  TRvsSimpleAction* edit = dynamic_cast<TRvsSimpleAction*>(Action("EditValueSets"));
  ASSERT_NE(edit, nullptr);
  edit->Execute();
  EXPECT_EQ(fDialog->BoardId, Column(secs->Browser->Row(0), "SECBOARD"));

  TRvsTable fOrders{S("ORDERS")};
  fOrders.Columns()->Add(S("SECBOARD"), dtString)->SetLength(4);
  fOrders.Insert({Variant(S("CETS"))});
  auto* other =
      dynamic_cast<TSetsWindow*>(fMain->MDIManager()->AppendChild(&gTable, {}, TXmlNode(), true));
  ASSERT_NE(other, nullptr);
  other->Browser = std::make_unique<TBoardBrowser>(&fOrders, S("Orders"));
  other->Browser->Current = other->Browser->Row(0);
  other->Display();
  edit->Execute();
  EXPECT_EQ(fDialog->BoardId, QString());
  fMain->MDIManager()->Empty();
}

// A registered class of another family under the dialog's name is refused.
TEST_F(BaseMainFormValueSetCommandsTest, ADialogOfAnotherFamilyIsRefused) {
  class TOther : public TRegisteredClass {
   public:
    QString ClassName() const override { return QStringLiteral("TdlgValueSets"); }
  };
  ASSERT_NO_FATAL_FAILURE(LogOn());
  RegisterClass(std::make_shared<TOther>());
  EXPECT_THROW(Action("EditValueSets")->Execute(), EAssertionFailed);
  UnregisterClass(S("TdlgValueSets"));
  EXPECT_THROW(Action("EditValueSets")->Execute(), EClassNotFound);
}

// Switching the sets tells every window, of every kind, and the command follows the session.
TEST_F(BaseMainFormValueSetCommandsTest, UseValueSetsTellsEveryWindowOfEveryKind) {
  TCustomAction* use = nullptr;
  {
    auto offline = std::make_unique<TfmBaseMain>(fUi, fEdition, fEnv, LibraryFolder());
    offline->initialize();
    use = offline->ActionCatalogue()->FindAction(S("UseValueSets"));
    use->Update();
    EXPECT_FALSE(use->Visible()) << "not connected";
  }
  ASSERT_NO_FATAL_FAILURE(LogOn());
  use = Action("UseValueSets");
  use->Update();
  EXPECT_TRUE(use->Visible());
  EXPECT_TRUE(use->Enabled());
  EXPECT_TRUE(use->Checked()) << "without a profile the sets are used";
  TSetsWindow* window = Open("SECURITIES", "Secs");
  ASSERT_NE(window, nullptr);
  // Forms outside the desktop hear too; one closed by an earlier listener is passed over.
  TSetsForm dialog;
  auto* closing = new TSetsForm;
  dialog.OnTold = [&] { delete closing; };
  fUi.topLevelForms = {&dialog, closing};
  use->Execute();
  EXPECT_EQ(window->Told, 1);
  EXPECT_EQ(window->LastKinds, AllValueSetTypes());
  EXPECT_EQ(dialog.Told, 1);
  EXPECT_EQ(dialog.LastKinds, AllValueSetTypes());
  fUi.topLevelForms.clear();
}

// The record filters: boards (and markets) pass on their status; the finder and the search
// results hide what the securities set leaves out only while the data sets are read-only.
TEST_F(BaseMainFormValueSetCommandsTest, TheRecordFiltersFollowStatusAndReadOnlySets) {
  const QString folder = QString::fromStdString(fTemp.Path());
  SetSettingsManagerFactory([folder] {
    return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                QStringList{QStringLiteral("tradeterm")});
  });
  fMain = std::make_unique<TfmBaseMain>(fUi, fEdition, fEnv, LibraryFolder());
  fMain->initialize();

  TRvsTable boards{S("BOARDS")};
  boards.Columns()->Add(S("BOARDID"), dtString)->SetLength(4);
  boards.Columns()->Add(S("SYS_USERSTATUS"), dtBoolean);
  boards.Insert({Variant(S("CETS")), Variant(true)});
  boards.Insert({Variant(S("CNGD")), Variant(false)});
  boards.Insert({Variant(S("TRAN")), Variant::Null()});
  for (TRvsAccept* filter : {fMain->BoardsFilter(), fMain->MarketFilter()}) {
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->Accept(nullptr, boards.Records()->Records(0)));
    EXPECT_FALSE(filter->Accept(nullptr, boards.Records()->Records(1)));
    EXPECT_FALSE(filter->Accept(nullptr, boards.Records()->Records(2))) << "a null status";
  }

  TRvsTable found{S("SYS_SEARCHRESULTS")};
  found.Columns()->Add(S("SECBOARD"), dtString)->SetLength(4);
  found.Columns()->Add(S("SECCODE"), dtString)->SetLength(12);
  for (const auto& [board, code] :
       {std::pair{"CETS", "USD000UTSTOM"}, {"CETS", "EUR_RUB__TOM"}, {"CNGD", "EUR_RUB__TOM"}})
    found.Insert({Variant(S(board)), Variant(S(code))});
  TRvsRecord* usd = found.Records()->Records(0);
  TRvsRecord* eur = found.Records()->Records(1);
  TRvsRecord* eurElsewhere = found.Records()->Records(2);
  TRvsAccept* finder = fMain->FinderGlobalFilter();
  TRvsAccept* search = fMain->SearchGlobalFilter();
  // Without a securities set everything passes.
  ASSERT_EQ(fMain->ValueSets()->GetSet(vstSecs), nullptr);
  SettingsManager()->SetUserID(S("MU0001"));
  SettingsManager()->Datasets()->SetSpecialPath(folder);
  ASSERT_TRUE(DataSetsReadOnly());
  for (TRvsRecord* row : {usd, eur, eurElsewhere}) {
    EXPECT_TRUE(finder->Accept(nullptr, row));
    EXPECT_TRUE(search->Accept(nullptr, row));
  }

  RegisterDefaultValueSets(*fMain->ValueSets(), S("SECURITIES"));
  TValueSet& securities = Securities();
  securities.AddToWholeList(S("USD000UTSTOM"));
  securities.NeedList(S("CETS"))->Include(S("USD000UTSTOM"));
  EXPECT_TRUE(finder->Accept(nullptr, usd));
  EXPECT_FALSE(finder->Accept(nullptr, eur));
  EXPECT_TRUE(search->Accept(nullptr, usd));
  EXPECT_FALSE(search->Accept(nullptr, eur));
  EXPECT_TRUE(search->Accept(nullptr, eurElsewhere)) << "its board has no list";
  // Sets the user may change do not hide anything from these two.
  SettingsManager()->Datasets()->SetSpecialPath(QString());
  EXPECT_TRUE(finder->Accept(nullptr, eur));
  EXPECT_TRUE(search->Accept(nullptr, eur));

  fMain.reset();
  FreeSettingsManager();
  SetSettingsManagerFactory({});
}

// The file sets that load automatically wait for the tables their lines are checked against;
// a set that needs none is loaded at once.
TEST_F(BaseMainFormValueSetCommandsTest, FileSetsLoadOnceTheirLinkedTablesHaveArrived) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  const auto file = [&](const char* name, const QByteArray& bytes) {
    QString path = QString::fromStdString(fTemp.File(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  };
  TValueSets& sets = *fMain->ValueSets();
  auto* accounts = dynamic_cast<TExternalValueSet*>(sets.GetSet(vstCpTrdAccs));
  auto* matches = dynamic_cast<TExternalValueSet*>(sets.GetSet(vstMatchRefs));
  ASSERT_NE(accounts, nullptr);
  ASSERT_NE(matches, nullptr);
  TRvsTable* accountRows = fMain->MainStore()->GetTable(accounts->TableName());
  TRvsTable* matchRows = fMain->MainStore()->GetTable(matches->TableName());

  // Nothing loads automatically: nothing is asked for.
  LoadLinkedValueSetTables(*fMain);
  EXPECT_EQ(sets.LinkedTableCount, 0);
  EXPECT_EQ(accountRows->Records()->Count(), 0);

  // The counterparty accounts are checked against the firms; the matching references against
  // the boards alone, which the session has.
  accounts->SetFileName(file("accounts.txt", "CETS\tMB0001\tA1\n"));
  accounts->SetAutoLoad(true);
  LoadLinkedValueSetTables(*fMain);
  EXPECT_EQ(sets.LinkedTableCount, int(accounts->LinkedTables.size()));
  EXPECT_EQ(accountRows->Records()->Count(), 0) << "not before the firms have arrived";
  ASSERT_TRUE(PumpUntil([&] { return sets.LinkedTableCount == 0; }));
  EXPECT_EQ(accountRows->Records()->Count(), 1);

  accounts->SetAutoLoad(false);
  matches->SetFileName(file("matches.txt", "CETS\tM1\nCETS\tM2\n"));
  matches->SetAutoLoad(true);
  LoadLinkedValueSetTables(*fMain);
  EXPECT_EQ(sets.LinkedTableCount, 0);
  EXPECT_EQ(matchRows->Records()->Count(), 2) << "loaded at once";
}

// Updates of the session's value sets nest; when the outermost one ends, the file sets that
// load automatically are read from their files again, and the others are left alone.
TEST_F(BaseMainFormValueSetCommandsTest, FileSetsLoadWhenTheOutermostUpdateEnds) {
  ASSERT_NO_FATAL_FAILURE(LogOn());
  TValueSets& sets = *fMain->ValueSets();
  auto* matches = dynamic_cast<TExternalValueSet*>(sets.GetSet(vstMatchRefs));
  auto* brokers = dynamic_cast<TExternalValueSet*>(sets.GetSet(vstBrokerRefs));
  ASSERT_NE(matches, nullptr);
  ASSERT_NE(brokers, nullptr);
  const QString path = QString::fromStdString(fTemp.File("matches.txt"));
  const auto write = [&](const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  };
  write("CETS\tM1\nCETS\tM2\n");
  matches->SetFileName(path);
  matches->SetAutoLoad(true);
  // Set up but not loaded automatically: never read here.
  const QString brokersPath = QString::fromStdString(fTemp.File("brokers.txt"));
  {
    QFile out(brokersPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("CETS\tL01\tC1\tREF1\n");
  }
  brokers->SetFileName(brokersPath);
  TRvsTable* matchRows = fMain->MainStore()->GetTable(matches->TableName());
  TRvsTable* brokerRows = fMain->MainStore()->GetTable(brokers->TableName());
  ASSERT_EQ(matchRows->Records()->Count(), 0);

  sets.BeginUpdate();
  sets.BeginUpdate();
  sets.EndUpdate();
  EXPECT_EQ(matchRows->Records()->Count(), 0) << "an inner update's end loads nothing";
  sets.EndUpdate();
  EXPECT_EQ(matchRows->Records()->Count(), 2);
  EXPECT_EQ(brokerRows->Records()->Count(), 0);

  // The file changed: the next update's end reads it again; an end without its begin does not.
  write("CETS\tM1\nCETS\tM2\nCETS\tM3\n");
  sets.EndUpdate();
  EXPECT_EQ(matchRows->Records()->Count(), 2);
  { const TValueSetsUpdate update(sets); }
  EXPECT_EQ(matchRows->Records()->Count(), 3);
  EXPECT_EQ(sets.UpdateCount(), 0);
}

} // namespace
