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
  return type == 3 || type == 12 || type == 13;
}

std::string Hex8(uint32_t v) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

} // namespace

void SetChannelProviderFactory(TChannelProviderFactory factory, TChannelErrorHandler errorHandler) {
  std::lock_guard lock(gFactoryGuard);
  ProviderFactory() = std::move(factory);
  ErrorHandler() = std::move(errorHandler);
}

std::string IChannelProvider::Verify(const std::string& signedBody) {
  (void)signedBody;
  throw Exception("Signed reply received, but provider \"" + Name() +
                  "\" cannot verify signatures");
}

// ---- Transaction results ----

void TTransactionResult::Clear() {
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

void TTransactionResult::AddReply(int32_t code, const char* text, std::size_t len) {
  fBuilt = false;
  TItem item;
  const std::string_view all(text ? text : "", text ? len : 0);
  const std::size_t zero = all.find('\0');
  const std::string_view message = all.substr(0, zero);
  item.Text = std::string(message);

  bool found = false;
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
  std::random_device device;
  // Sequence numbers differ between connections of one user, so that the server never
  // takes a new transaction for the resend of an old one.
  fTransactionSeqNum = std::uniform_int_distribution<uint32_t>(1, 0x3FFFFFFF)(device);
}

TConnection::~TConnection() {
  if (FLogLevel > 0)
    Log("jxtsrl.dll destroying connection object...");
  fCompression.DoneCompression();
  fStatsLog.reset();
  try {
    DropChannel();
  } catch (const std::exception&) {
    // A provider that fails to forget its session changes nothing here.
  }
  if (FTcpStream && ProcessDetach()) {
    // The library is unloading: the socket is closed without the shutdown handshake.
    SocketClose(FTcpStream->Handle());
    FTcpStream->DropHandle();
  }
  FTcpStream.reset();
  if (FLogLevel > 0)
    Log("connection object destroyed, log-file closed.");
  CloseLog();
}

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

void TConnection::CheckTerminatingReply() {
  if (FHeader.MsgType == rtDisconnected || FHeader.MsgType == rtTsUnavailable)
    SetNotConnected(FHeader.MsgType == rtTsUnavailable ? jxtErrTsUnavailable : jxtErrRejected);
}

void TConnection::SetSessionID(int32_t id) {
  fSessionID = id;
  fCookies.SetSessionID(id);
}

void TConnection::SetIfaceName(const std::string& name) {
  fIfaceName = name;
  fCookies.SetIfaceName(name);
}

void TConnection::SetNewPassword(const std::string& password) {
  TParamList::ReplaceParam(fLogonString, "PASSWORD", password, true);
}

void TConnection::AddBoards(const std::string& boards) {
  TParamList::ReplaceParam(fLogonString, "Boards", boards, true);
}

std::string TConnection::ServerName() const {
  std::lock_guard lock(fInfoGuard);
  return std::string(fServerName, EStrLLen(fServerName, sizeof fServerName - 1));
}

TTrafficCounters TConnection::Counters() const {
  return TTrafficCounters{FSentPackets, FRecvPackets,      FSentBytes,
                          FRecvBytes,   FSentUncompressed, FRecvUncompressed};
}

TJxtMsg* TConnection::ReplyMsg() {
  if (FInBuf.size() < 4)
    return nullptr;
  return reinterpret_cast<TJxtMsg*>(FInBuf.data());
}

std::string_view TConnection::ReplyTrailer() const {
  if (FInBuf.size() < 4)
    return {};
  uint32_t dataLen;
  std::memcpy(&dataLen, FInBuf.data(), 4);
  if (uint64_t(dataLen) + 4 >= FInBuf.size())
    return {};
  return std::string_view(FInBuf.data() + 4 + dataLen, FInBuf.size() - 4 - dataLen);
}

TJxtMsg* TConnection::StoreReplyStr(std::string_view text) {
  FInBuf.resize(4 + text.size() + 1);
  const uint32_t len = uint32_t(text.size());
  std::memcpy(FInBuf.data(), &len, 4);
  if (!text.empty())
    std::memcpy(FInBuf.data() + 4, text.data(), text.size());
  FInBuf[4 + text.size()] = '\0';
  FInBuf.resize(4 + text.size());
  return reinterpret_cast<TJxtMsg*>(FInBuf.data());
}

void TConnection::FreeBuffer() {
  FInBuf.clear();
  FInBuf.shrink_to_fit();
}

// ---- Streams ----

void TConnection::OpenStream() {
  const TConnectionParams& p = fConnectionParams;
  if (p.Host.empty())
    throw ESocketError(Localize("jxtsrl_NoServerAddress"));
  fStreamTimeout = std::max(20000, p.ReadTimeout >= 30000 ? p.ReadTimeout : 30000);
  const std::vector<THostEntry> hosts = ParseHostList(p.Host, p.Service);
  TAddrList list(hosts, p.MaxConnectTime, p.MinConnectTime);
  fPeerHost.clear();
  if (!NewMode()) {
    FTcpStream = list.SimpleConnect(fStreamTimeout);
    if (hosts.size() == 1)
      fPeerHost = hosts.front().Host;
  } else {
    TDiscoveryResult found =
        list.BalancedConnect(p.Server, p.UserID, p.PreferredIp, fStreamTimeout);
    if (FLogLevel > 1)
      for (const TSockAddrItem& item : found.Probed)
        LogFmt("    probe %s: state=%d clients=%u version=0x%X trip=%lld us%s",
               item.TargetAddr.c_str(), int(item.State), item.BalanceInfo.ClientNum,
               item.ServerVersion, static_cast<long long>(item.AvgTripTime),
               item.Preferred ? " (preferred)" : "");
    FTcpStream = std::move(found.Stream);
    if (FTcpStream) {
      fPeerHost = found.Winner.Host;
      fServerVersion = found.Winner.ServerVersion;
      fHasServerCiphers = found.Winner.HasCipherList;
      fServerCiphers = found.Winner.CipherList;
      if (FLogLevel > 0)
        LogFmt("Server %s chosen (version 0x%X)", found.Winner.TargetAddr.c_str(), fServerVersion);
    }
  }
  if (!FTcpStream)
    throw ESocketError(Localize("jxtsrl_ConnectTimeout"));
  const int yes = 1;
  SocketSetOpt(FTcpStream->Handle(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  fServerIp = FTcpStream->SockAddr().sin_addr.s_addr;
  FTcpStream->SetTimeout(fStreamTimeout);
  fConnected = true;
}

void TConnection::StreamCreate() {
  OpenStream();
  std::unique_ptr<IChannelProvider> signing, encryption;
  {
    std::lock_guard lock(gFactoryGuard);
    fErrorHandler = ErrorHandler();
    if (ProviderFactory()) {
      TChannelProviderRequest request{fConnectionParams, fParamList,
                                      fHasServerCiphers ? &fServerCiphers : nullptr,
                                      [this](const std::string& line) { Log(line); }, FLogLevel};
      ProviderFactory()(request, signing, encryption);
    }
  }
  fSigningProvider = std::move(signing);
  fEncryptProvider = std::move(encryption);
  if (FLogLevel > 1)
    LogFmt("Channel providers: signing %s, encryption %s",
           fSigningProvider ? ("\"" + fSigningProvider->Name() + "\"").c_str() : "none",
           fEncryptProvider ? ("\"" + fEncryptProvider->Name() + "\"").c_str() : "none");
  const TConnectionParams& p = fConnectionParams;
  if (!p.Signing.empty() && !fSigningProvider)
    throw EConfigError(Localize("jxtsrl_SigningNotFound", {p.Signing}));
  if (!p.Encrypt.empty() && !SameText(p.Encrypt, "Any") && !fEncryptProvider)
    throw EConfigError(Localize("jxtsrl_EncryptNotFound", {p.Encrypt}));
}

void TConnection::StreamReconnect() {
  FTcpStream.reset();
  fConnected = false;
  OpenStream();
}

// ---- Packets ----

void TConnection::EncodeRequest(std::string_view source, uint32_t msgType,
                                TDataHandlingOptions options, int64_t tripTime) {
  std::string_view body = source;
  std::string signedBody;
  if ((options & dhoSigning) && !body.empty() && fSigningProvider) {
    bool keepOriginal = !NewMode();
    const std::string signature = fSigningProvider->Sign(std::string(body), keepOriginal);
    if (!signature.empty()) {
      if (NewMode())
        msgType |= kFlagSigned;
      signedBody = keepOriginal ? std::string(body) + signature : signature;
      body = signedBody;
    }
  }
  FSentUncompressed += uint32_t(body.size() + kPacketHdrSize);
  const uint32_t uncLen = uint32_t(body.size());

  if ((options & dhoCompression) && fCompression.Enabled() &&
      body.size() > (NewMode() ? 8u : 128u)) {
    if (NewMode()) {
      fCompression.CompressStream(body.data(), body.size(), fScratch);
      body = std::string_view(fScratch.data(), fScratch.size());
      msgType |= kFlagDeflate;
    } else {
      TConnectionCompression::CompressWhole(body.data(), body.size(), fScratch);
      if (fScratch.size() < body.size() - body.size() / 8)
        body = std::string_view(fScratch.data(), fScratch.size());
    }
  }

  uint32_t msgLen = 0;
  std::string cipher;
  if ((options & dhoEncryption) && !body.empty() && fEncryptProvider) {
    cipher = fEncryptProvider->Encrypt(std::string(body));
    body = cipher;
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
    if (FTcpStream->Read(raw, kPacketHdrSize) != int64_t(kPacketHdrSize)) {
      fLastError = Localize("jxtsrl_IOErrorRead");
      return jxtErrRead;
    }
    ++FRecvPackets;
    FRecvBytes += uint32_t(kPacketHdrSize);
    FHeader = UnpackPacketHdr(raw);
    if ((FHeader.MsgType & 0xFFFF) != rtKeepAlive)
      break;
  }
  FRecvUncompressed += FHeader.UncLen + uint32_t(kPacketHdrSize);
  if (NewMode())
    fBridgeTimings.KQAPExecTime = DecodeTripTime(FHeader.MsgType, true);
  const uint32_t wireType = FHeader.MsgType;
  const bool valid = DecodeReplyHeader(FHeader, NewMode(), fReplyFlags);
  if (!valid || FHeader.MsgLen > kMaxReplyLen || FHeader.UncLen > kMaxReplyLen) {
    const bool logon = requestType == 1 || requestType == 9;
    fLastError = Localize(logon ? "jxtsrl_BadServerReply" : "jxtsrl_BadReplyPacket",
                          {int64_t(valid ? FHeader.MsgType : wireType & 0xFFFF),
                           int64_t(FHeader.MsgLen), int64_t(FHeader.UncLen)});
    return logon ? jxtErrConfig : jxtErrCritical;
  }
  // The body is taken in pieces as it arrives: a header that announces a large body costs
  // memory only for what the server really sends.
  constexpr std::size_t kReadPiece = std::size_t(1) << 20;
  FInBuf.resize(std::min<std::size_t>(FHeader.MsgLen, kReadPiece));
  for (std::size_t have = 0; have < FHeader.MsgLen;) {
    const std::size_t piece = std::min<std::size_t>(FHeader.MsgLen - have, kReadPiece);
    FInBuf.resize(have + piece);
    if (FTcpStream->Read(FInBuf.data() + have, int64_t(piece)) != int64_t(piece)) {
      fLastError = Localize("jxtsrl_IOErrorRead");
      return jxtErrRead;
    }
    have += piece;
  }
  FRecvBytes += FHeader.MsgLen;
  return 0;
}

void TConnection::DecodeReplyData() {
  if (fReplyFlags & kFlagEncrypted) {
    if (!fEncryptProvider)
      throw ESocketError(Localize("jxtsrl_NoCPAvailable"));
    const std::string plain = fEncryptProvider->Decrypt(std::string(FInBuf.begin(), FInBuf.end()));
    FInBuf.assign(plain.begin(), plain.end());
  }
  if (NewMode() ? (fReplyFlags & (kFlagDeflate | kFlagBZip2)) != 0
                : FInBuf.size() < FHeader.UncLen) {
    if (NewMode() && (fReplyFlags & kFlagBZip2) && !LoadBZip2() && FLogLevel > 0)
      LogFmt("BZIP2 library not loaded - \"%s\" not found", BZip2Path.c_str());
    if (NewMode())
      fCompression.DecompressStream(FInBuf.data(), FInBuf.size(), fReplyFlags, FHeader.UncLen,
                                    fScratch, kMaxReplyLen);
    else
      TConnectionCompression::DecompressWhole(FInBuf.data(), FInBuf.size(), FHeader.UncLen,
                                              fScratch, kMaxReplyLen);
    FInBuf.swap(fScratch);
  }
  if (NewMode() && (fReplyFlags & kFlagSigned)) {
    // The signed message holds the whole reply body, extensions included.
    if (!fSigningProvider)
      throw Exception("Signed reply received on a connection without a signing provider");
    const std::string content = fSigningProvider->Verify(std::string(FInBuf.begin(), FInBuf.end()));
    FInBuf.assign(content.begin(), content.end());
  }
  FHeader.MsgLen = FHeader.UncLen = uint32_t(FInBuf.size());
  if (fReplyFlags & kFlagExtensions) {
    uint32_t len = uint32_t(FInBuf.size());
    const TReplyExtensions ext = ParseReplyExtensions(FInBuf.data(), len);
    FInBuf.resize(len);
    FHeader.MsgLen = FHeader.UncLen = len;
    if (ext.HasLoktTime)
      fBridgeTimings.LoktExecTime = ext.LoktTime;
    if (ext.HasServerTime) {
      fServerTime = ext.ServerTime;
      fHasServerTime = true;
      if (FLogLevel > 2)
        SynchronizeTime(&fServerTime);
      else
        PreciseClock().Synchronize(fServerTime.Precise);
    }
  }
  fBridgeTimings.KQAPExecTime += fBridgeTimings.LoktExecTime;
}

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
  fChannelEncrypted = false;
  fChannelSigned = false;
  fSecured = false;
  if (fSigningProvider)
    fSigningProvider->DropConnection();
  if (fEncryptProvider)
    fEncryptProvider->DropConnection();
}

const TConnCertInfo& TConnection::MyCert() {
  FMyCert.Free();
  if (fChannelSigned && fSigningProvider)
    fSigningProvider->GetSelfCert(FMyCert);
  else if (fChannelEncrypted && fEncryptProvider)
    fEncryptProvider->GetSelfCert(FMyCert);
  return FMyCert;
}

const TConnCertInfo& TConnection::ServerCert() {
  FServerCert.Free();
  if (fChannelEncrypted && fEncryptProvider)
    fEncryptProvider->GetPeerCert(FServerCert);
  return FServerCert;
}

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
    const timeval start = PreciseGetTickCount();
    const int64_t written = FTcpStream->Write(fPacket.data(), int64_t(fPacket.size()));
    ++FSentPackets;
    FSentBytes += uint32_t(written);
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
      if (FLogLevel > 0)
        LogFmt("Cryptoprovider error: %s%s", fLastError.c_str(), details.c_str());
    } else {
      fLastError = e.what();
    }
    return code;
  }
}

