/*
 * Reads a Windows VERSIONINFO block from a Qt resource or given bytes and answers queries for its
 * strings, flags and build time. The first query runs Parse, which walks the nested blocks with
 * TReader and stores one string table per language plus the 13 words of the fixed part. Later
 * queries use those results: TableFor picks a language table, while FlagsText and BuildTimeText
 * read the fixed words. Malformed data raises EFileVersionInfoError; absent data gives empty
 * answers.
 */
#include "libraries/TarvoControls/Source/FileSysInfo.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/SameText.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <algorithm>

// GetStringFileInfo indexes this table by TVerInfoData, so the rows must keep the order of that
// enum. The keys of the last three rows are not looked up: one is replaced by the caller's key and
// the others are computed.
const TVerInfoKey kVerInfoKeys[viBuildTime + 1] = {
    {"Comments", "Comments:"},
    {"CompanyName", "Company Name:"},
    {"FileDescription", "File Description:"},
    {"FileVersion", "File Version:"},
    {"InternalName", "Internal Name:"},
    {"LegalCopyright", "Legal Copyright:"},
    {"LegalTrademarks", "Legal Trademarks:"},
    {"OriginalFilename", "Original Filename:"},
    {"ProductName", "Product Name:"},
    {"ProductVersion", "Product Version:"},
    {"UserDefinedKey", "User-defined Key:"},
    {"Flags", "Module Attributes:"},
    {"BuildTime", "Build Time:"},
};

namespace {

const char* const kParseError = "Error parsing VERSIONINFO resource data";
constexpr uint32_t kFixedSignature = 0xfeef04bd;
// The 13 little-endian 32-bit words of VS_FIXEDFILEINFO.
constexpr int kFixedInfoSize = 52;
constexpr int kFileTypeDll = 2;

[[noreturn]] void Fail() {
  throw EFileVersionInfoError(QString::fromLatin1(kParseError));
}

// Reads the resource bytes; every read is checked against the bytes left.
class TReader {
 public:
  // Keeps a reference, so the byte array must outlive the reader.
  explicit TReader(const QByteArray& bytes) : fBytes(bytes) {}

  qsizetype Position() const { return fPosition; }
  // Align can move the position past the end; the count is then 0 rather than negative.
  qsizetype Left() const { return fPosition < fBytes.size() ? fBytes.size() - fPosition : 0; }

  uint16_t Word() {
    if (Left() < 2)
      Fail();
    const uint16_t value = qFromLittleEndian<uint16_t>(fBytes.constData() + fPosition);
    fPosition += 2;
    return value;
  }

  // Characters up to the first zero character, no further than the bytes left allow; the
  // position moves past the zero character.
  QString Text() {
    if (Left() < 2)
      Fail();
    QString text;
    while (Left() >= 2) {
      const uint16_t c = Word();
      if (c == 0)
        return text;
      text.append(QChar(c));
    }
    // No zero character was found. Moving to the end also skips an odd last byte.
    fPosition = fBytes.size();
    return text;
  }

  QByteArray Bytes(qsizetype count) {
    if (Left() < count)
      Fail();
    QByteArray out = fBytes.mid(fPosition, count);
    fPosition += count;
    return out;
  }

  // Rounds up to a multiple of 4 counted from the start of the data: 30 becomes 32, and 32 stays.
  void Align() { fPosition = (fPosition + 3) & ~qsizetype(3); }

  struct THeader {
    qsizetype Start;
    qsizetype End; // start plus the block's length
    uint16_t ValueLength;
    QString Key;
  };

  // Reads length, value length, type and key, and stops at the aligned start of the value. For the
  // key "Translation" that is 6 + 24 = 30 bytes, padded to 32.
  THeader Header() {
    THeader header;
    header.Start = fPosition;
    const uint16_t length = Word();
    header.ValueLength = Word();
    Word(); // type
    header.Key = Text();
    Align();
    // The length must cover at least the header itself. This also rejects a length of 0.
    if (fPosition - header.Start > length)
      Fail();
    header.End = header.Start + length;
    // A block that runs past the end of the data was cut short.
    if (header.End > fBytes.size())
      Fail();
    return header;
  }

