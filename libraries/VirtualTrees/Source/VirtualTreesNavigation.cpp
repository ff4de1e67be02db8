// Walking the nodes, expand and collapse, visibility, node heights, geometry and sorting.

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------------------------
// Traversal

bool TBaseVirtualTree::ShownNoInit(PVirtualNode node) const {
  // Reads the flags as they stand, so asking never initialises a node.
  return GetFullyVisible(node);
}

// With children above their parent, a walk asked to consider it shows a node's subtree before
// the node.
bool TBaseVirtualTree::ChildrenAbove(bool considerChildrenAbove) const {
  // Both are needed: a caller that passes false gets parent-first order whatever the option says.
  return considerChildrenAbove && fOptions->PaintOptions().Contains(toChildrenAbove);
}

namespace {

// Looks only at the child's own vsVisible flag, not at whether the parent is expanded or shown.
// Callers have to settle that first. Null means no child is visible.
PVirtualNode FirstVisibleChildOf(PVirtualNode node) {
  PVirtualNode run = node->FirstChild;
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = run->NextSibling;
  return run;
}

PVirtualNode PreviousVisibleSiblingOf(PVirtualNode node) {
  PVirtualNode run = node->PrevSibling;
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = run->PrevSibling;
  return run;
}

PVirtualNode NextVisibleSiblingOf(PVirtualNode node) {
  PVirtualNode run = node->NextSibling;
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = run->NextSibling;
  return run;
}

// The first shown node of a shown node's subtree when children come first.
PVirtualNode DeepestFirstShown(PVirtualNode node) {
  // Stops at a node that is collapsed or whose children are all hidden. If A is expanded and holds
  // B, and B is expanded and holds only hidden nodes, the answer for A is B.
  while (node->States.Contains(vsExpanded)) {
    PVirtualNode child = FirstVisibleChildOf(node);
    if (child == nullptr)
      break;
    node = child;
  }
  return node;
}

} // namespace

// Looks at links only, so collapsed and hidden nodes count. With children first, the start is the
// deepest node along the chain of first children, and that need not be a top-level node.
PVirtualNode TBaseVirtualTree::GetFirstNoInit(bool considerChildrenAbove) const {
  PVirtualNode result = fRoot->FirstChild;
  if (ChildrenAbove(considerChildrenAbove))
    while (result != nullptr && result->FirstChild != nullptr)
      result = result->FirstChild;
  return result;
}

PVirtualNode TBaseVirtualTree::GetFirst(bool considerChildrenAbove) {
  if (ChildrenAbove(considerChildrenAbove)) {
    PVirtualNode result = GetFirstChild(nullptr);
    // GetFirstChild creates children as it goes, so this initialises the whole chain of first
    // children down to a leaf.
    for (PVirtualNode child = result; child != nullptr; child = GetFirstChild(child))
      result = child;
    return result;
  }
  // vsHasChildren with a ChildCount of 0 means that children are announced but not created yet.
  // The initialising walks test this pair before they follow a child link; without it a subtree
  // not yet loaded would look empty.
  if (fRoot->ChildCount == 0 && fRoot->States.Contains(vsHasChildren))
    InitializeChildren(fRoot);
  PVirtualNode result = GetFirstNoInit(considerChildrenAbove);
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

// Null stands for the root. The node is initialised before its vsHasChildren flag is read, since
// initialising can change the flags, and the child returned is initialised as well.
PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode node) {
  if (node == nullptr)
    node = fRoot;
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
    InitializeChildren(node);
  PVirtualNode result = node->FirstChild;
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode node) {
  if (node == nullptr)
    node = fRoot;
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
    InitializeChildren(node);
  PVirtualNode result = node->LastChild;
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

// Does not create children: a node whose children are only announced gives its LastChild as it
// stands.
PVirtualNode TBaseVirtualTree::GetLastChildNoInit(PVirtualNode node) const {
  if (node == nullptr)
    node = fRoot;
  return node->States.Contains(vsHasChildren) ? node->LastChild : nullptr;
}

PVirtualNode TBaseVirtualTree::GetLastNoInit(PVirtualNode node, bool considerChildrenAbove) const {
  // With children above, a subtree ends with its own top node.
  if (ChildrenAbove(considerChildrenAbove))
    return node == nullptr || node == fRoot ? fRoot->LastChild : node;
  PVirtualNode run = node == nullptr ? fRoot : node;
  while (run->LastChild != nullptr)
    run = run->LastChild;
  // The root is internal and must not reach callers, so an empty tree gives null.
  return run == fRoot ? nullptr : run;
}

PVirtualNode TBaseVirtualTree::GetLast(PVirtualNode node, bool considerChildrenAbove) {
  if (ChildrenAbove(considerChildrenAbove))
    return node == nullptr || node == fRoot ? GetLastChild(nullptr) : node;
  PVirtualNode run = node == nullptr ? fRoot : node;
  // Each level is initialised and filled before its LastChild is read, because the last node may
  // not exist until then. The descent ends at the first node that has no children after that.
  for (;;) {
    if (!run->States.Contains(vsInitialized))
      InitializeNode(run);
    if (run->States.Contains(vsHasChildren) && run->ChildCount == 0)
      InitializeChildren(run);
    if (run->LastChild == nullptr)
      break;
    run = run->LastChild;
  }
  return run == fRoot ? nullptr : run;
}

// Steps through all existing nodes, hidden and collapsed ones included. Parent first gives A, B, C
// for a node A with children B and C; children first gives B, C, A.
PVirtualNode TBaseVirtualTree::GetNextNoInit(PVirtualNode node, bool considerChildrenAbove) const {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove)) {
    // With children first, the subtree of Node is already done when Node is reached, so after the
    // last sibling only the parent is left.
    if (node->NextSibling == nullptr)
      return node->Parent == fRoot ? nullptr : node->Parent;
    // The sibling itself comes after its subtree, so the walk enters at the deepest first child.
    PVirtualNode result = node->NextSibling;
    while (result->FirstChild != nullptr)
      result = result->FirstChild;
    return result;
  }
  if (node->FirstChild != nullptr)
    return node->FirstChild;
  return NextAfterSubtree(node);
}

PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode node, bool considerChildrenAbove) {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove)) {
    // The same order as in GetNextNoInit, but made from the initialising calls, so children not
    // created yet are part of the walk.
    PVirtualNode result = GetNextSibling(node);
    if (result == nullptr)
      return node->Parent == fRoot ? nullptr : node->Parent;
    for (PVirtualNode child = GetFirstChild(result); child != nullptr; child = GetFirstChild(child))
      result = child;
    return result;
  }
  // Must come before the step: GetNextNoInit sees only linked children and would pass over a
  // subtree that is merely announced.
  if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
    InitializeChildren(node);
  PVirtualNode result = GetNextNoInit(node, considerChildrenAbove);
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

PVirtualNode TBaseVirtualTree::GetPreviousNoInit(PVirtualNode node,
                                                 bool considerChildrenAbove) const {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove)) {
    // The reverse of the children-first order: a node is preceded by its last child, and a leaf by
    // the nearest previous sibling found on its own level or on that of an ancestor.
    if (node->LastChild != nullptr)
      return node->LastChild;
    for (PVirtualNode run = node; run != fRoot; run = run->Parent)
      if (run->PrevSibling != nullptr)
        return run->PrevSibling;
    return nullptr;
  }
  if (node->PrevSibling == nullptr)
    return node->Parent == fRoot ? nullptr : node->Parent;
  // In parent-first order the node before a sibling is the last and deepest one in the previous
  // sibling's subtree.
  PVirtualNode run = node->PrevSibling;
  while (run->LastChild != nullptr)
    run = run->LastChild;
  return run;
}

PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode node, bool considerChildrenAbove) {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove)) {
    PVirtualNode result = GetLastChild(node);
    // Without a child to step to, the search climbs and takes the first previous sibling it meets.
    // It ends before the root, which has no siblings to ask for.
    for (PVirtualNode run = node; result == nullptr && run != fRoot; run = run->Parent)
      result = GetPreviousSibling(run);
    return result;
  }
  PVirtualNode result = nullptr;
  if (node->PrevSibling == nullptr) {
    result = node->Parent == fRoot ? nullptr : node->Parent;
  } else {
    result = node->PrevSibling;
    // Children are created level by level on the way down; the last node of the previous sibling's
    // subtree may come into being only here.
    for (;;) {
      if (!result->States.Contains(vsInitialized))
        InitializeNode(result);
      if (result->States.Contains(vsHasChildren) && result->ChildCount == 0)
        InitializeChildren(result);
      if (result->LastChild == nullptr)
        break;
      result = result->LastChild;
    }
  }
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode node) {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  PVirtualNode result = node->NextSibling;
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode node) {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  PVirtualNode result = node->PrevSibling;
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

// Null and the root are rejected here, whereas GetNextSibling answers null for a null node. Each
// sibling is initialised before its vsVisible flag is read, because initialising can hide it.
PVirtualNode TBaseVirtualTree::GetNextVisibleSibling(PVirtualNode node) {
  check(node != nullptr && node != fRoot, "Invalid parameter.");
  PVirtualNode run = node->NextSibling;
  while (run != nullptr) {
    if (!run->States.Contains(vsInitialized))
      InitializeNode(run);
    if (run->States.Contains(vsVisible))
      break;
    run = run->NextSibling;
  }
  return run;
}

// Tests the siblings' own flags only, so the result can still be off display under a collapsed
// parent.
PVirtualNode TBaseVirtualTree::GetPreviousVisibleSiblingNoInit(PVirtualNode node) const {
  check(node != nullptr && node != fRoot, "Invalid parameter.");
  PVirtualNode run = node->PrevSibling;
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = run->PrevSibling;
  return run;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisibleSibling(PVirtualNode node) {
  check(node != nullptr && node != fRoot, "Invalid parameter.");
  PVirtualNode run = node->PrevSibling;
  while (run != nullptr) {
    if (!run->States.Contains(vsInitialized))
      InitializeNode(run);
    if (run->States.Contains(vsVisible))
      break;
    run = run->PrevSibling;
  }
  return run;
}

// Does not ask whether Node is expanded: a visible child of a collapsed node is returned too,
// unlike in GetLastVisibleChild.
PVirtualNode TBaseVirtualTree::GetFirstVisibleChild(PVirtualNode node) {
  if (node == nullptr)
    node = fRoot;
  PVirtualNode run = GetFirstChild(node);
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = GetNextSibling(run);
  return run;
}

PVirtualNode TBaseVirtualTree::GetLastVisibleChildNoInit(PVirtualNode node) const {
  if (node == nullptr)
    node = fRoot;
  // Children of a collapsed or hidden node are not shown, so the answer is null. The root has no
  // such state to meet and is exempt.
  if (node != fRoot && !(node->States.Contains(vsExpanded) && GetFullyVisible(node)))
    return nullptr;
  PVirtualNode run = node->LastChild;
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = run->PrevSibling;
  return run;
}

PVirtualNode TBaseVirtualTree::GetLastVisibleChild(PVirtualNode node) {
  if (node == nullptr)
    node = fRoot;
  if (node != fRoot && !(node->States.Contains(vsExpanded) && GetFullyVisible(node)))
    return nullptr;
  PVirtualNode run = GetLastChild(node);
  while (run != nullptr && !run->States.Contains(vsVisible))
    run = GetPreviousSibling(run);
  return run;
}

// Gives the root when no ancestor further down is fully visible. Callers must test for that, as
// GetNextVisibleNoInit does.
PVirtualNode TBaseVirtualTree::GetVisibleParent(PVirtualNode node) const {
  check(node != nullptr, "Node must not be nil.");
  AssertNotRoot(node);
  PVirtualNode run = node->Parent;
  while (run != fRoot && !GetFullyVisible(run))
    run = run->Parent;
  return run;
}

// Next shown node in display order; a node that is not shown continues from its nearest shown
// ancestor.
PVirtualNode TBaseVirtualTree::GetNextVisibleNoInit(PVirtualNode node,
                                                    bool considerChildrenAbove) const {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove)) {
    if (!GetFullyVisible(node)) {
      // From a node that is not shown, the children-first walk goes through every node in order
      // until one is fully visible.
      PVirtualNode run = GetNextNoInit(node, true);
      while (run != nullptr && !GetFullyVisible(run))
        run = GetNextNoInit(run, true);
      return run;
    }
    PVirtualNode sibling = NextVisibleSiblingOf(node);
    if (sibling != nullptr)
      return DeepestFirstShown(sibling);
    // No shown sibling is left, so the parent is next. It needs no test: Node is fully visible,
    // hence so are its ancestors.
    return node->Parent == fRoot ? nullptr : node->Parent;
  }
  PVirtualNode run = node;
  if (!GetFullyVisible(run)) {
    run = GetVisibleParent(run);
    // Nothing above the node is shown, so the walk restarts at the first shown node of the tree.
    if (run == fRoot)
      return GetFirstVisibleNoInit(nullptr, false);
  }
  if (run->States.Contains(vsExpanded))
    for (PVirtualNode child = run->FirstChild; child != nullptr; child = child->NextSibling)
      if (child->States.Contains(vsVisible))
        return child;
  // Climbs until some level has a later visible sibling. Run is fully visible here, so its
  // ancestors are expanded and a sibling's own flag is enough.
  for (; run != fRoot; run = run->Parent)
    for (PVirtualNode sibling = run->NextSibling; sibling != nullptr;
         sibling = sibling->NextSibling)
      if (sibling->States.Contains(vsVisible))
        return sibling;
  return nullptr;
}

PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode node, bool considerChildrenAbove) {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  // Initialise what the walk may step into, then walk without initialising.
  if (GetFullyVisible(node) && node->States.Contains(vsExpanded) &&
      node->States.Contains(vsHasChildren) && node->ChildCount == 0)
    InitializeChildren(node);
  PVirtualNode result = GetNextVisibleNoInit(node, considerChildrenAbove);
  // Initialising a node can hide it, so a fresh result is tested again and the walk goes on from
  // it if it is no longer shown. A node that was initialised before is taken as it is.
  while (result != nullptr && !result->States.Contains(vsInitialized)) {
    InitializeNode(result);
    if (GetFullyVisible(result))
      break;
    result = GetNextVisibleNoInit(result, considerChildrenAbove);
  }
  return result;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisibleNoInit(PVirtualNode node,
                                                        bool considerChildrenAbove) const {
  AssertNotRoot(node);
  if (node == nullptr)
    return nullptr;
  const bool childrenAbove = ChildrenAbove(considerChildrenAbove);
  // Starting from a node off display, the walk passes hidden nodes one at a time until it meets a
  // shown one.
  if (!GetFullyVisible(node)) {
    PVirtualNode run = GetPreviousNoInit(node, childrenAbove);
    while (run != nullptr && !GetFullyVisible(run))
      run = GetPreviousNoInit(run, childrenAbove);
    return run;
  }
  if (childrenAbove) {
    if (node->States.Contains(vsExpanded)) {
      PVirtualNode child = GetLastVisibleChildNoInit(node);
      if (child != nullptr)
        return child;
    }
    // Node has no shown child, so what precedes it is the nearest visible sibling before it or
    // before one of its ancestors.
    for (PVirtualNode run = node; run != fRoot; run = run->Parent) {
      PVirtualNode sibling = PreviousVisibleSiblingOf(run);
      if (sibling != nullptr)
        return sibling;
    }
    return nullptr;
  }
  PVirtualNode sibling = node->PrevSibling;
  while (sibling != nullptr && !sibling->States.Contains(vsVisible))
    sibling = sibling->PrevSibling;
  if (sibling == nullptr)
    return node->Parent == fRoot ? nullptr : node->Parent;
  // Goes down through the last shown children. GetLastVisibleChildNoInit gives null for a
  // collapsed node, which ends the descent on the row directly above.
  for (;;) {
    PVirtualNode child = GetLastVisibleChildNoInit(sibling);
    if (child == nullptr)
      return sibling;
    sibling = child;
  }
}

PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode node, bool considerChildrenAbove) {
  PVirtualNode result = GetPreviousVisibleNoInit(node, considerChildrenAbove);
  if (result != nullptr && !result->States.Contains(vsInitialized))
    InitializeNode(result);
  return result;
}

