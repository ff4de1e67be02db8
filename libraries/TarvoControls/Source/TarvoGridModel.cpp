/*
 * Links the grid base class to two partners, the presentation and the grid in fGrid. Settings flow
 * outwards: flavors become base options, and column and header changes are reported to the
 * presentation. Requests flow the other way: sizes, cell hits and row positions are answered by
 * the grid, with the base class as fallback while none is attached. Either partner may be absent,
 * so both are tested before use.
 */
#include "libraries/TarvoControls/Source/TarvoGridModel.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"

#include <algorithm>

TVornGridModel::TVornGridModel() {
  SetOptions(kDefaultBaseOptions);
}

TVornGridModel::~TVornGridModel() = default;

std::unique_ptr<TVornGridColumn> TVornGridModel::CreateGridColumn(TVornGridColumns& collection) {
  return std::make_unique<TVornGridColumn>(collection);
}

std::unique_ptr<TVornGridModelColumn> TVornGridModel::CreateModelColumn() {
  return std::make_unique<TVornGridModelColumn>();
}

TVornGridModelColumn* TVornGridModel::AddColumn() {
  // The cast relies on AppendColumn handing back the column it was just given.
  auto* column = static_cast<TVornGridModelColumn*>(AppendColumn(CreateModelColumn()));
  // Ten columns added inside one update lead to a single HeaderSettingsChanged at its end instead
  // of ten ColumnAdded calls.
  if (IsUpdating())
    ++fPendingColumns;
  else if (Presentation() != nullptr)
    Presentation()->ColumnAdded();
  return column;
}

void TVornGridModel::UpdateEnded() {
  if (fPendingColumns > 0) {
    // Reset before the call, so an update that the presentation opens and closes in response does
    // not announce the same columns again.
    fPendingColumns = 0;
    if (Presentation() != nullptr)
      Presentation()->HeaderSettingsChanged();
  }
}

TVornGridFlavors TVornGridModel::FlavorsOf(TVornGridOptions options) {
  // Flavors keep the bit positions of the options, so a mask is the whole conversion.
  return options & ~GridOptionBit(vgoRowHilight);
}

void TVornGridModel::SetFlavors(TVornGridFlavors value) {
  if (value == fFlavors)
    return;
  // Stored first, because the HasFlavor tests below take only the flavor to look for and must see
  // the new value.
  fFlavors = value;
  BeginUpdate();
  // Built up from the defaults each time, so a flavor that was switched off loses its option
  // without being cleared one by one.
  TVornGridBaseOptions options = kDefaultBaseOptions;
  // Header visibility is no flavor; it is asked of the grid, and without a grid the header bit is
  // not added.
  if (fGrid != nullptr && fGrid->Header().HasOption(vhoVisible))
    options |= GridBaseOptionBit(gboHeader);
  if (HasFlavor(TVornGridFlavor::ColLines))
    options |= GridBaseOptionBit(gboColLines);
  if (HasFlavor(TVornGridFlavor::RowLines))
    options |= GridBaseOptionBit(gboRowLines);
  if (HasFlavor(TVornGridFlavor::RowHilight))
    options |= GridBaseOptionBit(gboRowSelect);
  // The two Hide flavors work in reverse: their absence adds the option.
  if (!HasFlavor(TVornGridFlavor::HideFocus))
    options |= GridBaseOptionBit(gboAlwaysShowSelection);
  if (!HasFlavor(TVornGridFlavor::HideSort))
    options |= GridBaseOptionBit(gboHeaderClick);
  SetOptions(options);
  EndUpdate();
  // Indicator, VarHeight and FitWidth change the content size.
  ContentChanged();
}

void TVornGridModel::SetHeaderPopupMenu(QObject* value) {
  if (value == fHeaderPopupMenu.data())
    return;
  fHeaderPopupMenu = value;
  if (Presentation() != nullptr)
    Presentation()->HeaderSettingsChanged();
}

void TVornGridModel::SetHeaderOptions(TVornHeaderOptions value) {
  if (value == fHeaderOptions)
    return;
  // The exclusive or leaves only the bits that differ. Columns are rewritten only when word wrap
  // itself flips, so changing another header option keeps a wrap set on a single column.
  const bool wrapChanged = ((value ^ fHeaderOptions) & HeaderOptionBit(vhoWordWrap)) != 0;
  fHeaderOptions = value;
  if (wrapChanged) {
    BeginUpdate();
    const bool wrap = (value & HeaderOptionBit(vhoWordWrap)) != 0;
    for (int i = 0; i < ColumnCount(); ++i)
      Column(i)->SetHeaderWordWrap(wrap);
    EndUpdate();
  }
  if (Presentation() != nullptr)
    Presentation()->HeaderSettingsChanged();
}

