/*
 * Turns key presses and mouse presses into focus moves on the grid and into marks in its selection
 * and check stores. The handlers do not mark a range themselves: they choose a set of selection
 * modes and hand it over with the focus move, and the grid's OnApplySelection hook leads back to
 * ApplySelection, which marks from the anchor to the cell. Single rows are marked through
 * SetRowSelected, which counts real changes in the shared fChanges, so an operation zeroes the
 * counter before it starts marking. A click is split in two: MouseDown stores the pressed cell and
 * MouseUp finishes the job only over that same cell.
 */
#include "libraries/TarvoControls/Source/TarvoGridInteraction.h"

#include "libraries/Rvs/Source/Data/RvsBookmarks.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr uint16_t kKeyBackspace = 8;
constexpr uint16_t kKeyReturn = 13;
constexpr uint16_t kKeyEscape = 27;
constexpr uint16_t kKeySpace = 32;
constexpr uint16_t kKeyPageUp = 33;
constexpr uint16_t kKeyPageDown = 34;
constexpr uint16_t kKeyEnd = 35;
constexpr uint16_t kKeyHome = 36;
constexpr uint16_t kKeyLeft = 37;
constexpr uint16_t kKeyUp = 38;
constexpr uint16_t kKeyRight = 39;
constexpr uint16_t kKeyDown = 40;
constexpr uint16_t kKeyA = 65;

// ApplySelection tests the anchor, clear and toggle bits. With none of them set, earlier marks
// stay and the range is added to them.
constexpr TSelectionModes kAddModes = SelectionModeBit(smAppend) | SelectionModeBit(smSelect);
constexpr TSelectionModes kRangeModes = SelectionModeBit(smClear) | SelectionModeBit(smSelect);
// The anchor bit moves the anchor to the clicked cell first, so the range is that one row and only
// its mark flips.
constexpr TSelectionModes kToggleModes = SelectionModeBit(smAnchor) | SelectionModeBit(smToggle);

int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Raises a counter for a scope.
class TLockScope {
 public:
  // Scopes may nest: the counter returns to its old value on every way out, early returns
  // included.
  explicit TLockScope(int& lock) : fLock(lock) { ++fLock; }
  ~TLockScope() { --fLock; }
  TLockScope(const TLockScope&) = delete;
  TLockScope& operator=(const TLockScope&) = delete;

 private:
  int& fLock;
};

} // namespace

