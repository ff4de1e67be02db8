#pragma once
// Table exporters: the records of a view written to a stream or a file as delimited text,
// XML, a dBase III table or a bare BIFF5 worksheet stream.
//
// TRvsExporter chooses the columns, walks the rows in the view's order, reports progress and
// calls the format's operations; each format assembles a row in one buffer that is reused
// from row to row and written with one stream write. 8-bit text is Windows-1251 (the cells
// hold it so); dBase character fields are stored in code page 866, as the header's language
// byte 0x26 says.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IProgressIndicator;
class QBuffer;
class QIODevice;
class TRvsColumn;
class TRvsRecord;
class TRvsView;

// A stream that refused bytes: "Stream write error", with the device's reason.
TT_DECLARE_EXCEPTION(EStreamWriteError, Exception)

enum TRvsExportOption : uint8_t { eoColumnNames, eoPrettyNames, eoLookupSuffix };
using TRvsExportOptions = TRvsSet<TRvsExportOption, uint8_t>;

enum TColumnMapOption : uint8_t { cmShowLookupKey, cmShowReference, cmLookupKeySuffix };
using TColumnMapOptions = TRvsSet<TColumnMapOption, uint8_t>;

// The exported columns, in output order; refers to columns of the view's table without
// owning them. An entry may be null where a descendant writes a value of its own.
class TRvsExportColumns {
 public:
  int Count() const { return int(fItems.size()); }
  TRvsColumn* Items(int index) const { return fItems.at(size_t(index)); }
  TRvsColumn* operator[](int index) const { return Items(index); }
  void Add(TRvsColumn* column) { fItems.push_back(column); }
  void Clear() { fItems.clear(); }
  int IndexOf(const TRvsColumn* column) const;

 private:
  std::vector<TRvsColumn*> fItems;
};

// The place of a value: column index and row index of the view.
struct TRvsExportPosition {
  int Column = 0;
  int Row = 0;
};

// A text the exporter has to show the user (the worksheet row limit); the caller wires it
// to its dialog service.
using TRvsExportMessageEvent = std::function<void(const QString& text)>;

// The 16-bit digits spec of a value: low byte the precision, high byte (signed) the
// decimals, negative for "not set".
uint16_t MakeDigitsSpec(int precision, int decimals);
uint16_t MakeDigitsSpec(const TRvsColumn* column, const TRvsRecord* row);

class TRvsExporter {
 public:
  virtual ~TRvsExporter();
  TRvsExporter(const TRvsExporter&) = delete;
  TRvsExporter& operator=(const TRvsExporter&) = delete;

  // Makes an exporter of class T for `view`: `fields` (lines of column names; blank lines
  // and lines starting with ";" are skipped) chooses the columns, else every visible column
  // by the map rule, leaving out the names in `exclude`; `captions` (name=caption lines) gives
  // display names. The lists are not owned; `captions` must live as long as the exporter.
  template <class T>
  static std::unique_ptr<T> Create(TRvsView* view, const TStringList* fields = nullptr,
                                   const TStringList* exclude = nullptr,
                                   const TStringList* captions = nullptr) {
    std::unique_ptr<T> exporter(new T(view, captions));
    exporter->Construct(fields, exclude);
    return exporter;
  }

  // Rows FirstRow..LastRow of the view (-1, or a row beyond the end, selects up to the
  // last row; a first row beyond the end the last one).
  void SaveToStream(QIODevice& stream, int firstRow = -1, int lastRow = -1);
  // Creates or truncates the file; a failure to write or to close it raises EStreamWriteError.
  void SaveToFile(const QString& fileName, int firstRow = -1, int lastRow = -1);

  const TRvsExportColumns& Columns() const { return fFields; }
  TRvsView* Source() const { return fSource; }
  bool PrettyNames() const { return Options.Contains(eoPrettyNames); }
  void SetPrettyNames(bool value) { Options.Set(eoPrettyNames, value); }
  const QString& DisplayName() const { return fDisplayName; }
  void SetDisplayName(const QString& value) { fDisplayName = value; }
  IProgressIndicator* Indicator() const { return fIndicator; }
  void SetIndicator(IProgressIndicator* value) { fIndicator = value; }
  // The header text of a column: its name, or with eoPrettyNames its caption or label
  // (and the lookup-key suffix under eoLookupSuffix).
  QString ColumnTitle(TRvsColumn* column) const;