PVirtualNode TBaseVirtualTree::GetFirstVisibleNoInit(PVirtualNode node,
                                                     bool considerChildrenAbove) const {
  PVirtualNode start = node == nullptr ? fRoot : node;
  if (start->FirstChild == nullptr)
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove)) {
    // Node's children can be on display only if Node is expanded and shown itself. For the root
    // there is nothing to test.
    if (start != fRoot && !(start->States.Contains(vsExpanded) && GetFullyVisible(start)))
      return nullptr;
    PVirtualNode child = FirstVisibleChildOf(start);
    return child == nullptr ? nullptr : DeepestFirstShown(child);
  }
  // The first shown node inside Start's subtree.
  for (PVirtualNode run = start->FirstChild; run != nullptr;) {
    // A parent-first search that also enters collapsed branches; the full test here is what
    // rejects their nodes.
    if (GetFullyVisible(run))
      return run;
    PVirtualNode next = run->FirstChild != nullptr ? run->FirstChild : nullptr;
    if (next == nullptr) {
      // With no child to enter, climb to the nearest level that has a next sibling. Stopping at
      // Start keeps the search inside its subtree.
      for (PVirtualNode up = run; up != start; up = up->Parent)
        if (up->NextSibling != nullptr) {
          next = up->NextSibling;
          break;
        }
    }
    run = next;
  }
  return nullptr;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible(PVirtualNode node, bool considerChildrenAbove) {
  PVirtualNode start = node == nullptr ? fRoot : node;
  if (start->States.Contains(vsHasChildren) && start->ChildCount == 0)
    InitializeChildren(start);
  PVirtualNode result = GetFirstVisibleNoInit(node, considerChildrenAbove);
  if (result != nullptr && !result->States.Contains(vsInitialized)) {
    InitializeNode(result);
    // The node found may turn out hidden once it is initialised, in which case the search
    // continues behind it.
    if (!GetFullyVisible(result))
      result = GetNextVisible(result, considerChildrenAbove);
  }
  return result;
}

PVirtualNode TBaseVirtualTree::GetLastVisibleNoInit(PVirtualNode node,
                                                    bool considerChildrenAbove) const {
  PVirtualNode run = node == nullptr ? fRoot : node;
  if (run != fRoot && !GetFullyVisible(run))
    return nullptr;
  // With children first, a subtree ends with its own top node, so a shown Node is itself the
  // answer.
  if (ChildrenAbove(considerChildrenAbove))
    return run == fRoot ? GetLastVisibleChildNoInit(fRoot) : run;
  // Follows the last shown child from level to level. When no child of the root is shown, Run
  // stays at the root and null is returned.
  for (;;) {
    PVirtualNode child = GetLastVisibleChildNoInit(run);
    if (child == nullptr)
      break;
    run = child;
  }
  return run == fRoot ? nullptr : run;
}

PVirtualNode TBaseVirtualTree::GetLastVisible(PVirtualNode node, bool considerChildrenAbove) {
  PVirtualNode run = node == nullptr ? fRoot : node;
  if (run != fRoot && !GetFullyVisible(run))
    return nullptr;
  if (ChildrenAbove(considerChildrenAbove))
    return run == fRoot ? GetLastVisibleChild(fRoot) : run;
  for (;;) {
    PVirtualNode child = GetLastVisibleChild(run);
    if (child == nullptr)
      break;
    run = child;
  }
  return run == fRoot ? nullptr : run;
}

// ---------------------------------------------------------------------------------------------
// Expand and collapse

bool TBaseVirtualTree::AskExpanding(PVirtualNode node) {
  // Without a handler the expansion is allowed; a handler refuses it by clearing the variable.
  bool allowed = true;
  if (OnExpanding)
    OnExpanding(this, node, allowed);
  return allowed;
}

bool TBaseVirtualTree::AskCollapsing(PVirtualNode node) {
  bool allowed = true;
  if (OnCollapsing)
    OnCollapsing(this, node, allowed);
  return allowed;
}

void TBaseVirtualTree::FireExpanded(PVirtualNode node) {
  if (OnExpanded)
    OnExpanded(this, node);
  // The event handler runs before the message goes out. The message lives on the stack and must
  // not be kept by its receiver. Expanding and collapsing send the same type, so the receiver
  // reads the node's state to tell them apart.
  TToggleMessage message(node);
  SendMessage(this, message);
}

void TBaseVirtualTree::FireCollapsed(PVirtualNode node) {
  if (OnCollapsed)
    OnCollapsed(this, node);
  TToggleMessage message(node);
  SendMessage(this, message);
}

// The one place where expanding and collapsing is carried out. It asks the event handler, updates
// heights and shown-row counts up to the ancestors, reports the change, renumbers rows and then
// adjusts scrolling. A refusal, or a node that turns out to have no children, leaves it as it was.
void TBaseVirtualTree::ToggleNode(PVirtualNode node) {
  check(node != nullptr, "Node must not be nil.");
  // vsToggling blocks a second toggle of the same node from inside its own event handlers;
  // vsDeleting keeps a node that is going away untouched.
  if (node == fRoot || node->States.Contains(vsDeleting) || node->States.Contains(vsToggling))
    return;
  // A handler may toggle another node meanwhile. Only the outermost call clears tsToggling at the
  // end, so the flag holds for the whole nest.
  const bool wasToggling = fStates.Contains(tsToggling);
  const uint32_t heightBefore = node->TotalHeight;
  ChangeTreeStates({tsToggling}, {});
  node->States.Include(vsToggling);
  bool toggled = false;
  if (!node->States.Contains(vsExpanded)) {
    if (AskExpanding(node)) {
      if (!node->States.Contains(vsInitialized))
        InitializeNode(node);
      if (node->States.Contains(vsHasChildren) && node->ChildCount == 0)
        InitializeChildren(node);
      // ChildCount is read after the initialisation above, which may have created no child.
      // vsExpanded is tested again because initialising the node can have set it.
      if (node->ChildCount > 0 && !node->States.Contains(vsExpanded)) {
        int64_t heights = 0;
        uint32_t shown = 0;
        for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling)
          if (child->States.Contains(vsVisible)) {
            heights += child->TotalHeight;
            // A visible child brings its own row and those open beneath it. Two visible children,
            // one with 3 rows open below, add (1 + 3) + (1 + 0) = 5.
            shown += 1 + child->ExpandedTotalCount;
          }
        node->States.Include(vsExpanded);
        ShiftTotalHeight(node, heights, true);
        node->ExpandedTotalCount = shown;
        AddShownAbove(node, shown);
        FireExpanded(node);
        RenumberVisibleIndex(node);
        toggled = true;
      }
    }
  } else if (AskCollapsing(node)) {
    // Here the new total is passed with false, while other callers pass a difference with true: a
    // collapsed node is as high as its own row.
    ShiftTotalHeight(node, node->NodeHeight, false);
    // Has to be read before it is cleared below, since the ancestors lose exactly this many rows.
    const uint32_t shown = node->ExpandedTotalCount;
    node->States.Exclude(vsExpanded);
    node->ExpandedTotalCount = 0;
    AddShownAbove(node, -static_cast<int64_t>(shown));
    FireCollapsed(node);
    // Rows above and including the node keep their numbers, so the renumbering starts behind its
    // subtree.
    RenumberVisibleIndex(NextAfterSubtree(node));
    toggled = true;
    if (fOptions->AutoOptions().Contains(toAutoFreeOnCollapse) && node->ChildCount > 0) {
      DeleteChildren(node, false);
      // Keeps the node marked as having children although none exist now, so the next expand goes
      // through InitializeChildren.
      node->States.Include(vsHasChildren);
    }
  }
  if (toggled) {
    InvalidateCache();
    RestartValidation();
    if (node->ChildCount == 0)
      InvalidateNode(node);
    // The scroll range must be current before the offsets are moved below, because ClampOffset
    // limits them to it. With the old range a freshly expanded subtree could not be scrolled into
    // view.
    UpdateScrollBars(true);
    // Children shown above the node push it down: the offset follows so that it stays put.
    if (ChildrenAbove(true) && fUpdateCount == 0 && GetFullyVisible(node))
      SetOffsetY(fOffsetY - static_cast<int>(static_cast<int64_t>(node->TotalHeight) -
                                             static_cast<int64_t>(heightBefore)));
    if (node->States.Contains(vsExpanded) &&
        fOptions->AutoOptions().Contains(toAutoScrollOnExpand) && fUpdateCount == 0)
      AutoScrollOnExpand(node);
    Invalidate();
  }
  node->States.Exclude(vsToggling);
  // Leaves the flag alone in a nested call; the outer toggle is still running.
  if (!wasToggling)
    ChangeTreeStates({}, {tsToggling});
}