 private:
  const QByteArray& fBytes;
  qsizetype fPosition = 0;
};

} // namespace

TVersionResourceStream::TVersionResourceStream(const QString& resourcePath) {
  QFile file(resourcePath.isEmpty() ? QStringLiteral(":/VERSION/1") : resourcePath);
  // A resource that cannot be opened leaves the bytes empty, which Parse takes as no information,
  // not as an error.
  if (file.open(QIODevice::ReadOnly))
    fBytes = file.readAll();
}

TFileVersionInfo::TFileVersionInfo(QString resourcePath) : fResourcePath(std::move(resourcePath)) {}

TFileVersionInfo TFileVersionInfo::FromBytes(QByteArray bytes) {
  TFileVersionInfo info;
  // Marks the bytes as supplied, so Parse does not load the resource over them, even when they are
  // empty.
  info.fHasBytes = true;
  info.fBytes = std::move(bytes);
  return info;
}

// Results are collected in locals and stored at the end. If Fail throws, the members stay cleared
// and fParsed stays false, so the next query parses the kept bytes again and throws again.
void TFileVersionInfo::Parse() {
  fTables.clear();
  fDefaultLanguage.clear();
  fFixed = {};
  if (!fHasBytes) {
    fBytes = TVersionResourceStream(fResourcePath).Bytes();
    fHasBytes = true;
  }
  // A missing resource has no information.
  if (fBytes.isEmpty()) {
    fParsed = true;
    return;
  }
  std::vector<TLanguageTable> tables;
  QString defaultLanguage;
  TReader reader(fBytes);
  const TReader::THeader root = reader.Header();
  // A different root block counts as no version information, whereas a wrong signature inside the
  // right block is an error.
  if (root.Key != QLatin1String("VS_VERSION_INFO") || root.ValueLength != kFixedInfoSize) {
    fParsed = true;
    return;
  }
  const QByteArray fixed = reader.Bytes(kFixedInfoSize);
  std::array<uint32_t, 13> words{};
  for (int i = 0; i < 13; ++i)
    words[i] = qFromLittleEndian<uint32_t>(fixed.constData() + 4 * i);
  if (words[0] != kFixedSignature)
    Fail();
  reader.Align();

  while (reader.Position() < root.End) {
    const TReader::THeader child = reader.Header();
    if (child.Key == QLatin1String("StringFileInfo")) {
      while (reader.Position() < child.End) {
        const TReader::THeader table = reader.Header();
        // The key is eight hex digits, language then code page: "040904B0" gives the id "0409".
        if (table.ValueLength != 0 || table.Key.size() != 8)
          Fail();
        reader.Align();
        TLanguageTable entry;
        entry.Id = table.Key.left(4);
        while (reader.Position() < table.End) {
          const TReader::THeader string = reader.Header();
          // The value length only tells whether there is a value; the text itself ends at its zero
          // character.
          const QString value = string.ValueLength != 0 ? reader.Text() : QString();
          reader.Align();
          entry.Values.append({string.Key, value});
        }
        tables.push_back(std::move(entry));
      }
    } else if (child.Key == QLatin1String("VarFileInfo")) {
      const TReader::THeader var = reader.Header();
      if (var.Key == QLatin1String("Translation")) {
        // Each entry is a 16-bit language and a 16-bit code page. The first language becomes the
        // default, written like the table ids: 0x0409 as "0409". The other entries are read only
        // to move past them.
        const int count = var.ValueLength / 4;
        for (int i = 0; i < count; ++i) {
          const QByteArray entry = reader.Bytes(4);
          if (i == 0)
            defaultLanguage =
                QStringLiteral("%1")
                    .arg(qFromLittleEndian<uint16_t>(entry.constData()), 4, 16, QLatin1Char('0'))
                    .toUpper();
        }
      }
    } else {
      // An unknown block ends the walk, and what was read before it is kept.
      break;
    }
  }
  // A sorted list: the first table is the lowest id; equal ids keep their order.
  std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) {
    return a.Id.compare(b.Id, Qt::CaseInsensitive) < 0;
  });
  fTables = std::move(tables);
  fDefaultLanguage = defaultLanguage;
  fFixed = words;
  fParsed = true;
}

