/*
 * Exports a view to text or dBase form in a field layout read from an XML file.
 * FindCompatibilityTable fills the one layout held in this module and returns a pointer to it,
 * which an exporter passes to its helper. The helper matches each layout field with a view column
 * or a parsed formula. For each record BeginRecord points the formulas at the row, WriteValue
 * evaluates them by position and EndRecord detaches them. One index addresses layout fields,
 * export columns and formulas alike, so their order must stay the same. The next layout search
 * clears the layout, so it must not run while an exporter still uses the pointer.
 */
#include "Base/JdqExport.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Win1251Text.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// While this is empty, the file beside the program is used.
QString gCompatibilityFile;
// The layout loaded last and the type defaults read with it.
TJDQTableMapping gLayout;
// Refilled by each search that gets as far as a readable layout file.
std::vector<TJDQTypeDefault> gTypeDefaults;

// Characters up to the blank are dropped at both ends.
QString Trimmed(const QString& text) {
  // Tabs, line breaks and other control characters go as well, but a no-break space (160) stays.
  // The second loop stops at begin, so a text of blanks alone comes out empty.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= u' ')
    ++begin;
  while (end > begin && text[end - 1].unicode() <= u' ')
    --end;
  return text.mid(begin, end - begin);
}

QString StringAttribute(const TXmlNode& node, const char* name) {
  return Trimmed(node.Attribute(QString::fromLatin1(name)));
}

// Zero is passed as the fallback value; the callers treat a zero Count or Length as not given.
int IntAttribute(const TXmlNode& node, const char* name) {
  return node.IntAttribute(QString::fromLatin1(name), 0);
}

// Only the first character counts: "Numeric" gives 'N'. Zero means no letter, and
// FindCompatibilityTable rejects a field with that type.
char LetterAttribute(const TXmlNode& node, const char* name) {
  const QString text = StringAttribute(node, name);
  if (text.isEmpty())
    return 0;
  const QByteArray bytes = StringToWin1251Lossy(text.left(1));
  return bytes.isEmpty() ? char(0) : bytes[0];
}

// The document element of the layout file, or a null node when there is no readable file.
bool LoadLayoutFile(TXmlDocument& document) {
  const QString path = CompatibilityFileName();
  if (!QFileInfo::exists(path))
    return false;
  try {
    document = TXmlDocument::LoadFromFile(path);
  } catch (const Exception&) {
    // A file that cannot be loaded is treated like a missing one, so callers find no versions and
    // no table instead of getting the exception.
    return false;
  }
  return !document.DocumentElement().IsNull();
}

void CollectVersions(QStringList& versions) {
  TXmlDocument document;
  if (!LoadLayoutFile(document))
    return;
  const TXmlNode tables = document.DocumentElement().Child(QStringLiteral("Tables"));
  if (tables.IsNull())
    return;
  for (const TXmlNode& table : tables.Children(QStringLiteral("Table"))) {
    const QString version = StringAttribute(table, "Version");
    if (!versions.contains(version))
      versions.append(version);
  }
  // This is text order, not number order: "10" comes before "9". CheckCompatibilityVersion relies
  // on it when it takes the last entry.
  versions.sort();
}

} // namespace

QString CompatibilityFileName() {
  // Tested on every call, so setting an empty path brings the default back.
  if (!gCompatibilityFile.isEmpty())
    return gCompatibilityFile;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("compatibility.xml"));
}

void SetCompatibilityFileName(const QString& path) {
  gCompatibilityFile = path;
}

