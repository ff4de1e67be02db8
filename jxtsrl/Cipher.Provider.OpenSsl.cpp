/*
 * Runs a TLS session over memory buffers, leaving the transport to the caller. CreateConnection
 * makes the session and ties its callbacks to two buffers: fEncrypted collects bytes for the peer,
 * fDecrypted the plain text received. Feed and Send drive the session, and HandOver passes the
 * collected bytes to the caller. The order is CreateConnection, then the handshake steps of the
 * chosen side, then Encrypt and Decrypt, which throw until fConnectionEstablished is set. Release
 * undoes all of this, and CreateConnection calls it first, so one object can serve several
 * connections in turn.
 */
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

TOpenSslSessionEncryptProvider::TOpenSslSessionEncryptProvider(const std::string& certFile,
                                                               const std::string& keyFile)
    : fCertFile(certFile), fKeyFile(keyFile) {}

TOpenSslSessionEncryptProvider::~TOpenSslSessionEncryptProvider() {
  Release();
}

// Until the handshake ends there is no negotiated version to report, so a fixed name is returned.
// The answer may change afterwards, for example when a client agrees on TLS 1.3.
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
    // The result goes to a local first: when realloc fails the old block stays valid, and
    // buffer.buf must still point to it so that it can be freed.
    char* grown = static_cast<char*>(std::realloc(buffer.buf, size ? size : 1));
    if (!grown)
      throw std::bad_alloc();
    buffer.buf = grown;
    capacity = size;
  }
}

// The target of both session callbacks. It grows the block to exactly the length needed, so the
// room reserved by Encrypt and Decrypt spares repeated reallocations.
uint32_t TOpenSslSessionEncryptProvider::Append(TJxtBuffer& buffer, uint32_t& capacity,
                                                const char* buf, uint32_t len) {
  // Written as a subtraction because the sum could wrap: with 4294967290 bytes held, 6 more would
  // add up to 0, but 6 > 5 throws here.
  if (len > UINT32_MAX - buffer.len)
    throw Exception("TLS output too large");
  const uint32_t needed = buffer.len + len;
  if (capacity < needed) {
    char* grown = static_cast<char*>(std::realloc(buffer.buf, needed));
    if (!grown)
      throw std::bad_alloc();
    buffer.buf = grown;
    capacity = needed;
  }
  std::memcpy(buffer.buf + buffer.len, buf, len);
  buffer.len = needed;
  // Reports to the session that all the bytes were taken.
  return len;
}

// Moves the block from the buffer to target, so that it has one owner at a time. Target's old
// pointer is overwritten, not freed.
void TOpenSslSessionEncryptProvider::HandOver(TJxtBuffer& buffer, uint32_t& capacity,
                                              TJxtBuffer& target) {
  if (buffer.len == 0) {
    // An allocation behind an empty result is not handed out.
    buffer.Free();
    target.Clear();
  } else {
    target = buffer;
    buffer.Clear();
  }
  // The buffer has no block now; a stale capacity would make Append skip its allocation.
  capacity = 0;
}

// Gives a block to the application. If it is still one of the provider's own buffers, that member
// has to forget it first, or a later Append or Release would touch memory the application now
// owns.
void TOpenSslSessionEncryptProvider::TakeBuffer(TJxtBuffer& providerMem,
                                                TJxtBuffer& applicationMem) {
  if (providerMem.buf && providerMem.buf == fEncrypted.buf) {
    fEncrypted.Clear();
    fEncryptedCapacity = 0;
  } else if (providerMem.buf && providerMem.buf == fDecrypted.buf) {
    fDecrypted.Clear();
    fDecryptedCapacity = 0;
  }
  applicationMem = providerMem;
  providerMem.Clear();
}

void TOpenSslSessionEncryptProvider::CreateConnection(bool clientMode) {
  // Clears the established flag and any bytes of an earlier session before the new one starts.
  Release();
  fClientMode = clientMode;
  fSSL = std::make_unique<TSslSession>(false);
  // Both callbacks capture this, so the provider must stay at the same address for as long as fSSL
  // lives.
  fSSL->OnConsume = [this](const char* buf, uint32_t len) {
    return Append(fDecrypted, fDecryptedCapacity, buf, len);
  };
  fSSL->OnDeliver = [this](const char* buf, uint32_t len) {
    return Append(fEncrypted, fEncryptedCapacity, buf, len);
  };
  if (clientMode) {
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
    // A full TLS 1.2 handshake ends with the client's second flight, which fits the two steps that
    // ServerStep accepts.
    options.MaxVersion = TLS1_2_VERSION;
    options.CertFile = fCertFile;
    options.KeyFile = fKeyFile;
    fSSL->Accept();
  }
}

