#pragma once
// The Validata crypto provider: errors, provider settings read from "zpki.ini", certificates
// and key usages, signatures, the provider context and the secure-channel handshake. Standard
// library only. Texts are 8-bit strings in the platform's code page (UTF-8 here).
//
// Dates are local date-times counted as days since 1899-12-30, the fraction the time of day.

#include "libraries/Validata/Source/VcertApi.h"
#include "libraries/Validata/Source/vcert1.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Validata {

// ---- dates

double UnixToLocalDateTime(uint32_t unixSeconds);
// Unix seconds of a local date-time (0 for a date-time of 0).
uint32_t LocalDateTimeToUnix(double dateTime);
double LocalNow();
double EncodeDate(int year, int month, int day);

// ---- small sets over enumerations with values below 32

template <class E> class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E value : values)
      fBits |= Bit(value);
  }
  constexpr bool Contains(E value) const { return (fBits & Bit(value)) != 0; }
  constexpr void Include(E value) { fBits |= Bit(value); }
  constexpr bool Empty() const { return fBits == 0; }
  constexpr bool Intersects(TEnumSet other) const { return (fBits & other.fBits) != 0; }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  static constexpr uint32_t Bit(E value) { return 1u << static_cast<unsigned>(value); }
  uint32_t fBits = 0;
};

// ---- errors

// Every failure of the binding: the message, the provider's status or one of the binding's
// own small codes, the failing operation or entry point, and the provider's error stack
// (lines separated by CR LF).
class EValidataError : public std::runtime_error {
 public:
  EValidataError(const std::string& msg, uint32_t errorCode, const std::string& sourceName,
                 const std::string& stackTrace = std::string());
  // `msg` is a printf-style format.
  template <class... Args>
  static EValidataError CreateFmt(const char* msg, uint32_t errorCode,
                                  const std::string& sourceName, const std::string& stackTrace,
                                  Args... args) {
    return EValidataError(FormatMessage(msg, args...), errorCode, sourceName, stackTrace);
  }
  uint32_t ErrorCode() const { return fErrorCode; }
  const std::string& SourceName() const { return fSourceName; }
  // The stack with every CR LF replaced by `lineSeparator` (unchanged for "" or CR LF).
  std::string StackTrace(const std::string& lineSeparator = std::string()) const;

  static std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

 private:
  uint32_t fErrorCode;
  std::string fSourceName;
  std::string fStackTrace;
};

extern const char* const rsCertWOKeyId;
extern const char* const rsCertWOEncoded;
extern const char* const rsNoRemoteSession;
extern const char* const rsBadRemoteSession;
extern const char* const rsNoReceivers;
extern const char* const rsNoReceiver;
extern const char* const rsMaxCpServerNum;
extern const char* const rsBadSessCert;
extern const char* const rsBadOutPtr;
extern const char* const rsBadOutPtrCntnr;
extern const char* const rsBadFindPtr;
extern const char* const rsExpiredSesKey;
extern const char* const rsRevokedCert;
extern const char* const rsClientSide;
extern const char* const rsServerSide;
extern const char* const rsDupCtxFailed;

// ---- kinds

enum TPkiType : uint8_t { pkiValidata = 1, pkiMicrosoft = 2 };
enum TValidataLibType : uint8_t { dllXPKI = 0, dllRPKI = 1, dllZPKI = 2 };
enum TLibIteration { Forward, Reverse };
enum TValidataCapability : uint8_t { vcpSigning, vcpEncryption };
using TValidataCapabilities = TEnumSet<TValidataCapability>;
enum TValidataExtension : uint8_t { vexSecureChannel, vexApiVersion5, vexApiVersion6 };
using TValidataExtensions = TEnumSet<TValidataExtension>;
enum TValidataInitOption : uint8_t { vioUseCurrentProfile };
using TValidataInitOptions = TEnumSet<TValidataInitOption>;
enum TValidataAlgorithmFamily { vafValidata, vafRsa, vafTumar };
// The provider class a creation asks for; the library's groups may overrule it.
enum TValidataProviderClass { vpcDefault, vpcVersion5 };

