// The currency edition's main window without widgets: the start-up values it hands the base
// window, and a trader logging on to the local exchange's currency market through it.

#include "Currency/fqMainForm.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqMainFormActions.h"

#include "Base/zoAccessManager.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqSettings.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/Currency/support/EditionSettings.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QDir>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// The initialiser runs before main, which is early enough for the registration to count for the
// whole run. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// GoogleTest builds a new fixture for each test, so fUi starts out fresh. A test that logs on more
// than once has to reset the counters in fUi between the logons itself.
class MainFormTest : public tt_test::EditionExchangeTest {
 protected:
  MainFormTest() : EditionExchangeTest("currency-main-form") {}

  // Logs `user` on to the exchange through a new main window; null (with a failure) when the
  // session does not open.
  std::unique_ptr<TfmMain> LogOn(const char* user, const char* password) {
    auto main = MakeMain();
    // The credentials are queued before Connect, so they are ready when the logon asks for them.
    QueueLogon(fUi, QString::fromLatin1(user), QString::fromLatin1(password));
    // A true result means only that the connection has started; whether the session opens is known
    // after the wait below.
    if (!main->Connect(fProfile)) {
      ADD_FAILURE() << fUi.errors.join(u'\n').toStdString();
      return nullptr;
    }
    // The wait ends on an opened session or on an error, whichever comes first, so the errors are
    // looked at once more after it. A sessionsOpened left above 0 by an earlier logon would end
    // the wait at once.
    if (!PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }, 8000) ||
        !fUi.errors.isEmpty()) {
      ADD_FAILURE() << fUi.events.join(u',').toStdString() << fUi.errors.join(u'\n').toStdString();
      return nullptr;
    }
    return main;
  }

  // Ties the window to this fixture's fUi. A window held in a test's local variable is destroyed
  // before the fixture, so fUi outlives it.
  std::unique_ptr<TfmMain> MakeMain() { return EditionExchangeTest::MakeMain(fUi); }

  tt_test::FakeMainWindowUi fUi;
};

// No exchange is started: all of these values must be in place as soon as the window is
// constructed.
TEST_F(MainFormTest, StartupValuesReachTheBaseWindow) {
  EXPECT_EQ(SupportedMarkets(), 8);
  EXPECT_EQ(EditionMarkets(), 520);
  auto main = MakeMain();
  // The static accessor has to give the window just made, since code without a pointer to the
  // window reaches it this way.
  EXPECT_EQ(TfmMain::MainForm(), main.get());
  const TMainEditionConfig& edition = main->Edition();
  EXPECT_EQ(edition.TradeInterface, QStringLiteral("IFC_TradeXX"));
  EXPECT_EQ(edition.RiskInterface, QStringLiteral("IFC_TradeXXR"));
  EXPECT_EQ(edition.TradeVersion, 56);
  EXPECT_EQ(edition.TradeFallbackVersion, 55);
  EXPECT_EQ(edition.SoftwareID, QStringLiteral("11"));
  EXPECT_EQ(edition.GUIBehaviour, 2445u);
  EXPECT_EQ(main->TrdAccOrderTypes, QStringLiteral("BSW"));
  // The window's own page images follow the common module's after its padding to 100.
  ASSERT_EQ(TfmMain::PageImages().size(), 35u);
  EXPECT_EQ(TfmMain::PageImages()[8], 46);
  EXPECT_EQ(main->PageImagesCount(), 35);
  // Index 0 of the window's own images lands on icon 100, the first place after the padding.
  EXPECT_EQ(main->IndexToIcon(0), 100);
}

TEST_F(MainFormTest, TraderLogsOnAndIsNoAdministrator) {
  // Declared before the window, so it is destroyed after it: the window still has its exchange
  // while it shuts down. The other tests that log on keep the same order.
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = MakeMain();
  // The steps of LogOn are written out here, so that each one has its own check.
  QueueLogon(fUi, QStringLiteral("MU0001"), QStringLiteral("demo1"));
  ASSERT_TRUE(main->Connect(fProfile)) << fUi.errors.join(u'\n').toStdString();
  ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }))
      << fUi.events.join(u',').toStdString();
  EXPECT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
  EXPECT_FALSE(main->IsAdministrator());
  QStringList types;
  // The mask 1 | 4 is 5, and the names are expected in exactly this order.
  main->EnumOrderTypes(types, 1 | 4, QLatin1Char('C'));
  // The parentheses around the list keep the preprocessor from taking the comma inside the braces
  // as a separator of macro arguments.
  EXPECT_EQ(types, (QStringList{QStringLiteral("ORDER"), QStringLiteral("NEGDEAL")}));
  main->Disconnect();
}