// Returns null when the file, the table or a complete field list is not found. The result points
// into gLayout, and every call empties that first, a failing one included, so an earlier result
// must not be used after another call.
PJDQTableMapping FindCompatibilityTable(const QString& name, const QString& version) {
  gLayout = TJDQTableMapping();
  if (name.isEmpty() || version.isEmpty())
    return nullptr;
  TXmlDocument document;
  if (!LoadLayoutFile(document))
    return nullptr;
  const TXmlNode root = document.DocumentElement();
  gTypeDefaults.clear();
  if (const TXmlNode types = root.Child(QStringLiteral("Types")))
    for (const TXmlNode& type : types.Children(QStringLiteral("Type")))
      gTypeDefaults.push_back({StringAttribute(type, "Version"), LetterAttribute(type, "Name"),
                               uint8_t(IntAttribute(type, "Length")),
                               uint8_t(IntAttribute(type, "Decimals"))});
  const TXmlNode tables = root.Child(QStringLiteral("Tables"));
  if (tables.IsNull())
    return nullptr;
  TXmlNode table;
  // The first table that matches both name and version wins.
  for (const TXmlNode& candidate : tables.Children(QStringLiteral("Table")))
    if (SameIdentifier(StringAttribute(candidate, "Name"), name) &&
        SameIdentifier(StringAttribute(candidate, "Version"), version)) {
      table = candidate;
      break;
    }
  if (table.IsNull())
    return nullptr;
  const int count = IntAttribute(table, "Count");
  if (count < 1)
    return nullptr;
  // Tables name their field list instead of holding it, so several can share one. Unlike the table
  // name, this name must match exactly.
  const QString listName = StringAttribute(table, "Fields");
  TXmlNode list;
  for (const TXmlNode& candidate : root.Children(QStringLiteral("Fields")))
    if (StringAttribute(candidate, "Name") == listName) {
      list = candidate;
      break;
    }
  if (list.IsNull())
    return nullptr;
  const std::vector<TXmlNode> fields = list.Children(QStringLiteral("Field"));
  // A list may be longer than Count, and the surplus is ignored: with Count 3 and five fields the
  // first three are used. A list of two is rejected.
  if (int(fields.size()) < count)
    return nullptr;
  // Filled apart and moved into gLayout only when all fields have passed, so that a rejected table
  // leaves no half-filled layout behind.
  TJDQTableMapping layout;
  layout.FieldCount = count;
  layout.ActionName = StringAttribute(table, "Name");
  layout.Version = StringAttribute(table, "Version");
  layout.FieldMap.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    const TXmlNode& node = fields[size_t(i)];
    TJDQFieldMapping& field = layout.FieldMap[size_t(i)];
    // Eleven bytes is the room for the name in a dBase field descriptor, which BuildFields fills
    // from here.
    field.FieldName = StringToWin1251Lossy(StringAttribute(node, "Name")).left(11);
    field.FieldType = LetterAttribute(node, "Type");
    field.Expression = StringAttribute(node, "Expression");
    // Length and Decimals are taken from the same source, never mixed: a field with Length 5 and
    // no Decimals gets 0 decimals even where its type has a default of 2.
    if (node.HasAttribute(QStringLiteral("Length"))) {
      field.FieldLen = uint8_t(IntAttribute(node, "Length"));
      field.Decimals = uint8_t(IntAttribute(node, "Decimals"));
    } else {
      // Entries without a length are passed over, so a later one for the same version and letter
      // can still serve.
      for (const TJDQTypeDefault& entry : gTypeDefaults)
        if (SameIdentifier(entry.Version, version) && entry.TypeName == field.FieldType &&
            entry.Length != 0) {
          field.FieldLen = entry.Length;
          field.Decimals = entry.Decimals;
          break;
        }
    }
    // One incomplete field rejects the whole table; leaving it out would shift the position of all
    // fields after it.
    if (field.FieldName.isEmpty() || field.FieldType == 0 || field.Expression.isEmpty() ||
        field.FieldLen == 0)
      return nullptr;
  }
  gLayout = std::move(layout);
  return &gLayout;
}

void LoadCompatibilityVersions(TStringList& list) {
  list.Clear();
  QStringList versions;
  CollectVersions(versions);
  for (const QString& version : versions)
    list.Add(version);
}

// A known version comes back unchanged, and so does any version when the file lists none.
// Otherwise the last in text order is chosen: with "5.1" and "5.2" listed, "4.0" gives "5.2".
QString CheckCompatibilityVersion(const QString& version) {
  QStringList versions;
  CollectVersions(versions);
  if (versions.isEmpty() || versions.contains(version))
    return version;
  return versions.last();
}

// ----- TJDQExportHelper --------------------------------------------------------------------

TJDQExportHelper::TJDQExportHelper(TRvsView* view, PJDQTableMapping mapping)
    : fView(view), fTableMap(mapping) {
  check(view != nullptr && mapping != nullptr, "TJDQExportHelper: no view or layout");
  // One provider over the columns of the view's table serves all formulas parsed in SetupColumns.
  fProvider = InterfacePtr<TRvsProvider>(new TRvsProvider(view->ViewTable()->Columns()));
}

