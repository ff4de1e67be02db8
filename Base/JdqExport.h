#pragma once
// Exporters in the text and dBase layouts of the older Jdq terminal. The layout of a table
// (its output fields, their dBase names, types, sizes and what each holds) comes from
// "compatibility.xml" beside the executable: a field either names a column of the table,
// written as the plain exporters write it, or holds a formula over the record's columns.
//
// Formulas run through the expression language, whose functions reach no file, process or
// network, so a layout file cannot make an export do more than compute values.
//
// Layout file:
//   <... document element ...>
//     <Types><Type Version="" Name="N" Length="10" Decimals="2"/>...</Types>
//     <Tables><Table Name="" Version="" Count="3" Fields="list"/>...</Tables>
//     <Fields Name="list"><Field Name="" Type="C" Expression="" Length="" Decimals=""/>...
//     </Fields>

#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TRvsProvider;
class TRvsRecord;
class TRvsView;

// One output field.
struct TJDQFieldMapping {
  // The dBase field name: up to 11 bytes, Windows-1251.
  QByteArray FieldName;
  // The dBase type letter ("C", "N", "D", "L" ...), 0 when none.
  char FieldType = 0;
  uint8_t FieldLen = 0;
  uint8_t Decimals = 0;
  // A column name or a formula.
  QString Expression;
};

// One table layout.
struct TJDQTableMapping {
  QString ActionName;
  QString Version;
  int32_t FieldCount = 0;
  std::vector<TJDQFieldMapping> FieldMap;
};
using PJDQTableMapping = const TJDQTableMapping*;

// The default size of a type letter in one layout version.
struct TJDQTypeDefault {
  QString Version;
  char TypeName = 0;
  uint8_t Length = 0;
  uint8_t Decimals = 0;
};

// The path of the layout file: "compatibility.xml" in the folder of the executable unless
// set otherwise (an empty path returns to that).
QString CompatibilityFileName();
void SetCompatibilityFileName(const QString& path);

// The layout of a table name and version, loaded afresh; null when either text is empty or
// the file holds no valid layout for them. The result stays valid until the next lookup.
PJDQTableMapping FindCompatibilityTable(const QString& name, const QString& version);
// The distinct "Version" attributes of the file's layouts, sorted; empty without a file.
void LoadCompatibilityVersions(TStringList& list);
// `version` when the file lists it or lists none; else the last listed version.
QString CheckCompatibilityVersion(const QString& version);

// The export columns and compiled formulas of a layout over a view's table.
class TJDQExportHelper {
 public:
  TJDQExportHelper(TRvsView* view, PJDQTableMapping mapping);
  ~TJDQExportHelper();

  PJDQTableMapping TableMap() const { return fTableMap; }
  // Fills `fields` with one entry per layout field: its column, or null for a formula. A
  // formula that does not compile raises the parser's error.
  void SetupColumns(TRvsExportColumns& fields, const FormatSettings& settings);
  // Hands the record to every formula (null: none).
  void Position(TRvsRecord* row);
  // The value of the formula of field `index`; Empty when the field has none.
  Variant Evaluate(int index);

 private:
  TRvsView* fView;
  PJDQTableMapping fTableMap;
  std::vector<ExpressionEvaluatorPtr> fFormulas;
  InterfacePtr<TRvsProvider> fProvider;
};

class TJDQTextExporter : public TRvsTextExporter {
 public:
  ~TJDQTextExporter() override;
  static std::unique_ptr<TJDQTextExporter> Create(TRvsView* view, PJDQTableMapping mapping);

 protected:
  TJDQTextExporter(TRvsView* view, PJDQTableMapping mapping);

  void SetupColumns(const TStringList* fields, const TStringList* exclude) override;
  void Initialize() override;
  void BeginRecord(int row) override;
  void EndRecord(int row) override;
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;

  std::unique_ptr<TJDQExportHelper> fHelper;
};

class TJDQDBaseExporter : public TRvsDBaseExporter {
 public:
  ~TJDQDBaseExporter() override;
  static std::unique_ptr<TJDQDBaseExporter> Create(TRvsView* view, PJDQTableMapping mapping);

 protected:
  TJDQDBaseExporter(TRvsView* view, PJDQTableMapping mapping);

  void SetupColumns(const TStringList* fields, const TStringList* exclude) override;
  void Initialize() override;
  void BeginRecord(int row) override;
  void EndRecord(int row) override;
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;
  int GetFormatKind() const override { return 4; }
  void BuildFields() override;

  std::unique_ptr<TJDQExportHelper> fHelper;
};
