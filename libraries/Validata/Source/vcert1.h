/*
 * Fixes the memory layout that records must have when they cross into a library bound at run time,
 * where no linker compares the two sides. Callers fill a parameter record, pass it with a context,
 * and get back a status plus blocks or result records to be released by the matching free
 * function. Several records are tagged unions or count-and-pointer pairs, so the tag or count must
 * be read before the pointer beside it. The C++ asserts at the end stop the build when a checked
 * record changes size.
 */
#pragma once
/* The records, enumerations and entry points of the Validata cryptographic service provider
   as this program calls them. Plain C: the provider library is loaded at run time and never
   linked, so the prototypes serve only to type the bound pointers (and to check a provider
   written against them). Layouts are those of x86-64: pointers are 8 bytes, "text" fields
   point to zero-terminated 8-bit strings. Every entry point returns a 32-bit status, 0 for
   success. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A block of bytes. Who releases `buf` depends on who filled the block: blocks the provider
   fills are released through VCERT_FreeMem. */
typedef struct TMemBlk {
  /* Four bytes of padding follow, because `buf` must start at a multiple of 8; that makes the
     block 16 bytes, not 12. The 32-bit length also means that a buffer of 4 GiB or more cannot be
     described, so a 64-bit size has to be range-checked before it is stored here. */
  uint32_t len;
  unsigned char* buf;
} TMemBlk;

/* Tells which member of the TCertId union is in use: 0 goes with `ias`, 1 with `KeyId`, 2 with
   `CertHash` and 3 with `alias`. */
typedef enum TIdChoice {
  ID_ISSUER_AND_SERIAL = 0,
  ID_KEYID = 1,
  ID_CERTHASH = 2,
  ID_ALIAS = 3
} TIdChoice;

typedef struct TIssuerAndSerial {
  char* Issuer;
  char* SerialNumber;
} TIssuerAndSerial;

/* A tagged union of 24 bytes: 4 for the tag, 4 of padding, and 16 for the largest members, `ias`
   and `CertHash`. The pointers are plain, so copying the record copies no text, and the strings
   must outlive every copy. */
typedef struct TCertId {
  /* Held as uint32_t and not as the enum, whose width C leaves to the compiler. */
  uint32_t ChoiceType; /* TIdChoice */
  /* The members share storage. Reading `ias` while the tag says ID_CERTHASH would take the block's
     length for a string pointer, so set and test the tag together with the member. */
  union {
    TIssuerAndSerial ias;
    char* KeyId;
    TMemBlk CertHash;
    char* alias;
  };
} TCertId;

/* Bit numbers of the Fields sets. */
typedef enum TCertField {
  /* These are positions, not masks: FIELD_SUBJECT (2) stands for 1u << 2, that is 4. Passing the
     enumerator itself as a set would select FIELD_ISSUER, whose mask is 2. */
  FIELD_SERIAL = 0,
  FIELD_ISSUER = 1,
  FIELD_SUBJECT = 2,
  FIELD_ISSUERUID = 3,
  FIELD_SUBJECTUID = 4,
  FIELD_NOTBEFORE = 5,
  FIELD_NOTAFTER = 6,
  FIELD_KEYUSAGE = 7,
  FIELD_ISSUERALTNAME = 8,
  FIELD_SUBJECTALTNAME = 9,
  FIELD_EXTKEYUSAGE = 10,
  FIELD_POLICY = 11,
  FIELD_EXTENSIONS = 12,
  FIELD_NOTBEFOREPRIVATE = 13,
  FIELD_NOTAFTERPRIVATE = 14,
  FIELD_KEYID = 15,
  FIELD_CERTENCODED = 16,
  FIELD_CERTHASH = 17,
  FIELD_ALGORITHM = 18,
  FIELD_X500_NAME_OID_FORMAT = 29,
  FIELD_SUBJECT_QUALIFIED = 30,
  /* Bit 31 needs an unsigned shift: 1u << 31 is 0x80000000, whereas the same shift of a signed int
     does not fit in an int. */
  FIELD_ALGORITHM_OID_FORMAT = 31
} TCertField;

