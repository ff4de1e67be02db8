// A tree row as a widget: its parts laid out left to right (a hidden part takes no room), and
// presses on the button and the check box.

#include "libraries/TarvoControls/Source/VornTreeViewItemControl.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {
TTreeItemPart Part(double width) {
  TTreeItemPart part;
  part.Width = width;
  return part;
}
} // namespace

TEST(TreeItemParts, HiddenPartsTakeNoRoomAndTheRestMoveLeft) {
  TTreeItemStyle style;
  style.Button = Part(16);
  style.Check = Part(17);
  style.Glyph = TTreeItemGlyph{};
  const QRectF bounds(10, 0, 200, 20);
  struct Case {
    bool button, check, glyph;
    double checkLeft, textLeft;
  };
  const Case cases[] = {
      {true, true, true, 26, 10 + 16 + 17 + 20 + 2},
      {false, true, false, 10, 10 + 17 + 2},
      {true, false, false, -1, 10 + 16 + 2},
      {false, false, true, -1, 10 + 20 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << c.check << c.glyph);
    const TTreeItemPartRects parts = LayOutTreeItemParts(style, bounds, c.button, c.check, c.glyph);
    EXPECT_EQ(parts.Button.isNull(), !c.button);
    EXPECT_EQ(parts.Glyph.isNull(), !c.glyph);
    if (c.check) {
      EXPECT_DOUBLE_EQ(parts.Check.left(), c.checkLeft);
    } else {
      EXPECT_TRUE(parts.Check.isNull());
    }
    EXPECT_DOUBLE_EQ(parts.Text.left(), c.textLeft);
    EXPECT_DOUBLE_EQ(parts.Text.right(), bounds.right());
    if (c.glyph) {
      EXPECT_EQ(parts.Glyph.size(), QSizeF(16, 16));
    }
  }
}

TEST(TreeItemControl, PressesOnTheButtonAndTheCheckBox) {
  TVornTreeViewItemControl control;
  control.resize(200, 20);
  control.Item().SetText("row");
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  // No child: no button, the check box first.
  EXPECT_TRUE(control.PartRects().Button.isNull());
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.PartRects().Check.center().toPoint());
  EXPECT_TRUE(control.Item().IsChecked());
  control.Item().AddItem(std::make_unique<TVornTreeViewItem>());
  ASSERT_FALSE(control.PartRects().Button.isNull());
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.PartRects().Button.center().toPoint());
  EXPECT_TRUE(control.Item().IsExpanded());
  EXPECT_TRUE(control.ItemStyle().Button->Expanded);
  EXPECT_TRUE(control.Item().IsChecked()); // the check box stayed
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.PartRects().Text.center().toPoint());
  EXPECT_TRUE(control.Item().IsExpanded());
  // Hiding the last child hides the button again.
  control.Item().ItemByIndex(0).SetVisible(false);
  EXPECT_TRUE(control.PartRects().Button.isNull());
}
