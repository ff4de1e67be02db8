/*
 * Loads delimited Windows-1251 text into the records of a table and collects a message for what
 * could not be read. LoadFromFile and LoadFromBytes lead to Load, which matches the header with
 * the table's columns and then runs LoadRecords; there each record passes through LoadRecord and
 * StoreValue into a new row. ReadLine and NextValue share fRecord and fStart, so values come in
 * order and after a ReadLine. Errors travel as exceptions: a header error ends the load, while a
 * line error may be followed by the next line, depending on the options and the user's answer.
 */
#include "libraries/Rvs/Source/Data/RvsImport.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Key is looked up by the translator, with Text passed along. Placeholders are filled later by
// Format, so a changed text must keep their number, order and kinds.
struct TImportText {
  const char* Key;
  const char* Text;
};

// In the order of TImportStrId.
constexpr TImportText kImportTexts[] = {
    {"sImportNoHeader", "No column headers in input file"},
    {"sImportBadId", "invalid identifier"},
    {"sImportBadValue", "invalid value"},
    {"sImportContinue", "Continue loading %s?"},
    {"sImportErrorLn", "Error in line #%d:\r\n%s."},
    {"sImportErrorCol", "Error in line #%d, column \"%s\":\r\n%s."},
    {"sImportFileOk", "File \"%s\" loaded"},
    {"sImportFileBad", "Error loading %s"},
    {"sImportStats", "%d %[record;records] read, %d %[record;records] loaded."},
    {"sImportBadSec", "invalid security"},
    {"sImportBadSecMkt", "security is not trading on given market"},
    {"sImportDecimOvf", "too many digits after decimal separator"},
    {"sImportIntegerOvf", "too many digits in integer part of a number"},
    {"sImportLengthOvf", "allowed length exceeded"},
    {"sWrongTab", ". Perhaps, the selected tab does not correspond to the file being loaded."},
    {"sImportProgress", "Loading packet \"%s\"..."},
};
// ImportText indexes the table by the enum value, so a missing entry would shift texts or read
// past the end. This catches a wrong count but not two swapped entries, and it needs
// iidImportProgress to stay the last id.
static_assert(std::size(kImportTexts) == size_t(iidImportProgress) + 1);

// Import errors carry their own texts; any other failure of a line is reported with its
// message.
QString MessageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

// The digits of a number text: sign, integer digits, one decimal separator ('.' or the
// settings' separator), decimals and an optional exponent. `canonical` is the text with
// '.' as separator. False when the text is not such a number.
bool ScanNumber(const QString& text, QChar separator, QString& canonical, int& integerDigits,
                int& fractionDigits, bool& exponent) {
  // The outputs are set before anything can fail, because StoreNumber passes its counters in
  // uninitialised.
  canonical.clear();
  integerDigits = 0;
  fractionDigits = 0;
  exponent = false;
  const QString trimmed = text.trimmed();
  qsizetype i = 0;
  if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+'))
    canonical += trimmed[i++];
  // Leading zeros do not count as integer digits, though they stay in `canonical`: "007.50" gives
  // integerDigits 1 and fractionDigits 1.
  bool leading = true;
  bool fraction = false;
  int trailingZeros = 0;
  bool anyDigit = false;
  for (; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (c >= u'0' && c <= u'9') {
      anyDigit = true;
      canonical += c;
      if (fraction) {
        ++fractionDigits;
        trailingZeros = c == u'0' ? trailingZeros + 1 : 0;
      } else if (!(leading && c == u'0')) {
        leading = false;
        ++integerDigits;
      }
    } else if (!fraction && (c == separator || c == u'.')) {
      // A second separator finds `fraction` set and falls through to the refusal, so grouped
      // numbers such as "1.234,5" are not accepted.
      fraction = true;
      canonical += u'.';
    } else if (anyDigit && (c == u'e' || c == u'E')) {
      // The rest is copied without a check and left to the later conversion. The digit counts then
      // cover the mantissa alone, which is why StoreNumber skips its digit limits when `exponent`
      // is set.
      exponent = true;
      canonical += trimmed.mid(i);
      break;
    } else {
      return false;
    }
  }
  // Zeros at the end carry no precision: "1.500" counts as one decimal and passes for a column
  // with one.
  fractionDigits -= trailingZeros;
  return anyDigit;
}

