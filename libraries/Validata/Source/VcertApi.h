#pragma once
// Run-time binding of the Validata provider library: loads it from its installation folder,
// binds every "VCERT_" entry point into a table, and tells which optional groups it has.
// Standard library and the dynamic loader only; shared by the terminal and the client library.

#include "libraries/Validata/Source/vcert1.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace Validata {

// A failed fixed-text assertion; thrown in every build.
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An operating-system failure (library load, missing entry point) with the platform's code.
class EOSError : public std::runtime_error {
 public:
  EOSError(const std::string& message, int errorCode)
      : std::runtime_error(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

// ---- TMemBlk helpers. Blocks made by LoadFromStream, LoadFromFile and AllocFrom are on the
// program's heap and released with FreeProgramMemBlk; CreateFrom only points at the caller's
// memory.
void CreateFrom(TMemBlk& block, const void* data, uint32_t length);
void LoadFromStream(TMemBlk& block, std::istream& stream);
void LoadFromFile(TMemBlk& block, const std::string& fileName);
void AllocFrom(TMemBlk& block, const TMemBlk& source);
void Clear(TMemBlk& block);
void SaveToStream(const TMemBlk& block, std::ostream& stream);
void SaveToFile(const TMemBlk& block, const std::string& fileName);
// The bytes without trailing control bytes (below 32), as 8-bit text.
std::string ToString(const TMemBlk& block);
void FreeProgramMemBlk(TMemBlk& block);

// Every entry point in binding order; the enumeration value of X is fnX.
// clang-format off
#define VCERT_ENTRY_POINTS(X)                                                                      \
  X(AllocMem) X(FindCert) X(FreeCert) X(FreeCertId) X(FreeDecryptResult) X(FreeFindResult)         \
  X(FreeMem) X(FreeVerifyResult) X(GenRandom) X(GetErrorText) X(Initialize) X(InitializeEx)        \
  X(Match) X(ParseCert) X(ImportMem) X(ImportFile) X(ExportMem) X(ExportFile) X(SetAuthData)       \
  X(ShowCertificate) X(Uninitialize) X(UpdateCRLs) X(VerifyCert) X(ReallocMem) X(SignHashMem)      \
  X(VerifyHashMem) X(CopyCert) X(EncodeMem) X(DecodeMem) X(DuplicateContext)                       \
  X(VerifyCertificatePolicy) X(Authorize) X(ParseCrl) X(FreeCrl) X(VerifyCrlPolicy) X(ShowCrl)     \
  X(GetErrorLineEx) X(ShowCertificateEx) X(ShowCrlEx) X(BlkHashMem) X(BlkHashFile)                 \
  X(CmsBlkAttSignMem) X(CmsBlkAttSignFile) X(CmsStrAttSignInitMem) X(CmsStrAttSignUpdateMem)       \
  X(CmsStrAttSignFinalMem) X(CmsStrAttSignFile) X(CmsBlkDetSignMem) X(CmsBlkDetSignFile)           \
  X(CmsStrDetSignInitMem) X(CmsStrDetSignUpdateMem) X(CmsStrDetSignFinalMem)                       \
  X(CmsStrDetSignFile) X(CmsBlkAttVerifyMem) X(CmsBlkAttVerifyFile) X(CmsStrAttVerifyInitMem)      \
  X(CmsStrAttVerifyUpdateMem) X(CmsStrAttVerifyFinalMem) X(CmsStrAttVerifyFile)                    \
  X(CmsBlkDetVerifyMem) X(CmsBlkDetVerifyFile) X(CmsStrDetVerifyInitMem)                           \
  X(CmsStrDetVerifyUpdateMem) X(CmsStrDetVerifyFinalMem) X(CmsStrDetVerifyFile)                    \
  X(CmsBlkEncryptMem) X(CmsBlkEncryptFile) X(CmsStrEncryptInitMem) X(CmsStrEncryptUpdateMem)       \
  X(CmsStrEncryptFinalMem) X(CmsStrEncryptFile) X(CmsBlkDecryptMem) X(CmsBlkDecryptFile)           \
  X(CmsStrDecryptInitMem) X(CmsStrDecryptUpdateMem) X(CmsStrDecryptFinalMem)                       \
  X(CmsStrDecryptFile) X(CmsBlkSignAttachMem) X(CmsBlkSignAttachFile) X(CmsBlkSignDetachMem)       \
  X(CmsBlkSignDetachFile) X(CmsStrSignDetachInitMem) X(CmsStrSignDetachUpdateMem)                  \
  X(CmsStrSignDetachFinalMem) X(CmsStrSignDetachFile) X(CmsBlkMsgInfMem) X(CmsBlkMsgInfFile)       \
  X(CmsStrMsgInfInitMem) X(CmsStrMsgInfUpdateMem) X(CmsStrMsgInfFinalMem) X(CmsStrMsgInfFile)      \
  X(CmsFreeMsgInf) X(AddCRL) X(AddCertificate) X(DecryptAndVerifyFile) X(DecryptAndVerifyMem)      \
  X(DecryptFile) X(DecryptMem) X(EncryptFile) X(EncryptMem) X(EncryptedInfoFile)                   \
  X(EncryptedInfoMem) X(FreeEncryptedInfoResult) X(FreeSignedInfoResult) X(HashFile) X(HashMem)    \
  X(DetachSignMem) X(DetachSignFile) X(AttachSignMem) X(AttachSignFile) X(SignAndEncryptFile)      \
  X(SignAndEncryptMem) X(SignFile) X(SignMem) X(SignedInfoFile) X(SignedInfoMem)                   \
  X(VerifyAndSignFile) X(VerifyAndSignMem) X(VerifyFile) X(VerifyMem) X(Ctrl) X(GetErrorLine)      \
  X(CheckExpiringCertKey) X(GetPkcs7InfoMem) X(GetPkcs7InfoFile) X(FreePkcs7Info)                  \
  X(CreateSession) X(FreeSession) X(SessionExport) X(SessionImport) X(SessionDerive)               \
  X(SessionEncrypt) X(SessionDecrypt) X(CreateConnection) X(FreeConnection) X(ClientStep1)         \
  X(ServerStep2) X(ClientStep3) X(ServerStep4) X(ClientStep5) X(ConnectionEncrypt)                 \
  X(ConnectionDecrypt) X(ConnectionCtrl)
// clang-format on

#define VCERT_ENUM_VALUE(name) fn##name,
enum TDLLProcs : int { VCERT_ENTRY_POINTS(VCERT_ENUM_VALUE) fnCount };
#undef VCERT_ENUM_VALUE
static_assert(fnCount == 143, "entry point list");

// The entry points this program calls, each bound into a typed pointer fName.
// clang-format off
#define VCERT_CALLED_ENTRY_POINTS(X)                                                               \
  X(AllocMem) X(FreeMem) X(InitializeEx) X(Uninitialize) X(DuplicateContext) X(GetErrorText)       \
  X(GetErrorLineEx) X(FindCert) X(FreeFindResult) X(FreeCert) X(ParseCert) X(ImportMem)            \
  X(SetAuthData) X(Authorize) X(ShowCertificate) X(UpdateCRLs) X(VerifyCert)                       \
  X(VerifyCertificatePolicy) X(GenRandom) X(FreeVerifyResult) X(FreeDecryptResult)                 \
  X(BlkHashMem) X(BlkHashFile) X(CmsBlkAttSignMem) X(CmsBlkAttSignFile) X(CmsBlkDetSignMem)        \
  X(CmsBlkDetSignFile) X(CmsBlkAttVerifyMem) X(CmsBlkAttVerifyFile) X(CmsBlkDetVerifyMem)          \
  X(CmsBlkDetVerifyFile) X(CmsBlkEncryptMem) X(CmsBlkEncryptFile) X(CmsBlkDecryptMem)              \
  X(CmsBlkDecryptFile) X(CmsBlkMsgInfMem) X(CmsBlkMsgInfFile) X(CmsFreeMsgInf) X(SignMem)          \
  X(SignFile) X(SignedInfoMem) X(SignedInfoFile) X(FreeSignedInfoResult) X(EncryptMem)             \
  X(EncryptFile) X(SignAndEncryptMem) X(SignAndEncryptFile) X(DecryptMem) X(DecryptFile)           \
  X(VerifyMem) X(VerifyFile) X(DecryptAndVerifyMem) X(DecryptAndVerifyFile) X(VerifyAndSignMem)    \
  X(VerifyAndSignFile) X(EncryptedInfoMem) X(EncryptedInfoFile) X(FreeEncryptedInfoResult)         \
  X(HashMem) X(HashFile) X(AddCertificate) X(FreeConnection) X(ClientStep1) X(ServerStep2)         \
  X(ClientStep3) X(ServerStep4) X(ClientStep5) X(ConnectionEncrypt) X(ConnectionDecrypt)           \
  X(ConnectionCtrl)
// clang-format on

// The installation folder of the provider, "/opt/Validata/VDCSP".
std::string VcertInstallFolder();

#ifdef TT_VALIDATA_TESTING
// Test builds only: points the binding (and the settings fall-back) at another folder; an
// empty value restores the installation folder.
void SetVcertInstallFolderForTesting(const std::string& folder);
#endif

class TVCERTApi {
 public:
  // Loads "<install folder>/<aDllName>" and binds it; raises EOSError and leaves no object.
  TVCERTApi(bool aCryptoServer, const std::string& aDllName, const std::string& aAuxilaryDll);
  ~TVCERTApi();
  TVCERTApi(const TVCERTApi&) = delete;
  TVCERTApi& operator=(const TVCERTApi&) = delete;

  static bool Available(const std::string& aDllName);
  // Whether a missing entry point is acceptable for a library with these groups.
  static bool KnownMissingProcs(bool validata5, bool validata6, bool cryptoServer, TDLLProcs proc);
  static bool ChannelCipherProcs(TDLLProcs proc) { return proc >= fnCreateSession; }
  static const char* ProcName(TDLLProcs proc);

  std::string VCERT_GetErrorText(uint32_t status) const;
  uint32_t VCERT_CreateConnection(void* ctx, uint32_t clientSide, void** connection) const;

  bool Validata5Support() const { return fValidata5Support; }
  bool Validata6Support() const { return fValidata6Support; }
  // The bound address of any entry point; null where it is absent.
  void* Proc(TDLLProcs proc) const { return fProcs[proc]; }

#define VCERT_TYPED_POINTER(name) decltype(&::VCERT_##name) f##name = nullptr;
  VCERT_CALLED_ENTRY_POINTS(VCERT_TYPED_POINTER)
#undef VCERT_TYPED_POINTER

 private:
  void* fProcs[fnCount] = {};
  void* fDllHandle = nullptr;
  void* fAuxHandle = nullptr;
  int fAuxError = 0;
  std::string fAuxDllName;
  bool fValidata5Support = false;
  bool fValidata6Support = false;
};

} // namespace Validata
