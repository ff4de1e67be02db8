/*
 * Each operation here turns C++ arguments into one main call through the function table returned
 * by Api(), always with the shared Context(), and hands the resulting status to Check or
 * CheckVerify together with the name of the library function. Sign, encrypt, decrypt and hash
 * methods return nothing and leave the status to Check, while methods that verify return what
 * CheckVerify makes of it. The Is... queries first pick out the statuses that mean a plain "no"
 * and pass only the rest to Check. Information results are zeroed before the call and released
 * through the matching free function after a successful one.
 */
#include "libraries/Validata/Source/Validata5.h"

#include "libraries/Validata/Source/Vcerterr.h"

#include <cstring>
#include <vector>

namespace Validata {

namespace {
// Maps an empty string to a null pointer, so an omitted optional path reaches the C interface as
// null and not as "". The pointer belongs to the caller's string and is valid only while that
// string lives unchanged, so it must not be stored.
const char* OrNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}

// Clears every byte, padding included, so the library never sees indeterminate fields. T must be a
// plain C structure: memset would overwrite the state of a member with a constructor, such as
// std::string.
template <class T> T Zeroed() {
  T value;
  std::memset(static_cast<void*>(&value), 0, sizeof(T));
  return value;
}
} // namespace

void TValidataCryptoProviderV5::DoSignFile(const TSignParams& params, const std::string& input,
                                           const std::string& output, bool detached,
                                           const std::string& existingSignature) {
  if (!existingSignature.empty()) {
    // The existing signature must be readable before another is added to it.
    TSignedInfoResult info = Zeroed<TSignedInfoResult>();
    // Only the status matters here; the contents of info are never read. The probe comes before
    // fSignFile so that its failure is reported under its own function name.
    Check(Api().fSignedInfoFile(Context(), existingSignature.c_str(), &info),
          "VCERT_SignedInfoFile");
    Api().fFreeSignedInfoResult(Context(), &info);
  }
  // An empty existingSignature goes in as null, which matches the skipped probe above. The bool is
  // spelled out as 1 or 0 for the C parameter.
  Check(Api().fSignFile(Context(), &params, input.c_str(), output.c_str(), detached ? 1 : 0,
                        OrNull(existingSignature)),
        "VCERT_SignFile");
}

void TValidataCryptoProviderV5::DoSignMem(const TSignParams& params, const TMemBlk& input,
                                          TMemBlk& output, bool detached,
                                          const TMemBlk* existingSignature) {
  // A null pointer and a block with len 0 are folded into one case, "no existing signature". With
  // len 0 the probe is skipped and fSignMem gets null; with len 120 the same block goes to both
  // calls.
  const TMemBlk* existing =
      existingSignature && existingSignature->len ? existingSignature : nullptr;
  if (existing) {
    TSignedInfoResult info = Zeroed<TSignedInfoResult>();
    Check(Api().fSignedInfoMem(Context(), existing, &info), "VCERT_SignedInfoMem");
    Api().fFreeSignedInfoResult(Context(), &info);
  }
  Check(Api().fSignMem(Context(), &params, &input, &output, detached ? 1 : 0, existing),
        "VCERT_SignMem");
}

void TValidataCryptoProviderV5::DoEncryptFile(const TEncryptParams& params,
                                              const std::string& input, const std::string& output) {
  Check(Api().fEncryptFile(Context(), &params, input.c_str(), output.c_str()), "VCERT_EncryptFile");
}

void TValidataCryptoProviderV5::DoEncryptMem(const TEncryptParams& params, const TMemBlk& input,
                                             TMemBlk& output) {
  Check(Api().fEncryptMem(Context(), &params, &input, &output), "VCERT_EncryptMem");
}

void TValidataCryptoProviderV5::DoSignAndEncryptFile(const TSignParams& sign,
                                                     const TEncryptParams& encrypt,
                                                     const std::string& input,
                                                     const std::string& output) {
  Check(Api().fSignAndEncryptFile(Context(), &sign, &encrypt, input.c_str(), output.c_str()),
        "VCERT_SignAndEncryptFile");
}

void TValidataCryptoProviderV5::DoSignAndEncryptMem(const TSignParams& sign,
                                                    const TEncryptParams& encrypt,
                                                    const TMemBlk& input, TMemBlk& output) {
  Check(Api().fSignAndEncryptMem(Context(), &sign, &encrypt, &input, &output),
        "VCERT_SignAndEncryptMem");
}

