// The main window's action catalogue as built into the program: its actions and their
// settings, every menu, tool-bar, popup and group item naming something that exists, the
// short cuts that several actions share, the binding of the handlers by name against the
// pending list, a row of the role file for every action, and descriptions it refuses.

#include "Core/MainForm/zoBaseMainFormActions.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/RoleRows.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace core_test;

namespace {

// Checks the main window's action catalogue from three sides: the description built into the
// program, the handlers of a core that are bound to it by name, and small XML texts written in the
// tests. The first fixture reads the actions, menus, groups and schemes of the built-in catalogue;
// the second sets a core over a fake window, and its tests call initialize before they use the
// core's own catalogue. The reader tests pass XML to the constructor, which parses it at once, so
// a mistake surfaces as an exception there. The access manager and the translator are reached
// through global functions, so tests that fill them also empty them again. GoogleTest takes
// ownership of the environment registered here.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// Turns one level of items into comparable names without going into submenus. A separator gives
// "-" even when it has a name, an action item gives its action, and anything else gives its name
// or, lacking one, its caption. The session menu thus starts "Connect", "-", "ChangePwd".
QStringList Names(const std::vector<TMainFormItem>& items) {
  QStringList names;
  for (const TMainFormItem& item : items)
    names << (item.Kind == ikSeparator ? QStringLiteral("-")
              : item.Kind == ikAction  ? item.Action
              : !item.Name.isEmpty()   ? item.Name
                                       : item.Caption);
  return names;
}

// Walks the tree depth first: an item is visited before the items nested in it, and siblings keep
// their order. A leaf has an empty list, which ends the recursion.
void ForEachItem(const std::vector<TMainFormItem>& items,
                 const std::function<void(const TMainFormItem&)>& visit) {
  for (const TMainFormItem& item : items) {
    visit(item);
    ForEachItem(item.Items, visit);
  }
}

// GoogleTest makes a new fixture object for each test, so attached modules, context handlers and
// OnUpdate callbacks set on the catalogue in one test do not reach the next.
class BaseMainFormActionsTest : public ::testing::Test {
 protected:
  TBaseMainFormActions fCatalogue;

  // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value and cannot
  // stand in a function that returns a pointer. A missing action is therefore reported here but
  // still comes back as null, and the caller has to stop before using it.
  TCustomAction* Need(const char* name) {
    TCustomAction* action = fCatalogue.FindAction(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
};

TEST_F(BaseMainFormActionsTest, ActionsCarryTheirKindsCaptionsKeysAndStates) {
  struct Case {
    const char* name;
    TMainFormActionKind kind;
    const char* category;
    const char* caption;
    const char* shortCut;
    bool visible;
    bool enabled;
  };
  // One row for each combination worth pinning: the different kinds, actions that start hidden or
  // disabled, and keys with one, two or no modifiers. An empty key text stands for no short cut.
  const Case cases[] = {
      {"Connect", akPlain, "Session", "&Login...", "", true, true},
      {"Quit", akExit, "Session", "E&xit", "", true, true},
      {"ViewTransParams", akPlain, "Session", "&Details...", "", true, false},
      {"SecondaryUnavail", akBrowse, "Session", "Clearing System temporarily  unavailable", "",
       true, true},
      {"FilterActive", akPlain, "Data", "Filter &Active", "Ctrl+Space", true, true},
      {"ExportToClipboard", akPlain, "Data", "&Clipboard", "Ctrl+Shift+C", true, true},
      {"CopyGroup", akMulti, "Data", "CopyGroup", "Ctrl+C", true, true},
      {"BackSheet", akPlain, "View", "Return to Previous Sheet", "Alt+Backspace", true, true},
      {"Full_Screen", akPlain, "View", "&Full Screen Mode", "F11", false, true},
      {"SetupToolbars", akPlain, "View", "Customi&ze...", "", false, true},
      {"GoToWindow", akPlain, "Window", "&Go to Window...", "Alt+0", true, true},
      {"CloseWindow", akPlain, "Window", "&Close", "Ctrl+F4", true, true},
      {"UseValueSets", akPlain, "Tools", "A&pply Data Sets", "Ctrl+Shift+Space", true, true},
      {"ValidationDeleteAll", akExecute, "Tools", "Delete A&ll...", "", true, true},
      {"ScheduleModify", akPlain, "Tools", "&Display...", "Enter", true, true},
      {"SaveToPacket", akSimple, "Actions", "Sa&ve to Order Packet...", "Ctrl+Shift+F2", true,
       true},
      {"MessageView", akSimple, "Actions", "&View Message...", "", true, false},
      {"AdminTimeSecClose", akExecute, "Admin.Admin", "Close Trading Session", "", true, true},
      {"AggTradesChart", akChart, "Charts", "All Trades C&hart", "", true, true},
      {"HelpSupport", akPlain, "Help", "Technical &Support", "", false, true},
      {"RiskFirms", akBrowse, "Tables.Clearing", "Firms (clear. sys.)", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCustomAction* action = Need(c.name);
    // Ends the whole test, not just this row, since the checks below use the pointer.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Name(), QString::fromLatin1(c.name)) << "the object name";
    // Being found by name is not enough: the action must also belong to the catalogue's own list,
    // which the count below and the short-cut and role tests walk by index.
    EXPECT_EQ(action->ActionList(), fCatalogue.Actions());
    EXPECT_EQ(fCatalogue.ActionInfo(action->Name())->Kind, c.kind);
    EXPECT_EQ(action->Category(), QString::fromLatin1(c.category));
    EXPECT_EQ(action->Caption(), QString::fromLatin1(c.caption));
    // Both sides are compared as key codes, so the table can use the same text form as the
    // description.
    EXPECT_EQ(action->ShortCut(), TextToShortCut(QString::fromLatin1(c.shortCut)));
    EXPECT_EQ(action->Visible(), c.visible);
    EXPECT_EQ(action->Enabled(), c.enabled);
  }
  // A guard against actions added or lost unnoticed. Whoever adds an action to the description
  // updates this number and also gives the action a row in the role file, which the last test
  // demands.
  EXPECT_EQ(fCatalogue.Actions()->ActionCount(), 94);
  EXPECT_EQ(Need("CopyObject")->SecondaryShortCuts(),
            std::vector<TShortCut>{TShortCut(scCtrl | VK_INSERT)});
  // The sheet-navigation actions share a handler and are told apart by their tags.
  int tag = 0;
  // The order of this list is the order of the tags: NextSheet 0, PrevSheet 1, FirstSheet 2,
  // LastSheet 3, BackSheet 4. Moving a name or changing a tag breaks the match.
  for (const char* name : {"NextSheet", "PrevSheet", "FirstSheet", "LastSheet", "BackSheet"})
    EXPECT_EQ(fCatalogue.ActionInfo(QString::fromLatin1(name))->Tag, tag++) << name;
}

// Picks a few table actions that together use the richer parts of the description: parameters with
// relations, colours, roles, hidden fields, nested parameter items and links to other actions. The
// casts also prove that each kind creates its own class.
TEST_F(BaseMainFormActionsTest, TableActionsCarryTablesParametersRolesAndGroups) {
  auto* secs =
      dynamic_cast<TRvsBrowseAction*>(fCatalogue.FindContextAction(QStringLiteral("secs")));
  ASSERT_NE(secs, nullptr) << "found by code, letter case ignored";
  EXPECT_EQ(secs->Table(), u"SECURITIES");
  EXPECT_EQ(secs->Store(), u"KQ");
  EXPECT_EQ(secs->Options(), TRvsBrowseOptions{boMultiSelect});
  // Compares pointers: the action refers to the catalogue's group object itself, so module actions
  // later inserted into that group are seen through the action too.
  EXPECT_EQ(secs->Actions(), fCatalogue.FindGroup(QStringLiteral("ctxSecs")));
  const TRvsParam* external = secs->Params()->Find(QStringLiteral("SYS_EXTERNALSECURITY"));
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->Relation(), prEN);
  EXPECT_FALSE(external->Visible());
  // Stops here if the colour is missing, because the next line looks it up again and uses the
  // result unchecked.
  ASSERT_NE(secs->Colors()->Find(QStringLiteral("Up")), nullptr);
  EXPECT_EQ(secs->Colors()->Find(QStringLiteral("Up"))->Caption(), u"Last Up");
  EXPECT_EQ(fCatalogue.FindContextAction(QStringLiteral("Connect")), nullptr)
      << "a plain action is no table action";
  EXPECT_EQ(fCatalogue.FindContextAction(QStringLiteral("NoSuchAction")), nullptr);

  auto* trans = dynamic_cast<TRvsBrowseAction*>(fCatalogue.FindAction(QStringLiteral("TransLog")));
  ASSERT_NE(trans, nullptr);
  // Brace lists build option sets; the extra parentheses keep the comma inside them from splitting
  // the macro's arguments.
  EXPECT_EQ(trans->Options(), (TRvsBrowseOptions{boKeepOnLast, boRowHilight}));
  EXPECT_EQ(trans->HiddenFields()->CommaText(), u"TimeStamp");

  auto* view =
      dynamic_cast<TRvsBrowseAction*>(fCatalogue.FindAction(QStringLiteral("ValidationView")));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Fields()->Count(), 10);
  EXPECT_EQ(view->HelpContext(), 10370);
  EXPECT_EQ(view->Roles(), (TRvsActionRoles{apFirmManager, apTrader}));
  // The value is compared as a Variant holding a boolean, so the description's text must have been
  // converted to that type.
  EXPECT_EQ(view->Params()->Get(QStringLiteral("SYS_USERSTATUS")), Variant(true));

  // A parameter taken from several macros keeps them in order.
  const TRvsParam* board = fCatalogue.FindContextAction(QStringLiteral("EditValueSets"))
                               ->Params()
                               ->Find(QStringLiteral("BOARDID"));
  ASSERT_NE(board, nullptr);
  // The two macros are nested items of the one BOARDID parameter, not two parameters of the same
  // name. The count is asserted first because both positions are read next.
  ASSERT_EQ(board->Items()->Count(), 2);
  EXPECT_EQ(board->Items()->Items(0)->Value(), Variant(u"%BOARDID"));
  EXPECT_EQ(board->Items()->Items(1)->Value(), Variant(u"%SECBOARD"));

  auto* trade = dynamic_cast<TRvsBrowseAction*>(fCatalogue.FindAction(QStringLiteral("TradeTime")));
  ASSERT_NE(trade, nullptr);
  // Two parameters of one action carry different relations, which shows that the relation is kept
  // for each parameter and not for the action.
  EXPECT_EQ(trade->Params()->Find(QStringLiteral("SYS_MARKETID"))->Relation(), prEE);
  EXPECT_EQ(trade->Params()->Find(QStringLiteral("STATUS"))->Relation(), prNE);

  auto* change = dynamic_cast<TRvsExecuteAction*>(
      fCatalogue.FindAction(QStringLiteral("AdminTimeChangeTime")));
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->Options(), TRvsExecuteOptions{eoDialog});
  EXPECT_EQ(change->Params()->Find(QStringLiteral("INSTRID"))->Options(),
            (TRvsParamOptions{poStorable, poStoreNull}));
  EXPECT_FALSE(change->Params()->Find(QStringLiteral("CONFIRMATION"))->Visible());

