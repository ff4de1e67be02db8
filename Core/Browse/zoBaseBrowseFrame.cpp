/*
 * Runs a grid window over a table that a browse context supplies. Attaching a context sets grid
 * options, styles and painter; Display then asks the session for data, attaches the filters,
 * selects a view and hands it to the grid. Parameters, the user filter, links and value sets each
 * feed fFilters, and a change in one refreshes the view and caption. Columns are built once, when
 * a table is known, and a layout read earlier waits in fColumnsLayout until then. The window owns
 * fSourceView, but the table may die first and take the view along, so the table is watched.
 */
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Base/zoUtils.h"
#include "Core/Browse/zoBaseBrowseFrameMenus.h"
#include "Core/Browse/zoBrowseCommands.h"
#include "Core/Browse/zoBrowseSearch.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/ActionLink.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "libraries/TarvoControls/Source/TarvoGridViewStyle.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <limits>

namespace {

// The connected state of the session facade: only then are tables reloaded.
constexpr int kConnectedState = 4;
// Filters are offered for columns shorter than this.
constexpr int kFilterableLength = 257;
// The header paints a caption this far inside its cell on either side, and ends it this far
// before a sort mark or a combo button.
constexpr int kHeaderCaptionPadding = 3;
constexpr int kHeaderMarkGap = 2;
// A cell wide enough for the header to place its marks as it does for any wide column.
constexpr int kHeaderProbeWidth = 1000;
// Widths optimised to the content (Ctrl+W) keep room for this much of the header's caption.
constexpr int kOptimizedCaptionLimit = 100;
// The bits a column gets whether it is shown or not. vcoVisible is left out on purpose: code that
// shows a column adds it to this base, so assigning the base alone hides the column.
constexpr TVornColumnOptions kHiddenColumnOptions =
    ColumnOptionBit(vcoResizable) | ColumnOptionBit(vcoClickable) | ColumnOptionBit(vcoDraggable);

// One finder shared by all windows. As a function-local static it is constructed on first use, so
// SetContextFinder may run during start-up whatever the initialisation order of other globals; the
// accessors below work the same way.
TfrBaseBrowse::TContextFinder& ContextFinder() {
  static TfrBaseBrowse::TContextFinder finder;
  return finder;
}

bool& UseValueSets() {
  static bool use = true;
  return use;
}

std::function<bool()>& UseValueSetsQuery() {
  static std::function<bool()> query;
  return query;
}

std::function<TTarvoGridScheme*()>& ColorSchemeSource() {
  static std::function<TTarvoGridScheme*()> source;
  return source;
}

// An installed query wins over the stored flag, and it is asked anew for each window displayed.
// The flag, true unless SetUseValueSets changed it, counts only while no query is set.
bool StartWithValueSets() {
  return UseValueSetsQuery() ? UseValueSetsQuery()() : UseValueSets();
}

std::unique_ptr<TBaseChild> CreateBrowse(TMDIManager& manager) {
  return std::make_unique<TfrBaseBrowse>(manager);
}

bool HasBit(TVornGridOptions options, TVornGridOption option) {
  return (options & GridOptionBit(option)) != 0;
}

void SetBit(TVornGridOptions& options, TVornGridOption option, bool on) {
  if (on)
    options |= GridOptionBit(option);
  else
    options &= ~GridOptionBit(option);
}

} // namespace

// Hands the end of the watched table to the window; the window clears fOwner as it goes.
class TfrBaseBrowse::TTableWatch : public IRvsSexton {
 public:
  explicit TTableWatch(TfrBaseBrowse* owner) : fOwner(owner) {}
  void TableDestroying(TRvsTable* table) override {
    // The table holds this object through an interface pointer and may call it after the window
    // has gone; a cleared fOwner turns such a call into nothing.
    if (fOwner != nullptr)
      fOwner->TableGone(table);
  }
  TfrBaseBrowse* fOwner;
};

const TBaseChildClass& TfrBaseBrowse::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass c;
    c.LayoutName = QStringLiteral("Table");
    c.Behaviour = TChildBehaviour{cbContextRequired, cbDuplicatable};
    c.Create = CreateBrowse;
    return c;
  }();
  return kInfo;
}

void TfrBaseBrowse::SetContextFinder(TContextFinder finder) {
  ContextFinder() = std::move(finder);
}

void TfrBaseBrowse::SetUseValueSets(bool value) {
  UseValueSets() = value;
}

void TfrBaseBrowse::SetUseValueSetsQuery(std::function<bool()> query) {
  UseValueSetsQuery() = std::move(query);
}

