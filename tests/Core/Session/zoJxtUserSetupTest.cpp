// What a connect and the tables loaded after it set up, through the session facade and the
// real client library against the local exchange's currency market: the user roles in
// ENUM_USERTYPE, the title's market name, the renderers only administrators see, and the
// follow-ups of the securities, boards and validation tables, each once its table is in.

#include "Core/Session/zoUlso.h"

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Renderers/zoRvsFormat.h"
#include "Core/Session/zoJxtClientCache.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Validation/zoValidationManager.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/StdString.h"
#include "tests/support/UserHome.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

const TRvsMarketTypes kCurrencyAndClearing =
    TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing));

// The trading engine of the currency market behind the facade, logged on as `user`.
struct TSession {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"user-setup"};
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> manager;
  std::vector<QString> failures;
  QString user, password;

  explicit TSession(const QString& aUser = QStringLiteral("MU0001"),
                    const QString& aPassword = QStringLiteral("demo1"),
                    TRvsMarketTypes markets = kCurrencyAndClearing,
                    const QByteArray& overlay = QByteArray())
      : sim(Options()), user(aUser), password(aPassword) {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    if (!overlay.isEmpty())
      RegisterConfigurationBytes(QStringLiteral("KQConfiguration10"), overlay);
    RegisterBuiltInRenderers();
    SetSupportedMarkets(markets);
    AccessManager().Clear();
    Make();
  }
  ~TSession() {
    manager.reset();
    ClearConfigurationResources();
    AccessManager().Clear();
    SetSupportedMarkets(kCurrencyAndClearing);
  }
  static tt_test::ExchangeSimOptions Options() {
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    // An exchange administrator the market's users table does not list.
    options.extraConfig.push_back(
        "user MU0010 demo10 firm=MB0001 name=\"Exchange Admin\" lang=E role=TechAdmin");
    return options;
  }
  // The facade of a run of the program (again: the next run, against the same exchange).
  void Make() {
    manager.reset();
    failures.clear();
    manager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &store, LibraryFolder());
    manager->Principal()->OnJobDone = [this](TJxtClient*, TTarvoJob* job) {
      if (!job->Success())
        failures.push_back(job->ErrorMsg() + QStringLiteral(" / ") + job->ErrorSource());
    };
  }
  bool Connect(bool useCachedData = false) {
    manager->Connect(dllLocal, QStringLiteral("Main"),
                     ConnectParams(sim, logs.Path(), user, password), &store, useCachedData);
    return PumpUntil([&] { return Client()->ConnectEstablished() || !failures.empty(); }) &&
           Client()->ConnectEstablished();
  }
  std::string Failure() const { return failures.empty() ? "" : S(failures.front()); }
  TJxtClient* Client() const { return manager->Principal(); }
  TTarvoIface* Market() const { return Client()->Market(); }
  TRvsTable* Table(const char* name) const { return store.FindTable(QString::fromLatin1(name)); }
  int Rows(const char* name) const {
    TRvsTable* table = Table(name);
    return table ? table->Records()->Count() : -1;
  }
  // Opens a table of the trading engine and waits for its rows.
  bool Load(const char* name) {
    const int64_t ref = manager->LoadTable(QString::fromLatin1(name), nullptr, false,
                                           TTarvoJobDoneEvent(), tltLoad, 0);
    return PumpUntil([&] {
             TOpenedTable* table = manager->Executor().OpenedTable(ref);
             return (table && table->Status == tosOpened && Rows(name) > 0) || !failures.empty();
           }) &&
           failures.empty();
  }
  // What the table cache and the executor tell the client when a table has been loaded.
  void TableLoaded(const char* name) {
    Client()->TableLoaded(Market()->Tables.FindMessage(QString::fromLatin1(name)));
  }
};