void TVornGridModel::SetHeaderHeight(int value) {
  if (value == fHeaderHeight)
    return;
  // Stored before the presentation is told, so a height read back during the call is already the
  // new one.
  fHeaderHeight = value;
  if (Presentation() != nullptr)
    Presentation()->HeaderHeightChanged(value);
}

void TVornGridModel::HeaderColSizeDblClick(TVornGridModelColumn* column) {
  if (column != nullptr && column->GridColumn() != nullptr)
    column->GridColumn()->SetWidth(column->GridColumn()->OptimalWidth());
}

void TVornGridModel::ColumnSized(TVornGridModelColumn* column, int& newSize) {
  if (column == nullptr || column->GridColumn() == nullptr)
    return;
  TVornGridColumn* gridColumn = column->GridColumn();
  // The caller's value is corrected in place: with limits of 20 and 300, a drag to 500 comes back
  // as 300. MinWidth must not exceed MaxWidth, as std::clamp requires.
  newSize = std::clamp(newSize, gridColumn->MinWidth(), gridColumn->MaxWidth());
  // The dragged width becomes the column's own, so that later layouts keep it.
  gridColumn->fStoredWidth = newSize;
  column->SetWidth(newSize);
  // Told last, when both the stored and the shown width already hold the clamped value.
  if (fGrid != nullptr)
    fGrid->ColumnSized(gridColumn);
}

bool TVornGridModel::ColumnComboActive(TVornGridModelColumn* column) {
  return fGrid != nullptr && column != nullptr && fGrid->DoColComboActive(column->Index());
}

bool TVornGridModel::CanClickColumnCombo(TVornGridModelColumn* column) {
  return fGrid != nullptr && column != nullptr && fGrid->DoCanColCombo(column->Index());
}

void TVornGridModel::ClickColumnCombo(TVornGridModelColumn* column) {
  if (fGrid != nullptr && column != nullptr)
    fGrid->DoColumnCombo(column->Index());
}

void TVornGridModel::DrawColumnCombo(ICanvas& canvas, TVornGridModelColumn* column,
                                     const TRect& bounds) {
  if (fGrid == nullptr || column == nullptr)
    return;
  TVornGridDrawItem item;
  item.Grid = fGrid;
  item.Canvas = &canvas;
  item.Part = kDrawPartCell;
  item.Col = column->Index();
  // No data row has this index, which sets the combo's paint request apart from that of a cell.
  item.Row = -1;
  item.State = DrawStateBit(tdsSkipRendering);
  item.Rect = bounds;
  fGrid->Painter()->Paint(item);
}

void TVornGridModel::StyleApplied() {
  if (fGrid != nullptr)
    fGrid->Relayout();
}

void TVornGridModel::ContentChanged() {
  if (Presentation() != nullptr)
    Presentation()->ContentChanged();
}

TSize TVornGridModel::ContentSize() const {
  if (fGrid == nullptr)
    return TVornGridBase::ContentSize();
  const TVornGridAxis& columns = fGrid->ColumnAxis();
  const TVornGridAxis& rows = fGrid->RowAxis();
  // The lead is taken off on both axes: an extent of 500 with a lead of 20 gives 480.
  return {columns.Extent - columns.Lead, rows.Extent - rows.Lead};
}

TPoint TVornGridModel::CellAtPoint(TPoint point) const {
  return fGrid != nullptr ? fGrid->GetCellAtPoint(point) : TVornGridBase::CellAtPoint(point);
}

void TVornGridModel::CellSelected(TPoint cell) {
  // The same entry point that a mouse press on the already focused cell uses.
  if (fGrid != nullptr)
    fGrid->DoFocusCell(cell);
}

void TVornGridModel::ViewportPositionChanged(TPoint oldPosition, TPoint newPosition) {
  // A report with an unchanged position does not reach OnScroll.
  if (fGrid != nullptr && fGrid->OnScroll && oldPosition != newPosition)
    fGrid->OnScroll(*fGrid);
}

int TVornGridModel::RowTop(int row) const {
  return fGrid != nullptr ? fGrid->RowTopOf(row) : TVornGridBase::RowTop(row);
}

int TVornGridModel::RowExtent(int row) const {
  // Must come from the same source as RowTop, grid or base, or row tops and heights would not fit
  // together.
  return fGrid != nullptr ? fGrid->RowSize(row) : TVornGridBase::RowExtent(row);
}