// Reads `text` from `at` by a FormatDateTime pattern, as the exporter wrote it with the same
// settings: digits for the number letters, the settings' month and day names, "/" and ":"
// for their separators, am/pm markers, quoted and other literals. The fields found are set;
// false when the text does not follow the pattern.
struct TDateFields {
  // -1 marks a date part that was not read; TryPatternDate requires all three. The time parts
  // start at zero, so a pattern without seconds still gives a full time.
  int Year = -1, Month = -1, Day = -1, Hour = 0, Minute = 0, Second = 0, Msec = 0;
  bool Pm = false, TwelveHour = false;
};

// Takes one to maxDigits ASCII digits and stops, so adjoining fields can be split: "20240131" by
// "yyyymmdd" gives 2024, 1 and 31. The limit also keeps `value` from overflowing.
bool ReadDigits(const QString& text, qsizetype& at, int maxDigits, int& value) {
  int count = 0;
  value = 0;
  while (at < text.size() && count < maxDigits && text[at].isDigit() && text[at].unicode() < 0x80) {
    value = value * 10 + (text[at].unicode() - u'0');
    ++at;
    ++count;
  }
  return count > 0;
}

// Gives a 1-based index, so that a month name yields the month number directly. Empty names are
// skipped because they would match at any position.
bool ReadName(const QString& text, qsizetype& at, const QString* names, int count, int& index) {
  for (int i = 0; i < count; ++i)
    if (!names[i].isEmpty() &&
        QStringView(text).mid(at).startsWith(names[i], Qt::CaseInsensitive)) {
      index = i + 1;
      at += names[i].size();
      return true;
    }
  return false;
}

// Moves `at` past the matched part. Text left over is no error here, the caller has to check it;
// on false, `at` and `f` may be partly changed.
bool ReadByPattern(const QString& text, qsizetype& at, const QString& pattern,
                   const FormatSettings& fs, TDateFields& f) {
  // The last letter token seen; separators and quoted text do not reset it. It tells minutes from
  // months: in "hh:mm" the "mm" follows H and is read as N.
  char16_t last = 0;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    char16_t token = c.toUpper().unicode();
    const bool letter = c.unicode() < 0x80 && c.isLetter();
    qsizetype run = 1;
    while (letter && i + run < pattern.size() && pattern[i + run].toUpper().unicode() == token)
      ++run;
    if (letter && token == u'M' && last == u'H')
      token = u'N';
    if (letter)
      last = token;
    int value = 0;
    switch (letter ? token : 0) {
    case u'Y':
      if (!ReadDigits(text, at, run <= 2 ? 2 : 4, value))
        return false;
      // Two-digit years fall between 1951 and 2050: 50 gives 2050, and 51 gives 51 + 2000 - 100 =
      // 1951.
      f.Year = run <= 2 ? value + 2000 - (value > 50 ? 100 : 0) : value;
      break;
    case u'M':
      if (run <= 2
              ? !ReadDigits(text, at, 2, f.Month)
              : !ReadName(text, at, run == 3 ? fs.ShortMonthNames : fs.LongMonthNames, 12, f.Month))
        return false;
      break;
    case u'D':
      if (run <= 2) {
        if (!ReadDigits(text, at, 2, f.Day))
          return false;
      } else if (run <= 4) {
        // The day name is read to get past it; it is not compared with the date.
        if (!ReadName(text, at, run == 3 ? fs.ShortDayNames : fs.LongDayNames, 7, value))
          return false;
      } else {
        return false;
      }
      break;
    case u'H':
      if (!ReadDigits(text, at, 2, f.Hour))
        return false;
      break;
    case u'N':
      if (!ReadDigits(text, at, 2, f.Minute))
        return false;
      break;
    case u'S':
      if (!ReadDigits(text, at, 2, f.Second))
        return false;
      break;
    case u'Z':
      // The digits are a count of milliseconds and not a decimal fraction: "5" means 5 ms, not
      // 500.
      if (!ReadDigits(text, at, 3, f.Msec))
        return false;
      break;
    case u'A': {
      // The markers as FormatDateTime writes them: the pattern's own letters for "am/pm" and
      // "a/p", the settings' texts for "ampm"; any other "a" is a literal.
      const QStringView rest = QStringView(pattern).mid(i);
      QString am;
      QString pm;
      qsizetype width = 0;
      if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
        am = pattern.mid(i, 2);
        pm = pattern.mid(i + 3, 2);
        width = 5;
      } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
        am = pattern.mid(i, 1);
        pm = pattern.mid(i + 2, 1);
        width = 3;
      } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
        am = fs.TimeAMString;
        pm = fs.TimePMString;
        width = 4;
      } else {
        // Consumes one pattern character instead of the whole run, so each further "a" is examined
        // afresh.
        if (at >= text.size() || text[at] != c)
          return false;
        ++at;
        ++i;
        continue;
      }
      f.TwelveHour = true;
      const QStringView input = QStringView(text).mid(at);
      // An empty marker is passed over, since startsWith would accept it anywhere. If the settings
      // define neither text, an "ampm" pattern cannot be matched.
      if (!pm.isEmpty() && input.startsWith(pm, Qt::CaseInsensitive)) {
        f.Pm = true;
        at += pm.size();
      } else if (!am.isEmpty() && input.startsWith(am, Qt::CaseInsensitive)) {
        at += am.size();
      } else {
        return false;
      }
      i += width;
      continue;
    }
    case 0: {
      if (c == u'\'' || c == u'"') {
        const qsizetype close = pattern.indexOf(c, i + 1);
        // Without a closing quote the rest of the pattern is the literal, as a length of -1 makes
        // mid take everything.
        const QString literal = pattern.mid(i + 1, close < 0 ? -1 : close - i - 1);
        if (!QStringView(text).mid(at).startsWith(literal))
          return false;
        at += literal.size();
        i = close < 0 ? pattern.size() : close + 1;
        continue;
      }
      QChar expected = c;
      if (c == u'/')
        expected = fs.DateSeparator;
      else if (c == u':')
        expected = fs.TimeSeparator;
      // A separator that the settings leave null consumes nothing from the text.
      if (!expected.isNull()) {
        if (at >= text.size() || text[at] != expected)
          return false;
        ++at;
      }
      break;
    }
    default:
      return false;
    }
    i += letter ? run : 1;
  }
  return true;
}

