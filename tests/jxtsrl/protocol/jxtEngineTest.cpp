// The connection engine below the exports: transaction replies cut into records, and the
// secure channel set-up steps driven by stand-in providers against the local exchange.

#include "jxtsrl/jxtEngine.h"
#include "jxtsrl/bzip2lib.h"
#include "jxtsrl/jxtClientLib.h"
#include "tests/jxtsrl/BZip2PathOverride.h"
#include "tests/jxtsrl/Deadline.h"
#include "tests/jxtsrl/protocol/SimParams.h"

#include <sstream>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace jxtsrl;

TEST(TransactionResult, LinesCodesAndParameters) {
  // The text mixes the three line ends, CR LF, LF and CR, to show that each of them starts a new
  // reply. Within a line a zero byte separates the message from its parameters, and the last line
  // has two of them.
  TTransactionResult result;
  const std::string text = std::string("Order 5 is registered (110)") + '\0' + "ORDERNO=5" +
                           "\r\n" + "ERROR: no money (301)" + "\n" + "Plain text" + "\r" +
                           "Trade 7 (111)" + '\0' + '\0' + "TRADENO=7;ORDERNO=5;FLAG";
  // The size is passed along because the text has zero bytes inside and would otherwise end at the
  // first one.
  result.Setup(0, text.data(), text.size(), true);
  ASSERT_EQ(result.Count(), 4);
  struct Expected {
    int32_t err, code;
    const char* text;
    int32_t params;
  };
  // The number in closing parentheses becomes the message code, and a text that begins with ERROR
  // turns the overall 0 into -18 for its own line only. A line without a number gets code 0.
  const Expected expected[] = {{0, 110, "Order 5 is registered (110)", 1},
                               {-18, 301, "ERROR: no money (301)", 0},
                               {0, 0, "Plain text", 0},
                               {0, 111, "Trade 7 (111)", 3}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TJxtTransReply& r = result.Reply(i);
    EXPECT_EQ(r.ErrCode, expected[i].err);
    EXPECT_EQ(r.MsgCode, expected[i].code);
    EXPECT_STREQ(r.MsgText, expected[i].text);
    EXPECT_EQ(r.ParamCount, expected[i].params);
  }
  EXPECT_STREQ(result.Reply(3).Params[1].Value, "5");
  // A parameter without an equals sign still counts; its whole text is the name and its value is
  // empty.
  EXPECT_STREQ(result.Reply(3).Params[2].Name, "FLAG");
  EXPECT_STREQ(result.Reply(3).Params[2].Value, "");

  // A failure code stays the code of every line; -18 and 0 read the text.
  result.Setup(-13, "bad (5)", 7, true);
  // The text carries a code and no ERROR, which would read as success, yet -13 stands.
  EXPECT_EQ(result.Reply(0).ErrCode, -13);
  result.Setup(-18, "rejected", 8, true);
  // The text has neither a code nor ERROR, so the given -18 remains, whereas the next text ends in
  // a code and is taken as accepted.
  EXPECT_EQ(result.Reply(0).ErrCode, -18);
  result.Setup(-18, "fine (3)", 8, true);
  EXPECT_EQ(result.Reply(0).ErrCode, 0);

  // Whole text without line splitting, and at most ten parameters.
  std::string many = std::string("x") + '\0';
  // Builds P0=0; to P11=11;, twelve parameters, two more than a reply holds.
  for (int i = 0; i < 12; ++i)
    many.append("P").append(std::to_string(i)).append("=").append(std::to_string(i)).append(";");
  many += "\r\nsecond";
  // With splitting off, the line end before "second" starts no new reply, so the count stays at 1.
  result.Setup(-36, many.data(), many.size(), false);
  ASSERT_EQ(result.Count(), 1);
  EXPECT_EQ(result.Reply(0).ParamCount, 10);
  TJxtExecTransResult out{};
  result.Fill(&out);
  EXPECT_EQ(out.ReplyCount, 1u);
  EXPECT_EQ(out.Replies[0].ErrCode, -36);
}

