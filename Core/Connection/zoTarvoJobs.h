#pragma once
// Jobs: the units of work a connection's worker thread carries out. A job is created and
// queued on the GUI thread, executed on the worker, and handed back to the GUI thread in a
// posted message whose receiver then owns it. Jobs are components so that a job learns when
// the object that is to receive its result is destroyed.

#include "Base/JxtSrlDllType.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Platform/Rtl/Component.h"
#include "jxtsrl/jxtsrl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class TRvsParams;
class TRvsRecord;

enum TTarvoJobType : uint8_t {
  tjtConnect,
  tjtDisconnect,
  tjtSelectBoards,
  tjtLoadTable,
  tjtRefresh,
  tjtExecute,
  tjtCloseTable,
  tjtDelayedLoadTable,
  tjtExtData,
  tjtClearJobQueue,
  tjtCertInfo,
  tjtGoOffline,
};
enum TTarvoJobState : uint8_t { mjsNew, mjsExecuted, mjsCancelled };
enum TTarvoJobFlag : uint8_t { mjfEmergentRefresh, mjfNotWaitable, mjfSilent, mjfDoNotLog };
using TTarvoJobFlags = uint8_t; // one bit per TTarvoJobFlag
constexpr TTarvoJobFlags JobFlag(TTarvoJobFlag flag) {
  return TTarvoJobFlags(1U << flag);
}
enum TTableLoadType : uint8_t { tltLoad, tltInfoRequest, tltReload };
enum TTarvoChannelStatus : uint8_t {
  mchUnknown,
  mchCertError,
  mchCertRevoked,
  mchCertExpired,
  mchSecure,
  mchNotSecure,
};
// The code of a job cancelled before the worker ran it: the terminal's own, below every
// code of the library.
enum TTarvoJobError : int32_t { tarvoJobCancelled = -102 };

// The enumeration name of a job type ("tjtLoadTable").
QString JobTypeName(TTarvoJobType type);

class TTarvoJob;

// A completion handler: an object and one of its methods. Two handlers are the same when
// both the object and the method are.
class TTarvoJobDoneEvent {
 public:
  TTarvoJobDoneEvent() = default;
  template <class T> TTarvoJobDoneEvent(T* object, void (T::*method)(TTarvoJob*)) {
    static_assert(sizeof(method) <= sizeof(fMethod));
    fObject = object;
    fType = &typeid(T);
    std::memcpy(fMethod, &method, sizeof(method));
    fInvoke = [](void* target, const unsigned char* bytes, TTarvoJob* job) {
      void (T::*call)(TTarvoJob*) = nullptr;
      std::memcpy(&call, bytes, sizeof(call));
      (static_cast<T*>(target)->*call)(job);
    };
    if constexpr (std::is_base_of_v<TComponent, T>)
      fComponent = object;
  }

  explicit operator bool() const { return fInvoke != nullptr; }
  void operator()(TTarvoJob* job) const {
    if (fInvoke)
      fInvoke(fObject, fMethod, job);
  }
  // The handler's object when it is a component (free notification follows it).
  TComponent* Component() const { return fComponent; }
  const void* Object() const { return fObject; }

  friend bool operator==(const TTarvoJobDoneEvent& a, const TTarvoJobDoneEvent& b) {
    if (!a.fInvoke || !b.fInvoke)
      return !a.fInvoke && !b.fInvoke;
    return a.fObject == b.fObject && *a.fType == *b.fType &&
           std::memcmp(a.fMethod, b.fMethod, sizeof(a.fMethod)) == 0;
  }

 private:
  void* fObject = nullptr;
  TComponent* fComponent = nullptr;
  const std::type_info* fType = nullptr;
  unsigned char fMethod[2 * sizeof(void*)] = {};
  void (*fInvoke)(void*, const unsigned char*, TTarvoJob*) = nullptr;
};

class TTarvoJob : public TComponent {
 public:
  TTarvoJob(TTarvoJobType jobType, bool canCancel);
  ~TTarvoJob() override;

  virtual QString GetJobCaption(bool translated) const;

