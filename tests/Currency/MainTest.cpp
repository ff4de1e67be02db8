// The terminal's command line: each option does what its help says; a mistake is named and
// ends with exit code 2 before anything runs; no option opens the main window.

#include "tests/support/RunCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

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

// Without options the terminal opens its main window and stays in its message loop: still
// running after three seconds, and no mistake named.
TEST(TradeTermCommandLine, NoOptionOpensTheMainWindow) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const tt_test::CommandResult r =
      tt_test::RunCommand({"/usr/bin/timeout", "-s", "TERM", "3", TRADETERM_BINARY});
  EXPECT_EQ(r.exitCode, 124) << r.output;
  EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("tradeterm:")));
}

// The terminal's own switches are for the main window: with "-layout FILE" it opens it as
// without arguments.
TEST(TradeTermCommandLine, TheTerminalsSwitchesOpenTheMainWindow) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const tt_test::CommandResult r = tt_test::RunCommand(
      {"/usr/bin/timeout", "-s", "TERM", "3", TRADETERM_BINARY, "-layout", "/nonexistent.xml"});
  EXPECT_EQ(r.exitCode, 124) << r.output;
  EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("tradeterm:")));
}

} // namespace
