#pragma once
// One session with an access server: connect, logon and discovery, the request and reply
// pipeline with retries and reconnection, clock synchronisation, the common builder of
// data requests, and the structured form of transaction replies.

#include "jxtsrl/AcsProto.h"
#include "jxtsrl/Cipher.Provider.h"
#include "jxtsrl/jxtAddrList.h"
#include "jxtsrl/jxtConnection.h"
#include "jxtsrl/jxtCookie.h"
#include "jxtsrl/jxtLibUtils.h"
#include "jxtsrl/jxtTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jxtsrl {

// Transaction replies cut into lines, each with its code, message code and parameters, in
// the records the caller reads. The records point into this holder.
class TTransactionResult : public TTemporaryHolder {
 public:
  static constexpr int kMaxParams = 10;

  void Clear();
  // Each line (or the whole text when `lineBreaks` is false) becomes one reply.
  void Setup(int32_t code, const char* text, std::size_t len, bool lineBreaks);
  void AddReply(int32_t code, const char* text, std::size_t len);
  // Points `result` at the replies; null `result` does nothing.
  void Fill(TJxtExecTransResult* result);
  // The logged form of the replies.
  std::string ParseTransactionResult() const;
  int32_t Count() const { return int32_t(fItems.size()); }
  const TJxtTransReply& Reply(int32_t index);

 private:
  struct TItem {
    int32_t ErrCode = 0;
    int32_t MsgCode = 0;
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Params;
  };
  void Build();
  std::vector<TItem> fItems;
  std::vector<TJxtTransReply> fReplies;
  std::vector<std::vector<TJxtTransParam>> fParams;
  bool fBuilt = false;
};

// A channel-security provider as the engine drives it: the set-up steps, and the body
// transforms of signed or encrypted packets.
class IChannelProvider {
 public:
  virtual ~IChannelProvider() = default;
  virtual std::string Name() const = 0;
  virtual std::string Algorithm() const = 0;
  virtual uint32_t Revision() const = 0;   // top 4 bits of the init block's ProtoVer
  virtual bool IsDefault() const = 0;      // the provider the old set-up messages assume
  virtual std::string Subject() const = 0; // the own certificate's subject
  virtual void CreateConnection(bool client) = 0;
  virtual int ClientStepCount() const = 0;
  // Runs one set-up step on the server's data (empty for step 0); returns what to send.
  virtual std::string Step(int step, const std::string& input) = 0;
  virtual std::string Sign(const std::string& body, bool& keepOriginal) = 0;
  virtual std::string Encrypt(const std::string& body) = 0;
  virtual std::string Decrypt(const std::string& body) = 0;

  // Checks a signed reply body and returns its content; raises when it does not verify.
  virtual std::string Verify(const std::string& signedBody);
  // True once the set-up steps have made the channel secure.
  virtual bool Established() const { return true; }
  // The host the stream was opened to, for a provider that checks the server's name.
  virtual void SetPeerHost(const std::string& host) { (void)host; }
  // Certificate information about the own side and the server (left as it is when the
  // provider has none).
  virtual void GetSelfCert(TConnCertInfo& target) { (void)target; }
  virtual void GetPeerCert(TConnCertInfo& target) { (void)target; }
  // Forgets the session (keys, peer certificate); a new CreateConnection may follow.
  virtual void DropConnection() {}
  // Told of a successful logon (user, interface, the server's logon text).
  virtual void Logon(const std::string& userId, const std::string& iface,
                     const std::string& logonText) {
    (void)userId, (void)iface, (void)logonText;
  }
};

// What a factory is given to choose the providers of one connection.
struct TChannelProviderRequest {
  const TConnectionParams& Params;
  // The connection's KEY=VALUE lines; a factory may extend them.
  TParamList& ParamList;
  // The server's cipher list when discovery brought one.
  const TCipherList* ServerCiphers = nullptr;
  TCipherLogger Logger;
  int32_t LogLevel = 0;
};

// Creates the providers a connection's parameters ask for. Without a factory no provider
// is ever active.
using TChannelProviderFactory =
    std::function<void(TChannelProviderRequest& request, std::unique_ptr<IChannelProvider>& signing,
                       std::unique_ptr<IChannelProvider>& encryption)>;
// Turns an exception of the providers into a message and details; false when it is not
// theirs.
using TChannelErrorHandler =
    std::function<bool(const std::exception& reason, std::string& message, std::string& details)>;
void SetChannelProviderFactory(TChannelProviderFactory factory,
                               TChannelErrorHandler errorHandler = nullptr);