namespace {

// A provider that takes part in the set-up and leaves bodies as they are.
class StandInProvider : public IChannelProvider {
 public:
  StandInProvider(std::string name, int steps, std::string stepOutput)
      : fName(std::move(name)), fSteps(steps), fStepOutput(std::move(stepOutput)) {}
  std::string Name() const override { return fName; }
  std::string Algorithm() const override { return "ALG-" + fName; }
  uint32_t Revision() const override { return 3; }
  bool IsDefault() const override { return false; }
  std::string Subject() const override { return {}; }
  void CreateConnection(bool) override {}
  int ClientStepCount() const override { return fSteps; }
  // Records what the engine passes in and returns the same output whatever the input is.
  std::string Step(int step, const std::string& input) override {
    steps.push_back(step);
    inputs.push_back(input);
    return fStepOutput;
  }
  // An empty signature means that nothing was signed, and the request goes out as it is.
  std::string Sign(const std::string&, bool&) override { return {}; }
  // Encrypt and Decrypt hand the body back unchanged, so the exchange can read the requests
  // without knowing this provider.
  std::string Encrypt(const std::string& body) override { return body; }
  std::string Decrypt(const std::string& body) override { return body; }
  std::vector<int> steps;
  std::vector<std::string> inputs;

 private:
  std::string fName;
  int fSteps;
  std::string fStepOutput;
};

// The factory is set by a free function and not on a connection, so one left behind would serve
// the connections of later tests as well. The destructor takes it away even when an ASSERT leaves
// the test early, which matters because the lambdas hold references to locals of the test.
struct FactoryScope {
  explicit FactoryScope(TChannelProviderFactory f, TChannelErrorHandler handler = nullptr) {
    SetChannelProviderFactory(std::move(f), std::move(handler));
  }
  ~FactoryScope() { SetChannelProviderFactory(nullptr); }
};

// What a stand-in provider raises; only the error handler below knows it as its own.
class EStandInError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A signing provider that signs nothing (so the logon goes as it is) and fails with the
// exception `fail` makes: from its second request on, or when asked for its certificate.
class FailingSigner : public StandInProvider {
 public:
  // `inSign` picks the one place that fails: true for Sign, false for GetSelfCert. The other one
  // then does nothing. `fail` is expected to throw; if it returned, both methods would go on
  // normally.
  FailingSigner(std::function<void()> fail, bool inSign)
      : StandInProvider("SIGNER", 0, ""), fFail(std::move(fail)), fInSign(inSign) {}
  std::string Sign(const std::string&, bool&) override {
    // The first signature is the logon's and must pass, or there would be no connection to test;
    // the second belongs to the first request after it. Calls are counted only when `fInSign` is
    // set, as the test on its left ends the condition otherwise.
    if (fInSign && ++fSigns > 1)
      fFail();
    return {};
  }
  void GetSelfCert(TConnCertInfo&) override {
    if (!fInSign)
      fFail();
  }

 private:
  std::function<void()> fFail;
  bool fInSign;
  int fSigns = 0;
};

// Returning false leaves a foreign exception to the engine's general handling. For its own class
// the message is what the caller gets, while the details are added only to the log line, as the
// tests below check for both.
bool StandInErrorHandler(const std::exception& reason, std::string& message, std::string& details) {
  if (!dynamic_cast<const EStandInError*>(&reason))
    return false;
  message = std::string("Stand-in: ") + reason.what();
  details = " (card 7 removed)";
  return true;
}

} // namespace

TEST(SecureChannel, SigningProviderSetsUpTheChannelFirst) {
  tt_test::ExchangeSim sim;
  jxt_test::TempFolder logs;
  // Only observes the provider: ownership moves into `signing` and the pointer is compared with
  // null, never followed.
  StandInProvider* made = nullptr;
  FactoryScope scope([&](TChannelProviderRequest& request,
                         std::unique_ptr<IChannelProvider>& signing,
                         std::unique_ptr<IChannelProvider>&) {
    EXPECT_EQ(request.Params.Signing, "STANDIN");
    EXPECT_EQ(request.ParamList.GetStrParam("Signing"), "STANDIN");
    EXPECT_NE(request.ServerCiphers, nullptr); // discovery brought the server's list
    auto p = std::make_unique<StandInProvider>("STANDIN", 0, "");
    // The raw pointer has to be taken before the move, which leaves `p` empty.
    made = p.get();
    signing = std::move(p);
  });
  TConnection conn;
  std::string text, details;
  const int32_t rc = conn.Connect(jxt_test::NewModeParams(sim, logs.Path(), "Signing=STANDIN\r\n"),
                                  text, details, "JxtConnect");
  ASSERT_EQ(rc, 0) << text;
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(conn.HasSigningProvider());
  EXPECT_EQ(text.substr(0, 11), "User MU0001");
  // The set-up message: type 25 with the 352-byte block naming the provider.
  std::ifstream log(sim.LogPath());
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_NE(all.str().find("set-up step 25 for user 'MU0001', server 'EXSIM'"), std::string::npos)
      << all.str();
  TJxtMsg* msg = nullptr;
  // An ordinary request after the set-up shows that the channel still carries messages through the
  // provider. The reply arrives as type 254 and the call returns 0.
  EXPECT_EQ(conn.TarvoExecute(4, "ORDERS", "", "", msg, 1, 0), 0);
  EXPECT_EQ(conn.ReplyType(), 254u);
}

