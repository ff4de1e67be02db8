// The column lists of a table window's setup dialog without widgets: the available columns
// (sorted by caption), the selected columns in display order with the fixed block at the top,
// and the edits the dialog's buttons make on them; the highlight-step conversions of the
// dialog's number edit.
#pragma once

#include <QString>

#include <optional>
#include <vector>

// One grid column as the dialog lists it. Column is the grid column's index.
struct TSetupColumn {
  QString Caption;
  int Column = -1;
  bool Fixed = false; // only meaningful in the selected list

  friend bool operator==(const TSetupColumn&, const TSetupColumn&) = default;
};

// A grid column as the setup reads it from the window's grid, in grid order.
struct TSetupGridColumn {
  QString Caption;
  bool Visible = true;
  bool FixedOption = false;
};

class TBrowseSetupColumns {
 public:
  explicit TBrowseSetupColumns(bool allowFixed) : fAllowFixed(allowFixed) {}

  bool AllowFixed() const { return fAllowFixed; }
  const std::vector<TSetupColumn>& Available() const { return fAvailable; }
  const std::vector<TSetupColumn>& Selected() const { return fSelected; }
  int FixedCount() const { return fFixedCount; }
  // The selected entry as the tree shows it: the mark ("+" fixed, " " movable) and caption.
  QString SelectedText(int row) const;

  // Fills both lists from the grid: hidden columns are available; a visible column is fixed
  // while fixing is allowed, it has the fixed option and every earlier visible one is fixed.
  void Load(const std::vector<TSetupGridColumn>& gridColumns);

  // Moves the given available rows into the selection at position (clamped to 0 .. count),
  // fixed when inserted above the fixed boundary. Returns the rows of the inserted block.
  std::vector<int> Insert(std::vector<int> availableRows, int position);
  // Returns the given selected rows to the available list.
  void Remove(std::vector<int> selectedRows);
  // Takes the given selected rows out and re-inserts them, in their order, at position
  // (clamped to 0 .. count, counted before the removal). Returns the rows of the moved block.
  std::vector<int> Move(std::vector<int> selectedRows, int position);
  // A click on the fixed mark of a row: grows or shrinks the fixed block at its boundary, or
  // moves the row to the boundary on the other side. Returns the row's new index.
  int ToggleFix(int row);
  // The default choice: the given grid columns selected in this order, all movable, every
  // other grid column available.
  void Reset(const std::vector<int>& defaultColumns);
  bool IsDefault(const std::vector<int>& defaultColumns) const;

  // Target positions of the buttons, for the sorted selected rows and the list's count.
  static int UseSelPosition(const std::vector<int>& selectedRows, int count);
  static int MoveUpPosition(const std::vector<int>& rows) { return rows.front() - 1; }
  static int MoveDownPosition(const std::vector<int>& rows) { return rows.back() + 2; }
  static int MoveTopPosition() { return -1; }
  static int MoveBottomPosition(int count) { return count; }
  // Whether the sorted rows are anything but a block at the top (bottom) of the list.
  static bool CanMoveUp(const std::vector<int>& rows);
  static bool CanMoveDown(const std::vector<int>& rows, int count);

 private:
  void Renumber();
  void AddAvailable(TSetupColumn column);

  bool fAllowFixed;
  std::vector<TSetupGridColumn> fGrid;
  std::vector<TSetupColumn> fAvailable;
  std::vector<TSetupColumn> fSelected;
  int fFixedCount = 0;
};

// The highlight step of the grid (0: none, n: every n-th row) as the dialog's check box and
// number edit show it, and back.
struct THiliteStepShown {
  bool Checked = false;
  int Value = 2;
};
THiliteStepShown HiliteStepShown(int gridStep);
// The edit's text after leaving it: an invalid value or one below 2 becomes 2.
QString HiliteStepOnExit(const QString& text);
// The step written to the grid: the edit's value - 1 (at least 1) when checked and valid.
int HiliteStepApplied(bool checked, const QString& text);
