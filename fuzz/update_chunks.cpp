// The application update's archive chunks put together into one entry and unpacked into the
// update folder: stored or deflated data into exactly the entry's size, the CRC-32 and
// SHA-256 checks, names with folders, through a link and onto a folder. A stored entry is on
// disk with the declared size and digests, or nothing is; nothing lands outside the folder.
//
// Input: one selector byte (bit 0: deflated; bits 1-3: the name; bit 4: the digests are
// the data's own, else taken from the input's first 36 bytes; bits 5-7: the size declared,
// from exact to beyond the data), then the entry's compressed data.

#include "fuzz/FuzzSupport.h"

#include "Core/Updater/zoUpdateApp.h"
#include "Core/Updater/zoUpdateDownload.h"
#include "Platform/Rtl/Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kMaxSize = 1 << 20;

// What a raw deflate stream unpacks to, at most `limit` bytes.
QByteArray Inflated(const QByteArray& data, uint32_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK)
    return {};
  std::vector<unsigned char> out(std::max<uint32_t>(limit, 1));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(limit);
  inflate(&stream, Z_FINISH);
  const QByteArray result(reinterpret_cast<const char*>(out.data()), qsizetype(stream.total_out));
  inflateEnd(&stream);
  return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static QTemporaryDir root;
  if (!root.isValid())
    return 0;
  const QString folder = QDir(root.path()).filePath(QStringLiteral("update"));
  // Names as the update list admits them (no "..", ".", empty parts or absolute paths),
  // among them one through a link, the link itself and a name that is a folder.
  static const char* const kNames[] = {"app.bin",
                                       "lib/plugins/x.so",
                                       "link/inside.bin",
                                       "deep/a/b/c/d.bin",
                                       "\xD0\x98\xD0\xBC\xD1\x8F.bin",
                                       "spaces in name.txt",
                                       "link",
                                       "lib"};
  TUpdatedFile file(nullptr, uoUpdate, QString::fromUtf8(kNames[(input.Selector >> 1) & 7]));
  file.Compression = (input.Selector & 1) != 0 ? 8 : 0;
  file.Data = input.Bytes();
  file.ZipSize = uint32_t(file.Data.size());
  file.Received = file.ZipSize;
  const QByteArray plain = file.Compression == 8 ? Inflated(file.Data, kMaxSize) : file.Data;
  const uint32_t extra = (input.Selector >> 5) & 7;
  file.Size = std::min<uint32_t>(uint32_t(plain.size()) + (extra == 7 ? 1000 : extra), kMaxSize);
  if ((input.Selector & 0x10) != 0 || file.Data.size() < 36) {
    const QByteArray declared = plain.left(qsizetype(file.Size));
    file.CRC = uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(declared.constData()), uInt(declared.size())));
    file.SHA256 = QCryptographicHash::hash(declared, QCryptographicHash::Sha256);
  } else {
    file.CRC = uint32_t(uint8_t(file.Data[0])) | uint32_t(uint8_t(file.Data[1])) << 8;
    file.SHA256 = file.Data.mid(4, 32);
  }
  // A link in the folder that points out of it, and a folder where a file may be named.
  QDir(folder).mkpath(QStringLiteral("lib"));
  QFile::link(root.path(), QDir(folder).filePath(QStringLiteral("link")));
  bool stored = false;
  try {
    TUpdateDownload::StoreEntry(folder, file);
    stored = true;
  } catch (const Exception&) {
  }
  if (stored)
    fuzz::Expect(file.Matches(folder) && file.Downloaded && file.Data.isEmpty(),
                 "a stored entry that does not match its size and digests");
  // Only the update folder is in the root: nothing was written beside or above it.
  const QStringList beside =
      QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  fuzz::Expect(beside == QStringList{QStringLiteral("update")}, "a file outside the update folder");
  QDir(folder).removeRecursively();
  return 0;
}