int32_t TConnection::SendPacket(uint32_t msgType, TDataHandlingOptions options) {
  if (!FTcpStream) {
    FOutBuf.Truncate(0);
    return jxtErrNotConnected;
  }
  const int64_t tripToReport = fBridgeTimings.LastTripTime - fBridgeTimings.KQAPExecTime;
  fBridgeTimings.Clear();
  if (msgType == 10) {
    fRegistered = false;
    fUlsoOnline = false;
  }
  // The request leaves the output stream: a reconnect writes its logon there.
  const std::string request(FOutBuf.Written());
  FOutBuf.Truncate(0);

  const bool neverResent =
      msgType == 1 || msgType == 9 || msgType == 10 || (!NewMode() && IsTransaction(msgType));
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
    --sends;
    if (neverResent || sends == 0)
      break;
    if (reconnected) {
      result = jxtErrTooSlow;
      fLastError = GetJxtErrorMsg(-31, Language());
      break;
    }
    if (FLogLevel > 0)
      LogFmt("I/O error %d: %s", result, fLastError.c_str());
    const std::string guid = fServerGuid;
    const int savedErrno = errno;
    const std::string savedError = fLastError;
    const int32_t rc = Reconnect(fConnectionParams.RetryCount);
    reconnected = true;
    if (rc != 0) {
      if (rc == jxtErrRejected || rc == jxtErrTsUnavailable || rc == jxtErrCritical)
        result = rc;
      else
        fLastError = savedError;
      errno = savedErrno;
      break;
    }
    if (IsTransaction(msgType) && guid != fServerGuid) {
      FHeader = TPacketHdr{rtSynthesised, 0, 0};
      StoreReplyStr(Localize("jxtsrl_NewServerRecon"));
      FHeader.UncLen = FHeader.MsgLen = uint32_t(FInBuf.size());
      result = 0;
      break;
    }
  } while (ioError(result) && sends > 0);

  if (result != 0) {
    if ((result == jxtErrWrite || result == jxtErrRead) && FLogLevel > 0)
      LogFmt("I/O error %d: %s", result, fLastError.c_str());
    SetNotConnected(result);
  }
  if (msgType == 10)
    fConnected = false;
  return result;
}

