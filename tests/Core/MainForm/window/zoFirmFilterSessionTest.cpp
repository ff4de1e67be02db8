// The session side of the main window's record and firm filters on real widgets (offscreen)
// over a core logged on to the local exchange: the boards filter follows the boards' user
// status once the session's tables are in, the firm filter reaches the windows bound to the
// firm master, the lower-level view renames the firm field of those windows whose table has
// the clearing firm, and the firm combo lists what the profile's firm list and display
// options say.

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/MainForm/zoFirmFilterBar.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// An exchange administrator, whose rights give the firm filter.
ExchangeSimOptions AdminOptions() {
  ExchangeSimOptions options = FxMarketOptions();
  options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                         "type=32768 firmtype=8 role=TechAdmin"};
  return options;
}

// A table window of a detail action: its context and the extra filter the relations write.
class TFakeWindow : public IRvsDisplay, public IRvsLinkedDisplay {
 public:
  explicit TFakeWindow(TRvsContextAction* action)
      : fContext(InterfacePtr<IRvsContext>(new TRvsContext(action))) {}
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return fContext; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { fContext = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return {}; }
  TRvsParams* LinkParams() override { return &Link; }

  // "NAME=value" of each parameter of the extra filter.
  QString Describe() const {
    QStringList parts;
    for (int i = 0; i < Link.Count(); ++i)
      parts << Link.Items(i)->Name() + u'=' + Link.Items(i)->Value().AsString().trimmed();
    return parts.join(u',');
  }

  TRvsParams Link;

 private:
  InterfacePtr<IRvsContext> fContext;
};

TRvsBrowseAction* Browse(TComponent& owner, const char* code, const char* table) {
  auto* action = new TRvsBrowseAction(&owner);
  action->SetName(Q(code));
  action->SetTable(Q(table));
  return action;
}

TEST(FirmFilterSession, TheBoardsFilterFollowsTheUserStatusOfTheSessionsBoards) {
  TMainWindow window;
  TRvsAccept* boardsFilter = window.Core->BoardsFilter();
  ASSERT_NE(boardsFilter, nullptr);
  EXPECT_FALSE(boardsFilter->Enabled());
  ExchangeSim trading{FxMarketOptions()};
  TempFolder logs("firm-filter-boards");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MU0001"), Q("demo1")));
  TUlsoManager& ulso = *window.Core->Ulso();
  TRvsTable* boards = ulso.FindRvsTable(Q("BOARDS"));
  TRvsTable* markets = ulso.FindRvsTable(Q("MARKETS"));
  ASSERT_TRUE(boards && markets);
  EXPECT_TRUE(boardsFilter->Enabled());
  EXPECT_EQ(boardsFilter->Table(), boards);
  // The exchange's markets carry no user status: a filter over them would hide them all.
  ASSERT_NE(window.Core->MarketFilter(), nullptr);
  EXPECT_EQ(window.Core->MarketFilter()->Table(), nullptr);

  for (const char* name : {"BOARDS", "MARKETS"})
    ulso.LoadTable(Q(name), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return boards->Records()->Count() == 3 && markets->Records()->Count() == 1; }, 10000));
  TRvsView* shown = boards->Select(Q("BOARDID"));
  EXPECT_EQ(shown->Count(), 3);
  EXPECT_EQ(markets->Select(Q("MARKETID"))->Count(), 1);

  // A board the trading system stops leaves the boards the user sees, and comes back.
  TRvsRecord* cets = boards->Find({Variant(Q("CETS"))});
  ASSERT_NE(cets, nullptr);
  cets->Edit();
  cets->SetDataN(Q("STATUS"), Variant(Q("S")));
  cets->Post();
  EXPECT_EQ(shown->Count(), 2);
  EXPECT_EQ(boards->Select(Q("BOARDID"))->Count(), 2);
  cets->Edit();
  cets->SetDataN(Q("STATUS"), Variant(Q("A")));
  cets->Post();
  EXPECT_EQ(shown->Count(), 3);
}

