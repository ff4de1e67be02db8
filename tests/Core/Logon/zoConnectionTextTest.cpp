/*
 * Checks the text form of a connection profile in both directions. ConnectionText writes a profile
 * out, ParseConnectionText validates such a text without touching any profile, and
 * ApplyConnectionText carries the parsed result into a target. The tests share a table of three
 * sessions and a lookup over it, which tells the parser and the apply step which engines exist.
 * Two tests pin the exact text, the others cover the round trip, the parser's refusals and partial
 * application.
 */
#include "Core/Logon/zoConnectionText.h"

#include <gtest/gtest.h>

namespace {

// The order counts: the engine blocks are expected in it, and the bridged test takes the first two
// entries. The role decides where the settings live: KQ in Ulso, RE in Risk, GW in the Sessions
// entry of that name.
const std::vector<TConnectionSession> kSessions = {
    {QStringLiteral("KQ"), QStringLiteral("Trading System"), csrPrincipal},
    {QStringLiteral("RE"), QStringLiteral("Clearing System"), csrSecondary},
    {QStringLiteral("GW"), QStringLiteral("Gateway"), csrAuxiliary}};

// Ignores case but returns the table's own entry, so "Engine=re" in a text is reported as "RE".
std::optional<TConnectionSession> Known(const QString& id) {
  for (const TConnectionSession& session : kSessions)
    if (session.ID.compare(id, Qt::CaseInsensitive) == 0)
      return session;
  return std::nullopt;
}

// Risk has no preferred address and GW is disabled without an endpoint. Tests that need other
// values set them after this call, because it overwrites the name, the kind and the direct
// endpoints of KQ and RE.
void FillDirect(TKQConnection& profile) {
  profile.Name = QStringLiteral("Main");
  profile.Kind = dllLocal;
  profile.Ulso.LOKT.Server = QStringLiteral("SRV_1");
  profile.Ulso.LOKT.Service = QStringLiteral("15100");
  profile.Ulso.LOKT.Broadcast = QStringLiteral("10.0.0.1,10.0.0.2");
  profile.Ulso.LOKT.PrefBroadcast = QStringLiteral("10.0.0.1");
  profile.Risk.LOKT.Server = QStringLiteral("SRV_2");
  profile.Risk.LOKT.Service = QStringLiteral("15101");
  profile.Risk.LOKT.Broadcast = QStringLiteral("10.0.0.3");
  profile.Risk.LOKT.PrefBroadcast.clear();
  profile.Sessions.Get(QStringLiteral("GW"))->Enabled = false;
}

} // namespace

TEST(ConnectionText, DirectProfileExactText) {
  TKQConnection profile;
  FillDirect(profile);
  profile.Sessions.Get(QStringLiteral("GW"))->LOKT.Server = QStringLiteral("G");
  profile.Sessions.Get(QStringLiteral("GW"))->LOKT.Service = QStringLiteral("1");
  profile.Sessions.Get(QStringLiteral("GW"))->LOKT.Broadcast = QStringLiteral("h");
  profile.Sessions.Get(QStringLiteral("GW"))->LOKT.PrefBroadcast.clear();
  // An empty preferred address writes no line at all, as the RE and GW blocks show. "Enabled"
  // appears only in the auxiliary block, where false becomes 0.
  EXPECT_EQ(ConnectionText(profile, kSessions),
            QStringLiteral("Config=Main\n"
                           "\nEngine=KQ\n-----------\n"
                           "Broadcast=10.0.0.1,10.0.0.2\nServer=SRV_1\nService=15100\n"
                           "PrefBroadcast=10.0.0.1\n"
                           "\nEngine=RE\n-----------\n"
                           "Broadcast=10.0.0.3\nServer=SRV_2\nService=15101\n"
                           "\nEngine=GW\n-----------\nEnabled=0\n"
                           "Broadcast=h\nServer=G\nService=1\n"));
}

TEST(ConnectionText, BridgedProfileExactText) {
  TKQConnection profile;
  profile.Name = QStringLiteral("B");
  profile.Kind = dllBridge;
  profile.Ulso.Bridge.Hosts = QStringLiteral("a:1,b:2");
  profile.Ulso.Bridge.Server = QStringLiteral("S1");
  profile.Risk.Bridge.Hosts = QStringLiteral("c:3");
  profile.Risk.Bridge.Server = QStringLiteral("S2");
  const std::vector<TConnectionSession> two(kSessions.begin(), kSessions.begin() + 2);
  // A bridged block has only the host list and the server; the lines for service and broadcast
  // addresses are absent.
  EXPECT_EQ(ConnectionText(profile, two),
            QStringLiteral("Config=B\n\nEngine=KQ\n-----------\nHost=a:1,b:2\nServer=S1\n"
                           "\nEngine=RE\n-----------\nHost=c:3\nServer=S2\n"));
}