// Sets up what does not depend on a context: the grid, its event hooks, the link parameters, the
// default display options and the menus. Everything that needs a table waits for SetContext and
// Display.
TfrBaseBrowse::TfrBaseBrowse(TMDIManager& manager, QWidget* parent)
    : TfrBaseDisplay(manager, parent), fTableWatch(MakeInterface<TTableWatch>(this)),
      fLinkParams(std::make_unique<TRvsParams>(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Grid = new TRvsGrid(this);
  layout->addWidget(Grid);
  // Keys and clicks may arrive at a child widget of the grid, such as its viewport, rather than at
  // the grid itself, so eventFilter is installed on both. Only children that exist at this moment
  // are covered.
  Grid->installEventFilter(this);
  for (QObject* child : Grid->children())
    if (child->isWidgetType())
      child->installEventFilter(this);
  fLinkParams->AppendHandler(
      this, [this](TExtendedCollection*, TRvsCollectionItem*) { LinkParamsChanged(); });
  TCustomRvsGrid& grid = Grid->DataGrid();
  grid.OnRowNoChange = [this](TCustomVornGrid&) { GridRowNoChange(); };
  // Widths sized to the data alone cut captions longer than the values ("Board" over a
  // four-letter board code): both the default and the optimised width hold the caption.
  grid.OnDefaultWidth = [this](void*, TRvsGridColumn* column, int& width) {
    width = std::max(width, HeaderFitWidth(*column, std::numeric_limits<int>::max()));
  };
  grid.OnOptimize = [this](void*, TRvsGridColumn* column, int& width) {
    width = std::max(width, HeaderFitWidth(*column, kOptimizedCaptionLimit));
  };
  // Read from the untouched grid, before any layout or context changes it. Saving and loading a
  // layout both take fDefaults as their reference; SetupGrid fills in the fields that depend on
  // the context.
  fDefaults.ColLines = HasBit(grid.Options(), vgoColLines);
  fDefaults.RowLines = HasBit(grid.Options(), vgoRowLines);
  fDefaults.Indicator = HasBit(grid.Options(), vgoIndicator);
  fDefaults.FitWidth = HasBit(grid.Options(), vgoFitWidth);
  BuildMenus();
  connect(this, &TfrBaseDisplay::LinkRequested, this,
          [this](TfrBaseDisplay* source) { LinkWindows(source); });
}

// The order matters: the painter and styles leave while the grid is whole, handlers keyed to this
// window are removed from the context, which may outlive it, the grid drops the view, and only
// then is the view deleted.
TfrBaseBrowse::~TfrBaseBrowse() {
  fSearcher.reset();
  if (Grid != nullptr)
    TeardownGrid();
  // Letting go of the view empties the grid: no caption for a window going away.
  if (Grid != nullptr)
    Grid->DataGrid().OnRowNoChange = nullptr;
  fLinkParams->RemoveHandler(this);
  if (IRvsBrowseContext* context = BrowseContext()) {
    if (context->GetParams() != nullptr)
      context->GetParams()->RemoveHandler(this);
    if (context->GetFilter() != nullptr)
      context->GetFilter()->OnChange = nullptr;
  }
  if (Grid != nullptr)
    Grid->SetView(nullptr);
  fFilters.Clear();
  WatchTable(nullptr);
  // This comes after WatchTable, which still needs the watch object to unregister it from the
  // table. From here on, anyone who keeps a reference to the watch can no longer reach the window.
  static_cast<TTableWatch*>(fTableWatch.get())->fOwner = nullptr;
  delete fSourceView;
  fSourceView = nullptr;
}

IRvsBrowseContext* TfrBaseBrowse::BrowseContext() const {
  return dynamic_cast<IRvsBrowseContext*>(fContext.get());
}

TRvsTable* TfrBaseBrowse::Table() const {
  IRvsBrowseContext* context = BrowseContext();
  return context != nullptr ? context->GetTable() : nullptr;
}

InterfacePtr<IRvsContext> TfrBaseBrowse::GetContext() const {
  return fContext;
}

// Accepts a browse context or null. A context of another kind is ignored and the old one stays;
// the same context again is a no-op, so the grid is not set up twice; null only tears the grid
// down. The old set-up is undone before fContext changes, since SetupGrid and AttachStyles read
// the new context through BrowseContext.
void TfrBaseBrowse::SetContext(const InterfacePtr<IRvsContext>& context) {
  if (context && dynamic_cast<IRvsBrowseContext*>(context.get()) == nullptr)
    return;
  if (context.get() == fContext.get())
    return;
  if (fContext)
    TeardownGrid();
  fContext = context;
  if (fContext)
    SetupGrid();
}

void TfrBaseBrowse::SetColorSchemeSource(std::function<TTarvoGridScheme*()> source) {
  ColorSchemeSource() = std::move(source);
}

// Needs a browse context, which SetContext has checked, but not a table: with late binding the
// table can still be null, and the window then just counts as not supporting value sets.
void TfrBaseBrowse::SetupGrid() {
  IRvsBrowseContext* context = BrowseContext();
  TRvsTable* table = context->GetTable();
  fValueSetable =
      table != nullptr && table->Columns()->FindColumn(QStringLiteral("SYS_INVALUESET")) != nullptr;
  const TRvsBrowseOptions options = context->GetOptions();
  TCustomRvsGrid& grid = Grid->DataGrid();
  TVornGridOptions gridOptions = grid.Options();
  SetBit(gridOptions, vgoKeepOnLast, options.Contains(boKeepOnLast));
  SetBit(gridOptions, vgoHideSort, options.Contains(boNoSorting));
  SetBit(gridOptions, vgoMultiSelect, options.Contains(boMultiSelect));
  // Row highlight and multiple selection exclude each other, and multiple selection wins. With
  // both options in the context, vgoMultiSelect is set and vgoRowHilight is cleared; ApplyOptions
  // keeps the same rule for layouts.
  SetBit(gridOptions, vgoRowHilight,
         !options.Contains(boMultiSelect) && options.Contains(boRowHilight));
  // Rows of a window that is the master of others can be dragged onto its details.
  if (RelationsManager() != nullptr && RelationsManager()->FindMaster(context) != nullptr)
    gridOptions |= GridOptionBit(vgoDragRows);
  grid.SetOptions(gridOptions);
  fDefaults.MultiSelect = options.Contains(boMultiSelect);
  fDefaults.RowHilight = HasBit(gridOptions, vgoRowHilight);
  fDefaults.HeaderVisible = true;
  fDefaults.HeaderWordWrap = false;
  // The window's grid wraps header texts from the start, which the layout then records.
  grid.Header().SetOptions(grid.Header().Options() | HeaderOptionBit(vhoWordWrap));
  // The styler installs its painter (with the action's cell events) before the window's own
  // painter goes on top of it.
  AttachStyles();
  fPainter = TBrowseGridPainter::Install(grid);
  fPainter->IsMarked = [this](TVornGridColumn* column) {
    const auto* rvsColumn = dynamic_cast<TRvsGridColumn*>(column);
    return rvsColumn != nullptr && ColumnTestedByUserFilter(rvsColumn->Mapping());
  };
  SetupRefreshItem();
  UpdatePopupMenu(7);
}

void TfrBaseBrowse::TeardownGrid() {
  // The reverse of the set-up: the window's painter comes off first, so that the styler
  // finds its own on the grid and puts back what the grid had before.
  if (fPainter)
    fPainter->Restore(Grid->DataGrid());
  fPainter = nullptr;
  DetachStyles();
}

// Lends the context's styler to this window's grid. Leaves fStyler null when there is no styler or
// when it already serves another grid, so that DetachStyles later undoes only what was attached
// here.
void TfrBaseBrowse::AttachStyles() {
  IRvsBrowseContext* context = BrowseContext();
  auto* styler =
      context != nullptr ? dynamic_cast<TTarvoGridStyler*>(context->GetStyler()) : nullptr;
  if (styler == nullptr)
    return;
  // The target is made once and kept, because its address is how this window recognises its own
  // attachment, both here and in DetachStyles.
  if (!fStyleTarget)
    fStyleTarget = std::make_unique<TVornGridStyleTarget>(Grid->DataGrid());
  // Styles that paint another window's grid stay there: taking them away would also take
  // that window's painter off its grid.
  if (styler->Target() != nullptr && styler->Target() != fStyleTarget.get())
    return;
  // Without a main window the styles keep the scheme they have.
  const auto& source = ColorSchemeSource();
  if (TTarvoGridScheme* scheme = source ? source() : nullptr)
    styler->SetScheme(scheme);
  styler->SetTarget(fStyleTarget.get());
  fStyler = styler;
}

// The styler may have been moved to another target since it was attached. Only a styler that still
// points at this window's target is released; either way the window forgets it.
void TfrBaseBrowse::DetachStyles() {
  if (fStyler != nullptr && fStyler->Target() == fStyleTarget.get())
    fStyler->SetTarget(nullptr);
  fStyler = nullptr;
}

// Shows the refresh item only if the context allows refreshing and there is an action to bind it
// to. The session can then veto it: a table entry flagged tmfUpdateable hides the item. With no
// session manager, or no entry for the table, the context's answer stands.
void TfrBaseBrowse::SetupRefreshItem() {
  IRvsBrowseContext* context = BrowseContext();
  const TRvsBrowseOptions options = context->GetOptions();
  bool refreshable = options.Contains(boRefreshable) && RefreshAction() != nullptr;
  // A table the trading system updates by itself needs no refresh.
  if (refreshable && !options.Contains(boNoLoadTable) && context->GetTableToLoad() != nullptr)
    if (TUlsoManager* ulso = TUlsoManager::Instance())
      if (TTarvoMessage* entry = ulso->FindTable(context->GetTableToLoad()->Name()))
        refreshable = !entry->Flags.Has(tmfUpdateable);
  if (refreshable)
    ActionLink::Bind(RefreshAction(), RefreshTable);
  RefreshTable->setVisible(refreshable);
}

// The sequence is load request, filters, change handlers, view. The filters have to be in place
// before Select, whose callback decides on rows through AcceptRecord; attached later, they would
// need a second pass over the table.
void TfrBaseBrowse::Display() {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return TfrBaseDisplay::Display();
  const TRvsBrowseOptions options = context->GetOptions();
  fViewID = 0;
  fLoadedFromSession = false;
  TRvsTable* toLoad = context->GetTableToLoad();
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (!options.Contains(boNoLoadTable) && toLoad != nullptr && ulso != nullptr &&
      context->GetStore() != nullptr && ulso->FindSession(context->GetStore()->Name()) != nullptr &&
      ulso->State() == kConnectedState) {
    // The returned number identifies the request, and ContextParamsChanged passes it to
    // ReloadTable when the parameters change. fLoadedFromSession records that the data came this
    // way; without it a parameter change only refilters what is there.
    fViewID = ulso->LoadTable(toLoad->Name(), context->GetParams(), false, TTarvoJobDoneEvent(),
                              tltLoad, 0);
    fLoadedFromSession = true;
    if (TTarvoMessage* entry = ulso->FindTable(toLoad->Name())) {
      fOverflow = entry->Flags.Has(tmfOverflow);
      fLowMemory = entry->Flags.Has(tmfLowMemory);
    }
  }
  // Called directly for the starting state, since the handler added below reports later changes
  // only. While fSourceView is null, this call attaches the parameter filter without sending a
  // reload.
  ContextParamsChanged();
  if (context->GetFilter() != nullptr && context->GetFilter()->Active())
    ContextFilterChanged();
  if (context->GetParams() != nullptr)
    context->GetParams()->AppendHandler(
        this, [this](TExtendedCollection*, TRvsCollectionItem*) { ContextParamsChanged(); });
  if (context->GetFilter() != nullptr)
    context->GetFilter()->OnChange = [this](TRvsFilter*) { ContextFilterChanged(); };
  ValueSetChanged(StartWithValueSets(), {vstSecs, vstFoSecTypes});
  UpdateWindowCaption(1);
  if (TRvsTable* table = context->GetTable()) {
    // The order is resolved first, with no list of shown columns as the grid may have none yet,
    // because Select takes it as an argument. fDontResolveOrderBy is set after the first
    // resolution and handed to the later ones.
    context->SetOrder(ResolveOrder(table, context->GetOrder(), nullptr, fDontResolveOrderBy));
    fDontResolveOrderBy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TRvsView* view = table->Select(
        context->GetOrder(), QString(),
        [this](TRvsView*, TRvsRecord* row, bool& accept) { accept = AcceptRecord(row); });
    QApplication::restoreOverrideCursor();
    SetSourceView(view);
    context->SetOrder(view->OrderBy());
  }
  TfrBaseDisplay::Display();
}

// Takes ownership of the view and deletes the previous one; passing the current view again does
// nothing, which also keeps it from being deleted. The grid is emptied first, so it never points
// at a deleted view, and null leaves the window with no view.
void TfrBaseBrowse::SetSourceView(TRvsView* view) {
  if (view == fSourceView)
    return;
  Grid->SetView(nullptr);
  delete fSourceView;
  fSourceView = view;
  WatchTable(fSourceView != nullptr ? fSourceView->ViewTable() : nullptr);
  if (fSourceView == nullptr)
    return;
  // The columns must exist before the grid receives the view. The first view builds them; later
  // views find fHasColumns set and keep the user's arrangement.
  CheckColumns();
  Grid->SetView(fSourceView);
  UpdateWindowCaption(0);
}

// Keeps the watch registered with at most one table. Removing it from the old table before moving
// on matters, as otherwise the end of a table no longer shown would still be reported here.
void TfrBaseBrowse::WatchTable(TRvsTable* table) {
  if (table == fWatchedTable)
    return;
  if (fWatchedTable != nullptr)
    fWatchedTable->RemoveSexton(fTableWatch);
  fWatchedTable = table;
  if (fWatchedTable != nullptr)
    fWatchedTable->AppendSexton(fTableWatch);
}

void TfrBaseBrowse::TableGone(TRvsTable* table) {
  if (table != fWatchedTable)
    return;
  // The table is still whole while it tells, and frees the view itself afterwards: the grid
  // lets go of it now (when it shows it: a descendant may show a view of its own) and the
  // window forgets it without freeing it.
  fWatchedTable = nullptr;
  // Runs while fSourceView is still set, so an override can compare against the view or release
  // what depends on it. The pointer is cleared only at the end, and without a delete, which the
  // table does itself.
  SourceViewGone();
  if (Grid != nullptr && fSourceView != nullptr && Grid->View() == fSourceView)
    Grid->SetView(nullptr);
  fSourceView = nullptr;
}

// Builds the columns once and decides which are shown. Without a field list, or with an empty one,
// all are visible; otherwise only the listed ones are, in list order. A waiting layout is applied
// on top and so overrides the list. If there is no table, fHasColumns stays false and the next
// call tries again.
void TfrBaseBrowse::CheckColumns() {
  if (fHasColumns)
    return;
  BuildColumns();
  IRvsBrowseContext* context = BrowseContext();
  TStringList* fields = context != nullptr ? context->GetFields() : nullptr;
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  const bool allVisible = fields == nullptr || fields->Count() == 0;
  for (int i = 0; i < columns.Count(); ++i)
    columns.Items(i)->SetOptions(kHiddenColumnOptions |
                                 (allVisible ? ColumnOptionBit(vcoVisible) : 0));
  if (!allVisible) {
    // Shown columns are gathered at the front, and next is the first place not yet taken. With
    // columns A, B, C and the fields C, B, A, C: C moves to 0, B to 1, A to 2, and next is 3. The
    // second C sits at 0, below next, so it is skipped and cannot disturb the places already
    // given.
    int next = 0;
    for (int i = 0; i < fields->Count(); ++i) {
      TRvsGridColumn* column = columns.Find(fields->Strings(i));
      if (column == nullptr || column->Index() < next)
        continue;
      column->SetOptions(column->Options() | ColumnOptionBit(vcoVisible));
      column->SetIndex(next++);
    }
  }
  if (fColumnsLayout) {
    // The layout read before the table arrived places the columns now.
    std::vector<TLayoutColumn> layout = LayoutColumns();
    if (LoadLayoutColumns(fColumnsLayout->DocumentElement(), layout))
      ApplyLayoutColumns(layout);
    fColumnsLayout.reset();
  }
  // Comes last because ApplyOrder resolves the order against the columns shown, and both the field
  // list and the layout may have changed those.
  ApplyOrder(context != nullptr ? context->GetOrder() : QString());
}

// Adds a hidden grid column for each table column that is visible and not named in the context's
// hidden fields. Nothing else adds columns here, so a layout cannot bring back an excluded one:
// its name is simply not found. fHasColumns is set only if there was a table to read.
void TfrBaseBrowse::BuildColumns() {
  TRvsTable* table = Table();
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  columns.Clear();
  if (table == nullptr)
    return;
  IRvsBrowseContext* context = BrowseContext();
  const TStringList* hidden = context->GetHiddenFields();
  const auto isHidden = [hidden](const QString& name) {
    return hidden != nullptr && hidden->IndexOf(name) >= 0;
  };
  for (int i = 0; i < table->Columns()->Count(); ++i) {
    TRvsColumn* column = table->Columns()->Items(i);
    if (!column->Visible() || isHidden(column->Name()))
      continue;
    TRvsGridColumn* gridColumn = columns.Add();
    gridColumn->SetMapping(column->Name());
    gridColumn->SetOptions(kHiddenColumnOptions);
  }
  fHasColumns = true;
}

// A snapshot in grid order: the place in the vector is the column's position, which
// ApplyLayoutColumns relies on when it restores the arrangement.
std::vector<TLayoutColumn> TfrBaseBrowse::LayoutColumns() const {
  std::vector<TLayoutColumn> result;
  const TRvsGridColumns& columns = Grid->DataGrid().Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    const TRvsGridColumn* column = columns.Items(i);
    TLayoutColumn item;
    item.Name = column->Mapping();
    item.Visible = column->HasOption(vcoVisible);
    item.Fixed = column->HasOption(vcoFixed);
    item.CustomWidth = column->CustomWidth();
    item.Width = column->Width();
    item.DefaultWidth = column->DefaultWidth();
    result.push_back(item);
  }
  return result;
}