// Brings the expanded children into view when they do not fit below the node: the subtree's
// bottom moves up to the client's bottom, but never so far that the node leaves the top.
void TBaseVirtualTree::AutoScrollOnExpand(PVirtualNode node) {
  if (!GetFullyVisible(node))
    return;
  // NodeTop is in content coordinates; adding the offset, which is 0 or negative, gives the place
  // in the client area.
  const int64_t top = static_cast<int64_t>(NodeTop(node)) + fOffsetY;
  const int64_t bottom = top + node->TotalHeight;
  if (top < 0 || bottom <= fClientHeight)
    return;
  // With a client height of 200 and the node at 150, a subtree 120 high ends at 270, so the shift
  // is min(70, 150) = 70. One 500 high ends at 650, and min(450, 150) = 150 puts the node at the
  // top.
  const int64_t shift = std::min(bottom - fClientHeight, top);
  if (shift > 0)
    SetOffsetY(static_cast<int>(fOffsetY - shift));
}

bool TBaseVirtualTree::GetExpanded(PVirtualNode node) const {
  return node != nullptr && node->States.Contains(vsExpanded);
}

// Toggles only if the state differs. The node can still keep its old state afterwards, as
// ToggleNode may be refused or find no children.
void TBaseVirtualTree::SetExpanded(PVirtualNode node, bool value) {
  if (node == nullptr || node == fRoot)
    return;
  if (value != node->States.Contains(vsExpanded))
    ToggleNode(node);
}

// Visits the subtree with the initialising GetNext, so expanding everything also creates every
// node in it. Null or the root means the whole tree.
void TBaseVirtualTree::FullExpand(PVirtualNode node) {
  if (fRoot->TotalCount < 2)
    return;
  PVirtualNode run = node == nullptr || node == fRoot ? GetFirst() : node;
  // The first node past the subtree, fixed before the loop because the subtree itself grows while
  // it is walked.
  PVirtualNode stop = node == nullptr || node == fRoot ? nullptr : NextAfterSubtree(node);
  PVirtualNode renumberFrom = run;
  ChangeTreeStates({tsExpanding}, {});
  BeginUpdate();
  // Every toggle would otherwise renumber the rows behind it. NodeTop and GetNodeAt see this flag
  // and do not rely on row numbers while it is set.
  fDeferRenumbering = true;
  try {
    while (run != nullptr && run != stop) {
      if (!run->States.Contains(vsInitialized))
        InitializeNode(run);
      if (!run->States.Contains(vsExpanded))
        ToggleNode(run);
      run = GetNext(run);
    }
  } catch (...) {
    // Row numbers are stale after a partial run, so the whole tree is renumbered before the update
    // ends and the exception goes on.
    fDeferRenumbering = false;
    RenumberVisibleIndex(fRoot);
    EndUpdate();
    ChangeTreeStates({}, {tsExpanding});
    throw;
  }
  // Cleared before the renumbering and before EndUpdate, so that both work with row numbers in use
  // again.
  fDeferRenumbering = false;
  RenumberVisibleIndex(renumberFrom);
  EndUpdate();
  ChangeTreeStates({}, {tsExpanding});
}

void TBaseVirtualTree::FullCollapse(PVirtualNode node) {
  if (fRoot->TotalCount < 2)
    return;
  if (node == fRoot)
    node = nullptr;
  ChangeTreeStates({tsCollapsing}, {});
  BeginUpdate();
  fDeferRenumbering = true;
  try {
    // Runs backwards from the last shown node, so inner nodes are collapsed before the ones that
    // contain them. Node itself is left for the end.
    PVirtualNode run = GetLastVisibleNoInit(node, false);
    while (run != nullptr && run != node) {
      // Fetched before the toggle, which changes the tree around Run and may delete its children.
      PVirtualNode previous = GetPreviousNoInit(run);
      if (run->States.Contains(vsHasChildren) && run->States.Contains(vsExpanded))
        ToggleNode(run);
      run = previous;
    }
    if (node != nullptr && node->States.Contains(vsHasChildren) &&
        node->States.Contains(vsExpanded))
      ToggleNode(node);
  } catch (...) {
    fDeferRenumbering = false;
    RenumberVisibleIndex(fRoot);
    EndUpdate();
    ChangeTreeStates({}, {tsCollapsing});
    throw;
  }
  fDeferRenumbering = false;
  // The nodes that changed lie in Node's subtree, so rows above it keep their numbers.
  RenumberVisibleIndex(node == nullptr ? fRoot : node);
  EndUpdate();
  ChangeTreeStates({}, {tsCollapsing});
}

// ---------------------------------------------------------------------------------------------
// Visibility

bool TBaseVirtualTree::GetVisible(PVirtualNode node) {
  if (node == nullptr)
    node = fRoot;
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  return node->States.Contains(vsVisible);
}

// Covers the ancestors and not the node itself: a hidden node in an open branch still gives true.
bool TBaseVirtualTree::GetVisiblePath(PVirtualNode node) const {
  check(node != nullptr && node != fRoot, "Invalid parameters.");
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent)
    if (!run->States.Contains(vsExpanded) || !run->States.Contains(vsVisible))
      return false;
  return true;
}

// Whether the node really occupies a row. The cost grows with its depth, as each ancestor is
// checked; the root counts as shown.
bool TBaseVirtualTree::GetFullyVisible(PVirtualNode node) const {
  check(node != nullptr, "Invalid parameter.");
  if (node == fRoot)
    return true;
  if (!node->States.Contains(vsVisible))
    return false;
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent)
    if (!run->States.Contains(vsExpanded) || !run->States.Contains(vsVisible))
      return false;
  return true;
}

// Passing false does nothing; the path is opened but never closed here.
void TBaseVirtualTree::SetVisiblePath(PVirtualNode node, bool value) {
  check(node != nullptr && node != fRoot, "Invalid parameter.");
  if (!value)
    return;
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent)
    if (!run->States.Contains(vsExpanded))
      ToggleNode(run);
}

