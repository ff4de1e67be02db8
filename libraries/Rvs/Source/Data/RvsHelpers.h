#pragma once
// Table helpers bound to a table and its columns by name, and typed readers of records.
//
// A helper class declares its table names and its column members in a registration table,
// filled by its constructor before it calls Bind: writable properties first, then fields;
// each entry names one or several names separated by "," or ";", the first that exists
// winning; an optional entry that finds nothing stays unbound, a required one raises
// NameNotFound ("TABLE.NAMES"). A member already set before Bind is left as it is.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QChar>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TRvsColumn;
class TRvsRecord;
class TRvsStore;
class TRvsTable;

enum TRvsTableAttributeOption : uint8_t { taOptional };
enum TRvsColumnAttributeOption : uint8_t { caOptional };

struct RvsTableAttribute {
  QString Name;
  bool Optional = false;
};

struct RvsColumnAttribute {
  QString Name;
  bool Optional = false;
};

// The address of a column member of a helper.
using TRvsColumnReference = TRvsColumn**;

class TBaseTableHelper {
 public:
  TBaseTableHelper(TRvsStore* aStore, TRvsTable* aTable) : fStore(aStore), fTable(aTable) {}
  virtual ~TBaseTableHelper() = default;
  TBaseTableHelper(const TBaseTableHelper&) = delete;
  TBaseTableHelper& operator=(const TBaseTableHelper&) = delete;

  TRvsStore* Store() const { return fStore; }
  TRvsTable* Table() const { return fTable; }
  virtual void Bind() = 0;
  // Freezes the table's controls; with `doClear` also empties it (unfreezing again when
  // that fails).
  virtual void BeginUpdate(bool doClear);
  virtual void EndUpdate();
  bool IsEmpty() const;

 protected:
  TRvsStore* fStore;
  TRvsTable* fTable;
};

class TNamedTableHelper : public TBaseTableHelper {
 public:
  // `aTable` null lets Bind find the table by the registered names.
  TNamedTableHelper(TRvsStore* aStore, TRvsTable* aTable, bool aOptional)
      : TBaseTableHelper(aStore, aTable), fOptional(aOptional) {}

  void Bind() override;
  bool Exists() const { return fTable != nullptr; }
  // Raises NameNotFound with the class name when no table is bound.
  void Need() const;
  // Also raises for each listed member that stayed unbound.
  void Need(std::initializer_list<TRvsColumnReference> columns) const;

  virtual bool IsTableOptional(const RvsTableAttribute* attribute) const;
  virtual bool IsColumnOptional(const RvsColumnAttribute& attribute) const {
    return attribute.Optional;
  }

 protected:
  // The registration table.
  void TableNames(const QString& className, const QString& names, bool optional = false);
  void Field(TRvsColumnReference field, const QString& names, bool optional = false);
  void Property(std::function<TRvsColumn*()> getter, std::function<void(TRvsColumn*)> setter,
                const QString& names, bool optional = false);

  bool fOptional;

 private:
  struct TMember {
    RvsColumnAttribute Attribute;
    TRvsColumnReference Field = nullptr;
    std::function<TRvsColumn*()> Getter;
    std::function<void(TRvsColumn*)> Setter;
  };
  TRvsColumn* Resolve(const TMember& member) const;

  QString fClassName;
  std::vector<RvsTableAttribute> fTableAttributes;
  std::vector<TMember> fProperties;
  std::vector<TMember> fFields;
};

// Typed reading of a record's cells.
class TRvsRecordHelper {
 public:
  explicit TRvsRecordHelper(TRvsRecord* row) : fRow(row) {}

  QChar AsChar(TRvsColumn* column) const;
  QChar AsChar(const QString& name) const;
  // An unknown name gives the fallback.
  QChar AsChar(const QString& name, QChar fallback) const;
  bool AsBoolean(TRvsColumn* column, bool fallback = false) const;
  bool AsBoolean(const QString& name, bool fallback = false) const;
  TDateTime AsDate(TRvsColumn* column) const;
  TDateTime AsDate(const QString& name) const;
  TDateTime AsTime(TRvsColumn* column) const;
  TDateTime AsTime(const QString& name) const;
  double AsDouble(TRvsColumn* column, double fallback = 0.0) const;
  double AsDouble(const QString& name, double fallback = 0.0) const;
  int32_t AsInteger(TRvsColumn* column, int32_t fallback = 0) const;
  int32_t AsInteger(const QString& name, int32_t fallback = 0) const;
  int64_t AsInt64(TRvsColumn* column, int64_t fallback = 0) const;
  int64_t AsInt64(const QString& name, int64_t fallback = 0) const;
  TFixed AsFixed(TRvsColumn* column, TFixed fallback = TFixed()) const;
  TFixed AsFixed(const QString& name, TFixed fallback = TFixed()) const;
  QString AsString(TRvsColumn* column) const;
  QString AsString(const QString& name) const;
  Variant Lookup(TRvsColumn* column) const;
  Variant Lookup(const QString& name) const;
  Variant Lookup(TRvsColumn* column, TRvsColumn* target) const;
  Variant Lookup(const QString& name, TRvsColumn* target) const;

 private:
  TRvsColumn* Column(const QString& name) const;
  // The cell's value as a variant of an accepted numeric type, or Empty.
  Variant Numeric(TRvsColumn* column) const;
  TRvsRecord* fRow;
};

class TRvsColumnHelper {
 public:
  explicit TRvsColumnHelper(TRvsColumn* column) : fColumn(column) {}
  // For a foreign-key column whose master table has a column named `field`: that column of
  // the master record with the key `value`; otherwise `value`.
  Variant LookupValue(const Variant& value, const QString& field) const;

 private:
  TRvsColumn* fColumn;
};
