#include "Core/Quotes/zoBrowseQuotesFrame.h"

#include "Base/TaskDialogs.h"
#include "Core/Browse/zoDisplaySetupDialog.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Quotes/zoQuoteSetupFrame.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include "Platform/Ui/ActionLink.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <array>
#include <string>
#include <string_view>

#include "Core/Quotes/zoQuotesCells.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Platform/Rtl/Canvas.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

namespace {

// The setup page's index of a mode: 0 classic, 1 alternative, 2 simple.
int PageIndexOfMode(TQuotesMode mode) {
  return mode == qmSimple ? 2 : int(mode);
}

std::unique_ptr<TBaseChild> CreateQuotes(TMDIManager& manager) {
  return std::make_unique<TfrBrowseQuotes>(manager);
}

constexpr TVornColumnOptions kQuoteColumnOptions =
    ColumnOptionBit(vcoResizable) | ColumnOptionBit(vcoVisible);

// The arrow pictures are 8 x 8 pixels.
constexpr int kArrowSize = 8;
// Room beside a price for the arrow and its gap.
constexpr int kArrowRoom = kArrowSize + 4;
// A cell's margins around its text, as the grid measures them.
constexpr int kCellPadding = 8;
// The caption's margins in the header.
constexpr int kCaptionPadding = 16;
// Rows measured on either side of the best quotes after a rebuild: the texts of a book vary
// little, and a deep book stays cheap to rebuild.
constexpr int kMeasuredRows = 25;

// A colour style on a cell's canvas: its own back colour as the fill, its own fore colour
// as the text's, each only where the style specifies it. A disabled, focused or pressed cell
// takes the same colours; the grid then tints a pressed cell's fill with its selection colour
// and gives the focused cell its focus colours.
void ApplyQuoteColors(ICanvas& canvas, const TTarvoCustomColors& colors) {
  if (colors.HasBackColor())
    canvas.SetBrushColor(colors.BackColor());
  if (colors.HasForeColor())
    canvas.SetFontColor(colors.ForeColor());
}

// The session facade's state while connected.
constexpr int kConnectedState = 4;

QString Trimmed(const Variant& value) {
  return value.IsNull() ? QString() : VarToStr(value).trimmed();
}

// The window's texts, which language packs may translate.
void RegisterQuotesTexts() {
  static const bool kRegistered = [] {
    TConsts& consts = TConsts::Instance();
    consts.SetValue(QStringLiteral("BuyShortFormat"), QStringLiteral("(B) %s"));
    consts.SetValue(QStringLiteral("SellShortFormat"), QStringLiteral("(S) %s"));
    consts.SetValue(QStringLiteral("QuotesInputError"),
                    QStringLiteral("Error setting quotes input parameters"));
    return true;
  }();
  (void)kRegistered;
}

// The side a buy or sell action trades: the first character of its "BUYSELL" parameter, of
// the first action of a multiple action; 0 for none.
char ActionSide(TBasicAction* action) {
  if (auto* multi = dynamic_cast<TRvsMultiAction*>(action)) {
    TRvsActionItems* items = multi->Items();
    action = items != nullptr && items->Count() > 0 ? items->Items(0)->Action() : nullptr;
  }
  auto* context = dynamic_cast<TRvsContextAction*>(action);
  if (context == nullptr || context->Params() == nullptr)
    return 0;
  const QString side = Trimmed(context->Params()->Get(QStringLiteral("BUYSELL")));
  return side.isEmpty() ? char(0) : side.front().toLatin1();
}

// Marks the content-menu items this window drew bold, so that only those are drawn plainly
// again (the default action keeps the browse frame's bold).
const char* const kBuySellBold = "quotesBuySellBold";

bool InheritsClass(const TBaseChildClass* info, const TBaseChildClass* ancestor) {
  for (; info != nullptr; info = info->Parent)
    if (info == ancestor)
      return true;
  return false;
}

// Every visible parameter of `params` stands in `wanted` with an equal value.
bool VisibleParamsIn(const TRvsParams* params, const TRvsParams* wanted) {
  for (int i = 0; params != nullptr && i < params->Count(); ++i) {
    TRvsParam* param = params->Items(i);
    if (!param->Visible())
      continue;
    TRvsParam* other = wanted->Find(param->Name());
    if (other == nullptr || !(other->Value() == param->Value()))
      return false;
  }
  return true;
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
  RegisterQuotesTexts();
  fQuotes.SetSideFormats(ConstValue(u"BuyShortFormat"), ConstValue(u"SellShortFormat"));
  InstallCellEvents();
  // The book keeps its columns in the sides' groups itself; a move fixes nothing.
  FixColumns = false;
  BuildModeMenu();
  if (ContentMenu != nullptr) {
    // Beside the window's "Properties...".
    SetupQuotes = new QAction(tr("Setup Quotes..."), this);
    const QList<QAction*> items = ContentMenu->actions();
    const qsizetype styles = StylesSetup != nullptr ? items.indexOf(StylesSetup) : -1;
    ContentMenu->insertAction(
        styles >= 0 && styles + 1 < items.size() ? items[styles + 1] : nullptr, SetupQuotes);
    connect(SetupQuotes, &QAction::triggered, this,
            [this] { TdlgDisplaySetup::Execute(this, QStringLiteral("Quotes")); });
  }
  // Connected after the browse frame's own handler, so it runs after it.
  if (ContentMenu != nullptr)
    connect(ContentMenu, &QMenu::aboutToShow, this, [this] { EmphasiseBuySellItems(); });
  Grid->DataGrid().SetPainter(std::make_shared<TQuotesGridPainter>(*this));
  // The book offers no column filters: the browse frame's item goes from the content menu.
  if (FilterColumn != nullptr) {
    if (ContentMenu != nullptr)
      ContentMenu->removeAction(FilterColumn);
    delete FilterColumn;
    FilterColumn = nullptr;
  }
}

TfrBrowseQuotes::~TfrBrowseQuotes() {
  StopQuotes();
  fQuotes.SetAuctionProvider(nullptr);
  fAuctProvider.reset();
}

void TfrBrowseQuotes::UseAuctionProvider(TRvsTable* securities, TRvsStore* store) {
  if (securities == nullptr || (fAuctProvider && securities == fAuctSecurities))
    return;
  fQuotes.SetAuctionProvider(nullptr);
  fAuctProvider.reset();
  fAuctSecurities = securities;
  try {
    fAuctProvider =
        std::make_unique<TAuctionPriceProvider>(this, TUlsoManager::Instance(), securities, store);
  } catch (const Exception&) {
    // Securities without their key columns: the book shows no auction.
    fAuctProvider.reset();
  }
  fQuotes.SetAuctionProvider(fAuctProvider.get());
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

void TfrBrowseQuotes::RequestUpdate() {
  TfrBaseBrowse::RequestUpdate();
  UpdateSecurityInfo(false);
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
  if (TRvsStore* store = context->GetStore()) {
    TRvsTable* securities = store->FindTable(QStringLiteral("SECURITIES"));
    fQuotes.SetSecurities(securities);
    UseAuctionProvider(securities, store);
  }
  fQuotes.SetMode(fLayoutMode.value_or(DefaultModeOfTable(tableName)));
  std::vector<TQuoteSortKey> keys(size_t(SortAddsOf(context->GetParams())));
  for (size_t i = 0; i < keys.size(); ++i)
    keys[i] = GetExtraHandler(int(i));
  fQuotes.SetSortEncoders(keys);
  fQuotes.SetCanKeepDepth(CanKeepDepth());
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
  // The first rows were built before the grid showed them.
  QuotesShown();
}

void TfrBrowseQuotes::StopQuotes() {
  fSourceLink.reset();
  if (Grid != nullptr && fQuotesView != nullptr && Grid->View() == fQuotesView)
    Grid->SetView(nullptr);
  fQuotesView = nullptr;
  fContentWidths.clear();
  if (fQuotes.Quotes() != nullptr)
    fQuotes.FreeQuotesTable();
  fQuotes.SetQuotesReady(false);
}

void TfrBrowseQuotes::SourceViewGone() {
  StopQuotes();
  fQuotes.SetSource(nullptr);
}

void TfrBrowseQuotes::LoadTemplate(const TXmlNode& node) {
  // The quotes table orders the book itself: a layout's "Order" (a table window's template,
  // say) is not applied, as the quotes table's own view refuses another order.
  if (!node.Child(QStringLiteral("Order")).IsNull()) {
    TXmlDocument copy(node.Name());
    TXmlNode content = copy.DocumentElement().AppendCopy(node);
    while (content.RemoveChild(QStringLiteral("Order"))) {
    }
    LoadTemplate(content);
    return;
  }
  TfrBaseBrowse::LoadTemplate(node);
  fLayoutColumns.reset();
  const TXmlNode columns = node.Child(QStringLiteral("Columns"));
  if (columns.IsNull())
    return;
  fLayoutColumns = std::make_unique<TXmlDocument>(QStringLiteral("Columns"));
  for (const TXmlNode& child : columns.Children())
    fLayoutColumns->DocumentElement().AppendCopy(child);
}

QStringList TfrBrowseQuotes::QuoteColumnNames() const {
  TRvsTable* table = fQuotes.Quotes();
  std::vector<TLayoutColumn> layout;
  for (int i = 0; i < table->Columns()->Count(); ++i) {
    const TRvsColumn* column = table->Columns()->Items(i);
    TLayoutColumn item;
    item.Name = column->Name();
    item.Visible = column->Visible();
    layout.push_back(item);
  }
  std::vector<TLayoutColumn> chosen = layout;
  QStringList names;
  if (fLayoutColumns && LoadLayoutColumns(fLayoutColumns->DocumentElement(), chosen))
    for (const TLayoutColumn& column : chosen)
      if (column.Visible)
        names << column.Name;
  // Without a layout naming the quotes columns (none, or another mode's) the command's field
  // list chooses them: it names the columns of every mode, each mode shows those it has.
  if (names.isEmpty())
    names = FieldColumnNames();
  // A command without a field list naming any of them shows them all.
  if (names.isEmpty())
    for (const TLayoutColumn& column : layout)
      if (column.Visible)
        names << column.Name;
  return RegroupQuoteFields(fQuotes, names);
}

QStringList TfrBrowseQuotes::FieldColumnNames() const {
  QStringList names;
  IRvsBrowseContext* context = BrowseContext();
  const TStringList* fields = context != nullptr ? context->GetFields() : nullptr;
  if (fields == nullptr)
    return names;
  const auto* columns = fQuotes.Quotes()->Columns();
  for (int i = 0; i < fields->Count(); ++i) {
    // The field list spells the names its own way ("QuantityB"): the column's own name is
    // shown, once.
    const TRvsColumn* column = columns->FindColumn(fields->Strings(i));
    if (column != nullptr && column->Visible() && !names.contains(column->Name()))
      names << column->Name();
  }
  return names;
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
  for (const QString& name : QuoteColumnNames())
    if (const TRvsColumn* column = table->Columns()->FindColumn(name))
      add(column);
  // The data types' widths (twenty digits for a price) leave the sell side out of sight:
  // the columns start at their captions' widths and grow with what the rows show.
  fContentWidths.clear();
  TCustomRvsGrid& grid = Grid->DataGrid();
  for (int i = 0; i < columns.Count(); ++i) {
    TRvsGridColumn* gridColumn = columns.Items(i);
    TRvsColumn* column = table->Columns()->FindColumn(gridColumn->Mapping());
    const QString caption = column != nullptr && !column->DisplayLabel().isEmpty()
                                ? column->DisplayLabel()
                                : gridColumn->Mapping();
    fContentWidths[gridColumn->Mapping()] =
        TContentWidth{grid.Measurer().TextWidth(caption) + kCaptionPadding, 0, {}};
  }
}

namespace {

// A column whose text is a function of its own cell and the row's decimals: stored, plain
// (no formatter, no lookup, no calculation, no link to another table's row).
bool TextFollowsCell(const TRvsColumn* column) {
  const TRvsOccurences occurences = column->Occurences();
  return !column->Formatter() && !column->OnGetValue() && column->MasterTable() == nullptr &&
         column->DataType() != dtCustom && !occurences.Contains(coCalculated) &&
         !occurences.Contains(coVirtualKey) && !occurences.Contains(coReference) &&
         !occurences.Contains(coLookupKey);
}

// The measured-cell key of a row's cell: the decimals that format it, whether it holds a
// value, and the bytes of the value.
std::string CellKey(TRvsRecord* record, TRvsColumn* column) {
  std::string_view bytes;
  const bool has = CellValueBytes(record, column, bytes);
  std::string key;
  key.push_back(char(record->Decimals()));
  key.push_back(char(column->Decimals()));
  key.push_back(has ? '1' : '0');
  key.append(bytes);
  return key;
}

// Past this many measured cells a column starts afresh (values already measured are then
// formatted once more): the set stays small over a long day of changing quantities.
constexpr size_t kMeasuredCellsLimit = 1024;

} // namespace

bool TfrBrowseQuotes::MeasureQuoteColumns() {
  TCustomRvsGrid& grid = Grid->DataGrid();
  if (fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView)
    return false;
  const int rows = std::min(grid.RowCount(), fQuotesView->Count());
  const int best = std::clamp(fQuotes.BestIndex(), 0, std::max(rows - 1, 0));
  const int first = std::max(best - kMeasuredRows, 0);
  const int last = std::min(best + kMeasuredRows, rows); // one past
  // The rows' records, looked up once for all columns.
  std::array<TRvsRecord*, 2 * kMeasuredRows> records{};
  for (int row = first; row < last; ++row)
    records[size_t(row - first)] = grid.RecordOf(row);
  bool grown = false;
  for (int col = 0; col < grid.ColCount(); ++col) {
    TRvsGridColumn* gridColumn = grid.ColumnByCell(col);
    if (gridColumn == nullptr)
      continue;
    const auto known = fContentWidths.find(gridColumn->Mapping());
    if (known == fContentWidths.end())
      continue;
    const TRvsColumn* column = QuotesColumnOf(col);
    const bool price =
        column != nullptr && (column == fQuotes.QuotesPrice() || column == fQuotes.QuotesPrice2());
    TContentWidth& seen = known->second;
    int width = seen.Width;
    // A text measured once is never longer than the longest measured since: its cell's value
    // seen before needs no text.
    TRvsColumn* binding = gridColumn->Binding();
    const bool byCell =
        binding != nullptr && binding->Table() == fQuotes.Quotes() && TextFollowsCell(binding);
    const bool numeric = binding != nullptr && IsGridNumericType(binding->DataType());
    if (seen.Measured.size() > kMeasuredCellsLimit)
      seen.Measured.clear();
    for (int row = first; row < last; ++row) {
      if (byCell) {
        TRvsRecord* record = records[size_t(row - first)];
        if (record != nullptr && !seen.Measured.insert(CellKey(record, binding)).second)
          continue;
      }
      // Laying out a text costs far more than making it: of numbers only a text longer than
      // every one measured so far is measured (the digits of a book's numbers are of one
      // width); words are measured each, as a shorter word may be the wider one.
      const QString text = grid.GetCellText({col, row});
      if (numeric) {
        if (text.size() <= seen.Chars)
          continue;
        seen.Chars = int(text.size());
      }
      width = std::max(width,
                       grid.Measurer().TextWidth(text) + kCellPadding + (price ? kArrowRoom : 0));
    }
    if (width > seen.Width) {
      seen.Width = width;
      grown = true;
    }
  }
  return grown;
}

const TRvsColumn* TfrBrowseQuotes::QuotesColumnOf(int col) const {
  const TCustomRvsGrid& grid = Grid->DataGrid();
  TRvsGridColumn* gridColumn = col >= 0 && col < grid.ColCount() ? grid.ColumnByCell(col) : nullptr;
  if (gridColumn == nullptr || fQuotes.Quotes() == nullptr)
    return nullptr;
  return fQuotes.Quotes()->Columns()->FindColumn(gridColumn->Mapping());
}

void TfrBrowseQuotes::InstallCellEvents() {
  TCustomRvsGrid& grid = Grid->DataGrid();
  grid.OnGetText = [this](void*, TRvsGridColumn* gridColumn, TRvsRecord* row, QString& text) {
    if (fQuotes.Quotes() == nullptr || row == nullptr || Grid->View() != fQuotesView)
      return;
    // The grid column is bound to the quotes column it shows (the grid shows the quotes
    // table's view): no lookup by name for every cell.
    TRvsColumn* column = gridColumn->Binding();
    if (column == nullptr || column->Table() != fQuotes.Quotes())
      column = fQuotes.Quotes()->Columns()->FindColumn(gridColumn->Mapping());
    if (column != nullptr)
      text = QuoteCellText(fQuotes, column, row->GetDataC(column), text);
  };
  grid.OnDefaultWidth = [this](void*, TRvsGridColumn* gridColumn, int& width) {
    if (Grid == nullptr || Grid->View() != fQuotesView || fQuotesView == nullptr)
      return;
    const auto known = fContentWidths.find(gridColumn->Mapping());
    if (known != fContentWidths.end())
      width = known->second.Width;
  };
  // The arrow beside a best price goes into the rectangle the text is then drawn in.
  grid.OnRenderCellRect = [this](TCustomRvsGrid&, ICanvas& canvas, TRect& rect, TPoint cell,
                                 TTarvoDrawStates) { RenderQuoteCell(canvas, rect, cell); };
  grid.OnFormatCell = [this](TCustomVornGrid&, ICanvas& canvas, const TRect&, TPoint cell,
                             TTarvoDrawStates) { FormatQuoteCell(canvas, cell); };
  // The browse frame's handling of a moved column first (its fixed block), then the groups.
  grid.OnColumnMoved = [this, moved = grid.OnColumnMoved](TCustomVornGrid& sender, int col) {
    if (moved)
      moved(sender, col);
    KeepColumnsGrouped();
  };
}

void TfrBrowseQuotes::KeepColumnsGrouped() {
  if (fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView || fQuotes.ModeIndex() == qmSimple)
    return;
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  QStringList shown;
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->HasOption(vcoVisible))
      shown << columns.Items(i)->Mapping();
  const QStringList grouped = RegroupQuoteFields(fQuotes, shown);
  if (grouped == shown)
    return;
  int next = 0;
  for (const QString& name : grouped)
    if (TRvsGridColumn* column = columns.Find(name))
      column->SetIndex(next++);
}

const TTarvoColorsCollection* TfrBrowseQuotes::QuoteColors() const {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return nullptr;
  // The styler's set borrows the action's colours and holds the user's changes to them.
  if (auto* styler = dynamic_cast<TTarvoCustomStyler*>(context->GetStyler()))
    return &styler->Styles().Items();
  auto* made = dynamic_cast<TRvsContext*>(context);
  auto* action = made != nullptr ? dynamic_cast<TRvsStyledAction*>(made->Action()) : nullptr;
  return action != nullptr ? action->Colors() : nullptr;
}

void TfrBrowseQuotes::FormatQuoteCell(ICanvas& canvas, TPoint cell) {
  if (fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView || cell.X < 0 || cell.Y < 0)
    return;
  const TTarvoColorsCollection* colors = QuoteColors();
  const TRvsColumn* column = QuotesColumnOf(cell.X);
  if (colors == nullptr || colors->Count() == 0 || column == nullptr)
    return;
  const QStringList styles =
      QuoteCellStyles(fQuotes, column, cell.Y, fAreaHilight,
                      [colors](const QString& name) { return colors->Find(name) != nullptr; });
  for (const QString& name : styles)
    ApplyQuoteColors(canvas, *colors->Find(name));
}

void TfrBrowseQuotes::RenderQuoteCell(ICanvas& canvas, TRect& rect, TPoint cell) {
  if (fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView || cell.Y < 0)
    return;
  if ((Grid->DataGrid().OptionsEx() & RvsGridOptionBit(egoSkipRendering)) != 0)
    return;
  const TRvsColumn* column = QuotesColumnOf(cell.X);
  if (column == nullptr)
    return;
  const int arrow = BestPriceArrow(fQuotes, column, cell.Y);
  if (arrow < 0)
    return;
  if (!fArrows)
    fArrows = CreateRenderImageList();
  // The text as the grid draws it (through the text event above).
  const QString text = Grid->DataGrid().GetCellText(cell);
  TPoint at;
  // The text is drawn past the arrow.
  if (PlaceBestPriceArrow(rect, canvas.TextWidth(text), at, kArrowSize))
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
  // Halfway between the grid's lines and its background: it stands out from the lines
  // without the weight of black.
  const TArgbColor color = GradientColor(Grid->GridStyle().LineColor, grid.Color(), 50, 100);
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
      const TQuoteLine line = QuoteSeparatorLine(
          fQuotes, QuotesColumnOf(col), QuotesColumnOf(col + 1), row, cell, colLines, rowLines);
      if (line.Visible)
        canvas.Line(TPoint{line.X1, line.Y1}, TPoint{line.X2, line.Y2}, color);
    }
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
  fQuotes.SetDepth(GetDepth());
  // The rebuild replaces every row while the quotes table holds its events back: the grid
  // must not look for the record it had focused, which is freed by then.
  if (Grid->View() == fQuotesView)
    Grid->DataGrid().ForgetFocusedRecord();
  fQuotes.RebuildQuotes();
  QuotesShown();
}

