/*
 * Turns the rows of a view into delimited text, XML, dBase or Excel sheet bytes. A base class
 * picks the columns, walks the row range and sends the output to a device; the format classes fill
 * in hooks for header, column titles, records, values and footer. Construct must run before
 * saving, since it sets the format's defaults, then the column list, then anything derived from
 * that list. During a save the hooks share the current stream, the format settings and reused byte
 * buffers, so one exporter handles one save at a time. Cell values are read as raw data and
 * formatted into Windows-1251 bytes, mostly through FormatValue, and WriteBytes passes the
 * finished pieces to the device.
 */
#include "libraries/Rvs/Source/Data/RvsExport.h"

#include "Libs/Win1251.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Attempts at a write that the device cannot take at the moment, 100 ms apart.
constexpr int kWriteRetries = 300;
// With the count above, one WriteBytes call waits at most 300 * 100 ms = 30 seconds in pauses
// before it gives up.
constexpr int kWriteRetryPauseMs = 100;

// The 24-byte buffer holds the longest 64-bit value, 20 characters with or without a sign, so the
// to_chars result needs no error check.
template <class T> void AppendInteger(std::string& target, T value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  target.append(digits, result.ptr);
}

// ASCII text goes straight in; anything else through the code page ('?' where it has none).
void AppendText(std::string& target, const QString& text) {
  const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype count = text.size();
  // The scan covers the whole string before anything is appended, so the target never gets half a
  // text from each path.
  bool ascii = true;
  for (qsizetype i = 0; i < count && ascii; ++i)
    ascii = chars[i] < 0x80;
  if (ascii) {
    for (qsizetype i = 0; i < count; ++i)
      target.push_back(char(chars[i]));
    return;
  }
  const QByteArray bytes = StringToWin1251Lossy(text);
  target.append(bytes.constData(), size_t(bytes.size()));
}

// The types for which a stored zero may stand for an empty cell; ValueToWrite asks this together
// with the column's caZeroEmpty attribute.
bool IsZeroEmptyType(TRvsDataType type) {
  return IsIntegerType(type) || type == dtDouble || type == dtCurrency || type == dtFixed;
}

// Tests bytes and not a number, so one loop serves integers, doubles, currency and fixed values
// alike. A size of 0 gives true.
bool AllZero(const void* data, int size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (int i = 0; i < size; ++i)
    if (bytes[i] != 0)
      return false;
  return true;
}

// Significant digits the platform's float forms take.
int FloatPrecision(int precision) {
  // A precision that is not set (0 or less) becomes 15 digits, and anything above 18 is held at
  // 18.
  if (precision <= 0)
    return 15;
  return std::min(precision, 18);
}

// An exact currency text: `scaled` counts 1/10000; rounds half away from zero.
void AppendCurrency(std::string& target, int64_t scaled, int decimals, char16_t separator) {
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic also works for the lowest int64 value, whose positive
  // counterpart does not fit the signed type.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  decimals = std::clamp(decimals, 0, 18);
  uint64_t fraction;
  int fractionDigits;
  // Fewer than four decimals means rounding before the split, so that a carry reaches the whole
  // part. With 12350 and 2 decimals the divisor is 100, the remainder 50 rounds 123 up to 124, and
  // unit 100 splits that into 1 and 24: 1.24.
  if (decimals < 4) {
    uint64_t divisor = 1;
    for (int i = decimals; i < 4; ++i)
      divisor *= 10;
    const uint64_t remainder = magnitude % divisor;
    magnitude = magnitude / divisor + (remainder * 2 >= divisor ? 1 : 0);
    uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
      unit *= 10;
    fraction = magnitude % unit;
    magnitude /= unit;
    fractionDigits = decimals;
  } else {
    fraction = magnitude % 10000;
    magnitude /= 10000;
    fractionDigits = 4;
  }
  // The sign is decided after rounding: -40 (that is, -0.0040) at 2 decimals has become zero and
  // is written as 0.00, without a minus.
  if (negative && (magnitude != 0 || fraction != 0))
    target.push_back('-');
  AppendInteger(target, magnitude);
  if (decimals == 0)
    return;
  if (separator < 0x80)
    target.push_back(char(separator));
  else
    AppendText(target, QString(QChar(separator)));
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, fraction).ptr;
  // Leading zeros restore the fraction's width: 10500 at 2 decimals leaves fraction 5, written as
  // 05 to give 1.05. Decimals past the fourth are then filled with zeros on the right, so 12345 at
  // 6 decimals gives 1.234500.
  target.append(size_t(fractionDigits - int(end - digits)), '0');
  target.append(digits, end);
  target.append(size_t(decimals - fractionDigits), '0');
}

// Digits and separators only: the pattern letters Y M D H N S (M after H is minutes, as
// FormatDateTime reads it), "/" and ":" for the settings' separators, and ASCII literals.
// Anything else (names, am/pm, quotes, nested formats) is left to FormatDateTime.
bool CompileDatePattern(const QString& format, std::vector<std::pair<char, char>>& tokens) {
  // Each token is a kind and a character: for pattern letters the second part is the width, for
  // the rest it is the character itself. The pattern yyyy/mm/dd gives Y4, slash, M2, slash, D2. On
  // false the list may be partly filled and must not be used.
  tokens.clear();
  if (format.isEmpty())
    return false;
  // Separators do not reset this, which is how the mm in hh:mm:ss is still seen as following the
  // hours.
  char last = 0;
  for (qsizetype i = 0; i < format.size();) {
    const char16_t raw = format[i].unicode();
    if (raw >= 0x80 || raw == u'\'' || raw == u'"')
      return false;
    char c = char(raw);
    if (c >= 'a' && c <= 'z')
      c = char(c - 32);
    if (c < 'A' || c > 'Z') {
      // The kind L cannot clash with a pattern letter, because a letter outside the six accepted
      // ones makes the whole format fail.
      tokens.emplace_back(c == '/' || c == ':' ? c : 'L', char(raw));
      ++i;
      continue;
    }
    if (c != 'Y' && c != 'M' && c != 'D' && c != 'H' && c != 'N' && c != 'S')
      return false;
    // The run is counted by the letter as it stands in the format, while the kind may have changed
    // from M to N. Comparing with the changed kind would match nothing and the outer loop would
    // not advance.
    const char letter = c;
    if (c == 'M' && last == 'H')
      c = 'N';
    last = c;
    int count = 0;
    while (i < format.size()) {
      char16_t next = format[i].unicode();
      if (next >= u'a' && next <= u'z')
        next = char16_t(next - 32);
      if (next != char16_t(letter))
        break;
      ++count;
      ++i;
    }
    // Three or more of these letters ask for day or month names, which depend on the locale.
    if ((c == 'M' || c == 'D') && count > 2)
      return false;
    // One letter means no padding and more means two digits; a year takes two digits for y or yy
    // and four for longer runs.
    int width = count == 1 ? 1 : 2;
    if (c == 'Y')
      width = count <= 2 ? 2 : 4;
    tokens.emplace_back(c, char(width));
  }
  return true;
}

// Pads with zeros up to the width but never cuts: 5 at width 2 gives 05, while 12 at width 1 stays
// 12.
void AppendPadded(std::string& target, int value, int width) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int length = int(end - digits);
  if (length < width)
    target.append(size_t(width - length), '0');
  target.append(digits, end);
}