void TValidataCryptoProviderV5::DoDecryptFile(const TDecryptParams& params,
                                              const std::string& input, const std::string& output,
                                              TDecryptResult& result) {
  Check(Api().fDecryptFile(Context(), &params, input.c_str(), output.c_str(), &result),
        "VCERT_DecryptFile");
}

void TValidataCryptoProviderV5::DoDecryptMem(const TDecryptParams& params, const TMemBlk& input,
                                             TMemBlk& output, TDecryptResult& result) {
  Check(Api().fDecryptMem(Context(), &params, &input, &output, &result), "VCERT_DecryptMem");
}

// Both detachedData and output are optional: an empty string for either becomes null in the call.
// The input path is passed as it is, even when empty.
uint32_t TValidataCryptoProviderV5::DoVerifyFile(const TVerifyParams& params,
                                                 const std::string& input,
                                                 const std::string& detachedData,
                                                 const std::string& output, TVerifyResult& result) {
  return CheckVerify(Api().fVerifyFile(Context(), &params, input.c_str(), OrNull(detachedData),
                                       OrNull(output), &result),
                     "VCERT_VerifyFile");
}

// Unlike DoSignMem, this passes the optional pointers on unchanged, so a detachedData block with
// len 0 stays distinct from a null one.
uint32_t TValidataCryptoProviderV5::DoVerifyMem(const TVerifyParams& params, const TMemBlk& input,
                                                const TMemBlk* detachedData, TMemBlk* output,
                                                TVerifyResult& result) {
  return CheckVerify(Api().fVerifyMem(Context(), &params, &input, detachedData, output, &result),
                     "VCERT_VerifyMem");
}

// Decryption and verification happen in one library call, so a single status covers both steps.
// That call receives sender for the decryption details and result for the verification details.
uint32_t TValidataCryptoProviderV5::DoDecryptAndVerifyFile(
    const TDecryptParams& decrypt, const TVerifyParams& verify, const std::string& input,
    const std::string& output, TDecryptResult& sender, TVerifyResult& result) {
  return CheckVerify(Api().fDecryptAndVerifyFile(Context(), &decrypt, &verify, input.c_str(),
                                                 output.c_str(), &sender, &result),
                     "VCERT_DecryptAndVerifyFile");
}

uint32_t TValidataCryptoProviderV5::DoDecryptAndVerifyMem(const TDecryptParams& decrypt,
                                                          const TVerifyParams& verify,
                                                          const TMemBlk& input, TMemBlk& output,
                                                          TDecryptResult& sender,
                                                          TVerifyResult& result) {
  return CheckVerify(
      Api().fDecryptAndVerifyMem(Context(), &decrypt, &verify, &input, &output, &sender, &result),
      "VCERT_DecryptAndVerifyMem");
}

// The incoming message is verified and the new signature made in one call. The returned value
// comes from CheckVerify, as for a plain verification, so callers must look at it as well as at
// result.
uint32_t TValidataCryptoProviderV5::DoVerifyAndSignFile(const TVerifyParams& verify,
                                                        const TSignParams& sign,
                                                        const std::string& input,
                                                        const std::string& output, bool detached,
                                                        TVerifyResult& result) {
  return CheckVerify(Api().fVerifyAndSignFile(Context(), &verify, &sign, input.c_str(),
                                              output.c_str(), detached ? 1 : 0, &result),
                     "VCERT_VerifyAndSignFile");
}

uint32_t TValidataCryptoProviderV5::DoVerifyAndSignMem(const TVerifyParams& verify,
                                                       const TSignParams& sign,
                                                       const TMemBlk& input, TMemBlk& output,
                                                       bool detached, TVerifyResult& result) {
  return CheckVerify(Api().fVerifyAndSignMem(Context(), &verify, &sign, &input, &output,
                                             detached ? 1 : 0, &result),
                     "VCERT_VerifyAndSignMem");
}

namespace {
// Statuses of the information call that mean "not an encrypted message".
bool NotEncrypted(uint32_t status) {
  // Malformed and empty input count as "not encrypted" too, so asking about arbitrary data gives
  // false for these three codes. Any other status is left for the caller to handle.
  return status == VCERT_E_NOT_ENCRYPTED || status == VCERT_E_BAD_FORMAT ||
         status == VCERT_E_NO_DATA;
}
} // namespace

