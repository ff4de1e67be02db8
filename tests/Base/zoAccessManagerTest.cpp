// The access manager: the market sets, the role derivation from the logon masks, the role
// file built into the program, and the role queries.

#include "Base/zoAccessManager.h"

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Checks how a logon turns into permissions. User and firm masks, with the session's and the
// edition's markets, give a class number, the class gives a role name, and the role is then
// matched against the groups and actions read from a role file. A manager has to load a role file
// first, then take the logon values, before the queries that name no role can answer. The
// edition's markets are shared by the whole program, so tests that change them put the old value
// back. One fixture uses the built-in role file, another a small file composed here.
constexpr TRvsMarketTypes kCurrencyEdition = MarketBit(mktCurrency) | MarketBit(mktClearing);

TEST(MarketSets, SetOnceAndCounted) {
  // Both sets outlive the test, so they are saved here and restored at the end. The checks between
  // are EXPECTs, which carry on after a failure, so the restore is reached even when one of them
  // fails.
  const TRvsMarketTypes savedSupported = SupportedMarkets();
  const TRvsMarketTypes savedEdition = EditionMarkets();
  SetSupportedMarkets(MarketBit(mktCurrency));
  SetEditionMarkets(kCurrencyEdition);
  // A set has one bit per market: currency is 8 and clearing 512, so the currency edition is 520.
  EXPECT_EQ(SupportedMarkets(), 8u);
  EXPECT_EQ(SupportedMarketCount(), 1);
  EXPECT_EQ(EditionMarkets(), 8u | 512u);
  EXPECT_TRUE(HasMarket(EditionMarkets(), mktClearing));
  EXPECT_FALSE(HasMarket(EditionMarkets(), mktDeposits));
  SetSupportedMarkets(EditionMarkets());
  // The count is the number of bits set, so 8 | 512 gives 2 and the empty set gives 0.
  EXPECT_EQ(SupportedMarketCount(), 2);
  SetSupportedMarkets(0);
  EXPECT_EQ(SupportedMarketCount(), 0);
  SetSupportedMarkets(savedSupported);
  SetEditionMarkets(savedEdition);
}

