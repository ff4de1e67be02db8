/*
 * Shows a source view of quotes through a derived quotes table. Display opens the source, then
 * StartQuotes creates the table, builds the grid's columns, links a handler to the source and
 * switches the grid to the quotes view. Later source changes run through ViewChange and
 * RefreshQuotes, which rebuild the rows; the grid's text, cell and painter hooks read the same
 * fQuotes object. StopQuotes undoes this in reverse and must run before the table is freed or
 * started again. Cell hooks do nothing while the grid shows another view.
 */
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

#include "Core/kqRvsFormat.h"
#include "Core/zoQuotesCells.h"
#include "Platform/Rtl/Canvas.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"

namespace {

std::unique_ptr<TBaseChild> CreateQuotes(TMDIManager& manager) {
  return std::make_unique<TfrBrowseQuotes>(manager);
}

// Quote columns can be resized and are visible; no other column option is switched on.
constexpr TVornColumnOptions kQuoteColumnOptions =
    ColumnOptionBit(vcoResizable) | ColumnOptionBit(vcoVisible);

// The line between the buy and the sell quotes.
constexpr TArgbColor kSeparatorColor = 0xFF000000;
// The arrow pictures are 8 x 8 pixels.
constexpr int kArrowSize = 8;

// Null becomes an empty string, so callers need only one test for a missing value.
QString Trimmed(const Variant& value) {
  return value.IsNull() ? QString() : VarToStr(value).trimmed();
}

} // namespace

// The grid's painter, adding the separator lines once the rows and their lines are drawn.
class TQuotesGridPainter : public TVornGridPainter {
 public:
  explicit TQuotesGridPainter(TfrBrowseQuotes& window) : fWindow(window) {}

 protected:
  void PaintAfter() override { fWindow.PaintSeparators(Canvas(), Item().Rect); }

 private:
  TfrBrowseQuotes& fWindow;
};

const TBaseChildClass& TfrBrowseQuotes::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass c = TfrBaseBrowse::ClassInfo();
    c.LayoutName = QStringLiteral("Quotes");
    c.Create = CreateQuotes;
    return c;
  }();
  return kInfo;
}

TfrBrowseQuotes::TfrBrowseQuotes(TMDIManager& manager, QWidget* parent)
    : TfrBaseBrowse(manager, parent) {
  // The hooks are installed once, before there is a quotes table, so each of them tests for it
  // when called.
  InstallCellEvents();
  Grid->DataGrid().SetPainter(std::make_shared<TQuotesGridPainter>(*this));
}

TfrBrowseQuotes::~TfrBrowseQuotes() {
  // Detaches the grid and the source handler while the members they refer to still exist.
  StopQuotes();
}

TQuotesMode TfrBrowseQuotes::DefaultModeOfTable(const QString& tableName) {
  // Upper case makes the search independent of the table name's spelling. The order decides mixed
  // names: "REPO_ORDERBOOK" is classic because ORDERBOOK is tested first.
  const QString name = tableName.toUpper();
  if (name.contains(QStringLiteral("ORDERBOOK")))
    return qmClassic;
  if (name.contains(QStringLiteral("REPO")))
    return qmSimple;
  return qmAlternative;
}

void TfrBrowseQuotes::Display() {
  // Without force a security already found is kept; StartQuotes looks it up again once the source
  // is open.
  UpdateSecurityInfo(false);
  // The quotes table orders itself: the source order does not matter.
  if (IRvsBrowseContext* context = BrowseContext())
    context->SetOrder(QString());
  TfrBaseBrowse::Display();
  StartQuotes();
}

void TfrBrowseQuotes::StartQuotes() {
  // Makes a repeated Display possible: the former table, link and grid view are gone before new
  // ones are made.
  StopQuotes();
  TRvsView* source = GetDataSet();
  IRvsBrowseContext* context = BrowseContext();
  if (source == nullptr || context == nullptr)
    return;
  const QString tableName =
      context->GetTable() != nullptr ? context->GetTable()->Name() : context->GetCode();
  // Source, parameters, securities and mode are all given to fQuotes before the table is created
  // from them.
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
  // The link goes first, so that no source event can start a rebuild while the table is being
  // taken down.
  fSourceLink.reset();
  // Only the quotes view is taken from the grid; any other view stays. This has to precede
  // FreeQuotesTable, or the grid would keep a view of a freed table.
  if (Grid != nullptr && fQuotesView != nullptr && Grid->View() == fQuotesView)
    Grid->SetView(nullptr);
  fQuotesView = nullptr;
  if (fQuotes.Quotes() != nullptr)
    fQuotes.FreeQuotesTable();
  fQuotes.SetQuotesReady(false);
}

