// The edition's commands that start from the active table window, run from their catalogue
// actions with a trader of the local exchange logged on and real table windows on the
// desktop: the bank-account filter taken from the focused account and passed to the linked
// windows, its lower-level button taking the firm filter's along, the security description
// opened on the security of the window it was asked from, the user trades' reports and the
// default desktop page.

#include "Currency/fqBankAccFilterBar.h"
#include "Currency/fqDefaultLayoutPage.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqMainFormView.h"
#include "Currency/fqSettings.h"
#include "Currency/fqWindowHandlers.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/Currency/support/EditionSettings.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace core_test;

// The page document is compiled into the test; registering it is done outside any namespace.
static void DropPageDocument() {
  Q_CLEANUP_RESOURCE(DefaultLayoutPage);
}
static void RestorePageDocument() {
  Q_INIT_RESOURCE(DefaultLayoutPage);
}

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

const QString kPageID = QStringLiteral("{3c5e7a91-2b4d-4f6a-9c8e-1d2f3a4b5c6d}");

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

class TableCommandsSimTest : public tt_test::EditionDesktopTest<> {
 protected:
  TableCommandsSimTest() : EditionDesktopTest("currency-table-commands") {
    SetBrowserRowFocus(FocusBrowseRow);
  }
  ~TableCommandsSimTest() override {
    CloseMain();
    SetBrowserRowFocus(nullptr);
  }

  // Logs the trader MU0001 on and loads `tables`.
  bool Open(const QStringList& tables) { return LogOn(Q("MU0001"), Q("demo1"), tables); }

  // A table window of an action of the test's own, `code`, over the store's `table`.
  TfrBaseBrowse* OpenWindow(const char* code, const char* table) {
    return Shown(AppendWindow(BrowseAction(code, table)));
  }

  static QString Current(IRvsBrowser* window, const char* column) {
    TRvsRecord* row = window ? window->GetCurrent() : nullptr;
    return row ? VarToStr(row->GetDataN(Q(column))).trimmed() : QString();
  }

  // The bank accounts the master passes to its windows: the filter's values, empty while off.
  TMasterPeer* BankAccMaster() const {
    TRelationsManager* relations = fMain->RelationsManager();
    for (int i = 0; i < relations->MasterCount(); ++i)
      if (relations->Masters(i)->Code() == u"BankAcc")
        return relations->Masters(i);
    return nullptr;
  }

  QStringList MasterAccounts() const {
    TMasterPeer* master = BankAccMaster();
    if (!master || !master->Filter()->Active())
      return {};
    const TRvsParam* param = master->Filter()->Params()->Find(Q("BANKACCID"));
    if (!param)
      return {Q("<no parameter>")};
    QStringList accounts;
    for (int i = 0; i < param->Items()->Count(); ++i)
      accounts << VarToStr(param->Items()->Items(i)->Value());
    return accounts.isEmpty() ? QStringList{VarToStr(param->Value())} : accounts;
  }
};

