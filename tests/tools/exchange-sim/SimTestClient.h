#pragma once
// A raw socket client of the local exchange for its tests: it frames, compresses and
// decodes packets itself, byte for byte as the wire wants them, and parses the reply
// bodies the tests look into.

#include "tools/exchange-sim/SimCompression.h"
#include "tools/exchange-sim/SimWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace simtest {

using exsim::Header;
using exsim::Mode;

struct Packet {
  Header header;
  std::string body;   // decompressed, extensions removed
  int keepAlives = 0; // type-247 headers read before it
  bool hasServerTime = false;
  uint32_t lokt = 0;
  bool closed = false; // the server closed the connection instead
  // A reply with the signed flag, when a verifier is set: whether its signature held. The
  // body is then the signed content (or, when it did not hold, the message as it came).
  bool signatureOk = false;
};

class RawClient {
 public:
  RawClient(uint16_t port, Mode mode, bool compress, const char* host = "127.0.0.1")
      : fMode(mode), fCompress(compress) {
    fFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host, &address.sin_addr);
    if (connect(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect");
  }
  ~RawClient() { close(fFd); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void SendRaw(const std::string& bytes) {
    if (send(fFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("short write");
  }

  // Frames a request the way the client library does: new mode deflates every body
  // longer than 8 bytes on the connection's stream; old mode zlib-packs a body longer
  // than 128 bytes when that saves more than an eighth.
  void Send(uint32_t type, const std::string& body, uint32_t tripCode = 0) {
    Header h;
    h.type = type;
    h.tripCode = tripCode;
    std::string wire = body;
    if (fSign && !body.empty()) {
      wire = fSign(body);
      h.flags |= exsim::kFlagSigned;
    }
    h.uncLen = static_cast<uint32_t>(wire.size());
    if (fCompress && fMode == Mode::New && wire.size() > 8) {
      wire = fDeflate.Compress(wire);
      h.flags |= exsim::kFlagDeflate;
    } else if (fCompress && fMode == Mode::Old && wire.size() > 128) {
      std::string packed = exsim::ZlibCompress(wire);
      if (packed.size() < wire.size() - wire.size() / 8)
        wire = packed;
    }
    if (fEncrypt) {
      wire = fEncrypt(wire);
      h.flags |= exsim::kFlagEncrypted;
    }
    h.msgLen = static_cast<uint32_t>(wire.size());
    const auto head = exsim::EncodeHeader(fMode, h);
    SendRaw(std::string(reinterpret_cast<const char*>(head.data()), head.size()) + wire);
  }

  // Reads exactly n bytes; false when the connection ended first or after `timeoutMs`.
  bool Read(std::string& out, size_t n, int timeoutMs = 10000) {
    out.assign(n, '\0');
    size_t done = 0;
    while (done < n) {
      pollfd p{fFd, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0)
        return false;
      const ssize_t got = recv(fFd, out.data() + done, n - done, 0);
      if (got <= 0)
        return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

  // The next reply with its raw header; the body is left as it came.
  bool ReadRaw(Header& header, std::string& body, int& keepAlives, int timeoutMs = 10000) {
    std::string head;
    keepAlives = 0;
    while (true) {
      if (!Read(head, exsim::kHeaderSize, timeoutMs))
        return false;
      header = exsim::DecodeHeader(fMode, reinterpret_cast<const uint8_t*>(head.data()));
      if (header.type != exsim::kKeepAlive)
        break;
      ++keepAlives;
    }
    if (!exsim::IsValidHeader(header)) {
      body.clear();
      return true;
    }
    return header.msgLen == 0 || Read(body, header.msgLen, timeoutMs);
  }

  Packet Receive(int timeoutMs = 10000) {
    Packet p;
    std::string body;
    if (!ReadRaw(p.header, body, p.keepAlives, timeoutMs)) {
      p.closed = true;
      return p;
    }
    if (!exsim::IsValidHeader(p.header))
      return p;
    if (p.header.flags & exsim::kFlagEncrypted) {
      if (!fDecrypt)
        throw std::runtime_error("an encrypted reply without a cipher");
      body = fDecrypt(body);
    }
    if (p.header.flags & exsim::kFlagBzip2)
      body = exsim::Bzip2Decompress(body, p.header.uncLen);
    else if (p.header.flags & exsim::kFlagDeflate)
      body = fInflate.Decompress(body, p.header.uncLen);
    else if (fMode == Mode::Old && body.size() < p.header.uncLen)
      body = exsim::ZlibDecompress(body, p.header.uncLen);
    if ((p.header.flags & exsim::kFlagSigned) && fVerify) {
      std::string content;
      p.signatureOk = fVerify(body, content);
      if (!p.signatureOk) {
        p.body = body;
        return p;
      }
      body = content;
    }
    if (p.header.flags & exsim::kFlagExtensions)
      StripExtensions(body, p);
    p.body = body;
    return p;
  }

  Packet Call(uint32_t type, const std::string& body) {
    Send(type, body);
    return Receive();
  }

  // Ends the sending side: the server reads the end of the stream after what was sent.
  void ShutdownSend() { shutdown(fFd, SHUT_WR); }

  // True when the server has closed the connection (reads end) within `timeoutMs`.
  bool WaitClosed(int timeoutMs = 5000) {
    pollfd p{fFd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
      return false;
    char byte;
    return recv(fFd, &byte, 1, MSG_PEEK) == 0;
  }

  Mode GetMode() const { return fMode; }

  // From now on non-empty request bodies go through `sign` before compression (with the
  // signed flag), and signed reply bodies through `verify` after decompression, which
  // gives the content and tells whether the signature holds.
  void SetSigner(std::function<std::string(const std::string&)> sign,
                 std::function<bool(const std::string&, std::string&)> verify) {
    fSign = std::move(sign);
    fVerify = std::move(verify);
  }

  // From now on request bodies go through `encrypt` after compression (with the encrypted
  // flag), and flagged reply bodies through `decrypt` before decompression.
  void SetCipher(std::function<std::string(const std::string&)> encrypt,
                 std::function<std::string(const std::string&)> decrypt) {
    fEncrypt = std::move(encrypt);
    fDecrypt = std::move(decrypt);
  }

 private:
  static void StripExtensions(std::string& body, Packet& p) {
    if (body.size() < 5)
      throw std::runtime_error("extension trailer too short");
    exsim::Reader tail(std::string_view(body).substr(body.size() - 4));
    const uint32_t count = tail.U32BE();
    if (count > body.size() - 4)
      throw std::runtime_error("Bad server extensions in reply packet");
    exsim::Reader r(std::string_view(body).substr(body.size() - 4 - count, count));
    while (!r.AtEnd()) {
      const uint32_t word = r.U32BE();
      const std::string payload = r.Bytes(word & 0xFFFF);
      if ((word >> 16) == 1 && payload.size() == 16)
        p.hasServerTime = true;
      if ((word >> 16) == 2 && payload.size() == 8 && payload.compare(0, 4, "LOKT") == 0)
        p.lokt = exsim::Reader(std::string_view(payload).substr(4)).U32BE();
    }
    body.resize(body.size() - 4 - count);
  }

  int fFd = -1;
  Mode fMode;
  bool fCompress;
  exsim::DeflateStream fDeflate;
  exsim::InflateStream fInflate;
  std::function<std::string(const std::string&)> fEncrypt, fDecrypt, fSign;
  std::function<bool(const std::string&, std::string&)> fVerify;
};

// Request bodies as the client library writes them.
inline std::string NewLogon(const std::string& user, const std::string& password, bool compression,
                            const std::string& kind = "LOGON", const std::string& extra = "") {
  exsim::Writer w;
  w.Bytes(std::string(16, '\0'));
  w.U32(0);
  w.Str(kind);
  w.Str("VERSION=$00060054\nUSERID=" + user + "\nPASSWORD=" + password +
        "\nCOMPRESSION=" + (compression ? "2" : "0") + "\n" + extra +
        "CONNECTID={00000000-0000-0000-0000-000000000001}");
  return w.Data();
}

inline std::string OldLogon(const std::string& language = "") {
  exsim::Writer w;
  w.U32(0x60054);
  w.Str("");
  if (!language.empty())
    w.Str("LANGUAGE=" + language);
  return w.Data();
}

inline std::string Strings(std::initializer_list<std::string> parts) {
  exsim::Writer w;
  for (const std::string& s : parts)
    w.Str(s);
  return w.Data();
}

inline std::string Transaction(Mode mode, const std::string& name, const std::string& params,
                               uint32_t sequence) {
  exsim::Writer w;
  if (mode == Mode::New) {
    w.Bytes(std::string(16, '\0'));
    w.U32(0);
  }
  w.Str(name);
  w.Str(params);
  if (mode == Mode::New)
    w.U32(sequence);
  return w.Data();
}

inline std::string OpenTable(const std::string& name, const std::string& params, bool complete) {
  exsim::Writer w;
  w.Str(name);
  w.Str(params);
  w.U8(complete ? 1 : 0);
  return w.Data();
}

struct LogonReply {
  std::string guid, serverName, text;
  int32_t sessionId = 0;
};

inline LogonReply ParseLogon(const std::string& body) {
  exsim::Reader r(body);
  r.Bytes(16);
  LogonReply reply;
  reply.guid = r.Str();
  reply.serverName = r.Str();
  reply.text = r.Str();
  reply.sessionId = r.I32();
  return reply;
}

// The data of a TJxtMsg body and what follows it.
inline std::string DataOf(const std::string& body, std::string* after = nullptr) {
  exsim::Reader r(body);
  const uint32_t length = r.U32();
  std::string data = r.Bytes(length);
  if (after)
    *after = std::string(r.Rest());
  return data;
}

struct Row {
  uint8_t fieldCount = 0;
  std::vector<uint8_t> fields; // partial rows: the output-field indexes
  std::string bytes;           // the texts
};

inline std::vector<Row> ParseRows(exsim::Reader& r, int32_t count) {
  std::vector<Row> rows;
  for (int32_t i = 0; i < count; ++i) {
    Row row;
    row.fieldCount = r.U8();
    const uint32_t length = r.U32();
    std::string bytes = r.Bytes(length);
    for (size_t f = 0; f < row.fieldCount; ++f)
      row.fields.push_back(static_cast<uint8_t>(bytes[f]));
    row.bytes = bytes.substr(row.fieldCount);
    rows.push_back(row);
  }
  return rows;
}

struct Block {
  int32_t ref = 0;
  std::vector<Row> rows;
};

inline std::vector<Block> ParseRefresh(const std::string& data) {
  exsim::Reader r(data);
  const int32_t tables = r.I32();
  std::vector<Block> blocks;
  for (int32_t t = 0; t < tables; ++t) {
    Block b;
    b.ref = r.I32();
    b.rows = ParseRows(r, r.I32());
    blocks.push_back(b);
  }
  if (!r.AtEnd())
    throw std::runtime_error("refresh data has bytes after the last block");
  return blocks;
}

} // namespace simtest