  // An edit of a trading-time event needs a record of the trading-time window.
  auto* edit =
      dynamic_cast<TRvsExecuteAction*>(fCatalogue.FindAction(QStringLiteral("AdminTimeEdit")));
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->Browsers()->Count(), 1);
  // The link resolves to the very TradeTime object fetched above. A second action of the same name
  // would fail this pointer comparison.
  EXPECT_EQ(edit->Browsers()->Items(0)->Action(), trade);
  EXPECT_EQ(edit->Browsers()->Items(0)->Options(), TRvsActionOptions{aoRequireRecord});
  EXPECT_EQ(edit->Transaction(), u"OPR_TIME_RESET");

  auto* chart =
      dynamic_cast<TRvsChartAction*>(fCatalogue.FindAction(QStringLiteral("AggTradesChart")));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->Colors()->Find(QStringLiteral("Rise"))->GetColor(tcvBackColor), 0xFFA8D830U);
  EXPECT_EQ(chart->Params()->Find(QStringLiteral("TRADETYPE"))->Items()->Count(), 2);
}

// Pins the top level of the menu and the session menu in full. The window and table menus are then
// taken by position, so a menu inserted before them also shifts the indexes used below.
TEST_F(BaseMainFormActionsTest, MainMenuInItsOrder) {
  EXPECT_EQ(
      Names(fCatalogue.MainMenu().Items),
      QStringList({"SessionMenu", "ViewMenu", "AdminMenu", "ActionMenu", "ClassicTableMenu",
                   "TableMenu", "QueryMenu", "ToolsMenu", "DataMenu", "WinMenu", "HelpMenu"}));
  const TMainFormItem& session = fCatalogue.MainMenu().Items.front();
  EXPECT_EQ(session.Caption, u"&Session");
  EXPECT_EQ(Names(session.Items),
            QStringList({"Connect", "-", "ChangePwd", "TransLog", "ServerInfo",
                         "SaveSessionSnapshot", "-", "Disconnect", "Quit"}));
  // Counting from 0, SessionMenu is 0, TableMenu 5 and WinMenu 9.
  const TMainFormItem& window = fCatalogue.MainMenu().Items[9];
  // Names would show this item as "-" and lose its name, so the kind and the name are checked
  // separately.
  EXPECT_EQ(window.Items.back().Kind, ikSeparator);
  EXPECT_EQ(window.Items.back().Name, u"miLastWindowMenuItem") << "the open windows follow it";
  EXPECT_TRUE(fCatalogue.MainMenu().Items[5].Items.empty()) << "the edition fills the table menu";
}

// Every item names an action of the catalogue, an action of a module, an item the edition
// binds, or a tool bar that exists.
TEST_F(BaseMainFormActionsTest, EveryItemNamesWhatItRuns) {
  // Collects the catalogue actions seen on menus, tool bars and popups. The later loop over the
  // groups does not add to it, which is what makes the CopyCell and CopyObject checks at the end
  // meaningful.
  QSet<QString> used;
  // One check serves the main menu, the tool bars and the popups; the trace names the item's
  // element, name and action, since a failure inside the walk would not show which item it was.
  const auto check = [&](const TMainFormItem& item) {
    SCOPED_TRACE((item.Element + u' ' + item.Name + u' ' + item.Action).toStdString());
    switch (item.Kind) {
    case ikAction:
      // An empty owner means the action must be in this catalogue. Otherwise the item waits for a
      // module, and no module is attached in this test, so just the owner's name can be checked.
      if (item.Owner.isEmpty()) {
        EXPECT_NE(fCatalogue.FindAction(item.Action), nullptr);
        used << item.Action;
      } else {
        EXPECT_EQ(item.Owner, u"mdlAlerts");
      }
      break;
    case ikToggle:
      EXPECT_NE(fCatalogue.FindToolbar(item.Toolbar), nullptr);
      break;
    // There is no action to look up for an item the edition fills in, so it must at least have a
    // name by which it can be found.
    case ikPlaceholder:
      EXPECT_EQ(item.Owner, u"Edition");
      EXPECT_FALSE(item.Name.isEmpty());
      break;
    // A control must come from an element of its own sort. A plain "Item" that ended up with this
    // kind would mean that the reader had misread it.
    case ikControl:
      EXPECT_NE(item.Element, u"Item");
      break;
    // Neither runs anything itself; the items under a submenu get their own visit from
    // ForEachItem.
    case ikSeparator:
    case ikSubmenu:
      break;
    }
  };
  ForEachItem(fCatalogue.MainMenu().Items, check);
  for (const TMainFormToolbar& toolbar : fCatalogue.Toolbars()) {
    ForEachItem(toolbar.Items, check);
    // The popup is optional, but a name that is given has to resolve.
    if (!toolbar.Popup.isEmpty()) {
      EXPECT_NE(fCatalogue.FindPopup(toolbar.Popup), nullptr) << toolbar.Name.toStdString();
    }
    // The docking side is checked just for tool bars that are not floating.
    if (!toolbar.Floating) {
      EXPECT_TRUE(toolbar.Dock == u"dkTop" || toolbar.Dock == u"dkBottom")
          << toolbar.Name.toStdString();
    }
  }
  for (const TMainFormMenu& popup : fCatalogue.Popups())
    ForEachItem(popup.Items, check);
  for (const TMainFormGroup& group : fCatalogue.Groups())
    for (const TMainFormGroupItem& item : group.Items)
      if (!item.Action.isEmpty() && item.Owner.isEmpty()) {
        // Separators, which have no action, and items owned by a module were skipped by the
        // condition above; what remains must be found in the catalogue.
        EXPECT_NE(fCatalogue.FindAction(item.Action), nullptr) << item.Action.toStdString();
      }
  // The menus and tool bars show these; the rest run from short cuts, groups and windows.
  EXPECT_TRUE(used.contains(QStringLiteral("CopyGroup")));
  EXPECT_FALSE(used.contains(QStringLiteral("CopyCell")));
  EXPECT_FALSE(used.contains(QStringLiteral("CopyObject")));

  EXPECT_EQ(Names(fCatalogue.FindToolbar(QStringLiteral("StandardToolbar"))->Items),
            QStringList({"Connect", "Disconnect"}));
  EXPECT_EQ(Names(fCatalogue.FindToolbar(QStringLiteral("SheetsToolbar"))->Items),
            QStringList({"SetupSheets", "BackSheet", "-"}));
  EXPECT_EQ(Names(fCatalogue.FindPopup(QStringLiteral("SheetsPopup"))->Items),
            QStringList({"NewSheet", "-", "SetupSheets"}));
  // The edit box is the second item of the tool bar. Its extra attributes are kept as text by
  // name, hence the comparison with "50" and not with a number.
  const TMainFormItem& finder =
      fCatalogue.FindToolbar(QStringLiteral("SecFinderToolbar"))->Items[1];
  EXPECT_EQ(finder.Name, u"eSecFinder");
  EXPECT_EQ(finder.Properties.value(QStringLiteral("MaxLength")), u"50");
}

