// The currency main window's user-firm junction: its set-up for a session's user (the kinds
// of special users by role, the preferred kind, the own firm's exchange), its end, and the
// user an administrator's order is checked against and copied for.

#include "Currency/fqBrokerJoin.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

struct BrokerJoin : testing::Test {
  BrokerJoin() {
    users.Chars("USERID", 12).Chars("USERNAME", 30).Chars("FIRMID", 12).Chars("STATUS", 1);
    users.Column("USERTYPE", dtInteger).Key("USERID");
    users.Row({"MU0001", "Trader", "MB0001", "A", int32_t(1)})
        .Row({"MU0002", "Admin special", "MB0001", "A", int32_t(0x2200000)})
        .Row({"MU0003", "Special", "MB0001", "A", int32_t(0x200000)})
        .Row({"MU0009", "Other", "MB0002", "A", int32_t(1)});
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Chars("EXCHANGE", 4).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", "QLPZ"}).Row({"MB0002", "Regional", "REGN"});
  }
  TRvsStore store{S("IFACE")};
  TFixtureTable users{store, "USERS"};
  TFixtureTable firms{store, "FIRMS"};
  TCurrencyBrokerJoin join;
};

TEST_F(BrokerJoin, SetUpForTheUsersRoleAndLeftAtTheEnd) {
  struct Case {
    bool tech, clearing;
    const char* exchange;
    uint32_t mask;
    const char* kept;
  };
  const Case cases[] = {{true, false, "QLPZ", 0x2200000, ""},
                        {false, true, "REGN", 0x2000000, "REGN"},
                        {false, false, " QLPZ ", 0x200000, ""}};
  for (const Case& c : cases) {
    ConnectBrokerJoin(join, &store, c.tech, c.clearing, S(c.exchange));
    EXPECT_EQ(join.UserTypeMask(), c.mask);
    EXPECT_EQ(join.Exchange(), S(c.kept));
    EXPECT_EQ(join.Store(), &store);
    ASSERT_EQ(join.PrefUserType().Count(), 2);
  }
  // The special user of type 0x200000 is preferred to the administrator's 0x2200000.
  EXPECT_EQ(join.UserOfFirm(S("MB0001")), S("MU0003"));
  // The main window's lookup answers through the same junction.
  IUserFirmJunction& lookup = join;
  EXPECT_EQ(lookup.FirmOfUser(S("MU0009")), S("MB0002"));
  DisconnectBrokerJoin(join);
  EXPECT_EQ(join.Store(), nullptr);
  EXPECT_EQ(lookup.FirmOfUser(S("MU0009")), QString());
}

TEST_F(BrokerJoin, AdministratorsOrdersAreCheckedAndCopiedForTheValidUser) {
  ConnectBrokerJoin(join, &store, false, false, QString());
  struct Case {
    const char* user;
    const char* firm;
    bool administrator;
    const char* adjusted;
  };
  const Case cases[] = {{"MU0001", "MB0001", true, "MU0003"},
                        {"", "MB0001", true, "MU0003"},
                        {"MU0003", "MB0001", true, "MU0003"},
                        {"MU0001", "MB0001", false, "MU0001"},
                        {"", "MB0002", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.user << " " << c.firm << " " << c.administrator);
    TRvsParams params;
    params.Put(S("USERFIRMID"), Variant(S(c.user)));
    params.Put(S("FIRMID"), Variant(S(c.firm)));
    AdjustUserFirmID(&join, c.administrator, params);
    EXPECT_EQ(VarToStr(params.Get(S("USERFIRMID"))), S(c.adjusted));
  }
  ScriptedTaskDialogs dialogs;
  TRvsParams order;
  order.Put(S("USERFIRMID"), Variant(S("MU0001")));
  // A trader's order is not asked about; an administrator's mismatch is.
  EXPECT_NO_THROW(EnsureUserFirmID(&join, false, order));
  dialogs.Answer(mrAbort, S("different from special firm user MU0003"));
  EXPECT_THROW(EnsureUserFirmID(&join, true, order), EAbort);
  order.Put(S("USERFIRMID"), Variant(S("MU0009")));
  dialogs.Answer(mrClose, S("firm MB0002 with no special user"));
  EXPECT_THROW(EnsureUserFirmID(&join, true, order), EAbort);
  EXPECT_NO_THROW(EnsureUserFirmID(nullptr, true, order));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

} // namespace
