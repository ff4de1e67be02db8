/*
 * Shows a TCustomVornGrid in a Qt scroll area and turns Qt events into calls on the grid, its
 * model and fInteraction. Layout and scroll position live in the grid and its model; the view asks
 * them for bounds when it paints or tests a hit, and itself keeps drag state, fonts and the set of
 * header buttons already shown. Painting goes from paintEvent to PaintGrid, which fills the damage
 * and then draws rows, lines and header with the grid's painter. The grid reports changes through
 * the notification methods, and fSyncingScrollBars keeps scroll bars and model from driving each
 * other in a loop.
 */
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"

#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/InputAdapter.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <utility>

namespace {

constexpr TAlphaColor kComboFace = 0xFFF4F4F4;
constexpr TAlphaColor kComboPressedFace = 0xFFC8C8C8;
constexpr TAlphaColor kComboBorder = 0xFF808080;
constexpr int kCaptionPadding = 3;

QColor ToQColor(TAlphaColor color) {
  return QColor::fromRgba(color);
}

int CaptionFlags(TTextAlignment alignment, bool wrap) {
  int flags = Qt::AlignVCenter | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
  switch (alignment) {
  case taRightJustify:
    return flags | Qt::AlignRight;
  case taCenter:
    return flags | Qt::AlignHCenter;
  case taLeftJustify:
    break;
  }
  return flags | Qt::AlignLeft;
}

} // namespace

// fInteraction is built on *fGrid, so the grid must exist first; if the caller passes none, a
// plain one is made. The view owns both.
TTarvoGridPresentation::TTarvoGridPresentation(QWidget* parent,
                                               std::unique_ptr<TCustomVornGrid> grid)
    : QAbstractScrollArea(parent),
      fGrid(grid ? std::move(grid) : std::make_unique<TCustomVornGrid>()),
      fInteraction(std::make_unique<GridInteraction>(*fGrid)) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the viewport before a paint, so PaintGrid has to cover the damaged pixels
  // itself, including those beyond the last column and row.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  fStyle = TTarvoGridStyle::FromWidget(*this);
  ApplyFont();
  fGrid->SetPresentation(this);
  fGrid->SetClientSize(FromQSize(viewport()->size()));
  // The header menu's short cuts work while the grid has the focus.
  fInteraction->OnUnhandledKey = [this](const KeyInput& key) {
    const TShortCut shortCut = ShortCutOf(key);
    return shortCut != scNone && OfferToMenu(fGrid->Header().PopupMenu(), shortCut);
  };
}

bool TTarvoGridPresentation::OfferToMenu(QObject* menu, TShortCut shortCut) {
  const auto* widget = qobject_cast<QWidget*>(menu);
  if (widget == nullptr)
    return false;
  // The menu's actions of that short cut, in menu order, sub-menus where they stand: each is
  // updated and the first visible, enabled one runs, as the short-cut dispatcher runs them.
  for (QAction* entry : widget->actions()) {
    if (entry->menu() != nullptr && OfferToMenu(entry->menu(), shortCut))
      return true;
    const ActionLink* link = ActionLink::Of(entry);
    TCustomAction* action = link != nullptr ? link->CustomAction() : nullptr;
    if (action == nullptr || action->ShortCut() != shortCut)
      continue;
    // Visible and Enabled are read after Update, which may change them. If each match is refused,
    // the result is false and the key counts as not taken.
    action->Update();
    if (!action->Visible() || !action->Enabled())
      continue;
    ExecuteAction(*action);
    return true;
  }
  return false;
}

TTarvoGridPresentation::~TTarvoGridPresentation() {
  // The grid lets go of the view and the measurer first, so nothing it does while being torn down
  // calls back into them. fInteraction refers to the grid and must go before it.
  fGrid->SetPresentation(nullptr);
  fGrid->SetTextMeasurer(nullptr);
  fInteraction.reset();
  // The grid goes before the measurer it was given.
  fGrid.reset();
}

