/*
 * Carries out signing, encryption, decryption, verification, message inspection, hashing and
 * certificate import by calling the bound entry points through Api() with the shared Context().
 * Simple operations are one call whose status goes to Check, or to CheckVerify for verification,
 * together with the entry point's name. Combined operations chain two calls and pass the
 * intermediate data through a TTempFile or a TMemBlk that must be released. The Is methods read a
 * message's info, compare its type and then free that info.
 */
#include "libraries/Validata/Source/Validata6.h"

#include "libraries/Validata/Source/Vcerterr.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Validata {

namespace {

// A temporary file beside another, removed when it goes out of scope.
class TTempFile {
 public:
  // Needs a writable buffer, because mkstemp replaces the six X characters in place:
  // "out.p7.XXXXXX" may become "out.p7.a1B2c3". The file already exists, empty, when the
  // constructor returns.
  explicit TTempFile(const std::string& beside) {
    std::string pattern = beside + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    // Throwing here leaves the object unconstructed, so the destructor does not run and nothing is
    // unlinked.
    if (fd < 0)
      throw EValidataError("Cannot create a temporary file beside \"" + beside + "\"",
                           VCERT_E_NO_DATA, "TTempFile");
    // Only the name is needed from here on, since the library calls receive a path and not a
    // descriptor.
    close(fd);
    fName = pattern;
  }
  // Runs on normal return and during unwinding alike; the result of unlink is ignored, so a file
  // that is already gone does no harm.
  ~TTempFile() { unlink(fName.c_str()); }
  // A copy would hold the same path, and the first of the two to be destroyed would delete the
  // file under the other.
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  const char* c_str() const { return fName.c_str(); }

 private:
  std::string fName;
};

// The result points into the argument's own storage, so it is valid only while that string lives
// unchanged. Do not pass a temporary and keep the pointer.
const char* OrNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}

} // namespace

void TValidataCryptoProviderV6::DoSignFile(const TSignParams& params, const std::string& input,
                                           const std::string& output, bool detached,
                                           const std::string& existingSignature) {
  // Only the detached call takes the existing signature, with an empty string passed as null; the
  // attached branch ignores it.
  if (detached)
    Check(Api().fCmsBlkDetSignFile(Context(), &params, input.c_str(), output.c_str(),
                                   OrNull(existingSignature)),
          "VCERT_CmsBlkDetSignFile");
  else
    Check(Api().fCmsBlkAttSignFile(Context(), &params, input.c_str(), output.c_str()),
          "VCERT_CmsBlkAttSignFile");
}

void TValidataCryptoProviderV6::DoSignMem(const TSignParams& params, const TMemBlk& input,
                                          TMemBlk& output, bool detached,
                                          const TMemBlk* existingSignature) {
  // A null pointer and a block with len 0 are treated alike: both reach the library as null,
  // meaning there is no earlier signature to pass.
  if (detached)
    Check(Api().fCmsBlkDetSignMem(Context(), &params, &input, &output,
                                  existingSignature && existingSignature->len ? existingSignature
                                                                              : nullptr),
          "VCERT_CmsBlkDetSignMem");
  else
    Check(Api().fCmsBlkAttSignMem(Context(), &params, &input, &output), "VCERT_CmsBlkAttSignMem");
}

void TValidataCryptoProviderV6::DoEncryptFile(const TEncryptParams& params,
                                              const std::string& input, const std::string& output) {
  Check(Api().fCmsBlkEncryptFile(Context(), &params, input.c_str(), output.c_str()),
        "VCERT_CmsBlkEncryptFile");
}

void TValidataCryptoProviderV6::DoEncryptMem(const TEncryptParams& params, const TMemBlk& input,
                                             TMemBlk& output) {
  Check(Api().fCmsBlkEncryptMem(Context(), &params, &input, &output), "VCERT_CmsBlkEncryptMem");
}

void TValidataCryptoProviderV6::DoSignAndEncryptFile(const TSignParams& sign,
                                                     const TEncryptParams& encrypt,
                                                     const std::string& input,
                                                     const std::string& output) {
  // Holds the signed form between the two calls. It lives to the end of the method, so encryption
  // can still read it, and it is removed even if either Check throws.
  TTempFile signedFile(output);
  Check(Api().fCmsBlkAttSignFile(Context(), &sign, input.c_str(), signedFile.c_str()),
        "VCERT_CmsBlkAttSignFile");
  Check(Api().fCmsBlkEncryptFile(Context(), &encrypt, signedFile.c_str(), output.c_str()),
        "VCERT_CmsBlkEncryptFile");
}

