#pragma once
// The interface model of one trading-system connection: the enumerations, tables and
// transactions of the server's structure, with their fields, each table and field linked to
// its data-table and column in the table store. GUI thread only; rebuilt on every connect.

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Import/zoRvsImport.h"
#include "Core/Session/zoTarvoError.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TJxtBufferCursor;
class TFirmsTable;
class TPurgedOrders;
class TUsersTable;
class TRvsColumn;
class TXmlNode;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TTarvoIface;
class TValueSets;
class TTarvoLookup;
class TTarvoLookups;
class TTarvoMessage;
class TRvsView;

// Field types as the server numbers them.
enum TKQFieldType : uint8_t {
  ftChar = 0,
  ftInteger = 1,
  ftFixed = 2,
  ftFloat = 3,
  ftDate = 4,
  ftTime = 5,
  ftFloatPoint = 6,
  ftBitStr = 7,
  ftBoolean = 8,
  ftDateTime = 9,
};

enum TTarvoFieldFlag : uint8_t {
  tffInput,
  tffKey,
  tffSecBoard,
  tffSecCode,
  tffDecimals,
  tffLotDivider,
  tffMinStep,
  tffVisible,
  tffDisabled,
  tffAdminVisible,
  tffVarBlock,
  tffLookup,
  tffForeignKey,
  tffSecUniq,
  tffNoCase,
  tffMarketId,
  tffSharp,
  tffQuantity,
  tffMinStepDecimals,
};
enum TTarvoFieldOption : uint8_t {
  tfoSingleChar,
  tfoZeroEmpty,
  tfoShowSign,
  tfoAlwaysRender,
  tfoZeroNull,
  tfoRowDecimals,
  tfoWantNulls,
  tfoDontTrimSpecials,
};
enum TTarvoFieldsFlag : uint8_t {
  tlfInput,
  tlfKey,
  tlfDecimals,
  tlfLotDivider,
  tlfMinStep,
  tlfSecBoard,
  tlfSecCode,
  tlfMarketId,
  tlfSharp,
};
enum TTarvoMessageFlag : uint8_t {
  tmfTable,
  tmfUpdateable,
  tmfClearOnUpdate,
  tmfOrderBook,
  tmfSecSensitive,
  tmfVarBlock,
  tmfLookup,
  tmfSecWithoutBoard,
  tmfStaticData,
  tmfLowMemory,
  tmfOverflow,
  tmfInfoRequest,
  tmfCompleteOpen,
  tmfCompleteLoad,
  tmfCompleteWait,
};
enum TTarvoMarketOption : uint8_t {
  tmoSingleBoard,
  tmoClientCode,
  tmoSettleCode,
  tmoBigQuantity,
  tmoBigPrice,
};
// The role of an interface table, from its name; the value indexes the role table.
enum TTarvoTableType : uint8_t {
  tttNone,
  tttOrderbook,
  tttPositions,
  tttPosnDetls,
  tttBCMessages,
  tttOrders,
  tttTrades,
  tttAllTrades,
  tttSecs,
  tttSysTime,
  tttIndexes,
  tttSecUniq,
  tttBoards,
  tttUsers,
  tttHoldings,
  tttExchanges,
  tttValidation,
  tttTransactions,
  tttTransLog,
  tttMarkets,
  tttNegdeals,
  tttUsTrades,
  tttReports,
  tttFirms,
  tttLotSizeHist,
  tttStats,
};
// The role a table name selects (without regard to case); tttNone for any other name.
TTarvoTableType TableTypeOfName(const QString& name);

enum TStorableTableType : uint8_t { sttNone, sttSession, sttLocal, sttGlobal };
// The values of a catalogue field's Visible attribute besides "true".
enum TTarvoFieldVisibility : uint8_t { tfvFalse, tfvAdmin, tfvDisabled, tfvSecUniq, tfvRussian };

// A small set over one of the enumerations above (at most 32 members).
template <class E> class TTarvoSet {
 public:
  TTarvoSet() = default;
  TTarvoSet(std::initializer_list<E> members) {
    for (E e : members)
      Include(e);
  }
  bool Has(E e) const { return (fBits >> unsigned(e) & 1U) != 0; }
  void Include(E e) { fBits |= 1U << unsigned(e); }
  void Exclude(E e) { fBits &= ~(1U << unsigned(e)); }
  uint32_t Bits() const { return fBits; }
  bool operator==(const TTarvoSet&) const = default;

 private:
  uint32_t fBits = 0;
};

