#pragma once
// The connection information dialog's rules, without widgets: whether a bridge connection
// must be confirmed before it proceeds, and the detail rows the dialog shows from the
// library's statistics.

#include "Base/JxtSrlDllType.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/FormatSettings.h"
#include "jxtsrl/jxtsrl.h"

#include <QString>

#include <cstdint>

// The channel is not as secure as the connection asks: with an "Encrypt" parameter the
// channel must be secure; without one, an unknown state or a certificate error is a problem
// (a plainly unencrypted channel is not).
bool ChannelNotTrusted(bool encryptRequired, TTarvoChannelStatus channel);

enum TConfirmConnectAsk {
  ccaNone,       // the connection proceeds unasked
  ccaAsk,        // asked, without "Don't ask anymore for this server"
  ccaAskDontAsk, // asked, with it
};

// Only a bridge connection is ever asked: always when its channel is not trusted, else when
// its profile asks to confirm the server.
TConfirmConnectAsk ConfirmConnectAsk(TJxtSrlDllType dllKind, bool profileConfirms, bool problem);

// What the profile's "confirm this server" flag becomes after the question: unchanged unless
// the question offered "Don't ask" and the user pressed "Connect"; then the box decides.
bool ConfirmConnectionAfter(bool before, TConfirmConnectAsk ask, bool connected,
                            bool dontAskTicked);

// The detail rows.
struct TServerInfoRows {
  QString ServerIp;
  QString BytesSent;
  QString BytesRead;
  QString Reconnects; // bridge only
  QString ConnectionTime;
  QString DllVersion;
  QString UserID;
};

// Whether a statistics result still fills the rows (the record is zeroed before the call, so
// the three error results show zeros).
bool StatisticsShown(int32_t result);

// The server's address lies in the record in network byte order. A direct connection's
// counters are estimates: a third of the bytes sent, a sixth of those
// received.
TServerInfoRows ServerInfoRows(const TJxtConnStats& stats, TJxtSrlDllType dllKind,
                               TDateTime connectionTime, const QString& dllVersion, int messageSet,
                               const QString& userId, const FormatSettings& settings);
