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
  TLookupLink(TRvsTable* master, TRvsColumn* lookupField, TRvsColumn* resultField)
      : fMaster(master), fLookupField(lookupField), fResultField(resultField),
        fLookupName(lookupField->Name()), fTextResult(IsStringType(resultField->DataType())) {}

  void TableDestroying(TRvsTable* table) override {
    if (table == fMaster) {
      fMaster = nullptr;
      fView = nullptr;
    }
  }
  TRvsTable* Master() const { return fMaster; }

  Variant Lookup(const Variant& key) {
    if (key.IsNull() || key.IsEmpty())
      return Null();
    TRvsView* view = fMaster ? ViewForKey() : nullptr;
    int index = -1;
    try {
      // A key that the lookup column cannot hold (too long, say) finds nothing.
      if (view)
        index = view->Find(std::vector<Variant>{key});
    } catch (const ERvsError&) {
    }
    if (index < 0)
      return fTextResult ? Variant(RvsErrorMessage("UnresolvedLookup")) : Null();
    return view->Records()->GetItem(index)->GetDataC(fResultField);
  }

 private:
  bool KeyIsFirstOf(const TRvsView* view) const {
    const QString first =
        view->OrderBy().section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0);
    return CompareIdentifiers(first, fLookupName) == 0;
  }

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
  TRvsColumn* fLookupField;
  TRvsColumn* fResultField;
  QString fLookupName;
  bool fTextResult;
  TRvsView* fView = nullptr;
};

// Owned by the lookup column's value handler; leaves the lookup table's sextons with it.
struct TLookupHolder {
  InterfacePtr<TLookupLink> link;
  ~TLookupHolder() {
    if (TRvsTable* master = link->Master())
      master->RemoveSexton(link);
  }
};

} // namespace

TRvsColumn* AddLookupColumn(TRvsTable* table, const QString& name, const QString& lookupTable,
                            const QString& sourceField, const QString& lookupField,
                            const QString& resultField) {
  auto* master = dynamic_cast<TRvsTable*>(table->FindMasterTable(lookupTable));
  if (!master)
    RvsErrorFmt("NameNotFound", lookupTable);
  TRvsColumn* source = table->Columns()->GetName(sourceField);
  TRvsColumn* key = master->Columns()->GetName(lookupField);
  TRvsColumn* result = master->Columns()->GetName(resultField);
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
    column->SetLookupFields(source, result);
  } catch (...) {
    table->Columns()->Remove(column);
    throw;
  }
  if (!source->IsForeignKey())
    source->ForeignKey(lookupTable, lookupField);
  return column;
}
