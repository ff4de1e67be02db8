/*
 * Gives a table a column whose value is fetched from a record of another table on every read.
 * BuildLookupColumn checks the names and types, adds the column and installs a getter that passes
 * the source column's value to a link object. The link finds the record through a view of the
 * lookup table and is also told when that table is destroyed, after which searches find nothing.
 * The getter and the reference's row finder share one holder, so the link stays registered with
 * the lookup table until both are gone.
 */
#include "libraries/Rvs/Source/Data/RvsLookups.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <memory>

namespace {

// Follows the lookup table and forgets it when it goes.
class TLookupLink : public IRvsSexton {
 public:
  // The lookup column's name and the text test are taken here, so later searches need no access to
  // the lookup column object.
  TLookupLink(TRvsTable* master, TRvsColumn* lookupField, TRvsColumn* resultField)
      : fMaster(master), fResultField(resultField), fLookupName(lookupField->Name()),
        fTextResult(IsStringType(resultField->DataType())) {}

  void TableDestroying(TRvsTable* table) override {
    if (table != fMaster)
      return;
    // With the table pointer cleared, later searches take the not-found path and the holder's
    // destructor no longer calls RemoveSexton on the table.
    fMaster = nullptr;
    fView = nullptr;
    // The columns that pointed into the lookup table forget it.
    if (fColumn)
      fColumn->DropMasterLink();
    // The source may have been a foreign key to some other table before the lookup column was
    // built; that link must survive.
    if (fSource && fSource->MasterTable() == table)
      fSource->DropMasterLink();
  }
  TRvsTable* Master() const { return fMaster; }
  void SetColumns(TRvsColumn* column, TRvsColumn* source) {
    fColumn = column;
    fSource = source;
  }

  // The record of the lookup table whose lookup column holds `key`, or null.
  TRvsRecord* FindRow(const Variant& key) {
    if (key.IsNull() || key.IsEmpty())
      return nullptr;
    TRvsView* view = fMaster ? ViewForKey() : nullptr;
    // The index stays -1 when there is no view or when Find raises, so the view is dereferenced
    // below only after a successful search.
    int index = -1;
    try {
      // A key that the lookup column cannot hold (too long, say) finds nothing.
      if (view)
        index = view->Find(std::vector<Variant>{key});
    } catch (const ERvsError&) {
    }
    return index < 0 ? nullptr : view->Records()->GetItem(index);
  }

  Variant Lookup(const Variant& key) {
    if (key.IsNull() || key.IsEmpty())
      return Null();
    if (TRvsRecord* row = FindRow(key))
      return row->GetDataC(fResultField);
    // Reached for an unknown key and also once the lookup table is gone. A null key has already
    // returned Null, so a text result tells "no key" from "key without a record".
    return fTextResult ? Variant(RvsErrorMessage("UnresolvedLookup")) : Null();
  }

  // The view the lookup column searches when that is the lookup table's primary view.
  TRvsView* KnownView() const {
    TRvsView* primary = fMaster ? fMaster->PrimaryView() : nullptr;
    return primary && KeyIsFirstOf(primary) ? primary : nullptr;
  }

 private:
  bool KeyIsFirstOf(const TRvsView* view) const {
    // Takes the text before the first comma, then before the first space: "CODE DESC,NAME" gives
    // "CODE".
    const QString first =
        view->OrderBy().section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0);
    return CompareRvsNames(first, fLookupName) == 0;
  }

  // Needs a live fMaster, which FindRow checks first. The primary view is examined again on each
  // call, so the link's own view is made only when the primary one does not serve.
  TRvsView* ViewForKey() {
    TRvsView* primary = fMaster->PrimaryView();
    if (primary && KeyIsFirstOf(primary))
      return primary;
    // The view made here may have been freed with the lookup table's views.
    if (!fView || fMaster->Views()->IndexOf(fView) < 0)
      fView = fMaster->Select(fLookupName);
    return fView;
  }

  TRvsTable* fMaster;
  TRvsColumn* fResultField;
  QString fLookupName;
  bool fTextResult;
  TRvsView* fView = nullptr;
  TRvsColumn* fColumn = nullptr;
  TRvsColumn* fSource = nullptr;
};

// Owned by the lookup column's value handler; leaves the lookup table's sextons with it.
struct TLookupHolder {
  InterfacePtr<TLookupLink> link;
  ~TLookupHolder() {
    // Master() is null once the lookup table has announced its destruction, and then there is no
    // list left to leave.
    if (TRvsTable* master = link->Master())
      master->RemoveSexton(link);
  }
};

} // namespace

TRvsColumn* BuildLookupColumn(TRvsTable* table, const QString& name, const QString& lookupTable,
                              const QString& sourceField, const QString& lookupField,
                              const QString& resultField) {
  auto* master = dynamic_cast<TRvsTable*>(table->FindMasterTable(lookupTable));
  if (!master)
    RvsErrorFmt("NameNotFound", lookupTable);
  TRvsColumn* source = table->Columns()->GetName(sourceField);
  TRvsColumn* key = master->Columns()->GetName(lookupField);
  TRvsColumn* result = master->Columns()->GetName(resultField);
  // All checks come before the column is added, so a bad name or type leaves the table's columns
  // as they were.
  if (!DataTypesMatch(source->DataType(), key->DataType()))
    RvsErrorFmt("DataTypeMismatch", table->Name(), source->Name(), master->Name(), key->Name());
  TRvsColumn* column = table->Columns()->Add(name, result->DataType());
  try {
    if (IsStringType(result->DataType()))
      column->SetLength(result->Length());
    column->SetPrecision(result->Precision());
    column->SetDecimals(result->Decimals());
    column->SetAttributes(TRvsAttributes{caAllowNull, caDontStore});
    auto holder = std::make_shared<TLookupHolder>();
    holder->link = MakeInterface<TLookupLink>(master, key, result);
    master->AppendSexton(holder->link);
    column->SetOnGetValue([holder, source](TRvsColumn*, TRvsRecord* row, Variant& value) {
      value = holder->link->Lookup(row->GetDataC(source));
    });
    column->SetupReference(source, master, holder->link->KnownView(), key, result,
                           [holder](const Variant& value) { return holder->link->FindRow(value); });
    // Done last, so if an earlier step raises, the link holds no pointer to the column that the
    // handler below removes.
    holder->link->SetColumns(column, source);
  } catch (...) {
    // The source must stop pointing at the new column before that column is removed; its own
    // SourceField is kept.
    if (source->TargetField() == column)
      source->SetLookupFields(source->SourceField(), nullptr);
    table->Columns()->Remove(column);
    throw;
  }
  // An existing foreign key is left alone, even where it names another table or column.
  if (!source->IsForeignKey())
    source->ForeignKey(lookupTable, lookupField);
  return column;
}

TRvsColumn* AddLookupColumn(TRvsTable* table, const QString& name, const QString& lookupTable,
                            const QString& sourceField, const QString& lookupField,
                            const QString& resultField) {
  return table->Columns()->Add(name, lookupTable, sourceField, lookupField, resultField);
}
