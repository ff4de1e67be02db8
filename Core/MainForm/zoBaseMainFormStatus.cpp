/*
 * Turns a connection state, server clock readings and title settings into colours and strings,
 * without touching a widget or keeping state between calls. ServerClockText builds its hint line
 * by line with ClockDateFormat and AddLine. The present moment comes in as NowMs, so equal inputs
 * give equal results.
 */
#include "Core/MainForm/zoBaseMainFormStatus.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <cmath>

namespace {

// The text so far goes in as the first argument, so calls can be chained. When the translation
// rejects two strings, the EConvertError is caught and the same arguments go through the English
// template.
QString AddLine(const QString& translated, const QString& english, const QString& hint,
                const QString& date) {
  try {
    return Format(translated, hint, date);
  } catch (const EConvertError&) {
    return Format(english, hint, date);
  }
}

bool SameDay(TDateTime left, TDateTime right) {
  return DateOf(left).Value == DateOf(right).Value;
}

} // namespace

TIndicatorColors IndicatorColors(TTarvoClientState state, bool gwSlowdown,
                                 bool stalledOrReconnecting) {
  if (gwSlowdown)
    return {0xFFFF7F27, 0xFF000000};
  if (stalledOrReconnecting)
    return {0xFFFFFF00, 0xFF000000};
  switch (state) {
  case mcsDisconnected:
    return {0xFFFF2B05, 0xFFFFFFFF};
  case mcsConnected:
    return {0xFF00FB9E, 0xFF000000};
  case mcsConnecting:
  case mcsLoadingMetadata:
  case mcsRestoringSeqNums:
  case mcsDisconnecting:
    break;
  }
  // The four transitional states land here, with the same pair as a stalled client.
  return {0xFFFFFF00, 0xFF000000};
}

QString ClockDateFormat(const FormatSettings& settings) {
  QString format = settings.LongDateFormat;
  // A format ending in g/' comes to end in g.' because size() - 2 is the slash; endsWith
  // guarantees that this index exists.
  if (format.endsWith(QStringLiteral("/'")))
    format[format.size() - 2] = u'.';
  return format;
}

TServerClockText ServerClockText(const TServerClockInput& input, const FormatSettings& settings) {
  TServerClockText text;
  if (input.ServerTime.Value == 0)
    return text;
  const QString dateFormat = ClockDateFormat(settings);
  text.Hint = FormatDateTime(dateFormat, input.ServerTime, settings);
  text.TimeText = FormatDateTime(settings.LongTimeFormat, input.ServerTime, settings);
  const QString dateText = FormatDateTime(settings.ShortDateFormat, input.ServerTime, settings);
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(input.ServerTime, hour, minute, second, msec);
  text.Milliseconds = uint32_t(msec);
  if (input.RateDate.Value != 0 && !SameDay(input.RateDate, input.ServerTime))
    text.Hint = AddLine(input.RateDateText, QStringLiteral("%s\nRate date: %s"), text.Hint,
                        FormatDateTime(dateFormat, input.RateDate, settings));
  if (!SameDay(input.TradeSessionDate, input.ServerTime))
    text.Hint = AddLine(input.TradeSessionDateText, QStringLiteral("%s\nTrade session date: %s"),
                        text.Hint, FormatDateTime(dateFormat, input.TradeSessionDate, settings));
  // A click at 10000 shows the date up to 12499; at 12500 the difference is no longer below 2500
  // and the time returns.
  const bool showDate = input.ClickMs && input.NowMs - *input.ClickMs < kClockDateDisplayMs;
  text.Caption = showDate ? dateText : text.TimeText;
  return text;
}

QString ComposeTitle(const std::vector<TTitleConstant>& constants, const TTitleValues& values,
                     bool withUser, const QString& appTitle, const QString& captionSuffix) {
  QString title;
  if (withUser) {
    const QString separator = QStringLiteral(" - ");
    // An unknown key adds nothing, but an empty value still adds its separator. With the values u1
    // and M enabled, the title reads u1 - M - App.
    for (const TTitleConstant& constant : constants) {
      if (!constant.Enabled)
        continue;
      const QString& key = constant.Key;
      if (key == u"UserId")
        title += values.UserId + separator;
      else if (key == u"UserName")
        title += values.UserName + separator;
      else if (key == u"UserRole")
        title += values.UserRole + separator;
      else if (key == u"ProfileName")
        title += values.ProfileName + separator;
      else if (key == u"MarketName")
        title += values.MarketName + separator;
    }
  }
  return title + appTitle + captionSuffix;
}
