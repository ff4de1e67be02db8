#pragma once
// The connection status line of one session, without widgets: from the library's statistics
// and the session's channel state, the status, the server's name, the prompt, its colour and
// the icon the status frame shows.

#include "Base/JxtSrlDllType.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "jxtsrl/jxtsrl.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QString>
#include <QStringList>

#include <cstdint>

enum TConnectionStatus { csError, csReconnecting, csNotSecure, csSecure, csSecureErrors };

enum class TConnInfoIcon { Information, Warning, Error, LockOpen, LockClosed };

// Bits of TJxtConnStats::Properties.
constexpr uint32_t kStatsEncrypted = 1u << 1;
constexpr uint32_t kStatsSigned = 1u << 2;
constexpr uint32_t kStatsReconnecting = 1u << 3;

// What the status line is made of.
struct TConnInfoFacts {
  int32_t StatsResult = -1; // the statistics call's result; 0: `Stats` holds them
  TJxtConnStats Stats{};
  TJxtSrlDllType DllKind = dllLocal;
  TTarvoChannelStatus Channel = mchUnknown;
  bool TestSystem = false;
  bool IsMaster = true;
  bool ConnectParamsConfigured = true;
  QString SessionName;
  TWordGender NameGender = wgNeutral;
  QString ErrorMessage;
};

// The frame's texts as translated.
struct TConnInfoTexts {
  // "No connection", "Reconnecting to server...", "Non-secure connection", "Secure
  // connection", "Server certificate is not valid", "... is revoked", "... is expired".
  QStringList Prompts;
  QString UnknownServer = QStringLiteral("%s is temporarily unavailable");
  QString NotConfigured = QStringLiteral("Connection is not configured");
  QString DigitallySigned = QStringLiteral("digitally signed");
  QString TestVersion = QStringLiteral("test version");
  static TConnInfoTexts English();
};

struct TConnInfoView {
  TConnectionStatus Status = csError;
  bool Signed = false;
  QString ServerName;
  QString Prompt;
  uint32_t PromptColor = 0; // 32-bit ARGB
  TConnInfoIcon Icon = TConnInfoIcon::Error;
};

// The server's name the statistics carry (64 8-bit characters, up to the first zero), or
// "TARVO Bridge" when it is blank.
QString StatsServerName(const TJxtConnStats& stats);

TConnInfoView ConnectionInfoView(const TConnInfoFacts& facts, const TConnInfoTexts& texts);

// The certificates button: a bridge session that is connected, has tried to connect, and
// whose channel is secure or signed.
bool ShowCertsEnabled(bool bound, TJxtSrlDllType dllKind, bool connected, bool connectAttempted,
                      const TConnInfoView& view);
