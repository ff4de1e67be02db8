/*
 * Wraps the POSIX socket calls and builds on them a buffered TCP socket, a UDP socket and a TCP
 * server with one thread per client. The thin Socket... functions report failure as -1 with errno
 * set, and the classes turn that into ESocketError through Check and RaiseSocketError. TCP reads
 * go through ReadWrite, which does the waiting and the timeouts, and small ones also pass through
 * a read-ahead buffer. The server thread accepts connections, lists each client before starting
 * it, and later joins and frees the clients that moved themselves to the dying list. Two locks
 * divide the server's state: fSocketGuard covers the listener and its port, fGuard the client
 * lists.
 */
#include "jxtsrl/ZSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace jxtsrl {

namespace {

// Milliseconds from the steady clock, so that a change of the wall clock cannot stretch or cut
// short a running timeout.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// `format` must hold at most two %s and no other conversion. With a single %s the second string is
// ignored, and text beyond 511 characters is cut off.
std::string Quoted(const char* format, const std::string& a, const std::string& b = {}) {
  char text[512];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

std::string WithMs(const char* format, int ms) {
  char text[128];
  std::snprintf(text, sizeof text, format, ms);
  return text;
}

// Resolves a host name to its IPv4 addresses (thread-safe, unlike gethostbyname).
std::vector<in_addr> Resolve(const std::string& host) {
  addrinfo hints{};
  // Asking for IPv4 only is what makes the cast to sockaddr_in below valid; asking for one socket
  // type keeps each address from being listed once per type.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int result = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (result != 0) {
    // EAI_SYSTEM means that the real cause is in errno. Other results are codes of getaddrinfo
    // itself, whose text comes from gai_strerror and not from strerror.
    const int code = result == EAI_SYSTEM ? errno : result;
    throw ESocketError(
        "Socket error " + std::to_string(code) + " (" + SocketErrorCode(code) + "): '" +
            (result == EAI_SYSTEM ? SocketErrorMessage(code) : gai_strerror(result)) + "' in " +
            Quoted("gethostbyname('%s')", host),
        code);
  }
  std::vector<in_addr> addresses;
  for (addrinfo* a = list; a; a = a->ai_next)
    addresses.push_back(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
  freeaddrinfo(list);
  return addresses;
}

// Raises instead of returning -1, so callers can store the result without testing it.
int NewTcpSocket() {
  return CheckSocket(SocketSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP), "socket");
}

} // namespace

// SOCK_CLOEXEC is set in the same call that makes the descriptor, so no other thread can start a
// program that inherits it in between.
int SocketSocket(int family, int type, int protocol) {
  return ::socket(family, type | SOCK_CLOEXEC, protocol);
}
int SocketConnect(int fd, const sockaddr* addr, socklen_t len) {
  return ::connect(fd, addr, len);
}
int SocketBind(int fd, const sockaddr* addr, socklen_t len) {
  return ::bind(fd, addr, len);
}
// An accepted descriptor does not take over the listener's close-on-exec flag, so accept4 sets it
// anew.
int SocketAccept(int fd, sockaddr* addr, socklen_t* len) {
  return ::accept4(fd, addr, len, SOCK_CLOEXEC);
}
int SocketListen(int fd, int backlog) {
  return ::listen(fd, backlog);
}
int SocketShutdown(int fd, int how) {
  return ::shutdown(fd, how);
}
int SocketClose(int fd) {
  return ::close(fd);
}
ssize_t SocketRecv(int fd, void* buf, std::size_t count, int flags) {
  return ::recv(fd, buf, count, flags);
}
// A peer that has gone must not kill the process with SIGPIPE.
ssize_t SocketSend(int fd, const void* buf, std::size_t count, int flags) {
  return ::send(fd, buf, count, flags | MSG_NOSIGNAL);
}
ssize_t SocketSendTo(int fd, const void* buf, std::size_t count, int flags, const sockaddr* to,
                     socklen_t len) {
  return ::sendto(fd, buf, count, flags | MSG_NOSIGNAL, to, len);
}
ssize_t SocketRecvFrom(int fd, void* buf, std::size_t count, int flags, sockaddr* from,
                       socklen_t* len) {
  return ::recvfrom(fd, buf, count, flags, from, len);
}

// Gives poll's result: positive when ready, 0 on timeout, negative with errno on failure.
// `revents` is written only in the first case. An interrupted wait resumes with the time left:
// 1000 ms interrupted after 300 ms goes on with 700.
int SocketPoll(int fd, short events, int timeoutMs, short* revents) {
  pollfd p{fd, events, 0};
  const int64_t deadline = SteadyMs() + timeoutMs;
  for (;;) {
    const int result = ::poll(&p, 1, timeoutMs);
    if (result < 0 && errno == EINTR) {
      // A negative timeout waits without limit and must stay negative; computed from the deadline,
      // it would become 0 and end the wait at once.
      if (timeoutMs >= 0)
        timeoutMs = int(std::max<int64_t>(0, deadline - SteadyMs()));
      continue;
    }
    if (result > 0 && revents)
      *revents = p.revents;
    return result;
  }
}