// A double whose shortest digits do not fit the decimals (a third, say), in fixed notation
// as FloatToStrF(ffFixed) writes it: the exact value rounded once to the decimals, half up.
// std::to_chars rounds the exact value too and differs only on an exact tie (it rounds
// those to even), and a tie needs a value with at most decimals + 1 binary fraction digits;
// those, and values whose digits the precision would cut, are left to FloatToStrF.
bool AppendRoundedDouble(std::string& target, double value, int precision, int decimals,
                         char separator) {
  const double magnitude = std::fabs(value);
  // Written as a negated comparison so that NaN is refused as well. The two limits also keep the
  // text within the 64-byte buffer: 15 whole digits, a point and 17 decimals.
  if (!(magnitude < 1e15) || decimals > 17)
    return false;
  // Scaling by a power of two is exact here, so an integer result means the value may lie exactly
  // halfway. 0.125 at 2 decimals gives 0.125 * 8 = 1 and is refused; two thirds gives about 5.33
  // and goes on to become 0.67.
  const double scaled = std::ldexp(magnitude, decimals + 1);
  if (scaled == std::floor(scaled))
    return false;
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, decimals);
  if (result.ec != std::errc())
    return false;
  const char* dot = std::find(text, result.ptr, '.');
  if (int(dot - text) + decimals >= precision)
    return false;
  // A small negative value can round to nothing but zeros, and then it gets no minus: -0.001 at 2
  // decimals is 0.00.
  const bool zero = std::all_of(text, result.ptr, [](char c) { return c == '0' || c == '.'; });
  if (value < 0 && !zero)
    target.push_back('-');
  target.append(text, size_t(dot - text));
  if (dot != result.ptr) {
    target.push_back(separator);
    target.append(dot + 1, size_t(result.ptr - dot - 1));
  }
  return true;
}

// A double in fixed notation as FloatToStrF(ffFixed) writes it, without allocating, for the
// common case of a value whose shortest digits fit the decimals and at most 15 significant
// digits (no rounding is then needed); false leaves the other cases to FloatToStrF.
bool AppendFixedDouble(std::string& target, double value, int precision, int decimals,
                       char16_t separator) {
  // Nothing is appended before a false return, here or in AppendRoundedDouble, so the caller can
  // fall back to FloatToStrF on the same target.
  if (!std::isfinite(value) || separator >= 0x80 || separator == 0 || decimals > 18)
    return false;
  char digits[32];
  int count = 0;
  int point = 0;
  if (value != 0) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    const char* at = text;
    for (; at < result.ptr && *at != 'e'; ++at)
      if (*at != '.')
        digits[count++] = *at;
    if (at == result.ptr)
      return false;
    int exponent = 0;
    std::from_chars(at + (at[1] == '+' ? 2 : 1), result.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
      --count;
    // The decimal point's place within the digits. 1234.5 has digits 12345 and exponent 3, so
    // point is 4; 0.05 has the digit 5 and exponent -2, so point is -1.
    point = exponent + 1;
    // How many significant digits the output can show. For 1234.5 at 2 decimals that is 6, enough
    // for its 5 digits, and the result is 1234.50. Fewer than the value has means rounding is
    // needed, which AppendRoundedDouble tries.
    const int keep = std::min(precision, point + decimals);
    if (keep > 15 || keep < count || point > precision)
      return AppendRoundedDouble(target, value, precision, decimals, char(separator));
  }
  if (value < 0)
    target.push_back('-');
  // A value below 1 has no whole digits to copy. In the decimals, a negative index stands for a
  // zero between the point and the first digit: 0.05 reads indexes -1 and 0 and gives 05.
  if (point <= 0) {
    target.push_back('0');
  } else {
    for (int i = 0; i < point; ++i)
      target.push_back(i < count ? digits[i] : '0');
  }
  if (decimals > 0) {
    target.push_back(char(separator));
    for (int i = 0; i < decimals; ++i) {
      const int index = point + i;
      target.push_back(index >= 0 && index < count ? digits[index] : '0');
    }
  }
  return true;
}

QString TranslatedError(const char* key, const char* defaultText) {
  return Translator().Translate(u"Rvs.Errors", QString::fromLatin1(key),
                                QString::fromUtf8(defaultText));
}

} // namespace

// ----- TRvsExportColumns -----------------------------------------------------------------

int TRvsExportColumns::IndexOf(const TRvsColumn* column) const {
  // Compares column pointers, not names; -1 means the column is not exported.
  const auto found = std::find(fItems.begin(), fItems.end(), column);
  return found == fItems.end() ? -1 : int(found - fItems.begin());
}

// Packs both numbers into 16 bits, decimals in the high byte as a signed value and precision in
// the low byte: 15 and 2 give 0x020F. Decimals of -1 give a high byte of 0xFF, which FormatValue
// reads back as negative. Out-of-range input is clamped so that neither part spills into the
// other.
uint16_t MakeDigitsSpec(int precision, int decimals) {
  return uint16_t((uint8_t(int8_t(std::clamp(decimals, -128, 127))) << 8) |
                  uint8_t(std::clamp(precision, 0, 255)));
}

// Columns with caRowDecimals take the decimals from the record, so the same column may show a
// different number of them from row to row. Without a row the column's own setting applies.
uint16_t MakeDigitsSpec(const TRvsColumn* column, const TRvsRecord* row) {
  const int decimals =
      column->Attributes().Contains(caRowDecimals) && row ? row->Decimals() : column->Decimals();
  return MakeDigitsSpec(column->Precision(), decimals);
}

// ----- TRvsExporter ------------------------------------------------------------------------

TRvsExporter::TRvsExporter(TRvsView* view, const TStringList* captions)
    : FormatSettings(FormatSettings::fromLocale()), fNaming(captions), fSource(view) {
  check(view != nullptr, "TRvsExporter: no view");
  TRvsTable* table = view->ViewTable();
  fDisplayName = table->Caption().isEmpty() ? table->Name() : table->Caption();
}

TRvsExporter::~TRvsExporter() = default;

// These steps are apart from the constructor so that a derived class's own Initialize and
// Constructed take part. The thousand separator is cleared after Initialize, so grouping stays off
// whatever that hook sets. SetupColumns comes before Constructed because the dBase version builds
// its field table from fFields.
void TRvsExporter::Construct(const TStringList* fields, const TStringList* exclude) {
  Initialize();
  FormatSettings.ThousandSeparator = QChar(0);
  SetupColumns(fields, exclude);
  Constructed();
  fCheckRowRange = true;
}

// An explicit field list wins: its order is kept, and neither visibility nor the exclude list is
// consulted. Without one, or with an empty one, the visible columns are taken through MapColumn.
void TRvsExporter::SetupColumns(const TStringList* fields, const TStringList* exclude) {
  std::vector<TRvsColumn*> list;
  TRvsTableColumnList* columns = fSource->ViewTable()->Columns();
  if (fields && fields->Count() > 0) {
    for (int i = 0; i < fields->Count(); ++i) {
      // Blank lines and lines starting with a semicolon are skipped, so a list can carry notes. A
      // list of such lines alone yields no columns, not the default set. An unknown name stops the
      // export setup, while a repeated one counts once.
      const QString line = fields->Strings(i).trimmed();
      if (line.isEmpty() || line.startsWith(u';'))
        continue;
      TRvsColumn* column = columns->FindColumn(line);
      if (!column)
        throw ERvsError(Format("Hey, developer, no %s column found", line));
      if (std::find(list.begin(), list.end(), column) == list.end())
        list.push_back(column);
    }
  } else {
    for (int i = 0; i < columns->Count(); ++i) {
      TRvsColumn* column = columns->Items(i);
      if (column->Visible())
        MapColumn(column, exclude, {}, list);
    }
    // MapColumn adds a key at the point where its reference column was met, which may not be the
    // key's own place, so the order has to be restored by IndexOrig afterwards.
    std::stable_sort(list.begin(), list.end(), [](const TRvsColumn* a, const TRvsColumn* b) {
      return a->IndexOrig() < b->IndexOrig();
    });
  }
  fFields.Clear();
  for (TRvsColumn* column : list)
    fFields.Add(column);
}