// Puts columns in the order of the vector, front to back, so each SetIndex works behind places
// already settled. Names the grid does not have are skipped. Options are rebuilt from the base,
// which means a column that was fixed or visible loses that unless the layout says so. Widths are
// touched only for visible columns: a custom one is set, any other goes back to the default.
void TfrBaseBrowse::ApplyLayoutColumns(const std::vector<TLayoutColumn>& layout) {
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  for (size_t i = 0; i < layout.size(); ++i) {
    TRvsGridColumn* column = columns.Find(layout[i].Name);
    if (column == nullptr)
      continue;
    column->SetIndex(int(i));
    TVornColumnOptions options = kHiddenColumnOptions;
    if (layout[i].Visible)
      options |= ColumnOptionBit(vcoVisible);
    if (layout[i].Fixed)
      options |= ColumnOptionBit(vcoFixed);
    column->SetOptions(options);
    if (layout[i].Visible && layout[i].CustomWidth)
      column->SetWidth(layout[i].Width);
    else if (layout[i].Visible)
      column->ResetWidth();
  }
}

// The width at which the header can paint the caption, cut to textLimit, next to its marks.
// Returns 0 if the header is hidden or tiny or the column has no cell; the callers take a maximum,
// so 0 leaves their width alone.
int TfrBaseBrowse::HeaderFitWidth(TRvsGridColumn& column, int textLimit) const {
  TCustomRvsGrid& grid = Grid->DataGrid();
  const TVornGridHeader& header = grid.Header();
  const int col = grid.CellByColumn(&column);
  if (!header.HasOption(vhoVisible) || header.HasOption(vhoTinySize) || col < 0)
    return 0;
  const QFontMetrics metrics(ToQFont(header.Font(), Grid->font()));
  const auto measure = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
  const QString caption = column.ActualCaption();
  // textLimit applies to the text alone; padding and marks are added afterwards. A caption 160
  // wide under the optimising limit of 100 therefore counts as 100 plus the room around it.
  const int text =
      std::min(header.HasOption(vhoWordWrap) ? HeaderTextWidth(caption, measure) : measure(caption),
               textLimit);
  // Where the header would end the caption in a wide cell tells the room its marks take.
  const int height = std::max(grid.RowAxis().Lead, metrics.height() + 2 * kHeaderCaptionPadding);
  const TVornHeaderLook look = HeaderLookOf(grid, col, TRect{0, 0, kHeaderProbeWidth, height});
  // The part of the probe cell right of the caption is a fixed cost that is the same at any width.
  // With no marks, right is 997, and a caption of 40 needs 3 + 40 + 3 = 46. With a sort mark
  // starting at 980, right becomes 978 and the result is 3 + 40 + 22 = 65. If both marks are
  // present, the one further left decides.
  int right = kHeaderProbeWidth - kHeaderCaptionPadding;
  if (look.SortMark)
    right = std::min(right, look.MarkRect.Left - kHeaderMarkGap);
  if (!look.ComboRect.IsEmpty())
    right = std::min(right, look.ComboRect.Left - kHeaderMarkGap);
  return kHeaderCaptionPadding + text + (kHeaderProbeWidth - right);
}