int32_t TConnection::SendRequest(uint32_t msgType, TJxtMsg*& msg) {
  msg = nullptr;
  const int32_t result =
      SendPacket(msgType, kDataRequestOptions | (fSigningProvider ? unsigned(dhoSigning) : 0u));
  if (result != 0) {
    if (!fLastError.empty())
      msg = StoreReplyStr(fLastError);
    return result;
  }
  msg = ReplyMsg();
  // A declared data length beyond the packet would send the caller past the buffer.
  if (!msg || uint64_t(msg->DataLen) + 4 > FInBuf.size()) {
    const std::string text = FormatText("Invalid data size received: datalen=%d, packetlen=%d",
                                        {int64_t(msg ? msg->DataLen : 0), int64_t(FInBuf.size())});
    FHeader.MsgType = rtBadDataSize;
    msg = StoreReplyStr(text);
  }
  return 0;
}

void TConnection::WriteClientTime() {
  const std::string bytes = ClientTimeBytes(PreciseClock().Now());
  FOutBuf.WriteBytes(bytes.data(), bytes.size());
}

int32_t TConnection::TarvoExecute(uint32_t msgType, std::string_view param1,
                                  std::string_view param2, std::string_view param3, TJxtMsg*& msg,
                                  int32_t complete, int32_t clientIp) {
  msg = nullptr;
  TDataHandlingOptions options = kDataRequestOptions;
  if (RequestPending())
    return jxtErrRequestPending;
  const bool transaction = msgType == 3 || msgType == 12;
  if (transaction) {
    if (NewMode())
      msgType = 3;
    else if (fSigningProvider)
      msgType = 13;
    if (NewMode() || msgType == 13)
      WriteClientTime();
    if (NewMode() || msgType == 12 || msgType == 13)
      FOutBuf.WriteInt(clientIp);
    if (fSigningProvider)
      options |= dhoSigning;
  }
  FOutBuf.WriteStr(param1);
  if (msgType != 19)
    FOutBuf.WriteStr(param2);
  if (msgType == 4)
    FOutBuf.WriteByte(uint8_t(complete));
  if (msgType == 20) {
    FOutBuf.WriteInt(complete);
    FOutBuf.WriteInt(clientIp);
  }
  if (msgType == 24)
    FOutBuf.WriteStr(param3);
  if (transaction && NewMode())
    FOutBuf.WriteInt(int32_t(fTransactionSeqNum++));

  const int32_t result = SendPacket(msgType, options);
  if (result != 0) {
    if (!fLastError.empty())
      msg = StoreReplyStr(fLastError);
    return result;
  }
  msg = ReplyMsg();
  if (!msg || uint64_t(msg->DataLen) + 4 > FInBuf.size()) {
    const std::string text = FormatText("Invalid data size received: datalen=%d, packetlen=%d",
                                        {int64_t(msg ? msg->DataLen : 0), int64_t(FInBuf.size())});
    FHeader.MsgType = rtBadDataSize;
    msg = StoreReplyStr(text);
  }
  return 0;
}

