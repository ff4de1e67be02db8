#pragma once
// TCustomVornGrid: the program's own grid, without its widget. It keeps its own geometry in
// two axis records (columns and rows), each with a lead band (indicator width, header
// height), a line spacing and a total extent, and computes every cell, row and column
// rectangle from them in whole pixels. It adds the indicator column, a header with wrapped
// captions, variable row heights, fitting the columns to the width, keeping the focus on the
// last row as rows arrive, a painter made on first use, and batched layout: LaunchLayout /
// FinishLayout nest, and only the outermost FinishLayout lays out.
//
// Coordinates: content coordinates have their origin at the top-left of the first data
// cell (the header lies at negative Y, the indicator at negative X); the grid's own ("actual")
// coordinates are those of the view, origin at its top-left corner, with the scroll position
// applied to the rows and columns that scroll.

#include "libraries/TarvoControls/Source/TarvoGridColumns.h"
#include "libraries/TarvoControls/Source/TarvoGridModel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class ITarvoBookmarks;
class ITextMeasurer;
class TVornGridPainter;

enum TSelectionMode : uint8_t { smAnchor, smAppend, smClear, smToggle, smSelect };
using TSelectionModes = uint8_t;
constexpr TSelectionModes SelectionModeBit(TSelectionMode mode) {
  return TSelectionModes(1u << mode);
}
inline constexpr TSelectionModes kPlainMoveModes =
    SelectionModeBit(smAnchor) | SelectionModeBit(smClear) | SelectionModeBit(smSelect);

class TCustomVornGrid;

struct TVornGridAxis {
  using SizeFunction = int (TCustomVornGrid::*)(int index) const;
  SizeFunction ItemSize = nullptr;
  int Spacing = 0;     // the line between two items
  int Lead = 0;        // the band before item 0
  int FixedExtent = 0; // Lead plus the leading fixed items
  int FixedCount = 0;
  int Extent = 0; // Lead plus all items with their spacing
  int Count = 0;
};

class TCustomVornGrid {
 public:
  static constexpr TVornGridOptions kDefaultOptions =
      GridOptionBit(vgoIndicator) | GridOptionBit(vgoColLines) | GridOptionBit(vgoRowLines) |
      GridOptionBit(vgoHideFocus) | GridOptionBit(vgoDragOutHide);
  static constexpr int kIndicatorWidth = 12;
  static constexpr int kTinyHeaderHeight = 5;
  static constexpr int kCheckBoxSize = 17;

  // The model defaults to a TVornGridModel.
  explicit TCustomVornGrid(std::unique_ptr<TVornGridModel> model = nullptr);
  virtual ~TCustomVornGrid();
  TCustomVornGrid(const TCustomVornGrid&) = delete;
  TCustomVornGrid& operator=(const TCustomVornGrid&) = delete;

  TVornGridModel& Model() const { return *fModel; }
  // Connects the view; takes its line width as the default one. Null disconnects.
  void SetPresentation(IVornGridPresentation* presentation);
  IVornGridPresentation* Presentation() const { return fModel->Presentation(); }
  // Text is measured with this measurer (the installed service when none is set); not owned.
  void SetTextMeasurer(const ITextMeasurer* measurer) { fMeasurer = measurer; }
  const ITextMeasurer& Measurer() const;

  bool Destroying() const { return fDestroying; }
  bool Loading() const { return fLoading; }
  void SetLoading(bool value) { fLoading = value; }

  TVornGridOptions Options() const { return fOptions; }
  bool HasOption(TVornGridOption option) const { return (fOptions & GridOptionBit(option)) != 0; }
  void SetOptions(TVornGridOptions value);
  TAlphaColor Color() const { return fColor; }
  void SetColor(TAlphaColor value);
  TVornGridColors& Colors() { return fColors; }
  const TVornGridColors& Colors() const { return fColors; }
  TVornGridColumns& Columns() const;
  const TTarvoFont& Font() const { return fFont; }
  void SetFont(const TTarvoFont& value);
  TVornGridHeader& Header() const { return *fHeader; }
  int HiliteStep() const { return fHiliteStep; }
  void SetHiliteStep(int value);
  int LineWidth() const { return fLineWidth; }
  void SetLineWidth(int value);
  int DefaultLineWidth() const { return fDefaultLineWidth; }
  int SortedColumnCount() const { return fSortedColumnCount; }
  int DefaultColumnWidth() const { return fDefaultColumnWidth; }
  bool IsShortCut() const { return fIsShortCut; }

