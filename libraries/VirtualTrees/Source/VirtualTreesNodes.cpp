// Node storage, initialisation on demand, structural changes, cached totals, update batching
// and change notification.

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace {

// User data starts on a boundary fit for any fundamental type, so callers can place a pointer, a
// double or a struct of them there.
constexpr size_t kNodeAlignment = alignof(std::max_align_t);

// Integer division drops the remainder, so the alignment must be nonzero but need not be a power
// of two. With alignment 16, 100 gives 115 / 16 * 16 = 112, and 112 stays 112.
size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

} // namespace

// Holds structure-change delivery for the duration of one structural operation.
class TBaseVirtualTree::TDeliveryHold {
 public:
  // Holds nest through the counter. When AddChild calls SetChildCount, the inner hold only brings
  // the count from 2 to 1, and the outer one delivers a single combined change.
  explicit TDeliveryHold(TBaseVirtualTree& tree) : fTree(tree) { ++fTree.fDeliveryHold; }
  // Flushing runs user handlers, which may throw. Destructors are noexcept by default, so without
  // noexcept(false) such an exception would terminate the program.
  ~TDeliveryHold() noexcept(false) {
    // While an exception unwinds the change stays pending, as inside an update.
    if (--fTree.fDeliveryHold == 0 && std::uncaught_exceptions() == 0)
      fTree.FlushStructureChange();
  }
  // A copy would lower fDeliveryHold a second time for a single increment.
  TDeliveryHold(const TDeliveryHold&) = delete;
  TDeliveryHold& operator=(const TDeliveryHold&) = delete;

 private:
  TBaseVirtualTree& fTree;
};

TBaseVirtualTree::TBaseVirtualTree()
    : fHeader(std::make_unique<TVTHeader>(*this)),
      fOptions(std::make_unique<TCustomVirtualTreeOptions>(*this)) {
  // The root carries the internal data areas but no user data.
  void* block = ::operator new(sizeof(TVirtualNode));
  std::memset(block, 0, sizeof(TVirtualNode));
  fRoot = new (block) TVirtualNode;
  // The root counts as visible and expanded so that ShiftTotalHeight and AddShownAbove carry
  // changes of top-level nodes up to it, and CountShownBelow looks at its children.
  fRoot->States = {vsInitialized, vsExpanded, vsHasChildren, vsVisible};
  fRoot->NodeHeight = static_cast<uint16_t>(fDefaultNodeHeight);
  // TotalHeight includes the node's own height, so a tree without nodes still has the root's
  // height as its total.
  fRoot->TotalHeight = fDefaultNodeHeight;
}

TBaseVirtualTree::~TBaseVirtualTree() {
  fDestroying = true;
  try {
    // Read-only has to go first, because DeleteNode and DeleteChildren return without doing
    // anything while it is set.
    TVTMiscOptions misc = fOptions->MiscOptions();
    misc.Exclude(toReadOnly);
    fOptions->SetMiscOptions(misc);
    CancelEditNode();
    fEditLink.reset();
    fSelectionLocked = false;
    Clear();
  } catch (...) {
    // A handler that throws while the tree goes away cannot stop it; the remaining nodes are
    // freed below without their events.
  }
  fSelection.clear();
  // An explicit stack replaces recursion, so a very deep tree cannot exhaust the call stack. After
  // a complete Clear the root has no children and the loop does not run.
  std::vector<PVirtualNode> pending;
  for (PVirtualNode child = fRoot->FirstChild; child != nullptr; child = child->NextSibling)
    pending.push_back(child);
  while (!pending.empty()) {
    PVirtualNode node = pending.back();
    pending.pop_back();
    // The children are pushed before the node's block is freed, since the links to them live in
    // that block.
    for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling)
      pending.push_back(child);
    FreeNodeBlock(node);
  }
  FreeNodeBlock(fRoot);
}

bool TBaseVirtualTree::ReadOnly() const {
  return fOptions->MiscOptions().Contains(toReadOnly);
}

void TBaseVirtualTree::AssertNotRoot(PVirtualNode node) const {
  check(node != fRoot, "Node must not be the hidden root node.");
}

// ---------------------------------------------------------------------------------------------
// Node blocks

size_t TBaseVirtualTree::UserDataOffset() const {
  // The block is laid out as node header, internal areas, padding, user data. The offset depends
  // on fTotalInternalDataSize, which must therefore stay fixed while nodes exist;
  // ReserveNodeDataArea checks this.
  return AlignUp(sizeof(TVirtualNode) + fTotalInternalDataSize, kNodeAlignment);
}

PVirtualNode TBaseVirtualTree::NewNodeBlock() {
  // The value -1 means the size has not been asked for yet. The handler is asked when the first
  // node is made and the answer is kept for later nodes; without a handler the size is 0.
  if (fNodeDataSize == -1) {
    int size = 0;
    if (OnGetNodeDataSize)
      OnGetNodeDataSize(this, size);
    fNodeDataSize = size;
  }
  // A negative size from the handler is treated as 0. Cast straight to size_t it would become a
  // huge allocation.
  const size_t size = UserDataOffset() + static_cast<size_t>(std::max(fNodeDataSize, 0));
  void* block = ::operator new(size);
  std::memset(block, 0, size);
  auto* node = new (block) TVirtualNode;
  node->NodeHeight = static_cast<uint16_t>(fDefaultNodeHeight);
  // Copied from NodeHeight rather than from the default, so both fields agree even when the cast
  // to 16 bits cuts the value: 70000 would become 4464 in both.
  node->TotalHeight = node->NodeHeight;
  node->States = {vsVisible};
  // fNonDefaultHeights counts the living nodes whose height differs from the default. ReleaseNode
  // makes the same comparison to take the node out again.
  if (node->NodeHeight != fDefaultNodeHeight)
    ++fNonDefaultHeights;
  return node;
}

void TBaseVirtualTree::FreeNodeBlock(PVirtualNode node) {
  // The block came from a raw operator new with placement construction, so the destructor and the
  // release are separate steps. User data is dropped as plain bytes; whatever it refers to has to
  // be released in OnFreeNode.
  node->~TVirtualNode();
  ::operator delete(node);
}

