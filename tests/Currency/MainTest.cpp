// The terminal's command line: each option does what its help says; a mistake is named and
// ends with exit code 2 before anything runs; no option opens the main window.

#include "tests/support/RunCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

namespace {

TEST(TradeTermCommandLine, OptionsAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string phrase;
  };
  const Case cases[] = {
      {{"--help"}, 0, "--self-check"},
      {{"--version"}, 0, "tradeterm " TT_VERSION},
      {{"--self-check"}, 0, "0 failed"},
      {{"--bogus", "--version"}, 2, "Unknown option 'bogus'"},
      {{"stray"}, 2, "unexpected argument 'stray'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {TRADETERM_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const tt_test::CommandResult r = tt_test::RunCommand(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_THAT(r.output, testing::HasSubstr(c.phrase));
  }
}

// Starts the terminal with `args`, offscreen, and expects it to open its main window and stay
// in its message loop: the loop reports the session state it starts in ("tradeterm: offline")
// while the program runs on until it is ended, and no mistake is named.
void ExpectTheMainWindowLoop(const std::vector<std::string>& args) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<std::string> argv = {TRADETERM_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  tt_test::StartedCommand run(argv);
  EXPECT_TRUE(run.WaitForLine("tradeterm: offline")) << run.Output();
  const tt_test::CommandResult r = run.End(SIGTERM);
  // Ended by the signal, not of its own accord.
  EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
  std::string rest = r.output;
  for (size_t at; (at = rest.find("tradeterm: offline\n")) != std::string::npos;)
    rest.erase(at, std::strlen("tradeterm: offline\n"));
  EXPECT_THAT(rest, testing::Not(testing::HasSubstr("tradeterm:"))) << r.output;
}

TEST(TradeTermCommandLine, NoOptionOpensTheMainWindow) {
  ExpectTheMainWindowLoop({});
}

// The terminal's own switches are for the main window: with "-layout FILE" it opens it as
// without arguments.
TEST(TradeTermCommandLine, TheTerminalsSwitchesOpenTheMainWindow) {
  ExpectTheMainWindowLoop({"-layout", "/nonexistent.xml"});
}

} // namespace
