#pragma once
// The tab-delimited text importer: the first logical line of a file names the columns, every
// further logical line is one record of the table. It reads what the text exporter writes:
// Windows-1251, a header ended by LF and records by CR LF (CR, LF and CR LF are all taken as
// line ends), values in double quotes with doubled inner quotes, which may span lines.
//
// A logical line runs over physical lines while its count of '"' is odd; its line breaks
// are kept as CR LF. Empty lines before a logical line are skipped.
//
// A failing line is not loaded (the load then reports irPartial). With ioRaiseErrors its
// exception leaves LoadFromFile; otherwise the error is kept in Errors() and the continue
// hook decides whether to go on (the base class always goes on; with ioIgnoreWrongContent
// it is not asked). An unknown header column is an error of the whole file unless
// ioIgnoreWrongColumns is set, when its values are skipped.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class IProgressIndicator;
class TRvsColumn;
class TRvsRecord;
class TRvsTable;

enum TRvsImportResult : uint8_t { irFailed, irPartial, irSuccess };
enum TRvsImportMode : uint8_t { imNormal, imVerboose, imSilent };
enum TRvsImportOption : uint8_t {
  ioRaiseErrors,
  ioWrongTab,
  ioIgnoreWrongColumns,
  ioIgnoreWrongContent
};
using TRvsImportOptions = TRvsSet<TRvsImportOption, uint8_t>;

enum TImportStrId : uint8_t {
  iidNoHeader,
  iidBadId,
  iidBadValue,
  iidContinue,
  iidErrorLn,
  iidErrorCol,
  iidFileOk,
  iidFileBad,
  iidStats,
  iidBadSecurity,
  iidBadSecMarket,
  iidImportDecimOvf,
  iidImportIntegerOvf,
  iidImportLengthOvf,
  iidWrongTab,
  iidImportProgress,
};

// The translated text of a message (section "Rvs.Consts", keys "sImportNoHeader" ...).
QString ImportText(TImportStrId id);

// The file as a whole cannot be used.
TT_DECLARE_EXCEPTION(EImportFileError, Exception)
// A line is wrong.
TT_DECLARE_EXCEPTION(EImportLineError, Exception)
// A value of a column is wrong.
TT_DECLARE_EXCEPTION(EImportColumnError, Exception)

// Told when a load begins and of each record before it is appended.
class IRvsTextImporter : public virtual IInterface {
 public:
  virtual void LoadStarted(TRvsTable* table) = 0;
  virtual void RecordLoaded(TRvsRecord* row) = 0;
};

// A loader that also decides on each value and hears the result.
class IRvsTextImporterEx : public virtual IInterface {
 public:
  // False skips the value; the loader may change it.
  virtual bool AcceptValue(TRvsColumn* column, Variant& value) = 0;
  // Whether a reference or lookup column may stay null when its (empty) value is not found.
  virtual bool AllowNullReference(TRvsColumn* column) = 0;
  virtual void LoadFinished(TRvsImportMode mode, bool raiseErrors, TRvsImportResult result,
                            int readCount, int loadCount) = 0;
};

// Modal answers of the continue hook.
enum : int { kAnswerAbort = 3, kAnswerYes = 6, kAnswerNo = 7, kAnswerYesToAll = 14 };

class TRvsTextImporter {
 public:
  TRvsTextImporter(TRvsTable* aTable, IProgressIndicator* progress = nullptr);
  virtual ~TRvsTextImporter();
  TRvsTextImporter(const TRvsTextImporter&) = delete;
  TRvsTextImporter& operator=(const TRvsTextImporter&) = delete;

  TRvsImportResult LoadFromFile(const QString& aFileName, const QString& aPrompt = {},
                                TRvsImportMode aImportMode = imNormal,
                                TRvsImportOptions aOptions = {},
                                const InterfacePtr<IRvsTextImporter>& aLoader = {});
  // The same over bytes already read; `aFileName` names them in messages.
  TRvsImportResult LoadFromBytes(const QByteArray& bytes, const QString& aFileName,
                                 const QString& aPrompt = {}, TRvsImportMode aImportMode = imNormal,
                                 TRvsImportOptions aOptions = {},
                                 const InterfacePtr<IRvsTextImporter>& aLoader = {});

