/*
 * Runs a TCP server that speaks an old and a new form of one request and reply protocol over a
 * shared Market. AcceptLoop starts a thread for each connection, where Serve builds a Session; its
 * Run reads a header and body, and Handle takes them through DecodeBody, Dispatch and Send.
 * Sessions share the market, the users, the armed faults and the stop pipe, with separate mutexes
 * for users, faults and the log. Start may run once the constructor has loaded everything; Stop
 * wakes the blocked threads, joins them and closes the descriptors.
 */
#include "tools/exchange-sim/SimServer.h"

#include "Libs/Win1251.h"
#include "tools/exchange-sim/SimCompression.h"
#include "tools/exchange-sim/SimWire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace exsim {

namespace {

// A request body larger than this closes the connection instead of being read.
constexpr uint32_t kMaxRequestBody = 64u << 20;

// One 64-bit number fills the groups of 8, 4 and 4 digits, the other those of 4 and 12. With
// braces and dashes that is 38 characters, which fits the buffer with its terminator.
std::string NewGuid() {
  std::random_device device;
  std::mt19937_64 random(device());
  const uint64_t a = random(), b = random();
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                static_cast<unsigned>(b >> 48),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

std::string Ansi(const char* utf8) {
  std::string out;
  Win1251::TryFromUtf8(utf8, out);
  return out;
}

// The value of a KEY=VALUE line of a parameter text; names compare without case.
bool FindParam(const std::string& text, std::string_view name, std::string& value) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t eq = line.find('=');
    // Only the name is trimmed; the value keeps its blanks. The first matching line wins, and
    // without a match `value` is left as it was, so a caller can preset a default.
    if (eq != std::string::npos && EqualsNoCase(TrimText(line.substr(0, eq)), name)) {
      value = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

// Send relies on the length being the first four bytes when it falsifies it for a DataLenOverflow
// fault.
std::string DataMsg(std::string_view data) {
  Writer w;
  w.Str(data);
  return w.Data();
}

// Version 42, still loading, with parameters ABC gives "EXS1;42;L;ABC". The parameters come last
// because ParseCookie takes everything after the third semicolon, so they may hold semicolons
// themselves.
std::string Cookie(const TableCursor& cursor, std::string_view params) {
  return "EXS1;" + std::to_string(cursor.seen) + ";" + (cursor.loading ? "L" : "F") + ";" +
         std::string(params);
}

// A cookie this server wrote; anything else gives a fresh cursor, so the table loads again.
bool ParseCookie(const std::string& cookie, TableCursor& cursor, std::string& params) {
  if (cookie.rfind("EXS1;", 0) != 0)
    return false;
  // In "EXS1;42;L;ABC" `second` is 7, the letter stands at 8, the next semicolon at 9 and the
  // parameters from 10. Empty parameters are accepted, so second + 3 characters are enough.
  const size_t second = cookie.find(';', 5);
  if (second == std::string::npos || second + 2 >= cookie.size() + 1 ||
      cookie.size() < second + 3 || cookie[second + 2] != ';')
    return false;
  const std::string seen = cookie.substr(5, second - 5);
  // Nineteen digits at most stay below 2^64, so stoull cannot go out of range and throw.
  if (seen.empty() || seen.find_first_not_of("0123456789") != std::string::npos || seen.size() > 19)
    return false;
  cursor.seen = std::stoull(seen);
  cursor.loading = cookie[second + 1] == 'L';
  params = cookie.substr(second + 3);
  return true;
}

} // namespace

// What Dispatch returns and Send turns into a packet. A raw reply also goes out unsigned and
// unencrypted, whatever the request was.
struct Reply {
  bool send = true;
  uint32_t type = 0;
  std::string body;
  bool dataPrefixed = true; // the body starts with DataLen
  bool raw = false;         // balance replies: no compression, extensions or trip time
};

// A table opened in the old mode, kept under its handle. A new-mode client carries the same state
// itself, in the cookie.
struct OpenedTable {
  int tableIndex = -1;
  std::string params;
  TableCursor cursor;
};

// One connection, used by its worker thread alone and handling one request at a time. It refers to
// the Server and its configuration, so it must end before they do; Stop joins the workers for that
// reason.
struct Session {
  Server& server;
  const Config& config;
  int fd;
  const ListenerConfig& listener;
  size_t listenerIndex;
  size_t engine; // the market engine this listener serves
  int id;
  Mode mode = Mode::Unknown;
  bool clientCompresses = false;
  bool loggedOn = false;
  User* user = nullptr;
  std::string language = "E";
  InflateStream inflate;
  DeflateStream deflate;
  std::map<int32_t, OpenedTable> tables;
  int32_t nextHandle = 1;
  std::string boards;
  std::string guid, serverName;
  std::unique_ptr<TlsSession> tls;
  // The GOST channel: set up by the certificate exchange, or on the first signed request of
  // a client that signs without encrypting.
  std::unique_ptr<GostSession> gost;
  // A set-up step was confirmed: the client runs a secured channel (encrypted, signed or both).
  bool channelSetUp = false;
  // The set-up named the GOST signing provider: logons and transactions must come signed.
  bool sessionSigns = false;
  // The user and the CONNECTID of the logon string: a client keeps both across its
  // reconnections, a new connection of the same user has another CONNECTID.
  std::string clientKey;
  bool requestEncrypted = false; // the reply to this request goes encrypted too
  bool requestSigned = false;    // the reply to this request is signed too
  std::string signatureError;    // why a signed request was not accepted
  int64_t requestStart = 0;

  Session(Server& s, int socket, size_t index, int number)
      : server(s), config(s.fConfig), fd(socket), listener(s.fConfig.listeners[index]),
        listenerIndex(index), engine(s.fListenerEngines[index]), id(number) {
    guid = listener.guid.empty() ? config.guid : listener.guid;
    serverName = listener.name.empty() ? config.serverName : listener.name;
  }

  // However the connection ends, the session leaves its listener's count of logged-on clients.
  ~Session() { SetLoggedOn(false); }

  const Interface& Iface() const { return server.fMarket->EngineIface(engine); }
  // The rows of the engine's table `tableIndex` that the session has not seen; a logged-on
  // user sees only its firm's rows of the private tables.
  int Collect(int tableIndex, const std::string& params, TableCursor& cursor, size_t limit,
              std::string& rows) {
    const int index = server.fMarket->MarketTable(engine, tableIndex);
    if (index < 0)
      return 0;
    return server.fMarket->CollectRows(index, params, cursor, limit, rows,
                                       user ? &user->firm : nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void SetLoggedOn(bool on) {
    // The count moves only on a real change, so a second logon on one connection, or a logoff
    // followed by the destructor, is not counted twice. Balance reports this count.
    if (on != loggedOn)
      server.fLoggedOn[listenerIndex] += on ? 1 : -1;
    loggedOn = on;
  }

  void Log(const std::string& line) {
    std::string text = "#";
    text += std::to_string(id);
    text += ' ';
    text += line;
    server.Log(text);
  }

  // Waits on the stop pipe along with the socket. Nobody reads the byte that Stop writes, so the
  // pipe stays readable and wakes every waiting session; the timeout is a second chance to see
  // fStopping.
  bool ReadExact(char* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {server.fWakeRead, POLLIN, 0}};
      const int rc = poll(fds, 2, 500);
      if (server.fStopping)
        return false;
      if (rc < 0 && errno == EINTR)
        continue;
      if (rc < 0)
        return false;
      // A hang-up or an error also goes on to recv, which hands over the bytes still waiting and
      // then reports the end.
      if (rc == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      const ssize_t got = recv(fd, out + done, n - done, 0);
      if (got <= 0)
        return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

  // The body grows with the bytes that arrive, never to the announced length up front: a
  // header may announce far more than the client ever sends.
  bool ReadBody(std::string& body, size_t length) {
    // A body of 100000 bytes is read as 65536 and then 34464.
    constexpr size_t kStep = 65536;
    while (body.size() < length) {
      const size_t start = body.size();
      const size_t step = std::min(kStep, length - start);
      body.resize(start + step);
      if (!ReadExact(body.data() + start, step))
        return false;
    }
    return true;
  }

  bool WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a connection
      // closed by the client an error result here, where SIGPIPE would end the whole process.
      const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR)
        continue;
      if (sent <= 0)
        return false;
      done += static_cast<size_t>(sent);
    }
    return true;
  }

  // The first packet tells the mode: flags or a trip time in the type word, a set-up or
  // balance message, or a logon body beginning with a client time and "LOGON" are the new
  // mode; everything else is the old mode.
  static Mode DetectMode(const RawHeader& raw, const std::string& body) {
    const uint32_t type = raw.msgType & 0xFFFFu;
    // The extensions flag is masked out, so a header with that flag alone goes on to the tests
    // below.
    if ((raw.msgType & (kFlagMask & ~kFlagExtensions)) || (raw.msgType & kTripMask))
      return Mode::New;
    if (type == 18 || type == 25 || type == 14 || type == 21 || type == 17 || type == 15)
      return Mode::New;
    // In the old layout the encrypted flag sits in the length word, and a body shorter than its
    // unpacked length is compressed. Neither kind can be searched for a logon word.
    if ((raw.msgLen & kFlagEncrypted) || raw.msgLen < raw.uncLen)
      return Mode::Old;
    // The 20 bytes skipped are the client time and the word after it, which Logon reads first.
    // With a 4-byte length and the five letters of LOGON, 29 bytes is the shortest body that can
    // match.
    if (type == 1 && body.size() >= 29) {
      Reader r(std::string_view(body).substr(20));
      const uint32_t len = r.U32();
      if ((len == 5 || len == 7) && r.Left() >= len) {
        const std::string word = r.Bytes(len);
        if (word == "LOGON" || word == "RELOGON")
          return Mode::New;
      }
    }
    return Mode::Old;
  }

  void Run() {
    while (!server.fStopping) {
      char headerBytes[kHeaderSize];
      if (!ReadExact(headerBytes, kHeaderSize))
        return;
      requestStart = NowMicros();
      const RawHeader raw = UnpackRaw(reinterpret_cast<const uint8_t*>(headerBytes));
      // The body has to be read before DetectMode can look at it, so the first packet is measured
      // the old way, with the flag bit cleared from its length.
      const uint32_t wireLen = mode == Mode::New ? raw.msgLen : raw.msgLen & ~kFlagEncrypted;
      if (wireLen > kMaxRequestBody) {
        Log("request body of " + std::to_string(wireLen) + " bytes refused; closing");
        return;
      }
      std::string body;
      if (!ReadBody(body, wireLen))
        return;
      if (mode == Mode::Unknown) {
        mode = DetectMode(raw, body);
        Log(std::string("protocol mode ") + (mode == Mode::New ? "new" : "old"));
      }
      const Header header = SplitHeader(mode, raw);
      // A silent listener takes requests in and drops them, so the client waits on a connection
      // that stays open.
      if (listener.silent)
        continue;
      // Whatever a handler throws ends this connection only; the other sessions go on.
      try {
        if (!Handle(header, std::move(body)))
          return;
      } catch (const std::exception& e) {
        Log(std::string("request failed: ") + e.what() + "; closing");
        return;
      }
    }
  }

  bool TlsUp() const { return tls && tls->Established(); }
  bool GostUp() const { return gost && gost->Established(); }

  // Decryption (TLS or GOST, whichever channel was set up), decompression, then the check
  // of a signed body, whose content is the request.
  std::string DecodeBody(const Header& h, std::string body) {
    // Run has checked the length on the wire. The unpacked length is a separate claim of the
    // client and is bounded before the decompressors get it.
    if (h.uncLen > kMaxRequestBody)
      throw ProtocolError("request of " + std::to_string(h.uncLen) + " bytes refused");
    // Set afresh for each request, because Send signs and encrypts the reply according to these
    // members; a value left from the last request would dress up the answer to a plain one.
    requestEncrypted = (h.flags & kFlagEncrypted) != 0;
    requestSigned = false;
    signatureError.clear();
    if (requestEncrypted) {
      if (TlsUp())
        body = tls->Decrypt(body);
      else if (GostUp())
        body = gost->Decrypt(body);
      else
        throw ProtocolError("an encrypted body without an established channel");
    }
    // The new mode flags a compressed body, and one such request also turns on compressed replies
    // for the session. The old mode is told by size: a body shorter than its unpacked length is
    // compressed.
    if (mode == Mode::New) {
      if (h.flags & kFlagDeflate) {
        clientCompresses = true;
        body = inflate.Decompress(body, h.uncLen);
      }
    } else if (body.size() < h.uncLen) {
      body = ZlibDecompress(body, h.uncLen);
    }
    if (!(h.flags & kFlagSigned))
      return body;
    if (!server.fGost) {
      signatureError = "signed requests are not accepted without the GOST mode";
      return std::string();
    }
    if (!gost)
      gost = std::make_unique<GostSession>(*server.fGost);
    // A SignatureError leaves a reason that Handle answers with a refusal, and the connection goes
    // on. Any other exception passes through to Run, which closes it.
    try {
      std::string content = gost->Verify(body);
      requestSigned = true;
      Log("signed request " + std::to_string(h.type) + " verified");
      return content;
    } catch (const SignatureError& e) {
      signatureError = e.what();
      return std::string();
    }
  }

  // Handles one request; false closes the connection.
  bool Handle(const Header& h, std::string wireBody) {
    Log("request " + std::to_string(h.type) + ", " + std::to_string(h.msgLen) + "/" +
        std::to_string(h.uncLen) + " bytes" +
        (mode == Mode::New ? ", trip " +
                                 std::to_string(DecodeTripTime(h.tripCode << kTripShift,
                                                               config.serverVersion > 0x6004F)) +
                                 " us"
                           : ""));
    const std::string body = DecodeBody(h, std::move(wireBody));
    if (signatureError.empty() && sessionSigns && !requestSigned && MustBeSigned(h.type))
      signatureError = "the request is not signed";
    // The refusal leaves before TakeFault, so such a request does not advance the count by which
    // faults pick their call.
    if (!signatureError.empty()) {
      Log("signed request " + std::to_string(h.type) + " refused: " + signatureError);
      return Send(Refuse(253, "ERROR: The signature of the request is not valid (913)",
                         IsRawTextRequest(h.type)),
                  nullptr);
    }
    // With four bytes type 18 is a notice that gets no reply; with any other size it is the
    // balance question that Dispatch answers.
    if (h.type == 18 && body.size() == 4) {
      Log("winner notice");
      return true;
    }
    Fault fault;
    const bool faulty = server.TakeFault(h.type, fault);
    if (faulty) {
      Log("fault on request " + std::to_string(h.type));
      if (fault.action == FaultAction::Delay) {
        // Waits on the stop pipe, so that stopping the server ends the delay.
        pollfd wake{server.fWakeRead, POLLIN, 0};
        poll(&wake, 1, static_cast<int>(std::clamp<int64_t>(fault.arg, 0, 3600000)));
        if (server.fStopping)
          return false;
      }
      // DropBefore closes with the request not carried out, while DropAfter, tested below, closes
      // once the reply is sent. Silent keeps the connection and leaves the client waiting.
      if (fault.action == FaultAction::DropBefore)
        return false;
      if (fault.action == FaultAction::Silent)
        return true;
    }
    // A scripted reply stands in for the request, which is not carried out.
    Reply reply;
    if (faulty && fault.action == FaultAction::Reply) {
      reply.type = static_cast<uint32_t>(fault.arg);
      reply.dataPrefixed = !IsRawTextRequest(h.type);
      reply.body = reply.dataPrefixed ? DataMsg(fault.text) : fault.text;
    } else {
      reply = Dispatch(h.type, body, faulty ? &fault : nullptr);
    }
    if (!reply.send)
      return true;
    if (!Send(reply, faulty ? &fault : nullptr))
      return false;
    // BadLength closes as well: its header announced a body that was not sent, so the client could
    // not find the start of a further reply.
    if (faulty &&
        (fault.action == FaultAction::DropAfter || fault.action == FaultAction::BadLength))
      return false;
    if (h.type == 10)
      Log("logged off");
    return true;
  }

  // What a signing client signs and a signing session therefore refuses unsigned: the logons
  // and the transactions.
  static bool MustBeSigned(uint32_t type) {
    return type == 1 || type == 3 || type == 12 || type == 13;
  }

  // Logon and set-up replies carry their text as it is; data replies as DataLen and data.
  static bool IsRawTextRequest(uint32_t type) {
    return type == 1 || type == 14 || type == 15 || type == 17 || type == 21 || type == 25;
  }

  // Builds the packet from the inside out: extensions, signature, compression, encryption, header.
  // DecodeBody undoes a request in the opposite order, so a change to one order must be made in
  // both. uncLen is taken after signing and before compression, since it is the size the receiver
  // unpacks to.
  bool Send(const Reply& reply, const Fault* fault) {
    std::string body = reply.body;
    uint32_t flags = 0;
    // Overstates DataLen by 1000: a body of 24 bytes holds 20 bytes of data and announces 1020.
    if (fault && fault->action == FaultAction::DataLenOverflow && reply.dataPrefixed &&
        body.size() >= 4) {
      Writer w;
      w.Bytes(body);
      w.PatchU32(0, static_cast<uint32_t>(body.size() - 4 + 1000));
      body = w.Data();
    }
    const int64_t now = NowMicros();
    // Counted from the moment the header was read, so it includes the arrival of the body, a Delay
    // fault and the handling.
    const int64_t elapsed = now - requestStart;
    if (!reply.raw && config.extensions) {
      body += BuildExtensions(now, static_cast<uint32_t>(elapsed / 2));
      flags |= kFlagExtensions;
    }
    // Appends a word 100 above the body's size and sets the flag, even when the configuration has
    // extensions off.
    if (fault && fault->action == FaultAction::BadExtensions) {
      Writer w;
      w.U32BE(static_cast<uint32_t>(body.size() + 100));
      body += w.Data();
      flags |= kFlagExtensions;
    }
    // A reply to a signed request is signed: the whole body with its extensions becomes
    // the content of an attached signed message, which is then compressed and encrypted.
    if (requestSigned && !reply.raw) {
      const std::string content = body;
      body = gost->Sign(content);
      flags |= kFlagSigned;
      if (fault && fault->action == FaultAction::TamperSigned)
        body = TamperSignedContent(std::move(body), content);
    }
    const uint32_t uncLen = static_cast<uint32_t>(body.size());
    // Faults that give the client a packed body whatever its size.
    const bool uncLenFault = fault && fault->action == FaultAction::UncLen;
    const bool dictionaryFault = fault && fault->action == FaultAction::NeedDictionary;
    if (!reply.raw) {
      // The client must have asked for compression, by its logon string or by sending a compressed
      // request. Bodies of 8 bytes or fewer go as they are unless a fault wants them packed.
      if (mode == Mode::New && clientCompresses && (body.size() > 8 || uncLenFault)) {
        if (config.bzip2Min > 0 && body.size() >= config.bzip2Min) {
          body = Bzip2Compress(body);
          flags |= kFlagBzip2;
        } else {
          body = deflate.Compress(body);
          flags |= kFlagDeflate;
        }
      } else if (mode == Mode::Old &&
                 (uncLenFault || dictionaryFault || (config.compressOld && body.size() > 128))) {
        // Packed against itself as the dictionary, the body shrinks to a few bytes.
        std::string packed = ZlibCompress(body, dictionaryFault ? body : std::string());
        // Packing is kept only when it saves more than an eighth: 800 bytes must come out below
        // 700. The two faults take the packed form regardless.
        if (uncLenFault || dictionaryFault || packed.size() < body.size() - body.size() / 8)
          body = std::move(packed);
      }
    }
    if (requestEncrypted && !reply.raw) {
      body = TlsUp() ? tls->Encrypt(body) : gost->Encrypt(body);
      flags |= kFlagEncrypted;
    }
    Header header;
    header.type = reply.type;
    header.flags = flags;
    header.msgLen = static_cast<uint32_t>(body.size());
    header.uncLen = uncLenFault ? static_cast<uint32_t>(fault->arg) : uncLen;
    if (mode == Mode::New && !reply.raw)
      header.tripCode = EncodeTripTime(elapsed, true) >> kTripShift;
    if (fault && fault->action == FaultAction::BadType)
      header.type = 256;
    // The header announces 0x7D000001 bytes and nothing follows it.
    if (fault && fault->action == FaultAction::BadLength) {
      header.msgLen = 0x7D000001u;
      body.clear();
    }
    std::string out;
    // Keep-alive headers go ahead of the reply in the same write. The configured number applies to
    // each reply, and a KeepAlive fault adds its own.
    const int keepAlives =
        config.keepAlive +
        (fault && fault->action == FaultAction::KeepAlive ? static_cast<int>(fault->arg) : 0);
    for (int i = 0; i < keepAlives; ++i) {
      const auto bytes = EncodeHeader(mode, Header{kKeepAlive, 0, 0, 0, 0});
      out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const auto bytes = EncodeHeader(mode, header);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    out += body;
    Log("reply " + std::to_string(reply.type) + ", " + std::to_string(header.msgLen) + "/" +
        std::to_string(uncLen) + " bytes");
    return WriteAll(out);
  }

  // `raw` here only leaves out the length before the text, for the requests of IsRawTextRequest.
  // It does not set Reply::raw, so the refusal is still compressed, signed and encrypted like
  // other replies.
  Reply Refuse(uint32_t type, const std::string& text, bool raw = false) {
    Reply r;
    r.type = type;
    r.dataPrefixed = !raw;
    r.body = raw ? text : DataMsg(text);
    return r;
  }

  Reply Data(uint32_t type, const std::string& data) {
    Reply r;
    r.type = type;
    r.body = DataMsg(data);
    return r;
  }

  Reply Dispatch(uint32_t type, const std::string& body, const Fault* fault) {
    Reader r(body);
    switch (type) {
    case 18:
      return Balance();
    case 14:
    case 15:
    case 17:
    case 21:
    case 25:
      return SecureStep(type, body);
    case 1:
      return Logon(r, fault);
    default:
      break;
    }
    // Balance, channel set-up and logon are handled above because they come before a logon;
    // everything below may count on a user being set.
    if (!loggedOn)
      return Refuse(250, "ERROR: You are not logged on (901)");
    switch (type) {
    case 2:
      return Structure(0);
    case 23:
      return Structure(r.U32());
    case 3:
    case 12:
    case 13:
      return Transaction(type, r);
    case 4: {
      const std::string name = r.Str(), params = r.Str();
      // The flag byte may be absent; the rows then stop at the page size and the client gets the
      // rest by refreshing.
      const bool complete = r.Left() > 0 && r.U8() != 0;
      return Open(name, params, nullptr, complete);
    }
    case 24: {
      const std::string name = r.Str(), params = r.Str(), cookie = r.Str();
      // A table resumed from a cookie is sent without a page limit.
      return Open(name, params, &cookie, true);
    }
    case 5:
      return Close(r);
    case 6:
      return Refresh(r);
    case 7:
      return GetSnapshot();
    case 8:
      return SetSnapshot(body);
    case 10:
      // The connection and its opened tables stay, but requests past the check above are refused
      // until the next logon.
      SetLoggedOn(false);
      return Data(0, "");
    case 11:
    case 20:
      return ExtData(type, r);
    case 16:
      return ServerInfo();
    case 19:
      return SelectBoards(r);
    default:
      return Refuse(248, "ERROR: Request " + std::to_string(type) + " is not supported (902)");
    }
  }

  // The layout is fixed: seven 32-bit words, then eight cipher names of 12 bytes each, 28 + 96 =
  // 124 bytes. Shorter names are filled with zeros, longer ones cut, and ciphers after the eighth
  // left out.
  Reply Balance() {
    Writer w;
    w.U32BE(listener.up);
    // The load reported is the configured figure plus the sessions now logged on through this
    // listener.
    w.U32BE(listener.clients + static_cast<uint32_t>(server.fLoggedOn[listenerIndex].load()));
    w.U32BE(listener.minRequestTime);
    w.U32BE(listener.msPerClient);
    w.U32BE(config.serverVersion);
    w.U32BE(static_cast<uint32_t>(listener.accessTime >> 32));
    w.U32BE(static_cast<uint32_t>(listener.accessTime));
    for (size_t i = 0; i < 8; ++i) {
      std::string name = i < config.ciphers.size() ? config.ciphers[i] : std::string();
      name.resize(12, '\0');
      w.Bytes(name);
    }
    Reply reply;
    reply.type = 18;
    reply.body = w.Data();
    reply.dataPrefixed = false;
    reply.raw = true;
    return reply;
  }

  // Set-up steps: an init block (none for type 15), then the step data. Without step data
  // the step is simply confirmed. With it the data are, when the block names the encrypt
  // provider "Validata.FrameEncrypt", the client's certificate (type 25; the answer is the
  // server's certificate), otherwise the client's TLS handshake flights (type 25, then 15).
  // A positive answer is the server's part followed by the server time in the 16-byte
  // calendar form.
  Reply SecureStep(uint32_t type, const std::string& body) {
    const size_t prefix = InitBlockSize(type);
    if (body.size() < prefix)
      return Refuse(253, "ERROR: Invalid channel set-up block (903)", true);
    InitBlock block;
    if (prefix > 0) {
      block = ParseInitBlock(body, prefix);
      // Each step with an init block decides again whether the session signs. A type 15 step has
      // no block and leaves the choice as it was.
      sessionSigns = server.fGost && block.signingProvider == "Validata.Signing";
      Log("set-up step " + std::to_string(type) + " for user '" + block.userId + "', server '" +
          block.serverId + "', signing '" + block.signingProvider + "' " + block.signingAlgorithm +
          ", encryption '" + block.encryptProvider + "' " + block.encryptAlgorithm);
    }
    const std::string_view step = std::string_view(body).substr(prefix);
    std::string answer;
    if (!step.empty() && type == 25 && block.encryptProvider == "Validata.FrameEncrypt") {
      if (!server.fGost)
        return Refuse(253, "ERROR: Channel encryption is not available on this server (903)", true);
      // A session has one channel at a time: starting GOST drops TLS, and the branch below does
      // the reverse.
      tls.reset();
      gost = std::make_unique<GostSession>(*server.fGost);
      try {
        answer = gost->Handshake(step);
      } catch (const ProtocolError& e) {
        Log(std::string("set-up failed: ") + e.what());
        gost.reset();
        return Refuse(253, "ERROR: The secure channel cannot be established (903)", true);
      }
      Log("secure channel GOST with \"" + gost->PeerSubject() + "\"");
    } else if (!step.empty() || type == 15) {
      if (!server.fTls)
        return Refuse(253, "ERROR: Channel encryption is not available on this server (903)", true);
      // Type 15 continues a handshake, so it needs a TLS session that exists and is not finished.
      // Any other type with step data begins a new one.
      if (type != 15) {
        gost.reset();
        tls = std::make_unique<TlsSession>(*server.fTls);
      } else if (!tls || tls->Established())
        return Refuse(253, "ERROR: Unexpected channel set-up step (903)", true);
      try {
        answer = tls->Handshake(step);
      } catch (const ProtocolError& e) {
        Log(std::string("set-up failed: ") + e.what());
        tls.reset();
        return Refuse(253, "ERROR: The secure channel cannot be established (903)", true);
      }
      if (tls->Established())
        Log("secure channel " + tls->Version() + ", " + tls->Cipher());
    }
    // Set even when the step carried no data or the TLS handshake still needs another flight.
    // Logon reads it to choose the form of the server time.
    channelSetUp = true;
    Reply reply;
    reply.type = kPositive;
    reply.dataPrefixed = false;
    reply.body = answer + CalendarTime(NowMicros());
    return reply;
  }

  Reply Logon(Reader& r, const Fault* fault) {
    std::string logonString, kind = "LOGON", connectId;
    User* found = nullptr;
    // Held to the end because a transaction in another session, which takes the same mutex, is
    // given the user list and may change a password in it.
    std::lock_guard lock(server.fUsersMutex);
    if (mode == Mode::New) {
      r.Bytes(16); // client time
      r.U32();
      kind = r.Str();
      logonString = r.Str();
      std::string version, userId, password;
      FindParam(logonString, "VERSION", version);
      // The version is a dollar sign and hexadecimal digits: "$1F" reads as 31. A text without the
      // sign is refused like a version that is too old.
      if (version.size() < 2 || version[0] != '$' ||
          std::strtoul(version.c_str() + 1, nullptr, 16) < config.minClientVersion)
        return Refuse(249, "ERROR: Client version " + version + " is not supported (904)", true);
      FindParam(logonString, "USERID", userId);
      FindParam(logonString, "PASSWORD", password);
      userId = TrimText(userId);
      for (User& u : server.fConfig.users)
        if (EqualsNoCase(u.id, userId) && u.password == password)
          found = &u;
      FindParam(logonString, "CONNECTID", connectId);
      // A logon string without COMPRESSION turns compression on; 0 or a text that is not a number
      // turns it off.
      std::string compression = "2";
      FindParam(logonString, "COMPRESSION", compression);
      clientCompresses = std::atoi(compression.c_str()) > 0;
    } else {
      const uint32_t version = r.U32();
      const std::string subject = r.Str();
      // The language text is optional. Kept as the logon string, it goes through the same Language
      // and Boards search as in the new mode.
      if (r.Left() >= 4) {
        std::string languageLine = r.Str();
        logonString = languageLine;
      }
      if (version < config.minClientVersion)
        return Refuse(249, "ERROR: Client version is not supported (904)", true);
      // A subject in the request must equal that of a user; a request without one takes the
      // configured old-mode user, if there is any.
      for (User& u : server.fConfig.users)
        if ((!subject.empty() && u.subject == subject) ||
            (subject.empty() && !config.oldModeUser.empty() &&
             EqualsNoCase(u.id, config.oldModeUser)))
          found = &u;
    }
    // A refused logon also ends the logon that the session had before.
    if (!found) {
      Log(kind + " refused");
      SetLoggedOn(false);
      return Refuse(253, "ERROR: Invalid user name or password (201)", true);
    }
    user = found;
    // The line break keeps id and CONNECTID apart. An old-mode key has no CONNECTID, which does no
    // harm: only new-mode transactions carry the sequence number that is looked up with it.
    clientKey = user->id + "\n" + connectId;
    language = user->language;
    std::string wanted;
    if (FindParam(logonString, "Language", wanted) && !wanted.empty()) {
      // Only the first letter counts, in either case: "russian" gives R, and anything that does
      // not begin with R gives E.
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(wanted[0])));
      language = letter == 'R' ? "R" : "E";
    }
    std::string selected;
    if (FindParam(logonString, "Boards", selected))
      boards = selected;
    SetLoggedOn(true);
    Log(kind + " of " + user->id);

    int32_t sessionId = config.sessionId;
    std::string replyGuid = guid;
    // The two faults alter this reply only. The configuration keeps its session number, which the
    // snapshot requests go on comparing with.
    if (fault && fault->action == FaultAction::NewSession)
      sessionId += 1;
    if (fault && fault->action == FaultAction::NewGuid)
      replyGuid = NewGuid();
    std::string text = language == "R"
                           ? Ansi("Пользователь ") + user->id + Ansi(" зарегистрирован. Фирма: ") +
                                 user->firm + " (206)"
                           : "User " + user->id + " is logged on. Firm: " + user->firm + " (206)";
    // A zero byte parts the sentence for the user from the KEY=VALUE list behind it. Both travel
    // in one string, whose length counts the zero.
    text += '\0';
    text += "FI=" + user->firm + ";LN=" + language + ";UT=" + user->userType +
            ";FT=" + user->firmType + ";UR=" + user->role + ";EXP=" + user->expires +
            ";MS=" + user->messageSet + ";IFC=" + Iface().name;
    // The client reads the reply's server time in the calendar form, except on a secured
    // channel when it leaves the clock alone (SYNCTIME empty, 0, N or F): then as seconds
    // and microseconds.
    std::string sync;
    FindParam(logonString, "SYNCTIME", sync);
    sync = TrimText(sync);
    for (char& ch : sync)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const bool modifyTime = !sync.empty() && sync != "0" && sync != "N" && sync != "F";
    // TlsUp alone would miss a GOST channel and a client that only signs, so a confirmed set-up
    // step counts too.
    const bool secured = TlsUp() || channelSetUp;
    Writer w;
    w.Bytes(secured && !modifyTime ? PreciseTime(NowMicros()) : CalendarTime(NowMicros()));
    w.Str(replyGuid);
    w.Str(serverName);
    w.Str(text);
    w.I32(sessionId);
    Reply reply;
    reply.type = 0;
    reply.dataPrefixed = false;
    reply.body = w.Data();
    return reply;
  }

  Reply Structure(uint32_t format) {
    // The low byte of the request word is the structure version, and the whole word goes on to
    // BuildStructure. A type 2 request has no word and is served as 0.
    if ((format & 0xFF) > config.maxStructureVersion)
      return Refuse(248, "ERROR: Structure version " + std::to_string(format & 0xFF) +
                             " is not supported (905)");
    return Data(kPositive, BuildStructure(Localized(Iface(), language), format));
  }

  Reply ServerInfo() {
    Writer w;
    w.I32(config.systemKind);
    w.I32(config.sessionId);
    w.U32(config.serverVersion);
    std::string name = serverName;
    name.resize(32, '\0');
    w.Bytes(name);
    w.Bytes(CalendarTime(NowMicros()));
    // Three words, 32 bytes of name and 16 of time make 60, so seven zeros bring the description
    // to offset 67. The fields before it must not outgrow 67 bytes, or the unsigned subtraction
    // would wrap.
    w.Bytes(std::string(67 - w.Size(), '\0'));
    w.Bytes("Exchange simulator " + serverName);
    w.U8(0);
    w.Bytes(std::string(13, '\0'));
    w.U8(static_cast<uint8_t>(config.systemId));
    return Data(0, w.Data());
  }

  Reply Transaction(uint32_t type, Reader& r) {
    uint32_t sequence = 0;
    bool sequenced = false;
    // The new mode sends time and address with each transaction. In the old mode type 13 has both,
    // type 12 the address only and type 3 neither.
    if (mode == Mode::New || type == 13)
      r.Bytes(16); // client time
    if (mode == Mode::New || type == 12 || type == 13)
      r.I32(); // client address
    const std::string name = r.Str();
    const std::string params = r.Str();
    if (mode == Mode::New && r.Left() >= 4) {
      sequence = r.U32();
      sequenced = true;
    }
    // Held from the look-up to the storing of the answer, so that a client that reconnects and
    // resends cannot slip in between and have the transaction run twice. It also covers the user
    // list given to Execute.
    std::lock_guard lock(server.fUsersMutex);
    if (sequenced) {
      auto& last = server.fLastTransaction[clientKey];
      // Only the last answer of each client is kept. If #7 placed an order and the connection
      // broke before the reply, #7 sent again under the same CONNECTID gets that reply and places
      // no second order. An empty text counts as no answer, which is how a new entry looks.
      if (last.first == sequence && !last.second.second.empty()) {
        Log("transaction " + name + " #" + std::to_string(sequence) +
            " sent again; the first answer stands");
        return Data(last.second.first, last.second.second);
      }
    }
    TransactionContext context{user, &language, engine, &server.fConfig.users};
    std::string filled;
    for (const std::string& field : server.fMarket->FilledFields(name, params))
      filled += (filled.empty() ? "" : ",") + field;
    Log("transaction " + name + " fields " + (filled.empty() ? "-" : filled));
    const TransactionReply answer = server.fMarket->Execute(name, params, context);
    Log("transaction " + name + " -> " + std::to_string(answer.type));
    if (sequenced)
      server.fLastTransaction[clientKey] = {sequence, {answer.type, answer.text}};
    return Data(answer.type, answer.text);
  }

  Reply OpenReply(int32_t handle, int tableIndex, const std::string& params, TableCursor& cursor,
                  bool complete) {
    std::string rows;
    const int count = Collect(tableIndex, params, cursor, complete ? 0 : config.pageSize, rows);
    Writer data;
    data.I32(handle);
    data.I32(std::max(count, 0));
    data.Bytes(rows);
    Reply reply = Data(kPositive, data.Data());
    // The cookie is made after Collect has advanced the cursor; made earlier, it would have the
    // client receive the same rows again.
    if (mode == Mode::New)
      reply.body += Cookie(cursor, params);
    return reply;
  }

  Reply Open(const std::string& name, const std::string& params, const std::string* cookie,
             bool complete) {
    const Interface& iface = Iface();
    const int index = iface.TableIndex(name);
    if (index < 0)
      return Refuse(0, "ERROR: Unknown table " + name + " (906)");
    const Message& table = iface.tables[static_cast<size_t>(index)];
    // Parameters are left out altogether or fill the table's input fields exactly.
    if (!params.empty() && params.size() != static_cast<size_t>(table.inputLength))
      return Refuse(0, "ERROR: Invalid parameters of table " + name + " (907)");
    TableCursor cursor;
    if (cookie) {
      std::string cookieParams;
      TableCursor resumed;
      // A cookie holds only for the parameters it was made with, since others select other rows.
      // In any other case the table loads from the beginning.
      if (ParseCookie(*cookie, resumed, cookieParams) && cookieParams == params)
        cursor = resumed;
    }
    if (mode == Mode::New) {
      // Tests with the longest version number, 20 digits, so that a cookie accepted now still fits
      // when the version has grown. With 28 characters taken by the rest, 227 remain for the
      // parameters.
      if (Cookie(TableCursor{~0ull, true}, params).size() > 255)
        return Refuse(0, "ERROR: Parameters of table " + name + " are too long (908)");
      // In the new mode the table's index serves as its handle and the session stores nothing.
      return OpenReply(index, index, params, cursor, complete);
    }
    const int32_t handle = nextHandle++;
    OpenedTable& opened = tables[handle];
    opened.tableIndex = index;
    opened.params = params;
    Reply reply = OpenReply(handle, index, params, cursor, complete);
    // OpenReply advanced the local cursor; without this copy the next refresh would send these
    // rows once more.
    opened.cursor = cursor;
    return reply;
  }

  Reply Close(Reader& r) {
    const int32_t handle = r.Left() >= 4 ? r.I32() : -1;
    // A new-mode client holds its own cursors, so there is nothing to release and any handle is
    // answered as closed.
    if (mode == Mode::Old && tables.erase(handle) == 0)
      return Refuse(248, "ERROR: Invalid table handle (909)");
    return Data(0, "");
  }

  // Reads entries up to a handle of -1, then collects for each the rows it has not seen. In the
  // old mode the cursors come from `tables` and go back there; in the new mode they arrive as
  // cookies, and the changed ones follow the data in the reply.
  Reply Refresh(Reader& r) {
    struct Entry {
      int32_t handle, ref;
      int tableIndex;
      std::string params;
      TableCursor cursor;
      std::string oldCookie;
    };
    std::vector<Entry> entries;
    while (true) {
      const int32_t handle = r.I32();
      if (handle == -1)
        break;
      Entry e;
      e.handle = handle;
      e.ref = r.I32();
      if (mode == Mode::New) {
        // The index comes from the client; one outside the engine's tables makes Collect return no
        // rows.
        e.tableIndex = r.U8();
        e.oldCookie = r.ShortStr();
        if (!ParseCookie(e.oldCookie, e.cursor, e.params))
          e.cursor = TableCursor{};
      } else {
        const auto found = tables.find(handle);
        if (found == tables.end())
          return Refuse(0, "ERROR: Invalid table handle " + std::to_string(handle) + " (909)");
        e.tableIndex = found->second.tableIndex;
        e.params = found->second.params;
        e.cursor = found->second.cursor;
      }
      entries.push_back(std::move(e));
    }
    Writer data;
    // Holds the place of the block count, which is known only at the end because a table without
    // new rows writes no block.
    data.I32(0);
    int blocks = 0;
    for (Entry& e : entries) {
      if (data.Size() >= config.pageSize)
        break; // the rest waits for the next refresh: this reply already says more is pending
      std::string rows;
      // The check above keeps this above zero, which matters because CollectRows takes a limit of
      // 0 as no limit.
      const size_t limit = config.pageSize - data.Size();
      const int count = Collect(e.tableIndex, e.params, e.cursor, limit, rows);
      // Stored before the empty case is skipped, because the cursor may have moved although no row
      // came out.
      if (mode == Mode::Old)
        tables[e.handle].cursor = e.cursor;
      if (count == 0)
        continue;
      data.I32(e.ref);
      data.I32(std::max(count, 0));
      data.Bytes(rows);
      ++blocks;
    }
    data.PatchU32(0, static_cast<uint32_t>(blocks));
    Reply reply = Data(kPositive, data.Data());
    if (mode == Mode::New) {
      Writer cookies;
      uint32_t changed = 0;
      for (const Entry& e : entries) {
        // A cookie goes back only if it differs from the one received. Entries that the page had
        // no room for keep theirs, so the next refresh takes them up where they were.
        const std::string cookie = Cookie(e.cursor, e.params);
        if (cookie == e.oldCookie)
          continue;
        cookies.I32(e.handle);
        cookies.ShortStr(cookie);
        ++changed;
      }
      if (changed > 0) {
        Writer head;
        head.U32(changed);
        reply.body += head.Data() + cookies.Data();
      }
    }
    return reply;
  }

  Reply GetSnapshot() {
    Writer w;
    w.Bytes("EXSNAP01");
    w.I32(config.sessionId);
    w.U32(static_cast<uint32_t>(tables.size()));
    for (const auto& [handle, t] : tables) {
      w.I32(handle);
      w.I32(t.tableIndex);
      w.Str(t.params);
      // The cookie is written with empty parameters because they have a field of their own just
      // before it. SetSnapshot reads the fields in this same order.
      w.Str(Cookie(t.cursor, ""));
    }
    return Data(0, w.Data());
  }

  Reply SetSnapshot(const std::string& body) {
    if (mode == Mode::New) {
      // The session number is the big-endian word at offset 24, hence at least 28 bytes. Nothing
      // is restored in this mode, as the client's cookies hold the state.
      if (body.size() >= 28 && body.compare(0, 8, "JXTLOC14") == 0) {
        Reader r(std::string_view(body).substr(24));
        if (static_cast<int32_t>(r.U32BE()) != config.sessionId)
          return Refuse(249, "ERROR: The snapshot belongs to another trading session (910)");
      }
      return Data(0, "");
    }
    // A ProtocolError is answered as an invalid snapshot; let through, it would reach Run and
    // close the connection.
    try {
      Reader r(body);
      if (r.Bytes(8) != "EXSNAP01" || r.I32() != config.sessionId)
        return Refuse(249, "ERROR: The snapshot belongs to another trading session (910)");
      // Filled apart and moved into place only after the last byte has been checked, so a refused
      // snapshot leaves the opened tables as they were.
      std::map<int32_t, OpenedTable> restored;
      const uint32_t count = r.U32();
      for (uint32_t i = 0; i < count; ++i) {
        OpenedTable t;
        const int32_t handle = r.I32();
        t.tableIndex = r.I32();
        t.params = r.Str();
        std::string ignored;
        if (t.tableIndex < 0 || static_cast<size_t>(t.tableIndex) >= Iface().tables.size() ||
            !ParseCookie(r.Str(), t.cursor, ignored))
          return Refuse(249, "ERROR: Invalid snapshot (911)");
        restored[handle] = t;
        // New handles must lie above the restored ones, or Open would hand out one that is in use.
        nextHandle = std::max(nextHandle, handle + 1);
      }
      if (!r.AtEnd())
        return Refuse(249, "ERROR: Invalid snapshot (911)");
      tables = std::move(restored);
      return Data(0, "");
    } catch (const ProtocolError&) {
      return Refuse(249, "ERROR: Invalid snapshot (911)");
    }
  }

  Reply ExtData(uint32_t type, Reader& r) {
    const std::string dataSet = r.Str();
    const std::string fileName = r.Str();
    uint32_t offset = 0, size = 0;
    if (type == 20) {
      offset = r.U32();
      size = r.U32();
    }
    std::string key;
    // The names compare without case, so the stored spelling is found first and then used for the
    // exact look-up.
    for (const auto& [name, bytes] : server.fExtDataBytes)
      if (EqualsNoCase(name, fileName))
        key = name;
    if (key.empty())
      return Refuse(248, "ERROR: No external data " + fileName + " (912)");
    const std::string& bytes = server.fExtDataBytes.at(key);
    if (offset > bytes.size())
      offset = static_cast<uint32_t>(bytes.size());
    // Size 0 asks for the rest of the file. With 1000 bytes, offset 900 and size 200 give the last
    // 100, and an offset of 1000 or more gives an empty reply.
    const size_t length =
        size == 0 ? bytes.size() - offset : std::min<size_t>(size, bytes.size() - offset);
    Log("external data " + dataSet + "/" + fileName);
    return Data(0, bytes.substr(offset, length));
  }

  Reply SelectBoards(Reader& r) {
    boards = r.Str();
    return Data(0, "Boards are selected: " + boards + " (0)");
  }
};

// The order of the steps counts: the interfaces are merged before the Market takes them, the
// engines join before the market files are loaded, and test certificates are generated before the
// contexts that read them. An error on the way throws, with no thread started yet.
Server::Server(Config config) : fConfig(std::move(config)) {
  if (fConfig.guid.empty())
    fConfig.guid = NewGuid();
  Interface iface = LoadInterface(fConfig.interfacePath);
  for (const std::string& path : fConfig.addedInterfacePaths) {
    Interface added = LoadInterface(path);
    for (EnumType& type : added.enums)
      iface.enums.push_back(std::move(type));
    // An added file may bring only new tables and transactions; a name already there stops the
    // construction.
    for (Message& table : added.tables) {
      if (iface.FindTable(table.name))
        throw std::runtime_error(path + ": table " + table.name + " is in the interface already");
      iface.tables.push_back(std::move(table));
    }
    for (Message& trans : added.transactions) {
      if (iface.FindTransaction(trans.name))
        throw std::runtime_error(path + ": " + trans.name + " is in the interface already");
      iface.transactions.push_back(std::move(trans));
    }
  }
  // Here the name must exist already, the reverse of the added files, and only transactions are
  // taken over.
  for (const std::string& path : fConfig.replacedInterfacePaths)
    for (Message& trans : LoadInterface(path).transactions) {
      auto old = std::find_if(iface.transactions.begin(), iface.transactions.end(),
                              [&](const Message& m) { return EqualsNoCase(m.name, trans.name); });
      if (old == iface.transactions.end())
        throw std::runtime_error(path + ": " + trans.name + " is not in the interface");
      *old = std::move(trans);
    }
  fMarket = std::make_unique<Market>(std::move(iface));
  std::map<std::string, size_t> engines;
  for (const EngineConfig& e : fConfig.engines)
    engines[e.name] = fMarket->AddEngine(LoadInterface(e.interfacePath));
  if (!fConfig.marketPath.empty())
    fMarket->LoadFile(fConfig.marketPath);
  for (const std::string& path : fConfig.addedMarketPaths)
    fMarket->LoadFile(path);
  // Read, and compressed where asked, once. A later change of the file on disk does not reach the
  // clients.
  for (const exsim::ExtData& e : fConfig.extData) {
    std::ifstream file(e.path, std::ios::binary);
    if (!file)
      throw std::runtime_error("cannot open external data " + e.path);
    std::stringstream bytes;
    bytes << file.rdbuf();
    fExtDataBytes[e.fileName] = e.gzip ? GzipCompress(bytes.str()) : bytes.str();
  }
  if (!fConfig.tlsGenerateDir.empty()) {
    GenerateTestCertificates(fConfig.tlsGenerateDir);
    fConfig.tlsCert = fConfig.tlsGenerateDir + "/server.pem";
    fConfig.tlsKey = fConfig.tlsGenerateDir + "/server.key";
  }
  // Noted before the TLS part adds its own name; asked again at the GOST part, the list would no
  // longer be empty and "Validata" would be missing when both modes are on.
  const bool defaultCiphers = fConfig.ciphers.empty();
  if (!fConfig.tlsCert.empty()) {
    // Without a key path the certificate file is expected to hold the key too.
    fTls = std::make_unique<TlsContext>(fConfig.tlsCert,
                                        fConfig.tlsKey.empty() ? fConfig.tlsCert : fConfig.tlsKey);
    if (defaultCiphers)
      fConfig.ciphers.push_back("OpenSSL");
  }
  if (!fConfig.gostGenerateDir.empty()) {
    GenerateGostCertificates(fConfig.gostGenerateDir);
    fConfig.gostCert = fConfig.gostGenerateDir + "/gost-server.pem";
    fConfig.gostKey = fConfig.gostGenerateDir + "/gost-server.key";
    fConfig.gostCa.push_back(fConfig.gostGenerateDir + "/gost-ca.pem");
  }
  if (!fConfig.gostCert.empty()) {
    fGost = std::make_unique<GostContext>(
        fConfig.gostCert, fConfig.gostKey.empty() ? fConfig.gostCert : fConfig.gostKey,
        fConfig.gostCa);
    if (defaultCiphers)
      fConfig.ciphers.push_back("Validata");
  }
  for (const Fault& f : fConfig.faults)
    AddFault(f);
  if (fConfig.listeners.empty())
    fConfig.listeners.push_back(ListenerConfig{});
  for (const ListenerConfig& l : fConfig.listeners) {
    if (l.engine.empty()) {
      fListenerEngines.push_back(0);
      continue;
    }
    const auto found = engines.find(l.engine);
    if (found == engines.end())
      throw std::runtime_error("listener " + l.host + ":" + std::to_string(l.port) +
                               ": no engine " + l.engine);
    fListenerEngines.push_back(found->second);
  }
  // fStreamUser points into fConfig.users, as the sessions' user pointers do, so that vector must
  // not grow or be reordered from here on.
  if (!fConfig.streamUser.empty()) {
    for (User& u : fConfig.users)
      if (EqualsNoCase(u.id, fConfig.streamUser))
        fStreamUser = &u;
    if (!fStreamUser)
      throw std::runtime_error("stream-user " + fConfig.streamUser + " is not a user");
  }
  if (fConfig.streamRate > 0 && !fStreamUser)
    throw std::runtime_error("stream-rate needs a stream-user");
  fStreamRate = fConfig.streamRate;
  // Sized after the default listener has been added, as each listener needs its counter. Atomics
  // cannot be moved, which rules out a vector that grows.
  fLoggedOn = std::make_unique<std::atomic<int>[]>(fConfig.listeners.size());
}

Server::~Server() {
  Stop();
}

void Server::Log(const std::string& line) {
  std::lock_guard lock(fLogMutex);
  if (fLog)
    fLog(line);
}

void Server::AddFault(const Fault& fault) {
  std::lock_guard lock(fFaultsMutex);
  // The base is the number of requests of this type so far, so the fault counts its calls from the
  // moment it is armed.
  fFaults.push_back(ArmedFault{fault, fRequestCounts[fault.type]});
}

bool Server::TakeFault(uint32_t type, Fault& fault) {
  std::lock_guard lock(fFaultsMutex);
  const uint64_t count = ++fRequestCounts[type];
  for (const ArmedFault& armed : fFaults) {
    if (armed.fault.type != type)
      continue;
    // Armed after five requests, a fault for call 2 hits the seventh: 7 - 5 = 2. Call 0 hits each
    // request, and `onwards` also the later ones. The first armed fault that fits wins, and it
    // stays in the list.
    const uint64_t call = count - armed.base;
    if (armed.fault.call == 0 || call == armed.fault.call ||
        (armed.fault.onwards && call >= armed.fault.call)) {
      fault = armed.fault;
      return true;
    }
  }
  return false;
}

// Carries out one control line and answers in text. What a parser throws becomes an "error:"
// answer, so a mistyped line does not disturb the running server; an empty line counts as a ping.
std::string Server::Command(const std::string& line) {
  try {
    const std::vector<std::string> w = SplitWords(line);
    if (w.empty() || w[0] == "ping")
      return "ok";
    if (w[0] == "fault") {
      AddFault(ParseFault(w));
      return "ok";
    }
    if (w[0] == "clear-faults") {
      std::lock_guard lock(fFaultsMutex);
      fFaults.clear();
      return "ok";
    }
    if (w[0] == "stream" && w.size() == 2) {
      const double rate = ParseStreamRate(w[1]);
      if (rate > 0 && !fStreamUser)
        return "error: no stream-user is configured";
      fStreamRate = rate;
      // Ends the wait of a paused stream at once; otherwise it would notice the new rate within
      // 200 ms.
      fStreamWake.notify_all();
      return "ok";
    }
    return "error: unknown command " + w[0];
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

void Server::Start() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // The pipe comes before any thread, because the accept loop and the sessions all poll it.
  fWakeRead = pipeFds[0];
  fWakeWrite = pipeFds[1];
  for (const ListenerConfig& l : fConfig.listeners) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      throw std::runtime_error("socket failed");
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(l.port);
    if (inet_pton(AF_INET, l.host.c_str(), &address.sin_addr) != 1) {
      close(fd);
      throw std::runtime_error("not an IPv4 address: " + l.host);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
      // The reason is fetched before close, which may change errno.
      const std::string reason = std::strerror(errno);
      close(fd);
      throw std::runtime_error("cannot listen on " + l.host + ":" + std::to_string(l.port) + ": " +
                               reason);
    }
    socklen_t length = sizeof address;
    // With port 0 the system picks a free one, so the real number is read back.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // From here on Stop closes the descriptor; the failures above have to close it themselves.
    fListenFds.push_back(fd);
    fBound.push_back(BoundListener{l.host, ntohs(address.sin_port)});
  }
  // The threads read fListenFds and fBound without a lock, so both lists must be complete before
  // the first one starts.
  fAcceptThread = std::thread([this] { AcceptLoop(); });
  if (fStreamUser)
    fStreamThread = std::thread([this] { StreamLoop(); });
}

void Server::StreamLoop() {
  std::mt19937_64 random(fConfig.streamSeed);
  // Orders are due at the configured rate; a stream that falls behind catches up by at
  // most a tenth of a second's worth, and stops at once when paused.
  double due = 0;
  auto last = std::chrono::steady_clock::now();
  std::unique_lock lock(fStreamMutex);
  while (!fStopping) {
    const double rate = fStreamRate;
    if (rate <= 0) {
      // Time spent paused is not made up for: the clock and the orders due both start afresh.
      fStreamWake.wait_for(lock, std::chrono::milliseconds(200));
      last = std::chrono::steady_clock::now();
      due = 0;
      continue;
    }
    fStreamWake.wait_for(lock, std::chrono::milliseconds(5));
    const auto now = std::chrono::steady_clock::now();
    // At 50 orders a second a round of 5 ms adds 0.25, so about every fourth round sends one, and
    // at most 50 / 10 + 1 = 6 pile up. The added 1 is what lets slow rates work: at 2 a second a
    // cap of 0.2 would never reach a whole order.
    due = std::min(rate / 10 + 1, due + rate * std::chrono::duration<double>(now - last).count());
    last = now;
    // Released while the market works, so that Stop, which takes this mutex, need not wait for a
    // whole batch. A refused step ends the batch and its order stays due.
    lock.unlock();
    for (; due >= 1 && !fStopping && fStreamRate > 0; due -= 1)
      if (!fMarket->StreamStep(*fStreamUser, random))
        break;
    lock.lock();
  }
}

// Takes the ended workers, or with `all` every one, out of the list under the mutex but joins them
// after releasing it, so a thread that is slow to end does not hold up the list.
void Server::ReapWorkers(bool all) {
  std::vector<Worker> finished;
  {
    std::lock_guard lock(fWorkersMutex);
    for (auto it = fWorkers.begin(); it != fWorkers.end();) {
      if (all || *it->done) {
        // Wakes a worker blocked in recv or send. The descriptor itself is closed only after the
        // join, when the thread can no longer use its number.
        if (all && it->fd >= 0)
          shutdown(it->fd, SHUT_RDWR);
        finished.push_back(std::move(*it));
        it = fWorkers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Worker& w : finished) {
    if (w.thread.joinable())
      w.thread.join();
    if (w.fd >= 0)
      close(w.fd);
  }
}

void Server::AcceptLoop() {
  std::vector<pollfd> fds;
  for (int fd : fListenFds)
    fds.push_back(pollfd{fd, POLLIN, 0});
  // The pipe goes last so that fds[i] and fListenFds[i] stay the same listener.
  fds.push_back(pollfd{fWakeRead, POLLIN, 0});
  while (!fStopping) {
    for (pollfd& p : fds)
      p.revents = 0;
    const int rc = poll(fds.data(), fds.size(), 500);
    if (fStopping)
      break;
    // The poll times out twice a second, so ended workers are joined and their descriptors closed
    // even when nobody connects.
    ReapWorkers(false);
    if (rc <= 0)
      continue;
    for (size_t i = 0; i < fListenFds.size(); ++i) {
      if (!(fds[i].revents & POLLIN))
        continue;
      const int client = accept4(fListenFds[i], nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      const int yes = 1;
      // Without this a short reply could be held back until the client acknowledges the one
      // before.
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      // Shared by the thread and its list entry: the entry moves about in the vector, so the
      // thread cannot hold a reference into it.
      auto done = std::make_shared<std::atomic<bool>>(false);
      std::lock_guard lock(fWorkersMutex);
      fWorkers.push_back(Worker{std::thread([this, client, i, done] {
                                  Serve(client, i);
                                  *done = true;
                                }),
                                client, done});
    }
  }
}

void Server::Serve(int fd, size_t listenerIndex) {
  static std::atomic<int> nextId{1};
  const int id = nextId++;
  ++fConnectionCount;
  // An exception that left the thread's function would end the process, so it stops here. The
  // Session lives inside the block, and its count of logged-on clients is given back before the
  // connection is shut down.
  try {
    Session session(*this, fd, listenerIndex, id);
    session.Log("connected to " + fBound[listenerIndex].host + ":" +
                std::to_string(fBound[listenerIndex].port));
    session.Run();
    session.Log("closed");
  } catch (const std::exception& e) {
    Log("#" + std::to_string(id) + " ended: " + e.what());
  }
  --fConnectionCount;
  // The descriptor is closed by whoever reaps this worker, so Stop never shuts down a
  // number that the system has handed out again.
  shutdown(fd, SHUT_RDWR);
}

void Server::Stop() {
  // Only the first caller goes on, so the destructor may follow an explicit Stop.
  if (fStopping.exchange(true))
    return;
  if (fWakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(fWakeWrite, &byte, 1);
  }
  // The accept thread ends first, so that no new worker can appear while ReapWorkers(true) empties
  // the list.
  if (fAcceptThread.joinable())
    fAcceptThread.join();
  {
    // The stream loop holds this mutex from its test of fStopping to its wait, so taking it here
    // means the wake-up cannot fall in between and be lost.
    std::lock_guard lock(fStreamMutex);
    fStreamWake.notify_all();
  }
  if (fStreamThread.joinable())
    fStreamThread.join();
  for (int fd : fListenFds)
    close(fd);
  fListenFds.clear();
  ReapWorkers(true);
  // The pipe is closed last, since the sessions poll it until they are joined.
  if (fWakeRead >= 0)
    close(fWakeRead);
  if (fWakeWrite >= 0)
    close(fWakeWrite);
  fWakeRead = fWakeWrite = -1;
}

} // namespace exsim
