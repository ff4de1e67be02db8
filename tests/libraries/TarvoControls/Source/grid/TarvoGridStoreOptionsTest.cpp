// The option setter and the mark stores: a grid that sets vgoCheckboxes or vgoMultiSelect
// must make the store, and free it when the option goes; a descendant that does not is told
// at once with the fixed texts.

#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

// Stores that it may forget to make or to free.
class TForgetfulGrid : public TCustomVornGrid {
 public:
  void CreateSelection() override { Selection = MakeSelection; }
  void DeleteSelection() override { Selection = !FreeSelection; }
  void CreateCheckList() override { Checks = MakeChecks; }
  void DeleteCheckList() override { Checks = !FreeChecks; }
  ITarvoBookmarks* GetSelectionBookmarks() override { return Selection ? &Store : nullptr; }
  ITarvoBookmarks* GetCheckListBookmarks() override { return Checks ? &Store : nullptr; }
  bool MakeSelection = true;
  bool FreeSelection = true;
  bool MakeChecks = true;
  bool FreeChecks = true;
  bool Selection = false;
  bool Checks = false;
  tt_test::TRecordingBookmarks Store;
};

TEST(GridStoreOptions, AStoreNotMadeOrNotFreedIsAProgramError) {
  struct Case {
    TVornGridOption option;
    bool make;
    bool free;
    const char* error;
  };
  const Case cases[] = {
      {vgoCheckboxes, false, true, "Hey! Ensure CheckList is created (override CreateCheckList)"},
      {vgoCheckboxes, true, false, "Hey! Ensure CheckList is destroyed (override DeleteCheckList)"},
      {vgoMultiSelect, false, true, "Hey! Ensure Selection is created (override CreateSelection)"},
      {vgoMultiSelect, true, false,
       "Hey! Ensure Selection is destroyed (override DeleteSelection)"},
      {vgoCheckboxes, true, true, nullptr},
      {vgoMultiSelect, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error != nullptr ? c.error : "both made and freed");
    tt_test::TFakeTextMeasurer measurer;
    TForgetfulGrid grid;
    grid.SetTextMeasurer(&measurer);
    grid.MakeChecks = grid.MakeSelection = c.make;
    grid.FreeChecks = grid.FreeSelection = c.free;
    const std::string on = tt_test::ErrorText<EAssertionFailed>(
        [&] { grid.SetOptions(grid.Options() | GridOptionBit(c.option)); });
    const std::string off = tt_test::ErrorText<EAssertionFailed>(
        [&] { grid.SetOptions(grid.Options() & ~GridOptionBit(c.option)); });
    if (c.error == nullptr) {
      EXPECT_EQ(on, tt_test::kNoError);
      EXPECT_EQ(off, tt_test::kNoError);
    } else {
      EXPECT_EQ(c.make ? off : on, c.error);
    }
  }
}

} // namespace