// Step 0 produces the opening flight, step 1 answers the server's flight, and step 2 takes in the
// server's last bytes and returns nothing. Only the range of the number is tested, so the caller
// must keep the order.
void TOpenSslSessionEncryptProvider::ClientStep(int32_t stepNumber, const TJxtBuffer& source,
                                                TJxtBuffer& target) {
  if (!fClientMode)
    throw EInvalidOperation("Invalid handshake sequence: server step expected, not client");
  if (stepNumber < 0 || stepNumber > 2 || !fSSL)
    throw EInvalidOperation("Invalid handshake sequence: client step #" +
                            std::to_string(stepNumber) + " is not expected");
  target.Clear();
  switch (stepNumber) {
  case 0:
    // Carries no application data; the call is made to get the first handshake bytes into
    // fEncrypted.
    fSSL->Send(nullptr, 0);
    HandOver(fEncrypted, fEncryptedCapacity, target);
    break;
  case 1:
    fSSL->Feed(source.buf, source.len);
    HandOver(fEncrypted, fEncryptedCapacity, target);
    break;
  default:
    fSSL->Feed(source.buf, source.len);
    // Whatever the server's last flight left for us (nothing in TLS 1.2) stays unsent.
    fEncrypted.Free();
    fEncryptedCapacity = 0;
    // Throwing before the flag is set keeps Encrypt and Decrypt closed after an incomplete
    // handshake.
    if (!fSSL->HandshakeFinished())
      throw EOpenSslSessionError("TLS handshake not completed by the server");
    fConnectionEstablished = true;
    break;
  }
}

// Each step feeds one client flight and returns the reply. Step 0 takes the client's opening
// flight and step 1 its second.
void TOpenSslSessionEncryptProvider::ServerStep(int32_t stepNumber, const TJxtBuffer& source,
                                                TJxtBuffer& target) {
  if (fClientMode)
    throw EInvalidOperation("Invalid handshake sequence: client step expected, not server");
  if (stepNumber < 0 || stepNumber > 1 || !fSSL)
    throw EInvalidOperation("Invalid handshake sequence: server step #" +
                            std::to_string(stepNumber) + " is not expected");
  target.Clear();
  fSSL->Feed(source.buf, source.len);
  HandOver(fEncrypted, fEncryptedCapacity, target);
  // An unfinished handshake does not throw here: the flag stays false, and Encrypt and Decrypt
  // refuse to work.
  if (stepNumber == 1)
    fConnectionEstablished = fSSL->HandshakeFinished();
}

void TOpenSslSessionEncryptProvider::Encrypt(const TJxtBuffer& source, TJxtBuffer& target) {
  if (!fConnectionEstablished)
    throw EInvalidOperation("TLS connection not established");
  target.Clear();
  // Room for the data and its record overhead, added in 64 bits so that it cannot wrap: 1024 bytes
  // give 1024 + 2 + 100 = 1126. This is an estimate, as Append still grows the buffer when needed.
  const uint64_t size = uint64_t(source.len) + source.len / 512 + 100;
  if (size > UINT32_MAX)
    throw Exception("TLS input too large");
  Reserve(fEncrypted, fEncryptedCapacity, uint32_t(size));
  // Bytes left by a call that threw before HandOver must not come out ahead of this call's output.
  fEncrypted.len = 0;
  fSSL->Send(source.buf, source.len);
  HandOver(fEncrypted, fEncryptedCapacity, target);
}

void TOpenSslSessionEncryptProvider::Decrypt(const TJxtBuffer& source, TJxtBuffer& target) {
  if (!fConnectionEstablished)
    throw EInvalidOperation("TLS connection not established");
  target.Clear();
  const uint64_t size = uint64_t(source.len) + source.len / 512 + 100;
  if (size > UINT32_MAX)
    throw Exception("TLS input too large");
  Reserve(fDecrypted, fDecryptedCapacity, uint32_t(size));
  fDecrypted.len = 0;
  fSSL->Feed(source.buf, source.len);
  // If Feed produced no plain text, the reserved block is freed and target stays empty, which is
  // not an error.
  HandOver(fDecrypted, fDecryptedCapacity, target);
}