// ---- Time ----

void TConnection::SynchronizeTime(const TServerTime* time) {
  if (!time) {
    if (FLogLevel > 0)
      Log("\t" + Localize("jxtsrl_NoServerTime"));
    return;
  }
  const timeval before = PreciseClock().Now();
  const int64_t skew = TimeDifference(time->Precise, before);
  if (FLogLevel > 0)
    LogFmt("\t--> Synchronizing DLL clock with ULSOBridge, skew=%lld us, status=\"%s\", "
           "frequency=%d",
           static_cast<long long>(skew), "Enabled", int(PreciseGetFrequency()));
  const TPreciseTimeSyncResult sync = PreciseClock().Synchronize(time->Precise);
  if (FLogLevel > 0)
    Log(sync == tsAlreadySync    ? "\t<-- Clock already synchronized well"
        : sync == tsSynchronized ? "\t<-- Smooth clock synchronization started"
                                 : "\t<-- Clock synchronized with a leap");
}

void TConnection::HandleServerTime(const TServerTime& time, bool atLogon) {
  fServerTime = time;
  fHasServerTime = true;
  if (atLogon && fModifyTime && fSetSystemClock) {
    // Only on the caller's explicit request: a network peer may not set the host clock.
    if (!SetLocalTime(time.Calendar) && FLogLevel > 0)
      Log("System clock could not be set");
  }
  if (fModifyTime || !fSecured)
    SynchronizeTime(&fServerTime);
}