// Replaces a reference column by the key it looks up, so that the stored value is exported and not
// the looked-up text. Other columns go into the list as they are. With the empty options
// SetupColumns passes, the reference column itself is left out, and a reference without a key adds
// nothing.
void TRvsExporter::MapColumn(TRvsColumn* column, const TStringList* exclude,
                             TColumnMapOptions options, std::vector<TRvsColumn*>& list) {
  if (std::find(list.begin(), list.end(), column) != list.end())
    return;
  const auto excluded = [exclude](const TRvsColumn* c) {
    return exclude && exclude->IndexOf(c->Name()) >= 0;
  };
  if (excluded(column))
    return;
  if (!column->IsReference()) {
    list.push_back(column);
    return;
  }
  TRvsColumn* key = column->SourceField();
  // Excluding the key also drops the reference columns built on it, even with cmShowReference.
  if (key && excluded(key))
    return;
  if (key) {
    // A visible key is added directly. A hidden one goes through the same mapping again, so a key
    // that is itself a reference is followed to its own source.
    if (key->Visible() || options.Contains(cmShowLookupKey)) {
      if (std::find(list.begin(), list.end(), key) == list.end())
        list.push_back(key);
    } else {
      MapColumn(key, exclude, options, list);
    }
  }
  if (options.Contains(cmShowReference))
    list.push_back(column);
}

// Without eoPrettyNames the plain column name is the title and the suffix option has no effect.
// Otherwise an entry in the captions list goes before the column's display label.
QString TRvsExporter::ColumnTitle(TRvsColumn* column) const {
  if (!Options.Contains(eoPrettyNames))
    return column->Name();
  QString title;
  if (fNaming && fNaming->IndexOfName(column->Name()) >= 0)
    title = fNaming->Values(column->Name());
  else
    title = column->DisplayLabel();
  if (Options.Contains(eoLookupSuffix) && column->IsLookupKey())
    title +=
        u' ' + Translator().Translate(u"Rvs.Consts", u"LookupKeySuffix", QStringLiteral("(ID)"));
  return title;
}

// Runs one export in a fixed order: header, optional titles, rows, footer. The range includes both
// ends, and the stream pointer is valid only during this call.
void TRvsExporter::SaveToStream(QIODevice& stream, int firstRow, int lastRow) {
  // Holds a reference to the member, so fStream is cleared on an exception too, even when a hook
  // has pointed it elsewhere in the meantime.
  struct TStreamGuard {
    QIODevice*& stream;
    ~TStreamGuard() { stream = nullptr; }
  } guard{fStream};
  fStream = &stream;
  // With 10 rows, a range of 3 to -1 becomes 3 to 9, so a negative last row means up to the end.
  // With no rows the result is 0 to -1, for which the row loop does not run, though header and
  // footer are still written.
  if (fCheckRowRange) {
    const int count = fSource->Count();
    if (firstRow >= count)
      firstRow = count - 1;
    if (firstRow < 0)
      firstRow = 0;
    if (lastRow < 0 || lastRow >= count)
      lastRow = count - 1;
  }
  fRowLo = firstRow;
  fRowHi = lastRow;
  WriteHeader();
  if (Options.Contains(eoColumnNames))
    for (int i = 0; i < fFields.Count(); ++i)
      WriteColumnName(i, fFields[i]);
  WriteRows();
  WriteFooter();
}

void TRvsExporter::WriteRows() {
  // Created before Start so that Finish is called on each way out, including an exception from a
  // write.
  struct TProgressGuard {
    IProgressIndicator* indicator;
    ~TProgressGuard() {
      if (indicator)
        indicator->Finish();
    }
  } progress{fIndicator};
  if (fIndicator)
    fIndicator->Start(
        Format(TranslatedError("RvsExportProgress", "Saving \"%s\" table..."), fDisplayName),
        std::max(0, fRowHi - fRowLo + 1), 2);
  TRvsViewRecords* records = fSource->Records();
  for (int row = fRowLo; row <= fRowHi; ++row) {
    TRvsRecord* record = records->GetItem(row);
    if (AcceptRecord(record)) {
      BeginRecord(row);
      for (int i = 0; i < fFields.Count(); ++i) {
        // Delimiters are written between columns whether or not a value follows, so an empty cell
        // still holds its place.
        if (i > 0)
          WriteDelimiter();
        WriteValue({i, row}, fFields[i], record);
      }
      EndRecord(row);
    }
    // Refused records count as steps too, since the total given to Start is the size of the range.
    if (fIndicator)
      fIndicator->Step();
  }
}

// An existing file is emptied on opening. Errors are checked after the flush and again after
// closing, because either step can be the one that fails.
void TRvsExporter::SaveToFile(const QString& fileName, int firstRow, int lastRow) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EStreamWriteError(Format("Cannot create file \"%s\". %s",
                                   QDir::toNativeSeparators(fileName), file.errorString()));
  SaveToStream(file, firstRow, lastRow);
  // Buffered bytes reach the disk here: a full disk shows up now, not as a short file.
  if (!file.flush() || file.error() != QFileDevice::NoError)
    throw EStreamWriteError(Format("Stream write error: %s", file.errorString()));
  file.close();
  if (file.error() != QFileDevice::NoError)
    throw EStreamWriteError(Format("Stream write error: %s", file.errorString()));
}

// Loops because a device may take only part of the data in one write. The retry count covers the
// whole call and does not start again after progress. A size of 0 writes nothing.
void TRvsExporter::WriteBytes(const char* data, qint64 size) {
  int retries = 0;
  while (size > 0) {
    // Cleared first so that an old error code left by another call is not taken for the reason of
    // this write's failure.
    errno = 0;
    const qint64 written = fStream->write(data, size);
    if (written > 0) {
      data += written;
      size -= written;
      continue;
    }
    const int error = errno;
    // These codes mean that the same write may succeed later. Any other failure, or a write that
    // takes nothing and sets no code, ends in the exception below.
    const bool momentary = error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
    if (momentary && retries < kWriteRetries) {
      ++retries;
      QThread::msleep(kWriteRetryPauseMs);
      continue;
    }
    const QString reason = fStream->errorString();
    throw EStreamWriteError(reason.isEmpty() ? QStringLiteral("Stream write error")
                                             : Format("Stream write error: %s", reason));
  }
}

// Returns false for a cell that should stay empty, and the callers then write nothing for it. On
// true, data and size describe the raw cell unless formatted is set; in that case the text to use
// is in fFormattedValue, which a later formatted cell overwrites.
bool TRvsExporter::ValueToWrite(TRvsColumn* column, TRvsRecord* row, const void*& data, int& size,
                                bool& formatted, bool showZeroes) {
  formatted = false;
  if (!row->GetDataP(column, data, size) || size < 0)
    return false;
  const TRvsDataType type = column->DataType();
  // A zero counts as empty only if the column asks for it and the caller has not requested zeroes;
  // the dBase exporter passes its own setting for that.
  if (!showZeroes && column->Attributes().Contains(caZeroEmpty) && IsZeroEmptyType(type) &&
      AllZero(data, size))
    return false;
  // One-character string columns with a formatter are exported as the formatter's text instead of
  // the stored character.
  if (IsStringType(type) && column->Length() == 1 && column->Formatter()) {
    fFormattedValue = StringToWin1251Lossy(row->Format(column));
    formatted = true;
  }
  return true;
}

