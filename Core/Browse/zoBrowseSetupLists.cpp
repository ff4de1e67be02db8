/*
 * Splits a grid's columns between an available and a selected list, and turns row lists and target
 * positions into edits of the two. Load has to come first, because it keeps the grid copy that
 * Reset and IsDefault work from. Insert, Remove, Move and ToggleFix change entries by row index
 * and then have the fixed run at the top of the selection recounted, so marks and count agree
 * again. The static helpers and the highlight-step functions at the end touch none of this state.
 */
#include "Core/Browse/zoBrowseSetupLists.h"

#include <algorithm>

namespace {

std::vector<int> Normalised(std::vector<int> rows, int count) {
  // Sorting comes first because unique only drops neighbouring duplicates. {4, 1, 1, -1} with
  // count 4 becomes {1}. The callers rely on the ascending result when they erase from the back.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::erase_if(rows, [count](int row) { return row < 0 || row >= count; });
  return rows;
}

} // namespace

QString TBrowseSetupColumns::SelectedText(int row) const {
  // at() throws std::out_of_range for a bad row, and a negative one turns into a huge index and
  // throws as well.
  const TSetupColumn& entry = fSelected.at(std::size_t(row));
  return (entry.Fixed ? QStringLiteral("+") : QStringLiteral(" ")) + entry.Caption;
}

void TBrowseSetupColumns::AddAvailable(TSetupColumn column) {
  column.Fixed = false;
  // Sorted by caption ignoring case; equal captions keep their arrival order.
  auto at =
      std::upper_bound(fAvailable.begin(), fAvailable.end(), column,
                       [](const TSetupColumn& a, const TSetupColumn& b) {
                         return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
                       });
  fAvailable.insert(at, std::move(column));
}

void TBrowseSetupColumns::Renumber() {
  fFixedCount = 0;
  // The run ends at the first movable entry, and marks below it are cleared: fixed, fixed,
  // movable, fixed gives a count of 2 and the last entry loses its mark. Without permission to
  // fix, every mark goes.
  bool inFixedRun = fAllowFixed;
  for (TSetupColumn& entry : fSelected) {
    if (inFixedRun && entry.Fixed) {
      ++fFixedCount;
      continue;
    }
    inFixedRun = false;
    entry.Fixed = false;
  }
}

void TBrowseSetupColumns::Load(const std::vector<TSetupGridColumn>& gridColumns) {
  fGrid = gridColumns;
  fAvailable.clear();
  fSelected.clear();
  fFixedCount = 0;
  bool allFixedSoFar = true;
  for (std::size_t i = 0; i < gridColumns.size(); ++i) {
    const TSetupGridColumn& column = gridColumns[i];
    TSetupColumn entry{column.Caption, int(i), false};
    if (!column.Visible) {
      AddAvailable(std::move(entry));
      continue;
    }
    entry.Fixed = fAllowFixed && column.FixedOption && allFixedSoFar;
    allFixedSoFar = entry.Fixed;
    fFixedCount += entry.Fixed ? 1 : 0;
    fSelected.push_back(std::move(entry));
  }
}

std::vector<int> TBrowseSetupColumns::Insert(std::vector<int> availableRows, int position) {
  availableRows = Normalised(std::move(availableRows), int(fAvailable.size()));
  position = std::clamp(position, 0, int(fSelected.size()));
  // Read before the lists change. With two fixed entries, position 1 inserts fixed entries, while
  // position 2, the boundary itself, inserts movable ones.
  const bool fixed = position < fFixedCount;
  std::vector<TSetupColumn> block;
  block.reserve(availableRows.size());
  for (int row : availableRows)
    block.push_back(fAvailable[std::size_t(row)]);
  // Erasing from the highest row down keeps the remaining, smaller indexes valid.
  for (auto it = availableRows.rbegin(); it != availableRows.rend(); ++it)
    fAvailable.erase(fAvailable.begin() + *it);
  for (TSetupColumn& entry : block)
    entry.Fixed = fixed;
  fSelected.insert(fSelected.begin() + position, block.begin(), block.end());
  Renumber();
  std::vector<int> rows;
  for (std::size_t i = 0; i < block.size(); ++i)
    rows.push_back(position + int(i));
  return rows;
}

void TBrowseSetupColumns::Remove(std::vector<int> selectedRows) {
  selectedRows = Normalised(std::move(selectedRows), int(fSelected.size()));
  for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
    TSetupColumn entry = fSelected[std::size_t(*it)];
    fSelected.erase(fSelected.begin() + *it);
    AddAvailable(std::move(entry));
  }
  Renumber();
}