TEST_F(TableCommandsSimTest, TheBankAccountFilterFollowsTheFocusedAccount) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES"), Q("BANKACC"), Q("TRDACC")}))
      << fUi.events.join(u',').toStdString();
  TCustomAction* filterBy = Action("FilterByBankAcc");
  ASSERT_NE(filterBy, nullptr);
  // No window with accounts: nothing to filter by.
  EXPECT_FALSE(Enabled("FilterByBankAcc"));
  EXPECT_EQ(filterBy->Caption(), Q("Apply &BankAcc Filter"));
  ASSERT_NE(OpenWindow("Secs", "SECURITIES"), nullptr);
  EXPECT_FALSE(Enabled("FilterByBankAcc"));

  TfrBaseBrowse* accounts = OpenWindow("BankAccList", "BANKACC");
  ASSERT_NE(accounts, nullptr);
  ASSERT_TRUE(Focus(accounts, "BANKACCID", "MB0001BA0002"));
  EXPECT_TRUE(Enabled("FilterByBankAcc"));
  EXPECT_FALSE(filterBy->Checked());

  // The focused account is applied: the master passes it on, the action shows it.
  ASSERT_TRUE(filterBy->Execute());
  EXPECT_EQ(fMain->GetBankAccFilter().Value(), Q("MB0001BA0002"));
  EXPECT_EQ(MasterAccounts(), QStringList{Q("MB0001BA0002")});
  EXPECT_TRUE(Enabled("FilterByBankAcc"));
  EXPECT_TRUE(filterBy->Checked());
  EXPECT_EQ(filterBy->Caption(), Q("Apply &BankAcc Filter MB0001BA0002"));
  const TBankAccFilter& bar = fMain->BankAccFilter();
  EXPECT_TRUE(bar.Apply.Down && bar.Apply.Enabled);
  EXPECT_TRUE(bar.LowerLevel.Enabled);
  EXPECT_FALSE(bar.LowerLevel.Down);

  // A trading-accounts window opened now is one of the master's: it shows that account only.
  auto* trdAcc = dynamic_cast<TRvsContextAction*>(Action("TrdAcc"));
  ASSERT_NE(trdAcc, nullptr);
  fMain->OpenContextWindow(trdAcc->Prepare());
  auto* linked = Shown(dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser()));
  ASSERT_NE(linked, nullptr);
  ASSERT_NE(linked, accounts);
  TRvsView* shown = linked->GetDataSet();
  for (int i = 0; i < shown->Count(); ++i)
    EXPECT_EQ(VarToStr(shown->Records()->GetItem(i)->GetDataN(Q("BANKACCID"))).trimmed(),
              Q("MB0001BA0002"));
  EXPECT_EQ(shown->Count(), 1);
  // Closed, the window is let go of: later changes of the filter reach open windows only.
  TDetailPeer* detail = BankAccMaster() ? BankAccMaster()->Find(Q("TrdAcc")) : nullptr;
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->LinkCount(), 1);
  linked->Frame()->Free();
  EXPECT_EQ(detail->LinkCount(), 0);
  ASSERT_EQ(fMain->GetActiveBrowser(), static_cast<IRvsBrowser*>(accounts));

  // From a window of that account the same command again switches the filter off.
  ASSERT_TRUE(filterBy->Execute());
  EXPECT_EQ(fMain->GetBankAccFilter().Value(), QString());
  EXPECT_TRUE(MasterAccounts().isEmpty());
  EXPECT_FALSE(bar.LowerLevel.Enabled);
  EXPECT_TRUE(Enabled("FilterByBankAcc"));
  EXPECT_FALSE(filterBy->Checked());
  EXPECT_EQ(filterBy->Caption(), Q("Apply &BankAcc Filter"));
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
}

TEST_F(TableCommandsSimTest, TheLowerLevelButtonTakesTheFirmFiltersAlong) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("BANKACC")})) << fUi.events.join(u',').toStdString();
  QWidget host;
  TfrBankAccFilterBar bar(fMain->BankAccFilter(), &host);
  bar.OnLowerLevelClick = [this] { fMain->BankAccLowerLevelClick(); };
  TRvsTable* list = fMain->Ulso()->FindRvsTable(Q("BANKACC"));
  bar.SetBankAccounts(list->DefaultView(), BankAccLookupFields(list));
  TfrBaseBrowse* accounts = OpenWindow("BankAccList", "BANKACC");
  ASSERT_NE(accounts, nullptr);
  ASSERT_TRUE(Focus(accounts, "BANKACCID", "MB0001BA0001"));
  ASSERT_TRUE(Action("FilterByBankAcc")->Execute());
  ASSERT_TRUE(bar.BankAccLowerLevel()->isEnabled());
  // The lookup shows the account taken from the window.
  EXPECT_EQ(VarToStr(bar.lcBankAccFilter()->KeyValue()).trimmed(), Q("MB0001BA0001"));
  EXPECT_EQ(fMain->BankAccFilter().ComboKey, Q("MB0001BA0001"));
  EXPECT_TRUE(bar.BankAccApply()->isChecked());

  // The firm filter's lower-level button is usable and up: pressing the bank account's
  // presses it too and switches the firm filter's lower-level view on.
  TMainFirmFilter* firms = fMain->FirmFilter();
  ASSERT_NE(firms, nullptr);
  firms->LowerLevel.Enabled = true;
  firms->LowerLevel.Down = false;
  ASSERT_FALSE(firms->LowerLevelView());
  bar.BankAccLowerLevel()->click();
  EXPECT_TRUE(fMain->BankAccFilter().LowerLevel.Down);
  EXPECT_TRUE(firms->LowerLevel.Down);
  EXPECT_TRUE(firms->LowerLevelView());
  // The session's accounts say nothing of clearing accounts: the filter stays on its own.
  EXPECT_EQ(MasterAccounts(), QStringList{Q("MB0001BA0001")});

  // Released: the firm filter's button stays as it is; a disabled one is never pressed.
  bar.BankAccLowerLevel()->click();
  EXPECT_FALSE(fMain->BankAccFilter().LowerLevel.Down);
  EXPECT_TRUE(firms->LowerLevel.Down);
  firms->LowerLevel.Down = false;
  firms->LowerLevelClick();
  firms->LowerLevel.Enabled = false;
  bar.BankAccLowerLevel()->click();
  EXPECT_FALSE(firms->LowerLevel.Down);
  EXPECT_FALSE(firms->LowerLevelView());
}

