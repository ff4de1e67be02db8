#pragma once
// Signed update lists and ZIP archives for the updater's tests: an Ed25519 key made per
// fixture, members deflated raw (or stored) into a real archive whose offsets the list names.

#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Updater/zoUpdateApp.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <deque>
#include <memory>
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

// A worker that answers extended-data jobs from `Archive`, at most 10240 bytes a chunk with
// follow-up jobs as the real worker makes them, and that spoils one chunk on request.
enum class Spoil { None, JobFails, WrongRef, Empty, WrongOffset, Extra };

class FakeWorker : public IUpdateConnection {
 public:
  QByteArray Archive;
  bool Live = true;
  // The chunk (counted from 1 over the whole run) to spoil, and how.
  int SpoilChunk = 0;
  Spoil How = Spoil::None;
  int Chunks = 0;
  std::vector<QString> FileIds;

  QString InterfaceID() const override { return "IFACE"; }
  int SessionId() const override { return 7; }
  bool Connected() const override { return Live; }
  int ClientVersionStatus() const override { return 0; }
  bool AddJob(TTarvoJob* job) override {
    fQueue.emplace_back(job);
    return true;
  }

  // Runs queued jobs until none is left.
  void Pump() {
    while (!fQueue.empty()) {
      std::unique_ptr<TTarvoJob> job = std::move(fQueue.front());
      fQueue.pop_front();
      if (job->JobType() == tjtClearJobQueue) {
        fQueue.clear();
        job->SetResult(true, 0, QString(), QString());
        job->OnDone()(job.get());
        continue;
      }
      auto& ext = static_cast<TTarvoExtDataJob&>(*job);
      FileIds.push_back(ext.DataSetID() + "/" + ext.FileID());
      ++Chunks;
      const Spoil spoil = Chunks == SpoilChunk ? How : Spoil::None;
      uint32_t length = std::min<uint32_t>(ext.Size(), 10240);
      if (spoil == Spoil::Extra)
        length += 1;
      QByteArray data = Archive.mid(qsizetype(ext.Offset()), qsizetype(length));
      if (spoil == Spoil::Empty)
        data.clear();
      QByteArray message(4, '\0');
      const auto size = uint32_t(data.size());
      std::memcpy(message.data(), &size, 4);
      message += data;
      job->SetResult(spoil != Spoil::JobFails, spoil == Spoil::JobFails ? -5 : 0, "EJxtError",
                     spoil == Spoil::JobFails ? "Connection lost" : QString());
      job->SetTarvoData(reinterpret_cast<const TJxtMsg*>(message.constData()));
      if (spoil == Spoil::WrongRef)
        job->SetUserRef(job->UserRef() + 8);
      ext.SetMoreToLoad(uint32_t(data.size()) < ext.Size());
      std::unique_ptr<TTarvoExtDataJob> next = ext.FollowUp();
      if (spoil == Spoil::WrongOffset) {
        // The chunk claims to come from one byte further on.
        auto shifted = std::make_unique<TTarvoExtDataJob>(ext.DataSetID(), ext.FileID(),
                                                          ext.Offset() + 1, ext.Size());
        shifted->SetUserRef(ext.UserRef());
        shifted->SetTarvoData(ext.TarvoData());
        shifted->SetResult(true, 0, QString(), QString());
        shifted->SetOnDone(ext.OnDone());
        shifted->OnDone()(shifted.get());
      } else {
        job->OnDone()(job.get());
      }
      // The worker queues the rest when the chunk has come back: behind what is queued.
      if (next)
        fQueue.push_back(std::move(next));
    }
  }

 private:
  std::deque<std::unique_ptr<TTarvoJob>> fQueue;
};

} // namespace tt_test
