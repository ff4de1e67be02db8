// The main window's firm filter without widgets: the FilterByFirm toggle and its action
// state, the tool bar's controls (apply, combo, drop-down, lower level), the profile's firm
// list, the lower-level firms of a clearing firm's user and the reset of a session.

#include "Core/MainForm/zoFirmFilter.h"

#include "Base/zoLists.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

class FirmFilterTest : public ::testing::Test {
 protected:
  FirmFilterTest() {
    fFilter.SetCaption(Q("Apply &Firm Filter"));
    fFilter.OnFilterChanged = [this] { ++fFilterChanges; };
    fFilter.OnStateChanged = [this] {
      ++fStateChanges;
      if (fFilter.FirmReordering)
        fReorderedKeys << fFilter.ComboKey;
    };
    fFilter.RefreshList = [this] {
      ++fRefreshes;
      return fRows;
    };
    fFilter.ProfileFirms = [this] { return &fProfile; };
  }

  TMainFirmFilter fFilter{true};
  TEnabledStringList fProfile;
  int fFilterChanges = 0;
  int fStateChanges = 0;
  int fRefreshes = 0;
  int fRows = 3;
  QStringList fReorderedKeys;
};

TEST_F(FirmFilterTest, FilterByFirmTogglesAndShowsTheFirmOnTheBar) {
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Param()->Name(), Q("FIRMID"));

  fFilter.FilterByFirm(true, Q("MB0002"));
  EXPECT_TRUE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Firm(), Q("MB0002"));
  // One change of the parameter for value and flag together.
  EXPECT_EQ(fFilterChanges, 1);
  // The combo was told the firm as the window's own change, the toggles follow the filter.
  EXPECT_EQ(fReorderedKeys, QStringList{Q("MB0002")});
  EXPECT_FALSE(fFilter.FirmReordering);
  EXPECT_TRUE(fFilter.Apply.Down);
  EXPECT_TRUE(fFilter.Apply.Enabled);
  EXPECT_TRUE(fFilter.LowerLevel.Enabled);
  EXPECT_EQ(fFilter.ComboTextColor, TMainFirmFilter::kEnabledTextColor);

  // The same firm's record again switches it off; the firm stays in the combo.
  fFilter.FilterByFirm(true, Q("MB0002"));
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_FALSE(fFilter.Apply.Down);
  EXPECT_FALSE(fFilter.LowerLevel.Enabled);
  EXPECT_EQ(fFilter.ComboTextColor, TMainFirmFilter::kDisabledTextColor);

  // Another firm while on moves the filter; no firm switches it off.
  fFilter.FilterByFirm(true, Q("MB0001"));
  fFilter.FilterByFirm(true, Q("MB0003"));
  EXPECT_TRUE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Firm(), Q("MB0003"));
  fFilter.FilterByFirm(false, QString());
  EXPECT_FALSE(fFilter.Enabled());
  // Nothing was added to a profile list that is not in use.
  EXPECT_EQ(fProfile.Count(), 0);
  EXPECT_EQ(fRefreshes, 0);
}

TEST_F(FirmFilterTest, TheActionFollowsTheFilterAndTheActiveRecord) {
  const struct {
    bool FilterOn;
    bool BrowserHasFirm;
    bool CurrentAccepted;
    bool Enabled;
  } cases[] = {
      {false, false, false, false}, {false, true, false, false}, {false, true, true, true},
      {true, false, false, true},   {true, true, false, true},
  };
  for (const auto& c : cases) {
    if (c.FilterOn != fFilter.Enabled())
      fFilter.FilterByFirm(c.FilterOn, Q("MB0001"));
    fFilter.ComboText = Q("MB0001 Demo Bank");
    const TFilterByFirmState state = fFilter.Update(c.BrowserHasFirm, c.CurrentAccepted);
    EXPECT_EQ(state.Enabled, c.Enabled) << c.FilterOn << c.BrowserHasFirm << c.CurrentAccepted;
    EXPECT_EQ(state.Checked, c.FilterOn);
    EXPECT_EQ(state.Caption,
              c.FilterOn ? Q("Apply &Firm Filter MB0001 Demo Bank") : Q("Apply &Firm Filter"));
  }
  EXPECT_FALSE(fFilter.Update(false, false).ListChecked);
  fProfile.SetEnabled(true);
  EXPECT_TRUE(fFilter.Update(false, false).ListChecked);
  fFilter.ProfileFirms = nullptr;
  EXPECT_FALSE(fFilter.Update(false, false).ListChecked);
}

