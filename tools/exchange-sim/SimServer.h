#pragma once
// The access server: listeners on loopback addresses, one thread per connection, the
// request dispatch of both protocol modes over the market, and scripted faults.

#include "tools/exchange-sim/SimConfig.h"
#include "tools/exchange-sim/SimGost.h"
#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimTls.h"

#include <atomic>
#include <condition_variable>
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
  const std::vector<BoundListener>& Listeners() const { return fBound; }

  // A control line: "fault ...", "clear-faults", "stream RATE" or "ping". Returns "ok" or
  // "error: ...".
  std::string Command(const std::string& line);
  void AddFault(const Fault& fault);

  // Log lines go here; none when unset.
  void SetLog(std::function<void(const std::string&)> log) { fLog = std::move(log); }

  Market& GetMarket() { return *fMarket; }
  const Config& GetConfig() const { return fConfig; }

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
  void StreamLoop();

  Config fConfig;
  std::unique_ptr<Market> fMarket;
  std::unique_ptr<TlsContext> fTls;   // none: set-up steps that carry data are refused
  std::unique_ptr<GostContext> fGost; // none: certificate exchanges and signed requests are refused
  std::vector<BoundListener> fBound;
  std::vector<int> fListenFds;
  int fWakeRead = -1, fWakeWrite = -1;
  std::atomic<bool> fStopping{false};
  std::thread fAcceptThread;
  std::mutex fWorkersMutex;
  std::vector<Worker> fWorkers;
  std::mutex fFaultsMutex;
  std::vector<ArmedFault> fFaults;
  std::map<uint32_t, uint64_t> fRequestCounts;
  std::mutex fUsersMutex;
  std::mutex fLogMutex;
  std::function<void(const std::string&)> fLog;
  std::atomic<int> fConnectionCount{0};
  // The engine each listener serves.
  std::vector<size_t> fListenerEngines;
  // The stream of other traders' orders: its rate in orders per second (0: paused).
  std::atomic<double> fStreamRate{0};
  User* fStreamUser = nullptr;
  std::thread fStreamThread;
  std::mutex fStreamMutex;
  std::condition_variable fStreamWake;
  // Logged-on sessions per listener: what a balance probe reports beside the configured
  // client count.
  std::unique_ptr<std::atomic<int>[]> fLoggedOn;
  std::map<std::string, std::string> fExtDataBytes;
  // The last transaction of each client (user and CONNECTID) by sequence number: a resend
  // after a reconnect gets the stored answer instead of running twice.
  std::map<std::string, std::pair<uint32_t, std::pair<uint32_t, std::string>>> fLastTransaction;

  friend struct Session;
};

} // namespace exsim