int SocketSetOpt(int fd, int level, int option, const void* value, socklen_t length) {
  return ::setsockopt(fd, level, option, value, length);
}

// The current flags are read first so that only O_NONBLOCK changes and the other status flags
// survive.
int SocketBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0)
    return -1;
  return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

int GetSocketError() {
  return errno;
}
void SetSocketError(int code) {
  errno = code;
}

std::string SocketErrorCode(int code) {
  return std::to_string(code);
}

std::string SocketErrorMessage(int code) {
  char buffer[256];
  // The returned pointer is the text, not `buffer`: this form of strerror_r may return a fixed
  // string and leave the buffer untouched.
  return strerror_r(code, buffer, sizeof buffer);
}

std::string TrimmedSysErrorMessage(int code) {
  return SocketErrorMessage(code);
}

// Never returns, which IpPort relies on by ending with this call. A refused connection on Linux
// reads: Socket error 111 (111): 'Connection refused' in connect('host', '80'). The code also
// travels in the exception, so that handlers can tell errors apart.
void RaiseSocketError(int code, const std::string& where) {
  throw ESocketError("Socket error " + std::to_string(code) + " (" + SocketErrorCode(code) +
                         "): '" + SocketErrorMessage(code) + "' in " + where,
                     code);
}

// Only -1 counts as failure. Any other result passes through, so a call can be checked and its
// descriptor stored in one expression.
int Check(int result, const std::string& where) {
  if (result == -1)
    RaiseSocketError(errno, where);
  return result;
}

int CheckSocket(int result, const std::string& where) {
  return Check(result, where);
}

// The port comes back in network byte order, ready for sin_port. Numbers from 1 to 65535 are taken
// as they are; other text is looked up as a service name for `protocol`.
uint16_t IpPort(const std::string& port, const char* protocol) {
  const int32_t number = EStrToIntPChar(port.data(), int(port.size()), 0);
  if (number > 0 && number <= 65535)
    return htons(uint16_t(number));
  // Port 0, which lets the system choose a port, is accepted only when spelled with zeros, such as
  // "0" or "000". Other text whose number is 0 goes on to the service lookup.
  if (number == 0 && !port.empty() && port.find_first_not_of('0') == std::string::npos)
    return 0;
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  // The lookup returns 0 even when the name is unknown and then leaves `found` null, so both are
  // tested. s_port is in network order already and must not go through htons again.
  if (getservbyname_r(port.c_str(), protocol, &entry, buffer, sizeof buffer, &found) == 0 && found)
    return uint16_t(found->s_port);
  RaiseSocketError(errno ? errno : ENOENT, Quoted("getservbyname('%s', '%s')", port, protocol));
}

// An empty `addr` makes a listening socket on all interfaces; otherwise the addresses are tried in
// turn until one connects. `maxConnectTime` applies to each address separately: with 5000 ms and
// three silent addresses the constructor can take about 15 seconds.
TZSocket::TZSocket(const std::string& addr, const std::string& port, bool resolveNumericIp,
                   int maxConnectTime) {
  fSockAddr.sin_family = AF_INET;
  fSockAddr.sin_port = IpPort(port, "tcp");
  if (addr.empty()) {
    fSocket = NewTcpSocket();
    // Lets the port be bound again while old connections on it are still in TIME_WAIT, as after a
    // quick restart.
    const int yes = 1;
    SocketSetOpt(fSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    fSockAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    try {
      Check(SocketBind(fSocket, reinterpret_cast<sockaddr*>(&fSockAddr), sizeof fSockAddr),
            Quoted("bind('%s')", port));
      Check(SocketListen(fSocket, 5), "listen");
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the descriptor has
      // to be closed here.
      SocketClose(fSocket);
      throw;
    }
    // Reads the bound address back: when port 0 was asked for, this is where the number picked by
    // the system gets into fSockAddr, from which ServerPort reports it.
    socklen_t len = sizeof fSockAddr;
    ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&fSockAddr), &len);
    return;
  }
  std::vector<in_addr> addresses;
  in_addr numeric{};
  if (inet_pton(AF_INET, addr.c_str(), &numeric) == 1) {
    addresses.push_back(numeric);
    // RemoteHostName looks up the address in fSockAddr, so it must be filled in before that call.
    // The name found is kept for later calls.
    fSockAddr.sin_addr = numeric;
    if (resolveNumericIp)
      RemoteHostName();
  } else {
    addresses = Resolve(addr);
  }
  // A descriptor whose connect failed is in an unspecified state: each address gets a
  // new one.
  int error = EADDRNOTAVAIL;
  for (const in_addr& address : addresses) {
    fSockAddr.sin_addr = address;
    fSocket = NewTcpSocket();
    if (Connect(maxConnectTime) != -1)
      return;
    // Saved before SocketClose, which may change errno. After the loop the error of the last
    // address tried is reported, or EADDRNOTAVAIL if there was none to try.
    error = errno;
    SocketClose(fSocket);
    fSocket = -1;
  }
  RaiseSocketError(error, Quoted("connect('%s', '%s')", addr, port));
}

