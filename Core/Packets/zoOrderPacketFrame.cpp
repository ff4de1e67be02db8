/*
 * Holds the rules behind a packet page: which entries and columns it shows, how dialog parameters
 * become a record and back, and how entries are written to and read from text files. SetupGrid
 * attaches the packet table and picks the view, and SetupColumns then works out the shown and
 * required columns from that table, so they have to be called in this order. A load goes through
 * TPacketImporter, which trims the header, and TPacketLoader, which sends each record back to the
 * rules' checks. The message and money limit kinds override single steps of this path. The rules
 * watch their table and drop their pointers when it is destroyed.
 */
#include "Core/Packets/zoOrderPacketFrame.h"

#include "Core/Import/zoRvsImport.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Packets/zoPacketTables.h"
#include "Core/Packets/zoPacketTexts.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SecretNames.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

namespace {

// Candidates only: SetupColumns keeps those that the packet table has, so one list serves kinds
// with very different columns.
const char* const kCommonRequired =
    "SECBOARD,SECCODE,BUYSELL,ACCOUNT,MKTLIMIT,SPLITFLAG,PRICEYIELDENTERTYPE,CPFIRMID,"
    "SETTLECODE,REPOTERM,REPORATE,LPRICE,LQTY,CURRCODE,FORACCOUNT";

// Columns whose values belong in a record: not calculated, not a lookup's text.
bool IsDataColumn(const TRvsColumn* column) {
  return !column->IsReference() && !column->Attributes().Contains(caCalculated);
}

// A missing column counts as blank, as does text made of spaces. A caller that goes on to write to
// the column must therefore test for null itself.
bool Blank(TRvsRecord* record, TRvsColumn* column) {
  return !column || record->GetIsNullC(column) ||
         VarToStr(record->GetDataC(column)).trimmed().isEmpty();
}

// The file reader of packet files: the exchange's importer with the file's delimiter, and
// the control columns ("$..." and secret ones) and the system columns ("SYS_...", the
// entry's status and market) left out of the header before it is checked. The frame learns
// the names of the file's columns that are read.
class TPacketImporter : public TRvsUlsoImporter {
 public:
  TPacketImporter(TRvsTable* table, IUlsoSecurities* market, QChar delimiter,
                  TOrderPacketFrameRules& rules)
      : TRvsUlsoImporter(table, market), fRules(rules) {
    fDelimiter = delimiter.unicode();
  }

 protected:
  // Unwanted columns lose their name but keep their place, so the cells after them still line up:
  // a header SECCODE, $X, SYS_A, LQTY keeps four entries and reports SECCODE and LQTY. The names
  // are cleared before the base check, so that it doesn't see them, and reported after it, so a
  // check that throws reports nothing.
  void CheckHeader(TRvsImportOptions options) override {
    QStringList names;
    for (THeaderColumn& entry : fColumns) {
      if (IsControlParamName(entry.Name) ||
          entry.Name.startsWith(QLatin1String("SYS_"), Qt::CaseInsensitive))
        entry.Name.clear();
      else if (!entry.Name.isEmpty())
        names << entry.Name.trimmed();
    }
    TRvsUlsoImporter::CheckHeader(options);
    fRules.ColumnsChanged(names);
  }

 private:
  TOrderPacketFrameRules& fRules;
};

// Hands the importer's records to the frame's checks.
class TPacketLoader : public IRvsTextImporter, public IRvsTextImporterEx {
 public:
  explicit TPacketLoader(TOrderPacketFrameRules& rules) : fRules(rules) {}
  void LoadStarted(TRvsTable* table) override { (void)table; }
  // Either check may throw EPacketImportError to turn the record down. The market is written last
  // and replaces whatever the record held, so that the loaded entry passes AcceptsMarket on the
  // page that loaded it.
  void RecordLoaded(TRvsRecord* row) override {
    fRules.CheckImportedType(row);
    fRules.CheckImportedRecord(row);
    if (fRules.MultiMarket) {
      if (TRvsColumn* market = row->Table()->Columns()->FindColumn(kMarketIdColumn))
        row->SetDataC(market, Variant(fRules.MarketId));
    }
  }
  // Second barrier after the cleared header names: a value for a control column is refused here as
  // well.
  bool AcceptValue(TRvsColumn* column, Variant& value) override {
    (void)value;
    return !IsControlParamName(column->Name());
  }
  bool AllowNullReference(TRvsColumn* column) override { return fRules.IsNullAllowed(column); }
  void LoadFinished(TRvsImportMode, bool, TRvsImportResult, int, int) override {}