void TBaseVirtualTree::SetFullyVisible(PVirtualNode node, bool value) {
  check(node != nullptr && node != fRoot, "Invalid parameter.");
  if (!value)
    return;
  SetVisible(node, true);
  // Each ancestor needs both flags for the node to be shown, so both are put right on every level.
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent) {
    if (!run->States.Contains(vsExpanded))
      ToggleNode(run);
    if (!run->States.Contains(vsVisible))
      SetVisible(run, true);
  }
}

void TBaseVirtualTree::SetVisible(PVirtualNode node, bool value) {
  check(node != nullptr && node != fRoot, "Invalid parameter.");
  if (value == node->States.Contains(vsVisible))
    return;
  InterruptValidation();
  const uint32_t visibleBefore = VisibleCount();
  PVirtualNode parent = node->Parent;
  const bool underExpanded = parent->States.Contains(vsExpanded);
  // Hiding or showing a node moves its open descendants along with it: with an ExpandedTotalCount
  // of 4, 5 rows come or go.
  const int64_t rows = 1 + static_cast<int64_t>(node->ExpandedTotalCount);
  if (value) {
    node->States.Include(vsVisible);
    // Under a collapsed parent the node adds neither height nor rows now. ToggleNode counts it
    // from its flag when the parent is expanded.
    if (underExpanded) {
      ShiftTotalHeight(parent, node->TotalHeight, true);
      AddShownBelow(parent, rows);
      RenumberVisibleIndex(node);
    }
    parent->States.Exclude(vsAllChildrenHidden);
  } else {
    // Found while the node still has vsVisible, since GetFullyVisible would answer false once the
    // flag is gone. Null is passed on when no rows on display move.
    PVirtualNode renumberFrom =
        underExpanded && GetFullyVisible(node) ? NextAfterSubtree(node) : nullptr;
    if (underExpanded) {
      ShiftTotalHeight(parent, -static_cast<int64_t>(node->TotalHeight), true);
      AddShownBelow(parent, -rows);
    }
    node->States.Exclude(vsVisible);
    RenumberVisibleIndex(renumberFrom);
    if (parent != fRoot) {
      // Finding out whether all children are hidden is put off during an update and only noted in
      // the tree's state.
      if (fUpdateCount == 0)
        RefreshHiddenChildrenFlag(parent);
      else
        ChangeTreeStates({tsUpdateHiddenChildrenNeeded}, {});
    }
  }
  InvalidateCache();
  // Under a closed branch the number of shown rows stays the same, so there is nothing to scroll
  // or repaint.
  if (VisibleCount() != visibleBefore && fUpdateCount == 0) {
    RestartValidation();
    UpdateScrollBars(true);
    Invalidate();
  }
}

// ---------------------------------------------------------------------------------------------
// Node heights

uint32_t TBaseVirtualTree::GetNodeHeight(PVirtualNode node) {
  if (node == nullptr || node == fRoot)
    return 0;
  // With variable heights the node is initialised before its height is read, so the caller gets
  // the value that holds afterwards.
  if (fOptions->MiscOptions().Contains(toVariableNodeHeight) &&
      !node->States.Contains(vsInitialized))
    InitializeNode(node);
  return node->NodeHeight;
}

void TBaseVirtualTree::SetNodeHeight(PVirtualNode node, uint32_t value) {
  if (node == nullptr || node == fRoot || value == node->NodeHeight || ReadOnly())
    return;
  // Node heights are stored in 16 bits, so larger requests end at 65535.
  const auto height = static_cast<uint16_t>(std::min<uint32_t>(value, UINT16_MAX));
  // fNonDefaultHeights counts nodes whose height differs from the default. Leaving the old height
  // and entering the new one are booked separately: from 18 to 30 with a default of 18 adds one,
  // from 30 to 40 takes one off and adds it again. At 0, NodeTop and GetNodeAt can calculate
  // instead of walking.
  if (node->NodeHeight != fDefaultNodeHeight)
    --fNonDefaultHeights;
  if (height != fDefaultNodeHeight)
    ++fNonDefaultHeights;
  // Signed and 64 bits wide, because a node that gets smaller gives a negative difference.
  const int64_t difference = static_cast<int64_t>(height) - node->NodeHeight;
  node->NodeHeight = height;
  ShiftTotalHeight(node, difference, true);
}

void TBaseVirtualTree::SetDefaultNodeHeight(uint32_t value) {
  // A height of 0 would make GetNodeAt divide by zero, so it is replaced by 18.
  if (value == 0)
    value = 18;
  value = std::min<uint32_t>(value, UINT16_MAX);
  if (value == fDefaultNodeHeight)
    return;
  ChangeTreeStates({tsNeedScale}, {});
  const int64_t difference = static_cast<int64_t>(value) - fDefaultNodeHeight;
  // The root carries a row height of its own inside its total. Both move by the same amount, so
  // their difference, the height of the content, is unchanged.
  fRoot->TotalHeight = static_cast<uint32_t>(fRoot->TotalHeight + difference);
  fRoot->NodeHeight = static_cast<uint16_t>(fRoot->NodeHeight + difference);
  fDefaultNodeHeight = value;
  // Existing nodes keep their heights, so the default-height count is taken again.
  fNonDefaultHeights = 0;
  for (PVirtualNode run = GetFirstNoInit(); run != nullptr; run = GetNextNoInit(run))
    if (run->NodeHeight != fDefaultNodeHeight)
      ++fNonDefaultHeights;
  InvalidateCache();
  if (fUpdateCount == 0) {
    RestartValidation();
    UpdateScrollBars(true);
    ScrollIntoView(fFocusedNode, fOptions->SelectionOptions().Contains(toCenterScrollIntoView),
                   true);
    TUpdateRowHeigthMessage message;
    SendMessage(this, message);
  }
}

