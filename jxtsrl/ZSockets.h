#pragma once
// The library's IPv4 transport: a blocking TCP stream socket with per-wait time-outs, a
// UDP socket with broadcast enabled, a listening thread that hands every accepted
// connection to a thread of its own, and thin wrappers over the POSIX socket calls.
// Failures raise ESocketError with "Socket error %d (%s): '%s' in %s".

#include "jxtsrl/ExtUtils.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jxtsrl {

// HelpContext holds the system error number of the failure.
class ESocketError : public Exception {
 public:
  using Exception::Exception;
};

int SocketSocket(int family, int type, int protocol);
int SocketConnect(int fd, const sockaddr* addr, socklen_t len);
int SocketBind(int fd, const sockaddr* addr, socklen_t len);
int SocketAccept(int fd, sockaddr* addr, socklen_t* len);
int SocketListen(int fd, int backlog);
int SocketShutdown(int fd, int how);
int SocketClose(int fd);
ssize_t SocketRecv(int fd, void* buf, std::size_t count, int flags);
ssize_t SocketSend(int fd, const void* buf, std::size_t count, int flags);
ssize_t SocketSendTo(int fd, const void* buf, std::size_t count, int flags, const sockaddr* to,
                     socklen_t len);
ssize_t SocketRecvFrom(int fd, void* buf, std::size_t count, int flags, sockaddr* from,
                       socklen_t* len);
// Waits for `events` on one descriptor: 1 ready (`revents` set), 0 time-out, -1 failure.
// A negative time-out waits without limit.
int SocketPoll(int fd, short events, int timeoutMs, short* revents = nullptr);
int SocketSetOpt(int fd, int level, int option, const void* value, socklen_t length);
int SocketBlocking(int fd, bool blocking);
int GetSocketError();
void SetSocketError(int code);

std::string SocketErrorCode(int code);
std::string SocketErrorMessage(int code);
std::string TrimmedSysErrorMessage(int code);
[[noreturn]] void RaiseSocketError(int code, const std::string& where);
int Check(int result, const std::string& where);
int CheckSocket(int result, const std::string& where);
// The port in network byte order: a decimal text, else a service name of `protocol`.
uint16_t IpPort(const std::string& port, const char* protocol);

class TZSocket : public TStream {
 public:
  // A client socket connected to `addr`:`port` (a dotted quad or a host name, whose
  // addresses are tried in order, each on a new descriptor), or, for an empty `addr`, a
  // socket listening on `port` on all local addresses ("0" picks a free port).
  // `maxConnectTime` of 0 connects blocking, else waits at most that many milliseconds.
  TZSocket(const std::string& addr, const std::string& port, bool resolveNumericIp = false,
           int maxConnectTime = 0);
  // Wraps a connected descriptor (taken over) and its peer address.
  static std::unique_ptr<TZSocket> CreateConnected(int socket, const sockaddr_in& addr,
                                                   int timeout);
  ~TZSocket() override;

  // Reads through a read-ahead buffer: a short read takes whatever the peer has sent so far
  // in one receive, so a packet's header and the start of its body cost one system call.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override; // always raises
  // What Read would return next, left in place: the bytes read ahead, else those of one wait
  // and one receive.
  int64_t Peek(void* buffer, int64_t count);
  void WriteMsg(const void* header, std::size_t headerLen, const void* data, std::size_t dataLen);
  // True when data (or the end of the stream) is waiting within `timeout` ms; then
  // ReadCount holds the waiting byte count (read ahead and queued).
  bool ReadyToRead(int timeout);
  // As ReadyToRead without the count; with `wakeable`, Wakeup from another thread ends
  // the wait with false.
  bool ReadSelect(int timeout, bool wakeable);
  void Wakeup();
  // One line of 8-bit text without its LF and CR.
  std::string Readln();
  void Writeln(const std::string& line);
  // Waits up to `timeout` ms (without limit when negative) for a connection on a
  // listening socket; null on time-out.
  std::unique_ptr<TZSocket> Accept(int timeout);
  std::string RemoteHostName();
  void Abort();
  void Reconnect(int maxConnectTime);
  // Forgets the descriptor (and what was read ahead from it) without closing it.
  void DropHandle() {
    fSocket = -1;
    fAheadBegin = fAheadEnd = 0;
  }

  int Handle() const { return fSocket; }
  const sockaddr_in& SockAddr() const { return fSockAddr; }
  int Timeout() const { return fTimeout; }
  void SetTimeout(int value) { fTimeout = value; }
  uint32_t ReadCount() const { return fReadCount; }
  bool WholeIOCallTimeout = false;

 private:
  TZSocket() = default;
  int Connect(int maxConnectTime);
  int64_t ReadWrite(void* buffer, int64_t count, bool doRead, int flags, int64_t start);
  // Waits as ReadWrite does and receives once into the read-ahead buffer, which must be
  // empty; false at the end of the stream.
  bool FillAhead(int64_t start);
  std::size_t Ahead() const { return fAheadEnd - fAheadBegin; }
  std::size_t TakeAhead(void* buffer, std::size_t count);

