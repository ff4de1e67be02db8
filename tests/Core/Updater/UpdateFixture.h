#pragma once
// Signed update lists and ZIP archives for the updater's tests: an Ed25519 key made per
// fixture, members deflated raw (or stored) into a real archive whose offsets the list names.

#include "Core/zoUpdateApp.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <openssl/evp.h>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace tt_test {

class UpdateSigner {
 public:
  UpdateSigner() : fKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!fKey)
      throw std::runtime_error("no Ed25519 key");
  }
  ~UpdateSigner() { EVP_PKEY_free(fKey); }
  UpdateSigner(const UpdateSigner&) = delete;
  UpdateSigner& operator=(const UpdateSigner&) = delete;

  // 64 hexadecimal digits of the raw public key.
  QByteArray PublicKeyHex() const {
    unsigned char raw[32];
    size_t length = sizeof(raw);
    EVP_PKEY_get_raw_public_key(fKey, raw, &length);
    return QByteArray(reinterpret_cast<const char*>(raw), int(length)).toHex();
  }
  QByteArray Sign(const QByteArray& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof(signature);
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, fKey);
    EVP_DigestSign(context, signature, &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(context);
    return QByteArray(reinterpret_cast<const char*>(signature), int(length));
  }

 private:
  EVP_PKEY* fKey;
};

inline uint32_t Crc(const QByteArray& data) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}
inline QByteArray Sha(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}
inline QByteArray RawDeflate(const QByteArray& data) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(int(stream.total_out));
  deflateEnd(&stream);
  return out;
}

struct Member {
  Member(QString target, QByteArray content, bool deflate = true, bool optional = false)
      : Target(std::move(target)), Content(std::move(content)), Deflate(deflate),
        Optional(optional) {}
  QString Target;
  QByteArray Content;
  bool Deflate = true;
  bool Optional = false;
  // Written into the list in place of the true values when set.
  QString Crc, Sha256;
  // Filled by the archive.
  uint32_t Offset = 0, ZipSize = 0;
};

// A ZIP archive of the members (local headers before each member's data), and the update
// list that names the members' data ranges.
struct UpdatePackage {
  QByteArray Archive;
  QByteArray List;

  static UpdatePackage Build(std::vector<Member>& members, const QString& version = "1.0.0.2",
                             const QString& baseVersion = "1.0",
                             const QString& extraPackage = QString()) {
    UpdatePackage package;
    QString files;
    for (Member& m : members) {
      const QByteArray packed = m.Deflate ? RawDeflate(m.Content) : m.Content;
      QByteArray header("PK\x03\x04", 4);
      header.append(26, '\0');
      const QByteArray name = m.Target.toUtf8();
      header[26] = char(name.size() & 0xFF);
      header[27] = char(name.size() >> 8);
      package.Archive += header + name;
      m.Offset = uint32_t(package.Archive.size());
      m.ZipSize = uint32_t(packed.size());
      package.Archive += packed;
      files += QString("<AddFile Target=\"%1\" Date=\"2026-05-04T10:20:30Z\" Size=\"%2\" "
                       "CRC=\"%3\" SHA256=\"%4\" ZipOffset=\"%5\" ZipSize=\"%6\" "
                       "ZipMethod=\"%7\"%8/>")
                   .arg(m.Target)
                   .arg(m.Content.size())
                   .arg(m.Crc.isEmpty() ? QString::number(Crc(m.Content), 16) : m.Crc)
                   .arg(m.Sha256.isEmpty() ? QString::fromLatin1(Sha(m.Content).toHex()) : m.Sha256)
                   .arg(m.Offset)
                   .arg(m.ZipSize)
                   .arg(m.Deflate ? 8 : 0)
                   .arg(m.Optional ? " Optional=\"1\"" : "");
    }
    package.List = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Update><Header "
                           "Version=\"%1\" BaseVersion=\"%2\" ZipSize=\"%3\" ZipCRC=\"%4\"/>"
                           "<Package>%5%6</Package></Update>")
                       .arg(version, baseVersion)
                       .arg(package.Archive.size())
                       .arg(QString::number(Crc(package.Archive), 16))
                       .arg(files, extraPackage)
                       .toUtf8();
    return package;
  }
};

// A folder holding the application and update folders of a test.
struct UpdateFolders {
  QTemporaryDir Root;
  QString App, Update;
  UpdateFolders() {
    QDir(Root.path()).mkpath("app");
    QDir(Root.path()).mkpath("data/Update");
    App = Root.path() + "/app/";
    Update = Root.path() + "/data/Update/";
  }
  static void Write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
      throw std::runtime_error("cannot write " + path.toStdString());
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

} // namespace tt_test
