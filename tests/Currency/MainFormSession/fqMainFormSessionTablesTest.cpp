// The currency main window once a session's tables are in, logged on to the local exchange's
// currency market: the swap texts of the buy/sell enumeration, the settlement codes and the
// auction statistics loaded, the menu entries and bars by the user's rights, the session's
// value sets by role, and the bank-account filter's macro and list filter.

#include "Currency/fqMainForm.h"
#include "Currency/fqMainFormSessionView.h"
#include "Currency/fqMainFormView.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBaseBrowseFrameMenus.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/Currency/support/EditionLogon.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// The unnamed namespace keeps this kQt apart from variables of the same name in other test files
// linked into the program.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// Keeps the table, column and key literals short. The text is read as Latin-1, which suits the
// plain ASCII names used here.
QString Q(const char* text) {
  return QString::fromLatin1(text);
}

class MainFormTablesTest : public tt_test::EditionLogonTest<> {
 protected:
  MainFormTablesTest()
      : EditionLogonTest("currency-main-form-tables", tt_test::TTableWindows::Open) {}
};

// Scans the records in order and returns the first match. Values are trimmed, so padding in a
// character column does not spoil the comparison. A null table or a missing row gives null, which
// lets callers poll with it while rows are still arriving.
TRvsRecord* RowOf(TRvsTable* table, const char* column, const char* value) {
  for (int i = 0; table && i < table->Records()->Count(); ++i)
    if (VarToStr(table->Records()->Records(i)->GetDataN(Q(column))).trimmed() == Q(value))
      return table->Records()->Records(i);
  return nullptr;
}

// ---- the swap texts and the currency market's tables

TEST_F(MainFormTablesTest, TheSwapTextsComeFromTheBuySellRowsAndTheCurrencyTablesLoad) {
  // The constants live in one instance for the whole process. They are blanked before the logon,
  // so texts left by an earlier test cannot pass for the ones this session sets.
  TConsts& consts = TConsts::Instance();
  for (const char* key : {"SwapBText", "SwapSText", "SwapBHint", "SwapSHint"})
    consts.SetValue(Q(key), QString());
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* sides = fMain->MainStore()->FindTable(Q("ENUM_BUYSELL"));
  ASSERT_NE(sides, nullptr);
  TRvsRecord* buy = RowOf(sides, "ID", "B");
  TRvsRecord* sell = RowOf(sides, "ID", "S");
  ASSERT_TRUE(buy && sell);
  // Reports an empty cell as a failure of its own; otherwise an empty row text would equal a
  // constant that was never filled. EXPECT is used because ASSERT cannot return from a function
  // that yields a value.
  const auto text = [](TRvsRecord* row, const char* column) {
    QString value = VarToStr(row->GetDataN(Q(column)));
    EXPECT_FALSE(value.isEmpty()) << column;
    return value;
  };
  EXPECT_EQ(ConstValue(u"SwapBText"), text(buy, "TEXT"));
  EXPECT_EQ(ConstValue(u"SwapSText"), text(sell, "TEXT"));
  EXPECT_EQ(ConstValue(u"SwapBHint"), text(buy, "DESCRIPTION"));
  EXPECT_EQ(ConstValue(u"SwapSHint"), text(sell, "DESCRIPTION"));

  // The settlement codes are loaded, the auction statistics loaded and kept current.
  ASSERT_TRUE(PumpUntil([&] { return Opened("SETTLECODES") && Opened("AUCTSTATS"); }));
  TRvsTable* auctions = fMain->MainStore()->FindTable(Q("AUCTSTATS"));
  ASSERT_NE(auctions, nullptr);
  ASSERT_NE(auctions->CurrentDefaultView(), nullptr);
  EXPECT_NE(auctions->CurrentDefaultView()->Info(), 0);
  TRvsTable* codes = fMain->MainStore()->FindTable(Q("SETTLECODES"));
  // Polled rather than compared at once, since rows come in while events are pumped. If the wait
  // runs out, the count reached is printed.
  ASSERT_TRUE(PumpUntil([&] { return codes->Records()->Count() == 3; }))
      << codes->Records()->Count();
}

// ---- the menu entries and bars by the user's rights