// Connection parameter "Encrypt.AllowPlainLogon" (boolean: 1/Y/T/YES/TRUE). In the new
// protocol mode the logon string carries the password (and every other secret parameter:
// names ending in PASSWORD, PW or PIN). Unless the channel is encrypted by a provider whose
// set-up succeeded, such a logon is refused with -13 before anything is sent, and only this
// parameter lets it go over a plain (or merely signed) channel. "Encrypt=Any" against a
// server that offers no channel encryption therefore never logs on in the clear unasked.
constexpr const char* kAllowPlainLogonParam = "Encrypt.AllowPlainLogon";

struct TTrafficCounters {
  uint32_t SentPackets = 0, RecvPackets = 0, SentBytes = 0, RecvBytes = 0;
  uint32_t SentUncompressed = 0, RecvUncompressed = 0;
};

class TConnection : public TLogConnectionItem {
 public:
  TConnection();
  ~TConnection() override;

  int32_t ConnectionState() override;

  // Reads the parameters, opens the stream, sets up the channel and logs on. On success
  // the result is 0 and `errorMsg` the logon text; the caller enters the connection in
  // the handle table.
  int32_t Connect(std::string_view params, std::string& errorMsg, std::string& details,
                  const char* funcName);
  int32_t Disconnect();

  // Sends the request assembled in the output stream and reads the reply, with retries
  // and reconnection. 0 when a reply arrived.
  int32_t SendPacket(uint32_t msgType, TDataHandlingOptions options);
  // Sends the output stream as a data request; `msg` becomes the reply body, or the stored
  // last-error text when the send failed.
  int32_t SendRequest(uint32_t msgType, TJxtMsg*& msg);
  int32_t TarvoExecute(uint32_t msgType, std::string_view param1, std::string_view param2,
                       std::string_view param3, TJxtMsg*& msg, int32_t complete, int32_t clientIp);

  TOutStream& OutBuf() { return fOutBuf; }
  bool RequestPending() { return fOutBuf.Position() > 0; }
  uint32_t ReplyType() const { return fHeader.MsgType; }
  void SetReplyType(uint32_t type) { fHeader.MsgType = type; }
  uint32_t ReplyLength() const { return uint32_t(fInBuf.size()); }
  TJxtMsg* ReplyMsg();
  // The bytes of the reply that follow its DataLen data.
  std::string_view ReplyTrailer() const;
  TJxtMsg* StoreReplyStr(std::string_view text);
  void FreeBuffer();
  const std::string& LastError() const { return fLastError; }
  // True when the connection's channel-security providers recognise `e` as theirs; their
  // text and details for it are then in `message` and `details`.
  bool HandleProviderError(const std::exception& e, std::string& message, std::string& details);

  bool CookieMode() const { return fConnectionParams.Media == mdTcpIpServer; }
  bool NewMode() const { return CookieMode(); }
  TCookieList& Cookies() { return fCookies; }
  TTransactionResult& TransResult() { return fTransResult; }
  TStatisticsLog* StatsLog() { return fStatsLog.get(); }
  TBridgeTimings& Timings() { return fBridgeTimings; }
  const TConnectionParams& Params() const { return fConnectionParams; }
  // Marks the connection broken after a reply of type 250 or 252.
  void CheckTerminatingReply();
  void SetNotConnected(int32_t code);
  void SetSessionID(int32_t id);
  int32_t SessionID() const { return fSessionID; }
  void SetNewPassword(const std::string& password);
  void AddBoards(const std::string& boards);
  const std::string& IfaceName() const { return fIfaceName; }
  void SetIfaceName(const std::string& name);

  TTrafficCounters Counters() const;
  uint32_t ServerIp() const { return fServerIp; }
  int32_t ReconnectCount() const { return fReconnectCount; }
  bool Reconnecting() const { return fReconnecting; }
  std::string ServerName() const;
  uint32_t ServerVersion() const { return fServerVersion; }
  const std::string& ServerGuid() const { return fServerGuid; }
  bool HasSigningProvider() const { return bool(fSigningProvider); }
  bool HasEncryptProvider() const { return bool(fEncryptProvider); }
  // True while the channel's bodies are encrypted by a provider whose set-up succeeded;
  // safe beside an exclusive call.
  bool ChannelEncrypted() const { return fChannelEncrypted; }
  bool ChannelSigned() const { return fChannelSigned; }
  // Refreshes and returns the stored certificate information of the own side (from the
  // signing provider, else the encryption provider) and of the server (from the encryption
  // provider). Both are left empty on a channel without providers.
  const TConnCertInfo& MyCert();
  const TConnCertInfo& ServerCert();
  uint32_t NextTransactionSeqNum() const { return fTransactionSeqNum; }
  const std::string& LogonString() const { return fLogonString; }