// The cell holds an interface pointer, which is used here without taking a reference. The column's
// CustomData formats it when there is one, then the value's own IRvsExportable is tried; a null
// pointer or a value with neither gives empty text.
QByteArray TRvsExporter::CustomText(TRvsColumn* column, const void* data) const {
  auto* value = LoadCell<IInterface*>(data);
  if (!value)
    return {};
  if (column && column->CustomData())
    return StringToWin1251Lossy(column->CustomData()->FormatValue(value));
  if (auto* exportable = dynamic_cast<IRvsExportable*>(value))
    return StringToWin1251Lossy(VarToStr(exportable->ExportValue()));
  return {};
}

// Keeps two compiled patterns, so a column that alternates between the date and the time format
// does not compile them again for each cell. Formats that cannot be compiled are remembered as
// well, and go to FormatDateTime without another attempt.
void TRvsExporter::AppendDateTime(std::string& target, TDateTime value, const QString& format) {
  TDatePattern* pattern = nullptr;
  for (TDatePattern& candidate : fPatterns)
    if (candidate.Used && candidate.Source == format)
      pattern = &candidate;
  if (!pattern) {
    pattern = &fPatterns[fNextPattern];
    // Switches between 0 and 1, so the slot filled longest ago is the next to be replaced.
    fNextPattern = 1 - fNextPattern;
    pattern->Source = format;
    pattern->Used = true;
    pattern->Compiled = CompileDatePattern(format, pattern->Tokens);
  }
  const char16_t dateSeparator = FormatSettings.DateSeparator.unicode();
  const char16_t timeSeparator = FormatSettings.TimeSeparator.unicode();
  // The separators are checked on each call, since they may change while the cached pattern stays
  // valid: it holds only the marks for them, not their characters.
  if (!pattern->Compiled || dateSeparator >= 0x80 || timeSeparator >= 0x80) {
    AppendText(target, FormatDateTime(format, value, FormatSettings));
    return;
  }
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  for (const auto& [kind, width] : pattern->Tokens) {
    switch (kind) {
    case 'Y':
      // Only the two-digit form drops the century: 2024 gives 24 at width 2 and 2024 at width 4.
      AppendPadded(target, width == 2 ? year % 100 : year, width);
      break;
    case 'M':
      AppendPadded(target, month, width);
      break;
    case 'D':
      AppendPadded(target, day, width);
      break;
    case 'H':
      AppendPadded(target, hour, width);
      break;
    case 'N':
      AppendPadded(target, minute, width);
      break;
    case 'S':
      AppendPadded(target, second, width);
      break;
    case '/':
      if (dateSeparator != 0)
        target.push_back(char(dateSeparator));
      break;
    case ':':
      if (timeSeparator != 0)
        target.push_back(char(timeSeparator));
      break;
    default:
      // For a literal token the second part is the character to write, not a width.
      target.push_back(width);
      break;
    }
  }
}

// Appends the text unquoted when it can be read back as it is; otherwise it wraps it in quotes and
// doubles the quotes inside, so that say "hi" becomes "say ""hi""". Returns the number of bytes
// added, including the quotes.
int TRvsExporter::AppendString(std::string& target, const char* bytes, int size) const {
  const size_t start = target.size();
  const char16_t delimiter = QuoteDelimiter();
  // Zero turns quoting off, both when no quote character is set and when it does not fit a single
  // byte.
  const char quote = QuoteCharacter != 0 && QuoteCharacter < 0x100 ? char(QuoteCharacter) : 0;
  // Every byte written decides, also those after a NUL: a line break there, unquoted, would
  // split the record when the file is read back.
  bool needsQuoting = false;
  for (int i = 0; i < size && !needsQuoting; ++i) {
    const char c = bytes[i];
    needsQuoting = c == '\n' || c == '\r' || (quote && c == quote) ||
                   (delimiter && delimiter < 0x100 && c == char(delimiter));
  }
  if (!needsQuoting) {
    target.append(bytes, size_t(size));
    return int(target.size() - start);
  }
  if (quote)
    target.push_back(quote);
  // CRs are dropped on this path, so a CR LF pair inside a value becomes a single LF. With quoting
  // off, a value with a line break still comes through here and gets no quotes.
  for (int i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\r')
      continue;
    if (quote && c == quote)
      target.push_back(quote);
    target.push_back(c);
  }
  if (quote)
    target.push_back(quote);
  return int(target.size() - start);
}

// Formats one raw cell by its type and returns the number of bytes appended. The data must really
// hold the given type, since it is read without a check; size matters only to the string types.
// Separators and date formats come from FormatSettings, which is how each exporter shapes the
// output.
int TRvsExporter::FormatValue(std::string& target, const void* data, int size,
                              TRvsDataType dataType, uint16_t digitsSpec) {
  const size_t start = target.size();
  const int precision = digitsSpec & 0xFF;
  // The high byte is signed: 0x80 and above are negative ("not set").
  const int highByte = (digitsSpec >> 8) & 0xFF;
  const int decimals = highByte >= 0x80 ? highByte - 0x100 : highByte;
  switch (dataType) {
  case dtBoolean:
    target.push_back(LoadCell<uint8_t>(data) ? 'Y' : 'N');
    break;
  case dtShortInt:
    AppendInteger(target, int(LoadCell<int8_t>(data)));
    break;
  case dtSmallInt:
    AppendInteger(target, int(LoadCell<int16_t>(data)));
    break;
  case dtInteger:
    AppendInteger(target, LoadCell<int32_t>(data));
    break;
  case dtInt64:
    AppendInteger(target, LoadCell<int64_t>(data));
    break;
  case dtByte:
    AppendInteger(target, unsigned(LoadCell<uint8_t>(data)));
    break;
  case dtWord:
    AppendInteger(target, unsigned(LoadCell<uint16_t>(data)));
    break;
  case dtCardinal:
    AppendInteger(target, LoadCell<uint32_t>(data));
    break;
  case dtUInt64:
    AppendInteger(target, LoadCell<uint64_t>(data));
    break;
  case dtChars:
  case dtString:
  case dtPooledString:
    AppendString(target, static_cast<const char*>(data), size);
    break;
  case dtWideString: {
    // For wide strings size counts UTF-16 units, not bytes. The text is converted first, so
    // AppendString looks for quotes and delimiters in the bytes that are really written.
    const QByteArray bytes = StringToWin1251Lossy(
        QStringView(static_cast<const char16_t*>(data), qsizetype(size)).toString());
    AppendString(target, bytes.constData(), int(bytes.size()));
    break;
  }
  case dtDouble:
  case dtFixed: {
    if (dataType == dtFixed) {
      // The cell holds an 8-byte number followed by a 2-byte scale. A scale of -32768 is treated
      // as no value and appends nothing.
      const TFixed value(LoadCell<int64_t>(data), LoadCell<int16_t>(data, 8));
      if (value.Scale == -32768)
        break;
      char16_t text[kFixedTextMax + 1];
      const int length = FormatFixedTo(text, value, FormatSettings, false, decimals);
      for (int i = 0; i < length; ++i)
        target.push_back(char(text[i]));
      break;
    }
    const double value = LoadCell<double>(data);
    // Decimals that are not negative ask for fixed notation, with the quick path first and
    // FloatToStrF for what it refuses. Negative ones mean not set and give the general format.
    if (decimals >= 0) {
      const int digits = FloatPrecision(precision);
      if (!AppendFixedDouble(target, value, digits, decimals,
                             FormatSettings.DecimalSeparator.unicode()))
        AppendText(target,
                   FloatToStrF(value, ffFixed, digits, std::min(decimals, 18), FormatSettings));
    } else {
      AppendText(target,
                 FloatToStrF(value, ffGeneral, FloatPrecision(precision), 0, FormatSettings));
    }
    break;
  }
  case dtCurrency:
    // The raw integer is formatted without passing through a double, so large amounts keep all
    // their digits. Unset decimals fall back to the settings' currency decimals.
    AppendCurrency(target, LoadCell<int64_t>(data),
                   decimals >= 0 ? decimals : FormatSettings.CurrencyDecimals,
                   FormatSettings.DecimalSeparator.unicode());
    break;
  case dtDateTime: {
    const TDateTime value(LoadCell<double>(data));
    AppendDateTime(target, value, FormatSettings.ShortDateFormat);
    // The time is left out when it is exactly midnight, so such a value looks like a plain date.
    if (TimeOf(value).Value != 0) {
      target.push_back(' ');
      AppendDateTime(target, value, FormatSettings.LongTimeFormat);
    }
    break;
  }
  case dtDate:
    AppendDateTime(target, DayNumberToDateTime(LoadCell<int32_t>(data)),
                   FormatSettings.ShortDateFormat);
    break;
  case dtTime:
    AppendDateTime(target, MillisecondsToDateTime(LoadCell<int32_t>(data)),
                   FormatSettings.LongTimeFormat);
    break;
  default:
    RvsError("DataTypeUnsupported");
  }
  return int(target.size() - start);
}

