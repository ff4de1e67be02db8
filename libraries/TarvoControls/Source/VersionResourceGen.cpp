// Writes the program's version resource in the VERSIONINFO layout:
//   version-resource OUTPUT VERSION FLAGS
// VERSION is "major.minor.patch", FLAGS the file flags as a number (0x01 debug build). The
// build time is SOURCE_DATE_EPOCH (seconds since 1970 UTC) when it is set, else the clock,
// so that a reproducible build writes the same bytes twice.

#include "libraries/TarvoControls/Source/VersionInfoWriter.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace vw = version_info_writer;

namespace {

// The version text is stored twice, as FileVersion and as ProductVersion, just as it was given on
// the command line. The numeric version words are built separately in main from its split parts.
vw::TStringTable Table(const char* key, const QString& description, const QString& version) {
  vw::TStringTable table;
  table.Key = QString::fromLatin1(key);
  table.Strings = {
      {QStringLiteral("FileDescription"), description},
      {QStringLiteral("FileVersion"), version},
      {QStringLiteral("InternalName"), QStringLiteral("tradeterm")},
      {QStringLiteral("OriginalFilename"), QStringLiteral("tradeterm")},
      {QStringLiteral("ProductName"), QStringLiteral("tradeterm")},
      {QStringLiteral("ProductVersion"), version},
  };
  return table;
}

} // namespace

int main(int argc, char* argv[]) {
  // The count includes the program's own name, so 4 means three arguments. Exit code 2 reports bad
  // input, 1 a failed output file.
  if (argc != 4) {
    std::fprintf(stderr, "usage: version-resource OUTPUT VERSION FLAGS\n");
    return 2;
  }
  const QString version = QString::fromLocal8Bit(argv[2]);
  const QStringList parts = version.split(QLatin1Char('.'));
  bool flagsOk = false;
  // Base 0 takes the notation from the prefix, so "0x01" and "1" both give 1. Empty or non-numeric
  // text leaves flagsOk false.
  const uint32_t flags = QString::fromLocal8Bit(argv[3]).toUInt(&flagsOk, 0);
  if (parts.size() != 3 || !flagsOk) {
    std::fprintf(stderr, "version-resource: bad version or flags\n");
    return 2;
  }
  int64_t seconds = QDateTime::currentSecsSinceEpoch();
  // A variable that is set but empty counts as unset and leaves the clock's time in place.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    bool ok = false;
    seconds = QString::fromLocal8Bit(epoch).toLongLong(&ok);
    if (!ok || seconds < 0) {
      std::fprintf(stderr, "version-resource: SOURCE_DATE_EPOCH is not a count of seconds\n");
      return 2;
    }
  }
  const uint64_t fileTime = vw::FileTimeFromUnixSeconds(seconds);
  const uint32_t major = parts[0].toUInt(), minor = parts[1].toUInt(), patch = parts[2].toUInt();

  vw::TVersionResource resource;
  resource.Fixed[vw::fwSignature] = vw::kFixedSignature;
  resource.Fixed[vw::fwStrucVersion] = 0x00010000;
  // Each version word packs two 16-bit numbers: 2.5.7 gives 0x00020005 here and 0x00070000 in the
  // LS word. The mask keeps a large minor number from spilling into the major one.
  resource.Fixed[vw::fwFileVersionMS] = resource.Fixed[vw::fwProductVersionMS] =
      (major << 16) | (minor & 0xffff);
  resource.Fixed[vw::fwFileVersionLS] = resource.Fixed[vw::fwProductVersionLS] = patch << 16;
  resource.Fixed[vw::fwFileFlagsMask] = 0x3f;
  resource.Fixed[vw::fwFileFlags] = flags;
  resource.Fixed[vw::fwFileOS] = 0;
  resource.Fixed[vw::fwFileType] = 1; // an application
  resource.Fixed[vw::fwFileDateMS] = static_cast<uint32_t>(fileTime >> 32);
  resource.Fixed[vw::fwFileDateLS] = static_cast<uint32_t>(fileTime & 0xffffffffu);
  // Code page 1200: the texts are UTF-16.
  resource.Tables = {
      Table("040904b0", QStringLiteral("Trading terminal"), version),
      Table("041904b0", QString::fromUtf8("Торговый терминал"), version),
      Table("042204b0", QString::fromUtf8("Торговий термінал"), version),
  };
  // The halves stand in the reverse order of the table key: "040904b0" becomes language 0x0409 in
  // the low half and code page 0x04b0 in the high half.
  resource.Translations = {0x04b00409};

  QFile out(QString::fromLocal8Bit(argv[1]));
  // The flush is checked too, because a write may only fill the buffer and the disk error would
  // then show up here.
  if (!out.open(QIODevice::WriteOnly) || out.write(vw::Write(resource)) < 0 || !out.flush()) {
    std::fprintf(stderr, "version-resource: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