void TValidataCryptoProviderV6::DoSignAndEncryptMem(const TSignParams& sign,
                                                    const TEncryptParams& encrypt,
                                                    const TMemBlk& input, TMemBlk& output) {
  TMemBlk signedData{};
  Check(Api().fCmsBlkAttSignMem(Context(), &sign, &input, &signedData), "VCERT_CmsBlkAttSignMem");
  // The status is kept rather than checked at once, so that the intermediate block is freed before
  // Check can throw.
  const uint32_t status = Api().fCmsBlkEncryptMem(Context(), &encrypt, &signedData, &output);
  FreeMemBlk(signedData);
  Check(status, "VCERT_CmsBlkEncryptMem");
}

void TValidataCryptoProviderV6::DoDecryptFile(const TDecryptParams& params,
                                              const std::string& input, const std::string& output,
                                              TDecryptResult& result) {
  Check(Api().fCmsBlkDecryptFile(Context(), &params, input.c_str(), output.c_str(), &result),
        "VCERT_CmsBlkDecryptFile");
}

void TValidataCryptoProviderV6::DoDecryptMem(const TDecryptParams& params, const TMemBlk& input,
                                             TMemBlk& output, TDecryptResult& result) {
  Check(Api().fCmsBlkDecryptMem(Context(), &params, &input, &output, &result),
        "VCERT_CmsBlkDecryptMem");
}

uint32_t TValidataCryptoProviderV6::DoVerifyFile(const TVerifyParams& params,
                                                 const std::string& input,
                                                 const std::string& detachedData,
                                                 const std::string& output, TVerifyResult& result) {
  // A non-empty detachedData selects detached verification: input is then the signature, the data
  // goes before it in the call, and output is not used. Otherwise input holds signature and
  // content together, and an empty output is passed as null.
  if (!detachedData.empty())
    return CheckVerify(Api().fCmsBlkDetVerifyFile(Context(), &params, detachedData.c_str(),
                                                  input.c_str(), &result),
                       "VCERT_CmsBlkDetVerifyFile");
  return CheckVerify(
      Api().fCmsBlkAttVerifyFile(Context(), &params, input.c_str(), OrNull(output), &result),
      "VCERT_CmsBlkAttVerifyFile");
}

uint32_t TValidataCryptoProviderV6::DoVerifyMem(const TVerifyParams& params, const TMemBlk& input,
                                                const TMemBlk* detachedData, TMemBlk* output,
                                                TVerifyResult& result) {
  // The choice depends on the pointer alone, so a non-null block with len 0 still selects detached
  // verification. This differs from DoSignMem, where an empty signature block counts as absent.
  if (detachedData)
    return CheckVerify(Api().fCmsBlkDetVerifyMem(Context(), &params, detachedData, &input, &result),
                       "VCERT_CmsBlkDetVerifyMem");
  return CheckVerify(Api().fCmsBlkAttVerifyMem(Context(), &params, &input, output, &result),
                     "VCERT_CmsBlkAttVerifyMem");
}

uint32_t TValidataCryptoProviderV6::DoDecryptAndVerifyFile(
    const TDecryptParams& decrypt, const TVerifyParams& verify, const std::string& input,
    const std::string& output, TDecryptResult& sender, TVerifyResult& result) {
  // Receives the decrypted message, which is expected to be an attached signature, and is the
  // input of the verification that follows. A failed decryption goes to Check before any
  // verification is tried.
  TTempFile decrypted(output);
  Check(Api().fCmsBlkDecryptFile(Context(), &decrypt, input.c_str(), decrypted.c_str(), &sender),
        "VCERT_CmsBlkDecryptFile");
  return CheckVerify(
      Api().fCmsBlkAttVerifyFile(Context(), &verify, decrypted.c_str(), output.c_str(), &result),
      "VCERT_CmsBlkAttVerifyFile");
}

uint32_t TValidataCryptoProviderV6::DoDecryptAndVerifyMem(const TDecryptParams& decrypt,
                                                          const TVerifyParams& verify,
                                                          const TMemBlk& input, TMemBlk& output,
                                                          TDecryptResult& sender,
                                                          TVerifyResult& result) {
  TMemBlk decrypted{};
  Check(Api().fCmsBlkDecryptMem(Context(), &decrypt, &input, &decrypted, &sender),
        "VCERT_CmsBlkDecryptMem");
  // As in DoSignAndEncryptMem, the status waits until the decrypted block has been freed.
  const uint32_t status =
      Api().fCmsBlkAttVerifyMem(Context(), &verify, &decrypted, &output, &result);
  FreeMemBlk(decrypted);
  return CheckVerify(status, "VCERT_CmsBlkAttVerifyMem");
}