struct TValidataLibParams {
  const char* RegProfilesPath;
  const char* RegMRUPath;
  const char* RegOIDs;
  const char* RegWarningDays;
  const char* FullPkiPrefix;
  const char* ShortPkiPrefix;
  const char* DllName;
  const char* AuxDll;
};
extern const TValidataLibParams kValidataLibParams[3];

class TValidataCryptoProvider;
class TValidataCertificate;

// ---- provider settings

// One profile of the settings file: its name and the number of its "Profile_" section.
struct TValidataProfile {
  std::string Name;
  int Number;
};
using TValidataProfiles = std::vector<TValidataProfile>;

struct TValidataExtKeyUsage {
  int32_t Asn1Type = 0;
  std::string LongName;
  std::string OID;
  std::string ShortName;
  int32_t Usage = 0;
  std::string Value;
};

// Known extended-key-usage OIDs, sorted by OID ignoring case; duplicates are rejected.
class TValidataExtKeyUsages {
 public:
  explicit TValidataExtKeyUsages(TPkiType aPkiType);
  void Clear();
  void Populate(TPkiType aPkiType);
  int Count() const { return static_cast<int>(fList.size()); }
  const TValidataExtKeyUsage& GetKeyUsage(int index) const;
  // The position of an OID, or -1.
  int IndexOf(const std::string& oid) const;
  void Add(TValidataExtKeyUsage usage);

 private:
  std::vector<TValidataExtKeyUsage> fList;
};

class TValidataSettings {
 public:
  TValidataSettings() = delete;

  static std::string ZpkiIniFileName();
  // Calls `proc` for each library type of the PKI type until it answers false.
  static void ForEachLibType(TPkiType pkiType, TLibIteration direction,
                             const std::function<bool(TValidataLibType)>& proc);
  static int GetProfiles(TValidataLibType libType, TValidataProfiles& profiles, bool appendPrefix);
  static int GetProfiles(TPkiType pkiType, TValidataProfiles& profiles);
  // The number of PKI types that contributed a profile.
  static int GetProfiles(TValidataProfiles& profiles);
  static std::string GetCurrentProfile(TValidataLibType libType, bool appendPrefix);
  static std::string GetCurrentProfile(TPkiType pkiType);
  static bool SetCurrentProfile(TValidataLibType libType, const std::string& value);
  static bool SetCurrentProfile(TPkiType pkiType, const std::string& value);
  static TValidataLibType GetLibType(const std::string& profileName,
                                     std::string* profileNoPrefix = nullptr);
  static TPkiType LibTypeToPkiType(TValidataLibType libType);
  static TPkiType GetPkiType(const std::string& profileName,
                             std::string* profileNoPrefix = nullptr);
  static std::string GetPkiPrefix(TPkiType pkiType);
  static std::string EnsureProfileExists(const std::string& name);
  // The cached list of the PKI type, loaded on first request.
  static const TValidataExtKeyUsages& Get_ExtKeyUsages(TPkiType pkiType);
  static std::string GetExtKeyUsage(TPkiType pkiType, const std::string& oid, bool getLongName);
  static std::string GetExtKeyUsages(TPkiType pkiType, const std::vector<std::string>& oids,
                                     const std::string& separator);
  // The process-wide lock of provider initialisation.
  static void Lock();
  static void UnLock();
};

// ---- certificates

// One certificate record of the provider. When `CP` is set the provider owns the memory the
// record points to and is asked to release it; without a provider the object owns the
// `SerialNumber` and `Issuer` strings (allocated with malloc).
class TValidataCertificate {
 public:
  TValidataCertificate(TValidataCryptoProvider* cp, const TCertificate& cert);
  TValidataCertificate(TValidataCryptoProvider* cp, const TMemBlk& memBlk);
  TValidataCertificate(TValidataCryptoProvider* cp, const std::string& fileName);
  ~TValidataCertificate();
  TValidataCertificate(const TValidataCertificate&) = delete;
  TValidataCertificate& operator=(const TValidataCertificate&) = delete;