TEST_F(FirmFilterTest, AFirmJoinsTheProfileListInUseOnce) {
  fProfile.Add(Q("MB0001"));
  fProfile.SetEnabled(true);
  fFilter.FilterByFirm(true, Q("MB0002"));
  EXPECT_EQ(fProfile.Count(), 2);
  EXPECT_EQ(fProfile.IndexOf(Q("MB0002")), 1);
  EXPECT_EQ(fRefreshes, 1);
  fFilter.FilterByFirm(true, Q("MB0002")); // off
  fFilter.FilterByFirm(true, Q("MB0002")); // on again: already listed
  EXPECT_EQ(fProfile.Count(), 2);
  EXPECT_EQ(fRefreshes, 1);
  fFilter.FilterByFirm(true, Q("MB0001"));
  EXPECT_EQ(fProfile.Count(), 2);
}

TEST_F(FirmFilterTest, TheComboChoosesAndTheToggleApplies) {
  // The user picks a firm: the filter takes it and is on.
  fFilter.ComboKey = Q("MB0003");
  fFilter.ComboHasRow = true;
  fFilter.ComboChanged();
  EXPECT_TRUE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Firm(), Q("MB0003"));
  EXPECT_TRUE(fFilter.Apply.Down);

  // Released, the toggle switches the filter off and keeps the firm; pressed, on again.
  fFilter.Apply.Down = false;
  fFilter.ApplyClick();
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Firm(), Q("MB0003"));
  EXPECT_TRUE(fFilter.Apply.Enabled);
  fFilter.Apply.Down = true;
  fFilter.ApplyClick();
  EXPECT_TRUE(fFilter.Enabled());

  // A change the window made itself is not the user's choice.
  fFilter.FirmReordering = true;
  fFilter.ComboKey = Q("MB0001");
  fFilter.ComboChanged();
  fFilter.FirmReordering = false;
  EXPECT_EQ(fFilter.Firm(), Q("MB0003"));

  // The combo left without a row switches the filter off.
  fFilter.ComboKey.clear();
  fFilter.ComboHasRow = false;
  fFilter.ComboChanged();
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_FALSE(fFilter.Apply.Enabled);
  // Nothing to apply: the toggle pops up again.
  fFilter.Apply.Down = true;
  fFilter.ApplyClick();
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_FALSE(fFilter.Apply.Down);
}

TEST_F(FirmFilterTest, DropDownCloseUpAndTheListSize) {
  fFilter.DropDown();
  EXPECT_EQ(fFilter.ComboTextColor, TMainFirmFilter::kEnabledTextColor);
  EXPECT_EQ(fFilter.ComboChangeDelay, 3000U);
  fFilter.CloseUp();
  EXPECT_EQ(fFilter.ComboTextColor, TMainFirmFilter::kDisabledTextColor);
  EXPECT_EQ(fFilter.ComboChangeDelay, 1500U);
  fFilter.FilterByFirm(true, Q("MB0001"));
  fFilter.DropDown();
  fFilter.CloseUp();
  EXPECT_EQ(fFilter.ComboTextColor, TMainFirmFilter::kEnabledTextColor);

  fRows = 3;
  fFilter.RefreshFirmList();
  EXPECT_EQ(fFilter.DropDownCount, 8);
  fRows = 12;
  fFilter.RefreshFirmList();
  EXPECT_EQ(fFilter.DropDownCount, 12);

  // The dialog refreshes the list only on OK; without a dialog nothing happens.
  fFilter.FirmFilterList();
  EXPECT_EQ(fRefreshes, 2);
  bool ok = false;
  fFilter.ShowFirmFilterDialog = [&ok] { return ok; };
  fFilter.FirmFilterList();
  EXPECT_EQ(fRefreshes, 2);
  ok = true;
  fFilter.FirmFilterList();
  EXPECT_EQ(fRefreshes, 3);
}

