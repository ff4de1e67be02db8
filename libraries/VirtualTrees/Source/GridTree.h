#pragma once
// The tree grid without its widget: the node tree shown as the rows of the program's grid.
//
// Every visible node (all its ancestors expanded) is one row, in display order; the row of a
// node is its visible index. Every column of the tree's header is one grid column, a
// TTreeColumn, made and removed only in answer to the header's notifications; towards the
// tree a grid column is named by its OriginalIndex (the header column it was made for), so
// moving grid columns never changes what a cell shows.
//
// TVornTreeGridModel owns the hidden node tree and the hub through which the tree's
// notifications reach their subscribers, keeps the row count in step with the tree's
// visible nodes, and keeps the grid's current cell and the tree's focus in step both ways.
// TCustomVornTreeGrid is the grid over that model: it keeps the grid columns in step with
// the header. TTreeColumn paints the selection background of its cells and, where the view
// has no cell control for the column, the node's image and text.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridModel.h"
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

// The node tree the tree grid model owns.
class TVirtualStringTreeModel : public TVirtualStringTree {};

// Delivers the tree's notification objects to the listeners subscribed to their class (the
// exact class of the object), in the order they subscribed. A listener may subscribe or
// unsubscribe during a delivery: the delivery goes to those subscribed when it began and
// still subscribed when their turn comes.
class TTreeMessageHub {
 public:
  using TListener = std::function<void(TVTObject* sender, TMessageBase& message)>;

  uint64_t Subscribe(std::type_index messageClass, TListener listener);
  void Unsubscribe(std::type_index messageClass, uint64_t id);
  void Publish(TVTObject* sender, TMessageBase& message);
  int ListenerCount(std::type_index messageClass) const;

 private:
  struct TSubscription {
    std::type_index MessageClass;
    uint64_t Id;
    TListener Listener;
    bool Active;
  };
  std::vector<std::shared_ptr<TSubscription>> fSubscriptions;
  uint64_t fNextId = 1;
};

enum TVTImageKind : uint8_t { ikNormal, ikSelected, ikState, ikOverlay };
enum TVTCellPaintMode : uint8_t { cpmPaint, cpmGetContentMargin };

class TVornTreeGridModel;

// A grid column for one header column of the tree.
class TTreeColumn : public TVornGridColumn {
 public:
  static constexpr TAlphaColor kFocusedSelectionColor = 0xFF5DA9F2;
  static constexpr TAlphaColor kSelectionColor = 0xFFAAD5FF;
  static constexpr int kImageSize = 16;
  static constexpr int kImageIndent = 2;
  static constexpr int kTextAfterImage = 4;

  explicit TTreeColumn(TVornGridColumns& collection);

  // The grid's model when it is a tree grid model, else null.
  TVornTreeGridModel* Model() const;
  // The index of the header column this column shows.
  int OriginalIndex() const { return fOriginalIndex; }
  void SetOriginalIndex(int value) { fOriginalIndex = value; }

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value) { fEnabled = value; }
  bool CanFocus() const { return fCanFocus; }
  void SetCanFocus(bool value) { fCanFocus = value; }
  // Set by the view while it draws the column's cells with a control of its own.
  bool HasCellControl() const { return fHasCellControl; }
  void SetHasCellControl(bool value) { fHasCellControl = value; }

  // Takes text, width, alignments, enabled, visible and focus settings of a header column.
  void CopyFrom(const TVirtualTreeColumn& source);
  // The user resized the column to `width` units: the header column takes the width rounded
  // up when it differs.
  void Resized(double width);

  // The background of the cell of `row` in `bounds`: the selection colour blended with the
  // canvas's brush colour for a selected node, else the brush colour itself.
  virtual void PaintCellBackground(ICanvas& canvas, const TRectF& bounds, int row);
  // The node's image and the cell's text, unless the view draws the column with a control.
  virtual void DefaultDrawCell(ICanvas& canvas, const TRectF& bounds, int row,
                               const Variant& value);
  virtual QString ValueToString(const Variant& value) const;

  // Each channel of the two colours added and halved (rounded down).
  static TAlphaColor Blend(TAlphaColor fill, TAlphaColor selection);
  static TColumnAlignment AlignmentOf(TAlignment alignment);

 protected:
  // The grid's own background: the cell filled with the brush colour.
  virtual void PaintDefaultBackground(ICanvas& canvas, const TRectF& bounds);

 private:
  void DrawImage(ICanvas& canvas, TRectF& area, PVirtualNode node, bool textEmpty);
  void DrawText(ICanvas& canvas, const TRectF& area, PVirtualNode node, const QString& text);

  int fOriginalIndex = -1;
  bool fEnabled = true;
  bool fCanFocus = true;
  bool fHasCellControl = false;
  bool fCopying = false;
};

class TVornTreeGridModel : public TVornGridModel {
 public:
  using TKeyEvent = std::function<void(TVornTreeGridModel& sender, uint16_t& key, TShiftState)>;
  using TKeyPressEvent = std::function<void(TVornTreeGridModel& sender, char16_t& key)>;

  TVornTreeGridModel();
  ~TVornTreeGridModel() override;

  TVirtualStringTreeModel& Tree() const { return *fTree; }