  const TVornGridAxis& ColumnAxis() const { return fColumnAxis; }
  const TVornGridAxis& RowAxis() const { return fRowAxis; }
  int ColCount() const { return fModel->ColumnCount(); }
  int RowCount() const { return fModel->RowCount(); }

  // The painter, made on first use; setting one repaints.
  const std::shared_ptr<TVornGridPainter>& Painter();
  void SetPainter(std::shared_ptr<TVornGridPainter> painter);

  void LaunchLayout();
  void FinishLayout();
  int LayoutNesting() const { return fLayoutNesting; }
  // While raised, selection and check changes do not repaint rows one by one (the work that
  // raised it repaints once at the end); it also holds off Relayout.
  int UpdateLock() const { return fUpdateLock; }
  void RaiseUpdateLock() { ++fUpdateLock; }
  void LowerUpdateLock() {
    if (fUpdateLock > 0)
      --fUpdateLock;
  }
  // Lays out at once unless a layout bracket or the update lock is open.
  void Relayout();
  // How many layouts ran (each outermost FinishLayout runs one).
  int LayoutCount() const { return fLayoutCount; }

  void SetupRows(int count, bool updateBookmarks);
  void ClearRows();

  TRect GetRowBounds(int row) const;
  TRect GetColBounds(int col) const;
  TRect GetCellBounds(TPoint cell) const;
  TRect GetActualRowBounds(int row) const;
  TRect GetActualColBounds(int col) const;
  TRect GetActualCellBounds(TPoint cell) const;
  // The view's own rectangle: (0, 0) to its size.
  TRect LocalRect() const;
  TPoint GetCellAtPoint(TPoint point) const;
  int GetColAtPoint(int x) const;
  int GetRowAtPoint(int y) const;

  int CellByColumn(const TVornGridColumn* column) const;
  TVornGridColumn* ColumnByCell(int col) const;
  int GetEffectiveRowHeight() const { return fModel->RowHeight(); }

  // The size of the view (header and indicator included); the data viewport is the rest.
  void SetClientSize(TSize size);
  TSize ClientSize() const { return fClientSize; }

  void Invalidate();
  void InvalidateData();
  void InvalidateCell(TPoint cell);
  void InvalidateCol(int col);
  void InvalidateRow(int row, bool propagate = false);

  // Only for the focused cell: scrolls it into view.
  void ScrollIntoView(TPoint cell);
  void CenterIntoView(TPoint cell) { ScrollIntoView(cell); }
  TPoint Current() const { return fModel->Current(); }

  // The focus: when `cell` lies within the counts, the modes become the next selection mode
  // and the cell is made current (DoFocusCell follows); `show` scrolls it into view.
  void MoveFocusTo(TPoint cell, bool show, TSelectionModes modes);
  TSelectionModes NextSelectionMode() const { return fNextSelectionMode; }
  void SetNextSelectionMode(TSelectionModes modes) { fNextSelectionMode = modes; }

  // Row marks of the stores; false without a store.
  bool GetRowSelected(int row);
  bool GetRowChecked(int row);

  // Stores of the selection and the check list; none in the base. They exist while
  // vgoMultiSelect, resp. vgoCheckboxes, is set: the option setter creates and deletes them.
  // A descendant that makes stores frees them in its own destructor (the base destructor
  // cannot reach the descendant's overrides).
  virtual void CreateSelection() {}
  virtual void DeleteSelection() {}
  virtual void CreateCheckList() {}
  virtual void DeleteCheckList() {}
  virtual ITarvoBookmarks* GetCheckListBookmarks() { return nullptr; }
  virtual ITarvoBookmarks* GetSelectionBookmarks() { return nullptr; }
  // Raise OnFormatCell (answering true) and OnRenderCell.
  virtual bool FormatCell(ICanvas& canvas, const TRect& rect, TPoint cell, TTarvoDrawStates states);
  virtual void RenderCell(ICanvas& canvas, const TRect& rect, TPoint cell, TTarvoDrawStates states);
  // The row that matches `text` in the column; -1 in the base.
  virtual int IncrementalSearch(TVornGridColumn* /*column*/, const QString& /*text*/) { return -1; }
  // The hint of a data cell, which the view shows as the cell's tooltip; empty (no tooltip)
  // in the base.
  virtual QString GetCellHint(TPoint /*cell*/) { return {}; }

