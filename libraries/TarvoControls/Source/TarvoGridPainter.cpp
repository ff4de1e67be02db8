/*
 * Decides how data and header cells look and draws what the grid adds to them. CellDrawStates,
 * CellLookOf and HeaderLookOf return states, colours and rectangles without drawing, so header
 * geometry can serve both painting and hit tests. Paint stores the draw item before it picks a
 * step, and the steps reach grid and canvas through that copy. A data cell is painted in two
 * passes, the background with tdsSkipRendering set and then the content, while the canvas brush
 * carries the colour from step to step.
 */
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <algorithm>

namespace {

constexpr int kSortMarkWidth = 8;
constexpr int kSortMarkHeight = 3;
constexpr int kSortNumberWidth = 10;
constexpr int kSortMarkMinTextWidth = 14;
constexpr int kSortMarkMargin = 4;
constexpr int kComboSize = 15;
// Measured from the right and bottom edges to the button's left and top: 18 less the size of 15
// leaves a gap of 3 pixels.
constexpr int kComboInset = 18;
constexpr double kSortNumberShrink = 4; // points

bool Has(TTarvoDrawStates states, TTarvoDrawState state) {
  return (states & DrawStateBit(state)) != 0;
}

// With a step of 2 the remainder by 3 is compared with 2, so rows 2, 5 and 8 are striped. A step
// of 0 or less gives no stripes, and a negative row is rejected before the remainder is taken.
bool IsStripe(const TCustomVornGrid& grid, int row) {
  const int step = grid.HiliteStep();
  return step > 0 && row >= 0 && row % (step + 1) == step;
}

TRect CheckBoxRect(const TRect& rect) {
  const int top = rect.Top + (rect.Height() - TCustomVornGrid::kCheckBoxSize) / 2;
  return TRect::Bounds(rect.Left, top, TCustomVornGrid::kCheckBoxSize,
                       TCustomVornGrid::kCheckBoxSize);
}

} // namespace

TTarvoDrawStates CellDrawStates(TCustomVornGrid& grid, TPoint cell, bool gridFocused) {
  TTarvoDrawStates states = 0;
  const TPoint current = grid.Current();
  // While the view lacks the focus and vgoHideFocus is on, none of the three states of this block
  // is set, but a selected row still gets tdsPressed below.
  if (cell.Y == current.Y && (gridFocused || !grid.HasOption(vgoHideFocus))) {
    states |= DrawStateBit(tdsCurrent);
    if (grid.HasOption(vgoRowHilight))
      states |= DrawStateBit(tdsPressed);
    if (cell.X == current.X)
      states |= DrawStateBit(tdsFocused);
  }
  if (grid.GetRowSelected(cell.Y))
    states |= DrawStateBit(tdsPressed);
  return states;
}

TVornCellLook CellLookOf(TCustomVornGrid& grid, TPoint cell, const TRect& rect,
                         TTarvoDrawStates states) {
  TVornCellLook look;
  const TVornGridColumn* column = grid.ColumnByCell(cell.X);
  const TAlphaColor base = column != nullptr ? column->ActualColor() : grid.Color();
  look.Fill = base;
  look.Striped = IsStripe(grid, cell.Y);
  if (look.Striped)
    look.Fill = MixColors(look.Fill, grid.Colors().FixedCellBack());
  // vgoRowHilight puts tdsPressed on the focused cell too, so that cell has to be left out here to
  // keep its own colours.
  look.Tinted = Has(states, tdsPressed) && !Has(states, tdsFocused);
  if (look.Tinted)
    look.Fill = MixColors(look.Fill, grid.Colors().SelectionBack());
  if (Has(states, tdsFocused)) {
    look.Fill = grid.Colors().FocusCellBack();
    look.TextColor = grid.Colors().FocusCellText();
  }
  look.FillCell = look.Fill != base;
  look.ContentRect = rect;
  if (grid.HasOption(vgoCheckboxes) && cell.X == 0) {
    look.CheckBox = true;
    look.Checked = grid.GetRowChecked(cell.Y);
    look.CheckRect = CheckBoxRect(rect);
    look.ContentRect.Left = look.CheckRect.Right;
  }
  return look;
}

