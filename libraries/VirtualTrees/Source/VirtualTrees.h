#pragma once
// The virtual tree's node model: a tree of node blocks whose content comes on demand through
// events, with cached subtree counts, heights and row numbers, check states, selection, focus,
// scroll offsets as numbers and hit tests. It paints nothing and owns no window: every change
// the tree grid must show goes out as a message (VirtualTreesMessages.h), and the grid forwards
// user input through the typed input operations.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Input.h"
#include "libraries/VirtualTrees/Source/VirtualTreesHeader.h"
#include "libraries/VirtualTrees/Source/VirtualTreesMessages.h"
#include "libraries/VirtualTrees/Source/VirtualTreesTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IImageList;

TT_DECLARE_EXCEPTION(EVirtualTreeError, Exception)

class TBaseVirtualTree;

// An editor that plugs into the tree.
class IVTEditLink {
 public:
  virtual ~IVTEditLink() = default;
  virtual bool BeginEdit() = 0;
  virtual bool CancelEdit() = 0;
  virtual bool EndEdit() = 0;
  virtual bool PrepareEdit(TBaseVirtualTree& tree, PVirtualNode node, TColumnIndex column) = 0;
  virtual TRect GetBounds() = 0;
  virtual void SetBounds(TRect r) = 0;
};

enum THitPosition : uint8_t {
  hiAbove,
  hiBelow,
  hiNowhere,
  hiOnItem,
  hiOnItemButton,
  hiOnItemButtonExact,
  hiOnItemCheckbox,
  hiOnItemIndent,
  hiOnItemLabel,
  hiOnItemLeft,
  hiOnItemRight,
  hiOnNormalIcon,
  hiOnStateIcon,
  hiToLeft,
  hiToRight,
  hiUpperSplitter,
  hiLowerSplitter,
};
using THitPositions = TSet<THitPosition, uint32_t>;

struct THitInfo {
  PVirtualNode HitNode = nullptr;
  THitPositions HitPositions;
  TColumnIndex HitColumn = kNoColumn;
};

// The keyboard handler takes the run-time layer's key codes (VK_PRIOR, VK_HOME, ... of Input.h).

// Scroll-bar codes of Scroll().
enum TVTScrollCode : uint16_t {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8,
};

class TBaseVirtualTree : public TVTObject {
 public:
  TBaseVirtualTree();
  ~TBaseVirtualTree() override;
  TBaseVirtualTree(const TBaseVirtualTree&) = delete;
  TBaseVirtualTree& operator=(const TBaseVirtualTree&) = delete;