// Takes over the descriptor: the new object's destructor shuts it down and closes it.
std::unique_ptr<TZSocket> TZSocket::CreateConnected(int socket, const sockaddr_in& addr,
                                                    int timeout) {
  std::unique_ptr<TZSocket> result(new TZSocket());
  result->fSocket = socket;
  result->fSockAddr = addr;
  result->fTimeout = timeout;
  return result;
}

TZSocket::~TZSocket() {
  if (fSocket != -1) {
    // Shutdown ends the connection itself, even if another descriptor still refers to it; close
    // alone would only give up this one.
    SocketShutdown(fSocket, SHUT_RDWR);
    SocketClose(fSocket);
  }
  if (fWakeupSocket != -1)
    SocketClose(fWakeupSocket);
}

// Returns -1 with errno set on failure. A limit of 0 makes a plain blocking connect. Otherwise the
// socket is non-blocking for the attempt, so that the wait can be bounded by poll, and is set back
// to blocking on success. After a failure it may still be non-blocking.
int TZSocket::Connect(int maxConnectTime) {
  const sockaddr* addr = reinterpret_cast<const sockaddr*>(&fSockAddr);
  if (maxConnectTime == 0)
    return SocketConnect(fSocket, addr, sizeof fSockAddr);
  if (SocketBlocking(fSocket, false) == -1)
    return -1;
  if (SocketConnect(fSocket, addr, sizeof fSockAddr) == 0)
    return SocketBlocking(fSocket, true);
  // EINPROGRESS is the normal answer of a non-blocking connect that has begun; anything else is a
  // real failure.
  if (errno != EINPROGRESS)
    return -1;
  short revents = 0;
  const int ready = SocketPoll(fSocket, POLLOUT, maxConnectTime, &revents);
  if (ready < 0)
    return -1;
  if (ready == 0) {
    // A poll that times out sets no errno, but callers take the reason from there.
    errno = ETIMEDOUT;
    return -1;
  }
  // Writable only says the attempt is over; SO_ERROR says how it ended.
  int error = 0;
  socklen_t len = sizeof error;
  if (::getsockopt(fSocket, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
    return -1;
  if (error != 0) {
    errno = error;
    return -1;
  }
  return SocketBlocking(fSocket, true);
}

namespace {

// The read-ahead buffer: a refresh reply of a few tens of KiB comes in one receive, and
// larger reads go straight into the caller's memory.
constexpr std::size_t kReadAheadSize = 32 * 1024;

} // namespace

// Moves up to `count` bytes and returns how many were moved. Nonzero `flags` end the call after
// the first transfer; with 0 it goes on until `count` is reached or the peer closes. Timeouts and
// errors raise, even after part of the data has moved. `start` matters only with
// WholeIOCallTimeout.
int64_t TZSocket::ReadWrite(void* buffer, int64_t count, bool doRead, int flags, int64_t start) {
  char* p = static_cast<char*>(buffer);
  int64_t total = 0;
  const char* waitText = doRead ? "select(recv). Can't read data within %d ms"
                                : "select(send). Can't write data within %d ms";
  // A send is tried at once and waits only when the socket's buffer is full: that is rare,
  // and a wait before every send doubles the system calls of a request.
  bool tryFirst = !doRead;
  while (total < count) {
    if (!tryFirst) {
      int wait = fTimeout;
      // Without WholeIOCallTimeout every wait gets the full fTimeout, so slow but steady data can
      // take longer in total. With it, the time since `start` is taken off: 5000 ms allowed and
      // 2000 ms gone leaves 3000.
      if (WholeIOCallTimeout && fTimeout >= 0)
        wait = int(std::max<int64_t>(0, fTimeout - (SteadyMs() - start)));
      const int ready = SocketPoll(fSocket, doRead ? POLLIN : POLLOUT, wait);
      if (ready < 0)
        RaiseSocketError(errno, WithMs(waitText, fTimeout));
      if (ready == 0)
        RaiseSocketError(ETIMEDOUT, WithMs(waitText, fTimeout));
    }
    ssize_t moved;
    do
      moved = doRead ? SocketRecv(fSocket, p, std::size_t(count - total), flags)
                     : SocketSend(fSocket, p, std::size_t(count - total),
                                  flags | (tryFirst ? MSG_DONTWAIT : 0));
    while (moved < 0 && errno == EINTR);
    // Would block: a send tried first waits now; a receive woke without data (spuriously)
    // and waits again.
    if (moved < 0 && (tryFirst || doRead) && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      tryFirst = false;
      continue;
    }
    // Only the first send skips the wait. After a partial send the buffer is probably full, so the
    // next round polls.
    tryFirst = false;
    if (moved < 0)
      RaiseSocketError(errno, doRead ? "recv" : "send");
    total += moved;
    p += moved;
    // A receive of 0 bytes means that the peer has closed its side. With flags set, the caller
    // wants whatever one call delivers.
    if (moved == 0 || flags != 0)
      break;
  }
  return total;
}

// Never touches the socket. Unread bytes lie from fAheadBegin up to fAheadEnd: with 100 there,
// taking 40 moves the beginning to 40 and leaves 60. Once empty, both positions go back to 0.
std::size_t TZSocket::TakeAhead(void* buffer, std::size_t count) {
  const std::size_t n = std::min(count, Ahead());
  if (n > 0) {
    std::memcpy(buffer, fAhead.data() + fAheadBegin, n);
    fAheadBegin += n;
    if (fAheadBegin == fAheadEnd)
      fAheadBegin = fAheadEnd = 0;
  }
  return n;
}

// Call only when nothing is left ahead, since the new data overwrite the buffer from its start. It
// waits for data and then takes what one receive gives. False means that the peer has closed; a
// timeout raises. The buffer is allocated on the first read, so sockets that never read do without
// it.
bool TZSocket::FillAhead(int64_t start) {
  if (fAhead.empty())
    fAhead.resize(kReadAheadSize);
  const int64_t got = ReadWrite(fAhead.data(), int64_t(fAhead.size()), true, MSG_DONTWAIT, start);
  fAheadBegin = 0;
  fAheadEnd = std::size_t(got);
  return got > 0;
}

// Returns fewer than `count` bytes only when the peer closes first. `start` is taken once, so with
// WholeIOCallTimeout all refills share one limit.
int64_t TZSocket::Read(void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  const int64_t start = SteadyMs();
  char* p = static_cast<char*>(buffer);
  int64_t total = int64_t(TakeAhead(p, std::size_t(count)));
  while (total < count) {
    const int64_t rest = count - total;
    // The buffer is empty whenever this loop runs, because TakeAhead has given less than was
    // asked; reading past it therefore keeps the bytes in order. For example, 50000 bytes wanted
    // with 1000 ahead leave 49000, which go directly.
    if (rest >= int64_t(kReadAheadSize)) {
      // Too large to pass through the buffer: straight into the caller's memory.
      total += ReadWrite(p + total, rest, true, 0, start);
      break;
    }
    if (!FillAhead(start))
      break;
    total += int64_t(TakeAhead(p + total, std::size_t(rest)));
  }
  return total;
}

int64_t TZSocket::Write(const void* buffer, int64_t count) {
  // The const_cast is for the shared signature only: when sending, ReadWrite does not write to the
  // buffer.
  return count > 0 ? ReadWrite(const_cast<void*>(buffer), count, false, 0, SteadyMs()) : 0;
}

// Waits only when nothing is ahead and may return fewer bytes than asked for. The bytes stay in
// the buffer for the next Read; 0 means that the peer has closed.
int64_t TZSocket::Peek(void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  if (Ahead() == 0 && !FillAhead(SteadyMs()))
    return 0;
  const std::size_t n = std::min(std::size_t(count), Ahead());
  std::memcpy(buffer, fAhead.data() + fAheadBegin, n);
  return int64_t(n);
}

int64_t TZSocket::Seek(int64_t, int) {
  throw ESocketError("TZSocket does not support Seek method");
}

void TZSocket::WriteMsg(const void* header, std::size_t headerLen, const void* data,
                        std::size_t dataLen) {
  // Gathers both blocks in one system call without copying them together. An iovec has no const
  // pointers, but sendmsg only reads through them.
  iovec blocks[2] = {{const_cast<void*>(header), headerLen}, {const_cast<void*>(data), dataLen}};
  msghdr message{};
  message.msg_iov = blocks;
  message.msg_iovlen = 2;
  if (::sendmsg(fSocket, &message, MSG_NOSIGNAL) == -1)
    RaiseSocketError(errno, "sendmsg");
}

// On success fReadCount holds what can be read without waiting: 200 bytes ahead and 1000 in the
// system give 1200. On a connected socket, true with a count of 0 is the sign of a closed peer. A
// timeout leaves fReadCount as it was.
bool TZSocket::ReadyToRead(int timeout) {
  const int ready = Ahead() > 0 ? 1 : SocketPoll(fSocket, POLLIN, timeout);
  if (ready < 0)
    RaiseSocketError(errno, WithMs("select(recv). Can't read data within %d ms", timeout));
  if (ready == 0)
    return false;
  int waiting = 0;
  if (::ioctl(fSocket, FIONREAD, &waiting) == -1)
    RaiseSocketError(errno, "ioctlsocket");
  fReadCount = uint32_t(Ahead() + std::size_t(waiting));
  return true;
}

// True when data, a close or an error is waiting; false on timeout and also on a wake-up, so the
// caller must tell these two apart by its own state.
bool TZSocket::ReadSelect(int timeout, bool wakeable) {
  pollfd fds[2] = {{fSocket, POLLIN, 0}, {-1, POLLIN, 0}};
  // What was read ahead is waiting already; a pending wake-up still wins below.
  if (Ahead() > 0)
    timeout = 0;
  if (wakeable) {
    // The flag is tested and the eventfd created under one lock. A Wakeup from another thread thus
    // comes either before, and is seen in the flag, or after, and finds a descriptor to signal;
    // none falls in between.
    std::lock_guard lock(fWakeupGuard);
    if (fAwakened) {
      // The wake-up is used up here: its signal must not end the next wait too.
      fAwakened = false;
      if (fWakeupSocket != -1) {
        uint64_t drained = 0;
        [[maybe_unused]] const ssize_t n = ::read(fWakeupSocket, &drained, sizeof drained);
      }
      return false;
    }
    if (fWakeupSocket == -1)
      fWakeupSocket = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // poll watches its own copy of the descriptor outside the lock, so Wakeup is free to take the
    // lock and write while this thread waits.
    fds[1].fd = fWakeupSocket;
  }
  int ready;
  do
    ready = ::poll(fds, wakeable ? 2 : 1, timeout);
  while (ready < 0 && errno == EINTR);
  if (ready < 0)
    RaiseSocketError(errno, WithMs("select(recv). Can't read data within %d ms", timeout));
  if (wakeable && (fds[1].revents & POLLIN)) {
    std::lock_guard lock(fWakeupGuard);
    // Reading an eventfd resets its counter to 0, so several wake-ups before this point end one
    // wait, not several.
    uint64_t drained = 0;
    [[maybe_unused]] const ssize_t n = ::read(fWakeupSocket, &drained, sizeof drained);
    fAwakened = false;
    return false;
  }
  // Hang-ups and errors count as readable, so that the caller's next read runs into them instead
  // of waiting on.
  return Ahead() > 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Meant for another thread than the one waiting. With nobody waiting, the flag is kept and makes
// the next wakeable ReadSelect return false at once.
void TZSocket::Wakeup() {
  std::lock_guard lock(fWakeupGuard);
  fAwakened = true;
  if (fWakeupSocket != -1) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fWakeupSocket, &one, sizeof one);
  }
}

// Peeks first and then consumes only up to the line feed, so what follows stays for the next read.
// From "AB\r\nCD" the feed is at index 3, four bytes are taken, "AB" is returned and "CD" remains.
// One line end is removed, with or without '\r'. A close before the line feed raises, with the
// text so far in the message.
std::string TZSocket::Readln() {
  std::string result;
  for (;;) {
    char buffer[80];
    const int64_t peeked = Peek(buffer, sizeof buffer);
    int64_t take = peeked;
    const void* lf = peeked > 0 ? std::memchr(buffer, '\n', std::size_t(peeked)) : nullptr;
    if (lf)
      take = static_cast<const char*>(lf) - buffer + 1;
    const int64_t got = take > 0 ? Read(buffer, take) : 0;
    if (got == 0) {
      errno = ECONNABORTED;
      RaiseSocketError(ECONNABORTED, Quoted("TZSocket.Readln. (Result = '%s')", result));
    }
    result.append(buffer, std::size_t(got));
    if (lf && got == take)
      break;
  }
  if (!result.empty() && result.back() == '\n')
    result.pop_back();
  if (!result.empty() && result.back() == '\r')
    result.pop_back();
  return result;
}

void TZSocket::Writeln(const std::string& line) {
  // Joined first so that the line and its ending go out in one write.
  const std::string text = line + "\r\n";
  WriteBuffer(text.data(), int64_t(text.size()));
}

// Null means that no connection came in time; a negative timeout waits without limit. The new
// socket gets the listener's fTimeout.
std::unique_ptr<TZSocket> TZSocket::Accept(int timeout) {
  const int ready = SocketPoll(fSocket, POLLIN, timeout < 0 ? -1 : timeout);
  if (ready < 0)
    RaiseSocketError(errno, WithMs("select(recv). Can't read data within %d ms", timeout));
  if (ready == 0)
    return nullptr;
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  const int fd = SocketAccept(fSocket, reinterpret_cast<sockaddr*>(&peer), &len);
  if (fd == -1)
    RaiseSocketError(errno, "accept");
  return CreateConnected(fd, peer, fTimeout);
}

// The result is kept, so the possibly slow reverse lookup is done once. NI_NAMEREQD makes the
// lookup fail when the address has no name, and the dotted address is kept instead.
std::string TZSocket::RemoteHostName() {
  if (fRemoteHostName.empty()) {
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&fSockAddr), sizeof fSockAddr, host,
                    sizeof host, nullptr, 0, NI_NAMEREQD) == 0) {
      fRemoteHostName = host;
    } else {
      char dotted[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, &fSockAddr.sin_addr, dotted, sizeof dotted);
      fRemoteHostName = dotted;
    }
  }
  return fRemoteHostName;
}

