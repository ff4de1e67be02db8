/*
 * Connects a grid to a view over a record table: columns bind to table columns by name, and cell
 * texts are read from the view's records when asked for. View events arrive through the link at
 * the model, which rebuilds columns, resizes the row count or repaints rows. The model also holds
 * bare record pointers for the focus, the selection and the check list, and these have to be
 * dropped when a record or the table goes away. Sorting from the header, searching, copying,
 * column sizing and text export all build on the same bindings and records.
 */
#include "libraries/Rvs/Source/Grid/RvsGrid.h"

#include "Libs/Win1251.h"
#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Rtl/TextMeasurer.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QStringList>
#include <algorithm>
#include <cassert>
#include <vector>

bool IsGridStringType(TRvsDataType type) {
  return IsStringType(type);
}

// The range test relies on the order of the enumerators: a type placed between dtShortInt and
// dtUInt64 becomes numeric here. The answer decides right alignment, how search compares and
// whether copying drops separators.
bool IsGridNumericType(TRvsDataType type) {
  return (type >= dtShortInt && type <= dtUInt64) || type == dtDouble || type == dtCurrency ||
         type == dtFixed;
}

bool IsGridCentredType(TRvsDataType type) {
  return type == dtBoolean || (type >= dtDateTime && type <= dtTime);
}

// A number or date with its end cut off would read as a different value, so when too wide these
// types are shown as asterisks instead of being shortened with an ellipsis. Dates are included
// here although they are not numeric.
bool IsGridAsteriskType(TRvsDataType type) {
  return (type >= dtShortInt && type <= dtUInt64) || (type >= dtDouble && type <= dtTime) ||
         type == dtFixed;
}

namespace {

constexpr QChar kNoBreakSpace = QChar(0x00A0);

// The items of an order, the empty ones left out.
QString JoinKeys(const QStringList& keys) {
  QStringList kept;
  for (const QString& key : keys)
    if (!key.trimmed().isEmpty())
      kept.append(key.trimmed());
  return kept.join(u',');
}

// Restores what a header click changed, on every way out.
class TSortGuard {
 public:
  TSortGuard(TCustomRvsGrid& grid, std::function<void()> busyOff)
      : fGrid(grid), fRowNoChange(std::move(grid.OnRowNoChange)), fBusyOff(std::move(busyOff)) {
    // A moved-from std::function has an unspecified value, so it is cleared explicitly. While the
    // guard lives no handler runs; one assigned in the meantime is overwritten by the destructor.
    grid.OnRowNoChange = nullptr;
  }
  ~TSortGuard() {
    fGrid.OnRowNoChange = std::move(fRowNoChange);
    fBusyOff();
  }
  TSortGuard(const TSortGuard&) = delete;
  TSortGuard& operator=(const TSortGuard&) = delete;

 private:
  TCustomRvsGrid& fGrid;
  std::function<void(TCustomVornGrid&)> fRowNoChange;
  std::function<void()> fBusyOff;
};

} // namespace

// ---- Columns

TCustomRvsGrid* TRvsGridColumn::RvsGrid() const {
  return dynamic_cast<TCustomRvsGrid*>(Grid());
}

void TRvsGridColumn::SetMapping(const QString& value) {
  if (value == fMapping)
    return;
  fMapping = value;
  Rebind();
}

// Looks the mapping up afresh in the current view's table. Without a view, a table or a column of
// that name the binding becomes null. Defaults are refreshed and the collection notified only when
// the binding really changes, so repeated calls cost just the lookup.
void TRvsGridColumn::Rebind() {
  TRvsColumn* binding = nullptr;
  if (TCustomRvsGrid* grid = RvsGrid(); grid != nullptr && grid->View() != nullptr) {
    TRvsTable* table = grid->View()->ViewTable();
    if (table != nullptr)
      binding = table->Columns()->FindColumn(fMapping);
  }
  if (binding == fBinding)
    return;
  fBinding = binding;
  UpdateDefaults();
  Collection().Changed(this);
}

// Sets defaults only. A column that loses its binding keeps those of the last one, since nothing
// is reset for null.
void TRvsGridColumn::UpdateDefaults() {
  if (fBinding == nullptr)
    return;
  SetDefaultCaption(fBinding->DisplayLabel());
  SetDefaultHint(fBinding->Description().isEmpty() ? fBinding->DisplayLabel()
                                                   : fBinding->Description());
  const TRvsDataType type = fBinding->DataType();
  SetDefaultAlignment(IsGridNumericType(type)   ? caRight
                      : IsGridCentredType(type) ? caCenter
                                                : caLeft);
}

// Null tells the callers to draw plain text. That happens without a binding or renderer, when the
// renderer does not implement IRvsRender, or when the grid skips rendering and the column lacks
// caAlwaysRender.
IRvsRender* TRvsGridColumn::Renderer() const {
  if (fBinding == nullptr || !fBinding->Renderer())
    return nullptr;
  const TCustomRvsGrid* grid = RvsGrid();
  const bool skip = grid != nullptr && (grid->OptionsEx() & RvsGridOptionBit(egoSkipRendering));
  if (skip && !fBinding->Attributes().Contains(caAlwaysRender))
    return nullptr;
  return dynamic_cast<IRvsRender*>(fBinding->Renderer().get());
}