// The column type code of the data-table engine that a field of `type` gets by default.
int KQFieldColumnType(TKQFieldType type, int size, int decimals);

class TTarvoObject {
 public:
  virtual ~TTarvoObject() = default;

  const QString& Name() const { return fName; }
  virtual void SetName(const QString& name) { fName = name; }
  QString Alias;
  QString Description;
  const QString& Caption() const { return fCaption; }
  // The text splits at its first character 0 into caption and description.
  void SetCaption(const QString& text);
  TTarvoObject* Owner() const { return fOwner; }
  void SetOwner(TTarvoObject* owner) { fOwner = owner; }
  // Caption, else Name, else the class name.
  QString DisplayName() const;
  virtual QString ClassName() const { return QStringLiteral("TTarvoObject"); }
  // Reads the object from the structure buffer; `format` is the caller's format word.
  virtual void LoadFromBuf(TJxtBufferCursor& /*cursor*/, uint32_t /*format*/) {}

 protected:
  // Name and caption block.
  void LoadHeader(TJxtBufferCursor& cursor, uint32_t format);

 private:
  QString fName;
  QString fCaption;
  TTarvoObject* fOwner = nullptr;
};

// An ordered list that owns its objects; look-ups compare names and aliases without case.
class TTarvoList : public TTarvoObject {
 public:
  int Count() const { return int(fItems.size()); }
  TTarvoObject* Item(int index) const { return fItems.at(size_t(index)).get(); }
  TTarvoObject* Find(const QString& name) const;
  bool Find(const QString& name, int& index) const;
  // Raises "Attempt to add duplicate object named '%s' to %s collection" on a known name.
  virtual void Add(std::unique_ptr<TTarvoObject> object);
  QString ClassName() const override { return QStringLiteral("TTarvoList"); }

 protected:
  // Appends without the duplicate check (message lists keep duplicates as the server sends).
  void Append(std::unique_ptr<TTarvoObject> object);

 private:
  std::vector<std::unique_ptr<TTarvoObject>> fItems;
};

class TTarvoEnumConst {
 public:
  QString Caption;
  QString Description;
  QString Id;
  int32_t Index = -1;
};

class TTarvoEnumType : public TTarvoObject {
 public:
  int32_t Size = 0;
  uint8_t Kind = 0;
  bool VirtualKey = true;
  bool Indexed = false;
  bool HasCaptions = false;
  int32_t MaxCaptionLength = 0;
  int32_t MaxDescriptionLength = 0;

  QString RvsName() const;
  int ConstCount() const { return int(fConsts.size()); }
  const TTarvoEnumConst& GetConst(int index) const { return fConsts.at(size_t(index)); }
  // The constant whose Id is the key exactly; an empty key is searched as Size blanks.
  const TTarvoEnumConst* Find(const QString& key) const;
  // One constant from its version-1 text: key in the first Size characters, a separator,
  // then the texts.
  void AddConst(const QString& text);
  // One constant as a catalogue defines it.
  void AddConst(TTarvoEnumConst value) { fConsts.push_back(std::move(value)); }
  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  QString ClassName() const override { return QStringLiteral("TTarvoEnumType"); }

 private:
  std::vector<TTarvoEnumConst> fConsts;
};

class TTarvoEnumTypes : public TTarvoList {
 public:
  TTarvoEnumType* GetType(int index) const { return static_cast<TTarvoEnumType*>(Item(index)); }
  TTarvoEnumType* FindType(const QString& name) const {
    return static_cast<TTarvoEnumType*>(Find(name));
  }
  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  QString ClassName() const override { return QStringLiteral("TTarvoEnumTypes"); }
};

class TTarvoFields;

class TTarvoField : public TTarvoObject {
 public:
  int32_t Size = 0;
  int32_t Offset = 0;
  TKQFieldType DataType = ftChar;
  Variant DefaultValue;
  TTarvoEnumType* Enumeration = nullptr;
  TRvsColumn* RvsColumn = nullptr;
  TTarvoField* BaseField = nullptr;
  // A data-table type code that overrides the one derived from type, size and decimals.
  uint8_t ColumnType = 0;
  QString LatName;
  int32_t Decimals = 0;
  int32_t PrecisionValue = -1;
  QString Dictionary;
  QString DisplayMask;
  TTarvoSet<TTarvoFieldOption> Options;
  QString ValueSetName;
  // Set by the catalogues: the Visible values given, the index of the change column this
  // field drives (-1: none), the renderer, the foreign key, and a rate field's mark.
  TTarvoSet<TTarvoFieldVisibility> VisibleAs;
  int32_t ChangeIndex = -1;
  // The column of the data-table at ChangeIndex: each update that moves the field's value
  // writes the difference to the old value there.
  TRvsColumn* ChangeColumn = nullptr;
  QString RendererName;
  QString MasterTable;
  QString MasterField;
  bool Rate = false;
  // The lookup of this field into another table (owned by the message's lookups), or null.
  TTarvoLookup* Lookup = nullptr;
  // The calculated column of an added field.
  QString Expression;
  QString Requires;
  bool DontStore = false;