// The windows bound to the firm master take the filter's firm while it is on and lose it when
// it goes off; the lower-level view moves the firm to "CLEARINGFIRMID" where a window's table
// has that column, and back.
TEST(FirmFilterSession, TheFirmMastersWindowsFollowTheFilterAndTheLowerLevelView) {
  TMainWindow window;
  ExchangeSim trading{AdminOptions()};
  TempFolder logs("firm-filter-master");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MA0001"), Q("demoa")));
  TMasterPeer* master = window.Core->FirmMaster();
  ASSERT_NE(master, nullptr);
  TMainFirmFilter* filter = window.Core->FirmFilter();
  ASSERT_NE(filter, nullptr);

  // A table of the main store that knows the clearing firm of each firm.
  TRvsTable* cleared = window.Core->Store()->Tables()->Add(Q("SYS_TEST_CLEARED"));
  cleared->Columns()->Add(Q("FIRMID"), dtString)->SetLength(12);
  cleared->Columns()->Add(Q("CLEARINGFIRMID"), dtString)->SetLength(12);
  TComponent owner;
  TDetailPeer* users = master->Add(Browse(owner, "actTestUsers", "USERS"), Q("FIRMID"), rkImplicit,
                                   TRvsParamOptions{poFirmId}, prEQ);
  TDetailPeer* clearedFirms = master->Add(Browse(owner, "actTestCleared", "SYS_TEST_CLEARED"),
                                          Q("FIRMID"), rkImplicit, TRvsParamOptions{}, prEQ);
  TFakeWindow usersWindow(users->Action());
  TFakeWindow clearedWindow(clearedFirms->Action());
  TRelationsManager* relations = window.Core->RelationsManager();
  relations->WindowOpened(&usersWindow);
  relations->WindowOpened(&clearedWindow);
  ASSERT_EQ(users->LinkCount(), 1);
  ASSERT_EQ(clearedFirms->LinkCount(), 1);

  filter->FilterByFirm(true, Q("MB0002"));
  ASSERT_TRUE(filter->Enabled());
  EXPECT_EQ(usersWindow.Describe(), Q("FIRMID=MB0002"));
  EXPECT_EQ(clearedWindow.Describe(), Q("FIRMID=MB0002"));
  // Another firm replaces the first.
  filter->FilterByFirm(true, Q("MB0003"));
  EXPECT_EQ(usersWindow.Describe(), Q("FIRMID=MB0003"));

  filter->LowerLevel.Down = true;
  filter->LowerLevelClick();
  EXPECT_EQ(filter->FirmFilterParams(), Q("FIRMID;CLEARINGFIRMID"));
  EXPECT_EQ(users->Fields()->CommaText(), Q("FIRMID")) << "its table has no clearing firm";
  EXPECT_EQ(clearedFirms->Fields()->CommaText(), Q("CLEARINGFIRMID"));
  EXPECT_EQ(usersWindow.Describe(), Q("FIRMID=MB0003"));
  EXPECT_EQ(clearedWindow.Describe(), Q("CLEARINGFIRMID=MB0003"));
  filter->LowerLevel.Down = false;
  filter->LowerLevelClick();
  EXPECT_EQ(clearedFirms->Fields()->CommaText(), Q("FIRMID"));
  EXPECT_EQ(clearedWindow.Describe(), Q("FIRMID=MB0003"));

  // The filter off: the windows show every firm again.
  filter->FilterByFirm(true, Q("MB0003"));
  ASSERT_FALSE(filter->Enabled());
  EXPECT_EQ(usersWindow.Describe(), QString());
  EXPECT_EQ(clearedWindow.Describe(), QString());
  relations->WindowClosed(&usersWindow);
  relations->WindowClosed(&clearedWindow);
}