// The fallback of the date conversion for texts that the settings' parsers do not read (a
// short date format with month names, say): the exporter's own patterns read back.
bool TryPatternDate(const QString& text, TRvsDataType type, const FormatSettings& fs,
                    TDateTime& value) {
  TDateFields f;
  qsizetype at = 0;
  if (type != dtTime && !ReadByPattern(text, at, fs.ShortDateFormat, fs, f))
    return false;
  // A date-time text may end after its date; the time fields then keep their zeros and the result
  // is midnight.
  if (type == dtDateTime && at < text.size()) {
    if (text[at] != u' ')
      return false;
    ++at;
  }
  if (type != dtDate && at < text.size() && !ReadByPattern(text, at, fs.LongTimeFormat, fs, f))
    return false;
  // Trailing text after a full match makes the whole value invalid instead of being dropped.
  if (at != text.size())
    return false;
  if (f.TwelveHour) {
    if (f.Hour < 1 || f.Hour > 12)
      return false;
    // The remainder turns 12 into 0 before the afternoon half is added: 12 AM gives 0, 12 PM gives
    // 12, 1 PM gives 13.
    f.Hour = f.Hour % 12 + (f.Pm ? 12 : 0);
  }
  TDateTime time;
  if (!TryEncodeTime(f.Hour, f.Minute, f.Second, f.Msec, time))
    return false;
  if (type == dtTime) {
    value = time;
    return true;
  }
  TDateTime date;
  if (f.Year < 0 || f.Month < 0 || f.Day < 0 || !TryEncodeDate(f.Year, f.Month, f.Day, date))
    return false;
  // In a TDateTime before day zero the fraction still counts forward from midnight although the
  // number is negative, so the time is subtracted: day -2 at 06:00 is -2.25, not -1.75.
  value = TDateTime(date.Value + (date.Value < 0 ? -time.Value : time.Value));
  return true;
}

} // namespace

// The id is used as an index without a range check, so it must be a valid TImportStrId.
QString ImportText(TImportStrId id) {
  const TImportText& entry = kImportTexts[size_t(id)];
  return Translator().Translate(u"Rvs.Consts", QString::fromLatin1(entry.Key),
                                QString::fromUtf8(entry.Text));
}

TRvsTextImporter::TRvsTextImporter(TRvsTable* aTable, IProgressIndicator* progress)
    : FormatSettings(FormatSettings::fromLocale()), fTable(aTable), fProgress(progress) {
  check(aTable != nullptr, "TRvsTextImporter: no table");
}

TRvsTextImporter::~TRvsTextImporter() = default;

