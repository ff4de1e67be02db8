#include "Core/zoBrowseQuotesFrame.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include "Core/zoQuotesCells.h"

namespace {

std::unique_ptr<TBaseChild> CreateQuotes(TMDIManager& manager) {
  return std::make_unique<TfrBrowseQuotes>(manager);
}

constexpr TVornColumnOptions kQuoteColumnOptions =
    ColumnOptionBit(vcoResizable) | ColumnOptionBit(vcoVisible);

QString Trimmed(const Variant& value) {
  return value.IsNull() ? QString() : VarToStr(value).trimmed();
}

} // namespace

const TBaseChildClass& TfrBrowseQuotes::ClassInfo() {
  static const TBaseChildClass info = [] {
    TBaseChildClass c = TfrBaseBrowse::ClassInfo();
    c.LayoutName = QStringLiteral("Quotes");
    c.Create = CreateQuotes;
    return c;
  }();
  return info;
}

TfrBrowseQuotes::TfrBrowseQuotes(TMDIManager& manager, QWidget* parent)
    : TfrBaseBrowse(manager, parent) {}

TfrBrowseQuotes::~TfrBrowseQuotes() {
  StopQuotes();
}

TQuotesMode TfrBrowseQuotes::DefaultModeOfTable(const QString& tableName) {
  const QString name = tableName.toUpper();
  if (name.contains(QStringLiteral("ORDERBOOK")))
    return qmClassic;
  if (name.contains(QStringLiteral("REPO")))
    return qmSimple;
  return qmAlternative;
}

void TfrBrowseQuotes::Display() {
  UpdateSecurityInfo(false);
  // The quotes table orders itself: the source order does not matter.
  if (IRvsBrowseContext* context = BrowseContext())
    context->SetOrder(QString());
  TfrBaseBrowse::Display();
  StartQuotes();
}

void TfrBrowseQuotes::StartQuotes() {
  StopQuotes();
  TRvsView* source = GetDataSet();
  IRvsBrowseContext* context = BrowseContext();
  if (source == nullptr || context == nullptr)
    return;
  const QString tableName =
      context->GetTable() != nullptr ? context->GetTable()->Name() : context->GetCode();
  fQuotes.SetSource(source);
  fQuotes.SetContextParams(context->GetParams());
  if (TRvsStore* store = context->GetStore())
    fQuotes.SetSecurities(store->FindTable(QStringLiteral("SECURITIES")));
  fQuotes.SetMode(DefaultModeOfTable(tableName));
  fQuotes.SetQuotesReady(false);
  fQuotes.CreateQuotesTable();
  UpdateSecurityInfo(true);
  if (fQuotes.Quotes() == nullptr)
    return;
  // The grid leaves the source view for the quotes table's.
  Grid->SetView(nullptr);
  BuildQuoteColumns();
  fQuotesView = fQuotes.Quotes()->DefaultView();
  fSourceLink = std::make_unique<TRvsViewHandler>();
  fSourceLink->OnHandle = [this](TRvsView* view, PRvsEvent event) {
    // Record events inside a change are followed by its status change: one rebuild each.
    if (event->Reason == evSourceChange || event->Reason == evStatusChange)
      ViewChange(view, event->Reason);
  };
  // Joining the view delivers evSourceChange, which builds the rows.
  fSourceLink->SetView(source);
  Grid->SetView(fQuotesView);
}

void TfrBrowseQuotes::StopQuotes() {
  fSourceLink.reset();
  if (Grid != nullptr && fQuotesView != nullptr && Grid->View() == fQuotesView)
    Grid->SetView(nullptr);
  fQuotesView = nullptr;
  if (fQuotes.Quotes() != nullptr)
    fQuotes.FreeQuotesTable();
  fQuotes.SetQuotesReady(false);
}

void TfrBrowseQuotes::BuildQuoteColumns() {
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  columns.Clear();
  TRvsTable* table = fQuotes.Quotes();
  for (int i = 0; i < table->Columns()->Count(); ++i) {
    TRvsColumn* column = table->Columns()->Items(i);
    if (!column->Visible())
      continue;
    TRvsGridColumn* gridColumn = columns.Add();
    gridColumn->SetMapping(column->Name());
    gridColumn->SetOptions(kQuoteColumnOptions);
  }
}

void TfrBrowseQuotes::ViewChange(TRvsView* view, int reason) {
  if (reason == evSourceChange || reason == evStatusChange) {
    if (view != nullptr && view->Active())
      RefreshQuotes();
    return;
  }
  if (fQuotes.Quotes() != nullptr)
    throw Exception(
        QStringLiteral("Unexpected call of TfrBrowseQuotes.ViewChange (reason = %1)").arg(reason));
}

void TfrBrowseQuotes::RefreshQuotes() {
  if (fQuotes.Quotes() == nullptr) {
    fQuotes.SetQuotesReady(false);
    return;
  }
  fQuotes.RebuildQuotes();
}

void TfrBrowseQuotes::UpdateQuotes(bool force) {
  if (force || !fQuotes.QuotesReady())
    RefreshQuotes();
}

void TfrBrowseQuotes::UpdateSecurityInfo(bool force) {
  if (fQuotes.Security() != nullptr && !force)
    return;
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetStore() == nullptr || context->GetParams() == nullptr)
    return;
  TRvsTable* securities = context->GetStore()->FindTable(QStringLiteral("SECURITIES"));
  if (securities == nullptr)
    return;
  const QString board = Trimmed(context->GetParams()->Get(QStringLiteral("SECBOARD")));
  const QString code = Trimmed(context->GetParams()->Get(QStringLiteral("SECCODE")));
  if (board.isEmpty() || code.isEmpty())
    return;
  for (int i = 0; i < securities->Records()->Count(); ++i) {
    TRvsRecord* row = securities->Records()->Records(i);
    if (Trimmed(row->GetDataN(QStringLiteral("SECBOARD"))) == board &&
        Trimmed(row->GetDataN(QStringLiteral("SECCODE"))) == code) {
      fQuotes.SetSecurity(row);
      return;
    }
  }
}

TRvsRecord* TfrBrowseQuotes::GetCurrent() const {
  if (fQuotes.Quotes() == nullptr || fQuotesView == nullptr)
    return TfrBaseBrowse::GetCurrent();
  const TCustomRvsGrid& grid = Grid->DataGrid();
  const TPoint cell = grid.Current();
  TRvsGridColumn* gridColumn = grid.ColumnByCell(cell.X);
  if (gridColumn == nullptr || cell.Y < 0 || cell.Y >= fQuotesView->Count())
    return nullptr;
  const TRvsColumn* column = fQuotes.Quotes()->Columns()->FindColumn(gridColumn->Mapping());
  const int index = CellQuoteIndex(fQuotes, column, cell.Y);
  // The central price of a classic row holding both sides is the quotes row itself.
  if (index == -2)
    return fQuotesView->Records()->GetItem(cell.Y);
  return QuoteSourceRecord(fQuotes, index);
}