TEST_F(FirmFilterTest, LowerLevelFirmsOfAClearingFirmsUser) {
  // Any firm may be filtered by while there are no lower-level firms.
  EXPECT_TRUE(fFilter.AcceptedByLowerLevel(Q("MB0009")));

  // Only a successful load for a user who is no administrator, with the clearing filter.
  fFilter.LowerLevelFirmsLoaded(false, false, true, Q("MB0001"), {Q("MB0002")});
  fFilter.LowerLevelFirmsLoaded(true, true, true, Q("MB0001"), {Q("MB0002")});
  fFilter.LowerLevelFirmsLoaded(true, false, false, Q("MB0001"), {Q("MB0002")});
  EXPECT_TRUE(fFilter.LowerLevelFirms().isEmpty());

  fFilter.FilterByFirm(true, Q("MB0003"));
  fFilter.LowerLevelFirmsLoaded(true, false, true, Q("MB0002"),
                                {Q("MB0003"), Q("MB0001"), Q("MB0003")});
  EXPECT_EQ(fFilter.LowerLevelFirms(), (QStringList{Q("MB0001"), Q("MB0002"), Q("MB0003")}));
  EXPECT_TRUE(fFilter.AcceptedByLowerLevel(Q("MB0001")));
  EXPECT_FALSE(fFilter.AcceptedByLowerLevel(Q("MB0009")));
  EXPECT_FALSE(fFilter.AcceptedByLowerLevel(Q("mb0001")));
  // The filter is back on the own firm, off.
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Firm(), Q("MB0002"));
  EXPECT_EQ(fReorderedKeys.last(), Q("MB0002"));

  // The lower-level view follows its toggle.
  int switched = 0;
  fFilter.OnLowerLevelChanged = [&switched] { ++switched; };
  fFilter.LowerLevel.Down = true;
  fFilter.LowerLevelClick();
  EXPECT_TRUE(fFilter.LowerLevelView());
  EXPECT_EQ(fFilter.FirmFilterParams(), Q("FIRMID;CLEARINGFIRMID"));
  fFilter.LowerLevel.Down = false;
  fFilter.LowerLevelClick();
  EXPECT_EQ(fFilter.FirmFilterParams(), Q("FIRMID"));
  EXPECT_EQ(switched, 2);

  // A new session starts with nothing of the last.
  fFilter.FilterByFirm(true, Q("MB0001"));
  fFilter.LowerLevel.Down = true;
  fFilter.LowerLevelClick();
  fFilter.Reset();
  EXPECT_FALSE(fFilter.Enabled());
  EXPECT_EQ(fFilter.Firm(), QString());
  EXPECT_TRUE(fFilter.LowerLevelFirms().isEmpty());
  EXPECT_FALSE(fFilter.LowerLevelView());
  EXPECT_FALSE(fFilter.LowerLevel.Down);
  EXPECT_FALSE(fFilter.Apply.Enabled);
  EXPECT_TRUE(fFilter.AcceptedByLowerLevel(Q("MB0009")));
}

TEST_F(FirmFilterTest, PositionWindowsNeedAFirmThatOwnsPositions) {
  const struct {
    const char* Code;
    int Selected;
    int Type;
    bool Matches;
  } cases[] = {
      {"Firms", 1, 0x2000, true},  {"RiskFirms", 1, 0x4001, true},      {"firms", 1, 0x6000, true},
      {"Firms", 2, 0x2000, false}, {"Firms", 0, 0x2000, false},         {"Firms", 1, 0x1FFF, false},
      {"Firms", 1, -1, false},     {"FirmRelations", 1, 0x2000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirmTypeMatches(Q(c.Code), c.Selected, c.Type), c.Matches) << c.Code << c.Type;

  // Outside a firms window the filter decides through the combo's firm.
  EXPECT_FALSE(fFilter.PositionsAllowed(Q("Orders"), 1, -1));
  fFilter.ComboKey = Q("MB0002");
  fFilter.ComboHasRow = true;
  fFilter.ComboFirmType = 0x4000;
  fFilter.ComboChanged();
  EXPECT_TRUE(fFilter.PositionsAllowed(Q("Orders"), 0, -1));
  // In a firms window the selected firm decides.
  EXPECT_FALSE(fFilter.PositionsAllowed(Q("Firms"), 1, 1));
  EXPECT_TRUE(fFilter.PositionsAllowed(Q("Firms"), 1, 0x2000));
  fFilter.ComboFirmType = 1;
  EXPECT_FALSE(fFilter.PositionsAllowed(Q("Orders"), 1, -1));
  fFilter.ComboFirmType = 0x2000;
  fFilter.Apply.Down = false;
  fFilter.ApplyClick();
  EXPECT_FALSE(fFilter.PositionsAllowed(Q("Orders"), 1, -1));
}

TEST(FirmFilterButtons, TheLowerLevelToggleIsOnlyForTheClearingFilter) {
  TMainFirmFilter plain;
  EXPECT_FALSE(plain.LowerLevel.Visible);
  plain.FilterByFirm(true, Q("MB0001"));
  EXPECT_FALSE(plain.LowerLevel.Enabled);
  int gone = 0;
  {
    TMainFirmFilter clearing(true);
    clearing.OnDestroyed = [&gone] { ++gone; };
    EXPECT_TRUE(clearing.LowerLevel.Visible);
  }
  EXPECT_EQ(gone, 1);
}

} // namespace