namespace {

// A text of optional blanks, an optional minus and up to 18 digits whose value the column's
// integer type holds: read here without the text conversions. Anything else (a plus sign,
// hexadecimal, a value out of range) takes the general conversion with its errors.
bool PlainInteger(const QByteArray& text, TRvsDataType type, int64_t& value) {
  // `value` may already be overwritten when the result is false, so use it after true alone.
  const char* begin = text.constData();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ')
    ++begin;
  while (end > begin && end[-1] == ' ')
    --end;
  const char* digits = begin < end && *begin == '-' ? begin + 1 : begin;
  // Eighteen digits fit in 64 signed bits, so from_chars cannot overflow below. A lone minus or a
  // blank text leaves no digits and is refused here.
  if (digits == end || end - digits > 18)
    return false;
  for (const char* at = digits; at < end; ++at)
    if (*at < '0' || *at > '9')
      return false;
  if (std::from_chars(begin, end, value).ptr != end)
    return false;
  switch (type) {
  case dtShortInt:
    return value >= INT8_MIN && value <= INT8_MAX;
  case dtSmallInt:
    return value >= INT16_MIN && value <= INT16_MAX;
  case dtInteger:
    return value >= INT32_MIN && value <= INT32_MAX;
  case dtInt64:
    return true;
  case dtByte:
    return value >= 0 && value <= UINT8_MAX;
  case dtWord:
    return value >= 0 && value <= UINT16_MAX;
  case dtCardinal:
    return value >= 0 && value <= UINT32_MAX;
  default:
    return false; // unsigned 64-bit values keep the general conversion
  }
}

} // namespace

// A partial load gets the same heading as a failed one.
QString TRvsTextImporter::Summary(TRvsImportResult result) const {
  const QString head = result == irSuccess ? Format(ImportText(iidFileOk), fFileName)
                                           : Format(ImportText(iidFileBad), fFileName);
  // fReadCount is -1 when the header was not passed; the user sees 0.
  const int read = std::max(fReadCount, 0);
  // The plural forms are chosen first; the %d places that remain are filled by the Format call
  // below.
  const QString stats = FormatPlurals(ImportText(iidStats), {read, fLoadCount});
  return head + QStringLiteral("\r\n") + Format(stats, read, fLoadCount);
}

TRvsImportResult TRvsTextImporter::LoadFromFile(const QString& aFileName, const QString& aPrompt,
                                                TRvsImportMode aImportMode,
                                                TRvsImportOptions aOptions,
                                                const InterfacePtr<IRvsTextImporter>& aLoader) {
  // Set before the file is opened, so that Summary can name the file even when opening fails.
  fFileName = aFileName;
  fPrompt = aPrompt;
  QFile file(aFileName);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) {
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
      bytes.clear();
  }
  if (file.error() != QFileDevice::NoError) {
    const QString message =
        Format(ImportText(iidFileBad), aFileName) + QStringLiteral(": ") + file.errorString();
    // This path does not reach Load, so the state Load would leave after a bad header is set by
    // hand: one error, -1 read, 0 loaded.
    fErrors.assign(1, message);
    fReadCount = -1;
    fLoadCount = 0;
    if (aOptions.Contains(ioRaiseErrors))
      throw EImportFileError(message);
    return irFailed;
  }
  return LoadFromBytes(bytes, aFileName, aPrompt, aImportMode, aOptions, aLoader);
}

// The file name serves messages and the progress caption here; nothing is opened.
TRvsImportResult TRvsTextImporter::LoadFromBytes(const QByteArray& bytes, const QString& aFileName,
                                                 const QString& aPrompt, TRvsImportMode aImportMode,
                                                 TRvsImportOptions aOptions,
                                                 const InterfacePtr<IRvsTextImporter>& aLoader) {
  fFileName = aFileName;
  fPrompt = aPrompt;
  SplitLines(bytes);
  return Load(aImportMode, aOptions, aLoader);
}

// CR LF, a lone CR and a lone LF each end a line. Empty lines are kept so that an index plus one
// is the line number in the file. A final line break adds no empty line: "a\r\nb\n" gives "a" and
// "b".
void TRvsTextImporter::SplitLines(const QByteArray& bytes) {
  fStrings.clear();
  const char* data = bytes.constData();
  const qsizetype size = bytes.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    if (data[i] != '\r' && data[i] != '\n')
      continue;
    fStrings.emplace_back(data + start, i - start);
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < size)
    fStrings.emplace_back(data + start, size - start);
}