// ----- TRvsTextExporter --------------------------------------------------------------------

TRvsTextExporter::TRvsTextExporter(TRvsView* view, const TStringList* captions)
    : TRvsExporter(view, captions) {}

// The delimiter is copied from the list separator at this moment; a later change to
// FormatSettings.ListSeparator does not alter it.
void TRvsTextExporter::Initialize() {
  QuoteCharacter = u'"';
  Delimiter = FormatSettings.ListSeparator.unicode();
}

void TRvsTextExporter::WriteHeader() {
  // An estimate to spare the buffer from growing again and again, not a limit: longer records
  // still fit.
  size_t capacity = 4096;
  for (int i = 0; i < fFields.Count(); ++i)
    if (fFields[i])
      capacity += size_t(fFields[i]->Length()) + 1;
  fBuffer.reserve(capacity);
}

// Writes one title at a time, with the delimiter before all but the first and the line break after
// the last. A null column gets an empty title, so the titles that follow keep their positions.
void TRvsTextExporter::WriteColumnName(int index, TRvsColumn* column) {
  fBuffer.clear();
  if (index > 0 && Delimiter != 0)
    AppendText(fBuffer, QString(QChar(Delimiter)));
  const QString name = column ? ColumnTitle(column) : QString();
  if (Delimiter != 0 && QuoteCharacter != 0 && name.contains(QChar(Delimiter))) {
    // With a semicolon as delimiter, the name a;b is written as "a;b", and quotes inside such a
    // name are doubled.
    const QString quote = QString(QChar(QuoteCharacter));
    QString quoted = name;
    quoted.replace(quote, quote + quote);
    AppendText(fBuffer, quote + quoted + quote);
  } else {
    AppendText(fBuffer, name);
  }
  if (index == fFields.Count() - 1)
    fBuffer.push_back('\n');
  WriteBytes(fBuffer);
}

// A record is gathered in fBuffer and sent by EndRecord in one call, so the buffer has to start
// empty here.
void TRvsTextExporter::BeginRecord(int) {
  fBuffer.clear();
}

void TRvsTextExporter::EndRecord(int) {
  fBuffer.append("\r\n", 2);
  WriteBytes(fBuffer);
}

void TRvsTextExporter::WriteDelimiter() {
  if (Delimiter != 0)
    fBuffer.push_back(char(Delimiter & 0xFF));
}

// An empty cell or a null column adds nothing; WriteDelimiter has already marked its place. Custom
// values are quoted here because they do not pass through FormatValue, which quotes strings by way
// of AppendString.
void TRvsTextExporter::WriteValue(TRvsExportPosition, TRvsColumn* column, TRvsRecord* row) {
  if (!column)
    return;
  const void* data;
  int size;
  bool formatted;
  if (!ValueToWrite(column, row, data, size, formatted))
    return;
  if (formatted) {
    AppendString(fBuffer, fFormattedValue.constData(), int(fFormattedValue.size()));
  } else if (column->DataType() == dtCustom) {
    const QByteArray text = CustomText(column, data);
    const char quote = char(QuoteCharacter);
    const bool quoting =
        QuoteCharacter != 0 && (text.contains(char(Delimiter & 0xFF)) || text.contains(quote));
    if (quoting) {
      fBuffer.push_back(quote);
      for (const char c : text) {
        if (c == quote)
          fBuffer.push_back(quote);
        fBuffer.push_back(c);
      }
      fBuffer.push_back(quote);
    } else {
      fBuffer.append(text.constData(), size_t(text.size()));
    }
  } else {
    FormatValue(fBuffer, data, size, column->DataType(), MakeDigitsSpec(column, row));
  }
}

// ----- TRvsXmlExporter ---------------------------------------------------------------------

namespace {

// Markup characters become entities; control characters that XML 1.0 does not allow are
// dropped, and CR is kept as a reference so that a reader does not fold it into LF.
void AppendEscaped(std::string& target, const char* bytes, size_t size) {
  size_t run = 0; // start of the bytes that go through unchanged
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    // Compared as unsigned, since bytes from 0x80 up may be negative as char and would otherwise
    // be taken for control characters.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && c != '"' && c != '&' && c != '<' && c != '>')
      continue;
    if (c == '\t' || c == '\n')
      continue;
    // Unchanged bytes are copied as a block just before each special one. For a&b this appends a,
    // moves run past the ampersand and adds its entity; the call after the loop appends b.
    target.append(bytes + run, i - run);
    run = i + 1;
    switch (c) {
    case '"':
      target.append("&quot;");
      break;
    case '&':
      target.append("&amp;");
      break;
    case '<':
      target.append("&lt;");
      break;
    case '>':
      target.append("&gt;");
      break;
    case '\r':
      target.append("&#13;");
      break;
    default:
      break; // a control character XML 1.0 does not allow
    }
  }
  target.append(bytes + run, size - run);
}

} // namespace

TRvsXmlExporter::TRvsXmlExporter(TRvsView* view, const TStringList* captions)
    : TRvsExporter(view, captions) {}

// The slash in the pattern stands for the date separator, so dates come out as 2024-03-05 whatever
// the locale. With QuoteCharacter at zero AppendString adds no quotes; AppendEscaped deals with
// special characters instead.
void TRvsXmlExporter::Initialize() {
  FormatSettings.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  FormatSettings.DateSeparator = u'-';
  FormatSettings.LongTimeFormat = QStringLiteral("hh:mm:ss");
  FormatSettings.TimeSeparator = u':';
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ListSeparator = QChar(0);
  QuoteCharacter = 0;
}