uint32_t TBaseVirtualTree::ReserveNodeDataArea(uint32_t size) {
  // Existing nodes were allocated with the old layout, and moving the root would leave their
  // Parent pointers on the freed block.
  check(fRoot->ChildCount == 0,
        "Internal data allocation must be done before any node is created.");
  // The new area begins where the old block ended. The offset counts from the start of the node,
  // so the caller adds it to a node's address.
  const uint32_t offset = static_cast<uint32_t>(sizeof(TVirtualNode)) + fTotalInternalDataSize;
  const uint32_t oldSize = static_cast<uint32_t>(sizeof(TVirtualNode)) + fTotalInternalDataSize;
  // Sizes are rounded up to multiples of 4, so a request for 5 bytes takes 8 and the next area
  // starts 8 bytes further on.
  fTotalInternalDataSize += (size + 3) / 4 * 4;
  // The root is reallocated for the larger internal area; its bytes are kept, the tail zeroed.
  const size_t newSize = sizeof(TVirtualNode) + fTotalInternalDataSize;
  void* block = ::operator new(newSize);
  std::memset(block, 0, newSize);
  std::memcpy(block, static_cast<void*>(fRoot), oldSize);
  ::operator delete(fRoot);
  fRoot = static_cast<PVirtualNode>(block);
  return offset;
}

void* TBaseVirtualTree::GetNodeData(PVirtualNode node) const {
  // The size is known only after it was set or after the first node was created, so asking for
  // data earlier fails the check.
  check(fNodeDataSize >= 1, "NodeDataSize not initialized.");
  // The root's block ends after the internal areas, so an address at the user data offset would
  // lie outside it.
  if (node == nullptr || node == fRoot)
    return nullptr;
  return reinterpret_cast<char*>(node) + UserDataOffset();
}

void TBaseVirtualTree::StoreInitialUserData(PVirtualNode node, void* userData) {
  if (userData == nullptr)
    return;
  // The initial data is one pointer: a smaller area would be overrun.
  if (fNodeDataSize < static_cast<int>(sizeof(void*)))
    throw EVirtualTreeError(
        "Cannot set initial user data because there is not enough user data space allocated.",
        2008);
  // The pointer value itself is copied into the start of the user data area, not the object it
  // points to.
  std::memcpy(reinterpret_cast<char*>(node) + UserDataOffset(), static_cast<void*>(&userData),
              sizeof(void*));
  // With this flag ReleaseNode calls OnFreeNode even for a node that was not initialised, so the
  // handler can release the initial data.
  node->States.Include(vsInitialUserData);
}

// Drops the tree's remembered pointers to the node, tells the application and frees the block. It
// does not unlink: the caller must have taken the node out of its parent's list before.
void TBaseVirtualTree::ReleaseNode(PVirtualNode node) {
  if (fLastChangedNode == node)
    fLastChangedNode = nullptr;
  if (fCurrentHotNode == node)
    fCurrentHotNode = nullptr;
  if (fLastSelected == node)
    fLastSelected = nullptr;
  // A pending structure change names the nearest node that survives.
  if (fLastStructureChangeNode == node)
    fLastStructureChangeNode = node->Parent == fRoot ? nullptr : node->Parent;
  if (node->NodeHeight != fDefaultNodeHeight)
    --fNonDefaultHeights;
  // The handler runs while the block is intact, so it can still read the user data. Nodes that
  // were neither initialised nor given initial data are freed without an event.
  if (OnFreeNode && node->States.Intersects({vsInitialized, vsInitialUserData}))
    OnFreeNode(this, node);
  FreeNodeBlock(node);
}

// ---------------------------------------------------------------------------------------------
// Initialisation on demand

void TBaseVirtualTree::InitializeNode(PVirtualNode node) {
  // Set before the handler runs, so that code reaching this node from within OnInitNode does not
  // initialise it a second time.
  node->States.Include(vsInitialized);
  TVirtualNodeInitStates initStates;
  if (OnInitNode)
    OnInitNode(this, node->Parent == fRoot ? nullptr : node->Parent, node, initStates);
  // The requested states are only added here. On a repeated run through ReinitNode, a flag such as
  // vsDisabled from an earlier run stays set when the handler no longer asks for it.
  if (initStates.Contains(ivsDisabled))
    node->States.Include(vsDisabled);
  if (initStates.Contains(ivsHasChildren))
    node->States.Include(vsHasChildren);
  if (initStates.Contains(ivsSelected)) {
    InternalAddToSelection({node}, false);
  }
  if (initStates.Contains(ivsMultiline))
    node->States.Include(vsMultiline);
  if (OnMeasureItem) {
    // The handler receives the current height, so leaving it alone keeps the node as it is.
    uint32_t height = node->NodeHeight;
    OnMeasureItem(this, node, height);
    SetNodeHeight(node, height);
  }
  // Acts only when the request and the state differ. A collapsed node with ivsExpanded is toggled
  // open; a node already expanded without the request is not collapsed, it only gets its children
  // initialised. For a collapsed node without the request the children wait until they are needed.
  if (initStates.Contains(ivsExpanded) != node->States.Contains(vsExpanded)) {
    if (initStates.Contains(ivsExpanded))
      ToggleNode(node);
    else if (node->States.Contains(vsHasChildren))
      InitializeChildren(node);
  }
}

void TBaseVirtualTree::InitializeChildren(PVirtualNode node) {
  if (node == nullptr || node == fRoot || !node->States.Contains(vsHasChildren))
    return;
  // Starts from the present count, so a handler that leaves it alone keeps the children. Without
  // children and without an answer the count stays 0 and the node loses vsHasChildren.
  uint32_t count = node->ChildCount;
  if (OnInitChildren)
    OnInitChildren(this, node, count);
  if (count == 0) {
    DeleteChildren(node, false);
    // Needed as a separate step: DeleteChildren returns early for a node without children and is
    // told here to keep the flag.
    node->States.Exclude(vsHasChildren);
  } else {
    SetChildCount(node, count);
  }
}

void TBaseVirtualTree::ReinitNode(PVirtualNode node, bool recursive) {
  if (node == nullptr || node == fRoot)
    return;
  // vsInitialized is left set; InitializeNode is called directly and asks the handler again in any
  // case.
  node->States.Exclude({vsChecking, vsCutOrCopy, vsDeleting, vsHeightMeasured});
  InitializeNode(node);
  if (recursive)
    ReinitChildren(node, true);
}

void TBaseVirtualTree::ReinitChildren(PVirtualNode node, bool recursive) {
  if (node == nullptr)
    node = fRoot;
  // Done before the walk because it may add or delete children; FirstChild is read afterwards. For
  // the root it does nothing, so only the existing top-level nodes are reinitialised.
  InitializeChildren(node);
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling)
    ReinitNode(child, recursive);
}