  // Success and code; the class; the message (the class when empty); the source when given.
  void SetResult(bool success, int32_t code, const QString& errClass, const QString& errMsg,
                 const QString& source = QString());
  void Failed(int32_t code, const QString& errClass, const QString& errMsg,
              const QString& source = QString());
  // Only a new job that may be cancelled: fails it with tarvoJobCancelled and marks it
  // cancelled; otherwise raises "Can't cancel job". A job the worker has begun is no longer
  // new.
  void Cancel(const QString& errClass, const QString& errMsg, bool silent);
  bool Cancelled() const { return JobState() == mjsCancelled; }
  // Back to mjsNew, to be queued again.
  void TryAgain();

  // Whether the reply held everything: false when its size nearly fills the library's
  // packet (more is pending), or without packet figures when it is 15000 bytes or more.
  bool AllDataGot() const;
  // The "TarvoJobInfo" text: type name, class, code, message and source.
  QString ErrorDetails() const;
  // The translated caption followed by "...", or the untranslated caption.
  QString JobDetails(bool ellipsis) const;
  // The number between the first "(" and the first ")" of the message when it is 1 to 5
  // characters long and an integer; else 0.
  int ErrorMsgCode() const;
  // Trims `text` and removes leading "ERROR:" / "ОШИБКА:" prefixes (any case).
  static QString TrimErrorPrefix(const QString& text);

  TTarvoJobType JobType() const { return fJobType; }
  TTarvoJobState JobState() const { return fJobState.load(std::memory_order_acquire); }
  void SetJobState(TTarvoJobState state) { fJobState.store(state, std::memory_order_release); }
  bool Success() const { return fSuccess; }
  void SetSuccess(bool value) { fSuccess = value; }
  bool CanCancel() const { return fCanCancel; }
  int32_t ErrorCode() const { return fErrorCode; }
  void SetErrorCode(int32_t value) { fErrorCode = value; }
  const QString& ErrorMsg() const { return fErrorMsg; }
  const QString& ErrorClass() const { return fErrorClass; }
  const QString& ErrorSource() const { return fErrorSource; }

  // A private copy of a library reply (length word, then the data), or null.
  const TJxtMsg* TarvoData() const;
  // Copies the reply; the job must hold none before (EAssertionFailed). Null clears it.
  void SetTarvoData(const TJxtMsg* data);
  // Hands the reply over (length word, then the data) without copying; the job holds none
  // afterwards.
  QByteArray TakeTarvoData() { return std::exchange(fTarvoData, QByteArray()); }

  uint32_t LoktPacketSize() const { return fLoktPacketSize; }
  void SetLoktPacketSize(uint32_t value) { fLoktPacketSize = value; }
  uint32_t LoktDataSize() const { return fLoktDataSize; }
  void SetLoktDataSize(uint32_t value) { fLoktDataSize = value; }
  int64_t UserRef() const { return fUserRef; }
  void SetUserRef(int64_t value) { fUserRef = value; }
  const TTarvoJobDoneEvent& OnDone() const { return fOnDone; }
  // GUI thread only: follows the new handler's object with free notification.
  void SetOnDone(const TTarvoJobDoneEvent& handler);
  int SystemIndex() const { return fSystemIndex; }
  void SetSystemIndex(int value) { fSystemIndex = value; }
  bool Silent() const { return fSilent; }
  void SetSilent(bool value) { fSilent = value; }
  // The handler's object was destroyed.
  bool OnDoneDead() const { return fOnDoneDead; }
  int64_t LoktExecTime() const { return fLoktExecTime; }
  void SetLoktExecTime(int64_t value) { fLoktExecTime = value; }
  // The 8-bit parameter text passed to the library.
  const QByteArray& ParamString() const { return fParamString; }
  void SetParamString(const QByteArray& value) { fParamString = value; }

  // The worker's claim on a new job as it takes it from the queue; false when the job was
  // cancelled first. Cancel fails once the claim is made.
  bool Claim();

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Overwrites the parameter text in memory and empties it.
  void WipeParamString();
  void SetJobType(TTarvoJobType jobType) { fJobType = jobType; }