void TZSocket::Abort() {
  if (fSocket != -1) {
    SocketShutdown(fSocket, SHUT_RDWR);
    SocketClose(fSocket);
  }
  DropHandle();
}

// Connects to the address left in fSockAddr, the one that answered the constructor, without
// resolving the name again.
void TZSocket::Reconnect(int maxConnectTime) {
  Abort();
  fSocket = NewTcpSocket();
  if (Connect(maxConnectTime) == -1)
    RaiseSocketError(errno, "Reconnect");
}

TZUdpSocket::TZUdpSocket(const std::string& port) {
  fSockAddr.sin_family = AF_INET;
  // Resolved before the socket is made, so a bad port raises with nothing to clean up. An empty
  // port leaves the choice to the system, and getsockname below reads it back.
  fSockAddr.sin_port = port.empty() ? 0 : IpPort(port, "udp");
  fSockAddr.sin_addr.s_addr = htonl(INADDR_ANY);
  fSocket = CheckSocket(SocketSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), "socket");
  try {
    // Without this option, sending to a broadcast address is refused.
    const int yes = 1;
    Check(SocketSetOpt(fSocket, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes),
          "setsockopt(SO_BROADCAST)");
    Check(SocketBind(fSocket, reinterpret_cast<sockaddr*>(&fSockAddr), sizeof fSockAddr),
          Quoted("bind('%s')", port));
  } catch (...) {
    SocketClose(fSocket);
    throw;
  }
  socklen_t len = sizeof fSockAddr;
  ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&fSockAddr), &len);
}

