#pragma once
// Columns and column lists of the data-table engine.
//
// A column describes one field of a table. Every property change that affects the table is
// announced to the owner as acPrepareUpdate before and acConfirmUpdate after it, with Index 1
// when the change is structural (it changes the record layout or how cells are read).

#include "libraries/Rvs/Source/Data/RvsDictionary.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct FormatSettings;
class TRvsColumn;
class TRvsCustomTable;
class TRvsRecord;
class TRvsTableColumnList;

// The user's number and date formats, taken from the locale once, in which columns format
// their values.
const FormatSettings& EngineFormatSettings();

// A cell formatter of a column (registered formatters are built on it).
class IRvsFormat : public virtual IInterface {
 public:
  virtual QString FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) = 0;
};

// A column's renderer or formatter that also gives a cell's hint text: the grid shows it as
// the cell's tooltip.
class IHintProvider : public virtual IInterface {
 public:
  // Empty for none.
  virtual QString GetHint(TRvsColumn* column, TRvsRecord* row) = 0;
};

// Computes a column's value for a record.
using TRvsGetValueEvent = std::function<void(TRvsColumn* column, TRvsRecord* row, Variant& value)>;
// Finds the record of a reference column's master table that a key value selects, or null.
using TRvsLookupResolver = std::function<TRvsRecord*(const Variant& key)>;

class TRvsColumn : public TRvsName {
 public:
  // No owner yet: attributes {caAllowNull}, then the type's defaults.
  TRvsColumn(const QString& aName, TRvsDataType aDataType);
  ~TRvsColumn() override;

  // The table whose column list holds the column, or null.
  TRvsCustomTable* Table() const { return fTable; }

  TRvsDataType DataType() const { return fDataType; }
  // Applies a type: drops caAutoInc off the integer types, sets Precision, Decimals and
  // Length to the type's defaults and recomputes the size. Structural.
  void SetDataType(TRvsDataType value);

  TRvsAttributes Attributes() const { return fAttributes; }
  void SetAttributes(TRvsAttributes value);
  bool AllowNull() const { return fAttributes.Contains(caAllowNull); }
  void SetAllowNull(bool value);
  bool ReadOnly() const { return fAttributes.Contains(caReadOnly); }
  void SetReadOnly(bool value) { SetAttribute(caReadOnly, value); }
  bool AutoIncrement() const { return fAttributes.Contains(caAutoInc); }
  void SetAutoIncrement(bool value) { SetAttribute(caAutoInc, value); }
  bool Calculated() const { return fAttributes.Contains(caCalculated); }
  void SetCalculated(bool value) { SetAttribute(caCalculated, value); }
  bool CaseSensitive() const { return !fAttributes.Contains(caCaseless); }
  void SetCaseSensitive(bool value) { SetAttribute(caCaseless, !value); }
  bool DelayedCalc() const { return fAttributes.Contains(caDelayedCalc); }
  void SetDelayedCalc(bool value) { SetAttribute(caDelayedCalc, value); }
  bool VirtualKey() const { return fAttributes.Contains(caVirtualKey); }
  void SetVirtualKey(bool value);
  bool LazyLookup() const { return fAttributes.Contains(caLazyLookup); }
  void SetLazyLookup(bool value);

  int AutoIncSeed() const { return fAutoIncSeed; }
  int AutoIncStep() const { return fAutoIncStep; }

  const InterfacePtr<IRvsCustomData>& CustomData() const { return fCustomData; }
  // Only for dtCustom columns; others raise DataTypeUnsupported.
  void SetCustomData(const InterfacePtr<IRvsCustomData>& value);

  int DataOffset() const { return fDataOffset; }
  int DataSize() const { return fDataSize; }
  // Bytes the column takes in a record: 0 when it is calculated and not stored; 2 or 8 for a
  // reference (short lookup or row link); 0 for a virtual key that is also a lookup key.
  int ActualSize() const;
  uint32_t NullMask() const { return fNullMask; }
  int NullOffset() const { return fNullOffset; }

  int Decimals() const { return fDecimals; }
  void SetDecimals(int value);
  int Precision() const { return fPrecision; }
  void SetPrecision(int value);
  int Length() const { return fLength; }
  // A structural change for the string types; stored without notice for the others.
  void SetLength(int value);

  const Variant& DefaultValue() const { return fDefaultValue; }
  void SetDefaultValue(const Variant& value);

  const QString& Description() const { return fDescription; }
  void SetDescription(const QString& value);
  const QString& Dictionary() const { return fDictionary; }
  void SetDictionary(const QString& value);
  // The name while no label is set.
  const QString& DisplayLabel() const { return fDisplayLabel.isEmpty() ? fName : fDisplayLabel; }
  void SetDisplayLabel(const QString& value);
  const QString& DisplayMask() const { return fDisplayMask; }
  // Stored without the characters at or below the blank at both ends.
  void SetDisplayMask(const QString& value);
  // Length, or 50 below 1, and at most 50; see DataTypeDisplayWidth.
  int DisplayWidth() const { return DataTypeDisplayWidth(fDataType, fLength, fPrecision); }