// Gathers one record, which spans several lines while its count of quotes is odd; a doubled quote
// adds two and leaves the parity alone. Lines holding 1;"a and then b" become one record, joined
// by CR LF whatever break the file had. Blank lines before a record are skipped, those inside a
// quoted value are kept.
bool TRvsTextImporter::ReadLine() {
  fRecord.clear();
  fStart = 0;
  qsizetype quotes = 0;
  int counted = 0;
  for (;;) {
    ++fCurrentLine;
    if (fCurrentLine >= int(fStrings.size())) {
      // Holding the index at the end makes further calls return false. A record whose quote is
      // still open at the end of the data is returned as it stands.
      fCurrentLine = int(fStrings.size());
      return counted > 0;
    }
    const QByteArray& line = fStrings[size_t(fCurrentLine)];
    quotes += line.count('"');
    if (!line.isEmpty() || counted > 0) {
      if (counted == 0)
        fLineNumber = fCurrentLine + 1;
      ++counted;
      if (counted > 1)
        fRecord.append("\r\n", 2);
      fRecord.append(line);
    }
    if (counted > 0 && quotes % 2 == 0)
      return true;
  }
}

// Returns the values of fRecord one after another; false means that none is left.
bool TRvsTextImporter::NextValue(QByteArray& value) {
  value.resize(0); // keeps the buffer for the next value
  // The test is ">" so that an empty last value is not lost: with ";" as delimiter, "a;" gives
  // "a", then "" at fStart 2, then false at 3.
  if (fStart > fRecord.size())
    return false;
  const char delimiter = char(fDelimiter);
  const char* data = fRecord.constData();
  const int size = int(fRecord.size());
  int i = fStart;
  // A quote has its special meaning as the first character of a value; elsewhere it is plain text.
  // Inside, a doubled quote stands for one: "a""b" gives a"b.
  if (i < size && data[i] == '"') {
    ++i;
    for (; i < size; ++i) {
      if (data[i] == '"') {
        if (i + 1 < size && data[i + 1] == '"') {
          value.append('"');
          ++i;
          continue;
        }
        ++i;
        break;
      }
      value.append(data[i]);
    }
    // Anything between the closing quote and the delimiter belongs to the value.
    while (i < size && data[i] != delimiter)
      value.append(data[i++]);
  } else {
    const int begin = i;
    while (i < size && data[i] != delimiter)
      ++i;
    value.resize(i - begin);
    if (i > begin)
      std::memcpy(value.data(), data + begin, size_t(i - begin));
  }
  fStart = i + 1;
  return true;
}

// Does not return: it throws, and LoadRecords recognises the type and does not add the line number
// again.
void TRvsTextImporter::LineError(const QString& reason) const {
  QString message = Format(ImportText(iidErrorLn), fLineNumber, reason);
  if (fOptions.Contains(ioWrongTab))
    message += ImportText(iidWrongTab);
  throw EImportLineError(message);
}

// Does not return, and callers rely on that: StoreValue uses the found master entry right after
// the call that guards it. `name` is the heading, used when there is no column.
void TRvsTextImporter::ColumnError(TRvsColumn* column, const QString& name,
                                   const QString& reason) const {
  QString message =
      Format(ImportText(iidErrorCol), fLineNumber, column ? column->Name() : name, reason);
  if (fOptions.Contains(ioWrongTab))
    message += ImportText(iidWrongTab);
  throw EImportColumnError(message);
}

