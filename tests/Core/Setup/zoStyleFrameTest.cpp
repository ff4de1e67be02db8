// The colour box and the style scheme frame offscreen: the box tells every change of its
// colour, picked or assigned; the frame lists the entries, mirrors the shown one and counts
// the user's clicks only, never its own filling of the editors.

#include "Core/Setup/zoStyleFrame.h"
#include "Core/Setup/zoColorBoxFrame.h"

#include "Core/MainForm/zoMainColorSchemes.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/support/TableScheme.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(ColorBox, TellsEveryChangePickedOrAssigned) {
  TfrmColorBox box;
  std::vector<uint32_t> told;
  box.OnChange = [&told](TfrmColorBox* sender) { told.push_back(sender->Selected()); };
  box.SetSelected(0xFF112233);
  box.SetSelected(0xFF112233);
  uint32_t offered = 0;
  box.ChooseColor = [&offered](uint32_t& color) {
    offered = color;
    color = 0xFFABCDEF;
    return true;
  };
  QTest::mouseClick(box.Combo(), Qt::LeftButton);
  EXPECT_EQ(offered, 0xFF112233U);
  // A cancelled chooser changes nothing.
  box.ChooseColor = [](uint32_t&) { return false; };
  QTest::mouseClick(box.Combo(), Qt::LeftButton);
  EXPECT_EQ(told, (std::vector<uint32_t>{0xFF112233, 0xFFABCDEF}));
  EXPECT_EQ(box.Combo()->text(), QStringLiteral("#ABCDEF"));
}

TEST(StyleFrame, MirrorsTheShownEntryAndCountsClicksOnly) {
  TMainColorSchemes schemes(tt_test::DescribedTableScheme());
  TTarvoGridScheme* scheme = schemes.BrowseScheme();
  TfrStyleScheme frame;
  frame.resize(500, 260);
  frame.show();
  int told = 0;
  frame.OnChange = [&told](TfrStyleScheme*) { ++told; };
  frame.Init(scheme, &scheme->Styles(), false);
  ASSERT_EQ(frame.lbItems()->count(), 5);
  EXPECT_EQ(frame.lbItems()->item(0)->text(), QStringLiteral("Tables"));
  EXPECT_EQ(frame.lbItems()->currentRow(), 0);
  EXPECT_TRUE(frame.paColor()->isVisible());
  EXPECT_FALSE(frame.paBackColor()->isVisible());
  EXPECT_EQ(frame.clColor()->Selected(), 0xFFFFFFFFU);

  // "Fixed cell": its back colour is filled into the box without counting.
  frame.lbItems()->setCurrentRow(2);
  EXPECT_FALSE(frame.paColor()->isVisible());
  EXPECT_TRUE(frame.paBackColor()->isVisible());
  EXPECT_TRUE(frame.BackColor()->isChecked());
  EXPECT_FALSE(frame.ForeColor()->isEnabled());
  EXPECT_EQ(frame.clBackColor()->Selected(), 0xFFD3D3D3U);
  EXPECT_EQ(told, 0);

  QTest::mouseClick(frame.BackColor(), Qt::LeftButton);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(frame.Changes(), 1);
  EXPECT_FALSE(frame.clBackColor()->isEnabled());
  // The scheme itself changes only on Save.
  EXPECT_TRUE(scheme->Styles().Fixed().HasBackColor());
  frame.Save();
  EXPECT_FALSE(scheme->Styles().Fixed().HasBackColor());
  EXPECT_TRUE(frame.Modified());
}

} // namespace