// ---- Logon ----

void TConnection::WriteLogonRequest(bool relogon) {
  FOutBuf.Truncate(0);
  if (NewMode()) {
    WriteClientTime();
    FOutBuf.WriteInt(0);
    FOutBuf.WriteStr(relogon ? "RELOGON" : "LOGON");
    FOutBuf.WriteStr(fLogonString);
  } else {
    FOutBuf.WriteInt(int32_t(kProtocolVersion));
    FOutBuf.WriteStr(fEncryptProvider ? fEncryptProvider->Subject() : std::string());
    if (!fConnectionParams.Language.empty())
      FOutBuf.WriteStr("LANGUAGE=" + fConnectionParams.Language);
  }
}

int32_t TConnection::InterpretLogonReply(std::string& text, bool relogon) {
  const char* p = FInBuf.data();
  int64_t left = int64_t(FInBuf.size());
  if (FHeader.MsgType != 0) {
    text.assign(p, std::size_t(left));
    switch (FHeader.MsgType) {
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
      if (relogon && fSessionID != 0 && session != fSessionID) {
        fLastError = Localize("jxtsrl_SessionIdChanged");
        return jxtErrCritical;
      }
      SetSessionID(session);
    }
  }
  return 0;
}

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
    if (FTcpStream->ReadyToRead(0))
      StreamReconnect();
    uint32_t msgType = 25;
    if (fSigningProvider && fEncryptProvider && fSigningProvider->IsDefault() &&
        fEncryptProvider->IsDefault())
      msgType = fConnectionParams.OldInit1Version ? 14 : 21;

    const IChannelProvider* revisionSource =
        fSigningProvider ? fSigningProvider.get() : fEncryptProvider.get();
    TInitFields fields;
    fields.ServerId = fConnectionParams.Server;
    fields.UserId = fConnectionParams.UserID;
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

    auto sendStep = [&](uint32_t type, const std::string& data) -> bool {
      FOutBuf.Truncate(0);
      // Type 15 carries the step data alone.
      const std::size_t prefixSize = InitBlockSize(type);
      if (prefixSize > 0) {
        const std::string prefix = BuildInitBlock(prefixSize, fields);
        FOutBuf.WriteBytes(prefix.data(), prefix.size());
      }
      FOutBuf.WriteBytes(data.data(), data.size());
      const std::string request(FOutBuf.Written());
      FOutBuf.Truncate(0);
      const int32_t rc = Exchange(type, dhoCompression, request, 0);
      if (rc != 0) {
        errorMsg += ": " + fLastError;
        return false;
      }
      if (FHeader.MsgType != rtPositive) {
        fInitErrorCode = FHeader.MsgType;
        errorMsg.assign(FInBuf.data(), FInBuf.size());
        return false;
      }
      if (FInBuf.size() < kServerTimeSize) {
        errorMsg = Localize("jxtsrl_NoServerTime");
        return false;
      }
      TServerTime time;
      if (ReadServerTime(FInBuf.data() + FInBuf.size() - kServerTimeSize, true, time)) {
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
      const std::string reply(FInBuf.data(), FInBuf.size() - kServerTimeSize);
      const std::string out = fEncryptProvider->Step(1, reply);
      if (steps == 3) {
        if (!sendStep(15, out))
          return fInitErrorCode == rtBadRequest     ? jxtErrVersion
                 : fInitErrorCode == rtLogonRefused ? jxtErrRegistration
                                                    : jxtErrConfig;
        fEncryptProvider->Step(2, std::string(FInBuf.data(), FInBuf.size() - kServerTimeSize));
      }
      if (!fEncryptProvider->Established())
        throw Exception("EncryptProvider \"" + fEncryptProvider->Name() +
                        "\" did not establish the secure connection");
    }
    fSecured = true;
    fChannelEncrypted = bool(fEncryptProvider);
    fChannelSigned = bool(fSigningProvider);
    if (FLogLevel > 0)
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
    if (FLogLevel > 0)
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
    SetLanguage(list.GetStrParam("Language"));
    fConnectionParams.Read(list, this);
    SetLogLevel(fConnectionParams.LogLevel);
    if (!fConnectionParams.InterfaceName.empty())
      SetIfaceName(fConnectionParams.InterfaceName);
    fCompression.InitCompression(fConnectionParams.Compression);
    const std::string& sync = fConnectionParams.SyncTime;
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
    if (FLogLevel > 0) {
      OpenLog(FLogLevel, LogFileName(fConnectionParams.LogFolder, LocalToday(),
                                     fConnectionParams.LogPrefix, who, ""));
      LogFmt("--> jxtsrl.%s(%s)", funcName, list.ToDisplayString().c_str());
    }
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
    if (NewMode() && !fEncryptProvider && FLogLevel > 0)
      Log(SameText(fConnectionParams.Encrypt, "Any")
              ? "Encrypt=Any: the server offers no channel encryption, the channel is not encrypted"
              : "The channel is not encrypted");
    const std::string refusal = PlainPasswordRefusal();
    if (!refusal.empty()) {
      errorMsg = refusal;
      if (FLogLevel > 0)
        Log(refusal);
      return jxtErrCritical;
    }

    fConnectId = NewGuidText();
    if (NewMode())
      fLogonString =
          "VERSION=$" + Hex8(kProtocolVersion) + "\n" + fParamText + "CONNECTID=" + fConnectId;
    WriteLogonRequest(false);
    const TDataHandlingOptions options =
        NewMode() ? TDataHandlingOptions(dhoSigning | dhoCompression | dhoEncryption)
                  : TDataHandlingOptions(dhoCompression | dhoEncryption);
    int32_t result = SendPacket(1, options);
    if (result != 0) {
      errorMsg = fLastError.empty() ? GetJxtErrorMsg(result, Language()) : fLastError;
      return result;
    }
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
  const int32_t attempts = std::max(1, retryCount);
  fReconnecting = true;
  int32_t result = jxtErrTimeout;
  for (int32_t attempt = 1; attempt <= attempts; ++attempt) {
    if (FLogLevel > 0)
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
      const std::string request(FOutBuf.Written());
      FOutBuf.Truncate(0);
      // As the first logon: signed too in the new mode.
      const TDataHandlingOptions options =
          NewMode() ? TDataHandlingOptions(dhoSigning | dhoCompression | dhoEncryption)
                    : TDataHandlingOptions(dhoCompression | dhoEncryption);
      const int32_t rc = Exchange(1, options, request, 0);
      if (rc != 0)
        throw ESocketError(fLastError.empty() ? GetJxtErrorMsg(rc, Language()) : fLastError);
      std::string text;
      const int32_t logon = InterpretLogonReply(text, true);
      if (logon != 0) {
        if (logon == jxtErrCritical) {
          result = jxtErrCritical;
        } else {
          result = logon == jxtErrTsUnavailable ? jxtErrTsUnavailable : jxtErrRejected;
          fLastError = text;
        }
        if (FLogLevel > 0)
          Log("Reconnect error: " + fLastError);
        fConnected = false;
        fReconnecting = false;
        return result;
      }
      fRegistered = true;
      fUlsoOnline = true;
      ++fReconnectCount;
      if (FLogLevel > 0)
        Log("Reconnected OK.");
      fReconnecting = false;
      return 0;
    } catch (const std::exception& e) {
      fLastError = e.what();
      if (FLogLevel > 0)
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
  if (fConnected && FTcpStream) {
    FOutBuf.Truncate(0);
    result = SendPacket(10, kDataRequestOptions);
  }
  FTcpStream.reset();
  fConnected = false;
  DropChannel();
  return result;
}

} // namespace jxtsrl
