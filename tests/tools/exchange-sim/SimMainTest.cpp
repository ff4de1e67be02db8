// The local exchange's command line: help, mistakes named with exit code 2, and files it
// cannot read reported as such.

#include "tests/support/ExchangeSim.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(SimCommandLine, OptionsMistakesAndFiles) {
  const tt_test::TempFolder folder("sim-main");
  const std::string demo = tt_test::ExchangeSim::DataDir() + "/demo.conf";
  const std::string missing = folder.File("missing.conf");
  const std::string fx = tt_test::ExchangeSim::DataDir() + "/fx.conf";
  const std::string streamless = folder.File("streamless.conf");
  std::ofstream(streamless) << "include " << demo << "\nstream-rate 10\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string phrase;
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: exchange-sim --config FILE"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--config"}, 2, "option --config needs a value"},
      {{}, 2, "give the configuration with --config FILE"},
      {{"--config", demo, "--listen", "nonsense"}, 2, "--listen 'nonsense'"},
      {{"--config", missing},
       1,
       "cannot read the configuration file " + missing + ": No such file or directory"},
      {{"--config", folder.Path()}, 1, "Is a directory"},
      {{"--config", fx, "--listen", "127.0.0.1:0 engine=nosuch"}, 1, "no engine nosuch"},
      {{"--config", streamless}, 1, "stream-rate needs a stream-user"},
      {{"--config", fx, "--stream", "fast"}, 2, "--stream 'fast'"},
      {{"--config", demo, "--stream", "5"}, 1, "stream-rate needs a stream-user"},
      {{"--config", demo, "--log", folder.File("none/sim.log")},
       1,
       "cannot open the log file " + folder.File("none/sim.log") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {EXCHANGE_SIM_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const tt_test::CommandResult r = tt_test::RunCommand(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_THAT(r.output, testing::HasSubstr(c.phrase));
  }
}

} // namespace