int TRvsGridColumn::GetSortMode() const {
  const TCustomRvsGrid* grid = RvsGrid();
  if (fBinding == nullptr || grid == nullptr || grid->View() == nullptr)
    return 0;
  return grid->View()->GetSortMode(fBinding);
}

// Uses the grid without a null test, so it may be called only for a column that has one. The check
// boxes sit in the first cell column, which alone gets the extra room.
int TRvsGridColumn::CellWidth(const QString& text) const {
  const TCustomRvsGrid* grid = RvsGrid();
  int width = grid->Measurer().TextWidth(text) + 8;
  if (grid->HasOption(vgoCheckboxes) && grid->CellByColumn(this) == 0)
    width += TCustomVornGrid::kCheckBoxSize;
  return width;
}

int TRvsGridColumn::DefaultWidth() const {
  const TCustomRvsGrid* grid = RvsGrid();
  if (fBinding == nullptr || grid == nullptr)
    return TVornGridColumn::DefaultWidth();
  const bool narrow = IsGridStringType(fBinding->DataType()) && fBinding->Length() <= 12;
  // The width is that of a sample text: DisplayWidth 10 measures ten zeros, or ten letters O for a
  // string column of at most 12 characters. A negative DisplayWidth counts as 0, as a string
  // cannot have a negative length.
  const QString sample(std::max(fBinding->DisplayWidth(), 0), narrow ? u'O' : u'0');
  int width = grid->Measurer().TextWidth(sample) + 8;
  if (grid->HasOption(vgoCheckboxes) && grid->CellByColumn(this) == 0)
    width += TCustomVornGrid::kCheckBoxSize + 2;
  if (grid->Header().HasOption(vhoVisible)) {
    const int caption = grid->Measurer().TextWidth(ActualCaption()) + 16;
    // A caption may widen the column, but not beyond 100 pixels unless the data is already wider.
    // With data 60 and caption 140 the result is 100; with data 120 and caption 200 it stays 120.
    width = std::max(width, std::min(caption, std::max(100, width)));
  }
  if (TCustomRvsGrid* owner = RvsGrid(); owner->OnDefaultWidth)
    owner->OnDefaultWidth(owner, const_cast<TRvsGridColumn*>(this), width);
  return width;
}

// Measures the displayed rows first and in full, then the rows below and the rows above for as
// long as the time budget lasts. On a long table the result therefore covers what the user sees
// but may miss a wider text far away. Zero for the budget means 32 ms.
int TRvsGridColumn::OptimalWidth(unsigned maxMeasuringTime) const {
  TCustomRvsGrid* grid = RvsGrid();
  int width = MinWidth();
  if (fBinding == nullptr || grid == nullptr) {
    width = TVornGridColumn::OptimalWidth();
  } else {
    const int col = grid->CellByColumn(this);
    const int64_t budget = maxMeasuringTime == 0 ? 32 : int64_t(maxMeasuringTime);
    const ISteadyClock& clock = SteadyClock();
    const int64_t start = clock.NowMs();
    const int rows = grid->RowCount();
    // The inner max keeps the upper bound at 0 for an empty grid; std::clamp requires that it is
    // not below the lower one.
    const int top = std::clamp(grid->Model().TopRow(), 0, std::max(rows - 1, 0));
    // The extra row covers one that is partly visible: a height of 205 with rows of 20 gives 10 +
    // 1 = 11.
    const int shown = grid->GetEffectiveRowHeight() > 0
                          ? grid->Model().ViewportSize().Height / grid->GetEffectiveRowHeight() + 1
                          : rows;
    const int bottom = std::min(rows, top + shown); // one past the displayed rows
    const auto measure = [&](int row) {
      width = std::max(width, CellWidth(grid->GetCellText({col, row})));
    };
    // Whether the budget is spent; looked at every 64 rows, as the clock costs more than a
    // cell.
    const auto spent = [&](int& counter) {
      ++counter;
      return (counter & 63) == 0 && clock.NowMs() - start > budget;
    };
    for (int row = top; row < bottom; ++row)
      measure(row);
    int counter = 0;
    for (int row = bottom; row < rows; ++row) {
      measure(row);
      if (spent(counter))
        break;
    }
    // The start time is not reset along with the counter, so both directions share one budget. If
    // the rows below used it up, this loop still measures up to 64 rows before it looks at the
    // clock.
    counter = 0;
    for (int row = top - 1; row >= 0; --row) {
      measure(row);
      if (spent(counter))
        break;
    }
    if (IRvsRender* renderer = Renderer())
      renderer->Adjust(width);
  }
  if (grid != nullptr && grid->OnOptimize)
    grid->OnOptimize(grid, const_cast<TRvsGridColumn*>(this), width);
  // The limits come last, so neither the renderer nor the handler can push the width past them.
  // Zero or less means no limit, and the maximum wins if the two contradict each other.
  if (MinWidth() > 0)
    width = std::max(width, MinWidth());
  if (MaxWidth() > 0)
    width = std::min(width, MaxWidth());
  return width;
}

