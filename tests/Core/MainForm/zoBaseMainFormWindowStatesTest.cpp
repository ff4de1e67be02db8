// The main window's window and filter commands over its real desktop: the snapshot the rules
// see (the active table window's filter, a chart, the securities table, the active frame's
// sheet, the kind's duplication) and the catalogue's actions set from it, offline and logged
// on to the local exchange; the session timer's menu refresh; and the window kind a context
// opens as.

#include "Core/MainForm/zoBaseMainFormWindowStates.h"

#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// The port's answers to the window commands' questions, and what the core showed.
class TStatesUi : public tt_test::FakeMainWindowUi {
 public:
  bool IsActiveForm() override { return activeForm; }
  bool ActiveColumnFilterable() override { return columnFilterable; }
  void ShowWindowStates(const TWindowActionStates& states) override {
    ++shownStates;
    freedItems += states.FreeWindowItems ? 1 : 0;
    moveToSheet = states.MoveToSheet;
  }
  void RefreshTimedMenus() override { ++timedRefreshes; }

  bool activeForm = true;
  bool columnFilterable = true;
  int shownStates = 0;
  int freedItems = 0;
  int timedRefreshes = 0;
  TActionState moveToSheet;
};

// A window of a kind that shows its context; a table window when it has a table to show.
class TStateWindow : public TBaseChild, public IRvsBrowser {
 public:
  TStateWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }
  IRvsDisplay* DisplayInterface() override { return this; }

  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return fContext; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { fContext = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return {}; }
  TRvsRecord* GetCurrent() const override { return Current; }
  TRvsView* GetDataSet() const override { return Shown ? Shown->DefaultView() : nullptr; }
  TRvsGridBookmarks* GetSelection() const override { return nullptr; }

  TRvsTable* Shown = nullptr;
  TRvsRecord* Current = nullptr;

 private:
  const TBaseChildClass& fClass;
  InterfacePtr<IRvsContext> fContext;
};

// A display window that is no table window (a chart's).
class TChartWindow : public TBaseChild, public IRvsDisplay {
 public:
  TChartWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }
  IRvsDisplay* DisplayInterface() override { return this; }
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return fContext; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { fContext = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return {}; }

 private:
  const TBaseChildClass& fClass;
  InterfacePtr<IRvsContext> fContext;
};

TBaseChildClass MakeClass(const char* name, TChildBehaviour behaviour) {
  TBaseChildClass clazz;
  clazz.LayoutName = QString::fromLatin1(name);
  clazz.Behaviour = behaviour;
  return clazz;
}

TBaseChildClass gTable = MakeClass("Table", {cbDuplicatable});
TBaseChildClass gChart = MakeClass("Chart", {});

void BindClasses() {
  gTable.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TStateWindow>(manager, gTable);
  };
  gChart.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TChartWindow>(manager, gChart);
  };
}

// A context that is a browse and a chart context at once.
class TBrowseChartContext : public TRvsBrowseContext, public virtual IRvsChartContext {
 public:
  using TRvsBrowseContext::TRvsBrowseContext;
  int GetImageIndex() const override { return TRvsBrowseContext::GetImageIndex(); }
};

class BaseMainFormWindowStatesTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormWindowStatesTest() : MainFormExchangeTest("base-main-form-window-states") {
    BindClasses();
    fSecurities.Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    fSecurities.Insert({Variant(QStringLiteral("USD000UTSTOM"))});
    fOrders.Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
    fBrowse.SetOptions({boLateBinding});
  }
  ~BaseMainFormWindowStatesTest() override { ClearChildFactories(); }

  std::unique_ptr<TfmBaseMain> MakeMain() {
    auto main = std::make_unique<TfmBaseMain>(fUi, fEdition, fEnv, LibraryFolder());
    main->SetConnection(&fProfile);
    main->Settings().ConfirmQuit = false;
    main->initialize();
    return main;
  }

  // A table window over `shown` whose context is a browse context with `filter` conditions.
  TStateWindow* OpenTable(TfmBaseMain& main, TRvsTable* shown, int conditions, bool active) {
    const InterfacePtr<IRvsContext> context = fBrowse.Prepare();
    TRvsFilter* filter = dynamic_cast<IRvsBrowseContext*>(context.get())->GetFilter();
    for (int i = 0; i < conditions; ++i)
      filter->Params()->Add(QStringLiteral("P%1").arg(i), Variant(i));
    filter->SetActive(active);
    auto* window = dynamic_cast<TStateWindow*>(
        main.MDIManager()->AppendChild(&gTable, context, TXmlNode(), true));
    if (window) {
      window->Shown = shown;
      window->Display();
    }
    return window;
  }

  TCustomAction* Action(TfmBaseMain& main, const char* name) {
    return main.ActionCatalogue()->FindAction(QString::fromLatin1(name));
  }

  TStatesUi fUi;
  TRvsTable fSecurities{QStringLiteral("SECURITIES")};
  TRvsTable fOrders{QStringLiteral("ORDERS")};
  TRvsBrowseAction fBrowse;
};