TEST_F(MainFormTablesTest, TheMenuEntriesAndBarsFollowTheUsersRights) {
  struct Case {
    const char* Name;
    const char* User;
    // A configuration line that adds the user to the simulated exchange, with the password "pw".
    // Null stands for a user the exchange already has, whose password is "demo1".
    const char* Config;
    TSessionChrome Expected;
  };
  // Send-message, order-packet, administrators' bar, actions, exchange tables, firm tables,
  // bank-account filter.
  const Case cases[] = {
      {"trader", "MU0001", nullptr, {true, true, false, true, true, true, true}},
      {"technical administrator",
       "MA0001",
       "user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin",
       {true, true, true, true, true, true, true}},
      {"investor",
       "MI0001",
       "user MI0001 pw firm=MB0001 role=Investor",
       {false, false, false, true, true, true, false}},
      {"central bank",
       "MC0001",
       "user MC0001 pw firm=MB0001 firmtype=128 role=CentralBank",
       {false, false, false, true, true, true, true}},
      // Neither sends transactions, nor filters by bank account; the bars keep what their
      // role may open.
      {"technical centre",
       "MT0001",
       "user MT0001 pw firm=MB0001 role=TechCenter",
       {false, false, false, true, true, true, false}},
  };
  // Writes the seven flags as digits, so that a failure shows at a glance which one differs: the
  // trader's expected value reads 1101111, the investor's 0001110.
  const auto text = [](const TSessionChrome& c) {
    return QStringLiteral("%1%2%3%4%5%6%7")
        .arg(int(c.SendMsgItem))
        .arg(int(c.OrderPacketItem))
        .arg(int(c.AdminActionsToolbar))
        .arg(int(c.ActionsToolbar))
        .arg(int(c.ExchangeTablesToolbar))
        .arg(int(c.FirmTablesToolbar))
        .arg(int(c.BankAccFilterToolbar))
        .toStdString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    if (c.Config)
      options.extraConfig.push_back(c.Config);
    // Each case gets an exchange of its own, because its users are fixed by the options it is
    // started with.
    tt_test::ExchangeSim sim{options};
    ASSERT_TRUE(LogOn(sim, c.User, c.Config ? "pw" : "demo1"));
    EXPECT_EQ(text(fMain->SessionChrome()), text(c.Expected));
    // The session's data go: nothing of it is shown.
    int told = 0;
    // Set after the logon, so the count covers the disconnect alone: one call, carrying a
    // default-constructed value.
    fMain->OnSessionChrome = [&](const TSessionChrome& chrome) {
      ++told;
      EXPECT_EQ(chrome, TSessionChrome());
    };
    fMain->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(fMain->SessionChrome(), TSessionChrome());
    // The handler refers to the local counter of this pass of the loop, so it is taken off before
    // the counter goes out of scope.
    fMain->OnSessionChrome = nullptr;
    // The window is closed before the exchange at the end of this pass is destroyed, and before
    // the next case logs on with another user.
    CloseMain();
  }
}

// ---- the value sets