void TBaseVirtualTree::ValidateChildren(PVirtualNode node, bool recursive) {
  if (node == nullptr)
    node = fRoot;
  // A node may announce children through vsHasChildren before any exist; they are created here.
  // With recursive set this happens at each level, so the whole subtree below the node is built.
  if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
    InitializeChildren(node);
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
    ValidateNode(child, recursive);
    if (recursive)
      ValidateChildren(child, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Cached totals

void TBaseVirtualTree::ShiftTotalCount(PVirtualNode node, int64_t value, bool relative) {
  // An absolute value is turned into a difference first. With TotalCount 4 and a target of 1, the
  // node and its ancestors each change by -3. The sum is formed in 64 bits, so negative
  // differences work on the unsigned fields.
  const int64_t difference = relative ? value : value - static_cast<int64_t>(node->TotalCount);
  if (difference == 0)
    return;
  // The count includes hidden and collapsed nodes, so it climbs to the root without looking at
  // states, unlike the height below.
  for (PVirtualNode run = node; run != nullptr; run = run->Parent)
    run->TotalCount = static_cast<uint32_t>(run->TotalCount + difference);
}

void TBaseVirtualTree::ShiftTotalHeight(PVirtualNode node, int64_t value, bool relative) {
  const int64_t difference = relative ? value : value - static_cast<int64_t>(node->TotalHeight);
  if (difference == 0)
    return;
  PVirtualNode run = node;
  // The node itself takes the change in any case; ancestors follow only as long as they show it. A
  // hidden node growing by 10 changes its own total and nothing above.
  run->TotalHeight = static_cast<uint32_t>(run->TotalHeight + difference);
  // The root is visible too but has no parent, so the comparison with fRoot must come before
  // Parent is followed.
  while (run->States.Contains(vsVisible) && run != fRoot &&
         run->Parent->States.Contains(vsExpanded)) {
    run = run->Parent;
    run->TotalHeight = static_cast<uint32_t>(run->TotalHeight + difference);
  }
}

uint32_t TBaseVirtualTree::CountShownBelow(PVirtualNode node) const {
  if (!node->States.Contains(vsExpanded))
    return 0;
  uint32_t count = 0;
  // A hidden child takes its whole subtree out of the count. Three children, one hidden, one a
  // plain leaf and one expanded with two visible leaves, give 1 + (1 + 2) = 4.
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling)
    if (child->States.Contains(vsVisible))
      count += 1 + CountShownBelow(child);
  return count;
}

// The shown nodes below an expanded Node changed by Delta: Node and the ancestors that show it
// follow. Keeps ExpandedTotalCount equal to CountShownBelow without recounting.
void TBaseVirtualTree::AddShownBelow(PVirtualNode node, int64_t delta) {
  // A collapsed node shows nothing below it, so a change among its children alters neither its own
  // count nor that of its ancestors. Callers must therefore call this while vsExpanded is still
  // set.
  if (delta == 0 || !node->States.Contains(vsExpanded))
    return;
  node->ExpandedTotalCount = static_cast<uint32_t>(node->ExpandedTotalCount + delta);
  AddShownAbove(node, delta);
}

void TBaseVirtualTree::AddShownAbove(PVirtualNode node, int64_t delta) {
  if (delta == 0)
    return;
  // The starting node's own count is left alone. DeleteChildren relies on this, as it has already
  // set that count to 0.
  PVirtualNode run = node;
  while (run != fRoot && run->States.Contains(vsVisible) &&
         run->Parent->States.Contains(vsExpanded)) {
    run = run->Parent;
    run->ExpandedTotalCount = static_cast<uint32_t>(run->ExpandedTotalCount + delta);
  }
}

PVirtualNode TBaseVirtualTree::NextAfterSubtree(PVirtualNode node) const {
  // Descendants are skipped: the result is the next sibling of the node or of its nearest ancestor
  // that has one, or null at the end of the tree. It may be hidden; RenumberVisibleIndex then
  // moves on to the next shown node.
  for (PVirtualNode run = node; run != nullptr && run != fRoot; run = run->Parent)
    if (run->NextSibling != nullptr)
      return run->NextSibling;
  return nullptr;
}

// Renumbers VisibleIndex from Node (or, when Node is not shown, from the next shown node) to the
// end of the tree.
void TBaseVirtualTree::RenumberVisibleIndex(PVirtualNode node) {
  // While renumbering is deferred, VisibleIndex may be out of date.
  if (fDeferRenumbering || node == nullptr)
    return;
  PVirtualNode run = node;
  if (run == fRoot)
    run = GetFirstVisibleNoInit(nullptr, false);
  else if (!GetFullyVisible(run))
    run = GetNextVisibleNoInit(run, false);
  if (run == nullptr)
    return;
  // Numbering continues from the shown node before, whose index is taken as correct. Callers must
  // pass the first affected node, or wrong numbers before it remain and are carried on.
  PVirtualNode previous = GetPreviousVisibleNoInit(run, false);
  uint32_t index = previous == nullptr ? 0 : previous->VisibleIndex + 1;
  for (; run != nullptr; run = NextShown(run))
    run->VisibleIndex = index++;
}

// The shown node after Run, which must be shown itself.
PVirtualNode TBaseVirtualTree::NextShown(PVirtualNode run) const {
  // Goes down to the first visible child if there is one, otherwise on to the next visible
  // sibling, climbing as needed. Hidden nodes are passed over together with their subtrees.
  if (run->States.Contains(vsExpanded))
    for (PVirtualNode child = run->FirstChild; child != nullptr; child = child->NextSibling)
      if (child->States.Contains(vsVisible))
        return child;
  for (; run != fRoot; run = run->Parent)
    for (PVirtualNode sibling = run->NextSibling; sibling != nullptr;
         sibling = sibling->NextSibling)
      if (sibling->States.Contains(vsVisible))
        return sibling;
  return nullptr;
}

void TBaseVirtualTree::RefreshHiddenChildrenFlag(PVirtualNode node) {
  if (node->ChildCount > 0) {
    bool anyVisible = false;
    for (PVirtualNode child = node->FirstChild; child != nullptr && !anyVisible;
         child = child->NextSibling)
      anyVisible = child->States.Contains(vsVisible);
    if (anyVisible)
      node->States.Exclude(vsAllChildrenHidden);
    else
      node->States.Include(vsAllChildrenHidden);
  } else if (node->States.Contains(vsHasChildren)) {
    // Children that are announced but not created yet could turn out visible, so they do not count
    // as hidden.
    node->States.Exclude(vsAllChildrenHidden);
  } else {
    node->States.Include(vsAllChildrenHidden);
  }
}

void TBaseVirtualTree::RefreshAllHiddenChildrenFlags() {
  // The walk uses the NoInit variants so that refreshing flags does not initialise nodes.
  for (PVirtualNode run = GetFirstNoInit(); run != nullptr; run = GetNextNoInit(run))
    RefreshHiddenChildrenFlag(run);
}

// ---------------------------------------------------------------------------------------------
// Structure

uint32_t TBaseVirtualTree::GetChildCount(PVirtualNode node) const {
  return node == nullptr ? fRoot->ChildCount : node->ChildCount;
}

void TBaseVirtualTree::SetChildCount(PVirtualNode node, uint32_t newChildCount) {
  if (ReadOnly())
    return;
  if (node == nullptr)
    node = fRoot;
  if (newChildCount == 0) {
    // DeleteChildren reports the change itself and, with false, leaves vsHasChildren set.
    DeleteChildren(node, false);
    return;
  }
  if (newChildCount == node->ChildCount)
    return;
  // Shrinking calls DeleteNode, which reports each deletion. The hold merges these with the report
  // at the end.
  TDeliveryHold hold(*this);
  InterruptValidation();
  if (newChildCount < node->ChildCount) {
    // Deleting from the end keeps the remaining children with their data and indexes: going from 5
    // to 3 removes index 4, then 3.
    while (node->ChildCount > newChildCount)
      DeleteNode(node->LastChild, true);
  } else {
    if (node->ChildCount == 0)
      node->States.Include(vsHasChildren);
    node->States.Exclude({vsAllChildrenHidden, vsHeightMeasured});
    uint32_t index = node->LastChild == nullptr ? 0 : node->LastChild->Index + 1;
    const uint32_t added = newChildCount - node->ChildCount;
    // New children of a shown, expanded node are numbered as they are made: they follow the
    // node's last shown descendant.
    const bool numbered =
        node->States.Contains(vsExpanded) && !fDeferRenumbering && GetFullyVisible(node);
    uint32_t row = 0;
    if (numbered) {
      // With the last shown descendant in row 7, the new children get rows 8, 9 and so on, and
      // only the rows after the node's subtree have to be renumbered.
      PVirtualNode lastShown = GetLastVisibleNoInit(node == fRoot ? nullptr : node, false);
      row = lastShown == nullptr ? 0 : lastShown->VisibleIndex + 1;
    }
    PVirtualNode firstNew = nullptr;
    int64_t heights = 0;
    for (uint32_t i = 0; i < added; ++i) {
      PVirtualNode child = NewNodeBlock();
      child->Index = index++;
      child->VisibleIndex = row++;
      child->Parent = node;
      child->PrevSibling = node->LastChild;
      if (node->LastChild != nullptr)
        node->LastChild->NextSibling = child;
      else
        node->FirstChild = child;
      node->LastChild = child;
      // Heights are summed and passed up once after the loop, instead of walking the ancestors for
      // each new child.
      heights += child->TotalHeight;
      if (firstNew == nullptr)
        firstNew = child;
    }
    node->ChildCount = newChildCount;
    // New nodes start visible and without children, so the same number serves for the total count
    // and, if the node is expanded, for the shown rows.
    ShiftTotalCount(node, added, true);
    if (node->States.Contains(vsExpanded)) {
      ShiftTotalHeight(node, heights, true);
      AddShownBelow(node, added);
      if (numbered)
        RenumberVisibleIndex(NextAfterSubtree(node));
      else
        RenumberVisibleIndex(firstNew);
    }
    // Inside an update sorting is left to EndUpdate, which sorts the whole tree.
    if (fUpdateCount == 0 && fOptions->AutoOptions().Contains(toAutoSort) &&
        fHeader->SortColumn() > kInvalidColumn)
      Sort(node, fHeader->SortColumn(), fHeader->SortDirection(), true);
    InvalidateCache();
  }
  if (fUpdateCount == 0) {
    RestartValidation();
    UpdateScrollBars(true);
    Invalidate();
  }
  // After a shrink DeleteNode has already recorded crChildDeleted, so the different reason given
  // here turns the pending one into crAccumulated.
  ReportStructureChange(node == fRoot ? nullptr : node, crChildAdded);
}

void TBaseVirtualTree::SetRootNodeCount(uint32_t value) {
  // An unchanged count returns before BeginUpdate, so no update events or repainting occur.
  if (value == fRoot->ChildCount)
    return;
  BeginUpdate();
  InterruptValidation();
  SetChildCount(fRoot, value);
  EndUpdate();
}

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode parent, void* userData) {
  if (ReadOnly())
    return nullptr;
  TDeliveryHold hold(*this);
  CancelEditNode();
  if (parent == nullptr)
    parent = fRoot;
  // Initialising the parent may itself create children, so it has to happen before ChildCount is
  // read for the increment.
  if (!parent->States.Contains(vsInitialized))
    InitializeNode(parent);
  // The raised counter keeps SetChildCount from sorting and repainting, without sending
  // OnUpdating. A sort there would run before the user data is stored and could move the new node
  // away from the end, where it is picked up as LastChild.
  ++fUpdateCount;
  try {
    SetChildCount(parent, parent->ChildCount + 1);
  } catch (...) {
    // An exception must not leave the counter raised, or the tree would stay in an update with
    // repainting and notification held back.
    --fUpdateCount;
    throw;
  }
  --fUpdateCount;
  parent->States.Exclude(vsAllChildrenHidden);
  PVirtualNode result = parent->LastChild;
  StoreInitialUserData(result, userData);
  InvalidateCache();
  if (fUpdateCount == 0) {
    RestartValidation();
    if (fStates.Contains(tsStructureChangePending))
      ReportStructureChange(parent == fRoot ? nullptr : parent, crChildAdded);
    if (fOptions->AutoOptions().Contains(toAutoSort) && fHeader->SortColumn() > kInvalidColumn)
      Sort(parent, fHeader->SortColumn(), fHeader->SortDirection(), true);
    InvalidateToBottom(parent);
    UpdateScrollBars(true);
  }
  return result;
}