// The user's settings over a temporary folder, with the title constants of the edition's
// kinds, and a home of their own for what the sessions keep in the user's folders (their
// table caches); gone with the object.
class TUserSettings {
 public:
  TUserSettings() {
    const QString root = QString::fromStdString(fFolder.Path());
    SetAppTitleKindsFactory([] { return std::make_unique<TKQAppTitleKinds>(); });
    SetSettingsManagerFactory([root]() -> std::unique_ptr<TTarvoSettingsManager> {
      auto manager = std::make_unique<TKQSettingsManager>(true, nullptr, nullptr,
                                                          root + QStringLiteral("/exe"),
                                                          QStringList{QStringLiteral("tradeterm")});
      manager->SetFolder(root + QStringLiteral("/settings"));
      manager->SetUserID(QStringLiteral("MU0001"));
      return manager;
    });
  }
  ~TUserSettings() {
    FreeSettingsManager();
    SetSettingsManagerFactory({});
    SetAppTitleKindsFactory({});
  }
  TUserSettings(const TUserSettings&) = delete;
  TUserSettings& operator=(const TUserSettings&) = delete;

  TAppTitleConstants& Titles() const { return KQSettings()->Profile()->TitleConstants(); }
  QString HomeFolder() const { return fHome.Home(); }

 private:
  tt_test::TUserHome fHome{"user-setup-home"};
  tt_test::TempFolder fFolder{"user-setup-settings"};
};

} // namespace

// The connect fills ENUM_USERTYPE with every role of the access manager, keyed by its name;
// with one market supported the title no longer offers the market's name, with two it does.
TEST(JxtUserSetup, TheConnectFillsTheUserTypesAndSettlesTheMarketTitle) {
  struct TCase {
    const char* name;
    TRvsMarketTypes markets;
    bool marketTitle;
  } const cases[] = {
      {"currency alone", TRvsMarketTypes(MarketBit(mktCurrency)), false},
      {"currency and clearing", kCurrencyAndClearing, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TUserSettings settings;
    ASSERT_NE(settings.Titles().Find(QStringLiteral("MarketName")), nullptr);
    TSession s(QStringLiteral("MU0001"), QStringLiteral("demo1"), c.markets);
    ASSERT_TRUE(s.Connect()) << s.Failure();
    EXPECT_EQ(settings.Titles().Find(QStringLiteral("MarketName")) != nullptr, c.marketTitle);
    // The other constants stay.
    EXPECT_NE(settings.Titles().Find(QStringLiteral("UserName")), nullptr);

    TRvsTable* types = s.Table("ENUM_USERTYPE");
    ASSERT_NE(types, nullptr);
    const TUserRoles& roles = AccessManager().Roles();
    ASSERT_GT(roles.Count(), 0);
    EXPECT_EQ(types->Records()->Count(), roles.Count());
    for (int i = 0; i < roles.Count(); ++i) {
      const TUserRole& role = roles.GetItem(i);
      TRvsRecord* row = types->Find({Variant(role.Name)});
      ASSERT_NE(row, nullptr) << S(role.Name);
      EXPECT_EQ(S(VarToStr(row->GetDataN(QStringLiteral("TEXT"))).trimmed()), S(role.Caption));
      EXPECT_EQ(S(VarToStr(row->GetDataN(QStringLiteral("DESCRIPTION"))).trimmed()),
                S(role.Description));
    }
    // The roles are the program's, not the session's: a reconnect fills them once again.
    s.manager->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return s.Client()->State() == mcsDisconnected; }));
    ASSERT_TRUE(s.Connect()) << s.Failure();
    EXPECT_EQ(s.Table("ENUM_USERTYPE")->Records()->Count(), roles.Count());
    // The session's table cache is kept in the test's own home.
    EXPECT_TRUE(
        KQSettings()->RvsCacheFolder(QStringLiteral("MU0001")).startsWith(settings.HomeFolder()))
        << KQSettings()->RvsCacheFolder(QStringLiteral("MU0001")).toStdString();
  }
}