TEST_F(TableCommandsSimTest, TheSecurityDescriptionOpensOnTheSecurityOfTheActiveWindow) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES")})) << fUi.events.join(u',').toStdString();
  // The local exchange has no description table: the window reads the securities instead.
  auto* secUniq = dynamic_cast<TRvsBrowseAction*>(Action("SecUniq"));
  ASSERT_NE(secUniq, nullptr);
  secUniq->SetTable(Q("SECURITIES"));
  TfrBaseBrowse* secs = OpenWindow("Secs", "SECURITIES");
  ASSERT_NE(secs, nullptr);
  ASSERT_GE(secs->GetDataSet()->Count(), 2);
  // Not the row a new window focuses by itself.
  const QString first = VarToStr(secs->GetDataSet()->Records()->GetItem(0)->GetDataN(Q("SECCODE")));
  const char* const wanted = first.trimmed() == u"USD000UTSTOM" ? "EUR_RUB__TOM" : "USD000UTSTOM";
  ASSERT_TRUE(Focus(secs, "SECCODE", wanted));

  ASSERT_TRUE(secUniq->Execute());
  auto* description = dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser());
  ASSERT_NE(description, nullptr);
  ASSERT_NE(description, secs);
  EXPECT_EQ(description->GetContext()->GetCode(), Q("SecUniq"));
  EXPECT_EQ(Current(description, "SECCODE"), Q(wanted));

  // Asked from the description window itself, no security is taken: it stays where the
  // user put it.
  ASSERT_TRUE(Focus(description, "SECCODE", "CNYRUB_TOM"));
  ASSERT_TRUE(secUniq->Execute());
  auto* again = dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Current(again, "SECCODE"), again == description ? Q("CNYRUB_TOM") : QString());
}

TEST_F(TableCommandsSimTest, UserTradesLoadTheReportsOnlyWhenTheSessionHasThem) {
  ASSERT_TRUE(Open({Q("BOARDS")})) << fUi.events.join(u',').toStdString();
  auto* usTrades = dynamic_cast<TRvsContextAction*>(Action("UsTrades"));
  ASSERT_NE(usTrades, nullptr);
  // The local exchange has no user trades: an empty table stands in for them.
  fMain->MainStore()->Tables()->Add(Q("USTRADES"));
  ASSERT_EQ(fMain->MainStore()->FindTable(Q("REPORTS")), nullptr);
  fMain->PendingTables().clear();
  usTrades->Prepare();
  EXPECT_FALSE(fMain->PendingTables().contains(Q("REPORTS")));

  // A session whose interface has the reports.
  fMain->MainStore()->Tables()->Add(Q("REPORTS"));
  usTrades->Prepare();
  usTrades->Prepare();
  EXPECT_EQ(fMain->PendingTables().count(Q("REPORTS")), 1);
}

TEST_F(TableCommandsSimTest, TheDefaultPageComesOnTheDesktopAndIsReplacedOnlyWhenAgreed) {
  ASSERT_TRUE(Open({Q("BOARDS"), Q("SECURITIES")})) << fUi.events.join(u',').toStdString();
  TMDIManager* desktop = fMain->MDIManager();
  const auto pageBoard = [desktop]() -> TMDIBoard* {
    for (int i = 0; i < desktop->Count(); ++i)
      if (desktop->Item(i)->FindLayerID(kPageID) >= 0)
        return desktop->Item(i);
    return nullptr;
  };
  ASSERT_EQ(pageBoard(), nullptr);
  TCustomAction* page = Action("DefaultLayoutPage");
  ASSERT_NE(page, nullptr);
  {
    tt_test::ScriptedTaskDialogs dialogs;
    ASSERT_TRUE(page->Execute());
    EXPECT_TRUE(dialogs.Questions().empty());
  }
  TMDIBoard* board = pageBoard();
  ASSERT_NE(board, nullptr);
  const int sheets = board->Count();
  EXPECT_EQ(board->Item(board->FindLayerID(kPageID))->Caption(), Q("Positions page"));

  // Asked again while the page is there: the user is asked, and No keeps the desktop.
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrNo, Q("already loaded"));
    ASSERT_TRUE(page->Execute());
    EXPECT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  EXPECT_EQ(pageBoard(), board);
  EXPECT_EQ(board->Count(), sheets);
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrYes, Q("already loaded"));
    ASSERT_TRUE(page->Execute());
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  EXPECT_EQ(pageBoard()->Count(), sheets) << "replaced, not added";
}