TZUdpSocket::~TZUdpSocket() {
  if (fSocket != -1)
    SocketClose(fSocket);
}

// Tries the addresses in turn and stops at the first send that the system accepts. Success says
// only that the datagram was handed over, not that it arrived.
int64_t TZUdpSocket::SendTo(const void* buffer, std::size_t count, const std::string& addr,
                            const std::string& port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = IpPort(port, "udp");
  std::vector<in_addr> addresses;
  in_addr numeric{};
  if (inet_pton(AF_INET, addr.c_str(), &numeric) == 1)
    addresses.push_back(numeric);
  else
    addresses = Resolve(addr);
  int error = EADDRNOTAVAIL;
  for (const in_addr& address : addresses) {
    to.sin_addr = address;
    const ssize_t sent =
        SocketSendTo(fSocket, buffer, count, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent != -1)
      return sent;
    error = errno;
  }
  RaiseSocketError(error, Quoted("sendto('%s', '%s')", addr, port));
}

// Takes an address in network byte order, so one filled in by RecvFrom can be passed straight back
// for a reply.
int64_t TZUdpSocket::SendToRaw(const void* buffer, std::size_t count, const sockaddr_in& addrTo) {
  const ssize_t sent = SocketSendTo(fSocket, buffer, count, 0,
                                    reinterpret_cast<const sockaddr*>(&addrTo), sizeof addrTo);
  if (sent == -1)
    RaiseSocketError(errno, Quoted("sendto('%s', '%s')", "sento", "raw"));
  return sent;
}