// Inserts a row into `table` with the named values, the other columns empty.
TRvsRecord* InsertRow(TRvsTable* table, const std::vector<std::pair<QString, Variant>>& values) {
  // The row has one cell for each column of the table, and a value goes to the index of its
  // column, so callers may name the values in any order. A name the table lacks isn't handled: the
  // result of FindColumn is dereferenced directly.
  std::vector<Variant> row(size_t(table->Columns()->Count()));
  for (const auto& [name, value] : values)
    row[size_t(table->Columns()->FindColumn(name)->Index())] = value;
  return table->Insert(row);
}

TEST_F(MainFormTest, OrderRowsGetTheirAmountAndSetAmountsStay) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = LogOn("MU0001", "demo1");
  ASSERT_TRUE(main);
  TRvsStore* store = main->MainStore();
  ASSERT_TRUE(store);
  // The handlers are attached by the logon; without them the rows below would keep an empty
  // amount.
  for (const char* table : {"ORDERS", "TRADES", "NEGDEALS"})
    EXPECT_TRUE(main->AmountHandlers().Watches(QString::fromLatin1(table))) << table;
  TRvsTable* securities = store->FindTable(QStringLiteral("SECURITIES"));
  ASSERT_TRUE(securities);
  // A security arriving after the fillers were attached: they read the securities again.
  const Variant board(QStringLiteral("CETS"));
  const Variant code(QStringLiteral("USD000UTSTOM"));
  const Variant lot(int64_t(1000));
  // The security has to be in the table before the order, because the order's amount is worked out
  // from its lot size.
  InsertRow(securities, {{QStringLiteral("SECBOARD"), board},
                         {QStringLiteral("SECCODE"), code},
                         {QStringLiteral("LOTSIZE"), lot}});
  const Variant quantity(int64_t(7));

  TRvsTable* orders = store->FindTable(QStringLiteral("ORDERS"));
  ASSERT_TRUE(orders);
  // No AMOUNT is given, so it must be filled in during the insert: a quantity of 7 times a lot of
  // 1000 gives 7000.
  TRvsRecord* order = InsertRow(orders, {{QStringLiteral("ORDERNO"), Variant(int64_t(990001))},
                                         {QStringLiteral("SECBOARD"), board},
                                         {QStringLiteral("SECCODE"), code},
                                         {QStringLiteral("QUANTITY"), quantity}});
  ASSERT_FALSE(order->GetIsNullN(QStringLiteral("AMOUNT")));
  EXPECT_EQ(VarToStr(order->GetDataN(QStringLiteral("AMOUNT"))), QStringLiteral("7000"));

  // A row changed later without an amount gets one on its update.
  order->Edit();
  // The amount is cleared and the quantity changed within one edit, so the update sees both at
  // Post: 2 times 1000 gives 2000. The clearing matters, because an amount that is set is left
  // alone.
  order->SetDataN(QStringLiteral("AMOUNT"), Variant());
  order->SetDataN(QStringLiteral("QUANTITY"), Variant(int64_t(2)));
  order->Post();
  EXPECT_EQ(VarToStr(order->GetDataN(QStringLiteral("AMOUNT"))), QStringLiteral("2000"));

  TRvsTable* negdeals = store->FindTable(QStringLiteral("NEGDEALS"));
  ASSERT_TRUE(negdeals);
  // This row brings its own amount. A computed one would be 7000, so reading back 42 shows that
  // the given value was kept.
  TRvsRecord* deal = InsertRow(negdeals, {{QStringLiteral("DEALNO"), Variant(int64_t(990002))},
                                          {QStringLiteral("SECBOARD"), board},
                                          {QStringLiteral("SECCODE"), code},
                                          {QStringLiteral("QUANTITY"), quantity},
                                          {QStringLiteral("AMOUNT"), Variant(int64_t(42))}});
  EXPECT_EQ(VarToStr(deal->GetDataN(QStringLiteral("AMOUNT"))), QStringLiteral("42"));
  main->Disconnect();
  // The handlers let go of the tables some time after Disconnect returns, hence the wait instead
  // of a direct check.
  EXPECT_TRUE(
      PumpUntil([&] { return !main->AmountHandlers().Watches(QStringLiteral("ORDERS")); }, 5000));
}

