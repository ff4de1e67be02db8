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
  explicit WireTap(uint16_t target) : target_(target) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 8) != 0)
      throw std::runtime_error("cannot listen");
    socklen_t len = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &len);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~WireTap() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    acceptor_.join(); // no connection is added from here on
    // The copiers take the lock to record what they pass on: join them without it.
    for (int fd : fds_)
      ::shutdown(fd, SHUT_RDWR);
    for (std::thread& t : copiers_)
      t.join();
    for (int fd : fds_)
      ::close(fd);
  }
  uint16_t Port() const { return port_; }
  std::string Sent() {
    std::lock_guard lock(guard_);
    return sent_;
  }
  std::string Received() {
    std::lock_guard lock(guard_);
    return received_;
  }

 private:
  void Accept() {
    for (;;) {
      const int client = ::accept(listen_, nullptr, nullptr);
      if (client < 0)
        return;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(target_);
      if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        continue;
      }
      std::lock_guard lock(guard_);
      fds_.push_back(client);
      fds_.push_back(server);
      copiers_.emplace_back([this, client, server] { Copy(client, server, sent_); });
      copiers_.emplace_back([this, client, server] { Copy(server, client, received_); });
    }
  }
  void Copy(int from, int to, std::string& record) {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
      if (n <= 0)
        break;
      {
        std::lock_guard lock(guard_);
        record.append(buffer, std::size_t(n));
      }
      if (::send(to, buffer, std::size_t(n), MSG_NOSIGNAL) != n)
        break;
    }
    ::shutdown(to, SHUT_WR);
  }

  uint16_t target_;
  uint16_t port_ = 0;
  int listen_ = -1;
  std::thread acceptor_;
  std::mutex guard_;
  std::vector<int> fds_;
  std::vector<std::thread> copiers_;
  std::string sent_, received_;
};

} // namespace jxt_test