// Returns 0 on timeout, which looks the same as an empty datagram. A failed wait raises, but a
// failed receive comes back as -1 with errno set. A datagram longer than `count` is cut off.
int64_t TZUdpSocket::RecvFrom(void* buffer, std::size_t count, sockaddr_in& from) {
  for (;;) {
    const int ready = SocketPoll(fSocket, POLLIN, fTimeout);
    if (ready < 0)
      RaiseSocketError(errno, WithMs("select(recv). Can't read data within %d ms", fTimeout));
    if (ready == 0)
      return 0;
    socklen_t len = sizeof from;
    const ssize_t got =
        SocketRecvFrom(fSocket, buffer, count, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // Skipped as no failure of this receive; the wait starts again with the full fTimeout.
    if (got == -1 && errno == ECONNRESET)
      continue;
    return got;
  }
}

bool TZUdpSocket::ReadyToRead(int timeout) {
  const int ready = SocketPoll(fSocket, POLLIN, timeout);
  if (ready < 0)
    RaiseSocketError(errno, WithMs("select(recv). Can't read data within %d ms", timeout));
  if (ready == 0)
    return false;
  // For UDP, Linux gives the size of the next datagram here, not the total of all that wait.
  int waiting = 0;
  if (::ioctl(fSocket, FIONREAD, &waiting) == -1)
    RaiseSocketError(errno, "ioctlsocket");
  fReadCount = uint32_t(waiting);
  return true;
}

TZClientThread::TZClientThread(std::unique_ptr<TZSocket> client) : fSocket(std::move(client)) {}

TZClientThread::~TZClientThread() {
  // A std::thread destroyed while still joinable ends the process, so the thread is asked to stop
  // and joined first. A client must therefore not be destroyed on its own thread.
  Terminate();
  WaitFor();
}

// Kept apart from construction so that AddClient can enter the client in the server before its
// thread runs.
void TZClientThread::Start() {
  fThread = std::thread([this] { Execute(); });
}

void TZClientThread::WaitFor() {
  // Makes the call harmless for a thread that was never started or has been joined already.
  if (fThread.joinable())
    fThread.join();
}

uint32_t TZClientThread::SockAddr() const {
  return fSocket ? fSocket->SockAddr().sin_addr.s_addr : 0;
}

void TZClientThread::Execute() {
  // An exception leaving a thread function would end the process, so it is logged here, and the
  // finishing steps below run even after HandleClient has failed.
  try {
    HandleClient();
  } catch (const std::exception& e) {
    LogException(e, false);
  }
  // Finishing: leave the server's list, drop the connection, clean up.
  try {
    if (TZServerThread* server = fServer.load())
      server->DeleteClient(this);
    fSocket.reset();
    CleanupClient();
  } catch (const std::exception& e) {
    LogException(e, true);
  }
  // Comes last: the server may free this object once it reports that it has finished.
  fFinished = true;
}

// Opens no socket; the port is first bound in Execute, on the server thread.
TZServerThread::TZServerThread(const std::string& port, TClientFactory factory)
    : fZClientThreadClass(std::move(factory)), fPort(port) {}

TZServerThread::~TZServerThread() {
  Terminate();
  WaitFor();
  fNewSocket.reset();
  // Up to 600 rounds of 100 ms, about a minute, for clients to finish by themselves. DoTerminate
  // has asked them to at the end of the server thread.
  for (int waited = 0; waited < 60000; waited += 100) {
    FreeDyingClients();
    if (ClientCount() == 0 && DyingClientCount() == 0)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Clients still running are stopped and joined by their own destructors.
  std::vector<std::unique_ptr<TZClientThread>> clients;
  {
    // The lists are emptied under the lock, but the clients are destroyed after it is released.
    // Their destructors join threads that may be waiting for fGuard in DeleteClient, and holding
    // it would block both sides.
    std::lock_guard lock(fGuard);
    clients.swap(fClients);
    for (auto& client : fDyingClients)
      clients.push_back(std::move(client));
    fDyingClients.clear();
  }
  for (auto& client : clients)
    client->fServer = nullptr;
}

void TZServerThread::Start() {
  // Set before the thread exists, so that a SetPort right after Start already waits for the
  // switch.
  fRunning = true;
  fThread = std::thread([this] {
    try {
      Execute();
    } catch (const std::exception& e) {
      LogException(e, true);
    }
    // Runs also when Execute has failed, so clients are told to stop however the server ends.
    DoTerminate();
    fRunning = false;
  });
}

void TZServerThread::WaitFor() {
  if (fThread.joinable())
    fThread.join();
}

void TZServerThread::Execute() {
  {
    // Outside the loop's try: if the port cannot be opened at the start, the exception ends the
    // server thread. Later errors are logged and the loop goes on.
    std::lock_guard lock(fSocketGuard);
    fSocket = std::make_unique<TZSocket>("", fPort);
  }
  Listening();
  while (!Terminated()) {
    try {
      // The lock covers only the fetch, not the wait in Accept, so ServerPort and SetPort are not
      // held up. The pointer stays valid because fSocket is replaced on this thread alone.
      TZSocket* listener;
      {
        std::lock_guard lock(fSocketGuard);
        listener = fSocket.get();
      }
      // Reached after the listener was dropped for ENOTSOCK below; opens a new one on the current
      // port.
      if (!listener) {
        std::lock_guard lock(fSocketGuard);
        fSocket = std::make_unique<TZSocket>("", fPort);
        continue;
      }
      // The 100 ms bound how long a stop request, a new port or a finished client waits to be
      // noticed.
      std::unique_ptr<TZSocket> socket = listener->Accept(100);
      if (socket) {
        // Over the limit the connection is still accepted, handed to MaxClientCountExceeded, and
        // closed when `socket` goes out of scope.
        if (IsMaxClientCountExceeded()) {
          MaxClientCountExceeded(*socket);
        } else if (fZClientThreadClass) {
          // The factory takes over the connection and may return null. A client that is not
          // authorized is destroyed here without ever having started.
          std::unique_ptr<TZClientThread> client = fZClientThreadClass(std::move(socket));
          if (client && AuthorizeClient(*client->Socket(), *client))
            AddClient(std::move(client));
        }
      }
      FreeDyingClients();
      CheckListeningPort();
    } catch (const ESocketError& e) {
      LogException(e, false);
      // The listening descriptor is no longer a socket, and each further Accept would fail the
      // same way. Dropping it makes the next round open another.
      if (e.HelpContext == ENOTSOCK) {
        std::lock_guard lock(fSocketGuard);
        fSocket.reset();
      }
    } catch (const std::exception& e) {
      LogException(e, false);
    }
  }
  std::lock_guard lock(fSocketGuard);
  fSocket.reset();
}

// Only asks the clients to stop, newest first, and does not wait for them.
void TZServerThread::DoTerminate() {
  std::lock_guard lock(fGuard);
  for (auto it = fClients.rbegin(); it != fClients.rend(); ++it)
    (*it)->Terminate();
}

int TZServerThread::ClientCount() {
  std::lock_guard lock(fGuard);
  return int(fClients.size());
}

int TZServerThread::DyingClientCount() {
  std::lock_guard lock(fGuard);
  return int(fDyingClients.size());
}

// The server keeps ownership: the pointer is good only until the client has finished and been
// freed. An index out of range gives null.
TZClientThread* TZServerThread::GetClient(int index) {
  std::lock_guard lock(fGuard);
  return index >= 0 && index < int(fClients.size()) ? fClients[std::size_t(index)].get() : nullptr;
}

// The port really bound, in host order, so for port "0" it is the number the system chose. It is 0
// while there is no listener.
uint16_t TZServerThread::ServerPort() {
  std::lock_guard lock(fSocketGuard);
  return fSocket ? ntohs(fSocket->SockAddr().sin_port) : 0;
}

std::string TZServerThread::Port() {
  std::lock_guard lock(fSocketGuard);
  return fPort;
}

// Returns once the server thread has taken over the new listener, or at once if the port is
// unchanged. Must not be called on the server thread, which would then wait for itself.
void TZServerThread::SetPort(const std::string& value) {
  {
    std::lock_guard lock(fSocketGuard);
    if (value == fPort)
      return;
  }
  // Opened before anything is changed: if the new port cannot be bound, this raises to the caller
  // and the server goes on with the old one.
  auto socket = std::make_unique<TZSocket>("", value);
  {
    std::lock_guard lock(fSocketGuard);
    fPort = value;
    fNewSocket = std::move(socket);
  }
  for (;;) {
    {
      std::lock_guard lock(fSocketGuard);
      if (!fNewSocket)
        return;
    }
    // With no running server thread nobody would take the socket over, and the wait would not end.
    if (!fRunning || Terminated())
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Runs on the server thread between two accepts, when the old listener is not in use. The move
// closes the old listener and leaves fNewSocket null, the sign SetPort waits for. Connections
// already accepted are not touched.
void TZServerThread::CheckListeningPort() {
  std::lock_guard lock(fSocketGuard);
  if (fNewSocket)
    fSocket = std::move(fNewSocket);
}

void TZServerThread::AddClient(std::unique_ptr<TZClientThread> client) {
  // The server is set and the client listed before its thread starts. A client that finished at
  // once would otherwise call DeleteClient before it was in the list, and then stay there for
  // good.
  client->fServer = this;
  TZClientThread* started = client.get();
  {
    std::lock_guard lock(fGuard);
    fClients.push_back(std::move(client));
  }
  started->Start();
}

// Called on the client's own thread, which cannot join itself, so the client is only moved to the
// dying list for the server thread to free. A client not in the list is ignored.
// ExcludedFromServerList runs with fGuard held and must not call methods that take it.
void TZServerThread::DeleteClient(TZClientThread* client) {
  std::lock_guard lock(fGuard);
  for (auto it = fClients.begin(); it != fClients.end(); ++it)
    if (it->get() == client) {
      fDyingClients.push_back(std::move(*it));
      fClients.erase(it);
      client->ExcludedFromServerList();
      return;
    }
}

void TZServerThread::FreeDyingClients() {
  for (;;) {
    std::unique_ptr<TZClientThread> dying;
    {
      std::lock_guard lock(fGuard);
      // Only the front is looked at: a client there that has not finished keeps those behind it
      // until a later call.
      if (fDyingClients.empty() || !fDyingClients.front()->Finished())
        return;
      dying = std::move(fDyingClients.front());
      fDyingClients.erase(fDyingClients.begin());
    }
    // Joined and then destroyed outside the lock, so other threads can use the lists meanwhile.
    // The thread has finished its work by now, so the wait is short.
    dying->WaitFor();
  }
}

} // namespace jxtsrl