PVirtualNode TBaseVirtualTree::InsertNode(PVirtualNode node, TVTNodeAttachMode mode,
                                          void* userData) {
  if (mode == amNoWhere)
    return nullptr;
  TDeliveryHold hold(*this);
  CancelEditNode();
  if (node == nullptr)
    node = fRoot;
  // The root has no siblings, so inserting before or after it becomes adding a first or last
  // top-level node.
  if (node == fRoot) {
    if (mode == amInsertBefore)
      mode = amAddChildFirst;
    else if (mode == amInsertAfter)
      mode = amAddChildLast;
  }
  const bool childMode = mode == amAddChildFirst || mode == amAddChildLast;
  if (childMode && !node->States.Contains(vsInitialized))
    InitializeNode(node);
  PVirtualNode newNode = NewNodeBlock();
  LinkNode(newNode, node, mode);
  // Stored before the sort so that comparisons can already use the data.
  StoreInitialUserData(newNode, userData);
  if (fUpdateCount == 0 && fOptions->AutoOptions().Contains(toAutoSort) &&
      fHeader->SortColumn() >= kNoColumn)
    Sort(childMode ? node : node->Parent, fHeader->SortColumn(), fHeader->SortDirection(), true);
  // After an insertion before the reference node, the new node is the upper one. In the other
  // modes the reference node is the sibling before it or its parent, so repainting starts there.
  InvalidateToBottom(mode == amInsertBefore ? newNode : node);
  ReportStructureChange(newNode, crNodeAdded);
  return newNode;
}

