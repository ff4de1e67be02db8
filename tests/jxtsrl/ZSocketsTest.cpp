/*
 * Runs the TCP, UDP and threaded socket classes against real sockets on the loopback interface.
 * Most tests create a Loopback, call Connect and drive both ends from one thread; a second thread
 * appears where one end must act while the other blocks. The system chooses the listening ports,
 * so no port number is fixed here. Timing checks use loose bounds because the waits are real.
 */
#include "jxtsrl/ZSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

using namespace jxtsrl;
using namespace std::chrono_literals;

namespace {

// Builds the full message expected in an ESocketError: the code appears twice, then the system's
// text for it, then the failed call. Code 111 gives "Socket error 111 (111): '...' in ...". Taking
// the text from strerror keeps the tests independent of its wording.
std::string ErrorText(int code, const std::string& where) {
  return "Socket error " + std::to_string(code) + " (" + std::to_string(code) + "): '" +
         std::strerror(code) + "' in " + where;
}

// A listening socket on a free loopback port and the accepted end of one client.
struct Loopback {
  // Port "0" lets the system pick a free one, so the real number has to be read back from the
  // bound address. It is stored there in network byte order, hence ntohs.
  Loopback() : listener("", "0") { port = std::to_string(ntohs(listener.SockAddr().sin_port)); }

  // Connects a client and accepts it; `maxConnectTime` as for TZSocket.
  void Connect(int maxConnectTime = 0) {
    // Connecting before accepting works in a single thread because the kernel completes the
    // handshake and queues the connection until Accept fetches it.
    client = std::make_unique<TZSocket>("127.0.0.1", port, false, maxConnectTime);
    server = listener.Accept(2000);
    // ASSERT macros return from the enclosing function, which is allowed in this void method but
    // would not compile in the constructor.
    ASSERT_NE(server, nullptr);
  }

  TZSocket listener;
  std::string port;
  // Both ends are held by pointer so that a test can close one of them alone with reset() and
  // watch how the other reacts.
  std::unique_ptr<TZSocket> client;
  std::unique_ptr<TZSocket> server;
};

// A port on which nobody listens.
std::string ClosedPort() {
  // The probe is bound only to learn a port number. It is closed on return, so a connect to that
  // port is refused.
  TZSocket probe("", "0");
  return std::to_string(ntohs(probe.SockAddr().sin_port));
}

TEST(ZSocketsTest, ConnectReadWritePeek) {
  // Zero connects without a time limit, 2000 with one. Both ways must leave a socket that behaves
  // the same.
  for (int connectTime : {0, 2000}) {
    SCOPED_TRACE(connectTime);
    Loopback link;
    link.Connect(connectTime);
    EXPECT_EQ(link.client->SockAddr().sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(link.server->Timeout(), link.listener.Timeout());
    // Non-blocking connect leaves a blocking socket behind.
    EXPECT_EQ(fcntl(link.client->Handle(), F_GETFL) & O_NONBLOCK, 0);

    // Nothing has been sent yet, and a wait of 0 only polls, so this returns false without
    // blocking.
    EXPECT_FALSE(link.server->ReadyToRead(0));
    link.client->WriteBuffer("hello, exchange", 15);
    ASSERT_TRUE(link.server->ReadyToRead(2000));
    EXPECT_EQ(link.server->ReadCount(), 15u);
    char peeked[64] = {};
    // Peek must not consume: the Read that follows still gets all 15 bytes from the first one on.
    EXPECT_EQ(link.server->Peek(peeked, 5), 5);
    char read[64] = {};
    EXPECT_EQ(link.server->Read(read, 15), 15);
    EXPECT_EQ(std::string(peeked, 5), "hello");
    EXPECT_EQ(std::string(read, 15), "hello, exchange");

    // Head and body reach the peer as one run of 5 + 4 = 9 bytes, with nothing between them.
    link.server->WriteMsg("head:", 5, "body", 4);
    char both[9];
    link.client->ReadBuffer(both, 9);
    EXPECT_EQ(std::string(both, 9), "head:body");
    // A socket has no position to move to, so even a Seek to the start is refused.
    EXPECT_THROW(link.client->Seek(0, soBeginning), ESocketError);
  }
}

// Bytes received ahead of the reader stay readable and visible: to Read and Peek in order,
// to ReadyToRead and ReadSelect although nothing is queued in the kernel any more, and they
// go with the connection they came from.
TEST(ZSocketsTest, ReadAheadKeepsOrderAndCountsAsWaiting) {
  Loopback link;
  link.Connect();
  std::string sent(300000, '\0');
  // A fixed seed gives the same bytes on each run, and the unsigned arithmetic wraps in a defined
  // way. Varied data exposes lost or swapped pieces, which a buffer of equal bytes would hide.
  uint32_t seed = 12345;
  for (char& c : sent) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 24);
  }
  // Writing needs its own thread: 300000 bytes may not fit into the socket buffers, and a blocked
  // write here would wait for reads that come later in the same thread.
  std::thread writer([&] { link.client->WriteBuffer(sent.data(), int64_t(sent.size())); });
  // A header-sized read first takes what has come so far in one go.
  std::string got(10, '\0');
  ASSERT_EQ(link.server->Read(got.data(), 10), 10);
  // Pieces below, at and above the read-ahead size.
  const int64_t pieces[] = {1, 7, 4096, 32767, 32768, 32769, 100000};
  std::size_t offset = 10;
  for (int round = 0; offset < sent.size(); ++round) {
    // The last piece is cut to what is left, otherwise Read would wait for bytes that never come.
    // One cycle of the sizes takes the offset from 10 to 202418; the second reaches 272057, where
    // 27943 bytes remain instead of the 32769 due.
    const int64_t want =
        std::min<int64_t>(pieces[round % std::size(pieces)], int64_t(sent.size() - offset));
    char peeked[4] = {};
    // Peeking before each read checks the next byte at every piece boundary, whether it lies in
    // the read-ahead buffer or still in the kernel.
    ASSERT_GE(link.server->Peek(peeked, 1), 1);
    EXPECT_EQ(peeked[0], sent[offset]);
    std::string piece(std::size_t(want), '\0');
    ASSERT_EQ(link.server->Read(piece.data(), want), want);
    got += piece;
    offset += std::size_t(want);
  }
  writer.join();
  EXPECT_TRUE(got == sent);

