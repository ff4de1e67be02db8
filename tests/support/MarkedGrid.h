#pragma once
// A grid for headless and widget grid tests: columns whose sort mark a test sets, the
// selection and check-list stores held as recording members (handed out while the grid's
// multi-select and check-box options are on), and an incremental search over rows of text
// that records what it was asked.
//
//   tt_test::TMarkedGrid grid;
//   auto* column = grid.Columns().Items(0);
//   static_cast<tt_test::TSortedColumn*>(column)->Sort = 1; // an ascending mark
//   EXPECT_EQ(grid.Selection.Rows.size(), 2u);
//   grid.Texts = {"alpha", "beta"};                           // "b" finds row 1

#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridModel.h"
#include "tests/support/FakeGridPresentation.h"

#include <QString>

#include <memory>
#include <vector>

namespace tt_test {

class TSortedColumn : public TVornGridColumn {
 public:
  using TVornGridColumn::TVornGridColumn;
  int GetSortMode() const override { return Sort; }
  int Sort = 0;
};

class TSortedModel : public TVornGridModel {
 public:
  std::unique_ptr<TVornGridColumn> CreateGridColumn(TVornGridColumns& collection) override {
    return std::make_unique<TSortedColumn>(collection);
  }
};

class TMarkedGrid : public TCustomVornGrid {
 public:
  TMarkedGrid() : TCustomVornGrid(std::make_unique<TSortedModel>()) {}
  // The stores exist only while their option is on, as a real grid's do.
  ITarvoBookmarks* GetSelectionBookmarks() override {
    return HasOption(vgoMultiSelect) ? &Selection : nullptr;
  }
  ITarvoBookmarks* GetCheckListBookmarks() override {
    return HasOption(vgoCheckboxes) ? &Checks : nullptr;
  }
  // The first row whose text starts with `text`, in any case.
  int IncrementalSearch(TVornGridColumn* /*column*/, const QString& text) override {
    Searches.push_back(text);
    for (int row = 0; row < int(Texts.size()); ++row)
      if (Texts[size_t(row)].startsWith(text, Qt::CaseInsensitive))
        return row;
    return -1;
  }
  TRecordingBookmarks Selection;
  TRecordingBookmarks Checks;
  std::vector<QString> Texts;
  std::vector<QString> Searches;
};

} // namespace tt_test