/* Bit numbers of the KeyUsage sets. */
typedef enum TKeyUsage {
  /* Bits 0 to 8 have the numbers of the X.509 keyUsage extension, but DER counts bit 0 from the
     top of the first octet. Digital signature with non-repudiation is the octet 0xC0 there and 0x3
     in a mask built with 1u << n, so raw extension bytes cannot be copied into such a mask. */
  KEYUSAGE_DIGITAL_SIGNATURE = 0,
  KEYUSAGE_NON_REPUDATION = 1,
  KEYUSAGE_KEY_ENCIPHERMENT = 2,
  KEYUSAGE_DATA_ENCIPHERMENT = 3,
  KEYUSAGE_KEY_AGREEMENT = 4,
  KEYUSAGE_KEY_CERT_SIGN = 5,
  KEYUSAGE_CRL_SIGN = 6,
  KEYUSAGE_ENCIPHER_ONLY = 7,
  KEYUSAGE_DECIPHER_ONLY = 8,
  KEYUSAGE_RESERVED = 31
} TKeyUsage;

/* Fifteen pointers and nothing else, hence 120 bytes. TCertificate embeds this record twice, so
   one added field would shift `KeyId` and all that follows it by 16 bytes. */
typedef struct TAltName {
  char* EmailAddress;
  char* DNS;
  char* URI;
  char* IP;
  char* OrganizationName;
  char* RegistredAddress;
  char* Surname;
  char* BusinessCategory;
  char* TelephoneNumber;
  char* Description;
  char* AccountNumber;
  char* BankId;
  char* PhysicalDelivery;
  char* ExchangeAddress;
  char* NotesAddress;
} TAltName;

typedef struct TPolicy {
  char* oid;
  char* OrgName;
  /* Followed by 4 bytes of padding, which brings the record to 32 bytes; that is the stride of the
     `Policies` arrays. */
  uint32_t NotNum;
  char* Text;
} TPolicy;

typedef struct TExtKeyUsage {
  char* OID;
} TExtKeyUsage;

typedef struct TCertExtension {
  char* OID;
  uint32_t CertType;
  uint32_t Critical;
  /* The three 32-bit fields take 12 bytes after the first pointer, so 4 bytes of padding come
     before `Data` and the record is 32 bytes long. */
  uint32_t Len;
  void* Data;
} TCertExtension;

/* Dates are Unix seconds. */
typedef struct TCertificate {
  uint32_t Fields;
  char* Issuer;
  char* SerialNumber;
  char* Subject;
  char* Algorithm;
  /* Unsigned 32-bit seconds reach 7 February 2106, and a later date has no representation.
     Converting through a signed 32-bit type would already turn dates after January 2038 negative. */
  uint32_t NotBefore;
  uint32_t NotAfter;
  char* IssuerUID;
  char* SubjectUID;
  uint32_t KeyUsage;
  uint32_t NotBeforePrivate;
  uint32_t NotAfterPrivate;
  /* Both name records are embedded, not pointed to: they start at offsets 80 and 200 and end at
     320, where `KeyId` begins. Their strings are still separate allocations. */
  TAltName IssuerAltName;
  TAltName SubjectAltName;
  char* KeyId;
  /* The first of three count-and-pointer pairs. Each count is followed by 4 bytes of padding, so a
     pair takes 16 bytes and the three fill offsets 328 to 376. */
  uint32_t PolicyNum;
  TPolicy* Policies;
  uint32_t ExtKeyUsageNum;
  TExtKeyUsage* ExtKeyUsage;
  uint32_t ExtensionNum;
  TCertExtension* Extensions;
  TMemBlk CertEncoded;
  TMemBlk CertHash;
} TCertificate;

typedef struct TFindParams {
  uint32_t Flag;
  TCertId* MyCert;
  /* A whole certificate record held by value. Assigning one here copies its pointers and not the
     texts, so the source must stay alive during the search, and its contents must not be released
     a second time through the template. */
  TCertificate CertTemplate;
  uint32_t Info;
} TFindParams;

typedef struct TFindResult {
  /* Number of records in `Certs`. Release goes from the inside out: VCERT_FreeCert for each of the
     `Num` records, then VCERT_FreeFindResult, since the records lie in the array that the second
     call releases. */
  uint32_t Num;
  TCertificate* Certs;
} TFindResult;

