/*
 * Keeps a tree row's state in its own fields and mirrors it into the parts of whatever style is
 * applied, so the state outlives any style. Setters write the field first and then the part, while
 * the handlers bound by ApplyStyle bring clicks back into the setters. Visibility goes up one
 * level, where the parent recounts its children and shows or hides its button; image lists go down
 * to the children. ApplyStyle and FreeStyle form a pair around the borrowed style.
 */
#include "libraries/TarvoControls/Source/VornTreeViewItem.h"

#include "Platform/Rtl/Exception.h"

#include <algorithm>
#include <cmath>

TVornTreeViewItem::TVornTreeViewItem() = default;

TVornTreeViewItem::~TVornTreeViewItem() {
  // The children go first and must not reach back into a half-destroyed parent.
  fDestroying = true;
  // The style is not owned and its handlers capture this row, so they are unbound before the row
  // is gone.
  if (fStyle != nullptr)
    FreeStyle();
  for (auto& item : fItems)
    item->fParent = nullptr;
  fItems.clear();
}

TVornTreeViewItem& TVornTreeViewItem::AddItem(std::unique_ptr<TVornTreeViewItem> item) {
  return InsertItem(Count(), std::move(item));
}

TVornTreeViewItem& TVornTreeViewItem::InsertItem(int index,
                                                 std::unique_ptr<TVornTreeViewItem> item) {
  if (!item)
    throw EInvalidOp(QStringLiteral("No item to insert"));
  // With three children, index 7 becomes 3 and appends, while -2 becomes 0 and puts the item
  // first.
  index = std::clamp(index, 0, Count());
  item->fParent = this;
  // The reference is taken before the move empties the pointer; it stays valid when the vector
  // grows, because the item itself does not move.
  TVornTreeViewItem& added = *item;
  fItems.insert(fItems.begin() + index, std::move(item));
  RecountVisible();
  return added;
}

std::unique_ptr<TVornTreeViewItem> TVornTreeViewItem::RemoveItem(TVornTreeViewItem* item) {
  const auto it = std::find_if(fItems.begin(), fItems.end(),
                               [item](const auto& child) { return child.get() == item; });
  if (it == fItems.end())
    return nullptr;
  std::unique_ptr<TVornTreeViewItem> removed = std::move(*it);
  fItems.erase(it);
  removed->fParent = nullptr;
  removed->Deselect();
  RecountVisible();
  return removed;
}

TVornTreeViewItem& TVornTreeViewItem::ItemByIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return *fItems[static_cast<size_t>(index)];
}

TVornTreeViewItem* TVornTreeViewItem::ItemByPoint(double x, double y) const {
  for (const auto& item : fItems) {
    // A hidden child takes its whole subtree out of the search; a collapsed one can still be hit
    // itself, but its children cannot.
    if (!item->fVisible)
      continue;
    if (item->ContainsPoint(x, y))
      return item.get();
    if (item->Count() > 0 && item->fIsExpanded) {
      if (TVornTreeViewItem* found = item->ItemByPoint(x, y))
        return found;
    }
  }
  return nullptr;
}

