#pragma once
// Test fixture: runs the local exchange (the exchange-sim binary) on ephemeral loopback
// ports for one test, and scripts its faults while it runs.

#include <cstdint>
#include <string>
#include <vector>

namespace tt_test {

struct ExchangeSimOptions {
  // The base configuration; empty: the demo configuration of the local exchange.
  std::string config;
  // Further configuration lines (users, listeners, faults, options), applied after it.
  std::vector<std::string> extraConfig;
  // Listeners given on the command line, replacing those of the configuration; leave it
  // empty to use the configuration's own (for several listeners with load figures).
  std::vector<std::string> listen = {"127.0.0.1:0"};
};

class ExchangeSim {
public:
  explicit ExchangeSim(ExchangeSimOptions options = {});
  ~ExchangeSim();
  ExchangeSim(const ExchangeSim&) = delete;
  ExchangeSim& operator=(const ExchangeSim&) = delete;

  struct Listener {
    std::string host;
    uint16_t port = 0;
  };
  const std::vector<Listener>& Listeners() const { return listeners_; }
  uint16_t Port(size_t index = 0) const { return listeners_.at(index).port; }

  // Adds a fault: "TYPE CALL ACTION [ARG] [TEXT]", e.g. "6 1 drop-before" or
  // "1 2 reply 252 ERROR: closed"; calls count from the moment it is added.
  void Fault(const std::string& spec);
  void ClearFaults();

  // Stops the server with SIGTERM; returns its exit status (0 on a clean stop).
  int Stop();
  const std::string& LogPath() const { return logPath_; }
  // The folder of the local exchange's data files.
  static std::string DataDir();

private:
  std::string Command(const std::string& line);
  std::string ReadLine(int timeoutMs);

  int pid_ = -1;
  int toServer_ = -1, fromServer_ = -1;
  std::string dir_, logPath_, buffered_;
  std::vector<Listener> listeners_;
};

} // namespace tt_test