// A settings manager over a folder of its own while a test runs.
class TProfileFolder {
 public:
  TProfileFolder() : fFolder("firm-filter-profile") {
    const QString folder = QString::fromStdString(fFolder.Path());
    SetSettingsManagerFactory([folder] {
      return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                  QStringList{QStringLiteral("tradeterm")});
    });
  }
  ~TProfileFolder() {
    FreeSettingsManager();
    SetSettingsManagerFactory({});
  }
  TProfileFolder(const TProfileFolder&) = delete;
  TProfileFolder& operator=(const TProfileFolder&) = delete;

  TKQProfile& Profile() const {
    return *dynamic_cast<TKQSettingsManager*>(SettingsManager())->Profile();
  }

 private:
  TempFolder fFolder;
};

// The combo lists the firms of the profile's firm list while that list is in use, in the
// layout of the profile's display options.
TEST(FirmFilterSession, TheFirmComboFollowsTheProfilesFirmListAndDisplayOptions) {
  TProfileFolder settings;
  settings.Profile().NamesInsteadOfIds = true;
  TMainWindow window;
  ExchangeSim trading{AdminOptions()};
  TempFolder logs("firm-filter-combo");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MA0001"), Q("demoa")));
  TFirmFilterBar* bar = window.View->FirmFilterBar();
  ASSERT_NE(bar, nullptr);
  TRvsLookupCombo* combo = bar->lcFirmFilter();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return combo->ListSource() && combo->ListSource()->Count() == 4; }, 10000));
  TMainFirmFilter* filter = window.Core->FirmFilter();
  // Names first, ordered by name: "Demo Bank", "Market Stream", "Second Bank", "Third Bank".
  EXPECT_EQ(combo->Model().ListFields(), Q("FIRMNAME;FIRMID"));
  TRvsView* firms = combo->ListSource();
  EXPECT_EQ(firms->OrderBy(), Q("FIRMNAME"));
  QStringList order;
  for (int i = 0; i < firms->Count(); ++i)
    order << (*firms->Records())[i]->GetDataN(Q("FIRMID")).AsString().trimmed();
  EXPECT_EQ(order, QStringList({Q("MB0001"), Q("MB0009"), Q("MB0002"), Q("MB0003")}));

  // The profile's list in use: only its firms, still eight rows dropped down.
  TEnabledStringList& list = settings.Profile().FirmFilterList;
  list.Add(Q("MB0003"));
  list.Add(Q("MB0009"));
  list.SetEnabled(true);
  filter->RefreshFirmList();
  EXPECT_EQ(firms->Count(), 2);
  EXPECT_EQ(combo->Model().DropDownCount(), 8);
  // FilterByFirm on another firm adds it to the list, and the combo shows it.
  filter->FilterByFirm(true, Q("MB0002"));
  EXPECT_EQ(list.IndexOf(Q("MB0002")), 2);
  EXPECT_EQ(firms->Count(), 3);
  // The list out of use: every firm again.
  list.SetEnabled(false);
  filter->RefreshFirmList();
  EXPECT_EQ(firms->Count(), 4);
}

// The tool-bar popup's firm-filter entry shows only while a session gives the filter its
// master; an open popup follows the session on the timer's ticks.
TEST(FirmFilterSession, AnOpenToolbarPopupFollowsTheSessionOnTheTick) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  view.show();
  QMenu* toolbars = view.menuBar()->findChild<QMenu*>(Q("ToolbarsMenu"));
  ASSERT_NE(toolbars, nullptr);
  QAction* toggle = nullptr;
  for (QAction* action : toolbars->actions())
    if (action->property("tt.toolbar").toString() == Q("FirmFilterToolbar"))
      toggle = action;
  ASSERT_NE(toggle, nullptr);
  toolbars->popup(QPoint(10, 10));
  ASSERT_TRUE(toolbars->isVisible());
  EXPECT_FALSE(toggle->isVisible()) << "no session, no firm master";

  ExchangeSim trading{AdminOptions()};
  TempFolder logs("firm-filter-popup");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MA0001"), Q("demoa")));
  ASSERT_NE(window.Core->FirmMaster(), nullptr);
  // The board selection after the logon closed the popup: it opens again over the session.
  if (!toolbars->isVisible())
    toolbars->popup(QPoint(10, 10));
  ASSERT_TRUE(toolbars->isVisible());
  window.Core->RefreshTimedMenus();
  EXPECT_TRUE(toggle->isVisible());

  window.Core->Disconnect();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
  ASSERT_TRUE(toolbars->isVisible());
  window.Core->RefreshTimedMenus();
  EXPECT_FALSE(toggle->isVisible());
  toolbars->hide();
}