QStringList TfrBaseBrowse::ShownColumns() const {
  QStringList result;
  const TRvsGridColumns& columns = Grid->DataGrid().Columns();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->HasOption(vcoVisible))
      result.append(columns.Items(i)->Mapping());
  return result;
}

// Stores the resolved order in the context and passes it to the grid's view if that differs, which
// avoids a needless re-sort. The shown columns are given to ResolveOrder only once columns exist
// and sorting is allowed; otherwise it gets null, not an empty list, so the two cases stay
// distinct.
void TfrBaseBrowse::ApplyOrder(const QString& text) {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return;
  const bool sorting = !context->GetOptions().Contains(boNoSorting);
  const QStringList shown = ShownColumns();
  context->SetOrder(ResolveOrder(context->GetTable(), text,
                                 fHasColumns && sorting ? &shown : nullptr, fDontResolveOrderBy));
  fDontResolveOrderBy = true;
  if (Grid->View() != nullptr && Grid->View()->OrderBy() != context->GetOrder())
    Grid->View()->SetOrderBy(context->GetOrder());
}

// A window still without a table first tries to bind late; if that works, Display has already
// brought everything up to date and nothing more is done here.
void TfrBaseBrowse::RequestUpdate() {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return;
  if (context->GetTable() == nullptr && context->GetOptions().Contains(boLateBinding) &&
      TryLateBinding())
    return;
  // Visible parameters are part of the caption text, so they call for reason 1, which rebuilds the
  // body. A session-loaded window without them passes 0 and only renews the row count and state
  // marks.
  const bool visible =
      (context->GetParams() != nullptr && context->GetParams()->VisibleCount() > 0) ||
      fLinkParams->VisibleCount() > 0;
  if (visible || fLoadedFromSession)
    UpdateWindowCaption(visible ? 1 : 0);
  if (context->GetTable() != nullptr &&
      context->GetTable()->Name() == QLatin1String("SYS_TRANSLOG"))
    Grid->DataGrid().InvalidateData();
}

