#pragma once
// The main window's status bar rules without widgets: the colours of a connection
// indicator, the texts of the server clock and the composition of the window title.

#include "Core/Connection/zoJxtThread.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/FormatSettings.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// ARGB colours of an indicator's fill and caption.
struct TIndicatorColors {
  uint32_t Fill = 0;
  uint32_t Text = 0;
  bool operator==(const TIndicatorColors&) const = default;
};

// In order of precedence: a slowing gateway, a stalled or reconnecting client, then the
// client's state.
TIndicatorColors IndicatorColors(TTarvoClientState state, bool gwSlowdown,
                                 bool stalledOrReconnecting);

struct TServerClockInput {
  // 0 when there is no server time.
  TDateTime ServerTime;
  TDateTime RateDate;
  TDateTime TradeSessionDate;
  // Steady milliseconds of the last click on the clock; none after a double click.
  std::optional<int64_t> ClickMs;
  int64_t NowMs = 0;
  // Keyed texts "RateDate" and "TradeSessionDate" as translated; a template that does not
  // take two strings falls back to the English one.
  QString RateDateText = QStringLiteral("%s\nRate date: %s");
  QString TradeSessionDateText = QStringLiteral("%s\nTrade session date: %s");
};

struct TServerClockText {
  QString Hint;
  QString Caption;
  // The server time in the long time format (empty without a server time), whichever of
  // time and date the caption shows.
  QString TimeText;
  // The millisecond part of the server time (0 without one): the next tick is aligned with it.
  uint32_t Milliseconds = 0;
};

// The date is shown in place of the time for this long after a click on the clock.
inline constexpr int64_t kClockDateDisplayMs = 2500;

// The locale's long date format; one ending in a slash before a closing quote gets a full
// stop there.
QString ClockDateFormat(const FormatSettings& settings);
TServerClockText ServerClockText(const TServerClockInput& input, const FormatSettings& settings);

struct TTitleConstant {
  QString Key;
  bool Enabled = true;
};

struct TTitleValues {
  QString UserId;
  QString UserName;
  // The role's description when the role table knows it.
  QString UserRole;
  QString ProfileName;
  QString MarketName;
};

// The enabled constants in order, each known key with " - " after its value, then the
// application title and the caption suffix. Without the user part only the last two.
QString ComposeTitle(const std::vector<TTitleConstant>& constants, const TTitleValues& values,
                     bool withUser, const QString& appTitle, const QString& captionSuffix);