void TTarvoGridPresentation::SetGridStyle(const TTarvoGridStyle& style) {
  fStyle = style;
  fGrid->Model().StyleApplied();
  viewport()->update();
}

void TTarvoGridPresentation::SetGridFont(const TTarvoFont& font) {
  // ApplyFont reads the grid's font and Relayout needs the new measurer, so the three calls must
  // stay in this order.
  fGrid->SetFont(font);
  ApplyFont();
  fGrid->Relayout();
}

void TTarvoGridPresentation::ApplyFont() {
  // The widget's own font is the base of the conversion, which is why changeEvent comes here on a
  // font change.
  fCellFont = ToQFont(fGrid->Font(), font());
  // The grid works with a bare pointer to the measurer held here, so a replacement must be handed
  // over at once, before anything measures.
  fMeasurer = std::make_unique<TQtTextMeasurer>(fCellFont);
  fGrid->SetTextMeasurer(fMeasurer.get());
}

// --- Notifications from the grid ---

void TTarvoGridPresentation::ColumnAdded() {
  // Forgets the buttons kept from earlier paints; from now on a button shows again only once its
  // combo is active. The pointers in this set are compared, not followed.
  fComboButtons.clear();
  RepaintHeader();
}

void TTarvoGridPresentation::HeaderSettingsChanged() {
  fComboButtons.clear();
  RepaintHeader();
}

void TTarvoGridPresentation::HeaderHeightChanged(int /*height*/) {
  // The whole viewport and not just the header, since the rows move up or down with it.
  viewport()->update();
}

void TTarvoGridPresentation::RepaintHeader() {
  viewport()->update(QRect(0, 0, viewport()->width(), fGrid->RowAxis().Lead));
}

void TTarvoGridPresentation::ColumnsChangedWhileEmpty() {
  viewport()->update();
}

int TTarvoGridPresentation::HeaderExtent(int height) {
  // A height of 0 must not gain padding, or an empty header would still take up room: with a
  // padding of 4, 20 becomes 24 but 0 stays 0.
  return height > 0 ? height + fStyle.HeaderPadding : 0;
}

void TTarvoGridPresentation::InvalidateRect(const TRect& rect) {
  if (!rect.IsEmpty())
    viewport()->update(ToQRect(rect));
}

void TTarvoGridPresentation::ContentChanged() {
  UpdateScrollBars();
}

void TTarvoGridPresentation::SelectFont(ICanvas& canvas, const TTarvoFont& font) {
  auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
  if (painterCanvas == nullptr)
    return;
  // Cells ask for the same font over and over; a font switch is not free.
  if (fCanvasFontSet && font == fCanvasFont)
    return;
  // The cache describes the QPainter's font, so it must change together with setFont and be
  // dropped when a new painter starts. The grid's own font uses the ready fCellFont, which saves a
  // conversion.
  fCanvasFont = font;
  fCanvasFontSet = true;
  painterCanvas->Painter()->setFont(font == fGrid->Font() ? fCellFont
                                                          : ToQFont(font, this->font()));
}

// --- Scrolling ---

void TTarvoGridPresentation::UpdateScrollBars() {
  const TVornGridModel& model = fGrid->Model();
  const TPoint limit = model.MaxViewportPosition();
  const TPoint position = model.ViewportPosition();
  const TSize viewportSize = model.ViewportSize();
  // Changing ranges and values can call scrollContentsBy at once. With the flag up that call
  // leaves the model alone, so half-set bars cannot write a wrong position back to it, but it
  // still moves the picture.
  fSyncingScrollBars = true;
  verticalScrollBar()->setRange(0, limit.Y);
  verticalScrollBar()->setPageStep(std::max(viewportSize.Height, 1));
  verticalScrollBar()->setSingleStep(std::max(model.RowHeight() + fGrid->RowAxis().Spacing, 1));
  horizontalScrollBar()->setRange(0, limit.X);
  horizontalScrollBar()->setPageStep(std::max(viewportSize.Width, 1));
  horizontalScrollBar()->setSingleStep(16);
  // The values follow the ranges, because a scroll bar cuts its value to the range in force.
  verticalScrollBar()->setValue(position.Y);
  horizontalScrollBar()->setValue(position.X);
  fSyncingScrollBars = false;
}