// Swaps a context that had no table for one that now has it, and displays the window again.
// Returns false with nothing changed if there is no finder or it yields no table yet, so
// RequestUpdate can simply ask again next time. Expects fContext to be set.
bool TfrBaseBrowse::TryLateBinding() {
  if (!ContextFinder())
    return false;
  const InterfacePtr<IRvsContext> fresh = ContextFinder()(LayoutCode());
  auto* browse = dynamic_cast<IRvsBrowseContext*>(fresh.get());
  if (browse == nullptr || browse->GetTable() == nullptr)
    return false;
  if (fContext->GetParams() != nullptr && browse->GetParams() != nullptr)
    browse->GetParams()->Assign(*fContext->GetParams());
  // The layout is carried across as XML. Without a table, SaveTemplate writes the columns waiting
  // in fColumnsLayout, and once the new context is set LoadTemplate can match them with real
  // columns. It must therefore be saved before the context changes and loaded after, yet before
  // Display selects the rows.
  TXmlDocument saved(QStringLiteral("Temp"));
  SaveLayout(saved.DocumentElement(), lmLastUsed);
  fContext = InterfacePtr<IRvsContext>();
  SetContext(fresh);
  LoadLayout(saved.DocumentElement(), lmLastUsed);
  Display();
  return true;
}