TEST_F(MainFormTablesTest, TheValueSetsFollowTheRole) {
  struct Case {
    const char* Name;
    const char* User;
    const char* Config;
    // The expected sets in the order the list holds them, since the test joins them by index. A
    // set that merely changes its place fails too.
    const char* Kinds;
  };
  const Case cases[] = {
      {"trader", "MU0001", nullptr,
       "Secs,SettleCodes,TrdAccs,ClientCodes,BrokerRefs,MatchRefs,"
       "CpTrdAccs"},
      {"technical administrator", "MA0001",
       "user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin",
       "Secs,Firms,SettleCodes,TrdAccs,ClientCodes,MatchRefs,CpTrdAccs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    if (c.Config)
      options.extraConfig.push_back(c.Config);
    tt_test::ExchangeSim sim{options};
    ASSERT_TRUE(LogOn(sim, c.User, c.Config ? "pw" : "demo1"));
    TValueSets* sets = fMain->ValueSets();
    ASSERT_NE(sets, nullptr);
    QStringList kinds;
    for (int i = 0; i < sets->Count(); ++i)
      kinds << sets->GetByIndex(i)->IdAsText();
    EXPECT_EQ(kinds.join(u',').toStdString(), c.Kinds);
    // The counterparties are the firms of the counterparty types.
    if (const TValueSet* firms = sets->GetSet(vstFirms)) {
      // Here 129 is 128 + 1, a mask of two type bits. The check covers the filter's text, not the
      // rows it lets through. Of the two cases, only the administrator has this set.
      EXPECT_EQ(firms->Filter(), Q("TYPE & 129 != 0"));
    }
    // The cast gives null when the set is absent, as for the administrator, and the check is
    // skipped. The list of kinds compared above has already settled which sets must exist.
    if (const auto* refs = dynamic_cast<const TExternalValueSet*>(sets->GetSet(vstBrokerRefs))) {
      EXPECT_EQ(refs->LinkedTables, (QStringList{Q("TRDACC"), Q("CLIENTCODES")}));
    }
    CloseMain();
  }
}

// ---- the bank-account filter's macro and list

TEST_F(MainFormTablesTest, TheBankAccountFilterFillsItsMacroAndNarrowsItsList) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  auto* bankAcc = dynamic_cast<TRvsBrowseAction*>(fMain->FindContextAction(Q("BankAcc")));
  ASSERT_NE(bankAcc, nullptr);
  TRvsTable* accounts = fMain->MainStore()->FindTable(bankAcc->Table());
  ASSERT_NE(accounts, nullptr);
  // The rows come in while events are pumped, so the wait that follows is needed before they are
  // looked up. It asks for at least two because the test needs one account to keep and one to
  // filter out.
  fMain->Ulso()->LoadTable(bankAcc->Table(), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] { return accounts->Records()->Count() >= 2; }));
  TRvsRecord* main = RowOf(accounts, "BANKACCID", "MB0001BA0001");
  TRvsRecord* clients = RowOf(accounts, "BANKACCID", "MB0001BA0002");
  ASSERT_TRUE(main && clients);

  // Puts the macro's text into a fresh parameter and lets the window resolve it in place. The
  // return value tells whether it was resolved, and the value is read back from the parameter in
  // either case.
  const auto resolve = [&](const char* text, QString& value) {
    TRvsParams params;
    TRvsParam* param = params.Add(Q("BANKACCID"), Variant(Q(text)));
    const bool resolved = fMain->ResolveCustomMacro(param);
    value = VarToStr(param->Value());
    return resolved;
  };
  QString value;
  // Off: every account is listed and the macro stays unresolved.
  EXPECT_FALSE(resolve("%BANKACCID", value));
  EXPECT_EQ(fMain->BankAccFilterParams(), nullptr);
  EXPECT_TRUE(fMain->BankAccListAccepts(main) && fMain->BankAccListAccepts(clients));
  // The pointer is fetched once and used throughout: switching the filter narrows and widens this
  // same view instead of replacing it. It is valid only as long as the session lasts.
  TRvsView* list = fMain->BankAccList();
  ASSERT_NE(list, nullptr);
  // The number of accounts without a filter, against which the list is compared each time the
  // filter has been switched off again.
  const int all = accounts->Records()->Count();
  EXPECT_EQ(list->Count(), all);

  // FilterBy works as a toggle: a new account switches the filter to it, and the account already
  // applied switches it off.
  fMain->GetBankAccFilter().FilterBy(Q("MB0001BA0002"));
  EXPECT_TRUE(resolve("%BANKACCID", value));
  EXPECT_EQ(value, Q("MB0001BA0002"));
  // The macro's name is matched without regard to case.
  EXPECT_TRUE(resolve("%bankaccid", value));
  // An action's "%BANKACCID" takes the account when its context is prepared.
  auto* planned = dynamic_cast<TRvsContextAction*>(fMain->FindContextAction(Q("CalcPlannedOps")));
  ASSERT_NE(planned, nullptr);
  InterfacePtr<IRvsContext> context = planned->Prepare();
  ASSERT_TRUE(context && context->GetParams());
  fMain->PrepareContext(context);
  EXPECT_EQ(VarToStr(context->GetParams()->Get(Q("BANKACCID"))), Q("MB0001BA0002"));
  // Other macros are not the filter's.
  EXPECT_FALSE(resolve("%FIRMID", value));
  // With two percent signs the text is not this macro, although it ends in the same name.
  EXPECT_FALSE(resolve("%%BANKACCID", value));
  ASSERT_NE(fMain->BankAccFilterParams(), nullptr);
  EXPECT_TRUE(fMain->BankAccListAccepts(clients));
  EXPECT_FALSE(fMain->BankAccListAccepts(main));
  ASSERT_EQ(list->Count(), 1);
  // Compares the record itself, not just its key: the filtered view hands out the table's own row.
  EXPECT_EQ(list->Records()->GetItem(0), clients);

  // The same account again switches the filter off.
  fMain->GetBankAccFilter().FilterBy(Q("MB0001BA0002"));
  EXPECT_FALSE(resolve("%BANKACCID", value));
  EXPECT_EQ(fMain->BankAccFilterParams(), nullptr);
  EXPECT_TRUE(fMain->BankAccListAccepts(main));
  EXPECT_EQ(list->Count(), all);

  // An account longer than the list's column holds is no failure: no account is that one.
  const QString tooLong = Q("MB0001BA0002") + QString(300, u'9');
  EXPECT_NO_THROW(fMain->GetBankAccFilter().FilterBy(tooLong));
  EXPECT_EQ(fMain->GetBankAccFilter().Value(), tooLong);
  EXPECT_EQ(list->Count(), 0);
  // The toggle compares the whole value, so the overlong account is switched off by giving it
  // again, like any other.
  fMain->GetBankAccFilter().FilterBy(tooLong);
  EXPECT_EQ(list->Count(), all);

  // A closed session leaves no list filter behind.
  fMain->GetBankAccFilter().FilterBy(Q("MB0001BA0001"));
  // Makes sure the filter is really on when the session ends; without that the checks after the
  // disconnect would prove nothing.
  ASSERT_NE(fMain->BankAccFilterParams(), nullptr);
  fMain->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }));
  EXPECT_EQ(fMain->BankAccFilterParams(), nullptr);
  // From here on the view fetched earlier must not be touched, as the window no longer has a list.
  EXPECT_EQ(fMain->BankAccList(), nullptr);
  EXPECT_FALSE(resolve("%BANKACCID", value));
}