 private:
  enum TClaim : uint8_t { jcFree, jcTaken, jcCancelled };

  TTarvoJobType fJobType;
  std::atomic<TTarvoJobState> fJobState{mjsNew};
  std::atomic<uint8_t> fClaim{jcFree};
  bool fSuccess = false;
  bool fCanCancel;
  int32_t fErrorCode = 0;
  QString fErrorMsg, fErrorClass, fErrorSource;
  QByteArray fTarvoData;
  uint32_t fLoktPacketSize = 0;
  uint32_t fLoktDataSize = 0;
  int64_t fUserRef = 0;
  TTarvoJobDoneEvent fOnDone;
  int fSystemIndex = 0;
  bool fSilent = false;
  bool fOnDoneDead = false;
  int64_t fLoktExecTime = 0;
  QByteArray fParamString;
};

class TTarvoConnectJob : public TTarvoJob {
 public:
  enum TSnapshotRestoreResult : uint8_t { srrNone, srrSuccess, srrFailed };

  TTarvoConnectJob(const QStringList& connectParams, int sessionId, const QByteArray& snapshot,
                   TJxtSrlDllType dllKind, int systemIndex, bool isMaster);

  // KEY=VALUE lines.
  QStringList& ConnectParams() { return fConnectParams; }
  const QStringList& ConnectParams() const { return fConnectParams; }
  // The trimmed value of the line KEY=..., empty when none.
  QString ConnectParam(const QString& name) const;
  // Overwrites and drops the values of secret parameters and the parameter text; the job
  // keeps the other lines.
  void ScrubSecrets();

  bool IsMaster() const { return fIsMaster; }
  int SessionID() const { return fSessionID; }
  void SetSessionID(int value) { fSessionID = value; }
  QString fUserID, fFirmID;
  QChar fLanguage;
  int fUserType = 0, fFirmType = 0;
  QString fUserRole;
  int fPwdExpIn = -1;
  int fMsgSetNo = 0;
  QString fIfaceID;
  const QByteArray& Snapshot() const { return fSnapshot; }
  TJxtSrlDllType DllKind() const { return fDllKind; }
  int fVersion = 0;
  QByteArray fServerInfo;
  QString fDllVersion;
  TSnapshotRestoreResult fSnapshotRestored = srrNone;
  QString fReason;
  TTarvoChannelStatus fChannelStatus = mchUnknown;

  // Reads the firm id from a refused logon's text ("... (206) ... firm: ID,"): sets FirmID
  // and Language; true when an id was found.
  bool GetFirmIdFromLogon();

 private:
  QStringList fConnectParams;
  bool fIsMaster;
  int fSessionID;
  QByteArray fSnapshot;
  TJxtSrlDllType fDllKind;
};

// A job for a table or transaction of the interface model.
class TTarvoParamedJob : public TTarvoJob {
 public:
  QString GetJobCaption(bool translated) const override;
  ITarvoMessage* TarvoMsg() const { return fTarvoMsg; }
  const QString& MessageName() const { return fMessageName; }
  TRvsParams* Params() const { return fParams.get(); }
  ~TTarvoParamedJob() override;

 protected:
  TTarvoParamedJob(TTarvoJobType jobType, ITarvoMessage* msg, const TRvsParams* params);
  // Empties the values of secret-named parameters and the parameter text when there is one.
  void ScrubSecretParams();

  ITarvoMessage* fTarvoMsg;
  QString fMessageName;
  QString fMessageCaption;
  std::unique_ptr<TRvsParams> fParams;
};

class TTarvoLoadTableJob : public TTarvoParamedJob {
 public:
  TTarvoLoadTableJob(ITarvoMessage* msg, const TRvsParams* params, bool complete,
                     TTableLoadType loadType);
  // Turns the job into a delayed load that waits for an external lookup when `wait`.
  void DelayLoad(bool wait);

