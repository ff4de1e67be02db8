// The tree row's rules: children indent, button visibility, hit test, images handed to
// children, the minimum-size cache and a style's parts taken on and given back.

#include "libraries/TarvoControls/Source/VornTreeViewItem.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ImageList.h"

#include <gtest/gtest.h>

namespace {

// Distinct lists; the row only hands them on.
TImageList* FakeImages(int n) {
  // The array is built on the first call and lives until the program ends, so the pointers stay
  // valid through each test. The index must lie in 0 to 7; the tests compare addresses and don't
  // look inside the lists.
  static TImageList lists[8];
  return &lists[n];
}

TTreeItemPart Part(double width, bool visible = true, bool checked = false) {
  TTreeItemPart part;
  part.Width = width;
  part.Visible = visible;
  part.Checked = checked;
  return part;
}

} // namespace

// A custom offset of zero or more wins. Otherwise the width of the first part present counts, in
// the order expander, check box, button, and 19 is used when the style has none of them. With a
// check box of 17 and a button of 15 the offset is 17: the order decides, not the size.
TEST(TreeViewItem, ChildrenOffsetFromCustomThenPartsThenDefault) {
  struct Case {
    const char* name;
    double custom;
    std::optional<double> expander, check, button;
    double expected;
  };
  // A custom value of -1 stands for "not set". Zero is a real value, so the last row expects 0
  // although its expander is 12 wide.
  const Case cases[] = {
      {"nothing", -1, {}, {}, {}, 19},
      {"button only", -1, {}, {}, 15, 15},
      {"check before button", -1, {}, 17, 15, 17},
      {"expander first", -1, 12, 17, 15, 12},
      {"custom wins", 30, 12, 17, 15, 30},
      {"custom zero", 0, 12, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTreeItemStyle style;
    if (c.expander)
      style.Expander = Part(*c.expander);
    if (c.check)
      style.Check = Part(*c.check);
    if (c.button)
      style.Button = Part(*c.button);
    TVornTreeViewItem item;
    EXPECT_EQ(item.CustomChildrenOffset(), -1);
    EXPECT_EQ(item.ChildrenOffset(), 19);
    // Set before the style arrives, so applying the style must not overwrite it.
    item.SetCustomChildrenOffset(c.custom);
    item.ApplyStyle(&style);
    EXPECT_DOUBLE_EQ(item.ChildrenOffset(), c.expected);
    EXPECT_EQ(item.IsCustomChildrenOffsetStored(), c.custom >= 0);
    // Without the style its widths no longer count: the "expander first" row falls from 12 back to
    // 19, while a custom 30 stays.
    item.FreeStyle();
    EXPECT_DOUBLE_EQ(item.ChildrenOffset(), c.custom >= 0 ? c.custom : 19);
  }
}

TEST(TreeViewItem, CustomOffsetWithinAHundredthChangesNothing) {
  TVornTreeViewItem item;
  item.SetCustomChildrenOffset(20);
  // The step of 0.005 is below the tolerance of 0.01, so the stored value remains exactly 20. The
  // next call is 0.02 away from it and is taken.
  item.SetCustomChildrenOffset(20.005);
  EXPECT_EQ(item.CustomChildrenOffset(), 20);
  EXPECT_EQ(item.ChildrenOffset(), 20);
  item.SetCustomChildrenOffset(20.02);
  EXPECT_DOUBLE_EQ(item.ChildrenOffset(), 20.02);
  item.SetCustomChildrenOffset(-1); // back to the parts: none, so the default
  EXPECT_EQ(item.ChildrenOffset(), 19);
}

TEST(TreeViewItem, ButtonShownWhileAChildIsVisible) {
  // The style is declared before the row that keeps a pointer to it, so it is destroyed after the
  // row. The other tests here use the same order.
  TTreeItemStyle style;
  style.Button = Part(15, true);
  TVornTreeViewItem item;
  // The delivered Visible is true, but ApplyStyle works it out from the children at once and turns
  // it off.
  item.ApplyStyle(&style);
  EXPECT_FALSE(style.Button->Visible); // no children
  // The row takes ownership and returns a reference to the same object, which lets the test go on
  // changing the child in place.
  TVornTreeViewItem& first = item.AddItem(std::make_unique<TVornTreeViewItem>());
  EXPECT_TRUE(style.Button->Visible);
  EXPECT_EQ(item.VisibleCount(), 1);
  // The child's change has to reach the parent's button without a call on the parent. Count still
  // includes the hidden child; VisibleCount does not.
  first.SetVisible(false);
  EXPECT_FALSE(style.Button->Visible);
  EXPECT_EQ(item.VisibleCount(), 0);
  EXPECT_EQ(item.Count(), 1);
  auto hidden = std::make_unique<TVornTreeViewItem>();
  hidden->SetVisible(false);
  // Now there are two children and neither is visible, so a test on Count instead of VisibleCount
  // would wrongly show the button.
  item.InsertItem(0, std::move(hidden));
  EXPECT_FALSE(style.Button->Visible);
  first.SetVisible(true);
  EXPECT_TRUE(style.Button->Visible);
  EXPECT_EQ(item.RemoveItem(&first)->ParentItem(), nullptr);
  EXPECT_FALSE(style.Button->Visible);
  EXPECT_EQ(item.RemoveItem(&first), nullptr); // no longer a child

  // While loading the button keeps what the style gave it.
  item.SetLoading(true);
  item.AddItem(std::make_unique<TVornTreeViewItem>());
  EXPECT_FALSE(style.Button->Visible);
  item.SetLoading(false);
}

// ApplyStyle puts the row's handlers into the button part and copies the row's state to it;
// FreeStyle takes both out again. In between, a click goes from the part to the row, and the row
// writes its new state back to Expanded.
TEST(TreeViewItem, ButtonClickTogglesAndDrivesTheTrigger) {
  TTreeItemStyle style;
  style.Button = Part(15, false);
  TVornTreeViewItem item;
  item.AddItem(std::make_unique<TVornTreeViewItem>());
  // Expanded while no style is attached: the row must remember this and pass it on when the style
  // comes.
  item.Expand();
  item.ApplyStyle(&style);
  EXPECT_TRUE(style.Button->Visible);
  EXPECT_TRUE(style.Button->Expanded); // expanded before the style came
  style.Button->OnClick();
  EXPECT_FALSE(item.IsExpanded());
  EXPECT_FALSE(style.Button->Expanded);
  style.Button->OnClick();
  EXPECT_TRUE(item.IsExpanded());
  // The button's own style applied again: visibility and trigger refreshed.
  style.Button->Visible = false;
  style.Button->Expanded = false;
  // Both flags were overwritten just above without the row knowing, so the hook has to write them
  // again from the row's own state.
  style.Button->OnApplyStyle();
  EXPECT_TRUE(style.Button->Visible);
  EXPECT_TRUE(style.Button->Expanded);

  // Visible returns to the delivered false even though the row still has a visible child, and
  // Expanded to its initial false although the row is still expanded.
  item.FreeStyle();
  EXPECT_FALSE(style.Button->Visible); // as the style delivered it
  EXPECT_FALSE(style.Button->Expanded);
  // Empty handlers mean that the part can no longer call into a row it does not belong to.
  EXPECT_FALSE(style.Button->OnClick);
  EXPECT_FALSE(style.Button->OnApplyStyle);
  EXPECT_TRUE(item.IsExpanded()); // the row keeps its own state
  EXPECT_EQ(item.Style(), nullptr);
}

TEST(TreeViewItem, FreeStyleRestoresThePartsAsDelivered) {
  struct Case {
    bool buttonVisible, checkVisible, checkChecked, itemChecked, hasChild;
  };
  // The rows set the delivered values against the row's own. In the first, the button comes
  // visible but there is no child: it is hidden while the style is applied and visible again
  // afterwards.
  const Case cases[] = {
      {true, true, false, true, false},
      {false, false, true, false, true},
      {true, false, true, true, true},
      {false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttonVisible << c.checkVisible << c.checkChecked
                                    << c.itemChecked << c.hasChild);
    TTreeItemStyle style;
    style.Button = Part(15, c.buttonVisible);
    style.Check = Part(17, c.checkVisible, c.checkChecked);
    style.Glyph = TTreeItemGlyph{FakeImages(7), 3};
    TVornTreeViewItem item;
    if (c.hasChild)
      item.AddItem(std::make_unique<TVornTreeViewItem>());
    item.SetIsChecked(c.itemChecked);
    item.SetImages(FakeImages(1));
    item.SetImageIndex(2);
    item.ApplyStyle(&style);
    EXPECT_EQ(style.Button->Visible, c.hasChild);
    EXPECT_EQ(style.Check->Checked, c.itemChecked);
    // The delivered list 7 and index 3 are replaced by the row's own list 1 and index 2.
    EXPECT_EQ(style.Glyph->Images, FakeImages(1));
    EXPECT_EQ(style.Glyph->ImageIndex, 2);
    EXPECT_TRUE(item.IsGlyphShown());
    // The user flips the check box: the row follows.
    style.Check->Checked = !style.Check->Checked;
    // The flag is flipped before the handler runs, as a check box would do it, and the row must
    // end up with the same state as the part.
    style.Check->OnChange();
    EXPECT_EQ(item.IsChecked(), !c.itemChecked);
    item.FreeStyle();
    EXPECT_EQ(style.Button->Visible, c.buttonVisible);
    EXPECT_EQ(style.Check->Visible, c.checkVisible);
    // The delivered value comes back, not the last one shown. In the third case the part came
    // checked and the user cleared it, yet it ends checked; in the fourth it came unchecked, was
    // ticked, and ends unchecked.
    EXPECT_EQ(style.Check->Checked, c.checkChecked);
    EXPECT_FALSE(style.Check->OnChange);
    // The glyph is emptied rather than restored: it came with list 7 and index 3 and is left with
    // no list and -1.
    EXPECT_EQ(style.Glyph->Images, nullptr);
    EXPECT_EQ(style.Glyph->ImageIndex, -1);
    EXPECT_FALSE(item.IsGlyphShown());
    // Without a style, state changes touch no part.
    item.SetIsChecked(!item.IsChecked());
    EXPECT_EQ(style.Check->Checked, c.checkChecked);
  }
}

TEST(TreeViewItem, StateReachesTheStyleOnlyOnChange) {
  TTreeItemStyle style;
  style.Check = Part(17);
  TVornTreeViewItem item;
  item.Select();
  item.ApplyStyle(&style);
  EXPECT_TRUE(style.Selected); // selected before the style came
  item.Deselect();
  EXPECT_FALSE(style.Selected);
  item.SetIsChecked(true);
  EXPECT_TRUE(style.Check->Checked);
  style.Check->Checked = false; // a change the row did not make
  // The row already holds true, so the call writes nothing and the part keeps the false set from
  // outside. Writing on each call would make this fail.
  item.SetIsChecked(true);      // no change: the part is left alone
  EXPECT_FALSE(style.Check->Checked);
}

// A style's height of 24 is a default for rows that have none of their own. Once SetHeight has
// been called the height counts as explicit, and ApplyStyle leaves it at 30.
TEST(TreeViewItem, ExplicitHeightSurvivesAStyle) {
  TTreeItemStyle style;
  style.Height = 24;
  TVornTreeViewItem automatic;
  automatic.ApplyStyle(&style);
  EXPECT_EQ(automatic.Height(), 24);
  TVornTreeViewItem fixed;
  fixed.SetHeight(30);
  fixed.ApplyStyle(&style);
  EXPECT_EQ(fixed.Height(), 30);
  EXPECT_TRUE(fixed.IsHeightExplicit());
}

TEST(TreeViewItem, ItemByIndexAndSort) {
  TVornTreeViewItem item;
  EXPECT_THROW(item.ItemByIndex(0), EListError);
  for (const char* text : {"c", "a", "b"})
    item.AddItem(std::make_unique<TVornTreeViewItem>()).SetText(QString::fromLatin1(text));
  EXPECT_EQ(item.ItemByIndex(1).Text(), QStringLiteral("a"));
  EXPECT_EQ(item.ItemByIndex(1).ParentItem(), &item);
  // Valid indexes run from 0 to Count() - 1, so Count() itself is refused, as index 0 was while
  // the list was empty.
  EXPECT_THROW(item.ItemByIndex(item.Count()), EListError);
  EXPECT_THROW(item.ItemByIndex(-1), EListError);
  // Sort expects a three-way result, negative when the first item goes before the second, as
  // QString::compare gives it; a plain less-than result would not do.
  item.Sort([](const TVornTreeViewItem& a, const TVornTreeViewItem& b) {
    return a.Text().compare(b.Text());
  });
  EXPECT_EQ(item.ItemByIndex(0).Text(), QStringLiteral("a"));
  EXPECT_EQ(item.ItemByIndex(2).Text(), QStringLiteral("c"));
  // A removed child is handed back deselected.
  TVornTreeViewItem& b = item.ItemByIndex(1);
  b.Select();
  // The caller now owns the child, so the reference b stays valid as long as removed does.
  auto removed = item.RemoveItem(&b);
  ASSERT_NE(removed, nullptr);
  EXPECT_FALSE(removed->IsSelected());
  EXPECT_EQ(item.Count(), 2);
}

// The search takes rectangles as half open: left and top belong to the row, right and bottom do
// not. Children share one coordinate system with their parents, so a1 lies below a and not inside
// it, and it is reached through a only while a is expanded.
TEST(TreeViewItem, ItemByPointInIndexOrderThroughExpandedChildren) {
  // root
  //   a [0,0 - 100,20)
  //     a1 [10,20 - 100,40)   (a expanded)
  //   b [0,40 - 100,60) collapsed, child b1 [10,60 - 100,80)
  //   c hidden [0,80 - 100,100)
  TVornTreeViewItem root;
  TVornTreeViewItem& a = root.AddItem(std::make_unique<TVornTreeViewItem>());
  a.SetBoundsRect(0, 0, 100, 20);
  TVornTreeViewItem& a1 = a.AddItem(std::make_unique<TVornTreeViewItem>());
  a1.SetBoundsRect(10, 20, 100, 40);
  a.Expand();
  TVornTreeViewItem& b = root.AddItem(std::make_unique<TVornTreeViewItem>());
  b.SetBoundsRect(0, 40, 100, 60);
  TVornTreeViewItem& b1 = b.AddItem(std::make_unique<TVornTreeViewItem>());
  b1.SetBoundsRect(10, 60, 100, 80);
  TVornTreeViewItem& c = root.AddItem(std::make_unique<TVornTreeViewItem>());
  c.SetBoundsRect(0, 80, 100, 100);
  c.SetVisible(false);

  struct Case {
    double x, y;
    TVornTreeViewItem* expected;
  };
  // The root itself was never expanded, yet its direct children are found. The point (100, 5)
  // misses because 100 is the right edge of a, and (50, 100) misses because 100 is past c, which
  // is hidden anyway.
  const Case cases[] = {
      {5, 5, &a},        {99.5, 19.9, &a},   {50, 25, &a1},    {5, 25, nullptr}, // left of a1
      {50, 45, &b},      {50, 65, nullptr},                                      // b collapsed
      {50, 85, nullptr},                                                         // c hidden
      {100, 5, nullptr}, {50, 100, nullptr}, {-1, 5, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    EXPECT_EQ(root.ItemByPoint(k.x, k.y), k.expected);
  }
  b.Expand();
  EXPECT_EQ(root.ItemByPoint(50, 65), &b1);
  root.CollapseAll();
  EXPECT_FALSE(a.IsExpanded());
  EXPECT_EQ(root.ItemByPoint(50, 25), nullptr);
  root.ExpandAll();
  // ExpandAll includes the root it is called on and also a1, which has no children.
  EXPECT_TRUE(root.IsExpanded() && a.IsExpanded() && b.IsExpanded() && a1.IsExpanded());
}

// A list set on a row goes down through its children, here two levels, and into the glyph of a
// style that is already applied. The index belongs to the row alone, and a glyph is shown when the
// row has both a list and an index other than -1.
TEST(TreeViewItem, ImagesPassedToChildren) {
  TTreeItemStyle style;
  style.Glyph = TTreeItemGlyph{};
  TVornTreeViewItem root;
  EXPECT_EQ(root.ImageIndex(), -1);
  EXPECT_FALSE(root.IsImageIndexStored());
  TVornTreeViewItem& a = root.AddItem(std::make_unique<TVornTreeViewItem>());
  TVornTreeViewItem& a1 = a.AddItem(std::make_unique<TVornTreeViewItem>());
  a.SetImageIndex(4);
  a.ApplyStyle(&style);
  EXPECT_FALSE(a.IsGlyphShown()); // an index but no images
  root.SetImages(FakeImages(1));
  EXPECT_EQ(a.Images(), FakeImages(1));
  EXPECT_EQ(a1.Images(), FakeImages(1));
  EXPECT_EQ(style.Glyph->Images, FakeImages(1));
  EXPECT_EQ(style.Glyph->ImageIndex, 4);
  EXPECT_TRUE(a.IsGlyphShown());
  EXPECT_TRUE(a.IsImageIndexStored());
  a.SetImageIndex(-1);
  EXPECT_EQ(style.Glyph->ImageIndex, -1);
  EXPECT_FALSE(a.IsGlyphShown());

  // While loading the list stays with the row.
  root.SetLoading(true);
  root.SetImages(FakeImages(2));
  EXPECT_EQ(a.Images(), FakeImages(1));
  root.SetLoading(false);
  a.FreeStyle();
}

// The minimum size is measured when asked for and then kept. A change that can alter it drops the
// kept value, and a call that changes nothing must not, which the count of measurer calls shows.
TEST(TreeViewItem, MinimumSizeCachedUntilTextLayoutOrExpansionChange) {
  int measured = 0;
  TVornTreeViewItem item;
  item.SetTextMeasurer([&measured](const QString& text) {
    ++measured;
    return QSizeF(7.0 * text.size(), 16);
  });
  item.SetText(QStringLiteral("abc"));
  EXPECT_EQ(item.MinItemSize(), QSizeF(21, 16));
  EXPECT_EQ(item.MinItemSize(), QSizeF(21, 16));
  EXPECT_EQ(measured, 1);

  struct Step {
    const char* name;
    std::function<void()> change;
    bool measuresAgain;
  };
  // The steps run in this order on one row and build on each other: "same text" needs the "abc"
  // set above, and "expanded again" needs the step before it.
  const Step steps[] = {
      {"same text", [&] { item.SetText(QStringLiteral("abc")); }, false},
      {"new text", [&] { item.SetText(QStringLiteral("abcd")); }, true},
      {"expanded", [&] { item.Expand(); }, true},
      {"expanded again", [&] { item.Expand(); }, false},
      {"inflate", [&] { item.Inflate(); }, true},
      {"text settings", [&] { item.TextSettingsChanged(); }, true},
      {"text settings, explicit height",
       [&] {
         // With an explicit height, new text settings no longer drop the kept size, and setting
         // the height does not drop it either.
         item.SetHeight(40);
         item.TextSettingsChanged();
       },
       false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const int before = measured;
    s.change();
    // The size has to be asked for here, because a dropped value is measured again on the next
    // request.
    item.MinItemSize();
    EXPECT_EQ(measured - before, s.measuresAgain ? 1 : 0);
  }
  // Four characters at 7 give 28. The explicit height of 40 does not enter into the minimum size,
  // which keeps the measured 16.
  EXPECT_EQ(item.MinItemSize(), QSizeF(28, 16));
  EXPECT_FALSE(TVornTreeViewItem::WordWrap());
}
