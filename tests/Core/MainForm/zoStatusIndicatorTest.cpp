// The status bar's indicator over a recording status bar and a hand-driven tick count:
// nested operations with their own bars, the counter texts, the refresh rate, and what shows
// when nothing runs; then through the main window logged on to the local exchange.

#include "Core/MainForm/zoProgress.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/MainFormExchangeTest.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// An application object must exist for the tests that pump events, the main window one below among
// them.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// The indicator reaches the outside through callbacks alone, and the fixture records what arrives.
// fNow, fDesktop, fState and fStateText are read at the time of each call, so a test steers the
// indicator by assigning them.
class StatusIndicator : public testing::Test {
 protected:
  StatusIndicator() {
    TStatusBarPort port;
    port.ShowText = [this](const QString& text) { fTexts << text; };
    port.ShowBar = [this](const TIndicatorBar& bar) { fBars.push_back(bar); };
    port.DesktopState = [this] { return fDesktop; };
    // The tick count comes from fNow, so time passes only when a test adds to it and the refresh
    // rate can be checked to the millisecond.
    fIndicator = std::make_unique<TMainStatusIndicator>(std::move(port), [this] { return fNow; });
    // Serves the indicator's question about the connection: it notes the incoming longProcessing
    // flag and fills in state and text, both by reference.
    fIndicator->OnGetDataSourceState = [this](bool& longProcessing, int& state, QString& text) {
      fLongProcessing.push_back(longProcessing);
      state = fState;
      text = fStateText;
    };
  }
  QString Shown() const { return fTexts.isEmpty() ? QStringLiteral("<none>") : fTexts.back(); }

  QStringList fTexts;
  std::vector<TIndicatorBar> fBars;
  std::vector<bool> fLongProcessing;
  TIndicatorDesktopState fDesktop = idsRegular;
  int fState = 4;
  QString fStateText;
  uint32_t fNow = 1000;
  // Being the last member it is destroyed first, while the lists its callbacks write to still
  // exist.
  std::unique_ptr<TMainStatusIndicator> fIndicator;
};

TEST_F(StatusIndicator, HidesTheBarAndNestsOperationsOnTheirOwnBars) {
  // The bar is pushed once already during construction, as hidden, before any operation starts.
  ASSERT_FALSE(fBars.empty());
  EXPECT_FALSE(fBars.back().Visible);
  EXPECT_EQ(fIndicator->UpdateRate(), 200u);
  // A rate of 0 lets each step show its text at once. Without it the steps below would be held
  // back, as fNow does not move.
  fIndicator->SetUpdateRate(0);

  fIndicator->Start(QStringLiteral("Loading"), 10, icsValue);
  EXPECT_EQ(Shown(), "Loading (0)");
  EXPECT_EQ(fIndicator->ProgressBar().Maximum, 10);
  fIndicator->Step(3);
  EXPECT_EQ(Shown(), "Loading (3)");
  EXPECT_EQ(fIndicator->ProgressBar().Value, 3);

  // Remembered to prove later that the inner operation sends nothing to the status bar's own bar.
  const size_t barsBefore = fBars.size();
  fIndicator->Start(QStringLiteral("Inner"), 4, icsPercent);
  EXPECT_EQ(Shown(), "Inner 0%");
  ASSERT_EQ(fIndicator->Running(), 2);
  const TIndicatorBar* inner = fIndicator->Current()->Bar();
  EXPECT_NE(inner, &fIndicator->ProgressBar());
  // A nested operation gets a separate bar that is not shown and is marked by a negative Tag. Only
  // the outermost operation uses ProgressBar().
  EXPECT_LT(inner->Tag, 0);
  EXPECT_FALSE(inner->Visible);
  fIndicator->Step(1);
  EXPECT_EQ(Shown(), "Inner 25%");
  // The inner operation moves its own bar, never the status bar's.
  EXPECT_EQ(fIndicator->ProgressBar().Maximum, 10);
  EXPECT_EQ(fIndicator->ProgressBar().Value, 3);
  EXPECT_EQ(fBars.size(), barsBefore);

  // Stop ends the innermost operation and shows the outer one again with its counter intact,
  // "Loading (3)". The last Stop falls back to the connection state.
  fIndicator->Stop();
  EXPECT_EQ(Shown(), "Loading (3)");
  fIndicator->Stop();
  EXPECT_EQ(Shown(), "Connected");
  EXPECT_EQ(fIndicator->Running(), 0);
  // Without an operation nothing moves; Stop shows the state again.
  fTexts.clear();
  fIndicator->Step(5);
  fIndicator->Range(7);
  EXPECT_TRUE(fTexts.isEmpty());
  fIndicator->Stop();
  EXPECT_EQ(Shown(), "Connected");
}