void TfrBrowseQuotes::QuotesShown() {
  if (Grid->View() != fQuotesView || fQuotesView == nullptr)
    return;
  if (MeasureQuoteColumns())
    Grid->DataGrid().Relayout();
  CentreBest();
  // The caption counts the rows shown, which every rebuild changes.
  UpdateWindowCaption(0);
}

void TfrBrowseQuotes::UpdateQuotes(bool force) {
  if (force || !fQuotes.QuotesReady())
    RefreshQuotes();
}

void TfrBrowseQuotes::UpdateSecurityInfo(bool force) {
  if (fQuotes.Security() != nullptr && !force)
    return;
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetParams() == nullptr || context->GetTableToLoad() == nullptr)
    return;
  const TRvsParams* params = context->GetParams();
  TUlsoManager* ulso = TUlsoManager::Instance();
  TTarvoMessage* description = nullptr;
  try {
    description = ulso != nullptr ? ulso->FindTable(context->GetTableToLoad()->Name()) : nullptr;
  } catch (const Exception&) {
    description = nullptr; // a name of an unknown session
  }
  if (description != nullptr) {
    // The interface description names the fields that select the book's security; the
    // window's parameters carry their values under the same names.
    const TTarvoField* boardField = description->Input.SecBoard;
    const TTarvoField* codeField = description->Input.SecCode;
    TTarvoIface* market = description->Market != nullptr ? description->Market : ulso->Market();
    TTarvoMessage* securities = market != nullptr ? market->SecTable : nullptr;
    if (boardField == nullptr || codeField == nullptr || securities == nullptr ||
        securities->RvsTable == nullptr || securities->RvsTable->Records()->Count() == 0)
      return;
    const QString board = Trimmed(params->Get(boardField->Name()));
    const QString code = Trimmed(params->Get(codeField->Name()));
    if (TRvsRecord* row = market->FindSecurity(board, code))
      fQuotes.SetSecurity(row);
    return;
  }
  // A table the session does not describe (a local one): the usual names.
  TRvsTable* securities = context->GetStore() != nullptr
                              ? context->GetStore()->FindTable(QStringLiteral("SECURITIES"))
                              : nullptr;
  if (securities == nullptr)
    return;
  const QString board = Trimmed(params->Get(QStringLiteral("SECBOARD")));
  const QString code = Trimmed(params->Get(QStringLiteral("SECCODE")));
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

