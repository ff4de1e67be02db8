// The sheet button, navigation and window menu rules over a real desktop model with twelve
// user sheets and fake windows.

#include "Core/Desktop/zoMDISheetBar.h"

#include "MDIFixture.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gSheetWindow = FakeClass(QStringLiteral("SheetWindow"));
// cbAlwaysOnTop sends these windows to the sheet at index 0, whichever sheet is active.
TBaseChildClass gTopWindow = FakeClass(QStringLiteral("TopWindow"), {cbAlwaysOnTop});

// Thirteen sheets: the on-top sheet at index 0 and twelve user sheets, where index i has the
// caption "Sheet i". Tests can therefore use board indexes and sheet numbers alike.
class SheetRules : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gSheetWindow);
    Bind(gTopWindow);
    fManager = MakeManager(fHost);
    fManager->Empty();
    fBoard = fManager->ActiveBoard();
    fBoard->Item(1)->SetCaption(QStringLiteral("Sheet 1"));
    fBoard->Item(1)->SetIcon(0);
    // Count() is read before the append, so it is the new sheet's index. The icon cycles through
    // -1, 0 and 1: index 3 gets -1, index 4 gets 0, index 5 gets 1.
    while (fBoard->Count() < 13)
      fBoard->Append(QStringLiteral("Sheet %1").arg(fBoard->Count()), fBoard->Count() % 3 - 1);
    fBoard->SetActive(1);
  }
  void TearDown() override { fManager.reset(); }

  // May return null when the manager gives no window, so tests that depend on it assert the
  // result.
  TBaseChild* Open(const TBaseChildClass& clazz) {
    TBaseChild* window = fManager->AppendChild(&clazz, {}, {}, true);
    if (window)
      window->Display();
    return window;
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDIBoard* fBoard = nullptr;
};

TEST_F(SheetRules, HintsAndButtonTexts) {
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    const QString hint = SheetButtonHint(*fBoard->Item(i));
    if (i <= 9)
      EXPECT_EQ(hint, QStringLiteral("Sheet %1 (Alt+%1)").arg(i));
    else
      EXPECT_EQ(hint, QStringLiteral("Sheet %1").arg(i));
  }
  // 0 and 10 lie just outside the range 1 to 9 that has a shortcut.
  EXPECT_EQ(SheetShortcutSuffix(0), "");
  EXPECT_EQ(SheetShortcutSuffix(10), "");

  TMDILayer* withIcon = fBoard->Item(1);    // icon 0
  TMDILayer* withoutIcon = fBoard->Item(3); // icon -1
  ASSERT_GE(withIcon->Icon(), 0);
  ASSERT_LT(withoutIcon->Icon(), 0);
  // With false the caption is dropped if there is an icon to show. A sheet without one falls back
  // to its caption, so its button is not blank.
  EXPECT_EQ(SheetButtonText(*withIcon, false), "") << "the icon alone";
  EXPECT_EQ(SheetButtonText(*withoutIcon, false), "Sheet 3");
  EXPECT_EQ(SheetButtonText(*withIcon, true), "Sheet 1");

  const QString forty = QString(40, QLatin1Char('x'));
  withIcon->SetCaption(forty);
  // A caption of 40 characters is cut to 32 plus the dots.
  EXPECT_EQ(SheetButtonText(*withIcon, true), QString(32, QLatin1Char('x')) + "...");
  EXPECT_EQ(SheetButtonHint(*withIcon), forty + " (Alt+1)") << "hints keep the whole caption";
}

TEST_F(SheetRules, NavigationHasNoWrapAround) {
  // Where Expected equals Active no move is possible and both calls must return false. The last
  // case passes 9, which is no known direction, and stays put.
  struct Case {
    int Active, Direction, Expected;
  } const cases[] = {
      {1, sdNext, 2},  {12, sdNext, 12}, {1, sdPrevious, 1}, {5, sdPrevious, 4},
      {7, sdFirst, 1}, {3, sdLast, 12},  {4, 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Active << " dir " << c.Direction);
    fBoard->SetActive(c.Active);
    const bool moves = c.Expected != c.Active;
    // Asked before ChooseLayer(), which changes the active sheet that the answer depends on.
    EXPECT_EQ(CanChooseLayer(*fManager, c.Direction), moves);
    EXPECT_EQ(ChooseLayer(*fManager, c.Direction), moves);
    EXPECT_EQ(fBoard->Active(), c.Expected);
  }
  // sdBack returns to the sheet that was active before, 2, not to the neighbour 5.
  fBoard->SetActive(2);
  fBoard->SetActive(6);
  ASSERT_TRUE(CanChooseLayer(*fManager, sdBack));
  EXPECT_TRUE(ChooseLayer(*fManager, sdBack));
  EXPECT_EQ(fBoard->Active(), 2);
}

