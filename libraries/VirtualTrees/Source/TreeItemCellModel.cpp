/*
 * Works out where a node's cell starts and which of its parts show, and reads or flips its check
 * state, asking the tree afresh on each call and keeping nothing in between.
 */
#include "libraries/VirtualTrees/Source/TreeItemCellModel.h"

#include "libraries/VirtualTrees/Source/VirtualTreesHeader.h"

double NodeIndentWidth(const TBaseVirtualTree& tree, PVirtualNode node) {
  return static_cast<double>(tree.Indent()) * tree.GetNodeLevel(node);
}

TTreeItemCellLayout LayOutTreeItemCell(const TBaseVirtualTree& tree, PVirtualNode node, double left,
                                       double top, double right, double bottom, double checkWidth,
                                       double buttonWidth) {
  TTreeItemCellLayout layout;
  layout.IndentWidth = NodeIndentWidth(tree, node);
  layout.Left = left + layout.IndentWidth;
  layout.Top = top;
  // Right takes the same indent as Left, so the width is kept: 0 to 100 with Indent 18 at level 2
  // becomes 36 to 136.
  layout.Right = right + layout.IndentWidth;
  layout.Bottom = bottom;
  layout.CheckVisible = tree.TreeOptions().MiscOptions().Contains(toCheckSupport);
  if (!tree.TreeOptions().PaintOptions().Contains(toShowRoot)) {
    const double shift = layout.CheckVisible ? buttonWidth : checkWidth;
    // IndentWidth keeps the unshifted indent. At level 0 with left 0, a shift of 20 gives Left
    // -20.
    layout.Left -= shift;
    layout.Right -= shift;
  }
  layout.ButtonVisible = tree.GetChildCount(node) != 0;
  return layout;
}

bool IsNodeChecked(const TBaseVirtualTree& tree, PVirtualNode node) {
  if (node == nullptr)
    return false;
  const TCheckState state = tree.GetCheckState(node);
  return state == csCheckedNormal || state == csCheckedPressed;
}

void SetNodeOppositeChecked(TBaseVirtualTree& tree, PVirtualNode node) {
  // GetCheckState dereferences the node without a test, so null must be caught before the switch.
  if (node == nullptr)
    return;
  switch (tree.GetCheckState(node)) {
  case csUncheckedNormal:
    tree.SetCheckState(node, csCheckedNormal);
    break;
  case csUncheckedPressed:
    tree.SetCheckState(node, csCheckedPressed);
    break;
  case csCheckedNormal:
    tree.SetCheckState(node, csUncheckedNormal);
    break;
  case csCheckedPressed:
    tree.SetCheckState(node, csUncheckedPressed);
    break;
  default: // mixed states stay
    break;
  }
}