TEST(RoleDerivation, MasksToClasses) {
  constexpr TRvsMarketTypes kNone = 0;
  constexpr TRvsMarketTypes kFO = MarketBit(mktFO);
  constexpr TRvsMarketTypes kCommodity = MarketBit(mktCommodity);
  constexpr TRvsMarketTypes kDeposits = kCurrencyEdition | MarketBit(mktDeposits);
  constexpr TRvsMarketTypes kNoCurrency = MarketBit(mktEquities);
  struct Case {
    uint32_t userType;
    uint32_t firmType;
    TRvsMarketTypes session;
    // Passed as an argument, so these rows need no change to the program-wide edition.
    TRvsMarketTypes edition;
    int userClass;
  };
  // The session is looked at first: 0x8000 is class 13 on a derivatives market but 1 otherwise,
  // and firm bit 0x4 gives 19 only outside derivatives. After that, combinations count and not
  // just single bits: 0x1200 is 2, and with 0x800000 added it is 1. 0x801000 is 3, but 0 when the
  // edition has deposits, and with user bit 0x1 and firm 0x80 it ends as 13. When changing the
  // order of the checks, compare rows that differ in one bit, as these catch a rule that has come
  // to hide another.
  const Case cases[] = {
      // Derivatives markets.
      {0x4000, 0, kFO, kCurrencyEdition, 22},
      {0x2100, 0, kFO, kCurrencyEdition, 2},
      {0x40, 0, kCommodity, kCurrencyEdition, 24},
      {0x100000, 0, kFO, kCurrencyEdition, 23},
      {0x10000, 0, kFO, kCurrencyEdition, 11},
      {0x8000, 0, kFO, kCurrencyEdition, 13},
      {0x200, 0, kFO, kCurrencyEdition, 14},
      {0x1, 0x4, kFO, kCurrencyEdition, 0},
      // Administrators and maklers.
      {0x8000, 0, kNone, kCurrencyEdition, 1},
      {0x801200, 0, kNone, kCurrencyEdition, 1},
      {0x1200, 0, kNone, kCurrencyEdition, 2},
      // Clearing administrators; not when the edition has deposits, not for X users.
      {0x1100, 0, kNone, kCurrencyEdition, 4},
      {0x10001000, 0, kNone, kCurrencyEdition, 5},
      {0x801040, 0, kNone, kCurrencyEdition, 6},
      {0x801000, 0, kNone, kCurrencyEdition, 3},
      {0x801000, 0, kNone, kDeposits, 0},
      {0x801001, 0x80, kNone, kCurrencyEdition, 13},
      {0x800000, 0, kNone, kCurrencyEdition, 6},
      {0x800001, 0x80, kNone, kCurrencyEdition, 13},
      // Inspectors: 0x4200 when the edition has the currency market, else 0x6200.
      {0x4200, 0x80, kNone, kCurrencyEdition, 9},
      {0x4200, 0x80, kNone, kNoCurrency, 0},
      {0x6200, 0x80, kNone, kNoCurrency, 9},
      {0x4200, 0x80, kNone, kDeposits, 21},
      {0x4200, 0x1080, kNone, kDeposits, 9},
      {0x4200, 0, kNone, kCurrencyEdition, 0},
      {0x22C0, 0, kNone, kCurrencyEdition, 7},
      {0x2240, 0, kNone, kCurrencyEdition, 8},
      {0x2000, 0, kNone, kCurrencyEdition, 10},
      // A firm's users.
      {0x1, 0x4, kNone, kCurrencyEdition, 19},
      {0x1, 0x20000, kNone, kCurrencyEdition, 17},
      {0x1, 0x100, kNone, kCurrencyEdition, 14},
      {0x8000001, 0, kNone, kCurrencyEdition, 18},
      {0x3, 0, kNone, kCurrencyEdition, 11},
      {0x80001, 0, kNone, kCurrencyEdition, 12},
      {0x1, 0, kNone, kCurrencyEdition, 13},
      // Others.
      {0x8, 0, kNone, kCurrencyEdition, 15},
      {0x4, 0, kNone, kCurrencyEdition, 20},
      {0x40000, 0, kNone, kCurrencyEdition, 16},
      {0x40, 0, kNone, kCurrencyEdition, 14},
      {0, 0, kNone, kCurrencyEdition, 0},
  };
  for (const Case& c : cases) {
    // Masks are printed in hexadecimal so that a failing row can be found in the table above.
    SCOPED_TRACE(testing::Message()
                 << std::hex << "user 0x" << c.userType << " firm 0x" << c.firmType << " session 0x"
                 << c.session << " edition 0x" << c.edition);
    EXPECT_EQ(UserTypeClass(c.userType, c.firmType, c.session, c.edition), c.userClass);
  }
  EXPECT_EQ(UserTypeClassRole(0, kCurrencyEdition), QStringLiteral("Unknown"));
  EXPECT_EQ(UserTypeClassRole(16, kCurrencyEdition), QStringLiteral("TechCenter"));
  EXPECT_EQ(UserTypeClassRole(24, kCurrencyEdition), QStringLiteral("MarketWatch"));
  // Class 10 has a role name only when the edition lacks the currency market; otherwise the name
  // is empty, which differs from the "Unknown" of class 0.
  EXPECT_EQ(UserTypeClassRole(10, kCurrencyEdition), QString());
  EXPECT_EQ(UserTypeClassRole(10, kNoCurrency), QStringLiteral("FsfrInspect"));
}

// The manager over the role file built into the program, in a currency edition.
class AccessManagerTest : public ::testing::Test {
 protected:
  // The edition is set before the file is loaded and stays set for the test, since the derivation
  // of roles depends on it.
  void SetUp() override {
    fSavedEdition = EditionMarkets();
    SetEditionMarkets(kCurrencyEdition);
    fManager.LoadUserRoles();
  }
  void TearDown() override { SetEditionMarkets(fSavedEdition); }

  TAccessManager fManager;
  TRvsMarketTypes fSavedEdition = 0;
};

