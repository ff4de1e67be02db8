// What the user's rights make of the main window's actions: the rules on a small role file
// (hidden and disabled ahead of the action's own update, given back as they were, table
// actions switched off by role and market, multi actions by their items), and the base main
// window logged on to the local exchange as a trader and as an administrator of the exchange.
#include "Core/MainForm/zoBaseMainFormRights.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"

#include <array>
#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QByteArray RoleFile() {
  return QByteArrayLiteral(
      "<RolePerms><Roles><Role Id=\"TechAdmin\"/><Role Id=\"Trader\"/></Roles><Groups/>"
      "<Actions>"
      "<Action Id=\"TimeSet\"><Role Id=\"TechAdmin\"/></Action>"
      "<Action Id=\"Logon\"><Role Id=\"TechAdmin\"/><Role Id=\"Trader\"/></Action>"
      "<Action Id=\"Orders\"><Role Id=\"TechAdmin\"/><Role Id=\"Trader\"/></Action>"
      "<Action Id=\"Positions\"><Role Id=\"TechAdmin\"/><Role Id=\"Trader\"/></Action>"
      "<Action Id=\"Deals\"><Role Id=\"TechAdmin\"/></Action>"
      "<Action Id=\"Group\"><Role Id=\"TechAdmin\"/><Role Id=\"Trader\"/></Action>"
      "</Actions></RolePerms>");
}

// A list with a plain action for administrators that starts disabled, one for both roles, a
// table action for both, one of the clearing market, one for administrators and a multi
// action over the last two; "Help" is not in the role file.
struct TRightsList {
  TActionList list;
  TCustomAction* timeSet = new TCustomAction(&list);
  TCustomAction* logon = new TCustomAction(&list);
  TCustomAction* help = new TCustomAction(&list);
  TRvsBrowseAction* orders = new TRvsBrowseAction(&list);
  TRvsBrowseAction* positions = new TRvsBrowseAction(&list);
  TRvsBrowseAction* deals = new TRvsBrowseAction(&list);
  TRvsMultiAction* group = new TRvsMultiAction(&list);
  // How often the actions' own update handler ran.
  int ownUpdates = 0;

  TRightsList() {
    const std::pair<TContainedAction*, const char*> names[] = {
        {timeSet, "TimeSet"},     {logon, "Logon"}, {help, "Help"},  {orders, "Orders"},
        {positions, "Positions"}, {deals, "Deals"}, {group, "Group"}};
    for (const auto& [action, name] : names) {
      action->SetName(QString::fromLatin1(name));
      action->SetActionList(&list);
      action->OnUpdate = [this](TBasicAction*) { ++ownUpdates; };
    }
    timeSet->SetEnabled(false);
    positions->SetMarket(mktClearing);
    group->Items()->Add(positions);
    group->Items()->Add(deals);
  }
};