TEST_F(BaseMainFormActionsTest, GroupsHoldTheirItemsAndTakeModuleActionsWhenAttached) {
  struct Case {
    const char* group;
    QStringList items; // "-" a separator
  };
  const Case cases[] = {
      {"ctxBoards", {"EditValueSets", "ValidationSetup"}},
      {"ctxTransLog", {"ViewTransParams"}},
      {"ctxOrderValidation",
       {"ValidationAdd", "ValidationEdit", "ValidationDelete", "ValidationDeleteAll"}},
      {"ctxBCMessages", {"MessageView", "SendMsg"}},
      {"ctxFirms", {"FilterByFirm"}},
      {"ctxSchedule", {"ScheduleAppend", "ScheduleModify", "ScheduleRemove"}},
      {"ctxTradeTime",
       {"AdminTimeSet", "AdminTimeEdit", "AdminTimeChangeTime", "AdminTimeConfirm",
        "AdminTimeReset"}},
      {"ctxSecs",
       {"ExcludeSecsFromValueSet", "IncludeSecsInValueSet", "EditValueSets", "UseValueSets", "-",
        "ValidationSetup", "-", "-", "-", "-"}},
  };
  // Reads the group's live items, so the same lambda shows the state before and after the module
  // is attached.
  const auto namesOf = [](const TRvsActionGroup* group) {
    QStringList names;
    for (int i = 0; i < group->Items()->Count(); ++i)
      names << group->Items()->Items(i)->DisplayName();
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const TRvsActionGroup* group = fCatalogue.FindGroup(QString::fromLatin1(c.group));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(namesOf(group), c.items);
  }
  const TRvsActionItems* schedule = fCatalogue.FindGroup(QStringLiteral("ctxSchedule"))->Items();
  // Index 1 is ScheduleModify, the group's default item; index 2 is ScheduleRemove, which needs a
  // record too but is not the default.
  EXPECT_EQ(schedule->Items(1)->Options(), (TRvsActionOptions{aoRequireRecord, aoDefault}));
  EXPECT_EQ(schedule->Items(2)->Options(), TRvsActionOptions{aoRequireRecord});

  // The alerts module's actions take their places in the securities' group.
  TActionList alerts;
  auto* append = new TCustomAction(&alerts);
  append->SetName(QStringLiteral("AlertAppend"));
  append->SetActionList(&alerts);
  auto* list = new TCustomAction(&alerts);
  list->SetName(QStringLiteral("Alerts"));
  list->SetActionList(&alerts);
  // The module name must equal the owner written on the group's items. The group has 10 items
  // before this call and 12 after it: AlertAppend lands at index 7 and Alerts at index 8, between
  // the first and second of the four closing separators.
  fCatalogue.AttachModule(QStringLiteral("mdlAlerts"), &alerts);
  const TRvsActionGroup* secs = fCatalogue.FindGroup(QStringLiteral("ctxSecs"));
  EXPECT_EQ(namesOf(secs), QStringList({"ExcludeSecsFromValueSet", "IncludeSecsInValueSet",
                                        "EditValueSets", "UseValueSets", "-", "ValidationSetup",
                                        "-", "AlertAppend", "Alerts", "-", "-", "-"}));
  EXPECT_EQ(secs->Items()->Items(8)->Options(), TRvsActionOptions{aoNoImage});
  EXPECT_EQ(fCatalogue.ItemAction(QStringLiteral("mdlAlerts"), QStringLiteral("AlertAppend")),
            append);
  // The action list is local to this test while the catalogue belongs to the fixture and lives
  // longer, so the module is detached before its actions are destroyed.
  fCatalogue.DetachModule(QStringLiteral("mdlAlerts"));
  // Back to 10 items: the module's two are gone, and the separators that stood around them remain.
  EXPECT_EQ(secs->Items()->Count(), 10);
  EXPECT_EQ(fCatalogue.ItemAction(QStringLiteral("mdlAlerts"), QStringLiteral("AlertAppend")),
            nullptr);
}