  const QString& Expression() const { return fExpression; }
  // Setting an expression or a handler makes the column calculated (and not read-only);
  // clearing both makes it plain again. Structural.
  void SetExpression(const QString& value);
  TRvsColumn* ExpressionOrig() const { return fExpressionOrig; }
  void SetExpressionOrig(TRvsColumn* value) { fExpressionOrig = value; }
  const TRvsGetValueEvent& OnGetValue() const { return fOnGetValue; }
  void SetOnGetValue(TRvsGetValueEvent value);

  const InterfacePtr<IRvsFormat>& Formatter() const { return fFormatter; }
  void SetFormatter(const InterfacePtr<IRvsFormat>& value) { fFormatter = value; }
  const InterfacePtr<IInterface>& Renderer() const { return fRenderer; }
  void SetRenderer(const InterfacePtr<IInterface>& value) { fRenderer = value; }

  int Index() const { return fIndex; }
  void SetIndex(int value) { fIndex = value; }
  int IndexOrig() const { return fIndexOrig; }
  void SetIndexOrig(int value) { fIndexOrig = value; }

  TRvsOccurences Occurences() const { return fOccurences; }
  bool IsPrimaryKey() const;
  bool IsForeignKey() const { return fOccurences.Contains(coForeignKey); }
  bool IsLookupKey() const { return fOccurences.Contains(coLookupKey); }
  bool IsReference() const { return fOccurences.Contains(coReference); }

  TRvsVisibility Visibility() const { return fVisibility; }
  void SetVisibility(TRvsVisibility value);
  // viRegular columns are visible, viNothing ones are not, viSpecial ones while the
  // table's store shows special columns.
  bool Visible() const;

  TRvsCustomTable* MasterTable() const { return fMasterTable; }
  TRvsItem* MasterIndex() const { return fMasterIndex; }
  TRvsColumn* MasterField() const { return fMasterField; }
  TRvsColumn* SourceField() const { return fSourceField; }
  TRvsColumn* TargetField() const { return fTargetField; }
  // Links a lookup column (set by the lookup set-up of the table).
  void SetLookupFields(TRvsColumn* source, TRvsColumn* target);
  // Makes this column the reference column of a lookup: `key` (a column of the same table)
  // becomes its lookup key (coLookupKey, TargetField this column) and this column a reference
  // (coReference) to the master table's record that `resolver` finds for the key's value,
  // showing that record's `result`. `masterIndex` is the master view the key is searched in
  // when one is known, `lookupField` the master column the key matches. Structural for both.
  void SetupReference(TRvsColumn* key, TRvsCustomTable* master, TRvsItem* masterIndex,
                      TRvsColumn* lookupField, TRvsColumn* result, TRvsLookupResolver resolver);
  // The master record that a reference column's key selects in the record `row`: through the
  // resolver of the lookup set-up, else by the row link its cell holds; null when the key is
  // null or selects nothing.
  TRvsRecord* ResolveReference(TRvsRecord* row) const;
  const TRvsLookupResolver& Resolver() const { return fResolver; }
  // The master table went: the column forgets it and every column of it (a reference then
  // reads as a broken lookup, a foreign key as a plain column).
  void DropMasterLink();

  const QString& LookupFilter() const { return fLookupFilter; }
  // A non-empty filter must compile as an expression over the master table's columns (the
  // parser's error goes on and nothing is stored).
  void SetLookupFilter(const QString& value);
  int LookupHint() const { return fLookupHint; }
  void SetLookupHint(int value) { fLookupHint = value; }

  // The string dictionary of a dtPooledString column, found by Dictionary (the column's own
  // name when empty) in the table's string manager on first use.
  TRvsDictionary* Vocabulary();

  // Makes the column a foreign key to a column of another table of the same store.
  void ForeignKey(const QString& masterTable, const QString& masterField);
  // For a lookup key with a target, the value the key selects in the master table;
  // otherwise `value`.
  Variant LookupValue(const Variant& value) const;
  // The display text of a value of this column in the record `source`.
  QString FormatValue(const Variant& value, TRvsRecord* source) const;

  // The compiled expression of a calculated column over its table's columns, or null.
  ExpressionEvaluatorPtr Evaluator();

 protected:
  void Changing(bool structural) { Notify(acPrepareUpdate, nullptr, structural ? 1 : 0); }
  void Changed(bool structural) { Notify(acConfirmUpdate, nullptr, structural ? 1 : 0); }
  void SetAttribute(TRvsAttribute attribute, bool value);
  void UpdateCalculated();
  void UpdateOccurences();

 private:
  friend class TRvsTableColumnList;
  void ApplyDataType(TRvsDataType value);
  int ComputeSize() const { return DataTypeSize(fDataType, fLength); }