TEST(ActionRights, HiddenByRoleAndGivenBackAsTheyWere) {
  TAccessManager access;
  access.LoadFromStream(RoleFile());
  TActionRights rights(access);
  TRightsList l;
  l.list.OnUpdate = [&rights](TContainedAction* action, bool& handled) {
    rights.Update(action, handled);
  };
  const TRvsMarketTypes currency = MarketBit(mktCurrency);

  // No user yet: nothing is hidden, every update handler runs.
  rights.Grant({&l.list}, QString(), 0, 0);
  for (TContainedAction* action :
       {static_cast<TContainedAction*>(l.timeSet), static_cast<TContainedAction*>(l.deals)}) {
    action->Update();
    EXPECT_TRUE(action->AsCustomAction()->Visible()) << action->Name().toStdString();
  }
  EXPECT_EQ(l.ownUpdates, 2);

  struct Case {
    const char* role;
    // Visible after the update pass, in the order timeSet, logon, help, orders, positions,
    // deals, group.
    std::array<bool, 7> visible;
  };
  const Case cases[] = {
      // The clearing market is not the session's: the positions are off for every role, and
      // the group goes with its last item.
      {"Trader", {false, true, true, true, false, false, false}},
      {"TechAdmin", {true, true, true, true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    rights.Grant({&l.list}, QString::fromLatin1(c.role), currency, ~0U);
    const TContainedAction* actions[] = {l.timeSet,   l.logon, l.help, l.orders,
                                         l.positions, l.deals, l.group};
    for (size_t i = 0; i < std::size(actions); ++i) {
      auto* action = const_cast<TContainedAction*>(actions[i]);
      l.ownUpdates = 0;
      action->Update();
      TCustomAction* custom = action->AsCustomAction();
      EXPECT_EQ(custom->Visible(), c.visible[i]) << action->Name().toStdString();
      if (!c.visible[i]) {
        EXPECT_FALSE(custom->Enabled()) << action->Name().toStdString();
        // The action's own handler would show or enable it again.
        EXPECT_EQ(l.ownUpdates, 0) << action->Name().toStdString();
      }
    }
  }
  // A table action the role may not use is switched off, and on again for the next role.
  rights.Grant({&l.list}, QStringLiteral("Trader"), currency, ~0U);
  EXPECT_EQ(l.deals->Market(), mktNone);
  rights.Grant({&l.list}, QStringLiteral("TechAdmin"), currency | MarketBit(mktClearing), ~0U);
  EXPECT_EQ(l.deals->Market(), mktAnything);
  EXPECT_EQ(l.positions->Market(), mktClearing);

  // Hidden for the trader, then the session ends: the action is back as it was before, the
  // administrators' action disabled as it started.
  rights.Grant({&l.list}, QStringLiteral("Trader"), currency, ~0U);
  l.timeSet->Update();
  EXPECT_FALSE(l.timeSet->Visible());
  rights.Grant({&l.list}, QString(), 0, 0);
  l.timeSet->OnUpdate = nullptr;
  l.timeSet->Update();
  EXPECT_TRUE(l.timeSet->Visible());
  EXPECT_FALSE(l.timeSet->Enabled());
  l.deals->Update();
  EXPECT_TRUE(l.deals->Visible());
  EXPECT_EQ(l.deals->Market(), mktAnything);
}

// The session's rules and the role each keep their own reason on a table action: the action
// has its own market only while neither says no, whichever of the two came last, and a new
// role or a new presence verdict leaves the other reason as it was.
TEST(ActionRights, PresenceAndRoleAreSeparateReasons) {
  struct Case {
    const char* role; // "Deals" is for administrators only
    bool present;
    bool grantFirst;
  };
  const Case cases[] = {
      {"TechAdmin", true, true},   {"TechAdmin", true, false}, {"TechAdmin", false, true},
      {"TechAdmin", false, false}, {"Trader", true, true},     {"Trader", true, false},
      {"Trader", false, true},     {"Trader", false, false},
  };
  const TRvsMarketTypes currency = MarketBit(mktCurrency);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.role << (c.present ? " present" : " absent")
                                      << (c.grantFirst ? ", rights first" : ", presence first"));
    TAccessManager access;
    access.LoadFromStream(RoleFile());
    TActionRights rights(access);
    TRightsList l;
    const QString role = QString::fromLatin1(c.role);
    const bool permitted = role == u"TechAdmin";
    if (c.grantFirst)
      rights.Grant({&l.list}, role, currency, ~0U);
    access.UpdateAccessible(l.deals, c.present);
    if (!c.grantFirst)
      rights.Grant({&l.list}, role, currency, ~0U);
    EXPECT_EQ(l.deals->Market(), permitted && c.present ? mktAnything : mktNone);
    EXPECT_EQ(access.Accessible(l.deals, role, currency, ~0U), permitted && c.present);

    // The other role: the presence verdict stays.
    const QString other = permitted ? QStringLiteral("Trader") : QStringLiteral("TechAdmin");
    rights.Grant({&l.list}, other, currency, ~0U);
    EXPECT_EQ(l.deals->Market(), !permitted && c.present ? mktAnything : mktNone);
    // The presence verdict turned round: the role's stays.
    access.UpdateAccessible(l.deals, !c.present);
    EXPECT_EQ(l.deals->Market(), !permitted && !c.present ? mktAnything : mktNone);

    // No session: neither reason holds any more.
    rights.Grant({&l.list}, QString(), 0, 0);
    EXPECT_EQ(l.deals->Market(), mktAnything);
    EXPECT_EQ(l.positions->Market(), mktClearing);
  }
}

