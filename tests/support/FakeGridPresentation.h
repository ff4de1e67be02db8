#pragma once
// A grid presentation that records what the grid tells it and answers its questions with
// set values, for headless grid tests:
//
//   tt_test::TFakeGridPresentation view;
//   TCustomVornGrid grid;
//   grid.SetTextMeasurer(&measurer);
//   grid.SetPresentation(&view);
//   EXPECT_EQ(view.HeaderSettings, 1);

#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/TarvoControls/Source/TarvoGridBase.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <set>
#include <vector>

namespace tt_test {

class TFakeGridPresentation : public IVornGridPresentation {
 public:
  void ColumnAdded() override { ++ColumnsAdded; }
  void HeaderSettingsChanged() override { ++HeaderSettings; }
  void HeaderHeightChanged(int height) override { HeaderHeights.push_back(height); }
  void RepaintHeader() override { ++HeaderRepaints; }
  void ColumnsChangedWhileEmpty() override { ++ColumnsChangedEmpty; }
  int DefaultLineWidth() override { return LineWidth; }
  const IImageList* Glyphs() override { return GlyphList; }
  int HeaderExtent(int height) override { return height + HeaderPadding; }
  int IndicatorPadding() override { return IndicatorExtra; }
  void InvalidateRect(const TRect& rect) override { Invalidated.push_back(rect); }
  void ContentChanged() override { ++ContentChanges; }
  void SelectFont(ICanvas& /*canvas*/, const TTarvoFont& font) override { Fonts.push_back(font); }

  // Answers.
  int LineWidth = 1;
  int HeaderPadding = 0;
  int IndicatorExtra = 0;
  const IImageList* GlyphList = nullptr;

  // Records.
  int ColumnsAdded = 0;
  int HeaderSettings = 0;
  std::vector<int> HeaderHeights;
  int HeaderRepaints = 0;
  int ColumnsChangedEmpty = 0;
  std::vector<TRect> Invalidated;
  int ContentChanges = 0;
  std::vector<TTarvoFont> Fonts;
};

// A row-index set that counts what the grid asks of it. Held as a member of a test's grid
// (which never owns its stores), so its reference count starts above zero.
class TRecordingBookmarks : public ITarvoBookmarks {
 public:
  TRecordingBookmarks() { AddRef(); }
  void Clear() override {
    ++Clears;
    Rows.clear();
  }
  bool Contains(int index) override { return Rows.count(index) != 0; }
  int Count() const override { return int(Rows.size()); }
  void Append(int index) override { Rows.insert(index); }
  void Remove(int index) override { Rows.erase(index); }
  void Update() override { ++Updates; }
  void Reserve(int hintSize) override { Reserved = hintSize; }

  std::set<int> Rows;
  int Updates = 0;
  int Clears = 0;
  int Reserved = 0; // the last size hint
};

} // namespace tt_test
