/*
 * Joins a Qt scroll view, a grid and a virtual tree model, so that rows of the grid are nodes of
 * the tree. Mouse, wheel, key, scroll and size events go both to the grid's own handling and to
 * the tree, and afterwards the tree's offsets are set again from the grid's scroll position, which
 * is the one that counts. Painting sends cells of the main column through one shared item cell,
 * which also decides whether a click hit the check box or the expand button. An edit starts when
 * the line editor gets the focus, and its text reaches the node through the edit link when the
 * tree ends the edit. Several flags guard against re-entry, because focus changes, hiding and
 * scrolling call back into the same methods.
 */
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include "Platform/Ui/InputAdapter.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Function keys have consecutive virtual key codes, so F2 is one past F1.
constexpr uint16_t kKeyF2 = VK_F1 + 1;

// Tall enough for any row: the hit areas are tested inside a row's cell rectangle anyway.
constexpr double kHitAreaHeight = 1 << 20;

int Ceil(double value) {
  return int(std::ceil(value));
}

QRectF ToQRectF(const TRect& rect) {
  return {double(rect.Left), double(rect.Top), double(rect.Width()), double(rect.Height())};
}

// Shrinks a cell by its column's padding. QRectF::adjusted adds to all four edges, so right and
// bottom are negated: a cell from 0 to 100 with padding 2 left and 3 right becomes 2 to 97. A
// column without a model column keeps the full rectangle.
QRectF Padded(const QRectF& rect, const TVornGridColumn& column) {
  const TVornGridModelColumn* modelColumn = column.GridModelColumn();
  if (modelColumn == nullptr)
    return rect;
  const TRect& padding = modelColumn->Padding();
  return rect.adjusted(padding.Left, padding.Top, -padding.Right, -padding.Bottom);
}

// The edit link of one edit: the base link over the cell editor, which hands the editor's
// text to the cell when the edit ends.
class TTreeItemCellsEditLink : public TBaseStringEditLink {
 public:
  explicit TTreeItemCellsEditLink(TTreeItemCellsEditor* editor) : fEditor(editor) {}
  // The text has to be taken over before the base link finishes the edit. The link is shared with
  // the tree and may outlive the editor widget; the QPointer is null then and only the base part
  // runs.
  bool EndEdit() override {
    if (fEditor != nullptr)
      fEditor->TakeOverValue();
    return TBaseStringEditLink::EndEdit();
  }

 private:
  QPointer<TTreeItemCellsEditor> fEditor;
};

// What the tree's edit link drives: the cell editor.
class TEditorControl : public IEditControl {
 public:
  explicit TEditorControl(TTreeItemCellsEditor* editor) : fEditor(editor) {}
  void Show() override {
    if (fEditor != nullptr)
      fEditor->show();
  }
  // Goes through HideFromLink, not hide(), so that Leave knows the tree itself is closing the edit
  // and does not end it a second time.
  void Hide() override {
    if (fEditor != nullptr)
      fEditor->HideFromLink();
  }
  // An editor opened by a typed character keeps its caret: with everything selected, the next key
  // would replace that first character.
  void SelectAll() override {
    if (fEditor != nullptr && !fEditor->KeepCaret())
      fEditor->selectAll();
  }
  // The tree's edit is started from the editor's own focusInEvent, so the focus is usually there
  // already and need not be asked for again.
  void SetFocus() override {
    if (fEditor != nullptr && !fEditor->hasFocus())
      fEditor->setFocus(Qt::OtherFocusReason);
  }
  QRectF Bounds() const override {
    return fEditor != nullptr ? QRectF(fEditor->geometry()) : QRectF();
  }
  // Widgets take whole pixels; toAlignedRect rounds outwards, so an edge pair of 10.4 and 20.2
  // covers 10 to 21 and nothing is cut off.
  void SetBounds(const QRectF& bounds) override {
    if (fEditor != nullptr)
      fEditor->setGeometry(bounds.toAlignedRect());
  }

 private:
  QPointer<TTreeItemCellsEditor> fEditor;
};

} // namespace

// --- TTreeItemCell ---

TTreeItemCell::TTreeItemCell(TStyledVornTreeGrid& styledGrid)
    : fStyledGrid(styledGrid), fStyle(TreeViewItemStyle(&styledGrid)) {
  ApplyStyle(&fStyle);
  ApplyCellStyle();
}

TTreeItemCell::~TTreeItemCell() {
  FreeStyle();
}

// Null detaches the cell, and a column that is not a tree column throws. The style is worked out
// again only when the column really changes, so calling this for each painted cell is cheap.
void TTreeItemCell::SetColumn(TVornGridColumn* column) {
  if (column == nullptr) {
    fColumn = nullptr;
    return;
  }
  auto* treeColumn = dynamic_cast<TTreeColumn*>(column);
  if (treeColumn == nullptr)
    throw EInvalidOp(QStringLiteral("A tree item cell draws tree columns only"));
  if (treeColumn != fColumn) {
    fColumn = treeColumn;
    ApplyCellStyle();
  }
}

// Lays the parts out once in a large square at the origin, with both button and check box shown.
// The hit areas are therefore relative to an item's top left corner, and IsNodeElementClicked
// moves them to the clicked item.
void TTreeItemCell::ApplyCellStyle() {
  const TTreeItemPartRects parts =
      LayOutTreeItemParts(fStyle, QRectF(0, 0, kHitAreaHeight, kHitAreaHeight), true, true, false);
  fCheckHitTestBounds = parts.Check;
  fButtonHitTestBounds = parts.Button;
  if (fColumn != nullptr && fStyle.Check) {
    TVornTreeGridModel* model = fColumn->Model();
    fStyle.Check->Visible =
        model != nullptr && model->Tree().TreeOptions().MiscOptions().Contains(toCheckSupport);
  }
}

// Part widths count as 0 when the style has no such part. Without a column or its model the result
// is a default layout, so callers need a column set first.
TTreeItemCellLayout TTreeItemCell::LayoutFor(PVirtualNode node, const QRectF& bounds) const {
  const TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  if (model == nullptr)
    return {};
  const double checkWidth = fStyle.Check ? fStyle.Check->Width : 0;
  const double buttonWidth = fStyle.Button ? fStyle.Button->Width : 0;
  return LayOutTreeItemCell(model->Tree(), node, bounds.left(), bounds.top(), bounds.right(),
                            bounds.bottom(), checkWidth, buttonWidth);
}