// ---- the lookup filter of users

TEST_F(MainFormTablesTest, ALookupOfUsersOffersTheUsersOfTheOwnFirm) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* users = fMain->MainStore()->FindTable(Q("USERS"));
  ASSERT_NE(users, nullptr);
  fMain->Ulso()->LoadTable(Q("USERS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  // Waits for MU0002 in particular. The test expects that user to be left out of one lookup, which
  // would hold trivially if the row had not arrived yet.
  ASSERT_TRUE(PumpUntil([&] { return RowOf(users, "USERID", "MU0002") != nullptr; }));

  // A table window's lookup asks the main window through the window's filter target.
  auto* orders = dynamic_cast<TRvsBrowseAction*>(fMain->FindContextAction(Q("Orders")));
  ASSERT_NE(orders, nullptr);
  // Opening the window makes it the active browser, which is how the next line gets hold of it.
  fMain->OpenContextWindow(orders->Prepare());
  auto* window = dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser());
  ASSERT_NE(window, nullptr);
  TBrowseFilterTarget target(*window);
  // A small store of the test's own. Its two columns have the same type and differ in name alone,
  // so a difference between their lookups comes from the column's name.
  TRvsStore store(Q("lookups"));
  TRvsTable* edited = store.Tables()->Add(Q("EDITED"));
  TRvsColumn* updUser = edited->Columns()->Add(Q("UPDUSERID"), dtChars);
  TRvsColumn* user = edited->Columns()->Add(Q("USERID"), dtChars);

  // Plays the lookup through: the target fills the parameters for the column, a filter over USERS
  // is set up from them, and the users that pass are collected. Without conditions the filter is
  // not active and every user is taken. Sorting makes the result independent of the record order.
  const auto offered = [&](TRvsColumn* column) {
    TRvsParams params;
    target.PrepareLookupFilter(column, &params);
    TParamsFilter filter(users);
    filter.Setup(&params);
    QStringList list;
    for (int i = 0; i < users->Records()->Count(); ++i) {
      TRvsRecord* row = users->Records()->Records(i);
      if (!filter.Active() || filter.Match(row))
        list << VarToStr(row->GetDataN(Q("USERID"))).trimmed();
    }
    list.sort();
    return list;
  };
  const QStringList own = offered(updUser);
  // Checked separately, because an empty list would also satisfy the check that MU0002 is absent.
  EXPECT_FALSE(own.isEmpty());
  EXPECT_TRUE(own.contains(Q("MU0001")));
  EXPECT_FALSE(own.contains(Q("MU0002")));
  // Other columns' lookups offer every user.
  EXPECT_TRUE(offered(user).contains(Q("MU0002")));
}

// ---- the same on the screen