TEST_F(MainFormTest, AdministratorLogsOnAsAdministrator) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  // The simulated exchange takes its options at construction, so the extra user must be added
  // before that.
  options.extraConfig.push_back("user MA0001 admin1 firm=MB0001 role=TechAdmin");
  tt_test::ExchangeSim sim{options};
  UseExchange(sim);
  auto main = LogOn("MA0001", "admin1");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->IsAdministrator());
  main->Disconnect();
}

TEST_F(MainFormTest, TheEditionsCatalogueTakesTheBasesPlace) {
  auto main = MakeMain();
  // The window hands out the base type; the cast succeeds only if the object behind it is the
  // edition's own catalogue.
  auto* catalogue = dynamic_cast<TCurrencyMainFormActions*>(main->ActionCatalogue());
  ASSERT_NE(catalogue, nullptr);
  EXPECT_NE(catalogue->FindAction(QStringLiteral("OrderFromMenu")), nullptr);
  // A table action reaches the window through the catalogue, as the base's do.
  EXPECT_EQ(main->FindContextAction(QStringLiteral("ReceivedNegdeals")),
            catalogue->FindContextAction(QStringLiteral("ReceivedNegdeals")));
  // A handler the window binds is no longer pending, and every name the form gives is one or
  // the other.
  const TMainFormHandlers handlers = CurrencyMainFormHandlers(*main);
  // Binding a handler means removing its name from the pending list as well, or this loop fails.
  for (const QString& name : PendingCurrencyHandlers())
    EXPECT_FALSE(handlers.Binds(name)) << name.toStdString();
  // A handler name in the form must be bound, pending in the base or pending in the edition. A new
  // name in the form that is in none of the three fails here, with the component it came from.
  for (const TMainFormHandlerRef& ref : catalogue->HandlerRefs())
    EXPECT_TRUE(handlers.Binds(ref.Handler) || PendingMainFormHandlers().contains(ref.Handler) ||
                PendingCurrencyHandlers().contains(ref.Handler))
        << ref.Handler.toStdString() << " of " << ref.Source.toStdString();
}

// The names of a menu's entries (depth first) that the logged-on user may use: a table or
// multi action by the role file's row and the session's market, a plain command always.
QStringList UsableEntries(TfmMain& main, const std::vector<TMainFormItem>& items) {
  // The result is a flat list: entries of submenus are added in place, and the submenus themselves
  // aren't named. The answers depend on the logged-on user, so a session must be open.
  QStringList names;
  TBaseMainFormActions& catalogue = *main.ActionCatalogue();
  for (const TMainFormItem& item : items) {
    // A hidden entry is not in the menu.
    if (!item.Visible)
      continue;
    // Reached only for a visible submenu, so a hidden one takes all its entries with it, whatever
    // their own state.
    if (item.Kind == ikSubmenu) {
      names << UsableEntries(main, item.Items);
      continue;
    }
    // Separators and other kinds are passed over, and so are actions that name an owner.
    if (item.Kind != ikAction || !item.Owner.isEmpty())
      continue;
    // May be null for an unknown name. The casts below then give null too, and the entry is left
    // out without a failure.
    TCustomAction* action = catalogue.FindAction(item.Action);
    // The order of the branches decides: a context action is asked for the currency market, then a
    // multi action by the access manager, and whatever remains counts as a plain command.
    if (auto* context = dynamic_cast<TRvsContextAction*>(action)) {
      if (main.ActionAccessible(context, mktCurrency))
        names << item.Action;
    } else if (dynamic_cast<TRvsMultiAction*>(action)) {
      // Offered when one of its items is.
      if (AccessManager().Accessible(action, AccessManager().MarketType(), ~0U))
        names << item.Action;
    } else if (action) {
      names << item.Action;
    }
  }
  return names;
}

// Looks at the top level only and compares the case exactly; null means there is no such menu. The
// pointer refers to an item inside the catalogue, so it must not be used after the window is gone.
const TMainFormItem* TopMenu(TfmMain& main, const char* name) {
  for (const TMainFormItem& item : main.ActionCatalogue()->MainMenu().Items)
    if (item.Name == QLatin1String(name))
      return &item;
  return nullptr;
}

