#include "jxtsrl/Cipher.Provider.Validata.h"

#include "jxtsrl/jxtLibUtils.h"
#include "libraries/Validata/Source/Vcerterr.h"

#include <cstdio>
#include <cstring>

namespace jxtsrl {

using namespace Validata;

namespace {

TMemBlk AsMemBlk(const TJxtBuffer& buffer) {
  return {buffer.len, reinterpret_cast<unsigned char*>(buffer.buf)};
}

TJxtBuffer AsBuffer(const TMemBlk& block) {
  return {block.len, reinterpret_cast<char*>(block.buf)};
}

std::string Unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// The value of one part ("O", "CN") of a distinguished name written "A=x, B=y" or "A=x,B=y".
std::string NamePart(const std::string& name, const std::string& id) {
  std::size_t pos = 0;
  while (pos <= name.size()) {
    std::size_t end = name.find(',', pos);
    if (end == std::string::npos)
      end = name.size();
    std::string item = name.substr(pos, end - pos);
    const auto first = item.find_first_not_of(' ');
    item = first == std::string::npos ? std::string() : item.substr(first);
    const auto equals = item.find('=');
    if (equals != std::string::npos && SameText(item.substr(0, equals), id))
      return item.substr(equals + 1);
    pos = end + 1;
  }
  return {};
}

void FillPerson(const std::string& name, TConnCertPersonInfo& person) {
  person.Subject = CertText(name);
  person.OrganizationName = CertText(NamePart(name, "O"));
  person.SurName = CertText(NamePart(name, "CN"));
  person.Description = CertText(NamePart(name, "Description"));
}

std::string CertIdText(const TValidataCertificate& cert) {
  const std::string keyId = cert.KeyId();
  return keyId.empty() ? "serial: \"" + cert.SerialNumber() + "\"" : "key: \"" + keyId + "\"";
}

} // namespace

// ---- TValidataParams

void TValidataParams::Clear() {
  *this = TValidataParams();
}

void TValidataParams::Init(const TParamList& S, const std::string& Provider) {
  const bool rememberedSpecific = SpecificWantMe;
  Clear();
  const std::string prefix = Provider.empty() ? std::string("Validata.") : Provider + ".";
  const std::string kindParam = Provider.empty() ? std::string("Signing") : Provider;
  if (S.HasParam(kindParam) && !SameText(S.GetStrParam(kindParam), "Validata"))
    return;
  if (!Provider.empty()) {
    SpecificWantMe = SameText(S.GetStrParam(kindParam), "Validata");
    if (Provider == "Encrypt")
      WantMe = SpecificWantMe;
  } else {
    WantMe = rememberedSpecific;
  }
  if (S.HasParam(prefix + "ProfileName"))
    ProfileName = Unquoted(S.GetStrParam(prefix + "ProfileName"));
  else if (Provider.empty())
    ProfileName = Unquoted(S.GetStrParam("PROFILENAME"));
  BasePath = S.GetStrParam(prefix + "BasePath");
  LdapPath = S.GetStrParam(prefix + "LdapPath");
  PkiType = S.GetStrParam(prefix + "Type");
  InitFlags = 0x20;
  if (S.HasParam(prefix + "InitFlags"))
    InitFlags |= uint32_t(S.GetIntParam(prefix + "InitFlags", 0));
  else if (Provider.empty() && S.GetIntParam("FLAG_INIT_NOLDAP", 0) > 0)
    InitFlags |= 0x4;
  InitFlags |= 0x840;
}

// ---- wrappers

TValidataCryptoProvider* TValidataCryptoProviderListWrapper::GetCryptoProvider(int Index) const {
  if (Index < 0 || Index >= GetCount())
    throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return fList[std::size_t(Index)]->GetInstance();
}

TValidataCryptoProvider* TValidataCryptoProviderListWrapper::GetDefault() const {
  return GetCryptoProvider(0);
}

void TValidataCryptoProviderListWrapper::AddCryptoProvider(
    std::shared_ptr<IValidataCryptoProviderWrapper> Provider) {
  TValidataCryptoProvider* newcomer = Provider ? Provider->GetInstance() : nullptr;
  if (!newcomer)
    return;
  TValidataCertificate* newCert = newcomer->SessionCertificate();
  for (const auto& entry : fList) {
    TValidataCryptoProvider* present = entry->GetInstance();
    TValidataCertificate* presentCert = present->SessionCertificate();
    if (present->IsVersion6() == newcomer->IsVersion6() && presentCert && newCert &&
        presentCert->Algorithm() == newCert->Algorithm() &&
        present->Capabilities().Intersects(newcomer->Capabilities()))
      throw EValidataError("Duplicate crypto provider algorithm: \"" + newCert->Algorithm() + "\"",
                           0, "TCryptoProviderList.AddCryptoProvider");
  }
  fList.push_back(std::move(Provider));
}

// ---- TValidataProvider

TValidataProvider::TValidataProvider(const TValidataParams& Params, const TCipherLogger& Logger) {
  const bool logging = Logger && Params.LogLevel >= 2;
  auto log = [&](const char* format, auto... args) {
    if (!logging)
      return;
    char line[1024];
    std::snprintf(line, sizeof line, format, args...);
    Logger(line);
  };
  const TValidataLogEvent onLog = Logger ? TValidataLogEvent(Logger) : TValidataLogEvent();
  std::unique_ptr<TValidataCryptoProvider> provider;
  if (!Params.BasePath.empty()) {
    TPkiType type = pkiValidata;
    if (SameText(Params.PkiType, "Microsoft CSP") || SameText(Params.PkiType, "RSA"))
      type = pkiMicrosoft;
    log("\t--> Loading validata(%s): basepath='%s', ldappath='%s', flags=0x%x",
        type == pkiValidata ? "zpki1.dll/xpki1.dll" : "rpki1.dll", Params.BasePath.c_str(),
        Params.LdapPath.c_str(), unsigned(Params.InitFlags));
    provider = TValidataCryptoProvider::CreateLocalEx(type, Params.BasePath, Params.LdapPath,
                                                      Params.InitFlags, onLog, Params.Capabilities);
  } else {
    log("\t--> Loading validata: profile='%s', flags=0x%x", Params.ProfileName.c_str(),
        unsigned(Params.InitFlags));
    provider = TValidataCryptoProvider::CreateLocal(Params.ProfileName, Params.InitFlags, {}, onLog,
                                                    Params.Capabilities);
  }
  fCryptoProvider = std::make_shared<TValidataCryptoProviderOwnedWrapper>(std::move(provider));
  log("\t<-- validata loaded");
}

TValidataProvider::TValidataProvider(std::shared_ptr<IValidataCryptoProviderWrapper> CryptoProvider)
    : fCryptoProvider(std::move(CryptoProvider)) {
  if (!fCryptoProvider || !fCryptoProvider->GetInstance())
    throw EInvalidOperation("No crypto provider");
}

TValidataCryptoProvider& TValidataProvider::CryptoProvider() const {
  return *fCryptoProvider->GetInstance();
}

TValidataCapabilities TValidataProvider::Capabilities() const {
  return CryptoProvider().Capabilities();
}

TValidataExtensions TValidataProvider::Extensions() const {
  return CryptoProvider().Extensions();
}

TValidataLibType TValidataProvider::LibType() const {
  return CryptoProvider().LibType();
}

TValidataCertificate& TValidataProvider::SessionCertificate() const {
  TValidataCertificate* cert = CryptoProvider().SessionCertificate();
  if (!cert)
    throw EValidataError(rsBadSessCert, 0, "TValidataProvider.SessionCertificate");
  return *cert;
}

std::string TValidataProvider::Algorithm() {
  TValidataCertificate* cert = CryptoProvider().SessionCertificate();
  return cert ? cert->Algorithm() : std::string();
}

std::string TValidataProvider::Subject() {
  TValidataCertificate* cert = CryptoProvider().SessionCertificate();
  return cert ? cert->Subject() : std::string();
}

void TValidataProvider::FreeBuffer(TJxtBuffer& Target) {
  if (!Target.IsEmpty()) {
    TMemBlk block = AsMemBlk(Target);
    CryptoProvider().FreeMemBlk(block);
  }
  Target.Clear();
}

void TValidataProvider::TakeBuffer(TJxtBuffer& ProviderMem, TJxtBuffer& ApplicationMem) {
  ApplicationMem.AllocFrom(ProviderMem);
  FreeBuffer(ProviderMem);
}

TJxtBuffer TValidataProvider::ProviderCopy(std::string_view bytes) const {
  TValidataCryptoProvider& cp = CryptoProvider();
  TMemBlk block{};
  if (bytes.empty())
    return {};
  cp.Check(cp.Api().fAllocMem(uint32_t(bytes.size()), &block), "VCERT_AllocMem");
  std::memcpy(block.buf, bytes.data(), bytes.size());
  return AsBuffer(block);
}

void TValidataProvider::FillCertInfo(const TValidataCertificate& cert, TConnCertInfo& Target) {
  FillPerson(cert.Subject(), Target.Owner);
  FillPerson(cert.Issuer(), Target.Issuer);
  Target.Algorithm = cert.Algorithm();
  Target.CertID = CertIdText(cert);
  Target.ValidFrom = cert.NotBefore();
  Target.ValidTo = cert.NotAfter();
  Target.PrivateValidFrom = cert.NotBeforePrivate();
  Target.PrivateValidTo = cert.NotAfterPrivate();
  switch (cert.AlgorithmFamily()) {
  case vafRsa:
    Target.CertType = cctRSA;
    break;
  case vafTumar:
    Target.CertType = cctTUMAR;
    break;
  default:
    Target.CertType = cctValidata;
    break;
  }
  Target.CertExpired = cert.IsExpired() ? 1 : 0;
  Target.CertRevoked = cert.IsRevoked() ? 1 : 0;
  const TMemBlk& encoded = cert.Certificate().CertEncoded;
  Target.CertEncoded.Free();
  if (encoded.buf && encoded.len > 0)
    Target.CertEncoded.AllocFrom(encoded.buf, encoded.len);
}

void TValidataProvider::GetSelfCert(TConnCertInfo& Target) {
  if (Target.Initialized)
    return;
  Target.Initialized = true;
  if (TValidataCertificate* cert = CryptoProvider().SessionCertificate())
    FillCertInfo(*cert, Target);
}

bool TValidataProvider::HandleError(const std::exception& Reason, std::string& ErrorMsg,
                                    std::string& Details) {
  const auto* error = dynamic_cast<const EValidataError*>(&Reason);
  if (!error)
    return false;
  char code[16];
  std::snprintf(code, sizeof code, "0x%x", unsigned(error->ErrorCode()));
  ErrorMsg = std::string(error->what()) + " [" + error->SourceName() + ": " + code + "]";
  const std::string trace = error->StackTrace("; ");
  Details = trace.empty() ? std::string() : " " + trace;
  return true;
}

// ---- TValidataSigningProvider

void TValidataSigningProvider::Logon(const std::string&, const std::string&, const std::string&) {}

void TValidataSigningProvider::Sign(const TJxtBuffer& Source, TJxtBuffer& Target,
                                    bool& DetachedSign) {
  // The first signature after a (re)connect carries the own certificate for the server.
  const bool first = fSignCounter.fetch_add(1) == 0;
  TMemBlk output{};
  CryptoProvider().SignMem(true, AsMemBlk(Source), output, DetachedSign, nullptr, first);
  Target = AsBuffer(output);
}

void TValidataSigningProvider::Verify(TCipherSignatures& Signatures, const TJxtBuffer& Source,
                                      TJxtBuffer& Target) {
  Signatures.clear();
  Target.Clear();
  std::unique_ptr<TValidataSignatures> found;
  TMemBlk output{};
  const bool valid = CryptoProvider().VerifyMem(&found, AsMemBlk(Source), &output, false);
  uint32_t failed = 0;
  if (found)
    for (int i = 0; i < found->Count() && failed == 0; ++i)
      failed = found->GetSignature(i)->Status();
  // A message flagged as signed counts only with at least one signature and all valid.
  if (!valid || !found || found->Count() == 0 || failed != 0) {
    CryptoProvider().FreeMemBlk(output);
    throw EValidataError("Signed message does not verify", failed ? failed : VCERT_E_BAD_SIGNATURE,
                         "TValidataSigningProvider.Verify");
  }
  for (int i = 0; i < found->Count(); ++i) {
    const TValidataSignature& signature = *found->GetSignature(i);
    TCipherSignature item;
    item.Status = signature.Status();
    item.StatusStr = signature.StatusStr();
    item.SignTime = signature.SignTime();
    if (const TValidataCertificate* cert = signature.Certificate()) {
      item.Subject = CertText(cert->Subject());
      item.CertID = CertIdText(*cert);
      item.Algorithm = cert->Algorithm();
    }
    Signatures.push_back(std::move(item));
  }
  Target = AsBuffer(output);
}

// ---- TValidataFrameEncryptProvider

TValidataFrameEncryptProvider::~TValidataFrameEncryptProvider() {
  fPeerCertificate.reset();
}

void TValidataFrameEncryptProvider::DropConnection() {
  fConnectionEstablished = false;
  fPeerCertificate.reset();
}

void TValidataFrameEncryptProvider::AcceptPeerCertificate(const TJxtBuffer& Source) {
  if (Source.IsEmpty())
    throw EValidataError("No server certificate in the handshake", 0,
                         "TValidataFrameEncryptProvider.ClientStep");
  auto cert = std::make_unique<TValidataCertificate>(&CryptoProvider(), AsMemBlk(Source));
  cert->Verify(LocalNow(), std::string(), TValidataCapabilities{vcpEncryption});
  fPeerCertificate = std::move(cert);
}

void TValidataFrameEncryptProvider::ClientStep(int32_t StepNumber, const TJxtBuffer& Source,
                                               TJxtBuffer& Target) {
  const char* const name = "TValidataFrameEncryptProvider.ClientStep";
  if (!fClientMode)
    throw EValidataError("Invalid handshake sequence: server step expected, not client", 0, name);
  Target.Clear();
  switch (StepNumber) {
  case 0: {
    const TMemBlk& encoded = SessionCertificate().Certificate().CertEncoded;
    Target =
        ProviderCopy(std::string_view(reinterpret_cast<const char*>(encoded.buf), encoded.len));
    break;
  }
  case 1:
    AcceptPeerCertificate(Source);
    fConnectionEstablished = true;
    break;
  default:
    throw EValidataError(
        EValidataError::FormatMessage("Invalid handshake sequence: client step #%d is not expected",
                                      int(StepNumber)),
        0, name);
  }
}

void TValidataFrameEncryptProvider::ServerStep(int32_t StepNumber, const TJxtBuffer& Source,
                                               TJxtBuffer& Target) {
  const char* const name = "TValidataFrameEncryptProvider.ServerStep";
  if (fClientMode)
    throw EValidataError("Invalid handshake sequence: client step expected, not server", 0, name);
  if (StepNumber != 0)
    throw EValidataError(
        EValidataError::FormatMessage("Invalid handshake sequence: server step #%d is not expected",
                                      int(StepNumber)),
        0, name);
  Target.Clear();
  AcceptPeerCertificate(Source);
  const TMemBlk& encoded = SessionCertificate().Certificate().CertEncoded;
  Target = ProviderCopy(std::string_view(reinterpret_cast<const char*>(encoded.buf), encoded.len));
  fConnectionEstablished = true;
}

void TValidataFrameEncryptProvider::Encrypt(const TJxtBuffer& Source, TJxtBuffer& Target) {
  if (!fConnectionEstablished || !fPeerCertificate)
    throw EValidataError("Secure connection not established", 0,
                         "TValidataFrameEncryptProvider.Encrypt");
  TMemBlk output{};
  const std::vector<const TValidataCertificate*> receivers{fPeerCertificate.get()};
  CryptoProvider().EncryptMem(true, AsMemBlk(Source), output, receivers);
  Target = AsBuffer(output);
}

void TValidataFrameEncryptProvider::Decrypt(const TJxtBuffer& Source, TJxtBuffer& Target) {
  if (!fConnectionEstablished)
    throw EValidataError("Secure connection not established", 0,
                         "TValidataFrameEncryptProvider.Decrypt");
  TMemBlk output{};
  CryptoProvider().DecryptMem(AsMemBlk(Source), output);
  Target = AsBuffer(output);
}

void TValidataFrameEncryptProvider::GetPeerCert(TConnCertInfo& Target) {
  if (Target.Initialized)
    return;
  Target.Initialized = true;
  if (fPeerCertificate)
    FillCertInfo(*fPeerCertificate, Target);
}

} // namespace jxtsrl