  // Raised through overridable operations; each raises its event when assigned.
  virtual bool DoColComboActive(int col);
  virtual bool DoCanColCombo(int col);
  virtual void DoColumnCombo(int col);
  virtual void DoColumnMoved(int col);
  virtual void DoColumnSized(int col);
  virtual void DoClickCell(TPoint cell);
  virtual void DoFocusCell(TPoint cell);
  virtual void DoRowNoChange();
  // Clamps the focused cell into the counts after they changed.
  virtual void FixFocus();

  // A splitter drag from the model.
  void ColumnSized(TVornGridColumn* column);
  // The column collection's update handler.
  void ColumnUpdated(TVornGridColumn* column);

  std::function<void(TCustomVornGrid& sender)> OnScroll;
  std::function<void(TCustomVornGrid& sender)> OnRowNoChange;
  std::function<void(TCustomVornGrid& sender, int& rowHeight)> OnDefaultRowHeight;
  std::function<void(TCustomVornGrid& sender, ICanvas& canvas, const TRect& rect, TPoint cell,
                     TTarvoDrawStates states)>
      OnFormatCell;
  std::function<void(TCustomVornGrid& sender, ICanvas& canvas, const TRect& rect, TPoint cell,
                     TTarvoDrawStates states)>
      OnRenderCell;
  std::function<void(TCustomVornGrid& sender, TPoint cell)> OnFocusCell;
  std::function<void(TCustomVornGrid& sender, TPoint cell)> OnClickCell;
  std::function<void(TCustomVornGrid& sender, int col, bool& allow)> OnColComboActive;
  std::function<void(TCustomVornGrid& sender, int col, bool& allow)> OnCanColCombo;
  std::function<void(TCustomVornGrid& sender, int col)> OnColumnCombo;
  std::function<void(TCustomVornGrid& sender, int col)> OnColumnMoved;
  std::function<void(TCustomVornGrid& sender, int col)> OnColumnSized;
  // Applies the next selection mode to a newly focused cell (the selection rules are the
  // interaction's); runs from DoFocusCell before the mode is reset.
  std::function<void(TCustomVornGrid& sender, TPoint cell, TSelectionModes modes)> OnApplySelection;

  // Copies the options into the model's flavours (and the header's visibility into the
  // base options).
  void MirrorFlavors();

  // The header band's height for the current options and captions.
  int MeasureHeaderHeight() const;
  // The height of `text` wrapped at spaces into lines at most `width` pixels wide.
  int WrappedTextHeight(const QString& text, int width) const;

 protected:
  // Runs from the outermost FinishLayout.
  virtual void UpdateLayout();
  // The collection the grid makes on first use.
  virtual std::unique_ptr<TVornGridColumns> CreateColumns();

 private:
  friend class TVornGridModel;
  int ColumnSize(int index) const;
  int RowSize(int index) const;
  int RowTopOf(int row) const;
  void ComputeColumnTotals();
  void FitToWidth();
  bool FitPass();
  void ApplyRowLead(int lead);
  void InvalidateActual(TRect rect, bool widen);
  TRect ScrollShift(TRect rect, int col, int row) const;

  std::unique_ptr<TVornGridModel> fModel;
  mutable std::unique_ptr<TVornGridColumns> fColumns;
  std::unique_ptr<TVornGridHeader> fHeader;
  std::shared_ptr<TVornGridPainter> fPainter;
  const ITextMeasurer* fMeasurer = nullptr;
  TVornGridColors fColors;
  TTarvoFont fFont;
  TVornGridAxis fColumnAxis;
  TVornGridAxis fRowAxis;
  TSize fClientSize;
  TVornGridOptions fOptions = kDefaultOptions;
  TAlphaColor fColor = 0xFFFFFFFF;
  int fHiliteStep = 0;
  int fLineWidth = 1;
  int fDefaultLineWidth = 1;
  int fSortedColumnCount = 0;
  int fDefaultColumnWidth = 64;
  int fLastRowCount = 0;
  int fFocusedRow = kNoCell.Y; // the row DoFocusCell last saw focused
  int fLayoutCount = 0;
  uint8_t fUpdateLock = 0;
  uint8_t fLayoutNesting = 0;
  TSelectionModes fNextSelectionMode = 0;
  bool fFitted = false;
  bool fIsShortCut = false;
  bool fLoading = false;
  bool fDestroying = false;
};