// The main window's view that logs on as told and counts the sessions it shows.
class TLogonView : public TfmBaseMainView {
 public:
  // Answers the logon question from the prepared data. An empty user name returns false, like a
  // logon that was cancelled.
  bool AskLogon(TConnectLogon& logon) override {
    logon = Logon;
    return !Logon.User.isEmpty();
  }
  void SessionOpened() override {
    TfmBaseMainView::SessionOpened();
    // Counted after the base class has done its work, so a test waiting for this number finds the
    // window already showing the session.
    ++Opened;
  }
  TConnectLogon Logon;
  int Opened = 0;
};

TEST_F(MainFormTablesTest, TheWindowShowsTheEntriesAndBarsOfTheUsersRights) {
  struct Case {
    const char* Name;
    const char* User;
    const char* Config;
    // Covers two entries: the test holds both SendMsg and OrderPacket against this one flag.
    bool Messages;
    bool AdminBar;
    bool BankAccBar;
  };
  const Case cases[] = {
      {"trader", "MU0001", nullptr, true, false, true},
      {"technical administrator", "MA0001",
       "user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin", true, true, true},
      // May enter order packets, but sends no transactions from the action menu.
      {"central bank", "MC0001", "user MC0001 pw firm=MB0001 firmtype=128 role=CentralBank", false,
       false, true},
      {"technical centre", "MT0001", "user MT0001 pw firm=MB0001 role=TechCenter", false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    if (c.Config)
      options.extraConfig.push_back(c.Config);
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    // Declared before the main form, which is built over it. The form is released explicitly at
    // the end of the pass, while the view still exists.
    TLogonView view;
    // The logon has to be complete before Connect, since the view hands it over as it stands when
    // asked.
    view.Logon.User = Q(c.User);
    view.Logon.Password = Q(c.Config ? "pw" : "demo1");
    view.Logon.Profile = Q("Local");
    view.Logon.NoCache = true;
    auto core = std::make_unique<TfmMain>(view, fEnv, core_test::LibraryFolder());
    core->SetConnection(&fProfile);
    core->Settings().ConfirmQuit = false;
    // The view is attached, given its filter bar and set to follow the session's rights before
    // Connect, so that it is ready for the first change a session brings.
    view.Attach(*core);
    MountBankAccFilterBar(view, *core);
    FollowSessionChrome(view, *core);
    RvsStores()->Add(core->MainStore());
    // Finds a toolbar by object name. A missing one is reported by name and comes back as null, so
    // the assertion below tests the two bars it names before they are used.
    const auto bar = [&](const char* name) -> QToolBar* {
      for (QToolBar* toolbar : view.CatalogueToolbars())
        if (toolbar->objectName() == Q(name))
          return toolbar;
      ADD_FAILURE() << name;
      return nullptr;
    };
    // The action menu's entries of an action.
    const auto entries = [&](const char* action) {
      std::vector<QAction*> found;
      for (QMenu* menu : view.menuBar()->findChildren<QMenu*>(Q("ActionMenu")))
        for (QAction* entry : menu->actions())
          if (const ActionLink* link = ActionLink::Of(entry))
            if (link->CustomAction() && link->CustomAction()->Name() == Q(action))
              found.push_back(entry);
      return found;
    };
    ASSERT_TRUE(bar("BankAccFilterToolbar") && bar("AdminActionsToolbar"));
    // A command still to come has no entry (SendMsg while its dialog is not built).
    ASSERT_LE(entries("SendMsg").size(), 1U);
    ASSERT_EQ(entries("OrderPacket").size(), 1U);
    // The bank-account filter's bar is hidden until a session allows it.
    EXPECT_TRUE(bar("BankAccFilterToolbar")->isHidden());

    ASSERT_TRUE(core->Connect(fProfile));
    ASSERT_TRUE(PumpUntil([&] { return view.Opened > 0; }));
    // In Qt isHidden tells whether the bar itself was hidden, whereas isVisible would also depend
    // on its window being on screen.
    EXPECT_EQ(bar("BankAccFilterToolbar")->isHidden(), !c.BankAccBar);
    EXPECT_EQ(bar("AdminActionsToolbar")->isHidden(), !c.AdminBar);
    // The cases have no column for this bar, so it is held against what the form itself reports
    // for the session.
    EXPECT_EQ(bar("FirmTablesToolbar")->isHidden(), !core->SessionChrome().FirmTablesToolbar);
    // Runs over whatever entries there are. With no SendMsg entry in the menu, nothing is checked
    // here.
    for (QAction* entry : entries("SendMsg"))
      EXPECT_EQ(entry->isVisible(), c.Messages);
    EXPECT_EQ(entries("OrderPacket").front()->isVisible(), c.Messages);

    // The session's end leaves the window as it was.
    core->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return core->ConnectionState() == mcsDisconnected; }));
    // The form's chrome falls back to its default on a disconnect, but the bars do not follow it
    // there: the trader's filter bar stays shown after the session has ended.
    EXPECT_EQ(bar("BankAccFilterToolbar")->isHidden(), !c.BankAccBar);
    core.reset();
  }
}