typedef struct TSignParams {
  uint32_t Flag;
  TCertId* MyCert;
} TSignParams;

typedef struct TEncryptParams {
  uint32_t Flag;
  TCertId* MyCert;
  uint32_t ReceiverNum;
  /* One contiguous array of 408-byte records, not an array of pointers. Certificates that come
     from separate searches have to be copied side by side, and those shallow copies still share
     the strings of the originals. */
  TCertificate* Receivers;
} TEncryptParams;

typedef struct TDecryptParams {
  uint32_t Flag;
  TCertId* MyCert;
  uint32_t Info;
} TDecryptParams;

typedef struct TDecryptResult {
  /* Embedded, so the holder belongs to the caller and only its contents need releasing after a
     decryption. */
  TCertificate Sender;
} TDecryptResult;

typedef struct TVerifyParams {
  uint32_t Flag;
  TCertId* MyCert;
  uint32_t KeyUsage;
  uint32_t PolicyNum;
  TPolicy* Policies;
  uint32_t ExtKeyUsageNum;
  TExtKeyUsage* ExtKeyUsage;
  uint32_t ExtensionNum;
  TCertExtension* Extensions;
  /* The one signed field of this record; storing it through an unsigned type would lose the sense
     of a negative value. */
  int32_t nSignToDelete;
  uint32_t MinSigns;
  uint32_t Info;
} TVerifyParams;

typedef struct TSignStatus {
  /* The outcome for this one signature, separate from the status that the verifying call returns.
     A caller interested in individual signers has to read both. */
  uint32_t Status;
  uint32_t Time;
  TCertificate* Cert;
} TSignStatus;

typedef struct TVerifyResult {
  uint32_t SignNum;
  /* Array of `SignNum` entries. The certificates hang off it by pointer, so VCERT_FreeCert must
     have been called for each `Cert` before VCERT_FreeVerifyResult takes the array and the holders
     away. */
  TSignStatus* Signs;
} TVerifyResult;

typedef struct TVerifyPolicyParams {
  uint32_t size;
  uint32_t flag;
  TCertId* mycert;
  uint32_t check_time;
  uint32_t keyusage;
  uint32_t eku_num;
  /* An array of string pointers, where TVerifyParams takes arrays of records. `policies` below
     differs in the same way: its stride is 8 bytes against the 32 of a TPolicy, so the lists are
     not interchangeable. */
  char** extkeyusages;
  uint32_t policy_num;
  char** policies;
} TVerifyPolicyParams;

/* Identifier of a certificate inside a CMS message. */
typedef enum TCmsCertIdType {
  CMS_CERTID_ISSUER_SERIAL = 0,
  CMS_CERTID_SUBJKEYID = 1
} TCmsCertIdType;

/* A tagged union of 32 bytes. `SubjKeyId` occupies the same 8 bytes as `Issuer`, so a reader that
   ignores `_type` would show a key identifier as an issuer name and then follow two pointers that
   this form does not define. */
typedef struct TCmsCertID {
  uint32_t _type;
  union {
    struct {
      char* Issuer;
      char* SerialNumber;
      char* CertHash;
    };
    char* SubjKeyId;
  };
} TCmsCertID;

typedef struct TCmsSigInf {
  uint32_t Version;
  char* DigestAlg;
  char* SignatureAlg;
  TCmsCertID SignerId;
  uint32_t signingTime;
  /* Sits directly behind `signingTime` without padding; together they fill the 8 bytes before
     `AuthAttrs`. */
  uint32_t AuthAttr_num;
  char** AuthAttrs;
  uint32_t UnauthAttr_num;
  char** UnauthAttrs;
} TCmsSigInf;

typedef struct TCmsRecInf {
  uint32_t _type;
  uint32_t Index;
  uint32_t Version;
  TCmsCertID OriginatorId;
  char* PublicKeyAlg;
  char* CipherAlg;
  TCmsCertID RecipientId;
} TCmsRecInf;