void TTarvoGridPresentation::scrollContentsBy(int dx, int dy) {
  if (!fSyncingScrollBars) {
    // The scroll came from the bars: the model takes the new position with the flag up, so bar
    // updates it triggers do not come back to it as another scroll.
    fSyncingScrollBars = true;
    fGrid->Model().SetViewportPosition(
        {horizontalScrollBar()->value(), verticalScrollBar()->value()});
    fSyncingScrollBars = false;
  }
  const QRect all = viewport()->rect();
  // What is drawn already moves; only what comes into view is painted. The header band
  // stays put vertically and the indicator column sideways.
  if (dy != 0)
    viewport()->scroll(0, dy, all.adjusted(0, fGrid->RowAxis().Lead, 0, 0));
  if (dx != 0)
    viewport()->scroll(dx, 0, all.adjusted(fGrid->ColumnAxis().Lead, 0, 0, 0));
}

void TTarvoGridPresentation::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  fGrid->SetClientSize(FromQSize(viewport()->size()));
  UpdateScrollBars();
}

// --- Painting ---

void TTarvoGridPresentation::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect bounds = event->region().boundingRect();
  for (const QRect& rect : event->region()) {
    // Many small pieces are painted as their bounding box: fewer passes over the rows.
    if (event->region().rectCount() > 8) {
      PaintGrid(painter, FromQRect(bounds));
      break;
    }
    PaintGrid(painter, FromQRect(rect));
  }
}

void TTarvoGridPresentation::PaintGrid(QPainter& painter, const TRect& damage) {
  if (damage.IsEmpty())
    return;
  TPainterCanvas canvas(&painter);
  // A new QPainter starts with the viewport's font, so the font remembered from the last paint no
  // longer holds.
  fCanvasFontSet = false;
  painter.save();
  painter.setClipRect(ToQRect(damage));
  painter.fillRect(ToQRect(damage), ToQColor(fGrid->Color()));
  TVornGridDrawItem item;
  item.Grid = fGrid.get();
  item.Canvas = &canvas;
  item.Part = kDrawPartBefore;
  item.Rect = damage;
  // The local shared pointer keeps this painter alive for the whole pass, even if a handler gives
  // the grid another one.
  const std::shared_ptr<TVornGridPainter> gridPainter = fGrid->Painter();
  gridPainter->Paint(item);
  PaintRows(painter, canvas, damage);
  PaintHeader(painter, canvas, damage);
  item.Part = kDrawPartAfter;
  gridPainter->Paint(item);
  painter.restore();
}

