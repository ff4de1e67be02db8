/*
 * Checks three sets of rules around connecting to a server: whether the user is asked to confirm,
 * how the detail rows are formatted, and which result codes still allow the statistics to be
 * shown. ChannelNotTrusted feeds ConfirmConnectAsk, whose answer then goes to
 * ConfirmConnectionAfter to settle the flag the profile keeps. Direct and bridge connections are
 * treated differently in both the question and the rows.
 */
#include "Core/ConnDialogs/zoServerInfoRules.h"

#include <gtest/gtest.h>

TEST(ConfirmConnect, WhoIsAskedAndWhatTheProfileKeeps) {
  struct Case {
    const char* name;
    TJxtSrlDllType kind;
    bool encrypt;
    TTarvoChannelStatus channel;
    bool profileConfirms;
    TConfirmConnectAsk ask;
  };
  // A direct connection is not asked about even with a revoked certificate. On a bridge a doubtful
  // channel outranks the profile: the question comes even with confirmation off, and it has no
  // "don't ask" choice.
  const Case cases[] = {
      {"direct never asks", dllLocal, true, mchCertRevoked, true, ccaNone},
      {"bridge, confirm on, secure: asks with don't-ask", dllBridge, true, mchSecure, true,
       ccaAskDontAsk},
      {"bridge, confirm off, secure: proceeds", dllBridge, true, mchSecure, false, ccaNone},
      {"bridge requiring encryption, not secure: always asked", dllBridge, true, mchNotSecure,
       false, ccaAsk},
      {"bridge without encryption, plain channel: no problem", dllBridge, false, mchNotSecure,
       false, ccaNone},
      {"bridge without encryption, unknown state: a problem", dllBridge, false, mchUnknown, true,
       ccaAsk},
      {"bridge, expired certificate", dllBridge, false, mchCertExpired, false, ccaAsk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConfirmConnectAsk(c.kind, c.profileConfirms, ChannelNotTrusted(c.encrypt, c.channel)),
              c.ask);
  }
  // "Don't ask" is stored only when the question offered it and the user connected.
  EXPECT_FALSE(ConfirmConnectionAfter(true, ccaAskDontAsk, true, true));
  // This and the next two lines each change one condition of the call above: the box is not
  // ticked, the user did not connect, the question did not offer the box. The flag stays true each
  // time.
  EXPECT_TRUE(ConfirmConnectionAfter(true, ccaAskDontAsk, false, true));
  EXPECT_TRUE(ConfirmConnectionAfter(true, ccaAskDontAsk, true, false));
  EXPECT_TRUE(ConfirmConnectionAfter(true, ccaAsk, true, true));
  // A profile that already has confirmation off keeps it off; nothing here turns it back on.
  EXPECT_FALSE(ConfirmConnectionAfter(false, ccaNone, true, false));
}

TEST(ServerInfoRows, DetailsOfADirectAndABridgeConnection) {
  FormatSettings settings = FormatSettings::Invariant();
  // Differs from the invariant settings, so "1 000" proves that the settings passed in are used.
  settings.ThousandSeparator = u' ';
  TJxtConnStats stats{};
  // A direct connection shows 3000 sent and 6000 received both as 1 000, so it divides them by 3
  // and by 6; a bridge shows the raw numbers.
  stats.SentBytes = 3000;
  stats.RecvBytes = 6000;
  stats.ServerIpAddress = 0x0100007F; // 127.0.0.1 as it lies in memory
  stats.ReconnectCount = 2;
  // TDateTime counts in days, so 1.5 / 24 = 0.0625 is an hour and a half.
  const TDateTime ninetyMinutes(1.5 / 24);
  TServerInfoRows direct = ServerInfoRows(stats, dllLocal, ninetyMinutes, QStringLiteral("2.1"), 0,
                                          QStringLiteral("MU0001"), settings);
  EXPECT_EQ(direct.BytesSent, "1 000");
  EXPECT_EQ(direct.BytesRead, "1 000");
  // The record holds 2 reconnects, but a direct connection leaves the row empty; only the bridge
  // shows them.
  EXPECT_TRUE(direct.Reconnects.isEmpty());
  EXPECT_EQ(direct.ConnectionTime, "01:30:00");
  EXPECT_EQ(direct.DllVersion, "2.1");
  EXPECT_EQ(direct.UserID, "MU0001");
  EXPECT_EQ(direct.ServerIp, "127.0.0.1");
  const TServerInfoRows bridge = ServerInfoRows(stats, dllBridge, ninetyMinutes,
                                                QStringLiteral("2.1"), 3, QString(), settings);
  EXPECT_EQ(bridge.BytesSent, "3 000");
  EXPECT_EQ(bridge.BytesRead, "6 000");
  EXPECT_EQ(bridge.Reconnects, "2");
  EXPECT_EQ(bridge.DllVersion, "2.1 (msgset 3)");
  // All bits clear and all bits set both mean that there is no address.
  for (uint32_t none : {0u, 0xFFFFFFFFu}) {
    stats.ServerIpAddress = none;
    EXPECT_EQ(ServerInfoRows(stats, dllLocal, ninetyMinutes, {}, 0, {}, settings).ServerIp, "-");
  }
  // The sign does not decide: some negative results still show the statistics, while others, and
  // the positive 5, hide them.
  for (int32_t shown : {0, -2, -4, -19})
    EXPECT_TRUE(StatisticsShown(shown)) << shown;
  for (int32_t hidden : {-1, -3, -17, 5})
    EXPECT_FALSE(StatisticsShown(hidden)) << hidden;
}
