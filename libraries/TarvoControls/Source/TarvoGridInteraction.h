#pragma once
// GridInteraction: how a grid answers the user, without its widget. It takes key and mouse
// input (in the view's pixels), finds cells by the grid's hit tests, and answers with focus
// moves, scrolls and invalidations on the grid, and with marks in the grid's two bookmark
// stores: the multi-row selection and the check list.
//
// Selection: every focus move carries a set of selection modes (the grid keeps it as the
// next selection mode until the move consumes it). A plain move selects the new row alone
// and anchors there; Shift selects from the anchor and clears the rest; Shift+Ctrl adds the
// range; Ctrl alone moves without touching the selection; Ctrl+click toggles the row and
// anchors there. A right click on a selected row keeps the selection, so that a context
// menu acts on it. A double click never changes the selection: its press and release are
// ignored.
//
// Search: characters typed within two seconds of each other build one search text; the
// focus goes to the first row the grid finds for it, and a failed search keeps the old text.
// Time comes from an injected clock, so that tests can set it.
//
// One thread (the GUI's), no locks.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Input.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <QString>
#include <cstdint>
#include <functional>

class GridInteraction {
 public:
  // Milliseconds of a steady clock.
  using Clock = std::function<int64_t()>;
  static constexpr int64_t kSearchPause = 2000;
  static constexpr int kCheckBoxSize = TCustomVornGrid::kCheckBoxSize;

  // Follows `grid`, which must outlive it: applies the grid's selection modes as its focus
  // moves. Without a clock the steady clock is used.
  explicit GridInteraction(TCustomVornGrid& grid, Clock clock = nullptr);
  ~GridInteraction();
  GridInteraction(const GridInteraction&) = delete;
  GridInteraction& operator=(const GridInteraction&) = delete;

  TCustomVornGrid& Grid() const { return fGrid; }
  TPoint Anchor() const { return fAnchor; }
  const QString& SearchText() const { return fSearchText; }

  // Row marks. The getters are the grid's; the setters ignore rows outside the grid and
  // grids without the option. A row changes only when OnRowSelecting / OnRowChecking allow
  // it, and each change is followed by OnRowSelected / OnRowChecked. Setting a selection
  // does nothing when the row already has it; setting a check always runs.
  bool GetRowSelected(int row) const { return fGrid.GetRowSelected(row); }
  void SetRowSelected(int row, bool value);
  bool GetRowChecked(int row) const { return fGrid.GetRowChecked(row); }
  void SetRowChecked(int row, bool value);
  // Selects every row; OnSelectionChanged once when something changed.
  void SelectAll();
  // Sets the check of every selected row when two or more are selected, else of `row`
  // alone; then OnChecksChanged.
  void ToggleCheck(int row, bool value);
  // The check box of a row in the view's pixels: a square at the left of column 0 inside
  // its padding, centred in a higher cell; empty when the row has no cell there.
  TRect CheckBoxRect(int row) const;

  // A key press. Returns true when the grid took the key; a key it leaves is offered to
  // OnUnhandledKey (the header's popup menu and its short cuts).
  bool KeyDown(KeyInput key);
  void KeyUp(KeyInput key);
  // A mouse press. Returns true when the press was taken here: a press on a data cell, and
  // every double-click press (which nothing else may see). A press elsewhere (the header,
  // outside the cells) is left to the view.
  bool MouseDown(const MouseInput& input);
  // A mouse release, after the view's own handling of it.
  void MouseUp(const MouseInput& input);

  std::function<void(TCustomVornGrid& sender, int row, bool& allow)> OnRowSelecting;
  std::function<void(TCustomVornGrid& sender, int row)> OnRowSelected;
  std::function<void(TCustomVornGrid& sender, int row, bool& allow)> OnRowChecking;
  std::function<void(TCustomVornGrid& sender, int row)> OnRowChecked;
  std::function<void(TCustomVornGrid& sender)> OnSelectionChanged;
  std::function<void(TCustomVornGrid& sender)> OnChecksChanged;
  // The older desktop style of key events: the virtual key (0 consumes it) with the
  // modifiers, and the character (0 consumes it).
  std::function<void(TCustomVornGrid& sender, uint16_t& key, TShiftState shift)> OnKeyDown;
  std::function<void(TCustomVornGrid& sender, uint16_t& key, TShiftState shift)> OnKeyUp;
  std::function<void(TCustomVornGrid& sender, char16_t& ch)> OnKeyPress;
  // A key the grid left; true when something took it.
  std::function<bool(const KeyInput& key)> OnUnhandledKey;

 private:
  bool Valid(TPoint cell) const;
  bool Locked() const { return fLock > 0 || fGrid.UpdateLock() != 0; }
  // The selection of the newly focused cell under `modes`.
  void ApplySelection(TPoint cell, TSelectionModes modes);
  // The focus moves of the arrow and page keys; true for such a key.
  bool Navigate(uint16_t key);
  bool InsideCheckBox(int row, TPoint point) const;

  TCustomVornGrid& fGrid;
  Clock fClock;
  TPoint fAnchor = kNoCell;
  QString fSearchText;
  int64_t fLastSearchKey = 0;
  bool fSearched = false;
  // Selection changes of one operation.
  int fChanges = 0;
  // Raised around bulk work that repaints the data area once at its end.
  int fLock = 0;
  TPoint fPressPoint;
  TPoint fReleasePoint;
  TPoint fPressedCell = kNoCell;
  bool fPressed = false;
};