TEST_F(AccessManagerTest, TheBuiltInFileHoldsItsRolesAndGroups) {
  const TUserRoles& roles = fManager.Roles();
  // An ASSERT, because the next lines index the first and last of the 21 roles.
  ASSERT_EQ(roles.Count(), 21);
  EXPECT_EQ(roles.GetItem(0).Name, QStringLiteral("TechAdmin"));
  EXPECT_EQ(roles.GetItem(20).Name, QStringLiteral("Unknown"));
  // A disabled role remains in the list and can be found, but a logon that leads to it yields no
  // usable role.
  EXPECT_FALSE(roles.GetItem(20).Enabled);
  EXPECT_FALSE(roles.Find(QStringLiteral("RegBridge"))->Enabled);
  // Two invariants: a role's Index is its position, and looking up its name returns that same
  // object. The second would fail if two roles shared a name.
  for (int i = 0; i < roles.Count(); ++i) {
    EXPECT_EQ(roles.GetItem(i).Index, i);
    EXPECT_EQ(roles.Find(roles.GetItem(i).Name), &roles.GetItem(i));
  }
  // The lookup ignores case. The target is the role this one derives from; Trader's target is
  // Trader itself.
  EXPECT_EQ(roles.Find(QStringLiteral("riskadmin"))->Target, QStringLiteral("ClearAdmin"));
  EXPECT_EQ(roles.Find(QStringLiteral("Trader"))->Target, QStringLiteral("Trader"));
  // Valid positions are 0 to 20, so 21 is the first one that must raise an error instead of
  // reading past the end.
  EXPECT_THROW(roles.GetItem(21), EListError);

  const TUserRole* tradeAccount = roles.Find(QStringLiteral("UserTrdAcc"));
  ASSERT_NE(tradeAccount, nullptr);
  // Aliases are kept as one comma-separated string, and a lookup by one of them returns the role
  // itself, not a copy.
  const QStringList aliases = tradeAccount->Alias.split(u',');
  EXPECT_EQ(aliases.size(), 8);
  for (const QString& alias : aliases)
    EXPECT_EQ(roles.Find(alias), tradeAccount) << alias.toStdString();

  for (const char* group :
       {"Admins", "BCMsgToAll", "Traders", "ClassicTableMenu", "TransactionsAllowed", "Maklers",
        "Operators", "TradingAdmins", "WdAllKQOrders", "DAOperators"})
    EXPECT_TRUE(fManager.HasGroup(QString::fromLatin1(group))) << group;
  EXPECT_FALSE(fManager.HasGroup(QStringLiteral("Nobody")));
}

