/*
 * Holds the model side of a grid: columns, row geometry, current cell, scroll position and value
 * cache. Scrolling runs through SetViewportPosition, which SetViewportSize and SetTopRow also use;
 * it clamps, stores, calls the hook and then tells the presentation. ContentSize, TopRow and
 * CellAtPoint take row edges from the virtual RowTop and RowExtent, so a descendant that overrides
 * them must keep the tops rising with the row number. Row count and row height are only stored:
 * setting them sends no notice.
 */
#include "libraries/TarvoControls/Source/TarvoGridBase.h"

#include <algorithm>

int TVornGridBaseColumn::Index() const {
  if (fOwner == nullptr)
    return -1;
  for (int i = 0; i < fOwner->ColumnCount(); ++i)
    if (fOwner->Column(i) == this)
      return i;
  return -1;
}

TVornGridBase::~TVornGridBase() = default;

void TVornGridBase::SetRowCount(int value) {
  fRowCount = std::max(value, 0);
}

void TVornGridBase::SetRowHeight(int value) {
  fRowHeight = std::max(value, 1);
}

TVornGridBaseColumn* TVornGridBase::Column(int index) const {
  if (index < 0 || index >= ColumnCount())
    return nullptr;
  return fColumns[size_t(index)].get();
}

TVornGridBaseColumn* TVornGridBase::AppendColumn(std::unique_ptr<TVornGridBaseColumn> column) {
  column->fOwner = this;
  fColumns.push_back(std::move(column));
  return fColumns.back().get();
}

void TVornGridBase::DeleteColumn(TVornGridBaseColumn* column) {
  const auto found = std::find_if(fColumns.begin(), fColumns.end(),
                                  [column](const auto& item) { return item.get() == column; });
  if (found == fColumns.end())
    return;
  // Take it out of the list before it goes, so that nothing it runs on the way sees it.
  std::unique_ptr<TVornGridBaseColumn> owned = std::move(*found);
  fColumns.erase(found);
  owned->fOwner = nullptr;
  // The count is already one lower here, while the column itself is freed when the function
  // returns. With three columns and X = 2, X becomes 1; deleting the sole column turns 0 into -1.
  if (fCurrent.X >= ColumnCount() && fCurrent.X >= 0)
    fCurrent.X = ColumnCount() - 1;
}

void TVornGridBase::MoveColumn(int from, int to) {
  check(from >= 0 && from < ColumnCount() && to >= 0 && to < ColumnCount(),
        "Column index out of range");
  if (from == to)
    return;
  std::unique_ptr<TVornGridBaseColumn> moving = std::move(fColumns[size_t(from)]);
  fColumns.erase(fColumns.begin() + from);
  // `to` is the position in the finished list and needs no correction after the erase: moving A
  // from 0 to 2 in A B C D leaves B C D, then gives B C A D.
  fColumns.insert(fColumns.begin() + to, std::move(moving));
  fColumns[size_t(to)]->Moved(from, to);
}

void TVornGridBase::SetOptions(TVornGridBaseOptions value) {
  fOptions = value;
}

bool TVornGridBase::SelectCell(TPoint cell) {
  if (!CanSelectCell(cell))
    return false;
  fCurrent = cell;
  CellSelected(cell);
  return true;
}

TPoint TVornGridBase::MaxViewportPosition() const {
  const TSize content = ContentSize();
  return {std::max(content.Width - fViewportSize.Width, 0),
          std::max(content.Height - fViewportSize.Height, 0)};
}

void TVornGridBase::SetViewportPosition(TPoint value) {
  const TPoint limit = MaxViewportPosition();
  value.X = std::clamp(value.X, 0, limit.X);
  value.Y = std::clamp(value.Y, 0, limit.Y);
  if (value == fViewportPosition)
    return;
  const TPoint old = fViewportPosition;
  fViewportPosition = value;
  ViewportPositionChanged(old, value);
  if (fPresentation != nullptr)
    fPresentation->ContentChanged();
}