QString TfrBrowseQuotes::SideSignalName(QChar side) const {
  return ::SideSignalName(side.toLatin1());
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

int TfrBrowseQuotes::SortAddsOf(const TRvsParams* params) {
  TRvsParam* param = params != nullptr ? params->Find(QStringLiteral("$SortAdds")) : nullptr;
  if (param == nullptr || param->Value().IsNull())
    return 0;
  bool ok = false;
  const int count = VarToStr(param->Value()).trimmed().toInt(&ok);
  if (!ok || count < 0 || count > kMaxSortEncoders)
    throw EAssertionFailed(QStringLiteral("Wrong $SordAdds value!"));
  return count;
}

void TfrBrowseQuotes::SetViewID(int64_t value) {
  TfrBaseBrowse::SetViewID(value);
  if (value == 0)
    return;
  // A table that holds the rows of several server views (one per requested depth, say)
  // marks each row with its view: the window shows its own view's rows only.
  TRvsTable* table = Table();
  if (table != nullptr && table->Columns()->FindColumn(QStringLiteral("SYS_VIEWID")) != nullptr) {
    TRvsParams viewId;
    viewId.Add(QStringLiteral("SYS_VIEWID"), Variant(value));
    SetParamsFilter(TBrowseFilters::fsViewId, table, &viewId, true);
  }
  UpdateSecurityInfo(true);
}

void TfrBrowseQuotes::SetContextParam(const QString& name, bool visible, TRvsParamOptions options) {
  IRvsBrowseContext* context = BrowseContext();
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (context == nullptr || context->GetParams() == nullptr)
    return;
  TRvsParams* params = context->GetParams();
  const Variant value =
      ulso != nullptr ? ulso->GetOpenedTableParam(GetViewID(), name) : Variant::Null();
  if (value.IsNull() || value.IsEmpty() || VarToStr(value).trimmed().isEmpty()) {
    params->Delete(name);
    return;
  }
  TRvsParam* param = params->Find(name);
  if (param == nullptr)
    param = params->Add(name, value);
  else
    param->SetValue(value);
  param->SetVisible(visible);
  param->SetOptions(options);
}

bool TfrBrowseQuotes::ChangeQuotesParams(const TBaseChildClass* windowClass,
                                         const TRvsParams* params, const QString& key) {
  IRvsBrowseContext* context = BrowseContext();
  TUlsoManager* ulso = TUlsoManager::Instance();
  int64_t id = 0;
  if (context != nullptr && params != nullptr && ulso != nullptr &&
      ulso->State() == kConnectedState) {
    if (windowClass == nullptr) {
      id = ulso->ReloadTable(GetViewID(), params);
    } else {
      TRvsTable* table =
          context->GetTableToLoad() != nullptr ? context->GetTableToLoad() : context->GetTable();
      if (table != nullptr)
        id = ulso->SetQuotesInputParams(table->Name(), key, params);
    }
  }
  if (id == 0) {
    TaskMessageDlg(ConstValue(u"QuotesInputError"), zoError, {mrOk});
    return false;
  }
  // The windows that follow are chosen by their parameters before any of them moves.
  std::vector<TfrBaseBrowse*> followers;
  if (windowClass != nullptr) {
    for (TZOFrame* frame : Manager().Frames()) {
      auto* other = dynamic_cast<TfrBaseBrowse*>(frame->Window());
      if (other == nullptr || other == this || !InheritsClass(&other->Class(), windowClass))
        continue;
      IRvsBrowseContext* otherContext = other->BrowseContext();
      if (otherContext != nullptr && otherContext->GetCode() == context->GetCode() &&
          VisibleParamsIn(otherContext->GetParams(), params))
        followers.push_back(other);
    }
  }
  SetViewID(id);
  for (TfrBaseBrowse* other : followers)
    other->SetViewID(id);
  return true;
}

QString TfrBrowseQuotes::ModeText(TQuotesMode mode) {
  switch (mode) {
  case qmClassic:
    return QStringLiteral("Z-Mode");
  case qmAlternative:
    return QStringLiteral("H-Mode");
  case qmSimple:
    break;
  }
  return QString();
}

TQuotesMode TfrBrowseQuotes::ChosenMode() const {
  return fLayoutMode.value_or(TableMode());
}

TQuotesMode TfrBrowseQuotes::TableMode() const {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return qmClassic;
  return DefaultModeOfTable(context->GetTable() != nullptr ? context->GetTable()->Name()
                                                           : context->GetCode());
}

void TfrBrowseQuotes::SetDisplayMode(TQuotesMode mode) {
  const bool changed = mode != ChosenMode() || (fQuotes.Quotes() != nullptr && mode != ModeIndex());
  fLayoutMode = mode;
  if (fModeItems != nullptr)
    for (QAction* item : fModeItems->actions())
      item->setChecked(item->data().toInt() == int(mode));
  if (changed && fQuotes.Quotes() != nullptr)
    StartQuotes();
}

void TfrBrowseQuotes::BuildModeMenu() {
  if (ContentMenu == nullptr)
    return;
  fModeMenu = ContentMenu->addMenu(tr("Display &Mode"));
  fModeMenu->menuAction()->setVisible(false);
  fModeItems = new QActionGroup(fModeMenu);
  fModeItems->setExclusive(true);
  const std::pair<QString, TQuotesMode> items[] = {
      {tr("Classic"), qmClassic}, {tr("Alternative"), qmAlternative}, {tr("Simple"), qmSimple}};
  for (const auto& [caption, mode] : items) {
    QAction* item = fModeMenu->addAction(caption);
    item->setCheckable(true);
    item->setData(int(mode));
    fModeItems->addAction(item);
    connect(item, &QAction::triggered, this, [this, mode = mode] { SetDisplayMode(mode); });
  }
  connect(fModeMenu, &QMenu::aboutToShow, this, [this] {
    const TQuotesMode mode = fQuotes.Quotes() != nullptr ? ModeIndex() : ChosenMode();
    for (QAction* item : fModeItems->actions())
      item->setChecked(item->data().toInt() == int(mode));
  });
}

void TfrBrowseQuotes::EmphasiseBuySellItems() {
  IRvsBrowseContext* context = BrowseContext();
  TRvsActionItems* items = context != nullptr ? context->GetItems() : nullptr;
  std::vector<TContainedAction*> buySell;
  for (int i = 0; items != nullptr && i < items->Count(); ++i)
    if (items->Items(i)->Action() != nullptr && items->Items(i)->Options().Contains(aoBuySell))
      buySell.push_back(items->Items(i)->Action());
  char side = 0;
  if (fQuotes.Quotes() != nullptr && Grid->View() == fQuotesView) {
    const TPoint cell = Grid->DataGrid().Current();
    const int index = CellQuoteIndex(fQuotes, QuotesColumnOf(cell.X), cell.Y);
    side = index >= 0 ? RowBuySell(fQuotes, index) : char(0);
  }
  for (QAction* item : ContentMenu->actions()) {
    const ActionLink* link = ActionLink::Of(item);
    TCustomAction* action = link != nullptr ? link->CustomAction() : nullptr;
    if (action == nullptr)
      continue;
    const bool listed = std::find(buySell.begin(), buySell.end(),
                                  static_cast<TContainedAction*>(action)) != buySell.end();
    const char actionSide = listed ? ActionSide(action) : char(0);
    const bool bold = actionSide != 0 && side != 0 && actionSide != side;
    if (bold == item->property(kBuySellBold).toBool())
      continue;
    QFont font = item->font();
    // The default action is bold of its own.
    font.setBold(bold || static_cast<TContainedAction*>(action) == DefaultAction());
    item->setFont(font);
    item->setProperty(kBuySellBold, bold);
  }
}

void TfrBrowseQuotes::LoadCustomOptions(const TXmlNode& node) {
  TfrBaseBrowse::LoadCustomOptions(node);
  // A stored "Mode" (empty for simple) replaces the table's default.
  const TXmlNode mode = node.Child(QStringLiteral("Mode"));
  if (!mode.IsNull())
    fLayoutMode = QuotesModeOfText(mode.Text());
  SetReverse(XmlReadBoolean(node.Child(QStringLiteral("Reverse")), false));
  SetBestInView(XmlReadBoolean(node.Child(QStringLiteral("InView")), true));
  SetAreaHilight(XmlReadBoolean(node.Child(QStringLiteral("Hilight")), true));
  SetKeepDepth(XmlReadBoolean(node.Child(QStringLiteral("KeepDepth")), false));
  if (fQuotes.Quotes() != nullptr) {
    if (ModeIndex() != ChosenMode())
      StartQuotes();
    else
      UpdateQuotes(true);
  }
}

void TfrBrowseQuotes::SaveCustomOptions(TXmlNode node) {
  TfrBaseBrowse::SaveCustomOptions(node);
  // Every mode but the simple one has a text; the simple one is stored as an empty "Mode"
  // where the table would otherwise open in another mode.
  const TQuotesMode mode = fQuotes.Quotes() != nullptr ? ModeIndex() : ChosenMode();
  if (mode != qmSimple || TableMode() != qmSimple)
    node.NeedChild(QStringLiteral("Mode")).SetText(ModeText(mode));
  else
    node.RemoveChild(QStringLiteral("Mode"));
  const auto write = [&node](const char* name, bool value, bool defaultValue) {
    const QString key = QString::fromLatin1(name);
    if (value == defaultValue)
      node.RemoveChild(key);
    else
      XmlWriteValue(node.NeedChild(key), Variant(value));
  };
  write("Reverse", Reverse(), false);
  write("InView", BestInView(), true);
  write("Hilight", AreaHilight(), true);
  write("KeepDepth", KeepDepth(), false);
}

std::unique_ptr<TfrSetupQuotes> TfrBrowseQuotes::CreatePropertySheet(QWidget* parent) const {
  return std::make_unique<TfrSetupQuotes>(parent);
}

void TfrBrowseQuotes::InitPropertySheet(TfrSetupQuotes& page) {
  const TQuotesMode mode = fQuotes.Quotes() != nullptr ? ModeIndex() : ChosenMode();
  const bool alternative = mode == qmAlternative;
  page.SetDisplayModeIndex(PageIndexOfMode(mode));
  page.ShowSellFirst->setEnabled(!alternative);
  page.ShowSellFirst->setChecked(Reverse());
  page.ShowBest->setChecked(BestInView());
  page.AreaHilight->setChecked(AreaHilight());
  page.KeepDepth->setEnabled(CanKeepDepth() && !alternative);
  page.KeepDepth->setChecked(KeepDepth());
}

void TfrBrowseQuotes::SavePropertySheet(const TfrSetupQuotes& page) {
  SetReverse(page.ShowSellFirst->isChecked());
  SetBestInView(page.ShowBest->isChecked());
  SetAreaHilight(page.AreaHilight->isChecked());
  SetKeepDepth(page.KeepDepth->isChecked());
  const int index = page.DisplayModeIndex();
  const TQuotesMode mode = index == 0 ? qmClassic : index == 1 ? qmAlternative : qmSimple;
  const bool restart = fQuotes.Quotes() != nullptr && mode != ModeIndex();
  SetDisplayMode(mode);
  if (!restart)
    UpdateQuotes(true);
}

bool TfrBrowseQuotes::CanSwitchFromSheet(const TfrSetupQuotes& page) const {
  const TQuotesMode mode = fQuotes.Quotes() != nullptr ? ModeIndex() : ChosenMode();
  return page.DisplayModeIndex() == PageIndexOfMode(mode);
}

void TfrBrowseQuotes::MakePropertySheets(ITarvoPropertySheets& sheets) {
  TfrBaseBrowse::MakePropertySheets(sheets);
  delete fPage.data();
  fPage = CreatePropertySheet(nullptr).release();
  fPage->setObjectName(QStringLiteral("Quotes"));
  fPage->SetSheets(&sheets);
  const InterfacePtr<IRvsContext> context = Context();
  sheets.AddSheet(context ? context->GetCaption() : QStringLiteral("Quotes"), -1, fPage);
}

TfrSetupQuotes* TfrBrowseQuotes::PropertySheet() const {
  return fPage.data();
}

void TfrBrowseQuotes::DropPropertySheets() {
  TfrBaseBrowse::DropPropertySheets();
  if (fPage)
    fPage->SetSheets(nullptr);
  delete fPage.data();
}

void TfrBrowseQuotes::InitPropertySheets() {
  TfrBaseBrowse::InitPropertySheets();
  if (fPage)
    InitPropertySheet(*fPage);
}

void TfrBrowseQuotes::SavePropertySheets() {
  TfrBaseBrowse::SavePropertySheets();
  if (fPage)
    SavePropertySheet(*fPage);
}

bool TfrBrowseQuotes::CanSwitchFromPage(const QWidget* page) const {
  if (fPage && page != nullptr && (page == fPage || page->isAncestorOf(fPage)))
    return CanSwitchFromSheet(*fPage);
  return TfrBaseBrowse::CanSwitchFromPage(page);
}

void TfrBrowseQuotes::CentreBest() {
  if (!fBestInView || fQuotes.Quotes() == nullptr || Grid->View() != fQuotesView ||
      fQuotesView == nullptr)
    return;
  TCustomRvsGrid& grid = Grid->DataGrid();
  const int best = fQuotes.BestIndex();
  if (best < 0 || best >= grid.RowCount() || grid.ColCount() == 0)
    return;
  const TRect row = grid.GetCellBounds(TPoint{0, best});
  const TSize viewport = grid.Model().ViewportSize();
  const TPoint position = grid.Model().ViewportPosition();
  // The position is kept within the content by the grid.
  grid.Model().SetViewportPosition(
      TPoint{position.X, (row.Top + row.Bottom) / 2 - viewport.Height / 2});
}

bool TfrBrowseQuotes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      return true;
  }
  const bool handled = TfrBaseBrowse::eventFilter(watched, event);
  if (watched == Grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    CentreBest();
  return handled;
}