bool TTreeItemCell::IsNodeChecked(PVirtualNode node) const {
  const TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  return model != nullptr && ::IsNodeChecked(model->Tree(), node);
}

// The leading :: picks the free function; inside the class the plain name would find this method.
void TTreeItemCell::SetNodeOppositeChecked(PVirtualNode node) {
  TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  if (model != nullptr)
    ::SetNodeOppositeChecked(model->Tree(), node);
}

bool TTreeItemCell::IsNodeExpanded(PVirtualNode node) const {
  const TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  return model != nullptr && node != nullptr && model->Tree().GetExpanded(node);
}

void TTreeItemCell::SetNodeOppositeExpanded(PVirtualNode node) {
  TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  if (model == nullptr || node == nullptr)
    return;
  model->Tree().SetExpanded(node, !model->Tree().GetExpanded(node));
  fStyledGrid.SyncScrollIncrements();
}

// The tree's last click is relative to the visible data area, while cell rectangles are in
// scrolled content coordinates, so the scroll position is added first. A click at Y 30 with the
// grid scrolled by 100 is tested as Y 130; for an item whose top is 120 that is 10 below the top
// of its hit area. A point outside the item is refused even if the very tall hit area would
// contain it.
bool TTreeItemCell::IsNodeElementClicked(const QRectF& drawCellBounds,
                                         const QRectF& elementHitTestBounds) const {
  const TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  if (model == nullptr)
    return false;
  const TPoint click = model->Tree().LastClickPos();
  const TPoint scroll = model->ViewportPosition();
  const QPointF point(click.X + scroll.X, click.Y + scroll.Y);
  if (!drawCellBounds.contains(point))
    return false;
  return elementHitTestBounds.translated(drawCellBounds.topLeft()).contains(point);
}

// The stored check area leaves room for a button in front of it. On a row without a button the box
// is drawn further left, so the area moves by the button's width: with a width of 16, an area of
// 16 to 32 becomes 0 to 16. This relies on the Visible flags being those of the clicked row, which
// Click sets beforehand.
bool TTreeItemCell::IsNodeCheckClicked(const QRectF& drawCellBounds) const {
  if (!fStyle.Check || !fStyle.Check->Visible)
    return false;
  QRectF area = fCheckHitTestBounds;
  if (fStyle.Button && !fStyle.Button->Visible)
    area.translate(-fStyle.Button->Width, 0);
  return IsNodeElementClicked(drawCellBounds, area);
}

bool TTreeItemCell::IsNodeButtonClicked(const QRectF& drawCellBounds) const {
  return fStyle.Button && fStyle.Button->Visible &&
         IsNodeElementClicked(drawCellBounds, fButtonHitTestBounds);
}

// Toggles the check box or the expansion of the row, if the click hit one of them; the check box
// is tested first and at most one of the two acts. Rows without a node are ignored.
void TTreeItemCell::Click(int row) {
  TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  if (model == nullptr)
    return;
  PVirtualNode node = model->NodeAt(row);
  if (node == nullptr)
    return;
  const QRectF cell = fStyledGrid.ContentCellRect(fColumn->Index(), row);
  // The parts of the clicked row, not of the row drawn last.
  const TTreeItemCellLayout layout = LayoutFor(node, cell);
  if (fStyle.Check)
    fStyle.Check->Visible = layout.CheckVisible;
  if (fStyle.Button)
    fStyle.Button->Visible = layout.ButtonVisible;
  const QRectF bounds(QPointF(layout.Left, layout.Top), QPointF(layout.Right, layout.Bottom));
  if (IsNodeCheckClicked(bounds)) {
    // The guard pairs EndUpdate with BeginUpdate on every way out of the block, also when a
    // handler throws.
    model->BeginUpdate();
    const auto ended = qScopeGuard([model] { model->EndUpdate(); });
    SetNodeOppositeChecked(node);
    fStyledGrid.TreeGrid().InvalidateRow(row);
  } else if (IsNodeButtonClicked(bounds)) {
    model->BeginUpdate();
    const auto ended = qScopeGuard([model] { model->EndUpdate(); });
    SetNodeOppositeExpanded(node);
  }
}

// Both outputs are reset before anything can fail. The result is true only for an index that lies
// inside the list: with 4 images, 0 to 3 pass, while -1 and 4 do not. The outputs may still hold a
// list and an index when the result is false.
bool TTreeItemCell::ImageOf(PVirtualNode node, const IImageList*& images, int& index) const {
  TVornTreeGridModel* model = fColumn != nullptr ? fColumn->Model() : nullptr;
  images = model != nullptr ? model->Images : nullptr;
  index = -1;
  if (model == nullptr || node == nullptr)
    return false;
  index = model->ImageIndexOf(node, fColumn->OriginalIndex(), images);
  return images != nullptr && index >= 0 && index < images->Count();
}