TEST(SecureChannel, StepFailuresBecomeTheirCodes) {
  tt_test::ExchangeSim sim;
  jxt_test::TempFolder logs;
  // `output` is what the provider returns from each step, and `text` must match the whole error
  // text, not a part of it.
  struct Case {
    const char* name;
    int steps;
    std::string output;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {"four steps", 4, "", -1,
       "EncryptProvider \"ENC\" requires 4 steps to establish secure connection with server"},
      {"server refuses the step data", 2, "hello", -30,
       "ERROR: Channel encryption is not available on this server (903)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope scope([&](TChannelProviderRequest&, std::unique_ptr<IChannelProvider>&,
                           std::unique_ptr<IChannelProvider>& encryption) {
      // The provider goes into the encryption slot this time, the factory's third argument; the
      // signing slot stays empty.
      encryption = std::make_unique<StandInProvider>("ENC", c.steps, c.output);
    });
    TConnection conn;
    std::string text, details;
    EXPECT_EQ(conn.Connect(jxt_test::NewModeParams(sim, logs.Path(), "Encrypt=ENC\r\n"), text,
                           details, "JxtConnect"),
              c.code);
    EXPECT_EQ(text, c.text);
  }
  // A provider asked for by name that nobody supplies.
  TConnection conn;
  // The factory of the loop is gone with its scope, so no one can supply the provider asked for
  // next. The two strings are used again by all the connects that follow.
  std::string text, details;
  EXPECT_EQ(conn.Connect(jxt_test::NewModeParams(sim, logs.Path(), "Signing=NONE\r\n"), text,
                         details, "JxtConnect"),
            -13);
  EXPECT_EQ(text, "[918] Digital signature cryptoprovider 'NONE' is not supported.");
  // "Encrypt=Any" on a server without channel encryption: the logon's password stays home
  // unless the parameters allow a plain logon, and the channel never counts as encrypted.
  TConnection plain;
  EXPECT_EQ(plain.Connect(jxt_test::ChannelParams(sim, logs.Path(), "Encrypt=Any\r\n"), text,
                          details, "JxtConnect"),
            -13);
  EXPECT_EQ(text, "The channel to the server is not encrypted: the logon password is not sent "
                  "over it (give \"Encrypt.AllowPlainLogon=1\" to allow that)");
  TConnection allowed;
  EXPECT_EQ(allowed.Connect(jxt_test::ChannelParams(sim, logs.Path(),
                                                    "Encrypt=Any\r\nEncrypt.AllowPlainLogon=1\r\n"),
                            text, details, "JxtConnect"),
            0)
      << text;
  // The permission lets the logon through but changes nothing about the channel: it is not
  // reported as encrypted, and neither side has a certificate.
  EXPECT_FALSE(allowed.ChannelEncrypted());
  EXPECT_FALSE(allowed.MyCert().Initialized);
  EXPECT_FALSE(allowed.ServerCert().Initialized);
}