void TTarvoGridPresentation::PaintRows(QPainter& painter, TPainterCanvas& canvas,
                                       const TRect& damage) {
  TCustomVornGrid& grid = *fGrid;
  const TVornGridAxis& cols = grid.ColumnAxis();
  const TVornGridAxis& rows = grid.RowAxis();
  const TRect dataArea =
      TRect(0, rows.Lead, grid.ClientSize().Width, grid.ClientSize().Height).Intersect(damage);
  if (dataArea.IsEmpty() || grid.RowCount() == 0)
    return;
  const TPoint position = grid.Model().ViewportPosition();
  const int rowHeight = grid.GetEffectiveRowHeight();
  const int pitch = rowHeight + rows.Spacing;
  // The damaged rows: fixed heights by arithmetic, variable ones by a walk from the top row.
  int firstRow = 0;
  int lastRow = -1;
  if (!grid.HasOption(vgoVarHeight) && pitch > 0) {
    // With Lead 24, a pitch of 21, a scroll position of 100 and damage from 24 to 124, the first
    // row is 100 / 21 = 4 and the last 199 / 21 = 9. Bottom is exclusive, hence the -1. Damage
    // below the last row leaves lastRow under firstRow, and nothing is painted.
    firstRow = std::max((dataArea.Top - rows.Lead + position.Y) / pitch, 0);
    lastRow = std::min((dataArea.Bottom - 1 - rows.Lead + position.Y) / pitch, grid.RowCount() - 1);
  } else {
    firstRow = grid.Model().TopRow();
    lastRow = firstRow;
    while (lastRow + 1 < grid.RowCount() &&
           grid.GetActualRowBounds(lastRow + 1).Top < dataArea.Bottom)
      ++lastRow;
    while (firstRow < lastRow && grid.GetActualRowBounds(firstRow).Bottom <= dataArea.Top)
      ++firstRow;
  }
  if (lastRow < firstRow)
    return;
  painter.save();
  painter.setClipRect(ToQRect(dataArea));
  TVornGridDrawItem item;
  item.Grid = &grid;
  item.Canvas = &canvas;
  item.Part = kDrawPartCell;
  const std::shared_ptr<TVornGridPainter> gridPainter = grid.Painter();
  const bool focused = hasFocus();
  for (int row = firstRow; row <= lastRow; ++row) {
    const TRect rowRect = grid.GetActualRowBounds(row);
    // The pitch counts the line below a row as part of it, so damage that touches just that line
    // can name a row with no cell to paint.
    if (rowRect.Bottom <= dataArea.Top || rowRect.Top >= dataArea.Bottom)
      continue;
    fPaintedRows.insert(row);
    if (cols.Lead > 0 && dataArea.Left < cols.Lead) {
      const TRect indicator{0, rowRect.Top, cols.Lead, rowRect.Bottom};
      painter.fillRect(ToQRect(indicator), ToQColor(grid.Colors().FixedCellBack()));
      item.Col = -1;
      item.Row = row;
      item.State = 0;
      item.Rect = indicator;
      gridPainter->Paint(item);
    }
    int contentLeft = 0;
    for (int col = 0; col < grid.ColCount(); ++col) {
      const TVornGridColumn* column = grid.ColumnByCell(col);
      const int width = column != nullptr ? column->ActualWidth() : 0;
      if (width <= 0)
        continue;
      // contentLeft is the place in the unscrolled content. With Lead 12, a first column of 50 and
      // a spacing of 1, the second column starts at 63, and at 33 once the view is scrolled by 30.
      // Fixed columns leave out the scroll offset.
      const int left = cols.Lead + contentLeft - (col >= cols.FixedCount ? position.X : 0);
      contentLeft += width + cols.Spacing;
      if (left >= dataArea.Right)
        break;
      if (left + width <= dataArea.Left)
        continue;
      const TPoint cell{col, row};
      item.Col = col;
      item.Row = row;
      item.Rect = {left, rowRect.Top, left + width, rowRect.Bottom};
      const TTarvoDrawStates states = CellDrawStates(grid, cell, focused);
      // The background pass comes first, because its fill covers the whole cell and would wipe out
      // text and check box. Both passes get the same focus and selection states, so colour and
      // content agree.
      item.State = states | DrawStateBit(tdsSkipRendering);
      gridPainter->Paint(item);
      item.State = states;
      gridPainter->Paint(item);
      ++fPaintedCells;
    }
  }
  // Drawn after the cells and only for the rows found above; the lines fill the gaps that Spacing
  // leaves between cells.
  PaintLines(painter, dataArea, firstRow, lastRow);
  painter.restore();
}