// The first of several equal headings wins; -1 means none.
int TRvsTextImporter::HeaderIndex(const QString& name) const {
  for (size_t i = 0; i < fColumns.size(); ++i)
    if (fColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

void TRvsTextImporter::ReadHeader() {
  fColumns.clear();
  if (!ReadLine())
    throw EImportFileError(ImportText(iidNoHeader));
  QByteArray value;
  while (NextValue(value)) {
    THeaderColumn entry;
    entry.Name = Win1251ToString(value).trimmed();
    // Empty headings are kept too, because LoadRecord pairs values with headings by position.
    fColumns.push_back(entry);
  }
  const bool blank = std::all_of(fColumns.begin(), fColumns.end(),
                                 [](const THeaderColumn& c) { return c.Name.isEmpty(); });
  if (fColumns.empty() || blank)
    throw EImportFileError(ImportText(iidNoHeader));
}

void TRvsTextImporter::CheckHeader(TRvsImportOptions options) {
  fAllowNullRefs = true;
  for (THeaderColumn& entry : fColumns) {
    // With ioIgnoreWrongColumns an unknown heading keeps a null column, and LoadRecord reads and
    // drops its values. An unnamed heading is accepted without that option.
    entry.Column = entry.Name.isEmpty() ? nullptr : fTable->Columns()->FindColumn(entry.Name);
    if (!entry.Column && !entry.Name.isEmpty() && !options.Contains(ioIgnoreWrongColumns)) {
      QString message = Format(RvsErrorMessage("NameNotFound"), entry.Name);
      if (options.Contains(ioWrongTab))
        message += ImportText(iidWrongTab);
      throw EImportFileError(message);
    }
    // The heading alone decides, and for all reference and key columns of the load: an empty value
    // without a master record is then an error unless the extended loader allows it in
    // NullAllowed.
    if (entry.Name.compare(u"SECCODE", Qt::CaseInsensitive) == 0 ||
        entry.Name.compare(u"SECBOARD", Qt::CaseInsensitive) == 0)
      fAllowNullRefs = false;
  }
}

TRvsImportResult TRvsTextImporter::Load(TRvsImportMode aImportMode, TRvsImportOptions aOptions,
                                        const InterfacePtr<IRvsTextImporter>& aLoader) {
  fImportMode = aImportMode;
  fOptions = aOptions;
  fLoader = aLoader;
  // Null when there is no loader or it lacks the extended interface; each use of fLoaderEx tests
  // for that.
  fLoaderEx = InterfacePtr<IRvsTextImporterEx>(dynamic_cast<IRvsTextImporterEx*>(aLoader.get()));
  // Stays -1 until the header is accepted; the handler below uses it to tell irFailed from
  // irPartial.
  fReadCount = -1;
  fLoadCount = 0;
  fCurrentLine = -1;
  fErrors.clear();
  // The indexes hold copies of master data, which may have changed since the previous load.
  fMasterIndexes.clear();
  TRvsImportResult result = irFailed;
  try {
    try {
      ReadHeader();
      CheckHeader(fOptions);
    } catch (const EImportFileError& error) {
      fErrors.push_back(error.Message());
      throw;
    }
    fReadCount = 0;
    LoadRecords();
    // A rejected row counts as read but not as loaded, so 10 read and 9 loaded is partial, as is a
    // load the user stopped. A header with no records after it is a success with 0 of 0.
    result = fReadCount == fLoadCount ? irSuccess : irPartial;
  } catch (...) {
    result = fReadCount < 0 ? irFailed : irPartial;
    if (fLoaderEx)
      fLoaderEx->LoadFinished(fImportMode, fOptions.Contains(ioRaiseErrors), result, fReadCount,
                              fLoadCount);
    // Both LoadFinished notifications go out before the exception is passed on. Without
    // ioRaiseErrors it ends here, and the caller sees the result and fErrors.
    if (fOptions.Contains(ioRaiseErrors)) {
      LoadFinished(result);
      throw;
    }
    LoadFinished(result);
    return result;
  }
  if (fLoaderEx)
    fLoaderEx->LoadFinished(fImportMode, fOptions.Contains(ioRaiseErrors), result, fReadCount,
                            fLoadCount);
  LoadFinished(result);
  return result;
}

void TRvsTextImporter::LoadRecords() {
  struct TLoadGuard {
    TRvsTable* table;
    IProgressIndicator* progress;
    ~TLoadGuard() {
      table->UnlockControls();
      if (progress)
        progress->Finish();
    }
  };
  if (fProgress)
    fProgress->Start(Format(ImportText(iidImportProgress), QFileInfo(fFileName).fileName()),
                     int(fStrings.size()), 2);
  fTable->FreezeControls();
  // Created after Start and FreezeControls, so it undoes what has really been done, on each way
  // out including the rethrows below.
  TLoadGuard guard{fTable, fProgress};
  if (fLoader)
    fLoader->LoadStarted(fTable);
  bool askAgain = true;
  while (ReadLine()) {
    ++fReadCount;
    // The row belongs to this pointer until Add has returned; a failure before that deletes it,
    // and the table keeps no half-filled record.
    std::unique_ptr<TRvsRecord> row = fTable->NewRow();
    try {
      LoadRecord(row.get());
      // The loader sees the row filled but not yet in the table; an exception from it rejects the
      // row like a bad value.
      if (fLoader)
        fLoader->RecordLoaded(row.get());
      fTable->Records()->Add(row.get());
      (void)row.release(); // the table owns it now
      ++fLoadCount;
    } catch (const std::exception& error) {
      QString message = MessageOf(error);
      // These two types already name the line in their message; others get it added here.
      const bool own = dynamic_cast<const EImportLineError*>(&error) ||
                       dynamic_cast<const EImportColumnError*>(&error);
      if (!own)
        message = Format(ImportText(iidErrorLn), fLineNumber, message);
      fErrors.push_back(message);
      if (fOptions.Contains(ioRaiseErrors)) {
        if (own)
          throw;
        throw EImportLineError(message);
      }
      if (askAgain && !fOptions.Contains(ioIgnoreWrongContent)) {
        // "Yes to all" stops the questions while messages are still collected. An answer other
        // than the two kinds of yes ends the load, and rows added so far stay in the table.
        const int answer = AskContinue(message);
        if (answer == kAnswerYesToAll)
          askAgain = false;
        else if (answer != kAnswerYes)
          break;
      }
    }
    if (fProgress)
      fProgress->Step();
  }
}

void TRvsTextImporter::LoadRecord(TRvsRecord* row) {
  BeginRecord(row);
  QByteArray text;
  // The headings set the pace: a short line gives empty texts for the missing values, and surplus
  // values are ignored. A value is read even where the heading has no column, or the following
  // ones would shift.
  for (fCurrentColumn = 0; fCurrentColumn < int(fColumns.size()); ++fCurrentColumn) {
    const THeaderColumn& entry = fColumns[size_t(fCurrentColumn)];
    if (!NextValue(text))
      text.clear();
    if (!entry.Column)
      continue;
    StoreValue(row, entry.Column, entry.Name, text);
    EndColumn(entry.Column, row);
  }
  EndRecord(row);
}

bool TRvsTextImporter::NullAllowed(TRvsColumn* column) const {
  return fAllowNullRefs || (fLoaderEx && fLoaderEx->AllowNullReference(column));
}

const QHash<QByteArray, Variant>& TRvsTextImporter::MasterIndex(TRvsColumn* column,
                                                                bool byDisplay) {
  auto& index = fMasterIndexes[{column, byDisplay}];
  // Built on first use for each column and mode. An index that came out empty is built again at
  // the next call.
  if (!index.isEmpty())
    return index;
  TRvsCustomTable* master = column->MasterTable();
  TRvsColumn* keyField = column->MasterField();
  // A reference is searched by the text shown to the user, a lookup key by the key itself; both
  // give the master key.
  TRvsColumn* displayField = byDisplay ? column->TargetField() : keyField;
  if (!master || !keyField || !displayField)
    return index;
  TRvsTableRecordList* records = master->Records();
  for (int i = 0; i < records->Count(); ++i) {
    auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
    const Variant shown = record->GetDataC(displayField);
    if (shown.IsNull())
      continue;
    const QByteArray key = StringToWin1251Lossy(VarToStr(shown, FormatSettings));
    // Of several master records with the same text the first one counts. The map key is in
    // Windows-1251 so that it can be compared with the file's bytes directly.
    if (!index.contains(key))
      index.insert(key, record->GetDataC(keyField));
  }
  return index;
}

void TRvsTextImporter::StoreValue(TRvsRecord* row, TRvsColumn* column, const QString& name,
                                  const QByteArray& source) {
  // The source stays unshared, so the reader reuses its buffer for the next value.
  QByteArray accepted;
  if (fLoaderEx) {
    Variant value = Variant::FromAnsi(source);
    // The loader may replace the value; when it returns false the cell is left untouched.
    if (!fLoaderEx->AcceptValue(column, value))
      return;
    accepted = value.IsNull() || value.IsEmpty() ? QByteArray() : VariantToAnsi(value);
  }
  const QByteArray& text = fLoaderEx ? accepted : source;
  const TRvsDataType type = column->DataType();
  // A reference is translated to the master key and stored in the source field. A lookup key is
  // checked for existence, and a text that is not empty goes on to the normal conversion below.
  if (column->IsReference() || column->IsLookupKey()) {
    const bool reference = column->IsReference();
    TRvsColumn* target = reference ? column->SourceField() : column;
    QByteArray key = text;
    // An empty string key is looked up as one blank.
    if (!reference && key.isEmpty() && IsStringType(type))
      key = " ";
    const QHash<QByteArray, Variant>& index = MasterIndex(column, reference);
    const auto found = index.constFind(key);
    if (found == index.constEnd()) {
      if (text.isEmpty() && NullAllowed(column)) {
        if (target)
          row->SetNullC(target);
        return;
      }
      ColumnError(column, name, ImportText(reference ? iidBadValue : iidBadId));
    }
    if (!target)
      return;
    if (reference) {
      row->SetDataC(target, found.value());
      return;
    }
    // The conversion below skips empty texts, so the key of the blank master record has to be
    // stored here.
    if (text.isEmpty()) {
      row->SetDataC(target, found.value());
      return;
    }
  }
  // An empty text leaves the cell as NewRow made it; it is not set to null.
  if (text.isEmpty() || column->Calculated())
    return;
  try {
    switch (type) {
    case dtBoolean:
      // Exactly "Y" is true; any other text, "y" and "1" included, is stored as false without an
      // error.
      row->SetDataC(column, Variant(text == "Y"));
      return;
    case dtDouble:
    case dtCurrency:
    case dtFixed:
      StoreNumber(row, column, name, text);
      return;
    case dtDateTime:
    case dtDate:
    case dtTime: {
      TDateTime value;
      const QString dateText = Win1251ToString(text).trimmed();
      const bool parsed = type == dtDate   ? TryStrToDate(dateText, value, FormatSettings)
                          : type == dtTime ? TryStrToTime(dateText, value, FormatSettings)
                                           : TryStrToDateTime(dateText, value, FormatSettings);
      if (!parsed && !TryPatternDate(dateText, type, FormatSettings, value))
        ColumnError(column, name, ImportText(iidBadValue));
      row->SetDataC(column, Variant(value));
      return;
    }
    case dtChars:
    case dtString:
    case dtPooledString:
      // The length is checked in Windows-1251 bytes here, and in UTF-16 units for wide strings
      // below.
      if (text.size() > column->Length())
        ColumnError(column, name, ImportText(iidImportLengthOvf));
      row->SetDataC(column, Variant::FromAnsi(text));
      return;
    case dtWideString: {
      const QString wide = Win1251ToString(text);
      if (wide.size() > column->Length())
        ColumnError(column, name, ImportText(iidImportLengthOvf));
      row->SetDataC(column, Variant(wide));
      return;
    }
    default: {
      int64_t whole = 0;
      if (IsIntegerType(type) && PlainInteger(text, type, whole)) {
        row->SetDataC(column, Variant(whole));
        return;
      }
      // Integers that PlainInteger declines arrive here as text; a conversion error thrown by the
      // store becomes a "bad value" message in the last handler.
      row->SetDataC(column, Variant(Win1251ToString(text).trimmed()));
      return;
    }
    }
  } catch (const EImportColumnError&) {
    // Passed on unchanged, or the handler below would replace a precise reason, such as an
    // exceeded length, with the general one.
    throw;
  } catch (const std::exception&) {
    ColumnError(column, name, ImportText(iidBadValue));
  }
}

void TRvsTextImporter::StoreNumber(TRvsRecord* row, TRvsColumn* column, const QString& name,
                                   const QByteArray& text) {
  QString canonical;
  int integerDigits;
  int fractionDigits;
  bool exponent;
  if (!ScanNumber(Win1251ToString(text), FormatSettings.DecimalSeparator, canonical, integerDigits,
                  fractionDigits, exponent))
    ColumnError(column, name, ImportText(iidBadValue));
  // With caRowDecimals the column sets no limit on decimals; -1 switches that check off.
  const int decimals = column->Attributes().Contains(caRowDecimals) ? -1 : column->Decimals();
  const int precision = column->Precision();
  if (!exponent) {
    if (decimals >= 0 && fractionDigits > decimals)
      ColumnError(column, name, ImportText(iidImportDecimOvf));
    // The precision covers both parts: with precision 10 and 2 decimals, 8 integer digits fit. A
    // precision of 0 means no limit.
    if (precision > 0 && integerDigits > precision - std::max(decimals, 0))
      ColumnError(column, name, ImportText(iidImportIntegerOvf));
  }
  // `canonical` has "." as its separator whatever the user's settings, so it must be converted
  // with the invariant ones. The leading "::" is needed because a member named FormatSettings
  // hides the type.
  const ::FormatSettings& invariant = FormatSettings::Invariant();
  switch (column->DataType()) {
  case dtDouble: {
    double value;
    if (!TryStrToFloat(canonical, value, invariant))
      ColumnError(column, name, ImportText(iidBadValue));
    row->SetDataC(column, Variant(value));
    return;
  }
  case dtCurrency: {
    int64_t scaled;
    if (!TryStrToCurr(canonical, scaled, invariant))
      ColumnError(column, name, ImportText(iidImportIntegerOvf));
    row->SetDataC(column, Variant(Currency::FromScaled(scaled)));
    return;
  }
  // StoreValue sends three types here, so this branch serves dtFixed.
  default: {
    TFixed value;
    if (!TryStrToFixed(canonical, value, invariant))
      ColumnError(column, name, ImportText(iidBadValue));
    row->SetDataC(column, VarFixedCreate(value));
    return;
  }
  }
}