// The menus a role decides on, by the role file built into the program.
TEST(ActionRights, MenusByRoleGroups) {
  struct Case {
    const char* role;
    TMenuRights menus;
  };
  const Case cases[] = {
      {"", {true, true, true}},
      {"Trader", {false, false, true}},
      {"TechAdmin", {true, false, true}},
      {"Investor", {false, true, false}},
      {"TechCenter", {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    TAccessManager access;
    access.LoadUserRoles();
    if (*c.role)
      access.SetupUserRole(0, 0, QString::fromLatin1(c.role));
    const TMenuRights menus = MenuRightsOf(access);
    EXPECT_EQ(menus.AdminMenu, c.menus.AdminMenu);
    EXPECT_EQ(menus.ClassicTableMenu, c.menus.ClassicTableMenu);
    EXPECT_EQ(menus.TableMenu, c.menus.TableMenu);
    EXPECT_EQ(menus.Allows(QStringLiteral("AdminMenu")), c.menus.AdminMenu);
    EXPECT_EQ(menus.Allows(QStringLiteral("TableMenu")), c.menus.TableMenu);
    EXPECT_TRUE(menus.Allows(QStringLiteral("ActionMenu")));
  }
}

// The profile's "SimpleTablesMenu" gives the classic table menu to every role, in place of
// the table menu; without a role every menu is offered still.
TEST(ActionRights, TheProfileChoosesTheClassicTableMenu) {
  struct Case {
    const char* role;
    bool simple;
    bool classic, table;
  };
  const Case cases[] = {
      {"Trader", false, false, true},   {"Trader", true, true, false},
      {"Investor", false, true, false}, {"Investor", true, true, false},
      {"", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.role << " " << c.simple);
    TAccessManager access;
    access.LoadUserRoles();
    if (*c.role)
      access.SetupUserRole(0, 0, QString::fromLatin1(c.role));
    const TMenuRights menus = MenuRightsOf(access, c.simple);
    EXPECT_EQ(menus.ClassicTableMenu, c.classic);
    EXPECT_EQ(menus.TableMenu, c.table);
  }
}

TConnectLogon Logon(const QString& user, const QString& password) {
  TConnectLogon logon;
  logon.User = user;
  logon.Password = password;
  logon.Profile = QStringLiteral("Local");
  logon.NoCache = true;
  return logon;
}

class BaseMainFormRightsTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormRightsTest() : MainFormExchangeTest("base-main-form-rights") {}
  tt_test::FakeMainWindowUi fUi;
};

// The catalogue's actions by the rights of a trader and of the exchange's technical
// administrator, and before a logon and after the logout.
TEST_F(BaseMainFormRightsTest, TraderAndAdministratorOfTheExchange) {
  struct Case {
    const char* what;
    const char* user;
    const char* password;
    const char* role;
    bool timeEvents;
  };
  const Case cases[] = {
      {"trader", "MU0001", "demo1", "Trader", false},
      {"administrator", "MA0001", "demoa", "TechAdmin", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                           "type=32768 firmtype=8 role=TechAdmin"};
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    fUi = tt_test::FakeMainWindowUi();
    TfmBaseMain main(fUi, fEdition, fEnv, LibraryFolder());
    main.SetConnection(&fProfile);
    main.Settings().ConfirmQuit = false;
    main.initialize();
    TBaseMainFormActions& catalogue = *main.ActionCatalogue();
    TCustomAction* timeSet = catalogue.FindAction(QStringLiteral("AdminTimeSet"));
    TCustomAction* connect = catalogue.FindAction(QStringLiteral("Connect"));
    ASSERT_TRUE(timeSet && connect);

    // Before a logon the window offers what it has.
    timeSet->Update();
    connect->Update();
    EXPECT_TRUE(timeSet->Visible());
    EXPECT_TRUE(connect->Visible());

    fUi.logons.push_back(Logon(QString::fromLatin1(c.user), QString::fromLatin1(c.password)));
    ASSERT_TRUE(main.Connect(fProfile));
    ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }))
        << fUi.events.join(u',').toStdString();
    ASSERT_EQ(fUi.sessionsOpened, 1) << fUi.events.join(u',').toStdString();
    EXPECT_EQ(AccessManager().UserRoleSafe().toStdString(), c.role);
    EXPECT_EQ(main.ActionRights().Role().toStdString(), c.role);

    timeSet->Update();
    connect->Update();
    EXPECT_EQ(timeSet->Visible(), c.timeEvents);
    if (!c.timeEvents) {
      EXPECT_FALSE(timeSet->Enabled());
      EXPECT_EQ(static_cast<TRvsContextAction*>(timeSet)->Market(), mktNone);
    }
    EXPECT_TRUE(connect->Visible());

    main.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return main.ConnectionState() == mcsDisconnected; }));
    ASSERT_TRUE(
        PumpUntil([&] { return fUi.events.contains(QStringLiteral("session closed 0")); }, 8000))
        << fUi.events.join(u',').toStdString();
    EXPECT_TRUE(main.ActionRights().Role().isEmpty());
    timeSet->Update();
    EXPECT_TRUE(timeSet->Visible());
    EXPECT_NE(static_cast<TRvsContextAction*>(timeSet)->Market(), mktNone);
  }
}

} // namespace