void TTarvoGridPresentation::PaintLines(QPainter& painter, const TRect& damage, int firstRow,
                                        int lastRow) {
  TCustomVornGrid& grid = *fGrid;
  const TVornGridAxis& cols = grid.ColumnAxis();
  const TVornGridAxis& rows = grid.RowAxis();
  const QColor color = ToQColor(fStyle.LineColor);
  const TPoint position = grid.Model().ViewportPosition();
  const int top = grid.GetActualRowBounds(firstRow).Top;
  // The column lines run on through the gap under the last row, so that they meet its row line.
  const int bottom = grid.GetActualRowBounds(lastRow).Bottom + rows.Spacing;
  // Row lines end where the columns' extent ends, instead of running on across the empty area.
  const int right = std::min(cols.Extent - position.X, damage.Right);
  if (rows.Spacing > 0)
    for (int row = firstRow; row <= lastRow; ++row) {
      const int y = grid.GetActualRowBounds(row).Bottom;
      painter.fillRect(QRect(damage.Left, y, right - damage.Left, rows.Spacing), color);
    }
  if (cols.Spacing > 0) {
    int contentLeft = 0;
    for (int col = 0; col < grid.ColCount(); ++col) {
      const TVornGridColumn* column = grid.ColumnByCell(col);
      const int width = column != nullptr ? column->ActualWidth() : 0;
      if (width <= 0)
        continue;
      const int x = cols.Lead + contentLeft + width - (col >= cols.FixedCount ? position.X : 0);
      contentLeft += width + cols.Spacing;
      if (x >= damage.Right)
        break;
      if (x + cols.Spacing > damage.Left)
        painter.fillRect(QRect(x, top, cols.Spacing, bottom - top), color);
    }
  }
}

void TTarvoGridPresentation::PaintHeader(QPainter& painter, TPainterCanvas& canvas,
                                         const TRect& damage) {
  TCustomVornGrid& grid = *fGrid;
  const TVornGridAxis& cols = grid.ColumnAxis();
  const int lead = grid.RowAxis().Lead;
  const TRect band = TRect(0, 0, grid.ClientSize().Width, lead).Intersect(damage);
  if (band.IsEmpty())
    return;
  const TVornGridHeader& header = grid.Header();
  const QColor face = ToQColor(header.Color());
  const QColor line = ToQColor(fStyle.HeaderLineColor);
  const bool tiny = header.HasOption(vhoTinySize);
  const bool wrap = header.HasOption(vhoWordWrap);
  // Header cells keep a divider of at least 1 pixel even in a grid without column lines.
  const int separator = std::max(cols.Spacing, 1);
  painter.save();
  painter.setClipRect(ToQRect(band));
  painter.fillRect(ToQRect(band), face);
  const QFont headerFont = ToQFont(header.Font(), font());
  // The restore at the end of PaintRows brings back an earlier font without telling the cache, so
  // the font is set directly here and the cache is written to match.
  painter.setFont(headerFont);
  fCanvasFont = header.Font();
  fCanvasFontSet = true;
  TVornGridDrawItem item;
  item.Grid = &grid;
  item.Canvas = &canvas;
  item.Part = kDrawPartCell;
  item.Row = -1;
  const std::shared_ptr<TVornGridPainter> gridPainter = grid.Painter();
  if (cols.Lead > 0) {
    item.Col = -1;
    item.State = 0;
    item.Rect = {0, 0, cols.Lead, lead};
    gridPainter->Paint(item);
    painter.fillRect(QRect(cols.Lead - separator, 0, separator, lead), line);
  }
  const TPoint position = grid.Model().ViewportPosition();
  int contentLeft = 0;
  for (int col = 0; col < grid.ColCount(); ++col) {
    TVornGridColumn* column = grid.ColumnByCell(col);
    const int width = column != nullptr ? column->ActualWidth() : 0;
    if (width <= 0)
      continue;
    const int left = cols.Lead + contentLeft - (col >= cols.FixedCount ? position.X : 0);
    contentLeft += width + cols.Spacing;
    if (left >= band.Right)
      break;
    // Spacing counts here, so damage that touches only the divider still redraws it.
    if (left + width + cols.Spacing <= band.Left)
      continue;
    const TRect cell{left, 0, left + width, lead};
    ++fPaintedCells;
    painter.fillRect(QRect(cell.Right, 0, separator, lead), line);
    // A tiny header shows its face and lines but no captions, sort marks or buttons.
    if (tiny)
      continue;
    // A button from an earlier paint is passed as kept, so it stays in place after its combo is no
    // longer active.
    const TVornHeaderLook look =
        HeaderLookOf(grid, col, cell, fComboButtons.count(column->GridModelColumn()) != 0);
    TRect text = look.TextRect;
    text.Left += kCaptionPadding;
    text.Right -= kCaptionPadding;
    text.Bottom -= kCaptionPadding - 2;
    if (look.SortMark)
      text.Right = std::min(text.Right, look.MarkRect.Left - 2);
    const bool comboShown =
        !look.ComboRect.IsEmpty() && (fComboButtons.count(column->GridModelColumn()) != 0 ||
                                      grid.Model().ColumnComboActive(column->GridModelColumn()));
    if (comboShown)
      text.Right = std::min(text.Right, look.ComboRect.Left - 2);
    painter.setPen(ToQColor(fStyle.HeaderTextColor));
    painter.drawText(ToQRect(text), CaptionFlags(column->GridModelColumn()->HeaderAlign(), wrap),
                     column->ActualCaption());
    item.Col = col;
    item.State = 0;
    item.Rect = cell;
    gridPainter->Paint(item);
    if (comboShown) {
      // Remembered until a column is added or the header settings change. mousePressEvent asks the
      // same set, so a click finds the button that is drawn.
      fComboButtons.insert(column->GridModelColumn());
      const bool pressed = grid.Model().ColumnComboActive(column->GridModelColumn());
      painter.fillRect(ToQRect(look.ComboRect), ToQColor(pressed ? kComboPressedFace : kComboFace));
      painter.setPen(ToQColor(kComboBorder));
      painter.drawRect(ToQRect(look.ComboRect).adjusted(0, 0, -1, -1));
      grid.Model().DrawColumnCombo(canvas, column->GridModelColumn(), look.ComboRect);
    }
  }
  painter.fillRect(QRect(band.Left, lead - 1, band.Width(), 1), line);
  painter.restore();
}