TEST_F(MainFormTest, TraderGetsTheEditionsActionsTheRoleFileGivesATrader) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = LogOn("MU0001", "demo1");
  ASSERT_TRUE(main);
  // The logon read the edition's role file.
  ASSERT_TRUE(AccessManager().IsListed(QStringLiteral("OrderFromMenu")));
  const TMainFormItem* admin = TopMenu(*main, "AdminMenu");
  const TMainFormItem* tables = TopMenu(*main, "ClassicTableMenu");
  const TMainFormItem* actions = TopMenu(*main, "ActionMenu");
  // All three are dereferenced below, so the test has to stop here if one is missing.
  ASSERT_TRUE(admin && tables && actions);
  // Nothing of the administrator's menu is for a trader (messages are sent from the action
  // menu).
  EXPECT_EQ(UsableEntries(*main, admin->Items), QStringList());
  EXPECT_TRUE(UsableEntries(*main, actions->Items).contains(QStringLiteral("SendMsg")));
  const QStringList usable = UsableEntries(*main, tables->Items);
  // The names that must be there and those that must not are checked against the same list, so a
  // role file that allows everything fails as surely as one that allows nothing.
  for (const char* name : {"Secs", "Orders", "Trades", "SentNegdeals", "TrdAccGroup", "Currs"})
    EXPECT_TRUE(usable.contains(QLatin1String(name))) << name;
  for (const char* name : {"RiskFirms", "TradesReport", "PositionsGroup", "UsTrades", "CbAuctions"})
    EXPECT_FALSE(usable.contains(QLatin1String(name))) << name;
  // The same pair of checks for the commands of the action menu.
  const QStringList commands = UsableEntries(*main, actions->Items);
  for (const char* name : {"OrderFromMenu", "EditOrder", "NegdealFromMenu", "AcceptGroup"})
    EXPECT_TRUE(commands.contains(QLatin1String(name))) << name;
  for (const char* name : {"AdminWdFirmOrders", "WdOrdersAll", "TransferGroup", "LiqNetting"})
    EXPECT_FALSE(commands.contains(QLatin1String(name))) << name;
  main->Disconnect();
}

// ---- the session's actions, notices and options

using tt_test::EditionSettings;

// Whether the window has the action in this session (an absent one is switched off).
bool Present(TfmMain& main, const char* code) {
  // Even an action that is absent from the session must be found by its code, so a null here is a
  // failure and not an answer.
  TRvsContextAction* action = main.FindContextAction(QLatin1String(code));
  EXPECT_NE(action, nullptr) << code;
  // Being switched off is expressed by the market mktNone; the action object itself stays in the
  // catalogue.
  return action && action->Market() != mktNone;
}

// Whether the logged-on user's role may use the action by the role file.
bool RoleAllows(const char* code) {
  const TAccessManager& access = AccessManager();
  const QString name = QLatin1String(code);
  // A name the role file doesn't list is allowed. A listed one depends on the role of the current
  // user, so this gives a meaningful answer only after a logon.
  return !access.IsListed(name) || access.ListedActionAllows(name, access.UserRole());
}

// The local exchange's currency market with the positions' POSNGROUP column taken out of
// the interface and of the market's rows.
std::string FxWithoutPosnGroup(const tt_test::TempFolder& folder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(folder.Path()) / "fx-no-posngroup";
  fs::create_directories(target);
  // The files are copied so that the shared data stays as it is. Overwriting is needed because two
  // cases of one test use the same folder, and the second finds the first one's files there.
  for (const auto& entry : fs::directory_iterator(tt_test::ExchangeSim::DataDir()))
    fs::copy_file(entry.path(), target / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  // Works in two ways: for "out POSNGROUP" it drops the whole line that contains the text, and for
  // any other text it cuts just that text out and keeps the rest of the line.
  const auto rewrite = [&](const char* name, const std::string& drop) {
    std::ifstream in(target / name);
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
      if (drop == "out POSNGROUP" && line.find(drop) != std::string::npos)
        continue;
      // The search starts again from the front of the line after each cut, so repeated occurrences
      // go as well. With " POSNGROUP=T" as the text, "A=1 POSNGROUP=T B=2" becomes "A=1 B=2".
      for (size_t at = line.find(drop); drop != "out POSNGROUP" && at != std::string::npos;
           at = line.find(drop))
        line.erase(at, drop.size());
      out << line << '\n';
    }
    // The new content is complete in memory by now, and the input is closed before the same file
    // is opened again and truncated.
    in.close();
    std::ofstream(target / name, std::ios::trunc) << out.str();
  };
  // The two files must change together: a row that still gave POSNGROUP would name a column the
  // interface no longer has.
  rewrite("trade.iface", "out POSNGROUP");
  rewrite("fx.market", " POSNGROUP=T");
  return (target / "fx.conf").string();
}