// Answers whether input is an encrypted message and, if receivers is not null, looks up the
// certificates of its recipients. When the answer is false, receivers is left untouched.
bool TValidataCryptoProviderV5::IsEncryptedMem(const TMemBlk& input,
                                               TValidataCertificates* receivers) {
  TEncryptedInfoResult info = Zeroed<TEncryptedInfoResult>();
  // The status is kept in a variable because it must be tested for the "no" codes before Check
  // sees it.
  const uint32_t status = Api().fEncryptedInfoMem(Context(), &input, &info);
  if (NotEncrypted(status))
    return false;
  Check(status, "VCERT_EncryptedInfoMem");
  try {
    // The vector copies the half-open range of identifiers: with Num equal to 3 it takes elements
    // 0 to 2, and with Num equal to 0 FindByIds gets an empty list. info must stay allocated until
    // the lookup returns, since the range is read from its memory.
    if (receivers)
      FindByIds(std::vector<TCertId>(info.Receivers, info.Receivers + info.Num), *receivers);
  } catch (...) {
    // Building the vector or running FindByIds may throw, and info has no destructor to release
    // what the library allocated. The bare throw then passes on the original exception with its
    // type intact.
    Api().fFreeEncryptedInfoResult(Context(), &info);
    throw;
  }
  Api().fFreeEncryptedInfoResult(Context(), &info);
  return true;
}

// File counterpart of IsEncryptedMem, with the same "no" codes, receiver lookup and cleanup; a
// change to one usually belongs in both.
bool TValidataCryptoProviderV5::IsEncryptedFile(const std::string& input,
                                                TValidataCertificates* receivers) {
  TEncryptedInfoResult info = Zeroed<TEncryptedInfoResult>();
  const uint32_t status = Api().fEncryptedInfoFile(Context(), input.c_str(), &info);
  if (NotEncrypted(status))
    return false;
  Check(status, "VCERT_EncryptedInfoFile");
  try {
    if (receivers)
      FindByIds(std::vector<TCertId>(info.Receivers, info.Receivers + info.Num), *receivers);
  } catch (...) {
    Api().fFreeEncryptedInfoResult(Context(), &info);
    throw;
  }
  Api().fFreeEncryptedInfoResult(Context(), &info);
  return true;
}

// Only VCERT_E_NOT_SIGNED gives false. Unlike the encryption queries, bad format and no data go on
// to Check, so the two kinds of query answer differently for the same malformed input.
bool TValidataCryptoProviderV5::IsSignedMem(const TMemBlk& input) {
  TSignedInfoResult info = Zeroed<TSignedInfoResult>();
  const uint32_t status = Api().fSignedInfoMem(Context(), &input, &info);
  if (status == VCERT_E_NOT_SIGNED)
    return false;
  Check(status, "VCERT_SignedInfoMem");
  // The query needs no field of info, but a successful call may have filled it, so it is released
  // before returning.
  Api().fFreeSignedInfoResult(Context(), &info);
  return true;
}

// Follows IsSignedMem step by step, with a path in place of a memory block. It reads signature
// information only and does not verify the signature.
bool TValidataCryptoProviderV5::IsSignedFile(const std::string& input) {
  TSignedInfoResult info = Zeroed<TSignedInfoResult>();
  const uint32_t status = Api().fSignedInfoFile(Context(), input.c_str(), &info);
  if (status == VCERT_E_NOT_SIGNED)
    return false;
  Check(status, "VCERT_SignedInfoFile");
  Api().fFreeSignedInfoResult(Context(), &info);
  return true;
}

// The library receives output by address; this method neither sizes nor frees the block.
void TValidataCryptoProviderV5::HashFile(const std::string& input, TMemBlk& output) {
  Check(Api().fHashFile(Context(), input.c_str(), &output), "VCERT_HashFile");
}

void TValidataCryptoProviderV5::HashMem(const TMemBlk& input, TMemBlk& output) {
  Check(Api().fHashMem(Context(), &input, &output), "VCERT_HashMem");
}

void TValidataCryptoProviderV5::AddCertificate(const TMemBlk& der) {
  // The session certificate identifier is fetched first because the library call takes it as an
  // argument beside the DER block. The string names the calling operation.
  const TCertId* session = GetSessionCertId("TValidataCryptoProvider.AddCertificate");
  Check(Api().fAddCertificate(Context(), session, &der), "VCERT_AddCertificate");
}

} // namespace Validata
