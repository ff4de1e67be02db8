#include "jxtsrl/Cipher.Provider.OpenSsl.h"

#include <openssl/tls1.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace jxtsrl {

namespace {

// "<head><algorithm>: <cipher>)", the form of the certificate descriptions.
std::string Describe(const std::string& head, const std::string& algorithm,
                     const std::string& cipher) {
  return head + algorithm + ": " + cipher + ")";
}

double NowDateTime() {
  using namespace std::chrono;
  return UnixToDateTime(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

TOpenSslSessionEncryptProvider::TOpenSslSessionEncryptProvider(const std::string& CertFile,
                                                               const std::string& KeyFile)
    : fCertFile(CertFile), fKeyFile(KeyFile) {}

TOpenSslSessionEncryptProvider::~TOpenSslSessionEncryptProvider() {
  Release();
}

std::string TOpenSslSessionEncryptProvider::Algorithm() {
  if (fSSL && fSSL->HandshakeFinished())
    return fSSL->Algorithm();
  return "TLSv1.2";
}

std::string TOpenSslSessionEncryptProvider::Subject() {
  if (!fSSL)
    return {};
  TSslCertificate* cert = fSSL->GetSelfCert();
  return cert ? cert->Subject() : std::string();
}

void TOpenSslSessionEncryptProvider::Reserve(TJxtBuffer& buffer, uint32_t& capacity,
                                             uint32_t size) {
  if (capacity < size) {
    char* grown = static_cast<char*>(std::realloc(buffer.buf, size ? size : 1));
    if (!grown)
      throw std::bad_alloc();
    buffer.buf = grown;
    capacity = size;
  }
}

uint32_t TOpenSslSessionEncryptProvider::Append(TJxtBuffer& buffer, uint32_t& capacity,
                                                const char* Buf, uint32_t Len) {
  if (Len > UINT32_MAX - buffer.len)
    throw Exception("TLS output too large");
  const uint32_t needed = buffer.len + Len;
  if (capacity < needed) {
    char* grown = static_cast<char*>(std::realloc(buffer.buf, needed));
    if (!grown)
      throw std::bad_alloc();
    buffer.buf = grown;
    capacity = needed;
  }
  std::memcpy(buffer.buf + buffer.len, Buf, Len);
  buffer.len = needed;
  return Len;
}

void TOpenSslSessionEncryptProvider::HandOver(TJxtBuffer& buffer, uint32_t& capacity,
                                              TJxtBuffer& Target) {
  if (buffer.len == 0) {
    // An allocation behind an empty result is not handed out.
    buffer.Free();
    Target.Clear();
  } else {
    Target = buffer;
    buffer.Clear();
  }
  capacity = 0;
}

void TOpenSslSessionEncryptProvider::TakeBuffer(TJxtBuffer& ProviderMem,
                                                TJxtBuffer& ApplicationMem) {
  if (ProviderMem.buf && ProviderMem.buf == fEncrypted.buf) {
    fEncrypted.Clear();
    fEncryptedCapacity = 0;
  } else if (ProviderMem.buf && ProviderMem.buf == fDecrypted.buf) {
    fDecrypted.Clear();
    fDecryptedCapacity = 0;
  }
  ApplicationMem = ProviderMem;
  ProviderMem.Clear();
}

void TOpenSslSessionEncryptProvider::CreateConnection(bool ClientMode) {
  Release();
  fClientMode = ClientMode;
  fSSL = std::make_unique<TSslSession>(false);
  fSSL->OnConsume = [this](const char* Buf, uint32_t Len) {
    return Append(fDecrypted, fDecryptedCapacity, Buf, Len);
  };
  fSSL->OnDeliver = [this](const char* Buf, uint32_t Len) {
    return Append(fEncrypted, fEncryptedCapacity, Buf, Len);
  };
  if (ClientMode) {
    TSslOptions& options = fSSL->ClientOptions();
    // TLS 1.3 is taken where the server offers it.
    options.MinVersion = TLS1_2_VERSION;
    options.MaxVersion = TLS1_3_VERSION;
    options.VerifyPeer = true;
    options.CAFile = fCAFile;
    options.HostName = fPeerHost;
    fSSL->Connect();
  } else {
    TSslOptions& options = fSSL->ServerOptions();
    options.MinVersion = TLS1_2_VERSION;
    options.MaxVersion = TLS1_2_VERSION;
    options.CertFile = fCertFile;
    options.KeyFile = fKeyFile;
    fSSL->Accept();
  }
}

void TOpenSslSessionEncryptProvider::ClientStep(int32_t StepNumber, const TJxtBuffer& Source,
                                                TJxtBuffer& Target) {
  if (!fClientMode)
    throw EInvalidOperation("Invalid handshake sequence: server step expected, not client");
  if (StepNumber < 0 || StepNumber > 2 || !fSSL)
    throw EInvalidOperation("Invalid handshake sequence: client step #" +
                            std::to_string(StepNumber) + " is not expected");
  Target.Clear();
  switch (StepNumber) {
  case 0:
    fSSL->Send(nullptr, 0);
    HandOver(fEncrypted, fEncryptedCapacity, Target);
    break;
  case 1:
    fSSL->Feed(Source.buf, Source.len);
    HandOver(fEncrypted, fEncryptedCapacity, Target);
    break;
  default:
    fSSL->Feed(Source.buf, Source.len);
    // Whatever the server's last flight left for us (nothing in TLS 1.2) stays unsent.
    fEncrypted.Free();
    fEncryptedCapacity = 0;
    if (!fSSL->HandshakeFinished())
      throw EOpenSslSessionError("TLS handshake not completed by the server");
    fConnectionEstablished = true;
    break;
  }
}

void TOpenSslSessionEncryptProvider::ServerStep(int32_t StepNumber, const TJxtBuffer& Source,
                                                TJxtBuffer& Target) {
  if (fClientMode)
    throw EInvalidOperation("Invalid handshake sequence: client step expected, not server");
  if (StepNumber < 0 || StepNumber > 1 || !fSSL)
    throw EInvalidOperation("Invalid handshake sequence: server step #" +
                            std::to_string(StepNumber) + " is not expected");
  Target.Clear();
  fSSL->Feed(Source.buf, Source.len);
  HandOver(fEncrypted, fEncryptedCapacity, Target);
  if (StepNumber == 1)
    fConnectionEstablished = fSSL->HandshakeFinished();
}

void TOpenSslSessionEncryptProvider::Encrypt(const TJxtBuffer& Source, TJxtBuffer& Target) {
  if (!fConnectionEstablished)
    throw EInvalidOperation("TLS connection not established");
  Target.Clear();
  const uint64_t size = uint64_t(Source.len) + Source.len / 512 + 100;
  if (size > UINT32_MAX)
    throw Exception("TLS input too large");
  Reserve(fEncrypted, fEncryptedCapacity, uint32_t(size));
  fEncrypted.len = 0;
  fSSL->Send(Source.buf, Source.len);
  HandOver(fEncrypted, fEncryptedCapacity, Target);
}

void TOpenSslSessionEncryptProvider::Decrypt(const TJxtBuffer& Source, TJxtBuffer& Target) {
  if (!fConnectionEstablished)
    throw EInvalidOperation("TLS connection not established");
  Target.Clear();
  const uint64_t size = uint64_t(Source.len) + Source.len / 512 + 100;
  if (size > UINT32_MAX)
    throw Exception("TLS input too large");
  Reserve(fDecrypted, fDecryptedCapacity, uint32_t(size));
  fDecrypted.len = 0;
  fSSL->Feed(Source.buf, Source.len);
  HandOver(fDecrypted, fDecryptedCapacity, Target);
}

void TOpenSslSessionEncryptProvider::FillCertInfo(TSslCertificate* cert, TConnCertInfo& Target) {
  const std::string algorithm = fSSL->Algorithm();
  const std::string cipher = fSSL->CipherName();
  Target.CertType = cctOpenSSL;
  Target.Owner.Subject = cert->Subject();
  Target.Owner.OrganizationName = cert->SubjectPart("O");
  Target.Owner.SurName = cert->SubjectPart("CN");
  const std::string prefix =
      Target.Owner.OrganizationName.compare(0, 4, "TEST") == 0 ? "TEST " : "";
  Target.Owner.Description = Describe(prefix + "UlsoBridge Server (", algorithm, cipher);
  Target.Issuer.Subject = cert->Issuer();
  Target.Issuer.OrganizationName = cert->IssuerPart("O");
  Target.Issuer.SurName = cert->IssuerPart("CN");
  Target.Algorithm = algorithm;
  Target.CertID = "serial: \"" + cert->SerialNumber() + "\"";
  Target.ValidFrom = Target.PrivateValidFrom = UnixToDateTime(cert->NotBefore());
  Target.ValidTo = Target.PrivateValidTo = UnixToDateTime(cert->NotAfter());
  const double now = NowDateTime();
  Target.CertExpired = (now < Target.ValidFrom || now > Target.ValidTo) ? 1 : 0;
  Target.CertRevoked = 0;
  Target.CertEncoded.AllocFrom(cert->Der());
}

void TOpenSslSessionEncryptProvider::FillAnonymous(TConnCertInfo& Target) {
  using namespace std::chrono;
  const std::string algorithm = fSSL->Algorithm();
  const std::string cipher = fSSL->CipherName();
  Target.CertType = cctOpenSSL;
  Target.Owner.SurName = "OpenSSL Client";
  Target.Owner.OrganizationName.clear();
  Target.Owner.Subject = "C=RU, ST=RU, L=Olvask, CN=OpenSSL Client";
  Target.Owner.Description = Describe("Anonymous OpenSSL client certificate (", algorithm, cipher);
  Target.Issuer.Subject = "C=RU, ST=RU, L=Olvask, O=Vorn";
  Target.Issuer.OrganizationName = "Vorn";
  Target.Issuer.SurName.clear();
  Target.Issuer.Description = "Self signed OpenSSL issuer certificate";
  Target.Algorithm = algorithm;
  Target.CertID = "serial:<none>";
  const year_month_day today{floor<days>(system_clock::now())};
  const year_month_day first = today.year() / today.month() / 1;
  const year_month_day last = first + months(12);
  Target.ValidFrom = Target.PrivateValidFrom =
      UnixToDateTime(duration_cast<seconds>(sys_days(first).time_since_epoch()).count());
  Target.ValidTo = Target.PrivateValidTo =
      UnixToDateTime(duration_cast<seconds>(sys_days(last).time_since_epoch()).count());
  Target.CertExpired = Target.CertRevoked = 0;
  Target.CertEncoded.Clear();
}

void TOpenSslSessionEncryptProvider::GetSelfCert(TConnCertInfo& Target) {
  if (Target.Initialized || !fSSL)
    return;
  if (TSslCertificate* cert = fSSL->GetSelfCert())
    FillCertInfo(cert, Target);
  else
    FillAnonymous(Target);
  Target.Initialized = true;
}

void TOpenSslSessionEncryptProvider::GetPeerCert(TConnCertInfo& Target) {
  if (Target.Initialized || !fSSL)
    return;
  if (TSslCertificate* cert = fSSL->GetPeerCert())
    FillCertInfo(cert, Target);
  else
    FillAnonymous(Target);
  Target.Initialized = true;
}

void TOpenSslSessionEncryptProvider::DropConnection() {
  Release();
}

void TOpenSslSessionEncryptProvider::Release() {
  fConnectionEstablished = false;
  fSSL.reset();
  fEncrypted.Free();
  fDecrypted.Free();
  fEncryptedCapacity = fDecryptedCapacity = 0;
}

bool TOpenSslSessionEncryptProvider::ServerSupports(const std::string& Version) {
  return SameText(Version, "TLS 1.2") || SameText(Version, "TLSv1.2");
}

bool TOpenSslSessionEncryptProvider::HandleError(const std::exception& Reason,
                                                 std::string& ErrorMsg, std::string& Details) {
  const auto* error = dynamic_cast<const EOpenSslError*>(&Reason);
  if (!error)
    return false;
  ErrorMsg = error->what();
  Details = std::string(error->what()) + " [" + error->ClassName() + "]";
  return true;
}

} // namespace jxtsrl
