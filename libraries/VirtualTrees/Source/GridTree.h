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
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridModel.h"
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

// The node tree the tree grid model owns. The grid's main-column cell lays out and answers
// presses on the expand button itself, so the tree's own guess where a button lies (from its
// indent, which the cell does not follow) is not taken: a press there would toggle the node
// a second time.
class TVirtualStringTreeModel : public TVirtualStringTree {
 public:
  void GetHitTestInfoAt(int x, int y, bool relative, THitInfo& hitInfo) override;
};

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
  // Whether the cell editor takes the character; every character unless OnValidChar says no.
  virtual bool ValidChar(char16_t ch) const { return !OnValidChar || OnValidChar(ch); }
  std::function<bool(char16_t ch)> OnValidChar;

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

  // The image of a node's cell in header column `column`: the grid's image handlers, else
  // the tree's; -1 for none. `images` starts as Images and a handler may change it.
  int ImageIndexOf(PVirtualNode node, TColumnIndex column, const IImageList*& images) const;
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
  // Mouse events of the view; the sender is the tree (its header for a header click).
  std::function<void(TBaseVirtualTree*)> OnDblClick;
  std::function<void(TVTHeader&, TColumnIndex, TMouseButton, TShiftState, int x, int y)>
      OnHeaderClick;
  std::function<void(TBaseVirtualTree*, TColumnIndex, TShiftState)> OnColumnClick;
  std::function<void(TBaseVirtualTree*, TColumnIndex, TShiftState)> OnColumnDblClick;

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
  // The grid finished loading: the view gives the tree its client size.
  virtual void GridLoaded() {}
  // A click on a data cell (row >= 0) or on a header cell (row -1).
  virtual void CellClicked(TPoint /*cell*/) {}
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

  // Loading ended: the view hears of it, and from now on the grid's row height follows the
  // tree's node height.
  void Loaded();
  // The view's row-line thickness; 0 without a view.
  int RowLineThickness() const;
  // Re-reads the cells of the row under the top-left of a node rectangle (the tree's client
  // coordinates, its scroll offsets applied) and repaints that row.
  void RefreshNodeRect(const TRect& rect);
  // The grid's row height becomes the tree's node height less the row line.
  void SyncRowHeight();

  // Editor settings: Tab ends an edit and moves on; leaving an editor cancels its edit.
  bool Tabs() const { return fTabs; }
  void SetTabs(bool value) { fTabs = value; }
  bool CancelEditingByDefault() const { return fCancelEditingByDefault; }
  void SetCancelEditingByDefault(bool value) { fCancelEditingByDefault = value; }

  // The first row, from the top, whose text in the column answers the typed text: it starts
  // with it (case ignored), unless the tree's OnIncrementalSearch, given that answer as 0 or
  // 1, says otherwise (0: a match).
  int IncrementalSearch(TVornGridColumn* column, const QString& text) override;
  void DoClickCell(TPoint cell) override;
  void DoColumnSized(int col) override;
  // The header column the moved column shows takes the column's new place.
  void DoColumnMoved(int col) override;
  void FixFocus() override;

 private:
  void ColumnMessage(TMessageBase& message);
  void Listen(std::type_index messageClass);

  ITreeGridObserver* fObserver = nullptr;
  bool fEditing = false;
  bool fReadOnly = false;

  std::vector<std::pair<std::type_index, uint64_t>> fSubscriptions;
  bool fHasInputFocus = true;
  bool fLoadedOnce = false;
  bool fConstructed = false;
  bool fTabs = false;
  bool fCancelEditingByDefault = false;
};