 private:
  TOrderPacketFrameRules& fRules;
};

} // namespace

// Follows the packet table: a table that goes frees its views, the page's own among them.
class TOrderPacketFrameRules::TSexton : public IRvsSexton {
 public:
  explicit TSexton(TOrderPacketFrameRules* rules) : fRules(rules) {}
  // Reached while the table is going away, so the rules may only forget their pointers and must
  // not call into the table.
  void TableDestroying(TRvsTable* table) override {
    (void)table;
    if (fRules)
      fRules->TableGone();
  }
  TOrderPacketFrameRules* fRules;
};

// The one test that keeps control and secret values out of packets. The copies between parameters
// and records, the field list used for saving and the import all ask it, so a new path for values
// should ask it too.
bool IsControlParamName(const QString& name) {
  return name.startsWith(QLatin1Char('$')) || IsSecretParamName(name);
}

TOrderPacketFrameRules::TOrderPacketFrameRules(const QString& transName, const QString& dialogClass,
                                               const QString& importerClass)
    : fTransName(transName), fDialogClass(dialogClass), fImporterClass(importerClass) {}

// The view is deleted while its table still exists, and then the watcher is taken off. If the
// table went first, TableGone has already cleared both pointers and neither step does anything.
TOrderPacketFrameRules::~TOrderPacketFrameRules() {
  delete fOwnView;
  AttachTable(nullptr);
}

// One watcher serves the rules for life and moves from table to table. It is removed before it is
// appended, so attaching the same table twice leaves it registered once; null just detaches.
void TOrderPacketFrameRules::AttachTable(TRvsTable* table) {
  auto* sexton = dynamic_cast<TSexton*>(fSexton.get());
  if (fTable && sexton)
    fTable->RemoveSexton(fSexton.As<IRvsSexton>());
  fTable = table;
  if (!fTable)
    return;
  if (!sexton)
    fSexton = MakeInterface<TSexton>(this);
  fTable->AppendSexton(fSexton.As<IRvsSexton>());
}

// The table frees its views itself, so the own view is dropped here and not deleted; deleting it
// as well would free it twice. The callback comes last and already finds View() returning null.
void TOrderPacketFrameRules::TableGone() {
  fTable = nullptr;
  fOwnView = nullptr;
  fMarketIdColumn = nullptr;
  if (OnTableGone)
    OnTableGone();
}

namespace {

// A static inside the function is built on first use, so a registration made during static
// initialization of another source file finds the table ready.
QHash<QString, TOrderPacketFrameRules::TFactory>& FrameFactories() {
  static QHash<QString, TOrderPacketFrameRules::TFactory> factories;
  return factories;
}

} // namespace

// An empty factory removes the entry. Afterwards Create falls back to the built-in choice for that
// name.
void TOrderPacketFrameRules::RegisterFrameClass(const QString& frameClass,
                                                const TFactory& factory) {
  if (factory)
    FrameFactories().insert(frameClass, factory);
  else
    FrameFactories().remove(frameClass);
}

std::unique_ptr<TOrderPacketFrameRules>
TOrderPacketFrameRules::Create(const QString& frameClass, const QString& transName,
                               const QString& dialogClass, const QString& importerClass) {
  // Registered factories are asked first and can therefore replace the two built-in kinds. A name
  // that nobody knows gets the plain rules instead of an error.
  if (const auto found = FrameFactories().constFind(frameClass); found != FrameFactories().cend())
    return (*found)(transName, dialogClass, importerClass);
  if (frameClass == kSendMessagePacketFrame)
    return std::make_unique<TSendMessagePacketRules>(transName, dialogClass, importerClass);
  if (frameClass == kSetLimit1PacketFrame)
    return std::make_unique<TSetLimit1PacketRules>(transName, dialogClass, importerClass);
  return std::make_unique<TOrderPacketFrameRules>(transName, dialogClass, importerClass);
}

