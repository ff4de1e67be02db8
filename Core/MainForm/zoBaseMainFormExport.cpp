/*
 * Exports a table view by asking for a file name and format, choosing the columns, making the
 * matching exporter and letting it write the file. The filter index ties the steps together: it is
 * a position in the save dialog's filter and is compared directly with TExportFormat, so the
 * dialog's filters have to stand in that enumeration's order, the two Jdq entries last. The index
 * of the last accepted dialog is kept for the next run, while a cancelled one changes nothing.
 */
#include "Core/MainForm/zoBaseMainFormExport.h"

#include "Base/JdqExport.h"
#include "Base/TaskDialogs.h"
#include "Base/zoUtils.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// A constant that is missing or empty in the translation gives the fallback text.
QString ConstText(const QString& key, const QString& fallback) {
  const QString value = ConstValue(key);
  return value.isEmpty() ? fallback : value;
}

void Warn(const QString& text) {
  ShowTaskDialog(nullptr, text, zoWarning, {mrClose});
}

// Lines of names for the engine, which takes a column list as a string list.
void FillList(TStringList& list, const QStringList& names) {
  for (const QString& name : names)
    list.Add(name);
}

} // namespace

// The first occurrence of a name fixes its place, and names differing only in case count as one. A
// reference column with key "BOARD" and field "BOARDNAME" gives BOARDNAME for kmName, BOARD for
// kmCode, and BOARD then BOARDNAME for kmBoth.
QStringList ExportColumnList(const std::vector<TExportWindowColumn>& columns, TRefKeyMode mode) {
  QStringList names;
  const auto add = [&names](const QString& name) {
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
      names << name;
  };
  for (const TExportWindowColumn& column : columns) {
    if (column.KeyFieldName.isEmpty()) {
      add(column.FieldName);
      continue;
    }
    if (mode == kmCode || mode == kmBoth)
      add(column.KeyFieldName);
    if (mode == kmName || mode == kmBoth)
      add(column.FieldName);
  }
  return names;
}

// "a|b|c|d|e|f" becomes "a|b". A filter of four parts or fewer becomes empty, as the size is held
// at zero.
QString WithoutJdqFilters(const QString& filter) {
  QStringList parts = filter.split(u'|');
  parts.resize(std::max<qsizetype>(0, parts.size() - 4));
  return parts.join(u'|');
}

// Flattens the filters to "text|mask|text|mask", so each takes two parts; WithoutJdqFilters and
// the entry count in Execute rely on that.
TTableExport::TTableExport(ITableExportHost& host, const TMainFormSaveDialog& dialog)
    : fHost(host), fTitle(dialog.Title) {
  QStringList parts;
  for (const TMainFormFileFilter& filter : dialog.Filters)
    parts << filter.Text << filter.Mask;
  fFilter = parts.join(u'|');
}

