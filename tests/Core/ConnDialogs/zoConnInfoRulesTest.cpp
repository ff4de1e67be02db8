/*
 * Checks the rules that turn connection statistics, channel state and library kind into the
 * status, server name, prompt, colour and icon shown to the user. Connected builds the facts of a
 * working connection, while failed ones are filled in by hand, and ConnectionInfoView maps both.
 * Its view is also an input of ShowCertsEnabled, which decides on the certificates button. The
 * last test covers reading the server name out of its fixed-size field.
 */
#include "Core/ConnDialogs/zoConnInfoRules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// StatsResult 0 marks the statistics as available. The lowest property bit is set for every
// caller, so a row names only the flags that vary.
TConnInfoFacts Connected(uint32_t properties, TTarvoChannelStatus channel, TJxtSrlDllType kind,
                         const char* server = "fx-node") {
  TConnInfoFacts facts;
  facts.StatsResult = 0;
  facts.Stats.Properties = properties | 1u;
  // strncpy pads the rest of the field with zeros, but would leave no terminator if the name
  // filled it; the names used here are far shorter.
  std::strncpy(facts.Stats.ServerName, server, sizeof(facts.Stats.ServerName));
  facts.Channel = channel;
  facts.DllKind = kind;
  return facts;
}

} // namespace