void TBaseVirtualTree::LinkNode(PVirtualNode node, PVirtualNode destination,
                                TVTNodeAttachMode mode) {
  // The node must arrive without sibling links, as NewNodeBlock and UnlinkNode leave it: the
  // first-child and last-child cases each set only one of them. It may bring a subtree along,
  // which the totals below take into account.
  PVirtualNode parent = nullptr;
  switch (mode) {
  case amInsertBefore:
    parent = destination->Parent;
    node->Parent = parent;
    node->Index = destination->Index;
    node->PrevSibling = destination->PrevSibling;
    node->NextSibling = destination;
    destination->PrevSibling = node;
    if (node->PrevSibling != nullptr)
      node->PrevSibling->NextSibling = node;
    else
      parent->FirstChild = node;
    // The new node has taken the destination's index, so the destination and its followers move
    // up: inserting before index 1 of 0, 1, 2 gives the new node 1 and the old ones 0, 2, 3.
    for (PVirtualNode run = destination; run != nullptr; run = run->NextSibling)
      ++run->Index;
    break;
  case amInsertAfter:
    parent = destination->Parent;
    node->Parent = parent;
    node->Index = destination->Index;
    node->PrevSibling = destination;
    node->NextSibling = destination->NextSibling;
    destination->NextSibling = node;
    if (node->NextSibling != nullptr)
      node->NextSibling->PrevSibling = node;
    else
      parent->LastChild = node;
    // The loop starts at the new node itself, which so far carries the destination's index.
    // Inserted after index 1 it becomes 2, and the old 2 becomes 3.
    for (PVirtualNode run = node; run != nullptr; run = run->NextSibling)
      ++run->Index;
    break;
  case amAddChildFirst:
    parent = destination;
    node->Parent = parent;
    node->Index = 0;
    node->NextSibling = parent->FirstChild;
    if (parent->FirstChild != nullptr)
      parent->FirstChild->PrevSibling = node;
    else
      parent->LastChild = node;
    parent->FirstChild = node;
    for (PVirtualNode run = node->NextSibling; run != nullptr; run = run->NextSibling)
      ++run->Index;
    break;
  case amAddChildLast:
    parent = destination;
    node->Parent = parent;
    node->Index = parent->LastChild == nullptr ? 0 : parent->LastChild->Index + 1;
    node->PrevSibling = parent->LastChild;
    if (parent->LastChild != nullptr)
      parent->LastChild->NextSibling = node;
    else
      parent->FirstChild = node;
    parent->LastChild = node;
    break;
  case amNoWhere:
    // Leaves before the shared part below, where parent would still be null.
    return;
  }
  ++parent->ChildCount;
  parent->States.Include(vsHasChildren);
  ShiftTotalCount(parent, node->TotalCount, true);
  // A hidden node's height and rows are not part of its parent's.
  if (parent->States.Contains(vsExpanded) && node->States.Contains(vsVisible)) {
    ShiftTotalHeight(parent, node->TotalHeight, true);
    // One row for the node plus the rows shown below it: an expanded node with 3 shown descendants
    // adds 4.
    AddShownBelow(parent, 1 + static_cast<int64_t>(node->ExpandedTotalCount));
    RenumberVisibleIndex(node);
  }
  node->States.Exclude({vsChecking, vsCutOrCopy, vsDeleting, vsClearing});
  if (parent != fRoot) {
    // A visible child clears the flag. A hidden one sets it only when it is the sole child; beside
    // others it does not change the answer.
    if (node->States.Contains(vsVisible))
      parent->States.Exclude(vsAllChildrenHidden);
    else if (parent->ChildCount == 1)
      parent->States.Include(vsAllChildrenHidden);
  }
}

void TBaseVirtualTree::UnlinkNode(PVirtualNode node, bool keepFocus, bool reindex) {
  check(node != nullptr && node != fRoot, "Node must neither be nil nor the root node.");
  // With keepFocus the caller can take a node out while it remains the focused one.
  if (node == fFocusedNode && !keepFocus) {
    MoveFocusTo(nullptr, false);
    FireFocusChanged(fFocusedNode, fFocusedColumn);
  }
  if (node == fRangeAnchor)
    ResetAnchor();
  PVirtualNode parent = node->Parent;
  if (parent != fRoot && !parent->States.Contains(vsClearing)) {
    // Within an update the check is postponed: EndUpdate refreshes the flags of the whole tree
    // once instead of scanning the children at each removal.
    if (fUpdateCount == 0)
      RefreshHiddenChildrenFlag(parent);
    else
      ChangeTreeStates({tsUpdateHiddenChildrenNeeded}, {});
  }
  // DeleteChildren has already detached such a node and resets the parent's totals itself, so
  // subtracting here would count it twice.
  if (node->States.Contains(vsDeleting))
    return;
  node->States.Exclude(vsChecking);
  const bool shownUnderParent =
      parent->States.Contains(vsExpanded) && node->States.Contains(vsVisible);
  // Found before the links are cut, because the search follows NextSibling and Parent from the
  // node.
  PVirtualNode renumberFrom = shownUnderParent ? NextAfterSubtree(node) : nullptr;
  --parent->ChildCount;
  ShiftTotalCount(parent, -static_cast<int64_t>(node->TotalCount), true);
  if (shownUnderParent) {
    // Must happen while the parent is still expanded. Further down an emptied parent loses
    // vsExpanded, and AddShownBelow would then ignore the change.
    ShiftTotalHeight(parent, -static_cast<int64_t>(node->TotalHeight), true);
    AddShownBelow(parent, -(1 + static_cast<int64_t>(node->ExpandedTotalCount)));
  }
  if (node->PrevSibling != nullptr)
    node->PrevSibling->NextSibling = node->NextSibling;
  else
    parent->FirstChild = node->NextSibling;
  if (node->NextSibling != nullptr) {
    node->NextSibling->PrevSibling = node->PrevSibling;
    if (reindex) {
      // Each following sibling moves down by one: removing index 1 from 0, 1, 2 turns the old 2
      // into 1.
      uint32_t index = node->Index;
      for (PVirtualNode run = node->NextSibling; run != nullptr; run = run->NextSibling)
        run->Index = index++;
    }
  } else {
    parent->LastChild = node->PrevSibling;
  }
  // LinkNode depends on these being null when the node is attached elsewhere. Parent is kept,
  // since ReleaseNode still reads it.
  node->PrevSibling = nullptr;
  node->NextSibling = nullptr;
  if (parent->ChildCount == 0) {
    parent->States.Exclude({vsHasChildren, vsAllChildrenHidden});
    // An emptied node collapses, but the root stays expanded because the cached totals are passed
    // up to it through that state.
    if (parent != fRoot)
      parent->States.Exclude(vsExpanded);
  }
  if (renumberFrom != nullptr)
    RenumberVisibleIndex(renumberFrom);
}

