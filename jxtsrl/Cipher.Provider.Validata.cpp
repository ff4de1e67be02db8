/*
 * Signs, verifies, encrypts and decrypts packet bodies through a Validata crypto provider that is
 * created from connection parameters or handed in ready-made. TValidataParams::Init reads a key
 * set, TValidataProvider holds the crypto provider in a shared wrapper, and the signing and
 * frame-encrypt classes call it. Results go out in memory of the crypto library, so callers return
 * them with FreeBuffer or copy them out with TakeBuffer. For encryption, CreateConnection sets the
 * role, then the handshake steps swap certificates; before that Encrypt and Decrypt throw.
 * DropConnection undoes the handshake and restarts the signature count.
 */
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

// Only the pointer moves: the result is still memory of the crypto library, which TJxtBuffer::Free
// must not release.
TJxtBuffer AsBuffer(const TMemBlk& block) {
  return {block.len, reinterpret_cast<char*>(block.buf)};
}

// A value in double quotes has its inner quotes doubled (the terminal quotes a profile name
// that holds a quote or starts or ends with a blank); others are taken as they stand.
std::string Unquoted(std::string value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"')
    return value;
  std::string plain;
  plain.reserve(value.size() - 2);
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    plain += value[i];
    // The six characters "a""b" give a"b: the quote at index 2 is kept and the one at index 3
    // skipped. The test on i + 2 keeps the closing quote from counting as the second of a pair.
    if (value[i] == '"' && value[i + 1] == '"' && i + 2 < value.size())
      ++i;
  }
  return plain;
}

