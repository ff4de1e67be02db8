#pragma once
// TVornGridBase: what the program's grids share, the grid and the tree grid alike: the row
// count and row height, an ordered list of model columns, the base option flags, the current
// cell with a hook that may refuse it, the scroll position and the size of the data area,
// the cell under a point, a cache of cell values, nested update brackets, and the
// presentation that shows the grid and answers its few questions.
//
// A cell is a TPoint with X = column and Y = row; row -1 is the header row, column -1 the
// indicator column, and kNoCell (-2, -2) no cell at all. Geometry is in whole pixels.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Variant.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct TTarvoFont;

inline constexpr TPoint kNoCell{-2, -2};

// The base's own option flags (a set, bit (1 << option)).
enum TVornGridBaseOption : uint8_t {
  gboColumnResize,
  gboColumnMove,
  gboHeader,
  gboColLines,
  gboRowLines,
  gboRowSelect,
  gboAlwaysShowSelection,
  gboHeaderClick,
};
using TVornGridBaseOptions = uint16_t;
constexpr TVornGridBaseOptions GridBaseOptionBit(TVornGridBaseOption option) {
  return TVornGridBaseOptions(1u << option);
}

// Glyph indices in the presentation's grid glyphs.
inline constexpr int kGlyphUnchecked = 0;
inline constexpr int kGlyphChecked = 1;

class TVornGridBase;

// The view side of a grid. The first five calls are the notifications a grid sends about
// its header and columns; DefaultLineWidth and Glyphs are the two questions it asks; the
// rest are what any view of a model needs (repaints and the size of the scrolled content).
class IVornGridPresentation {
 public:
  IVornGridPresentation() = default;
  virtual ~IVornGridPresentation() = default;
  IVornGridPresentation(const IVornGridPresentation&) = delete;
  IVornGridPresentation& operator=(const IVornGridPresentation&) = delete;

  // A column was added outside an update bracket.
  virtual void ColumnAdded() = 0;
  // Header settings changed (also once at the end of an update that added columns).
  virtual void HeaderSettingsChanged() = 0;
  // The header band's height in pixels changed.
  virtual void HeaderHeightChanged(int height) = 0;
  // The header's combo buttons are to be drawn again.
  virtual void RepaintHeader() = 0;
  // The set of columns changed while the grid has no rows.
  virtual void ColumnsChangedWhileEmpty() = 0;

  // The grid line width of the style.
  virtual int DefaultLineWidth() = 0;
  // The check box glyphs (kGlyphUnchecked, kGlyphChecked); null when the style has none.
  virtual const IImageList* Glyphs() = 0;

  // The style's measures: the height of the header band it shows for a header of `height`
  // pixels, and the padding added to the indicator column.
  virtual int HeaderExtent(int height) = 0;
  virtual int IndicatorPadding() = 0;

  // Repaint of a rectangle in the view's own coordinates (header band and indicator
  // included, origin at the top-left of the visible area).
  virtual void InvalidateRect(const TRect& rect) = 0;
  // The size of the content or the scroll position changed.
  virtual void ContentChanged() = 0;
  // Makes `font` the font of text drawn on `canvas` from now on.
  virtual void SelectFont(ICanvas& canvas, const TTarvoFont& font) = 0;
};

// A model column: width, visibility and the header's text settings of one grid column.
class TVornGridBaseColumn {
 public:
  TVornGridBaseColumn() = default;
  virtual ~TVornGridBaseColumn() = default;
  TVornGridBaseColumn(const TVornGridBaseColumn&) = delete;
  TVornGridBaseColumn& operator=(const TVornGridBaseColumn&) = delete;

  TVornGridBase* Owner() const { return fOwner; }
  // Position among the model's columns; -1 when the column belongs to no model.
  int Index() const;

  int Width() const { return fWidth; }
  void SetWidth(int value) { fWidth = value < 0 ? 0 : value; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool value) { fVisible = value; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }

  const QString& HeaderText() const { return fHeaderText; }
  void SetHeaderText(const QString& value) { fHeaderText = value; }
  const QString& Hint() const { return fHint; }
  void SetHint(const QString& value) { fHint = value; }
  TTextAlignment HeaderAlign() const { return fHeaderAlign; }
  void SetHeaderAlign(TTextAlignment value) { fHeaderAlign = value; }
  bool HeaderWordWrap() const { return fHeaderWordWrap; }
  void SetHeaderWordWrap(bool value) { fHeaderWordWrap = value; }
  // Space kept free inside each cell: Left, Top, Right and Bottom in pixels.
  const TRect& Padding() const { return fPadding; }
  void SetPadding(const TRect& value) { fPadding = value; }

