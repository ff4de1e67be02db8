#pragma once
// TVornGridModel: the grid's model. It makes the model columns, turns the grid's options
// (mirrored as its flavours) into the base options, carries the header settings to the
// presentation, and passes header actions (combo button, splitter double click and drag) and
// focus changes from the presentation back to the grid.

#include "Platform/Rtl/Input.h"
#include "libraries/TarvoControls/Source/TarvoGridBase.h"
#include "libraries/TarvoControls/Source/TarvoGridColumns.h"

#include <QObject>
#include <QPointer>
#include <memory>

class TCustomVornGrid;

class TVornGridModel : public TVornGridBase {
 public:
  static constexpr TVornGridFlavors kDefaultFlavors =
      GridFlavorBit(TVornGridFlavor::Indicator) | GridFlavorBit(TVornGridFlavor::DragOutHide);
  // The base options the flavours are merged into.
  static constexpr TVornGridBaseOptions kDefaultBaseOptions =
      GridBaseOptionBit(gboColumnResize) | GridBaseOptionBit(gboColumnMove);

  TVornGridModel();
  ~TVornGridModel() override;

  TCustomVornGrid* Grid() const { return fGrid; }

  // The grid column of the class this model's grid uses, added to `collection` by it.
  virtual std::unique_ptr<TVornGridColumn> CreateGridColumn(TVornGridColumns& collection);
  // A model column of the class this model uses.
  virtual std::unique_ptr<TVornGridModelColumn> CreateModelColumn();
  // Makes, appends and announces a model column (once per update when inside one).
  TVornGridModelColumn* AddColumn();

  TVornGridFlavors Flavors() const { return fFlavors; }
  bool HasFlavor(TVornGridFlavor flavor) const { return (fFlavors & GridFlavorBit(flavor)) != 0; }
  void SetFlavors(TVornGridFlavors value);
  // The grid's options as flavours: all but vgoRowHilight, which the painter draws itself.
  static TVornGridFlavors FlavorsOf(TVornGridOptions options);

  QObject* HeaderPopupMenu() const { return fHeaderPopupMenu.data(); }
  void SetHeaderPopupMenu(QObject* value);
  TVornHeaderOptions HeaderOptions() const { return fHeaderOptions; }
  void SetHeaderOptions(TVornHeaderOptions value);
  int HeaderHeight() const { return fHeaderHeight; }
  void SetHeaderHeight(int value);
  // The modifiers of the last header click, kept by the presentation.
  TShiftState HeaderShiftState = 0;

  // Header actions of the presentation.
  void HeaderColSizeDblClick(TVornGridModelColumn* column);
  // Limits a dragged width to the column's bounds and makes it the column's width; then the
  // grid lays out and hears of it.
  void ColumnSized(TVornGridModelColumn* column, int& newSize);
  // Moves arrive through the model column itself.
  void ColumnMoved(TVornGridModelColumn* /*column*/) {}
  bool ColumnComboActive(TVornGridModelColumn* column);
  bool CanClickColumnCombo(TVornGridModelColumn* column);
  void ClickColumnCombo(TVornGridModelColumn* column);
  // Paints the combo button of the column's header cell through the grid's painter.
  void DrawColumnCombo(ICanvas& canvas, TVornGridModelColumn* column, const TRect& bounds);
  // The presentation applied its style: the grid lays out again.
  void StyleApplied();

  // The content changed size or look: the presentation updates its scroll ranges.
  void ContentChanged();

  TSize ContentSize() const override;
  TPoint CellAtPoint(TPoint point) const override;

 protected:
  void CellSelected(TPoint cell) override;
  void ViewportPositionChanged(TPoint oldPosition, TPoint newPosition) override;
  void UpdateEnded() override;
  int RowTop(int row) const override;
  int RowExtent(int row) const override;

 private:
  friend class TCustomVornGrid;
  TCustomVornGrid* fGrid = nullptr;
  TVornGridFlavors fFlavors = kDefaultFlavors;
  QPointer<QObject> fHeaderPopupMenu;
  TVornHeaderOptions fHeaderOptions = HeaderOptionBit(vhoVisible);
  int fPendingColumns = 0;
  int fHeaderHeight = 0;
};