// What the rules are given comes from the active window and the desktop as they stand at the
// moment of the update.
TEST_F(BaseMainFormWindowStatesTest, TheSnapshotFollowsTheActiveWindow) {
  auto main = MakeMain();
  // A desktop with one user sheet beside the on-top sheet.
  main->MDIManager()->Empty();
  TWindowStateSnapshot s = main->WindowStateSnapshot();
  EXPECT_FALSE(s.Online);
  EXPECT_FALSE(s.BrowserActive);
  EXPECT_FALSE(s.FrameActive);
  EXPECT_FALSE(s.ChildActive);

  TStateWindow* orders = OpenTable(*main, &fOrders, 2, true);
  ASSERT_NE(orders, nullptr);
  s = main->WindowStateSnapshot();
  EXPECT_TRUE(s.BrowserActive);
  EXPECT_TRUE(s.HasFilterObject);
  EXPECT_TRUE(s.FilterFilled);
  EXPECT_TRUE(s.FilterActive);
  EXPECT_TRUE(s.ColumnFilterPossible);
  EXPECT_FALSE(s.ShowsSecurities) << "ORDERS is not the securities action's table";
  EXPECT_FALSE(s.HasSelection);
  EXPECT_FALSE(s.ChartActive);
  EXPECT_TRUE(s.FrameActive);
  EXPECT_TRUE(s.FrameClosable);
  EXPECT_FALSE(s.FrameOnTopSheet);
  EXPECT_TRUE(s.ChildActive);
  EXPECT_TRUE(s.ChildDuplicatable);
  // The grid's current column decides the column filter, and so does the context's option.
  fUi.columnFilterable = false;
  EXPECT_FALSE(main->WindowStateSnapshot().ColumnFilterPossible);
  fUi.columnFilterable = true;
  fBrowse.SetOptions({boLateBinding, boNoFilters});
  ASSERT_NE(OpenTable(*main, &fOrders, 1, false), nullptr);
  EXPECT_FALSE(main->WindowStateSnapshot().ColumnFilterPossible);
  fBrowse.SetOptions({boLateBinding});
  // The active frame counts only while the main window is the active form.
  fUi.activeForm = false;
  s = main->WindowStateSnapshot();
  EXPECT_FALSE(s.FrameActive);
  EXPECT_TRUE(s.ChildActive);
  fUi.activeForm = true;

  TStateWindow* securities = OpenTable(*main, &fSecurities, 0, false);
  ASSERT_NE(securities, nullptr);
  s = main->WindowStateSnapshot();
  EXPECT_TRUE(s.ShowsSecurities);
  EXPECT_TRUE(s.HasFilterObject);
  EXPECT_FALSE(s.FilterFilled);
  EXPECT_FALSE(s.FilterActive);
  EXPECT_FALSE(s.HasSelection);
  securities->Current = fSecurities.Records()->Records(0);
  EXPECT_TRUE(main->WindowStateSnapshot().HasSelection);
  // On the on-top sheet.
  TMDIManager& manager = *main->MDIManager();
  ASSERT_TRUE(manager.MoveToLayer(securities->Frame(), manager.ActiveBoard()->Item(0)));
  manager.SelectFrame(securities->Frame());
  EXPECT_TRUE(main->WindowStateSnapshot().FrameOnTopSheet);

  TRvsChartAction chartAction;
  auto* chart = manager.AppendChild(&gChart, chartAction.Prepare(), TXmlNode(), true);
  ASSERT_NE(chart, nullptr);
  chart->Display();
  manager.SelectFrame(chart->Frame());
  s = main->WindowStateSnapshot();
  EXPECT_TRUE(s.ChartActive);
  EXPECT_FALSE(s.BrowserActive);
  EXPECT_FALSE(s.ChildDuplicatable);
}