  static std::unique_ptr<TValidataCertificate> Duplicate(const TValidataCertificate* cert);
  static bool Show(const TValidataCertificate* cert);

  uint32_t Fields() const { return fCertificate.Fields; }
  bool HasField(TCertField field) const { return (fCertificate.Fields >> field) & 1u; }
  std::string Issuer() const { return Text(fCertificate.Issuer); }
  std::string SerialNumber() const { return Text(fCertificate.SerialNumber); }
  std::string Subject() const { return Text(fCertificate.Subject); }
  std::string Algorithm() const { return Text(fCertificate.Algorithm); }
  std::string IssuerUID() const { return Text(fCertificate.IssuerUID); }
  std::string SubjectUID() const { return Text(fCertificate.SubjectUID); }
  std::string KeyId() const { return Text(fCertificate.KeyId); }
  double NotBefore() const;
  double NotAfter() const;
  double NotBeforePrivate() const;
  double NotAfterPrivate() const;
  // The usage OIDs; a shared empty item when the record has none.
  const TExtKeyUsage* ExtKeyUsage() const;
  uint32_t ExtKeyUsageNum() const { return fCertificate.ExtKeyUsageNum; }
  const TCertificate& Certificate() const { return fCertificate; }
  const TCertId& CertId() const { return fCertId; }
  TValidataCryptoProvider* CryptoProvider() const { return fCP; }
  TValidataCapabilities Capabilities() const;
  TValidataAlgorithmFamily AlgorithmFamily() const;

  bool ShouldCheckExtKeyUsage() const;
  bool ConfirmsExtKeyUsage(const std::string& extKeyUsage) const;
  bool ConfirmsExtKeyUsages(const std::vector<std::string>& list, bool confirmAll) const;
  bool ConfirmsExtKeyUsages(const std::string& oids, bool confirmAll) const;
  bool ConfirmsExtKeyUsages(const TValidataCertificate& target, bool confirmAll) const;
  bool IsExpired() const;
  bool IsRevoked() const;
  std::string OIDs(const std::string& separator) const;
  // Raises EValidataError when the certificate fails the provider's policy check.
  void Verify(double checkTime, const std::string& extKeyUsageList,
              TValidataCapabilities capabilities) const;
  bool Matches(const std::string& value, const std::string& pattern) const;
  bool MatchesSubject(const std::string& pattern) const { return Matches(Subject(), pattern); }
  bool MatchesAlgorithm(const std::string& value) const;
  static std::string NameSubstr(const std::string& value, const std::string& id);
  static std::string GetShortSubject(TPkiType pkiType, const std::string& aSubject);
  std::string ShortSubject() const;
  std::string CertificateID(const std::string& separator) const;

  // The date before which extended key usages are checked: 1 July 2020, local midnight.
  static double NoExtKeyUsageCheckDate();

 private:
  friend class TValidataCertificates;
  static std::string Text(const char* text) { return text ? std::string(text) : std::string(); }
  void Init(TValidataCryptoProvider* cp, const TCertificate& cert);

  TValidataCryptoProvider* fCP = nullptr;
  TCertificate fCertificate{};
  TCertId fCertId{};
  int32_t fListCount = 0;
};

// An ordered list of certificates shared between lists by a count: a certificate is
// destroyed when the last list holding it releases it.
class TValidataCertificates {
 public:
  TValidataCertificates() = default;
  ~TValidataCertificates();
  TValidataCertificates(const TValidataCertificates&) = delete;
  TValidataCertificates& operator=(const TValidataCertificates&) = delete;

  int Count() const { return static_cast<int>(fList.size()); }
  void Clear();
  // Takes a share of the certificate (a certificate owned by nobody else passes to the list).
  int Add(TValidataCertificate* certificate);
  void Add(const TValidataCertificates& other);
  void Delete(int index);
  int Remove(TValidataCertificate* certificate);
  TValidataCertificate* Find(const TValidataCertificate* certificate) const;
  TValidataCertificate* GetCertificate(int index) const;
  TValidataCertificate* operator[](int index) const { return GetCertificate(index); }