TRvsGridColumn* TRvsGridColumns::Find(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Mapping().compare(name, Qt::CaseInsensitive) == 0)
      return Items(i);
  return nullptr;
}

// ---- Link and model

TRvsGridLink::TRvsGridLink(TRvsGridModel* owner) : fOwner(owner) {
  assert(owner != nullptr && "a grid link needs its model");
}

void TRvsGridLink::HandleEvent(PRvsEvent event) {
  if (event != nullptr)
    fOwner->HandleEvent(*event);
}

// Listens to the table on the model's behalf. It is a separate interface object that others may
// hold longer than the model lives, so the model's destructor clears fModel and later notices do
// nothing.
class TRvsGridModel::TSexton : public IRvsSexton {
 public:
  explicit TSexton(TRvsGridModel* model) : fModel(model) {}
  void TableDestroying(TRvsTable* table) override {
    if (fModel != nullptr)
      fModel->TableGone(table);
  }
  TRvsGridModel* fModel;
};

TRvsGridModel::TRvsGridModel() : fSexton(MakeInterface<TSexton>(this)) {}

TRvsGridModel::~TRvsGridModel() {
  // Set before anything is detached, because HandleEvent then ignores whatever the following steps
  // cause. The sexton's back pointer is cleared only after AttachTable has used the sexton to
  // unregister.
  fClosing = true;
  AttachTable(nullptr);
  static_cast<TSexton*>(fSexton.get())->fModel = nullptr;
  fLink.SetView(nullptr);
}

TCustomRvsGrid* TRvsGridModel::RvsGrid() const {
  return dynamic_cast<TCustomRvsGrid*>(Grid());
}

TRvsView* TRvsGridModel::ActualView() const {
  TRvsView* view = View();
  return view != nullptr && view->Actual() ? view : nullptr;
}

std::unique_ptr<TVornGridColumn> TRvsGridModel::CreateGridColumn(TVornGridColumns& collection) {
  return std::make_unique<TRvsGridColumn>(collection);
}

// The bookmarks and the focused record point into the old table, so a change of table drops them
// all. Attaching the same table again returns early and keeps them. The sexton is registered in
// two roles and must be removed from both.
void TRvsGridModel::AttachTable(TRvsTable* table) {
  if (table == fTable)
    return;
  if (fTable != nullptr) {
    fTable->RemoveDeacon(fSexton);
    fTable->RemoveSexton(fSexton);
  }
  if (fCheckList)
    fCheckList->Clear();
  if (fSelection)
    fSelection->Clear();
  fFocusedRecord = nullptr;
  fTable = table;
  if (fTable != nullptr) {
    fTable->AppendSexton(fSexton);
    fTable->AppendDeacon(fSexton);
  }
}

void TRvsGridModel::TableGone(TRvsTable* table) {
  if (table != fTable)
    return;
  // The table unregisters nobody while it tells: forget it without touching it again.
  fTable = nullptr;
  fFocusedRecord = nullptr;
  if (fCheckList)
    fCheckList->Clear();
  if (fSelection)
    fSelection->Clear();
}

// Compares and removes by pointer in the three places where the model keeps records. A store that
// is not emptied here would go on holding the address of a deleted record.
void TRvsGridModel::RecordGone(TRvsRecord* record) {
  if (record == nullptr)
    return;
  if (record == fFocusedRecord)
    fFocusedRecord = nullptr;
  if (fCheckList)
    fCheckList->Remove(record);
  if (fSelection)
    fSelection->Remove(record);
}

void TRvsGridModel::ForgetFocusedRecordIfGone() {
  if (fFocusedRecord == nullptr)
    return;
  // Compares addresses only: the record may have been freed and must not be read.
  TRvsView* view = ActualView();
  if (view != nullptr) {
    TRvsViewRecords* records = view->Records();
    for (int i = 0, count = records->Count(); i < count; ++i)
      if (records->GetItem(i) == fFocusedRecord)
        return;
  }
  // Also reached without an actual view: a pointer that cannot be confirmed is dropped rather than
  // kept.
  fFocusedRecord = nullptr;
}

// Depends on whether either store exists, so it has to run after each creation or release of one.
// With a store present the link must hear deletes at once, or the store would keep dead records.
void TRvsGridModel::UpdateCallTime() {
  fLink.SetCall(fCheckList || fSelection ? ctAlways : ctNormal);
}

// Columns are created from the table only when the grid has none; otherwise the existing ones are
// just bound again. Created ones are marked as such, which lets a later change of source remove
// them without touching columns set up by hand.
void TRvsGridModel::BindColumns() {
  TCustomRvsGrid* grid = RvsGrid();
  if (grid == nullptr)
    return;
  TRvsGridColumns& columns = grid->Columns();
  TRvsView* view = View();
  if (view != nullptr && columns.Count() == 0 && view->ViewTable() != nullptr) {
    TRvsColumnList* list = view->ViewTable()->Columns();
    columns.BeginUpdate();
    for (int i = 0; i < list->Count(); ++i) {
      auto* source = static_cast<TRvsColumn*>(list->GetItem(i));
      if (!source->Visible())
        continue;
      TRvsGridColumn* column = columns.Add();
      column->SetAutoCreated(true);
      column->SetOptions(ColumnOptionBit(vcoVisible) | ColumnOptionBit(vcoResizable) |
                         ColumnOptionBit(vcoDraggable));
      // Set last, because this is what binds the new column and fetches its caption, hint and
      // alignment from the table column.
      column->SetMapping(source->Name());
    }
    columns.EndUpdate();
    return;
  }
  for (int i = columns.Count() - 1; i >= 0; --i)
    columns.Items(i)->Rebind();
}