  bool Complete() const { return fComplete; }
  TTableLoadType LoadType() const { return fLoadType; }
  bool CloseOnExit() const { return fCloseOnExit; }
  bool InfoRequest() const { return fInfoRequest; }
  bool WaitForExternalLookup() const { return fWaitForExternalLookup; }
  // Copies of the message's flags, for the worker.
  bool MsgUpdateable() const { return fMsgUpdateable; }
  bool MsgCompleteWait() const { return fMsgCompleteWait; }
  bool HasMsg() const { return fTarvoMsg != nullptr; }

  bool fKQAccessed = false;
  int64_t fViewId = 0;
  int32_t fTableID = 0;
  uint32_t fJobUID = 0;

 private:
  bool fComplete;
  TTableLoadType fLoadType;
  bool fCloseOnExit;
  bool fInfoRequest;
  bool fWaitForExternalLookup = false;
  bool fMsgUpdateable = true;
  bool fMsgCompleteWait = false;
};

class TTarvoCloseTableJob : public TTarvoJob {
 public:
  TTarvoCloseTableJob(int32_t tableHandle, int64_t userRef, bool preservePosition);
  int32_t TableHandle() const { return fTableHandle; }
  bool PreservePosition() const { return fPreservePosition; }

 private:
  int32_t fTableHandle;
  bool fPreservePosition;
};

class TTarvoSelectBoardsJob : public TTarvoJob {
 public:
  explicit TTarvoSelectBoardsJob(const QString& boards);
};

// One reply of a multi-reply transaction.
class TTarvoExecuteReply {
 public:
  explicit TTarvoExecuteReply(const TJxtTransReply& reply);
  int32_t ErrCode() const { return fErrCode; }
  int32_t MsgCode() const { return fMsgCode; }
  const QString& MsgText() const { return fMsgText; }
  // "NAME=VALUE" lines; empty when the reply had none.
  const QStringList& Params() const { return fParams; }
  // The value of the first line that starts with `name` followed by "=" (case-sensitive).
  QString GetParam(const QString& name) const;

 private:
  int32_t fErrCode;
  int32_t fMsgCode;
  QString fMsgText;
  QStringList fParams;
};
using TTarvoExecuteReplies = std::vector<std::unique_ptr<TTarvoExecuteReply>>;

class TTarvoExecuteJob : public TTarvoParamedJob {
 public:
  TTarvoExecuteJob(ITarvoMessage* msg, const QByteArray& paramString, TRvsRecord* transLogRow,
                   const TRvsParams* params, TTarvoJobFlags flags);
  // A transaction refused before it is sent: no message and no parameter text.
  static std::unique_ptr<TTarvoExecuteJob>
  CreateFailed(const QString& name, const TRvsParams* params, TTarvoJobFlags flags);

  TTarvoJobFlags Flags() const { return fFlags; }
  TRvsRecord* TransLogRow() const { return fTransLogRow; }
  // The transaction log's serial of TransLogRow (TJxtTransLog::SerialOf).
  uint64_t TransLogSerial() const { return fTransLogSerial; }
  void SetTransLogSerial(uint64_t serial) { fTransLogSerial = serial; }
  bool MultiReply() const { return fMultiReply; }
  int ReplyCount() const { return int(fReplies.size()); }
  bool HasReply() const { return !fReplies.empty(); }
  TTarvoExecuteReply* GetReply(int index) const { return fReplies.at(size_t(index)).get(); }
  TTarvoExecuteReply* Reply() const { return GetReply(0); }
  TTarvoExecuteReplies& Replies() { return fReplies; }
  // After the library returned: secret parameters do not stay in memory.
  void ScrubSecrets() { ScrubSecretParams(); }
  // The new password of a password change, which the scrub leaves for the session to take
  // once the change is answered; taking it leaves none in the job.
  void SetNewPassword(const QString& value) { fNewPassword = value; }
  QString TakeNewPassword() { return std::exchange(fNewPassword, QString()); }
  ~TTarvoExecuteJob() override;

 protected:
  TTarvoExecuteJob(const QString& name, TTarvoJobFlags flags);