 protected:
  // The model moved the column from one position to another (a header drag).
  virtual void Moved(int /*from*/, int /*to*/) {}

 private:
  friend class TVornGridBase;
  TVornGridBase* fOwner = nullptr;
  int fWidth = 64;
  bool fVisible = true;
  bool fReadOnly = false;
  QString fHeaderText;
  QString fHint;
  TTextAlignment fHeaderAlign = taLeftJustify;
  bool fHeaderWordWrap = false;
  TRect fPadding{2, 1, 2, 1};
};

class TVornGridBase {
 public:
  TVornGridBase() = default;
  virtual ~TVornGridBase();
  TVornGridBase(const TVornGridBase&) = delete;
  TVornGridBase& operator=(const TVornGridBase&) = delete;

  // Rows.
  int RowCount() const { return fRowCount; }
  void SetRowCount(int value);
  int RowHeight() const { return fRowHeight; }
  void SetRowHeight(int value);

  // Model columns, owned here, in display order.
  int ColumnCount() const { return int(fColumns.size()); }
  TVornGridBaseColumn* Column(int index) const;
  // Appends the column and returns it.
  TVornGridBaseColumn* AppendColumn(std::unique_ptr<TVornGridBaseColumn> column);
  // Frees the column; nothing when it is not one of this model's.
  void DeleteColumn(TVornGridBaseColumn* column);
  // Moves a column to a new position (both within the list); the column hears of it.
  void MoveColumn(int from, int to);

  TVornGridBaseOptions Options() const { return fOptions; }
  void SetOptions(TVornGridBaseOptions value);
  bool HasOption(TVornGridBaseOption option) const {
    return (fOptions & GridBaseOptionBit(option)) != 0;
  }

  // The current (focused) cell; kNoCell when none.
  TPoint Current() const { return fCurrent; }
  // Makes `cell` current unless CanSelectCell refuses it; true when it is current afterwards.
  // CellSelected follows every change, and also a repeated selection of the current cell.
  bool SelectCell(TPoint cell);

  // Scroll position of the data area in content pixels, and the size of that area.
  TPoint ViewportPosition() const { return fViewportPosition; }
  void SetViewportPosition(TPoint value);
  TSize ViewportSize() const { return fViewportSize; }
  void SetViewportSize(TSize value);
  // The largest scroll position at which content still fills the viewport.
  TPoint MaxViewportPosition() const;
  // The content size the data area scrolls over.
  virtual TSize ContentSize() const;
  // The first row shown at the top of the data area, and scrolling it there (clamped: a row
  // beyond the last scrolls so that the last row shows).
  int TopRow() const;
  void SetTopRow(int row);
  // The cell under a point of the view (kNoCell outside every cell).
  virtual TPoint CellAtPoint(TPoint point) const;

  // Cell values kept between paints; cleared at the end of every outermost update.
  const Variant* CachedValue(TPoint cell) const;
  void CacheValue(TPoint cell, const Variant& value);
  void ClearCache() { fCache.clear(); }

  // Nested update brackets; only the outermost EndUpdate runs UpdateEnded.
  void BeginUpdate() { ++fUpdating; }
  void EndUpdate();
  bool IsUpdating() const { return fUpdating > 0; }

  IVornGridPresentation* Presentation() const { return fPresentation; }
  void SetPresentation(IVornGridPresentation* value) { fPresentation = value; }

 protected:
  // The current cell may become `cell`.
  virtual bool CanSelectCell(TPoint /*cell*/) { return true; }
  virtual void CellSelected(TPoint /*cell*/) {}
  virtual void ViewportPositionChanged(TPoint /*oldPosition*/, TPoint /*newPosition*/) {}
  virtual void UpdateEnded() {}
  // The top edge of a row in content pixels, and its height.
  virtual int RowTop(int row) const { return row * fRowHeight; }
  virtual int RowExtent(int row) const;
  // Sets the current cell without asking (the owner keeps it within the counts).
  void SetCurrentCell(TPoint cell) { fCurrent = cell; }

 private:
  static quint64 CacheKey(TPoint cell) {
    return (quint64(quint32(cell.X)) << 32) | quint32(cell.Y);
  }

  std::vector<std::unique_ptr<TVornGridBaseColumn>> fColumns;
  QHash<quint64, Variant> fCache;
  IVornGridPresentation* fPresentation = nullptr;
  int fRowCount = 0;
  int fRowHeight = 20;
  int fUpdating = 0;
  TVornGridBaseOptions fOptions = 0;
  TPoint fCurrent = kNoCell;
  TPoint fViewportPosition;
  TSize fViewportSize;
};