TEST_F(StatusIndicator, CounterTextsRoundHalvesToEven) {
  fIndicator->SetUpdateRate(0);
  fIndicator->Start(QStringLiteral("Saving"), 8, icsPercent);
  // 1 of 8 is 12.5% and shows 12, 3 of 8 is 37.5% and shows 38.
  const struct {
    int step;
    const char* text;
  } cases[] = {{0, "Saving 0%"},  {1, "Saving 12%"}, {1, "Saving 25%"},
               {1, "Saving 38%"}, {1, "Saving 50%"}, {4, "Saving 100%"}};
  for (const auto& c : cases) {
    // Steps add up, so the positions are 0, 1, 2, 3, 4 and, with the final step of 4, 8 of 8.
    fIndicator->Step(c.step);
    EXPECT_EQ(Shown(), c.text);
  }
  fIndicator->Stop();

  fIndicator->Start(QStringLiteral("Title only"), 3, icsNone);
  EXPECT_EQ(Shown(), "Title only");
  fTexts.clear();
  fIndicator->Step(1);
  EXPECT_TRUE(fTexts.isEmpty()) << "a title-only step leaves the text alone";
  fIndicator->Stop();
}

TEST_F(StatusIndicator, PercentWithoutCountShowsTheStateUntilRangeSetsOne) {
  fIndicator->SetUpdateRate(0);
  // With a count of 0 there is nothing to take a percentage of, so the state text is shown in
  // place of the title. Steps are still added to the position.
  fIndicator->Start(QStringLiteral("Packets"), 0, icsPercent);
  EXPECT_EQ(fIndicator->ProgressBar().Maximum, 0);
  EXPECT_EQ(Shown(), "Connected");
  fIndicator->Step(2);
  EXPECT_EQ(Shown(), "Connected");
  fIndicator->Range(8);
  // The position is kept: 2 of 8.
  EXPECT_EQ(fIndicator->ProgressBar().Value, 2);
  // The two steps made before the range was known count as well: 2 + 2 of 8 is 50%.
  fIndicator->Step(2);
  EXPECT_EQ(Shown(), "Packets 50%");
  // A range below the position fills the bar.
  fIndicator->Range(3);
  EXPECT_EQ(fIndicator->ProgressBar().Value, 3);
  // A range of 0 collapses the bar to an empty span, again without a division by zero.
  fIndicator->Range(0);
  EXPECT_EQ(fIndicator->ProgressBar().Maximum, fIndicator->ProgressBar().Minimum);
}