// Shared keys are decided by the dispatcher (the first visible, enabled action of the key);
// any other key belongs to one action only.
TEST_F(BaseMainFormActionsTest, SharedShortCuts) {
  // Names are gathered in the order of the action list, so the lists expected below follow that
  // order as well; the comparison fails if the same names come in another order.
  std::map<TShortCut, QStringList> byKey;
  for (int i = 0; i < fCatalogue.Actions()->ActionCount(); ++i) {
    auto* action = fCatalogue.Actions()->Actions(i)->AsCustomAction();
    // Without this test the many actions that have no key would be reported as sharing one.
    if (action->ShortCut() != scNone)
      byKey[action->ShortCut()] << action->Name();
    // Secondary keys count the same as main ones, so a clash between, say, Ctrl+Ins on CopyObject
    // and another action's main key would be found.
    for (TShortCut key : action->SecondaryShortCuts())
      byKey[key] << action->Name();
  }
  std::map<TShortCut, QStringList> shared;
  for (const auto& [key, names] : byKey)
    if (names.size() > 1)
      shared[key] = names;
  // The full list of permitted clashes. A key newly given to two actions fails here until it is
  // listed, which should wait until it is clear which of the actions wins.
  const std::map<TShortCut, QStringList> expected = {
      {TextToShortCut(QStringLiteral("Ctrl+C")), {"CopyObject", "CopyCell", "CopyGroup"}},
      {TextToShortCut(QStringLiteral("Ctrl+F2")), {"OrderPacket", "AdminMsgPacket"}},
      {TextToShortCut(QStringLiteral("Del")), {"ValidationDelete", "ScheduleRemove"}},
  };
  EXPECT_EQ(shared, expected);

  // Ctrl+F2: a user sees one of the two, since their roles do not overlap.
  const TRvsActionRoles order =
      fCatalogue.FindContextAction(QStringLiteral("OrderPacket"))->Roles();
  const TRvsActionRoles admin =
      fCatalogue.FindContextAction(QStringLiteral("AdminMsgPacket"))->Roles();
  // An empty role set overlaps with nothing, so the next check would pass without proving anything
  // if the roles were missing.
  EXPECT_FALSE(order.Empty());
  EXPECT_FALSE(order.ContainsAny(admin));

  // Ctrl+C through the group: the cell while one can be copied, else the image.
  auto* group = dynamic_cast<TRvsMultiAction*>(Need("CopyGroup"));
  ASSERT_NE(group, nullptr);
  TCustomAction* cell = Need("CopyCell");
  TCustomAction* image = Need("CopyObject");
  EXPECT_EQ(group->DefaultAction(), cell);
  // The order of the two items is the order of preference: the cell comes first and the image is
  // the fallback.
  ASSERT_EQ(group->Items()->Count(), 2);
  EXPECT_EQ(group->Items()->Items(0)->Action(), cell);
  EXPECT_EQ(group->Items()->Items(1)->Action(), image);
  bool cellCopyable = true;
  // The callback holds references to locals of this test, so the cell action must not be updated
  // once the test body has ended.
  cell->OnUpdate = [&](TBasicAction*) { cell->SetEnabled(cellCopyable); };
  group->Update();
  EXPECT_EQ(group->ActiveAction(), cell);
  cellCopyable = false;
  // Each update chooses afresh: with cellCopyable true the cell was active, and now that its own
  // update disables it, the choice moves to the image.
  group->Update();
  EXPECT_EQ(group->ActiveAction(), image);
}

// Pins the parts of the description that are not actions: the form's sizes and colour, the file
// filters of the export dialogs, the grid colour schemes and the timer.
TEST_F(BaseMainFormActionsTest, FormDialogsSchemesAndTimer) {
  EXPECT_EQ(fCatalogue.Form().Caption, u"Tarvo Trade");
  EXPECT_EQ(fCatalogue.Form().ClientWidth, 878);
  EXPECT_EQ(fCatalogue.Form().ClientHeight, 606);
  EXPECT_EQ(fCatalogue.Form().MinWidth, 460);
  EXPECT_EQ(fCatalogue.Form().MinHeight, 240);
  EXPECT_EQ(fCatalogue.Form().Fill, 0xFFF5F5F5U);

  const TMainFormSaveDialog* exportDialog =
      fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  ASSERT_NE(exportDialog, nullptr);
  // Asserted, not just expected, because positions up to 6 are read below. The order matters as
  // much as the number: the "*.xls" mask at position 4 is filter index 5.
  ASSERT_EQ(exportDialog->Filters.size(), 7U);
  // The filter index of an export format is its 1-based position.
  EXPECT_EQ(exportDialog->Filters[0].Text, u"CSV (comma-separated) (*.csv)");
  EXPECT_EQ(exportDialog->Filters[4].Mask, u"*.xls");
  EXPECT_EQ(exportDialog->Filters[6].Text, u"Jdq-compatible DBF (*.dbf)");
  EXPECT_EQ(fCatalogue.FindSaveDialog(QStringLiteral("ChartExportDialog"))->Filters.size(), 4U);

  const TMainFormScheme* entry = fCatalogue.FindScheme(QStringLiteral("EntryScheme"));
  ASSERT_NE(entry, nullptr);
  // Styles are read by position, so their order in the scheme is part of what is fixed here.
  ASSERT_EQ(entry->Styles.size(), 3U);
  EXPECT_EQ(entry->Styles[0].BackColor, 0xFFD3F1D3U);
  EXPECT_EQ(entry->Styles[1].BackColor, 0xFFF9CCCCU);
  EXPECT_EQ(entry->Styles[2].ForeColor, 0xFFA9A9A9U);
  const TMainFormScheme* browse = fCatalogue.FindScheme(QStringLiteral("BrowseScheme"));
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->GridColor, 0xFFFFFFFFU);
  EXPECT_EQ(browse->Styles[2].Name, u"Focused cell");
  EXPECT_EQ(browse->Styles[2].BackColor, 0xFF0000CDU);

  ASSERT_EQ(fCatalogue.Timers().size(), 1U);
  EXPECT_EQ(fCatalogue.Timers()[0].Interval, 500);
  // The timer is described as switched off, so something has to start it before it ticks.
  EXPECT_FALSE(fCatalogue.Timers()[0].Enabled);
}

