#pragma once
// A tree row that needs no tree view around it: its own expander button, check box, glyph
// and text, and its child items. These are the row's rules without painting: the indent of
// the children, when the button shows, which item lies under a point, how images reach the
// children, the cached minimum size, and how a style's parts are taken on and handed back
// exactly as the style delivered them. Coordinates are absolute, in fractional pixels.

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TImageList;

// One part of a row's style: the expander, the expand/collapse button or the check box.
// Visible and Checked are the part's state as the style shows it; Expanded is the state of
// the button's "IsExpanded" trigger. The row binds the handlers while the style is applied.
struct TTreeItemPart {
  double Width = 0;
  bool Visible = true;
  bool Checked = false;
  bool Expanded = false;
  std::function<void()> OnClick;      // the button's click
  std::function<void()> OnApplyStyle; // the button's own style was applied
  std::function<void()> OnChange;     // the check box's checked state changed
};

// The glyph part: the images it shows.
struct TTreeItemGlyph {
  TImageList* Images = nullptr;
  int ImageIndex = -1;
};

// The parts a style delivers for one row (each may be missing) and the row's own
// "IsSelected" trigger. Not owned by the row.
struct TTreeItemStyle {
  std::optional<TTreeItemPart> Expander;
  std::optional<TTreeItemPart> Button;
  std::optional<TTreeItemPart> Check;
  std::optional<TTreeItemGlyph> Glyph;
  std::optional<double> Height; // the height the style gives a row
  bool Selected = false;        // the "IsSelected" trigger
};

class TVornTreeViewItem {
 public:
  // The indent of the children when the style has no expander, check box or button.
  static constexpr double kDefaultChildrenOffset = 19;

  // Measures the text of a row (word wrap is always off for a row).
  using TTextMeasurer = std::function<QSizeF(const QString& text)>;
  // Orders two rows: negative, zero or positive.
  using TItemCompare = std::function<int(const TVornTreeViewItem&, const TVornTreeViewItem&)>;

  TVornTreeViewItem();
  virtual ~TVornTreeViewItem();
  TVornTreeViewItem(const TVornTreeViewItem&) = delete;
  TVornTreeViewItem& operator=(const TVornTreeViewItem&) = delete;

  // Children. An added item becomes the last (or the `index`-th) child; the index is
  // clamped to 0 .. Count. RemoveItem hands the child back deselected, or null when `item`
  // is not a child.
  TVornTreeViewItem& AddItem(std::unique_ptr<TVornTreeViewItem> item);
  TVornTreeViewItem& InsertItem(int index, std::unique_ptr<TVornTreeViewItem> item);
  std::unique_ptr<TVornTreeViewItem> RemoveItem(TVornTreeViewItem* item);
  int Count() const { return static_cast<int>(fItems.size()); }
  // Raises EListError for an index outside 0 .. Count - 1.
  TVornTreeViewItem& ItemByIndex(int index) const;
  TVornTreeViewItem* ParentItem() const { return fParent; }
  int VisibleCount() const { return fVisibleCount; }
  // The visible child (or, through expanded children, grandchild) whose bounds hold the
  // point; the children are tried in index order. Null without a hit.
  TVornTreeViewItem* ItemByPoint(double x, double y) const;
  void Sort(const TItemCompare& compare);

  // The row's place, set by the one who lays the rows out.
  void SetBoundsRect(double left, double top, double right, double bottom);
  bool ContainsPoint(double x, double y) const;
  int GlobalIndex() const { return fGlobalIndex; }
  void SetGlobalIndex(int value) { fGlobalIndex = value; }

  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  double Height() const { return fHeight; }
  // A height set here is the user's and is kept when a style is applied.
  void SetHeight(double value);
  bool IsHeightExplicit() const { return fExplicitHeight; }

  bool IsExpanded() const { return fIsExpanded; }
  virtual void SetIsExpanded(bool value);
  void Expand() { SetIsExpanded(true); }
  void Collapse() { SetIsExpanded(false); }
  void ExpandAll();
  void CollapseAll();
  bool IsChecked() const { return fIsChecked; }
  void SetIsChecked(bool value);
  bool IsSelected() const { return fIsSelected; }
  void SetIsSelected(bool value);
  void Select() { SetIsSelected(true); }
  void Deselect() { SetIsSelected(false); }

  const QString& Text() const { return fText; }
  void SetText(const QString& value);
  // The text settings changed (font, size): the minimum size is measured anew unless the
  // height is the user's.
  void TextSettingsChanged();
  static constexpr bool WordWrap() { return false; }
  void SetTextMeasurer(TTextMeasurer measurer);
  // The cached size of the text; measured when the cache is empty (0, 0).
  QSizeF MinItemSize();
  // Drops the cached size, as a new layout of the row does.
  void Inflate() { fMinSize = QSizeF(0, 0); }

  TImageList* Images() const { return fImages; }
  void SetImages(TImageList* images);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int value);
  bool IsImageIndexStored() const { return fImageIndex != -1; }
  // Whether the glyph part shows an image.
  bool IsGlyphShown() const { return fGlyphShown; }

  // While loading, the button keeps the visibility the style gave it and images are not
  // passed to the children.
  void SetLoading(bool value) { fLoading = value; }

  // A custom indent of the children when >= 0; a negative value (-1 at creation) derives
  // the indent from the style parts.
  double CustomChildrenOffset() const { return fCustomChildrenOffset; }
  void SetCustomChildrenOffset(double value);
  bool IsCustomChildrenOffsetStored() const { return fCustomChildrenOffset >= 0; }
  double ChildrenOffset() const { return fChildrenOffset; }

  // Takes on the parts of `style` (not owned; it must outlive the row or be freed first)
  // and binds their handlers; FreeStyle restores their visibility and state, clears the
  // handlers and drops them. Applying a style frees the previous one first.
  void ApplyStyle(TTreeItemStyle* style);
  void FreeStyle();
  TTreeItemStyle* Style() const { return fStyle; }

 private:
  void ChildVisibleChanged();
  void RecountVisible();
  void UpdateButtonVisibility();
  void RecomputeChildrenOffset();
  void ImagesChanged();
  void StartButtonTrigger();

  TVornTreeViewItem* fParent = nullptr;
  std::vector<std::unique_ptr<TVornTreeViewItem>> fItems;
  TTreeItemStyle* fStyle = nullptr;
  bool fIsExpanded = false;
  bool fIsChecked = false;
  bool fIsSelected = false;
  bool fVisible = true;
  bool fLoading = false;
  bool fDestroying = false;
  bool fExplicitHeight = false;
  bool fGlyphShown = false;
  // The parts' own values, given back by FreeStyle.
  bool fSavedButtonVisible = false;
  bool fSavedCheckVisible = false;
  bool fSavedCheckChecked = false;
  int fGlobalIndex = 0;
  int fVisibleCount = 0;
  int fImageIndex = -1;
  TImageList* fImages = nullptr;
  double fHeight = 19;
  double fChildrenOffset = kDefaultChildrenOffset;
  double fCustomChildrenOffset = -1;
  double fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
  QSizeF fMinSize{0, 0};
  TTextMeasurer fMeasurer;
  QString fText;
};