  TRvsTable* Table() const { return fTable; }
  const QString& FileName() const { return fFileName; }
  const QString& Prompt() const { return fPrompt; }
  TRvsImportMode ImportMode() const { return fImportMode; }
  TRvsImportOptions Options() const { return fOptions; }
  const InterfacePtr<IRvsTextImporter>& Loader() const { return fLoader; }
  int ReadCount() const { return fReadCount; }
  int LoadCount() const { return fLoadCount; }
  // The messages of the lines and the file that failed in the last load, in order.
  const std::vector<QString>& Errors() const { return fErrors; }
  // "File ... loaded" or "Error loading ...", then the counts.
  QString Summary(TRvsImportResult result) const;

  // How numbers and dates of the file are read: as the text exporter writes them, the
  // user's locale by default. '.' is always taken as a decimal separator too.
  ::FormatSettings FormatSettings;

 protected:
  virtual void CheckHeader(TRvsImportOptions options);
  virtual void BeginRecord(TRvsRecord* /*row*/) {}
  virtual void EndColumn(TRvsColumn* /*column*/, TRvsRecord* /*row*/) {}
  virtual void EndRecord(TRvsRecord* /*row*/) {}
  // Whether to go on after a failing line: a modal answer (kAnswerYesToAll here).
  virtual int AskContinue(const QString& /*message*/) { return kAnswerYesToAll; }
  // After the load, with its result.
  virtual void LoadFinished(TRvsImportResult /*result*/) {}
  // The text of the current logical line, Windows-1251.
  virtual QByteArray CurrentText() const { return fRecord; }
  // The next logical line into the current text; false at the end of the file.
  virtual bool ReadLine();

  // The errors of a line and of a column, with the line's number.
  [[noreturn]] void LineError(const QString& reason) const;
  [[noreturn]] void ColumnError(TRvsColumn* column, const QString& name,
                                const QString& reason) const;
  // The header position of a column name, -1 when the header does not hold it.
  int HeaderIndex(const QString& name) const;

  std::vector<QByteArray> fStrings;
  struct THeaderColumn {
    QString Name;
    TRvsColumn* Column = nullptr;
  };
  std::vector<THeaderColumn> fColumns;
  int fCurrentLine = -1;
  int fCurrentColumn = 0;
  char16_t fDelimiter = u'\t';
  QByteArray fRecord;
  int fStart = 0;
  TRvsTable* fTable;
  bool fAllowNullRefs = true;
  IProgressIndicator* fProgress;
  QString fFileName;
  QString fPrompt;
  TRvsImportMode fImportMode = imNormal;
  TRvsImportOptions fOptions;
  InterfacePtr<IRvsTextImporter> fLoader;
  InterfacePtr<IRvsTextImporterEx> fLoaderEx;
  int fReadCount = -1;
  int fLoadCount = 0;
  // One-based number of the physical line the current logical line starts on.
  int fLineNumber = 0;
  std::vector<QString> fErrors;

 private:
  void SplitLines(const QByteArray& bytes);
  TRvsImportResult Load(TRvsImportMode aImportMode, TRvsImportOptions aOptions,
                        const InterfacePtr<IRvsTextImporter>& aLoader);
  void ReadHeader();
  void LoadRecords();
  void LoadRecord(TRvsRecord* row);
  // The next value of the current line, quotes removed; false past the last one.
  bool NextValue(QByteArray& value);
  void StoreValue(TRvsRecord* row, TRvsColumn* column, const QString& name, const QByteArray& text);
  void StoreNumber(TRvsRecord* row, TRvsColumn* column, const QString& name,
                   const QByteArray& text);
  bool NullAllowed(TRvsColumn* column) const;
  // Display text -> key of a reference column's master, and the keys of a lookup key's
  // master, read once per load.
  const QHash<QByteArray, Variant>& MasterIndex(TRvsColumn* column, bool byDisplay);

  std::map<std::pair<TRvsColumn*, bool>, QHash<QByteArray, Variant>> fMasterIndexes;
};