  uint64_t SubscribeToMessage(std::type_index messageClass, TTreeMessageHub::TListener listener);
  template <class M> uint64_t SubscribeToMessage(std::function<void(TVTObject*, M&)> listener) {
    return SubscribeToMessage(
        typeid(M), [listener = std::move(listener)](TVTObject* sender, TMessageBase& message) {
          listener(sender, static_cast<M&>(message));
        });
  }
  void Unsubscribe(std::type_index messageClass, uint64_t id);
  const TTreeMessageHub& Hub() const { return *fHub; }

  // The current row and column; -1 for none.
  int Row() const { return Current().Y < 0 ? -1 : Current().Y; }
  int Col() const { return Current().X < 0 ? -1 : Current().X; }

  // Sets the row count to the tree's visible-node count; the current row keeps its number
  // when it is still a row, else it becomes the last row (-1 without rows).
  void InvalidateRowCount();

  // The text of the node on `row` in the header column the grid column `col` shows.
  Variant GetValue(int col, int row);
  // Gives the node on `row` the value's text in that header column and caches the value.
  void SetValue(int col, int row, const Variant& value);

  // The height of a grid row; the tree's nodes take it rounded up plus the row line.
  void SetRowHeight(double value);

  // The grid column showing header column `column`; -1 for none.
  int GridColumnOf(TColumnIndex column) const;
  // The header column grid column `col` shows; kNoColumn for none.
  TColumnIndex TreeColumnOf(int col) const;
  // The node shown on `row`; null outside the rows.
  PVirtualNode NodeAt(int row) const;

  std::unique_ptr<TVornGridColumn> CreateGridColumn(TVornGridColumns& collection) override;

  // Raised by the view before any other handling of a key.
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;

  // What the tree grid draws with, and the events the column asks while drawing. The
  // image list is not owned.
  const IImageList* Images = nullptr;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex, bool& ghosted,
                     int& index)>
      OnGetImageIndex;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex, bool& ghosted,
                     int& index, const IImageList*& images)>
      OnGetImageIndexEx;
  // The text colour is the canvas's brush colour: black before the call, and the text is
  // drawn in whatever the handler leaves there.
  std::function<void(TBaseVirtualTree*, ICanvas&, PVirtualNode, TColumnIndex, TVTTextType)>
      OnPaintText;
  std::function<void(TBaseVirtualTree*, ICanvas&, PVirtualNode, TColumnIndex, TVTCellPaintMode,
                     const TRect& cellRect, TRect& contentRect)>
      OnBeforeCellPaint;

 protected:
  bool CanSelectCell(TPoint cell) override;

 private:
  friend class TCustomVornTreeGrid;
  void TreeMessage(TVTObject* sender, TMessageBase& message);
  void CheckRowCount();
  void FocusChanged(const TFocusChangedMessage& message);
  void MakeCurrent(TPoint cell);

  std::unique_ptr<TTreeMessageHub> fHub;
  std::unique_ptr<TVirtualStringTreeModel> fTree;
  bool fFocusedRowChanging = false;
  bool fFocusedColChanging = false;
  bool fPendingRowIndexChange = false;
  bool fRebuildingRows = false;
  bool fAddColumnAllow = false;
};

// What the view of a tree grid hears beside the grid's own notifications.
class ITreeGridObserver {
 public:
  ITreeGridObserver() = default;
  virtual ~ITreeGridObserver() = default;
  ITreeGridObserver(const ITreeGridObserver&) = delete;
  ITreeGridObserver& operator=(const ITreeGridObserver&) = delete;

  // The header's options were copied into the grid's: the header items take the header's
  // height and hint setting.
  virtual void HeaderOptionsCopied() = 0;
  // The tree's options were copied and the row lines are off now or were just switched on:
  // node and header heights are brought in line.
  virtual void RowLinesChanged() = 0;
};

// The grid over a tree grid model, its columns following the tree's header and its options
// the header's and the tree's options.
class TCustomVornTreeGrid : public TCustomVornGrid {
 public:
  TCustomVornTreeGrid();
  ~TCustomVornTreeGrid() override;

  TVornTreeGridModel& Model() const {
    return static_cast<TVornTreeGridModel&>(TCustomVornGrid::Model());
  }
  TVirtualStringTreeModel& Tree() const { return Model().Tree(); }
  TTreeColumn* TreeColumn(int col) const;

  // The view tells the grid whether it holds the input focus. Until it does, the grid counts
  // as focused.
  bool HasInputFocus() const { return fHasInputFocus; }
  void SetInputFocus(bool value) { fHasInputFocus = value; }

  // Not owned; null for none.
  void SetObserver(ITreeGridObserver* observer) { fObserver = observer; }
  // From the tree's misc options: toEditable and toReadOnly.
  bool Editing() const { return fEditing; }
  bool ReadOnly() const { return fReadOnly; }

  // Header options into grid options: hoColumnResize, hoDrag and hoVisible become column
  // resize, column move and the header; the other options stay.
  void HeaderUpdated();
  // Tree options into grid settings: editable, read only, selection always shown (unless
  // toHideSelection), row and column lines, row select; the other options stay.
  void TreeOptionsUpdated();

  void DoColumnSized(int col) override;
  void FixFocus() override;

 private:
  void ColumnMessage(TMessageBase& message);
  void Listen(std::type_index messageClass);

  ITreeGridObserver* fObserver = nullptr;
  bool fEditing = false;
  bool fReadOnly = false;

  std::vector<std::pair<std::type_index, uint64_t>> fSubscriptions;
  bool fHasInputFocus = true;
};