// Draws one row of the main column: lays out its parts, lets the model's paint handler change text
// colour and font, then hands everything over in one look structure. An empty value, a row without
// a node or a cell of at most one pixel in either direction draws nothing.
void TTreeItemCell::DrawCell(QPainter& painter, ICanvas& canvas, const QRectF& bounds, int row,
                             const Variant& value) {
  if (value.IsEmpty() || fColumn == nullptr || bounds.width() <= 1 || bounds.height() <= 1)
    return;
  TVornTreeGridModel* model = fColumn->Model();
  PVirtualNode node = model != nullptr ? model->NodeAt(row) : nullptr;
  if (node == nullptr)
    return;
  TVirtualStringTreeModel& tree = model->Tree();
  const TTreeItemCellLayout layout = LayoutFor(node, bounds);
  if (fStyle.Check)
    fStyle.Check->Visible = layout.CheckVisible;
  SetText(fColumn->ValueToString(value));
  SetIsExpanded(IsNodeExpanded(node));
  SetIsChecked(IsNodeChecked(node));

  TTreeItemLook look;
  ImageOf(node, look.Images, look.ImageIndex);

  // A paint handler colours this row's text through the canvas's brush; the cell's own
  // colour is back for the next row.
  TArgbColor textColor = canvas.FontColor() != kNoColor ? canvas.FontColor() : 0xFF000000;
  if (model->OnPaintText) {
    // The font too: a handler on a painter canvas may set the painter's font for this row.
    const TArgbColor brush = canvas.BrushColor();
    canvas.SetBrushColor(textColor);
    painter.save();
    const auto restoredFont = qScopeGuard([&painter] { painter.restore(); });
    const QFont before = painter.font();
    model->OnPaintText(&tree, canvas, node, fColumn->OriginalIndex(), ttNormal);
    // The handler's colour must be read before the brush is put back on the next line, since the
    // brush is what carried it.
    textColor = canvas.BrushColor();
    canvas.SetBrushColor(brush);
    // Only a font the handler really changed goes into the look. It is copied here because the
    // guard restores the painter's old font at the end of this block.
    if (painter.font() != before)
      look.Font = painter.font();
  }
  if (fStyle.Button)
    fStyle.Button->Visible = layout.ButtonVisible;

  look.ButtonVisible = layout.ButtonVisible && fStyle.Button;
  look.Expanded = IsExpanded();
  look.CheckVisible = layout.CheckVisible && fStyle.Check;
  const TCheckState state = tree.GetCheckState(node);
  // Checked wins; of the remaining states only the two mixed ones show as partly checked, and
  // everything else is drawn unchecked.
  look.Check = IsChecked()                                           ? Qt::Checked
               : (state == csMixedNormal || state == csMixedPressed) ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked;
  look.Text = Text();
  look.TextColor = QColor::fromRgba(textColor);
  look.Enabled = fStyledGrid.isEnabled() && tree.Enabled();
  const QRectF at(QPointF(layout.Left, layout.Top), QPointF(layout.Right, layout.Bottom));
  painter.save();
  const auto restored = qScopeGuard([&painter] { painter.restore(); });
  // Intersecting keeps a clip that is already set and adds the cell's edges to it, so long text or
  // a deep indent cannot spill into the neighbouring cells.
  painter.setClipRect(bounds, Qt::IntersectClip);
  PaintTreeItem(painter, &fStyledGrid, fStyle, at, look);
}

// --- TTreeGridPainter ---

void TTreeGridPainter::PaintCell(const TRect& rect, TPoint cell) {
  // Picks one of four ways: the base painter for header cells (negative row) and columns of other
  // kinds, background only when rendering is to be skipped, the column's default drawing for
  // ordinary tree columns, and the item cell for the main column.
  auto* column = dynamic_cast<TTreeColumn*>(Grid().ColumnByCell(cell.X));
  if (column == nullptr || cell.Y < 0) {
    TVornGridPainter::PaintCell(rect, cell);
    return;
  }
  ICanvas& canvas = Canvas();
  const TRectF bounds(rect);
  // The cell's content is left out here, but font, brush and background are still set up and
  // painted.
  if ((Item().State & DrawStateBit(tdsSkipRendering)) != 0) {
    if (IVornGridPresentation* presentation = Grid().Presentation())
      presentation->SelectFont(canvas, Grid().Font());
    canvas.SetBrushColor(column->ActualColor());
    column->PaintCellBackground(canvas, bounds, cell.Y);
    return;
  }
  canvas.SetFontColor(kStrokeColor);
  const QRectF content = Padded(ToQRectF(rect), *column);
  const Variant value = fView.Model().GetValue(cell.X, cell.Y);
  const bool main = fView.IsMainColumn(*column);
  column->SetHasCellControl(main);
  if (!main) {
    // A paint handler may set the painter's font for this cell alone.
    auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
    // Only a painter canvas has a QPainter to save. The guard below tests the same pointer, so
    // save and restore stay paired.
    if (painterCanvas != nullptr)
      painterCanvas->Painter()->save();
    const auto restored = qScopeGuard([painterCanvas] {
      if (painterCanvas != nullptr)
        painterCanvas->Painter()->restore();
    });
    column->DefaultDrawCell(
        canvas, TRectF(content.left(), content.top(), content.right(), content.bottom()), cell.Y,
        value);
    return;
  }
  auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
  // The item cell needs a real QPainter, so a main column cell is drawn on a painter canvas only.
  if (painterCanvas == nullptr)
    return;
  fView.ItemCell().SetColumn(column);
  fView.ItemCell().DrawCell(*painterCanvas->Painter(), canvas, content, cell.Y, value);
}

// --- TStyledVornTreeGrid ---

TStyledVornTreeGrid::TStyledVornTreeGrid(QWidget* parent)
    : TTarvoGridPresentation(parent, std::make_unique<TVornVirtualTreeGrid>()) {
  TVornVirtualTreeGrid& grid = TreeGrid();
  grid.SetObserver(this);
  grid.SetInputFocus(false);
  // The painter gets this view before fItemCell exists. That works because it asks for the item
  // cell only while painting a cell.
  grid.SetPainter(std::make_shared<TTreeGridPainter>(*this));
  Tree().SetEnabled(isEnabled());
  fItemCell = std::make_unique<TTreeItemCell>(*this);
  SyncHeights();
  // Letting go of the thumb need not move the view, so scrollContentsBy cannot be relied on to
  // report it. These two connections tell the tree that a drag has ended.
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { ThumbReleased(false); });
  connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
          [this] { ThumbReleased(true); });
}

TStyledVornTreeGrid::~TStyledVornTreeGrid() {
  // An edit still open goes with the view; the editor gives the tree its own editor factory
  // back while the tree still exists.
  if (fEditor != nullptr)
    fEditor->SetColumn(nullptr);
  // With its column cleared the editor neither writes its text nor ends the edit in Leave, so the
  // open edit is cancelled here and its text is dropped.
  Tree().CancelEditNode();
  // The editor is a child of the viewport and would otherwise live until the base class tears down
  // its widgets. Deleting it here runs its destructor while Tree() can still be reached.
  delete fEditor;
  fEditor = nullptr;
  // From here on the grid must not call back into a view that is being destroyed.
  TreeGrid().SetObserver(nullptr);
  fItemCell.reset();
}

