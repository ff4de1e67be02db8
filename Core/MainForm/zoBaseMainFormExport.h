#pragma once
// The export of a table window to a file: the save dialog with its seven formats (CSV, tab
// separated text, XML, dBase III, Excel, and the text and dBase layouts of the older Jdq
// terminal), the columns the window shows, and the guards of the two older-terminal formats.
// The exporters are the data-table engine's; the window and the dialog are reached through
// ITableExportHost. GUI thread only.

#include "Base/zoKQSettings.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IProgressIndicator;
class TRvsExporter;
class TRvsView;
class TStringList;
struct TMainFormSaveDialog;

// How a reference column is exported.
constexpr TRefKeyMode kmName = 0; // the column's own (name) field
constexpr TRefKeyMode kmCode = 1; // the key field
constexpr TRefKeyMode kmBoth = 2; // the key field, then the name field

// The filter indexes of the save dialog (1-based, as the dialog counts).
enum TExportFormat : int {
  efCsv = 1,
  efText = 2,
  efXml = 3,
  efDbf = 4,
  efExcel = 5,
  efJdqText = 6,
  efJdqDbf = 7,
};

// A visible column of the window's grid, in the grid's order.
struct TExportWindowColumn {
  QString FieldName;
  // The key field of a reference column; empty for any other column.
  QString KeyFieldName;
};

// What the export takes of the active table window.
struct TExportSource {
  TRvsView* View = nullptr;
  // The code of the action behind the window (its context's code).
  QString ActionCode;
  // The browse action's display caption, else the caption of the view's table.
  QString Caption;
  // The browse action's field list; empty: every field.
  QStringList Fields;
  // The window's visible columns.
  std::vector<TExportWindowColumn> WindowColumns;
  // The column translation of the current market (name=caption lines); null for none.
  const TStringList* Translation = nullptr;
  // An order-book window shows its classic layout ("Z-Mode").
  bool OrderBookZMode = true;
};

struct TExportSettings {
  bool FieldsFromWindow = false;
  TRefKeyMode ReferenceKeyMode = kmName;
  bool PrettyColumnNames = false;
  QString JdqCompatibility;
  // The locale's list separator: the CSV delimiter.
  QChar ListSeparator = u',';
  // The locale's long time format, for the times the commands show.
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};

class ITableExportHost {
 public:
  virtual ~ITableExportHost() = default;
  // The save dialog over `filter` ("caption|mask|caption|mask..."): false when cancelled; else
  // `fileName` and `filterIndex` (1-based within `filter`) are the user's.
  virtual bool RunSaveDialog(const QString& title, const QString& filter, QString& fileName,
                             int& filterIndex) = 0;
  virtual IProgressIndicator* Progress() { return nullptr; }
};

// The columns exported from the window: each name once, a reference column by `mode`.
QStringList ExportColumnList(const std::vector<TExportWindowColumn>& columns, TRefKeyMode mode);
// The filter without its last two entries (four "|" parts).
QString WithoutJdqFilters(const QString& filter);

class TTableExport {
 public:
  // The dialog's entries come from the catalogue's save dialog.
  TTableExport(ITableExportHost& host, const TMainFormSaveDialog& dialog);

  // Runs the dialog and writes the file; false when cancelled or refused by a guard (with
  // its warning shown). The exporter's errors pass to the caller.
  bool Execute(const TExportSource& source, const TExportSettings& settings);

  // The dialog's full filter and its filter index, kept between runs.
  const QString& Filter() const { return fFilter; }
  int FilterIndex() const { return fFilterIndex; }
  void SetFilterIndex(int index) { fFilterIndex = index; }

 private:
  std::unique_ptr<TRvsExporter> CreateExporter(int format, const TExportSource& source,
                                               const TExportSettings& settings,
                                               const QStringList& columns, TStringList& fields);

  ITableExportHost& fHost;
  QString fTitle;
  QString fFilter;
  int fFilterIndex = 1;
};