/* Kinds of CMS message (TCmsMsgInf._type). */
typedef enum TCmsMsgType {
  CMS_MSG_OTHER = 0,
  CMS_MSG_SIGNED = 1,
  CMS_MSG_ENVELOPED = 2
} TCmsMsgType;

typedef struct TCmsMsgInf {
  uint32_t _type;
  uint32_t Flags;
  /* The two forms overlap from offset 8: `SignerNum` lies on `RecipientNum` and `Signers` on
     `Recipients`. The element sizes differ (88 and 96 bytes), so `_type` must be tested before
     either array is walked. CMS_MSG_OTHER has no form of its own here. */
  union {
    struct {
      uint32_t SignerNum;
      TCmsSigInf* Signers;
    };
    struct {
      uint32_t RecipientNum;
      TCmsRecInf* Recipients;
      char* CipherAlg;
      uint32_t UnprotAttrNum;
      char** UnprotAttrs;
    };
  };
} TCmsMsgInf;

/* Bound but not called: revocation lists, import and export records. */
typedef struct TRevCert {
  char* SerialNumber;
  uint32_t RevTime;
  uint32_t Reason;
} TRevCert;

/* Numbered apart from TCertField: bit 0 is the issuer here and the serial number there, so a mask
   built for one kind of record is wrong for the other. */
typedef enum TCrlField {
  FIELD_CRL_ISSUER = 0,
  FIELD_CRL_LASTUPDATE = 1,
  FIELD_CRL_NEXTUPDATE = 2,
  FIELD_CRL_NUMBER = 3,
  FIELD_CRL_REVCERTS = 4,
  FIELD_CRL_CRLENCODED = 5,
  FIELD_CRL_CRLHASH = 6,
  FIELD_CRL_RESERVED = 31
} TCrlField;

typedef struct TCrl {
  uint32_t Fields;
  char* Issuer;
  uint32_t LastUpdate;
  uint32_t NextUpdate;
  char* Number;
  uint32_t RevCertNum;
  TRevCert* RevCerts;
  TMemBlk CrlEncoded;
  TMemBlk CrlHash;
} TCrl;

typedef struct TImportParams {
  uint32_t Flag;
  TCertId* MyCert;
} TImportParams;

typedef struct TExportParams {
  uint32_t Flag;
  TCertId* MyCert;
} TExportParams;

/* Version-5 information results: the signers or receivers of a message by identifier. */
typedef struct TSignedInfoResult {
  uint32_t Num;
  TCertId* Signers;
} TSignedInfoResult;

typedef struct TEncryptedInfoResult {
  uint32_t Num;
  TCertId* Receivers;
} TEncryptedInfoResult;

/* First argument of VCERT_InitializeEx, which must agree with the record passed as `params`. That
   parameter is an untyped pointer, so the compiler accepts a mismatched pair. */
typedef enum TCryptProv { CRYPT_CRSRV = 0, CRYPT_LOCAL = 1 } TCryptProv;

typedef enum TcrsrvFunction {
  CRSRV_FUNC_NO = 0,
  CRSRV_FUNC_ENCRYPT = 1,
  CRSRV_FUNC_DECRYPT = 2,
  CRSRV_FUNC_SIGN = 3,
  CRSRV_FUNC_ADDCERT = 4,
  CRSRV_FUNC_ADDCRL = 5,
  CRSRV_FUNC_RESIGN = 6
} TcrsrvFunction;

/* Initialisation record of a provider on local key storage (48 bytes). */
typedef struct TInitLocalParams {
  /* 64 bits wide, unlike the `Size` of TInitRemoteParams. On little-endian x86-64 the first eight
     bytes of both records still read as the same number when `Reserved` there is zero. */
  uint64_t Size;
  uint32_t Flag;
  const char* Pse;
  const char* LocalStore;
  const char* Ldap;
  const char* PinCode;
} TInitLocalParams;

/* Initialisation record of a provider working through crypto servers (32 bytes). */
typedef struct TInitRemoteParams {
  uint32_t Size;
  uint32_t Reserved;
  uint32_t Flag;
  uint32_t Timeout;
  /* The five 32-bit fields end at offset 20, so 4 bytes of padding come before `Servers`. */
  uint32_t ServerNum;
  char** Servers;
} TInitRemoteParams;