void TfrBrowseQuotes::LoadTemplate(const TXmlNode& node) {
  TfrBaseBrowse::LoadTemplate(node);
  // Cleared even when the layout has no Columns node, which makes BuildQuoteColumns fall back to
  // the table's visible columns. The names take effect at the next StartQuotes.
  fLayoutColumns.clear();
  if (const TXmlNode columns = node.Child(QStringLiteral("Columns")))
    for (const TXmlNode& column : columns.Children(QStringLiteral("Column")))
      fLayoutColumns << column.Attribute(QStringLiteral("Name"));
}

void TfrBrowseQuotes::BuildQuoteColumns() {
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  columns.Clear();
  TRvsTable* table = fQuotes.Quotes();
  const auto add = [&columns](const TRvsColumn* column) {
    TRvsGridColumn* gridColumn = columns.Add();
    gridColumn->SetMapping(column->Name());
    gridColumn->SetOptions(kQuoteColumnOptions);
  };
  // The layout's columns in its order; names the quotes table lacks are passed over.
  for (const QString& name : fLayoutColumns)
    if (const TRvsColumn* column = table->Columns()->FindColumn(name))
      add(column);
  // The fallback below also serves a layout in which none of the names matched, so the grid is not
  // left without columns because of an outdated layout.
  if (columns.Count() > 0)
    return;
  for (int i = 0; i < table->Columns()->Count(); ++i) {
    TRvsColumn* column = table->Columns()->Items(i);
    if (column->Visible())
      add(column);
  }
}

const TRvsColumn* TfrBrowseQuotes::QuotesColumnOf(int col) const {
  const TCustomRvsGrid& grid = Grid->DataGrid();
  // An index outside the grid gives null, so PaintSeparators may ask for the column after the last
  // one.
  TRvsGridColumn* gridColumn = col >= 0 && col < grid.ColCount() ? grid.ColumnByCell(col) : nullptr;
  if (gridColumn == nullptr || fQuotes.Quotes() == nullptr)
    return nullptr;
  return fQuotes.Quotes()->Columns()->FindColumn(gridColumn->Mapping());
}

void TfrBrowseQuotes::InstallCellEvents() {
  TCustomRvsGrid& grid = Grid->DataGrid();
  grid.OnGetText = [this](void*, TRvsGridColumn* gridColumn, TRvsRecord* row, QString& text) {
    // Leaves the text as the grid prepared it unless the quotes view is shown; while the grid is
    // on the source view, the row would belong to another table than the column.
    if (fQuotes.Quotes() == nullptr || row == nullptr || Grid->View() != fQuotesView)
      return;
    TRvsColumn* column = fQuotes.Quotes()->Columns()->FindColumn(gridColumn->Mapping());
    if (column != nullptr)
      text = QuoteCellText(fQuotes, column, row->GetDataC(column), text);
  };
  grid.OnRenderCell = [this](TCustomVornGrid&, ICanvas& canvas, const TRect& rect, TPoint cell,
                             TTarvoDrawStates) { RenderQuoteCell(canvas, rect, cell); };
}

void TfrBrowseQuotes::RenderQuoteCell(ICanvas& canvas, const TRect& rect, TPoint cell) {
  if (fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView || cell.Y < 0)
    return;
  const TRvsColumn* column = QuotesColumnOf(cell.X);
  if (column == nullptr)
    return;
  // A negative index means that this cell has no arrow.
  const int arrow = BestPriceArrow(fQuotes, column, cell.Y);
  if (arrow < 0)
    return;
  // The pictures are created when the first arrow is drawn and then kept.
  if (!fArrows)
    fArrows = CreateRenderImageList();
  // The text as the grid draws it (through the text event above).
  const QString text = Grid->DataGrid().GetCellText(cell);
  // A copy is passed because PlaceBestPriceArrow receives the rectangle as a variable of its own.
  // Its result tells whether the arrow is drawn; at (10, 4) the picture covers 10 to 18 across and
  // 4 to 12 down.
  TRect room = rect;
  TPoint at;
  if (PlaceBestPriceArrow(room, canvas.TextWidth(text), at, kArrowSize))
    canvas.DrawImage(*fArrows, arrow, TRect{at.X, at.Y, at.X + kArrowSize, at.Y + kArrowSize});
}