// Compares original indexes, not positions on screen. A negative main column means none is set,
// and then the column with original index 0 takes the part.
bool TStyledVornTreeGrid::IsMainColumn(const TTreeColumn& column) const {
  return column.OriginalIndex() == Tree().Header().MainColumn() ||
         (Tree().Header().MainColumn() < 0 && column.OriginalIndex() == 0);
}

QRectF TStyledVornTreeGrid::ContentCellRect(int col, int row) const {
  const TVornGridColumn* column = Grid().ColumnByCell(col);
  const QRectF rect = ToQRectF(Grid().GetCellBounds({col, row}));
  return column != nullptr ? Padded(rect, *column) : rect;
}

bool TStyledVornTreeGrid::IsEditorShown() const {
  return fEditor != nullptr && fEditor->isVisible();
}

// --- Heights, sizes and scrolling ---

void TStyledVornTreeGrid::SyncHeights() {
  // A tree node is as tall as a grid row plus its line, so a row height of 20 with a line of 1
  // gives 21. Both sides must agree, or the tree's vertical offsets would point at other rows than
  // the grid's. An unchanged height is not set again.
  TVirtualStringTreeModel& tree = Tree();
  const int nodeHeight = Grid().GetEffectiveRowHeight() + TreeGrid().RowLineThickness();
  if (int(tree.DefaultNodeHeight()) != nodeHeight)
    tree.SetDefaultNodeHeight(uint32_t(nodeHeight));
  const int header =
      Grid().Model().HeaderHeight() > 0 ? Grid().Model().HeaderHeight() : kDefaultHeaderHeight;
  tree.Header().SetDefaultHeight(header);
  tree.Header().SetHeight(header);
}

void TStyledVornTreeGrid::HeaderOptionsCopied() {
  // The header band takes the tree header's height while it shows.
  if (Model().HasOption(gboHeader) && Tree().Header().Height() > 0 &&
      Model().HeaderHeight() != Tree().Header().Height())
    Model().SetHeaderHeight(Tree().Header().Height());
  RepaintHeader();
}

void TStyledVornTreeGrid::RowLinesChanged() {
  SyncHeights();
}

void TStyledVornTreeGrid::GridLoaded() {
  SyncTreeSize();
}

// The tree's increments are 16-bit; a bar with a step of 0 is passed on as 1, so an increment is
// not 0 for that reason.
void TStyledVornTreeGrid::SyncScrollIncrements() {
  TScrollBarOptions& options = Tree().ScrollBarOptions();
  options.SetHorizontalIncrement(uint16_t(std::max(horizontalScrollBar()->singleStep(), 1)));
  options.SetVerticalIncrement(uint16_t(std::max(verticalScrollBar()->singleStep(), 1)));
}

// Does nothing when the tree has the size already. After a real change the offsets are pinned, so
// whatever the tree did to them in its resize gives way to the grid's position.
void TStyledVornTreeGrid::SyncTreeSize() {
  const TSize size = Grid().Model().ViewportSize();
  if (Tree().ClientWidth() == size.Width && Tree().ClientHeight() == size.Height)
    return;
  SendTreeSize(size.Width, size.Height);
  PinTreeOffsets();
}

// Tree offsets run against the scroll position: a grid scrolled down by 120 gives the tree an
// offset of -120. Call this after anything that lets the tree scroll by itself.
void TStyledVornTreeGrid::PinTreeOffsets() {
  const TPoint position = Grid().Model().ViewportPosition();
  Tree().SetOffsetXY(TPoint(-position.X, -position.Y));
}

void TStyledVornTreeGrid::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so that the bars and the viewport size read below are the new ones.
  TTarvoGridPresentation::resizeEvent(event);
  SyncScrollIncrements();
  SyncTreeSize();
}

void TStyledVornTreeGrid::showEvent(QShowEvent* event) {
  TTarvoGridPresentation::showEvent(event);
  SyncScrollIncrements();
  SyncTreeSize();
}

void TStyledVornTreeGrid::scrollContentsBy(int dx, int dy) {
  TTarvoGridPresentation::scrollContentsBy(dx, dy);
  const TPoint position = Grid().Model().ViewportPosition();
  const QPoint now(position.X, position.Y);
  // The tree's answer to a scroll may rebuild the rows, which moves the bars again.
  if (!fScrollingByKey && !fTellingTree) {
    // While the tree is being told, scrolls that it causes in turn still update the position and
    // offsets below but are not reported to it again.
    fTellingTree = true;
    const auto told = qScopeGuard([this] { fTellingTree = false; });
    if (dx != 0) {
      if (horizontalScrollBar()->isSliderDown())
        SendTreeScroll(true, SB_THUMBTRACK, horizontalScrollBar()->value());
      else
        SendTreeScroll(true, now.x() <= fLastViewPortPostition.x() ? SB_LINEUP : SB_LINEDOWN,
                       horizontalScrollBar()->value());
    }
    if (dy != 0) {
      if (verticalScrollBar()->isSliderDown())
        SendTreeScroll(false, SB_THUMBTRACK, verticalScrollBar()->value());
      else
        SendTreeScroll(false, now.y() <= fLastViewPortPostition.y() ? SB_LINEUP : SB_LINEDOWN,
                       verticalScrollBar()->value());
    }
  }
  // Kept up to date even when the tree was not told, so that the next scroll compares with the
  // right position.
  fLastViewPortPostition = now;
  PinTreeOffsets();
}

void TStyledVornTreeGrid::ThumbReleased(bool horizontal) {
  SendTreeScroll(horizontal, SB_THUMBPOSITION,
                 horizontal ? horizontalScrollBar()->value() : verticalScrollBar()->value());
  PinTreeOffsets();
}

// Moves the bars for a key whose scroll code the caller has already sent. The flag stops
// scrollContentsBy from reporting the same move a second time. QScrollBar limits values to its
// range, so callers may ask for more than the maximum.
void TStyledVornTreeGrid::ScrollGridTo(int x, int y) {
  fScrollingByKey = true;
  const auto done = qScopeGuard([this] { fScrollingByKey = false; });
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
}

// --- What the tree hears ---

void TStyledVornTreeGrid::SendTreeKey(TShiftState shift, uint16_t key, char16_t ch) {
  Tree().KeyDown(shift, key, ch);
}

void TStyledVornTreeGrid::SendTreeScroll(bool horizontal, uint16_t code, double position) {
  Tree().Scroll(horizontal, code, position);
}

