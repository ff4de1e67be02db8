/*
 * Specializes the quotes window for an order book. It registers its own window class on top of the
 * quotes class, reads the requested depth from the context's parameters and prepares the
 * parameters of a transaction from the row or quote under the cursor. FillParams edits the given
 * parameters first and then hands them to the quotes window.
 */
#include "Core/zoBrowseOrderbookFrame.h"

#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

namespace {

const QString kDepth = QStringLiteral("DEPTH");
const QString kForceFlag = QStringLiteral("FORCEFLAG");

std::unique_ptr<TBaseChild> CreateOrderbook(TMDIManager& manager) {
  return std::make_unique<TfrBrowseOrderbook>(manager);
}

} // namespace

const TBaseChildClass& TfrBrowseOrderbook::ClassInfo() {
  // Starts as a copy of the quotes class, so settings not named here are inherited. Parent must be
  // set again, as the copied value is the one the quotes class has for itself.
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass c = TfrBrowseQuotes::ClassInfo();
    c.LayoutName = QStringLiteral("Orderbook");
    c.Parent = &TfrBrowseQuotes::ClassInfo();
    c.Create = CreateOrderbook;
    return c;
  }();
  return kInfo;
}

TfrBrowseOrderbook::TfrBrowseOrderbook(TMDIManager& manager, QWidget* parent)
    : TfrBrowseQuotes(manager, parent) {}

int TfrBrowseOrderbook::GetDepth() const {
  IRvsBrowseContext* context = BrowseContext();
  TRvsParam* param = context != nullptr ? context->GetParams()->Find(kDepth) : nullptr;
  if (param == nullptr)
    return -1;
  bool ok = false;
  // toInt gives 0 for text that is not a number, so ok is needed to tell "abc", which becomes -1,
  // from a real "0".
  const int depth = VarToStr(param->Value()).trimmed().toInt(&ok);
  return ok ? depth : -1;
}

bool TfrBrowseOrderbook::AcceptSavedParam(const QString& name) {
  // Case is ignored, so a layout that saved "depth" is accepted too.
  return name.compare(kDepth, Qt::CaseInsensitive) == 0 ||
         name.compare(kForceFlag, Qt::CaseInsensitive) == 0;
}

bool TfrBrowseOrderbook::HasCustomParams() const {
  IRvsBrowseContext* context = BrowseContext();
  return context != nullptr && context->GetParams()->Find(kDepth) != nullptr;
}

void TfrBrowseOrderbook::FillParams(TRvsParams* params) {
  if (params == nullptr)
    return;
  TRvsRecord* current = GetCurrent();
  if (current == nullptr) {
    // An empty, filler or auction row, or a central price holding both sides: the price of
    // the row, copied as it stands so that it stays exact.
    const TQuotesTable& quotes = QuotesTable();
    TRvsParam* price = params->Find(QStringLiteral("PRICE"));
    const int row = Grid->DataGrid().Current().Y;
    TRvsTable* table = quotes.Quotes();
    // PRICE is only overwritten where the transaction already has it, and the row is checked
    // against the record count because it can be -1 or lie past the end.
    if (price != nullptr && table != nullptr && row >= 0 && row < table->Records()->Count()) {
      TRvsRecord* quote = table->Records()->Records(row);
      // The first price column wins; the second is read only when the first is absent or null in
      // this row.
      if (quotes.QuotesPrice() != nullptr && !quote->GetIsNullC(quotes.QuotesPrice()))
        price->SetValue(quote->GetDataC(quotes.QuotesPrice()));
      else if (quotes.QuotesPrice2() != nullptr && !quote->GetIsNullC(quotes.QuotesPrice2()))
        price->SetValue(quote->GetDataC(quotes.QuotesPrice2()));
    }
  } else {
    TRvsColumn* side = current->Table()->Columns()->FindColumn(QStringLiteral("BUYSELL"));
    // Both sides are trimmed, so "B " and "B" count as the same side.
    const bool joins =
        side != nullptr && VarToStr(current->GetDataC(side)).trimmed() ==
                               VarToStr(params->Get(QStringLiteral("BUYSELL"))).trimmed();
    // An order joining the quote, or a quote without a side: the user chooses the quantity.
    if (side == nullptr || joins) {
      params->Delete(QStringLiteral("QUANTITY"));
      params->Delete(QStringLiteral("ORDERVALUE"));
    }
  }
  // Comes last, so the quotes window receives the parameters with the price set and the quantities
  // removed.
  TfrBrowseQuotes::FillParams(params);
}