/* ---- Entry points this program calls. ---- */

uint32_t VCERT_AllocMem(uint32_t len, TMemBlk* blk);
/* Takes the buffer, that is `blk.buf`, and not the address of the block. Both convert to void*, so
   the wrong one compiles. */
uint32_t VCERT_FreeMem(void* p);
uint32_t VCERT_InitializeEx(uint32_t cryptProv, const void* params, void** ctx);
uint32_t VCERT_Uninitialize(void* ctx);
/* Returns the copy itself and not a status, so a caller has no code from this call to hand to
   VCERT_GetErrorText. */
void* VCERT_DuplicateContext(void* ctx);
uint32_t VCERT_GetErrorText(uint32_t status, char* buf, uint32_t len);
/* Takes the next line of the error stack of the calling thread; non-zero when none is left. */
uint32_t VCERT_GetErrorLineEx(void* ctx, TMemBlk* text, TMemBlk* file, TMemBlk* data,
                              uint32_t* line, uint32_t* code);
uint32_t VCERT_FindCert(void* ctx, const TFindParams* params, TFindResult* result);
/* Releases the array only: each returned record is released with VCERT_FreeCert. */
uint32_t VCERT_FreeFindResult(void* ctx, TFindResult* result);
uint32_t VCERT_FreeCert(void* ctx, TCertificate* cert);
uint32_t VCERT_ParseCert(void* ctx, const TMemBlk* der, uint32_t fields, TCertificate* cert);
uint32_t VCERT_ImportMem(void* ctx, const TImportParams* params, const TMemBlk* der);
uint32_t VCERT_SetAuthData(void* ctx, const TMemBlk* auth);
uint32_t VCERT_Authorize(void* ctx, const TCertId* session, uint32_t function, const TMemBlk* auth);
uint32_t VCERT_ShowCertificate(void* ctx, const TMemBlk* der);
uint32_t VCERT_UpdateCRLs(void* ctx);
uint32_t VCERT_VerifyCert(void* ctx, const TVerifyParams* params, const TMemBlk* der,
                          TCertificate* cert);
uint32_t VCERT_VerifyCertificatePolicy(void* ctx, const TVerifyPolicyParams* params,
                                       const TMemBlk* der);
uint32_t VCERT_GenRandom(void* ctx, uint32_t len, TMemBlk* out);
/* Releases the array and the record holders; the records' contents go with VCERT_FreeCert. */
uint32_t VCERT_FreeVerifyResult(void* ctx, TVerifyResult* result);
/* Releases the contents of the sender record. */
uint32_t VCERT_FreeDecryptResult(void* ctx, TDecryptResult* result);