 private:
  void Release(int index);
  std::vector<TValidataCertificate*> fList;
};

// ---- signatures

class TValidataSignature {
 public:
  TValidataSignature(TValidataCryptoProvider* cp, const TSignStatus& status);
  TValidataCertificate* Certificate() const { return fCertificate.get(); }
  uint32_t Status() const { return fStatus; }
  std::string StatusStr() const;
  double SignTime() const { return fTime; }

 private:
  TValidataCryptoProvider* fCP;
  std::unique_ptr<TValidataCertificate> fCertificate;
  uint32_t fStatus;
  double fTime;
};

class TValidataSignatures {
 public:
  int Count() const { return static_cast<int>(fList.size()); }
  TValidataSignature* GetSignature(int index) const;
  TValidataSignature* operator[](int index) const { return GetSignature(index); }
  void Clear() { fList.clear(); }
  void Append(std::unique_ptr<TValidataSignature> signature) {
    fList.push_back(std::move(signature));
  }

 private:
  std::vector<std::unique_ptr<TValidataSignature>> fList;
};

// ---- the provider

using TValidataLogEvent = std::function<void(const std::string&)>;
using TValidataLoadEvent = std::function<void(TValidataCryptoProvider*, const std::string&)>;

class TValidataCryptoProvider {
 public:
  virtual ~TValidataCryptoProvider();
  TValidataCryptoProvider(const TValidataCryptoProvider&) = delete;
  TValidataCryptoProvider& operator=(const TValidataCryptoProvider&) = delete;

  static std::unique_ptr<TValidataCryptoProvider>
  CreateLocal(const std::string& profileName, uint32_t initFlags,
              const TValidataLoadEvent& aOnLoad = {}, const TValidataLogEvent& aOnLog = {},
              TValidataCapabilities aCapabilities = {}, TValidataInitOptions aOptions = {},
              TValidataProviderClass aClass = vpcDefault);
  static std::unique_ptr<TValidataCryptoProvider>
  CreateLocalEx(TPkiType aPkiType, const std::string& basePath, const std::string& ldapPath,
                uint32_t initFlags, const TValidataLogEvent& aOnLog = {},
                TValidataCapabilities aCapabilities = {},
                TValidataProviderClass aClass = vpcDefault);
  static std::unique_ptr<TValidataCryptoProvider>
  CreateRemote(TPkiType aPkiType, const std::vector<std::string>& servers,
               const std::string& aAlias, uint32_t aRPCTimeout,
               TValidataCapabilities aCapabilities = {}, const TValidataLoadEvent& aOnLoad = {});
  // `ServerList` is comma-separated.
  static std::unique_ptr<TValidataCryptoProvider>
  CreateRemote(TPkiType aPkiType, const std::string& serverList, const std::string& aAlias,
               uint32_t aRPCTimeout, TValidataCapabilities aCapabilities = {},
               const TValidataLoadEvent& aOnLoad = {});
  std::unique_ptr<TValidataCryptoProvider> Duplicate() const;

  // The password is passed to the provider and not kept here.
  void SetAuthData(const std::string& password);
  void Authorize(const std::string& password);