void TStyledVornTreeGrid::SendTreePress(TShiftState shift, double x, double y) {
  Tree().RightButtonDown(shift, x, y);
}

bool TStyledVornTreeGrid::SendTreeWheel(TShiftState shift, int16_t delta) {
  return Tree().MouseWheel(shift, delta);
}

void TStyledVornTreeGrid::SendTreeSize(int width, int height) {
  Tree().Resize(width, height);
}

// --- Mouse ---

void TStyledVornTreeGrid::mousePressEvent(QMouseEvent* event) {
  // Position, button and shift state are kept because CellClicked gets only a cell and passes
  // these on to the click handlers.
  fMousePos = event->position();
  const MouseInput input = MouseInputOf(*event);
  fMouseButton = input.button;
  fMouseShift = input.shift;
  // The second press of a double click carries this flag and is not sent to the tree.
  if (event->button() == Qt::LeftButton &&
      (event->flags() & Qt::MouseEventCreatedDoubleClick) == 0) {
    // Lead is the space in front of the data area. With a row lead of 24, a press at Y 30 reaches
    // the tree as 6, while one at Y 10 would be -14, lies in the header and is not sent.
    const double x = fMousePos.x() - Grid().ColumnAxis().Lead;
    const double y = fMousePos.y() - Grid().RowAxis().Lead;
    if (y >= 0 && x >= 0)
      SendTreePress(input.shift, std::ceil(x), std::ceil(y));
  }
  TTarvoGridPresentation::mousePressEvent(event);
}

void TStyledVornTreeGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  TTarvoGridPresentation::mouseDoubleClickEvent(event);
  const TPoint cell = Grid().GetCellAtPoint(FromQPoint(event->position().toPoint()));
  TVornTreeGridModel& model = Model();
  if (cell.X >= 0 && cell.Y >= 0 && event->button() == Qt::LeftButton) {
    // Set before the handlers and tested after them, so a change to the flag during a handler
    // decides whether the editor opens.
    fAllowCellEditor = Tree().TreeOptions().MiscOptions().Contains(toEditOnDblClick);
    const TColumnIndex column = model.TreeColumnOf(cell.X);
    if (model.OnColumnDblClick)
      model.OnColumnDblClick(&Tree(), column, fMouseShift);
    if (Tree().OnColumnDblClick)
      Tree().OnColumnDblClick(&Tree(), column, fMouseShift);
    if (fAllowCellEditor && cell == Grid().Current())
      ShowEditor();
  }
  // Fires for any double click, also one beside the cells or with another button.
  if (model.OnDblClick)
    model.OnDblClick(&Tree());
}

void TStyledVornTreeGrid::CellClicked(TPoint cell) {
  TVornTreeGridModel& model = Model();
  if (cell.Y < 0) {
    // The header: the tree's handler with the press that made the click.
    if (cell.X < 0)
      return;
    const TColumnIndex column = model.TreeColumnOf(cell.X);
    const int x = Ceil(fMousePos.x());
    const int y = Ceil(fMousePos.y());
    if (model.OnHeaderClick)
      model.OnHeaderClick(Tree().Header(), column, fMouseButton, fMouseShift, x, y);
    if (Tree().OnHeaderClick)
      Tree().OnHeaderClick(Tree().Header(), column, fMouseButton, fMouseShift, x, y);
    return;
  }
  TTreeColumn* column = TreeGrid().TreeColumn(cell.X);
  // Only the main column shows a button and a check box, so clicks in other columns skip this
  // test.
  if (column != nullptr && IsMainColumn(*column)) {
    fItemCell->SetColumn(column);
    fItemCell->Click(cell.Y);
  }
  fAllowCellEditor = Tree().TreeOptions().MiscOptions().Contains(toEditOnClick);
  if (model.OnColumnClick)
    model.OnColumnClick(&Tree(), model.TreeColumnOf(cell.X), fMouseShift);
  if (Tree().OnColumnClick)
    Tree().OnColumnClick(&Tree(), model.TreeColumnOf(cell.X), fMouseShift);
  // A click opens the editor only on the cell that is current by now, and ShowEditor still checks
  // whether editing is allowed.
  if (fAllowCellEditor && cell == Grid().Current())
    ShowEditor();
}

void TStyledVornTreeGrid::wheelEvent(QWheelEvent* event) {
  TTarvoGridPresentation::wheelEvent(event);
  // The base class has already scrolled. The tree is asked only while there is a vertical bar, its
  // answer decides whether the event counts as handled, and the delta is limited to what 16 bits
  // can hold.
  if (verticalScrollBar()->isVisible()) {
    const MouseInput input = MouseInputOf(*event);
    const bool handled =
        SendTreeWheel(input.shift, int16_t(std::clamp(input.wheelDelta, -32768, 32767)));
    event->setAccepted(handled);
    PinTreeOffsets();
  }
}

void TStyledVornTreeGrid::changeEvent(QEvent* event) {
  TTarvoGridPresentation::changeEvent(event);
  // A disabled grid has a disabled tree: it starts no edit and takes no check.
  if (event->type() == QEvent::EnabledChange)
    Tree().SetEnabled(isEnabled());
}

void TStyledVornTreeGrid::contextMenuEvent(QContextMenuEvent* event) {
  if (fPopupMenu == nullptr) {
    TTarvoGridPresentation::contextMenuEvent(event);
    return;
  }
  fPopupMenu->popup(event->globalPos());
  event->accept();
}

// --- Focus ---

void TStyledVornTreeGrid::UpdateInputFocus() {
  // The editor counts as part of the grid, so moving the focus between the two does not change the
  // look of the selection. The viewport is repainted only when the state changes.
  const bool focused = hasFocus() || (fEditor != nullptr && fEditor->hasFocus());
  if (TreeGrid().HasInputFocus() != focused) {
    TreeGrid().SetInputFocus(focused);
    viewport()->update();
  }
}

void TStyledVornTreeGrid::focusInEvent(QFocusEvent* event) {
  TTarvoGridPresentation::focusInEvent(event);
  UpdateInputFocus();
}

void TStyledVornTreeGrid::focusOutEvent(QFocusEvent* event) {
  TTarvoGridPresentation::focusOutEvent(event);
  UpdateInputFocus();
}

