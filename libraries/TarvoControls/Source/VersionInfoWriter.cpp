#include "libraries/TarvoControls/Source/VersionInfoWriter.h"

#include <QtEndian>

namespace version_info_writer {

namespace {

void AppendWord(QByteArray& out, uint16_t value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

void AppendText(QByteArray& out, const QString& text) {
  for (const QChar c : text)
    AppendWord(out, c.unicode());
  AppendWord(out, 0);
}

void Pad(QByteArray& out) {
  while (out.size() % 4 != 0)
    out.append('\0');
}

} // namespace

QByteArray Block(const QString& key, uint16_t valueLength, uint16_t type, const QByteArray& value,
                 const QList<QByteArray>& children) {
  QByteArray out;
  AppendWord(out, 0); // length, filled in below
  AppendWord(out, valueLength);
  AppendWord(out, type);
  AppendText(out, key);
  Pad(out);
  out.append(value);
  for (const QByteArray& child : children) {
    Pad(out);
    out.append(child);
  }
  qToLittleEndian(static_cast<uint16_t>(out.size()), out.data());
  return out;
}

QByteArray StringBlock(const QString& name, const QString& value) {
  if (value.isEmpty())
    return Block(name, 0, 1, {}, {});
  QByteArray text;
  AppendText(text, value);
  // The value length of a text counts its 16-bit characters, the zero included.
  return Block(name, static_cast<uint16_t>(value.size() + 1), 1, text, {});
}

QByteArray FixedInfoBytes(const TFixedInfo& fixed) {
  QByteArray out;
  for (const uint32_t word : fixed) {
    char bytes[4];
    qToLittleEndian(word, bytes);
    out.append(bytes, 4);
  }
  return out;
}

QByteArray Write(const TVersionResource& resource) {
  QList<QByteArray> tables;
  for (const TStringTable& table : resource.Tables) {
    QList<QByteArray> strings;
    for (const auto& [name, value] : table.Strings)
      strings.append(StringBlock(name, value));
    tables.append(Block(table.Key, 0, 1, {}, strings));
  }
  QList<QByteArray> children;
  if (!tables.isEmpty())
    children.append(Block(QStringLiteral("StringFileInfo"), 0, 1, {}, tables));
  if (!resource.Translations.isEmpty()) {
    QByteArray entries;
    for (const uint32_t entry : resource.Translations) {
      AppendWord(entries, static_cast<uint16_t>(entry & 0xffff));
      AppendWord(entries, static_cast<uint16_t>(entry >> 16));
    }
    const QByteArray var =
        Block(QStringLiteral("Translation"), static_cast<uint16_t>(entries.size()), 0, entries, {});
    children.append(Block(QStringLiteral("VarFileInfo"), 0, 1, {}, {var}));
  }
  return Block(QStringLiteral("VS_VERSION_INFO"), kFixedInfoSize, 0, FixedInfoBytes(resource.Fixed),
               children);
}

uint64_t FileTimeFromUnixSeconds(int64_t unixSeconds) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  return static_cast<uint64_t>(unixSeconds + kSecondsFrom1601To1970) * 10000000u;
}

} // namespace version_info_writer