uint32_t TValidataCryptoProviderV6::DoVerifyAndSignFile(const TVerifyParams& verify,
                                                        const TSignParams& sign,
                                                        const std::string& input,
                                                        const std::string& output, bool detached,
                                                        TVerifyResult& result) {
  TTempFile content(output);
  // Verification comes first because it also extracts the content that is signed next. The status
  // CheckVerify returns is held and handed back after signing; a signing failure is reported
  // through Check instead.
  const uint32_t status = CheckVerify(
      Api().fCmsBlkAttVerifyFile(Context(), &verify, input.c_str(), content.c_str(), &result),
      "VCERT_CmsBlkAttVerifyFile");
  // The new signature covers the extracted content, not the incoming message, and the detached
  // call gets null for an existing signature.
  if (detached)
    Check(Api().fCmsBlkDetSignFile(Context(), &sign, content.c_str(), output.c_str(), nullptr),
          "VCERT_CmsBlkDetSignFile");
  else
    Check(Api().fCmsBlkAttSignFile(Context(), &sign, content.c_str(), output.c_str()),
          "VCERT_CmsBlkAttSignFile");
  return status;
}

uint32_t TValidataCryptoProviderV6::DoVerifyAndSignMem(const TVerifyParams& verify,
                                                       const TSignParams& sign,
                                                       const TMemBlk& input, TMemBlk& output,
                                                       bool detached, TVerifyResult& result) {
  TMemBlk content{};
  const uint32_t status =
      CheckVerify(Api().fCmsBlkAttVerifyMem(Context(), &verify, &input, &content, &result),
                  "VCERT_CmsBlkAttVerifyMem");
  // The signing status is held until content has been freed. The name given to Check afterwards is
  // picked by the same flag, so the two conditions must stay in step.
  const uint32_t signStatus =
      detached ? Api().fCmsBlkDetSignMem(Context(), &sign, &content, &output, nullptr)
               : Api().fCmsBlkAttSignMem(Context(), &sign, &content, &output);
  FreeMemBlk(content);
  Check(signStatus, detached ? "VCERT_CmsBlkDetSignMem" : "VCERT_CmsBlkAttSignMem");
  return status;
}

namespace {

// Appends one id per recipient and does not clear the vector first. The pointer test sits in the
// loop condition, so RecipientNum 3 with a null Recipients array adds nothing.
void CollectRecipients(const TCmsMsgInf& info, std::vector<TCertId>& ids) {
  for (uint32_t i = 0; i < info.RecipientNum && info.Recipients; ++i) {
    const TCmsCertID& recipient = info.Recipients[i].RecipientId;
    TCertId id;
    // Each recipient fills only the fields of its own kind, so the rest must start as zero rather
    // than as stack contents.
    std::memset(static_cast<void*>(&id), 0, sizeof(id));
    // A recipient is named either by subject key identifier or by issuer and serial number; every
    // type other than CMS_CERTID_SUBJKEYID is taken as the latter.
    if (recipient._type == CMS_CERTID_SUBJKEYID) {
      id.ChoiceType = ID_KEYID;
      id.KeyId = recipient.SubjKeyId;
    } else {
      id.ChoiceType = ID_ISSUER_AND_SERIAL;
      id.ias.Issuer = recipient.Issuer;
      id.ias.SerialNumber = recipient.SerialNumber;
    }
    ids.push_back(id);
  }
}

} // namespace

namespace {
struct TMsgInfo {
  TCmsMsgInf Info;
  uint32_t Status;
};
} // namespace

// Frees the message info and passes the resulting status to Check under the name supplied by the
// caller. VCERT_E_NO_DATA is accepted silently. The Is methods call this even after a failed info
// call.
static void ReleaseMsgInfo(TValidataCryptoProvider& provider, TCmsMsgInf& info,
                           const char* infoName) {
  const uint32_t status = provider.Api().fCmsFreeMsgInf(provider.Context(), &info);
  if (status != VCERT_E_NO_DATA)
    provider.Check(status, infoName);
}

