#pragma once
// How the main column's cell lays itself out for one node: indented by the node's level, the
// expand button only for a node with children, the check box only while the tree supports
// check boxes; and how a click flips a node's check state. Cell coordinates are fractional
// pixels relative to the column.

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

struct TTreeItemCellLayout {
  double Left = 0; // where the cell starts after the indent
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double IndentWidth = 0;
  bool CheckVisible = false;
  bool ButtonVisible = false;
};

// The tree's Indent times the node's level (0 for the children of the root).
double NodeIndentWidth(const TBaseVirtualTree& tree, PVirtualNode node);

// The cell of `node` in the column-relative rectangle (left, top, right, bottom), with the
// widths of the style's check box and button. Without toShowRoot the cell moves left by the
// check box's width while it is hidden, else by the button's width.
TTreeItemCellLayout LayOutTreeItemCell(const TBaseVirtualTree& tree, PVirtualNode node, double left,
                                       double top, double right, double bottom, double checkWidth,
                                       double buttonWidth);

// Checked, normal or pressed; false for null.
bool IsNodeChecked(const TBaseVirtualTree& tree, PVirtualNode node);
// Unchecked and checked swap, keeping normal or pressed; mixed states stay; null is ignored.
void SetNodeOppositeChecked(TBaseVirtualTree& tree, PVirtualNode node);