void TRvsGridModel::SetupFromView() {
  TCustomRvsGrid* grid = RvsGrid();
  TRvsView* view = ActualView();
  if (view != nullptr)
    grid->SetupRows(view->Count(), view->Locking().ToBits() == 2);
  else
    grid->ClearRows();
}

// Events with Moment set skip all work on the grid, but a delete among them still reaches
// RecordGone at the end. This keeps the stored pointers valid even while the display is not being
// updated.
void TRvsGridModel::HandleEvent(const TRvsEvent& event) {
  if (fClosing)
    return;
  TCustomRvsGrid* grid = RvsGrid();
  if (grid == nullptr || grid->Destroying())
    return;
  if (!event.Moment) {
    TRvsView* view = View();
    const bool bookmarks = view != nullptr && view->Locking().ToBits() == 2;
    switch (event.Reason) {
    case evSourceChange: {
      // First, so that bookmarks of the old table are gone before columns and rows are rebuilt for
      // the new one.
      AttachTable(view != nullptr ? view->ViewTable() : nullptr);
      grid->LaunchLayout();
      BeginUpdate();
      TRvsGridColumns& columns = grid->Columns();
      // Backwards, as a deletion shifts the indexes after it. If this empties the collection,
      // BindColumns below creates columns for the new table.
      for (int i = columns.Count() - 1; i >= 0; --i)
        if (columns.Items(i)->AutoCreated())
          columns.Delete(i);
      BindColumns();
      TRvsView* actual = ActualView();
      SetRowCount(actual != nullptr ? actual->Count() : 0);
      EndUpdate();
      grid->FinishLayout();
      SetupFromView();
      break;
    }
    case evStatusChange:
      // Without a check list or selection the link hears no deletes while the table holds
      // its events back, so the rows may have been replaced under the focused record.
      if (fLink.Call() == ctNormal)
        ForgetFocusedRecordIfGone();
      SetupFromView();
      break;
    case evFieldsChange:
      BindColumns();
      break;
    case evRecordInsert:
      // Counts on from the grid's own row count, so every insert and delete event has to arrive
      // exactly once for grid and view to agree. A status or source change reads the count from
      // the view again.
      grid->SetupRows(RowCount() + 1, bookmarks);
      break;
    case evRecordDelete:
      grid->SetupRows(std::max(RowCount() - 1, 0), bookmarks);
      break;
    case evRecordUpdate:
    case evRecordSignal: {
      const int from = std::min(event.OldRow, event.NewRow);
      const int to = std::max(event.OldRow, event.NewRow);
      // A record moving from row 7 to row 3 shifts those between, so rows 3 to 7 are repainted.
      // Negative rows and rows past the end are left out.
      for (int row = std::max(from, 0); row <= to && row < RowCount(); ++row)
        grid->InvalidateRow(row);
      // A record that moved takes the rows between along; the focus follows its record.
      if (event.OldRow != event.NewRow)
        grid->FixFocus();
      break;
    }
    }
  }
  // Outside the Moment test on purpose, see above. The focused record, if it is the deleted one,
  // is forgotten here, so a later FixFocus falls back to the base behaviour.
  if (event.Reason == evRecordDelete)
    RecordGone(event.Origin);
}

// ---- Grid

TCustomRvsGrid::TCustomRvsGrid() : TCustomVornGrid(std::make_unique<TRvsGridModel>()) {}

TCustomRvsGrid::~TCustomRvsGrid() {
  // The stores are this class's: the base destructor cannot reach the overrides. Leaving
  // the view tells the model, which no longer acts on it.
  Model().fClosing = true;
  Model().fSelection.reset();
  Model().fCheckList.reset();
  Model().Link().SetView(nullptr);
}

std::unique_ptr<TVornGridColumns> TCustomRvsGrid::CreateColumns() {
  return std::make_unique<TRvsGridColumns>(this);
}

void TCustomRvsGrid::SetOptionsEx(TRvsGridOptions value) {
  if (value == fOptionsEx)
    return;
  fOptionsEx = value;
  Invalidate();
}

// Null for the header (negative rows), for rows past the end and without an actual view. The
// callers pass cells unchecked and rely on that.
TRvsRecord* TCustomRvsGrid::RecordOf(int row) const {
  TRvsView* view = Model().ActualView();
  if (view == nullptr || row < 0 || row >= view->Count())
    return nullptr;
  return view->Records()->GetItem(row);
}

