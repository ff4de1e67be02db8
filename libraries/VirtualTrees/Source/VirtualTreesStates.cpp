// Check states with tri-state propagation, the selection, the focus and the input that the
// tree grid forwards.

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <algorithm>
#include <cmath>
#include <functional>

// ---------------------------------------------------------------------------------------------
// Check states

namespace {

bool IsCheckBox(PVirtualNode node) {
  return node->CheckType == ctTriStateCheckBox || node->CheckType == ctCheckBox;
}

} // namespace

void TBaseVirtualTree::SetCheckState(PVirtualNode node, TCheckState value) {
  if (node == nullptr || node == fRoot || value == node->CheckState ||
      node->States.Contains(vsDisabled))
    return;
  if (AskChecking(node, value))
    ApplyCheckRequest(node, value);
}

bool TBaseVirtualTree::AskChecking(PVirtualNode node, TCheckState& newState) {
  if (ReadOnly())
    return false;
  bool allowed = true;
  if (OnChecking)
    OnChecking(this, node, newState, allowed);
  return allowed;
}

void TBaseVirtualTree::ApplyCheckRequest(PVirtualNode node, TCheckState newState) {
  if (ApplyCheckState(node, newState) && OnChecked)
    OnChecked(this, node);
}

bool TBaseVirtualTree::ApplyCheckState(PVirtualNode node, TCheckState value) {
  if (node->States.Contains(vsChecking))
    return false;
  node->States.Include(vsChecking);
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  if (fCheckPropagationCount == 0)
    ChangeTreeStates({tsCheckPropagation}, {});
  ++fCheckPropagationCount;
  const bool tracking = fOptions->AutoOptions().Contains(toAutoTristateTracking);
  bool result = true;
  try {
    TCheckState newState = value;
    if (node->CheckType == ctTriStateCheckBox && tracking &&
        (value == csUncheckedNormal || value == csCheckedNormal) &&
        node->States.Contains(vsHasChildren)) {
      if (node->ChildCount == 0)
        InitializeChildren(node);
      bool anyChecked = false;
      bool anyMixed = false;
      bool anyUnchecked = false;
      for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
        if (!IsCheckBox(child))
          continue;
        SetCheckState(child, value);
        switch (child->CheckState) {
        case csCheckedNormal:
          anyChecked = true;
          break;
        case csMixedNormal:
          anyMixed = true;
          break;
        case csUncheckedNormal:
          anyUnchecked = true;
          break;
        default:
          break;
        }
      }
      if (node->ChildCount > 0) {
        if (anyMixed)
          newState = csMixedNormal;
        else if (anyChecked)
          newState = anyUnchecked ? csMixedNormal : csCheckedNormal;
      }
    } else if (node->CheckType == ctRadioButton && value == csCheckedNormal) {
      // Radio siblings are unchecked directly: they are not asked and not told.
      for (PVirtualNode sibling = node->Parent->FirstChild; sibling != nullptr;
           sibling = sibling->NextSibling)
        if (sibling->CheckType == ctRadioButton)
          sibling->CheckState = csUncheckedNormal;
    }
    node->CheckState = newState;
    PVirtualNode parent = node->Parent;
    if (parent != fRoot && !parent->States.Contains(vsInitialized))
      InitializeNode(parent);
    if (tracking && IsCheckBox(node) && parent != fRoot && !parent->States.Contains(vsChecking) &&
        !parent->States.Contains(vsDisabled) && parent->CheckType == ctTriStateCheckBox)
      result = PropagateCheckToParent(node, newState);
  } catch (...) {
    node->States.Exclude(vsChecking);
    if (--fCheckPropagationCount == 0)
      ChangeTreeStates({}, {tsCheckPropagation});
    throw;
  }
  InvalidateNode(node);
  node->States.Exclude(vsChecking);
  if (--fCheckPropagationCount == 0)
    ChangeTreeStates({}, {tsCheckPropagation});
  return result;
}