// A failing info call is not raised as an error: its status only makes the answer false. So input
// that cannot be read as a message and a readable signed message both give false.
bool TValidataCryptoProviderV6::IsEncryptedMem(const TMemBlk& input,
                                               TValidataCertificates* receivers) {
  TMsgInfo m;
  // The info is released whether or not the call below succeeds, so it must hold zeros and not
  // stray pointers if that call leaves it unfilled.
  std::memset(static_cast<void*>(&m), 0, sizeof(m));
  m.Status = Api().fCmsBlkMsgInfMem(Context(), &input, &m.Info);
  const bool enveloped = m.Status == VCERT_OK && m.Info._type == CMS_MSG_ENVELOPED;
  std::vector<TCertId> ids;
  if (enveloped && receivers)
    CollectRecipients(m.Info, ids);
  // The ids were assigned from fields of the info, so the lookup runs before the info is released.
  // If it throws, the info is freed here with its status dropped, and the original exception goes
  // on to the caller.
  try {
    // With no ids, receivers is left as the caller passed it; it is not emptied.
    if (!ids.empty())
      FindByIds(ids, *receivers);
  } catch (...) {
    Api().fCmsFreeMsgInf(Context(), &m.Info);
    throw;
  }
  ReleaseMsgInfo(*this, m.Info, "VCERT_CmsBlkMsgInfMem");
  return enveloped;
}

// Follows the same steps as the memory form, but the library opens the message by path. A path it
// cannot read therefore also yields false unless releasing the info reports an error.
bool TValidataCryptoProviderV6::IsEncryptedFile(const std::string& input,
                                                TValidataCertificates* receivers) {
  TMsgInfo m;
  std::memset(static_cast<void*>(&m), 0, sizeof(m));
  m.Status = Api().fCmsBlkMsgInfFile(Context(), input.c_str(), &m.Info);
  const bool enveloped = m.Status == VCERT_OK && m.Info._type == CMS_MSG_ENVELOPED;
  std::vector<TCertId> ids;
  if (enveloped && receivers)
    CollectRecipients(m.Info, ids);
  try {
    // Ids exist only when receivers was given, so the dereference below cannot meet a null
    // pointer.
    if (!ids.empty())
      FindByIds(ids, *receivers);
  } catch (...) {
    Api().fCmsFreeMsgInf(Context(), &m.Info);
    throw;
  }
  ReleaseMsgInfo(*this, m.Info, "VCERT_CmsBlkMsgInfFile");
  return enveloped;
}

// No guard for exceptions is needed between reading and releasing the info, since only a
// comparison lies between them.
bool TValidataCryptoProviderV6::IsSignedMem(const TMemBlk& input) {
  TMsgInfo m;
  std::memset(static_cast<void*>(&m), 0, sizeof(m));
  m.Status = Api().fCmsBlkMsgInfMem(Context(), &input, &m.Info);
  const bool isSigned = m.Status == VCERT_OK && m.Info._type == CMS_MSG_SIGNED;
  ReleaseMsgInfo(*this, m.Info, "VCERT_CmsBlkMsgInfMem");
  return isSigned;
}

// Tests the same type field as IsEncryptedFile, so a single message is reported as signed or as
// encrypted, not both.
bool TValidataCryptoProviderV6::IsSignedFile(const std::string& input) {
  TMsgInfo m;
  std::memset(static_cast<void*>(&m), 0, sizeof(m));
  m.Status = Api().fCmsBlkMsgInfFile(Context(), input.c_str(), &m.Info);
  const bool isSigned = m.Status == VCERT_OK && m.Info._type == CMS_MSG_SIGNED;
  ReleaseMsgInfo(*this, m.Info, "VCERT_CmsBlkMsgInfFile");
  return isSigned;
}

void TValidataCryptoProviderV6::HashFile(const std::string& input, TMemBlk& output) {
  Check(Api().fBlkHashFile(Context(), "", input.c_str(), &output), "VCERT_BlkHashFile");
}

void TValidataCryptoProviderV6::HashMem(const TMemBlk& input, TMemBlk& output) {
  Check(Api().fBlkHashMem(Context(), "", &input, &output), "VCERT_BlkHashMem");
}

void TValidataCryptoProviderV6::AddCertificate(const TMemBlk& der) {
  TImportParams params;
  std::memset(static_cast<void*>(&params), 0, sizeof(params));
  // The field is not const while the session's id is, hence the cast. It is the only field set;
  // the others keep the zeros from the line before.
  params.MyCert = const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.AddCertificate"));
  Check(Api().fImportMem(Context(), &params, &der), "VCERT_ImportMem");
}

} // namespace Validata