// ---- the provision of a packet entry under the bank-account filter

class TCalculator : public IPlannedOpsCalculator {
 public:
  // Notes what would have been shown and returns at once, as firm/account. A missing BANKACCID is
  // written as "-", which sets it apart from one that is present but empty.
  void ShowModal(const TRvsParams& params, TRvsRecord* packet) override {
    (void)packet;
    const TRvsParam* bank = params.Find(Q("BANKACCID"));
    Shown << VarToStr(params.Get(Q("FIRMID"))) + u'/' + (bank ? VarToStr(bank->Value()) : Q("-"));
  }
  QStringList Shown;
};

TEST_F(MainFormTablesTest, APacketsProvisionTakesTheFilteredBankAccount) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  // Shared with the window, so the test keeps its own hold on the calculator and can read the
  // results.
  auto calculator = std::make_shared<TCalculator>();
  fMain->SetPlannedOpsCalculator(calculator);
  TRvsStore packets(Q("packets"));
  TRvsTable* entries = packets.Tables()->Add(Q("SYS_PKT_ORDERS"));
  for (const char* name : {"ENTRY", "ACCOUNT"})
    entries->Columns()->Add(Q(name), dtChars)->SetLength(12);
  // The key is set before the row goes in, since Upsert goes by the key to tell a new row from a
  // known one.
  entries->SetPrimaryKey(Q("ENTRY"));
  // The own account's bank account is MB0001BA0001.
  TRvsRecord* packet = entries->Upsert({Variant(Q("1")), Variant(Q("MB0001TA0001"))});
  ASSERT_NE(packet, nullptr);
  struct Case {
    const char* Name;
    const char* Filtered;
    const char* Shown;
  };
  // The order of the cases matters: the second one starts with the filter of the first still on
  // and has to remove it.
  const Case cases[] = {{"filtered", "MB0001BA0002", "MB0001/MB0001BA0002"},
                        {"not filtered", "", "MB0001/MB0001BA0001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty account means no filter. There is no separate call to clear it here, so the applied
    // value, MB0001BA0002 in the second case, is given once more to toggle it off.
    if (*c.Filtered)
      fMain->GetBankAccFilter().FilterBy(Q(c.Filtered));
    else if (fMain->GetBankAccFilter().Active())
      fMain->GetBankAccFilter().FilterBy(fMain->GetBankAccFilter().Value());
    ASSERT_EQ(fMain->GetBankAccFilter().Value(), Q(c.Filtered));
    // Emptied for each case, so that the wait below cannot be satisfied by the previous result.
    calculator->Shown.clear();
    fMain->CalculateOrderPacketProvision(packet);
    // The call returns before the provision is ready; the calculator is reached while events are
    // pumped.
    ASSERT_TRUE(PumpUntil([&] { return !calculator->Shown.isEmpty(); }));
    // The same packet gives two accounts: MB0001BA0002 from the filter while it is on, and
    // MB0001BA0001, which belongs to the packet's trading account, when it is off.
    EXPECT_EQ(calculator->Shown, QStringList{Q(c.Shown)});
  }
}

} // namespace

// ---- the firm filter, the bank-account lookup and the session's relations