// The value of one part ("O", "CN") of a distinguished name written "A=x, B=y" or "A=x,B=y".
std::string NamePart(const std::string& name, const std::string& id) {
  std::size_t pos = 0;
  // After the last item pos is size + 1, which ends the loop. A pos equal to size, as after a
  // trailing comma, is still valid for substr and gives an empty item.
  while (pos <= name.size()) {
    std::size_t end = name.find(',', pos);
    if (end == std::string::npos)
      end = name.size();
    std::string item = name.substr(pos, end - pos);
    const auto first = item.find_first_not_of(' ');
    item = first == std::string::npos ? std::string() : item.substr(first);
    const auto equals = item.find('=');
    // The first match wins. For "CN=Server, O=Bank" and "O", the second item loses its leading
    // blank and yields "Bank".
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

void TValidataParams::Init(const TParamList& s, const std::string& provider) {
  // Read before Clear wipes it: a call for "Signing" notes in SpecificWantMe that the kind was
  // named, and a following call with an empty provider on the same object turns that into WantMe.
  const bool rememberedSpecific = SpecificWantMe;
  // Clear also resets Capabilities and LogLevel, which nothing below sets again, so a caller has
  // to set them after Init.
  Clear();
  const std::string prefix = provider.empty() ? std::string("Validata.") : provider + ".";
  const std::string kindParam = provider.empty() ? std::string("Signing") : provider;
  // A kind given to another provider leaves the whole set cleared, so Enabled() is false. A
  // missing parameter goes on, since a path or profile name alone can enable the set.
  if (s.HasParam(kindParam) && !SameText(s.GetStrParam(kindParam), "Validata"))
    return;
  if (!provider.empty()) {
    SpecificWantMe = SameText(s.GetStrParam(kindParam), "Validata");
    if (provider == "Encrypt")
      WantMe = SpecificWantMe;
  } else {
    WantMe = rememberedSpecific;
  }
  if (s.HasParam(prefix + "ProfileName"))
    ProfileName = Unquoted(s.GetStrParam(prefix + "ProfileName"));
  else if (provider.empty())
    ProfileName = Unquoted(s.GetStrParam("PROFILENAME"));
  BasePath = s.GetStrParam(prefix + "BasePath");
  LdapPath = s.GetStrParam(prefix + "LdapPath");
  PkiType = s.GetStrParam(prefix + "Type");
  // The bits 0x20 and 0x840 are set in any case, so the parameter can add bits but not remove
  // these. With nothing given the result is 0x860. FLAG_INIT_NOLDAP is looked at only in the older
  // key set without an InitFlags parameter, where a value of 1 gives 0x864.
  InitFlags = 0x20;
  if (s.HasParam(prefix + "InitFlags"))
    InitFlags |= uint32_t(s.GetIntParam(prefix + "InitFlags", 0));
  else if (provider.empty() && s.GetIntParam("FLAG_INIT_NOLDAP", 0) > 0)
    InitFlags |= 0x4;
  InitFlags |= 0x840;
}

// ---- wrappers

TValidataCryptoProvider* TValidataCryptoProviderListWrapper::GetCryptoProvider(int index) const {
  // GetInstance and GetDefault of a list arrive here with index 0, so an empty list throws rather
  // than giving null.
  if (index < 0 || index >= GetCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return fList[std::size_t(index)]->GetInstance();
}

TValidataCryptoProvider* TValidataCryptoProviderListWrapper::GetDefault() const {
  return GetCryptoProvider(0);
}

void TValidataCryptoProviderListWrapper::AddCryptoProvider(
    std::shared_ptr<IValidataCryptoProviderWrapper> provider) {
  // A null wrapper, or one without an instance, is dropped without an error, so each stored entry
  // had an instance when it was added.
  TValidataCryptoProvider* newcomer = provider ? provider->GetInstance() : nullptr;
  if (!newcomer)
    return;
  TValidataCertificate* newCert = newcomer->SessionCertificate();
  // An entry or newcomer without a session certificate never counts as a duplicate. The check runs
  // before push_back, so a refused newcomer leaves the list unchanged.
  for (const auto& entry : fList) {
    TValidataCryptoProvider* present = entry->GetInstance();
    TValidataCertificate* presentCert = present->SessionCertificate();
    if (present->IsVersion6() == newcomer->IsVersion6() && presentCert && newCert &&
        presentCert->Algorithm() == newCert->Algorithm() &&
        present->Capabilities().Intersects(newcomer->Capabilities()))
      throw EValidataError("Duplicate crypto provider algorithm: \"" + newCert->Algorithm() + "\"",
                           0, "TCryptoProviderList.AddCryptoProvider");
  }
  fList.push_back(std::move(provider));
}

// ---- TValidataProvider

TValidataProvider::TValidataProvider(const TValidataParams& params, const TCipherLogger& logger) {
  // The level gates only the loading lines written here; the logger itself is passed to the crypto
  // provider at any level.
  const bool logging = logger && params.LogLevel >= 2;
  auto log = [&](const char* format, auto... args) {
    if (!logging)
      return;
    char line[1024];
    // Every caller below passes a literal format.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-security"
#endif
    std::snprintf(line, sizeof line, format, args...);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    logger(line);
  };
  const TValidataLogEvent onLog = logger ? TValidataLogEvent(logger) : TValidataLogEvent();
  std::unique_ptr<TValidataCryptoProvider> provider;
  // A base path takes precedence, and the profile name is then not used. PkiType matters only on
  // this branch: "Microsoft CSP" and "RSA" choose pkiMicrosoft, any other text pkiValidata.
  if (!params.BasePath.empty()) {
    TPkiType type = pkiValidata;
    if (SameText(params.PkiType, "Microsoft CSP") || SameText(params.PkiType, "RSA"))
      type = pkiMicrosoft;
    log("\t--> Loading validata(%s): basepath='%s', ldappath='%s', flags=0x%x",
        type == pkiValidata ? "zpki1.dll/xpki1.dll" : "rpki1.dll", params.BasePath.c_str(),
        params.LdapPath.c_str(), unsigned(params.InitFlags));
    provider = TValidataCryptoProvider::CreateLocalEx(type, params.BasePath, params.LdapPath,
                                                      params.InitFlags, onLog, params.Capabilities);
  } else {
    log("\t--> Loading validata: profile='%s', flags=0x%x", params.ProfileName.c_str(),
        unsigned(params.InitFlags));
    provider = TValidataCryptoProvider::CreateLocal(params.ProfileName, params.InitFlags, {}, onLog,
                                                    params.Capabilities);
  }
  // From here the wrapper owns the provider, and other TValidataProvider objects can share it
  // through Wrapper().
  fCryptoProvider = std::make_shared<TValidataCryptoProviderOwnedWrapper>(std::move(provider));
  log("\t<-- validata loaded");
}

TValidataProvider::TValidataProvider(std::shared_ptr<IValidataCryptoProviderWrapper> cryptoProvider)
    : fCryptoProvider(std::move(cryptoProvider)) {
  // CryptoProvider() dereferences without a check, so a null instance has to be refused here.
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
  // Algorithm and Subject answer with an empty string when there is no session certificate; this
  // one throws, because the handshake steps need the certificate's bytes.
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

// The library sees only the local block, so the caller's buffer is cleared separately; otherwise
// it would keep pointing at released memory.
void TValidataProvider::FreeBuffer(TJxtBuffer& target) {
  if (!target.IsEmpty()) {
    TMemBlk block = AsMemBlk(target);
    CryptoProvider().FreeMemBlk(block);
  }
  target.Clear();
}

void TValidataProvider::TakeBuffer(TJxtBuffer& providerMem, TJxtBuffer& applicationMem) {
  // The copy lies in malloc memory, which TJxtBuffer::Free can release. The old pointer in
  // applicationMem is overwritten, not freed, so it must hold no memory on entry. If the
  // allocation throws, providerMem is untouched and still has to be freed.
  applicationMem.AllocFrom(providerMem);
  FreeBuffer(providerMem);
}

TJxtBuffer TValidataProvider::ProviderCopy(std::string_view bytes) const {
  TValidataCryptoProvider& cp = CryptoProvider();
  TMemBlk block{};
  if (bytes.empty())
    return {};
  // Using the library's own allocator lets FreeBuffer treat this copy like any output of the
  // library.
  cp.Check(cp.Api().fAllocMem(uint32_t(bytes.size()), &block), "VCERT_AllocMem");
  std::memcpy(block.buf, bytes.data(), bytes.size());
  return AsBuffer(block);
}

void TValidataProvider::FillCertInfo(const TValidataCertificate& cert, TConnCertInfo& target) {
  FillPerson(cert.Subject(), target.Owner);
  FillPerson(cert.Issuer(), target.Issuer);
  target.Algorithm = cert.Algorithm();
  target.CertID = CertIdText(cert);
  target.ValidFrom = cert.NotBefore();
  target.ValidTo = cert.NotAfter();
  target.PrivateValidFrom = cert.NotBeforePrivate();
  target.PrivateValidTo = cert.NotAfterPrivate();
  switch (cert.AlgorithmFamily()) {
  case vafRsa:
    target.CertType = cctRSA;
    break;
  case vafTumar:
    target.CertType = cctTUMAR;
    break;
  default:
    target.CertType = cctValidata;
    break;
  }
  target.CertExpired = cert.IsExpired() ? 1 : 0;
  target.CertRevoked = cert.IsRevoked() ? 1 : 0;
  const TMemBlk& encoded = cert.Certificate().CertEncoded;
  // AllocFrom overwrites the pointer, so an earlier encoding is released first. A certificate
  // without encoded bytes leaves CertEncoded empty.
  target.CertEncoded.Free();
  if (encoded.buf && encoded.len > 0)
    target.CertEncoded.AllocFrom(encoded.buf, encoded.len);
}

void TValidataProvider::GetSelfCert(TConnCertInfo& target) {
  if (target.Initialized)
    return;
  // Set even when there is no session certificate: the record then counts as filled, and later
  // calls return at once until TConnCertInfo::Free resets it.
  target.Initialized = true;
  if (TValidataCertificate* cert = CryptoProvider().SessionCertificate())
    FillCertInfo(*cert, target);
}

bool TValidataProvider::HandleError(const std::exception& reason, std::string& errorMsg,
                                    std::string& details) {
  // For other exception types both strings stay untouched and false tells the caller to format the
  // error elsewhere.
  const auto* error = dynamic_cast<const EValidataError*>(&reason);
  if (!error)
    return false;
  char code[16];
  std::snprintf(code, sizeof code, "0x%x", unsigned(error->ErrorCode()));
  errorMsg = std::string(error->what()) + " [" + error->SourceName() + ": " + code + "]";
  const std::string trace = error->StackTrace("; ");
  details = trace.empty() ? std::string() : " " + trace;
  return true;
}

// ---- TValidataSigningProvider

void TValidataSigningProvider::Logon(const std::string&, const std::string&, const std::string&) {}

// fetch_add returns the count before this call, so only the call that finds 0 is the first;
// DropConnection sets the counter back to 0.
void TValidataSigningProvider::Sign(const TJxtBuffer& source, TJxtBuffer& target,
                                    bool& detachedSign) {
  // The first signature after a (re)connect carries the own certificate for the server.
  const bool first = fSignCounter.fetch_add(1) == 0;
  TMemBlk output{};
  CryptoProvider().SignMem(true, AsMemBlk(source), output, detachedSign, nullptr, first);
  target = AsBuffer(output);
}

void TValidataSigningProvider::Verify(TCipherSignatures& signatures, const TJxtBuffer& source,
                                      TJxtBuffer& target) {
  signatures.clear();
  target.Clear();
  std::unique_ptr<TValidataSignatures> found;
  TMemBlk output{};
  const bool valid = CryptoProvider().VerifyMem(&found, AsMemBlk(source), &output, false);
  // The loop stops at the first non-zero status: with statuses 0, 5 and 7, failed is 5 and becomes
  // the error code. VCERT_E_BAD_SIGNATURE is used when no signature reports a status of its own.
  uint32_t failed = 0;
  if (found)
    for (int i = 0; i < found->Count() && failed == 0; ++i)
      failed = found->GetSignature(i)->Status();
  // A message flagged as signed counts only with at least one signature and all valid.
  if (!valid || !found || found->Count() == 0 || failed != 0) {
    // The output may already hold content, so it goes back to the library before the throw, and
    // target stays empty.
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
    // A signature without a certificate still gets its entry, with Subject, CertID and Algorithm
    // left empty.
    if (const TValidataCertificate* cert = signature.Certificate()) {
      item.Subject = CertText(cert->Subject());
      item.CertID = CertIdText(*cert);
      item.Algorithm = cert->Algorithm();
    }
    signatures.push_back(std::move(item));
  }
  target = AsBuffer(output);
}

// ---- TValidataFrameEncryptProvider

TValidataFrameEncryptProvider::~TValidataFrameEncryptProvider() {
  // The peer certificate was created over the crypto provider, so it is released while the base
  // class still holds the wrapper.
  fPeerCertificate.reset();
}

void TValidataFrameEncryptProvider::DropConnection() {
  fConnectionEstablished = false;
  fPeerCertificate.reset();
}

void TValidataFrameEncryptProvider::AcceptPeerCertificate(const TJxtBuffer& source) {
  if (source.IsEmpty())
    throw EValidataError("No server certificate in the handshake", 0,
                         "TValidataFrameEncryptProvider.ClientStep");
  auto cert = std::make_unique<TValidataCertificate>(&CryptoProvider(), AsMemBlk(source));
  // Checks the certificate for the present local time and for encryption. It is stored only
  // afterwards, so an exception here leaves fPeerCertificate as it was.
  cert->Verify(LocalNow(), std::string(), TValidataCapabilities{vcpEncryption});
  fPeerCertificate = std::move(cert);
}

void TValidataFrameEncryptProvider::ClientStep(int32_t stepNumber, const TJxtBuffer& source,
                                               TJxtBuffer& target) {
  const char* const name = "TValidataFrameEncryptProvider.ClientStep";
  if (!fClientMode)
    throw EValidataError("Invalid handshake sequence: server step expected, not client", 0, name);
  target.Clear();
  // The exchange runs as client step 0 (own certificate out), server step 0 (client's certificate
  // in, server's out), client step 1 (server's certificate in, nothing to send).
  switch (stepNumber) {
  case 0: {
    const TMemBlk& encoded = SessionCertificate().Certificate().CertEncoded;
    target =
        ProviderCopy(std::string_view(reinterpret_cast<const char*>(encoded.buf), encoded.len));
    break;
  }
  case 1:
    AcceptPeerCertificate(source);
    fConnectionEstablished = true;
    break;
  default:
    throw EValidataError(
        EValidataError::FormatMessage("Invalid handshake sequence: client step #%d is not expected",
                                      int(stepNumber)),
        0, name);
  }
}

void TValidataFrameEncryptProvider::ServerStep(int32_t stepNumber, const TJxtBuffer& source,
                                               TJxtBuffer& target) {
  const char* const name = "TValidataFrameEncryptProvider.ServerStep";
  if (fClientMode)
    throw EValidataError("Invalid handshake sequence: client step expected, not server", 0, name);
  if (stepNumber != 0)
    throw EValidataError(
        EValidataError::FormatMessage("Invalid handshake sequence: server step #%d is not expected",
                                      int(stepNumber)),
        0, name);
  target.Clear();
  // The client's certificate is accepted before the own one is prepared, and the flag is set last,
  // so a failure during a first handshake leaves the connection unestablished.
  AcceptPeerCertificate(source);
  const TMemBlk& encoded = SessionCertificate().Certificate().CertEncoded;
  target = ProviderCopy(std::string_view(reinterpret_cast<const char*>(encoded.buf), encoded.len));
  fConnectionEstablished = true;
}

void TValidataFrameEncryptProvider::Encrypt(const TJxtBuffer& source, TJxtBuffer& target) {
  if (!fConnectionEstablished || !fPeerCertificate)
    throw EValidataError("Secure connection not established", 0,
                         "TValidataFrameEncryptProvider.Encrypt");
  TMemBlk output{};
  // The peer is the sole receiver passed. The vector holds plain pointers; fPeerCertificate keeps
  // ownership.
  const std::vector<const TValidataCertificate*> receivers{fPeerCertificate.get()};
  CryptoProvider().EncryptMem(true, AsMemBlk(source), output, receivers);
  target = AsBuffer(output);
}

void TValidataFrameEncryptProvider::Decrypt(const TJxtBuffer& source, TJxtBuffer& target) {
  // Unlike Encrypt, this needs no peer certificate: the crypto provider is given nothing but the
  // message.
  if (!fConnectionEstablished)
    throw EValidataError("Secure connection not established", 0,
                         "TValidataFrameEncryptProvider.Decrypt");
  TMemBlk output{};
  CryptoProvider().DecryptMem(AsMemBlk(source), output);
  target = AsBuffer(output);
}

void TValidataFrameEncryptProvider::GetPeerCert(TConnCertInfo& target) {
  if (target.Initialized)
    return;
  // A call before the handshake marks the record without filling it; TConnCertInfo::Free must
  // reset it before a later call can.
  target.Initialized = true;
  if (fPeerCertificate)
    FillCertInfo(*fPeerCertificate, target);
}

} // namespace jxtsrl