void TVornGridBase::SetViewportSize(TSize value) {
  value.Width = std::max(value.Width, 0);
  value.Height = std::max(value.Height, 0);
  if (value == fViewportSize)
    return;
  // Stored before the clamp, which reads it: with content 1000 high and position 800, growing from
  // 200 to 400 pulls the position back to 600.
  fViewportSize = value;
  // A larger viewport may leave the old position past the end.
  SetViewportPosition(fViewportPosition);
}

TSize TVornGridBase::ContentSize() const {
  int width = 0;
  for (const auto& column : fColumns)
    if (column->Visible())
      width += column->Width();
  return {width, fRowCount > 0 ? RowTop(fRowCount - 1) + RowExtent(fRowCount - 1) : 0};
}

int TVornGridBase::RowExtent(int row) const {
  return row >= 0 && row < fRowCount ? fRowHeight : 0;
}

int TVornGridBase::TopRow() const {
  if (fRowCount == 0)
    return 0;
  // Rows rise monotonically: binary search for the last row whose top is at or above the
  // scroll position.
  int low = 0;
  int high = fRowCount - 1;
  while (low < high) {
    // Rounds up because low = middle must make progress: with low 3 and high 4, rounding down
    // would pick 3 for ever.
    const int middle = low + (high - low + 1) / 2;
    if (RowTop(middle) <= fViewportPosition.Y)
      low = middle;
    else
      high = middle - 1;
  }
  // Scrolled past its bottom edge, only the line under it shows: the next row is on top.
  if (low + 1 < fRowCount && RowTop(low) + RowExtent(low) <= fViewportPosition.Y)
    ++low;
  return low;
}

void TVornGridBase::SetTopRow(int row) {
  if (fRowCount == 0) {
    SetViewportPosition({fViewportPosition.X, 0});
    return;
  }
  // fRowCount itself is let through and stands for the end of the content. Ten rows of 20 give
  // 200, which SetViewportPosition cuts to 140 for a viewport 60 high.
  row = std::clamp(row, 0, fRowCount);
  const int top = row >= fRowCount ? ContentSize().Height : RowTop(row);
  SetViewportPosition({fViewportPosition.X, top});
}

TPoint TVornGridBase::CellAtPoint(TPoint point) const {
  if (point.X < 0 || point.Y < 0)
    return kNoCell;
  const int y = point.Y + fViewportPosition.Y;
  const int x = point.X + fViewportPosition.X;
  int row = -1;
  for (int i = TopRow(); i < fRowCount; ++i) {
    if (y < RowTop(i))
      break;
    if (y < RowTop(i) + RowExtent(i)) {
      row = i;
      break;
    }
  }
  int left = 0;
  for (int i = 0; i < ColumnCount(); ++i) {
    const TVornGridBaseColumn* column = fColumns[size_t(i)].get();
    // Hidden columns take no width but keep their index: with widths 50, hidden, 30, x = 60 lies
    // in column 2.
    if (!column->Visible())
      continue;
    if (x >= left && x < left + column->Width())
      return row >= 0 ? TPoint(i, row) : kNoCell;
    left += column->Width();
  }
  return kNoCell;
}

const Variant* TVornGridBase::CachedValue(TPoint cell) const {
  // The result points into the hash, so use it before the next CacheValue or ClearCache.
  const auto found = fCache.constFind(CacheKey(cell));
  return found == fCache.cend() ? nullptr : &found.value();
}

void TVornGridBase::CacheValue(TPoint cell, const Variant& value) {
  fCache.insert(CacheKey(cell), value);
}

void TVornGridBase::EndUpdate() {
  if (fUpdating == 0)
    return;
  if (--fUpdating == 0) {
    // Cleared first, so that UpdateEnded finds no value cached before or during the update.
    ClearCache();
    UpdateEnded();
  }
}
