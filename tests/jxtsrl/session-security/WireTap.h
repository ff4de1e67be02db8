#pragma once
// A loopback relay for session tests that keeps every byte it passes on, to see what travels
// on the wire between the library and the local exchange.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace jxt_test {

// Listens on 127.0.0.1 (Port()) and relays every connection to 127.0.0.1:`target`.
class WireTap {
 public:
  explicit WireTap(uint16_t target) : fTarget(target) {
    fListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fListen, 8) != 0)
      throw std::runtime_error("cannot listen");
    socklen_t len = sizeof address;
    ::getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &len);
    fPort = ntohs(address.sin_port);
    fAcceptor = std::thread([this] { Accept(); });
  }
  ~WireTap() {
    ::shutdown(fListen, SHUT_RDWR);
    ::close(fListen);
    fAcceptor.join(); // no connection is added from here on
    // The copiers take the lock to record what they pass on: join them without it.
    for (int fd : fFds)
      ::shutdown(fd, SHUT_RDWR);
    for (std::thread& t : fCopiers)
      t.join();
    for (int fd : fFds)
      ::close(fd);
  }
  uint16_t Port() const { return fPort; }
  std::string Sent() {
    std::lock_guard lock(fGuard);
    return fSent;
  }
  std::string Received() {
    std::lock_guard lock(fGuard);
    return fReceived;
  }

 private:
  void Accept() {
    for (;;) {
      const int client = ::accept(fListen, nullptr, nullptr);
      if (client < 0)
        return;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(fTarget);
      if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        continue;
      }
      std::lock_guard lock(fGuard);
      fFds.push_back(client);
      fFds.push_back(server);
      fCopiers.emplace_back([this, client, server] { Copy(client, server, fSent); });
      fCopiers.emplace_back([this, client, server] { Copy(server, client, fReceived); });
    }
  }
  void Copy(int from, int to, std::string& record) {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
      if (n <= 0)
        break;
      {
        std::lock_guard lock(fGuard);
        record.append(buffer, std::size_t(n));
      }
      if (::send(to, buffer, std::size_t(n), MSG_NOSIGNAL) != n)
        break;
    }
    ::shutdown(to, SHUT_WR);
  }

  uint16_t fTarget;
  uint16_t fPort = 0;
  int fListen = -1;
  std::thread fAcceptor;
  std::mutex fGuard;
  std::vector<int> fFds;
  std::vector<std::thread> fCopiers;
  std::string fSent, fReceived;
};

} // namespace jxt_test