  TTarvoFields* Fields() const;
  TTarvoMessage* Message() const;
  TTarvoSet<TTarvoFieldFlag> Flags() const { return fFlags; }
  // Only switching tffDisabled of an input field is allowed after loading.
  void SetFlags(TTarvoSet<TTarvoFieldFlag> flags);
  // Flags set while the model is being built.
  void IncludeFlag(TTarvoFieldFlag flag) { fFlags.Include(flag); }
  void ExcludeFlag(TTarvoFieldFlag flag) { fFlags.Exclude(flag); }
  // Applies a catalogue Field element (raises EJxtError with the attribute's error text);
  // `typeModifier`: a Type attribute modifies the loaded type (else the caller has set it).
  void Configure(const TXmlNode& node, bool typeModifier = true);
  // Copies name, texts, layout, type and presentation of `source` (`newName` when given).
  void CopyFrom(const TTarvoField& source, const QString& newName = QString());

  int RvsDataType(int size = 0) const;
  // The column visibility: none without tffVisible, special for administrators, regular.
  TRvsVisibility Visibility() const {
    return !fFlags.Has(tffVisible)       ? viNothing
           : fFlags.Has(tffAdminVisible) ? viSpecial
                                         : viRegular;
  }
  int Precision() const;
  bool IsSecret() const { return IsSecretParamName(Name()); }

  // The field text of exactly Size characters for a transaction parameter.
  QString FormatValue(const Variant& value, int decimals) const;
  // The value as shown to a user (secret fields show as asterisks).
  QString LookupValue(const Variant& value, int decimals) const;
  // Raises EJxtError ("ValueSetCheckFailed") when the field names a value set of the
  // interface that has a list for the parameters' SECBOARD without the value.
  void CheckIfAllowedByDataSet(const TRvsParams* params, const Variant& value) const;

  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  QString ClassName() const override { return QStringLiteral("TTarvoField"); }

 private:
  TTarvoSet<TTarvoFieldFlag> fFlags;
};

class TTarvoFields : public TTarvoList {
 public:
  explicit TTarvoFields(bool input) : fInput(input) {
    if (input)
      Flags.Include(tlfInput);
  }
  int32_t Length = 0;
  std::vector<TTarvoField*> KeyFields;
  TTarvoField* DecimalsField = nullptr;
  TTarvoField* SecCode = nullptr;
  TTarvoField* SecBoard = nullptr;
  TTarvoField* LotDivider = nullptr;
  TTarvoField* MinStep = nullptr;
  TTarvoField* MarketIdField = nullptr;
  TTarvoField* FoSecType = nullptr;
  TTarvoSet<TTarvoFieldsFlag> Flags;

  bool IsInput() const { return fInput; }
  TTarvoField* GetField(int index) const { return static_cast<TTarvoField*>(Item(index)); }
  TTarvoField* FindField(const QString& name) const {
    return static_cast<TTarvoField*>(Find(name));
  }
  int FieldIndex(const QString& name) const;
  TTarvoMessage* Message() const;
  // The field of the order-method bits `index` of a board list: "ORDERMETHODS" for 0,
  // "ORDERMETHODS<index>" after; null when the list has none.
  TTarvoField* OrderMethods(int index) const;
  // Appends a field made by a catalogue at the end of the list.
  TTarvoField* AddField(std::unique_ptr<TTarvoField> field);
  // Marks the special fields of the list (board, code, decimals, lot divider, minimum step,
  // market) from names and markings; raises for a sharp field with other special marks.
  void InitSpecialFields();
  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  QString ClassName() const override { return QStringLiteral("TTarvoFields"); }

 private:
  bool fInput;
};