void TfrBrowseQuotes::PaintSeparators(ICanvas& canvas, const TRect& damage) {
  if (fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView)
    return;
  TCustomRvsGrid& grid = Grid->DataGrid();
  const TVornGridOptions options = grid.Options();
  const bool colLines = (options & GridOptionBit(vgoColLines)) != 0;
  const bool rowLines = (options & GridOptionBit(vgoRowLines)) != 0;
  const int top = grid.RowAxis().Lead;
  // Rows are visited from top to bottom: those above the damaged area or the lead are skipped, and
  // the first one below it ends the loop.
  for (int row = 0; row < grid.RowCount(); ++row) {
    const TRect rowRect = grid.GetActualRowBounds(row);
    if (rowRect.Bottom < damage.Top || rowRect.Bottom < top)
      continue;
    if (rowRect.Top > damage.Bottom)
      break;
    for (int col = 0; col < grid.ColCount(); ++col) {
      const TRect cell = grid.GetActualCellBounds(TPoint{col, row});
      if (cell.Right < damage.Left || cell.Left > damage.Right || cell.IsEmpty())
        continue;
      // The line depends on the cell and its right neighbour, so both columns are passed. Past the
      // last column the neighbour is null.
      const TQuoteLine line = QuoteSeparatorLine(
          fQuotes, QuotesColumnOf(col), QuotesColumnOf(col + 1), row, cell, colLines, rowLines);
      if (line.Visible)
        canvas.Line(TPoint{line.X1, line.Y1}, TPoint{line.X2, line.Y2}, kSeparatorColor);
    }
  }
}

void TfrBrowseQuotes::ViewChange(TRvsView* view, int reason) {
  if (reason == evSourceChange || reason == evStatusChange) {
    // An inactive view is passed over, so the rows stay as they are until it sends a change while
    // active.
    if (view != nullptr && view->Active())
      RefreshQuotes();
    return;
  }
  // The link set in StartQuotes forwards only the two reasons handled above, so another reason
  // with a live quotes table is a programming error and is raised.
  if (fQuotes.Quotes() != nullptr)
    throw Exception(
        QStringLiteral("Unexpected call of TfrBrowseQuotes.ViewChange (reason = %1)").arg(reason));
}

void TfrBrowseQuotes::RefreshQuotes() {
  if (fQuotes.Quotes() == nullptr) {
    // Marks the quotes as not ready, so a later UpdateQuotes tries again even without force.
    fQuotes.SetQuotesReady(false);
    return;
  }
  // The rebuild replaces every row while the quotes table holds its events back: the grid
  // must not look for the record it had focused, which is freed by then.
  if (Grid->View() == fQuotesView)
    Grid->DataGrid().ForgetFocusedRecord();
  fQuotes.RebuildQuotes();
}

// Rebuilds on demand: without force, rows that are ready are left alone.
void TfrBrowseQuotes::UpdateQuotes(bool force) {
  if (force || !fQuotes.QuotesReady())
    RefreshQuotes();
}

// Finds the security by board and code in a linear search and stores the first match. When
// something is missing or nothing matches, the security set earlier remains.
void TfrBrowseQuotes::UpdateSecurityInfo(bool force) {
  if (fQuotes.Security() != nullptr && !force)
    return;
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetStore() == nullptr || context->GetParams() == nullptr)
    return;
  TRvsTable* securities = context->GetStore()->FindTable(QStringLiteral("SECURITIES"));
  if (securities == nullptr)
    return;
  // Parameters and table values are trimmed alike, so a padded "ABC " in one still matches "ABC"
  // in the other. An empty board or code ends the search, since blank rows would match it.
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
  // Without a quotes table the grid shows the source itself, and the base class's answer is the
  // right one.
  if (fQuotes.Quotes() == nullptr || fQuotesView == nullptr)
    return TfrBaseBrowse::GetCurrent();
  const TCustomRvsGrid& grid = Grid->DataGrid();
  const TPoint cell = grid.Current();
  TRvsGridColumn* gridColumn = grid.ColumnByCell(cell.X);
  // The cursor can stand outside the rows, for example when the view is empty, and then there is
  // no current record.
  if (gridColumn == nullptr || cell.Y < 0 || cell.Y >= fQuotesView->Count())
    return nullptr;
  const TRvsColumn* column = fQuotes.Quotes()->Columns()->FindColumn(gridColumn->Mapping());
  // The column matters as well as the row, since one row can hold quotes of both sides. The index
  // found leads back to a record of the source, so commands act on the original quote and not on
  // the derived row.
  const int index = CellQuoteIndex(fQuotes, column, cell.Y);
  // The central price of a classic row holding both sides is the quotes row itself.
  if (index == -2)
    return fQuotesView->Records()->GetItem(cell.Y);
  return QuoteSourceRecord(fQuotes, index);
}
