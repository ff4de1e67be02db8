/*
 * Offers small helpers for parameter lists, record selections, market codes and text. The largest
 * group moves values between records and parameters: BrowserRecords() turns a browser's selection
 * into a record list, IsParamReference() recognises values such as "%NAME", and FillFromRecords()
 * replaces them with the data of the column they name. ResolveParamValues() uses the same notation
 * for parameters that refer to other parameters. The functions keep no state between calls apart
 * from constant tables.
 */
#include "Base/zoUtils.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

// Removes at most one entry, the one IndexOf finds; an absent string changes nothing.
void TStringsHelper::Delete(const QString& s) {
  const int index = fList.IndexOf(s);
  if (index >= 0)
    fList.Delete(index);
}

// Deletes and adds again, so in an unsorted list the entry moves to the end: replacing A by 3 in
// "A=1", "B=2" gives "B=2", "A=3". An empty value without `keepEmpty` amounts to a plain deletion.
void TStringsHelper::ReplaceParam(const QString& name, const QString& value, bool keepEmpty) {
  DeleteParam(name);
  if (keepEmpty || !value.isEmpty())
    fList.Add(name + fList.NameValueSeparator + value);
}

// An existing entry wins, even when its value is empty; only a missing name is added.
void TStringsHelper::AppendParam(const QString& name, const QString& value, bool keepEmpty) {
  if (!HasParam(name) && (keepEmpty || !value.isEmpty()))
    fList.Add(name + fList.NameValueSeparator + value);
}

void TStringsHelper::DeleteParam(const QString& name) {
  const int index = fList.IndexOfName(name);
  if (index >= 0)
    fList.Delete(index);
}

bool TStringsHelper::HasParam(const QString& name) const {
  return fList.IndexOfName(name) >= 0;
}

// A missing name and an empty value both give an empty string; HasParam() tells them apart.
QString TStringsHelper::GetParam(const QString& name) const {
  const int index = fList.IndexOfName(name);
  return index >= 0 ? fList.ValueFromIndex(index).trimmed() : QString();
}

TSimpleRvsParamsWrapper::TSimpleRvsParamsWrapper(const QString& text) {
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) {
    // A line without a separator has no name and is left out. Values stay strings and, unlike in
    // GetParam(), are not trimmed.
    const QString name = lines.Names(i);
    if (!name.isEmpty())
      fParams.Add(name, Variant(lines.ValueFromIndex(i)));
  }
}

std::shared_ptr<IRvsParamsWrapper> MakeParams(const QString& text) {
  return std::make_shared<TSimpleRvsParamsWrapper>(text);
}

// Null entries are skipped. Codes must match in case, unlike the table names in
// IsBrowserTableOf().
bool IsActionCodeOf(const QString& code, const std::vector<TRvsContextAction*>& actions) {
  return std::any_of(actions.begin(), actions.end(), [&code](const TRvsContextAction* action) {
    return action != nullptr && action->Code() == code;
  });
}

bool IsActionCodeOfEither(const QString& code, const std::vector<TRvsContextAction*>& actions1,
                          const std::vector<TRvsContextAction*>& actions2) {
  return IsActionCodeOf(code, actions1) || IsActionCodeOf(code, actions2);
}

bool StrInArray(const QString& s, const QStringList& array) {
  return array.contains(s, Qt::CaseSensitive);
}

namespace {

bool HasMarks(const TRvsGridBookmarks* bookmarks) {
  return bookmarks != nullptr && bookmarks->Count() > 0;
}

} // namespace

// Without marks the answer is true, even for a null `current` unless `needCurrent` is set. With
// marks, the only marked record must be the current one: for current A the marks {A} pass, {B} and
// {A, B} do not.
bool SingleRecordSelected(TRvsRecord* current, const TRvsGridBookmarks* bookmarks,
                          bool needCurrent) {
  if (needCurrent && current == nullptr)
    return false;
  if (HasMarks(bookmarks))
    return bookmarks->Count() == 1 && bookmarks->Contains(current);
  return true;
}

// When there are marks, the current record must be among them. Without `allowSingle` an unmarked
// current record is refused too, since SingleRecordSelected() counts it as single: for current A
// it takes marks such as {A, B}.
bool RecordsSelected(TRvsRecord* current, const TRvsGridBookmarks* bookmarks, bool allowSingle) {
  if (current == nullptr)
    return false;
  if (HasMarks(bookmarks) && !bookmarks->Contains(current))
    return false;
  if (!allowSingle && SingleRecordSelected(current, bookmarks, true))
    return false;
  return true;
}

Variant RecordParamValue(TRvsRecord* record, TRvsColumn* column) {
  return record->GetDataC(column);
}