namespace {

// Prices and amounts read with their thousands grouped; integers (numbers of orders and
// trades among them) as they are. Texts a formatter made are left alone.
bool GroupsThousands(const TRvsColumn* column) {
  const TRvsDataType type = column->DataType();
  return (type == dtCurrency || type == dtFixed || type == dtDouble) && !column->Formatter();
}

// The locale's group separator put between every three digits of the integer part of a
// plain number text ("-1234567.5" gives "-1,234,567.5"); other texts are returned as they are.
void GroupDigits(QString& text, const FormatSettings& settings) {
  const qsizetype start = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
  qsizetype end = start;
  while (end < text.size() && text[end].isDigit())
    ++end;
  if (end - start <= 3 || settings.ThousandSeparator.isNull())
    return;
  // A digit run followed by something other than the decimal separator is not a plain number:
  // "1234 kg" stays as it is.
  if (end < text.size() && text[end] != settings.DecimalSeparator)
    return;
  // Works from the right, so that an insertion does not move the places still to come. In
  // "-1234567.5" start is 1 and end is 8: the separators go in at 5 and then at 2, and the next
  // place, -1, ends the loop.
  for (qsizetype at = end - 3; at > start; at -= 3)
    text.insert(at, settings.ThousandSeparator);
}

} // namespace

// The text passes through three stages: the record formats it, thousands are grouped for amounts,
// and OnGetText comes last and so receives the grouped text. Drawing, search, width measuring and
// export take their texts from here, and thus agree with the display.
QString TCustomRvsGrid::GetCellText(TPoint cell) {
  TRvsGridColumn* column = cell.X >= 0 && cell.X < ColCount() ? ColumnByCell(cell.X) : nullptr;
  TRvsRecord* record = RecordOf(cell.Y);
  if (column == nullptr || column->Binding() == nullptr || record == nullptr)
    return {};
  QString text = record->Format(column->Binding());
  if (GroupsThousands(column->Binding()))
    GroupDigits(text, EngineFormatSettings());
  if (OnGetText)
    OnGetText(this, column, record, text);
  return text;
}

// The record store is added after the base has done its part, and DeleteSelection goes the other
// way round. The call time follows at once, so that no delete is missed while the store exists.
// The check list works the same way.
void TCustomRvsGrid::CreateSelection() {
  TCustomVornGrid::CreateSelection();
  Model().fSelection = std::make_unique<TRvsGridBookmarks>(&Model().Link());
  Model().UpdateCallTime();
}

void TCustomRvsGrid::DeleteSelection() {
  Model().fSelection.reset();
  Model().UpdateCallTime();
  TCustomVornGrid::DeleteSelection();
}

void TCustomRvsGrid::CreateCheckList() {
  TCustomVornGrid::CreateCheckList();
  Model().fCheckList = std::make_unique<TRvsGridBookmarks>(&Model().Link());
  Model().UpdateCallTime();
}

void TCustomRvsGrid::DeleteCheckList() {
  Model().fCheckList.reset();
  Model().UpdateCallTime();
  TCustomVornGrid::DeleteCheckList();
}

// The base can refuse the cell, and then the renderer is not asked. Without a renderer or a record
// the base's consent stands.
bool TCustomRvsGrid::FormatCell(ICanvas& canvas, const TRect& rect, TPoint cell,
                                TTarvoDrawStates states) {
  if (!TCustomVornGrid::FormatCell(canvas, rect, cell, states))
    return false;
  TRvsGridColumn* column = cell.X >= 0 && cell.X < ColCount() ? ColumnByCell(cell.X) : nullptr;
  IRvsRender* renderer = column != nullptr ? column->Renderer() : nullptr;
  TRvsRecord* record = RecordOf(cell.Y);
  if (renderer == nullptr || record == nullptr)
    return true;
  return renderer->Format(canvas, column->Binding(), record, rect);
}

// Draws in layers: the base first, then the OnRenderCellRect handler, then the content. A renderer
// that returns true has drawn the content itself; with false the plain text is drawn as if there
// were no renderer.
void TCustomRvsGrid::RenderCell(ICanvas& canvas, const TRect& rect, TPoint cell,
                                TTarvoDrawStates states) {
  TCustomVornGrid::RenderCell(canvas, rect, cell, states);
  TRvsGridColumn* column = cell.X >= 0 && cell.X < ColCount() ? ColumnByCell(cell.X) : nullptr;
  TRvsRecord* record = RecordOf(cell.Y);
  if (column == nullptr || column->Binding() == nullptr || record == nullptr)
    return;
  // A copy handed to the handler, so that a change to it affects the renderer and the text below
  // but not the caller's rectangle.
  TRect room = rect;
  if (OnRenderCellRect)
    OnRenderCellRect(*this, canvas, room, cell, states);
  if (IRvsRender* renderer = column->Renderer();
      renderer != nullptr && renderer->Render(canvas, column->Binding(), record, room))
    return;
  const QString text = GetCellText(cell);
  if (!text.isEmpty() && room.Width() > 0)
    DrawCellText(canvas, room, column, text);
}

