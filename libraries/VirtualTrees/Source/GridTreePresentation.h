#pragma once
// The tree grid on the screen.
//
// TStyledVornTreeGrid is the widget: the grid's view (TTarvoGridPresentation) over a
// TVornVirtualTreeGrid. Besides painting it keeps the hidden node tree informed of what the
// user does, as the tree's typed input operations: presses of the left button (at the press
// point less the content origin, rounded up), wheel turns, navigation keys, scroll movements
// and the size of the data area. The tree's own navigation then moves its focus and the grid's
// current cell follows the focus. It draws the main column with one TTreeItemCell for all
// rows, the other columns with their TTreeColumn, and opens a TTreeItemCellsEditor over a cell
// when the tree allows an edit.
//
// The tree's scroll offsets follow the grid's scroll position exactly (minus the position), so
// that the tree's hit tests and node rectangles name the same rows as the grid.

#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "libraries/TarvoControls/Source/VornTreeViewItemControl.h"
#include "libraries/VirtualTrees/Source/GridTree.h"
#include "libraries/VirtualTrees/Source/TreeItemCellModel.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <memory>

class TStyledVornTreeGrid;
class TTreeItemCellsEditor;

// The cell control of the main column: for each row it lays itself out for the row's node
// (indent by level, expand button for a node with children, check box with check support,
// image, text), paints onto the grid's painter, and decides whether a click hit the node's
// check box or button.
class TTreeItemCell : public TVornTreeViewItem {
 public:
  explicit TTreeItemCell(TStyledVornTreeGrid& styledGrid);
  ~TTreeItemCell() override;

  TTreeColumn* Column() const { return fColumn; }
  // Only a TTreeColumn or null; EInvalidOp for another column.
  void SetColumn(TVornGridColumn* column);

  // The hit areas of the check box and the button in cell coordinates, as the style lays
  // them out with every part shown.
  QRectF CheckHitTestBounds() const { return fCheckHitTestBounds; }
  QRectF ButtonHitTestBounds() const { return fButtonHitTestBounds; }
  const TTreeItemStyle& CellStyle() const { return fStyle; }

  // Draws the cell of `row` in `bounds` (the view's coordinates, the column's padding taken
  // off). Nothing without a value, a column, a node, or for a cell of one unit or less.
  void DrawCell(QPainter& painter, ICanvas& canvas, const QRectF& bounds, int row,
                const Variant& value);

  bool IsNodeChecked(PVirtualNode node) const;
  void SetNodeOppositeChecked(PVirtualNode node);
  bool IsNodeExpanded(PVirtualNode node) const;
  void SetNodeOppositeExpanded(PVirtualNode node);
  // Whether the tree's last press (moved by the scroll position into content coordinates)
  // lies in `drawCellBounds` and there in the element's area (cell coordinates).
  bool IsNodeElementClicked(const QRectF& drawCellBounds, const QRectF& elementHitTestBounds) const;
  bool IsNodeCheckClicked(const QRectF& drawCellBounds) const;
  bool IsNodeButtonClicked(const QRectF& drawCellBounds) const;
  // A click in the main column on `row`: flips the check state or the expansion of the node
  // when the press hit its check box or button.
  void Click(int row);

  // The image the tree's events give the node in the cell's column; true when there is one.
  bool ImageOf(PVirtualNode node, const IImageList*& images, int& index) const;
  // The cell of `node` for a column-relative rectangle: where its parts start.
  TTreeItemCellLayout LayoutFor(PVirtualNode node, const QRectF& bounds) const;

 private:
  void ApplyCellStyle();

  TStyledVornTreeGrid& fStyledGrid;
  TTreeColumn* fColumn = nullptr;
  TTreeItemStyle fStyle;
  QRectF fCheckHitTestBounds;
  QRectF fButtonHitTestBounds;
};

// The tree grid's painter: tree columns paint their own backgrounds (the selection blend) and
// cells; the main column is drawn by the view's item cell.
class TTreeGridPainter : public TVornGridPainter {
 public:
  explicit TTreeGridPainter(TStyledVornTreeGrid& view) : fView(view) {}

 protected:
  void PaintCell(const TRect& rect, TPoint cell) override;

 private:
  TStyledVornTreeGrid& fView;
};

class TStyledVornTreeGrid : public TTarvoGridPresentation, public ITreeGridObserver {
  Q_OBJECT

 public:
  // Header height without header items on desktop devices.
  static constexpr int kDefaultHeaderHeight = 22;

  explicit TStyledVornTreeGrid(QWidget* parent = nullptr);
  ~TStyledVornTreeGrid() override;

  TVornVirtualTreeGrid& TreeGrid() const { return static_cast<TVornVirtualTreeGrid&>(Grid()); }
  TVornTreeGridModel& Model() const { return TreeGrid().Model(); }
  TVirtualStringTreeModel& Tree() const { return TreeGrid().Tree(); }
  TTreeItemCell& ItemCell() const { return *fItemCell; }
  // The editor while one was made; it lives until the view goes.
  TTreeItemCellsEditor* Editor() const { return fEditor; }
  bool IsEditorShown() const;

