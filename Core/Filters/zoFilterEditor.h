#pragma once
// The rules of a filter value editor, without widgets: the relations an editor offers and
// their texts, the binding to column, table and parameter, the condition text, the choice of
// the editor for a column (a class registered for "table.column", else a lookup for foreign
// keys and lookup custom data, else by data type) and the one pending condition that the
// column filter hands to the filter builder. The frames that show an editor only forward
// their inputs to these classes.
//
// GUI thread only; the registry and the pending condition are process-wide.

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

class TRvsColumn;
class TRvsCustomTable;
class TRvsFilter;

using TRvsRelationSet = TRvsSet<TRvsRelation, uint16_t>;

// Form messages between an editor and its host: the editor asks to be removed (posted to its
// owner, which frees it), the condition or the editor's height changed (sent to the form).
constexpr int kFilterEditorRemoveMessage = 2022;
constexpr int kFilterEditorChangedMessage = 2023;

// The relation's text in section "FilterEditor" ("Operator" and the name without "pr"),
// else its built-in text.
QString FilterRelationText(TRvsRelation relation);
// The lowest relation of a non-empty set (prEQ for an empty one).
TRvsRelation FirstRelation(TRvsRelationSet relations);
// "Unknown", "Boolean", "Short (Int8)" ... "CustomData"; "" off the table.
QString FilterDataTypeName(TRvsDataType type);
inline bool IsNullRelation(TRvsRelation relation) {
  return relation == prEN || relation == prNN;
}

// What the custom data of a column can tell filters besides formatting: whether its values
// come from a source table, and the data type they are compared as. Custom data that does
// not implement it is no lookup and has no filterable type.
class IRvsLookupCustomData : public virtual IInterface {
 public:
  virtual bool IsLookup() = 0;
  virtual TRvsDataType ValueDataType() = 0;
  // The source table with its key and display columns; false when there is none.
  virtual bool LookupSource(TRvsCustomTable*& table, TRvsColumn*& keyField,
                            TRvsColumn*& showField) = 0;
};

// The editors built in; a registered class is a name the widget layer resolves.
enum TFilterEditorKind : uint8_t {
  fekRegistered,
  fekString,
  fekNumber,
  fekDateTime,
  fekBoolean,
  fekLookup,
};

struct TFilterEditorChoice {
  TFilterEditorKind Kind = fekString;
  QString RegisteredClass; // with fekRegistered
};

class TFilterEditorRegistry {
 public:
  // "table.column"; keys compare case-sensitively.
  static QString ColumnKey(const TRvsColumn* column);
  // Replaces an earlier registration; false (nothing done) without column or class.
  static bool Register(const TRvsColumn* column, const QString& editorClass);
  static void Unregister(const TRvsColumn* column);
  // Empty when none is registered.
  static QString Find(const TRvsColumn* column);
  // Drops every registration (program end).
  static void Clear();

  // The editor for the column; raises Exception "Cannot filter field "%s" of type %s" when
  // none fits.
  static TFilterEditorChoice Choose(const TRvsColumn* column);
  // The data type the editor is chosen by: the custom data's when the column has custom data.
  static TRvsDataType FilterDataType(const TRvsColumn* column);
  static bool IsLookupColumn(const TRvsColumn* column);
};

// The one condition carried from the column filter to the filter builder.
class TPendingFilterParam {
 public:
  // Keeps a copy; null drops the kept one.
  static void Store(const TRvsParam* param);
  // Copies a kept condition into the filter's parameter of that name (made when missing)
  // and drops it; false when none was kept.
  static bool Restore(TRvsFilter* filter);
  static bool Pending();
};

// Holds an editor's setup lock for a scope, so that a failing setup leaves it unlocked.
class TFilterEditorLock {
 public:
  explicit TFilterEditorLock(bool& locked) : fLocked(locked) { fLocked = true; }
  ~TFilterEditorLock() { fLocked = false; }
  TFilterEditorLock(const TFilterEditorLock&) = delete;
  TFilterEditorLock& operator=(const TFilterEditorLock&) = delete;

 private:
  bool& fLocked;
};

// The state every editor shares. A subclass offers its relations, writes its inputs into the
// parameter and says whether they make a valid condition.
class TFilterEditorModel {
 public:
  TFilterEditorModel(TRvsColumn* field, TRvsCustomTable* table);
  virtual ~TFilterEditorModel() = default;
  TFilterEditorModel(const TFilterEditorModel&) = delete;
  TFilterEditorModel& operator=(const TFilterEditorModel&) = delete;

  TRvsColumn* Field() const { return fField; }
  TRvsCustomTable* Table() const { return fTable; }
  TRvsParam* Param() const { return fParam; }
  // Binds when table, parameter and field are set and the table holds the field.
  void SetParam(TRvsParam* param);
  bool Bound() const { return fBound; }
  bool Alone() const { return fAlone; }
  void SetAlone(bool value) { fAlone = value; }
  const Variant& Default() const { return fDefault; }
  void SetDefault(const Variant& value) { fDefault = value; }

  TRvsRelation Relation() const { return fRelation; }
  // A relation the editor does not offer becomes the lowest one it does. True on a change.
  bool SetRelation(TRvsRelation relation);
  // Alone with "between": the editor is one band taller.
  bool Enlarged() const { return fAlone && fRelation == prBW; }

  virtual TRvsRelationSet GetRelations() const;
  virtual QString GetValueText() const = 0;
  // Enables the parameter and takes its relation; subclasses then fill their inputs.
  virtual void Setup();
  // Clears the parameter and writes the relation; subclasses add the values. Only bound.
  virtual void UpdateParam();
  virtual bool Valid() const { return IsNullRelation(fRelation); }
  virtual QString GetOperatorText() const;
  // The relation text, then the value text or "<?>"; the relation alone for the null ones.
  virtual QString ConditionText() const;

 protected:
  TRvsColumn* fField;
  TRvsCustomTable* fTable;
  TRvsParam* fParam = nullptr;
  bool fBound = false;
  bool fAlone = false;
  TRvsRelation fRelation = prEQ;
  Variant fDefault;
};
