#pragma once
// The rules of a packet page without widgets: how an entry's parameters map to its packet
// record and back, the columns shown and written, the sort and market filter of the page's
// view, the checks of imported entries, and the packet files.
//
// Packet files are delimited text as the text exporter writes it: a header line of column
// names, then one line per entry. "CSV (comma-separated)" uses the list separator of the
// user's format settings, "Text files (tab-separated)" a tab. Entries with status "C" are not
// written. Files carry no control parameters: columns whose name starts with "$" and the
// columns IsSecretParamName marks are neither written nor read; "$" parameters are never
// stored into an entry, so they cannot reach the wire from a packet.
//
// TfrmSendMessagePacket's rules (kind "MESSAGE_SEND") set "TOALL" from the recipients and
// never write it; TfrmSetLimit1Packet's (kind "SET_LIMIT1") sort by "LIMIT1" descending,
// require the limit's key columns and default "LIMIT1SET" and "ALLOWBREACH" to "Y".

#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsImport.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IUlsoSecurities;
class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TRvsView;

// "data does not match order type" and "'%s' column value missing" of the import checks.
TT_DECLARE_EXCEPTION(EPacketImportError, Exception)

// Whether a column or parameter name is one that never goes into a packet file.
bool IsControlParamName(const QString& name);

class TOrderPacketFrameRules {
 public:
  TOrderPacketFrameRules(const QString& transName, const QString& dialogClass,
                         const QString& importerClass);
  virtual ~TOrderPacketFrameRules();
  TOrderPacketFrameRules(const TOrderPacketFrameRules&) = delete;
  TOrderPacketFrameRules& operator=(const TOrderPacketFrameRules&) = delete;

  using TFactory = std::function<std::unique_ptr<TOrderPacketFrameRules>(
      const QString& transName, const QString& dialogClass, const QString& importerClass)>;
  // Makes Create answer `frameClass` with the factory's rules (an edition's page frames); an
  // empty factory takes the class away again.
  static void RegisterFrameClass(const QString& frameClass, const TFactory& factory);
  // The frame rules of a page frame class name (kBaseOrderPacketFrame ...).
  static std::unique_ptr<TOrderPacketFrameRules> Create(const QString& frameClass,
                                                        const QString& transName,
                                                        const QString& dialogClass,
                                                        const QString& importerClass);

  const QString& TransName() const { return fTransName; }
  const QString& DialogClass() const { return fDialogClass; }
  const QString& ImporterClass() const { return fImporterClass; }
  TRvsTable* Table() const { return fTable; }
  // The view the page shows: the frame's own (sort or filter) or the table's default view.
  TRvsView* View() const;
  // The grid's columns in display order after SetupColumns; empty: every column.
  const QStringList& ShownColumns() const { return fShownColumns; }
  const QStringList& NotNullColumns() const { return fNotNullColumns; }

  // With more than one market the entries of other markets are hidden and new entries take
  // this market's identifier (empty for a market without one).
  bool MultiMarket = false;
  QString MarketId;
  // The packet kinds allowed for the record's security (the main window's EnumOrderTypes);
  // null: no type check.
  std::function<QStringList(TRvsRecord* record)> EnumOrderTypes;
  // The profile option NamesInsteadOfIds.
  bool NamesInsteadOfIds = false;
  // Parameters that are not visible are not stored into records.
  bool SkipInvisibleParams = false;
  // The packet table is being destroyed (its store went with the session): the rules then
  // hold no table and no view.
  std::function<void()> OnTableGone;
  // The page's entries in grid order, or only the selected ones; the page sets it (null: the
  // rules hold no page, and every entry of the view counts).
  std::function<std::vector<uint32_t>(bool selectedOnly)> RowIds;