QString TCustomRvsGrid::GetCellHint(TPoint cell) {
  TRvsGridColumn* column = cell.X >= 0 && cell.X < ColCount() ? ColumnByCell(cell.X) : nullptr;
  TRvsRecord* record = RecordOf(cell.Y);
  if (column == nullptr || column->Binding() == nullptr || record == nullptr)
    return {};
  TRvsColumn* binding = column->Binding();
  // A null renderer is fine here, as dynamic_cast of null gives null. An empty hint from the
  // renderer does not end the search: the formatter is asked next.
  if (auto* provider = dynamic_cast<IHintProvider*>(column->Renderer())) {
    QString hint = provider->GetHint(binding, record);
    if (!hint.isEmpty())
      return hint;
  }
  if (auto* provider = dynamic_cast<IHintProvider*>(binding->Formatter().get()))
    return provider->GetHint(binding, record);
  return {};
}

void TCustomRvsGrid::DrawCellText(ICanvas& canvas, const TRect& rect, TRvsGridColumn* column,
                                  const QString& text) {
  const int room = rect.Width();
  QString shown = text;
  if (canvas.TextWidth(text) > room) {
    const bool asterisks = column->Shorten == tsAsterisk ||
                           (column->Shorten == tsAuto && column->Binding() != nullptr &&
                            IsGridAsteriskType(column->Binding()->DataType()));
    if (asterisks) {
      shown = QString(text.size(), u'*');
    } else {
      // The longest beginning that fits with the ellipsis after it (found by halving).
      static const QString kEllipsis(QChar(0x2026));
      // At least low characters are known to fit, or low is 0; more than high do not. Rounding mid
      // up makes low = mid advance. With 10 characters of which 6 fit, mid runs 5, 8, 6, 7 and low
      // ends at 6. If nothing fits, the ellipsis stands alone.
      qsizetype low = 0;
      qsizetype high = text.size();
      while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (canvas.TextWidth(text.left(mid) + kEllipsis) <= room)
          low = mid;
        else
          high = mid - 1;
      }
      shown = text.left(low) + kEllipsis;
    }
  }
  canvas.TextOut(rect, shown, column->ActualAlign());
}

// In rsmView mode the view searches its data, for string columns that are not references.
// Otherwise the displayed texts are compared row by row from the current one. The result is a row,
// or -1 when nothing can be searched or the displayed texts hold no match.
int TCustomRvsGrid::IncrementalSearch(TVornGridColumn* base, const QString& text) {
  auto* column = dynamic_cast<TRvsGridColumn*>(base);
  TRvsView* view = Model().ActualView();
  if (view == nullptr || column == nullptr || column->Binding() == nullptr || text.isEmpty())
    return -1;
  TRvsColumn* binding = column->Binding();
  if (SearchMode == rsmView) {
    if (!IsGridStringType(binding->DataType()) || binding->IsReference())
      return -1;
    return view->Find({Variant(text)}, column->Mapping(), TRvsLocateOptions{loNoCase, loPartial});
  }
  const int rows = RowCount();
  if (rows == 0)
    return -1;
  const int col = CellByColumn(column);
  const bool numeric = IsGridNumericType(binding->DataType());
  // Full case folding on both sides, so that e.g. "STRASSE" begins with "straß".
  const QString wanted = FoldUserText(text);
  // Without a current row the search starts at the top. The current row is tested first and the
  // search wraps: with 5 rows and start 3 the order is 3, 4, 0, 1, 2.
  const int start = std::clamp(Current().Y, 0, rows - 1);
  int row = start;
  do {
    QString cellText = GetCellText({col, row});
    // Group separators are removed so that typing "1234" finds "1,234.50". Other texts keep their
    // spaces, with no-break ones turned into plain ones that can be typed.
    if (numeric) {
      cellText.remove(kNoBreakSpace);
      cellText.remove(u' ');
      if (const QChar grouping = EngineFormatSettings().ThousandSeparator; !grouping.isNull())
        cellText.remove(grouping);
    } else {
      cellText.replace(kNoBreakSpace, u' ');
    }
    if (!cellText.isEmpty() && FoldUserText(cellText).startsWith(wanted))
      return row;
    row = row + 1 < rows ? row + 1 : 0;
  } while (row != start);
  return -1;
}

// Repeated clicks lead from unsorted to ascending to descending and back to unsorted. The sign of
// the mode is the direction, and its absolute value is the column's place in the order, counted
// from 1. An empty key stands for removal.
QString TCustomRvsGrid::ClickedOrder(TRvsGridColumn* column, bool ctrl) const {
  const int mode = column->SortMode();
  QString key = mode == 0  ? column->Mapping()
                : mode > 0 ? column->Mapping() + QStringLiteral(" desc")
                           : QString();
  if (ctrl) {
    // An empty order splits into a single empty key. JoinKeys drops it, so the first column added
    // gives "a" and not ",a".
    QStringList keys = View()->OrderBy().split(u',');
    if (mode == 0)
      keys.append(key);
    else if (std::abs(mode) - 1 < keys.size())
      keys[std::abs(mode) - 1] = key;
    return JoinKeys(keys);
  }
  // A plain click on a grid sorted by several columns starts over with this column ascending,
  // whatever its direction was.
  if (SortedColumnCount() > 1)
    return column->Mapping();
  return key;
}

