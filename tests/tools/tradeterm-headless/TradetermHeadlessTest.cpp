// The headless driver run as a trader runs it: the password only from a file of its owner,
// never from the command line; and one whole session through the session core against the
// local exchange's currency market over verified TLS, after which neither its output, the
// client library's logs nor the session cache hold the password.

#include "tests/support/ExchangeSim.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string WriteFile(const tt_test::TempFolder& folder, const std::string& name,
                      const std::string& text, mode_t mode) {
  std::string path = folder.File(name);
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
  return path;
}

tt_test::CommandResult RunDriver(std::vector<std::string> args) {
  args.insert(args.begin(), TRADETERM_HEADLESS_BINARY);
  return tt_test::RunCommand(args);
}

// Every file under `folder` whose bytes hold `text`.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str().find(text) != std::string::npos)
      found.push_back(entry.path().string());
  }
  return found;
}

TEST(TradetermHeadless, ThePasswordComesOnlyFromAnOwnersFile) {
  const tt_test::TempFolder folder("tradeterm-headless");
  const std::string good = WriteFile(folder, "password", "demo1\n", 0600);
  const std::string open = WriteFile(folder, "open", "demo1\n", 0644);
  const std::string group = WriteFile(folder, "group", "demo1\n", 0640);
  const std::string empty = WriteFile(folder, "empty", "\n", 0600);
  const std::string link = folder.File("link");
  ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string phrase;
  };
  // No exchange listens on port 1: a password that passes its checks ends in a failed
  // connect (exit 1), one refused before it ends the run at once.
  const std::vector<std::string> plain = {"--plain", "--host", "127.0.0.1:1", "--no-clearing"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), plain.begin(), plain.end());
    return args;
  };
  const Case cases[] = {
      {{"--help"}, 0, "--password-file FILE"},
      {with({"--password", "demo1"}), 2, "never taken from the command line"},
      {with({"--password=demo1"}), 2, "never taken from the command line"},
      {{"--password-file", good}, 2, "give either --ca-file FILE (TLS) or --plain"},
      {with({"--password-file", open}), 1, "its mode is 0644: others may read it"},
      {with({"--password-file", group}), 1, "its mode is 0640"},
      {with({"--password-file", empty}), 1, "its first line is empty"},
      {with({"--password-file", link}), 1, "it is a symbolic link"},
      {with({"--password-file", folder.Path()}), 1, "it is a directory"},
      {with({"--password-file", folder.File("missing")}), 1, "No such file or directory"},
      {with({"--password-file", good}), 1, "the trading engine did not connect"},
      {with({"--password-file", good, "--live", "soon"}), 2, "--live wants a number of seconds"},
  };
  for (const Case& c : cases) {
    const tt_test::CommandResult r = RunDriver(c.args);
    SCOPED_TRACE(c.phrase);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_THAT(r.output, testing::HasSubstr(c.phrase));
    EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("demo1")));
  }
}

// Both engines over verified TLS: a bid below the market rests, is amended (withdrawn and
// entered again nearer the market) and withdrawn, one above the best offer fills; the
// summary shows the order book as the exchange holds it (the
// market maker's quotes, not the withdrawn bids), the own orders and trades and both
// engines' positions; the session is resumed from its cache after a disconnect.
TEST(TradetermHeadless, AWholeSessionOverVerifiedTlsLeavesNoPasswordBehind) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  const tt_test::TempFolder folder("tradeterm-headless");
  const std::string logs = folder.File("logs");
  const std::string cache = folder.File("cache");
  std::filesystem::create_directories(logs);
  const std::string password = WriteFile(folder, "password", "demo1\n", 0600);
  const tt_test::CommandResult r = RunDriver(
      {"--host", "127.0.0.1:" + std::to_string(sim.Port(0)), "--clearing",
       "127.0.0.1:" + std::to_string(sim.Port(1)), "--ca-file", sim.CaCertPath(), "--password-file",
       password, "--log-folder", logs, "--cache-folder", cache, "--live", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* phrase : {
           "as MU0001 over verified TLS",
           "connected: user MU0001, firm MB0001, interface IFC_Trade56, channel encrypted",
           "clearing engine: connected",
           "opened SECURITIES (",
           "order 9 rests in ORDERS",
           "withdrawal of order 9: Order 9 is withdrawn",
           "order entered: buy 3 lots of USD000UTSTOM at 92.3000: Order 9 is registered",
           "amending order 9 to 92.3500",
           "order entered: buy 3 lots of USD000UTSTOM at 92.3500: Order 10 is registered",
           "order entered: buy 2 lots of USD000UTSTOM at 92.6500: Order 11 is registered",
           "withdrawal of order 10: Order 10 is withdrawn",
           "order 11 filled",
           "order book CETS USD000UTSTOM: best bid 92.4 x 15, best offer 92.6 x 8",
           "own orders: 3 (0 active)",
           "trade 1 (order 11) B 2 lots at 92.6",
           "own trades: 1",
           "money positions: 2",
           "clearing positions (RE:RM_POSN): 2",
           "live 1 s: USD000UTSTOM last 92.6, 4 price levels in the book",
           "-- transaction log: 5 rows",
           "KQ:WD_ORDER_BY_NUMBER Y",
           "disconnected; the session is in the cache",
           "session resumed from the cache (session 20261231)",
           "after the reconnect: 3 own orders, 1 own trades",
       })
    EXPECT_THAT(r.output, testing::HasSubstr(phrase));
  EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("demo1")));
  // The library logged the logons, with the password withheld.
  EXPECT_FALSE(FilesHolding(logs, "JxtConnectEx(").empty());
  EXPECT_FALSE(FilesHolding(logs, "PASSWORD=****").empty());
  EXPECT_THAT(FilesHolding(logs, "demo1"), testing::IsEmpty());
  EXPECT_FALSE(FilesHolding(cache, "MU0001").empty());
  EXPECT_THAT(FilesHolding(cache, "demo1"), testing::IsEmpty());
}

} // namespace