namespace {

// The exchange with a technical administrator of firm MB0001 added, for the tests that switch the
// firm filter. The user logs on with the password "pw".
tt_test::ExchangeSimOptions TechAdminOptions() {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig.push_back("user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin");
  return options;
}

// Lists the accounts a view currently shows, sorted so that comparisons do not depend on its
// order. A null view gives an empty list.
QStringList Accounts(TRvsView* view) {
  QStringList list;
  for (int i = 0; view && i < view->Count(); ++i)
    list << VarToStr(view->Records()->GetItem(i)->GetDataN(Q("BANKACCID"))).trimmed();
  list.sort();
  return list;
}

// A row of another firm, which the exchange shows its own firm only: the values by column.
TRvsRecord* AddRow(TRvsTable* table, const std::vector<std::pair<const char*, const char*>>& row) {
  // As wide as the table, because Upsert takes the values by position. Columns that are not named
  // stay empty.
  std::vector<Variant> values(size_t(table->Columns()->Count()));
  for (const auto& [column, value] : row) {
    TRvsColumn* found = table->Columns()->FindColumn(Q(column));
    // An unknown column name stops here with null, so the caller's assertion fails instead of a
    // row going in without that value.
    if (!found)
      return nullptr;
    values[size_t(found->Index())] = Variant(Q(value));
  }
  return table->Upsert(values);
}

} // namespace

