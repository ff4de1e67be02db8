#pragma once
// The access server: listeners on loopback addresses, one thread per connection, the
// request dispatch of both protocol modes over the market, and scripted faults.

#include "tools/exchange-sim/SimConfig.h"
#include "tools/exchange-sim/SimGost.h"
#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimTls.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace exsim {

struct BoundListener {
  std::string host;
  uint16_t port = 0;
};

class Server {
 public:
  explicit Server(Config config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds every listener (port 0 takes a free port) and starts serving; throws when a
  // listener cannot be bound.
  void Start();
  // Closes the listeners and every connection and waits for their threads.
  void Stop();
  const std::vector<BoundListener>& Listeners() const { return bound_; }

  // A control line: "fault ...", "clear-faults" or "ping". Returns "ok" or "error: ...".
  std::string Command(const std::string& line);
  void AddFault(const Fault& fault);

  // Log lines go here; none when unset.
  void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  Market& GetMarket() { return *market_; }
  const Config& GetConfig() const { return config_; }

 private:
  friend class Connection;
  struct ArmedFault {
    Fault fault;
    uint64_t base = 0; // requests of the type seen before the fault was added
  };
  struct Worker {
    std::thread thread;
    int fd = -1;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void AcceptLoop();
  void Serve(int fd, size_t listenerIndex);
  // Counts a request of `type` and returns the fault that applies to it, if any.
  bool TakeFault(uint32_t type, Fault& fault);
  void Log(const std::string& line);
  void ReapWorkers(bool all);

  Config config_;
  std::unique_ptr<Market> market_;
  std::unique_ptr<TlsContext> tls_;   // none: set-up steps that carry data are refused
  std::unique_ptr<GostContext> gost_; // none: certificate exchanges and signed requests are refused
  std::vector<BoundListener> bound_;
  std::vector<int> listenFds_;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex workersMutex_;
  std::vector<Worker> workers_;
  std::mutex faultsMutex_;
  std::vector<ArmedFault> faults_;
  std::map<uint32_t, uint64_t> requestCounts_;
  std::mutex usersMutex_;
  std::mutex logMutex_;
  std::function<void(const std::string&)> log_;
  std::atomic<int> connectionCount_{0};
  // Logged-on sessions per listener: what a balance probe reports beside the configured
  // client count.
  std::unique_ptr<std::atomic<int>[]> loggedOn_;
  std::map<std::string, std::string> extDataBytes_;
  // The last transaction of each client (user and CONNECTID) by sequence number: a resend
  // after a reconnect gets the stored answer instead of running twice.
  std::map<std::string, std::pair<uint32_t, std::pair<uint32_t, std::string>>> lastTransaction_;

  friend struct Session;
};

} // namespace exsim