// The main window as the host of the table actions.
class TRecordingHost : public IRvsHandler {
 public:
  // Both callbacks append to this one list, so it also records the order in which they were
  // called.
  QStringList events;
  void PrepareContext(const InterfacePtr<IRvsContext>& context) override {
    events << QStringLiteral("prepare ") + context->GetCode();
  }
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override {
    // Looks at the context's parameters at the moment of execution, which shows whether the
    // action's own parameters have travelled with the context.
    const bool board = context->GetParams()->Find(QStringLiteral("BOARDID")) != nullptr;
    events << QStringLiteral("execute ") + context->GetCode() +
                  (board ? QStringLiteral(" BOARDID") : QString());
  }
};

// Follows an action's context to the handler set on the catalogue. The first run, made without a
// handler, must leave no trace in the host's list, and the second must prepare the context before
// executing it.
TEST_F(BaseMainFormActionsTest, TableActionsReachTheMainWindowThroughTheCatalogue) {
  TCustomAction* sets = Need("EditValueSets");
  ASSERT_NE(sets, nullptr);
  EXPECT_TRUE(sets->Execute()) << "without a host the context goes nowhere";
  TRecordingHost host;
  fCatalogue.SetContextHandler(&host);
  EXPECT_TRUE(sets->Execute());
  EXPECT_EQ(host.events, QStringList({"prepare EditValueSets", "execute EditValueSets BOARDID"}));
  // The host is a local and dies before the fixture's catalogue, so the catalogue must not keep
  // pointing at it.
  fCatalogue.SetContextHandler(nullptr);
}

// Covers the reader of key texts on its own: modifiers in any number are combined with one key by
// OR, and an empty text is valid and means no short cut.
TEST(MainFormShortCuts, TextsReadAsMenusWriteThem) {
  struct Case {
    const char* text;
    TShortCut shortCut;
  };
  // Function keys are counted from VK_F1, so F2 is VK_F1 + 1 and F11 is VK_F1 + 10. Letters and
  // digits are their character codes, which is why 'C' and '0' appear directly.
  const Case cases[] = {
      {"", scNone},
      {"Ctrl+C", TShortCut(scCtrl | 'C')},
      {"Ctrl+Shift+F2", TShortCut(scCtrl | scShift | (VK_F1 + 1))},
      {"Alt+Backspace", TShortCut(scAlt | VK_BACK)},
      {"Alt+0", TShortCut(scAlt | '0')},
      {"F11", TShortCut(VK_F1 + 10)},
      {"Del", TShortCut(VK_DELETE)},
      {"Ctrl+Ins", TShortCut(scCtrl | VK_INSERT)},
      {"Enter", TShortCut(VK_RETURN)},
      {"Ctrl+Space", TShortCut(scCtrl | VK_SPACE)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.shortCut) << c.text;
  // In turn: a modifier without a key, an unknown modifier, function keys above and below the
  // accepted numbers, a small letter, and a key name of two letters. Each must throw instead of
  // quietly giving scNone.
  for (const char* bad : {"Ctrl+", "Hyper+C", "F25", "F0", "c", "Ctrl+Cc"})
    EXPECT_THROW(TextToShortCut(QString::fromLatin1(bad)), Exception) << bad;
}

// ---- Handlers

class MainFormHandlersTest : public ::testing::Test {
 protected:
  // Builds the core but does not initialize it. Tests that need its catalogue call initialize
  // themselves, while BaseMainFormHandlers works on the core as it is.
  MainFormHandlersTest()
      : fMain(fUi, TMainEditionConfig{}, TConnectEnvironment{}, LibraryFolder()) {}

  // Declared before fMain because members are built in this order and destroyed in reverse: the
  // core receives a window that already exists and that outlives it.
  tt_test::FakeMainWindowUi fUi;
  TfmBaseMain fMain;
};

// Compares three sets of names: those the description uses, those the core binds and those on the
// pending list. To give a pending handler a body, bind it and take its name off the list in the
// same change, or this test fails.
TEST_F(MainFormHandlersTest, EveryHandlerIsBoundOrPendingAndNoneIsBoth) {
  const TBaseMainFormActions catalogue;
  const TMainFormHandlers handlers = BaseMainFormHandlers(fMain);
  const QStringList& pending = PendingMainFormHandlers();
  QSet<QString> named;
  for (const TMainFormHandlerRef& ref : catalogue.HandlerRefs()) {
    named << ref.Handler;
    EXPECT_TRUE(handlers.Binds(ref.Handler) || pending.contains(ref.Handler))
        << ref.Handler.toStdString() << " (" << ref.Event.toStdString() << " of "
        << ref.Source.toStdString() << ") is neither bound nor pending";
  }
  // The opposite direction: a pending name must still be used by the description, must not be
  // bound as well, and must stand on the list just once.
  for (const QString& name : pending) {
    EXPECT_FALSE(handlers.Binds(name)) << name.toStdString() << " is bound and still pending";
    EXPECT_TRUE(named.contains(name)) << name.toStdString() << " is pending but never named";
    EXPECT_EQ(pending.count(name), 1) << name.toStdString();
  }
}

// Goes through the core's own catalogue after initialize, so the actions here run handlers that
// are really bound, and the fake window counts the requests to close.
TEST_F(MainFormHandlersTest, TheCoreHoldsTheCatalogueAndRunsItsBoundHandlers) {
  fMain.initialize();
  TBaseMainFormActions* catalogue = fMain.ActionCatalogue();
  ASSERT_NE(catalogue, nullptr);
  TRvsContextAction* secs = fMain.FindContextAction(QStringLiteral("Secs"));
  ASSERT_NE(secs, nullptr);
  EXPECT_EQ(secs, catalogue->FindAction(QStringLiteral("Secs")));
  EXPECT_EQ(fMain.FindContextAction(QStringLiteral("Quit")), nullptr);

  // Disconnected, logging off is disabled (logging on is not) and quitting closes at once.
  EXPECT_FALSE(catalogue->FindAction(QStringLiteral("Disconnect"))->Execute());
  TCustomAction* connect = catalogue->FindAction(QStringLiteral("Connect"));
  // The enabled state is brought up to date by an update, so it is asked for before the state is
  // read.
  connect->Update();
  EXPECT_TRUE(connect->Enabled());
  // Taken before Quit runs, so the 1 below can be put down to that command alone.
  EXPECT_EQ(fUi.closes, 0);
  EXPECT_TRUE(catalogue->FindAction(QStringLiteral("Quit"))->Execute());
  EXPECT_EQ(fUi.closes, 1);
  // A command without a body here is disabled and says what it needs.
  TCustomAction* help = catalogue->FindAction(QStringLiteral("HelpContents"));
  EXPECT_FALSE(help->Execute());
  // The hint holds the same sentence twice, on both sides of the "|".
  EXPECT_EQ(help->Hint(), QStringLiteral("Not available: needs the help files|"
                                         "Not available: needs the help files"));
}

// Runs one pair of actions with separate roles through the states that decide access: no role yet,
// a trader's role, and an action switched off and on again.
TEST_F(MainFormHandlersTest, ActionsAreAccessibleByTheUsersRole) {
  fMain.initialize();
  TRvsContextAction* order = fMain.FindContextAction(QStringLiteral("OrderPacket"));
  TRvsContextAction* admin = fMain.FindContextAction(QStringLiteral("AdminMsgPacket"));
  ASSERT_NE(order, nullptr);
  ASSERT_NE(admin, nullptr);
  TAccessManager& access = AccessManager();
  // The rows of the role file have to be loaded before a role is set up, but loading them grants
  // nothing yet, as the check before SetupUserRole shows.
  access.LoadUserRoles();
  EXPECT_FALSE(fMain.ActionAccessible(nullptr, mktAnything));
  EXPECT_FALSE(fMain.ActionAccessible(order, mktCurrency)) << "no user role before a logon";
  access.SetupUserRole(0, 0, QStringLiteral("Trader"));
  EXPECT_TRUE(fMain.ActionAccessible(order, mktCurrency));
  EXPECT_FALSE(fMain.ActionAccessible(admin, mktCurrency));
  EXPECT_TRUE(fMain.ActionAccessible(fMain.FindContextAction(QStringLiteral("Secs")), mktCurrency));
  // A table action switched off for the session is not offered.
  access.UpdateAccessible(order, false);
  EXPECT_FALSE(fMain.ActionAccessible(order, mktCurrency));
  access.UpdateAccessible(order, true);
  // The manager does not belong to the fixture, so the trader's role is dropped here and does not
  // carry over into other tests.
  access.Clear();
}

// Binds a small catalogue twice. The first time one name has no provider, so Bind throws and names
// it; the second time the handler has been added, and the same catalogue accepts it and runs it.
TEST_F(MainFormHandlersTest, ANameNeitherBoundNorPendingIsRefused) {
  const QByteArray xml = R"(<MainForm Name="fmTest">
    <Actions Name="Actions">
      <Action Name="Probe" Kind="Plain" OnExecute="ProbeExecute" OnUpdate="ConnectUpdate"/>
      <Action Name="Other" Kind="Plain" OnExecute="HelpContentsExecute"/>
    </Actions>
  </MainForm>)";
  TBaseMainFormActions catalogue(xml, nullptr);
  try {
    catalogue.Bind(BaseMainFormHandlers(fMain));
    // FAIL records the failure and returns from the test; it throws nothing, so the catch below
    // cannot swallow it.
    FAIL() << "bound a handler nobody provides";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().contains(u"ProbeExecute")) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(u"ConnectUpdate")) << "pending";
  }
  EXPECT_FALSE(catalogue.FindAction(QStringLiteral("Other"))->OnExecute) << "nothing bound";

  TMainFormHandlers handlers = BaseMainFormHandlers(fMain);
  int runs = 0;
  // Added under the exact name written in the XML. The counter is captured by reference, so the
  // run is visible after Execute returns.
  handlers.Execute.insert(QStringLiteral("ProbeExecute"),
                          [&runs](TBasicAction*, const InterfacePtr<IRvsContext>& context) {
                            EXPECT_FALSE(context) << "a plain action has no context";
                            ++runs;
                          });
  catalogue.Bind(handlers);
  EXPECT_TRUE(catalogue.FindAction(QStringLiteral("Probe"))->Execute());
  EXPECT_EQ(runs, 1);
}