// Null until a table is attached and again once it has gone, so callers have to test the result.
TRvsView* TOrderPacketFrameRules::View() const {
  if (fOwnView)
    return fOwnView;
  return fTable ? fTable->DefaultView() : nullptr;
}

// Rewrites the whole entry rather than merging into it: a data column without a usable parameter
// is set to null, which is how a field emptied in the dialog gets cleared. With
// SkipInvisibleParams a hidden parameter counts as missing. Control columns are left as they are,
// and so are calculated and reference columns without a parameter.
void TOrderPacketFrameRules::ParamsToRecord(const TRvsParams& params, TRvsRecord* record) {
  TRvsColumnList* columns = record->Table()->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TRvsColumn* column = columns->Items(i);
    if (IsControlParamName(column->Name()))
      continue;
    const TRvsParam* param = params.Find(column->Name());
    if (param && (param->Visible() || !SkipInvisibleParams))
      record->SetDataC(column, param->Value());
    else if (IsDataColumn(column))
      record->SetNullC(column);
  }
}

// A null column is normally left out, and ParamsToRecord turns the missing parameter back into
// null. Columns in fStoreNullColumns are passed as an explicit null instead. Nothing is removed
// from params, so a value already there under the name of a skipped column stays.
void TOrderPacketFrameRules::RecordToParams(TRvsRecord* record, TRvsParams& params) {
  TRvsColumnList* columns = fTable ? fTable->Columns() : record->Table()->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TRvsColumn* column = columns->Items(i);
    if (!IsDataColumn(column) || IsControlParamName(column->Name()))
      continue;
    if (record->GetIsNullC(column)) {
      if (fStoreNullColumns.contains(column->Name(), Qt::CaseInsensitive))
        params.Put(column->Name(), Variant::Null());
      continue;
    }
    params.Put(column->Name(), record->GetDataC(column));
  }
}

QStringList TOrderPacketFrameRules::GetFields() const {
  QStringList fields;
  for (const QString& name : fColumns)
    if (!IsControlParamName(name))
      fields << name;
  return fields;
}

// An empty result matters to SetupGrid: without a sort order and a market column the page uses the
// table's default view.
QString TOrderPacketFrameRules::GetSortOrder() const {
  if (!fTable)
    return {};
  const bool order = fTable->Columns()->FindColumn(QStringLiteral("ACCEPTEDORDERNO"));
  const bool quote = fTable->Columns()->FindColumn(QStringLiteral("ACCEPTEDQUOTENO"));
  if (order && quote)
    return QStringLiteral("ACCEPTEDORDERNO,ACCEPTEDQUOTENO");
  if (order)
    return QStringLiteral("ACCEPTEDORDERNO");
  return quote ? QStringLiteral("ACCEPTEDQUOTENO") : QString();
}

void TOrderPacketFrameRules::CheckImportedType(TRvsRecord* record) {
  // The kinds without a security (messages, money limits) have no order types to match.
  if (!EnumOrderTypes || !record->Table()->Columns()->FindColumn(QStringLiteral("SECCODE")))
    return;
  // An empty list of types rejects the record as well, since the kind's name is not in it.
  if (!EnumOrderTypes(record).contains(fTransName, Qt::CaseInsensitive))
    throw EPacketImportError(PacketText("ImportBadMismatch"));
}

// Stops at the first missing column and names it by its label, or by its column name when the
// label is empty.
void TOrderPacketFrameRules::CheckImportedRecord(TRvsRecord* record) {
  TRvsColumnList* columns = record->Table()->Columns();
  for (const QString& name : fNotNullColumns) {
    TRvsColumn* column = columns->FindColumn(name);
    if (column && record->GetIsNullC(column)) {
      const QString label =
          column->DisplayLabel().isEmpty() ? column->Name() : column->DisplayLabel();
      throw EPacketImportError(Format(PacketText("ImportMissingCol"), label));
    }
  }
}

