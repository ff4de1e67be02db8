#pragma once
// Small routines that windows, dialogs and action modules share: name=value helpers on
// string lists, a shared parameter list made from text, copying between records and
// parameter lists, the selection rules of action updates, and text helpers. GUI thread.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class IRvsBrowser;
class IRvsDisplay;
class TRvsBrowseAction;
class TRvsColumn;
class TRvsContextAction;
class TRvsGridBookmarks;
class TRvsRecord;

// Treats each line of a string list as a name, "=" and a value.
class TStringsHelper {
 public:
  explicit TStringsHelper(TStringList& list) : fList(list) {}

  // Deletes the line equal to `s`; nothing when there is none.
  void Delete(const QString& s);
  // Deletes the line of that name, then adds name=value as the last line unless the value
  // is empty and `keepEmpty` is false.
  void ReplaceParam(const QString& name, const QString& value, bool keepEmpty = false);
  // Adds name=value only when no line has that name and (`keepEmpty` or a value is given).
  void AppendParam(const QString& name, const QString& value, bool keepEmpty = false);
  void DeleteParam(const QString& name);
  bool HasParam(const QString& name) const;
  // The value, trimmed; empty when there is no line of that name.
  QString GetParam(const QString& name) const;

 private:
  TStringList& fList;
};

// A shared parameter list; it lives as long as the last reference.
class IRvsParamsWrapper {
 public:
  virtual ~IRvsParamsWrapper() = default;
  virtual TRvsParams* Params() = 0;
};

class TSimpleRvsParamsWrapper : public IRvsParamsWrapper {
 public:
  // One text parameter per line of name, "=" and value; lines without a name are skipped.
  explicit TSimpleRvsParamsWrapper(const QString& text);
  TRvsParams* Params() override { return &fParams; }

 private:
  TRvsParams fParams;
};

std::shared_ptr<IRvsParamsWrapper> MakeParams(const QString& text);
template <class... Args>
std::shared_ptr<IRvsParamsWrapper> MakeParamsFmt(const QString& format, const Args&... args) {
  return MakeParams(Format(format, args...));
}

// `code` equals (case-sensitive) the code of one of the actions (null entries are skipped).
bool IsActionCodeOf(const QString& code, const std::vector<TRvsContextAction*>& actions);
bool IsActionCodeOfEither(const QString& code, const std::vector<TRvsContextAction*>& actions1,
                          const std::vector<TRvsContextAction*>& actions2);

// `s` equals (case-sensitive) an element.
bool StrInArray(const QString& s, const QStringList& array);

// The selection rules of action updates, over the current record of a browser and its grid
// bookmarks (null or empty when no rows are marked).
//
// True when a current record exists (or is not needed) and the marks, when there are any,
// are exactly the current row.
bool SingleRecordSelected(TRvsRecord* current, const TRvsGridBookmarks* bookmarks,
                          bool needCurrent);
// True when a current record exists, is marked when there are marks, and, unless
// `allowSingle`, more than that one row is selected.
bool RecordsSelected(TRvsRecord* current, const TRvsGridBookmarks* bookmarks, bool allowSingle);
// The browser shows a view of the table (names compared without case) of one of the browse
// actions (null entries are skipped).
bool IsBrowserTableOf(const IRvsBrowser* browser, const std::vector<TRvsBrowseAction*>& actions);
// The display is a browser and SingleRecordSelected holds for its current record and marks.
bool SupportsSingleRecord(IRvsDisplay* display, bool needCurrent);

// Clears `params` in one update bracket and adds one parameter per column of the record's
// table (name = column name); reference columns are skipped, hidden ones on request.
void RecordToParams(TRvsRecord* record, TRvsParams* params, bool skipHidden = false);
// Writes every parameter whose name is a column of the record's table into that column.
void ParamsToRecord(const TRvsParams* params, TRvsRecord* record);
// The column's value as a parameter value.
Variant RecordParamValue(TRvsRecord* record, TRvsColumn* column);
// The column's value over several records: null for none, the value of a single record, else
// an array (low bound 0) of the records' values in their order, which a parameter takes as
// its value list.
Variant RecordParamValue(const std::vector<TRvsRecord*>& records, TRvsColumn* column);
// The records a command of the browser acts on: its marked records in view order, else its
// current record.
std::vector<TRvsRecord*> BrowserRecords(const IRvsBrowser* browser);
// Every parameter whose value refers to a column of the records' table ("%NAME" or
// "%!NAME") takes that column's value: a lookup column gives its key (the source column); "%!"
// takes the opposite of a side ("B" and "S").
// With several records the parameter keeps the first record's value (the browser's current
// record's, when it is among them) as its value and all of them, in order, as its value list. A
// reference to no column leaves the parameter as it is. The count of parameters filled.
int FillParamsFromRecords(const std::vector<TRvsRecord*>& records, TRvsParams* params);
int FillParamsFromRecords(const IRvsBrowser* browser, TRvsParams* params);
// As FillParamsFromRecords, for parameters that select records: a filled parameter also
// takes the column's label as its alias, no upper bound, the relation "=" (any value of its
// list matches) and is enabled; a parameter whose reference names no column is disabled.
int FillParamsFromRecordsEx(const std::vector<TRvsRecord*>& records, TRvsParams* params);

// The number of values of a parameter (at least 1) and value number `index`: an item of its
// value list, or its one value.
int ParamValueCount(const TRvsParam* param);
Variant ParamValueAt(const TRvsParam* param, int index);
// True for text that starts with one "%" (not "%%"): `name` is the rest, without a leading
// "!", which `bang` reports.
bool IsParamReference(const Variant& value, QString& name, bool& bang);
// In every enabled parameter, the first of its values (of its value list, or its one value)
// that refers ("%NAME", or "%!NAME") to a parameter of the list becomes that parameter's
// value. A reference to a parameter the list lacks is passed over; a reference of a
// parameter to itself changes nothing.
void ResolveParamValues(TRvsParams& params);

// Stores a character into a string column; any other column type is an assertion failure.
void SetRvsChar(TRvsRecord* record, TRvsColumn* column, QChar ch);
// The first character of a text value (8-bit text read as Windows-1251); 0 for empty, null
// or empty text. Other kinds are an assertion failure.
QChar First(const Variant& value);

// The market whose code is `code` ("GKO", "DEPZ", "???" for the first of the unnamed ones),
// mktAnything when none has it.
TRvsMarketType MarketTypeFromCode(const QString& code);
// The suffix of per-market copies of components and the value of the global parameter
// "MARKETID": "GKO", "DEPZ", "???" or empty for the markets without one.
QString MarketSuffix(TRvsMarketType market);

// The folder of the executable, with a trailing separator.
QString ApplicationFolder();
// Every character that a file name may not hold becomes "-".
QString SanitizeFileName(const QString& text);
// A 32-bit IPv4 address, most significant byte first.
QString FormatIPAddress(uint32_t address);
// Keeps signs, digits and the decimal separator.
QString ExtractNumeric(const QString& text, const FormatSettings& settings);
// Keeps digits, "-" and the decimal separator.
QString StripToNumeric(const QString& text, const FormatSettings& settings);
// The text and one blank; the empty text stays empty.
QString AddTrailingSpace(const QString& text);
// Trimmed, with its line breaks made LF, trimmed again.
QString NormalizeText(const QString& text);
// The time of day with its seconds dropped and one minute added; 24:00 becomes 00:00.
TDateTime NextMinute(TDateTime time);
