/*
 * Decides whether a bridge connection must be confirmed and turns the library's raw statistics
 * into display strings. The functions keep no state, so each result depends on its arguments
 * alone. The answer of ConfirmConnectAsk is needed again after the question, because
 * ConfirmConnectionAfter uses it to decide whether the tick box counts.
 */
#include "Core/ConnDialogs/zoServerInfoRules.h"

#include "Base/zoUtils.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"

#include <QtEndian>

bool ChannelNotTrusted(bool encryptRequired, TTarvoChannelStatus channel) {
  if (encryptRequired)
    return channel != mchSecure;
  return channel != mchSecure && channel != mchNotSecure;
}

TConfirmConnectAsk ConfirmConnectAsk(TJxtSrlDllType dllKind, bool profileConfirms, bool problem) {
  if (dllKind != dllBridge || !(profileConfirms || problem))
    return ccaNone;
  // A problem outranks the profile's wish, so the tick box is not offered while the channel itself
  // is in doubt.
  return problem ? ccaAsk : ccaAskDontAsk;
}

bool ConfirmConnectionAfter(bool before, TConfirmConnectAsk ask, bool connected,
                            bool dontAskTicked) {
  if (ask != ccaAskDontAsk || !connected)
    return before;
  return !dontAskTicked;
}

bool StatisticsShown(int32_t result) {
  return result == 0 || result == -2 || result == -4 || result == -19;
}

TServerInfoRows ServerInfoRows(const TJxtConnStats& stats, TJxtSrlDllType dllKind,
                               TDateTime connectionTime, const QString& dllVersion, int messageSet,
                               const QString& userId, const FormatSettings& settings) {
  TServerInfoRows rows;
  // Zero and all ones read the same in either byte order, so they can be tested before the swap.
  rows.ServerIp = stats.ServerIpAddress == 0 || stats.ServerIpAddress == 0xFFFFFFFFu
                      ? QStringLiteral("-")
                      : FormatIPAddress(qFromBigEndian(stats.ServerIpAddress));
  const auto number = [&](double value) { return FloatToStrF(value, ffNumber, 18, 0, settings); };
  // With 3000 bytes sent and 600 received, this branch shows 1000 and 100. Reconnects stays empty.
  if (dllKind == dllLocal) {
    rows.BytesSent = number(double(stats.SentBytes) / 3);
    rows.BytesRead = number(double(stats.RecvBytes) / 6);
  } else {
    rows.BytesSent = number(double(stats.SentBytes));
    rows.BytesRead = number(double(stats.RecvBytes));
    rows.Reconnects = QString::number(stats.ReconnectCount);
  }
  rows.ConnectionTime = FormatDateTime(settings.LongTimeFormat, connectionTime, settings);
  rows.DllVersion = messageSet >= 1
                        ? Format(QStringLiteral("%s (msgset %d)"), dllVersion, messageSet)
                        : dllVersion;
  rows.UserID = userId;
  return rows;
}