// Offline every window command is hidden and the submenus' and the window list's items are
// freed; the filter commands are hidden too, whatever the active window.
TEST_F(BaseMainFormWindowStatesTest, WithoutASessionTheWindowCommandsAreHidden) {
  auto main = MakeMain();
  ASSERT_NE(OpenTable(*main, &fOrders, 1, true), nullptr);
  main->UpdateWindowActionStates();
  for (const char* name :
       {"CopyWindow", "CloseWindow", "AlwaysOnTop", "TileWindows", "CascadeWindows",
        "RearrangeWindows", "FilterActive", "FilterBuilder", "FilterColumn"}) {
    SCOPED_TRACE(name);
    TCustomAction* action = Action(*main, name);
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->Visible());
  }
  EXPECT_FALSE(Action(*main, "DesktopLoad")->Enabled());
  EXPECT_EQ(fUi.shownStates, 1);
  EXPECT_EQ(fUi.freedItems, 1);
  EXPECT_EQ(fUi.moveToSheet.Visible, false);
}

// The session timer refreshes the timed menus on its ticks.
TEST_F(BaseMainFormWindowStatesTest, TheSessionTimerRefreshesTheTimedMenus) {
  auto main = MakeMain();
  EXPECT_TRUE(PumpUntil([&] { return fUi.timedRefreshes >= 2; }));
}

// A context that is both a browse and a chart context opens a table window.
TEST_F(BaseMainFormWindowStatesTest, ABrowseAndChartContextOpensAsATable) {
  RegisterFactory(gTable);
  RegisterFactory(gChart);
  auto main = MakeMain();
  main->OpenContextWindow(MakeInterface<TBrowseChartContext>(&fBrowse));
  TBaseChild* opened = main->MDIManager()->ActiveChild();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->LayoutName(), u"Table");
  TRvsChartAction chartAction;
  main->OpenContextWindow(chartAction.Prepare());
  ASSERT_NE(main->MDIManager()->ActiveChild(), opened);
  EXPECT_EQ(main->MDIManager()->ActiveChild()->LayoutName(), u"Chart");
}

// Logged on, the catalogue's own update pass (the list's handler) sets each command from the
// desktop at that moment.
TEST_F(BaseMainFormWindowStatesTest, TheListUpdateSetsTheCommandsOnline) {
  tt_test::ExchangeSim sim;
  UseExchange(sim);
  auto main = MakeMain();
  fUi.boardChoices.push_back(QStringList{QStringLiteral("CETS")});
  TConnectLogon logon;
  logon.User = QStringLiteral("MU0001");
  logon.Password = QStringLiteral("demo1");
  logon.Profile = QStringLiteral("Local");
  logon.NoCache = true;
  fUi.logons.push_back(logon);
  ASSERT_TRUE(main->Connect(fProfile));
  ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }));
  ASSERT_EQ(fUi.sessionsOpened, 1) << fUi.errors.join(u'\n').toStdString();
  ASSERT_TRUE(PumpUntil([&] { return main->InitState() == isInitialized; }));

  TCustomAction* close = Action(*main, "CloseWindow");
  TCustomAction* copy = Action(*main, "CopyWindow");
  TCustomAction* desktop = Action(*main, "DesktopLoad");
  TCustomAction* onTop = Action(*main, "AlwaysOnTop");
  TCustomAction* filterActive = Action(*main, "FilterActive");
  // The window layer runs these commands; here they run nothing, so that they count as built.
  for (TCustomAction* action : {close, copy, onTop})
    if (!action->OnExecute)
      action->OnExecute = [](TBasicAction*) {};
  main->MDIManager()->Empty();
  for (TCustomAction* action : {close, copy, desktop, onTop, filterActive})
    action->Update();
  EXPECT_TRUE(close->Visible());
  EXPECT_FALSE(close->Enabled()) << "no window is open";
  EXPECT_FALSE(copy->Enabled());
  EXPECT_TRUE(desktop->Enabled());
  EXPECT_FALSE(onTop->Checked());
  EXPECT_TRUE(filterActive->Visible());
  EXPECT_FALSE(filterActive->Enabled());

  TStateWindow* window = OpenTable(*main, &fOrders, 1, true);
  ASSERT_NE(window, nullptr);
  for (TCustomAction* action : {close, copy, onTop, filterActive})
    action->Update();
  EXPECT_TRUE(close->Enabled());
  EXPECT_TRUE(copy->Enabled());
  EXPECT_TRUE(filterActive->Enabled());
  EXPECT_TRUE(filterActive->Checked());
  EXPECT_FALSE(onTop->Checked());
  TMDIManager& manager = *main->MDIManager();
  ASSERT_TRUE(manager.MoveToLayer(window->Frame(), manager.ActiveBoard()->Item(0)));
  manager.SelectFrame(window->Frame());
  onTop->Update();
  EXPECT_TRUE(onTop->Checked());

  // The session goes: the commands are hidden at the next update.
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  close->Update();
  copy->Update();
  EXPECT_FALSE(close->Visible());
  EXPECT_FALSE(copy->Visible());
}

} // namespace