// Tries the requested language, or the file's default for any other code, then falls back to the
// lowest id. The result is null only when there are no tables; it points into fTables and is
// invalidated by another Parse.
const TFileVersionInfo::TLanguageTable* TFileVersionInfo::TableFor(const QString& language) const {
  if (fTables.empty())
    return nullptr;
  QString id = fDefaultLanguage;
  if (language == QLatin1String("en"))
    id = QStringLiteral("0409");
  else if (language == QLatin1String("ru"))
    id = QStringLiteral("0419");
  else if (language == QLatin1String("uk"))
    id = QStringLiteral("0422");
  for (const TLanguageTable& table : fTables)
    if (SameIdentifier(table.Id, id))
      return &table;
  return &fTables.front();
}

QString TFileVersionInfo::FlagsText() const {
  struct TFlag {
    uint32_t Bit;
    const char* Text;
  };
  // The order of the rows is the order in the text, not that of the bits. Flags 0x03 in a DLL give
  // "Debug Build, Pre-Release Build, DLL".
  static const TFlag kFlags[] = {
      {0x01, "Debug Build, "},       {0x10, "InfoInferred, "},  {0x04, "Patched Build, "},
      {0x02, "Pre-Release Build, "}, {0x08, "Private Build, "}, {0x20, "Special Build, "},
  };
  const uint32_t flags = fFixed[7];
  QString text;
  for (const TFlag& flag : kFlags)
    if (flags & flag.Bit)
      text += QLatin1String(flag.Text);
  if (fFixed[9] == kFileTypeDll)
    text += QLatin1String("DLL, ");
  if (text.endsWith(QLatin1String(", ")))
    text.chop(2);
  return text;
}

QString TFileVersionInfo::BuildTimeText(const FormatSettings& format) const {
  // Both date words are 0 when no date was stored; converting them would show a date in 1601.
  if (fFixed[11] == 0 && fFixed[12] == 0)
    return {};
  // 100-nanosecond intervals since 1601-01-01 UTC, most significant word first.
  const uint64_t fileTime = (uint64_t(fFixed[11]) << 32) | fFixed[12];
  constexpr int64_t kMsecsFrom1601To1970 = 11644473600000;
  // Dividing by 10000 turns the intervals into milliseconds before the shift to the 1970 epoch,
  // and the smaller number fits the signed type.
  const int64_t unixMsecs = static_cast<int64_t>(fileTime / 10000) - kMsecsFrom1601To1970;
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(unixMsecs, Qt::UTC).toLocalTime();
  return DateTimeToStr(QDateTimeToDateTime(local), format);
}

QString TFileVersionInfo::GetStringFileInfo(TVerInfoData item, const QString& userKey,
                                            const QString& language, const FormatSettings& format) {
  // Parsing waits for the first query, so that call is where a malformed resource throws.
  if (!fParsed)
    Parse();
  switch (item) {
  case viFlags:
    return FlagsText();
  case viBuildTime:
    return BuildTimeText(format);
  default:
    break;
  }
  const QString name = item == viUserDefined ? userKey : QLatin1String(kVerInfoKeys[item].Key);
  const TLanguageTable* table = TableFor(language);
  if (!table)
    return {};
  // Names are compared with SameIdentifier, and the first match wins if a key occurs twice.
  for (const auto& [key, value] : table->Values)
    if (SameIdentifier(key, name))
      return value;
  return {};
}

// One object, created on the first call and shared by later ones, so a successful parse is reused.
TFileVersionInfo& AppFileVersionInfo() {
  static TFileVersionInfo info;
  return info;
}

QString AppStringFileInfo(TVerInfoData item, const QString& userKey, const QString& language) {
  return AppFileVersionInfo().GetStringFileInfo(item, userKey, language);
}

int64_t GetSysInfo(TSysInfoData /*item*/) {
  return 0;
}
