// Grid options, columns, header and the model's notifications to its presentation.

#include "libraries/TarvoControls/Source/TarvoGridModel.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridColumns.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

// A column with a caption and a hint of its own (as a field's title and description).
class TTitledColumn : public TVornGridColumn {
 public:
  using TVornGridColumn::TVornGridColumn;
  // Sets the fallback caption only. ActualCaption() uses it while the column stores no caption of
  // its own.
  void SetTitle(const QString& title) { SetDefaultCaption(title); }
  void SetDescription(const QString& text) { SetDefaultHint(text); }
  void SetDefaultAlign(TColumnAlignment value) { SetDefaultAlignment(value); }
};

// Makes each column the grid creates a TTitledColumn, so tests can reach the default caption, hint
// and alignment through it.
class TTitledModel : public TVornGridModel {
 public:
  std::unique_ptr<TVornGridColumn> CreateGridColumn(TVornGridColumns& collection) override {
    return std::make_unique<TTitledColumn>(collection);
  }
};

struct GridFixture : ::testing::Test {
  // The grid gets plain pointers to the measurer and the view. Both are declared before it, so
  // they are destroyed after it and stay valid as long as it lives.
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  TCustomVornGrid grid{std::make_unique<TTitledModel>()};

  GridFixture() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&view);
  }
  // The cast is unchecked and holds only because TTitledModel::CreateGridColumn returns a
  // TTitledColumn.
  TTitledColumn* Add() { return static_cast<TTitledColumn*>(grid.Columns().Add()); }
};

TEST_F(GridFixture, ANewColumnHasTheDefaults) {
  TVornGridColumn* column = Add();
  EXPECT_TRUE(column->HasOption(vcoVisible));
  EXPECT_TRUE(column->HasOption(vcoResizable));
  EXPECT_TRUE(column->HasOption(vcoClickable));
  EXPECT_TRUE(column->HasOption(vcoDraggable));
  EXPECT_FALSE(column->HasOption(vcoFixed));
  EXPECT_EQ(column->Width(), 64);
  EXPECT_EQ(column->ActualWidth(), 64);
  EXPECT_FALSE(column->CustomWidth());
  // The stored alignment stays caDefault. Only the actual alignment resolves it, here to caLeft,
  // so a later change of the default can still take effect.
  EXPECT_EQ(column->Alignment(), caDefault);
  EXPECT_EQ(column->ActualAlignment(), caLeft);
  EXPECT_EQ(column->MinWidth(), 10);
  EXPECT_EQ(column->MaxWidth(), 10000);
  EXPECT_EQ(column->Index(), 0);
  EXPECT_EQ(grid.ColumnByCell(0), column);
  EXPECT_EQ(grid.CellByColumn(column), 0);
  const TRect padding = column->GridModelColumn()->Padding();
  EXPECT_EQ(padding, TRect(2, 1, 2, 1));
}

