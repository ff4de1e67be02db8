#pragma once
// Temporary log folders and connection parameter strings for sessions with the local
// exchange. Free of the library's C header, so engine-level tests can use it too.

#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace jxt_test {

// A folder for the library's logs, removed at the end of the test.
using tt_test::TempFolder;

// Every file of a log folder, each after a line with its name. The library writes a
// connection's log completely by the time JxtDisconnect returns.
inline std::string ReadLogs(const std::string& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    all += entry.path().filename().string() + "\n" + text.str();
  }
  return all;
}

// The demo configuration without its fixed listener, so a test can give several listeners
// of its own in extraConfig (written once per process, paths made absolute, removed when the
// process exits).
inline std::string DemoWithoutListeners() {
  static const TempFolder kFolder("jxt-test-demo");
  static const std::string kPath = [] {
    const std::string data = tt_test::ExchangeSim::DataDir();
    std::ifstream in(data + "/demo.conf");
    std::string out = kFolder.File("demo.conf");
    std::ofstream file(out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("listen", 0) == 0)
        continue;
      for (const char* key : {"interface ", "market ", "extdata "}) {
        if (line.rfind(key, 0) == 0) {
          const std::string rest = line.substr(std::strlen(key));
          const auto blank = rest.find(' ');
          const std::string name =
              std::string(key) == "extdata " ? rest.substr(0, blank) + " " : "";
          const std::string file2 = std::string(key) == "extdata " ? rest.substr(blank + 1) : rest;
          line = key;
          line += name;
          line += data;
          line += '/';
          line += file2;
        }
      }
      file << line << "\n";
    }
    return out;
  }();
  return kPath;
}

// A new-mode (USERID given) parameter string for a running exchange, without any say about
// the channel: the library then refuses to send the password unless the channel is
// encrypted.
inline std::string ChannelParams(const tt_test::ExchangeSim& sim, const std::string& folder,
                                 const std::string& extra = {}, const std::string& user = "MU0001",
                                 const std::string& password = "demo1") {
  return "HOST=127.0.0.1:" + std::to_string(sim.Port()) + "\r\nSERVER=EXSIM\r\nUSERID=" + user +
         "\r\nPASSWORD=" + password + "\r\nInterface=IFCBroker_CUR\r\nLOGFOLDER=" + folder +
         "\r\nLOGGING=4,2\r\n" + extra;
}

// New-mode and old-mode parameter strings for sessions that run over the plain channel of
// the local exchange on purpose (the new mode's logon says so explicitly).
inline std::string NewModeParams(const tt_test::ExchangeSim& sim, const std::string& folder,
                                 const std::string& extra = {}, const std::string& user = "MU0001",
                                 const std::string& password = "demo1") {
  return ChannelParams(sim, folder, "Encrypt.AllowPlainLogon=1\r\n" + extra, user, password);
}

// The same parameters with another LOGGING line in place of the one above.
inline std::string WithLogging(std::string params, const std::string& logging) {
  const std::size_t at = params.find("LOGGING=4,2\r\n");
  if (at != std::string::npos)
    params.replace(at, 11, "LOGGING=" + logging);
  return params;
}

inline std::string OldModeParams(const tt_test::ExchangeSim& sim, const std::string& folder,
                                 const std::string& extra = {}) {
  return "HOST=127.0.0.1\r\nSERVICE=" + std::to_string(sim.Port()) +
         "\r\nSERVER=EXSIM\r\nLOGFOLDER=" + folder + "\r\nLOGGING=4,2\r\n" + extra;
}

} // namespace jxt_test