// Copy and paste into another profile: every endpoint and the kind come over; a missing
// preferred address clears the target's.
TEST(ConnectionText, RoundTripIntoAnotherProfile) {
  for (const TJxtSrlDllType kind : {dllLocal, dllBridge}) {
    SCOPED_TRACE(int(kind));
    TKQConnection source;
    FillDirect(source);
    // Must follow FillDirect, which sets the kind to dllLocal.
    source.Kind = kind;
    source.Ulso.Bridge.Hosts = QStringLiteral("h1:1");
    source.Ulso.Bridge.Server = QStringLiteral("BS");
    source.Risk.Bridge.Hosts = QStringLiteral("h2:2");
    source.Sessions.Get(QStringLiteral("GW"))->Enabled = true;
    const TParsedConnectionText parsed =
        ParseConnectionText(ConnectionText(source, kSessions), Known);
    ASSERT_TRUE(parsed.Valid);
    EXPECT_EQ(parsed.Name, QStringLiteral("Main"));
    EXPECT_EQ(parsed.Engines, (QStringList{"KQ", "RE", "GW"}));
    EXPECT_EQ(parsed.Bridged, kind == dllBridge);

    TKQConnection target;
    target.Name = QStringLiteral("Other");
    // The target starts with the opposite kind and a stale preferred address, so the checks below
    // pass only if both are really overwritten.
    target.Kind = kind == dllBridge ? dllLocal : dllBridge;
    target.Risk.LOKT.PrefBroadcast = QStringLiteral("stale");
    ApplyConnectionText(target, parsed, true, parsed.Engines, Known);
    EXPECT_EQ(target.Name, QStringLiteral("Main"));
    EXPECT_EQ(target.Kind, kind);
    // Only the endpoint of the copied kind is compared, since the text holds no lines for the
    // other one.
    if (kind == dllLocal) {
      EXPECT_EQ(target.Ulso.LOKT.Server, source.Ulso.LOKT.Server);
      EXPECT_EQ(target.Ulso.LOKT.Service, source.Ulso.LOKT.Service);
      EXPECT_EQ(target.Ulso.LOKT.Broadcast, source.Ulso.LOKT.Broadcast);
      EXPECT_EQ(target.Ulso.LOKT.PrefBroadcast, source.Ulso.LOKT.PrefBroadcast);
      EXPECT_TRUE(target.Risk.LOKT.PrefBroadcast.isEmpty());
      EXPECT_EQ(target.Risk.LOKT.Server, QStringLiteral("SRV_2"));
    } else {
      EXPECT_EQ(target.Ulso.Bridge.Hosts, QStringLiteral("h1:1"));
      EXPECT_EQ(target.Ulso.Bridge.Server, QStringLiteral("BS"));
      EXPECT_EQ(target.Risk.Bridge.Hosts, QStringLiteral("h2:2"));
    }
    EXPECT_TRUE(target.Sessions.Get(QStringLiteral("GW"))->Enabled);
  }
}