TJDQExportHelper::~TJDQExportHelper() = default;

// Each layout field adds exactly one entry to both lists: a column with an empty formula, or a
// null column with a formula. That keeps the index given to Evaluate valid for both.
void TJDQExportHelper::SetupColumns(TRvsExportColumns& fields, const FormatSettings& settings) {
  fields.Clear();
  fFormulas.clear();
  TRvsTableColumnList* columns = fView->ViewTable()->Columns();
  for (const TJDQFieldMapping& field : fTableMap->FieldMap) {
    // An expression that is just a column's name needs no parsing and takes the inherited path for
    // that column when written.
    if (TRvsColumn* column = columns->FindColumn(field.Expression)) {
      fields.Add(column);
      fFormulas.emplace_back();
      continue;
    }
    ExpressionParserPtr parser = CoExpressionParser::Create(settings);
    parser->SetExpression(field.Expression);
    parser->SetProvider(ExpressionProviderPtr(fProvider.get()));
    ExpressionEvaluatorPtr formula = parser->Parse();
    // The null column is how WriteValue of both exporters recognises a formula field.
    fields.Add(nullptr);
    fFormulas.push_back(formula);
  }
}

// A null row detaches the formulas from the record. Entries that stand for plain columns are empty
// and are skipped.
void TJDQExportHelper::Position(TRvsRecord* row) {
  for (const ExpressionEvaluatorPtr& formula : fFormulas)
    if (formula)
      formula->Position(row);
}

// An index out of range or one of a plain column gives an empty Variant, for which both exporters
// write nothing.
Variant TJDQExportHelper::Evaluate(int index) {
  if (index < 0 || index >= int(fFormulas.size()) || !fFormulas[size_t(index)])
    return {};
  return fFormulas[size_t(index)]->Get_Value();
}

// ----- TJDQTextExporter --------------------------------------------------------------------

TJDQTextExporter::TJDQTextExporter(TRvsView* view, PJDQTableMapping mapping)
    : TRvsTextExporter(view, nullptr), fHelper(std::make_unique<TJDQExportHelper>(view, mapping)) {}

TJDQTextExporter::~TJDQTextExporter() = default;

std::unique_ptr<TJDQTextExporter> TJDQTextExporter::Create(TRvsView* view,
                                                           PJDQTableMapping mapping) {
  std::unique_ptr<TJDQTextExporter> exporter(new TJDQTextExporter(view, mapping));
  // Called on the finished object: during a base class constructor, virtual calls would not reach
  // the overrides of this class, and fHelper would not exist yet.
  exporter->Construct(nullptr, nullptr);
  exporter->Options = {};
  return exporter;
}

// Both lists are ignored; the layout alone decides which columns are exported.
void TJDQTextExporter::SetupColumns(const TStringList*, const TStringList*) {
  fHelper->SetupColumns(fFields, FormatSettings);
}

void TJDQTextExporter::Initialize() {
  TRvsTextExporter::Initialize();
  // Set after the inherited Initialize so that these values prevail. The slash in the pattern
  // stands for DateSeparator, so dates come out as dd.mm.yyyy.
  FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  FormatSettings.DateSeparator = u'.';
  FormatSettings.LongTimeFormat = QStringLiteral("hh:mm:ss");
  FormatSettings.TimeSeparator = u':';
  QuoteCharacter = u'"';
}

void TJDQTextExporter::BeginRecord(int row) {
  TRvsTextExporter::BeginRecord(row);
  fHelper->Position(fSource->Records()->GetItem(row));
}

void TJDQTextExporter::EndRecord(int row) {
  TRvsTextExporter::EndRecord(row);
  // Formulas keep no reference to the row once its record is finished.
  fHelper->Position(nullptr);
}

