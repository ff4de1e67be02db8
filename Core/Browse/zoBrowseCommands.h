#pragma once
// The decisions behind a table window's content and header menus, its keys and its column
// search, kept apart from the widgets so that they can be tested headless: which context
// action is the default, when a menu item of an action is enabled, the order a sort item
// applies, how a column moved into or out of the fixed block changes, the header's
// minimum width, the named filters of "filters.xml", and the incremental column search
// over the grid's display texts.

#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TCustomRvsGrid;
class TCustomVornGrid;
class TRvsFilter;
class TTarvoFilters;
class TXmlNode;

// --- Context actions -----------------------------------------------------------------------

// What the content menu needs to know of one context action item.
struct TCtxActionEntry {
  bool HasAction = false; // an item without action is a separator
  bool Shown = false;     // the display frame accepts the action for this window
  bool Visible = false;   // the action's visibility after its update
  bool IsDefault = false; // aoDefault
};

// The index of the entry that becomes the window's default action, -1 when none. The items
// are inserted at the top of the menu from the last to the first, and the first one met in
// that walk that is shown, default and visible wins: so among several, the last in list
// order.
int DefaultCtxActionIndex(const std::vector<TCtxActionEntry>& entries);

// Whether the menu item of an action that needs a record is enabled after the popup's
// update: the action is enabled and visible and the grid has a focused row.
bool RequireRecordItemEnabled(bool actionEnabled, bool actionVisible, bool hasFocusedRow);

// Whether a double click (or Enter) runs the default action. Without aoRequireRecord the
// action itself decides (updated: enabled and visible); with it the menu item's state as the
// popup set it.
bool DefaultActionRuns(bool requireRecord, bool actionEnabled, bool actionVisible,
                       bool menuItemEnabled);

// --- Header menu ---------------------------------------------------------------------------

enum TSortItem : uint8_t { siAscending, siDescending, siNothing };

// The order text a sort item applies: the column's name, the name and " desc", or none.
QString SortItemOrder(TSortItem item, const QString& columnName);

// The states of the header menu's items for the column under the mouse (or the focused one).
struct THeaderMenuState {
  bool AscendingChecked = false;
  bool DescendingChecked = false;
  bool AscendingEnabled = false; // and "Sort Descending"
  bool NothingEnabled = false;   // "Do not Sort"
  bool RemoveEnabled = false;    // "Hide Column"
  bool ColumnFilterEnabled = false;
  bool FitAllChecked = false;   // vgoFitWidth
  bool WrapChecked = false;     // vhoWordWrap
  bool CollapseChecked = false; // vhoTinySize
};

struct THeaderMenuInput {
  bool OverColumn = false; // not over the indicator or the empty space
  int SortMode = 0;        // the column's: positive ascending, negative descending
  bool HideSort = false;   // the grid hides sorting (vgoHideSort)
  int GridColumns = 0;     // the grid's columns
  bool CanFilter = false;  // the window can filter the column
  bool NoFilters = false;  // the action has boNoFilters
  bool FitWidth = false;
  bool WordWrap = false;
  bool TinySize = false;
};

THeaderMenuState HeaderMenuStateOf(const THeaderMenuInput& input);

// Whether a column that was (not) fixed is fixed after the user moved it to `newIndex`
// among the grid's columns while `fixedCount` columns were fixed: a fixed column moved
// behind the fixed block loses the option, an unfixed one moved into it gains it.
bool FixedAfterColumnMove(bool wasFixed, int newIndex, int fixedCount);

// The widest piece of a header caption split at blanks, every word measured by `measure`.
// With more than one word, a one-character word is measured together with its neighbour and
// one blank: the following word when it is the first or the preceding one is narrower than
// the following one, else the preceding word.
int HeaderTextWidth(const QString& caption, const std::function<int(const QString&)>& measure);

// The minimum width of a column when the grid optimises widths: the header text width plus
// 8, at most 100, plus 10 when sort marks show and the column is sorted; `width` is raised
// to it.
int OptimizedColumnWidth(int width, int headerTextWidth, bool sortMarks, bool sorted);