TEST_F(GridFixture, WidthBoundsKeepTheirOrderAndTheWidthInside) {
  struct Case {
    const char* what;
    int min;
    int max;
    int width;
    int wantMin;
    int wantMax;
    int wantWidth;
  };
  // In the last case the width starts at 64 and the maximum becomes 300. The minimum of 500 is
  // then cut to 300, which pulls the width up to 300 as well.
  const Case cases[] = {
      {"MinWidth 5 gives 10", 5, 10000, 64, 10, 10000, 64},
      {"MaxWidth 5 stays at MinWidth", 10, 5, 64, 10, 10, 10},
      {"a higher minimum raises the width", 80, 10000, 64, 80, 10000, 80},
      {"a lower maximum lowers the width", 10, 40, 64, 10, 40, 40},
      {"MinWidth above MaxWidth is lowered to it", 500, 300, 64, 300, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new column for each case starts from the default bounds, so limits set by one case cannot
    // affect the next.
    TVornGridColumn* column = Add();
    column->SetWidth(c.width);
    column->SetMaxWidth(c.max);
    // The minimum comes last on purpose. Set first, 500 would be accepted under the default
    // maximum of 10000, and the last case would no longer show a minimum being cut to its maximum.
    column->SetMinWidth(c.min);
    EXPECT_EQ(column->MinWidth(), c.wantMin);
    EXPECT_EQ(column->MaxWidth(), c.wantMax);
    EXPECT_EQ(column->Width(), c.wantWidth);
  }
}

TEST_F(GridFixture, WidthIsLimitedAndZeroReturnsToTheAutomaticWidth) {
  TVornGridColumn* column = Add();
  int sized = 0;
  // Counts width changes made from code. The column index passed along is not needed here.
  grid.OnColumnSized = [&sized](TCustomVornGrid&, int) { ++sized; };
  column->SetWidth(5);
  EXPECT_EQ(column->Width(), 10);
  column->SetWidth(20000);
  EXPECT_EQ(column->Width(), 10000);
  column->SetWidth(120);
  EXPECT_TRUE(column->CustomWidth());
  // The three widths 5, 20000 and 120 each changed the stored width (to 10, 10000 and 120), so
  // each was reported once, clamped or not.
  EXPECT_EQ(sized, 3);
  column->SetWidth(120);
  EXPECT_EQ(sized, 3) << "the same width again";
  // Zero is not clamped to the minimum of 10. It drops the custom width and brings back the
  // default of 64.
  column->SetWidth(0);
  EXPECT_EQ(column->Width(), 64);
  EXPECT_FALSE(column->CustomWidth());
  // Options are a bit mask, so clearing one bit leaves the others alone. A hidden column takes no
  // room: its actual width is 0 and its model column is not visible either.
  column->SetOptions(column->Options() & ~ColumnOptionBit(vcoVisible));
  EXPECT_EQ(column->ActualWidth(), 0);
  EXPECT_FALSE(column->GridModelColumn()->Visible());
}

TEST_F(GridFixture, CaptionAndHintFollowTheDefaultsUnlessSetApart) {
  TTitledColumn* column = Add();
  column->SetTitle(QStringLiteral("Price"));
  column->SetDescription(QStringLiteral("Last price"));
  EXPECT_EQ(column->ActualCaption(), QStringLiteral("Price"));
  EXPECT_EQ(column->GridModelColumn()->HeaderText(), QStringLiteral("Price"));
  column->SetCaption(QStringLiteral("Bid"));
  EXPECT_EQ(column->Caption(), QStringLiteral("Bid"));
  EXPECT_EQ(column->GridModelColumn()->HeaderText(), QStringLiteral("Bid"));
  // A caption equal to the default is stored as empty. That is what lets the next title, "Close",
  // show through; a stored "Price" would have hidden it.
  column->SetCaption(QStringLiteral("Price"));
  EXPECT_TRUE(column->Caption().isEmpty()) << "the default caption is not stored";
  EXPECT_EQ(column->ActualCaption(), QStringLiteral("Price"));
  column->SetTitle(QStringLiteral("Close"));
  EXPECT_EQ(column->ActualCaption(), QStringLiteral("Close")) << "follows the new default";
  EXPECT_EQ(column->GridModelColumn()->HeaderText(), QStringLiteral("Close"));
  // The hint follows the same rule: text equal to the description is not stored, while "Own" is
  // kept and reaches the model column.
  column->SetHint(QStringLiteral("Last price"));
  EXPECT_TRUE(column->Hint().isEmpty());
  column->SetHint(QStringLiteral("Own"));
  EXPECT_EQ(column->GridModelColumn()->Hint(), QStringLiteral("Own"));
}

TEST_F(GridFixture, AlwaysLeftOverridesEveryAlignment) {
  TTitledColumn* right = Add();
  right->SetAlignment(caRight);
  TTitledColumn* centred = Add();
  // One column is aligned by its own setting and the other by its default, so the header option
  // below is checked against both sources.
  centred->SetDefaultAlign(caCenter);
  EXPECT_EQ(right->ActualAlignment(), caRight);
  EXPECT_EQ(right->GridModelColumn()->HeaderAlign(), taRightJustify);
  EXPECT_EQ(centred->ActualAlignment(), caCenter);
  // The option is added to the present ones, so the rest of the header stays as it was.
  // ActualAlignment() and ActualAlign() then give the same answer in their two enumerations.
  grid.Header().SetOptions(grid.Header().Options() | HeaderOptionBit(vhoAlwaysLeft));
  EXPECT_EQ(right->ActualAlignment(), caLeft);
  EXPECT_EQ(centred->ActualAlignment(), caLeft);
  EXPECT_EQ(right->ActualAlign(), taLeftJustify);
}

TEST_F(GridFixture, ColumnsAddedInOneUpdateGiveOneHeaderNotification) {
  grid.Model().BeginUpdate();
  for (int i = 0; i < 10; ++i)
    Add();
  // Nothing reaches the view while the update is open. EndUpdate sends the header settings once in
  // place of ten separate column announcements.
  EXPECT_EQ(view.HeaderSettings, 0);
  grid.Model().EndUpdate();
  EXPECT_EQ(view.ColumnsAdded, 0);
  EXPECT_EQ(view.HeaderSettings, 1);

  Add();
  EXPECT_EQ(view.ColumnsAdded, 1) << "outside an update each column is announced";
  // A single column added outside an update is announced by itself and does not send the header
  // settings again.
  EXPECT_EQ(view.HeaderSettings, 1);
}

TEST_F(GridFixture, ColumnsAddedInOneLayoutLayOutOnce) {
  const int before = grid.LayoutCount();
  grid.LaunchLayout();
  // Layout brackets nest: two launches need two finishes, and only the outer finish lays out.
  grid.LaunchLayout();
  for (int i = 0; i < 10; ++i)
    Add()->SetWidth(50 + i);
  grid.FinishLayout();
  EXPECT_EQ(grid.LayoutCount(), before) << "an inner finish lays nothing out";
  grid.FinishLayout();
  EXPECT_EQ(grid.LayoutCount(), before + 1);
  EXPECT_EQ(view.ColumnsAdded, 0);
  EXPECT_EQ(view.HeaderSettings, 1);
  grid.FinishLayout(); // one too many: nothing
  EXPECT_EQ(grid.LayoutCount(), before + 1);
  // The widths 50 to 59 add up to 545. With 1 for each of the ten columns and the fixed 12, the
  // extent is 567.
  EXPECT_EQ(grid.ColumnAxis().Extent, 12 + 10 * 1 + (50 + 59) * 10 / 2);
}

TEST_F(GridFixture, OptionsBecomeFlavoursAndBaseOptions) {
  TVornGridModel& model = grid.Model();
  EXPECT_EQ(model.Flavors(), TVornGridModel::FlavorsOf(TCustomVornGrid::kDefaultOptions));
  EXPECT_TRUE(model.HasOption(gboColLines));
  EXPECT_TRUE(model.HasOption(gboRowLines));
  EXPECT_TRUE(model.HasOption(gboHeaderClick));
  EXPECT_TRUE(model.HasOption(gboColumnResize));
  EXPECT_TRUE(model.HasOption(gboColumnMove));
  EXPECT_FALSE(model.HasOption(gboAlwaysShowSelection)) << "vgoHideFocus is on by default";

  // One call changes three options. Dropping vgoHideFocus turns gboAlwaysShowSelection on,
  // vgoHideSort takes gboHeaderClick away, and vgoRowHilight shows up neither as a base option nor
  // as a flavour.
  grid.SetOptions((grid.Options() & ~GridOptionBit(vgoHideFocus)) | GridOptionBit(vgoRowHilight) |
                  GridOptionBit(vgoHideSort));
  EXPECT_TRUE(model.HasOption(gboAlwaysShowSelection));
  EXPECT_FALSE(model.HasOption(gboRowSelect)) << "the painter draws the row highlight";
  EXPECT_FALSE(model.HasFlavor(TVornGridFlavor::RowHilight));
  EXPECT_FALSE(model.HasOption(gboHeaderClick));
  EXPECT_TRUE(model.HasFlavor(TVornGridFlavor::HideSort));

  // The row highlight is still set here, yet gboAlwaysShowSelection goes off again as soon as the
  // focus is hidden.
  grid.SetOptions(grid.Options() | GridOptionBit(vgoHideFocus));
  EXPECT_FALSE(model.HasOption(gboAlwaysShowSelection));

  // gboHeader follows vhoVisible in the header's own options, not the options of the grid.
  grid.Header().SetOptions(0);
  EXPECT_FALSE(model.HasOption(gboHeader));
  grid.Header().SetOptions(HeaderOptionBit(vhoVisible));
  EXPECT_TRUE(model.HasOption(gboHeader));
}

TEST_F(GridFixture, HeaderSettingsReachThePresentationOnce) {
  Add();
  Add();
  // Clears what adding the two columns may have recorded, so the counts below start from zero.
  view.HeaderSettings = 0;
  view.HeaderHeights.clear();
  grid.Model().SetHeaderHeight(30);
  grid.Model().SetHeaderHeight(30);
  // The repeated height is not sent. Heights are recorded apart from the header settings, whose
  // count is still 0 at this point.
  EXPECT_EQ(view.HeaderHeights, std::vector<int>{30});

  grid.Header().SetOptions(grid.Header().Options() | HeaderOptionBit(vhoWordWrap));
  // One option change gives one notification, however many columns take it over; both columns have
  // word wrap afterwards.
  EXPECT_EQ(view.HeaderSettings, 1);
  EXPECT_TRUE(grid.Model().Column(0)->HeaderWordWrap());
  EXPECT_TRUE(grid.Model().Column(1)->HeaderWordWrap());
  EXPECT_EQ(grid.Model().HeaderOptions(), grid.Header().Options());

  QObject menu;
  grid.Header().SetPopupMenu(&menu);
  EXPECT_EQ(view.HeaderSettings, 2);
  EXPECT_EQ(grid.Model().HeaderPopupMenu(), &menu);
  // Setting the same menu again changes nothing, so the view is not told.
  grid.Header().SetPopupMenu(&menu);
  EXPECT_EQ(view.HeaderSettings, 2);
}

TEST_F(GridFixture, APopupMenuThatGoesIsForgotten) {
  auto menu = std::make_unique<QObject>();
  grid.Header().SetPopupMenu(menu.get());
  // The menu is destroyed while the header still refers to it. Header and model must both answer
  // null afterwards, not a dangling pointer.
  menu.reset();
  EXPECT_EQ(grid.Header().PopupMenu(), nullptr);
  EXPECT_EQ(grid.Model().HeaderPopupMenu(), nullptr);
}

TEST_F(GridFixture, ColumnsChangedWhileEmptyOnlyWithoutRows) {
  Add();
  EXPECT_EQ(view.ColumnsChangedEmpty, 1);
  // With three rows the grid is no longer empty, so the next column leaves the count at 1.
  grid.SetupRows(3, false);
  Add();
  EXPECT_EQ(view.ColumnsChangedEmpty, 1);
}

TEST_F(GridFixture, AHeaderDragMovesTheColumnAndIsReported) {
  TVornGridColumn* a = Add();
  TVornGridColumn* b = Add();
  TVornGridColumn* c = Add();
  std::vector<int> moved;
  grid.OnColumnMoved = [&moved](TCustomVornGrid&, int col) { moved.push_back(col); };
  // Moving index 0 to 2 turns a, b, c into b, c, a. The event carries the column's new index, here
  // 2.
  grid.Model().MoveColumn(0, 2);
  EXPECT_EQ(grid.Columns().Items(0), b);
  EXPECT_EQ(grid.Columns().Items(1), c);
  EXPECT_EQ(grid.Columns().Items(2), a);
  EXPECT_EQ(a->Index(), 2);
  EXPECT_EQ(moved, std::vector<int>{2});
  // Setting the index moves the column as well, giving c, b, a, and the lookup by cell follows the
  // new order.
  c->SetIndex(0);
  EXPECT_EQ(grid.Columns().Items(0), c);
  EXPECT_EQ(grid.ColumnByCell(0), c);
  grid.LaunchLayout();
  grid.Model().MoveColumn(0, 1);
  grid.FinishLayout();
  // The two reports come from MoveColumn(0, 2) and SetIndex(0); the move between LaunchLayout and
  // FinishLayout adds none.
  EXPECT_EQ(moved.size(), 2u) << "moves inside a layout bracket are not reported";
}

TEST_F(GridFixture, SplitterDragsStopAtTheLimitsAndAreReported) {
  TVornGridColumn* column = Add();
  column->SetMaxWidth(200);
  std::vector<int> sized;
  grid.OnColumnSized = [&sized](TCustomVornGrid&, int col) { sized.push_back(col); };
  struct Case {
    int dragged;
    int limited;
  };
  // The width goes from 64 to 10, 150 and 200, so each drag is a real change and gives one report.
  const Case cases[] = {{3, 10}, {150, 150}, {900, 200}};
  for (const Case& c : cases) {
    // ColumnSized takes the size by reference and writes the limited value back, so it needs a
    // copy: 900 comes back as 200.
    int size = c.dragged;
    grid.Model().ColumnSized(column->GridModelColumn(), size);
    EXPECT_EQ(size, c.limited) << c.dragged;
  }
  EXPECT_EQ(sized, (std::vector<int>{0, 0, 0}));
}

TEST_F(GridFixture, DoubleClickOnASplitterTakesTheOptimalWidth) {
  TVornGridColumn* column = Add();
  column->SetWidth(200);
  grid.Model().HeaderColSizeDblClick(column->GridModelColumn());
  // Compares with the column's own OptimalWidth(), so the test does not depend on a particular
  // number from the text measurer.
  EXPECT_EQ(column->Width(), column->OptimalWidth());
}

TEST_F(GridFixture, ComboQuestionsGoToTheGrid) {
  TVornGridColumn* column = Add();
  TVornGridModelColumn* modelColumn = column->GridModelColumn();
  EXPECT_FALSE(grid.Model().ColumnComboActive(modelColumn));
  EXPECT_TRUE(grid.Model().CanClickColumnCombo(modelColumn));
  // Without handlers a column is inactive and may be clicked. A handler gets the answer by
  // reference and can overrule it.
  grid.OnCanColCombo = [](TCustomVornGrid&, int, bool& allow) { allow = false; };
  grid.OnColComboActive = [](TCustomVornGrid&, int, bool& active) { active = true; };
  int clicked = -1;
  grid.OnColumnCombo = [&clicked](TCustomVornGrid&, int col) { clicked = col; };
  EXPECT_TRUE(grid.Model().ColumnComboActive(modelColumn));
  EXPECT_FALSE(grid.Model().CanClickColumnCombo(modelColumn));
  // The click is reported although OnCanColCombo has just refused it, so ClickColumnCombo does not
  // ask for permission itself. A caller that needs it must call CanClickColumnCombo first.
  grid.Model().ClickColumnCombo(modelColumn);
  EXPECT_EQ(clicked, 0);
}

TEST(GridColors, DefaultsAndAssignment) {
  TVornGridColors colors(nullptr);
  EXPECT_EQ(colors.FixedCellBack(), 0xFFD3D3D3u);
  EXPECT_EQ(colors.FocusCellBack(), 0xFF5DA9F2u);
  EXPECT_EQ(colors.FocusCellText(), 0xFFFFFFFFu);
  EXPECT_EQ(colors.SelectionBack(), 0xFFAAD5FFu);
  EXPECT_EQ(colors.SelectionText(), 0xFF000000u);
  TVornGridColors other(nullptr);
  // Index 3 is the selection background, as the check after Assign shows. Index 5 is out of range
  // and throws.
  other.SetColor(3, 0xFF112233);
  colors.Assign(other);
  EXPECT_EQ(colors.SelectionBack(), 0xFF112233u);
  EXPECT_THROW(colors.SetColor(5, 0), EAssertionFailed);
}

TEST_F(GridFixture, DeletingColumnsFreesTheirModelColumns) {
  Add();
  Add();
  Add();
  // Removing the middle column must keep the grid's count and the collection's count equal.
  grid.Columns().Delete(1);
  EXPECT_EQ(grid.ColCount(), 2);
  EXPECT_EQ(grid.Columns().Count(), 2);
  grid.Columns().Clear();
  EXPECT_EQ(grid.ColCount(), 0);
}

TEST_F(GridFixture, ValueCacheLastsUntilTheEndOfAnUpdate) {
  TVornGridModel& model = grid.Model();
  model.BeginUpdate();
  // The key is the whole cell, with the order of its coordinates: {2, 1} misses what was stored
  // for {1, 2}.
  model.CacheValue({1, 2}, Variant(QStringLiteral("x")));
  ASSERT_NE(model.CachedValue({1, 2}), nullptr);
  EXPECT_EQ(model.CachedValue({2, 1}), nullptr);
  // Ending the update empties the cache, so a pointer from CachedValue must not be kept past this
  // call.
  model.EndUpdate();
  EXPECT_EQ(model.CachedValue({1, 2}), nullptr);
}

} // namespace