int64_t TfrBaseBrowse::GetViewID() const {
  return fViewID;
}

void TfrBaseBrowse::SetViewID(int64_t value) {
  fViewID = value;
}

void TfrBaseBrowse::CopyToClipboard(bool withNames) {
  // With the names the whole table, as an export; without them the focused cell.
  Grid->DataGrid().CopyToClipboard(withNames, withNames);
}

// Appends copies of the enabled link parameters after those the base class supplies. The update
// bracket lets listeners treat the additions as one change.
void TfrBaseBrowse::CopyParams(TRvsParams* params) {
  if (params == nullptr)
    return;
  params->BeginUpdate();
  TfrBaseDisplay::CopyParams(params);
  for (int i = 0; i < fLinkParams->Count(); ++i)
    if (fLinkParams->Items(i)->Enabled())
      params->Add()->Assign(*fLinkParams->Items(i));
  params->EndUpdate();
}

void TfrBaseBrowse::FillParams(TRvsParams* params) {
  if (params == nullptr)
    return;
  // From the current record, or from every marked one as the parameter's value list.
  FillParamsFromRecords(this, params);
  TfrBaseDisplay::FillParams(params);
}

// The market judges the current record. Without a record, a session manager or a market there is
// nothing to ask, and the base class answers.
uint32_t TfrBaseBrowse::GetMethods() const {
  TRvsRecord* current = GetCurrent();
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (current == nullptr || ulso == nullptr || ulso->Market() == nullptr)
    return TfrBaseDisplay::GetMethods();
  return ulso->Market()->GetBoardOrderMethods(current, 0);
}

TRvsRecord* TfrBaseBrowse::GetCurrent() const {
  if (fSourceView == nullptr)
    return nullptr;
  // The focused row's record of the view shown now: none once the rows are gone, even
  // while the grid still remembers the record it had focused.
  const TCustomRvsGrid& grid = Grid->DataGrid();
  return const_cast<TCustomRvsGrid&>(grid).RecordOf(grid.Current().Y);
}

TRvsGridBookmarks* TfrBaseBrowse::GetSelection() const {
  return Grid->DataGrid().Selection();
}

// Reacts only for tables with the SYS_INVALUESET column. Minisessions merely refresh the rows,
// whereas securities and types switch the value set filter, and SetValueSetsFilter tells whether a
// refresh is due.
void TfrBaseBrowse::ValueSetChanged(bool enabled, const std::vector<TValueSetType>& kinds) {
  if (!fValueSetable)
    return;
  const auto has = [&kinds](TValueSetType kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  if (has(vstMinisessions))
    FilterChanged(0);
  if ((has(vstSecs) || has(vstFoSecTypes)) && fFilters.SetValueSetsFilter(Table(), enabled))
    FilterChanged(0);
}

// Null stands for the focused column, so menus can ask without looking it up. A column already
// tested by a link is refused, as is a long one: length 256 passes, 257 does not. With no focused
// or bound column the answer is false.
bool TfrBaseBrowse::CanFilter(TRvsColumn* column) const {
  if (column == nullptr) {
    const TPoint cell = Grid->DataGrid().Current();
    TRvsGridColumn* focused = Grid->DataGrid().ColumnByCell(cell.X);
    column = focused != nullptr ? focused->Binding() : nullptr;
  }
  return column != nullptr && !fFilters.LinkTests(column) && column->Length() < kFilterableLength;
}

QString TfrBaseBrowse::PrintableCaption() const {
  TBrowseCaptionState state;
  state.Body = fCaptionBody;
  state.RowCount = Grid->View() != nullptr ? Grid->View()->Count() : 0;
  IRvsBrowseContext* context = BrowseContext();
  state.NoRowCount = context != nullptr && context->GetOptions().Contains(boNoRowCount);
  return PrintableBrowseCaption(state);
}

// A nonzero reason rebuilds the text from table, parameters and links; 0 reuses fCaptionBody and
// reads only the cheap parts again. Frequent row count changes rely on this by passing 0, and
// PrintableCaption uses the stored body too.
QString TfrBaseBrowse::BuildCaption(int reason) {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return TfrBaseDisplay::BuildCaption(reason);
  if (reason != 0)
    fCaptionBody = MakeCaption(context->GetTable(), context->GetParams(), psAfter) +
                   MakeCaption(context->GetTable(), fLinkParams.get(), psAfter) + ContextCaption();
  TBrowseCaptionState state;
  state.Body = fCaptionBody;
  state.RowCount = Grid->View() != nullptr ? Grid->View()->Count() : 0;
  state.NoRowCount = context->GetOptions().Contains(boNoRowCount);
  state.ValueSetsOn = fValueSetable && fFilters.Attached(TBrowseFilters::fsSets);
  state.CustomParams = HasCustomParams();
  state.UserFilterOn = fFilters.Attached(TBrowseFilters::fsUser);
  state.Overflow = fOverflow;
  state.LowMemory = fLowMemory;
  return BrowseCaption(state);
}

void TfrBaseBrowse::GridRowNoChange() {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || Destroying() || context->GetOptions().Contains(boNoRowCount) ||
      fCaptionQueued)
    return;
  // A burst of changes (a table arriving, a stream of new rows) counts once, when the burst
  // is over: the caption is rebuilt on the next turn of the event loop. The queued call goes
  // with the window.
  fCaptionQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Reset before the caption is built, so that a row change arriving during the update can
        // queue another one instead of being lost.
        fCaptionQueued = false;
        if (!Destroying())
          UpdateWindowCaption(0);
      },
      Qt::QueuedConnection);
}

// Does nothing while fUpdateLock is held, so code that edits several filter parts can avoid a
// refresh for each edit. Refreshing puts the rows through the filters again; with no view yet,
// only the base class is told.
void TfrBaseBrowse::FilterChanged(int reason) {
  if (fUpdateLock != 0 || Destroying())
    return;
  if (fSourceView != nullptr) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fSourceView->Refresh();
    QApplication::restoreOverrideCursor();
  }
  TfrBaseDisplay::FilterChanged(reason);
}

