#pragma once
// TTarvoGridPresentation: the view of a TCustomVornGrid, a scroll area that paints the grid
// with the grid's painter over a painter canvas. It paints the header itself (wrapped
// captions, sort marks, combo buttons), sizes columns by their splitters through the model,
// moves them by dragging their header cells, reports a click on a header cell as a click on
// the cell (column, -1), and repaints only what the grid invalidates: a paint visits the damaged
// rows and columns only, and a scroll moves the pixels already drawn and paints what comes into
// view.
//
// Input beyond the header (keys, clicks on cells) goes first to OnKeyInput and OnMouseInput,
// then to the view's GridInteraction, which moves the focus, selects, checks and searches. A
// key the interaction takes goes no further (Return never reaches a dialog's default button);
// the second press of a double click and its release reach the interaction marked as double
// and change nothing there.

#include "Platform/Rtl/Input.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridInteraction.h"
#include "libraries/TarvoControls/Source/TarvoGridViewStyle.h"

#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QHelpEvent;
class QPainter;
class TPainterCanvas;

class TTarvoGridPresentation : public QAbstractScrollArea, public IVornGridPresentation {
  Q_OBJECT

 public:
  // Splitters take this many pixels on either side of a column's right edge.
  static constexpr int kSplitterGrip = 3;

  // A grid of its own, or the one given.
  explicit TTarvoGridPresentation(QWidget* parent = nullptr,
                                  std::unique_ptr<TCustomVornGrid> grid = nullptr);
  ~TTarvoGridPresentation() override;

  TCustomVornGrid& Grid() const { return *fGrid; }
  // How the view answers keys and clicks on cells; its hooks are the grid's events.
  GridInteraction& Interaction() const { return *fInteraction; }
  const TTarvoGridStyle& GridStyle() const { return fStyle; }
  void SetGridStyle(const TTarvoGridStyle& style);
  // Sets the grid's font and measures with it from now on.
  void SetGridFont(const TTarvoFont& font);

  // Paints the part `damage` (in the view's coordinates) of the grid.
  void PaintGrid(QPainter& painter, const TRect& damage);

  // Cells painted since the counters were reset (data cells and header cells), and the data
  // rows they stood in.
  int PaintedCells() const { return fPaintedCells; }
  const std::set<int>& PaintedRows() const { return fPaintedRows; }
  void ResetPaintCounters() {
    fPaintedCells = 0;
    fPaintedRows.clear();
  }

  // Input the view does not use itself; true when taken.
  std::function<bool(const KeyInput& key)> OnKeyInput;
  std::function<bool(const MouseInput& mouse, TPoint cell)> OnMouseInput;

  // IVornGridPresentation.
  void ColumnAdded() override;
  void HeaderSettingsChanged() override;
  void HeaderHeightChanged(int height) override;
  void RepaintHeader() override;
  void ColumnsChangedWhileEmpty() override;
  int DefaultLineWidth() override { return 1; }
  const IImageList* Glyphs() override { return fStyle.Glyphs.get(); }
  int HeaderExtent(int height) override;
  int IndicatorPadding() override { return fStyle.IndicatorPadding; }
  void InvalidateRect(const TRect& rect) override;
  void ContentChanged() override;
  void SelectFont(ICanvas& canvas, const TTarvoFont& font) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tooltips: the hint of the data cell under the mouse (GetCellHint), none when it is empty.
  bool viewportEvent(QEvent* event) override;

 private:
  // The column whose splitter lies under x in the header band; -1 when none.
  int SplitterAt(TPoint point) const;
  void PaintHeader(QPainter& painter, TPainterCanvas& canvas, const TRect& damage);
  void PaintRows(QPainter& painter, TPainterCanvas& canvas, const TRect& damage);
  void PaintLines(QPainter& painter, const TRect& damage, int firstRow, int lastRow);
  void UpdateScrollBars();
  void ApplyFont();
  void QueueComboClick(int col);
  // Shows the hint of the cell under the help event's position; false when it has none.
  bool ShowCellHint(const QHelpEvent& help);
  // Runs the action of `shortCut` among the entries of `menu` (a QWidget's actions); false
  // when none takes it.
  static bool OfferToMenu(QObject* menu, TShortCut shortCut);

  std::unique_ptr<TCustomVornGrid> fGrid;
  // Declared after the grid: it follows the grid and goes first.
  std::unique_ptr<GridInteraction> fInteraction;
  TTarvoGridStyle fStyle;
  std::unique_ptr<TQtTextMeasurer> fMeasurer;
  QFont fCellFont;
  TTarvoFont fCanvasFont;
  bool fCanvasFontSet = false;
  bool fSyncingScrollBars = false;
  // A splitter drag: the column and the x of its left edge.
  int fDragColumn = -1;
  int fDragLeft = 0;
  // A press on a header cell: a click on release, or a column move once dragged far enough.
  int fPressedHeader = -1;
  QPoint fPressedAt;
  bool fMovingColumn = false;
  // Between the second press of a double click and its release.
  bool fDoubleClicking = false;
  // Header combo buttons once shown stay until the header settings change.
  std::set<const TVornGridModelColumn*> fComboButtons;
  int fPaintedCells = 0;
  std::set<int> fPaintedRows;
};