TEST_F(MainFormTest, ActionsFollowTheSessionsInterfaceAndRole) {
  struct Case {
    const char* Name;
    bool WithPosnGroup;
    bool Administrator;
    bool LoadAllPositions;
    // Positions, PosByLimits, FirmPosByLimits, PosBySwap, FirmPosBySwap, RmPosn, SecPos
    std::vector<bool> Expected;
  };
  // For the trader, taking POSNGROUP away swaps PosByLimits and FirmPosByLimits for Positions and
  // SecPos. For the administrator with the column, loading all positions adds PosByLimits,
  // PosBySwap and RmPosn to the two firm tables. A true here is still subject to the role file,
  // which the check below applies on top.
  const Case cases[] = {
      {"trader, POSNGROUP", true, false, false, {false, true, true, false, false, true, false}},
      {"trader, no POSNGROUP", false, false, false, {true, false, false, false, false, true, true}},
      {"administrator, all positions",
       true,
       true,
       true,
       {false, true, true, true, true, true, false}},
      {"administrator, own positions",
       true,
       true,
       false,
       {false, false, true, false, true, false, false}},
      {"administrator, no POSNGROUP, own positions",
       false,
       true,
       false,
       {false, false, false, false, false, false, true}},
  };
  // In the order of the Expected vectors, as both are read with the same index.
  const char* const codes[] = {"Positions",     "PosByLimits", "FirmPosByLimits", "PosBySwap",
                               "FirmPosBySwap", "RmPosn",      "SecPos"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditionSettings settings(fTemp.Path());
    // Set before the logon, because the session decides which actions it has while it opens.
    GVProfile()->LoadAllPositions = c.LoadAllPositions;
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    if (!c.WithPosnGroup)
      options.config = FxWithoutPosnGroup(fTemp);
    options.extraConfig.push_back("user MA0001 admin1 firm=MB0001 role=TechAdmin");
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    // fUi is shared by all passes of the loop: an old error would fail the next LogOn, and an old
    // sessionsOpened would end its wait before the new session is there.
    fUi.errors.clear();
    fUi.sessionsOpened = 0;
    auto main = c.Administrator ? LogOn("MA0001", "admin1") : LogOn("MU0001", "demo1");
    ASSERT_TRUE(main);
    ASSERT_EQ(main->IsAdministrator(), c.Administrator);
    // Confirms first that the window recognised the prepared interface; otherwise the presence
    // checks below would be measured against the wrong case.
    const TPresenceFacts facts = main->PresenceFacts();
    EXPECT_EQ(facts.PositionsHavePosnGroup, c.WithPosnGroup);
    // An action is there when the session's interface has it and the role may use it.
    for (size_t i = 0; i < std::size(codes); ++i)
      EXPECT_EQ(Present(*main, codes[i]), c.Expected[i] && RoleAllows(codes[i])) << codes[i];
    // The exchange has bank accounts (the clearing engine's where the store holds them) and
    // price-move limits.
    auto* bankAcc = dynamic_cast<TRvsBrowseAction*>(main->FindContextAction("BankAcc"));
    // The table's name is read from the action and not written out here, because the logon may
    // point the action at a different table.
    ASSERT_TRUE(bankAcc);
    EXPECT_TRUE(main->MainStore()->FindTable(bankAcc->Table())) << bankAcc->Table().toStdString();
    EXPECT_EQ(Present(*main, "BankAcc"), RoleAllows("BankAcc"));
    EXPECT_EQ(Present(*main, "CalcPlannedOps"), RoleAllows("CalcPlannedOps"));
    EXPECT_EQ(Present(*main, "PriceLimits"), RoleAllows("PriceLimits"));
    EXPECT_EQ(Present(*main, "Provision"), RoleAllows("Provision"));
    // The firm-limit dialog sends a transaction this interface lacks.
    EXPECT_FALSE(Present(*main, "SetFirmLimitInternal"));
    main->Disconnect();
    // Lets the session end before the window and its exchange are destroyed at the end of this
    // pass and the next pass starts its own.
    PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }, 5000);
  }
}