// Switches off user conditions on columns a link already tests, and switches them on again once
// the link is gone. Parameters with no matching column keep their state. The lock is held past
// LeaveChanges, because the change reported there would otherwise refresh the view through
// FilterChanged.
void TfrBaseBrowse::UpdateParamStates() {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetFilter() == nullptr || context->GetTable() == nullptr)
    return;
  ++fUpdateLock;
  TRvsFilter* filter = context->GetFilter();
  filter->EnterChanges();
  TRvsParams* params = filter->Params();
  for (int i = 0; i < params->Count(); ++i) {
    TRvsColumn* column = context->GetTable()->Columns()->FindColumn(params->Items(i)->Name());
    if (column != nullptr)
      params->Items(i)->SetEnabled(!fFilters.LinkTests(column));
  }
  filter->LeaveChanges();
  --fUpdateLock;
}

// Applies new context parameters to the session's data and to the local filter. The session is
// involved only if a view exists, ReloadLock is off and the data came from it: a known request is
// reloaded, with fViewID 0 a new load starts, and when not connected the number is dropped so the
// next change after reconnecting loads afresh. The filter is set in every case.
void TfrBaseBrowse::ContextParamsChanged() {
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return;
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (fSourceView != nullptr && !ReloadLock && fLoadedFromSession && ulso != nullptr) {
    // Only a connected session reloads; otherwise the window forgets its request.
    if (ulso->State() != kConnectedState)
      SetViewID(0);
    else if (fViewID != 0)
      SetViewID(ulso->ReloadTable(fViewID, context->GetParams()));
    else if (context->GetTableToLoad() != nullptr)
      SetViewID(ulso->LoadTable(context->GetTableToLoad()->Name(), context->GetParams(), false,
                                TTarvoJobDoneEvent(), tltLoad, 0));
  }
  SetParamsFilter(TBrowseFilters::fsMain, context->GetTable(), context->GetParams(), true);
}

// fFilterLock stops recursion: setting the filter may alter the very TRvsFilter whose OnChange
// leads here, as UpdateParamStates does, and the nested call then returns at once.
void TfrBaseBrowse::ContextFilterChanged() {
  if (fFilterLock)
    return;
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetFilter() == nullptr)
    return;
  fFilterLock = true;
  SetParamsFilter(TBrowseFilters::fsUser, context->GetTable(), context->GetFilter()->Params(),
                  context->GetFilter()->Active());
  fFilterLock = false;
}

void TfrBaseBrowse::LinkParamsChanged() {
  SetParamsFilter(TBrowseFilters::fsLink, Table(), fLinkParams.get(), true);
}

TLayoutOptions TfrBaseBrowse::PresentOptions() const {
  const TCustomRvsGrid& grid = Grid->DataGrid();
  TLayoutOptions options;
  const TVornHeaderOptions header = grid.Header().Options();
  options.HeaderVisible = (header & HeaderOptionBit(vhoVisible)) != 0;
  options.HeaderWordWrap = (header & HeaderOptionBit(vhoWordWrap)) != 0;
  options.HeaderTiny = (header & HeaderOptionBit(vhoTinySize)) != 0;
  options.ColLines = HasBit(grid.Options(), vgoColLines);
  options.RowLines = HasBit(grid.Options(), vgoRowLines);
  options.Indicator = HasBit(grid.Options(), vgoIndicator);
  options.FitWidth = HasBit(grid.Options(), vgoFitWidth);
  options.RowHilight = HasBit(grid.Options(), vgoRowHilight);
  options.MultiSelect = HasBit(grid.Options(), vgoMultiSelect);
  options.SkipRendering = (grid.OptionsEx() & RvsGridOptionBit(egoSkipRendering)) != 0;
  return options;
}

// The counterpart of PresentOptions. Only the bits a layout describes are cleared and set, so
// sorting, row dragging and the rest stay as SetupGrid left them. Multiple selection is not
// switched either, since it belongs to the context; here it only suppresses row highlight.
void TfrBaseBrowse::ApplyOptions(const TLayoutOptions& options) {
  TCustomRvsGrid& grid = Grid->DataGrid();
  TVornHeaderOptions header = grid.Header().Options();
  header &=
      ~(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap) | HeaderOptionBit(vhoTinySize));
  if (options.HeaderVisible)
    header |= HeaderOptionBit(vhoVisible);
  if (options.HeaderWordWrap)
    header |= HeaderOptionBit(vhoWordWrap);
  if (options.HeaderTiny)
    header |= HeaderOptionBit(vhoTinySize);
  grid.Header().SetOptions(header);
  TVornGridOptions gridOptions = grid.Options();
  SetBit(gridOptions, vgoColLines, options.ColLines);
  SetBit(gridOptions, vgoRowLines, options.RowLines);
  SetBit(gridOptions, vgoIndicator, options.Indicator);
  SetBit(gridOptions, vgoFitWidth, options.FitWidth);
  SetBit(gridOptions, vgoRowHilight, options.RowHilight && !options.MultiSelect);
  grid.SetOptions(gridOptions);
  TRvsGridOptions extended = grid.OptionsEx() & ~RvsGridOptionBit(egoSkipRendering);
  if (options.SkipRendering)
    extended |= RvsGridOptionBit(egoSkipRendering);
  grid.SetOptionsEx(extended);
}