  TRvsExportOptions Options{eoColumnNames};
  ::FormatSettings FormatSettings;
  char16_t QuoteCharacter = 0;
  TRvsExportMessageEvent OnMessage;

 protected:
  TRvsExporter(TRvsView* view, const TStringList* captions);

  // The steps of construction that call the descendants' operations.
  void Construct(const TStringList* fields, const TStringList* exclude);
  // After the columns are chosen (the dBase header is built here).
  virtual void Constructed() {}

  virtual void SetupColumns(const TStringList* fields, const TStringList* exclude);
  virtual void Initialize() {}
  virtual void WriteHeader() {}
  virtual void WriteFooter() {}
  virtual void BeginRecord(int /*row*/) {}
  virtual void EndRecord(int /*row*/) {}
  virtual void WriteDelimiter() {}
  virtual void WriteColumnName(int index, TRvsColumn* column) = 0;
  virtual void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) = 0;
  // Appends the text of a raw value (see GetDataP) to `target` and returns the bytes
  // appended. The delimiter and QuoteCharacter decide the quoting of strings.
  virtual int FormatValue(std::string& target, const void* data, int size, TRvsDataType dataType,
                          uint16_t digitsSpec);
  virtual int GetFormatKind() const { return 2; }
  virtual bool AcceptRecord(TRvsRecord* /*row*/) { return true; }
  // The list separator that strings are quoted against; none by default.
  virtual char16_t QuoteDelimiter() const { return 0; }
  // The rows between the header and the footer, with progress.
  void WriteRows();

  // The common value rules: false when nothing is to be written (null, or zero under
  // caZeroEmpty unless `showZeroes`); else the raw value in `data` and `size`, or, for a
  // one-character string column with a formatter, its formatted text in `formatted`.
  bool ValueToWrite(TRvsColumn* column, TRvsRecord* row, const void*& data, int& size,
                    bool& formatted, bool showZeroes = false);
  // The custom data text of a dtCustom value, 8-bit.
  QByteArray CustomText(TRvsColumn* column, const void* data) const;
  // Appends `bytes` under the string rule (quoting, CR dropped).
  int AppendString(std::string& target, const char* bytes, int size) const;

  // Writes all of `data` to the stream, waiting out a device that is momentarily full.
  void WriteBytes(const char* data, qint64 size);
  void WriteBytes(const std::string& data) { WriteBytes(data.data(), qint64(data.size())); }

  QIODevice* Stream() const { return fStream; }
  int RowLo() const { return fRowLo; }
  int RowHi() const { return fRowHi; }

  TRvsExportColumns fFields;
  const TStringList* fNaming = nullptr;
  TRvsView* fSource = nullptr;
  IProgressIndicator* fIndicator = nullptr;
  QString fDisplayName;
  bool fCheckRowRange = false;
  QIODevice* fStream = nullptr;
  int fRowLo = 0;
  int fRowHi = -1;
  // The formatted text of a one-character column with a formatter, 8-bit.
  QByteArray fFormattedValue;

 private:
  void MapColumn(TRvsColumn* column, const TStringList* exclude, TColumnMapOptions options,
                 std::vector<TRvsColumn*>& list);
  // Appends `value` in the date-time pattern `format` (FormatDateTime's letters). Patterns
  // of digits and separators only are compiled once and written without allocating.
  void AppendDateTime(std::string& target, TDateTime value, const QString& format);

  struct TDatePattern {
    QString Source;
    bool Used = false;
    bool Compiled = false;
    // Kind ('Y', 'M', 'D', 'H', 'N', 'S', '/', ':', or 'L' for a literal) and width or
    // character; empty with Compiled false when the pattern needs the general formatter.
    std::vector<std::pair<char, char>> Tokens;
  };
  TDatePattern fPatterns[2];
  int fNextPattern = 0;
};

// Delimited text: a header line of names ended by LF, then one line per record ended by
// CR LF; strings holding the delimiter, a quote or a line break are quoted.
class TRvsTextExporter : public TRvsExporter {
 public:
  // The locale's list separator until the caller sets it (TAB for clipboard copies and
  // order packets); 0 writes no delimiter.
  char16_t Delimiter = u'\t';