bool TOrderPacketFrameRules::IsNullAllowed(TRvsColumn* column) const {
  return column && fAllowNullColumns.contains(column->Name(), Qt::CaseInsensitive);
}

// An entry without a market is shown on every market's page; one with a market must match MarketId
// once surrounding spaces are removed.
bool TOrderPacketFrameRules::AcceptsMarket(TRvsRecord* record) const {
  if (!fMarketIdColumn)
    return true;
  return record->GetIsNullC(fMarketIdColumn) ||
         VarToStr(record->GetDataC(fMarketIdColumn)).trimmed() == MarketId;
}

// The old view goes before the table is changed, because it belongs to the old one. GetSortOrder
// reads the attached table and so has to follow AttachTable. MultiMarket is read here and must be
// set beforehand.
void TOrderPacketFrameRules::SetupGrid(TRvsTable* table) {
  delete fOwnView;
  fOwnView = nullptr;
  AttachTable(table);
  fMarketIdColumn = nullptr;
  const QString sort = GetSortOrder();
  if (MultiMarket)
    fMarketIdColumn = table->Columns()->GetName(kMarketIdColumn);
  if (sort.isEmpty() && !fMarketIdColumn)
    return;
  TRvsAcceptRecordEvent accept;
  // The filter captures this, so the view must not outlive the rules; the destructor deletes it
  // for that reason. MarketId is read each time a row is tested, not once here.
  if (fMarketIdColumn)
    accept = [this](TRvsView*, TRvsRecord* row, bool& accepted) { accepted = AcceptsMarket(row); };
  fOwnView = table->Select(sort, QString(), accept);
}

// Keeps the given names in fColumns for saving and derives the shown ones separately, with the
// entry status in front when the table has it.
void TOrderPacketFrameRules::SetupColumns(const QStringList& fields) {
  fColumns = fields;
  fShownColumns.clear();
  if (fTable) {
    TRvsColumnList* columns = fTable->Columns();
    if (columns->FindColumn(kEntryStatusColumn + QStringLiteral(".TEXT")))
      fShownColumns << kEntryStatusColumn + QStringLiteral(".TEXT");
    for (const QString& field : fields) {
      const QString name = field.toUpper();
      QString shown;
      // With NamesInsteadOfIds, FIRMID is shown as FIRMID.TEXT if the table has that column;
      // otherwise it is treated like any other field.
      if (NamesInsteadOfIds && name.contains(QLatin1String("FIRMID")) &&
          columns->FindColumn(name + QStringLiteral(".TEXT")))
        shown = name + QStringLiteral(".TEXT");
      else if (TRvsColumn* column = columns->FindColumn(name)) {
        shown = column->Name();
        // A lookup key is shown through its target field, so the user sees the text and not the
        // key. Two fields that lead to the same column are shown once.
        if (column->IsLookupKey() && column->TargetField())
          shown = column->TargetField()->Name();
      }
      if (!shown.isEmpty() && !fShownColumns.contains(shown))
        fShownColumns << shown;
    }
  }
  // The required columns come from the table and not from the shown fields, so a column missing
  // from the grid is still checked. CURRCODE, for instance, stands in both the common and the
  // money limit list and is kept once.
  fNotNullColumns.clear();
  QStringList required = PacketColumnList(QLatin1String(kCommonRequired));
  required << KindRequiredColumns();
  for (const QString& name : required)
    if (fTable && fTable->Columns()->FindColumn(name) && !fNotNullColumns.contains(name))
      fNotNullColumns << name;
}

// The position in this list is the filterIndex that SavePacket and LoadPacket test: 1 is the list
// separator, anything else a tab. Reordering the entries would change how files are written and
// read.
QString TOrderPacketFrameRules::SaveFilter() {
  return QStringLiteral(
      "CSV (comma-separated) (*.csv)|*.csv|Text files (tab-separated) (*.txt)|*.txt");
}