// A per-transaction hook that may rewrite a parameter's fixed-width text.
class IValueFormatter {
 public:
  virtual ~IValueFormatter() = default;
  virtual void FormatValue(TTarvoMessage* sender, TTarvoField* field, const Variant& value,
                           int decimals, const TRvsParams* params, QString& text) = 0;
};
using TFormatValueEvent = std::function<void(TTarvoMessage*, TTarvoField*, const Variant&, int,
                                             const TRvsParams*, QString&)>;
class TValueFormatter : public IValueFormatter {
 public:
  explicit TValueFormatter(TFormatValueEvent onFormat) : fOnFormat(std::move(onFormat)) {}
  void FormatValue(TTarvoMessage* sender, TTarvoField* field, const Variant& value, int decimals,
                   const TRvsParams* params, QString& text) override;

 private:
  TFormatValueEvent fOnFormat;
};
std::shared_ptr<IValueFormatter> MakeValueFormatter(TFormatValueEvent onFormat);

// One lookup of a field into another table: the field shows the result field of the lookup
// table's record whose lookup field holds the source field's value.
class TTarvoLookup {
 public:
  TTarvoLookups* Owner = nullptr;
  TTarvoMessage* LookupTable = nullptr;
  QString Name;
  QString SourceField;
  QString LookupTableName;
  QString LookupField;
  QString ResultField;
  uint8_t Visible = 1;    // 0 hidden, 1 visible, 2 for administrators
  uint8_t ShowSource = 0; // 0 no, 1 yes, 2 for administrators
  QString Renderer;
  bool VirtualKey = true;
  QString Caption;
  QString Description;
  QString LookupFilter;
  QString SourceCaption;
  QString SourceDescription;
  // Declared without a source field of the message (an added column looks up).
  bool NoSource = false;
  // The column made for it in the store, or null.
  TRvsColumn* RvsColumn = nullptr;

  // The lookup table belongs to another interface than the message that holds the lookup.
  bool ExternalLookup() const;
};

// The lookups of a message keyed by source-field name (without case); duplicates are refused.
class TTarvoLookups {
 public:
  explicit TTarvoLookups(TTarvoMessage* message) : fMessage(message) {}
  TTarvoMessage* Message() const { return fMessage; }
  int Count() const { return int(fItems.size()); }
  TTarvoLookup* GetLookup(int index) const { return fItems.at(size_t(index)).get(); }
  TTarvoLookup* Find(const QString& sourceField) const;
  // Reads one Lookup element; `noSource` marks a lookup without a source field. Null when an
  // optional lookup was skipped.
  TTarvoLookup* Add(const TXmlNode& node, bool noSource = false);
  // Every lookup is external or its table is among `tables`.
  bool AllLookupTablesLoaded(const std::vector<TTarvoMessage*>& tables) const;
  void Clear() { fItems.clear(); }

 private:
  TTarvoMessage* fMessage;
  std::vector<std::unique_ptr<TTarvoLookup>> fItems;
};

// Told of every row a table message decodes from the server.
class ITarvoMessageObserver {
 public:
  virtual ~ITarvoMessageObserver() = default;
  // A new row (`update` false), or a stored row being changed (`update` true): the record is
  // then still being edited, so its values before the change are readable (GetOldC). The
  // observer must not post or cancel the edit.
  virtual void RowChanged(TTarvoMessage* message, TRvsRecord* record, bool update) = 0;
};

class TTarvoMessage : public TTarvoObject, public ITarvoMessage {
 public:
  explicit TTarvoMessage(bool table);

  TTarvoIface* Market = nullptr;
  TTarvoTableType TableType = tttNone;
  // Row limits of the role: the count at which growth is next decided, its step, the
  // largest threshold (0: none) and the memory-load percentage that stops growth.
  int32_t RowThreshold = 0;
  int32_t RowStep = 0;
  int32_t MaxRows = 0;
  int32_t MemoryLoadLimit = 0;
  TTarvoFields Input{true};
  TTarvoFields Output{false};
  TTarvoSet<TTarvoMessageFlag> Flags;
  TRvsTable* RvsTable = nullptr;
  // The opened-table reference of the load that keeps this table for its session (the
  // session clock's system-time table); 0: none.
  int64_t Reference = 0;
  int32_t DefaultRefreshInterval = 0;
  int32_t DefaultPriority = 1;
  TTarvoMessage* BaseTable = nullptr;
  // A table of the terminal's own, which the trading system does not know; its first load in
  // a session has been made (the model is built afresh at every connect).
  bool NotKQTable = false;
  bool NotKqLoadAttempted = false;
  TStorableTableType StorableType = sttSession;
  int32_t SystemIndexValue = 0;
  bool VirtualKeys = true;
  TTarvoTransactionType TransactionTypeValue = ttMultiReply;
  std::vector<std::shared_ptr<IValueFormatter>> ValueFormatters;
  // Columns that catalogues add to the table: calculated, lookup, enumeration and local
  // columns. They are not part of the server's rows.
  TTarvoFields Added{false};
  TTarvoLookups Lookups{this};
  // Used by the lookups of other tables, and how many refer to it.
  bool UsedByLookup = false;
  int32_t LookupRefCount = 0;
  // Whether the switch "logreused" was given when the role was set.
  bool LogReused = false;
  // Order-book views waiting for the end of the current packet to be refreshed.
  std::vector<TRvsView*> PendingOrderBookViews;
  int32_t ChangedRows = 0;