TEST(SecureChannel, ProviderErrorsOfARequestGiveTheCryptoCodeAndTheirDetails) {
  tt_test::ExchangeSim sim;
  struct Case {
    const char* name;
    std::function<void()> fail;
    int32_t code;
    const char* text;
    // Null means the opposite check: the log must then hold no cryptoprovider line at all.
    const char* logged; // the line the connection's log must hold
  };
  // The same provider raises one exception that the handler knows and one that it does not. The
  // first becomes the crypto code with the handler's message, the second the critical code with
  // the exception's own text.
  const Case cases[] = {
      {"the provider's own error", [] { throw EStandInError("key store locked"); }, jxtErrCrypto,
       "Stand-in: key store locked",
       "Cryptoprovider error: Stand-in: key store "
       "locked (card 7 removed)"},
      {"any other error", [] { throw std::logic_error("no such thing"); }, jxtErrCritical,
       "no such thing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jxt_test::TempFolder logs;
    FactoryScope scope(
        [&](TChannelProviderRequest&, std::unique_ptr<IChannelProvider>& signing,
            std::unique_ptr<IChannelProvider>&) {
          signing = std::make_unique<FailingSigner>(c.fail, true);
        },
        StandInErrorHandler);
    {
      // The connection sits in an inner block so that it is destroyed before its log is read.
      TConnection conn;
      std::string text, details;
      // The connect has to succeed although the provider is bound to fail, since its first
      // signature is let through.
      ASSERT_EQ(conn.Connect(jxt_test::NewModeParams(sim, logs.Path(), "Signing=SIGNER\r\n"), text,
                             details, "JxtConnect"),
                0)
          << text;
      TJxtMsg* msg = nullptr;
      EXPECT_EQ(conn.TarvoExecute(3, "ORDER", "", "", msg, 0, 0), c.code);
      EXPECT_EQ(conn.LastError(), c.text);
      ASSERT_NE(msg, nullptr);
      // The error text is also delivered as the reply body. It is built from pointer and length,
      // so the check does not depend on a closing zero.
      EXPECT_EQ(std::string(msg->Data, msg->DataLen), c.text);
    }
    const std::string log = jxt_test::ReadLogs(logs.Path());
    if (c.logged)
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("Cryptoprovider error"), std::string::npos) << log;
  }
}