// --- Input ---

int TTarvoGridPresentation::SplitterAt(TPoint point) const {
  const TCustomVornGrid& grid = *fGrid;
  if (point.Y < 0 || point.Y >= grid.RowAxis().Lead || grid.Header().HasOption(vhoTinySize))
    return -1;
  const TVornGridAxis& cols = grid.ColumnAxis();
  const TPoint position = grid.Model().ViewportPosition();
  int contentLeft = 0;
  for (int col = 0; col < grid.ColCount(); ++col) {
    const TVornGridColumn* column = grid.ColumnByCell(col);
    const int width = column != nullptr ? column->ActualWidth() : 0;
    if (width <= 0)
      continue;
    const int right = cols.Lead + contentLeft + width - (col >= cols.FixedCount ? position.X : 0);
    contentLeft += width + cols.Spacing;
    // The edge can be grabbed from both sides, so a point a little inside the next column still
    // means this one. Where two edges are close together, the first resizable column from the left
    // is taken.
    if (std::abs(point.X - right) <= kSplitterGrip && column->HasOption(vcoResizable))
      return col;
  }
  return -1;
}

void TTarvoGridPresentation::QueueComboClick(int col) {
  // Runs after the current event, so that whatever the click opens does not run inside the
  // mouse handling; the column may be gone by then.
  QPointer<TTarvoGridPresentation> self(this);
  QTimer::singleShot(0, this, [self, col]() {
    if (self == nullptr)
      return;
    TVornGridColumn* column = self->fGrid->ColumnByCell(col);
    if (column != nullptr)
      self->fGrid->Model().ClickColumnCombo(column->GridModelColumn());
    self->RepaintHeader();
  });
}

