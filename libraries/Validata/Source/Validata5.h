/*
 * Declares a provider that plugs into the TValidataCryptoProvider interface by overriding its
 * operations, nearly all in pairs: one form takes file paths, the other takes TMemBlk blocks.
 * Queries, hashing and certificate import are public, while the signing, encryption, decryption
 * and verification steps are protected and so are reached through the base class. Operations that
 * verify return a uint32_t status beside their TVerifyResult; the other protected ones return
 * nothing.
 */
#pragma once
// The provider over the version-5 functions of the Validata library.

#include "libraries/Validata/Source/Validata.h"

namespace Validata {

// Adds no data members, so whatever state an operation uses comes from the base class.
class TValidataCryptoProviderV5 : public TValidataCryptoProvider {
 public:
  TValidataCryptoProviderV5() = default;

  // The receivers argument is optional: with the default null the caller gets only the yes or no
  // answer.
  bool IsEncryptedFile(const std::string& input,
                       TValidataCertificates* receivers = nullptr) override;
  bool IsEncryptedMem(const TMemBlk& input, TValidataCertificates* receivers = nullptr) override;
  bool IsSignedFile(const std::string& input) override;
  bool IsSignedMem(const TMemBlk& input) override;
  void HashFile(const std::string& input, TMemBlk& output) override;
  void HashMem(const TMemBlk& input, TMemBlk& output) override;
  using TValidataCryptoProvider::AddCertificate;
  // Declaring this overload would hide the base class's other AddCertificate overloads; the
  // using-declaration before it keeps them callable on this type.
  void AddCertificate(const TMemBlk& der) override;

 protected:
  void DoSignFile(const TSignParams& params, const std::string& input, const std::string& output,
                  bool detached, const std::string& existingSignature) override;
  // The existing signature is a pointer here and so can be null, whereas the file form takes a
  // string reference and can express absence only by its content.
  void DoSignMem(const TSignParams& params, const TMemBlk& input, TMemBlk& output, bool detached,
                 const TMemBlk* existingSignature) override;
  void DoEncryptFile(const TEncryptParams& params, const std::string& input,
                     const std::string& output) override;
  void DoEncryptMem(const TEncryptParams& params, const TMemBlk& input, TMemBlk& output) override;
  void DoSignAndEncryptFile(const TSignParams& sign, const TEncryptParams& encrypt,
                            const std::string& input, const std::string& output) override;
  void DoSignAndEncryptMem(const TSignParams& sign, const TEncryptParams& encrypt,
                           const TMemBlk& input, TMemBlk& output) override;
  void DoDecryptFile(const TDecryptParams& params, const std::string& input,
                     const std::string& output, TDecryptResult& result) override;
  void DoDecryptMem(const TDecryptParams& params, const TMemBlk& input, TMemBlk& output,
                    TDecryptResult& result) override;
  uint32_t DoVerifyFile(const TVerifyParams& params, const std::string& input,
                        const std::string& detachedData, const std::string& output,
                        TVerifyResult& result) override;
  // Both detachedData and output are pointers, unlike the output references of the other memory
  // operations, so either can be left out.
  uint32_t DoVerifyMem(const TVerifyParams& params, const TMemBlk& input,
                       const TMemBlk* detachedData, TMemBlk* output,
                       TVerifyResult& result) override;
  // Two results come back: sender belongs to the decryption step and result to the verification
  // step.
  uint32_t DoDecryptAndVerifyFile(const TDecryptParams& decrypt, const TVerifyParams& verify,
                                  const std::string& input, const std::string& output,
                                  TDecryptResult& sender, TVerifyResult& result) override;
  uint32_t DoDecryptAndVerifyMem(const TDecryptParams& decrypt, const TVerifyParams& verify,
                                 const TMemBlk& input, TMemBlk& output, TDecryptResult& sender,
                                 TVerifyResult& result) override;
  uint32_t DoVerifyAndSignFile(const TVerifyParams& verify, const TSignParams& sign,
                               const std::string& input, const std::string& output, bool detached,
                               TVerifyResult& result) override;
  uint32_t DoVerifyAndSignMem(const TVerifyParams& verify, const TSignParams& sign,
                              const TMemBlk& input, TMemBlk& output, bool detached,
                              TVerifyResult& result) override;
};

} // namespace Validata
