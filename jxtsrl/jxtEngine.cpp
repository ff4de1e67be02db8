/*
 * Runs the client side of a server connection, from the parameter string through logon and
 * requests to logoff. Connect opens the socket, gets the channel providers, sets up the secure
 * channel in the new mode and logs on. A request is gathered in fOutBuf; SendPacket passes it to
 * Exchange, which encodes and writes it, then reads and decodes the reply, leaving the body in
 * fInBuf and the header in fHeader until the next exchange. After an I/O error SendPacket may call
 * Reconnect, which logs on again over a new socket. TTransactionResult stands apart and turns
 * reply text into the caller's structures.
 */
#include "jxtsrl/jxtEngine.h"

#include "jxtsrl/LogManager.h"
#include "jxtsrl/TarvoZLib.h"
#include "jxtsrl/bzip2lib.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <thread>

namespace jxtsrl {

namespace {

std::mutex gFactoryGuard;

// Function-local, so that library start-up may install a factory before the unit's own
// globals are initialised.
TChannelProviderFactory& ProviderFactory() {
  static TChannelProviderFactory factory;
  return factory;
}

TChannelErrorHandler& ErrorHandler() {
  static TChannelErrorHandler handler;
  return handler;
}

// Replies and decompressed bodies beyond this are refused before anything is allocated.
constexpr uint32_t kMaxReplyLen = uint32_t(kMaxDecompressedSize);

// Joins four random 32-bit words into the usual 8-4-4-4-12 form; b = 0x12345678 gives the groups
// 1234-5678. random_device may throw where no source is available, and the time as eight hex
// digits then takes its place.
std::string NewGuidText() {
  try {
    std::random_device device;
    std::uniform_int_distribution<uint32_t> word;
    const uint32_t a = word(device), b = word(device), c = word(device), d = word(device);
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", a, b >> 16, b & 0xFFFF,
                  c >> 16, c & 0xFFFF, d);
    return text;
  } catch (const std::exception&) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(std::time(nullptr)));
    return text;
  }
}

bool IsTransaction(uint32_t type) {
  return type == rqTransaction || type == rqTransactionIp || type == rqSignedTransaction;
}

std::string Hex8(uint32_t v) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

} // namespace

// A connection copies the error handler and asks the factory for its providers in StreamCreate, so
// a new pair works for connections made later, not for open ones.
void SetChannelProviderFactory(TChannelProviderFactory factory, TChannelErrorHandler errorHandler) {
  std::lock_guard lock(gFactoryGuard);
  ProviderFactory() = std::move(factory);
  ErrorHandler() = std::move(errorHandler);
}

std::string IChannelProvider::Verify(const std::string& signedBody) {
  (void)signedBody;
  // The default for providers that cannot verify. It throws rather than return the body, so that
  // DecodeReplyData does not pass on content that was not checked.
  throw Exception("Signed reply received, but provider \"" + Name() +
                  "\" cannot verify signatures");
}

// ---- Transaction results ----

void TTransactionResult::Clear() {
  // fReplies and fParams hold pointers into the strings of fItems, so the three are emptied
  // together, and structures handed out by Fill are dead from here on.
  fItems.clear();
  fReplies.clear();
  fParams.clear();
  fBuilt = false;
}