TVornHeaderLook HeaderLookOf(TCustomVornGrid& grid, int col, const TRect& rect, bool keptCombo) {
  TVornHeaderLook look;
  look.TextRect = rect;
  look.TextRect.Top += 2;
  const TVornGridColumn* column = grid.ColumnByCell(col);
  const TVornGridHeader& header = grid.Header();
  if (column == nullptr)
    return look;
  // The button is settled before the sort mark, because the mark is placed to its left and a
  // column without sorting can still have a button.
  if (header.HasOption(vhoCombobox) && !header.HasOption(vhoTinySize) &&
      grid.Model().CanClickColumnCombo(column->GridModelColumn()) &&
      (keptCombo || grid.Model().ColumnComboActive(column->GridModelColumn())))
    look.ComboRect =
        TRect::Bounds(rect.Right - kComboInset, rect.Bottom - kComboInset, kComboSize, kComboSize);
  const int sortMode = column->SortMode();
  look.SortMark = sortMode != 0 && !grid.HasOption(vgoHideSort) && !header.HasOption(vhoTinySize) &&
                  look.TextRect.Width() >= kSortMarkMinTextWidth;
  if (!look.SortMark)
    return look;
  // The sign of the sort mode is the direction and its size the place among the sort keys: -2 is
  // the second key, descending.
  look.Descending = sortMode < 0;
  look.Numbered = grid.SortedColumnCount() > 1;
  look.Number = sortMode < 0 ? -sortMode : sortMode;
  // For a cell from 0 to 100 with two sort keys and no button, right is 96, the box is 18 wide and
  // left is 78; the chevron takes 78 to 86 and the number 87 to 97. With a button, whose left edge
  // is 82, right becomes 78 and left 60.
  const int boxWidth = kSortMarkWidth + (look.Numbered ? kSortNumberWidth : 0);
  const int right =
      (look.ComboRect.IsEmpty() ? look.TextRect.Right : look.ComboRect.Left) - kSortMarkMargin;
  const int left = std::max(right - boxWidth, look.TextRect.Left);
  const int top = look.TextRect.Top + (look.TextRect.Height() - kSortMarkHeight) / 2;
  look.MarkRect = TRect::Bounds(left, top, kSortMarkWidth, kSortMarkHeight);
  if (look.Numbered)
    look.NumberRect = {look.MarkRect.Right + 1, look.TextRect.Top, left + boxWidth + 1,
                       look.TextRect.Bottom};
  return look;
}

void TVornGridPainter::Prepare(const TVornGridDrawItem& item) {
  fItem = item;
}

void TVornGridPainter::Paint(const TVornGridDrawItem& item) {
  Prepare(item);
  switch (item.Part) {
  case kDrawPartBefore:
    PaintBefore();
    return;
  case kDrawPartAfter:
    PaintAfter();
    return;
  default:
    break;
  }
  if (item.Col == -1)
    item.Row == -1 ? PaintIndicatorCorner() : PaintIndicatorCell();
  else if (item.Row == -1)
    PaintColumnHeader(item.Rect, item.Col);
  else
    PaintCell(item.Rect, {item.Col, item.Row});
}

void TVornGridPainter::PaintColumnHeader(const TRect& rect, int col) {
  TVornGridColumn* column = Grid().ColumnByCell(col);
  // In a header item this state asks for the button's glyph alone, and the item's rectangle is
  // then the button, not the cell.
  if (Has(fItem.State, tdsSkipRendering)) {
    DrawComboButton(rect);
    return;
  }
  TRect textRect = rect;
  DoDrawColumnHeader(rect, column, textRect);
  const TVornHeaderLook look = HeaderLookOf(Grid(), col, textRect);
  if (look.SortMark)
    DrawSortMark(look);
}

void TVornGridPainter::DrawSortMark(const TVornHeaderLook& look) {
  ICanvas& canvas = Canvas();
  const TRect& box = look.MarkRect;
  // The chevron is two strokes that meet in the middle: in a box from 78 to 86 they run from 78 to
  // 81 and from 82 to 85. The tip lies on the bottom pixel row for descending and on the top one
  // otherwise.
  const int middle = box.Left + kSortMarkWidth / 2;
  const int tip = look.Descending ? box.Bottom - 1 : box.Top;
  const int ends = look.Descending ? box.Top : box.Bottom - 1;
  canvas.Line({box.Left, ends}, {middle - 1, tip}, kStrokeColor);
  canvas.Line({middle, tip}, {box.Right - 1, ends}, kStrokeColor);
  if (!look.Numbered)
    return;
  IVornGridPresentation* presentation = Grid().Presentation();
  TTarvoFont font = Grid().Header().Font();
  font.Size = std::max(font.Size - kSortNumberShrink, 1.0);
  if (presentation != nullptr)
    presentation->SelectFont(canvas, font);
  const TArgbColor oldColor = canvas.FontColor();
  canvas.SetFontColor(kSortNumberColor);
  canvas.TextOut(look.NumberRect, QString::number(look.Number));
  canvas.SetFontColor(oldColor);
  // Without this the next column's caption would come out in the small number font. Going through
  // SelectFont also keeps the view's note of the current font true.
  if (presentation != nullptr)
    presentation->SelectFont(canvas, Grid().Header().Font());
}