void TBaseVirtualTree::SetIndent(uint32_t value) {
  if (value == fIndent)
    return;
  fIndent = value;
  if (fUpdateCount == 0) {
    UpdateScrollBars(true);
    Invalidate();
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry

// Top of a shown node in content coordinates: the heights of all shown nodes before it.
int TBaseVirtualTree::NodeTop(PVirtualNode node) {
  // Rows of equal height allow a plain product: row 7 at height 18 starts at 126. This needs three
  // things: no node of another height, row numbers that are up to date and parents shown before
  // children.
  if (fNonDefaultHeights == 0 && !fDeferRenumbering && !ChildrenAbove(true))
    return static_cast<int>(node->VisibleIndex * fDefaultNodeHeight);
  int64_t top = 0;
  // Otherwise the heights of all shown nodes above are added up, which costs time in proportion to
  // their number.
  for (PVirtualNode run = GetPreviousVisibleNoInit(node, true); run != nullptr;
       run = GetPreviousVisibleNoInit(run, true))
    top += run->NodeHeight;
  return static_cast<int>(top);
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int x, int y) {
  int nodeTop = 0;
  return GetNodeAt(x, y, true, nodeTop);
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int, int y, bool relative, int& nodeTop) {
  if (y < 0)
    y = 0;
  // Turns client into content coordinates: with an offset of -100, y = 30 is at 130.
  int64_t position = relative ? static_cast<int64_t>(y) - fOffsetY : y;
  PVirtualNode result = nullptr;
  int64_t top = 0;
  if (fNonDefaultHeights == 0 && !fDeferRenumbering && !ChildrenAbove(true)) {
    // Position 130 with rows of 18 is row 7, whose top is 126. Back in client coordinates nodeTop
    // becomes 26.
    const int64_t row = position / fDefaultNodeHeight;
    if (row < VisibleCount()) {
      result = FindRow<false>(static_cast<uint32_t>(row));
      top = row * fDefaultNodeHeight;
    }
  } else {
    result = GetFirstVisibleNoInit(nullptr, true);
    // Top is the upper edge of Result throughout. A position exactly on a lower edge belongs to
    // the next row.
    while (result != nullptr && position >= top + result->NodeHeight) {
      top += result->NodeHeight;
      result = GetNextVisibleNoInit(result, true);
    }
  }
  // Below the last row there is no node, and the top reported is that of the content's start.
  if (result == nullptr)
    top = 0;
  nodeTop = static_cast<int>(relative ? top + fOffsetY : top);
  return result;
}

TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode node, TColumnIndex column, bool textOnly,
                                       bool unclipped, bool) {
  check(node != nullptr, "Node must not be nil.");
  AssertNotRoot(node);
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  // A node without a row has no place on display, so the rectangle is empty. Callers must expect
  // that.
  if (!GetFullyVisible(node))
    return TRect();
  const int top = NodeTop(node) + fOffsetY;
  TRect r;
  r.Top = top;
  r.Bottom = top + node->NodeHeight;
  TVirtualTreeColumns& columns = fHeader->Columns();
  const bool useColumn = column >= 0 && columns.IsValidColumn(column);
  if (!useColumn) {
    r.Left = -fEffectiveOffsetX;
    // Without a valid column the row spans the content, or the client area if that is wider.
    r.Right = r.Left + std::max(static_cast<int>(fRangeX), fClientWidth);
  } else {
    int left = 0;
    int right = 0;
    columns.GetColumnBounds(column, left, right);
    r.Left = left;
    r.Right = right - 1;
  }
  if (textOnly) {
    // The text starts behind the margin and, in the main column, behind the indentation. At level
    // 2 with an indent of 18 and toShowRoot that is the margin plus 36 plus 18.
    int offset = fMargin;
    if (!useColumn || column == fHeader->MainColumn()) {
      offset += static_cast<int>(fIndent * GetNodeLevel(node));
      if (fOptions->PaintOptions().Contains(toShowRoot))
        offset += static_cast<int>(fIndent);
    }
    const bool rightToLeft = useColumn && columns.Items(column).BiDiMode() != bdLeftToRight;
    if (rightToLeft)
      r.Right -= offset;
    else
      r.Left += offset;
    const int width = MeasureNodeWidth(node, column);
    const TAlignment alignment = useColumn ? columns.Items(column).Alignment() : taLeftJustify;
    // The rectangle is narrowed to the text as aligned in the cell. Text too wide keeps the cell's
    // bounds unless Unclipped asks for its full width.
    if (unclipped || width < r.Right - r.Left) {
      switch (alignment) {
      case taRightJustify:
        r.Left = r.Right - width;
        break;
      case taCenter:
        // A text 40 wide in a cell from 0 to 100 gets left 30 and right 70.
        r.Left = r.Left + (r.Right - r.Left - width) / 2;
        r.Right = r.Left + width;
        break;
      case taLeftJustify:
        r.Right = r.Left + width;
        break;
      }
    }
  }
  return r;
}

void TBaseVirtualTree::GetHitTestInfoAt(int x, int y, bool relative, THitInfo& hitInfo) {
  hitInfo = THitInfo();
  TVirtualTreeColumns& columns = fHeader->Columns();
  if (relative) {
    // Fixed columns do not scroll, so a point over them keeps its x; further right the scroll
    // offset is added to get content coordinates.
    if (x >= columns.GetVisibleFixedWidth())
      x += fEffectiveOffsetX;
    y -= fOffsetY;
  }
  if (x > static_cast<int>(fRangeX))
    hitInfo.HitPositions.Include(hiToRight);
  else if (x < 0)
    hitInfo.HitPositions.Include(hiToLeft);
  if (y > static_cast<int>(fRangeY))
    hitInfo.HitPositions.Include(hiBelow);
  else if (y < 0)
    hitInfo.HitPositions.Include(hiAbove);
  // Outside the content there is no node to look for, and only the side on which the point lies is
  // reported.
  if (!hitInfo.HitPositions.Empty())
    return;
  int nodeTop = 0;
  hitInfo.HitNode = GetNodeAt(x, y, false, nodeTop);
  if (hitInfo.HitNode == nullptr) {
    hitInfo.HitPositions.Include(hiNowhere);
    return;
  }
  PVirtualNode node = hitInfo.HitNode;
  int columnLeft = 0;
  int columnRight = static_cast<int>(std::max<uint32_t>(fRangeX, fClientWidth));
  TAlignment alignment = taLeftJustify;
  bool leftToRight = true;
  if (columns.Count() > 0) {
    // Stays in place if no visible column contains x. The function then ends after the search with
    // the node set but without hiOnItem.
    hitInfo.HitColumn = kInvalidColumn;
    for (TColumnIndex index : columns.PositionToIndex()) {
      const TVirtualTreeColumn& column = columns.Items(index);
      if (!column.Options().Contains(coVisible))
        continue;
      // Content coordinates: the stored left edges, not the scrolled ones.
      const int left = column.Left() + (column.Options().Contains(coFixed) ? 0 : fEffectiveOffsetX);
      if (x >= left && x < left + column.Width()) {
        hitInfo.HitColumn = index;
        columnLeft = left;
        columnRight = left + column.Width();
        break;
      }
    }
    // Empty cells to the right lend their width to the hit cell, up to the first one that has
    // content, so text running over them can still be hit.
    if (hitInfo.HitColumn >= 0 && fOptions->AutoOptions().Contains(toAutoSpanColumns)) {
      TColumnIndex next = columns.GetNextVisibleColumn(hitInfo.HitColumn);
      while (next >= 0 && IsCellEmpty(node, next)) {
        columnRight += columns.Items(next).Width();
        next = columns.GetNextVisibleColumn(next);
      }
    }
    if (hitInfo.HitColumn >= 0) {
      alignment = columns.Items(hitInfo.HitColumn).Alignment();
      leftToRight = columns.Items(hitInfo.HitColumn).BiDiMode() == bdLeftToRight;
    }
  }
  if (hitInfo.HitColumn < kNoColumn)
    return;
  hitInfo.HitPositions.Include(hiOnItem);
  if (fOptions->MiscOptions().Contains(toNodeHeightResize)) {
    // Grips along the row's edges: for a row of 18 pixels at top 0, y 0 and 1 are the upper one
    // and y 15 to 17 the lower one.
    if (y <= nodeTop + 1)
      hitInfo.HitPositions.Include(hiUpperSplitter);
    else if (y >= nodeTop + node->NodeHeight - 3)
      hitInfo.HitPositions.Include(hiLowerSplitter);
  }
  if (leftToRight)
    ClassifyRowPosition(hitInfo, x - columnLeft, columnRight - columnLeft, alignment);
}

// Divides a cell, from left to right, into indentation, button, margin and text. X and Right are
// measured from the cell's left edge, not from that of the content.
void TBaseVirtualTree::ClassifyRowPosition(THitInfo& hitInfo, int x, int right,
                                           TAlignment alignment) {
  PVirtualNode node = hitInfo.HitNode;
  const bool mainColumn = hitInfo.HitColumn == fHeader->MainColumn() || hitInfo.HitColumn < 0;
  int indent = 0;
  if (mainColumn) {
    if (fOptions->PaintOptions().Contains(toFixedIndent))
      indent = static_cast<int>(fIndent);
    else
      indent = static_cast<int>(
          fIndent * (GetNodeLevel(node) + (fOptions->PaintOptions().Contains(toShowRoot) ? 1 : 0)));
  }
  // The button takes the last indent step before the content. At level 1 with toShowRoot and an
  // indent of 18, the indentation is 36 wide: x 18 to 35 is the button if the node has children,
  // and 0 to 17 is indentation.
  if (x < indent) {
    if (fOptions->PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
        x >= indent - static_cast<int>(fIndent))
      hitInfo.HitPositions.Include(hiOnItemButton);
    else
      hitInfo.HitPositions.Include(hiOnItemIndent);
    return;
  }
  if (!mainColumn && fOptions->MiscOptions().Contains(toReportMode))
    return;
  int position = indent;
  // The margin belongs to the check box in the main column, if the node has one, and to the state
  // icon in the others.
  if (x < position + fMargin) {
    if (mainColumn) {
      if (node->CheckType != ctNone)
        hitInfo.HitPositions.Include(hiOnItemCheckbox);
    } else {
      hitInfo.HitPositions.Include(hiOnStateIcon);
    }
    return;
  }
  position += fMargin;
  const int width = MeasureNodeWidth(node, hitInfo.HitColumn);
  const int space = right - position;
  // Text that fills the space leaves nothing beside it, whatever the alignment.
  if (width >= space) {
    hitInfo.HitPositions.Include(hiOnItemLabel);
    return;
  }
  switch (alignment) {
  case taLeftJustify:
    hitInfo.HitPositions.Include(x < position + width ? hiOnItemLabel : hiOnItemRight);
    break;
  case taRightJustify:
    hitInfo.HitPositions.Include(x < right - width ? hiOnItemLeft : hiOnItemLabel);
    break;
  case taCenter: {
    // With 100 pixels of space and text 40 wide, the label starts 30 pixels after the margin.
    const int textLeft = position + (space - width) / 2;
    if (x < textLeft)
      hitInfo.HitPositions.Include(hiOnItemLeft);
    else if (x < textLeft + width)
      hitInfo.HitPositions.Include(hiOnItemLabel);
    else
      hitInfo.HitPositions.Include(hiOnItemRight);
    break;
  }
  }
}

namespace {

// An offset is 0 or negative and shows no space past the content's end.
int ClampOffset(int64_t value, int client, uint32_t range) {
  // For a client of 200 and a range of 500 the limit is -300, so -400 becomes -300 and 50 becomes
  // 0. If the range is only 100, the limit is +100, and taking the minimum with 0 last still gives
  // 0.
  const int64_t low = static_cast<int64_t>(client) - range;
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(value, low), 0));
}

} // namespace