  void SignFile(bool pkcs7, const std::string& input, const std::string& output, bool detached,
                const std::string& existingSignature, bool addSessionCertificate);
  void SignMem(bool pkcs7, const TMemBlk& input, TMemBlk& output, bool detached,
               const TMemBlk* existingSignature, bool addSessionCertificate);
  void EncryptFile(bool pkcs7, const std::string& input, const std::string& output,
                   const std::vector<const TValidataCertificate*>& receivers);
  void EncryptFile(bool pkcs7, const std::string& input, const std::string& output,
                   const TValidataCertificates& receivers);
  void EncryptMem(bool pkcs7, const TMemBlk& input, TMemBlk& output,
                  const std::vector<const TValidataCertificate*>& receivers);
  void EncryptMem(bool pkcs7, const TMemBlk& input, TMemBlk& output,
                  const TValidataCertificates& receivers);
  void SignAndEncryptFile(bool pkcs7, const std::string& input, const std::string& output,
                          const std::vector<const TValidataCertificate*>& receivers);
  void SignAndEncryptMem(bool pkcs7, const TMemBlk& input, TMemBlk& output,
                         const std::vector<const TValidataCertificate*>& receivers);
  void DecryptFile(const std::string& input, const std::string& output,
                   std::unique_ptr<TValidataCertificate>* sender = nullptr);
  void DecryptMem(const TMemBlk& input, TMemBlk& output,
                  std::unique_ptr<TValidataCertificate>* sender = nullptr);
  // True when every signature is valid. `detachedData` (a file name or block) names the data
  // of a detached signature; `output` receives the content of an attached one.
  bool VerifyFile(std::unique_ptr<TValidataSignatures>* signatures, const std::string& input,
                  const std::string& output, bool deleteSignature,
                  const std::string& detachedData = std::string());
  bool VerifyMem(std::unique_ptr<TValidataSignatures>* signatures, const TMemBlk& input,
                 TMemBlk* output, bool deleteSignature, const TMemBlk* detachedData = nullptr);
  bool DecryptAndVerifyFile(const std::string& input, const std::string& output,
                            std::unique_ptr<TValidataCertificate>* sender,
                            std::unique_ptr<TValidataSignatures>* signatures);
  bool DecryptAndVerifyMem(const TMemBlk& input, TMemBlk& output,
                           std::unique_ptr<TValidataCertificate>* sender,
                           std::unique_ptr<TValidataSignatures>* signatures);
  bool VerifyAndSignFile(std::unique_ptr<TValidataSignatures>* signatures, bool pkcs7,
                         const std::string& input, const std::string& output, bool detached);
  bool VerifyAndSignMem(std::unique_ptr<TValidataSignatures>* signatures, bool pkcs7,
                        const TMemBlk& input, TMemBlk& output, bool detached);

  virtual bool IsEncryptedFile(const std::string& input,
                               TValidataCertificates* receivers = nullptr) = 0;
  virtual bool IsEncryptedMem(const TMemBlk& input, TValidataCertificates* receivers = nullptr) = 0;
  virtual bool IsSignedFile(const std::string& input) = 0;
  virtual bool IsSignedMem(const TMemBlk& input) = 0;
  // The block is the provider's: release it with FreeMemBlk.
  virtual void HashFile(const std::string& input, TMemBlk& output) = 0;
  virtual void HashMem(const TMemBlk& input, TMemBlk& output) = 0;
  virtual void AddCertificate(const TMemBlk& der) = 0;
  void AddCertificate(const TValidataCertificate& certificate);

  void GenRandom(uint32_t length, TMemBlk& block);
  void UpdateCRLs();
  bool PrivateKeyExpires(int* daysLeft = nullptr);
  std::string GetErrorStack();
  // The field-and-value form: the template compares the text fields listed.
  int FindAllCertificates(std::unique_ptr<TValidataCertificates>& found,
                          const std::vector<TCertField>& fields,
                          const std::vector<std::string>& values, bool findRemote,
                          bool raiseNotFoundError, bool checkAlgorithm);
  // The subject form: one search per subject of the list; a certificate must confirm all (or
  // any) of the extended key usages listed.
  int FindAllCertificates(std::unique_ptr<TValidataCertificates>& found,
                          const std::string& subjects, bool allKeyUsages,
                          const std::string& extKeyUsages, bool findRemote, bool raiseNotFoundError,
                          bool checkAlgorithm);
  void FreeMem(void* pointer);
  void FreeMemBlk(TMemBlk& block);
  // Raises EValidataError for a non-zero status.
  void Check(uint32_t status, const std::string& name);
  // The provider's identifier of the session certificate; null for a local provider.
  const TCertId* GetSessionCertId(const std::string& name);