/* Version 6: whole CMS messages. */
uint32_t VCERT_BlkHashMem(void* ctx, const char* alg, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_BlkHashFile(void* ctx, const char* alg, const char* in, TMemBlk* out);
uint32_t VCERT_CmsBlkAttSignMem(void* ctx, const TSignParams* params, const TMemBlk* in,
                                TMemBlk* out);
uint32_t VCERT_CmsBlkAttSignFile(void* ctx, const TSignParams* params, const char* in,
                                 const char* out);
uint32_t VCERT_CmsBlkDetSignMem(void* ctx, const TSignParams* params, const TMemBlk* in,
                                TMemBlk* out, const TMemBlk* existing);
uint32_t VCERT_CmsBlkDetSignFile(void* ctx, const TSignParams* params, const char* in,
                                 const char* sig, const char* existing);
uint32_t VCERT_CmsBlkAttVerifyMem(void* ctx, const TVerifyParams* params, const TMemBlk* in,
                                  TMemBlk* out, TVerifyResult* result);
uint32_t VCERT_CmsBlkAttVerifyFile(void* ctx, const TVerifyParams* params, const char* in,
                                   const char* out, TVerifyResult* result);
/* The data comes before the signature here, while VCERT_VerifyMem takes the message first and the
   data second. Both arguments have the same type in both calls, so a swap goes unnoticed by the
   compiler. */
uint32_t VCERT_CmsBlkDetVerifyMem(void* ctx, const TVerifyParams* params, const TMemBlk* data,
                                  const TMemBlk* sig, TVerifyResult* result);
uint32_t VCERT_CmsBlkDetVerifyFile(void* ctx, const TVerifyParams* params, const char* data,
                                   const char* sig, TVerifyResult* result);
uint32_t VCERT_CmsBlkEncryptMem(void* ctx, const TEncryptParams* params, const TMemBlk* in,
                                TMemBlk* out);
uint32_t VCERT_CmsBlkEncryptFile(void* ctx, const TEncryptParams* params, const char* in,
                                 const char* out);
uint32_t VCERT_CmsBlkDecryptMem(void* ctx, const TDecryptParams* params, const TMemBlk* in,
                                TMemBlk* out, TDecryptResult* result);
uint32_t VCERT_CmsBlkDecryptFile(void* ctx, const TDecryptParams* params, const char* in,
                                 const char* out, TDecryptResult* result);
/* The filled description is released through VCERT_CmsFreeMsgInf, not piece by piece through
   VCERT_FreeMem. */
uint32_t VCERT_CmsBlkMsgInfMem(void* ctx, const TMemBlk* in, TCmsMsgInf* info);
uint32_t VCERT_CmsBlkMsgInfFile(void* ctx, const char* in, TCmsMsgInf* info);
uint32_t VCERT_CmsFreeMsgInf(void* ctx, TCmsMsgInf* info);

/* Version 5: one call per operation. `existing` and `data` may be null. */
uint32_t VCERT_SignMem(void* ctx, const TSignParams* params, const TMemBlk* in, TMemBlk* out,
                       uint32_t detached, const TMemBlk* existing);
uint32_t VCERT_SignFile(void* ctx, const TSignParams* params, const char* in, const char* out,
                        uint32_t detached, const char* existing);
uint32_t VCERT_SignedInfoMem(void* ctx, const TMemBlk* in, TSignedInfoResult* result);
uint32_t VCERT_SignedInfoFile(void* ctx, const char* in, TSignedInfoResult* result);
uint32_t VCERT_FreeSignedInfoResult(void* ctx, TSignedInfoResult* result);
uint32_t VCERT_EncryptMem(void* ctx, const TEncryptParams* params, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_EncryptFile(void* ctx, const TEncryptParams* params, const char* in,
                           const char* out);
uint32_t VCERT_SignAndEncryptMem(void* ctx, const TSignParams* sign, const TEncryptParams* enc,
                                 const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_SignAndEncryptFile(void* ctx, const TSignParams* sign, const TEncryptParams* enc,
                                  const char* in, const char* out);
uint32_t VCERT_DecryptMem(void* ctx, const TDecryptParams* params, const TMemBlk* in, TMemBlk* out,
                          TDecryptResult* result);
uint32_t VCERT_DecryptFile(void* ctx, const TDecryptParams* params, const char* in, const char* out,
                           TDecryptResult* result);
uint32_t VCERT_VerifyMem(void* ctx, const TVerifyParams* params, const TMemBlk* in,
                         const TMemBlk* data, TMemBlk* out, TVerifyResult* result);
uint32_t VCERT_VerifyFile(void* ctx, const TVerifyParams* params, const char* in, const char* data,
                          const char* out, TVerifyResult* result);
/* Fills two results, each with its own release: VCERT_FreeDecryptResult for the sender and
   VCERT_FreeVerifyResult for the signatures. */
uint32_t VCERT_DecryptAndVerifyMem(void* ctx, const TDecryptParams* dec, const TVerifyParams* ver,
                                   const TMemBlk* in, TMemBlk* out, TDecryptResult* sender,
                                   TVerifyResult* result);
uint32_t VCERT_DecryptAndVerifyFile(void* ctx, const TDecryptParams* dec, const TVerifyParams* ver,
                                    const char* in, const char* out, TDecryptResult* sender,
                                    TVerifyResult* result);
uint32_t VCERT_VerifyAndSignMem(void* ctx, const TVerifyParams* ver, const TSignParams* sign,
                                const TMemBlk* in, TMemBlk* out, uint32_t detached,
                                TVerifyResult* result);
uint32_t VCERT_VerifyAndSignFile(void* ctx, const TVerifyParams* ver, const TSignParams* sign,
                                 const char* in, const char* out, uint32_t detached,
                                 TVerifyResult* result);
uint32_t VCERT_EncryptedInfoMem(void* ctx, const TMemBlk* in, TEncryptedInfoResult* result);
uint32_t VCERT_EncryptedInfoFile(void* ctx, const char* in, TEncryptedInfoResult* result);
uint32_t VCERT_FreeEncryptedInfoResult(void* ctx, TEncryptedInfoResult* result);
/* Has no algorithm argument; VCERT_BlkHashMem is the call that lets the caller name one. */
uint32_t VCERT_HashMem(void* ctx, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_HashFile(void* ctx, const char* in, TMemBlk* out);
uint32_t VCERT_AddCertificate(void* ctx, const TCertId* session, const TMemBlk* der);

/* Secure channel. */
uint32_t VCERT_CreateConnection(void* ctx, uint32_t clientSide, void** connection);
uint32_t VCERT_FreeConnection(void* ctx, void* connection);
/* The handshake alternates between the sides, odd steps on the client and even ones on the server.
   The `out` of each step is the `in` of the next on the other side; step 1 needs no input and step
   5 produces no output. */
uint32_t VCERT_ClientStep1(void* ctx, void* connection, const TCertificate* server, TMemBlk* out);
uint32_t VCERT_ServerStep2(void* ctx, void* connection, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_ClientStep3(void* ctx, void* connection, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_ServerStep4(void* ctx, void* connection, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_ClientStep5(void* ctx, void* connection, const TMemBlk* in);
uint32_t VCERT_ConnectionEncrypt(void* ctx, void* connection, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_ConnectionDecrypt(void* ctx, void* connection, const TMemBlk* in, TMemBlk* out);
uint32_t VCERT_ConnectionCtrl(void* ctx, void* connection, const TMemBlk* in, TMemBlk* out);

#ifdef __cplusplus
}

/* These checks are inside the C++ branch, so a C source gets none of them. A 32-bit build stops
   here, because with 4-byte pointers the block would be 8 bytes. */
static_assert(sizeof(TMemBlk) == 16, "TMemBlk layout");
static_assert(sizeof(TCertId) == 24, "TCertId layout");
static_assert(sizeof(TAltName) == 120, "TAltName layout");
static_assert(sizeof(TCertificate) == 408, "TCertificate layout");
/* The size alone would stay 408 if two neighbouring fields of equal size changed places. The three
   offsets narrow this down by pinning the fields that follow the leading strings, the name records
   and the arrays. */
static_assert(offsetof(TCertificate, KeyUsage) == 64 && offsetof(TCertificate, KeyId) == 320 &&
                  offsetof(TCertificate, CertEncoded) == 376,
              "TCertificate layout");
/* The offset is 16 for the leading fields plus 408 for the embedded template, so a change to
   TCertificate shows up here too. */
static_assert(sizeof(TFindParams) == 432 && offsetof(TFindParams, Info) == 424,
              "TFindParams layout");
static_assert(sizeof(TEncryptParams) == 32, "TEncryptParams layout");
static_assert(sizeof(TDecryptParams) == 24, "TDecryptParams layout");
static_assert(sizeof(TVerifyParams) == 80 && offsetof(TVerifyParams, Info) == 72,
              "TVerifyParams layout");
static_assert(sizeof(TVerifyPolicyParams) == 56, "TVerifyPolicyParams layout");
static_assert(sizeof(TCmsMsgInf) == 48, "TCmsMsgInf layout");
static_assert(sizeof(TCmsSigInf) == 88, "TCmsSigInf layout");
static_assert(sizeof(TCmsRecInf) == 96, "TCmsRecInf layout");
static_assert(sizeof(TCmsCertID) == 32, "TCmsCertID layout");
static_assert(sizeof(TInitLocalParams) == 48, "TInitLocalParams layout");
static_assert(sizeof(TInitRemoteParams) == 32, "TInitRemoteParams layout");
#endif