  // Events. Var parameters of the handlers are references.
  TVTSendMessageEvent OnSendMessage;
  std::function<void(TBaseVirtualTree*, PVirtualNode)> OnChange;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TChangeReason)> OnStructureChange;
  std::function<void(TBaseVirtualTree*, PVirtualNode, uint32_t&)> OnInitChildren;
  std::function<void(TBaseVirtualTree*, PVirtualNode parent, PVirtualNode, TVirtualNodeInitStates&)>
      OnInitNode;
  std::function<void(TBaseVirtualTree*, PVirtualNode)> OnFreeNode;
  std::function<void(TBaseVirtualTree*, PVirtualNode, bool&)> OnExpanding;
  std::function<void(TBaseVirtualTree*, PVirtualNode, bool&)> OnCollapsing;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TCheckState&, bool&)> OnChecking;
  std::function<void(TBaseVirtualTree*, PVirtualNode)> OnExpanded;
  std::function<void(TBaseVirtualTree*, PVirtualNode)> OnCollapsed;
  std::function<void(TBaseVirtualTree*, PVirtualNode)> OnChecked;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool&)> OnEditing;
  std::function<void(TBaseVirtualTree*, TColumnIndex)> OnEditCancelled;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex)> OnEdited;
  std::function<void(TBaseVirtualTree*, PVirtualNode oldNode, PVirtualNode newNode,
                     TColumnIndex oldColumn, TColumnIndex newColumn, bool&)>
      OnFocusChanging;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex)> OnFocusChanged;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, std::shared_ptr<IVTEditLink>&)>
      OnCreateEditor;
  std::function<void(TBaseVirtualTree*, int&)> OnGetNodeDataSize;
  std::function<void(TBaseVirtualTree*, TVTUpdateState)> OnUpdating;
  std::function<void(TBaseVirtualTree*, TVirtualTreeStates enter, TVirtualTreeStates leave)>
      OnStateChange;
  std::function<void(TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex, int&)>
      OnCompareNodes;
  // Asked and raised by the tree grid that shows the tree: a cell's image (when the grid has
  // no image handler of its own), clicks on the header and on cells (after the grid's own
  // handlers), and the comparison of a row's text with typed search text (0: a match).
  std::function<void(TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex, bool& ghosted,
                     int& index)>
      OnGetImage;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex, bool& ghosted,
                     int& index, const IImageList*& images)>
      OnGetImageEx;
  std::function<void(TVTHeader&, TColumnIndex, TMouseButton, TShiftState, int x, int y)>
      OnHeaderClick;
  std::function<void(TBaseVirtualTree*, TColumnIndex, TShiftState)> OnColumnClick;
  std::function<void(TBaseVirtualTree*, TColumnIndex, TShiftState)> OnColumnDblClick;
  std::function<void(TBaseVirtualTree*, PVirtualNode, const QString& searchText, int& result)>
      OnIncrementalSearch;
  // Raised when a node is initialised, with its height to change.
  std::function<void(TBaseVirtualTree*, PVirtualNode, uint32_t& nodeHeight)> OnMeasureItem;

  // --- Messages ---
  void SendMessage(TVTObject* sender, TMessageBase& message);
  void Invalidate();
  void InvalidateRect(const TRect& rect);
  virtual void InvalidateNode(PVirtualNode node);
  void InvalidateToBottom(PVirtualNode node);
  void InvalidateColumn(TColumnIndex column);
  void InvalidateChildren(PVirtualNode node, bool recursive);

  // --- Client area, set by the tree grid ---
  int ClientWidth() const { return fClientWidth; }
  int ClientHeight() const { return fClientHeight; }
  void SetClientSize(int width, int height);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value) { fEnabled = value; }

  // --- Header, columns and options ---
  TVTHeader& Header() const { return *fHeader; }
  void SetHeader(const TVTHeader& value) { fHeader->Assign(value); }
  TCustomVirtualTreeOptions& TreeOptions() const { return *fOptions; }
  void SetTreeOptions(const TCustomVirtualTreeOptions& value) { value.AssignTo(*fOptions); }
  TScrollBarOptions& ScrollBarOptions() { return fScrollBarOptions; }
  void SetScrollBarOptions(const TScrollBarOptions& value) { fScrollBarOptions.Assign(value); }

  // --- Node model ---
  PVirtualNode RootNode() const { return fRoot; }
  PVirtualNode AddChild(PVirtualNode parent, void* userData = nullptr);
  PVirtualNode InsertNode(PVirtualNode node, TVTNodeAttachMode mode, void* userData = nullptr);
  void DeleteNode(PVirtualNode node, bool reindex = true);
  void DeleteChildren(PVirtualNode node, bool resetHasChildren = false);
  void DeleteSelectedNodes();
  void Clear();
  uint32_t GetChildCount(PVirtualNode node) const;
  void SetChildCount(PVirtualNode node, uint32_t newChildCount);
  uint32_t RootNodeCount() const { return fRoot->ChildCount; }
  void SetRootNodeCount(uint32_t value);
  uint32_t TotalCount() const { return fRoot->TotalCount - 1; }
  // Number of shown nodes (all ancestors expanded and visible).
  uint32_t VisibleCount() const { return fRoot->ExpandedTotalCount; }
  uint32_t UpdateCount() const { return fUpdateCount; }
  int NodeDataSize() const { return fNodeDataSize; }
  // Ignored while nodes exist: their blocks were made for the size they have.
  void SetNodeDataSize(int value) {
    if (fRoot->ChildCount == 0)
      fNodeDataSize = value;
  }
  void* GetNodeData(PVirtualNode node) const;
  uint32_t GetNodeLevel(PVirtualNode node) const;
  bool HasAsParent(PVirtualNode node, PVirtualNode potentialParent) const;
  void ReinitNode(PVirtualNode node, bool recursive);
  void ReinitChildren(PVirtualNode node, bool recursive);
  void ValidateNode(PVirtualNode, bool) {}
  void ValidateChildren(PVirtualNode node, bool recursive);
  void BeginUpdate();
  void EndUpdate();
  TVirtualTreeStates TreeStates() const { return fStates; }
  // Row number to node; the last node passed when the row lies past the end.
  PVirtualNode GetNode(uint32_t globalRowIndex);
  uint32_t BottomSpace() const { return fBottomSpace; }
  void SetBottomSpace(uint32_t value) { fBottomSpace = value; }
  int Margin() const { return fMargin; }
  void SetMargin(int value) { fMargin = value; }
  int TextMargin() const { return fTextMargin; }
  void SetTextMargin(int value) { fTextMargin = value; }
  uint32_t EditDelay() const { return fEditDelay; }
  void SetEditDelay(uint32_t value) { fEditDelay = value; }

  // --- Navigation ---
  PVirtualNode GetFirst(bool considerChildrenAbove = false);
  PVirtualNode GetFirstNoInit(bool considerChildrenAbove = false) const;
  PVirtualNode GetFirstChild(PVirtualNode node);
  PVirtualNode GetLastChild(PVirtualNode node);
  PVirtualNode GetLastChildNoInit(PVirtualNode node) const;
  PVirtualNode GetLast(PVirtualNode node = nullptr, bool considerChildrenAbove = false);
  PVirtualNode GetLastNoInit(PVirtualNode node = nullptr, bool considerChildrenAbove = false) const;
  PVirtualNode GetNext(PVirtualNode node, bool considerChildrenAbove = false);
  PVirtualNode GetNextNoInit(PVirtualNode node, bool considerChildrenAbove = false) const;
  PVirtualNode GetPrevious(PVirtualNode node, bool considerChildrenAbove = false);
  PVirtualNode GetPreviousNoInit(PVirtualNode node, bool considerChildrenAbove = false) const;
  PVirtualNode GetNextSibling(PVirtualNode node);
  PVirtualNode GetPreviousSibling(PVirtualNode node);
  PVirtualNode GetNextVisible(PVirtualNode node, bool considerChildrenAbove = true);
  PVirtualNode GetNextVisibleNoInit(PVirtualNode node, bool considerChildrenAbove = true) const;
  PVirtualNode GetPreviousVisible(PVirtualNode node, bool considerChildrenAbove = true);
  PVirtualNode GetPreviousVisibleNoInit(PVirtualNode node, bool considerChildrenAbove = true) const;
  PVirtualNode GetNextVisibleSibling(PVirtualNode node);
  PVirtualNode GetPreviousVisibleSibling(PVirtualNode node);
  PVirtualNode GetPreviousVisibleSiblingNoInit(PVirtualNode node) const;
  PVirtualNode GetFirstVisible(PVirtualNode node = nullptr, bool considerChildrenAbove = true);
  PVirtualNode GetFirstVisibleNoInit(PVirtualNode node = nullptr,
                                     bool considerChildrenAbove = true) const;
  PVirtualNode GetFirstVisibleChild(PVirtualNode node);
  PVirtualNode GetLastVisible(PVirtualNode node = nullptr, bool considerChildrenAbove = true);
  PVirtualNode GetLastVisibleNoInit(PVirtualNode node = nullptr,
                                    bool considerChildrenAbove = true) const;
  PVirtualNode GetLastVisibleChild(PVirtualNode node);
  PVirtualNode GetLastVisibleChildNoInit(PVirtualNode node) const;
  PVirtualNode GetVisibleParent(PVirtualNode node) const;

  // --- Expansion and visibility ---
  void ToggleNode(PVirtualNode node);
  bool GetExpanded(PVirtualNode node) const;
  void SetExpanded(PVirtualNode node, bool value);
  virtual void FullExpand(PVirtualNode node = nullptr);
  virtual void FullCollapse(PVirtualNode node = nullptr);
  bool GetVisible(PVirtualNode node);
  void SetVisible(PVirtualNode node, bool value);
  bool GetFullyVisible(PVirtualNode node) const;
  void SetFullyVisible(PVirtualNode node, bool value);
  bool GetVisiblePath(PVirtualNode node) const;
  void SetVisiblePath(PVirtualNode node, bool value);

  // --- Geometry ---
  uint32_t GetNodeHeight(PVirtualNode node);
  void SetNodeHeight(PVirtualNode node, uint32_t value);
  uint32_t DefaultNodeHeight() const { return fDefaultNodeHeight; }
  void SetDefaultNodeHeight(uint32_t value);
  uint32_t Indent() const { return fIndent; }
  void SetIndent(uint32_t value);
  PVirtualNode GetNodeAt(int x, int y);
  PVirtualNode GetNodeAt(int x, int y, bool relative, int& nodeTop);
  TRect GetDisplayRect(PVirtualNode node, TColumnIndex column, bool textOnly,
                       bool unclipped = false, bool applyCellContentMargin = false);
  virtual void GetHitTestInfoAt(int x, int y, bool relative, THitInfo& hitInfo);
  bool ScrollIntoView(PVirtualNode node, bool center, bool horizontally = false);
  bool ScrollIntoView(TColumnIndex column, bool center);
  int OffsetX() const { return fOffsetX; }
  void SetOffsetX(int value);
  int OffsetY() const { return fOffsetY; }
  void SetOffsetY(int value);
  TPoint OffsetXY() const { return TPoint(fOffsetX, fOffsetY); }
  void SetOffsetXY(TPoint value);
  int EffectiveOffsetX() const { return fEffectiveOffsetX; }
  uint32_t RangeX() const { return fRangeX; }
  uint32_t RangeY() const { return fRangeY; }
  PVirtualNode TopNode();
  void SetTopNode(PVirtualNode node);
  PVirtualNode BottomNode() const { return nullptr; }
  virtual void UpdateScrollBars(bool doRepaint);
  void UpdateHorizontalScrollBar(bool doRepaint);
  void UpdateVerticalScrollBar(bool doRepaint);

  // --- Sorting ---
  virtual void Sort(PVirtualNode node, TColumnIndex column, TSortDirection direction,
                    bool doInit = true);
  virtual void SortTree(TColumnIndex column, TSortDirection direction, bool doInit = true);

  // --- Check states ---
  TCheckState GetCheckState(PVirtualNode node) const { return node->CheckState; }
  void SetCheckState(PVirtualNode node, TCheckState value);

  // --- Selection ---
  bool GetSelected(PVirtualNode node) const;
  void SetSelected(PVirtualNode node, bool value);
  uint32_t SelectedCount() const { return fSelectionCount; }
  bool SelectionLocked() const { return fSelectionLocked; }
  void SetSelectionLocked(bool value) { fSelectionLocked = value; }
  PVirtualNode GetFirstSelected(bool considerChildrenAbove = false);
  PVirtualNode GetNextSelected(PVirtualNode node, bool considerChildrenAbove = false);
  TNodeArray GetSortedSelection(bool resolve);
  void ClearSelection();
  void SelectAll(bool visibleOnly);
  // Selects the shown nodes from one node to the other; without addOnly the rest is cleared.
  void SelectRange(PVirtualNode startNode, PVirtualNode endNode, bool addOnly);
  PVirtualNode RangeAnchor() const { return fRangeAnchor; }

  // --- Focus ---
  PVirtualNode FocusedNode() const { return fFocusedNode; }
  void SetFocusedNode(PVirtualNode value);
  TColumnIndex FocusedColumn() const { return fFocusedColumn; }
  void SetFocusedColumn(TColumnIndex value);

  // --- Input forwarded by the tree grid ---
  void KeyDown(TShiftState shift, uint16_t key, char16_t ch);
  // True when the wheel scrolled the tree (the grid takes it as handled).
  bool MouseWheel(TShiftState shift, int16_t wheelDelta);
  // A scroll-bar action; every action but thumb track and end scroll ends with an end scroll.
  void Scroll(bool horizontal, uint16_t scrollCode, double position);
  void Resize(int width, int height);
  void RightButtonDown(TShiftState shift, double x, double y);
  TPoint LastClickPos() const { return fLastClickPos; }

  // --- Editing ---
  bool CanEdit(PVirtualNode node, TColumnIndex column);
  virtual bool EditNode(PVirtualNode node, TColumnIndex column);
  bool EndEditNode();
  bool CancelEditNode();
  bool IsEditing() const { return fStates.Contains(tsEditing); }
  const std::shared_ptr<IVTEditLink>& EditLink() const { return fEditLink; }
  TColumnIndex EditColumn() const { return fEditColumn; }
  void SetEditColumn(TColumnIndex value) { fEditColumn = value; }

  // Comparison of positions in display order and of levels.
  int CompareNodeOrder(PVirtualNode node1, PVirtualNode node2, bool considerChildrenAbove) const;
  int LevelDistance(PVirtualNode node1, PVirtualNode node2) const;

  // Called by the header when the main column moved.
  virtual void MainColumnMoved();
  virtual bool IsCellEmpty(PVirtualNode, TColumnIndex) { return true; }
  // Text width of a node's cell in pixels (0 here; the string tree measures).
  virtual int MeasureNodeWidth(PVirtualNode, TColumnIndex) { return 0; }

 protected:
  // Reserves per-node bytes for a tree class before any node exists; answers the area's offset
  // from the start of the node block.
  uint32_t ReserveNodeDataArea(uint32_t size);
  void ChangeTreeStates(TVirtualTreeStates enter, TVirtualTreeStates leave);
  void InitializeNode(PVirtualNode node);
  void InitializeChildren(PVirtualNode node);
  bool Destroying() const { return fDestroying; }

  virtual std::shared_ptr<IVTEditLink> ObtainEditLink(PVirtualNode node, TColumnIndex column);
  virtual bool FilterKey(uint16_t&, TShiftState&) { return true; }
  virtual int CompareByEvent(PVirtualNode node1, PVirtualNode node2, TColumnIndex column);

 private:
  friend class TVTHeader;
  friend class TVirtualTreeColumns;
  friend class TVirtualTreeColumn;
  friend class TCustomVirtualTreeOptions;

  // Node blocks.
  PVirtualNode NewNodeBlock();
  void FreeNodeBlock(PVirtualNode node);
  size_t UserDataOffset() const;
  void ReleaseNode(PVirtualNode node);
  void StoreInitialUserData(PVirtualNode node, void* userData);

  // Structure.
  void LinkNode(PVirtualNode node, PVirtualNode destination, TVTNodeAttachMode mode);
  void UnlinkNode(PVirtualNode node, bool keepFocus, bool reindex);
  void ShiftTotalCount(PVirtualNode node, int64_t value, bool relative);
  void ShiftTotalHeight(PVirtualNode node, int64_t value, bool relative);
  uint32_t CountShownBelow(PVirtualNode node) const;
  void AddShownBelow(PVirtualNode node, int64_t delta);
  void AddShownAbove(PVirtualNode node, int64_t delta);
  void RenumberVisibleIndex(PVirtualNode node);
  void RefreshHiddenChildrenFlag(PVirtualNode node);
  void RefreshAllHiddenChildrenFlags();
  void RecordPendingChange(bool structureChange, PVirtualNode node, TChangeReason reason);
  void ReportStructureChange(PVirtualNode node, TChangeReason reason);
  void ReportChange(PVirtualNode node);
  void FlushStructureChange();
  PVirtualNode NextAfterSubtree(PVirtualNode node) const;
  PVirtualNode NextShown(PVirtualNode run) const;
  template <bool Init> PVirtualNode FindRow(uint32_t globalRowIndex);
  bool ShownNoInit(PVirtualNode node) const;
  bool ChildrenAbove(bool considerChildrenAbove) const;
  void FireStructureChange(PVirtualNode node, TChangeReason reason);
  void FireChange(PVirtualNode node);
  void FireUpdating(TVTUpdateState state);
  void RestartValidation();
  void InterruptValidation();
  void InvalidateCache();
  void AssertNotRoot(PVirtualNode node) const;
  bool IsRoot(PVirtualNode node) const { return node == fRoot; }
  bool ReadOnly() const;

  // Expansion.
  bool AskExpanding(PVirtualNode node);
  bool AskCollapsing(PVirtualNode node);
  void FireExpanded(PVirtualNode node);
  void FireCollapsed(PVirtualNode node);
  void AutoScrollOnExpand(PVirtualNode node);

  // Geometry.
  bool ApplyScrollOffsets(int x, int y);
  int WidestRowExtent();
  void ClassifyRowPosition(THitInfo& hitInfo, int x, int right, TAlignment alignment);
  int NodeTop(PVirtualNode node);

  // Sorting.
  void MergeSort(PVirtualNode* items, PVirtualNode* scratch, size_t count, TColumnIndex column,
                 TSortDirection direction);
  void SortChildrenRecursive(PVirtualNode node, TColumnIndex column, TSortDirection direction,
                             bool doInit);

  // Check states.
  bool AskChecking(PVirtualNode node, TCheckState& newState);
  void ApplyCheckRequest(PVirtualNode node, TCheckState newState);
  bool ApplyCheckState(PVirtualNode node, TCheckState value);
  bool PropagateCheckToParent(PVirtualNode node, TCheckState newState);

  // Selection.
  bool InternalAddToSelection(const TNodeArray& newItems, bool forceInsert);
  void AddSelectedNode(PVirtualNode node);
  void AddSelectedNodes(const TNodeArray& newItems, bool forceInsert);
  void RemoveSelectedNode(PVirtualNode node);
  void MarkDeselected(PVirtualNode node);
  void PackSelection();
  void DropSelection();
  void InvertRange(PVirtualNode startNode, PVirtualNode endNode);
  void ResetAnchor();
  bool LocateSelected(PVirtualNode p, size_t& index) const;
  void HandleClickSelection(PVirtualNode node, TShiftState shift);

  // Focus.
  bool AskFocusChange(PVirtualNode oldNode, PVirtualNode newNode, TColumnIndex oldColumn,
                      TColumnIndex newColumn);
  void FireFocusChanged(PVirtualNode node, TColumnIndex column);
  void MoveFocusTo(PVirtualNode node, bool ask);
  void FocusCell(PVirtualNode node, TColumnIndex column);

  // Input.
  void ScrollAction(bool horizontal, uint16_t scrollCode, int position);
  void ProcessMouseDown(TShiftState shift, const THitInfo& hitInfo);

  // Editing.
  bool AskEditing(PVirtualNode node, TColumnIndex column);
  void OpenEditor();
  bool CommitEditing();
  bool AbortEditing();

  std::unique_ptr<TVTHeader> fHeader;
  PVirtualNode fRoot = nullptr;
  uint32_t fDefaultNodeHeight = 18;
  uint32_t fIndent = 18;

 protected:
  std::unique_ptr<TCustomVirtualTreeOptions> fOptions;

 private:
  uint32_t fUpdateCount = 0;
  int fNodeDataSize = -1;
  TVirtualTreeStates fStates;
  PVirtualNode fLastSelected = nullptr;
  PVirtualNode fFocusedNode = nullptr;
  TColumnIndex fEditColumn = kNoColumn;
  TColumnIndex fFocusedColumn = kNoColumn;
  TChangeReason fLastStructureChangeReason = crIgnore;
  PVirtualNode fLastStructureChangeNode = nullptr;
  PVirtualNode fLastChangedNode = nullptr;
  PVirtualNode fCurrentHotNode = nullptr;
  uint32_t fEditDelay = 1000;
  uint32_t fStartIndex = 0;
  // Selected nodes sorted by address; Removed marks the entries of nodes deselected during an
  // update, packed out at the end of the update.
  struct TSelectionEntry {
    PVirtualNode Node;
    bool Removed;
  };
  std::vector<TSelectionEntry> fSelection;
  bool fSelectionLocked = false;
  PVirtualNode fRangeAnchor = nullptr;
  uint32_t fCheckPropagationCount = 0;
  int fLastSelectionLevel = -1;
  std::shared_ptr<IVTEditLink> fEditLink;
  int fMargin = 4;
  int fTextMargin = 4;
  TScrollBarOptions fScrollBarOptions;
  int fOffsetX = 0;
  int fOffsetY = 0;
  int fEffectiveOffsetX = 0;
  uint32_t fRangeX = 0;
  uint32_t fRangeY = 0;
  uint32_t fBottomSpace = 0;
  uint32_t fTotalInternalDataSize = 0;
  TPoint fLastClickPos;
  int fClientWidth = 0;
  int fClientHeight = 0;
  bool fEnabled = true;
  bool fDestroying = false;
  uint32_t fSelectionCount = 0; // live entries of fSelection
  // While set, bulk operations (FullExpand, FullCollapse, SortTree) renumber the rows once at
  // their end.
  bool fDeferRenumbering = false;
  // Structural operations hold the delivery of structure changes until their counts are
  // final; the outermost one delivers what is pending.
  int fDeliveryHold = 0;
  // Live nodes whose NodeHeight differs from DefaultNodeHeight: while 0, a node's top is its
  // row number times the default height.
  uint32_t fNonDefaultHeights = 0;
  class TDeliveryHold;
};
