// The local exchange's request parser as a client meets it: a whole connection's bytes
// (logon, set-up steps, table requests, refreshes, transactions, snapshots, in either
// protocol mode) sent to a real server on 127.0.0.1, which reads, decodes, dispatches and
// answers them until the client closes its side.
//
// Input: one selector byte, then the bytes the client sends. Selector bit 0 picks the
// currency market of both engines (fx.conf) instead of the demo market; with it, bit 1 the
// clearing engine's listener instead of the trading engine's.

#include "fuzz/FuzzSupport.h"

#include "tools/exchange-sim/SimConfig.h"
#include "tools/exchange-sim/SimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

using namespace exsim;

namespace {

// The market and its orders change with the transactions of every input: a fresh server
// now and then keeps the state (and the memory it holds) from growing through a long run.
constexpr int kInputsPerServer = 500;

// The server's last log lines, printed when a connection does not end.
std::mutex gLogGuard;
std::deque<std::string> gLog;

void KeepLog(const std::string& line) {
  std::lock_guard lock(gLogGuard);
  gLog.push_back(line);
  if (gLog.size() > 40)
    gLog.pop_front();
}

[[noreturn]] void FailWithLog(const char* what) {
  {
    std::lock_guard lock(gLogGuard);
    for (const std::string& line : gLog)
      std::fprintf(stderr, "server: %s\n", line.c_str());
  }
  fuzz::Fail(what);
}

std::unique_ptr<Server> StartServer(bool fx) {
  Config config =
      LoadConfig(fx ? EXCHANGE_SIM_DATA_DIR "/fx.conf" : EXCHANGE_SIM_DATA_DIR "/demo.conf");
  config.listeners.resize(fx ? 2 : 1);
  for (ListenerConfig& l : config.listeners) {
    l.host = "127.0.0.1";
    l.port = 0;
  }
  config.faults.clear();
  auto server = std::make_unique<Server>(std::move(config));
  server->SetLog(KeepLog);
  server->Start();
  return server;
}

// poll() that goes on after a signal: libFuzzer's timer interrupts system calls every second.
int PollFor(int fd, short events, int timeoutMs) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int rc = poll(&p, 1, timeoutMs);
    if (rc >= 0 || errno != EINTR)
      return rc;
  }
}

// Sends the bytes, closes the sending side and reads every answer until the server closes
// the connection, so that the session has finished with the input on return.
void Converse(uint16_t port, const char* data, size_t size) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  fuzz::Expect(fd >= 0, "no socket");
  // Each connection from another loopback address (127.1.0.1 onwards; all of 127/8 is
  // loopback), so that no address runs out of ports held by connections in TIME_WAIT.
  static uint32_t connections = 0;
  const uint32_t n = connections++ % (254u * 256u * 254u);
  const uint32_t second = 1 + n / (256 * 254), third = n / 254 % 256, fourth = 1 + n % 254;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(0x7F000000u | second << 16 | third << 8 | fourth);
  fuzz::Expect(bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0,
               "cannot bind a loopback source address");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Interrupted, the connection is still being made: wait for it and take its result.
    int error = errno;
    if (error == EINTR && PollFor(fd, POLLOUT, 5000) > 0) {
      socklen_t length = sizeof error;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error != 0 && error != EINTR) {
      errno = error;
      std::perror("connect");
      fuzz::Fail("cannot connect to the local exchange");
    }
  }
  size_t sent = 0;
  char sink[65536];
  while (sent < size) {
    if (PollFor(fd, POLLOUT | POLLIN, 5000) <= 0)
      break;
    const ssize_t put = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      sent += size_t(put);
      continue;
    }
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (recv(fd, sink, sizeof sink, MSG_DONTWAIT) == 0)
        break;
      continue;
    }
    break;
  }
  shutdown(fd, SHUT_WR);
  // A session that stays silent for 20 seconds is stuck; the server's last log lines say
  // where.
  for (;;) {
    if (PollFor(fd, POLLIN, 20000) <= 0)
      FailWithLog("the local exchange did not close a finished connection");
    const ssize_t got = recv(fd, sink, sizeof sink, 0);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
  }
  close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Server> servers[2];
  static int inputs[2] = {0, 0};
  const fuzz::TInput input(data, size);
  const bool fx = (input.Selector & 1) != 0;
  std::unique_ptr<Server>& server = servers[fx ? 1 : 0];
  if (!server || ++inputs[fx ? 1 : 0] % kInputsPerServer == 0) {
    if (server)
      server->Stop();
    server = StartServer(fx);
  }
  const size_t listener = fx && (input.Selector & 2) != 0 ? 1 : 0;
  Converse(server->Listeners().at(listener).port, input.Data, input.Size);
  return 0;
}