  // Ten bytes arrive, two are read: the other eight wait in the read-ahead buffer only.
  link.client->WriteBuffer("0123456789", 10);
  char two[2];
  ASSERT_EQ(link.server->Read(two, 2), 2);
  EXPECT_TRUE(link.server->ReadyToRead(0));
  EXPECT_EQ(link.server->ReadCount(), 8u);
  EXPECT_TRUE(link.server->ReadSelect(0, false));
  char rest[8];
  ASSERT_EQ(link.server->Read(rest, 8), 8);
  EXPECT_EQ(std::string(rest, 8), "23456789");
  // Once the buffered bytes are used up, the socket must stop reporting itself as readable.
  EXPECT_FALSE(link.server->ReadyToRead(0));
}

TEST(ZSocketsTest, ReadAheadIsDroppedWithTheConnection) {
  Loopback link;
  link.Connect();
  link.server->WriteBuffer("stale-bytes", 11);
  char one;
  // Reads one byte of eleven, so that bytes of the old connection can be waiting in the read-ahead
  // buffer when Reconnect is called.
  ASSERT_EQ(link.client->Read(&one, 1), 1);
  // The client connects anew: what the old connection sent is gone with it.
  link.client->Reconnect(0);
  std::unique_ptr<TZSocket> fresh = link.listener.Accept(2000);
  ASSERT_NE(fresh, nullptr);
  // Leftover bytes would make this true, and the Read below would return "tal" instead of "new".
  EXPECT_FALSE(link.client->ReadyToRead(0));
  fresh->WriteBuffer("new", 3);
  char got[3];
  ASSERT_EQ(link.client->Read(got, 3), 3);
  EXPECT_EQ(std::string(got, 3), "new");
}

TEST(ZSocketsTest, ShortReadWhenThePeerCloses) {
  Loopback link;
  link.Connect();
  const std::string forty(40, 'x');
  link.client->WriteBuffer(forty.data(), 40);
  link.client.reset();
  char buffer[100];
  // When the peer has closed, Read returns what was still queued, here 40 of 100 bytes, and after
  // that 0. ReadBuffer insists on the full count and throws instead.
  EXPECT_EQ(link.server->Read(buffer, 100), 40);
  EXPECT_EQ(link.server->Read(buffer, 100), 0);
  EXPECT_THROW(link.server->ReadBuffer(buffer, 1), EStreamError);
}