TEST_F(AccessManagerTest, RoleTextsInTheLanguage) {
  // The ":/" prefix names a resource compiled into the program, so the test needs no file on disk.
  QFile file(QStringLiteral(":/UserRoles"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The document is parsed once and loaded three times. A load clears the role list, so role
  // pointers taken before it must not be used after it.
  const TXmlDocument xml = TXmlDocument::LoadFromBytes(file.readAll());
  fManager.LoadFromXML(&xml, QStringLiteral("English"));
  const TUserRole* admin = fManager.Roles().Find(QStringLiteral("TechAdmin"));
  EXPECT_EQ(admin->Caption, QStringLiteral("Administrator"));
  EXPECT_EQ(admin->Description, QStringLiteral("Technical Administrator"));
  const TUserRole* makler = fManager.Roles().Find(QStringLiteral("Makler"));
  EXPECT_EQ(makler->Caption, QStringLiteral("Makler")) << "a missing caption is the description";
  fManager.LoadFromXML(&xml, QStringLiteral("Russian"));
  EXPECT_EQ(fManager.Roles().Find(QStringLiteral("TechCenter"))->Caption, QStringLiteral("ТЦ"));
  // With a language the file doesn't have, the caption and the description come out as the role's
  // name.
  fManager.LoadFromXML(&xml, QStringLiteral("Klingon"));
  EXPECT_EQ(fManager.Roles().Find(QStringLiteral("Trader"))->Caption, QStringLiteral("Trader"));
  EXPECT_EQ(fManager.Roles().Find(QStringLiteral("Trader"))->Description, QStringLiteral("Trader"));
}

TEST_F(AccessManagerTest, EffectiveRoleFromTheLogon) {
  // A named role of the file wins over the masks, also by an alias.
  EXPECT_EQ(fManager.UserRole(0x8000, 0, QStringLiteral("TrdAccRisk")),
            QStringLiteral("UserTrdAcc"));
  // A name that is no role of the file is ignored and the masks decide: 0x8000 is class 1,
  // "TechAdmin".
  EXPECT_EQ(fManager.UserRole(0x8000, 0, QStringLiteral("NoSuchRole")),
            QStringLiteral("TechAdmin"));
  // Class 17 "Corporate" is not in the file; class 7 "RegBridge" is disabled.
  EXPECT_EQ(fManager.UserRole(0x1, 0x20000, QString()), QStringLiteral("Unknown"));
  // The form with arguments reports the derived role even when it is disabled; the check for a
  // usable role comes with the logon, as the second manager below shows.
  EXPECT_EQ(fManager.UserRole(0x22C0, 0, QString()), QStringLiteral("RegBridge"));

  // Before a logon there is no role, and the form without arguments raises an error instead of
  // returning an empty name.
  EXPECT_THROW(fManager.UserRole(), EAccessError);
  fManager.SetupUserRole(0x1, 0x20000, QString());
  // The logon itself succeeds although it leads to the disabled role "Unknown". The safe form then
  // returns an empty string, while the plain form, AmI and MemberOf raise an error.
  EXPECT_EQ(fManager.UserRoleSafe(), QString());
  try {
    fManager.UserRole();
    // Reached only if no exception came; without it the test would pass when nothing is raised, as
    // the message check sits in the handler.
    ADD_FAILURE() << "no role raised nothing";
  } catch (const EAccessError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("user role unavailable!"));
  }
  EXPECT_THROW(fManager.AmI(QStringLiteral("Trader")), EAccessError);
  EXPECT_THROW(fManager.MemberOf(QStringLiteral("Traders")), EAccessError);

  // A second manager is needed because the first already holds a logon, and a manager refuses
  // different logon values.
  TAccessManager bridge;
  bridge.LoadUserRoles();
  bridge.SetupUserRole(0x22C0, 0, QString());
  EXPECT_EQ(bridge.UserRoleSafe(), QString());
}

TEST_F(AccessManagerTest, LogonValuesMayNotChange) {
  // User type 0x3 is class 11, "FirmManager".
  fManager.SetupUserRole(0x3, 0x1, QString());
  EXPECT_EQ(fManager.UserRole(), QStringLiteral("FirmManager"));
  // Repeating the same values is allowed, so a caller may set up the role more than once.
  EXPECT_NO_THROW(fManager.SetupUserRole(0x3, 0x1, QString()));
  EXPECT_THROW(fManager.SetupUserRole(0x1, 0x1, QString()), EAssertionFailed);
  // The role name is compared too: the masks are unchanged here and it still fails.
  EXPECT_THROW(fManager.SetupUserRole(0x3, 0x1, QStringLiteral("Trader")), EAssertionFailed);
  // Loading the file again starts a new logon.
  fManager.LoadUserRoles();
  // The values refused above are accepted now, because loading dropped the old logon together with
  // the roles.
  EXPECT_NO_THROW(fManager.SetupUserRole(0x1, 0x1, QString()));
  EXPECT_EQ(fManager.UserRole(), QStringLiteral("Trader"));
}

TEST_F(AccessManagerTest, AmIMemberOfAndOverride) {
  // 0x1100 is class 4, "RiskAdmin", whose target is "ClearAdmin"; the checks below rely on both
  // names.
  fManager.SetupUserRole(0x1100, 0, QString());
  ASSERT_EQ(fManager.UserRole(), QStringLiteral("RiskAdmin"));
  EXPECT_TRUE(fManager.AmI(QStringLiteral("riskadmin")));
  EXPECT_TRUE(fManager.AmI(QStringLiteral("ClearAdmin"))) << "the target counts";
  EXPECT_FALSE(fManager.AmI(QStringLiteral("TechAdmin")));
  EXPECT_TRUE(fManager.MemberOf(QStringLiteral("Operators")));
  EXPECT_FALSE(fManager.MemberOf(QStringLiteral("Traders")));
  try {
    // An unknown group is an error and not simply "no", so a misspelt group name can't pass for a
    // refusal.
    fManager.MemberOf(QStringLiteral("Nobody"));
    ADD_FAILURE() << "an unknown group raised nothing";
  } catch (const EAccessError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Group \"Nobody\" not found"));
  }

  // The override replaces the role for later queries, so group membership follows it: "Traders"
  // was refused above and is accepted now.
  fManager.OverrideUserRole(QStringLiteral("Trader"));
  EXPECT_EQ(fManager.UserRole(), QStringLiteral("Trader"));
  EXPECT_TRUE(fManager.MemberOf(QStringLiteral("Traders")));
  try {
    fManager.OverrideUserRole(QStringLiteral("Pilot"));
    ADD_FAILURE() << "an unknown role raised nothing";
  } catch (const EAccessError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Overriden role \"Pilot\" not found"));
  }
  // A failed override leaves the previous one in force.
  EXPECT_EQ(fManager.UserRole(), QStringLiteral("Trader"));
}