void TRvsXmlExporter::WriteHeader() {
  size_t capacity = 4096;
  // One pair of opening and closing tags per column, made once and looked up by column position in
  // WriteValue. A null column keeps an empty pair so that the positions still match.
  fTags.assign(size_t(fFields.Count()), {});
  for (int i = 0; i < fFields.Count(); ++i)
    if (TRvsColumn* column = fFields[i]) {
      capacity += size_t(column->Length()) + 2 * size_t(column->Name().size()) + 15;
      std::string name;
      AppendText(name, column->Name());
      fTags[size_t(i)] = {'<' + name + '>', "</" + name + '>'};
    }
  fBuffer.reserve(capacity);
  static const char kProlog[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<records>\n";
  // The size leaves out the terminating zero of the literal. The encoding named in the prolog
  // matches the Windows-1251 bytes that the values are converted to.
  WriteBytes(kProlog, qint64(sizeof kProlog - 1));
}

void TRvsXmlExporter::WriteFooter() {
  static const char kEnd[] = "</records>\n";
  WriteBytes(kEnd, qint64(sizeof kEnd - 1));
}

void TRvsXmlExporter::BeginRecord(int) {
  fBuffer.assign("  <record>\n    ");
}

void TRvsXmlExporter::EndRecord(int) {
  fBuffer.append("\n  </record>\n");
  WriteBytes(fBuffer);
}

// The value is built in fValue first, because it has to be escaped as a whole before it joins the
// record and because an empty one must leave no trace.
void TRvsXmlExporter::WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) {
  if (!column)
    return;
  const void* data;
  int size;
  bool formatted;
  if (!ValueToWrite(column, row, data, size, formatted))
    return;
  fValue.clear();
  if (formatted) {
    fValue.assign(fFormattedValue.constData(), size_t(fFormattedValue.size()));
  } else if (column->DataType() == dtCustom) {
    const QByteArray text = CustomText(column, data);
    fValue.assign(text.constData(), size_t(text.size()));
  } else {
    FormatValue(fValue, data, size, column->DataType(), MakeDigitsSpec(column, row));
  }
  // Empty text gives no element at all, the same as a cell without a value, so the two look alike
  // in the output.
  if (fValue.empty())
    return;
  const auto& [open, close] = fTags[size_t(position.Column)];
  fBuffer.append(open);
  AppendEscaped(fBuffer, fValue.data(), fValue.size());
  fBuffer.append(close);
}

// ----- dBase -------------------------------------------------------------------------------

namespace {

// Code page 866, bytes 0x80..0xFF.
constexpr char16_t kCp866[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Maps Windows-1251 bytes to code page 866 by way of Unicode. Byte 0xC0 is U+0410, found at index
// 0 of the table above, so it becomes 0x80. ASCII stays as it is, and a character that code page
// 866 lacks becomes a question mark.
struct TOemTable {
  unsigned char bytes[256];
  TOemTable() {
    for (int b = 0; b < 0x80; ++b)
      bytes[b] = static_cast<unsigned char>(b);
    for (int b = 0x80; b < 0x100; ++b) {
      const char16_t ch = Win1251::ToUnicode(static_cast<unsigned char>(b));
      bytes[b] = '?';
      for (int i = 0; i < 128; ++i)
        if (kCp866[i] == ch) {
          bytes[b] = static_cast<unsigned char>(0x80 + i);
          break;
        }
    }
  }
};

// Built on first use and then shared; the language guarantees that a local static is initialized
// once even with several threads.
const TOemTable& OemTable() {
  static const TOemTable kTable;
  return kTable;
}

// Low byte first, whatever the byte order of the machine. Bits above the lower 16 are dropped, so
// the caller has to check the range, as AddField does.
void PutUInt16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

void PutUInt32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = uint8_t(value >> (8 * i));
}

// Types that PlaceText aligns to the right and marks on overflow. BuildFields itself creates only
// N of these three.
bool IsNumberField(char type) {
  return type == 'N' || type == 'F' || type == 'M';
}

} // namespace

// Works in place because each byte maps to exactly one byte, so the length does not change.
void Win1251ToOem866(char* bytes, int size) {
  const TOemTable& table = OemTable();
  for (int i = 0; i < size; ++i)
    bytes[i] = char(table.bytes[static_cast<unsigned char>(bytes[i])]);
}

TRvsDBaseExporter::TRvsDBaseExporter(TRvsView* view, const TStringList* captions)
    : TRvsExporter(view, captions) {}

TRvsDBaseExporter::~TRvsDBaseExporter() = default;

// The date separator is a point here, so a date and time reads 2024.03.05 14:30:00. Plain date
// fields do not use this format: WriteValue swaps in its own.
void TRvsDBaseExporter::Initialize() {
  FormatSettings.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  FormatSettings.DateSeparator = u'.';
  FormatSettings.LongTimeFormat = QStringLiteral("hh:mm:ss");
  FormatSettings.TimeSeparator = u':';
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ListSeparator = QChar(0);
  QuoteCharacter = 0;
}

// Prepares the file header and the field table, which need the final column list. The largest
// number of decimals among the view's records is found first, because BuildFields uses it for
// columns that set none.
void TRvsDBaseExporter::Constructed() {
  fDecimals = 0;
  TRvsViewRecords* records = fSource->Records();
  for (int i = 0; i < records->Count(); ++i)
    fDecimals = std::max(fDecimals, int(records->GetItem(i)->Decimals()));
  fHeader.fill(0);
  fHeader[0] = 3;
  int year, month, day;
  DecodeDate(Date(), year, month, day);
  fHeader[1] = uint8_t((year + 48) % 256);
  fHeader[2] = uint8_t(month);
  fHeader[3] = uint8_t(day);
  // Only a first value: WriteFooter replaces it with the number of records really written.
  PutUInt32(&fHeader[4], uint32_t(fSource->Count()));
  // The header length starts as 32 fixed bytes plus the closing CR, and the record length as the
  // one flag byte before the fields. AddField raises both.
  PutUInt16(&fHeader[8], 33);
  PutUInt16(&fHeader[10], 1);
  fHeader[29] = 0x26;
  fDbfFields.clear();
  fOffsets.clear();
  BuildFields();
}

// The running lengths live in the header bytes themselves. A first field of 10 bytes gets offset 1
// and moves the header from 33 to 65 and the record from 1 to 11, so the next field starts at 11.
// The limits are checked before anything changes, so an exception leaves header and lists in step.
void TRvsDBaseExporter::AddField(const TDbfField& field) {
  const uint32_t headerLength = uint32_t(fHeader[8] | (fHeader[9] << 8)) + 32;
  const uint32_t recordLength = uint32_t(fHeader[10] | (fHeader[11] << 8));
  const uint32_t newRecordLength =
      recordLength + (field.Type() != 0 ? uint32_t(field.Length()) : 0);
  // Both lengths are 16-bit in the header: more would make a file no reader can walk.
  if (headerLength > 0xFFFF || newRecordLength > 0xFFFF)
    throw ERvsError(QStringLiteral("Too many fields for a dBase table"));
  PutUInt16(&fHeader[8], headerLength);
  PutUInt16(&fHeader[10], newRecordLength);
  fOffsets.push_back(int(recordLength));
  fDbfFields.push_back(field);
}