// The shape of the result depends on the count: Null for no records, the plain value for one, and
// an array for more. Three records give an array with the bounds 0 to 2, in the order of
// `records`.
Variant RecordParamValue(const std::vector<TRvsRecord*>& records, TRvsColumn* column) {
  if (records.empty())
    return Variant::Null();
  if (records.size() == 1)
    return RecordParamValue(records.front(), column);
  Variant values = VarArrayCreate(0, int(records.size()) - 1);
  for (size_t i = 0; i < records.size(); ++i)
    values.PutElement(int(i), RecordParamValue(records[i], column));
  return values;
}

std::vector<TRvsRecord*> BrowserRecords(const IRvsBrowser* browser) {
  std::vector<TRvsRecord*> records;
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  const TRvsGridBookmarks* marks = browser ? browser->GetSelection() : nullptr;
  if (view && marks && marks->Count() > 0) {
    // Walking the view instead of the marks gives the records in view order and leaves out marked
    // ones that the view does not contain.
    for (int i = 0; i < view->Count(); ++i)
      if (TRvsRecord* record = view->Records()->GetItem(i); marks->Contains(record))
        records.push_back(record);
  }
  // Also reached when there are marks but none of them was found in the view.
  if (records.empty() && browser)
    if (TRvsRecord* current = browser->GetCurrent())
      records.push_back(current);
  return records;
}

namespace {

// A record's value for a reference: "%!NAME" takes the other side of a side value ("B" and
// "S"), any other value as it stands.
Variant ReferredValue(TRvsRecord* record, TRvsColumn* column, bool bang) {
  Variant value = RecordParamValue(record, column);
  if (!bang)
    return value;
  // Trimmed for the comparison only: " B " gives "S", while a value that is neither side goes back
  // unchanged, spaces included.
  const QString side = VarToStr(value).trimmed();
  if (side == u"B")
    return Variant(QStringLiteral("S"));
  if (side == u"S")
    return Variant(QStringLiteral("B"));
  return value;
}

// Fills the parameters that refer to columns; `select` makes them select the records.
int FillFromRecords(const std::vector<TRvsRecord*>& records, TRvsParams* params, bool select,
                    TRvsRecord* current = nullptr) {
  if (!params || records.empty())
    return 0;
  // The value itself: the current record's when it is among them, else the first one's.
  TRvsRecord* first = std::find(records.begin(), records.end(), current) != records.end()
                          ? current
                          : records.front();
  // The first record's table supplies the columns for all records, so they must share one table.
  const TRvsTableColumnList* columns = records.front()->Table()->Columns();
  int filled = 0;
  for (int i = 0; i < params->Count(); ++i) {
    TRvsParam* param = params->Items(i);
    QString name;
    bool bang = false;
    if (!IsParamReference(param->Value(), name, bang))
      continue;
    TRvsColumn* column = columns->FindColumn(name);
    // A reference column gives way to its source field, so both the value and, with `select`, the
    // label come from that field.
    if (column && column->IsReference() && column->SourceField())
      column = column->SourceField();
    // For selecting, a condition on an unknown column is switched off; otherwise the parameter
    // keeps its reference text. Neither case counts as filled.
    if (!column) {
      if (select)
        param->SetEnabled(false);
      continue;
    }
    // Every path after this must reach Unlock(), hence the catch block that unlocks and rethrows
    // when reading or setting a value fails.
    param->Freeze();
    try {
      param->SetValue(ReferredValue(first, column, bang));
      // Several records add one item each, the one used for the value included. Records A, B, C
      // with B current give the value of B and the items of A, B and C. A single record needs no
      // items, as ParamValueAt() then reads the value.
      if (records.size() > 1)
        for (TRvsRecord* record : records)
          param->Items()->Add()->SetValue(ReferredValue(record, column, bang));
      // Turns the parameter into an enabled "column equals value" condition, whatever relation it
      // had before.
      if (select) {
        param->SetAlias(column->DisplayLabel());
        param->SetAddon(Variant());
        param->SetRelation(prEQ);
        param->SetEnabled(true);
      }
    } catch (...) {
      param->Unlock();
      throw;
    }
    param->Unlock();
    ++filled;
  }
  return filled;
}

} // namespace

int FillParamsFromRecords(const std::vector<TRvsRecord*>& records, TRvsParams* params) {
  return FillFromRecords(records, params, false);
}

// Hands over the current record, so that among several marked ones its value becomes the main
// value.
int FillParamsFromRecords(const IRvsBrowser* browser, TRvsParams* params) {
  return FillFromRecords(BrowserRecords(browser), params, false,
                         browser ? browser->GetCurrent() : nullptr);
}

int FillParamsFromRecordsEx(const std::vector<TRvsRecord*>& records, TRvsParams* params) {
  return FillFromRecords(records, params, true);
}