TEST(ZSocketsTest, ReadTimesOut) {
  Loopback link;
  link.Connect();
  link.server->SetTimeout(150);
  char buffer[4];
  const auto start = std::chrono::steady_clock::now();
  try {
    link.server->Read(buffer, 4);
    ADD_FAILURE() << "read without data";
  } catch (const ESocketError& e) {
    // HelpContext carries the errno value of the failure.
    EXPECT_EQ(e.HelpContext, ETIMEDOUT);
    EXPECT_EQ(e.what(), ErrorText(ETIMEDOUT, "select(recv). Can't read data within 150 ms"));
  }
  // Slightly less than the 150 ms set above, to allow for coarse timers.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);

  // With the limit on the whole call, data trickling in does not extend it.
  link.server->WholeIOCallTimeout = true;
  link.server->SetTimeout(300);
  std::thread trickle([&] {
    // Each gap of 60 ms is well within the 300 ms limit, but the tenth byte is sent only after
    // nine gaps, about 540 ms. A limit that started afresh with each byte would let the Read
    // succeed.
    for (int i = 0; i < 10; ++i) {
      link.client->WriteBuffer("a", 1);
      std::this_thread::sleep_for(60ms);
    }
  });
  char ten[10];
  EXPECT_THROW(link.server->Read(ten, 10), ESocketError);
  // The thread still writes after Read has thrown and uses link by reference, so it must be joined
  // before link is destroyed.
  trickle.join();
}

TEST(ZSocketsTest, RefusedConnectFails) {
  const std::string port = ClosedPort();
  for (int connectTime : {0, 2000}) {
    SCOPED_TRACE(connectTime);
    try {
      TZSocket socket("127.0.0.1", port, false, connectTime);
      ADD_FAILURE() << "connected to a closed port";
    } catch (const ESocketError& e) {
      EXPECT_EQ(e.HelpContext, ECONNREFUSED);
      EXPECT_EQ(e.what(), ErrorText(ECONNREFUSED, "connect('127.0.0.1', '" + port + "')"));
    }
  }
}

TEST(ZSocketsTest, ConnectTimesOutOnAFullBacklog) {
  // A listener that never accepts, with a backlog of 0: once its queue is full the system
  // drops new connection requests and the connect has to wait.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still zero, so the system picks one; getsockname below fetches the number.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 0), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  // Keeps the successful connections open, so that they go on occupying their places in the queue.
  std::vector<std::unique_ptr<TZSocket>> queued;
  bool timedOut = false;
  // How many connections a backlog of 0 admits is up to the system, so up to eight are tried until
  // one times out.
  for (int i = 0; i < 8 && !timedOut; ++i) {
    try {
      queued.push_back(std::make_unique<TZSocket>("127.0.0.1", port, false, 300));
    } catch (const ESocketError& e) {
      timedOut = true;
      EXPECT_EQ(e.HelpContext, ETIMEDOUT);
      EXPECT_EQ(e.what(), ErrorText(ETIMEDOUT, "connect('127.0.0.1', '" + port + "')"));
    }
  }
  EXPECT_TRUE(timedOut);
  queued.clear();
  close(fd);
}