void TJDQTextExporter::WriteValue(TRvsExportPosition position, TRvsColumn* column,
                                  TRvsRecord* row) {
  if (column) {
    TRvsTextExporter::WriteValue(position, column, row);
    return;
  }
  const Variant value = fHelper->Evaluate(position.Column);
  // FormatValue gets the address and size of a raw cell, so the C++ type must have exactly the
  // width that the data type implies. The narrowing casts in the cases below see to that:
  // dtSmallInt goes with an int16_t, two bytes.
  const auto write = [this](TRvsDataType type, const auto& cell, int precision) {
    FormatValue(fBuffer, &cell, int(sizeof cell), type, MakeDigitsSpec(precision, -1));
  };
  const TVarType type = value.VarType();
  switch (type) {
  case varEmpty:
  case varNull:
    return;
  case varSmallint:
    write(dtSmallInt, int16_t(value.AsInteger()), 0);
    return;
  case varInteger:
    write(dtInteger, int32_t(value.AsInteger()), 0);
    return;
  case varSingle:
    write(dtDouble, value.AsDouble(), 15);
    return;
  case varDouble:
    write(dtDouble, value.AsDouble(), 18);
    return;
  case varCurrency:
    // The raw count of ten-thousandths is passed: 12.5 is 125000.
    write(dtCurrency, value.AsCurrency().Value, 18);
    return;
  case varDate: {
    const TDateTime when = value.AsDateTime();
    // The time is tested first, so a value with neither a day nor a time part is written as a
    // date.
    if (TimeOf(when).Value == 0)
      write(dtDate, DateTimeToDayNumber(when), 0);
    else if (DateOf(when).Value == 0)
      write(dtTime, DateTimeToMilliseconds(when), 0);
    else
      write(dtDateTime, when.Value, 0);
    return;
  }
  case varShortInt:
    write(dtShortInt, int8_t(value.AsInteger()), 0);
    return;
  case varByte:
    write(dtByte, uint8_t(value.AsInteger()), 0);
    return;
  case varWord:
    write(dtWord, uint16_t(value.AsInteger()), 0);
    return;
  case varLongWord:
    // Read as 64 bits first, since values above 2147483647 do not fit a signed 32-bit integer.
    write(dtCardinal, uint32_t(value.AsInt64()), 0);
    return;
  case varInt64:
    write(dtInt64, value.AsInt64(), 0);
    return;
  case varOleStr:
  case varString:
  case varUString: {
    // A varString holds bytes already and is passed on as it is; the other string types are
    // converted to Windows-1251.
    const QByteArray text =
        type == varString ? value.AsAnsiString() : StringToWin1251Lossy(value.AsString());
    FormatValue(fBuffer, text.constData(), int(text.size()), dtString, MakeDigitsSpec(0, -1));
    return;
  }
  default:
    break;
  }
  // The engine's exact decimal, which formulas over decimal columns yield.
  if (VarIsFixed(value)) {
    const TFixed fixed(value);
    // The fixed cell takes ten bytes: the scaled value at offset 0 and the scale at offset 8.
    uint8_t cell[10];
    StoreCell(cell, 0, fixed.Value);
    StoreCell(cell, 8, fixed.Scale);
    FormatValue(fBuffer, cell, 10, dtFixed, MakeDigitsSpec(18, -1));
    return;
  }
  // An unknown type ends the export with an exception, whereas the dBase exporter leaves such a
  // field alone.
  throw EAssertionFailed(
      Format("TJDQTextExporter.WriteValue() unknown argument type: %d", int(type)));
}

// ----- TJDQDBaseExporter -------------------------------------------------------------------

TJDQDBaseExporter::TJDQDBaseExporter(TRvsView* view, PJDQTableMapping mapping)
    : TRvsDBaseExporter(view, nullptr), fHelper(std::make_unique<TJDQExportHelper>(view, mapping)) {
}

TJDQDBaseExporter::~TJDQDBaseExporter() = default;

std::unique_ptr<TJDQDBaseExporter> TJDQDBaseExporter::Create(TRvsView* view,
                                                             PJDQTableMapping mapping) {
  std::unique_ptr<TJDQDBaseExporter> exporter(new TJDQDBaseExporter(view, mapping));
  exporter->Construct(nullptr, nullptr);
  exporter->fShowZeroes = true;
  return exporter;
}

void TJDQDBaseExporter::SetupColumns(const TStringList*, const TStringList*) {
  fHelper->SetupColumns(fFields, FormatSettings);
}