void TTarvoGridPresentation::mousePressEvent(QMouseEvent* event) {
  const TPoint point = FromQPoint(event->position().toPoint());
  TCustomVornGrid& grid = *fGrid;
  // The press that makes a double click: the double-click event follows, and on the cells
  // both count as the second press, which changes nothing.
  fDoubleClicking = (event->flags() & Qt::MouseEventCreatedDoubleClick) != 0;
  // Order matters in the header: the splitter is tried first, then the button, then the plain
  // press. A press on the header never reaches OnMouseInput or fInteraction.
  if (point.Y < grid.RowAxis().Lead) {
    if (event->button() == Qt::LeftButton) {
      const int splitter = SplitterAt(point);
      if (splitter >= 0) {
        fDragColumn = splitter;
        // The column's left edge is taken once, at the press; during the drag the width is the
        // mouse position minus this edge.
        fDragLeft = grid.GetActualColBounds(splitter).Left;
        return;
      }
    }
    const TPoint cell = grid.GetCellAtPoint(point);
    if (cell.X >= 0 && event->button() == Qt::LeftButton && grid.ColumnByCell(cell.X) != nullptr) {
      const TVornGridModelColumn* modelColumn = grid.ColumnByCell(cell.X)->GridModelColumn();
      const TVornHeaderLook look = HeaderLookOf(grid, cell.X, grid.GetActualCellBounds(cell),
                                                fComboButtons.count(modelColumn) != 0);
      if (!look.ComboRect.IsEmpty() && look.ComboRect.Contains(point)) {
        QueueComboClick(cell.X);
        return;
      }
      fPressedHeader = cell.X;
      fPressedAt = event->position().toPoint();
      fMovingColumn = false;
      grid.Model().HeaderShiftState = ShiftStateOf(event->modifiers(), event->buttons());
    }
    return;
  }
  if (fDoubleClicking)
    return;
  const TPoint cell = grid.GetCellAtPoint(point);
  const MouseInput input = MouseInputOf(*event);
  if (OnMouseInput && OnMouseInput(input, cell))
    return;
  fInteraction->MouseDown(input);
}