TEST_F(MainFormTest, SystemNoticesComeOnlyFromTheSystemSender) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = LogOn("MU0001", "demo1");
  ASSERT_TRUE(main);
  TRvsTable* messages = main->MainStore()->FindTable(QStringLiteral("BCMESSAGES"));
  ASSERT_TRUE(messages);
  struct Case {
    const char* From;
    QString Text;
    int Kind;
  };
  // The kind depends on sender and text together. The third row has the right sender with another
  // text, the fourth a session text from an ordinary user, and the last a sender that differs only
  // in the case of its first letter; all three give 0.
  const Case cases[] = {
      {"System", QStringLiteral("Завершена торговая сессия"), 1},
      {"System", QStringLiteral("Новые значения риск-параметров установлены"), 2},
      {"System", QStringLiteral("Завершена загрузка"), 0},
      {"MU0002", QStringLiteral("Завершена торговая сессия"), 0},
      {"system", QStringLiteral("Новые значения риск-параметров"), 0},
  };
  // Counted up with each row, from 990100 to 990104, so that no two messages share a number.
  int64_t number = 990100;
  for (const Case& c : cases) {
    TRvsRecord* row =
        InsertRow(messages, {{QStringLiteral("MSGNO"), Variant(number++)},
                             {QStringLiteral("FROMUSER"), Variant(QLatin1String(c.From))},
                             {QStringLiteral("MSGTEXT"), Variant(c.Text)}});
    EXPECT_EQ(main->IsSystemNotice(row), c.Kind) << c.From << " " << c.Text.toStdString();
  }
  main->Disconnect();
}

TEST_F(MainFormTest, ReceivedNegdealsHideDealsByStatusUnlessTheOptionKeepsThem) {
  EditionSettings settings(fTemp.Path());
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  // Tells whether the STATUS parameter takes part in the browse. A missing action or parameter is
  // recorded as a failure and gives false, so the null pointer isn't used.
  const auto statusEnabled = [](TfmMain& main) {
    auto* action = dynamic_cast<TRvsBrowseAction*>(main.FindContextAction("ReceivedNegdeals"));
    EXPECT_TRUE(action);
    TRvsParam* status = action ? action->Params()->Find(QStringLiteral("STATUS")) : nullptr;
    EXPECT_TRUE(status);
    return status && status->Enabled();
  };
  // With the option on, the parameter has to be disabled after the logon, so that deals are shown
  // whatever their status.
  GVProfile()->DoNotHideRecvNegdeals = true;
  {
    auto main = LogOn("MU0001", "demo1");
    ASSERT_TRUE(main);
    EXPECT_FALSE(statusEnabled(*main));
    main->Disconnect();
    // The window must be fully disconnected before Connect is called on it again.
    ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
    // The next session of the same window with the option off hides them again.
    GVProfile()->DoNotHideRecvNegdeals = false;
    // LogOn would make a new window, so the steps are repeated by hand on the same one. That shows
    // the parameter is enabled again and doesn't stay as the first session left it. The counter
    // goes back to 0 so that the wait below is for the new session.
    fUi.sessionsOpened = 0;
    QueueLogon(fUi, QStringLiteral("MU0001"), QStringLiteral("demo1"));
    ASSERT_TRUE(main->Connect(fProfile));
    ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }));
    ASSERT_TRUE(fUi.errors.isEmpty()) << fUi.errors.join(u'\n').toStdString();
    EXPECT_TRUE(statusEnabled(*main));
    main->Disconnect();
  }
}