void TCustomRvsGrid::DoClickCell(TPoint cell) {
  if (cell.Y < 0 && View() != nullptr && !HasOption(vgoHideSort) && cell.X >= 0 &&
      cell.X < ColCount()) {
    const TShiftState shift = Model().HeaderShiftState;
    TRvsGridColumn* column = ColumnByCell(cell.X);
    ICursorService& cursors = CursorService();
    const TCursor oldCursor = cursors.ScreenCursor();
    cursors.SetScreenCursor(crAppStart);
    {
      // Lives until the focus is settled, so that the row events caused by the sort do not reach
      // OnRowNoChange, and the cursor comes back even if sorting throws. The base click handling
      // below runs after both are restored.
      TSortGuard guard(*this, [&cursors, oldCursor]() { cursors.SetScreenCursor(oldCursor); });
      {
        LaunchLayout();
        // Ends the layout at the inner brace, before FixFocus and ScrollIntoView, which need the
        // rows in their final arrangement.
        struct TLayoutEnd {
          TCustomRvsGrid& Grid;
          ~TLayoutEnd() { Grid.FinishLayout(); }
        } layout{*this};
        if (column != nullptr) {
          const QString order = ClickedOrder(column, (shift & ssCtrl) != 0);
          // Only the column changes here. The focus stays on its row, so the record remembered for
          // it is the one FixFocus looks for after the sort.
          MoveFocusTo({cell.X, Current().Y}, true, 0);
          View()->SetOrderBy(order);
        }
      }
      FixFocus();
      if (Current().X >= 0 && Current().Y >= 0)
        ScrollIntoView(Current());
    }
  }
  TCustomVornGrid::DoClickCell(cell);
}

void TCustomRvsGrid::DoFocusCell(TPoint cell) {
  TRvsGridModel& model = Model();
  // Remembers the record and not just its row, since sorting and moves change the row. A cell
  // outside the data clears it.
  model.fFocusedRecord =
      cell.X >= 0 && cell.X < ColCount() && cell.Y >= 0 ? RecordOf(cell.Y) : nullptr;
  TCustomVornGrid::DoFocusCell(cell);
}

void TCustomRvsGrid::FixFocus() {
  TRvsGridModel& model = Model();
  TRvsView* view = model.ActualView();
  if (model.fFocusedRecord != nullptr && view != nullptr) {
    // The view may already hold rows the grid has not taken over, so the found row is also checked
    // against the grid's own count.
    const int row = view->IndexOf(model.fFocusedRecord);
    if (row >= 0 && row < RowCount()) {
      // With no focused column yet, the first one is taken.
      MoveFocusTo({std::max(Current().X, 0), row}, false, 0);
      return;
    }
  }
  TCustomVornGrid::FixFocus();
}

namespace {

// Copied numbers carry no group separators, whatever the display shows.
void DropGroupSeparators(QString& text) {
  const QChar grouping = EngineFormatSettings().ThousandSeparator;
  const auto separator = [grouping](QChar ch) {
    return ch == kNoBreakSpace || ch == u' ' || ch == QChar(0x202F) ||
           (ch == grouping && !grouping.isNull());
  };
  // Looks before removing, so that a text without separators, the usual case, is not touched.
  if (std::any_of(text.cbegin(), text.cend(), separator))
    text.removeIf(separator);
}

} // namespace

QString TCustomRvsGrid::CopyCellText(TPoint cell) {
  QString text = GetCellText(cell);
  TRvsGridColumn* column = ColumnByCell(cell.X);
  if (column != nullptr && column->Binding() != nullptr &&
      IsGridNumericType(column->Binding()->DataType()))
    DropGroupSeparators(text);
  return text;
}