// --- Named filters -------------------------------------------------------------------------

// Writes the filter's parameters as the entry `name` under `code` (found or created, then
// emptied), without "Active". A filter without parameters writes nothing at all.
void SaveNamedFilter(TTarvoFilters& store, const QString& code, const QString& name,
                     const TRvsFilter& filter);

// Replaces the filter's parameters with those of the element (the child `childName` of
// `node`, or the node itself without a name; nothing happens when it is missing) inside one
// change bracket. The filter is active when `forceActive`, else by the element's "Active"
// (true when absent). Then every parameter for which `canFilter` says no (a column the
// table lacks or the window cannot filter) is deleted. True when an element was loaded.
bool LoadNamedFilter(const TXmlNode& node, const QString& childName, TRvsFilter& filter,
                     bool forceActive, const std::function<bool(const QString&)>& canFilter);

// Ctrl+H and "reset" on a column: deletes the parameter of that column's name from the
// user's filter. False, with nothing changed (and so nothing to repaint), when the filter
// has no such parameter.
bool ResetColumnFilter(TRvsFilter& filter, const QString& columnName);

// The menu caption of a named filter or template: 36 characters or more become the first 32
// and "...".
QString ShortMenuName(const QString& name);

// --- Column search -------------------------------------------------------------------------

// Tests the display texts of one column against the text of the search box, both folded
// by Unicode case. In numeric columns the search text and the cell texts lose every blank
// and no-break space (group separators); in the others a no-break space counts as a blank.
class TColumnSearchMatcher {
 public:
  TColumnSearchMatcher(const QString& searchText, bool numeric, bool startsWith);
  static bool IsNumericType(TRvsDataType type);
  bool Empty() const { return fText.isEmpty(); }
  bool Matches(const QString& cellText) const;

 private:
  QString Normalized(const QString& text) const;

  QString fText;
  bool fNumeric;
  bool fStartsWith;
};

// The row the search stops at, -1 when no row of `rowCount` matches. Rows are tested one
// by one from `startRow` in the direction (backwards: up, wrapping to the last row; else
// down, wrapping to row 0). With `fromNext` the search begins with the row after (before)
// the start and tests the start last; without it the start is tested first. Every row is
// tested at most once.
int ColumnSearchRow(int rowCount, int startRow, bool backward, bool fromNext,
                    const std::function<bool(int row)>& matches);

// ColumnSearchRow over the grid's display column `col`, with the cell texts the grid shows
// (its formatting path, OnGetText included).
int GridColumnSearch(TCustomRvsGrid& grid, int col, int startRow, bool backward, bool fromNext,
                     const TColumnSearchMatcher& matcher);

// --- Header marks ----------------------------------------------------------------------------

// The table window's grid painter: it marks the header of every column the user's active
// filter tests with a 10 % black veil. It stands in front of the painter the grid had: the
// header cells of existing columns are its own, everything else goes to that painter (or
// the standard painting when there was none). Restore puts that painter back.
class TBrowseGridPainter : public TVornGridPainter {
 public:
  // The veil: black at opacity 0.1.
  static constexpr TArgbColor kMarkColor = 0x1A000000;
  static constexpr int kFilterMark = 1;

  // Takes the grid's present painter and replaces it.
  static std::shared_ptr<TBrowseGridPainter> Install(TCustomVornGrid& grid);
  // Puts the previous painter back on the grid, when this one is still there.
  void Restore(TCustomVornGrid& grid);

  const std::shared_ptr<TVornGridPainter>& Previous() const { return fPrevious; }
  // Whether the header of a column gets the mark: the user's filter is active and tests it.
  std::function<bool(TVornGridColumn* column)> IsMarked;

  void Paint(const TVornGridDrawItem& item) override;
  // Only the filter mark is known; any other kind is a programming error.
  void DrawMark(int kind, const TRect& rect);

 protected:
  void PaintColumnHeader(const TRect& rect, int col) override;

 private:
  std::shared_ptr<TVornGridPainter> fPrevious;
};