TEST_F(StatusIndicator, StepsRefreshAtMostOncePerUpdateRate) {
  // Uses the default rate of 200 ms. Start shows its text at once; after that a step shows only
  // when 200 ms have passed since the last refresh, so the step at 100 ms is held back and the one
  // at 200 ms shows both.
  fIndicator->Start(QStringLiteral("Rows"), 100, icsValue);
  EXPECT_EQ(Shown(), "Rows (0)");
  fNow += 100;
  fIndicator->Step(1);
  EXPECT_EQ(Shown(), "Rows (0)");
  fNow += 100;
  fIndicator->Step(1);
  EXPECT_EQ(Shown(), "Rows (2)");
  fNow += 100;
  fIndicator->Step(1);
  EXPECT_EQ(Shown(), "Rows (2)");
  // The counter was kept exact: the next refresh shows every step.
  fNow += 100;
  // A step of 0 moves nothing but gives the indicator a chance to refresh, which brings out the
  // third step.
  fIndicator->Step(0);
  EXPECT_EQ(Shown(), "Rows (3)");
  fIndicator->Stop();

  // Across the wrap of the 32-bit tick count 0x80 ms are 0x80 ms.
  fNow = 0xFFFFFFC0u;
  fIndicator->Start(QStringLiteral("Rows"), 100, icsValue);
  // The sum wraps to 0x40, below the start value. Taken as an unsigned 32-bit difference the time
  // passed is still 128 ms, under the 200 ms rate, so nothing refreshes. With 200 ms more it is
  // 328 ms and the text moves to 2.
  fNow += 0x80;
  fIndicator->Step(1);
  EXPECT_EQ(Shown(), "Rows (0)");
  fNow += 200;
  fIndicator->Step(1);
  EXPECT_EQ(Shown(), "Rows (2)");
}

TEST_F(StatusIndicator, EmptyTextShowsTheDesktopOrTheConnectionState) {
  const struct {
    int state;
    const char* text;
  } states[] = {{0, "Disconnected"},        {1, "Connecting..."},
                {2, "Loading metadata..."}, {3, "Restoring seqnums..."},
                {4, "Connected"},           {5, "Disconnecting..."},
                {-1, "Host 127.0.0.1"},     {6, ""}};
  // This text is used for state -1 alone. The numbered states 0 to 5 have their own wording, and
  // an unlisted one such as 6 gives an empty text.
  fStateText = QStringLiteral("Host 127.0.0.1");
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    fState = s.state;
    fIndicator->SetStatusText(QString());
    EXPECT_EQ(Shown(), s.text);
    EXPECT_EQ(fIndicator->StatusText(), s.text);
  }
  // Asked as long processing from the text, not from progress.
  fLongProcessing.clear();
  // An empty status text asks for the state with the flag true, an operation with an empty title
  // asks with false, hence the pair expected below.
  fIndicator->SetStatusText(QString());
  fIndicator->Start(QString(), 2, icsNone);
  EXPECT_EQ(fLongProcessing, (std::vector<bool>{true, false}));
  fIndicator->Stop();

  fState = 4;
  fIndicator->SetStatusText(QStringLiteral("Selecting boards..."));
  EXPECT_EQ(Shown(), "Selecting boards...");
  // While the desktop is loading or closing, its text takes precedence over the connection state,
  // although fState still says connected.
  fDesktop = idsLoading;
  fIndicator->SetStatusText(QString());
  EXPECT_EQ(Shown(), "Loading layout...");
  fDesktop = idsClosing;
  fIndicator->SetStatusText(QString());
  EXPECT_EQ(Shown(), "Freeing resources...");

  fDesktop = idsRegular;
  // Without a handler there is no state to ask for, and the text is simply empty.
  fIndicator->OnGetDataSourceState = nullptr;
  fIndicator->SetStatusText(QString());
  EXPECT_EQ(Shown(), "");
}

// The connection core's view of the indicator: the engine passes its counter style as mode.
TEST_F(StatusIndicator, ServesTheConnectionCoresInterface) {
  fIndicator->SetUpdateRate(0);
  // The calls below go through the base interface, where the counter style is a plain number. Mode
  // 2 acts as icsPercent, so one step of 4 shows 25%; an unknown mode such as 77 shows the title
  // only.
  TStatusIndicator& core = *fIndicator;
  core.ShowStatus(QStringLiteral("Reading cache"));
  EXPECT_EQ(Shown(), "Reading cache");
  core.Start(QStringLiteral("SECURITIES"), 4, 2);
  core.Step();
  EXPECT_EQ(Shown(), "SECURITIES 25%");
  core.Start(QStringLiteral("odd mode"), 4, 77);
  EXPECT_EQ(Shown(), "odd mode");
  // The operations end innermost first, so the first Finish closes "odd mode" and the second
  // SECURITIES.
  core.Finish();
  core.Finish();
  EXPECT_EQ(Shown(), "Connected");
  EXPECT_EQ(fIndicator->Running(), 0);
}