  bool IsTable() const { return Flags.Has(tmfTable); }

  // The observers of the decoded rows; only a table takes them (EAssertionFailed otherwise).
  void AppendObserver(const std::shared_ptr<ITarvoMessageObserver>& observer);
  void RemoveObserver(const std::shared_ptr<ITarvoMessageObserver>& observer);
  void NotifyObservers(TRvsRecord* record, bool update);
  int ObserverCount() const { return int(fObservers.size()); }
  // Forgets the observers and the data-table.
  void Reset();

  // Transactions: the tables a transaction changes (null list: none named).
  bool AffectsTables() const { return fAffected && !fAffected->empty(); }
  QString AffectedTables() const;
  bool AffectsTable(const TTarvoMessage* table) const;
  void AffectTable(TTarvoMessage* table);
  // Load state of a table.
  void LoadFailed() { ++fFailedLoads; }
  void LoadSuccess() { fFailedLoads = 0; }
  bool FailedToLoad() const { return fFailedLoads != 0; }
  bool IsKqTable() const { return !NotKQTable; }

  // Applies a catalogue Table or Transaction element (null: none) to the message.
  void Configure(const TXmlNode& node);
  // A new record of the data-table from `values` under the row limits of the role, or null
  // when the table has overflowed.
  TRvsRecord* AddRow(const std::vector<Variant>& values);
  // Removes up to `count` purge candidates of an Orders table; the number removed.
  int PurgeRows(int count);
  // The role from the name, with its row step and memory-load limit.
  void InitTableRole();
  void SetName(const QString& name) override;

  // Applies one table block (handle, row count, rows) at the cursor to the data-table and
  // returns the row count; the cursor is left after the block.
  int ParseData(TJxtBufferCursor& cursor);
  // Decodes one row ([u8 FldCount][i32 RowLen][bytes]) at the cursor into the data-table;
  // the record written, or null when the row was dropped.
  TRvsRecord* ParseRow(TJxtBufferCursor& cursor);
  // The fixed-width parameter string, in Windows-1251.
  QByteArray ConstructParamString(const TRvsParams* params, bool includeDisabled);
  int GetDecimalsForParams(const TRvsParams* params) const;

  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  QString ClassName() const override { return QStringLiteral("TTarvoMessage"); }

  // ITarvoMessage
  QString Caption() const override { return TTarvoObject::Caption(); }
  bool Updateable() const override { return Flags.Has(tmfUpdateable); }
  bool CompleteWait() const override { return Flags.Has(tmfCompleteWait); }
  TTarvoTransactionType TransactionType() const override { return TransactionTypeValue; }
  bool Storable() const override { return StorableType != sttNone; }
  int SystemIndex() const override { return SystemIndexValue; }
  QString IfaceName() const override { return fIfaceName.isEmpty() ? Name() : fIfaceName; }
  bool IsTeTable() const override { return !NotKQTable; }
  QByteArray BuildParamString(const TRvsParams* params, bool infoRequest) const override;

 private:
  // The decimals of float fields of a row: those of the security the row names, or -1.
  int RowDecimals(const std::vector<const char*>& texts) const;
  // The decimals of the security a stored row names (a securities row: its own), 0..18, or -1.
  int RecordDecimals(TRvsRecord* record) const;

