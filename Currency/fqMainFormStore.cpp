// The currency main window's shaping of a new session's store and of the order methods'
// parameters: the buy/sell enumeration's information column, the order book's yield and the
// owner of "withdraw by condition".
#include "Currency/fqMainForm.h"

#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <vector>

namespace {

// A string column's width is part of its table's record layout, which cannot change while
// the table holds rows: the rows are taken out, the column widened and the rows put back
// (the enumeration tables are filled when the store is made, before any other table links
// to their rows).
void WidenColumn(TRvsTable* table, TRvsColumn* column, int length) {
  TRvsTableColumnList* columns = table->Columns();
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < table->Records()->Count(); ++r) {
    auto* row = static_cast<TRvsRecord*>(table->Records()->GetItem(r));
    // Calculated and lookup columns stay empty: their values follow from the others.
    std::vector<Variant> values(size_t(columns->Count()));
    for (int c = 0; c < columns->Count(); ++c) {
      TRvsColumn* each = columns->Items(c);
      if (!each->Calculated() && !each->IsReference())
        values[size_t(c)] = row->GetDataC(each);
    }
    rows.push_back(std::move(values));
  }
  table->Clear();
  column->SetLength(length);
  for (const std::vector<Variant>& values : rows)
    table->Insert(values);
}

} // namespace

void TfmMain::ShapeSessionColumns() {
  TRvsStore* store = MainStore();
  if (!store)
    return;
  // The buy/sell texts carry their swap hints, "Buy (Sell tomorrow)": three descriptions'
  // width holds a description, the hint and the brackets.
  if (TRvsTable* buySell = store->FindTable(QStringLiteral("ENUM_BUYSELL"))) {
    TRvsColumn* information = buySell->Columns()->FindColumn(QStringLiteral("INFORMATION"));
    TRvsColumn* description = buySell->Columns()->FindColumn(QStringLiteral("DESCRIPTION"));
    if (information && description) {
      const int width = 3 * description->Length() + 4;
      // Never narrowed: texts written at the larger width would no longer fit.
      if (information->Length() < width)
        WidenColumn(buySell, information, width);
      information->SetVisibility(viRegular);
    }
  }
  // Currencies trade by price: the order book's yield says nothing there.
  TTarvoIface* market = Ulso() ? Ulso()->Market() : nullptr;
  if (ServesCurrency() && market && market->OrderBookTable && market->OrderBookTable->RvsTable)
    if (TRvsColumn* yield =
            market->OrderBookTable->RvsTable->Columns()->FindColumn(QStringLiteral("YIELD")))
      yield->SetVisibility(viNothing);
}

void TfmMain::SetWithdrawByConditionOwner() {
  TRvsContextAction* action = FindContextAction(QStringLiteral("WdOrdersCondition"));
  TRvsParams* params = action ? action->Params() : nullptr;
  if (!params)
    return;
  // "%NAME" takes the value from the current row, "%%NAME" from the session's own values.
  const QString macro = IsAdministrator() ? QStringLiteral("%") : QStringLiteral("%%");
  struct TOwner {
    const char* Param;
    const char* Value;
  };
  static constexpr TOwner kOwners[] = {{"FIRMID", "FIRMID"}, {"TRADERID", "USERID"}};
  for (const TOwner& owner : kOwners)
    if (TRvsParam* param = params->Find(QLatin1String(owner.Param)))
      param->SetValue(Variant(macro + QLatin1String(owner.Value)));
}