  // The grid column drawn by the item cell: the one showing the header's main column.
  bool IsMainColumn(const TTreeColumn& column) const;
  // The cell rectangle of (col, row) in content coordinates, less the column's padding.
  QRectF ContentCellRect(int col, int row) const;

  // The menu a context click opens (not owned; null for none).
  QMenu* PopupMenu() const { return fPopupMenu.data(); }
  void SetPopupMenu(QMenu* menu) { fPopupMenu = menu; }

  // The key handling of the grid: the model's key events first, then the grid, the tree's
  // scrolling and navigation. Also the way in for keys the editor passes on.
  void HandleKeyDown(uint16_t& key, char16_t& ch, TShiftState shift);
  bool InKeyDown() const { return fInKeyDown; }

  // The next edit request may open the editor.
  bool AllowCellEditor() const { return fAllowCellEditor; }
  void SetAllowCellEditor(bool value) { fAllowCellEditor = value; }
  // The grid allows an edit of the current cell now.
  bool CanEdit() const;
  // Opens the editor over the current cell; a typed character replaces the text.
  bool ShowEditor(char16_t typed = 0);
  // The editor is hidden and the grid takes the focus back.
  void HideEditor();

  // The node tree's scroll increments take the scroll bars' single steps.
  void SyncScrollIncrements();
  // The tree's client size becomes the data area's; the tree hears of a change.
  void SyncTreeSize();
  // The tree's node height and header height follow the grid's row and header.
  void SyncHeights();

  // ITreeGridObserver.
  void HeaderOptionsCopied() override;
  void RowLinesChanged() override;
  void GridLoaded() override;
  void CellClicked(TPoint cell) override;

  // The row-line thickness the tree's node height includes.
  int DefaultLineWidth() override { return 1; }

 protected:
  // What the tree is told; each calls the tree's operation.
  virtual void SendTreeKey(TShiftState shift, uint16_t key, char16_t ch);
  virtual void SendTreeScroll(bool horizontal, uint16_t code, double position);
  virtual void SendTreePress(TShiftState shift, double x, double y);
  virtual bool SendTreeWheel(TShiftState shift, int16_t delta);
  virtual void SendTreeSize(int width, int height);

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FrameworkKeyDown(uint16_t key, char16_t ch, TShiftState shift);
  // The tree's offsets become minus the grid's scroll position.
  void PinTreeOffsets();
  // Scrolls the grid's data area by key, without telling the tree a second time.
  void ScrollGridTo(int x, int y);
  // The bottom edge of the last row that shows lies below the data area.
  bool LastVisibleRowCut() const;
  int BottomVisibleRow() const;
  int RightVisibleCol() const;
  int LeftVisibleCol() const;
  void UpdateInputFocus();
  void ThumbReleased(bool horizontal);

  std::unique_ptr<TTreeItemCell> fItemCell;
  TTreeItemCellsEditor* fEditor = nullptr; // a child widget
  QPointer<QMenu> fPopupMenu;
  QPointF fMousePos;
  TMouseButton fMouseButton = mbLeft;
  TShiftState fMouseShift = 0;
  QPoint fLastViewPortPostition;
  bool fAllowCellEditor = false;
  bool fInKeyDown = false;
  bool fScrollingByKey = false;
  bool fTellingTree = false;
};

// The in-place editor: a line edit over the cell. While it has the focus the tree edits the
// node of the current row in the current column; leaving it ends the edit (after Enter, Tab
// with the Tabs setting, or a modification unless editing is cancelled by default) or cancels
// it. While it exists it supplies the tree's edit links, after the tree's own OnCreateEditor
// handler had its say.
class TTreeItemCellsEditor : public QLineEdit {
  Q_OBJECT

 public:
  explicit TTreeItemCellsEditor(TStyledVornTreeGrid& styledGrid);
  ~TTreeItemCellsEditor() override;

  TTreeColumn* Column() const { return fColumn; }
  void SetColumn(TTreeColumn* column) { fColumn = column; }
  bool Accept() const { return fAccept; }
  // The user changed the text since the editor opened.
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  // The tree's edit ends: the text goes to the cell once.
  void TakeOverValue();
  // Opened with a typed character: the text is not selected, the caret stays at its end.
  void SetKeepCaret(bool value) { fKeepCaret = value; }
  bool KeepCaret() const { return fKeepCaret; }
  // Hidden by the tree's edit link, which ends or cancels the edit itself.
  void HideFromLink();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Leave();

  TStyledVornTreeGrid& fStyledGrid;
  TTreeColumn* fColumn = nullptr;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, std::shared_ptr<IVTEditLink>&)>
      fTreeOnCreateEditor;
  bool fAccept = false;
  bool fModified = false;
  bool fValueTaken = false;
  bool fKeepCaret = false;
  bool fHidingFromLink = false;
  bool fLeaving = false;
};

namespace GridTree {
// The class the program's forms place for a tree grid; it adds nothing. (The node tree's class
// of the same name lives outside this namespace.)
class TVirtualStringTree : public TStyledVornTreeGrid {
 public:
  using TStyledVornTreeGrid::TStyledVornTreeGrid;
};
} // namespace GridTree
