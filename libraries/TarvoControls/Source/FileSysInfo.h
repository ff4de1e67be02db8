#pragma once
// The program's own version information, read from its version resource (the binary
// VERSIONINFO layout, compiled in as the Qt resource ":/VERSION/1"), and the system
// information accessor, which has no data on this platform.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/FormatSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

enum TVerInfoData {
  viComments,
  viCompanyName,
  viFileDescription,
  viFileVersion,
  viInternalName,
  viLegalCopyright,
  viLegalTrademarks,
  viOriginalFilename,
  viProductName,
  viProductVersion,
  viUserDefined,
  viFlags,
  viBuildTime
};

struct TVerInfoKey {
  const char* Key;   // the name looked up in the string tables
  const char* Label; // the display text that goes with it
};
extern const TVerInfoKey kVerInfoKeys[viBuildTime + 1];

enum TSysInfoData {
  siCPU,
  siClockSpeed,
  siCPUAndSpeed,
  siCPUName,
  siCPUNameAndSpeed,
  siWinVersion,
  siWinPlatform,
  siRegOrganization,
  siRegOwner,
  siLicensingInfo,
  siTotalPhys,
  siAvailPhys,
  siTotalPageFile,
  siAvailPageFile,
  siTotalVirtual,
  siAvailVirtual,
  siAllocMemSize,
  siAllocMemCount,
  siMemoryLoad
};

TT_DECLARE_EXCEPTION(EFileVersionInfoError, Exception)

// The bytes of a version resource; empty when there is none. An empty path means the
// program's own resource.
class TVersionResourceStream {
 public:
  explicit TVersionResourceStream(const QString& resourcePath = {});
  const QByteArray& Bytes() const { return fBytes; }

 private:
  QByteArray fBytes;
};

class TFileVersionInfo {
 public:
  // Reads the resource at `resourcePath` (empty: the program's own) on first lookup.
  explicit TFileVersionInfo(QString resourcePath = {});
  // Reads `bytes` as the resource.
  static TFileVersionInfo FromBytes(QByteArray bytes);

  // Parses on first use. Empty when the value is missing. Throws EFileVersionInfoError on
  // malformed data; the object then stays unparsed and the next lookup tries again.
  QString GetStringFileInfo(TVerInfoData item, const QString& userKey = {},
                            const QString& language = {},
                            const FormatSettings& format = FormatSettings::Invariant());

 private:
  struct TLanguageTable {
    QString Id; // 4 hexadecimal digits as written in the resource
    QList<std::pair<QString, QString>> Values;
  };

  void Parse();
  const TLanguageTable* TableFor(const QString& language) const;
  QString FlagsText() const;
  QString BuildTimeText(const FormatSettings& format) const;

  QString fResourcePath;
  bool fHasBytes = false;
  QByteArray fBytes;
  bool fParsed = false;
  std::array<uint32_t, 13> fFixed{};
  QString fDefaultLanguage;
  std::vector<TLanguageTable> fTables; // sorted by id
};

// The program's own version information, made on first use.
TFileVersionInfo& AppFileVersionInfo();
QString AppStringFileInfo(TVerInfoData item, const QString& userKey = {},
                          const QString& language = {});

int64_t GetSysInfo(TSysInfoData item);
