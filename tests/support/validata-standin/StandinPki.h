#pragma once
// Test fixtures for the stand-in Validata provider: a certificate authority that issues
// certificates with chosen subjects, dates, key usages and extended key usages; key stores in
// the stand-in's format (PEM files: the personal store holds own certificates each followed by
// its key, optionally encrypted with a PIN; the local store holds other certificates and
// revocation lists); a temporary HOME with its ".Validata/zpki.ini"; and the variant folders.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace StandinPki {

// Folder of a stand-in build variant: "full", "v6only", "v5only", "noauth", "crsrv",
// "nochannel", "v6broken", "nofind". Each holds lib/amd64/libzpki1.so and libpki1.dll.
std::string VariantFolder(const std::string& variant);

enum TKeyKind { kP256, kP384, kRsa };

// Bits as in the provider's key-usage set (KEYUSAGE_DIGITAL_SIGNATURE = bit 0, ...).
constexpr uint32_t kuDigitalSignature = 1u << 0;
constexpr uint32_t kuKeyEncipherment = 1u << 2;
constexpr uint32_t kuDataEncipherment = 1u << 3;
constexpr uint32_t kuKeyAgreement = 1u << 4;

struct TIssueOptions {
  std::string Subject = "CN=User"; // "INN=7701234567,SNILS=...,CN=Ivan,O=Firm"
  TKeyKind Key = kP256;
  int64_t NotBefore = 0;        // Unix seconds; 0: one day ago
  int64_t NotAfter = 0;         // 0: in ten years
  int64_t PrivateNotBefore = 0; // with PrivateNotAfter: a private-key usage period
  int64_t PrivateNotAfter = 0;
  uint32_t KeyUsage = kuDigitalSignature | kuKeyAgreement;
  std::vector<std::string> ExtKeyUsages;
  long Serial = 0; // 0: the next number
};

class TTestCert {
 public:
  struct TState;
  explicit TTestCert(std::shared_ptr<TState> state) : fState(std::move(state)) {}
  std::string CertPem() const;
  std::string CertDer() const;
  // The private key in PEM, encrypted with `pin` unless it is empty.
  std::string KeyPem(const std::string& pin = std::string()) const;
  std::string SerialHex() const;
  std::shared_ptr<TState> State() const { return fState; }

 private:
  std::shared_ptr<TState> fState;
};

class TTestCa {
 public:
  explicit TTestCa(const std::string& subject = "CN=Test CA,O=Test");
  TTestCert Issue(const TIssueOptions& options) const;
  std::string CertPem() const { return fCert.CertPem(); }
  // A revocation list of this authority naming the given certificates.
  std::string CrlPem(const std::vector<TTestCert>& revoked) const;

 private:
  TTestCert fCert;
  mutable long fNextSerial = 100;
};

// Writes "<folder>/local.pse" (own certificates with their keys) and "<folder>/local.gdbm"
// (the given PEM text: authorities, peers, revocation lists).
void WriteStore(const std::string& folder, const std::vector<TTestCert>& own,
                const std::string& localPem, const std::string& pin = std::string());

// A temporary folder made HOME for the test's lifetime (the previous HOME comes back).
class TTempHome {
 public:
  TTempHome();
  ~TTempHome();
  TTempHome(const TTempHome&) = delete;
  TTempHome& operator=(const TTempHome&) = delete;
  const std::string& Path() const { return fPath; }
  // Writes "~/.Validata/zpki.ini".
  void WriteZpkiIni(const std::string& text) const;
  std::string ZpkiIni() const { return fPath + "/.Validata/zpki.ini"; }
  // A new empty folder under the temporary HOME.
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string fPath;
  std::string fOldHome;
  bool fHadHome = false;
};

std::string ReadText(const std::string& fileName);
void WriteText(const std::string& fileName, const std::string& text);

} // namespace StandinPki