bool TBaseVirtualTree::ApplyScrollOffsets(int x, int y) {
  const int newX = ClampOffset(x, fClientWidth, fRangeX);
  const int newY = ClampOffset(y, fClientHeight, fRangeY);
  const bool changed = newX != fOffsetX || newY != fOffsetY;
  fOffsetX = newX;
  fOffsetY = newY;
  // The same scroll distance with a positive sign, used for content coordinates. It must follow
  // each change of fOffsetX.
  fEffectiveOffsetX = -fOffsetX;
  return changed;
}

void TBaseVirtualTree::SetOffsetX(int value) {
  if (value != fOffsetX)
    ApplyScrollOffsets(value, fOffsetY);
}

void TBaseVirtualTree::SetOffsetY(int value) {
  if (value != fOffsetY)
    ApplyScrollOffsets(fOffsetX, value);
}

void TBaseVirtualTree::SetOffsetXY(TPoint value) {
  if (!(value == OffsetXY()))
    ApplyScrollOffsets(value.X, value.Y);
}

void TBaseVirtualTree::UpdateVerticalScrollBar(bool) {
  // Together with the subtraction below this keeps the unsigned range from wrapping as long as the
  // root's own height is not above the default. With a total of 72 and a root height of 18 the
  // range is 54 plus the bottom space.
  fRoot->TotalHeight = std::max(fRoot->TotalHeight, fDefaultNodeHeight);
  fRangeY = fRoot->TotalHeight - fRoot->NodeHeight + fBottomSpace;
  // The offset is clamped into the new range whatever scroll bars are shown, so that a shrunk
  // tree never stays scrolled past its end.
  if (fUpdateCount == 0)
    fOffsetY = ClampOffset(fOffsetY, fClientHeight, fRangeY);
}

void TBaseVirtualTree::UpdateHorizontalScrollBar(bool) {
  fRangeX = fHeader->UseColumns() ? static_cast<uint32_t>(fHeader->Columns().TotalWidth())
                                  : static_cast<uint32_t>(WidestRowExtent());
  // During an update the range is refreshed but the offset is left alone, so a tree that is short
  // for a moment does not lose its scroll position.
  if (fUpdateCount == 0) {
    fOffsetX = ClampOffset(fOffsetX, fClientWidth, fRangeX);
    fEffectiveOffsetX = -fOffsetX;
  }
}

void TBaseVirtualTree::UpdateScrollBars(bool doRepaint) {
  UpdateVerticalScrollBar(doRepaint);
  UpdateHorizontalScrollBar(doRepaint);
}

// Measures only the rows that are on screen, starting at the top one. The horizontal range of a
// tree without columns can therefore change with vertical scrolling.
int TBaseVirtualTree::WidestRowExtent() {
  int nodeTop = 0;
  PVirtualNode run = GetNodeAt(0, 0, true, nodeTop);
  const int showRoot = fOptions->PaintOptions().Contains(toShowRoot) ? 1 : 0;
  int widest = 0;
  // May be negative, as the top row can begin above the client area.
  int bottom = nodeTop;
  while (run != nullptr && bottom < fClientHeight) {
    const int extent =
        static_cast<int>(fIndent * (GetNodeLevel(run) + showRoot)) + MeasureNodeWidth(run, -1);
    widest = std::max(widest, extent);
    bottom += run->NodeHeight;
    run = GetNextVisibleNoInit(run, true);
  }
  return widest + fMargin;
}

bool TBaseVirtualTree::ScrollIntoView(PVirtualNode node, bool center, bool horizontally) {
  if (node == nullptr || node == fRoot)
    return false;
  // The node needs a row before it has a rectangle, so its ancestors are expanded first.
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent)
    if (!run->States.Contains(vsExpanded))
      ToggleNode(run);
  const TColumnIndex column =
      fHeader->Columns().IsValidColumn(fFocusedColumn) ? fFocusedColumn : kNoColumn;
  const TRect r = GetDisplayRect(node, column, !fOptions->MiscOptions().Contains(toGridExtensions));
  bool scrolled = false;
  // A node below the client area moves up until its bottom meets the lower edge: with a bottom at
  // 250, a height of 200 and an offset of -100, the new offset is -150. A node above it moves down
  // to the top edge. Centring aims at half the height instead.
  if (r.Top >= 0) {
    if (r.Bottom > fClientHeight || center)
      scrolled = ApplyScrollOffsets(fOffsetX, fOffsetY - r.Bottom +
                                                  (center ? fClientHeight / 2 : fClientHeight));
  } else {
    scrolled = ApplyScrollOffsets(fOffsetX, fOffsetY - r.Top + (center ? fClientHeight / 2 : 0));
  }
  // The horizontal call stands first in the expression; the other way round, a vertical scroll
  // would skip it.
  if (horizontally)
    scrolled = ScrollIntoView(fFocusedColumn, center) || scrolled;
  return scrolled;
}

bool TBaseVirtualTree::ScrollIntoView(TColumnIndex column, bool center) {
  TVirtualTreeColumns& columns = fHeader->Columns();
  if (!fHeader->UseColumns() || !columns.IsValidColumn(column))
    return false;
  const TVirtualTreeColumn& item = columns.Items(column);
  int left = 0;
  int right = 0;
  columns.GetColumnBounds(column, left, right);
  const int fixedWidth = columns.GetVisibleFixedWidth();
  int offset = fEffectiveOffsetX;
  if (!center) {
    // A right edge at 260 in a client 200 wide raises the offset by 60. A left edge hidden under
    // the fixed columns lowers it by the covered part.
    if (right > fClientWidth)
      offset += right - fClientWidth;
    else if (left < fixedWidth)
      offset -= fixedWidth - left;
  } else {
    offset = offset + left - fixedWidth / 2 - fClientWidth / 2 + item.Width() / 2;
  }
  if (offset == fEffectiveOffsetX)
    return false;
  // The offset was worked out as a positive distance, while stored offsets are 0 or negative,
  // hence the sign.
  return ApplyScrollOffsets(-offset, fOffsetY);
}

