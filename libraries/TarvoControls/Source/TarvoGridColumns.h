#pragma once
// The pieces a form or a descendant sets on the grid: the option sets, the grid colours, the
// header with its combo button, and the columns, each owning one model column.

#include "libraries/TarvoControls/Source/TarvoGridBase.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomVornGrid;
class TVornGridColumn;
class TVornGridColumns;

// Grid options; a set is bit (1 << option).
enum TVornGridOption : uint8_t {
  vgoIndicator,
  vgoColLines,
  vgoRowLines,
  vgoVarHeight,
  vgoHideFocus,
  vgoHideSort,
  vgoSearchable,
  vgoCheckboxes,
  vgoFitWidth,
  vgoRowHilight,
  vgoKeepOnLast,
  vgoMultiSelect,
  vgoDragOutHide,
  vgoColRibbon,
  vgoDragRows,
  vgoWantChars,
  vgoGraySpace,
  vgoHoverRedrawCell,
  vgoHoverRedrawRow,
  vgoLastOnTop,
};
using TVornGridOptions = uint32_t;
constexpr TVornGridOptions GridOptionBit(TVornGridOption option) {
  return TVornGridOptions(1u << option);
}

// The model's flavours: the grid options under their own names, in the same bit order.
enum class TVornGridFlavor : uint8_t {
  Indicator,
  ColLines,
  RowLines,
  VarHeight,
  HideFocus,
  HideSort,
  Searchable,
  Checkboxes,
  FitWidth,
  RowHilight,
  KeepOnLast,
  MultiSelect,
  DragOutHide,
  ColRibbon,
  DragRows,
  WantChars,
  GraySpace,
  HoverRedrawCell,
  HoverRedrawRow,
  LastOnTop,
};
using TVornGridFlavors = uint32_t;
constexpr TVornGridFlavors GridFlavorBit(TVornGridFlavor flavor) {
  return TVornGridFlavors(1u << uint8_t(flavor));
}

enum TVornHeaderOption : uint8_t {
  vhoVisible,
  vhoWordWrap,
  vhoTinySize,
  vhoCombobox,
  vhoAlwaysLeft
};
using TVornHeaderOptions = uint8_t;
constexpr TVornHeaderOptions HeaderOptionBit(TVornHeaderOption option) {
  return TVornHeaderOptions(1u << option);
}

enum TVornColumnOption : uint8_t {
  vcoVisible,
  vcoResizable,
  vcoClickable,
  vcoDraggable,
  vcoFixed,
  vcoMultiLine,
  vcoReadOnly,
};
using TVornColumnOptions = uint8_t;
constexpr TVornColumnOptions ColumnOptionBit(TVornColumnOption option) {
  return TVornColumnOptions(1u << option);
}

enum TColumnAlignment : uint8_t { caLeft, caRight, caCenter, caDefault };
enum TComboButtonStyle : uint8_t { cbsCombo, cbsImage };
// For group headers; the base grid draws none.
enum TTarvoGroupHeaderPart : uint8_t { tgpIndicator, tgpFixedCells, tgpGridCells };

// The grid's five colours, by index: FixedCellBack 0, FocusCellBack 1, FocusCellText 2,
// SelectionBack 3, SelectionText 4. Setting one does not repaint.
class TVornGridColors {
 public:
  static constexpr int kCount = 5;
  explicit TVornGridColors(TCustomVornGrid* grid) : fGrid(grid) {}

  TCustomVornGrid* Grid() const { return fGrid; }
  TAlphaColor Color(int index) const;
  void SetColor(int index, TAlphaColor value);
  TAlphaColor FixedCellBack() const { return fColors[0]; }
  TAlphaColor FocusCellBack() const { return fColors[1]; }
  TAlphaColor FocusCellText() const { return fColors[2]; }
  TAlphaColor SelectionBack() const { return fColors[3]; }
  TAlphaColor SelectionText() const { return fColors[4]; }
  void Assign(const TVornGridColors& source) { fColors = source.fColors; }

 private:
  TCustomVornGrid* fGrid;
  std::array<TAlphaColor, kCount> fColors{0xFFD3D3D3, 0xFF5DA9F2, 0xFFFFFFFF, 0xFFAAD5FF,
                                          0xFF000000};
};

// The header's combo button: the image it shows in the cbsImage style.
class TVornGridCombo {
 public:
  explicit TVornGridCombo(TCustomVornGrid* grid) : fGrid(grid) {}