  QString fIfaceName;
  std::vector<std::shared_ptr<ITarvoMessageObserver>> fObservers;
  std::unique_ptr<std::vector<TTarvoMessage*>> fAffected;
  int32_t fFailedLoads = 0;
  // Whether the output list holds a float field (set when the list is read).
  bool fHasFloat = false;
  // Whether a column of the data-table shows its row's decimals (set per packet: the columns
  // get their attributes after the structure is read).
  bool fRowDecimals = false;
  // Scratch of the row decoder, kept between rows.
  std::vector<const char*> fRowTexts;
  std::vector<Variant> fRowKey;
  std::vector<Variant> fRowValues;
};

class TTarvoMessages : public TTarvoList {
 public:
  explicit TTarvoMessages(bool tables) : fTables(tables) {}
  TTarvoMessage* GetMessage(int index) const { return static_cast<TTarvoMessage*>(Item(index)); }
  TTarvoMessage* FindMessage(const QString& name) const {
    return static_cast<TTarvoMessage*>(Find(name));
  }
  // The first table of that role, or null.
  TTarvoMessage* FindByType(TTarvoTableType type) const;
  void Add(std::unique_ptr<TTarvoObject> object) override;
  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  QString ClassName() const override { return QStringLiteral("TTarvoMessages"); }

 private:
  bool fTables;
};

// The attributes of the securities of a session under a 20-byte key (board 4 and code 12
// characters, then 4 more): kept in two lists, sorted by the first 16 key bytes and by the 12
// bytes after the first 4 (the code alone).
class TSecurityAttributeList {
 public:
  struct TRecord {
    char Key[20];
    int32_t Attributes[3];
  };
  int Count() const { return int(fMain.size()); }
  int SecUniqCount() const { return int(fSecUniq.size()); }
  const TRecord& Item(int index) const { return *fMain.at(size_t(index)); }
  const TRecord& SecUniqItem(int index) const { return *fSecUniq.at(size_t(index)); }
  // Binary search; on equal keys the first equal record, else the insertion place.
  bool Find(const char* key, int& index) const;
  bool FindSecUniq(const char* key, int& index) const;
  // The record of the key: an existing one unchanged, else a new one with `attributes`.
  TRecord* Add(const char* key, const int32_t* attributes = nullptr);
  void Clear();
  // The key of a board cut or padded to 4 characters and a code cut or padded to 12.
  static void MakeKey(const QString& board, const QString& code, char* key);

 private:
  std::vector<std::shared_ptr<TRecord>> fMain;
  std::vector<std::shared_ptr<TRecord>> fSecUniq;
};

// The integer value of a command-line switch ("-name value" or "/name value", without case);
// 0 when it is absent, is the last argument or its value is not a whole number.
int FindCmdLineSwitchValue(const QStringList& arguments, const QString& name);
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);

class TTarvoIface : public TTarvoObject, public IUlsoSecurities {
 public:
  TTarvoIface();
  ~TTarvoIface() override;

  TTarvoEnumTypes Types;
  TTarvoMessages Tables{true};
  TTarvoMessages Transactions{false};
  TTarvoMessage* SecTable = nullptr;
  TTarvoMessage* BoardTable = nullptr;
  TTarvoMessage* InstrTable = nullptr;
  TTarvoMessage* IndexesTable = nullptr;
  TTarvoMessage* OrdersTable = nullptr;
  TTarvoMessage* OrderBookTable = nullptr;
  std::vector<TTarvoEnumType*> UsedEnums;
  TTarvoSet<TTarvoMarketOption> Options;
  // The board of a single-board market (tmoSingleBoard set with it); empty otherwise.
  QString SingleBoardId;
  TRvsMarketType MarketType = mktNone;
  // The systems the market's sessions make up: 1 for the trading system alone, 2 when it needs
  // its clearing system beside it (set with the market type).
  int32_t SystemCount = 1;
  TRvsStore* Store = nullptr;
  TTarvoMessage* SecUniqTable = nullptr;
  // Dictionary name to identifier, from the catalogues.
  std::map<QString, QString> Dictionaries;
  // Told when a table stops growing (replaces old rows) or overflows.
  std::function<void(TTarvoMessage*)> OnTableOverflow;
  // The orders removed from a full Orders table (created on first purge).
  std::unique_ptr<TPurgedOrders> PurgedOrders;
  // The folder of "PurgedOrders.csv"; the working folder when empty.
  QString PurgedOrdersFolder;
  // The program's arguments, read for "maxorders" and "logreused".
  QStringList Arguments;
  // The memory probe: kind 2 the physical memory in bytes, kind 8 the memory load in percent.
  // None reports 0 (no memory-based maximum, growth never stopped by load).
  std::function<uint64_t(int)> MemoryStatus;
  TSecurityAttributeList SecAttributes;
  // The typed firm and user tables of the store, bound when it is built (null without them).
  std::unique_ptr<TFirmsTable> FirmsTable;
  std::unique_ptr<TUsersTable> UsersTable;
  // Told of every decoded row of the system-time table (the session clock follows it).
  std::function<void(TTarvoMessage*, TRvsRecord*)> OnSysTimeRow;
  // Told of every decoded row of every table, after it was stored.
  std::function<void(TTarvoMessage*, TRvsRecord*)> OnRowDecoded;
  // Told of every decoded row of the securities table, after the value-set flag.
  std::function<void(TRvsRecord*)> OnSecurityRowDecoded;
  // The user's value sets (not owned; null: none) and the profile option "UseValueSets":
  // transaction values outside them are refused.
  TValueSets* ValueSets = nullptr;
  bool UseValueSets = true;