  virtual void ParamsToRecord(const TRvsParams& params, TRvsRecord* record);
  virtual void RecordToParams(TRvsRecord* record, TRvsParams& params);
  virtual void InitNewParams(TRvsParams& params) { (void)params; }
  // The columns written to files.
  virtual QStringList GetFields() const;
  virtual QString GetSortOrder() const;
  virtual TRvsImportOptions ImportOptions() const { return TRvsImportOptions{ioWrongTab}; }
  virtual void ColumnsChanged(const QStringList& columns) { (void)columns; }
  virtual void CheckImportedType(TRvsRecord* record);
  virtual void CheckImportedRecord(TRvsRecord* record);
  bool IsNullAllowed(TRvsColumn* column) const;
  // Remembers the table and makes the page's view; a multi-market table must have
  // "SYS_MARKETID" (the engine's name-not-found error otherwise).
  virtual void SetupGrid(TRvsTable* table);
  // The shown columns and the required columns; an empty list shows every column.
  virtual void SetupColumns(const QStringList& fields);
  virtual bool CanExecute(bool selected) const {
    (void)selected;
    return true;
  }
  virtual QString ConfirmPrompt() const { return {}; }
  virtual void BeforeExecute(TRvsParams& params) { (void)params; }

  // Whether the entry of this market is shown on the page.
  bool AcceptsMarket(TRvsRecord* record) const;

  // --- packet files
  // The save dialog's filter; filter 1 the list separator, filter 2 a tab.
  static QString SaveFilter();
  // The open dialog's filter: the two kinds, and the compatibility kind when the packet
  // kind has an importer.
  QString LoadFilter() const;
  // Writes the page's view to a file (1-based filter index); raises EStreamWriteError.
  void SavePacket(const QString& fileName, int filterIndex, const FormatSettings& settings,
                  int firstRow = -1, int lastRow = -1);
  // Writes rows of the page's view to a stream.
  void SavePacket(QIODevice& stream, QChar delimiter, int firstRow = -1, int lastRow = -1);
  // Loads a file into the packet table with the import checks; the importer's result. The
  // importer reports failing lines through `question` and `message` (null: loads on, silent).
  TRvsImportResult LoadPacket(const QByteArray& bytes, const QString& fileName, int filterIndex,
                              const FormatSettings& settings, IUlsoSecurities* market,
                              TRvsMarketType marketType,
                              const std::function<int(const QString&)>& question = nullptr,
                              const std::function<void(const QString&)>& message = nullptr,
                              std::vector<QString>* errors = nullptr);

 protected:
  // The columns the kind requires besides the common ones.
  virtual QStringList KindRequiredColumns() const { return {}; }

  QString fTransName;
  QString fDialogClass;
  QString fImporterClass;
  QStringList fColumns;
  QStringList fShownColumns;
  QStringList fNotNullColumns;
  QStringList fStoreNullColumns;
  QStringList fAllowNullColumns;
  TRvsTable* fTable = nullptr;
  TRvsView* fOwnView = nullptr;
  TRvsColumn* fMarketIdColumn = nullptr;

 private:
  class TSexton;
  void AttachTable(TRvsTable* table);
  void TableGone();
  InterfacePtr<IInterface> fSexton;
};

class TSendMessagePacketRules : public TOrderPacketFrameRules {
 public:
  using TOrderPacketFrameRules::TOrderPacketFrameRules;
  void ParamsToRecord(const TRvsParams& params, TRvsRecord* record) override;
  QStringList GetFields() const override;
  void CheckImportedRecord(TRvsRecord* record) override;
};

class TSetLimit1PacketRules : public TOrderPacketFrameRules {
 public:
  using TOrderPacketFrameRules::TOrderPacketFrameRules;
  ~TSetLimit1PacketRules() override;
  void SetupGrid(TRvsTable* table) override;
  QString GetSortOrder() const override;
  TRvsImportOptions ImportOptions() const override {
    return TRvsImportOptions{ioWrongTab, ioIgnoreWrongColumns};
  }
  void CheckImportedRecord(TRvsRecord* record) override;
  // The sort order kept from the last limit page for the program run.
  static QString& RememberedSortOrder();

 protected:
  QStringList KindRequiredColumns() const override;
};

// The exporter of packet files: only entries whose "SYS_ENTRYSTATUS" is not "C".
class TPacketExporter : public TRvsTextExporter {
 protected:
  friend class TRvsExporter;
  using TRvsTextExporter::TRvsTextExporter;
  bool AcceptRecord(TRvsRecord* row) override;
  void Initialize() override;

 private:
  TRvsColumn* fStatus = nullptr;
};