bool TTableExport::Execute(const TExportSource& source, const TExportSettings& settings) {
  if (!source.View)
    return false;
  // A table without a layout gives a null mapping, which decides below which filter the dialog
  // gets.
  PJDQTableMapping mapping = FindCompatibilityTable(source.ActionCode, settings.JdqCompatibility);

  QString fileName = SanitizeFileName(source.Caption);
  int index = fFilterIndex;
  bool accepted = false;
  if (mapping) {
    accepted = fHost.RunSaveDialog(fTitle, fFilter, fileName, index);
  } else {
    // The older-terminal entries are offered only for tables that have a layout; the full
    // filter stays the dialog's own for the next run.
    const int shortened = int(WithoutJdqFilters(fFilter).count(u'|') + 1) / 2;
    // A remembered index past the shortened list is pulled back to its last entry. Seven filters
    // shorten to ten parts with nine bars, so (9 + 1) / 2 = 5 and a remembered 7 is shown as 5.
    int shownIndex = std::min(index, shortened);
    accepted = fHost.RunSaveDialog(fTitle, WithoutJdqFilters(fFilter), fileName, shownIndex);
    index = shownIndex;
  }
  if (!accepted)
    return false;
  // Stored once the dialog is accepted, so the choice is remembered even if a guard below refuses
  // the export or writing fails.
  fFilterIndex = index;

  // Stays empty unless the window's fields are asked for, and CreateExporter then falls back to
  // the action's list. dBase files take the key fields whatever the reference setting says. The
  // Jdq formats do not use this list; their columns come from the mapping.
  QStringList columns;
  if (settings.FieldsFromWindow)
    columns =
        ExportColumnList(source.WindowColumns, index == efDbf ? kmCode : settings.ReferenceKeyMode);

  // The chosen names go into the exporter's columns while it is made.
  TStringList fields;
  std::unique_ptr<TRvsExporter> exporter;
  if (index == efJdqText || index == efJdqDbf) {
    // Checked before the mapping, so an order book outside its classic layout gets the advice to
    // switch the display and not the message about a missing definition.
    if (source.ActionCode.contains(QStringLiteral("orderbook"), Qt::CaseInsensitive) &&
        !source.OrderBookZMode) {
      Warn(ConstText(QStringLiteral("JdqExportObZMode"),
                     QStringLiteral("To save orderbook in Jdq-compatible format switch table "
                                    "to \"classic\" display mode.")));
      return false;
    }
    // The shortened filter does not offer these formats, but the index comes from the host, so a
    // null mapping is still stopped before it reaches an exporter.
    if (!mapping) {
      Warn(
          Format(ConstText(QStringLiteral("JdqExportMapMissing"),
                           QStringLiteral("No Jdq-compatible export definition found for \"%s\".")),
                 source.View->ViewTable()->Name()));
      return false;
    }
    if (index == efJdqText)
      exporter = TJDQTextExporter::Create(source.View, mapping);
    else
      exporter = TJDQDBaseExporter::Create(source.View, mapping);
  } else {
    exporter = CreateExporter(index, source, settings, columns, fields);
  }
  if (!exporter)
    return false;

  // The hourglass lasts until the function is left, also when SaveToFile throws.
  const TScreenCursorScope hourglass;
  exporter->SetPrettyNames(settings.PrettyColumnNames);
  exporter->SetDisplayName(source.Caption);
  exporter->SetIndicator(fHost.Progress());
  exporter->SaveToFile(fileName);
  return true;
}

// Makes the exporters of the five general formats; the Jdq ones are made in Execute, and any other
// index gives null, which Execute turns into false.
std::unique_ptr<TRvsExporter> TTableExport::CreateExporter(int format, const TExportSource& source,
                                                           const TExportSettings& settings,
                                                           const QStringList& columns,
                                                           TStringList& fields) {
  // The window's columns when they are asked for, else the action's field list, else all.
  FillList(fields, columns.isEmpty() ? source.Fields : columns);
  // An empty list is passed as null, which stands for every field.
  const TStringList* chosen = fields.Count() > 0 ? &fields : nullptr;
  switch (format) {
  case efCsv:
  case efText: {
    auto text =
        TRvsExporter::Create<TRvsTextExporter>(source.View, chosen, nullptr, source.Translation);
    // CSV and tab separated text share one exporter and differ only in this delimiter; a list
    // separator of ";" gives a CSV split by semicolons.
    text->Delimiter = format == efCsv ? char16_t(settings.ListSeparator.unicode()) : u'\t';
    return text;
  }
  case efXml:
    return TRvsExporter::Create<TRvsXmlExporter>(source.View, chosen, nullptr, source.Translation);
  case efDbf:
    return TRvsExporter::Create<TRvsDBaseExporter>(source.View, chosen, nullptr,
                                                   source.Translation);
  case efExcel:
    return TRvsExporter::Create<TRvsExcelExporter>(source.View, chosen, nullptr,
                                                   source.Translation);
  default:
    return nullptr;
  }
}