void TBaseVirtualTree::DeleteNode(PVirtualNode node, bool reindex) {
  if (node == nullptr || node == fRoot || ReadOnly())
    return;
  check(!fStates.Contains(tsIterating),
        "Deleting nodes during tree iteration leads to invalid pointers.");
  TDeliveryHold hold(*this);
  PVirtualNode parent = node->Parent;
  const bool parentClearing = parent->States.Contains(vsClearing);
  // Recorded before anything is freed; the hold delays delivery until the node is gone. Under a
  // clearing parent DeleteChildren reports once for all children.
  if (!parentClearing)
    ReportStructureChange(parent == fRoot ? nullptr : parent, crChildDeleted);
  if (!node->States.Contains(vsSelected)) {
    InvalidateToBottom(parent);
  } else if (fUpdateCount == 0) {
    const bool wasSynch = fStates.Contains(tsSynchMode);
    // tsSynchMode is set only around the removal from the selection and is left set if it already
    // was.
    ChangeTreeStates({tsSynchMode}, {});
    RemoveSelectedNode(node);
    if (!wasSynch)
      ChangeTreeStates({}, {tsSynchMode});
    InvalidateToBottom(parent);
  } else {
    // During an update the node is only marked; PackSelection runs when the update ends.
    MarkDeselected(node);
  }
  if (fStates.Contains(tsHint))
    ChangeTreeStates({}, {tsHint});
  // The order matters. Deleting the children first reduces the node's totals to its own share,
  // unlinking then takes that share from the parent, and the block is freed last. From then on
  // only the saved parent pointer may be used.
  DeleteChildren(node, false);
  UnlinkNode(node, false, reindex);
  ReleaseNode(node);
  if (!parentClearing) {
    if (parent != fRoot)
      RefreshHiddenChildrenFlag(parent);
    InvalidateCache();
    if (fUpdateCount == 0) {
      RestartValidation();
      // If adjusting the scroll bars moved the offset, rows above the deleted node moved as well,
      // so the whole window is repainted.
      const TPoint before = OffsetXY();
      UpdateScrollBars(true);
      if (!(OffsetXY() == before))
        Invalidate();
    }
  }
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode node, bool resetHasChildren) {
  if (node == nullptr)
    node = fRoot;
  if (node->ChildCount == 0 || ReadOnly())
    return;
  check(!fStates.Contains(tsIterating),
        "Deleting nodes during tree iteration leads to invalid pointers.");
  TDeliveryHold hold(*this);
  // Keeps the nested deletions from repainting or delivering changes one by one.
  ++fUpdateCount;
  InterruptValidation();
  const bool beingDeleted = node->States.Contains(vsDeleting);
  const bool wasExpanded = node->States.Contains(vsExpanded);
  // Saved because the field is set to 0 before the ancestors are corrected with it.
  const uint32_t oldShown = node->ExpandedTotalCount;
  // This node lies outside the subtree, so deleting the children does not free it. It stays null
  // when the children were not shown, and no renumbering takes place.
  PVirtualNode renumberFrom =
      node != fRoot && wasExpanded && GetFullyVisible(node) ? NextAfterSubtree(node) : nullptr;
  // Tells DeleteNode and UnlinkNode to skip their work on this parent, which is done once after
  // the loop.
  node->States.Include(vsClearing);
  try {
    // The parent's totals are reset as a whole afterwards: children marked vsDeleting leave
    // their parent's counts alone.
    for (PVirtualNode child = node->LastChild; child != nullptr;) {
      // Each child is taken off the end of the list before it is freed, so the remaining list and
      // ChildCount agree when a handler looks at them or an exception ends the loop.
      PVirtualNode previous = child->PrevSibling;
      child->States.Include(vsDeleting);
      child->PrevSibling = nullptr;
      if (previous != nullptr)
        previous->NextSibling = nullptr;
      node->LastChild = previous;
      if (previous == nullptr)
        node->FirstChild = nullptr;
      --node->ChildCount;
      // A plain leaf (no children, not selected, focused or anchoring a range, no hint up)
      // under this clearing, updating node leaves nothing for DeleteNode to do but free it:
      // the structure change waits for the end of the loop, invalidation for the update,
      // and a leaf marked vsDeleting is unlinked above.
      const bool plainLeaf = child->ChildCount == 0 && !child->States.Contains(vsSelected) &&
                             child != fFocusedNode && child != fRangeAnchor &&
                             !fStates.Contains(tsHint) && !ReadOnly();
      if (plainLeaf)
        ReleaseNode(child);
      else
        DeleteNode(child, true);
      child = previous;
    }
  } catch (...) {
    // The flag and the counter are restored on failure too, or later changes under this node would
    // be treated as part of a clearing and the tree would stay in an update.
    node->States.Exclude(vsClearing);
    --fUpdateCount;
    throw;
  }
  node->States.Exclude(vsClearing);
  if (resetHasChildren)
    node->States.Exclude(vsHasChildren);
  if (node != fRoot)
    node->States.Exclude(vsExpanded);
  node->ChildCount = 0;
  node->FirstChild = nullptr;
  node->LastChild = nullptr;
  node->ExpandedTotalCount = 0;
  // A node marked vsDeleting has its share of the ancestors' totals removed by the outer call, so
  // only its own fields are reset.
  if (node != fRoot && !beingDeleted) {
    // Absolute targets: with a node height of 20 and a total of 80, the node and the ancestors
    // showing it lose 60. A node that was collapsed already has its own height as total, so
    // nothing changes.
    ShiftTotalHeight(node, node->NodeHeight, false);
    ShiftTotalCount(node, 1, false);
    if (wasExpanded)
      AddShownAbove(node, -static_cast<int64_t>(oldShown));
    // Runs after the counts and links are settled, because it walks the shown nodes.
    RenumberVisibleIndex(renumberFrom);
  } else {
    node->TotalHeight = node->NodeHeight;
    node->TotalCount = 1;
  }
  --fUpdateCount;
  InvalidateCache();
  if (fUpdateCount == 0) {
    PackSelection();
    RestartValidation();
    const TPoint before = OffsetXY();
    UpdateScrollBars(true);
    if (OffsetXY() == before)
      InvalidateToBottom(node);
    else
      Invalidate();
  }
  ReportStructureChange(node == fRoot ? nullptr : node, crChildDeleted);
}