  // Snapshot buffers kept for the caller.
  std::string SnapshotBuffer;
  TCookieList SnapshotCopy;
  std::vector<TJxtSnapTable> SnapTables;
  std::string StoredText; // texts whose pointers the exports hand out

 private:
  void StreamCreate();
  void StreamReconnect();
  void OpenStream();
  int32_t InitSecureConnection(std::string& errorMsg, std::string& details);
  void WriteLogonRequest(bool relogon);
  int32_t InterpretLogonReply(std::string& text, bool relogon);
  int32_t Reconnect(int32_t retryCount);
  // One encode, write, read and decode, without retries.
  int32_t Exchange(uint32_t msgType, TDataHandlingOptions options, std::string_view request,
                   int64_t tripToReport);
  void EncodeRequest(std::string_view source, uint32_t msgType, TDataHandlingOptions options,
                     int64_t tripTime);
  int32_t ReadReply(uint32_t requestType);
  // True when the reply whose header was read is neither encrypted nor compressed: its
  // body is then read straight into the reply buffer, any other into fWire.
  bool ReplyBodyIsPlain() const;
  void DecodeReplyData();
  void HandleServerTime(const TServerTime& time, bool atLogon);
  void SynchronizeTime(const TServerTime* time);
  void WriteClientTime();
  int32_t MapException(const std::exception& e, bool& known);
  // The logon's password may not leave over a channel without encryption unless the
  // parameters allow it; the refusal's text, empty when the logon may go.
  std::string PlainPasswordRefusal() const;
  void DropChannel();

  TOutStream fOutBuf;
  TPacketHdr fHeader;
  // The reply buffer handed to callers (valid until the next data call, JxtFreeBuffer or
  // the disconnect), and the encrypted or compressed body of the reply being read. Both
  // keep their capacity from reply to reply, so a refresh of the same size reuses the same
  // pages, and neither is zero-filled when it grows.
  TByteBuffer fInBuf;
  TByteBuffer fWire;
  std::atomic<bool> fConnected{false};
  std::atomic<bool> fRegistered{false};
  std::atomic<bool> fUlsoOnline{false};
  uint32_t fInitErrorCode = 255;
  std::string fIOErrorMsg;
  std::string fLastError;
  std::string fLogonString;
  bool fModifyTime = false;
  bool fSetSystemClock = false;
  std::atomic<bool> fReconnecting{false};
  std::atomic<int32_t> fReconnectCount{0};
  std::atomic<uint32_t> fServerIp{0};
  std::string fServerGuid;
  mutable std::mutex fInfoGuard; // the server name is read by statistics calls beside others
  char fServerName[64]{};
  uint32_t fServerVersion = 0;
  TServerTime fServerTime;
  bool fHasServerTime = false;
  int32_t fSessionID = 0;
  uint32_t fTransactionSeqNum = 1;
  std::unique_ptr<IChannelProvider> fSigningProvider;
  std::unique_ptr<IChannelProvider> fEncryptProvider;
  std::atomic<bool> fChannelEncrypted{false};
  std::atomic<bool> fChannelSigned{false};
  TChannelErrorHandler fErrorHandler;
  TConnCertInfo fMyCert;
  TConnCertInfo fServerCert;
  TParamList fParamList;
  std::string fPeerHost;
  TCookieList fCookies;
  std::string fIfaceName;
  std::atomic<uint32_t> fSentPackets{0}, fRecvPackets{0}, fSentBytes{0}, fRecvBytes{0};
  std::atomic<uint32_t> fSentUncompressed{0}, fRecvUncompressed{0};
  TBridgeTimings fBridgeTimings;
  TConnectionParams fConnectionParams;
  std::unique_ptr<TZSocket> fTcpStream;
  TConnectionCompression fCompression;
  std::unique_ptr<TStatisticsLog> fStatsLog;
  TTransactionResult fTransResult;
  std::string fParamText;
  std::string fConnectId;
  TCipherList fServerCiphers;
  bool fHasServerCiphers = false;
  uint32_t fReplyFlags = 0;
  std::vector<char> fPacket;  // header and encoded body of the request being sent
  std::vector<char> fScratch; // compressed request body
  int fStreamTimeout = 30000;
  bool fSecured = false;
};

} // namespace jxtsrl
