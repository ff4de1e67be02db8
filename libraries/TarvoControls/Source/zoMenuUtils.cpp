/*
 * Recursive walks over a menu tree decide which items count as commands and which stay visible.
 * UpdateMenuItems settles a submenu's children before the submenu itself, then has
 * HideRedundantSeparators tidy that level.
 */
#include "libraries/TarvoControls/Source/zoMenuUtils.h"

int VisibleItemCount(IMenuItemNode& item) {
  int count = 0;
  for (int i = 0; i < item.Count(); ++i)
    count += item.Item(i).Visible() ? 1 : 0;
  return count;
}

bool IsCommandItem(IMenuItemNode& item) {
  // A hidden item hides its whole branch from the count.
  if (!item.Visible())
    return false;
  if (item.HasAction())
    return true;
  for (int i = 0; i < item.Count(); ++i)
    if (IsCommandItem(item.Item(i)))
      return true;
  return false;
}

int CommandItemCount(IMenuItemNode& container) {
  int count = 0;
  for (int i = 0; i < container.Count(); ++i)
    count += IsCommandItem(container.Item(i)) ? 1 : 0;
  return count;
}

IMenuItemNode* CommandItem(IMenuItemNode& container, int n) {
  if (n < 0)
    return nullptr;
  for (int i = 0; i < container.Count(); ++i) {
    IMenuItemNode& item = container.Item(i);
    // n drops only on command items, because && skips the decrement for others.
    if (IsCommandItem(item) && n-- == 0)
      return &item;
  }
  return nullptr;
}

bool UpdateMenuItems(IMenuItemNode& item) {
  bool result = false;
  if (item.HasAction()) {
    item.UpdateAction();
    // Read after UpdateAction, which may change the visibility.
    result = item.Visible();
  }
  for (int i = item.Count() - 1; i >= 0; --i) {
    IMenuItemNode& sub = item.Item(i);
    // An empty submenu takes the recursive branch, which hides it unless its own action leaves it
    // visible.
    if (!sub.IsSubmenu() && sub.Count() == 0) {
      if (sub.HasAction())
        sub.UpdateAction();
      if (sub.Visible() && !sub.IsSeparator())
        result = true;
    } else if (UpdateMenuItems(sub)) {
      result = true;
    }
  }
  item.SetVisible(result);
  // Not recursive: deeper levels were tidied by their own calls.
  if (result)
    HideRedundantSeparators(item, false);
  return result;
}

void HideRedundantSeparators(IMenuItemNode& container, bool recursive) {
  // The separator awaiting a visible item after it. In "sep, Open, sep, sep, Save, sep" only the
  // third separator stays.
  IMenuItemNode* pending = nullptr;
  bool seenVisible = false;
  for (int i = 0; i < container.Count(); ++i) {
    IMenuItemNode& item = container.Item(i);
    if (item.IsSeparator()) {
      if (pending != nullptr)
        pending->SetVisible(false);
      pending = &item;
      continue;
    }
    if (!item.Visible())
      continue;
    if (pending != nullptr) {
      pending->SetVisible(seenVisible);
      pending = nullptr;
    }
    seenVisible = true;
    if (recursive && item.Count() > 0)
      HideRedundantSeparators(item, true);
  }
  if (pending != nullptr)
    pending->SetVisible(false);
}