// Without extendedContent the result is the current cell alone and columnNames has no effect.
// Otherwise it is a header line and one line for each record of the view, with tabs between the
// cells. The header is present in both cases: captions with columnNames, mappings without.
QString TCustomRvsGrid::CopyText(bool columnNames, bool extendedContent) {
  TRvsView* view = Model().ActualView();
  if (view == nullptr || ColCount() == 0)
    return {};
  if (!extendedContent) {
    const TPoint cell = Current();
    if (cell.X < 0 || cell.Y < 0 || cell.X >= ColCount() || cell.Y >= RowCount())
      return {};
    return CopyCellText(cell);
  }
  static const QString kLineEnd = QStringLiteral("\r\n");
  // The columns the grid shows, in their order: a hidden column is not part of the copy.
  std::vector<TRvsGridColumn*> columns;
  for (int col = 0; col < ColCount(); ++col) {
    TRvsGridColumn* column = ColumnByCell(col);
    if (column != nullptr && column->HasOption(vcoVisible))
      columns.push_back(column);
  }
  if (columns.empty())
    return {};
  QString text;
  for (size_t col = 0; col < columns.size(); ++col) {
    if (col > 0)
      text += u'\t';
    TRvsGridColumn* column = columns[col];
    // With names: the caption the header shows, on one line.
    QString name = column->Mapping();
    if (columnNames) {
      name = column->ActualCaption();
      if (name.isEmpty() && column->Binding() != nullptr)
        name = column->Binding()->DisplayLabel();
      // A line break in a caption would split the header line and shift the rows below it when
      // pasted.
      name.replace(u'\n', u' ');
      name.remove(u'\r');
    }
    text += name;
  }
  text += kLineEnd;
  // Finishes the indicator on every way out, including an exception from a formatter or handler.
  struct TProgress {
    IProgressIndicator* Indicator;
    ~TProgress() {
      if (Indicator != nullptr)
        Indicator->Finish();
    }
  } progress{ProgressIndicator};
  if (ProgressIndicator != nullptr)
    ProgressIndicator->Start(Translator().Translate(u"Rvs.Errors",
                                                    QStringLiteral("RvsCopyProgress"),
                                                    QStringLiteral("Copying rows...")),
                             view->Count(), 2);
  // Each cell is what GetCellText and CopyCellText give.
  const int cols = int(columns.size());
  std::vector<bool> numeric(columns.size(), false);
  for (size_t col = 0; col < columns.size(); ++col)
    numeric[col] = columns[col]->Binding() != nullptr &&
                   IsGridNumericType(columns[col]->Binding()->DataType());
  TRvsViewRecords* records = view->Records();
  for (int row = 0; row < view->Count(); ++row) {
    if (ProgressIndicator != nullptr)
      ProgressIndicator->Step();
    TRvsRecord* record = records->GetItem(row);
    for (int col = 0; col < cols; ++col) {
      if (col > 0)
        text += u'\t';
      TRvsGridColumn* column = columns[size_t(col)];
      // The tab is already written, so an unbound column leaves an empty field and the following
      // cells stay under their headings.
      if (column->Binding() == nullptr)
        continue;
      // GroupDigits is not needed here: the types it applies to are all numeric, and numeric cells
      // lose their separators below anyway.
      QString cell = record->Format(column->Binding());
      if (OnGetText)
        OnGetText(this, column, record, cell);
      if (numeric[size_t(col)])
        DropGroupSeparators(cell);
      text += cell;
    }
    text += kLineEnd;
  }
  return text;
}

void TCustomRvsGrid::CopyToClipboard(bool columnNames, bool extendedContent) {
  const QString text = CopyText(columnNames, extendedContent);
  // With nothing to copy, the clipboard keeps what it had.
  if (!text.isEmpty())
    Clipboard().SetText(text);
}

void TCustomRvsGrid::OptimizeColumns() {
  // Stays off afterwards, so the measured widths are not given up for fitting the grid's width.
  SetOptions(Options() & ~GridOptionBit(vgoFitWidth));
  LaunchLayout();
  Model().BeginUpdate();
  // Undoes the two calls above in reverse order, also when measuring throws.
  struct TEnd {
    TCustomRvsGrid& Grid;
    ~TEnd() {
      Grid.Model().EndUpdate();
      Grid.FinishLayout();
    }
  } end{*this};
  const int cols = ColCount();
  // Shares about 500 ms among the columns, hidden ones counted too: 10 columns get 50 ms each. The
  // lower bound of 1 matters beyond 500 columns, as a budget of 0 would make OptimalWidth use its
  // default of 32 ms.
  const unsigned budget = cols > 0 ? unsigned(std::max(1, 500 / cols)) : 500u;
  for (int col = 0; col < cols; ++col) {
    TRvsGridColumn* column = ColumnByCell(col);
    if (column != nullptr && column->HasOption(vcoVisible))
      column->SetWidth(column->OptimalWidth(budget));
  }
}

int TCustomRvsGrid::GetDesiredHeight(int count) const {
  // With a lead of 20, spacing 1, row height 18 and 10 rows this gives 20 + 19 * 10 + 6 = 216.
  return RowAxis().Lead + (RowAxis().Spacing + GetEffectiveRowHeight()) * count + 6;
}

int TCustomRvsGrid::DesiredWidth() const {
  return ColumnAxis().Extent + 6 + VerticalScrollBarWidth();
}

// Writes the text the grid displays, not the stored value: the first grid column bound to the
// given one is looked up, and position.Row serves as the grid row. A column the grid does not have
// writes nothing.
void TRvsGridTextExporter::WriteValue(TRvsExportPosition position, TRvsColumn* column,
                                      TRvsRecord* /*row*/) {
  if (Grid == nullptr || column == nullptr)
    return;
  int cell = -1;
  for (int col = 0; col < Grid->ColCount() && cell < 0; ++col) {
    const TRvsGridColumn* gridColumn = Grid->ColumnByCell(col);
    if (gridColumn != nullptr && gridColumn->Binding() == column)
      cell = col;
  }
  if (cell < 0)
    return;
  const QString text = Grid->GetCellText({cell, position.Row});
  // Characters that Windows-1251 lacks cannot survive this conversion. It comes before
  // AppendString, whose length is therefore a count of bytes.
  const std::string bytes = Win1251::EncodeLossy(text.toStdU16String());
  if (IsStringType(column->DataType()))
    AppendString(fBuffer, bytes.data(), int(bytes.size()));
  else
    fBuffer.append(bytes);
}