TEST_F(SheetRules, AltDigitsChooseSheetsOneToNine) {
  EXPECT_TRUE(SheetDialogKey(*fManager, Qt::Key_9, Qt::AltModifier));
  EXPECT_EQ(fBoard->Active(), 9);
  // Alt+0 chooses nothing, and Alt must be the sole modifier. The refused keys leave sheet 9
  // active.
  EXPECT_FALSE(SheetDialogKey(*fManager, Qt::Key_0, Qt::AltModifier));
  EXPECT_FALSE(SheetDialogKey(*fManager, Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier));
  EXPECT_FALSE(SheetDialogKey(*fManager, Qt::Key_3, Qt::ControlModifier));
  EXPECT_EQ(fBoard->Active(), 9);
  // Deletes from the end, the active sheet 9 included, until the on-top sheet and user sheets 1
  // and 2 remain.
  while (fBoard->Count() > 3)
    fBoard->Delete(fBoard->Count() - 1);
  EXPECT_FALSE(SheetDialogKey(*fManager, Qt::Key_3, Qt::AltModifier)) << "only two user sheets";
  EXPECT_TRUE(SheetDialogKey(*fManager, Qt::Key_2, Qt::AltModifier));
}

TEST_F(SheetRules, WindowMenuListsTenThenOtherWindows) {
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(Open(gTopWindow), nullptr);
  for (int i = 0; i < 9; ++i)
    ASSERT_NE(Open(gSheetWindow), nullptr);
  ASSERT_EQ(fBoard->Item(0)->Count(), 3);
  // Twelve windows are open. The menu lists ten and adds one closing entry, 11 in all.
  const std::vector<TWindowMenuEntry> entries = WindowMenuEntries(*fManager);
  ASSERT_EQ(entries.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[size_t(i)].Kind, TWindowMenuEntry::Window);
    // The tenth entry has the digit 0: for i = 9, (9 + 1) mod 10 is 0.
    EXPECT_TRUE(entries[size_t(i)].Text.startsWith(QStringLiteral("&%1. ").arg((i + 1) % 10)));
    EXPECT_EQ(entries[size_t(i)].OnTop, i < 3);
  }
  EXPECT_EQ(entries[0].Frame, fBoard->Item(0)->Item(0));
  // The three on-top windows come first, which leaves seven places for the sheet. Its windows 7
  // and 8 are not listed.
  EXPECT_EQ(entries[3].Frame, fBoard->Item(1)->Item(0));
  EXPECT_EQ(entries[10].Kind, TWindowMenuEntry::OtherWindows);
  EXPECT_EQ(entries[10].Text, "&Other Windows...");
  // The active window is the last one opened, the ninth of the sheet: not listed.
  ASSERT_EQ(fManager->ActiveFrame(), fBoard->Item(1)->Item(8));
  EXPECT_TRUE(entries[10].Checked);
}

// With two windows all of them fit, so the closing entry is GoToWindow and the check mark stays on
// the active window's own entry.
TEST_F(SheetRules, ShortWindowMenuEndsWithGoToWindow) {
  Open(gSheetWindow);
  Open(gSheetWindow);
  const std::vector<TWindowMenuEntry> entries = WindowMenuEntries(*fManager);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[1].Checked) << "the active window";
  EXPECT_FALSE(entries[0].Checked);
  EXPECT_EQ(entries[2].Kind, TWindowMenuEntry::GoToWindow);
  EXPECT_FALSE(entries[2].Checked);
}

TEST_F(SheetRules, MoveToSheetMenu) {
  EXPECT_TRUE(MoveToSheetEntries(*fManager).empty()) << "no active window";
  // Activated before Open(), so the window comes up on sheet 4. That is entry 3, as the on-top
  // sheet is not offered and entry i is sheet i + 1.
  fBoard->SetActive(4);
  Open(gSheetWindow);
  const std::vector<TMoveToSheetEntry> entries = MoveToSheetEntries(*fManager);
  // Twelve sheets, a separator at 12 and the new window entry at 13, which has no layer.
  ASSERT_EQ(entries.size(), 14u);
  EXPECT_EQ(entries[0].Layer, fBoard->Item(1));
  EXPECT_TRUE(entries[3].Checked);
  EXPECT_FALSE(entries[0].Checked);
  EXPECT_TRUE(entries[12].Separator);
  EXPECT_EQ(entries[13].Layer, nullptr);
  EXPECT_EQ(entries[13].Text, "New Window...");
}

} // namespace
