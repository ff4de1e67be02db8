// The rearrange dialog on the screen (offscreen): the numbers shown first, typing corrected
// to the limits, OK's state and the edits following the choice, OK arranging, and every window
// closing while the dialog is open.

#include "Core/Desktop/zoMDIWindowsRearrangeDialog.h"

#include "tests/Core/Desktop/MDIFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Opens TdlgWindowsRearrange over a sheet of twelve windows and checks its edits, its choices and
// the bounds it gives the windows. The panel is fixed at 1200 by 800 and snapping is off, so the
// bounds can be compared exactly with the cells of GridRects(). The windows are opened before
// Prepare(), and the expected numbers hold for that count and that size. The last test uses no
// dialog and calls the static ArrangeWithoutDialog() on a manager of its own.
TBaseChildClass gArranged = FakeClass(QStringLiteral("Arranged"));

class RearrangeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gArranged);
    fManager = std::make_unique<TMDIManager>(
        &fHost, [] { return std::make_unique<TFakePanel>(TRect(0, 0, 1200, 800)); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
    fSheet = fManager->ActiveLayer();
    for (int i = 0; i < 12; ++i)
      fManager->AppendChild(&gArranged, {}, {}, true)->Display();
    fDialog = std::make_unique<TdlgWindowsRearrange>();
    fDialog->Prepare(*fSheet);
    fDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fDialog.get()));
  }
  // The dialog was prepared on a sheet of the manager, so it goes first.
  void TearDown() override {
    fDialog.reset();
    fManager.reset();
  }
  // Replaces the text by key events, as a user would; an empty `text` just leaves the edit
  // cleared. The focus stays in the edit afterwards, so the tests see corrections made during
  // typing, not on leaving the field.
  void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  ServiceScope<IModifierKeys> fKeys{&SetModifierKeys, new TFakeModifierKeys};
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDILayer* fSheet = nullptr;
  std::unique_ptr<TdlgWindowsRearrange> fDialog;
};

TEST_F(RearrangeDialog, TypedNumbersAreCorrectedAndOkArranges) {
  EXPECT_EQ(fDialog->windowTitle(), QStringLiteral("Rearrange Windows"));
  // Four columns by three rows hold the twelve windows exactly.
  EXPECT_EQ(fDialog->neVertical()->text(), QStringLiteral("4"));
  EXPECT_EQ(fDialog->neHorizontal()->text(), QStringLiteral("3"));
  EXPECT_TRUE(fDialog->rbTile()->isChecked());
  EXPECT_TRUE(fDialog->Ok()->isEnabled());
  EXPECT_FALSE(fDialog->neVertical()->isEnabled());

  // The click goes near the left edge because a radio button reacts only on its indicator and
  // label, and the centre of a wide one may miss both.
  QTest::mouseClick(fDialog->rbVertical(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
  ASSERT_TRUE(fDialog->rbVertical()->isChecked());
  EXPECT_TRUE(fDialog->neVertical()->isEnabled());
  EXPECT_FALSE(fDialog->neHorizontal()->isEnabled());
  Type(fDialog->neVertical(), QStringLiteral("99"));
  EXPECT_EQ(fDialog->neVertical()->text(), QStringLiteral("7"));
  Type(fDialog->neVertical(), QStringLiteral("0"));
  EXPECT_EQ(fDialog->neVertical()->text(), QStringLiteral("2"));
  // An empty edit is not raised to the lower limit of 2 as a typed 0 is; it stays empty and blocks
  // OK until a number is there again.
  Type(fDialog->neVertical(), QString());
  EXPECT_FALSE(fDialog->Ok()->isEnabled()) << "no number of columns";
  Type(fDialog->neVertical(), QStringLiteral("3"));
  EXPECT_TRUE(fDialog->Ok()->isEnabled());
  fDialog->PreviewBox()->repaint();

  QTest::mouseClick(fDialog->Ok(), Qt::LeftButton);
  const std::vector<QRect> cells =
      GridRects(TRearrangeAxis::Columns, 3, QRectF(0, 0, 1200, 800), 12);
  // Cells are handed out by recency: the most recent window takes cell 0.
  for (int i = 0; i < 12; ++i) {
    const TRect r = fSheet->MRU(i)->Bounds();
    // QRect is built from a size, since its own right and bottom lie one less than the exclusive
    // edges of TRect.
    EXPECT_EQ(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), cells[size_t(i)]) << i;
  }
}

TEST_F(RearrangeDialog, EveryWindowClosingDisablesTheChoices) {
  // Takes the front window each time, because the sheet's list shrinks with each Free(); an index
  // counting up would skip windows.
  while (fSheet->Count() > 0)
    fSheet->MRU(0)->Free();
  QApplication::processEvents();
  fDialog->PreviewBox()->repaint();
  QTest::mouseClick(fDialog->rbCascade(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
  for (QRadioButton* button :
       {fDialog->rbTile(), fDialog->rbCascade(), fDialog->rbVertical(), fDialog->rbHorizontal()}) {
    EXPECT_FALSE(button->isEnabled());
    // Even Tile, which was checked when the dialog opened, is cleared, and the click on the
    // disabled Cascade selects nothing.
    EXPECT_FALSE(button->isChecked());
  }
  EXPECT_FALSE(fDialog->Ok()->isEnabled());
}

TEST(RearrangeWithoutDialog, TilesOrCascades) {
  Bind(gArranged);
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  TMDILayer* sheet = manager->ActiveLayer();
  EXPECT_FALSE(TdlgWindowsRearrange::ArrangeWithoutDialog(*sheet, true)) << "no windows";
  for (int i = 0; i < 5; ++i)
    manager->AppendChild(&gArranged, {}, {}, true)->Display();
  ASSERT_TRUE(TdlgWindowsRearrange::ArrangeWithoutDialog(*sheet, false));
  // The most recent of five cascaded windows lies four steps from the first: with the first at 0,
  // 4 * 20 = 80.
  EXPECT_EQ(sheet->MRU(0)->Bounds().Left, 80);
}

} // namespace