// Makes one field for each exported column, in the same order, so a column's position is also its
// index in fDbfFields and fOffsets.
void TRvsDBaseExporter::BuildFields() {
  for (int i = 0; i < fFields.Count(); ++i) {
    TRvsColumn* column = fFields[i];
    TDbfField field;
    char type;
    int length;
    int decimals = 0;
    switch (column->DataType()) {
    case dtBoolean:
      type = 'L';
      length = 1;
      break;
    case dtShortInt:
    case dtSmallInt:
    case dtInteger:
    case dtInt64:
    case dtByte:
    case dtWord:
    case dtCardinal:
    case dtUInt64:
      type = 'N';
      length = column->DisplayWidth();
      break;
    case dtChars:
    case dtString:
    case dtWideString:
    case dtPooledString:
    case dtCustom:
      type = 'C';
      // A field's length is stored in one byte, so longer strings are limited to 255 and PlaceText
      // cuts what does not fit.
      length = std::min(255, column->Length());
      break;
    case dtDouble:
    case dtCurrency:
    case dtFixed:
      type = 'N';
      length = column->DisplayWidth();
      // The width is fixed for the whole file, so a column without decimals of its own takes the
      // largest number found among the records.
      decimals = column->Decimals() >= 1 ? column->Decimals() : fDecimals;
      break;
    case dtDateTime:
      type = 'C';
      // Room for ten characters of date, a space and eight of time.
      length = 19;
      break;
    case dtDate:
      type = 'D';
      length = 8;
      break;
    case dtTime:
      type = 'C';
      length = 8;
      break;
    default:
      RvsError("DataTypeUnsupported");
    }
    // A name has 11 bytes, the last of them a zero, which leaves 10 for the text.
    QByteArray name = StringToWin1251Lossy(column->Name()).left(10);
    // Compares all 11 bytes with zero padding, so a name does not match a longer one that merely
    // begins with it.
    const auto taken = [this](const QByteArray& candidate) {
      uint8_t bytes[11] = {};
      std::memcpy(bytes, candidate.constData(), size_t(std::min<qsizetype>(candidate.size(), 11)));
      return std::any_of(fDbfFields.begin(), fDbfFields.end(), [&bytes](const TDbfField& f) {
        return std::memcmp(f.Bytes.data(), bytes, 11) == 0;
      });
    };
    // Only a name that fills all 10 bytes can be the result of cutting. If CUSTOMERNA is taken,
    // its last character gives way to a counter and CUSTOMERN2 is tried, then CUSTOMERN3; a
    // counter with two digits replaces two characters.
    if (name.size() == 10 && taken(name)) {
      const QByteArray base = name;
      for (int counter = 2;; ++counter) {
        const QByteArray digits = QByteArray::number(counter);
        name = base.left(10 - digits.size()) + digits;
        if (!taken(name))
          break;
      }
    }
    std::memcpy(field.Bytes.data(), name.constData(), size_t(name.size()));
    field.Bytes[11] = uint8_t(type);
    field.Bytes[16] = uint8_t(std::clamp(length, 0, 255));
    field.Bytes[17] = uint8_t(std::clamp(decimals, 0, 255));
    AddField(field);
  }
}

void TRvsDBaseExporter::WriteHeader() {
  // The header's record count is patched after the rows; a device that cannot seek gets
  // the whole file from a buffer.
  fTarget = fStream;
  fWritten = 0;
  // From here until the footer WriteBytes fills the buffer instead of the device, without the row
  // code knowing; fTarget keeps the real stream.
  if (fStream->isSequential()) {
    fSpool = std::make_unique<QBuffer>();
    fSpool->open(QIODevice::ReadWrite);
    fStream = fSpool.get();
  } else {
    fSpool.reset();
    // The table may begin in the middle of a stream, so the count's place is measured from here
    // and not from the start of the device.
    fHeaderPos = fStream->pos();
  }
  fBuffer.clear();
  fBuffer.append(reinterpret_cast<const char*>(fHeader.data()), fHeader.size());
  for (const TDbfField& field : fDbfFields)
    fBuffer.append(reinterpret_cast<const char*>(field.Bytes.data()), field.Bytes.size());
  fBuffer.push_back('\r');
  WriteBytes(fBuffer);
}

// Closes the table and puts the real record count into bytes 4 to 7 of the header. The number is
// known only now, because records can be refused along the way.
void TRvsDBaseExporter::WriteFooter() {
  WriteBytes("\x1A", 1);
  uint8_t count[4];
  PutUInt32(count, fWritten);
  PutUInt32(&fHeader[4], fWritten);
  if (fSpool) {
    // The buffer begins with the header, so the count sits at offset 4. The stream has to be
    // switched back before WriteBytes, or the data would not reach the device.
    QByteArray bytes = fSpool->data();
    std::memcpy(bytes.data() + 4, count, 4);
    fSpool.reset();
    fStream = fTarget;
    WriteBytes(bytes.constData(), bytes.size());
    return;
  }
  // The end position is restored after the count is overwritten, so whoever goes on writing to the
  // stream does so after the table.
  const qint64 end = fStream->pos();
  if (!fStream->seek(fHeaderPos + 4))
    throw EStreamWriteError(QStringLiteral("Stream write error: cannot seek"));
  WriteBytes(reinterpret_cast<const char*>(count), 4);
  if (!fStream->seek(end))
    throw EStreamWriteError(QStringLiteral("Stream write error: cannot seek"));
}

// Blanks cover the whole record, including the leading flag byte, where a space marks a record
// that is not deleted. Cells without a value are then simply left blank.
void TRvsDBaseExporter::BeginRecord(int) {
  fBuffer.assign(size_t(fHeader[10] | (fHeader[11] << 8)), ' ');
}

void TRvsDBaseExporter::EndRecord(int) {
  ++fWritten;
  WriteBytes(fBuffer);
}

// Numbers go to the right edge and text to the left, over the blanks from BeginRecord. In a field
// of 5, the number 42 gets three leading blanks and 123456 becomes five asterisks, while text that
// is too long loses its end.
void TRvsDBaseExporter::PlaceText(int index, const char* text, int size) {
  const TDbfField& field = fDbfFields[size_t(index)];
  const int length = field.Length();
  char* at = fBuffer.data() + fOffsets[size_t(index)];
  if (IsNumberField(field.Type())) {
    // A number that does not fit is not cut to a different number: the field shows that
    // it overflowed.
    if (size > length)
      std::memset(at, '*', size_t(length));
    else
      std::memcpy(at + (length - size), text, size_t(size));
    return;
  }
  std::memcpy(at, text, size_t(std::min(size, length)));
}

// Converts the whole field, including its blanks, which are ASCII and do not change.
void TRvsDBaseExporter::ConvertToOem(int index) {
  const TDbfField& field = fDbfFields[size_t(index)];
  Win1251ToOem866(fBuffer.data() + fOffsets[size_t(index)], field.Length());
}

// Formats the value as Windows-1251 text, places it into the record by the field's offset, and
// converts character fields to code page 866 last.
void TRvsDBaseExporter::WriteValue(TRvsExportPosition position, TRvsColumn* column,
                                   TRvsRecord* row) {
  if (!column)
    return;
  const int index = position.Column;
  const TDbfField& field = fDbfFields[size_t(index)];
  const void* data;
  int size;
  bool formatted;
  if (!ValueToWrite(column, row, data, size, formatted, fShowZeroes))
    return;
  fValue.clear();
  const char type = field.Type();
  if (formatted) {
    fValue.assign(fFormattedValue.constData(), size_t(fFormattedValue.size()));
  } else if (column->DataType() == dtCustom) {
    const QByteArray text = CustomText(column, data);
    fValue.assign(text.constData(), size_t(text.size()));
  } else if (IsNumberField(type)) {
    // Numbers take their digits from the field and not from the column or the row, so a column has
    // the same number of decimals in each record.
    FormatValue(fValue, data, size, column->DataType(),
                MakeDigitsSpec(field.Length(), field.Decimals()));
  } else if (type == 'D') {
    // FormatValue takes its date pattern from FormatSettings, so the pattern is replaced for this
    // one call. It is put back on an exception too; otherwise date and time fields would lose
    // their separators from then on.
    const QString shortDate = FormatSettings.ShortDateFormat;
    FormatSettings.ShortDateFormat = QStringLiteral("yyyymmdd");
    try {
      FormatValue(fValue, data, size, column->DataType(), MakeDigitsSpec(column, row));
    } catch (...) {
      FormatSettings.ShortDateFormat = shortDate;
      throw;
    }
    FormatSettings.ShortDateFormat = shortDate;
  } else {
    FormatValue(fValue, data, size, column->DataType(), MakeDigitsSpec(column, row));
  }
  PlaceText(index, fValue.data(), int(fValue.size()));
  if (type == 'C')
    ConvertToOem(index);
}