// ---- Descriptions the reader refuses

TEST(MainFormCatalogueReader, LocalizeTakesTheCurrentLanguagesTextsByName) {
  // The description mixes named items, an unnamed submenu, an item that just points at an action,
  // and captions with variables, so each rule for choosing a text has one example.
  const QByteArray xml = R"(<MainForm Name="fmTest">
    <MainMenu Name="MainMenu">
      <Menu Name="SessionMenu" Caption="&amp;Session">
        <Item Action="Quit"/>
        <Menu Caption="Kept as written"/>
      </Menu>
    </MainMenu>
    <Toolbars>
      <Toolbar Name="StandardToolbar" Caption="Standard"><Button Action="Quit"/></Toolbar>
    </Toolbars>
    <Actions>
      <Action Name="Quit" Kind="Plain" Caption="E&amp;xit" Hint="Leave"/>
      <Action Name="Accounts" Kind="Plain" Caption="${Bankacc} Accounts"/>
      <Action Name="Broken" Kind="Plain" Caption="${} left"/>
    </Actions>
  </MainForm>)";
  // The texts go into the translator that Translator() returns, not into the catalogue, so they
  // are in force until they are deleted at the end of the test.
  TTarvoTranslator& translator = Translator();
  // The pack texts of the base window's section, as a language's packs would give them.
  const std::pair<const char16_t*, const char16_t*> texts[] = {
      {u"SessionMenu.Caption", u"&Сеанс"},
      {u"Quit.Caption", u"&Завершить работу"},
      {u"Quit.Hint", u"Выход\\_из программы"},
      {u"StandardToolbar.Caption", u"Стандартная"},
  };
  // The key is the element's name, a dot and the property, such as "Quit.Hint", within the section
  // "BaseMain".
  for (const auto& [ident, text] : texts)
    translator.Replace(u"BaseMain", QString::fromUtf16(ident), QString::fromUtf16(text));
  translator.Replace(u"Variables", u"Bankacc", QStringLiteral("Bank"));

  TBaseMainFormActions catalogue(xml, nullptr);
  // The constructor leaves the texts as they are written; this call looks up each named text and
  // expands the variables.
  catalogue.Localize();
  EXPECT_EQ(catalogue.FindAction(QStringLiteral("Quit"))->Caption(), u"&Завершить работу");
  // Texts are served with their escapes decoded.
  EXPECT_EQ(catalogue.FindAction(QStringLiteral("Quit"))->Hint(), u"Выход из программы");
  const TMainFormItem& session = catalogue.MainMenu().Items.front();
  EXPECT_EQ(session.Caption, u"&Сеанс");
  // An item of an action shows the action's caption; an unnamed menu keeps its own.
  EXPECT_TRUE(session.Items.front().Caption.isEmpty());
  // Without a name there is no key to look up, so the written caption stands.
  EXPECT_EQ(session.Items.back().Caption, u"Kept as written");
  EXPECT_EQ(catalogue.FindToolbar(QStringLiteral("StandardToolbar"))->Caption, u"Стандартная");
  // Variables are expanded in the texts the packs leave alone; a bad one stays as written.
  EXPECT_EQ(catalogue.FindAction(QStringLiteral("Accounts"))->Caption(), u"Bank Accounts");
  // The braces name no variable, so the text is left as it is and nothing is thrown.
  EXPECT_EQ(catalogue.FindAction(QStringLiteral("Broken"))->Caption(), u"${} left");

  // Undoes the replacements one by one. The checks above are EXPECTs, which let the test run on,
  // so a failed comparison does not skip this step.
  for (const auto& [ident, text] : texts)
    translator.Delete(u"BaseMain", QString::fromUtf16(ident));
  translator.Delete(u"Variables", u"Bankacc");
}