void TJDQDBaseExporter::Initialize() {
  TRvsDBaseExporter::Initialize();
  FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void TJDQDBaseExporter::BuildFields() {
  for (const TJDQFieldMapping& mapping : fHelper->TableMap()->FieldMap) {
    TDbfField field;
    std::copy_n(mapping.FieldName.constData(), std::min<qsizetype>(mapping.FieldName.size(), 11),
                field.Bytes.begin());
    field.Bytes[11] = uint8_t(mapping.FieldType);
    field.Bytes[16] = mapping.FieldLen;
    field.Bytes[17] = mapping.Decimals;
    AddField(field);
  }
}

void TJDQDBaseExporter::BeginRecord(int row) {
  TRvsDBaseExporter::BeginRecord(row);
  fHelper->Position(fSource->Records()->GetItem(row));
}

void TJDQDBaseExporter::EndRecord(int row) {
  TRvsDBaseExporter::EndRecord(row);
  fHelper->Position(nullptr);
}

// Formula results first become text, then are fitted into the field's fixed place in the record.
// Strings branch off because they are recoded and always left-aligned.
void TJDQDBaseExporter::WriteValue(TRvsExportPosition position, TRvsColumn* column,
                                   TRvsRecord* row) {
  if (column) {
    TRvsDBaseExporter::WriteValue(position, column, row);
    return;
  }
  const int index = position.Column;
  const TDbfField& field = fDbfFields[size_t(index)];
  const Variant value = fHelper->Evaluate(index);
  const TVarType type = value.VarType();
  QString text;
  bool isText = false;
  switch (type) {
  case varShortInt:
  case varSmallint:
  case varInteger:
  case varInt64:
    text = QString::number(value.AsInt64());
    break;
  case varByte:
  case varWord:
  case varLongWord:
    text = QString::number(value.AsUInt64());
    break;
  case varSingle:
  case varDouble:
    // The precision follows the field's width within 1 to 18 digits: a field of length 20 gets 18.
    text = FloatToStrF(value.AsDouble(), ffGeneral, std::clamp(field.Length(), 1, 18), 0,
                       FormatSettings);
    break;
  case varCurrency: {
    const int64_t scaled = value.AsCurrency().Value;
    text = FloatToStrF(double(scaled) / 10000.0, ffFixed, 18, field.Decimals(), FormatSettings) +
           FormatSettings.CurrencyString;
    break;
  }
  case varDate: {
    const TDateTime when = value.AsDateTime();
    // A dBase date field holds eight digits, yyyymmdd. In a field of another type the value is
    // readable text, with the part that is zero left out.
    if (field.Type() == 'D') {
      text = FormatDateTime(QStringLiteral("yyyymmdd"), when, FormatSettings);
    } else {
      // The leading colons are needed because the member FormatSettings hides the type of that
      // name here.
      const ::FormatSettings locale = FormatSettings::fromLocale();
      if (TimeOf(when).Value == 0)
        text = FormatDateTime(QStringLiteral("dd/mm/yyyy"), when, locale);
      else if (DateOf(when).Value == 0)
        text = FormatDateTime(QStringLiteral("hh:mm:ss"), when, locale);
      else
        text = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), when, locale);
    }
    break;
  }
  case varOleStr:
  case varString:
  case varUString:
    isText = true;
    break;
  default:
    // Empty and null values also end up here and return, leaving the field's bytes in the buffer
    // untouched.
    if (VarIsFixed(value))
      text = FixedToStr(TFixed(value), FormatSettings);
    else
      return;
  }
  const int length = field.Length();
  // The buffer holds a whole record of fixed-width fields, so nothing longer than the field's
  // length may be copied here or it would overwrite the next field.
  char* at = fBuffer.data() + fOffsets[size_t(index)];
  if (isText) {
    QByteArray bytes =
        type == varString ? value.AsAnsiString() : StringToWin1251Lossy(value.AsString());
    bytes.truncate(length);
    std::copy(bytes.begin(), bytes.end(), at);
    // Recoded in place after the copy, and only over the bytes just written. Both code pages use
    // one byte per character, so the length stays the same.
    Win1251ToOem866(at, int(bytes.size()));
    return;
  }
  QByteArray bytes = StringToWin1251Lossy(text);
  const char letter = field.Type();
  // These types are right-aligned: "12" in a field of length 5 starts at its fourth byte. Other
  // types start at the left.
  if (letter == 'F' || letter == 'M' || letter == 'N') {
    if (bytes.size() > length)
      bytes = bytes.right(length);
    std::copy(bytes.begin(), bytes.end(), at + (length - bytes.size()));
  } else {
    bytes.truncate(length);
    std::copy(bytes.begin(), bytes.end(), at);
  }
}
