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

// Writes small configuration files to a temporary folder, then runs the exchange-sim binary once
// for each row of a table and checks its exit code and a phrase of its output. The files come
// first because the rows hold their paths and the messages expected about them. Each row expects
// the program to end by itself, with the help or with an error.
TEST(SimCommandLine, OptionsMistakesAndFiles) {
  const tt_test::TempFolder folder("sim-main");
  const std::string demo = tt_test::ExchangeSim::DataDir() + "/demo.conf";
  const std::string missing = folder.File("missing.conf");
  const std::string fx = tt_test::ExchangeSim::DataDir() + "/fx.conf";
  const std::string streamless = folder.File("streamless.conf");
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // program reads it.
  std::ofstream(streamless) << "include " << demo << "\nstream-rate 10\n";
  // A file that includes itself, two that include each other, and includes nested 16 deep
  // (read) and 17 deep (refused).
  const std::string itself = folder.File("itself.conf");
  std::ofstream(itself) << "include " << demo << "\ninclude itself.conf\n";
  const std::string ping = folder.File("ping.conf");
  const std::string pong = folder.File("pong.conf");
  std::ofstream(ping) << "include pong.conf\n";
  // Spelled differently from the path on the command line, so the cycle must be recognised by the
  // file and not by its text; the message expected below has this spelling.
  std::ofstream(pong) << "include ./ping.conf\n";
  // Writes depth + 1 files, numbered 0 to depth, each including the next, and returns the path of
  // the first.
  const auto chain = [&folder](const std::string& name, int depth) {
    for (int level = 0; level < depth; ++level)
      std::ofstream(folder.File(name + std::to_string(level) + ".conf"))
          << "include " << name << level + 1 << ".conf\n";
    // The unknown setting shows how far the reading got: an error naming deep16.conf means the
    // 16th include was opened.
    std::ofstream(folder.File(name + std::to_string(depth) + ".conf")) << "bogus-setting\n";
    return folder.File(name + "0.conf");
  };
  const std::string deep16 = chain("deep", 16);
  // Needs a name of its own: a second chain called "deep" would overwrite deep16.conf with one
  // more include.
  const std::string deep17 = chain("deeper", 17);
  // Exit code 2 stands for a mistake in the arguments themselves, 1 for a configuration or file
  // that cannot be used.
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
      {{"--config", itself}, 1, "include cycle: " + folder.File("itself.conf")},
      {{"--config", ping}, 1, "include cycle: " + folder.File("./ping.conf")},
      {{"--config", deep16}, 1, folder.File("deep16.conf") + ": line 1: unknown setting"},
      {{"--config", deep17},
       1,
       "includes nested deeper than 16 at " + folder.File("deeper17.conf")},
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