// A column that only administrators see keeps its renderer for an administrator and loses it
// for anybody else once the users table has told who the user is; other columns keep theirs.
TEST(JxtUserSetup, OnlyAdministratorsKeepTheirRenderers) {
  const QByteArray overlay = "<Catalogue><KQ><ModifyTables><Table Name=\"USERS\">"
                             "<Field Name=\"USERALIAS\" Visible=\"admin\" Renderer=\"PlusMinus\"/>"
                             "<Field Name=\"TYPESTR\" Renderer=\"PlusMinus\"/>"
                             "</Table></ModifyTables></KQ></Catalogue>";
  struct TCase {
    const char* user;
    const char* password;
    bool admin;
  } const cases[] = {{"MU0001", "demo1", false}, {"MU0010", "demo10", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.user);
    TSession s(QString::fromLatin1(c.user), QString::fromLatin1(c.password), kCurrencyAndClearing,
               overlay);
    ASSERT_TRUE(s.Connect()) << s.Failure();
    TRvsTableColumnList* columns = s.Table("USERS")->Columns();
    TRvsColumn* alias = columns->FindColumn(QStringLiteral("USERALIAS"));
    TRvsColumn* type = columns->FindColumn(QStringLiteral("TYPESTR"));
    ASSERT_NE(alias, nullptr);
    ASSERT_NE(type, nullptr);
    // Who the user is is not known before the users table is in.
    EXPECT_TRUE(alias->Renderer());
    EXPECT_EQ(alias->Visibility(), viSpecial);

    ASSERT_TRUE(s.Load("USERS")) << s.Failure();
    EXPECT_EQ(AccessManager().MemberOf(QStringLiteral("Admins")), c.admin);
    EXPECT_EQ(bool(alias->Renderer()), c.admin);
    EXPECT_EQ(s.Market()
                  ->Tables.FindMessage(QStringLiteral("USERS"))
                  ->Output.FindField(QStringLiteral("USERALIAS"))
                  ->RendererName.isEmpty(),
              !c.admin);
    EXPECT_TRUE(type->Renderer());
    EXPECT_EQ(s.store.Visibility(), c.admin ? viSpecial : viRegular);
  }
}

// Securities restored from the table cache were never decoded: their follow-up gives the
// model each security's attributes (its decimals) before the server sends anything.
TEST(JxtUserSetup, SecuritiesFromTheCacheHaveTheirAttributes) {
  TSession s;
  tt_test::TempFolder cache{"user-setup-cache"};
  const QString folder = QString::fromStdString(cache.Path());
  auto useCache = [&] {
    TJxtClientCache* tableCache = TJxtExecutor::CacheOf(s.Client());
    ASSERT_NE(tableCache, nullptr);
    tableCache->SetFolderSource([folder](const QString&) {
      return std::optional<TJxtClientCache::TFolders>(TJxtClientCache::TFolders{folder, folder});
    });
  };
  useCache();
  ASSERT_TRUE(s.Connect()) << s.Failure();
  ASSERT_TRUE(s.Load("SECURITIES")) << s.Failure();
  const TSecurityAttributeList::TRecord* decoded =
      s.Market()->GetSecurityAttributes(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
  ASSERT_NE(decoded, nullptr);
  const int decimals = decoded->Attributes[2];
  const int count = s.Market()->SecAttributes.Count();
  EXPECT_GT(count, 1);
  s.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return s.Client()->State() == mcsDisconnected; }));

  s.Make();
  useCache();
  ASSERT_TRUE(s.Connect(true)) << s.Failure();
  ASSERT_GT(s.Rows("SECURITIES"), 0);
  const TSecurityAttributeList::TRecord* restored =
      s.Market()->GetSecurityAttributes(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Attributes[2], decimals);
  EXPECT_EQ(s.Market()->SecAttributes.Count(), count);
}