  int fSocket = -1;
  sockaddr_in fSockAddr{};
  int fTimeout = 30000;
  std::string fRemoteHostName;
  uint32_t fReadCount = 0;
  // Bytes received but not yet read: fAhead[fAheadBegin, fAheadEnd).
  std::vector<char> fAhead;
  std::size_t fAheadBegin = 0;
  std::size_t fAheadEnd = 0;
  std::mutex fWakeupGuard;
  int fWakeupSocket = -1; // an eventfd that Wakeup signals
  bool fAwakened = false;
};

class TZUdpSocket {
 public:
  explicit TZUdpSocket(const std::string& port = {});
  ~TZUdpSocket();
  TZUdpSocket(const TZUdpSocket&) = delete;
  TZUdpSocket& operator=(const TZUdpSocket&) = delete;

  int64_t SendTo(const void* buffer, std::size_t count, const std::string& addr,
                 const std::string& port);
  int64_t SendToRaw(const void* buffer, std::size_t count, const sockaddr_in& addrTo);
  // 0 when nothing came within Timeout.
  int64_t RecvFrom(void* buffer, std::size_t count, sockaddr_in& from);
  bool ReadyToRead(int timeout);

  int Handle() const { return fSocket; }
  const sockaddr_in& SockAddr() const { return fSockAddr; }
  int Timeout() const { return fTimeout; }
  void SetTimeout(int value) { fTimeout = value; }
  uint32_t ReadCount() const { return fReadCount; }

 private:
  int fSocket = -1;
  int fTimeout = 5000;
  sockaddr_in fSockAddr{};
  uint32_t fReadCount = 0;
};

class TZServerThread;

// A thread that serves one accepted connection. Created suspended; the server starts it.
// A derived class waits for the thread (WaitFor) in its destructor.
class TZClientThread {
 public:
  explicit TZClientThread(std::unique_ptr<TZSocket> client);
  virtual ~TZClientThread();
  TZClientThread(const TZClientThread&) = delete;
  TZClientThread& operator=(const TZClientThread&) = delete;

  void Start();
  void Terminate() { fTerminated = true; }
  bool Terminated() const { return fTerminated; }
  bool Finished() const { return fFinished; }
  void WaitFor();
  TZSocket* Socket() const { return fSocket.get(); }
  TZServerThread* Server() const { return fServer; }
  uint32_t SockAddr() const; // the peer's IPv4 address, network order

 protected:
  virtual void HandleClient() {}
  virtual void CleanupClient() {}
  virtual void ExcludedFromServerList() { fServer = nullptr; }
  virtual void LogException(const std::exception&, bool /*fatal*/) {}

 private:
  friend class TZServerThread;
  void Execute();

  std::atomic<TZServerThread*> fServer{nullptr};
  std::unique_ptr<TZSocket> fSocket;
  std::thread fThread;
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fFinished{false};
};

// Listens on a port and hands each accepted connection to a client thread made by the
// factory (none: the connection is closed). Created suspended: call Start. A derived
// class whose hooks the thread calls stops it (Terminate, WaitFor) in its destructor.
class TZServerThread {
 public:
  using TClientFactory = std::function<std::unique_ptr<TZClientThread>(std::unique_ptr<TZSocket>)>;

  TZServerThread(const std::string& port, TClientFactory factory);
  virtual ~TZServerThread();
  TZServerThread(const TZServerThread&) = delete;
  TZServerThread& operator=(const TZServerThread&) = delete;

  void Start();
  void Terminate() { fTerminated = true; }
  bool Terminated() const { return fTerminated; }
  void WaitFor();

  int ClientCount();
  int DyingClientCount();
  TZClientThread* GetClient(int index);
  uint16_t ServerPort(); // host order, 0 while not listening
  void SetPort(const std::string& value);
  std::string Port();
  int MaxClientCount() const { return fMaxClientCount; }
  void SetMaxClientCount(int value) { fMaxClientCount = value; }
  void AddClient(std::unique_ptr<TZClientThread> client);
  void DeleteClient(TZClientThread* client);
  void FreeDyingClients();

 protected:
  virtual bool AuthorizeClient(TZSocket&, TZClientThread&) { return true; }
  virtual void LogException(const std::exception&, bool /*fatal*/) {}
  virtual void Listening() {}
  virtual bool IsMaxClientCountExceeded() { return ClientCount() >= fMaxClientCount; }
  virtual void MaxClientCountExceeded(TZSocket&) {}

 private:
  void Execute();
  void DoTerminate();
  void CheckListeningPort();

  TClientFactory fZClientThreadClass;
  std::string fPort;
  std::unique_ptr<TZSocket> fSocket;
  std::vector<std::unique_ptr<TZClientThread>> fClients;
  std::vector<std::unique_ptr<TZClientThread>> fDyingClients;
  std::mutex fGuard;
  std::mutex fSocketGuard;
  std::atomic<int> fMaxClientCount{100};
  std::unique_ptr<TZSocket> fNewSocket;
  std::thread fThread;
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fRunning{false};
};

} // namespace jxtsrl