// --- Keys ---

void TStyledVornTreeGrid::keyPressEvent(QKeyEvent* event) {
  KeyInput input = KeyInputOf(*event);
  // Keys that translate to neither a virtual key nor a character are left to the base class; all
  // others are accepted here, whatever HandleKeyDown does with them.
  if (input.vk == 0 && input.ch == 0) {
    TTarvoGridPresentation::keyPressEvent(event);
    return;
  }
  HandleKeyDown(input.vk, input.ch, input.shift);
  event->accept();
}

// Taking 1 off keeps out a row that starts exactly at the lower edge. With a pitch of 21 and a
// view of 105 at the top, 104 / 21 gives row 4, while row 5 starts at 105. The pitch is at least 1
// to avoid a division by zero, and an empty grid gives 0.
int TStyledVornTreeGrid::BottomVisibleRow() const {
  const TVornGridModel& model = Grid().Model();
  const int pitch = std::max(Grid().GetEffectiveRowHeight() + Grid().RowAxis().Spacing, 1);
  const int bottom = model.ViewportPosition().Y + model.ViewportSize().Height - 1;
  return std::clamp(bottom / pitch, 0, std::max(Grid().RowCount() - 1, 0));
}

// Tells whether the bottom row sticks out below the view. With rows 20 high at a pitch of 21 and a
// view of 100, row 4 ends at 104 and is cut.
bool TStyledVornTreeGrid::LastVisibleRowCut() const {
  const TVornGridModel& model = Grid().Model();
  const TRect cell = Grid().GetCellBounds({0, BottomVisibleRow()});
  return cell.Bottom > model.ViewportPosition().Y + model.ViewportSize().Height;
}

// A column whose right edge lies exactly on the scroll position is already out of view: with
// columns 50 wide and a scroll of 50 the answer is 1. Returns 0 when no column qualifies.
int TStyledVornTreeGrid::LeftVisibleCol() const {
  const int x = Grid().Model().ViewportPosition().X;
  for (int col = 0; col < Grid().ColCount(); ++col)
    if (Grid().GetColBounds(col).Right > x)
      return col;
  return 0;
}

// The last column that starts before the right edge counts, even if only a part of it shows.
int TStyledVornTreeGrid::RightVisibleCol() const {
  const TVornGridModel& model = Grid().Model();
  const int right = model.ViewportPosition().X + model.ViewportSize().Width;
  int last = 0;
  for (int col = 0; col < Grid().ColCount(); ++col)
    if (Grid().GetColBounds(col).Left < right)
      last = col;
  return last;
}

void TStyledVornTreeGrid::FrameworkKeyDown(uint16_t key, char16_t ch, TShiftState shift) {
  if (key == 0 && ch == 0)
    return;
  // Shift alone still counts as plain, so capital letters can open the editor.
  const bool plain = (shift & (ssCtrl | ssAlt)) == 0;
  // Return and F2 open the editor, a typed character opens it with that character.
  if (plain && (key == VK_RETURN || key == kKeyF2 || (ch >= u' ' && ch != 127)) && CanEdit()) {
    // A 0 opens the editor with the cell's present value; any other character replaces that value.
    ShowEditor(key == VK_RETURN || key == kKeyF2 ? 0 : ch);
    return;
  }
  const KeyInput input{key, ch, shift};
  // A handler that returns true has used the key, and the grid's own key handling is skipped.
  if (OnKeyInput && OnKeyInput(input))
    return;
  Interaction().KeyDown(input);
}

// Key and character are references: the handlers may change them, and FrameworkKeyDown gets what
// they leave. A key used up here comes back as 0. Calls made while a key is still being handled
// return at once.
void TStyledVornTreeGrid::HandleKeyDown(uint16_t& key, char16_t& ch, TShiftState shift) {
  if (fInKeyDown)
    return;
  fInKeyDown = true;
  const auto done = qScopeGuard([this] { fInKeyDown = false; });
  // What the tree and the scrolling below see is the key as it came, whatever the events do.
  const uint16_t entryKey = key;
  const char16_t entryChar = ch;
  TVornTreeGridModel& model = Model();
  if (model.Col() >= 0)
    fAllowCellEditor = true;
  if (model.OnKeyDown)
    model.OnKeyDown(model, key, shift);
  if (ch != 0 && model.OnKeyPress)
    model.OnKeyPress(model, ch);
  const bool ctrl = (shift & ssCtrl) != 0;
  // The virtual key codes for End, Home, Left, Up, Right and Down follow each other in this order,
  // so one range covers all six. Page Up and Page Down lie just below it and are treated on their
  // own.
  const bool arrowOrEnd = entryKey >= VK_END && entryKey <= VK_DOWN;
  // The tree's navigation moves the current cell (through its focus); only the page keys
  // also move the grid's own way, by a page.
  if (!arrowOrEnd)
    FrameworkKeyDown(key, ch, shift);

  if (Grid().ColCount() == 0 || Grid().RowCount() == 0 || entryKey == 0)
    return;
  // Read only after FrameworkKeyDown, which may have scrolled the grid already.
  const int vertical = verticalScrollBar()->value();
  const int horizontal = horizontalScrollBar()->value();
  if (entryKey == VK_PRIOR) {
    SendTreeScroll(false, SB_PAGEUP, vertical);
    if (ctrl)
      SendTreeKey(shift, entryKey, entryChar);
    key = 0;
    PinTreeOffsets();
    return;
  }
  if (entryKey == VK_NEXT) {
    // Page Down alone is just a scroll for the tree. With Ctrl the tree hears the scroll and the
    // key too, but only while the bottom row is cut off.
    if (!ctrl) {
      SendTreeScroll(false, SB_PAGEDOWN, vertical);
    } else if (LastVisibleRowCut()) {
      SendTreeScroll(false, SB_PAGEDOWN, vertical);
      SendTreeKey(shift, entryKey, entryChar);
    }
    key = 0;
    PinTreeOffsets();
    return;
  }
  if (!arrowOrEnd)
    return;
  // With Ctrl these keys scroll the view and leave the current cell alone: the tree gets a scroll
  // code instead of the key, and the bars are moved by hand.
  if (ctrl) {
    const int pitch = Grid().GetEffectiveRowHeight() + Grid().RowAxis().Spacing;
    switch (entryKey) {
    case VK_END:
      SendTreeScroll(false, SB_BOTTOM, vertical);
      ScrollGridTo(horizontal, verticalScrollBar()->maximum());
      break;
    case VK_HOME:
      SendTreeScroll(false, SB_TOP, vertical);
      ScrollGridTo(horizontal, 0);
      break;
    case VK_LEFT:
      if (LeftVisibleCol() != 0) {
        SendTreeScroll(true, SB_LINEUP, horizontal);
        // Brings the column before the left-most visible one flush with the left edge.
        ScrollGridTo(Grid().GetColBounds(LeftVisibleCol() - 1).Left, vertical);
      }
      break;
    case VK_UP:
      if (Grid().Model().TopRow() != 0) {
        SendTreeScroll(false, SB_LINEUP, vertical);
        // The last step up may be shorter than a row: from 10 with a pitch of 21 the view goes to
        // 0, not -11.
        ScrollGridTo(horizontal, std::max(vertical - pitch, 0));
      }
      break;
    case VK_RIGHT: {
      // Only while the right-most column sticks out of the data area.
      const int right = RightVisibleCol();
      const int areaRight =
          Grid().Model().ViewportPosition().X + Grid().Model().ViewportSize().Width;
      if (Grid().GetColBounds(right).Right > areaRight) {
        SendTreeScroll(true, SB_LINEDOWN, horizontal);
        // Steps one column on, but not past the right-most visible one: with column 1 at the left
        // and column 3 cut off, column 2 moves to the left edge.
        ScrollGridTo(Grid().GetColBounds(std::min(LeftVisibleCol() + 1, right)).Left, vertical);
      }
      break;
    }
    case VK_DOWN:
      if (LastVisibleRowCut()) {
        SendTreeScroll(false, SB_LINEDOWN, vertical);
        ScrollGridTo(horizontal, vertical + pitch);
      }
      break;
    default:
      break;
    }
    key = 0;
    PinTreeOffsets();
    return;
  }
  SendTreeKey(shift, entryKey, entryChar);
  // Without a current cell its coordinates are negative and there is nothing to bring into view.
  if (Grid().Current().X >= 0 && Grid().Current().Y >= 0)
    Grid().ScrollIntoView(Grid().Current());
  key = 0;
}