  TCustomVornGrid* Grid() const { return fGrid; }
  // The image is image `index` of the list; a null list means none.
  const InterfacePtr<IImageList>& Images() const { return fImages; }
  int ImageIndex() const { return fImageIndex; }
  void SetImage(const InterfacePtr<IImageList>& images, int index);
  TComboButtonStyle Style() const { return fStyle; }
  void SetStyle(TComboButtonStyle value);
  // Draws the image into `rect` at full opacity and answers true, only when an image of at
  // least 1 x 1 pixels is set.
  bool DrawImage(ICanvas& canvas, const TRect& rect) const;
  void Assign(const TVornGridCombo& source);

 private:
  TCustomVornGrid* fGrid;
  InterfacePtr<IImageList> fImages;
  int fImageIndex = 0;
  TComboButtonStyle fStyle = cbsCombo;
};

class TVornGridHeader {
 public:
  explicit TVornGridHeader(TCustomVornGrid* grid);
  virtual ~TVornGridHeader() = default;
  TVornGridHeader(const TVornGridHeader&) = delete;
  TVornGridHeader& operator=(const TVornGridHeader&) = delete;

  TCustomVornGrid* Grid() const { return fGrid; }
  // Stored without a repaint.
  TAlphaColor Color() const { return fColor; }
  void SetColor(TAlphaColor value) { fColor = value; }
  TVornGridCombo& Combo() { return fCombo; }
  const TVornGridCombo& Combo() const { return fCombo; }
  void SetCombo(const TVornGridCombo& value) { fCombo.Assign(value); }
  const TTarvoFont& Font() const { return fFont; }
  void SetFont(const TTarvoFont& value) { fFont = value; }
  TVornHeaderOptions Options() const { return fOptions; }
  bool HasOption(TVornHeaderOption option) const {
    return (fOptions & HeaderOptionBit(option)) != 0;
  }
  // A change of vhoVisible, vhoWordWrap or vhoTinySize lays the grid out again, any other
  // only repaints it.
  void SetOptions(TVornHeaderOptions value);
  // The menu of the header (a QMenu of the window layer); not owned, forgotten when it goes.
  QObject* PopupMenu() const { return fPopupMenu.data(); }
  void SetPopupMenu(QObject* value);
  // Called before a font is applied; nothing to reset here.
  virtual void ResetFont() {}
  void Assign(const TVornGridHeader& source);

 private:
  TCustomVornGrid* fGrid;
  TAlphaColor fColor = 0xFFD3D3D3;
  TVornGridCombo fCombo;
  TTarvoFont fFont;
  TVornHeaderOptions fOptions = HeaderOptionBit(vhoVisible);
  QPointer<QObject> fPopupMenu;
};

// The model column of one grid column.
class TVornGridModelColumn : public TVornGridBaseColumn {
 public:
  TVornGridModelColumn();
  TVornGridColumn* GridColumn() const { return fGridColumn; }
  // Links the grid column and takes its header alignment and the header's word wrap.
  void InitGridColumn(TVornGridColumn* gridColumn);

 protected:
  void Moved(int from, int to) override;

 private:
  TVornGridColumn* fGridColumn = nullptr;
};

class TVornGridColumn {
 public:
  static constexpr TVornColumnOptions kDefaultOptions =
      ColumnOptionBit(vcoVisible) | ColumnOptionBit(vcoResizable) | ColumnOptionBit(vcoClickable) |
      ColumnOptionBit(vcoDraggable);

  // Adds a model column to the grid's model and links it. The collection adds the column to
  // itself (TVornGridColumns::Add).
  explicit TVornGridColumn(TVornGridColumns& collection);
  virtual ~TVornGridColumn();
  TVornGridColumn(const TVornGridColumn&) = delete;
  TVornGridColumn& operator=(const TVornGridColumn&) = delete;

  TVornGridColumns& Collection() const { return *fCollection; }
  TCustomVornGrid* Grid() const;
  TVornGridModelColumn* GridModelColumn() const { return fGridModelColumn; }

  // The model column's position (the collection follows it).
  int Index() const;
  void SetIndex(int value);

  TColumnAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TColumnAlignment value);
  TColumnAlignment ActualAlignment() const;
  TTextAlignment ActualAlign() const;

  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& value);
  QString ActualCaption() const { return fCaption.isEmpty() ? fDefaultCaption : fCaption; }
  const QString& Hint() const { return fHint; }
  void SetHint(const QString& value);
  QString ActualHint() const { return fHint.isEmpty() ? fDefaultHint : fHint; }
  TAlphaColor ActualColor() const;

  int MinWidth() const { return fMinWidth; }
  void SetMinWidth(int value);
  int MaxWidth() const { return fMaxWidth; }
  void SetMaxWidth(int value);
  TVornColumnOptions Options() const { return fOptions; }
  bool HasOption(TVornColumnOption option) const {
    return (fOptions & ColumnOptionBit(option)) != 0;
  }
  void SetOptions(TVornColumnOptions value);
  int64_t Tag() const { return fTag; }
  void SetTag(int64_t value) { fTag = value; }

  // The model column's width.
  int Width() const;
  // Stores the width; below 1 the column returns to its automatic width, else it is kept in
  // [MinWidth, MaxWidth]. The grid lays out again and hears of the new size.
  void SetWidth(int value);
  // 0 for an invisible column, else Width or, without one, the automatic width.
  int ActualWidth() const;
  bool CustomWidth() const;
  void ResetWidth() { fStoredWidth = 0; }
  int StoredWidth() const { return fStoredWidth; }
  int AutoWidth() const { return fAutoWidth; }
  void SetAutoWidth(int value) { fAutoWidth = value; }

  // 0 when the grid is not ordered by the column; else the position among the sort keys,
  // negative for descending.
  virtual int GetSortMode() const { return 0; }
  int SortMode() const { return GetSortMode(); }
  // The automatic width a new layout gives the column.
  virtual int DefaultWidth() const;
  // The width that shows the column's content.
  virtual int OptimalWidth() const { return fAutoWidth; }

  virtual void Assign(const TVornGridColumn& source);

 protected:
  // For descendants (a field's title and description).
  void SetDefaultAlignment(TColumnAlignment value);
  void SetDefaultCaption(const QString& value);
  void SetDefaultHint(const QString& value);
  const QString& DefaultCaption() const { return fDefaultCaption; }
  const QString& DefaultHint() const { return fDefaultHint; }

 private:
  friend class TVornGridModelColumn;
  friend class TVornGridModel;
  void ApplyModelWidth();

  TVornGridColumns* fCollection;
  TVornGridModelColumn* fGridModelColumn = nullptr; // owned by the grid's model
  TColumnAlignment fAlignment = caDefault;
  QString fCaption;
  TColumnAlignment fDefaultAlignment = caLeft;
  QString fDefaultCaption;
  QString fDefaultHint;
  QString fHint;
  int fMinWidth = 10;
  int fMaxWidth = 10000;
  TVornColumnOptions fOptions = kDefaultOptions;
  int64_t fTag = 0;
  int fStoredWidth = 0;
  int fAutoWidth = 64;
};

// The grid's columns in display order.
class TVornGridColumns {
 public:
  using UpdateHandler = std::function<void(TVornGridColumn* column)>;

  explicit TVornGridColumns(TCustomVornGrid* grid);
  virtual ~TVornGridColumns();
  TVornGridColumns(const TVornGridColumns&) = delete;
  TVornGridColumns& operator=(const TVornGridColumns&) = delete;

  TCustomVornGrid* Grid() const { return fGrid; }
  int Count() const { return int(fItems.size()); }
  TVornGridColumn* Items(int index) const;
  TVornGridColumn* GetItem(int index) const { return Items(index); }
  // Assigns into the existing item.
  void SetItem(int index, const TVornGridColumn& value);
  // A new column of the class the grid's model makes, at the end.
  TVornGridColumn* Add();
  void Delete(int index);
  void Clear();
  // Position of the column in the collection; -1 when it is not one of these.
  int IndexOf(const TVornGridColumn* column) const;

  // Structural changes inside the brackets are reported once, at the end.
  void BeginUpdate() { ++fUpdating; }
  void EndUpdate();
  // Reports a change: of one column, or of the set (column null).
  void Changed(TVornGridColumn* column);

  UpdateHandler OnUpdate;

 private:
  friend class TVornGridModelColumn;
  friend class TVornGridColumn;
  void Notify(TVornGridColumn* column);
  void MoveItem(int from, int to);

  TCustomVornGrid* fGrid;
  std::vector<std::unique_ptr<TVornGridColumn>> fItems;
  int fUpdating = 0;
  bool fChangedInUpdate = false;
};