TEST_F(MainFormTest, TheEditionsColourEntriesAndOfflineActions) {
  // There is no logon in this test: the colour entries and the list of offline actions must be
  // ready once the window is made.
  auto main = MakeMain();
  struct Case {
    const char* Action;
    const char* Entry;
    TTarvoColorValue Value;
    TAlphaColor Color;
  };
  // Each row checks one colour of one entry, so an entry with both a back and a fore colour, such
  // as "Up" of Indexes, takes two rows.
  const Case cases[] = {
      {"Positions", "Negative", tcvForeColor, 0xFFFF2B05u},
      {"FirmPosBySwap", "Negative", tcvForeColor, 0xFFFF2B05u},
      {"CbAuctLimits", "Negative", tcvForeColor, 0xFFFF2B05u},
      {"Indexes", "Up", tcvBackColor, 0xFF00FB9Eu},
      {"Indexes", "Up", tcvForeColor, 0xFF000000u},
      {"Indexes", "Down", tcvBackColor, 0xFFFF2B05u},
      {"Indexes", "Down", tcvForeColor, 0xFFFFFFFFu},
      {"Orderbook", "TurboMode", tcvBackColor, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    auto* action = dynamic_cast<TRvsStyledAction*>(main->FindContextAction(c.Action));
    ASSERT_TRUE(action) << c.Action;
    const TTarvoCustomColors* entry = action->Colors()->Find(QLatin1String(c.Entry));
    ASSERT_TRUE(entry) << c.Action << " " << c.Entry;
    EXPECT_EQ(entry->GetColor(c.Value), c.Color) << c.Action << " " << c.Entry;
    // The flag that belongs to the checked value must be set as well, so the entry has to carry
    // the colour itself.
    EXPECT_TRUE(c.Value == tcvBackColor ? entry->HasBackColor() : entry->HasForeColor());
  }
  // Negative amounts change the fore colour only.
  auto* positions = dynamic_cast<TRvsStyledAction*>(main->FindContextAction("Positions"));
  // Used without null checks, because the first row of the loop has already asserted both the
  // action and its "Negative" entry.
  EXPECT_FALSE(positions->Colors()->Find(QStringLiteral("Negative"))->HasBackColor());
  TCustomAction* liqNetting = main->ActionCatalogue()->FindAction(QStringLiteral("LiqNetting"));
  ASSERT_TRUE(liqNetting);
  // The list holds pointers, so the search is for this very object and not for an action of the
  // same name.
  const auto& offline = main->OfflineActions();
  EXPECT_NE(std::find(offline.begin(), offline.end(), liqNetting), offline.end());
}

TEST_F(MainFormTest, TheEditionInstallsNoValueFormatter) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = LogOn("MU0001", "demo1");
  ASSERT_TRUE(main);
  TTarvoIface* market = main->Ulso()->Principal()->Market();
  ASSERT_TRUE(market);
  // Without any transactions the loop below would pass without checking a single one.
  ASSERT_GT(market->Transactions.Count(), 0);
  // Goes through the transactions and the tables alike, since a formatter could be attached to a
  // message of either list.
  for (TTarvoMessages* messages : {&market->Transactions, &market->Tables})
    for (int i = 0; i < messages->Count(); ++i)
      EXPECT_TRUE(messages->GetMessage(i)->ValueFormatters.empty())
          << messages->GetMessage(i)->Name().toStdString();
  main->Disconnect();
}

TEST_F(MainFormTest, NegdealWindowsAreSeparateButForAnAdministratorWhoJoinsThem) {
  struct Case {
    const char* Name;
    bool Administrator;
    bool SeparateNegdeals;
    bool Negdeals;
    bool Separate;
  };
  // In each row exactly one of Negdeals and Separate is true: the joined window and the two
  // separate ones replace each other. The option makes a difference only for the administrator,
  // who has the joined window with it off and the separate ones with it on.
  const Case cases[] = {
      {"trader", false, false, false, true},
      {"trader, option on", false, true, false, true},
      {"administrator", true, false, true, false},
      {"administrator, option on", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditionSettings settings(fTemp.Path());
    // Has to be set before the logon, like the other options, for the session to open with it.
    GVProfile()->SeparateNegdeals = c.SeparateNegdeals;
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    options.extraConfig.push_back("user MA0001 admin1 firm=MB0001 role=TechAdmin");
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    // Starts the count again for this pass, so that LogOn waits for its own session.
    fUi.sessionsOpened = 0;
    auto main = c.Administrator ? LogOn("MA0001", "admin1") : LogOn("MU0001", "demo1");
    ASSERT_TRUE(main);
    // A window the role may not use stays off whatever the option says.
    EXPECT_EQ(Present(*main, "Negdeals"), c.Negdeals && RoleAllows("Negdeals"));
    // Both separate windows follow the same expectation, but the role file may still withhold one
    // of them and not the other.
    EXPECT_EQ(Present(*main, "SentNegdeals"), c.Separate && RoleAllows("SentNegdeals"));
    EXPECT_EQ(Present(*main, "ReceivedNegdeals"), c.Separate && RoleAllows("ReceivedNegdeals"));
    main->Disconnect();
    // The next pass replaces the exchange and the settings, so this session is given time to close
    // first.
    PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }, 5000);
  }
}

} // namespace