// --- Editing ---

bool TStyledVornTreeGrid::CanEdit() const {
  // All conditions must hold: permission from the last click or key, an editable grid, a current
  // cell and a column that is not read-only. The permission is used up by each edit, since Leave
  // clears it.
  const TVornVirtualTreeGrid& grid = TreeGrid();
  const TPoint current = grid.Current();
  if (!fAllowCellEditor || !grid.Editing() || grid.ReadOnly() || current.X < 0 || current.Y < 0)
    return false;
  const TVornGridColumn* column = grid.ColumnByCell(current.X);
  return column != nullptr && !column->HasOption(vcoReadOnly);
}

bool TStyledVornTreeGrid::ShowEditor(char16_t typed) {
  // An editor that is already open stays as it is and counts as success; its text is not loaded
  // again.
  if (IsEditorShown() || !CanEdit())
    return IsEditorShown();
  const TPoint current = Grid().Current();
  TTreeColumn* column = TreeGrid().TreeColumn(current.X);
  if (column == nullptr)
    return false;
  if (fEditor == nullptr)
    fEditor = new TTreeItemCellsEditor(*this);
  // Scroll first: the editor is placed from the cell's rectangle, which has to be the one after
  // scrolling.
  Grid().ScrollIntoView(current);
  QRectF rect = ToQRectF(Grid().GetActualCellBounds(current));
  if (IsMainColumn(*column)) {
    // Over the text, past the indent and the row's parts.
    fItemCell->SetColumn(column);
    PVirtualNode node = Model().NodeAt(current.Y);
    const IImageList* images = nullptr;
    int index = -1;
    const bool glyph = fItemCell->ImageOf(node, images, index);
    const TTreeItemCellLayout layout = fItemCell->LayoutFor(node, Padded(rect, *column));
    const TTreeItemPartRects parts = LayOutTreeItemParts(
        fItemCell->CellStyle(),
        QRectF(QPointF(layout.Left, rect.top()), QPointF(rect.right(), rect.bottom())),
        layout.ButtonVisible, layout.CheckVisible, glyph);
    // Leaves at least one pixel of width when indent and parts fill the cell: text starting at 130
    // in a cell that ends at 100 puts the left edge at 99.
    rect.setLeft(std::min(parts.Text.left(), rect.right() - 1));
  }
  fEditor->SetColumn(column);
  fEditor->setGeometry(rect.toAlignedRect());
  fEditor->setText(VarToStr(Model().GetValue(current.X, current.Y)));
  // QLineEdit::setText does not emit textEdited, so the flag has to be kept by hand. A character
  // that opened the editor counts as an edit, a loaded value does not.
  fEditor->SetModified(false);
  fEditor->SetKeepCaret(typed != 0);
  if (typed != 0) {
    fEditor->setText(QString(QChar(typed)));
    fEditor->SetModified(true);
  }
  fEditor->show();
  // Getting the focus runs focusInEvent, which asks the tree to start the edit. The editor must be
  // visible by then, and the test below relies on that request having been made.
  fEditor->setFocus(Qt::OtherFocusReason);
  if (!Tree().IsEditing()) {
    // The tree refused the edit.
    HideEditor();
    return false;
  }
  return true;
}

void TStyledVornTreeGrid::HideEditor() {
  if (fEditor == nullptr || !fEditor->isVisible())
    return;
  // Handing over the focus runs the editor's focusOutEvent and with it Leave, which ends or
  // cancels the tree's edit. Leave may call this method again; by then the editor has lost the
  // focus, so the inner call only hides it. Hiding first would let Qt choose the next focus
  // widget.
  if (fEditor->hasFocus())
    setFocus(Qt::OtherFocusReason);
  fEditor->hide();
  viewport()->update();
}

// --- TTreeItemCellsEditor ---

