#pragma once
// Counting and picking the visible items of a menu, updating menu items from their actions,
// and hiding separators that would stand at an end or next to another one. The routines run
// over IMenuItemNode, so they are the same for real menus (TarvoMenuNodes.h) and for trees
// built in memory.

class IMenuItemNode {
 public:
  IMenuItemNode() = default;
  virtual ~IMenuItemNode() = default;
  IMenuItemNode(const IMenuItemNode&) = delete;
  IMenuItemNode& operator=(const IMenuItemNode&) = delete;

  virtual int Count() const = 0;
  // 0 <= index < Count().
  virtual IMenuItemNode& Item(int index) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsSeparator() const = 0;
  // A submenu item (it opens a menu of its own even while that is empty).
  virtual bool IsSubmenu() const = 0;
  // The item runs a command object.
  virtual bool HasAction() const = 0;
  // Lets the item's command object update its state (enabled, visible, checked).
  virtual void UpdateAction() = 0;
};

int VisibleItemCount(IMenuItemNode& item);
// Visible, and runs a command or holds an item that is a command item.
bool IsCommandItem(IMenuItemNode& item);
int CommandItemCount(IMenuItemNode& container);
// The item at position `n` counting only command items; nullptr when there is none.
IMenuItemNode* CommandItem(IMenuItemNode& container, int n);
// Updates the items from their commands, bottom up, and shows the item only when it or one
// of its items is visible and not a separator; then hides its redundant separators.
bool UpdateMenuItems(IMenuItemNode& item);
// Hides leading and trailing separators and all but the last of each run.
void HideRedundantSeparators(IMenuItemNode& container, bool recursive);