// At a logon onto the last session's desktop the page comes once; a
// program without the document, or a logon onto a fresh desktop, keeps the page due.
TEST_F(TableCommandsSimTest, TheDefaultPageComesOnceAtALogonOntoTheLastDesktop) {
  tt_test::EditionSettings settings(fTemp.Path());
  const auto pageShown = [this] {
    TMDIManager* desktop = fMain->MDIManager();
    for (int i = 0; i < desktop->Count(); ++i)
      if (desktop->Item(i)->FindLayerID(kPageID) >= 0)
        return true;
    return false;
  };
  const auto logOff = [this] {
    fMain->Disconnect();
    ASSERT_TRUE(
        core_test::PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }, 5000));
    fMain.reset();
    // The next logon waits for its own session.
    fUi.sessionsOpened = 0;
  };
  DropPageDocument();
  const bool opened = Open({Q("BOARDS")});
  RestorePageDocument();
  ASSERT_TRUE(opened) << fUi.events.join(u',').toStdString();
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(GVProfile()->DefaultLayoutPageLoaded, 0);
  logOff();

  TConnectLogon fresh;
  fresh.User = Q("MU0001");
  fresh.Password = Q("demo1");
  fresh.Profile = Q("Local");
  fresh.NoCache = true;
  fresh.NoLayout = true;
  fUi.logons.clear();
  fUi.logons.push_back(fresh);
  ASSERT_TRUE(Open({Q("BOARDS")})) << fUi.events.join(u',').toStdString();
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(GVProfile()->DefaultLayoutPageLoaded, 0);
  logOff();

  fUi.logons.clear();
  ASSERT_TRUE(Open({Q("BOARDS")})) << fUi.events.join(u',').toStdString();
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(GVProfile()->DefaultLayoutPageLoaded, 2);
}

TEST_F(TableCommandsSimTest, WithoutThePageDocumentTheCommandSaysSo) {
  ASSERT_TRUE(Open({Q("BOARDS")})) << fUi.events.join(u',').toStdString();
  DropPageDocument();
  const int boards = fMain->MDIManager()->Count();
  const int sheets = fMain->MDIManager()->Item(0)->Count();
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrClose, Q("There is no default layout for the \"Positions\" module"));
    ASSERT_TRUE(Action("DefaultLayoutPage")->Execute());
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  RestorePageDocument();
  EXPECT_EQ(fMain->MDIManager()->Count(), boards);
  EXPECT_EQ(fMain->MDIManager()->Item(0)->Count(), sheets);
}

TEST_F(TableCommandsSimTest, TheBankAccountWindowSitsInItsBarAndGoesWithTheMainWindow) {
  TfmBaseMainView view;
  auto core = std::make_unique<TfmMain>(view, fEnv, core_test::LibraryFolder());
  core->Settings().ConfirmQuit = false;
  view.Attach(*core);
  QPointer<TfrBankAccFilterBar> bar = MountBankAccFilterBar(view, *core);
  ASSERT_NE(bar, nullptr);
  const QToolBar* holder = nullptr;
  for (const QToolBar* toolbar : view.CatalogueToolbars())
    if (toolbar->objectName() == u"BankAccFilterToolbar")
      holder = toolbar;
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(bar->parentWidget(), holder);
  // The window takes the place of the bar's entries.
  ASSERT_EQ(holder->actions().size(), 1);
  EXPECT_EQ(holder->widgetForAction(holder->actions().front()), bar.data());
  // Nothing to apply before a session.
  EXPECT_FALSE(bar->BankAccApply()->isEnabled());
  EXPECT_FALSE(bar->BankAccLowerLevel()->isEnabled());
  EXPECT_TRUE(bar->OnLowerLevelClick != nullptr);

  // The main window goes before its view: the tool window goes with it.
  core.reset();
  EXPECT_TRUE(bar.isNull());
}

} // namespace