// ----- TRvsExcelExporter -------------------------------------------------------------------

namespace {

// Writes the low byte first and drops bits above the lower 16.
void AppendWord(std::string& target, uint32_t value) {
  target.push_back(char(value & 0xFF));
  target.push_back(char((value >> 8) & 0xFF));
}

// BIFF5 sheets have 256 columns.
constexpr int kMaxColumns = 256;
// The largest value of a signed 30-bit integer, 2^29 - 1: WriteRk gives up two of the 32 bits to
// flags.
constexpr int32_t kMaxRk = 536870911;

} // namespace

// Sends one record made of six words: its number, the length 8, and four words that are those 8
// bytes. Row counter and warning flag are reset so that the same exporter can be used again.
void TRvsExcelExporter::WriteHeader() {
  fRecord.clear();
  for (const uint32_t word : {0x0809u, 8u, 0u, 0x0010u, 0u, 0u})
    AppendWord(fRecord, word);
  WriteBytes(fRecord);
  fXlsRow = 0;
  fWarned = false;
}

void TRvsExcelExporter::WriteFooter() {
  fRecord.clear();
  AppendWord(fRecord, 0x000A);
  AppendWord(fRecord, 0);
  WriteBytes(fRecord);
}

// Adds a text cell to fRecord without clearing or sending it; that is up to the caller. The length
// 8 + size covers the row, column, format and size words plus the text. Text is cut to 255 bytes,
// and an empty one adds nothing.
void TRvsExcelExporter::WriteLabel(int row, int column, const char* text, int size) {
  size = std::min(size, 255);
  if (size <= 0)
    return;
  AppendWord(fRecord, 0x0204);
  AppendWord(fRecord, uint32_t(8 + size));
  AppendWord(fRecord, uint32_t(row));
  AppendWord(fRecord, uint32_t(column));
  AppendWord(fRecord, 0);
  AppendWord(fRecord, uint32_t(size));
  fRecord.append(text, size_t(size));
}

// The length 14 is three words plus the 8 bytes of the double, which are taken from its bits low
// byte first, independent of the machine's byte order.
void TRvsExcelExporter::WriteNumber(int row, int column, double value) {
  AppendWord(fRecord, 0x0203);
  AppendWord(fRecord, 14);
  AppendWord(fRecord, uint32_t(row));
  AppendWord(fRecord, uint32_t(column));
  AppendWord(fRecord, 0);
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i)
    fRecord.push_back(char((bits >> (8 * i)) & 0xFF));
}

// A shorter form for integers: three words plus 4 bytes make the length 10. The value must lie
// within kMaxRk on either side of zero, which WriteValue checks.
void TRvsExcelExporter::WriteRk(int row, int column, int32_t value) {
  AppendWord(fRecord, 0x027E);
  AppendWord(fRecord, 10);
  AppendWord(fRecord, uint32_t(row));
  AppendWord(fRecord, uint32_t(column));
  AppendWord(fRecord, 0);
  // The value moves up two bits and bit 1 marks it as an integer, so 5 becomes 22. Shifting as
  // unsigned keeps negative values well defined.
  const uint32_t rk = (uint32_t(value) << 2) | 2u;
  AppendWord(fRecord, rk & 0xFFFF);
  AppendWord(fRecord, rk >> 16);
}

// Titles go to row 0. Records start at row 1 because BeginRecord counts up first, so row 0 stays
// empty when titles are not requested.
void TRvsExcelExporter::WriteColumnName(int index, TRvsColumn* column) {
  if (index >= kMaxColumns || !column)
    return;
  fRecord.clear();
  const QByteArray title = StringToWin1251Lossy(ColumnTitle(column));
  WriteLabel(0, index, title.constData(), int(title.size()));
  WriteBytes(fRecord);
}

void TRvsExcelExporter::BeginRecord(int) {
  // Rows count the records written, so a refused record leaves no empty row.
  ++fXlsRow;
}

// Writes each cell as a record of its own with its row and column, so empty cells need no output.
// Numbers stay numbers; booleans, strings, dates and times become text labels.
void TRvsExcelExporter::WriteValue(TRvsExportPosition position, TRvsColumn* column,
                                   TRvsRecord* row) {
  const int sheetRow = fXlsRow;
  if (sheetRow >= kMaxRows - 1) {
    // Later rows are dropped without an error, and the message appears once, at the first column
    // of the first dropped row.
    if (position.Column == 0 && sheetRow == kMaxRows - 1 && !fWarned) {
      fWarned = true;
      if (OnMessage)
        OnMessage(Format(TranslatedError("TooHugeExcelFile",
                                         "Excel document cannot contain more than %d rows.\r"
                                         "The rest of the document will be truncated."),
                         kMaxRows));
    }
    return;
  }
  if (!column || position.Column >= kMaxColumns)
    return;
  const void* data;
  int size;
  bool formatted;
  if (!ValueToWrite(column, row, data, size, formatted))
    return;
  fRecord.clear();
  const TRvsDataType type = column->DataType();
  if (formatted) {
    WriteLabel(sheetRow, position.Column, fFormattedValue.constData(), int(fFormattedValue.size()));
  } else if (type == dtCustom) {
    const QByteArray text = CustomText(column, data);
    WriteLabel(sheetRow, position.Column, text.constData(), int(text.size()));
  } else if (IsIntegerType(type)) {
    int64_t value = LoadIntegerCell(type, data);
    bool big = false;
    // Large unsigned values are caught before the signed test, where those above the int64 range
    // could look negative and pass as small numbers. A double holds integers exactly only up to
    // 2^53, so longer ones are rounded.
    if (type == dtUInt64) {
      const uint64_t unsignedValue = LoadCell<uint64_t>(data);
      if (unsignedValue > uint64_t(kMaxRk)) {
        big = true;
        WriteNumber(sheetRow, position.Column, double(unsignedValue));
      }
    }
    if (!big) {
      if (value >= -kMaxRk && value <= kMaxRk)
        WriteRk(sheetRow, position.Column, int32_t(value));
      else
        WriteNumber(sheetRow, position.Column, double(value));
    }
  } else if (type == dtDouble) {
    WriteNumber(sheetRow, position.Column, LoadCell<double>(data));
  } else if (type == dtCurrency) {
    // The cell counts ten-thousandths, so 12345 is written as 1.2345.
    WriteNumber(sheetRow, position.Column, double(LoadCell<int64_t>(data)) / 10000.0);
  } else if (type == dtFixed) {
    const TFixed value(LoadCell<int64_t>(data), LoadCell<int16_t>(data, 8));
    // The scale that marks a missing value leaves fRecord empty, and then nothing is sent.
    if (value.Scale != -32768)
      WriteNumber(sheetRow, position.Column, FixedToDouble(value));
  } else {
    fValue.clear();
    FormatValue(fValue, data, size, type, MakeDigitsSpec(column, row));
    WriteLabel(sheetRow, position.Column, fValue.data(), int(fValue.size()));
  }
  // Still empty when the text was empty or a fixed value was missing.
  if (!fRecord.empty())
    WriteBytes(fRecord);
}
