// The value list window's rules: the chosen-row count and the three-state box, the OK rules
// with the 10,000 limit, the focused row and the outcome.

#include "Core/Filters/zoLookupPopup.h"

#include <gtest/gtest.h>

namespace {

TEST(LookupPopupTest, OKNeedsSomethingToTakeOrToClearAndAtMostTheLimit) {
  struct Case {
    int initial;
    int current;
    bool ok;
  };
  const Case cases[] = {{0, 0, false},    {0, 1, true},      {3, 0, true},
                        {0, 10000, true}, {0, 10001, false}, {5, 10001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    TLookupPopupModel popup;
    popup.Show(20000, c.initial, -1, -1);
    popup.ChosenChanged(c.current);
    EXPECT_EQ(popup.OKEnabled(), c.ok);
  }
}

TEST(LookupPopupTest, SelectedBoxCountsAndMarksAll) {
  TLookupPopupModel popup("Selected");
  popup.Show(5, 0, -1, -1);
  EXPECT_EQ(popup.SelectedState(), ssUnchecked);
  EXPECT_FALSE(popup.SelectedBold());
  popup.ChosenChanged(3);
  EXPECT_EQ(popup.SelectedText(), "Selected: 3");
  EXPECT_EQ(popup.SelectedState(), ssGrayed);
  EXPECT_TRUE(popup.SelectedBold());
  EXPECT_EQ(popup.SelectedClicked(ssGrayed), 3);
  EXPECT_EQ(popup.SelectedClicked(ssChecked), 5);
  EXPECT_EQ(popup.SelectedState(), ssChecked);
  EXPECT_EQ(popup.SelectedClicked(ssUnchecked), 0);
  EXPECT_EQ(popup.SelectedText(), "Selected: 0");
}

TEST(LookupPopupTest, FocusesTheStartupRowElseTheFirstChosenAndResetsTheResult) {
  TLookupPopupModel popup;
  popup.Show(10, 1, 4, 7);
  EXPECT_EQ(popup.FocusRow(), 4);
  popup.Close(1);
  EXPECT_EQ(popup.ModalResult(), 1);
  popup.Show(10, 1, 12, 7);
  EXPECT_EQ(popup.FocusRow(), 7);
  EXPECT_EQ(popup.ModalResult(), 0);
  popup.FocusLost();
  EXPECT_EQ(popup.ModalResult(), 0);
}

} // namespace