 private:
  QString fNewPassword;
  TTarvoJobFlags fFlags;
  TRvsRecord* fTransLogRow = nullptr;
  uint64_t fTransLogSerial = 0;
  bool fMultiReply = false;
  TTarvoExecuteReplies fReplies;
};

// The keep-alive transaction the worker sends on its own.
class TTarvoHeartbeatJob : public TTarvoExecuteJob {
 public:
  TTarvoHeartbeatJob();
};

class TTarvoExtDataJob : public TTarvoJob {
 public:
  TTarvoExtDataJob(const QString& dataSetId, const QString& fileId, uint32_t offset, uint32_t size);
  const QString& DataSetID() const { return fDataSetID; }
  const QString& FileID() const { return fFileID; }
  uint32_t Offset() const { return fOffset; }
  uint32_t Size() const { return fSize; }
  // Set by the worker after a short chunk: the rest still to load, asked for by a follow-up
  // job that the GUI thread creates (FollowUp).
  bool MoreToLoad() const { return fMoreToLoad; }
  void SetMoreToLoad(bool value) { fMoreToLoad = value; }
  // GUI thread: the job for the rest after this chunk, with the same user tag and handler.
  std::unique_ptr<TTarvoExtDataJob> FollowUp() const;

 private:
  QString fDataSetID;
  QString fFileID;
  uint32_t fOffset;
  uint32_t fSize;
  bool fMoreToLoad = false;
};

// A certificate of the channel as the library reported it, copied out of the library's
// record (whose texts and encoded block the library owns) on the worker thread.
struct TConnCertName {
  QString Subject, OrganizationName, Surname, Description;
};
struct TConnCertificate {
  TConnCertName Owner, Issuer;
  int64_t ValidFrom = 0, ValidTo = 0; // seconds since 1970-01-01 UTC
  int64_t PrivateValidFrom = 0, PrivateValidTo = 0;
  int32_t CertType = 0; // 0: no certificate
  int32_t CertExpired = 0, CertRevoked = 0;
  QByteArray CertEncoded;
  // Null texts read as empty; an encoded block with a negative length or no buffer as none.
  static TConnCertificate FromRecord(const TJxtConnCertificate& record);
};

// The channel's two certificates, held by the job: its handler reads them when it is done,
// and nothing of the caller's is written from the worker thread.
class TTarvoCertInfoJob : public TTarvoJob {
 public:
  TTarvoCertInfoJob();
  const TConnCertificate& MyCert() const { return fMyCert; }
  const TConnCertificate& ServerCert() const { return fServerCert; }
  void SetCerts(TConnCertificate mine, TConnCertificate server) {
    fMyCert = std::move(mine);
    fServerCert = std::move(server);
  }

 private:
  TConnCertificate fMyCert;
  TConnCertificate fServerCert;
};

// A table handle and the caller's reference for it.
struct TRefreshInfo {
  int32_t Handle = 0;
  int32_t Ref = 0;
  friend bool operator==(const TRefreshInfo&, const TRefreshInfo&) = default;
};

class TTarvoRefreshJob : public TTarvoJob {
 public:
  TTarvoRefreshJob(int systemIndex, uint32_t lastOpenTableJob, int capacity);
  void AddTable(int32_t handle, int32_t ref) { fPacket.push_back({handle, ref}); }
  uint32_t LastOpenTableJob() const { return fLastOpenTableJob; }
  const std::vector<TRefreshInfo>& Packet() const { return fPacket; }
  // The millisecond tick (JxtTickCount) at which the refresh this job belongs to was sent:
  // its own, or, for the follow-up of a refresh whose reply did not bring all the data, that
  // refresh's. Made now unless set.
  uint32_t RefreshTime() const { return fRefreshTime; }
  void SetRefreshTime(uint32_t value) { fRefreshTime = value; }

 private:
  uint32_t fLastOpenTableJob;
  uint32_t fRefreshTime;
  std::vector<TRefreshInfo> fPacket;
};

// Jobs without fields of their own.
class TTarvoSimpleJob : public TTarvoJob {
 public:
  explicit TTarvoSimpleJob(TTarvoJobType jobType) : TTarvoJob(jobType, true) {}
};
