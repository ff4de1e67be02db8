// Version information read from blobs of the VERSIONINFO writer: items by key, language
// choice, flags, build time, malformed and truncated data; and the program's own resource.

#include "libraries/TarvoControls/Source/FileSysInfo.h"
#include "libraries/TarvoControls/Source/VersionInfoWriter.h"

#include "Platform/Rtl/DateTime.h"
#include "tests/support/ErrorText.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vw = version_info_writer;

namespace {

// Builds version resources in memory, reads them back and compares the text of single items. A
// sample with a Russian and an English table is the base; tests change its fixed words, its tables
// or the finished bytes before the lookup. Parsing happens at the first lookup, not when the
// reader is made, so damaged data shows up as an error there, while data with another root simply
// gives empty text. The last tests run the generator program and read the resource built into the
// test program.
const std::string kParseError = "Error parsing VERSIONINFO resource data";

vw::TVersionResource Sample() {
  vw::TVersionResource r;
  r.Fixed[vw::fwSignature] = vw::kFixedSignature;
  r.Fixed[vw::fwFileFlags] = 0x03;
  r.Fixed[vw::fwFileType] = 1;
  // The Russian table is written first although 0409 sorts before 0419, so a reader that takes the
  // first table as written differs from one that sorts. The hex digits of the keys are in mixed
  // case on purpose of coverage: E3 in one, b0 in the other.
  r.Tables = {
      {QStringLiteral("041904E3"),
       {{QStringLiteral("ProductName"), QString::fromUtf8("Терминал")},
        {QStringLiteral("Comments"), QString()},
        {QStringLiteral("CompanyName"), QString::fromUtf8("Компания")}}},
      {QStringLiteral("040904b0"),
       {{QStringLiteral("Comments"), QString()},
        {QStringLiteral("ProductName"), QStringLiteral("Terminal")},
        {QStringLiteral("CompanyName"), QStringLiteral("Company")},
        {QStringLiteral("FileDescription"), QStringLiteral("Description")},
        {QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
        {QStringLiteral("InternalName"), QStringLiteral("internal")},
        {QStringLiteral("LegalCopyright"), QStringLiteral("(c)")},
        {QStringLiteral("LegalTrademarks"), QStringLiteral("tm")},
        {QStringLiteral("OriginalFilename"), QStringLiteral("orig")},
        {QStringLiteral("ProductVersion"), QStringLiteral("1.2")},
        {QStringLiteral("Custom"), QStringLiteral("own")}}},
  };
  // The low word is the language and the high word the code page: 0x04e30419 stands for language
  // 0419 with code page 04E3, the table key with its halves swapped.
  r.Translations = {0x04e30419, 0x04b00409};
  return r;
}

// The language comes before the user key here, but after it in GetStringFileInfo. A new reader is
// made per call, so no parsed state carries over between lookups.
QString Info(const QByteArray& blob, TVerInfoData item, const QString& language = {},
             const QString& userKey = {}) {
  TFileVersionInfo info = TFileVersionInfo::FromBytes(blob);
  return info.GetStringFileInfo(item, userKey, language);
}

TEST(FileVersionInfo, EveryItemByKeyAndLabel) {
  const QByteArray blob = vw::Write(Sample());
  struct Case {
    TVerInfoData item;
    const char* key;
    const char* label;
    const char* value;
  };
  const Case cases[] = {
      {viComments, "Comments", "Comments:", ""},
      {viCompanyName, "CompanyName", "Company Name:", "Company"},
      {viFileDescription, "FileDescription", "File Description:", "Description"},
      {viFileVersion, "FileVersion", "File Version:", "1.2.3.4"},
      {viInternalName, "InternalName", "Internal Name:", "internal"},
      {viLegalCopyright, "LegalCopyright", "Legal Copyright:", "(c)"},
      {viLegalTrademarks, "LegalTrademarks", "Legal Trademarks:", "tm"},
      {viOriginalFilename, "OriginalFilename", "Original Filename:", "orig"},
      {viProductName, "ProductName", "Product Name:", "Terminal"},
      {viProductVersion, "ProductVersion", "Product Version:", "1.2"},
      {viUserDefined, "UserDefinedKey", "User-defined Key:", "own"},
      {viFlags, "Flags", "Module Attributes:", "Debug Build, Pre-Release Build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The item's enum value is the index into the key table, so the order of the two has to stay
    // in step.
    EXPECT_STREQ(kVerInfoKeys[c.item].Key, c.key);
    EXPECT_STREQ(kVerInfoKeys[c.item].Label, c.label);
    // The user key is passed for every item, yet only viUserDefined answers with the value of
    // "Custom"; the others ignore it.
    EXPECT_EQ(Info(blob, c.item, QStringLiteral("en"), QStringLiteral("Custom")),
              QString::fromUtf8(c.value));
  }
  // Checked apart from the loop for its key and label only: the sample has no file date, so there
  // is no value to compare.
  EXPECT_STREQ(kVerInfoKeys[viBuildTime].Key, "BuildTime");
  EXPECT_STREQ(kVerInfoKeys[viBuildTime].Label, "Build Time:");
}

TEST(FileVersionInfo, LanguageChoice) {
  const QByteArray blob = vw::Write(Sample());
  // The translation list names 0419 first: that is the default language.
  EXPECT_EQ(Info(blob, viProductName, QStringLiteral("en")), QStringLiteral("Terminal"));
  EXPECT_EQ(Info(blob, viProductName, QStringLiteral("ru")), QString::fromUtf8("Терминал"));
  // There is no German table, so the default language answers, the same as with no language given
  // at all.
  EXPECT_EQ(Info(blob, viProductName, QStringLiteral("de")), QString::fromUtf8("Терминал"));
  EXPECT_EQ(Info(blob, viProductName), QString::fromUtf8("Терминал"));
  // No "0422" table: the first table of the sorted list, 0409.
  EXPECT_EQ(Info(blob, viProductName, QStringLiteral("uk")), QStringLiteral("Terminal"));

  // Without a translation list "de" also takes the first table.
  vw::TVersionResource noTranslation = Sample();
  // With the list gone there is no default language, and the choice falls to the first table in
  // sorted order, 0409.
  noTranslation.Translations.clear();
  EXPECT_EQ(Info(vw::Write(noTranslation), viProductName, QStringLiteral("de")),
            QStringLiteral("Terminal"));
  // The added table goes last in the data and is still found, as an exact language match comes
  // before any fallback.
  noTranslation.Tables.append({QStringLiteral("042204b0"), {{"ProductName", "uk"}}});
  EXPECT_EQ(Info(vw::Write(noTranslation), viProductName, QStringLiteral("uk")), "uk");

  vw::TVersionResource noTables = Sample();
  noTables.Tables.clear();
  EXPECT_EQ(Info(vw::Write(noTables), viProductName, QStringLiteral("en")), QString());
}

TEST(FileVersionInfo, EmptyValueDoesNotStopTheTable) {
  // Comments (value length 0) comes first in both tables; the values after it are read.
  const QByteArray blob = vw::Write(Sample());
  EXPECT_EQ(Info(blob, viComments, QStringLiteral("ru")), QString());
  EXPECT_EQ(Info(blob, viCompanyName, QStringLiteral("ru")), QString::fromUtf8("Компания"));
}

TEST(FileVersionInfo, FlagsAndFileType) {
  struct Case {
    uint32_t flags;
    uint32_t type;
    const char* text;
  };
  // The names come out in alphabetical order, not in the order of the bits: with 0x3f, Patched
  // Build (0x04) precedes Pre-Release Build (0x02). File type 2 adds DLL at the end, and type 1
  // adds nothing.
  const Case cases[] = {
      {0x00, 1, ""},
      {0x03, 1, "Debug Build, Pre-Release Build"},
      {0x3f, 2,
       "Debug Build, InfoInferred, Patched Build, Pre-Release Build, Private Build, Special "
       "Build, DLL"},
      {0x00, 2, "DLL"},
      {0x08, 1, "Private Build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vw::TVersionResource r = Sample();
    r.Fixed[vw::fwFileFlags] = c.flags;
    r.Fixed[vw::fwFileType] = c.type;
    EXPECT_EQ(Info(vw::Write(r), viFlags), QString::fromLatin1(c.text));
  }
}

TEST(FileVersionInfo, BuildTime) {
  vw::TVersionResource r = Sample();
  // A file date of zero means no build time, and the text is empty.
  EXPECT_EQ(Info(vw::Write(r), viBuildTime), QString());

  const int64_t seconds = 1767225600; // 2026-01-01 00:00:00 UTC
  const uint64_t fileTime = vw::FileTimeFromUnixSeconds(seconds);
  // The 64-bit file time is stored as two words: the upper half goes to MS and the lower to LS.
  r.Fixed[vw::fwFileDateMS] = static_cast<uint32_t>(fileTime >> 32);
  r.Fixed[vw::fwFileDateLS] = static_cast<uint32_t>(fileTime);
  // The reader reports local time, so the expected value is converted as well and the test holds
  // in any time zone.
  const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
  EXPECT_EQ(Info(vw::Write(r), viBuildTime), DateTimeToStr(QDateTimeToDateTime(local)));
}

TEST(FileVersionInfo, AnotherRootOrNoResourceGivesEmptyResults) {
  const QByteArray other =
      vw::Block(QStringLiteral("SOMETHING_ELSE"), 52, 0, vw::FixedInfoBytes(Sample().Fixed), {});
  QByteArray wrongSize = vw::Write(Sample());
  // Offset 2 of the header holds the length of the value. The fixed information takes 52 bytes, so
  // a root that claims 40 is not accepted as version information and gives empty results, not an
  // error.
  qToLittleEndian<uint16_t>(40, wrongSize.data() + 2);
  for (const QByteArray& blob : {other, wrongSize, QByteArray()}) {
    TFileVersionInfo info = TFileVersionInfo::FromBytes(blob);
    EXPECT_EQ(info.GetStringFileInfo(viProductName, {}, QStringLiteral("en")), QString());
    EXPECT_EQ(info.GetStringFileInfo(viFlags), QString());
  }
  TFileVersionInfo missing(QStringLiteral(":/no/such/resource"));
  EXPECT_EQ(missing.GetStringFileInfo(viProductName), QString());
}

TEST(FileVersionInfo, MalformedDataRaisesFromTheFirstLookupAndStaysUnparsed) {
  const QByteArray good = vw::Write(Sample());
  QByteArray badSignature = good;
  // The header is 6 bytes of lengths and type plus the 16 characters of "VS_VERSION_INFO" with its
  // terminator, 32 bytes. That makes 38, padded to 40, where the signature starts.
  badSignature[40] = 0; // the first byte of the fixed information (after a 40-byte header)
  QByteArray badTableKey = vw::Write([] {
    vw::TVersionResource r = Sample();
    // A table key needs eight hex digits, language and code page; four are a parse error.
    r.Tables[0].Key = QStringLiteral("0419");
    return r;
  }());
  QByteArray shortLength = good;
  qToLittleEndian<uint16_t>(10, shortLength.data()); // less than its own header
  for (const QByteArray& blob : {badSignature, badTableKey, shortLength}) {
    // Outside the error check because making the reader must not raise; the damage is reported by
    // the lookup.
    TFileVersionInfo info = TFileVersionInfo::FromBytes(blob);
    EXPECT_EQ(
        tt_test::ErrorText<EFileVersionInfoError>([&] { info.GetStringFileInfo(viProductName); }),
        kParseError);
    // Not parsed: the next lookup fails again instead of answering empty.
    EXPECT_EQ(tt_test::ErrorText<EFileVersionInfoError>([&] { info.GetStringFileInfo(viFlags); }),
              kParseError);
  }
}

TEST(FileVersionInfo, EveryTruncationIsAnErrorAndNeverReadsOutside) {
  const QByteArray good = vw::Write(Sample());
  // Every block then runs past the end of the data, even where the cut falls inside a key
  // that would otherwise just not match. The copies are exact-size buffers, so the
  // sanitizers catch any read past the end.
  for (qsizetype size = 1; size < good.size(); ++size) {
    SCOPED_TRACE(size);
    const QByteArray cut(good.constData(), size);
    TFileVersionInfo info = TFileVersionInfo::FromBytes(cut);
    const std::string error = tt_test::ErrorText<EFileVersionInfoError>(
        [&] { EXPECT_EQ(info.GetStringFileInfo(viProductName), QString()); });
    EXPECT_EQ(error, kParseError);
  }
}

TEST(FileVersionInfo, GeneratorTakesTheBuildTimeFromSourceDateEpoch) {
  tt_test::TempFolder folder;
  const std::string out = folder.File("VERSION_1.bin");
  // Set before the generator starts, so that it finds the fixed time in its environment. The last
  // argument replaces a value that is already there.
  setenv("SOURCE_DATE_EPOCH", "1767225600", 1); // 2026-01-01 00:00:00 UTC
  const tt_test::CommandResult run =
      tt_test::RunCommand({VERSION_RESOURCE_BINARY, out, "2.3.4", "0x02"});
  // Cleared before the first ASSERT, since a failing one leaves the test at once and the variable
  // would then reach later tests in this process.
  unsetenv("SOURCE_DATE_EPOCH");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  QFile file(QString::fromStdString(out));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TFileVersionInfo info = TFileVersionInfo::FromBytes(file.readAll());
  const QDateTime local = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC).toLocalTime();
  EXPECT_EQ(info.GetStringFileInfo(viBuildTime), DateTimeToStr(QDateTimeToDateTime(local)));
  EXPECT_EQ(info.GetStringFileInfo(viProductVersion, {}, QStringLiteral("uk")), "2.3.4");
  EXPECT_EQ(info.GetStringFileInfo(viFlags), "Pre-Release Build");

  // A version of two parts instead of three is refused with exit code 2.
  EXPECT_EQ(tt_test::RunCommand({VERSION_RESOURCE_BINARY, out, "2.3", "0"}).exitCode, 2);
}

TEST(FileVersionInfo, ProgramResource) {
  EXPECT_EQ(AppStringFileInfo(viProductVersion, {}, QStringLiteral("en")),
            QStringLiteral(TT_VERSION));
  EXPECT_EQ(AppStringFileInfo(viFileDescription, {}, QStringLiteral("ru")),
            QString::fromUtf8("Торговый терминал"));
  EXPECT_EQ(AppStringFileInfo(viFileDescription, {}, QStringLiteral("uk")),
            QString::fromUtf8("Торговий термінал"));
  // With no language given the program's own resource answers in English, unlike the sample above,
  // whose default is Russian.
  EXPECT_EQ(AppStringFileInfo(viFileDescription), QStringLiteral("Trading terminal"));
  // The time depends on when the program was built, so the test asks only that there is one.
  EXPECT_FALSE(AppStringFileInfo(viBuildTime).isEmpty());
  EXPECT_EQ(GetSysInfo(siTotalPhys), 0);
  EXPECT_EQ(GetSysInfo(siCPU), 0);
}

} // namespace
