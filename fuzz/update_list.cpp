// The update list of the application updater: the Ed25519 check of its detached signature,
// then the XML document with its header, entries, numbers, SHA-256 values and target paths.
// Every entry read is tested against empty application and update folders, and the versions
// are compared and formatted.
//
// Input: one selector byte (bit 0: the rest is signed here with the target's own key, so that
// the reader sees it; otherwise it goes with a signature of zeros, which must be refused).

#include "fuzz/FuzzSupport.h"

#include "Core/Updater/zoUpdateApp.h"
#include "Platform/Rtl/Exception.h"

#include <QDir>
#include <openssl/evp.h>

namespace {

EVP_PKEY* Key() {
  static EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  return key;
}

QByteArray PublicKeyHex() {
  unsigned char raw[32];
  size_t length = sizeof(raw);
  EVP_PKEY_get_raw_public_key(Key(), raw, &length);
  return QByteArray(reinterpret_cast<const char*>(raw), int(length)).toHex();
}

QByteArray Sign(const QByteArray& data) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned char signature[64];
  size_t length = sizeof(signature);
  EVP_DigestSignInit(context, nullptr, nullptr, nullptr, Key());
  EVP_DigestSign(context, signature, &length,
                 reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
  EVP_MD_CTX_free(context);
  return QByteArray(reinterpret_cast<const char*>(signature), int(length));
}

const QString& Folder() {
  static const QString kFolder = [] {
    QString path = QDir::tempPath() + QStringLiteral("/fuzz-update-list-empty/");
    QDir().mkpath(path);
    return path;
  }();
  return kFolder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const QByteArray list = input.Bytes();
  const bool signedHere = input.Selector & 1;
  TUpdaterEnvironment environment;
  environment.ApplicationFolder = Folder();
  environment.UpdateFolder = Folder();
  environment.PublicKey = PublicKeyHex();
  TTarvoUpdater updater(nullptr, nullptr, environment);
  try {
    updater.ParseUpdateList(list, signedHere ? Sign(list) : QByteArray(64, '\0'));
  } catch (const Exception&) {
  }
  if (!signedHere && updater.RefusedReason().isEmpty())
    __builtin_trap(); // an unsigned list was read
  for (int i = 0; i < updater.Files().Count(); ++i) {
    TUpdatedFile* file = updater.Files().GetFile(i);
    (void)CheckUpdateTarget(file->Name);
    (void)file->Wanted();
  }
  (void)CompareVersions(updater.Version(), updater.BaseVersion());
  (void)FormatAppVersion(updater.Version());
  return 0;
}