// The combo's list view belongs to the firms table and asks the bar's filter for every firm:
// a bar that goes first leaves a view that lets every firm through.
TEST(FirmFilterSession, TheFirmsViewOutlivesItsBar) {
  TRvsTable firms{Q("FIRMS")};
  firms.Columns()->Add(Q("FIRMID"), dtString)->SetLength(12);
  firms.SetPrimaryKey(Q("FIRMID"));
  firms.Insert({Variant(Q("MB0001"))});
  TMainFirmFilter filter;
  filter.AcceptFirm = [](TRvsRecord* firm) {
    return firm->GetDataN(Q("FIRMID")).AsString().trimmed() == Q("MB0001");
  };
  auto bar = std::make_unique<TFirmFilterBar>(filter, Q("Firm Filter"));
  filter.BindFirms(&firms);
  TRvsView* view = bar->lcFirmFilter()->ListSource();
  ASSERT_NE(view, nullptr);
  firms.Insert({Variant(Q("MB0002"))});
  EXPECT_EQ(view->Count(), 1);
  bar.reset();
  // MB0002 stays out until the view is built again; MB0003 passes.
  firms.Insert({Variant(Q("MB0003"))});
  EXPECT_EQ(view->Count(), 2);
}

TEST(FirmFilterSession, LookupFieldsByTheDisplayOptions) {
  TRvsTable firms{Q("FIRMS")};
  firms.Columns()->Add(Q("FIRMID"), dtString)->SetLength(12);
  firms.Columns()->Add(Q("FIRMNAME"), dtString)->SetLength(30);
  TRvsTable withCodes{Q("FIRMS")};
  for (const char* name : {"FIRMID", "FIRMCODE", "FIRMNAME"})
    withCodes.Columns()->Add(Q(name), dtString)->SetLength(12);
  TRvsTable bare{Q("FIRMS")};
  bare.Columns()->Add(Q("FIRMID"), dtString)->SetLength(12);
  struct Case {
    bool names;
    bool shortIds;
    const TRvsTable* table;
    const char* list;
    const char* order;
  };
  for (const Case& c : {
           Case{false, false, &withCodes, "FIRMID;FIRMNAME", "FIRMID"},
           Case{false, true, &withCodes, "FIRMCODE;FIRMNAME", "FIRMCODE"},
           Case{true, false, &withCodes, "FIRMNAME;FIRMID", "FIRMNAME"},
           Case{true, true, &withCodes, "FIRMNAME;FIRMCODE", "FIRMNAME"},
           // A table without short codes keeps the identifier; one without names shows it alone.
           Case{true, true, &firms, "FIRMNAME;FIRMID", "FIRMNAME"},
           Case{false, true, &firms, "FIRMID;FIRMNAME", "FIRMID"},
           Case{true, false, &bare, "FIRMID", "FIRMID"},
       }) {
    const TFirmLookupFields fields = FirmLookupFields(c.names, c.shortIds, c.table);
    EXPECT_EQ(fields.Key, Q("FIRMID"));
    EXPECT_EQ(fields.List, Q(c.list)) << c.names << c.shortIds << c.list;
    EXPECT_EQ(fields.Order, Q(c.order)) << c.names << c.shortIds << c.list;
  }
}

} // namespace