PVirtualNode TBaseVirtualTree::TopNode() {
  int nodeTop = 0;
  return GetNodeAt(0, 0, true, nodeTop);
}

void TBaseVirtualTree::SetTopNode(PVirtualNode node) {
  if (node == nullptr || node == fRoot)
    return;
  for (PVirtualNode run = node->Parent; run != fRoot; run = run->Parent)
    if (!run->States.Contains(vsExpanded))
      ToggleNode(run);
}

// ---------------------------------------------------------------------------------------------
// Order

int TBaseVirtualTree::CompareNodeOrder(PVirtualNode node1, PVirtualNode node2,
                                       bool considerChildrenAbove) const {
  // Negative if Node1 comes before Node2 in display order, 0 for the same node, positive
  // otherwise. Neither node needs to be shown.
  check(node1 != nullptr && node2 != nullptr, "Nodes must never be nil.");
  if (node1 == node2)
    return 0;
  const bool childrenAbove =
      considerChildrenAbove && fOptions->PaintOptions().Contains(toChildrenAbove);
  // A node and its own ancestor have no sibling level to be compared on, so they are settled
  // first: the ancestor leads unless children are shown above.
  if (HasAsParent(node1, node2))
    return childrenAbove ? -1 : 1;
  if (HasAsParent(node2, node1))
    return childrenAbove ? 1 : -1;
  uint32_t level1 = GetNodeLevel(node1);
  uint32_t level2 = GetNodeLevel(node2);
  PVirtualNode run1 = node1;
  PVirtualNode run2 = node2;
  // Brings both to the same level; from there they climb together until they are siblings, whose
  // Index decides. Under a common parent, indexes 1 and 4 give -3.
  for (; level1 > level2; --level1)
    run1 = run1->Parent;
  for (; level2 > level1; --level2)
    run2 = run2->Parent;
  while (run1->Parent != run2->Parent) {
    run1 = run1->Parent;
    run2 = run2->Parent;
  }
  return static_cast<int>(run1->Index) - static_cast<int>(run2->Index);
}

int TBaseVirtualTree::LevelDistance(PVirtualNode node1, PVirtualNode node2) const {
  check(node1 != nullptr && node2 != nullptr, "Both nodes must be Assigned.");
  return static_cast<int>(GetNodeLevel(node2)) - static_cast<int>(GetNodeLevel(node1));
}

// ---------------------------------------------------------------------------------------------
// Sorting

int TBaseVirtualTree::CompareByEvent(PVirtualNode node1, PVirtualNode node2, TColumnIndex column) {
  // Without a handler all nodes compare equal, and sorting keeps their order.
  int result = 0;
  if (OnCompareNodes)
    OnCompareNodes(this, node1, node2, column, result);
  return result;
}

// Top-down merge sort of Count nodes: the first half has Count / 2 nodes, and on equal keys
// the first half's node goes first (ascending takes the second half's node when the compare
// answers above 0, descending when below 0). Scratch has room for Count nodes.
void TBaseVirtualTree::MergeSort(PVirtualNode* items, PVirtualNode* scratch, size_t count,
                                 TColumnIndex column, TSortDirection direction) {
  // Five nodes are split into 2 and 3. Both halves use their own part of Scratch, so the recursive
  // calls do not disturb each other.
  if (count <= 1)
    return;
  const size_t half = count / 2;
  MergeSort(items, scratch, half, column, direction);
  MergeSort(items + half, scratch + half, count - half, column, direction);
  size_t left = 0;
  size_t right = half;
  size_t out = 0;
  while (left < half && right < count) {
    const int order = CompareByEvent(items[left], items[right], column);
    const bool takeRight = direction == sdAscending ? order > 0 : order < 0;
    scratch[out++] = takeRight ? items[right++] : items[left++];
  }
  // At most one of these two loops has work left, and what remains is already in order.
  while (left < half)
    scratch[out++] = items[left++];
  while (right < count)
    scratch[out++] = items[right++];
  std::copy(scratch, scratch + count, items);
}

void TBaseVirtualTree::Sort(PVirtualNode node, TColumnIndex column, TSortDirection direction,
                            bool doInit) {
  InterruptValidation();
  ChangeTreeStates({}, {tsEditPending});
  // An edit in progress has to end first. If it cannot, the sort is given up and the order stays
  // as it was.
  if (IsEditing() && !EndEditNode())
    return;
  if (node == nullptr)
    node = fRoot;
  if (!node->States.Contains(vsHasChildren))
    return;
  if (doInit && node->ChildCount == 0)
    InitializeChildren(node);
  else if (doInit)
    ValidateChildren(node, false);
  if (node->ChildCount > 1) {
    // Sorting works on an array of pointers; the sibling links are read before and rewritten
    // after, so they stay intact while the compare handler runs.
    TNodeArray items;
    items.reserve(node->ChildCount);
    for (PVirtualNode run = node->FirstChild; run != nullptr; run = run->NextSibling)
      items.push_back(run);
    TNodeArray scratch(items.size());
    MergeSort(items.data(), scratch.data(), items.size(), column, direction);
    PVirtualNode previous = nullptr;
    uint32_t index = 0;
    // Rebuilds the sibling chain from the array. Index must follow the new order, since
    // CompareNodeOrder relies on it, and clearing NextSibling first makes the last node end the
    // chain.
    for (PVirtualNode run : items) {
      run->PrevSibling = previous;
      run->NextSibling = nullptr;
      if (previous != nullptr)
        previous->NextSibling = run;
      run->Index = index++;
      previous = run;
    }
    PVirtualNode head = items.front();
    node->FirstChild = head;
    node->LastChild = previous;
    InvalidateCache();
    // Rows move with their nodes.
    if (node->States.Contains(vsExpanded))
      RenumberVisibleIndex(node == fRoot ? fRoot : node);
  }
  if (fUpdateCount == 0) {
    RestartValidation();
    Invalidate();
  }
}

void TBaseVirtualTree::SortChildrenRecursive(PVirtualNode node, TColumnIndex column,
                                             TSortDirection direction, bool doInit) {
  // The level is sorted before its children are visited, so the loop follows links that no longer
  // change here.
  Sort(node, column, direction, doInit);
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
    if (doInit && !child->States.Contains(vsInitialized))
      InitializeNode(child);
    // Without DoInit, nodes not initialised yet are passed over and their branches remain
    // unsorted.
    if (child->States.Contains(vsInitialized))
      SortChildrenRecursive(child, column, direction, doInit);
  }
}

void TBaseVirtualTree::SortTree(TColumnIndex column, TSortDirection direction, bool doInit) {
  // Keeps the many calls of Sort from each restarting validation and repainting; both are done
  // once at the end.
  ++fUpdateCount;
  if (column > kInvalidColumn) {
    // Saved instead of simply cleared later, because a caller may already be deferring the
    // renumbering.
    const bool deferred = fDeferRenumbering;
    fDeferRenumbering = true;
    try {
      SortChildrenRecursive(fRoot, column, direction, doInit);
    } catch (...) {
      // Puts flag, row numbers and update count back before passing the exception on. Leaving the
      // count raised would keep the tree from repainting.
      fDeferRenumbering = deferred;
      RenumberVisibleIndex(fRoot);
      --fUpdateCount;
      throw;
    }
    fDeferRenumbering = deferred;
    RenumberVisibleIndex(fRoot);
  }
  InvalidateCache();
  --fUpdateCount;
  // Inside an outer update nothing is repainted here.
  if (fUpdateCount == 0) {
    RestartValidation();
    Invalidate();
  }
}