void TTarvoGridPresentation::mouseMoveEvent(QMouseEvent* event) {
  const TPoint point = FromQPoint(event->position().toPoint());
  if (fDragColumn >= 0) {
    TVornGridColumn* column = fGrid->ColumnByCell(fDragColumn);
    if (column != nullptr) {
      // With the left edge at 62 and the mouse at 150 the width asked for is 88. Left of the edge
      // the value turns negative, and ColumnSized brings it back within the column's bounds.
      int size = point.X - fDragLeft;
      fGrid->Model().ColumnSized(column->GridModelColumn(), size);
    }
    return;
  }
  if (fPressedHeader >= 0) {
    const TVornGridColumn* column = fGrid->ColumnByCell(fPressedHeader);
    // A press becomes a move only after the platform's drag distance, so a slightly shaky click
    // still counts as a click. Once set, the flag stays until the release, even if the mouse comes
    // back.
    if (!fMovingColumn && column != nullptr && column->HasOption(vcoDraggable) &&
        fGrid->Model().HasOption(gboColumnMove) &&
        std::abs(event->position().toPoint().x() - fPressedAt.x()) >=
            QApplication::startDragDistance())
      fMovingColumn = true;
    return;
  }
  viewport()->setCursor(SplitterAt(point) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
  if (OnMouseInput)
    OnMouseInput(MouseInputOf(*event), fGrid->GetCellAtPoint(point));
}

void TTarvoGridPresentation::mouseReleaseEvent(QMouseEvent* event) {
  if (fDragColumn >= 0) {
    fDragColumn = -1;
    return;
  }
  if (fPressedHeader >= 0) {
    // Cleared before the click is reported, so code that DoClickCell runs finds no press pending.
    const int pressed = std::exchange(fPressedHeader, -1);
    const TPoint point = FromQPoint(event->position().toPoint());
    if (!fMovingColumn) {
      fGrid->DoClickCell({pressed, -1});
      return;
    }
    fMovingColumn = false;
    // Dropped on another column: the dragged one takes its place.
    const int target = fGrid->GetColAtPoint(
        std::clamp(point.X, fGrid->ColumnAxis().Lead, std::max(viewport()->width() - 1, 0)));
    // Columns can disappear during the drag, hence the check of pressed against ColCount. A drop
    // on the same column changes nothing and is not reported as a click either.
    if (target >= 0 && target != pressed && pressed < fGrid->ColCount()) {
      fGrid->Model().MoveColumn(pressed, target);
      // After the move the dragged column stands at target, so it is looked up there.
      fGrid->Model().ColumnMoved(fGrid->ColumnByCell(target)->GridModelColumn());
      fGrid->Relayout();
      viewport()->update();
    }
    return;
  }
  MouseInput input = MouseInputOf(*event);
  // The flag is cleared as it is read and so marks one release only; the next single click comes
  // through plain.
  if (std::exchange(fDoubleClicking, false))
    input.shift |= ssDouble;
  fInteraction->MouseUp(input);
  if (OnMouseInput)
    OnMouseInput(input, fGrid->GetCellAtPoint(input.pos));
}

void TTarvoGridPresentation::mouseDoubleClickEvent(QMouseEvent* event) {
  fDoubleClicking = true;
  const TPoint point = FromQPoint(event->position().toPoint());
  const int splitter = SplitterAt(point);
  if (splitter >= 0 && event->button() == Qt::LeftButton) {
    // SplitterAt answers only columns that exist.
    fGrid->Model().HeaderColSizeDblClick(fGrid->ColumnByCell(splitter)->GridModelColumn());
    return;
  }
  const MouseInput input = MouseInputOf(*event);
  if (OnMouseInput && OnMouseInput(input, fGrid->GetCellAtPoint(point)))
    return;
  fInteraction->MouseDown(input);
}

void TTarvoGridPresentation::keyPressEvent(QKeyEvent* event) {
  const KeyInput key = KeyInputOf(*event);
  // The OnKeyInput handler goes first, then the grid's own keys. What neither takes goes on to the
  // scroll area, which scrolls on the arrow keys.
  if ((OnKeyInput && OnKeyInput(key)) || fInteraction->KeyDown(key)) {
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TTarvoGridPresentation::keyReleaseEvent(QKeyEvent* event) {
  fInteraction->KeyUp(KeyInputOf(*event));
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TTarvoGridPresentation::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  const TPoint current = fGrid->Current();
  // Coordinates below 0 mean that there is no current cell. The row is redrawn because its draw
  // states depend on hasFocus.
  if (current.X >= 0 && current.Y >= 0) {
    fGrid->ScrollIntoView(current);
    fGrid->InvalidateRow(current.Y);
  }
}

void TTarvoGridPresentation::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  if (fGrid->Current().Y >= 0)
    fGrid->InvalidateRow(fGrid->Current().Y);
}

void TTarvoGridPresentation::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    ApplyFont();
    fGrid->Relayout();
  } else if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
    // The style is read from the widget again, which replaces one given through SetGridStyle.
    fStyle = TTarvoGridStyle::FromWidget(*this);
    fGrid->Model().StyleApplied();
  }
}

bool TTarvoGridPresentation::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip)
    return QAbstractScrollArea::viewportEvent(event);
  // Without a hint the event goes on to the parents, as for a widget without a tooltip.
  event->setAccepted(ShowCellHint(*static_cast<QHelpEvent*>(event)));
  // True with or without a hint: the event has been dealt with here, and its accepted flag alone
  // tells Qt whether to offer it to the parents.
  return true;
}

bool TTarvoGridPresentation::ShowCellHint(const QHelpEvent& help) {
  const TPoint cell = fGrid->GetCellAtPoint(FromQPoint(help.pos()));
  QString hint;
  if (cell.X >= 0 && cell.Y >= 0) {
    try {
      hint = fGrid->GetCellHint(cell);
    } catch (const std::exception&) {
      // A cell whose hint cannot be made shows none.
      hint.clear();
    }
  }
  if (hint.isEmpty()) {
    QToolTip::hideText();
    return false;
  }
  // Hints may break their lines as CR LF; a plain-text tip breaks at LF alone.
  hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The tip goes once the mouse leaves the cell, so that the next cell shows its own.
  QToolTip::showText(help.globalPos(), hint, viewport(), ToQRect(fGrid->GetActualCellBounds(cell)));
  return true;
}