// The boards table tells whether one board is the whole market: not before it is loaded, and
// afterwards only while exactly one board counts for the user (an empty table has none).
TEST(JxtUserSetup, TheBoardsTableTellsASingleBoardMarket) {
  TSession s;
  ASSERT_TRUE(s.Connect()) << s.Failure();
  EXPECT_FALSE(s.manager->SingleBoardMarket());
  ASSERT_TRUE(s.Load("BOARDS")) << s.Failure();
  // CETS, CNGD and TRAN.
  EXPECT_EQ(s.Rows("BOARDS"), 3);
  EXPECT_FALSE(s.manager->SingleBoardMarket());
  EXPECT_EQ(S(s.manager->SingleBoardId()), "");

  TRvsTable* boards = s.Table("BOARDS");
  auto setStatus = [&](const char* board, const char* status) {
    TRvsRecord* row = boards->Find({Variant(QString::fromLatin1(board))});
    ASSERT_NE(row, nullptr) << board;
    row->Edit();
    row->SetDataN(QStringLiteral("STATUS"), Variant(QString::fromLatin1(status)));
    row->Post();
  };
  struct TStep {
    const char* what;
    std::vector<std::pair<const char*, const char*>> statuses;
    bool deleteAll;
    const char* single;
  } const steps[] = {
      {"two boards suspended", {{"CNGD", "S"}, {"TRAN", "S"}}, false, "CETS"},
      {"two boards active", {{"TRAN", "A"}}, false, ""},
      {"no board active", {{"CETS", "S"}, {"TRAN", "S"}, {"CNGD", "S"}}, false, ""},
      {"one active again", {{"TRAN", "A"}}, false, "TRAN"},
      {"an empty table", {}, true, ""},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    for (const auto& [board, status] : step.statuses)
      setStatus(board, status);
    if (step.deleteAll)
      boards->Clear();
    s.TableLoaded("BOARDS");
    EXPECT_EQ(S(s.manager->SingleBoardId()), step.single);
    EXPECT_EQ(s.manager->SingleBoardMarket(), *step.single != 0);
  }
}

// The validation rules, once their table is in, describe each security's price rule in its
// SYS_VALIDATION column; rules of securities the store does not hold change nothing.
TEST(JxtUserSetup, TheValidationRulesMarkTheirSecuritiesOnceLoaded) {
  TSession s;
  ASSERT_TRUE(s.Connect()) << s.Failure();
  ASSERT_NE(s.manager->Validator(), nullptr);
  EXPECT_EQ(s.manager->Validator()->Store(), &s.store);
  ASSERT_TRUE(s.Load("SECURITIES")) << s.Failure();
  TRvsTable* securities = s.Table("SECURITIES");
  auto mark = [&](const char* code) {
    TRvsRecord* row =
        securities->Find({Variant(QStringLiteral("CETS")), Variant(QString::fromLatin1(code))});
    return row ? VarToStr(row->GetDataN(QStringLiteral("SYS_VALIDATION"))) : QStringLiteral("?");
  };
  const QString before = mark("EUR_RUB__TOM");

  TRvsTable* rules = s.Table("SYS_VALIDATION");
  ASSERT_NE(rules, nullptr);
  const QString beforeRuled = mark("USD000UTSTOM");
  // SECBOARD, SECCODE, PARAMETER, VALIDATION, VALUE, PERCENT, MINIMUM, MAXIMUM, ORDERTYPES.
  auto rule = [&](const char* code, double minimum, double maximum) {
    ASSERT_NE(
        rules->Insert({Variant(QStringLiteral("CETS")), Variant(QString::fromLatin1(code)),
                       Variant(QStringLiteral("PRICE")), Variant(QStringLiteral("RANGE")), Null(),
                       Null(), Variant(minimum), Variant(maximum), Variant(QStringLiteral("A"))}),
        nullptr);
  };
  rule("USD000UTSTOM", 90, 95);
  rule("NOSUCHCODE", 1, 2);
  // Rows written into the table are not yet a loaded table.
  EXPECT_EQ(mark("USD000UTSTOM"), beforeRuled);

  s.TableLoaded("SYS_VALIDATION");
  EXPECT_TRUE(mark("USD000UTSTOM").startsWith(QStringLiteral("Own:"))) << S(mark("USD000UTSTOM"));
  EXPECT_EQ(mark("EUR_RUB__TOM"), before);
}