TEST_F(AccessManagerTest, FirmKinds) {
  struct Case {
    uint32_t firmType;
    TRvsMarketTypes session;
    TRvsMarketTypes edition;
    TFirmKind kind;
  };
  constexpr TRvsMarketTypes kFO = MarketBit(mktFO);
  constexpr TRvsMarketTypes kAuction = MarketBit(mktAuction);
  constexpr TRvsMarketTypes kDeposits = kCurrencyEdition | MarketBit(mktDeposits);
  // With a derivatives session, 1024 is a plain member and the high bits refine it: 0x10000000
  // alone gives GTM, with 0x40000000 GCM, with 0x20000000 ITM, and with both ICM. Several rows fix
  // which bit wins: 8 beats 2048, 0x20000 beats 32768 and 256 beats 128. Firm type 128 alone is
  // the central bank, but with deposits in the edition it is the auction owner unless 4096 is also
  // set.
  const Case cases[] = {
      {2048, kFO, kCurrencyEdition, fkFoClearingHouse},
      {2048 | 8, kFO, kCurrencyEdition, fkExchange},
      {4096 | 128, kFO, kCurrencyEdition, fkTechnicalCenter},
      {128, kFO, kCurrencyEdition, fkCentralBank},
      {1, kFO, kCurrencyEdition, fkFoWatcher},
      {3, kFO, kCurrencyEdition, fkUnknown},
      {1024, kFO, kCurrencyEdition, fkFoMember},
      {1024 | 0x10000000, kFO, kCurrencyEdition, fkFoMemberGTM},
      {1024 | 0x50000000, kFO, kCurrencyEdition, fkFoMemberGCM},
      {1024 | 0x30000000, kFO, kCurrencyEdition, fkFoMemberITM},
      {1024 | 0x70000000, kFO, kCurrencyEdition, fkFoMemberICM},
      {0x20000 | 32768, 0, kCurrencyEdition, fkCorporate},
      {32768, 0, kCurrencyEdition, fkTechnicalCenter},
      {256 | 128, 0, kCurrencyEdition, fkInvestor},
      {128, 0, kCurrencyEdition, fkCentralBank},
      {128, 0, kDeposits, fkAuctionOwner},
      {128 | 4096, 0, kDeposits, fkCentralBank},
      {8, 0, kCurrencyEdition, fkExchange},
      {512, 0, kCurrencyEdition, fkUnknown},
      {1 | 512, 0, kCurrencyEdition, fkFinInst},
      {1 | 2, 0, kCurrencyEdition, fkMember},
      {1 | 2, kAuction, kCurrencyEdition, fkAuctionOwner},
      {1, kAuction, kCurrencyEdition, fkMember},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "firm 0x" << c.firmType << " session 0x"
                                    << c.session << " edition 0x" << c.edition);
    // FirmKind receives only the firm type; it takes the edition from the program-wide set and the
    // session from the manager, so both are set anew for each row. The fixture restores the
    // edition afterwards.
    SetEditionMarkets(c.edition);
    fManager.SetMarketType(c.session);
    EXPECT_EQ(fManager.FirmKind(c.firmType), c.kind);
  }
}

// A small role file for the permission rules and the load errors.
QByteArray RoleFile(const QString& groups, const QString& actions) {
  // RiskAdmin and TreasurAdmin both derive from ClearAdmin, so one can be excluded while the other
  // inherits, and Trader carries two aliases. The two-argument arg() fills both places in one
  // pass, so a percent sign in the groups text can't be taken for a placeholder.
  return QStringLiteral("<RolePerms><Roles>"
                        "<Role Id=\"ClearAdmin\"/><Role Id=\"RiskAdmin\" Target=\"ClearAdmin\"/>"
                        "<Role Id=\"TreasurAdmin\" Target=\"ClearAdmin\"/>"
                        "<Role Id=\"Trader\" Alias=\"Dealer,Broker\"/></Roles>"
                        "<Groups>%1</Groups><Actions>%2</Actions></RolePerms>")
      .arg(groups, actions)
      .toUtf8();
}

TEST(AccessManagerRules, DerivedRolesInheritUnlessExcluded) {
  TAccessManager manager;
  // SetLimit names ClearAdmin and excludes RiskAdmin by the leading minus. TreasurAdmin isn't
  // named at all and gets the action through its target.
  manager.LoadFromStream(
      RoleFile(QStringLiteral("<Group Id=\"Clearing\"><Role Id=\"ClearAdmin\"/></Group>"),
               QStringLiteral("<Action Id=\"SetLimit\"><Role Id=\"ClearAdmin\"/>"
                              "<Role Id=\"-RiskAdmin\"/></Action>"
                              "<Action Id=\"Orders\"><Role Id=\"Dealer\"/></Action>")));
  // Action names are matched without regard to case.
  EXPECT_TRUE(manager.IsListed(QStringLiteral("setlimit")));
  EXPECT_FALSE(manager.IsListed(QStringLiteral("Unlisted")));
  EXPECT_TRUE(manager.ListedActionAllows(QStringLiteral("SetLimit"), QStringLiteral("ClearAdmin")));
  EXPECT_TRUE(
      manager.ListedActionAllows(QStringLiteral("SetLimit"), QStringLiteral("TreasurAdmin")));
  EXPECT_FALSE(manager.ListedActionAllows(QStringLiteral("SetLimit"), QStringLiteral("RiskAdmin")));
  EXPECT_FALSE(manager.ListedActionAllows(QStringLiteral("SetLimit"), QStringLiteral("Trader")));
  // Entries are stored as written: an alias in the file names the alias only.
  EXPECT_FALSE(manager.ListedActionAllows(QStringLiteral("Orders"), QStringLiteral("Trader")));
  // An action that isn't in the file is refused here, with no error raised.
  EXPECT_FALSE(manager.ListedActionAllows(QStringLiteral("Unlisted"), QStringLiteral("Trader")));
}

