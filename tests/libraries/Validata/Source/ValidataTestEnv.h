#pragma once
// Shared set-up of the binding tests: the binding pointed at a stand-in variant folder, a
// temporary HOME, a certificate authority, and key stores for test users.

#include "libraries/Validata/Source/Validata.h"
#include "tests/support/validata-standin/StandinPki.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace ValidataTest {

// Pins the local time zone to three hours east of UTC for the test's lifetime.
class TFixedZone {
 public:
  TFixedZone() {
    if (const char* zone = std::getenv("TZ")) {
      fOld = zone;
      fHad = true;
    }
    setenv("TZ", "<+03>-3", 1);
    tzset();
  }
  ~TFixedZone() {
    if (fHad)
      setenv("TZ", fOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string fOld;
  bool fHad = false;
};

class TStandinEnv {
 public:
  explicit TStandinEnv(const std::string& variant = "full") { UseVariant(variant); }
  ~TStandinEnv() { Validata::SetVcertInstallFolderForTesting(std::string()); }

  void UseVariant(const std::string& variant) {
    Validata::SetVcertInstallFolderForTesting(StandinPki::VariantFolder(variant));
  }

  StandinPki::TTestCert Issue(const std::string& subject,
                              uint32_t keyUsage = StandinPki::kuDigitalSignature |
                                                  StandinPki::kuKeyAgreement,
                              StandinPki::TKeyKind key = StandinPki::kP256) {
    StandinPki::TIssueOptions options;
    options.Subject = subject;
    options.KeyUsage = keyUsage;
    options.Key = key;
    return Ca.Issue(options);
  }

  // A key store folder holding `own` and trusting the authority (plus `others`).
  std::string Store(const std::string& name, const std::vector<StandinPki::TTestCert>& own,
                    const std::string& others = std::string(), const std::string& pin = {}) {
    std::string folder = Home.MakeFolder(name);
    StandinPki::WriteStore(folder, own, Ca.CertPem() + others, pin);
    return folder;
  }

  std::unique_ptr<Validata::TValidataCryptoProvider>
  Open(const std::string& folder, Validata::TValidataCapabilities capabilities = {},
       Validata::TValidataProviderClass providerClass = Validata::vpcDefault) {
    return Validata::TValidataCryptoProvider::CreateLocalEx(
        Validata::pkiValidata, folder, std::string(), 0, {}, capabilities, providerClass);
  }

  StandinPki::TTempHome Home;
  StandinPki::TTestCa Ca;
};

inline TMemBlk Block(const std::string& bytes) {
  TMemBlk block{};
  Validata::CreateFrom(block, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return block;
}

inline std::string Bytes(const TMemBlk& block) {
  return std::string(reinterpret_cast<const char*>(block.buf), block.len);
}

// Runs `action` and returns the EValidataError it raises (fails the test when none).
template <class F> Validata::EValidataError Raised(F&& action) {
  try {
    action();
  } catch (const Validata::EValidataError& error) {
    return error;
  }
  ADD_FAILURE() << "no EValidataError";
  return Validata::EValidataError("", 0, "");
}

} // namespace ValidataTest