  TValidataCertificates& SessionCertificates() { return GetSessionCertificates(); }
  TValidataCertificate* SessionCertificate() { return GetSessionCertificate(); }
  void SetSessionCertificate(TValidataCertificate* value);
  bool LocalMode() const { return fLocalMode; }
  bool CryptoServerMode() const { return !fLocalMode; }
  const std::string& PSEPath() const { return fPSEPath; }
  const std::string& LocalPath() const { return fLocalPath; }
  const std::string& LdapPath() const { return fLdapPath; }
  const std::string& ProfileName() const { return fProfileName; }
  uint32_t InitFlags() const { return fInitFlags; }
  uint32_t RPCTimeout() const { return fRPCTimeout; }
  const std::vector<std::string>& CryptoServers() const { return fCryptoServers; }
  void* Context() const { return fContext; }
  const TVCERTApi& Api() const { return *fApi; }
  TPkiType PkiType() const { return fPkiType; }
  TValidataLibType LibType() const { return fLibType; }
  TValidataCapabilities Capabilities();
  TValidataExtensions Extensions() const { return fExtensions; }
  bool IsVersion6() const { return fVersion6; }

 protected:
  TValidataCryptoProvider() = default;

  virtual void DoSignFile(const TSignParams& params, const std::string& input,
                          const std::string& output, bool detached,
                          const std::string& existingSignature) = 0;
  virtual void DoSignMem(const TSignParams& params, const TMemBlk& input, TMemBlk& output,
                         bool detached, const TMemBlk* existingSignature) = 0;
  virtual void DoEncryptFile(const TEncryptParams& params, const std::string& input,
                             const std::string& output) = 0;
  virtual void DoEncryptMem(const TEncryptParams& params, const TMemBlk& input,
                            TMemBlk& output) = 0;
  virtual void DoSignAndEncryptFile(const TSignParams& sign, const TEncryptParams& encrypt,
                                    const std::string& input, const std::string& output) = 0;
  virtual void DoSignAndEncryptMem(const TSignParams& sign, const TEncryptParams& encrypt,
                                   const TMemBlk& input, TMemBlk& output) = 0;
  virtual void DoDecryptFile(const TDecryptParams& params, const std::string& input,
                             const std::string& output, TDecryptResult& result) = 0;
  virtual void DoDecryptMem(const TDecryptParams& params, const TMemBlk& input, TMemBlk& output,
                            TDecryptResult& result) = 0;
  // These return the verification status: 0, or VCERT_E_BAD_SIGNATURE (not raised).
  virtual uint32_t DoVerifyFile(const TVerifyParams& params, const std::string& input,
                                const std::string& detachedData, const std::string& output,
                                TVerifyResult& result) = 0;
  virtual uint32_t DoVerifyMem(const TVerifyParams& params, const TMemBlk& input,
                               const TMemBlk* detachedData, TMemBlk* output,
                               TVerifyResult& result) = 0;
  virtual uint32_t DoDecryptAndVerifyFile(const TDecryptParams& decrypt,
                                          const TVerifyParams& verify, const std::string& input,
                                          const std::string& output, TDecryptResult& sender,
                                          TVerifyResult& result) = 0;
  virtual uint32_t DoDecryptAndVerifyMem(const TDecryptParams& decrypt, const TVerifyParams& verify,
                                         const TMemBlk& input, TMemBlk& output,
                                         TDecryptResult& sender, TVerifyResult& result) = 0;
  virtual uint32_t DoVerifyAndSignFile(const TVerifyParams& verify, const TSignParams& sign,
                                       const std::string& input, const std::string& output,
                                       bool detached, TVerifyResult& result) = 0;
  virtual uint32_t DoVerifyAndSignMem(const TVerifyParams& verify, const TSignParams& sign,
                                      const TMemBlk& input, TMemBlk& output, bool detached,
                                      TVerifyResult& result) = 0;

  // Verifies-or-raises for a status that is a verification answer.
  uint32_t CheckVerify(uint32_t status, const std::string& name);
  // Looks up certificates by their CMS identifiers (issuer and serial, or key identifier).
  void FindByIds(const std::vector<TCertId>& ids, TValidataCertificates& found);