TEST(ZSocketsTest, HostNamesResolveOnTwoThreadsAtOnce) {
  Loopback link;
  auto connect = [&] { return std::make_unique<TZSocket>("localhost", link.port, false, 2000); };
  // The explicit async policy forces a new thread. With the default policy both lookups might run
  // one after the other inside get(), and nothing would happen at once.
  auto first = std::async(std::launch::async, connect);
  auto second = std::async(std::launch::async, connect);
  auto a = first.get();
  auto b = second.get();
  EXPECT_EQ(a->SockAddr().sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  EXPECT_NE(link.listener.Accept(2000), nullptr);
  EXPECT_NE(link.listener.Accept(2000), nullptr);
  try {
    // The .invalid domain is reserved and never resolves. Only the end of the message is compared,
    // since the resolver's error code can differ between systems.
    TZSocket socket("no-such-host.invalid", link.port);
    ADD_FAILURE();
  } catch (const ESocketError& e) {
    EXPECT_NE(std::string(e.what()).find("in gethostbyname('no-such-host.invalid')"),
              std::string::npos)
        << e.what();
  }
}

TEST(ZSocketsTest, Readln) {
  Loopback link;
  link.Connect();
  const std::string longLine(200, 'L');
  // Lines may end in CR LF or in LF alone, and neither is part of the result. All four lines go
  // out in one write, so Readln must keep what it received beyond the first line end.
  const std::string text = "abc\r\ndef\n" + longLine + "\r\nlast\n";
  link.client->WriteBuffer(text.data(), int64_t(text.size()));
  EXPECT_EQ(link.server->Readln(), "abc");
  EXPECT_EQ(link.server->Readln(), "def");
  EXPECT_EQ(link.server->Readln(), longLine);
  EXPECT_EQ(link.server->Readln(), "last");
  link.server->Writeln("reply");
  // Writeln adds CR LF: five letters and two bytes make seven.
  char reply[7];
  link.client->ReadBuffer(reply, 7);
  EXPECT_EQ(std::string(reply, 7), "reply\r\n");

  // The connection ends before any line end comes. Readln throws rather than return half a line,
  // and puts the text received so far into the message.
  link.client->WriteBuffer("partial", 7);
  link.client.reset();
  try {
    link.server->Readln();
    ADD_FAILURE();
  } catch (const ESocketError& e) {
    EXPECT_EQ(e.HelpContext, ECONNABORTED);
    EXPECT_EQ(e.what(), ErrorText(ECONNABORTED, "TZSocket.Readln. (Result = 'partial')"));
  }
}

TEST(ZSocketsTest, AcceptWaitsAndTimesOut) {
  Loopback link;
  const auto start = std::chrono::steady_clock::now();
  // Running out of time is no error here: Accept returns null instead of throwing.
  EXPECT_EQ(link.listener.Accept(100), nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
  std::thread late([&] {
    std::this_thread::sleep_for(150ms);
    TZSocket client("127.0.0.1", link.port);
    client.WriteBuffer("!", 1);
    std::this_thread::sleep_for(50ms);
  });
  // With -1 Accept goes on waiting until the client arrives, about 150 ms later.
  auto accepted = link.listener.Accept(-1);
  ASSERT_NE(accepted, nullptr);
  char byte;
  accepted->ReadBuffer(&byte, 1);
  EXPECT_EQ(byte, '!');
  EXPECT_EQ(accepted->RemoteHostName().empty(), false);
  late.join();
}

TEST(ZSocketsTest, ReadSelectWakesUp) {
  Loopback link;
  link.Connect();
  EXPECT_FALSE(link.server->ReadSelect(0, false));
  std::thread waker([&] {
    std::this_thread::sleep_for(100ms);
    link.server->Wakeup();
  });
  const auto start = std::chrono::steady_clock::now();
  // A wake-up ends the wait early but returns false, because there is nothing to read. The bound
  // of 5 s lies far above the 100 ms delay and far below the 10 s limit.
  EXPECT_FALSE(link.server->ReadSelect(10000, true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  waker.join();
  // A wake-up before the wait ends the next wait at once.
  link.server->Wakeup();
  EXPECT_FALSE(link.server->ReadSelect(10000, true));
  link.client->WriteBuffer("x", 1);
  EXPECT_TRUE(link.server->ReadSelect(2000, true));
}

TEST(ZSocketsTest, Reconnect) {
  Loopback link;
  link.Connect();
  link.server.reset();
  link.client->Reconnect(2000);
  auto again = link.listener.Accept(2000);
  ASSERT_NE(again, nullptr);
  link.client->WriteBuffer("r", 1);
  char byte;
  again->ReadBuffer(&byte, 1);
  EXPECT_EQ(byte, 'r');
  link.client->Abort();
  // Abort closes the socket and leaves -1 as the handle.
  EXPECT_EQ(link.client->Handle(), -1);
}

TEST(ZSocketsTest, IpPort) {
  // The port comes back in network byte order, ready for sin_port, just as getservbyname supplies
  // it. On a little-endian machine 8080 (0x1F90) is returned as 0x901F.
  EXPECT_EQ(IpPort("8080", "tcp"), htons(8080));
  servent* http = getservbyname("http", "tcp");
  // The name is compared only where the system's service list knows it.
  if (http) {
    EXPECT_EQ(IpPort("http", "tcp"), uint16_t(http->s_port));
  }
  try {
    IpPort("no-such-service", "tcp");
    ADD_FAILURE();
  } catch (const ESocketError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(" in getservbyname('no-such-service', 'tcp')"))
        << e.what();
  }
}

TEST(ZSocketsTest, UdpDatagramsOnLoopback) {
  TZUdpSocket receiver;
  TZUdpSocket sender;
  const std::string port = std::to_string(ntohs(receiver.SockAddr().sin_port));
  EXPECT_EQ(sender.SendTo("quote", 5, "127.0.0.1", port), 5);
  ASSERT_TRUE(receiver.ReadyToRead(2000));
  EXPECT_EQ(receiver.ReadCount(), 5u);
  char buffer[16];
  sockaddr_in from{};
  EXPECT_EQ(receiver.RecvFrom(buffer, sizeof buffer, from), 5);
  EXPECT_EQ(std::string(buffer, 5), "quote");
  // Both ports are in network byte order, so they can be compared without conversion.
  EXPECT_EQ(from.sin_port, sender.SockAddr().sin_port);
  receiver.SetTimeout(50);
  // Unlike a read on TZSocket, a timed-out RecvFrom returns 0 and does not throw.
  EXPECT_EQ(receiver.RecvFrom(buffer, sizeof buffer, from), 0);
}

// Echoes lines until the peer goes.
class EchoClient : public TZClientThread {
 public:
  using TZClientThread::TZClientThread;
  // The thread must be stopped here and not in a base destructor: it runs the virtual
  // HandleClient, and the EchoClient part of the object is gone once this destructor has finished.
  ~EchoClient() override {
    Terminate();
    WaitFor();
  }

 protected:
  void HandleClient() override {
    while (!Terminated()) {
      // The short wait brings the loop back to Terminated() about every 50 ms even when the peer
      // is silent.
      if (!Socket()->ReadSelect(50, false))
        continue;
      // A closed peer also counts as readable, and then Readln throws. That exception is what
      // leaves the loop and ends up in LogException.
      Socket()->Writeln("echo " + Socket()->Readln());
    }
  }
  void LogException(const std::exception&, bool) override { ++errors; }

 public:
  // Static, because the client objects no longer exist when the test reads the count, and atomic,
  // because several client threads raise it. It counts for the whole process, so another test
  // using EchoClient would add to it.
  static inline std::atomic<int> errors{0};
};

TEST(ZSocketsTest, ServerThreadHandsEachConnectionToAClientThread) {
  // The factory receives ownership of each accepted socket and passes it on to the client thread
  // it returns.
  TZServerThread server("0", [](std::unique_ptr<TZSocket> socket) {
    return std::make_unique<EchoClient>(std::move(socket));
  });
  server.Start();
  // The port stays 0 until the server thread is listening, so it is polled for at least a second
  // before giving up.
  for (int i = 0; i < 100 && server.ServerPort() == 0; ++i)
    std::this_thread::sleep_for(10ms);
  const std::string port = std::to_string(server.ServerPort());
  ASSERT_NE(port, "0");
  {
    TZSocket a("127.0.0.1", port);
    TZSocket b("127.0.0.1", port);
    a.Writeln("one");
    b.Writeln("two");
    // The replies are read in the opposite order to the requests, so an answer sent to the wrong
    // connection would show.
    EXPECT_EQ(b.Readln(), "echo two");
    EXPECT_EQ(a.Readln(), "echo one");
    EXPECT_EQ(server.ClientCount(), 2);
  }
  // Both peers gone: each client thread ends on its failed read and leaves the list.
  for (int i = 0; i < 200 && server.ClientCount() > 0; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.ClientCount(), 0);
  // One failed read for each of the two closed peers.
  EXPECT_EQ(EchoClient::errors.load(), 2);
  server.Terminate();
  server.WaitFor();
  EXPECT_EQ(server.ServerPort(), 0);
}

} // namespace
