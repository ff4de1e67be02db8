#pragma once
// Writer of the binary VERSIONINFO layout: the build's generator of the program's version
// resource and the tests' blobs both come from here, so the reader is checked against the
// same bytes that the program carries.
//
// Every block is: length of the whole block with its children (16 bits), value length
// (16 bits), type (16 bits), key (UTF-16 ending in a zero character), padding to a 4-byte
// boundary, value, padding, children. All integers are little-endian; blocks start on
// 4-byte boundaries of the resource.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>

namespace version_info_writer {

constexpr uint32_t kFixedSignature = 0xfeef04bd;
constexpr uint16_t kFixedInfoSize = 52;

// The thirteen words of the fixed file information, in resource order.
enum TFixedWord {
  fwSignature,
  fwStrucVersion,
  fwFileVersionMS,
  fwFileVersionLS,
  fwProductVersionMS,
  fwProductVersionLS,
  fwFileFlagsMask,
  fwFileFlags,
  fwFileOS,
  fwFileType,
  fwFileSubtype,
  fwFileDateMS,
  fwFileDateLS,
  fwCount
};
using TFixedInfo = std::array<uint32_t, fwCount>;

struct TStringTable {
  QString Key; // 8 hexadecimal digits: language id, then code page
  QList<std::pair<QString, QString>> Strings;
};

struct TVersionResource {
  TFixedInfo Fixed{};
  QList<TStringTable> Tables;
  // Translation entries: language id in the low 16 bits, code page in the high 16 bits.
  QList<uint32_t> Translations;
};

// One block, with `value` written as given and `valueLength` as its declared length.
QByteArray Block(const QString& key, uint16_t valueLength, uint16_t type, const QByteArray& value,
                 const QList<QByteArray>& children);
// A string of a table: the value as UTF-16 with its zero character; an empty value is
// written with value length 0 and no value bytes.
QByteArray StringBlock(const QString& name, const QString& value);
QByteArray FixedInfoBytes(const TFixedInfo& fixed);
QByteArray Write(const TVersionResource& resource);

// 100-nanosecond intervals since 1601-01-01 UTC of `unixSeconds`.
uint64_t FileTimeFromUnixSeconds(int64_t unixSeconds);

} // namespace version_info_writer