bool TBaseVirtualTree::PropagateCheckToParent(PVirtualNode node, TCheckState newCheckState) {
  PVirtualNode parent = node->Parent;
  uint32_t count = 0;
  uint32_t checked = 0;
  bool mixed = false;
  for (PVirtualNode child = parent->FirstChild; child != nullptr; child = child->NextSibling) {
    if (!IsCheckBox(child))
      continue;
    const TCheckState state = child == node ? newCheckState : child->CheckState;
    ++count;
    if (state == csCheckedNormal || state == csCheckedPressed)
      ++checked;
    if (state == csMixedNormal)
      mixed = true;
  }
  TCheckState state = csCheckedNormal;
  if (checked == 0 && !mixed)
    state = csUncheckedNormal;
  else if (checked < count || mixed)
    state = csMixedNormal;
  if (!AskChecking(parent, state))
    return false;
  ApplyCheckRequest(parent, state);
  PVirtualNode grandParent = parent->Parent;
  if (grandParent != fRoot && !grandParent->States.Contains(vsInitialized))
    InitializeNode(grandParent);
  if (grandParent != fRoot && !grandParent->States.Contains(vsChecking) &&
      !grandParent->States.Contains(vsDisabled) && grandParent->CheckType == ctTriStateCheckBox)
    return PropagateCheckToParent(parent, parent->CheckState);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Selection

bool TBaseVirtualTree::LocateSelected(PVirtualNode p, size_t& index) const {
  const auto it = std::lower_bound(fSelection.begin(), fSelection.end(), p,
                                   [](const TSelectionEntry& entry, PVirtualNode node) {
                                     return std::less<PVirtualNode>()(entry.Node, node);
                                   });
  index = static_cast<size_t>(it - fSelection.begin());
  return it != fSelection.end() && it->Node == p;
}

bool TBaseVirtualTree::GetSelected(PVirtualNode node) const {
  return node != nullptr && node != fRoot && node->States.Contains(vsSelected);
}

bool TBaseVirtualTree::InternalAddToSelection(const TNodeArray& newItems, bool forceInsert) {
  TNodeArray accepted;
  accepted.reserve(newItems.size());
  if (forceInsert) {
    for (PVirtualNode node : newItems)
      if (!node->States.Contains(vsSelected))
        accepted.push_back(node);
  } else {
    const TVTSelectionOptions options = fOptions->SelectionOptions();
    if (!newItems.empty()) {
      if (options.Contains(toLevelSelectConstraint) && fLastSelectionLevel < 0)
        fLastSelectionLevel = static_cast<int>(GetNodeLevel(newItems.front()));
      if (options.Contains(toSiblingSelectConstraint) && fRangeAnchor == nullptr)
        fRangeAnchor = newItems.front();
    }
    for (PVirtualNode node : newItems) {
      if (node->States.Contains(vsSelected) || node->States.Contains(vsDisabled))
        continue;
      if (options.Contains(toLevelSelectConstraint) &&
          static_cast<int>(GetNodeLevel(node)) != fLastSelectionLevel)
        continue;
      if (options.Contains(toSiblingSelectConstraint) && fRangeAnchor != nullptr &&
          node->Parent != fRangeAnchor->Parent)
        continue;
      accepted.push_back(node);
    }
  }
  if (accepted.empty())
    return false;
  std::sort(accepted.begin(), accepted.end(), std::less<PVirtualNode>());
  accepted.erase(std::unique(accepted.begin(), accepted.end()), accepted.end());
  std::vector<TSelectionEntry> merged;
  merged.reserve(fSelection.size() + accepted.size());
  size_t i = 0;
  for (PVirtualNode node : accepted) {
    node->States.Include(vsSelected);
    while (i < fSelection.size() && std::less<PVirtualNode>()(fSelection[i].Node, node))
      merged.push_back(fSelection[i++]);
    // A new node may occupy the block of one removed during the update: the entry revives.
    if (i < fSelection.size() && fSelection[i].Node == node)
      ++i;
    merged.push_back({node, false});
  }
  merged.insert(merged.end(), fSelection.begin() + static_cast<std::ptrdiff_t>(i),
                fSelection.end());
  fSelection = std::move(merged);
  fSelectionCount = 0;
  for (const TSelectionEntry& entry : fSelection)
    if (!entry.Removed)
      ++fSelectionCount;
  return true;
}

void TBaseVirtualTree::AddSelectedNode(PVirtualNode node) {
  if (fSelectionLocked)
    return;
  check(node != nullptr, "Node must not be nil!");
  if (InternalAddToSelection({node}, false)) {
    InvalidateNode(node);
    ReportChange(node);
  }
}

void TBaseVirtualTree::AddSelectedNodes(const TNodeArray& newItems, bool forceInsert) {
  if (fSelectionLocked || !InternalAddToSelection(newItems, forceInsert))
    return;
  if (newItems.size() == 1) {
    InvalidateNode(newItems.front());
    ReportChange(newItems.front());
  } else {
    Invalidate();
    ReportChange(nullptr);
  }
}

void TBaseVirtualTree::RemoveSelectedNode(PVirtualNode node) {
  check(node != nullptr, "Node must not be nil!");
  if (!node->States.Contains(vsSelected))
    return;
  node->States.Exclude(vsSelected);
  size_t index = 0;
  if (LocateSelected(node, index) && !fSelection[index].Removed) {
    fSelection.erase(fSelection.begin() + static_cast<std::ptrdiff_t>(index));
    --fSelectionCount;
  }
  if (fSelectionCount == 0)
    ResetAnchor();
  ReportChange(node);
}

void TBaseVirtualTree::MarkDeselected(PVirtualNode node) {
  node->States.Exclude(vsSelected);
  size_t index = 0;
  if (LocateSelected(node, index) && !fSelection[index].Removed) {
    fSelection[index].Removed = true;
    --fSelectionCount;
  }
}

void TBaseVirtualTree::PackSelection() {
  std::erase_if(fSelection, [](const TSelectionEntry& entry) { return entry.Removed; });
}

void TBaseVirtualTree::DropSelection() {
  PackSelection();
  for (const TSelectionEntry& entry : fSelection)
    entry.Node->States.Exclude(vsSelected);
  fSelection.clear();
  fSelectionCount = 0;
  ResetAnchor();
  ChangeTreeStates({}, {tsClearPending});
}

void TBaseVirtualTree::ResetAnchor() {
  fRangeAnchor = fFocusedNode;
  fLastSelectionLevel = -1;
}

void TBaseVirtualTree::SetSelected(PVirtualNode node, bool value) {
  if (fSelectionLocked || node == nullptr || node == fRoot ||
      value == node->States.Contains(vsSelected))
    return;
  if (value) {
    if (fSelectionCount == 0)
      fRangeAnchor = node;
    else if (!fOptions->SelectionOptions().Contains(toMultiSelect))
      ClearSelection();
    AddSelectedNode(node);
    TVirtualTreeColumns& columns = fHeader->Columns();
    const TColumnIndex mainColumn = fHeader->MainColumn();
    if ((fFocusedColumn < 0 || !columns.IsValidColumn(fFocusedColumn) ||
         !columns.Items(fFocusedColumn).Options().Contains(coVisible)) &&
        mainColumn >= 0) {
      const TVTColumnOptions options = columns.Items(mainColumn).Options();
      if (options.Contains(coVisible) && options.Contains(coAllowFocus))
        fFocusedColumn = mainColumn;
      else
        fFocusedColumn = columns.GetFirstVisibleColumn(true);
    }
    if (fRangeAnchor == nullptr)
      fRangeAnchor = node;
  } else {
    if (!fSelectionLocked)
      RemoveSelectedNode(node);
    if (fSelectionCount == 0)
      ResetAnchor();
  }
  if (GetFullyVisible(node))
    InvalidateNode(node);
}

void TBaseVirtualTree::ClearSelection() {
  if (fSelectionLocked || fSelectionCount == 0 || fDestroying)
    return;
  if (fUpdateCount == 0 && VisibleCount() > 0) {
    uint32_t found = 0;
    int nodeTop = 0;
    for (PVirtualNode run = GetNodeAt(0, 0, true, nodeTop);
         run != nullptr && found < fSelectionCount && nodeTop < fClientHeight;
         run = GetNextVisibleNoInit(run, true)) {
      if (run->States.Contains(vsSelected)) {
        ++found;
        InvalidateNode(run);
      }
      nodeTop += run->NodeHeight;
    }
  }
  DropSelection();
  ReportChange(nullptr);
}

void TBaseVirtualTree::SelectAll(bool visibleOnly) {
  if (fSelectionLocked || !fOptions->SelectionOptions().Contains(toMultiSelect))
    return;
  TNodeArray scratch;
  if (visibleOnly) {
    for (PVirtualNode run = GetFirstVisible(); run != nullptr; run = GetNextVisible(run))
      if (!run->States.Contains(vsSelected))
        scratch.push_back(run);
  } else {
    for (PVirtualNode run = GetFirst(); run != nullptr; run = GetNext(run))
      if (!run->States.Contains(vsSelected))
        scratch.push_back(run);
  }
  AddSelectedNodes(scratch, false);
  Invalidate();
}

void TBaseVirtualTree::SelectRange(PVirtualNode startNode, PVirtualNode endNode, bool addOnly) {
  check(endNode != nullptr, "EndNode must not be nil!");
  if (fSelectionLocked)
    return;
  if (startNode == nullptr || startNode == fRoot)
    startNode = GetFirstVisibleNoInit(nullptr, true);
  else if (!GetFullyVisible(startNode)) {
    PVirtualNode previous = GetPreviousVisibleNoInit(startNode, true);
    startNode = previous != nullptr ? previous : GetFirstVisibleNoInit(nullptr, true);
  }
  if (startNode == nullptr)
    return;
  if (CompareNodeOrder(startNode, endNode, true) > 0)
    std::swap(startNode, endNode);
  if (!addOnly) {
    PVirtualNode anchor = fRangeAnchor;
    DropSelection();
    fRangeAnchor = anchor;
  }
  TNodeArray scratch;
  for (PVirtualNode run = startNode; run != nullptr; run = GetNextVisibleNoInit(run, true)) {
    scratch.push_back(run);
    if (run == endNode)
      break;
  }
  AddSelectedNodes(scratch, false);
}

void TBaseVirtualTree::InvertRange(PVirtualNode startNode, PVirtualNode endNode) {
  check(endNode != nullptr, "EndNode must not be nil!");
  if (fSelectionLocked)
    return;
  if (startNode == nullptr)
    startNode = GetFirstNoInit();
  if (startNode == nullptr)
    return;
  if (CompareNodeOrder(startNode, endNode, true) > 0)
    std::swap(startNode, endNode);
  PVirtualNode anchor = fRangeAnchor;
  auto farSide = [&](PVirtualNode node) { return anchor == nullptr || node != anchor; };
  TNodeArray scratch;
  for (PVirtualNode run = startNode; run != nullptr; run = GetNextVisibleNoInit(run, true)) {
    const bool isEnd = run == startNode || run == endNode;
    if (!isEnd || farSide(run)) {
      if (run->States.Contains(vsSelected))
        RemoveSelectedNode(run);
      else
        scratch.push_back(run);
    }
    if (run == endNode)
      break;
  }
  InternalAddToSelection(scratch, false);
  if (anchor != nullptr && !anchor->States.Contains(vsSelected))
    InternalAddToSelection({anchor}, false);
  fRangeAnchor = anchor;
}

PVirtualNode TBaseVirtualTree::GetFirstSelected(bool considerChildrenAbove) {
  return GetNextSelected(nullptr, considerChildrenAbove);
}

PVirtualNode TBaseVirtualTree::GetNextSelected(PVirtualNode node, bool considerChildrenAbove) {
  if (fSelectionCount == 0)
    return nullptr;
  PVirtualNode run = node == nullptr || node == fRoot ? GetFirstNoInit(considerChildrenAbove)
                                                      : GetNextNoInit(node, considerChildrenAbove);
  while (run != nullptr && !run->States.Contains(vsSelected))
    run = GetNextNoInit(run, considerChildrenAbove);
  if (run != nullptr && !run->States.Contains(vsInitialized))
    InitializeNode(run);
  return run;
}

TNodeArray TBaseVirtualTree::GetSortedSelection(bool resolve) {
  TNodeArray result;
  result.reserve(fSelectionCount);
  for (PVirtualNode run = GetFirstNoInit(); run != nullptr;) {
    if (run->States.Contains(vsSelected)) {
      result.push_back(run);
      if (resolve) {
        run = NextAfterSubtree(run);
        continue;
      }
    }
    run = GetNextNoInit(run);
  }
  return result;
}

void TBaseVirtualTree::DeleteSelectedNodes() {
  if (fSelectionCount == 0 || ReadOnly())
    return;
  BeginUpdate();
  try {
    const TNodeArray nodes = GetSortedSelection(true);
    for (size_t i = nodes.size(); i-- > 1;)
      DeleteNode(nodes[i], nodes[i - 1]->Parent != nodes[i]->Parent);
    DeleteNode(nodes.front(), true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Selection of a click for the shift state (the mouse handler's part).
void TBaseVirtualTree::HandleClickSelection(PVirtualNode node, TShiftState shift) {
  if (fSelectionLocked)
    return;
  const bool ctrl = (shift & ssCtrl) != 0;
  const bool shiftKey = (shift & ssShift) != 0;
  const bool multi = fOptions->SelectionOptions().Contains(toMultiSelect);
  if (ctrl && shiftKey && multi) {
    SelectRange(fRangeAnchor, node, true);
    Invalidate();
  } else if (ctrl && multi) {
    if (!fOptions->SelectionOptions().Contains(toSiblingSelectConstraint))
      fRangeAnchor = node;
    if (node->States.Contains(vsSelected))
      RemoveSelectedNode(node);
    else
      AddSelectedNode(node);
  } else if (shiftKey && multi) {
    SelectRange(fRangeAnchor != nullptr ? fRangeAnchor : GetFirstNoInit(), node, false);
    Invalidate();
  } else {
    if (!node->States.Contains(vsSelected)) {
      if (!multi || !ctrl)
        ClearSelection();
      AddSelectedNode(node);
    }
    fRangeAnchor = node;
  }
}

// ---------------------------------------------------------------------------------------------
// Focus

bool TBaseVirtualTree::AskFocusChange(PVirtualNode oldNode, PVirtualNode newNode,
                                      TColumnIndex oldColumn, TColumnIndex newColumn) {
  bool allowed = oldColumn == newColumn || fHeader->AllowFocus(newColumn);
  if (OnFocusChanging)
    OnFocusChanging(this, oldNode, newNode, oldColumn, newColumn, allowed);
  TFocusChangingMessage message(oldNode, newNode, oldColumn, newColumn);
  SendMessage(this, message);
  return allowed;
}

void TBaseVirtualTree::FireFocusChanged(PVirtualNode node, TColumnIndex column) {
  if (OnFocusChanged)
    OnFocusChanged(this, node, column);
  TFocusChangedMessage message(node, column);
  SendMessage(this, message);
}

void TBaseVirtualTree::MoveFocusTo(PVirtualNode node, bool ask) {
  if (IsEditing() && !EndEditNode())
    return;
  if (node == fRoot)
    node = nullptr;
  if (node != fFocusedNode) {
    bool allowed = true;
    if (ask)
      allowed = AskFocusChange(fFocusedNode, node, fFocusedColumn, fFocusedColumn);
    if (allowed) {
      PVirtualNode old = fFocusedNode;
      if (old != nullptr) {
        if (fOptions->AutoOptions().Contains(toAutoExpand) && node != nullptr &&
            old->Parent == node->Parent && old->States.Contains(vsExpanded))
          ToggleNode(old);
        else
          InvalidateNode(old);
      }
      fFocusedNode = node;
    }
  }
  if (fFocusedNode != nullptr) {
    if (fHeader->UseColumns() && !fHeader->Columns().IsValidColumn(fFocusedColumn))
      fFocusedColumn = fHeader->MainColumn();
    if (fOptions->AutoOptions().Contains(toAutoExpand) &&
        !fFocusedNode->States.Contains(vsExpanded))
      ToggleNode(fFocusedNode);
    InvalidateNode(fFocusedNode);
    if (fUpdateCount == 0) {
      const bool buttonDown =
          fStates.Intersects({tsLeftButtonDown, tsRightButtonDown, tsMiddleButtonDown});
      ScrollIntoView(fFocusedNode,
                     fOptions->SelectionOptions().Contains(toCenterScrollIntoView) && !buttonDown,
                     true);
    }
  }
  if (fSelectionCount == 0)
    ResetAnchor();
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode value) {
  PVirtualNode old = fFocusedNode;
  const bool differs = value != fFocusedNode;
  MoveFocusTo(value, true);
  if (differs && fFocusedNode != old)
    FireFocusChanged(fFocusedNode, fFocusedColumn);
}

void TBaseVirtualTree::SetFocusedColumn(TColumnIndex value) {
  if (value == fFocusedColumn || !AskFocusChange(fFocusedNode, fFocusedNode, fFocusedColumn, value))
    return;
  CancelEditNode();
  fFocusedColumn = value;
  if (fFocusedNode != nullptr && !fOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus) &&
      ScrollIntoView(fFocusedNode, fOptions->SelectionOptions().Contains(toCenterScrollIntoView),
                     true))
    InvalidateNode(fFocusedNode);
  FireFocusChanged(fFocusedNode, fFocusedColumn);
}

void TBaseVirtualTree::FocusCell(PVirtualNode node, TColumnIndex column) {
  if (!fHeader->AllowFocus(column))
    column = fFocusedColumn;
  const bool changed = node != fFocusedNode || column != fFocusedColumn;
  const TColumnIndex oldColumn = fFocusedColumn;
  fFocusedColumn = column;
  MoveFocusTo(node, true);
  if (fFocusedNode == node) {
    CancelEditNode();
    if (changed)
      FireFocusChanged(fFocusedNode, fFocusedColumn);
  } else {
    fFocusedColumn = oldColumn;
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void TBaseVirtualTree::KeyDown(TShiftState shift, uint16_t key, char16_t /*ch*/) {
  shift = TShiftState(shift & (ssShift | ssAlt | ssCtrl));
  if (!FilterKey(key, shift))
    return;
  const bool isNavigation = key == VK_BACK || key == VK_TAB || key == VK_PRIOR || key == VK_NEXT ||
                            key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT ||
                            key == VK_UP || key == VK_DOWN;
  if (!isNavigation) {
    if ((shift & ssCtrl) != 0 && (key == 65 || key == 97))
      SelectAll(true);
    return;
  }
  const TVTSelectionOptions selection = fOptions->SelectionOptions();
  const TVTMiscOptions misc = fOptions->MiscOptions();
  const bool ctrl = (shift & ssCtrl) != 0;
  const bool shiftKey = (shift & ssShift) != 0;
  const bool multi = selection.Contains(toMultiSelect);
  const bool rangeSelection = shiftKey && multi && !IsEditing();
  bool clearSelection = false;
  if (shift == 0)
    clearSelection = true;
  else if (misc.Contains(toGridExtensions))
    clearSelection = !shiftKey;
  else
    clearSelection = !multi || key == VK_BACK || key == VK_TAB;
  PVirtualNode lastFocused = fFocusedNode;
  if (lastFocused == nullptr && shift != 0)
    lastFocused = GetFirstVisible();
  if (fRangeAnchor == nullptr) {
    fRangeAnchor = GetFirstSelected();
    if (fRangeAnchor == nullptr)
      fRangeAnchor = GetFirst();
  }
  TVirtualTreeColumns& columns = fHeader->Columns();
  const bool useColumns = fHeader->UseColumns();
  PVirtualNode node = nullptr;

  switch (key) {
  case VK_BACK:
    if (fStates.Contains(tsIncrementalSearching))
      ChangeTreeStates({tsIncrementalSearchPending}, {});
    else if (fFocusedNode != nullptr && fFocusedNode->Parent != fRoot)
      SetFocusedNode(fFocusedNode->Parent);
    break;
  case VK_TAB:
    if (selection.Contains(toExtendedFocus) && useColumns && fFocusedNode != nullptr) {
      TColumnIndex column = fFocusedColumn;
      PVirtualNode target = fFocusedNode;
      for (;;) {
        column = shiftKey ? columns.GetPreviousVisibleColumn(column, true)
                          : columns.GetNextVisibleColumn(column, true);
        if (column < 0) {
          target = shiftKey ? GetPreviousVisible(target) : GetNextVisible(target);
          if (target == nullptr)
            break;
          column =
              shiftKey ? columns.GetLastVisibleColumn(true) : columns.GetFirstVisibleColumn(true);
          if (column < 0)
            break;
        }
        if (AskFocusChange(fFocusedNode, target, fFocusedColumn, column)) {
          FocusCell(target, column);
          break;
        }
      }
    }
    break;
  case VK_PRIOR:
  case VK_NEXT:
    if (ctrl) {
      SetOffsetY(fOffsetY + (key == VK_PRIOR ? fClientHeight : -fClientHeight));
    } else if (fFocusedNode == nullptr) {
      SetFocusedNode(key == VK_PRIOR ? GetFirstVisible() : GetLastVisible());
    } else {
      // The farthest shown node whose accumulated height stays within the client height.
      PVirtualNode target = fFocusedNode;
      int64_t height = 0;
      for (;;) {
        PVirtualNode next = key == VK_PRIOR ? GetPreviousVisible(target) : GetNextVisible(target);
        if (next == nullptr)
          break;
        height += key == VK_PRIOR ? target->NodeHeight : next->NodeHeight;
        if (height > fClientHeight)
          break;
        target = next;
      }
      SetFocusedNode(target);
    }
    break;
  case VK_HOME:
  case VK_END: {
    node = key == VK_HOME ? GetFirstVisible() : GetLastVisible();
    TColumnIndex column = fFocusedColumn;
    if (useColumns) {
      column =
          key == VK_HOME ? columns.GetFirstVisibleColumn(true) : columns.GetLastVisibleColumn(true);
      while (column >= 0 && !AskFocusChange(fFocusedNode, node, fFocusedColumn, column))
        column = key == VK_HOME ? columns.GetNextVisibleColumn(column, true)
                                : columns.GetPreviousVisibleColumn(column, true);
    }
    if (ctrl && !misc.Contains(toGridExtensions)) {
      if (node != nullptr)
        ScrollIntoView(node, selection.Contains(toCenterScrollIntoView),
                       !fOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus));
      if (key == VK_HOME)
        SetOffsetX(0);
    } else if (node != nullptr && (!misc.Contains(toGridExtensions) || ctrl)) {
      if (misc.Contains(toGridExtensions) && !selection.Contains(toFullRowSelect) && column >= 0)
        FocusCell(node, column);
      else
        SetFocusedNode(node);
    } else if (misc.Contains(toGridExtensions) && !selection.Contains(toFullRowSelect) &&
               column >= 0) {
      SetFocusedColumn(column);
    }
    break;
  }
  case VK_LEFT:
  case VK_RIGHT:
    if (ctrl) {
      const int step = columns.GetScrollWidth();
      SetOffsetX(fOffsetX + (key == VK_LEFT ? step : -step));
    } else if (selection.Contains(toExtendedFocus) && misc.Contains(toGridExtensions)) {
      const TColumnIndex column = key == VK_LEFT
                                      ? columns.GetPreviousVisibleColumn(fFocusedColumn, true)
                                      : columns.GetNextVisibleColumn(fFocusedColumn, true);
      if (column >= 0)
        SetFocusedColumn(column);
    } else if (fFocusedNode != nullptr) {
      if (key == VK_LEFT) {
        if (fFocusedNode->States.Contains(vsExpanded) && shift == 0)
          ToggleNode(fFocusedNode);
        else if (fFocusedNode->Parent != fRoot)
          SetFocusedNode(fFocusedNode->Parent);
      } else {
        if (!fFocusedNode->States.Contains(vsExpanded) &&
            fFocusedNode->States.Contains(vsHasChildren) && shift == 0)
          ToggleNode(fFocusedNode);
        else if (fFocusedNode->States.Contains(vsExpanded)) {
          PVirtualNode child = GetFirstVisibleChild(fFocusedNode);
          if (child != nullptr)
            SetFocusedNode(child);
        }
      }
    }
    break;
  case VK_UP:
  case VK_DOWN:
    if (ctrl) {
      const int step = static_cast<int>(fDefaultNodeHeight);
      SetOffsetY(fOffsetY + (key == VK_UP ? step : -step));
    } else {
      if (IsEditing() && !EndEditNode())
        break;
      if (fFocusedNode == nullptr)
        node = key == VK_UP ? GetLastVisible() : GetFirstVisible();
      else
        node = key == VK_UP ? GetPreviousVisible(fFocusedNode) : GetNextVisible(fFocusedNode);
      if (node == nullptr) {
        if (fFocusedNode != nullptr)
          InvalidateNode(fFocusedNode);
        break;
      }
      if (fFocusedColumn < 0)
        fFocusedColumn = fHeader->MainColumn();
      SetFocusedNode(node);
    }
    break;
  default:
    break;
  }

  const bool focusMoved = fFocusedNode != lastFocused;
  if (clearSelection && !(!focusMoved && fSelectionCount == 1))
    ClearSelection();
  if (shift == 0 && fFocusedNode != nullptr) {
    fRangeAnchor = fFocusedNode;
    fLastSelectionLevel = -1;
  }
  // A range selection runs from the anchor to the focused node.
  if (rangeSelection && focusMoved && fFocusedNode != nullptr && fRangeAnchor != nullptr)
    SelectRange(fRangeAnchor, fFocusedNode, false);
  if (fFocusedNode != nullptr && (focusMoved || clearSelection))
    AddSelectedNode(fFocusedNode);
  if (rangeSelection || fSelectionCount > 1)
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Wheel, scroll bars, size and the right button

bool TBaseVirtualTree::MouseWheel(TShiftState shift, int16_t wheelDelta) {
  const double factor = wheelDelta / 120.0;
  const bool ctrl = (shift & ssCtrl) != 0;
  if (static_cast<int64_t>(fRangeY) > fClientHeight && (shift & ssShift) == 0) {
    const double step = ctrl ? fClientHeight : fScrollBarOptions.VerticalIncrement();
    SetOffsetY(fOffsetY + static_cast<int>(std::lround(factor * step)));
  } else {
    const double step = ctrl ? fClientWidth - fHeader->Columns().GetVisibleFixedWidth()
                             : fScrollBarOptions.HorizontalIncrement();
    SetOffsetX(fOffsetX + static_cast<int>(std::lround(factor * step)));
  }
  return true;
}

void TBaseVirtualTree::Scroll(bool horizontal, uint16_t scrollCode, double position) {
  const int pos = static_cast<int16_t>(std::lround(position));
  ScrollAction(horizontal, scrollCode, pos);
  if (scrollCode != SB_THUMBTRACK && scrollCode != SB_ENDSCROLL)
    ScrollAction(horizontal, SB_ENDSCROLL, pos);
}

void TBaseVirtualTree::ScrollAction(bool horizontal, uint16_t scrollCode, int position) {
  const int increment =
      horizontal ? fScrollBarOptions.HorizontalIncrement() : fScrollBarOptions.VerticalIncrement();
  const int page =
      horizontal ? fClientWidth - fHeader->Columns().GetVisibleFixedWidth() : fClientHeight;
  const int offset = horizontal ? fOffsetX : fOffsetY;
  auto apply = [&](int64_t value) {
    const int clamped = static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    if (horizontal)
      SetOffsetX(clamped);
    else
      SetOffsetY(clamped);
  };
  switch (scrollCode) {
  case SB_LINEUP:
    apply(static_cast<int64_t>(offset) + increment);
    break;
  case SB_LINEDOWN:
    apply(static_cast<int64_t>(offset) - increment);
    break;
  case SB_PAGEUP:
    apply(static_cast<int64_t>(offset) + page);
    break;
  case SB_PAGEDOWN:
    apply(static_cast<int64_t>(offset) - page);
    break;
  case SB_THUMBPOSITION:
  case SB_THUMBTRACK:
    ChangeTreeStates({tsThumbTracking}, {});
    apply(-static_cast<int64_t>(position));
    break;
  case SB_TOP:
    apply(0);
    break;
  case SB_BOTTOM:
    apply(horizontal ? -static_cast<int64_t>(fRangeX) : -static_cast<int64_t>(fRoot->TotalHeight));
    break;
  case SB_ENDSCROLL:
    ChangeTreeStates({}, {tsThumbTracking});
    if (horizontal) {
      UpdateHorizontalScrollBar(false);
    } else {
      UpdateScrollBars(false);
      Invalidate();
    }
    break;
  default:
    break;
  }
}

void TBaseVirtualTree::Resize(int width, int height) {
  SetClientSize(width, height);
  if (fStates.Contains(tsSizing) || fStates.Contains(tsWindowCreating) || fClientHeight < 1)
    return;
  ChangeTreeStates({tsSizing}, {});
  UpdateScrollBars(true);
  ChangeTreeStates({}, {tsSizing});
}

void TBaseVirtualTree::RightButtonDown(TShiftState shift, double x, double y) {
  // The press holds the right-button state only while it is handled.
  ChangeTreeStates({tsRightButtonDown}, {});
  try {
    THitInfo hitInfo;
    GetHitTestInfoAt(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), true,
                     hitInfo);
    fLastClickPos = TPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    ProcessMouseDown(shift, hitInfo);
  } catch (...) {
    ChangeTreeStates({}, {tsRightButtonDown});
    throw;
  }
  ChangeTreeStates({}, {tsRightButtonDown});
}

void TBaseVirtualTree::ProcessMouseDown(TShiftState shift, const THitInfo& hitInfo) {
  if (IsEditing() && !EndEditNode())
    return;
  PVirtualNode node = hitInfo.HitNode;
  if (node != nullptr && hitInfo.HitPositions.Contains(hiOnItemButton) &&
      node->States.Contains(vsHasChildren)) {
    ToggleNode(node);
    return;
  }
  if (node == nullptr) {
    if (shift == 0)
      ClearSelection();
    return;
  }
  if (fOptions->SelectionOptions().Contains(toLevelSelectConstraint) && fSelectionCount == 0)
    fLastSelectionLevel = static_cast<int>(GetNodeLevel(node));
  TColumnIndex column = hitInfo.HitColumn;
  if (column < 0 || !fHeader->AllowFocus(column))
    column = fFocusedColumn;
  FocusCell(node, column);
  if (fFocusedNode != node)
    return;
  if (fOptions->SelectionOptions().Contains(toRightClickSelect))
    HandleClickSelection(node, shift);
  ScrollIntoView(node, false, false);
}
