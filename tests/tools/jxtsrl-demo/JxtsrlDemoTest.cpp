// The session demo run as a newcomer runs it: its command line, files it cannot read, the
// ways a connection fails, and one whole session against the local exchange over TLS.

#include "tests/support/ExchangeSim.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// One run of the demo and what it must show: args leaves out the program itself, which Check puts
// in front. Each phrase must occur somewhere in the output, in no particular order, and each
// string in absent must not occur. Because absent defaults to empty, a row may stop after its
// phrases.
struct Case {
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> phrases;
  std::vector<std::string> absent = {};
};

// Uses EXPECT rather than ASSERT, so one wrong exit code or phrase does not hide the remaining
// mismatches of this case or the cases after it.
void Check(const Case& c) {
  std::vector<std::string> argv = {JXTSRL_DEMO_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const tt_test::CommandResult r = tt_test::RunCommand(argv);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
  for (const std::string& phrase : c.phrases)
    EXPECT_THAT(r.output, testing::HasSubstr(phrase));
  for (const std::string& phrase : c.absent)
    EXPECT_THAT(r.output, testing::Not(testing::HasSubstr(phrase)));
}

std::string WriteFile(const tt_test::TempFolder& folder, const std::string& name,
                      const std::string& text) {
  std::string path = folder.File(name);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a child process is given its path.
  std::ofstream(path) << text;
  return path;
}

TEST(JxtsrlDemo, CommandLineAndFiles) {
  const tt_test::TempFolder folder("jxtsrl-demo");
  const std::string password = WriteFile(folder, "password", "demo1\n");
  const std::string missing = folder.File("missing");
  // Exit code 2 marks a command line the demo rejects, 1 a well-formed one whose file cannot be
  // read. The folder passed as a password file covers a path that exists but is no readable file.
  const Case cases[] = {
      {{"--help"}, 0, {"usage: jxtsrl-demo", "--password-file FILE"}},
      {{"--bogus"}, 2, {"unknown option '--bogus'"}},
      {{"--plain", "--host"}, 2, {"option --host needs a value"}},
      {{"--password-file", password}, 2, {"give either --ca-file FILE (TLS) or --plain"}},
      {{"--plain", "--host", "127.0.0.1", "--password-file", password}, 2, {"HOST:PORT"}},
      {{"--plain", "--password-file", missing},
       1,
       {"cannot read the password file " + missing + ": No such file or directory"}},
      {{"--plain", "--password-file", folder.Path()}, 1, {"Is a directory"}},
      {{"--ca-file", missing, "--password-file", password},
       1,
       {"cannot read the CA file " + missing + ": No such file or directory"}},
  };
  for (const Case& c : cases)
    Check(c);
}

TEST(JxtsrlDemo, ConnectionFailuresAreToldApart) {
  const tt_test::TempFolder folder("jxtsrl-demo");
  const std::string password = WriteFile(folder, "password", "demo1\n");
  // A port bound on loopback with nobody listening: every connection to it is refused.
  const int bound = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(bound, 0);
  // Zeroing the address leaves sin_port at 0, which lets the system choose a free port;
  // getsockname then overwrites the address with the port chosen.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string closed = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  tt_test::ExchangeSim sim;
  const std::string open = "127.0.0.1:" + std::to_string(sim.Port());
  const std::string wrongPassword = WriteFile(folder, "wrong", "wrong\n");
  // The absent strings keep the failures distinct: a refused connection must not be reported as a
  // timeout, nor an unknown host as a logon attempt.
  const Case cases[] = {
      {{"--plain", "--host", closed, "--password-file", password},
       1,
       {"logon failed", "connection refused"},
       {"timed out ("}},
      {{"--plain", "--host", "no-such-host.invalid:15000", "--password-file", password},
       1,
       {"host not found: no-such-host.invalid"},
       {"timed out", "logging on"}},
      // The server answers: its refusal is the whole story.
      {{"--plain", "--host", open, "--password-file", wrongPassword},
       1,
       {"logon failed", "Invalid user name or password"},
       {"plain TCP connect"}},
  };
  for (const Case& c : cases)
    Check(c);
  // The socket stays bound until every case has run, so that no other process can take the port
  // and start answering on it.
  close(bound);
}

TEST(JxtsrlDemo, OneSessionOverVerifiedTls) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  const tt_test::TempFolder folder("jxtsrl-demo");
  // The simulator and the folder outlive this call, so the port, the CA file and the password file
  // stay valid while the demo runs.
  Check(
      {{"--host", "127.0.0.1:" + std::to_string(sim.Port()), "--user", "MU0001", "--password-file",
        WriteFile(folder, "password", "demo1\n"), "--ca-file", sim.CaCertPath()},
       0,
       {"as MU0001 over verified TLS", "firm MB0001", "opened table SECURITIES: 4 rows",
        "order placed:", "order number", "channel encrypted", "logged off"},
       {"FI ", "LN "}});
}

} // namespace