void TVornTreeViewItem::Sort(const TItemCompare& compare) {
  // Rows that compare equal keep their order. Bounds and global indexes travel with the items, so
  // they have to be set again for the new order.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [&compare](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

void TVornTreeViewItem::SetBoundsRect(double left, double top, double right, double bottom) {
  fLeft = left;
  fTop = top;
  fRight = right;
  fBottom = bottom;
}

bool TVornTreeViewItem::ContainsPoint(double x, double y) const {
  // Right and bottom are exclusive: of two rows spanning 0 to 19 and 19 to 38, y = 19 hits only
  // the second. The initial all-zero bounds hit nothing.
  return x >= fLeft && x < fRight && y >= fTop && y < fBottom;
}

void TVornTreeViewItem::SetVisible(bool value) {
  if (fVisible == value)
    return;
  fVisible = value;
  if (fParent != nullptr)
    fParent->ChildVisibleChanged();
}

void TVornTreeViewItem::SetHeight(double value) {
  fHeight = value;
  fExplicitHeight = true;
}

void TVornTreeViewItem::ChildVisibleChanged() {
  RecountVisible();
}

void TVornTreeViewItem::RecountVisible() {
  fVisibleCount = static_cast<int>(
      std::count_if(fItems.begin(), fItems.end(), [](const auto& item) { return item->fVisible; }));
  UpdateButtonVisibility();
}

void TVornTreeViewItem::UpdateButtonVisibility() {
  if (fStyle != nullptr && fStyle->Button && !fLoading)
    fStyle->Button->Visible = fVisibleCount >= 1;
}

void TVornTreeViewItem::StartButtonTrigger() {
  if (fStyle != nullptr && fStyle->Button)
    fStyle->Button->Expanded = fIsExpanded;
}

void TVornTreeViewItem::SetIsExpanded(bool value) {
  if (fIsExpanded == value)
    return;
  fIsExpanded = value;
  StartButtonTrigger();
  fMinSize = QSizeF(0, 0);
}

void TVornTreeViewItem::ExpandAll() {
  Expand();
  for (const auto& item : fItems)
    item->ExpandAll();
}

void TVornTreeViewItem::CollapseAll() {
  Collapse();
  for (const auto& item : fItems)
    item->CollapseAll();
}

void TVornTreeViewItem::SetIsChecked(bool value) {
  if (fIsChecked == value)
    return;
  fIsChecked = value;
  // Writing the part does not call OnChange, so a change that came from the check box does not
  // loop.
  if (fStyle != nullptr && fStyle->Check)
    fStyle->Check->Checked = value;
}

void TVornTreeViewItem::SetIsSelected(bool value) {
  if (fIsSelected == value)
    return;
  fIsSelected = value;
  if (fStyle != nullptr)
    fStyle->Selected = value;
}

void TVornTreeViewItem::SetText(const QString& value) {
  if (fText == value)
    return;
  fText = value;
  fMinSize = QSizeF(0, 0);
}

void TVornTreeViewItem::TextSettingsChanged() {
  if (!fExplicitHeight)
    fMinSize = QSizeF(0, 0);
}

void TVornTreeViewItem::SetTextMeasurer(TTextMeasurer measurer) {
  fMeasurer = std::move(measurer);
  fMinSize = QSizeF(0, 0);
}

QSizeF TVornTreeViewItem::MinItemSize() {
  // A size of 0 by 0 marks an empty cache, so a text that measures to exactly that is measured on
  // each call; without a measurer the result stays 0 by 0.
  if (fMinSize.width() == 0 && fMinSize.height() == 0 && fMeasurer)
    fMinSize = fMeasurer(fText);
  return fMinSize;
}

void TVornTreeViewItem::SetImages(TImageList* images) {
  if (fImages == images)
    return;
  fImages = images;
  ImagesChanged();
}

void TVornTreeViewItem::SetImageIndex(int value) {
  if (fImageIndex == value)
    return;
  fImageIndex = value;
  if (fStyle != nullptr && fStyle->Glyph) {
    fStyle->Glyph->ImageIndex = value;
    fGlyphShown = fImages != nullptr && value >= 0;
  }
}

void TVornTreeViewItem::ImagesChanged() {
  if (fStyle != nullptr && fStyle->Glyph) {
    fStyle->Glyph->Images = fImages;
    fStyle->Glyph->ImageIndex = fImageIndex;
    fGlyphShown = fImages != nullptr && fImageIndex >= 0;
  }
  if (fLoading || fDestroying)
    return;
  // SetImages runs this method again in the child, which carries the list further down. A child
  // that already has the list is skipped together with its subtree.
  for (const auto& item : fItems) {
    if (item->fImages != fImages)
      item->SetImages(fImages);
  }
}

void TVornTreeViewItem::SetCustomChildrenOffset(double value) {
  if (std::abs(value - fCustomChildrenOffset) < 0.01)
    return;
  fCustomChildrenOffset = value;
  RecomputeChildrenOffset();
}

void TVornTreeViewItem::RecomputeChildrenOffset() {
  // The first match wins: a custom 0 gives no indent at all, and with -1 and a style holding a
  // button of 13 and a check box of 17 the check box decides, giving 17.
  if (fCustomChildrenOffset >= 0)
    fChildrenOffset = fCustomChildrenOffset;
  else if (fStyle != nullptr && fStyle->Expander)
    fChildrenOffset = fStyle->Expander->Width;
  else if (fStyle != nullptr && fStyle->Check)
    fChildrenOffset = fStyle->Check->Width;
  else if (fStyle != nullptr && fStyle->Button)
    fChildrenOffset = fStyle->Button->Width;
  else
    fChildrenOffset = kDefaultChildrenOffset;
}

void TVornTreeViewItem::ApplyStyle(TTreeItemStyle* style) {
  // Freeing first matters even for the same style: the values saved below must be the style's own,
  // not those this row wrote into it.
  if (fStyle != nullptr)
    FreeStyle();
  fStyle = style;
  if (style == nullptr) {
    RecomputeChildrenOffset();
    return;
  }
  if (style->Height && !fExplicitHeight)
    fHeight = *style->Height;
  if (style->Button) {
    TTreeItemPart& button = *style->Button;
    fSavedButtonVisible = button.Visible;
    button.OnClick = [this] { SetIsExpanded(!fIsExpanded); };
    button.OnApplyStyle = [this] {
      UpdateButtonVisibility();
      if (fStyle->Button->Visible)
        StartButtonTrigger();
    };
    UpdateButtonVisibility();
    if (fIsExpanded && button.Visible)
      StartButtonTrigger();
  }
  if (style->Check) {
    TTreeItemPart& check = *style->Check;
    fSavedCheckVisible = check.Visible;
    fSavedCheckChecked = check.Checked;
    check.Checked = fIsChecked;
    check.OnChange = [this] { SetIsChecked(fStyle->Check->Checked); };
  }
  if (style->Glyph) {
    style->Glyph->Images = fImages;
    style->Glyph->ImageIndex = fImageIndex;
    fGlyphShown = fImages != nullptr && fImageIndex >= 0;
  }
  if (fIsSelected)
    style->Selected = true;
  RecomputeChildrenOffset();
}

void TVornTreeViewItem::FreeStyle() {
  TTreeItemStyle* style = fStyle;
  if (style == nullptr)
    return;
  if (style->Button) {
    TTreeItemPart& button = *style->Button;
    // The trigger is run back to its resting state; the row's own state is kept.
    const bool expanded = fIsExpanded;
    // StartButtonTrigger reads the field, so it is switched off for that one call; going through
    // SetIsExpanded would also drop the cached size and run overrides.
    fIsExpanded = false;
    StartButtonTrigger();
    fIsExpanded = expanded;
    button.OnClick = nullptr;
    button.OnApplyStyle = nullptr;
    button.Visible = fSavedButtonVisible;
  }
  if (style->Check) {
    TTreeItemPart& check = *style->Check;
    check.OnChange = nullptr;
    check.Visible = fSavedCheckVisible;
    check.Checked = fSavedCheckChecked;
  }
  if (style->Glyph) {
    style->Glyph->ImageIndex = -1;
    style->Glyph->Images = nullptr;
  }
  fGlyphShown = false;
  fStyle = nullptr;
  RecomputeChildrenOffset();
}