  // Reads the whole structure buffer; raises EJxtError on malformed data or an undefined
  // enumeration. `format`: low byte the version, bit 8 localized strings.
  void LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) override;
  void LoadFromBuf(const QByteArray& buffer, uint32_t format);
  // One data-table per table message, a column per output field, the key fields as the
  // primary key; the tables and columns are linked back into the model.
  void CreateRvsStore(TRvsStore* store);
  // The table of the named enumeration in the store, made as the structure's enumeration
  // tables are when the store lacks it; null when the model has no such enumeration.
  TRvsTable* EnsureEnumTable(TRvsStore* store, const QString& typeName);
  // The catalogues' overlay pass for the store's name, then the store: enumeration tables,
  // every table with its added, calculated and lookup columns. `mainStore` equal to `store`
  // requires securities, boards and SecUniq tables.
  void CreateRvsStore(TRvsStore* store, TRvsStore* mainStore);
  // A local table of a catalogue's CreateTables section.
  TTarvoMessage* CreateTable(const TXmlNode& node);
  // Lowers the Orders table's threshold by one step, purging the excess; the success.
  bool MakeRoomInOrders();
  // The side effects of a decoded row: a security refreshes its attributes (the third holds
  // its decimals), a system-time row goes to OnSysTimeRow.
  void RowDecoded(TTarvoMessage* message, TRvsRecord* record);
  // The securities table has been loaded. Rows read from the table cache were never decoded:
  // every security's attributes and unique-securities row are set as a decoded row sets them.
  void CachedSecsLoaded();
  // The boards table has been loaded: the market is a single-board one when exactly one board
  // counts for the user (its SYS_USERSTATUS is true; every row counts without that column).
  void FindOutSingleBoardMarket();
  // For a user who is not an administrator: the columns shown to administrators only (fields
  // marked Visible "admin", lookups of Visible 2) lose their cell renderers, and no lookup
  // shows its source field any longer where only administrators were to see it.
  void HideNotAdminRenderers();
  uint64_t MemoryStatusValue(int kind) const { return MemoryStatus ? MemoryStatus(kind) : 0; }
  // The order-method bits `index` of a board (by its record, a record naming it in its
  // SECBOARD column, or its identifier); 0 without a board table, board, order-method field,
  // or when the board's SYS_USERSTATUS is not true.
  uint32_t GetBoardOrderMethods(TRvsRecord* record, int index);
  uint32_t GetBoardOrderMethods(const QString& board, int index);
  // The market identifier of a board (found as for GetBoardOrderMethods); empty when the board
  // table has no market-identifier field, no such board is found or it does not count for the
  // user.
  QString GetBoardMarketID(TRvsRecord* record);
  QString GetBoardMarketID(const QString& board);
  // A security of primary placement: its "PRIMARYDIST" holds "Y".
  static bool IsPrimarySec(TRvsRecord* security);
  // The market type from the markets of the session's system: MarketType is the first of
  // them. A trading market served with the clearing market, or a structure that names
  // messages of a second system, makes SystemCount 2; a narrower set later keeps the count.
  void SetMarketType(TRvsMarketTypes markets);
  // Forgets what a session found out: every table message's observers and data-table, the
  // single board and the own-order-book flag. The structure itself stays.
  void Reset();
  // Freezes the controls of a table's data-table for the rest of a batch of updates (once per
  // table), so that its views take the batch's blocks as one change. Order books are left to
  // their own blocks: the views waiting for a book are refreshed right after its block.
  void LockTable(TTarvoMessage* message);
  // Unlocks the controls of every table LockTable froze, last first, and forgets them.
  void UnlockTables();
  TSecurityAttributeList::TRecord* GetSecurityAttributes(const QString& board, const QString& code);
  TSecurityAttributeList::TRecord* GetSecUniqAttributes(const QString& code);

  TRvsRecord* FindSecurity(const QString& board, const QString& code) override;
  // The row of a table keyed by board and code (the securities or the index table) found by
  // its key; null when the table is not keyed so or holds no such row.
  static TRvsRecord* FindByBoardAndCode(TTarvoMessage* table, const QString& board,
                                        const QString& code);
  // The decimals of a securities record, or -1.
  int SecurityDecimals(TRvsRecord* security) const;
  TRvsMarketType BoardMarket(const QString& board) override;
  QString ClassName() const override { return QStringLiteral("TTarvoIface"); }

  // --- The value of an order, in exact decimals. Only the security's record is read (its
  // table's LOTSIZE, DECIMALS, MINSTEP, QUOTEBASIS, FACEVALUE and ACCRUEDINT), so the model
  // answers for any store's securities. The accrued interest is the security's ACCRUEDINT
  // per unit as the exchange reports it for the security's own settlement: no conversion of
  // currency, and the settlement date and code do not move it.
  //
  // The face value (1 without one) and the accrued interest: of `units` units rounded half
  // up to 2 decimals when `units` is above 0, else of one unit.
  static std::pair<TFixed, TFixed>
  GetFaceValueAndAccruedInt(TRvsRecord* secRow, bool convertCurrency, const TFixed& units,
                            TDateTime settleDate, const QString& settleCode);
  // Units = lots x lot size; the price per unit by QUOTEBASIS: "A" the price over the face
  // value, "F" the face value x the price / 100, otherwise the price (the face value under
  // vcrExcludePrice, which counts the price as 1); the value is units x price per unit
  // rounded half up to 2 decimals, plus the units' accrued interest. 0 without a record.
  static TFixed QuantityToValue(TRvsRecord* secRow, int64_t lots, const TFixed& price,
                                TDateTime settleDate, const QString& settleCode,
                                TValueCalculationRule rule);
  // The price on the security's minimum-step grid whose value for `lots` does not exceed
  // `value` by more than 0.005: from one step above the estimate down, step by step, never
  // below one step. 0 for no lots, and under vcrExcludePrice (the price makes no value). A
  // step that is 0 at the security's decimals gives the estimate at those decimals.
  static TFixed ValueToPrice(TRvsRecord* secRow, const TFixed& value, int64_t lots,
                             TDateTime settleDate, const QString& settleCode,
                             TValueCalculationRule rule);
  // The largest lot count above 0 whose value at `price` does not exceed `value` by more
  // than 0.005, searched down from one above the estimate; 0 when none.
  static int64_t ValueToQuantity(TRvsRecord* secRow, const TFixed& value, const TFixed& price,
                                 TDateTime settleDate, const QString& settleCode,
                                 TValueCalculationRule rule);

 private:
  void FindSpecialTables();
  void SetMarketOptions();
  TTarvoMessage* CreateTableBasedOn(const TXmlNode& node, const QString& name,
                                    const QString& baseName);
  // The catalogue pass: created tables, the checks of the main store, modified tables and
  // transactions.
  void ApplyCatalogue(const QString& rootName, bool mainStore);
  void CreateEnumTables(TRvsStore* store);
  void CreateTableColumns(TTarvoMessage* message, TRvsTable* table);
  void CreateAddedColumns(TTarvoMessage* message, TRvsTable* table);
  uint32_t BoardRecordOrderMethods(TRvsRecord* board, int index) const;
  // The board record of a record of the board table, or of a record naming its board in
  // "SECBOARD" (through the column's lookup when it is bound to the board table).
  TRvsRecord* BoardRecordOf(TRvsRecord* record) const;
  TRvsRecord* BoardRecordOf(const QString& board) const;
  // The record counts for the user: its "SYS_USERSTATUS" is true (every record without it).
  static bool BoardCounts(TRvsRecord* board);
  // The securities part of RowDecoded.
  void SecurityDecoded(TTarvoMessage* message, TRvsRecord* record);

  // The data-tables LockTable froze, in the order they were frozen.
  std::vector<TRvsTable*> fLockedTables;
};