// What an exported call raises becomes its result code, is logged on the connection, and
// leaves the connection's call lock free.
TEST(SecureChannel, ExceptionsOfAnExportedCallBecomeCodes) {
  tt_test::ExchangeSim sim;
  struct Case {
    const char* name;
    std::function<void()> fail;
    int32_t code;
    const char* text;
    const char* logged;
  };
  // The cases go from the most specific kind of exception to a thrown integer. That one has no
  // text to pass on, so a fixed text stands in for it.
  const Case cases[] = {
      {"the provider's own error", [] { throw EStandInError("no card"); }, jxtErrCrypto,
       "Stand-in: no card",
       "<-- jxtsrl.JxtConnectionCerts(): -32: Stand-in: no card (card 7 "
       "removed)"},
      {"out of memory", [] { throw std::bad_alloc(); }, jxtErrNoMemory, "Not enough memory",
       "<-- jxtsrl.JxtConnectionCerts(): -9: Not enough memory"},
      {"any other error", [] { throw std::logic_error("broken"); }, jxtErrCritical, "broken",
       "<-- jxtsrl.JxtConnectionCerts(): -13: broken"},
      {"not even an exception class", [] { throw 7; }, jxtErrCritical, "Critical error",
       "<-- jxtsrl.JxtConnectionCerts(): -13: Critical error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jxt_test::TempFolder logs;
    FactoryScope scope(
        [&](TChannelProviderRequest&, std::unique_ptr<IChannelProvider>& signing,
            std::unique_ptr<IChannelProvider>&) {
          // With false the signatures never fail, so the logon passes and the exception comes from
          // the certificate call alone.
          signing = std::make_unique<FailingSigner>(c.fail, false);
        },
        StandInErrorHandler);
    char text[256];
    const int32_t idx =
        DoJxtConnect(jxt_test::NewModeParams(sim, logs.Path(), "Signing=SIGNER\r\n").c_str(), text);
    ASSERT_GT(idx, 0) << text;
    TJxtConnCertificate mine{};
    EXPECT_EQ(DoJxtConnectionCerts(idx, &mine, nullptr), c.code);
    // The thread's error text has the name of the exported function in front, while the expected
    // `text` is without it.
    EXPECT_EQ(std::string(ThreadLastError()), std::string("JxtConnectionCerts: ") + c.text);
    // Two more calls on the same index must succeed after the failed one. The disconnect also
    // comes before the log is read, as the log is complete only then.
    EXPECT_EQ(DoJxtFreeBuffer(idx), 0);
    EXPECT_EQ(DoJxtDisconnect(idx), 0);
    const std::string log = jxt_test::ReadLogs(logs.Path());
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

namespace {

// A listener that answers the first request with one fixed header (and what follows it)
// and closes, at once with `closeAtOnce`, else when the client gives up.
class OneHeaderServer {
 public:
  // Binds and listens before the constructor returns, so a client may connect at once: the
  // connection waits in the queue until the thread accepts it. The thread starts last, when the
  // descriptor and the port are set.
  explicit OneHeaderServer(std::string header, bool closeAtOnce = false)
      : fHeader(std::move(header)), fCloseAtOnce(closeAtOnce) {
    fFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, which lets the system choose a free one; getsockname reads the
    // choice back for Port().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fFd, 1) != 0)
      throw std::runtime_error("cannot listen");
    socklen_t len = sizeof address;
    ::getsockname(fFd, reinterpret_cast<sockaddr*>(&address), &len);
    fPort = ntohs(address.sin_port);
    fThread = std::thread([this] {
      const int client = ::accept(fFd, nullptr, nullptr);
      if (client < 0)
        return;
      // One read is enough, because the content is ignored and the answer is the same for any
      // request.
      char request[4096];
      ::recv(client, request, sizeof request, 0);
      ::send(client, fHeader.data(), fHeader.size(), MSG_NOSIGNAL);
      char rest;
      // Holding the connection open matters for the size tests: the client has to refuse the
      // header by itself and not because the connection ended.
      if (!fCloseAtOnce)
        ::recv(client, &rest, 1, 0); // until the client gives up
      ::close(client);
    });
  }
  // Shutting the listener down wakes a thread still waiting in accept, so the join ends even if no
  // client ever came. A thread already serving a client waits for that client to close, so the
  // client must go first.
  ~OneHeaderServer() {
    ::shutdown(fFd, SHUT_RDWR);
    ::close(fFd);
    fThread.join();
  }
  uint16_t Port() const { return fPort; }

 private:
  std::string fHeader;
  bool fCloseAtOnce;
  int fFd = -1;
  uint16_t fPort = 0;
  std::thread fThread;
};

// Packs the three numbers into the 12 bytes of a packet header: the type, the body length on the
// wire and the length after unpacking. The tests use it to declare sizes that no body backs up.
std::string HeaderBytes(uint32_t type, uint32_t len, uint32_t unc) {
  std::string out(12, '\0');
  PackPacketHdr(TPacketHdr{type, len, unc}, out.data());
  return out;
}

} // namespace

TEST(ReplyLimits, HugeDeclaredSizesAreRefusedBeforeAllocating) {
  jxt_test::TempFolder logs;
  struct Case {
    const char* name;
    std::string header;
  };
  // Both within the protocol's limit of 0x7D000000, both far beyond any real reply.
  const Case cases[] = {{"body of 2 GB", HeaderBytes(0, 0x7D000000, 0x7D000000)},
                        {"decompressed size of 2 GB", HeaderBytes(0, 100, 0x7D000000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneHeaderServer server(c.header);
    // Declared after the server and so destroyed before it, which closes the socket that the
    // server's thread may be waiting on.
    TConnection conn;
    std::string text, details;
    const std::string params = "HOST=127.0.0.1\r\nSERVICE=" + std::to_string(server.Port()) +
                               "\r\nSERVER=X\r\nLOGFOLDER=" + logs.Path() + "\r\n";
    // No body follows the header, so the refusal can rest on the declared sizes alone.
    EXPECT_EQ(conn.Connect(params, text, details, "JxtConnect"), -1);
    EXPECT_EQ(text.substr(0, 5), "[913]");
  }
}

namespace {

// The process's peak resident memory since the last reset: the kernel keeps the high-water
// mark in VmHWM and lets a process reset it through clear_refs.
void ResetPeakMemory() {
  // The unnamed stream is closed at the end of the statement, so the reset has reached the kernel
  // before the caller takes its next reading.
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The kernel gives the value in kilobytes: "VmHWM: 5120 kB" yields 5242880 bytes, as stoll skips
// the blanks in front and stops at the unit. The result is -1 if there is no such line.
int64_t PeakMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stoll(line.substr(6)) * 1024;
  return -1;
}

// 64 MiB, a quarter of the 256 MiB a reply may announce: room for ordinary buffers, but exceeded
// at once if the announced size were allocated and touched.
constexpr int64_t kLittleMemory = int64_t(64) << 20;

// Joins the files' bytes without their names, in whatever order the directory lists them, so a
// search should stay within one line of a log.
std::string ReadFolder(const std::string& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

} // namespace

// A reply may announce up to 256 MiB before it is refused; what it costs is what arrives.
TEST(ReplyLimits, AnnouncedSizesCostOnlyWhatArrives) {
  tt_test::ExchangeSim sim;
  jxt_test::TempFolder logs;
  struct Case {
    const char* name;
    std::string params;
  };
  // Old mode: a zlib-packed body; new mode: a chunk of the connection's deflate stream.
  const Case cases[] = {{"old mode", jxt_test::OldModeParams(sim, logs.Path())},
                        {"new mode", jxt_test::NewModeParams(sim, logs.Path())}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConnection conn;
    std::string text, details;
    ASSERT_EQ(conn.Connect(c.params, text, details, "JxtConnect"), 0) << text;
    TJxtMsg* msg = nullptr;
    // An undisturbed request first: it supplies the body to compare with, and memory that any such
    // reply needs is already in use before the measurement starts.
    ASSERT_EQ(conn.SendRequest(2, msg), 0) << conn.LastError();
    const std::string structure(msg->Data, msg->DataLen);
    // From here the exchange declares the largest permitted unpacked size for this reply while the
    // content stays the same. It has to come after the reference request, which must be answered
    // normally.
    sim.Fault("2 1 unc-len " + std::to_string(kMaxDecompressedSize));
    ResetPeakMemory();
    // Read directly after the reset, the peak is close to what the process uses now, so the later
    // difference is the growth caused by the request.
    const int64_t before = PeakMemory();
    ASSERT_EQ(conn.SendRequest(2, msg), 0) << conn.LastError();
    EXPECT_LT(PeakMemory() - before, kLittleMemory);
    // The announced size must not leak into the result: the length and the bytes are those of the
    // honest reply.
    EXPECT_EQ(std::string(msg->Data, msg->DataLen), structure);
  }
  // A body announced at the limit of which a few bytes come before the server closes.
  std::string reply = HeaderBytes(0, uint32_t(kMaxDecompressedSize), 100);
  reply += std::string(100, 'x');
  OneHeaderServer server(reply, true);
  TConnection conn;
  std::string text, details;
  const std::string params = "HOST=127.0.0.1\r\nSERVICE=" + std::to_string(server.Port()) +
                             "\r\nSERVER=X\r\nLOGFOLDER=" + logs.Path() + "\r\n";
  ResetPeakMemory();
  const int64_t before = PeakMemory();
  EXPECT_EQ(conn.Connect(params, text, details, "JxtConnect"), -7) << text;
  EXPECT_LT(PeakMemory() - before, kLittleMemory);
}

TEST(ReplyLimits, ReplyThatAsksForADictionaryIsADecompressionError) {
  tt_test::ExchangeSim sim;
  jxt_test::TempFolder logs;
  TConnection conn;
  std::string text, details;
  ASSERT_EQ(conn.Connect(jxt_test::OldModeParams(sim, logs.Path()), text, details, "JxtConnect"), 0)
      << text;
  sim.Fault("2 1 need-dictionary");
  TJxtMsg* msg = nullptr;
  // In zlib, inflate makes no progress while it waits for a dictionary, so a loop that merely
  // called it again would never end. The deadline turns such a hang into a failure after 30
  // seconds.
  jxt_test::WithinDeadline("a reply that needs a dictionary", std::chrono::seconds(30),
                           [&] { EXPECT_EQ(conn.SendRequest(2, msg), -10); });
  // The 2 in the text is zlib's own Z_NEED_DICT, a positive return value that a check for negative
  // codes alone would miss.
  EXPECT_EQ(conn.LastError(), "ZLib error 2: 'need dictionary' in inflate");
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(std::string(msg->Data, msg->DataLen), conn.LastError());
}

TEST(Bzip2Replies, MissingLibraryIsLoggedAndRefused) {
  tt_test::ExchangeSimOptions options;
  options.extraConfig = {"bzip2-min 1"};
  tt_test::ExchangeSim sim(options);
  jxt_test::TempFolder logs;
  // In place before the connection exists, and taken back at the end of the test through its
  // scope.
  const jxt_test::BZip2PathOverride missing("/nonexistent/libbz2.so.1");
  {
    // The inner block ends the connection before the folder is read below.
    TConnection conn;
    std::string text, details;
    // The logon reply is the first bzip2 reply.
    EXPECT_EQ(conn.Connect(jxt_test::NewModeParams(sim, logs.Path()), text, details, "JxtConnect"),
              -10);
    EXPECT_EQ(text, "BZIP2.DLL is not loaded - \"/nonexistent/libbz2.so.1\" not found");
  }
  EXPECT_NE(ReadFolder(logs.Path())
                .find("] BZIP2 library not loaded - \"/nonexistent/libbz2.so.1\" not found\n"),
            std::string::npos)
      << ReadFolder(logs.Path());
}

TEST(TripTime, EncodingFollowsTheServerVersion) {
  // 10000 us of network time: 3 units of 4 ms for servers up to 0x6004F (the exchange reads
  // 12000), the base-4 form above (it reads 10240).
  struct Case {
    const char* version;
    const char* logged;
  };
  const Case cases[] = {{"0x6004F", ", trip 12000 us"}, {"0x60054", ", trip 10240 us"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    tt_test::ExchangeSimOptions options;
    std::string versionLine = "server-version ";
    versionLine += c.version;
    options.extraConfig = {versionLine};
    tt_test::ExchangeSim sim(options);
    jxt_test::TempFolder logs;
    TConnection conn;
    std::string text, details;
    ASSERT_EQ(conn.Connect(jxt_test::NewModeParams(sim, logs.Path()), text, details, "JxtConnect"),
              0)
        << text;
    // Base 16 also accepts the 0x in front, so the string given to the exchange serves as the
    // expected number too.
    EXPECT_EQ(conn.ServerVersion(), std::stoul(c.version, nullptr, 16));
    // Written after the logon, whose own measurement would otherwise replace it. The next request
    // reports this trip, so the encoded value does not depend on the speed of the machine.
    conn.Timings().LastTripTime = 10000;
    // With no execution time to set against it, the whole 10000 us counts as network time.
    conn.Timings().KQAPExecTime = 0;
    TJxtMsg* msg = nullptr;
    ASSERT_EQ(conn.SendRequest(16, msg), 0);
    // The exchange is stopped before its log is read, so nothing is still being added to it.
    sim.Stop();
    std::ifstream log(sim.LogPath());
    std::stringstream all;
    all << log.rdbuf();
    std::string expected = "request 16, 0/0 bytes";
    expected += c.logged;
    EXPECT_NE(all.str().find(expected), std::string::npos) << all.str();
  }
}

namespace {

// A new-mode server of a few messages: balance, logon, open table (with a chosen table
// index and cookie) and logoff; plain bodies, no compression and no extensions.
class CookieServer {
 public:
  // The index and the cookie are sent back exactly as given, without any check, so a test can have
  // the server answer with values the client must refuse.
  CookieServer(int32_t tableIndex, std::string cookie)
      : fTableIndex(tableIndex), fCookie(std::move(cookie)) {
    fFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fFd, 2) != 0)
      throw std::runtime_error("cannot listen");
    socklen_t len = sizeof address;
    ::getsockname(fFd, reinterpret_cast<sockaddr*>(&address), &len);
    fPort = ntohs(address.sin_port);
    fThread = std::thread([this] { Serve(); });
  }
  ~CookieServer() {
    ::shutdown(fFd, SHUT_RDWR);
    ::close(fFd);
    fThread.join();
  }
  uint16_t Port() const { return fPort; }

 private:
  // A stream may deliver a packet in pieces, so reading goes on until all n bytes are there. A
  // closed connection or an error gives false; n of 0 gives true at once, which an empty body
  // relies on.
  static bool ReadAll(int fd, char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t got = ::recv(fd, p, n, 0);
      if (got <= 0)
        return false;
      p += got;
      n -= std::size_t(got);
    }
    return true;
  }
  static void Reply(int fd, uint32_t type, const std::string& body) {
    // Both lengths are the same, which declares the body as not compressed.
    std::string packet = HeaderBytes(type, uint32_t(body.size()), uint32_t(body.size())) + body;
    ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
  }
  // A string travels as a four-byte length in the machine's own byte order and then its bytes, so
  // on a little-endian machine TINY becomes 04 00 00 00 and the four letters.
  static std::string Str(const std::string& s) {
    const uint32_t n = uint32_t(s.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + s;
  }
  // Serves a single client, one request after another, until that client closes or a packet stays
  // incomplete. Each test case therefore needs a server of its own.
  void Serve() {
    const int client = ::accept(fFd, nullptr, nullptr);
    if (client < 0)
      return;
    char header[12];
    while (ReadAll(client, header, 12)) {
      const TPacketHdr h = UnpackPacketHdr(header);
      std::string body(h.MsgLen, '\0');
      if (!ReadAll(client, body.data(), body.size()))
        break;
      // Only the low 16 bits select the answer; whatever the client puts in the upper half is
      // ignored.
      const uint32_t type = h.MsgType & 0xFFFF;
      // Type 18 is used for two messages that differ only in length: 4 bytes for the notice, 44
      // for the balance request. Answering the notice would put each later reply one request out
      // of step.
      if (type == 18 && body.size() == 4)
        continue; // the winner notice has no answer
      if (type == 18 && body.size() == 44) {
        std::string info(124, '\0');
        info[3] = 1;                                             // up
        // The explicit length of 4 is needed because the version starts with a zero byte. High
        // byte first, it reads 0x60054.
        info.replace(16, 4, std::string("\x00\x06\x00\x54", 4)); // version
        Reply(client, 18, info);
      } else if (type == 1) {
        // Eight 16-bit fields with the weekday between month and day, which is why 4 comes before
        // 31.
        const uint16_t date[8] = {2026, 12, 4, 31, 12, 0, 0, 0};
        std::string reply(reinterpret_cast<const char*>(date), 16);
        reply += Str("{G}") + Str("TINY") + Str("Logged on (206)");
        const int32_t session = 7;
        reply.append(reinterpret_cast<const char*>(&session), 4);
        Reply(client, 0, reply);
      } else if (type == 4) {
        // Twelve bytes come before the cookie: the data length of 8, then those 8 bytes, the table
        // index and a row count left at zero. All that follows is the cookie, so its length is not
        // sent but results from the body's size.
        std::string reply(12, '\0');
        const uint32_t dataLen = 8;
        std::memcpy(reply.data(), &dataLen, 4);
        std::memcpy(reply.data() + 4, &fTableIndex, 4);
        Reply(client, 254, reply + fCookie);
      } else {
        // Other requests, the logoff among them, get four zero bytes as a plain success.
        Reply(client, 0, std::string(4, '\0'));
      }
    }
    ::close(client);
  }

  int32_t fTableIndex;
  std::string fCookie;
  int fFd = -1;
  uint16_t fPort = 0;
  std::thread fThread;
};

} // namespace

TEST(OpenTable, CookiesAndIndexesThatARefreshCannotCarryAreRefused) {
  jxt_test::TempFolder logs;
  struct Case {
    const char* name;
    int32_t index;
    std::size_t cookieLen;
    int32_t result;
  };
  // 255 is the largest value that fits in one byte, and the cases stand on both sides of it for
  // the index and for the cookie length. In the accepted case the result 0 is the handle of the
  // first table opened.
  const Case cases[] = {{"index 255, cookie of 255 bytes", 255, 255, 0},
                        {"index 256", 256, 8, -13},
                        {"cookie of 256 bytes", 3, 256, -13},
                        {"negative index", -1, 8, -13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CookieServer server(c.index, std::string(c.cookieLen, 'k'));
    const std::string params =
        "HOST=127.0.0.1:" + std::to_string(server.Port()) +
        "\r\nSERVER=TINY\r\nUSERID=U1\r\nCOMPRESSION=0\r\nLOGFOLDER=" + logs.Path() + "\r\n";
    char text[256];
    const int32_t idx = DoJxtConnect(params.c_str(), text);
    ASSERT_GE(idx, 1) << text;
    TJxtMsg* msg = nullptr;
    EXPECT_EQ(DoJxtOpenTable(idx, "ORDERS", "", 1, &msg), c.result);
    if (c.result < 0) {
      ASSERT_NE(msg, nullptr);
      EXPECT_EQ(std::string(msg->Data, msg->DataLen), "Invalid table cookie received");
    } else {
      // The accepted table can be queued for a refresh; `c.result` is used as the handle here.
      EXPECT_EQ(DoJxtAddTable(idx, c.result, 1), 0);
    }
    // A refused table leaves the connection usable. The disconnect also lets the server's thread
    // finish, which its destructor waits for.
    EXPECT_EQ(DoJxtDisconnect(idx), 0);
  }
}