  TRvsAttributes fAttributes{caAllowNull};
  int fAutoIncSeed = -1;
  int fAutoIncStep = 1;
  InterfacePtr<IRvsCustomData> fCustomData;
  int fDataOffset = -1;
  int fDataSize = 0;
  TRvsDataType fDataType = dtUnknown;
  int fDecimals = -1;
  Variant fDefaultValue;
  QString fDescription;
  QString fDictionary;
  QString fDisplayLabel;
  QString fDisplayMask;
  ExpressionEvaluatorPtr fEvaluator;
  QString fExpression;
  TRvsColumn* fExpressionOrig = nullptr;
  InterfacePtr<IRvsFormat> fFormatter;
  InterfacePtr<IInterface> fRenderer;
  int fIndex = 0;
  int fIndexOrig = 0;
  int fLength = 0;
  uint32_t fNullMask = 0;
  int fNullOffset = 0;
  TRvsOccurences fOccurences;
  int fPrecision = 0;
  TRvsCustomTable* fMasterTable = nullptr;
  TRvsItem* fMasterIndex = nullptr;
  TRvsColumn* fMasterField = nullptr;
  TRvsColumn* fSourceField = nullptr;
  TRvsColumn* fTargetField = nullptr;
  TRvsVisibility fVisibility = viRegular;
  TRvsGetValueEvent fOnGetValue;
  TRvsDictionary* fVocabulary = nullptr;
  TRvsCustomTable* fTable = nullptr;
  QString fLookupFilter;
  int fLookupHint = -1;
  TRvsLookupResolver fResolver;
};

class TRvsColumnList : public TRvsNameList {
 public:
  TRvsColumnList(TRvsItem* aOwner, bool aOwnsObjects) : TRvsNameList(aOwner, aOwnsObjects) {}

  TRvsColumn* Items(int index) const { return static_cast<TRvsColumn*>(GetItem(index)); }
  TRvsColumn* operator[](const QString& name) const { return GetName(name); }
  TRvsColumn* FindColumn(const QString& name) const { return static_cast<TRvsColumn*>(Find(name)); }
  // Raises NameNotFound.
  TRvsColumn* GetName(const QString& name) const {
    return static_cast<TRvsColumn*>(ItemByName(name));
  }
};

// Makes a column list readable to the expression language: variables are the columns'
// values in the current record (Null while there is none). Holds neither list nor record.
class TRvsProvider : public IExpressionProvider {
 public:
  explicit TRvsProvider(const TRvsColumnList* columns) : fColumns(columns) {}

  bool Contains(const QString& name, int& index) override;
  Variant Evaluate(int index) override;
  void SetContext(void* context) override { fPosition = static_cast<TRvsRecord*>(context); }
  TRvsRecord* Position() const { return fPosition; }
  void SetPosition(TRvsRecord* value) { fPosition = value; }

 private:
  const TRvsColumnList* fColumns;
  TRvsRecord* fPosition = nullptr;
};

// The columns of a table, with the record layout they make: the null-flag words first (one
// bit per stored column, a set bit meaning the column holds a value), then the cells in column
// order at rising offsets, unaligned.
class TRvsTableColumnList : public TRvsColumnList {
 public:
  explicit TRvsTableColumnList(TRvsCustomTable* aTable);
  ~TRvsTableColumnList() override;

  TRvsCustomTable* Table() const { return fTable; }

  // Sets the column's Index and IndexOrig to the count and inserts it, announced.
  void Add(TRvsColumn* column);
  // Creates and adds a column; frees it again when adding raises.
  TRvsColumn* Add(const QString& name, TRvsDataType dataType);
  // A foreign-key column: the type of the master column, then ForeignKey.
  TRvsColumn* Add(const QString& name, const QString& masterTable, const QString& masterField);
  // A lookup column: `name` shows, for the key in `sourceField`, the `resultField` of the
  // record of `lookupTable` whose `lookupField` holds that key. The set-up is the table's
  // (TRvsCustomTable::AddLookupColumn; a table outside a store has none).
  TRvsColumn* Add(const QString& name, const QString& lookupTable, const QString& sourceField,
                  const QString& lookupField, const QString& resultField);

  // By the sorted name index.
  TRvsName* Find(const QString& name) const override;
  int IndexOfName(const QString& name) const override;

  int NullOffset() const { return fNullOffset; }
  int NullBytes() const { return fNullBytes; }
  int RecordSize() const { return fRecordSize; }
  TRvsOccurences Occurences() const { return fOccurences; }
  const InterfacePtr<TRvsProvider>& Provider() const { return fProvider; }
  // The stored columns whose cells hold counted references, in column order.
  const std::vector<TRvsColumn*>& ReferenceColumns() const { return fReferenceColumns; }

  // Computes offsets, null flags and the record size again.
  void UpdateLayout();

  void DispatchEvent(const TNotification& event) override;

 private:
  void RebuildNames() const;
  // Raises CannotRestructure while the table has records.
  void CheckRestructure() const;

  mutable TRvsStringList fNames;
  mutable bool fNamesValid = false;
  int fNullOffset = 0;
  int fNullBytes = 0;
  TRvsOccurences fOccurences;
  InterfacePtr<TRvsProvider> fProvider;
  int fRecordSize = 0;
  TRvsCustomTable* fTable;
  std::vector<TRvsColumn*> fReferenceColumns;
};