// The pending operations and their bars go with the indicator.
TEST_F(StatusIndicator, DestructionFreesPendingOperations) {
  fIndicator->Start(QStringLiteral("a"), 1, icsValue);
  fIndicator->Start(QStringLiteral("b"), 1, icsValue);
  fIndicator->Start(QStringLiteral("c"), 1, icsValue);
  fIndicator.reset(); // the sanitizer reports a leaked nested bar
}

class MainWindowIndicator : public tt_test::MainFormExchangeTest {
 protected:
  MainWindowIndicator() : MainFormExchangeTest("main-status-indicator") {}
  tt_test::FakeMainWindowUi fUi;
};

TEST_F(MainWindowIndicator, ShowsTheConnectionStateAndTheProgressOfTheSession) {
  // Declared before the window, so the exchange outlives it when the test ends.
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = std::make_unique<TfmBaseMain>(fUi, fEdition, fEnv, LibraryFolder());
  main->SetConnection(&fProfile);
  main->Settings().ConfirmQuit = false;
  main->initialize();
  ASSERT_NE(main->StatusIndicator(), nullptr);
  ASSERT_NE(main->ProgressIndicator(), nullptr);
  EXPECT_NE(main->GetShaderManager(), nullptr);
  ASSERT_FALSE(fUi.statusTexts.isEmpty());
  EXPECT_EQ(fUi.statusTexts.back(), "Disconnected");

  ASSERT_TRUE(OpenSession(*main, fUi, QStringLiteral("MU0001"), QStringLiteral("demo1")))
      << fUi.errors.join(u'\n').toStdString();
  // The connection state changes as events are processed, so it is waited for by pumping the loop
  // instead of being read once.
  EXPECT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsConnected; }));
  main->UpdateStatusText(QString());
  EXPECT_EQ(fUi.statusTexts.back(), "Connected");
  EXPECT_EQ(main->StatusIndicator()->StatusText(), "Connected");
  bool active = false;
  // Starts at -1, so the check on mcsConnected proves that the call wrote it.
  int state = -1;
  QString text;
  main->GetDataSourceState(active, state, text);
  EXPECT_EQ(state, int(mcsConnected));
  EXPECT_FALSE(active);

  // A module's long operation, nested in another, through the window's interface.
  IProgressIndicator* progress = main->ProgressIndicator();
  // The update rate is left at its default here. That does no harm, because starting and finishing
  // show their text at once and only steps are held back.
  progress->Start(QStringLiteral("Export"), 2, icsValue);
  EXPECT_EQ(fUi.statusTexts.back(), "Export (0)");
  progress->Start(QStringLiteral("Rows"), 4, icsPercent);
  EXPECT_EQ(fUi.statusTexts.back(), "Rows 0%");
  progress->Finish();
  EXPECT_EQ(fUi.statusTexts.back(), "Export (0)");
  progress->Finish();
  EXPECT_EQ(fUi.statusTexts.back(), "Connected");
  main->UpdateStatusText(QStringLiteral("Sending"));
  EXPECT_EQ(fUi.statusTexts.back(), "Sending");

  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
  // Reaching the disconnected state and the end of the session's closing are two conditions, and
  // both are waited for before the text is read.
  ASSERT_TRUE(PumpUntil([&] { return !main->SessionClosing(); }));
  main->UpdateStatusText(QString());
  EXPECT_EQ(fUi.statusTexts.back(), "Disconnected");
}

} // namespace