TEST(ConnectionStatus, TheLineOverTheSessionStates) {
  const TConnInfoTexts texts = TConnInfoTexts::English();
  TConnInfoFacts unavailable;
  unavailable.StatsResult = -2;
  unavailable.SessionName = QStringLiteral("Trading System");
  unavailable.ErrorMessage = QStringLiteral("Connection refused");
  // Still carries "Connection refused" from the copy, yet its row expects "Connection is not
  // configured": for a session that is neither master nor configured, that text replaces the
  // error.
  TConnInfoFacts clearing = unavailable;
  clearing.SessionName = QStringLiteral("Clearing System");
  clearing.IsMaster = false;
  clearing.ConnectParamsConfigured = false;
  TConnInfoFacts test = Connected(0, mchNotSecure, dllLocal);
  test.TestSystem = true;
  // Blanks instead of a name bring up the default server name, and on a bridge the test-system
  // flag adds no suffix, unlike the direct case above.
  TConnInfoFacts testBridge = Connected(0, mchNotSecure, dllBridge, "   ");
  testBridge.TestSystem = true;

  struct Case {
    const char* name;
    TConnInfoFacts facts;
    TConnectionStatus status;
    const char* server;
    const char* prompt;
    uint32_t colour;
    TConnInfoIcon icon;
  };
  // Status alone does not fix the look. csNotSecure is 0xFF808080 with Information on a direct
  // connection but 0xFF800000 with LockOpen on a bridge, and csSecureErrors differs in the same
  // way. Reconnecting takes priority over the channel: its row is encrypted and mchSecure and
  // still gives csReconnecting. In the last row the flags and the channel contradict each other,
  // and the prompt falls back to the status's own name.
  const Case cases[] = {
      {"no statistics", unavailable, csError, "Trading System is temporarily unavailable",
       "No connection: Connection refused", 0xFF800000, TConnInfoIcon::Error},
      {"clearing not configured", clearing, csError, "Clearing System is temporarily unavailable",
       "No connection: Connection is not configured", 0xFF800000, TConnInfoIcon::Error},
      {"reconnecting", Connected(kStatsReconnecting | kStatsEncrypted, mchSecure, dllBridge),
       csReconnecting, "fx-node", "Reconnecting to server...", 0xFF800000, TConnInfoIcon::Warning},
      {"direct, not secure, test system", test, csNotSecure, "fx-node (test version)",
       "Non-secure connection", 0xFF808080, TConnInfoIcon::Information},
      {"bridge, not secure, blank server name, no test suffix", testBridge, csNotSecure,
       "TARVO Bridge", "Non-secure connection", 0xFF800000, TConnInfoIcon::LockOpen},
      {"bridge, secure and signed", Connected(kStatsEncrypted | kStatsSigned, mchSecure, dllBridge),
       csSecure, "fx-node", "Secure connection, digitally signed", 0xFF808080,
       TConnInfoIcon::LockClosed},
      {"direct, secure", Connected(kStatsEncrypted, mchSecure, dllLocal), csSecure, "fx-node",
       "Secure connection", 0xFF808080, TConnInfoIcon::Information},
      {"bridge, revoked server certificate", Connected(kStatsEncrypted, mchCertRevoked, dllBridge),
       csSecureErrors, "fx-node", "Server certificate is revoked", 0xFF800000,
       TConnInfoIcon::LockOpen},
      {"direct, certificate error", Connected(kStatsEncrypted, mchCertError, dllLocal),
       csSecureErrors, "fx-node", "Server certificate is not valid", 0xFF808080,
       TConnInfoIcon::Warning},
      {"bridge, expired and signed",
       Connected(kStatsEncrypted | kStatsSigned, mchCertExpired, dllBridge), csSecureErrors,
       "fx-node", "Server certificate is expired, digitally signed", 0xFF800000,
       TConnInfoIcon::LockOpen},
      {"an encrypted channel reported not secure has no prompt line",
       Connected(kStatsEncrypted, mchNotSecure, dllLocal), csSecureErrors, "fx-node",
       "csSecureErrors", 0xFF808080, TConnInfoIcon::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TConnInfoView view = ConnectionInfoView(c.facts, texts);
    EXPECT_EQ(view.Status, c.status);
    EXPECT_EQ(view.ServerName, c.server);
    EXPECT_EQ(view.Prompt, c.prompt);
    EXPECT_EQ(view.PromptColor, c.colour);
    EXPECT_EQ(view.Icon, c.icon);
  }
}

TEST(ConnectionStatus, TheCertificatesButtonWantsAConnectedProtectedBridge) {
  const TConnInfoTexts texts = TConnInfoTexts::English();
  const TConnInfoView secure =
      ConnectionInfoView(Connected(kStatsEncrypted, mchSecure, dllBridge), texts);
  const TConnInfoView plain = ConnectionInfoView(Connected(0, mchNotSecure, dllBridge), texts);
  // A signature without encryption is enough to count as protected; with neither, as in plain, the
  // button stays off.
  const TConnInfoView signedOnly =
      ConnectionInfoView(Connected(kStatsSigned, mchNotSecure, dllBridge), texts);
  EXPECT_TRUE(ShowCertsEnabled(true, dllBridge, true, true, secure));
  EXPECT_TRUE(ShowCertsEnabled(true, dllBridge, true, true, signedOnly));
  // From here on, each line spoils one condition of the first call: the protected view, the third
  // argument, the bridge library, then the first argument. The fourth argument is true in all six
  // calls.
  EXPECT_FALSE(ShowCertsEnabled(true, dllBridge, true, true, plain));
  EXPECT_FALSE(ShowCertsEnabled(true, dllBridge, false, true, secure));
  EXPECT_FALSE(ShowCertsEnabled(true, dllLocal, true, true, secure));
  EXPECT_FALSE(ShowCertsEnabled(false, dllBridge, true, true, secure));
}

TEST(ConnectionStatus, TheServerNameStopsAtItsFirstZeroAndReadsWindows1251) {
  TJxtConnStats stats{};
  // 12 bytes are six letters, the zero, the four of "junk" and the literal's own terminator. Only
  // the six letters may come back.
  std::memcpy(stats.ServerName, "\xD1\xE5\xF0\xE2\xE5\xF0\0junk", 12);
  EXPECT_EQ(StatsServerName(stats), QString::fromUtf8("Сервер"));
  // With the field full, the reader has to stop at the field's end, giving 64 characters, and not
  // run on into the next member.
  std::memset(stats.ServerName, 'x', sizeof(stats.ServerName)); // no zero at all
  EXPECT_EQ(StatsServerName(stats).size(), 64);
}