 protected:
  friend class TRvsExporter;
  TRvsTextExporter(TRvsView* view, const TStringList* captions);

  void Initialize() override;
  void WriteHeader() override;
  void BeginRecord(int row) override;
  void EndRecord(int row) override;
  void WriteDelimiter() override;
  void WriteColumnName(int index, TRvsColumn* column) override;
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;
  int GetFormatKind() const override { return 1; }
  char16_t QuoteDelimiter() const override { return Delimiter; }

  std::string fBuffer;
};

// XML: <records><record><NAME>value</NAME>...</record>...</records> in windows-1251.
class TRvsXmlExporter : public TRvsExporter {
 protected:
  friend class TRvsExporter;
  TRvsXmlExporter(TRvsView* view, const TStringList* captions);

  void Initialize() override;
  void WriteHeader() override;
  void WriteFooter() override;
  void BeginRecord(int row) override;
  void EndRecord(int row) override;
  void WriteColumnName(int, TRvsColumn*) override {}
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;
  int GetFormatKind() const override { return 3; }

  std::string fBuffer;
  std::string fValue;
  // Each field's opening and closing tag, built once per export.
  std::vector<std::pair<std::string, std::string>> fTags;
};

// The 32-byte dBase field descriptor as written.
struct TDbfField {
  std::array<uint8_t, 32> Bytes{};
  char Type() const { return char(Bytes[11]); }
  int Length() const { return Bytes[16]; }
  int Decimals() const { return Bytes[17]; }
};

// dBase III: the 32-byte header, a descriptor per field, 13, the records, 26.
class TRvsDBaseExporter : public TRvsExporter {
 public:
  ~TRvsDBaseExporter() override;
  const std::array<uint8_t, 32>& DbfHeader() const { return fHeader; }
  const std::vector<TDbfField>& DbfFields() const { return fDbfFields; }

 protected:
  friend class TRvsExporter;
  TRvsDBaseExporter(TRvsView* view, const TStringList* captions);

  void Constructed() override;
  void Initialize() override;
  void WriteHeader() override;
  void WriteFooter() override;
  void BeginRecord(int row) override;
  void EndRecord(int row) override;
  void WriteColumnName(int, TRvsColumn*) override {}
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;
  virtual void BuildFields();

  // Adds a descriptor and counts it in the header and record lengths.
  void AddField(const TDbfField& field);
  // Places `text` (8-bit) into field `index` of the record buffer: right-aligned in
  // number fields, from the field start in the others; never beyond the field.
  void PlaceText(int index, const char* text, int size);
  // Character fields go from Windows-1251 to code page 866.
  void ConvertToOem(int index);

  std::string fBuffer;
  std::string fValue;
  int fDecimals = 0;
  bool fShowZeroes = false;
  std::array<uint8_t, 32> fHeader{};
  std::vector<TDbfField> fDbfFields;
  // Offsets of the fields in a record (the deletion byte is at 0).
  std::vector<int> fOffsets;
  uint32_t fWritten = 0;
  // While a save runs: the caller's stream, where the header starts in it, and the buffer
  // that stands in for a stream that cannot seek.
  QIODevice* fTarget = nullptr;
  qint64 fHeaderPos = 0;
  std::unique_ptr<QBuffer> fSpool;
};

// Windows-1251 bytes in code page 866 ('?' where 866 has no such character).
void Win1251ToOem866(char* bytes, int size);

// A bare BIFF5 record stream (no compound document): BOF, LABEL, RK and NUMBER cells, EOF.
class TRvsExcelExporter : public TRvsExporter {
 public:
  // Rows of a worksheet, the header row included.
  static constexpr int kMaxRows = 65536;

 protected:
  friend class TRvsExporter;
  TRvsExcelExporter(TRvsView* view, const TStringList* captions) : TRvsExporter(view, captions) {}

  void WriteHeader() override;
  void WriteFooter() override;
  void BeginRecord(int row) override;
  void WriteColumnName(int index, TRvsColumn* column) override;
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;

  void WriteLabel(int row, int column, const char* text, int size);
  void WriteNumber(int row, int column, double value);
  void WriteRk(int row, int column, int32_t value);

  // The worksheet row of the record being written: records written so far, the header
  // being row 0.
  int32_t fXlsRow = 0;
  bool fWarned = false;
  std::string fValue;
  std::string fRecord;
};