QString TOrderPacketFrameRules::LoadFilter() const {
  QString filter = SaveFilter();
  // Appended last so that indexes 1 and 2 keep their meaning; index 3 is read with tabs.
  if (!fImporterClass.isEmpty())
    filter += QStringLiteral("|JDQ-compatible text files (*.txt)|*.txt");
  return filter;
}

void TOrderPacketFrameRules::SavePacket(QIODevice& stream, QChar delimiter, int firstRow,
                                        int lastRow) {
  // Every listed column that the table has is written, shown or not; a kind may list columns
  // that the session's transaction lacks.
  TStringList fields;
  TRvsColumnList* columns = View() ? View()->ViewTable()->Columns() : nullptr;
  for (const QString& name : GetFields())
    if (columns && columns->FindColumn(name))
      fields.Add(name);
  // The exporter is given the address of the local field list, so the saving must finish inside
  // this method.
  auto exporter = TRvsExporter::Create<TPacketExporter>(View(), &fields);
  exporter->Delimiter = delimiter.unicode();
  exporter->SaveToStream(stream, firstRow, lastRow);
}

void TOrderPacketFrameRules::SavePacket(const QString& fileName, int filterIndex,
                                        const FormatSettings& settings, int firstRow, int lastRow) {
  const QChar delimiter = filterIndex == 1 ? settings.ListSeparator : QChar(u'\t');
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EStreamWriteError(
        Format(QStringLiteral("Cannot create file \"%s\". %s"), fileName, file.errorString()));
  SavePacket(file, delimiter, firstRow, lastRow);
  // Writes are buffered, so a full disk may show up only on flushing or closing. Both are checked,
  // otherwise a cut-off file would pass as saved.
  if (!file.flush())
    throw EStreamWriteError(file.errorString());
  file.close();
  if (file.error() != QFileDevice::NoError)
    throw EStreamWriteError(file.errorString());
}

TRvsImportResult TOrderPacketFrameRules::LoadPacket(
    const QByteArray& bytes, const QString& fileName, int filterIndex,
    const FormatSettings& settings, IUlsoSecurities* market, TRvsMarketType marketType,
    const std::function<int(const QString&)>& question,
    const std::function<void(const QString&)>& message, std::vector<QString>* errors) {
  const QChar delimiter = filterIndex == 1 ? settings.ListSeparator : QChar(u'\t');
  TPacketImporter importer(fTable, market, delimiter, *this);
  // Numbers and dates as the user's settings write them; '.' is always read as a decimal
  // separator too.
  ::FormatSettings& read = importer.FormatSettings;
  // Only this importer's own settings are changed; the program's stay as they are.
  read.DecimalSeparator = settings.DecimalSeparator;
  read.ThousandSeparator = settings.ThousandSeparator;
  read.DateSeparator = settings.DateSeparator;
  read.TimeSeparator = settings.TimeSeparator;
  read.ShortDateFormat = settings.ShortDateFormat;
  read.ShortTimeFormat = settings.ShortTimeFormat;
  read.LongTimeFormat = settings.LongTimeFormat;
  if (question)
    importer.OnQuestion = [question](void*, const QString& text) { return question(text); };
  if (message)
    importer.OnMessage = [message](void*, const QString& text) { message(text); };
  // Without a message callback the import runs silently, and the errors list is then the way to
  // learn what was turned down.
  const TRvsImportResult result = importer.LoadFromBytes(
      nullptr, bytes, fileName, PacketText("PacketPrompt"), marketType,
      message ? imNormal : imSilent, ImportOptions(), MakeInterface<TPacketLoader>(*this));
  if (errors)
    *errors = importer.Errors();
  return result;
}

// --- messages ------------------------------------------------------------------------------

void TSendMessagePacketRules::ParamsToRecord(const TRvsParams& params, TRvsRecord* record) {
  // Runs the import check on entries from the dialog too, so TOALL is derived in the same way for
  // both. A missing required column throws after the record has been written to, so the caller has
  // to discard the change.
  TOrderPacketFrameRules::ParamsToRecord(params, record);
  CheckImportedRecord(record);
}