// Needs a live fSSL, which GetSelfCert and GetPeerCert check before calling. The version and
// cipher in the texts come from the session, the rest from the certificate.
void TOpenSslSessionEncryptProvider::FillCertInfo(TSslCertificate* cert, TConnCertInfo& target) {
  const std::string algorithm = fSSL->Algorithm();
  const std::string cipher = fSSL->CipherName();
  target.CertType = cctOpenSSL;
  target.Owner.Subject = cert->Subject();
  target.Owner.OrganizationName = cert->SubjectPart("O");
  target.Owner.SurName = cert->SubjectPart("CN");
  // Tests the first four characters, in upper case only: "TESTLAB" gets the prefix, "Test" does
  // not. A shorter or empty name simply compares unequal.
  const std::string prefix =
      target.Owner.OrganizationName.compare(0, 4, "TEST") == 0 ? "TEST " : "";
  target.Owner.Description = Describe(prefix + "UlsoBridge Server (", algorithm, cipher);
  target.Issuer.Subject = cert->Issuer();
  target.Issuer.OrganizationName = cert->IssuerPart("O");
  target.Issuer.SurName = cert->IssuerPart("CN");
  target.Algorithm = algorithm;
  target.CertID = "serial: \"" + cert->SerialNumber() + "\"";
  target.ValidFrom = target.PrivateValidFrom = UnixToDateTime(cert->NotBefore());
  target.ValidTo = target.PrivateValidTo = UnixToDateTime(cert->NotAfter());
  const double now = NowDateTime();
  // Both ends of the period count as valid, judged by this machine's clock.
  target.CertExpired = (now < target.ValidFrom || now > target.ValidTo) ? 1 : 0;
  target.CertRevoked = 0;
  target.CertEncoded.AllocFrom(cert->Der());
}

// Describes a side that has no certificate, so that callers still get a filled record. The names
// are fixed texts; only the algorithm and cipher come from the session.
void TOpenSslSessionEncryptProvider::FillAnonymous(TConnCertInfo& target) {
  using namespace std::chrono;
  const std::string algorithm = fSSL->Algorithm();
  const std::string cipher = fSSL->CipherName();
  target.CertType = cctOpenSSL;
  target.Owner.SurName = "OpenSSL Client";
  target.Owner.OrganizationName.clear();
  target.Owner.Subject = "C=RU, ST=RU, L=Olvask, CN=OpenSSL Client";
  target.Owner.Description = Describe("Anonymous OpenSSL client certificate (", algorithm, cipher);
  target.Issuer.Subject = "C=RU, ST=RU, L=Olvask, O=Vorn";
  target.Issuer.OrganizationName = "Vorn";
  target.Issuer.SurName.clear();
  target.Issuer.Description = "Self signed OpenSSL issuer certificate";
  target.Algorithm = algorithm;
  target.CertID = "serial:<none>";
  const year_month_day today{floor<days>(system_clock::now())};
  const year_month_day first = today.year() / today.month() / 1;
  // The period runs from the first of the current month, in UTC, for a year: on 15 March 2024 it
  // is 1 March 2024 to 1 March 2025. Starting on day 1 means that adding months cannot give a date
  // that does not exist.
  const year_month_day last = first + months(12);
  target.ValidFrom = target.PrivateValidFrom =
      UnixToDateTime(duration_cast<seconds>(sys_days(first).time_since_epoch()).count());
  target.ValidTo = target.PrivateValidTo =
      UnixToDateTime(duration_cast<seconds>(sys_days(last).time_since_epoch()).count());
  target.CertExpired = target.CertRevoked = 0;
  target.CertEncoded.Clear();
}

void TOpenSslSessionEncryptProvider::GetSelfCert(TConnCertInfo& target) {
  // A record is filled once: after a new connection the caller must pass one whose Initialized is
  // false to get fresh data. Without a session the record is left untouched and can be filled
  // later.
  if (target.Initialized || !fSSL)
    return;
  if (TSslCertificate* cert = fSSL->GetSelfCert())
    FillCertInfo(cert, target);
  else
    FillAnonymous(target);
  target.Initialized = true;
}

void TOpenSslSessionEncryptProvider::GetPeerCert(TConnCertInfo& target) {
  if (target.Initialized || !fSSL)
    return;
  // Null means that the peer presented no certificate, as a TLS client may do.
  if (TSslCertificate* cert = fSSL->GetPeerCert())
    FillCertInfo(cert, target);
  else
    FillAnonymous(target);
  target.Initialized = true;
}

void TOpenSslSessionEncryptProvider::DropConnection() {
  Release();
}

// The session goes first because its callbacks write into the two buffers. The capacities are
// reset with them, so that the next Append allocates again.
void TOpenSslSessionEncryptProvider::Release() {
  fConnectionEstablished = false;
  fSSL.reset();
  fEncrypted.Free();
  fDecrypted.Free();
  fEncryptedCapacity = fDecryptedCapacity = 0;
}

// Names only TLS 1.2, in either spelling, in line with the version limits CreateConnection sets
// for the server side.
bool TOpenSslSessionEncryptProvider::ServerSupports(const std::string& version) {
  return SameText(version, "TLS 1.2") || SameText(version, "TLSv1.2");
}

bool TOpenSslSessionEncryptProvider::HandleError(const std::exception& reason,
                                                 std::string& errorMsg, std::string& details) {
  const auto* error = dynamic_cast<const EOpenSslError*>(&reason);
  // For an exception of another kind both texts stay as they were, and the caller can offer it to
  // the next factory.
  if (!error)
    return false;
  errorMsg = error->what();
  details = std::string(error->what()) + " [" + error->ClassName() + "]";
  return true;
}

} // namespace jxtsrl