// The tree grid as forms use it: the node tree's operations on the grid itself. Each forwards
// to the tree's operation of the same name; the tree's events are set on Tree() and see the
// tree as their sender.
class TCustomVornVirtualTreeGrid : public TCustomVornTreeGrid {
 public:
  // Rebuilds the rows from the tree (not a repaint of the tree).
  void InvalidateRows() { Model().InvalidateRowCount(); }
  void Clear() { Tree().Clear(); }
  void ClearSelection() { Tree().ClearSelection(); }
  void DeleteSelectedNodes() { Tree().DeleteSelectedNodes(); }
  void BeginUpdate() { Tree().BeginUpdate(); }
  void EndUpdate() { Tree().EndUpdate(); }
  PVirtualNode GetFirst(bool considerChildrenAbove = false) {
    return Tree().GetFirst(considerChildrenAbove);
  }
  PVirtualNode GetFirstSelected(bool considerChildrenAbove = false) {
    return Tree().GetFirstSelected(considerChildrenAbove);
  }
  PVirtualNode GetLast(PVirtualNode node = nullptr, bool considerChildrenAbove = false) {
    return Tree().GetLast(node, considerChildrenAbove);
  }
  PVirtualNode GetNext(PVirtualNode node, bool considerChildrenAbove = false) {
    return Tree().GetNext(node, considerChildrenAbove);
  }
  PVirtualNode GetNextSelected(PVirtualNode node, bool considerChildrenAbove = false) {
    return Tree().GetNextSelected(node, considerChildrenAbove);
  }
  PVirtualNode GetPrevious(PVirtualNode node, bool considerChildrenAbove = false) {
    return Tree().GetPrevious(node, considerChildrenAbove);
  }
  PVirtualNode GetNextSibling(PVirtualNode node) { return Tree().GetNextSibling(node); }
  // The node shown on a row; past the end the last node, null for an empty tree.
  PVirtualNode GetNode(uint32_t globalRowIndex) { return Tree().GetNode(globalRowIndex); }
  PVirtualNode GetNodeAt(int x, int y) { return Tree().GetNodeAt(x, y); }
  PVirtualNode GetNodeAt(int x, int y, bool relative, int& nodeTop) {
    return Tree().GetNodeAt(x, y, relative, nodeTop);
  }
  uint32_t GetNodeLevel(PVirtualNode node) const { return Tree().GetNodeLevel(node); }
  void* GetNodeData(PVirtualNode node) const { return Tree().GetNodeData(node); }
  bool ScrollIntoView(PVirtualNode node, bool center, bool horizontally = false) {
    return Tree().ScrollIntoView(node, center, horizontally);
  }
  void SelectAll(bool visibleOnly) { Tree().SelectAll(visibleOnly); }
  void SelectRange(PVirtualNode startNode, PVirtualNode endNode, bool addOnly) {
    Tree().SelectRange(startNode, endNode, addOnly);
  }
  PVirtualNode InsertNode(PVirtualNode node, TVTNodeAttachMode mode, void* userData = nullptr) {
    return Tree().InsertNode(node, mode, userData);
  }
  PVirtualNode AddChild(PVirtualNode parent, void* userData = nullptr) {
    return Tree().AddChild(parent, userData);
  }
  void InvalidateChildren(PVirtualNode node, bool recursive) {
    Tree().InvalidateChildren(node, recursive);
  }
  void InvalidateNode(PVirtualNode node) { Tree().InvalidateNode(node); }
  void DeleteNode(PVirtualNode node, bool reindex = true) { Tree().DeleteNode(node, reindex); }
  bool EditNode(PVirtualNode node, TColumnIndex column) { return Tree().EditNode(node, column); }
  bool CancelEditNode() { return Tree().CancelEditNode(); }
  bool EndEditNode() { return Tree().EndEditNode(); }
  bool IsEditing() const { return Tree().IsEditing(); }
  TColumnIndex EditColumn() const { return Tree().EditColumn(); }
  void FullCollapse(PVirtualNode node = nullptr) { Tree().FullCollapse(node); }
  void FullExpand(PVirtualNode node = nullptr) { Tree().FullExpand(node); }
  void ReinitChildren(PVirtualNode node, bool recursive) { Tree().ReinitChildren(node, recursive); }
  uint32_t GetChildCount(PVirtualNode node) const { return Tree().GetChildCount(node); }
  void SetChildCount(PVirtualNode node, uint32_t value) { Tree().SetChildCount(node, value); }
  bool GetExpanded(PVirtualNode node) const { return Tree().GetExpanded(node); }
  void SetExpanded(PVirtualNode node, bool value) { Tree().SetExpanded(node, value); }
  QString GetText(PVirtualNode node, TColumnIndex column) { return Tree().GetText(node, column); }
  void SetText(PVirtualNode node, TColumnIndex column, const QString& value) {
    Tree().SetText(node, column, value);
  }
  bool GetIsVisible(PVirtualNode node) { return Tree().GetVisible(node); }
  void SetIsVisible(PVirtualNode node, bool value) { Tree().SetVisible(node, value); }
  bool GetSelected(PVirtualNode node) const { return Tree().GetSelected(node); }
  void SetSelected(PVirtualNode node, bool value) { Tree().SetSelected(node, value); }

  // Properties of the tree.
  uint32_t DefaultNodeHeight() const { return Tree().DefaultNodeHeight(); }
  void SetDefaultNodeHeight(uint32_t value) { Tree().SetDefaultNodeHeight(value); }
  uint32_t EditDelay() const { return Tree().EditDelay(); }
  void SetEditDelay(uint32_t value) { Tree().SetEditDelay(value); }
  // The tree's header (Header() is the grid's own header band).
  TVTHeader& TreeHeader() const { return Tree().Header(); }
  void SetTreeHeader(const TVTHeader& value) { Tree().SetHeader(value); }
  TStringTreeOptions& TreeOptions() const { return Tree().TreeOptions(); }
  void SetTreeOptions(const TStringTreeOptions& value) { Tree().SetTreeOptions(value); }
  PVirtualNode RootNode() const { return Tree().RootNode(); }
  uint32_t RootNodeCount() const { return Tree().RootNodeCount(); }
  void SetRootNodeCount(uint32_t value) { Tree().SetRootNodeCount(value); }
  int NodeDataSize() const { return Tree().NodeDataSize(); }
  void SetNodeDataSize(int value) { Tree().SetNodeDataSize(value); }
  TColumnIndex FocusedColumn() const { return Tree().FocusedColumn(); }
  void SetFocusedColumn(TColumnIndex value) { Tree().SetFocusedColumn(value); }
  PVirtualNode FocusedNode() const { return Tree().FocusedNode(); }
  void SetFocusedNode(PVirtualNode value) { Tree().SetFocusedNode(value); }
  uint32_t SelectedCount() const { return Tree().SelectedCount(); }
};

// The class forms place; it adds nothing.
class TVornVirtualTreeGrid : public TCustomVornVirtualTreeGrid {};