TTreeItemCellsEditor::TTreeItemCellsEditor(TStyledVornTreeGrid& styledGrid)
    : QLineEdit(styledGrid.viewport()), fStyledGrid(styledGrid) {
  setFrame(false);
  hide();
  // Emitted only for changes by the user, not for setText.
  connect(this, &QLineEdit::textEdited, this, [this] { fModified = true; });
  TVirtualStringTreeModel& tree = fStyledGrid.Tree();
  fTreeOnCreateEditor = tree.OnCreateEditor;
  QPointer<TTreeItemCellsEditor> self(this);
  // Wraps the tree's own factory. That one is asked first, and the link over this editor is made
  // only if it supplies none; the reset beforehand makes sure that a link found afterwards is its
  // own.
  tree.OnCreateEditor = [this, self](TBaseVirtualTree* sender, PVirtualNode node,
                                     TColumnIndex column, std::shared_ptr<IVTEditLink>& link) {
    link.reset();
    if (fTreeOnCreateEditor)
      fTreeOnCreateEditor(sender, node, column, link);
    if (!link) {
      auto own = std::make_shared<TTreeItemCellsEditLink>(self.data());
      own->SetEdit(std::make_shared<TEditorControl>(self.data()));
      link = own;
    }
  };
}

TTreeItemCellsEditor::~TTreeItemCellsEditor() {
  // The installed factory captures this editor, so it must be gone from the tree before the editor
  // is.
  fStyledGrid.Tree().OnCreateEditor = fTreeOnCreateEditor;
}

void TTreeItemCellsEditor::TakeOverValue() {
  if (fValueTaken || fColumn == nullptr)
    return;
  // One edit writes its text once. The flag is set before the value, so a handler that ends the
  // edit again while the value is being set does not write it twice; focusInEvent clears it for
  // the next edit.
  fValueTaken = true;
  const TPoint current = fStyledGrid.Grid().Current();
  if (current.X < 0 || current.Y < 0)
    return;
  // The text goes to the node through the cell: the tree's OnNewText hears of it.
  fStyledGrid.Model().SetValue(current.X, current.Y, Variant(text()));
  fStyledGrid.TreeGrid().InvalidateRow(current.Y);
}

void TTreeItemCellsEditor::HideFromLink() {
  fHidingFromLink = true;
  const auto done = qScopeGuard([this] { fHidingFromLink = false; });
  fStyledGrid.HideEditor();
}

bool TTreeItemCellsEditor::event(QEvent* event) {
  // Tab moves the focus before a key handler sees it.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Marks the text as accepted when the grid uses Tab. The focus change that follows runs Leave,
    // which then ends the edit instead of cancelling it.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && fStyledGrid.TreeGrid().Tabs())
      fAccept = true;
  }
  return QLineEdit::event(event);
}

void TTreeItemCellsEditor::keyPressEvent(QKeyEvent* event) {
  KeyInput input = KeyInputOf(*event);
  uint16_t& key = input.vk;
  char16_t& ch = input.ch;
  const bool altOrMeta = (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) != 0;
  // These keys belong to the grid even while the editor has the focus. Left and Right do so only
  // with Alt or Meta; otherwise they move the caret.
  const bool gridKey = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN ||
                       ((key == VK_LEFT || key == VK_RIGHT) && altOrMeta);
  if (key == VK_RETURN) {
    fAccept = true;
    fStyledGrid.HideEditor();
    return;
  }
  if (key == VK_ESCAPE) {
    fAccept = false;
    // Both flags must be cleared: Leave also accepts changed text by default, so dropping fAccept
    // alone could still store it.
    fModified = false;
    fStyledGrid.HideEditor();
    return;
  }
  if (gridKey && (ch == 0 || ch == u'\0')) {
    if (!fStyledGrid.InKeyDown())
      fStyledGrid.HandleKeyDown(key, ch, input.shift);
    key = 0;
    return;
  }
  // Swallows printable characters that the column refuses. Control characters such as backspace,
  // which is below the space, still reach the line edit.
  if (ch != 0 && fColumn != nullptr && !fColumn->ValidChar(ch) && ch >= u' ')
    return;
  QLineEdit::keyPressEvent(event);
}

void TTreeItemCellsEditor::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // A new edit starts out neither accepted nor written. The tree is asked to edit only if it is
  // not doing so, as the focus can also come back during an edit.
  fAccept = false;
  fValueTaken = false;
  TVirtualStringTreeModel& tree = fStyledGrid.Tree();
  const TPoint current = fStyledGrid.Grid().Current();
  PVirtualNode node = fStyledGrid.Model().NodeAt(current.Y);
  const TColumnIndex column = fStyledGrid.Model().TreeColumnOf(current.X);
  if (node != nullptr && !tree.IsEditing())
    tree.EditNode(node, column);
  // Puts the caret behind the typed character without selecting it, so that the next one is
  // appended.
  if (fKeepCaret)
    end(false);
}

void TTreeItemCellsEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  Leave();
}

void TTreeItemCellsEditor::Leave() {
  // Hiding the editor can move the focus and lead back here, so only the outermost call does the
  // work.
  if (fLeaving)
    return;
  fLeaving = true;
  const auto done = qScopeGuard([this] { fLeaving = false; });
  const TVornVirtualTreeGrid& grid = fStyledGrid.TreeGrid();
  const int col = grid.Current().X;
  // Without Return or Tab, text is kept only if the user changed it, the grid does not cancel by
  // default and the current column is valid. An untouched editor that just loses the focus
  // therefore cancels.
  const bool acceptByDefault = fColumn != nullptr && !grid.CancelEditingByDefault() && col >= 0 &&
                               col < grid.ColCount() && fModified;
  if (fColumn != nullptr) {
    if (!fHidingFromLink)
      fStyledGrid.HideEditor();
    TVirtualStringTreeModel& tree = fStyledGrid.Tree();
    // When the link is hiding the editor, the tree is already closing the edit and must not be
    // told again. Otherwise EndEditNode leads through the link to TakeOverValue, while cancelling
    // leaves the node's text as it was.
    if (!fHidingFromLink && tree.IsEditing()) {
      if (fAccept || acceptByDefault)
        tree.EndEditNode();
      else
        tree.CancelEditNode();
    }
  }
  // The next edit needs a new permission, from a key press, a click or a double click.
  fStyledGrid.SetAllowCellEditor(false);
}