std::vector<int> TBrowseSetupColumns::Move(std::vector<int> selectedRows, int position) {
  selectedRows = Normalised(std::move(selectedRows), int(fSelected.size()));
  // Clamping lets the button positions overshoot: rows {0, 2} moved up ask for -1, land at 0 and
  // close up to {0, 1}.
  position = std::clamp(position, 0, int(fSelected.size()));
  std::vector<TSetupColumn> block;
  for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
    // The loop runs backwards, so each entry goes to the front of the block to keep the original
    // order.
    block.insert(block.begin(), fSelected[std::size_t(*it)]);
    fSelected.erase(fSelected.begin() + *it);
    // An entry taken from above the target shifts the target up by one.
    if (*it < position)
      --position;
  }
  fSelected.insert(fSelected.begin() + position, block.begin(), block.end());
  Renumber();
  std::vector<int> rows;
  for (std::size_t i = 0; i < block.size(); ++i)
    rows.push_back(position + int(i));
  return rows;
}

int TBrowseSetupColumns::ToggleFix(int row) {
  if (!fAllowFixed || row < 0 || row >= int(fSelected.size()))
    return row;
  TSetupColumn& entry = fSelected[std::size_t(row)];
  // The first movable row can join the fixed block where it stands.
  if (row == fFixedCount) {
    entry.Fixed = true;
    Renumber();
    return row;
  }
  if (row == fFixedCount - 1) {
    entry.Fixed = false;
    Renumber();
    return row;
  }
  // Further away from the boundary: re-marked and moved to the boundary, so that the fixed
  // block stays contiguous at the top.
  entry.Fixed = row > fFixedCount;
  // The mark must be set before this call, since Move recounts the run. With three fixed entries,
  // row 5 lands at 3 and the count becomes 4; row 0 lands at 2 and the count becomes 2.
  return Move({row}, fFixedCount).front();
}

void TBrowseSetupColumns::Reset(const std::vector<int>& defaultColumns) {
  fAvailable.clear();
  fSelected.clear();
  fFixedCount = 0;
  std::vector<bool> used(fGrid.size(), false);
  for (int column : defaultColumns) {
    // Unknown columns and repeats are skipped, so a column enters the selection at most once.
    if (column < 0 || column >= int(fGrid.size()) || used[std::size_t(column)])
      continue;
    used[std::size_t(column)] = true;
    fSelected.push_back({fGrid[std::size_t(column)].Caption, column, false});
  }
  for (std::size_t i = 0; i < fGrid.size(); ++i)
    if (!used[i])
      AddAvailable({fGrid[i].Caption, int(i), false});
}

bool TBrowseSetupColumns::IsDefault(const std::vector<int>& defaultColumns) const {
  // The order counts too: a selection of 2, 0 does not match defaults of 0, 2.
  if (fFixedCount > 0 || fSelected.size() != defaultColumns.size())
    return false;
  for (std::size_t i = 0; i < fSelected.size(); ++i)
    if (fSelected[i].Column != defaultColumns[i])
      return false;
  // The rest of the grid must be available (in any order): with the selection matching, the
  // counts decide it, since a column is never in both lists.
  return fSelected.size() + fAvailable.size() == fGrid.size();
}

int TBrowseSetupColumns::UseSelPosition(const std::vector<int>& selectedRows, int count) {
  return selectedRows.empty() ? count : selectedRows.back() + 1;
}

bool TBrowseSetupColumns::CanMoveUp(const std::vector<int>& rows) {
  if (rows.empty())
    return false;
  // Distinct sorted rows starting at 0 form a solid block exactly when their number is the last
  // row plus one. {0, 1} cannot move up, {0, 2} can because of its gap.
  return rows.front() > 0 || int(rows.size()) <= rows.back();
}

bool TBrowseSetupColumns::CanMoveDown(const std::vector<int>& rows, int count) {
  if (rows.empty())
    return false;
  const int last = count - 1;
  // With five entries, {3, 4} already fills the bottom, whereas {2, 4} can still close its gap.
  return rows.back() < last || int(rows.size()) <= last - rows.front();
}

THiliteStepShown HiliteStepShown(int gridStep) {
  // Step 3 is shown as 4, and HiliteStepApplied turns 4 back into 3. Step 0 shows 2 with the box
  // unchecked.
  return {gridStep > 0, std::max(gridStep + 1, 2)};
}

QString HiliteStepOnExit(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok && value >= 2 ? QString::number(value) : QStringLiteral("2");
}

int HiliteStepApplied(bool checked, const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!checked || !ok)
    return 0;
  return std::max(value - 1, 1);
}