TEST(ConnectionText, ParserCases) {
  struct Case {
    const char* name;
    const char* text;
    // The columns after this one count only for valid texts; the loop skips them for refused ones.
    bool valid;
    bool hasName;
    const char* engines;
    bool bridged;
  };
  // An unknown engine is passed over as long as a known one remains, and a repeated engine is
  // listed once. "Config" may come once and only before the engines; "Host" must follow an engine
  // and makes the text bridged. The server's characters are checked only for direct profiles:
  // "A-B" fails alone but passes after a "Host" line. The two overlong values have 33 and 31
  // characters, one more than allowed.
  const Case cases[] = {
      {"engine without config", "Engine=KQ\nServer=S\n", true, false, "KQ", false},
      {"unknown engines only", "Config=A\nEngine=XX\nEngine=YY\n", false, false, "", false},
      {"unknown engine beside a known one", "Engine=ZZ\nEngine=re\n", true, false, "RE", false},
      {"host before any engine", "Config=A\nHost=h:1\nEngine=KQ\n", false, false, "", false},
      {"host after an engine", "Engine=KQ\nHost=h:1\n", true, false, "KQ", true},
      {"second config", "Config=A\nConfig=B\nEngine=KQ\n", false, false, "", false},
      {"config after an engine", "Engine=KQ\nConfig=B\n", false, false, "", false},
      {"names ignore case, CR LF ends", "CONFIG=A\r\nengine=KQ\r\n", true, true, "KQ", false},
      {"nothing", "", false, false, "", false},
      {"no equals anywhere", "hello\nworld", false, false, "", false},
      {"control character in a value", "Engine=KQ\nBroadcast=a\tb\n", false, false, "", false},
      {"bad server character (direct)", "Engine=KQ\nServer=A-B\n", false, false, "", false},
      {"same server on a bridge", "Engine=KQ\nHost=h\nServer=A-B\n", true, false, "KQ", true},
      {"server over 32 characters", "Engine=KQ\nServer=ABCDEFGHIJABCDEFGHIJABCDEFGHIJABC\n", false,
       false, "", false},
      {"name over 30 characters", "Config=ABCDEFGHIJABCDEFGHIJABCDEFGHIJA\nEngine=KQ\n", false,
       false, "", false},
      {"an engine twice", "Engine=KQ\nEngine=kq\n", true, false, "KQ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TParsedConnectionText parsed = ParseConnectionText(QString::fromUtf8(c.text), Known);
    EXPECT_EQ(parsed.Valid, c.valid);
    if (!c.valid)
      continue;
    EXPECT_EQ(parsed.HasName, c.hasName);
    EXPECT_EQ(parsed.Engines.join(u','), QString::fromUtf8(c.engines));
    EXPECT_EQ(parsed.Bridged, c.bridged);
  }
  EXPECT_FALSE(ParseConnectionText(QString(kMaxConnectionTextSize + 1, u'x'), Known).Valid);
}

// A value holding "=" is cut at its second "="; dropped engines keep their settings, and an
// auxiliary session's invalid "Enabled" number disables it.
TEST(ConnectionText, ApplyCutsValuesAndKeepsDroppedEngines) {
  const QString text = QStringLiteral("Config=New\nEngine=KQ\nBroadcast=a=b=c\nServer=S9\n"
                                      "Engine=RE\nServer=R9\nEngine=GW\nEnabled=x\nServer=G9\n");
  const TParsedConnectionText parsed = ParseConnectionText(text, Known);
  ASSERT_TRUE(parsed.Valid);
  TKQConnection profile;
  FillDirect(profile);
  // FillDirect leaves GW disabled, so it is enabled here; otherwise the final check would hold
  // even if "Enabled=x" had no effect.
  profile.Sessions.Get(QStringLiteral("GW"))->Enabled = true;
  // False leaves the name alone, so "New" is ignored. RE is parsed but not among the chosen
  // engines, so its "R9" must not replace "SRV_2".
  ApplyConnectionText(profile, parsed, false, {QStringLiteral("KQ"), QStringLiteral("GW")}, Known);
  EXPECT_EQ(profile.Name, QStringLiteral("Main"));
  EXPECT_EQ(profile.Ulso.LOKT.Broadcast, QStringLiteral("a"));
  EXPECT_EQ(profile.Ulso.LOKT.Server, QStringLiteral("S9"));
  // Cleared first: the text gave no service.
  EXPECT_TRUE(profile.Ulso.LOKT.Service.isEmpty());
  EXPECT_TRUE(profile.Ulso.LOKT.PrefBroadcast.isEmpty());
  EXPECT_EQ(profile.Risk.LOKT.Server, QStringLiteral("SRV_2"));
  EXPECT_EQ(profile.Risk.LOKT.Service, QStringLiteral("15101"));
  EXPECT_FALSE(profile.Sessions.Get(QStringLiteral("GW"))->Enabled);
  EXPECT_EQ(profile.Sessions.Get(QStringLiteral("GW"))->LOKT.Server, QStringLiteral("G9"));
}

// A text with a name but no engine is invalid. Applying it must change nothing, even though the
// call asks for the name and for KQ.
TEST(ConnectionText, InvalidTextChangesNothing) {
  TKQConnection profile;
  FillDirect(profile);
  ApplyConnectionText(profile, ParseConnectionText(QStringLiteral("Config=X\n"), Known), true,
                      {QStringLiteral("KQ")}, Known);
  EXPECT_EQ(profile.Name, QStringLiteral("Main"));
  EXPECT_EQ(profile.Ulso.LOKT.Server, QStringLiteral("SRV_1"));
}