void TfrBaseBrowse::SaveTemplate(TXmlNode node) {
  if (!fBrowseMode.isEmpty())
    node.NeedChild(QStringLiteral("Mode")).SetText(fBrowseMode);
  else
    node.RemoveChild(QStringLiteral("Mode"));
  TXmlNode columns = node.NeedChild(QStringLiteral("Columns"));
  // Without a table the grid has no columns to describe. Writing back the layout still waiting in
  // fColumnsLayout keeps the user's columns when a window is saved before its table ever arrived.
  if (Table() == nullptr) {
    columns.RemoveChildren();
    if (fColumnsLayout)
      for (const TXmlNode& child : fColumnsLayout->DocumentElement().Children())
        columns.AppendCopy(child);
  } else {
    SaveLayoutColumns(columns, LayoutColumns());
  }
  SaveLayoutOptions(node.NeedChild(QStringLiteral("Options")), PresentOptions(), fDefaults);
  IRvsBrowseContext* context = BrowseContext();
  if (context != nullptr && !context->GetOptions().Contains(boNoSorting))
    node.NeedChild(QStringLiteral("Order")).SetText(context->GetOrder());
  SaveDefaultAction(node);
  SaveCustomOptions(node);
}

// Restores columns, options and then order. The order follows the columns because ApplyOrder looks
// at which are shown; if the node has none, the context's current order is resolved again against
// the new columns.
void TfrBaseBrowse::LoadTemplate(const TXmlNode& node) {
  const TXmlNode mode = node.Child(QStringLiteral("Mode"));
  fBrowseMode = mode.IsNull() ? QString() : mode.Text();
  const TXmlNode columns = node.Child(QStringLiteral("Columns"));
  if (!columns.IsNull()) {
    // With no table yet, the columns are set aside as a copy for CheckColumns, as the given node
    // need not outlive this call. With a table they are applied at once, and an element without
    // any Column child leaves the present arrangement alone.
    if (Table() == nullptr) {
      fColumnsLayout = std::make_unique<TXmlDocument>(QStringLiteral("Columns"));
      for (const TXmlNode& child : columns.Children())
        fColumnsLayout->DocumentElement().AppendCopy(child);
    } else if (!columns.Children(QStringLiteral("Column")).empty()) {
      if (!fHasColumns)
        CheckColumns();
      std::vector<TLayoutColumn> layout = LayoutColumns();
      if (LoadLayoutColumns(columns, layout))
        ApplyLayoutColumns(layout);
      fColumnsLayout.reset();
    }
  }
  ApplyOptions(LoadLayoutOptions(node.Child(QStringLiteral("Options")), fDefaults));
  IRvsBrowseContext* context = BrowseContext();
  if (context != nullptr && !context->GetOptions().Contains(boNoSorting)) {
    const TXmlNode order = node.Child(QStringLiteral("Order"));
    ApplyOrder(order.IsNull() ? context->GetOrder() : order.Text());
  }
  LoadDefaultAction(node);
  LoadCustomOptions(node);
}

// Restores the user filter along with the position, except for templates, which do not carry it.
// All edits sit between EnterChanges and LeaveChanges, so the conditions, the active flag and the
// removals count as one change.
void TfrBaseBrowse::LoadPosition(const TXmlNode& source, TLayoutMode mode) {
  TfrBaseDisplay::LoadPosition(source, mode);
  IRvsBrowseContext* context = BrowseContext();
  if (mode == lmTemplate || context == nullptr || context->GetFilter() == nullptr)
    return;
  TRvsFilter* filter = context->GetFilter();
  const TXmlNode element = source.Child(QStringLiteral("Filter"));
  if (element.IsNull())
    return;
  filter->EnterChanges();
  XmlLoadParams(element, QStringLiteral("Params"), *filter->Params(), true);
  filter->SetActive(element.BoolAttribute(QStringLiteral("Active")));
  TRvsParams* params = filter->Params();
  // Runs from the end because Delete moves later items down: removing item 1 of 0, 1, 2 going
  // forward would put the old item 2 in place 1 and skip it. While the table is still unknown
  // nothing can be judged, so every condition is kept.
  for (int i = params->Count() - 1; i >= 0; --i) {
    TRvsTable* table = context->GetTable();
    TRvsColumn* column =
        table != nullptr ? table->Columns()->FindColumn(params->Items(i)->Name()) : nullptr;
    // A condition on a column the window lacks, or cannot filter, is not kept.
    if (table != nullptr && (column == nullptr || !CanFilter(column)))
      params->Delete(i);
  }
  filter->LeaveChanges();
}

void TfrBaseBrowse::SavePosition(TXmlNode target, TLayoutMode mode) {
  TfrBaseDisplay::SavePosition(target, mode);
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr)
    return;
  if (mode != lmTemplate && context->GetFilter() != nullptr) {
    TXmlNode element = target.NeedChild(QStringLiteral("Filter"));
    // Cleared first, as the target may hold an earlier save whose conditions have since been
    // removed by the user.
    element.RemoveChildren();
    XmlSaveParams(element, QStringLiteral("Params"), *context->GetFilter()->Params());
    element.SetBoolAttribute(QStringLiteral("Active"), context->GetFilter()->Active());
  }
  if (context->GetOptions().Contains(boNoStore))
    target.SetBoolAttribute(QStringLiteral("Closed"), true);
}

// Handles events of the grid and its child widgets in a fixed order: context menu, shortcuts and
// typed keys, then the default action for Enter or a double click. A key consumed as a shortcut
// never reaches the default action.
bool TfrBaseBrowse::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && (watched == Grid || watched == Grid->viewport()) &&
      GridContextMenu(watched, static_cast<QContextMenuEvent*>(event)))
    return true;
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (GridShortCut(key->key(), key->modifiers()) || GridKeyPress(*key))
      return true;
  }
  const bool enter = event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
  const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
  if ((enter || doubleClick) && OnDefaultAction) {
    // A handler set from outside takes precedence over the menu's default item. It is called even
    // on an empty grid and learns from the argument whether there is a current record. If neither
    // is set, the event goes on to the base class.
    OnDefaultAction(GetCurrent() != nullptr);
    return true;
  }
  if ((enter || doubleClick) && fDefaultContentMenuItem != nullptr) {
    RunDefaultAction();
    return true;
  }
  return TfrBaseDisplay::eventFilter(watched, event);
}