TEST(AccessManagerRules, AFailedLoadLeavesNothing) {
  // Both fragments are valid on their own, so the cases built from them break one thing at a time
  // and the error can be tied to it.
  const QString group = QStringLiteral("<Group Id=\"G\"><Role Id=\"Trader\"/></Group>");
  const QString action = QStringLiteral("<Action Id=\"A\"><Role Id=\"Trader\"/></Action>");
  struct Case {
    QByteArray file;
    QString error;
  };
  // An excluded role must exist as well: "-Pilot" is refused, and the message gives the name
  // without its minus. The last row shows that role names clash even if they differ only in case.
  const Case cases[] = {
      {RoleFile(QStringLiteral("<Group Id=\"G\"><Role Id=\"Pilot\"/></Group>"), action),
       QStringLiteral("Group \"G\": role \"Pilot\" not found")},
      {RoleFile(QStringLiteral("<Group Id=\"G\"/>"), action), QStringLiteral("Empty group \"G\"")},
      {RoleFile(group, QStringLiteral("<Action Id=\"A\"><Role Id=\"-Pilot\"/></Action>")),
       QStringLiteral("Action \"A\": role \"Pilot\" not found")},
      {RoleFile(group, QStringLiteral("<Action Id=\"A\"/>")),
       QStringLiteral("Empty action perms \"A\"")},
      {RoleFile(group, action + action), QStringLiteral("Duplicate action \"A\"")},
      {QByteArrayLiteral("<Roles/>"), QStringLiteral("Invalid root of role-file")},
      {QByteArrayLiteral("<RolePerms><Roles><Role Id=\"A\"/><Role Id=\"a\"/></Roles></RolePerms>"),
       QStringLiteral("Duplicate role name \"a\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.toStdString());
    TAccessManager manager;
    // A good file and a logon come first, so that there are roles, a group, an action and a
    // current role for the failed load to remove.
    manager.LoadFromStream(RoleFile(group, action));
    manager.SetupUserRole(0, 0, QStringLiteral("Trader"));
    try {
      manager.LoadFromStream(c.file);
      ADD_FAILURE() << "loaded";
    } catch (const EAccessError& error) {
      EXPECT_EQ(error.Message(), c.error);
    }
    // A failed load does not fall back to the previous file. The permissions and the logon are
    // both gone, so nothing from the old file stays in force.
    EXPECT_EQ(manager.Roles().Count(), 0);
    EXPECT_FALSE(manager.HasGroup(QStringLiteral("G")));
    EXPECT_FALSE(manager.IsListed(QStringLiteral("A")));
    EXPECT_EQ(manager.UserRoleSafe(), QString());
    EXPECT_EQ(manager.RawRole(), QString());
  }
  TAccessManager manager;
  EXPECT_THROW(manager.LoadFromXML(nullptr), EAccessError);
  // Malformed XML comes out as an access error too, so a caller has one exception type to catch
  // for a bad file.
  EXPECT_THROW(manager.LoadFromStream(QByteArrayLiteral("<RolePerms>")), EAccessError);
}

// A module that decides on its own actions: those named "Open..." for every role, the others
// for no role.
class ExtModule : public TComponent, public IExtAccessManager {
 public:
  bool ActionAccessible(TBasicAction* action, const QString& roleName) override {
    // Records what was asked, so a test can also check that the manager leaves this module alone
    // for actions it doesn't own.
    asked << action->Name() + u'/' + roleName;
    return action->Name().startsWith(QStringLiteral("Open"));
  }
  QStringList asked;
};

template <class Action>
Action* NewAction(TComponent* owner, const char* name, TRvsMarketType market = mktAnything) {
  auto* action = new Action(owner);
  action->SetName(QString::fromLatin1(name));
  // Decided at compile time: for an action type outside this family the call is not compiled, and
  // the market argument has no effect.
  if constexpr (std::is_base_of_v<TRvsContextAction, Action>)
    action->SetMarket(market);
  return action;
}

class AccessManagerActions : public ::testing::Test {
 protected:
  // The file lists no groups, only actions. "Unlisted" and the stream actions used below are
  // absent from it on purpose, since their absence is what those tests examine.
  void SetUp() override {
    fManager.LoadFromStream(
        RoleFile(QString(), QStringLiteral("<Action Id=\"SetLimit\"><Role Id=\"ClearAdmin\"/>"
                                           "<Role Id=\"-RiskAdmin\"/></Action>"
                                           "<Action Id=\"Orders\"><Role Id=\"Trader\"/></Action>"
                                           "<Action Id=\"Chooser\"><Role Id=\"Trader\"/></Action>"
                                           "<Action Id=\"Plain\"><Role Id=\"Trader\"/></Action>")));
  }
  TAccessManager fManager;
  // A plain component without a say of its own, so its actions are judged by the file alone.
  TComponent fModule;
};

TEST_F(AccessManagerActions, ListedUnlistedAndModuleDecided) {
  auto* setLimit = NewAction<TRvsSimpleAction>(&fModule, "SetLimit");
  auto* unlisted = NewAction<TRvsSimpleAction>(&fModule, "Unlisted");
  ExtModule ext;
  auto* open = NewAction<TRvsSimpleAction>(&ext, "OpenStream");
  auto* closed = NewAction<TRvsSimpleAction>(&ext, "CloseStream");

  // No action means nothing to forbid, so null is accessible.
  EXPECT_TRUE(fManager.Accessible(nullptr, QStringLiteral("Trader")));
  EXPECT_TRUE(fManager.Accessible(setLimit, QStringLiteral("ClearAdmin")));
  EXPECT_TRUE(fManager.Accessible(setLimit, QStringLiteral("TreasurAdmin")));
  EXPECT_FALSE(fManager.Accessible(setLimit, QStringLiteral("RiskAdmin")));
  EXPECT_FALSE(fManager.Accessible(setLimit, QStringLiteral("Trader")));
  // Not in the file: no role gets it, unless its module decides.
  for (const char* role : {"ClearAdmin", "Trader", "RiskAdmin"})
    EXPECT_FALSE(fManager.Accessible(unlisted, QString::fromLatin1(role))) << role;
  // Neither stream action is in the file, so both answers come from the module.
  EXPECT_TRUE(fManager.Accessible(open, QStringLiteral("Trader")));
  EXPECT_FALSE(fManager.Accessible(closed, QStringLiteral("Trader")));
  // The module was asked exactly twice, once per action of its own, with the role name passed on.
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ext.asked, (QStringList{"OpenStream/Trader", "CloseStream/Trader"}));

  // The forms without a role need one.
  EXPECT_THROW(fManager.Accessible(setLimit), EAccessError);
  // From here on the call without a role uses this one; the same call raised an error just above.
  fManager.SetupUserRole(0, 0, QStringLiteral("ClearAdmin"));
  EXPECT_TRUE(fManager.Accessible(setLimit));
  EXPECT_FALSE(fManager.Accessible(unlisted));

  // Two actions, neither of them listed, differ by type: the context action is sensitive, the
  // plain one is not, and neither is null.
  EXPECT_TRUE(fManager.Sensitive(unlisted));
  TCustomAction plainUnlisted;
  plainUnlisted.SetName(QStringLiteral("Other"));
  EXPECT_FALSE(fManager.Sensitive(&plainUnlisted));
  EXPECT_FALSE(fManager.Sensitive(nullptr));
}

TEST_F(AccessManagerActions, MarketsAndOrderMethods) {
  auto* orders = NewAction<TRvsSimpleAction>(&fModule, "Orders");
  const QString trader = QStringLiteral("Trader");
  struct Case {
    TRvsMarketType market;
    uint32_t actionMethods;
    TRvsMarketTypes markets;
    uint32_t methods;
    bool accessible;
  };
  // The action's market must be in the given set, unless the set holds the mktAnything bit or the
  // action itself is mktAnything. An action on mktNone is refused even when its own bit is given.
  // Order methods must overlap: 0x6 and 0x2 share a bit, 0x6 and 0x1 don't. An action with methods
  // 0 sets no such condition, but one with 0x6 is refused when the caller offers 0.
  const Case cases[] = {
      {mktAnything, 0, 0, 0, true},
      {mktCurrency, 0, MarketBit(mktCurrency), 0, true},
      {mktCurrency, 0, MarketBit(mktClearing), 0, false},
      {mktCurrency, 0, MarketBit(mktAnything), 0, true},
      {mktNone, 0, MarketBit(mktAnything) | MarketBit(mktNone), 0, false},
      {mktCurrency, 0x6, MarketBit(mktCurrency), 0x2, true},
      {mktCurrency, 0x6, MarketBit(mktCurrency), 0x1, false},
      {mktAnything, 0x6, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // One action is reused for the whole table, so each row has to set both properties, including
    // the zeros.
    orders->SetMarket(c.market);
    orders->SetOrderMethods(c.actionMethods);
    EXPECT_EQ(fManager.Accessible(orders, trader, c.markets, c.methods), c.accessible);
  }

  // A multi action: one accessible item suffices; items without an action are skipped.
  auto* chooser = NewAction<TRvsMultiAction>(&fModule, "Chooser");
  auto* clearing = NewAction<TRvsSimpleAction>(&fModule, "SetLimit", mktClearing);
  // The last row left the action on mktAnything with methods 0x6, which would change the results
  // below.
  orders->SetMarket(mktCurrency);
  orders->SetOrderMethods(0);
  chooser->Items()->Add(nullptr);
  chooser->Items()->Add(clearing);
  // Trader may use the chooser itself, but its items are an empty one and SetLimit, which is open
  // to neither Trader nor the currency market.
  EXPECT_FALSE(fManager.Accessible(chooser, trader, MarketBit(mktCurrency), 0));
  chooser->Items()->Add(orders);
  EXPECT_TRUE(fManager.Accessible(chooser, trader, MarketBit(mktCurrency), 0));
  // The two items fail for different reasons: SetLimit has the right market but not the role, and
  // Orders has the role but is on the currency market.
  EXPECT_FALSE(fManager.Accessible(chooser, trader, MarketBit(mktClearing), 0));

  // Any other action: its update decides through its visibility.
  auto* plain = NewAction<TCustomAction>(&fModule, "Plain");
  int updates = 0;
  // The handler hides the action, so the result can be false only if the update runs before the
  // visibility is read: the file lists "Plain" for Trader.
  plain->OnUpdate = [&](TBasicAction*) {
    ++updates;
    plain->SetVisible(false);
  };
  EXPECT_FALSE(fManager.Accessible(plain, trader, 0, 0));
  EXPECT_EQ(updates, 1);
}

TEST_F(AccessManagerActions, SwitchingOffAndOnRestoresTheOwnMarket) {
  const QString trader = QStringLiteral("Trader");
  // Both a specific market and mktAnything must come back, so the own market has to be remembered
  // and can't be assumed.
  for (const TRvsMarketType own : {mktCurrency, mktAnything}) {
    SCOPED_TRACE(int(own));
    TAccessManager manager;
    manager.LoadFromStream(RoleFile(
        QString(), QStringLiteral("<Action Id=\"Orders\"><Role Id=\"Trader\"/></Action>")));
    TComponent module;
    auto* orders = NewAction<TRvsSimpleAction>(&module, "Orders", own);
    manager.UpdateAccessible(orders, false);
    EXPECT_EQ(orders->Market(), mktNone);
    EXPECT_FALSE(manager.Accessible(orders, trader));
    // Switched off twice on purpose: the second call finds mktNone on the action and must not
    // store it as the own market, or switching on would restore mktNone.
    manager.UpdateAccessible(orders, false);
    manager.UpdateAccessible(orders, true);
    EXPECT_EQ(orders->Market(), own);
    EXPECT_TRUE(manager.Accessible(orders, trader));
  }
  TCustomAction plain;
  // An action without a market, and null, are passed over quietly, so callers need no check of
  // their own.
  EXPECT_NO_THROW(fManager.UpdateAccessible(&plain, false));
  EXPECT_NO_THROW(fManager.UpdateAccessible(nullptr, false));
}

TEST_F(AccessManagerActions, UnlistedActionsOfAModuleTree) {
  NewAction<TRvsSimpleAction>(&fModule, "Orders");
  NewAction<TRvsSimpleAction>(&fModule, "Forgotten");
  // The search goes down the tree: the action inside this nested frame must be found as well.
  auto* frame = new TComponent(&fModule);
  frame->SetName(QStringLiteral("Frame"));
  NewAction<TCustomAction>(frame, "AlsoForgotten");
  // Inserting hands the module to fModule. Its action is also missing from the file but isn't
  // reported, because the module decides on it.
  auto* ext = new ExtModule;
  fModule.InsertComponent(ext);
  NewAction<TRvsSimpleAction>(ext, "OpenStream");
  // "Orders" is left out as it is listed. The order is part of the check: the module's own actions
  // come before those of the nested frame.
  EXPECT_EQ(fManager.UnlistedActions(&fModule), (QStringList{"Forgotten", "AlsoForgotten"}));
}

} // namespace
