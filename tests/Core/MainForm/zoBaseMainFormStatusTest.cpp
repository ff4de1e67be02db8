/*
 * Checks the functions that turn plain values into what the main window's status area and title
 * show: indicator colours, clock text, date format and title. They get their whole input as
 * arguments, including the current time and the format settings, so no window, timer or connection
 * is needed. The clock tests share a fixture with a fixed server time and change one or two inputs
 * before each call. The other tests build their input on the spot.
 */
#include "Core/MainForm/zoBaseMainFormStatus.h"

#include <gtest/gtest.h>

namespace {

// A slowdown wins over a stall, and a stall wins over the connection state. Thus a disconnected
// client is orange with a slowdown, yellow with just a stall and red with neither. Without flags,
// connected is green and the states in between are yellow.
TEST(ConnectionIndicator, ColoursByPrecedence) {
  struct Case {
    TTarvoClientState state;
    bool slowdown, stalled;
    TIndicatorColors expected;
  };
  const TIndicatorColors orange{0xFFFF7F27, 0xFF000000};
  const TIndicatorColors yellow{0xFFFFFF00, 0xFF000000};
  const TIndicatorColors red{0xFFFF2B05, 0xFFFFFFFF};
  const TIndicatorColors green{0xFF00FB9E, 0xFF000000};
  const Case cases[] = {
      {mcsDisconnected, true, true, orange},       {mcsDisconnected, true, false, orange},
      {mcsConnected, false, true, yellow},         {mcsDisconnected, false, true, yellow},
      {mcsDisconnected, false, false, red},        {mcsConnected, false, false, green},
      {mcsConnecting, false, false, yellow},       {mcsLoadingMetadata, false, false, yellow},
      {mcsRestoringSeqNums, false, false, yellow}, {mcsDisconnecting, false, false, yellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << c.slowdown << c.stalled);
    EXPECT_EQ(IndicatorColors(c.state, c.slowdown, c.stalled), c.expected);
  }
}

class ServerClock : public testing::Test {
 protected:
  // The short format is written with slashes while the separator is a full stop. A slash in a
  // format stands for the separator, so the date comes out as 31.12.2026. In the time format "nn"
  // is the minutes, since "mm" means months.
  ServerClock() {
    fSettings.LongDateFormat = QStringLiteral("d MMMM yyyy");
    fSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fSettings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fSettings.DateSeparator = u'.';
    // 2026-12-31 10:20:30.250
    fInput.ServerTime = EncodeDateTime(2026, 12, 31, 10, 20, 30, 250);
    // Both dates equal the server's date, so the hint has no lines for them until a test changes
    // one.
    fInput.RateDate = DateOf(fInput.ServerTime);
    fInput.TradeSessionDate = DateOf(fInput.ServerTime);
  }
  static TDateTime EncodeDateTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
  }
  // Starting from the invariant settings keeps the machine's locale out of the expected texts,
  // such as the English month names.
  FormatSettings fSettings = FormatSettings::Invariant();
  TServerClockInput fInput;
};

TEST_F(ServerClock, NoServerTimeShowsNothing) {
  fInput.ServerTime = TDateTime();
  const TServerClockText text = ServerClockText(fInput, fSettings);
  EXPECT_EQ(text.Caption, "");
  EXPECT_EQ(text.Hint, "");
  EXPECT_EQ(text.Milliseconds, 0u);
}

TEST_F(ServerClock, TimeDateAndHintLines) {
  TServerClockText text = ServerClockText(fInput, fSettings);
  EXPECT_EQ(text.Caption, "10:20:30");
  EXPECT_EQ(text.Hint, "31 December 2026");
  EXPECT_EQ(text.Milliseconds, 250u);

  // Each date that differs from the server's gets its own hint line. The empty session date
  // differs too and is written as day zero of TDateTime, 30 December 1899.
  fInput.RateDate = EncodeDateTime(2026, 12, 30, 0, 0, 0, 0);
  fInput.TradeSessionDate = TDateTime();
  text = ServerClockText(fInput, fSettings);
  EXPECT_EQ(text.Hint, "31 December 2026\nRate date: 30 December 2026\nTrade session date: 30 "
                       "December 1899");

  // A translation that does not take two strings is not trusted.
  fInput.RateDateText = QStringLiteral("%d");
  EXPECT_NO_THROW(text = ServerClockText(fInput, fSettings));
  EXPECT_TRUE(text.Hint.contains("Rate date: 30 December 2026"));
}

TEST_F(ServerClock, ClickShowsTheDateForTwoAndAHalfSeconds) {
  // Far beyond the 32-bit millisecond wrap.
  const int64_t click = (int64_t(1) << 32) - 1000;
  fInput.ClickMs = click;
  // The date shows from the click up to, but not including, 2500 ms: 2499 still gives the date,
  // 2500 the time.
  const struct {
    int64_t after;
    const char* caption;
  } cases[] = {{0, "31.12.2026"}, {2499, "31.12.2026"}, {2500, "10:20:30"}, {60000, "10:20:30"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    fInput.NowMs = click + c.after;
    EXPECT_EQ(ServerClockText(fInput, fSettings).Caption, c.caption);
  }
  // 49.7 days and a second after the click: a 32-bit tick difference would read one second.
  fInput.NowMs = click + (int64_t(1) << 32) + 1000;
  EXPECT_EQ(ServerClockText(fInput, fSettings).Caption, "10:20:30");
  // The clock stands at the very moment of the earlier click, so the time can appear here just
  // because no click is set.
  fInput.ClickMs.reset();
  fInput.NowMs = click;
  EXPECT_EQ(ServerClockText(fInput, fSettings).Caption, "10:20:30");
}

// A slash directly before the closing quote becomes a full stop, while unquoted slashes stay, as
// they are separators.
TEST(ServerClockFormat, TrailingSlashBeforeQuoteBecomesFullStop) {
  FormatSettings settings = FormatSettings::Invariant();
  settings.LongDateFormat = QStringLiteral("d MMMM yyyy' г/'");
  EXPECT_EQ(ClockDateFormat(settings), "d MMMM yyyy' г.'");
  settings.LongDateFormat = QStringLiteral("dd/mm/yyyy");
  EXPECT_EQ(ClockDateFormat(settings), "dd/mm/yyyy");
}

// The parts follow the order of the constants, not of the values. The unknown key and the disabled
// UserName leave no gap or doubled dash. The suffix is joined straight to the program's name, so
// it brings its own space.
TEST(WindowTitle, EnabledKnownKeysInOrder) {
  const TTitleValues values{"TRADER1", "Ivan", "Trader", "Demo", "Currency"};
  const std::vector<TTitleConstant> constants = {{"ProfileName", true}, {"UserId", true},
                                                 {"Unknown", true},     {"UserName", false},
                                                 {"UserRole", true},    {"MarketName", true}};
  EXPECT_EQ(ComposeTitle(constants, values, true, "TradeTerm", " [test]"),
            "Demo - TRADER1 - Trader - Currency - TradeTerm [test]");
  // With the switch off or no constants given, the program's name stands alone, without a leading
  // dash.
  EXPECT_EQ(ComposeTitle(constants, values, false, "TradeTerm", ""), "TradeTerm");
  EXPECT_EQ(ComposeTitle({}, values, true, "TradeTerm", ""), "TradeTerm");
}

} // namespace