void TVornGridPainter::DrawComboButton(const TRect& rect) {
  if (Grid().Header().Combo().Style() == cbsImage &&
      Grid().Header().Combo().DrawImage(Canvas(), rect))
    return;
  // A small triangle pointing down, centred in the button.
  const int centreX = rect.Left + rect.Width() / 2;
  const int top = rect.Top + rect.Height() / 2 - 2;
  for (int i = 0; i < 4; ++i)
    Canvas().Line({centreX - 3 + i, top + i}, {centreX + 3 - i, top + i}, kStrokeColor);
}

void TVornGridPainter::DrawCheckBox(const TRect& rect, bool checked) {
  IVornGridPresentation* presentation = Grid().Presentation();
  if (presentation == nullptr)
    return;
  const IImageList* glyphs = presentation->Glyphs();
  if (glyphs == nullptr)
    return;
  Canvas().DrawImage(*glyphs, checked ? kGlyphChecked : kGlyphUnchecked, rect);
}

bool TVornGridPainter::PaintCellBackground(const TRect& rect, TPoint cell) {
  ICanvas& canvas = Canvas();
  TCustomVornGrid& grid = Grid();
  const TVornGridColumn* column = grid.ColumnByCell(cell.X);
  if (IVornGridPresentation* presentation = grid.Presentation())
    presentation->SelectFont(canvas, grid.Font());
  canvas.SetBrushColor(column != nullptr ? column->ActualColor() : grid.Color());
  canvas.SetFontColor(kStrokeColor);
  // Noted before the stripe and FormatCell touch the brush, so that PaintCell can tell whether the
  // column's colour was changed.
  fBackgroundColor = canvas.BrushColor();
  if (IsStripe(grid, cell.Y))
    canvas.SetBrushColor(MixColors(canvas.BrushColor(), grid.Colors().FixedCellBack()));
  return grid.FormatCell(canvas, rect, cell, fItem.State);
}

void TVornGridPainter::DrawCell(const TRect& rect, TPoint cell) {
  Grid().RenderCell(Canvas(), rect, cell, fItem.State);
}

void TVornGridPainter::PaintCell(const TRect& rect, TPoint cell) {
  ICanvas& canvas = Canvas();
  TCustomVornGrid& grid = Grid();
  if (Has(fItem.State, tdsSkipRendering)) {
    PaintCellBackground(rect, cell);
    if (Has(fItem.State, tdsPressed) && !Has(fItem.State, tdsFocused))
      canvas.SetBrushColor(MixColors(canvas.BrushColor(), grid.Colors().SelectionBack()));
    // The focused cell shows the focus colour, as the grid's own selection does.
    if (Has(fItem.State, tdsFocused))
      canvas.SetBrushColor(grid.Colors().FocusCellBack());
    if (canvas.BrushColor() != fBackgroundColor)
      canvas.FillRect(rect, canvas.BrushColor());
    fBackgroundColor = canvas.BrushColor();
    return;
  }
  TRect content = rect;
  if (grid.HasOption(vgoCheckboxes) && cell.X == 0) {
    const TRect square = CheckBoxRect(rect);
    DrawCheckBox(square, grid.GetRowChecked(cell.Y));
    content.Left = square.Right;
  }
  // FormatCell thus runs in both passes for the same cell, first with the whole rectangle and now
  // with the part right of the check box.
  PaintCellBackground(content, cell);
  // Set after FormatCell, so the focus text colour wins over one chosen there.
  if (Has(fItem.State, tdsFocused))
    canvas.SetFontColor(grid.Colors().FocusCellText());
  DrawCell(content, cell);
}
