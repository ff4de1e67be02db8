/*
 * Checks the rules behind connection profiles: which sessions are visible, which settings belong
 * to a session, which typed characters pass and whether a profile name is free. Each test calls
 * one free function on objects built in memory, so no dialog or connection is involved.
 */
#include "Core/Logon/zoConnectionProfile.h"

#include <gtest/gtest.h>

TEST(ConnectionProfile, VisibleSessionsFollowTheClearingSession) {
  TConnectionSessionSource source;
  source.Sessions = {{QStringLiteral("KQ"), QStringLiteral("T"), csrPrincipal},
                     {QStringLiteral("RE"), QStringLiteral("C"), csrSecondary},
                     {QStringLiteral("GW"), QStringLiteral("G"), csrAuxiliary}};
  const auto ids = [](const std::vector<TConnectionSession>& sessions) {
    QStringList list;
    for (const TConnectionSession& s : sessions)
      list << s.ID;
    return list.join(u',');
  };
  source.ClearingEnabled = true;
  EXPECT_EQ(ids(VisibleSessions(source)), QStringLiteral("KQ,RE,GW"));
  // Without clearing the secondary session drops out, while the auxiliary one stays.
  source.ClearingEnabled = false;
  EXPECT_EQ(ids(VisibleSessions(source)), QStringLiteral("KQ,GW"));
  // On a clearing market the principal session gives way to the secondary, which shows even though
  // ClearingEnabled is still false.
  source.ClearingMarket = true;
  EXPECT_EQ(ids(VisibleSessions(source)), QStringLiteral("RE,GW"));
  // Only KQ is left, with ClearingMarket still true. The rule above would hide it, but a lone
  // session stays visible.
  source.Sessions.resize(1);
  EXPECT_EQ(ids(VisibleSessions(source)), QStringLiteral("KQ"));
}

TEST(ConnectionProfile, SessionConfigByRole) {
  TKQConnection profile;
  // Addresses are compared, not contents: the result must be the profile's own settings, so that
  // edits made through it reach the profile.
  EXPECT_EQ(SessionConfig(profile, {QStringLiteral("KQ"), {}, csrPrincipal}), &profile.Ulso);
  EXPECT_EQ(SessionConfig(profile, {QStringLiteral("RE"), {}, csrSecondary}), &profile.Risk);
  TKQSessionConfig* aux = SessionConfig(profile, {QStringLiteral("GW"), {}, csrAuxiliary});
  EXPECT_EQ(aux, profile.Sessions.Get(QStringLiteral("GW")));
}

TEST(ConnectionProfile, KeyFilter) {
  struct Case {
    char16_t typed;
    bool strict;
    bool comma;
    char16_t result; // 0: refused
  };
  // A space turns into an underscore in both modes shown, and "?" becomes a comma only when the
  // comma flag is set. Control codes 3, 8, 22 and 24 pass even the strict filter.
  const Case cases[] = {
      {u'a', true, false, u'a'},  {u'Z', true, false, u'Z'}, {u'7', true, false, u'7'},
      {u'/', true, false, u'/'},  {u'_', true, false, u'_'}, {u'-', true, false, 0},
      {u'.', true, false, 0},     {u' ', true, false, u'_'}, {u' ', false, true, u'_'},
      {u'-', false, false, u'-'}, {u'?', false, true, u','}, {u'?', true, false, 0},
      {3, true, false, 3},        {8, true, false, 8},       {22, true, false, 22},
      {24, true, false, 24},      {u'я', true, false, 0},    {u'я', false, false, u'я'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.typed));
    EXPECT_EQ(FilterKeyChar(QChar(c.typed), c.strict, c.comma), QChar(c.result));
  }
}

TEST(ConnectionProfile, UniqueNames) {
  TKQConnections profiles;
  TTarvoConnection* first = profiles.Add();
  first->Name = QStringLiteral("Main");
  TTarvoConnection* second = profiles.Add();
  second->Name = QStringLiteral("Backup");
  // Case and outer blanks are ignored, so "  main " collides with "Main". The profile passed last
  // is left out of the comparison, which lets the first one keep its own name.
  EXPECT_FALSE(IsUniqueProfileName(QStringLiteral("  main "), profiles, second));
  EXPECT_TRUE(IsUniqueProfileName(QStringLiteral("Main"), profiles, first));
  EXPECT_TRUE(IsUniqueProfileName(QStringLiteral("Third"), profiles, second));
  EXPECT_FALSE(IsUniqueProfileName(QStringLiteral("   "), profiles, second));
}