void RecordToParams(TRvsRecord* record, TRvsParams* params, bool skipHidden) {
  check(record != nullptr && params != nullptr, "RecordToParams: no record or no parameters");
  TRvsTableColumnList* columns = record->Table()->Columns();
  params->BeginUpdate();
  try {
    // The old parameters are gone from here on, even if reading a column fails further down.
    params->Clear();
    for (int i = 0; i < columns->Count(); ++i) {
      TRvsColumn* column = columns->Items(i);
      // Reference columns are left out regardless of `skipHidden`; hidden ones only when it is
      // set.
      if (column->IsReference() || (skipHidden && !column->Visible()))
        continue;
      params->Add(column->Name(), RecordParamValue(record, column));
    }
  } catch (...) {
    params->EndUpdate();
    throw;
  }
  params->EndUpdate();
}

// Parameters without a matching column are ignored, and columns without a parameter keep their
// data. Only the main value is written: items and the enabled state play no part.
void ParamsToRecord(const TRvsParams* params, TRvsRecord* record) {
  check(record != nullptr && params != nullptr, "ParamsToRecord: no record or no parameters");
  TRvsTableColumnList* columns = record->Table()->Columns();
  for (int i = 0; i < params->Count(); ++i) {
    const TRvsParam* param = params->Items(i);
    if (TRvsColumn* column = columns->FindColumn(param->Name()))
      record->SetDataC(column, param->Value());
  }
}

bool IsBrowserTableOf(const IRvsBrowser* browser, const std::vector<TRvsBrowseAction*>& actions) {
  const TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  const TRvsTable* table = view ? view->ViewTable() : nullptr;
  if (!table)
    return false;
  return std::any_of(actions.begin(), actions.end(), [table](const TRvsBrowseAction* action) {
    return action != nullptr && action->Table().compare(table->Name(), Qt::CaseInsensitive) == 0;
  });
}

// A null display, or one that is not a browser, gives false because the cast yields null.
bool SupportsSingleRecord(IRvsDisplay* display, bool needCurrent) {
  const auto* browser = dynamic_cast<const IRvsBrowser*>(display);
  return browser != nullptr &&
         SingleRecordSelected(browser->GetCurrent(), browser->GetSelection(), needCurrent);
}

// Looks up one step only, in list order. With A="%B", B="%C" and C=7, A receives the text "%C"
// because B is not resolved yet, and B then becomes 7. A chain resolves fully only when each
// source stands before the parameters that use it.
void ResolveParamValues(TRvsParams& params) {
  for (int i = 0; i < params.Count(); ++i) {
    TRvsParam* param = params.Items(i);
    if (!param->Enabled())
      continue;
    for (int v = 0; v < ParamValueCount(param); ++v) {
      QString name;
      bool bang = false;
      const TRvsParam* source =
          IsParamReference(ParamValueAt(param, v), name, bang) ? params.Find(name) : nullptr;
      if (!source)
        continue;
      // The result goes back where the reference was read: into item `v` when there are items,
      // else into the value. A parameter that names itself is left as it is.
      if (source != param && param->Items()->Count() > 0)
        param->Items()->Items(v)->SetValue(source->Value());
      else if (source != param)
        param->SetValue(source->Value());
      break;
    }
  }
}

// A parameter without items counts as one value, its own, so loops over ParamValueAt() need no
// special case.
int ParamValueCount(const TRvsParam* param) {
  return std::max(1, param->Items()->Count());
}

// Without items `index` is ignored; with items it must be below ParamValueCount().
Variant ParamValueAt(const TRvsParam* param, int index) {
  if (param->Items()->Count() > 0)
    return param->Items()->Items(index)->Value();
  return param->Value();
}

// "%PRICE" gives the name "PRICE", and "%!SIDE" gives "SIDE" with `bang` set. "%%" at the start
// marks ordinary text, and a value that is not a string is never a reference. On false the two
// output arguments are untouched; a lone "%" returns true with an empty name.
bool IsParamReference(const Variant& value, QString& name, bool& bang) {
  const TVarType type = value.VarType();
  if (type != varUString && type != varString && type != varOleStr)
    return false;
  const QString text = value.AsString();
  if (!text.startsWith(u'%') || text.startsWith(QStringLiteral("%%")))
    return false;
  name = text.mid(1);
  bang = name.startsWith(u'!');
  if (bang)
    name.remove(0, 1);
  return true;
}

void SetRvsChar(TRvsRecord* record, TRvsColumn* column, QChar ch) {
  if (!IsStringType(column->DataType()))
    throw EAssertionFailed(QStringLiteral("SetRvsChar called on invalid column datatype: %1")
                               .arg(int(column->DataType())));
  record->SetDataC(column, Variant(QString(ch)));
}