void TTransactionResult::Setup(int32_t code, const char* text, std::size_t len, bool lineBreaks) {
  Clear();
  if (!text)
    len = 0;
  if (!lineBreaks) {
    AddReply(code, text, len);
    return;
  }
  std::size_t start = 0;
  bool any = false;
  // Each non-empty line becomes a reply with the same code; CR, LF and CR LF all end a line. Two
  // lines with an empty one between them give two replies. If no line has content, one empty reply
  // is still added, so the caller finds at least one.
  while (start < len) {
    std::size_t end = start;
    while (end < len && text[end] != '\r' && text[end] != '\n')
      ++end;
    if (end > start) {
      AddReply(code, text + start, end - start);
      any = true;
    }
    if (end < len && text[end] == '\r' && end + 1 < len && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  if (!any)
    AddReply(code, text, 0);
}

// Splits a reply at its first zero byte: the message stands before it, the parameters behind.
// "(101) Done", a zero and "ORDER=5;FLAG" give MsgCode 101, ORDER with the value 5 and FLAG with
// an empty value.
void TTransactionResult::AddReply(int32_t code, const char* text, std::size_t len) {
  fBuilt = false;
  TItem item;
  const std::string_view all(text ? text : "", text ? len : 0);
  const std::size_t zero = all.find('\0');
  const std::string_view message = all.substr(0, zero);
  item.Text = std::string(message);

  bool found = false;
  // The first pair of parentheses is the one that counts, and the whole text between must be a
  // decimal number: "(12a)" or "()" leaves MsgCode at its default, even if a number in parentheses
  // follows later.
  const std::size_t open = message.find('(');
  if (open != std::string_view::npos) {
    const std::size_t close = message.find(')', open + 1);
    if (close != std::string_view::npos) {
      const std::string inner(message.substr(open + 1, close - open - 1));
      char* end = nullptr;
      const long value = std::strtol(inner.c_str(), &end, 10);
      if (!inner.empty() && end && *end == '\0') {
        item.MsgCode = int32_t(value);
        found = true;
      }
    }
  }
  // For these two codes the text decides: an error text makes the reply a rejection, a message
  // code without it makes the reply jxtOk even if `code` was a rejection, and otherwise `code`
  // stands. Other codes are kept as given.
  if (code == jxtOk || code == jxtErrTsRejected)
    item.ErrCode =
        IsErrorText(message.data(), message.size()) ? jxtErrTsRejected : (found ? jxtOk : code);
  else
    item.ErrCode = code;

  if (zero != std::string_view::npos) {
    std::size_t pos = zero;
    while (pos < all.size() && all[pos] == '\0')
      ++pos;
    std::string_view rest = all.substr(pos);
    rest = rest.substr(0, rest.find('\0'));
    // Empty pairs, as in "A=1;;B=2", are skipped. A pair splits at its first "=", so "A=1=2" is A
    // with the value "1=2". Pairs beyond kMaxParams are dropped.
    while (!rest.empty() && int(item.Params.size()) < kMaxParams) {
      const std::size_t semi = rest.find(';');
      const std::string_view pair = rest.substr(0, semi);
      if (!pair.empty()) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
          item.Params.emplace_back(std::string(pair), std::string());
        else
          item.Params.emplace_back(std::string(pair.substr(0, eq)),
                                   std::string(pair.substr(eq + 1)));
      }
      if (semi == std::string_view::npos)
        break;
      rest = rest.substr(semi + 1);
    }
  }
  fItems.push_back(std::move(item));
}

// Makes the C view of fItems on demand. The pointers go into the stored strings, so this has to
// wait until the items are complete: a later AddReply may move them, and therefore resets fBuilt.
void TTransactionResult::Build() {
  if (fBuilt)
    return;
  fReplies.clear();
  fParams.clear();
  fParams.resize(fItems.size());
  for (std::size_t i = 0; i < fItems.size(); ++i) {
    TItem& item = fItems[i];
    for (auto& [name, value] : item.Params)
      fParams[i].push_back(TJxtTransParam{name.c_str(), value.c_str()});
    TJxtTransReply reply{};
    reply.ErrCode = item.ErrCode;
    reply.MsgCode = item.MsgCode;
    reply.MsgText = item.Text.c_str();
    reply.ParamCount = int32_t(fParams[i].size());
    reply.Params = fParams[i].empty() ? nullptr : fParams[i].data();
    fReplies.push_back(reply);
  }
  fBuilt = true;
}

void TTransactionResult::Fill(TJxtExecTransResult* result) {
  if (!result)
    return;
  Build();
  // The caller gets pointers into this object, which must outlive their use and stay unchanged
  // meanwhile.
  result->ReplyCount = uint32_t(fReplies.size());
  result->Replies = fReplies.empty() ? nullptr : fReplies.data();
}

const TJxtTransReply& TTransactionResult::Reply(int32_t index) {
  Build();
  return fReplies.at(std::size_t(index));
}

std::string TTransactionResult::ParseTransactionResult() const {
  char buffer[256];
  std::string text;
  if (fItems.size() == 1) {
    text = fItems[0].Text;
    for (std::size_t p = 0; p < fItems[0].Params.size(); ++p)
      text += "\r\n\t\t" + std::to_string(p + 1) + ". Name: " + fItems[0].Params[p].first +
              "; Value: " + fItems[0].Params[p].second;
    return text;
  }
  std::snprintf(buffer, sizeof buffer, "%d replies returned:", int(fItems.size()));
  text = buffer;
  for (std::size_t i = 0; i < fItems.size(); ++i) {
    const TItem& item = fItems[i];
    std::snprintf(buffer, sizeof buffer, "\r\n\t%d. ErrCode: %d; MsgCode: %d; MsgText: \"",
                  int(i + 1), item.ErrCode, item.MsgCode);
    text += buffer + item.Text + "\"; ParamCount: " + std::to_string(item.Params.size());
    for (std::size_t p = 0; p < item.Params.size(); ++p)
      text += "\r\n\t\t" + std::to_string(p + 1) + ". Name: " + item.Params[p].first +
              "; Value: " + item.Params[p].second;
  }
  return text;
}

// ---- Connection ----

TConnection::TConnection() {
  // The start leaves room to count up: from the highest, 0x3FFFFFFF, another 0x40000000 numbers
  // fit before the int32_t written by TarvoExecute turns negative.
  std::random_device device;
  // Sequence numbers differ between connections of one user, so that the server never
  // takes a new transaction for the resend of an old one.
  fTransactionSeqNum = std::uniform_int_distribution<uint32_t>(1, 0x3FFFFFFF)(device);
}

// The log file is closed last, since the steps before may still write to it. No logoff is sent
// here; that is Disconnect's part.
TConnection::~TConnection() {
  if (fLogLevel > 0)
    Log("jxtsrl.dll destroying connection object...");
  fCompression.DoneCompression();
  fStatsLog.reset();
  try {
    DropChannel();
  } catch (const std::exception&) {
    // A provider that fails to forget its session changes nothing here.
  }
  if (fTcpStream && ProcessDetach()) {
    // The library is unloading: the socket is closed without the shutdown handshake.
    SocketClose(fTcpStream->Handle());
    fTcpStream->DropHandle();
  }
  fTcpStream.reset();
  if (fLogLevel > 0)
    Log("connection object destroyed, log-file closed.");
  CloseLog();
}

// Tells a lost connection from one that is not logged on: without fRegistered the answer is
// jxtErrNotConnected, while a registered but lost one gives jxtErrTsUnavailable if that was the
// cause, else jxtErrRejected. SetNotConnected leaves fRegistered alone for this reason.
int32_t TConnection::ConnectionState() {
  if (fConnected)
    return 0;
  if (!fRegistered)
    return jxtErrNotConnected;
  return fUlsoOnline ? jxtErrRejected : jxtErrTsUnavailable;
}

void TConnection::SetNotConnected(int32_t code) {
  fConnected = false;
  if (code == jxtErrTsUnavailable)
    fUlsoOnline = false;
}

// Looks at the last reply's type, so it has to run before another exchange overwrites fHeader.
// SendPacket itself returns 0 for such a reply.
void TConnection::CheckTerminatingReply() {
  if (fHeader.MsgType == rtDisconnected || fHeader.MsgType == rtTsUnavailable)
    SetNotConnected(fHeader.MsgType == rtTsUnavailable ? jxtErrTsUnavailable : jxtErrRejected);
}

// The cookie list keeps its own copy, against which it checks the snapshots it loads; with one of
// them left behind it would refuse the right blob.
void TConnection::SetSessionID(int32_t id) {
  fSessionID = id;
  fCookies.SetSessionID(id);
}

void TConnection::SetIfaceName(const std::string& name) {
  fIfaceName = name;
  fCookies.SetIfaceName(name);
}

// Changes the text sent at the next relogon of the new mode; the running session is not touched.
void TConnection::SetNewPassword(const std::string& password) {
  TParamList::ReplaceParam(fLogonString, "PASSWORD", password, true);
}

void TConnection::AddBoards(const std::string& boards) {
  TParamList::ReplaceParam(fLogonString, "Boards", boards, true);
}

// The lock matters because a relogon rewrites the name while another thread may ask for it.
std::string TConnection::ServerName() const {
  std::lock_guard lock(fInfoGuard);
  return std::string(fServerName, EStrLLen(fServerName, sizeof fServerName - 1));
}

TTrafficCounters TConnection::Counters() const {
  return TTrafficCounters{fSentPackets, fRecvPackets,      fSentBytes,
                          fRecvBytes,   fSentUncompressed, fRecvUncompressed};
}

// Four bytes hold the length field. Whether DataLen fits the buffer is checked by SendRequest and
// TarvoExecute, not here.
TJxtMsg* TConnection::ReplyMsg() {
  if (fInBuf.size() < 4)
    return nullptr;
  return reinterpret_cast<TJxtMsg*>(fInBuf.data());
}

std::string_view TConnection::ReplyTrailer() const {
  if (fInBuf.size() < 4)
    return {};
  uint32_t dataLen;
  std::memcpy(&dataLen, fInBuf.data(), 4);
  // The sum is made in 64 bits, as the length comes from the server and 0xFFFFFFFF + 4 would wrap
  // to 3. With a length of 10 in a buffer of 20 bytes the trailer is the last 6.
  if (uint64_t(dataLen) + 4 >= fInBuf.size())
    return {};
  return std::string_view(fInBuf.data() + 4 + dataLen, fInBuf.size() - 4 - dataLen);
}

// Gives a local text the layout of a server reply: length, then characters. "abc" leaves 7 bytes
// in the buffer and a zero just behind its end. `text` must not point into fInBuf, which is
// resized and overwritten first.
TJxtMsg* TConnection::StoreReplyStr(std::string_view text) {
  fInBuf.resize(4 + text.size() + 1);
  const uint32_t len = uint32_t(text.size());
  std::memcpy(fInBuf.data(), &len, 4);
  if (!text.empty())
    std::memcpy(fInBuf.data() + 4, text.data(), text.size());
  fInBuf[4 + text.size()] = '\0';
  fInBuf.resize(4 + text.size());
  return reinterpret_cast<TJxtMsg*>(fInBuf.data());
}

void TConnection::FreeBuffer() {
  TByteBuffer().swap(fInBuf);
  TByteBuffer().swap(fWire);
}

// ---- Streams ----

void TConnection::OpenStream() {
  const TConnectionParams& p = fConnectionParams;
  if (p.Host.empty())
    throw ESocketError(Localize("jxtsrl_NoServerAddress"));
  // The result is at least 30000: a ReadTimeout of -1 or 20000 gives 30000, one of 45000 is kept.
  fStreamTimeout = std::max(20000, p.ReadTimeout >= 30000 ? p.ReadTimeout : 30000);
  const std::vector<THostEntry> hosts = ParseHostList(p.Host, p.Service);
  TAddrList list(hosts, p.MaxConnectTime, p.MinConnectTime);
  fPeerHost.clear();
  if (!NewMode()) {
    fTcpStream = list.SimpleConnect(fStreamTimeout);
    if (hosts.size() == 1)
      fPeerHost = hosts.front().Host;
  } else {
    TDiscoveryResult found =
        list.BalancedConnect(p.Server, p.UserID, p.PreferredIp, fStreamTimeout);
    if (fLogLevel > 1)
      for (const TSockAddrItem& item : found.Probed)
        LogFmt("    probe %s: state=%d clients=%u version=0x%X trip=%lld us%s",
               item.TargetAddr.c_str(), int(item.State), item.BalanceInfo.ClientNum,
               item.ServerVersion, static_cast<long long>(item.AvgTripTime),
               item.Preferred ? " (preferred)" : "");
    fTcpStream = std::move(found.Stream);
    // If no server was chosen but one gave an unexpected reply, that address is named, which tells
    // more than the plain timeout below.
    if (!fTcpStream)
      for (const TSockAddrItem& item : found.Probed)
        if (item.UnexpectedReply)
          throw ESocketError(Localize("jxtsrl_ProbeBadReply", {item.TargetAddr}));
    if (fTcpStream) {
      fPeerHost = found.Winner.Host;
      fServerVersion = found.Winner.ServerVersion;
      fHasServerCiphers = found.Winner.HasCipherList;
      fServerCiphers = found.Winner.CipherList;
      if (fLogLevel > 0)
        LogFmt("Server %s chosen (version 0x%X)", found.Winner.TargetAddr.c_str(), fServerVersion);
    }
  }
  if (!fTcpStream)
    throw ESocketError(Localize("jxtsrl_ConnectTimeout"));
  const int yes = 1;
  SocketSetOpt(fTcpStream->Handle(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  fServerIp = fTcpStream->SockAddr().sin_addr.s_addr;
  fTcpStream->SetTimeout(fStreamTimeout);
  fConnected = true;
}

void TConnection::StreamCreate() {
  // The socket comes first: the chosen server's cipher list is known after it and is handed to the
  // factory.
  OpenStream();
  std::unique_ptr<IChannelProvider> signing, encryption;
  {
    // The lock is held while the factory runs. The mutex is not recursive, so a factory must not
    // call SetChannelProviderFactory.
    std::lock_guard lock(gFactoryGuard);
    fErrorHandler = ErrorHandler();
    if (ProviderFactory()) {
      TChannelProviderRequest request{fConnectionParams, fParamList,
                                      fHasServerCiphers ? &fServerCiphers : nullptr,
                                      [this](const std::string& line) { Log(line); }, fLogLevel};
      ProviderFactory()(request, signing, encryption);
    }
  }
  fSigningProvider = std::move(signing);
  fEncryptProvider = std::move(encryption);
  if (fLogLevel > 1)
    LogFmt("Channel providers: signing %s, encryption %s",
           fSigningProvider ? ("\"" + fSigningProvider->Name() + "\"").c_str() : "none",
           fEncryptProvider ? ("\"" + fEncryptProvider->Name() + "\"").c_str() : "none");
  const TConnectionParams& p = fConnectionParams;
  if (!p.Signing.empty() && !fSigningProvider)
    throw EConfigError(Localize("jxtsrl_SigningNotFound", {p.Signing}));
  // "Any" accepts a connection without encryption; another named method must have produced a
  // provider, or the connection is refused.
  if (!p.Encrypt.empty() && !SameText(p.Encrypt, "Any") && !fEncryptProvider)
    throw EConfigError(Localize("jxtsrl_EncryptNotFound", {p.Encrypt}));
}

void TConnection::StreamReconnect() {
  // The old socket goes before the new one is opened. Providers and compression streams keep their
  // old state here; in the new mode Reconnect resets both afterwards.
  fTcpStream.reset();
  fConnected = false;
  OpenStream();
}

// ---- Packets ----

void TConnection::EncodeRequest(std::string_view source, uint32_t msgType,
                                TDataHandlingOptions options, int64_t tripTime) {
  // Signs, compresses and encrypts in that order; DecodeReplyData undoes it the other way round.
  // `body` is a view that moves from one buffer to the next, so signedBody and cipher have to live
  // until the final copy.
  std::string_view body = source;
  std::string signedBody;
  if ((options & dhoSigning) && !body.empty() && fSigningProvider) {
    bool keepOriginal = !NewMode();
    const std::string signature = fSigningProvider->Sign(std::string(body), keepOriginal);
    if (!signature.empty()) {
      if (NewMode())
        msgType |= kFlagSigned;
      // With keepOriginal the signature is put behind the body; without it the provider's signed
      // message takes the body's place.
      signedBody = keepOriginal ? std::string(body) + signature : signature;
      body = signedBody;
    }
  }
  fSentUncompressed += uint32_t(body.size() + kPacketHdrSize);
  const uint32_t uncLen = uint32_t(body.size());

  // Very short bodies are sent as they are: 100 bytes are compressed in the new mode, but not in
  // the old.
  if ((options & dhoCompression) && fCompression.Enabled() &&
      body.size() > (NewMode() ? 8u : 128u)) {
    if (NewMode()) {
      // The result is sent even if it is longer than the body: it is now part of the connection's
      // deflate stream, and leaving it out would break the decompression of later packets.
      fCompression.CompressStream(body.data(), body.size(), fScratch);
      body = std::string_view(fScratch.data(), fScratch.size());
      msgType |= kFlagDeflate;
    } else {
      TConnectionCompression::CompressWhole(body.data(), body.size(), fScratch);
      // Compressed data are used if they save more than an eighth: 800 bytes must shrink below
      // 700. No flag is set, as the old mode tells a compressed body by a packet length below the
      // uncompressed one.
      if (fScratch.size() < body.size() - body.size() / 8)
        body = std::string_view(fScratch.data(), fScratch.size());
    }
  }

  uint32_t msgLen = 0;
  std::string cipher;
  if ((options & dhoEncryption) && !body.empty() && fEncryptProvider) {
    cipher = fEncryptProvider->Encrypt(std::string(body));
    body = cipher;
    // The flag goes into the type in the new mode and into the length word in the old, where the
    // body length is then joined to it without clearing it.
    if (NewMode())
      msgType |= kFlagEncrypted;
    else
      msgLen |= kFlagEncrypted;
  }
  msgLen |= uint32_t(body.size());
  if (NewMode())
    msgType |= EncodeTripTime(tripTime, fServerVersion > 0x6004F);

  fPacket.resize(kPacketHdrSize + body.size());
  PackPacketHdr(TPacketHdr{msgType, msgLen, uncLen}, fPacket.data());
  if (!body.empty())
    std::memcpy(fPacket.data() + kPacketHdrSize, body.data(), body.size());
}

int32_t TConnection::ReadReply(uint32_t requestType) {
  char raw[kPacketHdrSize];
  for (;;) {
    // Keep-alive packets are taken as bare headers and skipped. They count as received packets and
    // bytes, but not in fRecvUncompressed.
    if (fTcpStream->Read(raw, kPacketHdrSize) != int64_t(kPacketHdrSize)) {
      fLastError = Localize("jxtsrl_IOErrorRead");
      return jxtErrRead;
    }
    ++fRecvPackets;
    fRecvBytes += uint32_t(kPacketHdrSize);
    fHeader = UnpackPacketHdr(raw);
    if ((fHeader.MsgType & 0xFFFF) != rtKeepAlive)
      break;
  }
  fRecvUncompressed += fHeader.UncLen + uint32_t(kPacketHdrSize);
  // The time is packed into the type word, so it is read before DecodeReplyHeader works on the
  // header. wireType keeps the raw value for the error text.
  if (NewMode())
    fBridgeTimings.KQAPExecTime = DecodeTripTime(fHeader.MsgType, true);
  const uint32_t wireType = fHeader.MsgType;
  const bool valid = DecodeReplyHeader(fHeader, NewMode(), fReplyFlags);
  if (!valid || fHeader.MsgLen > kMaxReplyLen || fHeader.UncLen > kMaxReplyLen) {
    // Neither code is an I/O error to SendPacket, so a malformed header does not lead to a
    // reconnect and resend.
    const bool logon = requestType == rqLogon || requestType == rqLogonLike;
    fLastError = Localize(logon ? "jxtsrl_BadServerReply" : "jxtsrl_BadReplyPacket",
                          {int64_t(valid ? fHeader.MsgType : wireType & 0xFFFF),
                           int64_t(fHeader.MsgLen), int64_t(fHeader.UncLen)});
    return logon ? jxtErrConfig : jxtErrCritical;
  }
  // The body is taken in pieces as it arrives: a header that announces a large body costs
  // memory only for what the server really sends.
  constexpr std::size_t kReadPiece = std::size_t(1) << 20;
  // A body that needs no decoding is read straight into fInBuf, which saves a copy; others go to
  // fWire first.
  TByteBuffer& target = ReplyBodyIsPlain() ? fInBuf : fWire;
  target.resize(std::min<std::size_t>(fHeader.MsgLen, kReadPiece));
  // A body of 2.5 MiB is read as 1, 1 and 0.5 MiB. An empty one skips the loop, and the resize
  // above has then emptied the buffer of the earlier reply.
  for (std::size_t have = 0; have < fHeader.MsgLen;) {
    const std::size_t piece = std::min<std::size_t>(fHeader.MsgLen - have, kReadPiece);
    target.resize(have + piece);
    if (fTcpStream->Read(target.data() + have, int64_t(piece)) != int64_t(piece)) {
      fLastError = Localize("jxtsrl_IOErrorRead");
      return jxtErrRead;
    }
    have += piece;
  }
  fRecvBytes += fHeader.MsgLen;
  return 0;
}

// The old mode has no compression flag and goes by the lengths. ReadReply and DecodeReplyData must
// get the same answer, so fHeader and fReplyFlags may not change between them.
bool TConnection::ReplyBodyIsPlain() const {
  if (fReplyFlags & kFlagEncrypted)
    return false;
  return NewMode() ? (fReplyFlags & (kFlagDeflate | kFlagBZip2)) == 0
                   : fHeader.MsgLen >= fHeader.UncLen;
}

// Decrypts, decompresses, verifies and then strips the extensions, in that order, on the reply
// ReadReply just took. Failures are thrown, and Exchange turns them into codes.
void TConnection::DecodeReplyData() {
  // A body read into fWire becomes the reply buffer, decompressed into it or (decrypted to
  // an uncompressed body) by a swap; either way the earlier replies' pages are reused.
  if (!ReplyBodyIsPlain()) {
    if (fReplyFlags & kFlagEncrypted) {
      if (!fEncryptProvider)
        throw ESocketError(Localize("jxtsrl_NoCPAvailable"));
      const std::string plain = fEncryptProvider->Decrypt(std::string(fWire.begin(), fWire.end()));
      fWire.assign(plain.begin(), plain.end());
    }
    // The old mode compares the decrypted size here, because MsgLen counted the encrypted bytes.
    if (NewMode() ? (fReplyFlags & (kFlagDeflate | kFlagBZip2)) != 0
                  : fWire.size() < fHeader.UncLen) {
      if (NewMode() && (fReplyFlags & kFlagBZip2) && !LoadBZip2() && fLogLevel > 0)
        LogFmt("BZIP2 library not loaded - \"%s\" not found", BZip2Path.c_str());
      if (NewMode())
        fCompression.DecompressStream(fWire.data(), fWire.size(), fReplyFlags, fHeader.UncLen,
                                      fInBuf, kMaxReplyLen);
      else
        TConnectionCompression::DecompressWhole(fWire.data(), fWire.size(), fHeader.UncLen, fInBuf,
                                                kMaxReplyLen);
    } else {
      fInBuf.swap(fWire);
    }
  }
  if (NewMode() && (fReplyFlags & kFlagSigned)) {
    // The signed message holds the whole reply body, extensions included.
    if (!fSigningProvider)
      throw Exception("Signed reply received on a connection without a signing provider");
    const std::string content = fSigningProvider->Verify(std::string(fInBuf.begin(), fInBuf.end()));
    fInBuf.assign(content.begin(), content.end());
  }
  fHeader.MsgLen = fHeader.UncLen = uint32_t(fInBuf.size());
  if (fReplyFlags & kFlagExtensions) {
    uint32_t len = uint32_t(fInBuf.size());
    const TReplyExtensions ext = ParseReplyExtensions(fInBuf.data(), len);
    // The extensions stand behind the message; ParseReplyExtensions lowers `len` to where they
    // begin, and cutting there keeps them out of ReplyTrailer.
    fInBuf.resize(len);
    fHeader.MsgLen = fHeader.UncLen = len;
    if (ext.HasLoktTime)
      fBridgeTimings.LoktExecTime = ext.LoktTime;
    if (ext.HasServerTime) {
      fServerTime = ext.ServerTime;
      fHasServerTime = true;
      if (fLogLevel > 2)
        SynchronizeTime(&fServerTime);
      else
        PreciseClock().Synchronize(fServerTime.Precise);
    }
  }
  // KQAPExecTime includes the Lokt time from here on; the next SendPacket subtracts this sum from
  // the trip time.
  fBridgeTimings.KQAPExecTime += fBridgeTimings.LoktExecTime;
}

// False means that the handler did not take the exception, that there is no handler, or that it
// threw itself; callers then go on with their own text.
bool TConnection::HandleProviderError(const std::exception& e, std::string& message,
                                      std::string& details) {
  if (!fErrorHandler)
    return false;
  try {
    return fErrorHandler(e, message, details);
  } catch (const std::exception&) {
    return false;
  }
}

std::string TConnection::PlainPasswordRefusal() const {
  // An empty result lets the logon go on. The old mode passes because its logon does not carry the
  // parameter text. Keys with nothing behind "=" do not count. fChannelEncrypted must be up to
  // date by now, so Connect asks after the channel set-up.
  if (!NewMode() || fChannelEncrypted)
    return {};
  bool secret = false;
  for (const std::string& line : fParamList.Lines()) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && eq + 1 < line.size() &&
        TParamList::IsSecretName(std::string_view(line).substr(0, eq)))
      secret = true;
  }
  if (!secret || fParamList.GetBoolParam(kAllowPlainLogonParam, false))
    return {};
  return std::string("The channel to the server is not encrypted: the logon password is not "
                     "sent over it (give \"") +
         kAllowPlainLogonParam + "=1\" to allow that)";
}

void TConnection::DropChannel() {
  // The flags are cleared first, so that the channel no longer counts as secured even if a
  // provider throws.
  fChannelEncrypted = false;
  fChannelSigned = false;
  fSecured = false;
  if (fSigningProvider)
    fSigningProvider->DropConnection();
  if (fEncryptProvider)
    fEncryptProvider->DropConnection();
}

const TConnCertInfo& TConnection::MyCert() {
  // Freed first, so that a certificate from an earlier channel is not returned. With both
  // providers present the signing one is asked.
  fMyCert.Free();
  if (fChannelSigned && fSigningProvider)
    fSigningProvider->GetSelfCert(fMyCert);
  else if (fChannelEncrypted && fEncryptProvider)
    fEncryptProvider->GetSelfCert(fMyCert);
  return fMyCert;
}

const TConnCertInfo& TConnection::ServerCert() {
  fServerCert.Free();
  if (fChannelEncrypted && fEncryptProvider)
    fEncryptProvider->GetPeerCert(fServerCert);
  return fServerCert;
}

// ESocketError becomes jxtErrTimeout, which SendPacket counts as an I/O error and may answer with
// a reconnect; memory and compression errors are final. `known` set to false tells Exchange to ask
// the providers' handler.
int32_t TConnection::MapException(const std::exception& e, bool& known) {
  known = true;
  if (dynamic_cast<const std::bad_alloc*>(&e))
    return jxtErrNoMemory;
  if (dynamic_cast<const EZlibError*>(&e))
    return jxtErrCompression;
  if (dynamic_cast<const ESocketError*>(&e))
    return jxtErrTimeout;
  known = false;
  return jxtErrCritical;
}

int32_t TConnection::Exchange(uint32_t msgType, TDataHandlingOptions options,
                              std::string_view request, int64_t tripToReport) {
  try {
    EncodeRequest(request, msgType, options, tripToReport);
    // The clock runs from before the write until the reply is read, so signing, compression and
    // decoding are not counted as trip time.
    const timeval start = PreciseGetTickCount();
    const int64_t written = fTcpStream->Write(fPacket.data(), int64_t(fPacket.size()));
    ++fSentPackets;
    fSentBytes += uint32_t(written);
    if (written != int64_t(fPacket.size())) {
      fLastError = Localize("jxtsrl_IOErrorWrite");
      return jxtErrWrite;
    }
    const int32_t result = ReadReply(msgType);
    fBridgeTimings.LastTripTime = TicksDifference(PreciseGetTickCount(), start);
    if (result != 0)
      return result;
    DecodeReplyData();
    return 0;
  } catch (const std::exception& e) {
    bool known;
    int32_t code = MapException(e, known);
    std::string details;
    if (!known && HandleProviderError(e, fLastError, details)) {
      // The provider's text goes to the caller; its details only to the log.
      code = jxtErrCrypto;
      if (fLogLevel > 0)
        LogFmt("Cryptoprovider error: %s%s", fLastError.c_str(), details.c_str());
    } else {
      fLastError = e.what();
    }
    return code;
  }
}

int32_t TConnection::SendPacket(uint32_t msgType, TDataHandlingOptions options) {
  if (!fTcpStream) {
    // The unsent request is dropped, or it would stand in front of the next one.
    fOutBuf.Truncate(0);
    return jxtErrNotConnected;
  }
  // The last trip without the server's own share: a trip of 5000 with a KQAPExecTime of 3200
  // reports 1800. It must be worked out before Clear.
  const int64_t tripToReport = fBridgeTimings.LastTripTime - fBridgeTimings.KQAPExecTime;
  fBridgeTimings.Clear();
  if (msgType == rqLogoff) {
    fRegistered = false;
    fUlsoOnline = false;
  }
  // The request leaves the output stream: a reconnect writes its logon there.
  const std::string request(fOutBuf.Written());
  fOutBuf.Truncate(0);

  // An old-mode transaction carries no sequence number, so a second copy could be carried out
  // twice. In the new mode the number lets the server know a resend.
  const bool neverResent = msgType == rqLogon || msgType == rqLogonLike || msgType == rqLogoff ||
                           (!NewMode() && IsTransaction(msgType));
  auto ioError = [](int32_t code) {
    return code == jxtErrWrite || code == jxtErrRead || code == jxtErrTimeout;
  };
  int sends = 3;
  bool reconnected = false;
  int32_t result = 0;
  do {
    fLastError.clear();
    // Every round is signed anew: a resend after a reconnect reaches a new session of the
    // server, which must see a valid signature as the first one did.
    result = Exchange(msgType, options, request, tripToReport);
    if (!ioError(result))
      break;
    // At the first error `sends` falls to 2 and a reconnect follows; if the resend fails too,
    // `reconnected` ends the loop with jxtErrTooSlow. So a request goes out at most twice.
    --sends;
    if (neverResent || sends == 0)
      break;
    if (reconnected) {
      result = jxtErrTooSlow;
      fLastError = GetJxtErrorMsg(jxtErrTooSlow, Language());
      break;
    }
    if (fLogLevel > 0)
      LogFmt("I/O error %d: %s", result, fLastError.c_str());
    // Kept because the reconnect overwrites them: fServerGuid is compared below, and errno and the
    // text describe the failure that the caller should hear of.
    const std::string guid = fServerGuid;
    const int savedErrno = errno;
    const std::string savedError = fLastError;
    const int32_t rc = Reconnect(fConnectionParams.RetryCount);
    reconnected = true;
    if (rc != 0) {
      // These codes say why the server cannot be used, so they replace the I/O error; otherwise
      // the first failure is reported.
      if (rc == jxtErrRejected || rc == jxtErrTsUnavailable || rc == jxtErrCritical)
        result = rc;
      else
        fLastError = savedError;
      errno = savedErrno;
      break;
    }
    // Another server cannot know whether the first one carried out the transaction, so it is not
    // sent again. The caller gets 0 with a locally made reply of type rtSynthesised.
    if (IsTransaction(msgType) && guid != fServerGuid) {
      fHeader = TPacketHdr{rtSynthesised, 0, 0};
      StoreReplyStr(Localize("jxtsrl_NewServerRecon"));
      fHeader.UncLen = fHeader.MsgLen = uint32_t(fInBuf.size());
      result = 0;
      break;
    }
  } while (ioError(result) && sends > 0);

  if (result != 0) {
    if ((result == jxtErrWrite || result == jxtErrRead) && fLogLevel > 0)
      LogFmt("I/O error %d: %s", result, fLastError.c_str());
    // Any error left here marks the connection as lost, a failed decompression too, after which
    // the streams would be out of step.
    SetNotConnected(result);
  }
  if (msgType == rqLogoff)
    fConnected = false;
  return result;
}

int32_t TConnection::SendRequest(uint32_t msgType, TJxtMsg*& msg) {
  msg = nullptr;
  const int32_t result =
      SendPacket(msgType, kDataRequestOptions | (fSigningProvider ? unsigned(dhoSigning) : 0u));
  // On failure `msg` carries the error text laid out like a reply, or stays null if there is none.
  // It points into fInBuf and lasts until the next exchange.
  if (result != 0) {
    if (!fLastError.empty())
      msg = StoreReplyStr(fLastError);
    return result;
  }
  msg = ReplyMsg();
  // A declared data length beyond the packet would send the caller past the buffer.
  if (!msg || uint64_t(msg->DataLen) + 4 > fInBuf.size()) {
    const std::string text = FormatText("Invalid data size received: datalen=%d, packetlen=%d",
                                        {int64_t(msg ? msg->DataLen : 0), int64_t(fInBuf.size())});
    fHeader.MsgType = rtBadDataSize;
    msg = StoreReplyStr(text);
  }
  return 0;
}

void TConnection::WriteClientTime() {
  const std::string bytes = ClientTimeBytes(PreciseClock().Now());
  fOutBuf.WriteBytes(bytes.data(), bytes.size());
}

int32_t TConnection::TarvoExecute(uint32_t msgType, std::string_view param1,
                                  std::string_view param2, std::string_view param3, TJxtMsg*& msg,
                                  int32_t complete, int32_t clientIp) {
  msg = nullptr;
  TDataHandlingOptions options = kDataRequestOptions;
  if (RequestPending())
    return jxtErrRequestPending;
  const bool transaction = msgType == rqTransaction || msgType == rqTransactionIp;
  if (transaction) {
    // The new mode has one transaction type, since the client time and address are written for it
    // in any case. In the old mode a plain rqTransaction carries neither, rqTransactionIp the
    // address, and rqSignedTransaction both.
    if (NewMode())
      msgType = rqTransaction;
    else if (fSigningProvider)
      msgType = rqSignedTransaction;
    if (NewMode() || msgType == rqSignedTransaction)
      WriteClientTime();
    if (NewMode() || msgType == rqTransactionIp || msgType == rqSignedTransaction)
      fOutBuf.WriteInt(clientIp);
    if (fSigningProvider)
      options |= dhoSigning;
  }
  fOutBuf.WriteStr(param1);
  if (msgType != rqSelectBoards)
    fOutBuf.WriteStr(param2);
  if (msgType == rqOpenTable)
    fOutBuf.WriteByte(uint8_t(complete));
  if (msgType == rqExtDataRange) {
    // For this type `complete` and `clientIp` are just two numbers of the request.
    fOutBuf.WriteInt(complete);
    fOutBuf.WriteInt(clientIp);
  }
  if (msgType == rqOpenTableAtSnapshot)
    fOutBuf.WriteStr(param3);
  // The number is written into the request once, so SendPacket's resend repeats it and the server
  // can match the two.
  if (transaction && NewMode())
    fOutBuf.WriteInt(int32_t(fTransactionSeqNum++));

  const int32_t result = SendPacket(msgType, options);
  if (result != 0) {
    if (!fLastError.empty())
      msg = StoreReplyStr(fLastError);
    return result;
  }
  msg = ReplyMsg();
  if (!msg || uint64_t(msg->DataLen) + 4 > fInBuf.size()) {
    const std::string text = FormatText("Invalid data size received: datalen=%d, packetlen=%d",
                                        {int64_t(msg ? msg->DataLen : 0), int64_t(fInBuf.size())});
    fHeader.MsgType = rtBadDataSize;
    msg = StoreReplyStr(text);
  }
  return 0;
}

// ---- Time ----

void TConnection::SynchronizeTime(const TServerTime* time) {
  if (!time) {
    if (fLogLevel > 0)
      Log("\t" + Localize("jxtsrl_NoServerTime"));
    return;
  }
  const timeval before = PreciseClock().Now();
  const int64_t skew = TimeDifference(time->Precise, before);
  if (fLogLevel > 0)
    LogFmt("\t--> Synchronizing DLL clock with ULSOBridge, skew=%lld us, status=\"%s\", "
           "frequency=%d",
           static_cast<long long>(skew), "Enabled", int(PreciseGetFrequency()));
  const TPreciseTimeSyncResult sync = PreciseClock().Synchronize(time->Precise);
  if (fLogLevel > 0)
    Log(sync == tsAlreadySync    ? "\t<-- Clock already synchronized well"
        : sync == tsSynchronized ? "\t<-- Smooth clock synchronization started"
                                 : "\t<-- Clock synchronized with a leap");
}

void TConnection::HandleServerTime(const TServerTime& time, bool atLogon) {
  fServerTime = time;
  fHasServerTime = true;
  if (atLogon && fModifyTime && fSetSystemClock) {
    // Only on the caller's explicit request: a network peer may not set the host clock.
    if (!SetLocalTime(time.Calendar) && fLogLevel > 0)
      Log("System clock could not be set");
  }
  // With fModifyTime off, a secured channel leaves the clock alone; in the new mode
  // InitSecureConnection has already synchronised it from its own replies.
  if (fModifyTime || !fSecured)
    SynchronizeTime(&fServerTime);
}

// ---- Logon ----

void TConnection::WriteLogonRequest(bool relogon) {
  // Starts from an empty stream, since any rest would go in front of the logon. The new mode needs
  // fLogonString, which Connect builds. The old mode sends the version, the provider's subject and
  // perhaps the language, and takes no notice of `relogon`.
  fOutBuf.Truncate(0);
  if (NewMode()) {
    WriteClientTime();
    fOutBuf.WriteInt(0);
    fOutBuf.WriteStr(relogon ? "RELOGON" : "LOGON");
    fOutBuf.WriteStr(fLogonString);
  } else {
    fOutBuf.WriteInt(int32_t(kProtocolVersion));
    fOutBuf.WriteStr(fEncryptProvider ? fEncryptProvider->Subject() : std::string());
    if (!fConnectionParams.Language.empty())
      fOutBuf.WriteStr("LANGUAGE=" + fConnectionParams.Language);
  }
}

int32_t TConnection::InterpretLogonReply(std::string& text, bool relogon) {
  const char* p = fInBuf.data();
  int64_t left = int64_t(fInBuf.size());
  if (fHeader.MsgType != 0) {
    text.assign(p, std::size_t(left));
    switch (fHeader.MsgType) {
    case rtIfaceRefused:
      return jxtErrInterface;
    case rtBadRequest:
      return jxtErrVersion;
    case rtConfigError:
      return jxtErrConfig;
    case rtTsUnavailable:
      return jxtErrTsUnavailable;
    case rtLogonRefused:
      return jxtErrRegistration;
    default:
      return jxtErrTradingSystem;
    }
  }
  if (left >= int64_t(kServerTimeSize)) {
    TServerTime time;
    if (ReadServerTime(p, !(fSecured && !fModifyTime), time))
      HandleServerTime(time, !relogon);
    p += kServerTimeSize;
    left -= int64_t(kServerTimeSize);
  }
  // The server's GUID, its name, a text and the session follow the time block. If they are
  // missing, the stored values stay.
  if (left > 4) {
    const std::string guid = TUlsoBuffer::ReadStr(p, left);
    const std::string name = TUlsoBuffer::ReadStr(p, left);
    text = TUlsoBuffer::ReadStr(p, left);
    fServerGuid = guid;
    {
      std::lock_guard lock(fInfoGuard);
      std::memset(fServerName, 0, sizeof fServerName);
      std::memcpy(fServerName, name.data(), std::min(name.size(), sizeof fServerName - 1));
    }
    if (left >= 4) {
      const int32_t session = TUlsoBuffer::ReadInt(p, left);
      // A relogon must come back to the same session, to which the cookie list is bound; Reconnect
      // gives up at once on this code.
      if (relogon && fSessionID != 0 && session != fSessionID) {
        fLastError = Localize("jxtsrl_SessionIdChanged");
        return jxtErrCritical;
      }
      SetSessionID(session);
    }
  }
  return 0;
}

// Sets up the channel in one round trip or two. The provider's step 0 makes the first data, its
// step 1 takes the server's answer, and with three steps a second message and answer follow.
// `errorMsg` is filled beforehand and cleared on success.
int32_t TConnection::InitSecureConnection(std::string& errorMsg, std::string& details) {
  errorMsg = Localize("jxtsrl_BeforeInit");
  fInitErrorCode = 255;
  fChannelEncrypted = false;
  fChannelSigned = false;
  try {
    std::string stepData;
    int steps = 0;
    if (fEncryptProvider) {
      if (!fPeerHost.empty())
        fEncryptProvider->SetPeerHost(fPeerHost);
      fEncryptProvider->CreateConnection(true);
      steps = fEncryptProvider->ClientStepCount();
      if (steps != 2 && steps != 3)
        throw Exception(FormatText(
            "EncryptProvider \"%s\" requires %d steps to establish secure connection with server",
            {fEncryptProvider->Name(), int64_t(steps)}));
      stepData = fEncryptProvider->Step(0, std::string());
    }
    // No set-up message has been sent yet, so a readable socket means an end of stream or data
    // that do not belong to the set-up; a new socket is opened.
    if (fTcpStream->ReadyToRead(0))
      StreamReconnect();
    // The other two message types are used when both providers are present and both are default
    // ones; a single provider or a non-default one takes rqInit4.
    uint32_t msgType = rqInit4;
    if (fSigningProvider && fEncryptProvider && fSigningProvider->IsDefault() &&
        fEncryptProvider->IsDefault())
      msgType = fConnectionParams.OldInit1Version ? rqInit : rqInit3;

    const IChannelProvider* revisionSource =
        fSigningProvider ? fSigningProvider.get() : fEncryptProvider.get();
    TInitFields fields;
    fields.ServerId = fConnectionParams.Server;
    fields.UserId = fConnectionParams.UserID;
    // The revision goes into the top four bits: revision 1 adds 0x10000000.
    fields.ProtoVer = kProtocolVersion | ((revisionSource ? revisionSource->Revision() : 0) << 28);
    fields.Feedback = fConnectionParams.Feedback;
    fields.Language = fConnectionParams.Language;
    if (fSigningProvider) {
      fields.SigningProvider = fSigningProvider->Name();
      fields.SigningAlgorithm = fSigningProvider->Algorithm();
    }
    if (fEncryptProvider) {
      fields.EncryptProvider = fEncryptProvider->Name();
      fields.EncryptAlgorithm = fEncryptProvider->Algorithm();
    }

    // Uses Exchange and not SendPacket, whose reconnect would come back here. Signing and
    // encryption are left off, since the channel does not exist yet.
    auto sendStep = [&](uint32_t type, const std::string& data) -> bool {
      fOutBuf.Truncate(0);
      const std::size_t prefixSize = InitBlockSize(type);
      if (prefixSize > 0) {
        const std::string prefix = BuildInitBlock(prefixSize, fields);
        fOutBuf.WriteBytes(prefix.data(), prefix.size());
      }
      fOutBuf.WriteBytes(data.data(), data.size());
      const std::string request(fOutBuf.Written());
      fOutBuf.Truncate(0);
      const int32_t rc = Exchange(type, dhoCompression, request, 0);
      if (rc != 0) {
        errorMsg += ": " + fLastError;
        return false;
      }
      if (fHeader.MsgType != rtPositive) {
        // Kept to choose the return code below; after an I/O error it is still 255 and gives
        // jxtErrConfig.
        fInitErrorCode = fHeader.MsgType;
        errorMsg.assign(fInBuf.data(), fInBuf.size());
        return false;
      }
      // A positive reply ends with a time block, with the provider's data before it. This check is
      // also what keeps the later subtractions of kServerTimeSize from going below 0.
      if (fInBuf.size() < kServerTimeSize) {
        errorMsg = Localize("jxtsrl_NoServerTime");
        return false;
      }
      TServerTime time;
      if (ReadServerTime(fInBuf.data() + fInBuf.size() - kServerTimeSize, true, time)) {
        fServerTime = time;
        fHasServerTime = true;
        SynchronizeTime(&fServerTime);
      }
      return true;
    };

    if (!sendStep(msgType, stepData))
      return fInitErrorCode == rtBadRequest     ? jxtErrVersion
             : fInitErrorCode == rtLogonRefused ? jxtErrRegistration
                                                : jxtErrConfig;
    if (fEncryptProvider) {
      const std::string reply(fInBuf.data(), fInBuf.size() - kServerTimeSize);
      const std::string out = fEncryptProvider->Step(1, reply);
      if (steps == 3) {
        if (!sendStep(rqInitStep, out))
          return fInitErrorCode == rtBadRequest     ? jxtErrVersion
                 : fInitErrorCode == rtLogonRefused ? jxtErrRegistration
                                                    : jxtErrConfig;
        fEncryptProvider->Step(2, std::string(fInBuf.data(), fInBuf.size() - kServerTimeSize));
      }
      if (!fEncryptProvider->Established())
        throw Exception("EncryptProvider \"" + fEncryptProvider->Name() +
                        "\" did not establish the secure connection");
    }
    // Set after the provider has confirmed the channel; PlainPasswordRefusal lets a password go
    // out on the strength of fChannelEncrypted.
    fSecured = true;
    fChannelEncrypted = bool(fEncryptProvider);
    fChannelSigned = bool(fSigningProvider);
    if (fLogLevel > 0)
      LogFmt("Secure channel set up: %s%s%s", fEncryptProvider ? "encrypted by " : "not encrypted",
             fEncryptProvider
                 ? (fEncryptProvider->Name() + " (" + fEncryptProvider->Algorithm() + ")").c_str()
                 : "",
             fSigningProvider ? (", signed by " + fSigningProvider->Name()).c_str() : "");
    errorMsg.clear();
    return 0;
  } catch (const std::exception& e) {
    details.clear();
    if (!HandleProviderError(e, errorMsg, details))
      errorMsg = e.what();
    if (fLogLevel > 0)
      LogFmt("Secure channel set-up failed: %s%s", errorMsg.c_str(), details.c_str());
    return jxtErrConfig;
  }
}

int32_t TConnection::Connect(std::string_view params, std::string& errorMsg, std::string& details,
                             const char* funcName) {
  errorMsg.clear();
  details.clear();
  try {
    if (params.empty() || params.size() > 65535) {
      errorMsg = Localize("jxtsrl_LongParamsArg");
      return jxtErrBadArgument;
    }
    TParamList list(params);
    list.DeleteCommentedParams();
    // Language comes first, so that errors raised by Read already use it.
    SetLanguage(list.GetStrParam("Language"));
    fConnectionParams.Read(list, this);
    SetLogLevel(fConnectionParams.LogLevel);
    if (!fConnectionParams.InterfaceName.empty())
      SetIfaceName(fConnectionParams.InterfaceName);
    fCompression.InitCompression(fConnectionParams.Compression);
    const std::string& sync = fConnectionParams.SyncTime;
    // Without the parameter the clock follows the server in the old mode and not in the new. "0",
    // "N" and "F" turn it off; Read has made the text upper case.
    if (sync.empty())
      fModifyTime = !NewMode();
    else
      fModifyTime = !(sync == "0" || sync == "N" || sync == "F");
    // Setting the host's clock from a network peer is never the default.
    fSetSystemClock = list.GetBoolParam("SYNCSYSTEMCLOCK", false);

    ClearLogHistory(fConnectionParams.LogFolder, fConnectionParams.KeepLogs);
    std::string who = NewMode() ? fConnectionParams.UserID : fConnectionParams.Server;
    if (who.empty()) {
      const auto hosts = ParseHostList(fConnectionParams.Host, fConnectionParams.Service);
      if (!hosts.empty())
        who = hosts.front().Host;
    }
    if (fLogLevel > 0) {
      OpenLog(fLogLevel, LogFileName(fConnectionParams.LogFolder, LocalToday(),
                                     fConnectionParams.LogPrefix, who, ""));
      LogFmt("--> jxtsrl.%s(%s)", funcName, list.ToDisplayString().c_str());
    }
    // Taken after Read has removed the log folder and prefix, so these are not sent to the server.
    fParamText = list.Text();
    fParamList = list;

    StreamCreate();
    if (NewMode()) {
      fCompression.ResetCompression();
      if (fSigningProvider || fEncryptProvider) {
        const int32_t rc = InitSecureConnection(errorMsg, details);
        if (rc != 0)
          return rc;
      }
    } else if (fEncryptProvider || fSigningProvider) {
      // The old mode has no set-up messages: a provider that needs a handshake cannot
      // secure it, and its channel would not be what the parameters asked for.
      if (fEncryptProvider && !fEncryptProvider->Established()) {
        errorMsg = "EncryptProvider \"" + fEncryptProvider->Name() +
                   "\" needs the channel set-up of the new protocol mode";
        return jxtErrConfig;
      }
      fSecured = true;
      fChannelEncrypted = bool(fEncryptProvider);
      fChannelSigned = bool(fSigningProvider);
    }
    if (NewMode() && !fEncryptProvider && fLogLevel > 0)
      Log(SameText(fConnectionParams.Encrypt, "Any")
              ? "Encrypt=Any: the server offers no channel encryption, the channel is not encrypted"
              : "The channel is not encrypted");
    const std::string refusal = PlainPasswordRefusal();
    if (!refusal.empty()) {
      errorMsg = refusal;
      if (fLogLevel > 0)
        Log(refusal);
      return jxtErrCritical;
    }

    fConnectId = NewGuidText();
    // fParamText has to end with a line break, or CONNECTID would run into the last parameter. The
    // string is kept, so relogons carry the same CONNECTID.
    if (NewMode())
      fLogonString =
          "VERSION=$" + Hex8(kProtocolVersion) + "\n" + fParamText + "CONNECTID=" + fConnectId;
    WriteLogonRequest(false);
    const TDataHandlingOptions options =
        NewMode() ? TDataHandlingOptions(dhoSigning | dhoCompression | dhoEncryption)
                  : TDataHandlingOptions(dhoCompression | dhoEncryption);
    int32_t result = SendPacket(rqLogon, options);
    if (result != 0) {
      errorMsg = fLastError.empty() ? GetJxtErrorMsg(result, Language()) : fLastError;
      return result;
    }
    // A 0 from SendPacket means that a reply came, not that the logon was accepted.
    result = InterpretLogonReply(errorMsg, false);
    if (result != 0)
      return result;
    if (fSigningProvider)
      fSigningProvider->Logon(fConnectionParams.UserID, fConnectionParams.InterfaceName, errorMsg);

    fRegistered = true;
    fUlsoOnline = true;
    if (fConnectionParams.StatsLevel > 0) {
      fStatsLog =
          std::make_unique<TStatisticsLog>(LogFileName(fConnectionParams.LogFolder, LocalToday(),
                                                       fConnectionParams.LogPrefix, who, "_stats"),
                                           fConnectionParams.StatsLevel, &PreciseClock());
    }
    return 0;
  } catch (const std::exception& e) {
    errorMsg = e.what();
    // Log file errors are told apart before the providers' handler sees the exception; the general
    // types come after it.
    if (dynamic_cast<const EStreamError*>(&e))
      return jxtErrLogFile;
    if (HandleProviderError(e, errorMsg, details))
      return jxtErrCrypto;
    if (dynamic_cast<const std::bad_alloc*>(&e))
      return jxtErrNoMemory;
    if (dynamic_cast<const ESocketError*>(&e)) {
      if (!NewMode()) {
        details = " (" + errorMsg + ")";
        errorMsg = Localize("jxtsrl_RefusedErr");
      }
      return jxtErrRejected;
    }
    return jxtErrCritical;
  }
}

int32_t TConnection::Reconnect(int32_t retryCount) {
  // Tries at least once, even for a count of 0. The pauses grow by 100 ms up to a second: ten
  // attempts wait 100 to 900 ms between them, 4.5 s in all.
  const int32_t attempts = std::max(1, retryCount);
  fReconnecting = true;
  int32_t result = jxtErrTimeout;
  for (int32_t attempt = 1; attempt <= attempts; ++attempt) {
    if (fLogLevel > 0)
      LogFmt("Reconnecting to ULSOBridge, attempt %d/%d...", attempt, attempts);
    try {
      StreamReconnect();
      if (NewMode()) {
        // A new session with the server: the providers start theirs afresh too (the first
        // signature carries the certificate again, the peer certificate is exchanged anew).
        DropChannel();
        fCompression.ResetCompression();
        if (fSigningProvider || fEncryptProvider) {
          std::string setupText, setupDetails;
          if (InitSecureConnection(setupText, setupDetails) != 0)
            throw ESocketError(setupText);
        }
      }
      WriteLogonRequest(true);
      const std::string request(fOutBuf.Written());
      fOutBuf.Truncate(0);
      // As the first logon: signed too in the new mode.
      const TDataHandlingOptions options =
          NewMode() ? TDataHandlingOptions(dhoSigning | dhoCompression | dhoEncryption)
                    : TDataHandlingOptions(dhoCompression | dhoEncryption);
      const int32_t rc = Exchange(rqLogon, options, request, 0);
      if (rc != 0)
        throw ESocketError(fLastError.empty() ? GetJxtErrorMsg(rc, Language()) : fLastError);
      std::string text;
      const int32_t logon = InterpretLogonReply(text, true);
      if (logon != 0) {
        // A refusal by the server ends the attempts at once, unlike a thrown error, which costs
        // one attempt. For jxtErrCritical InterpretLogonReply has already set fLastError.
        if (logon == jxtErrCritical) {
          result = jxtErrCritical;
        } else {
          result = logon == jxtErrTsUnavailable ? jxtErrTsUnavailable : jxtErrRejected;
          fLastError = text;
        }
        if (fLogLevel > 0)
          Log("Reconnect error: " + fLastError);
        fConnected = false;
        fReconnecting = false;
        return result;
      }
      fRegistered = true;
      fUlsoOnline = true;
      ++fReconnectCount;
      if (fLogLevel > 0)
        Log("Reconnected OK.");
      fReconnecting = false;
      return 0;
    } catch (const std::exception& e) {
      fLastError = e.what();
      if (fLogLevel > 0)
        Log(std::string("Reconnect error: ") + e.what());
    }
    if (attempt < attempts)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1000, 100 * attempt)));
  }
  fConnected = false;
  fReconnecting = false;
  return result;
}

int32_t TConnection::Disconnect() {
  int32_t result = 0;
  if (fConnected && fTcpStream) {
    // Nothing half-written may stand before the logoff. Its result is returned, but the socket and
    // channel are dropped either way.
    fOutBuf.Truncate(0);
    result = SendPacket(rqLogoff, kDataRequestOptions);
  }
  fTcpStream.reset();
  fConnected = false;
  DropChannel();
  return result;
}

} // namespace jxtsrl
