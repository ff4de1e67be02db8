#pragma once
// TVornGridPainter: what the grid adds to plain cell drawing: backgrounds with row stripes and
// the selection tint, the check box of the check list, the hand-over to the grid's cell
// rendering, sort marks and the combo button in header cells. Every step is virtual so that
// painters of particular windows override single steps and call the inherited ones.
//
// What a cell looks like is decided without a canvas: CellLookOf and HeaderLookOf give the
// colours, the check box and the sort mark of a cell, and the painter draws them.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Geometry.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"

#include <QString>
#include <cstdint>

class TCustomVornGrid;
class TVornGridColumn;

// Parts of a draw item: two whole-grid passes, and one cell.
inline constexpr uint8_t kDrawPartBefore = 0;
inline constexpr uint8_t kDrawPartAfter = 1;
inline constexpr uint8_t kDrawPartCell = 2;

struct TVornGridDrawItem {
  TCustomVornGrid* Grid = nullptr;
  ICanvas* Canvas = nullptr;
  uint8_t Part = kDrawPartCell;
  int Col = 0; // -1: the indicator column
  int Row = 0; // -1: the header row
  TTarvoDrawStates State = 0;
  TRect Rect; // the cell in the view's coordinates
};

// The draw states of data cell (col, row) as the grid paints it: tdsCurrent on the focused
// row (while the grid has the focus or vgoHideFocus is off), tdsPressed with it under
// vgoRowHilight, tdsFocused on the focused cell itself; tdsPressed on a selected row.
TTarvoDrawStates CellDrawStates(TCustomVornGrid& grid, TPoint cell, bool gridFocused);

struct TVornCellLook {
  // The background colour in force after the background step: the column's colour, mixed
  // with the fixed-cell colour on a stripe and then with the selection colour when tinted;
  // the focused cell shows the focus colour.
  TAlphaColor Fill = 0;
  bool FillCell = false; // Fill differs from the column's colour: the cell is filled with it
  bool Striped = false;  // the row is one of the tinted stripes
  bool Tinted = false;   // selected and not focused: the selection tint is mixed in
  TAlphaColor TextColor = 0xFF000000; // the focused cell's text takes the focus text colour
  bool CheckBox = false;              // the check box square is drawn
  bool Checked = false;               // ... ticked
  TRect CheckRect;                    // the square, 17 x 17 at the left, vertically centred
  TRect ContentRect;                  // what is left for the cell's content
};

// The look of data cell `cell` in rectangle `rect` for the given draw states.
TVornCellLook CellLookOf(TCustomVornGrid& grid, TPoint cell, const TRect& rect,
                         TTarvoDrawStates states);

struct TVornHeaderLook {
  bool SortMark = false;   // a sort mark is drawn
  bool Descending = false; // it points down
  bool Numbered = false;   // two or more columns sort: the mark carries its position
  int Number = 0;          // the position among the sort keys, from 1
  TRect TextRect;          // the caption's rectangle (its top 2 pixels below the cell's)
  TRect MarkRect;          // the chevron's box: 8 x 3
  TRect NumberRect;        // where the number goes, right of the chevron
  TRect ComboRect;         // the combo button, 15 x 15 at the bottom right; empty for none
};

// The look of the header cell of grid column `col` in rectangle `rect`. A combo button shows
// where the column may have one and its combo is active, or where the view keeps a button
// made earlier (`keptCombo`).
TVornHeaderLook HeaderLookOf(TCustomVornGrid& grid, int col, const TRect& rect,
                             bool keptCombo = false);

class TVornGridPainter {
 public:
  static constexpr TAlphaColor kSortNumberColor = 0xFF000080;
  static constexpr TAlphaColor kStrokeColor = 0xFF000000;

  TVornGridPainter() = default;
  virtual ~TVornGridPainter() = default;
  TVornGridPainter(const TVornGridPainter&) = delete;
  TVornGridPainter& operator=(const TVornGridPainter&) = delete;

  virtual void Prepare(const TVornGridDrawItem& item);
  // Prepare, then the step for the item's part and cell.
  virtual void Paint(const TVornGridDrawItem& item);

  const TVornGridDrawItem& Item() const { return fItem; }
  TCustomVornGrid& Grid() const { return *fItem.Grid; }
  ICanvas& Canvas() const { return *fItem.Canvas; }
  // The fill colour in force when the last background step ended.
  TAlphaColor BackgroundColor() const { return fBackgroundColor; }

 protected:
  // Hooks for painters of particular windows; empty here.
  virtual void PaintBefore() {}
  virtual void PaintAfter() {}
  virtual void PaintIndicatorCorner() {}
  virtual void PaintIndicatorCell() {}
  virtual void DoDrawText(const TRect& /*rect*/, const Variant& /*value*/,
                          const QString& /*text*/) {}
  virtual void DoDrawColumnHeader(const TRect& /*rect*/, TVornGridColumn* /*column*/,
                                  TRect& /*textRect*/) {}

  virtual void PaintColumnHeader(const TRect& rect, int col);
  // Prepares the canvas for a data cell (font, fill with stripes, stroke) and runs the
  // grid's FormatCell.
  virtual bool PaintCellBackground(const TRect& rect, TPoint cell);
  virtual void DrawCell(const TRect& rect, TPoint cell);
  virtual void PaintCell(const TRect& rect, TPoint cell);

  virtual void DrawSortMark(const TVornHeaderLook& look);
  virtual void DrawComboButton(const TRect& rect);
  virtual void DrawCheckBox(const TRect& rect, bool checked);

 private:
  TVornGridDrawItem fItem;
  TAlphaColor fBackgroundColor = 0;
};