// TOALL follows from the addressee, so it isn't offered as a field. SavePacket uses this list as
// well, which keeps TOALL out of the file; loading works it out again.
QStringList TSendMessagePacketRules::GetFields() const {
  QStringList fields = TOrderPacketFrameRules::GetFields();
  fields.removeIf([](const QString& name) {
    return name.compare(u"TOALL", Qt::CaseInsensitive) == 0 ||
           name.compare(u"TOALL.TEXT", Qt::CaseInsensitive) == 0;
  });
  return fields;
}

void TSendMessagePacketRules::CheckImportedRecord(TRvsRecord* record) {
  TOrderPacketFrameRules::CheckImportedRecord(record);
  TRvsColumnList* columns = record->Table()->Columns();
  TRvsColumn* toAll = columns->FindColumn(QStringLiteral("TOALL"));
  if (!toAll)
    return;
  // One filled addressee is enough: FIRMIDTO set and the other two blank gives "N", all three
  // blank gives "Y". Whatever TOALL held before is overwritten.
  bool addressed = false;
  for (const char* name : {"USERIDTO", "FIRMIDTO", "EXCHANGE"})
    addressed = addressed || !Blank(record, columns->FindColumn(QLatin1String(name)));
  record->SetDataC(toAll, Variant(addressed ? QStringLiteral("N") : QStringLiteral("Y")));
}

// --- money limits --------------------------------------------------------------------------

QString& TSetLimit1PacketRules::RememberedSortOrder() {
  // Shared by all pages of this kind and kept for the program run.
  static QString order;
  return order;
}

// A derived destructor runs before the base one, so the view still exists here and its order can
// be read. If the table has gone, the pointer is null and the order remembered earlier stays.
TSetLimit1PacketRules::~TSetLimit1PacketRules() {
  if (fOwnView)
    RememberedSortOrder() = fOwnView->OrderBy();
}

void TSetLimit1PacketRules::SetupGrid(TRvsTable* table) {
  for (const char* name : {"LIMIT1", "LIMIT1SET", "ALLOWBREACH"})
    table->Columns()->GetName(QLatin1String(name));
  TOrderPacketFrameRules::SetupGrid(table);
}

// Never empty, so SetupGrid makes an own view even without a market column. The destructor needs
// that view to remember the user's sorting.
QString TSetLimit1PacketRules::GetSortOrder() const {
  const QString& remembered = RememberedSortOrder();
  return remembered.isEmpty() ? QStringLiteral("LIMIT1 desc") : remembered;
}

QStringList TSetLimit1PacketRules::KindRequiredColumns() const {
  return {QStringLiteral("FIRMID"), QStringLiteral("CURRCODE"), QStringLiteral("TAG"),
          QStringLiteral("BANKACCID"), QStringLiteral("LIMIT1")};
}

void TSetLimit1PacketRules::CheckImportedRecord(TRvsRecord* record) {
  TRvsColumnList* columns = record->Table()->Columns();
  for (const char* name : {"LIMIT1SET", "ALLOWBREACH"}) {
    TRvsColumn* column = columns->FindColumn(QLatin1String(name));
    // The column is tested first because Blank is also true for a missing one. Blank cells become
    // "Y", while an "N" from the file stays.
    if (column && Blank(record, column))
      record->SetDataC(column, Variant(QStringLiteral("Y")));
  }
  TOrderPacketFrameRules::CheckImportedRecord(record);
}

// --- exporter ------------------------------------------------------------------------------

void TPacketExporter::Initialize() {
  TRvsTextExporter::Initialize();
  // Looked up once per export rather than for each record. Without a source or a status column it
  // is null, and AcceptRecord then lets every record through.
  fStatus = Source() ? Source()->ViewTable()->Columns()->FindColumn(kEntryStatusColumn) : nullptr;
}

// Entries with status "C" are left out of the file, so a saved range may hold fewer lines than
// rows.
bool TPacketExporter::AcceptRecord(TRvsRecord* row) {
  return !fStatus || VarToStr(row->GetDataC(fStatus)) != QLatin1String("C");
}