void TBaseVirtualTree::Clear() {
  // Read-only protects the content from callers, but not when the tree itself is being destroyed.
  if (ReadOnly() && !fDestroying)
    return;
  BeginUpdate();
  InterruptValidation();
  CancelEditNode();
  ClearSelection();
  // Cleared directly, so the deletion below triggers no focus change event and can free former
  // focus or anchor leaves by the short path.
  fFocusedNode = nullptr;
  fLastSelected = nullptr;
  fCurrentHotNode = nullptr;
  fLastChangedNode = nullptr;
  fRangeAnchor = nullptr;
  DeleteChildren(fRoot, true);
  fOffsetX = 0;
  fOffsetY = 0;
  fEffectiveOffsetX = 0;
  EndUpdate();
}

uint32_t TBaseVirtualTree::GetNodeLevel(PVirtualNode node) const {
  if (node == nullptr || node == fRoot)
    return 0;
  uint32_t level = 0;
  // The hidden root is not counted: top-level nodes have level 0 and their children level 1. Null
  // and the root give 0 as well.
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent)
    ++level;
  return level;
}

bool TBaseVirtualTree::HasAsParent(PVirtualNode node, PVirtualNode potentialParent) const {
  if (node == nullptr || potentialParent == nullptr || node == potentialParent)
    return false;
  // Looks at all ancestors, not just the direct parent, but stops before the root, which is
  // therefore not recognised as a parent.
  for (PVirtualNode run = node->Parent; run != nullptr && run != fRoot; run = run->Parent)
    if (run == potentialParent)
      return true;
  return false;
}

// Row to node through ExpandedTotalCount, level by level.
template <bool Init> PVirtualNode TBaseVirtualTree::FindRow(uint32_t globalRowIndex) {
  PVirtualNode result = nullptr;
  // Holds the row number of run whenever run is visible. If A is expanded with 2 shown nodes below
  // and B follows, row 2 fits in 0 + 2 and the search enters A's children, while row 3 does not:
  // the counter becomes 3 and B matches. 64 bits keep the sums from overflowing.
  uint64_t counter = 0;
  PVirtualNode run = fRoot->FirstChild;
  while (run != nullptr) {
    // Initialising can alter the states and the children, so it has to come before visibility and
    // ExpandedTotalCount are read.
    if constexpr (Init) {
      if (!run->States.Contains(vsInitialized))
        InitializeNode(run);
    }
    if (!run->States.Contains(vsVisible)) {
      run = run->NextSibling;
      continue;
    }
    result = run;
    if (counter == globalRowIndex)
      break;
    const uint64_t shownBelow = run->States.Contains(vsExpanded) ? run->ExpandedTotalCount : 0;
    if (globalRowIndex <= counter + shownBelow) {
      ++counter;
      run = run->FirstChild;
    } else {
      counter += shownBelow + 1;
      run = run->NextSibling;
    }
  }
  // Null if no top-level node is visible. With an index past the last row the search does not
  // descend and ends with the last visible top-level node.
  return result;
}

// The template body is known only here; this instantiation lets other source files link against
// the variant that does not initialise nodes.
template PVirtualNode TBaseVirtualTree::FindRow<false>(uint32_t globalRowIndex);

PVirtualNode TBaseVirtualTree::GetNode(uint32_t globalRowIndex) {
  return FindRow<true>(globalRowIndex);
}

// ---------------------------------------------------------------------------------------------
// Update batching and change notification

void TBaseVirtualTree::BeginUpdate() {
  // Fired before the counter rises, so only the outermost call reports usBegin and nested ones
  // report usUpdate.
  if (!fDestroying)
    FireUpdating(fUpdateCount == 0 ? usBegin : usUpdate);
  ++fUpdateCount;
  ChangeTreeStates({tsUpdating}, {});
}

void TBaseVirtualTree::EndUpdate() {
  // A surplus call leaves the counter at 0 instead of making it negative.
  if (fUpdateCount > 0)
    --fUpdateCount;
  if (fDestroying)
    return;
  // Only the call that closes the outermost update does the postponed work; tsUpdating shows that
  // BeginUpdate opened it.
  if (fUpdateCount == 0 && fStates.Contains(tsUpdating)) {
    if (fStates.Contains(tsUpdateHiddenChildrenNeeded)) {
      RefreshAllHiddenChildrenFlags();
      ChangeTreeStates({}, {tsUpdateHiddenChildrenNeeded});
    }
    ChangeTreeStates({}, {tsUpdating});
    PackSelection();
    InvalidateCache();
    RestartValidation();
    UpdateScrollBars(false);
    // If a hold is still active, the change stays pending and is delivered when the last hold
    // ends.
    if (fStates.Contains(tsStructureChangePending) && fDeliveryHold == 0)
      FireStructureChange(fLastStructureChangeNode, fLastStructureChangeReason);
    if (fStates.Contains(tsChangePending))
      FireChange(fLastChangedNode);
    if (fOptions->AutoOptions().Contains(toAutoSort))
      SortTree(fHeader->SortColumn(), fHeader->SortDirection(), true);
    Invalidate();
  }
  FireUpdating(fUpdateCount == 0 ? usEnd : usUpdate);
}