TEST_F(MainFormTablesTest, TheBankAccountLookupFollowsTheFirmFilter) {
  tt_test::ExchangeSim sim{TechAdminOptions()};
  ASSERT_TRUE(LogOn(sim, "MA0001", "pw"));
  ASSERT_TRUE(fMain->SessionChrome().BankAccFilterToolbar);
  auto* bankAcc = dynamic_cast<TRvsBrowseAction*>(fMain->FindContextAction(Q("BankAcc")));
  ASSERT_NE(bankAcc, nullptr);
  TRvsTable* accounts = fMain->MainStore()->FindTable(bankAcc->Table());
  ASSERT_NE(accounts, nullptr);
  fMain->Ulso()->LoadTable(bankAcc->Table(), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  // Waits for the exchange's own rows before a foreign one is added, so that the full list taken
  // below holds both firms.
  ASSERT_TRUE(PumpUntil([&] { return RowOf(accounts, "FIRMID", "MB0001") != nullptr; }));
  ASSERT_NE(AddRow(accounts, {{"FIRMID", "MB0002"}, {"BANKACCID", "MB0002BA0001"}}), nullptr);
  TRvsView* list = fMain->BankAccList();
  ASSERT_NE(list, nullptr);
  const QStringList all = Accounts(list);
  ASSERT_TRUE(all.contains(Q("MB0001BA0002")) && all.contains(Q("MB0002BA0001")));

  int lookups = 0;
  // Set after the full list was taken, so the counter starts with the first change of the firm
  // filter.
  fMain->OnBankAccounts = [&](TRvsView* view, const QString&) {
    EXPECT_EQ(view, list);
    ++lookups;
  };
  // An account chosen in the lookup, not applied.
  TBankAccFilter& bar = fMain->BankAccFilter();
  // Sets the choice directly without calling FilterBy: the account is picked in the combo, but
  // nothing is filtered by it yet.
  bar.ComboKey = Q("MB0001BA0002");
  bar.ComboText = Q("MB0001BA0002");
  bar.Apply.Enabled = true;

  TMainFirmFilter* firms = fMain->FirmFilter();
  ASSERT_NE(firms, nullptr);
  // The firm filter toggles as well: naming another firm switches to it, and naming the current
  // firm again turns it off, as is done with MB0003 further down.
  firms->FilterByFirm(true, Q("MB0002"));
  ASSERT_TRUE(firms->Enabled());
  EXPECT_EQ(Accounts(list), QStringList{Q("MB0002BA0001")});
  EXPECT_FALSE(fMain->BankAccListAccepts(RowOf(accounts, "BANKACCID", "MB0001BA0002")));
  // The lookup is given its list again; the choice of another firm's account is dropped.
  EXPECT_EQ(lookups, 1);
  EXPECT_TRUE(bar.ComboKey.isEmpty());
  EXPECT_FALSE(bar.Apply.Enabled);

  // An applied account stays chosen when the firm changes: the windows still follow it.
  fMain->GetBankAccFilter().FilterBy(Q("MB0002BA0001"));
  firms->FilterByFirm(true, Q("MB0003"));
  // One more than before, and the firm change accounts for it: applying the account in between did
  // not hand the lookup its list again.
  EXPECT_EQ(lookups, 2);
  EXPECT_EQ(bar.ComboKey, Q("MB0002BA0001"));
  // Both filters hold together. The applied account belongs to MB0002 and the firm is now MB0003,
  // so no row satisfies both.
  EXPECT_TRUE(Accounts(list).isEmpty());
  // The firm filter off: the applied account alone, then every account again.
  firms->FilterByFirm(true, Q("MB0003"));
  ASSERT_FALSE(firms->Enabled());
  EXPECT_EQ(Accounts(list), QStringList{Q("MB0002BA0001")});
  fMain->GetBankAccFilter().FilterBy(Q("MB0002BA0001"));
  EXPECT_EQ(Accounts(list), all);
  // The handler refers to locals of this test and must not outlive them.
  fMain->OnBankAccounts = nullptr;
}

TEST_F(MainFormTablesTest, TheFirmAndSecuritiesWindowsAreMastersOfTheirDetails) {
  tt_test::ExchangeSim sim{TechAdminOptions()};
  ASSERT_TRUE(LogOn(sim, "MA0001", "pw"));
  TRelationsManager* relations = fMain->RelationsManager();
  ASSERT_NE(relations, nullptr);
  // Looks a master up by its code and returns null if there is none, which the callers assert on
  // before using it.
  const auto master = [&](const char* code) -> TMasterPeer* {
    for (int i = 0; i < relations->MasterCount(); ++i)
      if (relations->Masters(i)->Code() == Q(code))
        return relations->Masters(i);
    return nullptr;
  };
  struct Case {
    const char* Master;
    const char* Detail;
    // The rows with false matter as much as the others: they show that the details of Firms and of
    // RiskFirms are kept apart, while FirmRelations leads to both kinds.
    bool Linked;
  };
  const Case cases[] = {
      {"Firms", "FirmTrdAcc", true},
      {"Firms", "FirmUsers", true},
      {"Firms", "FirmBankAcc", true},
      {"Firms", "RiskFirmUsers", false},
      {"RiskFirms", "RiskFirmUsers", true},
      {"RiskFirms", "FirmUsers", false},
      {"RiskFirms", "FirmPositions", true},
      {"FirmRelations", "FirmUsers", true},
      {"FirmRelations", "RiskFirmUsers", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Master) + " / " + c.Detail);
    TMasterPeer* found = master(c.Master);
    ASSERT_NE(found, nullptr);
    // Master and detail are joined on the same single field, so a row chosen in the master selects
    // the detail's rows with that FIRMID.
    EXPECT_EQ(found->Fields()->CommaText(), Q("FIRMID"));
    TDetailPeer* detail = found->Find(Q(c.Detail));
    EXPECT_EQ(detail != nullptr, c.Linked);
    if (detail) {
      EXPECT_EQ(detail->Fields()->CommaText(), Q("FIRMID"));
    }
  }
  // The firm filter's master is the firm windows' one.
  EXPECT_EQ(master("Firms"), fMain->FirmMaster());
  TMasterPeer* securities = master("Secs");
  ASSERT_NE(securities, nullptr);
  // A security is identified by board and code together, and the order of the two fields is part
  // of the check.
  EXPECT_EQ(securities->Fields()->CommaText(), Q("SECBOARD,SECCODE"));

  // A firm table's window shows the filtered firm's rows only.
  TRvsTable* trdAcc = fMain->MainStore()->FindTable(Q("TRDACC"));
  ASSERT_NE(trdAcc, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return RowOf(trdAcc, "FIRMID", "MB0001") != nullptr; }));
  // Put in by hand so that the filtered window has a row to show and the MB0001 rows have
  // something to be told apart from.
  ASSERT_NE(AddRow(trdAcc, {{"FIRMID", "MB0002"}, {"TRDACCID", "MB0002TA0001"}}), nullptr);
  // Applied before the window is opened, so the window has to take the filter over when it opens
  // rather than on a later change.
  fMain->FirmFilter()->FilterByFirm(true, Q("MB0002"));
  auto* action = dynamic_cast<TRvsBrowseAction*>(fMain->FindContextAction(Q("FirmTrdAcc")));
  ASSERT_NE(action, nullptr);
  fMain->OpenContextWindow(action->Prepare());
  auto* window = dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser());
  ASSERT_NE(window, nullptr);
  TRvsView* rows = window->GetDataSet();
  ASSERT_NE(rows, nullptr);
  QStringList shown;
  for (int i = 0; i < rows->Count(); ++i)
    shown << VarToStr(rows->Records()->GetItem(i)->GetDataN(Q("TRDACCID"))).trimmed();
  // Compared as a whole list: a remaining MB0001 row would fail the test just as a missing MB0002
  // row would.
  EXPECT_EQ(shown, QStringList{Q("MB0002TA0001")});
}