// Empty, null and zero-length values all give QChar(0), so callers need no check beforehand.
// Numbers and other types raise EAssertionFailed; they are not converted to text.
QChar First(const Variant& value) {
  switch (value.VarType()) {
  case varEmpty:
  case varNull:
    return QChar(0);
  case varString: {
    const QByteArray bytes = value.AsAnsiString();
    if (bytes.isEmpty())
      return QChar(0);
    // Windows-1251 uses one byte per character, so the first byte is enough. A byte that decodes
    // to the replacement character counts as no character.
    const QString text = Win1251ToString(bytes.left(1));
    return text.isEmpty() || text.front() == QChar::ReplacementCharacter ? QChar(0) : text.front();
  }
  case varUString:
  case varOleStr: {
    const QString text = value.AsString();
    return text.isEmpty() ? QChar(0) : text.front();
  }
  default:
    throw EAssertionFailed(
        QStringLiteral("First called on invalid argument type: %1").arg(int(value.VarType())));
  }
}

namespace {
// Indexed by TRvsMarketType.
const std::array<QString, 10>& marketSuffixes() {
  static const std::array<QString, 10> kCodes = {QString(),
                                                 QString(),
                                                 QStringLiteral("???"),
                                                 QStringLiteral("???"),
                                                 QStringLiteral("???"),
                                                 QStringLiteral("???"),
                                                 QStringLiteral("GKO"),
                                                 QStringLiteral("DEPZ"),
                                                 QStringLiteral("???"),
                                                 QStringLiteral("???")};
  return kCodes;
}
} // namespace

TRvsMarketType MarketTypeFromCode(const QString& code) {
  const std::array<QString, 10>& codes = marketSuffixes();
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code)
      return static_cast<TRvsMarketType>(i);
  return mktAnything;
}

// Not a full inverse of MarketTypeFromCode(): type 1 gives "", which maps back to 0. The cast
// turns a negative value into a huge one, so the one comparison covers both ends of the table.
QString MarketSuffix(TRvsMarketType market) {
  const std::array<QString, 10>& codes = marketSuffixes();
  return size_t(market) < codes.size() ? codes[size_t(market)] : QString();
}

// Ends with a slash so that a file name can be appended directly. Qt needs the application object
// to exist before this call.
QString ApplicationFolder() {
  return QCoreApplication::applicationDirPath() + u'/';
}

// Meant for a single name, not a path, as separators are replaced too: "a/b:c" becomes "a-b-c".
// The length never changes, and empty text stays empty.
QString SanitizeFileName(const QString& text) {
  // The characters no common file system takes in a name, and the control characters.
  static const QString kInvalid = QStringLiteral("\\/:*?\"<>|");
  QString result = text;
  for (QChar& c : result)
    if (c.unicode() < 32 || c.unicode() == 127 || kInvalid.contains(c))
      c = u'-';
  return result;
}

// The most significant byte is printed first: 0x01020304 shows its bytes in the order 1, 2, 3, 4.
// A value in network byte order has to be converted first on a little-endian machine.
QString FormatIPAddress(uint32_t address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg((address >> 24) & 0xFF)
      .arg((address >> 16) & 0xFF)
      .arg((address >> 8) & 0xFF)
      .arg(address & 0xFF);
}

namespace {

// Filters characters without looking at their position, so the result need not be a valid number:
// "1-2" stays "1-2". With a comma as decimal separator "1 234,50" becomes "1234,50". Only the
// ASCII digits count as digits.
QString KeepOnly(const QString& text, const QString& allowed, QChar decimalSeparator) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text)
    if ((c >= u'0' && c <= u'9') || c == decimalSeparator || allowed.contains(c))
      result += c;
  return result;
}

} // namespace

QString ExtractNumeric(const QString& text, const FormatSettings& settings) {
  return KeepOnly(text, QStringLiteral("+-"), settings.DecimalSeparator);
}

// Differs from ExtractNumeric() in dropping the plus sign: "+5" becomes "5".
QString StripToNumeric(const QString& text, const FormatSettings& settings) {
  return KeepOnly(text, QStringLiteral("-"), settings.DecimalSeparator);
}

// Empty text gets no space, so joining optional parts leaves no stray blank.
QString AddTrailingSpace(const QString& text) {
  return text.isEmpty() ? text : text + u' ';
}

// The trip through the string list gives all lines the same line break. Text() ends with a break
// of its own, which the second trim removes.
QString NormalizeText(const QString& text) {
  TStringList lines;
  lines.SetText(text.trimmed());
  return lines.Text().trimmed();
}

// Gives a time of day without the date: 10:15:42 becomes 10:16:00, and 23:59:30 wraps round to
// 00:00:00. A time exactly on the minute moves on as well, so 10:15:00 also gives 10:16:00.
TDateTime NextMinute(TDateTime time) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int msec = 0;
  DecodeTime(time, hour, minute, second, msec);
  if (++minute == 60) {
    minute = 0;
    if (++hour == 24)
      hour = 0;
  }
  return EncodeTime(hour, minute, 0, 0);
}