void TBaseVirtualTree::ChangeTreeStates(TVirtualTreeStates enter, TVirtualTreeStates leave) {
  // The handler is called only when a state really changes, and before the change, so it still
  // sees the old states.
  if (OnStateChange && (!(enter - fStates).Empty() || !(leave & fStates).Empty()))
    OnStateChange(this, enter, leave);
  fStates.Include(enter);
  // Removal comes second, so a state named in both sets ends up cleared.
  fStates.Exclude(leave);
}

void TBaseVirtualTree::RecordPendingChange(bool structureChange, PVirtualNode node,
                                           TChangeReason reason) {
  if (structureChange) {
    ChangeTreeStates({tsStructureChangePending}, {});
    // Only the latest node is kept. crChildAdded followed by crNodeAdded gives crAccumulated,
    // which further reasons no longer change.
    fLastStructureChangeNode = node;
    // Equal reasons stay that reason; different ones accumulate.
    if (fLastStructureChangeReason == crIgnore)
      fLastStructureChangeReason = reason;
    else if (reason != crIgnore && reason != fLastStructureChangeReason)
      fLastStructureChangeReason = crAccumulated;
  } else {
    ChangeTreeStates({tsChangePending}, {});
    fLastChangedNode = node;
  }
}

void TBaseVirtualTree::ReportStructureChange(PVirtualNode node, TChangeReason reason) {
  RecordPendingChange(true, node, reason);
  FlushStructureChange();
}

void TBaseVirtualTree::FlushStructureChange() {
  // Delivery needs no open update, no active hold and something pending. Whichever of these ends
  // last triggers it, through EndUpdate or the hold's destructor.
  if (fUpdateCount == 0 && fDeliveryHold == 0 && fStates.Contains(tsStructureChangePending))
    FireStructureChange(fLastStructureChangeNode, fLastStructureChangeReason);
}

void TBaseVirtualTree::ReportChange(PVirtualNode node) {
  RecordPendingChange(false, node, crIgnore);
  if (fUpdateCount == 0)
    FireChange(node);
}

void TBaseVirtualTree::FireStructureChange(PVirtualNode node, TChangeReason reason) {
  // Cleared first so that a handler that changes the tree starts a new pending change.
  ChangeTreeStates({}, {tsStructureChangePending});
  // The node and reason were passed by value, so resetting the fields here does not affect the
  // values sent below.
  fLastStructureChangeNode = nullptr;
  fLastStructureChangeReason = crIgnore;
  if (OnStructureChange)
    OnStructureChange(this, node, reason);
  TStructureChangedMessage message(node, reason);
  SendMessage(this, message);
}

void TBaseVirtualTree::FireChange(PVirtualNode node) {
  if (OnChange)
    OnChange(this, node);
  ChangeTreeStates({}, {tsChangePending});
  fLastChangedNode = nullptr;
}

void TBaseVirtualTree::FireUpdating(TVTUpdateState state) {
  if (OnUpdating)
    OnUpdating(this, state);
}

void TBaseVirtualTree::InterruptValidation() {
  ChangeTreeStates({tsStopValidation}, {tsUseCache});
}

void TBaseVirtualTree::RestartValidation() {
  InterruptValidation();
  // Beyond interrupting the validation, this makes it begin again from the start, as a changed
  // structure requires.
  fStartIndex = 0;
}

void TBaseVirtualTree::InvalidateCache() {
  ChangeTreeStates({tsValidationNeeded}, {tsUseCache});
}

// ---------------------------------------------------------------------------------------------
// Messages and invalidation

void TBaseVirtualTree::SendMessage(TVTObject* sender, TMessageBase& message) {
  // Repaint requests leave the tree only through this event, so without a handler they have no
  // effect.
  if (OnSendMessage)
    OnSendMessage(sender, message);
}

void TBaseVirtualTree::Invalidate() {
  TInvalidateTreeMessage message;
  SendMessage(this, message);
}

void TBaseVirtualTree::InvalidateRect(const TRect& rect) {
  TInvalidateTreeNodeRectMessage message(rect);
  SendMessage(this, message);
}

void TBaseVirtualTree::InvalidateNode(PVirtualNode node) {
  // Single repaints are skipped during an update, since EndUpdate invalidates everything.
  if (fUpdateCount > 0 || node == nullptr || node == fRoot)
    return;
  InvalidateRect(GetDisplayRect(node, kNoColumn, false));
}

void TBaseVirtualTree::InvalidateToBottom(PVirtualNode node) {
  if (fUpdateCount > 0)
    return;
  if (node == nullptr || node == fRoot) {
    Invalidate();
    return;
  }
  if (!node->States.Contains(vsInitialized) || !GetFullyVisible(node))
    return;
  // The rectangle covers only the node's own row. In the children-above case the top moves up by
  // the height of the subtree: with a total of 80 and a node height of 20, by 60.
  TRect r = GetDisplayRect(node, kNoColumn, false);
  // With children above, an expanded node's subtree starts above it.
  if (ChildrenAbove(true) && node->States.Contains(vsExpanded))
    r.Top -= static_cast<int>(node->TotalHeight - node->NodeHeight);
  // A node starting below the window needs no repaint. Otherwise the area reaches the bottom edge,
  // since the rows underneath may have moved too.
  if (r.Top < fClientHeight) {
    r.Bottom = fClientHeight;
    InvalidateRect(r);
  }
}

void TBaseVirtualTree::InvalidateColumn(TColumnIndex column) {
  if (fUpdateCount > 0 || !fHeader->Columns().IsValidColumn(column))
    return;
  int left = 0;
  int right = 0;
  fHeader->Columns().GetColumnBounds(column, left, right);
  InvalidateRect(TRect(left, 0, right, fClientHeight));
}

void TBaseVirtualTree::InvalidateChildren(PVirtualNode node, bool recursive) {
  // Null stands for all top-level nodes. Given a node, the method also repaints that node itself.
  if (node == nullptr) {
    for (PVirtualNode run = GetFirstChild(nullptr); run != nullptr; run = GetNextSibling(run)) {
      InvalidateNode(run);
      if (recursive)
        InvalidateChildren(run, true);
    }
    return;
  }
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  // Announced children are created first, so a recursive call can build the whole subtree.
  if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
    InitializeChildren(node);
  InvalidateNode(node);
  for (PVirtualNode run = node->FirstChild; run != nullptr; run = run->NextSibling) {
    InvalidateNode(run);
    if (recursive)
      InvalidateChildren(run, true);
  }
}

void TBaseVirtualTree::SetClientSize(int width, int height) {
  // Only stores the size; scroll bars and repainting are left to the caller. The height limits the
  // areas in InvalidateToBottom and InvalidateColumn.
  fClientWidth = width;
  fClientHeight = height;
}