// Feeds the constructor one mistake at a time, then a wrong root, then broken XML, and ends with a
// correct description as the counterexample.
TEST(MainFormCatalogueReader, RefusesMistakesOfTheDescription) {
  const auto wrap = [](const char* body) {
    return QByteArray(R"(<MainForm Name="fmTest">)") + body + "</MainForm>";
  };
  // Among them are unknown kinds, roles, options and attributes, names that differ just in letter
  // case ("A" and "a"), references to a group or action that does not exist, a boolean written
  // "yes" and a colour that is too short. Each body contains an Actions element, so its absence
  // cannot be the reason for the refusal.
  const char* const bad[] = {
      R"(<Actions><Action Name="A" Kind="Nice"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Plain"/><Action Name="a" Kind="Plain"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Simple" Roles="apTrader,apJanitor"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Plain" ShortCut="Ctrl+Hyper"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Plain" Captoin="x"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Browse" Options="boFast"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Plain" OnPrepare="APrepare"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Browse" Group="ctxNone"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Multi" Default="B"/></Actions>)",
      R"(<Actions><Action Name="A" Kind="Plain" Visible="yes"/></Actions>)",
      R"(<MainMenu><Menu Name="M"><Item Action="Missing"/></Menu></MainMenu><Actions/>)",
      R"(<MainMenu><Menu Name="M"><Item Name="x"/></Menu></MainMenu><Actions/>)",
      R"(<Popups><Popup Name="P"><Toggle Caption="t"/></Popup></Popups><Actions/>)",
      R"(<Groups><Group Name="g"><Item Action="Missing"/></Group></Groups><Actions/>)",
      R"(<Schemes><Scheme Name="S"><Style Name="x" Back="#12"/></Scheme></Schemes><Actions/>)",
  };
  for (const char* body : bad) {
    SCOPED_TRACE(body);
    EXPECT_THROW(TBaseMainFormActions(wrap(body), nullptr), EAssertionFailed);
  }
  // Well-formed XML with the wrong root is a mistake of the description and gives
  // EAssertionFailed; text that is not well formed fails earlier, in the XML parser, and gives
  // EXmlError.
  EXPECT_THROW(TBaseMainFormActions(QByteArray("<Other/>"), nullptr), EAssertionFailed);
  EXPECT_THROW(TBaseMainFormActions(QByteArray("<MainForm"), nullptr), EXmlError);
  // The same wrapper around one valid action is accepted, so the refusals above come from the
  // bodies and not from the wrapper.
  EXPECT_NO_THROW(
      TBaseMainFormActions(wrap(R"(<Actions><Action Name="A" Kind="Plain"/></Actions>)"), nullptr));
}

// ---- The role file

// Each action's row allows the roles its action roles stand for.
TEST(MainFormRoles, EveryActionHasItsRowInTheRoleFile) {
  // A manager of the test's own, so the roles loaded here do not touch the one that
  // AccessManager() returns.
  TAccessManager access;
  access.LoadUserRoles();
  const TBaseMainFormActions catalogue;
  // Walks the catalogue's list and not a written one, so a newly added action is checked without
  // any change here and fails until the role file has its row.
  for (int i = 0; i < catalogue.Actions()->ActionCount(); ++i) {
    const TContainedAction* action = catalogue.Actions()->Actions(i);
    SCOPED_TRACE(action->Name().toStdString());
    tt_test::ExpectRoleRow(access, action->Name(), action);
  }
}

} // namespace