GridInteraction::GridInteraction(TCustomVornGrid& grid, Clock clock)
    : fGrid(grid), fClock(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {
  fGrid.OnApplySelection = [this](TCustomVornGrid&, TPoint cell, TSelectionModes modes) {
    ApplySelection(cell, modes);
  };
}

GridInteraction::~GridInteraction() {
  // The hook captured this object, and the grid outlives it, so a later focus move would call into
  // a destroyed object.
  fGrid.OnApplySelection = nullptr;
}

bool GridInteraction::Valid(TPoint cell) const {
  return cell.X >= 0 && cell.X < fGrid.ColCount() && cell.Y >= 0 && cell.Y < fGrid.RowCount();
}

// ---- Marks

void GridInteraction::SetRowSelected(int row, bool value) {
  if (row < 0 || row >= fGrid.RowCount() || !fGrid.HasOption(vgoMultiSelect))
    return;
  ITarvoBookmarks* selection = fGrid.GetSelectionBookmarks();
  // A row already in the wanted state raises no events and is not counted. If 2 of 5 rows are
  // selected, SelectAll asks OnRowSelecting for the other 3.
  if (!selection || selection->Contains(row) == value)
    return;
  bool allow = true;
  if (OnRowSelecting)
    OnRowSelecting(fGrid, row, allow);
  if (!allow)
    return;
  // Counted only after the veto, so an operation whose rows were all refused reports no change.
  ++fChanges;
  if (value)
    selection->Append(row);
  else
    selection->Remove(row);
  // Under a lock the row is not repainted here; the bulk caller invalidates the whole data area at
  // its end.
  if (!Locked())
    fGrid.InvalidateRow(row);
  if (OnRowSelected)
    OnRowSelected(fGrid, row);
}

void GridInteraction::SetRowChecked(int row, bool value) {
  if (row < 0 || row >= fGrid.RowCount() || !fGrid.HasOption(vgoCheckboxes))
    return;
  ITarvoBookmarks* checks = fGrid.GetCheckListBookmarks();
  if (!checks)
    return;
  bool allow = true;
  if (OnRowChecking)
    OnRowChecking(fGrid, row, allow);
  if (!allow)
    return;
  if (value)
    checks->Append(row);
  else
    checks->Remove(row);
  if (!Locked())
    fGrid.InvalidateRow(row);
  if (OnRowChecked)
    OnRowChecked(fGrid, row);
}

void GridInteraction::SelectAll() {
  if (!fGrid.HasOption(vgoMultiSelect))
    return;
  ITarvoBookmarks* selection = fGrid.GetSelectionBookmarks();
  if (!selection)
    return;
  fChanges = 0;
  {
    TLockScope lock(fLock);
    const int rows = fGrid.RowCount();
    selection->Reserve(rows);
    for (int row = 0; row < rows; ++row)
      SetRowSelected(row, true);
  }
  if (fChanges > 0) {
    if (OnSelectionChanged)
      OnSelectionChanged(fGrid);
    fGrid.InvalidateData();
  }
}

void GridInteraction::ToggleCheck(int row, bool value) {
  ITarvoBookmarks* selection =
      fGrid.HasOption(vgoMultiSelect) ? fGrid.GetSelectionBookmarks() : nullptr;
  // With rows 2, 5 and 7 selected, a call for row 9 sets those three and leaves 9 alone. Without
  // vgoMultiSelect the pointer is null and only the given row is set.
  if (selection && selection->Count() >= 2) {
    {
      TLockScope lock(fLock);
      const int rows = fGrid.RowCount();
      for (int r = 0; r < rows; ++r)
        if (selection->Contains(r))
          SetRowChecked(r, value);
    }
    fGrid.InvalidateData();
  } else {
    SetRowChecked(row, value);
  }
  if (OnChecksChanged)
    OnChecksChanged(fGrid);
}

void GridInteraction::ApplySelection(TPoint cell, TSelectionModes modes) {
  ITarvoBookmarks* selection = fGrid.GetSelectionBookmarks();
  if (!Valid(cell) || !selection)
    return;
  fChanges = 0;
  // An anchor whose row has lost its mark gives way to the new cell. This test must come before
  // the clear below: afterwards no row is selected, and every Shift range would shrink to a single
  // row.
  if ((modes & SelectionModeBit(smAnchor)) != 0 || !GetRowSelected(fAnchor.Y))
    fAnchor = cell;
  if ((modes & SelectionModeBit(smClear)) != 0 && selection->Count() >= 1) {
    // Clearing counts as one change whatever the number of rows. It empties the store directly, so
    // OnRowSelecting is not asked about the rows that lose their marks.
    ++fChanges;
    if (!Locked()) {
      // Only the selected rows on the screen need drawing again.
      const int height = fGrid.ClientSize().Height;
      // Runs before Clear because the store is what tells which rows need repainting.
      for (int row = fGrid.Model().TopRow(); row < fGrid.RowCount(); ++row) {
        const TRect bounds = fGrid.GetActualRowBounds(row);
        if (bounds.Top >= height)
          break;
        if (selection->Contains(row))
          fGrid.InvalidateRow(row);
      }
    }
    selection->Clear();
  }
  const int low = std::min(fAnchor.Y, cell.Y);
  // The anchor may date from a longer grid. With a still marked anchor at row 9, a cell at row 4
  // and only 6 rows left, the range is 4 to 5.
  const int high = std::min(std::max(fAnchor.Y, cell.Y), fGrid.RowCount() - 1);
  const bool toggle = (modes & SelectionModeBit(smToggle)) != 0;
  for (int row = low; low >= 0 && row <= high; ++row)
    SetRowSelected(row, toggle ? !GetRowSelected(row) : true);
  if (fChanges > 0 && OnSelectionChanged)
    OnSelectionChanged(fGrid);
}

TRect GridInteraction::CheckBoxRect(int row) const {
  const TRect cell = fGrid.GetActualCellBounds({0, row});
  if (cell.IsEmpty() || fGrid.Model().ColumnCount() == 0)
    return {};
  const TRect& padding = fGrid.Model().Column(0)->Padding();
  const TRect inner{cell.Left + padding.Left, cell.Top + padding.Top, cell.Right - padding.Right,
                    cell.Bottom - padding.Bottom};
  // A cell no higher than the box gets it at the top of the padded area instead of at a negative
  // offset.
  const int top =
      inner.Height() > kCheckBoxSize ? (inner.Top + inner.Bottom - kCheckBoxSize) / 2 : inner.Top;
  return TRect::Bounds(inner.Left, top, kCheckBoxSize, kCheckBoxSize);
}

bool GridInteraction::InsideCheckBox(int row, TPoint point) const {
  return CheckBoxRect(row).Contains(point);
}

// ---- Keys

bool GridInteraction::KeyDown(KeyInput key) {
  // Return has no meaning in the grid, and nothing behind it (a dialog's default button)
  // may see it either.
  if (key.vk == kKeyReturn)
    return true;
  // The key is a local copy, and a step consumes it by zeroing vk or ch. Later steps test those
  // fields, so their order matters: a space that toggled a check is not also added to the search
  // text.
  bool took = false;
  const bool ctrl = (key.shift & ssCtrl) != 0;
  const bool shift = (key.shift & ssShift) != 0;
  const bool alt = (key.shift & ssAlt) != 0;
  const TPoint focused = fGrid.Current();
  if (Valid(focused)) {
    if (fGrid.HasOption(vgoCheckboxes) && key.ch == u' ' && !ctrl) {
      fGrid.ScrollIntoView(focused);
      // ToggleCheck prefers two or more selected rows over the row it is given, so an unselected
      // focused row is first selected alone; otherwise the marks of other rows would decide what
      // is checked.
      if (fGrid.HasOption(vgoMultiSelect) && !GetRowSelected(focused.Y))
        fGrid.MoveFocusTo(focused, false, kPlainMoveModes);
      // The new value comes from the focused row and goes to all selected rows. If row 2 is
      // checked, row 3 is not and the focus is on 2, both end up unchecked.
      ToggleCheck(focused.Y, !GetRowChecked(focused.Y));
      key.ch = 0;
      took = true;
    }
    if (fGrid.HasOption(vgoSearchable)) {
      // Either key drops the whole search text, not just its last character, and still goes on to
      // the later steps.
      if (key.ch == kKeyBackspace || key.ch == kKeyEscape) {
        fSearchText.clear();
      } else if (key.ch >= u' ' && key.ch != 127 && !ctrl && !alt) {
        fGrid.ScrollIntoView(focused);
        const int64_t now = fClock();
        // A gap of exactly 2000 ms continues the text, 2001 starts a new one. The time is stored
        // for failed searches too, so the pause runs from the last typed character.
        if (!fSearched || now - fLastSearchKey > kSearchPause)
          fSearchText.clear();
        fSearched = true;
        fLastSearchKey = now;
        // Kept only on a hit: after "ab", a failing "x" leaves "ab", and a following "c" searches
        // for "abc".
        const QString text = fSearchText + QChar(key.ch);
        const int row = fGrid.IncrementalSearch(fGrid.ColumnByCell(focused.X), text);
        if (row >= 0) {
          fGrid.MoveFocusTo({focused.X, row}, true, kPlainMoveModes);
          fSearchText = text;
        }
        took = true;
      }
    }
    if (key.vk == kKeyA && ctrl) {
      SelectAll();
      key.vk = 0;
      took = true;
    }
    if ((key.vk != 0 || key.ch != 0) && key.vk == kKeySpace && ctrl && !alt &&
        fGrid.HasOption(vgoMultiSelect)) {
      fChanges = 0;
      SetRowSelected(focused.Y, !GetRowSelected(focused.Y));
      // The anchor follows only when the mark really changed, not when OnRowSelecting refused it.
      if (fChanges > 0)
        fAnchor = focused;
      key.vk = 0;
      key.ch = 0;
      took = true;
    }
  }
  // Set before the handlers and Navigate run, because Navigate passes the stored modes on with its
  // move.
  fGrid.SetNextSelectionMode(shift && ctrl ? kAddModes
                             : shift       ? kRangeModes
                             : ctrl        ? TSelectionModes(0)
                                           : kPlainMoveModes);
  // Ctrl+Up and Ctrl+Down move like Up and Down, with the selection left alone.
  if (ctrl && (key.vk == kKeyUp || key.vk == kKeyDown))
    key.shift &= TShiftState(~ssCtrl);

  // Both handlers get their value by reference: a vk set to 0 here keeps Navigate from running.
  if (OnKeyDown && key.vk != 0)
    OnKeyDown(fGrid, key.vk, key.shift);
  if (OnKeyPress && key.ch != 0)
    OnKeyPress(fGrid, key.ch);
  if (key.vk != 0 && Navigate(key.vk))
    took = true;
  if (key.vk == 0 && key.ch == 0)
    took = true;
  if (!took && OnUnhandledKey)
    took = OnUnhandledKey(key);
  return took;
}

void GridInteraction::KeyUp(KeyInput key) {
  if (OnKeyUp && key.vk != 0)
    OnKeyUp(fGrid, key.vk, key.shift);
}

bool GridInteraction::Navigate(uint16_t key) {
  if (key != kKeyUp && key != kKeyDown && key != kKeyPageUp && key != kKeyPageDown &&
      key != kKeyHome && key != kKeyEnd && key != kKeyLeft && key != kKeyRight)
    return false;
  const int rows = fGrid.RowCount();
  const int cols = fGrid.ColCount();
  // An empty grid still claims its navigation keys, so they do not reach OnUnhandledKey.
  if (rows == 0 || cols == 0)
    return true;
  const TPoint current = fGrid.Current();
  // Without a valid focus, any navigation key goes to the first cell.
  TPoint target{0, 0};
  if (Valid(current)) {
    const int rowHeight = std::max(fGrid.GetEffectiveRowHeight(), 1);
    // A 250 pixel viewport with rows of 20 pages by 12. The lower bounds of 1 prevent a division
    // by zero and a page key that does not move.
    const int page = std::max(fGrid.Model().ViewportSize().Height / rowHeight, 1);
    target = current;
    switch (key) {
    case kKeyUp:
      target.Y -= 1;
      break;
    case kKeyDown:
      target.Y += 1;
      break;
    case kKeyPageUp:
      target.Y -= page;
      break;
    case kKeyPageDown:
      target.Y += page;
      break;
    case kKeyHome:
      target.Y = 0;
      break;
    case kKeyEnd:
      target.Y = rows - 1;
      break;
    case kKeyLeft:
      target.X -= 1;
      break;
    case kKeyRight:
      target.X += 1;
      break;
    default:
      break;
    }
    // From row 95 of 100, a page of 12 gives 107, cut to 99. At an edge the target equals the
    // current cell, and the key is taken without touching the selection.
    target = {std::clamp(target.X, 0, cols - 1), std::clamp(target.Y, 0, rows - 1)};
    if (target == current)
      return true;
  }
  fGrid.MoveFocusTo(target, true, fGrid.NextSelectionMode());
  return true;
}

// ---- Mouse

bool GridInteraction::MouseDown(const MouseInput& input) {
  // The second press of a double click changes nothing, and nothing behind sees it.
  if ((input.shift & ssDouble) != 0)
    return true;
  fPressPoint = input.pos;
  fReleasePoint = input.pos;
  const TPoint cell = fGrid.GetCellAtPoint(input.pos);
  fPressedCell = cell;
  const bool valid = Valid(cell);
  // A right click focuses the row first; its selection is decided below.
  if (input.button == mbRight && valid)
    fGrid.MoveFocusTo(cell, false, 0);

  const bool ctrl = (input.shift & ssCtrl) != 0;
  const bool shift = (input.shift & ssShift) != 0;
  // Empty: the selection stays as it is.
  TSelectionModes modes = kPlainMoveModes;
  if (fGrid.HasOption(vgoMultiSelect)) {
    // Read after the right click's focus move, which carries no modes, so it still shows whether
    // the row was selected before the press.
    const bool selected = valid && GetRowSelected(cell.Y);
    if (input.button == mbLeft) {
      if (shift)
        modes = ctrl ? kAddModes : kRangeModes;
      else if (ctrl)
        modes = kToggleModes;
      else if (selected && fGrid.HasOption(vgoCheckboxes) && cell.X == 0 &&
               InsideCheckBox(cell.Y, input.pos))
        modes = 0;
    } else if (selected) {
      modes = 0;
    }
  }
  // DoFocusCell below takes no modes, so they must be stored before it is called.
  fGrid.SetNextSelectionMode(modes);

  bool took = false;
  if (valid) {
    if (cell == fGrid.Current())
      fGrid.DoFocusCell(cell);
    else
      fGrid.MoveFocusTo(cell, false, modes);
    took = true;
  }
  // A press with another button or outside the cells also cancels an earlier left press still
  // waiting for its release.
  fPressed = input.button == mbLeft && valid;
  return took;
}

void GridInteraction::MouseUp(const MouseInput& input) {
  if ((input.shift & ssDouble) != 0 || !fPressed)
    return;
  fReleasePoint = input.pos;
  // The press is copied and reset before anything is called, so a nested release finds nothing
  // pending.
  const TPoint pressed = fPressedCell;
  fPressed = false;
  fPressedCell = kNoCell;
  if (input.button != mbLeft || fGrid.GetCellAtPoint(input.pos) != pressed)
    return;
  fGrid.DoClickCell(pressed);
  // A check counts only when both the press and the release hit the box.
  if (fGrid.HasOption(vgoCheckboxes) && pressed.X == 0 && InsideCheckBox(pressed.Y, fPressPoint) &&
      InsideCheckBox(pressed.Y, fReleasePoint))
    ToggleCheck(pressed.Y, !GetRowChecked(pressed.Y));
}