 private:
  friend class TValidataCertificate;
  static std::unique_ptr<TValidataCryptoProvider> DoCreate(TValidataProviderClass aClass,
                                                           TPkiType aPkiType, bool aCryptoServer,
                                                           TValidataCapabilities aCapabilities);
  void DoCreateLocal(const std::string& basePath, const std::string& psePath,
                     const std::string& localPath, const std::string& ldapPath, uint32_t initFlags,
                     const TValidataLogEvent& aOnLog);
  void DoCreateRemote(const std::vector<std::string>& servers, const std::string& aAlias,
                      uint32_t aRPCTimeout, const TValidataLoadEvent& aOnLoad);
  int DoFind(TFindParams& findParams, std::unique_ptr<TValidataCertificates>& found,
             bool raiseNotFoundError, TValidataCapabilities neededCapabilities, bool checkAlgorithm,
             bool excludeExpired, const std::function<bool(const TValidataCertificate&)>& onAccept);
  TValidataCertificates& GetSessionCertificates();
  TValidataCertificate* GetSessionCertificate();
  void CheckSessionCertificate();
  void CheckOutMemBlk(const TMemBlk& block, uint32_t inputLength, const std::string& name);
  TSignParams MakeSignParams(bool addSessionCertificate, const std::string& name);
  TVerifyParams MakeVerifyParams(bool deleteSignature);
  bool HandleVerify(uint32_t status, TVerifyResult& result,
                    std::unique_ptr<TValidataSignatures>* signatures);
  void HandleDecryptResult(TDecryptResult& result, std::unique_ptr<TValidataCertificate>* sender);

  std::unique_ptr<TVCERTApi> fApi;
  TPkiType fPkiType = pkiValidata;
  TValidataLibType fLibType = dllZPKI;
  std::string fDllName;
  void* fContext = nullptr;
  std::string fPSEPath;
  std::string fLocalPath;
  std::string fLdapPath;
  bool fLocalMode = false;
  TValidataCertificate* fSessionCertificate = nullptr;
  std::unique_ptr<TValidataCertificates> fSessionCertificates;
  std::string fProfileName;
  uint32_t fInitFlags = 0;
  TValidataCapabilities fWantedCapabilities;
  TValidataExtensions fExtensions;
  uint32_t fRPCTimeout = 0;
  std::vector<std::string> fCryptoServers;
  std::string fCrSrvAlias;
  TCertId fAliasId{};
  bool fVersion6 = true;
};

// Encryption records passed to the provider: they point at copies of the receivers' records.
struct TPreparedEncrypt {
  TEncryptParams Params{};
  std::vector<TCertificate> Receivers;
};
void PrepareEncrypt(TPreparedEncrypt& record,
                    const std::vector<const TValidataCertificate*>& receivers);

// Splits at ";", "," and line breaks, dropping empty items.
std::vector<std::string> AnsiSplit(const std::string& text);

// ---- the secure-channel handshake

class TValidataConnection {
 public:
  TValidataConnection(TValidataCryptoProvider* cp, bool clientSide);
  ~TValidataConnection();
  TValidataConnection(const TValidataConnection&) = delete;
  TValidataConnection& operator=(const TValidataConnection&) = delete;

  // Output blocks are the provider's: release them with the provider's FreeMemBlk.
  void ClientStep1(const TValidataCertificate* serverCertificate, TMemBlk& out);
  void ServerStep2(const TMemBlk& in, TMemBlk& out);
  void ClientStep3(const TMemBlk& in, TMemBlk& out);
  void ServerStep4(const TMemBlk& in, TMemBlk& out);
  void ClientStep5(const TMemBlk& in);
  void Encrypt(const TMemBlk& in, TMemBlk& out);
  void Decrypt(const TMemBlk& in, TMemBlk& out);
  void Ctrl(const TMemBlk& in, TMemBlk& out);

 private:
  void CheckSide(bool clientStep, const char* name) const;
  TValidataCryptoProvider* fCP;
  bool fClientSide;
  void* fHandle = nullptr;
};

} // namespace Validata
